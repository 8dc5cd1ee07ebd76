// An English-speaking sign maker's first day, through the main window with
// the program in English: a new page in inches, a line of lettering typed
// and welded, a contour round it, a rectangle and a circle, colours from the
// palette, the pieces aligned, the sign saved, closed and opened again,
// exported as EPS and DXF, and cut from the cutting panel (F10) to a file
// and down a serial line, each port set up from the panel's own cutter
// set-up. Every window met on the way, the main window with its status bar
// included, is read as the user reads it: no French, no text decoded in the
// wrong code page, no '&' shown, no decimal comma, no length in millimetres
// on an inch page, nothing cut off; and no message comes, nothing having
// gone wrong.
// PAVRINO_WALK_DUMP=1 lists each step and every text read on the error
// output.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QToolButton>
#include <QtTest/QTest>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/colour/palette_window.h"
#include "app/cutting/cutting_commands.h"
#include "app/edit/align_commands.h"
#include "app/effects/property_sheet.h"
#include "app/path/contour_panel.h"
#include "app/path/offset_dialogs.h"
#include "app/shell/sdoc_document.h"
#include "app/shell/shell_dialogs.h"
#include "app/testing/cutter_line.h"
#include "app/testing/file_windows.h"
#include "app/testing/lettering.h"
#include "app/testing/program_language.h"
#include "app/testing/road_window.h"
#include "app/testing/typing.h"
#include "app/testing/window_texts.h"
#include "color/pen_defaults.h"
#include "cutting/engine/output_device.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "cutting/widgets/setup_plotter_dialog.h"
#include "platform/message.h"
#include "view/file_commands.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace english_day_road_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr CommandId kCircleTool = 33062;
constexpr COLORREF kRed = RGB(255, 0, 0);

// What an English reader trips over in one text, or "": French, a text
// decoded in the wrong code page, an '&' meant as a key's mark shown as it
// is, a number with a decimal comma.
std::string Trip(const QString& text, bool ampersandShown) {
  if (ReadsFrench(text)) return "reads as French";
  if (const std::string why = MisDecoded(text); !why.empty()) return why;
  static const QRegularExpression keyMark(QStringLiteral("&[A-Za-z]"));
  if (ampersandShown && text.contains(keyMark)) return "shows the '&' of a key's mark";
  static const QRegularExpression comma(QStringLiteral("(^|[^\\d,])-?\\d+,\\d+(\\s*(mm|cm|in|\"|%|pt))?\\s*$|"
                                                       "\\d,\\d+\\s*(mm|cm|in\\b|inch|\")"));
  if (text.contains(comma)) return "writes a number with a decimal comma";
  return {};
}

// Every fault of `window` as an English reader sees it, each as
// "where: \"text\" why".
std::vector<std::string> EnglishFaults(QWidget* window, const std::string& where) {
  std::vector<std::string> faults;
  std::vector<ShownText> texts;
  // A main window's menus as they stand now, each opened as the user opens
  // it.
  if (auto* main = qobject_cast<QMainWindow*>(window)) {
    if (auto* frame = dynamic_cast<CMainFrame*>(main)) frame->Commands().UpdateAll();
    for (QAction* top : main->menuBar()->actions())
      if (top->menu()) ReadMenuTexts(top->menu(), where, texts);
  }
  ReadWindowTexts(window, where, texts);
  for (QStatusBar* bar : window->findChildren<QStatusBar*>())
    texts.push_back({where + " / status bar", bar->currentMessage()});
  if (qEnvironmentVariableIsSet("PAVRINO_WALK_DUMP"))
    for (const ShownText& t : texts) std::fprintf(stderr, "DUMP %s | %s\n", t.where.c_str(), t.text.toStdString().c_str());
  for (const ShownText& t : texts)
    if (const std::string why = Trip(t.text, false); !why.empty())
      faults.push_back(t.where + ": \"" + t.text.toStdString() + "\" " + why);
  // Where an '&' shows as it is: titles, tips, status prompts, and labels
  // that name no field to jump to.
  QList<QWidget*> all = window->findChildren<QWidget*>();
  all.prepend(window);
  for (QWidget* w : all) {
    std::vector<QString> shown = {w->windowTitle(), w->toolTip(), w->statusTip()};
    if (auto* l = qobject_cast<QLabel*>(w); l && !l->buddy() && l->textFormat() != Qt::RichText) shown.push_back(l->text());
    for (const QString& s : shown)
      if (!s.isEmpty() && !Trip(s, true).empty() && Trip(s, false).empty())
        faults.push_back(where + " / " + w->metaObject()->className() + ": \"" + s.toStdString() + "\" " +
                         Trip(s, true));
  }
  for (const std::string& c : ClippedTexts(window)) faults.push_back(where + ": cut off: " + c);
  return faults;
}

// The faults of one window as one list, for the test's report.
std::string Listed(const std::vector<std::string>& faults) {
  std::string out;
  for (const std::string& f : faults) out += "\n  " + f;
  return out;
}

// A window read as it is shown: no fault.
#define EXPECT_READS_ENGLISH(window, where)                                      \
  do {                                                                           \
    const std::vector<std::string> faults_ = EnglishFaults((window), (where));   \
    EXPECT_TRUE(faults_.empty()) << Listed(faults_);                            \
  } while (0)

// The messages shown since the last look, each checked as English.
void ExpectEnglishMessages(ScopedMessageRecorder& messages, const std::string& where) {
  for (const auto& m : messages.Messages()) {
    const QString text = QString::fromStdString(m.text.ToUtf8()), caption = QString::fromStdString(m.caption.ToUtf8());
    EXPECT_EQ(Trip(text, true), "") << where << ": message \"" << text.toStdString() << "\"";
    EXPECT_EQ(Trip(caption, true), "") << where << ": message caption \"" << caption.toStdString() << "\"";
  }
}

void Tick(QCheckBox* box, bool on) {
  if (box->isChecked() != on) QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(7, box->height() / 2));
  ASSERT_EQ(box->isChecked(), on);
}

// Every window that comes up while it lives, read as it shows and again as
// it goes (a progress or wait window lives only while the work goes on):
// what an English reader trips over in each, with the window's name.
class PassingWindows : public QObject {
 public:
  PassingWindows() { QApplication::instance()->installEventFilter(this); }
  ~PassingWindows() override { QApplication::instance()->removeEventFilter(this); }
  std::vector<std::string> faults;
  std::set<std::string> seen;  // the classes of the windows read

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Show && e->type() != QEvent::Hide) return false;
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || !w->isWindow() || qobject_cast<QMenu*>(w) || qobject_cast<QMainWindow*>(w) ||
        w->inherits("QTipLabel") || w->inherits("QComboBoxPrivateContainer"))
      return false;
    const std::string name = std::string(w->metaObject()->className()) + " \"" + w->windowTitle().toStdString() + "\"";
    seen.insert(name);
    for (const std::string& f : EnglishFaults(w, name + (e->type() == QEvent::Show ? " shown" : " going")))
      if (std::find(faults.begin(), faults.end(), f) == faults.end()) faults.push_back(f);
    return false;
  }
};

struct DayWindow : RoadWindow {
  explicit DayWindow(const char* name, const std::function<void(Sandbox&)>& beforeStart)
      : RoadWindow(name, beforeStart) {}
  // The drawing now active in the main window.
  void Follow() {
    child = frame->ActiveChild();
    ASSERT_NE(child, nullptr);
    view = child->DrawingView();
    doc = &static_cast<SDocDocument&>(child->Document()).Doc();
  }
};

// A window on a page measured in inches: its texts as every window's, and
// no length in millimetres (the size read-out, the rulers, the fields).
std::vector<std::string> InchWindowFaults(QWidget* frame, const std::string& where) {
  std::vector<std::string> faults = EnglishFaults(frame, where);
  std::vector<ShownText> texts;
  ReadWindowTexts(frame, where, texts);
  static const QRegularExpression mm(QStringLiteral("\\d\\s*mm\\b|\\bmm$"));
  for (const ShownText& t : texts)
    if (t.text.contains(mm)) faults.push_back(t.where + ": \"" + t.text.toStdString() + "\" in millimetres");
  return faults;
}

#define EXPECT_READS_INCHES(window, where)                                       \
  do {                                                                           \
    const std::vector<std::string> faults_ = InchWindowFaults((window), (where)); \
    EXPECT_TRUE(faults_.empty()) << Listed(faults_);                            \
  } while (0)

// The day, its steps in order; what each step leaves for the next.
class FirstDay {
 public:
  FirstDay(DayWindow& w, const fs::path& folder) : w_(w), folder_(folder) {}

  // The drawing the program started with closed; File > New: the page
  // window read; a page of 8 x 4 inches.
  void NewPage() {
    w_.Choose(cmd::kFileClose);
    ASSERT_EQ(w_.frame->ActiveChild(), nullptr);
    bool seen = false;
    WhenModal<CNouvelleJob>([&](CNouvelleJob* d) {
      seen = true;
      QTest::mouseClick(d->UnitButton(PageUnit::kInch), Qt::LeftButton);
      for (auto [edit, text] : {std::pair{d->WidthEdit(), "8"}, std::pair{d->HeightEdit(), "4"}}) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
      }
      QApplication::processEvents();
      EXPECT_READS_ENGLISH(d, "the new page window");
      d->accept();
    });
    w_.Choose(cmd::kFileNew);
    ASSERT_TRUE(seen);
    w_.Follow();
    ASSERT_EQ(w_.doc->m_pageWidth, 80000);
    // The palette's pen width box says the current pen's width in inches,
    // the page's unit, whatever unit the drawing before was in.
    CDlgColorSetting* palette = OpenPaletteWindow();
    ASSERT_NE(palette, nullptr);
    auto* penWidth = palette->findChild<QLineEdit*>("ctl4889");
    ASSERT_NE(penWidth, nullptr);
    bool number = false;
    EXPECT_NEAR(penWidth->text().toDouble(&number), CurrentPen.lopnWidth.x / 10000.0, 0.0005)
        << penWidth->text().toStdString();
    EXPECT_TRUE(number) << penWidth->text().toStdString();
    EXPECT_READS_INCHES(w_.frame, "the main window on a new page");
  }

  // A line of lettering typed with the text tool, then welded.
  void Lettering() {
    UseDejaVuSansLettering(0.8);
    ETextLine* text = w_.TypeText(w_.Dev(CPoint(5000, 25000)), "OPEN");
    ASSERT_NE(text, nullptr);
    letters_ = w_.Box(text);
    w_.ClickOn(CPoint((letters_.left + letters_.right) / 2, letters_.bottom));
    w_.Key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(w_.Selected().size(), 1u);
    EXPECT_READS_INCHES(w_.frame, "the main window with the lettering selected");
    w_.Choose(cmd::kWeld);
    ASSERT_FALSE(w_.Live().empty());
    for (SElem* e : w_.Live()) EXPECT_FALSE(e->IsTextLine()) << "the lettering welded into outlines";
    EXPECT_READS_INCHES(w_.frame, "the main window after the weld");
  }

  // A contour round the welded letters from the contour panel.
  void Contour() {
    w_.Key(Qt::Key_A, Qt::ControlModifier);
    const std::size_t before = w_.Live().size();
    CContourPanel* contour = w_.ContourPanelAt("0.1");
    ASSERT_NE(contour, nullptr);
    CMyPropertySheet* sheet = PropertySheet(w_.frame);
    ASSERT_NE(sheet, nullptr);
    EXPECT_READS_INCHES(sheet, "the contour panel");
    QTest::mouseClick(contour->ApplyButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_GT(w_.Live().size(), before);
    EXPECT_READS_INCHES(sheet, "the contour panel after Apply");
    sheet->close();
    QApplication::processEvents();
  }

  // A rectangle and a circle.
  void Shapes() {
    rectangle_ = w_.DrawRectangle(w_.Dev(CPoint(45000, 5000)), w_.Dev(CPoint(60000, 20000)));
    ASSERT_NE(rectangle_, nullptr);
    EXPECT_READS_INCHES(w_.frame, "the main window with the rectangle tool");
    w_.Choose(kCircleTool);
    w_.Drag(w_.Dev(CPoint(70000, 12000)), w_.Dev(CPoint(75000, 12000)));
    circle_ = w_.Live().back();
    ASSERT_TRUE(circle_->IsCircle());
    EXPECT_READS_INCHES(w_.frame, "the main window with the circle tool");
  }

  // The rectangle red and the circle blue from the palette.
  void Colours() {
    CDlgColorSetting* palette = ShowPaletteWindow(w_.frame);
    ASSERT_NE(palette, nullptr);
    EXPECT_READS_INCHES(palette, "the colour palette");
    // The circle takes the palette's first colour that is neither red,
    // black nor white.
    for (const auto& entry : palette->Entries())
      if (entry.color != kRed && entry.color != RGB(0, 0, 0) && entry.color != RGB(255, 255, 255)) {
        second_ = entry.color;
        break;
      }
    ASSERT_NE(second_, kRed);
    for (auto [element, colour] : {std::pair<SElem*, COLORREF>{rectangle_, kRed}, {circle_, second_}}) {
      const CRect b = w_.Box(element);
      w_.ClickOnPaper();
      w_.ClickOn(CPoint(b.right, (b.top + b.bottom) / 2));
      ASSERT_EQ(w_.Selected().size(), 1u);
      int slot = -1;
      for (std::size_t i = 0; i < palette->Entries().size(); ++i)
        if (palette->Entries()[i].color == colour && slot < 0) slot = static_cast<int>(i);
      ASSERT_GE(slot, 0);
      while (palette->ShownGroup() < slot / 12) static_cast<QToolButton*>(palette->Control(kCtlDown))->click();
      while (palette->ShownGroup() > slot / 12) static_cast<QToolButton*>(palette->Control(kCtlUp))->click();
      w_.PaletteClick(palette, slot % 12, Qt::LeftButton);
      w_.PaletteClick(palette, slot % 12, Qt::RightButton);
      EXPECT_EQ(w_.Selected().front()->GetBrushColor(), colour);
      EXPECT_EQ(w_.Selected().front()->GetPenColor(), colour);
      EXPECT_READS_INCHES(palette, "the colour palette with a colour given");
    }
    rectangle_ = nullptr;  // replaced by their coloured copies
    circle_ = nullptr;
  }

  // The rectangle and the circle aligned on their tops.
  void Align() {
    std::vector<SElem*> shapes;
    for (SElem* e : w_.Live())
      if (e->GetBrushColor() == kRed || e->GetBrushColor() == second_) shapes.push_back(e);
    ASSERT_EQ(shapes.size(), 2u);
    w_.ClickOnPaper();
    const CRect a = w_.Box(shapes[0]), b = w_.Box(shapes[1]);
    w_.ClickOn(CPoint(a.right, (a.top + a.bottom) / 2));
    ASSERT_EQ(w_.Selected().size(), 1u) << a.left << " " << a.top << " " << a.right << " " << a.bottom;
    w_.ShiftClick(w_.Dev(b.CenterPoint()));
    ASSERT_EQ(w_.Selected().size(), 2u);
    // The justification bar's button, as its tip names it.
    QAction* top = w_.BarButton(Bar::kJustification, cmd::kAlignTop);
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(top->isEnabled());
    EXPECT_EQ(Trip(top->toolTip(), true), "") << top->toolTip().toStdString();
    top->trigger();
    QApplication::processEvents();
    EXPECT_EQ(w_.Box(w_.Selected()[0]).bottom, w_.Box(w_.Selected()[1]).bottom) << "the tops in line";
    EXPECT_READS_INCHES(w_.frame, "the main window after the alignment");
    // Undone and redone with the keys: the Edit menu names each.
    w_.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_READS_INCHES(w_.frame, "the main window with the alignment undone");
    w_.Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(w_.Box(w_.Selected()[0]).bottom, w_.Box(w_.Selected()[1]).bottom) << "the alignment redone";
    w_.ClickOnPaper();
  }

  // File > Save As, the file window's texts in English; closed and opened
  // again with File > Open.
  void SaveCloseReopen() {
    const fs::path file = folder_ / "open sign.ovn";
    FileWindowSeen seen;
    QStringList filters;
    NextFileWindow(seen, file, [&] {
      if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
        filters = d->nameFilters();
        EXPECT_READS_INCHES(d, "the save window");
      }
    });
    w_.Choose(cmd::kFileSaveAs);
    ASSERT_TRUE(fs::exists(file));
    for (const QString& f : filters) EXPECT_EQ(Trip(f, true), "") << "the save window's file type \"" << f.toStdString() << "\"";
    EXPECT_READS_INCHES(w_.frame, "the main window after saving");
    const auto bytes = w_.Bytes();
    w_.Choose(cmd::kFileClose);
    ASSERT_EQ(w_.frame->ActiveChild(), nullptr);
    FileWindowSeen opened;
    NextFileWindow(opened, file, [&] {
      if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
        filters = d->nameFilters();
        EXPECT_READS_INCHES(d, "the open window");
      }
    });
    w_.frame->Commands().UpdateAll();
    QAction* open = FindMenuAction(w_.frame->menuBar(), cmd::kFileOpen);
    ASSERT_NE(open, nullptr);
    open->trigger();
    QApplication::processEvents();
    for (const QString& f : filters) EXPECT_EQ(Trip(f, true), "") << "the open window's file type \"" << f.toStdString() << "\"";
    w_.Follow();
    EXPECT_EQ(w_.Bytes(), bytes);
    EXPECT_READS_INCHES(w_.frame, "the main window with the sign opened again");
  }

  // File > Export as EPS and as DXF.
  void Export() {
    for (const char* name : {"open sign.eps", "open sign.dxf"}) {
      SCOPED_TRACE(name);
      const fs::path file = folder_ / name;
      QStringList filters;
      w_.ExportAs(file, [&] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
          filters = d->nameFilters();
          EXPECT_READS_INCHES(d, "the export window");
        }
      });
      ASSERT_TRUE(fs::exists(file));
      EXPECT_GT(fs::file_size(file), 100u);
      for (const QString& f : filters) EXPECT_EQ(Trip(f, true), "") << "the export window's file type \"" << f.toStdString() << "\"";
      EXPECT_READS_INCHES(w_.frame, "the main window after the export");
    }
  }

  // F10: the cutting panel, its options and its cutter set-up read; the
  // cutter set to write to a file: the cut asks the file's name and writes
  // it. Then the cutter set to a serial line: the sign goes down it.
  void Cut() {
    const auto drawing = w_.Bytes();
    w_.Focus();
    w_.Key(Qt::Key_F10);
    QApplication::processEvents();
    auto* cut = dynamic_cast<cutting::CColorCutDialog*>(w_.frame->Panel(kMsgCuttingPanel));
    ASSERT_NE(cut, nullptr);
    EXPECT_READS_INCHES(cut, "the cutting panel");
    // The pointer over each colour of the job: the panel names it.
    const std::vector<COLORREF> layers = cut->Panel().LayerColors();
    EXPECT_GE(layers.size(), 2u);
    for (std::size_t i = 0; i < layers.size(); ++i) {
      const RECT r = cut->Panel().SwatchRect(static_cast<int>(i) - cut->Panel().SwatchFirst());
      const QPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      QTest::mouseMove(cut->swatches, at);
      QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(cut->swatches->mapToGlobal(at)), Qt::NoButton,
                       Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(cut->swatches, &move);
      QApplication::processEvents();
      EXPECT_FALSE(cut->colourName->text().isEmpty()) << "colour " << i;
      EXPECT_READS_INCHES(cut, "the cutting panel, the pointer on a colour");
    }
    EXPECT_READS_INCHES(w_.frame, "the main window with the cutting panel");
    // Each cutter model installed with the program, chosen in the panel:
    // the panel as it shows for that cutter.
    ASSERT_GE(cut->plotterList->count(), 2);
    for (int i = 0; i < cut->plotterList->count(); ++i) {
      QTest::keyClick(cut->plotterList, i == 0 ? Qt::Key_Home : Qt::Key_Down);
      ASSERT_EQ(cut->plotterList->currentIndex(), i);
      QApplication::processEvents();
      EXPECT_READS_INCHES(cut, "the cutting panel for the " + cut->plotterList->currentText().toStdString());
    }
    QTest::keyClick(cut->plotterList, Qt::Key_Home);
    ASSERT_EQ(cut->plotterList->currentText(), "HP-GL Plotter");
    bool optionsSeen = false;
    WhenModal<cutting::CDExtraDecoupe>([&](cutting::CDExtraDecoupe* d) {
      optionsSeen = true;
      EXPECT_READS_INCHES(d, "the cutting options");
      d->reject();
    });
    QTest::mouseClick(cut->optionsButton, Qt::LeftButton);
    EXPECT_TRUE(optionsSeen);

    // The first cut of a new user: the installed cutter names no port yet.
    // The message says which cutter, and names the menu entry and the box
    // as the windows write them.
    Tick(cut->toFile, false);
    {
      ScopedMessageRecorder said;
      QTest::mouseClick(cut->cutButton, Qt::LeftButton);
      QApplication::processEvents();
      EXPECT_NE(cut->LastResult(), cutting::CColorCut::RunResult::sent);
      ASSERT_EQ(said.Count(), 1u);
      ExpectEnglishMessages(said, "a cut without a port");
      const QString text = QString::fromStdString(said.Last().text.ToUtf8());
      EXPECT_TRUE(text.contains("\"HP-GL Plotter\"")) << text.toStdString();
      QString box = cut->toFile->text();
      box.remove('&');
      EXPECT_TRUE(text.contains("\"" + box + "\"")) << text.toStdString() << " / the box reads " << box.toStdString();
      // "Menu > Entry": the menu bar has that menu, the menu that entry.
      const QRegularExpressionMatch named = QRegularExpression("(\\w+) > (\\w+)").match(text);
      ASSERT_TRUE(named.hasMatch()) << text.toStdString();
      bool found = false;
      for (QAction* top : w_.frame->menuBar()->actions()) {
        if (!top->menu() || QString(top->text()).remove('&') != named.captured(1)) continue;
        emit top->menu()->aboutToShow();
        for (QAction* a : top->menu()->actions())
          found = found || QString(a->text()).remove('&').section('\t', 0, 0).trimmed() == named.captured(2);
      }
      EXPECT_TRUE(found) << named.captured(0).toStdString() << " is no menu entry";
    }

    // The cutter to a file.
    SetPort(cut, [](cutting::CSetupPlotter* d) {
      const int file = d->port->findData(QString::fromLatin1(cutting::kFilePort));
      ASSERT_GE(file, 0);
      d->port->setCurrentIndex(file);
    });
    // Its name is asked at the cut, "Write to file" ticked or not.
    Tick(cut->toFile, false);
    {
      const fs::path plt = folder_ / "open sign.plt";
      QString title;
      WhenModal<QFileDialog>([&](QFileDialog* d) {
        title = d->windowTitle();
        EXPECT_READS_INCHES(d, "the cut file window");
        AnswerFileDialog(d, plt);
      });
      QTest::mouseClick(cut->cutButton, Qt::LeftButton);
      QApplication::processEvents();
      EXPECT_EQ(cut->LastResult(), cutting::CColorCut::RunResult::sent) << cut->Panel().LastError();
      EXPECT_FALSE(title.isEmpty());
      EXPECT_NE(ReadAll(plt).find("PD"), std::string::npos);
      EXPECT_READS_INCHES(cut, "the cutting panel after a cut to a file");
    }

    // The cutter on a serial line.
    CutterLine line;
    ASSERT_FALSE(line.path.empty());
    SetPort(cut, [&](cutting::CSetupPlotter* d) {
      d->port->lineEdit()->clear();
      TypeInto(d->port->lineEdit(), QString::fromStdString(line.path));
    });
    Tick(cut->toFile, false);
    {
      QTest::mouseClick(cut->cutButton, Qt::LeftButton);
      const std::string sent = line.Take();
      EXPECT_EQ(cut->LastResult(), cutting::CColorCut::RunResult::sent) << cut->Panel().LastError();
      EXPECT_NE(sent.find("PD"), std::string::npos);
      EXPECT_READS_INCHES(cut, "the cutting panel after a cut down the line");
      EXPECT_READS_INCHES(w_.frame, "the main window after a cut down the line");
    }
    QTest::mouseClick(cut->backButton, Qt::LeftButton);
    QApplication::processEvents();
    // The main window back as it was: the panel gone, the window working,
    // the drawing the one cut.
    EXPECT_EQ(w_.frame->Panel(kMsgCuttingPanel), nullptr);
    EXPECT_TRUE(w_.frame->isEnabled());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(w_.Bytes(), drawing);
    EXPECT_READS_INCHES(w_.frame, "the main window back from the cutting panel");
  }

 private:
  // The cutter set-up from the panel's button: read, `set` chooses the
  // first model's port, OK.
  void SetPort(cutting::CColorCutDialog* cut, const std::function<void(cutting::CSetupPlotter*)>& set) {
    bool seen = false;
    WhenModal<cutting::CSetupPlotter>([&](cutting::CSetupPlotter* d) {
      seen = true;
      d->models->setCurrentRow(0);
      EXPECT_READS_INCHES(d, "the cutter set-up");
      set(d);
      QTest::mouseClick(d->okButton, Qt::LeftButton);
    });
    QTest::mouseClick(cut->plotterSetting, Qt::LeftButton);
    ASSERT_TRUE(seen);
  }

  DayWindow& w_;
  fs::path folder_;
  CRect letters_;
  SElem* rectangle_ = nullptr;
  SElem* circle_ = nullptr;
  COLORREF second_ = kRed;
};

using Step = std::pair<const char*, void (FirstDay::*)()>;

const std::vector<Step>& Day() {
  static const std::vector<Step> day = {
      {"a new page", &FirstDay::NewPage},       {"lettering typed and welded", &FirstDay::Lettering},
      {"a contour", &FirstDay::Contour},        {"a rectangle and a circle", &FirstDay::Shapes},
      {"colours", &FirstDay::Colours},          {"aligned", &FirstDay::Align},
      {"saved, closed, opened", &FirstDay::SaveCloseReopen}, {"exported", &FirstDay::Export},
      {"cut", &FirstDay::Cut},
  };
  return day;
}

}  // namespace

TEST(EnglishDayRoad, AnEnglishSignMakersFirstDayReadsEnglishInEveryWindow) {
  InLanguage english("en");
  std::unique_ptr<DocumentsFolder> documents;
  DayWindow w("english_day", [&](Sandbox& box) { documents = std::make_unique<DocumentsFolder>(box.dir); });
  ScopedMessageRecorder messages;
  PassingWindows passing;
  FirstDay day(w, documents->Path());
  for (const Step& step : Day()) {
    SCOPED_TRACE(step.first);
    if (qEnvironmentVariableIsSet("PAVRINO_WALK_DUMP")) std::fprintf(stderr, "STEP %s\n", step.first);
    (day.*step.second)();
    if (::testing::Test::HasFatalFailure()) break;
  }
  // Each window that came and went on the way, read as it came and went.
  EXPECT_TRUE(passing.faults.empty()) << Listed(passing.faults);
  if (qEnvironmentVariableIsSet("PAVRINO_WALK_DUMP"))
    for (const std::string& c : passing.seen) std::fprintf(stderr, "WINDOW %s\n", c.c_str());
  // Nothing went wrong: no message came, in any language.
  ExpectEnglishMessages(messages, "the day");
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
}

}  // namespace english_day_road_test
