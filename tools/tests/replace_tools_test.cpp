#include <gtest/gtest.h>

#include <cmath>

#include "tools/tool_replace.h"
#include "view/tests/view_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace replace_tools_test {

namespace {

// An open zigzag of four segments; 100 document units per pixel.
class ReplaceTools : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureToolsRegistered();
    view = std::make_unique<SView>(&doc, &host);
    SetMapping(*view, 100.0, 0, 0, 1000, 500);
    zigzag = MakePolyline({CPoint(10000, 10000), CPoint(20000, 30000), CPoint(30000, 10000), CPoint(40000, 30000),
                           CPoint(50000, 10000)},
                          false);
    doc.AddElement(zigzag, true);
    before = zigzag->m_points;
    steps = doc.m_undoStep;
  }
  void TearDown() override { SetCurrentTool(nullptr, nullptr, kToolSel, FALSE); }
  CPoint Dev(CPoint p) { return view->DocToDev(p.x, p.y); }
  void Drag(CPoint a, CPoint b) {
    view->OnLButtonDown(MK_LBUTTON, a.x, a.y);
    view->OnMouseMove(MK_LBUTTON, (a.x + b.x) / 2, (a.y + b.y) / 2);
    view->OnMouseMove(MK_LBUTTON, b.x, b.y);
    view->OnLButtonUp(0, b.x, b.y);
  }
  SDoc doc;
  RecordingHost host;
  std::unique_ptr<SView> view;
  EPath* zigzag = nullptr;
  std::vector<CPoint> before;
  int steps = 0;
};

struct SegmentCase {
  const char* name;
  CPoint from, to;                // document units
  std::vector<CPoint> expected;   // the path's points after the change
};

TEST_F(ReplaceTools, TwoPointSegmentReplacesTheStretchBetweenTwoNodes) {
  const SegmentCase cases[] = {
      {"node to node", CPoint(20000, 30000), CPoint(40000, 30000),
       {CPoint(10000, 10000), CPoint(20000, 30000), CPoint(40000, 30000), CPoint(50000, 10000)}},
      {"backwards", CPoint(50000, 10000), CPoint(30000, 10000),
       {CPoint(10000, 10000), CPoint(20000, 30000), CPoint(30000, 10000), CPoint(50000, 10000)}},
      {"from the outline", CPoint(15000, 20000), CPoint(40000, 30000),
       {CPoint(10000, 10000), CPoint(15000, 20000), CPoint(40000, 30000), CPoint(50000, 10000)}},
  };
  for (const SegmentCase& c : cases) {
    SetCurrentTool(view.get(), nullptr, kToolTwoPointSegment, TRUE);
    Drag(Dev(c.from), Dev(c.to));
    EXPECT_EQ(zigzag->m_points, c.expected) << c.name;
    ASSERT_EQ(doc.m_undoStep, steps + 2) << c.name;
    EXPECT_EQ(doc.m_undoLabels[steps], 2470u) << c.name;
    EXPECT_EQ(doc.m_undoLabels[steps + 1], 2468u) << c.name;
    const auto after = zigzag->m_points;
    doc.Undo(view.get());
    doc.Undo(view.get());
    EXPECT_EQ(zigzag->m_points, before) << c.name << ": the path as it was, without the node put in";
    doc.Redo(view.get());
    doc.Redo(view.get());
    EXPECT_EQ(zigzag->m_points, after) << c.name;
    doc.Undo(view.get());
    doc.Undo(view.get());
    EXPECT_EQ(zigzag->m_points, before) << c.name;
  }
}

TEST_F(ReplaceTools, AGestureThatFindsNoSecondNodeLeavesThePathAsItWas) {
  SetCurrentTool(view.get(), nullptr, kToolTwoPointSegment, TRUE);
  // From the outline (a node goes in) to far beyond the path, then from one
  // node back to itself, then from empty paper.
  Drag(Dev(CPoint(15000, 20000)), CPoint(990, 20));
  Drag(Dev(CPoint(30000, 10000)), Dev(CPoint(30000, 10000)));
  Drag(CPoint(990, 20), Dev(CPoint(30000, 10000)));
  EXPECT_EQ(zigzag->m_points, before);
  EXPECT_EQ(doc.m_undoStep, steps);
}

TEST_F(ReplaceTools, ThreePointArcRunsThroughThePressBetweenTheTwoNodes) {
  SetCurrentTool(view.get(), nullptr, kToolThreePointArc, TRUE);
  auto* tool = static_cast<S3Arc*>(FindTool(kToolThreePointArc));
  const CPoint first = Dev(CPoint(20000, 30000));
  view->OnLButtonDown(MK_LBUTTON, first.x, first.y);
  view->OnLButtonUp(0, first.x, first.y);
  EXPECT_EQ(tool->Stage(), 1);
  Drag(Dev(CPoint(30000, 40000)), Dev(CPoint(40000, 30000)));
  EXPECT_EQ(tool->Stage(), 0);
  ASSERT_EQ(zigzag->m_kinds, (std::vector<int>{kNodeMove, kNodeLine, kNodeArc, kNodeLine}));
  // The circle through (20000,30000), (30000,40000) and (40000,30000).
  EXPECT_NEAR(zigzag->m_points[2].x, 30000, 2);
  EXPECT_NEAR(zigzag->m_points[2].y, 30000, 2);
  EXPECT_EQ(zigzag->m_points[4], CPoint(40000, 30000));
  EXPECT_EQ(zigzag->m_points.back(), CPoint(50000, 10000));
  ASSERT_EQ(doc.m_undoStep, steps + 2);
  EXPECT_EQ(doc.m_undoLabels[steps], 2469u);
  EXPECT_EQ(doc.m_undoLabels[steps + 1], 2468u);
  doc.Undo(view.get());
  doc.Undo(view.get());
  EXPECT_EQ(zigzag->m_points, before);

  // Leaving the tool between the two clicks forgets the first.
  const CPoint again = Dev(CPoint(15000, 20000));  // on the outline: a node goes in
  view->OnLButtonDown(MK_LBUTTON, again.x, again.y);
  view->OnLButtonUp(0, again.x, again.y);
  EXPECT_EQ(tool->Stage(), 1);
  SetCurrentTool(view.get(), nullptr, kToolSel, TRUE);
  EXPECT_EQ(tool->Stage(), 0);
  EXPECT_EQ(zigzag->m_points, before) << "the node of the first click goes with it";
  EXPECT_EQ(doc.m_undoStep, steps);
}

TEST_F(ReplaceTools, TheNearestNodeIsTheUpperPathsOnATie) {
  // A copy lying on the zigzag: both have a node at the point, the upper
  // one (added last) is taken; a locked path is never taken.
  EPath* upper = MakePolyline({CPoint(10000, 10000), CPoint(20000, 30000), CPoint(60000, 30000)}, false);
  doc.AddElement(upper, true);
  EXPECT_EQ(FindNearestNode(view.get(), Dev(CPoint(20000, 30000)).x, Dev(CPoint(20000, 30000)).y), upper);
  upper->SetLocked(TRUE);
  EXPECT_EQ(FindNearestNode(view.get(), Dev(CPoint(20000, 30000)).x, Dev(CPoint(20000, 30000)).y), zigzag);
  // Far from every path: none.
  EXPECT_EQ(FindNearestNode(view.get(), 990, 490), nullptr);
}

}  // namespace

}  // namespace replace_tools_test
