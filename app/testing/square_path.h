// A closed filled square path (document units, black outline), the shape
// many window tests put in a drawing.
#pragma once

#include <utility>
#include <vector>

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

// A path of straight lines through the points (closed by default), with
// the program's default pen and brush.
inline EPath* LinePath(std::vector<CPoint> pts, bool closed = true) {
  auto* p = new EPath();
  p->m_points = std::move(pts);
  p->m_kinds.assign(p->m_points.size(), kNodeLine);
  p->m_kinds.front() = kNodeMove;
  p->m_closed = closed ? 1 : 0;
  p->RecalcBounds(1);
  return p;
}

}  // namespace pavrino::app::testing
