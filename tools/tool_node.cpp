#include "tools/tool_node.h"

#include <memory>

#include "document/doc.h"
#include "path/path.h"
#include "view/view.h"

namespace {
constexpr UINT kUndoMovePoint = 2433;
}

void SMoveStart::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  auto* path = doc ? dynamic_cast<EPath*>(doc->HitTestElementFromTop(view, x, y)) : nullptr;
  if (path && !path->IsLocked()) {
    const int node = path->m_curNode;
    // Only a change is recorded: the step is taken on a copy first.
    EPath trial;
    trial.m_kinds = path->m_kinds;
    trial.m_points = path->m_points;
    trial.m_closed = path->m_closed;
    trial.MoveStartToNode(node);
    if (trial.m_kinds != path->m_kinds || trial.m_points != path->m_points) {
      doc->SaveElementForUndo(path, false, kUndoMovePoint, true);
      path->MoveStartToNode(node);
      path->RecalcBounds(1);
      CRect b;
      path->GetBounds(&b, TRUE);
      CRect d = view->DocToDevRect(b.left, b.top, b.right, b.bottom);
      d.NormalizeRect();
      d.InflateRect(6, 6);
      view->InvalidateArea(&d, TRUE);
    }
  }
  STool::OnLButtonUp(view, dc, flags, x, y);
}
