// Private toolkit side of the drawing surface. Included only by the
// platform/gfx implementation files and platform/gfx/qt_surface.h users.
#pragma once

#include <QImage>
#include <QPainterPath>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/gfx/dc.h"
#include "platform/gfx/draw_queue.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/region.h"

class QPrinter;
class QPainter;
namespace gdiplus { class GraphicsPath; }

namespace gfx_detail {

struct PenData {
  PenInfo info;
  int stock = -1;
  mutable CGdiObject* owner = nullptr;
};
struct BrushData {
  BrushInfo info;
  QImage pattern;  // BS_PATTERN
  int stock = -1;
  mutable CGdiObject* owner = nullptr;
};
struct FontData {
  LOGFONTA lf{};
  int stock = -1;
  mutable CGdiObject* owner = nullptr;
};
struct BitmapData {
  QImage image;  // Format_RGB32
  bool mono = false;
  mutable CGdiObject* owner = nullptr;
};

std::shared_ptr<const PenData> stockPen(int index);
std::shared_ptr<const BrushData> stockBrush(int index);
std::shared_ptr<const FontData> stockFont(int index);

struct SurfaceImpl {
  QImage* image = nullptr;
  std::function<void(const CRect&)> handler;
  // Jobs of an open batch, and the area they touched, reported once when
  // the batch ends.
  DrawQueue queue;
  QRect pendingTouched;
  // Work of the surface's owner to run once before the pixels are next
  // drawn on or read (a view brings an out-of-date picture up to date).
  std::function<void()> pendingWork;
  void runPendingWork() {
    if (!pendingWork) return;
    std::function<void()> work = std::move(pendingWork);
    pendingWork = nullptr;
    work();
  }
  // Paints what is queued, then runs the pending work (before any other
  // access to the pixels).
  void sync() {
    if (!queue.empty()) queue.flush();
    runPendingWork();
  }
};

struct DCState {
  std::shared_ptr<const PenData> pen;
  std::shared_ptr<const BrushData> brush;
  std::shared_ptr<const FontData> font;
  int rop = R2_COPYPEN;
  COLORREF textColor = 0;
  COLORREF bkColor = 0xFFFFFF;
  int bkMode = OPAQUE;
  UINT textAlign = 0;
  int fillMode = ALTERNATE;
  int stretchMode = BLACKONWHITE;
  QPoint brushOrg;
  float miterLimit = 10.0f;
  int arcDirection = AD_COUNTERCLOCKWISE;
  int mapMode = MM_TEXT;
  QPoint windowOrg, viewportOrg;
  QSize windowExt{1, 1}, viewportExt{1, 1};
  std::optional<Region> clip;  // device pixels
  QPoint position;             // logical
};

// A GDI+ painting request: a path in world units, its transform and clip.
struct PlusPaint {
  enum class Kind { Fill, Draw } kind = Kind::Fill;
  // The path in world units: the graphics path it was made from, turned
  // into a toolkit path only when needed (qpath()).
  const gdiplus::GraphicsPath* source = nullptr;
  QPainterPath path;
  const QPainterPath& qpath() const;
  QTransform world;
  bool antialias = false;
  std::optional<QPainterPath> clip;  // device coordinates
  // The colour, opaque, as the rasteriser paints it; the toolkit's colour
  // is made from it only where wanted.
  std::uint32_t argb = 0xFF000000u;
  QColor color() const { return QColor(static_cast<QRgb>(argb)); }
  // Stroke parameters (Draw only).
  double width = 1.0;
  Qt::PenCapStyle startCap = Qt::FlatCap, endCap = Qt::FlatCap;
  Qt::PenJoinStyle join = Qt::MiterJoin;
  double miterLimit = 10.0;
  int dashStyle = 0;
  // Text description for logs.
  std::string describe() const;
};

struct DCImpl {
  CDC* owner = nullptr;
  DCState st;
  std::vector<DCState> saved;
  // Pixel target: a view's buffer, a selected bitmap's image or an own image.
  QImage* img = nullptr;
  QImage ownImage;
  std::shared_ptr<BitmapData> bitmap;  // memory context's selected bitmap
  SurfaceImpl* surface = nullptr;
  // Printer target.
  QPrinter* printer = nullptr;
  QPainter* painter = nullptr;
  bool printing = false;
  bool memory = false;
  bool pageStarted = false;
  int logPixelsX = 96, logPixelsY = 96;
  QSize screenSize;  // display contexts without pixels
  CPalette* palette = nullptr;
  // Path bracket (device coordinates, pixel-centre convention).
  bool pathOpen = false;
  bool pathDone = false;
  QPainterPath path;
  // Batches this context opened on its surface and has not closed.
  int batches = 0;
  // Wrappers answered for objects whose own wrapper is gone.
  std::vector<std::unique_ptr<CGdiObject>> temps;

  // Mapping.
  QPointF toDevF(double x, double y) const;
  QPoint toDev(int x, int y) const;
  QPointF toLogF(double x, double y) const;
  double scaleX() const;
  double scaleY() const;
  void fixIsotropic();
  int horzSizeMm() const;
  int vertSizeMm() const;

  bool hasPixels() const { return img != nullptr && !img->isNull(); }
  // What painting asks of the pixels, for shapes drawn by the thousand:
  // taken once and kept while the picture stays the one they were taken
  // from (same data, same format). Only for a context with pixels.
  struct PixelFacts {
    const QImage* img = nullptr;
    qint64 key = 0;  // the picture's cache key when taken
    QImage::Format format = QImage::Format_Invalid;
    QRect rect;
    // Taken only where the pixels are written, as bits() would be there
    // (it copies a shared picture); kept while the picture is not shared.
    bool hasTarget = false;
    gfx_raster::Target target;
  };
  const PixelFacts& pixelFacts();
  // The pixels to write, for a call that took pixelFacts() and has not
  // touched the picture since.
  const gfx_raster::Target& pixelTarget();
  // Paints the jobs queued on the surface before the pixels are used
  // another way.
  void sync() const {
    if (surface) surface->sync();
  }
  bool hasPainter() const { return painter != nullptr; }
  bool drawable() const { return hasPixels() || hasPainter(); }
  QRect deviceRect() const;
  // Reports the area drawn on: while a batch is open on a view's surface
  // it joins the area reported when the batch ends (the common case, made
  // here: paths are drawn by the thousand).
  void touched(const QRect& r) {
    if (!memory && surface && surface->queue.depth > 0 && r.isValid()) {
      // What QRect's | gives (both of positive size), without the call.
      QRect& all = surface->pendingTouched;
      if (all.isNull()) all = r;
      else
        all = QRect(QPoint(std::min(all.left(), r.left()), std::min(all.top(), r.top())),
                    QPoint(std::max(all.right(), r.right()), std::max(all.bottom(), r.bottom())));
      return;
    }
    touchedElsewhere(r);
  }
  void touchedElsewhere(const QRect& r);

 private:
  PixelFacts m_pixelFacts;
};

// Geometry of one drawing call, in device coordinates. Area uses pixel edges
// (a pixel is inside when its centre is); outline uses pixel centres.
struct Figure {
  QPainterPath area;
  bool hasArea = false;
  QPainterPath outline;
  bool hasOutline = false;
  // A single open polyline in device pixels, in place of outline (turned
  // into it where a toolkit path is needed).
  std::vector<QPoint> line;
  bool useLine = false;
  // Several polylines in `line`: where each after the first starts (no
  // segment joins a polyline to the next). Empty for one polyline.
  std::vector<std::uint32_t> lineStarts;
  // A line of a kept small shape (its number, 0 and up) whose corners all
  // lie in keptBox: traced once per shape and pen, then moved.
  int keptShape = -1;
  QRect keptBox;
  // Not 0: line and lineStarts are those of the last outline mixed with
  // what lies below, lent while it was that generation (see LastOutline).
  std::uint64_t lentBy = 0;
};

// A pixel's offset in a picture (y * bytes per line / 4 + x), made without a
// value: room for a list of them is taken without being written first.
struct PixelOffset {
  std::uint32_t v;
  PixelOffset() {}  // left unset on purpose
  explicit PixelOffset(std::uint32_t o) : v(o) {}
};

// The last one-pixel outline of a solid pen mixed with what lies below (the
// feedback drawn in XOR), kept by the thread with the pixels it mixed: the
// same outline drawn again (erased) is mixed from that list. Each outline
// kept is a new generation.
struct LastOutline {
  std::vector<QPoint> line;
  std::vector<std::uint32_t> starts;
  QRect limit;
  std::ptrdiff_t bpl = 0;
  std::vector<PixelOffset> at;  // each pixel once
  QRect touched;
  bool valid = false;
  std::uint64_t generation = 0;
};
LastOutline& lastMixedOutline();

// The pixels of a 32-bit picture, as the rasteriser and the queue write them.
inline gfx_raster::Target targetOf(QImage& img) {
  return gfx_raster::Target{reinterpret_cast<std::uint32_t*>(img.bits()), static_cast<int>(img.bytesPerLine() / 4),
                            img.width(), img.height()};
}

inline const DCImpl::PixelFacts& DCImpl::pixelFacts() {
  PixelFacts& f = m_pixelFacts;
  // Any change of the data (a copy made on writing, another picture, a new
  // size) gives the picture a new cache key; the format can change in place.
  if (f.img != img || img->cacheKey() != f.key || img->format() != f.format) {
    f.img = img;
    f.key = img->cacheKey();
    f.format = img->format();
    f.rect = img->rect();
    f.hasTarget = false;
  }
  return f;
}

inline const gfx_raster::Target& DCImpl::pixelTarget() {
  PixelFacts& f = m_pixelFacts;
  // bits() of a picture that shares its data makes it a copy of its own
  // (the same size and format, under a new key); bits() of one that does
  // not gives the same pixels.
  if (!f.hasTarget || !img->isDetached()) {
    f.target = targetOf(*img);
    f.key = img->cacheKey();
    f.hasTarget = true;
  }
  return f.target;
}

// Operations whose result does not depend on the destination: drawing a
// pixel twice, or the pen over the brush, gives the same pixels.
inline bool destinationFree(int rop) {
  return rop == R2_COPYPEN || rop == R2_BLACK || rop == R2_WHITE || rop == R2_NOTCOPYPEN;
}

void renderFigure(DCImpl& d, Figure& f, bool usePen, bool useBrush);
// Queues the thin outline of a kept small shape as its kept trace when a
// batch is open and nothing else is needed (see dc_render.cpp); false when
// it does not qualify. The shape's corners come from f.line, or, when
// given, from atOriginLine (moved to the box's corner), f.line then unread.
bool queueKeptTrace(DCImpl& d, const Figure& f, bool usePen, bool useBrush, const std::vector<QPoint>* atOriginLine);

struct KeptTrace;
// Kept traces of many small shapes drawn with one state of the context
// (rings and handles by the thousand): queueKeptTrace's checks of the
// context are made once, then each shape costs its placing alone.
class KeptTraceRun {
 public:
  // With `brushed`, the shapes have an area the brush would fill.
  KeptTraceRun(DCImpl& d, bool brushed);
  ~KeptTraceRun();  // reports the area touched
  KeptTraceRun(const KeptTraceRun&) = delete;
  KeptTraceRun& operator=(const KeptTraceRun&) = delete;
  // False when nothing can be queued this way in the context's state.
  bool usable() const { return m_usable || m_stale; }
  // What queueKeptTrace answers for the shape's outline: its corners in
  // `line`, placed in keptBox or, with lineAtOrigin, at the origin.
  bool add(int keptShape, const QRect& keptBox, const std::vector<QPoint>& line, bool lineAtOrigin);
  // The shape's trace is at hand: add reads no corners for it.
  bool knows(int keptShape) const { return knownSlot(keptShape) >= 0; }
  // Where the shape's trace is at hand (0 or 1), or -1.
  int knownSlot(int keptShape) const {
    if (m_stale || !m_usable || keptShape < 0) return -1;
    return keptShape == m_known[0].shape ? 0 : keptShape == m_known[1].shape ? 1 : -1;
  }
  // What add does for a shape whose trace is at hand in `slot`, in its box
  // of the given size at (left, top), in the few steps that one needs;
  // false when add must do it.
  [[gnu::always_inline]] bool addKnown(int slot, int left, int top, int width, int height) {
    if (!m_targetKnown || m_d.surface->pendingWork) return false;
    if (m_limitEmpty || width + 2 <= 0 || height + 2 <= 0 || left + width + 1 <= m_limit.left ||
        left - 1 >= m_limit.right || top + height + 1 <= m_limit.top || top - 1 >= m_limit.bottom)
      return true;
    Known& k = m_known[slot];
    if (!k.pixels->empty()) place(k, left, top);
    return true;
  }
  // What shapes of the traces at hand are added with, once the run is
  // steady: their shapes (-1 for none) and their traces' places among the
  // traces added.
  struct Steady {
    int shape[2];
    std::uint32_t trace[2];
  };
  // True when shapes of the traces at hand may be added through
  // appendKnown until anything else is done with the run (or the context):
  // the context's state is read, a shape is already added, and the owner
  // has no work pending.
  bool steady(Steady& s);
  // What addKnown does for `count` shapes of the traces at hand whose
  // boxes meet the limit, placed as given (each with its trace's place from
  // steady), less gathering the area: a run reports what its stamps touched
  // once painted. Room is made for `more` to come.
  void appendKnown(const StampRun::Placed* placed, std::size_t count, std::size_t more) {
    std::vector<StampRun::Placed>& all = m_added.placed;
    if (all.capacity() < all.size() + count) all.reserve(all.size() + count + more);
    all.insert(all.end(), placed, placed + count);
  }
  // Takes storage for about `count` shapes, kept by the queue from a run
  // painted before.
  void makeRoom(std::size_t count) {
    if (m_added.placed.empty()) m_d.surface->queue.lendPlaced(m_added.placed);
    m_added.placed.reserve(count);
  }
  // Shapes added and not queued yet.
  std::size_t added() const { return m_added.placed.size(); }
  // The context may have changed (something was drawn another way):
  // its state is read again before the next shape.
  void reread() { m_stale = true; }
  // Queues the shapes added so far: to be called before anything else is
  // drawn on the context while the run lasts.
  void queueAdded();

 private:
  void setUp();
  DCImpl& m_d;
  bool m_brushed;
  bool m_usable = false, m_stale = false, m_targetKnown = false, m_withGaps = false, m_limitEmpty = true;
  const PenInfo* m_pen = nullptr;
  gfx_raster::Clip m_limit;
  gfx_raster::Target m_target;
  std::uint32_t m_color = 0, m_gapColor = 0;
  // The traces of the last two shapes: rings come in pairs of two sizes.
  struct Known {
    int shape = -1;
    const std::vector<StampPixel>* pixels = nullptr;
    gfx_raster::Clip box;  // of the pixels, not moved
    std::uint32_t trace = 0;  // where it may be among the traces added
  };
  Known m_known[2];
  int m_touchedLeft = 0, m_touchedTop = 0, m_touchedRight = 0, m_touchedBottom = 0;
  // The shapes added, not queued yet: queued together as one job, in the
  // colours and under the limit read at the set-up.
  StampRun m_added;
  PixelStamp m_firstAdded;  // the first of them; a run of one is queued as it
  // Adds the known trace moved to (dx, dy) to the shapes to queue.
  [[gnu::always_inline]] void place(Known& k, int dx, int dy) {
    const gfx_raster::Clip box{k.box.left + dx, k.box.top + dy, k.box.right + dx, k.box.bottom + dy};
    if (m_added.placed.empty()) {
      m_firstAdded.pixels = k.pixels;
      m_firstAdded.dx = dx;
      m_firstAdded.dy = dy;
      m_firstAdded.color = m_color;
      m_firstAdded.gapColor = m_gapColor;
      m_firstAdded.box = box;
    }
    const std::uint32_t traces = static_cast<std::uint32_t>(m_added.traces.size());
    if (k.trace >= traces || m_added.traces[k.trace] != k.pixels) {
      k.trace = 0;
      while (k.trace < traces && m_added.traces[k.trace] != k.pixels) ++k.trace;
      if (k.trace == traces) {
        m_added.traces.push_back(k.pixels);
        m_added.boxes.push_back(k.box);
      }
    }
    m_added.placed.push_back(StampRun::Placed{dx, dy, k.trace});
    // What it touched: its pixels' box within the limit.
    const int l = std::max(box.left, m_limit.left), t = std::max(box.top, m_limit.top);
    const int r = std::min(box.right, m_limit.right), b = std::min(box.bottom, m_limit.bottom);
    if (l < r && t < b) {
      if (m_touchedRight <= m_touchedLeft || m_touchedBottom <= m_touchedTop) {
        m_touchedLeft = l, m_touchedTop = t, m_touchedRight = r, m_touchedBottom = b;
      } else {
        m_touchedLeft = std::min(m_touchedLeft, l), m_touchedTop = std::min(m_touchedTop, t);
        m_touchedRight = std::max(m_touchedRight, r), m_touchedBottom = std::max(m_touchedBottom, b);
      }
    }
  }
};
Region regionFromPath(const QPainterPath& path, bool winding, int rowMin = INT32_MIN, int rowMax = INT32_MAX);
void fillRegionWithColor(DCImpl& d, const Region& r, COLORREF color, int rop);

QColor toQColor(COLORREF c);
COLORREF fromQRgb(QRgb c);
QString fromCp1252(const char* s, int n);
QFont makeQFont(const LOGFONTA& lf, double pixelScale);
void ensureGuiApplication();

// Raster image <-> QImage (RGB32 or ARGB32 working copy).
QImage rasterToQImage(const RasterImage& image);
void qimageToRaster(const QImage& src, RasterImage& dst);

// Transfers src (device rectangle srcRect) onto the context's pixels at the
// device rectangle dst (negative sizes mirror) with a ternary operation.
bool blitImage(DCImpl& d, const QImage& src, bool srcMono, QRect srcRect, QRect dst, DWORD rop,
               COLORREF srcText, COLORREF srcBk);
// The same for a raster image; only the pixels that can show are converted.
bool blitRaster(DCImpl& d, const RasterImage& image, QRect srcRect, QRect dst, DWORD rop);

}  // namespace gfx_detail
