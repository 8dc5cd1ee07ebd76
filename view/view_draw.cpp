// Drawing the view: background page, the elements in two passes around the
// selection, construction paths, markers, printer tiles, guides, caret, grid
// dots and the selection tracker.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "document/doc.h"
#include "document/draw_pass.h"
#include "elements/display_settings.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/gfx/dc.h"
#include "tools/tool.h"
#include "view/view.h"
#include "view/tool_underlay.h"

namespace {

// Keeps page corners within signed 16-bit device coordinates. At high zoom an edge far outside the
// window, say at 90000, becomes 32767 and still lies outside it.
int Clamp16(int v) { return std::clamp(v, -32768, 32767); }

}  // namespace

// The page colour is copied from the document even when the page itself is hidden, so m_pageColor
// follows the document on each paint. Outline and shadow use whatever pen the context already has.
void SView::DrawPage(CDC* dc) {
  if (!m_doc || !dc) return;
  m_pageColor = m_doc->m_pageColor;
  if (m_showPage) {
    const int w = m_doc->m_pageWidth, h = m_doc->m_pageHeight;
    int x0 = Clamp16(DocToDevX(0)), x1 = Clamp16(DocToDevX(w));
    int y1 = Clamp16(DocToDevY(h)), y0 = Clamp16(DocToDevY(0));
    CBrush brush(m_pageColor);
    CBrush* oldBrush = dc->SelectObject(&brush);
    // The vertical axes of document and device may run in opposite directions, so the corners are
    // sorted before anything is offset from them.
    const int left = std::min(x0, x1), right = std::max(x0, x1);
    const int top = std::min(y0, y1), bottom = std::max(y0, y1);
    DrawRectSafe(dc, left, top, right, bottom);
    // The local brush must leave the context before it is destroyed at the end of this block.
    dc->SelectObject(oldBrush);
    // Two open lines, one and two pixels outside the page, run along its top and right edges as a
    // shadow. With left 10, right 110 and top 20, the first starts at (11, 19) and turns down at
    // (111, 19).
    POINT a[3] = {{left + 1, top - 1}, {right + 1, top - 1}, {right + 1, bottom - 1}};
    POINT b[3] = {{left + 2, top - 2}, {right + 2, top - 2}, {right + 2, bottom - 2}};
    dc->Polyline(a, 3);
    dc->Polyline(b, 3);
  }
}

// Returns 0 when no grid step is set; callers must test for that before dividing by the result.
double GridStepDocUnits() {
  const double step = GetViewSettings().gridStep;
  if (step <= 0) return 0.0;
  return SCalcul::UnitToDevice(step, 10000.0, g_displayUnit);
}

CPoint SnapToDrawnGrid(CPoint p) {
  const double g = GridStepDocUnits();
  // Steps below one document unit leave the point alone, since integer coordinates cannot resolve
  // them. The negated test also catches NaN.
  if (!(g >= 1.0)) return p;
  // Rounds to the nearest multiple of the step, then to an integer: with a step of 2.5, 6 gives
  // 2.4 steps, so 2, and lands on 5.
  auto snap = [g](int v) { return static_cast<int>(std::lround(std::round(v / g) * g)); };
  return CPoint(snap(p.x), snap(p.y));
}

void SView::DrawGridDots(CDC* dc) {
  const double step = GetViewSettings().gridStep;
  if (!m_showGrid || step <= 0 || !dc) return;
  const double g = GridStepDocUnits();
  if (g <= 0) return;
  const double W = std::abs(DevToDocX(0) - DevToDocX(m_clientW));
  const double H = std::abs(DevToDocY(0) - DevToDocY(m_clientH));
  // Starts one step before the grid line at or below the origin, so that dots cut by the window's
  // edge are included. With m_ox 1234 and g 100 this is 1200 - 100 = 1100. Vertically the margin
  // is ten steps.
  const double xs = std::trunc(std::trunc(m_ox / g) * g) - std::trunc(g);
  const double xe = m_ox + W + std::trunc(g);
  const double ys = std::trunc(std::trunc(m_oy / g) * g) - std::trunc(10 * g);
  const double ye = m_oy + H + std::trunc(10 * g);
  // Each dot is a cross three pixels wide, so columns three pixels apart or less would run
  // together; the grid is then left out.
  if (std::abs(DocToDevX(static_cast<int>(xs)) - DocToDevX(static_cast<int>(std::trunc(xs + g)))) <= 3) return;
  // The position is summed as a double and truncated only for drawing, so a fractional step does
  // not lose its fraction at each dot.
  for (double y = ys; y <= ye; y += g) {
    const int py = DocToDevY(static_cast<int>(std::trunc(y)));
    if (py < -2 || py > m_clientH + 2) continue;
    for (double x = xs; x <= xe; x += g) {
      const int px = DocToDevX(static_cast<int>(std::trunc(x)));
      if (px < -2 || px > m_clientW + 2) continue;
      dc->SetPixelV(px, py, 0);
      dc->SetPixelV(px + 1, py, 0);
      dc->SetPixelV(px - 1, py, 0);
      dc->SetPixelV(px, py - 1, 0);
      dc->SetPixelV(px, py + 1, 0);
    }
  }
}

void SView::DrawPrinterTiles(CDC* dc) {
  if (!dc || m_pageTile.IsRectNull()) return;
  CPen pen(PS_DASH, 1, RGB(0, 0, 0));
  CPen* oldPen = dc->SelectObject(&pen);
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  const int oldRop = dc->SetROP2(R2_COPYPEN);
  const CRect P = m_pageTile;
  CRect V = DevToDocRect(0, 0, m_clientW, m_clientH);
  auto drawTile = [&](const CRect& t) {
    CRect d = DocToDevRect(t.left, t.top, t.right, t.bottom);
    d.NormalizeRect();
    DrawRectSafe(dc, d.left, d.top, d.right, d.bottom);
  };
  // With no usable visible rectangle there is nothing to count tiles against, so just the page
  // tile is drawn.
  if (V.IsRectEmpty()) {
    drawTile(P);
  } else {
    // A tile without width or height counts as 1, which keeps the divisions below from dividing by
    // zero.
    const int w = P.right - P.left ? P.right - P.left : 1;
    const int h = P.bottom - P.top ? P.bottom - P.top : 1;
    // Rounds the tile count up. With P.left 0, w 1000 and V.right 2500, n is 2, then 3 for the
    // remainder; the inclusive loop draws columns 0 to 3.
    int n = (V.right - P.left) / w;
    if ((V.right - P.left) % w > 0) ++n;
    int m = (V.bottom - P.top) / h;
    if ((V.bottom - P.top) % h > 0) ++m;
    // A window far away from the page would ask for millions of tiles; those
    // beyond the window are not drawn.
    n = std::min(n, 2000);
    m = std::min(m, 2000);
    CRect t = P;
    for (int j = 0; j <= m; ++j) {
      for (int k = 0; k <= n; ++k) {
        drawTile(t);
        t.OffsetRect(w, 0);
      }
      // The inner loop has moved the tile past the row's end, so it returns to the first column
      // before stepping one tile height.
      t.left = P.left;
      t.right = P.left + w;
      t.OffsetRect(0, h);
    }
  }
  dc->SetROP2(oldRop);
  dc->SelectObject(oldPen);
  if (oldBrush) dc->SelectObject(oldBrush);
}

namespace {
struct Underlay {
  int toolId;
  ToolUnderlayAt at;
  ToolUnderlay draw;
};
// A function-local static is built on first use, so tools may register during static
// initialisation whatever the order.
std::vector<Underlay>& Underlays() {
  static std::vector<Underlay> underlays;
  return underlays;
}
}  // namespace

// Keeps one entry per tool: registering again replaces both callbacks, and an empty one turns the
// underlay off because DrawElements skips it.
void SetToolUnderlay(int toolId, ToolUnderlayAt at, ToolUnderlay draw) {
  for (Underlay& u : Underlays())
    if (u.toolId == toolId) {
      u.at = std::move(at);
      u.draw = std::move(draw);
      return;
    }
  Underlays().push_back({toolId, std::move(at), std::move(draw)});
}

void SView::DrawElements(CDC* dc, const CRect& clip) {
  if (!m_doc || !dc) return;
  for (const Underlay& u : Underlays()) {
    if (u.toolId != GetCurrentToolId() || !u.at || !u.draw) continue;
    SElem* at = u.at();
    // The element is looked up by address in the current document. If it is null or no longer
    // there, drawing falls back to the ordinary two passes.
    if (!at || std::find(m_doc->m_elements.begin(), m_doc->m_elements.end(), at) == m_doc->m_elements.end()) break;
    DrawElementRange(*m_doc, nullptr, at, this, dc, clip, m_doc->m_elements, R2_COPYPEN);
    dc->SetROP2(R2_COPYPEN);
    u.draw(this, dc);
    dc->SetROP2(R2_COPYPEN);
    DrawElementRange(*m_doc, at, nullptr, this, dc, clip, m_doc->m_elements, R2_COPYPEN);
    // With an underlay, the construction paths all come after the elements, whatever their
    // m_pathMark.
    for (auto& p : m_constructionPaths) p->Draw(this, dc, clip.left, clip.top, clip.right, clip.bottom, dc->GetROP2());
    return;
  }
  // First pass: the elements below the first selected one; then the first
  // construction paths, the rest of the elements and the other paths.
  DrawListRange(*m_doc, 1, nullptr, nullptr, this, dc, clip, m_doc->m_elements, R2_COPYPEN);
  for (auto& p : m_constructionPaths)
    if (p->m_pathMark == 1) p->Draw(this, dc, clip.left, clip.top, clip.right, clip.bottom, dc->GetROP2());
  DrawListRange(*m_doc, 2, nullptr, nullptr, this, dc, clip, m_doc->m_elements, R2_COPYPEN);
  for (auto& p : m_constructionPaths)
    if (p->m_pathMark != 1) p->Draw(this, dc, clip.left, clip.top, clip.right, clip.bottom, dc->GetROP2());
}

namespace {
std::vector<std::pair<int, ToolOverlay>>& Overlays() {
  static std::vector<std::pair<int, ToolOverlay>> overlays;
  return overlays;
}
}  // namespace

// Replaces the tool's earlier overlay, if any. OnDraw ignores an empty function, so passing one
// removes the overlay's effect.
void SetToolOverlay(int toolId, ToolOverlay overlay) {
  auto& all = Overlays();
  for (auto& [id, o] : all)
    if (id == toolId) {
      o = std::move(overlay);
      return;
    }
  all.emplace_back(toolId, std::move(overlay));
}

void SView::OnDraw(CDC* dc) {
  if (m_drawingSuspended || !dc) return;
  // Path painting is queued and painted band by band on several threads;
  // the tracker and other feedback drawn below first complete the queue.
  CDrawBatch batch(dc);
  m_initialLayout = 0;
  // An unset printer tile takes the document's page size. This happens before the printing return,
  // so a print pass sets it too.
  if (m_pageTile.IsRectEmpty() && m_doc) m_pageTile = CRect(0, 0, m_doc->m_pageWidth, m_doc->m_pageHeight);
  if (dc->IsPrinting()) return;

  CRect clip;
  // An empty clip region is treated as the whole client area.
  if (dc->GetClipBox(&clip) == NULLREGION) clip = CRect(0, 0, m_clientW, m_clientH);
  clip.NormalizeRect();
  const int oldRop = dc->SetROP2(R2_COPYPEN);
  DrawPage(dc);
  dc->SetROP2(R2_COPYPEN);
  DrawElements(dc, clip);
  dc->SetROP2(R2_COPYPEN);
  if (m_showReferencePoints && m_doc) DrawMarkers(*m_doc, this, dc, clip, R2_COPYPEN);
  if (m_showPrinterPage && !m_cutPanel) DrawPrinterTiles(dc);
  // Guides are painted in the inverting mode because the mouse handlers erase a dragged guide by
  // drawing it a second time with R2_NOTXORPEN.
  dc->SetROP2(R2_NOTXORPEN);
  m_host->DrawGuides(dc);
  if (GetCurrentToolId() == kToolTex && m_textCursor) m_textCursor->Draw(this, dc, 1);
  if (GetCurrentToolId() == kToolTex && s_drawTextCaret) s_drawTextCaret(this, dc);
  for (const auto& [id, overlay] : Overlays())
    if (id == GetCurrentToolId() && overlay) overlay(this, dc);
  dc->SetROP2(R2_NOTXORPEN);
  dc->SetROP2(R2_COPYPEN);
  DrawGridDots(dc);
  // The caller's raster mode is back before the tracker and its feedback are drawn.
  dc->SetROP2(oldRop);
  if (GetCurrentToolId() == kToolSel) DrawTracker(dc);
  if (m_tracker) m_tracker->RedrawFeedback(dc);
  if (m_showDirections && m_doc) {
    // Start circles and arrows of every outline, in the marks' red.
    CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    const int r = dc->SetROP2(R2_COPYPEN);
    // ShowDirections is shared beyond this view, so it is switched on just for this call and then
    // put back.
    const bool shown = ShowDirections;
    ShowDirections = true;
    m_doc->DrawPathDirections(this, dc);
    ShowDirections = shown;
    dc->SetROP2(r);
    if (oldBrush) dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
  }
  if (m_showOpenPaths && m_doc) {
    // Open selected paths mark their two ends.
    CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    const int r = dc->SetROP2(R2_COPYPEN);
    m_doc->DrawOpenPathEnds(this, dc);
    dc->SetROP2(r);
    if (oldBrush) dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
  }
  // An x of -99999 means no marker. The marker is given in device pixels and is cleared once
  // drawn, so the next repaint of that area leaves it out.
  if (m_oneShotMarker.x != -99999) {
    dc->Ellipse(m_oneShotMarker.x - 5, m_oneShotMarker.y - 5, m_oneShotMarker.x + 5, m_oneShotMarker.y + 5);
    m_oneShotMarker.x = -99999;
  }
  m_host->EnsureRulersDrawn();
}
