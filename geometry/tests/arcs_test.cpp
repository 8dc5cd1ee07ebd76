#include <gtest/gtest.h>

#include <cmath>

#include "geometry/scalcul.h"
#include "geometry/settings.h"

namespace {

TEST(CircleCenter, ThroughThreePoints) {
  CPoint c;
  int flag = 5;
  EXPECT_EQ(SCalcul::GetCircleCenter(&c, 0, 0, 10, 10, 20, 0, &flag), CPoint(10, 0));
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(SCalcul::GetCircleCenter(&c, 0, 0, 10, 0, 20, 0, &flag), CPoint(0, 0));
  EXPECT_EQ(flag, 1);
  // Nearly collinear: the centre lies beyond the 32-bit range.
  SCalcul::GetCircleCenter(&c, 0, 0, 1000000000, 1, 2000000000, 0, &flag);
  EXPECT_EQ(flag, 1);

  double x, y;
  EXPECT_EQ(SCalcul::GetCircleCenterD(1, 1, 1, 1, 5, 7, &x, &y), 1);  // P1 = P2: mid of P1, P3
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
  EXPECT_EQ(SCalcul::GetCircleCenterD(0, 0, 4, 2, 0, 0, &x, &y), 1);  // P1 = P3: mid of P1, P2
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 1);
  EXPECT_EQ(SCalcul::GetCircleCenterD(0, 0, 1, 1, 2, 2, &x, &y), 0);
  CPoint ci(7, 7);
  EXPECT_EQ(SCalcul::GetCircleCenterInt(0, 0, 1, 1, 2, 2, &ci), 0);
  EXPECT_EQ(ci, CPoint(7, 7));
  EXPECT_EQ(SCalcul::GetCircleCenterInt(0, 0, 5, 5, 11, 0, &ci), 1);
  EXPECT_EQ(ci, CPoint(5, 0));  // 5.5 truncated
}

TEST(CircleCenter, NudgeMovesMiddlePointOffTheLine) {
  CPoint p(50, 0);
  EXPECT_EQ(SCalcul::NudgeArcMidPoint(0, 0, &p, 100, 0), 1);
  EXPECT_EQ(p, CPoint(50, 50));  // vertical perpendicular: first try 50 up
  p = CPoint(0, 50);
  EXPECT_EQ(SCalcul::NudgeForCircle(0, 0, &p, 0, 100), 1);
  EXPECT_EQ(p, CPoint(50, 50));
  p = CPoint(0, 0);
  EXPECT_EQ(SCalcul::NudgeArcMidPoint(0, 0, &p, 100, 0), 0);  // P = A
  p = CPoint(50, 50);
  EXPECT_EQ(SCalcul::NudgeArcMidPoint(1, 1, &p, 1, 1), 0);  // A = B
  // Oblique chord: the point moves along the perpendicular, off the chord.
  p = CPoint(50, 50);
  EXPECT_EQ(SCalcul::NudgeArcMidPoint(0, 0, &p, 100, 100), 1);
  EXPECT_NE(SCalcul::CrossInt(0, 0, 100, 100, p.x, p.y), 0);
  EXPECT_EQ(p.x + p.y, 100);
}

TEST(AngleInArc, DirectionsAndWrap) {
  const struct {
    double a0, a1, v;
    int dir, r;
  } cases[] = {{3 * HALF_PI, HALF_PI, 0, 0, 1}, {HALF_PI, 3 * HALF_PI, 0, 0, 0}, {0, 1, 0.5, 2, 0},
               {1, 2, 1.5, 0, 1},               {1, 2, 2.5, 0, 0},               {2, 1, 1.5, 1, 1},
               {2, 1, 2.5, 1, 0},               {1, 2, 0.5, 1, 1},               {1, 1, 5, 0, 1},
               {1, 1, 5, 1, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(SCalcul::AngleInArc(c.a0, c.a1, c.v, c.dir), c.r) << c.a0 << " " << c.a1 << " " << c.v << " " << c.dir;
  }
  EXPECT_EQ(SCalcul::AngleInArcRange(1.5, 1, 2, 7), 1);  // any direction but 1 counts as counter-clockwise
  EXPECT_EQ(SCalcul::AngleInArcRange(1.5, 2, 1, 1), 1);
}

TEST(Arcs, NegligibleAndLength) {
  EXPECT_EQ(SCalcul::IsNegligibleArc(0, 0, 1000, 0, 1003, 4), 1);
  EXPECT_EQ(SCalcul::IsNegligibleArc(0, 0, 100000, 0, 100000, 900), 1);  // chord below 1/100 of the radius
  EXPECT_EQ(SCalcul::IsNegligibleArc(0, 0, 1000, 0, 0, 1000), 0);
  EXPECT_EQ(SCalcul::IsArcFlat(0, 0, 1000, 0, 1005, 5), 1);
  const double quarter = 50 * PI;
  EXPECT_NEAR(SCalcul::ArcLength(100, 0, 0, 0, 0, 100, 0), quarter, 1e-9);
  EXPECT_NEAR(SCalcul::ArcLength(100, 0, 0, 0, 0, 100, 1), 3 * quarter, 1e-9);
  EXPECT_NEAR(SCalcul::ArcLength(100, 0, 0, 0, 100, 0, 0), 4 * quarter, 1e-9);
  EXPECT_NEAR(SCalcul::ArcLength(100, 0, 0, 0, 100, 0, 1), 4 * quarter, 1e-9);
}

TEST(Arcs, AnglesAndMidPoints) {
  double r, a0, a1;
  SCalcul::GetArcAngles(0, 0, 100, 0, 0, 100, 0, &r, &a0, &a1);
  EXPECT_EQ(r, 100);
  EXPECT_NEAR(a0, 0, 1e-12);
  EXPECT_NEAR(a1, HALF_PI, 1e-12);
  SCalcul::GetArcAngles(0, 0, 100, 0, 0, 100, 1, &r, &a0, &a1);
  EXPECT_NEAR(a0, HALF_PI, 1e-12);
  EXPECT_NEAR(a1, TWO_PI, 1e-12);
  SCalcul::GetArcAngles(0, 0, 100, 0, 200, 0, 0, &r, &a0, &a1);
  EXPECT_EQ(a0, a1);  // equal angles: an empty sweep

  double cx, cy;
  SCalcul::GetArcThrough(0, 10, 10, 0, 0, -10, &cx, &cy, &r, &a0, &a1);  // clockwise half circle
  EXPECT_NEAR(cx, 0, 1e-9);
  EXPECT_NEAR(cy, 0, 1e-9);
  EXPECT_NEAR(r, 10, 1e-9);
  EXPECT_NEAR(a0, 3 * HALF_PI, 1e-9);
  EXPECT_NEAR(a1, HALF_PI + TWO_PI, 1e-9);
  SCalcul::GetArcThrough(0, 0, 1, 1, 2, 2, &cx, &cy, &r, &a0, &a1);
  EXPECT_EQ(r, 0);

  double x, y;
  EXPECT_EQ(SCalcul::GetArcMidPoint(0, 0, 100, 0, 0, 100, 0, &x, &y), 1);
  EXPECT_NEAR(x, 100 * std::cos(PI / 4), 1e-9);
  EXPECT_NEAR(y, 100 * std::sin(PI / 4), 1e-9);
  SCalcul::GetArcMidPoint(0, 0, 100, 0, 0, 100, 1, &x, &y);
  EXPECT_NEAR(x, -100 * std::cos(PI / 4), 1e-9);
  EXPECT_NEAR(y, -100 * std::sin(PI / 4), 1e-9);

  SCalcul::GetArcMidPointD(0, 0, 100, 0, &x, &y, 0, 100, 0);
  EXPECT_NEAR(x, 70.710678, 1e-5);
  EXPECT_NEAR(y, 70.710678, 1e-5);
  SCalcul::GetArcMidPointD(0, 0, 100, 0, &x, &y, 0, 100, 1);
  EXPECT_NEAR(x, -70.710678, 1e-5);
  EXPECT_NEAR(y, -70.710678, 1e-5);
  SCalcul::GetArcMidPointD(0, 0, 100, 0, &x, &y, 200, 0, 0);  // equal angles give S
  EXPECT_NEAR(x, 100, 1e-9);
  EXPECT_NEAR(y, 0, 1e-9);

  CPoint m;
  EXPECT_EQ(SCalcul::GetArcMidPointThrough(100, 0, 71, 71, 0, 100, &m), 1);
  EXPECT_NEAR(m.x, 71, 1);
  EXPECT_NEAR(m.y, 71, 1);
  EXPECT_EQ(SCalcul::GetArcMidPointThrough(0, 0, 1, 1, 2, 2, &m), 0);
}

TEST(Arcs, InnerEndPoints) {
  CPoint first, last;
  EXPECT_EQ(SCalcul::GetArcInnerEndPoints(0, 0, 1000, 0, 0, 1000, 0, 10, &first, &last), 1);
  EXPECT_EQ(first, CPoint(995, 100));  // 0.1 rad in: cos 0.1 * 1000 = 995.004, sin 0.1 * 1000 = 99.83
  EXPECT_EQ(last, CPoint(100, 995));
  EXPECT_EQ(SCalcul::GetArcInnerEndPoints(0, 0, 1000, 0, 995, 99, 0, 10, &first, &last), -1);
}

TEST(Arcs, PointAlongArc) {
  CPoint e(0, 100);
  EXPECT_EQ(SCalcul::PointAlongArc(100, 0, 0, 0, &e, 0, 200), 0);  // longer than the arc
  EXPECT_EQ(e, CPoint(0, 100));
  EXPECT_EQ(SCalcul::PointAlongArc(100, 0, 0, 0, &e, 0, 25 * PI), 1);
  EXPECT_EQ(e, CPoint(71, 71));
  e = CPoint(0, 100);
  EXPECT_EQ(SCalcul::ShortenArcByFraction(100, 0, 0, 0, &e, 0, 2), 1);
  EXPECT_EQ(e, CPoint(71, 71));
  e = CPoint(0, 100);
  EXPECT_EQ(SCalcul::ShortenArcByFraction(100, 0, 0, 0, &e, 0, 0), 0);
  EXPECT_EQ(SCalcul::PointAlongArc(0, 0, 0, 0, &e, 0, 1), 0);  // zero radius
}

TEST(Flatten, ArcByResolution) {
  CPointArray pts{{9, 9}};  // previous content is discarded
  EXPECT_EQ(SCalcul::FlattenArc(0, 0, 1000, 0, 0, 1000, 0, 10, pts), 17);
  ASSERT_EQ(pts.size(), 17u);
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(pts[k].x, SCalcul::Round(std::cos(k * 0.1) * 1000)) << k;
    EXPECT_EQ(pts[k].y, SCalcul::Round(std::sin(k * 0.1) * 1000)) << k;
  }
  EXPECT_EQ(pts[16], CPoint(0, 1000));

  // Clockwise the long way round: from 0 down to pi/2 - 2pi.
  pts.clear();
  const int n = SCalcul::FlattenArc(0, 0, 1000, 0, 0, 1000, 1, 10, pts);
  EXPECT_EQ(n, static_cast<int>((3 * HALF_PI) / 0.1 + 1) + 1);
  EXPECT_EQ(pts.front(), CPoint(1000, 0));
  EXPECT_EQ(pts[1], CPoint(995, -100));
  EXPECT_EQ(pts.back(), CPoint(0, 1000));

  CPointArray small;
  EXPECT_EQ(SCalcul::FlattenArc(0, 0, 1000, 0, 1003, 4, 0, 10, small), 2);
  EXPECT_EQ(small, (CPointArray{{1000, 0}, {1003, 4}}));
}

TEST(Flatten, ArcByCount) {
  CPointArray pts;
  SCalcul::FlattenArcByCount(0, 0, 1000, 0, 1003, 4, 0, pts, 10);
  ASSERT_EQ(pts.size(), 10u);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(pts[i], CPoint(1000, 0));
  EXPECT_EQ(pts[9], CPoint(1003, 4));

  pts.clear();
  SCalcul::FlattenArcByCount(0, 0, 1000, 0, 0, 1000, 0, pts, 3);
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_EQ(pts[0], CPoint(1000, 0));
  EXPECT_EQ(pts[1], CPoint(707, 707));
  EXPECT_EQ(pts[2], CPoint(0, 1000));
  pts.clear();
  SCalcul::FlattenArcByCount(0, 0, 1000, 0, 0, 1000, 5, pts, 3);  // any non-zero flag runs clockwise
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_EQ(pts[1], CPoint(-707, -707));

  pts.clear();
  SCalcul::FlattenArcThroughByCount(0, 0, 1, 1, 2, 2, pts, 5);  // no circle: the two ends
  EXPECT_EQ(pts, (CPointArray{{0, 0}, {2, 2}}));
}

TEST(Flatten, ArcThroughThreePoints) {
  CPointArray pts;
  EXPECT_EQ(SCalcul::FlattenArcThrough(0, 0, 1, 1, 2, 2, 10, pts), 3);
  EXPECT_EQ(pts, (CPointArray{{0, 0}, {1, 1}, {2, 2}}));
  pts.clear();
  const int n = SCalcul::FlattenArcThrough(1000, 0, 707, 707, 0, 1000, 10, pts);
  EXPECT_EQ(n, static_cast<int>(pts.size()));
  EXPECT_EQ(n, 17);
  EXPECT_EQ(pts.back(), CPoint(0, 1000));
}

TEST(Flatten, CirclePointsAndStars) {
  CPoint c[4];
  EXPECT_EQ(SCalcul::GetCirclePoints(0, 0, 100, 0, c, 4), 4);
  EXPECT_EQ(c[0], CPoint(100, 0));
  EXPECT_EQ(c[1], CPoint(0, 100));
  EXPECT_EQ(c[2], CPoint(-100, 0));
  EXPECT_EQ(c[3], CPoint(0, -100));

  CPoint star[10];
  SCalcul::BuildStarPoints(0, 0, 0, 1000, star, 10);
  CPoint tips[5];
  SCalcul::GetCirclePoints(0, 0, 0, 1000, tips, 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(star[2 * i + 1], tips[i]);
    // Inner points lie on the inner circle of a regular pentagram (radius r * 0.381966).
    EXPECT_NEAR(std::hypot(star[2 * i].x, star[2 * i].y), 381.966, 2.0) << i;
  }
  // The first inner point lies between the fifth tip and the first.
  const double a = SCalcul::GetAngleInt(0, 0, star[0].x, star[0].y);
  EXPECT_NEAR(a, HALF_PI - TWO_PI / 10, 0.01);  // between 18 and 90 degrees

  CPoint star4[8];
  SCalcul::FlattenCircleStrokes(0, 0, 100, 0, star4, 8);
  EXPECT_EQ(star4[0], CPoint(100, 0));
  EXPECT_EQ(star4[2], CPoint(0, 100));
  for (int i = 1; i < 8; i += 2) EXPECT_LT(std::hypot(star4[i].x, star4[i].y), 100) << i;
}

TEST(Bounds, Arcs) {
  CRect r;
  SCalcul::GetArcBounds(&r, 0, 0, 1000, 0, 0, 1000, 0);
  EXPECT_EQ(r, CRect(0, 0, 1000, 1000));
  SCalcul::GetArcBounds(&r, 0, 0, 1000, 0, -1000, 0, 0);
  EXPECT_EQ(r.left, -1000);
  EXPECT_EQ(r.right, 1000);
  EXPECT_EQ(r.top, 0);
  EXPECT_GE(r.bottom, 980);  // ten samples miss the very top
  SCalcul::GetArcBoundsThrough(&r, 1000, 0, 707, 707, 0, 1000);
  EXPECT_EQ(r, CRect(0, 0, 1000, 1000));
}

TEST(Intersections, LineAndCircle) {
  CPoint p;
  // Vertical line x = 300 through a circle of radius 500: nearer the segment (300,0)-(300,1000) is the top.
  EXPECT_EQ(SCalcul::IntersectLineCircle(&p, 300, 0, 300, 1000, 0, 0, 500), CPoint(300, 400));
  EXPECT_EQ(SCalcul::IntersectLineCircle(&p, 300, -1000, 300, 0, 0, 0, 500), CPoint(300, -400));
  EXPECT_EQ(SCalcul::IntersectLineCircle(&p, 0, 300, 1000, 300, 0, 0, 500), CPoint(400, 300));
  EXPECT_EQ(SCalcul::IntersectLineCircle(&p, -1000, -1000, 0, 0, 0, 0, 1000 * std::sqrt(2.0)), CPoint(-1000, -1000));
  EXPECT_EQ(SCalcul::IntersectLineCircle(&p, 5, 5, 5, 5, 0, 0, 10), CPoint(0, 0));
}

TEST(Intersections, TwoCircles) {
  double x1, y1, x2, y2;
  EXPECT_EQ(SCalcul::IntersectCircles(0, 0, 5, 0, -8, 5, &x1, &y1, &x2, &y2), 2);
  EXPECT_NEAR(std::fabs(x1), 3, 1e-9);
  EXPECT_NEAR(y1, -4, 1e-9);
  EXPECT_NEAR(x2, -x1, 1e-9);
  EXPECT_NEAR(y2, -4, 1e-9);
  EXPECT_EQ(SCalcul::IntersectCircles(0, 0, 5, 20, 0, 5, &x1, &y1, &x2, &y2), 0);
  EXPECT_EQ(SCalcul::IntersectCircles(0, 0, 5, 0, 0, 7, &x1, &y1, &x2, &y2), 0);
  EXPECT_EQ(SCalcul::IntersectCircles(0, 0, 10, 1, 0, 2, &x1, &y1, &x2, &y2), 0);  // one inside the other
}

TEST(Intersections, CircleWithArcAndArcs) {
  double x1, y1, x2, y2;
  // Unit-less example: circle about (0,0) radius 5, arc about (0,-8) radius 5 from (5,-8) counter-clockwise to (-5,-8)
  // (the upper half): both crossings (+-3, -4) lie on it.
  EXPECT_EQ(SCalcul::IntersectCircleArc(0, 0, 5, 0, -8, 5, -8, -5, -8, 0, &x1, &y1, &x2, &y2), 2);
  // The lower half holds neither.
  EXPECT_EQ(SCalcul::IntersectCircleArc(0, 0, 5, 0, -8, -5, -8, 5, -8, 0, &x1, &y1, &x2, &y2), 0);
  // A quarter arc holding only the crossing with negative x: it moves to the first output.
  EXPECT_EQ(SCalcul::IntersectCircleArc(0, 0, 5, 0, -8, 0, -3, -5, -8, 0, &x1, &y1, &x2, &y2), 1);
  EXPECT_NEAR(x1, -3, 1e-9);
  EXPECT_NEAR(y1, -4, 1e-9);

  // Two arcs where only the second circle crossing lies on both.
  EXPECT_EQ(SCalcul::IntersectArcs(0, 0, -5, 0, 0, -5, 0, 0, -8, 0, -3, -5, -8, 0, &x1, &y1, &x2, &y2), 1);
  EXPECT_NEAR(x1, -3, 1e-9);
  EXPECT_NEAR(y1, -4, 1e-9);
  EXPECT_EQ(SCalcul::IntersectArcs(0, 0, 5, 0, 0, 5, 0, 0, -8, 0, -3, -5, -8, 0, &x1, &y1, &x2, &y2), 0);
}

TEST(Intersections, CircleAndSegment) {
  const struct {
    double px, py, qx, qy;
    CPointArray expected;
  } cases[] = {
      {-200, 0, 200, 0, {{100, 0}, {-100, 0}}},
      {0, -200, 0, 200, {{0, 100}, {0, -100}}},
      {0, 0, 200, 0, {{100, 0}}},
      {-200, 200, 200, -200, {{71, -71}, {-71, 71}}},
      {-200, 100, 200, 100, {}},  // tangent adds nothing
      {-200, 300, 200, 300, {}},
  };
  for (const auto& c : cases) {
    CPointArray pts;
    SCalcul::IntersectCircleSegment(0, 0, 100, c.px, c.py, c.qx, c.qy, pts);
    EXPECT_EQ(pts, c.expected) << c.px << "," << c.py;
  }
}

TEST(Intersections, ArcAndSegmentOrderedFromStart) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // Upper half circle counter-clockwise from (100,0) to (-100,0), cut by y = 50.
  EXPECT_EQ(SCalcul::IntersectArcSegment(100, 0, 0, 0, 0, -100, 0, -200, 50, 200, 50, &x1, &y1, &x2, &y2), 2);
  EXPECT_NEAR(x1, 86.6, 0.2);  // met first from the start
  EXPECT_NEAR(y1, 50, 0.2);
  EXPECT_NEAR(x2, -86.6, 0.2);
  EXPECT_NEAR(y2, 50, 0.2);
  // The same arc clockwise from (-100,0): the order flips... it is now the lower half.
  EXPECT_EQ(SCalcul::IntersectArcSegment(100, 0, 0, 0, 1, -100, 0, -200, 50, 200, 50, &x1, &y1, &x2, &y2), 0);
  // Clockwise from (-100,0) to (100,0) over the top: met first at negative x.
  EXPECT_EQ(SCalcul::IntersectArcSegment(-100, 0, 0, 0, 1, 100, 0, -200, 50, 200, 50, &x1, &y1, &x2, &y2), 2);
  EXPECT_LT(x1, 0);
  EXPECT_GT(x2, 0);
  // A segment that stops before the circle.
  EXPECT_EQ(SCalcul::IntersectArcSegment(100, 0, 0, 0, 0, -100, 0, -50, 50, 50, 50, &x1, &y1, &x2, &y2), 0);
  // Missing the circle.
  EXPECT_EQ(SCalcul::IntersectArcSegment(100, 0, 0, 0, 0, -100, 0, -200, 150, 200, 150, &x1, &y1, &x2, &y2), 0);
  // A full clockwise arc takes both crossings.
  EXPECT_EQ(SCalcul::IntersectArcSegment(100, 0, 0, 0, 1, 100, 0, -200, 50, 200, 50, &x1, &y1, &x2, &y2), 2);
}

TEST(Intersections, RotateSegmentVertical) {
  const struct {
    double x1, y1, x2, y2;
    double dirAfter;
  } cases[] = {{0, 5, 10, 5, HALF_PI}, {10, 5, 0, 5, 3 * HALF_PI}, {0, 0, 0, 10, HALF_PI}, {3, 3, 6, 6, HALF_PI},
               {6, 6, 3, 3, 3 * HALF_PI}};
  for (const auto& c : cases) {
    double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    SCalcul::RotateSegmentVertical(&x1, &y1, &x2, &y2, 1, 1);
    EXPECT_NEAR(x1, x2, 1e-9);
    EXPECT_NEAR(SCalcul::GetAngle(x1, y1, x2, y2), c.dirAfter, 1e-9);
    EXPECT_NEAR(std::hypot(x2 - x1, y2 - y1), std::hypot(c.x2 - c.x1, c.y2 - c.y1), 1e-9);
  }
}

}  // namespace
