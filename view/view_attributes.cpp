// The view's part of the colour and pen panels: the pending attributes they
// set and their application to the selection, the pen style and width, the
// line attributes, and the preview colour matching of their windows.
#include "color/pen_defaults.h"
#include "document/doc.h"
#include "tools/tool.h"
#include "view/selection_attributes.h"
#include "view/view.h"

namespace {
void RepaintDoc(SView& view, const CRect& area) {
  if (SDoc* doc = view.GetDocument()) doc->InvalidateDocRect(&view, area.left, area.top, area.right, area.bottom);
}

// After a line attribute change the union of the changed elements, with pen,
// grown by 100 pixels, is repainted.
void RepaintGrown(SView& view, CRect area) {
  if (area.IsRectNull()) return;
  CRect device = view.DocToDevRect(area.left, area.top, area.right, area.bottom);
  device.NormalizeRect();
  device.InflateRect(100, 100);
  view.InvalidateArea(&device, TRUE);
}
}  // namespace

void SView::ApplyPendingAttributes() {
  if (m_cutPanel) return;
  // The colours go to the drawing as the user drew it.
  if (m_pendingBrushColor || m_pendingPenColor || m_pendingPenStyle || m_pendingBrushStyle) BeforePanelChange();
  SelectionAttributes& ops = GetSelectionAttributes();
  if (m_pendingBrushColor && m_pendingBrushStyle) {
    // A swatch clicked for the fill: colour and style in one step.
    m_pendingBrushColor = m_pendingBrushStyle = 0;
    ops.ApplyBrushColorAndStyle(*this, static_cast<int>(CurrentBrush.lbStyle));
  }
  if (m_pendingBrushColor) {
    m_pendingBrushColor = 0;
    ops.ApplyBrushColor(*this);
  }
  if (m_pendingPenColor) {
    m_pendingPenColor = 0;
    ops.ApplyPenColor(*this);
  }
  if (m_pendingPenStyle) {
    m_pendingPenStyle = 0;
    RepaintDoc(*this, ops.SetPenStyle(*this));
  }
  if (m_pendingBrushStyle) {
    m_pendingBrushStyle = 0;
    CRect area = ops.ApplyBrushStyle(*this, static_cast<int>(CurrentBrush.lbStyle));
    area.NormalizeRect();
    RepaintDoc(*this, area);
  }
  if (GetCurrentToolId() == kToolTex) m_host->SetFocus();
}

// The pen panel's and the palette's line attributes, as the user drew the
// selection too.
void SView::ApplyPenStyle() {
  BeforePanelChange();
  RepaintDoc(*this, GetSelectionAttributes().SetPenStyle(*this));
}

void SView::ApplyPenWidth() {
  BeforePanelChange();
  const CRect area = GetSelectionAttributes().ApplyPenWidth(*this);
  if (!area.IsRectEmpty()) RepaintDoc(*this, area);
}

void SView::ApplyBrushHatch() {
  BeforePanelChange();
  RepaintGrown(*this, GetSelectionAttributes().ApplyBrushHatch(*this));
}

void SView::ApplyLineCap() {
  BeforePanelChange();
  RepaintGrown(*this, GetSelectionAttributes().ApplyLineCap(*this));
}

void SView::ApplyLineJoin() {
  BeforePanelChange();
  RepaintGrown(*this, GetSelectionAttributes().ApplyLineJoin(*this));
}

void SView::ApplyMiterLimit() {
  BeforePanelChange();
  RepaintGrown(*this, GetSelectionAttributes().ApplyMiterLimit(*this));
}
