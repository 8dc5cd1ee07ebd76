// A closed square path drawn with a pen of the colour given (document
// units): the shape the cutting tests put in a drawing, one colour layer a
// square.
#pragma once

#include "path/path.h"

namespace cutting::test {

inline EPath* PenSquare(int x, int y, int side, COLORREF pen) {
  auto* p = new EPath();
  p->m_points = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
  p->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
  p->m_closed = 1;
  p->SetPenColor(pen, 0);
  p->RecalcBounds(1);
  return p;
}

}  // namespace cutting::test
