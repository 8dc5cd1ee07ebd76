/*
 * Stores a path as node kinds plus one flat point array and applies bounds, moves and turns to it.
 * PointsOf gives the slots each node takes, and ForEachCoordinate uses it to walk both arrays
 * together, skipping the arc slot that holds a direction flag. Bounds are kept apart from the
 * geometry, so code that edits the public arrays directly must call RecalcBounds itself.
 */
#include "cutting/engine/cut_path.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "cutting/engine/cut_geometry.h"
#include "geometry/scalcul.h"
#include "geometry/settings.h"
#include "path/path.h"

namespace cutting {

CutPath::CutPath(const RECT& in) {
  RECT r = in;
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  // An all-zero rectangle leaves the path empty, while one that is a single point elsewhere
  // becomes a lone move node, not closed.
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) return;
  if (r.left == r.right && r.top == r.bottom) {
    kinds = {kMove};
    points = {CPoint(r.left, r.top)};
  } else {
    kinds = {kMove, kLine, kLine, kLine, kLine};
    points = {CPoint(r.left, r.top), CPoint(r.right, r.top), CPoint(r.right, r.bottom),
              CPoint(r.left, r.bottom), CPoint(r.left, r.top)};
    closed = true;
  }
  RecalcBounds();
}

CutPath CutPath::FromArrays(std::vector<int> k, std::vector<CPoint> p, bool isClosed) {
  CutPath path;
  path.kinds = std::move(k);
  path.points = std::move(p);
  path.closed = isClosed;
  path.RecalcBounds();
  return path;
}

int CutPath::PointsOf(int kind) {
  switch (kind) {
    case kMove:
    case kLine: return 1;
    case kCubic:
    case kArc: return 3;
    case kQuad: return 2;
    default: return 0;
  }
}

bool CutPath::IsConsistent() const {
  size_t need = 0;
  for (int k : kinds) need += static_cast<size_t>(PointsOf(k));
  // Spare points are accepted; only a shortage makes the path inconsistent.
  return need <= points.size();
}

void CutPath::SetBounds(const RECT& in) {
  m_bounds = in;
  if (m_bounds.left > m_bounds.right) std::swap(m_bounds.left, m_bounds.right);
  if (m_bounds.top > m_bounds.bottom) std::swap(m_bounds.top, m_bounds.bottom);
}

namespace {
// Calls f(index) for every point index that is a real coordinate (not an arc
// direction slot); indices beyond the array are not visited.
template <class F>
void ForEachCoordinate(const CutPath& p, F f) {
  size_t k = 0;
  for (int kind : p.kinds) {
    const int n = CutPath::PointsOf(kind);
    for (int i = 0; i < n; ++i, ++k) {
      if (k >= p.points.size()) return;
      // For a move followed by an arc, the slots are 0 for the move and 1 to 3 for the arc; slot 2
      // is skipped, since shifting or turning it would corrupt the flag.
      if (kind == CutPath::kArc && i == 1) continue;
      f(k);
    }
  }
}
}  // namespace

void CutPath::RecalcBounds() {
  LONG l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
  ForEachCoordinate(*this, [&](size_t i) {
    const CPoint& q = points[i];
    l = std::min(l, q.x);
    t = std::min(t, q.y);
    r = std::max(r, q.x);
    b = std::max(b, q.y);
  });
  // Still inverted limits mean that no coordinate was visited, so the bounds become zero.
  if (l > r) {
    m_bounds = RECT{};
  } else {
    m_bounds = RECT{l, t, r, b};
  }
}

void CutPath::Move(int dx, int dy) {
  ForEachCoordinate(*this, [&](size_t i) {
    points[i].x += dx;
    points[i].y += dy;
  });
  // The stored bounds are shifted, not recomputed, so a rectangle given to SetBounds survives a
  // move; Rotate replaces it.
  m_bounds.left += dx;
  m_bounds.right += dx;
  m_bounds.top += dy;
  m_bounds.bottom += dy;
}

void CutPath::Rotate(int cx, int cy, double angle) {
  ForEachCoordinate(*this, [&](size_t i) {
    CPoint out;
    geo::RotatePoint(&out, cx, cy, points[i].x, points[i].y, angle);
    points[i] = out;
  });
  RecalcBounds();
}

void CutPath::SnapStartToEnd() {
  if (kinds.size() < 2 || points.size() < 2) return;
  // A lone line is left alone, as snapping a short one would collapse it to a point.
  if (kinds.size() == 2 && kinds[1] == kLine) return;
  const CPoint& last = points.back();
  CPoint& first = points.front();
  // The distance is the sum of both offsets: 10 and 9 snap, 10 and 10 do not. The first point
  // moves onto the last.
  if (std::abs(last.x - first.x) + std::abs(last.y - first.y) <= 19) {
    first = last;
    closed = true;
  }
}

void CutPath::ToElement(EPath* element) const {
  element->m_kinds = kinds;
  element->m_points = points;
  // Trimming is done only when there are enough points; otherwise resize would lengthen the array
  // with made-up ones.
  if (IsConsistent()) {
    size_t used = 0;
    for (int k : kinds) used += static_cast<size_t>(PointsOf(k));
    element->m_points.resize(used);
  }
  element->m_closed = closed ? 1 : 0;
}

void CutPath::TakeGeometry(const EPath& element) {
  kinds = element.m_kinds;
  points = element.m_points;
  closed = element.m_closed != 0;
}

}  // namespace cutting
