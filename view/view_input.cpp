// Input dispatch: every mouse and key message of the window reaches the
// current tool, with the guide-line drag, the rotation handle, auto-scroll,
// read-outs, cursors, the space-bar switch, the wheel and the scroll bars.
// A key that acts while the left button is held lets the drag go first, as
// the release would there, then acts as it does with the button up.
#include <algorithm>
#include <cmath>

#include "document/doc.h"
#include "elements/shapes/template.h"
#include "platform/gfx/dc.h"
#include "tools/tool.h"
#include "view/view.h"

namespace {

ViewCursor GuideCursor(int v, int h) {
  if (v >= 0 && h >= 0) return ViewCursor::SizeAll;
  return v >= 0 ? ViewCursor::SizeWE : ViewCursor::SizeNS;
}

// Counts the mouse messages being handled: a command they run does not
// end the drag they belong to.
struct MouseBusy {
  explicit MouseBusy(int& n) : n_(n) { ++n_; }
  ~MouseBusy() { --n_; }
  MouseBusy(const MouseBusy&) = delete;
  MouseBusy& operator=(const MouseBusy&) = delete;
  int& n_;
};

// The keys that act: all but Escape, which takes a drag back by itself,
// and Shift and Ctrl, which shape the drag.
bool KeyActs(UINT key) { return key != VK_ESCAPE && key != VK_SHIFT && key != VK_CONTROL; }

}  // namespace

void SView::OnLButtonDown(UINT flags, int x, int y) {
  m_held = m_dragEnded = false;
  {
    MouseBusy busy(m_inMouse);
    PressTool(flags, x, y);
  }
  m_held = true;
  m_heldFlags = flags | MK_LBUTTON;
  m_heldAt = CPoint(x, y);
}

bool SView::EndDrag() {
  if (!m_held || m_dragEnded || m_inMouse) return false;
  OnLButtonUp(m_heldFlags & ~MK_LBUTTON, m_heldAt.x, m_heldAt.y);
  m_held = m_dragEnded = true;  // until the button comes up
  return true;
}

void SView::PressTool(UINT flags, int x, int y) {
  m_lastPointer = CPoint(x, y);
  SetActiveView(this);
  auto dc = CreateClientDC();
  OnPrepareDC(dc.get());
  if (m_tracker && FindTool(kToolVisualTrans)) {
    if (m_tracker->GetRotationHandleRect().PtInRect(CPoint(x, y))) {
      m_rotationDrag = 1;
      SetCurrentTool(this, dc.get(), kToolVisualTrans, TRUE);
    }
  }
  const CPoint p = DevToDoc(x, y);
  if (GetCurrentToolId() == kToolSel) m_host->HitTestGuides(p.x, p.y, m_sx, m_sy, &m_draggedV, &m_draggedH);
  if (m_draggedV < 0 && m_draggedH < 0) {
    if (STool* tool = CurrentTool()) tool->OnLButtonDown(this, dc.get(), flags, x, y);
  } else {
    m_host->SetCursor(GuideCursor(m_draggedV, m_draggedH));
  }
}

void SView::OnLButtonUp(UINT flags, int x, int y) {
  const bool ended = m_dragEnded;
  m_held = m_dragEnded = false;
  if (ended) return;  // a key or a command let the drag go already
  MouseBusy busy(m_inMouse);
  auto dc = CreateClientDC();
  OnPrepareDC(dc.get());
  if (m_draggedV < 0 && m_draggedH < 0) {
    if (STool* tool = CurrentTool()) tool->OnLButtonUp(this, dc.get(), flags, x, y);
  } else {
    const CPoint p = DevToDoc(x, y);
    m_host->DrawDraggedGuides(m_draggedV, m_draggedH, dc.get(), R2_NOTXORPEN);
    m_host->SetGuidePositions(m_draggedV, m_draggedH, p.x, p.y);
    m_host->DrawDraggedGuides(m_draggedV, m_draggedH, dc.get(), R2_NOTXORPEN);
  }
  m_draggedV = m_draggedH = -1;
  if (GetCurrentToolId() == kToolVisualTrans && m_rotationDrag) {
    SetCurrentTool(this, nullptr, kToolSel, TRUE);
    RebuildTracker();
  }
  m_rotationDrag = 0;
}

namespace {
ColorReadoutFeed& ReadoutFeed() {
  static ColorReadoutFeed feed;
  return feed;
}
}  // namespace

void SetColorReadoutFeed(ColorReadoutFeed feed) { ReadoutFeed() = std::move(feed); }

void SView::OnMouseMove(UINT flags, int x, int y) {
  MouseBusy busy(m_inMouse);
  // The button came up where the view did not see it: no drag is held.
  if (m_held && !(flags & MK_LBUTTON)) m_held = m_dragEnded = false;
  // Once a key or a command ended the drag, the pointer moves as with the
  // button up.
  if (m_dragEnded) flags &= ~static_cast<UINT>(MK_LBUTTON);
  if (!(flags & MK_CONTROL)) g_ctrlDown = false;
  if (!(flags & MK_SHIFT)) g_shiftDown = false;
  const bool moved = m_lastPointer != CPoint(x, y);
  m_lastPointer = CPoint(x, y);
  if (flags & MK_LBUTTON) {
    CRect inner(0, 0, m_clientW, m_clientH);
    inner.DeflateRect(20, 20);
    const bool outside = x < inner.left || x > inner.right || y < inner.top || y > inner.bottom;
    if (outside && moved && !m_cutPanel) {
      if (x > inner.right)
        AutoScrollH(10, true);
      else if (x < inner.left)
        AutoScrollH(-10, true);
      if (y > inner.bottom)
        AutoScrollV(10, true);
      else if (y < inner.top)
        AutoScrollV(-10, true);
    }
    x = std::clamp(x, static_cast<int>(inner.left), std::max<int>(inner.left, inner.right));
    y = std::clamp(y, static_cast<int>(inner.top), std::max<int>(inner.top, inner.bottom));
  }
  m_host->TrackRulerMarkers(CPoint(x, y));
  if (GetCurrentToolId() != kToolVisualTrans) ShowSelectionSize();
  ShowCoordinates(x, y);
  auto dc = CreateClientDC();
  OnPrepareDC(dc.get());
  if (m_held && !m_dragEnded) {
    m_heldFlags = flags;
    m_heldAt = CPoint(x, y);
  }
  if (m_draggedV < 0 && m_draggedH < 0) {
    if (STool* tool = CurrentTool()) {
      tool->OnMouseMove(this, dc.get(), flags, x, y);
      if (tool->ShapeBeingDrawn()) ShowSelectionSize();  // the size it has reached
    }
    if (ReadoutFeed()) ReadoutFeed()(this, dc.get(), x, y);
    if (GetCurrentToolId() == kToolSel && !IsTrackerDragging()) {
      const CPoint p = DevToDoc(x, y);
      int v = -1, h = -1;
      m_host->HitTestGuides(p.x, p.y, m_sx, m_sy, &v, &h);
      if (v >= 0 || h >= 0) m_host->SetCursor(GuideCursor(v, h));
    }
  } else {
    m_host->SetCursor(GuideCursor(m_draggedV, m_draggedH));
    const CPoint p = DevToDoc(x, y);
    m_host->DrawDraggedGuides(m_draggedV, m_draggedH, dc.get(), R2_NOTXORPEN);
    m_host->SetGuidePositions(m_draggedV, m_draggedH, p.x, p.y);
    m_host->DrawDraggedGuides(m_draggedV, m_draggedH, dc.get(), R2_NOTXORPEN);
  }
}

void SView::OnLButtonDblClk(UINT flags, int x, int y) {
  const CPoint p = DevToDoc(x, y);
  int v = -1, h = -1;
  if (GetCurrentToolId() == kToolSel) m_host->HitTestGuides(p.x, p.y, m_sx, m_sy, &v, &h);
  if (v >= 0 || h >= 0) {
    m_host->OpenGuideDialog();
    return;
  }
  if (m_showPage && m_doc) {
    // The 20-pixel square in the page's bottom-right corner opens the page
    // settings, whatever the tool.
    CRect page = DocToDevRect(0, 0, m_doc->m_pageWidth, m_doc->m_pageHeight);
    page.NormalizeRect();
    const CRect corner(page.right - 20, page.bottom - 20, page.right, page.bottom);
    if (corner.PtInRect(CPoint(x, y))) {
      m_host->OpenPageSettings();
      return;
    }
  }
  if (GetCurrentToolId() == kToolSel && m_doc) {
    // The topmost live template frame under the pointer is filled in.
    for (auto it = m_doc->m_elements.rbegin(); it != m_doc->m_elements.rend(); ++it) {
      SElem* e = *it;
      if (e->m_erased || !e->IsTemplate() || !e->HitTest(this, x, y, 0)) continue;
      auto* frame = static_cast<CTemplate*>(e);
      frame->OnDoubleClick(m_doc, this);
      if (frame->m_protection) {
        frame->SElem::Select(FALSE);
        RemoveTracker();
      }
      InvalidateArea(nullptr, TRUE);
      return;
    }
  }
  m_held = m_dragEnded = false;
  {
    MouseBusy busy(m_inMouse);
    auto dc = CreateClientDC();
    OnPrepareDC(dc.get());
    if (STool* tool = CurrentTool()) tool->OnLButtonDblClk(this, dc.get(), flags, x, y);
  }
  // The button is held again: the tool may drag from the second press.
  m_held = true;
  m_heldFlags = flags | MK_LBUTTON;
  m_heldAt = CPoint(x, y);
}

void SView::OnContextMenu(CPoint client) {
  if (m_contextMenu) m_host->ShowContextMenu(m_contextMenu, client);
}

void SView::OnRButtonDown(UINT flags, int x, int y) {
  auto dc = CreateClientDC();
  OnPrepareDC(dc.get());
  if (STool* tool = CurrentTool()) tool->OnRButtonDown(this, dc.get(), flags, x, y);
}

void SView::OnRButtonUp(UINT flags, int x, int y) {
  auto dc = CreateClientDC();
  OnPrepareDC(dc.get());
  if (STool* tool = CurrentTool()) tool->OnRButtonUp(this, dc.get(), flags, x, y);
}

void SView::OnChar(UINT ch, UINT repeat, UINT flags) {
  if (ch != VK_ESCAPE) EndDrag();
  {
    auto dc = CreateClientDC();
    OnPrepareDC(dc.get());
    if (STool* tool = CurrentTool()) tool->OnChar(this, dc.get(), ch, repeat, flags);
  }
  // The switch needs the point-editing tool; without it the space stays a
  // character of the current tool.
  if (ch == ' ' && GetCurrentToolId() != kToolTex && FindTool(kToolMan)) {
    if (GetCurrentToolId() == kToolMan) {
      SetCurrentTool(this, nullptr, m_spaceReturnTool, TRUE);
    } else {
      m_spaceReturnTool = GetCurrentToolId();
      SetCurrentTool(this, nullptr, kToolMan, TRUE);
    }
  }
}

void SView::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (key == VK_F10 && g_shiftDown) {
    OnContextMenu(CPoint(5, 5));
    return;
  }
  if (KeyActs(key)) EndDrag();
  bool refresh = false;
  if (GetCurrentToolId() == kToolSel && m_tracker && (flags & 1)) {
    RemoveTracker();
    refresh = true;
  }
  if (STool* tool = CurrentTool()) {
    auto dc = CreateClientDC();
    tool->OnKeyDown(this, dc.get(), key, repeat, flags);
  }
  if (key == VK_SCROLL) g_templateMode = !g_templateMode;
  if (refresh || (key >= VK_LEFT && key <= VK_DOWN)) {
    if (GetCurrentToolId() == kToolSel) RebuildTracker();
  }
}

void SView::OnKeyUp(UINT key, UINT repeat, UINT flags) {
  if (KeyActs(key)) EndDrag();
  {
    auto dc = CreateClientDC();
    OnPrepareDC(dc.get());
    if (STool* tool = CurrentTool()) tool->OnKeyUp(this, dc.get(), key, repeat, flags);
  }
  if (key == VK_SHIFT) g_shiftDown = false;
}

void SView::OnMouseWheel(UINT /*flags*/, int delta) {
  if (delta == 0) return;
  const int lineH = m_scrollLine.cy;
  bool changed = false;
  if (delta > 0) {
    const int pos = m_scrollPos.y - 3 * lineH;
    if (pos >= 0) {
      m_scrollPos.y = pos;
      m_oy += static_cast<int>(lineH * m_sy * 3);
      changed = true;
    }
  } else {
    const int pos = m_scrollPos.y + lineH;
    if (pos <= std::max<int>(m_scrollTotal.cy - m_clientH, 0)) {
      m_scrollPos.y = pos;
      m_oy -= static_cast<int>(lineH * m_sy);
      changed = true;
    }
  }
  if (!changed) return;
  const bool tracker = GetCurrentToolId() == kToolSel && m_tracker;
  if (tracker) RemoveTracker();
  if (tracker) RebuildTracker();
  m_host->AttachView();
  m_host->ScrollGeometryChanged();
  InvalidateArea(nullptr, TRUE);
}

void SView::OnHScroll(int code, int position) {
  const bool tracker = GetCurrentToolId() == kToolSel && m_tracker;
  if (tracker) RemoveTracker();
  ScrollH(code, position);
  if (tracker) RebuildTracker();
  m_host->AttachView();
}

void SView::OnVScroll(int code, int position) {
  const bool tracker = GetCurrentToolId() == kToolSel && m_tracker;
  if (tracker) RemoveTracker();
  ScrollV(code, position);
  if (tracker) RebuildTracker();
  m_host->AttachView();
}

// The picture moves by a whole number of pixels when the origin change is
// one: the host may then move its pixels. Nearly one is not enough: a point
// half a pixel from a pixel's edge would be drawn on the other side of it.
void SView::ShowScrolled(double dxDevice, double dyDevice) {
  const double rx = std::round(dxDevice), ry = std::round(dyDevice);
  if (std::abs(dxDevice - rx) <= 1e-6 && std::abs(dyDevice - ry) <= 1e-6 && std::abs(rx) < m_clientW &&
      std::abs(ry) < m_clientH && m_host->ScrollContent(static_cast<int>(rx), static_cast<int>(ry)))
    return;
  InvalidateArea(nullptr, TRUE);
}

void SView::ShiftOriginX(int pixels) {
  const double at = OriginX() + pixels * m_sx;
  m_ox = static_cast<int>(std::lround(at));
  m_fineOx = {at, m_ox, m_sx};
}

void SView::ShiftOriginY(int pixels) {
  const double at = OriginY() + pixels * m_sy;
  m_oy = static_cast<int>(std::lround(at));
  m_fineOy = {at, m_oy, m_sy};
}

// The origin moves by whole pixels, to a fraction of a unit: every point is
// then drawn exactly that many pixels away, as the moved pixels are.
void SView::ScrollH(int code, int position) {
  const double oldOx = OriginX();
  const int line = m_scrollLine.cx;
  switch (code) {
    case SB_LINELEFT:
    case SB_PAGELEFT:
      if (m_scrollPos.x - line < 0) return;
      m_scrollPos.x -= line;
      ShiftOriginX(-line);
      break;
    case SB_LINERIGHT:
    case SB_PAGERIGHT:
      if (m_scrollPos.x + line > m_scrollTotal.cx) return;
      m_scrollPos.x += line;
      ShiftOriginX(line);
      break;
    case SB_THUMBTRACK:
      ShiftOriginX(position - m_scrollPos.x);
      m_scrollPos.x = position;
      break;
    case SB_THUMBPOSITION:
    case SB_ENDSCROLL:
      return;
    default:
      return;
  }
  m_host->ScrollGeometryChanged();
  ShowScrolled((oldOx - OriginX()) / (m_sx == 0.0 ? 1.0 : m_sx), 0.0);
}

void SView::ScrollV(int code, int position) {
  const double oldOy = OriginY();
  const int line = m_scrollLine.cy;
  switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP:
      if (m_scrollPos.y - line < 0) return;
      m_scrollPos.y -= line;
      ShiftOriginY(line);
      break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
      if (m_scrollPos.y + line > m_scrollTotal.cy) return;
      m_scrollPos.y += line;
      ShiftOriginY(-line);
      break;
    case SB_THUMBTRACK:
      ShiftOriginY(-(position - m_scrollPos.y));
      m_scrollPos.y = position;
      break;
    default:
      return;
  }
  m_host->ScrollGeometryChanged();
  ShowScrolled(0.0, (OriginY() - oldOy) / (m_sy == 0.0 ? 1.0 : m_sy));
}

void SView::AutoScrollH(int dx, bool trackerAware) {
  if (m_cutPanel) return;
  STool* tool = CurrentTool();
  const bool tracker = trackerAware && GetCurrentToolId() == kToolSel && m_tracker && !IsTrackerDragging();
  if (tracker) RemoveTracker();
  auto dc = CreateClientDC();
  if (tool) tool->BeforeHScroll(this, dc.get());
  ScrollH(SB_THUMBTRACK, m_scrollPos.x + dx);
  if (tool) tool->AfterHScroll(this, dc.get(), dx);
  if (tracker) RebuildTracker();
  m_host->AttachView();
}

void SView::AutoScrollV(int dy, bool trackerAware) {
  if (m_cutPanel) return;
  STool* tool = CurrentTool();
  const bool tracker = trackerAware && GetCurrentToolId() == kToolSel && m_tracker && !IsTrackerDragging();
  if (tracker) RemoveTracker();
  auto dc = CreateClientDC();
  if (tool) tool->BeforeVScroll(this, dc.get());
  ScrollV(SB_THUMBTRACK, m_scrollPos.y + dy);
  if (tool) tool->AfterVScroll(this, dc.get());
  if (tracker) RebuildTracker();
  m_host->AttachView();
}

ViewCursor SView::OnSetCursor(CPoint p) {
  ViewCursor cursor = ViewCursor::Arrow;
  const int hit = m_tracker ? m_tracker->HitTest(p) : -1;
  int gv = m_draggedV, gh = m_draggedH;
  if (gv < 0 && gh < 0 && GetCurrentToolId() == kToolSel && !IsTrackerDragging()) {
    const CPoint d = DevToDoc(p.x, p.y);
    m_host->HitTestGuides(d.x, d.y, m_sx, m_sy, &gv, &gh);
  }
  if (gv >= 0 || gh >= 0) {
    cursor = GuideCursor(gv, gh);
  } else if (m_tracker && m_tracker->IsDragging()) {
    cursor = SSelTracker::CursorOfHit(m_tracker->GetDragHandle());
  } else if (hit >= 0 && !g_ctrlDown && GetCurrentToolId() == kToolSel) {
    cursor = SSelTracker::CursorOfHit(hit);
  } else {
    switch (GetCurrentToolId()) {
      case 0: case 4: case 5: case 7: case 8: case 9: case 10: case 11: case 18: case 19: case 27:
      case 28: case 29: case 30: case 31: case 34: case 40: case 51:
        cursor = ViewCursor::Cross;
        break;
      case 1: case 32: case 37: case 46:
        cursor = ViewCursor::Select;
        break;
      case 2:
        cursor = ViewCursor::PointEdit;
        break;
      case 3:
        cursor = ViewCursor::IBeam;
        break;
      case 12:
        cursor = ViewCursor::Zoom;
        break;
      default:
        cursor = ViewCursor::Arrow;
        break;
    }
  }
  m_host->SetCursor(cursor);
  return cursor;
}
