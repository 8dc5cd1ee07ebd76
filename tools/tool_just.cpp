#include "tools/tool_just.h"

#include "document/doc.h"
#include "elements/elem.h"
#include "view/view.h"

void SToolJust::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonUp(view, dc, flags, x, y);
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (doc == nullptr) return;
  const CPoint p = view->DevToDoc(x, y);
  int vertical = -1, horizontal = -1;
  view->Host().HitTestGuides(p.x, p.y, m_scaleX, m_scaleY, &vertical, &horizontal);
  if (vertical < 0 && horizontal < 0) return;  // not on a guide: the tool stays
  int guideX = -1, guideY = -1;
  view->Host().GetGuidePositions(vertical, horizontal, &guideX, &guideY);
  CRect repaint(0, 0, 0, 0);
  bool first = true;
  auto unite = [&repaint](CRect r) {
    r.NormalizeRect();
    if (repaint.IsRectEmpty())
      repaint = r;
    else
      repaint.UnionRect(repaint, r);
  };
  for (SElem* e : doc->m_elements) {
    if (e->m_erased || !e->IsSelected()) continue;
    CRect withPen, bounds;
    e->GetBounds(&withPen, TRUE);
    e->GetBounds(&bounds, FALSE);
    bounds.NormalizeRect();
    // Right side (largest x) on the vertical guide, lower side (smallest y)
    // on the horizontal guide.
    const int dx = vertical >= 0 ? guideX - bounds.right : 0;
    const int dy = horizontal >= 0 ? guideY - bounds.top : 0;
    if (dx == 0 && dy == 0) continue;
    unite(withPen);
    doc->SaveElementForUndo(e, false, IDS_UNDO_ALIGN, first);
    first = false;
    e->Move(bounds.left, bounds.top, bounds.left + dx, bounds.top + dy);
    e->RecalcBounds(1);
    e->GetBounds(&withPen, TRUE);
    unite(withPen);
  }
  // The selection tool comes back, its tracker round the moved selection.
  SetCurrentTool(view, dc, kToolSel, TRUE);
  view->RemoveTracker();
  if (!first) {
    doc->SetModifiedFlag(TRUE);
    doc->InvalidateDocRect(view, repaint.left, repaint.top, repaint.right, repaint.bottom);
  }
  view->RebuildTracker();
}
