// The colouring click: the innermost element under a point takes the
// current brush, in one undo step.

#include "color/pen_defaults.h"
#include "document/doc.h"
#include "document/doc_util.h"
#include "geometry/scalcul.h"

using docutil::BoundsOf;

SElem* SDoc::FillAtPoint(DocView* view, int x, int y, bool* bitmapHit) {
  if (bitmapHit) *bitmapHit = false;
  SElem* held = nullptr;
  CRect heldBounds;
  for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
    SElem* e = *it;
    if (e->m_erased || !e->ContainsPoint(view, x, y)) continue;
    if (e->IsBitmap()) {
      // A picture takes the click even under a shape; its own fill tool
      // colours it.
      if (bitmapHit) *bitmapHit = true;
      return e;
    }
    const CRect b = BoundsOf(e, false);
    if (held == nullptr ||
        SCalcul::RectInsideRect(b.left, b.top, b.right, b.bottom, heldBounds.left, heldBounds.top, heldBounds.right,
                                heldBounds.bottom)) {
      held = e;
      heldBounds = b;
    }
  }
  if (held == nullptr || held->IsLocked()) return nullptr;
  const CRect before = BoundsOf(held, true);
  SaveElementForUndo(held, false, IDS_UNDO_PAINTING, true);
  held->SetBrushColor(CurrentBrush.lbColor, 0);
  held->SetBrushStyle(static_cast<int>(CurrentBrush.lbStyle), 0);
  DeselectAll(view);
  held->Select(TRUE);
  AddSelectionKind(held);
  if (held->IsOpenPath()) held->CloseNodes();
  held->RecalcBounds(1);
  const CRect after = docutil::UniteSkipNull(before, BoundsOf(held, true));
  InvalidateDocRect(view, after.left, after.top, after.right, after.bottom);
  SetModified(TRUE);
  return held;
}
