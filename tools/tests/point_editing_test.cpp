#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "elements/display_settings.h"
#include "path/path.h"
#include "tools/tool_man.h"
#include "view/tests/view_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace point_editing_test {

namespace {

class PointEditing : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureToolsRegistered();
    view = std::make_unique<SView>(&doc, &host);
    SetMapping(*view, 100.0, 0, 0, 1000, 500);
    square = MakeSquare(10000, 10000, 20000);
    doc.AddElement(square, true);
    SetCurrentTool(view.get(), nullptr, kToolMan, TRUE);
  }
  void TearDown() override {
    GetViewSettings().snapGrid = 0;
    GetViewSettings().gridStep = 1.0;
    g_displayUnit = 0;
    SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
  }
  CPoint Dev(CPoint p) { return view->DocToDev(p.x, p.y); }
  void Drag(CPoint a, CPoint b, UINT mods = 0) {
    view->OnLButtonDown(MK_LBUTTON | mods, a.x, a.y);
    view->OnMouseMove(MK_LBUTTON | mods, (a.x + b.x) / 2, (a.y + b.y) / 2);
    view->OnMouseMove(MK_LBUTTON | mods, b.x, b.y);
    view->OnLButtonUp(mods, b.x, b.y);
  }
  EPath* Path() { return dynamic_cast<EPath*>(LiveElements(doc).front()); }
  SDoc doc;
  RecordingHost host;
  std::unique_ptr<SView> view;
  EPath* square = nullptr;
};

struct NodeDragCase {
  CPoint by;  // pixels
  UINT mods;
  CPoint moved;  // expected move in pixels
};

class NodeDrag : public PointEditing, public ::testing::WithParamInterface<NodeDragCase> {};

TEST_P(NodeDrag, ANodeFollowsTheDragInOneUndoStep) {
  const NodeDragCase c = GetParam();
  const auto before = square->m_points;
  const CPoint from = Dev(CPoint(30000, 30000));  // the upper right corner, point 2
  Drag(from, from + c.by, c.mods);
  const CPoint want = view->DevToDoc(from.x + c.moved.x, from.y + c.moved.y);
  EXPECT_EQ(Path()->m_points[2], want);
  for (int i : {0, 1, 3, 4}) EXPECT_EQ(Path()->m_points[i], before[i]) << i;
  EXPECT_EQ(doc.m_undoLabels.back(), 2433u);
  doc.Undo(view.get());
  EXPECT_EQ(Path()->m_points, before);
}

INSTANTIATE_TEST_SUITE_P(Table, NodeDrag,
                         ::testing::Values(NodeDragCase{CPoint(30, -20), 0, CPoint(30, -20)},
                                           // Shift: only along the nearer axis from the press
                                           NodeDragCase{CPoint(30, -20), MK_SHIFT, CPoint(30, 0)},
                                           NodeDragCase{CPoint(10, 40), MK_SHIFT, CPoint(0, 40)}));

TEST_F(PointEditing, TheFirstPointOfAClosedPathTakesItsClosingPointAlong) {
  const CPoint from = Dev(CPoint(10000, 10000));
  Drag(from, from + CPoint(-20, 15));
  const CPoint want = view->DevToDoc(from.x - 20, from.y + 15);
  EXPECT_EQ(Path()->m_points.front(), want);
  EXPECT_EQ(Path()->m_points.back(), want);
}

TEST_F(PointEditing, BandSelectsNodesThatThenMoveTogetherAndWithTheArrows) {
  // A band around the two upper corners.
  const CPoint ul = Dev(CPoint(10000, 30000)), ur = Dev(CPoint(30000, 30000));
  Drag(ul + CPoint(-10, -10), ur + CPoint(10, 10));
  EXPECT_EQ(Path()->m_selPoints.size(), 2u);
  const auto before = Path()->m_points;
  const int steps = doc.m_undoStep;
  Drag(ur, ur + CPoint(0, -50));  // from a selected node: both go
  const int dy = view->DevToDoc(0, 0).y - view->DevToDoc(0, 50).y;
  EXPECT_EQ(Path()->m_points[2].y - before[2].y, dy);
  EXPECT_EQ(Path()->m_points[3].y - before[3].y, dy);
  EXPECT_EQ(Path()->m_points[1], before[1]);
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  // The right arrow moves them two pixels.
  const auto afterDrag = Path()->m_points;
  view->OnKeyDown(VK_RIGHT, 1, 0);
  const int dx = view->DevToDoc(2, 0).x - view->DevToDoc(0, 0).x;
  EXPECT_EQ(Path()->m_points[2].x - afterDrag[2].x, dx);
  EXPECT_EQ(Path()->m_points[3].x - afterDrag[3].x, dx);
  EXPECT_EQ(Path()->m_points[0], afterDrag[0]);
  doc.Undo(view.get());
  EXPECT_EQ(Path()->m_points, afterDrag);
}

TEST_F(PointEditing, GridSnapsDroppedNodesOnlyWhenTheGridIsShown) {
  GetViewSettings().snapGrid = 1;
  GetViewSettings().gridStep = 1.0;  // centimetres: 3937 units
  const CPoint from = Dev(CPoint(30000, 30000));
  for (int shown : {0, 1}) {
    view->m_showGrid = shown;
    Drag(from, from + CPoint(7, -3));
    const CPoint p = Path()->m_points[2];
    const double g = GridStepDocUnits();
    const bool onGrid = std::abs(p.x / g - std::round(p.x / g)) < 1e-3 && std::abs(p.y / g - std::round(p.y / g)) < 1e-3;
    EXPECT_EQ(onGrid, shown == 1) << p.x << "," << p.y;
    doc.Undo(view.get());
    Path()->ClearNodeSelection();  // the next press takes the node afresh
  }
}

TEST_F(PointEditing, TwoMissesSelectTheElementUnderThePoint) {
  EXPECT_FALSE(square->IsSelected());
  const CPoint inside = Dev(CPoint(20000, 20000));  // inside the square, on no outline
  Drag(Dev(CPoint(50000, 40000)), Dev(CPoint(50000, 40000)));  // a miss on paper
  EXPECT_FALSE(square->IsSelected());
  // A click on the outline takes its segment: no miss.
  const CPoint edge = Dev(CPoint(20000, 10000));
  Drag(edge, edge);
  EXPECT_FALSE(Path()->IsSelected());
  Drag(inside, inside);  // the second miss
  EXPECT_TRUE(Path()->IsSelected());
}

// A cubic from (10000, 10000) to (18000, 10000) followed by a half circle
// about (22000, 10000) to (26000, 10000); the square is put away.
class CurveNodeDrag : public PointEditing {
 protected:
  void SetUp() override {
    PointEditing::SetUp();
    square->m_erased = 1;
    curve = new EPath();
    curve->SetGeometry({kNodeMove, kNodeBezier, kNodeArc},
                       {CPoint(10000, 10000), CPoint(12000, 16000), CPoint(16000, 16000), CPoint(18000, 10000),
                        CPoint(22000, 10000), CPoint(1, 0), CPoint(26000, 10000)});
    curve->RecalcBounds(0);
    doc.AddElement(curve, true);
  }
  static double Radius(CPoint centre, CPoint p) { return std::hypot(p.x - centre.x, p.y - centre.y); }
  EPath* curve = nullptr;
};

struct SelectedDragCase {
  const char* what;
  std::vector<int> points, nodes;  // the node selection
  int grab;                        // the selected point the drag starts on
  std::vector<int> travel;         // points that move with the drag
};

class SelectedNodesDrag : public CurveNodeDrag, public ::testing::WithParamInterface<SelectedDragCase> {};

// Every mouse move carries the nodes along; the release leaves them where
// the pointer is, the curve's controls and the arc's centre as the path's
// node move puts them, in one undo step.
TEST_P(SelectedNodesDrag, NodesFollowThePointerAndCurvesKeepTheirShape) {
  const SelectedDragCase c = GetParam();
  curve->m_selPoints = c.points;
  curve->m_selNodes = c.nodes;
  const auto before = curve->m_points;
  const int steps = doc.m_undoStep;
  const CPoint from = Dev(before[c.grab]);
  const CPoint by(25, -15);
  view->OnLButtonDown(MK_LBUTTON, from.x, from.y);
  view->OnMouseMove(MK_LBUTTON, from.x + 10, from.y - 6);
  // Already during the drag the nodes stand under the pointer.
  const CPoint half = view->DevToDoc(from.x + 10, from.y - 6), start = view->DevToDoc(from.x, from.y);
  EXPECT_EQ(curve->m_points[c.grab], before[c.grab] + CPoint(half.x - start.x, half.y - start.y)) << c.what;
  view->OnMouseMove(MK_LBUTTON, from.x + by.x, from.y + by.y);
  view->OnLButtonUp(0, from.x + by.x, from.y + by.y);
  const CPoint end = view->DevToDoc(from.x + by.x, from.y + by.y);
  const CPoint d(end.x - start.x, end.y - start.y);
  const auto& P = curve->m_points;
  for (int i : {0, 1, 2, 3, 6}) {
    const bool travels = std::count(c.travel.begin(), c.travel.end(), i) > 0;
    EXPECT_EQ(P[i], travels ? before[i] + d : before[i]) << c.what << ", point " << i;
  }
  // The half circle still runs through both its ends about one centre.
  EXPECT_NEAR(Radius(P[4], P[3]), Radius(P[4], P[6]), 2.0) << c.what;
  EXPECT_EQ(doc.m_undoStep, steps + 1) << c.what;
  EXPECT_EQ(doc.m_undoLabels.back(), 2433u);
  doc.Undo(view.get());
  EXPECT_EQ(dynamic_cast<EPath*>(LiveElements(doc).front())->m_points, before) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SelectedNodesDrag,
    ::testing::Values(
        // Both ends of the cubic: the whole curve travels, controls included;
        // the arc after it is refitted for its moved start.
        SelectedDragCase{"both ends of the cubic", {0, 3}, {0, 1}, 3, {0, 1, 2, 3}},
        // Only its end: the controls stay.
        SelectedDragCase{"the cubic's end", {3}, {1}, 3, {3}},
        // The arc's end: the arc is refitted through it.
        SelectedDragCase{"the arc's end", {6}, {2}, 6, {6}}));

// A press on the end of a curve that is not selected grabs that node: its
// end follows the pointer, the curve's start and first control stay, and the
// node is the one selected afterwards.
TEST_F(CurveNodeDrag, APressOnACurvesEndDragsThatEnd) {
  const auto before = curve->m_points;
  const int steps = doc.m_undoStep;
  const CPoint from = Dev(before[3]);
  Drag(from, from + CPoint(20, -30));
  const CPoint start = view->DevToDoc(from.x, from.y), end = view->DevToDoc(from.x + 20, from.y - 30);
  const CPoint d(end.x - start.x, end.y - start.y);
  const auto& P = Path()->m_points;
  EXPECT_EQ(P[3], before[3] + d) << "the end under the pointer";
  for (int i : {0, 1, 6}) EXPECT_EQ(P[i], before[i]) << i;
  EXPECT_EQ(Path()->m_selPoints, std::vector<int>{3});
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  doc.Undo(view.get());
  EXPECT_EQ(Path()->m_points, before);
}

TEST_F(CurveNodeDrag, APressOnASelectedNodeWithoutAMoveChangesNothing) {
  curve->m_selPoints = {3};
  curve->m_selNodes = {1};
  const auto before = curve->m_points;
  const int steps = doc.m_undoStep;
  const CPoint at = Dev(before[3]);
  view->OnLButtonDown(MK_LBUTTON, at.x, at.y);
  view->OnLButtonUp(0, at.x, at.y);
  EXPECT_EQ(curve->m_points, before);
  EXPECT_EQ(doc.m_undoStep, steps);
}

TEST_F(CurveNodeDrag, TheArrowKeysRefitTheArcAtAMovedEnd) {
  curve->m_selPoints = {6};
  curve->m_selNodes = {2};
  const auto before = curve->m_points;
  for (int i = 0; i < 5; ++i) view->OnKeyDown(VK_UP, 1, 0);
  const int dy = view->DevToDoc(0, -10).y - view->DevToDoc(0, 0).y;
  EXPECT_EQ(curve->m_points[6], before[6] + CPoint(0, dy));
  EXPECT_NEAR(Radius(curve->m_points[4], curve->m_points[3]), Radius(curve->m_points[4], curve->m_points[6]), 2.0);
  EXPECT_EQ(curve->m_points[3], before[3]);
}

// A drag from the bottom side between its nodes moves the side whole: both
// its nodes follow, the other nodes stay, one undo step ("Move point").
TEST_F(PointEditing, ADragFromASegmentMovesTheWholeSegment) {
  const auto before = square->m_points;  // (10000,10000) (30000,10000) (30000,30000) (10000,30000) (10000,10000)
  const int steps = doc.m_undoStep;
  const CPoint edge = Dev(CPoint(20000, 10000));
  Drag(edge, edge + CPoint(0, 30));
  const CPoint moved = view->DevToDoc(edge.x, edge.y + 30);
  const int dy = moved.y - 10000;
  ASSERT_NE(dy, 0);
  const auto& p = Path()->m_points;
  EXPECT_EQ(p[0], CPoint(10000, 10000 + dy));
  EXPECT_EQ(p[1], CPoint(30000, 10000 + dy));
  EXPECT_EQ(p[2], before[2]);
  EXPECT_EQ(p[3], before[3]);
  EXPECT_EQ(p[4], p[0]) << "the closing point follows the first";
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_EQ(doc.m_undoLabels.back(), 2433u);
  doc.Undo(view.get());
  EXPECT_EQ(Path()->m_points, before);
  doc.Redo(view.get());
  EXPECT_EQ(Path()->m_points[1], CPoint(30000, 10000 + dy));
  // A press on the segment released where it was changes nothing.
  const int now = doc.m_undoStep;
  Drag(Dev(CPoint(30000, 20000)), Dev(CPoint(30000, 20000)));
  EXPECT_EQ(doc.m_undoStep, now);
}

}  // namespace

}  // namespace point_editing_test
