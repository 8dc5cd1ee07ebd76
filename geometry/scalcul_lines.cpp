// Points, lines, angles and intersections.
#include <cmath>
#include <cstdlib>

#include "geometry/scalcul.h"
#include "geometry/settings.h"

// Plane geometry on points, infinite lines and segments. An infinite line travels as a kind with
// slope and intercept: 1 is oblique, 2 vertical with its x in the intercept, 3 horizontal with its
// y there, and 0 stands for two coincident points that give no line. LineFromPoints makes this
// form, the parallel, perpendicular and bisector methods return it, and IntersectLineForms solves
// pairs of it. Point-to-line distances are built on top, by crossing the line with the one through
// the point and its mirror image. Intersections return 1 only when a single crossing was found, so
// test the code before using the coordinates.
double SCalcul::Distance(int x1, int y1, int x2, int y2) {
  return std::hypot(static_cast<double>(x1) - x2, static_cast<double>(y1) - y2);
}

double SCalcul::DistanceD(double x1, double y1, double x2, double y2) { return std::hypot(x1 - x2, y1 - y2); }

// The result is cut, not rounded: (0,0) to (2,2) is 2.83 and gives 2. Differences are taken in
// double because two distant ints can overflow an int subtraction.
int SCalcul::DistanceTrunc(int x1, int y1, int x2, int y2) {
  const double dx = static_cast<double>(x1) - x2, dy = static_cast<double>(y1) - y2;
  return static_cast<int>(std::sqrt(dx * dx + dy * dy));
}

// Tests a square, not a circle: each axis may differ by up to tol, the limit included, so the
// points can be about 1.41 * tol apart.
int SCalcul::PointsNear(int x1, int y1, int x2, int y2, int tol) {
  return std::llabs(static_cast<long long>(x1) - x2) <= tol && std::llabs(static_cast<long long>(y1) - y2) <= tol;
}

int SCalcul::PointsNearD(double x1, double y1, double x2, double y2, double tol) {
  return std::fabs(x1 - x2) <= tol && std::fabs(y1 - y2) <= tol;
}

// Crosses the line with the one joining p to its mirror image, which meets it at the foot of the
// perpendicular. A point its mirroring leaves in place lies on the line. If no crossing comes out,
// as when a and b coincide and have no line form, the distance to a is used.
double SCalcul::DistancePointToLine(double px, double py, double ax, double ay, double bx, double by) {
  double mx = px, my = py;
  MirrorPointAcrossLine(&mx, &my, ax, ay, bx, by);
  if (mx == px && my == py) return 0.0;
  double fx, fy;
  if (IntersectLinesThroughPoints(ax, ay, bx, by, px, py, mx, my, &fx, &fy) == 1) return DistanceD(fx, fy, px, py);
  return DistanceD(ax, ay, px, py);
}

// As DistancePointToLine, but the foot counts only where PointOnSegmentD accepts it; otherwise the
// nearer end decides. That test is loose, so a foot slightly past an end still gives the
// perpendicular distance.
double SCalcul::DistancePointToSegmentD(double px, double py, double ax, double ay, double bx, double by) {
  double mx = px, my = py;
  MirrorPointAcrossLine(&mx, &my, ax, ay, bx, by);
  const double toEnds = MinD(DistanceD(px, py, ax, ay), DistanceD(px, py, bx, by));
  if (mx != px || my != py) {
    double fx, fy;
    if (IntersectLinesThroughPoints(ax, ay, bx, by, px, py, mx, my, &fx, &fy) == 1 &&
        PointOnSegmentD(fx, fy, ax, ay, bx, by))
      return DistanceD(fx, fy, px, py);
    return toEnds;
  }
  return PointOnSegmentD(px, py, ax, ay, bx, by) ? 0.0 : toEnds;
}

// Compares the way a-p-b with the straight length a-b, which accepts a thin ellipse around the
// segment instead of the exact line. The slack of 10 lets p lie almost 5 past an end, and farther
// out sideways: for a segment of length 100, a point 20 off its middle gives 107.7 - 100 = 7.7 and
// passes.
int SCalcul::PointOnSegmentD(double px, double py, double ax, double ay, double bx, double by) {
  return std::fabs(DistanceD(px, py, ax, ay) + DistanceD(px, py, bx, by) - DistanceD(ax, ay, bx, by)) < 10.0;
}

// Segments that do not cross are closest at an end of one of them, so four end-to-segment
// distances suffice. Overlapping collinear segments return 2 from IntersectSegments and are
// settled by these distances as well.
double SCalcul::DistanceSegments(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                 double y4) {
  double x, y;
  if (IntersectSegments(x1, y1, x2, y2, x3, y3, x4, y4, &x, &y) == 1) return 0.0;
  double d = DistancePointToSegmentD(x1, y1, x3, y3, x4, y4);
  d = MinD(d, DistancePointToSegmentD(x2, y2, x3, y3, x4, y4));
  d = MinD(d, DistancePointToSegmentD(x3, y3, x1, y1, x2, y2));
  d = MinD(d, DistancePointToSegmentD(x4, y4, x1, y1, x2, y2));
  return d;
}

int SCalcul::FindCollinearMiddle(int x1, int y1, int x2, int y2, int x3, int y3) {
  const double g = Distance(x1, y1, x3, y3), h = Distance(x1, y1, x2, y2), l = Distance(x2, y2, x3, y3);
  auto within = [](double v) { return v > 0 && v < 1; };
  if (within(l - (h + g))) return 1;
  if (within(g - (l + h))) return 2;
  if (within(h - (l + g))) return 3;
  return 0;
}

// The sign of the cross product of the two legs, never 0. Collinear points are decided by the
// first leg: -1 when it runs toward larger x, 1 toward smaller x, with y deciding for a vertical
// leg. So (0,0), (1,0), (2,0) gives -1.
int SCalcul::TurnDirectionD(double x1, double y1, double x2, double y2, double x3, double y3) {
  const double c = (x2 - x1) * (y3 - y2) - (y2 - y1) * (x3 - x2);
  if (c > 0) return 1;
  if (c < 0) return -1;
  if (x1 != x2) return (x2 - x1 <= 0) ? 1 : -1;
  return (y2 - y1 <= 0) ? 1 : -1;
}

int SCalcul::TurnDirection(int x1, int y1, int x2, int y2, int x3, int y3) {
  return TurnDirectionD(x1, y1, x2, y2, x3, y3);
}

// Inherits the tie rule of TurnDirectionD: collinear points count as a left turn when the first
// leg runs toward smaller x.
int SCalcul::IsLeftTurn(int x1, int y1, int x2, int y2, int x3, int y3) {
  return TurnDirection(x1, y1, x2, y2, x3, y3) == 1;
}

// Twice the signed area of the triangle: (0,0), (1,0), (0,1) gives 1. The sign, on which the three
// tests below depend, holds only while the true value fits in 32 bits.
int SCalcul::CrossInt(int x1, int y1, int x2, int y2, int x3, int y3) {
  // 32-bit wrap-around arithmetic, done in unsigned to stay well defined.
  auto m = [](int a, int b) { return static_cast<unsigned>(a) * static_cast<unsigned>(b); };
  const unsigned r = m(x1, y2) + m(y1, x3) + m(x2, y3) - m(y1, x2) - m(x1, y3) - m(y2, x3);
  return static_cast<int>(r);
}

bool SCalcul::IsLeftOf(int x1, int y1, int x2, int y2, int x3, int y3) { return CrossInt(x1, y1, x2, y2, x3, y3) > 0; }
bool SCalcul::IsLeftOfOrOn(int x1, int y1, int x2, int y2, int x3, int y3) {
  return CrossInt(x1, y1, x2, y2, x3, y3) >= 0;
}
bool SCalcul::AreCollinear(int x1, int y1, int x2, int y2, int x3, int y3) {
  return CrossInt(x1, y1, x2, y2, x3, y3) == 0;
}

// Only the low byte of each flag counts, so 256 is taken as unset and XorFlags(256, 1) is 1.
int SCalcul::XorFlags(int a, int b) { return ((a & 0xFF) == 0) != ((b & 0xFF) == 0); }

// The tested value is c; a and b may come in either order, and both ends count as inside.
int SCalcul::IsBetween(int a, int b, int c) { return (c >= a && c <= b) || (c >= b && c <= a); }

// Shifts the negative half of atan2's range up by a full turn, so headings run from 0 to TWO_PI.
// Coincident points give 0, the same as a heading along +x.
double SCalcul::GetAngle(double x1, double y1, double x2, double y2) {
  if (x1 == x2 && y1 == y2) return 0.0;
  double a = std::atan2(y2 - y1, x2 - x1);
  if (a < 0) a += TWO_PI;
  return a;
}

double SCalcul::GetAngleInt(int x1, int y1, int x2, int y2) { return GetAngle(x1, y1, x2, y2); }

// The scale factors come y first, then x. They are applied before atan2, so unequal factors change
// the angle itself.
double SCalcul::GetAngleScaled(double x1, double y1, double x2, double y2, double ky, double kx) {
  if (x1 == x2 && y1 == y2) return 0.0;
  double a = std::atan2((y2 - y1) * ky, (x2 - x1) * kx);
  if (a < 0) a += TWO_PI;
  return a;
}

// Unlike GetAngle, returns -1 for coincident points, so a missing direction can be told from
// heading 0. Directions along an axis give the constants themselves, with no atan2 involved.
double SCalcul::GetVectorAngle(double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1, dy = y2 - y1;
  if (dx == 0 && dy == 0) return -1;
  if (dx > 0 && dy == 0) return 0;
  if (dx > 0 && dy > 0) return std::atan2(dy, dx);
  if (dx == 0 && dy > 0) return HALF_PI;
  if (dx < 0 && dy > 0) return PI - std::atan2(dy, std::fabs(dx));
  if (dx < 0 && dy == 0) return PI;
  if (dx < 0 && dy < 0) return PI + std::atan2(std::fabs(dy), std::fabs(dx));
  if (dx == 0 && dy < 0) return 3 * HALF_PI;
  if (dx > 0 && dy < 0) return TWO_PI - std::atan2(std::fabs(dy), std::fabs(dx));
  // Reached only when a difference is NaN, since the cases above cover every combination of signs.
  return -1;
}

// Asks whether the second heading lies less than half a turn below the first, with the cases split
// by where that range wraps past 0. Headings 0 and 3 * HALF_PI give 1; going straight on gives 0.
int SCalcul::IsClockwiseTurn(double x1, double y1, double x2, double y2, double x3, double y3) {
  const double a1 = GetAngle(x1, y1, x2, y2);
  const double a2 = GetAngle(x2, y2, x3, y3);
  if (a1 < PI) return (a2 < a1 || a2 > a1 + PI) ? 1 : 0;
  if (a1 == PI) return a2 < PI ? 1 : 0;
  return (a1 - PI < a2 && a2 < a1) ? 1 : 0;
}

int SCalcul::IsClockwiseTurnInt(int x1, int y1, int x2, int y2, int x3, int y3) {
  return IsClockwiseTurn(x1, y1, x2, y2, x3, y3);
}

// Raising a2 to at least a1 removes the wrap at zero: headings of 350 and 10 degrees become 350
// and 370, a turn of 20. Differences above PI are folded back, so the result is 0 to PI and does
// not tell left from right.
double SCalcul::GetTurnAngle(int x1, int y1, int x2, int y2, int x3, int y3) {
  const double a1 = GetAngleInt(x1, y1, x2, y2);
  double a2 = GetAngleInt(x2, y2, x3, y3);
  while (a2 < a1) a2 += TWO_PI;
  const double d = a2 - a1;
  return d > PI ? TWO_PI - d : d;
}

// Sharp means under 30 degrees between the directions from point 2 to its neighbours. The second
// test catches the same corner across heading 0: 5 and 350 degrees differ by 345, which is really
// 15.
int SCalcul::IsSharpCorner(int x1, int y1, int x2, int y2, int x3, int y3) {
  const double r = std::fabs(GetAngleInt(x2, y2, x1, y1) - GetAngleInt(x2, y2, x3, y3));
  return (r < PI / 6 || r > TWO_PI - PI / 6) ? 1 : 0;
}

// Slopes alone cannot tell an angle from its supplement, so the side lengths settle it at the end.
// The result can be negative.
double SCalcul::GetCornerAngleD(double x1, double y1, double x2, double y2, double x3, double y3) {
  // Vertical legs get a placeholder slope of 0 to avoid dividing by zero, and are handled by their
  // own branches below.
  const bool v1 = (x1 == x2), v2 = (x2 == x3);
  const double m1 = v1 ? 0.0 : (y2 - y1) / (x2 - x1);
  const double m2 = v2 ? 0.0 : (y3 - y2) / (x3 - x2);
  if (v1 && v2) return 0.0;
  double g;
  if (v1) g = HALF_PI - std::atan(m2);
  else if (v2) g = HALF_PI - std::atan(m1);
  else if (m1 * m2 == -1) g = HALF_PI;
  else g = std::atan((m2 - m1) / (1 + m1 * m2));
  const double l = DistanceD(x1, y1, x3, y3), o = DistanceD(x1, y1, x2, y2), t = DistanceD(x2, y2, x3, y3);
  // By the law of cosines the sum is near zero when g is the inner angle at point 2, which is then
  // replaced by its supplement. For (0,0), (10,0), (0,10), g is -PI/4, the sum is 200 + 100 - 200
  // - 100 = 0, and the result is 3/4 PI. With (20,10) as third point the sum is 400 and PI/4
  // stays.
  if (std::fabs(std::cos(g) * 2 * o * t + l * l - t * t - o * o) < 0.1) g = PI - std::fabs(g);
  return g;
}

double SCalcul::GetCornerAngle(int x1, int y1, int x2, int y2, int x3, int y3) {
  return GetCornerAngleD(x1, y1, x2, y2, x3, y3);
}

// Takes the shorter way round for angles within one turn: 350 and 10 differ by 340, which gives
// 20.
double SCalcul::AngleDifferenceDeg(double a, double b) {
  const double d = std::fabs(a - b);
  return MinD(d, std::fabs(360 - d));
}

// The comparisons are exact, so a nearly vertical line is still kind 1, with a very large slope.
// Both outputs are zeroed first, which leaves 0 in whatever a kind does not set. (0,1) and (2,5)
// give slope 2 and intercept 1.
int SCalcul::LineFromPoints(double x1, double y1, double x2, double y2, double* slope, double* intercept) {
  *slope = 0;
  *intercept = 0;
  if (x1 == x2 && y1 == y2) return 0;
  if (x1 == x2) {
    *intercept = x1;
    return 2;
  }
  if (y1 == y2) {
    *intercept = y1;
    return 3;
  }
  *slope = (y1 - y2) / (x1 - x2);
  *intercept = y1 - x1 * *slope;
  return 1;
}

int SCalcul::LineFromPointsInt(int x1, int y1, int x2, int y2, double* slope, double* intercept) {
  return LineFromPoints(x1, y1, x2, y2, slope, intercept);
}

// Returns only kinds 1 and 3, as a vertical line has no slope to pass in.
int SCalcul::LineFromSlopeAndPoint(double m, double x, double y, double* slope, double* intercept) {
  *slope = m;
  if (m == 0) {
    *intercept = y;
    return 3;
  }
  *intercept = y - m * x;
  return 1;
}

namespace {
// Shared table of line intersections; parallelEps widens the oblique test.
int IntersectLineForms(double m1, double k1, int t1, double m2, double k2, int t2, double parallelEps, double* x,
                       double* y) {
  // Rejects kind 0 from coincident points; x and y stay untouched here and wherever 3 is returned.
  if (t1 < 1 || t1 > 3 || t2 < 1 || t2 > 3) return 0;
  // Each pair is solved by substitution: slope 2 with intercept 1 against the horizontal y = 4
  // gives x = (4 - 1) / 2 = 1.5. Kind 1 must have a non-zero slope, because the horizontal cases
  // divide by it.
  if (t1 == 1) {
    if (t2 == 1) {
      // A parallelEps of 0 asks for exactly equal slopes. The code 3 covers identical lines as
      // well as separate parallel ones.
      if (parallelEps > 0 ? std::fabs(m1 - m2) < parallelEps : m1 == m2) return 3;
      *x = (k2 - k1) / (m1 - m2);
      *y = k1 + m1 * *x;
    } else if (t2 == 2) {
      *x = k2;
      *y = k1 + m1 * k2;
    } else {
      *y = k2;
      *x = (k2 - k1) / m1;
    }
    return 1;
  }
  if (t1 == 2) {
    if (t2 == 1) {
      *x = k1;
      *y = k2 + m2 * k1;
    } else if (t2 == 2) {
      return 3;
    } else {
      *x = k1;
      *y = k2;
    }
    return 1;
  }
  if (t2 == 1) {
    *x = (k1 - k2) / m2;
    *y = k1;
  } else if (t2 == 2) {
    *x = k2;
    *y = k1;
  } else {
    return 3;
  }
  return 1;
}
}  // namespace

int SCalcul::IntersectLines(double s1, double i1, int k1, double s2, double i2, int k2, double* x, double* y) {
  *x = 0;
  *y = 0;
  return IntersectLineForms(s1, i1, k1, s2, i2, k2, 0.0, x, y);
}

// Rounds the crossing and leaves out alone for any code but 1, whereas
// IntersectLinesThroughPointsInt cuts the fractions and writes (0,0).
int SCalcul::IntersectLinesInt(double s1, double i1, int k1, double s2, double i2, int k2, CPoint* out) {
  double x = 0, y = 0;
  const int code = IntersectLineForms(s1, i1, k1, s2, i2, k2, 0.00001, &x, &y);
  if (code == 1) out->SetPoint(Round(x), Round(y));
  return code;
}

// The point pairs only define infinite lines, so the crossing may lie outside both pairs. Without
// a crossing x and y are 0.
int SCalcul::IntersectLinesThroughPoints(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                         double y4, double* x, double* y) {
  double s1, i1, s2, i2;
  const int k1 = LineFromPoints(x1, y1, x2, y2, &s1, &i1);
  const int k2 = LineFromPoints(x3, y3, x4, y4, &s2, &i2);
  return IntersectLines(s1, i1, k1, s2, i2, k2, x, y);
}

int SCalcul::IntersectLinesThroughPointsInt(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                                            CPoint* out) {
  double x, y;
  const int code = IntersectLinesThroughPoints(x1, y1, x2, y2, x3, y3, x4, y4, &x, &y);
  if (code == 1) out->SetPoint(static_cast<int>(x), static_cast<int>(y));
  else out->SetPoint(0, 0);
  return code;
}

int SCalcul::ParallelThrough(double x1, double y1, double x2, double y2, double px, double py, double* slope,
                             double* intercept) {
  double m, k;
  const int kind = LineFromPoints(x1, y1, x2, y2, &m, &k);
  *slope = 0;
  *intercept = 0;
  switch (kind) {
    case 1:
      *slope = m;
      *intercept = py - m * px;
      return 1;
    case 2:
      *intercept = px;
      return 2;
    case 3:
      *intercept = py;
      return 3;
    // Coincident points: the code is 1 and both outputs keep their zeros.
    default:
      return 1;
  }
}

int SCalcul::ParallelThroughInt(int x1, int y1, int x2, int y2, int px, int py, double* slope, double* intercept) {
  return ParallelThrough(x1, y1, x2, y2, px, py, slope, intercept);
}

// Vertical and horizontal swap kinds, so the returned kind is that of the new line. For slope 2
// through (4,1) the result is slope -0.5 and intercept 3.
int SCalcul::PerpendicularThrough(double x1, double y1, double x2, double y2, double px, double py, double* slope,
                                  double* intercept) {
  double m, k;
  const int kind = LineFromPoints(x1, y1, x2, y2, &m, &k);
  switch (kind) {
    case 1:
      *slope = -1.0 / m;
      *intercept = py - *slope * px;
      return 1;
    case 2:
      *slope = 0;
      *intercept = py;
      return 3;
    case 3:
      *slope = 0;
      *intercept = px;
      return 2;
    default:
      return 1;  // coincident points: outputs left as they were
  }
}

int SCalcul::PerpendicularThroughInt(int x1, int y1, int x2, int y2, int px, int py, double* slope,
                                     double* intercept) {
  return PerpendicularThrough(x1, y1, x2, y2, px, py, slope, intercept);
}

// Turns a far point on the horizontal through point 2 by the mean of the two headings, then takes
// the line through both. Headings of 350 and 10 degrees average to 180 rather than 0, which is the
// opposite ray but the same line.
int SCalcul::BisectorLine(double x1, double y1, double x2, double y2, double x3, double y3, double* slope,
                          double* intercept) {
  const double a1 = GetAngle(x2, y2, x1, y1);
  const double a2 = GetAngle(x2, y2, x3, y3);
  double rx, ry;
  RotatePointD(x2, y2, x2 + 1000000.0, y2, (a1 + a2) / 2, &rx, &ry);
  return LineFromPoints(x2, y2, rx, ry, slope, intercept);
}

// The far end is an integer point, so the long arm keeps its lost fraction from noticeably tilting
// the line. x2 + 1000000 must fit in an int.
int SCalcul::BisectorLineInt(int x1, int y1, int x2, int y2, int x3, int y3, double* slope, double* intercept) {
  const double a1 = GetAngleInt(x2, y2, x1, y1);
  const double a2 = GetAngleInt(x2, y2, x3, y3);
  CPoint r;
  RotatePoint(&r, x2, y2, x2 + 1000000, y2, (a1 + a2) / 2);
  return LineFromPointsInt(x2, y2, r.x, r.y, slope, intercept);
}

// Turns both ends a quarter turn about the midpoint. (0,0) and (4,0) give (2,-2) and (2,2).
void SCalcul::PerpendicularBisector(double x1, double y1, double x2, double y2, double* ax, double* ay, double* bx,
                                    double* by) {
  const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
  *ax = mx - (y1 - my);
  *ay = my + (x1 - mx);
  *bx = mx - (y2 - my);
  *by = my + (x2 - mx);
}

// Extends the turned segment a million times its length, so (0,0) and (4,0) give (2,3999998).
// Swapping the two points sends the result to the other side.
CPoint SCalcul::FarPointOnBisector(CPoint* out, int x1, int y1, int x2, int y2) {
  if (x1 == x2 && y1 == y2) {
    out->SetPoint(x1, y1);
    return *out;
  }
  double ax, ay, bx, by;
  PerpendicularBisector(x1, y1, x2, y2, &ax, &ay, &bx, &by);
  out->SetPoint(Round(ax + (bx - ax) * 1000000), Round(ay + (by - ay) * 1000000));
  return *out;
}

// Rejects by bounding ranges first, then checks where the crossing falls on each segment. Touching
// ends count as crossing. x and y are written only when 1 is returned.
int SCalcul::IntersectSegments(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                               double y4, double* x, double* y) {
  const double Ax = x2 - x1, Bx = x3 - x4;
  double lo = x1 < x2 ? x1 : x2, hi = x1 < x2 ? x2 : x1;
  // Bx is x3 - x4, so its sign tells which end of the second segment is the smaller; By serves the
  // same way for y.
  if (Bx > 0) {
    if (hi < x4 || x3 < lo) return 0;
  } else {
    if (hi < x3 || x4 < lo) return 0;
  }
  const double Ay = y2 - y1, By = y3 - y4;
  lo = y1 < y2 ? y1 : y2;
  hi = y1 < y2 ? y2 : y1;
  if (By > 0) {
    if (hi < y4 || y3 < lo) return 0;
  } else {
    if (hi < y3 || y4 < lo) return 0;
  }
  const double Cx = x1 - x3, Cy = y1 - y3;
  const double d = By * Cx - Bx * Cy;
  const double f = Ay * Bx - Ax * By;
  // d / f and e / f are the positions along the first and second segment, each required to be 0 to
  // 1. Comparing with f by sign avoids dividing while f may be 0. For (0,0)-(4,4) and (0,4)-(4,0),
  // d is -16 and f is -32: position 0.5, crossing at (2,2).
  if (f > 0) {
    if (d < 0 || d > f) return 0;
  } else {
    if (d > 0 || d < f) return 0;
  }
  const double e = Ax * Cy - Ay * Cx;
  if (f > 0) {
    if (e < 0 || e > f) return 0;
  } else {
    if (e > 0 || e < f) return 0;
  }
  // With f at 0 the checks above let through only d and e of 0, so what remains is collinear with
  // overlapping ranges, or a segment of zero length on the other's line.
  if (f == 0) return 2;
  *x = x1 + Ax * d / f;
  *y = y1 + Ay * d / f;
  return 1;
}

// Cuts fractions toward zero. (0,0) can be a real crossing as well as the filler for none, so only
// the code tells them apart.
int SCalcul::IntersectSegmentsInt(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, CPoint* out) {
  double x = 0, y = 0;
  const int code = IntersectSegments(x1, y1, x2, y2, x3, y3, x4, y4, &x, &y);
  if (code == 1) out->SetPoint(static_cast<int>(x), static_cast<int>(y));
  else out->SetPoint(0, 0);
  return code;
}
