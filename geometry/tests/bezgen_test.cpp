/*
 * Exercises the Bezier fitter from whole fits down to its single numeric steps. The fit tests
 * sample a known cubic to integer points or use small hand-made lists, run the fitter, and compare
 * the points and the piece kinds it returns. For the tolerance check the result is rebuilt as a
 * dense polyline and the distance of the input points to it is measured. The fitter reads its
 * tolerance and straightness scale from program-wide variables, so a test that changes them first
 * creates a guard that puts them back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/bezgen.h"
#include "geometry/scalcul.h"
#include "geometry/settings.h"

namespace {

using P = SBezGen::SPointStruct;

// Keeps the program-wide settings as a test found them.
class SettingsGuard {
 public:
  SettingsGuard() : tol_(BezierFitTolerance), it_(BezierFitIterations), scale_(BezierFitScale) {}
  // Runs also when a failed ASSERT leaves the test early. Without it a changed tolerance or scale
  // would carry over into later tests of the same process.
  ~SettingsGuard() {
    BezierFitTolerance = tol_;
    BezierFitIterations = it_;
    BezierFitScale = scale_;
  }

 private:
  double tol_;
  int it_;
  double scale_;
};

// Evaluates the Bernstein form directly instead of calling SBezGen, so the expected points do not
// depend on the code under test. t = 0 gives c[0] and t = 1 gives c[3].
P Cubic(const P c[4], double t) {
  const double u = 1 - t;
  return {u * u * u * c[0].x + 3 * t * u * u * c[1].x + 3 * t * t * u * c[2].x + t * t * t * c[3].x,
          u * u * u * c[0].y + 3 * t * u * u * c[1].y + 3 * t * t * u * c[2].y + t * t * t * c[3].y};
}

double DistToSegment(P p, P a, P b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  // t is the position of the projection of p on the line through a and b. A zero-length segment
  // takes t = 0, which avoids dividing by zero and yields the distance to a.
  double t = l2 == 0 ? 0 : ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2;
  // Clamping keeps the nearest point on the segment: a projection beyond an end counts as that
  // end.
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The fitted chain (start point, then pieces) as a dense polyline.
std::vector<P> Densify(CPoint start, const std::vector<CPoint>& out, const std::vector<int>& kinds) {
  // The fitted output leaves out the start point, so the caller passes it in. Each piece then
  // begins where the previous one ended.
  std::vector<P> poly{{double(start.x), double(start.y)}};
  size_t k = 0;
  for (int kind : kinds) {
    const P from = poly.back();
    // Kind 0 is a line and uses up one point, its end. Another kind is a cubic and uses up three:
    // two control points and the end.
    if (kind == 0) {
      poly.push_back({double(out[k].x), double(out[k].y)});
      k += 1;
    } else {
      const P c[4] = {from, {double(out[k].x), double(out[k].y)}, {double(out[k + 1].x), double(out[k + 1].y)},
                      {double(out[k + 2].x), double(out[k + 2].y)}};
      // Starts at 1 because the piece's first point is already in the polyline; i = 200 gives t =
      // 1, the exact end point.
      for (int i = 1; i <= 200; ++i) poly.push_back(Cubic(c, i / 200.0));
      k += 3;
    }
  }
  // The kinds must account for every output point: one line and one cubic, for instance, need
  // exactly four.
  EXPECT_EQ(k, out.size());
  return poly;
}

double DistanceToChain(P p, const std::vector<P>& chain) {
  // A chain with fewer than two points has no segment and leaves this maximum as the result.
  double best = std::numeric_limits<double>::max();
  for (size_t i = 1; i < chain.size(); ++i) best = std::min(best, DistToSegment(p, chain[i - 1], chain[i]));
  return best;
}

std::vector<CPoint> SampleCubic(const P c[4], int n) {
  std::vector<CPoint> pts;
  for (int i = 0; i < n; ++i) {
    // n must be at least 2, since n - 1 is the divisor. The last sample falls on t = 1.
    const P p = Cubic(c, static_cast<double>(i) / (n - 1));
    // The cast cuts off the fraction, so a sample can lie almost one unit off the true curve on
    // each axis.
    pts.push_back(CPoint(static_cast<int>(p.x), static_cast<int>(p.y)));
  }
  return pts;
}

TEST(BezierFit, KnownCubicIsFittedWithinTolerance) {
  SettingsGuard guard;
  const P shapes[][4] = {
      {{0, 0}, {0, 30000}, {30000, 30000}, {30000, 0}},
      {{0, 0}, {20000, 40000}, {40000, -40000}, {60000, 0}},  // an S bend
      {{1000, -5000}, {9000, 20000}, {-15000, 18000}, {2000, 2000}},
  };
  for (double tol : {105.0, 10.0}) {
    BezierFitTolerance = tol;
    for (const auto& c : shapes) {
      std::vector<CPoint> poly = SampleCubic(c, 200), result;
      std::vector<int> kinds;
      SBezGen gen;
      gen.FitCurves(poly, result, kinds, 0);
      ASSERT_FALSE(kinds.empty());
      const std::vector<P> chain = Densify(poly.front(), result, kinds);
      EXPECT_EQ(result.back(), poly.back());
      double worst = 0;
      // Measures from the input points to the chain only; how far the chain swings out between two
      // inputs is not checked.
      for (const CPoint& p : poly) worst = std::max(worst, DistanceToChain({double(p.x), double(p.y)}, chain));
      // Within the tolerance, plus the truncation of the control points to whole units.
      EXPECT_LT(worst, tol + 2.0) << "tolerance " << tol;
      if (tol == 105.0) {
        EXPECT_LE(kinds.size(), 3u) << "a single cubic needs few pieces";
      }
    }
  }
}

TEST(BezierFit, ConsecutiveDuplicatesLeaveTheCallersArray) {
  std::vector<CPoint> poly{{0, 0}, {0, 0}, {0, 0}, {100, 0}, {100, 0}, {200, 50}, {300, 0}, {300, 0}}, result;
  std::vector<int> kinds;
  SBezGen().FitCurves(poly, result, kinds, 0);
  // The caller's own vector shrinks from eight points to four, including the repeated points at
  // both ends. Code that keeps indices into the array across the call must allow for this.
  EXPECT_EQ(poly, (std::vector<CPoint>{{0, 0}, {100, 0}, {200, 50}, {300, 0}}));
  EXPECT_EQ(result.back(), CPoint(300, 0));
}

TEST(BezierFit, OneOrTwoPointsAreCopied) {
  const std::vector<std::vector<CPoint>> inputs = {{{5, 5}}, {{5, 5}, {5, 5}}, {{1, 2}, {3, 4}}, {{1, 2}, {1, 2}, {3, 4}}};
  for (const auto& in : inputs) {
    // Both outputs start with old content. The points must be replaced, while the kinds stay
    // untouched, even though the last argument asks for curves.
    std::vector<CPoint> poly = in, result{{9, 9}, {9, 9}, {9, 9}};
    std::vector<int> kinds{7};
    SBezGen().FitCurves(poly, result, kinds, 1);
    EXPECT_EQ(result, poly);
    EXPECT_EQ(kinds, std::vector<int>{7});
  }
}

TEST(BezierFit, ThreePointsAreTwoLines) {
  const std::vector<std::vector<CPoint>> inputs = {{{0, 0}, {500, 800}, {1000, 0}}, {{0, 0}, {10, 0}, {20, 0}}};
  for (const auto& in : inputs) {
    std::vector<CPoint> poly = in, result;
    std::vector<int> kinds;
    SBezGen().FitCurves(poly, result, kinds, 0);
    EXPECT_EQ(kinds, (std::vector<int>{0, 0}));
    EXPECT_EQ(result, (std::vector<CPoint>{in[1], in[2]}));
  }
  // With curves forced the three points make one cubic.
  std::vector<CPoint> poly{{0, 0}, {500, 800}, {1000, 0}}, result;
  std::vector<int> kinds;
  SBezGen().FitCurves(poly, result, kinds, 1);
  EXPECT_EQ(kinds, std::vector<int>{1});
  EXPECT_EQ(result.size(), 3u);
}

// The first fit of a range, as FitRange makes it, and its largest deviation.
double FirstDeviation(SBezGen& gen, SBezGen::PointList& pts) {
  const int last = static_cast<int>(pts.size()) - 1;
  std::vector<double> u;
  // The order matters: the parameters feed the least-squares fit, and both the parameters and the
  // control points feed the deviation.
  gen.ChordLengthParameters(pts, u, 0, last);
  SBezGen::ControlPoints c;
  gen.GenerateBezier(pts, 0, last, u, gen.LeftTangent(pts, 0), gen.RightTangent(pts, last), c);
  int split = 0;
  return gen.MaxDeviation(pts, 0, last, c, u, &split);
}

TEST(BezierFit, DeviationEqualToToleranceIsSplit) {
  SBezGen gen;
  SBezGen::PointList pts;
  for (int i = 0; i <= 10; ++i) pts.push_back({i * 100.0, (i * i % 7) * 40.0});
  const double m = FirstDeviation(gen, pts);
  ASSERT_GT(m, 0);
  const int last = static_cast<int>(pts.size()) - 1;
  {
    SBezGen::PointList work = pts, out;
    std::vector<int> kinds;
    // The tolerance is exactly the deviation of the first fit. A fit is accepted only when its
    // deviation is below the tolerance, so equality has to split the range.
    gen.FitRange(work, 0, last, gen.LeftTangent(work, 0), gen.RightTangent(work, last), out, kinds, m, 0, 1);
    EXPECT_GT(kinds.size(), 1u);
  }
  {
    SBezGen::PointList work = pts, out;
    std::vector<int> kinds;
    gen.FitRange(work, 0, last, gen.LeftTangent(work, 0), gen.RightTangent(work, last), out, kinds,
                 std::nextafter(m, 1e9), 0, 1);
    EXPECT_EQ(kinds.size(), 1u);
  }
}

TEST(BezierFit, OutAndBackCompletesWithNudgedPoint) {
  SBezGen gen;
  // Points 1 and 3 coincide, so the centre tangent at point 2 would be zero, as the Tangents test
  // shows. The fit moves point 3 by (0.01, 0.02) in the caller's list to get a usable direction.
  SBezGen::PointList pts{{0, 0}, {1000, 0}, {2000, 0}, {1000, 0}, {0, 0}}, out;
  std::vector<int> kinds;
  gen.FitPoints(pts, out, kinds, 1.0, 4, 0, 0, 0, 0, 0, 0);
  ASSERT_FALSE(kinds.empty());
  EXPECT_DOUBLE_EQ(pts[3].x, 1000.01);
  EXPECT_DOUBLE_EQ(pts[3].y, 0.02);
  EXPECT_NEAR(out.back().x, 0, 1e-9);
  EXPECT_NEAR(out.back().y, 0, 1e-9);
}

TEST(BezierFit, TwoPointsWithTangentsGiveThirds) {
  SettingsGuard guard;
  std::vector<CPoint> poly{{0, 0}, {300, 600}}, result;
  std::vector<int> kinds;
  // With no tangents given, the chord supplies the direction. Each leg is a third of it, (100,
  // 200) measured from its own end.
  SBezGen().FitCurvesWithTangents(poly, result, kinds, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(kinds, std::vector<int>{1});
  // 300 + (-1/sqrt5 * 100 sqrt5) lands a hair below 200: truncation gives 199.
  EXPECT_EQ(result, (std::vector<CPoint>{{100, 200}, {199, 399}, {300, 600}}));

  // Given tangents are normalised; the legs keep a third of the chord.
  kinds.clear();
  poly = {{0, 0}, {300, 0}};
  // The 1 says that tangents are given: (0, 5) at the start and (0, 7) at the end, each measured
  // outwards from its own end point. Their lengths drop out, and both legs become 300 / 3 = 100
  // units long.
  SBezGen().FitCurvesWithTangents(poly, result, kinds, 0, 1, 0, 5, 0, 7);
  EXPECT_EQ(result, (std::vector<CPoint>{{0, 100}, {300, 100}, {300, 0}}));

  // After the straightness threshold was raised to 2 units, a short chord is a line.
  BezierFitScale = 10000.0;
  kinds.clear();
  // A third of this chord is (1, 1), so both control points stay within 2 units of their ends and
  // the piece counts as straight.
  poly = {{0, 0}, {3, 3}};
  SBezGen().FitCurvesWithTangents(poly, result, kinds, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(kinds, std::vector<int>{0});
  EXPECT_EQ(result, std::vector<CPoint>{CPoint(3, 3)});
  kinds.clear();
  SBezGen().FitCurvesWithTangents(poly, result, kinds, 1, 0, 0, 0, 0, 0);  // forced curve
  EXPECT_EQ(kinds, std::vector<int>{1});

  kinds.clear();
  poly = {{4, 4}};
  SBezGen().FitCurvesWithTangents(poly, result, kinds, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(result, poly);
  EXPECT_TRUE(kinds.empty());
}

TEST(BezierFit, ZeroToleranceSplitsToShortRanges) {
  SettingsGuard guard;
  BezierFitTolerance = 0;
  const P c[4] = {{0, 0}, {0, 3000}, {3000, 3000}, {3000, 0}};
  std::vector<CPoint> poly = SampleCubic(c, 30), result;
  std::vector<int> kinds;
  SBezGen().FitCurves(poly, result, kinds, 0);
  // Every input point but the first ends a piece.
  EXPECT_EQ(result.size() - 2 * std::count(kinds.begin(), kinds.end(), 1), poly.size() - 1);
}

TEST(BezierFit, SingleBezierRecoversControlPoints) {
  const P c[4] = {{0, 0}, {1000, 4000}, {5000, 4000}, {6000, 0}};
  std::vector<CPoint> pts;
  for (int i = 0; i <= 100; ++i) {
    const P p = Cubic(c, i / 100.0);
    // Rounds to the nearest unit, unlike SampleCubic, which keeps each coordinate within half a
    // unit of the curve.
    pts.push_back(CPoint(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))));
  }
  CPoint c1, c2;
  SBezGen().FitSingleBezier(pts, &c1, &c2);
  // Chord-length parameters are not the curve's own, so the legs come out close, not exact.
  EXPECT_NEAR(c1.x, 1000, 300);
  EXPECT_NEAR(c1.y, 4000, 600);
  EXPECT_NEAR(c2.x, 5000, 300);
  EXPECT_NEAR(c2.y, 4000, 600);
  // Inner control points lie on the end tangents.
  EXPECT_EQ(SCalcul::CrossInt(pts[0].x, pts[0].y, pts[1].x, pts[1].y, c1.x, c1.y) == 0 ||
                std::fabs(SCalcul::GetAngleInt(pts[0].x, pts[0].y, c1.x, c1.y) -
                          SCalcul::GetAngleInt(pts[0].x, pts[0].y, pts[1].x, pts[1].y)) < 0.01,
            true);
}

TEST(BezierFitParts, NearDuplicatesSkipTheNextPoint) {
  SBezGen gen;
  SBezGen::PointList pts{{0, 0}, {0.00001, 0}, {0.00002, 0}, {5, 5}, {5, 5.00001}, {9, 9}};
  gen.RemoveNearDuplicates(pts);
  // Point 1 goes; point 2 moves into its slot and is passed over; (5, 5.00001) goes.
  ASSERT_EQ(pts.size(), 4u);
  EXPECT_EQ(pts[1].x, 0.00002);
  EXPECT_EQ(pts[2].x, 5);
  EXPECT_EQ(pts[3].x, 9);
  SBezGen::PointList ends{{0, 0}, {0, 0}};
  gen.RemoveNearDuplicates(ends);
  EXPECT_EQ(ends.size(), 2u);  // first and last never go
}

TEST(BezierFitParts, ChordParametersAndEvaluation) {
  SBezGen gen;
  SBezGen::PointList pts{{0, 0}, {3, 4}, {3, 4}, {6, 8}};
  std::vector<double> u;
  gen.ChordLengthParameters(pts, u, 0, 3);
  // The chord lengths are 5, 0 and 5, and the running sums 0, 5, 5 and 10 are divided by the total
  // of 10. A repeated point gets the same parameter as the one before it.
  EXPECT_EQ(u, (std::vector<double>{0, 0.5, 0.5, 1}));
  SBezGen::PointList same{{1, 1}, {1, 1}, {1, 1}};
  gen.ChordLengthParameters(same, u, 0, 2);
  // With a total length of zero the parameters stay 0 instead of becoming 0 / 0.
  EXPECT_EQ(u, (std::vector<double>{0, 0, 0}));

  const P c[4] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
  // At 0.5 the weights are 1/8, 3/8, 3/8 and 1/8, so y = 3/8 * 100 + 3/8 * 100 = 75.
  const P mid = gen.EvaluateBezier(3, c, 0.5);
  EXPECT_DOUBLE_EQ(mid.x, 50);
  EXPECT_DOUBLE_EQ(mid.y, 75);
  // Degree 1 uses only the first two control points, giving a quarter of the way from y = 0 to
  // 100.
  const P line = gen.EvaluateBezier(1, c, 0.25);
  EXPECT_DOUBLE_EQ(line.y, 25);

  // A Newton step moves a parameter toward the point's true parameter.
  const P target = gen.EvaluateBezier(3, c, 0.3);
  const double u1 = gen.NewtonStep(c, target, 0.25);
  EXPECT_LT(std::fabs(u1 - 0.3), 0.05);
  // The target lies on the curve at 0.3, so a second step has to come closer than the first.
  EXPECT_LT(std::fabs(gen.NewtonStep(c, target, u1) - 0.3), std::fabs(u1 - 0.3));

  EXPECT_EQ(gen.Distance(0, 0, 3, 4), 5);
  EXPECT_EQ(gen.pi, 3.141592653589793);
}

TEST(BezierFitParts, Tangents) {
  SBezGen gen;
  SBezGen::PointList pts{{0, 0}, {10, 0}, {10, 10}};
  EXPECT_DOUBLE_EQ(gen.LeftTangent(pts, 0).x, 1);
  // End tangents point into the range: from (10, 10) back to (10, 0) is (0, -1).
  EXPECT_DOUBLE_EQ(gen.RightTangent(pts, 2).y, -1);
  const P tc = gen.CenterTangent(pts, 1);
  EXPECT_NEAR(tc.x, -std::sqrt(0.5), 1e-12);  // points towards the earlier points
  EXPECT_NEAR(tc.y, -std::sqrt(0.5), 1e-12);
  SBezGen::PointList back{{0, 0}, {10, 0}, {0, 0}};
  // Both neighbours of the middle point coincide and their directions cancel. The zero vector
  // comes back as it is, because normalising it would divide by zero.
  const P zero = gen.CenterTangent(back, 1);
  EXPECT_EQ(zero.x, 0);
  EXPECT_EQ(zero.y, 0);
}

TEST(BezierFitParts, StraightnessAndHelpers) {
  SettingsGuard guard;
  SBezGen gen;
  // At the default scale of 100 the threshold is 100 / 5000 = 0.02. The inner points here are 0.01
  // from their ends, while the first one of the other curve is 0.03 away.
  const P flat[4] = {{0, 0}, {0.01, 0}, {99.99, 0}, {100, 0}};
  const P curved[4] = {{0, 0}, {0.03, 0}, {99.99, 0}, {100, 0}};
  EXPECT_EQ(gen.IsStraight(flat), 1);
  EXPECT_EQ(gen.IsStraight(curved), 0);
  SBezGen::PointList out;
  std::vector<int> kinds;
  gen.AppendSegment(out, kinds, flat, 0);
  gen.AppendSegment(out, kinds, flat, 1);
  gen.AppendSegment(out, kinds, curved, 0);
  EXPECT_EQ(kinds, (std::vector<int>{0, 1, 1}));
  // The straight piece adds one point, the same piece forced to a curve adds three, and the curved
  // one adds three.
  EXPECT_EQ(out.size(), 7u);

  SBezGen::PointList pts{{10, 20}, {-40, 5}};
  EXPECT_DOUBLE_EQ(gen.Normalize(pts, 200, 400), 0.25);
  EXPECT_DOUBLE_EQ(pts[0].y, 5);
  // Needs the same two size arguments as Normalize to undo it: 5 / 0.25 = 20.
  gen.Denormalize(pts, 200, 400);
  EXPECT_DOUBLE_EQ(pts[0].y, 20);
  gen.ScalePoints(pts, -2);
  EXPECT_DOUBLE_EQ(pts[1].x, 80);

  const P poly[4] = {{0, 1}, {1, -1}, {2, 1}, {3, 0}};
  // The heights run 1, -1, 1, 0. The final step from 1 to 0 counts as a crossing too, which makes
  // three.
  EXPECT_EQ(gen.CrossingCount(poly, 3), 3);
  const P chord[2] = {{0, -2}, {4, 2}};
  EXPECT_DOUBLE_EQ(gen.XIntercept(chord, 1), 2);

  std::vector<CPoint> ints;
  gen.ToIntPoints({{1.9, -1.9}, {-0.5, 0.5}}, ints);
  // Conversion truncates towards zero for both signs, so -1.9 becomes -1 and not -2.
  EXPECT_EQ(ints, (std::vector<CPoint>{{1, -1}, {0, 0}}));
  SBezGen::PointList dbl;
  gen.ToDoublePoints(ints, dbl);
  EXPECT_EQ(dbl.size(), 2u);
  EXPECT_EQ(dbl[0].x, 1);
}

}  // namespace
