/*
 * Turns GDI-style drawing calls into device-space shapes and hands them to a renderer. Logical
 * points pass through the mapping kept in the context's state, land on whole device pixels and
 * fill a Figure with an outline, an area or both, which renderFigure paints with the pen, brush,
 * raster mode and clip of the moment. While a path bracket is open, most of the figure calls add
 * to the stored path instead, to be stroked, filled or made a clip once it is closed. On a
 * surface, open batches hold back the report of touched pixels: the last EndBatch finishes the
 * queue and tells the handler once. Mapping, clip and selected objects sit in one state value,
 * which SaveDC copies and RestoreDC puts back.
 */
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QPainter>
#include <QPrinter>
#include <QPageLayout>
#include <QPageSize>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "platform/gfx/drawing_threads.h"
#include "platform/gfx/ellipse_run.h"
#include "platform/gfx/gfx_internal.h"
#include "platform/gfx/raster_image.h"
#include "platform/large_pages.h"

using namespace gfx_detail;

namespace gfx_detail {

// Logical to device: subtract the window origin, multiply by viewport over window extent, add the
// viewport origin. In MM_TWIPS at 96 dpi the extents are 14400 and 960 (-960 down), so a point at
// (1440, 1440) lands at (96, -96). The window extents must not be zero, which the setters see to.
QPointF DCImpl::toDevF(double x, double y) const {
  const double dx = (x - st.windowOrg.x()) * st.viewportExt.width() / st.windowExt.width() + st.viewportOrg.x();
  const double dy = (y - st.windowOrg.y()) * st.viewportExt.height() / st.windowExt.height() + st.viewportOrg.y();
  return {dx, dy};
}

QPoint DCImpl::toDev(int x, int y) const {
  // Device coordinates are kept within +-2^30 so that no later step overflows.
  const QPointF p = toDevF(x, y);
  // Rounds halves away from zero, as llround does, without the library
  // call: marks and rings place two corners each, by the ten thousand.
  auto round = [](double v) -> long long {
    // From 2^52 on a double has no fraction to round, so leaving those to the library costs
    // nothing in the usual range. The negated test also sends NaN this way, which must not reach
    // the cast below.
    if (!(std::abs(v) < 0x1p52)) return std::llround(v);
    long long t = static_cast<long long>(v);  // toward zero
    const double f = v - static_cast<double>(t);  // exact
    // For -2.5, t is -2 and f is -0.5, so the result is -3. Adding 0.5 and cutting off would
    // instead take the largest double below 0.5 up to 1.
    if (f >= 0.5) ++t;
    else if (f <= -0.5) --t;
    return t;
  };
  // The clamp works on the 64-bit value, before it is narrowed to int; narrowing first could wrap
  // a far point round to the other side.
  auto c = [&](double v) { return static_cast<int>(std::clamp(round(v), -(1LL << 30), 1LL << 30)); };
  return {c(p.x()), c(p.y())};
}

// The inverse of toDevF, with the two extents changing places. The result is left unrounded, and
// the callers round it to whole logical units themselves. It divides by the viewport extents,
// which is why neither may become zero.
QPointF DCImpl::toLogF(double x, double y) const {
  const double lx = (x - st.viewportOrg.x()) * st.windowExt.width() / st.viewportExt.width() + st.windowOrg.x();
  const double ly = (y - st.viewportOrg.y()) * st.windowExt.height() / st.viewportExt.height() + st.windowOrg.y();
  return {lx, ly};
}

// Device pixels per logical unit, with a sign: an axis that runs the other way, such as the
// vertical one of the metric modes, gives a negative scale. Code that needs a length, such as a
// pen width or a font height, takes the absolute value.
double DCImpl::scaleX() const { return static_cast<double>(st.viewportExt.width()) / st.windowExt.width(); }
double DCImpl::scaleY() const { return static_cast<double>(st.viewportExt.height()) / st.windowExt.height(); }

// Makes one logical unit equally long on both axes by shrinking the viewport extent of the axis
// with the larger scale; the window extents stay. A window of 100 x 100 in a viewport of 200 x 100
// has scales 2 and 1, so the viewport becomes 100 x 100. Signs are kept, so a mirrored axis stays
// mirrored.
void DCImpl::fixIsotropic() {
  if (st.mapMode != MM_ISOTROPIC) return;
  const double sx = std::abs(scaleX()), sy = std::abs(scaleY());
  if (sx > sy) {
    const int sign = st.viewportExt.width() < 0 ? -1 : 1;
    const int cx = static_cast<int>(std::lround(std::abs(static_cast<double>(st.windowExt.width())) * sy)) * sign;
    // An extent rounded down to nothing becomes one pixel with the old sign, since a zero would
    // make toLogF divide by zero.
    st.viewportExt.setWidth(cx == 0 ? sign : cx);
  } else if (sy > sx) {
    const int sign = st.viewportExt.height() < 0 ? -1 : 1;
    const int cy = static_cast<int>(std::lround(std::abs(static_cast<double>(st.windowExt.height())) * sx)) * sign;
    st.viewportExt.setHeight(cy == 0 ? sign : cy);
  }
}

// The area the context can address, tried in order: its pixels, the screen size of a display
// context, then the printable part of the printer's page moved to the origin. A context with none
// of these gets an empty rectangle, which GetClipBox and SelectClipPath take as no bound.
QRect DCImpl::deviceRect() const {
  if (hasPixels()) return img->rect();
  if (!screenSize.isEmpty()) return QRect(QPoint(0, 0), screenSize);
  if (printer) return QRect(QPoint(0, 0), printer->pageLayout().paintRectPixels(printer->resolution()).size());
  return {};
}

// Computed from the resolution, not asked of the device: 1920 pixels at 96 per inch give 1920 *
// 25.4 / 96 = 508 mm. The lower bound of 1 keeps a zero resolution from dividing.
int DCImpl::horzSizeMm() const {
  return static_cast<int>(std::lround(deviceRect().width() * 25.4 / std::max(1, logPixelsX)));
}
int DCImpl::vertSizeMm() const {
  return static_cast<int>(std::lround(deviceRect().height() * 25.4 / std::max(1, logPixelsY)));
}

// Follows up a change to the pixels of r: first it brings a monochrome bitmap back to two colours,
// then it reports the rectangle, or collects it while a batch is open.
void DCImpl::touchedElsewhere(const QRect& r) {
  if (r.isEmpty()) return;
  if (memory && bitmap && bitmap->mono && img) {
    // A monochrome bitmap keeps black or white only.
    const QRect area = r & img->rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(img->scanLine(y));
      for (int x = area.left(); x <= area.right(); ++x) {
        const QRgb c = line[x];
        // The weights add up to 100, so the sum runs from 0 to 25500 and the threshold is half of
        // that. A grey of 127 gives 12700 and turns black, one of 128 gives 12800 and turns white.
        const int lum = qRed(c) * 30 + qGreen(c) * 59 + qBlue(c) * 11;
        line[x] = lum >= 12750 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
      }
    }
  }
  if (!surface) return;
  // The depth counts open batches of every context on this surface, so a rectangle drawn through
  // one context may be reported when another closes the last batch.
  if (surface->queue.depth > 0) {
    // The union QRect's | gives (both of positive size), without a call for
    // every shape queued.
    QRect& all = surface->pendingTouched;
    // A null rectangle stands for nothing collected yet. It must be replaced and not joined, or
    // the union would stretch to the origin.
    if (all.isNull()) all = r;
    else
      all = QRect(QPoint(std::min(all.left(), r.left()), std::min(all.top(), r.top())),
                  QPoint(std::max(all.right(), r.right()), std::max(all.bottom(), r.bottom())));
    return;
  }
  if (!surface->handler) return;
  // QRect's right and bottom name the last pixel inside, while the handler's rectangle ends one
  // past it, hence the added 1.
  surface->handler(CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1));
}

}  // namespace gfx_detail

// ---- CSurface
CSurface::CSurface() : m_impl(std::make_unique<SurfaceImpl>()) {}
CSurface::~CSurface() = default;
CSize CSurface::GetSize() const {
  if (!m_impl->image) return {};
  return {m_impl->image->width(), m_impl->image->height()};
}
void CSurface::SetInvalidateHandler(std::function<void(const CRect&)> handler) {
  m_impl->handler = std::move(handler);
}

// Replaces whatever work was stored; an empty function clears it. DrawEllipses looks at it and
// then draws one by one, because running the work may change the picture under a run.
void CSurface::SetPendingWork(std::function<void()> work) { m_impl->pendingWork = std::move(work); }
bool CSurface::HasPendingWork() const { return static_cast<bool>(m_impl->pendingWork); }

// Shifts the picture by whole pixels and reports the whole surface. The strip laid bare keeps its
// old pixels until someone paints it. When the shift is as large as the picture in either
// direction nothing is moved, but the handler is still called.
void CSurface::Scroll(int dx, int dy) {
  QImage* img = m_impl->image;
  if (!img || img->isNull() || (dx == 0 && dy == 0)) return;
  // Queued drawing has to reach the pixels first; painted after the move it would land at its
  // unmoved place.
  m_impl->sync();
  const int w = img->width(), h = img->height();
  if (std::abs(dx) < w && std::abs(dy) < h) {
    // Four bytes a pixel, so the image must be of a 32-bit format. For a width of 10 and dx of -3,
    // 28 bytes move from column 3 to column 0.
    const int rowBytes = (w - std::abs(dx)) * 4;
    const int srcX = dx < 0 ? -dx : 0, dstX = dx > 0 ? dx : 0;
    auto moveRow = [&](int y) {
      const int from = y - dy;
      // With dy of 0 the source and the target lie in the same row and overlap, which memmove
      // allows and memcpy does not.
      std::memmove(img->scanLine(y) + dstX * 4, img->constScanLine(from) + srcX * 4, static_cast<std::size_t>(rowBytes));
    };
    // Rows are moved in the order that never reads a row already written.
    if (dy > 0) {
      // Moving down, the bottom row goes first: with dy of 1, row y takes row y - 1, which must
      // still hold its old pixels. Moving up or sideways the loop below runs from the top for the
      // same reason.
      for (int y = h - 1; y >= dy; --y) moveRow(y);
    } else {
      for (int y = 0; y < h + dy; ++y) moveRow(y);
    }
  }
  if (m_impl->handler) m_impl->handler(CRect(0, 0, w, h));
}

// ---- CDC basics
CDC::CDC() : d(std::make_unique<DCImpl>()) {
  // The implementation keeps a way back to its public object. The stock pen, brush and font fill
  // the state at once, so a selection made on a new context already has an old object to return.
  d->owner = this;
  d->st.pen = stockPen(BLACK_PEN);
  d->st.brush = stockBrush(WHITE_BRUSH);
  d->st.font = stockFont(SYSTEM_FONT);
}

CDC::~CDC() {
  while (d->batches > 0) EndBatch();
}

// Two counters go up together: this context's own, and the surface's, which all its contexts
// share. A context without a surface ignores batches altogether, so the calls can be made
// regardless of the target.
void CDC::BeginBatch() {
  if (!d->surface) return;
  ++d->batches;
  ++d->surface->queue.depth;
}

void CDC::EndBatch() {
  // The context's own counter keeps an unmatched call from ending a batch that another context
  // opened on the same surface.
  if (!d->surface || d->batches <= 0) return;
  --d->batches;
  SurfaceImpl& s = *d->surface;
  if (--s.queue.depth > 0) return;
  // Painting has to come before the report: the handler may read the picture, and the queue knows
  // what its runs touched after they are painted.
  s.sync();
  QRect r = s.pendingTouched;
  // Cleared before the handler runs, so drawing done by the handler starts a new union and does
  // not add to this one.
  s.pendingTouched = QRect();
  // Runs of rings report what they touched once painted.
  gfx_raster::Clip byRuns;
  if (s.queue.takeTouched(byRuns)) r |= QRect(byRuns.left, byRuns.top, byRuns.right - byRuns.left, byRuns.bottom - byRuns.top);
  if (!r.isEmpty() && s.handler) s.handler(CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1));
}

void SetDrawingThreads(int count) { gfx_detail::SetRasterThreads(count); }
int DrawingThreads() { return gfx_detail::RasterThreads(); }
void RunOnDrawingThreads(int count, const std::function<void(int)>& fn) { gfx_detail::ParallelFor(count, fn); }
void SetDrawingCacheBudget(std::size_t bytes) { gfx_detail::SetMaskCacheBudget(bytes); }
std::size_t DrawingCacheBytes() { return gfx_detail::MaskCacheBytes(); }

BOOL CDC::CreateCompatibleDC(CDC* dc) {
  // As in GDI, a new memory context starts with a monochrome bitmap of one black pixel, and stays
  // monochrome until another bitmap is selected. From the model context it takes the resolution
  // alone, not its colours, mapping or size.
  d->memory = true;
  d->printing = false;
  d->bitmap = std::make_shared<BitmapData>();
  d->bitmap->image = QImage(1, 1, QImage::Format_RGB32);
  d->bitmap->image.fill(qRgb(0, 0, 0));
  d->bitmap->mono = true;
  // img points into the bitmap that is held by the shared pointer, so the two must change
  // together, as they do in SelectObject too.
  d->img = &d->bitmap->image;
  if (dc) {
    d->logPixelsX = dc->d->logPixelsX;
    d->logPixelsY = dc->d->logPixelsY;
  }
  return TRUE;
}

// A context for measuring and not for drawing: it has no pixels, so deviceRect answers from the
// screen size. The size set here first stands in when there is no primary screen or its geometry
// is empty.
BOOL CDC::CreateDisplayDC() {
  ensureGuiApplication();
  d->memory = false;
  d->printing = false;
  d->img = nullptr;
  d->screenSize = QSize(1920, 1080);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    if (!screen->geometry().isEmpty()) d->screenSize = screen->geometry().size();
    const int dpi = static_cast<int>(std::lround(screen->logicalDotsPerInchX()));
    // The horizontal resolution is used for both axes, so a logical inch is as long across as
    // down.
    if (dpi > 0) d->logPixelsX = d->logPixelsY = dpi;
  }
  return TRUE;
}

// The palette is remembered so that the caller can select the old one back; RealizePalette maps no
// entries and reports 0.
CPalette* CDC::SelectPalette(CPalette* palette, BOOL) {
  CPalette* old = d->palette;
  d->palette = palette;
  return old;
}

UINT CDC::RealizePalette() { return 0; }

BOOL CDC::DeleteDC() {
  d->img = nullptr;
  d->bitmap.reset();
  d->surface = nullptr;
  return TRUE;
}

BOOL CDC::IsPrinting() const { return d->printing; }
bool CDC::HasSurface() const { return d->drawable(); }

CRect CDC::GetSurfaceRect() const {
  const QRect r = d->deviceRect();
  if (r.isEmpty()) return {};
  return CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

// ---- objects
namespace {
// Finds the object to hand back for data that is selected in the context. Data that still has its
// own wrapper gives that one; otherwise a new wrapper adopts the data and the context keeps it in
// temps. Callers must not delete such a pointer, nor use it after the context has let go of temps.
template <class W, class D>
W* wrapperFor(DCImpl& d, const std::shared_ptr<D>& data) {
  if (!data) return nullptr;
  if (data->owner) return static_cast<W*>(data->owner);
  auto w = std::make_unique<W>();
  // The state may hold its data as const, while a wrapper wants it changeable, so the const is
  // cast away here.
  w->adopt(std::const_pointer_cast<std::remove_const_t<D>>(data));
  W* raw = w.get();
  d.temps.push_back(std::move(w));
  return raw;
}
}  // namespace

// Puts the object's shared data in the state and returns what was selected before, for the caller
// to select back later. An object without data changes nothing and gives null. The state shares
// the data, not the wrapper, so the wrapper may go while its data stays selected.
CGdiObject* CDC::SelectObject(CGdiObject* object) {
  if (!object) return nullptr;
  switch (object->Kind()) {
    case GdiKind::Pen: {
      auto* p = static_cast<CPen*>(object);
      if (!p->data()) return nullptr;
      // The old wrapper is found before the state changes, while the state still refers to the old
      // data.
      CPen* old = wrapperFor<CPen>(*d, d->st.pen);
      // Paths drawn one after another mostly select the pen already there.
      if (d->st.pen != p->data()) d->st.pen = p->data();
      return old;
    }
    case GdiKind::Brush: {
      auto* b = static_cast<CBrush*>(object);
      if (!b->data()) return nullptr;
      CBrush* old = wrapperFor<CBrush>(*d, d->st.brush);
      if (d->st.brush != b->data()) d->st.brush = b->data();
      return old;
    }
    case GdiKind::Font: {
      auto* f = static_cast<CFont*>(object);
      if (!f->data()) return nullptr;
      CFont* old = wrapperFor<CFont>(*d, d->st.font);
      d->st.font = f->data();
      return old;
    }
    case GdiKind::Bitmap: {
      auto* b = static_cast<CBitmap*>(object);
      // Bitmaps go into memory contexts alone: a client or printer context has a target of its
      // own, which must not be swapped.
      if (!d->memory || !b->data()) return nullptr;
      CBitmap* old = wrapperFor<CBitmap>(*d, std::shared_ptr<BitmapData>(d->bitmap));
      d->bitmap = b->data();
      d->img = &d->bitmap->image;
      return old;
    }
    case GdiKind::Region:
      // A region is copied into the clip and is not held as a selected object, so there is no old
      // one to return. The overload that takes a CRgn reports the kind of clip instead.
      SelectClipRgn(static_cast<CRgn*>(object));
      return nullptr;
    default: return nullptr;
  }
}

// The cast down is sound because the general call returns an object of the same kind as the one
// given, or null, which the cast leaves null.
CPen* CDC::SelectObject(CPen* pen) { return static_cast<CPen*>(SelectObject(static_cast<CGdiObject*>(pen))); }
CBrush* CDC::SelectObject(CBrush* brush) { return static_cast<CBrush*>(SelectObject(static_cast<CGdiObject*>(brush))); }
CFont* CDC::SelectObject(CFont* font) { return static_cast<CFont*>(SelectObject(static_cast<CGdiObject*>(font))); }
CBitmap* CDC::SelectObject(CBitmap* bitmap) { return static_cast<CBitmap*>(SelectObject(static_cast<CGdiObject*>(bitmap))); }
int CDC::SelectObject(CRgn* region) { return SelectClipRgn(region); }

CGdiObject* CDC::SelectStockObject(int index) {
  // The three stock tables are asked in turn, and each is expected to give null for an index that
  // is not its own. An index none of them knows changes nothing and returns null.
  if (auto p = stockPen(index)) {
    CPen* old = wrapperFor<CPen>(*d, d->st.pen);
    d->st.pen = p;
    return old;
  }
  if (auto b = stockBrush(index)) {
    CBrush* old = wrapperFor<CBrush>(*d, d->st.brush);
    d->st.brush = b;
    return old;
  }
  if (auto f = stockFont(index)) {
    CFont* old = wrapperFor<CFont>(*d, d->st.font);
    d->st.font = f;
    return old;
  }
  return nullptr;
}

CPen* CDC::GetCurrentPen() { return wrapperFor<CPen>(*d, d->st.pen); }
CBrush* CDC::GetCurrentBrush() { return wrapperFor<CBrush>(*d, d->st.brush); }
CFont* CDC::GetCurrentFont() { return wrapperFor<CFont>(*d, d->st.font); }
CBitmap* CDC::GetCurrentBitmap() {
  return d->bitmap ? wrapperFor<CBitmap>(*d, std::shared_ptr<BitmapData>(d->bitmap)) : nullptr;
}

// Returns the level just saved, counted from 1, so that 0 can't be a valid level. The copy covers
// the state value; the open path, the selected bitmap and the batches lie outside it.
int CDC::SaveDC() {
  d->saved.push_back(d->st);
  return static_cast<int>(d->saved.size());
}

BOOL CDC::RestoreDC(int saved) {
  const int n = static_cast<int>(d->saved.size());
  // A negative argument counts back from the newest. With three levels saved, -1 means level 3 and
  // -3 means level 1; 0 and -4 are refused.
  const int level = saved < 0 ? n + saved + 1 : saved;
  if (level < 1 || level > n) return FALSE;
  d->st = d->saved[level - 1];
  // The restored level goes away together with all that were saved after it. Restoring level 1 of
  // 3 leaves nothing saved.
  d->saved.resize(level - 1);
  return TRUE;
}

// ---- attributes
int CDC::SetROP2(int rop) {
  if (rop < R2_BLACK || rop > R2_WHITE) return 0;
  // After the swap the parameter holds the former mode, which is what gets returned. The other
  // setters work in the same way, and 0 is free to mean failure because it is no valid mode.
  std::swap(rop, d->st.rop);
  return rop;
}
int CDC::GetROP2() const { return d->st.rop; }
COLORREF CDC::SetTextColor(COLORREF c) { std::swap(c, d->st.textColor); return c; }
COLORREF CDC::GetTextColor() const { return d->st.textColor; }
COLORREF CDC::SetBkColor(COLORREF c) { std::swap(c, d->st.bkColor); return c; }
COLORREF CDC::GetBkColor() const { return d->st.bkColor; }
int CDC::SetBkMode(int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  std::swap(mode, d->st.bkMode);
  return mode;
}
int CDC::GetBkMode() const { return d->st.bkMode; }
UINT CDC::SetTextAlign(UINT align) { std::swap(align, d->st.textAlign); return align; }
UINT CDC::GetTextAlign() const { return d->st.textAlign; }
int CDC::SetPolyFillMode(int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  std::swap(mode, d->st.fillMode);
  return mode;
}
int CDC::GetPolyFillMode() const { return d->st.fillMode; }
int CDC::SetStretchBltMode(int mode) {
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  std::swap(mode, d->st.stretchMode);
  return mode;
}
int CDC::GetStretchBltMode() const { return d->st.stretchMode; }
CPoint CDC::SetBrushOrg(int x, int y) {
  const QPoint old = d->st.brushOrg;
  d->st.brushOrg = QPoint(x, y);
  return {old.x(), old.y()};
}
CPoint CDC::GetBrushOrg() const { return {d->st.brushOrg.x(), d->st.brushOrg.y()}; }
BOOL CDC::SetMiterLimit(float limit, float* old) {
  // Written as a negation so that NaN, which compares false with everything, is refused along with
  // limits below 1. On refusal the caller's old value is left unwritten.
  if (!(limit >= 1.0f)) return FALSE;
  if (old) *old = d->st.miterLimit;
  d->st.miterLimit = limit;
  return TRUE;
}
float CDC::GetMiterLimit() const { return d->st.miterLimit; }
int CDC::SetArcDirection(int direction) {
  if (direction != AD_COUNTERCLOCKWISE && direction != AD_CLOCKWISE) return 0;
  std::swap(direction, d->st.arcDirection);
  return direction;
}
int CDC::GetArcDirection() const { return d->st.arcDirection; }
COLORREF CDC::GetNearestColor(COLORREF color) const {
  // Uses the weights and threshold of touchedElsewhere, so the colour foretold here is the one a
  // monochrome bitmap ends up with. Elsewhere the top byte is dropped and the colour is taken as
  // exact.
  if (d->bitmap && d->memory && d->bitmap->mono) {
    const int lum = GetRValue(color) * 30 + GetGValue(color) * 59 + GetBValue(color) * 11;
    return lum >= 12750 ? RGB(255, 255, 255) : RGB(0, 0, 0);
  }
  return color & 0xFFFFFF;
}

// ---- mapping
int CDC::SetMapMode(int mode) {
  // Sets the extents that belong to the mode and leaves both origins alone. MM_ANISOTROPIC falls
  // to the default branch and keeps the extents of the mode before it, as a starting point for the
  // caller's own.
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  const int old = d->st.mapMode;
  d->st.mapMode = mode;
  const int dx = d->logPixelsX, dy = d->logPixelsY;
  auto fixed = [&](int unitsPerInch10) {
    // unitsPerInch10: logical units per 10 inches
    d->st.windowExt = QSize(unitsPerInch10, unitsPerInch10);
    // Ten inches of device pixels, set against ten inches of logical units, keep both numbers
    // whole. The minus makes y grow upwards, as the metric, English and twips modes have it.
    // MM_LOMETRIC at 96 dpi sets 2540 units against 960 pixels.
    d->st.viewportExt = QSize(dx * 10, -dy * 10);
  };
  switch (mode) {
    case MM_TEXT: d->st.windowExt = QSize(1, 1); d->st.viewportExt = QSize(1, 1); break;
    case MM_LOMETRIC: fixed(2540); break;
    case MM_HIMETRIC: fixed(25400); break;
    case MM_LOENGLISH: fixed(1000); break;
    case MM_HIENGLISH: fixed(10000); break;
    case MM_TWIPS: fixed(14400); break;
    case MM_ISOTROPIC:
      // Coming from MM_ANISOTROPIC, the caller's extents are kept and merely evened out below;
      // from a fixed mode or MM_TEXT the mapping starts again at one to one.
      if (old != MM_ANISOTROPIC) { d->st.windowExt = QSize(1, 1); d->st.viewportExt = QSize(1, 1); }
      d->fixIsotropic();
      break;
    default: break;
  }
  return old;
}
int CDC::GetMapMode() const { return d->st.mapMode; }

CPoint CDC::SetWindowOrg(int x, int y) {
  const QPoint o = d->st.windowOrg;
  d->st.windowOrg = QPoint(x, y);
  return {o.x(), o.y()};
}
CPoint CDC::GetWindowOrg() const { return {d->st.windowOrg.x(), d->st.windowOrg.y()}; }
CSize CDC::SetWindowExt(int cx, int cy) {
  const QSize o = d->st.windowExt;
  // Zero is refused with an empty size, which no valid extent could be, since it would end up as a
  // divisor in toDevF.
  if (cx == 0 || cy == 0) return {};
  if (d->st.mapMode == MM_ISOTROPIC || d->st.mapMode == MM_ANISOTROPIC) {
    d->st.windowExt = QSize(cx, cy);
    // Refits the viewport to the new window. fixIsotropic shrinks the viewport and does not grow
    // it back, so the order of calls matters: set the window extent first, then the viewport, to
    // get the largest fit.
    d->fixIsotropic();
  }
  return {o.width(), o.height()};
}
CSize CDC::GetWindowExt() const { return {d->st.windowExt.width(), d->st.windowExt.height()}; }
CPoint CDC::SetViewportOrg(int x, int y) {
  const QPoint o = d->st.viewportOrg;
  d->st.viewportOrg = QPoint(x, y);
  return {o.x(), o.y()};
}
CPoint CDC::GetViewportOrg() const { return {d->st.viewportOrg.x(), d->st.viewportOrg.y()}; }
CSize CDC::SetViewportExt(int cx, int cy) {
  const QSize o = d->st.viewportExt;
  if (cx == 0 || cy == 0) return {};
  // In the modes with fixed extents the request is ignored, yet the extents in force are returned
  // just as on success.
  if (d->st.mapMode == MM_ISOTROPIC || d->st.mapMode == MM_ANISOTROPIC) {
    d->st.viewportExt = QSize(cx, cy);
    d->fixIsotropic();
  }
  return {o.width(), o.height()};
}
CSize CDC::GetViewportExt() const { return {d->st.viewportExt.width(), d->st.viewportExt.height()}; }
CSize CDC::ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom) {
  const QSize o = d->st.viewportExt;
  if (xDenom == 0 || yDenom == 0) return {o.width(), o.height()};
  // The product is taken in 64 bits and the quotient is cut toward zero. An extent of 3 scaled by
  // 1/4 gives 0, which SetViewportExt refuses, so the old extent then stays. What comes back is
  // the extent from before the call.
  SetViewportExt(static_cast<int>(static_cast<long long>(o.width()) * xNum / xDenom),
                 static_cast<int>(static_cast<long long>(o.height()) * yNum / yDenom));
  return {o.width(), o.height()};
}

CSize CDC::ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom) {
  const QSize o = d->st.windowExt;
  if (xDenom == 0 || yDenom == 0) return {o.width(), o.height()};
  SetWindowExt(static_cast<int>(static_cast<long long>(o.width()) * xNum / xDenom),
               static_cast<int>(static_cast<long long>(o.height()) * yNum / yDenom));
  return {o.width(), o.height()};
}

// The step is in device pixels here, as the viewport origin is; OffsetWindowOrg takes its step in
// logical units.
CPoint CDC::OffsetViewportOrg(int dx, int dy) {
  return SetViewportOrg(d->st.viewportOrg.x() + dx, d->st.viewportOrg.y() + dy);
}
CPoint CDC::OffsetWindowOrg(int dx, int dy) {
  return SetWindowOrg(d->st.windowOrg.x() + dx, d->st.windowOrg.y() + dy);
}

void CDC::LPtoDP(POINT* points, int count) const {
  // The loop condition also tests the pointer, so a null array does nothing whatever the count.
  for (int i = 0; points && i < count; ++i) {
    const QPoint p = d->toDev(points[i].x, points[i].y);
    points[i].x = p.x();
    points[i].y = p.y();
  }
}
void CDC::LPtoDP(RECT* r) const {
  if (!r) return;
  // A RECT is laid out as left, top, right, bottom, just like two POINTs in a row. The corners
  // aren't put in order afterwards: under a mirrored axis the top may come out larger than the
  // bottom.
  LPtoDP(reinterpret_cast<POINT*>(r), 2);
}
void CDC::DPtoLP(POINT* points, int count) const {
  for (int i = 0; points && i < count; ++i) {
    const QPointF p = d->toLogF(points[i].x, points[i].y);
    // Rounded to the nearest unit, so a point taken to the device and back need not return exactly
    // where one device pixel spans several logical units.
    points[i].x = static_cast<LONG>(std::lround(p.x()));
    points[i].y = static_cast<LONG>(std::lround(p.y()));
  }
}
void CDC::DPtoLP(RECT* r) const {
  if (!r) return;
  DPtoLP(reinterpret_cast<POINT*>(r), 2);
}

int CDC::GetDeviceCaps(int index) const {
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return d->printing ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZSIZE: return d->horzSizeMm();
    case VERTSIZE: return d->vertSizeMm();
    case HORZRES: return d->deviceRect().width();
    case VERTRES: return d->deviceRect().height();
    case BITSPIXEL: return (d->memory && d->bitmap && d->bitmap->mono) ? 1 : (d->printing ? 24 : 32);
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return 0x0001 | 0x0008 | 0x0800;  // bitblt, bitmap64, stretchblt
    case LOGPIXELSX: return d->logPixelsX;
    case LOGPIXELSY: return d->logPixelsY;
    case SIZEPALETTE: return 0;
    case PHYSICALWIDTH:
    case PHYSICALHEIGHT:
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: {
      // The full rectangle is the sheet and the paint rectangle its printable part, both in pixels
      // at the printer's resolution. The offsets are the distance from the sheet's corner to the
      // drawing origin. Without a printer all four are 0.
      if (!d->printer) return 0;
      const QPageLayout layout = d->printer->pageLayout();
      const int res = d->printer->resolution();
      const QRect full = layout.fullRectPixels(res);
      const QRect paint = layout.paintRectPixels(res);
      if (index == PHYSICALWIDTH) return full.width();
      if (index == PHYSICALHEIGHT) return full.height();
      if (index == PHYSICALOFFSETX) return paint.left();
      return paint.top();
    }
    default: return 0;
  }
}

// ---- figures
namespace {

// Adds a polyline (logical points) to a path in device pixel-centre units.
void addPolyline(const DCImpl& d, QPainterPath& path, const POINT* pts, int n, bool moveFirst) {
  for (int i = 0; i < n; ++i) {
    const QPoint p = d.toDev(pts[i].x, pts[i].y);
    // Without moveFirst the first point is joined by a line to the place where the path stands, so
    // the caller must have put a starting point there.
    if (i == 0 && moveFirst) path.moveTo(p);
    else path.lineTo(p);
  }
}

// Angle (degrees, counter-clockwise on the device) of a radial point on the
// ellipse of the rectangle, as the parameter of that ellipse.
double radialAngle(const QRectF& r, QPointF p) {
  // Dividing by the radii turns the ellipse into a circle, which is how arcTo counts its angles.
  // In a box of 200 x 100 the corner at the upper right gives atan2(1, 1) = 45 degrees, not the
  // 26.6 seen on the device. The tiny lower bound keeps a flat box from dividing by zero.
  const double rx = std::max(1e-9, r.width() / 2), ry = std::max(1e-9, r.height() / 2);
  const QPointF c = r.center();
  // Device y grows downwards, so it is negated to make the angle grow counter-clockwise.
  return std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx) * 180.0 / M_PI;
}

// Brings the difference into (0, 360] counter-clockwise or [-360, 0) clockwise. From 350 to 10
// that is 20 one way and -340 the other. Equal angles give a whole turn, not an empty arc, and the
// small tolerance lets angles that differ by rounding count as equal.
double sweepFor(double a0, double a1, int direction) {
  double sweep = a1 - a0;
  if (direction == AD_COUNTERCLOCKWISE) {
    while (sweep <= 1e-9) sweep += 360.0;
    while (sweep > 360.0) sweep -= 360.0;
  } else {
    while (sweep >= -1e-9) sweep -= 360.0;
    while (sweep < -360.0) sweep += 360.0;
  }
  return sweep;
}

}  // namespace

CPoint CDC::MoveTo(int x, int y) {
  const QPoint old = d->st.position;
  // The position is kept in logical units, so a later change of mapping moves the place where the
  // next line starts. A path, in contrast, stores the device point of this moment.
  d->st.position = QPoint(x, y);
  if (d->pathOpen) d->path.moveTo(d->toDev(x, y));
  return {old.x(), old.y()};
}

BOOL CDC::LineTo(int x, int y) {
  const POINT pts[2] = {{d->st.position.x(), d->st.position.y()}, {x, y}};
  d->st.position = QPoint(x, y);
  if (d->pathOpen) {
    // A MoveTo made before BeginPath isn't in the path, so the current position is added as its
    // start. Without it QPainterPath would begin the line at (0, 0).
    if (d->path.elementCount() == 0) d->path.moveTo(d->toDev(pts[0].x, pts[0].y));
    d->path.lineTo(d->toDev(x, y));
    return TRUE;
  }
  Figure f;
  addPolyline(*d, f.outline, pts, 2, true);
  f.hasOutline = true;
  renderFigure(*d, f, true, false);
  return TRUE;
}

CPoint CDC::GetCurrentPosition() const { return {d->st.position.x(), d->st.position.y()}; }

BOOL CDC::Polyline(const POINT* points, int count) {
  // Draws its points alone: the current position is neither read nor moved, unlike in PolylineTo.
  if (!points || count < 2) return FALSE;
  if (d->pathOpen) {
    addPolyline(*d, d->path, points, count, true);
    return TRUE;
  }
  Figure f;
  f.line.reserve(static_cast<std::size_t>(count));
  // A lone polyline goes to the renderer as a plain list of corners, flagged by useLine, which
  // spares building a toolkit path.
  for (int i = 0; i < count; ++i) f.line.push_back(d->toDev(points[i].x, points[i].y));
  f.useLine = true;
  f.hasOutline = true;
  renderFigure(*d, f, true, false);
  return TRUE;
}

BOOL CDC::PolylineTo(const POINT* points, int count) {
  if (!points || count < 1) return FALSE;
  std::vector<POINT> pts;
  // The current position goes in front as the first corner, so that even one point makes a line.
  pts.push_back(POINT{d->st.position.x(), d->st.position.y()});
  pts.insert(pts.end(), points, points + count);
  d->st.position = QPoint(points[count - 1].x, points[count - 1].y);
  if (d->pathOpen) {
    if (d->path.elementCount() == 0) d->path.moveTo(d->toDev(pts[0].x, pts[0].y));
    // Skips the added start: the path already stands there, or was just moved there if it was
    // empty.
    addPolyline(*d, d->path, pts.data() + 1, count, false);
    return TRUE;
  }
  Figure f;
  addPolyline(*d, f.outline, pts.data(), static_cast<int>(pts.size()), true);
  f.hasOutline = true;
  renderFigure(*d, f, true, false);
  return TRUE;
}

BOOL CDC::PolyPolyline(const POINT* points, const DWORD* counts, int polylines) {
  if (!points || !counts || polylines <= 0) return FALSE;
  // All counts are checked before anything is drawn or added, so a bad one can't leave half the
  // lines behind.
  for (int i = 0; i < polylines; ++i)
    if (counts[i] < 2) return FALSE;
  std::size_t at = 0;
  if (d->pathOpen) {
    for (int i = 0; i < polylines; ++i) {
      addPolyline(*d, d->path, points + at, static_cast<int>(counts[i]), true);
      at += counts[i];
    }
    return TRUE;
  }
  std::size_t total = 0;
  for (int i = 0; i < polylines; ++i) total += counts[i];
  // Where the mapping only moves the points (as in a view's client DC),
  // toDev's arithmetic is exact: the move is added straight.
  const auto& st = d->st;
  // Equal extents make the scale 1. The difference of two ints stays within 2^32, and with extents
  // of at most 2^20 the product stays within 2^52, which a double holds exactly; so toDev would
  // give the same whole number as the plain addition.
  const bool plainMove = st.viewportExt == st.windowExt && std::abs(st.windowExt.width()) <= (1 << 20) &&
                         std::abs(st.windowExt.height()) <= (1 << 20) && st.windowExt.width() != 0 &&
                         st.windowExt.height() != 0;
  const long long mx = static_cast<long long>(st.viewportOrg.x()) - st.windowOrg.x();
  const long long my = static_cast<long long>(st.viewportOrg.y()) - st.windowOrg.y();
  // The same limits as in toDev, so that both ways of placing a point agree for far ones as well.
  auto moved = [](long long v) { return static_cast<int>(std::clamp(v, -(1LL << 30), 1LL << 30)); };
  auto dev = [&](const POINT& p) {
    return plainMove ? QPoint(moved(p.x + mx), moved(p.y + my)) : d->toDev(p.x, p.y);
  };
  Figure f;
  // The outline mixed last, drawn again (feedback erased before it moves
  // on), lends its corners: they are compared, not copied.
  LastOutline& last = lastMixedOutline();
  // The starts leave out the first polyline, which begins at 0. Counts of 3 and 2 make a total of
  // 5 and a single start, 3. Sizes are compared first, so the loop below can index without going
  // out of range.
  bool same = last.valid && last.line.size() == total && last.starts.size() == static_cast<std::size_t>(polylines - 1);
  // k runs on through all polylines while j counts within one. The comparison ends at the first
  // start or corner that differs, so a changed outline usually costs little.
  for (std::size_t i = 0, k = 0; same && i < static_cast<std::size_t>(polylines); ++i) {
    if (i > 0 && last.starts[i - 1] != k) same = false;
    for (DWORD j = 0; same && j < counts[i]; ++j, ++k) same = dev(points[k]) == last.line[k];
  }
  // Otherwise the corners go into storage the thread keeps: feedback
  // outlines of many thousand corners are drawn and erased at every move
  // of a drag.
  thread_local std::vector<QPoint> spareLine;
  if (same) {
    f.line.swap(last.line);
    f.lineStarts.swap(last.starts);
    // The generation notes whose storage this is, for the check after drawing. The swaps leave the
    // last outline's vectors empty in the meantime.
    f.lentBy = last.generation;
  } else {
    // The device corners of every polyline in one list (as a lone polyline
    // has them), with where each starts: no toolkit path built. A pen that
    // mixes with what lies below makes this outline the last one mixed:
    // the last one's storage takes it.
    if (last.line.capacity() >= total && !destinationFree(d->st.rop) && d->st.rop != R2_NOP) {
      // Its corners are about to be overwritten, so it must stop counting as an outline to compare
      // with.
      last.valid = false;
      f.line.swap(last.line);
    } else {
      f.line.swap(spareLine);
    }
    f.line.clear();
    platform::ReserveToFill(f.line, total, total);
    f.lineStarts.reserve(static_cast<std::size_t>(polylines - 1));
    for (int i = 0; i < polylines; ++i) {
      if (i > 0) f.lineStarts.push_back(static_cast<std::uint32_t>(f.line.size()));
      for (DWORD k = 0; k < counts[i]; ++k) f.line.push_back(dev(points[at + k]));
      at += counts[i];
    }
  }
  f.useLine = true;
  f.hasOutline = true;
  renderFigure(*d, f, true, false);
  // Drawing may itself have recorded a new last outline. The storage goes back if the generation
  // is unchanged and both vectors are still empty; anything else would overwrite newer corners.
  if (f.lentBy != 0 && f.lentBy == last.generation && last.line.empty() && last.starts.empty()) {
    // Given back to the outline that lent them (still the last one).
    last.line.swap(f.line);
    last.starts.swap(f.lineStarts);
    return TRUE;
  }
  // The larger storage is kept for the next call, unless grown past some
  // 32 MB.
  if (f.line.capacity() > spareLine.capacity() && f.line.capacity() <= (std::size_t(1) << 22)) f.line.swap(spareLine);
  return TRUE;
}

namespace {
void addBeziers(const DCImpl& d, QPainterPath& path, const POINT* pts, int n) {
  // Each curve takes three points, two controls and an end, and starts where the path stands. One
  // or two points left over at the end are passed by.
  for (int i = 0; i + 2 < n; i += 3)
    path.cubicTo(d.toDev(pts[i].x, pts[i].y), d.toDev(pts[i + 1].x, pts[i + 1].y),
                 d.toDev(pts[i + 2].x, pts[i + 2].y));
}
}  // namespace

BOOL CDC::PolyBezier(const POINT* points, int count) {
  // One starting point and three for each curve: 4, 7, 10 and so on. The current position plays no
  // part; PolyBezierTo starts from it and therefore takes multiples of three.
  if (!points || count < 4 || (count - 1) % 3 != 0) return FALSE;
  Figure f;
  // One reference serves both cases: the open path, or the outline of a figure drawn at once.
  QPainterPath& path = d->pathOpen ? d->path : f.outline;
  path.moveTo(d->toDev(points[0].x, points[0].y));
  addBeziers(*d, path, points + 1, count - 1);
  if (d->pathOpen) return TRUE;
  f.hasOutline = true;
  renderFigure(*d, f, true, false);
  return TRUE;
}

BOOL CDC::PolyBezierTo(const POINT* points, int count) {
  if (!points || count < 3 || count % 3 != 0) return FALSE;
  Figure f;
  QPainterPath& path = d->pathOpen ? d->path : f.outline;
  // A new figure always needs its start. An open path gets one if it is still empty; otherwise the
  // curves continue from its last point, even if that isn't the current position.
  if (!d->pathOpen || path.elementCount() == 0) path.moveTo(d->toDev(d->st.position.x(), d->st.position.y()));
  addBeziers(*d, path, points, count);
  d->st.position = QPoint(points[count - 1].x, points[count - 1].y);
  if (d->pathOpen) return TRUE;
  f.hasOutline = true;
  renderFigure(*d, f, true, false);
  return TRUE;
}

BOOL CDC::PolyDraw(const POINT* points, const BYTE* kinds, int count) {
  if (!points || !kinds || count < 0) return FALSE;
  // Validate first: a Bezier takes three points.
  for (int i = 0; i < count;) {
    const BYTE k = kinds[i] & ~PT_CLOSEFIGURE;
    if (k == PT_BEZIERTO) {
      // The range is tested first, so that the next two kinds are read only if they exist. All of
      // the array is checked before the path or the position changes.
      if (i + 2 >= count || (kinds[i + 1] & ~PT_CLOSEFIGURE) != PT_BEZIERTO ||
          (kinds[i + 2] & ~PT_CLOSEFIGURE) != PT_BEZIERTO)
        return FALSE;
      i += 3;
    } else if (k == PT_MOVETO || k == PT_LINETO) {
      ++i;
    } else {
      return FALSE;
    }
  }
  Figure f;
  QPainterPath& path = d->pathOpen ? d->path : f.outline;
  QPoint pos = d->st.position;
  if (path.elementCount() == 0 || !d->pathOpen) path.moveTo(d->toDev(pos.x(), pos.y()));
  // Kept in logical units beside the path, because a closed figure sets the current position back
  // to it.
  QPoint figureStart = pos;
  for (int i = 0; i < count;) {
    const BYTE k = kinds[i] & ~PT_CLOSEFIGURE;
    int last = i;
    if (k == PT_MOVETO) {
      path.moveTo(d->toDev(points[i].x, points[i].y));
      figureStart = QPoint(points[i].x, points[i].y);
      ++i;
    } else if (k == PT_LINETO) {
      path.lineTo(d->toDev(points[i].x, points[i].y));
      ++i;
    } else {
      addBeziers(*d, path, points + i, 3);
      last = i + 2;
      i += 3;
    }
    pos = QPoint(points[last].x, points[last].y);
    // For a curve the close flag is looked at on its third point; the flag on either control point
    // has no effect.
    if (kinds[last] & PT_CLOSEFIGURE) {
      path.closeSubpath();
      pos = figureStart;
      // The path is moved to the figure's start explicitly, so that the next line or curve goes on
      // from there, in step with pos.
      path.moveTo(d->toDev(pos.x(), pos.y()));
    }
  }
  d->st.position = pos;
  if (d->pathOpen) return TRUE;
  // Even closed figures are stroked and not filled here.
  f.hasOutline = true;
  renderFigure(*d, f, true, false);
  return TRUE;
}

BOOL CDC::Polygon(const POINT* points, int count) {
  if (!points || count < 2) return FALSE;
  Figure f;
  QPainterPath& path = d->pathOpen ? d->path : f.outline;
  addPolyline(*d, path, points, count, true);
  path.closeSubpath();
  if (d->pathOpen) return TRUE;
  // The outline is copied, so pen and brush work from the same corners. Rectangle and Ellipse, in
  // contrast, fill a box one pixel larger than the one they stroke.
  f.area = f.outline;
  f.hasArea = f.hasOutline = true;
  renderFigure(*d, f, true, true);
  return TRUE;
}

BOOL CDC::PolyPolygon(const POINT* points, const INT* counts, int polygons) {
  if (!points || !counts || polygons <= 0) return FALSE;
  for (int i = 0; i < polygons; ++i)
    if (counts[i] < 2) return FALSE;
  Figure f;
  QPainterPath& path = d->pathOpen ? d->path : f.outline;
  std::size_t at = 0;
  // All polygons go into one path and are drawn as one figure, so where they overlap the area is
  // decided for them together. Drawn singly, an inner polygon could not leave a hole in an outer
  // one.
  for (int i = 0; i < polygons; ++i) {
    addPolyline(*d, path, points + at, counts[i], true);
    path.closeSubpath();
    at += static_cast<std::size_t>(counts[i]);
  }
  if (d->pathOpen) return TRUE;
  f.area = f.outline;
  f.hasArea = f.hasOutline = true;
  renderFigure(*d, f, true, true);
  return TRUE;
}

namespace {
// Device rectangle of two logical corners, in order.
QRect devRect(const DCImpl& d, int x1, int y1, int x2, int y2) {
  // The corners may come in any order, and a mirrored axis swaps them again, so the smaller and
  // larger of each coordinate are picked after mapping, not before.
  const QPoint a = d.toDev(x1, y1), b = d.toDev(x2, y2);
  return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
               QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
  // note: QRect(p1, p2) is inclusive; callers use left/top and right/bottom as
  // the exclusive corners
}

// Inset of an inside-frame wide pen.
double insideFrameInset(const DCImpl& d) {
  if (!d.st.pen) return 0;
  const PenInfo& p = d.st.pen->info;
  if (p.dash() != PS_INSIDEFRAME) return 0;
  // A pen 5 pixels wide reaches 2 to each side of its line, so the outline moves in by (5 - 1) / 2
  // = 2 to stay within the box. Pens under 1.5 pixels count as thin and need no inset.
  const double w = p.width * std::abs(d.scaleX());
  return w >= 1.5 ? (w - 1) / 2.0 : 0;
}

bool nullPen(const DCImpl& d) { return !d.st.pen || d.st.pen->info.dash() == PS_NULL; }
}  // namespace

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) {
  const QRect r = devRect(*d, x1, y1, x2, y2);
  const int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();  // rr, b exclusive
  if (rr <= l || b <= t) return TRUE;
  Figure f;
  const double in = insideFrameInset(*d);
  // The outline runs through pixel centres, so it ends on the last pixel inside. A box from 0 to
  // 10 gives a line from 0 to 9. The lower bound of 0 keeps an inset wider than the box from
  // turning it inside out.
  const QRectF centre(l + in, t + in, std::max(0.0, rr - 1 - l - 2 * in), std::max(0.0, b - 1 - t - 2 * in));
  if (d->pathOpen) {
    d->path.addRect(centre);
    return TRUE;
  }
  f.outline.addRect(centre);
  f.hasOutline = true;
  // As in GDI, a rectangle without a pen comes out one pixel smaller on the right and at the
  // bottom: the box from 0 to 10 fills 9 x 9 pixels and not 10 x 10.
  if (nullPen(*d)) f.area.addRect(QRectF(l, t, static_cast<double>(rr) - l - 1, static_cast<double>(b) - t - 1));
  else f.area.addRect(QRectF(l, t, static_cast<double>(rr) - l, static_cast<double>(b) - t));
  f.hasArea = true;
  renderFigure(*d, f, true, true);
  return TRUE;
}

namespace {

// The outline of a small ellipse with a one-pixel pen, as the pixel tracer
// sees it: the corners of the flattened outline of the ellipse over
// (0, 0, w, h), rounded. Whole-pixel moves move the corners alike, so marks
// and handles drawn by the thousand share one flattening per size. Empty
// when the size is not kept.
constexpr int kKeptEllipseSize = 64;

// Each thread keeps its own table, so no lock is needed. It has 65 x 65 slots, which are filled at
// first use. The outer vector isn't resized afterwards, so a returned reference stays good while
// the thread lives.
const std::vector<QPoint>& SmallEllipseCorners(int w, int h) {
  static const std::vector<QPoint> none;
  if (w < 0 || h < 0 || w > kKeptEllipseSize || h > kKeptEllipseSize) return none;
  thread_local std::vector<std::vector<QPoint>> kept((kKeptEllipseSize + 1) * (kKeptEllipseSize + 1));
  std::vector<QPoint>& corners = kept[static_cast<std::size_t>(h) * (kKeptEllipseSize + 1) + w];
  if (corners.empty()) {
    QPainterPath p;
    p.addEllipse(QRectF(0, 0, w, h));
    const QList<QPolygonF> polys = p.toSubpathPolygons();
    // A shape that doesn't flatten to a single polygon isn't kept; the empty answer sends the
    // caller to the toolkit path.
    if (polys.size() != 1) return none;
    for (const QPointF& q : polys.front()) corners.emplace_back(std::lround(q.x()), std::lround(q.y()));
  }
  return corners;
}

}  // namespace

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2) {
  const QRect r = devRect(*d, x1, y1, x2, y2);
  const int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
  if (rr <= l || b <= t) return TRUE;
  const double in = insideFrameInset(*d);
  const QRectF centre(l + in, t + in, std::max(0.0, rr - 1 - l - 2 * in), std::max(0.0, b - 1 - t - 2 * in));
  if (d->pathOpen) {
    d->path.addEllipse(centre);
    return TRUE;
  }
  Figure f;
  // A small ellipse with a one-pixel pen, drawn on pixels at a place of
  // positive coordinates, takes its outline's corners from those kept.
  const bool thin = d->st.pen && d->st.pen->info.width * std::abs(d->scaleX()) < 1.5;
  // The early way out applies to drawing on pixels. The box is held against the picture and the
  // bounds of the clip, and a miss still counts as success.
  if (thin && !d->hasPainter() && d->hasPixels()) {
    // A thin ellipse leaves nothing beyond a pixel around its box: one wholly
    // outside the picture or the clip is done before any tracing.
    RECT clip{0, 0, d->img->width(), d->img->height()};
    if (d->st.clip) {
      const RECT c = d->st.clip->bounds();
      clip = RECT{std::max(clip.left, c.left), std::max(clip.top, c.top), std::min(clip.right, c.right),
                  std::min(clip.bottom, c.bottom)};
    }
    if (rr + 1 <= clip.left || b + 1 <= clip.top || l - 1 >= clip.right || t - 1 >= clip.bottom) return TRUE;
  }
  const std::vector<QPoint>* kept = nullptr;
  // Corners rounded at the origin can be moved to places that aren't negative without a
  // difference. A corner at 2.5 is kept as 3; moved by 10 it is 13, as 12.5 rounds. Moved by -5 it
  // would be -2, while -2.5 rounds to -3.
  if (thin && !d->hasPainter() && in == 0 && l >= 0 && t >= 0) kept = &SmallEllipseCorners(rr - 1 - l, b - 1 - t);
  const bool brushed = d->st.brush && d->st.brush->info.style != BS_NULL;
  if (kept && !kept->empty() && !brushed) {
    // Rings and handles drawn by the thousand while a batch is open go into
    // the queue from their kept corners, without placing them.
    f.useLine = true;
    // Width and height folded into one number, the same as the slot in the table of kept corners:
    // an outline of 9 by 9 has 9 * 65 + 9 = 594. DrawEllipses builds it alike, so both name the
    // same shape.
    f.keptShape = (b - 1 - t) * (kKeptEllipseSize + 1) + (rr - 1 - l);
    f.keptBox = QRect(l, t, rr - l, b - t);
    f.hasOutline = f.hasArea = true;
    // If the queue doesn't take the ring, control falls through and the figure is filled in the
    // ordinary way, from the moved corners.
    if (queueKeptTrace(*d, f, true, true, kept)) return TRUE;
  }
  // The moved corners go into storage the thread keeps: rings and handles
  // are drawn by the thousand.
  thread_local std::vector<QPoint> spareLine;
  if (kept && !kept->empty()) {
    f.line.swap(spareLine);
    f.line.clear();
    f.line.reserve(kept->size());
    for (const QPoint& q : *kept) f.line.emplace_back(q.x() + l, q.y() + t);
    f.useLine = true;
    f.keptShape = (b - 1 - t) * (kKeptEllipseSize + 1) + (rr - 1 - l);
    f.keptBox = QRect(l, t, rr - l, b - t);
  } else {
    f.outline.addEllipse(centre);
  }
  // The area only matters to a brush.
  if (d->st.brush && d->st.brush->info.style != BS_NULL) f.area.addEllipse(QRectF(l, t, static_cast<double>(rr) - l, static_cast<double>(b) - t));
  f.hasOutline = f.hasArea = true;
  renderFigure(*d, f, true, true);
  // The storage taken above returns to the thread's spare with its capacity, so later rings need
  // no allocation.
  if (f.keptShape >= 0) f.line.swap(spareLine);
  return TRUE;
}

// Draws the boxes in order as repeated calls of Ellipse would, but checks the context once and
// queues thin unfilled rings in runs. Whatever a run can't take goes through Ellipse itself, which
// sets the standard for the result.
void DrawEllipses(CDC* dc, const RECT* boxes, std::size_t count) {
  if (!dc || !boxes) return;
  auto oneByOne = [&](std::size_t from) {
    for (std::size_t i = from; i < count; ++i) dc->Ellipse(boxes[i].left, boxes[i].top, boxes[i].right, boxes[i].bottom);
  };
  // Contexts of our own kinds only: another kind may draw an ellipse its
  // own way.
  const std::type_info& kind = typeid(*dc);
  if (kind != typeid(CDC) && kind != typeid(CClientDC) && kind != typeid(CPaintDC)) return oneByOne(0);
  DCImpl& d = *dc->impl();
  // What CDC::Ellipse checks of the context for a thin ring queued from
  // its kept corners, once.
  const bool thin = d.st.pen && d.st.pen->info.width * std::abs(d.scaleX()) < 1.5;
  const bool brushed = d.st.brush && d.st.brush->info.style != BS_NULL;
  // These conditions hold for the whole call, so one that fails sends every box the slow way. An
  // open path, a wide pen, a brush or a painter each need more than a kept ring.
  if (d.pathOpen || !thin || brushed || d.hasPainter() || !d.hasPixels() || insideFrameInset(d) != 0)
    return oneByOne(0);
  // The surface's owner brings its picture up to date at the first
  // drawing: one by one then, as the picture may change under the run.
  if (d.surface && d.surface->pendingWork) return oneByOne(0);
  KeptTraceRun run(d, true);
  if (!run.usable()) return oneByOne(0);
  RECT clip{0, 0, d.img->width(), d.img->height()};
  if (d.st.clip) {
    const RECT c = d.st.clip->bounds();
    clip = RECT{std::max(clip.left, c.left), std::max(clip.top, c.top), std::min(clip.right, c.right),
                std::min(clip.bottom, c.bottom)};
  }
  // Under equal extents a logical unit is a device pixel: the mapping is a
  // move, exact in whole numbers (the extents small enough for the scaling
  // there and back to be exact too).
  const QSize ext = d.st.windowExt;
  // The same test as in PolyPolyline: equal, nonzero and small extents leave a pure move that
  // whole numbers carry exactly.
  const bool moveOnly = ext == d.st.viewportExt && std::abs(ext.width()) <= (1 << 20) &&
                        std::abs(ext.height()) <= (1 << 20) && ext.width() != 0 && ext.height() != 0;
  const long long moveX = static_cast<long long>(d.st.viewportOrg.x()) - d.st.windowOrg.x();
  const long long moveY = static_cast<long long>(d.st.viewportOrg.y()) - d.st.windowOrg.y();
  auto place = [](long long v) { return static_cast<int>(std::clamp(v, -(1LL << 30), 1LL << 30)); };
  static const std::vector<QPoint> noLine;
  // Once a ring of each size at hand is added, the next rings of those
  // sizes are appended in a few steps: their area is gathered by the
  // painting threads.
  // They are gathered a few at a time, then added together.
  KeptTraceRun::Steady steady{};
  bool isSteady = false;
  constexpr int kGathered = 256;
  StampRun::Placed gathered[kGathered];
  int inGathered = 0;
  // Many rings are queued a piece at a time, each painted behind while the
  // next is gathered: the flush is left the last piece to paint.
  constexpr std::size_t kPiece = 4096;
  if (moveOnly) run.makeRoom(std::min(count, kPiece));
  std::size_t i = 0;
  auto addGathered = [&] {
    if (inGathered == 0) return;
    // The last argument tells how many rings may still follow, up to one piece.
    run.appendKnown(gathered, static_cast<std::size_t>(inGathered), std::min(count - i, kPiece));
    inGathered = 0;
    if (run.added() >= kPiece) {
      // The next ring starts the next piece the longer way, which finds
      // its trace's place there.
      run.queueAdded();
      isSteady = false;
    }
  };
  for (; i < count; ++i) {
    const RECT& box = boxes[i];
    if (isSteady) {
      // Within these bounds no corner is clamped below: the box is the one
      // found there.
      const long long x1 = box.left + moveX, x2 = box.right + moveX, y1 = box.top + moveY, y2 = box.bottom + moveY;
      // The corners are put in order here because a box may be given backwards, as devRect allows.
      const long long l = std::min(x1, x2), rr = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
      const long long w = rr - 1 - l, h = b - 1 - t;
      if (l >= 0 && t >= 0 && w >= 0 && h >= 0 && w <= kKeptEllipseSize && h <= kKeptEllipseSize &&
          rr + 1 > clip.left && b + 1 > clip.top && l - 1 < clip.right && t - 1 < clip.bottom) {
        const int shape = static_cast<int>(h) * (kKeptEllipseSize + 1) + static_cast<int>(w);
        // Two shapes are held ready at a time. A ring of another size leaves the quick way and is
        // placed by the longer one below.
        const int slot = shape == steady.shape[0] ? 0 : shape == steady.shape[1] ? 1 : -1;
        if (slot >= 0) {
          gathered[inGathered++] = StampRun::Placed{static_cast<int>(l), static_cast<int>(t), steady.trace[slot]};
          if (inGathered == kGathered) addGathered();
          continue;
        }
      }
      // Rings gathered so far must go in before this one, or rings that overlap would be painted
      // out of order.
      addGathered();
    }
    int l, t, rr, b;
    if (moveOnly) {
      const int x1 = place(box.left + moveX), x2 = place(box.right + moveX);
      const int y1 = place(box.top + moveY), y2 = place(box.bottom + moveY);
      l = std::min(x1, x2), rr = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
    } else {
      const QRect r = devRect(d, box.left, box.top, box.right, box.bottom);
      l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
    }
    if (rr <= l || b <= t) continue;
    // Nothing beyond a pixel around its box: wholly outside, nothing to do.
    if (rr + 1 <= clip.left || b + 1 <= clip.top || l - 1 >= clip.right || t - 1 >= clip.bottom) continue;
    const int w = rr - 1 - l, h = b - 1 - t;
    // w and h can't be negative here, since empty boxes were passed over above. The other limits
    // are those that Ellipse sets for its kept corners.
    const bool kept = l >= 0 && t >= 0 && w <= kKeptEllipseSize && h <= kKeptEllipseSize;
    const int shape = kept ? h * (kKeptEllipseSize + 1) + w : -1;
    // The corners are read only for a size whose trace is not at hand.
    const int slot = kept ? run.knownSlot(shape) : -1;
    if (slot >= 0 && run.addKnown(slot, l, t, rr - l, b - t)) {
      if (moveOnly) isSteady = run.steady(steady);
      continue;
    }
    const bool known = slot >= 0;
    // Corners are looked up for a shape the run doesn't know yet. A known shape passes the empty
    // list, as its trace is already at hand.
    const std::vector<QPoint>& corners = kept && !known ? SmallEllipseCorners(w, h) : noLine;
    if ((!known && corners.empty()) || !run.add(shape, QRect(l, t, rr - l, b - t), corners, true)) {
      // The rings added so far are queued first, so that the one drawn by Ellipse comes after
      // them. Ellipse works on the same context, hence the reread before the run goes on.
      run.queueAdded();
      dc->Ellipse(box.left, box.top, box.right, box.bottom);
      run.reread();
    }
    isSteady = moveOnly && run.steady(steady);
  }
  // A last group of fewer than 256 rings is still waiting when the loop ends.
  addGathered();
}

namespace {
enum class ArcKind { Arc, Pie, Chord };

void arcFigure(DCImpl& d, ArcKind kind, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  const QRect r = devRect(d, x1, y1, x2, y2);
  const int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
  if (rr <= l || b <= t) return;
  // Two boxes for one shape: the pen follows pixel centres and ends one pixel earlier, while the
  // fill covers the full box.
  const QRectF centre(l, t, rr - 1 - l, b - 1 - t);
  const QRectF edge(l, t, rr - l, b - t);
  // The radial points are mapped without rounding. They serve just for their direction, and
  // rounding one near the centre could turn the angle a good deal.
  const QPointF s = d.toDevF(x3, y3), e = d.toDevF(x4, y4);
  // Radials are taken from the centre of the rectangle (same in both conventions
  // up to half a pixel).
  const double a0 = radialAngle(edge, s);
  const double a1 = radialAngle(edge, e);
  const double sweep = sweepFor(a0, a1, d.st.arcDirection);
  auto build = [&](QPainterPath& p, const QRectF& rect, bool startNew) {
    // A scratch path finds the point where the arc starts, without leaving a move in the real one.
    QPainterPath arc;
    arc.arcMoveTo(rect, a0);
    const QPointF start = arc.currentPosition();
    if (kind == ArcKind::Pie) {
      p.moveTo(rect.center());
      p.lineTo(start);
    } else if (startNew) {
      p.moveTo(start);
    }
    p.arcTo(rect, a0, sweep);
    // Closing draws the straight side: back to the centre for a pie, from end to start for a
    // chord. A plain arc stays open and gets no area.
    if (kind != ArcKind::Arc) p.closeSubpath();
  };
  Figure f;
  if (d.pathOpen) {
    build(d.path, centre, true);
    return;
  }
  build(f.outline, centre, true);
  f.hasOutline = true;
  if (kind != ArcKind::Arc) {
    build(f.area, edge, true);
    f.hasArea = true;
  }
  renderFigure(d, f, true, kind != ArcKind::Arc);
}
}  // namespace

BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  arcFigure(*d, ArcKind::Arc, x1, y1, x2, y2, x3, y3, x4, y4);
  return TRUE;
}
BOOL CDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  arcFigure(*d, ArcKind::Pie, x1, y1, x2, y2, x3, y3, x4, y4);
  return TRUE;
}
BOOL CDC::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  arcFigure(*d, ArcKind::Chord, x1, y1, x2, y2, x3, y3, x4, y4);
  return TRUE;
}

void CDC::FillRect(const RECT* rect, CBrush* brush) {
  if (!rect || !brush || !brush->data()) return;
  const QRect r = devRect(*d, rect->left, rect->top, rect->right, rect->bottom);
  Figure f;
  f.area.addRect(QRectF(r.left(), r.top(), r.right() - r.left(), r.bottom() - r.top()));
  f.hasArea = true;
  // The brush and raster mode of the state are swapped for this one drawing and put back after it,
  // because renderFigure reads them from there. The saved pointer keeps the old brush alive
  // meanwhile. The pen isn't used, and an open path isn't added to.
  auto savedBrush = d->st.brush;
  const int savedRop = d->st.rop;
  d->st.brush = brush->data();
  d->st.rop = R2_COPYPEN;
  renderFigure(*d, f, false, true);
  d->st.brush = savedBrush;
  d->st.rop = savedRop;
}

void CDC::FillSolidRect(const RECT* rect, COLORREF color) {
  if (!rect) return;
  CBrush b(color);
  FillRect(rect, &b);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
  const RECT r{x, y, x + cx, y + cy};
  FillSolidRect(&r, color);
}

void CDC::FrameRect(const RECT* rect, CBrush* brush) {
  if (!rect || !brush) return;
  // Top and bottom take the corners, and the sides run between them. For 0, 0, 5, 4 the rows are 0
  // and 3, and the sides cover rows 1 and 2. The sides are one logical unit thick, not one pixel.
  const RECT sides[4] = {{rect->left, rect->top, rect->right, rect->top + 1},
                         {rect->left, rect->bottom - 1, rect->right, rect->bottom},
                         {rect->left, rect->top + 1, rect->left + 1, rect->bottom - 1},
                         {rect->right - 1, rect->top + 1, rect->right, rect->bottom - 1}};
  for (const RECT& s : sides)
    if (s.right > s.left && s.bottom > s.top) FillRect(&s, brush);
}

void CDC::InvertRect(const RECT* rect) {
  if (!rect) return;
  const QRect r = devRect(*d, rect->left, rect->top, rect->right, rect->bottom);
  // R2_NOT flips what is there, so a second call with the same rectangle restores it. The colour
  // given plays no part in that operation.
  fillRegionWithColor(*d, Region::FromRect(r.left(), r.top(), r.right(), r.bottom()), 0, R2_NOT);
}

void CDC::DrawFocusRect(const RECT* rect) {
  if (!rect || !d->hasPixels()) return;
  const QRect r = devRect(*d, rect->left, rect->top, rect->right, rect->bottom);
  if (r.right() <= r.left() || r.bottom() <= r.top()) return;
  // Every other pixel along the frame, each once.
  std::vector<std::pair<int, int>> pixels;
  auto add = [&](int x, int y) {
    // Even and odd are counted from the device origin, not from the rectangle's corner, so the
    // same frame drawn again meets the same pixels and vanishes.
    if (((x + y) & 1) == 0) pixels.emplace_back(x, y);
  };
  const int l = r.left(), t = r.top(), rr = r.right() - 1, b = r.bottom() - 1;
  // On a frame one pixel high or wide both sides are the same line. The tests against b and rr
  // keep a pixel from being listed twice.
  for (int x = l; x <= rr; ++x) { add(x, t); if (b != t) add(x, b); }
  for (int y = t + 1; y < b; ++y) { add(l, y); if (rr != l) add(rr, y); }
  fillRegionWithColor(*d, Region::FromPixels(std::move(pixels)), 0, R2_NOT);
}

BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight) {
  const QRect r = devRect(*d, x1, y1, x2, y2);
  const int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
  if (rr <= l || b <= t) return TRUE;
  // The corner sizes are the full width and height of the rounding ellipse in logical units, so
  // they are halved into radii. A mirrored axis would make them negative without the absolute
  // value.
  const double rx = std::abs(cornerWidth * d->scaleX()) / 2.0, ry = std::abs(cornerHeight * d->scaleY()) / 2.0;
  Figure f;
  QPainterPath& outline = d->pathOpen ? d->path : f.outline;
  outline.addRoundedRect(QRectF(l, t, rr - 1 - l, b - 1 - t), rx, ry);
  if (d->pathOpen) return TRUE;
  f.area.addRoundedRect(QRectF(l, t, static_cast<double>(rr) - l, static_cast<double>(b) - t), rx, ry);
  f.hasArea = f.hasOutline = true;
  renderFigure(*d, f, true, true);
  return TRUE;
}

BOOL CDC::FillRgn(CRgn* region, CBrush* brush) {
  if (!region || !region->region() || !brush || !brush->data()) return FALSE;
  if (!d->hasPixels() && !d->hasPainter()) return TRUE;
  Figure f;
  // A region is already in device pixels, so its rectangles go in without the mapping.
  for (const RECT& r : region->region()->rects()) f.area.addRect(QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top));
  f.area.setFillRule(Qt::WindingFill);
  f.hasArea = true;
  auto savedBrush = d->st.brush;
  const int savedFill = d->st.fillMode;
  d->st.brush = brush->data();
  // Fills by winding, whatever mode the context has, so that the region's rectangles join into one
  // area; the caller's mode comes back below.
  d->st.fillMode = WINDING;
  renderFigure(*d, f, false, true);
  d->st.brush = savedBrush;
  d->st.fillMode = savedFill;
  return TRUE;
}

BOOL CDC::InvertRgn(CRgn* region) {
  if (!region || !region->region()) return FALSE;
  fillRegionWithColor(*d, *region->region(), 0, R2_NOT);
  return TRUE;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
  // Queued drawing is finished first, or it would be painted over this pixel although it was asked
  // for earlier.
  d->sync();
  const QPoint p = d->toDev(x, y);
  if (d->hasPainter()) {
    d->painter->fillRect(QRect(p, QSize(1, 1)), toQColor(color));
    return color & 0xFFFFFF;
  }
  if (!d->hasPixels() || !d->img->valid(p)) return CLR_INVALID;
  if (d->st.clip && !d->st.clip->contains(p.x(), p.y())) return CLR_INVALID;
  d->img->setPixel(p, qRgb(GetRValue(color), GetGValue(color), GetBValue(color)));
  d->touched(QRect(p, QSize(1, 1)));
  // Answers with the colour the bitmap can hold, which on a monochrome one is black or white and
  // not the colour asked for.
  return GetNearestColor(color);
}

COLORREF CDC::GetPixel(int x, int y) const {
  d->sync();
  const QPoint p = d->toDev(x, y);
  // The clip has no say in reading: a pixel outside it but inside the picture is returned.
  if (!d->hasPixels() || !d->img->valid(p)) return CLR_INVALID;
  return fromQRgb(d->img->pixel(p));
}

// ---- paths
BOOL CDC::BeginPath() {
  // Drops any path collected before, used or not. From here pathOpen sends the figure calls into
  // the path; EndPath turns it into pathDone, which is what lets it be drawn.
  d->path = QPainterPath();
  d->pathOpen = true;
  d->pathDone = false;
  return TRUE;
}
BOOL CDC::EndPath() {
  if (!d->pathOpen) return FALSE;
  d->pathOpen = false;
  d->pathDone = true;
  return TRUE;
}
BOOL CDC::AbortPath() {
  d->pathOpen = false;
  d->pathDone = false;
  d->path = QPainterPath();
  return TRUE;
}
BOOL CDC::CloseFigure() {
  if (!d->pathOpen || d->path.elementCount() == 0) return FALSE;
  d->path.closeSubpath();
  return TRUE;
}

namespace {
bool takePath(DCImpl& d, QPainterPath& out) {
  // Takes the finished path out of the context, so it serves one call and must be built again for
  // the next. A path still open is refused. Its points are device points, so changes to the
  // mapping since then don't move it.
  if (!d.pathDone) return false;
  out = d.path;
  d.path = QPainterPath();
  d.pathDone = false;
  return true;
}
}  // namespace

BOOL CDC::StrokePath() {
  Figure f;
  if (!takePath(*d, f.outline)) return FALSE;
  f.hasOutline = true;
  renderFigure(*d, f, true, false);
  return TRUE;
}
BOOL CDC::FillPath() {
  Figure f;
  if (!takePath(*d, f.area)) return FALSE;
  f.hasArea = true;
  renderFigure(*d, f, false, true);
  return TRUE;
}
BOOL CDC::StrokeAndFillPath() {
  Figure f;
  if (!takePath(*d, f.outline)) return FALSE;
  f.area = f.outline;
  f.hasArea = f.hasOutline = true;
  renderFigure(*d, f, true, true);
  return TRUE;
}

namespace {
int combineClip(DCImpl& d, const Region* r, int mode) {
  const QRect dr = d.deviceRect();
  const Region whole = Region::FromRect(dr.left(), dr.top(), dr.right() + 1, dr.bottom() + 1);
  // No clip means the whole device, so a combination needs that as its starting region:
  // subtracting a rectangle from no clip leaves the device without it.
  const Region current = d.st.clip ? *d.st.clip : whole;
  switch (mode) {
    case RGN_COPY:
      if (r) d.st.clip = *r;
      else d.st.clip.reset();
      break;
    case RGN_AND: if (!r) return RGN_ERROR; d.st.clip = Region::combine(current, *r, Region::Op::And); break;
    case RGN_OR: if (!r) return RGN_ERROR; d.st.clip = Region::combine(current, *r, Region::Op::Or); break;
    case RGN_XOR: if (!r) return RGN_ERROR; d.st.clip = Region::combine(current, *r, Region::Op::Xor); break;
    case RGN_DIFF: if (!r) return RGN_ERROR; d.st.clip = Region::combine(current, *r, Region::Op::Diff); break;
    default: return RGN_ERROR;
  }
  if (!d.st.clip) return SIMPLEREGION;
  return d.st.clip->kind();
}
}  // namespace

BOOL CDC::SelectClipPath(int mode) {
  QPainterPath p;
  if (!takePath(*d, p)) return FALSE;
  const QRect dr = d->deviceRect();
  // The path is turned into rows between these two bounds. Without a device to set them, a wide
  // span of 2^20 each way stands in. The path is used up even when the mode is then refused.
  const Region r = dr.isEmpty() ? regionFromPath(p, d->st.fillMode == WINDING, -(1 << 20), 1 << 20)
                                : regionFromPath(p, d->st.fillMode == WINDING, dr.top(), dr.bottom() + 1);
  return combineClip(*d, &r, mode) != RGN_ERROR;
}

int CDC::SelectClipRgn(CRgn* region) { return SelectClipRgn(region, RGN_COPY); }

int CDC::SelectClipRgn(CRgn* region, int mode) {
  // The region is taken in device pixels, unlike the rectangles of IntersectClipRect and
  // ExcludeClipRect, which pass through the mapping.
  return combineClip(*d, region ? region->region() : nullptr, mode);
}

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2) {
  const QRect r = devRect(*d, x1, y1, x2, y2);
  const Region reg = Region::FromRect(r.left(), r.top(), r.right(), r.bottom());
  return combineClip(*d, &reg, RGN_AND);
}

int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2) {
  const QRect r = devRect(*d, x1, y1, x2, y2);
  const Region reg = Region::FromRect(r.left(), r.top(), r.right(), r.bottom());
  return combineClip(*d, &reg, RGN_DIFF);
}

int CDC::GetClipBox(RECT* rect) const {
  if (!rect) return RGN_ERROR;
  RECT dev{};
  int kind = NULLREGION;
  const QRect dr = d->deviceRect();
  if (d->st.clip && d->st.clip->kind() == SIMPLEREGION) {
    // One rectangle: its meeting with the device, without region arithmetic.
    const RECT c = d->st.clip->bounds();
    // The clip's far edges lie one past the last pixel, while QRect names the last pixel, hence
    // the 1 taken off here and added back below.
    QRect q(QPoint(c.left, c.top), QPoint(c.right - 1, c.bottom - 1));
    if (!dr.isEmpty()) q &= dr;
    if (!q.isEmpty()) {
      dev = RECT{q.left(), q.top(), q.right() + 1, q.bottom() + 1};
      kind = SIMPLEREGION;
    }
  } else if (d->st.clip) {
    Region visible = *d->st.clip;
    if (!dr.isEmpty())
      visible = Region::combine(visible, Region::FromRect(dr.left(), dr.top(), dr.right() + 1, dr.bottom() + 1), Region::Op::And);
    dev = visible.bounds();
    kind = visible.kind();
  } else if (!dr.isEmpty()) {
    dev = RECT{dr.left(), dr.top(), dr.right() + 1, dr.bottom() + 1};
    kind = SIMPLEREGION;
  }
  if (kind == NULLREGION) {
    *rect = RECT{};
    return NULLREGION;
  }
  const QPointF a = d->toLogF(dev.left, dev.top), b = d->toLogF(dev.right, dev.bottom);
  CRect r(static_cast<LONG>(std::lround(a.x())), static_cast<LONG>(std::lround(a.y())),
          static_cast<LONG>(std::lround(b.x())), static_cast<LONG>(std::lround(b.y())));
  // Back in logical units the corners may have changed places under a mirrored axis, so they are
  // put in order.
  r.NormalizeRect();
  *rect = r;
  return kind;
}

BOOL CDC::PtVisible(int x, int y) const {
  const QPoint p = d->toDev(x, y);
  if (!d->deviceRect().contains(p)) return FALSE;
  return !d->st.clip || d->st.clip->contains(p.x(), p.y());
}

// ---- text
namespace {
struct TextLayout {
  QFont font;
  double width = 0, ascent = 0, descent = 0;
};

TextLayout layoutText(const DCImpl& d, const QString& s) {
  TextLayout t;
  const LOGFONTA lf = d.st.font ? d.st.font->lf : LOGFONTA{};
  // The font is made at its device size, so width, ascent and descent come out in device pixels.
  // Callers that report logical units divide by the scale.
  t.font = makeQFont(lf, std::abs(d.scaleY()));
  QFontMetricsF fm(t.font);
  t.width = fm.horizontalAdvance(s);
  t.ascent = fm.ascent();
  t.descent = fm.descent();
  return t;
}
}  // namespace

BOOL CDC::TextOut(int x, int y, const char* text, int length) {
  return ExtTextOut(x, y, 0, nullptr, text, static_cast<UINT>(std::max(0, length)), nullptr);
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, const RECT* rect, const char* text, UINT length,
                     const int* dx) {
  if (!text && length > 0) return FALSE;
  const QString s = fromCp1252(text, static_cast<int>(length));
  const bool updateCp = (d->st.textAlign & TA_UPDATECP) != 0;
  const QPoint logical = updateCp ? d->st.position : QPoint(x, y);
  if (!d->drawable() && !d->pathOpen) {
    if (updateCp) {
      // With nothing to draw on, the current position still moves, so that code which chains its
      // text gets the positions it expects.
      const CSize ext = GetTextExtent(text, static_cast<int>(length));
      d->st.position.rx() += ext.cx;
    }
    return TRUE;
  }
  const TextLayout t = layoutText(*d, s);
  double width = t.width;
  std::vector<double> advances;
  if (dx) {
    width = 0;
    for (UINT i = 0; i < length; ++i) {
      // Given distances replace the font's own advances, and their sum becomes the width used for
      // aligning, for the background and for moving the position. There must be one for every
      // character of the text.
      advances.push_back(dx[i] * std::abs(d->scaleX()));
      width += advances.back();
    }
  }
  const QPointF ref = d->toDevF(logical.x(), logical.y());
  double x0 = ref.x();
  // TA_CENTER contains the bit of TA_RIGHT, so it serves as the mask for the horizontal choice, as
  // TA_BASELINE does for the vertical one. Testing single bits would confuse the two.
  const UINT h = d->st.textAlign & TA_CENTER;
  if (h == TA_CENTER) x0 -= width / 2;
  else if (h == TA_RIGHT) x0 -= width;
  // Text hangs below its reference point by default. With ascent 12, descent 3 and a point at 100,
  // the baseline lies at 112 for top, 100 for baseline and 97 for bottom alignment.
  double baseline = ref.y() + t.ascent;
  const UINT v = d->st.textAlign & TA_BASELINE;
  if (v == TA_BASELINE) baseline = ref.y();
  else if (v == TA_BOTTOM) baseline = ref.y() - t.descent;
  const LOGFONTA lf = d->st.font ? d->st.font->lf : LOGFONTA{};
  QTransform rot;
  if (lf.lfEscapement != 0) {
    rot.translate(ref.x(), ref.y());
    // The escapement counts tenths of a degree counter-clockwise, while a positive turn in Qt goes
    // clockwise on the device: 900 becomes -90. The moves around it make the text turn about its
    // reference point.
    rot.rotate(-lf.lfEscapement / 10.0);
    rot.translate(-ref.x(), -ref.y());
  }
  if (d->pathOpen) {
    // Inside a path bracket the glyph outlines join the path.
    QPainterPath glyphs;
    double cx = x0;
    if (advances.empty()) {
      glyphs.addText(QPointF(x0, baseline), t.font, s);
    } else {
      for (int i = 0; i < s.size(); ++i) {
        glyphs.addText(QPointF(cx, baseline), t.font, QString(s[i]));
        cx += advances[static_cast<std::size_t>(i)];
      }
    }
    d->path.addPath(rot.map(glyphs));
    if (updateCp) d->st.position.rx() += static_cast<int>(std::lround(width / std::abs(d->scaleX())));
    return TRUE;
  }
  // ETO_CLIPPED narrows the clip for this text alone, and it is put back at the end.
  const std::optional<Region> savedClip = d->st.clip;
  if (rect) {
    const QRect r = devRect(*d, rect->left, rect->top, rect->right, rect->bottom);
    const Region rr = Region::FromRect(r.left(), r.top(), r.right(), r.bottom());
    if (options & ETO_OPAQUE) fillRegionWithColor(*d, rr, d->st.bkColor, R2_COPYPEN);
    if (options & ETO_CLIPPED) combineClip(*d, &rr, RGN_AND);
  }
  // The box behind the text is filled before the glyphs, which would otherwise be covered. It
  // turns with the text, and is left out when the caller asked for an opaque rectangle.
  if (d->st.bkMode == OPAQUE && !(options & ETO_OPAQUE)) {
    QPainterPath box;
    box.addRect(QRectF(x0, baseline - t.ascent, width, t.ascent + t.descent));
    const QRect dr = d->deviceRect();
    const Region br = regionFromPath(rot.map(box), true, dr.top(), dr.bottom() + 1);
    fillRegionWithColor(*d, br, d->st.bkColor, R2_COPYPEN);
  }
  if (d->hasPainter()) {
    d->painter->save();
    d->painter->setTransform(rot);
    d->painter->setFont(t.font);
    d->painter->setPen(toQColor(d->st.textColor));
    if (advances.empty()) {
      d->painter->drawText(QPointF(x0, baseline), s);
    } else {
      double cx = x0;
      for (int i = 0; i < s.size(); ++i) {
        d->painter->drawText(QPointF(cx, baseline), QString(s[i]));
        cx += advances[static_cast<std::size_t>(i)];
      }
    }
    d->painter->restore();
  } else {
    // On pixels the glyph outlines are filled as a region, the same way as other fills, so clip
    // and monochrome handling apply to text as well.
    QPainterPath glyphs;
    if (advances.empty()) {
      glyphs.addText(QPointF(x0, baseline), t.font, s);
    } else {
      double cx = x0;
      for (int i = 0; i < s.size(); ++i) {
        glyphs.addText(QPointF(cx, baseline), t.font, QString(s[i]));
        cx += advances[static_cast<std::size_t>(i)];
      }
    }
    // Text is drawn in the text colour whatever the raster operation.
    const QRect dr = d->deviceRect();
    fillRegionWithColor(*d, regionFromPath(rot.map(glyphs), true, dr.top(), dr.bottom() + 1), d->st.textColor,
                        R2_COPYPEN);
  }
  d->st.clip = savedClip;
  // The width is in device pixels and the position in logical units, hence the division.
  if (updateCp) d->st.position.rx() += static_cast<int>(std::lround(width / std::abs(d->scaleX())));
  return TRUE;
}

CSize CDC::GetTextExtent(const char* text, int length) const {
  const QString s = fromCp1252(text, length);
  const TextLayout t = layoutText(*d, s);
  return {static_cast<LONG>(std::lround(t.width / std::abs(d->scaleX()))),
          static_cast<LONG>(std::lround((t.ascent + t.descent) / std::abs(d->scaleY())))};
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* m) const {
  if (!m) return FALSE;
  const LOGFONTA lf = d->st.font ? d->st.font->lf : LOGFONTA{};
  const QFont f = makeQFont(lf, std::abs(d->scaleY()));
  QFontMetricsF fm(f);
  const double sy = std::abs(d->scaleY()), sx = std::abs(d->scaleX());
  m->tmAscent = static_cast<LONG>(std::lround(fm.ascent() / sy));
  m->tmDescent = static_cast<LONG>(std::lround(fm.descent() / sy));
  // Added up from the rounded parts, so that ascent and descent fit the height exactly; rounding
  // the sum by itself could differ by one.
  m->tmHeight = m->tmAscent + m->tmDescent;
  // The part of the height beyond the font's nominal size, held at 0 for fonts whose lines are
  // lower than that.
  m->tmInternalLeading = std::max<LONG>(0, m->tmHeight - static_cast<LONG>(std::lround(f.pixelSize() / sy)));
  m->tmExternalLeading = static_cast<LONG>(std::lround(std::max(0.0, fm.leading()) / sy));
  m->tmAveCharWidth = static_cast<LONG>(std::lround(fm.averageCharWidth() / sx));
  m->tmMaxCharWidth = static_cast<LONG>(std::lround(fm.maxWidth() / sx));
  m->tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
  m->tmItalic = lf.lfItalic;
  return TRUE;
}

int CDC::DrawText(const char* text, int length, RECT* rect, UINT format) {
  if (!rect) return 0;
  if (length < 0) length = text ? static_cast<int>(std::strlen(text)) : 0;
  std::string s(text ? text : "", static_cast<std::size_t>(length));
  if (!(format & DT_NOPREFIX)) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
      // The prefix sign is dropped and the next character kept as it is: "&File" becomes "File"
      // and "&&" becomes "&". A single one at the very end stays.
      if (s[i] == '&' && i + 1 < s.size()) { out.push_back(s[++i]); continue; }
      out.push_back(s[i]);
    }
    s = out;
  }
  std::vector<std::string> lines;
  if (format & DT_SINGLELINE) {
    for (char& c : s) if (c == '\n' || c == '\r') c = ' ';
    lines.push_back(s);
  } else {
    std::string cur;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '\r') continue;
      if (s[i] == '\n') { lines.push_back(cur); cur.clear(); continue; }
      cur.push_back(s[i]);
    }
    // The last line is added even when empty, so empty text counts as one line and a closing
    // newline adds another.
    lines.push_back(cur);
  }
  TEXTMETRIC tm;
  GetTextMetrics(&tm);
  const int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  // Eight average characters, with a floor of 1 on the average so that the division for the tab
  // stops can't be by zero.
  const int tabWidth = 8 * std::max<LONG>(1, tm.tmAveCharWidth);
  auto expand = [&](const std::string& line) {
    if (!(format & DT_EXPANDTABS)) return line;
    std::string out;
    for (char c : line) {
      if (c == '\t') {
        const int w = GetTextExtent(std::string_view(out)).cx;
        // The next stop beyond the text so far: with a tab width of 64, text 20 wide goes to 64,
        // and text that ends right at 64 goes on to 128. Whole spaces fill the gap, so the end may
        // pass the stop a little.
        const int target = (w / tabWidth + 1) * tabWidth;
        while (GetTextExtent(std::string_view(out)).cx < target) out.push_back(' ');
      } else {
        out.push_back(c);
      }
    }
    return out;
  };
  int maxWidth = 0;
  std::vector<std::string> shown;
  for (const std::string& l : lines) {
    shown.push_back(expand(l));
    maxWidth = std::max<int>(maxWidth, GetTextExtent(std::string_view(shown.back())).cx);
  }
  const int total = lineHeight * static_cast<int>(shown.size());
  // Asks for the size alone: the rectangle's right and bottom are set from the longest line and
  // the line count, and nothing is drawn.
  if (format & DT_CALCRECT) {
    rect->right = rect->left + maxWidth;
    rect->bottom = rect->top + total;
    return total;
  }
  int y = rect->top;
  if ((format & DT_SINGLELINE) && (format & DT_VCENTER)) y = rect->top + (rect->bottom - rect->top - total) / 2;
  else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM)) y = rect->bottom - total;
  // The lines are placed by their top left corner, so the caller's alignment must not act on them
  // too. It is changed before SaveDC, so RestoreDC won't bring it back and the last step has to.
  const UINT savedAlign = SetTextAlign(TA_LEFT | TA_TOP);
  const int saved = SaveDC();
  // Clips to the rectangle unless told not to. RestoreDC takes the narrowed clip away again.
  if (!(format & DT_NOCLIP)) IntersectClipRect(rect);
  for (const std::string& l : shown) {
    const int w = GetTextExtent(std::string_view(l)).cx;
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (rect->right - rect->left - w) / 2;
    else if (format & DT_RIGHT) x = rect->right - w;
    TextOut(x, y, std::string_view(l));
    y += lineHeight;
  }
  RestoreDC(saved);
  SetTextAlign(savedAlign);
  return total;
}

// ---- block transfers
namespace {
QRect devExtentRect(const DCImpl& d, int x, int y, int w, int h) {
  // Both corners are mapped and subtracted, so blocks that touch in logical units touch on the
  // device without a gap. Unlike devRect, a width or height may come out negative, which tells of
  // a mirrored block.
  const QPoint a = d.toDev(x, y), b = d.toDev(x + w, y + h);
  return QRect(a.x(), a.y(), b.x() - a.x(), b.y() - a.y());
}
}  // namespace

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop) {
  if (!src) return PatBlt(x, y, width, height, rop);
  const QRect dst = devExtentRect(*d, x, y, width, height);
  const QRect s = devExtentRect(*src->d, xSrc, ySrc, width, height);
  // Same size in device pixels as the destination; the source mapping only moves the origin.
  const QRect sr(s.x(), s.y(), std::abs(dst.width()), std::abs(dst.height()));
  if (!src->d->hasPixels()) return FALSE;
  // Drawing still queued for the source has to be in its pixels before they are copied.
  src->d->sync();
  return blitImage(*d, *src->d->img, src->d->bitmap && src->d->memory && src->d->bitmap->mono,
                   sr, dst, rop, d->st.textColor, d->st.bkColor);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc,
                     int srcWidth, int srcHeight, DWORD rop) {
  const QRect dst = devExtentRect(*d, x, y, width, height);
  if (!src) return PatBlt(x, y, width, height, rop);
  if (!src->d->hasPixels()) return FALSE;
  src->d->sync();
  // Both sizes keep their signs here, so a mirrored source or destination reaches blitImage as
  // such.
  const QRect s = devExtentRect(*src->d, xSrc, ySrc, srcWidth, srcHeight);
  return blitImage(*d, *src->d->img, src->d->bitmap && src->d->memory && src->d->bitmap->mono,
                   s, dst, rop, d->st.textColor, d->st.bkColor);
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
  const QRect dst = devExtentRect(*d, x, y, width, height);
  // No source takes part, so an empty image and rectangle go along, and the operation must be one
  // that does without.
  return blitImage(*d, QImage(), false, QRect(), dst, rop, 0, 0);
}

BOOL CDC::StretchImage(int x, int y, int width, int height, const RasterImage& image, int xSrc,
                       int ySrc, int srcWidth, int srcHeight, DWORD rop) {
  if (!image.IsAllocated()) return FALSE;
  const QRect dst = devExtentRect(*d, x, y, width, height);
  // The source rectangle is in the image's own pixels and skips the mapping, since the image
  // belongs to no context.
  return blitRaster(*d, image, QRect(xSrc, ySrc, srcWidth, srcHeight), dst, rop);
}

// ---- client and printer contexts
CClientDC::CClientDC(CSurface* surface) {
  // Takes the surface's image pointer as it is at this moment. Without a surface the context can
  // be made but has nothing to draw on.
  if (surface && surface->impl()) {
    d->surface = surface->impl();
    d->img = surface->impl()->image;
  }
}

CPrinterDC::CPrinterDC() = default;

CPrinterDC::~CPrinterDC() {
  // The painter draws on the printer, so it is ended and deleted first. This also closes a
  // document that was started and not ended.
  if (d->painter) {
    d->painter->end();
    delete d->painter;
    d->painter = nullptr;
  }
  delete d->printer;
  d->printer = nullptr;
}

BOOL CPrinterDC::Create(const PrinterSetup& setup) {
  if (setup.dpi <= 0 || setup.paperWidthMm <= 0 || setup.paperHeightMm <= 0) return FALSE;
  ensureGuiApplication();
  delete d->printer;
  d->printer = new QPrinter(QPrinter::HighResolution);
  QPrinter& p = *d->printer;
  if (!setup.pdfFile.empty()) {
    // A file name wins over a printer name; with neither, the printer object keeps its default
    // target.
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QString::fromStdString(setup.pdfFile));
  } else if (!setup.printerName.empty()) {
    p.setPrinterName(QString::fromStdString(setup.printerName));
  }
  p.setResolution(setup.dpi);
  // Puts the origin at the corner of the printable area, not of the sheet, which is how deviceRect
  // and the physical offsets count.
  p.setFullPage(false);
  p.setPageSize(QPageSize(QSizeF(setup.paperWidthMm, setup.paperHeightMm), QPageSize::Millimeter));
  p.setPageOrientation(setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  p.setPageMargins(QMarginsF(setup.SideMarginMm(0), setup.SideMarginMm(1), setup.SideMarginMm(2), setup.SideMarginMm(3)),
                   QPageLayout::Millimeter);
  p.setDocName(QString::fromStdString(setup.documentName));
  d->printing = true;
  // Read back from the printer and not copied from the setup, so the mapping follows the
  // resolution it settled on.
  d->logPixelsX = d->logPixelsY = p.resolution();
  return TRUE;
}

int CPrinterDC::StartDoc(const char* name) {
  // A painter exists while a document is open and at no other time, so it serves as the mark for
  // that; a second start is refused.
  if (!d->printer || d->painter) return -1;
  if (name) d->printer->setDocName(QString::fromUtf8(name));
  d->painter = new QPainter;
  if (!d->painter->begin(d->printer)) {
    // A painter that couldn't begin is removed, or the context would pass for one with an open
    // document.
    delete d->painter;
    d->painter = nullptr;
    return -1;
  }
  d->pageStarted = false;
  return 1;
}

int CPrinterDC::StartPage() {
  if (!d->painter) return -1;
  // Beginning the painter already opens the first page, so a new one is asked for from the second
  // StartPage on.
  if (d->pageStarted && !d->printer->newPage()) return -1;
  d->pageStarted = true;
  return 1;
}

// Does nothing to the page: the break comes with the next StartPage, so the last page isn't
// followed by a blank one.
int CPrinterDC::EndPage() { return d->painter ? 1 : -1; }

int CPrinterDC::EndDoc() {
  if (!d->painter) return -1;
  // The result of finishing is kept before the painter is deleted; the painter goes either way, so
  // a new document can be started.
  const bool ok = d->painter->end();
  delete d->painter;
  d->painter = nullptr;
  return ok ? 1 : -1;
}

int CPrinterDC::AbortDoc() {
  if (!d->painter) return -1;
  // The job is aborted before the painter ends, since ending it first would complete the document.
  d->printer->abort();
  d->painter->end();
  delete d->painter;
  d->painter = nullptr;
  return 1;
}
