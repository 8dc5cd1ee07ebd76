// The letter-spacing tool from the main window: two lines typed with the
// text tool, "Texte > Espacement visuel", the letter handle dragged with the
// mouse; the letters are painted farther apart, in one undo step, and the
// drawing saves and opens with the new spacing.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QToolBar>
#include <QtTest/QTest>
#include <cmath>
#include <filesystem>

#include "app/spacing_panel.h"
#include "drawing_window.h"
#include "lettering.h"
#include "elements/services.h"
#include "platform/strings.h"
#include "text/text_line.h"
#include "text/text_settings.h"
#include "tools/effects/tool_espacement.h"
#include "geometry/matrice.h"
#include "tools/tool.h"
#include "view/view.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr CommandId kTextTool = 33077;
constexpr CommandId kSelectionTool = 33089;
constexpr CommandId kVisualSpacing = 2899;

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
  QTest::keyClick(panel, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_NE(GetCurrentToolId(), kToolEspacement);
  EXPECT_EQ(SpacingPanel(), nullptr);
  EXPECT_EQ(tool.Text(), nullptr);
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

}  // namespace
