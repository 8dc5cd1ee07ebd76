// The path operations that rest on the engine's outline: cutting out the
// loops of a path that crosses itself, and whether one path lies inside
// another. The path library sits below the engine, so they are built here.

#include <algorithm>
#include <cmath>

#include "geometry/scalcul.h"
#include "offset/double_chemin.h"
#include "path/path.h"

namespace {

// Largest total shift of the containment perturbation, in units: far under
// one unit, so that it never moves a vertex across a neighbouring outline.
constexpr double kMaxContainShift = 0.04;

double Cross(double ax, double ay, double bx, double by, double cx, double cy) {
  return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

bool SegmentsCross(const CSuperAray& a0, const CSuperAray& a1, const CSuperAray& b0, const CSuperAray& b1) {
  const double d1 = Cross(b0.x, b0.y, b1.x, b1.y, a0.x, a0.y);
  const double d2 = Cross(b0.x, b0.y, b1.x, b1.y, a1.x, a1.y);
  const double d3 = Cross(a0.x, a0.y, a1.x, a1.y, b0.x, b0.y);
  const double d4 = Cross(a0.x, a0.y, a1.x, a1.y, b1.x, b1.y);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

}  // namespace

// True when a segment of a that lies within the rectangle crosses a segment
// of b. Both outlines are perturbed, so touching is not crossing.
bool OutlinesCross(const DoubleChemin& a, const DoubleChemin& b, double left, double bottom, double right,
                   double top) {
  const int na = a.Count();
  const int nb = b.Count();
  for (int i = 0; i + 1 < na; ++i) {
    const CSuperAray& p = a.vertices[i];
    const CSuperAray& q = a.vertices[i + 1];
    const double lx = std::min(p.x, q.x), hx = std::max(p.x, q.x);
    const double ly = std::min(p.y, q.y), hy = std::max(p.y, q.y);
    if (hx < left || lx > right || hy < bottom || ly > top) continue;
    for (int k = 0; k + 1 < nb; ++k) {
      const CSuperAray& r = b.vertices[k];
      const CSuperAray& s = b.vertices[k + 1];
      if (std::max(r.x, s.x) < lx || std::min(r.x, s.x) > hx || std::max(r.y, s.y) < ly ||
          std::min(r.y, s.y) > hy)
        continue;
      if (SegmentsCross(p, q, r, s)) return true;
    }
  }
  return false;
}

int EPath::EraseIntersectingSections() {
  DoubleChemin source;
  source.LoadPath(this, 1.0, 1, 0, 0);
  DoubleChemin split;
  if (source.SplitAtSelfIntersections(split) <= 0) return 0;
  DoubleChemin* kept = split.Clone();
  kept->vertices.clear();
  // From a crossing vertex (kept) to the next one (dropped) lies a loop; both
  // vertices of one crossing share their point, so the kept runs join there.
  bool keep = true;
  for (const CSuperAray& v : split.vertices) {
    if (keep) kept->vertices.push_back(v);
    if (v.isCrossing) keep = !keep;
  }
  EPath result;
  kept->StoreToPath(&result, 0);
  delete kept;
  if (result.m_kinds.empty()) return 0;
  m_kinds = result.m_kinds;
  m_points = result.m_points;
  RecalcBounds(1);
  return 1;
}

bool EPath::IsInsidePath(EPath* other) {
  if (other == nullptr) return false;
  CRect mine, theirs;
  GetBounds(&mine, FALSE);
  other->GetBounds(&theirs, FALSE);
  mine.NormalizeRect();
  theirs.NormalizeRect();
  if (!SCalcul::RectsOverlap(mine, theirs)) return false;
  DoubleChemin a, b;
  a.LoadPath(this, 1.0, 1, 0, 0);
  b.LoadPath(other, 1.0, 1, 0, 0);
  if (a.Count() < 1 || b.Count() < 2) return false;
  // Every vertex moves by a distinct small amount, so that no vertex of one
  // outline falls on the other; the whole shift stays under 0.05 unit.
  const int total = a.Count() + b.Count();
  const double grow = std::min(0.0002, kMaxContainShift / total);
  double g = 0.001;
  for (DoubleChemin* c : {&a, &b}) {
    for (CSuperAray& v : c->vertices) {
      v.x += g;
      v.y += g + 0.0001;
      g += grow;
    }
    c->vertices.front().x = c->vertices.back().x;
    c->vertices.front().y = c->vertices.back().y;
  }
  const double r = std::floor(g + 1.0);
  if (OutlinesCross(a, b, theirs.left - r, theirs.top - r, theirs.right + r, theirs.bottom + r)) return false;
  std::vector<double> outline;
  outline.reserve(2 * b.vertices.size());
  for (const CSuperAray& v : b.vertices) {
    outline.push_back(v.x);
    outline.push_back(v.y);
  }
  return other->FindIntersections(a.vertices.front().x, a.vertices.front().y, outline) != 0;
}
