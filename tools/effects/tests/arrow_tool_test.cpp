// The arrow tool driven through the view: a creation drag, the handle rules,
// Enter and tool switches, and the path the drawing receives.
#include <gtest/gtest.h>

#include <vector>

#include "document/doc.h"
#include "path/path.h"
#include "tools/effects/tool_arrow.h"
#include "view/tests/view_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace arrow_tool_test {

namespace {

// Shown at 10 units per pixel; the document origin sits 2000 pixels in from
// the left and the bottom of an 8000 x 8000 client area.
class ArrowToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view = std::make_unique<SView>(&doc, &host);
    SetMapping(*view, 10.0, -20000, -20000, 8000, 8000);
    SetCurrentTool(view.get(), nullptr, kToolArrow, TRUE);
    tool().ResetShape(1);
    tool().m_pending = 0;
  }
  void TearDown() override {
    tool().m_pending = 0;
    SetCurrentTool(view.get(), nullptr, kToolSel, TRUE);
  }
  static SToolArrow& tool() { return ArrowTool(); }
  CPoint Dev(int x, int y) const { return view->DocToDev(x, y); }
  void Drag(CPoint from, CPoint to) {
    const CPoint a = Dev(from.x, from.y), b = Dev(to.x, to.y);
    view->OnLButtonDown(MK_LBUTTON, a.x, a.y);
    view->OnMouseMove(MK_LBUTTON, (a.x + b.x) / 2, (a.y + b.y) / 2);
    view->OnMouseMove(MK_LBUTTON, b.x, b.y);
    view->OnLButtonUp(0, b.x, b.y);
  }
  std::vector<CPoint> Vertices() const {
    std::vector<CPoint> v;
    for (int k = 1; k <= 8; ++k) v.push_back(tool().GetVertex(k));
    return v;
  }
  std::vector<EPath*> Paths() const {
    std::vector<EPath*> out;
    for (SElem* e : doc.m_elements)
      if (!e->m_erased && e->IsPath()) out.push_back(static_cast<EPath*>(e));
    return out;
  }

  SDoc doc;
  RecordingHost host;
  std::unique_ptr<SView> view;
};

TEST_F(ArrowToolTest, DefaultShapeVertices) {
  EXPECT_EQ(Vertices(), (std::vector<CPoint>{{0, 0}, {0, 2500}, {10000, 2500}, {10000, 7500}, {15000, 0},
                                             {10000, -7500}, {10000, -2500}, {0, -2500}}));
}

TEST_F(ArrowToolTest, DragAlongXDoublesTheDefaultShape) {
  Drag({0, 0}, {30000, 0});
  EXPECT_EQ(Vertices(), (std::vector<CPoint>{{0, 0}, {0, 5000}, {20000, 5000}, {20000, 15000}, {30000, 0},
                                             {20000, -15000}, {20000, -5000}, {0, -5000}}));
  EXPECT_EQ(tool().m_hidden, 0);
  EXPECT_EQ(tool().m_pending, 1);
}

TEST_F(ArrowToolTest, DragStraightUpTurnsTheArrowAQuarterTurn) {
  Drag({5000, 5000}, {5000, 20000});
  const auto v = Vertices();
  EXPECT_EQ(v[0], CPoint(5000, 5000));
  EXPECT_NEAR(v[4].x, 5000, 1);
  EXPECT_NEAR(v[4].y, 20000, 1);
  // The shaft's upper edge is now on the left of the axis.
  EXPECT_LT(v[1].x, 5000);
  EXPECT_GT(v[7].x, 5000);
}

TEST_F(ArrowToolTest, HandlesOfAHorizontalArrowFollowTheirRules) {
  Drag({0, 0}, {30000, 0});
  struct Case {
    int handle;
    CPoint to;
    std::vector<CPoint> expected;
  };
  const std::vector<Case> cases = {
      // Tail corner: only up and down, the lower side follows.
      {1, {3000, 8000}, {{0, 0}, {0, 8000}, {20000, 8000}, {20000, 18000}, {30000, 0}, {20000, -18000},
                         {20000, -8000}, {0, -8000}}},
      // Shaft end: only along the shaft edge; the barb stays.
      {2, {24000, 9000}, {{0, 0}, {0, 5000}, {24000, 5000}, {20000, 15000}, {30000, 0}, {20000, -15000},
                          {24000, -5000}, {0, -5000}}},
      // Barb: free, mirrored below; the tip stays.
      {3, {18000, 12000}, {{0, 0}, {0, 5000}, {20000, 5000}, {18000, 12000}, {30000, 0}, {18000, -12000},
                           {20000, -5000}, {0, -5000}}},
      {5, {18000, -12000}, {{0, 0}, {0, 5000}, {20000, 5000}, {18000, 12000}, {30000, 0}, {18000, -12000},
                            {20000, -5000}, {0, -5000}}},
      {7, {4000, -6000}, {{0, 0}, {0, 6000}, {20000, 6000}, {20000, 16000}, {30000, 0}, {20000, -16000},
                          {20000, -6000}, {0, -6000}}},
  };
  const auto start = tool().m_steps;
  for (const Case& c : cases) {
    tool().m_steps = start;
    tool().m_saved = start;
    tool().DragHandle(c.handle, c.to);
    EXPECT_EQ(Vertices(), c.expected) << "handle " << c.handle;
    EXPECT_EQ(tool().m_saved, tool().m_steps) << "handle " << c.handle;
  }
}

TEST_F(ArrowToolTest, PressOnTheTipHandleDragsIt) {
  Drag({0, 0}, {30000, 0});
  // The tip dragged to (0, 30000): the arrow turns and keeps its size.
  Drag({30000, 0}, {0, 30000});
  const auto v = Vertices();
  EXPECT_EQ(v[0], CPoint(0, 0));
  EXPECT_NEAR(v[4].x, 0, 30);
  EXPECT_NEAR(v[4].y, 30000, 30);
  // Handle 0 moves the whole arrow.
  Drag({0, 0}, {1000, 2000});
  EXPECT_EQ(tool().GetVertex(1), CPoint(1000, 2000));
  EXPECT_EQ(tool().GetVertex(5), CPoint(v[4].x + 1000, v[4].y + 2000));
}

TEST_F(ArrowToolTest, EnterAddsAClosedPathOfNineNodesInOneStepEachTime) {
  Drag({0, 0}, {30000, 0});
  const auto before = doc.StoreToBytes();
  view->OnKeyDown(VK_RETURN, 1, 0);
  auto paths = Paths();
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_TRUE(paths[0]->m_closed);
  ASSERT_EQ(paths[0]->m_points.size(), 9u);
  EXPECT_EQ(paths[0]->m_kinds[0], kNodeMove);
  for (size_t i = 1; i < 9; ++i) EXPECT_EQ(paths[0]->m_kinds[i], kNodeLine);
  EXPECT_EQ(paths[0]->m_points[4], CPoint(30000, 0));
  EXPECT_EQ(paths[0]->m_points[8], CPoint(0, 0));
  EXPECT_EQ(tool().m_pending, 0);
  // Still shown and Enter again adds a second, identical arrow.
  EXPECT_EQ(tool().m_hidden, 0);
  view->OnKeyDown(VK_RETURN, 1, 0);
  paths = Paths();
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0]->m_points, paths[1]->m_points);
  doc.Undo(view.get());
  doc.Undo(view.get());
  EXPECT_EQ(doc.StoreToBytes(), before);
}

TEST_F(ArrowToolTest, PressWithoutDragCollapsesAndEnterAddsNothing) {
  const CPoint p = Dev(4000, 3000);
  view->OnLButtonDown(MK_LBUTTON, p.x, p.y);
  view->OnLButtonUp(0, p.x, p.y);
  for (const CPoint& v : Vertices()) EXPECT_EQ(v, CPoint(4000, 3000));
  view->OnKeyDown(VK_RETURN, 1, 0);
  EXPECT_TRUE(Paths().empty());
  // The tip of a collapsed arrow stays collapsed.
  tool().DragHandle(4, CPoint(9000, 9000));
  for (const CPoint& v : Vertices()) EXPECT_EQ(v, CPoint(4000, 3000));
}

TEST_F(ArrowToolTest, LeavingTheToolAddsThePendingArrowOnce) {
  Drag({0, 0}, {30000, 0});
  SetCurrentTool(view.get(), nullptr, kToolSel, TRUE);
  EXPECT_EQ(Paths().size(), 1u);
  SetCurrentTool(view.get(), nullptr, kToolArrow, TRUE);
  tool().ResetShape(1);
  SetCurrentTool(view.get(), nullptr, kToolSel, TRUE);
  EXPECT_EQ(Paths().size(), 1u);
}

TEST_F(ArrowToolTest, OverlayDrawsTheOutlineAndEightHandlesOnlyWhenShown) {
  CRecordingDC dc;
  tool().DrawOverlay(view.get(), &dc, 10);
  EXPECT_TRUE(dc.Calls().empty());
  Drag({0, 0}, {30000, 0});
  CRecordingDC shown;
  tool().DrawOverlay(view.get(), &shown, 10);
  int polygons = 0, squares = 0;
  for (const auto& c : shown.Calls()) {
    if (c.name == "Polygon") ++polygons;
    if (c.name == "Rectangle") ++squares;
  }
  EXPECT_EQ(polygons, 1);
  EXPECT_EQ(squares, 8);
}

}  // namespace

}  // namespace arrow_tool_test
