// Outline helpers of preview pictures: device points and filled drawing,
// the perspective extrusion (silhouettes and holes), and the rotation in
// space of the 3-D rotation tool.
#include <cmath>

#include "elements/services.h"
#include "geometry/scalcul.h"
#include "offset/double_chemin.h"
#include "path/path.h"
#include "platform/gfx/dc.h"

namespace {

double Clamp01(double t) { return t > 1 ? 1 : (t < 0 ? 0 : t); }

// Rotation about z by gamma, then y by beta, then x by alpha, with the
// perspective of an eye at the distance.
void Project(double dx, double dy, double alpha, double beta, double gamma, double D, double* ox, double* oy) {
  // The turned point is scaled by D / (Z + D), so parts farther from the eye shrink. With beta and
  // gamma 0, alpha 30 degrees, dy 100 and D 1000, Y is 86.6 and Z 50, which gives 82.5.
  const double ca = std::cos(alpha), sa = std::sin(alpha), cb = std::cos(beta), sb = std::sin(beta);
  const double cg = std::cos(gamma), sg = std::sin(gamma);
  const double X = (cg * dx - sg * dy) * cb;
  const double Y = dx * (cg * sa * sb + sg * ca) + dy * (cg * ca - sg * sa * sb);
  const double Z = dx * (sg * sa - cg * sb * ca) + dy * (sg * sb * ca + cg * sa);
  const double w = Z + D;
  // A point level with the eye has no projection; it keeps its flat offset instead of a division
  // by zero.
  if (w != 0) {
    *ox = D * X / w;
    *oy = D * Y / w;
  } else {
    *ox = dx;
    *oy = dy;
  }
}

}  // namespace

// Goes on adding points after one beyond the limit, because DrawFilled needs the full list for its
// clamped chain. False reports that at least one was too far out; the list is not cleared first.
bool DoubleChemin::AppendDevicePoints(ElemView* view, std::vector<CPoint>& points) const {
  bool inside = true;
  const double limit = view->DeviceCoordinateLimit();
  for (const CSuperAray& v : vertices) {
    const CPoint p = view->DocToDev(static_cast<int>(v.x), static_cast<int>(v.y));
    if (std::abs(p.x) > limit || std::abs(p.y) > limit) inside = false;
    points.push_back(p);
  }
  return inside;
}

void DoubleChemin::DrawFilled(ElemView* view, CDC* dc, int clipLeft, int clipTop, int clipRight,
                              int clipBottom) const {
  (void)clipLeft;
  (void)clipTop;
  (void)clipRight;
  (void)clipBottom;
  if (view == nullptr || dc == nullptr || vertices.empty()) return;
  std::vector<CPoint> points;
  const bool inside = AppendDevicePoints(view, points);
  const int rop = dc->SetROP2(R2_COPYPEN);
  // Integer division lets 8319 points pass and stops 8320; longer lists are drawn line by line
  // below even when every point is in range.
  const bool small = points.size() * 8 / 1024 <= 64;
  std::vector<POINT> raw(points.begin(), points.end());
  if (inside && small) {
    // Should Polygon fail, the contour is still drawn as lines, without filling.
    if (!dc->Polygon(raw.data(), static_cast<int>(raw.size()))) {
      dc->MoveTo(raw[0].x, raw[0].y);
      for (std::size_t k = 1; k < raw.size(); ++k) dc->LineTo(raw[k].x, raw[k].y);
    }
  } else {
    // Points beyond the device limit: drawn as a chain, clamped to the limit.
    const int lim = static_cast<int>(view->DeviceCoordinateLimit());
    auto clamp = [lim](LONG v) { return std::max(-lim, std::min(lim, static_cast<int>(v))); };
    dc->MoveTo(clamp(raw[0].x), clamp(raw[0].y));
    for (std::size_t k = 1; k < raw.size(); ++k) dc->LineTo(clamp(raw[k].x), clamp(raw[k].y));
    // The ends are compared before clamping, and an open chain gets its closing line.
    if (raw.front().x != raw.back().x || raw.front().y != raw.back().y) dc->LineTo(clamp(raw[0].x), clamp(raw[0].y));
  }
  dc->SetROP2(rop);
}

// The normal comes from the first and last edges at corner 0; a negative cosine between it and the
// line to the eye means the face is turned away. Reversing the corner order flips the normal.
// Faces without area, or an eye at corner 0, count as visible.
int DoubleChemin::IsSideFaceVisible(const std::vector<Point3d>& face, double ex, double ey, double ez) {
  if (face.size() < 2) return 1;
  const Point3d& f0 = face[0];
  double ux = face[1].x - f0.x, uy = face[1].y - f0.y, uz = face[1].z - f0.z;
  double lu = std::sqrt(ux * ux + uy * uy + uz * uz);
  if (lu == 0) return 1;
  ux /= lu, uy /= lu, uz /= lu;
  const Point3d& fl = face.back();
  double wx = fl.x - f0.x, wy = fl.y - f0.y, wz = fl.z - f0.z;
  double lw = std::sqrt(wx * wx + wy * wy + wz * wz);
  if (lw == 0) return 1;
  wx /= lw, wy /= lw, wz /= lw;
  double nx, ny, nz;
  SCalcul::CrossProduct3d(ux, uy, uz, wx, wy, wz, &nx, &ny, &nz);
  double vx = ex - f0.x, vy = ey - f0.y, vz = ez - f0.z;
  const double lv = std::sqrt(vx * vx + vy * vy + vz * vz);
  if (lv == 0) return 1;
  vx /= lv, vy /= lv, vz /= lv;
  const double ln = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (ln == 0) return 1;
  const double c = SCalcul::DotProduct3d(vx, vy, vz, nx, ny, nz) / ln;
  return (c < 0 || c > 1) ? 0 : 1;
}

namespace {

// Takes each edge as it is when its side wall, from height h down to 0, shows to the eye, and
// otherwise moved by the share t towards (vx, vy). Where the two kinds meet, the jump from a point
// to its moved copy forms the side line. New ids come from src, so its loadEndId grows.
void Silhouette(DoubleChemin& src, std::vector<DoubleChemin>& target, int vx, int vy, double t, double h, double ez) {
  DoubleChemin W;
  const int n = src.Count();
  auto moved = [&](const CSuperAray& v) {
    CSuperAray c = v;
    // With v.x 100, vx 200 and t 0.25 the copy lies at 125; a t of 1 puts every vertex on (vx,
    // vy).
    c.x = v.x + (vx - v.x) * t;
    c.y = v.y + (vy - v.y) * t;
    c.mark = 1;
    return c;
  };
  // Neighbouring edges share a vertex, so its repeat is dropped. Between two moved edges this
  // keeps q2 with its id, and p2 enters just where a moved stretch begins.
  auto add = [&](const CSuperAray& v) {
    if (!W.vertices.empty() && W.vertices.back().x == v.x && W.vertices.back().y == v.y) return;
    W.vertices.push_back(v);
  };
  for (int i = 1; i < n; ++i) {
    const CSuperAray& P = src.vertices[i - 1];
    const CSuperAray& Q = src.vertices[i];
    const std::vector<DoubleChemin::Point3d> face = {{P.x, P.y, h}, {Q.x, Q.y, h}, {Q.x, Q.y, 0}, {P.x, P.y, 0}};
    CSuperAray q2 = moved(Q);
    if (Q.IsPlainVertex()) q2.id = src.loadEndId++;
    CSuperAray p2 = moved(P);
    p2.id = src.loadEndId++;
    p2.idKind = kIdPlain;
    if (DoubleChemin::IsSideFaceVisible(face, vx, vy, ez) == 0) {
      add(p2);
      add(q2);
    } else {
      add(P);
      add(Q);
    }
  }
  W.nextId = src.loadEndId;
  W.CloseLoop();
  W.RotateStartTo(W.FindTopVertex());
  W.loadEndId = src.loadEndId++;
  std::vector<DoubleChemin> parts;
  // When no parts come back, the loop is kept whole and its bounds are computed here.
  if (W.MakeSimpleOutline(parts)) {
    for (DoubleChemin& p : parts) {
      p.extrusionFlag = 1;
      target.push_back(std::move(p));
    }
  } else {
    W.ComputeBounds();
    W.extrusionFlag = 1;
    target.push_back(std::move(W));
  }
}

}  // namespace

// The eye stands over (vx, vy), as high as its distance from the middle of bounds, or at 10 when
// that is 0. Distance 1000 and depth 0.25 give walls 250 high. At depth 0 the walls have no height
// and count as visible, so the outline keeps its place.
void DoubleChemin::ExtrudeSilhouette(std::vector<DoubleChemin>& target, int vx, int vy, double depth) {
  const double t = Clamp01(depth);
  const double cx = (bounds.left + bounds.right) / 2, cy = (bounds.top + bounds.bottom) / 2;
  const double d = SCalcul::Distance(vx, vy, static_cast<int>(cx), static_cast<int>(cy));
  Silhouette(*this, target, vx, vy, t, d * t, d == 0 ? 10.0 : d);
}

// The vanishing point lies 100000 out, at (-100000, 0) for angle 0, and the share is fixed, so a
// vertex at the origin moves to x -12100.
void DoubleChemin::ExtrudeSilhouetteAtAngle(std::vector<DoubleChemin>& target, int, int, double, double angle) {
  const int vx = static_cast<int>(-100000 * std::cos(angle)), vy = static_cast<int>(100000 * std::sin(angle));
  Silhouette(*this, target, vx, vy, 0.121, 15000 * 0.121, 15000);
}

// Intersects the hole with its copy moved towards (vx, vy) and adds the common area to target; 0
// means that none was obtained and target is unchanged.
int DoubleChemin::ExtrudeHole(std::vector<DoubleChemin>& target, int vx, int vy, double depth) {
  const double t = Clamp01(depth);
  DoubleChemin S;
  // The last vertex is left out because CloseLoop closes the copy again.
  for (int i = 0; i + 1 < Count(); ++i) {
    CSuperAray c = vertices[i];
    c.x = c.x + (vx - c.x) * t;
    c.y = c.y + (vy - c.y) * t;
    c.mark = 1;
    S.vertices.push_back(c);
  }
  S.CloseLoop();
  S.ComputeBounds();
  CRect common;
  common.left = std::max(S.bounds.left, bounds.left);
  common.top = std::max(S.bounds.top, bounds.top);
  common.right = std::min(S.bounds.right, bounds.right);
  common.bottom = std::min(S.bounds.bottom, bounds.bottom);
  if (common.left > common.right || common.top > common.bottom) return 0;
  S.bounds = common;
  EPath a, b;
  StoreToPath(&a, 0);
  S.StoreToPath(&b, 0);
  a.RecalcBounds(1);
  b.RecalcBounds(1);
  std::unique_ptr<EPath> r(a.IntersectPath(&b));
  if (!r) return 0;
  DoubleChemin out;
  out.LoadPath(r.get(), 1.0, 1, 0, 0);
  out.extrusionFlag = 0;
  target.push_back(std::move(out));
  return 1;
}

// The centre (cx, cy) projects onto itself. The copies keep their other fields, but the new
// outline's bounds are not computed here.
void DoubleChemin::Rotate3d(std::vector<DoubleChemin>& target, double cx, double cy, double alpha, double beta,
                            double gamma, double dist) const {
  DoubleChemin out;
  out.vertices.reserve(vertices.size());
  for (const CSuperAray& v : vertices) {
    double ox, oy;
    Project(v.x - cx, v.y - cy, alpha, beta, gamma, dist, &ox, &oy);
    CSuperAray c = v;
    c.x = cx + ox;
    c.y = cy + oy;
    out.vertices.push_back(c);
  }
  target.push_back(std::move(out));
}

// The box starts as the unturned rectangle and can only grow, so it never gets smaller than the
// one given; corner coordinates are cut towards zero.
CRect DoubleChemin::GetRotatedRectBounds(int l, int t, int r, int b, double cx, double cy, double alpha,
                                         double beta, double gamma, double dist) {
  CRect out;
  out.left = l;
  out.top = t;
  out.right = r;
  out.bottom = b;
  std::vector<CPoint> corners;
  SCalcul::AddRectPoints(l, t, r, b, corners);
  for (const CPoint& p : corners) {
    double ox, oy;
    Project(p.x - cx, p.y - cy, alpha, beta, gamma, dist, &ox, &oy);
    const double x = cx + ox, y = cy + oy;
    if (x < out.left) out.left = static_cast<int>(x);
    if (x > out.right) out.right = static_cast<int>(x);
    if (y < out.top) out.top = static_cast<int>(y);
    if (y > out.bottom) out.bottom = static_cast<int>(y);
  }
  return out;
}
