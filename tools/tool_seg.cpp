/*
 * Turns mouse gestures into straight segments and arcs, either as new paths or as continuations of
 * the selected one, and into a line handed to the cutting callbacks. A press builds the band in
 * m_element, moves reshape it, and the release clears m_element and then commits, applies or
 * deletes the path. Bands are drawn with R2_NOTXORPEN, where a second identical draw erases the
 * first, so each change of shape sits between two draws. The arc tools need two presses and keep
 * their place in m_phase. SToolSegFrom alone may point m_element at a path the document already
 * holds.
 */
#include "tools/tool_seg.h"

#include <algorithm>
#include <cmath>

#include "document/doc.h"
#include "geometry/helpers.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "path/path_last_segment.h"
#include "platform/gfx/dc.h"
#include "view/view.h"

namespace {

constexpr UINT kUndoAddSegment = 2642;
constexpr UINT kUndoAddArc = 2643;

EPath* AsPath(SElem* e) { return dynamic_cast<EPath*>(e); }

bool IsInDocument(SDoc* doc, SElem* e) {
  if (!doc || !e) return false;
  // m_erased is read only once the pointer has been found in the list. An element still listed but
  // marked erased counts as absent.
  return std::find(doc->m_elements.begin(), doc->m_elements.end(), e) != doc->m_elements.end() && !e->m_erased;
}

// The caller owns the result, which has a start node and no segment until another node is added.
EPath* NewOpenPath(CPoint start) {
  auto* path = new EPath();
  path->m_kinds = {kNodeMove};
  path->m_points = {start};
  path->m_closed = 0;
  return path;
}

// Adds a finished path as its own undo step and shows it.
void CommitNewPath(SView* view, EPath* path) {
  // Takes the path over: it goes to the document or, when the view has none, is deleted. Callers
  // drop their own pointer beforehand.
  SDoc* doc = view->GetDocument();
  path->RecalcBounds(1);
  if (!doc) {
    delete path;
    return;
  }
  doc->InvalidateSelectionArea(view);  // the old selection's marks go
  doc->DeselectAll(view);
  path->Select(TRUE);
  path->RecalcBounds(1);
  doc->AddElement(path, true);
  InvalidateElement(view, path);
}

}  // namespace

void InvalidateElement(SView* view, SElem* e) {
  if (!view || !e) return;
  CRect b;
  e->GetBounds(&b, TRUE);
  // The rectangle may come out reversed in device units, so it is normalized before the margin of
  // 6 pixels is added. The callers here run RecalcBounds on the element first.
  CRect d = view->DocToDevRect(b.left, b.top, b.right, b.bottom);
  d.NormalizeRect();
  d.InflateRect(6, 6);
  view->InvalidateArea(&d, TRUE);
}

// The grid must be visible as well as switched on for snapping; with a hidden grid, points stay
// where they are put.
bool GridSnapApplies(SView* view) { return view && GetViewSettings().snapGrid && view->m_showGrid; }

bool SnapModeApplies(SElem* element) {
  if (!element || !GetViewSettings().snapMode || element->IsSuperPath() || element->IsShadow()) return false;
  // A closed path has no free end to join.
  auto* path = dynamic_cast<EPath*>(element);
  return path && !path->m_closed;
}

bool SnapDroppedEnd(SView* view, SElem* element, int x, int y) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc || !element) return false;
  const int t = GetViewSettings().snapTol;
  auto* path = dynamic_cast<EPath*>(element);
  // Copies to compare with afterwards, because a join may erase the element or change its nodes,
  // and either counts as joined even if the call returns 0. For a drop at (100, 100) with a
  // tolerance of 5 the rectangle passed is 95, 105, 107, 97.
  const std::vector<int> kinds = path ? path->m_kinds : std::vector<int>{};
  const std::vector<CPoint> points = path ? path->m_points : std::vector<CPoint>{};
  const int joined = doc->SnapPoint(view, x - t, y + t, x + 2 + t, y + 2 - t, element);
  return joined || element->m_erased || (path && (path->m_kinds != kinds || path->m_points != points));
}

CPoint SnapPoint(SView* view, CPoint p) {
  if (!GridSnapApplies(view)) return p;
  return SnapToDrawnGrid(p);
}

void DrawLastSegment(SView* view, CDC* dc, EPath* path, int rop) {
  if (!view || !dc || !path) return;
  DrawLastSegment(*path, view, dc, rop);
}

// Replaces the pending element by a new selected two-point path at the
// snapped press point and shows its rubber band.
static void StartSegmentBand(SView* view, CDC* dc, SElem*& pending, int x, int y) {
  // Drops a band left by a gesture that did not reach its release.
  delete pending;
  pending = nullptr;
  const CPoint p = SnapPoint(view, view->DevToDoc(x, y));
  EPath* path = NewOpenPath(p);
  path->m_kinds.push_back(kNodeLine);
  // The second point, 2 units away, gives the path a segment at once, so that MoveLastPoint has an
  // end to move.
  path->m_points.push_back(CPoint(p.x + 2, p.y + 2));
  path->Select(TRUE);
  pending = path;
  DrawLastSegment(view, dc, path, R2_NOTXORPEN);
}

// ---------------------------------------------------------------------------
// One straight segment

EPath* SToolSeg::Pending() const { return AsPath(m_element); }

void SToolSeg::RedrawBand(SView* view, CDC* dc) {
  // One call hides a visible band and the next shows it again, so a caller has to make them in
  // pairs.
  if (EPath* p = Pending()) DrawLastSegment(view, dc, p, R2_NOTXORPEN);
}

void SToolSeg::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonDown(view, dc, flags, x, y);
  StartSegmentBand(view, dc, m_element, x, y);
}

void SToolSeg::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (EPath* path = Pending()) {
    const CPoint p = SnapPoint(view, view->DevToDoc(x, y));
    // The old band has to go before MoveLastPoint changes the shape it was drawn from. The point
    // is snapped first, and the constraint from Shift or the view's orthogonal mode is applied to
    // the snapped point.
    DrawLastSegment(view, dc, path, R2_NOTXORPEN);
    const BOOL constrain = (flags & MK_SHIFT) ? TRUE : (view->m_orthogonal ? TRUE : FALSE);
    path->MoveLastPoint(p.x, p.y, constrain);
    DrawLastSegment(view, dc, path, R2_NOTXORPEN);
  }
  STool::OnMouseMove(view, dc, flags, x, y);
}

void SToolSeg::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (EPath* path = Pending()) {
    DrawLastSegment(view, dc, path, R2_NOTXORPEN);  // the band gives way to the element
    if (GridSnapApplies(view)) {
      const CPoint p = SnapPoint(view, view->DevToDoc(x, y));
      path->m_points.back() = p;
      path->RecalcBounds(1);
    }
    // Cleared before the path is handed over, since the next press deletes whatever m_element
    // still holds.
    m_element = nullptr;
    CommitNewPath(view, path);
  }
  STool::OnLButtonUp(view, dc, flags, x, y);
}

// ---------------------------------------------------------------------------
// Segments continuing the selected path

void SToolSegFrom::DrawPreview(SView* view, CDC* dc) {
  if (!m_element || !dc) return;
  CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* old = dc->SelectObject(&pen);
  const int oldRop = dc->SetROP2(R2_NOTXORPEN);
  // Runs from m_start to m_end and not along the path's own last segment, because a continued path
  // gets its new point only at the release.
  const CPoint a = view->DocToDev(m_start.x, m_start.y), b = view->DocToDev(m_end.x, m_end.y);
  dc->MoveTo(a.x, a.y);
  dc->LineTo(b.x, b.y);
  dc->SetROP2(oldRop);
  dc->SelectObject(old);
}

CPoint SToolSegFrom::ApplyAngle(CPoint end) const {
  const CPoint S = m_start, P = m_before;
  const double sp = std::hypot(static_cast<double>(S.x - P.x), static_cast<double>(S.y - P.y));
  if (sp == 0) return end;
  const double se = std::hypot(static_cast<double>(end.x - S.x), static_cast<double>(end.y - S.y));
  // The pointer gives only the length; the direction is that of the previous segment turned by
  // m_angle degrees. With P (0, 0), S (100, 0) and end (130, 40), se is 50 and e2 is (150, 0),
  // which is then rotated about S. A path with a single point has no direction, so its end is
  // returned unchanged.
  const CPoint e2(S.x + static_cast<int>((S.x - P.x) * se / sp), S.y + static_cast<int>((S.y - P.y) * se / sp));
  CPoint out;
  SCalcul::RotatePoint(&out, S.x, S.y, e2.x, e2.y, m_angle * M_PI / 180.0);
  return out;
}

void SToolSegFrom::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonDown(view, dc, flags, x, y);
  m_scrolling = 0;
  const CPoint p = view->DevToDoc(x, y);
  SDoc* doc = view->GetDocument();
  EPath* path = doc ? AsPath(doc->GetTopSelectedPath()) : nullptr;
  m_newPath = 0;
  if (path && !path->m_points.empty()) {
    // The state is saved before the release appends to the path. From here m_element is the
    // document's own path and must not be deleted by the tool; only with m_newPath set does the
    // tool own it.
    doc->SaveElementForUndo(path, false, kUndoAddSegment, true);
    m_start = path->m_points.back();
    m_before = path->m_points.size() >= 2 ? path->m_points[path->m_points.size() - 2] : m_start;
    m_end = SnapPoint(view, p);
    if (m_angle != 0) m_end = ApplyAngle(m_end);
    m_element = path;
  } else {
    m_newPath = 1;
    const CPoint s = SnapPoint(view, p);
    EPath* fresh = NewOpenPath(s);
    fresh->m_kinds.push_back(kNodeLine);
    fresh->m_points.push_back(CPoint(s.x + 2, s.y + 2));
    fresh->Select(TRUE);
    m_element = fresh;
    m_start = s;
    m_before = s;
    m_end = fresh->m_points.back();
  }
  DrawPreview(view, dc);
}

void SToolSegFrom::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (m_element && !m_scrolling) {
    DrawPreview(view, dc);
    m_end = SnapPoint(view, view->DevToDoc(x, y));
    // Shift levels the line by copying one coordinate of the start. A typed angle is applied after
    // that and replaces the direction, keeping only the distance from m_start.
    if (flags & MK_SHIFT) {
      if (IsAngleNearVertical(m_start.x, m_start.y, m_end.x, m_end.y))
        m_end.x = m_start.x;
      else
        m_end.y = m_start.y;
    }
    if (m_angle != 0 && !m_newPath) m_end = ApplyAngle(m_end);
    DrawPreview(view, dc);
  }
  STool::OnMouseMove(view, dc, flags, x, y);
}

void SToolSegFrom::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (EPath* path = AsPath(m_element)) {
    // Erases the preview while m_element is still set; DrawPreview draws nothing without it, and
    // the line would stay on screen.
    DrawPreview(view, dc);
    SDoc* doc = view->GetDocument();
    m_element = nullptr;
    if (path->m_kinds.size() < 2 && !m_newPath) {
      // A continued path that has no segment: nothing to add to.
    } else if (path->m_kinds.size() < 2) {
      delete path;
    } else {
      if (m_newPath)
        path->m_points.back() = m_end;
      else
        path->AppendLinePoint(m_end.x, m_end.y);
      // The new end joins the end of another path within the snap tolerance
      // (a step of its own). A joined path keeps its outline: the grid no
      // longer moves its last point, which may now be the partner's far end.
      bool joined = false;
      // More than two nodes after the append means at least two segments. A continued path with a
      // single segment, like a new path, is not offered for joining.
      if (doc && !m_newPath && path->m_kinds.size() > 2 && SnapModeApplies(path))
        joined = SnapDroppedEnd(view, path, x, y);
      if (GridSnapApplies(view) && !joined && !path->m_erased) {
        path->m_points.back() = SnapPoint(view, view->DevToDoc(x, y));
        path->RecalcBounds(1);
      }
      path->RecalcBounds(1);
      path->Select(TRUE);
      if (m_newPath) {
        CRect b;
        path->GetBounds(&b, FALSE);
        // A new path must span more than 5 document units in width or height. A click on the spot
        // leaves its points at most 2 units apart, so it is discarded.
        if (std::abs(b.right - b.left) > 5 || std::abs(b.bottom - b.top) > 5)
          CommitNewPath(view, path);
        else
          delete path;
      } else {
        if (doc) doc->SetModified(TRUE);
        InvalidateElement(view, path);
        // A typed angle serves one continued segment; the next one follows the pointer again
        // unless another angle is given.
        m_angle = 0;
      }
    }
  }
  STool::OnLButtonUp(view, dc, flags, x, y);
}

void SToolSegFrom::OnLButtonDblClk(SView* view, CDC* dc, UINT flags, int x, int y) {
  // Calls the base press handler and not this class's own, so no further segment is begun.
  // m_element was emptied by the first release, and the release still to come adds nothing.
  STool::OnLButtonDown(view, dc, flags, x, y);
  SDoc* doc = view->GetDocument();
  SElem* path = doc ? doc->GetTopSelectedPath() : nullptr;
  if (!path) return;
  doc->SaveElementForUndo(path, false, kUndoAddSegment, true);
  path->CloseNodes();
  path->RecalcBounds(1);
  doc->SetModified(TRUE);
  InvalidateElement(view, path);
}

void SToolSegFrom::OnKeyUp(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) {
  if (key == VK_ESCAPE) {
    if (SDoc* doc = view->GetDocument()) {
      // With nothing selected, the next press starts a new path instead of continuing this one.
      doc->DeselectAll(view);
      view->InvalidateArea(nullptr, TRUE);
    }
  } else if (key == 'A') {
    // The prompt works on a copy, so cancelling it leaves the angle as it was.
    double angle = m_angle;
    if (g_askSegmentAngle && g_askSegmentAngle(angle)) m_angle = angle;
  }
  STool::OnKeyUp(view, dc, key, repeat, flags);
}

void SToolSegFrom::BeforeScroll(SView* view, CDC* dc) {
  // The preview is erased at the old scroll position and drawn again by AfterScroll at the new
  // one. The flag keeps mouse moves in between from drawing, which would upset the pairing.
  m_scrolling = 1;
  DrawPreview(view, dc);
}

void SToolSegFrom::AfterScroll(SView* view, CDC* dc) {
  DrawPreview(view, dc);
  m_scrolling = 0;
}

// ---------------------------------------------------------------------------
// Arc through three clicks

void SToolArc::RedrawBand(SView* view, CDC* dc) {
  if (m_phase == 1 && m_element) DrawLastSegment(view, dc, AsPath(m_element), R2_NOTXORPEN);
}

void SToolArc::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonDown(view, dc, flags, x, y);
  // The first press only records where the arc starts. The second fixes the point it passes
  // through, and the drag that follows gives its end.
  if (m_phase == 0) {
    m_first = CPoint(x, y);
    if (GridSnapApplies(view)) {
      const CPoint s = SnapPoint(view, view->DevToDoc(x, y));
      // Kept in client pixels like m_second, so a snapped point is converted back from document
      // units.
      m_first = view->DocToDev(s.x, s.y);
    }
    return;
  }
  delete m_element;
  m_element = nullptr;
  m_second = CPoint(x, y);
  const CPoint p1 = view->DevToDoc(m_first.x, m_first.y);
  EPath* path = NewOpenPath(p1);
  path->Select(TRUE);
  // The middle point equals the start: no arc until the pointer moves.
  m_element = path;
  DrawLastSegment(view, dc, path, R2_NOTXORPEN);
}

void SToolArc::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (m_phase == 1 && m_element) {
    EPath* path = AsPath(m_element);
    const CPoint m = view->DevToDoc(m_second.x, m_second.y);
    if (GridSnapApplies(view)) {
      const CPoint s = SnapPoint(view, view->DevToDoc(x, y));
      const CPoint d = view->DocToDev(s.x, s.y);
      // The client position itself is overwritten, so the base handler below receives the snapped
      // point too.
      x = d.x;
      y = d.y;
    }
    const CPoint e = view->DevToDoc(x, y);
    DrawLastSegment(view, dc, path, R2_NOTXORPEN);
    path->ContinueArc(m.x, m.y, e.x, e.y);
    DrawLastSegment(view, dc, path, R2_NOTXORPEN);
  }
  STool::OnMouseMove(view, dc, flags, x, y);
}

void SToolArc::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonUp(view, dc, flags, x, y);
  if (m_phase == 1 && m_element) {
    EPath* path = AsPath(m_element);
    m_element = nullptr;
    DrawLastSegment(view, dc, path, R2_NOTXORPEN);
    // A release without movement leaves only the start point: such a path
    // shows nothing and cannot be picked, so it is not added.
    if (path->m_kinds.size() < 2)
      delete path;
    else
      CommitNewPath(view, path);
  }
  // Flips at each release, whether or not an arc was added: 0 to 1 after the first click, back to
  // 0 after the second.
  m_phase = 1 - m_phase;
}

// ---------------------------------------------------------------------------
// Arcs continuing the selected path

void SToolArcFrom::RedrawBand(SView* view, CDC* dc) {
  if (m_phase == 1 && m_element) DrawLastSegment(view, dc, AsPath(m_element), R2_NOTXORPEN);
}

void SToolArcFrom::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonDown(view, dc, flags, x, y);
  if (m_phase == 0) {
    m_first = CPoint(x, y);
    if (GridSnapApplies(view)) {
      m_a = SnapPoint(view, view->DevToDoc(x, y));
      m_first = view->DocToDev(m_a.x, m_a.y);
    }
    return;
  }
  m_newPath = 0;
  m_second = CPoint(x, y);
  m_a = view->DevToDoc(m_first.x, m_first.y);
  m_b = view->DevToDoc(m_second.x, m_second.y);
  SDoc* doc = view->GetDocument();
  m_remembered = doc ? doc->GetTopSelectedPath() : nullptr;
  EPath* remembered = AsPath(m_remembered);
  // Continuing needs an end point to start from, so a selection that is not an EPath, or has no
  // points, is treated as no selection.
  if (!remembered || remembered->m_points.empty()) m_remembered = remembered = nullptr;
  m_newPath = 1;
  delete m_element;
  // The preview lives on a temporary path starting at the selected path's last point, so the
  // document's path stays unchanged until the release.
  EPath* temp = NewOpenPath(remembered ? remembered->m_points.back() : m_a);
  if (remembered) m_newPath = 0;
  temp->Select(TRUE);
  // Before any movement the arc runs through the first click to the second press. It is left out
  // when the first click is also the start, as in a new path.
  if (temp->m_points.back() != m_a) temp->AppendArc(m_a.x, m_a.y, m_b.x, m_b.y);
  m_element = temp;
  DrawLastSegment(view, dc, temp, R2_NOTXORPEN);
}

void SToolArcFrom::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (m_phase == 1 && m_element) {
    EPath* temp = AsPath(m_element);
    // From the first move on, the second press is the middle point and the pointer the end. Both
    // are kept in members because the release appends the same arc to the selected path.
    m_a = view->DevToDoc(m_second.x, m_second.y);
    m_b = SnapPoint(view, view->DevToDoc(x, y));
    DrawLastSegment(view, dc, temp, R2_NOTXORPEN);
    temp->ContinueArc(m_a.x, m_a.y, m_b.x, m_b.y);
    DrawLastSegment(view, dc, temp, R2_NOTXORPEN);
  }
  STool::OnMouseMove(view, dc, flags, x, y);
}

void SToolArcFrom::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonUp(view, dc, flags, x, y);
  if (m_phase == 1 && m_element) {
    EPath* temp = AsPath(m_element);
    m_element = nullptr;
    DrawLastSegment(view, dc, temp, R2_NOTXORPEN);
    SDoc* doc = view->GetDocument();
    if (temp->m_kinds.size() < 2) {
      delete temp;
    } else if (m_newPath) {
      CommitNewPath(view, temp);
    } else {
      delete temp;
      EPath* remembered = AsPath(m_remembered);
      // Checked again here because the path may have left the drawing since the press. In that
      // case the arc is dropped without an undo record.
      if (remembered && IsInDocument(doc, remembered)) {
        // The continued path gets its own undo step, like a continued segment.
        doc->SaveElementForUndo(remembered, false, kUndoAddArc, true);
        remembered->AppendArc(m_a.x, m_a.y, m_b.x, m_b.y);
        remembered->RecalcBounds(1);
        doc->SetModified(TRUE);
        InvalidateElement(view, remembered);
      }
    }
  }
  m_phase = 1 - m_phase;
}

void SToolArcFrom::OnLButtonDblClk(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonDown(view, dc, flags, x, y);
  const CPoint p = view->DevToDoc(x, y);
  SDoc* doc = view->GetDocument();
  EPath* remembered = AsPath(m_remembered);
  if (remembered && IsInDocument(doc, remembered)) {
    doc->SaveElementForUndo(remembered, false, kUndoAddArc, true);
    doc->DeselectAll(view);
    remembered->CloseWithArc(p.x, p.y);
    remembered->RecalcBounds(1);
    doc->SetModified(TRUE);
    InvalidateElement(view, remembered);
  }
  delete m_element;
  m_element = nullptr;
  // The release that ends the double-click computes 1 - m_phase, so 1 here brings the tool back to
  // waiting for a first click. With m_element deleted, that release adds no arc.
  m_phase = 1;
}

void SToolArcFrom::OnKeyUp(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) {
  if (key == VK_ESCAPE) {
    // Erased before the path is deleted, since the band is drawn from its nodes. Setting m_phase
    // to 0 then gives up the first click as well.
    if (m_element) DrawLastSegment(view, dc, AsPath(m_element), R2_NOTXORPEN);
    if (SDoc* doc = view->GetDocument()) doc->DeselectAll(view);
    view->InvalidateArea(nullptr, TRUE);
    m_phase = 0;
    delete m_element;
    m_element = nullptr;
    m_newPath = 0;
  }
  STool::OnKeyUp(view, dc, key, repeat, flags);
}

// ---------------------------------------------------------------------------
// Cutting line

LineCutOperations& GetLineCutOperations() {
  // One shared set of callbacks for the whole program. Each use in this tool tests its callback
  // first, so one that is not set is simply skipped.
  static LineCutOperations ops;
  return ops;
}

EPath* SToolCiseauFerme::Pending() const { return AsPath(m_element); }

void SToolCiseauFerme::Deactivate(SView*, CDC*) {
  const LineCutOperations& ops = GetLineCutOperations();
  if (ops.deactivated) ops.deactivated();
}

void SToolCiseauFerme::RedrawBand(SView* view, CDC* dc) {
  if (EPath* p = Pending()) DrawLastSegment(view, dc, p, R2_NOTXORPEN);
}

void SToolCiseauFerme::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonDown(view, dc, flags, x, y);
  StartSegmentBand(view, dc, m_element, x, y);
}

void SToolCiseauFerme::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (EPath* path = Pending()) {
    CPoint p = view->DevToDoc(x, y);
    // With m_superWeed the band follows the raw pointer position and is constrained whether or not
    // Shift is held.
    if (!m_superWeed) p = SnapPoint(view, p);
    DrawLastSegment(view, dc, path, R2_NOTXORPEN);
    const BOOL constrain = ((flags & MK_SHIFT) || m_superWeed) ? TRUE : (view->m_orthogonal ? TRUE : FALSE);
    path->MoveLastPoint(p.x, p.y, constrain);
    DrawLastSegment(view, dc, path, R2_NOTXORPEN);
  }
  STool::OnMouseMove(view, dc, flags, x, y);
}

void SToolCiseauFerme::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (EPath* path = Pending()) {
    DrawLastSegment(view, dc, path, R2_NOTXORPEN);
    m_element = nullptr;
    if (GridSnapApplies(view)) {
      path->m_points.back() = SnapPoint(view, view->DevToDoc(x, y));
      path->RecalcBounds(1);
    }
    // The two ends are copied out before the path is deleted. The path served only as a band and
    // never enters the document.
    const CPoint p0 = path->m_points.front(), p1 = path->m_points.back();
    delete path;
    if (SDoc* doc = view->GetDocument()) {
      // The area of the old selection is invalidated while there still is one, then the selection
      // is cleared before the cut runs.
      doc->InvalidateSelectionArea(view);
      doc->DeselectAll(view);
    }
    const LineCutOperations& ops = GetLineCutOperations();
    // m_bridge takes precedence over m_superWeed, and the plain cut runs only when neither is set.
    // A mode whose callback is missing does nothing and does not fall back to the plain cut.
    if (m_bridge) {
      if (ops.cutBridge) ops.cutBridge(view, dc, p0, p1, 0);
    } else if (m_superWeed) {
      if (ops.superWeed) ops.superWeed(view, dc, p0, p1);
    } else if (ops.cutAlongLine) {
      ops.cutAlongLine(view, dc, p0, p1, 0);
    }
  }
  STool::OnLButtonUp(view, dc, flags, x, y);
}
