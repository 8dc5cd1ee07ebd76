// Straight-line cuts of closed shapes and the weed lines of the scissors
// tool, and the segment typed on the precision sheet.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "document/doc.h"
#include "document/doc_util.h"
#include "geometry/scalcul.h"
#include "path/path.h"

using docutil::BoundsOf;
using docutil::IsLive;
using docutil::UniteSkipNull;

// Cuts closed shapes along a straight line, adds weed lines beside them, and adds single typed
// segments. Both line tools filter live closed shapes by a box around the line, then ask each for
// SplitAlongSegment. Cutting replaces a shape with the pieces; weeding only reads the crossing
// points, deletes the pieces and draws where no shape lies. Bridges, text outlines and group
// building go through replaceable static hooks, tested before use, so a missing hook means that
// work is skipped.
std::function<void(SDoc&, DocView*, CDC*, int, int, int, int, int)> SDoc::s_bridgeCut;
std::function<void(SElem*, DocView*, CDC*, std::vector<EPath*>&)> SDoc::s_textOutlines;

namespace {

constexpr UINT kUndoSimplify = 2497;

CRect LineBox(int x1, int y1, int x2, int y2) {
  // The margin gives horizontal and vertical lines a box with some area: (5,10)-(1,10) becomes
  // -1,8 to 7,12.
  CRect l(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  l.InflateRect(2, 2);
  return l;
}

CRect Normalised(CRect r) {
  r.NormalizeRect();
  return r;
}

// Builds an open polyline that the caller owns. The list must not be empty, because the first kind
// is overwritten with a move.
EPath* LinePath(const std::vector<CPoint>& pts) {
  auto* p = new EPath();
  std::vector<int> kinds(pts.size(), kNodeLine);
  kinds[0] = kNodeMove;
  p->SetGeometry(kinds, pts);
  p->m_closed = 0;
  p->RecalcBounds(1);
  return p;
}

}  // namespace

int CompareIntPairsByFirst(const void* a, const void* b) {
  // Reads just the leading int of each record, and compares instead of subtracting, which could
  // overflow.
  const int x = *static_cast<const int*>(a);
  const int y = *static_cast<const int*>(b);
  return x < y ? -1 : (x == y ? 0 : 1);
}

int CompareByMagnitude(const void* a, const void* b) {
  double x, y;
  // The key is a double 16 bytes into the record; memcpy reads it without needing alignment.
  std::memcpy(&x, static_cast<const char*>(a) + 16, sizeof x);
  std::memcpy(&y, static_cast<const char*>(b) + 16, sizeof y);
  if (std::abs(y) > std::abs(x)) return -1;
  return x == y ? 0 : 1;
}

void SDoc::SubtractInterval(std::vector<std::pair<int, int>>& free, int a, int b) {
  std::vector<std::pair<int, int>> out;
  for (const auto& [s, e] : free) {
    const bool holdsA = s < a && a < e;
    const bool holdsB = s < b && b < e;
    if (holdsA && holdsB) {
      out.push_back({s, a});
      out.push_back({b, e});
    } else if (holdsA) {
      out.push_back({s, a});
    } else if (holdsB) {
      out.push_back({b, e});
    } else if (e <= a || s >= b) {
      out.push_back({s, e});
    }  // lying inside [a, b]: dropped
  }
  free.swap(out);
}

void SDoc::CutClosedShapesAlongLine(DocView* view, CDC* dc, int x1, int y1, int x2, int y2) {
  const CRect l = LineBox(x1, y1, x2, y2);
  CRect area = l;
  // Only the shapes the line cuts are recorded (erased, kept for undo); the
  // pieces join the same step.
  bool first = true;
  std::vector<SElem*> cut;
  std::vector<EPath*> pieces;
  // The loop runs over a copy of the list, so recording an element cannot disturb the iteration.
  const std::vector<SElem*> walk(m_elements.begin(), m_elements.end());
  for (SElem* e : walk) {
    if (!IsLive(e) || !e->m_closed) continue;
    if (!SCalcul::RectsOverlap(BoundsOf(e, false), l)) continue;
    std::vector<EPath*> got;
    std::vector<CPoint> points;
    if (!e->SplitAlongSegment(x1, y1, x2, y2, &got, &points) || got.empty()) {
      // Pieces from a refused split are owned here and must be freed.
      for (EPath* p : got) delete p;
      continue;
    }
    area = UniteSkipNull(area, Normalised(BoundsOf(e, true)));
    SaveElementForUndo(e, true, kUndoSimplify, first);
    first = false;
    pieces.insert(pieces.end(), got.begin(), got.end());
  }
  for (EPath* p : pieces) {
    p->m_stepNumber = 0;
    p->RecalcBounds(1);
    AddElement(p, false);
  }
  // Still true when no shape was recorded, so the line becomes a bridge instead of a cut.
  if (first) {
    MakeBridge(view, dc, x1, y1, x2, y2, 1);
  } else {
    RecomputeSelectionKinds(m_elements);
    SetModified(TRUE);
  }
  InvalidateDocRect(view, area.left, area.top, area.right, area.bottom);
}

void SDoc::MakeBridge(DocView* view, CDC* dc, int x1, int y1, int x2, int y2, int join) {
  if (s_bridgeCut) s_bridgeCut(*this, view, dc, x1, y1, x2, y2, join);
}

int SDoc::AddWeedLines(DocView* view, CDC* dc, int x1, int y1, int x2, int y2) {
  if (y1 != y2) return 0;
  const CRect l = LineBox(x1, y1, x2, y2);
  CRect area;
  std::vector<std::pair<int, int>> spans;
  // Adds one span per shape, from its leftmost to its rightmost crossing, so gaps inside a shape
  // get no weed line. The owner supplies the bounds because text outlines are temporary.
  auto contribute = [&](SElem* shape, SElem* owner) {
    std::vector<EPath*> got;
    std::vector<CPoint> points;
    const int cut = shape->SplitAlongSegment(x1, y1, x2, y2, &got, &points);
    // Shapes that hand back only their pieces cross the line where the
    // pieces start.
    if (cut && points.empty())
      for (EPath* p : got)
        if (!p->m_points.empty()) points.push_back(p->m_points.front());
    for (EPath* p : got) delete p;
    if (!cut || points.empty()) return;
    area = UniteSkipNull(area, Normalised(BoundsOf(owner, true)));
    const auto [lo, hi] = std::minmax_element(points.begin(), points.end(),
                                              [](const CPoint& a, const CPoint& b) { return a.x < b.x; });
    spans.push_back({lo->x, hi->x});
  };
  for (SElem* e : m_elements) {
    if (!IsLive(e) || !e->m_closed) continue;
    if (!SCalcul::RectsOverlap(BoundsOf(e, false), l)) continue;
    if (e->IsTextLine()) {
      std::vector<EPath*> outlines;
      if (s_textOutlines) s_textOutlines(e, view, dc, outlines);
      for (EPath* p : outlines) {
        contribute(p, e);
        delete p;
      }
    } else {
      contribute(e, e);
    }
  }
  area.NormalizeRect();
  area.InflateRect(2500, 2500);
  if (spans.empty()) {
    InvalidateDocRect(view, area.left, area.top, area.right, area.bottom);
    return 0;
  }
  std::vector<std::pair<int, int>> free = {{area.left, area.right}};
  for (const auto& [a, b] : spans) SubtractInterval(free, a, b);
  if (free.empty() || !s_groupOps.make || !s_groupOps.addCopy) {
    InvalidateDocRect(view, area.left, area.top, area.right, area.bottom);
    return 0;
  }
  std::unique_ptr<SElem> group(s_groupOps.make(0));
  if (!group) return 0;
  auto addPath = [&](EPath* p) {
    s_groupOps.addCopy(group.get(), p, nullptr);
    // The path is freed at once, so the group must not keep this pointer.
    delete p;
  };
  for (const auto& [s, e] : free) addPath(LinePath({CPoint(s, y2), CPoint(e, y2)}));
  group->RecalcBounds(1);
  // The frame around the weeded area is drawn once.
  const CRect frameBounds = ElemRect(area.left, area.top, area.right, area.bottom);
  if (!HasPictureWithBounds(frameBounds)) {
    // The first corner is repeated because LinePath leaves the path open; the fifth point draws
    // the last side.
    addPath(LinePath({CPoint(area.right, area.bottom), CPoint(area.right, area.top), CPoint(area.left, area.top),
                      CPoint(area.left, area.bottom), CPoint(area.right, area.bottom)}));
    group->RecalcBounds(1);
  }
  group->SetBrushStyle(1, 0);
  group->SetPenStyle(0, 0);
  group->SetPenColor(0, 0);
  // One undo step: the group's insertion.
  AddElement(group.release(), true);
  SetModified(TRUE);
  // The drawn line may reach beyond the frame, so its box is repainted too.
  area = UniteSkipNull(area, l);
  InvalidateDocRect(view, area.left, area.top, area.right, area.bottom);
  return 1;
}

void SDoc::AddSegment(DocView* view, int x1, int y1, int x2, int y2, const LOGPEN* pen) {
  EPath* p = LinePath({CPoint(x1, y1), CPoint(x2, y2)});
  if (pen) p->m_pen = *pen;
  DeselectAll(view);
  p->Select(TRUE);
  // LinePath worked out the bounds before the pen was assigned.
  p->RecalcBounds(1);
  AddElement(p, true);
  const CRect b = BoundsOf(p, false);
  InvalidateDocRect(view, b.left, b.top, b.right, b.bottom);
}
