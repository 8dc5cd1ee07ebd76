// The erasers of the document: the element or segment under a point, what a
// dragged rectangle covers (the segments of paths with an end in it, ellipses
// cut along its edges), and every element drawn with one outline. Each
// erasure is one undo step.

#include <algorithm>
#include <memory>

#include "document/doc.h"
#include "document/doc_nodes.h"
#include "document/doc_util.h"
#include "elements/display_settings.h"
#include "elements/shape.h"
#include "elements/shapes/ellipse.h"
#include "elements/shapes/template.h"
#include "path/path.h"

using docutil::BoundsOf;
using docutil::IsLive;
using docutil::UniteSkipNull;

namespace {

EPath* AsPath(SElem* e) { return e && e->IsPath() ? static_cast<EPath*>(e) : nullptr; }

CRect DeviceBounds(DocView* view, SElem* e) {
  const CRect b = BoundsOf(e, false);
  CRect d = view->DocToDevRect(b.left, b.top, b.right, b.bottom);
  d.NormalizeRect();
  return d;
}

bool Meets(const CRect& a, const CRect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

EPath* PathOf(const std::vector<int>& kinds, const std::vector<CPoint>& points, EPath* styleFrom) {
  auto* p = new EPath();
  p->CopyStyleFrom(styleFrom);
  p->SetGeometry(kinds, points);
  p->m_closed = 0;
  p->RecalcBounds(1);
  return p;
}

// Point inside the eraser rectangle, as the path's own segment erase
// counts it: left and top edges in, right and bottom edges out.
bool InsideEraser(const CRect& r, CPoint p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The path's segments with both ends outside the rectangle (document units),
// kind and points kept, as open paths in the order the path runs; false
// when no node of the path lies in the rectangle. The path's own segment
// erase hands back each segment alone and leaves out the line that closes a
// closed contour implicitly (its last point is not its first), which is
// drawn and cut like the others: that line is kept here when both its ends
// are outside, and consecutive segments are put back into runs, so that the
// chaining that follows has only the runs to join.
bool SegmentsOutsideRect(EPath* path, const CRect& rect, SElemList& pieces) {
  SElemList segments;
  if (!path->EraseSegmentsInRect(segments, rect)) return false;
  std::vector<EPath*> closing;
  std::vector<int> offsets;
  if (path->m_closed && docnodes::PointOffsets(*path, offsets)) {
    const int n = static_cast<int>(path->m_kinds.size());
    for (int i = 0; i < n; ++i) {
      if (path->m_kinds[static_cast<std::size_t>(i)] != kNodeMove) continue;
      int last = i;
      while (last + 1 < n && path->m_kinds[static_cast<std::size_t>(last + 1)] != kNodeMove) ++last;
      const CPoint a = docnodes::NodeEnd(*path, offsets, last), b = docnodes::NodeEnd(*path, offsets, i);
      if (last > i && a != b && !InsideEraser(rect, a) && !InsideEraser(rect, b))
        closing.push_back(PathOf({kNodeMove, kNodeLine}, {a, b}, path));
      i = last;
    }
  }
  EPath* run = nullptr;
  for (SElem* e : segments) {
    auto* s = static_cast<EPath*>(e);
    if (run && !run->m_points.empty() && !s->m_points.empty() && run->m_points.back() == s->m_points.front()) {
      run->m_kinds.insert(run->m_kinds.end(), s->m_kinds.begin() + 1, s->m_kinds.end());
      run->m_points.insert(run->m_points.end(), s->m_points.begin() + 1, s->m_points.end());
      delete s;
      continue;
    }
    run = s;
    pieces.push_back(s);
  }
  for (EPath* c : closing) pieces.push_back(c);
  for (SElem* e : pieces) e->RecalcBounds(1);
  return true;
}

}  // namespace

bool SDoc::EraseAtPoint(DocView* view, CDC* dc, int x, int y, int eraserSetting) {
  if (!view) return false;
  for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
    SElem* e = *it;
    if (!IsLive(e)) continue;
    if (e->HitNodeOrSegment(view, dc, x, y)) {
      const CRect b = BoundsOf(e, true);
      if (EPath* p = AsPath(e)) {
        InvalidateDocRect(view, b.left, b.top, b.right, b.bottom);
        std::vector<int> offsets;
        const int segment = p->m_kinds.size() > 2 && docnodes::PointOffsets(*p, offsets)
                                ? docnodes::SegmentAt(*p, view, x, y)
                                : -1;
        if (segment < 1) {
          // Short paths (and a hit on a node alone) go whole.
          SaveElementForUndo(e, true, IDS_UNDO_ERASE, true);
        } else {
          BeginRecordBatch();
          SaveElementForUndo(e, false, IDS_UNDO_ERASE, true);
          const int n = static_cast<int>(p->m_kinds.size());
          std::vector<int> beforeKinds, afterKinds;
          std::vector<CPoint> beforePoints, afterPoints;
          docnodes::Slice(*p, offsets, 0, segment - 1, beforeKinds, beforePoints);
          docnodes::Slice(*p, offsets, segment, n - 1, afterKinds, afterPoints);
          const bool oneContour =
              std::count(p->m_kinds.begin(), p->m_kinds.end(), static_cast<int>(kNodeMove)) == 1;
          const bool closedOutline = p->m_closed && oneContour;
          if (closedOutline && beforeKinds.size() > 1) {
            // A closed outline opens where the segment was: it runs on from
            // the segment's end round to its start.
            afterKinds.insert(afterKinds.end(), beforeKinds.begin() + 1, beforeKinds.end());
            afterPoints.insert(afterPoints.end(), beforePoints.begin() + 1, beforePoints.end());
            beforeKinds.clear();
            beforePoints.clear();
          }
          p->SetGeometry(afterKinds, afterPoints);
          p->m_closed = 0;
          // Erase and close: what remains of a closed outline closes again
          // with a straight line over the gap.
          if (eraserSetting == 1 && closedOutline && p->m_kinds.size() > 2) p->CloseNodes();
          p->RecalcBounds(1);
          if (beforeKinds.size() > 1) {
            EPath* before = PathOf(beforeKinds, beforePoints, p);
            before->Select(p->IsSelected());
            AddElement(before, false);
          }
          // A remainder without a segment goes, kept for Undo.
          if (p->m_kinds.size() < 2) {
            p->Select(FALSE);
            p->m_erased = 1;
          }
          EndRecordBatch();
        }
        SetModified(TRUE);
      } else if (e->IsTemplate() && dynamic_cast<CTemplate*>(e) &&
                 static_cast<CTemplate*>(e)->HasContent()) {
        SaveElementForUndo(e, false, IDS_UNDO_ERASE, true);
        static_cast<CTemplate*>(e)->ClearContent();
        InvalidateDocRect(view, b.left, b.top, b.right, b.bottom);
        SetModified(TRUE);
      } else {
        SaveElementForUndo(e, true, IDS_UNDO_ERASE, true);
        InvalidateDocRect(view, b.left, b.top, b.right, b.bottom);
        SetModified(TRUE);
      }
      RecomputeSelectionKinds(m_elements);
      return true;
    }
    if (e->ContainsPoint(view, x, y) && e->IsPath() && e->m_closed && !WireframeMode) {
      const CRect b = BoundsOf(e, true);
      SaveElementForUndo(e, true, IDS_UNDO_ERASE, true);
      InvalidateDocRect(view, b.left, b.top, b.right, b.bottom);
      SetModified(TRUE);
      RecomputeSelectionKinds(m_elements);
      return true;
    }
  }
  return false;
}

bool SDoc::EraseInRect(DocView* view, const CRect& deviceRect) {
  if (!view) return false;
  CRect rect = deviceRect;
  rect.NormalizeRect();
  CRect area = rect;
  bool first = true;
  auto record = [&](SElem* e) {
    if (first) BeginRecordBatch();
    SaveElementForUndo(e, true, IDS_UNDO_ERASE, first);
    first = false;
  };
  CRect docRect = view->DevToDocRect(rect);
  docRect.NormalizeRect();
  const std::vector<SElem*> walk(m_elements.rbegin(), m_elements.rend());
  for (SElem* e : walk) {
    if (!IsLive(e)) continue;
    if (e->IsInsideRect(view, rect)) {
      record(e);
      continue;
    }
    if (!Meets(DeviceBounds(view, e), rect)) continue;
    SElemList pieces;
    bool cut = false;
    bool chain = false;
    if (EPath* p = AsPath(e)) {
      cut = SegmentsOutsideRect(p, docRect, pieces);
      chain = true;
    } else if (e->IsEllipse()) {
      if (auto* el = dynamic_cast<EEllipse*>(e))
        cut = el->CutByRect(&pieces, ElemLeft(docRect), ElemBottom(docRect), ElemRight(docRect),
                            ElemTop(docRect)) != 0;
    }
    if (!cut) {
      DeleteListObjects(pieces);
      continue;
    }
    area = UniteSkipNull(area, DeviceBounds(view, e));
    if (chain) ChainListPaths(view, 0, pieces, 0);
    record(e);
    auto pos = std::find(m_elements.begin(), m_elements.end(), e);
    for (SElem* piece : pieces) {
      piece->m_stepNumber = 0;
      piece->Select(TRUE);
      piece->RecalcBounds(1);
      InsertElementAfter(pos, piece, false);
    }
    pieces.clear();
  }
  if (first) return false;
  EndRecordBatch();
  area.InflateRect(10, 10);
  area.NormalizeRect();
  view->InvalidateArea(&area, TRUE);
  SetModified(TRUE);
  return true;
}

bool SDoc::EraseSameOutline(DocView* view, CDC* /*dc*/, int x, int y) {
  ClearSelection();
  SelectElementAt(view, x, y, 0);
  SElem* top = GetTopSelectedAny();
  if (!top) return false;
  CRect area = BoundsOf(top, true);
  const COLORREF colour = top->GetPenColor();
  const int style = top->GetPenStyle();
  for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
    SElem* e = *it;
    // Locked elements are protected from the match.
    if (!IsLive(e) || e->IsLocked() || e->GetPenColor() != colour || e->GetPenStyle() != style) continue;
    e->Select(TRUE);
    area = UniteSkipNull(area, BoundsOf(e, true));
  }
  RecomputeSelectionKinds(m_elements);
  SaveSelectionForUndo(true, IDS_UNDO_ERASE, true);
  RecomputeSelectionKinds(m_elements);
  InvalidateDocRect(view, area.left, area.top, area.right, area.bottom);
  SetModified(TRUE);
  return true;
}
