// Arcs and circles: centres, angles, lengths, flattening and intersections.
#include <climits>
#include <cmath>
#include <utility>

#include "geometry/scalcul.h"
#include "geometry/settings.h"

namespace {
// The point at angle a on the circle of centre (cx, cy) and radius r.
CPoint PointAt(int cx, int cy, double r, double a) {
  return CPoint(cx + SCalcul::Round(std::cos(a) * r), cy + SCalcul::Round(std::sin(a) * r));
}

// Rounds halves upward, so 2.5 gives 3 and -2.5 gives -2. The flag is set on failure but not
// cleared on success, so one flag can cover both coordinates of a point.
int RoundClamped(double v, bool* outOfRange) {
  // The test is negated so that NaN, which fails both comparisons, also counts as out of range and
  // does not reach the cast.
  if (!(v > static_cast<double>(INT_MIN) - 0.5 && v < static_cast<double>(INT_MAX) + 0.5)) {
    *outOfRange = true;
    return INT_MIN;
  }
  const double f = std::floor(v + 0.5);
  if (f > INT_MAX) {
    *outOfRange = true;
    return INT_MIN;
  }
  return static_cast<int>(f);
}

// Cuts towards zero, so -2.7 gives -2. NaN and values outside int give INT_MIN.
int TruncClamped(double v) {
  if (!(v > static_cast<double>(INT_MIN) - 1.0 && v < static_cast<double>(INT_MAX) + 1.0)) return INT_MIN;
  return static_cast<int>(v);
}
}  // namespace

// The centre is where the perpendicular bisectors of the sides meeting at point 2 cross. Answers 0
// and leaves *cx and *cy alone if they give no single crossing; for three distinct points on one
// line the bisectors are parallel.
int SCalcul::GetCircleCenterD(double x1, double y1, double x2, double y2, double x3, double y3, double* cx,
                              double* cy) {
  // Two equal points have no bisector, so the two distinct points are taken as the ends of a
  // diameter: (0,0), (0,0), (10,0) gives the centre (5,0).
  if (x1 == x2 && y1 == y2) {
    *cx = (x1 + x3) / 2;
    *cy = (y1 + y3) / 2;
    return 1;
  }
  if ((x1 == x3 && y1 == y3) || (x2 == x3 && y2 == y3)) {
    *cx = (x1 + x2) / 2;
    *cy = (y1 + y2) / 2;
    return 1;
  }
  double ax, ay, bx, by, cx2, cy2, dx, dy;
  PerpendicularBisector(x2, y2, x1, y1, &ax, &ay, &bx, &by);
  PerpendicularBisector(x2, y2, x3, y3, &cx2, &cy2, &dx, &dy);
  double x, y;
  if (IntersectLinesThroughPoints(ax, ay, bx, by, cx2, cy2, dx, dy, &x, &y) == 1) {
    *cx = x;
    *cy = y;
    return 1;
  }
  return 0;
}

// Cuts the centre towards zero where GetCircleCenter rounds it: a centre at x = 7.8 becomes 7 here
// and 8 there. Callers that mix the two can be one unit apart.
int SCalcul::GetCircleCenterInt(int x1, int y1, int x2, int y2, int x3, int y3, CPoint* out) {
  double cx, cy;
  if (!GetCircleCenterD(x1, y1, x2, y2, x3, y3, &cx, &cy)) return 0;
  out->SetPoint(TruncClamped(cx), TruncClamped(cy));
  return 1;
}

// *flag is 0 on success and 1 on failure, the reverse of what GetCircleCenterD answers. Without a
// centre, *out becomes (0,0), so test the flag before using the point.
CPoint SCalcul::GetCircleCenter(CPoint* out, int x1, int y1, int x2, int y2, int x3, int y3, int* flag) {
  *flag = 0;
  double cx, cy;
  if (!GetCircleCenterD(x1, y1, x2, y2, x3, y3, &cx, &cy)) {
    *flag = 1;
    out->SetPoint(0, 0);
    return *out;
  }
  bool outOfRange = false;
  const int rx = RoundClamped(cx, &outOfRange);
  const int ry = RoundClamped(cy, &outOfRange);
  if (outOfRange || std::fabs(cx - rx) > 1 || std::fabs(cy - ry) > 1) *flag = 1;
  out->SetPoint(rx, ry);
  return *out;
}

// Shifts *p by 50, 100, up to 250 units until the three points have a usable centre. *p is changed
// only when such a shift is found; with two coinciding points the method gives up at once.
int SCalcul::NudgeArcMidPoint(int ax, int ay, CPoint* p, int bx, int by) {
  if ((p->x == ax && p->y == ay) || (p->x == bx && p->y == by) || (ax == bx && ay == by)) return 0;
  double m = 0, k = 0;
  const int kind = PerpendicularThroughInt(ax, ay, bx, by, p->x, p->y, &m, &k);
  for (int i = 1; i <= 5; ++i) {
    CPoint q = *p;
    // For a sloped line, a second point 100 units to the right on y = m*x + k gives ExtendSegment
    // the direction. The other kinds have no usable slope or need none, so x or y is shifted
    // directly.
    if (kind == 1) {
      const int rx = p->x + 100;
      const int ry = static_cast<int>((p->x + 100.0) * m + k);
      ExtendSegment(rx, ry, &q, i * 50.0);
    } else if (kind == 2) {
      q.SetPoint(p->x, p->y + i * 50);
    } else {
      q.SetPoint(p->x + i * 50, p->y);
    }
    int flag = 0;
    CPoint c;
    GetCircleCenter(&c, ax, ay, q.x, q.y, bx, by, &flag);
    if (flag == 0) {
      *p = q;
      return 1;
    }
  }
  return 0;
}

// Direction 0 runs from a0 up to a1, direction 1 from a0 down to a1, and another direction matches
// nothing. Angles are not normalised here, so all three must lie within the same turn from 0 to
// TWO_PI.
int SCalcul::AngleInArc(double a0, double a1, double v, int direction) {
  if (direction == 0) {
    if (a1 > a0) return (a0 <= v && v <= a1) ? 1 : 0;
    // The sweep passes through zero and is tested as two pieces: with a0 = 5 and a1 = 1, the
    // angles 6 and 0.5 are inside and 3 is not. Equal bounds accept any angle, which makes a full
    // circle.
    return (v >= a0 || v <= a1) ? 1 : 0;
  }
  if (direction == 1) {
    if (a1 < a0) return (a1 <= v && v <= a0) ? 1 : 0;
    return ((0 <= v && v <= a0) || v >= a1) ? 1 : 0;
  }
  return 0;
}

// Treats a direction other than 1 as 0, where AngleInArc itself would reject the angle.
int SCalcul::AngleInArcRange(double v, double a0, double a1, int direction) {
  return AngleInArc(a0, a1, v, direction == 1 ? 1 : 0);
}

int SCalcul::IsNegligibleArc(int cx, int cy, int sx, int sy, int ex, int ey) {
  if (PointsNear(sx, sy, ex, ey, 5)) return 1;
  // The chord is negligible when shorter than a hundredth of the radius: radius 1000 and chord 8
  // compare as 10 > 8.
  return Distance(cx, cy, ex, ey) / 100 > Distance(sx, sy, ex, ey) ? 1 : 0;
}

// The centre stands between start and end in the argument list. One angle is raised by whole turns
// until the sweep is positive; since the loops also run on equality, equal ends measure a full
// circle.
double SCalcul::ArcLength(int sx, int sy, int cx, int cy, int ex, int ey, int direction) {
  const double r = Distance(cx, cy, sx, sy);
  double a = GetAngleInt(cx, cy, sx, sy), b = GetAngleInt(cx, cy, ex, ey);
  if (direction == 1) {
    while (b >= a) a += TWO_PI;
    return r * (a - b);
  }
  while (b <= a) b += TWO_PI;
  return r * (b - a);
}

void SCalcul::GetArcAngles(double cx, double cy, double sx, double sy, double ex, double ey, int direction,
                           double* radius, double* a0, double* a1) {
  // An arc of direction 1 is described from its other end, so that the result can be walked with
  // rising angles from *a0 to *a1. Equal ends give a zero sweep here, not the full turn that
  // ArcLength gives.
  if (direction == 1) {
    *a0 = GetAngle(cx, cy, ex, ey);
    *a1 = GetAngle(cx, cy, sx, sy);
  } else {
    *a0 = GetAngle(cx, cy, sx, sy);
    *a1 = GetAngle(cx, cy, ex, ey);
  }
  while (*a1 < *a0) *a1 += TWO_PI;
  *radius = DistanceD(cx, cy, sx, sy);
}

// The middle point serves only to tell which way the arc turns. A clockwise arc has its ends
// exchanged, so *a1 is never below *a0.
void SCalcul::GetArcAnglesThrough(double x1, double y1, double x2, double y2, double x3, double y3, double cx,
                                  double cy, double* a0, double* a1) {
  if (IsClockwiseTurn(x1, y1, x2, y2, x3, y3)) {
    *a0 = GetAngle(cx, cy, x3, y3);
    *a1 = GetAngle(cx, cy, x1, y1);
  } else {
    *a0 = GetAngle(cx, cy, x1, y1);
    *a1 = GetAngle(cx, cy, x3, y3);
  }
  while (*a1 < *a0) *a1 += TWO_PI;
}

// The five outputs are zeroed first, so a radius of 0 tells the caller that no circle was found.
void SCalcul::GetArcThrough(double x1, double y1, double x2, double y2, double x3, double y3, double* cx, double* cy,
                            double* r, double* a0, double* a1) {
  *cx = *cy = *r = *a0 = *a1 = 0;
  double x, y;
  if (!GetCircleCenterD(x1, y1, x2, y2, x3, y3, &x, &y)) return;
  *cx = x;
  *cy = y;
  *r = DistanceD(x, y, x3, y3);
  GetArcAnglesThrough(x1, y1, x2, y2, x3, y3, x, y, a0, a1);
}

int SCalcul::GetArcMidPoint(int cx, int cy, int sx, int sy, int ex, int ey, int direction, double* x, double* y) {
  const double r = Distance(cx, cy, ex, ey);
  double a = GetAngleInt(cx, cy, sx, sy), b = GetAngleInt(cx, cy, ex, ey);
  if (direction == 1) {
    while (b >= a) a += TWO_PI;
  } else {
    while (b <= a) b += TWO_PI;
  }
  // Averaging works because the angles were unwrapped first: direction 0 from 6 to 1 becomes 6 to
  // 7.28 with the middle at 6.64, which is 0.36 past zero. Equal ends give the point opposite
  // them.
  const double m = (a + b) / 2;
  *x = cx + std::cos(m) * r;
  *y = cy + std::sin(m) * r;
  return 1;
}

// Turns a radius vector by half the sweep, so the result keeps that vector's distance from the
// centre. With equal ends the sweep is 0 and the answer is the end itself, unlike GetArcMidPoint.
void SCalcul::GetArcMidPointD(double cx, double cy, double sx, double sy, double* x, double* y, double ex, double ey,
                              int direction) {
  const double as = GetAngle(cx, cy, sx, sy), ae = GetAngle(cx, cy, ex, ey);
  double vx, vy, sweep;
  // The turn below is towards rising angles, so an arc of direction 1 must start from its end
  // point.
  if (direction == 1) {
    vx = ex - cx;
    vy = ey - cy;
    sweep = as - ae;
  } else {
    vx = sx - cx;
    vy = sy - cy;
    sweep = ae - as;
  }
  while (sweep < 0) sweep += TWO_PI;
  const double h = sweep / 2;
  *x = cx + vx * std::cos(h) - vy * std::sin(h);
  *y = cy + vx * std::sin(h) + vy * std::cos(h);
}

// Works from the rounded centre. Answers 0 without touching *out when GetCircleCenter raises its
// flag.
int SCalcul::GetArcMidPointThrough(int x1, int y1, int x2, int y2, int x3, int y3, CPoint* out) {
  int flag = 0;
  CPoint c;
  GetCircleCenter(&c, x1, y1, x2, y2, x3, y3, &flag);
  if (flag) return 0;
  const double r = Distance(c.x, c.y, x1, y1);
  double a = GetAngleInt(c.x, c.y, x1, y1), b = GetAngleInt(c.x, c.y, x3, y3);
  double mid;
  if (IsClockwiseTurnInt(x1, y1, x2, y2, x3, y3)) {
    while (b >= a) a += TWO_PI;
    mid = a - (a - b) / 2;
  } else {
    while (b <= a) b += TWO_PI;
    mid = a + (b - a) / 2;
  }
  *out = PointAt(c.x, c.y, r, mid);
  return 1;
}

// Finds the points one step inside each end of the arc. When the sweep is no longer than one step
// it answers -1 and leaves both outputs unchanged.
int SCalcul::GetArcInnerEndPoints(int cx, int cy, int sx, int sy, int ex, int ey, int direction, double resolution,
                                  CPoint* first, CPoint* last) {
  const double r = Distance(cx, cy, sx, sy);
  // resolution counts steps per radian and must not be zero: 20 gives steps of 0.05 radians.
  const double step = 1.0 / resolution;
  double a = GetAngleInt(cx, cy, sx, sy), b = GetAngleInt(cx, cy, ex, ey);
  if (direction == 1) {
    while (b >= a) a += TWO_PI;
    if (b < a - step) {
      *first = PointAt(cx, cy, r, a - step);
      *last = PointAt(cx, cy, r, b + step);
      return 1;
    }
    return -1;
  }
  while (b <= a) b += TWO_PI;
  if (b > a + step) {
    *first = PointAt(cx, cy, r, a + step);
    *last = PointAt(cx, cy, r, b - step);
    return 1;
  }
  return -1;
}

// Moves the end point back towards the start by the given length along the arc. Answers 0 and
// keeps *e when the radius is zero or the length would use up the whole arc.
int SCalcul::PointAlongArc(int sx, int sy, int cx, int cy, CPoint* e, int direction, double length) {
  const double sweep = ArcLength(sx, sy, cx, cy, e->x, e->y, direction);
  const double r = Distance(cx, cy, sx, sy);
  if (r == 0 || length >= sweep) return 0;
  // Arc length divided by radius is the angle: 50 units on radius 100 turn 0.5 radians. The sign
  // of length is dropped.
  const double phi = std::fabs(length / r);
  double a = GetAngleInt(cx, cy, e->x, e->y);
  // Going back means turning against the arc's own direction, hence the plus for direction 1.
  a = (direction == 1) ? a + phi : a - phi;
  while (a > TWO_PI) a -= TWO_PI;
  *e = PointAt(cx, cy, r, a);
  return 1;
}

// Cuts off one d-th of the length, so d = 4 leaves three quarters. With d = 1 the cut equals the
// whole arc and PointAlongArc refuses it.
int SCalcul::ShortenArcByFraction(int sx, int sy, int cx, int cy, CPoint* e, int direction, int d) {
  if (d == 0) return 0;
  return PointAlongArc(sx, sy, cx, cy, e, direction, ArcLength(sx, sy, cx, cy, e->x, e->y, direction) / d);
}

// Replaces the arc by points spaced by a fixed angle, with the end added separately. The radius is
// taken from the end point, so the polyline closes there even if the start lies at a slightly
// different distance.
int SCalcul::FlattenArc(int cx, int cy, int sx, int sy, int ex, int ey, int direction, double resolution,
                        CPointArray& points) {
  if (IsNegligibleArc(cx, cy, sx, sy, ex, ey)) {
    points.push_back(CPoint(sx, sy));
    points.push_back(CPoint(ex, ey));
    return 2;
  }
  const double r = Distance(cx, cy, ex, ey);
  double a = GetAngleInt(cx, cy, sx, sy), b = GetAngleInt(cx, cy, ex, ey);
  const double step = 1.0 / resolution;
  int count;
  if (direction == 1) {
    while (b >= a) a += TWO_PI;
    // The count covers the start and the whole steps after it: a sweep of 1.0 with step 0.4 gives
    // 3, for offsets 0, 0.4 and 0.8.
    count = static_cast<int>((a - b) / step + 1);
  } else {
    while (b <= a) b += TWO_PI;
    count = static_cast<int>((b - a) / step + 1);
  }
  // Earlier contents are dropped here, so the returned size counts this arc alone.
  points.clear();
  points.reserve(static_cast<size_t>(count) + 1);
  double angle = a;
  for (int k = 0; k < count; ++k) {
    // Stops before the end angle, since the end is added after the loop. Otherwise a sweep that is
    // a whole number of steps would produce the end twice.
    if (direction == 1 ? !(angle > b) : !(angle < b)) break;
    points.push_back(PointAt(cx, cy, r, angle));
    angle = direction == 1 ? angle - step : angle + step;
  }
  points.push_back(PointAt(cx, cy, r, b));
  return static_cast<int>(points.size());
}

// Finds the middle of the arc and passes three points on, so the centre is computed again from
// rounded coordinates. A nonzero direction counts as falling angles, not just 1.
void SCalcul::FlattenArcByCount(int cx, int cy, int sx, int sy, int ex, int ey, int direction, CPointArray& points,
                                int n) {
  if (IsNegligibleArc(cx, cy, sx, sy, ex, ey)) {
    // Repeats the start so that callers still receive n points for an arc too small to divide,
    // given n of at least 1.
    for (int i = 0; i < n - 1; ++i) points.push_back(CPoint(sx, sy));
    points.push_back(CPoint(ex, ey));
    return;
  }
  const double r = Distance(cx, cy, ex, ey);
  double a = GetAngleInt(cx, cy, sx, sy), b = GetAngleInt(cx, cy, ex, ey);
  if (direction != 0) {
    while (a <= b) a += TWO_PI;
  } else {
    while (b <= a) b += TWO_PI;
  }
  CPoint m;
  // Starts from the point at angle zero and turns it by the middle angle. This point tells the
  // next method which side the arc bulges to.
  RotatePoint(&m, cx, cy, cx + static_cast<int>(r), cy, (a + b) / 2);
  FlattenArcThroughByCount(sx, sy, m.x, m.y, ex, ey, points, n);
}

// Appends n points including both ends, keeping what the array already holds. Without a centre it
// adds just the two ends, whatever n is, so callers must not rely on the count.
void SCalcul::FlattenArcThroughByCount(int x1, int y1, int x2, int y2, int x3, int y3, CPointArray& points, int n) {
  CPoint c;
  if (!GetCircleCenterInt(x1, y1, x2, y2, x3, y3, &c)) {
    points.push_back(CPoint(x1, y1));
    points.push_back(CPoint(x3, y3));
    return;
  }
  // Spacing divides by n - 1, so a single point has to be handled before that.
  if (n < 2) {
    if (n == 1) points.push_back(CPoint(x1, y1));
    return;
  }
  const double r = Distance(c.x, c.y, x1, y1);
  double a = GetAngleInt(c.x, c.y, x1, y1), b = GetAngleInt(c.x, c.y, x3, y3);
  if (IsClockwiseTurnInt(x1, y1, x2, y2, x3, y3)) {
    while (b >= a) a += TWO_PI;
    const double step = (a - b) / (n - 1);
    // Multiplying by k avoids the error that repeated subtraction would build up. With n = 10 and
    // a sweep of 1.8 the step is 0.2, and k = 9 reaches the end angle.
    for (int k = 0; k < n; ++k) points.push_back(PointAt(c.x, c.y, r, a - k * step));
  } else {
    while (b <= a) b += TWO_PI;
    const double step = (b - a) / (n - 1);
    for (int k = 0; k < n; ++k) points.push_back(PointAt(c.x, c.y, r, a + k * step));
  }
}

// Appends to the array and answers how many points were added. If no centre is found, the three
// given points stand in for the arc.
int SCalcul::FlattenArcThrough(int x1, int y1, int x2, int y2, int x3, int y3, double resolution,
                               CPointArray& points) {
  int flag = 0;
  CPoint c;
  GetCircleCenter(&c, x1, y1, x2, y2, x3, y3, &flag);
  if (flag) {
    points.push_back(CPoint(x1, y1));
    points.push_back(CPoint(x2, y2));
    points.push_back(CPoint(x3, y3));
    return 3;
  }
  const size_t before = points.size();
  const double r = Distance(c.x, c.y, x1, y1);
  double a = GetAngleInt(c.x, c.y, x1, y1), b = GetAngleInt(c.x, c.y, x3, y3);
  const double step = 1.0 / resolution;
  if (IsClockwiseTurnInt(x1, y1, x2, y2, x3, y3)) {
    while (b >= a) a += TWO_PI;
    for (double ang = a; ang > b; ang -= step) points.push_back(PointAt(c.x, c.y, r, ang));
  } else {
    while (b <= a) b += TWO_PI;
    for (double ang = a; ang < b; ang += step) points.push_back(PointAt(c.x, c.y, r, ang));
  }
  // Placed on the circle from the end angle, so rounding can put it slightly off (x3, y3).
  points.push_back(PointAt(c.x, c.y, r, b));
  return static_cast<int>(points.size() - before);
}

// Spaces n points evenly, beginning at the angle of (px, py); out needs room for n of them. For n
// = 4 they are a quarter turn apart.
int SCalcul::GetCirclePoints(int cx, int cy, int px, int py, CPoint* out, int n) {
  const double r = Distance(cx, cy, px, py);
  const double a0 = GetAngleInt(cx, cy, px, py);
  for (int k = 0; k < n; ++k) out[k] = PointAt(cx, cy, r, a0 + k * TWO_PI / n);
  return n;
}

void SCalcul::BuildStarPoints(int cx, int cy, int px, int py, CPoint* out, int total) {
  // Tips and inner points come in pairs, so an odd total is rounded down: 11 writes 10 points.
  const int n = total / 2;
  if (n <= 0) return;
  std::vector<CPoint> v(static_cast<size_t>(n));
  GetCirclePoints(cx, cy, px, py, v.data(), n);
  // Wraps the index both ways; the added n is needed because % keeps the sign: for n = 5, index -2
  // becomes 3.
  auto V = [&](int i) { return v[static_cast<size_t>(((i % n) + n) % n)]; };
  int w = 0;
  if (n >= 5) {
    for (int i = 0; i < n; ++i) {
      CPoint inner;
      // The inner point between tips i-1 and i is where the chord from i-2 to i crosses the chord
      // from i-1 to i+1. It is written before tip i, which keeps the outline in order.
      const CPoint a = V(i - 2), b = V(i), c = V(i - 1), d = V(i + 1);
      IntersectSegmentsInt(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y, &inner);
      out[w++] = inner;
      out[w++] = V(i);
    }
  } else if (n == 4) {
    auto M = [](CPoint a, CPoint b) { return CPoint(a.x + (b.x - a.x) / 2, a.y + (b.y - a.y) / 2); };
    for (int i = 0; i < 4; ++i) {
      out[w++] = V(i);
      // With four tips, chords that skip one tip are the diagonals and would all meet in the
      // centre, so lines to side middles are used. For the square (0,0), (10,0), (10,10), (0,10)
      // the first pair crosses at x = 5, y = 2.5.
      const CPoint m1 = M(V(i + 1), V(i + 2)), m2 = M(V(i + 3), V(i));
      CPoint inner;
      IntersectSegmentsInt(V(i).x, V(i).y, m1.x, m1.y, V(i + 1).x, V(i + 1).y, m2.x, m2.y, &inner);
      out[w++] = inner;
    }
  } else {
    // Too few tips for a star: the polygon with the middle of each side.
    for (int i = 0; i < n; ++i) {
      const CPoint a = V(i - 1), b = V(i);
      out[w++] = CPoint(a.x + (b.x - a.x) / 2, a.y + (b.y - a.y) / 2);
      out[w++] = b;
    }
  }
}

namespace {
// Right and bottom hold the largest coordinates themselves, so a single point gives a rectangle of
// zero width and height.
void BoundsOf(const CPointArray& pts, CRect* out) {
  if (pts.empty()) {
    out->SetRectEmpty();
    return;
  }
  CRect r(pts[0].x, pts[0].y, pts[0].x, pts[0].y);
  for (const CPoint& p : pts) {
    r.left = std::min(r.left, p.x);
    r.top = std::min(r.top, p.y);
    r.right = std::max(r.right, p.x);
    r.bottom = std::max(r.bottom, p.y);
  }
  *out = r;
}
}  // namespace

// The box encloses ten sampled points, so it is approximate: a half circle of radius 1000 starting
// at angle 0 is sampled every 20 degrees and reaches 985 at its top, not 1000.
void SCalcul::GetArcBounds(CRect* out, int cx, int cy, int sx, int sy, int ex, int ey, int direction) {
  CPointArray pts;
  FlattenArcByCount(cx, cy, sx, sy, ex, ey, direction, pts, 10);
  BoundsOf(pts, out);
}

void SCalcul::GetArcBoundsThrough(CRect* out, int x1, int y1, int x2, int y2, int x3, int y3) {
  CPointArray pts;
  FlattenArcThroughByCount(x1, y1, x2, y2, x3, y3, pts, 10);
  BoundsOf(pts, out);
}

// Treats (a, b) as an endless line, finds its two crossings with the circle and keeps the one
// nearer to the segment.
CPoint SCalcul::IntersectLineCircle(CPoint* out, double ax, double ay, double bx, double by, double cx, double cy,
                                    double r) {
  double m, k;
  // Scaling by 1000 keeps the squares in the quadratic small. The slope is unaffected, but k is
  // now scaled too, so the sloped branch scales the circle as well and multiplies its results
  // back.
  const int kind = LineFromPoints(ax / 1000, ay / 1000, bx / 1000, by / 1000, &m, &k);
  double p1x, p1y, p2x, p2y;
  if (kind == 0) {
    out->SetPoint(0, 0);
    return *out;
  }
  if (kind == 2) {
    // Clamping the root at zero makes a missed circle answer the point level with its centre.
    const double s = std::sqrt(MaxD(0.0, r * r - (cx - ax) * (cx - ax)));
    p1x = p2x = ax;
    p1y = cy - s;
    p2y = cy + s;
  } else if (kind == 3) {
    const double s = std::sqrt(MaxD(0.0, r * r - (cy - ay) * (cy - ay)));
    p1y = p2y = ay;
    p1x = cx - s;
    p2x = cx + s;
  } else {
    const double ccx = cx / 1000, ccy = cy / 1000, rr = r / 1000;
    // Putting y = m*x + k into the circle equation gives q*x*x + g*x + c = 0, with c the bracket
    // in disc.
    const double g = 2 * (m * (k - ccy) - ccx);
    const double q = 1 + m * m;
    const double disc = g * g - 4 * q * (ccx * ccx + ccy * ccy + k * k - rr * rr - 2 * ccy * k);
    const double s = std::sqrt(MaxD(0.0, disc));  // a missed circle gives the nearest point of the line
    const double x1 = (-g + s) / (2 * q), x2 = (-g - s) / (2 * q);
    p1x = x1 * 1000;
    p1y = (m * x1 + k) * 1000;
    p2x = x2 * 1000;
    p2y = (m * x2 + k) * 1000;
  }
  const double d1 = DistancePointToSegmentD(std::trunc(p1x), std::trunc(p1y), ax, ay, bx, by);
  const double d2 = DistancePointToSegmentD(std::trunc(p2x), std::trunc(p2y), ax, ay, bx, by);
  // On a tie the first crossing stays.
  if (d2 < d1) out->SetPoint(Round(p2x), Round(p2y));
  else out->SetPoint(Round(p1x), Round(p1y));
  return *out;
}

// Answers 0 or 2, never 1: touching circles give the same point twice. Circles with a common
// centre answer 0, which also keeps l from being zero below.
int SCalcul::IntersectCircles(double c1x, double c1y, double r1, double c2x, double c2y, double r2, double* x1,
                              double* y1, double* x2, double* y2) {
  if (r1 + r2 < DistanceD(c1x, c1y, c2x, c2y) || (c1x == c2x && c1y == c2y)) return 0;
  double bx = c1x, by = c1y, rb = r1, fx = c2x, fy = c2y, ro = r2;
  // Measuring from the centre nearer the origin makes the order of the two results independent of
  // the argument order, except when both centres are equally far away.
  if (std::hypot(c2x, c2y) < std::hypot(c1x, c1y)) {
    std::swap(bx, fx);
    std::swap(by, fy);
    std::swap(rb, ro);
  }
  const double vx = fx - bx, vy = fy - by;
  const double l = std::hypot(vx, vy);
  double ang;
  if (vx == 0) ang = vy > 0 ? HALF_PI : 3 * HALF_PI;
  else ang = std::atan2(vy, vx);
  // x0 is the distance from the base centre to the common chord and h half that chord: radii 5 and
  // 5 with l = 8 give x0 = 4 and h = 3.
  const double x0 = (l * l + rb * rb - ro * ro) / (2 * l);
  // Negative when one circle lies inside the other: radii 10 and 2 with l = 3 give x0 = 17.5,
  // beyond the base circle.
  if (rb * rb - x0 * x0 < 0) return 0;
  const double h = std::sqrt(rb * rb - x0 * x0);
  const double c = std::cos(ang), s = std::sin(ang);
  *x1 = bx + x0 * c - h * s;
  *y1 = by + x0 * s + h * c;
  *x2 = bx + x0 * c + h * s;
  *y2 = by + x0 * s - h * c;
  return 2;
}

namespace {
// Of two circle crossings, keeps those that lie on the arcs: the first kept
// one ends up in (x1, y1). Answers how many were kept.
int KeepCrossings(bool ok1, bool ok2, double* x1, double* y1, double x2, double y2) {
  if (ok1) return ok2 ? 2 : 1;
  if (!ok2) return 0;
  *x1 = x2;
  *y1 = y2;
  return 1;
}
}  // namespace

// Crosses the full circles first, then filters by the arc's angles. The outputs are written before
// the filter, so read only as many points as the answer counts.
int SCalcul::IntersectCircleArc(double c1x, double c1y, double r1, double c2x, double c2y, double sx, double sy,
                                double ex, double ey, int direction, double* x1, double* y1, double* x2,
                                double* y2) {
  const double r2 = DistanceD(c2x, c2y, sx, sy);
  const double a0 = GetVectorAngle(c2x, c2y, sx, sy), a1 = GetVectorAngle(c2x, c2y, ex, ey);
  if (!IntersectCircles(c1x, c1y, r1, c2x, c2y, r2, x1, y1, x2, y2)) return 0;
  const bool ok1 = AngleInArc(a0, a1, GetVectorAngle(c2x, c2y, *x1, *y1), direction);
  const bool ok2 = AngleInArc(a0, a1, GetVectorAngle(c2x, c2y, *x2, *y2), direction);
  return KeepCrossings(ok1, ok2, x1, y1, *x2, *y2);
}

// A crossing must lie within both sweeps to be kept. Each radius comes from the arc's start point,
// so the end point affects only the angle.
int SCalcul::IntersectArcs(double c1x, double c1y, double s1x, double s1y, double e1x, double e1y, int dir1,
                           double c2x, double c2y, double s2x, double s2y, double e2x, double e2y, int dir2,
                           double* x1, double* y1, double* x2, double* y2) {
  const double r1 = DistanceD(c1x, c1y, s1x, s1y), r2 = DistanceD(c2x, c2y, s2x, s2y);
  const double a10 = GetAngle(c1x, c1y, s1x, s1y), a11 = GetAngle(c1x, c1y, e1x, e1y);
  const double a20 = GetAngle(c2x, c2y, s2x, s2y), a21 = GetAngle(c2x, c2y, e2x, e2y);
  if (!IntersectCircles(c1x, c1y, r1, c2x, c2y, r2, x1, y1, x2, y2)) return 0;
  auto onBoth = [&](double x, double y) {
    return AngleInArc(a10, a11, GetAngle(c1x, c1y, x, y), dir1) && AngleInArc(a20, a21, GetAngle(c2x, c2y, x, y), dir2);
  };
  const bool ok1 = onBoth(*x1, *y1), ok2 = onBoth(*x2, *y2);
  return KeepCrossings(ok1, ok2, x1, y1, *x2, *y2);
}

// Works with the circle centre as origin, and appends up to two points. Both root tests are
// strict, so a line that merely touches the circle adds nothing.
void SCalcul::IntersectCircleSegment(double cx, double cy, double r, double px, double py, double qx, double qy,
                                     CPointArray& points) {
  const double ax = px - cx, ay = py - cy, bx = qx - cx, by = qy - cy;
  double m, k;
  const int kind = LineFromPoints(ax, ay, bx, by, &m, &k);
  double cand[2][2];
  int nc = 0;
  if (kind == 1) {
    const double disc = (2 * m * k) * (2 * m * k) - 4 * (m * m + 1) * (k * k - r * r);
    if (disc > 0) {
      const double s = std::sqrt(disc);
      const double xa = (-2 * m * k + s) / (2 * (m * m + 1)), xb = (-2 * m * k - s) / (2 * (m * m + 1));
      cand[0][0] = xa;
      cand[0][1] = m * xa + k;
      cand[1][0] = xb;
      cand[1][1] = m * xb + k;
      nc = 2;
    }
  } else if (kind == 2 || kind == 3) {
    // For vertical lines k holds x and for horizontal ones y: radius 5 and a horizontal line at k
    // = 3 give w = 16 and the points (4,3) and (-4,3).
    const double w = r * r - k * k;
    if (w > 0) {
      const double s = std::sqrt(w);
      if (kind == 2) {
        cand[0][0] = k; cand[0][1] = s;
        cand[1][0] = k; cand[1][1] = -s;
      } else {
        cand[0][0] = s; cand[0][1] = k;
        cand[1][0] = -s; cand[1][1] = k;
      }
      nc = 2;
    }
  }
  for (int i = 0; i < nc; ++i)
    if (PointOnSegmentD(cand[i][0], cand[i][1], ax, ay, bx, by))
      points.push_back(CPoint(Round(cand[i][0] + cx), Round(cand[i][1] + cy)));
}

// Turns the segment about (cx, cy) until it points along 90 or 270 degrees, whichever comes first
// with rising angles. The ends come back relative to the centre, not moved back, and the turn is
// returned so that callers can undo it.
double SCalcul::RotateSegmentVertical(double* x1, double* y1, double* x2, double* y2, double cx, double cy) {
  const double ax = *x1 - cx, ay = *y1 - cy, bx = *x2 - cx, by = *y2 - cy;
  const double g = GetVectorAngle(ax, ay, bx, by);
  double t;
  if (g <= HALF_PI) t = HALF_PI - g;
  else if (g <= PI) t = HALF_PI + (PI - g);
  else if (g <= 3 * HALF_PI) t = 3 * HALF_PI - g;
  else t = HALF_PI + (TWO_PI - g);
  const double c = std::cos(t), s = std::sin(t);
  *x1 = ax * c - ay * s;
  *y1 = ax * s + ay * c;
  *x2 = bx * c - by * s;
  *y2 = bx * s + by * c;
  return t;
}

// Turning the segment vertical reduces the crossing to one known x and y = +h or -h. Hits are
// turned back by -theta, and outputs beyond the returned count are left unset.
int SCalcul::IntersectArcSegment(int sx, int sy, int cx, int cy, int direction, int ex, int ey, int ax, int ay,
                                 int bx, int by, double* x1, double* y1, double* x2, double* y2) {
  const double r = Distance(cx, cy, sx, sy);
  const bool full = (sx == ex && sy == ey);
  double pax = ax, pay = ay, pbx = bx, pby = by;
  const double theta = RotateSegmentVertical(&pax, &pay, &pbx, &pby, cx, cy);
  const double xv = pax;
  // The arc's ends must turn by the same theta as the segment, or the angle test below would
  // compare different frames.
  double u = GetAngleInt(cx, cy, sx, sy) + theta, w = GetAngleInt(cx, cy, ex, ey) + theta;
  if (u > TWO_PI) u -= TWO_PI;
  if (w > TWO_PI) w -= TWO_PI;
  // The line passes outside the circle; going on would take the root of a negative number.
  if (std::fabs(xv) > std::fabs(r)) return 0;
  const double h = std::sqrt(r * r - xv * xv);
  const double cand[2][2] = {{xv, h}, {xv, -h}};
  double found[2][2];
  double foundAngle[2];
  int n = 0;
  for (const auto& c : cand) {
    const double ang = GetAngleInt(0, 0, static_cast<int>(c[0]), static_cast<int>(c[1]));
    const bool onArc = (direction == 1 && full) || AngleInArc(u, w, ang, direction);
    if (!onArc || !PointOnSegmentD(c[0], c[1], pax, pay, pbx, pby)) continue;
    const double cs = std::cos(-theta), sn = std::sin(-theta);
    found[n][0] = c[0] * cs - c[1] * sn + cx;
    found[n][1] = c[0] * sn + c[1] * cs + cy;
    foundAngle[n] = ang;
    ++n;
  }
  if (n >= 1) {
    *x1 = found[0][0];
    *y1 = found[0][1];
  }
  if (n == 2) {
    // Measures each hit from the start angle, so the first output is the one met first along the
    // arc. With u = 1, the angles 2 and 0.5 become 1 and 5.78; direction 1 runs downwards and so
    // meets 0.5 first.
    double a1 = foundAngle[0] + TWO_PI - u, a2 = foundAngle[1] + TWO_PI - u;
    if (a1 > TWO_PI) a1 -= TWO_PI;
    if (a2 > TWO_PI) a2 -= TWO_PI;
    const bool swap = (direction == 1) ? (a1 < a2) : (a1 > a2);
    if (swap) {
      *x1 = found[1][0];
      *y1 = found[1][1];
      *x2 = found[0][0];
      *y2 = found[0][1];
    } else {
      *x2 = found[1][0];
      *y2 = found[1][1];
    }
  }
  return n;
}
