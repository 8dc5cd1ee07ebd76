/*
 * Lets the user drag out a block arrow, reshape it by eight handles and turn it into a closed path
 * in the document. The outline is stored as eight steps: the first is the position of the tail's
 * centre, each later one the offset from the vertex before. Changing one step therefore shifts
 * every later vertex, and the editing methods rewrite following steps to hold points in place. The
 * overlay is drawn in an inverting mode, so each change is bracketed by two DrawOverlay calls, one
 * to erase and one to draw. The path is added on Return, or on leaving the tool while an arrow is
 * pending.
 */
#include "tools/effects/tool_arrow.h"

#include <cmath>

#include "document/doc.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"
#include "view/view.h"

namespace {

CPoint Sub(CPoint a, CPoint b) { return CPoint(a.x - b.x, a.y - b.y); }

// The pointer brought onto a line: the coordinate along which the line
// changes faster is kept from the pointer.
CPoint Project(int kind, double slope, double intercept, CPoint m, CPoint ref) {
  switch (kind) {
    case 1:
      // With slope 4 and intercept 0, the pointer (100, 800) keeps its y and becomes (200, 800).
      // Dividing only by slopes steeper than 1 keeps rounding small.
      if (std::fabs(slope) <= 1) return CPoint(m.x, static_cast<int>(std::trunc(slope * m.x + intercept)));
      return CPoint(static_cast<int>(std::trunc((m.y - intercept) / slope)), m.y);
    case 2:
      return CPoint(ref.x, m.y);
    case 3:
      return CPoint(m.x, ref.y);
    default:
      return m;
  }
}

}  // namespace

const SToolArrow::Steps& SToolArrow::DefaultShape() {
  // Summed up, the vertices are (0,0), (0,2500), (10000,2500), (10000,7500), the tip (15000,0),
  // then the mirror images (10000,-7500), (10000,-2500) and (0,-2500).
  static const Steps shape = {CPoint(0, 0),        CPoint(0, 2500),      CPoint(10000, 0),
                              CPoint(0, 5000),     CPoint(5000, -7500),  CPoint(-5000, -7500),
                              CPoint(0, 5000),     CPoint(-10000, 0)};
  return shape;
}

SToolArrow::SToolArrow() : STool(kToolArrow), m_steps(DefaultShape()), m_saved(DefaultShape()) {}

SToolArrow& ArrowTool() {
  static SToolArrow& tool = []() -> SToolArrow& {
    static SToolArrow t;
    // Registered once, on the first call.
    SetToolOverlay(kToolArrow, [](SView* view, CDC* dc) { t.DrawOverlay(view, dc, 10); });
    return t;
  }();
  return tool;
}

void SToolArrow::ResetShape(int hide) {
  if (hide) m_hidden = 1;
  m_steps = DefaultShape();
  m_saved = m_steps;
}

// Vertices count from 1: n is how many steps are summed, so 1 gives the tail centre and 5 the tip.
CPoint SToolArrow::GetVertex(int n) const {
  CPoint v(0, 0);
  for (int i = 0; i < n && i < 8; ++i) v += m_steps[static_cast<size_t>(i)];
  return v;
}

// Here k is a step index, so this places vertex k + 1. Earlier vertices must already be final, and
// later ones shift along.
void SToolArrow::SetVertex(int k, CPoint v) {
  m_steps[static_cast<size_t>(k)] = k == 0 ? v : Sub(v, GetVertex(k));
}

void SToolArrow::MoveTo(int fromX, int fromY, int toX, int toY) {
  m_steps[0] += CPoint(toX - fromX, toY - fromY);
  // The saved tail has to match, because ScaleToPoint measures the arrow's length from it.
  m_saved[0] = m_steps[0];
}

// Scales the steps after the first, so the tail stays put. With a length of 15000 and a pointer
// 7500 away, the factor is 0.5 and a step of 10000 becomes 5000.
void SToolArrow::ScaleToPoint(int x, int y) {
  const CPoint v0 = GetVertex(1);
  const double c = SCalcul::Distance(v0.x, v0.y, x, y);
  CPoint savedTip = m_steps[0];
  for (int i = 1; i <= 4; ++i) savedTip += m_steps[static_cast<size_t>(i)];
  double a = SCalcul::Distance(m_saved[0].x, m_saved[0].y, savedTip.x, savedTip.y);
  if (a == 0) a = 1;
  const double f = c / a;
  for (size_t i = 1; i < 8; ++i)
    m_steps[i] = CPoint(static_cast<int>(std::trunc(m_steps[i].x * f)), static_cast<int>(std::trunc(m_steps[i].y * f)));
}

void SToolArrow::RotateToPoint(int x, int y) {
  const CPoint v0 = GetVertex(1);
  const CPoint tip = GetVertex(5);
  const double theta = SCalcul::GetAngleInt(v0.x, v0.y, x, y) - SCalcul::GetAngleInt(v0.x, v0.y, tip.x, tip.y);
  // All vertices are taken before any step is overwritten, since GetVertex would otherwise mix
  // turned and unturned steps.
  CPoint before[8];
  for (int k = 0; k < 8; ++k) before[k] = GetVertex(k + 1);
  CPoint previous = v0;
  for (size_t i = 1; i < 8; ++i) {
    CPoint r;
    SCalcul::RotatePoint(&r, v0.x, v0.y, before[i].x, before[i].y, theta);
    m_steps[i] = Sub(r, previous);
    previous = r;
  }
}

bool SToolArrow::HitHandle(SView* view, int x, int y) {
  m_grabbed = -1;
  if (!view) return false;
  for (int k = 0; k < 8; ++k) {
    const CPoint v = GetVertex(k + 1);
    const CPoint d = view->DocToDev(v.x, v.y);
    // The same six-pixel square that DrawOverlay draws, right and bottom edges excluded. Where
    // squares overlap, the lowest index wins.
    if (x >= d.x - 3 && x < d.x + 3 && y >= d.y - 3 && y < d.y + 3) {
      m_grabbed = k;
      return true;
    }
  }
  return false;
}

CPoint SToolArrow::Mirror(CPoint p, CPoint v0, CPoint tip) const {
  CPoint out;
  SCalcul::MirrorPoint(&out, p.x, p.y, v0.x, v0.y, tip.x, tip.y);
  return out;
}

// Handle k moves vertex k + 1, and the line from tail centre to tip is the axis on which the other
// half is mirrored.
void SToolArrow::DragHandle(int index, CPoint m) {
  const CPoint v0 = GetVertex(1);
  const CPoint tip = GetVertex(5);
  double slope = 0, intercept = 0;
  switch (index) {
    case 0:
      MoveTo(v0.x, v0.y, m.x, m.y);
      return;
    case 4:
      ScaleToPoint(m.x, m.y);
      RotateToPoint(m.x, m.y);
      return;
    // The tail corner slides across the axis and takes vertices 3 and 4 with it. Dragged from 2500
    // to 4000 on the default shape, it moves the barb from 7500 to 9000; the step into the tip is
    // then recomputed to hold the tip.
    case 1: {
      const int kind = SCalcul::PerpendicularThroughInt(v0.x, v0.y, tip.x, tip.y, v0.x, v0.y, &slope, &intercept);
      const CPoint q = Project(kind, slope, intercept, m, v0);
      m_steps[1] = Sub(q, v0);
      m_steps[4] = Sub(tip, GetVertex(4));
      SetVertex(5, Mirror(GetVertex(4), v0, tip));
      break;
    }
    // The neck slides along the shaft's side only; the barb is held, so the tip needs no
    // correction.
    case 2: {
      const CPoint v1 = GetVertex(2), v2 = GetVertex(3), v3 = GetVertex(4);
      const int kind = SCalcul::LineFromPointsInt(v1.x, v1.y, v2.x, v2.y, &slope, &intercept);
      const CPoint q = Project(kind, slope, intercept, m, v2);
      m_steps[2] = Sub(q, v1);
      m_steps[3] = Sub(v3, q);
      SetVertex(6, Mirror(q, v0, tip));
      SetVertex(7, Mirror(v1, v0, tip));
      break;
    }
    case 3: {
      const CPoint v2 = GetVertex(3);
      m_steps[3] = Sub(m, v2);
      m_steps[4] = Sub(tip, m);
      SetVertex(5, Mirror(m, v0, tip));
      SetVertex(6, Mirror(v2, v0, tip));
      break;
    }
    // The opposite barb is set first, because the step into the tip is computed from it.
    case 5: {
      const CPoint v2 = GetVertex(3);
      SetVertex(3, Mirror(m, v0, tip));
      m_steps[4] = Sub(tip, GetVertex(4));
      m_steps[5] = Sub(m, tip);
      SetVertex(6, Mirror(v2, v0, tip));
      break;
    }
    case 6: {
      const CPoint v7 = GetVertex(8), v6 = GetVertex(7), v3 = GetVertex(4), v1 = GetVertex(2);
      const int kind = SCalcul::LineFromPointsInt(v7.x, v7.y, v6.x, v6.y, &slope, &intercept);
      const CPoint q = Project(kind, slope, intercept, m, v6);
      SetVertex(2, Mirror(q, v0, tip));
      m_steps[3] = Sub(v3, GetVertex(3));
      m_steps[6] = Sub(q, GetVertex(6));
      SetVertex(7, Mirror(v1, v0, tip));
      break;
    }
    case 7: {
      const int kind = SCalcul::PerpendicularThroughInt(v0.x, v0.y, tip.x, tip.y, v0.x, v0.y, &slope, &intercept);
      const CPoint q = Project(kind, slope, intercept, m, v0);
      SetVertex(1, Mirror(q, v0, tip));
      m_steps[4] = Sub(tip, GetVertex(4));
      SetVertex(5, Mirror(GetVertex(4), v0, tip));
      break;
    }
    default:
      return;
  }
  m_saved = m_steps;
}

void SToolArrow::DrawOverlay(SView* view, CDC* dc, int) {
  if (!view || !dc || m_hidden) return;
  // R2_NOTXORPEN makes a second identical drawing restore the pixels, so shape, mapping and
  // m_hidden must not change before the erasing call.
  const int savedRop = dc->SetROP2(R2_NOTXORPEN);
  CGdiObject* brush = dc->SelectStockObject(HOLLOW_BRUSH);
  CPen dashed(PS_DASH, 1, RGB(0, 0, 128));
  CPen* pen = dc->SelectObject(&dashed);
  // Round from the tip, which follows the pointer while the arrow is
  // dragged out: the dashes start there.
  POINT pts[8];
  for (int k = 0; k < 8; ++k) {
    const CPoint v = GetVertex((k + 4) % 8 + 1);
    const CPoint d = view->DocToDev(v.x, v.y);
    pts[k] = {d.x, d.y};
  }
  dc->Polygon(pts, 8);
  for (const POINT& p : pts) dc->Rectangle(p.x - 3, p.y - 3, p.x + 3, p.y + 3);
  // The dashed pen must leave the context before its destructor runs.
  dc->SelectObject(pen);
  if (brush) dc->SelectObject(brush);
  dc->SetROP2(savedRop);
}

// Gives nine points, the first vertex repeated at the end; the caller takes over the new path.
EPath* SToolArrow::BuildPath() const {
  auto* path = new EPath();
  for (int k = 0; k < 8; ++k) {
    path->m_points.push_back(GetVertex(k + 1));
    path->m_kinds.push_back(k == 0 ? kNodeMove : kNodeLine);
  }
  path->m_points.push_back(GetVertex(1));
  path->m_kinds.push_back(kNodeLine);
  path->m_closed = 1;
  path->RecalcBounds(1);
  return path;
}

void SToolArrow::Commit(SView* view) {
  // Cleared before any return, so that leaving the tool after Return does not add the arrow twice.
  m_pending = 0;
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc) return;
  const CPoint v0 = GetVertex(1);
  bool collapsed = true;
  for (int k = 2; k <= 8; ++k) collapsed = collapsed && GetVertex(k) == v0;
  // A press without a drag leaves all vertices on one point and adds nothing.
  if (collapsed) return;
  EPath* path = BuildPath();
  doc->AddElement(path, true);
  CRect b;
  path->GetBounds(&b, TRUE);
  doc->InvalidateDocRect(view, b.left, b.top, b.right, b.bottom);
}

void SToolArrow::Deactivate(SView* view, CDC*) {
  if (m_pending == 1) Commit(view);
}

void SToolArrow::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonDown(view, dc, flags, x, y);
  if (!view) return;
  const CPoint m = view->DevToDoc(x, y);
  m_pending = 1;
  // The handles of a hidden arrow are not on the screen: they grab nothing.
  if (!m_hidden && HitHandle(view, x, y)) {
    DrawOverlay(view, dc, 10);
    DragHandle(m_grabbed, m);
    DrawOverlay(view, dc, 10);
    return;
  }
  m_grabbed = -1;
  if (!m_hidden) DrawOverlay(view, dc, 10);
  m_hidden = 0;
  ResetShape(0);
  const CPoint v0 = GetVertex(1);
  MoveTo(v0.x, v0.y, m.x, m.y);
  // The pointer is on the tail, so the factor is 0 and m_steps shrinks to a point, while m_saved
  // keeps the full outline.
  ScaleToPoint(m.x, m.y);
  DrawOverlay(view, dc, 10);
}

void SToolArrow::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonUp(view, dc, flags, x, y);
}

void SToolArrow::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if ((flags & MK_LBUTTON) && view) {
    const CPoint m = view->DevToDoc(x, y);
    DrawOverlay(view, dc, 10);
    if (m_grabbed < 0) {
      // Scaling needs the full outline again: the zero steps left by the press would stay zero
      // under any factor.
      RestoreShape();
      ScaleToPoint(m.x, m.y);
      RotateToPoint(m.x, m.y);
    } else {
      DragHandle(m_grabbed, m);
    }
    DrawOverlay(view, dc, 10);
  }
  STool::OnMouseMove(view, dc, flags, x, y);
}

void SToolArrow::OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) {
  STool::OnKeyDown(view, dc, key, repeat, flags);
  if (key == VK_RETURN) Commit(view);
}

// The outline is erased at the old scroll position and drawn again at the new one.
void SToolArrow::BeforeHScroll(SView* view, CDC* dc) { DrawOverlay(view, dc, 10); }
void SToolArrow::AfterHScroll(SView* view, CDC* dc, int) { DrawOverlay(view, dc, 10); }
void SToolArrow::BeforeVScroll(SView* view, CDC* dc) { DrawOverlay(view, dc, 10); }
void SToolArrow::AfterVScroll(SView* view, CDC* dc) { DrawOverlay(view, dc, 10); }
