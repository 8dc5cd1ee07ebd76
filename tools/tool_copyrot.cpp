/*
 * Turns copies of the selection about a centre and lets the user set that centre and the angle by
 * dragging handles or typing values. Start places the figure; the mouse handlers and the
 * double-click prompt then change the angle, the radius and the centre, and Enter makes the copies
 * from them. The figure is drawn in XOR from the current fields, so it must be rubbed out before a
 * field changes and drawn again after, which Redraw and OnKeyDown both do. The press and release
 * points come from the state shared by the tools.
 */
#include "tools/tool_copyrot.h"

#include <cmath>
#include <cstdlib>

#include "document/doc.h"
#include "geometry/scalcul.h"
#include "platform/cstring.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"
#include "view/view.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr int kHandle = 1000;  // half side of a handle square, document units

// One prompt serves every instance. It is empty until SetValuePrompt runs, and calling an empty
// std::function throws, so callers test it first.
SToolCopyRotate::ValuePrompt& Prompt() {
  static SToolCopyRotate::ValuePrompt prompt;
  return prompt;
}

// PtInRect leaves out the right and bottom edges: a handle at 0 takes -1000 to 999 on each axis.
bool InHandle(CPoint handle, int x, int y) {
  const CRect square(handle.x - kHandle, handle.y - kHandle, handle.x + kHandle, handle.y + kHandle);
  return square.PtInRect(CPoint(x, y)) != 0;
}

void DrawHandle(SView* view, CDC* dc, CPoint p) {
  CRect r = view->DocToDevRect(p.x - kHandle, p.y - kHandle, p.x + kHandle, p.y + kHandle);
  r.NormalizeRect();
  // Zoomed out, the handle would shrink to nothing: under 4 pixels it gains 2 on each side, so a
  // width of 2 becomes 6.
  if (r.Width() < 4) r.InflateRect(2, 0);
  if (r.Height() < 4) r.InflateRect(0, 2);
  dc->Ellipse(r.left, r.top, r.right, r.bottom);
}

// A value shown with three decimals in the prompt, read back as it shows.
double ThreeDecimals(double v) {
  CString text;
  SCalcul::FormatDecimals(text, v, 3);
  return std::atof(text.GetString());
}

}  // namespace

SToolCopyRotate::SToolCopyRotate() : STool(kToolCopyRotate) {
  // The overlay captures this, so the tool must stay alive for as long as the overlay can be
  // called.
  SetToolOverlay(kToolCopyRotate, [this](SView* view, CDC* dc) { DrawHandles(view, dc, R2_NOTXORPEN); });
}

void SToolCopyRotate::SetValuePrompt(ValuePrompt prompt) { Prompt() = std::move(prompt); }

// The first copy is turned by the angle itself and later ones by the step on top: 45 gives 45, 90,
// 135.
void SToolCopyRotate::SetAngleDegrees(double degrees) { m_angle = m_angleStep = SCalcul::DegToRad(degrees); }

CPoint SToolCopyRotate::AngleHandle() const {
  CPoint q;
  // The handle's place is worked out each time, not stored, so it follows a change of centre,
  // reference or angle.
  SCalcul::RotatePoint(&q, m_centre.x, m_centre.y, m_reference.x, m_reference.y, m_angle);
  return q;
}

bool SToolCopyRotate::HitCentre(int x, int y) const { return InHandle(m_centre, x, y); }

bool SToolCopyRotate::HitAngleHandle(int x, int y) const { return InHandle(AngleHandle(), x, y); }

void SToolCopyRotate::Start(SView* view, CPoint reference) {
  m_view = view;
  m_reference = reference;
  m_centre = CPoint(reference.x - 40000, reference.y);
  m_radius = 40000.0;
  SetAngleDegrees(45.0);
  m_handlesShown = 1;
  m_draggingAngle = m_draggingCentre = 0;
  if (view) view->InvalidateArea(nullptr, TRUE);  // the drawing pass shows the handles
}

void SToolCopyRotate::DrawHandles(SView* view, CDC* dc, int rop) {
  if (!view || !dc || view != m_view || !m_handlesShown) return;
  SDoc* doc = view->GetDocument();
  const int oldRop = dc->SetROP2(rop);
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  CPen penA(PS_DASH, 1, RGB(0, 0, 128));
  CPen penB(PS_SOLID, 1, RGB(128, 0, 0));
  CPen* oldPen = dc->SelectObject(&penA);
  if (doc) {
    // The selection's box is part of the figure: both XOR passes must see the same bounds, or
    // traces stay on the view.
    const CRect b = doc->GetSelectionBounds(false, 0, false);
    if (!b.IsRectNull()) {
      CRect r = view->DocToDevRect(b.left, b.top, b.right, b.bottom);
      r.NormalizeRect();
      dc->Rectangle(r.left, r.top, r.right, r.bottom);
    }
  }
  const CPoint c = view->DocToDev(m_centre.x, m_centre.y);
  const CPoint ref = view->DocToDev(m_reference.x, m_reference.y);
  const CPoint handle = AngleHandle();
  const CPoint a = view->DocToDev(handle.x, handle.y);
  dc->MoveTo(c.x, c.y);
  dc->LineTo(ref.x, ref.y);
  // From the angle handle, which the pointer drags: the dashes start there.
  dc->MoveTo(a.x, a.y);
  dc->LineTo(c.x, c.y);
  dc->SelectObject(&penB);
  DrawHandle(view, dc, m_centre);
  // At a whole turn the arc's end would fall on its start, so none is drawn.
  if (m_angle != kTwoPi) {
    // The arc has a quarter of the radius, 10000 for 40000, and at least 1 so that its box is not
    // empty.
    int r = static_cast<int>(m_radius / 4);
    if (r == 0) r = 1;
    CRect box = view->DocToDevRect(m_centre.x - r, m_centre.y - r, m_centre.x + r, m_centre.y + r);
    box.NormalizeRect();
    const CPoint start(m_centre.x + r, m_centre.y);
    CPoint end;
    SCalcul::RotatePoint(&end, m_centre.x, m_centre.y, start.x, start.y, m_angle);
    const CPoint ds = view->DocToDev(start.x, start.y), de = view->DocToDev(end.x, end.y);
    dc->Arc(box.left, box.top, box.right, box.bottom, ds.x, ds.y, de.x, de.y);
  }
  DrawHandle(view, dc, m_reference);
  DrawHandle(view, dc, handle);
  // The two pens are locals: the old one goes back before they are destroyed.
  dc->SelectObject(oldPen);
  if (oldBrush) dc->SelectObject(oldBrush);
  dc->SetROP2(oldRop);
}

void SToolCopyRotate::Redraw(SView* view, CDC* dc, const std::function<void()>& change) {
  DrawHandles(view, dc, R2_NOTXORPEN);
  change();
  DrawHandles(view, dc, R2_NOTXORPEN);
}

void SToolCopyRotate::HideHandles(SView* view) {
  if (!m_handlesShown) return;
  if (view && view == m_view) {
    if (auto dc = view->CreateClientDC()) {
      view->OnPrepareDC(dc.get());
      DrawHandles(view, dc.get(), R2_NOTXORPEN);
    }
  }
  // Cleared only after the drawing, since DrawHandles does nothing once the flag is 0.
  m_handlesShown = 0;
}

void SToolCopyRotate::Deactivate(SView* view, CDC* dc) {
  if (m_handlesShown && view == m_view) DrawHandles(view, dc, R2_NOTXORPEN);
  m_handlesShown = 0;
  m_draggingAngle = m_draggingCentre = 0;
}

void SToolCopyRotate::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (view) {
    const CPoint p = view->DevToDoc(x, y);
    // Where the handles overlap, as at radius 0, the angle handle wins; at most one drag is on.
    m_draggingAngle = HitAngleHandle(p.x, p.y) ? 1 : 0;
    m_draggingCentre = m_draggingAngle ? 0 : (HitCentre(p.x, p.y) ? 1 : 0);
  }
  STool::OnLButtonDown(view, dc, flags, x, y);
}

void SToolCopyRotate::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnMouseMove(view, dc, flags, x, y);
  if (!(flags & MK_LBUTTON) || !view || view != m_view || !m_handlesShown) return;
  ToolShared& s = Tools();
  const CPoint d = s.downPoint, cur = s.currentPoint;
  if (m_draggingAngle) {
    Redraw(view, dc, [&] {
      const CPoint h = AngleHandle();
      const CPoint q(h.x + cur.x - d.x, h.y + cur.y - d.y);
      // Only the direction to q is kept, so the handle falls back onto its circle whatever the
      // pointer's distance. The dragged angle becomes the step too.
      m_angle = m_angleStep = SCalcul::GetAngleInt(m_centre.x, m_centre.y, q.x, q.y);
    });
    // The press point catches up with the pointer, so the next move adds only the new stretch.
    s.downPoint = cur;
  } else if (m_draggingCentre) {
    Redraw(view, dc, [&] {
      // A move past the reference is refused whole, not cut short: 1000 units left of it, a move
      // of 1500 right leaves the centre in place.
      const int old = m_centre.x;
      m_centre.x += cur.x - d.x;
      if (m_centre.x > m_reference.x) m_centre.x = old;  // never past the reference point
      m_radius = std::abs(m_reference.x - m_centre.x);
    });
    s.downPoint = cur;
  }
}

void SToolCopyRotate::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  m_draggingCentre = 0;
  m_draggingAngle = 0;
  STool::OnLButtonUp(view, dc, flags, x, y);
}

void SToolCopyRotate::OnLButtonDblClk(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (view && view == m_view && m_handlesShown && Prompt()) {
    const CPoint p = view->DevToDoc(x, y);
    if (HitAngleHandle(p.x, p.y)) {
      // Accepting the value sets the step as well: after one copy at 45 the prompt shows 90, and
      // OK makes both 90.
      double degrees = ThreeDecimals(SCalcul::RadToDeg(m_angle));
      if (Prompt()(IDS_PROMPT_COPY_ANGLE, degrees) && std::isfinite(degrees))
        Redraw(view, dc, [&] { SetAngleDegrees(degrees); });
    } else if (HitCentre(p.x, p.y)) {
      double radius = ThreeDecimals(view->ToDisplayUnit(m_radius));
      // The centre stays left of the reference point: a negative radius is
      // refused like a cancelled prompt.
      if (Prompt()(IDS_PROMPT_COPY_RADIUS, radius) && std::isfinite(radius) && radius >= 0)
        Redraw(view, dc, [&] {
          m_radius = view->FromDisplayUnit(radius);
          m_centre.x = m_reference.x - static_cast<int>(m_radius);
        });
    }
  }
  STool::OnLButtonDblClk(view, dc, flags, x, y);
}

void SToolCopyRotate::OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) {
  STool::OnKeyDown(view, dc, key, repeat, flags);
  if (key != VK_RETURN || !view || GetCurrentToolId() != kToolCopyRotate) return;
  SDoc* doc = view->GetDocument();
  if (!doc) return;
  // A held key can report several repeats in one message; each gives a copy, and 0 counts as one.
  const int n = repeat > 0 ? static_cast<int>(repeat) : 1;
  DrawHandles(view, dc, R2_NOTXORPEN);
  SElemList result;
  for (int i = 0; i < n; ++i) {
    // Each pass copies the selection afresh and turns it by the full angle, so rounding does not
    // pile up from copy to copy. With a step of 45 and 3 repeats the copies stand at 45, 90 and
    // 135, and the handle is left at 180.
    SElemList list;
    doc->CopySelectionFlat(list);
    doc->DeselectList(list);
    doc->RotateList(list, m_centre.x, m_centre.y, m_angle, 0);
    result.splice(result.end(), list);
    m_angle += m_angleStep;
    while (m_angle > kTwoPi) m_angle -= kTwoPi;
  }
  if (!result.empty()) {
    // One undo step for all the copies of this key press.
    doc->AddElementList(result, true);
    doc->SetModified(TRUE);
  }
  DrawHandles(view, dc, R2_NOTXORPEN);
  if (!result.empty()) view->InvalidateArea(nullptr, TRUE);
}
