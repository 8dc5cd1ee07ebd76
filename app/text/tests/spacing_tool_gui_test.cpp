// The letter-spacing tool from the main window: two lines typed with the
// text tool, "Texte > Espacement visuel", the letter handle dragged with the
// mouse; the letters are painted farther apart, in one undo step, and the
// drawing saves and opens with the new spacing. The same on a text written
// on a circle (the letters go round it) and on a text laid along a path
// (the text is respaced and laid along the path again).
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QToolBar>
#include <QtTest/QTest>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/text/spacing_panel.h"
#include "app/text/text_commands.h"
#include "app/text/text_dialogs.h"
#include "elements/display_settings.h"
#include "elements/shapes/superpath.h"
#include "app/testing/drawing_window.h"
#include "app/testing/lettering.h"
#include "elements/services.h"
#include "platform/strings.h"
#include "text/text_line.h"
#include "text/text_settings.h"
#include "tools/effects/tool_espacement.h"
#include "geometry/matrice.h"
#include "tools/tool.h"
#include "view/view.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace spacing_tool_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr CommandId kTextTool = 33077;
constexpr CommandId kSelectionTool = 33089;
constexpr CommandId kVisualSpacing = 2899;
constexpr CommandId kCircleTool = 33062;
constexpr CommandId kSelectAll = 33090;

struct SpacingWindow : DrawingWindow {
  SpacingWindow() : DrawingWindow("spacing_tool") {
    // Lettering in the installed DejaVu Sans, half an inch high.
    UseDejaVuSansLettering(0.5);
  }
  ~SpacingWindow() { SetCurrentTool(&view->View(), nullptr, kToolSel, TRUE); }
  // Two lines typed with the text tool, then "Texte > Espacement visuel".
  ETextLine* TwoLinesUnderTheSpacingTool() {
    QAction* textTool = BarButton(Bar::kToolsPalette, kTextTool);
    if (!textTool) return nullptr;
    textTool->trigger();
    const QPoint at(80, 250);
    Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    QTest::keyClicks(view, "Vinyl");
    Key(Qt::Key_Return);
    QTest::keyClicks(view, "Sign");
    QApplication::processEvents();
    ETextLine* text = OnlyText();
    Choose(kVisualSpacing);
    return text;
  }
  QAction* BarButton(Bar bar, CommandId id) {
    frame->Commands().UpdateAll();
    QToolBar* b = frame->ToolBar(bar);
    if (!b) return nullptr;
    for (QAction* a : b->actions())
      if (a->data().toUInt() == id) return a;
    return nullptr;
  }
  void Mouse(QEvent::Type type, QPoint p, Qt::MouseButtons held) {
    const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent ev(type, QPointF(p), QPointF(view->mapToGlobal(p)), b, held, Qt::NoModifier);
    QApplication::sendEvent(view, &ev);
  }
  void Drag(QPoint a, QPoint b, int steps = 5) {
    Mouse(QEvent::MouseButtonPress, a, Qt::LeftButton);
    for (int i = 1; i <= steps; ++i) Mouse(QEvent::MouseMove, a + (b - a) * i / steps, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, b, Qt::NoButton);
    QApplication::processEvents();
  }
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(view, static_cast<Qt::Key>(key), mods);
    QApplication::processEvents();
  }
  ETextLine* OnlyText() const {
    ETextLine* found = nullptr;
    int n = 0;
    for (SElem* e : Live()) {
      ++n;
      found = e->GetTextLine();
    }
    return n == 1 ? found : nullptr;
  }
  // Lettering typed with the text tool at a client point, then the
  // selection tool.
  ETextLine* Letter(QPoint at, const char* chars) {
    BarButton(Bar::kToolsPalette, kTextTool)->trigger();
    Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    QTest::keyClicks(view, chars);
    BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
    QApplication::processEvents();
    return OnlyText();
  }
  // A circle drawn with the circle tool of the Draw menu.
  SElem* DrawCircle(QPoint a, QPoint b) {
    Choose(kCircleTool);
    Drag(a, b, 4);
    SElem* last = Live().empty() ? nullptr : Live().back();
    return last && last->IsCircle() ? last : nullptr;
  }
  // "Tout sélectionner" with the selection tool.
  void SelectEverything() {
    BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
    Choose(kSelectAll);
  }
  // The window active again, its view with the focus (after a dialog).
  void Refocus() {
    frame->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
    view->setFocus();
  }
  // "Écrire sur un cercle" on the selected text and circle, with one of the
  // dialog's placements.
  void WriteOnCircle(int placement) {
    WhenModal<DDEcritureEnCercle>([placement](DDEcritureEnCercle* dlg) {
      dlg->Placement(placement)->click();
      dlg->accept();
    });
    Choose(cmd::kWriteOnCircle);
    Refocus();
  }
  // The stored bytes once the view has painted (a text finishes its bounds
  // when drawn).
  std::vector<std::uint8_t> Bytes() {
    Picture();
    return doc->StoreToBytes();
  }
};

std::vector<double> Origins(const ETextLine& t) {
  std::vector<double> out;
  for (const CCaractere& c : t.Chars()) out.push_back(c.transform.m02);
  return out;
}

// The rightmost column with dark ink between two rows of the picture, left
// of a limit (the page's edge is further right).
int RightmostInk(const QImage& img, int top, int bottom, int limit) {
  int right = -1;
  for (int y = std::max(0, top); y < std::min(img.height(), bottom); ++y)
    for (int x = 0; x < std::min(img.width(), limit); ++x)
      if (qGray(img.pixel(x, y)) < 96) right = std::max(right, x);
  return right;
}

// Escape in the spacing panel leaves the spacing tool, which closes the
// panel and lets the text go.
void ExpectEscapeLeavesTheTool(CVisualTextSpacing* panel, SToolEspacement& tool) {
  QTest::keyClick(panel, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_NE(GetCurrentToolId(), kToolEspacement);
  EXPECT_EQ(SpacingPanel(), nullptr);
  EXPECT_EQ(tool.Text(), nullptr);
}

TEST(SpacingToolWindow, DraggingTheLetterHandleSpreadsTheLettersInOneStepAndSaves) {
  SpacingWindow w;
  // Two lines typed with the text tool.
  QAction* textTool = w.BarButton(Bar::kToolsPalette, kTextTool);
  ASSERT_NE(textTool, nullptr);
  textTool->trigger();
  const QPoint at(80, 250);
  w.Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
  w.Mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
  QTest::keyClicks(w.view, "Vinyl");
  w.Key(Qt::Key_Return);
  QTest::keyClicks(w.view, "Sign");
  QApplication::processEvents();
  ETextLine* text = w.OnlyText();
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(text->GetLineCount(), 2);

  // The bar button of the text bar: a picture and the command's tooltip.
  QAction* button = w.BarButton(Bar::kText, kVisualSpacing);
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->icon().isNull());
  const QString tip = button->toolTip();
  EXPECT_TRUE(tip.contains("Espacement visuel") || tip.contains("Visual spacing")) << tip.toStdString();
  ASSERT_TRUE(button->isEnabled());

  // "Texte > Espacement visuel" makes the spacing tool current on the text.
  w.Choose(kVisualSpacing);
  ASSERT_EQ(GetCurrentToolId(), kToolEspacement);
  SToolEspacement& tool = SpacingTool();
  ASSERT_EQ(tool.Text(), text);
  w.frame->Commands().UpdateAll();
  EXPECT_TRUE(button->isChecked());

  const QImage before = w.Picture();
  const auto plain = w.Bytes();
  const auto x0 = Origins(*text);
  const int steps = w.doc->m_undoStep;
  w.doc->SetModifiedFlag(FALSE);

  // The handle hangs below the text's bottom-right corner; it is painted.
  const CRect hit = SToolEspacement::LetterHandleHitBox(&w.view->View(), tool.m_letterPoint);
  const QPoint grip(hit.left + 10, hit.top + 8);
  CRect bounds;
  text->GetBounds(&bounds, FALSE);
  CRect dev = w.view->View().DocToDevRect(bounds.left, bounds.top, bounds.right, bounds.bottom);
  dev.NormalizeRect();
  EXPECT_GT(RightmostInk(before, hit.top, hit.bottom, hit.right + 1), dev.right) << "the handle is drawn beside the text";

  // A press that changes nothing (on the paper, away from the text) leaves
  // no undo step.
  w.Drag(QPoint(w.view->width() - 20, 20), QPoint(w.view->width() - 20, 20), 1);
  EXPECT_EQ(w.doc->m_undoStep, steps);
  EXPECT_FALSE(w.doc->IsModified());

  // Dragged 60 pixels to the right.
  w.Drag(grip, grip + QPoint(60, 0));
  EXPECT_EQ(w.doc->m_undoStep, steps + 1) << "one step for the drag";
  EXPECT_EQ(w.doc->m_undoLabels.back(), 2638u);
  EXPECT_TRUE(w.doc->IsModified());
  const auto x1 = Origins(*text);
  ASSERT_EQ(x1.size(), x0.size());
  const int secondLine = text->LineStartIndex(2);
  EXPECT_EQ(x1[0], x0[0]) << "the first letter of a line stays";
  EXPECT_EQ(x1[static_cast<size_t>(secondLine)], x0[static_cast<size_t>(secondLine)]);
  for (int i = 1; i < 5; ++i) EXPECT_GT(x1[static_cast<size_t>(i)], x0[static_cast<size_t>(i)]) << i;
  // Each letter moved by k steps: the gaps grew by the same amount.
  const double grow1 = (x1[1] - x0[1]), grow4 = (x1[4] - x0[4]);
  EXPECT_NEAR(grow4, 4 * grow1, 4.0);
  // The widest line grew by about the drag (60 pixels in document units).
  const double dragUnits = w.view->View().DevToDoc(grip.x() + 60, grip.y()).x - w.view->View().DevToDoc(grip.x(), grip.y()).x;
  EXPECT_NEAR(grow4, dragUnits, dragUnits / 5 + 5);

  // Painted with the new spacing: the ink of the first line reaches farther right.
  const QImage after = w.Picture();
  const int rowTop = dev.top, rowBottom = dev.top + (dev.bottom - dev.top) / 3;
  const int limit = dev.right + 120;
  const int inkBefore = RightmostInk(before, rowTop, rowBottom, limit);
  EXPECT_NEAR(inkBefore, dev.right, 4);
  EXPECT_GT(RightmostInk(after, rowTop, rowBottom, limit), inkBefore + 30);
  const auto spread = w.Bytes();
  EXPECT_NE(spread, plain);

  // Undo gives back the previous bytes; redo the spread ones.
  w.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.Bytes(), plain);
  w.Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(w.Bytes(), spread);

  // Saved and opened again: the letters where the drag left them.
  const fs::path file = w.box.dir / "spaced.ovn";
  ASSERT_TRUE(w.doc->OnSaveDocument(CString(file.string())));
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  ETextLine* back = nullptr;
  for (SElem* e : reopened.m_elements)
    if (!e->m_erased && e->GetTextLine()) back = e->GetTextLine();
  ASSERT_NE(back, nullptr);
  const auto x2 = Origins(*back);
  ASSERT_EQ(x2.size(), x1.size());
  for (size_t i = 0; i < x2.size(); ++i) EXPECT_NEAR(x2[i], x1[i], 1.0) << i;
  ETextLine* now = w.OnlyText();  // undo and redo may have replaced the element
  ASSERT_NE(now, nullptr);
  for (int i = 1; i < 5; ++i) EXPECT_NEAR(back->Char(i).letterSpacing, now->Char(i).letterSpacing, 1e-9) << i;

  // Another tool leaves the spacing tool, which lets the text go.
  w.BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
  QApplication::processEvents();
  EXPECT_EQ(tool.Text(), nullptr);
}

// The panel opens over the drawing, its frame's top-right corner on the
// drawing's, not at the screen's corner; Escape in it gives the selection
// tool back with its bar, as choosing the tool does.
TEST(SpacingToolWindow, ThePanelOpensOverTheDrawingAndEscapeShowsTheSelectionBar) {
  SpacingWindow w;
  w.frame->show();
  QApplication::processEvents();
  w.frame->ShowControlBar(Bar::kSelection, false);
  ASSERT_NE(w.TwoLinesUnderTheSpacingTool(), nullptr);
  CVisualTextSpacing* panel = SpacingPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->isVisible());
  const QRect drawing(w.view->mapToGlobal(QPoint(0, 0)), w.view->size());
  ASSERT_NE(drawing.topRight(), QPoint(drawing.width() - 1, 0)) << "the drawing must not start at the screen's corner";
  EXPECT_EQ(panel->frameGeometry().topRight(), drawing.topRight());

  ASSERT_FALSE(w.frame->IsBarVisible(Bar::kSelection));
  QTest::keyClick(panel, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  EXPECT_TRUE(w.frame->IsBarVisible(Bar::kSelection));
}

TEST(SpacingToolWindow, ThePanelSetsTheLineGapAndTheLetterWidthOneStepEach) {
  SpacingWindow w;
  ETextLine* text = w.TwoLinesUnderTheSpacingTool();
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(GetCurrentToolId(), kToolEspacement);
  CVisualTextSpacing* panel = SpacingPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_FALSE(panel->GapEdit()->isEnabled()) << "no line selected yet";
  SToolEspacement& tool = SpacingTool();
  const int steps = w.doc->m_undoStep;

  // A click on the first line's marker selects it: the gap applies now, and
  // the click itself leaves no undo step.
  const CSpacing first = tool.m_lines.at(0);
  const CPoint p = w.view->View().DocToDev(static_cast<int>(first.handleX), static_cast<int>(first.handleY));
  w.Drag(QPoint(p.x - 10, p.y - 15), QPoint(p.x - 10, p.y - 15), 1);
  EXPECT_EQ(w.doc->m_undoStep, steps);
  EXPECT_EQ(tool.LastSelectedLine(), 1);
  EXPECT_TRUE(panel->GapEdit()->isEnabled());
  const double gap = panel->GapEdit()->value();

  // One arrow step of the gap (a tenth of an inch) moves the second line
  // down by 1000 units at once; the first line stays.
  const auto plain = w.Bytes();
  const int second = text->LineStartIndex(2);
  const double y1 = text->Char(0).transform.m12, y2 = text->Char(second).transform.m12;
  QTest::keyClick(panel->GapEdit(), Qt::Key_Up);
  QApplication::processEvents();
  EXPECT_NEAR(panel->GapEdit()->value(), gap + 0.1, 1e-9);
  EXPECT_EQ(w.doc->m_undoStep, steps + 1);
  EXPECT_EQ(text->Char(0).transform.m12, y1);
  EXPECT_NEAR(text->Char(second).transform.m12, y2 - 1000.0, 0.5);
  const auto wider = w.Bytes();

  // A width typed is applied by Enter without waiting for the timer: the
  // first line's ink becomes 4 inches wide.
  const double secondSpacing = text->Char(second + 1).letterSpacing;
  QDoubleSpinBox* width = panel->WidthEdit();
  CRect inkBefore = text->GetLineBox(0);
  inkBefore.NormalizeRect();
  ASSERT_GT(inkBefore.Width(), 25000);
  ASSERT_LT(inkBefore.Width(), 35000);
  width->selectAll();
  QTest::keyClicks(width, "4");
  QTest::keyClick(panel, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(w.doc->m_undoStep, steps + 2);
  EXPECT_TRUE(w.doc->IsModified());
  const auto spread = w.Bytes();
  CRect ink = text->GetLineBox(0);
  ink.NormalizeRect();
  EXPECT_NEAR(ink.Width(), 40000, 400);
  // The second line keeps its spacing.
  EXPECT_EQ(text->Char(second + 1).letterSpacing, secondSpacing);

  w.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.Bytes(), wider);
  w.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.Bytes(), plain);
  w.Key(Qt::Key_Y, Qt::ControlModifier);
  w.Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(w.Bytes(), spread);

  // Escape in the panel leaves the spacing tool, which closes the panel.
  ExpectEscapeLeavesTheTool(panel, tool);
}

// A letter's marker clicked selects it; its marker dragged takes it and the
// rest of its line sideways; the arrows nudge it by a pixel at a time, once
// per repaint; Shift+Right turns it by 2 degrees. Each change one undo step,
// and the drawing saves with the letters where they were put.
TEST(SpacingToolWindow, SelectedLettersFollowTheirMarkerAndTheArrowKeys) {
  SpacingWindow w;
  ETextLine* text = w.TwoLinesUnderTheSpacingTool();
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(GetCurrentToolId(), kToolEspacement);
  SToolEspacement& tool = SpacingTool();
  SView& view = w.view->View();
  auto marker = [&](int i) {
    const CSpacing& r = tool.m_chars.at(static_cast<std::size_t>(i));
    const CPoint p = view.DocToDev(static_cast<int>(r.handleX), static_cast<int>(r.handleY));
    return QPoint(p.x - 2, p.y + 2);
  };
  const int steps = w.doc->m_undoStep;
  w.doc->SetModifiedFlag(FALSE);
  const auto plain = w.Bytes();
  const auto x0 = Origins(*text);

  // "Vinyl": a click on the "i" marker selects it, no step.
  w.Drag(marker(1), marker(1), 1);
  ASSERT_TRUE(tool.m_chars.at(1).selected);
  EXPECT_EQ(w.doc->m_undoStep, steps);

  // The arrow right: the "i" alone, one pixel; a second key before the
  // repaint is dropped; after it, the next key moves again.
  const double pixel = view.DevToDoc(1, 0).x - view.DevToDoc(0, 0).x;
  w.view->setFocus();
  QTest::keyClick(w.view, Qt::Key_Right);
  QTest::keyClick(w.view, Qt::Key_Right);
  EXPECT_NEAR(text->Char(1).transform.m02 - x0[1], pixel, 1e-6) << "once per repaint";
  EXPECT_EQ(text->Char(2).transform.m02, x0[2]);
  EXPECT_EQ(w.doc->m_undoStep, steps + 1);
  EXPECT_EQ(w.doc->m_undoLabels.back(), 2638u);
  EXPECT_TRUE(w.doc->IsModified());
  w.Picture();
  w.Key(Qt::Key_Right);
  EXPECT_NEAR(text->Char(1).transform.m02 - x0[1], 2 * pixel, 1e-6);
  EXPECT_EQ(w.doc->m_undoStep, steps + 2);
  const auto nudged = w.Bytes();

  // The "n" marker dragged 40 pixels right (the press selects the "n"): the
  // selected letters and the rest of "Vinyl" follow, the "V" and the second
  // line stay; one step.
  const auto x1 = Origins(*text);
  const QPoint from = marker(2);
  const double moved = view.DevToDoc(from.x() + 40, from.y()).x - view.DevToDoc(from.x(), from.y()).x;
  w.Drag(from, from + QPoint(40, 0), 5);
  EXPECT_EQ(w.doc->m_undoStep, steps + 3);
  const auto x2 = Origins(*text);
  EXPECT_EQ(x2[0], x1[0]);
  for (int i = 1; i < 5; ++i) EXPECT_NEAR(x2[static_cast<std::size_t>(i)] - x1[static_cast<std::size_t>(i)], moved, 1.0) << i;
  for (int i = text->LineStartIndex(2); i < text->GetCount(); ++i)
    EXPECT_EQ(x2[static_cast<std::size_t>(i)], x1[static_cast<std::size_t>(i)]) << i;
  const auto dragged = w.Bytes();

  // The drag's end chose nothing: the "i" is chosen again (no step), and
  // Shift+Right turns it by 2 degrees about its middle.
  EXPECT_FALSE(tool.AnyCharacterSelected());
  w.Drag(marker(1), marker(1), 1);
  ASSERT_TRUE(tool.m_chars.at(1).selected);
  const double a0 = std::atan2(text->Char(1).transform.m10, text->Char(1).transform.m00);
  w.Key(Qt::Key_Right, Qt::ShiftModifier);
  const double a1 = std::atan2(text->Char(1).transform.m10, text->Char(1).transform.m00);
  EXPECT_NEAR((a1 - a0) * 180 / M_PI, 2.0, 1e-9);
  EXPECT_EQ(w.doc->m_undoStep, steps + 4);
  const Matrice turnedI = text->Char(1).transform;
  const auto xTurned = Origins(*text);

  // Undo step by step gives back every earlier state; redo the last.
  w.frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.frame));
  w.view->setFocus();
  w.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.Bytes(), dragged);
  w.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.Bytes(), nudged);
  w.Key(Qt::Key_Z, Qt::ControlModifier);
  w.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.Bytes(), plain);
  for (int i = 0; i < 4; ++i) w.Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(w.doc->m_undoStep, steps + 4);
  // The turned letter back as it was (its painted box may differ by a unit
  // or two from the first painting of the turned glyph).
  ETextLine* redone = w.OnlyText();  // redo puts back a copy of the text
  ASSERT_NE(redone, nullptr);
  EXPECT_EQ(Origins(*redone), xTurned);
  const Matrice& m = redone->Char(1).transform;
  EXPECT_EQ(m.m00, turnedI.m00);
  EXPECT_EQ(m.m01, turnedI.m01);
  EXPECT_EQ(m.m10, turnedI.m10);
  EXPECT_EQ(m.m11, turnedI.m11);
  EXPECT_EQ(m.m12, turnedI.m12);
  const fs::path file = w.box.dir / "nudged.ovn";
  ASSERT_TRUE(w.doc->OnSaveDocument(CString(file.string())));
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  ETextLine* back = nullptr;
  for (SElem* e : reopened.m_elements)
    if (!e->m_erased && e->GetTextLine()) back = e->GetTextLine();
  ASSERT_NE(back, nullptr);
  const auto x3 = Origins(*back);
  const auto x4 = Origins(*w.OnlyText());
  ASSERT_EQ(x3.size(), x4.size());
  for (std::size_t i = 0; i < x3.size(); ++i) EXPECT_NEAR(x3[i], x4[i], 1.0) << i;
}

// Where each drawn letter stands round a centre: its angle and its distance.
struct Polar {
  double angle;
  double radius;
};
std::vector<Polar> PolarOrigins(ETextLine& t, double cx, double cy) {
  std::vector<Polar> out;
  for (int i = 0; i < t.GetCount(); ++i) {
    if (!t.IsDrawableChar(t.Char(i))) continue;
    double x, y;
    ETextLine::GetCharOrigin(t.Char(i), x, y);
    out.push_back({std::atan2(y - cy, x - cx), std::hypot(x - cx, y - cy)});
  }
  return out;
}
// The angle from one letter to the next, clockwise (the way a text over
// the top of a circle reads), in radians.
std::vector<double> ClockwiseGaps(const std::vector<Polar>& p) {
  std::vector<double> out;
  for (std::size_t i = 1; i < p.size(); ++i) out.push_back(std::remainder(p[i - 1].angle - p[i].angle, 2 * M_PI));
  return out;
}

// Dark pixels of the picture inside a device rectangle.
int DarkPixels(const QImage& img, CRect r) {
  r.NormalizeRect();
  int n = 0;
  for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(img.height(), static_cast<int>(r.bottom)); ++y)
    for (int x = std::max(0, static_cast<int>(r.left)); x < std::min(img.width(), static_cast<int>(r.right)); ++x)
      if (qGray(img.pixel(x, y)) < 96) ++n;
  return n;
}

// The bytes read into a drawing of their own store again unchanged.
void ExpectReadBackToTheSameBytes(const std::vector<std::uint8_t>& bytes) {
  SDoc back;
  ASSERT_EQ(back.LoadFromBytes(bytes), SDoc::ReadResult::ok);
  EXPECT_EQ(back.StoreToBytes(), bytes);
}

std::vector<std::uint8_t> FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The drawing saved and opened again: its letters (each one's place, turn
// and spacing) as they are in the window, the file and a store of what was
// opened the very bytes a store of the window gives, and a second save of
// what was opened opens to the same bytes.
void ExpectSavedAndOpenedAgain(SDoc& doc, ETextLine& shown, const fs::path& file) {
  const auto shownBytes = doc.StoreToBytes();
  ASSERT_TRUE(doc.OnSaveDocument(CString(file.string())));
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  // Stored as it was shown, the file reads back to the same bytes.
  EXPECT_EQ(reopened.StoreToBytes(), shownBytes);
  EXPECT_EQ(FileBytes(file), shownBytes);
  std::vector<ETextLine*> texts;
  for (SElem* e : reopened.m_elements)
    if (!e->m_erased && e->GetTextLine()) texts.push_back(e->GetTextLine());
  ASSERT_EQ(texts.size(), 1u);
  ETextLine& back = *texts.front();
  ASSERT_EQ(back.GetCount(), shown.GetCount());
  for (int i = 0; i < shown.GetCount(); ++i) {
    const Matrice &a = back.Char(i).transform, &b = shown.Char(i).transform;
    for (auto [x, y] : {std::pair{a.m00, b.m00}, {a.m01, b.m01}, {a.m10, b.m10}, {a.m11, b.m11}, {a.m02, b.m02},
                        {a.m12, b.m12}})
      EXPECT_NEAR(x, y, 1e-6) << "letter " << i;
    EXPECT_EQ(back.Char(i).letterSpacing, shown.Char(i).letterSpacing) << "letter " << i;
  }
  const fs::path second = file.parent_path() / ("again_" + file.filename().string());
  ASSERT_TRUE(reopened.OnSaveDocument(CString(second.string())));
  SDoc third;
  ASSERT_TRUE(third.OnOpenDocument(CString(second.string())));
  EXPECT_EQ(third.StoreToBytes(), reopened.StoreToBytes());
}

// A text written over the top of a circle: the letter handle dragged to the
// right turns every letter round the centre, the k-th by k times the angle
// of the drag's arc; the letters stay on the circle and the first stays in
// place. One undo step; a press that changes nothing leaves none. The panel
// sets the width round the circle too, Enter applying it at once.
TEST(SpacingToolWindow, DraggingTheHandleOfATextOnACircleSpreadsItsLettersRoundTheCircle) {
  SpacingWindow w;
  ETextLine* text = w.Letter(QPoint(80, 100), "ROND");
  ASSERT_NE(text, nullptr);
  SElem* circle = w.DrawCircle(QPoint(430, 420), QPoint(580, 420));  // centre, then radius
  ASSERT_NE(circle, nullptr);
  w.SelectEverything();
  w.WriteOnCircle(3271);  // outside, over the top
  ASSERT_GT(text->m_circleRadius, 0.0);
  const double cx = text->m_circleX, cy = text->m_circleY;

  w.Choose(kVisualSpacing);
  ASSERT_EQ(GetCurrentToolId(), kToolEspacement);
  SToolEspacement& tool = SpacingTool();
  ASSERT_EQ(tool.Text(), text);
  EXPECT_EQ(tool.Compound(), nullptr);
  ASSERT_NE(SpacingPanel(), nullptr);
  SView& view = w.view->View();
  // The first store of the freshly laid text is what a reopened file stores.
  const auto plain = w.Bytes();
  ExpectReadBackToTheSameBytes(plain);
  const auto p0 = PolarOrigins(*text, cx, cy);
  ASSERT_EQ(p0.size(), 4u);
  const auto g0 = ClockwiseGaps(p0);
  for (double g : g0) ASSERT_GT(g, 0.0) << "the letters run clockwise over the top";
  const int steps = w.doc->m_undoStep;
  w.doc->SetModifiedFlag(FALSE);

  // The grip pressed and let go where it is: no step, nothing changed.
  const CRect hit = SToolEspacement::LetterHandleHitBox(&view, tool.m_letterPoint);
  const QPoint grip(hit.left + 10, hit.top + 8);
  w.Drag(grip, grip, 1);
  EXPECT_EQ(w.doc->m_undoStep, steps);
  EXPECT_FALSE(w.doc->IsModified());
  EXPECT_EQ(w.Bytes(), plain);

  // While the handle is dragged the markers go round the circle; the text
  // waits for the release.
  const QPoint to = grip + QPoint(20, 0);
  w.Mouse(QEvent::MouseButtonPress, grip, Qt::LeftButton);
  w.Mouse(QEvent::MouseMove, grip + QPoint(15, 0), Qt::LeftButton);
  w.Mouse(QEvent::MouseMove, to, Qt::LeftButton);
  const double arc = view.DevToDoc(to.x(), to.y()).x - view.DevToDoc(grip.x(), grip.y()).x;
  const double step = arc / text->m_circleRadius;  // radians per gap
  ASSERT_GT(step, 0.02);
  std::vector<Polar> markers;
  for (std::size_t i = 0; i < tool.m_chars.size(); ++i)
    if (tool.m_chars[i].drawable)
      markers.push_back({std::atan2(tool.m_chars[i].handleY - cy, tool.m_chars[i].handleX - cx),
                         std::hypot(tool.m_chars[i].handleX - cx, tool.m_chars[i].handleY - cy)});
  ASSERT_EQ(markers.size(), p0.size());
  const auto gm = ClockwiseGaps(markers);
  for (std::size_t i = 0; i < markers.size(); ++i)
    EXPECT_NEAR(markers[i].radius, p0[i].radius, 3.0) << "marker " << i << " on the circle";
  for (std::size_t i = 0; i < gm.size(); ++i) EXPECT_NEAR(gm[i] - g0[i], step, 0.002) << i;
  EXPECT_EQ(PolarOrigins(*text, cx, cy)[1].angle, p0[1].angle) << "the text waits for the release";
  w.Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
  QApplication::processEvents();

  EXPECT_EQ(w.doc->m_undoStep, steps + 1);
  EXPECT_EQ(w.doc->m_undoLabels.back(), 2638u);
  EXPECT_TRUE(w.doc->IsModified());
  const auto p1 = PolarOrigins(*text, cx, cy);
  ASSERT_EQ(p1.size(), p0.size());
  for (std::size_t i = 0; i < p1.size(); ++i)
    EXPECT_NEAR(p1[i].radius, p0[i].radius, 3.0) << "letter " << i << " stays on the circle";
  EXPECT_NEAR(p1[0].angle, p0[0].angle, 1e-9) << "the first letter stays";
  const auto g1 = ClockwiseGaps(p1);
  for (std::size_t i = 0; i < g1.size(); ++i) EXPECT_NEAR(g1[i] - g0[i], step, 0.002) << "gap " << i;
  EXPECT_GT(text->Char(1).letterSpacing, 0.0);

  // Painted there: ink where the last letter now stands.
  const QImage shot = w.Picture();
  CRect last(text->Char(3).box);
  EXPECT_GT(DarkPixels(shot, view.DocToDevRect(last.left, last.top, last.right, last.bottom)), 10);
  const auto spread = w.Bytes();
  EXPECT_NE(spread, plain);

  w.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.Bytes(), plain);
  w.Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(w.Bytes(), spread);
  ExpectSavedAndOpenedAgain(*w.doc, *text, w.box.dir / "round.ovn");

  // The panel's width, typed and applied by Enter: the letters spread round
  // the circle until the ink is that wide, one step.
  ETextLine* now = text;  // undone and done again in place
  ASSERT_EQ(tool.Text(), now);
  CVisualTextSpacing* panel = SpacingPanel();
  ASSERT_NE(panel, nullptr);
  const double narrower = panel->WidthEdit()->value() - 0.3;
  const auto p2 = PolarOrigins(*now, cx, cy);
  double span = 0;
  for (double g : ClockwiseGaps(p2)) span += g;
  ASSERT_LT(span, M_PI) << "the ink narrows as the letters close up";
  panel->WidthEdit()->selectAll();
  QTest::keyClicks(panel->WidthEdit(), QString::number(narrower, 'f', 2).replace('.', QLocale().decimalPoint()));
  QTest::keyClick(panel, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(w.doc->m_undoStep, steps + 2);
  CRect ink = now->GetLineBox(0);
  ink.NormalizeRect();
  EXPECT_NEAR(ink.Width(), narrower * 10000, 60);
  const auto p3 = PolarOrigins(*now, cx, cy);
  for (std::size_t i = 0; i < p3.size(); ++i) EXPECT_NEAR(p3[i].radius, p2[i].radius, 3.0) << i;
  const auto g2 = ClockwiseGaps(p2), g3 = ClockwiseGaps(p3);
  for (std::size_t i = 0; i < g3.size(); ++i) EXPECT_LT(g3[i], g2[i]) << i;

  // Escape in the panel leaves the tool.
  ExpectEscapeLeavesTheTool(panel, tool);
}

// A text laid along a circle's path (one compound path): the spacing tool
// takes it with its letter handle alone (no panel, no letter chosen, the
// outline view meanwhile); a drag to the right spreads the source text and
// lays it along the path again, still centred on its top. One undo step.
TEST(SpacingToolWindow, DraggingTheHandleOfATextOnAPathRespacesItAlongThePath) {
  SpacingWindow w;
  ASSERT_NE(w.Letter(QPoint(80, 100), "CHEMIN"), nullptr);
  SElem* circle = w.DrawCircle(QPoint(300, 200), QPoint(420, 320));
  ASSERT_NE(circle, nullptr);
  CRect cb;
  circle->GetBounds(&cb, FALSE);
  cb.NormalizeRect();
  const double cx = (cb.left + cb.right) / 2.0, cy = (cb.top + cb.bottom) / 2.0;
  const double radius = (cb.bottom - cb.top) / 2.0;
  w.SelectEverything();
  w.Choose(cmd::kWriteOnPath);
  DEcritureEnCercle* onPath = TextOnPathPanel(w.frame);
  ASSERT_NE(onPath, nullptr);
  onPath->PositionButton(0)->click();
  QApplication::processEvents();
  ASSERT_EQ(w.Live().size(), 1u);
  ASSERT_TRUE(w.Live().front()->IsSuperPath());
  auto* compound = static_cast<CSuperPath*>(w.Live().front());
  onPath->close();
  QApplication::processEvents();
  w.Refocus();
  w.SelectEverything();
  const bool wireframe = WireframeMode;
  {
    // The text's bounds are its letters' boxes, and they stand on the path:
    // none reaches further out than the letter height and a half.
    ETextLine* laid = compound->m_fittedText->GetTextLine();
    const double h = ETextLine::GetCharScale(laid->Char(0)) * 10000.0;
    CRect letters(0, 0, 0, 0);
    bool any = false;
    for (const CCaractere& c : laid->Chars()) {
      if (!laid->IsDrawableChar(c)) continue;
      CRect b = c.box;
      b.NormalizeRect();
      if (any) letters.UnionRect(letters, b); else letters = b;
      any = true;
      for (auto [x, y] : {std::pair{b.left, b.top}, {b.right, b.top}, {b.left, b.bottom}, {b.right, b.bottom}})
        EXPECT_LT(std::hypot(x - cx, y - cy), radius + 1.5 * h) << "letter " << c.code;
    }
    CRect fb;
    laid->GetBounds(&fb, FALSE);
    fb.NormalizeRect();
    EXPECT_EQ(fb, letters);
  }

  w.Choose(kVisualSpacing);
  ASSERT_EQ(GetCurrentToolId(), kToolEspacement);
  SToolEspacement& tool = SpacingTool();
  EXPECT_EQ(tool.Compound(), compound);
  EXPECT_EQ(tool.Text(), compound->m_fittedText->GetTextLine());
  EXPECT_EQ(SpacingPanel(), nullptr) << "no panel along a path";
  EXPECT_TRUE(WireframeMode) << "the outline view while a path text is spaced";
  SView& view = w.view->View();
  ETextLine* fitted = compound->m_fittedText->GetTextLine();
  ETextLine* source = compound->m_sourceText->GetTextLine();
  // The first store of the freshly laid text is what a reopened file stores.
  const auto plain = w.Bytes();
  ExpectReadBackToTheSameBytes(plain);
  const auto p0 = PolarOrigins(*fitted, cx, cy);
  ASSERT_EQ(p0.size(), 6u);
  const auto g0 = ClockwiseGaps(p0);
  CRect sb;
  source->GetBounds(&sb, FALSE);
  sb.NormalizeRect();
  std::vector<double> spacing0;
  for (const CCaractere& c : source->Chars()) spacing0.push_back(c.letterSpacing);
  const int steps = w.doc->m_undoStep;
  w.doc->SetModifiedFlag(FALSE);

  // A press on a letter chooses nothing (no markers along a path).
  double ex, ey;
  ETextLine::GetCharOrigin(fitted->Char(2), ex, ey);
  const CPoint eDev = view.DocToDev(static_cast<int>(ex), static_cast<int>(ey));
  w.Drag(QPoint(eDev.x - 2, eDev.y + 2), QPoint(eDev.x - 2, eDev.y + 2), 1);
  EXPECT_FALSE(tool.AnyCharacterSelected());
  EXPECT_EQ(w.doc->m_undoStep, steps);

  // The handle hangs below the corner of the compound path (its path and
  // its text); pressed and let go in place, it leaves no step.
  CRect whole;
  compound->GetTotalBounds(&whole, 1, FALSE);
  EXPECT_NEAR(tool.m_letterPoint.x, ElemRight(whole), 20);
  EXPECT_NEAR(tool.m_letterPoint.y, ElemBottom(whole), 20);
  const CRect hit = SToolEspacement::LetterHandleHitBox(&view, tool.m_letterPoint);
  const QPoint grip(hit.left + 10, hit.top + 8);
  w.Drag(grip, grip, 1);
  EXPECT_EQ(w.doc->m_undoStep, steps);
  EXPECT_FALSE(w.doc->IsModified());
  EXPECT_EQ(w.Bytes(), plain);

  // Dragged 40 pixels to the right.
  const QPoint to = grip + QPoint(40, 0);
  const double delta = view.DevToDoc(to.x(), to.y()).x - view.DevToDoc(grip.x(), grip.y()).x;
  w.Drag(grip, to, 4);
  EXPECT_EQ(w.doc->m_undoStep, steps + 1);
  EXPECT_EQ(w.doc->m_undoLabels.back(), 2638u);
  EXPECT_TRUE(w.doc->IsModified());
  ASSERT_EQ(tool.Compound(), compound);
  fitted = compound->m_fittedText->GetTextLine();
  source = compound->m_sourceText->GetTextLine();
  EXPECT_EQ(tool.Text(), fitted);
  // The source is twice the drag longer, every gap widened alike.
  CRect sb1;
  source->GetBounds(&sb1, FALSE);
  sb1.NormalizeRect();
  EXPECT_NEAR(sb1.Width() - sb.Width(), 2 * delta, 0.1 * delta);
  ASSERT_EQ(static_cast<std::size_t>(source->GetCount()), spacing0.size());
  const double wider = source->Char(1).letterSpacing - spacing0[1];
  EXPECT_GT(wider, 0.0);
  for (int i = 1; i < 6; ++i)
    EXPECT_NEAR(source->Char(i).letterSpacing - spacing0[static_cast<std::size_t>(i)], wider, 1e-9) << i;
  // The shown letters stay on the circle, centred on its top, farther apart.
  const auto p1 = PolarOrigins(*fitted, cx, cy);
  ASSERT_EQ(p1.size(), p0.size());
  const auto g1 = ClockwiseGaps(p1);
  // The middle of the word where it was: the first letter went back as far
  // as the last one went on.
  double before = 0, after = 0;
  for (std::size_t i = 0; i < p1.size(); ++i) {
    EXPECT_NEAR(p1[i].radius, p0[i].radius, radius * 0.01) << "letter " << i << " on the path";
    before += std::remainder(p0[i].angle - p0[0].angle, 2 * M_PI);
    after += std::remainder(p1[i].angle - p0[0].angle, 2 * M_PI);
  }
  EXPECT_NEAR(after / 6, before / 6, 0.02) << "centred where it was";
  for (std::size_t i = 0; i < g1.size(); ++i) EXPECT_GT(g1[i], g0[i] + 0.5 * (2 * delta / 5) / radius) << i;

  // Painted along the path: ink at the last letter's new place.
  const QImage shot = w.Picture();
  CRect last(fitted->Char(5).box);
  EXPECT_GT(DarkPixels(shot, view.DocToDevRect(last.left, last.top, last.right, last.bottom)), 5);
  const auto spread = w.Bytes();
  EXPECT_NE(spread, plain);

  w.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.Bytes(), plain);
  w.Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(w.Bytes(), spread);
  ExpectSavedAndOpenedAgain(*w.doc, *compound->m_fittedText->GetTextLine(), w.box.dir / "along.ovn");

  // Another tool leaves the spacing tool and the outline view as it was.
  w.BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
  QApplication::processEvents();
  EXPECT_EQ(tool.Text(), nullptr);
  EXPECT_EQ(tool.Compound(), nullptr);
  EXPECT_EQ(WireframeMode, wireframe);
}

}  // namespace

namespace {

// A press of the spacing tool near the view's top edge, and a move event
// that does not move (some systems send one right after a press), leave the
// view where it was; a drag to the edge scrolls it by ten pixels.
TEST(SpacingToolWindow, APressNearTheTopEdgeDoesNotScrollTheViewADragThereDoes) {
  SpacingWindow w;
  ETextLine* text = w.TwoLinesUnderTheSpacingTool();
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(GetCurrentToolId(), kToolEspacement);
  SView& v = w.view->View();
  const int ox = v.m_ox, oy = v.m_oy;
  const QPoint edge(300, 5);
  w.Mouse(QEvent::MouseButtonPress, edge, Qt::LeftButton);
  w.Mouse(QEvent::MouseMove, edge, Qt::LeftButton);
  w.Mouse(QEvent::MouseButtonRelease, edge, Qt::NoButton);
  QApplication::processEvents();
  EXPECT_EQ(v.m_ox, ox);
  EXPECT_EQ(v.m_oy, oy) << "a press is no drag";
  // Dragged from inside the view to the edge: the last move, at the edge,
  // scrolls up by ten pixels.
  w.Drag(QPoint(300, 100), edge);
  EXPECT_EQ(v.m_ox, ox);
  EXPECT_NEAR(v.m_oy - oy, 10 * v.m_sy, 1.0);
}

}  // namespace

// Two texts typed one after the other, the second left in edit mode; with
// the selection tool, a click on the first picks it, and "Espacement
// visuel" takes the text picked, not the one last typed. With the text tool
// current again, the typed one is taken.
TEST(SpacingToolWindow, WithTheSelectionToolThePickedTextIsSpacedRatherThanTheOneLastTyped) {
  SpacingWindow w;
  ASSERT_NE(w.Letter(QPoint(80, 100), "AB"), nullptr);
  w.Letter(QPoint(80, 300), "CD");
  ASSERT_EQ(w.Live().size(), 2u);
  ETextLine* first = w.Live()[0]->GetTextLine();
  ETextLine* typed = w.Live()[1]->GetTextLine();
  ASSERT_TRUE(first && typed);
  ASSERT_EQ(static_cast<SElem*>(typed), w.doc->FindTextInEditMode()) << "the last typed stays in edit mode";
  ASSERT_EQ(w.doc->FindSelectedText(), nullptr);
  SView& view = w.view->View();
  double x, y;
  ETextLine::GetCharOrigin(first->Char(0), x, y);
  const CPoint a = view.DocToDev(static_cast<int>(x), static_cast<int>(y));
  w.Mouse(QEvent::MouseButtonPress, QPoint(a.x + 3, a.y - 4), Qt::LeftButton);
  w.Mouse(QEvent::MouseButtonRelease, QPoint(a.x + 3, a.y - 4), Qt::NoButton);
  QApplication::processEvents();
  ASSERT_EQ(w.doc->FindSelectedTextOwner(), static_cast<SElem*>(first));

  w.Choose(kVisualSpacing);
  ASSERT_EQ(GetCurrentToolId(), kToolEspacement);
  EXPECT_EQ(SpacingTool().Text(), first);
  EXPECT_EQ(SpacingTool().Compound(), nullptr);

  w.BarButton(Bar::kToolsPalette, kTextTool)->trigger();
  QApplication::processEvents();
  ASSERT_EQ(GetCurrentToolId(), kToolTex);
  ASSERT_EQ(static_cast<SElem*>(typed), w.doc->FindTextInEditMode());
  w.Choose(kVisualSpacing);
  ASSERT_EQ(GetCurrentToolId(), kToolEspacement);
  EXPECT_EQ(SpacingTool().Text(), typed);
}

}  // namespace spacing_tool_gui_test
