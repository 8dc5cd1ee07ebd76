/*
 * Plays mouse and key messages into an SView and checks what the segment, arc and line cut tools
 * leave in the document: live elements, node kinds, points, undo steps and labels. The fixtures
 * build on SegTools, which makes a document and view for the test, picks a tool by id and plays a
 * whole drag. LineCut puts recording callbacks in place of the cut operations, so its tests see
 * which one ran and with which ends. Tools, view settings and the display unit outlive a single
 * test, so what a test changes there has to be put back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "color/pen_defaults.h"
#include "tools/tool_seg.h"
#include "elements/display_settings.h"
#include "elements/shapes/shadow.h"
#include "elements/shapes/superpath.h"
#include "view/tests/view_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace seg_tools_test {

namespace {

// The mapping gives 10 document units to a pixel, so a drag of 100 pixels makes a segment of 1000
// units. The view holds pointers to doc and host; it is declared after them and so is destroyed
// before them.
class SegTools : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureToolsRegistered();
    view = std::make_unique<SView>(&doc, &host);
    SetMapping(*view, 10.0, 0, 0, 1000, 500);
    // The settings are global. With snapping left on, ends would move to the grid and no longer
    // equal DevToDoc of the pointer, which most tests compare with.
    GetViewSettings().snapGrid = 0;
    // AngleAppliesToOneSegmentOnly installs a prompt and does not remove it; clearing the prompt
    // and the tool's angle here keeps both out of the next test.
    g_askSegmentAngle = nullptr;
    static_cast<SToolSegFrom*>(FindTool(kToolSegFrom))->m_angle = 0;
  }
  // gtest destroys the members after TearDown, so the tool lets go of the view while view and
  // document still exist.
  void TearDown() override { SetCurrentTool(nullptr, nullptr, kToolSel, FALSE); }
  void Use(int id) { SetCurrentTool(view.get(), nullptr, id, TRUE); }
  // Sends a press, a move to the halfway point, a move to the end and a release. The release
  // carries only the modifiers, since the button is up by then.
  void Drag(CPoint a, CPoint b, UINT mods = 0) {
    view->OnLButtonDown(MK_LBUTTON | mods, a.x, a.y);
    view->OnMouseMove(MK_LBUTTON | mods, (a.x + b.x) / 2, (a.y + b.y) / 2);
    view->OnMouseMove(MK_LBUTTON | mods, b.x, b.y);
    view->OnLButtonUp(mods, b.x, b.y);
  }
  // Counts live elements only, so an index can shift when a path is erased. A bad index throws
  // from at(), and an element of another type gives null.
  EPath* PathAt(size_t i) { return dynamic_cast<EPath*>(LiveElements(doc).at(i)); }
  SDoc doc;
  RecordingHost host;
  std::unique_ptr<SView> view;
};

TEST_F(SegTools, SegmentIsANewSelectedPathWithOneUndoStep) {
  Use(kToolSeg);
  Drag(CPoint(100, 400), CPoint(300, 200));
  ASSERT_EQ(LiveCount(doc), 1);
  EPath* p = PathAt(0);
  EXPECT_EQ(p->m_kinds, (std::vector<int>{kNodeMove, kNodeLine}));
  EXPECT_EQ(p->m_points[0], view->DevToDoc(100, 400));
  EXPECT_EQ(p->m_points[1], view->DevToDoc(300, 200));
  EXPECT_TRUE(p->IsSelected());
  EXPECT_EQ(doc.m_undoStep, 1);
  EXPECT_EQ(doc.m_undoLabels.back(), 2438u);
  // Undo takes it away.
  doc.Undo(view.get());
  EXPECT_EQ(LiveCount(doc), 0);
}

// No move is sent between press and release. The segment tool still adds a path, 2 units long each
// way, a fifth of a pixel here; the segment-from tool drops such a path.
TEST_F(SegTools, ClickWithoutMovementKeepsATwoUnitSegment) {
  Use(kToolSeg);
  view->OnLButtonDown(MK_LBUTTON, 100, 100);
  view->OnLButtonUp(0, 100, 100);
  ASSERT_EQ(LiveCount(doc), 1);
  const EPath* p = PathAt(0);
  EXPECT_EQ(p->m_points[1].x - p->m_points[0].x, 2);
  EXPECT_EQ(p->m_points[1].y - p->m_points[0].y, 2);
}

// One drag from (500,250) to a release point. The vertical field is read only when constrained is
// true.
struct ConstrainCase {
  CPoint to;
  bool shift;
  bool orthogonal;
  bool vertical;  // expected result when constrained
  bool constrained;
};

class SegConstrain : public SegTools, public ::testing::WithParamInterface<ConstrainCase> {};

// A constrained segment must have one coordinate exactly equal at both ends. The check that the
// other differs catches a segment collapsed to a point.
TEST_P(SegConstrain, ShiftOrOrthogonalModeGivesRightAngles) {
  const ConstrainCase c = GetParam();
  view->m_orthogonal = c.orthogonal ? 1 : 0;
  Use(kToolSeg);
  Drag(CPoint(500, 250), c.to, c.shift ? static_cast<UINT>(MK_SHIFT) : 0u);
  ASSERT_EQ(LiveCount(doc), 1);
  const EPath* p = PathAt(0);
  const CPoint a = p->m_points[0], b = p->m_points[1];
  if (!c.constrained) {
    EXPECT_NE(a.x, b.x);
    EXPECT_NE(a.y, b.y);
  } else if (c.vertical) {
    EXPECT_EQ(a.x, b.x);
    EXPECT_NE(a.y, b.y);
  } else {
    EXPECT_EQ(a.y, b.y);
    EXPECT_NE(a.x, b.x);
  }
}

// The longer offset from (500,250) decides the axis: (700,230) is 200 across and 20 up or down, so
// horizontal; (520,50) is 20 across and 200 up or down, so vertical. The last row has neither
// Shift nor orthogonal mode and stays slanted.
INSTANTIATE_TEST_SUITE_P(Table, SegConstrain,
                         ::testing::Values(ConstrainCase{CPoint(700, 230), true, false, false, true},
                                           ConstrainCase{CPoint(520, 50), true, false, true, true},
                                           ConstrainCase{CPoint(300, 240), false, true, false, true},
                                           ConstrainCase{CPoint(490, 420), false, true, true, true},
                                           ConstrainCase{CPoint(700, 100), false, false, false, false}));

TEST_F(SegTools, GridSnappingPutsBothEndsOnTheGrid) {
  view->m_showGrid = 1;
  GetViewSettings().snapGrid = 1;
  GetViewSettings().gridStep = 0.25;  // 2500 units
  g_displayUnit = 1;  // an inch grid
  Use(kToolSeg);
  // The ends are 244 pixels apart in x, which is 2440 units and no multiple of 2500, so at least
  // one of them has to be moved for the checks to hold.
  Drag(CPoint(103, 398), CPoint(347, 211));
  // Put back before the path is looked at, because PathAt throws if no path was made and would
  // skip these lines.
  GetViewSettings().snapGrid = 0;
  GetViewSettings().gridStep = 1.0;
  g_displayUnit = 0;
  const EPath* p = PathAt(0);
  for (const CPoint& q : p->m_points) {
    EXPECT_EQ(q.x % 2500, 0);
    EXPECT_EQ(q.y % 2500, 0);
  }
}

// The first drag makes a path of two nodes, the second adds one node to that same path as an undo
// step of its own, so a single undo leaves the first segment standing.
TEST_F(SegTools, SegmentFromStartsAPathThenContinuesIt) {
  Use(kToolSegFrom);
  Drag(CPoint(100, 100), CPoint(200, 100));
  ASSERT_EQ(LiveCount(doc), 1);
  EXPECT_EQ(PathAt(0)->m_kinds.size(), 2u);
  Drag(CPoint(400, 400), CPoint(200, 300));  // starts at the path's end whatever the press point
  ASSERT_EQ(LiveCount(doc), 1);
  EPath* p = PathAt(0);
  ASSERT_EQ(p->m_kinds.size(), 3u);
  EXPECT_EQ(p->m_points[2], view->DevToDoc(200, 300));
  EXPECT_EQ(doc.m_undoStep, 2);
  EXPECT_EQ(doc.m_undoLabels.back(), 2642u);
  doc.Undo(view.get());
  EXPECT_EQ(PathAt(0)->m_kinds.size(), 2u);
}

// "Snap mode": the continued path's new end joins the start of another open
// path released within "Snap Tol" pixels; off, or beyond, nothing joins.
struct SnapCase {
  // dx is the distance in pixels between the release and the other path's start at (300,300).
  int snapMode, tol, dx;
  bool joins;
};
class SegSnap : public SegTools, public ::testing::WithParamInterface<SnapCase> {
 protected:
  // Runs after a failed assertion too, so the snap settings of one case never reach the next.
  void TearDown() override {
    GetViewSettings().snapMode = 1;
    GetViewSettings().snapTol = 5;
    SegTools::TearDown();
  }
};

TEST_P(SegSnap, SegmentFromJoinsAnotherPathsEndWithinTheSnapTolerance) {
  const SnapCase c = GetParam();
  GetViewSettings().snapMode = c.snapMode;
  GetViewSettings().snapTol = c.tol;
  Use(kToolSeg);
  Drag(CPoint(300, 300), CPoint(400, 300));  // the other path
  EPath* other = PathAt(0);
  // Without this the other path would stay selected, and the segment-from tool could continue it
  // instead of starting a second path.
  doc.DeselectAll(view.get());
  Use(kToolSegFrom);
  Drag(CPoint(100, 100), CPoint(200, 100));
  EPath* path = PathAt(1);
  Drag(CPoint(0, 0), CPoint(300 + c.dx, 300));
  EXPECT_EQ(LiveCount(doc), c.joins ? 1 : 2);
  EXPECT_EQ(other->m_erased != 0, c.joins);
  EXPECT_EQ(doc.m_undoLabels.back(), c.joins ? 2646u : 2642u);
  if (c.joins) {
    // Three points of the continued path and two of the other share one node: 3 + 2 - 1 = 4. The
    // shared node is at index 1 because the other path's far end now comes first.
    EXPECT_EQ(path->m_points.size(), 4u);
    EXPECT_EQ(path->m_points[1], view->DevToDoc(300, 300));
    // The join is an undo step apart from the segment. One undo brings the other path back and
    // leaves the new segment ending where the pointer was released, dx pixels off.
    doc.Undo(view.get());
    EXPECT_EQ(LiveCount(doc), 2);
    EXPECT_EQ(path->m_points.back(), view->DevToDoc(300 + c.dx, 300));
  } else {
    EXPECT_EQ(path->m_points.back(), view->DevToDoc(300 + c.dx, 300));
  }
}

// With a tolerance of 5, a gap of 4 joins and 8 does not; 8 joins once the tolerance is 10. In the
// last row even a gap of 0 stays open, as snap mode is off.
INSTANTIATE_TEST_SUITE_P(Cases, SegSnap,
                         ::testing::Values(SnapCase{1, 5, 4, true}, SnapCase{1, 5, 8, false},
                                           SnapCase{1, 10, 8, true}, SnapCase{0, 5, 0, false}));

// Compound paths, shadows and closed paths have no end that joins.
TEST_F(SegTools, SnapModeLeavesCompoundPathsShadowsAndClosedPathsAlone) {
  CSuperPath compound;
  CShadow shadow;
  EPath open, closed;
  closed.m_closed = 1;
  GetViewSettings().snapMode = 1;
  EXPECT_FALSE(SnapModeApplies(&compound));
  EXPECT_FALSE(SnapModeApplies(&shadow));
  EXPECT_FALSE(SnapModeApplies(&closed));
  // The plain open path is accepted under the same setting, which shows that the refusals above
  // come from the kind of path and not from the mode.
  EXPECT_TRUE(SnapModeApplies(&open));
  GetViewSettings().snapMode = 0;
  EXPECT_FALSE(SnapModeApplies(&open));
  GetViewSettings().snapMode = 1;
}

TEST_F(SegTools, SegmentFromDropsATinyNewPath) {
  Use(kToolSegFrom);
  view->OnLButtonDown(MK_LBUTTON, 100, 100);
  view->OnLButtonUp(0, 100, 100);
  EXPECT_EQ(LiveCount(doc), 0);
  EXPECT_EQ(doc.m_undoStep, 0);
}

TEST_F(SegTools, AngleAppliesToOneSegmentOnly) {
  Use(kToolSegFrom);
  Drag(CPoint(100, 300), CPoint(300, 300));  // heading right (+x)
  // Stands in for the angle prompt: it writes the angle through the reference and returns true for
  // an accepted entry.
  g_askSegmentAngle = [](double& a) {
    a = 90.0;
    return true;
  };
  view->OnKeyUp('A', 1, 0);
  // The segment starts at the path's end (300,300), not at the press, so it is 100 pixels or 1000
  // units long before the turn. The check below takes the absolute value, leaving open to which
  // side it turns.
  Drag(CPoint(0, 0), CPoint(400, 300));  // 100 pixels long
  EPath* p = PathAt(0);
  ASSERT_EQ(p->m_points.size(), 3u);
  const CPoint s = p->m_points[1], e = p->m_points[2];
  EXPECT_NEAR(std::abs(e.y - s.y), 1000, 2);  // perpendicular, as long as the drag
  EXPECT_NEAR(e.x, s.x, 2);
  EXPECT_EQ(static_cast<SToolSegFrom*>(FindTool(kToolSegFrom))->m_angle, 0.0);
  // The angle is back at 0 after one use, so this segment ends right at the pointer.
  Drag(CPoint(0, 0), CPoint(500, 300));
  EXPECT_EQ(p->m_points.back(), view->DevToDoc(500, 300));
}

// With two nodes the double click leaves the path open. After a second segment it sets m_closed
// and brings the last point onto the first.
TEST_F(SegTools, DoubleClickClosesButNotASingleLine) {
  Use(kToolSegFrom);
  Drag(CPoint(100, 300), CPoint(300, 300));
  view->OnLButtonDblClk(MK_LBUTTON, 300, 300);
  view->OnLButtonUp(0, 300, 300);
  EXPECT_EQ(PathAt(0)->m_closed, 0);
  Drag(CPoint(300, 300), CPoint(300, 100));
  view->OnLButtonDblClk(MK_LBUTTON, 300, 100);
  view->OnLButtonUp(0, 300, 100);
  EPath* p = PathAt(0);
  EXPECT_EQ(p->m_closed, 1);
  EXPECT_EQ(p->m_points.back(), p->m_points.front());
}

TEST_F(SegTools, ArcRunsFromTheClickThroughThePressToTheRelease) {
  Use(kToolArc);
  view->OnLButtonDown(MK_LBUTTON, 100, 300);
  view->OnLButtonUp(0, 100, 300);
  EXPECT_EQ(LiveCount(doc), 0);
  Drag(CPoint(200, 200), CPoint(300, 300));
  ASSERT_EQ(LiveCount(doc), 1);
  EPath* p = PathAt(0);
  ASSERT_EQ(p->m_kinds, (std::vector<int>{kNodeMove, kNodeArc}));
  EXPECT_EQ(p->m_points[0], view->DevToDoc(100, 300));
  EXPECT_EQ(p->m_points.back(), view->DevToDoc(300, 300));
  // Centre below the middle point, radius reaching it.
  const CPoint centre = p->m_points[1];
  const CPoint mid = view->DevToDoc(200, 200);
  // The circle through (100,300), (200,200) and (300,300) has its centre at (200,300) and a radius
  // of 100 pixels, or 1000 units; the tolerance of 2 allows for rounding.
  EXPECT_NEAR(std::hypot(mid.x - centre.x, mid.y - centre.y), std::hypot(p->m_points[0].x - centre.x, p->m_points[0].y - centre.y), 2);
  EXPECT_EQ(doc.m_undoStep, 1);
  auto* arcTool = static_cast<SToolArc*>(FindTool(kToolArc));
  EXPECT_EQ(arcTool->Phase(), 0);
}

// The second press gives the middle point, but a release on the same spot gives no separate end.
// The tool drops the first click as well and returns to phase 0.
TEST_F(SegTools, ArcReleasedWithoutMovingAddsNothing) {
  Use(kToolArc);
  view->OnLButtonDown(MK_LBUTTON, 100, 300);
  view->OnLButtonUp(0, 100, 300);
  view->OnLButtonDown(MK_LBUTTON, 200, 200);
  view->OnLButtonUp(0, 200, 200);
  EXPECT_EQ(LiveCount(doc), 0);
  EXPECT_EQ(static_cast<SToolArc*>(FindTool(kToolArc))->Phase(), 0);
}

TEST_F(SegTools, ArcFromContinuesTheSelectedPathWithAnUndoStep) {
  EPath* base = MakePolyline({view->DevToDoc(100, 300), view->DevToDoc(200, 300)});
  base->Select(TRUE);
  doc.AddElement(base, true);
  // Read after the base path is added, so that only the arc's own step is counted.
  const int steps = doc.m_undoStep;
  Use(kToolArcFrom);
  view->OnLButtonDown(MK_LBUTTON, 250, 250);
  view->OnLButtonUp(0, 250, 250);
  Drag(CPoint(260, 240), CPoint(300, 300));
  ASSERT_EQ(LiveCount(doc), 1);
  ASSERT_EQ(base->m_kinds.size(), 3u);
  EXPECT_EQ(base->m_kinds.back(), kNodeArc);
  EXPECT_EQ(base->m_points.back(), view->DevToDoc(300, 300));
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_EQ(doc.m_undoLabels.back(), 2643u);
  doc.Undo(view.get());
  EXPECT_EQ(LiveElements(doc).size(), 1u);
  EXPECT_EQ(dynamic_cast<EPath*>(LiveElements(doc)[0])->m_kinds.size(), 2u);
}

TEST_F(SegTools, EscapeResetsArcFromToItsFirstClick) {
  Use(kToolArcFrom);
  auto* tool = static_cast<SToolArcFrom*>(FindTool(kToolArcFrom));
  view->OnLButtonDown(MK_LBUTTON, 250, 250);
  view->OnLButtonUp(0, 250, 250);
  EXPECT_EQ(tool->Phase(), 1);
  view->OnKeyUp(VK_ESCAPE, 1, 0);
  EXPECT_EQ(tool->Phase(), 0);
  EXPECT_EQ(LiveCount(doc), 0);
}

TEST_F(SegTools, RubberBandIsErasedAroundAnAutoScroll) {
  Use(kToolSeg);
  view->OnLButtonDown(MK_LBUTTON, 500, 250);
  const int ox = view->m_ox;
  // x = 1010 lies 10 pixels beyond the 1000 pixel wide view, which shifts the origin by 100.
  // DevToDoc in the last check uses the shifted origin.
  view->OnMouseMove(MK_LBUTTON, 1010, 250);  // scrolls
  EXPECT_EQ(view->m_ox, ox + 100);
  view->OnLButtonUp(0, 980, 250);
  ASSERT_EQ(LiveCount(doc), 1);
  // The segment ends where the pointer was after the scroll.
  EXPECT_EQ(PathAt(0)->m_points[1], view->DevToDoc(980, 250));
}

}  // namespace

namespace {

// The callbacks note their name in calls and the line's two points in ends, so nothing is cut and
// a test can tell which operation the tool chose.
class LineCut : public SegTools {
 protected:
  void SetUp() override {
    SegTools::SetUp();
    tool = static_cast<SToolCiseauFerme*>(FindTool(kToolCiseauFerme));
    ASSERT_NE(tool, nullptr);
    auto& ops = GetLineCutOperations();
    ops.cutAlongLine = [this](SView*, CDC*, CPoint a, CPoint b, int) {
      calls.push_back("cut");
      ends = {a, b};
      return true;
    };
    ops.superWeed = [this](SView*, CDC*, CPoint a, CPoint b) {
      calls.push_back("weed");
      ends = {a, b};
      return true;
    };
    ops.cutBridge = [this](SView*, CDC*, CPoint a, CPoint b, int) {
      calls.push_back("bridge");
      ends = {a, b};
      return true;
    };
  }
  void TearDown() override {
    // The callbacks capture this fixture, so they have to go before it is destroyed. The two mode
    // flags sit on the shared tool and are set back as well.
    GetLineCutOperations() = LineCutOperations();
    tool->m_superWeed = 1;
    tool->m_bridge = 0;
    SegTools::TearDown();
  }
  SToolCiseauFerme* tool = nullptr;
  std::vector<std::string> calls;
  std::vector<CPoint> ends;
};

struct CutMode {
  int weed, bridge;
  const char* op;
};

class LineCutModes : public LineCut, public ::testing::WithParamInterface<CutMode> {};

// Comparing the whole list checks both that the right operation ran and that it ran once, with no
// other beside it.
TEST_P(LineCutModes, TheLineGoesToOneOperationAndIsNeverKept) {
  const CutMode c = GetParam();
  tool->m_superWeed = c.weed;
  tool->m_bridge = c.bridge;
  Use(kToolCiseauFerme);
  Drag(CPoint(100, 300), CPoint(400, 280));
  EXPECT_EQ(calls, std::vector<std::string>{c.op});
  EXPECT_EQ(LiveCount(doc), 0);
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_EQ(ends[0], view->DevToDoc(100, 300));
  if (c.weed && !c.bridge)
    EXPECT_EQ(ends[1].y, ends[0].y);  // weeding lines are straightened
  else
    EXPECT_EQ(ends[1], view->DevToDoc(400, 280));
}

INSTANTIATE_TEST_SUITE_P(Table, LineCutModes,
                         ::testing::Values(CutMode{0, 0, "cut"}, CutMode{1, 0, "weed"}, CutMode{0, 1, "bridge"}));

TEST_F(LineCut, WeedingLinesAreNotSnappedWhileDragging) {
  view->m_showGrid = 1;
  GetViewSettings().snapGrid = 1;
  GetViewSettings().gridStep = 0.25;
  g_displayUnit = 1;  // an inch grid
  Use(kToolCiseauFerme);
  view->OnLButtonDown(MK_LBUTTON, 103, 300);
  view->OnMouseMove(MK_LBUTTON, 347, 301);
  // The operation has not run yet, so the tool's pending path is read instead. Only x is compared,
  // since a weeding line is straightened and its y need not follow the pointer.
  EXPECT_EQ(tool->Pending()->m_points.back().x, view->DevToDoc(347, 301).x);
  view->OnLButtonUp(0, 347, 301);
  GetViewSettings().snapGrid = 0;
  GetViewSettings().gridStep = 1.0;
  g_displayUnit = 0;
  EXPECT_EQ(ends[1].x % 2500, 0);  // the release snaps
}

}  // namespace

}  // namespace seg_tools_test
