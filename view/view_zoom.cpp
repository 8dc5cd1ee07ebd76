// Zoom: fitting a document rectangle into the window, blowing a device
// rectangle up, the zoom steps and the history of previous view states.
#include <algorithm>
#include <cstdlib>

#include "document/doc.h"
#include "geometry/scalcul.h"
#include "tools/tool.h"
#include "view/view.h"

// The scroll range is twenty windows each way, with the window in its middle: 800 pixels give a
// range of 16000 and a position of 7600, leaving 7600 on the far side.
void SView::ApplyScrollGeometry() {
  m_scrollTotal = CSize(20 * m_clientW, 20 * m_clientH);
  m_scrollLine = CSize(50, 50);
  m_scrollPos = CPoint(20 * m_clientW / 2 - m_clientW / 2, 20 * m_clientH / 2 - m_clientH / 2);
  m_host->ScrollGeometryChanged();
}

// Drops the oldest states first. A depth of zero or less empties the history, so OnZoomPrevious
// then finds nothing to go back to.
void SView::TrimZoomHistory() {
  const size_t depth = static_cast<size_t>(std::max(GetViewSettings().undoDepth, 0));
  while (m_zoomHistory.size() > depth) m_zoomHistory.pop_front();
}

// Fits a document rectangle into nine tenths of the window and leaves the redraw to the caller.
// Scales are document units per pixel, so a larger one shows more.
void SView::SetViewArea(CRect r, bool push) {
  if (push) {
    auto rec = std::make_unique<SZoomRecord>();
    rec->Set(m_sx, m_sy, m_ox, m_oy, m_scrollTotal.cx, m_scrollTotal.cy, m_scrollLine.cx, m_scrollLine.cy,
             m_scrollPos.x, m_scrollPos.y);
    m_zoomHistory.push_back(std::move(rec));
  }
  // The tracker is taken down while the old mapping still holds and rebuilt once the new one is
  // complete.
  const bool tracker = GetCurrentToolId() == kToolSel && m_tracker;
  if (tracker) RemoveTracker();
  if (r.IsRectEmpty()) r = GetPageRect();
  m_flipH = m_clientH + 1;
  const int W = m_clientW, H = m_clientH;
  double sx = (r.right - r.left) / (W * 0.9);
  double sy = (r.bottom - r.top) / (H * 0.9);
  if (sx < m_minScale) sx = m_minScale;
  if (sy < m_minScale) sy = m_minScale;
  // The larger scale wins so that both sides fit. A rectangle from 0 to 9000 across 1000 pixels
  // gives 10 units per pixel, and the origin 4500 - 5000 = -500 leaves 500 units free on either
  // side.
  m_sx = m_sy = std::max(sx, sy);
  m_ox = (r.left + r.right) / 2 - static_cast<int>(W * m_sx) / 2;
  m_oy = (r.top + r.bottom) / 2 - static_cast<int>(H * m_sy) / 2;
  ApplyScrollGeometry();
  if (tracker) RebuildTracker();
  TrimZoomHistory();
}

void SView::ZoomToRect(CRect d) {
  m_host->AttachView();
  d.NormalizeRect();
  if (d.IsRectEmpty()) return;
  CRect q = DevToDocRect(d);
  q.NormalizeRect();
  const int H = m_clientH;
  // Too small a target is refused before anything is recorded: in a window 800 pixels high it must
  // span more than 160 document units.
  if (!(q.bottom - q.top > H / 5)) return;
  auto rec = std::make_unique<SZoomRecord>();
  rec->Set(m_sx, m_sy, m_ox, m_oy, m_scrollTotal.cx, m_scrollTotal.cy, m_scrollLine.cx, m_scrollLine.cy,
           m_scrollPos.x, m_scrollPos.y);
  m_zoomHistory.push_back(std::move(rec));
  const bool tracker = m_tracker != nullptr;
  if (tracker) RemoveTracker();
  // Converted before m_ox and m_oy change, since the result depends on the mapping in force. The
  // bottom edge gives the origin because device y grows downwards and document y upwards.
  const int newOx = DevToDocX(d.left), newOy = DevToDocY(d.bottom);
  const double w = m_clientW ? m_clientW : 1000, h = m_clientH ? m_clientH : 1000;
  // A 400 by 300 rectangle in a 1000 by 800 window gives max(0.4, 0.375) = 0.4, so a scale of 10
  // becomes 4. A rectangle larger than the window gives a factor above 1 and zooms out.
  const double f = std::max((d.right - d.left) / w, (d.bottom - d.top) / h);
  m_ox = newOx;
  m_oy = newOy;
  m_sx = std::max(m_sx * f, m_minScale);
  m_sy = std::max(m_sy * f, m_minScale);
  ApplyScrollGeometry();
  TrimZoomHistory();
  if (tracker) RebuildTracker();
  InvalidateArea(nullptr, TRUE);
}

// Not a pure query: page sides below 10000 are raised to that in the document itself.
CRect SView::GetPageRect() {
  if (!m_doc) return CRect(0, 0, 10000, 10000);
  if (m_doc->m_pageWidth < 10000) m_doc->m_pageWidth = 10000;
  if (m_doc->m_pageHeight < 10000) m_doc->m_pageHeight = 10000;
  return CRect(0, 0, m_doc->m_pageWidth, m_doc->m_pageHeight);
}

void SView::OnZoomAll() {
  m_host->AttachView();
  CRect r = m_doc ? m_doc->GetDocumentBounds(true, true) : CRect();
  // Empty bounds make SetViewArea show the page instead. During the initial layout no state is
  // pushed, so the history starts with a view the user has seen.
  SetViewArea(r, !m_initialLayout);
  InvalidateArea(nullptr, TRUE);
}

void SView::OnZoomAllWithPage() {
  m_host->AttachView();
  if (!m_showPage) {
    OnZoomAll();
    return;
  }
  CRect r = GetPageRect();
  if (m_doc) {
    const CRect b = m_doc->GetDocumentBounds(true, true);
    if (!b.IsRectNull()) {
      CRect u;
      SCalcul::UnionRects(&u, r.left, r.top, r.right, r.bottom, b.left, b.top, b.right, b.bottom);
      r = u;
    }
  }
  SetViewArea(r, !m_initialLayout);
  if (!m_initialLayout) InvalidateArea(nullptr, TRUE);
}

void SView::OnZoomSmall() {
  if (!m_doc) return;
  const CRect b = m_doc->GetDocumentBounds(true, true);
  if (b.IsRectEmpty()) return;
  CRect v(DevToDocX(0), DevToDocY(m_clientH), DevToDocX(m_clientW), DevToDocY(0));
  v.NormalizeRect();
  // The margin comes from the size of the contents, not of the view: contents 10000 wide add 1000
  // units on either side at each step.
  v.InflateRect(std::abs(b.Width()) / 10, std::abs(b.Height()) / 10);
  m_host->AttachView();
  if (v.Height() < 8000000) {
    SetViewArea(v, !m_initialLayout);
    InvalidateArea(nullptr, TRUE);
  }
}

void SView::OnZoomInStep() {
  if (!m_doc) return;
  const CRect b = m_doc->GetDocumentBounds(true, true);
  if (!b.IsRectEmpty()) {
    CRect v(DevToDocX(0), DevToDocY(m_clientH), DevToDocX(m_clientW), DevToDocY(0));
    v.NormalizeRect();
    v.InflateRect(-(std::abs(b.Width()) / 20), -(std::abs(b.Height()) / 20));
    v.NormalizeRect();
    // ZoomToRect takes device pixels, so the shrunken area is mapped back; it also records the
    // history and redraws.
    ZoomToRect(DocToDevRect(v.left, v.top, v.right, v.bottom));
  }
}

void SView::ZoomOutStep() {
  if (!m_doc) return;
  const CRect b = m_doc->GetDocumentBounds(true, true);
  if (b.IsRectEmpty()) return;
  CRect v(DevToDocX(0), DevToDocY(m_clientH), DevToDocX(m_clientW), DevToDocY(0));
  v.NormalizeRect();
  v.InflateRect(std::abs(b.Width()) / 10, std::abs(b.Height()) / 10);
  ZoomToRect(DocToDevRect(v.left, v.top, v.right, v.bottom));
}

void SView::ZoomAroundCentre(CPoint /*p*/, bool zoomOut) {
  // Here the step follows the visible extent, a tenth on each side: 1000 pixels become about 1200
  // going out (factor 1.2) or 800 going in (factor 0.8).
  const int w = static_cast<int>(m_clientW * m_sx), h = static_cast<int>(m_clientH * m_sx);
  CRect v(DevToDocX(0), DevToDocY(m_clientH), 0, 0);
  v.right = v.left + w;
  v.bottom = v.top + h;
  const int dx = v.Width() / 10, dy = v.Height() / 10;
  if (zoomOut)
    v.InflateRect(dx, dy);
  else
    v.InflateRect(-dx, -dy);
  v.NormalizeRect();
  ZoomToRect(DocToDevRect(v.left, v.top, v.right, v.bottom));
}

void SView::OnZoomSelection() {
  m_host->AttachView();
  const CRect r = m_doc ? m_doc->GetSelectionBounds(false, 0, true) : CRect();
  SetViewArea(r, !m_initialLayout);
  InvalidateArea(nullptr, TRUE);
}

void SView::ZoomToPoint(int x, int y) {
  m_host->AttachView();
  SetViewArea(CRect(x, y, x + 10000, y + 10000), !m_initialLayout);
  InvalidateArea(nullptr, TRUE);
}

bool SView::OnZoomPrevious() {
  if (m_zoomHistory.empty()) return false;
  const bool tracker = m_tracker != nullptr;
  if (tracker) RemoveTracker();
  int tw, th, lw, lh, px, py;
  // The saved scroll values are put back as they were, without ApplyScrollGeometry, which would
  // centre them again. The record is then dropped, so this step cannot be redone.
  m_zoomHistory.back()->Get(&m_sx, &m_sy, &m_ox, &m_oy, &tw, &th, &lw, &lh, &px, &py);
  m_zoomHistory.pop_back();
  m_scrollTotal = CSize(tw, th);
  m_scrollLine = CSize(lw, lh);
  m_scrollPos = CPoint(px, py);
  m_host->ScrollGeometryChanged();
  if (tracker) RebuildTracker();
  InvalidateArea(nullptr, TRUE);
  return true;
}
