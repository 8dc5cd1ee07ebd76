// Our own scanline rasteriser for smoothed and plain path painting on a
// 32-bit back buffer: outlines flattened in device pixels, strokes turned
// into outline polygons, and polygons turned into pixel coverage by
// accumulating, cell by cell, the exact area each edge leaves to its right
// (non-zero and even-odd rules). Thin pens of at most one pixel take a
// per-column route of their own.
//
// Every row is computed from the edges alone, never from the rows before
// it: painting the rows of a band gives the same bytes as painting the
// whole picture, which is what lets bands be painted on several threads.
// Private to platform/gfx.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace gfx_raster {

struct Pt {
  double x = 0;
  double y = 0;
};

// Subpaths in device pixels.
class Outline {
 public:
  struct Sub {
    std::uint32_t begin = 0, end = 0;  // range in points()
    bool closed = false;
  };
  // Empties the outline; the settings below stay as they are.
  void clear();
  // Empties the outline and puts every setting back as a new outline has
  // it, keeping the storage: for an outline kept by a thread and built
  // again for shape after shape.
  void reset();
  void moveTo(Pt p);
  // smooth: a point inside a flattened curve, not a corner.
  void lineTo(Pt p, bool smooth = false);
  // The curve is split until each piece is flat within the tolerance.
  void cubicTo(Pt c1, Pt c2, Pt end, double tolerance);
  void close();
  // Leaves the open subpath open as it stands: the next point starts a
  // new one.
  void endSubpath();
  // Ends the outline (a point held back by minStep is added).
  void finish();
  const std::vector<Pt>& points() const { return m_pts; }
  // 1 for the points inside flattened curves.
  const std::vector<std::uint8_t>& smooth() const { return m_smooth; }
  const std::vector<Sub>& subpaths() const { return m_subs; }
  // The curves the outline was flattened from: the points from index
  // `start` to index `end` trace the cubic from points()[start] through c1
  // and c2 to points()[end]. Strokes are offset from the curves themselves.
  struct Curve {
    std::uint32_t start = 0, end = 0;
    Pt c1, c2;
  };
  const std::vector<Curve>& curves() const { return m_curves; }
  bool empty() const { return m_pts.empty(); }
  // Bounds of the points (and of the kept curves' control points); false
  // when there are none.
  bool bounds(double& l, double& t, double& r, double& b) const;
  // Points closer than this (pixels) to the last kept point of their
  // subpath are dropped, the last point of a subpath excepted.
  double minStep = 0.0;
  // Curves are split as one-pixel lines trace them (the tolerance of
  // cubicTo is then not used).
  bool hairlineCurves = false;
  // Curves are kept as curves: only their ends are added as points (for
  // outlines that are stroked, whose sides are offset from the curves
  // themselves and never read the points between a curve's ends).
  bool curvesKept = false;

 private:
  void hairlineCubic(Pt p0, Pt p1, Pt p2, Pt p3, int level);
  // lineTo's point added where a table must grow first.
  [[gnu::noinline]] void addGrowing(Pt p, bool smooth);
  std::vector<Pt> m_pts;
  std::vector<std::uint8_t> m_smooth;
  std::vector<Sub> m_subs;
  std::vector<Curve> m_curves;
  Pt m_pendingPt;
  bool m_pendingSmooth = false;
  bool m_pending = false;
  bool m_open = false;
};

enum class Cap : std::uint8_t { Flat, Square, Round };
enum class Join : std::uint8_t { Miter, MiterClipped, Bevel, Round };

struct StrokeStyle {
  double width = 1.0;
  Cap startCap = Cap::Flat;
  Cap endCap = Cap::Flat;
  Join join = Join::Miter;
  double miterLimit = 10.0;  // miter length over line width
  // The sides' curves, round joins and caps are split no finer than this
  // (pixels from the chord; 0: as fills are flattened). The test fills use,
  // measured against the chord's length, cuts a join of a thin pen into
  // dozens of pieces each far under a hundredth of a pixel off.
  double nearEnough = 0.0;
  // Round joins of pens up to two pixels wide as polygons of equal turns,
  // each turn's chord at most this far (pixels) inside the circle, their
  // corners pushed out just so far that the polygon covers the sector's own
  // area (0: the arc cut at quarter turns into cubics, flattened as fills
  // are, as the toolkit draws it). Coverage is area: a thin pen's join then
  // takes fewer edges for much the same pixels.
  double joinArcSag = 0.0;
  // The share of what those chords lose that the pushed out corners win
  // back (1: all of it, the sector's own area). The toolkit lays the arc of
  // a pen of a pixel and a half or so in a few chords of its own, well
  // inside the circle: a share under 1 matches its painting closer, and
  // leaves the chords room to lie further in for fewer edges.
  double joinWinBack = 1.0;
};

struct Edge {
  double x0, y0, x1, y1;
};

class EdgeList {
 public:
  // The edges kept, in the order added.
  struct Range {
    const Edge* first = nullptr;
    const Edge* last = nullptr;
    const Edge* begin() const { return first; }
    const Edge* end() const { return last; }
    std::size_t size() const { return static_cast<std::size_t>(last - first); }
  };
  void clear();
  // Horizontal edges leave no coverage and are not kept. (The table grows
  // out of line: with the growth inline, every call saved and restored
  // registers it never uses.)
  void add(Pt a, Pt b) {
    if (a.y == b.y) return;
    addSloped(a, b);
  }
  // add() of an edge whose ends are known to differ in y.
  void addSloped(Pt a, Pt b) {
    if (m_count == m_room) grow();
    m_edges[m_count++] = Edge{a.x, a.y, b.x, b.y};
  }
  Range edges() const { return Range{m_edges.data(), m_edges.data() + m_count}; }
  bool empty() const { return m_count == 0; }
  // Bounds of the edges (all 0 when there are none), found in one pass
  // over them: cheaper than keeping them up to date with every edge.
  struct Bounds {
    double left = 0, top = 0, right = 0, bottom = 0;
  };
  Bounds bounds() const;
  double top() const { return bounds().top; }
  double bottom() const { return bounds().bottom; }
  double left() const { return bounds().left; }
  double right() const { return bounds().right; }

 private:
  [[gnu::noinline]] void grow();
  std::vector<Edge> m_edges;  // the first m_count are kept edges
  std::size_t m_count = 0;
  std::size_t m_room = 0;  // m_edges.size()
  static constexpr double kNone = 1e300;
};

// Every subpath closed, for filling.
void AppendFillEdges(const Outline& outline, EdgeList& out);
// The area a pen of the style covers along the outline, as polygons for the
// non-zero rule.
void AppendStrokeEdges(const Outline& outline, const StrokeStyle& style, EdgeList& out);

// Pixels: 32-bit 0xAARRGGBB words, stride in words.
struct Target {
  std::uint32_t* bits = nullptr;
  int stride = 0;
  int width = 0;
  int height = 0;
};

// Pixels [left, right) x [top, bottom); must lie inside the target.
struct Clip {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
};

struct Paint {
  std::uint32_t argb = 0xFF000000u;  // not premultiplied
  bool antialias = true;
  bool evenOdd = false;
  bool opaqueTarget = true;  // keep the alpha byte at 0xFF
};

struct MaskView;

// How much of each pixel a shape covers (0..255), row by row, as runs of
// one coverage or of one coverage byte per pixel.
struct CoverageMask {
  struct Run {
    std::int32_t x = 0;
    std::int32_t len = 0;
    std::int32_t cov = 0;  // >= 0: every pixel; < 0: bytes at covs[-cov - 1]
  };
  int top = 0;                      // first row
  std::vector<std::uint32_t> rows;  // runs of row top + r: [rows[r], rows[r + 1])
  std::vector<Run> runs;
  std::vector<std::uint8_t> covs;
  int left = 0, right = 0;  // columns [left, right) touched
  int rowCount() const { return rows.empty() ? 0 : static_cast<int>(rows.size()) - 1; }
  int bottom() const { return top + rowCount(); }
  bool empty() const { return runs.empty(); }
  std::size_t bytes() const {
    return sizeof(*this) + rows.size() * sizeof(std::uint32_t) + runs.size() * sizeof(Run) + covs.size();
  }
  void clear();
  MaskView data() const;
};

// A mask's tables as painting reads them, wherever they are stored.
struct MaskView {
  int top = 0;
  int rowCount = 0;
  int left = 0, right = 0;
  const std::uint32_t* rows = nullptr;  // rowCount + 1 entries
  const CoverageMask::Run* runs = nullptr;
  const std::uint8_t* covs = nullptr;
  std::uint32_t runCount = 0;
  bool empty() const { return runCount == 0; }
  int bottom() const { return top + rowCount; }
};

inline MaskView CoverageMask::data() const {
  MaskView v;
  v.top = top;
  v.rowCount = rowCount();
  v.left = left;
  v.right = right;
  v.rows = rows.data();
  v.runs = runs.data();
  v.covs = covs.data();
  v.runCount = static_cast<std::uint32_t>(runs.size());
  return v;
}

// The coverage of the polygons of the edge list within the clip
// (smoothed: exact area coverage; plain: pixels whose centre is inside).
void CoverEdges(const EdgeList& edges, bool antialias, bool evenOdd, const Clip& clip, CoverageMask& out);
// The coverage of one-pixel lines along the outline (smoothed: the line's
// weight shared between the two nearest pixels of each column or row; where
// lines meet their coverages add up as paint laid twice would); with caps
// the open ends reach half a pixel further.
void CoverHairlines(const Outline& outline, bool antialias, bool caps, const Clip& clip, CoverageMask& out);
// The pixels whose centre a plain (unsmoothed) pen of at most two pixels
// with round joins covers along the outline: the union of the pen's band
// along each segment (its corners on the grid plain coverage puts the ends
// of edges on), of the band between a curve's two offset sides, and of a
// disc at each corner; the caps as the style says. The toolkit's stroke outline filled
// under the non-zero rule covers the same area. False, leaving the mask as
// it is, for a pen it does not draw (wider, other joins, two kinds of cap).
bool CoverThinPlainStroke(const Outline& outline, const StrokeStyle& style, const Clip& clip, CoverageMask& out);
// Lays the paint over the pixels of the mask within the clip.
void PaintMask(const MaskView& mask, const Paint& paint, const Target& target, const Clip& clip);
inline void PaintMask(const CoverageMask& mask, const Paint& paint, const Target& target, const Clip& clip) {
  PaintMask(mask.data(), paint, target, clip);
}
// Lets PaintMask lay eight pixels at a time where the processor can
// (allowed: the default), or makes it lay at most four; true when it now
// lays eight. The bytes are the same: for checks that both agree.
bool AllowPaintLanes(bool allowed);

}  // namespace gfx_raster
