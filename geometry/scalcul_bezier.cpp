// Bezier curves with integer control points: evaluation, splitting, step
// counts, adaptive flattening and approximation by circular arcs.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "geometry/scalcul.h"
#include "geometry/settings.h"

namespace {
constexpr int kMaxDegree = 32;

// Binomial weights of degree d.
void Weights(int d, double* w) {
  w[0] = 1;
  for (int j = 0; j < d; ++j) w[j + 1] = w[j] * (d - j) / (j + 1);
}

double PowInt(double v, int d) {
  double r = 1;
  for (int i = 0; i < d; ++i) r *= v;
  return r;
}

// Bernstein evaluation in the two-sided form: from the end side for t <= 0.5
// (or when fromStart is set), else from the start side.
void EvalAtWeights(const CPoint* p, int d, const double* w, double t, double* ox, double* oy, bool fromStart) {
  double sx, sy;
  if (t <= 0.5 || fromStart) {
    const double u = 1 - t, r = t / u;
    sx = p[d].x;
    sy = p[d].y;
    for (int j = d; j >= 1; --j) {
      sx = p[j - 1].x * w[j - 1] + r * sx;
      sy = p[j - 1].y * w[j - 1] + r * sy;
    }
    const double f = PowInt(u, d);
    *ox = sx * f;
    *oy = sy * f;
  } else {
    const double r = (1 - t) / t;
    sx = p[0].x;
    sy = p[0].y;
    for (int j = 1; j <= d; ++j) {
      sx = p[j].x * w[j] + r * sx;
      sy = p[j].y * w[j] + r * sy;
    }
    const double f = PowInt(t, d);
    *ox = sx * f;
    *oy = sy * f;
  }
}

// Binomial weights kept on the stack for the usual degrees.
class WeightTable {
 public:
  explicit WeightTable(int d) {
    if (d > kMaxDegree) {
      heap_.resize(static_cast<size_t>(d) + 1);
      data_ = heap_.data();
    }
    Weights(d, data_);
  }
  WeightTable(const WeightTable&) = delete;
  WeightTable& operator=(const WeightTable&) = delete;
  const double* data() const { return data_; }

 private:
  double stack_[kMaxDegree + 1];
  std::vector<double> heap_;
  double* data_ = stack_;
};

void EvalAt(const CPoint* p, int count, double t, double* ox, double* oy, bool fromStart = false) {
  const int d = count - 1;
  if (d <= 0) {
    *ox = count > 0 ? p[0].x : 0;
    *oy = count > 0 ? p[0].y : 0;
    return;
  }
  const WeightTable w(d);
  EvalAtWeights(p, d, w.data(), t, ox, oy, fromStart);
}

CPoint EvalTrunc(const CPoint* p, int count, double t, bool fromStart = false) {
  double x, y;
  EvalAt(p, count, t, &x, &y, fromStart);
  return CPoint(static_cast<int>(x), static_cast<int>(y));
}

// 20 samples of the curve, optionally with the control points divided by 10.
struct Samples20 {
  CPoint pts[20];
  const CPoint& operator[](int i) const { return pts[i]; }
};

// The factors of the cubic's point at t = k / (n - 1): the point is
// f * (the control points weighted by powers of r, Horner's way), from the
// start for t up to 0.5 (low) and from the end past it.
struct CubicStep {
  bool low;
  double r, f;
};

CubicStep CubicStepAt(int k, int n) {
  const double t = static_cast<double>(k) / (n - 1);
  if (t <= 0.5) {
    const double u = 1 - t;
    return {true, t / u, u * u * u};
  }
  return {false, (1 - t) / t, t * t * t};
}

// The cubic's points at t = k / (n - 1), worked out by the very operations
// of EvalAtWeights (so the same numbers), without its loops and table; the
// factors of step k come from step(k).
template <class Step>
inline void EvalCubicSteps(const CPoint* p, CPoint* out, int n, const Step& step) {
  const double x0 = p[0].x, y0 = p[0].y, x1 = p[1].x, y1 = p[1].y;
  const double x2 = p[2].x, y2 = p[2].y, x3 = p[3].x, y3 = p[3].y;
  for (int k = 0; k < n; ++k) {
    const CubicStep s = step(k);
    double sx, sy;
    if (s.low) {
      sx = x0 * 1.0 + s.r * (x1 * 3.0 + s.r * (x2 * 3.0 + s.r * x3));
      sy = y0 * 1.0 + s.r * (y1 * 3.0 + s.r * (y2 * 3.0 + s.r * y3));
    } else {
      sx = x3 * 1.0 + s.r * (x2 * 3.0 + s.r * (x1 * 3.0 + s.r * x0));
      sy = y3 * 1.0 + s.r * (y2 * 3.0 + s.r * (y1 * 3.0 + s.r * y0));
    }
    out[k] = CPoint(static_cast<int>(sx * s.f), static_cast<int>(sy * s.f));
  }
}

// The 20 steps of the usual case (the bounds of every curve of a drawing
// being read), worked out once.
struct Steps20 {
  CubicStep s[20];
  Steps20() {
    for (int k = 0; k < 20; ++k) s[k] = CubicStepAt(k, 20);
  }
};

// The same points, the ten steps from the start (t up to 9/19) and the ten
// from the end each in a run of its own, with no choice made per step.
void EvalCubic20(const CPoint* p, CPoint* out) {
  static const Steps20 steps;
  const double x0 = p[0].x, y0 = p[0].y, x1 = p[1].x, y1 = p[1].y;
  const double x2 = p[2].x, y2 = p[2].y, x3 = p[3].x, y3 = p[3].y;
  for (int k = 0; k < 10; ++k) {
    const CubicStep s = steps.s[k];
    const double sx = x0 * 1.0 + s.r * (x1 * 3.0 + s.r * (x2 * 3.0 + s.r * x3));
    const double sy = y0 * 1.0 + s.r * (y1 * 3.0 + s.r * (y2 * 3.0 + s.r * y3));
    out[k] = CPoint(static_cast<int>(sx * s.f), static_cast<int>(sy * s.f));
  }
  for (int k = 10; k < 20; ++k) {
    const CubicStep s = steps.s[k];
    const double sx = x3 * 1.0 + s.r * (x2 * 3.0 + s.r * (x1 * 3.0 + s.r * x0));
    const double sy = y3 * 1.0 + s.r * (y2 * 3.0 + s.r * (y1 * 3.0 + s.r * y0));
    out[k] = CPoint(static_cast<int>(sx * s.f), static_cast<int>(sy * s.f));
  }
}

void EvalCubicPoints(const CPoint* p, CPoint* out, int n) {
  if (n == 20) {
    EvalCubic20(p, out);
  } else {
    EvalCubicSteps(p, out, n, [n](int k) { return CubicStepAt(k, n); });
  }
}

Samples20 Sample20(const CPoint* ctrl, int count, bool divideBy10) {
  CPoint p[4];
  const int c = std::min(count, 4);
  for (int i = 0; i < c; ++i) p[i] = divideBy10 ? CPoint(ctrl[i].x / 10, ctrl[i].y / 10) : ctrl[i];
  Samples20 s;
  if (c == 4) EvalCubicPoints(p, s.pts, 20);
  else SCalcul::EvalBezierPoints(p, c, s.pts, 20);
  return s;
}

double DeviationAt(const Samples20& s, int i) {
  return SCalcul::DistancePointToLine(s[i + 1].x, s[i + 1].y, s[i].x, s[i].y, s[i + 2].x, s[i + 2].y);
}

// The deviations of the step count: for each of samples 2..18 its distance
// from the line through its two neighbours. The distance is taken from the
// cross product (exact in 64 bits) where that is safely far from zero; the
// line-mirroring distance is used near zero (where its own rounding
// dominates) and where the samples lie too far apart for the products.
// `margin`: how far the cross-product distances may lie from the mirrored
// ones (the latter's rounding grows with the coordinates' square).
// (The samples lie within the control points' hull: `reach`, the largest
// coordinate of a control point, bounds theirs.)
void QuickDeviations(const Samples20& s, long long reach, double* dev, double& margin) {
  const double r = static_cast<double>(reach);
  margin = 1e-9 + 1e-13 * r * r;
  const bool wide = reach >= (1LL << 29);
  for (int i = 1; i <= 17; ++i) {
    const CPoint a = s[i], p = s[i + 1], b = s[i + 2];
    const long long ux = static_cast<long long>(b.x) - a.x, uy = static_cast<long long>(b.y) - a.y;
    const long long vx = static_cast<long long>(p.x) - a.x, vy = static_cast<long long>(p.y) - a.y;
    double d = -1;
    if (!wide && (ux != 0 || uy != 0)) {
      const long long cross = ux * vy - uy * vx;
      d = std::fabs(static_cast<double>(cross)) / std::sqrt(static_cast<double>(ux * ux + uy * uy));
      if (!(d > 10 * margin)) d = -1;
    }
    dev[i] = d >= 0 ? d : DeviationAt(s, i);
  }
}
}  // namespace

int SCalcul::EvalBezierPoints(const CPoint* ctrl, int count, CPoint* out, int n) {
  if (n <= 0) return n + 1;
  if (n == 1) {
    out[0] = ctrl[0];
    return 2;
  }
  const int d = count - 1;
  if (d <= 0) {
    for (int k = 0; k < n; ++k) out[k] = ctrl[0];
    return n + 1;
  }
  if (d == 3) {
    EvalCubicPoints(ctrl, out, n);
    return n + 1;
  }
  const WeightTable w(d);
  for (int k = 0; k < n; ++k) {
    double x, y;
    EvalAtWeights(ctrl, d, w.data(), static_cast<double>(k) / (n - 1), &x, &y, false);
    out[k] = CPoint(static_cast<int>(x), static_cast<int>(y));
  }
  return n + 1;
}

void SCalcul::GetBezierBounds(CRect* out, int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3) {
  const CPoint ctrl[4] = {{x0, y0}, {x1, y1}, {x2, y2}, {x3, y3}};
  CPoint s[20];
  EvalBezierPoints(ctrl, 4, s, 20);
  CRect r(s[0].x, s[0].y, s[0].x, s[0].y);
  for (const CPoint& p : s) {
    r.left = std::min(r.left, p.x);
    r.top = std::min(r.top, p.y);
    r.right = std::max(r.right, p.x);
    r.bottom = std::max(r.bottom, p.y);
  }
  *out = r;
}

void SCalcul::SplitBezierAt(double t, int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3,
                            CPointArray& points, CPoint joint) {
  if (!(t > 0 && t < 1)) {
    points.insert(points.end(), {CPoint(x0, y0), CPoint(x1, y1), CPoint(x2, y2), CPoint(x3, y3)});
    return;
  }
  auto lerp = [t](int a, int b) { return static_cast<int>(a + (static_cast<double>(b) - a) * t); };
  const CPoint q0(lerp(x0, x1), lerp(y0, y1)), q1(lerp(x1, x2), lerp(y1, y2)), q2(lerp(x2, x3), lerp(y2, y3));
  const CPoint r0(lerp(q0.x, q1.x), lerp(q0.y, q1.y)), r1(lerp(q1.x, q2.x), lerp(q1.y, q2.y));
  points.insert(points.end(), {CPoint(x0, y0), q0, r0, joint, r1, q2, CPoint(x3, y3)});
}

void SCalcul::NearestBezierParam(const CPoint* ctrl, int n, int x, int y, double* t) {
  *t = 0;
  double best = Distance(x, y, ctrl[1].x, ctrl[1].y);
  if (n <= 0) return;
  for (int k = 2;; ++k) {
    const double s = static_cast<double>(k) / n;
    if (!(s < 1)) break;
    const CPoint p = EvalTrunc(ctrl, 4, s);
    const double d = Distance(x, y, p.x, p.y);
    if (d < best) {
      best = d;
      *t = s;
    }
  }
}

int SCalcul::SplitBezierAtSegment(const CPoint* ctrl, int ax, int ay, int bx, int by, CPointArray& points) {
  CRect box(ctrl[0].x, ctrl[0].y, ctrl[0].x, ctrl[0].y);
  for (int i = 1; i < 4; ++i) {
    box.left = std::min(box.left, ctrl[i].x);
    box.top = std::min(box.top, ctrl[i].y);
    box.right = std::max(box.right, ctrl[i].x);
    box.bottom = std::max(box.bottom, ctrl[i].y);
  }
  CRect seg(ax, ay, bx, by);
  seg.NormalizeRect();
  box.InflateRect(2000, 2000);
  seg.InflateRect(2000, 2000);
  CRect meet;
  if (!meet.IntersectRect(box, seg)) return 0;

  CPoint samples[99];
  EvalBezierPoints(ctrl, 4, samples, 99);
  const double sax = ax + 0.01, say = ay + 0.02, sbx = bx + 0.03, sby = by + 0.04;
  CPoint piece[4] = {ctrl[0], ctrl[1], ctrl[2], ctrl[3]};
  CPointArray result;
  for (int i = 0; i + 1 < 99; ++i) {
    double jx, jy;
    if (IntersectSegments(samples[i].x, samples[i].y, samples[i + 1].x, samples[i + 1].y, sax, say, sbx, sby, &jx,
                          &jy) != 1)
      continue;
    const CPoint joint(static_cast<int>(jx), static_cast<int>(jy));
    double t = 0;
    NearestBezierParam(piece, 99, joint.x, joint.y, &t);
    if (!(t > 0 && t < 1)) continue;  // no split point for this crossing
    CPointArray seven;
    SplitBezierAt(t, piece[0].x, piece[0].y, piece[1].x, piece[1].y, piece[2].x, piece[2].y, piece[3].x, piece[3].y,
                  seven, joint);
    result.insert(result.end(), seven.begin() + (result.empty() ? 0 : 1), seven.begin() + 4);
    for (int k = 0; k < 4; ++k) piece[k] = seven[static_cast<size_t>(3 + k)];
  }
  if (result.size() < 2) return 0;
  result.insert(result.end(), {piece[1], piece[2], piece[3]});
  points.insert(points.end(), result.begin(), result.end());
  return 1;
}

int SCalcul::IntersectCircleBezier(double cx, double cy, double r, double x0, double y0, double x1, double y1,
                                   double x2, double y2, double x3, double y3, CPointArray& points) {
  const CPoint ctrl[4] = {{static_cast<int>(x0), static_cast<int>(y0)},
                          {static_cast<int>(x1), static_cast<int>(y1)},
                          {static_cast<int>(x2), static_cast<int>(y2)},
                          {static_cast<int>(x3), static_cast<int>(y3)}};
  CPoint s[20];
  EvalBezierPoints(ctrl, 4, s, 20);
  for (int i = 0; i < 19; ++i) IntersectCircleSegment(cx, cy, r, s[i].x, s[i].y, s[i + 1].x, s[i + 1].y, points);
  return static_cast<int>(points.size());
}

int SCalcul::GetBezierStepCount(const CPoint* ctrl, int count, int, int quality, double resolution) {
  const int q = quality < 1 ? 1 : quality;
  const Samples20 s = Sample20(ctrl, count, false);
  double L = 0;
  for (int i = 1; i + 1 < 20; ++i)
    L += std::abs(static_cast<double>(s[i + 1].x) - s[i].x) + std::abs(static_cast<double>(s[i + 1].y) - s[i].y);
  // The count depends on the deviations only through the test of the last
  // one against 0.1 and the whole steps of the largest: the quick distances
  // decide unless one lies within their margin of a boundary, where the
  // mirrored distances are taken for all.
  double dev[18];
  double margin = 0;
  long long reach = 0;
  for (int i = 0; i < std::min(count, 4); ++i)
    reach = std::max({reach, std::llabs(static_cast<long long>(ctrl[i].x)), std::llabs(static_cast<long long>(ctrl[i].y))});
  QuickDeviations(s, reach, dev, margin);
  double big = 0;
  for (int i = 1; i <= 17; ++i) big = std::max(big, dev[i]);
  double last = dev[17];
  auto steps = [](double b) { return static_cast<int>(10 / (45 / b)); };
  const bool lastClear = std::fabs(last - 0.1) > margin;
  if (!lastClear || (last > 0.1 && steps(std::max(0.0, big - margin)) != steps(big + margin))) {
    big = 0;
    for (int i = 1; i <= 17; ++i) {
      const double d = DeviationAt(s, i);
      big = std::max(big, d);
      if (i == 17) last = d;
    }
  }
  int n = last > 0.1 ? steps(big) : q + 6;
  if (n < 1) n = 4;
  if (resolution != 0 && (L / resolution) / n < 15) n = static_cast<int>(L / resolution) / 4;
  else n = n * static_cast<int>((10 * q + 140) / 100);
  return std::clamp(n, 6, 300);
}

int SCalcul::GetBezierStepCountByTurn(const CPoint* ctrl, int count, int quality) {
  const int q = quality < 1 ? 1 : quality;
  const Samples20 s = Sample20(ctrl, count, true);
  double L = 0;
  for (int i = 1; i + 1 < 20; ++i)
    L += std::abs(static_cast<double>(s[i + 1].x) - s[i].x) + std::abs(static_cast<double>(s[i + 1].y) - s[i].y);
  double big = 0;
  for (int i = 1; i <= 17; ++i) {
    const double a = GetAngle(s[i].x, s[i].y, s[i + 1].x, s[i + 1].y);
    const double b = GetAngle(s[i + 1].x, s[i + 1].y, s[i + 2].x, s[i + 2].y);
    if (std::fabs(b - a) < TWO_PI - 1) big = std::max(big, std::fabs(a - b));
  }
  const double f = std::fabs(std::sin(big / 2) * L / 20);
  if (!(f > 0.1)) return q + 6;
  int n = static_cast<int>((q + 20) / (3 / f));
  if (n < 1) n = 4;
  if (!(L / n < 7)) n = n * static_cast<int>((10 * q + 140) / 100);
  return std::clamp(n, 5, 300);
}

int SCalcul::PlanBezierSteps(const CPoint* ctrl, int count, int* end1, int* end2, int* end3, int* level1,
                             int* level2, int* level3, double minLength) {
  *end1 = *end2 = *end3 = *level1 = *level2 = *level3 = -1;
  const Samples20 s = Sample20(ctrl, count, true);
  double L = 0;
  for (int i = 1; i + 1 < 20; ++i) L += Distance(s[i].x, s[i].y, s[i + 1].x, s[i + 1].y);
  double dev[18] = {};
  double big = -1;
  for (int i = 1; i <= 17; ++i) {
    dev[i] = DeviationAt(s, i);
    big = std::max(big, dev[i]);
  }
  if (5 * minLength > L) return -1;
  int d = big > 0.1 ? static_cast<int>(20 / (3 / big)) : 8;
  if (d < 4) d = 4;

  int* ends[3] = {end1, end2, end3};
  int* levels[3] = {level1, level2, level3};
  auto f = [&](int i) { return dev[i] * 20 / d; };
  int run = 0;
  *levels[0] = static_cast<int>(f(1));
  for (int i = 1; i <= 17; ++i) {
    const double v = f(i);
    if (std::fabs(v - *levels[run]) < 2) {
      *ends[run] = i;
      if (v < *levels[run]) *levels[run] = Round(v);
    } else if (run < 2) {
      ++run;
      if (i < 17) {
        *levels[run] = static_cast<int>(f(i + 1));
        *ends[run] = i + 1;
        if (f(i + 1) < *levels[run]) *levels[run] = Round(f(i + 1));
        ++i;
      }
    }
  }
  for (int k = 0; k < 3; ++k) *ends[k] = *ends[k] * d / 20;

  int result = d + 1;
  if (result < 8) result = 9;
  if (L / result < 4) result = 4;
  return std::min(result, 300);
}

void SCalcul::FlattenBezierAdaptive(const CPoint* ctrl, int count, CPoint* out, int* n, int* end1, int* end2,
                                    int* end3, int* level1, int* level2, int* level3) {
  const int N = *n;
  if (N <= 0 || count <= 0) {
    *n = 0;
    return;
  }
  auto threshold = [](int v) { return v < 1 ? 23 : 28 / v; };
  int T = 15;
  int A = 0;
  double D = 0;
  int k = 0;
  const int d = count - 1;
  const WeightTable w(std::max(d, 0));
  for (int u = 1; u <= N; ++u) {
    const double t = N > 1 ? static_cast<double>(u - 1) / (N - 1) : 0.0;
    CPoint p = ctrl[0];
    if (d > 0) {
      double x, y;
      EvalAtWeights(ctrl, d, w.data(), t, &x, &y, u == N - 1);
      p = CPoint(static_cast<int>(x), static_cast<int>(y));
    }
    if (k > 0 && out[k - 1] == p) continue;  // repeated point
    if (N > 10 && k >= 3 && k < N - 1) {
      if (u < *end1) T = threshold(*level1);
      else if (u < *end2) T = threshold(*level2);
      else if (u < *end3) T = threshold(*level3);
      D = A + D;
      if (T <= D) {
        A = 0;
        D = 0;
      } else {
        D = DistancePointToSegmentD(out[k - 1].x, out[k - 1].y, p.x, p.y, out[k - 2].x, out[k - 2].y);
        if (A + D < T) {
          A += static_cast<int>(D);
          continue;  // nearly straight: dropped
        }
        A = 0;
        D = 0;
      }
    }
    out[k++] = p;
  }
  const CPoint lastCtrl = ctrl[count - 1];
  if (k == 0 || out[k - 1] != lastCtrl) out[k++] = lastCtrl;
  *n = k;
}

int SCalcul::BezierToArcs(const CPoint* ctrl, double tolerance, CPointArray& points) {
  CPoint s[20];
  EvalBezierPoints(ctrl, 4, s, 20);
  const CPoint last = ctrl[3];
  CPoint chainEnd = s[0];
  int start = 0;
  while (start + 2 < 20) {
    const CPoint S = s[start];
    int j = start + 2;
    auto mid = [&](int jj) { return s[start + 1 + (jj - 2 - start) / 2]; };
    CPoint M = mid(j), E = s[j];
    double dev = DistancePointToLine(M.x, M.y, S.x, S.y, E.x, E.y);
    while (tolerance > dev && j < 19) {
      ++j;
      M = mid(j);
      E = s[j];
      dev = DistancePointToLine(M.x, M.y, S.x, S.y, E.x, E.y);
      if (tolerance < dev) {
        --j;
        M = mid(j);
        E = s[j];
        break;
      }
    }
    int flag = 0;
    CPoint c;
    GetCircleCenter(&c, S.x, S.y, M.x, M.y, E.x, E.y, &flag);
    if (flag) {
      points.push_back(CPoint(0, 0));
      points.push_back(M);
      chainEnd = M;
      start = j - 1;
      continue;
    }
    const double cross = (static_cast<double>(M.x) - S.x) * (static_cast<double>(E.y) - M.y) -
                         (static_cast<double>(M.y) - S.y) * (static_cast<double>(E.x) - M.x);
    points.push_back(CPoint(1, 1));
    points.push_back(c);
    points.push_back(cross < 0 ? CPoint(1, 0) : CPoint(0, 0));
    points.push_back(E);
    chainEnd = E;
    start = j;
    if (start == 18) {
      points.push_back(CPoint(0, 0));
      points.push_back(last);
      chainEnd = last;
    }
  }
  // The chain always reaches the end of the curve.
  if (chainEnd != last) {
    points.push_back(CPoint(0, 0));
    points.push_back(last);
  }
  return 1;
}
