#include "tools/bezier_fit.h"

#include <cmath>

#include "path/path.h"

namespace {

struct V {
  double x = 0, y = 0;
};
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y}; }
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y}; }
V operator*(V a, double s) { return {a.x * s, a.y * s}; }
double Dot(V a, V b) { return a.x * b.x + a.y * b.y; }
double Len(V a) { return std::hypot(a.x, a.y); }
V Unit(V a) {
  const double l = Len(a);
  return l > 0 ? a * (1.0 / l) : V{};
}

using Curve = V[4];

V Eval(const V* c, int degree, double t) {
  V tmp[4];
  for (int i = 0; i <= degree; ++i) tmp[i] = c[i];
  for (int k = 1; k <= degree; ++k)
    for (int i = 0; i <= degree - k; ++i) tmp[i] = tmp[i] * (1 - t) + tmp[i + 1] * t;
  return tmp[0];
}

class Fitter {
 public:
  Fitter(const std::vector<V>& pts, double tol, std::vector<CPoint>& out) : d_(pts), tol_(tol), out_(out) {}

  void Fit(int first, int last, V tHat1, V tHat2, int depth) {
    const int n = last - first + 1;
    if (n == 2 || depth > 40) {
      const double dist = Len(d_[last] - d_[first]) / 3.0;
      Curve c = {d_[first], d_[first] + tHat1 * dist, d_[last] + tHat2 * dist, d_[last]};
      Emit(c);
      return;
    }
    std::vector<double> u = ChordLength(first, last);
    Curve c;
    Generate(first, last, u, tHat1, tHat2, c);
    int split = 0;
    double err = MaxError(first, last, c, u, split);
    if (err < tol_) {
      Emit(c);
      return;
    }
    if (err < tol_ * 4) {
      for (int i = 0; i < 4; ++i) {
        Reparameterize(first, last, u, c);
        Generate(first, last, u, tHat1, tHat2, c);
        err = MaxError(first, last, c, u, split);
        if (err < tol_) {
          Emit(c);
          return;
        }
      }
    }
    if (split <= first) split = first + 1;
    if (split >= last) split = last - 1;
    const V centre = Unit(d_[split - 1] - d_[split + 1]);
    Fit(first, split, tHat1, centre, depth + 1);
    Fit(split, last, centre * -1.0, tHat2, depth + 1);
  }

 private:
  void Emit(const Curve& c) {
    for (int i = 1; i <= 3; ++i)
      out_.emplace_back(static_cast<int>(std::lround(c[i].x)), static_cast<int>(std::lround(c[i].y)));
  }

  std::vector<double> ChordLength(int first, int last) const {
    std::vector<double> u(static_cast<size_t>(last - first + 1), 0.0);
    for (int i = first + 1; i <= last; ++i) u[i - first] = u[i - first - 1] + Len(d_[i] - d_[i - 1]);
    const double total = u.back();
    for (double& v : u) v = total > 0 ? v / total : 0.0;
    return u;
  }

  void Generate(int first, int last, const std::vector<double>& u, V tHat1, V tHat2, Curve& c) const {
    double C[2][2] = {{0, 0}, {0, 0}}, X[2] = {0, 0};
    const V p0 = d_[first], p3 = d_[last];
    for (int i = 0; i <= last - first; ++i) {
      const double t = u[i], mt = 1 - t;
      const double b0 = mt * mt * mt, b1 = 3 * t * mt * mt, b2 = 3 * t * t * mt, b3 = t * t * t;
      const V a1 = tHat1 * b1, a2 = tHat2 * b2;
      C[0][0] += Dot(a1, a1);
      C[0][1] += Dot(a1, a2);
      C[1][1] += Dot(a2, a2);
      const V tmp = d_[first + i] - (p0 * (b0 + b1) + p3 * (b2 + b3));
      X[0] += Dot(a1, tmp);
      X[1] += Dot(a2, tmp);
    }
    C[1][0] = C[0][1];
    const double det = C[0][0] * C[1][1] - C[1][0] * C[0][1];
    double alpha1 = 0, alpha2 = 0;
    if (std::abs(det) > 1e-12) {
      alpha1 = (X[0] * C[1][1] - X[1] * C[0][1]) / det;
      alpha2 = (C[0][0] * X[1] - C[1][0] * X[0]) / det;
    }
    const double segLen = Len(p3 - p0), eps = 1e-6 * segLen;
    if (alpha1 < eps || alpha2 < eps) alpha1 = alpha2 = segLen / 3.0;
    c[0] = p0;
    c[1] = p0 + tHat1 * alpha1;
    c[2] = p3 + tHat2 * alpha2;
    c[3] = p3;
  }

  double MaxError(int first, int last, const Curve& c, const std::vector<double>& u, int& split) const {
    double best = 0;
    split = (first + last) / 2;
    for (int i = first + 1; i < last; ++i) {
      const double d = Len(Eval(c, 3, u[i - first]) - d_[i]);
      if (d >= best) {
        best = d;
        split = i;
      }
    }
    return best;
  }

  void Reparameterize(int first, int last, std::vector<double>& u, const Curve& c) const {
    V d1[3], d2[2];
    for (int i = 0; i < 3; ++i) d1[i] = (c[i + 1] - c[i]) * 3.0;
    for (int i = 0; i < 2; ++i) d2[i] = (d1[i + 1] - d1[i]) * 2.0;
    for (int i = first; i <= last; ++i) {
      double& t = u[i - first];
      const V q = Eval(c, 3, t), q1 = Eval(d1, 2, t), q2 = Eval(d2, 1, t);
      const double num = Dot(q - d_[i], q1);
      const double den = Dot(q1, q1) + Dot(q - d_[i], q2);
      if (std::abs(den) > 1e-12) t -= num / den;
      if (t < 0) t = 0;
      if (t > 1) t = 1;
    }
  }

  const std::vector<V>& d_;
  double tol_;
  std::vector<CPoint>& out_;
};

}  // namespace

std::vector<CPoint> FitCubicBeziers(const std::vector<CPoint>& trace, double tolerance) {
  std::vector<V> pts;
  for (const CPoint& p : trace)
    if (pts.empty() || pts.back().x != p.x || pts.back().y != p.y) pts.push_back({double(p.x), double(p.y)});
  std::vector<CPoint> out;
  if (pts.size() < 2) return out;
  if (!(tolerance > 0)) tolerance = 1.0;
  const int last = static_cast<int>(pts.size()) - 1;
  Fitter(pts, tolerance, out).Fit(0, last, Unit(pts[1] - pts[0]), Unit(pts[last - 1] - pts[last]), 0);
  return out;
}

bool FitPathFrom(EPath& path, int node, int point, double tolerance) {
  const int nodes = static_cast<int>(path.m_kinds.size());
  const int points = static_cast<int>(path.m_points.size());
  if (node < 1 || point < 1 || node > nodes || point > points) return false;
  if (nodes - node <= 6 || points - point <= 6) return false;
  for (int k = node; k < nodes; ++k)
    if (path.m_kinds[k] != kNodeLine) return false;
  const std::vector<CPoint> trace(path.m_points.begin() + (point - 1), path.m_points.end());
  const std::vector<CPoint> fitted = FitCubicBeziers(trace, tolerance);
  if (fitted.empty() || fitted.size() % 3 != 0) return false;
  path.m_kinds.resize(static_cast<size_t>(node));
  path.m_points.resize(static_cast<size_t>(point));
  path.m_kinds.insert(path.m_kinds.end(), fitted.size() / 3, kNodeBezier);
  path.m_points.insert(path.m_points.end(), fitted.begin(), fitted.end());
  return true;
}
