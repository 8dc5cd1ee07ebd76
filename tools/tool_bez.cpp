#include "tools/tool_bez.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/doc.h"
#include "path/path.h"
#include "tools/bezier_fit.h"
#include "tools/tool_seg.h"
#include "view/view.h"

namespace {

constexpr UINT kUndoAddBezier = 2644;

// A new path as the only selected element, one undo step ("Insert element").
void AddAsOnlySelection(SView* view, EPath* path) {
  SDoc* doc = view->GetDocument();
  doc->InvalidateSelectionArea(view);
  doc->DeselectAll(view);
  path->Select(TRUE);
  doc->AddElement(path, true);
}

}  // namespace

// ---------------------------------------------------------------------------
// Closed freehand path

EPath* SToolBez::Pending() const { return dynamic_cast<EPath*>(m_element); }

void SToolBez::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonDown(view, dc, flags, x, y);
  delete m_element;
  auto* path = new EPath();
  path->m_kinds = {kNodeMove};
  path->m_points = {SnapPoint(view, view->DevToDoc(x, y))};
  path->Select(TRUE);
  m_element = path;
}

void SToolBez::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (EPath* path = Pending()) {
    const CPoint p = view->DevToDoc(x, y);
    const CPoint cur = Tools().currentPoint;
    if (std::abs(p.x - cur.x) + std::abs(p.y - cur.y) > 3) {
      const size_t before = path->m_kinds.size();
      path->AppendPoints(kNodeLine, {p});
      if (path->m_kinds.size() > before) DrawLastSegment(view, dc, path, R2_NOTXORPEN);
    }
  }
  STool::OnMouseMove(view, dc, flags, x, y);
}

void SToolBez::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (EPath* path = Pending()) {
    m_element = nullptr;
    InvalidateElement(view, path);  // the trace drawn while dragging goes
    if (path->m_kinds.size() <= 2 || path->m_points.size() <= 2 || !view->GetDocument()) {
      delete path;
    } else {
      if (GridSnapApplies(view)) path->m_points.back() = SnapPoint(view, path->m_points.back());
      FitPathFrom(*path, 1, 1);
      path->CloseNodes();
      path->RecalcBounds(1);
      AddAsOnlySelection(view, path);
      InvalidateElement(view, path);
    }
  }
  STool::OnLButtonUp(view, dc, flags, x, y);
}

void SToolBez::OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) {
  if (key == VK_ESCAPE && Pending()) {
    // The trace goes, and the view where it was drawn is painted again;
    // the release that follows makes nothing.
    EPath* path = Pending();
    m_element = nullptr;
    path->RecalcBounds(1);
    InvalidateElement(view, path);
    delete path;
    return;
  }
  STool::OnKeyDown(view, dc, key, repeat, flags);
}

// ---------------------------------------------------------------------------
// Freehand and Bezier segments continuing the selected path

EPath* SToolBezFrom::Pending() const { return dynamic_cast<EPath*>(m_element); }

void SToolBezFrom::Forget(SView* /*view*/) {
  // A path the tool made and never handed over goes with it; one the
  // document holds (or held: an undo may have taken it) is only forgotten.
  if (m_owns) delete m_element;
  m_owns = false;
  m_element = nullptr;
}

void SToolBezFrom::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonDown(view, dc, flags, x, y);
  SDoc* doc = view->GetDocument();
  if (!doc) return;
  const CPoint p = SnapPoint(view, view->DevToDoc(x, y));
  m_shiftMode = (flags & MK_SHIFT) ? 1 : 0;
  m_curveBegun = m_curveStep = false;
  Forget(view);
  if (m_newPath) m_stage = 0;
  const bool leftAtStage2 = m_stage == 2;
  m_newPath = 0;
  EPath* path = dynamic_cast<EPath*>(doc->GetTopSelectedPath());

  if (!m_shiftMode) {
    if (!path) {
      m_newPath = 1;
      path = new EPath();
      path->m_kinds = {kNodeMove};
      path->m_points = {p};
      path->Select(TRUE);
      m_owns = true;
    } else {
      doc->SaveElementForUndo(path, false, kUndoAddBezier, true);
      path->AppendLinePoint(p.x, p.y);
      DrawLastSegment(view, dc, path, R2_COPYPEN);
    }
    // The freehand trace of this gesture starts at the path's end.
    m_fitNode = static_cast<int>(path->m_kinds.size());
    m_fitPoint = static_cast<int>(path->m_points.size());
    m_element = path;
    return;
  }

  if (!path) {
    m_newPath = 1;
    path = new EPath();
    m_owns = true;
    m_stage = 0;
  } else if (m_stage == 0) {
    doc->SaveElementForUndo(path, false, kUndoAddBezier, true);
    m_curveStep = true;
    m_stage = 1;
  }
  m_element = path;
  if (m_stage == 0) {
    // The start point of the curve: a new one-point path in the document.
    m_stage = 1;
    path->m_kinds = {kNodeMove};
    path->m_points = {p};
    path->RecalcBounds(1);
    AddAsOnlySelection(view, path);
    m_owns = false;
    InvalidateElement(view, path);
    return;
  }
  if (m_stage == 1) {
    m_stage = 2;
    m_curveBegun = true;
    m_beforeCurve.Take(path);
    const CPoint L = path->m_points.back();
    path->AppendPoints(kNodeBezier, {CPoint((L.x + p.x) / 2, (L.y + p.y) / 2), p, CPoint(p.x + 5, p.y)});
    path->RecalcBounds(1);
    DrawLastSegment(view, dc, path, R2_NOTXORPEN);
  } else if (leftAtStage2) {
    // A curve whose release went elsewhere: its end comes here and the next
    // press starts a new curve.
    path->m_points.back() = p;
    path->RecalcBounds(1);
    InvalidateElement(view, path);
    m_newPath = 1;
  }
}

PathShape SToolBezFrom::BeforeUnfinishedGesture() const {
  if (!m_shiftMode || m_stage != 2 || !Pending() || Pending() != m_beforeCurve.path) return PathShape();
  return m_beforeCurve;
}

void SToolBezFrom::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  EPath* path = Pending();
  const CPoint p = view->DevToDoc(x, y);
  if (path && p != Tools().currentPoint) {
    if (!m_shiftMode) {
      const size_t before = path->m_kinds.size();
      path->AppendPoints(kNodeLine, {p});
      if (path->m_kinds.size() > before) DrawLastSegment(view, dc, path, R2_NOTXORPEN);
    } else if (m_stage == 2 && !path->m_points.empty()) {
      DrawLastSegment(view, dc, path, R2_NOTXORPEN);
      path->m_points.back() = p;
      DrawLastSegment(view, dc, path, R2_NOTXORPEN);
    }
  }
  STool::OnMouseMove(view, dc, flags, x, y);
}

void SToolBezFrom::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  EPath* path = Pending();
  SDoc* doc = view->GetDocument();
  if (path && doc && !m_shiftMode) {
    InvalidateElement(view, path);  // the trace drawn while dragging goes
    if (path->m_kinds.size() < 2) {
      Forget(view);  // a click without a path: nothing is made
    } else {
      if (GridSnapApplies(view)) path->m_points.back() = SnapPoint(view, path->m_points.back());
      FitPathFrom(*path, m_fitNode, m_fitPoint);
      path->RecalcBounds(1);
      path->Select(TRUE);
      if (m_owns) AddAsOnlySelection(view, path);
      m_owns = false;
      InvalidateElement(view, path);
      m_element = nullptr;
    }
  } else if (path && m_shiftMode && m_stage == 2) {
    path->RecalcBounds(1);
    InvalidateElement(view, path);
    m_stage = 0;  // the next Shift-press adds a further segment from the new end
  }
  STool::OnLButtonUp(view, dc, flags, x, y);
}

void SToolBezFrom::OnKeyUp(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) {
  if (key == VK_ESCAPE) {
    SDoc* doc = view ? view->GetDocument() : nullptr;
    if (EPath* path = Pending(); path && doc && !m_shiftMode) {
      // A trace under way is taken back: the joining line and the trace go
      // from the path, which is as it was before the press, and the view
      // where they were drawn is painted again.
      path->RecalcBounds(1);
      InvalidateElement(view, path);
      if (!m_owns) doc->RevertLastStep(view);
    } else if (path && doc && m_stage == 2 && m_curveBegun && m_beforeCurve.path == path) {
      // So is the Bezier curve being dragged from the path's end: the path
      // is as it was before the press, and the step the press began goes.
      InvalidateElement(view, path);
      m_beforeCurve.PutBack();
      if (m_curveStep) doc->RevertLastStep(view);
    }
    m_curveBegun = m_curveStep = false;
    m_stage = 0;
    m_shiftMode = 0;
    if (doc) {
      doc->InvalidateSelectionArea(view);
      doc->DeselectAll(view);
    }
    Forget(view);
    m_newPath = 0;
  }
  STool::OnKeyUp(view, dc, key, repeat, flags);
}
