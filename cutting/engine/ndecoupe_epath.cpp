// The path element of the drawing handed to the path cutting.
#include "cutting/engine/ndecoupe.h"
#include "elements/elem.h"
#include "path/path.h"

#include <algorithm>

void NDecoupe::CutPath(EPath* element) {
  if (!element) return;
  cutting::CutPath view =
      cutting::CutPath::FromArrays(element->m_kinds, element->m_points, element->m_closed != 0);
  view.penStyle = static_cast<int>(element->m_pen.lopnStyle);
  view.routerDepth = element->GetEngraveDepth().depth;
  CutPath(&view);
  element->SetGeometry(view.kinds, view.points);
  element->m_closed = view.closed ? 1 : 0;
}

namespace {
cutting::CutShape ShapeOf(SElem* element) {
  cutting::CutShape shape;
  CRect r;
  element->GetBounds(&r, FALSE);
  // Element bounds keep bottom and top in the top and bottom slots: normalise.
  shape.bounds = RECT{std::min(r.left, r.right), std::min(r.top, r.bottom),
                      std::max(r.left, r.right), std::max(r.top, r.bottom)};
  shape.routerDepth = element->GetEngraveDepth().depth;
  return shape;
}
}  // namespace

void NDecoupe::CutEllipse(SElem* ellipse, int x1, int y1, int x2, int y2) {
  if (ellipse) CutEllipse(ShapeOf(ellipse), x1, y1, x2, y2);
}

void NDecoupe::CutCircle(SElem* circle, int x1, int y1, int x2, int y2) {
  if (circle) CutCircle(ShapeOf(circle), x1, y1, x2, y2);
}
