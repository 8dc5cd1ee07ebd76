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
  return std::fabs(dx * (py - ay) - dy * (px - ax)) / len;
}

namespace {

// Evaluates the curve at t with the nested binomial form of the nearer end.
void EvalAt(const POINT* p, int count, const double* c, double t, bool nearStart, double* ox,
            double* oy) {
  const int d = count - 1;
  double x, y, w;
  if (nearStart) {
    const double s = 1 - t;
    w = 1;
    for (int i = 0; i < d; ++i) w *= s;
    const double r = s != 0 ? t / s : 0;
    x = p[d].x;
    y = p[d].y;
    for (int i = d; i >= 1; --i) {
      x = p[i - 1].x * c[i - 1] + r * x;
      y = p[i - 1].y * c[i - 1] + r * y;
    }
  } else {
    w = 1;
    for (int i = 0; i < d; ++i) w *= t;
    const double r = t != 0 ? (1 - t) / t : 0;
    x = p[0].x;
    y = p[0].y;
    for (int i = 1; i <= d; ++i) {
      x = p[i].x * c[i] + r * x;
      y = p[i].y * c[i] + r * y;
    }
  }
  *ox = x * w;
  *oy = y * w;
}

void Binomials(int count, double* c) {
  const int d = count - 1;
  c[0] = 1;
  for (int i = 0; i <= d - 2; ++i) c[i + 1] = (d - i) * c[i] / (i + 1);
  c[d] = 1;
}

}  // namespace

int SampleBezier(const POINT* p, int count, POINT* out, int n) {
  if (count < 2 || count > 100 || n < 1) return n + 1;
  double c[100];
  Binomials(count, c);
  const double dt = n > 1 ? 1.0 / (n - 1) : 0.0;
  for (int k = 0; k < n; ++k) {
    const double t = k * dt;
    double x, y;
    EvalAt(p, count, c, t, t <= 0.5, &x, &y);
    out[k].x = static_cast<LONG>(x);
    out[k].y = static_cast<LONG>(y);
  }
  return n + 1;
}

int EvalBezierPoints(const POINT* p, int count, POINT* out, int n) {
  const int r = SampleBezier(p, count, out, n);
  if (n >= 1 && count >= 2) {
    out[0] = p[0];
    if (n >= 2) out[n - 1] = p[count - 1];
  }
  return r;
}

int FlattenBezierAdaptive(const POINT* p, int count, int req, int e1, int e2, int e3, int m1,
                          int m2, int m3, std::vector<POINT>* out) {
  out->clear();
  if (req < 2 || count < 2 || count > 4) return 0;
  double c[4];
  Binomials(count, c);
  const int ends[3] = {e1, e2, e3};
  const int values[3] = {m1, m2, m3};
  double tolerance = 15;
  double acc = 0;
  auto at = [&](double t, bool nearStart) {
    double x, y;
    EvalAt(p, count, c, t, nearStart, &x, &y);
    return POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
  };
  // Keeps q unless it repeats the last point; then thins: the middle one of
  // the last three points goes while its distance from the segment joining
  // the other two, added to the distances already dropped, stays under the
  // tolerance of the zone of sample i.
  auto keep = [&](POINT q, int i, bool thin) {
    std::vector<POINT>& o = *out;
    if (!o.empty() && o.back().x == q.x && o.back().y == q.y) return;
    o.push_back(q);
    const size_t w = o.size();
    if (!thin || req <= 10 || w < 4) return;
    for (int k = 0; k < 3; ++k) {
      if (ends[k] > i) {
        tolerance = values[k] < 1 ? 23 : 28 / values[k];
        break;
      }
    }
    const POINT& a = o[w - 3];
    const POINT& m = o[w - 2];
    const POINT& b = o[w - 1];
    // Distance to the chord as a segment: near a hairpin the tip lies on the
    // extension of the chord of its neighbours, and the line distance would
    // let it go.
    const double dev = SCalcul::DistancePointToSegmentD(m.x, m.y, a.x, a.y, b.x, b.y);
    if (acc + dev < tolerance) {
      o[w - 2] = b;
      o.pop_back();
      acc += dev;
    } else {
      acc = 0;
    }
  };
  // Points between two samples whose chord passes further than
  // kMaxChordError from the curve at its middle parameter: a plan of few
  // samples would otherwise cut across a sharp tip.
  std::function<void(double, POINT, double, POINT, int, int)> refine =
      [&](double ta, POINT a, double tb, POINT b, int i, int depth) {
        const double tm = (ta + tb) / 2;
        const POINT m = at(tm, tm <= 0.5);
        if (depth >= 8 ||
            SCalcul::DistancePointToSegmentD(m.x, m.y, a.x, a.y, b.x, b.y) <= kMaxChordError)
          return;
        refine(ta, a, tm, m, i, depth + 1);
        keep(m, i, true);
        refine(tm, m, tb, b, i, depth + 1);
      };
  double prevT = 0;
  POINT prev{};
  for (int i = 0; i < req; ++i) {
    // Exact at both ends: i * (1 / (req - 1)) lands just under 1 for some
    // counts, and the last sample then truncates one unit short of the end.
    const double t = static_cast<double>(i) / (req - 1);
    const POINT q = at(t, t <= 0.5 || i == 0 || i == req - 2);
    if (i > 0) refine(prevT, prev, t, q, i, 0);
    keep(q, i, i < req - 1);
    prevT = t;
    prev = q;
  }
  const POINT& end = p[count - 1];
  if (out->empty() || out->back().x != end.x || out->back().y != end.y) out->push_back(end);
  return static_cast<int>(out->size());
}

namespace {

struct Pt2 {
  double x, y;
};

Pt2 CubicAt(const CPoint c[4], double t) {
  const double u = 1 - t;
  const double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
  return {a * c[0].x + b * c[1].x + d * c[2].x + e * c[3].x,
          a * c[0].y + b * c[1].y + d * c[2].y + e * c[3].y};
}

double ToSegment(Pt2 p, CPoint a, CPoint b) {
  const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  const double len2 = dx * dx + dy * dy;
  const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Angle swept from a to b turning with the angle (direction 0) or against it.
double Turn(double a, double b, int direction) {
  double s = direction == 1 ? a - b : b - a;
  while (s < 0) s += TWO_PI;
  while (s >= TWO_PI) s -= TWO_PI;
  return s;
}

double ToArc(Pt2 p, CPoint start, CPoint centre, int direction, CPoint end) {
  const double r = std::hypot(static_cast<double>(end.x) - centre.x, static_cast<double>(end.y) - centre.y);
  const double a0 = std::atan2(static_cast<double>(start.y) - centre.y, static_cast<double>(start.x) - centre.x);
  const double a1 = std::atan2(static_cast<double>(end.y) - centre.y, static_cast<double>(end.x) - centre.x);
  const double ap = std::atan2(p.y - centre.y, p.x - centre.x);
  if (Turn(a0, ap, direction) <= Turn(a0, a1, direction))
    return std::fabs(std::hypot(p.x - centre.x, p.y - centre.y) - r);
  return std::min(std::hypot(p.x - start.x, p.y - start.y), std::hypot(p.x - end.x, p.y - end.y));
}

// Nodes of the pieces of SCalcul::FitArcsToBezier, and how far the curve
// strays from them at 64 of its points.
double FitOnce(const CPoint c[4], double tolerance, std::vector<int>* kinds, std::vector<CPoint>* pts) {
  CPointArray pieces;
  SCalcul::FitArcsToBezier(c, tolerance, pieces);
  struct Piece {
    CPoint start, centre, end;
    int direction;  // -1 for a line
  };
  std::vector<Piece> list;
  CPoint at = c[0];
  for (size_t i = 0; i < pieces.size();) {
    if (pieces[i].x == 1 && i + 3 < pieces.size()) {
      list.push_back({at, pieces[i + 1], pieces[i + 3], pieces[i + 2].x == 1 ? 1 : 0});
      i += 4;
    } else if (pieces[i].x != 1 && i + 1 < pieces.size()) {
      list.push_back({at, CPoint(), pieces[i + 1], -1});
      i += 2;
    } else {
      break;
    }
    at = list.back().end;
  }
  if (at != c[3]) list.push_back({at, CPoint(), c[3], -1});
  double worst = 0;
  for (int k = 0; k <= 64; ++k) {
    const Pt2 q = CubicAt(c, k / 64.0);
    double best = 1e300;
    for (const Piece& piece : list) {
      const double d = piece.direction < 0 ? ToSegment(q, piece.start, piece.end)
                                           : ToArc(q, piece.start, piece.centre, piece.direction, piece.end);
      best = std::min(best, d);
    }
    worst = std::max(worst, best);
  }
  for (const Piece& piece : list) {
    if (piece.direction < 0) {
      kinds->push_back(1);
      pts->push_back(piece.end);
    } else {
      kinds->push_back(3);
      pts->push_back(piece.centre);
      pts->push_back(CPoint(piece.direction, 0));
      pts->push_back(piece.end);
    }
  }
  return worst;
}

}  // namespace

void FitCubicWithArcs(const CPoint ctrl[4], double tolerance, double maxError, int maxDepth,
                      std::vector<int>* kinds, std::vector<CPoint>* points) {
  std::vector<int> k;
  std::vector<CPoint> p;
  if (FitOnce(ctrl, tolerance, &k, &p) <= maxError) {
    kinds->insert(kinds->end(), k.begin(), k.end());
    points->insert(points->end(), p.begin(), p.end());
    return;
  }
  if (maxDepth <= 0) {
    std::vector<POINT> out;
    const POINT c[4] = {ctrl[0], ctrl[1], ctrl[2], ctrl[3]};
    const int n = FlattenBezierAdaptive(c, 4, 9, -1, -1, -1, -1, -1, -1, &out);
    for (int i = 1; i < n; ++i) {
      kinds->push_back(1);
      points->push_back(CPoint(out[static_cast<size_t>(i)].x, out[static_cast<size_t>(i)].y));
    }
    return;
  }
  // De Casteljau at one half; the joint is the curve's own point.
  auto mid = [](Pt2 a, Pt2 b) { return Pt2{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
  const Pt2 p0{static_cast<double>(ctrl[0].x), static_cast<double>(ctrl[0].y)};
  const Pt2 p1{static_cast<double>(ctrl[1].x), static_cast<double>(ctrl[1].y)};
  const Pt2 p2{static_cast<double>(ctrl[2].x), static_cast<double>(ctrl[2].y)};
  const Pt2 p3{static_cast<double>(ctrl[3].x), static_cast<double>(ctrl[3].y)};
  const Pt2 q0 = mid(p0, p1), q1 = mid(p1, p2), q2 = mid(p2, p3);
  const Pt2 r0 = mid(q0, q1), r1 = mid(q1, q2);
  const Pt2 j = mid(r0, r1);
  auto round = [](Pt2 v) { return CPoint(SCalcul::Round(v.x), SCalcul::Round(v.y)); };
  const CPoint first[4] = {ctrl[0], round(q0), round(r0), round(j)};
  const CPoint second[4] = {round(j), round(r1), round(q2), ctrl[3]};
  FitCubicWithArcs(first, tolerance, maxError, maxDepth - 1, kinds, points);
  FitCubicWithArcs(second, tolerance, maxError, maxDepth - 1, kinds, points);
}

namespace {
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
  const double r = std::hypot(static_cast<double>(ex) - cx, static_cast<double>(ey) - cy);
  const bool startAtCentre = sx == cx && sy == cy;
  if (r == 0 || startAtCentre || pointsPerRadian <= 0) {
    out->push_back(CPoint(sx, sy));
    return 2;
  }
  const double a0 = std::atan2(static_cast<double>(sy) - cy, static_cast<double>(sx) - cx);
  const double a1 = std::atan2(static_cast<double>(ey) - cy, static_cast<double>(ex) - cx);
  const double sweep = Sweep(a0, a1, direction);
  int segments = static_cast<int>(std::ceil(sweep * pointsPerRadian));
  segments = std::clamp(segments, 1, 100000);
  const double sign = direction == 1 ? -1.0 : 1.0;
  out->push_back(CPoint(sx, sy));
  for (int i = 1; i < segments; ++i) {
    const double a = a0 + sign * sweep * i / segments;
    out->push_back(CPoint(SCalcul::Round(cx + r * std::cos(a)), SCalcul::Round(cy + r * std::sin(a))));
  }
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
  const double a0 = std::atan2((y1 - cy) / ry, (x1 - cx) / rx);
  const double a1 = std::atan2((y2 - cy) / ry, (x2 - cx) / rx);
  const double sweep = Sweep(a0, a1, direction == 1 ? 1 : 0);
  const double sign = direction == 1 ? -1.0 : 1.0;
  if (count < 2) count = 2;
  for (int i = 0; i < count; ++i) {
    const double a = a0 + sign * sweep * i / (count - 1);
    out->push_back(CPoint(SCalcul::Round(cx + rx * std::cos(a)), SCalcul::Round(cy + ry * std::sin(a))));
  }
}

int ExtendSegment(int x0, int y0, CPoint* pt, double delta) {
  const double dx = pt->x - x0, dy = pt->y - y0;
  const double len = std::hypot(dx, dy);
  if (len == 0) return 0;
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
    return (hi < 0 || lo > 1) ? 0 : 2;
  }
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
