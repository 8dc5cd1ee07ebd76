#include "tools/tool_sel.h"

#include <cstdlib>

#include "document/doc.h"
#include "elements/display_settings.h"
#include "platform/gfx/dc.h"
#include "raster/bitmap.h"
#include "view/view.h"

namespace {
std::function<void(SView*)>& SelectionHook() {
  static std::function<void(SView*)> hook;
  return hook;
}
}  // namespace

void SetSelectionChangedHook(std::function<void(SView*)> hook) { SelectionHook() = std::move(hook); }

void SelectionChanged(SView* view) {
  if (SelectionHook()) SelectionHook()(view);
}

SToolSel::SToolSel() : STool(kToolSel) {
  // Whatever left elements selected while this tool is current (a command,
  // a window, a tool that hands back to it), they show in the frame once
  // the view repaints, as after a click; not during a gesture of the tool's
  // own, whose marquee is drawn without the frame.
  SetToolSelectionFollower(kToolSel, [this](SView* view) {
    if (!m_pressed) FrameSelection(view);
  });
}

// A selection without its frame looks unchosen, and a press on it would
// start a marquee that drops it: the frame is built round it.
void SToolSel::FrameSelection(SView* view) const {
  if (!view || view->GetTracker() || view->m_cutPanel || view->m_drawingSuspended) return;
  view->RebuildTracker();  // none for an empty selection
}

void SToolSel::Deactivate(SView* view, CDC* dc) {
  STool::Deactivate(view, dc);
  if (view) view->RemoveTracker();
  m_dragMode = 0;
  m_pressed = false;
}

void SToolSel::OnLButtonDblClk(SView* view, CDC* dc, UINT /*flags*/, int /*x*/, int /*y*/) {
  SDoc* doc = view->GetDocument();
  if (doc && (doc->m_selectionKinds & kSelPath) && FindTool(kToolMan)) SetCurrentTool(view, dc, kToolMan, TRUE);
}

void SToolSel::DrawBand(SView* view, CDC* dc, CPoint to) const {
  const ToolShared& s = Tools();
  const CPoint a = view->DocToDev(s.downPoint.x, s.downPoint.y);
  DrawXorRect(dc, a.x, a.y, to.x, to.y);
}

void SToolSel::HideBand(SView* view, CDC* dc) {
  if (view->IsTrackerDragging()) {
    view->GetTracker()->HideFeedback(dc);
    return;
  }
  if (m_dragMode == 1 && !view->GetTracker() && Tools().rubberPen) {
    const CPoint c = view->DocToDev(Tools().currentPoint.x, Tools().currentPoint.y);
    DrawBand(view, dc, c);
  }
}

void SToolSel::ShowBand(SView* view, CDC* dc) {
  if (view->IsTrackerDragging()) {
    view->GetTracker()->ShowFeedback(dc);
    return;
  }
  HideBand(view, dc);  // the same drawing, now at the scrolled positions
}

void SToolSel::Pick(SView* view, CDC* /*dc*/, UINT flags, int x, int y, bool afterTrackerClick) {
  SDoc* doc = view->GetDocument();
  if (!doc) return;
  m_dragMode = 3;
  if (afterTrackerClick) view->m_constructionPaths.clear();
  // What the old selection marked (tracker, open ends) is repainted.
  doc->InvalidateSelectionArea(view);
  if (!(flags & MK_SHIFT))
    doc->DeselectAll(view);
  else
    view->RemoveTracker();
  if (m_selectByColor) {
    doc->SelectSameStyleAt(view, x, y, true);
  } else {
    SElem* picked = doc->SelectElementAt(view, x, y, static_cast<int>(flags));
    if (!picked && !WireframeMode && !afterTrackerClick) {
      // A filled shape is also picked by its outline, a little outside it.
      WireframeMode = true;
      doc->SelectElementAt(view, x, y, static_cast<int>(flags));
      WireframeMode = false;
    }
  }
  view->RebuildTracker();
  doc->InvalidateSelectionArea(view);
  SelectionChanged(view);
}

void SToolSel::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  SDoc* doc = view->GetDocument();
  // A press on an image's comment badge is the badge's.
  if (doc) {
    for (SElem* e : doc->m_elements)
      if (!e->m_erased && e->IsBitmap() && static_cast<EBitmap*>(e)->HitCommentBadge(view, x, y)) return;
  }
  // A selection the view has not yet framed takes the press as a framed one.
  FrameSelection(view);
  m_pressed = true;
  m_copyStep = 0;
  const int hit = view->TrackerHitTest(x, y);
  if (hit >= 0 && doc) {
    if (flags & MK_CONTROL) {
      m_modifiedBeforeCopy = doc->IsModified();
      doc->SetModified(TRUE);
      doc->DuplicateSelection(IDS_UNDO_INSERT);
      m_copyStep = doc->m_undoStep;
    }
    STool::OnLButtonDown(view, dc, flags, x, y);
    view->BeginTrackerDrag(x, y);
    return;
  }
  view->RemoveTracker();
  STool::OnLButtonDown(view, dc, flags, x, y);
  if (!doc) return;
  // With Shift held only what the point lies on takes the press: inside an
  // unfilled shape it starts a rubber band, so that a band can be drawn
  // from within a frame round some of what it holds. (Released where it
  // was pressed, it still adds the shape: see OnLButtonUp.)
  if (doc->HitTestSelectedAt(view, x, y, (flags & MK_SHIFT) != 0)) {
    Pick(view, dc, flags, x, y, false);
  } else {
    doc->m_selectionKinds = 0;
    m_dragMode = 1;
  }
}

void SToolSel::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (flags & MK_LBUTTON) {
    if (view->IsTrackerDragging()) {
      view->GetTracker()->DragTo(CPoint(x, y), dc);
    } else if (m_dragMode == 1 && Tools().rubberPen) {
      const CPoint c = view->DocToDev(Tools().currentPoint.x, Tools().currentPoint.y);
      DrawBand(view, dc, c);
      DrawBand(view, dc, CPoint(x, y));
    }
  }
  STool::OnMouseMove(view, dc, flags, x, y);
  if (SSelTracker* t = view->GetTracker()) {
    if (!t->IsDragging() && t->GetRotationHandleRect().PtInRect(CPoint(x, y)))
      view->Host().SetCursor(ViewCursor::Rotate);
  }
}

void SToolSel::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  m_pressed = false;
  SDoc* doc = view->GetDocument();
  if (view->IsTrackerDragging()) {
    const bool changed = view->EndTrackerDrag(dc);
    STool::OnLButtonUp(view, dc, flags, x, y);
    if (!changed && doc) {
      // A Shift+click inside the selection's box adds what it hits, as it
      // does outside the box.
      if (doc->HitTestSelectedAt(view, x, y, false))
        Pick(view, dc, flags & MK_SHIFT, x, y, true);
      else
        m_dragMode = 1;
    }
    return;
  }
  if (m_dragMode == 1 && Tools().rubberPen && doc) {
    const ToolShared& s = Tools();
    const CPoint a = view->DocToDev(s.downPoint.x, s.downPoint.y);
    const CPoint b = view->DocToDev(s.currentPoint.x, s.currentPoint.y);
    DrawBand(view, dc, b);
    // A Shift+click that did not move, inside an unfilled shape not yet
    // selected, adds the shape as a plain click there would pick it: a band
    // of nothing would drop the whole selection.
    if ((flags & MK_SHIFT) && std::abs(b.x - a.x) <= 2 && std::abs(b.y - a.y) <= 2 &&
        doc->HitTestSelectedAt(view, a.x, a.y, false)) {
      Pick(view, dc, MK_SHIFT, a.x, a.y, false);
      STool::OnLButtonUp(view, dc, flags, x, y);
      return;
    }
    doc->InvalidateSelectionArea(view);
    view->RemoveTracker();
    doc->DeselectAll(view);
    CRect band(a.x, a.y, b.x, b.y);
    band.NormalizeRect();
    // Points on the band's right and bottom edges count as inside.
    band.InflateRect(0, 0, 1, 1);
    doc->SelectInRect(view, band, 0);
    view->RebuildTracker();
    doc->InvalidateSelectionArea(view);
    SelectionChanged(view);
  }
  STool::OnLButtonUp(view, dc, flags, x, y);
}

void SToolSel::Nudge(SView* view, UINT key) {
  SDoc* doc = view->GetDocument();
  if (!doc || GetCurrentToolId() != kToolSel) return;
  const CRect b = doc->GetSelectionBounds(false, 0, false);
  if (b.IsRectNull()) return;
  const int pixels = g_ctrlDown ? 15 : 1;
  const int sx = std::abs(view->DevToDocX(0) - view->DevToDocX(pixels));
  const int sy = std::abs(view->DevToDocY(0) - view->DevToDocY(pixels));
  CPoint target(b.left, b.top);
  switch (key) {
    case VK_LEFT: target.x -= sx; break;
    case VK_RIGHT: target.x += sx; break;
    case VK_UP: target.y += sy; break;
    default: target.y -= sy; break;
  }
  doc->MoveSelectionTo(view, target.x, target.y, true);
}

void SToolSel::OnKeyDown(SView* view, CDC* /*dc*/, UINT key, UINT /*repeat*/, UINT /*flags*/) {
  SDoc* doc = view->GetDocument();
  switch (key) {
    case VK_TAB:
      if (doc && GetCurrentToolId() == kToolSel) {
        doc->InvalidateSelectionArea(view);
        if (g_shiftDown)
          doc->SelectNextElement(view);
        else
          doc->SelectPreviousElement(view);
        view->RebuildTracker();
        doc->InvalidateSelectionArea(view);
        SelectionChanged(view);
      }
      break;
    case VK_ESCAPE:
      // Escape while the button is held drops the gesture: the frame's move
      // or resize is not applied and the marquee selects nothing; the
      // release that follows changes nothing.
      if (!m_pressed) break;
      if (view->IsTrackerDragging()) {
        view->CancelTrackerDrag();
        // A copy made by the press goes too: left in place it would lie on
        // its original, unseen, and be cut twice.
        if (doc && m_copyStep > 0 && doc->m_undoStep == m_copyStep) {
          doc->RevertLastStep(view);
          doc->SetModified(m_modifiedBeforeCopy);
          view->RebuildTracker();
          SelectionChanged(view);
        }
      } else if (m_dragMode == 1 && Tools().rubberPen) {
        auto band = view->CreateClientDC();
        if (band) {
          view->OnPrepareDC(band.get());
          DrawBand(view, band.get(), view->DocToDev(Tools().currentPoint.x, Tools().currentPoint.y));
        }
        if (doc) doc->RebuildSelectionKindMask(doc->m_elements);
        view->RebuildTracker();
      }
      m_dragMode = 0;
      m_pressed = false;
      m_copyStep = 0;
      break;
    case VK_SHIFT:
      g_shiftDown = true;
      break;
    case VK_CONTROL:
      g_ctrlDown = true;
      break;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      Nudge(view, key);
      break;
    case VK_ADD:
    case VK_OEM_PLUS:
      view->OnZoomInStep();
      break;
    case VK_DELETE:
      if (doc) {
        view->RemoveTracker();
        doc->DeleteSelection(view);
      }
      break;
    case 'Z':
      if (!MenuModifierDown() && FindTool(kToolZoo)) SetCurrentTool(view, nullptr, kToolZoo, TRUE);
      break;
    case 'X': case 'Y': case 'L': case 'H': case 'C': case 'I': case 'R': case 'M': {
      // The letter alone, as the Transform entries show it.
      if (MenuModifierDown() || g_shiftDown) break;
      int mode = 1;
      switch (key) {
        case 'L': mode = 2; break;
        case 'H': mode = 3; break;
        case 'C': mode = 4; break;
        case 'I': mode = 5; break;
        case 'R': mode = 6; break;
        case 'M': mode = 7; break;
        default: mode = 1; break;
      }
      if (g_openTransformPanel) g_openTransformPanel(view, mode, key != 'Y');
      break;
    }
    default:
      break;
  }
}
