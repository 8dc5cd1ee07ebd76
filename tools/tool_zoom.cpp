/*
 * Draws the feedback of two drag tools in XOR and acts on the result: one turns a dragged
 * rectangle or a click into a zoom, the other turns a dragged line into a distance text. Both keep
 * the press point in document units and the moving end in device pixels. Because drawing a shape a
 * second time at the same pixels erases it, each move must erase at the old end before storing the
 * new one, and the release erases before the base handler runs.
 */
#include "tools/tool_zoom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "elements/display_settings.h"
#include "geometry/helpers.h"
#include "geometry/scalcul.h"
#include "view/view.h"

CString MeasureText(double distance, SView* view) {
  double number = 0;
  CString unit;
  // Written as a negation so that a NaN scale also takes the display unit.
  if (!(MagicRulerScale > 0)) {
    number = view ? view->ToDisplayUnit(distance) : distance;
    unit = SCalcul::GetUnitName(g_displayUnit);
  } else {
    SCalcul::ConvertLength(MagicRulerScale, 10000.0, distance, MagicRulerUnit, &number, &unit);
  }
  const int decimals = std::max(GetViewSettings().precision, 0);
  SCalcul::RoundDecimals(&number, decimals);
  CString formatted;
  SCalcul::FormatDecimals(formatted, number, decimals);
  return CString("Dist. -> ") + formatted + CString(" ") + unit;
}

// ---------------------------------------------------------------------------
// Zoom window

void SToolZoo::DrawBand(SView* view, CDC* dc) {
  // The press corner is mapped afresh on each call while the other stays in pixels, so a scroll
  // must erase before the mapping changes and redraw after it.
  if (!view || !dc || !Tools().rubberPen) return;
  const CPoint d = view->DocToDev(Tools().downPoint.x, Tools().downPoint.y);
  const CPoint l = Tools().lastDevicePoint;
  PrepareXorDC(view, dc);
  DrawXorRect(dc, d.x, d.y, l.x, l.y);
}

void SToolZoo::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if ((flags & MK_LBUTTON) && Tools().rubberPen) {
    const CPoint cur = view->DocToDev(Tools().currentPoint.x, Tools().currentPoint.y);
    if (cur != CPoint(x, y)) {
      DrawBand(view, dc);
      Tools().lastDevicePoint = CPoint(x, y);
      DrawBand(view, dc);
    }
  }
  STool::OnMouseMove(view, dc, flags, x, y);
}

void SToolZoo::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  // Read before the base handler runs; the choice below depends on whether a drag was under way at
  // the release.
  const bool gesture = Tools().rubberPen != nullptr;
  if (gesture) DrawBand(view, dc);
  STool::OnLButtonUp(view, dc, flags, x, y);
  if (!gesture || !view) return;
  const CPoint a = view->DocToDev(Tools().currentPoint.x, Tools().currentPoint.y);
  const CPoint b = view->DocToDev(Tools().downPoint.x, Tools().downPoint.y);
  // Both sides must be under 5 pixels for a click: 4 by 4 steps the zoom, 5 by 0 zooms to the
  // rectangle.
  if (std::abs(a.x - b.x) < 5 && std::abs(a.y - b.y) < 5)
    view->ZoomAroundCentre(CPoint(x, y), (flags & MK_CONTROL) != 0);
  else
    view->ZoomToRect(CRect(b.x, b.y, a.x, a.y));
}

// ---------------------------------------------------------------------------
// Measure

void SToolMea::DrawLine(SView* view, CDC* dc, CPoint to) {
  if (!view || !dc) return;
  const CPoint d = view->DocToDev(Tools().downPoint.x, Tools().downPoint.y);
  PrepareXorDC(view, dc);
  DrawXorLine(dc, d.x, d.y, to.x, to.y);
}

void SToolMea::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonDown(view, dc, flags, x, y);
  m_text = CString();
  // Keeps the first move from "erasing" a line not yet drawn, which would leave it on screen.
  m_line = false;
}

void SToolMea::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if ((flags & MK_LBUTTON) && Tools().rubberPen) {
    if (m_line) DrawLine(view, dc, m_end);
    const CPoint d = view->DocToDev(Tools().downPoint.x, Tools().downPoint.y);
    // Shift locks the line to an axis in device pixels: from a press at (100, 100), a pointer at
    // (180, 110) not judged near vertical ends at (180, 100). The base handler below receives this
    // adjusted point too.
    if (flags & MK_SHIFT) {
      if (IsAngleNearVertical(d.x, d.y, x, y))
        x = d.x;
      else
        y = d.y;
    }
    m_end = CPoint(x, y);
    m_line = true;
    DrawLine(view, dc, m_end);
    const CPoint D = Tools().downPoint, p = view->DevToDoc(x, y);
    m_text = MeasureText(SCalcul::Distance(D.x, D.y, p.x, p.y), view);
    view->Host().SetCoordinatesText(m_text);
  }
  STool::OnMouseMove(view, dc, flags, x, y);
}

void SToolMea::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (m_line) DrawLine(view, dc, m_end);
  // Only the line goes; the text stays readable through Text() until the next press.
  m_line = false;
  STool::OnLButtonUp(view, dc, flags, x, y);
}
