// Point transformations, offset corners and 3-D vectors.
#include <algorithm>
#include <climits>
#include <cmath>

#include "geometry/scalcul.h"
#include "geometry/settings.h"
#include "geometry/show_error.h"
#include "platform/strings.h"

namespace {
// "Erreur" ("Error" in English): the corner's shifted lines do not meet.
constexpr UINT kStrError = 99605;
}  // namespace

double SCalcul::RotateX(double cx, double cy, double x, double y, double angle) {
  return cx + std::cos(angle) * (x - cx) - std::sin(angle) * (y - cy);
}

double SCalcul::RotateY(double cx, double cy, double x, double y, double angle) {
  return cy + std::sin(angle) * (x - cx) + std::cos(angle) * (y - cy);
}

CPoint SCalcul::RotatePoint(CPoint* out, int cx, int cy, int x, int y, double angle) {
  out->SetPoint(static_cast<int>(RotateX(cx, cy, x, y, angle)), static_cast<int>(RotateY(cx, cy, x, y, angle)));
  return *out;
}

void SCalcul::RotatePointD(double cx, double cy, double x, double y, double angle, double* ox, double* oy) {
  *ox = std::trunc(RotateX(cx, cy, x, y, angle));
  *oy = std::trunc(RotateY(cx, cy, x, y, angle));
}

double SCalcul::ShearX(double y0, double x, double y, double angle) {
  return x + std::fabs(y - y0) * (std::sin(angle) / std::cos(angle));
}

CPoint SCalcul::SkewPoint(CPoint* out, int y0, int x, int y, double angle) {
  out->SetPoint(static_cast<int>(ShearX(y0, x, y, angle)), y);
  return *out;
}

int SCalcul::ShearRotatePoints(int cx, int cy, CPoint* points, int n, double shear, double rotation) {
  for (int i = 0; i < n; ++i) {
    const double sx = ShearX(cy, points[i].x, points[i].y, shear);
    const double sy = points[i].y;
    points[i].SetPoint(static_cast<int>(RotateX(cx, cy, sx, sy, rotation)),
                       static_cast<int>(RotateY(cx, cy, sx, sy, rotation)));
  }
  return n;
}

void SCalcul::MirrorPointAcrossLine(double* x, double* y, double ax, double ay, double bx, double by) {
  double m, k;
  const int kind = LineFromPoints(ax, ay, bx, by, &m, &k);
  if (kind == 1) {
    double m2 = 0, k2 = 0;
    PerpendicularThrough(ax, ay, bx, by, *x, *y, &m2, &k2);
    const double fx = (k2 - k) / (m - m2);
    const double fy = k + m * fx;
    *x = 2 * fx - *x;
    *y = 2 * fy - *y;
  } else if (kind == 2) {
    *x = 2 * k - *x;
  } else if (kind == 3) {
    *y = 2 * k - *y;
  }
}

CPoint SCalcul::MirrorPoint(CPoint* out, int x, int y, int ax, int ay, int bx, int by) {
  double dx = x, dy = y;
  MirrorPointAcrossLine(&dx, &dy, ax, ay, bx, by);
  out->SetPoint(static_cast<int>(dx), static_cast<int>(dy));
  return *out;
}

void SCalcul::MirrorPointD(double x, double y, double ax, double ay, double bx, double by, double* ox, double* oy) {
  *ox = x;
  *oy = y;
  MirrorPointAcrossLine(ox, oy, ax, ay, bx, by);
}

// In 64 bits, held within the range of a point: far-off points would overflow.
CPoint SCalcul::ReflectThroughPoint(CPoint* out, int x, int y, int cx, int cy) {
  auto reflect = [](int c, int v) {
    return static_cast<int>(std::clamp(2LL * c - v, static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)));
  };
  out->SetPoint(reflect(cx, x), reflect(cy, y));
  return *out;
}

void SCalcul::ReflectThroughPointD(double x, double y, double cx, double cy, double* ox, double* oy) {
  *ox = 2 * cx - x;
  *oy = 2 * cy - y;
}

int SCalcul::ExtendSegment(int x0, int y0, CPoint* pt, double delta) {
  const double L = Distance(x0, y0, pt->x, pt->y);
  if (L == 0 || L + delta < 0) return 0;
  const double k = (L + delta) / L;
  pt->SetPoint(x0 + Round((static_cast<double>(pt->x) - x0) * k), y0 + Round((static_cast<double>(pt->y) - y0) * k));
  return 1;
}

int SCalcul::ExtendSegmentD(double x0, double y0, double* x, double* y, double delta) {
  const double L = DistanceD(x0, y0, *x, *y);
  if (L == 0 || L + delta < 0) return 0;
  const double k = (L + delta) / L;
  *x = x0 + Round((*x - x0) * k);
  *y = y0 + Round((*y - y0) * k);
  return 1;
}

void SCalcul::SetLengthFrom(int x0, int y0, CPoint* pt, double length) {
  const double L = Distance(x0, y0, pt->x, pt->y);
  if (L > 0)
    pt->SetPoint(x0 + Round((static_cast<double>(pt->x) - x0) * length / L),
                 y0 + Round((static_cast<double>(pt->y) - y0) * length / L));
}

void SCalcul::SetLengthFromD(double x0, double y0, double* x, double* y, double length) {
  const double L = DistanceD(x0, y0, *x, *y);
  if (L > 0) {
    *x = x0 + (*x - x0) * length / L;
    *y = y0 + (*y - y0) * length / L;
  }
}

bool SCalcul::StepPointsAlongSegment(int step, int x0, int y0, int x1, int y1, CPointArray& points) {
  if (step <= 0) return false;
  const int n = static_cast<int>(Distance(x0, y0, x1, y1)) / step;
  CPoint q(x1, y1);
  for (int i = 0; i < n + 1; ++i)
    if (ExtendSegment(x0, y0, &q, -step)) points.push_back(q);
  return n > 0;
}

CPoint SCalcul::SnapToGrid(CPoint* out, int x, int y, int step) {
  if (step < 1) step = 1;
  auto snap = [step](int v) {
    const int r = v % step;
    int s = v - r;
    if (2 * static_cast<long long>(r) > step) s += step;
    return s;
  };
  out->SetPoint(snap(x), snap(y));
  return *out;
}

void SCalcul::OffsetCornerPoint(int x1, int y1, int x2, int y2, int x3, int y3, CPoint* corner, CPoint* opposite,
                                double g, double h) {
  if (x1 == x2 && y1 == y2 && x2 == x3 && y2 == y3) return;
  if (!TryOffsetCornerPoint(x1, y1, x2, y2, x3, y3, corner, opposite, g, h))
    GeometryShowError(LoadStringId(kStrError).GetString());
}

int SCalcul::TryOffsetCornerPoint(int x1, int y1, int x2, int y2, int x3, int y3, CPoint* corner,
                                  CPoint* opposite, double g, double h) {
  if (x1 == x2 && y1 == y2 && x2 == x3 && y2 == y3) return 0;
  CPoint c;
  if (x1 != x2 || y1 != y2) {
    CPoint q1(x2, y2), a;
    SetLengthFrom(x1, y1, &q1, h);
    RotatePoint(&a, x1, y1, q1.x, q1.y, g);
    CPoint q2(x1, y1), b;
    SetLengthFrom(x2, y2, &q2, h);
    RotatePoint(&b, x2, y2, q2.x, q2.y, g + PI);
    double m1, k1, m2, k2;
    const int t1 = LineFromPointsInt(a.x, a.y, b.x, b.y, &m1, &k1);
    const int t2 = BisectorLineInt(x1, y1, x2, y2, x3, y3, &m2, &k2);
    CPoint meet;
    if (IntersectLinesInt(m1, k1, t1, m2, k2, t2, &meet) != 1) return 0;
    *corner = meet;
    c.SetPoint(x2, y2);
  } else {
    CPoint q(x3, y3);
    SetLengthFrom(x1, y1, &q, h);
    RotatePoint(corner, x1, y1, q.x, q.y, g);
    c.SetPoint(x1, y1);
  }
  ReflectThroughPoint(opposite, corner->x, corner->y, c.x, c.y);
  return 1;
}

void SCalcul::OffsetCornerPointD(double x1, double y1, double x2, double y2, double x3, double y3, double* cx,
                                 double* cy, double* ox, double* oy, double g, double h) {
  if (x1 == x2 && y1 == y2 && x2 == x3 && y2 == y3) return;
  if (!TryOffsetCornerPointD(x1, y1, x2, y2, x3, y3, cx, cy, ox, oy, g, h))
    GeometryShowError(LoadStringId(kStrError).GetString());
}

int SCalcul::TryOffsetCornerPointD(double x1, double y1, double x2, double y2, double x3, double y3, double* cx,
                                   double* cy, double* ox, double* oy, double g, double h) {
  if (x1 == x2 && y1 == y2 && x2 == x3 && y2 == y3) return 0;
  double px, py;
  if (x1 != x2 || y1 != y2) {
    double q1x = x2, q1y = y2, ax, ay;
    SetLengthFromD(x1, y1, &q1x, &q1y, h);
    RotatePointD(x1, y1, q1x, q1y, g, &ax, &ay);
    double q2x = x1, q2y = y1, bx, by;
    SetLengthFromD(x2, y2, &q2x, &q2y, h);
    RotatePointD(x2, y2, q2x, q2y, g + PI, &bx, &by);
    double m1, k1, m2, k2;
    const int t1 = LineFromPoints(ax, ay, bx, by, &m1, &k1);
    const int t2 = BisectorLine(x1, y1, x2, y2, x3, y3, &m2, &k2);
    double ix, iy;
    if (IntersectLines(m1, k1, t1, m2, k2, t2, &ix, &iy) != 1) return 0;
    *cx = ix;
    *cy = iy;
    px = x2;
    py = y2;
  } else {
    double qx = x3, qy = y3;
    SetLengthFromD(x1, y1, &qx, &qy, h);
    RotatePointD(x1, y1, qx, qy, g, cx, cy);
    px = x1;
    py = y1;
  }
  ReflectThroughPointD(*cx, *cy, px, py, ox, oy);
  return 1;
}

int SCalcul::PerpendicularPointAt(int /*x0*/, int /*y0*/, int x1, int y1, int side, int x2, int y2, CPoint* out) {
  if (x1 == x2 && y1 == y2) return 0;
  double m = 0, k = 0;
  const int kind = PerpendicularThroughInt(x1, y1, x2, y2, x2, y2, &m, &k);
  double qx, qy;
  if (kind == 1) {
    qx = x2 + 1000.0;
    qy = m * (x2 + 1000.0) + k;
  } else if (kind == 3) {
    qx = x2 + 1000.0;
    qy = y2;
  } else {
    qx = x2;
    qy = y2 + 1000.0;
  }
  const int t = TurnDirectionD(x1, y1, x2, y2, qx, qy);
  const bool wantLeft = (side == 1);
  if ((t == 1) != wantLeft) {
    double ex = x2, ey = y2;
    ExtendSegmentD(qx, qy, &ex, &ey, 1000.0);
    qx = ex;
    qy = ey;
  }
  out->SetPoint(static_cast<int>(qx), static_cast<int>(qy));
  return 1;
}

double SCalcul::DotProduct3d(double a, double b, double c, double d, double e, double f) {
  return a * d + b * e + c * f;
}

void SCalcul::CrossProduct3d(double a, double b, double c, double d, double e, double f, double* x, double* y,
                             double* z) {
  *x = *y = *z = 0;
  *x = b * f - c * e;
  *y = c * d - f * a;
  *z = e * a - b * d;
}

std::array<double, 3> SCalcul::CrossProduct3dVec(double a, double b, double c, double d, double e, double f) {
  std::array<double, 3> v{};
  CrossProduct3d(a, b, c, d, e, f, &v[0], &v[1], &v[2]);
  return v;
}

double SCalcul::Distance3d(int x1, int y1, int z1, int x2, int y2, int z2) {
  return Distance3dD(x1, y1, z1, x2, y2, z2);
}

double SCalcul::Distance3dD(double x1, double y1, double z1, double x2, double y2, double z2) {
  const double dx = x1 - x2, dy = y1 - y2, dz = z1 - z2;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

int SCalcul::PlaneFromPoints(double* a, double* b, double* c, double* d, const double p1[3], const double p2[3],
                             const double p3[3]) {
  double nx, ny, nz;
  CrossProduct3d(p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2], p1[0] - p3[0], p1[1] - p3[1], p1[2] - p3[2], &nx, &ny,
                 &nz);
  *a = nx;
  *b = ny;
  *c = nz;
  *d = -(p1[0] * nx + p1[1] * ny + p1[2] * nz);
  return 1;
}

double SCalcul::AngleBetweenPlanes(double a1, double b1, double c1, double, double a2, double b2, double c2,
                                   double) {
  const double dot = std::fabs(DotProduct3d(a1, b1, c1, a2, b2, c2));
  const double n = std::sqrt(a1 * a1 + b1 * b1 + c1 * c1) * std::sqrt(a2 * a2 + b2 * b2 + c2 * c2);
  double v = dot / n;
  if (v > 1) v = 1;
  return std::acos(v);
}

double SCalcul::Determinant3(double a, double b, double c, double d, double e, double f, double g, double h,
                             double i) {
  return a * e * i + b * f * g + c * d * h - c * e * g - b * d * i - a * f * h;
}
