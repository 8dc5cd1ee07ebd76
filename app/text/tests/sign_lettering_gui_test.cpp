// A whole sign lettered from the main window, as a sign maker makes it: the
// text tool, a click and two lines typed; DejaVu Sans picked in the font
// chooser; the height set in "Spécification"; the letters spread by the
// spacing tool's handle and the lines set apart by its panel's spin; the text
// laid on a circle drawn with the circle tool; the letters turned into paths.
// After each step Ctrl+Z gives back the drawing's bytes of the step before and
// Ctrl+Y those of the step; the drawing saved and opened again is the same.
#include <gtest/gtest.h>

#include <QAction>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QtTest/QTest>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/shell/bars.h"
#include "app/text/font_chooser.h"
#include "app/text/spacing_panel.h"
#include "app/text/text_commands.h"
#include "app/text/text_dialogs.h"
#include "app/text/text_value_commands.h"
#include "app/text/text_value_dialogs.h"
#include "app/testing/drawing_window.h"
#include "app/testing/editing_window.h"
#include "elements/services.h"
#include "app/testing/lettering.h"
#include "path/path.h"
#include "text/text_line.h"
#include "text/text_settings.h"
#include "tools/effects/tool_espacement.h"
#include "tools/effects/tool_tex.h"
#include "tools/tool.h"
#include "platform/qt_text.h"
#include "view/view.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace sign_lettering_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr CommandId kTextTool = 33077;
constexpr CommandId kSelectionTool = 33089;
constexpr CommandId kCircleTool = 33062;
constexpr CommandId kVisualSpacing = 2899;
constexpr CommandId kChooseFont = 33008;

std::string FirstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  std::string out = " sizes " + std::to_string(a.size()) + " " + std::to_string(b.size()) + " first diff " + std::to_string(i) + ":";
  for (std::size_t k = i; k < i + 24 && k < a.size(); ++k) out += " " + std::to_string(a[k]);
  out += " /";
  for (std::size_t k = i; k < i + 24 && k < b.size(); ++k) out += " " + std::to_string(b[k]);
  return out;
}

struct SignWindow : EditingWindow {
  SignWindow() : EditingWindow("sign_lettering") {}
  ~SignWindow() { SetCurrentTool(&view->View(), nullptr, kToolSel, TRUE); }
  // The entry of a tool's context menu, the menu kept alive.
  QAction* ContextAction(unsigned menuId, CommandId id) {
    context.reset(frame->BuildContextMenu(menuId));
    if (!context) return nullptr;
    frame->Commands().UpdateAll();
    for (QAction* a : context->actions())
      if (a->data().toUInt() == id) return a;
    return nullptr;
  }
  void Drag(QPoint a, QPoint b, int steps = 5) { EditingWindow::Drag(a, b, steps); }
  // A key on the drawing, the main window active (as it is again once a
  // dialog closes).
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    if (!frame->isActiveWindow()) {
      frame->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
    }
    view->setFocus();
    QTest::keyClick(view, static_cast<Qt::Key>(key), mods);
    QApplication::processEvents();
  }
  // A command whose dialog is answered; the window is active again after.
  void Trigger(QAction* a) {
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->isEnabled()) << a->data().toUInt();
    a->trigger();
    QApplication::processEvents();
    frame->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
    view->setFocus();
  }
  // The stored bytes once the view has painted (a text finishes its bounds
  // when it is drawn).
  std::vector<std::uint8_t> Bytes() {
    Picture();
    return doc->StoreToBytes();
  }
  ETextLine* OnlyText() const {
    ETextLine* found = nullptr;
    int n = 0;
    for (SElem* e : Live())
      if (e->GetTextLine()) {
        ++n;
        found = e->GetTextLine();
      }
    return n == 1 ? found : nullptr;
  }
  // The device box of an element's bounds.
  CRect DeviceBox(SElem* e) {
    CRect b;
    e->GetBounds(&b, FALSE);
    CRect dev = view->View().DocToDevRect(b.left, b.top, b.right, b.bottom);
    dev.NormalizeRect();
    return dev;
  }
  // Ctrl+Z gives back the bytes before the step, Ctrl+Y those after it.
  void UndoRedo(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after,
                const char* step) {
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Bytes(), before) << "undo of " << step << FirstDifference(Bytes(), before);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Bytes(), after) << "redo of " << step << FirstDifference(Bytes(), after);
  }
  std::unique_ptr<QMenu> context;
};

// New lettering in another face than the one the chooser is to give.
void UseLettering(const char* face, double height) {
  UseDejaVuSansLettering(height);
  std::vector<ENUMLOGFONTEXA> styles;
  FontServices().EnumFontFaces(face, styles);
  for (const ENUMLOGFONTEXA& e : styles)
    if (e.elfLogFont.lfWeight == 400 && !e.elfLogFont.lfItalic && FaceNameOf(e.elfLogFont) == face) {
      TextSettings().trueTypeFont = e.elfLogFont;
      TextSettings().fontName = CString(e.elfFullName);
    }
  ASSERT_EQ(FaceNameOf(TextSettings().trueTypeFont), face);
}

double LineBaseY(ETextLine* t, int line) { return t->Char(t->LineStartIndex(line)).transform.m12; }

TEST(SignLetteringWindow, EveryStepFromTypingToPathsUndoesRedoesAndSavesByteForByte) {
  SignWindow w;
  UseLettering("DejaVu Serif", 0.5);
  SView& view = w.view->View();
  std::vector<std::uint8_t> previous = w.Bytes();

  // 1. The text tool, and Ctrl+F before anything is typed: DejaVu Sans
  // picked in the chooser for the lettering to come, an inch high.
  QAction* textTool = w.BarButton(Bar::kToolsPalette, kTextTool);
  ASSERT_NE(textTool, nullptr);
  textTool->trigger();
  WhenModal<CDlgPolice>([](CDlgPolice* d) {
    const QList<QListWidgetItem*> sans = d->FaceList()->findItems("DejaVu Sans", Qt::MatchExactly);
    ASSERT_EQ(sans.size(), 1);
    d->FaceList()->setCurrentItem(sans.front());
    QList<QListWidgetItem*> regular = d->StyleList()->findItems("Book", Qt::MatchExactly);
    regular += d->StyleList()->findItems("Regular", Qt::MatchExactly);
    ASSERT_FALSE(regular.empty());
    d->StyleList()->setCurrentItem(regular.front());
    d->accept();
  });
  w.Key(Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(FaceNameOf(TextSettings().trueTypeFont), "DejaVu Sans");
  EXPECT_EQ(TextSettings().trueTypeFont.lfWeight, 400);
  EXPECT_EQ(TextSettings().fontKind, 1);
  EXPECT_NEAR(TextSettings().height, 1.0, 1e-9);
  EXPECT_EQ(w.Bytes(), previous) << "nothing typed yet: the drawing is as it was";

  // 2. The text tool again, a click, two lines.
  textTool->trigger();
  w.Click(QPoint(120, 150));
  QTest::keyClicks(w.view, "Vinyl");
  w.Key(Qt::Key_Return);
  QTest::keyClicks(w.view, "Signs");
  QApplication::processEvents();
  ETextLine* text = w.OnlyText();
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(text->GetLineCount(), 2);
  EXPECT_EQ(text->GetString(), "Vinyl\rSigns");
  EXPECT_EQ(FaceNameOf(text->m_lf), "DejaVu Sans");
  for (int i = 0; i < text->GetCount() - 1; ++i)
    EXPECT_EQ(FaceNameOf(text->Char(i).lf), "DejaVu Sans") << i;
  EXPECT_EQ(w.doc->m_undoLabels.back(), 2438u);
  const auto typed = w.Bytes();
  ASSERT_NE(typed, previous);
  w.UndoRedo(previous, typed, "typing");
  previous = typed;

  // 3. The text tool's context menu, "Spécification": the height halved.
  text = w.OnlyText();
  ASSERT_NE(text, nullptr);
  CRect plain;
  text->GetBounds(&plain, FALSE);
  plain.NormalizeRect();
  textTool->trigger();
  const CRect dev = w.DeviceBox(text);
  w.Click(QPoint((dev.left + dev.right) / 2, (dev.top + dev.bottom) / 2));
  QAction* spec = w.ContextAction(2181, cmd::kTextSpecification);
  ASSERT_NE(spec, nullptr);
  // The click put the caret in the text: that is in its bytes too.
  previous = w.Bytes();
  double shown = 0;
  WhenModal<CDLineSpecification>([&](CDLineSpecification* dlg) {
    shown = TypedNumber(dlg->HeightEdit()->text(), nullptr);
    dlg->HeightEdit()->selectAll();
    QTest::keyClicks(dlg->HeightEdit(), QString::number(shown / 2));
    dlg->accept();
  });
  w.Trigger(spec);
  EXPECT_GT(shown, 0);
  text = w.OnlyText();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(w.doc->m_undoLabels.back(), 2702u);
  CRect smaller;
  text->GetBounds(&smaller, FALSE);
  smaller.NormalizeRect();
  EXPECT_NEAR(smaller.Height(), 0.5 * plain.Height(), 0.05 * plain.Height());
  EXPECT_NEAR(smaller.Width(), 0.5 * plain.Width(), 0.05 * plain.Width());
  w.BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
  QApplication::processEvents();
  const auto specified = w.Bytes();
  ASSERT_NE(specified, previous);
  w.UndoRedo(previous, specified, "height");
  previous = specified;

  // 4. "Texte > Espacement visuel"; the letter handle dragged 60 pixels right.
  text = w.OnlyText();
  ASSERT_NE(text, nullptr);
  text->Select(TRUE);
  w.Choose(kVisualSpacing);
  ASSERT_EQ(GetCurrentToolId(), kToolEspacement);
  SToolEspacement& tool = SpacingTool();
  ASSERT_EQ(tool.Text(), text);
  const double secondBefore = text->Char(1).transform.m02 - text->Char(0).transform.m02;
  const CRect hit = SToolEspacement::LetterHandleHitBox(&view, tool.m_letterPoint);
  const QPoint grip(hit.left + 10, hit.top + 8);
  w.Drag(grip, grip + QPoint(60, 0));
  EXPECT_EQ(w.doc->m_undoLabels.back(), 2638u);
  EXPECT_GT(text->Char(1).transform.m02 - text->Char(0).transform.m02, secondBefore + 100);
  const auto spread = w.Bytes();
  ASSERT_NE(spread, previous);
  w.UndoRedo(previous, spread, "letter spacing");
  previous = spread;

  // 5. The panel's line gap: the first line's marker clicked, one arrow step
  // up in the spin sets the second line a tenth of an inch lower.
  text = tool.Text();
  ASSERT_NE(text, nullptr);
  CVisualTextSpacing* panel = SpacingPanel();
  ASSERT_NE(panel, nullptr);
  const CSpacing first = tool.m_lines.at(0);
  const CPoint marker = view.DocToDev(static_cast<int>(first.handleX), static_cast<int>(first.handleY));
  w.Drag(QPoint(marker.x - 10, marker.y - 15), QPoint(marker.x - 10, marker.y - 15), 1);
  ASSERT_TRUE(panel->GapEdit()->isEnabled());
  const double gap = LineBaseY(text, 1) - LineBaseY(text, 2);
  QTest::keyClick(panel->GapEdit(), Qt::Key_Up);
  QApplication::processEvents();
  EXPECT_NEAR(LineBaseY(text, 1) - LineBaseY(text, 2), gap + 1000.0, 1.0);
  const auto apart = w.Bytes();
  ASSERT_NE(apart, previous);
  w.view->setFocus();
  w.UndoRedo(previous, apart, "line gap");
  previous = apart;
  // Escape in the panel leaves the spacing tool.
  panel = SpacingPanel();
  ASSERT_NE(panel, nullptr);
  QTest::keyClick(panel, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_NE(GetCurrentToolId(), kToolEspacement);
  w.view->setFocus();

  // 6. A circle drawn with the circle tool of the Draw menu.
  w.Choose(kCircleTool);
  w.Drag(QPoint(560, 280), QPoint(640, 360));
  ASSERT_EQ(w.Live().size(), 2u);
  SElem* circle = w.Live().back();
  ASSERT_TRUE(circle->IsCircle());
  const auto drawn = w.Bytes();
  ASSERT_NE(drawn, previous);
  w.UndoRedo(previous, drawn, "circle");
  previous = drawn;

  // 7. Both selected, "Texte > Écrire en cercle", outside and above.
  w.BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
  w.Drag(QPoint(3, 3), QPoint(w.view->width() - 3, w.view->height() - 3));
  for (SElem* e : w.Live()) ASSERT_TRUE(e->IsSelected());
  WhenModal<DDEcritureEnCercle>([](DDEcritureEnCercle* dlg) {
    dlg->Placement(3271)->click();
    dlg->accept();
  });
  w.frame->Commands().UpdateAll();
  w.Trigger(FindMenuAction(w.frame->menuBar(), cmd::kWriteOnCircle));
  text = w.OnlyText();
  ASSERT_NE(text, nullptr);
  EXPECT_GT(text->m_circleRadius, 0.0);
  const auto round = w.Bytes();
  ASSERT_NE(round, previous);
  w.UndoRedo(previous, round, "on the circle");
  previous = round;

  // 8. "Texte > Convertir en chemin": the letters become paths where they
  // stood on the circle.
  CRect onCircle;
  text->GetBounds(&onCircle, FALSE);
  onCircle.NormalizeRect();
  w.frame->Commands().UpdateAll();
  w.Trigger(FindMenuAction(w.frame->menuBar(), cmd::kTextToPaths));
  EXPECT_EQ(w.OnlyText(), nullptr);
  int paths = 0, texts = 0;
  for (SElem* e : w.Live()) {
    paths += e->IsPath() ? 1 : 0;
    texts += e->IsTextLine() ? 1 : 0;
  }
  EXPECT_EQ(texts, 0);
  CRect letters;
  bool none = true;
  for (SElem* e : w.Live()) {
    if (!e->IsPath()) continue;
    CRect b;
    e->GetBounds(&b, FALSE);
    b.NormalizeRect();
    if (none) letters = b;
    letters.UnionRect(letters, b);
    none = false;
  }
  EXPECT_NEAR(letters.left, onCircle.left, 800);
  EXPECT_NEAR(letters.right, onCircle.right, 800);
  EXPECT_NEAR(letters.top, onCircle.top, 800);
  EXPECT_NEAR(letters.bottom, onCircle.bottom, 800);
  // V i n y l S i g n s: one contour each, two for each i's dot and g's bowl.
  EXPECT_GE(paths, 10);
  const auto outlined = w.Bytes();
  ASSERT_NE(outlined, previous);
  w.UndoRedo(previous, outlined, "paths");

  // Saved and opened again: the same bytes.
  const fs::path file = w.box.dir / "sign.ovn";
  ASSERT_TRUE(w.doc->OnSaveDocument(CString(file.string())));
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  EXPECT_EQ(reopened.StoreToBytes(), outlined);
}


// ---------------------------------------------------------------- quick text

// The ends of a text's first two lines, without pen.
CRect LineInk(ETextLine* t, int line) {
  CRect r = t->GetCharsBounds(line == 0 ? 0 : t->LineStartIndex(2), TRUE, FALSE);
  r.NormalizeRect();
  return r;
}

// The quick text from each place a sign maker finds it: Ctrl+T, the text
// bar's button and the Texte menu make new lines at the top of the page,
// placed by the alignment picked; the text tool's context menu and the Texte
// menu edit a text, lining its lines up inside it. Each is one undo step
// that Ctrl+Z takes back to the bytes before.
TEST(QuickTextWindow, EveryWayInPlacesNewLinesAndLinesUpEditedOnesByTheAlignmentPicked) {
  SignWindow w;
  UseDejaVuSansLettering(0.5);
  const int pageWidth = w.doc->m_pageWidth;
  enum Route { kKey, kBar, kMenu };
  struct NewCase {
    Route route;
    int button;  // left, centre, right
  };
  const NewCase made[] = {{kKey, 1}, {kBar, 2}, {kMenu, 0}};
  for (const NewCase& c : made) {
    const auto before = w.Bytes();
    WhenModal<SDlgFastTexte>([&](SDlgFastTexte* d) {
      d->Edit()->setPlainText("OPEN\nLATE NIGHT");
      d->AlignButton(c.button)->click();
      d->accept();
    });
    if (c.route == kKey) {
      w.Key(Qt::Key_T, Qt::ControlModifier);
    } else if (c.route == kBar) {
      QAction* button = w.BarButton(Bar::kText, cmd::kFastText);
      ASSERT_NE(button, nullptr);
      EXPECT_FALSE(button->icon().isNull());
      w.Trigger(button);
    } else {
      w.frame->Commands().UpdateAll();
      w.Trigger(FindMenuAction(w.frame->menuBar(), cmd::kFastText));
    }
    ETextLine* t = w.OnlyText();
    ASSERT_NE(t, nullptr) << c.button;
    EXPECT_EQ(t->GetString(), "OPEN\rLATE NIGHT");
    CRect b;
    t->GetBounds(&b, FALSE);
    b.NormalizeRect();
    EXPECT_LE(b.bottom, w.doc->m_pageHeight + 10);
    if (c.button == 0) {
      EXPECT_LT(b.left, 1000) << "left at the page's left edge";
    } else if (c.button == 1) {
      EXPECT_NEAR((b.left + b.right) / 2.0, pageWidth / 2.0, 150) << "centred on the page";
    } else {
      EXPECT_NEAR(b.right, pageWidth, 150) << "ending at the page's right edge";
    }
    EXPECT_GT(b.Width(), 10000);
    const auto made = w.Bytes();
    w.UndoRedo(before, made, ("new text, alignment " + std::to_string(c.button)).c_str());
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.OnlyText(), nullptr);
  }

  // A text typed with the text tool, edited from its context menu: right.
  QAction* textTool = w.BarButton(Bar::kToolsPalette, kTextTool);
  ASSERT_NE(textTool, nullptr);
  textTool->trigger();
  w.Click(QPoint(150, 250));
  QTest::keyClicks(w.view, "LATE NIGHT");
  w.Key(Qt::Key_Return);
  QTest::keyClicks(w.view, "OPEN");
  QApplication::processEvents();
  ETextLine* t = w.OnlyText();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->GetLineCount(), 2);
  EXPECT_GT(LineInk(t, 0).right, LineInk(t, 1).right + 2000) << "the lines start alike";
  auto before = w.Bytes();
  WhenModal<SDlgFastTexte>([](SDlgFastTexte* d) {
    d->AlignButton(2)->click();
    d->accept();
  });
  w.Trigger(w.ContextAction(2181, cmd::kFastText));
  t = w.OnlyText();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetString(), "LATE NIGHT\rOPEN");
  EXPECT_NEAR(LineInk(t, 0).right, LineInk(t, 1).right, 300) << "right: the lines end alike";
  EXPECT_GT(LineInk(t, 1).left, LineInk(t, 0).left + 2000);
  EXPECT_EQ(w.doc->m_undoLabels.back(), 2702u);
  auto edited = w.Bytes();
  w.BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
  QApplication::processEvents();
  w.UndoRedo(before, edited, "right from the context menu");

  // Selected with a circle under the selection tool, from the Texte menu:
  // centred, and the text alone stays selected.
  w.Choose(kCircleTool);
  w.Drag(QPoint(450, 150), QPoint(520, 220));
  w.BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
  w.Drag(QPoint(3, 3), QPoint(w.view->width() - 3, w.view->height() - 3));
  ASSERT_EQ(w.Live().size(), 2u);
  SElem* circle = nullptr;
  for (SElem* e : w.Live())
    if (e->IsCircle()) circle = e;
  ASSERT_NE(circle, nullptr);
  ASSERT_TRUE(circle->IsSelected());
  before = w.Bytes();
  const int steps = w.doc->m_undoStep;
  WhenModal<SDlgFastTexte>([](SDlgFastTexte* d) {
    d->AlignButton(1)->click();
    d->accept();
  });
  w.frame->Commands().UpdateAll();
  w.Trigger(FindMenuAction(w.frame->menuBar(), cmd::kFastText));
  t = w.OnlyText();
  ASSERT_NE(t, nullptr);
  const CRect l0 = LineInk(t, 0), l1 = LineInk(t, 1);
  EXPECT_NEAR((l0.left + l0.right) / 2.0, (l1.left + l1.right) / 2.0, 300) << "centred lines";
  EXPECT_TRUE(t->IsSelected());
  EXPECT_FALSE(circle->IsSelected());
  EXPECT_EQ(w.doc->m_undoStep, steps + 1);
  edited = w.Bytes();
  w.UndoRedo(before, edited, "centre from the menu");
}

}  // namespace

}  // namespace sign_lettering_gui_test
