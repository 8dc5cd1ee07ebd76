// Drill points along a path. The path library sits below the shape
// elements, so the path's drill-point operation is built here, beside the
// document command that uses it.

#include <cmath>

#include "elements/shapes/drill_point.h"
#include "geometry/scalcul.h"
#include "path/path.h"

void EPath::MakeDrillPoints(ElemDocument*, double spacing, int passes, double depth, SElemList& list) {
  if (!(spacing > 0.0)) return;
  EPath work;
  work.CopyFrom(this);
  // Pieces of half a spacing, so that a point can fall every spacing.
  work.SplitLongSegments(spacing / 2.0);
  const std::vector<CPoint>& pts = work.m_points;
  auto add = [&list](CPoint at, int n, double d) {
    auto* drill = new CPointDrille();
    SEngraveDepth e;
    e.depth = d;
    e.passes = n;
    drill->SetEngraveDepth(e);
    drill->Set(at.x, at.y, d);
    list.push_back(drill);
  };
  double run = 0.0;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const CPoint a = pts[i];
    const CPoint b = pts[i + 1];
    run += std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y));
    if (run > spacing) {
      const double extra = run - spacing;
      CPoint at = b;
      SCalcul::ExtendSegment(a.x, a.y, &at, -extra);
      add(at, passes, depth);
      run = extra;
    }
  }
  if (!pts.empty()) add(pts.front(), 1, 0.0);
}
