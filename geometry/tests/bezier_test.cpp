#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "geometry/scalcul.h"
#include "geometry/settings.h"

namespace {

const CPoint kArch[4] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};

// The 20 samples of a cubic (the bounds of every curve read from a drawing)
// are the very points of the general evaluation at the same parameters: with
// 39 samples, every other one falls on k / 19. A point one unit off would
// change a drawing's bounds and so its saved bytes.
TEST(BezierEval, TwentyCubicSamplesAreThoseOfTheGeneralEvaluation) {
  std::uint32_t seed = 12345;
  auto next = [&seed](int range) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(2 * range + 1)) - range;
  };
  int checked = 0;
  for (int round = 0; round < 20000; ++round) {
    const int range = round % 3 == 0 ? 1000 : round % 3 == 1 ? 1000000 : 1000000000;
    CPoint c[4];
    for (CPoint& p : c) p = CPoint(next(range), next(range));
    CPoint twenty[20], general[39];
    EXPECT_EQ(SCalcul::EvalBezierPoints(c, 4, twenty, 20), 21);
    SCalcul::EvalBezierPoints(c, 4, general, 39);
    for (int k = 0; k < 20; ++k) {
      ASSERT_EQ(twenty[k], general[2 * k]) << "round " << round << " sample " << k;
      ++checked;
    }
    // Both ends are the end points themselves.
    ASSERT_EQ(twenty[0], c[0]);
    ASSERT_EQ(twenty[19], c[3]);
  }
  EXPECT_EQ(checked, 400000);
}

TEST(BezierEval, KnownPoints) {
  CPoint out[3];
  EXPECT_EQ(SCalcul::EvalBezierPoints(kArch, 4, out, 3), 4);
  EXPECT_EQ(out[0], CPoint(0, 0));
  EXPECT_EQ(out[1], CPoint(50, 75));
  EXPECT_EQ(out[2], CPoint(100, 0));
  CPoint two[2];
  EXPECT_EQ(SCalcul::EvalBezierPoints(kArch, 4, two, 2), 3);
  EXPECT_EQ(two[0], CPoint(0, 0));
  EXPECT_EQ(two[1], CPoint(100, 0));
  // Quadratic: (0,0) (100,200) (200,0) at t = 0.5 is (100, 100).
  const CPoint quad[3] = {{0, 0}, {100, 200}, {200, 0}};
  CPoint q[3];
  EXPECT_EQ(SCalcul::EvalBezierPoints(quad, 3, q, 3), 4);
  EXPECT_EQ(q[1], CPoint(100, 100));
  // Evaluation agrees with the plain Bernstein sum on both sides of t = 0.5.
  const CPoint c[4] = {{-300, 17}, {1234, -999}, {77, 4321}, {2000, 50}};
  CPoint s[11];
  SCalcul::EvalBezierPoints(c, 4, s, 11);
  for (int k = 0; k < 11; ++k) {
    const double t = k / 10.0, u = 1 - t;
    const double x = u * u * u * c[0].x + 3 * t * u * u * c[1].x + 3 * t * t * u * c[2].x + t * t * t * c[3].x;
    const double y = u * u * u * c[0].y + 3 * t * u * u * c[1].y + 3 * t * t * u * c[2].y + t * t * t * c[3].y;
    EXPECT_NEAR(s[k].x, x, 1.0) << k;
    EXPECT_NEAR(s[k].y, y, 1.0) << k;
    EXPECT_EQ(s[k].x, static_cast<int>(s[k].x));
  }
}

TEST(BezierEval, Bounds) {
  CRect r;
  SCalcul::GetBezierBounds(&r, 0, 0, 0, 100, 100, 100, 100, 0);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 100);
  EXPECT_GE(r.bottom, 74);
  EXPECT_LE(r.bottom, 75);
}

TEST(BezierSplit, AtParameter) {
  CPointArray pts;
  SCalcul::SplitBezierAt(0.5, 0, 0, 0, 100, 100, 100, 100, 0, pts, CPoint(50, 75));
  EXPECT_EQ(pts, (CPointArray{{0, 0}, {0, 50}, {25, 75}, {50, 75}, {75, 75}, {100, 50}, {100, 0}}));
  for (double t : {0.0, 1.0, -0.5, 1.5}) {
    CPointArray four;
    SCalcul::SplitBezier(t, 0, 0, 0, 100, 100, 100, 100, 0, four, CPoint(1, 1));
    EXPECT_EQ(four, (CPointArray{{0, 0}, {0, 100}, {100, 100}, {100, 0}})) << t;
  }
}

TEST(BezierSplit, NearestParameter) {
  double t = -1;
  SCalcul::NearestBezierParam(kArch, 100, 50, 75, &t);
  EXPECT_NEAR(t, 0.5, 0.011);
  // Nothing nearer than the first inner control point: 0.
  SCalcul::NearestBezierParameter(kArch, 100, 0, 100, &t);
  EXPECT_EQ(t, 0);
}

TEST(BezierSplit, AtSegmentCrossings) {
  // The arch crossed by the horizontal line y = 50 twice.
  CPointArray pts;
  EXPECT_EQ(SCalcul::SplitBezierAtSegment(kArch, -50, 50, 150, 50, pts), 1);
  ASSERT_EQ(pts.size(), 10u);  // P0 and three points per piece, three pieces
  EXPECT_EQ(pts.front(), CPoint(0, 0));
  EXPECT_EQ(pts.back(), CPoint(100, 0));
  EXPECT_NEAR(pts[3].y, 50, 1);
  EXPECT_NEAR(pts[6].y, 50, 1);
  EXPECT_LT(pts[3].x, pts[6].x);

  CPointArray none;
  EXPECT_EQ(SCalcul::SplitBezierAtSegment(kArch, -50, 90, 150, 90, none), 0);  // above the curve
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(SCalcul::SplitBezierAtSegment(kArch, 50000, 50000, 60000, 60000, none), 0);  // far away
  EXPECT_TRUE(none.empty());
}

TEST(BezierCircle, Crossings) {
  CPointArray pts;
  // Circle about the arch's start, radius 50: the arch crosses it once; a crossing
  // next to a sample is found by both chords that meet there (10-unit detour).
  const int n = SCalcul::IntersectCircleBezier(0, 0, 50, 0, 0, 0, 100, 100, 100, 100, 0, pts);
  EXPECT_EQ(n, static_cast<int>(pts.size()));
  ASSERT_GE(n, 1);
  for (const CPoint& p : pts) {
    EXPECT_NEAR(std::hypot(p.x, p.y), 50, 1.5);
    EXPECT_EQ(p, pts[0]);
  }
  pts.assign(1, CPoint(-1, -1));  // appends, and reports the array's size
  EXPECT_EQ(SCalcul::IntersectCircleBezier(0, 0, 500, 0, 0, 0, 100, 100, 100, 100, 0, pts), 1);
}

TEST(BezierSteps, DeviationCountStaysInRange) {
  const CPoint straight[4] = {{0, 0}, {10000, 0}, {20000, 0}, {30000, 0}};
  for (int q : {0, 1, 5, 20}) {
    const int n = SCalcul::GetBezierStepCount(straight, 4, 123, q, 1.0);
    EXPECT_GE(n, 6);
    EXPECT_LE(n, 300);
  }
  // Straight and long at resolution 1: q + 6 times the quality factor.
  EXPECT_EQ(SCalcul::GetBezierStepCount(straight, 4, 0, 5, 1.0), 11);
  EXPECT_EQ(SCalcul::GetBezierStepCount(straight, 4, 0, 10, 1.0), 32);  // 16 * 2
  // A short curve: the length rule decides, trunc(L) / 4 with L summed from the
  // second sample (29 here), clamped to at least 6.
  const CPoint tiny[4] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
  EXPECT_EQ(SCalcul::GetBezierStepCount(tiny, 4, 0, 5, 1.0), 7);
  const CPoint tinier[4] = {{0, 0}, {3, 0}, {6, 0}, {9, 0}};
  EXPECT_EQ(SCalcul::GetBezierStepCount(tinier, 4, 0, 5, 1.0), 6);
  const CPoint big[4] = {{0, 0}, {0, 3000000}, {3000000, 3000000}, {3000000, 0}};
  EXPECT_EQ(SCalcul::GetBezierStepCount(big, 4, 0, 30, 1.0), 300);
}

// A cubic's point at t by Bernstein's weights, summed from the far end as a
// polynomial in t / (1 - t) (or (1 - t) / t past the middle), truncated.
CPoint ReferencePoint(const CPoint* c, double t) {
  const double w[4] = {1, 3, 3, 1};
  double sx, sy, f;
  if (t <= 0.5) {
    const double u = 1 - t, r = t / u;
    sx = c[3].x;
    sy = c[3].y;
    for (int j = 3; j >= 1; --j) {
      sx = c[j - 1].x * w[j - 1] + r * sx;
      sy = c[j - 1].y * w[j - 1] + r * sy;
    }
    f = 1.0 * u * u * u;
  } else {
    const double r = (1 - t) / t;
    sx = c[0].x;
    sy = c[0].y;
    for (int j = 1; j <= 3; ++j) {
      sx = c[j].x * w[j] + r * sx;
      sy = c[j].y * w[j] + r * sy;
    }
    f = 1.0 * t * t * t;
  }
  return CPoint(static_cast<int>(sx * f), static_cast<int>(sy * f));
}

// The step count from 20 samples: the largest distance of a sample from the
// line through its neighbours, each taken by the mirrored-point distance.
int ReferenceStepCount(const CPoint* c, int quality, double resolution) {
  const int q = quality < 1 ? 1 : quality;
  CPoint s[20];
  for (int k = 0; k < 20; ++k) s[k] = ReferencePoint(c, static_cast<double>(k) / 19);
  double L = 0;
  for (int i = 1; i + 1 < 20; ++i)
    L += std::abs(static_cast<double>(s[i + 1].x) - s[i].x) + std::abs(static_cast<double>(s[i + 1].y) - s[i].y);
  double big = 0, last = 0;
  for (int i = 1; i <= 17; ++i) {
    const double d = SCalcul::DistancePointToLine(s[i + 1].x, s[i + 1].y, s[i].x, s[i].y, s[i + 2].x, s[i + 2].y);
    big = std::max(big, d);
    if (i == 17) last = d;
  }
  int n = last > 0.1 ? static_cast<int>(10 / (45 / big)) : q + 6;
  if (n < 1) n = 4;
  if (resolution != 0 && (L / resolution) / n < 15) n = static_cast<int>(L / resolution) / 4;
  else n = n * static_cast<int>((10 * q + 140) / 100);
  return std::clamp(n, 6, 300);
}

// Curves of every kind: small and huge, far from the origin, nearly
// straight, nearly vertical, folded back, and curves whose largest
// deviation falls on a whole step (a multiple of 4.5 units) or whose last
// deviation lies at 0.1.
std::vector<std::array<CPoint, 4>> AssortedCurves() {
  std::mt19937 rng(54);
  std::vector<std::array<CPoint, 4>> out;
  auto any = [&](int range) { return std::uniform_int_distribution<int>(-range, range)(rng); };
  for (int i = 0; i < 20000; ++i) {
    const int reach = std::array<int, 6>{30, 1000, 30000, 300000, 3000000, 100000000}[i % 6];
    const int spread = std::array<int, 5>{3, 50, 2000, 30000, 1000000}[(i / 6) % 5];
    const CPoint at(any(reach), any(reach));
    std::array<CPoint, 4> c;
    for (CPoint& p : c) p = CPoint(at.x + any(spread), at.y + any(spread));
    switch (i % 7) {
      case 0:  // on a line, a little off it
        for (int k = 1; k < 4; ++k) c[k] = CPoint(c[0].x + k * (c[3].x - c[0].x) / 3 + any(2), c[0].y + k * (c[3].y - c[0].y) / 3 + any(2));
        break;
      case 1:  // nearly vertical
        for (int k = 1; k < 4; ++k) c[k] = CPoint(c[0].x + any(1), c[0].y + k * spread);
        break;
      case 2:  // folded back on itself
        c[2] = c[0];
        c[3] = c[1];
        break;
      default:
        break;
    }
    out.push_back(c);
  }
  // A flat arch whose middle bulges by whole steps and half steps.
  for (int h = 0; h <= 400; ++h) out.push_back({CPoint(0, 0), CPoint(1000, h), CPoint(2000, h), CPoint(3000, 0)});
  for (int h = 0; h <= 60; ++h)
    for (int w : {57, 190, 1900})
      out.push_back({CPoint(0, 0), CPoint(w, h), CPoint(2 * w, h), CPoint(3 * w, 0)});
  return out;
}

TEST(BezierSteps, CubicPointsAndStepCountsAgreeWithTheMirroredDistances) {
  int checked = 0;
  for (const auto& c : AssortedCurves()) {
    for (int n : {2, 3, 12, 20, 99}) {
      std::vector<CPoint> got(static_cast<size_t>(n));
      SCalcul::EvalBezierPoints(c.data(), 4, got.data(), n);
      for (int k = 0; k < n; ++k)
        ASSERT_EQ(got[static_cast<size_t>(k)], ReferencePoint(c.data(), static_cast<double>(k) / (n - 1)))
            << c[0].x << "," << c[0].y << " " << c[1].x << "," << c[1].y << " " << c[2].x << "," << c[2].y << " "
            << c[3].x << "," << c[3].y << " n " << n << " k " << k;
    }
    for (int q : {0, 5, 10, 30})
      for (double resolution : {1.0, 10.0, 0.0}) {
        ASSERT_EQ(SCalcul::GetBezierStepCount(c.data(), 4, 0, q, resolution), ReferenceStepCount(c.data(), q, resolution))
            << c[0].x << "," << c[0].y << " " << c[1].x << "," << c[1].y << " " << c[2].x << "," << c[2].y << " "
            << c[3].x << "," << c[3].y << " q " << q << " resolution " << resolution;
        ++checked;
      }
  }
  EXPECT_GT(checked, 200000);
}

TEST(BezierSteps, TurnCount) {
  const CPoint straight[4] = {{0, 0}, {10000, 0}, {20000, 0}, {30000, 0}};
  EXPECT_EQ(SCalcul::GetBezierStepCountByTurn(straight, 4, 0), 7);  // q below 1 counts as 1: exactly q + 6
  EXPECT_EQ(SCalcul::GetBezierStepCountByTurn(straight, 4, 400), 406);  // no clamp on this road
  const CPoint arch[4] = {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
  const int n = SCalcul::GetBezierAngleError(arch, 4, 5);
  EXPECT_GE(n, 5);
  EXPECT_LE(n, 300);
  const CPoint bigArch[4] = {{0, 0}, {0, 10000}, {10000, 10000}, {10000, 0}};
  EXPECT_GT(SCalcul::GetBezierStepCountByTurn(bigArch, 4, 5), n);  // larger curves need more steps
}

TEST(BezierSteps, PlanRefusesShortCurves) {
  int e1 = 0, e2 = 0, e3 = 0, l1 = 0, l2 = 0, l3 = 0;
  const CPoint c[4] = {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};  // sampled length about 200 after /10
  EXPECT_EQ(SCalcul::PlanBezierSteps(c, 4, &e1, &e2, &e3, &l1, &l2, &l3, 100.0), -1);
  EXPECT_EQ(e1, -1);
  EXPECT_EQ(e2, -1);
  EXPECT_EQ(e3, -1);
  EXPECT_EQ(l1, -1);
  EXPECT_EQ(l2, -1);
  EXPECT_EQ(l3, -1);
  const int n = SCalcul::FindBezierSplit(c, 4, &e1, &e2, &e3, &l1, &l2, &l3, 1.0);
  EXPECT_GE(n, 4);
  EXPECT_LE(n, 300);
  EXPECT_GE(l1, 0);
}

TEST(BezierFlatten, FewPointsDropOnlyRepeats) {
  const CPoint tiny[4] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}};
  CPoint out[11];
  int n = 10, e1 = -1, e2 = -1, e3 = -1, l1 = -1, l2 = -1, l3 = -1;
  SCalcul::FlattenBezierAdaptive(tiny, 4, out, &n, &e1, &e2, &e3, &l1, &l2, &l3);
  std::set<std::pair<int, int>> seen;
  for (int i = 0; i < n; ++i) {
    if (i > 0) {
      EXPECT_NE(out[i], out[i - 1]);
    }
    seen.insert({out[i].x, out[i].y});
  }
  EXPECT_EQ(static_cast<int>(seen.size()), n);
  EXPECT_EQ(out[0], CPoint(0, 0));
  EXPECT_EQ(out[n - 1], CPoint(3, 1));
  EXPECT_LT(n, 10);
}

TEST(BezierFlatten, ThinsStraightRunsAndEndsAtLastControlPoint) {
  const CPoint line[4] = {{0, 0}, {10000, 0}, {20000, 0}, {30001, 0}};
  std::vector<CPoint> out(101);
  int n = 100, e1 = 200, e2 = 200, e3 = 200, l1 = 2, l2 = 2, l3 = 2;
  SCalcul::FlattenBezierAdaptive(line, 4, out.data(), &n, &e1, &e2, &e3, &l1, &l2, &l3);
  EXPECT_LT(n, 10);
  EXPECT_EQ(out[0], CPoint(0, 0));
  EXPECT_EQ(out[static_cast<size_t>(n - 1)], CPoint(30001, 0));

  const CPoint arch[4] = {{0, 0}, {0, 100000}, {100000, 100000}, {100000, 0}};
  n = 100;
  SCalcul::FlattenBezierAdaptive(arch, 4, out.data(), &n, &e1, &e2, &e3, &l1, &l2, &l3);
  EXPECT_GT(n, 10);  // a strong curve keeps many points
  EXPECT_LE(n, 101);
  EXPECT_EQ(out[static_cast<size_t>(n - 1)], CPoint(100000, 0));
}

TEST(BezierArcs, StraightCubicGivesStraightPiecesToTheEnd) {
  const CPoint line[4] = {{0, 0}, {100, 0}, {200, 0}, {300, 0}};
  CPointArray pts;
  EXPECT_EQ(SCalcul::BezierToArcs(line, 5.0, pts), 1);
  ASSERT_GE(pts.size(), 2u);
  for (size_t i = 0; i < pts.size(); i += 2) EXPECT_EQ(pts[i], CPoint(0, 0)) << i;  // only straight markers
  EXPECT_EQ(pts.back(), CPoint(300, 0));
}

TEST(BezierArcs, CurveBecomesArcsWithinTolerance) {
  const CPoint arch[4] = {{0, 0}, {0, 10000}, {10000, 10000}, {10000, 0}};
  CPointArray pts;
  EXPECT_EQ(SCalcul::FitArcsToBezier(arch, 50.0, pts), 1);
  CPoint prev(0, 0);
  int arcs = 0;
  size_t i = 0;
  while (i < pts.size()) {
    if (pts[i] == CPoint(1, 1)) {
      ASSERT_LE(i + 3, pts.size() - 1);
      const CPoint c = pts[i + 1], dir = pts[i + 2], end = pts[i + 3];
      EXPECT_EQ(dir, CPoint(1, 0));  // the arch turns clockwise
      EXPECT_NEAR(SCalcul::Distance(c.x, c.y, prev.x, prev.y), SCalcul::Distance(c.x, c.y, end.x, end.y), 2.0);
      prev = end;
      ++arcs;
      i += 4;
    } else {
      ASSERT_EQ(pts[i], CPoint(0, 0));
      prev = pts[i + 1];
      i += 2;
    }
  }
  EXPECT_GE(arcs, 1);
  EXPECT_EQ(prev, CPoint(10000, 0));
}

}  // namespace

namespace {

TEST(BezierFlatten, AnyDegree) {
  // 40 control points on a line: every sample stays on it, ends included.
  std::vector<CPoint> ctrl;
  for (int i = 0; i < 40; ++i) ctrl.push_back(CPoint(i * 100, 0));
  std::vector<CPoint> out(10);
  int n = 9, e1 = -1, e2 = -1, e3 = -1, l1 = -1, l2 = -1, l3 = -1;
  SCalcul::FlattenBezierAdaptive(ctrl.data(), 40, out.data(), &n, &e1, &e2, &e3, &l1, &l2, &l3);
  ASSERT_EQ(n, 9);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(out[static_cast<size_t>(i)].y, 0);
    EXPECT_NEAR(out[static_cast<size_t>(i)].x, 3900.0 * i / 8, 1.0) << i;
  }
  EXPECT_EQ(out[8], CPoint(3900, 0));
}

}  // namespace
