// Circles along a path, for stitching and perforation. The path library sits
// below the shape elements, so this operation of the path is built here.

#include <cmath>

#include "elements/shapes/circle.h"
#include "geometry/scalcul.h"
#include "path/path.h"

void EPath::ScatterCircles(double radius, double gap, bool randomColours, SElemList& out) const {
  EPath c;
  c.m_kinds = m_kinds;
  c.m_points = m_points;
  c.SplitLongSegmentsByUnit();
  const int r = static_cast<int>(radius);
  const double apart = 2.0 * radius + gap;
  const int count = static_cast<int>(c.m_points.size());
  CPoint first, last;
  auto place = [&](CPoint at, int lo) {
    auto* circle = new ECircle(-r, -r, r, r);
    circle->Move(0, 0, at.x, at.y);
    if (randomColours) {
      const int red = SCalcul::RandomBetween(lo, 255);
      const int green = SCalcul::RandomBetween(lo, 255);
      const int blue = SCalcul::RandomBetween(lo, 255);
      circle->SetBrushColor(RGB(red, green, blue), 0);
    }
    circle->RecalcBounds(1);
    out.push_back(circle);
  };
  for (int i = 0; i < count - 1; ++i) {
    const CPoint p = c.m_points[i];
    if (i == 0) {
      place(p, 0);
      first = last = p;
      continue;
    }
    auto away = [&](CPoint q) { return std::hypot(double(p.x - q.x), double(p.y - q.y)) > apart; };
    if (away(last) && away(first)) {
      place(p, 125);
      last = p;
    }
  }
}
