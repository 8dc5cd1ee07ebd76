// The working outline: its vertex list operations, loading a path into it
// and storing it back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "geometry/settings.h"
#include "offset/double_chemin.h"
#include "offset/tests/peer_support.h"
#include "path/path_settings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace outline_test {

namespace {

DoubleChemin Outline(const std::vector<std::pair<double, double>>& pts) {
  DoubleChemin d;
  for (const auto& [x, y] : pts) {
    CSuperAray v;
    v.x = x;
    v.y = y;
    d.vertices.push_back(v);
  }
  return d;
}

std::unique_ptr<EPath> PathOf(const std::vector<int>& kinds, const std::vector<CPoint>& points) {
  auto p = std::make_unique<EPath>();
  p->m_kinds = kinds;
  p->m_points = points;
  p->RecalcBounds(1);
  return p;
}

std::vector<int> Ids(const DoubleChemin& d) {
  std::vector<int> out;
  for (const CSuperAray& v : d.vertices) out.push_back(v.id);
  return out;
}

}  // namespace

TEST(Outline, TopVertexAndRotation) {
  DoubleChemin d = Outline({{0, 5}, {10, 5}, {3, 7}, {20, 7}, {5, 7}});
  EXPECT_EQ(d.FindTopVertex(), 4);
  EXPECT_EQ(Outline({{0, 5}, {10, 5}}).FindTopVertex(), 1);
  EXPECT_EQ(DoubleChemin().FindTopVertex(), 0);

  DoubleChemin closed = Outline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  for (int k : {0, 5}) {
    DoubleChemin c = closed;
    c.RotateStartTo(k);
    ASSERT_EQ(c.Count(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(c.vertices[i].x, closed.vertices[i].x);
  }
  DoubleChemin c = closed;
  c.RotateStartTo(4);  // the old last vertex
  EXPECT_EQ(c.vertices.front().x, 0);
  EXPECT_EQ(c.vertices.back().y, 0);
  c = closed;
  c.RotateStartTo(2);
  EXPECT_EQ(c.vertices.front().x, 10);
  EXPECT_EQ(c.vertices.front().y, 10);
  EXPECT_EQ(c.vertices.back().x, 10);
  EXPECT_EQ(c.vertices.back().y, 10);
  // The whole list: v2 v3 v4 v1 v2, turned in place without a copy beside it.
  const double rotated[5][2] = {{10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}};
  ASSERT_EQ(c.Count(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(c.vertices[i].x, rotated[i][0]) << i;
    EXPECT_EQ(c.vertices[i].y, rotated[i][1]) << i;
  }
  EXPECT_TRUE(c.scratch.empty());
  // Used flags belong to the positions, not to the vertices that move.
  c = closed;
  c.vertices[1].isUsed = 1;
  c.RotateStartTo(3);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(c.vertices[i].isUsed, i == 1 ? 1 : 0) << i;
  EXPECT_EQ(c.vertices[2].x, 10);  // the vertex that was flagged, now unflagged
  EXPECT_EQ(c.vertices[2].y, 0);
}

TEST(Outline, ClosingTwinsAndCopies) {
  DoubleChemin d = Outline({{0, 0}, {10, 0}, {0, 1}});
  d.nextId = 7;
  EXPECT_TRUE(d.CloseLoop());
  EXPECT_EQ(d.Count(), 4);
  EXPECT_EQ(d.vertices.back().id, 7);
  EXPECT_EQ(d.nextId, 8);
  EXPECT_FALSE(d.CloseLoop());
  DoubleChemin one = Outline({{3, 3}});
  EXPECT_FALSE(one.CloseLoop());
  EXPECT_EQ(one.Count(), 1);

  // A vertex whose only duplicate is vertex 0 answers 0, as "none" does.
  DoubleChemin t = Outline({{5, 5}, {1, 1}, {5, 5}, {2, 2}});
  EXPECT_EQ(t.FindSamePoint(2), 0);
  EXPECT_EQ(t.FindSamePoint(3), 0);
  EXPECT_EQ(t.FindSamePoint(0), 2);

  DoubleChemin o;
  o.orientation = 1;
  o.extrusionFlag = 1;
  std::unique_ptr<DoubleChemin> cl(o.Clone());
  EXPECT_EQ(cl->orientation, 0);
  EXPECT_EQ(cl->extrusionFlag, 0);

  // Copying a vertex array keeps the destination's used flags.
  std::vector<CSuperAray> to(2), from(3);
  to[0].isUsed = 1;
  from[1].isUsed = 1;
  from[2].isUsed = 1;
  from[2].x = 9;
  CopyVertexArray(to, from);
  EXPECT_EQ(to[0].isUsed, 1);
  EXPECT_EQ(to[1].isUsed, 0);
  EXPECT_EQ(to[2].isUsed, 0);
  EXPECT_EQ(to[2].x, 9);
}

TEST(Outline, CrossingCountsAndLinks) {
  DoubleChemin d = Outline({{0, 0}, {5, 5}, {9, 9}, {1, 1}, {5, 5}, {8, 8}, {0, 0}});
  d.vertices[1].isCrossing = d.vertices[4].isCrossing = 1;
  EXPECT_EQ(d.FindFirstCrossing(), 1);
  EXPECT_EQ(d.FindCrossingTwin(1), 4);
  EXPECT_EQ(d.FindCrossingTwin(4), 1);
  EXPECT_EQ(d.CountCrossingsBetween(0, 6), 2);
  EXPECT_EQ(d.CountCrossingsBetween(6, 2), 1);
  EXPECT_EQ(d.CountCrossingsBetween(0, 99), 0);
  int pos = 0, limit = 6;
  EXPECT_TRUE(d.NextCrossingLink(pos, limit));
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(limit, 4);
  EXPECT_EQ(Outline({{0, 0}}).FindFirstCrossing(), -1);
}

TEST(LoadPath, RectangleLinesAndMinimumStep) {
  auto r = PathOf({0, 1, 1, 1, 1}, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}});
  DoubleChemin d;
  d.LoadPath(r.get(), 1.0, 1, 0, 0);
  EXPECT_EQ(Ids(d), (std::vector<int>{-1, 0, 1, 2, 3}));
  EXPECT_EQ(d.segments.size(), 5u);
  EXPECT_EQ(d.loadEndId, 4);

  // A line end within 60 of the last vertex adds neither a vertex nor a record.
  struct Step {
    int dx;
    std::size_t vertices;
  };
  for (const Step& s : {Step{59, 2}, Step{60, 2}, Step{61, 3}}) {
    auto p = PathOf({0, 1, 1}, {{0, 0}, {s.dx, 0}, {5000, 0}});
    d.LoadPath(p.get(), 1.0, 0, 0, 0);
    EXPECT_EQ(d.vertices.size(), s.vertices) << s.dx;
    EXPECT_EQ(d.segments.size(), s.vertices) << s.dx;
  }
  // Two adjacent vertices 20 apart, the second with id 5: both stay.
  DoubleChemin n = Outline({{0, 0}, {20, 0}});
  n.vertices[1].id = 5;
  n.RemoveNearDuplicates();
  EXPECT_EQ(n.Count(), 2);
  n.vertices[1].id = 2000;  // from id 2000 on the near one goes
  n.RemoveNearDuplicates();
  EXPECT_EQ(n.Count(), 1);
}

TEST(LoadPath, CurvesAreTaggedAndSampled) {
  // Control polygon of 2000 units (Manhattan): 100 samples at scale 1, 8 at 0.01.
  const std::vector<CPoint> bez = {{0, 0}, {700, 0}, {700, 700}, {1300, 700}};
  for (const auto& [scale, samples] : {std::pair<double, int>{1.0, 100}, {0.01, 8}}) {
    auto p = PathOf({0, 2}, bez);
    DoubleChemin d;
    d.LoadPath(p.get(), scale, 1, 0, 1);
    // Every vertex after the first belongs to the curve; samples closer than
    // 60 to the last kept one are passed over.
    EXPECT_LE(d.Count() - 1, samples - 1);
    EXPECT_EQ(d.vertices.back().x, 1300);
    EXPECT_EQ(d.vertices.back().y, 700);
    EXPECT_EQ(d.vertices.back().mark, 2);
    // The first sample is marked as the curve's start when it is kept.
    if (samples == 8) {
      EXPECT_EQ(d.vertices[1].mark, 0);
    }
    for (int i = 1; i < d.Count(); ++i) {
      EXPECT_EQ(d.vertices[i].id, 20000);
      EXPECT_TRUE(d.vertices[i].IsBezierVertex());
    }
  }
  // A second curve takes the next Bezier id; an arc of more than three
  // points shares one arc id.
  auto two = PathOf({0, 2, 2, 3}, {{0, 0},        {1000, 0},   {1000, 1000}, {2000, 1000}, {3000, 1000},
                                    {3000, 2000},  {4000, 2000}, {4000, 0},    {1, 0},       {4000, -2000}});
  DoubleChemin d;
  d.LoadPath(two.get(), 1.0, 1, 0, 0);
  std::vector<int> kinds;
  for (const CSuperAray& v : d.vertices)
    if (!v.IsPlainVertex()) kinds.push_back(v.id);
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), 20000), kinds.end());
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), 20001), kinds.end());
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), 10000), kinds.end());
}

TEST(LoadPath, ArcResolutionAndContinuedIds) {
  // A long arc of large radius: K computes above 300 and is taken as 30.
  const int saved = CutResolution;
  CutResolution = 5;
  auto arc = PathOf({0, 3}, {{2000000, 0}, {0, 0}, {0, 0}, {-2000000, 0}});
  DoubleChemin d;
  d.LoadPath(arc.get(), 1.0, 1, 0, 0);
  // Half a circle at 30 points per radian: about 94 points.
  EXPECT_NEAR(d.Count(), 1 + 94, 2);
  CutResolution = saved;

  // Loading with continued ids: the first vertex takes the running id, and
  // the next plain vertex takes it as well.
  auto r = PathOf({0, 1, 1}, {{0, 0}, {1000, 0}, {1000, 1000}});
  DoubleChemin c;
  c.LoadPath(r.get(), 1.0, 1, 0, 0);
  EXPECT_EQ(c.nextId, 2);
  c.LoadPath(r.get(), 1.0, 1, 1, 0);
  EXPECT_EQ(c.firstId, 2);
  EXPECT_EQ(Ids(c), (std::vector<int>{2, 2, 3}));
}

TEST(LoadPath, PlainIdsPastTenThousandStayPlain) {
  // 10,050 line nodes: plain ids run into the numbers of the arc range but
  // stay plain, so storing gives lines, never an arc about a stray centre.
  std::vector<int> kinds{0};
  std::vector<CPoint> pts{{0, 0}};
  for (int k = 1; k <= 10050; ++k) {
    kinds.push_back(1);
    pts.push_back(CPoint(k * 100, (k % 2) * 500));
  }
  auto p = PathOf(kinds, pts);
  DoubleChemin d;
  d.LoadPath(p.get(), 1.0, 1, 0, 0);
  EXPECT_GT(d.vertices.back().id, 10000);
  for (const CSuperAray& v : d.vertices) EXPECT_TRUE(v.IsPlainVertex());
  EPath back;
  d.StoreToPath(&back, 0);
  for (int k : back.m_kinds) EXPECT_LE(k, kNodeLine);
  EXPECT_EQ(back.m_points, p->m_points);
}

TEST(LoadPath, SecondContoursAndQuadraticNodesReadNoStrayPoints) {
  // A quadratic node is read with its two points; a second contour ends the outline.
  auto p = PathOf({0, 4, 1, 0, 1}, {{0, 0}, {500, 1000}, {1000, 0}, {1000, -1000}, {5000, 5000}, {6000, 5000}});
  DoubleChemin d;
  d.LoadPath(p.get(), 1.0, 1, 0, 0);
  for (const CSuperAray& v : d.vertices) EXPECT_LT(v.x, 1001);
  EXPECT_EQ(d.vertices.back().x, 1000);
  EXPECT_EQ(d.vertices.back().y, -1000);
}

TEST(StoreToPath, RoundTripsAndMerges) {
  auto r = PathOf({0, 1, 1, 1, 1}, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}});
  DoubleChemin d;
  d.LoadPath(r.get(), 1.0, 1, 0, 0);
  EPath back;
  d.StoreToPath(&back, 0);
  EXPECT_EQ(back.m_kinds, r->m_kinds);
  EXPECT_EQ(back.m_points, r->m_points);

  // Three collinear plain vertices: one line.
  DoubleChemin c = Outline({{0, 0}, {500, 0}, {1000, 0}});
  for (int i = 0; i < 3; ++i) c.vertices[i].id = i;
  c.StoreToPath(&back, 0);
  EXPECT_EQ(back.m_points, (std::vector<CPoint>{{0, 0}, {1000, 0}}));

  // A final vertex within 1 unit of the path's last point adds nothing.
  DoubleChemin e = Outline({{0, 0}, {1000, 0}, {1000, 1}});
  e.vertices[1].id = 1;
  e.vertices[2].id = 1;
  e.StoreToPath(&back, 0);
  EXPECT_EQ(back.m_points.size(), 2u);
}

TEST(StoreToPath, NearlyStraightRunsDoNotDrift) {
  // Points 100 apart on a circle of radius 200,000: each lies within a unit
  // of the line through the two before it, yet a quarter circle is no line.
  // Every input point stays within the merge tolerance of what is stored.
  const double R = 200000;
  std::vector<std::pair<double, double>> pts;
  for (int k = 0; k <= 3000; ++k) {
    const double a = k * 100.0 / R;
    pts.emplace_back(R * std::cos(a), R * std::sin(a));
  }
  DoubleChemin d = Outline(pts);
  for (std::size_t i = 0; i < d.vertices.size(); ++i) d.vertices[i].id = static_cast<int>(i);
  EPath back;
  d.StoreToPath(&back, 0);
  ASSERT_GE(back.m_points.size(), 3u);
  double worst = 0;
  for (const auto& [x, y] : pts) {
    double best = 1e18;
    for (std::size_t s = 0; s + 1 < back.m_points.size(); ++s) {
      const double ax = back.m_points[s].x, ay = back.m_points[s].y;
      const double bx = back.m_points[s + 1].x, by = back.m_points[s + 1].y;
      const double len2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
      double t = len2 > 0 ? ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / len2 : 0;
      t = std::clamp(t, 0.0, 1.0);
      best = std::min(best, std::hypot(x - (ax + t * (bx - ax)), y - (ay + t * (by - ay))));
    }
    worst = std::max(worst, best);
  }
  EXPECT_LE(worst, 6.5);
}

TEST(StoreToPath, CurvesComeBackAsTheirSource) {
  const std::vector<CPoint> bez = {{0, 0}, {3000, 0}, {3000, 3000}, {6000, 3000}};
  auto p = PathOf({0, 2}, bez);
  DoubleChemin d;
  d.LoadPath(p.get(), 1.0, 1, 0, 0);
  EPath back;
  d.StoreToPath(&back, 0);
  EXPECT_EQ(back.m_kinds, (std::vector<int>{0, 2}));
  EXPECT_EQ(back.m_points, bez);

  // Refitted with the end tangents of the source curve; the fitting scale
  // is left as it was.
  const double scale = BezierFitScale;
  d.StoreToPath(&back, 1);
  EXPECT_EQ(BezierFitScale, scale);
  // A short line to the first kept sample, then cubic curves whose first
  // control point leaves along the source's start tangent (+x).
  std::size_t at = 0, node = 1;
  for (; node < back.m_kinds.size() && back.m_kinds[node] != kNodeBezier; ++node) at += 1;
  ASSERT_LT(node, back.m_kinds.size());
  const CPoint from = back.m_points[at], c1 = back.m_points[at + 1];
  EXPECT_GT(c1.x, from.x);
  EXPECT_NEAR(c1.y, from.y, 0.05 * (c1.x - from.x) + 2);

  // An arc whose vertices were moved outward stays an arc about its centre.
  auto arc = PathOf({0, 3}, {{100000, 0}, {0, 0}, {0, 0}, {-100000, 0}});
  DoubleChemin a;
  a.LoadPath(arc.get(), 1.0, 1, 0, 0);
  for (CSuperAray& v : a.vertices) {
    const double r = std::hypot(v.x, v.y);
    v.x *= (r + 5000) / r;
    v.y *= (r + 5000) / r;
  }
  // Moved and thinned: the run no longer covers the source arc.
  a.vertices.erase(a.vertices.begin() + 10);
  a.StoreToPath(&back, 0);
  ASSERT_EQ(back.m_kinds.size(), 2u);
  EXPECT_EQ(back.m_kinds[1], kNodeArc);
  EXPECT_EQ(back.m_points[1], CPoint(0, 0));
  EXPECT_NEAR(back.m_points[3].x, -105000, 2);
}

}  // namespace outline_test
