/*
 * Turns one press, drag and release into a new shape. The press makes a provisional element held
 * in m_element, a move erases its XOR outline, changes the geometry and draws the outline again,
 * and the release either deletes the element or hands it to the document through CommitShape.
 * Circle and ellipse do this on their own, while rectangle, polygon and star share StartPath,
 * Reshape and OnLButtonUp of SToolPathShape. An outline has to be erased with the geometry it was
 * drawn with, so the erasing call comes before the change.
 */
#include "tools/tool_shape.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/doc.h"
#include "elements/shapes/circle.h"
#include "elements/shapes/ellipse.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "path/path_draw.h"
#include "platform/gfx/dc.h"
#include "tools/tool_seg.h"
#include "view/view.h"

namespace {

CRect ClientArea(SView* view) { return view->VisibleDeviceArea(); }

// Draws an element in XOR with a solid pen whatever its own pen style, and
// one pixel wide whatever its own width, as the other shapes' rubber bands:
// zoomed in, a pen of the drawing's width would be a wide ring. Its outline
// only, whatever its fill: a filled shape would be a disc over the drawing.
void DrawSolidXor(SView* view, CDC* dc, SElem* e) {
  // A null element is normal here: the scroll hooks pass m_element even when no shape is being
  // drawn.
  if (!view || !dc || !e) return;
  auto* shape = dynamic_cast<EShape*>(e);
  const LOGPEN savedPen = shape ? shape->m_pen : LOGPEN{};
  const LOGBRUSH savedBrush = shape ? shape->m_brush : LOGBRUSH{};
  const int savedFillMode = shape ? shape->m_fillMode : 0;
  if (shape) {
    shape->m_pen.lopnStyle = PS_SOLID;
    shape->m_pen.lopnWidth.x = 0;
    shape->m_brush.lbStyle = BS_HOLLOW;
    shape->m_fillMode = 0;
  }
  const CRect c = ClientArea(view);
  // With R2_NOTXORPEN a second identical drawing restores the pixels, so the same call both shows
  // and erases. It works only while the extent and the view's mapping are as they were at the
  // first drawing.
  e->Draw(view, dc, c.left, c.top, c.right, c.bottom, R2_NOTXORPEN);
  if (shape) {
    // The element may later be committed, so its own pen, brush and fill mode have to come back
    // before returning.
    shape->m_pen = savedPen;
    shape->m_brush = savedBrush;
    shape->m_fillMode = savedFillMode;
  }
}

// Hands a finished shape to the document as the only selected element, one
// undo step ("Insert element"), and shows it.
void CommitShape(SView* view, SElem* shape) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc) {
    delete shape;
    return;
  }
  doc->InvalidateSelectionArea(view);  // the marks of the old selection go
  doc->DeselectAll(view);
  shape->Select(TRUE);
  // The document holds the shape from here on. The callers have already cleared m_element, so the
  // next press or Escape cannot delete it.
  doc->AddElement(shape, true);
  InvalidateElement(view, shape);
}

// Compares in drawing units without tolerance. A drag that comes back to the press point counts as
// a click, and its shape is dropped.
bool ReleasedAtPress(SView* view, int x, int y) { return view->DevToDoc(x, y) == Tools().downPoint; }

// The distance between two drawing points, on the nearest whole unit.
int RoundedDistance(CPoint a, CPoint b) {
  return static_cast<int>(std::lround(SCalcul::Distance(a.x, a.y, b.x, b.y)));
}

}  // namespace

// The grid lies in drawing units, so the pixel is converted, snapped and converted back. Without
// snapping it is returned as it came.
CPoint SnapDevicePoint(SView* view, int x, int y) {
  if (!GridSnapApplies(view)) return CPoint(x, y);
  const CPoint p = SnapPoint(view, view->DevToDoc(x, y));
  return view->DocToDev(p.x, p.y);
}

// Clamps before the cast, so a huge entry cannot overflow the int. 5.9 is cut to 5 and gives 10
// vertices, 3 gives 8, and 5000 gives 2000.
int StarVerticesFor(double pointsEntered) {
  const double t = std::trunc(pointsEntered);
  // The negated test also catches NaN, for which t >= 4 is false.
  if (!(t >= 4)) return 8;
  if (t > 1000) return 2000;  // beyond this a star is a circle of spikes
  return 2 * static_cast<int>(t);
}

// Works as StarVerticesFor but counts sides: 6.7 gives 6, 2.9 gives 3, NaN gives 3 and 5000 gives
// 1000.
int PolygonSidesFor(double sidesEntered) {
  const double t = std::trunc(sidesEntered);
  if (!(t >= 3)) return 3;
  if (t > 1000) return 1000;
  return static_cast<int>(t);
}

// ---------------------------------------------------------------------------
// Circle

void SToolCir::RedrawBand(SView* view, CDC* dc) { DrawSolidXor(view, dc, m_element); }

void SToolCir::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonDown(view, dc, flags, x, y);
  const CPoint s = SnapDevicePoint(view, x, y);
  delete m_element;
  const CRect r = view->DevToDocRect(s.x, s.y, s.x, s.y);
  m_element = new ECircle(r.left, r.top, r.right, r.bottom);
  m_element->Select(TRUE);
  DrawSolidXor(view, dc, m_element);
}

// The box is the press point plus and minus the rounded distance to the pointer: from (100, 100)
// to (130, 140) the radius is 50 and the box runs from 50 to 150 both ways. With the grid on, the
// two corners are snapped separately, hence the min and max.
void SToolCir::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (!(flags & MK_LBUTTON) || !m_element) return;
  const CPoint D = Tools().downPoint;
  const CPoint p = view->DevToDoc(x, y);
  const int r = RoundedDistance(D, p);
  CPoint lo(D.x - r, D.y - r), hi(D.x + r, D.y + r);
  if (GridSnapApplies(view)) {
    hi = SnapPoint(view, hi);
    lo = SnapPoint(view, lo);
  }
  DrawSolidXor(view, dc, m_element);
  m_element->SetExtent(std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::max(lo.x, hi.x), std::max(lo.y, hi.y));
  DrawSolidXor(view, dc, m_element);
  STool::OnMouseMove(view, dc, flags, x, y);
}

void SToolCir::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (m_element) {
    SElem* shape = m_element;
    // Cleared before the commit, so ShapeBeingDrawn no longer reports a shape that the document is
    // about to hold.
    m_element = nullptr;
    DrawSolidXor(view, dc, shape);  // the preview gives way to the element
    if (ReleasedAtPress(view, x, y))
      delete shape;
    else
      CommitShape(view, shape);
  }
  STool::OnLButtonUp(view, dc, flags, x, y);
}

// Once Escape has cleared m_element, the moves and the release that follow find nothing to draw or
// commit.
void SToolCir::OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) {
  if (key == VK_ESCAPE && m_element) {
    DrawSolidXor(view, dc, m_element);  // rubs the preview out
    delete m_element;
    m_element = nullptr;
    return;
  }
  STool::OnKeyDown(view, dc, key, repeat, flags);
}

// ---------------------------------------------------------------------------
// Ellipse

void SToolEll::OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) {
  if (key == VK_ESCAPE && m_element) {
    DrawSolidXor(view, dc, m_element);
    delete m_element;
    m_element = nullptr;
    return;
  }
  STool::OnKeyDown(view, dc, key, repeat, flags);
}

// The scroll hooks call this in pairs: the call before the scroll erases the outline at the old
// place, the one after it draws it at the new.
void SToolEll::RedrawBand(SView* view, CDC* dc) { DrawSolidXor(view, dc, m_element); }

void SToolEll::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  Reset(view);
  delete m_element;
  m_element = nullptr;
  const CPoint s = SnapDevicePoint(view, x, y);
  STool::OnLButtonDown(view, dc, flags, s.x, s.y);
  // Starts one pixel wide and high; the corners are sorted because the conversion can swap them.
  const CRect r = view->DevToDocRect(s.x, s.y, s.x + 1, s.y + 1);
  m_element = new EEllipse(std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                           std::max(r.top, r.bottom));
  m_element->Select(TRUE);
  DrawSolidXor(view, dc, m_element);
}

void SToolEll::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (!(flags & MK_LBUTTON) || !m_element) return;
  const CPoint s = SnapDevicePoint(view, x, y);
  const CPoint p = view->DevToDoc(s.x, s.y);
  const CPoint D = Tools().downPoint;
  int l, b, r, t;
  // Ctrl is tested first and wins over Shift. With the press at (100, 100) and the pointer at
  // (130, 140), Ctrl gives the box (70, 60) to (130, 140), Shift a radius of 50 and so (50, 50) to
  // (150, 150).
  if (flags & MK_CONTROL) {
    const int dx = std::abs(p.x - D.x), dy = std::abs(p.y - D.y);
    l = D.x - dx, b = D.y - dy, r = D.x + dx, t = D.y + dy;
  } else if (flags & MK_SHIFT) {
    const int rad = RoundedDistance(D, p);
    l = D.x - rad, b = D.y - rad, r = D.x + rad, t = D.y + rad;
  } else {
    const CPoint d = view->DocToDev(D.x, D.y);
    const CRect box = view->DevToDocRect(d.x, d.y, s.x, s.y);
    l = std::min(box.left, box.right), r = std::max(box.left, box.right);
    b = std::min(box.top, box.bottom), t = std::max(box.top, box.bottom);
  }
  DrawSolidXor(view, dc, m_element);
  m_element->SetExtent(l, b, r, t);
  DrawSolidXor(view, dc, m_element);
  STool::OnMouseMove(view, dc, flags, s.x, s.y);
}

void SToolEll::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (m_element) {
    SElem* shape = m_element;
    m_element = nullptr;
    DrawSolidXor(view, dc, shape);
    if (ReleasedAtPress(view, x, y))
      delete shape;
    else
      CommitShape(view, shape);
  }
  STool::OnLButtonUp(view, dc, flags, x, y);
}

// ---------------------------------------------------------------------------
// Rectangle, polygon and star

EPath* SToolPathShape::Pending() const { return dynamic_cast<EPath*>(m_element); }

void SToolPathShape::RedrawBand(SView* view, CDC* dc) {
  EPath* path = Pending();
  if (!path || !dc || path->m_kinds.size() < 2) return;
  DrawRubberBand(*path, view, dc, ClientArea(view), R2_NOTXORPEN);
}

// Nothing is drawn yet: the outline appears with the first Reshape.
void SToolPathShape::StartPath(SView* view, CDC* dc, UINT flags, int x, int y) {
  delete m_element;
  m_element = nullptr;
  const CPoint s = SnapDevicePoint(view, x, y);
  const CPoint p = view->DevToDoc(s.x, s.y);
  STool::OnLButtonDown(view, dc, flags, s.x, s.y);
  auto* path = new EPath(p, p);
  path->m_closed = 1;
  path->Select(TRUE);
  m_element = path;
}

void SToolPathShape::Reshape(SView* view, CDC* dc, const std::vector<int>& kinds,
                             const std::vector<CPoint>& points) {
  EPath* path = Pending();
  if (!path) return;
  RedrawBand(view, dc);  // erases the previous outline
  path->SetGeometry(kinds, points);
  path->RecalcBounds(1);  // the size shown follows the outline
  RedrawBand(view, dc);
}

// Three vertices A, B, C become four nodes: move A, line B, line C, line A. The two lists must
// stay equally long.
void SToolPathShape::ReshapeThrough(SView* view, CDC* dc, const std::vector<CPoint>& vertices) {
  if (vertices.empty()) return;
  std::vector<int> kinds(vertices.size() + 1, kNodeLine);
  kinds[0] = kNodeMove;
  std::vector<CPoint> points = vertices;
  points.push_back(vertices.front());
  Reshape(view, dc, kinds, points);
}

void SToolPathShape::OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) {
  if (key == VK_ESCAPE && Pending()) {
    RedrawBand(view, dc);
    delete m_element;
    m_element = nullptr;
    return;
  }
  STool::OnKeyDown(view, dc, key, repeat, flags);
}

void SToolPathShape::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (EPath* path = Pending()) {
    m_element = nullptr;
    EPath* band = path;
    // m_element is already null, so RedrawBand would find no path; the outline is erased directly,
    // under the same two-node test.
    if (band->m_kinds.size() >= 2 && dc) DrawRubberBand(*band, view, dc, ClientArea(view), R2_NOTXORPEN);
    if (ReleasedAtPress(view, x, y) || path->m_kinds.size() < 2) {
      delete path;
    } else {
      path->RecalcBounds(1);
      if (path->m_orientation == 0) path->SetDirection(1);
      CommitShape(view, path);
    }
  }
  STool::OnLButtonUp(view, dc, flags, x, y);
}

void SToolRec::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) { StartPath(view, dc, flags, x, y); }

void SToolRec::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (!(flags & MK_LBUTTON) || !Pending()) return;
  const CPoint s = SnapDevicePoint(view, x, y);
  CPoint p = view->DevToDoc(s.x, s.y);
  const CPoint D = Tools().downPoint;
  // Shift makes the shorter side as long as the longer one and keeps its sign: a drag of (30, -10)
  // becomes (30, -30). A side of zero has no sign to keep and stays zero.
  if (flags & MK_SHIFT) {
    const int dx = p.x - D.x, dy = p.y - D.y;
    if (std::abs(dy) <= std::abs(dx)) {
      p.x = D.x + dx;
      if (dx != 0 && dy != 0) p.y = D.y + (dy < 0 ? -std::abs(dx) : std::abs(dx));
    } else {
      p.y = D.y + dy;
      if (dx != 0 && dy != 0) p.x = D.x + (dx < 0 ? -std::abs(dy) : std::abs(dy));
    }
  }
  const int left = std::min(D.x, p.x), right = std::max(D.x, p.x);
  const int bottom = std::min(D.y, p.y), top = std::max(D.y, p.y);
  // Built from the sorted corners, so the nodes run in the same order whichever way the drag went.
  Reshape(view, dc, {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine},
          {CPoint(left, bottom), CPoint(right, bottom), CPoint(right, top), CPoint(left, top), CPoint(left, bottom)});
  STool::OnMouseMove(view, dc, flags, s.x, s.y);
}

void SToolPol::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) { StartPath(view, dc, flags, x, y); }

void SToolPol::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (!(flags & MK_LBUTTON) || !Pending()) return;
  const CPoint s = SnapDevicePoint(view, x, y);
  const CPoint p = view->DevToDoc(s.x, s.y);
  const CPoint D = Tools().downPoint;
  // m_sides is public, so the floor of three is applied again here.
  const int n = std::max(3, m_sides);
  std::vector<CPoint> v(static_cast<size_t>(n));
  SCalcul::GetCirclePoints(D.x, D.y, p.x, p.y, v.data(), n);
  ReshapeThrough(view, dc, v);
  STool::OnMouseMove(view, dc, flags, s.x, s.y);
}

void SToolSta::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) { StartPath(view, dc, flags, x, y); }

void SToolSta::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (!(flags & MK_LBUTTON) || !Pending()) return;
  const CPoint s = SnapDevicePoint(view, x, y);
  CPoint p = view->DevToDoc(s.x, s.y);
  CPoint centre = Tools().downPoint;
  // A pointer still on the press point would give a star without size, so the centre and the
  // pointer are moved apart on local copies: (500, 500) becomes a centre of (400, 400) and a
  // pointer of (600, 600).
  if (RoundedDistance(centre, p) == 0) {
    centre = CPoint(centre.x - 100, centre.y - 100);
    p = CPoint(p.x + 100, p.y + 100);
  }
  const int n = std::max(8, m_vertices);
  std::vector<CPoint> v(static_cast<size_t>(n));
  SCalcul::FlattenCircleStrokes(centre.x, centre.y, p.x, p.y, v.data(), n);
  ReshapeThrough(view, dc, v);
  STool::OnMouseMove(view, dc, flags, s.x, s.y);
}
