/*
 * Records GDI drawing calls as a list of shapes in inches, y up, then plays that list out as the
 * bytes of a placeable Windows metafile. Drawing methods turn logical points into inches at once,
 * so a later change of mapping mode does not move what is already recorded. While a path is open,
 * most of the line and shape methods add figures to it instead, and the stroke, fill or clip call
 * that ends the path consumes them. Shapes reach the list through Recording::Push, which cuts
 * polygons, polylines, rectangles and ellipses to the current clip. Bytes then measures the whole
 * drawing, picks a scale that fits 16-bit coordinates and writes the records through Writer; Close
 * saves the result to disk.
 */
#include "platform/gfx/metafile_dc.h"

#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/file.h"
#include "platform/gfx/gfx_internal.h"
#include "platform/gfx/raster_image.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Pixels per inch of the pretended device. GetDeviceCaps reports it, and Inches and PaintPlus
// divide by it, so the three must agree or drawings scaled by the caller come out at the wrong
// size.
constexpr int kDpi = 96;

struct Pt {
  double x = 0, y = 0;  // inches, y up
};

// One recorded drawing call, with its styles copied in so that later changes to the context leave
// it alone. Polylines and polygons use polys; ellipses, rectangles, arcs, pies and images use the
// box a, b; text uses a alone as its reference point.
struct Op {
  enum Kind { Polyline, Polygon, Ellipse, Rect, Arc, Pie, Text, Image } kind = Polyline;
  std::vector<std::vector<Pt>> polys;
  Pt a, b, c, d;  // box corners (a, b), arc radials (c, d)
  LOGPEN pen{};
  double penWidth = 0;  // inches
  LOGBRUSH brush{};
  // Mirrors a BS_NULL brush. Push skips the fill when it is set and Bytes forces a null brush, so
  // it has to be recomputed whenever the brush of an Op is replaced, as FillRect does.
  bool hollow = false;
  int fillMode = ALTERNATE;
  COLORREF textColor = 0;
  UINT textAlign = 0;
  LOGFONTA font{};
  double fontHeight = 0;  // inches
  std::string text;
  std::vector<BYTE> dib;  // header and pixels of an image
  int imageWidth = 0, imageHeight = 0;
};

// Low byte first, as the metafile format wants. Higher bits are dropped and negative values come
// out in two's complement: -2 becomes FE FF. Callers must keep values within 16 bits.
void Put16(std::vector<BYTE>& b, int v)
{
  b.push_back(static_cast<BYTE>(v & 0xFF));
  b.push_back(static_cast<BYTE>((v >> 8) & 0xFF));
}

void Put32(std::vector<BYTE>& b, std::uint32_t v)
{
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// Cubic Bezier points from p0 through the controls to p3, as a polyline.
void FlattenBezier(const Pt& p0, const Pt& p1, const Pt& p2, const Pt& p3, std::vector<Pt>& out)
{
  const double len = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                     std::hypot(p3.x - p2.x, p3.y - p2.y);
  // The length of the control polygon is never less than that of the curve, so it serves as a
  // cheap estimate. A 0.1 inch curve gets 20 pieces; anything from 1 inch up stays at 200, and
  // tiny curves still get 4.
  const int n = std::clamp(static_cast<int>(len * 200), 4, 200);  // about every 5 thousandths
  // Starts at 1 because the caller already holds p0 as the last point of out; starting at 0 would
  // double each joint between curves.
  for (int i = 1; i <= n; ++i) {
    const double t = static_cast<double>(i) / n, u = 1 - t;
    out.push_back({u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                   u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y});
  }
}

}  // namespace

// Everything gathered since Create: the finished shapes, the path being built and the clip state.
struct CMetaFileDC::Recording {
  std::vector<Op> ops;
  bool pathOpen = false;
  // Runs parallel to closedFigures: whoever adds a figure must add its flag too, since StrokePath
  // reads both by the same index.
  std::vector<std::vector<Pt>> figures;
  std::vector<bool> closedFigures;
  // Current position in inches, kept beside the logical one in CDC. It seeds a figure when a line
  // is drawn into an empty path.
  Pt current;
  // The clip made from a path (inches), and the clips kept by each SaveDC.
  std::optional<QPainterPath> clip;
  std::vector<std::optional<QPainterPath>> savedClips;
  // Records a shape; under a clip, what of its fill and of its pen's stroke
  // lies inside the clip, as filled polygons.
  void Push(Op op);
};

namespace {

// Turns point lists into one painter path with a subpath for each non-empty list. Closing adds the
// edge back to the first point, which the lists themselves do not store.
QPainterPath PathOf(const std::vector<std::vector<Pt>>& polys, bool closed)
{
  QPainterPath path;
  for (const auto& poly : polys) {
    if (poly.empty()) continue;
    path.moveTo(poly.front().x, poly.front().y);
    for (std::size_t i = 1; i < poly.size(); ++i) path.lineTo(poly[i].x, poly[i].y);
    if (closed) path.closeSubpath();
  }
  return path;
}

}  // namespace

void CMetaFileDC::Recording::Push(Op op)
{
  const bool clippable =
      op.kind == Op::Polygon || op.kind == Op::Polyline || op.kind == Op::Rect || op.kind == Op::Ellipse;
  // Arcs, pies, text and images go into the list as they are; just the four kinds above are cut to
  // the clip.
  if (!clip || !clippable) {
    ops.push_back(std::move(op));
    return;
  }
  QPainterPath shape;
  const bool closed = op.kind != Op::Polyline;
  // normalized() is needed because a and b are stored in the caller's corner order, and with y up
  // the second corner often lies below the first.
  if (op.kind == Op::Rect)
    shape.addRect(QRectF(QPointF(op.a.x, op.a.y), QPointF(op.b.x, op.b.y)).normalized());
  else if (op.kind == Op::Ellipse)
    shape.addEllipse(QRectF(QPointF(op.a.x, op.a.y), QPointF(op.b.x, op.b.y)).normalized());
  else
    shape = PathOf(op.polys, closed);
  shape.setFillRule(op.fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  // Stores the part of an area inside the clip as a polygon with no pen, so the cut edges do not
  // gain an outline. Nothing is recorded when the area lies wholly outside.
  auto keep = [&](const QPainterPath& area, const LOGBRUSH& brush) {
    const QPainterPath inside = area.intersected(*clip).simplified();
    Op part;
    part.kind = Op::Polygon;
    part.pen.lopnStyle = PS_NULL;
    part.brush = brush;
    part.fillMode = inside.fillRule() == Qt::WindingFill ? WINDING : ALTERNATE;
    for (const QPolygonF& poly : inside.toSubpathPolygons()) {
      std::vector<Pt> f;
      for (const QPointF& p : poly) f.push_back({p.x(), p.y()});
      // Fewer than three points enclose no area, so such leftovers of the intersection are
      // dropped.
      if (f.size() >= 3) part.polys.push_back(std::move(f));
    }
    if (!part.polys.empty()) ops.push_back(std::move(part));
  };
  // The fill goes in before the stroke because list order is paint order; swapped, the fill would
  // cover the inner half of the outline.
  if (closed && !op.hollow) keep(shape, op.brush);
  // The stroke is first widened into an area and then clipped, so a line near the clip's edge
  // loses exactly the part of its width that falls outside. That area is filled with a solid brush
  // in the pen's colour.
  if ((op.pen.lopnStyle & PS_STYLE_MASK) != PS_NULL) {
    QPainterPathStroker stroker;
    stroker.setWidth(std::max(op.penWidth, 0.001));  // a thin pen: a thousandth of an inch
    const UINT cap = op.pen.lopnStyle & PS_ENDCAP_MASK, join = op.pen.lopnStyle & PS_JOIN_MASK;
    stroker.setCapStyle(cap == PS_ENDCAP_FLAT ? Qt::FlatCap : cap == PS_ENDCAP_SQUARE ? Qt::SquareCap : Qt::RoundCap);
    stroker.setJoinStyle(join == PS_JOIN_MITER ? Qt::MiterJoin : join == PS_JOIN_BEVEL ? Qt::BevelJoin : Qt::RoundJoin);
    LOGBRUSH ink{};
    ink.lbStyle = BS_SOLID;
    ink.lbColor = op.pen.lopnColor;
    keep(stroker.createStroke(shape), ink);
  }
}

CMetaFileDC::CMetaFileDC() { Create(); }

CMetaFileDC::~CMetaFileDC() = default;

// Starts a fresh recording. Calling it again drops the shapes, the open path, the clip and the
// saved clips of the previous one.
BOOL CMetaFileDC::Create()
{
  m_rec = std::make_unique<Recording>();
  return TRUE;
}

int CMetaFileDC::GetDeviceCaps(int index) const
{
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return kDpi;
    case TECHNOLOGY: return 5;  // a metafile
    default: return CDC::GetDeviceCaps(index);
  }
}

namespace {

// Logical point to inches through the context's mapping.
Pt Inches(const CDC& dc, double x, double y)
{
  const CPoint wo = dc.GetWindowOrg();
  double k = 0;
  switch (dc.GetMapMode()) {
    case MM_LOMETRIC: k = 254; break;
    case MM_HIMETRIC: k = 2540; break;
    case MM_LOENGLISH: k = 100; break;
    case MM_HIENGLISH: k = 1000; break;
    case MM_TWIPS: k = 1440; break;
    default: break;
  }
  if (k > 0) return {(x - wo.x) / k, (y - wo.y) / k};
  double sx = 1, sy = 1;
  // Just these two modes use the extents. With a window extent of 1000 and a viewport extent of
  // 96, x = 500 scales to 48 pixels, which is 0.5 inch. A zero window extent leaves the scale at 1
  // and avoids dividing by zero.
  if (dc.GetMapMode() == MM_ANISOTROPIC || dc.GetMapMode() == MM_ISOTROPIC) {
    const CSize we = dc.GetWindowExt(), ve = dc.GetViewportExt();
    if (we.cx != 0) sx = static_cast<double>(ve.cx) / we.cx;
    if (we.cy != 0) sy = static_cast<double>(ve.cy) / we.cy;
  }
  return {(x - wo.x) * sx / kDpi, -(y - wo.y) * sy / kDpi};
}

// Measures a length as the distance between two mapped points, so the window origin cancels out
// and the result is never negative.
double InchesX(const CDC& dc, double length)
{
  const Pt a = Inches(dc, 0, 0), b = Inches(dc, length, 0);
  return std::fabs(b.x - a.x);
}

}  // namespace

// Every recorded shape takes the pen, brush and fill mode of the moment.
static Op StyledOp(CDC& dc, Op::Kind kind)
{
  Op op;
  op.kind = kind;
  if (CPen* pen = dc.GetCurrentPen()) pen->GetLogPen(&op.pen);
  op.penWidth = InchesX(dc, op.pen.lopnWidth.x);
  if (CBrush* brush = dc.GetCurrentBrush()) brush->GetLogBrush(&op.brush);
  op.hollow = op.brush.lbStyle == BS_NULL;
  op.fillMode = dc.GetPolyFillMode();
  return op;
}

CPoint CMetaFileDC::MoveTo(int x, int y)
{
  const CPoint old = CDC::MoveTo(x, y);
  m_rec->current = Inches(*this, x, y);
  // Inside a path every move opens a new figure holding just its start point. A move with no line
  // after it leaves a one-point figure, which StrokePath and FillPath skip.
  if (m_rec->pathOpen) {
    m_rec->figures.push_back({m_rec->current});
    m_rec->closedFigures.push_back(false);
  }
  return old;
}

BOOL CMetaFileDC::LineTo(int x, int y)
{
  const Pt to = Inches(*this, x, y);
  if (m_rec->pathOpen) {
    // A line drawn straight after BeginPath has no figure yet, so one is started at the current
    // position.
    if (m_rec->figures.empty()) {
      m_rec->figures.push_back({m_rec->current});
      m_rec->closedFigures.push_back(false);
    }
    m_rec->figures.back().push_back(to);
  } else {
    Op op = StyledOp(*this, Op::Polyline);
    op.polys.push_back({m_rec->current, to});
    m_rec->Push(std::move(op));
  }
  m_rec->current = to;
  // Calls the base class on purpose: this class's own MoveTo would start a new figure in an open
  // path after every line.
  CDC::MoveTo(x, y);
  return TRUE;
}

// Does not touch the current position, unlike PolylineTo. In a path it always adds a figure of its
// own, left open.
BOOL CMetaFileDC::Polyline(const POINT* points, int count)
{
  if (!points || count < 2) return FALSE;
  std::vector<Pt> line;
  for (int i = 0; i < count; ++i) line.push_back(Inches(*this, points[i].x, points[i].y));
  if (m_rec->pathOpen) {
    m_rec->figures.push_back(line);
    m_rec->closedFigures.push_back(false);
  } else {
    Op op = StyledOp(*this, Op::Polyline);
    op.polys.push_back(std::move(line));
    m_rec->Push(std::move(op));
  }
  return TRUE;
}

BOOL CMetaFileDC::PolylineTo(const POINT* points, int count)
{
  if (!points || count < 1) return FALSE;
  // The line begins at the current position, so a single point is enough to draw one segment.
  std::vector<Pt> line{m_rec->current};
  for (int i = 0; i < count; ++i) line.push_back(Inches(*this, points[i].x, points[i].y));
  m_rec->current = line.back();
  CDC::MoveTo(points[count - 1].x, points[count - 1].y);
  if (m_rec->pathOpen) {
    if (m_rec->figures.empty()) {
      m_rec->figures.push_back({});
      m_rec->closedFigures.push_back(false);
    }
    auto& f = m_rec->figures.back();
    // A figure under way already ends at the current position, so the first point is skipped to
    // avoid storing it twice. A new, empty figure needs the whole line.
    f.insert(f.end(), f.empty() ? line.begin() : line.begin() + 1, line.end());
    return TRUE;
  }
  Op op = StyledOp(*this, Op::Polyline);
  op.polys.push_back(std::move(line));
  m_rec->Push(std::move(op));
  return TRUE;
}

BOOL CMetaFileDC::PolyPolyline(const POINT* points, const DWORD* counts, int polylines)
{
  if (!points || !counts) return FALSE;
  std::size_t at = 0;
  for (int i = 0; i < polylines; ++i) {
    // A run of fewer than two points is refused by Polyline and records nothing, yet at still
    // moves past it, so the following runs read their own points.
    Polyline(points + at, static_cast<int>(counts[i]));
    at += counts[i];
  }
  return TRUE;
}

BOOL CMetaFileDC::PolyBezier(const POINT* points, int count)
{
  if (!points || count < 4) return FALSE;
  std::vector<Pt> line{Inches(*this, points[0].x, points[0].y)};
  // The first point is the start and each further group of three adds a curve that starts where
  // the last one ended. With 7 points the loop runs at 1 and 4, giving two curves; an incomplete
  // group at the end is ignored.
  for (int i = 1; i + 2 < count; i += 3)
    FlattenBezier(line.back(), Inches(*this, points[i].x, points[i].y), Inches(*this, points[i + 1].x, points[i + 1].y),
                  Inches(*this, points[i + 2].x, points[i + 2].y), line);
  if (m_rec->pathOpen) {
    m_rec->figures.push_back(line);
    m_rec->closedFigures.push_back(false);
    return TRUE;
  }
  Op op = StyledOp(*this, Op::Polyline);
  op.polys.push_back(std::move(line));
  m_rec->Push(std::move(op));
  return TRUE;
}

BOOL CMetaFileDC::PolyBezierTo(const POINT* points, int count)
{
  if (!points || count < 3) return FALSE;
  std::vector<Pt> line{m_rec->current};
  for (int i = 0; i + 2 < count; i += 3)
    FlattenBezier(line.back(), Inches(*this, points[i].x, points[i].y), Inches(*this, points[i + 1].x, points[i + 1].y),
                  Inches(*this, points[i + 2].x, points[i + 2].y), line);
  m_rec->current = line.back();
  CDC::MoveTo(points[count - 1].x, points[count - 1].y);
  if (m_rec->pathOpen) {
    if (m_rec->figures.empty()) {
      m_rec->figures.push_back({});
      m_rec->closedFigures.push_back(false);
    }
    auto& f = m_rec->figures.back();
    f.insert(f.end(), f.empty() ? line.begin() : line.begin() + 1, line.end());
    return TRUE;
  }
  Op op = StyledOp(*this, Op::Polyline);
  op.polys.push_back(std::move(line));
  m_rec->Push(std::move(op));
  return TRUE;
}

// Splits a mixed list into MoveTo, LineTo and PolyBezierTo calls, so path handling and the current
// position are left to those methods.
BOOL CMetaFileDC::PolyDraw(const POINT* points, const BYTE* kinds, int count)
{
  if (!points || !kinds) return FALSE;
  for (int i = 0; i < count; ++i) {
    const BYTE k = kinds[i] & ~PT_CLOSEFIGURE;
    if (k == PT_MOVETO) {
      MoveTo(points[i].x, points[i].y);
    } else if (k == PT_LINETO) {
      LineTo(points[i].x, points[i].y);
    } else if (k == PT_BEZIERTO && i + 2 < count) {
      PolyBezierTo(points + i, 3);
      // Moves on to the curve's last point, so the close flag tested below is the one on the third
      // point of the group, and the loop's own step then passes the whole curve.
      i += 2;
    }
    if ((kinds[i] & PT_CLOSEFIGURE) && m_rec->pathOpen) CloseFigure();
  }
  return TRUE;
}

BOOL CMetaFileDC::Polygon(const POINT* points, int count)
{
  if (!points || count < 2) return FALSE;
  std::vector<Pt> poly;
  for (int i = 0; i < count; ++i) poly.push_back(Inches(*this, points[i].x, points[i].y));
  if (m_rec->pathOpen) {
    m_rec->figures.push_back(poly);
    m_rec->closedFigures.push_back(true);
    return TRUE;
  }
  Op op = StyledOp(*this, Op::Polygon);
  op.polys.push_back(std::move(poly));
  m_rec->Push(std::move(op));
  return TRUE;
}

BOOL CMetaFileDC::PolyPolygon(const POINT* points, const INT* counts, int polygons)
{
  if (!points || !counts || polygons < 1) return FALSE;
  // All polygons share one Op so the fill mode applies across them: with ALTERNATE, a square
  // inside another leaves a hole. Separate shapes would paint over each other instead.
  Op op = StyledOp(*this, Op::Polygon);
  std::size_t at = 0;
  for (int i = 0; i < polygons; ++i) {
    std::vector<Pt> poly;
    for (int k = 0; k < counts[i]; ++k) poly.push_back(Inches(*this, points[at + k].x, points[at + k].y));
    // A negative count is treated as zero here, matching the loop above, which does not run for
    // it.
    at += static_cast<std::size_t>(std::max(0, counts[i]));
    if (m_rec->pathOpen) {
      m_rec->figures.push_back(poly);
      m_rec->closedFigures.push_back(true);
    } else {
      op.polys.push_back(std::move(poly));
    }
  }
  if (!m_rec->pathOpen) m_rec->Push(std::move(op));
  return TRUE;
}

static void Box(CMetaFileDC& dc, Op& op, int x1, int y1, int x2, int y2)
{
  op.a = Inches(dc, x1, y1);
  op.b = Inches(dc, x2, y2);
}

BOOL CMetaFileDC::Rectangle(int x1, int y1, int x2, int y2)
{
  if (m_rec->pathOpen) {
    const Pt a = Inches(*this, x1, y1), b = Inches(*this, x2, y2);
    // Stores four corners without repeating the first; the closed flag set next stands for the
    // fourth side.
    m_rec->figures.push_back({a, {b.x, a.y}, b, {a.x, b.y}});
    m_rec->closedFigures.push_back(true);
    return TRUE;
  }
  Op op = StyledOp(*this, Op::Rect);
  Box(*this, op, x1, y1, x2, y2);
  m_rec->Push(std::move(op));
  return TRUE;
}

BOOL CMetaFileDC::RoundRect(int x1, int y1, int x2, int y2, int, int) { return Rectangle(x1, y1, x2, y2); }

BOOL CMetaFileDC::Ellipse(int x1, int y1, int x2, int y2)
{
  if (m_rec->pathOpen) {
    const Pt a = Inches(*this, x1, y1), b = Inches(*this, x2, y2);
    const double cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2, rx = std::fabs(b.x - a.x) / 2, ry = std::fabs(b.y - a.y) / 2;
    std::vector<Pt> f;
    // 72 steps of 5 degrees. The last point is at 355 degrees and the closed flag joins it to the
    // first.
    for (int i = 0; i < 72; ++i) f.push_back({cx + rx * std::cos(i * kPi / 36), cy + ry * std::sin(i * kPi / 36)});
    m_rec->figures.push_back(f);
    m_rec->closedFigures.push_back(true);
    return TRUE;
  }
  Op op = StyledOp(*this, Op::Ellipse);
  Box(*this, op, x1, y1, x2, y2);
  m_rec->Push(std::move(op));
  return TRUE;
}

BOOL CMetaFileDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
  Op op = StyledOp(*this, Op::Arc);
  Box(*this, op, x1, y1, x2, y2);
  op.c = Inches(*this, x3, y3);
  op.d = Inches(*this, x4, y4);
  m_rec->Push(std::move(op));
  return TRUE;
}

BOOL CMetaFileDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
  Op op = StyledOp(*this, Op::Pie);
  Box(*this, op, x1, y1, x2, y2);
  op.c = Inches(*this, x3, y3);
  op.d = Inches(*this, x4, y4);
  m_rec->Push(std::move(op));
  return TRUE;
}

BOOL CMetaFileDC::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
  return Pie(x1, y1, x2, y2, x3, y3, x4, y4);
}

// Fills without an outline, at once, even when a path is open. A null brush means the context's
// current brush, which StyledOp has already copied.
void CMetaFileDC::FillRect(const RECT* rect, CBrush* brush)
{
  if (!rect) return;
  Op op = StyledOp(*this, Op::Rect);
  op.pen.lopnStyle = PS_NULL;
  if (brush) brush->GetLogBrush(&op.brush);
  // StyledOp set hollow from the current brush, so it is worked out again for the brush passed in.
  op.hollow = op.brush.lbStyle == BS_NULL;
  Box(*this, op, rect->left, rect->top, rect->right, rect->bottom);
  m_rec->Push(std::move(op));
}

void CMetaFileDC::FillSolidRect(const RECT* rect, COLORREF color)
{
  CBrush b(color);
  FillRect(rect, &b);
}

BOOL CMetaFileDC::BeginPath()
{
  m_rec->pathOpen = true;
  m_rec->figures.clear();
  m_rec->closedFigures.clear();
  return TRUE;
}

// The figures stay in place for StrokePath, FillPath, StrokeAndFillPath or SelectClipPath. Those
// also end an open path themselves.
BOOL CMetaFileDC::EndPath()
{
  m_rec->pathOpen = false;
  return TRUE;
}

BOOL CMetaFileDC::AbortPath()
{
  m_rec->pathOpen = false;
  m_rec->figures.clear();
  m_rec->closedFigures.clear();
  return TRUE;
}

BOOL CMetaFileDC::CloseFigure()
{
  // Closing is just a flag on the latest figure; the joining edge is added when the path is
  // stroked, filled or used as a clip.
  if (!m_rec->closedFigures.empty()) m_rec->closedFigures.back() = true;
  return TRUE;
}

BOOL CMetaFileDC::StrokePath()
{
  m_rec->pathOpen = false;
  for (std::size_t i = 0; i < m_rec->figures.size(); ++i) {
    std::vector<Pt> f = m_rec->figures[i];
    if (f.size() < 2) continue;
    // A polyline is not joined up by itself, so a closed figure gets its first point again at the
    // end. f is a copy for this reason.
    if (m_rec->closedFigures[i]) f.push_back(f.front());
    Op op = StyledOp(*this, Op::Polyline);
    op.polys.push_back(std::move(f));
    m_rec->Push(std::move(op));
  }
  m_rec->figures.clear();
  m_rec->closedFigures.clear();
  return TRUE;
}

// Puts all figures into one polygon shape, so inner figures can cut holes according to the fill
// mode. Figures left open are filled as if closed, since a polygon joins its ends.
BOOL CMetaFileDC::FillPath()
{
  m_rec->pathOpen = false;
  Op op = StyledOp(*this, Op::Polygon);
  op.pen.lopnStyle = PS_NULL;
  for (auto& f : m_rec->figures)
    if (f.size() >= 2) op.polys.push_back(f);
  if (!op.polys.empty()) m_rec->Push(std::move(op));
  m_rec->figures.clear();
  m_rec->closedFigures.clear();
  return TRUE;
}

BOOL CMetaFileDC::StrokeAndFillPath()
{
  m_rec->pathOpen = false;
  // Keeps the current pen, so a single polygon shape carries both fill and outline. Open figures
  // are therefore outlined with their closing edge too, unlike in StrokePath.
  Op op = StyledOp(*this, Op::Polygon);
  for (auto& f : m_rec->figures)
    if (f.size() >= 2) op.polys.push_back(f);
  if (!op.polys.empty()) m_rec->Push(std::move(op));
  m_rec->figures.clear();
  m_rec->closedFigures.clear();
  return TRUE;
}

BOOL CMetaFileDC::SelectClipPath(int mode)
{
  // The metafile keeps no clip of its own: what is drawn afterwards is
  // recorded cut to the path. Without a path there is nothing to clip to,
  // and the clip stays as it was.
  if (m_rec->figures.empty()) return FALSE;
  QPainterPath path = PathOf(m_rec->figures, true);
  path.setFillRule(GetPolyFillMode() == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  // Must come after PathOf has copied the figures, as it clears them.
  AbortPath();
  std::optional<QPainterPath>& clip = m_rec->clip;
  switch (mode) {
    case RGN_AND: clip = clip ? clip->intersected(path) : path; break;
    case RGN_OR: clip = clip ? clip->united(path) : path; break;
    case RGN_DIFF:
      if (clip) clip = clip->subtracted(path);
      break;
    case RGN_XOR:
      // The union without the overlap. A clip from 0 to 2 and a path from 1 to 3 leave 0 to 1 and
      // 2 to 3.
      if (clip) clip = clip->united(path).subtracted(clip->intersected(path));
      break;
    default: clip = path; break;
  }
  return TRUE;
}

int CMetaFileDC::SaveDC()
{
  const int level = CDC::SaveDC();
  // Keeps the clip of level n at index n - 1. Cutting the list to level - 1 entries first keeps it
  // in step with the base class: level 3 keeps two entries and lands at index 2.
  m_rec->savedClips.resize(static_cast<std::size_t>(std::max(level - 1, 0)));
  m_rec->savedClips.push_back(m_rec->clip);
  return level;
}

BOOL CMetaFileDC::RestoreDC(int saved)
{
  const int n = static_cast<int>(m_rec->savedClips.size());
  // Must use the size from before the restore. A negative value counts back from the latest save:
  // with two saved levels, -1 gives level 2 and -2 gives level 1; a positive value is the level
  // itself.
  const int level = saved < 0 ? n + saved + 1 : saved;
  if (!CDC::RestoreDC(saved)) return FALSE;
  if (level >= 1 && level <= n) {
    m_rec->clip = m_rec->savedClips[static_cast<std::size_t>(level - 1)];
    // Restoring a level also discards it and those saved after it.
    m_rec->savedClips.resize(static_cast<std::size_t>(level - 1));
  }
  return TRUE;
}

BOOL CMetaFileDC::TextOut(int x, int y, const char* text, int length)
{
  return ExtTextOut(x, y, 0, nullptr, text, length > 0 ? static_cast<UINT>(length) : 0);
}

BOOL CMetaFileDC::ExtTextOut(int x, int y, UINT, const RECT*, const char* text, UINT length, const int*)
{
  if (!text || length == 0) return TRUE;
  Op op = StyledOp(*this, Op::Text);
  op.a = Inches(*this, x, y);
  // The limit keeps the length within the signed 16-bit count that Bytes writes ahead of the text.
  op.text.assign(text, std::min<UINT>(length, 30000));
  op.textColor = GetTextColor();
  op.textAlign = GetTextAlign();
  if (CFont* f = GetCurrentFont()) f->GetLogFont(&op.font);
  op.fontHeight = InchesX(*this, op.font.lfHeight);
  m_rec->Push(std::move(op));
  return TRUE;
}

// Copies the wanted part of the image and converts the copy to a packed 24-bit bitmap, header
// first, ready to be placed in a record. The caller's image is left as it is and need not outlive
// the call.
BOOL CMetaFileDC::StretchImage(int x, int y, int width, int height, const RasterImage& image, int xSrc, int ySrc,
                               int srcWidth, int srcHeight, DWORD)
{
  if (!image.IsAllocated() || srcWidth <= 0 || srcHeight <= 0) return FALSE;
  RasterImage part;
  if (!image.CopyRect(part, CRect(xSrc, ySrc, xSrc + srcWidth, ySrc + srcHeight))) return FALSE;
  if (part.BitsPerPixel() != 24) part.ChangeColorResolution(24);
  part.ChangeColorOrder(ColorOrder::BGR);
  Op op;
  op.kind = Op::Image;
  Box(*this, op, x, y, x + width, y + height);
  op.imageWidth = part.Width();
  op.imageHeight = part.Height();
  // Bitmap rows take a multiple of 4 bytes. A width of 5 needs 15 bytes, so the stride is 16 and
  // one zero byte is added; a width of 4 needs exactly 12.
  const int stride = (op.imageWidth * 3 + 3) & ~3;
  Put32(op.dib, 40);
  Put32(op.dib, static_cast<std::uint32_t>(op.imageWidth));
  Put32(op.dib, static_cast<std::uint32_t>(op.imageHeight));
  Put16(op.dib, 1);
  Put16(op.dib, 24);
  // The remaining six fields stay zero, which brings the header to the 40 bytes announced in its
  // first field.
  for (int i = 0; i < 6; ++i) Put32(op.dib, 0);
  // A positive height in the header means rows run from bottom to top, so the last row is written
  // first.
  for (int row = op.imageHeight - 1; row >= 0; --row) {
    const BYTE* line = part.ScanLine(row);
    op.dib.insert(op.dib.end(), line, line + op.imageWidth * 3);
    op.dib.resize(op.dib.size() + static_cast<std::size_t>(stride - op.imageWidth * 3), 0);
  }
  m_rec->Push(std::move(op));
  return TRUE;
}

// Takes a request that carries its own world transform, so the context's mapping mode is not used.
// Points go through that transform to device pixels, lose the viewport origin and are then divided
// into inches with y turned up.
void CMetaFileDC::PaintPlus(const gfx_detail::PlusPaint& request)
{
  // Device pixels of the context back to inches.
  const QTransform toDevice = request.world;
  const QPoint vo(GetViewportOrg().x, GetViewportOrg().y);
  auto inches = [&](const QPointF& p) {
    const QPointF d = toDevice.map(p);
    return Pt{(d.x() - vo.x()) / kDpi, -(d.y() - vo.y()) / kDpi};
  };
  Op op;
  op.pen.lopnStyle = PS_NULL;
  op.brush.lbStyle = BS_NULL;
  const COLORREF colour = RGB(request.color().red(), request.color().green(), request.color().blue());
  if (request.kind == gfx_detail::PlusPaint::Kind::Fill) {
    op.kind = Op::Polygon;
    op.brush.lbStyle = BS_SOLID;
    op.brush.lbColor = colour;
    for (const QPolygonF& poly : request.path.toFillPolygons()) {
      std::vector<Pt> f;
      for (const QPointF& p : poly) f.push_back(inches(p));
      op.polys.push_back(std::move(f));
    }
  } else {
    op.kind = Op::Polyline;
    op.pen.lopnStyle = PS_SOLID;
    op.pen.lopnColor = colour;
    // The root of the determinant is the transform's average scale. A world that doubles both axes
    // has determinant 4, so a width of 3 becomes 6 pixels, or 0.0625 inch.
    op.penWidth = request.width * std::sqrt(std::fabs(toDevice.determinant())) / kDpi;
    for (const QPolygonF& poly : request.path.toSubpathPolygons()) {
      std::vector<Pt> f;
      for (const QPointF& p : poly) f.push_back(inches(p));
      op.polys.push_back(std::move(f));
    }
  }
  op.hollow = op.brush.lbStyle == BS_NULL;
  if (!op.polys.empty()) m_rec->Push(std::move(op));
}

// ---------------------------------------------------------------------------
// Writing

namespace {

// Builds the record stream and keeps what the file header needs later: the largest record and the
// number of object slots. It maps inches to whole units from the drawing's top left corner, m_k
// units to the inch.
class Writer {
 public:
  Writer(double left, double top, double k) : m_left(left), m_top(top), m_k(k) {}

  int X(double x) const { return static_cast<int>(std::lround((x - m_left) * m_k)); }
  // Measured down from the top, because inches run upwards and the file's units run downwards.
  int Y(double y) const { return static_cast<int>(std::lround((m_top - y) * m_k)); }
  int L(double v) const { return static_cast<int>(std::lround(v * m_k)); }

  void Record(int function, const std::vector<int>& params)
  {
    // A record's size counts 16-bit words and includes its own three: two for the size and one for
    // the function.
    const std::size_t words = 3 + params.size();
    Put32(m_out, static_cast<std::uint32_t>(words));
    Put16(m_out, function);
    for (int p : params) Put16(m_out, p);
    m_largest = std::max<std::size_t>(m_largest, words);
  }
  void RecordBytes(int function, const std::vector<BYTE>& params)
  {
    std::vector<BYTE> p = params;
    // Sizes are in whole words, so an odd number of bytes, such as text of odd length, gets a zero
    // byte at the end.
    if (p.size() % 2) p.push_back(0);
    const std::size_t words = 3 + p.size() / 2;
    Put32(m_out, static_cast<std::uint32_t>(words));
    Put16(m_out, function);
    m_out.insert(m_out.end(), p.begin(), p.end());
    m_largest = std::max<std::size_t>(m_largest, words);
  }

  // Objects take the lowest free slot, as players number them.
  int Create(int function, const std::vector<int>& params)
  {
    Record(function, params);
    return Take();
  }
  int CreateBytes(int function, const std::vector<BYTE>& params)
  {
    RecordBytes(function, params);
    return Take();
  }
  void Replace(int& slot, int created)
  {
    // Selecting comes before deleting so that the old object is no longer in use when it goes. The
    // new one was created while the old still held its slot, so their numbers differ: pen 0 and
    // brush 1, then a new pen takes 2 and frees 0 for the next object.
    Record(0x012D, {created});  // select the new one
    if (slot >= 0) {
      Record(0x01F0, {slot});  // delete the old one
      m_used[static_cast<std::size_t>(slot)] = false;
    }
    // The caller's variable now names the new object; -1 there means nothing has been created yet.
    slot = created;
  }

  std::vector<BYTE> m_out;
  std::size_t m_largest = 0;
  // Slots are reused but the list never shrinks, so this is the most objects alive at one time.
  // With one pen, brush and font held and one more being created, it stays at four or below.
  std::size_t Objects() const { return m_used.size(); }

 private:
  int Take()
  {
    for (std::size_t i = 0; i < m_used.size(); ++i)
      if (!m_used[i]) {
        m_used[i] = true;
        return static_cast<int>(i);
      }
    m_used.push_back(true);
    return static_cast<int>(m_used.size() - 1);
  }
  double m_left, m_top, m_k;
  std::vector<bool> m_used;
};

}  // namespace

// Works in two passes over the shapes: the first finds the box that sets the scale, the second
// writes the records. The recording is not changed, so it can be called repeatedly and drawing may
// go on afterwards.
std::vector<BYTE> CMetaFileDC::Bytes() const
{
  // The drawing's box in inches.
  double l = 1e300, t = -1e300, r = -1e300, b = 1e300;
  auto add = [&](const Pt& p) {
    l = std::min(l, p.x);
    r = std::max(r, p.x);
    b = std::min(b, p.y);
    t = std::max(t, p.y);
  };
  for (const Op& op : m_rec->ops) {
    for (const auto& poly : op.polys)
      for (const Pt& p : poly) add(p);
    if (op.kind == Op::Ellipse || op.kind == Op::Rect || op.kind == Op::Arc || op.kind == Op::Pie || op.kind == Op::Image) {
      add(op.a);
      add(op.b);
    }
    if (op.kind == Op::Text) add(op.a);
  }
  // Nothing was added to the box, so an empty drawing becomes a valid file of zero size.
  if (l > r) l = r = t = b = 0;
  const double extent = std::max({r - l, t - b, 1e-6});
  int units = 1000;
  // Coordinates must fit signed 16 bits. A drawing 40 inches wide would need 40000 units at 1000
  // to the inch, so the scale drops to 800 and the width to 32000. The lower bound of 1 keeps a
  // huge drawing from getting a scale of zero.
  if (extent * units > 32000) units = std::max(1, static_cast<int>(32000 / extent));
  m_unitsPerInch = units;
  Writer w(l, t, units);
  const int width = w.L(r - l), height = w.L(t - b);

  w.Record(0x0103, {MM_ANISOTROPIC});
  w.Record(0x020B, {0, 0});            // window origin (y, x)
  w.Record(0x020C, {height, width});   // window extent (y, x)
  w.Record(0x0102, {TRANSPARENT});     // background mode
  int pen = -1, brush = -1, font = -1;
  LOGPEN lastPen{};
  LOGBRUSH lastBrush{};
  bool havePen = false, haveBrush = false;
  // Matches no real fill mode, so the first polygon always writes its mode.
  int fillMode = -1;
  // Writes a pen only when it differs from the last one. The width is compared after scaling, so
  // pens that round to the same number of units share one object.
  auto usePen = [&](const Op& op) {
    LOGPEN p = op.pen;
    p.lopnWidth.x = w.L(op.penWidth);
    if (havePen && std::memcmp(&p, &lastPen, sizeof p) == 0) return;
    // The mask keeps the line style and leaves out cap and join bits. The colour is split into a
    // low word with red and green and a second word with blue.
    w.Replace(pen, w.Create(0x02FA, {static_cast<int>(p.lopnStyle & 0x0F), static_cast<int>(p.lopnWidth.x), 0,
                                     static_cast<int>(p.lopnColor & 0xFFFF), static_cast<int>((p.lopnColor >> 16) & 0xFF)}));
    lastPen = p;
    havePen = true;
  };
  auto useBrush = [&](const Op& op) {
    LOGBRUSH br = op.brush;
    if (op.hollow) br.lbStyle = BS_NULL;
    if (haveBrush && std::memcmp(&br, &lastBrush, sizeof br) == 0) return;
    w.Replace(brush, w.Create(0x02FC, {static_cast<int>(br.lbStyle), static_cast<int>(br.lbColor & 0xFFFF),
                                       static_cast<int>((br.lbColor >> 16) & 0xFF), static_cast<int>(br.lbHatch & 0xFFFF)}));
    lastBrush = br;
    haveBrush = true;
  };
  auto points = [&](const std::vector<Pt>& poly, std::vector<int>& out) {
    for (const Pt& p : poly) {
      out.push_back(w.X(p.x));
      out.push_back(w.Y(p.y));
    }
  };
  for (const Op& op : m_rec->ops) {
    switch (op.kind) {
      case Op::Polyline:
        usePen(op);
        for (const auto& poly : op.polys) {
          // At most 16000 points a record; pieces share their ends.
          for (std::size_t at = 0; at + 1 < poly.size(); at += 15999) {
            const std::size_t n = std::min<std::size_t>(16000, poly.size() - at);
            std::vector<int> params{static_cast<int>(n)};
            points(std::vector<Pt>(poly.begin() + static_cast<long>(at), poly.begin() + static_cast<long>(at + n)), params);
            w.Record(0x0325, params);
          }
        }
        break;
      case Op::Polygon: {
        usePen(op);
        useBrush(op);
        if (fillMode != op.fillMode) {
          w.Record(0x0106, {op.fillMode});
          fillMode = op.fillMode;
        }
        std::vector<int> counts, pts;
        for (const auto& poly : op.polys) {
          if (poly.size() < 2 || poly.size() > 16000) continue;
          counts.push_back(static_cast<int>(poly.size()));
          points(poly, pts);
        }
        if (counts.empty()) break;
        // A lone polygon uses the plain record. Several go into one combined record, the number of
        // polygons first, then their point counts, then all points, so the fill mode still works
        // across them.
        if (counts.size() == 1) {
          std::vector<int> params{counts[0]};
          params.insert(params.end(), pts.begin(), pts.end());
          w.Record(0x0324, params);
        } else {
          std::vector<int> params{static_cast<int>(counts.size())};
          params.insert(params.end(), counts.begin(), counts.end());
          params.insert(params.end(), pts.begin(), pts.end());
          w.Record(0x0538, params);
        }
        break;
      }
      case Op::Ellipse:
      case Op::Rect: {
        usePen(op);
        useBrush(op);
        const int x1 = w.X(std::min(op.a.x, op.b.x)), x2 = w.X(std::max(op.a.x, op.b.x));
        // The larger y in inches is the upper edge, so it gives the smaller y in the file.
        const int y1 = w.Y(std::max(op.a.y, op.b.y)), y2 = w.Y(std::min(op.a.y, op.b.y));
        // Parameters are stored last to first: bottom, right, top, left.
        w.Record(op.kind == Op::Ellipse ? 0x0418 : 0x041B, {y2, x2, y1, x1});
        break;
      }
      case Op::Arc:
      case Op::Pie: {
        usePen(op);
        if (op.kind == Op::Pie) useBrush(op);
        const int x1 = w.X(std::min(op.a.x, op.b.x)), x2 = w.X(std::max(op.a.x, op.b.x));
        const int y1 = w.Y(std::max(op.a.y, op.b.y)), y2 = w.Y(std::min(op.a.y, op.b.y));
        // Again in reverse: the second radial's point comes first, then the first radial's, then
        // the box.
        w.Record(op.kind == Op::Pie ? 0x081A : 0x0817, {w.Y(op.d.y), w.X(op.d.x), w.Y(op.c.y), w.X(op.c.x), y2, x2, y1, x1});
        break;
      }
      case Op::Text: {
        LOGFONTA f = op.font;
        std::vector<BYTE> params;
        Put16(params, -std::abs(w.L(op.fontHeight)));
        Put16(params, 0);
        Put16(params, f.lfEscapement);
        Put16(params, f.lfOrientation);
        Put16(params, f.lfWeight);
        // Copies the eight one-byte fields from lfItalic on in one go, which relies on their lying
        // next to each other in LOGFONTA.
        params.insert(params.end(), &f.lfItalic, &f.lfItalic + 8);
        for (int i = 0; i < 32; ++i) params.push_back(static_cast<BYTE>(f.lfFaceName[i]));
        // Each piece of text gets a font of its own, without a comparison with the last one;
        // Replace frees the previous slot, so the object count does not grow with the text.
        w.Replace(font, w.CreateBytes(0x02FB, params));
        w.Record(0x0209, {static_cast<int>(op.textColor & 0xFFFF), static_cast<int>((op.textColor >> 16) & 0xFF)});
        w.Record(0x012E, {static_cast<int>(op.textAlign), 0});
        std::vector<BYTE> text;
        Put16(text, w.Y(op.a.y));
        Put16(text, w.X(op.a.x));
        Put16(text, static_cast<int>(op.text.size()));
        // No options are set, so no rectangle follows and the characters come directly after this
        // word.
        Put16(text, 0);
        text.insert(text.end(), op.text.begin(), op.text.end());
        w.RecordBytes(0x0A32, text);
        break;
      }
      case Op::Image: {
        const int x1 = w.X(std::min(op.a.x, op.b.x)), x2 = w.X(std::max(op.a.x, op.b.x));
        const int y1 = w.Y(std::max(op.a.y, op.b.y)), y2 = w.Y(std::min(op.a.y, op.b.y));
        std::vector<BYTE> params;
        Put32(params, 0x00CC0020);  // SRCCOPY
        Put16(params, 0);           // RGB colours
        Put16(params, op.imageHeight);
        Put16(params, op.imageWidth);
        Put16(params, 0);
        Put16(params, 0);
        // y runs down in the file, so y2 is the lower edge and both sizes come out zero or
        // positive.
        Put16(params, y2 - y1);
        Put16(params, x2 - x1);
        Put16(params, y1);
        Put16(params, x1);
        params.insert(params.end(), op.dib.begin(), op.dib.end());
        w.RecordBytes(0x0F43, params);
        break;
      }
    }
  }
  // The record that ends the stream: three words and no parameters.
  w.Record(0x0000, {});

  std::vector<BYTE> file;
  Put32(file, 0x9AC6CDD7);
  Put16(file, 0);
  // Left and top are zero because Writer measures from the drawing's own corner; width, height and
  // units per inch then give viewers its physical size.
  Put16(file, 0);
  Put16(file, 0);
  Put16(file, width);
  Put16(file, height);
  Put16(file, units);
  Put32(file, 0);
  std::uint16_t sum = 0;
  // The checksum is the exclusive or of the ten words written so far, so it must be taken before
  // anything else is appended.
  for (std::size_t i = 0; i < 20; i += 2) sum ^= static_cast<std::uint16_t>(file[i] | (file[i + 1] << 8));
  Put16(file, sum);
  // Counted in words: 9 for the standard header and the rest for the records. The 22 bytes of the
  // placeable header in front are not included.
  const std::size_t words = 9 + w.m_out.size() / 2;
  Put16(file, 1);
  Put16(file, 9);
  Put16(file, 0x0300);
  Put32(file, static_cast<std::uint32_t>(words));
  Put16(file, static_cast<int>(w.Objects()));
  Put32(file, static_cast<std::uint32_t>(w.m_largest));
  Put16(file, 0);
  file.insert(file.end(), w.m_out.begin(), w.m_out.end());
  return file;
}

BOOL CMetaFileDC::Close(const std::string& path, std::string* error)
{
  // The bytes are complete before the file is touched. The recording stays, so Close may be called
  // again, for instance with another path after a failure.
  const std::vector<BYTE> bytes = Bytes();
  try {
    WriteFileAtomically(std::filesystem::path(path), [&](CFile& f) {
      f.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    });
  } catch (const CFileException& e) {
    if (error) *error = e.GetErrorMessage().str();
    return FALSE;
  }
  return TRUE;
}
