// Offsets by distance, the offset outline, self-crossing splits and the
// result paths built from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "geometry/settings.h"
#include "offset/contour.h"
#include "offset/double_chemin.h"
#include "path/path.h"
#include "offset/tests/peer_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace offset_test {

namespace {

DoubleChemin Outline(const std::vector<std::pair<double, double>>& pts) {
  DoubleChemin d;
  int id = 0;
  for (const auto& [x, y] : pts) {
    CSuperAray v;
    v.x = x;
    v.y = y;
    v.id = id++;
    d.vertices.push_back(v);
  }
  d.nextId = id;
  d.ComputeBounds();
  return d;
}

// A counter-clockwise square started at its top-left vertex, as the callers start outlines.
DoubleChemin Square(double s) {
  DoubleChemin d = Outline({{0, s}, {0, 0}, {s, 0}, {s, s}, {0, s}});
  d.orientation = 0;
  return d;
}

std::set<std::pair<int, int>> Points(const DoubleChemin& d) {
  std::set<std::pair<int, int>> out;
  for (const CSuperAray& v : d.vertices) out.insert({static_cast<int>(std::lround(v.x)), static_cast<int>(std::lround(v.y))});
  return out;
}

}  // namespace

TEST(OffsetBy, NothingForDistancesOfZeroOrLess) {
  for (int d : {0, -5}) {
    DoubleChemin src = Square(1000), out;
    src.OffsetBy(0, out, d, 1, 200, 0);
    EXPECT_TRUE(out.vertices.empty());
    EXPECT_EQ(src.distance, 1.0);
  }
  DoubleChemin src = Square(1000), out;
  src.OffsetBy(0, out, 1, 1, 2, 0);
  EXPECT_FALSE(out.vertices.empty());
  EXPECT_EQ(src.distance, 1.0);
  src.OffsetBy(0, out, 7, 1, 2, 0);
  EXPECT_EQ(src.distance, 7.0);
}

TEST(OffsetBy, MiterOrChordAtTheCornersOfASquare) {
  // 100 out with a miter allowance of 200: the miter points (141 from the
  // corners) are within the limit of 300 and become the corners.
  DoubleChemin src = Square(1000), out;
  src.OffsetBy(0, out, 100, 1, 200, 0);
  EXPECT_TRUE(out.IsClosedLoop());
  const auto pts = Points(out);
  for (std::pair<int, int> c : {std::pair<int, int>{-100, -100}, {1100, -100}, {1100, 1100}, {-100, 1100}})
    EXPECT_TRUE(pts.count(c)) << c.first << "," << c.second;
  // At 50 the gap between the shifted segments is exactly 100: no join, and
  // each corner is cut by the chord between them.
  DoubleChemin src2 = Square(1000), out2;
  src2.OffsetBy(0, out2, 50, 1, 200, 0);
  const auto cut = Points(out2);
  EXPECT_TRUE(cut.count({1000, -50}));
  EXPECT_TRUE(cut.count({1050, 0}));
  EXPECT_FALSE(cut.count({1050, -50}));
}

TEST(OffsetBy, SpikesAreBevelledOrRounded) {
  // A 10-degree spike pointing right, tip at (10000, 0).
  const double h = 5 * M_PI / 180;
  auto spike = [&]() {
    DoubleChemin d = Outline({{0, 2000}, {0, -2000}, {10000 - 4000 / std::tan(h) * 0 + 0, -2000},
                              {10000, 0}, {10000 - 2000 / std::tan(h), 2000}, {0, 2000}});
    // Edges into and out of the tip at 5 degrees each side.
    d.vertices[2].x = 10000 - 2000 / std::tan(h);
    d.orientation = 0;
    return d;
  };
  DoubleChemin src = spike(), out;
  src.OffsetBy(0, out, 100, 1, 200, 0);
  double reach = 0;
  for (const CSuperAray& v : out.vertices) reach = std::max(reach, v.x);
  EXPECT_NEAR(reach, 10000 + 100, 15);  // the chord crosses the axis 100 beyond the tip

  // Round joins: one arc (at most 13 vertices sharing one arc id) or one
  // Bezier (at most 19 vertices sharing a Bezier id).
  for (int bezier : {0, 1}) {
    DoubleChemin s = spike(), o;
    s.OffsetBy(0, o, 100, 2, 200, bezier);
    std::map<int, int> curveIds;
    for (const CSuperAray& v : o.vertices)
      if (!v.IsPlainVertex()) {
        EXPECT_EQ(v.idKind, bezier ? kIdBezier : kIdArc);
        ++curveIds[v.id];
      }
    int tipJoin = 0;
    for (const CSuperAray& v : o.vertices)
      if (!v.IsPlainVertex() && v.x > 9900) tipJoin = std::max(tipJoin, curveIds[v.id]);
    EXPECT_GT(tipJoin, 0);
    EXPECT_LE(tipJoin, bezier ? 19 : 13);
  }
}

TEST(OffsetBy, ExactShiftAndConcaveCorners) {
  // A horizontal segment of 1000.6 offset by 50: shifted by exactly 50.
  DoubleChemin src = Outline({{0, 1000}, {0, 0}, {1000.6, 0}, {1000.6, 1000}, {0, 1000}}), out;
  src.orientation = 0;
  src.OffsetBy(0, out, 50, 1, 100, 0);
  EXPECT_TRUE(Points(out).count({500, -50}) || std::any_of(out.vertices.begin(), out.vertices.end(), [](const CSuperAray& v) {
                return std::fabs(v.y + 50) < 1e-9;
              }));
  // A concave corner on the offset side: the two shifted segments are cut
  // back to their crossing, with no separate start point left.
  DoubleChemin l = Outline({{0, 2000}, {0, 0}, {2000, 0}, {2000, 1000}, {1000, 1000}, {1000, 2000}, {0, 2000}}), lo;
  l.orientation = 0;
  l.OffsetBy(0, lo, 100, 1, 200, 0);
  const auto pts = Points(lo);
  EXPECT_TRUE(pts.count({1100, 1100}));  // the crossing of the two shifted segments
  EXPECT_FALSE(pts.count({1000, 1100}));
  EXPECT_FALSE(pts.count({1100, 1000}));
}

TEST(OffsetBy, InnerContourOfAnOutlineTooSmall) {
  DoubleChemin src = Square(1000), out;
  src.OffsetBy(1, out, 600, 1, 1200, 0);
  EXPECT_TRUE(out.vertices.empty());
}

TEST(ResultPaths, LoopsWithoutCrossingsAndTheSizeLimit) {
  struct Case {
    double side;
    std::size_t results;
  };
  for (const Case& c : {Case{100, 0}, Case{101, 1}, Case{5000, 1}}) {
    DoubleChemin src = Square(c.side), split = Square(c.side);
    EPathArray results;
    split.BuildResultPaths(0, results, 50, src, 1, 1);
    ASSERT_EQ(results.size(), c.results) << c.side;
    if (c.results) {
      EXPECT_TRUE(results[0]->m_closed);
      EXPECT_EQ(results[0]->m_points.size(), 5u);
      EXPECT_EQ(results[0]->m_classWord, 1);  // the outer-outline flag of an outward result
    }
  }
}

TEST(SelfCrossings, SquareFigureEightAndTwoCrossingsOnOneSegment) {
  DoubleChemin sq = Square(1000), split;
  EXPECT_EQ(sq.SplitAtSelfIntersections(split), 0);
  EXPECT_EQ(split.Count(), 5);
  EXPECT_EQ(split.vertices.back().x, split.vertices.front().x);
  EXPECT_EQ(split.vertices.back().y, split.vertices.front().y);

  DoubleChemin eight = Outline({{0, 0}, {1000, 1000}, {1000, 0}, {0, 1000}, {0, 0}}), s8;
  EXPECT_EQ(eight.SplitAtSelfIntersections(s8), 1);
  ASSERT_EQ(s8.Count(), 7);
  const int a = s8.FindFirstCrossing();
  ASSERT_GT(a, 0);
  const int b = s8.FindSamePoint(a);
  EXPECT_TRUE(s8.vertices[b].isCrossing);
  EXPECT_EQ(s8.FindSamePoint(b), a);
  EXPECT_EQ(s8.vertices[a].x, s8.vertices[b].x);
  EXPECT_NEAR(s8.vertices[a].x, 500, 1);

  // A long segment crossed twice: nearer first, a plain point between them.
  DoubleChemin two = Outline({{0, 0}, {3000, 0}, {3000, 1000}, {2000, 1000}, {2000, -1000}, {1000, -1000}, {1000, 1000},
                              {0, 1000}, {0, 0}}),
               s2;
  EXPECT_EQ(two.SplitAtSelfIntersections(s2), 2);
  std::vector<double> onFirst;
  for (int i = 1; i < s2.Count() && !(s2.vertices[i].x > 2999); ++i) onFirst.push_back(s2.vertices[i].x);
  ASSERT_EQ(onFirst.size(), 3u);
  EXPECT_NEAR(onFirst[0], 1000, 1);
  EXPECT_NEAR(onFirst[1], 1500, 1);
  EXPECT_NEAR(onFirst[2], 2000, 1);
  EXPECT_TRUE(s2.vertices[1].isCrossing);
  EXPECT_FALSE(s2.vertices[2].isCrossing);
  EXPECT_EQ(s2.vertices[2].id, s2.vertices[1].id);

  DoubleChemin empty, se;
  se.vertices.resize(2);
  EXPECT_EQ(empty.SplitAtSelfIntersections(se), 0);
  EXPECT_EQ(se.Count(), 2);
}

TEST(SelfCrossings, AConsumedOutlineSplitsAsACopyDoes) {
  // A long segment crossed twice and a figure eight, split from a copy and
  // from the outline itself (which is then left empty).
  const std::vector<std::vector<std::pair<double, double>>> shapes = {
      {{0, 0}, {3000, 0}, {3000, 1000}, {2000, 1000}, {2000, -1000}, {1000, -1000}, {1000, 1000}, {0, 1000}, {0, 0}},
      {{0, 0}, {1000, 1000}, {1000, 0}, {0, 1000}, {0, 0}}};
  for (const auto& shape : shapes) {
    DoubleChemin copied = Outline(shape), consumed = Outline(shape), fromCopy, fromConsumed;
    const int crossings = copied.SplitAtSelfIntersections(fromCopy);
    EXPECT_EQ(consumed.SplitAtSelfIntersections(fromConsumed, true), crossings);
    EXPECT_TRUE(consumed.vertices.empty());
    EXPECT_EQ(consumed.nextId, copied.nextId);
    ASSERT_EQ(fromConsumed.Count(), fromCopy.Count());
    for (int i = 0; i < fromCopy.Count(); ++i) {
      const CSuperAray& a = fromCopy.vertices[i];
      const CSuperAray& b = fromConsumed.vertices[i];
      EXPECT_EQ(a.x, b.x) << i;
      EXPECT_EQ(a.y, b.y) << i;
      EXPECT_EQ(a.id, b.id) << i;
      EXPECT_EQ(a.idKind, b.idKind) << i;
      EXPECT_EQ(a.isCrossing, b.isCrossing) << i;
      EXPECT_EQ(a.crossTurn, b.crossTurn) << i;
      EXPECT_EQ(a.origin, b.origin) << i;
      EXPECT_EQ(b.isUsed, 0) << i;
    }
    // Every crossing has exactly one twin at the same point, and the ids
    // the crossings take are fresh: none is an id of the outline's own.
    std::set<int> ownIds;
    for (const CSuperAray& v : Outline(shape).vertices) ownIds.insert(v.id);
    int seen = 0;
    for (int i = 0; i < fromConsumed.Count(); ++i) {
      const CSuperAray& v = fromConsumed.vertices[i];
      if (!v.isCrossing) continue;
      ++seen;
      EXPECT_FALSE(ownIds.count(v.id)) << i;
      int twins = 0;
      for (const CSuperAray& w : fromConsumed.vertices)
        if (&w != &v && w.isCrossing && w.x == v.x && w.y == v.y) ++twins;
      EXPECT_EQ(twins, 1) << i;
    }
    EXPECT_EQ(seen, 2 * crossings);
  }
}

TEST(LoadPath, NodeRecordsKeptAsAsked) {
  // A line, an arc (centre (2000, 1000), from (2000, 0) round to (2000, 2000))
  // and a cubic curve back to the start.
  auto p = std::make_unique<EPath>();
  p->m_kinds = {kNodeMove, kNodeLine, kNodeArc, kNodeBezier};
  p->m_points = {{0, 0}, {2000, 0}, {2000, 1000}, {0, 0}, {2000, 2000}, {1000, 2500}, {0, 1500}, {0, 0}};
  p->RecalcBounds(1);
  struct Case {
    DoubleChemin::NodeRecords keep;
    std::vector<int> kinds;  // of the records kept, in order
  };
  const Case cases[] = {{DoubleChemin::NodeRecords::kAll, {0, 1, 3, 2}},
                        {DoubleChemin::NodeRecords::kCurves, {3, 2}},
                        {DoubleChemin::NodeRecords::kNone, {}}};
  std::vector<std::pair<double, double>> firstVertices;
  for (const Case& c : cases) {
    DoubleChemin d;
    d.nodeRecords = c.keep;
    d.LoadPath(p.get(), 1.0, 1, 0, 0);
    std::vector<int> kinds;
    for (const DoubleChemin::SInfoStruct& r : d.segments) kinds.push_back(r.kind);
    EXPECT_EQ(kinds, c.kinds);
    // The vertices do not depend on which records are kept.
    std::vector<std::pair<double, double>> v;
    for (const CSuperAray& x : d.vertices) v.push_back({x.x, x.y});
    EXPECT_GT(v.size(), 10u);
    if (firstVertices.empty()) firstVertices = v;
    EXPECT_EQ(v, firstVertices);
  }
}

TEST(SelfCrossings, PerturbationOfALongOutlineStaysSmall) {
  std::vector<std::pair<double, double>> pts;
  for (int k = 0; k < 100000; ++k) pts.push_back({1000.0 * std::cos(k * 1e-4), 1000.0 * std::sin(k * 1e-4)});
  pts.push_back(pts.front());
  DoubleChemin d = Outline(pts), split;
  d.SplitAtSelfIntersections(split);
  for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
    ASSERT_LE(std::fabs(d.vertices[k].x - pts[k].first), 0.05);
    ASSERT_LE(std::fabs(d.vertices[k].y - pts[k].second), 0.05);
  }
}

TEST(SelfCrossings, SimplePathOfAFigureEight) {
  DoubleChemin eight = Outline({{0, 0}, {1000, 1000}, {1000, 0}, {0, 1000}, {0, 0}});
  eight.loadEndId = eight.nextId;
  EPathArray paths;
  EXPECT_EQ(eight.MakeSimplePath(paths), 1);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_TRUE(paths[0]->m_closed);
  DoubleChemin sq = Square(1000);
  EXPECT_EQ(sq.MakeSimplePath(paths), 0);
  EXPECT_EQ(paths.size(), 1u);
  std::vector<DoubleChemin> outs;
  DoubleChemin eight2 = Outline({{0, 0}, {1000, 1000}, {1000, 0}, {0, 1000}, {0, 0}});
  EXPECT_EQ(eight2.MakeSimpleOutline(outs), 1);
  ASSERT_EQ(outs.size(), 1u);
  EXPECT_GE(outs[0].Count(), 4);
}

TEST(OffsetOutline, CornersOnTheBisectors) {
  // A triangle: start corner, corners at v1 and v2, and the closing corner
  // equal to the start corner.
  DoubleChemin tri = Outline({{0, 10000}, {-8660, -5000}, {8660, -5000}, {0, 10000}}), out;
  tri.orientation = 0;
  ASSERT_EQ(out.OffsetOutline(tri, 1000, 1, 0), 1);
  ASSERT_EQ(out.Count(), 4);
  EXPECT_EQ(out.vertices.front().x, out.vertices.back().x);
  EXPECT_EQ(out.vertices.front().y, out.vertices.back().y);
  EXPECT_NEAR(out.vertices.front().y, 12000, 2);  // a 60-degree corner: d / sin 30 = 2000 above
  // Plain vertices keep their ids in the loop; the first takes a fresh one,
  // the closing corner the id of the source's last vertex.
  EXPECT_EQ(out.vertices[1].id, tri.vertices[1].id);
  EXPECT_EQ(out.vertices[2].id, tri.vertices[2].id);
  EXPECT_EQ(out.vertices[3].id, tri.vertices[3].id);
  EXPECT_EQ(out.vertices[0].id, tri.nextId + 1);

  DoubleChemin two = Outline({{0, 0}, {1000, 0}}), o2;
  EXPECT_EQ(o2.OffsetOutline(two, 100, 1, 0), 0);
  EXPECT_TRUE(o2.vertices.empty());
}

}  // namespace offset_test
