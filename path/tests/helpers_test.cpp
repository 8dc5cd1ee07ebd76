// Small path helpers and the jigsaw template lines.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "geometry/scalcul.h"
#include "path/path.h"
#include "path/path_range_arc.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace helpers_test {

namespace {

std::unique_ptr<EPath> OwnedPath(std::vector<int> kinds, std::vector<CPoint> points) {
  auto p = std::make_unique<EPath>();
  p->m_kinds = std::move(kinds);
  p->m_points = std::move(points);
  p->RecalcBounds(1);
  return p;
}

}  // namespace

TEST(SegmentCrossingPoint, CasesFromTheTable) {
  struct Case {
    int s[8];
    int found;
    CPoint at;
  };
  const Case cases[] = {
      {{0, 0, 10, 10, 0, 10, 10, 0}, 1, CPoint(5, 5)},
      {{0, 0, 10, 0, 0, 1, 10, 1}, 0, CPoint()},        // parallel
      {{0, 0, 10, 0, 5, 0, 20, 0}, 0, CPoint()},        // collinear
      {{0, 0, 10, 10, 10, 10, 20, 0}, 1, CPoint(10, 10)},  // shared end
      {{0, 0, 10, 10, 0, 5, 4, 5}, 0, CPoint()},        // stops short
      {{0, 0, 3, 1, 0, 1, 3, 0}, 1, CPoint(2, 1)},      // (1.5, 0.5): halves away from zero
      {{0, 0, -3, -1, 0, -1, -3, 0}, 1, CPoint(-2, -1)},
  };
  for (const Case& c : cases) {
    CPoint at(-99, -99);
    EXPECT_EQ(EPath::SegmentCrossingPoint(c.s[0], c.s[1], c.s[2], c.s[3], c.s[4], c.s[5], c.s[6], c.s[7], &at),
              c.found);
    if (c.found) {
      EXPECT_EQ(at, c.at);
    }
  }
}

// Against a plain parametric crossing on random segments.
TEST(SegmentCrossingPoint, AgreesWithTheParametricCrossing) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(-20000, 20000);
  int crossings = 0;
  for (int i = 0; i < 5000; ++i) {
    const long double x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
    const long double x3 = coord(rng), y3 = coord(rng), x4 = coord(rng), y4 = coord(rng);
    const long double den = (x2 - x1) * (y4 - y3) - (y2 - y1) * (x4 - x3);
    CPoint at;
    const int got = EPath::SegmentCrossingPoint(int(x1), int(y1), int(x2), int(y2), int(x3), int(y3), int(x4),
                                                int(y4), &at);
    if (den == 0) {
      EXPECT_EQ(got, 0);
      continue;
    }
    const long double t = ((x3 - x1) * (y4 - y3) - (y3 - y1) * (x4 - x3)) / den;
    const long double u = ((x3 - x1) * (y2 - y1) - (y3 - y1) * (x2 - x1)) / den;
    const bool crosses = t >= 0 && t <= 1 && u >= 0 && u <= 1;
    ASSERT_EQ(got, crosses ? 1 : 0) << i;
    if (!crosses) continue;
    ++crossings;
    EXPECT_LE(std::fabs(double(at.x - (x1 + t * (x2 - x1)))), 0.5 + 1e-6);
    EXPECT_LE(std::fabs(double(at.y - (y1 + t * (y2 - y1)))), 0.5 + 1e-6);
  }
  EXPECT_GT(crossings, 500);
}

TEST(LastSegmentAngle, LinesOnlyAndThreePoints) {
  EXPECT_NEAR(OwnedPath({0, 1, 1}, {CPoint(0, 0), CPoint(10, 0), CPoint(10, 10)})->GetLastSegmentAngle(),
              std::acos(-1.0) / 2, 1e-9);
  EXPECT_NEAR(OwnedPath({0, 1, 1}, {CPoint(0, 0), CPoint(10, 0), CPoint(10, -10)})->GetLastSegmentAngle(),
              3 * std::acos(-1.0) / 2, 1e-9);
  EXPECT_EQ(OwnedPath({0, 1}, {CPoint(0, 0), CPoint(10, 10)})->GetLastSegmentAngle(), 0.0);
  EXPECT_EQ(OwnedPath({0, 1, 2}, {CPoint(0, 0), CPoint(10, 0), CPoint(20, 5), CPoint(30, 5), CPoint(40, 0)})
                ->GetLastSegmentAngle(),
            0.0);
  EXPECT_EQ(OwnedPath({0, 1, 3}, {CPoint(0, 0), CPoint(1000, 0), CPoint(0, 0), CPoint(0, 0), CPoint(0, 1000)})
                ->GetLastSegmentAngle(),
            0.0);
}

// A quadratic becomes the cubic that draws the same curve.
TEST(QuadraticsToCubics, SameCurveOtherKindsKept) {
  auto path = OwnedPath({0, 4, 1, 4}, {CPoint(0, 0), CPoint(300, 600), CPoint(600, 0), CPoint(900, 0),
                                    CPoint(1200, -900), CPoint(1500, 0)});
  EPath& p = *path;
  p.ConvertQuadraticsToCubics();
  ASSERT_EQ(p.m_kinds, (std::vector<int>{0, 2, 1, 2}));
  ASSERT_EQ(p.m_points.size(), 1u + 3 + 1 + 3);
  EXPECT_EQ(p.m_points[1], CPoint(200, 400));
  EXPECT_EQ(p.m_points[2], CPoint(400, 400));
  EXPECT_EQ(p.m_points[3], CPoint(600, 0));
  EXPECT_EQ(p.m_points[5], CPoint(1100, -600));
  EXPECT_EQ(p.m_points[6], CPoint(1300, -600));
  // Both curves pass the same points: the quadratic's at t, the cubic's at t.
  for (double t : {0.25, 0.5, 0.75}) {
    const double s = 1 - t;
    const double qx = s * s * 0 + 2 * s * t * 300 + t * t * 600, qy = 2 * s * t * 600;
    const double cx = 3 * s * s * t * 200 + 3 * s * t * t * 400 + t * t * t * 600;
    const double cy = 3 * s * s * t * 400 + 3 * s * t * t * 400;
    EXPECT_NEAR(cx, qx, 1.0);
    EXPECT_NEAR(cy, qy, 1.0);
  }
}

// The arc is found by node (n or n + 1) whatever precedes it: a curve before
// it shifts the point indices, not the node numbers.
TEST(SplitArcBeforeEnd, EndsTheArcEarlyWithALine) {
  // Move, a cubic, then a quarter circle about (0, 0) from (1000, 0) to (0, 1000), counter-clockwise.
  auto make = [] {
    return OwnedPath({0, 2, 3}, {CPoint(3000, 0), CPoint(2500, 100), CPoint(1500, 100), CPoint(1000, 0),
                                CPoint(0, 0), CPoint(0, 0), CPoint(0, 1000)});
  };
  for (int n : {1, 2}) {
    SCOPED_TRACE(n);
    auto path = make();
    EPath& p = *path;
    EXPECT_EQ(p.SplitArcBeforeEnd(n, 0, 500.0), 0);
    ASSERT_EQ(p.m_kinds, (std::vector<int>{0, 2, 3, 1}));
    ASSERT_EQ(p.m_points.size(), 8u);
    const CPoint early = p.m_points[6];
    EXPECT_NEAR(std::hypot(early.x, early.y), 1000.0, 1.5);
    // 0.5 radian of the circle before the old end.
    EXPECT_NEAR(std::hypot(early.x - 0.0, early.y - 1000.0), 2000 * std::sin(0.25), 2.0);
    EXPECT_GT(early.x, 0);
    EXPECT_EQ(p.m_points[7], CPoint(0, 1000));
  }
  // No arc at n or n + 1, or an arc shorter than the length: unchanged.
  auto before = make();
  auto p = make();
  p->SplitArcBeforeEnd(0, 0, 500.0);
  EXPECT_EQ(p->m_kinds, before->m_kinds);
  p->SplitArcBeforeEnd(2, 0, 2000.0);
  EXPECT_EQ(p->m_points, before->m_points);
}

namespace {

struct Extent {
  int left, bottom, right, top;
};

Extent ExtentOf(const EPath& p) {
  Extent e{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const CPoint& q : p.m_points) {
    e.left = std::min(e.left, q.x);
    e.right = std::max(e.right, q.x);
    e.bottom = std::min(e.bottom, q.y);
    e.top = std::max(e.top, q.y);
  }
  return e;
}

}  // namespace

// n x n pieces: n - 1 row lines, n - 1 column lines and a frame that is the
// target; every line lies in the frame.
TEST(JigsawLines, RowsColumnsAndFrameInTheTarget) {
  const CRect target = ElemRect(1000, 2000, 61000, 32000);
  for (int pieces : {2, 4, 5, 8}) {
    SCOPED_TRACE(pieces);
    EPath scratch;
    std::vector<EPath*> lines;
    scratch.BuildJigsawLines(pieces, pieces, target, lines);
    const int even = pieces / 2 * 2;
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(2 * (even - 1) + 1));
    const EPath* frame = lines.back();
    EXPECT_TRUE(frame->m_closed);
    const Extent f = ExtentOf(*frame);
    EXPECT_EQ(f.left, 1000);
    EXPECT_EQ(f.bottom, 2000);
    EXPECT_EQ(f.right, 61000);
    EXPECT_EQ(f.top, 32000);
    std::vector<int> rowY, columnX;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      const Extent e = ExtentOf(*lines[i]);
      EXPECT_FALSE(lines[i]->m_closed);
      EXPECT_GE(e.left, 1000);
      EXPECT_LE(e.right, 61000);
      EXPECT_GE(e.bottom, 2000);
      EXPECT_LE(e.top, 32000);
      const bool row = i < static_cast<std::size_t>(even - 1);
      // Rows run across, columns down; each set steps one way.
      if (row) {
        EXPECT_GT(e.right - e.left, e.top - e.bottom);
        rowY.push_back(e.bottom);
      } else {
        EXPECT_GT(e.top - e.bottom, e.right - e.left);
        columnX.push_back(e.left);
      }
      for (int k : lines[i]->m_kinds) EXPECT_TRUE(k == kNodeMove || k == kNodeBezier);
    }
    for (std::size_t i = 1; i < rowY.size(); ++i) EXPECT_GT(rowY[i], rowY[i - 1]);
    for (std::size_t i = 1; i < columnX.size(); ++i) EXPECT_GT(columnX[i], columnX[i - 1]);
    // The scratch path is left holding the tab line.
    EXPECT_EQ(scratch.m_kinds.size(), 1u + 12u * (even / 2));
    for (EPath* p : lines) delete p;
  }
}

// Successive row lines are mirror images: their tabs point the other way.
TEST(JigsawLines, SuccessiveRowsAreMirrorImages) {
  EPath scratch;
  std::vector<EPath*> lines;
  scratch.BuildJigsawLines(4, 4, ElemRect(0, 0, 100000, 100000), lines);
  ASSERT_EQ(lines.size(), 7u);
  const EPath& first = *lines[0];
  const EPath& second = *lines[1];
  ASSERT_EQ(first.m_points.size(), second.m_points.size());
  const Extent a = ExtentOf(first), b = ExtentOf(second);
  // Mirror across a horizontal line: the highest point of one sits where
  // the other has its lowest, relative to the baseline at the ends.
  const int baseA = first.m_points.front().y, baseB = second.m_points.front().y;
  EXPECT_NEAR(a.top - baseA, baseB - b.bottom, 3);
  EXPECT_NEAR(baseA - a.bottom, b.top - baseB, 3);
  for (EPath* p : lines) delete p;
}

namespace {

SElemParameters Pattern(double size, const char* digits, const char* sides, const char* shapes) {
  SElemParameters p;
  p.value = size;
  p.text1 = digits;
  p.text2 = sides;
  p.text3 = shapes;
  return p;
}

std::unique_ptr<EPath> Line(CPoint a, CPoint b) {
  auto p = std::make_unique<EPath>();
  p->m_kinds = {kNodeMove, kNodeLine};
  p->m_points = {a, b};
  p->RecalcBounds(1);
  return p;
}

double Dist(CPoint a, CPoint b) { return std::hypot(double(a.x - b.x), double(a.y - b.y)); }

}  // namespace

// Pointed teeth along a line: bases just over four step units, apex half the
// base away on the side the pattern asks.
TEST(ScissorEdge, TeethAlongALineOnTheAskedSide) {
  struct Case {
    const char* sides;
    int firstSign;  // side of the first tooth's apex (left of travel is up)
    bool alternate;
  };
  for (const Case& c : {Case{"11", 1, false}, Case{"00", -1, false}, Case{"01", 1, true}}) {
    SCOPED_TRACE(c.sides);
    auto line = Line(CPoint(0, 0), CPoint(20000, 0));
    std::unique_ptr<EPath> edge(line->BuildScissorEdge(Pattern(4000, "44", c.sides, "22")));
    ASSERT_NE(edge, nullptr);
    EXPECT_FALSE(edge->m_closed);
    ASSERT_GE(edge->m_kinds.size(), 1u + 2 * 15);
    ASSERT_EQ((edge->m_kinds.size() - 1) % 2, 0u);
    int sign = c.firstSign;
    for (std::size_t t = 0; 2 * t + 2 < edge->m_points.size(); ++t) {
      EXPECT_EQ(edge->m_kinds[1 + 2 * t], kNodeLine);
      const CPoint base0 = edge->m_points[2 * t];
      const CPoint apex = edge->m_points[2 * t + 1];
      const CPoint base1 = edge->m_points[2 * t + 2];
      const double base = Dist(base0, base1);
      EXPECT_GT(base, 1000.0);
      EXPECT_LT(base, 1000.0 + 2 * 134);
      EXPECT_EQ(base0.y, 0);
      EXPECT_EQ(base1.y, 0);
      EXPECT_NEAR(apex.y, sign * base / 2, 2.0) << "tooth " << t;
      EXPECT_NEAR(apex.x, (base0.x + base1.x) / 2.0, 2.0);
      if (c.alternate) sign = -sign;
    }
    EXPECT_LE(edge->m_points.back().x, 20000);
    EXPECT_GT(edge->m_points.back().x, 20000 - 1000 - 134);
  }
}

// Rounded bumps around a closed square, lengths 2, 6, 8 step units in turn
// (reading starts at the second digit), closed by one more bump.
TEST(ScissorEdge, RoundedBumpsAroundAClosedPath) {
  auto square = std::make_unique<EPath>();
  square->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
  square->m_points = {CPoint(0, 0), CPoint(0, 20000), CPoint(20000, 20000), CPoint(20000, 0), CPoint(0, 0)};
  square->m_closed = 1;
  square->RecalcBounds(1);
  const double unit = 4000 / 16.0;
  std::unique_ptr<EPath> edge(square->BuildScissorEdge(Pattern(4000, "826", "111", "000")));
  ASSERT_NE(edge, nullptr);
  EXPECT_TRUE(edge->m_closed);
  for (std::size_t i = 1; i < edge->m_kinds.size(); ++i) EXPECT_EQ(edge->m_kinds[i], kNodeBezier);
  EXPECT_EQ(edge->m_points.back(), edge->m_points.front());
  const double lengths[] = {2, 6, 8};
  // The bumps of the first side (before the first corner) run in turn.
  for (std::size_t b = 0; b < 6; ++b) {
    const CPoint s = edge->m_points[3 * b];
    const CPoint e = edge->m_points[3 * b + 3];
    const double chord = Dist(s, e);
    if (e.y >= 19000) break;
    EXPECT_GT(chord, lengths[b % 3] * unit) << b;
    EXPECT_LT(chord, lengths[b % 3] * unit + 2 * 134) << b;
    // Left of the upward travel: the controls lie at x < 0.
    EXPECT_LT(edge->m_points[3 * b + 1].x, 0) << b;
  }
}

TEST(ScissorEdge, PatternsOfOtherLengthsGiveNothing) {
  auto line = Line(CPoint(0, 0), CPoint(20000, 0));
  EXPECT_EQ(line->BuildScissorEdge(Pattern(4000, "44", "1", "22")), nullptr);
  EXPECT_EQ(line->BuildScissorEdge(Pattern(4000, "44", "11", "222")), nullptr);
  EXPECT_EQ(line->BuildScissorEdge(Pattern(4000, "", "", "")), nullptr);
  // A digit 0 steps to the next point of the split line.
  std::unique_ptr<EPath> edge(line->BuildScissorEdge(Pattern(4000, "0", "1", "1")));
  ASSERT_NE(edge, nullptr);
  for (std::size_t i = 1; i < edge->m_points.size(); ++i)
    EXPECT_LE(Dist(edge->m_points[i - 1], edge->m_points[i]), 2 * 134.0);
  EXPECT_EQ(line->FindPointBeyond(0, 30000), -1);
  EXPECT_EQ(line->FindPointBeyond(0, 100), 1);
}

// A run of points becomes one arc node: its slots hold the run's first point,
// the direction and the run's last point; runs that are empty, reversed or
// outside the path leave it as it was.
TEST(ReplaceRangeByArc, RunBecomesOneArcNodeAndBadRunsChangeNothing) {
  const std::vector<CPoint> pts = {{0, 0}, {100, 0}, {200, 50}, {300, 100}, {400, 100}, {500, 0}};
  const std::vector<int> kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
  {
    auto p = OwnedPath(kinds, pts);
    ReplaceRangeByArc(*p, 2, 4, 1, 2, 2);
    EXPECT_EQ(p->m_kinds, (std::vector<int>{kNodeMove, kNodeLine, kNodeArc, kNodeLine}));
    EXPECT_EQ(p->m_points,
              (std::vector<CPoint>{{0, 0}, {100, 0}, {200, 50}, {1, 0}, {400, 100}, {500, 0}}));
  }
  {
    // The arc may go elsewhere than where the run was.
    auto p = OwnedPath(kinds, pts);
    ReplaceRangeByArc(*p, 1, 2, 0, 3, 4);
    EXPECT_EQ(p->m_kinds, (std::vector<int>{kNodeMove, kNodeLine, kNodeLine, kNodeArc, kNodeLine}));
    EXPECT_EQ(p->m_points,
              (std::vector<CPoint>{{0, 0}, {300, 100}, {400, 100}, {500, 0}, {100, 0}, {0, 0}, {200, 50}}));
  }
  struct Bad {
    int first, last, node, insert;
  };
  const Bad bad[] = {{3, 3, 1, 1}, {4, 2, 1, 1}, {-1, 2, 1, 1}, {2, 6, 1, 1}, {1, 3, 5, 1}, {1, 3, 1, 7},
                     {1, 3, -1, 1}, {1, 3, 1, -2}};
  for (const Bad& b : bad) {
    auto p = OwnedPath(kinds, pts);
    ReplaceRangeByArc(*p, b.first, b.last, 1, b.node, b.insert);
    EXPECT_EQ(p->m_kinds, kinds) << b.first << ".." << b.last;
    EXPECT_EQ(p->m_points, pts) << b.first << ".." << b.last;
  }
}

}  // namespace helpers_test
