// A closed filled square path (document units, black outline), the shape
// many window tests put in a drawing.
#pragma once

#include "path/path.h"

namespace pavrino::app::testing {

inline EPath* FilledSquare(int x, int y, int side, COLORREF fill) {
  auto* p = new EPath();
  p->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
  p->m_points = {CPoint(x, y), CPoint(x + side, y), CPoint(x + side, y + side), CPoint(x, y + side), CPoint(x, y)};
  p->m_closed = 1;
  p->SetPenColor(RGB(0, 0, 0), 0);
  p->SetBrushStyle(0, 0);
  p->SetBrushColor(fill, 0);
  p->RecalcBounds(1);
  return p;
}

}  // namespace pavrino::app::testing
