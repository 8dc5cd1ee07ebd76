// Nothing lost: every command of the Edit, Text, Path and Tools menus that
// changes the drawing, run through its menu entry on a small sign (its
// windows answered OK with their defaults), is taken back by Undo to the
// very bytes of the drawing and the very picture of a clean repaint, and
// Redo gives its result back. With nothing selected, and on an empty
// drawing, none of them changes the drawing, falls over or leaves a window
// standing in the way.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QClipboard>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QtTest/QTest>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/shell/command_router.h"
#include "app/shell/progress_dialog.h"
#include "app/path/path_ops_dialog.h"
#include "app/text/text_value_dialogs.h"
#include "app/shell/main_frame.h"
#include "app/shell/menu_data.h"
#include "app/testing/effect_window.h"
#include "app/testing/gui_support.h"
#include "app/testing/lettering.h"
#include "app/testing/square_path.h"
#include "cutting/widgets/engraver_dialog.h"
#include "document/doc.h"
#include "elements/shapes/ellipse.h"
#include "path/path.h"
#include "text/text_line.h"
#include "text/text_settings.h"
#include "view/view_widget.h"

namespace undo_sweep {
namespace {

using namespace pavrino::app;
using namespace pavrino::app::testing;

// What a command is given selected.
enum class Pick {
  kNothing,
  kRectangle,
  kEllipse,
  kText,
  kPath,       // the open path
  kPair,       // the two overlapping squares
  kAll,
  kTextAndPath,
  kBowTie,     // a closed outline that crosses itself
};

inline const char* PickName(Pick p) {
  switch (p) {
    case Pick::kNothing: return "nothing";
    case Pick::kRectangle: return "the rectangle";
    case Pick::kEllipse: return "the ellipse";
    case Pick::kText: return "the text";
    case Pick::kPath: return "the open path";
    case Pick::kPair: return "the two overlapping squares";
    case Pick::kAll: return "everything";
    case Pick::kTextAndPath: return "the text and the open path";
    case Pick::kBowTie: return "the bow tie";
  }
  return "?";
}

// Answers every modal window that comes up while it lives: OK (the button
// box's OK or accepting button, a button called OK, else the default
// button, else accept()); file windows are cancelled, as a user who picks
// no file. Popup menus are closed. It counts what it answered.
class WindowAnswerer {
 public:
  WindowAnswerer() {
    timer_.setInterval(3);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
    timer_.start();
  }
  ~WindowAnswerer() { timer_.stop(); }
  WindowAnswerer(const WindowAnswerer&) = delete;
  WindowAnswerer& operator=(const WindowAnswerer&) = delete;
  std::vector<std::string> answered;
  bool stuck = false;
  // What the user types in a window before OK, where the defaults of a
  // fresh profile leave nothing to do.
  std::function<void(QDialog*)> fill;

 private:
  static QAbstractButton* OkOf(QDialog* d) {
    for (QDialogButtonBox* box : d->findChildren<QDialogButtonBox*>()) {
      if (QAbstractButton* ok = box->button(QDialogButtonBox::Ok)) return ok;
      for (QAbstractButton* b : box->buttons())
        if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) return b;
    }
    QPushButton* byDefault = nullptr;
    for (QPushButton* b : d->findChildren<QPushButton*>()) {
      if (!b->isVisibleTo(d) || !b->isEnabled()) continue;
      const QString t = b->text().remove('&').trimmed();
      if (t.compare("OK", Qt::CaseInsensitive) == 0 || b->objectName().compare("okButton", Qt::CaseInsensitive) == 0)
        return b;
      if (b->isDefault() && !byDefault) byDefault = b;
    }
    return byDefault;
  }
  void Answer() {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      popup->close();
      return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
      last_ = nullptr;
      return;
    }
    // A progress window goes by itself; its only button would stop the work.
    if (dynamic_cast<CProgressDlg*>(modal)) return;
    if (last_ != modal) {
      last_ = modal;
      tries_ = 0;
      answered.push_back(modal->windowTitle().toStdString());
    }
    ++tries_;
    auto* dialog = qobject_cast<QDialog*>(modal);
    if (!dialog) {
      modal->close();
    } else if (qobject_cast<QFileDialog*>(dialog)) {
      dialog->reject();
    } else if (tries_ == 1) {
      if (fill) fill(dialog);
      if (QAbstractButton* ok = OkOf(dialog))
        ok->click();
      else
        dialog->accept();
    } else if (tries_ < 40) {
      // OK refused (a value out of range says so and keeps the window):
      // the window stays as it is for a while, then is accepted.
      if (tries_ == 20) dialog->accept();
    } else {
      stuck = true;
      dialog->reject();
      if (tries_ > 45) dialog->hide();
    }
  }
  QTimer timer_;
  QPointer<QWidget> last_;
  int tries_ = 0;
};

// What the program asks the desktop to open (the template folder of
// "Éditer les gabarits"), kept here instead of going to a file manager.
class DesktopKeeper : public QObject {
  Q_OBJECT
 public:
  DesktopKeeper() {
    for (const char* scheme : {"file", "http", "https", "mailto"}) QDesktopServices::setUrlHandler(scheme, this, "Open");
  }
  ~DesktopKeeper() override {
    for (const char* scheme : {"file", "http", "https", "mailto"}) QDesktopServices::unsetUrlHandler(scheme);
  }
  Q_INVOKABLE void Open(const QUrl&) {}
};

struct SignWindow : EffectWindow {
  explicit SignWindow(const char* name) : EffectWindow(name) {}
  DesktopKeeper desktop;

  // The sign, in document units (10,000 to the inch) on the 200 x 100 mm
  // page: a red rectangle, a green ellipse, blue TrueType lettering, a
  // thick purple open path, two overlapping squares and a grey bow tie; nothing
  // of it selected and no undo step recorded for it.
  void DrawSign() {
    rectangle = LinePath({{4000, 4000}, {20000, 4000}, {20000, 14000}, {4000, 14000}, {4000, 4000}});
    rectangle->SetPenColor(RGB(0, 0, 0), 0);
    rectangle->SetBrushStyle(0, 0);
    rectangle->SetBrushColor(RGB(220, 0, 0), 0);
    ellipse = new EEllipse(24000, 4000, 36000, 12000);
    ellipse->SetPenColor(RGB(0, 0, 0), 0);
    ellipse->SetBrushStyle(0, 0);
    ellipse->SetBrushColor(RGB(0, 170, 0), 0);
    UseDejaVuSansLettering(0.8);
    auto* t = new ETextLine();
    const LOGFONTA lf = TextSettings().trueTypeFont;
    t->InitText("Ab", 0.8, 4000, 20000, ScreenMeasureDC(), nullptr, TextSettings().fontName, 1, &lf, false);
    t->SetBrushStyle(0, 0);
    t->SetBrushColor(RGB(0, 0, 210), 0);
    t->RecalcBounds(1);
    text = t;
    path = LinePath({{40000, 4000}, {46000, 12000}, {52000, 6000}, {60000, 13000}}, false);
    path->SetPenColor(RGB(120, 0, 120), 0);
    path->SetPenWidth(300, 0);
    square1 = FilledSquare(40000, 18000, 10000, RGB(230, 200, 0));
    square2 = FilledSquare(45000, 23000, 10000, RGB(0, 150, 200));
    bowTie = LinePath({{62000, 18000}, {72000, 28000}, {72000, 18000}, {62000, 28000}, {62000, 18000}});
    bowTie->SetBrushStyle(0, 0);
    bowTie->SetBrushColor(RGB(140, 140, 140), 0);
    for (SElem* e : std::vector<SElem*>{rectangle, ellipse, text, path, square1, square2, bowTie}) {
      e->RecalcBounds(1);
      doc->AppendElement(e);
    }
    doc->SetModified(false);
    view->RedrawAll();
    QApplication::processEvents();
  }
  void Select(Pick pick) {
    std::vector<SElem*> chosen;
    switch (pick) {
      case Pick::kNothing: break;
      case Pick::kRectangle: chosen = {rectangle}; break;
      case Pick::kEllipse: chosen = {ellipse}; break;
      case Pick::kText: chosen = {text}; break;
      case Pick::kPath: chosen = {path}; break;
      case Pick::kPair: chosen = {square1, square2}; break;
      case Pick::kAll: chosen = {rectangle, ellipse, text, path, square1, square2, bowTie}; break;
      case Pick::kTextAndPath: chosen = {text, path}; break;
      case Pick::kBowTie: chosen = {bowTie}; break;
    }
    for (SElem* e : doc->m_elements) e->Select(FALSE);
    for (SElem* e : chosen) e->Select(TRUE);
    doc->RecomputeSelectionKinds(doc->m_elements);
    view->RedrawAll();
    QApplication::processEvents();
  }
  // The menu entry of a command, brought up to date as opening its menu
  // does; null when no menu holds it.
  QAction* Entry(CommandId id) {
    frame->Commands().UpdateAll();
    return FindMenuAction(frame->menuBar(), id);
  }
  // What the view shows now: the areas asked to be drawn again drawn,
  // nothing else.
  QImage Shown() {
    QApplication::processEvents();
    return view->BackBuffer().copy();
  }
  // What a repaint of the whole view shows.
  QImage Repainted() {
    view->RedrawAll();
    QApplication::processEvents();
    return view->BackBuffer().copy();
  }
  // The windows shown now besides the main window.
  static std::set<QWidget*> OpenWindows() {
    std::set<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && !w->inherits("QTipLabel")) out.insert(w);
    return out;
  }

  // The command chosen from its menu, as a user clicks it: its modal
  // windows answered OK with their defaults, then the windows it left
  // open beside the drawing answered likewise (OK, or Apply for the panels
  // that work on the selection) and closed. False when no menu offers it
  // or its entry is greyed.
  // `act`: what the user does next in the window the command opened
  // (before it is answered).
  bool Run(CommandId id, const std::function<void(QDialog*)>& fill = {},
           const std::function<void(SignWindow&)>& act = {}) {
    QAction* entry = Entry(id);
    if (!entry || !entry->isEnabled()) return false;
    const std::set<QWidget*> before = OpenWindows();
    {
      WindowAnswerer answer;
      answer.fill = fill;
      entry->trigger();
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
      if (act) act(*this);
      std::vector<QPointer<QWidget>> opened;
      for (QWidget* w : OpenWindows())
        if (!before.count(w)) opened.emplace_back(w);
      for (const QPointer<QWidget>& w : opened) {
        if (!w || !w->isVisible()) continue;
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
          const QString t = b->text().remove('&').trimmed();
          if (b->isVisibleTo(w) && b->isEnabled() && (t == "OK" || t.startsWith("Appliquer"))) {
            b->click();
            for (int i = 0; i < 5; ++i) QApplication::processEvents();
            break;
          }
        }
        if (w && w->isVisible()) w->close();
      }
      for (int i = 0; i < 3; ++i) QApplication::processEvents();
      stuck = answer.stuck;
    }
    QApplication::processEvents();
    return true;
  }
  // A click of the left button on a point of the drawing.
  void ClickAt(CPoint doc) {
    const CPoint p = view->View().DocToDev(doc.x, doc.y);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(p.x, p.y));
    QApplication::processEvents();
  }
  // The Edit menu's Undo or Redo, chosen; false when greyed.
  bool Undo() { return Run(cmd::kEditUndo); }
  bool Redo() { return Run(cmd::kEditRedo); }

  bool stuck = false;
  EPath* rectangle = nullptr;
  SElem* ellipse = nullptr;
  SElem* text = nullptr;
  EPath* path = nullptr;
  EPath* square1 = nullptr;
  EPath* square2 = nullptr;
  EPath* bowTie = nullptr;
};

// The commands of a popup of the drawing window's menu bar (by the string
// id of its title), nested popups included, each once.
inline std::vector<CommandId> CommandsOfMenu(unsigned titleId) {
  std::vector<CommandId> out;
  const auto& menus = ProgramMenus().menus;
  const auto found = menus.find(kDocumentMenu);
  if (found == menus.end()) return out;
  for (const MenuNode& top : found->second)
    if (top.kind == MenuNode::Kind::kPopup && top.titleId == titleId)
      for (CommandId id : MenuCommands(top.children))
        if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
  return out;
}

// One command tried on the sign: what it is given selected, and how many
// Undo steps it records (a command that first turns the selected lettering
// into outlines records that as a step of its own, then its work).
struct Case {
  CommandId id;
  Pick pick;
  const char* what;
  int steps = 1;
  std::vector<CommandId> before = {};  // run first, as part of the starting sign
  std::function<void(QDialog*)> fill = {};
  std::function<void(SignWindow&)> act = {};
};

// The text rotation window opens on the text's own angle (0 here): the
// user types 30 degrees.
void ThirtyDegrees(QDialog* d) {
  if (auto* r = dynamic_cast<DRotation*>(d)) r->AngleEdit()->setText("30");
}

// In the path operations window: "Sélection du chemin", then a click on
// each square where the other does not lie (the shadow takes the first).
void PickSquares(SignWindow& w, int count) {
  auto* dlg = dynamic_cast<CSoudureDlg*>(w.frame->Panel(kMsgPathOperations));
  if (!dlg) {
    ADD_FAILURE() << "no path operations window";
    return;
  }
  QTest::mouseClick(dlg->Toggle(), Qt::LeftButton);
  const CPoint inside[] = {CPoint(42000, 20000), CPoint(53000, 31000)};
  for (int k = 0; k < count; ++k) w.ClickAt(inside[k]);
}
void PickBothSquares(SignWindow& w) { PickSquares(w, 2); }
void PickFirstSquare(SignWindow& w) { PickSquares(w, 1); }

// The engraving window of a fresh profile offers a tool of size 0, which
// engraves nothing: the user types a bit of 0.05 inch.
void EngravingBit(QDialog* d) {
  if (auto* e = dynamic_cast<cutting::Engraver*>(d)) {
    e->toolSize->setValue(0.05);
    e->depth->setValue(0.3);
  }
}

std::ostream& operator<<(std::ostream& out, const Case& c) {
  return out << c.id << " " << c.what << " on " << PickName(c.pick);
}

const Case kCases[] = {
    // Edit
    {57635, Pick::kRectangle, "Cut"},
    {57637, Pick::kRectangle, "Paste", 1, {57634}},
    {33307, Pick::kText, "Duplicate"},
    {33041, Pick::kEllipse, "Multiple copies"},
    {33041, Pick::kAll, "Multiple copies"},
    // Text
    {33200, Pick::kNothing, "Quick lettering"},
    {2898, Pick::kText, "Text to path"},
    {33081, Pick::kText, "Cancel the text's transformation"},
    {33083, Pick::kAll, "Lettering round a circle"},
    {33210, Pick::kTextAndPath, "Lettering on a path"},
    {33008, Pick::kText, "Font"},
    {33082, Pick::kText, "Text rotation", 1, {}, ThirtyDegrees},
    {33345, Pick::kText, "Split the text into characters"},
    {33347, Pick::kText, "Split the text into lines"},
    {33346, Pick::kText, "Split the text into words"},
    // Path
    {33146, Pick::kPair, "Group"},
    {33223, Pick::kPair, "Group with transparency"},
    {33145, Pick::kPair, "Break a group", 1, {33146}},
    {33304, Pick::kPair, "Break every group", 1, {33146}},
    {33401, Pick::kPair, "Mask the background"},
    {33402, Pick::kPair, "Cancel the mask", 1, {33401}},
    {33152, Pick::kRectangle, "Reverse"},
    {33154, Pick::kEllipse, "To segments"},
    {33157, Pick::kText, "To Bezier curves and segments"},
    // On the letters' outlines, curves and all.
    {33159, Pick::kText, "Simplify the path", 1, {2898}},
    {2900, Pick::kText, "To arcs", 1, {2898}},
    {33158, Pick::kText, "Merge small segments", 1, {2898}},
    {33155, Pick::kText, "Arcs to Bezier curves", 1, {2898, 2900}},
    {33422, Pick::kBowTie, "Erase intersections"},
    {4235, Pick::kPath, "Smooth small angles"},
    {33388, Pick::kRectangle, "Equidistant points"},
    {33356, Pick::kPair, "Path orientation"},
    {33378, Pick::kPath, "Cut order"},
    {33378, Pick::kAll, "Cut order"},
    {33498, Pick::kPair, "Shadow of the selection"},
    {33161, Pick::kNothing, "Union of two picked outlines", 1, {}, {}, PickBothSquares},
    {33160, Pick::kNothing, "Intersection of two picked outlines", 1, {}, {}, PickBothSquares},
    {33289, Pick::kNothing, "Difference of two picked outlines", 1, {}, {}, PickBothSquares},
    {33162, Pick::kNothing, "Shadow of a picked outline", 1, {}, {}, PickFirstSquare},
    {33102, Pick::kText, "Colour overlap"},
    {33102, Pick::kAll, "Colour overlap"},
    {33116, Pick::kRectangle, "Engraving inside", 1, {}, EngravingBit},
    {33117, Pick::kRectangle, "Engraving outside", 1, {}, EngravingBit},
    {33381, Pick::kPair, "Engraving male", 1, {}, EngravingBit},
    {33382, Pick::kPair, "Engraving female", 1, {}, EngravingBit},
    {33116, Pick::kAll, "Engraving inside", 2, {}, EngravingBit},
    {33117, Pick::kAll, "Engraving outside", 2, {}, EngravingBit},
    {33381, Pick::kAll, "Engraving male", 2, {}, EngravingBit},
    {33382, Pick::kAll, "Engraving female", 2, {}, EngravingBit},
    {33277, Pick::kPair, "Tangents"},
    {33416, Pick::kRectangle, "Erase doubled paths", 1, {33307}},
    {33419, Pick::kPath, "Pen to double lines"},
    // The traced outlines come in one step, and their move beside the
    // source in another.
    {33368, Pick::kPair, "Conversion for cutting", 2},
    {33368, Pick::kAll, "Conversion for cutting", 2},
    // Tools: alignment, transformations and effects
    {33086, Pick::kPair, "Justify left"},
    {33087, Pick::kPair, "Justify right"},
    {33088, Pick::kPair, "Justify centre"},
    {33103, Pick::kText, "Position"},
    {33104, Pick::kText, "Condense"},
    {33107, Pick::kRectangle, "Mirror"},
    {33044, Pick::kText, "Height"},
    {33045, Pick::kText, "Width"},
    {33098, Pick::kRectangle, "Contour"},
    {33098, Pick::kText, "Contour"},
    {33097, Pick::kRectangle, "Distortion"},
    {33097, Pick::kText, "Distortion"},
    {33343, Pick::kEllipse, "3-D rotation"},
    {33343, Pick::kText, "3-D rotation"},
    {33099, Pick::kRectangle, "Shadow"},
    {33099, Pick::kText, "Shadow"},
    {33100, Pick::kRectangle, "Gradient"},
    // The gradient records each element it fills as a step of its own.
    {33100, Pick::kPair, "Gradient", 2},
    {33204, Pick::kPair, "Weld"},
    {33204, Pick::kAll, "Weld"},
};

// Byte for byte, with where the first difference lies.
::testing::AssertionResult SameBytes(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a == b) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size() << ", first difference at byte "
                                       << at;
}

int PixelsThatDiffer(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height() + 1;
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
  return n;
}

class UndoSweep : public ::testing::TestWithParam<Case> {};

TEST_P(UndoSweep, UndoGivesTheSignBackAndRedoItsResult) {
  const Case& c = GetParam();
  SignWindow w("undo_sweep");
  ScopedMessageRecorder messages;
  w.DrawSign();
  w.Select(c.pick);
  for (CommandId first : c.before) ASSERT_TRUE(w.Run(first)) << "the command run first, " << first;
  w.view->RedrawAll();
  const auto start = w.doc->StoreToBytes();
  const int stepsBefore = w.doc->m_undoStep;

  ASSERT_TRUE(w.Run(c.id, c.fill, c.act)) << "no menu offers it, or it is greyed";
  EXPECT_FALSE(w.stuck) << "its window would not close";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  const auto result = w.doc->StoreToBytes();
  ASSERT_FALSE(SameBytes(result, start)) << "the command changed nothing";
  EXPECT_EQ(w.doc->m_undoStep, stepsBefore + c.steps);

  for (int k = 0; k < c.steps; ++k) ASSERT_TRUE(w.Undo()) << "Undo " << k + 1 << " is greyed";
  EXPECT_TRUE(SameBytes(w.doc->StoreToBytes(), start)) << "Undo";
  // What Undo left on the screen is what a clean repaint shows.
  const QImage shown = w.Shown();
  EXPECT_EQ(PixelsThatDiffer(shown, w.Repainted()), 0) << "pixels left over after Undo";

  for (int k = 0; k < c.steps; ++k) ASSERT_TRUE(w.Redo()) << "Redo " << k + 1 << " is greyed";
  EXPECT_TRUE(SameBytes(w.doc->StoreToBytes(), result)) << "Redo";
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = std::to_string(info.param.id) + "_";
  for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Commands, UndoSweep, ::testing::ValuesIn(kCases), CaseName);

// Commands that change the drawing without an Undo step of their own: the
// stacking order (Undo then takes back the change before the reordering,
// not the reordering) and the print permission (which does not even mark
// the drawing changed).
TEST(UndoSweepNoStep, TheyChangeTheDrawingAndLeaveTheUndoStepsAlone) {
  const std::vector<Case> cases = {
      {33163, Pick::kText, "Backwards"},
      {33164, Pick::kText, "Forwards"},
      {33165, Pick::kText, "To the back"},
      {33166, Pick::kText, "To the front"},
      {33234, Pick::kRectangle, "Print permission"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    SignWindow w("undo_sweep_no_step");
    ScopedMessageRecorder messages;
    w.DrawSign();
    w.Select(c.pick);
    const auto start = w.doc->StoreToBytes();
    ASSERT_TRUE(w.Run(c.id));
    EXPECT_FALSE(SameBytes(w.doc->StoreToBytes(), start)) << "the command changed nothing";
    EXPECT_EQ(w.doc->m_undoStep, 0);
    QAction* undo = w.Entry(cmd::kEditUndo);
    ASSERT_NE(undo, nullptr);
    EXPECT_FALSE(undo->isEnabled());
  }
}

// Commands of those menus that only show (views, measures, settings, the
// tools they pick for a gesture still to come), and commands that find
// nothing to do in what is selected: they leave the saved drawing as it
// was and record no step for Undo to spend on nothing.
TEST(UndoSweepViewOnly, TheyLeaveTheSavedDrawingAsItWas) {
  const std::vector<Case> cases = {
      {57634, Pick::kRectangle, "Copy"},
      {33214, Pick::kRectangle, "Recover memory"},
      {33082, Pick::kText, "Text rotation, its window's defaults"},
      {33351, Pick::kText, "Outline paths of a text without outline"},
      {33155, Pick::kRectangle, "Arcs to Bezier curves of a path without arcs"},
      {33159, Pick::kRectangle, "Simplify a rectangle"},
      {33150, Pick::kPath, "Show open paths"},
      {33151, Pick::kRectangle, "Path directions"},
      {33215, Pick::kAll, "Show the order of the objects"},
      {33128, Pick::kRectangle, "Path tolerance"},
      {33316, Pick::kAll, "Simulation"},
      {33090, Pick::kRectangle, "Select all"},
      {33091, Pick::kRectangle, "Deselect all"},
      {33407, Pick::kRectangle, "Inverse selection"},
      {33108, Pick::kRectangle, "Real scale"},
      {2919, Pick::kAll, "Measure the objects"},
      {33239, Pick::kRectangle, "Dimension lines set-up"},
      {33271, Pick::kRectangle, "Gradient set-up"},
      {33236, Pick::kRectangle, "Circular copy tool"},
      {33153, Pick::kRectangle, "Path start tool"},
      {33105, Pick::kRectangle, "Rotation tool"},
      {33106, Pick::kRectangle, "Italic tool"},
      {33093, Pick::kRectangle, "Erase tool"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    SignWindow w("undo_sweep_view_only");
    ScopedMessageRecorder messages;
    w.DrawSign();
    w.Select(c.pick);
    const auto start = w.doc->StoreToBytes();
    ASSERT_TRUE(w.Run(c.id));
    EXPECT_TRUE(SameBytes(w.doc->StoreToBytes(), start));
    EXPECT_EQ(w.doc->m_undoStep, 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

// Every command of the Edit, Text, Path and Tools menus, run with nothing
// selected on the sign and then on an empty drawing: it does not fall over,
// changes nothing and leaves no window standing in the way.
TEST(UndoSweepNothingSelected, EveryCommandLeavesTheDrawingAsItWas) {
  // Commands that make something of their own from their window, whatever
  // the selection: the quick lettering writes the text typed in it.
  const std::set<CommandId> makers = {33200};
  std::vector<CommandId> commands;
  for (unsigned title : {91001u, 91004u, 91005u, 91006u})
    for (CommandId id : CommandsOfMenu(title))
      if (id != cmd::kEditUndo && id != cmd::kEditRedo && !makers.count(id)) commands.push_back(id);
  ASSERT_GT(commands.size(), 80u);
  QApplication::clipboard()->clear();
  for (bool empty : {false, true}) {
    SignWindow w(empty ? "undo_sweep_empty" : "undo_sweep_nothing_selected");
    ScopedMessageRecorder messages;
    if (!empty) w.DrawSign();
    w.Select(Pick::kNothing);
    int ran = 0;
    for (CommandId id : commands) {
      SCOPED_TRACE(std::string(empty ? "empty drawing, command " : "nothing selected, command ") +
                   std::to_string(id));
      const auto start = w.doc->StoreToBytes();
      if (!w.Run(id)) continue;  // greyed: it cannot be chosen
      ++ran;
      EXPECT_FALSE(w.stuck);
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
      EXPECT_TRUE(SameBytes(w.doc->StoreToBytes(), start));
      // The next command starts from the selection tool, as a user who
      // leaves the tool a command picked.
      SetCurrentTool(&w.view->View(), nullptr, kToolSel, TRUE);
      w.Select(Pick::kNothing);
    }
    EXPECT_GT(ran, 20);
  }
}

}  // namespace
}  // namespace undo_sweep

#include "undo_sweep_gui_test.moc"
