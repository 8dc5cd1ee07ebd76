#include "tools/tool_man.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>

#include "document/doc.h"
#include "elements/shapes/ellipse.h"
#include "geometry/helpers.h"
#include "path/path.h"
#include "path/path_node_move.h"
#include "tools/tool_seg.h"
#include "view/view.h"

namespace {

constexpr UINT kUndoMovePoint = 2433;
constexpr int kNodeTolerance = 5;  // pixels

std::vector<EPath*> LivePaths(SDoc* doc) {
  std::vector<EPath*> out;
  if (!doc) return out;
  for (SElem* e : doc->m_elements)
    if (e && !e->m_erased && !e->IsLocked())
      if (auto* p = dynamic_cast<EPath*>(e)) out.push_back(p);
  return out;
}

// Kind of the node that ends at point i, and that node's first point.
bool NodeEndingAt(const EPath& path, int i, int& kind, int& first) {
  int p = 0;
  for (int k : path.m_kinds) {
    const int used = NodePointCount(k);
    if (used > 0 && i >= p && i < p + used) {
      kind = k;
      first = p;
      return i == p + used - 1;
    }
    p += used;
  }
  return false;
}

void Repaint(SView* view) {
  if (view) view->InvalidateArea(nullptr, TRUE);
}

// Presses that hit nothing, and the view they were made in; the second
// selects the element under the point and breaks it into its elements when
// it is a group. A press in another view and another tool start the count
// again.
const SView* g_missView = nullptr;
int g_misses = 0;

}  // namespace

void ForgetPointEditingMisses(const SView* view) {
  if (view != g_missView) return;
  g_missView = nullptr;
  g_misses = 0;
}

void MovePathPoint(EPath& path, int i, CPoint p) {
  const int n = static_cast<int>(path.m_points.size());
  if (i < 0 || i >= n) return;
  const CPoint old = path.m_points[i];
  const CPoint d(p.x - old.x, p.y - old.y);
  std::set<int> moved{i};
  int kind = 0, first = 0;
  const bool isEnd = NodeEndingAt(path, i, kind, first);
  if (isEnd) {
    // The curve's own second control point, and the next curve's first.
    if (kind == kNodeBezier) moved.insert(i - 1);
    if (i + 1 < n) {
      int nk = 0, nf = 0;
      NodeEndingAt(path, i + 1, nk, nf);
      if (nk == kNodeBezier && nf == i + 1) moved.insert(i + 1);
    }
  }
  // A closed contour repeats its first point at its end.
  if (path.m_closed && n > 1 && path.m_points.front() == path.m_points.back()) {
    if (i == 0) moved.insert(n - 1);
    if (i == n - 1) moved.insert(0);
  }
  for (int k : moved) {
    if (k < 0 || k >= n) continue;
    if (k == i)
      path.m_points[k] = p;
    else
      path.m_points[k].Offset(d.x, d.y);
  }
  path.RecalcBounds(1);
}

CPoint SToolMan::Constrain(SView* view, UINT flags, int x, int y) const {
  if (!(flags & MK_SHIFT)) return CPoint(x, y);
  const CPoint d = view->DocToDev(Tools().downPoint.x, Tools().downPoint.y);
  if (IsAngleNearVertical(d.x, d.y, x, y)) return CPoint(d.x, y);
  return CPoint(x, d.y);
}

void SToolMan::DrawFeedback(SView* view, CDC* dc) {
  if (view && dc && m_dragSelected && m_nodesKept) {
    // The dragged segments, drawn once more in XOR: gone before a scroll,
    // back after it.
    for (EPath* p : LivePaths(view->GetDocument()))
      if (!p->m_selPoints.empty()) p->DrawNodeEdit(view, 0, 0, dc, TRUE);
    return;
  }
  if (!view || !dc || !m_shown) return;
  const CPoint d = view->DocToDev(Tools().downPoint.x, Tools().downPoint.y);
  PrepareXorDC(view, dc);
  if (m_band)
    DrawXorRect(dc, d.x, d.y, m_end.x, m_end.y);
  else
    DrawXorLine(dc, d.x, d.y, m_end.x, m_end.y);
  // The segment where it would drop (drawn twice, it is gone).
  if (m_picked) m_picked->DrawNodeDrag(view, dc, d.x, d.y, m_end.x, m_end.y);
  // A compound path's node: its own preview of the segments at it.
  if (m_nodeElement) m_nodeElement->DragNodePreview(view, dc, m_end.x, m_end.y);
  // A dragged node: the segments meeting at it, where they go with it.
  if (m_handle && m_handlePoint >= 0) {
    std::unique_ptr<EPath> moved(static_cast<EPath*>(m_handle->Clone()));
    MovePathPoint(*moved, m_handlePoint, view->DevToDoc(m_end.x, m_end.y));
    moved->m_selPoints = m_handle->m_selPoints;
    moved->m_selNodes = m_handle->m_selNodes;
    moved->DrawNodeEdit(view, 0, 0, dc, TRUE);
  }
}

void SToolMan::Deactivate(SView* view, CDC* dc) {
  STool::Deactivate(view, dc);
  g_missView = nullptr;
  g_misses = 0;
  if (!view) return;
  bool any = false;
  for (EPath* p : LivePaths(view->GetDocument())) {
    any = any || !p->m_selPoints.empty();
    p->ClearNodeSelection();
  }
  if (any) Repaint(view);
}

void SToolMan::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonDown(view, dc, flags, x, y);
  m_pressed = true;
  m_band = m_dragSelected = m_moved = m_shown = m_nodesKept = m_cancelled = false;
  m_nodesWere.clear();
  m_dragAt = m_dragFrom = CPoint(x, y);
  m_dragMoved = CPoint(0, 0);
  m_handle = nullptr;
  m_picked = nullptr;
  m_ellipse = nullptr;
  m_nodeElement = nullptr;
  m_handlePoint = -1;
  // The misses of another view do not count here.
  if (view != g_missView) g_misses = 0;
  g_missView = view;
  SDoc* doc = view->GetDocument();
  if (!doc) return;
  // Ctrl: the segment under the point turns from a line into an arc or back;
  // the press took a segment, so it is no miss and starts no rubber band.
  if ((flags & MK_CONTROL) && doc->ToggleArcAtPoint(view, x, y)) {
    Repaint(view);
    return;
  }
  const std::vector<EPath*> paths = LivePaths(doc);
  // A press on a selected node drags all selected nodes.
  for (EPath* p : paths)
    for (int i : p->m_selPoints) {
      if (i < 0 || i >= static_cast<int>(p->m_points.size())) continue;
      const CPoint q = view->DocToDev(p->m_points[i].x, p->m_points[i].y);
      if (std::abs(q.x - x) <= kNodeTolerance && std::abs(q.y - y) <= kNodeTolerance) m_dragSelected = true;
    }
  if (m_dragSelected) return;
  // The press alone changes nothing: the release marks the drawing when the
  // drag changes the element.
  SElem* handled = doc->DragHandleFromTop(view, x, y, 0);
  if (handled && handled->IsSuperPath()) {
    // A node of the path a text is laid on: the compound path drags it and
    // lays its text out again.
    for (EPath* p : paths) p->ClearNodeSelection();
    m_nodeElement = handled;
    return;
  }
  if (auto* hit = dynamic_cast<EPath*>(handled)) {
    for (EPath* p : paths) p->ClearNodeSelection();
    m_handle = hit;
    // The hit names the node by its first point; the handle pressed is the
    // node's end (a curve's controls come before it).
    const int node = hit->m_curNode;
    const int used = node >= 0 && node < static_cast<int>(hit->m_kinds.size()) ? NodePointCount(hit->m_kinds[node]) : 1;
    m_handlePoint = hit->m_curPoint + std::max(used, 1) - 1;
    hit->m_selPoints = {m_handlePoint};
    hit->m_selNodes = {node};
    Repaint(view);
    return;
  }
  if (!(flags & MK_CONTROL)) {
    bool any = false;
    for (EPath* p : paths) {
      any = any || !p->m_selPoints.empty();
      p->ClearNodeSelection();
    }
    if (any) Repaint(view);
  }
  // A press on a path's outline between its nodes takes that segment: the
  // drag moves it whole (its neighbours follow). On an ellipse's start or
  // end handle it takes the handle; elsewhere on an ellipse's or a circle's
  // outline the drag resizes it about its centre. It is no miss.
  SElem* hit = doc->HitTestElementFromTop(view, x, y);
  if (hit && !hit->IsLocked() && (dynamic_cast<EPath*>(hit) || hit->IsEllipse() || hit->IsCircle())) {
    if (hit->IsEllipse()) {
      auto* ellipse = static_cast<EEllipse*>(hit);
      const int which = ellipse->HitArcHandle(view, x, y);
      if (which >= 1) {
        // Recorded for undo on the release: Escape before it leaves no step.
        m_ellipse = ellipse;
        m_ellipseWas[0] = ellipse->m_startPoint;
        m_ellipseWas[1] = ellipse->m_endPoint;
        m_ellipseHandle = which;
        PrepareXorDC(view, dc);
        ellipse->BeginDragHandle(view, dc, CPoint(x, y), which);
        return;
      }
    }
    m_picked = hit;
    return;
  }
  m_band = true;
  if (++g_misses >= 2) {
    // A second miss: the element under the point becomes the selection; a
    // group is broken into its elements, so that its paths' nodes can be
    // edited (one undo step).
    g_misses = 0;
    doc->InvalidateSelectionArea(view);
    doc->ClearSelection();
    if (doc->HitTestSelectedAt(view, x, y, false)) {
      doc->SelectElementAt(view, x, y, 0);
      doc->BreakGroups(view, 0);
    }
    doc->InvalidateSelectionArea(view);
  }
}

void SToolMan::OnLButtonDblClk(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonDblClk(view, dc, flags, x, y);
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc) return;
  // The curve or arc under the point becomes a line; nothing is left to drag.
  doc->CurveToLineAtPoint(view, x, y);
  m_handle = nullptr;
  m_picked = nullptr;
  m_ellipse = nullptr;
  m_nodeElement = nullptr;
  m_handlePoint = -1;
  m_band = m_dragSelected = false;
  bool any = false;
  for (EPath* p : LivePaths(doc)) {
    any = any || !p->m_selPoints.empty();
    p->ClearNodeSelection();
  }
  if (any) Repaint(view);
}

void SToolMan::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (m_cancelled) {
    // Escape took the drag back: the pointer drags nothing until the release.
  } else if ((flags & MK_LBUTTON) && Tools().rubberPen && m_ellipse) {
    m_moved = true;
    const CPoint c = Constrain(view, flags, x, y);
    PrepareXorDC(view, dc);
    m_ellipse->DragHandle(view, dc, c, m_ellipseHandle);
    x = c.x, y = c.y;
  } else if ((flags & MK_LBUTTON) && Tools().rubberPen && m_dragSelected) {
    m_moved = true;
    const CPoint c = Constrain(view, flags, x, y);
    DragSelectedNodesTo(view, dc, c);
    x = c.x, y = c.y;
  } else if ((flags & MK_LBUTTON) && Tools().rubberPen) {
    m_moved = true;
    const CPoint c = Constrain(view, flags, x, y);
    if (!m_shown && m_picked && !dynamic_cast<EPath*>(m_picked)) {
      // An ellipse resizes in the ratio of the pointer's distances from its
      // centre, from where the button went down (drawn nowhere).
      const CPoint d = view->DocToDev(Tools().downPoint.x, Tools().downPoint.y);
      m_picked->DrawNodeDrag(view, nullptr, d.x, d.y, d.x, d.y);
    }
    DrawFeedback(view, dc);
    m_end = c;
    m_shown = true;
    DrawFeedback(view, dc);
    x = c.x, y = c.y;
  }
  STool::OnMouseMove(view, dc, flags, x, y);
}

void SToolMan::MoveSelectedNodes(SView* view, CDC* dc, CPoint delta, bool settled) {
  // A cubic or arc whose two ends are selected travels whole; an arc with
  // one moved end is refitted through it (the path's own node move). The
  // segments are drawn in XOR before and after, as the path's node edit does.
  for (EPath* p : LivePaths(view->GetDocument())) {
    if (p->m_selPoints.empty()) continue;
    if (dc) p->DrawNodeEdit(view, 0, 0, dc, TRUE);
    MoveSelectedNodesBy(*p, delta, settled);
    if (dc) p->DrawNodeEdit(view, 0, 0, dc, TRUE);
  }
}

void SToolMan::DragSelectedNodesTo(SView* view, CDC* dc, CPoint c) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc || c == m_dragAt) return;
  if (!m_nodesKept) {
    // The paths as they were before the first move: the release records
    // them for undo, Escape puts them back.
    m_nodesWere.clear();
    for (EPath* p : LivePaths(doc))
      if (!p->m_selPoints.empty()) m_nodesWere.push_back({p, p->m_points, p->m_bounds});
    if (m_nodesWere.empty()) return;  // no path has selected nodes
    m_nodesKept = true;
  }
  // The nodes stand where the pointer is over the press, in document
  // units: no rounding piles up over the moves.
  const CPoint down = view->DevToDoc(m_dragFrom.x, m_dragFrom.y), at = view->DevToDoc(c.x, c.y);
  const CPoint want(at.x - down.x, at.y - down.y);
  MoveSelectedNodes(view, dc, CPoint(want.x - m_dragMoved.x, want.y - m_dragMoved.y), false);
  m_dragMoved = want;
  m_dragAt = c;
}

void SToolMan::SwapKeptNodes() {
  for (KeptPath& k : m_nodesWere) {
    std::swap(k.path->m_points, k.points);
    std::swap(k.path->m_bounds, k.bounds);
  }
}

void SToolMan::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  DrawFeedback(view, dc);
  m_shown = false;
  const CPoint c = Constrain(view, flags, x, y);
  SDoc* doc = m_cancelled ? nullptr : view->GetDocument();
  // A drag that comes back to where it was pressed is a click: it changes
  // nothing.
  const bool moved = m_moved && c != m_dragFrom;
  if (doc && m_ellipse && !moved) {
    PrepareXorDC(view, dc);
    m_ellipse->CancelDragHandle(view, dc, m_ellipseWas[0], m_ellipseWas[1]);
  } else if (doc && m_handle && moved) {
    doc->SaveElementForUndo(m_handle, false, kUndoMovePoint, true);
    MovePathPoint(*m_handle, m_handlePoint, view->DevToDoc(c.x, c.y));
    // A dropped end joins a nearby path end; a joined path is left as it
    // joined, otherwise the node goes to the grid.
    const bool joined = SnapModeApplies(m_handle) && SnapDroppedEnd(view, m_handle, c.x, c.y);
    if (!joined && GridSnapApplies(view)) {
      MovePathPoint(*m_handle, m_handlePoint, SnapPoint(view, view->DevToDoc(c.x, c.y)));
    }
    doc->SetModified(TRUE);
    Repaint(view);
  } else if (doc && m_nodeElement && moved) {
    doc->SaveElementForUndo(m_nodeElement, false, kUndoMovePoint, true);
    CPoint at = c;
    if (GridSnapApplies(view)) {
      const CPoint g = SnapPoint(view, view->DevToDoc(c.x, c.y));
      at = view->DocToDev(g.x, g.y);
    }
    m_nodeElement->DragNode(view, at.x, at.y);
    doc->SetModified(TRUE);
    Repaint(view);
  } else if (doc && m_ellipse) {
    // The handle goes where the button came up (back onto the other one,
    // the pie is a whole ellipse again); the undo step keeps the ellipse as
    // it was before the press.
    m_ellipse->m_startPoint = m_ellipseWas[0];
    m_ellipse->m_endPoint = m_ellipseWas[1];
    doc->SaveElementForUndo(m_ellipse, false, kUndoMovePoint, true);
    m_ellipse->EndDrag(view, c, m_ellipseHandle);
    doc->SetModified(TRUE);
    Repaint(view);
  } else if (doc && m_picked && m_moved) {
    const CPoint d = view->DocToDev(Tools().downPoint.x, Tools().downPoint.y);
    if (moved) {
      doc->SaveElementForUndo(m_picked, false, kUndoMovePoint, true);
      // A path's segment goes from the press to the release; an ellipse or
      // a circle takes the release point alone.
      if (dynamic_cast<EPath*>(m_picked))
        m_picked->DropNode(view, d.x, d.y, c.x, c.y);
      else
        m_picked->DropNode(view, c.x, c.y, c.x, c.y);
      m_picked->RecalcBounds(1);
      doc->SetModified(TRUE);
      Repaint(view);
    } else if (m_picked->IsEllipse()) {
      // Released where it was pressed: the same size, the resize ends.
      static_cast<EEllipse*>(m_picked)->m_dragAnchor = CPoint(0, 0);
    }
  } else if (doc && m_dragSelected && m_moved) {
    // The nodes followed the pointer; the last stretch, then the segments
    // are painted for good (the XOR feedback goes with the repaint).
    DragSelectedNodesTo(view, dc, c);
    if (m_nodesKept && !moved) {
      SwapKeptNodes();  // exactly as they were
      Repaint(view);
    } else if (m_nodesKept) {
      // Where arcs meet a moved node, it may give way by a unit now so that
      // the file reopens them as drawn.
      MoveSelectedNodes(view, dc, CPoint(0, 0), true);
      // One undo step gives the paths back as they were before the drag.
      SwapKeptNodes();
      bool first = true;
      for (const KeptPath& k : m_nodesWere) {
        doc->SaveElementForUndo(k.path, false, kUndoMovePoint, first);
        first = false;
      }
      SwapKeptNodes();
      doc->SetModified(TRUE);
      Repaint(view);
    }
  } else if (doc && m_band) {
    const CPoint d = view->DocToDev(Tools().downPoint.x, Tools().downPoint.y);
    if (std::abs(c.x - d.x) + std::abs(c.y - d.y) > 2) {
      CRect r(d.x, d.y, c.x, c.y);
      r.NormalizeRect();
      r.InflateRect(0, 0, 1, 1);
      for (EPath* p : LivePaths(doc)) p->SelectNodesInRect(view, r, (flags & MK_CONTROL) ? TRUE : FALSE);
      Repaint(view);
    }
  }
  m_handle = nullptr;
  m_picked = nullptr;
  m_ellipse = nullptr;
  m_nodeElement = nullptr;
  m_handlePoint = -1;
  m_band = m_dragSelected = m_moved = m_nodesKept = m_pressed = m_cancelled = false;
  m_nodesWere.clear();
  STool::OnLButtonUp(view, dc, flags, x, y);
}

void SToolMan::OnKeyDown(SView* view, CDC* dc, UINT key, UINT /*repeat*/, UINT flags) {
  if (!view) return;
  if (key == VK_ESCAPE && CancelDrag(view, dc)) return;
  if (key == 0x5A) {
    if (!MenuModifierDown() && FindTool(kToolZoo)) SetCurrentTool(view, nullptr, kToolZoo, TRUE);
    return;
  }
  if (key == VK_TAB) {
    InsertNodeAtPointer(view, dc, flags);
    return;
  }
  int dx = 0, dy = 0;
  switch (key) {
    case VK_LEFT: dx = -2; break;
    case VK_RIGHT: dx = 2; break;
    case VK_UP: dy = -2; break;
    case VK_DOWN: dy = 2; break;
    default: return;
  }
  if (GetCurrentToolId() != kToolMan) return;
  SDoc* doc = view->GetDocument();
  bool first = true;
  for (EPath* p : LivePaths(doc)) {
    if (p->m_selPoints.empty()) continue;
    doc->SaveElementForUndo(p, false, kUndoMovePoint, first);
    first = false;
  }
  if (first) return;
  const CPoint a = view->DevToDoc(100, 100), b = view->DevToDoc(100 + dx, 100 + dy);
  // The nodes go exactly where the keys send them: none gives way.
  MoveSelectedNodes(view, nullptr, CPoint(b.x - a.x, b.y - a.y), false);
  Repaint(view);
}

bool SToolMan::CancelDrag(SView* view, CDC* dc) {
  if (!m_pressed || m_cancelled) return false;
  if (m_ellipse) {
    PrepareXorDC(view, dc);
    m_ellipse->CancelDragHandle(view, dc, m_ellipseWas[0], m_ellipseWas[1]);
  } else if (m_dragSelected) {
    // The selected nodes go back where they were; the repaint takes their
    // segments drawn in XOR away.
    if (m_nodesKept) {
      SwapKeptNodes();
      Repaint(view);
    }
  } else if (m_handle || m_picked || m_nodeElement || m_band) {
    // The band, or the segments at a dragged node, are rubbed out; an
    // ellipse forgets where its resize began.
    DrawFeedback(view, dc);
    if (m_picked && m_picked->IsEllipse()) static_cast<EEllipse*>(m_picked)->m_dragAnchor = CPoint(0, 0);
  } else {
    return false;  // nothing is dragged
  }
  m_shown = false;
  m_handle = nullptr;
  m_picked = nullptr;
  m_ellipse = nullptr;
  m_nodeElement = nullptr;
  m_handlePoint = -1;
  m_band = m_dragSelected = m_moved = m_nodesKept = false;
  m_nodesWere.clear();
  m_cancelled = true;
  return true;
}

void SToolMan::InsertNodeAtPointer(SView* view, CDC* dc, UINT flags) {
  // The break tool puts the node where the pointer stands, as its press
  // would, and point editing goes on with the new node selected.
  STool* brise = FindTool(kToolBrise);
  if (!brise || GetCurrentToolId() != kToolMan || m_pressed) return;  // not in the middle of a drag
  const CPoint at = view->DocToDev(Tools().currentPoint.x, Tools().currentPoint.y);
  SetCurrentTool(view, nullptr, kToolBrise, FALSE);
  brise->OnLButtonDown(view, dc, flags, at.x, at.y);
  SetCurrentTool(view, nullptr, kToolMan, TRUE);
  // No button is held: the press the break tool began ends here.
  STool::OnLButtonUp(view, dc, flags, at.x, at.y);
}

void SToolMan::OnKeyUp(SView* view, CDC* /*dc*/, UINT key, UINT /*repeat*/, UINT /*flags*/) {
  if (!view || key != VK_DELETE || GetCurrentToolId() != kToolMan) return;
  SDoc* doc = view->GetDocument();
  if (doc && doc->DeleteSelectedNodes(view)) Repaint(view);
}
