#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tools/effects/tool_distortion.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace distortion_warp_test {

namespace {

// The tensor-product Bézier patch written out with Bernstein polynomials,
// u and v measured from the left and top sides.
double Patch(const SToolDistortion::DBox& b, double u, double v, bool wantX) {
  auto bern = [](int i, double t) {
    const double s = 1.0 - t;
    const double k[4] = {s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};
    return k[i];
  };
  double sum = 0.0;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) sum += bern(r, v) * bern(c, u) * (wantX ? b.G(r, c).x : b.G(r, c).y);
  return sum;
}

// The rest layouts of a 600 × 300 source away from the origin map every point
// of a 21 × 21 grid onto itself, inside the source and 1000 units beyond it on
// every side: points before the left or lower side are extrapolated, not
// mirrored.
TEST(DistortionWarp, RestLayoutsAreTheIdentityInsideAndOutside) {
  const int l = 1000, t = 2000, r = 1600, b = 2300;
  for (int layout = 0; layout < 3; ++layout) {
    SToolDistortion tool;
    tool.LayStartBoxes(l, t, r, b);
    if (layout == 1) SToolDistortion::LayRoundedGrid(tool.m_boxes[0]);
    if (layout == 2) tool.SetEightPoints(1);
    for (int margin : {0, 1000}) {
      for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 20; ++j) {
          const int x = l - margin + (r - l + 2 * margin) * i / 20;
          const int y = t - margin + (b - t + 2 * margin) * j / 20;
          CPoint out;
          tool.WarpPoint(tool.FindBox(x, y), x, y, &out);
          EXPECT_LE(std::abs(out.x - x), 1) << layout << " (" << x << ", " << y << ")";
          EXPECT_LE(std::abs(out.y - y), 1) << layout << " (" << x << ", " << y << ")";
        }
    }
  }
}

TEST(DistortionWarp, SourceCornersLandExactlyOnTheCornerControlPoints) {
  SToolDistortion tool;
  tool.LayStartBoxes(0, 0, 600, 300);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> d(-5000, 5000);
  auto& g = tool.m_boxes[0];
  for (CPoint& p : g.points) p = CPoint(d(rng), d(rng));
  const std::pair<CPoint, CPoint> cases[] = {{CPoint(0, 0), g.G(0, 0)},
                                             {CPoint(600, 0), g.G(0, 3)},
                                             {CPoint(0, 300), g.G(3, 0)},
                                             {CPoint(600, 300), g.G(3, 3)}};
  for (const auto& [in, expected] : cases) {
    CPoint out;
    tool.WarpPoint(0, in.x, in.y, &out);
    EXPECT_EQ(out, expected);
  }
}

TEST(DistortionWarp, FollowsTheBezierPatchAndExtrapolatesOnBothSides) {
  SToolDistortion tool;
  tool.LayStartBoxes(-300, 100, 900, 700);
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> d(-4000, 4000);
  auto& g = tool.m_boxes[0];
  for (CPoint& p : g.points) p = CPoint(d(rng), d(rng));
  for (int x : {-1300, -300, 0, 311, 900, 1900})
    for (int y : {-900, 100, 433, 700, 1700}) {
      const double u = (x + 300) / 1200.0, v = (y - 100) / 600.0;
      const double ex = Patch(g, u, v, true), ey = Patch(g, u, v, false);
      CPoint out;
      tool.WarpPoint(0, x, y, &out);
      EXPECT_NEAR(out.x, ex, 0.5 + 1e-6) << x << "," << y;
      EXPECT_NEAR(out.y, ey, 0.5 + 1e-6) << x << "," << y;
    }
}

TEST(DistortionWarp, HalvesRoundUpward) {
  SToolDistortion tool;
  tool.LayStartBoxes(0, 0, 100, 100);
  auto& g = tool.m_boxes[0];
  for (CPoint& p : g.points) p = CPoint(0, 0);
  // At u = 1/2 on row 0: x = (G00 + 3 G01 + 3 G02 + G03) / 8.
  struct Case {
    int g03x;
    int expected;
  };
  for (const Case& c : {Case{20, 3}, Case{-20, -2}, Case{12, 2}, Case{-12, -1}}) {
    g.G(0, 3).x = c.g03x;
    CPoint out;
    tool.WarpPoint(0, 50, 0, &out);
    EXPECT_EQ(out.x, c.expected) << c.g03x / 8.0;
  }
}

// A horizontal line has a source of zero height: every point maps with v = 0,
// onto the envelope's lower edge, instead of dividing zero by zero.
TEST(DistortionWarp, ZeroHeightOrWidthSourceMapsThatAxisFromItsFirstSide) {
  SToolDistortion tool;
  tool.LayStartBoxes(0, 500, 600, 500);
  auto& g = tool.m_boxes[0];
  g.G(0, 1).y = 800;  // lower edge bent upward
  g.G(0, 2).y = 800;
  g.G(3, 3) = CPoint(9000, 9000);  // far side: must not enter
  CPoint out;
  tool.WarpPoint(0, 300, 500, &out);
  EXPECT_EQ(out, CPoint(300, 500 + 225));
  tool.WarpPoint(0, 0, 500, &out);
  EXPECT_EQ(out, CPoint(0, 500));

  tool.LayStartBoxes(200, 0, 200, 900);  // a vertical line
  auto& v = tool.m_boxes[0];
  v.G(1, 0).x = -100;
  v.G(2, 0).x = -100;
  tool.WarpPoint(0, 200, 450, &out);
  EXPECT_EQ(out, CPoint(200 - 225, 450));
}

struct FindCase {
  int x, y, box;
};

TEST(DistortionWarp, FindBoxSplitsThePlaneAlongTheMiddleLines) {
  SToolDistortion tool;
  tool.LayStartBoxes(0, 0, 600, 300);
  tool.SetEightPoints(1);
  const FindCase cases[] = {
      {100, 100, 0},   {400, 100, 1},   {100, 200, 2},  {400, 200, 3},
      {300, 100, 0},   // on the vertical middle line, lower half: the lower index
      {300, 150, 0},   // on both middle lines
      {450, 150, 1},   {150, 150, 0},   {300, 250, 2},
      {1000, 200, 3},  // beyond the right side, above the middle
      {1000, -500, 1}, {-500, 1000, 2}, {-500, -500, 0}, {600, 300, 3},
  };
  for (const FindCase& c : cases) EXPECT_EQ(tool.FindBox(c.x, c.y), c.box) << c.x << "," << c.y;
  tool.m_eightPoints = 0;
  for (const FindCase& c : cases) EXPECT_EQ(tool.FindBox(c.x, c.y), 0);
}

TEST(DistortionWarp, ABoxOutsideTheArrayIsRefused) {
  SToolDistortion tool;
  CPoint out;
  EXPECT_ANY_THROW(tool.WarpPoint(0, 1, 1, &out));
  tool.LayStartBoxes(0, 0, 10, 10);
  EXPECT_ANY_THROW(tool.WarpPoint(4, 1, 1, &out));
}

}  // namespace

}  // namespace distortion_warp_test
