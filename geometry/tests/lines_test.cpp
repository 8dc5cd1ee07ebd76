/*
 * Exercises the static helpers of SCalcul on small inputs whose results can be worked out by hand:
 * distances, turns, angles, lines, intersections, transforms and 3D vectors. Many tests loop over
 * a table whose rows hold the input and the expected result, and often run the integer and the
 * double variant on the same figures. Much of the value lies in the edge cases: equal points,
 * vertical lines, touching ends, rounding and saturation. Output variables are often preset to odd
 * values, so that a test can tell an output left alone from one set to zero. The tests do not
 * depend on each other; the one that switches the string language puts it back before its checks.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "geometry/scalcul.h"
#include "geometry/settings.h"
#include "platform/message.h"
#include "platform/strings.h"

namespace {

TEST(Distances, IntegerAndDouble) {
  EXPECT_DOUBLE_EQ(SCalcul::Distance(0, 0, 3, 4), 5);
  EXPECT_DOUBLE_EQ(SCalcul::DistanceD(1.5, 0, 1.5, -2), 2);
  EXPECT_DOUBLE_EQ(SCalcul::PointDistance(0, 0, 6, 8), 10);
  EXPECT_EQ(SCalcul::DistanceTrunc(0, 0, 1, 1), 1);
  // The true distance is about 2.83, so 2 shows that the fraction is cut off; rounding would give
  // 3.
  EXPECT_EQ(SCalcul::DistanceTrunc2(0, 0, 2, 2), 2);
  // Far apart points do not overflow.
  EXPECT_NEAR(SCalcul::Distance(-2000000000, 0, 2000000000, 0), 4e9, 1);
}

TEST(PointsNear, ToleranceInBothAxes) {
  // The tolerance is inclusive and applies to x and y separately: (4, -4) is near the origin at
  // tolerance 4 although it is about 5.66 away in a straight line, while an offset of 5 on one
  // axis is enough to fail.
  const struct {
    int x1, y1, x2, y2, tol, r;
  } cases[] = {{0, 0, 4, -4, 4, 1}, {0, 0, 5, 0, 4, 0}, {0, 0, 0, -5, 4, 0}, {3, 3, 3, 3, 0, 1}};
  for (const auto& c : cases) EXPECT_EQ(SCalcul::PointsNear(c.x1, c.y1, c.x2, c.y2, c.tol), c.r);
  EXPECT_EQ(SCalcul::PointsWithin4(0, 0, 4, 4), 1);
  EXPECT_EQ(SCalcul::PointsWithin4(0, 0, 5, 4), 0);
  // With tolerance 0 the double version accepts equal coordinates only; a difference of 0.0000001
  // is already too much.
  EXPECT_EQ(SCalcul::PointsNearD(1.0, 2.0, 1.0, 2.0, 0), 1);
  EXPECT_EQ(SCalcul::PointsNearD(1.0, 2.0, 1.0, 2.0000001, 0), 0);
}

TEST(Segments, PointOnSegmentAndDistances) {
  // The on-segment checks leave some slack. The first point lies 3 units off the line and still
  // counts. Going through (10004, 0) adds 8 to the 10000 between the ends and is accepted; going
  // through (10020, 0) adds 40 and is refused.
  EXPECT_EQ(SCalcul::PointOnSegmentD(5000, 3, 0, 0, 10000, 0), 1);
  EXPECT_EQ(SCalcul::PointOnSegmentD(10020, 0, 0, 0, 10000, 0), 0);
  EXPECT_EQ(SCalcul::LiesOnSegmentD(10004, 0, 0, 0, 10000, 0), 1);
  const struct {
    double px, py, ax, ay, bx, by, line, seg;
  } cases[] = {
      {5, 5, 0, 0, 10, 0, 5, 5},           // above the middle
      {15, 4, 0, 0, 10, 0, 4, std::hypot(5, 4)},  // beyond the end
      {3, 0, 0, 0, 10, 0, 0, 0},           // on the segment
      {30, 0, 0, 0, 10, 0, 0, 20},         // on the line, beyond the end
      {0, 7, 0, 0, 0, 10, 0, 0},           // vertical segment, on it
      {4, 7, 0, 0, 0, 10, 4, 4},           // vertical segment, beside it
      {0, 10, 0, 0, 10, 10, std::sqrt(50.0), std::sqrt(50.0)},
      // A degenerate line: the mirror image equals the point, so the line distance
      // is 0; the segment distance is 0 within the 10-unit detour, else to the point.
      {3, 4, 2, 2, 2, 2, 0, 0},
      {30, 40, 0, 0, 0, 0, 0, 50},
  };
  // Line and segment distance differ once the point lies past an end: (30, 0) is 0 from the line
  // but 20 from the end at (10, 0). In the degenerate rows, (3, 4) is about 2.24 from (2, 2), a
  // detour of 4.47 and so within 10, while (30, 40) is 50 away, a detour of 100.
  for (const auto& c : cases) {
    EXPECT_NEAR(SCalcul::DistancePointToLine(c.px, c.py, c.ax, c.ay, c.bx, c.by), c.line, 1e-9) << c.px << "," << c.py;
    EXPECT_NEAR(SCalcul::DistancePointToSegmentD(c.px, c.py, c.ax, c.ay, c.bx, c.by), c.seg, 1e-9) << c.px << "," << c.py;
  }
  EXPECT_EQ(SCalcul::DistanceSegments(0, 0, 10, 0, 5, -5, 5, 5), 0);
  EXPECT_DOUBLE_EQ(SCalcul::DistanceSegments(0, 0, 10, 0, 0, 3, 10, 3), 3);
}

TEST(TurnDirection, NeverZero) {
  // A straight path still gets a side, chosen by its direction: -1 when it runs toward +x or +y, 1
  // when it runs toward -x or -y. Three equal points give 1. For real turns, 1 is
  // counter-clockwise with y pointing up.
  const struct {
    int p[6];
    int r;
  } cases[] = {{{0, 0, 10, 0, 20, 0}, -1}, {{10, 0, 0, 0, -10, 0}, 1}, {{0, 0, 0, 10, 0, 20}, -1},
               {{0, 10, 0, 0, 0, -10}, 1}, {{5, 5, 5, 5, 5, 5}, 1},     {{0, 0, 10, 0, 10, 10}, 1},
               {{0, 0, 10, 0, 10, -10}, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(SCalcul::TurnDirection(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]), c.r);
    EXPECT_EQ(SCalcul::TurnDirectionD(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]), c.r);
    // Since it must agree with a result of 1, the left-turn test is also true for a straight run
    // toward -x or -y and for three equal points.
    EXPECT_EQ(SCalcul::IsLeftTurn(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]), c.r == 1);
  }
}

TEST(Orientation, CrossProductHelpers) {
  EXPECT_EQ(SCalcul::CrossInt(0, 0, 10, 0, 0, 10), 100);
  EXPECT_TRUE(SCalcul::IsLeftOf(0, 0, 10, 0, 0, 10));
  // A point on the line is not left of it here; the next check, with the same points, is the
  // variant that lets the line itself count.
  EXPECT_FALSE(SCalcul::IsLeftOf(0, 0, 10, 0, 20, 0));
  EXPECT_TRUE(SCalcul::IsLeftOfOrOn(0, 0, 10, 0, 20, 0));
  EXPECT_TRUE(SCalcul::AreCollinear(0, 0, 10, 10, 20, 20));
  // 0x100 counts as unset, as if only the low byte were read, so exactly one of the two flags is
  // set. In the two calls below both flags are unset, then both set, and the result is 0; a
  // bitwise xor of 1 and 2 would give 3.
  EXPECT_EQ(SCalcul::XorFlags(0x100, 5), 1);
  EXPECT_EQ(SCalcul::XorFlags(0x100, 0x200), 0);
  EXPECT_EQ(SCalcul::XorFlags(1, 2), 0);
  // The ends belong to the range, so a 10 that meets a bound of 10 is inside.
  EXPECT_EQ(SCalcul::IsBetween(10, 0, 10), 1);
  EXPECT_EQ(SCalcul::IsBetween(0, 10, 11), 0);
  // Differences of exactly 0 do not count, and a triangle never gives a positive one.
  EXPECT_EQ(SCalcul::FindCollinearMiddle(0, 0, 10, 0, 5, 0), 0);
  EXPECT_EQ(SCalcul::FindCollinearMiddle(0, 0, 0, 10, 3, 20), 0);
}

TEST(Angles, GetAngleAndVectorAngle) {
  // Angles run counter-clockwise from +x with y up and stay in 0 to 2 pi, so straight down is 3
  // pi/2 and not -pi/2. The last row separates the two functions: for a zero vector GetAngle gives
  // 0, while GetVectorAngle gives -1 as a mark for no direction.
  const struct {
    double x2, y2, angle, vector;
  } cases[] = {{1, 0, 0, 0},           {0, 1, HALF_PI, HALF_PI}, {-1, 0, PI, PI},
               {0, -1, 3 * HALF_PI, 3 * HALF_PI}, {1, 1, PI / 4, PI / 4},  {-1, -1, 5 * PI / 4, 5 * PI / 4},
               {1, -1, 7 * PI / 4, 7 * PI / 4},   {-1, 1, 3 * PI / 4, 3 * PI / 4}, {0, 0, 0, -1}};
  for (const auto& c : cases) {
    EXPECT_NEAR(SCalcul::GetAngle(0, 0, c.x2, c.y2), c.angle, 1e-12) << c.x2 << "," << c.y2;
    EXPECT_NEAR(SCalcul::GetVectorAngle(0, 0, c.x2, c.y2), c.vector, 1e-12) << c.x2 << "," << c.y2;
  }
  EXPECT_NEAR(SCalcul::GetAngleInt(5, 5, 5, 4), 3 * HALF_PI, 1e-12);
  // A NaN coordinate has no direction either and yields the same -1 as the zero vector.
  EXPECT_EQ(SCalcul::GetVectorAngle(0, 0, NAN, 1), -1);
  // On an ellipse of radii 2 (x) and 1 (y): the parametric angle of (2, 1)... scaled.
  EXPECT_NEAR(SCalcul::GetAngleScaled(0, 0, 1, 1, 2, 1), std::atan2(2, 1), 1e-12);
}

TEST(Angles, ClockwiseTurnAndTurnAngle) {
  // a1 = pi, a2 = 0: a half turn counts as clockwise only here.
  EXPECT_EQ(SCalcul::IsClockwiseTurn(10, 0, 0, 0, 10, 0), 1);
  // a1 = pi/2, a2 = 3pi/2 and a1 = 3pi/2, a2 = pi/2.
  EXPECT_EQ(SCalcul::IsClockwiseTurn(0, 0, 0, 10, 0, 0), 0);
  EXPECT_EQ(SCalcul::IsClockwiseTurn(0, 10, 0, 0, 0, 10), 0);
  // The heading goes from 0 to 3 pi/2, a larger number, yet the turn is clockwise. A plain
  // comparison of the two headings would get this wrong; the difference has to be taken round the
  // circle.
  EXPECT_EQ(SCalcul::IsClockwiseTurnInt(0, 0, 10, 0, 10, -10), 1);
  EXPECT_EQ(SCalcul::IsClockwiseTurnInt(0, 0, 10, 0, 10, 10), 0);
  // The turn angle is the change of heading, not the angle inside the corner: going straight back
  // gives pi and going straight on gives 0.
  EXPECT_NEAR(SCalcul::GetTurnAngle(0, 0, 10, 0, 0, 0), PI, 1e-12);
  EXPECT_NEAR(SCalcul::GetTurnAngle(0, 0, 10, 0, 20, 0), 0, 1e-12);
  EXPECT_NEAR(SCalcul::GetTurnAngle(0, 0, 10, 0, 10, -10), HALF_PI, 1e-12);
  // The path nearly doubles back: the angle inside the corner is atan(1/10), about 5.7 degrees.
  // The right angle in the next check is not sharp.
  EXPECT_EQ(SCalcul::IsSharpCorner(0, 0, 10, 0, 0, 1), 1);
  EXPECT_EQ(SCalcul::IsSharpCorner(0, 0, 10, 0, 10, 10), 0);
  EXPECT_EQ(SCalcul::IsVerySharpAngle(0, 0, 10, 0, 0, 1, 99), 1);
  // The difference is taken the short way across 0: from 350 to 10 is 20 degrees, not 340.
  EXPECT_DOUBLE_EQ(SCalcul::AngleDifferenceDeg(350, 10), 20);
  EXPECT_DOUBLE_EQ(SCalcul::AngleDifferenceDeg(10, 50), 40);
  EXPECT_EQ(SCalcul::OppositeDirection(1), 0);
  EXPECT_EQ(SCalcul::OppositeDirection(0), 1);
  // 7 gives 1, so this is not a logical not, which would turn any non-zero value into 0.
  EXPECT_EQ(SCalcul::OppositeDirection(7), 1);
}

TEST(Angles, CornerAngle) {
  // Like the turn angle, this is measured from the straight course. In the second row the path
  // heads along +x and then toward (-10, 10), a heading of 135 degrees, hence 3 pi/4. The straight
  // rows give 0.
  const struct {
    int p[6];
    double g;
  } cases[] = {{{0, 0, 10, 0, 20, 10}, PI / 4}, {{0, 0, 10, 0, 0, 10}, 3 * PI / 4}, {{0, 0, 0, 10, 0, 20}, 0},
               {{0, 0, 10, 0, 20, 0}, 0}};
  for (const auto& c : cases) {
    EXPECT_NEAR(SCalcul::GetCornerAngle(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]), c.g, 1e-9);
    EXPECT_NEAR(SCalcul::GetCornerAngleD(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]), c.g, 1e-9);
  }
}

TEST(Lines, LineFromPoints) {
  // The kind tells how to read the other two outputs: 1 is y = slope * x + intercept, 2 is
  // vertical with x in the intercept, 3 is horizontal with y in the intercept, and 0 means that
  // the points coincide. For (0, 1) and (2, 5) the slope is 4 / 2 = 2 and the intercept 1.
  const struct {
    double x1, y1, x2, y2;
    int kind;
    double slope, intercept;
  } cases[] = {{5, 1, 5, 9, 2, 0, 5}, {1, 5, 9, 5, 3, 0, 5}, {3, 3, 3, 3, 0, 0, 0}, {0, 1, 2, 5, 1, 2, 1}};
  for (const auto& c : cases) {
    // Preset to 9 so that the zeros expected for coinciding points must have been written by the
    // call.
    double s = 9, i = 9;
    EXPECT_EQ(SCalcul::LineFromPoints(c.x1, c.y1, c.x2, c.y2, &s, &i), c.kind);
    EXPECT_DOUBLE_EQ(s, c.slope);
    EXPECT_DOUBLE_EQ(i, c.intercept);
  }
  double s, i;
  EXPECT_EQ(SCalcul::LineFromSlopeAndPoint(0, 3, 4, &s, &i), 3);
  EXPECT_EQ(i, 4);
  EXPECT_EQ(SCalcul::LineFromSlopeAndPoint(2, 1, 1, &s, &i), 1);
  EXPECT_EQ(i, -1);
}

TEST(Lines, IntersectionTable) {
  // Each line is given as slope, intercept and kind, with the kinds of LineFromPoints. Code 1
  // means a point was found, 3 that the lines are parallel, and 0 that a kind is outside 1 to 3.
  // For x = 3 and y = 2x + 1 the result is (3, 7). Without a point, x and y are set to 0, which
  // the preset 99 makes visible.
  const struct {
    double m1, k1;
    int t1;
    double m2, k2;
    int t2;
    int code;
    double x, y;
  } cases[] = {
      {1, 0, 1, -1, 2, 1, 1, 1, 1},   {1, 0, 1, 0, 3, 2, 1, 3, 3},   {2, 0, 1, 0, 4, 3, 1, 2, 4},
      {0, 3, 2, 2, 1, 1, 1, 3, 7},    {0, 3, 2, 0, 5, 2, 3, 0, 0},   {0, 3, 2, 0, 5, 3, 1, 3, 5},
      {0, 4, 3, 2, 0, 1, 1, 2, 4},    {0, 4, 3, 0, 7, 2, 1, 7, 4},   {0, 4, 3, 0, 5, 3, 3, 0, 0},
      {1, 0, 1, 1, 5, 1, 3, 0, 0},    {1, 0, 0, 1, 5, 1, 0, 0, 0},   {1, 0, 1, 1, 5, 4, 0, 0, 0},
  };
  for (const auto& c : cases) {
    double x = 99, y = 99;
    EXPECT_EQ(SCalcul::IntersectLines(c.m1, c.k1, c.t1, c.m2, c.k2, c.t2, &x, &y), c.code);
    EXPECT_DOUBLE_EQ(x, c.x);
    EXPECT_DOUBLE_EQ(y, c.y);
  }
}

TEST(Lines, IntegerIntersectionParallelTolerance) {
  CPoint out(7, 7);
  // The slopes differ by 0.000008, which the integer version treats as parallel, leaving the
  // output point as it was. The double version below still finds a crossing for the same lines, at
  // x = 5 / -0.000008 = -625000.
  EXPECT_EQ(SCalcul::IntersectLinesInt(1.000001, 0, 1, 1.000009, 5, 1, &out), 3);
  EXPECT_EQ(out, CPoint(7, 7));
  double x, y;
  EXPECT_EQ(SCalcul::IntersectLines(1.000001, 0, 1, 1.000009, 5, 1, &x, &y), 1);
  EXPECT_EQ(SCalcul::IntersectLinesInt(1, 0, 1, -1, 5, 1, &out), 1);
  EXPECT_EQ(out, CPoint(3, 3));  // 2.5 rounds up
  CPoint p(1, 1);
  EXPECT_EQ(SCalcul::IntersectLinesThroughPointsInt(0, 0, 10, 10, 0, 10, 10, 0, &p), 1);
  EXPECT_EQ(p, CPoint(5, 5));
  // Two equal points define no line, so the result is 0. Here the output is reset to (0, 0),
  // unlike the parallel case above, where it keeps its old value.
  EXPECT_EQ(SCalcul::IntersectLinesThroughPointsInt(0, 0, 0, 0, 0, 10, 10, 0, &p), 0);
  EXPECT_EQ(p, CPoint(0, 0));
}

TEST(Lines, ParallelPerpendicularBisector) {
  double s, i;
  EXPECT_EQ(SCalcul::ParallelThrough(0, 0, 10, 10, 0, 5, &s, &i), 1);
  EXPECT_DOUBLE_EQ(s, 1);
  EXPECT_DOUBLE_EQ(i, 5);
  EXPECT_EQ(SCalcul::ParallelThroughInt(0, 0, 0, 10, 3, 5, &s, &i), 2);
  EXPECT_DOUBLE_EQ(i, 3);
  // When the base points coincide, the result is slope 0 and intercept 0 with kind 1, whatever the
  // third point is; it is not a line through (3, 5).
  EXPECT_EQ(SCalcul::ParallelThrough(1, 1, 1, 1, 3, 5, &s, &i), 1);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(i, 0);

  EXPECT_EQ(SCalcul::PerpendicularThrough(0, 0, 10, 10, 0, 4, &s, &i), 1);
  EXPECT_DOUBLE_EQ(s, -1);
  EXPECT_DOUBLE_EQ(i, 4);
  // The kind swaps for the axis directions: a vertical base gives a horizontal line (3, with y =
  // 5), and a horizontal base gives a vertical one (2, with x = 3).
  EXPECT_EQ(SCalcul::PerpendicularThroughInt(0, 0, 0, 10, 3, 5, &s, &i), 3);
  EXPECT_DOUBLE_EQ(i, 5);
  EXPECT_EQ(SCalcul::PerpendicularThroughInt(0, 0, 10, 0, 3, 5, &s, &i), 2);
  EXPECT_DOUBLE_EQ(i, 3);
  // With coinciding base points the perpendicular version also returns 1 but does not write its
  // outputs, in contrast to the parallel version, which zeroes them. The presets 42 and 43 prove
  // it.
  s = 42;
  i = 43;
  EXPECT_EQ(SCalcul::PerpendicularThrough(1, 1, 1, 1, 3, 5, &s, &i), 1);
  EXPECT_EQ(s, 42);
  EXPECT_EQ(i, 43);

  // Corner at the origin between +x and +y: the bisector is y = x.
  EXPECT_EQ(SCalcul::BisectorLineInt(10, 0, 0, 0, 0, 10, &s, &i), 1);
  EXPECT_NEAR(s, 1, 1e-5);
  // Swapping the two arms of the corner must not change the bisector.
  EXPECT_EQ(SCalcul::BisectorLine(0, 10, 0, 0, 10, 0, &s, &i), 1);
  EXPECT_NEAR(s, 1, 1e-5);

  double ax, ay, bx, by;
  // The result is the input segment turned a quarter about its middle (5, 0), so it keeps the
  // length 10 and reaches 5 to either side.
  SCalcul::PerpendicularBisector(0, 0, 10, 0, &ax, &ay, &bx, &by);
  EXPECT_DOUBLE_EQ(ax, 5);
  EXPECT_DOUBLE_EQ(ay, -5);
  EXPECT_DOUBLE_EQ(bx, 5);
  EXPECT_DOUBLE_EQ(by, 5);
  CPoint far;
  SCalcul::FarPointOnBisector(&far, 0, 0, 10, 0);
  EXPECT_EQ(far, CPoint(5, 10000000 - 5));
  // Equal points have no bisector direction, so the point itself comes back.
  SCalcul::FarPointOnBisector(&far, 3, 4, 3, 4);
  EXPECT_EQ(far, CPoint(3, 4));
}

TEST(Segments, Intersections) {
  // Code 1 is a single common point, shared ends included, 2 is an overlap along one line, and 0
  // is none. In the fifth row the lines meet at (10, 10), but the second segment already stops at
  // (11, 9), so there is no hit.
  const struct {
    double s[8];
    int code;
    double x, y;
  } cases[] = {{{0, 0, 10, 0, 10, 0, 10, 10}, 1, 10, 0}, {{0, 0, 10, 0, 5, 0, 15, 0}, 2, 0, 0},
               {{0, 0, 10, 0, 0, 1, 10, 1}, 0, 0, 0},   {{0, 0, 10, 10, 0, 10, 10, 0}, 1, 5, 5},
               {{0, 0, 10, 10, 20, 0, 11, 9}, 0, 0, 0}, {{0, 0, 4, 0, 5, -1, 5, 1}, 0, 0, 0}};
  for (const auto& c : cases) {
    double x = 0, y = 0;
    EXPECT_EQ(SCalcul::IntersectSegments(c.s[0], c.s[1], c.s[2], c.s[3], c.s[4], c.s[5], c.s[6], c.s[7], &x, &y),
              c.code);
    if (c.code == 1) {
      EXPECT_DOUBLE_EQ(x, c.x);
      EXPECT_DOUBLE_EQ(y, c.y);
    }
  }
  CPoint p(9, 9);
  EXPECT_EQ(SCalcul::IntersectSegmentsInt(0, 0, 3, 3, 0, 3, 3, 0, &p), 1);
  EXPECT_EQ(p, CPoint(1, 1));  // 1.5 truncated
  EXPECT_EQ(SCalcul::IntersectSegmentsInt(0, 0, 10, 0, 0, 1, 10, 1, &p), 0);
  // A miss clears the point left by the previous call to (0, 0).
  EXPECT_EQ(p, CPoint(0, 0));
}

TEST(Transforms, RotateSkewTruncate) {
  CPoint p;
  EXPECT_EQ(SCalcul::RotatePoint(&p, 0, 0, 10, 0, HALF_PI), CPoint(0, 10));
  EXPECT_EQ(SCalcul::RotatePoint(&p, 0, 0, 10, 0, PI / 4), CPoint(7, 7));
  EXPECT_EQ(SCalcul::RotatePoint(&p, 5, 5, 15, 5, PI), CPoint(-5, 5));
  EXPECT_EQ(SCalcul::RotatePoint(&p, 0, 0, -10, 0, PI / 4), CPoint(-7, -7));  // truncated toward zero
  double x, y;
  SCalcul::RotatePointD(0, 0, 10, 0, PI / 4, &x, &y);
  // The double version also yields whole numbers: the exact coordinate is 7.07, yet 7 is expected.
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 7);
  EXPECT_NEAR(SCalcul::RotateX(1, 1, 2, 1, HALF_PI), 1, 1e-12);
  EXPECT_NEAR(SCalcul::RotateY(1, 1, 2, 1, HALF_PI), 2, 1e-12);
  // The shift is 10 * tan(pi/4), which ends just below 10 in floating point and is cut to 9. The
  // next call shows that a negative height shifts the same way, to +9.
  EXPECT_EQ(SCalcul::SkewPoint(&p, 0, 0, 10, PI / 4), CPoint(9, 10));
  EXPECT_EQ(SCalcul::SkewPoint(&p, 0, 0, -10, PI / 4), CPoint(9, -10));
  CPoint pts[2] = {{10, 0}, {0, 10}};
  // The points are rewritten in place, and the result equals the number of points passed. With no
  // shear, what remains is a plain quarter turn.
  EXPECT_EQ(SCalcul::ShearRotatePoints(0, 0, pts, 2, 0, HALF_PI), 2);
  EXPECT_EQ(pts[0], CPoint(0, 10));
  EXPECT_EQ(pts[1], CPoint(-10, 0));
}

TEST(Transforms, MirrorAndReflect) {
  // An axis given by two equal points has no direction, and the point is then returned unchanged,
  // as in the row with (1, 1) twice.
  const struct {
    int x, y, ax, ay, bx, by, ox, oy;
  } cases[] = {{3, 4, 0, 0, 0, 10, -3, 4}, {3, 4, 0, 0, 10, 0, 3, -4}, {3, 4, 0, 0, 10, 10, 4, 3},
               {3, 4, 1, 1, 1, 1, 3, 4},   {0, 0, 5, 0, 5, 1, 10, 0}};
  for (const auto& c : cases) {
    CPoint out;
    EXPECT_EQ(SCalcul::MirrorPoint(&out, c.x, c.y, c.ax, c.ay, c.bx, c.by), CPoint(c.ox, c.oy));
    double x, y;
    SCalcul::MirrorPointD(c.x, c.y, c.ax, c.ay, c.bx, c.by, &x, &y);
    EXPECT_NEAR(x, c.ox, 1e-9);
    EXPECT_NEAR(y, c.oy, 1e-9);
  }
  CPoint r;
  EXPECT_EQ(SCalcul::ReflectThroughPoint(&r, 1, 2, 5, 5), CPoint(9, 8));
  // Beyond the range of a point the reflection is held at its edge instead
  // of wrapping round to the other side.
  EXPECT_EQ(SCalcul::ReflectThroughPoint(&r, 0, -1598000000, 1598000000, 0), CPoint(INT_MAX, 1598000000));
  // Each axis is held separately: x would be 2 * -5 - INT_MAX, which is 9 below INT_MIN, and y
  // would be 2 * INT_MIN - 10.
  EXPECT_EQ(SCalcul::ReflectThroughPoint(&r, INT_MAX, 10, -5, INT_MIN), CPoint(INT_MIN, INT_MIN));
  double x, y;
  SCalcul::ReflectThroughPointD(1, 2, 5, 5.5, &x, &y);
  EXPECT_EQ(x, 9);
  EXPECT_EQ(y, 9);
}

TEST(Transforms, ExtendAndSetLength) {
  CPoint p(10, 0);
  // The length is added at the end held in p, while the first point stays fixed. Shrinking by the
  // full length of 10 is allowed and lands on the fixed point; shrinking by 11 would pass it, so
  // the call returns 0 and p stays. A segment of zero length is refused too, having no direction
  // to extend in.
  EXPECT_EQ(SCalcul::ExtendSegment(0, 0, &p, -10), 1);
  EXPECT_EQ(p, CPoint(0, 0));
  p = CPoint(10, 0);
  EXPECT_EQ(SCalcul::ExtendSegment(0, 0, &p, -11), 0);
  EXPECT_EQ(p, CPoint(10, 0));
  p = CPoint(0, 0);
  EXPECT_EQ(SCalcul::ExtendSegment(0, 0, &p, 5), 0);
  p = CPoint(3, 4);
  EXPECT_EQ(SCalcul::ExtendSegment(0, 0, &p, 5), 1);
  EXPECT_EQ(p, CPoint(6, 8));
  double x = 0.5, y = 0;
  // The offset grows from 0.25 to 1.25 and is rounded to 1, which gives 0.25 + 1 = 1.25 instead of
  // 1.5.
  EXPECT_EQ(SCalcul::ExtendSegmentD(0.25, 0, &x, &y, 1), 1);
  EXPECT_DOUBLE_EQ(x, 1.25);  // the offset from the fixed end is rounded, the end itself is not

  p = CPoint(3, 4);
  // The last argument is the new total length, not an addition: (3, 4) has length 5 and is scaled
  // by 2. For a zero length, below, the point stays where it is.
  SCalcul::SetLengthFrom(0, 0, &p, 10);
  EXPECT_EQ(p, CPoint(6, 8));
  p = CPoint(0, 0);
  SCalcul::SetLengthFrom(0, 0, &p, 10);
  EXPECT_EQ(p, CPoint(0, 0));
  x = 3;
  y = 4;
  SCalcul::SetLengthFromD(0, 0, &x, &y, 1);
  EXPECT_DOUBLE_EQ(x, 0.6);
  EXPECT_DOUBLE_EQ(y, 0.8);
}

TEST(Transforms, StepPointsAlongSegment) {
  CPointArray pts;
  // Stepping starts at the second end and goes toward the first, without listing the start itself:
  // 10 - 3 = 7, then 4, then 1, and the rest of 1 is too short for another step.
  EXPECT_TRUE(SCalcul::StepPointsAlongSegment(3, 0, 0, 10, 0, pts));
  EXPECT_EQ(pts, (CPointArray{{7, 0}, {4, 0}, {1, 0}}));
  pts.clear();
  EXPECT_FALSE(SCalcul::StepPointsAlongSegment(20, 0, 0, 10, 0, pts));
  EXPECT_TRUE(pts.empty());
  // When the step divides the length evenly, the far end (0, 0) is listed too.
  EXPECT_TRUE(SCalcul::StepPointsAlongSegment(5, 0, 0, 10, 0, pts));
  EXPECT_EQ(pts, (CPointArray{{5, 0}, {0, 0}}));
  pts.clear();
  // A step of 0 would never get anywhere, so it is refused with no points added, just like a step
  // longer than the segment.
  EXPECT_FALSE(SCalcul::StepPointsAlongSegment(0, 0, 0, 10, 0, pts));
  EXPECT_TRUE(pts.empty());
}

TEST(Transforms, SnapToGrid) {
  // Positive values go to the nearest grid line, with a half going down: 15 gives 10 and 16 gives
  // 20. Negative values drop toward zero instead: -8 gives 0 and -16 gives -10, not -20.
  const struct {
    int v, out;
  } cases[] = {{14, 10}, {15, 10}, {16, 20}, {-4, 0}, {-16, -10}, {-8, 0}, {-12, -10}, {0, 0}, {30, 30}};
  for (const auto& c : cases) {
    CPoint p;
    SCalcul::SnapToGrid(&p, c.v, c.v, 10);
    EXPECT_EQ(p, CPoint(c.out, c.out)) << c.v;
  }
}

TEST(Transforms, OffsetCorner) {
  CPoint corner(-1, -1), opposite(-1, -1);
  // The first result lies 10 inside both legs of the right angle at (100, 0). The second is its
  // reflection through the corner: 2 * 100 - 90 = 110 and 2 * 0 - 10 = -10.
  SCalcul::OffsetCornerPoint(0, 0, 100, 0, 100, 100, &corner, &opposite, HALF_PI, 10);
  EXPECT_EQ(corner, CPoint(90, 10));
  EXPECT_EQ(opposite, CPoint(110, -10));

  // First two points equal: the shifted third point alone.
  SCalcul::OffsetCornerPoint(0, 0, 0, 0, 100, 0, &corner, &opposite, HALF_PI, 10);
  EXPECT_EQ(corner, CPoint(0, 10));
  EXPECT_EQ(opposite, CPoint(0, -10));

  // Three equal points change nothing.
  corner = opposite = CPoint(5, 5);
  SCalcul::OffsetCornerPoint(1, 1, 1, 1, 1, 1, &corner, &opposite, HALF_PI, 10);
  EXPECT_EQ(corner, CPoint(5, 5));
  EXPECT_EQ(opposite, CPoint(5, 5));

  double cx, cy, ox, oy;
  SCalcul::OffsetCornerPointD(0, 0, 100, 0, 100, 100, &cx, &cy, &ox, &oy, HALF_PI, 10);
  EXPECT_NEAR(cx, 90, 1e-6);
  EXPECT_NEAR(cy, 10, 1e-6);
  EXPECT_NEAR(ox, 110, 1e-6);
  EXPECT_NEAR(oy, -10, 1e-6);
}

// The error box is in the program's language.
TEST(Transforms, OffsetCornerTurningBackShowsError) {
  const CString was = GetStringLanguage();
  for (const auto& [language, shown] : {std::pair{"fr", "Erreur"}, std::pair{"en", "Error"}}) {
    SCOPED_TRACE(language);
    SetStringLanguage(language);
    // Created anew in each round, so the count covers just the two calls below, one message from
    // the integer version and one from the double version.
    ScopedMessageRecorder rec;
    CPoint corner(5, 5), opposite(6, 6);
    SCalcul::OffsetCornerPoint(0, 0, 100, 0, 50, 0, &corner, &opposite, HALF_PI, 10);
    double cx = 5, cy = 5, ox = 6, oy = 6;
    SCalcul::OffsetCornerPointD(0, 0, 100, 0, 50, 0, &cx, &cy, &ox, &oy, HALF_PI, 10);
    // Restored before any check, because a failing ASSERT leaves the function at once and the
    // later tests would then run in the wrong language.
    SetStringLanguage(was);
    // Must be an ASSERT: the lines below index both messages, which is valid only if both exist.
    ASSERT_EQ(rec.Count(), 2u);
    EXPECT_STREQ(rec.Messages()[0].text.GetString(), shown);
    EXPECT_STREQ(rec.Messages()[1].text.GetString(), shown);
    EXPECT_EQ(opposite, CPoint(6, 6));
    EXPECT_EQ(ox, 6);
  }
}

TEST(Transforms, PerpendicularPointAt) {
  CPoint out;
  // The result lies 1000 units from the last point, at right angles to the line from the second
  // point to it; the first point (-5, -5) does not tilt it. The flag picks the side: 1 is left of
  // that direction with y up, and 0 is right.
  EXPECT_EQ(SCalcul::PerpendicularPointAt(-5, -5, 0, 0, 1, 100, 0, &out), 1);
  EXPECT_EQ(out, CPoint(100, 1000));
  EXPECT_EQ(SCalcul::PerpendicularPointAt(-5, -5, 0, 0, 0, 100, 0, &out), 1);
  EXPECT_EQ(out, CPoint(100, -1000));
  EXPECT_EQ(SCalcul::PerpendicularPointAt(0, 0, 0, 0, 1, 0, 100, &out), 1);
  EXPECT_EQ(out, CPoint(-1000, 100));
  out = CPoint(3, 3);
  // The second and last points coincide, so there is no direction: the call returns 0 and leaves
  // the output alone.
  EXPECT_EQ(SCalcul::PerpendicularPointAt(0, 0, 7, 7, 1, 7, 7, &out), 0);
  EXPECT_EQ(out, CPoint(3, 3));
}

TEST(Vectors3d, ProductsPlanesDeterminant) {
  EXPECT_EQ(SCalcul::DotProduct3d(1, 2, 3, 4, 5, 6), 32);
  double x, y, z;
  SCalcul::CrossProduct3d(1, 0, 0, 0, 1, 0, &x, &y, &z);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(z, 1);
  const auto v = SCalcul::CrossProduct3dVec(0, 1, 0, 0, 0, 1);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[1], 0);
  EXPECT_EQ(v[2], 0);
  EXPECT_DOUBLE_EQ(SCalcul::Distance3d(0, 0, 0, 1, 2, 2), 3);
  EXPECT_DOUBLE_EQ(SCalcul::Distance3dD(1, 1, 1, 1, 1, 4), 3);
  const double p1[3] = {0, 0, 5}, p2[3] = {1, 0, 5}, p3[3] = {0, 1, 5};
  double a, b, c, d;
  // The plane is a*x + b*y + c*z + d = 0. The edges (1, 0, 0) and (0, 1, 0) have the cross product
  // (0, 0, 1), and d is -(1 * 5) = -5.
  EXPECT_EQ(SCalcul::PlaneFromPoints(&a, &b, &c, &d, p1, p2, p3), 1);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(d, -5);
  // Only the normals matter, so the offset 7 has no effect. The next check uses opposite normals
  // and expects 0 rather than pi, since such planes are parallel.
  EXPECT_NEAR(SCalcul::AngleBetweenPlanes(0, 0, 1, 0, 0, 1, 1, 7), PI / 4, 1e-12);
  EXPECT_NEAR(SCalcul::AngleBetweenPlanes(0, 0, 1, 0, 0, 0, -1, 0), 0, 1e-12);
  EXPECT_EQ(SCalcul::Determinant3(1, 0, 0, 0, 1, 0, 0, 0, 1), 1);
  // 1 * (50 - 48) - 2 * (40 - 42) + 3 * (32 - 35) = 2 + 4 - 9 = -3.
  EXPECT_EQ(SCalcul::Determinant3(1, 2, 3, 4, 5, 6, 7, 8, 10), -3);
}

}  // namespace
