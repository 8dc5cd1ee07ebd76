#include "platform/gfx/graphics.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gfx/gfx_internal.h"

namespace gfx_detail {
// Two 64-bit digests of a run of words.
class KeyHasher {
 public:
  void word(std::uint64_t w) {
    a_ = (a_ ^ w) * 0x100000001B3ull;
    a_ ^= a_ >> 29;
    b_ += w * 0x9E3779B97F4A7C15ull;
    b_ = ((b_ << 27) | (b_ >> 37)) * 0xC2B2AE3D27D4EB4Full;
  }
  void real(double d) {
    std::uint64_t w;
    std::memcpy(&w, &d, sizeof w);
    word(w);
  }
  gfx_detail::MaskKey key() const {
    std::uint64_t a = a_ ^ (a_ >> 31), b = b_ ^ (b_ >> 33);
    a *= 0xFF51AFD7ED558CCDull;
    b *= 0xC4CEB9FE1A85EC53ull;
    return {a ^ (a >> 33), b ^ (b >> 29)};
  }

 private:
  std::uint64_t a_ = 0xCBF29CE484222325ull, b_ = 0x84222325CBF29CE4ull;
};

}  // namespace gfx_detail

namespace gdiplus {

// ---- path

void GraphicsPath::ContentDigest(std::uint64_t out[2]) const {
  if (m_digestVersion != m_version) {
    gfx_detail::KeyHasher h;
    h.word(m_points.size());
    for (const PointF& p : m_points) {
      std::uint32_t x, y;
      std::memcpy(&x, &p.X, 4);
      std::memcpy(&y, &p.Y, 4);
      h.word((std::uint64_t(x) << 32) | y);
    }
    std::uint64_t pack = 0;
    for (std::size_t i = 0; i < m_types.size(); ++i) {
      pack = (pack << 8) | m_types[i];
      if (i % 8 == 7) {
        h.word(pack);
        pack = 0;
      }
    }
    h.word(pack);
    const gfx_detail::MaskKey k = h.key();
    m_digest[0] = k.a;
    m_digest[1] = k.b;
    m_digestVersion = m_version;
  }
  out[0] = m_digest[0];
  out[1] = m_digest[1];
}
void GraphicsPath::addPoint(PointF p, BYTE type) {
  m_points.push_back(p);
  m_types.push_back(type);
  ++m_version;
}

void GraphicsPath::joinTo(PointF p) {
  if (!m_open) {
    addPoint(p, PathPointTypeStart);
    m_open = true;
    return;
  }
  const PointF last = m_points.back();
  if (last.X != p.X || last.Y != p.Y) addPoint(p, PathPointTypeLine);
}

Status GraphicsPath::StartFigure() {
  m_open = false;
  return Status::Ok;
}

Status GraphicsPath::CloseFigure() {
  if (!m_types.empty() && m_open) m_types.back() |= PathPointTypeCloseSubpath;
  ++m_version;
  m_open = false;
  return Status::Ok;
}

Status GraphicsPath::AddLine(float x1, float y1, float x2, float y2) {
  joinTo({x1, y1});
  addPoint({x2, y2}, PathPointTypeLine);
  return Status::Ok;
}

Status GraphicsPath::AddLines(const PointF* points, int count) {
  if (!points || count < 2) return m_status = Status::InvalidParameter;
  joinTo(points[0]);
  for (int i = 1; i < count; ++i) addPoint(points[i], PathPointTypeLine);
  return Status::Ok;
}

Status GraphicsPath::AddBezier(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4) {
  joinTo({x1, y1});
  addPoint({x2, y2}, PathPointTypeBezier);
  addPoint({x3, y3}, PathPointTypeBezier);
  addPoint({x4, y4}, PathPointTypeBezier);
  return Status::Ok;
}

Status GraphicsPath::AddBeziers(const PointF* points, int count) {
  if (!points || count < 4 || (count - 1) % 3 != 0) return m_status = Status::InvalidParameter;
  joinTo(points[0]);
  for (int i = 1; i < count; ++i) addPoint(points[i], PathPointTypeBezier);
  return Status::Ok;
}

Status GraphicsPath::AddArc(float x, float y, float width, float height, float startAngle, float sweepAngle) {
  if (!(width > 0) || !(height > 0)) return m_status = Status::InvalidParameter;
  const double a = width / 2.0, b = height / 2.0;
  const double cx = x + a, cy = y + b;
  const double sweep = std::clamp(static_cast<double>(sweepAngle), -360.0, 360.0);
  // Angles are geometric (the ray from the centre); convert to the ellipse's parameter.
  auto param = [&](double deg) {
    const double th = deg * M_PI / 180.0;
    return std::atan2(a * std::sin(th), b * std::cos(th));
  };
  const double t0 = param(startAngle);
  double dt;
  if (std::abs(sweep) >= 360.0) {
    dt = sweep > 0 ? 2 * M_PI : -2 * M_PI;
  } else {
    dt = param(startAngle + sweep) - t0;
    if (sweep > 0) { while (dt < 0) dt += 2 * M_PI; }
    else if (sweep < 0) { while (dt > 0) dt -= 2 * M_PI; }
    else dt = 0;
  }
  auto pt = [&](double t) { return PointF{static_cast<float>(cx + a * std::cos(t)), static_cast<float>(cy + b * std::sin(t))}; };
  joinTo(pt(t0));
  const int segments = std::max(1, static_cast<int>(std::ceil(std::abs(dt) / (M_PI / 2) - 1e-9)));
  const double step = dt / segments;
  for (int i = 0; i < segments; ++i) {
    const double u0 = t0 + i * step, u1 = u0 + step;
    const double k = 4.0 / 3.0 * std::tan((u1 - u0) / 4.0);
    const PointF p0 = pt(u0), p3 = pt(u1);
    const PointF p1{static_cast<float>(p0.X - k * a * std::sin(u0)), static_cast<float>(p0.Y + k * b * std::cos(u0))};
    const PointF p2{static_cast<float>(p3.X + k * a * std::sin(u1)), static_cast<float>(p3.Y - k * b * std::cos(u1))};
    addPoint(p1, PathPointTypeBezier);
    addPoint(p2, PathPointTypeBezier);
    addPoint(p3, PathPointTypeBezier);
  }
  return Status::Ok;
}

Status GraphicsPath::AddEllipse(float x, float y, float width, float height) {
  m_open = false;
  const Status s = AddArc(x, y, width, height, 0.0f, 360.0f);
  if (s != Status::Ok) return s;
  return CloseFigure();
}

Status GraphicsPath::AddRectangle(const RectF& r) {
  m_open = false;
  joinTo({r.X, r.Y});
  addPoint({r.X + r.Width, r.Y}, PathPointTypeLine);
  addPoint({r.X + r.Width, r.Y + r.Height}, PathPointTypeLine);
  addPoint({r.X, r.Y + r.Height}, PathPointTypeLine);
  return CloseFigure();
}

Status GraphicsPath::AddPolygon(const PointF* points, int count) {
  if (!points || count < 3) return m_status = Status::InvalidParameter;
  m_open = false;
  joinTo(points[0]);
  for (int i = 1; i < count; ++i) addPoint(points[i], PathPointTypeLine);
  return CloseFigure();
}

void GraphicsPath::Reserve(int points) {
  if (points <= 0) return;
  m_points.reserve(static_cast<std::size_t>(points));
  m_types.reserve(static_cast<std::size_t>(points));
}

Status GraphicsPath::Reset() {
  ++m_version;
  m_points.clear();
  m_types.clear();
  m_open = false;
  m_fill = FillModeAlternate;
  return Status::Ok;
}

Status GraphicsPath::GetBounds(RectF* bounds) const {
  if (!bounds) return Status::InvalidParameter;
  if (m_points.empty()) { *bounds = {}; return Status::Ok; }
  float l = m_points[0].X, t = m_points[0].Y, r = l, b = t;
  for (const PointF& p : m_points) {
    l = std::min(l, p.X); r = std::max(r, p.X);
    t = std::min(t, p.Y); b = std::max(b, p.Y);
  }
  *bounds = {l, t, r - l, b - t};
  return Status::Ok;
}

// ---- graphics
QPainterPath toQPath(const GraphicsPath& path) {
  QPainterPath q;
  q.setFillRule(path.GetFillMode() == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
  const auto& pts = path.Points();
  const auto& types = path.Types();
  // Points that are not finite numbers are left out (a curve with one, the
  // whole curve), as our own rasteriser leaves them out: a figure whose
  // start is left out starts at its next point kept.
  auto finite = [](const PointF& p) { return std::isfinite(p.X) && std::isfinite(p.Y); };
  bool open = false;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const BYTE kind = types[i] & PathPointTypeMask;
    if (kind == PathPointTypeStart) {
      open = finite(pts[i]);
      if (open) q.moveTo(pts[i].X, pts[i].Y);
    } else if (kind == PathPointTypeBezier && i + 2 < pts.size()) {
      if (finite(pts[i]) && finite(pts[i + 1]) && finite(pts[i + 2])) {
        if (!open) q.moveTo(pts[i].X, pts[i].Y);
        open = true;
        q.cubicTo(pts[i].X, pts[i].Y, pts[i + 1].X, pts[i + 1].Y, pts[i + 2].X, pts[i + 2].Y);
      }
      i += 2;
    } else if (finite(pts[i])) {
      if (open) q.lineTo(pts[i].X, pts[i].Y);
      else q.moveTo(pts[i].X, pts[i].Y);
      open = true;
    }
    if ((types[i] & PathPointTypeCloseSubpath) && open) {
      q.closeSubpath();
      open = false;
    }
  }
  return q;
}

namespace {

QTransform toQTransform(const Matrix& m) {
  float e[6];
  m.GetElements(e);
  return QTransform(e[0], e[1], e[2], e[3], e[4], e[5]);
}

// The colour painted for a brush's or pen's colour: it is drawn opaque.
std::uint32_t opaqueArgb(ARGB c) { return 0xFF000000u | (static_cast<std::uint32_t>(c) & 0x00FFFFFFu); }

Qt::PenCapStyle toCap(LineCap c) {
  switch (c) {
    case LineCapSquare: return Qt::SquareCap;
    case LineCapRound: return Qt::RoundCap;
    default: return Qt::FlatCap;
  }
}
}  // namespace

struct Graphics::Impl {
  std::optional<QPainterPath> clip;  // device
};

// The clip is made only when one is set: paths drawn by the thousand each
// through a graphics of their own ask for none.
Graphics::Graphics(CDC* dc) : m_dc(dc), m_impl(nullptr) {
  if (!dc) m_status = Status::InvalidParameter;
}

Graphics::~Graphics() { delete m_impl; }

Status Graphics::SetWorldTransform(const Matrix* matrix) {
  if (!matrix) return record(Status::InvalidParameter);
  m_world = *matrix;
  return Status::Ok;
}

Status Graphics::GetTransform(Matrix* out) const {
  if (!out) return Status::InvalidParameter;
  *out = m_world;
  return Status::Ok;
}

Status Graphics::ResetTransform() {
  m_world = Matrix();
  return Status::Ok;
}

Status Graphics::SetSmoothingMode(SmoothingMode mode) {
  if (mode < SmoothingModeDefault || mode > SmoothingModeAntiAlias) return record(Status::InvalidParameter);
  m_smoothing = mode;
  return Status::Ok;
}

Status Graphics::SetClip(const GraphicsPath* path, CombineMode mode) {
  if (!path) return record(Status::InvalidParameter);
  QPainterPath dev = toQTransform(m_world).map(toQPath(*path));
  if (mode == CombineModeIntersect && m_impl && m_impl->clip) dev = m_impl->clip->intersected(dev);
  else if (mode != CombineModeReplace && mode != CombineModeIntersect) return record(Status::InvalidParameter);
  if (!m_impl) m_impl = new Impl;
  m_impl->clip = dev;
  return Status::Ok;
}

Status Graphics::SetClip(const RectF& rect, CombineMode mode) {
  GraphicsPath p;
  p.AddRectangle(rect);
  return SetClip(&p, mode);
}

Status Graphics::SetClip(const Region* region, CombineMode mode) {
  if (!region) return record(Status::InvalidParameter);
  QPainterPath all;
  all.setFillRule(Qt::WindingFill);
  for (const GraphicsPath& p : region->Paths()) all = all.united(toQPath(p));
  QPainterPath dev = toQTransform(m_world).map(all);
  if (mode == CombineModeIntersect && m_impl && m_impl->clip) dev = m_impl->clip->intersected(dev);
  else if (mode != CombineModeReplace && mode != CombineModeIntersect) return record(Status::InvalidParameter);
  if (!m_impl) m_impl = new Impl;
  m_impl->clip = dev;
  return Status::Ok;
}

Status Graphics::ResetClip() {
  if (m_impl) m_impl->clip.reset();
  return Status::Ok;
}

Status Graphics::FillPath(const SolidBrush* brush, const GraphicsPath* path) {
  if (!m_dc) return record(Status::InvalidParameter);
  if (!brush || !path) return record(Status::InvalidParameter);
  gfx_detail::PlusPaint req;
  req.kind = gfx_detail::PlusPaint::Kind::Fill;
  req.source = path;
  req.world = toQTransform(m_world);
  req.antialias = m_smoothing == SmoothingModeAntiAlias || m_smoothing == SmoothingModeHighQuality;
  if (m_impl) req.clip = m_impl->clip;
  req.argb = opaqueArgb(brush->GetColor());
  m_dc->PaintPlus(req);
  return Status::Ok;
}

Status Graphics::DrawPath(const Pen* pen, const GraphicsPath* path) {
  if (!m_dc) return record(Status::InvalidParameter);
  if (!pen || !path) return record(Status::InvalidParameter);
  gfx_detail::PlusPaint req;
  req.kind = gfx_detail::PlusPaint::Kind::Draw;
  req.source = path;
  req.world = toQTransform(m_world);
  req.antialias = m_smoothing == SmoothingModeAntiAlias || m_smoothing == SmoothingModeHighQuality;
  if (m_impl) req.clip = m_impl->clip;
  req.argb = opaqueArgb(pen->GetColor());
  req.width = pen->GetWidth();
  req.startCap = toCap(pen->GetStartCap());
  req.endCap = toCap(pen->GetEndCap());
  switch (pen->GetLineJoin()) {
    case LineJoinBevel: req.join = Qt::BevelJoin; break;
    case LineJoinRound: req.join = Qt::RoundJoin; break;
    case LineJoinMiterClipped: req.join = Qt::MiterJoin; break;
    default: req.join = Qt::SvgMiterJoin; break;
  }
  req.miterLimit = pen->GetMiterLimit();
  req.dashStyle = pen->GetDashStyle();
  m_dc->PaintPlus(req);
  return Status::Ok;
}

Status Graphics::FillRectangle(const SolidBrush* brush, const RectF& rect) {
  GraphicsPath p;
  p.AddRectangle(rect);
  return FillPath(brush, &p);
}

Status Graphics::DrawLine(const Pen* pen, float x1, float y1, float x2, float y2) {
  GraphicsPath p;
  p.AddLine(x1, y1, x2, y2);
  return DrawPath(pen, &p);
}

}  // namespace gdiplus

namespace gfx_detail {

const QPainterPath& PlusPaint::qpath() const {
  if (source && path.isEmpty()) const_cast<QPainterPath&>(path) = gdiplus::toQPath(*source);
  return path;
}

std::string PlusPaint::describe() const {
  std::ostringstream o;
  o << (kind == Kind::Fill ? "FillPath" : "DrawPath") << " color=#" << std::hex
    << static_cast<unsigned>(color().rgba()) << std::dec;
  if (kind == Kind::Draw) {
    o << " width=" << width << " cap=" << static_cast<int>(startCap) << "/" << static_cast<int>(endCap)
      << " join=" << static_cast<int>(join) << " miter=" << miterLimit << " dash=" << dashStyle;
  }
  o << " aa=" << antialias << " points=" << qpath().elementCount()
    << " world=" << world.m11() << "," << world.m12() << "," << world.m21() << "," << world.m22() << ","
    << world.dx() << "," << world.dy() << " clip=" << (clip ? 1 : 0);
  return o.str();
}

}  // namespace gfx_detail

namespace {

using gfx_detail::DCImpl;
using gfx_detail::PlusPaint;
using gfx_detail::RasterJob;

// Uniform scale with rotation or mirroring: a round pen stays round.
bool conformal(const QTransform& t) {
  // No turn and a finite scale the same both ways (the view's mapping of a
  // device outline, every path of a repaint): what the test below answers,
  // with n1 == n2 and a * c + b * e == 0.
  const double a2 = t.m11() * t.m11();
  if (t.m12() == 0.0 && t.m21() == 0.0 && t.m13() == 0.0 && t.m23() == 0.0 && t.m33() == 1.0 &&
      a2 == t.m22() * t.m22() && a2 <= std::numeric_limits<double>::max())
    return true;
  // Projective as the toolkit tells it (within 1e-12), read here without a
  // call for every path.
  if (std::fabs(t.m13()) > 1e-12 || std::fabs(t.m23()) > 1e-12 || std::fabs(t.m33() - 1.0) > 1e-12) return false;
  const double a = t.m11(), b = t.m12(), c = t.m21(), e = t.m22();
  const double n1 = a * a + b * b, n2 = c * c + e * e;
  const double tol = 1e-9 * std::max(n1, n2);
  return std::fabs(n1 - n2) <= tol && std::fabs(a * c + b * e) <= tol;
}

gfx_raster::Cap toCap(Qt::PenCapStyle c) {
  switch (c) {
    case Qt::SquareCap: return gfx_raster::Cap::Square;
    case Qt::RoundCap: return gfx_raster::Cap::Round;
    default: return gfx_raster::Cap::Flat;
  }
}

gfx_raster::Join toJoin(Qt::PenJoinStyle j) {
  switch (j) {
    case Qt::BevelJoin: return gfx_raster::Join::Bevel;
    case Qt::RoundJoin: return gfx_raster::Join::Round;
    case Qt::MiterJoin: return gfx_raster::Join::MiterClipped;
    default: return gfx_raster::Join::Miter;
  }
}

// Curves are flattened within a quarter pixel; points nearer than a quarter
// pixel to the last kept one add nothing visible and are dropped.
constexpr double kCurveTolerance = 0.25;
constexpr double kStrokeCurveTolerance = 0.25;
constexpr double kStrokeNearEnough = 0.08;
constexpr double kPlainStrokeNearEnough = 0.03;
constexpr double kStrokeJoinArcSag = 0.08;
// Smoothed pens from 1.1 to 1.5 pixels: join chords up to 0.15 px inside
// the circle, their corners winning back 0.78 of what the chords lose.
constexpr double kThinPenFrom = 1.1, kThinPenTo = 1.5;
constexpr double kThinJoinArcSag = 0.152;
constexpr double kThinJoinWinBack = 0.78;
constexpr double kMinStep = 0.25;

// Device points that are not finite numbers (a damaged point, a mapping
// gone out of range) are left out of outlines, a curve with one left out
// whole, as the toolkit's paths leave them out: the rasteriser never sees
// them.
inline bool finitePt(gfx_raster::Pt p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The device outline of a graphics path's points under the world mapping
// (m11, m12, m21, m22, dx, dy). With kCheck, points that are not finite are
// left out one by one; without it every point is taken, and the result says
// whether they all were finite (each point's coordinates less themselves
// are summed: nothing but a point that is not finite makes that sum other
// than 0).
template <bool kCheck>
bool buildOutlineOf(const gdiplus::PointF* pts, const BYTE* types, std::size_t n, const double w[6],
                    gfx_raster::Outline& out, double tolerance) {
  out.minStep = kMinStep;
  double spread = 0.0;
  auto map = [&](double x, double y) {
    const gfx_raster::Pt p{w[0] * x + w[2] * y + w[4], w[1] * x + w[3] * y + w[5]};
    if constexpr (!kCheck) spread += (p.x - p.x) + (p.y - p.y);
    return p;
  };
  auto ok = [](gfx_raster::Pt p) { return !kCheck || finitePt(p); };
  for (std::size_t i = 0; i < n; ++i) {
    const BYTE kind = types[i] & gdiplus::PathPointTypeMask;
    if (kind == gdiplus::PathPointTypeStart) {
      const gfx_raster::Pt p = map(pts[i].X, pts[i].Y);
      if (ok(p)) out.moveTo(p);
      else out.endSubpath();
    } else if (kind == gdiplus::PathPointTypeBezier && i + 2 < n) {
      const gfx_raster::Pt c1 = map(pts[i].X, pts[i].Y), c2 = map(pts[i + 1].X, pts[i + 1].Y),
                           e = map(pts[i + 2].X, pts[i + 2].Y);
      if (ok(c1) && ok(c2) && ok(e)) out.cubicTo(c1, c2, e, tolerance);
      i += 2;
    } else {
      const gfx_raster::Pt p = map(pts[i].X, pts[i].Y);
      if (ok(p)) out.lineTo(p);
    }
    if (types[i] & gdiplus::PathPointTypeCloseSubpath) out.close();
  }
  out.finish();
  return spread == 0.0;
}

// Nearly every path's points are all finite: the outline is built once
// without looking at each point, and built again point by point only when
// that shows a point that is not finite.
void buildOutline(const gdiplus::PointF* pts, const BYTE* types, std::size_t n, const double w[6],
                  gfx_raster::Outline& out, double tolerance) {
  if (out.empty()) {
    if (buildOutlineOf<false>(pts, types, n, w, out, tolerance)) return;
    out.clear();
  }
  buildOutlineOf<true>(pts, types, n, w, out, tolerance);
}

void worldOf(const QTransform& t, double w[6]) {
  w[0] = t.m11();
  w[1] = t.m12();
  w[2] = t.m21();
  w[3] = t.m22();
  w[4] = t.dx();
  w[5] = t.dy();
}

void buildOutline(const PlusPaint& req, gfx_raster::Outline& out, double tolerance) {
  const QTransform& w = req.world;
  out.minStep = kMinStep;
  auto map = [&](double x, double y) {
    return gfx_raster::Pt{w.m11() * x + w.m21() * y + w.dx(), w.m12() * x + w.m22() * y + w.dy()};
  };
  if (req.source) {
    double m[6];
    worldOf(w, m);
    const auto& pts = req.source->Points();
    const auto& types = req.source->Types();
    buildOutline(pts.data(), types.data(), std::min(pts.size(), types.size()), m, out, tolerance);
    return;
  }
  const QPainterPath& p = req.path;
  for (int i = 0; i < p.elementCount(); ++i) {
    const QPainterPath::Element& e = p.elementAt(i);
    if (e.isMoveTo()) {
      const gfx_raster::Pt q = map(e.x, e.y);
      if (finitePt(q)) out.moveTo(q);
      else out.endSubpath();
    } else if (e.isLineTo()) {
      const gfx_raster::Pt q = map(e.x, e.y);
      if (finitePt(q)) out.lineTo(q);
    } else if (e.isCurveTo() && i + 2 < p.elementCount()) {
      const QPainterPath::Element& c2 = p.elementAt(i + 1);
      const QPainterPath::Element& end = p.elementAt(i + 2);
      const gfx_raster::Pt q1 = map(e.x, e.y), q2 = map(c2.x, c2.y), q3 = map(end.x, end.y);
      if (finitePt(q1) && finitePt(q2) && finitePt(q3)) out.cubicTo(q1, q2, q3, tolerance);
      i += 2;
    }
  }
  out.finish();
}

// The device box of a graphics path's points (l > r when there are none);
// false when it reaches too far to be traced here.
bool controlBounds(const PlusPaint& req, double& l, double& t, double& r, double& b) {
  double w[6];
  worldOf(req.world, w);
  l = t = 1e300;
  r = b = -1e300;
  const std::vector<gdiplus::PointF>& pts = req.source->Points();
#if defined(__SSE2__)
  // x and y side by side, the points taken in two interleaved chains (each
  // point's bounds wait only for the point two before): the same products,
  // sums and comparisons as one at a time (min and max of the lanes keep
  // the bound, as std::min and std::max do, where a coordinate is not a
  // number).
  const __m128d wx = _mm_set_pd(w[1], w[0]), wy = _mm_set_pd(w[3], w[2]), wd = _mm_set_pd(w[5], w[4]);
  __m128d lo0 = _mm_set1_pd(1e300), lo1 = lo0, hi0 = _mm_set1_pd(-1e300), hi1 = hi0;
  auto mapped = [&](const gdiplus::PointF& p) {
    return _mm_add_pd(_mm_add_pd(_mm_mul_pd(wx, _mm_set1_pd(p.X)), _mm_mul_pd(wy, _mm_set1_pd(p.Y))), wd);
  };
  std::size_t i = 0;
  for (; i + 2 <= pts.size(); i += 2) {
    const __m128d a = mapped(pts[i]), c = mapped(pts[i + 1]);
    lo0 = _mm_min_pd(a, lo0);
    hi0 = _mm_max_pd(a, hi0);
    lo1 = _mm_min_pd(c, lo1);
    hi1 = _mm_max_pd(c, hi1);
  }
  if (i < pts.size()) {
    const __m128d a = mapped(pts[i]);
    lo0 = _mm_min_pd(a, lo0);
    hi0 = _mm_max_pd(a, hi0);
  }
  const __m128d lo = _mm_min_pd(lo1, lo0), hi = _mm_max_pd(hi1, hi0);
  l = _mm_cvtsd_f64(lo);
  t = _mm_cvtsd_f64(_mm_unpackhi_pd(lo, lo));
  r = _mm_cvtsd_f64(hi);
  b = _mm_cvtsd_f64(_mm_unpackhi_pd(hi, hi));
#else
  for (const gdiplus::PointF& p : pts) {
    const double x = w[0] * p.X + w[2] * p.Y + w[4], y = w[1] * p.X + w[3] * p.Y + w[5];
    l = std::min(l, x);
    r = std::max(r, x);
    t = std::min(t, y);
    b = std::max(b, y);
  }
#endif
  if (l > r) return true;
  return std::abs(l) < 1e9 && std::abs(t) < 1e9 && std::abs(r) < 1e9 && std::abs(b) < 1e9;
}

// What QRect's & gives for rectangles of positive size (or null ones),
// without a call for every path.
[[gnu::always_inline]] inline QRect meet(const QRect& a, const QRect& b) {
  if (a.isNull() || b.isNull()) return QRect();
  const int l = std::max(a.left(), b.left()), r = std::min(a.right(), b.right());
  const int t = std::max(a.top(), b.top()), bottom = std::min(a.bottom(), b.bottom());
  if (l > r || t > bottom) return QRect();
  return QRect(QPoint(l, t), QPoint(r, bottom));
}

gfx_detail::MaskKey jobKey(const PlusPaint& req, const RasterJob& job) {
  // Everything but the shape, as words; the digest of those words is kept
  // for the next request, most often with the same pen and mapping.
  constexpr int kWords = 13;
  auto bits = [](double d) {
    std::uint64_t w;
    std::memcpy(&w, &d, sizeof w);
    return w;
  };
  const QTransform& w = req.world;
  const std::uint64_t words[kWords] = {
      static_cast<std::uint64_t>(job.kind) | (std::uint64_t(job.paint.antialias) << 8) |
          (std::uint64_t(job.paint.evenOdd) << 9) | (std::uint64_t(job.stroke.startCap) << 16) |
          (std::uint64_t(job.stroke.endCap) << 24) | (std::uint64_t(job.stroke.join) << 32),
      bits(job.stroke.width),
      bits(job.stroke.miterLimit),
      bits(job.stroke.nearEnough),
      bits(job.stroke.joinArcSag),
      (std::uint64_t(std::uint32_t(job.area.left)) << 32) | std::uint32_t(job.area.top),
      (std::uint64_t(std::uint32_t(job.area.right)) << 32) | std::uint32_t(job.area.bottom),
      bits(w.m11()),
      bits(w.m12()),
      bits(w.m21()),
      bits(w.m22()),
      bits(w.dx()),
      bits(w.dy())};
  struct Last {
    std::uint64_t words[kWords];
    gfx_detail::KeyHasher hashed;
    bool known = false;
  };
  thread_local Last last;
  if (!last.known || !std::equal(words, words + kWords, last.words)) {
    gfx_detail::KeyHasher fresh;
    for (std::uint64_t v : words) fresh.word(v);
    std::copy(words, words + kWords, last.words);
    last.hashed = fresh;
    last.known = true;
  }
  gfx_detail::KeyHasher h = last.hashed;
  if (req.source) {
    std::uint64_t digest[2];
    req.source->ContentDigest(digest);
    h.word(digest[0]);
    h.word(digest[1]);
  } else {
    const QPainterPath& p = req.path;
    h.word(static_cast<std::uint64_t>(p.elementCount()) | (std::uint64_t(1) << 40));
    for (int i = 0; i < p.elementCount(); ++i) {
      const QPainterPath::Element& e = p.elementAt(i);
      h.word(static_cast<std::uint64_t>(e.type));
      h.real(e.x);
      h.real(e.y);
    }
  }
  return h.key();
}

// Paints the request with our own rasteriser when it can (solid colours,
// solid pens, a rectangular clip at most, a 32-bit buffer): at once, or
// queued when a batch is open on the surface. The coverage a shape leaves
// is kept, keyed by all it depends on, so that the same shape at the same
// place is painted again without being traced. False leaves the request to
// the toolkit.
std::atomic<bool> g_toolkitOnly{false};

bool paintOwn(DCImpl& d, const PlusPaint& req) {
  if (g_toolkitOnly.load(std::memory_order_relaxed)) return false;
  if (d.hasPainter() || !d.hasPixels() || req.clip) return false;
  // Asked once for the thousands of paths of a repaint.
  const DCImpl::PixelFacts& facts = d.pixelFacts();
  if (facts.format != QImage::Format_RGB32) return false;
  QRect area = facts.rect;
  if (d.st.clip) {
    const int kind = d.st.clip->kind();
    if (kind == COMPLEXREGION) return false;
    if (kind == NULLREGION) return true;
    const RECT b = d.st.clip->bounds();
    area = meet(area, QRect(QPoint(b.left, b.top), QPoint(b.right - 1, b.bottom - 1)));
  }
  if (area.isEmpty()) return true;
  // Built in storage kept by the thread.
  thread_local RasterJob job;
  job.outline.reset();
  job.trace.build = nullptr;  // the rest is read only with it, and set with it
  job.mask.reset();
  job.maskBox = gfx_detail::MaskBox{};
  job.paint = gfx_raster::Paint{};
  job.stroke = gfx_raster::StrokeStyle{};
  job.paint.argb = req.argb;
  job.paint.antialias = req.antialias;
  job.paint.opaqueTarget = true;
  double reach = 2.0;
  if (req.kind == PlusPaint::Kind::Fill) {
    job.kind = RasterJob::Kind::Fill;
    const Qt::FillRule rule = req.source ? (req.source->GetFillMode() == gdiplus::FillModeWinding ? Qt::WindingFill
                                                                                                 : Qt::OddEvenFill)
                                         : req.path.fillRule();
    job.paint.evenOdd = rule == Qt::OddEvenFill;
  } else {
    if (req.dashStyle != 0 || !conformal(req.world)) return false;
    const double scale = std::sqrt(std::abs(req.world.determinant()));
    const double devWidth = req.width * scale;
    if (!(devWidth > 1.0)) {
      // Pens of at most a pixel are drawn one pixel wide, both ends with
      // the end cap.
      job.kind = RasterJob::Kind::Hairline;
      job.stroke.endCap = toCap(req.endCap);
    } else {
      job.kind = RasterJob::Kind::Stroke;
      job.stroke.width = devWidth;
      job.stroke.startCap = toCap(req.startCap);
      job.stroke.endCap = toCap(req.endCap);
      job.stroke.join = toJoin(req.join);
      job.stroke.miterLimit = req.miterLimit;
      // Smoothed: pieces whose control points are 0.08 px off their chord
      // (the curve itself at most 0.06 px) change a pixel's coverage by a
      // few levels, a corner pixel by 15 at most. Plain: 0.03 px, which
      // moves only pixels whose centre lies within a few hundredths of the
      // pen's edge (under half a pixel in a thousand of a crowded picture),
      // for a third fewer edges on thin round pens.
      job.stroke.nearEnough = req.antialias ? kStrokeNearEnough : kPlainStrokeNearEnough;
      // Smoothed pens of at most two pixels: round joins as polygons that
      // keep the arc's area, in turns whose chords stay within 0.08 px of
      // the circle (a 144 degree join in three turns instead of four or five
      // pieces). Plain pens keep the toolkit's arcs: pixel centres near the
      // circle would flip.
      if (req.antialias) job.stroke.joinArcSag = kStrokeJoinArcSag;
      // Smoothed pens of a pixel and a half or so: the toolkit lays their
      // round joins in a few chords of its own, well inside the circle, so
      // that polygons winning back about three quarters of what their chords
      // lose match its painting closer than ones keeping the arc's area
      // (a 1.3 pixel pen's pixels differing by more than 12 levels fall from
      // one in a thousand to under one in two thousand in a crowded
      // picture); that leaves the chords room to lie twice as far in: a
      // join of up to 160 degrees in two edges instead of three. (The share
      // follows from the width and the smoothing, both in the key.)
      if (req.antialias && devWidth >= kThinPenFrom && devWidth <= kThinPenTo) {
        job.stroke.joinArcSag = kThinJoinArcSag;
        job.stroke.joinWinBack = kThinJoinWinBack;
      }
      reach += devWidth * 0.5 * std::max(1.5, req.miterLimit);
    }
  }
  job.area = gfx_raster::Clip{0, 0, facts.rect.width(), facts.rect.height()};
  job.key = jobKey(req, job);
  // The cache's slot for the key is asked for while the rest is worked out
  // (a read far from the last lookup's, for every path of a first frame).
  gfx_detail::FetchCachedMask(job.key);
  // The path remembers the coverage it last left; the cache is asked only
  // when that is gone or the key changed.
  const int slot = req.kind == PlusPaint::Kind::Fill ? 0 : 1;
  const std::uint64_t keyWords[2] = {job.key.a, job.key.b};
  // It keeps the coverage's box beside it: a path found again leaves the
  // coverage unread here, like one the cache gives.
  bool remembered = false;
  if (req.source) {
    gdiplus::GraphicsPath::CoverageBox box;
    job.mask = std::static_pointer_cast<const gfx_detail::KeptMask>(req.source->PaintedCoverage(slot, keyWords, &box));
    if (job.mask) {
      job.maskBox = gfx_detail::MaskBox{box.left, box.top, box.right, box.bottom, box.empty};
      remembered = true;
    }
  }
  QRect touched;
  const bool queued = d.surface && d.surface->queue.depth > 0;
  double l, t, r, b;
  // A path the cache may not know is queued with the box of its control
  // points: worked out before the cache is asked, while its slot comes in.
  const bool sourceQueued = !job.mask && queued && req.source;
  const bool boxKnown = sourceQueued && controlBounds(req, l, t, r, b);
  // The cache gives the box it keeps beside the coverage: queueing the job
  // then leaves the coverage itself unread (by the thousand, each a read
  // from memory).
  if (!job.mask) job.mask = gfx_detail::CachedMask(job.key, &job.maskBox);
  if (job.mask) {
    const gfx_detail::MaskBox& box = job.maskBox;
    if (box.empty) return true;
    touched = QRect(QPoint(box.left, box.top), QPoint(box.right - 1, box.bottom - 1));
  } else if (boxKnown) {
    // Traced on the painting threads: the points are taken along, and the
    // box of the control points (which holds the curves) tells where the
    // shape can land.
    if (l > r) return true;
    touched = QRect(QPoint(static_cast<int>(std::floor(l - reach)), static_cast<int>(std::floor(t - reach))),
                    QPoint(static_cast<int>(std::ceil(r + reach)), static_cast<int>(std::ceil(b + reach))));
    if (meet(area, touched).isEmpty()) return true;
    const auto& pts = req.source->Points();
    const auto& types = req.source->Types();
    const std::size_t n = std::min(pts.size(), types.size());
    static_assert(sizeof(gdiplus::PointF) == 2 * sizeof(float));
    gfx_detail::TraceSource& src = job.trace;
    worldOf(req.world, src.world);
    src.count = n;
    src.points = static_cast<const float*>(d.surface->queue.keep(pts.data(), n * sizeof(gdiplus::PointF)));
    src.kinds = static_cast<const std::uint8_t*>(d.surface->queue.keep(types.data(), n));
    src.tolerance = job.kind == RasterJob::Kind::Stroke ? kStrokeCurveTolerance : kCurveTolerance;
    src.hairline = job.kind == RasterJob::Kind::Hairline;
    if (job.kind == RasterJob::Kind::Stroke) {
      // A stroke offsets the curves themselves: they are kept unflattened.
      src.build = [](const gfx_detail::TraceSource& t, gfx_raster::Outline& out) {
        out.hairlineCurves = false;
        out.curvesKept = true;
        buildOutline(reinterpret_cast<const gdiplus::PointF*>(t.points), t.kinds, t.count, t.world, out, t.tolerance);
      };
    } else {
      src.build = [](const gfx_detail::TraceSource& t, gfx_raster::Outline& out) {
        out.hairlineCurves = t.hairline;
        out.curvesKept = false;
        buildOutline(reinterpret_cast<const gdiplus::PointF*>(t.points), t.kinds, t.count, t.world, out, t.tolerance);
      };
    }
  } else {
    job.outline.hairlineCurves = job.kind == RasterJob::Kind::Hairline;
    job.outline.curvesKept = job.kind == RasterJob::Kind::Stroke;
    buildOutline(req, job.outline, job.kind == RasterJob::Kind::Stroke ? kStrokeCurveTolerance : kCurveTolerance);
    if (!job.outline.bounds(l, t, r, b)) return true;
    if (!(std::abs(l) < 1e9 && std::abs(t) < 1e9 && std::abs(r) < 1e9 && std::abs(b) < 1e9)) return false;
    touched = QRect(QPoint(static_cast<int>(std::floor(l - reach)), static_cast<int>(std::floor(t - reach))),
                    QPoint(static_cast<int>(std::ceil(r + reach)), static_cast<int>(std::ceil(b + reach))));
  }
  area = meet(area, touched);
  if (area.isEmpty()) return true;
  job.clip = gfx_raster::Clip{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
  const gfx_raster::Target& target = d.pixelTarget();
  if (req.source && job.mask && !remembered) {
    const gfx_detail::MaskBox& box = job.maskBox;
    req.source->SetPaintedCoverage(slot, keyWords, job.mask,
                                   gdiplus::GraphicsPath::CoverageBox{box.left, box.top, box.right, box.bottom, box.empty});
  }
  if (queued) {
    // The queue takes what it needs of the job (all of it when it is still
    // to be traced); the next request starts it afresh.
    d.surface->queue.push(std::move(job), target);
  } else {
    gfx_raster::PaintMask(*gfx_detail::JobMask(job), job.paint, target, job.clip);
  }
  d.touched(area);
  return true;
}

}  // namespace

void SetToolkitPathPainting(bool on) { g_toolkitOnly = on; }
bool ToolkitPathPainting() { return g_toolkitOnly; }

void CDC::PaintPlus(const gfx_detail::PlusPaint& req) {
  using namespace gfx_detail;
  if (d->surface) d->surface->runPendingWork();
  if (paintOwn(*d, req)) return;
  // A mapping that is not finite takes every point out of the numbers:
  // nothing lands on the device (as our own rasteriser finds).
  const QTransform& w = req.world;
  if (!(std::isfinite(w.m11()) && std::isfinite(w.m12()) && std::isfinite(w.m21()) && std::isfinite(w.m22()) &&
        std::isfinite(w.dx()) && std::isfinite(w.dy())))
    return;
  d->sync();
  // Device area the request can touch: the control points' box widened by
  // the pen's reach (miters and caps included) and a pixel of smoothing.
  QRectF reach = req.qpath().controlPointRect();
  if (req.kind == PlusPaint::Kind::Draw) {
    const double half = std::max(1.0, req.width) * std::max(1.0, req.miterLimit);
    reach.adjust(-half, -half, half, half);
  }
  reach = req.world.mapRect(reach).adjusted(-2, -2, 2, 2);
  const bool reachKnown = std::isfinite(reach.left()) && std::isfinite(reach.top()) &&
                          std::isfinite(reach.right()) && std::isfinite(reach.bottom()) &&
                          std::abs(reach.left()) < 1e9 && std::abs(reach.top()) < 1e9 &&
                          std::abs(reach.right()) < 1e9 && std::abs(reach.bottom()) < 1e9;
  QPainter local;
  QPainter* p = nullptr;
  QRect area;  // pixels worth rasterising; empty when unknown
  if (!d->hasPainter() && d->hasPixels() && reachKnown) {
    area = reach.toAlignedRect() & d->img->rect();
    if (d->st.clip) {
      const RECT box = d->st.clip->bounds();
      area &= QRect(QPoint(box.left, box.top), QPoint(box.right - 1, box.bottom - 1));
    }
    if (req.clip) area &= req.clip->controlPointRect().toAlignedRect().adjusted(-1, -1, 1, 1);
    // Nothing of it lands on the pixels.
    if (area.isEmpty()) return;
  }
  if (d->hasPainter()) {
    p = d->painter;
    p->save();
  } else if (d->hasPixels()) {
    if (!local.begin(d->img)) return;
    p = &local;
  } else {
    return;
  }
  p->setRenderHint(QPainter::Antialiasing, req.antialias);
  if (d->st.clip) {
    QRegion qr;
    for (const RECT& r : d->st.clip->rects()) qr += QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    if (!area.isEmpty()) qr &= area;
    p->setClipRegion(qr);
  } else if (!area.isEmpty()) {
    // The rasteriser works much faster with its span output bounded by a
    // rectangle; this one holds every pixel the request can reach.
    p->setClipRect(area);
  }
  if (req.clip) p->setClipPath(*req.clip, (d->st.clip || !area.isEmpty()) ? Qt::IntersectClip : Qt::ReplaceClip);
  p->setTransform(req.world);
  QRectF bounds;
  if (req.kind == PlusPaint::Kind::Fill) {
    p->fillPath(req.qpath(), QBrush(req.color()));
    bounds = req.world.mapRect(req.qpath().boundingRect());
  } else {
    // Pens thinner than a device pixel are drawn one pixel wide.
    const double scale = std::sqrt(std::abs(req.world.determinant()));
    const bool hairline = req.width * scale < 1.0;
    const bool solid = req.dashStyle == 0;
    // The toolkit gives dashes the line's cap; ours are flat, and the two
    // ends may differ: stroke flat and add the end caps ourselves.
    const bool ownCaps = !hairline && (req.startCap != req.endCap || (!solid && req.endCap != Qt::FlatCap));
    QPen pen(req.color());
    if (hairline) {
      pen.setCosmetic(true);
      pen.setWidthF(1.0);
    } else {
      pen.setWidthF(req.width);
    }
    pen.setCapStyle(ownCaps ? Qt::FlatCap : req.endCap);
    pen.setJoinStyle(req.join);
    pen.setMiterLimit(std::max(1.0, req.miterLimit) / 2.0);
    switch (req.dashStyle) {
      case 1: pen.setStyle(Qt::DashLine); break;
      case 2: pen.setStyle(Qt::DotLine); break;
      case 3: pen.setStyle(Qt::DashDotLine); break;
      case 4: pen.setStyle(Qt::DashDotDotLine); break;
      default: break;
    }
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    p->drawPath(req.qpath());
    if (ownCaps) {
      QPainterPath caps;
      caps.setFillRule(Qt::WindingFill);
      const double r = req.width / 2.0;
      auto addCap = [&](Qt::PenCapStyle cap, QPointF at, QPointF dir) {
        const double len = std::hypot(dir.x(), dir.y());
        if (len <= 0) return;
        const QPointF u(dir.x() / len, dir.y() / len), n(-u.y(), u.x());
        if (cap == Qt::RoundCap) {
          caps.addEllipse(at, r, r);
        } else if (cap == Qt::SquareCap) {
          QPolygonF q;
          q << at + n * r << at + n * r + u * r << at - n * r + u * r << at - n * r << at + n * r;
          caps.addPolygon(q);
        }
      };
      // Each open figure gets the start cap at its first point and the end cap at its last.
      const int n = req.qpath().elementCount();
      int first = 0;
      while (first < n) {
        int last = first + 1;
        while (last < n && !req.qpath().elementAt(last).isMoveTo()) ++last;
        const int end = last - 1;
        const QPointF p0 = req.qpath().elementAt(first);
        const QPointF pe = req.qpath().elementAt(end);
        const bool closed = end > first && p0 == pe;
        if (end > first && !closed) {
          QPointF nextPt = req.qpath().elementAt(first + 1);
          for (int k = first + 1; k <= end && nextPt == p0; ++k) nextPt = req.qpath().elementAt(k);
          QPointF prevPt = req.qpath().elementAt(end - 1);
          for (int k = end - 1; k >= first && prevPt == pe; --k) prevPt = req.qpath().elementAt(k);
          addCap(req.startCap, p0, p0 - nextPt);
          addCap(req.endCap, pe, pe - prevPt);
        }
        first = last;
      }
      p->fillPath(caps, QBrush(req.color()));
    }
    const double half = std::max(1.0, req.width) * std::max(1.0, req.miterLimit);
    bounds = req.world.mapRect(req.qpath().boundingRect().adjusted(-half, -half, half, half));
  }
  if (p == &local) local.end();
  else p->restore();
  // Met with the device in floating point first: a box far beyond it
  // (huge coordinates) holds no whole-pixel rectangle.
  bounds = bounds.intersected(QRectF(d->deviceRect()).adjusted(-2, -2, 2, 2));
  if (!bounds.isEmpty()) d->touched(bounds.toAlignedRect().adjusted(-1, -1, 1, 1) & d->deviceRect());
}
