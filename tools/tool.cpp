#include "tools/tool.h"

#include <algorithm>
#include <cmath>

#include "color/pen_defaults.h"
#include "color/pen_style_notice.h"
#include "elements/display_settings.h"
#include "geometry/scalcul.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"
#include "view/view.h"

namespace {

std::vector<STool*>& Registry() {
  static std::vector<STool*> registry;
  return registry;
}

}  // namespace

ToolShared& Tools() {
  static ToolShared shared;
  return shared;
}

STool::STool(int id) : m_id(id) {
  // The current pen and brush are the program's (color/pen_defaults.h); the
  // start-up sets them, so building a tool leaves them alone.
  Registry().push_back(this);
}

STool::~STool() {
  DeleteRubberPen();
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<STool*>& ToolRegistry() {
  EnsureToolsRegistered();
  return Registry();
}

STool* FindTool(int id) {
  EnsureToolsRegistered();
  for (STool* t : Registry())
    if (t->GetId() == id) return t;
  return nullptr;
}

int ContextMenuOfTool(int id) {
  switch (id) {
    case 1: case 13: case 21: case 22: case 23: case 24: case 25: case 26: case 34: case 36: case 37:
    case 39: case 54:
      return 2179;
    case 2: case 15: case 16: case 17: case 18: case 19: case 33: case 38: case 40: case 45: case 47:
      return 2175;
    case 3: return 2181;
    case 4: case 27: case 30: return 2178;
    case 5: case 28: case 31: return 2169;
    case 6: case 29: return 2170;
    case 7: return 2173;
    case 8: return 2171;
    case 9: return 2177;
    case 10: return 2176;
    case 11: return 2180;
    case 12: return 2182;
    case 14: case 35: return 2174;
    case 20: case 41: return 2172;
    default: return 0;
  }
}

void SetCurrentTool(SView* view, CDC* dc, int id, BOOL notify) {
  if (view && notify) {
    view->PrepareToolSwitch(TRUE);
    if (STool* outgoing = FindTool(GetCurrentToolId())) {
      if (dc) {
        outgoing->Deactivate(view, dc);
      } else {
        auto own = view->CreateClientDC();
        view->OnPrepareDC(own.get());
        outgoing->Deactivate(view, own.get());
      }
    }
  }
  if (view) {
    const int menu = ContextMenuOfTool(id);
    if (menu) view->m_contextMenu = menu;
  }
  const int previous = Tools().currentTool;
  Tools().currentTool = id;
  g_currentToolId = id;  // what the elements' drawing sees
  // The window around the view shows the new tool's bar, whoever chose it.
  if (view && notify && id != previous) view->Host().CurrentToolChanged(id);
}

void EnsureRubberPen() {
  if (!Tools().rubberPen) Tools().rubberPen = std::make_unique<CPen>(PS_DOT, 1, RGB(255, 0, 0));
}

void DeleteRubberPen() { Tools().rubberPen.reset(); }

void CaptureMouse(SView* view, bool capture) {
  if (view) view->Host().SetCapture(capture);
}

// ---------------------------------------------------------------------------
// Base operations

void STool::Deactivate(SView* /*view*/, CDC* /*dc*/) {
  if (CurrentPen.lopnStyle == 7) {
    CurrentPen.lopnStyle = 0;
    NoteCurrentPenStyleChanged();
  }
}

void STool::OnLButtonDblClk(SView* view, CDC* dc, UINT flags, int x, int y) { OnLButtonDown(view, dc, flags, x, y); }

void STool::OnLButtonDown(SView* view, CDC* /*dc*/, UINT /*flags*/, int x, int y) {
  CaptureMouse(view, true);
  EnsureRubberPen();
  ToolShared& s = Tools();
  s.lastDevicePoint = CPoint(x, y);
  if (view) {
    s.downPoint = view->DevToDoc(x, y);
    s.currentPoint = s.downPoint;
  }
}

void STool::OnLButtonUp(SView* view, CDC* /*dc*/, UINT /*flags*/, int /*x*/, int /*y*/) {
  DeleteRubberPen();
  CaptureMouse(view, false);
}

void STool::OnMouseMove(SView* view, CDC* /*dc*/, UINT /*flags*/, int x, int y) {
  if (view) Tools().currentPoint = view->DevToDoc(x, y);
}

void STool::OnChar(SView*, CDC*, UINT, UINT, UINT) { EnsureRubberPen(); }

void STool::OnKeyDown(SView* view, CDC* /*dc*/, UINT key, UINT, UINT) {
  EnsureRubberPen();
  if (GetCurrentToolId() != kToolTex && key == 0x5A && !MenuModifierDown() && FindTool(kToolZoo))
    SetCurrentTool(view, nullptr, kToolZoo, TRUE);
}

void STool::OnKeyUp(SView* view, CDC*, UINT, UINT, UINT) {
  const int cur = GetCurrentToolId();
  if (cur == kToolTex || cur == kToolColBmp) {
    DeleteRubberPen();
    CaptureMouse(view, false);
  }
}

void STool::Reset(SView*) {}
void STool::BeforeHistoryStep(SView*) {}
void STool::BeforeCommand(SView*) {}
void STool::BeforeHScroll(SView*, CDC*) {}
void STool::AfterHScroll(SView*, CDC*, int) {}
void STool::BeforeVScroll(SView*, CDC*) {}
void STool::AfterVScroll(SView*, CDC*) {}
void STool::OnRButtonDown(SView*, CDC*, UINT, int, int) {}
void STool::OnRButtonUp(SView*, CDC*, UINT, int, int) {}

// ---------------------------------------------------------------------------
// XOR helpers

void PrepareXorDC(SView* view, CDC* dc) {
  if (!dc) return;
  if (view) view->OnPrepareDC(dc);
  dc->SetViewportOrg(0, 0);
  dc->SetROP2(R2_NOTXORPEN);
}

namespace {

// Selects the rubber-band pen (created when a helper is used outside a
// gesture) and gives back the pen it replaced.
CPen* SelectRubberPen(CDC* dc) {
  EnsureRubberPen();
  return dc->SelectObject(Tools().rubberPen.get());
}

}  // namespace

// Round from the pointer's corner, (x2, y2), as the dotted line runs: its
// first dot is under the pointer.
void DrawXorRect(CDC* dc, int x1, int y1, int x2, int y2) {
  if (!dc) return;
  EnsureRubberPen();
  DrawXorRect(dc, Tools().rubberPen.get(), x1, y1, x2, y2);
}

void DrawXorRect(CDC* dc, CPen* pen, int x1, int y1, int x2, int y2) {
  if (!dc || !pen) return;
  CPen* saved = dc->SelectObject(pen);
  dc->SetROP2(R2_NOTXORPEN);
  POINT pts[5] = {{x2, y2}, {x1, y2}, {x1, y1}, {x2, y1}, {x2, y2}};
  dc->Polyline(pts, 5);
  dc->SelectObject(saved);
}

// The dotted line runs from the pointer's end, (x2, y2), so that its first
// dot is under the pointer: drawn the other way it ends wherever its dots
// fall, up to a gap short of the pointer.
void DrawXorLine(CDC* dc, int x1, int y1, int x2, int y2) {
  if (!dc) return;
  CPen* saved = SelectRubberPen(dc);
  dc->MoveTo(x2, y2);
  dc->LineTo(x1, y1);
  dc->SelectObject(saved);
}

void DrawXorArc(SView* /*view*/, CDC* dc, int x1, int y1, int x2, int y2, int x3, int y3) {
  if (!dc) return;
  CPen* saved = SelectRubberPen(dc);
  CPoint centre;
  int noCentre = 0;
  SCalcul::GetCircleCenter(&centre, x1, y1, x2, y2, x3, y3, &noCentre);
  if (noCentre) {
    dc->MoveTo(x3, y3);
    dc->LineTo(x1, y1);
  } else {
    const int r = static_cast<int>(std::hypot(static_cast<double>(x1 - centre.x), static_cast<double>(y1 - centre.y)));
    const CRect box(centre.x - r, centre.y - r, centre.x + r, centre.y + r);
    // Drawn from the pointer's end, (x3, y3), as the line is: clockwise when
    // the arc turns the other way.
    if (box.Width() > 2 && box.Height() > 2) {
      const bool clockwise = SCalcul::IsClockwiseTurnInt(x1, y1, x2, y2, x3, y3);
      const int direction = dc->SetArcDirection(clockwise ? AD_CLOCKWISE : AD_COUNTERCLOCKWISE);
      dc->Arc(box.left, box.top, box.right, box.bottom, x3, y3, x1, y1);
      dc->SetArcDirection(direction);
    }
  }
  dc->SelectObject(saved);
}
