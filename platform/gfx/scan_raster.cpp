#include "platform/gfx/scan_raster.h"
#include "platform/gfx/cell_walk.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <atomic>
#include <immintrin.h>
// Short edges are walked four at a time in the 256-bit lanes of processors
// that have them (checked when first needed, not assumed at compile time).
#define GFX_WALK_LANES 1
#endif

namespace gfx_raster {

// ---- outline

void Outline::clear() {
  m_pts.clear();
  m_smooth.clear();
  m_subs.clear();
  m_curves.clear();
  m_open = false;
  m_pending = false;
}

void Outline::reset() {
  clear();
  minStep = 0.0;
  hairlineCurves = false;
  curvesKept = false;
}

void Outline::moveTo(Pt p) {
  finish();
  m_subs.push_back(Sub{static_cast<std::uint32_t>(m_pts.size()), static_cast<std::uint32_t>(m_pts.size() + 1), false});
  m_pts.push_back(p);
  m_smooth.push_back(0);
  m_open = true;
}

void Outline::lineTo(Pt p, bool smooth) {
  if (!m_open) {
    moveTo(p);
    return;
  }
  const Pt& last = m_pts.back();
  const double dx = p.x - last.x, dy = p.y - last.y;
  if (dx == 0 && dy == 0) return;
  if (dx * dx + dy * dy < minStep * minStep) {
    // Too close to the last kept point: remembered, so that the subpath
    // still ends where it really ends.
    m_pendingPt = p;
    m_pendingSmooth = smooth;
    m_pending = true;
    return;
  }
  m_pending = false;
  if (m_pts.size() == m_pts.capacity() || m_smooth.size() == m_smooth.capacity()) {
    addGrowing(p, smooth);
    return;
  }
  // (Room known: no growth, and no registers kept across a call for it.)
  m_pts.push_back(p);
  m_smooth.push_back(smooth ? 1 : 0);
  ++m_subs.back().end;
}

void Outline::addGrowing(Pt p, bool smooth) {
  m_pts.push_back(p);
  m_smooth.push_back(smooth ? 1 : 0);
  ++m_subs.back().end;
}

void Outline::finish() {
  if (!m_pending) return;
  m_pending = false;
  m_pts.push_back(m_pendingPt);
  m_smooth.push_back(m_pendingSmooth ? 1 : 0);
  ++m_subs.back().end;
}

namespace {

struct Bez {
  double x1, y1, x2, y2, x3, y3, x4, y4;
  void split(Bez& a, Bez& b) const {
    const double c = (x2 + x3) * 0.5, d = (y2 + y3) * 0.5;
    a.x1 = x1; a.y1 = y1;
    a.x2 = (x1 + x2) * 0.5; a.y2 = (y1 + y2) * 0.5;
    b.x4 = x4; b.y4 = y4;
    b.x3 = (x3 + x4) * 0.5; b.y3 = (y3 + y4) * 0.5;
    a.x3 = (a.x2 + c) * 0.5; a.y3 = (a.y2 + d) * 0.5;
    b.x2 = (b.x3 + c) * 0.5; b.y2 = (b.y3 + d) * 0.5;
    a.x4 = b.x1 = (a.x3 + b.x2) * 0.5;
    a.y4 = b.y1 = (a.y3 + b.y2) * 0.5;
  }
};

// Whether a piece of a cubic is flat enough to stand as its chord (as
// FlattenCubic tests it): its control points within the tolerance of the
// chord (measured against the chord's length), or within `near2` (squared
// pixels, 0: no such test) of it.
[[gnu::always_inline]] inline bool FlatPiece(const Bez& b, double tolerance, double near2) {
  const double y4y1 = b.y4 - b.y1, x4x1 = b.x4 - b.x1;
  double l = std::fabs(x4x1) + std::fabs(y4y1);
  double d;
  if (l > 1.0) {
    d = std::fabs(x4x1 * (b.y1 - b.y2) - y4y1 * (b.x1 - b.x2)) +
        std::fabs(x4x1 * (b.y1 - b.y3) - y4y1 * (b.x1 - b.x3));
  } else {
    d = std::fabs(b.x1 - b.x2) + std::fabs(b.y1 - b.y2) + std::fabs(b.x1 - b.x3) + std::fabs(b.y1 - b.y3);
    l = 1.0;
  }
  if (d < tolerance * l) return true;
  if (!(near2 > 0)) return false;
  const double len2 = x4x1 * x4x1 + y4y1 * y4y1;
  const double c1 = x4x1 * (b.y2 - b.y1) - y4y1 * (b.x2 - b.x1);
  const double c2 = x4x1 * (b.y3 - b.y1) - y4y1 * (b.x3 - b.x1);
  if (len2 > 1e-12) return std::max(c1 * c1, c2 * c2) <= near2 * len2;
  const double e1 = (b.x2 - b.x1) * (b.x2 - b.x1) + (b.y2 - b.y1) * (b.y2 - b.y1);
  const double e2 = (b.x3 - b.x1) * (b.x3 - b.x1) + (b.y3 - b.y1) * (b.y3 - b.y1);
  return std::max(e1, e2) <= near2;
}

// Splits the cubic in halves until each piece is flat enough (the test of
// FlatPiece, written out here: the loop runs measurably faster so), at
// most 9 levels deep, and hands each piece's end point to lay in order. (Not
// "emit": the toolkit's headers define that word away, and a file that
// reads them first would lose the call.)
template <class Lay>
void FlattenCubic(const Bez& curve, double tolerance, Lay&& lay, double nearEnough = 0.0) {
  const double near2 = nearEnough * nearEnough;
#if defined(__SSE2__)
  // Each point's x and y side by side in the lanes of one register, every
  // sum and product the one the coordinates would take alone (so the same
  // bits): half the operations of splitting and testing.
  __m128d p1 = _mm_loadu_pd(&curve.x1), p2 = _mm_loadu_pd(&curve.x2), p3 = _mm_loadu_pd(&curve.x3),
          p4 = _mm_loadu_pd(&curve.x4);
  const __m128d absMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
  const __m128d half = _mm_set1_pd(0.5);
  const auto lo = [](__m128d v) { return _mm_cvtsd_f64(v); };
  const auto hi = [](__m128d v) { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); };
  const auto swap = [](__m128d v) { return _mm_shuffle_pd(v, v, 1); };
  int level = 9;
  __m128d stack[10][4];
  int levels[10];
  int top = -1;
  for (;;) {
    const __m128d d = _mm_sub_pd(p4, p1);  // (x4 - x1, y4 - y1)
    const __m128d e2 = _mm_sub_pd(p1, p2), e3 = _mm_sub_pd(p1, p3);
    // x4x1 (y1 - y2) - y4y1 (x1 - x2), and the same of the third point.
    const __m128d m2 = _mm_mul_pd(d, swap(e2)), m3 = _mm_mul_pd(d, swap(e3));
    const double t2 = lo(m2) - hi(m2), t3 = lo(m3) - hi(m3);
    const __m128d ad = _mm_and_pd(d, absMask);
    double l = lo(ad) + hi(ad);
    double dist;
    if (l > 1.0) {
      dist = std::fabs(t2) + std::fabs(t3);
    } else {
      const __m128d a2 = _mm_and_pd(e2, absMask), a3 = _mm_and_pd(e3, absMask);
      dist = lo(a2) + hi(a2) + lo(a3) + hi(a3);
      l = 1.0;
    }
    bool flat = dist < tolerance * l || level == 0;
    if (!flat && near2 > 0) {
      // The distances' numerators of FlatPiece are t2 and t3 with their
      // signs turned: the same squares.
      const __m128d dd = _mm_mul_pd(d, d);
      const double len2 = lo(dd) + hi(dd);
      if (len2 > 1e-12) {
        flat = std::max(t2 * t2, t3 * t3) <= near2 * len2;
      } else {
        const __m128d q2 = _mm_mul_pd(e2, e2), q3 = _mm_mul_pd(e3, e3);
        flat = std::max(lo(q2) + hi(q2), lo(q3) + hi(q3)) <= near2;
      }
    }
    if (flat) {
      lay(Pt{lo(p4), hi(p4)});
      if (top < 0) break;
      p1 = stack[top][0];
      p2 = stack[top][1];
      p3 = stack[top][2];
      p4 = stack[top][3];
      level = levels[top];
      --top;
    } else {
      // Bez::split in lanes; the second half waits on the stack.
      const __m128d c = _mm_mul_pd(_mm_add_pd(p2, p3), half);
      const __m128d a2 = _mm_mul_pd(_mm_add_pd(p1, p2), half);
      const __m128d b3 = _mm_mul_pd(_mm_add_pd(p3, p4), half);
      const __m128d a3 = _mm_mul_pd(_mm_add_pd(a2, c), half);
      const __m128d b2 = _mm_mul_pd(_mm_add_pd(b3, c), half);
      const __m128d mid = _mm_mul_pd(_mm_add_pd(a3, b2), half);
      ++top;
      stack[top][0] = mid;
      stack[top][1] = b2;
      stack[top][2] = b3;
      stack[top][3] = p4;
      levels[top] = --level;
      p2 = a2;
      p3 = a3;
      p4 = mid;
    }
  }
#else
  // The piece at hand stays in registers; only second halves wait on the
  // stack (a piece stored and at once read back would wait on memory).
  Bez b = curve;
  int level = 9;
  Bez stack[10];
  int levels[10];
  int top = -1;
  for (;;) {
    const double y4y1 = b.y4 - b.y1, x4x1 = b.x4 - b.x1;
    double l = std::fabs(x4x1) + std::fabs(y4y1);
    double d;
    if (l > 1.0) {
      d = std::fabs(x4x1 * (b.y1 - b.y2) - y4y1 * (b.x1 - b.x2)) +
          std::fabs(x4x1 * (b.y1 - b.y3) - y4y1 * (b.x1 - b.x3));
    } else {
      d = std::fabs(b.x1 - b.x2) + std::fabs(b.y1 - b.y2) + std::fabs(b.x1 - b.x3) + std::fabs(b.y1 - b.y3);
      l = 1.0;
    }
    bool flat = d < tolerance * l || level == 0;
    if (!flat && near2 > 0) {
      const double len2 = x4x1 * x4x1 + y4y1 * y4y1;
      const double c1 = x4x1 * (b.y2 - b.y1) - y4y1 * (b.x2 - b.x1);
      const double c2 = x4x1 * (b.y3 - b.y1) - y4y1 * (b.x3 - b.x1);
      if (len2 > 1e-12) {
        flat = std::max(c1 * c1, c2 * c2) <= near2 * len2;
      } else {
        const double e1 = (b.x2 - b.x1) * (b.x2 - b.x1) + (b.y2 - b.y1) * (b.y2 - b.y1);
        const double e2 = (b.x3 - b.x1) * (b.x3 - b.x1) + (b.y3 - b.y1) * (b.y3 - b.y1);
        flat = std::max(e1, e2) <= near2;
      }
    }
    if (flat) {
      lay(Pt{b.x4, b.y4});
      if (top < 0) break;
      b = stack[top];
      level = levels[top];
      --top;
    } else {
      Bez first;
      ++top;
      b.split(first, stack[top]);
      levels[top] = --level;
      b = first;
    }
  }
#endif
}

}  // namespace

void Outline::cubicTo(Pt c1, Pt c2, Pt e, double tolerance) {
  if (!m_open) moveTo(c1);
  finish();
  const Pt s = m_pts.back();
  const auto start = static_cast<std::uint32_t>(m_pts.size() - 1);
  if (hairlineCurves) {
    hairlineCubic(s, c1, c2, e, 16);
    finish();
    m_smooth.back() = 0;
    return;
  }
  if (curvesKept && (e.x != s.x || e.y != s.y)) {
    // The end alone. (A curve that comes back to its start is flattened as
    // below: where its points all lie within minStep of the start, the
    // last of them, not the start, ends it, and the pen's end and the join
    // after it follow that point's direction.)
    lineTo(e, true);
    finish();
    m_smooth.back() = 0;
    m_curves.push_back(Curve{start, static_cast<std::uint32_t>(m_pts.size() - 1), c1, c2});
    return;
  }
  FlattenCubic(Bez{s.x, s.y, c1.x, c1.y, c2.x, c2.y, e.x, e.y}, tolerance, [this](Pt p) { lineTo(p, true); });
  finish();
  m_smooth.back() = 0;  // the curve's end is a corner
  const auto end = static_cast<std::uint32_t>(m_pts.size() - 1);
  if (end > start) m_curves.push_back(Curve{start, end, c1, c2});
}

// Split in halves while a control point lies a quarter pixel or more from
// the chord (measured against the chord's length), as one-pixel lines are
// traced.
void Outline::hairlineCubic(Pt p0, Pt p1, Pt p2, Pt p3, int level) {
  if (level > 0) {
    const double dx = p3.x - p0.x, dy = p3.y - p0.y;
    const double len = 0.25 * (std::fabs(dx) + std::fabs(dy));
    if (std::fabs(dx * (p3.y - p1.y) - dy * (p3.x - p1.x)) >= len ||
        std::fabs(dx * (p3.y - p2.y) - dy * (p3.x - p2.x)) >= len) {
      Bez b{p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y}, first, second;
      b.split(first, second);
      hairlineCubic({first.x1, first.y1}, {first.x2, first.y2}, {first.x3, first.y3}, {first.x4, first.y4}, level - 1);
      hairlineCubic({second.x1, second.y1}, {second.x2, second.y2}, {second.x3, second.y3}, {second.x4, second.y4},
                    level - 1);
      return;
    }
  }
  lineTo(p3, true);
}

void Outline::close() {
  if (!m_open) return;
  finish();
  m_subs.back().closed = true;
  m_open = false;
}

void Outline::endSubpath() {
  finish();
  m_open = false;
}

bool Outline::bounds(double& l, double& t, double& r, double& b) const {
  if (m_pts.empty()) return false;
  l = r = m_pts[0].x;
  t = b = m_pts[0].y;
  for (const Pt& p : m_pts) {
    l = std::min(l, p.x);
    r = std::max(r, p.x);
    t = std::min(t, p.y);
    b = std::max(b, p.y);
  }
  if (curvesKept) {
    // Curves lie within their control points.
    for (const Curve& c : m_curves)
      for (const Pt& p : {c.c1, c.c2}) {
        l = std::min(l, p.x);
        r = std::max(r, p.x);
        t = std::min(t, p.y);
        b = std::max(b, p.y);
      }
  }
  return true;
}

// ---- edges

void EdgeList::clear() { m_count = 0; }

void EdgeList::grow() {
  m_edges.resize(std::max<std::size_t>(256, 2 * m_edges.size()));
  m_room = m_edges.size();
}

// The least and greatest ends, compared as std::min and std::max compare
// them (so that an end that is not a number is passed over the same way).
EdgeList::Bounds EdgeList::bounds() const {
  if (empty()) return Bounds{};
  const Edge* e = m_edges.data();
  const Edge* end = e + m_count;
  Bounds r;
#if defined(__SSE2__)
  __m128d lo = _mm_set1_pd(kNone), hi = _mm_set1_pd(-kNone);
  for (; e < end; ++e) {
    const __m128d a = _mm_loadu_pd(&e->x0), b = _mm_loadu_pd(&e->x1);
    // min(a, b) is (b < a ? b : a), max(a, b) is (a < b ? b : a); the
    // running bound is the second argument of each.
    lo = _mm_min_pd(_mm_min_pd(b, a), lo);
    hi = _mm_max_pd(_mm_max_pd(b, a), hi);
  }
  r.left = _mm_cvtsd_f64(lo);
  r.top = _mm_cvtsd_f64(_mm_unpackhi_pd(lo, lo));
  r.right = _mm_cvtsd_f64(hi);
  r.bottom = _mm_cvtsd_f64(_mm_unpackhi_pd(hi, hi));
#else
  r = Bounds{kNone, kNone, -kNone, -kNone};
  for (; e < end; ++e) {
    r.left = std::min(r.left, std::min(e->x0, e->x1));
    r.right = std::max(r.right, std::max(e->x0, e->x1));
    r.top = std::min(r.top, std::min(e->y0, e->y1));
    r.bottom = std::max(r.bottom, std::max(e->y0, e->y1));
  }
#endif
  return r;
}

namespace {

// Builds closed contours into an edge list.
class Contour {
 public:
  explicit Contour(EdgeList& out) : m_out(out) {}
  void moveTo(Pt p) {
    close();
    m_first = m_last = p;
    m_open = true;
  }
  // Kept inline: called for every edge, and a call passes the point in
  // two registers that the edge then reads back from memory as one pair.
  // (A point at the last one's y adds no edge, only moves the contour's end
  // when it lies elsewhere: one test of y for both.)
  [[gnu::always_inline]] void lineTo(Pt p) {
    if (p.y != m_last.y) {
      m_out.addSloped(m_last, p);
      m_last = p;
    } else if (p.x != m_last.x) {
      m_last = p;
    }
  }
  void close() {
    if (m_open) m_out.add(m_last, m_first);
    m_open = false;
  }
  ~Contour() { close(); }
  Pt last() const { return m_last; }
  // Curves of the contour are split no finer than this (pixels from the
  // chord; 0: only as fills are).
  double nearEnough = 0.0;

 private:
  EdgeList& m_out;
  Pt m_first, m_last;
  bool m_open = false;
};

inline Pt add(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
inline Pt sub(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
inline Pt mul(Pt a, double k) { return {a.x * k, a.y * k}; }
inline double dot(Pt a, Pt b) { return a.x * b.x + a.y * b.y; }
inline double cross(Pt a, Pt b) { return a.x * b.y - a.y * b.x; }

constexpr double kArcTolerance = 0.05;  // pixels

// Constants of one pen width.
struct Pen {
  double h;      // half width
  double invH2;  // 1 / h^2
  double flat;   // an arc piece of angle t is flat enough when (1 + cos t) / 2 >= flat
  double arcStep = 0;  // largest turn of a round join's polygon (0: arcs as the toolkit cuts them)
  double invArcStep = 0;  // 1 / arcStep
  double arcWinBack = 1.0;  // share of its chords' loss the polygon's corners win back (see areaArc)
  explicit Pen(double halfWidth, double joinArcSag = 0.0, double joinWinBack = 1.0)
      : h(halfWidth), invH2(1.0 / (halfWidth * halfWidth)), arcWinBack(joinWinBack) {
    const double q = 1.0 - kArcTolerance / halfWidth;
    flat = q <= 0 ? -1.0 : q * q;
    if (joinArcSag > 0 && halfWidth <= 1.0) {
      // A chord of turn t lies h (1 - cos(t / 2)) inside the arc at its
      // middle; a quarter turn at most.
      const double c = 1.0 - joinArcSag / halfWidth;
      arcStep = c <= std::sqrt(0.5) ? 0.5 * M_PI : 2.0 * std::acos(c);
      invArcStep = 1.0 / arcStep;
    }
  }
};

// The pen of a style: kept from the last stroke the thread built with the
// same width and join settings (working it out takes an arc cosine, a
// square root and three divisions, for every subpath of every stroke).
const Pen& penOf(const StrokeStyle& st) {
  struct Kept {
    double width = 0, sag = 0, winBack = 0;
    bool set = false;
    Pen pen{1.0};
  };
  thread_local Kept kept;
  if (!kept.set || st.width != kept.width || st.joinArcSag != kept.sag || st.joinWinBack != kept.winBack) {
    kept.pen = Pen(st.width * 0.5, st.joinArcSag, st.joinWinBack);
    kept.width = st.width;
    kept.sag = st.joinArcSag;
    kept.winBack = st.joinWinBack;
    kept.set = true;
  }
  return kept.pen;
}

// Arc of radius h round c from c + va to c + vb (the shorter way), the
// points after the start added to the contour. A piece is flat enough when
// the arc strays at most kArcTolerance from its chord:
// h (1 - cos(t / 2)) <= tol, that is (1 + cos t) / 2 >= (1 - tol / h)^2.
void arcTo(Contour& k, Pt c, Pt va, Pt vb, const Pen& pen, int depth) {
  const double cosT = dot(va, vb) * pen.invH2;
  if (depth >= 10 || (1.0 + cosT) * 0.5 >= pen.flat) {
    k.lineTo(add(c, vb));
    return;
  }
  const Pt m = add(va, vb);
  const double len2 = dot(m, m);
  if (len2 < 1e-24 * pen.h * pen.h) {
    k.lineTo(add(c, vb));
    return;
  }
  const Pt mid = mul(m, pen.h / std::sqrt(len2));
  arcTo(k, c, va, mid, pen, depth + 1);
  arcTo(k, c, mid, vb, pen, depth + 1);
}

// Half turn round c from c + va to c - va through c + through.
void halfTurn(Contour& k, Pt c, Pt va, Pt through, const Pen& pen) {
  arcTo(k, c, va, through, pen, 1);
  arcTo(k, c, through, mul(va, -1.0), pen, 1);
}

struct Seg {
  Pt u;        // unit direction
  Pt n;        // unit normal: u turned a quarter anticlockwise as seen
  double len;  // length
};

// Monotonic stand-in for the direction's angle anticlockwise from east as
// seen (y down), in [0, 4).
inline double pseudoAngle(Pt u) {
  const double x = u.x, y = -u.y;
  if (y >= 0) return x >= 0 ? y / (x + y) : 1.0 + (-x) / (-x + y);
  return x < 0 ? 2.0 + (-y) / (-x - y) : 3.0 + x / (x - y);
}

void flattenInto(Contour& k, const Bez& curve, double tolerance);
void flattenArcPiece(Contour& k, const Bez& curve, double tolerance);
// Round joins of pens at most this many pixels in half width, whose pieces
// count as flat at least this near their chord, have their arcs' points
// laid at once (flattenArcPiece).
constexpr double kArcLaidAtOnceRadius = 0.9;
constexpr double kArcLaidAtOnceNear = 0.03;

// The angle of (c, s) from the x axis in (-pi, pi], for the turn between
// two unit directions (c: their dot product, s: their cross product);
// within 1e-7 of atan2 and cheaper than the library's.
double turnAngle(double s, double c) {
  const double ax = std::fabs(c), ay = std::fabs(s);
  const double hi = std::max(ax, ay), lo = std::min(ax, ay);
  if (!(hi > 0)) return 0.0;
  // tan of an angle in [0, pi/4]; past pi/8 measured from pi/4, as
  // (lo / hi - 1) / (lo / hi + 1), in one division.
  const bool far = lo > 0.41421356237309503 * hi;
  const double z = far ? (lo - hi) / (lo + hi) : lo / hi;
  const double base = far ? 0.25 * M_PI : 0.0;
  const double z2 = z * z, z4 = z2 * z2, z8 = z4 * z4;
  // atan(z) for |z| <= tan(pi/8), its series to z^15 (the next term is
  // under 2e-8), the terms summed in pairs (short chains of waits).
  const double p01 = 1.0 - z2 * (1.0 / 3), p23 = 1.0 / 5 - z2 * (1.0 / 7);
  const double p45 = 1.0 / 9 - z2 * (1.0 / 11), p67 = 1.0 / 13 - z2 * (1.0 / 15);
  const double poly = z * ((p01 + z4 * p23) + z8 * (p45 + z4 * p67));
  double r = base + poly;
  if (ay > ax) r = 0.5 * M_PI - r;
  if (c < 0) r = M_PI - r;
  return s < 0 ? -r : r;
}

// Sine and cosine of t in [0, pi/2], by their series (errors under 1e-9),
// the terms summed in pairs.
void sinCosSmall(double t, double& sn, double& cs) {
#if defined(__SSE2__)
  // The sine's series in the first lane, the cosine's in the second: the
  // same operations as each alone (the sine's last pair is its last term
  // less t^2 times nothing, which leaves it as it is).
  const double t2 = t * t;
  const __m128d v2 = _mm_set1_pd(t2), v4 = _mm_mul_pd(v2, v2), v8 = _mm_mul_pd(v4, v4);
  const auto pair = [&v2](double sa, double sb, double ca, double cb) {
    return _mm_sub_pd(_mm_set_pd(ca, sa), _mm_mul_pd(v2, _mm_set_pd(cb, sb)));
  };
  const __m128d p01 = pair(1.0, 1.0 / 6, 1.0, 0.5);
  const __m128d p23 = pair(1.0 / 120, 1.0 / 5040, 1.0 / 24, 1.0 / 720);
  const __m128d p45 = pair(1.0 / 362880, 1.0 / 39916800, 1.0 / 40320, 1.0 / 3628800);
  const __m128d p67 = pair(1.0 / 6227020800.0, 0.0, 1.0 / 479001600.0, 1.0 / 87178291200.0);
  const __m128d sum = _mm_add_pd(_mm_add_pd(p01, _mm_mul_pd(v4, p23)), _mm_mul_pd(v8, _mm_add_pd(p45, _mm_mul_pd(v4, p67))));
  sn = t * _mm_cvtsd_f64(sum);
  cs = _mm_cvtsd_f64(_mm_unpackhi_pd(sum, sum));
#else
  const double t2 = t * t, t4 = t2 * t2, t8 = t4 * t4;
  const double s01 = 1.0 - t2 * (1.0 / 6), s23 = 1.0 / 120 - t2 * (1.0 / 5040);
  const double s45 = 1.0 / 362880 - t2 * (1.0 / 39916800), s6 = 1.0 / 6227020800.0;
  sn = t * ((s01 + t4 * s23) + t8 * (s45 + t4 * s6));
  const double c01 = 1.0 - t2 * 0.5, c23 = 1.0 / 24 - t2 * (1.0 / 720);
  const double c45 = 1.0 / 40320 - t2 * (1.0 / 3628800), c67 = 1.0 / 479001600.0 - t2 * (1.0 / 87178291200.0);
  cs = (c01 + t4 * c23) + t8 * (c45 + t4 * c67);
#endif
}

// The arc of radius r round c turning clockwise as seen by `sweep` radians
// from the normal of direction a to the normal of direction e, as a polygon
// of equal turns of at most `step`, from where the contour stands. Its
// inner corners lie at one distance from c, chosen so that the polygon
// covers the sector's own area: a chord loses the segment between it and
// the arc, the corners pushed out win it back on either side (winBack
// under 1: the corners pushed out only that share of the way, which for a
// join of two turns wins back just that share of the loss).
// (The turn's count and size come from multiplying by reciprocals: the
// step's is worked out beside the angles, the count's is a table; two
// divisions in a row were the longest wait of a join.)
constexpr int kMaxArcTurns = 64;
struct Reciprocals {
  double of[kMaxArcTurns + 1];
  constexpr Reciprocals() : of{} {
    for (int i = 1; i <= kMaxArcTurns; ++i) of[i] = 1.0 / i;
  }
};
constexpr Reciprocals kReciprocal;

void areaArc(Contour& k, Pt c, double r, Pt a, Pt e, double sweep, double invStep, double winBack) {
  // (Rounded up through an integer: the sweep's count of turns is small.)
  const double turns = sweep * invStep - 1e-9;
  const int whole = static_cast<int>(turns);
  const int n = std::clamp(whole + (turns > whole), 1, kMaxArcTurns);
  if (n == 2) {
    // Two turns (a sweep under a half turn, the step being a quarter turn at
    // most): the middle corner lies on the bisector of the two normals, and
    // the chord's half length is the sine of a turn, both from a + e and
    // a - e. Two square roots that wait only for the directions, where the
    // turn's sine and cosine from their series waited for the angle.
    const Pt m{a.x + e.x, a.y + e.y}, g{a.x - e.x, a.y - e.y};
    const double mm = dot(m, m);
    if (mm > 1e-12) {
      const double lm = std::sqrt(mm), lg = std::sqrt(dot(g, g));  // 2 cos(t), 2 sin(t)
      // The corner's distance r + winBack (r sweep / lg - r), over lm (m's
      // length), as fixed + per * sweep: both worked out while the angle
      // is, which then takes a product and a sum where it took two
      // divisions.
      const double inv = 1.0 / (lg * lm);
      const double fixed = r * (1.0 - winBack) * lg * inv, per = winBack * r * inv;
      const double k2 = fixed + per * sweep;
      k.lineTo(Pt{c.x + k2 * m.y, c.y - k2 * m.x});
      k.lineTo(Pt{c.x + r * e.y, c.y - r * e.x});
      return;
    }
  }
  if (n > 1) {
    const double t = sweep * kReciprocal.of[n];
    double st, ct;
    sinCosSmall(t, st, ct);
    // Area of the fan: two triangles r R sin(t) / 2 at the ends, n - 2 of
    // R^2 sin(t) / 2 between, against the sector's r^2 sweep / 2.
    double R;
    if (n == 2) {
      R = r * sweep / (2.0 * st);
    } else {
      // r + winBack (r (root - st) / m - r), the reciprocal of m worked
      // out while the square root is.
      const double m = (n - 2) * st;
      const double inv = 1.0 / m;
      R = r * (1.0 - winBack) + (winBack * r * inv) * (std::sqrt(st * st + m * sweep) - st);
    }
    if (n == 2 && winBack != 1.0) R = r + winBack * (R - r);
    Pt v = a;
    for (int i = 1; i < n; ++i) {
      v = Pt{v.x * ct - v.y * st, v.x * st + v.y * ct};
      k.lineTo(Pt{c.x + R * v.y, c.y - R * v.x});
    }
  }
  k.lineTo(Pt{c.x + r * e.y, c.y - r * e.x});
}

// A round join's arc of radius r round c, from the normal of direction
// `a` clockwise as seen by the difference of the two directions' angles in
// [0, 360): to the normal of `b` when b's angle is the smaller, else to its
// mirror image about a's normal. The arc is cut at every quarter turn into
// cubics, each flattened as fills are (the way the toolkit draws a round
// join), from where the contour stands. The angles are never computed:
// they are compared as pseudo-angles, and each cubic's handles come from
// the cosine and sine of its turn (the dot and cross products of its ends).
// (Out of line: only plain pens' joins and thicker pens' take it.)
[[gnu::noinline]] void roundJoinArc(Contour& k, Pt c, double r, Pt a, Pt b);

// The same arc as a polygon of equal turns of at most the step whose
// reciprocal is given (see areaArc), for directions a and b whose cross and
// dot products are s and cs (worked out once by the join).
// The sweep is the difference of the two directions' angles (anticlockwise
// from east as seen, in [0, 2 pi)): the one angle between them, in
// (-pi, pi], from their cross and dot products, and a whole turn added
// where the angles lie on either side of east. An angle lies in [0, pi]
// where the direction points up as seen or due east or west (its sine,
// -u.y, not below 0), else in (pi, 2 pi).
[[gnu::always_inline]] inline void areaJoinArc(Contour& k, Pt c, double r, Pt a, Pt b, double s, double cs,
                                               double invStep, double winBack) {
  if (!std::isfinite(a.x + a.y + b.x + b.y)) return;
  const double d = turnAngle(s, cs);  // angle(a) - angle(b), within a turn
  if (d == 0) return;
  const bool aUp = !(-a.y < 0), bUp = !(-b.y < 0);
  // Whether b's angle is the smaller, and the sweep.
  const bool bSmaller = aUp == bUp ? d > 0 : bUp;
  const double sweep = bSmaller ? (d > 0 ? d : d + 2.0 * M_PI) : (d < 0 ? -d : 2.0 * M_PI - d);
  const double ab = 2.0 * cs;
  const Pt endDir = bSmaller ? b : Pt{ab * a.x - b.x, ab * a.y - b.y};
  areaArc(k, c, r, a, endDir, sweep, invStep, winBack);
}

void roundJoinArc(Contour& k, Pt c, double r, Pt a, Pt b) {
  const double pa = pseudoAngle(a), pb = pseudoAngle(b);
  if (pa == pb || !std::isfinite(pa) || !std::isfinite(pb)) return;
  // Directions whose normals end the arc, and their pseudo-angles on the
  // line of numbers the clockwise sweep runs down from pa.
  Pt endDir;
  double end;
  if (pb < pa) {
    endDir = b;
    end = pb;
  } else {
    const double ab = 2.0 * dot(a, b);
    endDir = Pt{ab * a.x - b.x, ab * a.y - b.y};
    end = pseudoAngle(endDir);
    if (end > pa) end -= 4.0;
  }
  static constexpr Pt kAxis[4] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
  double cur = pa;
  Pt v = a;
  for (int guard = 0; guard < 8; ++guard) {
    // The quarter turn below cur (rounded up through an integer: cur lies
    // within (-4, 4]); its axis in kAxis, counted modulo 4.
    const double below = cur - 1e-9;
    const int whole = static_cast<int>(below);
    const int quarter = whole + (below > whole) - 1;
    double next = quarter;
    Pt w;
    if (next < end) {
      next = end;
      w = endDir;
    } else {
      w = kAxis[quarter & 3];
    }
    // The cubic of the quarter turn at most from v's normal to w's:
    // handles 4/3 tan(t / 4) r long along the arc's tangents.
    const double cosT = std::clamp(dot(v, w), -1.0, 1.0), sinT = std::fabs(cross(v, w));
    const double cosHalf = std::sqrt(0.5 * (1.0 + cosT));
    // (One division: the two of tan(t / 4) = sin(t / 2) / (1 + cos(t / 2))
    // in a row were a chain of waits.)
    const double kk = cosHalf > 0 ? (4.0 / 3.0 * r) * sinT / (2.0 * cosHalf * (1.0 + cosHalf)) : 0.0;
    const Pt p0{c.x + r * v.y, c.y - r * v.x}, p3{c.x + r * w.y, c.y - r * w.x};
    const Pt p1 = add(p0, mul(v, kk)), p2 = sub(p3, mul(w, kk));
    const Pt from = k.last();
    const Bez piece{from.x, from.y, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y};
    if (r <= kArcLaidAtOnceRadius && k.nearEnough >= kArcLaidAtOnceNear && from.x == p0.x && from.y == p0.y)
      flattenArcPiece(k, piece, 0.25);
    else flattenInto(k, piece, 0.25);
    cur = next;
    v = w;
    if (std::fabs(cur - end) < 1e-9) break;
  }
}

// The offset side at a join, from p + n_a h to p + n_b h, where the side
// runs left of the path as seen. The join point is passed through where the
// two offset segments cross (the inner side of a turn) or where the short
// cut between them turns back; elsewhere the join's own shape is drawn, a
// round join as the arc swept clockwise from the first offset by the
// difference of the two directions' angles in [0, 360) (which on the inner
// side of a turn, or when the directions straddle east, lies inside the
// pen's disc and only adds cover there).
// `from`, when given, is where the contour stands (the end of an offset
// curve, which may lie elsewhere than p + n_a h).
// (The point is taken by reference: passed in two registers, it was
// stored as two halves and read back at once as a pair, which waits until
// both stores have landed.)
// Every other join's corner (out of line: its registers and its rarely
// taken routes stay out of the thin round join's way).
[[gnu::noinline]] void joinCorner(Contour& k, const Pt& p, const Seg& a, const Seg& b, const Pen& pen,
                                  const StrokeStyle& st, const Pt& A, const Pt& B);

void join(Contour& k, const Pt& p, const Seg& a, const Seg& b, const Pen& pen, const StrokeStyle& st, bool smooth,
          const Pt* from = nullptr) {
  const double h = pen.h;
  const Pt va = mul(a.n, h), vb = mul(b.n, h);
  const Pt A = from ? *from : add(p, va), B = add(p, vb);
  const double turn = cross(a.u, b.u);  // > 0: clockwise as seen
  const double along = dot(a.u, b.u);
  if (A.x == B.x && A.y == B.y) return;
  if (std::fabs(turn) < 1e-12 && along > 0) {
    k.lineTo(B);
    return;
  }
  if (smooth && along > 0.5) {
    // Inside a curve: the two offset lines meet close to where the offset
    // curve runs.
    const double c = 1.0 + dot(a.n, b.n);
    k.lineTo(add(p, mul(add(a.n, b.n), h / c)));
    return;
  }
  // The short cut through the join point is taken where the two offset
  // segments cross within both or where the short cut between them turns
  // back; a round join takes it only when the next line is longer than the
  // half width (else the arc is drawn, as the toolkit does). Whether it
  // turns back is known first and settles most joins (the inner side of
  // every turn): the crossing is tested only where it does not.
  if (st.join != Join::Round || b.len > h) {
    const Pt shortcut = sub(B, A);
    bool through = !(cross(shortcut, a.u) <= 0 && dot(shortcut, a.u) >= 0);
    if (!through) {
      const Pt d1 = mul(a.u, a.len), d2 = mul(b.u, b.len);
      const double denom = cross(d1, d2);
      const Pt w = sub(B, sub(A, d1));
      // Both parameters within [0, 1], without dividing: each numerator of
      // the denominator's sign and no larger than it. (Tested all at once:
      // which of them fails first follows no pattern.)
      const double sgn = std::copysign(1.0, denom), ad = std::fabs(denom);
      const double t = cross(w, d2) * sgn;
      const double r = cross(w, d1) * sgn;
      through = (std::fabs(denom) > 1e-18) & (t >= 0) & (t <= ad) & (r >= 0) & (r <= ad);
    }
    if (through) {
      k.lineTo(p);
      k.lineTo(B);
      return;
    }
  }
  if (st.join == Join::Round && pen.arcStep > 0) {
    // A thin smoothed pen's round join, clockwise as seen by the difference
    // of the two directions' angles.
    areaJoinArc(k, p, h, a.u, b.u, turn, along, pen.invArcStep, pen.arcWinBack);
    k.lineTo(B);
    return;
  }
  joinCorner(k, p, a, b, pen, st, A, B);
}

void joinCorner(Contour& k, const Pt& p, const Seg& a, const Seg& b, const Pen& pen, const StrokeStyle& st, const Pt& A,
                const Pt& B) {
  const double h = pen.h;
  switch (st.join) {
    case Join::Round:
      // The toolkit's round join: from the first offset, clockwise as seen
      // by the difference of the two directions' angles.
      roundJoinArc(k, p, h, a.u, b.u);
      k.lineTo(B);
      break;
    case Join::Bevel: k.lineTo(B); break;
    case Join::Miter:
    case Join::MiterClipped: {
      const double c = 1.0 + dot(a.n, b.n);  // 2 cos^2(theta / 2)
      const double limit = std::max(1.0, st.miterLimit);
      if (c > 1e-12) {
        const double ratio = std::sqrt(2.0 / c);  // miter length over width
        const Pt m = add(a.n, b.n);
        if (ratio <= limit) {
          k.lineTo(add(p, mul(m, h / c)));
          k.lineTo(B);
          break;
        }
        if (st.join == Join::MiterClipped) {
          // Cut square to the bisector at limit half-widths from the point.
          const double mlen = std::sqrt(dot(m, m));
          const Pt v = mul(m, 1.0 / mlen);
          const double Ad = h * dot(a.n, v);  // how far the offset corner lies along v
          const double tip = h * ratio;
          const double f = (limit * h - Ad) / (tip - Ad);
          const Pt M = add(p, mul(m, h / c));
          k.lineTo(add(A, mul(sub(M, A), f)));
          k.lineTo(add(B, mul(sub(M, B), f)));
        }
      }
      k.lineTo(B);
      break;
    }
  }
}

void cap(Contour& k, Cap c, Pt p, const Seg& s, const Pen& pen) {
  // From p + n h to p - n h, beyond p along u.
  const double h = pen.h;
  const Pt nh = mul(s.n, h), uh = mul(s.u, h);
  switch (c) {
    case Cap::Flat: k.lineTo(sub(p, nh)); break;
    case Cap::Square:
      k.lineTo(add(add(p, nh), uh));
      k.lineTo(add(sub(p, nh), uh));
      k.lineTo(sub(p, nh));
      break;
    case Cap::Round: halfTurn(k, p, nh, uh, pen); break;
  }
}

void strokeSubpath(const Pt* pts, const std::uint8_t* smooth, int count, bool closed, const StrokeStyle& st,
                   EdgeList& out, std::vector<Pt>& ps, std::vector<std::uint8_t>& sm, std::vector<Seg>& segs) {
  const Pen pen = penOf(st);
  const double h = pen.h;
  ps.clear();
  sm.clear();
  for (int i = 0; i < count; ++i) {
    if (ps.empty() || pts[i].x != ps.back().x || pts[i].y != ps.back().y) {
      ps.push_back(pts[i]);
      sm.push_back(smooth[i]);
    } else {
      sm.back() = sm.back() && smooth[i];
    }
  }
  if (ps.size() >= 2 && ps.front().x == ps.back().x && ps.front().y == ps.back().y) {
    closed = true;
    ps.pop_back();
    sm.pop_back();
    sm.front() = 0;
  }
  const int n = static_cast<int>(ps.size());
  Contour k(out);
  k.nearEnough = st.nearEnough;
  if (n < 2) {
    if (n == 1 && (st.startCap != Cap::Flat || st.endCap != Cap::Flat)) {
      // A dot: the caps of a line of no length.
      const Seg s{{1, 0}, {0, -1}, 0};
      k.moveTo(add(ps[0], mul(s.n, h)));
      cap(k, st.endCap, ps[0], s, pen);
      const Seg r{{-1, 0}, {0, 1}, 0};
      cap(k, st.startCap, ps[0], r, pen);
    }
    return;
  }
  if (closed && n < 3) closed = false;  // there and back: an open line
  const int segCount = closed ? n : n - 1;
  segs.resize(static_cast<std::size_t>(segCount) * 2);
  Seg* fw = segs.data();             // forward segments
  Seg* bw = segs.data() + segCount;  // the same run backwards
  for (int i = 0; i < segCount; ++i) {
    const Pt a = ps[static_cast<std::size_t>(i)];
    const Pt b = ps[static_cast<std::size_t>(i + 1 == n ? 0 : i + 1)];
    const Pt d = sub(b, a);
    const double len = std::sqrt(dot(d, d));
    const Pt u = mul(d, 1.0 / len);
    fw[i] = Seg{u, Pt{u.y, -u.x}, len};
    bw[i] = Seg{Pt{-u.x, -u.y}, Pt{-u.y, u.x}, len};
  }
  const Pt* P = ps.data();
  if (closed) {
    // One loop per side; the two run in opposite directions.
    k.moveTo(add(P[0], mul(fw[0].n, h)));
    for (int i = 0; i < segCount; ++i) {
      const int j = i + 1 == n ? 0 : i + 1;
      k.lineTo(add(P[j], mul(fw[i].n, h)));
      join(k, P[j], fw[i], fw[j == segCount ? 0 : j], pen, st, sm[static_cast<std::size_t>(j)] != 0);
    }
    k.close();
    k.moveTo(add(P[0], mul(bw[segCount - 1].n, h)));
    for (int i = segCount - 1; i >= 0; --i) {
      k.lineTo(add(P[i], mul(bw[i].n, h)));
      join(k, P[i], bw[i], bw[i == 0 ? segCount - 1 : i - 1], pen, st, sm[static_cast<std::size_t>(i)] != 0);
    }
    k.close();
    return;
  }
  // Open: out along one side, round the end, back along the other side.
  const int last = n - 1;
  k.moveTo(add(P[0], mul(fw[0].n, h)));
  for (int i = 0; i < last; ++i) {
    k.lineTo(add(P[i + 1], mul(fw[i].n, h)));
    if (i + 1 < last) join(k, P[i + 1], fw[i], fw[i + 1], pen, st, sm[static_cast<std::size_t>(i + 1)] != 0);
  }
  cap(k, st.endCap, P[last], fw[last - 1], pen);
  for (int i = last - 1; i >= 0; --i) {
    k.lineTo(add(P[i], mul(bw[i].n, h)));
    if (i > 0) join(k, P[i], bw[i], bw[i - 1], pen, st, sm[static_cast<std::size_t>(i)] != 0);
  }
  cap(k, st.startCap, P[0], bw[0], pen);
  k.close();
}

// ---- strokes of curves
//
// A curve's stroke sides are the curve itself offset by half the width, as
// a few cubics that stay within a share of the half width of the true
// offset (the same test and splitting as the toolkit's stroker, so that the
// pixels agree with its painting), each flattened as fills are; the joins
// before and after a curve take its tangents.

struct LineF {
  Pt p1, p2;
  double length() const { return std::sqrt(dot(sub(p2, p1), sub(p2, p1))); }
};

constexpr double kCurveThreshold = 0.25;  // share of the half width
constexpr double kOffsetFlatness = 0.25;  // pixels, as fills are flattened

inline bool nearlyEqual(double a, double b) {
  return std::fabs(a - b) * 1e12 <= std::min(std::fabs(a), std::fabs(b));
}
inline bool samePoint(double x1, double y1, double x2, double y2) { return nearlyEqual(x1, x2) && nearlyEqual(y1, y2); }

// The weights of a cubic's four points in its point at t, and of its three
// legs in bezNormal's sum at t ((1 - t)^2, t (1 - t), t^2: the toolkit's
// stroker weighs the middle leg so).
struct BezWeights {
  double point[4];
  double normal[3];
};
constexpr BezWeights bezWeightsAt(double t) {
  const double m = 1.0 - t;
  return BezWeights{{m * m * m, 3.0 * m * m * t, 3.0 * m * t * t, t * t * t}, {m * m, t * m, t * t}};
}

#if defined(__SSE2__)
struct alignas(16) LaneWeights {
  double point[4][2];
  double normal[3][2];
};
constexpr LaneWeights laneWeightsAt(double t) {
  const BezWeights w = bezWeightsAt(t);
  LaneWeights r{};
  for (int i = 0; i < 4; ++i) r.point[i][0] = r.point[i][1] = w.point[i];
  for (int i = 0; i < 3; ++i) r.normal[i][0] = r.normal[i][1] = w.normal[i];
  return r;
}
#endif

// The offset stays within threshold of the true offset at t = 1/4, 1/2, 3/4.
// (The weights at those t are known beforehand, and the distance from the
// normal is compared without dividing. Laid inside each shift that calls
// it: the shifted piece is then read from registers, not stored and loaded
// back.)
[[gnu::always_inline]] inline bool goodOffset(const Bez& b1, const Bez& b2, double offset, double threshold) {
  const double o2 = offset * offset;
  const double maxLine = threshold * offset * offset;
  const double maxNormal = threshold * offset;
#if defined(__SSE2__)
  // x in the first lane of each register, y in the second: the same
  // operations in the same order as one coordinate at a time, so the same
  // bits. (The normal's y, -(x legs summed), is the x sum with its sign
  // turned: rounding does not depend on the sign.)
  const __m128d a1 = _mm_loadu_pd(&b1.x1), a2 = _mm_loadu_pd(&b1.x2), a3 = _mm_loadu_pd(&b1.x3),
                a4 = _mm_loadu_pd(&b1.x4);
  const __m128d c1 = _mm_loadu_pd(&b2.x1), c2 = _mm_loadu_pd(&b2.x2), c3 = _mm_loadu_pd(&b2.x3),
                c4 = _mm_loadu_pd(&b2.x4);
  const __m128d leg1 = _mm_sub_pd(a2, a1), leg2 = _mm_sub_pd(a3, a2), leg3 = _mm_sub_pd(a4, a3);
  // The weights stand twice over in memory, one for each lane: each is
  // read straight into a register.
  static constexpr LaneWeights kLanes[3] = {laneWeightsAt(0.25), laneWeightsAt(0.5), laneWeightsAt(0.75)};
  for (const LaneWeights& w : kLanes) {
    const __m128d w0 = _mm_load_pd(w.point[0]), w1 = _mm_load_pd(w.point[1]), w2 = _mm_load_pd(w.point[2]),
                  w3 = _mm_load_pd(w.point[3]);
    const __m128d p1 = _mm_add_pd(
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(w0, a1), _mm_mul_pd(w1, a2)), _mm_mul_pd(w2, a3)), _mm_mul_pd(w3, a4));
    const __m128d p2 = _mm_add_pd(
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(w0, c1), _mm_mul_pd(w1, c2)), _mm_mul_pd(w2, c3)), _mm_mul_pd(w3, c4));
    const __m128d dp = _mm_sub_pd(p1, p2);
    const __m128d sq = _mm_mul_pd(dp, dp);
    const double d = _mm_cvtsd_f64(sq) + _mm_cvtsd_f64(_mm_unpackhi_pd(sq, sq));
    if (std::fabs(d - o2) > maxLine) return false;
    const __m128d s = _mm_add_pd(_mm_add_pd(_mm_mul_pd(leg1, _mm_load_pd(w.normal[0])), _mm_mul_pd(leg2, _mm_load_pd(w.normal[1]))),
                                 _mm_mul_pd(leg3, _mm_load_pd(w.normal[2])));
    const double sx = _mm_cvtsd_f64(s), sy = _mm_cvtsd_f64(_mm_unpackhi_pd(s, s));
    const double dx = _mm_cvtsd_f64(dp), dy = _mm_cvtsd_f64(_mm_unpackhi_pd(dp, dp));
    // np = (sy, -sx).
    const double l = std::fabs(sy) + std::fabs(sx);
    if (l != 0.0 && std::fabs(sy * dy - (-sx) * dx) > maxNormal * l) return false;
  }
  return true;
#else
  static constexpr BezWeights kAt[3] = {bezWeightsAt(0.25), bezWeightsAt(0.5), bezWeightsAt(0.75)};
  const auto at = [](const Bez& b, const double* w) {
    return Pt{w[0] * b.x1 + w[1] * b.x2 + w[2] * b.x3 + w[3] * b.x4, w[0] * b.y1 + w[1] * b.y2 + w[2] * b.y3 + w[3] * b.y4};
  };
  for (const BezWeights& w : kAt) {
    const Pt p1 = at(b1, w.point), p2 = at(b2, w.point);
    const double d = (p1.x - p2.x) * (p1.x - p2.x) + (p1.y - p2.y) * (p1.y - p2.y);
    if (std::fabs(d - o2) > maxLine) return false;
    const double* n = w.normal;
    const Pt np{(b1.y2 - b1.y1) * n[0] + (b1.y3 - b1.y2) * n[1] + (b1.y4 - b1.y3) * n[2],
                -(b1.x2 - b1.x1) * n[0] - (b1.x3 - b1.x2) * n[1] - (b1.x4 - b1.x3) * n[2]};
    const double l = std::fabs(np.x) + std::fabs(np.y);
    if (l != 0.0 && std::fabs(np.x * (p1.y - p2.y) - np.y * (p1.x - p2.x)) > maxNormal * l) return false;
  }
  return true;
#endif
}

enum class Shift { Discard, Ok, Split, Circle };

// A piece too small to offset that turns back on itself: half a circle of
// the offset's radius round it, as two cubics (false when its ends have no
// direction).
bool halfCircle(const Bez& b, double offset, Bez* o) {
  constexpr double kKappa = 0.5522847498;
  Pt normals[3];
  normals[0] = Pt{b.y2 - b.y1, b.x1 - b.x2};
  double dist = std::sqrt(dot(normals[0], normals[0]));
  if (std::fabs(dist) <= 1e-12) return false;
  normals[0] = mul(normals[0], 1.0 / dist);
  normals[2] = Pt{b.y4 - b.y3, b.x3 - b.x4};
  dist = std::sqrt(dot(normals[2], normals[2]));
  if (std::fabs(dist) <= 1e-12) return false;
  normals[2] = mul(normals[2], 1.0 / dist);
  normals[1] = Pt{b.x1 - b.x2 - b.x3 + b.x4, b.y1 - b.y2 - b.y3 + b.y4};
  normals[1] = mul(normals[1], -1.0 / std::sqrt(dot(normals[1], normals[1])));
  double angles[2];
  double sign = 1.0;
  for (int i = 0; i < 2; ++i) {
    const double c = std::clamp(dot(normals[i], normals[i + 1]), -1.0, 1.0);
    angles[i] = std::acos(c) / 3.14159265358979323846;
  }
  if (angles[0] + angles[1] > 1.0) {
    // more than half a turn
    normals[1] = mul(normals[1], -1.0);
    angles[0] = 1.0 - angles[0];
    angles[1] = 1.0 - angles[1];
    sign = -1.0;
  }
  const Pt circle[3] = {add(Pt{b.x1, b.y1}, mul(normals[0], offset)),
                        add(Pt{0.5 * (b.x1 + b.x4), 0.5 * (b.y1 + b.y4)}, mul(normals[1], offset)),
                        add(Pt{b.x4, b.y4}, mul(normals[2], offset))};
  for (int i = 0; i < 2; ++i) {
    const double kappa = 2.0 * kKappa * sign * offset * angles[i];
    o[i] = Bez{circle[i].x,
               circle[i].y,
               circle[i].x - normals[i].y * kappa,
               circle[i].y + normals[i].x * kappa,
               circle[i + 1].x + normals[i + 1].y * kappa,
               circle[i + 1].y - normals[i + 1].x * kappa,
               circle[i + 1].x,
               circle[i + 1].y};
  }
  return true;
}

// The control polygon moved by the offset along its normals (mitred at the
// inner control points).
[[gnu::noinline]] Shift shiftBezAnyPolygon(const Bez& o, Bez& out, double offset, double threshold);

// Where no two control points in a row coincide (nearly every piece), the
// same sums in a straight line: the three legs' lengths and the two mitres'
// factors worked out in pairs (one square root and one division for two).
Shift shiftBez(const Bez& o, Bez& out, double offset, double threshold) {
#if defined(__SSE2__)
  {
    const __m128d p1 = _mm_loadu_pd(&o.x1), p2 = _mm_loadu_pd(&o.x2), p3 = _mm_loadu_pd(&o.x3),
                  p4 = _mm_loadu_pd(&o.x4);
    // samePoint of each two in a row: |a - b| 1e12 <= min(|a|, |b|) in
    // both coordinates (min as std::min takes it).
    const __m128d absMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
    const __m128d scale = _mm_set1_pd(1e12);
    const auto same = [&](__m128d a, __m128d b) {
      const __m128d gap = _mm_mul_pd(_mm_and_pd(_mm_sub_pd(a, b), absMask), scale);
      const __m128d least = _mm_min_pd(_mm_and_pd(b, absMask), _mm_and_pd(a, absMask));
      return _mm_movemask_pd(_mm_cmple_pd(gap, least)) == 3;
    };
    if (same(p1, p2) | same(p2, p3) | same(p3, p4)) return shiftBezAnyPolygon(o, out, offset, threshold);
  }
  // (The box is never narrower than the distance between the ends: most
  // curves are known to be too large from their ends alone.)
  if (std::fabs(o.x4 - o.x1) < 0.1 * offset && std::fabs(o.y4 - o.y1) < 0.1 * offset)
    return shiftBezAnyPolygon(o, out, offset, threshold);
  const Pt d0{o.x2 - o.x1, o.y2 - o.y1}, d1{o.x3 - o.x2, o.y3 - o.y2}, d2{o.x4 - o.x3, o.y4 - o.y3};
  const double q0 = dot(d0, d0), q1 = dot(d1, d1), q2 = dot(d2, d2);
  if (q0 == 0) return Shift::Discard;
  const __m128d one = _mm_set1_pd(1.0);
  const __m128d inv01 = _mm_div_pd(one, _mm_sqrt_pd(_mm_set_pd(q1, q0)));
  const __m128d inv2 = _mm_div_sd(one, _mm_sqrt_sd(one, _mm_set_sd(q2)));
  const double i0 = _mm_cvtsd_f64(inv01), i1 = _mm_cvtsd_f64(_mm_unpackhi_pd(inv01, inv01)), i2 = _mm_cvtsd_f64(inv2);
  const Pt n0{d0.y * i0, -d0.x * i0}, n1{d1.y * i1, -d1.x * i1}, n2{d2.y * i2, -d2.x * i2};
  const double r1 = 1.0 + dot(n0, n1), r2 = 1.0 + dot(n1, n2);
  const __m128d f12 = _mm_div_pd(_mm_set1_pd(offset), _mm_set_pd(r2, r1));
  const double f1 = _mm_cvtsd_f64(f12), f2 = _mm_cvtsd_f64(_mm_unpackhi_pd(f12, f12));
  const Pt b = std::fabs(r1) <= 1e-12 ? add(Pt{o.x2, o.y2}, mul(n0, offset)) : add(Pt{o.x2, o.y2}, mul(add(n0, n1), f1));
  const Pt c = std::fabs(r2) <= 1e-12 ? add(Pt{o.x3, o.y3}, mul(n1, offset)) : add(Pt{o.x3, o.y3}, mul(add(n1, n2), f2));
  out = Bez{o.x1 + n0.x * offset, o.y1 + n0.y * offset, b.x, b.y, c.x, c.y, o.x4 + n2.x * offset, o.y4 + n2.y * offset};
  return goodOffset(o, out, offset, threshold) ? Shift::Ok : Shift::Split;
#else
  return shiftBezAnyPolygon(o, out, offset, threshold);
#endif
}

Shift shiftBezAnyPolygon(const Bez& o, Bez& out, double offset, double threshold) {
  Pt points[4];
  int map[4];
  int np = 0;
  points[np++] = Pt{o.x1, o.y1};
  map[0] = 0;
  if (!samePoint(o.x1, o.y1, o.x2, o.y2)) points[np++] = Pt{o.x2, o.y2};
  map[1] = np - 1;
  if (!samePoint(o.x2, o.y2, o.x3, o.y3)) points[np++] = Pt{o.x3, o.y3};
  map[2] = np - 1;
  if (!samePoint(o.x3, o.y3, o.x4, o.y4)) points[np++] = Pt{o.x4, o.y4};
  map[3] = np - 1;
  if (np == 1) return Shift::Discard;
  // (The box is never narrower than the distance between the ends: most
  // curves are known to be too large from their ends alone.)
  if (np == 4 && std::fabs(o.x4 - o.x1) < 0.1 * offset && std::fabs(o.y4 - o.y1) < 0.1 * offset) {
    const double l = std::min({o.x1, o.x2, o.x3, o.x4}), r = std::max({o.x1, o.x2, o.x3, o.x4});
    const double t = std::min({o.y1, o.y2, o.y3, o.y4}), b = std::max({o.y1, o.y2, o.y3, o.y4});
    if (r - l < 0.1 * offset && b - t < 0.1 * offset) {
      // Weighed as the toolkit's stroker weighs it, so that the same
      // pieces turn into half circles.
      const double len = (o.x1 - o.x2) * (o.x1 - o.x2) + (o.y1 - o.y2) * (o.y1 - o.y2) * (o.x3 - o.x4) * (o.x3 - o.x4) +
                         (o.y3 - o.y4) * (o.y3 - o.y4);
      const double d = (o.x1 - o.x2) * (o.x3 - o.x4) + (o.y1 - o.y2) * (o.y3 - o.y4);
      if (d < 0 && d * d < 0.8 * len) return Shift::Circle;
    }
  }
  auto unitNormal = [](Pt d) {
    const double inv = 1.0 / std::sqrt(dot(d, d));
    return Pt{d.y * inv, -d.x * inv};
  };
  Pt shifted[4];
  const Pt d0 = sub(points[1], points[0]);
  if (dot(d0, d0) == 0) return Shift::Discard;
  Pt prevN = unitNormal(d0);
  shifted[0] = add(points[0], mul(prevN, offset));
  for (int i = 1; i < np - 1; ++i) {
    const Pt nextN = unitNormal(sub(points[i + 1], points[i]));
    const Pt sum = add(prevN, nextN);
    const double r = 1.0 + dot(prevN, nextN);
    if (std::fabs(r) <= 1e-12) shifted[i] = add(points[i], mul(prevN, offset));
    else shifted[i] = add(points[i], mul(sum, offset / r));
    prevN = nextN;
  }
  shifted[np - 1] = add(points[np - 1], mul(prevN, offset));
  const Pt a = shifted[map[0]], b = shifted[map[1]], c = shifted[map[2]], d = shifted[map[3]];
  out = Bez{a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y};
  if (np > 2) return goodOffset(o, out, offset, threshold) ? Shift::Ok : Shift::Split;
  return Shift::Ok;
}

// Up to maxOut offset pieces of the curve; the threshold is loosened when
// that many are not enough.
int offsetCurve(const Bez& curve, Bez* out, int maxOut, double offset, double threshold) {
  if (samePoint(curve.x1, curve.y1, curve.x2, curve.y2) && samePoint(curve.x1, curve.y1, curve.x3, curve.y3) &&
      samePoint(curve.x1, curve.y1, curve.x4, curve.y4))
    return 0;
  --maxOut;
  Bez stack[10];
  int b, o;
redo:
  stack[0] = curve;
  b = 0;
  o = 0;
  while (b >= 0) {
    const int depth = b + 1;
    if (depth == 10 || o == maxOut - depth) {
      threshold *= 1.5;
      if (threshold > 2.0) goto giveUp;
      goto redo;
    }
    const Shift res = shiftBez(stack[b], out[o], offset, threshold);
    if (res == Shift::Discard) {
      --b;
    } else if (res == Shift::Ok) {
      ++o;
      --b;
    } else if (res == Shift::Circle && maxOut - o >= 2) {
      if (halfCircle(stack[b], offset, out + o)) o += 2;
      --b;
    } else {
      Bez first, second;
      stack[b].split(first, second);
      stack[b] = second;
      stack[b + 1] = first;
      ++b;
    }
  }
  return o;
giveUp:
  while (b >= 0) {
    const Shift res = shiftBez(stack[b], out[o], offset, threshold);
    if (res == Shift::Ok || res == Shift::Split) ++o;
    --b;
  }
  return o;
}

// Adds the points of the cubic after its start, flattened as fills are.
void flattenInto(Contour& k, const Bez& curve, double tolerance) {
  FlattenCubic(curve, tolerance, [&k](Pt p) { k.lineTo(p); }, k.nearEnough);
}

// A cubic of a round join's arc, flattened as flattenInto would: the two
// halves of an arc's cubic are mirror images, and so, to well within the
// tests' margins, are the pieces of every depth, so that where the first
// piece is flat enough every piece of its depth is. The depth is found on
// the first piece alone and the points at equal steps of the parameter are
// laid at once (a join otherwise tested and split every piece on its own).
// Only for arcs of thin pens split no finer than a few hundredths of a
// pixel: there the test of the control points' own distance from the chord
// decides, which turning does not change, while elsewhere the chord's
// length measured along the axes can, which it does change.
constexpr int kArcDepthLaidAtOnce = 4;
struct ArcWeights {
  // The cubic's weights at t = j / 2^m, for m up to kArcDepthLaidAtOnce.
  double w[kArcDepthLaidAtOnce + 1][1 << kArcDepthLaidAtOnce][4];
  constexpr ArcWeights() : w{} {
    for (int m = 0; m <= kArcDepthLaidAtOnce; ++m)
      for (int j = 0; j < (1 << m); ++j) {
        const double t = static_cast<double>(j) / (1 << m), u = 1.0 - t;
        w[m][j][0] = u * u * u;
        w[m][j][1] = 3.0 * u * u * t;
        w[m][j][2] = 3.0 * u * t * t;
        w[m][j][3] = t * t * t;
      }
  }
};
constexpr ArcWeights kArcWeights;

[[gnu::noinline]] void flattenArcPiece(Contour& k, const Bez& curve, double tolerance) {
  const double near2 = k.nearEnough * k.nearEnough;
  Bez b = curve;
  int m = 0;
  while (!FlatPiece(b, tolerance, near2)) {
    if (m == kArcDepthLaidAtOnce) {
      flattenInto(k, curve, tolerance);
      return;
    }
    Bez first, second;
    b.split(first, second);
    b = first;
    ++m;
  }
  const int n = 1 << m;
  for (int j = 1; j < n; ++j) {
    const double* w = kArcWeights.w[m][j];
    k.lineTo(Pt{w[0] * curve.x1 + w[1] * curve.x2 + w[2] * curve.x3 + w[3] * curve.x4,
                w[0] * curve.y1 + w[1] * curve.y2 + w[2] * curve.y3 + w[3] * curve.y4});
  }
  k.lineTo(Pt{curve.x4, curve.y4});
}

// The direction of the line from p1 to p2 into s, and with back, the same
// run from p2 to p1 (every sign turned). (The normal is turned in the
// lanes of one register and each pair stored whole: put together half by
// half, it was stored in halves and read back at once, which waits until
// both halves have landed.)
[[gnu::always_inline]] inline void segInto(Pt p1, Pt p2, Seg& s, Seg* back = nullptr) {
  const double dx = p2.x - p1.x, dy = p2.y - p1.y;
  const double len = std::sqrt(dx * dx + dy * dy);
#if defined(__SSE2__)
  const __m128d u = len > 0 ? _mm_mul_pd(_mm_set_pd(dy, dx), _mm_set1_pd(1.0 / len)) : _mm_set_pd(0.0, 1.0);
  const __m128d n = _mm_xor_pd(_mm_shuffle_pd(u, u, 1), _mm_set_pd(-0.0, 0.0));  // (u.y, -u.x)
  _mm_storeu_pd(&s.u.x, u);
  _mm_storeu_pd(&s.n.x, n);
  s.len = len;
  if (back) {
    const __m128d turn = _mm_set1_pd(-0.0);
    _mm_storeu_pd(&back->u.x, _mm_xor_pd(u, turn));
    _mm_storeu_pd(&back->n.x, _mm_xor_pd(n, turn));
    back->len = len;
  }
#else
  const Pt u = len > 0 ? mul(Pt{dx, dy}, 1.0 / len) : Pt{1, 0};
  s = Seg{u, Pt{u.y, -u.x}, len};
  if (back) *back = Seg{Pt{-u.x, -u.y}, Pt{-u.y, u.x}, len};
#endif
}

Seg segOf(const LineF& l) {
  Seg s;
  segInto(l.p1, l.p2, s);
  return s;
}

struct Piece {
  bool curve;
  Pt a, c1, c2, b;
  // A line's direction from a to b, and from b to a (the same sums with
  // every sign turned, so the same bits as working it out again): worked
  // out once for both sides.
  Seg seg, back;
};

// A line's piece, written field by field where it is kept (a piece put
// together on the stack and copied was stored in halves and read back in
// wholes, each read waiting until the halves had landed).
[[gnu::always_inline]] inline void setLine(Piece& pc, Pt a, Pt b) {
  pc.curve = false;
  pc.a = a;
  pc.b = b;
  segInto(a, b, pc.seg, &pc.back);
}

// One side of a subpath, along the pieces in their order, or backwards
// (from the last piece, each from its end). Returns true when the subpath
// ends where it starts (the side is then closed with a join). With capFirst
// the side starts with the end cap from where the contour stands (the
// other side's last line, `back`).
template <bool kBackward>
bool strokeSide(Contour& k, const Piece* pieces, int count, bool capFirst, Cap firstCap, LineF& back,
                LineF& startTangent, const Pen& pen, const StrokeStyle& st) {
  const double h = pen.h;
  const Pt start = kBackward ? pieces[count - 1].b : pieces[0].a;
  Pt prev = start;
  bool first = true;
  Bez offs[16];
  // The direction of `back`, worked out once for the join after it: a
  // line's own (pointed to, not copied), or the end of an offset curve's
  // worked out when a join needs it.
  Seg curveBackSeg{};
  const Seg* backSeg = nullptr;
  auto joinTo = [&](Pt p, const Seg& next, bool asCap) {
    if (!backSeg) {
      curveBackSeg = segOf(back);
      backSeg = &curveBackSeg;
    }
    if (asCap) {
      cap(k, firstCap, p, *backSeg, pen);
      return;
    }
    join(k, p, *backSeg, next, pen, st, false, &back.p2);
  };
  for (int i = 0; i < count; ++i) {
    const Piece& pc = pieces[kBackward ? count - 1 - i : i];
    const Pt pa = kBackward ? pc.b : pc.a, pb = kBackward ? pc.a : pc.b;
    if (!pc.curve) {
      const Seg& s = kBackward ? pc.back : pc.seg;
      if (s.len == 0) continue;
      // The offset line runs the piece's own way and length.
      const LineF l{add(pa, mul(s.n, h)), add(pb, mul(s.n, h))};
      const Seg& ls = s;
      if (first) {
        if (capFirst) joinTo(pa, ls, true);
        else k.moveTo(l.p1);
        startTangent = l;
        first = false;
      } else {
        joinTo(pa, ls, false);
      }
      k.lineTo(l.p2);
      back = l;
      backSeg = &ls;
      prev = pb;
      continue;
    }
    const Pt pc1 = kBackward ? pc.c2 : pc.c1, pc2 = kBackward ? pc.c1 : pc.c2;
    const Bez bez{pa.x, pa.y, pc1.x, pc1.y, pc2.x, pc2.y, pb.x, pb.y};
    const int n = offsetCurve(bez, offs, 16, h, kCurveThreshold);
    if (n > 0) {
      Pt t = pc1;
      if (t.x == pa.x && t.y == pa.y) t = pc2;
      if (t.x == pa.x && t.y == pa.y) t = pb;
      const Pt o0{offs[0].x1, offs[0].y1};
      const LineF tangent{o0, add(o0, sub(t, pa))};
      if (first) {
        if (capFirst) joinTo(pa, segOf(tangent), true);
        else k.moveTo(o0);
        startTangent = tangent;
        first = false;
      } else {
        joinTo(pa, segOf(tangent), false);
      }
      for (int j = 0; j < n; ++j) {
        Bez c = offs[j];
        c.x1 = k.last().x;
        c.y1 = k.last().y;
        flattenInto(k, c, kOffsetFlatness);
      }
      back = LineF{Pt{offs[n - 1].x3, offs[n - 1].y3}, Pt{offs[n - 1].x4, offs[n - 1].y4}};
      const auto noLength = [](const LineF& l) { return l.p1.x == l.p2.x && l.p1.y == l.p2.y; };
      if (noLength(back)) back.p1 = Pt{offs[n - 1].x2, offs[n - 1].y2};
      if (noLength(back)) back.p1 = Pt{offs[n - 1].x1, offs[n - 1].y1};
      backSeg = nullptr;
    }
    prev = pb;
  }
  if (first) return false;
  if (prev.x == start.x && prev.y == start.y) {
    joinTo(prev, segOf(startTangent), false);
    return true;
  }
  return false;
}

// A subpath with curves: one side along it, the other back (closed: two
// loops; open: round the end cap and back, the start cap closing it).
void strokeCurvedSubpath(const Pt* pts, int count, const Outline::Curve* curves, int curveCount, std::uint32_t base,
                         bool closed, const StrokeStyle& st, EdgeList& out, std::vector<Piece>& pieces) {
  const Pen pen = penOf(st);
  // Room for every piece the points can make (kept from subpath to
  // subpath: no room made piece by piece).
  if (pieces.size() < static_cast<std::size_t>(count) + 1) pieces.resize(static_cast<std::size_t>(count) + 1);
  Piece* const pcs = pieces.data();
  int n = 0;
  int ci = 0;
  for (int i = 0; i + 1 < count;) {
    if (ci < curveCount && curves[ci].start == base + static_cast<std::uint32_t>(i)) {
      const int e = static_cast<int>(curves[ci].end - base);
      Piece& pc = pcs[n++];
      pc.curve = true;
      pc.a = pts[i];
      pc.c1 = curves[ci].c1;
      pc.c2 = curves[ci].c2;
      pc.b = pts[e];
      ++ci;
      i = e;
    } else {
      if (pts[i].x != pts[i + 1].x || pts[i].y != pts[i + 1].y) setLine(pcs[n++], pts[i], pts[i + 1]);
      ++i;
    }
  }
  if (n == 0) return;
  if (closed && (pts[count - 1].x != pts[0].x || pts[count - 1].y != pts[0].y)) setLine(pcs[n++], pts[count - 1], pts[0]);
  Contour k(out);
  k.nearEnough = st.nearEnough;
  LineF back{}, fwStart{}, bwStart{};
  const bool fwClosed = strokeSide<false>(k, pcs, n, false, st.endCap, back, fwStart, pen, st);
  const bool bwClosed = strokeSide<true>(k, pcs, n, !fwClosed, st.endCap, back, bwStart, pen, st);
  if (!bwClosed && fwStart.length() > 0) cap(k, st.startCap, pcs[0].a, segOf(back), pen);
  k.close();
}

}  // namespace

void AppendFillEdges(const Outline& outline, EdgeList& out) {
  const auto& pts = outline.points();
  for (const Outline::Sub& s : outline.subpaths()) {
    if (s.end - s.begin < 2) continue;
    for (std::uint32_t i = s.begin; i + 1 < s.end; ++i) out.add(pts[i], pts[i + 1]);
    out.add(pts[s.end - 1], pts[s.begin]);
  }
}

void AppendStrokeEdges(const Outline& outline, const StrokeStyle& style, EdgeList& out) {
  if (!(style.width > 0)) return;
  thread_local std::vector<Pt> ps;
  thread_local std::vector<std::uint8_t> sm;
  thread_local std::vector<Seg> segs;
  thread_local std::vector<Piece> pieces;
  const auto& pts = outline.points();
  const auto& smooth = outline.smooth();
  const auto& curves = outline.curves();
  std::size_t ci = 0;
  for (const Outline::Sub& s : outline.subpaths()) {
    if (s.end == s.begin) continue;
    while (ci < curves.size() && curves[ci].start < s.begin) ++ci;
    std::size_t ce = ci;
    while (ce < curves.size() && curves[ce].end < s.end) ++ce;
    if (ce > ci) {
      strokeCurvedSubpath(pts.data() + s.begin, static_cast<int>(s.end - s.begin), curves.data() + ci,
                          static_cast<int>(ce - ci), s.begin, s.closed, style, out, pieces);
      ci = ce;
      continue;
    }
    strokeSubpath(pts.data() + s.begin, smooth.data() + s.begin, static_cast<int>(s.end - s.begin), s.closed, style,
                  out, ps, sm, segs);
  }
}

// ---- pixels

namespace {

inline int ifloor(double v) {
  const int i = static_cast<int>(v);
  return i - (v < i);
}
inline int iceil(double v) {
  const int i = static_cast<int>(v);
  return i + (v > i);
}

// x * a / 255 per byte, rounded (a in 0..255).
inline std::uint32_t byteMul(std::uint32_t x, std::uint32_t a) {
  std::uint32_t t = (x & 0xff00ffu) * a;
  t = (t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8;
  t &= 0xff00ffu;
  x = ((x >> 8) & 0xff00ffu) * a;
  x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u);
  x &= 0xff00ff00u;
  return x | t;
}

inline std::uint32_t premultiply(std::uint32_t argb) {
  const std::uint32_t a = argb >> 24;
  if (a == 255) return argb;
  return (byteMul(argb, a) & 0x00FFFFFFu) | (a << 24);
}

#if defined(__SSE2__)
// byteMul on eight 16-bit lanes (each below 256).
inline __m128i byteMul16(__m128i x, __m128i a) {
  const __m128i v = _mm_mullo_epi16(x, a);
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), _mm_set1_epi16(0x80)), 8);
}
#endif

// Source-over of a premultiplied colour with a coverage, the same bytes
// whether four pixels are done at once or one at a time.
struct Blender {
  std::uint32_t premul;
  std::uint32_t opaqueMask;  // 0xFF000000 for targets without alpha
  bool opaque;
  void span(std::uint32_t* p, int n, int cov) const {
    if (cov >= 255 && opaque) {
      std::fill(p, p + n, premul | opaqueMask);
      return;
    }
    const std::uint32_t s = cov >= 255 ? premul : byteMul(premul, static_cast<std::uint32_t>(cov));
    const std::uint32_t ia = 255u - (s >> 24);
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i s16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(s)), zero);
    const __m128i src = _mm_unpacklo_epi64(s16, s16);
    const __m128i ia16 = _mm_set1_epi16(static_cast<short>(ia));
    const __m128i mask = _mm_set1_epi32(static_cast<int>(opaqueMask));
    for (; i + 4 <= n; i += 4) {
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i lo = _mm_add_epi16(src, byteMul16(_mm_unpacklo_epi8(d, zero), ia16));
      const __m128i hi = _mm_add_epi16(src, byteMul16(_mm_unpackhi_epi8(d, zero), ia16));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm_or_si128(_mm_packus_epi16(lo, hi), mask));
    }
#endif
    for (; i < n; ++i) p[i] = (s + byteMul(p[i], ia)) | opaqueMask;
  }
  void pixel(std::uint32_t* p, int cov) const { span(p, 1, cov); }
  // One coverage byte per pixel.
  void pixels(std::uint32_t* p, const std::uint8_t* cov, int n) const {
    if (opaque) pixelsOf<true>(p, cov, n);
    else pixelsOf<false>(p, cov, n);
  }

 private:
#if defined(__SSE2__)
  // Four pixels d under their four coverage bytes c4 (the lowest byte the
  // first pixel's), as the one-at-a-time loop lays them.
  template <bool kOpaque>
  [[gnu::always_inline]] __m128i four(__m128i d, std::uint32_t c4) const {
    const __m128i zero = _mm_setzero_si128();
    const __m128i c16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(premul)), zero);
    const __m128i colour = _mm_unpacklo_epi64(c16, c16);
    const __m128i all = _mm_set1_epi16(255);
    const __m128i c = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(c4)), zero);
    const __m128i pairs = _mm_unpacklo_epi16(c, c);
    const __m128i cLo = _mm_unpacklo_epi32(pairs, pairs), cHi = _mm_unpackhi_epi32(pairs, pairs);
    const __m128i sLo = byteMul16(colour, cLo), sHi = byteMul16(colour, cHi);
    __m128i iaLo, iaHi;
    if constexpr (kOpaque) {
      // An opaque colour's alpha under coverage c is c itself (byteMul of
      // 255 by c rounds to c exactly).
      iaLo = _mm_sub_epi16(all, cLo);
      iaHi = _mm_sub_epi16(all, cHi);
    } else {
      // 255 minus each pixel's alpha lane, on its four lanes.
      iaLo = _mm_sub_epi16(all, _mm_shufflehi_epi16(_mm_shufflelo_epi16(sLo, 0xFF), 0xFF));
      iaHi = _mm_sub_epi16(all, _mm_shufflehi_epi16(_mm_shufflelo_epi16(sHi, 0xFF), 0xFF));
    }
    const __m128i lo = _mm_add_epi16(sLo, byteMul16(_mm_unpacklo_epi8(d, zero), iaLo));
    const __m128i hi = _mm_add_epi16(sHi, byteMul16(_mm_unpackhi_epi8(d, zero), iaHi));
    return _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(static_cast<int>(opaqueMask)));
  }
#endif
  template <bool kOpaque>
  [[gnu::always_inline]] void pixelsOf(std::uint32_t* p, const std::uint8_t* cov, int n) const {
    int i = 0;
#if defined(__SSE2__)
    const __m128i full = _mm_set1_epi32(static_cast<int>(premul | opaqueMask));
    for (; i + 4 <= n; i += 4) {
      std::uint32_t c4;
      std::memcpy(&c4, cov + i, 4);
      if (c4 == 0) continue;  // nothing laid
      if (kOpaque && c4 == 0xFFFFFFFFu) {
        // Covered and opaque: the colour itself, as span() lays it.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), full);
        continue;
      }
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), four<kOpaque>(d, c4));
    }
    // The last one to three pixels in the same lanes, nothing read or
    // written past them (each pixel laid as the loop below would).
    switch (n - i) {
      case 1: {
        const __m128i r = four<kOpaque>(_mm_cvtsi32_si128(static_cast<int>(p[i])), cov[i]);
        p[i] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(r));
        return;
      }
      case 2: {
        const __m128i d = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i));
        const __m128i r = four<kOpaque>(d, cov[i] | (std::uint32_t{cov[i + 1]} << 8));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p + i), r);
        return;
      }
      case 3: {
        const __m128i d = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i)),
                                             _mm_cvtsi32_si128(static_cast<int>(p[i + 2])));
        const __m128i r =
            four<kOpaque>(d, cov[i] | (std::uint32_t{cov[i + 1]} << 8) | (std::uint32_t{cov[i + 2]} << 16));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p + i), r);
        p[i + 2] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(r, 8)));
        return;
      }
      default: return;
    }
#endif
    for (; i < n; ++i) {
      const std::uint32_t s = byteMul(premul, cov[i]);
      p[i] = (s + byteMul(p[i], 255u - (s >> 24))) | opaqueMask;
    }
  }

 public:
#if defined(GFX_WALK_LANES)
  // pixels(), eight pixels at a time in 256-bit lanes while eight are left
  // (the same bytes: each group of four whose coverage is all nothing is
  // left as it is, as pixels() leaves it).
  [[gnu::target("avx2")]] void pixelsWide(std::uint32_t* p, const std::uint8_t* cov, int n) const {
    if (opaque) pixelsWideOf<true>(p, cov, n);
    else pixelsWideOf<false>(p, cov, n);
  }

 private:
  template <bool kOpaque>
  [[gnu::target("avx2")]] void pixelsWideOf(std::uint32_t* p, const std::uint8_t* cov, int n) const {
    int i = 0;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i colour = _mm256_set1_epi64x(static_cast<long long>(
        _mm_cvtsi128_si64(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(premul)), _mm_setzero_si128()))));
    const __m256i all = _mm256_set1_epi16(255), round = _mm256_set1_epi16(0x80);
    const __m256i mask = _mm256_set1_epi32(static_cast<int>(opaqueMask));
    const __m256i full = _mm256_set1_epi32(static_cast<int>(premul | opaqueMask));
    auto mul = [&](__m256i x, __m256i a) __attribute__((always_inline, target("avx2"))) {
      const __m256i v = _mm256_mullo_epi16(x, a);
      return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(v, _mm256_srli_epi16(v, 8)), round), 8);
    };
    for (; i + 8 <= n; i += 8) {
      std::uint64_t c8;
      std::memcpy(&c8, cov + i, 8);
      if (c8 == 0) continue;  // nothing laid
      if (kOpaque && c8 == ~std::uint64_t(0)) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), full);
        continue;
      }
      // Each pixel's coverage on its four 16-bit lanes, in the order the
      // pixels' bytes are unpacked (two pixels of each half per register).
      const __m256i c32 = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(c8)));
      const __m256i c2 = _mm256_or_si256(c32, _mm256_slli_epi32(c32, 16));
      const __m256i cLo = _mm256_unpacklo_epi32(c2, c2), cHi = _mm256_unpackhi_epi32(c2, c2);
      const __m256i sLo = mul(colour, cLo), sHi = mul(colour, cHi);
      __m256i iaLo, iaHi;
      if constexpr (kOpaque) {
        iaLo = _mm256_sub_epi16(all, cLo);
        iaHi = _mm256_sub_epi16(all, cHi);
      } else {
        iaLo = _mm256_sub_epi16(all, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sLo, 0xFF), 0xFF));
        iaHi = _mm256_sub_epi16(all, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sHi, 0xFF), 0xFF));
      }
      const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
      const __m256i lo = _mm256_add_epi16(sLo, mul(_mm256_unpacklo_epi8(d, zero), iaLo));
      const __m256i hi = _mm256_add_epi16(sHi, mul(_mm256_unpackhi_epi8(d, zero), iaHi));
      __m256i out = _mm256_or_si256(_mm256_packus_epi16(lo, hi), mask);
      // A group of four with no coverage at all keeps its pixels.
      const std::uint32_t first = static_cast<std::uint32_t>(c8), second = static_cast<std::uint32_t>(c8 >> 32);
      if (first == 0 || second == 0)
        out = _mm256_blendv_epi8(out, d, _mm256_set_epi64x(-(second == 0), -(second == 0), -(first == 0), -(first == 0)));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), out);
    }
    if (i < n) pixelsOf<kOpaque>(p + i, cov + i, n - i);
  }
#endif
};

Blender makeBlender(const Paint& paint) {
  return Blender{premultiply(paint.argb), paint.opaqueTarget ? 0xFF000000u : 0u, (paint.argb >> 24) == 255};
}

// Appends rows of runs to a mask.
class MaskBuilder {
  static constexpr int kSolidRun = 8;  // shorter runs of one coverage are kept pixel by pixel
  static constexpr int kBridge = 3;    // gaps up to this are kept as zero coverage

 public:
  MaskBuilder(CoverageMask& m, int top) : m_(m) {
    m_.clear();
    m_.top = top;
    m_.left = INT32_MAX;
    m_.right = INT32_MIN;
  }
  // Rows must come in order, each once; skipped rows stay empty.
  void row(int y) {
    while (m_.top + static_cast<int>(m_.rows.size()) <= y) m_.rows.push_back(static_cast<std::uint32_t>(m_.runs.size()));
    m_pixelRun = -1;
  }
  // A whole row of n coverage bytes from column x0, taken a stretch of one
  // coverage at a time (empty pixels passed over eight at a time). Short
  // stretches, and short gaps between them, join runs of one byte per
  // pixel, so that thin shapes are a few runs a row; a long stretch of one
  // coverage is a run of its own.
  // (Short stretches are under 16 bytes, with the gap's zeros: laid as two
  // stores of 16 within the table's spare room, the bytes past the run's
  // end taken by the next one or cut when the mask is finished.)
  void addRow(int x0, const std::uint8_t* row, int n) {
    int pr = m_pixelRun;     // the run of bytes being extended
    int prEnd = 0;           // where it ends (from x0)
    int first = -1, last = 0;  // the columns covered (from x0)
    for (int x = 0;;) {
      std::uint64_t eight;
      while (x + 8 <= n && (std::memcpy(&eight, row + x, 8), eight == 0)) x += 8;
      while (x < n && row[x] == 0) ++x;
      if (x >= n) break;
      const int c = row[x];
      int e = x + 1;
      while (e < n && row[e] == c) ++e;
      const int len = e - x;
      if (first < 0) first = x;
      last = e;
      if (len < kSolidRun || (pr >= 0 && len < 2 * kSolidRun && c < 255)) {
        if (pr >= 0 && x - prEnd <= kBridge) {
          const int gap = x - prEnd;
          std::uint8_t* p = bytes(static_cast<std::size_t>(gap + len));
          lay16(p, 0);
          lay16(p + gap, c);
          m_.runs[static_cast<std::size_t>(pr)].len += gap + len;
        } else {
          pr = static_cast<int>(m_.runs.size());
          m_.runs.push_back(CoverageMask::Run{x0 + x, len, -1 - static_cast<std::int32_t>(m_used)});
          lay16(bytes(static_cast<std::size_t>(len)), c);
        }
        prEnd = e;
      } else {
        pr = -1;
        m_.runs.push_back(CoverageMask::Run{x0 + x, len, c});
      }
      x = e;
    }
    m_pixelRun = pr;
    if (first >= 0) {
      m_.left = std::min(m_.left, x0 + first);
      m_.right = std::max(m_.right, x0 + last);
    }
  }
  void finish(int bottom) {
    row(bottom - 1);
    m_.rows.push_back(static_cast<std::uint32_t>(m_.runs.size()));
    m_.covs.resize(m_used);
    if (m_.runs.empty()) m_.clear();
  }

 private:
  // Sixteen bytes of one value from p.
  static void lay16(std::uint8_t* p, int v) {
#if defined(__SSE2__)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_set1_epi8(static_cast<char>(v)));
#else
    std::memset(p, v, 16);
#endif
  }
  // Room for n more coverage bytes, and 16 spare after them. The table
  // grows in steps and is cut back to the bytes written when the mask is
  // finished.
  std::uint8_t* bytes(std::size_t n) {
    if (m_used + n + 16 > m_.covs.size()) m_.covs.resize(std::max(2 * m_.covs.size(), m_used + n + 256));
    std::uint8_t* p = m_.covs.data() + m_used;
    m_used += n;
    return p;
  }
  CoverageMask& m_;
  int m_pixelRun = -1;
  std::size_t m_used = 0;  // bytes of covs written
};

}  // namespace

void CoverageMask::clear() {
  top = 0;
  rows.clear();
  runs.clear();
  covs.clear();
  left = right = 0;
}

namespace {

// The mask's rows within the clip laid on the target: runs of one coverage
// by the blender's span, runs of coverage bytes by `bytes` (the blender's
// pixels, four or eight at a time). The pixels of the next row are asked
// for while this one is painted: a band's rows are far more than the
// processor's nearest cache holds, and each run's first pixels would
// otherwise be waited for.
template <class Bytes>
[[gnu::always_inline]] inline void PaintRows(const MaskView& mask, const Blender& blend, const Target& target,
                                             const Clip& clip, Bytes bytes) {
  const int y0 = std::max(mask.top, clip.top), y1 = std::min(mask.bottom(), clip.bottom);
  if (y0 < y1) __builtin_prefetch(mask.runs + mask.rows[static_cast<std::size_t>(y0 - mask.top)]);
  const int from = std::max(mask.left, clip.left), to = std::min(mask.right, clip.right);
  const std::size_t lineBytes = to > from ? static_cast<std::size_t>(to - from) * 4 : 0;
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* line = target.bits + static_cast<std::ptrdiff_t>(y) * target.stride;
    if (y + 1 < y1) {
      const char* next = reinterpret_cast<const char*>(line + target.stride + from);
      for (std::size_t k = 0; k < lineBytes + 63; k += 64) __builtin_prefetch(next + k, 1, 3);
    }
    const std::size_t r = static_cast<std::size_t>(y - mask.top);
    for (std::uint32_t i = mask.rows[r]; i < mask.rows[r + 1]; ++i) {
      const CoverageMask::Run& run = mask.runs[i];
      const int a = std::max(run.x, clip.left), b = std::min(run.x + run.len, clip.right);
      if (a >= b) continue;
      if (run.cov >= 0) {
        blend.span(line + a, b - a, run.cov);
      } else {
        bytes(line + a, mask.covs + (-run.cov - 1) + (a - run.x), b - a);
      }
    }
  }
}

#if defined(GFX_WALK_LANES)
// Whether the processor has 256-bit lanes (asked once).
bool ProcessorHasAvx2() {
  static const bool present = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
  return present;
}

std::atomic<bool> g_paintLanesAllowed{true};

bool PaintLanes() {
  return ProcessorHasAvx2() && g_paintLanesAllowed.load(std::memory_order_relaxed);
}

// PaintMask with runs of coverage bytes laid eight pixels at a time.
[[gnu::target("avx2")]] void PaintMaskWide(const MaskView& mask, const Blender& blend, const Target& target,
                                           const Clip& clip) {
  PaintRows(mask, blend, target, clip,
            [&blend](std::uint32_t* p, const std::uint8_t* cov, int n)
                __attribute__((target("avx2"))) { blend.pixelsWide(p, cov, n); });
}
#endif

}  // namespace

bool AllowPaintLanes(bool allowed) {
#if defined(GFX_WALK_LANES)
  g_paintLanesAllowed.store(allowed, std::memory_order_relaxed);
  return PaintLanes();
#else
  (void)allowed;
  return false;
#endif
}

void PaintMask(const MaskView& mask, const Paint& paint, const Target& target, const Clip& clip) {
  if (mask.empty() || clip.empty()) return;
  const Blender blend = makeBlender(paint);
#if defined(GFX_WALK_LANES)
  if (PaintLanes()) return PaintMaskWide(mask, blend, target, clip);
#endif
  PaintRows(mask, blend, target, clip,
            [&blend](std::uint32_t* p, const std::uint8_t* cov, int n) { blend.pixels(p, cov, n); });
}

namespace {

// Buffers of one thread, all zero between calls.
struct Scratch {
  std::vector<float> acc;
  std::vector<int> rowMin, rowMax;
  std::vector<std::uint8_t> rowCov;  // one row's coverage bytes
  std::vector<std::uint64_t> rowSet;  // one row's cells that hold a sum, a bit each
  std::vector<std::uint8_t> marks;  // a byte for each cell: a stretch starts there
  // Room for n marks and 32 bytes past them.
  std::uint8_t* marksFor(std::size_t n) {
    if (marks.size() < n + 32) marks.assign(n + 32, 0);
    return marks.data();
  }
  void ensure(std::size_t cells, std::size_t rows, std::size_t columns) {
    if (acc.size() < cells + 1) acc.assign(cells + 1, 0.0f);  // one spare past the last cell
    if (rowMin.size() < rows) {
      rowMin.resize(rows);
      rowMax.resize(rows);
    }
    if (rowCov.size() < columns + 16) {
      rowCov.resize(columns + 16);
      rowSet.resize(columns / 64 + 2);
    }
  }
};

Scratch& scratch() {
  thread_local Scratch s;
  return s;
}

inline int coverageOf(float v, bool evenOdd) {
  float a = std::fabs(v);
  int c = static_cast<int>(a * 256.0f);
  if (evenOdd) {
    c &= 511;
    if (c > 256) c = 512 - c;
    else if (c == 256) c = 255;
    return c;
  }
  return c >= 256 ? 255 : c;
}

// The running sums of a row's n cells from the left, turned into coverage
// bytes (cov[i] for cell i); the cells are emptied on the way, and the
// cells that held a sum are marked in set (a bit each, from bit 0 of
// set[0]). Returns the number of cells emptied (n rounded up to four).
template <bool kSmooth, bool kAlternate>
int SumRow(float* line, int n, std::uint8_t* cov, std::uint64_t* set) {
#if defined(__SSE2__)
  const __m128 zero = _mm_setzero_ps();
  const __m128 scale = _mm_set1_ps(256.0f);
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  __m128 carry = zero;
  int k = 0;
  for (; k < n; k += 4) {
    __m128 v = _mm_loadu_ps(line + k);
    _mm_storeu_ps(line + k, zero);
    if (n - k < 4) {
      // Cells past the last one summed hold nothing for this row.
      const __m128i lane = _mm_set_epi32(3, 2, 1, 0);
      v = _mm_and_ps(v, _mm_castsi128_ps(_mm_cmplt_epi32(lane, _mm_set1_epi32(n - k))));
    }
    set[k >> 6] |= static_cast<std::uint64_t>(_mm_movemask_ps(_mm_cmpneq_ps(v, zero))) << (k & 63);
    v = _mm_add_ps(v, _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(v), 4)));
    v = _mm_add_ps(v, _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(v), 8)));
    v = _mm_add_ps(v, carry);
    carry = _mm_shuffle_ps(v, v, 0xFF);
    __m128i bytes;
    if constexpr (kSmooth) {
      const __m128i c = _mm_cvttps_epi32(_mm_mul_ps(_mm_and_ps(v, magnitude), scale));
      if constexpr (kAlternate) {
        // Folded at every whole turn: 256 + t reads as 256 - t.
        const __m128i c16 = _mm_packs_epi32(_mm_and_si128(c, _mm_set1_epi32(511)), _mm_setzero_si128());
        bytes = _mm_packus_epi16(_mm_min_epi16(c16, _mm_sub_epi16(_mm_set1_epi16(512), c16)), _mm_setzero_si128());
      } else {
        bytes = _mm_packus_epi16(_mm_packs_epi32(c, c), _mm_setzero_si128());
      }
    } else {
      // Plain sums are whole numbers of crossings, kept exactly.
      __m128i inside;
      if constexpr (kAlternate) {
        const __m128i one = _mm_set1_epi32(1);
        inside = _mm_cmpeq_epi32(_mm_and_si128(_mm_cvttps_epi32(v), one), one);
      } else {
        inside = _mm_castps_si128(_mm_cmpneq_ps(v, zero));
      }
      bytes = _mm_packs_epi16(_mm_packs_epi32(inside, inside), _mm_setzero_si128());
    }
    const int four = _mm_cvtsi128_si32(bytes);
    std::memcpy(cov + k, &four, 4);
  }
  return k;
#else
  float sum = 0.0f;
  for (int k = 0; k < n; ++k) {
    const float v = line[k];
    line[k] = 0.0f;
    if (v != 0.0f) set[k >> 6] |= std::uint64_t{1} << (k & 63);
    sum += v;
    int c;
    if constexpr (kSmooth) c = coverageOf(sum, kAlternate);
    else if constexpr (kAlternate) c = (static_cast<int>(sum) & 1) ? 255 : 0;
    else c = sum != 0.0f ? 255 : 0;
    cov[k] = static_cast<std::uint8_t>(c);
  }
  return n;
#endif
}

// Writes swept rows into a mask: the stretches of a row where cells hold
// sums become runs of one coverage byte per pixel; between two of them,
// empty cells over kGap or more keep one coverage (laid as one run, or
// none where it is nothing), as do the pixels right of the last sum.
class SweptRows {
  static constexpr int kGap = 8;

 public:
  SweptRows(CoverageMask& m, int top, int rowCount) : m_(m) {
    m_.clear();
    m_.top = top;
    m_.left = INT32_MAX;
    m_.right = INT32_MIN;
    m_.rows.resize(static_cast<std::size_t>(rowCount) + 1);
  }
  void start(int r) { m_.rows[static_cast<std::size_t>(r)] = static_cast<std::uint32_t>(m_.runs.size()); }
  // A row's n coverage bytes from column x, the cells holding sums marked
  // in set; its coverage stays to column x + width.
  void add(int x, int width, int n, const std::uint8_t* cov, const std::uint64_t* set) {
    int from = -1, last = -1;  // the stretch being taken, to its last cell holding a sum
    // Cells holding sums come in runs (a row's few crossings, each over a
    // cell or three): taken a run at a time, a gap can open only before a
    // run's first cell. (A run over a word's end is taken as two, with no
    // gap between them.)
    for (int w = 0; w * 64 < n; ++w) {
      for (std::uint64_t b = set[w]; b != 0;) {
        // Adding the lowest bit carries through the run and leaves it clear.
        const std::uint64_t t = b + (b & (0 - b));
        const int i = w * 64 + __builtin_ctzll(b);
        const int end = w * 64 + (t != 0 ? __builtin_ctzll(t) : 64);
        if (from < 0) {
          from = i;
        } else if (i - last > kGap) {
          bytes(x, from, last + 1, cov);
          solid(x + last + 1, i - last - 1, cov[last]);
          from = i;
        }
        last = end - 1;
        b &= t;
      }
    }
    if (from < 0) return;
    bytes(x, from, last + 1, cov);
    solid(x + last + 1, width - last - 1, cov[last]);
  }
  void finish() {
    m_.rows.back() = static_cast<std::uint32_t>(m_.runs.size());
    m_.covs.resize(m_used);
    if (m_.runs.empty()) m_.clear();
  }

 private:
  void bytes(int x, int from, int to, const std::uint8_t* cov) {
    while (from < to && cov[from] == 0) ++from;
    while (to > from && cov[to - 1] == 0) --to;
    if (from == to) return;
    const std::size_t n = static_cast<std::size_t>(to - from);
    // The table keeps 16 bytes to spare past what is written (cut when the
    // mask is finished), and the row's bytes run on 16 past its cells: a
    // short stretch (most are a few bytes) goes as one copy of 16.
    if (m_used + n + 16 > m_.covs.size()) m_.covs.resize(std::max(2 * m_.covs.size(), m_used + n + 256));
#if defined(__SSE2__)
    if (n <= 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(m_.covs.data() + m_used),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(cov + from)));
    } else {
      std::memcpy(m_.covs.data() + m_used, cov + from, n);
    }
#else
    std::memcpy(m_.covs.data() + m_used, cov + from, n);
#endif
    m_.runs.push_back(CoverageMask::Run{x + from, to - from, -1 - static_cast<std::int32_t>(m_used)});
    m_used += n;
    m_.left = std::min(m_.left, x + from);
    m_.right = std::max(m_.right, x + to);
  }
  void solid(int x, int len, int c) {
    if (c == 0 || len <= 0) return;
    m_.runs.push_back(CoverageMask::Run{x, len, c});
    m_.left = std::min(m_.left, x);
    m_.right = std::max(m_.right, x + len);
  }
  CoverageMask& m_;
  std::size_t m_used = 0;  // bytes of covs written
};

// Smaller, larger, and a choice between two values, without branches.
inline double minOf(double a, double b) {
#if defined(__SSE2__)
  return _mm_cvtsd_f64(_mm_min_sd(_mm_set_sd(a), _mm_set_sd(b)));
#else
  return a < b ? a : b;
#endif
}
inline double maxOf(double a, double b) {
#if defined(__SSE2__)
  return _mm_cvtsd_f64(_mm_max_sd(_mm_set_sd(a), _mm_set_sd(b)));
#else
  return a < b ? b : a;
#endif
}
// yes when c holds, else no (no is taken as it is even when yes is not a number).
inline double pick(bool c, double yes, double no) {
#if defined(__SSE2__)
  const __m128d mask = _mm_castsi128_pd(_mm_set1_epi64x(-static_cast<long long>(c)));
  return _mm_cvtsd_f64(_mm_or_pd(_mm_and_pd(mask, _mm_set_sd(yes)), _mm_andnot_pd(mask, _mm_set_sd(no))));
#else
  return c ? yes : no;
#endif
}

// A row's first and last touched cell kept up to date in general registers
// by a conditional move. (Written as a plain comparison, the compiler may
// move the value into a vector register through the stack and compare it
// there: a four-byte store read back as sixteen bytes, which waits for the
// store to finish, on every piece.)
[[gnu::always_inline]] inline void lowerTo(int& m, int v) {
#if defined(__GNUC__) && defined(__x86_64__)
  int cur = m;
  asm("cmpl %1, %0\n\tcmovg %1, %0" : "+r"(cur) : "r"(v) : "cc");
  m = cur;
#else
  m = v < m ? v : m;
#endif
}
[[gnu::always_inline]] inline void raiseTo(int& m, int v) {
#if defined(__GNUC__) && defined(__x86_64__)
  int cur = m;
  asm("cmpl %1, %0\n\tcmovl %1, %0" : "+r"(cur) : "r"(v) : "cc");
  m = cur;
#else
  m = v > m ? v : m;
#endif
}

#if defined(GFX_WALK_LANES)
std::atomic<bool> g_walkLanesAllowed{true};

bool WalkLanes() {
  return ProcessorHasAvx2() && g_walkLanesAllowed.load(std::memory_order_relaxed);
}
#endif

// Adds, cell by cell, the area each edge leaves to its right to the rows of
// the accumulation buffer. Most edges of thin pens lie within one row, and
// most of their stretches within one or two cells: those take a route
// without branches or divisions of their own, so that the walk of one edge
// overlaps the next.
// Each row keeps the first cell its walk touched: the sweep sums four cells
// at a time from there, and the sums' rounding depends on where those fours
// start. With kTrack it keeps the last one too, so that the sweep stops
// there; without it (narrow buffers, where a sweep to the row's end costs
// less than keeping it piece by piece) rmax is unused.
template <bool kTrack>
struct CellSink {
  float* acc;
  int* rmin;
  int* rmax;
  int T, B, bw;
  double fL, fW;

  // The stretch of an edge within one row, from xa to xb (columns of the
  // buffer, within it), d: its height, signed by the edge's direction;
  // ds: d per unit of width (the direction over the edge's x per y; only
  // read when the stretch crosses a cell side).
  [[gnu::always_inline]] static void piece(float* line, int& mn, int& mx, double xa, double xb, double d, double ds) {
    const double lo = minOf(xa, xb), hi = maxOf(xa, xb);
    const int i0 = static_cast<int>(lo);  // lo >= 0
    const double side = i0 + 1;  // the right side of the first cell
    lowerTo(mn, i0);
    if (hi <= side + 1.0) {
      // One or two cells: the part left of the side (all of it when the
      // stretch stays in its cell) and the part right of it, each laid on
      // its cell by the middle of its width. Adding nothing to a cell is
      // harmless, so both parts are always laid.
      const double m = minOf(hi, side);
      const double r = maxOf(hi, side);
      const double dl = pick(hi > side, (m - lo) * ds, d);
      const double dr = d - dl;
      const double ml = 0.5 * (lo + m) - i0;
      const double mr = 0.5 * (r - side);
      line[i0] += static_cast<float>(dl - dl * ml);
      line[i0 + 1] += static_cast<float>(dl * ml + (dr - dr * mr));
      line[i0 + 2] += static_cast<float>(dr * mr);
      if constexpr (kTrack) raiseTo(mx, i0 + 2);
      return;
    }
    wide(line, mx, i0, lo, hi, d, ds);
  }
  // A stretch from lo to hi over three cells or more, from cell i0: a
  // triangle in the first and the last, a constant step in between.
  [[gnu::always_inline]] static void wide(float* line, int& mx, int i0, double lo, double hi, double d, double ds) {
    const int i1 = iceil(hi);
    const double x0f = lo - i0;
    const double a0 = 0.5 * ds * (1.0 - x0f) * (1.0 - x0f);
    const double x1f = hi - i1 + 1.0;
    const double am = 0.5 * ds * x1f * x1f;
    const double a1 = ds * (1.5 - x0f);
    line[i0] += static_cast<float>(a0);
    line[i0 + 1] += static_cast<float>(a1 - a0);
    const float step = static_cast<float>(ds);
    for (int xi = i0 + 2; xi < i1 - 1; ++xi) line[xi] += step;
    const double a2 = a1 + (i1 - i0 - 3) * ds;
    line[i1 - 1] += static_cast<float>(d - a2 - am);
    line[i1] += static_cast<float>(am);
    if constexpr (kTrack) raiseTo(mx, i1);
  }

  [[gnu::always_inline]] void edge(double x0, double y0, double x1, double y1) const {
    const double dy = y1 - y0;
    const double ylo = minOf(y0, y1), yhi = maxOf(y0, y1);
    if (yhi <= T || ylo >= B || dy == 0) return;
    within(x0, y0, x1, dy, ylo, yhi);
  }
  // An edge that is not horizontal and lies within the buffer's rows (as
  // every edge of a list does whose bounds lie within them: the list keeps
  // no horizontal edges).
  [[gnu::always_inline]] void edgeWithin(double x0, double y0, double x1, double y1) const {
    within(x0, y0, x1, y1 - y0, minOf(y0, y1), maxOf(y0, y1));
  }
  [[gnu::always_inline]] void within(double x0, double y0, double x1, double dy, double ylo, double yhi) const {
    const int ya = ifloor(ylo);
    if (yhi <= ya + 1) {
      // Within one row (which lies in the buffer): the edge from end to end.
      // An edge within one cell takes the route of one or two cells too
      // (the part right of the side is then nothing, and adding nothing
      // changes no cell: cells never hold minus zero). A route of its own
      // saved the division, but which of the two routes an edge takes
      // follows no pattern along a thin pen, and the guesses missed cost
      // more than the division.
      const std::ptrdiff_t r = ya - T;
      const double xa = x0 - fL, xb = x1 - fL;
      piece(acc + r * bw, rmin[r], rmax[r], xa, xb, dy, dy / std::fabs(x1 - x0));
      return;
    }
    rows(x0, y0, x1, dy, ylo, yhi, ya);
  }

#if defined(GFX_WALK_LANES)
  // Every edge from first to last, each within the buffer's rows and
  // columns, taken as the stretches it leaves in its rows: the rows of a run
  // of edges are noted first (edge after edge, each edge's from the top),
  // then the stretches of the run are worked out four at a time in the
  // lanes, by the same operations as within(), rows() and the walk of tall
  // edges work out one, and laid on the cells in that order. So the cells
  // receive the same sums in the same order as walking each edge alone, and
  // the edges of one, two or more rows take one route, without branches (a
  // stretch over four cells is worked out in the lanes too, one over five or
  // more is laid as the one-row walk lays it).
  [[gnu::target("avx2")]] void withinLanes(const Edge* first, const Edge* last) const {
    constexpr int kRoom = 1024;  // stretches noted before they are laid
    alignas(32) std::int32_t edgeOf[kRoom + 8], rowOf[kRoom + 8];
    alignas(16) std::int32_t tops[4], counts[4];
    const __m256i upTo8 = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const Edge* from = first;  // the run's first edge (edgeOf counts from it)
    int n = 0;                 // stretches noted
    // Without kTrack, the cell where each stretch laid from the lanes starts
    // is marked (a store that waits for nothing), and the rows' first touched
    // cells are taken from the marks at the end.
    std::uint8_t* const marks = kTrack ? nullptr : scratch().marksFor(static_cast<std::size_t>(B - T) * bw);
    // Eight rows of an edge noted at once (those past its own are noted
    // over by the next edge's). An edge over more rows is walked alone, four
    // rows at a time, once the stretches noted before it are laid.
    auto note = [&](const Edge* e, int top, int rows) __attribute__((always_inline, target("avx2"))) {
      if (rows <= 8) [[likely]] {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(edgeOf + n), _mm256_set1_epi32(static_cast<int>(e - from)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rowOf + n), _mm256_add_epi32(_mm256_set1_epi32(top), upTo8));
        n += rows;
        return;
      }
      layStretches(from, edgeOf, rowOf, n, marks);
      from = e;
      n = 0;
      const double dy = e->y1 - e->y0;
      tallRows(e->x0, e->y0, (e->x1 - e->x0) / dy, dy / std::fabs(e->x1 - e->x0), minOf(e->y0, e->y1),
               maxOf(e->y0, e->y1), top);
    };
    const Edge* e = first;
    for (; last - e >= 4; e += 4) {
      if (n + 32 > kRoom) {
        layStretches(from, edgeOf, rowOf, n, marks);
        from = e;
        n = 0;
      }
      // The top row and the rows of four edges at once.
      const __m256d e0 = _mm256_loadu_pd(&e[0].x0), e1 = _mm256_loadu_pd(&e[1].x0);
      const __m256d e2 = _mm256_loadu_pd(&e[2].x0), e3 = _mm256_loadu_pd(&e[3].x0);
      const __m256d t1 = _mm256_unpackhi_pd(e0, e1), t3 = _mm256_unpackhi_pd(e2, e3);
      const __m256d y0 = _mm256_permute2f128_pd(t1, t3, 0x20), y1 = _mm256_permute2f128_pd(t1, t3, 0x31);
      const __m128i top = _mm256_cvttpd_epi32(_mm256_floor_pd(_mm256_min_pd(y0, y1)));
      const __m128i end = _mm256_cvttpd_epi32(_mm256_ceil_pd(_mm256_max_pd(y0, y1)));
      _mm_store_si128(reinterpret_cast<__m128i*>(tops), top);
      _mm_store_si128(reinterpret_cast<__m128i*>(counts), _mm_sub_epi32(end, top));
      note(e, tops[0], counts[0]);
      note(e + 1, tops[1], counts[1]);
      note(e + 2, tops[2], counts[2]);
      note(e + 3, tops[3], counts[3]);
    }
    for (; e != last; ++e) {
      if (n + 8 > kRoom) {
        layStretches(from, edgeOf, rowOf, n, marks);
        from = e;
        n = 0;
      }
      const int top = ifloor(minOf(e->y0, e->y1));
      note(e, top, iceil(maxOf(e->y0, e->y1)) - top);
    }
    layStretches(from, edgeOf, rowOf, n, marks);
    if constexpr (!kTrack) {
      // Each row's first mark, thirty-two cells at a time; the marks are
      // cleared for the next walk.
      const int rows = B - T;
      for (int r = 0; r < rows; ++r) {
        const std::uint8_t* m = marks + static_cast<std::ptrdiff_t>(r) * bw;
        for (int i = 0; i < bw; i += 32) {
          const std::uint32_t none = static_cast<std::uint32_t>(_mm256_movemask_epi8(
              _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(m + i)), _mm256_setzero_si256())));
          if (none != 0xFFFFFFFFu) {
            const int at = i + __builtin_ctz(~none);
            if (at < bw) lowerTo(rmin[r], at);
            break;
          }
        }
      }
      std::memset(marks, 0, static_cast<std::size_t>(rows) * static_cast<std::size_t>(bw));
    }
  }

  // The n stretches noted (edgeOf: the edge from `from`, rowOf: the device
  // row), four at a time. The tables have room for four entries past n.
  [[gnu::target("avx2")]] void layStretches(const Edge* from, std::int32_t* edgeOf, std::int32_t* rowOf, int n,
                                            std::uint8_t* marks) const {
    if (n == 0) return;
    // Held here, not read through this: the cells' stores could be taken
    // to change them.
    float* const acc = this->acc;
    int* const rmin = this->rmin;
    int* const rmax = this->rmax;
    const std::ptrdiff_t bw = this->bw;
    const __m256d vL = _mm256_set1_pd(fL), vW = _mm256_set1_pd(fW), zero = _mm256_setzero_pd();
    const __m256d one = _mm256_set1_pd(1.0), half = _mm256_set1_pd(0.5);
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m128i vT = _mm_set1_epi32(T), vbw = _mm_set1_epi32(static_cast<int>(bw));
    alignas(16) float cells[16];  // each lane's first two cells side by side, then the lanes' third cells, and fourth
    alignas(16) int at[3][4];     // each stretch's row in the buffer, first cell, and first cell from the buffer's start
    // The last group filled up with copies of the last stretch (not laid).
    for (int k = n; k < ((n + 3) & ~3); ++k) {
      edgeOf[k] = edgeOf[n - 1];
      rowOf[k] = rowOf[n - 1];
    }
    for (int p = 0; p < n; p += 4) {
      const __m256d e0 = _mm256_loadu_pd(&from[edgeOf[p]].x0), e1 = _mm256_loadu_pd(&from[edgeOf[p + 1]].x0);
      const __m256d e2 = _mm256_loadu_pd(&from[edgeOf[p + 2]].x0), e3 = _mm256_loadu_pd(&from[edgeOf[p + 3]].x0);
      const __m256d t0 = _mm256_unpacklo_pd(e0, e1), t1 = _mm256_unpackhi_pd(e0, e1);
      const __m256d t2 = _mm256_unpacklo_pd(e2, e3), t3 = _mm256_unpackhi_pd(e2, e3);
      const __m256d x0 = _mm256_permute2f128_pd(t0, t2, 0x20), x1 = _mm256_permute2f128_pd(t0, t2, 0x31);
      const __m256d y0 = _mm256_permute2f128_pd(t1, t3, 0x20), y1 = _mm256_permute2f128_pd(t1, t3, 0x31);
      const __m256d dy = _mm256_sub_pd(y1, y0), dx = _mm256_sub_pd(x1, x0);
      const __m256d ylo = _mm256_min_pd(y0, y1), yhi = _mm256_max_pd(y0, y1);
      const __m256d oneRow = _mm256_cmp_pd(yhi, _mm256_add_pd(_mm256_floor_pd(ylo), one), _CMP_LE_OQ);
      const __m256d ds = _mm256_div_pd(dy, _mm256_andnot_pd(sign, dx));
      const __m256d dxdy = _mm256_div_pd(dx, dy);
      const __m256d dir = _mm256_or_pd(_mm256_and_pd(dy, sign), one);
      const __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowOf + p));
      const __m256d r = _mm256_cvtepi32_pd(row);
      // The stretch from where the edge enters the row to where it leaves
      // it; an edge within one row from end to end.
      const __m256d sy0 = _mm256_max_pd(r, ylo), sy1 = _mm256_min_pd(_mm256_add_pd(r, one), yhi);
      auto xAt = [&](__m256d y) __attribute__((always_inline, target("avx2"))) {
        return _mm256_min_pd(
            _mm256_max_pd(_mm256_sub_pd(_mm256_add_pd(x0, _mm256_mul_pd(_mm256_sub_pd(y, y0), dxdy)), vL), zero), vW);
      };
      const __m256d xs = _mm256_blendv_pd(xAt(sy0), _mm256_sub_pd(x0, vL), oneRow);
      const __m256d xe = _mm256_blendv_pd(xAt(sy1), _mm256_sub_pd(x1, vL), oneRow);
      const __m256d d = _mm256_blendv_pd(_mm256_mul_pd(dir, _mm256_sub_pd(sy1, sy0)), dy, oneRow);
      // As the one-row walk lays it over one or two cells (fit: the lanes
      // where it does).
      const __m256d lo = _mm256_min_pd(xs, xe), hi = _mm256_max_pd(xs, xe);
      const __m128i i0 = _mm256_cvttpd_epi32(lo);
      const __m256d left = _mm256_cvtepi32_pd(i0);
      const __m256d side = _mm256_add_pd(left, one);
      const __m256d m = _mm256_min_pd(hi, side), rr = _mm256_max_pd(hi, side);
      const __m256d crosses = _mm256_cmp_pd(hi, side, _CMP_GT_OQ);
      const __m256d dl = _mm256_blendv_pd(d, _mm256_mul_pd(_mm256_sub_pd(m, lo), ds), crosses);
      const __m256d dr = _mm256_sub_pd(d, dl);
      const __m256d ml = _mm256_sub_pd(_mm256_mul_pd(half, _mm256_add_pd(lo, m)), left);
      const __m256d mr = _mm256_mul_pd(half, _mm256_sub_pd(rr, side));
      const __m128 c0 = _mm256_cvtpd_ps(_mm256_sub_pd(dl, _mm256_mul_pd(dl, ml)));
      const __m128 c1 = _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(dl, ml), _mm256_sub_pd(dr, _mm256_mul_pd(dr, mr))));
      _mm_store_ps(cells, _mm_unpacklo_ps(c0, c1));
      _mm_store_ps(cells + 4, _mm_unpackhi_ps(c0, c1));
      _mm_store_ps(cells + 8, _mm256_cvtpd_ps(_mm256_mul_pd(dr, mr)));
      const __m128i rowIn = _mm_sub_epi32(row, vT);
      _mm_store_si128(reinterpret_cast<__m128i*>(at[0]), rowIn);
      _mm_store_si128(reinterpret_cast<__m128i*>(at[1]), i0);
      _mm_store_si128(reinterpret_cast<__m128i*>(at[2]), _mm_add_epi32(_mm_mullo_epi32(rowIn, vbw), i0));
      const __m256d fits = _mm256_cmp_pd(hi, _mm256_add_pd(side, one), _CMP_LE_OQ);
      const int fit = _mm256_movemask_pd(fits);
      auto lay = [&](int k) __attribute__((always_inline, target("avx2"))) {
        const std::ptrdiff_t cell = at[2][k];
        float* line = acc + cell;
        line[0] += cells[2 * k];
        line[1] += cells[2 * k + 1];
        line[2] += cells[8 + k];
        if constexpr (kTrack) {
          const std::ptrdiff_t rk = at[0][k];
          lowerTo(rmin[rk], at[1][k]);
          raiseTo(rmax[rk], at[1][k] + 2);
        } else {
          marks[cell] = 1;
        }
      };
      const __m256d three = _mm256_set1_pd(3.0);
      if (fit == 15 && p + 4 <= n) [[likely]] {
        lay(0);
        lay(1);
        lay(2);
        lay(3);
      } else if (_mm256_movemask_pd(_mm256_cmp_pd(hi, _mm256_add_pd(left, three), _CMP_LE_OQ)) == 15 && p + 4 <= n) {
        // A stretch over four cells in a lane or more (its end within the
        // fourth): worked out in the lanes by wide()'s operations, the
        // others laid with nothing on their fourth cell (the buffer keeps
        // room for one past its last).
        const __m256d i1 = _mm256_ceil_pd(hi);
        const __m256d x0f = _mm256_sub_pd(lo, left);
        const __m256d in = _mm256_sub_pd(one, x0f);
        const __m256d halfDs = _mm256_mul_pd(half, ds);
        const __m256d a0 = _mm256_mul_pd(_mm256_mul_pd(halfDs, in), in);
        const __m256d x1f = _mm256_add_pd(_mm256_sub_pd(hi, i1), one);
        const __m256d am = _mm256_mul_pd(_mm256_mul_pd(halfDs, x1f), x1f);
        const __m256d a1 = _mm256_mul_pd(ds, _mm256_sub_pd(_mm256_set1_pd(1.5), x0f));
        const __m256d a2 = _mm256_add_pd(a1, _mm256_mul_pd(_mm256_sub_pd(_mm256_sub_pd(i1, left), three), ds));
        const __m128 fit4 = _mm256_cvtpd_ps(fits);  // -NaN where the stretch fits three cells
        const __m128 w0 = _mm_blendv_ps(_mm256_cvtpd_ps(a0), c0, fit4);
        const __m128 w1 = _mm_blendv_ps(_mm256_cvtpd_ps(_mm256_sub_pd(a1, a0)), c1, fit4);
        _mm_store_ps(cells, _mm_unpacklo_ps(w0, w1));
        _mm_store_ps(cells + 4, _mm_unpackhi_ps(w0, w1));
        _mm_store_ps(cells + 8, _mm_blendv_ps(_mm256_cvtpd_ps(_mm256_sub_pd(_mm256_sub_pd(d, a2), am)),
                                              _mm256_cvtpd_ps(_mm256_mul_pd(dr, mr)), fit4));
        _mm_store_ps(cells + 12, _mm_andnot_ps(fit4, _mm256_cvtpd_ps(am)));
        for (int k = 0; k < 4; ++k) {
          const std::ptrdiff_t cell = at[2][k];
          float* line = acc + cell;
          line[0] += cells[2 * k];
          line[1] += cells[2 * k + 1];
          line[2] += cells[8 + k];
          line[3] += cells[12 + k];
          if constexpr (kTrack) {
            const std::ptrdiff_t rk = at[0][k];
            lowerTo(rmin[rk], at[1][k]);
            raiseTo(rmax[rk], at[1][k] + 3);
          } else {
            marks[cell] = 1;
          }
        }
      } else {
        alignas(32) double span[4][4];  // lo, hi, d, ds
        _mm256_store_pd(span[0], lo);
        _mm256_store_pd(span[1], hi);
        _mm256_store_pd(span[2], d);
        _mm256_store_pd(span[3], ds);
        const int lanes = n - p < 4 ? n - p : 4;
        for (int k = 0; k < lanes; ++k) {
          if ((fit >> k) & 1) {
            lay(k);
          } else {
            const std::ptrdiff_t rk = at[0][k];
            const int i = at[1][k];
            lowerTo(rmin[rk], i);
            wide(acc + rk * bw, rmax[rk], i, span[0][k], span[1][k], span[2][k], span[3][k]);
          }
        }
      }
    }
  }
#endif

#if defined(GFX_WALK_LANES)
  // tall() four rows at a time in the lanes, by the same operations as one
  // row at a time; a group of rows where a stretch covers three cells or
  // more is walked row by row.
  [[gnu::target("avx2")]] void tallLanes(double x0, double y0, double x1, double dy, double ylo, double yhi,
                                         int ya) const {
    tallRows(x0, y0, (x1 - x0) / dy, dy / std::fabs(x1 - x0), ylo, yhi, ya);
  }
  // The same, the edge's x per y (dxdy) and height per unit of width (ds)
  // given; its direction is that of ds.
  [[gnu::target("avx2"), gnu::noinline]] void tallRows(double x0, double y0, double dxdy, double ds, double ylo,
                                                       double yhi, int ya) const {
    float* const acc = this->acc;
    int* const rmin = this->rmin;
    int* const rmax = this->rmax;
    const std::ptrdiff_t bw = this->bw;
    const int T = this->T, B = this->B;
    const double fW = this->fW;
    const double dir = std::copysign(1.0, ds);
    int y = ya < T ? T : ya;
    const int yb = iceil(yhi);
    const int yEnd = yb > B ? B : yb;
    double sy0 = maxOf(y, ylo);
    double xa = minOf(maxOf(x0 + (sy0 - y0) * dxdy - fL, 0.0), fW);
    const __m256d vx0 = _mm256_set1_pd(x0), vy0 = _mm256_set1_pd(y0), vdxdy = _mm256_set1_pd(dxdy);
    const __m256d vL = _mm256_set1_pd(fL), vW = _mm256_set1_pd(fW), zero = _mm256_setzero_pd();
    const __m256d vhi = _mm256_set1_pd(yhi), vds = _mm256_set1_pd(ds), vdir = _mm256_set1_pd(dir);
    const __m256d one = _mm256_set1_pd(1.0), half = _mm256_set1_pd(0.5), steps = _mm256_set_pd(4.0, 3.0, 2.0, 1.0);
    alignas(32) double ends[2][4];  // where each lane's stretch ends: x, then y
    alignas(16) float cells[3][4];
    alignas(16) int first[4];
    while (y < yEnd) {
      const int n = yEnd - y < 4 ? yEnd - y : 4;  // rows of this group
      const __m256d sy1 = _mm256_min_pd(_mm256_add_pd(_mm256_set1_pd(y), steps), vhi);
      const __m256d xb = _mm256_min_pd(
          _mm256_max_pd(_mm256_sub_pd(_mm256_add_pd(vx0, _mm256_mul_pd(_mm256_sub_pd(sy1, vy0), vdxdy)), vL), zero), vW);
      // Each row's stretch starts where the row before it ended.
      const __m256d xs = _mm256_blend_pd(_mm256_permute4x64_pd(xb, 0x90), _mm256_set1_pd(xa), 1);
      const __m256d sys = _mm256_blend_pd(_mm256_permute4x64_pd(sy1, 0x90), _mm256_set1_pd(sy0), 1);
      const __m256d d = _mm256_mul_pd(vdir, _mm256_sub_pd(sy1, sys));
      const __m256d lo = _mm256_min_pd(xs, xb), hi = _mm256_max_pd(xs, xb);
      const __m128i i0 = _mm256_cvttpd_epi32(lo);
      const __m256d left = _mm256_cvtepi32_pd(i0);
      const __m256d side = _mm256_add_pd(left, one);
      const int fit = _mm256_movemask_pd(_mm256_cmp_pd(hi, _mm256_add_pd(side, one), _CMP_LE_OQ)) | (0xF0 >> (4 - n));
      const __m256d m = _mm256_min_pd(hi, side), r = _mm256_max_pd(hi, side);
      const __m256d crosses = _mm256_cmp_pd(hi, side, _CMP_GT_OQ);
      const __m256d dl = _mm256_blendv_pd(d, _mm256_mul_pd(_mm256_sub_pd(m, lo), vds), crosses);
      const __m256d dr = _mm256_sub_pd(d, dl);
      const __m256d ml = _mm256_sub_pd(_mm256_mul_pd(half, _mm256_add_pd(lo, m)), left);
      const __m256d mr = _mm256_mul_pd(half, _mm256_sub_pd(r, side));
      _mm_store_ps(cells[0], _mm256_cvtpd_ps(_mm256_sub_pd(dl, _mm256_mul_pd(dl, ml))));
      _mm_store_ps(cells[1], _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(dl, ml), _mm256_sub_pd(dr, _mm256_mul_pd(dr, mr)))));
      _mm_store_ps(cells[2], _mm256_cvtpd_ps(_mm256_mul_pd(dr, mr)));
      _mm_store_si128(reinterpret_cast<__m128i*>(first), i0);
      _mm256_store_pd(ends[0], xb);
      _mm256_store_pd(ends[1], sy1);
      std::ptrdiff_t row = y - T;
      if ((fit & 15) != 15) {
        // Rows whose stretch covers three cells or more are laid as the
        // one-row walk lays them, the others from the lanes.
        alignas(32) double span[3][4];  // lo, hi, d
        _mm256_store_pd(span[0], lo);
        _mm256_store_pd(span[1], hi);
        _mm256_store_pd(span[2], d);
        for (int k = 0; k < n; ++k, ++row) {
          const int i = first[k];
          float* line = acc + row * bw;
          lowerTo(rmin[row], i);
          if ((fit >> k) & 1) {
            line[i] += cells[0][k];
            line[i + 1] += cells[1][k];
            line[i + 2] += cells[2][k];
            if constexpr (kTrack) raiseTo(rmax[row], i + 2);
          } else {
            wide(line, rmax[row], i, span[0][k], span[1][k], span[2][k], ds);
          }
        }
      } else {
        for (int k = 0; k < n; ++k, ++row) {
          const int i = first[k];
          float* line = acc + row * bw + i;
          line[0] += cells[0][k];
          line[1] += cells[1][k];
          line[2] += cells[2][k];
          lowerTo(rmin[row], i);
          if constexpr (kTrack) raiseTo(rmax[row], i + 2);
        }
      }
      xa = ends[0][n - 1];
      sy0 = ends[1][n - 1];
      y += n;
    }
  }
#endif

  // An edge over two rows or more, from row ya.
  [[gnu::noinline]] void rows(double x0, double y0, double x1, double dy, double ylo, double yhi,
                              int ya) const {
    if (yhi <= ya + 2 && ya >= T && ya + 2 <= B) {
      // Two rows, both in the buffer (a third of the edges of thin pens):
      // the two stretches as the walk of taller edges lays them, without
      // its set-up (nor the registers it saves on entry).
      const std::ptrdiff_t r = ya - T;
      float* line = acc + r * bw;
      const double dir = std::copysign(1.0, dy);
      const double sy = ya + 1;
#if defined(__SSE2__)
      // The two stretches side by side in the lanes of one register (the
      // same operations as piece(), so the same sums; the two divisions as
      // one).
      const __m128d q = _mm_div_pd(_mm_set_pd(dy, x1 - x0), _mm_set_pd(std::fabs(x1 - x0), dy));
      const double dxdy = _mm_cvtsd_f64(q);
      const __m128d vds = _mm_unpackhi_pd(q, q);
      const __m128d vzero = _mm_setzero_pd(), one = _mm_set1_pd(1.0), half = _mm_set1_pd(0.5);
      const __m128d sides = _mm_set_pd(yhi, sy);  // where the two stretches end
      const __m128d xe = _mm_min_pd(
          _mm_max_pd(_mm_sub_pd(_mm_add_pd(_mm_set1_pd(x0), _mm_mul_pd(_mm_sub_pd(sides, _mm_set1_pd(y0)), _mm_set1_pd(dxdy))),
                                _mm_set1_pd(fL)),
                     vzero),
          _mm_set1_pd(fW));
      const double xa = minOf(maxOf(x0 + (ylo - y0) * dxdy - fL, 0.0), fW);
      const __m128d xs = _mm_unpacklo_pd(_mm_set_sd(xa), xe);  // where they start
      const __m128d d = _mm_mul_pd(_mm_set1_pd(dir), _mm_sub_pd(sides, _mm_set_pd(sy, ylo)));
      const __m128d lo = _mm_min_pd(xs, xe), hi = _mm_max_pd(xs, xe);
      const __m128i i0 = _mm_cvttpd_epi32(lo);
      const __m128d left = _mm_cvtepi32_pd(i0);
      const __m128d side = _mm_add_pd(left, one);
      if (_mm_movemask_pd(_mm_cmpgt_pd(hi, _mm_add_pd(side, one))) == 0) [[likely]] {
        const __m128d m = _mm_min_pd(hi, side), rr = _mm_max_pd(hi, side);
        const __m128d crosses = _mm_cmpgt_pd(hi, side);
        const __m128d dl = _mm_or_pd(_mm_and_pd(crosses, _mm_mul_pd(_mm_sub_pd(m, lo), vds)), _mm_andnot_pd(crosses, d));
        const __m128d dr = _mm_sub_pd(d, dl);
        const __m128d ml = _mm_sub_pd(_mm_mul_pd(half, _mm_add_pd(lo, m)), left);
        const __m128d mr = _mm_mul_pd(half, _mm_sub_pd(rr, side));
        const __m128 c0 = _mm_cvtpd_ps(_mm_sub_pd(dl, _mm_mul_pd(dl, ml)));
        const __m128 c1 = _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(dl, ml), _mm_sub_pd(dr, _mm_mul_pd(dr, mr))));
        const __m128 c2 = _mm_cvtpd_ps(_mm_mul_pd(dr, mr));
        const int ia = _mm_cvtsi128_si32(i0), ib = _mm_cvtsi128_si32(_mm_shuffle_epi32(i0, 1));
        float* la = line + ia;
        la[0] += _mm_cvtss_f32(c0);
        la[1] += _mm_cvtss_f32(c1);
        la[2] += _mm_cvtss_f32(c2);
        lowerTo(rmin[r], ia);
        if constexpr (kTrack) raiseTo(rmax[r], ia + 2);
        float* lb = line + bw + ib;
        lb[0] += _mm_cvtss_f32(_mm_shuffle_ps(c0, c0, 1));
        lb[1] += _mm_cvtss_f32(_mm_shuffle_ps(c1, c1, 1));
        lb[2] += _mm_cvtss_f32(_mm_shuffle_ps(c2, c2, 1));
        lowerTo(rmin[r + 1], ib);
        if constexpr (kTrack) raiseTo(rmax[r + 1], ib + 2);
        return;
      }
      const double ds = _mm_cvtsd_f64(vds);
      const double xm = _mm_cvtsd_f64(xe), xb = _mm_cvtsd_f64(_mm_unpackhi_pd(xe, xe));
#else
      const double dxdy = (x1 - x0) / dy;
      const double ds = dy / std::fabs(x1 - x0);
      const double xa = minOf(maxOf(x0 + (ylo - y0) * dxdy - fL, 0.0), fW);
      const double xm = minOf(maxOf(x0 + (sy - y0) * dxdy - fL, 0.0), fW);
      const double xb = minOf(maxOf(x0 + (yhi - y0) * dxdy - fL, 0.0), fW);
#endif
      piece(line, rmin[r], rmax[r], xa, xm, dir * (sy - ylo), ds);
      piece(line + bw, rmin[r + 1], rmax[r + 1], xm, xb, dir * (yhi - sy), ds);
      return;
    }
    tall(x0, y0, x1, dy, ylo, yhi, ya);
  }

  // An edge over three rows or more, or over rows the buffer cuts: row by
  // row. The crossing of a row's side is the same expression whichever row
  // the buffer starts at, so bands of rows agree.
  [[gnu::noinline]] void tall(double x0, double y0, double x1, double dy, double ylo, double yhi,
                              int ya) const {
#if defined(GFX_WALK_LANES)
    if (WalkLanes()) {
      tallLanes(x0, y0, x1, dy, ylo, yhi, ya);
      return;
    }
#endif
    const double fW = this->fW;
    const double dxdy = (x1 - x0) / dy;
    const double ds = dy / std::fabs(x1 - x0);
    const double dir = std::copysign(1.0, dy);
    int y = ya < T ? T : ya;
    const int yb = iceil(yhi);
    const int yEnd = yb > B ? B : yb;
    double sy0 = maxOf(y, ylo);
    double xa = minOf(maxOf(x0 + (sy0 - y0) * dxdy - fL, 0.0), fW);
    // Row yy of the edge, from where the row before it ended. Laid inline,
    // so that the edge's ends and the walk's position stay in registers
    // (a call would keep them in memory, and make every edge, one-row ones
    // too, save and restore registers on entry).
    auto oneRow = [&](int yy) __attribute__((always_inline)) {
      const double sy1 = minOf(yy + 1, yhi);
      const double xb = minOf(maxOf(x0 + (sy1 - y0) * dxdy - fL, 0.0), fW);
      const std::ptrdiff_t r = yy - T;
      piece(acc + r * bw, rmin[r], rmax[r], xa, xb, dir * (sy1 - sy0), ds);
      xa = xb;
      sy0 = sy1;
    };
#if defined(__SSE2__)
    // Two rows at a time, by the same operations as one row at a time (so
    // the sums do not depend on which rows are paired). Whole pairs take
    // the loop; a lone last row is paired with a stretch of no height, laid
    // on the row before it.
    const __m128d vx0 = _mm_set1_pd(x0), vy0 = _mm_set1_pd(y0), vdxdy = _mm_set1_pd(dxdy);
    const __m128d vL = _mm_set1_pd(fL), vW = _mm_set1_pd(fW), vzero = _mm_setzero_pd();
    const __m128d vhi = _mm_set1_pd(yhi), vds = _mm_set1_pd(ds), vdir = _mm_set1_pd(dir);
    const __m128d one = _mm_set1_pd(1.0), two = _mm_set1_pd(2.0), half = _mm_set1_pd(0.5);
    auto pair = [&](auto pairedWith) __attribute__((always_inline)) {
      constexpr bool second = decltype(pairedWith)::value;
      const __m128d sides = _mm_add_pd(_mm_set1_pd(y), _mm_set_pd(2.0, 1.0));
      const __m128d sy1 = _mm_min_pd(sides, vhi);
      const __m128d xb = _mm_min_pd(_mm_max_pd(_mm_sub_pd(_mm_add_pd(vx0, _mm_mul_pd(_mm_sub_pd(sy1, vy0), vdxdy)), vL), vzero), vW);
      const __m128d xav = _mm_unpacklo_pd(_mm_set_sd(xa), xb);
      const __m128d syv = _mm_unpacklo_pd(_mm_set_sd(sy0), sy1);
      // Both lanes kept, or the first alone.
      auto kept = [](__m128d v) __attribute__((always_inline)) {
        if constexpr (second) return v;
        else return _mm_move_sd(_mm_setzero_pd(), v);
      };
      const __m128d d = kept(_mm_mul_pd(vdir, _mm_sub_pd(sy1, syv)));
      const __m128d lo = _mm_min_pd(xav, xb), hi = _mm_max_pd(xav, xb);
      const __m128i i0 = _mm_cvttpd_epi32(lo);
      const __m128d left = _mm_cvtepi32_pd(i0);
      const __m128d side = _mm_add_pd(left, one);
      if (_mm_movemask_pd(_mm_cmpgt_pd(hi, _mm_add_pd(left, two))) != 0) {
        // A stretch over three cells or more: row by row.
        oneRow(y);
        if constexpr (second) oneRow(y + 1);
        return;
      }
      const __m128d m = _mm_min_pd(hi, side), rr = _mm_max_pd(hi, side);
      const __m128d crosses = _mm_cmpgt_pd(hi, side);
      const __m128d dl = kept(_mm_or_pd(_mm_and_pd(crosses, _mm_mul_pd(_mm_sub_pd(m, lo), vds)), _mm_andnot_pd(crosses, d)));
      const __m128d dr = _mm_sub_pd(d, dl);
      const __m128d ml = _mm_sub_pd(_mm_mul_pd(half, _mm_add_pd(lo, m)), left);
      const __m128d mr = _mm_mul_pd(half, _mm_sub_pd(rr, side));
      const __m128 c0 = _mm_cvtpd_ps(_mm_sub_pd(dl, _mm_mul_pd(dl, ml)));
      const __m128 c1 = _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(dl, ml), _mm_sub_pd(dr, _mm_mul_pd(dr, mr))));
      const __m128 c2 = _mm_cvtpd_ps(_mm_mul_pd(dr, mr));
      const int ia = _mm_cvtsi128_si32(i0), ib = _mm_cvtsi128_si32(_mm_shuffle_epi32(i0, 1));
      const std::ptrdiff_t ra = y - T, rb = second ? ra + 1 : ra;
      float* la = acc + ra * bw + ia;
      la[0] += _mm_cvtss_f32(c0);
      la[1] += _mm_cvtss_f32(c1);
      la[2] += _mm_cvtss_f32(c2);
      lowerTo(rmin[ra], ia);
      if constexpr (kTrack) raiseTo(rmax[ra], ia + 2);
      float* lb = acc + rb * bw + ib;
      lb[0] += _mm_cvtss_f32(_mm_shuffle_ps(c0, c0, 1));
      lb[1] += _mm_cvtss_f32(_mm_shuffle_ps(c1, c1, 1));
      lb[2] += _mm_cvtss_f32(_mm_shuffle_ps(c2, c2, 1));
      lowerTo(rmin[rb], ib);
      if constexpr (kTrack) raiseTo(rmax[rb], ib + 2);
      xa = _mm_cvtsd_f64(_mm_unpackhi_pd(xb, xb));
      sy0 = _mm_cvtsd_f64(_mm_unpackhi_pd(sy1, sy1));
    };
    for (; y + 1 < yEnd; y += 2) pair(std::true_type{});
    if (y < yEnd) {
      pair(std::false_type{});
      return;
    }
#endif
    for (; y < yEnd; ++y) oneRow(y);
  }
};

// Buffers at most this many cells wide have their rows swept whole.
constexpr int kWholeRowWidth = 64;

// Every edge of the list walked into the cells (columns fL to fR of the
// device, rows as the sink holds them).
template <bool kTrack>
[[gnu::always_inline]] inline void walkEdges(const EdgeList& list, const EdgeList::Bounds& box,
                                             const CellSink<kTrack>& cells, double fL, double fR) {
  const int T = cells.T, B = cells.B;
  auto cellEdge = [&cells](double x0, double y0, double x1, double y1) __attribute__((noinline)) {
    cells.edge(x0, y0, x1, y1);
  };
  if (box.left >= fL && box.right <= fR) {
    // Every edge within the buffer's columns (the shape is not cut by
    // the clip's sides): the walk laid inline, with no sides to cut at;
    // and where no edge reaches out of its rows, none to pass over.
    if (box.top >= T && box.bottom < B) {
#if defined(GFX_WALK_LANES)
      if (WalkLanes()) {
        cells.withinLanes(list.edges().begin(), list.edges().end());
        return;
      }
#endif
      for (const Edge& e : list.edges()) cells.edgeWithin(e.x0, e.y0, e.x1, e.y1);
    } else {
      for (const Edge& e : list.edges()) cells.edge(e.x0, e.y0, e.x1, e.y1);
    }
  } else {
    for (const Edge& e : list.edges()) {
      double x0 = e.x0, y0 = e.y0, x1 = e.x1, y1 = e.y1;
      if (std::max(y0, y1) <= T || std::min(y0, y1) >= B) continue;
      // Parts right of the buffer change no pixel of it; parts left of it
      // act as a vertical edge on its left side.
      if (x0 >= fR && x1 >= fR) continue;
      if (x0 > fR || x1 > fR) {
        const double t = (fR - x0) / (x1 - x0);
        const double ym = y0 + (y1 - y0) * t;
        if (x0 > fR) { x0 = fR; y0 = ym; } else { x1 = fR; y1 = ym; }
      }
      if (x0 <= fL && x1 <= fL) {
        cellEdge(fL, y0, fL, y1);
        continue;
      }
      if (x0 < fL || x1 < fL) {
        const double t = (fL - x0) / (x1 - x0);
        const double ym = y0 + (y1 - y0) * t;
        if (x0 < fL) {
          cellEdge(fL, y0, fL, ym);
          cellEdge(fL, ym, x1, y1);
        } else {
          cellEdge(x0, y0, fL, ym);
          cellEdge(fL, ym, fL, y1);
        }
        continue;
      }
      cellEdge(x0, y0, x1, y1);
    }
  }
}

}  // namespace

void CoverEdges(const EdgeList& list, bool antialias, bool evenOdd, const Clip& clipIn, CoverageMask& out) {
  out.clear();
  if (list.empty() || clipIn.empty()) return;
  // Columns of the buffer: the clip's, narrowed to the edges (the same for
  // every band of rows, so bands agree with the whole).
  const double inf = 1e9;
  const EdgeList::Bounds box = list.bounds();
  if (!(box.left > -inf && box.right < inf && box.top > -inf && box.bottom < inf)) return;
  const int L = std::max(clipIn.left, ifloor(box.left));
  const int R = std::min(clipIn.right, iceil(box.right) + 1);
  const int T = std::max(clipIn.top, ifloor(box.top));
  const int B = std::min(clipIn.bottom, iceil(box.bottom) + 1);
  if (R <= L || B <= T) return;
  const int W = R - L;
  const int bw = W + 3;
  const int H = B - T;
  Scratch& sc = scratch();
  sc.ensure(static_cast<std::size_t>(bw) * static_cast<std::size_t>(H), static_cast<std::size_t>(H),
            static_cast<std::size_t>(bw));
  float* acc = sc.acc.data();
  int* rmin = sc.rowMin.data();
  int* rmax = sc.rowMax.data();
  const double fL = L, fR = R;
  // A narrow buffer's rows are swept from their first touched cell to the
  // buffer's last (the three beyond it emptied): the same sums, without
  // keeping the last cell each piece touches.
  const bool wholeRows = antialias && W <= kWholeRowWidth;
  for (int i = 0; i < H; ++i) {
    rmin[i] = INT32_MAX;
    rmax[i] = wholeRows ? W + 2 : INT32_MIN;
  }

  if (wholeRows) {
    walkEdges(list, box, CellSink<false>{acc, rmin, rmax, T, B, bw, fL, static_cast<double>(W)}, fL, fR);
  } else if (antialias) {
    walkEdges(list, box, CellSink<true>{acc, rmin, rmax, T, B, bw, fL, static_cast<double>(W)}, fL, fR);
  } else {
    // Winding number at pixel centres, the ends on a grid of 1/64 pixel
    // as the toolkit's plain filler puts them (which decides the pixels
    // whose centre lies near an edge).
    // (The ends are within 1e9 of the origin, so the grid step fits 64 bits.)
#if defined(__SSE2__)
    // Both ends of a coordinate at once, as grid() puts them: t rounded to
    // a whole number by adding and taking away 1.5 * 2^52 (exact below
    // 2^51, as t is), and one taken away where that went up. (An end that
    // is not a number, which the bounds pass over, lands where grid()'s
    // conversion puts it: -2^63 / 64.)
    const __m128d magic = _mm_set1_pd(6755399441055744.0), g64 = _mm_set1_pd(64.0), gHalf = _mm_set1_pd(0.5);
    const __m128d gOne = _mm_set1_pd(1.0), gStep = _mm_set1_pd(1.0 / 64.0);
    const __m128d gNone = _mm_set1_pd(-144115188075855872.0);
    auto grid2 = [&](double a, double b, double& ga, double& gb) __attribute__((always_inline)) {
      const __m128d t = _mm_add_pd(_mm_mul_pd(_mm_set_pd(b, a), g64), gHalf);
      __m128d i = _mm_sub_pd(_mm_add_pd(t, magic), magic);
      i = _mm_sub_pd(i, _mm_and_pd(_mm_cmplt_pd(t, i), gOne));
      const __m128d none = _mm_cmpunord_pd(t, t);
      const __m128d g = _mm_or_pd(_mm_andnot_pd(none, _mm_mul_pd(i, gStep)), _mm_and_pd(none, gNone));
      ga = _mm_cvtsd_f64(g);
      gb = _mm_cvtsd_f64(_mm_unpackhi_pd(g, g));
    };
#else
    auto grid = [](double v) {
      const double t = v * 64.0 + 0.5;
      long long i = static_cast<long long>(t);
      i -= t < static_cast<double>(i);
      return static_cast<double>(i) * (1.0 / 64.0);
    };
    auto grid2 = [&](double a, double b, double& ga, double& gb) {
      ga = grid(a);
      gb = grid(b);
    };
#endif
    for (const Edge& e : list.edges()) {
      // Most edges of a thin pen pass no row's centre: that is known from
      // their ends' rows alone, before their columns are taken.
      double ey0, ey1;
      grid2(e.y0, e.y1, ey0, ey1);
      const double y0 = minOf(ey0, ey1), y1 = maxOf(ey0, ey1);
      const int ya = std::max(T, iceil(y0 - 0.5));
      const int yb = std::min(B, iceil(y1 - 0.5));
      if (ya >= yb) continue;
      // From the top end down.
      const bool up = ey0 > ey1;
      double ex0, ex1;
      grid2(e.x0, e.x1, ex0, ex1);
      const double x0 = pick(up, ex1, ex0), x1 = pick(up, ex0, ex1);
      const float dir = static_cast<float>(pick(up, -1.0, 1.0));
      const double dxdy = (x1 - x0) / (y1 - y0);
      for (int y = ya; y < yb; ++y) {
        const double x = x0 + (y + 0.5 - y0) * dxdy;
        const double xc = x - 0.5 - fL;
        if (xc >= W) continue;
        const int i = iceil(maxOf(xc, 0.0));
        if (i >= W) continue;
        acc[static_cast<std::ptrdiff_t>(y - T) * bw + i] += dir;
        int& mn = rmin[y - T];
        int& mx = rmax[y - T];
        lowerTo(mn, i);
        raiseTo(mx, i);
      }
    }
  }

  // The rows, summed from the left, four cells at a time; one loop for each
  // rule so that the rule is decided once per mask.
  auto sweep = [&](auto smooth, auto alternate) {
    constexpr bool kSmooth = decltype(smooth)::value, kAlternate = decltype(alternate)::value;
    SweptRows rows(out, T, H);
    std::uint8_t* const cov = sc.rowCov.data();
    std::uint64_t* const set = sc.rowSet.data();
    for (int r = 0; r < H; ++r) {
      rows.start(r);
      if (rmin[r] == INT32_MAX) continue;
      float* line = acc + static_cast<std::ptrdiff_t>(r) * bw;
      const int a = rmin[r];
      const int n = std::min(rmax[r], W - 1) - a + 1;  // cells summed (those right of the buffer are not)
      int k = 0;
      if (n > 0) {
        std::fill(set, set + (n + 63) / 64, std::uint64_t{0});
        k = SumRow<kSmooth, kAlternate>(line + a, n, cov, set);
      }
      for (int j = a + k; j <= rmax[r]; ++j) line[j] = 0.0f;
      if (n > 0) rows.add(L + a, W - a, n, cov, set);
    }
    rows.finish();
  };
  if (antialias) {
    if (evenOdd) sweep(std::true_type{}, std::true_type{});
    else sweep(std::true_type{}, std::false_type{});
  } else {
    if (evenOdd) sweep(std::false_type{}, std::true_type{});
    else sweep(std::false_type{}, std::false_type{});
  }
}

bool AllowWalkLanes(bool allowed) {
#if defined(GFX_WALK_LANES)
  g_walkLanesAllowed.store(allowed, std::memory_order_relaxed);
  return WalkLanes();
#else
  (void)allowed;
  return false;
#endif
}

void WalkCells(const EdgeList& list, const Clip& clip, CellRows& out) {
  out = CellRows{};
  if (list.empty() || clip.empty()) return;
  const double inf = 1e9;
  const EdgeList::Bounds box = list.bounds();
  if (!(box.left > -inf && box.right < inf && box.top > -inf && box.bottom < inf)) return;
  const int L = std::max(clip.left, ifloor(box.left));
  const int R = std::min(clip.right, iceil(box.right) + 1);
  const int T = std::max(clip.top, ifloor(box.top));
  const int B = std::min(clip.bottom, iceil(box.bottom) + 1);
  if (R <= L || B <= T) return;
  out.left = L;
  out.top = T;
  out.width = R - L;
  out.height = B - T;
  out.stride = out.width + 3;
  // (One spare past the last cell, as the walk's buffer keeps.)
  out.cells.assign(static_cast<std::size_t>(out.stride) * static_cast<std::size_t>(out.height) + 1, 0.0f);
  const bool wholeRows = out.width <= kWholeRowWidth;
  out.rowMin.assign(static_cast<std::size_t>(out.height), INT32_MAX);
  out.rowMax.assign(static_cast<std::size_t>(out.height), wholeRows ? out.stride - 1 : INT32_MIN);
  if (wholeRows)
    walkEdges(list, box, CellSink<false>{out.cells.data(), out.rowMin.data(), out.rowMax.data(), T, B, out.stride, double(L), double(out.width)},
              L, R);
  else
    walkEdges(list, box, CellSink<true>{out.cells.data(), out.rowMin.data(), out.rowMax.data(), T, B, out.stride, double(L), double(out.width)},
              L, R);
}

// ---- hairlines

namespace {

// One line of a one-pixel pen, walked along its major axis from its lower
// end; a capped end reaches half a pixel further. Smoothed: each column (or
// row) takes the part of it the line spans, shared between the two pixels
// nearest to the line where it is sampled: at the column's centre, or,
// after a starting cap, at the column edge nearest to the capped start.
// Plain: the pixel the line crosses at the column's centre (at its near
// edge when the line climbs towards smaller minor coordinates).
template <class Plot>
void hairSegment(Pt a, Pt b, bool capA, bool capB, bool aa, Plot&& plot) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  if (dx == 0 && dy == 0) return;
  const bool xMajor = std::fabs(dx) >= std::fabs(dy);
  double s0 = xMajor ? a.x : a.y, s1 = xMajor ? b.x : b.y;
  double m0 = xMajor ? a.y : a.x, m1 = xMajor ? b.y : b.x;
  if (s0 > s1) {
    std::swap(s0, s1);
    std::swap(m0, m1);
    std::swap(capA, capB);
  }
  const double slope = (m1 - m0) / (s1 - s0);
  const double lo = s0 - (capA ? 0.5 : 0.0), hi = s1 + (capB ? 0.5 : 0.0);
  auto put = [&](int major, int minor, int cov) {
    if (xMajor) plot(major, minor, cov);
    else plot(minor, major, cov);
  };
  if (aa) {
    const double at = capA ? ((lo - std::floor(lo)) >= 0.5 ? 1.0 : 0.0) : 0.5;
    const int c0 = ifloor(lo), c1 = iceil(hi);
    for (int c = c0; c < c1; ++c) {
      const double w = std::min<double>(c + 1, hi) - std::max<double>(c, lo);
      if (w <= 0) continue;
      const double mc = m0 + (c + at - s0) * slope - 0.5;
      const int j = ifloor(mc);
      const double f = mc - j;
      const int total = static_cast<int>(w * 256.0);
      const int upper = static_cast<int>(f * total);
      put(c, j, std::min(255, total - upper));
      put(c, j + 1, std::min(255, upper));
    }
  } else {
    const double at = slope >= 0 ? 0.5 : 0.0;
    const int c0 = ifloor(lo + 0.5), c1 = ifloor(hi + 0.5);
    for (int c = c0; c < c1; ++c) put(c, ifloor(m0 + (c + at - s0) * slope), 255);
  }
}


// Plain one-pixel lines, walked as the toolkit's cosmetic pen walks them,
// so that plain outlines keep its pixels: ends in 26.6 fixed point, one
// pixel per row (or column) of the major axis, the minor position in 16.16
// sampled at the pixel's centre line (at its near edge when it decreases),
// and from one line to the next the pixel where they meet drawn once, a
// missing corner pixel put in, and the end of a line that turns back
// reaching half a pixel further.
class PlainWalk {
 public:
  enum { kCapBegin = 1, kCapEnd = 2 };
  PlainWalk(double xmin, double ymin, double xmax, double ymax) : m_xmin(xmin), m_ymin(ymin), m_xmax(xmax), m_ymax(ymax) {}
  void reset() {
    m_lastX = kNone;
    m_lastY = kNone;
    m_lastDir = 0;
    m_lastAxis = false;
  }
  // The state the line a to b leaves, as if it had been drawn.
  void prime(Pt a, Pt b) {
    auto none = [](int, int) {};
    line(a, b, 0, none);
  }
  template <class Plot>
  void line(Pt a, Pt b, int caps, Plot&& plot) {
    double rx1 = a.x, ry1 = a.y, rx2 = b.x, ry2 = b.y;
    if (clip(rx1, ry1, rx2, ry2)) return;
    int x1 = fixed(rx1), y1 = fixed(ry1), x2 = fixed(rx2), y2 = fixed(ry2);
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    if (dx < dy) walk<true>(x1, y1, x2, y2, caps, plot);
    else if (dx != 0) walk<false>(y1, x1, y2, x2, caps, plot);
  }

 private:
  static constexpr int kNone = std::numeric_limits<int>::min();
  enum { kForward = 1, kBackward = 2 };  // along the major axis (per axis: shifted for x)
  static int fixed(double v) { return static_cast<int>(std::floor(v * 64.0)); }
  static int div16(int a, int b) { return static_cast<int>((static_cast<long long>(a) * 65536) / b); }

  // Lines are cut to the walked area (widened by a pixel) in floating
  // point, so that the fixed point stays in range.
  bool clip(double& x1, double& y1, double& x2, double& y2) {
    auto cut = [](double& a1, double& b1, double a2, double b2, double lo, double hi) {
      if (a1 < lo) {
        if (a2 <= lo) return true;
        b1 += (b2 - b1) / (a2 - a1) * (lo - a1);
        a1 = lo;
      } else if (a1 > hi) {
        if (a2 >= hi) return true;
        b1 += (b2 - b1) / (a2 - a1) * (hi - a1);
        a1 = hi;
      }
      return false;
    };
    if (cut(x1, y1, x2, y2, m_xmin, m_xmax) || cut(x2, y2, x1, y1, m_xmin, m_xmax) ||
        cut(y1, x1, y2, x2, m_ymin, m_ymax) || cut(y2, x2, y1, x1, m_ymin, m_ymax)) {
      m_lastX = kNone;
      return true;
    }
    return false;
  }

  // Major axis m (y when vertical), minor n.
  template <bool vertical, class Plot>
  void walk(int n1, int m1, int n2, int m2, int caps, Plot& plot) {
    const int axisBits = vertical ? 0 : 2;
    int dir = kForward << axisBits;
    bool swapped = false;
    if (m1 > m2) {
      swapped = true;
      std::swap(m1, m2);
      std::swap(n1, n2);
      caps = ((caps & kCapBegin) << 1) | ((caps & kCapEnd) >> 1);
      dir = kBackward << axisBits;
    }
    const int inc = div16(n2 - n1, m2 - m1);
    int n = n1 * (1 << 10);
    // Turning back along the same axis: the end reaches half a pixel further.
    if (swapped && (m_lastDir ^ (3 << axisBits)) == dir) caps |= kCapEnd;
    if (caps & kCapBegin) {
      m1 -= 32;
      n -= inc >> 1;
    }
    if (caps & kCapEnd) m2 += 32;
    int ms = (m1 + 32) >> 6, me = (m2 + 32) >> 6;
    const int round = inc > 0 ? 32 : 0;
    int lastN = m_lastX, lastM = m_lastY;  // in (minor, major) of this walk
    if (!vertical) std::swap(lastN, lastM);
    if (ms == me) return;
    n += ((((m1 + 32) & ~63) + round - m1) * inc) >> 6;
    int firstN = n >> 16, firstM = ms;
    int endN = (n + (me - ms - 1) * inc) >> 16, endM = me - 1;
    if (swapped) {
      std::swap(firstN, endN);
      std::swap(firstM, endM);
    }
    const bool axisAligned = std::abs(inc) < (1 << 14);
    if (m_lastX != kNone) {
      if (firstN == lastN && firstM == lastM) {
        // the pixel where the lines meet, drawn once
        if (swapped) --me;
        else {
          ++ms;
          n += inc;
        }
      } else if (m_lastDir != dir && (((axisAligned && m_lastAxis) && lastN != firstN && lastM != firstM) ||
                                      std::abs(lastN - firstN) > 1 || std::abs(lastM - firstM) > 1)) {
        // a corner pixel missing between them
        if (swapped) ++me;
        else {
          --ms;
          n -= inc;
        }
      } else if (m_lastDir == dir && std::abs(lastN - firstN) <= 1 && std::abs(lastM - firstM) > 1) {
        n += inc >> 1;
        if (swapped) endN = n >> 16;
        else endN = (n + (me - ms - 1) * inc) >> 16;
      }
    }
    m_lastDir = dir;
    m_lastAxis = axisAligned;
    for (int m = ms; m < me; ++m) {
      if (vertical) plot(n >> 16, m);
      else plot(m, n >> 16);
      n += inc;
    }
    m_lastX = vertical ? endN : endM;
    m_lastY = vertical ? endM : endN;
  }

  double m_xmin, m_ymin, m_xmax, m_ymax;
  int m_lastX = kNone, m_lastY = kNone;
  int m_lastDir = 0;
  bool m_lastAxis = false;
};
}  // namespace

void CoverHairlines(const Outline& outline, bool antialias, bool caps, const Clip& clipIn, CoverageMask& out) {
  out.clear();
  if (clipIn.empty()) return;
  double l, t, r, b;
  if (!outline.bounds(l, t, r, b)) return;
  if (!(l > -1e9 && r < 1e9 && t > -1e9 && b < 1e9)) return;
  Clip clip = clipIn;
  clip.left = std::max(clip.left, ifloor(l) - 2);
  clip.right = std::min(clip.right, iceil(r) + 3);
  clip.top = std::max(clip.top, ifloor(t) - 2);
  clip.bottom = std::min(clip.bottom, iceil(b) + 3);
  if (clip.empty()) return;
  const int W = clip.right - clip.left, H = clip.bottom - clip.top;
  thread_local std::vector<std::uint8_t> buf;
  buf.assign(static_cast<std::size_t>(W) * static_cast<std::size_t>(H), 0);
  // (The buffer's address taken once: reaching the thread's own buffer
  // from every pixel cost a lookup and the saving of every register.)
  std::uint8_t* const bits = buf.data();
  const bool aa = antialias;
  auto plot = [&](int x, int y, int cov) {
    if (cov <= 0 || x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) return;
    std::uint8_t& v = bits[static_cast<std::size_t>(y - clip.top) * W + (x - clip.left)];
    // Two coats: 1 - (1 - a)(1 - b).
    v = static_cast<std::uint8_t>(v + cov - (v * cov + 127) / 255);
  };
  auto visible = [&](Pt a, Pt b) {
    return std::max(a.y, b.y) >= clip.top - 2 && std::min(a.y, b.y) <= clip.bottom + 2 &&
           std::max(a.x, b.x) >= clip.left - 2 && std::min(a.x, b.x) <= clip.right + 2;
  };
  // Plain lines are walked over the whole area (never cut to the clip), so
  // that every band of rows gets the pixels of the whole.
  PlainWalk walker(clipIn.left - 2.0, clipIn.top - 2.0, clipIn.right + 2.0, clipIn.bottom + 2.0);
  auto plotFull = [&](int x, int y) { plot(x, y, 255); };
  const auto& pts = outline.points();
  for (const Outline::Sub& s : outline.subpaths()) {
    const int n = static_cast<int>(s.end - s.begin);
    if (n < 2) continue;
    const Pt* p = pts.data() + s.begin;
    const bool closed = s.closed || (p[0].x == p[n - 1].x && p[0].y == p[n - 1].y);
    // The figure as a list of distinct corners; closed figures end where they start.
    thread_local std::vector<Pt> corners;
    std::vector<Pt>& q = corners;
    q.clear();
    for (int i = 0; i < n; ++i)
      if (q.empty() || p[i].x != q.back().x || p[i].y != q.back().y) q.push_back(p[i]);
    if (closed && (q.front().x != q.back().x || q.front().y != q.back().y)) q.push_back(q.front());
    const int m = static_cast<int>(q.size());
    if (m < 2) continue;
    if (!aa) {
      walker.reset();
      if (closed && m >= 3) walker.prime(q[static_cast<std::size_t>(m - 2)], q[static_cast<std::size_t>(m - 1)]);
      for (int i = 0; i + 1 < m; ++i) {
        int c = 0;
        if (caps && !closed && i == 0) c |= PlainWalk::kCapBegin;
        if (caps && !closed && i + 2 == m) c |= PlainWalk::kCapEnd;
        walker.line(q[static_cast<std::size_t>(i)], q[static_cast<std::size_t>(i + 1)], c, plotFull);
      }
      continue;
    }
    for (int i = 0; i + 1 < m; ++i) {
      if (!visible(q[i], q[i + 1])) continue;
      hairSegment(q[i], q[i + 1], caps && !closed && i == 0, caps && !closed && i + 2 == m, aa, plot);
    }
  }
  MaskBuilder mb(out, clip.top);
  for (int y = 0; y < H; ++y) {
    const std::uint8_t* row = bits + static_cast<std::size_t>(y) * W;
    mb.row(clip.top + y);
    mb.addRow(clip.left, row, W);
  }
  mb.finish(clip.bottom);
}

// ---- thin plain pens

namespace {

// The pixels a thin plain pen covers, a bit each, set piece by piece (the
// pen's band along each segment, a disc at each corner): the union of the
// pieces, read out as runs of full coverage. Rows keep the range of words
// they touched, which alone is read and emptied.
class PenPixels {
 public:
  void start(int left, int top, int width, int height) {
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    m_words = (width + 63) / 64;
    const std::size_t cells = static_cast<std::size_t>(m_words) * static_cast<std::size_t>(height);
    if (m_bits.size() < cells) m_bits.assign(cells, 0);
    if (m_lo.size() < static_cast<std::size_t>(height)) {
      m_lo.resize(static_cast<std::size_t>(height), INT32_MAX);
      m_hi.resize(static_cast<std::size_t>(height), -1);
      m_cross.resize(static_cast<std::size_t>(height));
    }
  }
  // Pixels [a, b) of row y.
  void span(int y, int a, int b) {
    if (y < m_top || y >= m_top + m_height) return;
    a = std::max(a - m_left, 0);
    b = std::min(b - m_left, m_width);
    if (a >= b) return;
    const std::size_t r = static_cast<std::size_t>(y - m_top);
    std::uint64_t* row = m_bits.data() + r * static_cast<std::size_t>(m_words);
    const int wa = a >> 6, wb = (b - 1) >> 6;
    const std::uint64_t ma = ~std::uint64_t{0} << (a & 63), mb = ~std::uint64_t{0} >> (63 - ((b - 1) & 63));
    if (wa == wb) {
      row[wa] |= ma & mb;
    } else {
      row[wa] |= ma;
      for (int w = wa + 1; w < wb; ++w) row[w] = ~std::uint64_t{0};
      row[wb] |= mb;
    }
    m_lo[r] = std::min(m_lo[r], wa);
    m_hi[r] = std::max(m_hi[r], wb);
  }
  // The pixels whose centre lies inside the convex polygon, its corners on
  // the grid of 1/64 pixel and each crossing taken as plain coverage takes
  // an edge's: the same pixels as filling the polygon alone.
  void convex(const Pt* v, int n) {
    double ymin = v[0].y, ymax = v[0].y;
    for (int k = 1; k < n; ++k) {
      ymin = std::min(ymin, v[k].y);
      ymax = std::max(ymax, v[k].y);
    }
    const int ya = std::max(m_top, iceil(ymin - 0.5)), yb = std::min(m_top + m_height, iceil(ymax - 0.5));
    if (ya >= yb) return;
    Cross* cross = m_cross.data() - ya;
    for (int y = ya; y < yb; ++y) cross[y] = Cross{INT32_MAX, INT32_MIN};
    for (int k = 0; k < n; ++k) {
      const Pt p = v[k], q = v[k + 1 == n ? 0 : k + 1];
      if (p.y == q.y) continue;
      const bool down = p.y < q.y;
      const double x0 = down ? p.x : q.x, y0 = down ? p.y : q.y, x1 = down ? q.x : p.x, y1 = down ? q.y : p.y;
      const int ea = std::max(ya, iceil(y0 - 0.5)), eb = std::min(yb, iceil(y1 - 0.5));
      if (ea >= eb) continue;
      const double dxdy = (x1 - x0) / (y1 - y0);
      for (int y = ea; y < eb; ++y) {
        const int i = iceil(x0 + (y + 0.5 - y0) * dxdy - 0.5);
        cross[y].lo = std::min(cross[y].lo, i);
        cross[y].hi = std::max(cross[y].hi, i);
      }
    }
    for (int y = ya; y < yb; ++y)
      if (cross[y].lo < cross[y].hi) span(y, cross[y].lo, cross[y].hi);
  }
  // The pixels whose centre the polygon covers under the non-zero rule,
  // its corners on the grid of 1/64 pixel, each crossing taken as plain
  // coverage takes an edge's.
  void polygon(const Pt* v, int n) {
    m_crossings.clear();
    for (int k = 0; k < n; ++k) {
      const Pt p = v[k], q = v[k + 1 == n ? 0 : k + 1];
      if (p.y == q.y) continue;
      const bool down = p.y < q.y;
      const double x0 = down ? p.x : q.x, y0 = down ? p.y : q.y, x1 = down ? q.x : p.x, y1 = down ? q.y : p.y;
      const int ea = std::max(m_top, iceil(y0 - 0.5)), eb = std::min(m_top + m_height, iceil(y1 - 0.5));
      if (ea >= eb) continue;
      const double dxdy = (x1 - x0) / (y1 - y0);
      for (int y = ea; y < eb; ++y)
        m_crossings.push_back(Crossing{y, iceil(x0 + (y + 0.5 - y0) * dxdy - 0.5), down ? 1 : -1});
    }
    std::sort(m_crossings.begin(), m_crossings.end(),
              [](const Crossing& a, const Crossing& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    int winding = 0, from = 0;
    for (std::size_t k = 0; k < m_crossings.size(); ++k) {
      const Crossing& c = m_crossings[k];
      if (winding == 0) from = c.x;
      winding += c.dir;
      if (winding == 0) span(c.y, from, c.x);
      if (k + 1 < m_crossings.size() && m_crossings[k + 1].y != c.y) winding = 0;
    }
  }
  // The pixels whose centre lies within r of c.
  void disc(Pt c, double r) {
    const int ya = std::max(m_top, iceil(c.y - r - 0.5)), yb = std::min(m_top + m_height, iceil(c.y + r - 0.5));
    const double r2 = r * r;
    for (int y = ya; y < yb; ++y) {
      const double dy = y + 0.5 - c.y, w2 = r2 - dy * dy;
      if (!(w2 > 0)) continue;
      const double w = std::sqrt(w2);
      span(y, iceil(c.x - w - 0.5), iceil(c.x + w - 0.5));
    }
  }
  // The bits set, as runs of full coverage; every bit is emptied.
  void read(CoverageMask& out) {
    out.clear();
    out.top = m_top;
    out.left = INT32_MAX;
    out.right = INT32_MIN;
    out.rows.resize(static_cast<std::size_t>(m_height) + 1);
    for (int r = 0; r < m_height; ++r) {
      out.rows[static_cast<std::size_t>(r)] = static_cast<std::uint32_t>(out.runs.size());
      const int lo = m_lo[static_cast<std::size_t>(r)], hi = m_hi[static_cast<std::size_t>(r)];
      if (lo > hi) continue;
      m_lo[static_cast<std::size_t>(r)] = INT32_MAX;
      m_hi[static_cast<std::size_t>(r)] = -1;
      std::uint64_t* row = m_bits.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(m_words);
      int from = -1, to = -1;  // the run being gathered (over word ends)
      for (int w = lo; w <= hi; ++w) {
        std::uint64_t b = row[w];
        row[w] = 0;
        while (b != 0) {
          // Adding the lowest bit carries through its run and clears it.
          const std::uint64_t t = b + (b & (0 - b));
          const int i = w * 64 + __builtin_ctzll(b);
          const int e = w * 64 + (t != 0 ? __builtin_ctzll(t) : 64);
          if (i != to) {
            if (from >= 0) out.runs.push_back(CoverageMask::Run{m_left + from, to - from, 255});
            from = i;
          }
          to = e;
          b &= t;
        }
      }
      if (from < 0) continue;
      out.runs.push_back(CoverageMask::Run{m_left + from, to - from, 255});
      out.left = std::min(out.left, out.runs[out.rows[static_cast<std::size_t>(r)]].x);
      out.right = std::max(out.right, m_left + to);
    }
    out.rows.back() = static_cast<std::uint32_t>(out.runs.size());
    if (out.runs.empty()) out.clear();
  }

 private:
  struct Cross {
    int lo, hi;
  };
  struct Crossing {
    int y, x, dir;
  };
  std::vector<Crossing> m_crossings;
  std::vector<std::uint64_t> m_bits;
  std::vector<int> m_lo, m_hi;  // words touched by each row
  std::vector<Cross> m_cross;   // of the polygon at hand, by row
  int m_left = 0, m_top = 0, m_width = 0, m_height = 0, m_words = 0;
};

// A point on the grid of 1/64 pixel that plain coverage puts the ends of
// edges on.
inline Pt onGrid(Pt p) {
  // std::floor without the library's rounding call: through a 64-bit integer,
  // exact below 2^52 (every larger double is a whole number already).
  auto down = [](double v) {
    if (!(std::fabs(v) < 4503599627370496.0)) return v;
    const auto i = static_cast<std::int64_t>(v);
    return static_cast<double>(i - (v < static_cast<double>(i)));
  };
  return Pt{down(p.x * 64.0 + 0.5) * (1.0 / 64.0), down(p.y * 64.0 + 0.5) * (1.0 / 64.0)};
}

}  // namespace

bool CoverThinPlainStroke(const Outline& outline, const StrokeStyle& style, const Clip& clipIn, CoverageMask& out) {
  if (!(style.width > 0 && style.width <= 2.0) || style.join != Join::Round || style.startCap != style.endCap)
    return false;
  out.clear();
  if (clipIn.empty()) return true;
  double l, t, r, b;
  if (!outline.bounds(l, t, r, b)) return true;
  if (!(l > -1e9 && r < 1e9 && t > -1e9 && b < 1e9)) return true;
  const double h = style.width * 0.5;
  const double reach = 1.5 * h + 2.0;  // a square cap's corner, and a pixel or so
  const int L = std::max(clipIn.left, ifloor(l - reach)), R = std::min(clipIn.right, iceil(r + reach) + 1);
  const int T = std::max(clipIn.top, ifloor(t - reach)), B = std::min(clipIn.bottom, iceil(b + reach) + 1);
  if (R <= L || B <= T) return true;
  thread_local PenPixels pixels;
  pixels.start(L, T, R - L, B - T);
  // The corners of the pen's middle line; `curve`: the piece from this
  // corner to the next is the cubic through c1 and c2.
  struct Node {
    Pt p;
    bool curve;
    Pt c1, c2;
  };
  thread_local std::vector<Node> nodes;
  thread_local std::vector<Pt> band;
  const auto& pts = outline.points();
  const auto& curves = outline.curves();
  std::size_t ci = 0;
  const Cap cap = style.endCap;
  // The band of a straight segment, or of a square cap (from a, back along
  // the segment by `back` and forward by `ahead` half widths).
  auto straight = [&](Pt a, Pt e, double back, double ahead) {
    const Pt d{e.x - a.x, e.y - a.y};
    const double len = std::sqrt(d.x * d.x + d.y * d.y);
    if (!(len > 0)) return;
    const Pt u{d.x * (1.0 / len), d.y * (1.0 / len)};
    const Pt nh{u.y * h, -u.x * h};
    const Pt s{a.x - u.x * h * back, a.y - u.y * h * back}, f{e.x + u.x * h * ahead, e.y + u.y * h * ahead};
    const Pt q[4] = {onGrid(Pt{s.x + nh.x, s.y + nh.y}), onGrid(Pt{f.x + nh.x, f.y + nh.y}),
                     onGrid(Pt{f.x - nh.x, f.y - nh.y}), onGrid(Pt{s.x - nh.x, s.y - nh.y})};
    pixels.convex(q, 4);
  };
  // The band of a curve: between its two sides, each offset from the curve
  // and flattened as the general route's sides are.
  auto curved = [&](const Node& from, Pt e) {
    const Pt a = from.p;
    Bez offs[16];
    band.clear();
    auto side = [&](const Bez& c) {
      const int n = offsetCurve(c, offs, 16, h, kCurveThreshold);
      for (int j = 0; j < n; ++j) {
        Bez o = offs[j];
        if (j == 0 || band.empty()) band.push_back(Pt{o.x1, o.y1});
        o.x1 = band.back().x;
        o.y1 = band.back().y;
        FlattenCubic(o, kOffsetFlatness, [](Pt q) { band.push_back(q); }, style.nearEnough);
      }
    };
    side(Bez{a.x, a.y, from.c1.x, from.c1.y, from.c2.x, from.c2.y, e.x, e.y});
    side(Bez{e.x, e.y, from.c2.x, from.c2.y, from.c1.x, from.c1.y, a.x, a.y});
    if (band.size() < 3) return;
    for (Pt& q : band) q = onGrid(q);
    pixels.polygon(band.data(), static_cast<int>(band.size()));
  };
  for (const Outline::Sub& s : outline.subpaths()) {
    if (s.end == s.begin) continue;
    while (ci < curves.size() && curves[ci].start < s.begin) ++ci;
    nodes.clear();
    for (std::uint32_t i = s.begin; i < s.end;) {
      const Pt p = pts[i];
      // (A line's repeated corner adds nothing.)
      if (nodes.empty() || nodes.back().curve || p.x != nodes.back().p.x || p.y != nodes.back().p.y)
        nodes.push_back(Node{p, false, {}, {}});
      if (ci < curves.size() && curves[ci].start == i && curves[ci].end < s.end) {
        const Outline::Curve& c = curves[ci++];
        nodes.back().curve = true;
        nodes.back().c1 = c.c1;
        nodes.back().c2 = c.c2;
        i = c.end;  // which may start the next curve
        continue;
      }
      ++i;
    }
    int n = static_cast<int>(nodes.size());
    bool closed = s.closed;
    if (n >= 2 && !nodes[n - 1].curve && nodes.front().p.x == nodes.back().p.x &&
        nodes.front().p.y == nodes.back().p.y) {
      closed = true;
      --n;
    }
    if (closed && n < 3 && !nodes[0].curve && !nodes[n - 1].curve) closed = false;  // there and back: an open line
    const Node* p = nodes.data();
    if (n == 1 && !p[0].curve) {
      // A dot: the caps of a line of no length.
      const Pt c = p[0].p;
      if (cap == Cap::Round) {
        pixels.disc(c, h);
      } else if (cap == Cap::Square) {
        const Pt q[4] = {onGrid(Pt{c.x - h, c.y - h}), onGrid(Pt{c.x + h, c.y - h}), onGrid(Pt{c.x + h, c.y + h}),
                         onGrid(Pt{c.x - h, c.y + h})};
        pixels.convex(q, 4);
      }
      continue;
    }
    const int pieces = closed ? n : n - 1;
    const double square = cap == Cap::Square ? 1.0 : 0.0;
    for (int i = 0; i < pieces; ++i) {
      const int j = i + 1 == n ? 0 : i + 1;
      if (p[i].curve) curved(p[i], p[j].p);
      else straight(p[i].p, p[j].p, !closed && i == 0 ? square : 0.0, !closed && i + 1 == pieces ? square : 0.0);
    }
    // Round joins, and round caps at the open ends.
    for (int i = 0; i < n; ++i) {
      const bool end = !closed && (i == 0 || i == n - 1);
      if (!end || cap == Cap::Round) pixels.disc(p[i].p, h);
    }
  }
  pixels.read(out);
  return true;
}

}  // namespace gfx_raster
