/*
 * Tests three edits of path geometry: choosing another starting segment for a closed path,
 * splitting one segment in two, and inserting a node that is then dragged. The split is called
 * directly on bare paths; the other two run through the view's mouse messages on a square in a
 * document, where the undo counter and Undo show that one gesture is one step. A path keeps
 * segment kinds and points in two separate lists: a move or line node takes one point, a curve two
 * controls and its end, an arc its centre, a direction and its end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tools/tool_node.h"
#include "view/tests/view_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace node_tools_test {

namespace {

class MoveStart : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureToolsRegistered();
    view = std::make_unique<SView>(&doc, &host);
    SetMapping(*view, 100.0, 0, 0, 1000, 500);
    square = MakeSquare(10000, 10000, 20000);
    doc.AddElement(square, true);
    SetCurrentTool(view.get(), nullptr, kToolMoveStart, TRUE);
  }
  void TearDown() override { SetCurrentTool(nullptr, nullptr, kToolSel, FALSE); }
  // The handlers take device pixels, so the document point is converted first. Press and release
  // fall on the same pixel, which makes it a click without a drag.
  void ClickDoc(CPoint p) {
    const CPoint d = view->DocToDev(p.x, p.y);
    view->OnLButtonDown(MK_LBUTTON, d.x, d.y);
    view->OnLButtonUp(0, d.x, d.y);
  }
  // Declared ahead of view, which is given pointers to doc and host, so that view is destroyed
  // first.
  SDoc doc;
  RecordingHost host;
  std::unique_ptr<SView> view;
  EPath* square = nullptr;
};

TEST_F(MoveStart, ClickedSegmentBecomesTheFirstAsOneUndoStep) {
  const auto before = square->m_points;
  const int steps = doc.m_undoStep;
  ClickDoc(CPoint(20000, 30000));  // the top side, third segment
  ASSERT_EQ(LiveCount(doc), 1);
  EPath* p = dynamic_cast<EPath*>(LiveElements(doc).front());
  // The third segment runs from (30000, 30000) to (10000, 30000), so its start becomes the first
  // point. The path stays closed with the same number of points, as the old closing point goes and
  // a new one comes.
  EXPECT_EQ(p->m_points.front(), CPoint(30000, 30000));  // the top side starts the path
  EXPECT_EQ(p->m_points.front(), p->m_points.back());
  EXPECT_EQ(p->m_points.size(), before.size());
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_EQ(doc.m_undoLabels.back(), 2433u);
  doc.Undo(view.get());
  EXPECT_EQ(dynamic_cast<EPath*>(LiveElements(doc).front())->m_points, before);
}

TEST_F(MoveStart, ClicksOnTheFirstSegmentOrOnPaperRecordNothing) {
  const auto before = square->m_points;
  const int steps = doc.m_undoStep;
  ClickDoc(CPoint(20000, 10000));  // the bottom side: already first
  ClickDoc(CPoint(20000, 20000));  // inside, on no outline
  EXPECT_EQ(square->m_points, before);
  EXPECT_EQ(doc.m_undoStep, steps);
}

}  // namespace

namespace {

CPoint CubicAt(const CPoint* c, double t) {
  const double m = 1 - t;
  const double x = m * m * m * c[0].x + 3 * m * m * t * c[1].x + 3 * m * t * t * c[2].x + t * t * t * c[3].x;
  const double y = m * m * m * c[0].y + 3 * m * m * t * c[1].y + 3 * m * t * t * c[2].y + t * t * t * c[3].y;
  return CPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}

TEST(SplitSegment, ACurveSplitInTwoKeepsItsShape) {
  EPath path;
  path.m_kinds = {kNodeMove, kNodeBezier};
  path.m_points = {CPoint(0, 0), CPoint(0, 10000), CPoint(20000, 10000), CPoint(20000, 0)};
  const CPoint original[4] = {path.m_points[0], path.m_points[1], path.m_points[2], path.m_points[3]};
  const CPoint near = CubicAt(original, 0.3) + CPoint(40, -30);
  const int at = SplitSegmentAt(path, 1, near);
  // Points 1 and 2 are the first half's controls, so the joint is point 3. The second half starts
  // at it and adds three more, seven in all.
  ASSERT_EQ(at, 3);
  ASSERT_EQ(path.m_kinds, (std::vector<int>{kNodeMove, kNodeBezier, kNodeBezier}));
  ASSERT_EQ(path.m_points.size(), 7u);
  EXPECT_LE(std::hypot(double(path.m_points[3].x - CubicAt(original, 0.3).x),
                       double(path.m_points[3].y - CubicAt(original, 0.3).y)),
            120.0);
  // Both halves lie on the original curve.
  const CPoint* left = &path.m_points[0];
  const CPoint* right = &path.m_points[3];
  for (const CPoint* half : {left, right})
    for (int k = 0; k <= 20; ++k) {
      const CPoint s = CubicAt(half, k / 20.0);
      double best = 1e300;
      // Neighbouring samples of the original are at most about 15 units apart, so the limit of 20
      // leaves room for the sampling and for rounded controls.
      for (int i = 0; i <= 2000; ++i) {
        const CPoint o = CubicAt(original, i / 2000.0);
        best = std::min(best, std::hypot(double(s.x - o.x), double(s.y - o.y)));
      }
      EXPECT_LE(best, 20.0);
    }
}

TEST(SplitSegment, LinesSplitOnTheirProjectionAndEndsOrTheMoveNodeRefuse) {
  EPath path;
  path.m_kinds = {kNodeMove, kNodeLine, kNodeArc};
  path.m_points = {CPoint(0, 0), CPoint(10000, 0), CPoint(15000, 0), CPoint(0, 1), CPoint(20000, 0)};
  EXPECT_EQ(SplitSegmentAt(path, 1, CPoint(2500, 800)), 1);
  EXPECT_EQ(path.m_points[1], CPoint(2500, 0));
  EXPECT_EQ(path.m_kinds, (std::vector<int>{kNodeMove, kNodeLine, kNodeLine, kNodeArc}));
  // Taken after the first split, so the refusals below must leave the already split path alone;
  // the arc is now segment 3 instead of 2.
  const auto before = path.m_points;
  EXPECT_EQ(SplitSegmentAt(path, 0, CPoint(0, 0)), -1);        // the move node
  EXPECT_EQ(SplitSegmentAt(path, 1, CPoint(-500, 0)), -1);     // at an existing end
  EXPECT_EQ(SplitSegmentAt(path, 3, CPoint(25000, 0)), -1);    // the arc at its end
  EXPECT_EQ(path.m_points, before);
}

// A half circle of radius 5000 about (15000, 0), from (10000, 0) to
// (20000, 0): a click splits it into two arcs of the same circle and
// direction, meeting on the circle in the click's direction.
TEST(SplitSegment, AnArcSplitsIntoTwoArcsOfItsCircle) {
  struct Case {
    CPoint click;
    CPoint meet;
  };
  const Case cases[] = {
      {CPoint(15000, 100), CPoint(15000, 5000)},
      {CPoint(15000, -4000), CPoint(15000, -5000)},
      {CPoint(18000, 4000), CPoint(18000, 4000)},   // already on the circle
      {CPoint(9000, 8000), CPoint(12000, 4000)},    // outside it, brought onto it
  };
  // A click is moved along its ray from the centre to radius 5000. (9000, 8000) is (-6000, 8000)
  // from the centre, 10000 long; half of that gives (12000, 4000).
  for (const Case& c : cases) {
    EPath path;
    path.m_kinds = {kNodeMove, kNodeLine, kNodeArc};
    path.m_points = {CPoint(0, 0), CPoint(10000, 0), CPoint(15000, 0), CPoint(0, 1), CPoint(20000, 0)};
    ASSERT_EQ(SplitSegmentAt(path, 2, c.click), 4) << c.click.x << "," << c.click.y;
    EXPECT_EQ(path.m_kinds, (std::vector<int>{kNodeMove, kNodeLine, kNodeArc, kNodeArc}));
    ASSERT_EQ(path.m_points.size(), 8u);
    EXPECT_EQ(path.m_points[2], CPoint(15000, 0));
    EXPECT_EQ(path.m_points[3], CPoint(0, 1));
    EXPECT_LE(std::hypot(double(path.m_points[4].x - c.meet.x), double(path.m_points[4].y - c.meet.y)), 2.0)
        << c.click.x << "," << c.click.y;
    EXPECT_EQ(path.m_points[5], CPoint(15000, 0));
    EXPECT_EQ(path.m_points[6], CPoint(0, 1));
    EXPECT_EQ(path.m_points[7], CPoint(20000, 0));
  }
}

TEST_F(MoveStart, BreakToolInsertsANodeAndDragsItInOneUndoStep) {
  SetCurrentTool(view.get(), nullptr, kToolBrise, TRUE);
  const auto before = square->m_points;
  const int steps = doc.m_undoStep;
  const CPoint press = view->DocToDev(20000, 10000);  // the bottom side
  view->OnLButtonDown(MK_LBUTTON, press.x, press.y);
  view->OnMouseMove(MK_LBUTTON, press.x, press.y + 20);
  view->OnMouseMove(MK_LBUTTON, press.x + 5, press.y + 40);
  view->OnLButtonUp(0, press.x + 5, press.y + 40);
  EPath* p = dynamic_cast<EPath*>(LiveElements(doc).front());
  ASSERT_EQ(p->m_points.size(), before.size() + 1);
  EXPECT_EQ(p->m_points[1], view->DevToDoc(press.x + 5, press.y + 40));
  // The new node goes between points 0 and 1, so the old point 1 moves up to 2.
  EXPECT_EQ(p->m_points[2], before[1]);
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_EQ(doc.m_undoLabels.back(), 2638u);
  doc.Undo(view.get());
  EXPECT_EQ(dynamic_cast<EPath*>(LiveElements(doc).front())->m_points, before);
  // A press on paper changes nothing.
  view->OnLButtonDown(MK_LBUTTON, 900, 50);
  view->OnLButtonUp(0, 900, 50);
  // Undo had brought the counter back to steps, and the press adds nothing to it.
  EXPECT_EQ(doc.m_undoStep, steps);
}

}  // namespace

}  // namespace node_tools_test
