// Probes of an outline (containment, distance, outside side, points along
// edges, inward starts) and the corner and perturbation passes.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/settings.h"
#include "offset/double_chemin.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace probe_test {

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
  return d;
}

DoubleChemin Square(double s, bool clockwise = false) {
  return clockwise ? Outline({{0, 0}, {0, s}, {s, s}, {s, 0}, {0, 0}}) : Outline({{0, 0}, {s, 0}, {s, s}, {0, s}, {0, 0}});
}

}  // namespace

TEST(Probes, ContainmentOfASquare) {
  const DoubleChemin sq = Square(10);
  struct Case {
    int x, y, inside;
  };
  for (const Case& c : {Case{5, 5, 1}, Case{15, 5, 0}, Case{5, 0, 1}, Case{5, 10, 0}, Case{-5, 10, 0}})
    EXPECT_EQ(sq.ContainsPoint(c.x, c.y), c.inside) << c.x << "," << c.y;
  // Without its closing vertex the outline has no closing edge.
  // A point left of the square: the closed outline's left edge and right
  // edge both count; without the closing edge only the right one does.
  const DoubleChemin open = Outline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  EXPECT_EQ(sq.ContainsPoint(-5, 5), 0);
  EXPECT_EQ(open.ContainsPoint(-5, 5), 1);
  EXPECT_EQ(DoubleChemin().ContainsPoint(0, 0), 0);
}

TEST(Probes, TheBandIndexAnswersLikeTheScan) {
  // A wavy ring of 5000 vertices: every probe gives the same answer with and
  // without the index.
  std::vector<std::pair<double, double>> pts;
  for (int k = 0; k <= 5000; ++k) {
    const double a = 2 * M_PI * k / 5000, r = 100000 + 20000 * std::sin(17 * a);
    pts.push_back({r * std::cos(a), r * std::sin(a)});
  }
  pts.back() = pts.front();
  const DoubleChemin d = Outline(pts);
  std::vector<std::pair<double, double>> probes;
  for (int k = 0; k < 400; ++k) probes.push_back({-130000.0 + 650.3 * k, -120000.0 + 610.7 * k});
  std::vector<int> inScan;
  std::vector<double> distScan, distScanD;
  for (const auto& [x, y] : probes) {
    inScan.push_back(d.ContainsPointD(x, y));
    distScan.push_back(d.DistanceToContour(static_cast<int>(x), static_cast<int>(y), 3000));
    distScanD.push_back(d.DistanceToContourD(x, y, 3000));
  }
  ProbeScope scope(d);
  for (std::size_t k = 0; k < probes.size(); ++k) {
    EXPECT_EQ(d.ContainsPointD(probes[k].first, probes[k].second), inScan[k]);
    EXPECT_EQ(d.DistanceToContour(static_cast<int>(probes[k].first), static_cast<int>(probes[k].second), 3000),
              distScan[k]);
    EXPECT_EQ(d.DistanceToContourD(probes[k].first, probes[k].second, 3000), distScanD[k]);
  }
}

TEST(Probes, DistanceToTheContour) {
  const DoubleChemin sq = Square(10000);
  EXPECT_EQ(sq.DistanceToContour(5000, 11000, 1000), 1000.0);  // exactly d
  EXPECT_EQ(sq.DistanceToContour(5000, 10800, 1000), 0.0);     // 0.8 d
  EXPECT_EQ(sq.DistanceToContour(5000, 50000, 1000), 1000.0);  // nothing near
  EXPECT_EQ(sq.DistanceToContourD(5000, 50000, 1000), 2147483647.0);
}

TEST(Probes, OutsideSide) {
  int left = -1;
  EXPECT_DOUBLE_EQ(Square(1000).GetOutsideAngle(&left), 3 * HALF_PI);
  EXPECT_EQ(left, 0);
  EXPECT_DOUBLE_EQ(Square(1000, true).GetOutsideAngle(&left), HALF_PI);
  EXPECT_EQ(left, 1);
  left = 7;
  EXPECT_EQ(Outline({{0, 0}, {1, 1}}).GetOutsideAngle(&left), 0.0);
  EXPECT_EQ(left, 7);
}

TEST(Probes, PointsAlongAndLongSegmentsCut) {
  const DoubleChemin line = Outline({{0, 0}, {1020, 0}});
  double x = -1, y = -1;
  EXPECT_EQ(line.PointAlongSegment(0, 1000, &x, &y), 0);  // only 20 longer than s
  EXPECT_EQ(x, -1);
  EXPECT_EQ(line.PointAlongSegment(0, 900, &x, &y), 1);
  EXPECT_EQ(x, 900);

  struct Case {
    double length;
    std::vector<double> cuts;
  };
  for (const Case& c : {Case{2050, {1000}}, Case{2500, {1000, 2000}}}) {
    DoubleChemin d = Outline({{0, 0}, {c.length, 0}});
    d.vertices[1].id = 42;
    d.SplitLongSegments(1000);
    ASSERT_EQ(d.Count(), static_cast<int>(c.cuts.size()) + 2);
    for (std::size_t k = 0; k < c.cuts.size(); ++k) {
      EXPECT_EQ(d.vertices[k + 1].x, c.cuts[k]);
      EXPECT_EQ(d.vertices[k + 1].id, 42);  // copies of the vertex they precede
    }
  }
}

TEST(Probes, InwardStart) {
  // Too narrow for the distance: no start.
  DoubleChemin narrow = Outline({{0, 0}, {100000, 0}, {100000, 1000}, {0, 1000}, {0, 0}});
  int left = 0;
  double theta = narrow.GetOutsideAngle(&left) + PI;
  double x = 0, y = 0;
  EXPECT_EQ(narrow.FindInwardStart(2000, theta, &x, &y), 0);
  EXPECT_EQ(narrow.Count(), 5);

  // A wide square: the start moves to a regular place and the offset point
  // lies inside at the distance.
  DoubleChemin sq = Square(100000);
  theta = sq.GetOutsideAngle(&left) + PI;
  ASSERT_EQ(sq.FindInwardStart(2000, theta, &x, &y), 1);
  EXPECT_NEAR(sq.DistanceToContourD(x, y, 2000), 2000, 2);
  EXPECT_EQ(sq.ContainsPointD(x, y), 1);
  EXPECT_TRUE(sq.IsClosedLoop());
}

TEST(Corners, TrimSharpCorners) {
  // Right angles: two points 30 back; the convex corner stays, the concave goes.
  DoubleChemin l = Outline({{0, 0}, {1000, 0}, {1000, 1000}, {2000, 1000}});
  l.TrimSharpCorners(25, 0);  // counter-clockwise outline
  std::vector<std::pair<double, double>> got;
  for (const CSuperAray& v : l.vertices) got.push_back({v.x, v.y});
  // Corner (1000, 0) turns left (convex, kept); (1000, 1000) turns right (concave, removed).
  EXPECT_NE(std::find(got.begin(), got.end(), std::pair<double, double>{1000, 0}), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), std::pair<double, double>{970, 0}), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), std::pair<double, double>{1000, 30}), got.end());
  EXPECT_EQ(std::find(got.begin(), got.end(), std::pair<double, double>{1000, 1000}), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), std::pair<double, double>{1000, 970}), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), std::pair<double, double>{1030, 1000}), got.end());

  // A 30-degree spike goes whatever its turn; nearly straight corners stay.
  const double a = 15 * M_PI / 180;
  DoubleChemin spike = Outline({{-1000 * std::cos(a), 1000 * std::sin(a)}, {0, 0}, {-1000 * std::cos(a), -1000 * std::sin(a)}});
  spike.TrimSharpCorners(25, 1);
  for (const CSuperAray& v : spike.vertices) EXPECT_FALSE(v.x == 0 && v.y == 0);
  DoubleChemin straight = Outline({{0, 0}, {1000, 0}, {2000, 100}});
  straight.TrimSharpCorners(25, 0);
  EXPECT_EQ(straight.Count(), 3);
}

TEST(Corners, PerturbationStaysSmall) {
  DoubleChemin d = Outline({{0, 0}, {5, 0}, {9, 0}});
  d.PerturbVertices();
  EXPECT_DOUBLE_EQ(d.vertices[1].y, -0.0003);
  EXPECT_DOUBLE_EQ(d.vertices[2].y, -0.0004);
  EXPECT_DOUBLE_EQ(d.vertices[0].y, -0.0004);  // takes the closing vertex's position
  EXPECT_EQ(d.vertices[0].x, 9);

  // A large outline: every vertex moves by at most 0.05, and heights stay distinct.
  std::vector<std::pair<double, double>> pts(200000, {0.0, 1000.0});
  DoubleChemin big = Outline(pts);
  big.PerturbVertices();
  for (int k = 1; k < big.Count(); ++k) {
    EXPECT_LE(1000.0 - big.vertices[k].y, 0.05);
    if (k > 1) {
      ASSERT_LT(big.vertices[k].y, big.vertices[k - 1].y);
    }
  }
}

TEST(Corners, OrientationAndScaling) {
  DoubleChemin ccw = Outline({{0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}});
  ccw.ComputeOrientation();
  EXPECT_EQ(ccw.orientation, 0);
  DoubleChemin cw = Outline({{0, 10}, {10, 10}, {10, 0}, {0, 0}, {0, 10}});
  cw.ComputeOrientation();
  EXPECT_EQ(cw.orientation, 1);
  DoubleChemin s = Outline({{3, -3}});
  EXPECT_EQ(s.ScaleAbout(0, 0, 0.5), 1);
  EXPECT_EQ(s.vertices[0].x, 1);
  EXPECT_EQ(s.vertices[0].y, -1);
}

}  // namespace probe_test
