// Anti-aliased path painting in the manner of the GDI+ flat API: a graphics
// object made on a device context, world transform, smoothing, paths of
// lines, Beziers, arcs and ellipses, pens with caps, joins and dashes, solid
// brushes and clipping. Angles are in degrees, clockwise on the y-down device.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/dc.h"

namespace gdiplus {

enum class Status { Ok = 0, GenericError = 1, InvalidParameter = 2, OutOfMemory = 3, WrongState = 8 };

using ARGB = std::uint32_t;
constexpr ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b) {
  return (static_cast<ARGB>(a) << 24) | (static_cast<ARGB>(r) << 16) | (static_cast<ARGB>(g) << 8) | b;
}
constexpr ARGB FromCOLORREF(COLORREF c, BYTE alpha = 255) {
  return MakeARGB(alpha, GetRValue(c), GetGValue(c), GetBValue(c));
}

enum SmoothingMode { SmoothingModeDefault = 0, SmoothingModeHighSpeed = 1, SmoothingModeHighQuality = 2,
                     SmoothingModeNone = 3, SmoothingModeAntiAlias = 4 };
enum LineCap { LineCapFlat = 0, LineCapSquare = 1, LineCapRound = 2, LineCapTriangle = 3 };
enum DashCap { DashCapFlat = 0, DashCapRound = 2, DashCapTriangle = 3 };
enum LineJoin { LineJoinMiter = 0, LineJoinBevel = 1, LineJoinRound = 2, LineJoinMiterClipped = 3 };
enum DashStyle { DashStyleSolid = 0, DashStyleDash = 1, DashStyleDot = 2, DashStyleDashDot = 3,
                 DashStyleDashDotDot = 4 };
enum FillMode { FillModeAlternate = 0, FillModeWinding = 1 };
enum CombineMode { CombineModeReplace = 0, CombineModeIntersect = 1 };
enum PathPointType : BYTE { PathPointTypeStart = 0, PathPointTypeLine = 1, PathPointTypeBezier = 3,
                            PathPointTypeMask = 7, PathPointTypeCloseSubpath = 0x80 };

struct PointF {
  float X = 0, Y = 0;
};
struct RectF {
  float X = 0, Y = 0, Width = 0, Height = 0;
};

// x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy.
class Matrix {
 public:
  Matrix() = default;
  Matrix(float m11, float m12, float m21, float m22, float dx, float dy) : m_{m11, m12, m21, m22, dx, dy} {}
  void GetElements(float out[6]) const { for (int i = 0; i < 6; ++i) out[i] = m_[i]; }
  void SetElements(float m11, float m12, float m21, float m22, float dx, float dy) { *this = Matrix(m11, m12, m21, m22, dx, dy); }
  PointF Map(PointF p) const { return {m_[0] * p.X + m_[2] * p.Y + m_[4], m_[1] * p.X + m_[3] * p.Y + m_[5]}; }
  bool IsIdentity() const { return m_[0] == 1 && m_[1] == 0 && m_[2] == 0 && m_[3] == 1 && m_[4] == 0 && m_[5] == 0; }
  Status GetLastStatus() const { return Status::Ok; }

 private:
  float m_[6] = {1, 0, 0, 1, 0, 0};
};

class GraphicsPath {
 public:
  explicit GraphicsPath(FillMode mode = FillModeAlternate) : m_fill(mode) {}
  Status StartFigure();
  Status CloseFigure();
  Status AddLine(float x1, float y1, float x2, float y2);
  Status AddLine(int x1, int y1, int x2, int y2) {
    return AddLine(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2));
  }
  Status AddLines(const PointF* points, int count);
  Status AddBezier(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
  Status AddBezier(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    return AddBezier(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2),
                     static_cast<float>(x3), static_cast<float>(y3), static_cast<float>(x4), static_cast<float>(y4));
  }
  Status AddBeziers(const PointF* points, int count);
  // Arc of the ellipse in the rectangle from startAngle, sweeping sweepAngle
  // degrees (positive = clockwise on a y-down device).
  Status AddArc(float x, float y, float width, float height, float startAngle, float sweepAngle);
  Status AddEllipse(float x, float y, float width, float height);
  Status AddRectangle(const RectF& rect);
  Status AddPolygon(const PointF* points, int count);
  Status Reset();
  // Room for this many points in all (what the path holds included): a
  // path built point by point then grows no more than once.
  void Reserve(int points);
  void SetFillMode(FillMode mode) { m_fill = mode; }
  FillMode GetFillMode() const { return m_fill; }
  int GetPointCount() const { return static_cast<int>(m_points.size()); }
  const std::vector<PointF>& Points() const { return m_points; }
  const std::vector<BYTE>& Types() const { return m_types; }
  Status GetBounds(RectF* bounds) const;
  Status GetLastStatus() const { return m_status; }
  // A digest of the points and their kinds, computed once per change.
  void ContentDigest(std::uint64_t out[2]) const;
  // For the drawing surface: the coverage last painted from the path with
  // the given key (slot 0 filling, 1 drawing), while it is kept, and the
  // pixels it covers (kept here, so that a repaint finding it again does not
  // read the coverage itself).
  struct CoverageBox {
    int left = 0, top = 0, right = 0, bottom = 0;  // columns [left, right), rows [top, bottom)
    bool empty = true;                              // covers nothing
  };
  std::shared_ptr<const void> PaintedCoverage(int slot, const std::uint64_t key[2], CoverageBox* box) const {
    const Memo& m = m_memo[slot & 1];
    if (m.key[0] != key[0] || m.key[1] != key[1]) return nullptr;
    std::shared_ptr<const void> coverage = m.coverage.lock();
    if (coverage && box) *box = m.box;
    return coverage;
  }
  // Any shared coverage: kept as a weak reference to it, without a
  // shared one made on the way.
  template <class Coverage>
  void SetPaintedCoverage(int slot, const std::uint64_t key[2], const std::shared_ptr<Coverage>& coverage,
                          const CoverageBox& box) const {
    Memo& m = m_memo[slot & 1];
    m.key[0] = key[0];
    m.key[1] = key[1];
    m.box = box;
    m.coverage = coverage;
  }

 private:
  void addPoint(PointF p, BYTE type);
  std::uint64_t m_version = 0;  // counts changes
  mutable std::uint64_t m_digestVersion = ~std::uint64_t(0);
  mutable std::uint64_t m_digest[2] = {0, 0};
  struct Memo {
    std::uint64_t key[2] = {0, 0};
    CoverageBox box;
    std::weak_ptr<const void> coverage;
  };
  mutable Memo m_memo[2];
  void joinTo(PointF p);  // starts a figure or connects to p with a line
  std::vector<PointF> m_points;
  std::vector<BYTE> m_types;
  bool m_open = false;
  FillMode m_fill;
  Status m_status = Status::Ok;
};

// An area for clipping: the union of the paths and rectangles it was made
// of, in world units.
class Region {
 public:
  Region() = default;  // empty: clips everything away
  explicit Region(const GraphicsPath* path) { if (path) m_paths.push_back(*path); }
  explicit Region(const RectF& rect) { Union(rect); }
  Status Union(const GraphicsPath* path) {
    if (!path) return Status::InvalidParameter;
    m_paths.push_back(*path);
    return Status::Ok;
  }
  Status Union(const RectF& rect) {
    GraphicsPath p;
    p.AddRectangle(rect);
    m_paths.push_back(p);
    return Status::Ok;
  }
  bool IsEmpty() const { return m_paths.empty(); }
  const std::vector<GraphicsPath>& Paths() const { return m_paths; }
  Status GetLastStatus() const { return Status::Ok; }

 private:
  std::vector<GraphicsPath> m_paths;
};

class Pen {
 public:
  explicit Pen(ARGB color, float width = 1.0f) : m_color(color), m_width(width) {}
  Status SetColor(ARGB c) { m_color = c; return Status::Ok; }
  Status SetWidth(float w) { if (!(w >= 0)) return Status::InvalidParameter; m_width = w; return Status::Ok; }
  Status SetDashStyle(DashStyle s) { m_dash = s; return Status::Ok; }
  Status SetStartCap(LineCap c) { m_start = c; return Status::Ok; }
  Status SetEndCap(LineCap c) { m_end = c; return Status::Ok; }
  Status SetDashCap(DashCap c) { m_dashCap = c; return Status::Ok; }
  Status SetLineJoin(LineJoin j) { m_join = j; return Status::Ok; }
  Status SetMiterLimit(float l) { m_miter = l < 1.0f ? 1.0f : l; return Status::Ok; }
  ARGB GetColor() const { return m_color; }
  float GetWidth() const { return m_width; }
  DashStyle GetDashStyle() const { return m_dash; }
  LineCap GetStartCap() const { return m_start; }
  LineCap GetEndCap() const { return m_end; }
  DashCap GetDashCap() const { return m_dashCap; }
  LineJoin GetLineJoin() const { return m_join; }
  float GetMiterLimit() const { return m_miter; }
  Status GetLastStatus() const { return Status::Ok; }

 private:
  ARGB m_color;
  float m_width;
  DashStyle m_dash = DashStyleSolid;
  LineCap m_start = LineCapFlat, m_end = LineCapFlat;
  DashCap m_dashCap = DashCapFlat;
  LineJoin m_join = LineJoinMiter;
  float m_miter = 10.0f;
};

class SolidBrush {
 public:
  explicit SolidBrush(ARGB color) : m_color(color) {}
  Status SetColor(ARGB c) { m_color = c; return Status::Ok; }
  ARGB GetColor() const { return m_color; }
  Status GetLastStatus() const { return Status::Ok; }

 private:
  ARGB m_color;
};

class Graphics {
 public:
  // Paints on the context's surface; the context's clip region applies too.
  explicit Graphics(CDC* dc);
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  Status SetWorldTransform(const Matrix* matrix);
  Status SetTransform(const Matrix* matrix) { return SetWorldTransform(matrix); }
  Status GetTransform(Matrix* out) const;
  Status ResetTransform();
  Status SetSmoothingMode(SmoothingMode mode);
  SmoothingMode GetSmoothingMode() const { return m_smoothing; }
  // The path is taken in world units through the current transform.
  Status SetClip(const GraphicsPath* path, CombineMode mode = CombineModeReplace);
  Status SetClip(const RectF& rect, CombineMode mode = CombineModeReplace);
  Status SetClip(const Region* region, CombineMode mode = CombineModeReplace);
  Status ResetClip();
  Status FillPath(const SolidBrush* brush, const GraphicsPath* path);
  Status DrawPath(const Pen* pen, const GraphicsPath* path);
  Status FillRectangle(const SolidBrush* brush, const RectF& rect);
  Status DrawLine(const Pen* pen, float x1, float y1, float x2, float y2);
  Status GetLastStatus() const { return m_status; }

  struct Impl;

 private:
  Status record(Status s) { if (s != Status::Ok) m_status = s; return s; }
  CDC* m_dc;
  Matrix m_world;
  SmoothingMode m_smoothing = SmoothingModeDefault;
  Impl* m_impl;
  Status m_status = Status::Ok;
};

}  // namespace gdiplus
