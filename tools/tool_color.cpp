/*
 * Puts gradients and fills on elements, or erases them, from mouse gestures. The tools share the
 * press and current points held by Tools() in document units, and convert them to device units for
 * hit tests and rubber bands. In the gradient and erase tools a click acts on the element under
 * the pointer and a drag on a rectangle, while the colouring tool looks only at the press point.
 * The gradient editor and the rectangle eraser are functions installed from outside, and each slot
 * is tested before it is called.
 */
#include "tools/tool_color.h"

#include <algorithm>

#include "color/gradient.h"
#include "document/doc.h"
#include "elements/shape.h"
#include "geometry/scalcul.h"
#include "platform/gfx/dc.h"
#include "raster/picture.h"
#include "view/view.h"

namespace {

// A local static is built at its first use, so the editor can be installed at any moment of
// start-up. Until then the slot is empty and tests false.
GradientEditor& EditorSlot() {
  static GradientEditor editor;
  return editor;
}

RectEraser& EraserSlot() {
  static RectEraser eraser;
  return eraser;
}

CRect BoundsOf(SElem* e, bool withPen) {
  CRect r;
  e->GetBounds(&r, withPen ? TRUE : FALSE);
  return r;
}

// The first rectangle is copied rather than merged, so the starting value of area never counts.
// After that, (0,0,10,10) and (5,-5,20,8) give (0,-5,20,10).
void Union(CRect& area, const CRect& r, bool& any) {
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

void Repaint(SView* view, const CRect& area) {
  if (SDoc* doc = view->GetDocument()) doc->InvalidateDocRect(view, area.left, area.top, area.right, area.bottom);
}

// Elements that never take a gradient.
bool Refuses(SElem* e) { return e->IsRegistre() || e->IsDimensionLines() || e->IsBitmap(); }

// A closed shape takes a copy spanning its own bounds.
bool GiveShape(SElem* e, const SGradient& g) {
  auto* shape = dynamic_cast<EShape*>(e);
  if (!shape || e->IsOpenPath()) return false;
  shape->SetGradient(g.Clone());
  shape->m_gradientRect = BoundsOf(e, false);
  shape->m_fillMode = 1;
  return true;
}

// A group spreads one gradient over its bounds.
void GivePicture(SElem* e, const SGradient& g) {
  // The cast is unchecked, so callers must have tested IsPicture() first.
  auto* picture = static_cast<EPicture*>(e);
  picture->SetGradient(&g);
  picture->SetGradientRect(BoundsOf(e, false));
}

}  // namespace

void SetGradientEditor(GradientEditor editor) { EditorSlot() = std::move(editor); }
void SetRectEraser(RectEraser eraser) { EraserSlot() = std::move(eraser); }

// ---------------------------------------------------------------- gradient tool

SToolColGradient::SToolColGradient() : STool(kToolColGradient) {}
SToolColGradient::~SToolColGradient() = default;

int SToolColGradient::EditGradient(SView* view) {
  if (!EditorSlot()) return 2;
  std::unique_ptr<SGradient> edited;
  // The editor gets a copy of the folder and a separate place for its result, so a cancelled edit
  // leaves both the folder and the gradient as they were.
  CString folder = m_textureFolder;
  if (EditorSlot()(view, m_gradient.get(), edited, folder) != 1 || !edited) return 2;
  m_textureFolder = folder;
  m_gradient = std::move(edited);
  return 1;
}

void SToolColGradient::ApplyGradient(SView* view) {
  if (!view) return;
  if (!m_gradient && EditGradient(view) != 1) return;
  if (!m_gradient) return;
  // 360 is the same direction as 0. It is changed in the tool's own gradient, so the copies handed
  // out below carry 0 too.
  if (m_gradient->m_angle == 360) m_gradient->m_angle = 0;
  SDoc* doc = view->GetDocument();
  if (!doc || doc->m_elements.empty()) return;
  CRect area;
  bool any = false;
  for (SElem* e : doc->m_elements) {
    if (e->m_erased || !e->IsSelected() || Refuses(e)) continue;
    if (e->IsPicture()) {
      // The save comes before the gradient is put on; made afterwards, it would record the new
      // fill instead of the old one.
      doc->SaveElementForUndo(e, false, IDS_UNDO_GRADIENT, true);
      GivePicture(e, *m_gradient);
    } else if (e->IsOpenPath() || !dynamic_cast<EShape*>(e)) {
      continue;
    } else {
      doc->SaveElementForUndo(e, false, IDS_UNDO_GRADIENT, true);
      GiveShape(e, *m_gradient);
    }
    Union(area, BoundsOf(e, true), any);
  }
  if (!any) return;
  doc->SetModified(TRUE);
  area.NormalizeRect();
  Repaint(view, area);
}

void SToolColGradient::OnLButtonDblClk(SView* view, CDC* dc, UINT flags, int x, int y) {
  EditGradient(view);
  STool::OnLButtonDblClk(view, dc, flags, x, y);
}

void SToolColGradient::DrawBand(SView* view, CDC* dc, CPoint to) {
  if (!dc) return;
  const ToolShared& s = Tools();
  const CPoint a = view->DocToDev(s.downPoint.x, s.downPoint.y);
  // Dashed in dark red, unlike the dotted rectangles of the selection:
  // round from the pointer's corner, its first dash is under the pointer.
  CPen pen(PS_DASH, 1, RGB(128, 0, 0));
  DrawXorRect(dc, &pen, a.x, a.y, to.x, to.y);
}

void SToolColGradient::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (!(flags & MK_LBUTTON) || !view) {
    STool::OnMouseMove(view, dc, flags, x, y);
    return;
  }
  const ToolShared& s = Tools();
  // Drawing the band again at its old position erases it. The base call then moves the shared
  // currentPoint, which s refers to, and the second call draws the band at the new place. Any
  // other order would leave stray bands on the screen.
  DrawBand(view, dc, view->DocToDev(s.currentPoint.x, s.currentPoint.y));
  STool::OnMouseMove(view, dc, flags, x, y);
  DrawBand(view, dc, view->DocToDev(s.currentPoint.x, s.currentPoint.y));
}

void SToolColGradient::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  const ToolShared& s = Tools();
  if (!doc) {
    STool::OnLButtonUp(view, dc, flags, x, y);
    return;
  }
  const bool click = s.currentPoint == s.downPoint;
  if (!click) DrawBand(view, dc, view->DocToDev(s.currentPoint.x, s.currentPoint.y));
  if (click) {
    const CPoint p = view->DocToDev(s.downPoint.x, s.downPoint.y);
    // Walked from the end of the list. Refused kinds are passed over, so an element beneath one
    // can still be hit, but the first other element hit ends the search, even an open path that
    // takes no gradient.
    for (auto it = doc->m_elements.rbegin(); it != doc->m_elements.rend(); ++it) {
      SElem* e = *it;
      if (e->m_erased || Refuses(e) || e->IsTemplate() || e->IsShadow()) continue;
      if (!e->HitTest(view, p.x, p.y, 0)) continue;
      if (!m_gradient) EditGradient(view);
      if (!m_gradient) break;
      if (e->IsPicture()) {
        doc->SaveElementForUndo(e, false, IDS_UNDO_GRADIENT, true);
        GivePicture(e, *m_gradient);
      } else if (!e->IsOpenPath() && dynamic_cast<EShape*>(e)) {
        doc->SaveElementForUndo(e, false, IDS_UNDO_GRADIENT, true);
        GiveShape(e, *m_gradient);
      } else {
        break;
      }
      doc->SetModified(TRUE);
      CRect b = BoundsOf(e, true);
      b.NormalizeRect();
      Repaint(view, b);
      break;
    }
  } else {
    const CPoint a = view->DocToDev(s.downPoint.x, s.downPoint.y);
    const CPoint b = view->DocToDev(s.currentPoint.x, s.currentPoint.y);
    CRect band(a.x, a.y, b.x, b.y);
    // A drag from (120,80) to (20,200) starts with left 120 and right 20; sorting the sides gives
    // (20,80,120,200).
    band.NormalizeRect();
    // True only until the first save, so the elements of one drag share a single undo step.
    bool first = true;
    for (auto it = doc->m_elements.rbegin(); it != doc->m_elements.rend(); ++it) {
      SElem* e = *it;
      if (e->m_erased || Refuses(e) || e->IsTemplate() || e->IsShadow()) continue;
      if (!e->IsInsideRect(view, band)) continue;
      if (!m_gradient) EditGradient(view);
      if (!m_gradient) continue;
      if (e->IsPicture()) {
        doc->SaveElementForUndo(e, false, IDS_UNDO_GRADIENT, first);
        first = false;
        GivePicture(e, *m_gradient);
      } else if (!e->IsOpenPath() && dynamic_cast<EShape*>(e)) {
        doc->SaveElementForUndo(e, false, IDS_UNDO_GRADIENT, first);
        first = false;
        GiveShape(e, *m_gradient);
      } else {
        continue;
      }
      doc->SetModified(TRUE);
    }
    const CRect docBand = view->DevToDocRect(band);
    Repaint(view, docBand);
  }
  STool::OnLButtonUp(view, dc, flags, x, y);
}

// ---------------------------------------------------------------- colouring

void SToolCol::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  // The rubber pen is taken as the sign that a press began this gesture; without it the release
  // colours nothing.
  const bool gesture = Tools().rubberPen != nullptr;
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (gesture && doc) {
    const CPoint d = view->DocToDev(Tools().downPoint.x, Tools().downPoint.y);
    bool bitmap = false;
    SElem* hit = doc->FillAtPoint(view, d.x, d.y, &bitmap);
    if (bitmap && hit) {
      if (STool* fill = FindTool(21)) {
        auto own = view->CreateClientDC();
        if (own) view->OnPrepareDC(own.get());
        // The fill tool is sent a press at the point where this gesture began, and the colouring
        // tool is made current again after it.
        fill->OnLButtonDown(view, own.get(), MK_LBUTTON, d.x, d.y);
        SetCurrentTool(view, nullptr, kToolCol, TRUE);
        hit->InvalidateInView(view);
      }
    }
  }
  STool::OnLButtonUp(view, dc, flags, x, y);
}

// ---------------------------------------------------------------- erase by colour

bool EraseSameColorAt(SView* view, int x, int y) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc) return false;
  view->RemoveTracker();
  return doc->EraseSameOutline(view, nullptr, x, y);
}

void SToolEraseColor::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonDown(view, dc, flags, x, y);
  m_pressed = true;
}

void SToolEraseColor::OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) {
  if (key == VK_ESCAPE && m_pressed) {
    // With the flag cleared, later moves draw no rectangle and the release erases nothing, even
    // though the button is still down.
    m_pressed = false;
    if (view) view->InvalidateArea(nullptr, TRUE);  // the rectangle drawn goes
    return;
  }
  STool::OnKeyDown(view, dc, key, repeat, flags);
}

void SToolEraseColor::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if ((flags & MK_LBUTTON) && m_pressed && view && dc && Tools().rubberPen) {
    const ToolShared& s = Tools();
    const CPoint a = view->DocToDev(s.downPoint.x, s.downPoint.y);
    const CPoint c = view->DocToDev(s.currentPoint.x, s.currentPoint.y);
    // Both rectangles are drawn before the base call, while currentPoint still holds the previous
    // position: the first erases the old band, the second draws the new one at the pointer.
    DrawXorRect(dc, a.x, a.y, c.x, c.y);
    DrawXorRect(dc, a.x, a.y, x, y);
  }
  STool::OnMouseMove(view, dc, flags, x, y);
}

void SToolEraseColor::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  const bool pressed = m_pressed;
  m_pressed = false;
  if (view && pressed) {
    const ToolShared& s = Tools();
    // The distance is in document units: a move of (60,70) measures 92.2 and counts as a click,
    // one of (60,80) measures 100 and does not.
    const double moved = SCalcul::Distance(s.downPoint.x, s.downPoint.y, s.currentPoint.x, s.currentPoint.y);
    bool erased = false;
    if (moved < 100) erased = EraseSameColorAt(view, x, y);
    // A click that erased nothing also comes through here, with the small rectangle it spans.
    if (!erased) {
      const CPoint a = view->DocToDev(s.downPoint.x, s.downPoint.y);
      const CPoint c = view->DocToDev(s.currentPoint.x, s.currentPoint.y);
      if (dc && Tools().rubberPen) DrawXorRect(dc, a.x, a.y, c.x, c.y);
      CRect band(a.x, a.y, c.x, c.y);
      band.NormalizeRect();
      if (EraserSlot()) EraserSlot()(view, dc, band);
    }
  }
  STool::OnLButtonUp(view, dc, flags, x, y);
}
