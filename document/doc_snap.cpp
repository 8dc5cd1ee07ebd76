// Path ends joined and split with the tools (snap, segment-from, unsnap,
// scissors), the chaining of open polylines and paths built from contour
// points.

#include <algorithm>
#include <cmath>
#include <memory>

#include "document/doc.h"
#include "document/doc_nodes.h"
#include "document/doc_util.h"
#include "elements/shape.h"
#include "elements/shapes/circle.h"
#include "path/path.h"

using docutil::BoundsOf;
using docutil::IsLive;
using docutil::UniteSkipNull;

namespace {

EPath* AsPath(SElem* e) { return e && e->IsPath() ? static_cast<EPath*>(e) : nullptr; }

bool InRect(const CRect& r, const CPoint& p) {
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// Whether the start (or the last point) of an element lies in the client
// rectangle.
bool EndIn(DocView* view, SElem* e, const CRect& r, bool start) {
  if (EPath* p = AsPath(e)) {
    if (p->m_points.empty()) return false;
    const CPoint q = start ? p->m_points.front() : p->m_points.back();
    return InRect(r, view->DocToDev(q.x, q.y));
  }
  return (start ? e->StartPointInRect(view, r) : e->EndPointInRect(view, r)) != 0;
}

// A path of one arc whose ends meet.
bool IsSingleArc(const EPath* p) { return p->m_kinds.size() == 2 && p->m_kinds[1] == kNodeArc; }

ECircle* CircleOn(const CRect& bounds, EPath* styleFrom) {
  auto* c = new ECircle(ElemLeft(bounds), ElemBottom(bounds), ElemRight(bounds), ElemTop(bounds));
  c->CopyStyleFrom(styleFrom);
  c->RecalcBounds(1);
  return c;
}

void Repaint(SDoc& doc, DocView* view, CRect area) {
  area.NormalizeRect();
  doc.InvalidateDocRect(view, area.left, area.top, area.right, area.bottom);
}

}  // namespace

int SDoc::JoinEndsInRect(DocView* view, int left, int top, int right, int bottom) {
  if (!view) return 0;
  CRect r(left, top, right, bottom);
  r.NormalizeRect();
  SElem* first = nullptr;
  SElem* second = nullptr;
  int endFirst = 0, endSecond = 0;
  auto take = [&](SElem* x, int end) {
    if (!first) {
      first = x;
      endFirst = end;
    } else if (!second) {
      second = x;
      endSecond = end;
    }
  };
  for (auto it = m_elements.rbegin(); it != m_elements.rend() && !second; ++it) {
    SElem* x = *it;
    if (!IsLive(x)) continue;
    if (EndIn(view, x, r, true)) take(x, 1);
    if (EndIn(view, x, r, false)) take(x, 2);
  }
  EPath* a = AsPath(first);
  EPath* b = AsPath(second);
  if (!a || !b) return 0;
  BeginRecordBatch();
  SaveElementForUndo(a, false, IDS_UNDO_SNAP, true);
  if (b != a) SaveElementForUndo(b, false, IDS_UNDO_SNAP, false);
  CRect arcBounds = BoundsOf(a, false);
  arcBounds.NormalizeRect();
  CRect area = UniteSkipNull(BoundsOf(a, true), BoundsOf(b, true));
  const int result = a->JoinAtEnds(b, endFirst, endSecond);
  // Only a path that was joined goes.
  if (b != a && result) {
    b->Select(FALSE);
    b->m_erased = 1;
  }
  a->RecalcBounds(1);
  if (IsSingleArc(a)) {
    ECircle* circle = CircleOn(arcBounds, a);
    auto pos = std::find(m_elements.begin(), m_elements.end(), b);
    InsertElementBefore(pos, circle, false);
    a->Select(FALSE);
    a->m_erased = 1;
    area = UniteSkipNull(area, BoundsOf(circle, true));
  }
  EndRecordBatch();
  area = view->DocToDevRect(area.left, area.top, area.right, area.bottom);
  area.NormalizeRect();
  view->InvalidateArea(&area, TRUE);
  SetModified(TRUE);
  return result;
}

int SDoc::SnapPoint(DocView* view, int left, int top, int right, int bottom, SElem* element) {
  EPath* path = AsPath(element);
  if (!view || !path || path->m_points.empty()) return 0;
  CRect r(left, top, right, bottom);
  r.NormalizeRect();
  int end = 0;
  if (EndIn(view, path, r, true))
    end = 1;
  else if (EndIn(view, path, r, false))
    end = 2;
  if (!end) return 0;
  SElem* partner = nullptr;
  int partnerEnd = 0;
  if (end == 1 && path->m_points.size() >= 2 && EndIn(view, path, r, false)) {
    partner = path;
  } else {
    for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
      SElem* x = *it;
      if (!IsLive(x) || x == path) continue;
      if (EndIn(view, x, r, true)) partnerEnd = 1;
      if (EndIn(view, x, r, false)) partnerEnd = 2;
      if (partnerEnd) {
        partner = x;
        break;
      }
    }
  }
  if (!partner) return 0;
  CRect area = UniteSkipNull(BoundsOf(partner, true), BoundsOf(path, true));
  int result = 0;
  if (partner == path) {
    if (IsSingleArc(path)) {
      // The arc and the circle that replaces it are one step.
      CRect bounds = BoundsOf(path, false);
      bounds.NormalizeRect();
      BeginRecordBatch();
      SaveElementForUndo(path, true, IDS_UNDO_SNAP, true);
      ECircle* circle = CircleOn(bounds, path);
      InsertElementBefore(std::find(m_elements.begin(), m_elements.end(), path), circle, false);
      EndRecordBatch();
      area = UniteSkipNull(area, BoundsOf(circle, true));
    } else {
      SaveElementForUndo(path, false, IDS_UNDO_SNAP, true);
      result = path->JoinAtEnds(path, 2, 1);
      path->RecalcBounds(1);
    }
  } else if (EPath* other = AsPath(partner); other && !other->m_closed && !path->m_closed) {
    BeginRecordBatch();
    SaveElementForUndo(path, false, IDS_UNDO_SNAP, true);
    SaveElementForUndo(other, true, IDS_UNDO_SNAP, false);
    result = other->JoinAtEnds(path, partnerEnd, end);
    // The dropped path keeps its identity, style and place; it takes the
    // joined outline.
    path->SetGeometry(other->m_kinds, other->m_points);
    path->m_closed = other->m_closed;
    path->RecalcBounds(1);
    EndRecordBatch();
  }
  RecomputeSelectionKinds(m_elements);
  Repaint(*this, view, area);
  SetModified(TRUE);
  return result;
}

namespace {

// Opens or cuts the path at node k as the unsnap and scissors tools do.
// Returns the new path of a cut open path (null otherwise).
EPath* SplitAtNode(EPath* x, int k) {
  std::vector<int> offsets;
  if (!docnodes::PointOffsets(*x, offsets)) return nullptr;
  const int n = static_cast<int>(x->m_kinds.size());
  std::vector<int> headKinds, tailKinds;
  std::vector<CPoint> headPoints, tailPoints;
  if (x->m_closed) {
    // The contour of node k opens there, and only there: the whole contour
    // from node k round to it, running the other way; the other contours
    // (the holes of a letter, a frame's opening) stay as they are.
    int first = k, end = k + 1;
    while (first > 0 && x->m_kinds[static_cast<std::size_t>(first)] != kNodeMove) --first;
    while (end < n && x->m_kinds[static_cast<std::size_t>(end)] != kNodeMove) ++end;
    docnodes::Slice(*x, offsets, first, k, headKinds, headPoints);
    docnodes::Slice(*x, offsets, k, end - 1, tailKinds, tailPoints);
    tailKinds.insert(tailKinds.end(), headKinds.begin() + 1, headKinds.end());
    tailPoints.insert(tailPoints.end(), headPoints.begin() + 1, headPoints.end());
    EPath opened;
    opened.SetGeometry(tailKinds, tailPoints);
    opened.Reverse();
    std::vector<int> kinds, beforeKinds, afterKinds;
    std::vector<CPoint> points, beforePoints, afterPoints;
    docnodes::Slice(*x, offsets, 0, first - 1, beforeKinds, beforePoints);
    docnodes::Slice(*x, offsets, end, n - 1, afterKinds, afterPoints);
    kinds = beforeKinds;
    points = beforePoints;
    kinds.insert(kinds.end(), opened.m_kinds.begin(), opened.m_kinds.end());
    points.insert(points.end(), opened.m_points.begin(), opened.m_points.end());
    kinds.insert(kinds.end(), afterKinds.begin(), afterKinds.end());
    points.insert(points.end(), afterPoints.begin(), afterPoints.end());
    x->SetGeometry(kinds, points);
    x->m_closed = 0;
    x->RecalcBounds(1);
    return nullptr;
  }
  docnodes::Slice(*x, offsets, 0, k, headKinds, headPoints);
  docnodes::Slice(*x, offsets, k, n - 1, tailKinds, tailPoints);
  auto* rest = new EPath();
  rest->CopyStyleFrom(x);
  rest->SetGeometry(tailKinds, tailPoints);
  rest->m_closed = 0;
  rest->Select(x->IsSelected());
  rest->RecalcBounds(1);
  x->SetGeometry(headKinds, headPoints);
  x->m_closed = 0;
  x->RecalcBounds(1);
  return rest;
}

}  // namespace

static int SplitPath(SDoc& doc, DocView* view, const std::function<bool(EPath*)>& endTest,
                     const std::function<bool(EPath*)>& nodeTest) {
  EPath* x = nullptr;
  for (auto it = doc.m_elements.rbegin(); it != doc.m_elements.rend(); ++it) {
    EPath* p = AsPath(*it);
    if (!p || !IsLive(p)) continue;
    if (endTest(p)) {
      // Opening a closed path at its start is a step of its own.
      if (!p->m_closed) return 0;
      doc.SaveElementForUndo(p, false, IDS_UNDO_UNSNAP, true);
      p->m_closed = 0;
      doc.SetModified(TRUE);
      return 1;
    }
    if (nodeTest(p)) {
      x = p;
      break;
    }
  }
  if (!x) return 0;
  const int n = static_cast<int>(x->m_kinds.size());
  const int k = x->m_curNode;
  // A cut needs a node with nodes on both sides.
  if (k <= 0 || k >= n - 1) return 0;
  const CRect before = BoundsOf(x, true);
  doc.BeginRecordBatch();
  doc.SaveElementForUndo(x, false, IDS_UNDO_UNSNAP, true);
  if (EPath* rest = SplitAtNode(x, k)) doc.AddElement(rest, false);
  doc.EndRecordBatch();
  doc.RecomputeSelectionKinds(doc.m_elements);
  Repaint(doc, view, UniteSkipNull(before, BoundsOf(x, true)));
  doc.SetModified(TRUE);
  return 1;
}

int SDoc::SplitPathInRect(DocView* view, int left, int top, int right, int bottom) {
  if (!view) return 0;
  CRect r(left, top, right, bottom);
  r.NormalizeRect();
  return SplitPath(
      *this, view, [&](EPath* p) { return EndIn(view, p, r, true) || EndIn(view, p, r, false); },
      [&](EPath* p) { return p->FindNodeInRect(view, r) != 0; });
}

int SDoc::SplitPathAtPoint(DocView* view, int x, int y) {
  if (!view) return 0;
  CRect r(x - 3, y - 3, x + 3, y + 3);
  return SplitPath(
      *this, view, [&](EPath* p) { return EndIn(view, p, r, true) || EndIn(view, p, r, false); },
      [&](EPath* p) { return p->HitNode(view, x, y, 0) != 0; });
}

int SDoc::CutPathAtNode(DocView* view, EPath* path, int node) {
  if (!path || !IsLive(path)) return 0;
  const int n = static_cast<int>(path->m_kinds.size());
  if (node < 0 || node >= n) return 0;
  const CRect before = BoundsOf(path, true);
  if (path->m_closed && node == 0) {
    path->m_closed = 0;
  } else {
    if (!path->m_closed && (node == 0 || node >= n - 1)) return 0;
    const bool wasRecording = m_recordBatch;
    m_recordBatch = true;
    if (EPath* rest = SplitAtNode(path, node)) AddElement(rest, false);
    m_recordBatch = wasRecording;
  }
  RecomputeSelectionKinds(m_elements);
  Repaint(*this, view, UniteSkipNull(before, BoundsOf(path, true)));
  SetModified(TRUE);
  return 1;
}

// ---------------------------------------------------------------------------
// Chaining open polylines

namespace {

// The ends of the open paths still to chain, in a grid of about one cell per
// path over their box: the nearest end to a point, within a limit, ties
// going to the path latest in the list.
class NearestEnds {
 public:
  NearestEnds(const std::vector<EPath*>& paths) {
    bool any = false;
    for (EPath* p : paths) {
      if (!p) continue;
      for (const CPoint& q : {p->m_points.front(), p->m_points.back()}) {
        if (!any) lo_ = hi_ = q;
        lo_.x = std::min(lo_.x, q.x), lo_.y = std::min(lo_.y, q.y);
        hi_.x = std::max(hi_.x, q.x), hi_.y = std::max(hi_.y, q.y);
        any = true;
      }
      ++count_;
    }
    const double side = std::max(1.0, std::ceil(std::sqrt(static_cast<double>(std::max(1, count_)))));
    const double span = std::max(static_cast<double>(hi_.x) - lo_.x, static_cast<double>(hi_.y) - lo_.y) + 1.0;
    cell_ = std::max(1.0, std::ceil(span / side));
    nx_ = static_cast<int>((static_cast<double>(hi_.x) - lo_.x) / cell_) + 1;
    ny_ = static_cast<int>((static_cast<double>(hi_.y) - lo_.y) / cell_) + 1;
    if (!any) nx_ = ny_ = 0;
    cells_.resize(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_));
  }
  void Add(int id, EPath* p) {
    Cell(p->m_points.front()).push_back(id);
    Cell(p->m_points.back()).push_back(id);
  }
  void Remove(int id, EPath* p) {
    for (const CPoint& q : {p->m_points.front(), p->m_points.back()}) {
      auto& v = Cell(q);
      auto it = std::find(v.begin(), v.end(), id);
      if (it != v.end()) v.erase(it);
    }
  }
  // The path whose nearer end is nearest to p and at most limit away (the
  // latest in the list among equals), with that distance; -1 when none.
  template <typename DistanceOf>
  int Nearest(const CPoint& p, double limit, DistanceOf distanceOf, double* found) const {
    if (cells_.empty()) return -1;
    const int cx = std::clamp(static_cast<int>((static_cast<double>(p.x) - lo_.x) / cell_), 0, nx_ - 1);
    const int cy = std::clamp(static_cast<int>((static_cast<double>(p.y) - lo_.y) / cell_), 0, ny_ - 1);
    // Every end is at least this far from a point outside the box.
    const double outside = std::max({0.0, static_cast<double>(lo_.x) - p.x, p.x - static_cast<double>(hi_.x),
                                     static_cast<double>(lo_.y) - p.y, p.y - static_cast<double>(hi_.y)});
    const int rings = std::max({cx, nx_ - 1 - cx, cy, ny_ - 1 - cy});
    int best = -1;
    double bestD = 0.0;
    for (int r = 0; r <= rings; ++r) {
      // Every end in ring r or beyond is at least r - 1 cells away.
      const double reach = std::max(outside, (r - 1) * cell_);
      if (reach > (best >= 0 ? bestD : limit)) break;
      for (int x = cx - r; x <= cx + r; ++x) {
        if (x < 0 || x >= nx_) continue;
        const bool edge = x == cx - r || x == cx + r;
        for (int y = cy - r; y <= cy + r; y += (edge || r == 0) ? 1 : 2 * r) {
          if (y < 0 || y >= ny_) continue;
          for (int id : cells_[static_cast<std::size_t>(x) * ny_ + y]) {
            const double d = distanceOf(id);
            if (d > limit) continue;
            if (best < 0 || d < bestD || (d == bestD && id > best)) best = id, bestD = d;
          }
        }
      }
    }
    if (best >= 0 && found) *found = bestD;
    return best;
  }

 private:
  std::vector<int>& Cell(const CPoint& q) {
    const int x = static_cast<int>((static_cast<double>(q.x) - lo_.x) / cell_);
    const int y = static_cast<int>((static_cast<double>(q.y) - lo_.y) / cell_);
    return cells_[static_cast<std::size_t>(x) * ny_ + y];
  }
  CPoint lo_, hi_;
  int count_ = 0;
  double cell_ = 1.0;
  int nx_ = 0, ny_ = 0;
  std::vector<std::vector<int>> cells_;
};

}  // namespace

void SDoc::ChainOpenPaths(DocView* /*view*/, int tolerance, SElemList& list) {
  // Each open path in turn takes the later open path with the end nearest
  // its last point (no farther than its own start; the latest among equals)
  // until none is left, then closes. The later paths' ends are kept in a
  // grid so that the search does not walk the rest of the list.
  auto openPath = [](SElem* e) -> EPath* {
    EPath* p = AsPath(e);
    return p && !p->m_erased && p->IsOpenPath() && !p->m_points.empty() ? p : nullptr;
  };
  auto distance = [](const CPoint& a, const CPoint& b) { return std::hypot(double(a.x - b.x), double(a.y - b.y)); };
  std::vector<SElem*> items(list.begin(), list.end());
  const int n = static_cast<int>(items.size());
  std::vector<EPath*> open(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) open[static_cast<std::size_t>(i)] = openPath(items[static_cast<std::size_t>(i)]);
  NearestEnds ends(open);
  for (int i = 0; i < n; ++i)
    if (open[static_cast<std::size_t>(i)]) ends.Add(i, open[static_cast<std::size_t>(i)]);
  std::vector<char> absorbed(static_cast<std::size_t>(n), 0);
  // The bounds recomputation after each join also drops a line point less
  // than 4 units (|dx| + |dy|) from the point kept before it, the later
  // one staying. Over a polyline with no such pair that pass only acts on
  // the points just appended, so it is done on them alone while the
  // polyline stays free of such pairs, and in full otherwise.
  auto tooClose = [](const CPoint& a, const CPoint& b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y) < 4; };
  auto freeOfClosePairs = [&](const std::vector<CPoint>& pts, std::size_t from) {
    for (std::size_t k = std::max<std::size_t>(from, 1); k < pts.size(); ++k)
      if (tooClose(pts[k - 1], pts[k])) return false;
    return true;
  };
  for (int i = 0; i < n; ++i) {
    EPath* cur = open[static_cast<std::size_t>(i)];
    if (absorbed[static_cast<std::size_t>(i)] || !cur) continue;
    ends.Remove(i, cur);
    bool clean = false;  // cur's points hold no pair too close and its nodes are lines
    if (std::abs(cur->m_points.back().x - cur->m_points.front().x) <= tolerance &&
        std::abs(cur->m_points.back().y - cur->m_points.front().y) <= tolerance) {
      cur->CloseNodes();
      cur->RecalcBounds(1);
      continue;
    }
    while (true) {
      const CPoint last = cur->m_points.back();
      auto nearer = [&](int id) {
        const EPath* c = open[static_cast<std::size_t>(id)];
        return std::min(distance(last, c->m_points.front()), distance(last, c->m_points.back()));
      };
      const int best = ends.Nearest(last, distance(last, cur->m_points.front()), nearer, nullptr);
      if (best < 0) {
        cur->CloseNodes();
        cur->RecalcBounds(1);
        break;
      }
      EPath* c = open[static_cast<std::size_t>(best)];
      ends.Remove(best, c);
      const bool reversed = distance(last, c->m_points.front()) > distance(last, c->m_points.back());
      std::vector<CPoint> added(c->m_points.begin(), c->m_points.end());
      if (reversed) std::reverse(added.begin(), added.end());
      if (clean && !cur->m_points.empty()) {
        auto& pts = cur->m_points;
        const std::size_t from = pts.size() - 1;
        for (const CPoint& q : added) {
          if (tooClose(q, pts.back())) {
            pts.back() = q;
          } else {
            pts.push_back(q);
            cur->m_kinds.push_back(kNodeLine);
          }
        }
        clean = freeOfClosePairs(pts, from);
      } else {
        cur->m_points.insert(cur->m_points.end(), added.begin(), added.end());
        cur->m_kinds.assign(cur->m_points.size(), kNodeLine);
        cur->m_kinds[0] = kNodeMove;
        cur->RecalcBounds(1);
        clean = !cur->m_erased && cur->m_kinds.size() == cur->m_points.size() && freeOfClosePairs(cur->m_points, 0);
      }
      absorbed[static_cast<std::size_t>(best)] = 1;
      auto inDoc = std::find(m_elements.begin(), m_elements.end(), static_cast<SElem*>(c));
      if (inDoc != m_elements.end()) m_elements.erase(inDoc);
      delete c;
    }
  }
  SElemList kept;
  for (int i = 0; i < n; ++i)
    if (!absorbed[static_cast<std::size_t>(i)]) kept.push_back(items[static_cast<std::size_t>(i)]);
  list.swap(kept);
}

int SDoc::AddContourPaths(const std::vector<CPoint>& points, const std::vector<int>& counts, BYTE fitArcs) {
  std::size_t at = 0;
  for (int count : counts) {
    if (count <= 0) continue;
    if (at + static_cast<std::size_t>(count) > points.size()) break;
    std::vector<CPoint> pts(points.begin() + static_cast<std::ptrdiff_t>(at),
                            points.begin() + static_cast<std::ptrdiff_t>(at + count));
    at += static_cast<std::size_t>(count);
    std::vector<int> kinds(pts.size(), kNodeLine);
    kinds[0] = kNodeMove;
    auto path = std::make_unique<EPath>();
    path->SetGeometry(kinds, pts);
    path->RecalcBounds(1);
    path->SetPenColor(RGB(255, 0, 0), 0);
    path->SnapStartToEnd();
    if (fitArcs) path->MergeSegmentsAndFitArcs(30, true, false, 1);
    path->RecalcBounds(1);
    SElem* copy = path->Clone();
    copy->m_stepNumber = 0;
    AddElement(copy, true);
  }
  SetModified(TRUE);
  return 1;
}

// ---------------------------------------------------------------------------
// Node conversions at a point

namespace {

// Turns node i (an arc, a cubic or a quadratic curve) into a line to its end.
void MakeLineNode(EPath* p, const std::vector<int>& offsets, int i) {
  const int first = offsets[static_cast<std::size_t>(i)];
  const int end = offsets[static_cast<std::size_t>(i) + 1] - 1;
  p->m_points.erase(p->m_points.begin() + first, p->m_points.begin() + end);
  p->m_kinds[static_cast<std::size_t>(i)] = kNodeLine;
}

}  // namespace

int SDoc::ConvertNodeAtPoint(DocView* view, int x, int y, bool curvesToo) {
  if (!view) return 0;
  for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
    EPath* p = AsPath(*it);
    if (!p || !IsLive(p)) continue;
    std::vector<int> offsets;
    if (!docnodes::PointOffsets(*p, offsets)) continue;
    // At a node the arc or curve is taken, not the line it meets there.
    const auto arcs = +[](int kind) { return kind == kNodeArc; };
    const auto arcsAndCurves = +[](int kind) {
      return kind == kNodeArc || kind == kNodeBezier || kind == kNodeQuadratic;
    };
    const int node = docnodes::SegmentAt(*p, view, x, y, curvesToo ? arcsAndCurves : arcs);
    if (node < 1) continue;
    const CRect before = BoundsOf(p, true);
    SaveElementForUndo(p, false, IDS_UNDO_ARC_TO_SEGMENT, true);
    MakeLineNode(p, offsets, node);
    p->RecalcBounds(1);
    Repaint(*this, view, UniteSkipNull(before, BoundsOf(p, true)));
    SetModified(TRUE);
    return 1;
  }
  return 0;
}

void SDoc::ArcToLineAtPoint(DocView* view, int x, int y) { ConvertNodeAtPoint(view, x, y, false); }

void SDoc::CurveToLineAtPoint(DocView* view, int x, int y) { ConvertNodeAtPoint(view, x, y, true); }

int SDoc::ToggleArcAtPoint(DocView* view, int x, int y) {
  if (!view) return 0;
  for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
    EPath* p = AsPath(*it);
    if (!p || !IsLive(p)) continue;
    std::vector<int> offsets;
    if (!docnodes::PointOffsets(*p, offsets)) continue;
    // The segment is found as the line's conversion finds it (the first one
    // near the point), so that where two meet at a node, a second Ctrl+click
    // turns back the arc the first one made.
    if (!p->NodeOperation(view, x, y, CRect(0, 0, 0, 0))) continue;
    const int node = p->m_curNode;
    if (node < 1 || node >= static_cast<int>(p->m_kinds.size())) continue;
    const int kind = p->m_kinds[static_cast<std::size_t>(node)];
    const CRect before = BoundsOf(p, true);
    if (kind == kNodeArc) {
      SaveElementForUndo(p, false, IDS_UNDO_ARC_TO_SEGMENT, true);
      MakeLineNode(p, offsets, node);
      p->RecalcBounds(1);
    } else if (kind == kNodeLine) {
      // The arc is tried on a copy first: a line the arc cannot bend (its
      // ends and the point in one line that no nudge separates) records
      // nothing, and the walk goes on below.
      std::unique_ptr<SElem> probe(p->Clone());
      auto* trial = AsPath(probe.get());
      if (!trial || !trial->MakeArcAtNode(view, x, y)) continue;
      SaveElementForUndo(p, false, IDS_UNDO_SEGMENT_TO_ARC, true);
      p->MakeArcAtNode(view, x, y);
    } else {
      continue;
    }
    Repaint(*this, view, UniteSkipNull(before, BoundsOf(p, true)));
    SetModified(TRUE);
    return 1;
  }
  return 0;
}

int SDoc::DeleteSelectedNodes(DocView* view) {
  // From the top down, one undo step for every path touched: a path that
  // keeps two nodes or more loses its selected ones, another goes whole.
  bool first = true;
  for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
    EPath* p = AsPath(*it);
    if (!p || !IsLive(p) || !p->HasSelectedNodes()) continue;
    const CRect before = BoundsOf(p, true);
    const bool keepsTwo = p->m_selNodes.size() + 1 < p->m_kinds.size();
    SaveElementForUndo(p, !keepsTwo, IDS_UNDO_ERASE, first);
    first = false;
    if (keepsTwo) {
      p->DeleteSelectedNodes(view);
      p->RecalcBounds(1);
    }
    p->ClearNodeSelection();
    Repaint(*this, view, UniteSkipNull(before, BoundsOf(p, true)));
  }
  if (first) return 0;
  SetModified(TRUE);
  return 1;
}

int SDoc::StraightenSegmentAt(DocView* view, CDC* dc, int x, int y) {
  if (!view || !dc) return 0;
  const CPoint at(x, y);
  for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
    EPath* p = AsPath(*it);
    if (!p || !IsLive(p)) continue;
    std::vector<int> offsets;
    if (!docnodes::PointOffsets(*p, offsets)) continue;
    for (std::size_t i = 1; i < p->m_kinds.size(); ++i) {
      if (p->m_kinds[i] != kNodeLine) continue;
      const int ia = offsets[i] - 1, ib = offsets[i];
      const CPoint a = p->m_points[static_cast<std::size_t>(ia)], b = p->m_points[static_cast<std::size_t>(ib)];
      const CPoint da = view->DocToDev(a.x, a.y), db = view->DocToDev(b.x, b.y);
      const double dx = db.x - da.x, dy = db.y - da.y;
      const double len2 = dx * dx + dy * dy;
      double t = len2 > 0 ? std::clamp(((x - da.x) * dx + (y - da.y) * dy) / len2, 0.0, 1.0) : 0.0;
      if (std::hypot(x - (da.x + t * dx), y - (da.y + t * dy)) > 3.0) continue;
      // The end nearer the point stays; the other one lines up with it.
      const bool keepA = std::hypot(double(at.x - da.x), double(at.y - da.y)) <=
                         std::hypot(double(at.x - db.x), double(at.y - db.y));
      const CPoint keep = keepA ? a : b;
      CPoint moved = keepA ? b : a;
      if (std::abs(b.x - a.x) <= std::abs(b.y - a.y))
        moved.x = keep.x;
      else
        moved.y = keep.y;
      if (moved == (keepA ? b : a)) return 0;  // already straight
      const CRect before = BoundsOf(p, true);
      SaveElementForUndo(p, false, IDS_UNDO_STRAIGHTEN, true);
      const int movedIndex = keepA ? ib : ia;
      // A closed outline moves its start and its end together.
      const int last = static_cast<int>(p->m_points.size()) - 1;
      const CPoint old = p->m_points[static_cast<std::size_t>(movedIndex)];
      p->m_points[static_cast<std::size_t>(movedIndex)] = moved;
      if (p->m_closed && (movedIndex == 0 || movedIndex == last) && p->m_points.front() != p->m_points.back() &&
          (movedIndex == 0 ? p->m_points.back() : p->m_points.front()) == old)
        p->m_points[static_cast<std::size_t>(movedIndex == 0 ? last : 0)] = moved;
      p->m_curNode = static_cast<int>(i);
      p->RecalcBounds(1);
      Repaint(*this, view, UniteSkipNull(before, BoundsOf(p, true)));
      SetModified(TRUE);
      return 1;
    }
  }
  return 0;
}
