// Two modes of the segment tools through the main window's bars: the
// kiss-cut line (segments drawn with the kiss-cut pen until another tool is
// chosen) and the break tool that puts its node at the middle of the
// segment pressed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/colour/color_commands.h"
#include "color/pen_defaults.h"
#include "color/pen_styles.h"
#include "color/widgets/color_services.h"
#include "app/colour/palette_window.h"
#include "color/widgets/pen_brush_panel.h"
#include "app/testing/editing_window.h"
#include "tools/tool.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kKissCutLine = 33379, kAddMiddlePoint = 33405, kDrawSegment = 33063, kBreakSegment = 33066,
                    kSelectionTool = 33089, kDeselectAll = 33091, kEllipseTool = 33061, kCircleTool = 33062;
constexpr int kKissCut = 7;

// Pixels of the row y, from x0 to x1, that a stroke inked: those differing
// from the same pixel of the picture before it was drawn, one pixel above or
// below counting too.
int InkedAlong(const QImage& now, const QImage& before, int y, int x0, int x1) {
  int inked = 0;
  for (int x = x0; x <= x1; ++x)
    for (int dy = -1; dy <= 1; ++dy)
      if ((now.pixel(x, y + dy) & 0xFFFFFF) != (before.pixel(x, y + dy) & 0xFFFFFF)) {
        ++inked;
        break;
      }
  return inked;
}

// The selection marks off, for a picture of the drawing alone.
void Deselect(EditingWindow& w) {
  if (w.MenuAction(kDeselectAll)->isEnabled()) w.Choose(kDeselectAll);
}

TEST(KissCutLineWindow, TheToolsPaletteButtonDrawsKissCutSegmentsUntilAnotherToolIsChosen) {
  EditingWindow w("kiss_cut_line_window");
  QAction* button = w.BarButton(Bar::kToolsPalette, kKissCutLine);
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->isEnabled());
  EXPECT_FALSE(button->toolTip().isEmpty());
  ASSERT_EQ(CurrentPen.lopnStyle, 0u);
  const QImage paper = w.Picture();

  button->trigger();
  EXPECT_EQ(GetCurrentToolId(), kToolSeg);
  EXPECT_EQ(CurrentPen.lopnStyle, static_cast<UINT>(kKissCut));
  // The button takes no check mark; it stays enabled.
  w.frame->Commands().UpdateAll();
  EXPECT_TRUE(button->isEnabled());
  EXPECT_FALSE(button->isChecked());

  const QPoint a(100, 100), b(300, 100);
  const auto empty = w.doc->StoreToBytes();
  w.Drag(a, b);
  auto paths = w.LivePaths();
  ASSERT_EQ(paths.size(), 1u);
  EPath* kiss = paths[0];
  EXPECT_EQ(kiss->GetPenStyle(), kKissCut);
  EXPECT_EQ(kiss->m_kinds, (std::vector<int>{kNodeMove, kNodeLine}));
  EXPECT_EQ(kiss->m_points,
            (std::vector<CPoint>{w.view->View().DevToDoc(a.x(), a.y()), w.view->View().DevToDoc(b.x(), b.y())}));
  w.UndoRedoUndo(empty, "kiss-cut segment");
  w.Key(Qt::Key_Y, Qt::ControlModifier);
  ASSERT_EQ(w.LivePaths().size(), 1u);

  // Pressed again with the segment tool current, the mode stays: the next
  // segment is a kiss-cut line too.
  button->trigger();
  EXPECT_EQ(CurrentPen.lopnStyle, static_cast<UINT>(kKissCut));
  w.Drag(QPoint(100, 160), QPoint(300, 160));
  paths = w.LivePaths();
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[1]->GetPenStyle(), kKissCut);

  // Another tool puts the pen back to solid: the plain segment tool then
  // draws solid lines.
  QAction* selection = w.BarButton(Bar::kToolsPalette, kSelectionTool);
  ASSERT_NE(selection, nullptr);
  selection->trigger();
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  EXPECT_EQ(CurrentPen.lopnStyle, 0u);
  w.ChooseInContext(2178, kDrawSegment);
  w.Drag(QPoint(100, 220), QPoint(300, 220));
  paths = w.LivePaths();
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(paths[2]->GetPenStyle(), 0);

  // On screen the kiss-cut line is broken into dashes, the solid one is not.
  Deselect(w);
  const QImage shown = w.Picture();
  const int kissInk = InkedAlong(shown, paper, 100, 110, 290), solidInk = InkedAlong(shown, paper, 220, 110, 290);
  EXPECT_EQ(solidInk, 181);
  EXPECT_GT(kissInk, 20) << "the kiss-cut line is drawn";
  EXPECT_LT(kissInk, 170) << "with gaps";
}

// A click of the palette window on one of its controls.
void ClickPalette(CDlgColorSetting* palette, int control, Qt::MouseButton button) {
  const QPoint p = palette->ControlRect(control).center();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent ev(type, QPointF(p), QPointF(palette->mapToGlobal(p)), button,
                   type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(palette, &ev);
  }
  QApplication::processEvents();
}

// The palette window and the pen panel show the kiss-cut pen the button
// takes, whether the outline was on or off before. An outline colour picked
// in the palette afterwards keeps that pen, so the next segment is still a
// kiss-cut line; another tool puts the solid pen back, and both windows show
// it, so a colour picked then does not bring the kiss-cut pen back.
TEST(KissCutLineWindow, ThePaletteAndThePenPanelFollowTheKissCutPen) {
  for (const bool outlineOffFirst : {false, true}) {
    SCOPED_TRACE(outlineOffFirst ? "outline off before" : "outline on before");
    EditingWindow w("kiss_cut_palette_window");
    CDlgColorSetting* palette = ShowPaletteWindow(w.frame);
    ASSERT_NE(palette, nullptr);
    w.Choose(cmd::kPenBrush);
    auto* panel = dynamic_cast<CSetupPenBrush*>(w.frame->Panel(kMsgPenBrush));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(CurrentPen.lopnStyle, 0u);
    if (outlineOffFirst) {
      ClickPalette(palette, kCtlOutlineOff, Qt::LeftButton);
      ASSERT_TRUE(palette->OutlineOff());
      ASSERT_EQ(CurrentPen.lopnStyle, static_cast<UINT>(PS_NULL));
    }

    w.BarButton(Bar::kToolsPalette, kKissCutLine)->trigger();
    ASSERT_EQ(CurrentPen.lopnStyle, static_cast<UINT>(kKissCut));
    EXPECT_FALSE(palette->OutlineOff()) << "the outline is on";
    EXPECT_EQ(panel->StyleList()->currentRow(), LineOfPenStyle(kKissCut));

    // An outline colour from the palette's colour plane (right button).
    const COLORREF before = CurrentPen.lopnColor;
    ClickPalette(palette, kCtlPlane, Qt::RightButton);
    EXPECT_NE(CurrentPen.lopnColor, before) << "a colour was picked";
    EXPECT_EQ(CurrentPen.lopnStyle, static_cast<UINT>(kKissCut));
    w.Drag(QPoint(100, 100), QPoint(300, 100));
    auto paths = w.LivePaths();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0]->GetPenStyle(), kKissCut);

    w.BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
    ASSERT_EQ(CurrentPen.lopnStyle, 0u);
    EXPECT_EQ(panel->StyleList()->currentRow(), LineOfPenStyle(0));
    Deselect(w);
    ClickPalette(palette, kCtlPlane, Qt::RightButton);
    EXPECT_EQ(CurrentPen.lopnStyle, 0u);
    EXPECT_FALSE(palette->OutlineOff());
  }
}

// The middle-point button of either bar against the plain break button: a
// press anywhere along a side of a rectangle puts one node on it, at its
// middle or where the press fell; one undo step.
TEST(MiddlePointWindow, APressAlongASideAddsItsNodeAtTheMiddleOrWhereItFell) {
  struct Case {
    Bar bar;
    CommandId command;
    double along;  // where the press falls along the upper side, 0 to 1
    bool middle;   // the node lands at the side's middle
  };
  const Case cases[] = {
      {Bar::kSegment, kAddMiddlePoint, 0.2, true},
      {Bar::kManipulation, kAddMiddlePoint, 0.85, true},
      {Bar::kSegment, kAddMiddlePoint, 0.5, true},
      {Bar::kSegment, kBreakSegment, 0.2, false},
      {Bar::kManipulation, kBreakSegment, 0.85, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.command << " at " << c.along);
    EditingWindow w("middle_point_window");
    EPath* rect = w.DrawRectangle(QPoint(100, 120), QPoint(300, 240));
    ASSERT_NE(rect, nullptr);
    const std::vector<CPoint> old = rect->m_points;
    const CPoint left = w.view->View().DevToDoc(100, 120), right = w.view->View().DevToDoc(300, 120);
    const auto before = w.doc->StoreToBytes();
    const int steps = w.doc->m_undoStep;

    QAction* button = w.BarButton(c.bar, c.command);
    ASSERT_NE(button, nullptr);
    button->trigger();
    EXPECT_EQ(GetCurrentToolId(), kToolBrise);
    w.frame->Commands().UpdateAll();
    EXPECT_EQ(w.frame->Commands().Action(kAddMiddlePoint)->isChecked(), c.command == kAddMiddlePoint);
    EXPECT_EQ(w.frame->Commands().Action(kBreakSegment)->isChecked(), c.command == kBreakSegment);

    const QPoint press(100 + static_cast<int>(200 * c.along), 120);
    w.Click(press);
    ASSERT_EQ(rect->m_points.size(), old.size() + 1);
    EXPECT_EQ(w.doc->m_undoStep, steps + 1);
    EXPECT_EQ(w.doc->m_undoLabels.back(), 2638u);
    std::vector<CPoint> added;
    for (const CPoint& p : rect->m_points)
      if (std::find(old.begin(), old.end(), p) == old.end()) added.push_back(p);
    ASSERT_EQ(added.size(), 1u);
    const int expectedX = c.middle ? (left.x + right.x) / 2 : w.view->View().DevToDoc(press.x(), press.y()).x;
    EXPECT_LE(std::abs(added[0].x - expectedX), 1) << added[0].x << " for " << expectedX;
    EXPECT_LE(std::abs(added[0].y - left.y), 1);
    EXPECT_EQ(GetCurrentToolId(), kToolBrise) << "the tool stays for the next press";
    w.UndoRedoUndo(before, "a node added");
  }
}

// Pressed off the middle and dragged, the node put at the middle follows the
// drag to the release; the screen shows the side bent there. The plain break
// button afterwards takes the mark back from the middle-point one.
TEST(MiddlePointWindow, TheMiddleNodeFollowsTheDragAndThePlainBreakTakesTheMarkBack) {
  EditingWindow w("middle_point_drag_window");
  EPath* rect = w.DrawRectangle(QPoint(100, 120), QPoint(300, 240));
  ASSERT_NE(rect, nullptr);
  const std::vector<CPoint> old = rect->m_points;
  const auto before = w.doc->StoreToBytes();
  Deselect(w);
  const QImage start = w.Picture();

  w.BarButton(Bar::kSegment, kAddMiddlePoint)->trigger();
  const QPoint press(140, 120), release(200, 70);
  w.Drag(press, release);
  ASSERT_EQ(rect->m_points.size(), old.size() + 1);
  std::vector<CPoint> added;
  for (const CPoint& p : rect->m_points)
    if (std::find(old.begin(), old.end(), p) == old.end()) added.push_back(p);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0], w.view->View().DevToDoc(release.x(), release.y()));

  // The two halves of the side now climb to the release point; the side's
  // middle is bare.
  Deselect(w);
  const QImage shown = w.Picture();
  auto changedNear = [&](QPoint p) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if ((shown.pixel(p + QPoint(dx, dy)) & 0xFFFFFF) != (start.pixel(p + QPoint(dx, dy)) & 0xFFFFFF))
          return true;
    return false;
  };
  EXPECT_TRUE(changedNear((QPoint(100, 120) + release) / 2)) << "the left half";
  EXPECT_TRUE(changedNear((QPoint(300, 120) + release) / 2)) << "the right half";
  EXPECT_TRUE(changedNear(QPoint(200, 120))) << "the old side is gone from its middle";
  EXPECT_FALSE(changedNear(QPoint(200, 240))) << "the lower side stays";
  w.UndoRedoUndo(before, "a middle node dragged");

  w.BarButton(Bar::kSegment, kBreakSegment)->trigger();
  w.frame->Commands().UpdateAll();
  EXPECT_TRUE(w.frame->Commands().Action(kBreakSegment)->isChecked());
  EXPECT_FALSE(w.frame->Commands().Action(kAddMiddlePoint)->isChecked());
}

// The break tool and the middle-point one: Escape while the new node is
// dragged gives the gesture up, as it does in point editing. The outline
// keeps no node (a circle stays a circle), no step is left, and the release
// that follows changes nothing. The node stayed, and went where the mouse
// was let go.
TEST(MiddlePointWindow, EscapeDuringTheDragTakesTheNewNodeBack) {
  struct Case {
    CommandId tool;
    bool circle;  // pressed on a circle's outline, which became a path
  };
  for (const Case& c : {Case{kBreakSegment, false}, Case{kAddMiddlePoint, false}, Case{kBreakSegment, true}}) {
    SCOPED_TRACE(::testing::Message() << c.tool << (c.circle ? " circle" : " rectangle"));
    EditingWindow w("break_escape_window");
    if (c.circle) {
      w.Choose(33062);  // the circle tool
      w.Drag(QPoint(200, 180), QPoint(200, 120));
    } else {
      ASSERT_NE(w.DrawRectangle(QPoint(100, 120), QPoint(300, 240)), nullptr);
    }
    ASSERT_EQ(w.Live().size(), 1u);
    SElem* shape = w.Live()[0];
    Deselect(w);
    const auto before = w.doc->StoreToBytes();
    const int steps = w.doc->m_undoStep;
    w.BarButton(Bar::kSegment, c.tool)->trigger();
    const QPoint press(c.circle ? 200 : 140, 120), to(200, 70);
    w.Mouse(QEvent::MouseButtonPress, press, Qt::LeftButton);
    for (int i = 1; i <= 3; ++i) w.Mouse(QEvent::MouseMove, press + (to - press) * i / 3, Qt::LeftButton);
    ASSERT_EQ(w.doc->m_undoStep, steps + 1) << "the press put a node on the outline";
    w.Key(Qt::Key_Escape);
    w.Mouse(QEvent::MouseMove, to + QPoint(20, 0), Qt::LeftButton);
    w.Mouse(QEvent::MouseButtonRelease, to + QPoint(20, 0), Qt::NoButton);
    QApplication::processEvents();
    EXPECT_EQ(w.Live(), std::vector<SElem*>{shape});
    EXPECT_EQ(w.doc->m_undoStep, steps);
    EXPECT_EQ(w.doc->StoreToBytes(), before);
  }
}

// A press of the break tool, or of the middle-point one, on a circle or an
// ellipse turns the shape into a path of its colour in the same place of the
// drawing order and puts the node on it; one undo step ("Add point") gives
// the shape back.
TEST(MiddlePointWindow, APressOnACircleOrAnEllipseMakesItAPathWithTheNode) {
  struct Case {
    CommandId shapeTool;
    QPoint from, to;  // the drag that draws the shape
    CommandId breakCommand;
  };
  const Case cases[] = {
      {kCircleTool, QPoint(200, 150), QPoint(260, 150), kBreakSegment},
      {kEllipseTool, QPoint(120, 90), QPoint(300, 210), kBreakSegment},
      {kEllipseTool, QPoint(120, 90), QPoint(300, 210), kAddMiddlePoint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "shape tool " << c.shapeTool << ", " << c.breakCommand);
    EditingWindow w("break_round_shape_window");
    ASSERT_NE(w.DrawRectangle(QPoint(40, 40), QPoint(80, 80)), nullptr);
    w.Choose(c.shapeTool);
    w.Drag(c.from, c.to);
    SElem* shape = w.Live().back();
    ASSERT_TRUE(shape->IsCircle() || shape->IsEllipse());
    ASSERT_GT(w.Box(shape).Height(), 10000);
    ASSERT_NE(w.DrawRectangle(QPoint(400, 40), QPoint(440, 80)), nullptr);
    const COLORREF pen = shape->GetPenColor();
    const CRect box = w.Box(shape);
    const auto before = w.doc->StoreToBytes();
    const int steps = w.doc->m_undoStep;

    w.BarButton(Bar::kSegment, c.breakCommand)->trigger();
    ASSERT_EQ(GetCurrentToolId(), kToolBrise);
    // On the right end of the shape's outline.
    const QPoint press = w.Dev(CPoint(box.right, (box.top + box.bottom) / 2));
    w.Click(press);

    const auto live = w.Live();
    ASSERT_EQ(live.size(), 3u);
    EXPECT_TRUE(shape->m_erased);
    auto* path = dynamic_cast<EPath*>(live[1]);
    ASSERT_NE(path, nullptr) << "the shape's place in the order holds a path";
    EXPECT_TRUE(path->m_closed);
    EXPECT_EQ(path->GetPenColor(), pen);
    // Its outline is flattened: it covers the shape's box within a few
    // hundredths of its size.
    const CRect outline = w.Box(path);
    EXPECT_LE(std::abs(outline.left - box.left) + std::abs(outline.right - box.right), box.Width() / 30);
    EXPECT_LE(std::abs(outline.top - box.top) + std::abs(outline.bottom - box.bottom), box.Height() / 30);
    ASSERT_EQ(path->m_selPoints.size(), 1u) << "the node put in is the one marked";
    const int added = path->m_selPoints[0];
    ASSERT_GE(added, 0);
    ASSERT_LT(added, static_cast<int>(path->m_points.size()));
    if (c.breakCommand == kBreakSegment) {
      const CPoint at = w.view->View().DevToDoc(press.x(), press.y());
      const CPoint pixel = w.view->View().DevToDoc(press.x() + 2, press.y());
      EXPECT_LE(std::abs(path->m_points[added].x - at.x), std::abs(pixel.x - at.x)) << "the node lies at the press";
      EXPECT_LE(std::abs(path->m_points[added].y - at.y), std::abs(pixel.x - at.x));
    }
    EXPECT_EQ(w.doc->m_undoStep, steps + 1);
    EXPECT_EQ(w.doc->m_undoLabels.back(), 2638u);
    w.UndoRedoUndo(before, "a round shape broken");
    EXPECT_FALSE(shape->m_erased);
  }
}

}  // namespace
