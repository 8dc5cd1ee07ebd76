#include <gtest/gtest.h>

#include "tools/effects/tool_distortion.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace distortion_model_test {

namespace {

// A tool of its own per test, holding one envelope over (l, t, r, b).
struct Envelope {
  SToolDistortion tool;
  Envelope(int l, int t, int r, int b) { tool.LayStartBoxes(l, t, r, b); }
  SToolDistortion::DBox& box(int i) { return tool.m_boxes[static_cast<size_t>(i)]; }
};

TEST(DistortionModel, StartLayoutUsesTruncatedThirdsAndExactFarSides) {
  Envelope e(0, 0, 1000, 600);
  ASSERT_EQ(e.tool.m_boxes.size(), 4u);
  const int xs[4] = {0, 333, 666, 1000}, ys[4] = {0, 200, 400, 600};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(e.box(0).G(r, c), CPoint(xs[c], ys[r])) << r << "," << c;
  EXPECT_EQ(CRect(e.box(0).left, e.box(0).top, e.box(0).right, e.box(0).bottom), CRect(0, 0, 1000, 600));
  for (int i = 1; i < 4; ++i) EXPECT_EQ(e.box(i).G(3, 3), CPoint(0, 0));
}

// Straight edges: inner points at truncated thirds measured from the edge's
// first anchor, so one segment gets different points as row 0 and as row 3.
TEST(DistortionModel, StraighteningMeasuresFromTheFirstAnchorAndTruncatesTowardZero) {
  Envelope e(0, 0, 10, 10);
  e.tool.m_curvedEdges = 0;
  auto& g = e.box(0);
  g.G(0, 0) = CPoint(0, 0);
  g.G(0, 3) = CPoint(10, 0);
  g.G(3, 3) = CPoint(10, 0);
  g.G(3, 0) = CPoint(0, -10);
  e.tool.StraightenEdges();
  EXPECT_EQ(g.G(0, 1), CPoint(3, 0));
  EXPECT_EQ(g.G(0, 2), CPoint(6, 0));
  // Row 3 runs from G[3][3] = (10, 0) to G[3][0] = (0, -10).
  EXPECT_EQ(g.G(3, 2), CPoint(7, -3));
  EXPECT_EQ(g.G(3, 1), CPoint(4, -6));
  // Column 0 runs from G[3][0] = (0, -10) up to G[0][0] = (0, 0).
  EXPECT_EQ(g.G(2, 0), CPoint(0, -7));
  EXPECT_EQ(g.G(1, 0), CPoint(0, -4));
  // Column 3 from (10, 0) to (10, 0): both inner points on the anchor.
  EXPECT_EQ(g.G(1, 3), CPoint(10, 0));
  // A negative difference truncates toward zero: 0 → -10 gives -3 and -6.
  g.G(0, 3) = CPoint(-10, 0);
  e.tool.StraightenEdges();
  EXPECT_EQ(g.G(0, 1), CPoint(-3, 0));
  EXPECT_EQ(g.G(0, 2), CPoint(-6, 0));
}

TEST(DistortionModel, CurvedEdgesKeepTheirControlPointsAndOnlyTheInteriorMoves) {
  Envelope e(0, 0, 900, 900);
  auto& g = e.box(0);
  g.G(0, 1) = CPoint(300, -450);  // a bulge of the lower edge
  g.G(3, 2) = CPoint(611, 1200);
  const SToolDistortion::DBox before = g;
  e.tool.StraightenEdges();
  for (auto [r, c] : {std::pair{0, 1}, {0, 2}, {1, 3}, {2, 3}, {3, 2}, {3, 1}, {2, 0}, {1, 0}})
    EXPECT_EQ(g.G(r, c), before.G(r, c)) << r << "," << c;
  // Interior: x from its row, y from its column.
  EXPECT_EQ(g.G(1, 1), CPoint(300, -450 + (900 + 450) / 3));
  EXPECT_EQ(g.G(2, 2).x, 600);
  EXPECT_EQ(g.G(2, 2).y, 0 + 2 * ((1200 - 0) / 3));
}

TEST(DistortionModel, CornersDoNotEnterTheOneBoxInterior) {
  Envelope e(0, 0, 900, 900);
  e.tool.RecomputeInterior();
  const SToolDistortion::DBox before = e.box(0);
  e.box(0).G(0, 0) = CPoint(-5000, -7000);
  e.box(0).G(3, 3) = CPoint(8000, 9000);
  e.tool.RecomputeInterior();
  for (auto [r, c] : {std::pair{1, 1}, {1, 2}, {2, 1}, {2, 2}}) EXPECT_EQ(e.box(0).G(r, c), before.G(r, c));
}

TEST(DistortionModel, FourBoxInteriorKeepsEveryCopyEqualAndFollowsTheSideMiddles) {
  Envelope e(0, 0, 600, 300);
  e.tool.SetEightPoints(1);
  // Drag the middle of the upper side and of the right side.
  e.tool.SetLattice(6, 3, CPoint(420, 600));
  e.tool.SetLattice(3, 6, CPoint(900, 222));
  e.tool.RecomputeInterior();
  const CPoint centre = e.box(0).G(3, 3);
  EXPECT_EQ(e.box(1).G(3, 0), centre);
  EXPECT_EQ(e.box(2).G(0, 3), centre);
  EXPECT_EQ(e.box(3).G(0, 0), centre);
  // Centre: x from its row's ends, y from its column's ends, in sixths.
  EXPECT_EQ(centre, CPoint(0 + 3 * ((900 - 0) / 6), 0 + 3 * ((600 - 0) / 6)));
  for (int k = 0; k <= 3; ++k) {
    EXPECT_EQ(e.box(0).G(3, k), e.box(2).G(0, k));  // middle row, left half
    EXPECT_EQ(e.box(1).G(3, k), e.box(3).G(0, k));  // middle row, right half
    EXPECT_EQ(e.box(0).G(k, 3), e.box(1).G(k, 0));  // middle column, lower half
    EXPECT_EQ(e.box(2).G(k, 3), e.box(3).G(k, 0));  // middle column, upper half
  }
}

TEST(DistortionModel, LatticeInteriorStepsInTruncatedSixths) {
  struct Case {
    int width;
    int columns[7];
  };
  for (const Case& c : {Case{600, {0, 100, 200, 300, 400, 500, 600}}, Case{605, {0, 100, 200, 300, 400, 500, 605}}}) {
    Envelope e(0, 0, c.width, 300);
    e.tool.SetEightPoints(1);
    e.tool.RecomputeInterior();
    for (int row = 1; row <= 5; ++row)
      for (int col = 0; col <= 6; ++col)
        EXPECT_EQ(e.tool.Lattice(row, col).x, c.columns[col]) << c.width << " " << row << "," << col;
  }
}

TEST(DistortionModel, FourBoxStraighteningTouchesOnlyTheOuterHalfEdges) {
  Envelope e(0, 0, 600, 300);
  e.tool.SetEightPoints(1);
  e.tool.m_curvedEdges = 0;
  e.tool.SetLattice(0, 1, CPoint(77, -500));  // bent lower edge of box 0
  e.tool.SetLattice(6, 0, CPoint(0, 900));    // upper left anchor raised
  e.tool.StraightenEdges();
  EXPECT_EQ(e.tool.Lattice(0, 1), CPoint(100, 0));
  // Column 0 of box 2 runs from P(6, 0) = (0, 900) down to P(3, 0) = (0, 150).
  EXPECT_EQ(e.tool.Lattice(5, 0), CPoint(0, 900 - 250));
  EXPECT_EQ(e.tool.Lattice(4, 0), CPoint(0, 900 - 500));
}

TEST(DistortionModel, RingPositionsFollowRowMajorOrder) {
  EXPECT_EQ(SToolDistortion::RingPosition(4, false), (DistortionGridPos{1, 0}));
  EXPECT_EQ(SToolDistortion::RingPosition(7, false), (DistortionGridPos{2, 3}));
  EXPECT_EQ(SToolDistortion::RingPosition(11, false), (DistortionGridPos{3, 3}));
  EXPECT_EQ(SToolDistortion::RingPosition(8, true), (DistortionGridPos{1, 6}));
  EXPECT_EQ(SToolDistortion::RingPosition(11, true), (DistortionGridPos{3, 0}));
  EXPECT_EQ(SToolDistortion::RingPosition(16, true), (DistortionGridPos{5, 6}));
  EXPECT_EQ(SToolDistortion::RingPosition(20, true), (DistortionGridPos{6, 3}));
  EXPECT_EQ(SToolDistortion::RingPosition(24, true), DistortionGridPos{});
}

}  // namespace

}  // namespace distortion_model_test
