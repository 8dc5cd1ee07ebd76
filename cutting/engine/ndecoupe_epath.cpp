// The path element of the drawing handed to the path cutting.
#include "cutting/engine/ndecoupe.h"
#include "path/path.h"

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
