/*
 * Runs the gestures that join, separate or straighten parts of paths. SToolEndsInRect tracks a
 * rubber rectangle from press to release and passes it, in client pixels, to Apply, where SToolSnp
 * and SToolUns call their own document method; SToolVtH acts on the press point alone. A release
 * also sends a one-shot tool back to point editing.
 */
#include "tools/tool_snap.h"

#include "document/doc.h"
#include "tools/tool_man.h"
#include "view/view.h"

namespace {

// After a one-use gesture, back to point editing.
void BackToPointEditing(SView* view, CDC* dc, bool& oneShot) {
  if (!oneShot) return;
  oneShot = false;
  SetCurrentTool(view, dc, kToolMan, TRUE);
}

}  // namespace

void SToolEndsInRect::DrawBand(SView* view, CDC* dc) {
  if (!view || !dc || !m_band) return;
  const CPoint d = view->DocToDev(Tools().downPoint.x, Tools().downPoint.y);
  PrepareXorDC(view, dc);
  DrawXorRect(dc, d.x, d.y, m_end.x, m_end.y);
}

void SToolEndsInRect::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonDown(view, dc, flags, x, y);
  m_band = false;
  m_pressed = true;
}

void SToolEndsInRect::OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) {
  if (key == VK_ESCAPE && m_pressed) {
    DrawBand(view, dc);
    m_band = false;
    m_pressed = false;
    return;
  }
  STool::OnKeyDown(view, dc, key, repeat, flags);
}

void SToolEndsInRect::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if ((flags & MK_LBUTTON) && m_pressed && Tools().rubberPen) {
    // Erases at the old m_end; on the first move m_band is still false and nothing is drawn.
    DrawBand(view, dc);
    m_end = CPoint(x, y);
    m_band = true;
    DrawBand(view, dc);
  }
  STool::OnMouseMove(view, dc, flags, x, y);
}

void SToolEndsInRect::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  // Read before m_pressed is cleared; after Escape it is false and Apply is not called.
  const bool gesture = m_pressed && Tools().rubberPen != nullptr;
  DrawBand(view, dc);
  m_band = false;
  m_pressed = false;
  if (gesture && view && view->GetDocument()) {
    const CPoint d = view->DocToDev(Tools().downPoint.x, Tools().downPoint.y);
    CRect r(d.x, d.y, x, y);
    // Sorted, since the drag can go any way. A press at (10, 10) released at (12, 13) is under 6
    // pixels both ways and becomes (9, 10) to (15, 16).
    r.NormalizeRect();
    // A click without a drag still covers the few pixels around it.
    if (r.Width() < 6 && r.Height() < 6) r = CRect(x - 3, y - 3, x + 3, y + 3);
    if (Apply(view, r)) view->InvalidateArea(nullptr, TRUE);
  }
  STool::OnLButtonUp(view, dc, flags, x, y);
  BackToPointEditing(view, dc, m_oneShot);
}

int SToolSnp::Apply(SView* view, const CRect& r) {
  return view->GetDocument()->JoinEndsInRect(view, r.left, r.top, r.right, r.bottom);
}

int SToolUns::Apply(SView* view, const CRect& r) {
  return view->GetDocument()->SplitPathInRect(view, r.left, r.top, r.right, r.bottom);
}

void SToolVtH::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  const bool gesture = Tools().rubberPen != nullptr;
  STool::OnLButtonUp(view, dc, flags, x, y);
  if (gesture && view && view->GetDocument()) {
    const CPoint d = view->DocToDev(Tools().downPoint.x, Tools().downPoint.y);
    if (view->GetDocument()->StraightenSegmentAt(view, dc, d.x, d.y)) view->InvalidateArea(nullptr, TRUE);
  }
  BackToPointEditing(view, dc, m_oneShot);
}
