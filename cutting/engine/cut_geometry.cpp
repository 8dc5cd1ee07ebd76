/*
 * Computes distances, arc lengths, polylines and crossings in double precision and turns results
 * into integer document points. The arc functions share Sweep, which turns two angles and a
 * direction into a positive turn, so they agree on which way round an arc runs. Flattening and
 * extension round to the nearest unit, while crossings and rotation truncate, and callers depend
 * on that difference.
 */
#include "cutting/engine/cut_geometry.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "geometry/scalcul.h"
#include "geometry/settings.h"

namespace cutting::geo {

double DistancePointToLine(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double len = std::hypot(dx, dy);
  if (len == 0) return std::hypot(px - ax, py - ay);
  // The cross product is twice the triangle's area, so dividing by the base gives the height: for
  // the line (0, 0) to (10, 0) and the point (3, 4), 40 / 10 = 4.
  return std::fabs(dx * (py - ay) - dy * (px - ax)) / len;
}

namespace {
// Brings the turn into one revolution above zero. From 0 to a quarter turn, direction 0 gives pi /
// 2 and direction 1 gives 3 pi / 2; equal angles give a full turn, not zero.
double Sweep(double a0, double a1, int direction) {
  double s = direction == 1 ? a0 - a1 : a1 - a0;
  while (s <= 1e-12) s += TWO_PI;
  while (s > TWO_PI + 1e-12) s -= TWO_PI;
  return s;
}
}  // namespace

double ArcLength(int sx, int sy, int cx, int cy, int ex, int ey, int direction) {
  const double r = std::hypot(static_cast<double>(sx) - cx, static_cast<double>(sy) - cy);
  if (r == 0) return 0;
  const double a0 = std::atan2(static_cast<double>(sy) - cy, static_cast<double>(sx) - cx);
  const double a1 = std::atan2(static_cast<double>(ey) - cy, static_cast<double>(ex) - cx);
  return r * Sweep(a0, a1, direction);
}

int FlattenArc(int cx, int cy, int sx, int sy, int ex, int ey, int direction,
               double pointsPerRadian, std::vector<CPoint>* out) {
  // The radius comes from the end point, so the intermediate points lie on the end's circle even
  // when the start is slightly off it.
  const double r = std::hypot(static_cast<double>(ex) - cx, static_cast<double>(ey) - cy);
  const bool startAtCentre = sx == cx && sy == cy;
  if (r == 0 || startAtCentre || pointsPerRadian <= 0) {
    out->push_back(CPoint(sx, sy));
    return 2;
  }
  const double a0 = std::atan2(static_cast<double>(sy) - cy, static_cast<double>(sx) - cx);
  const double a1 = std::atan2(static_cast<double>(ey) - cy, static_cast<double>(ex) - cx);
  const double sweep = Sweep(a0, a1, direction);
  // A quarter turn at 10 points per radian is 15.7, hence 16 segments and 17 points. The clamp
  // keeps at least one segment and bounds the list's size.
  int segments = static_cast<int>(std::ceil(sweep * pointsPerRadian));
  segments = std::clamp(segments, 1, 100000);
  const double sign = direction == 1 ? -1.0 : 1.0;
  out->push_back(CPoint(sx, sy));
  for (int i = 1; i < segments; ++i) {
    const double a = a0 + sign * sweep * i / segments;
    out->push_back(CPoint(SCalcul::Round(cx + r * std::cos(a)), SCalcul::Round(cy + r * std::sin(a))));
  }
  // Start and end are added as given, not computed, so neighbouring path nodes still join exactly.
  out->push_back(CPoint(ex, ey));
  return segments + 1;
}

void FlattenEllipseArcByCount(int left, int top, int right, int bottom, int x1, int y1, int x2,
                              int y2, int direction, std::vector<CPoint>* out, int count) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (right - left < 5 || bottom - top < 5) {
    out->push_back(CPoint(left, top));
    out->push_back(CPoint(right, top));
    out->push_back(CPoint(right, bottom));
    out->push_back(CPoint(left, bottom));
    out->push_back(CPoint(left, top));
    return;
  }
  const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
  const double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
  // Dividing by the radii maps the ellipse onto a unit circle, which gives the angles that the cos
  // and sin below expect.
  const double a0 = std::atan2((y1 - cy) / ry, (x1 - cx) / rx);
  const double a1 = std::atan2((y2 - cy) / ry, (x2 - cx) / rx);
  const double sweep = Sweep(a0, a1, direction == 1 ? 1 : 0);
  const double sign = direction == 1 ? -1.0 : 1.0;
  if (count < 2) count = 2;
  for (int i = 0; i < count; ++i) {
    // Both ends are included: 5 points over a whole turn are 4 steps of 90 degrees, the last
    // repeating the first. The minimum count of 2 keeps the divisor above zero.
    const double a = a0 + sign * sweep * i / (count - 1);
    out->push_back(CPoint(SCalcul::Round(cx + rx * std::cos(a)), SCalcul::Round(cy + ry * std::sin(a))));
  }
}

int ExtendSegment(int x0, int y0, CPoint* pt, double delta) {
  const double dx = pt->x - x0, dy = pt->y - y0;
  const double len = std::hypot(dx, dy);
  if (len == 0) return 0;
  // A segment of length 100 with delta -20 gives 0.8, which puts the end 80 units from the start.
  const double f = (len + delta) / len;
  pt->x = SCalcul::Round(x0 + dx * f);
  pt->y = SCalcul::Round(y0 + dy * f);
  return 1;
}

int IntersectSegmentsInt(int ax1, int ay1, int ax2, int ay2, int bx1, int by1, int bx2, int by2,
                         POINT* out) {
  const double rx = static_cast<double>(ax2) - ax1, ry = static_cast<double>(ay2) - ay1;
  const double sx = static_cast<double>(bx2) - bx1, sy = static_cast<double>(by2) - by1;
  const double qpx = static_cast<double>(bx1) - ax1, qpy = static_cast<double>(by1) - ay1;
  const double den = rx * sy - ry * sx;
  const double num = qpx * ry - qpy * rx;
  if (den == 0) {
    if (num != 0) return 0;  // parallel
    // Collinear: do the projections overlap?
    const double rr = rx * rx + ry * ry;
    if (rr == 0) return 0;
    const double t0 = (qpx * rx + qpy * ry) / rr;
    const double t1 = t0 + (sx * rx + sy * ry) / rr;
    const double lo = std::min(t0, t1), hi = std::max(t0, t1);
    // The second segment's ends are measured along the first, whose own range is 0 to 1; touching
    // counts as overlap, so 0..10 and 10..20 return 2.
    return (hi < 0 || lo > 1) ? 0 : 2;
  }
  // t and u are the positions along the first and second segments. For (0, 0)-(10, 0) and (4,
  // -5)-(4, 5), den is 100, t is 0.4 and u is 0.5, so they cross at (4, 0).
  const double t = (qpx * sy - qpy * sx) / den;
  const double u = num / den;
  if (t < 0 || t > 1 || u < 0 || u > 1) return 0;
  if (out) {
    out->x = static_cast<LONG>(ax1 + t * rx);
    out->y = static_cast<LONG>(ay1 + t * ry);
  }
  return 1;
}

CPoint* RotatePoint(CPoint* out, int cx, int cy, int x, int y, double angle) {
  double c = std::cos(angle), s = std::sin(angle);
  // Quarter turns are exact: no 1e-17 residue may tip a truncation.
  if (std::fabs(c) < 1e-12) c = 0;
  if (std::fabs(s) < 1e-12) s = 0;
  const double dx = static_cast<double>(x) - cx, dy = static_cast<double>(y) - cy;
  out->x = static_cast<LONG>(cx + dx * c - dy * s);
  out->y = static_cast<LONG>(cy + dx * s + dy * c);
  return out;
}

}  // namespace cutting::geo
