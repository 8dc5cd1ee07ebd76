/*
 * Works out, for every overlapping pair of selected shapes, how far the lower one reaches beneath
 * the upper one, and replaces the shapes by the resulting pieces. TrapColors traces the shapes
 * into flat closed polylines in the colour order the prompts give, then compares each polyline
 * with those after it. For a pair, CrossOutline first puts the same crossing points into both
 * outlines, SplitOutlineByContour cuts them into runs at those points, and ChainPolylines joins
 * the runs into outlines again. GroupTrapPieces then drops hidden pieces and adds knockouts. The
 * path lists hold raw pointers, so helpers append new paths that the caller must free or pass on.
 */
#include "offset/trap_doc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <tuple>

#include "geometry/clippoly.h"
#include "offset/booleans.h"
#include "offset/contour.h"
#include "path/path.h"
#include "platform/gfx/gdi.h"

namespace {

using Points = std::vector<CPoint>;

void DeleteAll(EPathList& list) {
  for (EPath* p : list) delete p;
  list.clear();
}

// Returns a new path that the caller owns. The closed flag follows from the points: more than two
// of them, with the last equal to the first. The size test comes first, so front() and back() are
// not called on an empty list.
EPath* MakePolyline(const Points& pts, EShape* style) {
  auto* p = new EPath();
  if (style) p->CopyStyleFrom(style);
  p->m_points = pts;
  p->m_kinds.assign(pts.size(), kNodeLine);
  if (!p->m_kinds.empty()) p->m_kinds[0] = kNodeMove;
  p->m_closed = pts.size() > 2 && pts.front() == pts.back() ? 1 : 0;
  p->RecalcBounds(1);
  return p;
}

CRect PointBounds(const Points& p) {
  // The limits start inverted, so the first point sets all four sides. With no points the box
  // stays inverted and BoxesMeet finds no overlap with an ordinary box.
  CRect r(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
  for (const CPoint& q : p) {
    r.left = std::min(r.left, q.x);
    r.right = std::max(r.right, q.x);
    r.top = std::min(r.top, q.y);
    r.bottom = std::max(r.bottom, q.y);
  }
  return r;
}

bool BoxesMeet(const CRect& a, const CRect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

using i64 = std::int64_t;

// The arguments are widened to 64 bits before multiplying: two differences of 100,000 already give
// 10,000,000,000, which does not fit an int.
i64 Cross(i64 ax, i64 ay, i64 bx, i64 by) { return ax * by - ay * bx; }

// The crossing point of two segments computed from a canonical order of the
// segments and of their ends, so that both outlines of a pair get exactly
// the same rounded point.
CPoint CanonicalCrossing(CPoint a, CPoint b, CPoint c, CPoint d) {
  auto less = [](CPoint p, CPoint q) { return std::tie(p.x, p.y) < std::tie(q.x, q.y); };
  if (less(b, a)) std::swap(a, b);
  if (less(d, c)) std::swap(c, d);
  if (std::tie(c.x, c.y, d.x, d.y) < std::tie(a.x, a.y, b.x, b.y)) {
    std::swap(a, c);
    std::swap(b, d);
  }
  const i64 rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
  const i64 den = Cross(rx, ry, sx, sy);
  const i64 num = Cross(c.x - a.x, c.y - a.y, sx, sy);
  const long double t = static_cast<long double>(num) / static_cast<long double>(den);
  return CPoint(static_cast<int>(std::llround(a.x + t * rx)), static_cast<int>(std::llround(a.y + t * ry)));
}

// The values are also the row and column numbers of the action tables in SplitOutlineByContour, so
// their order must match those tables.
enum Place { kOut = 0, kOn = 1, kIn = 2 };

// The place of a point that need not be whole (a midpoint) against the
// contour's points: on it within half a unit, else by the even-odd rule.
Place PlaceOf(const Points& c, double x, double y) {
  const std::size_t n = c.size();
  bool inside = false;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const double x1 = c[j].x, y1 = c[j].y, x2 = c[i].x, y2 = c[i].y;
    const double dx = x2 - x1, dy = y2 - y1, len2 = dx * dx + dy * dy;
    // A repeated point gives an edge of no length; t is then 0 and the distance is measured to
    // that point, avoiding a division by zero.
    double t = len2 > 0 ? ((x - x1) * dx + (y - y1) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double px = x1 + t * dx - x, py = y1 + t * dy - y;
    // The comparison is between squares: 0.25 is half a unit squared.
    if (px * px + py * py <= 0.25) return kOn;
    // The first test is true only when y1 and y2 differ, so dy is not zero in the division.
    if ((y1 > y) != (y2 > y) && x < x1 + (y - y1) * dx / dy) inside = !inside;
  }
  return inside ? kIn : kOut;
}

// Gives the ring without its repeated closing point, because users of the ring go from the last
// point back to the first by themselves.
Points ContourPoints(const EPath& p) {
  Points pts = p.m_points;
  if (pts.size() > 1 && pts.front() == pts.back()) pts.pop_back();
  return pts;
}

}  // namespace

// Copies outline into out with its crossings with other added as vertices, and returns how many
// were found. To split a pair, callers run it both ways, so that each crossing is a vertex of both
// outlines. The count can exceed the number of points added, because a crossing on an existing
// vertex is counted but not inserted again. Only points, kinds and the closed flag of out are set;
// its bounds are not recalculated.
int CrossOutline(const EPath& outline, const EPath& other, EPath& out) {
  const Points& p = outline.m_points;
  const Points& q = other.m_points;
  Points result;
  result.reserve(p.size() * 2);
  int count = 0;
  std::vector<CRect> boxes;
  boxes.reserve(q.size());
  for (std::size_t j = 0; j + 1 < q.size(); ++j) boxes.push_back(PointBounds({q[j], q[j + 1]}));
  const CRect otherBox = PointBounds(q);
  struct Hit {
    double t;
    CPoint at;
  };
  std::vector<Hit> hits;
  for (std::size_t i = 0; i < p.size(); ++i) {
    result.push_back(p[i]);
    if (i + 1 == p.size()) break;
    const CPoint a = p[i], b = p[i + 1];
    const CRect box = PointBounds({a, b});
    // Segments away from the whole of the other outline are passed over here, before the loop over
    // its edges.
    if (!BoxesMeet(box, otherBox)) continue;
    hits.clear();
    const i64 rx = b.x - a.x, ry = b.y - a.y;
    for (std::size_t j = 0; j + 1 < q.size(); ++j) {
      if (!BoxesMeet(box, boxes[j])) continue;
      const CPoint c = q[j], d = q[j + 1];
      const i64 sx = d.x - c.x, sy = d.y - c.y;
      const i64 den = Cross(rx, ry, sx, sy);
      if (den == 0) continue;  // parallel or along each other: no single crossing
      const i64 tn = Cross(c.x - a.x, c.y - a.y, sx, sy);
      const i64 un = Cross(c.x - a.x, c.y - a.y, rx, ry);
      const double t = static_cast<double>(tn) / static_cast<double>(den);
      const double u = static_cast<double>(un) / static_cast<double>(den);
      // t stops short of 1 so that a crossing at a shared vertex belongs to the segment starting
      // there and is not found on both. u includes both ends, so one crossing can be found on two
      // edges of the other outline; the loop below removes that repeat.
      if (t < 0.0 || t >= 1.0 || u < 0.0 || u > 1.0) continue;
      // At t = 0 the vertex itself is used, so no rounding can put a second point beside it.
      hits.push_back({t, t == 0.0 ? a : CanonicalCrossing(a, b, c, d)});
    }
    // Hits were found in the order of the other outline's edges, but they must be inserted in
    // order along this segment.
    std::sort(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) { return x.t < y.t; });
    CPoint last = a;
    bool any = false;
    for (const Hit& h : hits) {
      if (any && h.at == last) continue;  // the same crossing seen from two edges of the other
      ++count;
      any = true;
      // Rounding can move a crossing onto either end of the segment; inserting it there would make
      // an edge of no length.
      if (h.at != last && h.at != b) result.push_back(h.at);
      last = h.at;
    }
  }
  out.m_points = std::move(result);
  out.m_kinds.assign(out.m_points.size(), kNodeLine);
  if (!out.m_kinds.empty()) out.m_kinds[0] = kNodeMove;
  out.m_closed = outline.m_closed;
  return count;
}

// Walks an outline and appends the runs lying inside, or outside, the contour as new open paths.
// Both outlines must already hold their shared crossings as vertices, since a segment is judged by
// its two ends and is not cut here. A contour of fewer than three points, or a walked outline of
// fewer than two, adds nothing.
void SplitOutlineByContour(const EPath& walked, const EPath& contour, bool keepInside, EShape* style,
                           EPathList& target) {
  const Points c = ContourPoints(contour);
  const Points& w = walked.m_points;
  if (c.size() < 3 || w.size() < 2) return;
  ClipPoly clip;
  std::vector<double> xs, ys;
  for (const CPoint& p : c) {
    xs.push_back(p.x);
    ys.push_back(p.y);
  }
  clip.AddContour(xs.data(), ys.data(), static_cast<int>(c.size()), 1, 1);
  ClipPoly::Contour* k = clip.FindContour(1);
  std::vector<Place> place(w.size());
  for (std::size_t i = 0; i < w.size(); ++i)
    place[i] = clip.IsPointOnContour(k, w[i].x, w[i].y) ? kOn
               : clip.IsPointInsideContour(k, w[i].x, w[i].y) ? kIn
                                                              : kOut;
  // kExtend adds the segment to the current run, kFinish adds it and ends the run, and kSkip
  // leaves it out.
  enum Act { kSkip, kExtend, kFinish };
  // Rows are the place of the segment's start, columns that of its end, in the order out, on, in.
  // Walking out, on, in, on, out for the outside gives finish, skip, skip, extend: one run up to
  // the contour and one leaving it.
  static const Act outside[3][3] = {{kExtend, kFinish, kFinish}, {kExtend, kSkip, kSkip}, {kExtend, kSkip, kSkip}};
  // For on-to-on segments this table says finish where the outside table says skip. An edge shared
  // by two outlines is therefore taken once, by the inside walk, when one is split for its outside
  // and the other for its inside.
  static const Act inside[3][3] = {{kSkip, kSkip, kExtend}, {kSkip, kFinish, kExtend}, {kFinish, kFinish, kExtend}};
  Points piece;
  auto emit = [&]() {
    // Repeated neighbouring points are removed first, so a run that shrinks to a single point is
    // dropped.
    piece.erase(std::unique(piece.begin(), piece.end()), piece.end());
    if (piece.size() > 1) {
      EPath* run = MakePolyline(piece, style);
      // MakePolyline marks a run whose ends meet as closed. The flag is taken back because
      // ChainPolylines only joins and closes open paths, and it closes such a run itself.
      run->m_closed = 0;
      target.push_back(run);
    }
    piece.clear();
  };
  for (std::size_t i = 1; i < w.size(); ++i) {
    const CPoint a = w[i - 1], b = w[i];
    Act act = (keepInside ? inside : outside)[place[i - 1]][place[i]];
    if (place[i - 1] == kOn && place[i] == kOn) {
      // Two crossings in a row: the segment between them runs along the
      // contour, or crosses the inside or the outside; its midpoint says.
      const Place mid = PlaceOf(c, (a.x + b.x) / 2.0, (a.y + b.y) / 2.0);
      if (mid == kOut) act = keepInside ? kSkip : kFinish;
      else if (mid == kIn) act = keepInside ? kFinish : kSkip;
    }
    if (act == kSkip) continue;
    if (piece.empty()) piece.push_back(a);
    piece.push_back(b);
    if (act == kFinish) emit();
  }
  // The last run may reach the end of the outline without a finish. When the walk starts in the
  // middle of a run, that run comes out as two pieces, which ChainPolylines joins at the starting
  // point.
  emit();
  clip.RemoveContour(1);
  clip.ClearCrossings();
}

// Joins open paths whose ends lie within tolerance in x and in y, and closes those whose own ends
// meet. The list owns its paths: a path that is joined on is deleted, as is one left with fewer
// than two points. With closeAll, paths still open at the end are closed by a straight segment.
void ChainPolylines(EPathList& list, int tolerance, bool closeAll) {
  auto near = [](CPoint a, CPoint b, int tol) { return std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol; };
  auto open = [](EPath* p) { return !p->m_closed && p->m_points.size() >= 2; };
  auto tryClose = [&](EPath* p, int tol) {
    if (!open(p) || p->m_points.size() < 3 || !near(p->m_points.front(), p->m_points.back(), tol)) return false;
    if (p->m_points.front() != p->m_points.back()) {
      p->m_points.push_back(p->m_points.front());
      p->m_kinds.push_back(kNodeLine);
    }
    p->m_closed = 1;
    return true;
  };
  // Only the points are turned round; the node kinds are written afresh after each join.
  auto reverse = [](EPath* p) { std::reverse(p->m_points.begin(), p->m_points.end()); };
  // Exact joins are made first, so a near neighbour cannot take an end that has an exact partner.
  for (int tol : {0, std::max(0, tolerance)}) {
    // The scan starts again after each join or closing. It comes to an end because each change
    // either removes a path from the list or turns an open one into a closed one.
    for (bool changed = true; changed;) {
      changed = false;
      for (auto it = list.begin(); it != list.end() && !changed; ++it) {
        EPath* p = *it;
        if (!open(p)) continue;
        for (auto jt = list.begin(); jt != list.end(); ++jt) {
          EPath* q = *jt;
          if (q == p || !open(q)) continue;
          // Every case is brought to the same form, the end of p next to the start of q. The first
          // needs no turning, hence its empty body.
          if (near(p->m_points.back(), q->m_points.front(), tol)) {
          } else if (near(p->m_points.back(), q->m_points.back(), tol)) {
            reverse(q);
          } else if (near(p->m_points.front(), q->m_points.back(), tol)) {
            reverse(p);
            reverse(q);
          } else if (near(p->m_points.front(), q->m_points.front(), tol)) {
            reverse(p);
          } else {
            continue;
          }
          auto from = q->m_points.begin();
          // An exactly shared point is kept once. Under a tolerance the two ends may differ, and
          // keeping both bridges the gap with a short segment.
          if (*from == p->m_points.back()) ++from;
          p->m_points.insert(p->m_points.end(), from, q->m_points.end());
          p->m_kinds.assign(p->m_points.size(), kNodeLine);
          p->m_kinds[0] = kNodeMove;
          delete q;
          list.erase(jt);
          tryClose(p, tol);
          changed = true;
          break;
        }
        // A path is closed on itself only when no other path can be joined to it in this scan.
        if (!changed && tryClose(p, tol)) changed = true;
      }
    }
  }
  for (auto it = list.begin(); it != list.end();) {
    EPath* p = *it;
    // The huge tolerance accepts practically any gap, but tryClose still needs three points, so a
    // two-point path stays open.
    if (closeAll && open(p)) tryClose(p, INT_MAX / 2);
    if (p->m_points.size() < 2) {
      delete p;
      it = list.erase(it);
      continue;
    }
    p->RecalcBounds(1);
    ++it;
  }
}

// Appends the part of piece outside cutter and returns true, or appends an unchanged copy and
// returns false when the outlines do not cross. That includes one lying wholly inside the other.
// The piece itself stays with the caller. Runs come back unjoined, so the caller has to chain
// them.
bool CutLowerByUpper(EPath& piece, EPath& cutter, EPathList& result) {
  EPath s, u;
  const int cs = CrossOutline(cutter, piece, s);
  const int cu = cs ? CrossOutline(piece, cutter, u) : 0;
  if (cs > 0 && cu > 0) {
    // What is left is bounded by the piece's outline where it runs outside the cutter and by the
    // cutter's outline where it runs inside the piece. Both take their style from the piece.
    SplitOutlineByContour(u, s, false, &piece, result);
    SplitOutlineByContour(s, u, true, &piece, result);
    return true;
  }
  result.push_back(static_cast<EPath*>(piece.Clone()));
  return false;
}

// Appends one new closed polyline for each offset contour, styled like path. The sign of distance
// is ignored; the side comes from outside. Work is done on a copy because the closed flag may have
// to be set, and path must stay as it is.
void OffsetPolylineOutlines(EPath& path, double distance, bool outside, EPathList& out) {
  EPath w;
  w.CopyFrom(&path);
  if (w.m_points.size() > 2 && w.m_points.front() == w.m_points.back()) w.m_closed = 1;
  w.RecalcBounds(1);
  EPathArray results;
  ContourOptions options;
  BuildPathContours(w, std::abs(distance), outside, !outside, options, results);
  for (auto& r : results) {
    std::unique_ptr<EPath> flat(r->CloneTransformed(0, 100));
    if (!flat) continue;
    // One polyline per contour.
    Points pts;
    auto flush = [&]() {
      // A contour of one or two points encloses no area and is dropped.
      if (pts.size() > 2) {
        if (pts.front() != pts.back()) pts.push_back(pts.front());
        out.push_back(MakePolyline(pts, &path));
      }
      pts.clear();
    };
    for (std::size_t i = 0; i < flat->m_points.size(); ++i) {
      if (flat->m_kinds[i] == kNodeMove) flush();
      pts.push_back(flat->m_points[i]);
    }
    flush();
  }
}

// Gives the lower piece an outline that follows its own edge outside the upper shape and its
// offset edge inside it. Returns true when the outlines cross, even if no run results; otherwise
// result gets a copy. The caller keeps piece and upper.
bool ExtendLowerUnderUpper(EPath& piece, EPath& upper, double width, EPathList& result) {
  // Without a width the piece keeps its own outline: the upper one is opened
  // exactly where it lies, so closing its outside runs by straight segments
  // would leave uncovered gaps.
  if (width == 0) {
    result.push_back(static_cast<EPath*>(piece.Clone()));
    return false;
  }
  EPathList chain;
  if (width != 0) {
    EPathList offsets;
    OffsetPolylineOutlines(piece, width, width > 0, offsets);
    for (EPath* x : offsets) {
      EPath x2, up2;
      if (CrossOutline(*x, upper, x2) > 0) {
        // The upper outline with the same crossings inserted, so that they
        // count as lying on it.
        CrossOutline(upper, *x, up2);
        SplitOutlineByContour(x2, up2, true, &piece, chain);
      }
    }
    DeleteAll(offsets);
  }
  EPath s, u;
  const int cs = CrossOutline(upper, piece, s);
  const int cu = cs ? CrossOutline(piece, upper, u) : 0;
  if (cs > 0 && cu > 0) {
    SplitOutlineByContour(u, s, false, &piece, chain);
    if (!chain.empty()) {
      // Where the piece meets the upper edge at a right angle, its offset meets it width away:
      // with a width of 50, crossings at (100,0) and (100,50) are just near enough to join. At a
      // slant the gap can be wider, and closeAll then closes what stays open.
      ChainPolylines(chain, static_cast<int>(width), true);
      for (EPath* p : chain) p->CopyStyleFrom(&piece);
      result.splice(result.end(), chain);
    }
    return true;
  }
  // Offset runs may exist although the piece itself does not cross the upper outline; they are not
  // used then and must be freed.
  DeleteAll(chain);
  result.push_back(static_cast<EPath*>(piece.Clone()));
  return false;
}

// Does to the upper shape what CutLowerByUpper does to a piece: its outside runs are joined with
// the lower outline's runs inside it. Nothing is appended when the outlines do not cross, and the
// caller takes an empty result as leave the upper shape alone.
void OpenUpperByLower(EPath& upper, EPath& lowerReference, EPathList& result) {
  EPath s, u;
  const int cs = CrossOutline(upper, lowerReference, s);
  const int cu = cs ? CrossOutline(lowerReference, upper, u) : 0;
  if (cs <= 0 || cu <= 0) return;
  EPathList runs;
  SplitOutlineByContour(s, u, false, &upper, runs);
  SplitOutlineByContour(u, s, true, &upper, runs);
  ChainPolylines(runs, 1000, false);
  result.splice(result.end(), runs);
}

// ---------------------------------------------------------------------------
// Hidden pieces and knockouts

namespace {

// Regions are made at one pixel per ten document units, whatever the zoom.
constexpr int kRegionUnit = 10;

bool MakeRegion(EPath& p, CRgn& rgn) {
  Points c = ContourPoints(p);
  if (c.size() < 3) return false;
  std::vector<POINT> pts;
  pts.reserve(c.size());
  for (const CPoint& q : c) {
    POINT d;
    // Adding a half and taking the floor rounds to the nearest pixel, for negative values too: 124
    // gives 12.4 and then 12, and -36 gives -3.6 and then -4. The sign of y is turned after
    // rounding, alike for every region, so comparisons between regions are unaffected.
    d.x = static_cast<int>(std::floor(q.x / static_cast<double>(kRegionUnit) + 0.5));
    d.y = -static_cast<int>(std::floor(q.y / static_cast<double>(kRegionUnit) + 0.5));
    pts.push_back(d);
  }
  return rgn.CreatePolygonRgn(pts.data(), static_cast<int>(pts.size()), WINDING) != 0;
}

// Returns only the kind of region the operation yields; a and b stay unchanged.
int Combine(CRgn& a, CRgn& b, int mode) {
  CRgn scratch;
  // CopyRgn and CombineRgn need a target that already is a region, so any small rectangle will do;
  // its contents are replaced.
  scratch.CreateRectRgn(1, 1, 10, 10);
  scratch.CopyRgn(&a);
  return scratch.CombineRgn(&a, &b, mode);
}

// Returns a copy of shape, owned by the caller, that is filled with the page colour and has the
// container's fill as its pen colour.
EPath* Knockout(SDoc& doc, EPath& shape, COLORREF fill) {
  auto* k = static_cast<EPath*>(shape.Clone());
  k->SetBrushColor(doc.m_pageColor, 0);
  k->SetPenColor(fill, 0);
  k->SetPenStyle(0, 0);
  k->CloseNodes();
  k->RecalcBounds(1);
  return k;
}

}  // namespace

// Compares the areas as pixel regions, so differences below the pixel size can vanish. Touching
// the container's edge from inside still counts as inside, but covering the same pixels does not.
// A shape that cannot be made into a region gives false.
bool LiesStrictlyInside(EPath& p, EPath& q) {
  CRect bp, bq;
  p.GetBounds(&bp, 0);
  q.GetBounds(&bq, 0);
  const int m = kRegionUnit;
  // A quick rejection by bounds, with one pixel of slack so that rounding does not exclude a shape
  // the region test would accept.
  if (bp.left < bq.left - m || bp.right > bq.right + m || bp.top < bq.top - m || bp.bottom > bq.bottom + m)
    return false;
  CRgn rp, rq;
  if (!MakeRegion(p, rp) || !MakeRegion(q, rq)) return false;
  // Three things must hold: nothing of p lies outside q, something of q lies outside p, and the
  // two share some area. The second rules out equal shapes. The third rules out a p whose region
  // is empty, which would pass the first test trivially.
  return Combine(rp, rq, RGN_DIFF) == NULLREGION && [&] {
    const int k = Combine(rq, rp, RGN_DIFF);
    return k != NULLREGION && k != RGN_ERROR;
  }() && [&] {
    const int k = Combine(rp, rq, RGN_AND);
    return k != NULLREGION && k != RGN_ERROR;
  }();
}

// Takes over the pieces and refills both lists, so that positions[i] still belongs to the i-th
// piece afterwards. On entry the two must match in length and order.
void GroupTrapPieces(SDoc& doc, std::vector<unsigned>& positions, SElemList& pieces, double width) {
  std::vector<EPath*> v;
  for (SElem* e : pieces) v.push_back(static_cast<EPath*>(e));
  pieces.clear();
  const int n = static_cast<int>(v.size());
  std::vector<char> dropped(n, 0);
  // First pass: a piece covered by a piece drawn above it goes.
  for (int a = n - 1; a >= 0; --a) {
    if (!v[a]) continue;
    for (int b = a - 1; b >= 0; --b) {
      if (!v[b]) continue;
      if (positions[a] > positions[b] && LiesStrictlyInside(*v[b], *v[a])) {
        delete v[b];
        v[b] = nullptr;
      } else if (positions[a] <= positions[b] && LiesStrictlyInside(*v[a], *v[b])) {
        // Piece a is only marked, because the rest of this inner loop still compares it with other
        // pieces; it is freed when the kept list is built.
        dropped[a] = 1;
      }
    }
  }
  std::vector<EPath*> kept;
  std::vector<unsigned> keptPos;
  for (int i = 0; i < n; ++i) {
    if (!v[i]) continue;
    if (dropped[i]) {
      delete v[i];
      continue;
    }
    kept.push_back(v[i]);
    keptPos.push_back(positions[i]);
  }
  // Second pass: knockouts of the pieces drawn above their container.
  const int k = static_cast<int>(kept.size());
  std::vector<std::vector<EPath*>> knocks(k);
  auto knockoutsOf = [&](EPath& shape, COLORREF fill, std::vector<EPath*>& into) {
    if (width <= 0) {
      into.push_back(Knockout(doc, shape, fill));
      return;
    }
    EPathList grown;
    // With a width, the knockout is larger than the shape by that width on each side.
    OffsetPolylineOutlines(shape, width, true, grown);
    for (EPath* g : grown) {
      into.push_back(Knockout(doc, *g, fill));
      delete g;
    }
  };
  // A piece drawn above its container but earlier in the layer order is set
  // back inside itself by a positive width; its own outline gives way to the
  // inner outlines, in its own colours. Comparisons use the original.
  std::vector<std::vector<EPath*>> setBack(k);
  std::vector<char> setBackTried(k, 0);
  auto setBackOf = [&](int c) {
    // A piece may lie in several containers; the flag has its inner outlines made just once.
    if (width <= 0 || setBackTried[c]) return;
    setBackTried[c] = 1;
    EPathList inner;
    OffsetPolylineOutlines(*kept[c], width, false, inner);
    for (EPath* x : inner) {
      x->CopyStyleFrom(kept[c]);
      x->SetPenStyle(0, 0);
      x->CloseNodes();
      x->m_closed = 1;
      x->RecalcBounds(1);
      setBack[c].push_back(x);
    }
  };
  for (int c = 0; c < k; ++c) {
    for (int d = c + 1; d < k; ++d) {
      if (keptPos[c] <= keptPos[d] && LiesStrictlyInside(*kept[d], *kept[c])) {
        // The knockout is made from the shape inside but stored under its container, whose fill
        // colour it needs.
        knockoutsOf(*kept[d], kept[c]->GetBrushColor(), knocks[c]);
      } else if (keptPos[c] > keptPos[d] && LiesStrictlyInside(*kept[c], *kept[d])) {
        knockoutsOf(*kept[c], kept[d]->GetBrushColor(), knocks[d]);
        setBackOf(c);
      }
    }
  }
  // The replacement waits until all pairs are compared, since those comparisons need the original
  // outlines. If the offset left nothing, the piece keeps its own outline.
  for (int c = 0; c < k; ++c) {
    if (setBack[c].empty()) continue;
    // The first inner outline takes the piece's place; the others follow it
    // as knockouts do.
    delete kept[c];
    kept[c] = setBack[c].front();
    knocks[c].insert(knocks[c].begin(), setBack[c].begin() + 1, setBack[c].end());
  }
  positions.clear();
  const SDoc::GroupOps& g = SDoc::s_groupOps;
  for (int c = 0; c < k; ++c) {
    if (!knocks[c].empty() && g.make && g.addCopy) {
      SElem* group = g.make(1);
      // The container goes in first so that its knockouts come after it. The paths handed to
      // addCopy are deleted here, so the group must not hold on to those pointers.
      g.addCopy(group, kept[c], nullptr);
      for (EPath* x : knocks[c]) {
        g.addCopy(group, x, nullptr);
        delete x;
      }
      delete kept[c];
      group->RecalcBounds(1);
      pieces.push_back(group);
      positions.push_back(keptPos[c]);
      continue;
    }
    // Without groups the knockouts follow their container.
    pieces.push_back(kept[c]);
    positions.push_back(keptPos[c]);
    for (EPath* x : knocks[c]) {
      pieces.push_back(x);
      positions.push_back(keptPos[c]);
    }
  }
}

// ---------------------------------------------------------------------------
// The command

namespace {

// One traced polyline, owned by the work list, and its element's place in the drawing. Contours of
// one element share the same pos, which is how they are recognised as belonging together.
struct Work {
  EPath* poly;
  unsigned pos;
};

// One closed polyline per contour of the element's flattened outline.
void TraceElement(SElem* e, std::vector<EPath*>& out) {
  std::unique_ptr<EPath> flat(e->CloneTransformed(0, 100));
  // If flattening gives no path or no points, the element's outline is used instead.
  if (!flat || flat->m_points.empty()) flat.reset(e->CloneOutline(100));
  if (!flat) return;
  // This is null for an element that is not an EShape; MakePolyline then copies no style.
  auto* shape = dynamic_cast<EShape*>(e);
  Points pts;
  auto flush = [&]() {
    if (pts.size() > 2) {
      if (pts.front() != pts.back()) pts.push_back(pts.front());
      EPath* p = MakePolyline(pts, shape);
      p->m_closed = 1;
      out.push_back(p);
    }
    pts.clear();
  };
  for (std::size_t i = 0; i < flat->m_points.size(); ++i) {
    if (flat->m_kinds[i] == kNodeMove) flush();
    if (pts.empty() || pts.back() != flat->m_points[i]) pts.push_back(flat->m_points[i]);
  }
  flush();
}

}  // namespace

// Returns 1 when the pieces are in the document, and 0 when a prompt is declined, the user cancels
// or fewer than two polylines are found.
int TrapColors(SDoc& doc, DocView* view, CDC* dc, TrapPrompts& prompts, OperationProgress* progress) {
  std::vector<COLORREF> colours;
  auto addColour = [&](COLORREF c) {
    if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
  };
  for (SElem* e : doc.m_elements) {
    if (e->m_erased || !e->IsSelected()) continue;
    if (e->IsPicture() && SDoc::s_groupOps.collectColors) {
      std::vector<COLORREF> inner;
      SDoc::s_groupOps.collectColors(e, inner);
      for (COLORREF c : inner) addColour(c);
    } else if (e->IsTextLine() && SDoc::s_textColors) {
      std::vector<COLORREF> inner;
      SDoc::s_textColors(e, inner);
      for (COLORREF c : inner) addColour(c);
    } else if (!e->IsBitmap()) {
      addColour(e->GetPenColor());
    }
  }
  if (colours.empty() || !prompts.OrderColours(colours) || colours.empty()) return 0;

  bool started = false;
  // Only the first save passes true as its last argument. started also tells abandon whether there
  // is a step to revert.
  auto save = [&](SElem* e) {
    doc.SaveElementForUndo(e, true, IDS_UNDO_OVERLAP, !started);
    started = true;
  };
  std::vector<Work> work;
  std::vector<EPath*> refs;
  SElemList finished;
  std::vector<unsigned> finishedPos;
  bool shown = false;
  // Frees what the lists own and takes back the document changes. The cached insets are declared
  // later and are not reached from here, so the main loop frees them itself before calling this.
  auto abandon = [&]() {
    if (shown) progress->Close();
    for (Work& w : work) delete w.poly;
    for (EPath* r : refs) delete r;
    SDoc::DeleteListObjects(finished);
    if (started) doc.RevertLastStep(view);
    doc.InvalidateSelectionArea(view);
    return 0;
  };

  // Groups give their leaf shapes and texts their letters' outlines, in
  // their place in the drawing.
  for (auto it = doc.m_elements.begin(); it != doc.m_elements.end(); ++it) {
    SElem* e = *it;
    if (e->m_erased || !e->IsSelected()) continue;
    if (e->IsPicture() && SDoc::s_groupOps.collectLeafCopies) {
      SElemList copies;
      SDoc::s_groupOps.collectLeafCopies(e, copies);
      save(e);
      for (SElem* c : copies) {
        // The new elements must be selected, because the tracing loop below passes over unselected
        // ones.
        c->Select(1);
        // Inserting before the current element keeps the new one out of this loop, which moves
        // forward only; the iterator must stay valid through the insertion.
        doc.InsertElementBefore(it, c, false);
      }
    } else if (e->IsTextLine()) {
      std::vector<EPath*> outlines;
      e->AppendWeldOutlines(dc, outlines);
      save(e);
      for (EPath* p : outlines) {
        p->Select(1);
        p->m_closed = 1;
        p->RecalcBounds(1);
        doc.InsertElementBefore(it, p, false);
      }
    }
  }

  shown = progress && progress->Open(IDS_PROGRESS_INITIALISING, 0, static_cast<int>(colours.size()));
  if (shown) progress->SetPos(0);
  auto cancelled = [&]() { return shown && progress->PollCancel(); };
  // Work order is colour order, while pos keeps the drawing order. With red before blue, a red
  // shape at position 5 and a blue one at 2 are stored as 5, 2, and this disagreement later
  // selects the branch that extends the lower shape.
  for (COLORREF colour : colours) {
    if (shown) progress->Step();
    unsigned position = 0;
    for (SElem* e : doc.m_elements) {
      // Every element is counted, skipped ones too, so positions are the same for each colour.
      ++position;
      if (cancelled()) return abandon();
      if (e->m_erased || !e->IsSelected() || e->IsPicture() || e->IsBitmap()) continue;
      if (e->GetPenColor() != colour) continue;
      if (!e->IsPath() && !e->IsEllipse() && !e->IsCircle()) continue;
      std::vector<EPath*> polys;
      TraceElement(e, polys);
      if (polys.empty()) continue;
      save(e);
      for (EPath* p : polys) work.push_back({p, position});
    }
  }
  if (cancelled() || work.size() < 2) return abandon();
  // Untouched copies are kept because upper polylines in the work list may be replaced by opened
  // pieces, while insets and openings need the original outlines.
  for (const Work& w : work) refs.push_back(static_cast<EPath*>(w.poly->Clone()));
  double width = 0;
  if (!prompts.AskWidth(width)) return abandon();
  width = std::max(0.0, width);
  // The reference list keeps its own positions: the work list grows when
  // outlines are opened into several pieces.
  std::vector<unsigned> refPos;
  for (const Work& w : work) refPos.push_back(w.pos);
  auto referenceOf = [&](unsigned pos) -> EPath* {
    for (std::size_t i = 0; i < refs.size(); ++i)
      if (refPos[i] == pos) return refs[i];
    return nullptr;
  };
  // The inner offsets of each upper element, made once.
  std::vector<std::pair<unsigned, EPathList>> insets;
  // The returned reference is good only until another inset is added, as the vector may move its
  // entries. The caller therefore copies the path pointers at once; the paths stay owned by
  // insets.
  auto insetOf = [&](unsigned pos) -> EPathList& {
    for (auto& s : insets)
      if (s.first == pos) return s.second;
    insets.emplace_back(pos, EPathList());
    if (EPath* r = referenceOf(pos)) OffsetPolylineOutlines(*r, width, false, insets.back().second);
    return insets.back().second;
  };

  if (shown) {
    progress->Close();
    shown = progress->Open(IDS_PROGRESS_INITIALISING, 0, static_cast<int>(work.size()));
    if (shown) progress->SetPos(0);
  }
  if (cancelled()) return abandon();
  // Indices are used because work can grow inside the loop. Only entries after i are replaced, so
  // lowerPoly stays valid throughout.
  for (std::size_t i = 0; i < work.size(); ++i) {
    if (shown) progress->Step();
    if (cancelled()) {
      for (auto& s : insets) DeleteAll(s.second);
      return abandon();
    }
    const unsigned n = work[i].pos;
    EPath* lowerPoly = work[i].poly;
    // The cutting is done on a copy; the traced polyline is still needed for its bounds and its
    // style.
    EPathList current{static_cast<EPath*>(lowerPoly->Clone())};
    CRect lowerBox;
    lowerPoly->GetBounds(&lowerBox, 0);
    for (std::size_t j = i + 1; j < work.size(); ++j) {
      const unsigned o = work[j].pos;
      if (o == n) continue;
      EPath* upper = work[j].poly;
      CRect upperBox;
      upper->GetBounds(&upperBox, 0);
      if (!BoxesMeet(lowerBox, upperBox)) continue;
      EPathList result;
      // Colour order and drawing order agree here, so the lower shape is cut by the upper one's
      // inner offset. For an upper square from 0 to 1000 and a width of 50, the cutter runs from
      // 50 to 950 and leaves the lower shape a rim of 50 beneath the upper edge.
      if (n < o) {
        // Each cutter cuts what the one before it left.
        std::vector<EPath*> cutters;
        // Owns the cutter used without a width; cutters from insets must not be freed here.
        std::unique_ptr<EPath> plain;
        if (width > 0) {
          for (EPath* c : insetOf(o)) cutters.push_back(c);
        } else {
          plain.reset(static_cast<EPath*>(upper->Clone()));
          cutters.push_back(plain.get());
        }
        bool any = false;
        for (EPath* cutter : cutters) {
          EPathList next;
          for (EPath* piece : current) {
            EPathList runs;
            if (CutLowerByUpper(*piece, *cutter, runs)) {
              ChainPolylines(runs, 1000, false);
              any = true;
            }
            next.splice(next.end(), runs);
          }
          // CutLowerByUpper gave new paths or copies for every piece, so the old ones can go.
          DeleteAll(current);
          current.swap(next);
        }
        if (!any) continue;
        result.swap(current);
      } else {
        bool any = false;
        for (EPath* piece : current) any |= ExtendLowerUnderUpper(*piece, *upper, width, result);
        if (EPath* lowerRef = referenceOf(n)) {
          EPathList opened;
          // The upper shape is opened by the lower shape's original outline, not by the pieces it
          // has become.
          OpenUpperByLower(*upper, *lowerRef, opened);
          if (!opened.empty()) {
            for (EPath* p : opened) p->CopyStyleFrom(upper);
            delete upper;
            auto at = work.begin() + static_cast<std::ptrdiff_t>(j);
            at = work.erase(at);
            std::vector<Work> inserted;
            for (EPath* p : opened) inserted.push_back({p, o});
            work.insert(at, inserted.begin(), inserted.end());
            // Steps over the pieces just inserted: if entry 3 opens into two, they take places 3
            // and 4, j becomes 4 and the next pass looks at 5.
            j += inserted.size() - 1;
          }
        }
        if (!any) {
          // No piece was crossed, so result holds mere copies and current is kept.
          DeleteAll(result);
          continue;
        }
        DeleteAll(current);
      }
      ChainPolylines(result, 1000, false);
      for (EPath* p : result) p->CopyStyleFrom(lowerPoly);
      current.swap(result);
    }
    for (EPath* p : current) {
      finished.push_back(p);
      finishedPos.push_back(n);
    }
    // The paths now belong to finished; only the pointers are dropped.
    current.clear();
  }
  for (auto& s : insets) DeleteAll(s.second);
  if (shown) {
    progress->Close();
    shown = false;
  }

  // finished and finishedPos were filled side by side, as this call requires. Cancelling is no
  // longer possible from here on.
  GroupTrapPieces(doc, finishedPos, finished, width);
  for (SElem* e : doc.m_elements) e->Select(FALSE);
  CRect covered;
  bool any = false;
  for (SElem* e : finished) {
    e->RecalcBounds(1);
    e->Select(1);
    CRect b;
    e->GetBounds(&b, 1);
    // The first box starts the union; otherwise the default rectangle would be counted in.
    if (!any) covered = b;
    covered = CRect(std::min(covered.left, b.left), std::min(covered.top, b.top), std::max(covered.right, b.right),
                    std::max(covered.bottom, b.bottom));
    any = true;
    doc.AddElement(e, false);
  }
  // The pieces have been given to the document, so the list is emptied without deleting them.
  finished.clear();
  for (Work& w : work) delete w.poly;
  for (EPath* r : refs) delete r;
  doc.RecomputeSelectionKinds(doc.m_elements);
  if (any) doc.InvalidateDocRect(view, covered.left, covered.top, covered.right, covered.bottom);
  doc.InvalidateSelectionArea(view);
  return 1;
}
