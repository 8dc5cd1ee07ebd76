// Pixel and painter rendering of device-context figures.
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/gfx/gfx_internal.h"
#include "platform/gfx/ttfont.h"
#include "platform/large_pages.h"

namespace gfx_detail {

QColor toQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF fromQRgb(QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); }
static inline QRgb toRgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

void ensureGuiApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char arg0[] = "pavrino";
  static char* argv[] = {arg0, nullptr};
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  new QGuiApplication(argc, argv);  // lives for the process
}

QString fromCp1252(const char* s, int n) {
  static const char16_t high[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  QString out;
  if (!s || n <= 0) return out;
  out.reserve(n);
  for (int i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    out.append(c >= 0x80 && c < 0xA0 ? QChar(high[c - 0x80]) : QChar(c));
  }
  return out;
}

QFont makeQFont(const LOGFONTA& lf, double pixelScale) {
  ensureGuiApplication();
  QFont f;
  char face[33] = {};
  std::copy(lf.lfFaceName, lf.lfFaceName + 32, face);
  // The family fontconfig resolves the face to, so that the text drawn here
  // comes from the same font file as the outlines and metrics (ttfont.h).
  std::string family;
  if (face[0] && ResolveFontFace(lf, &family, nullptr) && !family.empty())
    f.setFamily(fromCp1252(family.data(), static_cast<int>(family.size())));
  else if (face[0])
    f.setFamily(fromCp1252(face, static_cast<int>(std::strlen(face))));
  if (lf.lfWeight > 0) f.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight, 1, 1000)));
  f.setItalic(lf.lfItalic != 0);
  f.setUnderline(lf.lfUnderline != 0);
  f.setStrikeOut(lf.lfStrikeOut != 0);
  f.setStyleStrategy(QFont::NoAntialias);
  double h = std::abs(static_cast<double>(lf.lfHeight)) * pixelScale;
  if (lf.lfHeight == 0) h = 13.0;
  int px = std::max(1, static_cast<int>(std::lround(h)));
  if (lf.lfHeight > 0) {
    // Positive heights give the cell height (ascent + descent).
    f.setPixelSize(1000);
    QFontMetricsF fm(f);
    const double cell = fm.ascent() + fm.descent();
    if (cell > 0) px = std::max(1, static_cast<int>(std::lround(h * 1000.0 / cell)));
  }
  f.setPixelSize(std::min(px, 100000));
  if (lf.lfWidth > 0) {
    QFontMetricsF fm(f);
    const double avg = fm.averageCharWidth();
    if (avg > 0) f.setStretch(std::clamp(static_cast<int>(std::lround(lf.lfWidth * pixelScale * 100.0 / avg)), 1, 4000));
  }
  return f;
}

Region regionFromPath(const QPainterPath& path, bool winding, int rowMin, int rowMax) {
  std::vector<std::vector<FPoint>> polys;
  for (const QPolygonF& poly : path.toSubpathPolygons()) {
    std::vector<FPoint> pts;
    pts.reserve(poly.size());
    for (const QPointF& p : poly) pts.push_back(FPoint{p.x(), p.y()});
    polys.push_back(std::move(pts));
  }
  return Region::FromPolygons(polys, winding, rowMin, rowMax);
}

// The one-pixel trace of a kept small shape lying wholly inside the limit:
// the integer walk of its corners moves with them, so it is traced once per
// shape, pen pattern and gap choice, at the origin, and moved into place.
// With the box of its pixels (empty when it has none).
struct KeptTrace {
  std::vector<StampPixel> pixels;
  QRect box;
};

namespace {

inline QRgb rop2(int rop, QRgb pen, QRgb dst) {
  const std::uint32_t P = pen, D = dst;
  const int t = rop - 1;
  std::uint32_t r = 0;
  if (t & 1) r |= ~P & ~D;
  if (t & 2) r |= ~P & D;
  if (t & 4) r |= P & ~D;
  if (t & 8) r |= P & D;
  return 0xFF000000u | (r & 0xFFFFFFu);
}

// One bit per pixel of a box, for touching each pixel once per call.
struct PixelMask {
  QRect box;
  std::vector<std::uint64_t> bits;
  void reset(const QRect& b) {
    box = b;
    const std::size_t words = (static_cast<std::size_t>(b.width()) * b.height() + 63) / 64;
    // Room for a box a little larger at the next call (feedback that moves
    // or turns): grown to the size alone, the mask would be cleared in fresh
    // memory each time the box grew by a row.
    if (bits.capacity() < words) bits.clear();  // nothing to move: all cleared below
    platform::ReserveToFill(bits, words + words / 4, words);
    bits.assign(words, 0);
  }
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y - box.top()) * box.width() + (x - box.left());
  }
  bool testAndSet(int x, int y) {
    const std::size_t i = index(x, y);
    const std::uint64_t m = 1ULL << (i & 63);
    if (bits[i >> 6] & m) return true;
    bits[i >> 6] |= m;
    return false;
  }
  bool test(int x, int y) const {
    if (!box.contains(x, y)) return false;
    const std::size_t i = index(x, y);
    return (bits[i >> 6] >> (i & 63)) & 1;
  }
};

// gap: drawn in the background colour (dashed pen gaps).
using Pixel = StampPixel;

std::vector<int> cosmeticPattern(const PenInfo& pen) {
  switch (pen.dash()) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    case PS_ALTERNATE: return {1, 1};
    case PS_USERSTYLE: {
      std::vector<int> v;
      for (DWORD d : pen.dashes) v.push_back(std::max<int>(1, static_cast<int>(d)));
      if (v.size() % 2) v.push_back(v.back());
      return v;
    }
    default: return {};
  }
}

// One-pixel line pixels from a to b, the end pixel left out (as the
// classic line drawing does, so joined segments share no pixel).
// floor(a / b) for b > 0.
inline __int128 floorDiv(__int128 a, __int128 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// One-pixel line pixels from a to b, the end pixel left out (as the
// classic line drawing does, so joined segments share no pixel). Only steps
// whose major coordinate lies in [lo, hi] are walked, so a line millions of
// pixels long costs no more than the visible part; the pixels are the same as
// those of the full walk.
template <class F>
void lineExcludingEnd(QPoint a, QPoint b, const QRect& limit, F&& plot) {
  const long long dx = std::llabs(static_cast<long long>(b.x()) - a.x());
  const long long dy = std::llabs(static_cast<long long>(b.y()) - a.y());
  const int sx = a.x() < b.x() ? 1 : -1, sy = a.y() < b.y() ? 1 : -1;
  const bool xMajor = dx >= dy;
  const long long major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  const int smaj = xMajor ? sx : sy, smin = xMajor ? sy : sx;
  const long long start = xMajor ? a.x() : a.y();
  const long long lo = xMajor ? limit.left() : limit.top(), hi = xMajor ? limit.right() : limit.bottom();
  // Steps i in [0, major) with start + smaj * i inside [lo, hi].
  long long i0 = 0, i1 = major;
  if (smaj > 0) { i0 = std::max(i0, lo - start); i1 = std::min(i1, hi - start + 1); }
  else { i0 = std::max(i0, start - hi); i1 = std::min(i1, start - lo + 1); }
  if (i0 >= i1) return;
  // Minor offset before step i: ties go toward positive minor direction.
  const bool tieUp = smin > 0;
  auto minorAt = [&](long long i) -> long long {
    const __int128 num = static_cast<__int128>(2) * minor * i - major;
    const __int128 den = static_cast<__int128>(2) * major;
    return static_cast<long long>(tieUp ? floorDiv(num, den) + 1 : -floorDiv(-num, den));
  };
  // From the first step the minor offset is 0 (-major / 2major rounds to it
  // either way): no wide division for a line walked from its start.
  long long k = i0 == 0 ? 0 : minorAt(i0);
  long long err = 2 * minor * (i0 + 1) - major - 2 * major * k;
  long long pmaj = start + smaj * i0;
  long long pmin = (xMajor ? a.y() : a.x()) + smin * k;
  for (long long i = i0; i < i1; ++i) {
    if (xMajor) plot(static_cast<int>(pmaj), static_cast<int>(pmin), i);
    else plot(static_cast<int>(pmin), static_cast<int>(pmaj), i);
    if (err > 0 || (err == 0 && tieUp)) { pmin += smin; err -= 2 * major; }
    err += 2 * minor;
    pmaj += smaj;
  }
}

// Whether the segment from corner i of a figure's line joins corner i + 1
// (not where a further polyline starts); asked for i in increasing order.
class LineJoins {
 public:
  explicit LineJoins(const Figure& f) : m_starts(f.lineStarts) {}
  __attribute__((always_inline)) bool operator()(std::size_t i) {
    while (m_next < m_starts.size() && m_starts[m_next] <= i) ++m_next;
    return m_next == m_starts.size() || m_starts[m_next] != i + 1;
  }

 private:
  const std::vector<std::uint32_t>& m_starts;
  std::size_t m_next = 0;
};

// Every pixel of a one-pixel pen along the figure, in drawing order, as
// visit(x, y, gap) (gap: a pattern's gap, given only withGaps). A pixel two
// segments share comes once for each.
template <class Visit>
void walkCosmeticPixels(const Figure& f, const PenInfo& pen, bool withGaps, const QRect& limit, Visit&& visit) {
  const std::vector<int> pattern = cosmeticPattern(pen);
  long long period = 0;
  for (int v : pattern) period += v;
  // The pattern runs on along the whole call, from its first pixel.
  auto on = [&](long long step) {
    if (period == 0) return true;
    long long pos = step % period;
    for (std::size_t k = 0; k < pattern.size(); ++k) {
      if (pos < pattern[k]) return k % 2 == 0;
      pos -= pattern[k];
    }
    return true;
  };
  long long consumed = 0;
  auto clampCoord = [](double v) {
    return static_cast<int>(std::clamp(std::llround(v), -(1LL << 30), 1LL << 30));
  };
  const int left = limit.left(), right = limit.right(), top = limit.top(), bottom = limit.bottom();
  auto segment = [&](QPoint a, QPoint b) {
    const long long steps = std::max(std::llabs(static_cast<long long>(b.x()) - a.x()),
                                     std::llabs(static_cast<long long>(b.y()) - a.y()));
    const long long base = consumed;
    consumed += steps;
    // The segment's box, a pixel wider all round, misses the limit.
    if (std::min(a.x(), b.x()) - 1 > right || std::max(a.x(), b.x()) + 1 < left ||
        std::min(a.y(), b.y()) - 1 > bottom || std::max(a.y(), b.y()) + 1 < top)
      return;
    if (period == 0) {
      lineExcludingEnd(a, b, limit, [&](int x, int y, long long) {
        if (x >= left && x <= right && y >= top && y <= bottom) visit(x, y, false);
      });
      return;
    }
    lineExcludingEnd(a, b, limit, [&](int x, int y, long long step) {
      if (x < left || x > right || y < top || y > bottom) return;
      if (on(base + step)) visit(x, y, false);
      else if (withGaps) visit(x, y, true);
    });
  };
  if (f.useLine) {
    LineJoins joined(f);
    for (std::size_t i = 0; i + 1 < f.line.size(); ++i)
      if (joined(i)) segment(f.line[i], f.line[i + 1]);
    return;
  }
  for (const QPolygonF& poly : f.outline.toSubpathPolygons()) {
    for (int i = 0; i + 1 < poly.size(); ++i) {
      segment(QPoint(clampCoord(poly[i].x()), clampCoord(poly[i].y())),
              QPoint(clampCoord(poly[i + 1].x()), clampCoord(poly[i + 1].y())));
    }
  }
}

// The box of a figure's line within the limit: every pixel of its one-pixel
// trace lies in it (empty when none can).
QRect lineBox(const Figure& f, const QRect& limit) {
  if (f.line.empty()) return QRect();
  int l = f.line.front().x(), r = l, t = f.line.front().y(), b = t;
  for (const QPoint& p : f.line) {
    l = std::min(l, p.x());
    r = std::max(r, p.x());
    t = std::min(t, p.y());
    b = std::max(b, p.y());
  }
  return QRect(QPoint(l, t), QPoint(r, b)) & limit;
}

// The pixels go to `out` (emptied first; what it holds already is reused).
void cosmeticPixels(const Figure& f, const PenInfo& pen, bool withGaps, const QRect& limit, std::vector<Pixel>& out) {
  out.clear();
  if (f.useLine) {
    // Room for every pixel the visible parts of the segments can give, made
    // once: a list grown step by step copies itself over and over, each
    // time into fresh pages.
    const long long across = std::max(limit.width(), limit.height());
    std::size_t bound = 0;
    for (std::size_t i = 0; i + 1 < f.line.size(); ++i) {
      const QPoint a = f.line[i], b = f.line[i + 1];
      if (std::max(a.x(), b.x()) < limit.left() - 1 || std::min(a.x(), b.x()) > limit.right() + 1 ||
          std::max(a.y(), b.y()) < limit.top() - 1 || std::min(a.y(), b.y()) > limit.bottom() + 1)
        continue;
      const long long steps = std::max(std::llabs(static_cast<long long>(b.x()) - a.x()),
                                       std::llabs(static_cast<long long>(b.y()) - a.y()));
      bound += static_cast<std::size_t>(std::min(steps, across + 2));
    }
    if (out.capacity() < bound) out.reserve(bound);
  }
  walkCosmeticPixels(f, pen, withGaps, limit, [&](int x, int y, bool gap) { out.push_back({x, y, gap}); });
}

// The one-pixel trace of a kept small shape lying wholly inside the limit:
// the integer walk of its corners moves with them, so it is traced once per
// shape, pen pattern and gap choice, at the origin, and moved into place.
// Null for pen patterns of the user's own.
// With the box of its pixels (empty when it has none).
// The kept trace of a shape (traced on first use); null for pen patterns of
// the user's own. The corners in `line` are placed in keptBox, or at the
// origin with lineAtOrigin.
const KeptTrace* keptCosmeticPixels(int keptShape, const QRect& keptBox, const std::vector<QPoint>& line,
                                    bool lineAtOrigin, const PenInfo& pen, bool withGaps) {
  const int dash = pen.dash();
  if (dash == PS_USERSTYLE || dash < 0 || dash > 15) return nullptr;
  thread_local std::unordered_map<long long, KeptTrace> kept;
  const long long key = (static_cast<long long>(keptShape) * 16 + dash) * 2 + (withGaps ? 1 : 0);
  auto it = kept.find(key);
  if (it == kept.end()) {
    Figure atOrigin;
    atOrigin.useLine = true;
    if (lineAtOrigin) {
      atOrigin.line = line;
    } else {
      atOrigin.line.reserve(line.size());
      for (const QPoint& q : line) atOrigin.line.push_back(q - keptBox.topLeft());
    }
    const QRect limit(QPoint(-1, -1), keptBox.size() + QSize(2, 2));
    KeptTrace trace;
    cosmeticPixels(atOrigin, pen, withGaps, limit, trace.pixels);
    for (const Pixel& p : trace.pixels) trace.box |= QRect(p.x, p.y, 1, 1);
    it = kept.emplace(key, std::move(trace)).first;
  }
  return &it->second;
}

const KeptTrace* keptCosmeticPixels(const Figure& f, const PenInfo& pen, bool withGaps) {
  return keptCosmeticPixels(f.keptShape, f.keptBox, f.line, false, pen, withGaps);
}

void setupStroker(QPainterPathStroker& s, const DCImpl& d, const PenInfo& pen, double width) {
  s.setWidth(width);
  if (pen.geometric()) {
    switch (pen.style & PS_ENDCAP_MASK) {
      case PS_ENDCAP_SQUARE: s.setCapStyle(Qt::SquareCap); break;
      case PS_ENDCAP_FLAT: s.setCapStyle(Qt::FlatCap); break;
      default: s.setCapStyle(Qt::RoundCap); break;
    }
    switch (pen.style & PS_JOIN_MASK) {
      case PS_JOIN_BEVEL: s.setJoinStyle(Qt::BevelJoin); break;
      case PS_JOIN_MITER: s.setJoinStyle(Qt::SvgMiterJoin); break;
      default: s.setJoinStyle(Qt::RoundJoin); break;
    }
    // Our limit is the miter length over the line width; the stroker counts
    // from the join point in half that measure.
    s.setMiterLimit(std::max(1.0, static_cast<double>(d.st.miterLimit)) / 2.0);
    switch (pen.dash()) {
      case PS_DASH: s.setDashPattern(Qt::DashLine); break;
      case PS_DOT: s.setDashPattern(Qt::DotLine); break;
      case PS_DASHDOT: s.setDashPattern(Qt::DashDotLine); break;
      case PS_DASHDOTDOT: s.setDashPattern(Qt::DashDotDotLine); break;
      case PS_USERSTYLE: {
        QList<qreal> v;
        for (DWORD x : pen.dashes) v.push_back(std::max(0.01, x / std::max(1.0, width)));
        if (v.size() % 2) v.push_back(v.back());
        s.setDashPattern(v);
        break;
      }
      default: break;
    }
  } else {
    s.setCapStyle(Qt::RoundCap);
    s.setJoinStyle(Qt::RoundJoin);
  }
}

// Brush colour at a device pixel; false where the brush leaves the pixel alone.
struct BrushSampler {
  const BrushData* brush;
  QPoint org;
  COLORREF bk;
  bool opaque;
  bool solid() const { return brush->info.style == BS_SOLID; }
  bool at(int x, int y, QRgb& out) const {
    switch (brush->info.style) {
      case BS_SOLID: out = toRgb(brush->info.color); return true;
      case BS_HATCHED: {
        const int u = ((x - org.x()) % 8 + 8) % 8, v = ((y - org.y()) % 8 + 8) % 8;
        bool line = false;
        switch (brush->info.hatch) {
          case HS_HORIZONTAL: line = v == 0; break;
          case HS_VERTICAL: line = u == 0; break;
          case HS_FDIAGONAL: line = u == v; break;
          case HS_BDIAGONAL: line = u + v == 7; break;
          case HS_CROSS: line = u == 0 || v == 0; break;
          case HS_DIAGCROSS: line = u == v || u + v == 7; break;
          default: break;
        }
        if (line) { out = toRgb(brush->info.color); return true; }
        if (opaque) { out = toRgb(bk); return true; }
        return false;
      }
      case BS_PATTERN: {
        const QImage& p = brush->pattern;
        if (p.isNull()) return false;
        const int u = ((x - org.x()) % p.width() + p.width()) % p.width();
        const int v = ((y - org.y()) % p.height() + p.height()) % p.height();
        out = p.pixel(u, v) | 0xFF000000u;
        return true;
      }
      default: return false;
    }
  }
};

Region clipRegion(const DCImpl& d) {
  const QRect r = d.deviceRect();
  Region clip = Region::FromRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
  if (d.st.clip) clip = Region::combine(clip, *d.st.clip, Region::Op::And);
  return clip;
}

QRect toQRect(const RECT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

namespace {

// n pixels of one colour from p on, four at a time.
void fillPixels(QRgb* p, std::ptrdiff_t n, QRgb color) {
  using Four = std::uint32_t __attribute__((vector_size(16)));
  const Four four = {color, color, color, color};
  for (; n >= 4; n -= 4, p += 4) std::memcpy(p, &four, sizeof four);
  for (; n > 0; --n) *p++ = color;
}

// The rows [from, to) of a region in one colour.
void fillRegionRows(QRgb* base, int bpl, const Region& region, int from, int to, QRgb color) {
  const std::vector<Region::Band>& bands = region.bands();
  auto band = std::upper_bound(bands.begin(), bands.end(), from,
                               [](int y, const Region::Band& b) { return y < b.y1; });
  for (; band != bands.end() && band->y0 < to; ++band) {
    for (int y = std::max(band->y0, from), end = std::min(band->y1, to); y < end; ++y) {
      QRgb* line = base + static_cast<std::ptrdiff_t>(y) * bpl;
      for (std::size_t i = 0; i + 1 < band->xs.size(); i += 2)
        fillPixels(line + band->xs[i], band->xs[i + 1] - band->xs[i], color);
    }
  }
}

// A solid fill at least this large is shared out among the painting
// threads, in runs of rows.
constexpr long long kSharedFillPixels = 1 << 17;
constexpr int kSharedFillRows = 32;

}  // namespace

// Applies the brush over the region, leaving out the pen's pixels when given.
void applyFill(DCImpl& d, const Region& region, const BrushSampler& brush, int rop, const PixelMask* skip) {
  QImage& img = *d.img;
  const bool fast = brush.solid() && rop == R2_COPYPEN && !skip;
  const QRgb solid = brush.solid() ? toRgb(brush.brush->info.color) : 0;
  const int bpl = static_cast<int>(img.bytesPerLine() / 4);
  auto* base = reinterpret_cast<QRgb*>(img.bits());
  if (fast && !region.bands().empty()) {
    long long pixels = 0;
    for (const Region::Band& band : region.bands())
      for (std::size_t i = 0; i + 1 < band.xs.size(); i += 2)
        pixels += static_cast<long long>(band.y1 - band.y0) * (band.xs[i + 1] - band.xs[i]);
    const int top = region.bands().front().y0, bottom = region.bands().back().y1;
    if (pixels < kSharedFillPixels) {
      fillRegionRows(base, bpl, region, top, bottom, solid);
      return;
    }
    ParallelFor((bottom - top + kSharedFillRows - 1) / kSharedFillRows, [&](int k) {
      const int from = top + k * kSharedFillRows;
      fillRegionRows(base, bpl, region, from, std::min(bottom, from + kSharedFillRows), solid);
    });
    return;
  }
  for (const Region::Band& band : region.bands()) {
    for (int y = band.y0; y < band.y1; ++y) {
      QRgb* line = base + static_cast<std::ptrdiff_t>(y) * bpl;
      for (std::size_t i = 0; i + 1 < band.xs.size(); i += 2) {
        const int x0 = band.xs[i], x1 = band.xs[i + 1];
        for (int x = x0; x < x1; ++x) {
          if (skip && skip->test(x, y)) continue;
          QRgb c;
          if (!brush.at(x, y, c)) continue;
          line[x] = rop == R2_COPYPEN ? c : rop2(rop, c, line[x]);
        }
      }
    }
  }
}

void applyRegionColor(DCImpl& d, const Region& region, QRgb color, int rop) {
  QImage& img = *d.img;
  for (const Region::Band& band : region.bands())
    for (int y = band.y0; y < band.y1; ++y) {
      auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (std::size_t i = 0; i + 1 < band.xs.size(); i += 2) {
        if (rop == R2_COPYPEN) {
          std::fill(line + band.xs[i], line + band.xs[i + 1], color);
        } else {
          for (int x = band.xs[i]; x < band.xs[i + 1]; ++x) line[x] = rop2(rop, color, line[x]);
        }
      }
    }
}

QRect regionRect(const Region& r) {
  if (r.empty()) return {};
  return toQRect(r.bounds());
}

void painterFigure(DCImpl& d, Figure& f, bool penOn, bool brushOn, const PenInfo& pen,
                   const BrushData& brush) {
  QPainter& p = *d.painter;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  if (d.st.clip) {
    QRegion qr;
    for (const RECT& r : d.st.clip->rects()) qr += toQRect(r);
    p.setClipRegion(qr);
  }
  if (brushOn) {
    QBrush b(toQColor(brush.info.color));
    if (brush.info.style == BS_HATCHED) {
      static const Qt::BrushStyle hs[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                          Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
      b.setStyle(hs[std::clamp(brush.info.hatch, 0, 5)]);
    } else if (brush.info.style == BS_PATTERN) {
      b = QBrush(brush.pattern);
    }
    f.area.setFillRule(d.st.fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    p.fillPath(f.area, b);
  }
  if (penOn) {
    const double w = std::max(0.0, pen.width * std::abs(d.scaleX()));
    QPen qp(toQColor(pen.color));
    if (w <= 1.0 && !pen.geometric()) {
      qp.setWidth(0);
    } else {
      QPainterPathStroker s;
      setupStroker(s, d, pen, std::max(1.0, w));
      qp.setWidthF(std::max(1.0, w));
      qp.setCapStyle(s.capStyle());
      qp.setJoinStyle(s.joinStyle());
      qp.setMiterLimit(s.miterLimit());
    }
    switch (pen.dash()) {
      case PS_DASH: qp.setStyle(Qt::DashLine); break;
      case PS_DOT: qp.setStyle(Qt::DotLine); break;
      case PS_DASHDOT: qp.setStyle(Qt::DashDotLine); break;
      case PS_DASHDOTDOT: qp.setStyle(Qt::DashDotDotLine); break;
      default: break;
    }
    p.setPen(qp);
    p.setBrush(Qt::NoBrush);
    p.drawPath(f.outline.translated(0.5, 0.5));
  }
  p.restore();
}

}  // namespace

void fillRegionWithColor(DCImpl& d, const Region& r, COLORREF color, int rop) {
  d.sync();
  if (d.hasPainter()) {
    QRegion qr;
    for (const RECT& rc : r.rects()) qr += toQRect(rc);
    d.painter->save();
    if (d.st.clip) {
      QRegion c;
      for (const RECT& rc : d.st.clip->rects()) c += toQRect(rc);
      d.painter->setClipRegion(c);
    }
    for (const QRect& rc : qr) d.painter->fillRect(rc, toQColor(color));
    d.painter->restore();
    return;
  }
  if (!d.hasPixels()) return;
  const Region clipped = Region::combine(r, clipRegion(d), Region::Op::And);
  applyRegionColor(d, clipped, toRgb(color), rop);
  d.touched(regionRect(clipped));
}

// While a batch is open on 32-bit pixels drawn without the toolkit's
// painter, the outline of a pen under one and a half pixels wide can join
// the surface's queue instead of painting the queue first.
static bool thinOutlineQueues(const DCImpl& d, const PenInfo& pen) {
  return d.surface && d.surface->queue.depth > 0 && !d.hasPainter() && d.hasPixels() && !d.memory &&
         d.img->depth() == 32 && pen.width * std::abs(d.scaleX()) < 1.5;
}

// While a batch is open on the surface, a thin outline of a kept small
// shape alone (a ring, a handle), under no clip or a clip of one rectangle,
// with a pen that ignores what lies below, joins the queue as its kept
// trace instead of painting the queue first: it is then set band by band
// with the paths around it, in order, its pixels outside the picture and
// the clip left out (the trace of a clipped walk is the full walk's, less
// those pixels). False when it does not qualify (nothing done).
KeptTraceRun::KeptTraceRun(DCImpl& d, bool brushed) : m_d(d), m_brushed(brushed) { setUp(); }

KeptTraceRun::~KeptTraceRun() {
  queueAdded();
  if (m_touchedRight > m_touchedLeft && m_touchedBottom > m_touchedTop)
    m_d.touched(QRect(m_touchedLeft, m_touchedTop, m_touchedRight - m_touchedLeft, m_touchedBottom - m_touchedTop));
}

void KeptTraceRun::queueAdded() {
  const std::size_t n = m_added.placed.size();
  if (n == 0) return;
  if (n == 1) {
    m_d.surface->queue.pushStamp(m_firstAdded, m_limit, m_target);
    m_added.clear();
    return;
  }
  // Rings lie all over the picture: the run is laid out over the whole
  // limit, each band setting those of them it meets.
  PixelStamp st = m_firstAdded;
  st.box = m_limit;
  m_d.surface->queue.pushStampRun(m_added, st, m_limit, m_target);
}

void KeptTraceRun::setUp() {
  queueAdded();
  DCImpl& d = m_d;
  m_stale = false;
  m_usable = false;
  m_targetKnown = false;
  m_known[0].shape = m_known[1].shape = -1;
  const PenData* penData = d.st.pen.get();
  if (!penData || penData->info.dash() == PS_NULL) return;
  const PenInfo& pen = penData->info;
  if (!thinOutlineQueues(d, pen)) return;
  if (m_brushed && d.st.brush && d.st.brush->info.style != BS_NULL) return;
  const int rop = d.st.rop;
  if (rop == R2_NOP || !destinationFree(rop)) return;
  QRect limit = d.img->rect();
  if (d.st.clip) {
    if (d.st.clip->kind() != SIMPLEREGION) return;
    limit &= toQRect(d.st.clip->bounds());
  }
  m_pen = &pen;
  m_withGaps = d.st.bkMode == OPAQUE;
  m_limitEmpty = limit.isEmpty();
  m_limit = gfx_raster::Clip{limit.left(), limit.top(), limit.right() + 1, limit.bottom() + 1};
  m_color = rop2(rop, toRgb(pen.color), 0);
  m_gapColor = rop2(rop, toRgb(d.st.bkColor), 0);
  m_usable = true;
}

bool KeptTraceRun::steady(Steady& s) {
  if (m_stale || !m_usable || !m_targetKnown || m_limitEmpty || m_added.placed.empty() || m_d.surface->pendingWork)
    return false;
  bool any = false;
  for (int slot = 0; slot < 2; ++slot) {
    Known& k = m_known[slot];
    s.shape[slot] = -1;
    if (k.shape < 0 || k.pixels->empty()) continue;
    // Its trace among those added, as place finds it.
    const std::uint32_t traces = static_cast<std::uint32_t>(m_added.traces.size());
    if (k.trace >= traces || m_added.traces[k.trace] != k.pixels) {
      k.trace = 0;
      while (k.trace < traces && m_added.traces[k.trace] != k.pixels) ++k.trace;
      if (k.trace == traces) {
        m_added.traces.push_back(k.pixels);
        m_added.boxes.push_back(k.box);
      }
    }
    s.shape[slot] = k.shape;
    s.trace[slot] = k.trace;
    any = true;
  }
  return any;
}

bool KeptTraceRun::add(int keptShape, const QRect& keptBox, const std::vector<QPoint>& line, bool lineAtOrigin) {
  if (m_stale) setUp();
  if (!m_usable) return false;
  // It leaves nothing outside its box.
  const int bl = keptBox.left() - 1, bt = keptBox.top() - 1;
  const int br = keptBox.left() + keptBox.width() + 1, bb = keptBox.top() + keptBox.height() + 1;
  if (m_limitEmpty || keptBox.width() + 2 <= 0 || keptBox.height() + 2 <= 0 || br <= m_limit.left ||
      bl >= m_limit.right || bb <= m_limit.top || bt >= m_limit.bottom)
    return true;
  // The traces of the last two shapes are at hand: rings come in pairs of
  // two sizes.
  int slot = keptShape < 0 ? -1 : keptShape == m_known[0].shape ? 0 : keptShape == m_known[1].shape ? 1 : -1;
  if (slot < 0) {
    const KeptTrace* kept = keptCosmeticPixels(keptShape, keptBox, line, lineAtOrigin, *m_pen, m_withGaps);
    if (!kept) return false;
    m_known[1] = m_known[0];
    const QRect& kb = kept->box;
    m_known[0] = Known{keptShape, &kept->pixels,
                       gfx_raster::Clip{kb.left(), kb.top(), kb.left() + kb.width(), kb.top() + kb.height()}};
    slot = 0;
  }
  Known& k = m_known[slot];
  if (k.pixels->empty()) return true;
  if (m_d.surface->pendingWork) {
    // The owner's work may change the picture: what the context gives is
    // read again for the next shape.
    queueAdded();
    m_d.surface->runPendingWork();
    m_targetKnown = false;
    m_stale = true;
  }
  if (!m_targetKnown) {
    m_target = targetOf(*m_d.img);
    m_targetKnown = true;
  }
  // Gathered, and queued with the others added in a row.
  place(k, keptBox.left(), keptBox.top());
  return true;
}

// While a batch is open on the surface, a thin outline of a kept small
// shape alone (a ring, a handle), under no clip or a clip of one rectangle,
// with a pen that ignores what lies below, joins the queue as its kept
// trace instead of painting the queue first: it is then set band by band
// with the paths around it, in order, its pixels outside the picture and
// the clip left out (the trace of a clipped walk is the full walk's, less
// those pixels). False when it does not qualify (nothing done).
bool queueKeptTrace(DCImpl& d, const Figure& f, bool usePen, bool useBrush, const std::vector<QPoint>* atOriginLine) {
  if (f.keptShape < 0 || !f.useLine || !f.hasOutline || !usePen) return false;
  KeptTraceRun run(d, useBrush && f.hasArea);
  return atOriginLine ? run.add(f.keptShape, f.keptBox, *atOriginLine, true) : run.add(f.keptShape, f.keptBox, f.line, false);
}

LastOutline& lastMixedOutline() {
  static thread_local LastOutline last;
  return last;
}

void renderFigure(DCImpl& d, Figure& f, bool usePen, bool useBrush) {
  if (queueKeptTrace(d, f, usePen, useBrush, nullptr)) return;
  static const BrushData noBrush = [] { BrushData b; b.info.style = BS_NULL; return b; }();
  const PenInfo pen = d.st.pen ? d.st.pen->info : PenInfo{PS_NULL, 0, 0, {}};
  const BrushData& brush = d.st.brush ? *d.st.brush : noBrush;
  const bool penOn = usePen && f.hasOutline && pen.dash() != PS_NULL;
  const bool brushOn = useBrush && f.hasArea && brush.info.style != BS_NULL;
  // A thin outline alone, while a batch is open, joins the queue as the
  // list of its pixels (each once), set in order with the paths around it
  // even when its pen mixes with what lies below: what is queued is not
  // painted first.
  const bool queued = penOn && !brushOn && thinOutlineQueues(d, pen);
  if (queued) d.surface->runPendingWork();
  else d.sync();
  if (!penOn && !brushOn) return;
  if (f.useLine && (d.hasPainter() || pen.width * std::abs(d.scaleX()) >= 1.5)) {
    // The toolkit's painter and the wide-pen stroker want a path.
    std::size_t next = 0;
    for (std::size_t i = 0; i < f.line.size(); ++i) {
      const bool starts = next < f.lineStarts.size() && f.lineStarts[next] == i;
      if (starts) ++next;
      if (i == 0 || starts) f.outline.moveTo(f.line[i]);
      else f.outline.lineTo(f.line[i]);
    }
    f.useLine = false;
  }
  if (d.hasPainter()) {
    painterFigure(d, f, penOn, brushOn, pen, brush);
    return;
  }
  if (!d.hasPixels()) return;
  const int rop = d.st.rop;
  if (rop == R2_NOP) return;
  QRect limit = d.img->rect();
  if (d.st.clip) limit &= toQRect(d.st.clip->bounds());
  if (limit.isEmpty()) return;
  auto clipped = [&](Region r) {
    if (d.st.clip) r = Region::combine(r, *d.st.clip, Region::Op::And);
    r.clipTo(limit.left(), limit.top(), limit.right() + 1, limit.bottom() + 1);
    return r;
  };

  const double devWidth = pen.width * std::abs(d.scaleX());
  const bool wide = penOn && devWidth >= 1.5;
  const bool exact = !destinationFree(rop);  // each pixel once per call
  if (f.keptShape >= 0 && f.useLine && !wide) {
    // A kept small shape leaves nothing outside its box (its area and its
    // one-pixel trace lie within it): one wholly outside the limit is done.
    if (!f.keptBox.adjusted(-1, -1, 1, 1).intersects(limit)) return;
  }
  if (f.keptShape >= 0 && f.useLine && !wide && !queued) {
    // A thin outline alone, inside the limit and a clip of one rectangle,
    // with a pen that ignores what lies below: its kept trace is stamped
    // straight into place, no pixel tested.
    if (penOn && !brushOn && !exact && limit.contains(f.keptBox) &&
        (!d.st.clip || d.st.clip->kind() == SIMPLEREGION)) {
      const KeptTrace* trace = keptCosmeticPixels(f, pen, d.st.bkMode == OPAQUE);
      const std::vector<Pixel>* kept = trace ? &trace->pixels : nullptr;
      if (kept) {
        if (kept->empty()) return;
        const QRgb pc = toRgb(pen.color), bk = toRgb(d.st.bkColor);
        QImage& img = *d.img;
        const int bpl = static_cast<int>(img.bytesPerLine() / 4);
        auto* base = reinterpret_cast<QRgb*>(img.bits());
        const int dx = f.keptBox.left(), dy = f.keptBox.top();
        int l = kept->front().x, r = l, t = kept->front().y, b = t;
        for (const Pixel& p : *kept) {
          QRgb& dst = base[static_cast<std::ptrdiff_t>(p.y + dy) * bpl + (p.x + dx)];
          const QRgb c = p.gap ? bk : pc;
          dst = rop == R2_COPYPEN ? c : rop2(rop, c, dst);
          l = std::min(l, p.x); r = std::max(r, p.x);
          t = std::min(t, p.y); b = std::max(b, p.y);
        }
        d.touched(QRect(QPoint(l + dx, t + dy), QPoint(r + dx, b + dy)));
        return;
      }
    }
  }
  static thread_local PixelMask mask;
  if (penOn && !wide && !queued && !brushOn && exact && f.useLine && f.keptShape < 0 &&
      (!d.st.clip || d.st.clip->kind() == SIMPLEREGION)) {
    // A thin outline alone with a pen that mixes with what lies below (the
    // feedback drawn in XOR): each pixel is mixed the first time the walk
    // meets it, marked in a grid of bits over the line's box, with no list
    // of the pixels made first.
    // The operation works bit by bit: with the pen's colour fixed, a bit of
    // the result is that of `zero` where the pixel's bit is 0, of `one`
    // where it is 1.
    struct Mix {
      std::uint32_t zero, one;
    };
    auto mixOf = [rop](QRgb c) { return Mix{rop2(rop, c, 0xFF000000u), rop2(rop, c, 0xFFFFFFFFu)}; };
    const Mix pc = mixOf(toRgb(pen.color)), bk = mixOf(toRgb(d.st.bkColor));
    QImage& img = *d.img;
    const std::ptrdiff_t bpl = img.bytesPerLine() / 4;
    auto* base = reinterpret_cast<QRgb*>(img.bits());
    const bool solid = cosmeticPattern(pen).empty();
    // The pixels of the last solid outline mixed here: the same outline
    // drawn again (feedback erased before it moves on) is mixed straight
    // from the list. Which pixels a walk gives depends only on the corners
    // and the limit.
    LastOutline& last = lastMixedOutline();
    const bool sameLine = (f.lentBy != 0 && f.lentBy == last.generation) ||
                          (last.line == f.line && last.starts == f.lineStarts);
    if (solid && last.valid && last.bpl == bpl && last.limit == limit && sameLine) {
      for (const PixelOffset o : last.at) {
        QRgb& dst = base[o.v];
        dst = (pc.zero & ~dst) | (pc.one & dst);
      }
      if (!last.touched.isEmpty()) d.touched(last.touched);
      return;
    }
    const bool record = solid && static_cast<double>(limit.bottom() + 1) * static_cast<double>(bpl) < 4294967295.0;
    last.valid = false;
    last.at.clear();
    const QRect box = lineBox(f, limit);
    if (box.isEmpty()) return;
    mask.reset(box);
    if (record) {
      // The list is sized for the most pixels the walk can mix (a segment
      // gives at most one per step of its longer side, and a pixel comes
      // once), with room for the outline turned or moved a little at the
      // next call: grown step by step, each larger copy would be written to
      // fresh memory. Room never written takes none.
      auto stepsOf = [&f](std::size_t i) {
        const QPoint a = f.line[i], e = f.line[i + 1];
        return static_cast<std::size_t>(std::max(std::llabs(static_cast<long long>(e.x()) - a.x()),
                                                 std::llabs(static_cast<long long>(e.y()) - a.y())));
      };
      std::size_t steps = 0;
      for (std::size_t i = 0; i + 1 < f.line.size(); ++i) steps += stepsOf(i);
      // Less the segments that join one polyline to the next.
      std::uint32_t before = 0;
      for (const std::uint32_t s : f.lineStarts) {
        if (s > before && s < f.line.size()) steps -= stepsOf(s - 1);
        before = std::max(before, s);
      }
      const std::size_t area = static_cast<std::size_t>(box.width()) * static_cast<std::size_t>(box.height());
      if (last.at.capacity() < std::min(steps, area))
        platform::ReserveToFill(last.at, std::min(steps + steps / 2, area), std::min(steps, area));
    }
    const int bl = box.left(), br = box.right(), bt = box.top(), bb = box.bottom();
    // The line's box is reported as touched (every pixel mixed lies in it).
    // The offsets of the pixels mixed are written straight into the list,
    // sized above for the most the walk can give.
    if (record) last.at.resize(last.at.capacity());
    PixelOffset* const recFrom = record ? last.at.data() : nullptr;
    PixelOffset* rec = recFrom;
    std::size_t mixed = 0;
    std::uint64_t* const seen = mask.bits.data();
    const std::ptrdiff_t seenRow = box.width();
    // The pixel at offset o of the picture, at of the box.
    auto mixOnce = [&](std::ptrdiff_t o, std::ptrdiff_t at, const Mix& m) __attribute__((always_inline)) {
      const std::uint64_t bit = 1ULL << (at & 63);
      std::uint64_t& word = seen[at >> 6];
      if (word & bit) return;
      word |= bit;
      QRgb& dst = base[o];
      dst = (m.zero & ~dst) | (m.one & dst);
      if (record) (rec++)->v = static_cast<std::uint32_t>(o);
      ++mixed;
    };
    auto mixAt = [&](int x, int y, const Mix& m) __attribute__((always_inline)) {
      mixOnce(static_cast<std::ptrdiff_t>(y) * bpl + x, static_cast<std::ptrdiff_t>(y - bt) * seenRow + (x - bl), m);
    };
    if (solid) {
      // A solid pen: the segments that lie wholly inside the limit (all
      // but a few) are walked straight, by the same steps as
      // lineExcludingEnd from its start, no pixel tested against the limit
      // (each lies in the line's box), the offsets in the picture and in
      // the box moved along with the pixel; the others take the general
      // walk.
      const int il = limit.left() + 1, ir = limit.right() - 1, it = limit.top() + 1, ib = limit.bottom() - 1;
      auto inside = [&](QPoint p) { return p.x() >= il && p.x() <= ir && p.y() >= it && p.y() <= ib; };
      const Mix m = pc;
      LineJoins joined(f);
      // The pixels a few corners ahead are asked of the memory meanwhile:
      // an outline's pixels lie on as many rows of the picture as it has
      // steps, and each row is fetched afresh.
      constexpr std::size_t kAhead = 16;
      const std::size_t corners = f.line.size();
      for (std::size_t i = 0; i + 1 < corners; ++i) {
        if (i + kAhead < corners) {
          const QPoint p = f.line[i + kAhead];
          if (inside(p)) {
            __builtin_prefetch(base + static_cast<std::ptrdiff_t>(p.y()) * bpl + p.x(), 1);
            __builtin_prefetch(seen + ((static_cast<std::ptrdiff_t>(p.y() - bt) * seenRow + (p.x() - bl)) >> 6), 1);
          }
        }
        if (!joined(i)) continue;
        const QPoint a = f.line[i], e = f.line[i + 1];
        if (!inside(a) || !inside(e)) {
          Figure one;
          one.useLine = true;
          one.line = {a, e};
          walkCosmeticPixels(one, pen, false, limit, [&](int x, int y, bool) __attribute__((always_inline)) {
            if (x < bl || x > br || y < bt || y > bb) return;
            mixAt(x, y, m);
          });
          continue;
        }
        const int dx = std::abs(e.x() - a.x()), dy = std::abs(e.y() - a.y());
        const int sx = a.x() < e.x() ? 1 : -1, sy = a.y() < e.y() ? 1 : -1;
        std::ptrdiff_t o = static_cast<std::ptrdiff_t>(a.y()) * bpl + a.x();
        std::ptrdiff_t at = static_cast<std::ptrdiff_t>(a.y() - bt) * seenRow + (a.x() - bl);
        // The major step moves along the longer side, the minor one across;
        // ties step toward the positive minor direction.
        const bool xMajor = dx >= dy;
        const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
        const std::ptrdiff_t majorO = xMajor ? sx : sy * bpl, majorAt = xMajor ? sx : sy * seenRow;
        const std::ptrdiff_t minorO = xMajor ? sy * bpl : sx, minorAt = xMajor ? sy * seenRow : sx;
        const long long tie = (xMajor ? sy : sx) > 0 ? 0 : 1;
        long long err = 2LL * minor - major;
        for (int n = 0; n < major; ++n) {
          mixOnce(o, at, m);
          if (err >= tie) {
            o += minorO;
            at += minorAt;
            err -= 2LL * major;
          }
          err += 2LL * minor;
          o += majorO;
          at += majorAt;
        }
      }
    } else {
      walkCosmeticPixels(f, pen, d.st.bkMode == OPAQUE, limit, [&](int x, int y, bool gap) __attribute__((always_inline)) {
        if (x < bl || x > br || y < bt || y > bb) return;
        mixAt(x, y, gap ? bk : pc);
      });
    }
    if (record) last.at.resize(static_cast<std::size_t>(rec - recFrom));
    const QRect touched = mixed > 0 ? box : QRect();
    if (!touched.isEmpty()) d.touched(touched);
    if (record) {
      // The figure is done with: its corners are taken, not copied (the
      // caller gets the storage of the outline before).
      last.line.swap(f.line);
      last.starts.swap(f.lineStarts);
      last.limit = limit;
      last.bpl = bpl;
      last.touched = touched;
      last.valid = true;
      ++last.generation;
    }
    return;
  }
  // The pen's pixels in a list the thread keeps (a list handed to the
  // queue leaves it empty; one grown past some 50 MB is let go).
  static thread_local std::vector<Pixel> penPixels;
  if (penPixels.capacity() > (std::size_t(1) << 22)) std::vector<Pixel>().swap(penPixels);
  penPixels.clear();
  Region penRegion;
  bool useMask = false;
  QRect touched;
  if (penOn && wide) {
    QPainterPathStroker s;
    setupStroker(s, d, pen, devWidth);
    const QPainterPath stroke = s.createStroke(f.outline.translated(0.5, 0.5));
    penRegion = clipped(regionFromPath(stroke, true, limit.top(), limit.bottom() + 1));
  } else if (penOn) {
    const bool withGaps = d.st.bkMode == OPAQUE;
    const KeptTrace* trace =
        f.keptShape >= 0 && f.useLine && limit.contains(f.keptBox) ? keptCosmeticPixels(f, pen, withGaps) : nullptr;
    const std::vector<Pixel>* kept = trace ? &trace->pixels : nullptr;
    if (kept) {
      const int dx = f.keptBox.left(), dy = f.keptBox.top();
      penPixels.reserve(kept->size());
      for (const Pixel& p : *kept) penPixels.push_back({p.x + dx, p.y + dy, p.gap});
    } else {
      cosmeticPixels(f, pen, withGaps, limit, penPixels);
    }
    if (d.st.clip) {
      penPixels.erase(std::remove_if(penPixels.begin(), penPixels.end(),
                                     [&](const Pixel& p) { return !d.st.clip->contains(p.x, p.y); }),
                      penPixels.end());
    }
    if (exact && !penPixels.empty()) {
      QRect box(penPixels.front().x, penPixels.front().y, 1, 1);
      for (const Pixel& p : penPixels) box |= QRect(p.x, p.y, 1, 1);
      mask.reset(box);
      std::size_t keep = 0;
      for (const Pixel& p : penPixels)
        if (!mask.testAndSet(p.x, p.y)) penPixels[keep++] = p;
      penPixels.resize(keep);
      useMask = true;
    }
  }
  if (brushOn) {
    Region area = clipped(regionFromPath(f.area, d.st.fillMode == WINDING, limit.top(), limit.bottom() + 1));
    if (wide && exact) area = Region::combine(area, penRegion, Region::Op::Diff);
    const BrushSampler sampler{&brush, d.st.brushOrg, d.st.bkColor, d.st.bkMode == OPAQUE};
    applyFill(d, area, sampler, rop, useMask ? &mask : nullptr);
    touched |= regionRect(area);
  }
  if (penOn) {
    const QRgb pc = toRgb(pen.color);
    if (wide) {
      applyRegionColor(d, penRegion, pc, rop);
      touched |= regionRect(penRegion);
    } else if (queued) {
      if (penPixels.empty()) return;
      int l = penPixels.front().x, r = l, t = penPixels.front().y, b = t;
      for (const Pixel& p : penPixels) {
        l = std::min(l, p.x); r = std::max(r, p.x);
        t = std::min(t, p.y); b = std::max(b, p.y);
      }
      QImage& img = *d.img;
      RasterJob job;
      PixelStamp& st = job.stamp;
      st.color = toRgb(pen.color);
      st.gapColor = toRgb(d.st.bkColor);
      if (rop != R2_COPYPEN) {
        st.rop = rop;
        st.mix = [](int op, std::uint32_t c, std::uint32_t below) -> std::uint32_t { return rop2(op, c, below); };
      }
      st.box = gfx_raster::Clip{l, t, r + 1, b + 1};
      job.area = gfx_raster::Clip{0, 0, img.width(), img.height()};
      job.clip = job.area;
      d.surface->queue.push(std::move(job), targetOf(img), &penPixels);
      touched |= QRect(QPoint(l, t), QPoint(r, b));
    } else if (!penPixels.empty()) {
      const QRgb bk = toRgb(d.st.bkColor);
      QImage& img = *d.img;
      const int bpl = static_cast<int>(img.bytesPerLine() / 4);
      auto* base = reinterpret_cast<QRgb*>(img.bits());
      int l = penPixels.front().x, r = l, t = penPixels.front().y, b = t;
      for (const Pixel& p : penPixels) {
        QRgb& dst = base[static_cast<std::ptrdiff_t>(p.y) * bpl + p.x];
        const QRgb c = p.gap ? bk : pc;
        dst = rop == R2_COPYPEN ? c : rop2(rop, c, dst);
        l = std::min(l, p.x); r = std::max(r, p.x);
        t = std::min(t, p.y); b = std::max(b, p.y);
      }
      touched |= QRect(QPoint(l, t), QPoint(r, b));
    }
  }
  d.touched(touched);
}

// ---- block transfers

namespace {

inline std::uint32_t rop3(std::uint8_t code, std::uint32_t P, std::uint32_t S, std::uint32_t D) {
  switch (code) {
    case 0xCC: return S;
    case 0xEE: return S | D;
    case 0x88: return S & D;
    case 0x66: return S ^ D;
    case 0x33: return ~S;
    case 0xF0: return P;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFFu;
    case 0x55: return ~D;
    case 0x5A: return P ^ D;
    default: break;
  }
  std::uint32_t r = 0;
  for (int i = 0; i < 8; ++i)
    if (code & (1 << i)) r |= ((i & 4) ? P : ~P) & ((i & 2) ? S : ~S) & ((i & 1) ? D : ~D);
  return r;
}

}  // namespace

bool blitImage(DCImpl& d, const QImage& srcIn, bool srcMono, QRect srcRect, QRect dst, DWORD rop,
               COLORREF srcText, COLORREF srcBk) {
  d.sync();
  const std::uint8_t code = static_cast<std::uint8_t>((rop >> 16) & 0xFF);
  const bool usesSource = ((code >> 2) & 0x33) != (code & 0x33);
  const bool usesPattern = ((code >> 4) & 0x0F) != (code & 0x0F);
  if (dst.width() == 0 || dst.height() == 0) return true;
  // Normalise mirrored rectangles into flags.
  bool mirrorX = false, mirrorY = false;
  if (dst.width() < 0) { mirrorX = !mirrorX; dst = QRect(dst.x() + dst.width(), dst.y(), -dst.width(), dst.height()); }
  if (dst.height() < 0) { mirrorY = !mirrorY; dst = QRect(dst.x(), dst.y() + dst.height(), dst.width(), -dst.height()); }
  if (srcRect.width() < 0) { mirrorX = !mirrorX; srcRect = QRect(srcRect.x() + srcRect.width(), srcRect.y(), -srcRect.width(), srcRect.height()); }
  if (srcRect.height() < 0) { mirrorY = !mirrorY; srcRect = QRect(srcRect.x(), srcRect.y() + srcRect.height(), srcRect.width(), -srcRect.height()); }
  if (usesSource && (srcIn.isNull() || srcRect.isEmpty())) return false;

  QImage src = srcIn;
  if (usesSource) {
    if (src.format() != QImage::Format_RGB32 && src.format() != QImage::Format_ARGB32)
      src = src.convertToFormat(QImage::Format_RGB32);
    if (srcMono) {
      // Monochrome source: black pixels take the text colour, white the background.
      QImage c(src.size(), QImage::Format_RGB32);
      for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
          c.setPixel(x, y, (src.pixel(x, y) & 0xFFFFFF) ? toRgb(srcBk) : toRgb(srcText));
      src = c;
    }
    if (d.st.stretchMode == HALFTONE && srcRect.size() != dst.size()) {
      src = src.copy(srcRect).scaled(dst.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      srcRect = QRect(QPoint(0, 0), dst.size());
    }
  }

  if (d.hasPainter()) {
    if (!usesSource) {
      d.painter->fillRect(dst, code == 0x00 ? Qt::black : Qt::white);
      return true;
    }
    // (A whole picture is drawn as it is: a copy of a large one costs a
    // pass over all its pixels for nothing.)
    QImage part = srcRect == src.rect() ? src : src.copy(srcRect);
    if (mirrorX || mirrorY) part = part.mirrored(mirrorX, mirrorY);
    // A printer or file takes the pixels as they are: never recompressed
    // with losses (a PDF would take pictures as JPEG otherwise) nor
    // smoothed, each pixel a sharp square at the printer's resolution.
    const QPainter::RenderHints hints = d.painter->renderHints();
    d.painter->setRenderHint(QPainter::LosslessImageRendering, true);
    d.painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    d.painter->drawImage(dst, part);
    d.painter->setRenderHints(hints, true);
    d.painter->setRenderHints(~hints, false);
    return true;
  }
  if (!d.hasPixels()) return false;
  const Region clip = Region::combine(clipRegion(d), Region::FromRect(dst.left(), dst.top(), dst.right() + 1, dst.bottom() + 1), Region::Op::And);
  static const BrushData noBrush = [] { BrushData b; b.info.style = BS_SOLID; b.info.color = 0; return b; }();
  const BrushSampler sampler{d.st.brush ? d.st.brush.get() : &noBrush, d.st.brushOrg, d.st.bkColor, true};
  QImage& img = *d.img;
  const double fx = static_cast<double>(srcRect.width()) / dst.width();
  const double fy = static_cast<double>(srcRect.height()) / dst.height();
  for (const Region::Band& band : clip.bands()) {
    for (int y = band.y0; y < band.y1; ++y) {
      auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
      int sy = 0;
      const QRgb* sline = nullptr;
      if (usesSource) {
        int oy = static_cast<int>((y - dst.top() + 0.5) * fy);
        oy = std::clamp(oy, 0, srcRect.height() - 1);
        if (mirrorY) oy = srcRect.height() - 1 - oy;
        sy = srcRect.top() + oy;
        if (sy < 0 || sy >= src.height()) continue;
        sline = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
      }
      for (std::size_t i = 0; i + 1 < band.xs.size(); i += 2) {
        for (int x = band.xs[i]; x < band.xs[i + 1]; ++x) {
          std::uint32_t S = 0, P = 0;
          if (usesSource) {
            int ox = static_cast<int>((x - dst.left() + 0.5) * fx);
            ox = std::clamp(ox, 0, srcRect.width() - 1);
            if (mirrorX) ox = srcRect.width() - 1 - ox;
            const int sx = srcRect.left() + ox;
            if (sx < 0 || sx >= src.width()) continue;
            S = sline[sx];
          }
          if (usesPattern) {
            QRgb c = 0;
            sampler.at(x, y, c);
            P = c;
          }
          line[x] = 0xFF000000u | (rop3(code, P, S, line[x]) & 0xFFFFFFu);
        }
      }
    }
  }
  d.touched(regionRect(clip));
  return true;
}

}  // namespace gfx_detail
