/*
 * Fits a chain of cubics and straight segments to a polyline by least squares. The integer points
 * are stripped of repeats and copied to doubles, FitPoints chooses the end tangents, and FitRange
 * fits the whole range, splitting it at the worst point while the error stays too large. Each
 * attempt computes parameters, then a curve, then its deviation, and the parameter vector is
 * indexed from the range's first point, not from the start of the list. The methods keep no state
 * in the object: everything travels through the arguments.
 */
#include "geometry/bezgen.h"

#include <algorithm>
#include <cmath>

#include "geometry/settings.h"

namespace {
using P = SBezGen::SPointStruct;

P Sub(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P Add(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P Mul(P a, double k) { return {a.x * k, a.y * k}; }
double Dot(P a, P b) { return a.x * b.x + a.y * b.y; }
double Len(P a) { return std::sqrt(a.x * a.x + a.y * a.y); }
// A zero vector comes back unchanged, so a tangent can be zero and callers have to allow for that.
P Normalised(P v) {
  const double l = Len(v);
  return l == 0 ? v : P{v.x / l, v.y / l};
}
// The length of v does not matter, only its direction; a negative length reverses it.
P ScaledTo(P v, double length) {
  const double l = Len(v);
  return l == 0 ? v : P{v.x * length / l, v.y * length / l};
}
}  // namespace

double SBezGen::Distance(double x1, double y1, double x2, double y2) { return std::hypot(x1 - x2, y1 - y2); }

void SBezGen::ToDoublePoints(const std::vector<CPoint>& src, PointList& dst) {
  dst.resize(src.size());
  for (size_t i = 0; i < src.size(); ++i) dst[i] = {static_cast<double>(src[i].x), static_cast<double>(src[i].y)};
}

// The casts truncate towards zero: 2.9 becomes 2 and -2.9 becomes -2.
void SBezGen::ToIntPoints(const PointList& src, std::vector<CPoint>& dst) {
  dst.resize(src.size());
  for (size_t i = 0; i < src.size(); ++i) dst[i] = CPoint(static_cast<int>(src[i].x), static_cast<int>(src[i].y));
}

void SBezGen::ScalePoints(PointList& pts, double factor) {
  for (auto& p : pts) {
    p.x *= factor;
    p.y *= factor;
  }
}

double SBezGen::Normalize(PointList& pts, double width, double height) {
  // Dividing by the larger side keeps the proportions. At least one side must be positive, and
  // Denormalize needs the same two sides to undo the scaling.
  const double s = BezierFitScale / std::max(width, height);
  ScalePoints(pts, s);
  return s;
}

void SBezGen::Denormalize(PointList& pts, double width, double height) {
  ScalePoints(pts, std::max(width, height) / BezierFitScale);
}

// Counts sign changes of y along the control points. Zero counts as not positive, so the heights
// 1, 0, 2 give two changes.
int SBezGen::CrossingCount(const SPointStruct* ctrl, int degree) {
  int n = 0;
  bool prevPositive = ctrl[0].y > 0;
  for (int i = 1; i <= degree; ++i) {
    const bool positive = ctrl[i].y > 0;
    if (positive != prevPositive) ++n;
    prevPositive = positive;
  }
  return n;
}

double SBezGen::XIntercept(const SPointStruct* ctrl, int degree) {
  const P a = ctrl[0], b = ctrl[degree];
  // Only the first and last control points matter, and their y must differ. From (0,-1) to (4,3)
  // the result is 0 - 4 * -1 / 4 = 1.
  return a.x - (b.x - a.x) * a.y / (b.y - a.y);
}

void SBezGen::RemoveNearDuplicates(PointList& pts) {
  // Removes point i when it nearly equals its predecessor; after a removal the
  // point that moves into slot i is passed over.
  const int n = static_cast<int>(pts.size());
  if (n < 3) return;
  PointList out;
  out.reserve(pts.size());
  out.push_back(pts[0]);
  int j = 1;
  // Stopping before the last index guarantees that the point after a removed one exists, and that
  // the end point is kept.
  while (j < n - 1) {
    const P& prev = out.back();
    const P& cur = pts[static_cast<size_t>(j)];
    if (std::fabs(prev.x - cur.x) + std::fabs(prev.y - cur.y) < 0.0001) {
      ++j;  // removed
      out.push_back(pts[static_cast<size_t>(j)]);
      ++j;
    } else {
      out.push_back(cur);
      ++j;
    }
  }
  for (; j < n; ++j) out.push_back(pts[static_cast<size_t>(j)]);
  pts.swap(out);
}

SBezGen::SPointStruct SBezGen::LeftTangent(const PointList& pts, int i) {
  return Normalised(Sub(pts[static_cast<size_t>(i + 1)], pts[static_cast<size_t>(i)]));
}

// Points backwards, from point i into the curve, because GenerateBezier adds the end tangent to
// the last point to place the second inner control point.
SBezGen::SPointStruct SBezGen::RightTangent(const PointList& pts, int i) {
  return Normalised(Sub(pts[static_cast<size_t>(i - 1)], pts[static_cast<size_t>(i)]));
}

// The sum reduces to half of point i-1 minus point i+1, so the result points backwards along the
// polyline. It is zero when the two neighbours coincide.
SBezGen::SPointStruct SBezGen::CenterTangent(const PointList& pts, int i) {
  const P a = Sub(pts[static_cast<size_t>(i - 1)], pts[static_cast<size_t>(i)]);
  const P b = Sub(pts[static_cast<size_t>(i)], pts[static_cast<size_t>(i + 1)]);
  return Normalised(P{(a.x + b.x) / 2, (a.y + b.y) / 2});
}

// Gives each point its share of the path length walked so far: points at 0, 30 and 100 on a line
// get 0, 0.3 and 1.
void SBezGen::ChordLengthParameters(const PointList& pts, std::vector<double>& u, int first, int last) {
  const int n = last - first + 1;
  u.assign(static_cast<size_t>(n), 0.0);
  for (int j = 1; j < n; ++j) {
    const P& a = pts[static_cast<size_t>(first + j - 1)];
    const P& b = pts[static_cast<size_t>(first + j)];
    u[static_cast<size_t>(j)] = u[static_cast<size_t>(j - 1)] + Distance(a.x, a.y, b.x, b.y);
  }
  const double total = u[static_cast<size_t>(n - 1)];
  // Skipping zeros also avoids dividing by a zero total, since then every entry is zero.
  for (int j = 0; j < n; ++j)
    if (u[static_cast<size_t>(j)] != 0) u[static_cast<size_t>(j)] /= total;
}

// Repeated linear interpolation on a local copy, so ctrl stays intact. The copy holds four points,
// which limits degree to 3; NewtonStep uses degrees 2 and 1 for the derivatives.
SBezGen::SPointStruct SBezGen::EvaluateBezier(int degree, const SPointStruct* ctrl, double t) {
  P tmp[4];
  for (int i = 0; i <= degree; ++i) tmp[i] = ctrl[i];
  for (int i = 1; i <= degree; ++i)
    for (int k = 0; k <= degree - i; ++k)
      tmp[k] = {(1 - t) * tmp[k].x + t * tmp[k + 1].x, (1 - t) * tmp[k].y + t * tmp[k + 1].y};
  return tmp[0];
}

// The end points and tangent directions are fixed, which leaves two unknowns: how far each inner
// control point lies from its end. The loop sums up the 2x2 normal equations for them, and
// Cramer's rule solves these.
void SBezGen::GenerateBezier(const PointList& pts, int first, int last, const std::vector<double>& u, SPointStruct t1,
                             SPointStruct t2, ControlPoints ctrl) {
  const P p0 = pts[static_cast<size_t>(first)], p3 = pts[static_cast<size_t>(last)];
  double c00 = 0, c01 = 0, c11 = 0, x0 = 0, x1 = 0;
  for (int i = 0; i <= last - first; ++i) {
    const double t = u[static_cast<size_t>(i)], mt = 1 - t;
    const double b0 = mt * mt * mt, b1 = 3 * t * mt * mt, b2 = 3 * t * t * mt, b3 = t * t * t;
    const P a1 = ScaledTo(t1, b1), a2 = ScaledTo(t2, b2);
    c00 += Dot(a1, a1);
    c01 += Dot(a1, a2);
    c11 += Dot(a2, a2);
    // What remains of the point once both inner control points are taken to sit on their end
    // points; the two distances must account for this rest.
    const P r = Sub(pts[static_cast<size_t>(first + i)], Add(Mul(p0, b0 + b1), Mul(p3, b2 + b3)));
    x0 += Dot(a1, r);
    x1 += Dot(a2, r);
  }
  const double c10 = c01;
  double det = c00 * c11 - c10 * c01;
  const double dC0X = c00 * x1 - c10 * x0;
  const double dXC1 = x0 * c11 - x1 * c01;
  if (det == 0) det = c00 * c11 * 1e-11;
  // Still zero when, for instance, a tangent is zero. Both numerators are then zero too, so
  // dividing by 1 puts the inner control points on the ends.
  if (det == 0) det = 1;
  const double al = dXC1 / det, ar = dC0X / det;
  ctrl[0] = p0;
  ctrl[3] = p3;
  if (al >= 0 && ar >= 0) {
    ctrl[1] = Add(p0, ScaledTo(t1, al));
    ctrl[2] = Add(p3, ScaledTo(t2, ar));
  } else {
    // A negative distance would put a control point behind its end, so both are set to a third of
    // the chord instead: 100 for ends 300 apart.
    const double d = Distance(p0.x, p0.y, p3.x, p3.y) / 3;
    ctrl[1] = Add(p0, ScaledTo(t1, d));
    ctrl[2] = Add(p3, ScaledTo(t2, d));
  }
}

double SBezGen::MaxDeviation(const PointList& pts, int first, int last, const ControlPoints ctrl,
                             const std::vector<double>& u, int* split) {
  double best = 0;
  *split = (first + last) / 2;
  // The end points are skipped because the curve passes through them by construction.
  for (int i = first + 1; i < last; ++i) {
    const P q = EvaluateBezier(3, ctrl, u[static_cast<size_t>(i - first)]);
    const P& p = pts[static_cast<size_t>(i)];
    const double d = Distance(q.x, q.y, p.x, p.y);
    // On a tie the later point wins. With at least one inner point, split lies strictly between
    // first and last, so both halves in FitRange are shorter than the range and the splitting
    // ends.
    if (d >= best) {
      best = d;
      *split = i;
    }
  }
  return best;
}

// One Newton step towards the parameter where the curve's offset from p is perpendicular to its
// tangent. For control points at x = 0, 10, 20, 30, p at 12 and u = 0.5, the curve is at 15 with
// derivative 30, so u becomes 0.5 - 90 / 900 = 0.4.
double SBezGen::NewtonStep(const ControlPoints q, SPointStruct p, double u) {
  P q1[3], q2[2];
  for (int j = 0; j < 3; ++j) q1[j] = Mul(Sub(q[j + 1], q[j]), 3);
  for (int j = 0; j < 2; ++j) q2[j] = Mul(Sub(q1[j + 1], q1[j]), 2);
  const P qu = EvaluateBezier(3, q, u), q1u = EvaluateBezier(2, q1, u), q2u = EvaluateBezier(1, q2, u);
  const P diff = Sub(qu, p);
  const double numerator = Dot(diff, q1u);
  double denominator = Dot(q1u, q1u) + Dot(diff, q2u);
  if (denominator == 0) denominator = 1;
  return u - numerator / denominator;
}

void SBezGen::Reparameterize(const PointList& pts, std::vector<double>& newU, int first, int last,
                             const std::vector<double>& u, const ControlPoints ctrl) {
  newU.resize(static_cast<size_t>(last - first + 1));
  for (int i = first; i <= last; ++i)
    newU[static_cast<size_t>(i - first)] = NewtonStep(ctrl, pts[static_cast<size_t>(i)], u[static_cast<size_t>(i - first)]);
}

// Tests whether both inner control points practically sit on their ends. A cubic with longer
// handles is not counted as straight, even if all four points lie on one line.
int SBezGen::IsStraight(const ControlPoints c) {
  const double h = BezierFitScale / 5000;
  return std::fabs(c[0].x - c[1].x) < h && std::fabs(c[0].y - c[1].y) < h && std::fabs(c[2].x - c[3].x) < h &&
         std::fabs(c[2].y - c[3].y) < h;
}

void SBezGen::AppendSegment(PointList& out, std::vector<int>& kinds, const ControlPoints ctrl, int alwaysCurves) {
  if (alwaysCurves || !IsStraight(ctrl)) {
    kinds.push_back(1);
    out.push_back(ctrl[1]);
    out.push_back(ctrl[2]);
    out.push_back(ctrl[3]);
  } else {
    kinds.push_back(0);
    out.push_back(ctrl[3]);
  }
}

void SBezGen::FitRange(PointList& pts, int first, int last, SPointStruct t1, SPointStruct t2, PointList& out,
                       std::vector<int>& kinds, double tolerance, int iterations, int alwaysCurves) {
  // Ranges still to fit, the next one on top; the left half of a split is fitted
  // before the right half, as a recursion would, without deep call stacks.
  struct Range {
    int first, last;
    // Both tangents point into the range: t1 forwards from first, t2 backwards from last.
    P t1, t2;
  };
  std::vector<Range> todo{{first, last, t1, t2}};
  std::vector<double> u, u2;
  ControlPoints curve;
  while (!todo.empty()) {
    const Range r = todo.back();
    todo.pop_back();
    const size_t f = static_cast<size_t>(r.first), l = static_cast<size_t>(r.last);
    // Two points leave nothing to fit, so the handles get a third of the distance between them.
    if (r.last - r.first + 1 == 2) {
      const double d = Distance(pts[f].x, pts[f].y, pts[l].x, pts[l].y) / 3;
      curve[0] = pts[f];
      curve[1] = Add(pts[f], ScaledTo(r.t1, d));
      curve[2] = Add(pts[l], ScaledTo(r.t2, d));
      curve[3] = pts[l];
      AppendSegment(out, kinds, curve, alwaysCurves);
      continue;
    }
    // Three points remain here, and they become two straight segments unless curves are demanded.
    if (r.last - r.first < 3 && !alwaysCurves) {
      kinds.push_back(0);
      out.push_back(pts[f + 1]);
      kinds.push_back(0);
      out.push_back(pts[f + 2]);
      continue;
    }
    ChordLengthParameters(pts, u, r.first, r.last);
    GenerateBezier(pts, r.first, r.last, u, r.t1, r.t2, curve);
    int split = 0;
    double m = MaxDeviation(pts, r.first, r.last, curve, u, &split);
    if (tolerance > m) {
      AppendSegment(out, kinds, curve, alwaysCurves);
      continue;
    }
    bool done = false;
    // Better parameters are tried only when the error is near enough: with a tolerance of 4, an
    // error of 10 is iterated and one of 20 is split at once. A tolerance of 1 or less never gets
    // here.
    if (m < tolerance * tolerance) {
      for (int it = 0; it < iterations; ++it) {
        Reparameterize(pts, u2, r.first, r.last, u, curve);
        GenerateBezier(pts, r.first, r.last, u2, r.t1, r.t2, curve);
        m = MaxDeviation(pts, r.first, r.last, curve, u2, &split);
        if (tolerance > m) {
          AppendSegment(out, kinds, curve, alwaysCurves);
          done = true;
          break;
        }
        // The improved parameters become the input of the next pass.
        u.swap(u2);
      }
    }
    if (done) continue;
    P tc = CenterTangent(pts, split);
    // Happens where the polyline doubles back, as in A, B, A. Nudging the next point gives a
    // usable direction; it changes pts itself, so later ranges see the moved point.
    if (tc.x == 0 && tc.y == 0) {
      pts[static_cast<size_t>(split + 1)].x += 0.01;
      pts[static_cast<size_t>(split + 1)].y += 0.02;
      tc = CenterTangent(pts, split);
    }
    // Both halves share the split point and one tangent line, which keeps the joint smooth. The
    // tangent points backwards, so the right half takes it negated. The right half is pushed first
    // so that the left is popped first and the output stays in order.
    todo.push_back({split, r.last, P{-tc.x, -tc.y}, r.t2});
    todo.push_back({r.first, split, r.t1, tc});
  }
}

void SBezGen::FitPoints(PointList& pts, PointList& out, std::vector<int>& kinds, double tolerance, int iterations,
                        int alwaysCurves, int useTangents, double t1x, double t1y, double t2x, double t2y) {
  const int n = static_cast<int>(pts.size());
  if (n < 2) {
    // Too few points for a piece: out is replaced and kinds gets nothing, whereas FitRange appends
    // to both.
    out = pts;
    return;
  }
  P t1 = LeftTangent(pts, 0), t2 = RightTangent(pts, n - 1);
  if (useTangents) {
    // Only the direction of the given tangents counts, not their length.
    t1 = Normalised(P{t1x, t1y});
    t2 = Normalised(P{t2x, t2y});
  }
  FitRange(pts, 0, n - 1, t1, t2, out, kinds, tolerance, iterations, alwaysCurves);
}

namespace {
void RemoveExactDuplicates(std::vector<CPoint>& polyline) {
  // Only neighbours are compared, so a closed polyline keeps its closing point.
  polyline.erase(std::unique(polyline.begin(), polyline.end()), polyline.end());
}
}  // namespace

void SBezGen::FitCurves(std::vector<CPoint>& polyline, std::vector<CPoint>& result, std::vector<int>& kinds,
                        int alwaysCurves) {
  RemoveExactDuplicates(polyline);
  PointList pts, out;
  ToDoublePoints(polyline, pts);
  RemoveNearDuplicates(pts);
  // One or two points are copied as they are, the first included, and add no kinds.
  if (pts.size() > 2)
    FitPoints(pts, out, kinds, BezierFitTolerance, BezierFitIterations, alwaysCurves, 0, 0, 0, 0, 0);
  else
    out = pts;
  ToIntPoints(out, result);
}

void SBezGen::FitCurvesWithTangents(std::vector<CPoint>& polyline, std::vector<CPoint>& result,
                                    std::vector<int>& kinds, int alwaysCurves, int useTangents, double t1x, double t1y,
                                    double t2x, double t2y) {
  RemoveExactDuplicates(polyline);
  PointList pts, out;
  ToDoublePoints(polyline, pts);
  RemoveNearDuplicates(pts);
  // Unlike in FitCurves, two points go through the fit and yield one piece without the first
  // point.
  FitPoints(pts, out, kinds, BezierFitTolerance, BezierFitIterations, alwaysCurves, useTangents, t1x, t1y, t2x, t2y);
  ToIntPoints(out, result);
}

// A single least-squares pass with no error check or split. With fewer than two points c1 and c2
// stay untouched; with exactly two they land on the end points, because the inner weights are zero
// at parameters 0 and 1.
void SBezGen::FitSingleBezier(const std::vector<CPoint>& points, CPoint* c1, CPoint* c2) {
  if (points.size() < 2) return;
  PointList pts;
  ToDoublePoints(points, pts);
  const int n = static_cast<int>(pts.size());
  std::vector<double> u;
  ChordLengthParameters(pts, u, 0, n - 1);
  ControlPoints curve;
  GenerateBezier(pts, 0, n - 1, u, LeftTangent(pts, 0), RightTangent(pts, n - 1), curve);
  *c1 = CPoint(static_cast<int>(curve[1].x), static_cast<int>(curve[1].y));
  *c2 = CPoint(static_cast<int>(curve[2].x), static_cast<int>(curve[2].y));
}
