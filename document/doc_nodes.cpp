// Node-range helpers of the document's path commands.

#include "document/doc_nodes.h"

#include <algorithm>
#include <cmath>

#include "elements/services.h"

namespace docnodes {

// Running total of points consumed: nodes taking 1, 1 and 3 points give offsets 0, 1, 2, 5, so
// node i owns the points from offsets[i] up to, not including, offsets[i + 1].
bool PointOffsets(const EPath& p, std::vector<int>& offsets) {
  offsets.clear();
  offsets.reserve(p.m_kinds.size() + 1);
  int at = 0;
  for (int kind : p.m_kinds) {
    offsets.push_back(at);
    const int used = NodePointCount(kind);
    // Stopping here leaves offsets without its closing entry, so it must not be used after a false
    // return.
    if (used == 0) return false;
    at += used;
  }
  offsets.push_back(at);
  return at <= static_cast<int>(p.m_points.size());
}

CPoint NodeEnd(const EPath& p, const std::vector<int>& offsets, int i) {
  // Needs offsets filled by a successful PointOffsets: with 0, 1, 2, 5, node 2 ends at point 4.
  return p.m_points[static_cast<std::size_t>(offsets[static_cast<std::size_t>(i) + 1] - 1)];
}

void Slice(const EPath& p, const std::vector<int>& offsets, int first, int last, std::vector<int>& kinds,
           std::vector<CPoint>& points) {
  kinds.clear();
  points.clear();
  if (first > last) return;
  // What leads into node first is dropped; first == last gives a lone move.
  kinds.push_back(kNodeMove);
  points.push_back(NodeEnd(p, offsets, first));
  for (int i = first + 1; i <= last; ++i) {
    kinds.push_back(p.m_kinds[static_cast<std::size_t>(i)]);
    for (int k = offsets[static_cast<std::size_t>(i)]; k < offsets[static_cast<std::size_t>(i) + 1]; ++k)
      points.push_back(p.m_points[static_cast<std::size_t>(k)]);
  }
}

namespace {

double SegmentDistance(const CPoint& p, const CPoint& a, const CPoint& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = 0.0;
  // Clamping measures to the nearer end beyond the segment: from (13,4) to (0,0)-(10,0), t is 1.3,
  // cut to 1, distance 5. A zero-length segment keeps t at 0, avoiding the division.
  if (len2 > 0.0) t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

int SegmentAt(EPath& p, ElemView* view, int x, int y, bool (*takes)(int kind)) {
  std::vector<int> offsets;
  if (!view || !PointOffsets(p, offsets)) return -1;
  const double tolerance = std::max(3, p.GetSegmentHitTolerance(view));
  const CPoint at(x, y);
  std::vector<CPoint> dev;
  int idx = 0;
  int best = -1;
  double bestDistance = tolerance;
  for (std::size_t i = 0; i < p.m_kinds.size(); ++i) {
    const std::size_t from = dev.size();
    idx = offsets[i];
    p.FlattenNodeToView(view, p.m_kinds[i], idx, dev);
    // Skipped nodes are flattened first because the next node's first segment starts at dev[from -
    // 1]; from == 0 has no such point.
    if (p.m_kinds[i] == kNodeMove || from == 0 || (takes && !takes(p.m_kinds[i]))) continue;
    for (std::size_t k = from; k < dev.size(); ++k) {
      const double d = SegmentDistance(at, dev[k - 1], dev[k]);
      // The topmost segment wins among equals: the later one drawn.
      if (d <= bestDistance) {
        bestDistance = d;
        best = static_cast<int>(i);
      }
    }
  }
  return best;
}

}  // namespace docnodes
