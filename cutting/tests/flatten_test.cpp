// Curve flattening, ellipse and circle point counts, path conversion and the
// element cutting operations.
#include <cctype>
#include <cmath>

#include "cutting/engine/cut_geometry.h"
#include "path/path_settings.h"
#include "cutting/tests/brontel_device.h"
#include "cutting/tests/test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace cutting::test::flatten_test {
namespace {

using cutting::CutPath;

class FlattenTest : public MemoryJobTest {
 protected:
  // Coordinate pairs sent, in order.
  std::vector<CPoint> Pairs() const {
    // Every "number,number" in the text, left to right, not overlapping.
    std::vector<CPoint> pts;
    const std::string& t = out->bytes;
    auto number = [&](size_t i, long* v) -> size_t {
      size_t j = i;
      if (j < t.size() && t[j] == '-') ++j;
      if (j >= t.size() || !std::isdigit(static_cast<unsigned char>(t[j]))) return 0;
      while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) ++j;
      *v = std::stol(t.substr(i, j - i));
      return j - i;
    };
    for (size_t i = 0; i < t.size();) {
      long x = 0, y = 0;
      const size_t a = number(i, &x);
      if (a && i + a < t.size() && t[i + a] == ',') {
        const size_t b = number(i + a + 1, &y);
        if (b) {
          pts.emplace_back(static_cast<int>(x), static_cast<int>(y));
          i += a + 1 + b;
          continue;
        }
      }
      i += a ? a : 1;
    }
    return pts;
  }
};

TEST_F(FlattenTest, NearlyStraightCubicGetsResolutionPlusSix) {
  const POINT c[4] = {{0, 0}, {10000, 0}, {20000, 0}, {30000, 0}};
  EXPECT_EQ(job->CurveSegmentCount(c, 4), 11);
  CutResolution = 8;
  EXPECT_EQ(job->CurveSegmentCount(c, 4), 14);
}

TEST_F(FlattenTest, ResolutionBelowOneIsRaisedAndKept) {
  CutResolution = -3;
  const POINT c[4] = {{0, 0}, {10000, 0}, {20000, 0}, {30000, 0}};
  EXPECT_EQ(job->CurveSegmentCount(c, 4), 7);
  EXPECT_EQ(CutResolution, 1);
}

TEST_F(FlattenTest, SegmentCountsStayInRangeAndM16UsesFewer) {
  const std::vector<std::array<POINT, 4>> curves = {
      {{{0, 0}, {0, 5000}, {5000, 5000}, {5000, 0}}},
      {{{0, 0}, {0, 500000}, {500000, 500000}, {500000, 0}}},
      {{{0, 0}, {30, 50}, {60, 50}, {90, 0}}},
      {{{0, 0}, {100000, 100000}, {-100000, 100000}, {0, 0}}}};
  for (int q : {1, 5, 35}) {
    CutResolution = q;
    for (const auto& c : curves) {
      job->m_model = "Other";
      const int n = job->CurveSegmentCount(c.data(), 4);
      EXPECT_GE(n, 5);
      EXPECT_LE(n, 300);
      job->m_model = "M16";
      EXPECT_LE(job->CurveSegmentCount(c.data(), 4), n);
    }
  }
  CutResolution = 5;
  job->m_model = "m16";
  const int lower = job->CurveSegmentCount(curves[0].data(), 4);
  job->m_model = "M16";
  EXPECT_LT(job->CurveSegmentCount(curves[0].data(), 4), lower);
}

TEST_F(FlattenTest, SplitPlanStaysInItsRange) {
  static CPoint work[20];
  static double values[20];
  job->m_workPoints = work;
  job->m_workValues = values;
  const POINT curves[][4] = {{{0, 0}, {0, 5000}, {5000, 5000}, {5000, 0}},
                             {{0, 0}, {10, 10}, {20, 10}, {30, 0}},
                             {{0, 0}, {0, 900000}, {900000, 900000}, {900000, 0}}};
  for (const auto& c : curves) {
    int e1, e2, e3, m1, m2, m3;
    const int n = job->CurveSplitPlan(c, 4, &e1, &e2, &e3, &m1, &m2, &m3);
    EXPECT_GE(n, 8);
    EXPECT_LE(n, 300);
    EXPECT_EQ(work[0], CPoint(c[0].x / 10, c[0].y / 10));
  }
  job->m_workPoints = nullptr;
  job->m_workValues = nullptr;
}

TEST_F(FlattenTest, FlattenedCubicEndsExactlyAtItsEndPoint) {
  auto p = CutPath::FromArrays({CutPath::kMove, CutPath::kCubic},
                               {{0, 0}, {1000, 7001}, {6003, 7003}, {7007, 13}}, false);
  job->CutPath(&p);
  const auto pts = Pairs();
  ASSERT_GT(pts.size(), 5u);
  EXPECT_EQ(pts.front(), CPoint(0, 0));
  EXPECT_EQ(pts.back(), CPoint(7007, 13));
}

TEST_F(FlattenTest, ShortCubicIsOneLine) {
  auto p = CutPath::FromArrays({CutPath::kMove, CutPath::kCubic},
                               {{0, 0}, {8, 1}, {16, 1}, {25, 0}}, false);
  job->CutPath(&p);
  EXPECT_EQ(out->bytes, "PU0,0;PD25,0;");
}

TEST_F(FlattenTest, PreparingAPathForTheKnife) {
  // A short cubic becomes one line; the last point of a flattened cubic is its end.
  auto p = CutPath::FromArrays({CutPath::kMove, CutPath::kCubic, CutPath::kCubic},
                               {{0, 0}, {20, 20}, {40, 20}, {60, 0}, {1060, 3000}, {3000, 3000},
                                {4000, 0}},
                               false);
  ASSERT_TRUE(job->PreparePathForCut(&p));
  ASSERT_GE(p.kinds.size(), 4u);
  EXPECT_EQ(p.kinds[0], CutPath::kMove);
  EXPECT_EQ(p.kinds[1], CutPath::kLine);
  EXPECT_EQ(p.points[1], CPoint(60, 0));
  EXPECT_EQ(p.points.back(), CPoint(4000, 0));
  for (size_t i = 1; i < p.kinds.size(); ++i) EXPECT_EQ(p.kinds[i], CutPath::kLine);
}

// Largest distance from the cubic to the polyline, over 2000 points of the
// curve, in document units.
double CurveToPolyline(const std::array<CPoint, 4>& c, const std::vector<CPoint>& line) {
  double worst = 0;
  for (int k = 0; k <= 2000; ++k) {
    const double t = k / 2000.0, u = 1 - t;
    const double x = u * u * u * c[0].x + 3 * u * u * t * c[1].x + 3 * u * t * t * c[2].x + t * t * t * c[3].x;
    const double y = u * u * u * c[0].y + 3 * u * u * t * c[1].y + 3 * u * t * t * c[2].y + t * t * t * c[3].y;
    double best = 1e300;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
      const double ax = line[i].x, ay = line[i].y, dx = line[i + 1].x - ax, dy = line[i + 1].y - ay;
      const double len2 = dx * dx + dy * dy;
      const double s = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0) : 0.0;
      best = std::min(best, std::hypot(x - ax - s * dx, y - ay - s * dy));
    }
    worst = std::max(worst, best);
  }
  return worst;
}

TEST_F(FlattenTest, SharpCurveTipsStayOnTheCut) {
  // Two hairpins: in the first the thinning once measured the tip against
  // the line through its neighbours, on whose extension it lies, and dropped
  // it (0.66 mm off); in the second the plan asks for 10 samples only, and
  // the chord across the tip passed 0.22 mm from it.
  const std::array<CPoint, 4> curves[] = {
      {{{20086, 5047}, {4589, 18987}, {4148, 23219}, {7613, 16849}}},
      {{{13164, 22429}, {20490, 24037}, {18846, 23082}, {5655, 21898}}},
  };
  for (const auto& c : curves) {
    auto p = CutPath::FromArrays({CutPath::kMove, CutPath::kCubic}, {c[0], c[1], c[2], c[3]}, false);
    ASSERT_TRUE(job->PreparePathForCut(&p));
    EXPECT_EQ(p.points.front(), c[0]);
    EXPECT_EQ(p.points.back(), c[3]);
    // 0.125 mm is 49.2 units.
    EXPECT_LT(CurveToPolyline(c, p.points), 49.2) << c[1].x;
  }
}

struct ArcDensityCase {
  int radius;
  int q;
  int expectedSegmentsPerQuarter;  // ceil(pi/2 x density)
};

class ArcDensities : public FlattenTest, public ::testing::WithParamInterface<ArcDensityCase> {};

TEST_P(ArcDensities, QuarterArcPoints) {
  const ArcDensityCase& c = GetParam();
  CutResolution = c.q;
  const int r = c.radius;
  auto p = CutPath::FromArrays({CutPath::kMove, CutPath::kArc},
                               {{r, 0}, {0, 0}, {0, 0}, {0, r}}, false);
  ASSERT_TRUE(job->PreparePathForCut(&p));
  // Points after the move: the start again (dropped as a duplicate) and one per segment.
  EXPECT_EQ(static_cast<int>(p.points.size()) - 1, c.expectedSegmentsPerQuarter);
  EXPECT_EQ(p.points.back(), CPoint(0, r));
}

// Density U = arc length / K x Q, then clamped: r < 250 gives 14; U from 8 up
// to 14 gives 12; U below 8 gives 14; above 145 gives 100.
INSTANTIATE_TEST_SUITE_P(
    Table, ArcDensities,
    ::testing::Values(ArcDensityCase{200, 5, 22},      // r < 250: 14 -> ceil(21.99) = 22
                      ArcDensityCase{2000, 5, 31},     // U = 3141.6/800 x 5 = 19.6 -> 31
                      ArcDensityCase{1500, 2, 22},     // U = 5.9 -> 14
                      ArcDensityCase{3000, 2, 19},     // U = 11.8 -> 12 -> 19
                      ArcDensityCase{200000, 30, 158}  // U = 157 -> 100 -> 158
                      ));

TEST_F(FlattenTest, ClosedPathEndingWithAnArcStartsWhereTheArcEnds) {
  auto p = CutPath::FromArrays({CutPath::kMove, CutPath::kLine, CutPath::kArc},
                               {{0, 0}, {2000, 0}, {1000, 0}, {1, 0}, {0, 3}}, true);
  ASSERT_TRUE(job->PreparePathForCut(&p));
  EXPECT_EQ(p.points.front(), p.points.back());
}

TEST_F(FlattenTest, ShortStepsGoInEveryContour) {
  // Contour by contour, as the path element removes them: the 3-unit step of
  // the first contour goes, and the second contour, a 2-unit step, goes
  // whole. A path of several contours used to keep all its short steps while
  // a single contour lost them; then the second contour was left as its
  // start alone, a pen-up move to nothing.
  auto p = CutPath::FromArrays({0, 1, 1, 0, 1},
                               {{0, 0}, {3, 0}, {1000, 0}, {5000, 5000}, {5002, 5000}}, false);
  job->PreparePathForCut(&p);
  EXPECT_EQ(p.kinds, (std::vector<int>{0, 1}));
  EXPECT_EQ(p.points, (std::vector<CPoint>{{0, 0}, {1000, 0}}));
  auto single = CutPath::FromArrays({0, 1, 1}, {{0, 0}, {3, 0}, {1000, 0}}, false);
  job->PreparePathForCut(&single);
  EXPECT_EQ(single.points.size(), 2u);
}

TEST_F(FlattenTest, AnOutlineUnderTheSmallestStepIsNotCut) {
  // A closed triangle 6 by 3 units: wide enough to pass the size test, but
  // every step is under the 10 units kept, so one point is left. It used to
  // be cut as a stroke of 100 units.
  job->m_penDownPending = 1;
  job->m_jobStart = 0;
  auto speck = Polyline({{20000, 20000}, {20006, 20000}, {20006, 20003}, {20000, 20000}}, true);
  job->CutPath(&speck);
  EXPECT_EQ(out->bytes.find("PD"), std::string::npos) << out->bytes;
  // A triangle with steps of 10 units and more is cut.
  auto small = Polyline({{20000, 20000}, {20012, 20000}, {20012, 20012}, {20000, 20000}}, true);
  job->CutPath(&small);
  EXPECT_NE(out->bytes.find("PD"), std::string::npos) << out->bytes;
}

TEST_F(FlattenTest, BrontelQuadraticsGetTenMorePoints) {
  auto make = [] {
    return CutPath::FromArrays({CutPath::kMove, CutPath::kQuad},
                               {{0, 0}, {5000, 9000}, {10000, 0}}, false);
  };
  auto a = make();
  job->PreparePathForCut(&a);
  job->m_isBrontel = 1;
  auto b = make();
  job->PreparePathForCut(&b);
  EXPECT_EQ(b.points.size(), a.points.size() + 10);
}

TEST_F(FlattenTest, MalformedNodeListIsLeftUnchanged) {
  auto p = CutPath::FromArrays({0, 2}, {{0, 0}, {5, 5}}, false);
  EXPECT_TRUE(job->PreparePathForCut(&p));
  EXPECT_EQ(p.kinds.size(), 2u);
  job->CutPath(&p);
  EXPECT_EQ(out->bytes, "");
}

struct CountCase {
  bool circle;
  int width, height, q;
  int points;
};

class OutlineCounts : public FlattenTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(OutlineCounts, PointsOfEllipsesAndCircles) {
  const CountCase& c = GetParam();
  CutResolution = c.q;
  CutShape shape{RECT{0, 0, c.width, c.height}};
  if (c.circle) {
    job->CutCircle(shape, c.width, c.height / 2, c.width, c.height / 2);
  } else {
    job->CutEllipse(shape, c.width, c.height / 2, c.width, c.height / 2);
  }
  // The cut starts with its first point and ends on it again after n - 1 steps.
  EXPECT_EQ(static_cast<int>(Pairs().size()), c.points);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OutlineCounts,
    ::testing::Values(CountCase{false, 9999, 5000, 5, 165}, CountCase{false, 10000, 5000, 5, 200},
                      CountCase{false, 20000, 5000, 5, 150}, CountCase{false, 60000, 5000, 5, 200},
                      CountCase{false, 120000, 5000, 30, 500}, CountCase{true, 10000, 10000, 5, 166},
                      CountCase{true, 20000, 20000, 5, 200}, CountCase{true, 1000, 1000, 5, 30},
                      // Outlines under 5 units both ways are dropped by the path
                      // conversion's size test, circles included.
                      CountCase{true, 4, 4, 5, 0}, CountCase{false, 4, 4, 5, 0}));

TEST_F(FlattenTest, CirclesSwitchChainingOnForTheJob) {
  CutShape shape{RECT{0, 0, 1000, 1000}};
  job->CutCircle(shape, 1000, 500, 1000, 500);
  EXPECT_EQ(job->m_repeatMode, 1);
  out->bytes.clear();
  auto p = Polyline({{0, 0}, {10, 10}, {20, 0}});
  job->CutPath(&p);
  EXPECT_EQ(out->bytes, "PU0,0;PD10,10,20,0;");
}

TEST_F(FlattenTest, TinyPathsAreDropped) {
  auto p = Polyline({{0, 0}, {4, 4}});
  job->CutPath(&p);
  auto single = CutPath::FromArrays({0}, {{0, 0}}, false);
  job->CutPath(&single);
  EXPECT_EQ(out->bytes, "");
  // A single node with larger stored bounds still sends its move.
  single.SetBounds(RECT{0, 0, 100, 100});
  job->CutPath(&single);
  EXPECT_EQ(out->bytes, "PU0,0;");
}

TEST_F(FlattenTest, MinicutPassesAlternateDirection) {
  job->m_isMinicut = 1;
  job->m_pathRepeat = 3;
  job->m_penDownPending = 0;
  auto p = Polyline({{0, 0}, {100, 0}, {100, 100}});
  job->m_jobStart = 0;
  job->CutPath(&p);
  EXPECT_EQ(out->bytes,
            "PU0,0;PD-100,0;PD-100,100;"
            "PU-100,100;PD-100,0;PD0,0;"
            "PU0,0;PD-100,0;PD-100,100;");
}

struct RouterCase {
  int materialWidth;
  int ignoreLimits;
  int expectedShift;
};

class RouterFrame : public FlattenTest, public ::testing::WithParamInterface<RouterCase> {};

TEST_P(RouterFrame, PathsTurnAQuarterIntoTheMaterial) {
  job->m_routerRotate = 1;
  job->m_material = RECT{0, 0, GetParam().materialWidth, 50000};
  job->m_ignoreLimits = GetParam().ignoreLimits;
  auto p = Polyline({{1000, 2000}, {1000, 3000}});
  job->CutPath(&p);
  const int w = GetParam().expectedShift;
  const std::string expected = "PU2000," + std::to_string(w - 1000) + ";PD3000," +
                               std::to_string(w - 1000) + ";";
  EXPECT_EQ(out->bytes, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, RouterFrame,
                         ::testing::Values(RouterCase{120000, 0, 123000},
                                           RouterCase{120000, 1, 120000},
                                           RouterCase{100000, 0, 100000}));

TEST_F(FlattenTest, DrillPointInTheRouterFrame) {
  job->m_routerRotate = 1;
  job->m_material = RECT{0, 0, 100000, 50000};
  job->CutDrillPoint(1000, 2000, 0.5, 0, 0);
  EXPECT_EQ(out->bytes, "PU2000,99000;PD2000,99000;PU2000,99000;");
}

TEST_F(FlattenTest, PolygonsAndPolylines) {
  const CPoint pts[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {50, 50}};
  job->CutPolygon(pts, 3);
  EXPECT_EQ(out->bytes, "PU0,0;PD10,0;PD10,10;PD0,10;PD0,0;");
  out->bytes.clear();
  const int runs[] = {3, 0, 2};
  EXPECT_EQ(job->CutPolylines(pts, runs, 3), 1);
  EXPECT_EQ(out->bytes, "PU0,0;PD10,0;PD10,10;PU0,10;PD50,50;");
}

TEST_F(FlattenTest, FeedAndReturn) {
  job->FeedAndReturn(RECT{0, 0, 500, 100});
  EXPECT_EQ(out->bytes, "PU500,0;PU0,0;");
  out->bytes.clear();
  ScopedBrontel bus;
  WriteUsbList(folder, "BRONTEL 1209 b7e1\n");
  ASSERT_EQ(BrontelLibrary().Open(nullptr), 0);
  job->m_isBrontel = 1;
  job->FeedAndReturn(RECT{0, 0, 500, 100});
  EXPECT_TRUE(bus.cutter->Taken(0x41).empty());
  EXPECT_EQ(out->bytes, "");
}

}  // namespace
}  // namespace cutting::test::flatten_test
