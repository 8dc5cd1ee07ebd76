/*
 * Applies the global pen and brush settings to the targets in a view's document and reads
 * attributes back from the selection. Most setters copy the current value, then pass ForTargets a
 * change and a test for elements that still need it; ForTargets records undo, applies the change
 * and returns the area touched. Some setters repaint that area themselves, the others return it
 * for the caller to repaint. The colour and pen-rescale queries, SetPenRescale and SetPageColor
 * bypass ForTargets and walk the document or set fields directly.
 */
#include "view/selection_attributes.h"

#include <algorithm>
#include <functional>

#include "color/pen_defaults.h"
#include "document/doc.h"
#include "elements/shape.h"
#include "raster/bitmap.h"
#include "raster/picture.h"
#include "tools/tool.h"
#include "view/view.h"

namespace {

// Null means the built-in operations are used. The object is not owned, so it must stay alive
// until another pointer is set.
SelectionAttributes* g_attributes = nullptr;

// Erased elements can still be in the document's list, so they are ruled out before the selection
// is looked at. An element being edited but not selected counts only while kToolTex is the current
// tool.
bool IsTarget(SElem* e) {
  if (e->m_erased || e->IsBitmap()) return false;
  if (e->IsSelected()) return true;
  return e->m_editing && GetCurrentToolId() == kToolTex;
}

CRect BoundsOf(SElem* e, bool withPen) {
  CRect r;
  e->GetBounds(&r, withPen ? TRUE : FALSE);
  return r;
}

// Union in element layout (left, bottom, right, top in the four slots).
void Grow(CRect& area, const CRect& r, bool& any) {
  if (!any) {
    area = r;
    any = true;
    return;
  }
  area.left = std::min(area.left, r.left);
  area.top = std::min(area.top, r.top);
  area.right = std::max(area.right, r.right);
  area.bottom = std::max(area.bottom, r.bottom);
}

// Records each target for undo under one label (the first starts a step),
// applies the change, and answers the union of the targets' bounds after it.
// Targets that already hold the value (differs answers false) are left out,
// so that an action that changes nothing leaves no undo step behind.
CRect ForTargets(SView& view, UINT label, bool undo, bool withPen, const std::function<void(SElem*)>& change,
                 bool beforeToo = false, const std::function<bool(SElem*)>& differs = nullptr) {
  SDoc* doc = view.GetDocument();
  CRect area;
  bool any = false;
  if (!doc) return area;
  bool first = true;
  for (SElem* e : doc->m_elements) {
    if (!IsTarget(e)) continue;
    if (differs && !differs(e)) continue;
    if (undo) {
      // The element must be saved before change runs, or undo would hold the new value. With three
      // elements changed, first is true, false, false, which keeps them in one step.
      doc->SaveElementForUndo(e, false, label, first);
      first = false;
    }
    // Needed when a change can shrink an element: the bounds taken afterwards would miss the strip
    // it no longer covers.
    if (beforeToo) Grow(area, BoundsOf(e, withPen), any);
    change(e);
    Grow(area, BoundsOf(e, withPen), any);
  }
  // any is set only when an element passed both tests, so an action without effect does not mark
  // the document modified.
  if (any) doc->SetModified(TRUE);
  return area;
}

void Repaint(SView& view, const CRect& area) {
  if (SDoc* doc = view.GetDocument()) doc->InvalidateDocRect(&view, area.left, area.top, area.right, area.bottom);
}

}  // namespace

SelectionAttributes& GetSelectionAttributes() {
  static SelectionAttributes builtIn;
  return g_attributes ? *g_attributes : builtIn;
}

void SetSelectionAttributes(SelectionAttributes* attributes) { g_attributes = attributes; }

namespace {
// Lets the fill setters treat such a shape as different even when its stored brush colour or style
// already equals the new one; otherwise the setter would be skipped and the fill mode left as it
// was.
bool GradientFilled(SElem* e) {
  auto* shape = dynamic_cast<EShape*>(e);
  return shape && shape->m_fillMode == 1;
}
}  // namespace

void SelectionAttributes::ApplyBrushColor(SView& view) {
  const COLORREF c = CurrentBrush.lbColor;
  Repaint(view, ForTargets(
                    view, IDS_UNDO_COLOR, true, true, [c](SElem* e) { e->SetBrushColor(c, 1); }, false,
                    [c](SElem* e) { return e->GetBrushColor() != c || GradientFilled(e); }));
}

void SelectionAttributes::ApplyBrushColorAndStyle(SView& view, int style) {
  const COLORREF c = CurrentBrush.lbColor;
  const auto colourDiffers = [c](SElem* e) { return e->GetBrushColor() != c || GradientFilled(e); };
  Repaint(view, ForTargets(
                    view, IDS_UNDO_COLOR, true, true,
                    [c, style, colourDiffers](SElem* e) {
                      if (colourDiffers(e)) e->SetBrushColor(c, 1);
                      // The style is read after the colour has been set, so the comparison sees
                      // whatever SetBrushColor left behind.
                      if (e->GetBrushStyle() != style) e->SetBrushStyle(style, 0);
                    },
                    false, [style, colourDiffers](SElem* e) { return colourDiffers(e) || e->GetBrushStyle() != style; }));
}

void SelectionAttributes::ApplyPenColor(SView& view) {
  const COLORREF c = CurrentPen.lopnColor;
  const int sel = GetCurrentToolId() == kToolSel ? 1 : 0;
  // An element without a pen counts as different even if its stored pen colour already matches, so
  // picking that same colour still reaches SetPenColor.
  Repaint(view, ForTargets(
                    view, IDS_UNDO_COLOR, true, true, [c, sel](SElem* e) { e->SetPenColor(c, sel); }, false,
                    [c](SElem* e) { return e->GetPenColor() != c || e->HasNoPen(); }));
}

CRect SelectionAttributes::SetPenStyle(SView& view) {
  const int style = static_cast<int>(CurrentPen.lopnStyle);
  CRect r = ForTargets(
      view, IDS_UNDO_PEN_STYLE, true, false, [style](SElem* e) { e->SetPenStyle(style, e->m_editing); }, false,
      [style](SElem* e) { return e->GetPenStyle() != style; });
  r.NormalizeRect();
  return r;
}

CRect SelectionAttributes::ApplyBrushStyle(SView& view, int style) {
  return ForTargets(
      view, IDS_UNDO_BRUSH_STYLE, true, false, [style](SElem* e) { e->SetBrushStyle(style, 0); }, false,
      [style](SElem* e) { return e->GetBrushStyle() != style || GradientFilled(e); });
}

// Asks for the bounds before the change as well: going from width 10 to 2, the old outline reaches
// further out than the new one and has to be repainted too.
CRect SelectionAttributes::ApplyPenWidth(SView& view) {
  const int width = static_cast<int>(CurrentPen.lopnWidth.x);
  CRect r = ForTargets(
      view, IDS_UNDO_PEN_WIDTH, true, true, [width](SElem* e) { e->SetPenWidth(width, 0); }, true,
      [width](SElem* e) { return e->GetPenWidth() != width; });
  r.NormalizeRect();
  return r;
}

// The line attributes are document changes like any other: one undo step
// per change (elements already holding the value are left out, so a click
// that changes nothing leaves no step) and the drawing is marked modified.
CRect SelectionAttributes::ApplyBrushHatch(SView& view) {
  const int hatch = static_cast<int>(CurrentBrush.lbHatch);
  return ForTargets(
      view, IDS_UNDO_BRUSH_STYLE, true, true, [hatch](SElem* e) { e->SetBrushHatch(hatch, 0); }, false,
      [hatch](SElem* e) { return !e->IsDimensionLines() && e->GetBrushHatch() != hatch; });
}

CRect SelectionAttributes::ApplyLineCap(SView& view) {
  const int cap = PenPanelCap;
  return ForTargets(
      view, IDS_UNDO_PEN_STYLE, true, true, [cap](SElem* e) { e->SetLineCap(cap); }, false,
      [cap](SElem* e) { return !e->IsDimensionLines() && e->GetLineCap() != cap; });
}

CRect SelectionAttributes::ApplyLineJoin(SView& view) {
  const int join = PenPanelJoin;
  return ForTargets(
      view, IDS_UNDO_PEN_STYLE, true, true, [join](SElem* e) { e->SetLineJoin(join); }, false,
      [join](SElem* e) { return !e->IsDimensionLines() && e->GetLineJoin() != join; });
}

CRect SelectionAttributes::ApplyMiterLimit(SView& view) {
  const float limit = PenPanelMiterLimit;
  return ForTargets(
      view, IDS_UNDO_PEN_STYLE, true, true, [limit](SElem* e) { e->SetMiterLimit(limit); }, false,
      [limit](SElem* e) { return !e->IsDimensionLines() && e->GetMiterLimit() != limit; });
}

namespace {
// Groups are walked down to their members, while ForTargets saves only the group itself for undo.
// A member whose fill is missing or equals the page colour keeps its outline.
void OutlineFromFill(SElem* e, COLORREF page) {
  if (e->IsPicture()) {
    for (SElem* child : static_cast<EPicture*>(e)->m_children) OutlineFromFill(child, page);
    return;
  }
  const COLORREF fill = e->GetBrushColor();
  if (fill != page && !e->HasNoFill()) {
    e->SetPenStyle(0, 0);
    e->SetPenColor(fill, 0);
  }
}

void FillFromOutline(SElem* e, COLORREF page) {
  if (e->IsPicture()) {
    for (SElem* child : static_cast<EPicture*>(e)->m_children) FillFromOutline(child, page);
    return;
  }
  const COLORREF pen = e->GetPenColor();
  if (pen != page && !e->HasNoPen()) {
    e->SetBrushStyle(0, 0);
    e->SetBrushColor(pen, 1);
  }
}
}  // namespace

void SelectionAttributes::FillColorToPenColor(SView& view) {
  const COLORREF page = view.GetDocument() ? view.GetDocument()->m_pageColor : view.m_pageColor;
  Repaint(view, ForTargets(view, IDS_UNDO_COLOR, true, true, [page](SElem* e) { OutlineFromFill(e, page); }));
}

void SelectionAttributes::PenColorToFillColor(SView& view) {
  const COLORREF page = view.GetDocument() ? view.GetDocument()->m_pageColor : view.m_pageColor;
  Repaint(view, ForTargets(view, IDS_UNDO_COLOR, true, true, [page](SElem* e) { FillFromOutline(e, page); }));
}

// Colours come out in the order first met, without repeats: fills red, red, blue with both flags
// off for outlines give red, blue. Unlike the setters, this includes selected bitmaps.
std::vector<COLORREF> SelectionAttributes::CollectSelectionColors(SView& view, bool fills, bool outlines) {
  std::vector<COLORREF> out;
  auto add = [&out](COLORREF c) {
    if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  };
  // A std::function rather than auto, because the lambda has to call itself for nested groups.
  std::function<void(SElem*)> visit = [&](SElem* e) {
    if (e->IsPicture()) {
      for (SElem* child : static_cast<EPicture*>(e)->m_children) visit(child);
      return;
    }
    if (e->IsBitmap()) {
      const auto* image = static_cast<EBitmap*>(e)->m_pImage;
      // Only images of up to 8 bits per pixel are indexed through a palette. Its whole table is
      // added, whatever fills and outlines say.
      if (image && image->m_bitmap.IsAllocated() && image->m_bitmap.BitsPerPixel() <= 8)
        for (const RGBQUAD& q : image->m_bitmap.Palette()) add(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
      return;
    }
    if (fills && !e->HasNoFill()) add(e->GetBrushColor());
    if (outlines && !e->HasNoPen()) add(e->GetPenColor());
  };
  if (SDoc* doc = view.GetDocument())
    for (SElem* e : doc->m_elements)
      if (!e->m_erased && e->IsSelected()) visit(e);
  return out;
}

// Answers 1 only if every selected element has the flag. The walk stops at the first one without
// it, so flags 1, 0, 1 return 0 with a count of 2, not 3.
int SelectionAttributes::GetPenRescale(SView& view, int* count) {
  int result = PenRescaleSetting;
  if (count) *count = 0;
  SDoc* doc = view.GetDocument();
  if (!doc) return result;
  for (SElem* e : doc->m_elements) {
    if (e->m_erased || !e->IsSelected()) continue;
    if (count) ++*count;
    if (!e->GetPenRescale()) return 0;
    result = 1;
  }
  return result;
}

void SelectionAttributes::SetPenRescale(SView& view, int flag) {
  if (SDoc* doc = view.GetDocument())
    for (SElem* e : doc->m_elements)
      if (!e->m_erased && e->IsSelected()) e->SetPenRescale(flag);
}

// Both copies are set because the outline and fill exchanges read the document's page colour and
// fall back to the view's only when there is no document.
void SelectionAttributes::SetPageColor(SView& view, COLORREF color) {
  view.m_pageColor = color;
  if (SDoc* doc = view.GetDocument()) doc->m_pageColor = color;
  view.InvalidateArea(nullptr, TRUE);
}
