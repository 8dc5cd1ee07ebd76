/*
 * Copies chosen properties from one element to the selected ones when the button is released. The
 * element under the pointer is the source; each target is saved for undo, changed and measured
 * again, and the tool then gives way to the selection tool, even if nothing was copied. m_choice
 * says which properties go across, and it changes only when the installed chooser confirms.
 */
#include "tools/tool_copyprop.h"

#include "color/gradient.h"
#include "document/doc.h"
#include "elements/elem.h"
#include "elements/shape.h"
#include "view/view.h"

namespace {

SToolCopyPropri::Chooser& TheChooser() {
  static SToolCopyPropri::Chooser chooser;
  return chooser;
}

SToolCopyPropri::TextCopier& TheTextCopier() {
  static SToolCopyPropri::TextCopier copier;
  return copier;
}

// Elements that neither give nor take properties.
bool Excluded(SElem* e) { return e->IsBitmap() || e->IsDimensionLines() || e->IsTemplate(); }

CRect BoundsWithPen(SElem* e) {
  CRect r;
  e->GetBounds(&r, TRUE);
  r.NormalizeRect();
  return r;
}

void CopyFill(SElem* source, SElem* target) {
  auto* from = dynamic_cast<EShape*>(source);
  auto* to = dynamic_cast<EShape*>(target);
  // Fill mode 1 without a gradient object counts as a plain fill, so the brush is copied and the
  // target's mode goes to 0.
  const bool gradient = from && from->m_fillMode == 1 && from->m_gradient;
  if (to) {
    if (to->m_fillMode == 1) to->SetGradient(nullptr);
    to->m_fillMode = from ? from->m_fillMode : 0;
  }
  if (!gradient) {
    if (to) to->m_fillMode = 0;
    target->SetBrushColor(source->GetBrushColor(), 0);
    target->SetBrushStyle(source->GetBrushStyle(), 0);
    return;
  }
  if (!to) return;
  // The source's m_gradientRect is taken over as it is, not refitted to the target's bounds.
  to->m_gradientRect = from->m_gradientRect;
  to->m_ownGradientRect = from->m_ownGradientRect;
  to->SetGradient(from->m_gradient->Clone());
  to->m_fillMode = 1;
}

}  // namespace

void SToolCopyPropri::SetChooser(Chooser chooser) { TheChooser() = std::move(chooser); }
void SToolCopyPropri::SetTextCopier(TextCopier copier) { TheTextCopier() = std::move(copier); }

bool SToolCopyPropri::ChooseProperties() {
  if (!TheChooser()) return false;
  Choice c = m_choice;
  if (!TheChooser()(c)) return false;
  m_choice = c;
  return true;
}

void SToolCopyPropri::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (doc == nullptr) {
    STool::OnLButtonUp(view, dc, flags, x, y);
    return;
  }
  SElem* source = nullptr;
  // Searched from the end of the list. A picture cannot be the source, though the loop below
  // accepts one as a target.
  for (auto it = doc->m_elements.rbegin(); it != doc->m_elements.rend(); ++it) {
    SElem* e = *it;
    if (e->m_erased || Excluded(e) || e->IsPicture()) continue;
    if (e->HitTest(view, x, y, 0)) {
      source = e;
      break;
    }
  }
  CRect repaint(0, 0, 0, 0);
  auto unite = [&repaint](const CRect& r) {
    if (repaint.IsRectEmpty())
      repaint = r;
    else
      repaint.UnionRect(repaint, r);
  };
  // It has two uses: only the first save opens the undo step, and a false value at the end means
  // the document was modified.
  bool first = true;
  if (source) {
    for (auto it = doc->m_elements.rbegin(); it != doc->m_elements.rend(); ++it) {
      SElem* target = *it;
      if (target->m_erased || !target->IsSelected() || Excluded(target) || target == source) continue;
      doc->SaveElementForUndo(target, false, IDS_UNDO_COPY_PROPERTIES, first);
      first = false;
      // Measured before and after the change, since a new pen width alters the painted area and
      // the repaint must cover the old edges too.
      unite(BoundsWithPen(target));
      if (m_choice.penColor) target->SetPenColor(source->GetPenColor(), 0);
      if (m_choice.pen) {
        target->SetPenWidth(source->GetPenWidth(), 0);
        target->SetPenStyle(source->GetPenStyle(), 0);
      }
      if (m_choice.fill) CopyFill(source, target);
      if (m_choice.text && TheTextCopier() && source->IsTextLine() && target->IsTextLine())
        TheTextCopier()(view, dc, source, target);
      target->RecalcBounds(1);
      unite(BoundsWithPen(target));
    }
  }
  STool::OnLButtonUp(view, dc, flags, x, y);
  SetCurrentTool(view, dc, kToolSel, TRUE);
  if (!first) doc->SetModified(TRUE);
  view->RebuildTracker();
  if (!repaint.IsRectEmpty()) doc->InvalidateDocRect(view, repaint.left, repaint.top, repaint.right, repaint.bottom);
}
