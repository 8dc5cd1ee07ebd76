#include "geometry/bezier_sampling.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "geometry/scalcul.h"
#include "geometry/settings.h"

namespace curvefit {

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

// Distance of p from the polyline.
double ToPolyline(Pt2 p, const std::vector<Pt2>& line) {
  double best = 1e300;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const Pt2 a = line[i], b = line[i + 1];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)));
  }
  return best;
}

// Nodes of the pieces of SCalcul::FitArcsToBezier, and how far they and the
// curve stray from each other: the curve at 64 of its points, each piece at
// points every 25 units or so along it. Both ways count: near a hairpin the
// three points a piece is fitted through can lie almost on one line with the
// middle one beyond the end, and the circle through them in that order runs
// nearly the whole way round; the curve lies on that circle, but the piece
// leaves the curve by its radius.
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
  std::vector<Pt2> curve;
  for (int k = 0; k <= 128; ++k) curve.push_back(CubicAt(c, k / 128.0));
  for (const Piece& piece : list) {
    const Pt2 s{static_cast<double>(piece.start.x), static_cast<double>(piece.start.y)};
    const Pt2 e{static_cast<double>(piece.end.x), static_cast<double>(piece.end.y)};
    if (piece.direction < 0) {
      const int steps = std::clamp(static_cast<int>(std::hypot(e.x - s.x, e.y - s.y) / 25), 1, 400);
      for (int k = 1; k < steps; ++k) {
        const double t = static_cast<double>(k) / steps;
        worst = std::max(worst, ToPolyline({s.x + t * (e.x - s.x), s.y + t * (e.y - s.y)}, curve));
      }
      continue;
    }
    const double cx = piece.centre.x, cy = piece.centre.y;
    const double r = std::hypot(s.x - cx, s.y - cy);
    const double a0 = std::atan2(s.y - cy, s.x - cx);
    double sweep = Turn(a0, std::atan2(e.y - cy, e.x - cx), piece.direction);
    if (piece.start == piece.end) sweep = TWO_PI;
    const int steps = std::clamp(static_cast<int>(r * sweep / 25), 1, 400);
    for (int k = 1; k < steps; ++k) {
      const double a = a0 + (piece.direction == 1 ? -1 : 1) * sweep * k / steps;
      worst = std::max(worst, ToPolyline({cx + r * std::cos(a), cy + r * std::sin(a)}, curve));
    }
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

}  // namespace curvefit
