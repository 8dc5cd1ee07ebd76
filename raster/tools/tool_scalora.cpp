/*
 * Gives a picture a scale from two points clicked on a ruler it shows, or measures with the scale
 * it already has. Presses, moves and releases drive m_state: a release on a picture without a
 * scale leads, after a yes, through kWaitFirst and kWaitSecond to Calibrate, while one on a scaled
 * picture goes to kMeasuring, where the next drag shows the distance. Marker and line are drawn in
 * XOR, so m_currentDev must stay the point last drawn until that drawing has been rubbed out.
 * m_firstDev and m_firstDoc hold the same first point, one for drawing and one for distances.
 */
#include "raster/tools/tool_scalora.h"

#include <cmath>

#include "document/doc.h"
#include "elements/display_settings.h"
#include "elements/shapes/template.h"
#include "geometry/helpers.h"
#include "geometry/scalcul.h"
#include "platform/gfx/dc.h"
#include "platform/message.h"
#include "raster/bitmap.h"
#include "raster/tools/raster_tool.h"
#include "view/view.h"

ScaloraHooks& GetScaloraHooks() {
  static ScaloraHooks hooks;
  return hooks;
}

SToolScalora::SToolScalora() : STool(kToolScalora) {}

// Registration comes first so that FindTool has the tool to return; the cast relies on
// kToolScalora being registered as this class.
SToolScalora& ScaloraTool() {
  EnsureRasterToolsRegistered();
  return *static_cast<SToolScalora*>(FindTool(kToolScalora));
}

void SToolScalora::ResetMeasure() {
  m_state = kIdle;
  m_bitmap = nullptr;
  m_gesture = false;
  m_rulerLength = 240000.0;
  m_rulerUnit = 0;
}

// The members are written only after the chooser returns true, so a cancel, or a hook that was not
// set, keeps the previous ruler. Inches become document units at 10000 an inch: 24 inches give
// 240000.
bool SToolScalora::ChooseRuler(SView* view) {
  const auto& choose = GetScaloraHooks().chooseRuler;
  double inches = 0;
  int unit = 0;
  if (!choose || !choose(view, &inches, &unit)) return false;
  m_rulerLength = inches * 10000.0;
  m_rulerUnit = unit;
  return true;
}

void SToolScalora::DrawMarker(SView* view, CPoint p) {
  if (!view) return;
  auto dc = view->CreateClientDC();
  PrepareXorDC(view, dc.get());
  CBrush navy(RGB(0, 0, 128));
  CBrush* old = dc->SelectObject(&navy);
  const POINT tri[4] = {{p.x, p.y - 3}, {p.x - 3, p.y + 3}, {p.x + 3, p.y + 3}, {p.x, p.y - 3}};
  dc->Polygon(tri, 4);
  // navy is declared after dc and so destroyed before it; the old brush must be back in the
  // context by then.
  dc->SelectObject(old);
}

void SToolScalora::DrawLine(SView* view, CPoint from, CPoint to) {
  if (!view) return;
  auto dc = view->CreateClientDC();
  PrepareXorDC(view, dc.get());
  DrawXorLine(dc.get(), from.x, from.y, to.x, to.y);
}

// With a scale of 4, a distance of 15000 is 4 * 15000 / 10000 = 6 inches, shown as 0.5 feet for
// unit 1 or 15.24 cm for unit 2. A unit outside 0 to 3 gives the prefix with no number.
CString SToolScalora::DistanceText(double scale, int unit, double distance) {
  const double inches = scale * distance / 10000.0;
  double value = inches;
  CString mark;
  switch (unit) {
    case 0: mark = SCalcul::GetUnitName(1); break;
    case 1: value = inches / 12.0; mark = "'"; break;
    case 2: value = inches * 2.54; mark = "cm"; break;
    case 3: value = inches * 0.0254; mark = "m"; break;
    default: return CString("Dist. -> ");
  }
  CString number;
  SCalcul::FormatDecimals(number, value, DisplayDecimals);
  return CString("Dist. -> ") + number + CString(" ") + mark;
}

EBitmap* SToolScalora::FindBitmap(SView* view, int x, int y) {
  // A template shows the picture it holds unless templates are being edited.
  return rastertool::ImageOnTop(view, x, y, !g_templateMode);
}

// The null test matters: where no picture lies under the point FindBitmap gives null, which would
// otherwise equal an unset m_bitmap.
bool SToolScalora::OnBitmap(SView* view, int x, int y) const {
  return m_bitmap && FindBitmap(view, x, y) == m_bitmap;
}

// Shift keeps the pointer on the first point's row or column, whichever the
// direction is nearer to.
void SToolScalora::Constrain(UINT flags, int& x, int& y) const {
  if (!(flags & MK_SHIFT)) return;
  if (IsAngleNearVertical(m_firstDev.x, m_firstDev.y, x, y))
    x = m_firstDev.x;
  else
    y = m_firstDev.y;
}

// In the status bar's coordinates pane, written after the view's own
// coordinates of the move, so that the distance stays while measuring.
void SToolScalora::ShowDistance(SView* view, int x, int y) {
  if (!m_bitmap) return;
  const CPoint p = view->DevToDoc(x, y);
  const double d = std::hypot(double(p.x - m_firstDoc.x), double(p.y - m_firstDoc.y));
  view->Host().SetCoordinatesText(DistanceText(m_bitmap->m_pImage->m_rulerScale, m_bitmap->m_pImage->m_rulerUnit, d));
}

void SToolScalora::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonDown(view, dc, flags, x, y);
  if (!view) return;
  switch (m_state) {
    case kIdle: {
      EBitmap* b = FindBitmap(view, x, y);
      // In this state m_gesture stays false; m_bitmap alone records that a marker is up, and the
      // move and release handlers test it. The state changes only at the release.
      if (b && b->m_pImage->m_rulerScale > 0) {
        m_bitmap = b;
        m_firstDev = CPoint(x, y);
        m_firstDoc = view->DevToDoc(x, y);
        m_currentDev = m_firstDev;
        DrawMarker(view, m_currentDev);
      }
      break;
    }
    case kWaitFirst:
      if (OnBitmap(view, x, y)) {
        m_gesture = true;
        m_currentDev = CPoint(x, y);
        DrawMarker(view, m_currentDev);
      }
      break;
    case kWaitSecond:
    case kMeasuring:
      // Constrained before the hit test, so it is the shifted point, not the pointer, that has to
      // lie on the picture.
      Constrain(flags, x, y);
      if (OnBitmap(view, x, y)) {
        m_gesture = true;
        m_currentDev = CPoint(x, y);
        DrawLine(view, m_firstDev, m_currentDev);
        DrawMarker(view, m_currentDev);
        if (m_state == kMeasuring) ShowDistance(view, x, y);
      }
      break;
  }
}

void SToolScalora::OnMouseMove(SView* view, CDC* /*dc*/, UINT flags, int x, int y) {
  if (!view) return;
  switch (m_state) {
    case kIdle:
    case kWaitFirst:
      // Idle: the marker of a press on a calibrated picture; waiting for the
      // first point: the marker of the press.
      if ((m_state == kIdle || m_gesture) && OnBitmap(view, x, y)) {
        // Drawing at the old point rubs the marker out; only then may m_currentDev move. Off the
        // picture nothing is redrawn, and the marker waits at its last place.
        DrawMarker(view, m_currentDev);
        m_currentDev = CPoint(x, y);
        DrawMarker(view, m_currentDev);
      }
      break;
    case kWaitSecond:
    case kMeasuring:
      if (!m_gesture) break;
      Constrain(flags, x, y);
      if (!OnBitmap(view, x, y)) break;
      DrawLine(view, m_firstDev, m_currentDev);
      DrawMarker(view, m_currentDev);
      m_currentDev = CPoint(x, y);
      DrawLine(view, m_firstDev, m_currentDev);
      DrawMarker(view, m_currentDev);
      if (m_state == kMeasuring) ShowDistance(view, x, y);
      break;
  }
}

void SToolScalora::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  // Copied and cleared before the switch, so a release ends the gesture whichever branch runs,
  // while the branches can still tell whether a marker or line is up.
  const bool gesture = m_gesture;
  m_gesture = false;
  if (view) switch (m_state) {
      case kIdle: {
        EBitmap* b = FindBitmap(view, x, y);
        if (b && b->m_pImage->m_rulerScale != 0) {
          // The measurement keeps the picture of the press; its marker, moved
          // with the pointer, stands at the first point.
          if (!m_bitmap) {
            // The press set no picture, for example because it fell outside one, so no marker is
            // up yet and a single drawing puts it there.
            m_bitmap = b;
            m_currentDev = CPoint(x, y);
            DrawMarker(view, m_currentDev);
          } else if (m_currentDev != CPoint(x, y)) {
            DrawMarker(view, m_currentDev);
            m_currentDev = CPoint(x, y);
            DrawMarker(view, m_currentDev);
          }
          m_firstDev = CPoint(x, y);
          m_firstDoc = view->DevToDoc(x, y);
          m_state = kMeasuring;
        } else if (b) {
          // The press was on a scaled picture and the release on one without a scale: the marker
          // goes before the question is asked.
          if (m_bitmap) DrawMarker(view, m_currentDev);
          m_bitmap = AfxMessageBox(kStrAskCalibrate, MB_YESNO) == IDYES ? b : nullptr;
          if (m_bitmap) m_state = kWaitFirst;
        } else if (m_bitmap) {
          // Pressed on a calibrated picture, let go outside any.
          DrawMarker(view, m_currentDev);
          m_bitmap = nullptr;
        }
        break;
      }
      case kWaitFirst:
        if (gesture && OnBitmap(view, x, y)) {
          m_firstDev = CPoint(x, y);
          m_firstDoc = view->DevToDoc(x, y);
          // The marker is moved only when the release differs from the last drawn point; at the
          // same point it already stands where it should.
          if (m_firstDev != m_currentDev) {
            DrawMarker(view, m_currentDev);
            DrawMarker(view, m_firstDev);
          }
          m_currentDev = m_firstDev;
          m_state = kWaitSecond;
        } else if (gesture) {
          // Let go off the picture: the marker is rubbed out and the state stays, so the user can
          // press again for the same point.
          DrawMarker(view, m_currentDev);
        }
        break;
      case kWaitSecond:
        Constrain(flags, x, y);
        if (gesture && OnBitmap(view, x, y)) {
          // Line, moving marker and first marker are all rubbed out before Calibrate, which opens
          // the chooser and may return early.
          DrawLine(view, m_firstDev, m_currentDev);
          DrawMarker(view, m_currentDev);
          DrawMarker(view, m_firstDev);
          m_secondDev = CPoint(x, y);
          m_secondDoc = view->DevToDoc(x, y);
          Calibrate(view, dc, flags, x, y);
        } else if (gesture) {
          DrawLine(view, m_firstDev, m_currentDev);
          DrawMarker(view, m_currentDev);
        }
        break;
      case kMeasuring:
        // A press off the picture sets no gesture and draws no line, so only the first marker is
        // left to rub out. Either way the measurement ends here.
        if (gesture) {
          DrawLine(view, m_firstDev, m_currentDev);
          DrawMarker(view, m_currentDev);
        }
        DrawMarker(view, m_firstDev);
        m_bitmap = nullptr;
        m_state = kIdle;
        break;
    }
  STool::OnLButtonUp(view, dc, flags, x, y);
}

void SToolScalora::Calibrate(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonUp(view, dc, flags, x, y);
  EBitmap* bitmap = m_bitmap;
  // The tool is back to idle before the chooser opens, so a cancel or a ruler of length 0 leaves
  // no half-finished calibration; the local pointer carries the picture on.
  m_state = kIdle;
  m_bitmap = nullptr;
  if (!ChooseRuler(view)) return;
  // A length of 0 would give a scale of 0, which the release handler takes for a picture without a
  // scale.
  if (m_rulerLength == 0) {
    AfxMessageBox(kStrNoScaloraChosen, MB_OK);
    return;
  }
  SDoc* doc = view->GetDocument();
  if (g_nbImageUndo > 0 && doc) {
    // A picture held by a template is kept with its frame: undo walks the
    // drawing's own elements.
    SElem* kept = bitmap;
    for (SElem* e : doc->m_elements)
      if (e->IsTemplate() && static_cast<CTemplate*>(e)->m_content == bitmap) kept = e;
    // Saved before the scale and unit are overwritten below, so that undo has the earlier ones.
    doc->SaveElementForUndo(kept, false, kStrUndoScalora, true);
  }
  double d = std::hypot(double(m_secondDoc.x - m_firstDoc.x), double(m_secondDoc.y - m_firstDoc.y));
  // Both clicks on the same point would divide by zero. Normally a 240000 ruler spanning 60000
  // document units gives a scale of 4.
  if (d == 0) d = 1;
  const double scale = m_rulerLength / d;
  bitmap->m_pImage->m_rulerScale = scale;
  bitmap->m_pImage->m_rulerUnit = m_rulerUnit;
  // The program's current scale follows; its unit stays.
  MagicRulerScale = scale;
  // The ruler mark at the picture's corner.
  CRect b;
  bitmap->GetBounds(&b, FALSE);
  const int cx = b.left, cy = ElemBottom(b);
  CRect area = view->DocToDevRect(cx, cy, cx + 3200, cy + 3200);
  area.NormalizeRect();
  // Applied after the conversion, so this shift is in device pixels, whereas the 3200 above is in
  // document units.
  area.OffsetRect(3, -3);
  area.NormalizeRect();
  view->InvalidateArea(&area, TRUE);
  if (doc) doc->SetModified(TRUE);
}

void SToolScalora::Deactivate(SView* view, CDC* dc) {
  // Only these two states leave a marker standing at the first point between clicks; drawing it
  // again rubs it out.
  if ((m_state == kWaitSecond || m_state == kMeasuring) && view) DrawMarker(view, m_firstDev);
  STool::Deactivate(view, dc);
}
