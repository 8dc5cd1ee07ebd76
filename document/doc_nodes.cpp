// Node-range helpers of the document's path commands.

#include "document/doc_nodes.h"

#include <algorithm>
#include <cmath>

#include "elements/services.h"

namespace docnodes {

bool PointOffsets(const EPath& p, std::vector<int>& offsets) {
  offsets.clear();
  offsets.reserve(p.m_kinds.size() + 1);
  int at = 0;
  for (int kind : p.m_kinds) {
    offsets.push_back(at);
    const int used = NodePointCount(kind);
    if (used == 0) return false;
    at += used;
  }
  offsets.push_back(at);
  return at <= static_cast<int>(p.m_points.size());
}

CPoint NodeEnd(const EPath& p, const std::vector<int>& offsets, int i) {
  return p.m_points[static_cast<std::size_t>(offsets[static_cast<std::size_t>(i) + 1] - 1)];
}

void Slice(const EPath& p, const std::vector<int>& offsets, int first, int last, std::vector<int>& kinds,
           std::vector<CPoint>& points) {
  kinds.clear();
  points.clear();
  if (first > last) return;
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
  if (len2 > 0.0) t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

int SegmentAt(EPath& p, ElemView* view, int x, int y) {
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
    if (p.m_kinds[i] == kNodeMove || from == 0) continue;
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

namespace {

// Parameters t0 <= t1 of the part of segment a-b inside the rectangle
// (borders included); false when it does not meet it.
bool ClipSegment(const CPoint& a, const CPoint& b, const CRect& r, double& t0, double& t1) {
  t0 = 0.0;
  t1 = 1.0;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {double(a.x - r.left), double(r.right - a.x), double(a.y - r.top), double(r.bottom - a.y)};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  return true;
}

CPoint At(const CPoint& a, const CPoint& b, double t) {
  return CPoint(static_cast<int>(std::lround(a.x + (b.x - a.x) * t)),
                static_cast<int>(std::lround(a.y + (b.y - a.y) * t)));
}

}  // namespace

bool OutsideRuns(const EPath& p, const CRect& rectIn, std::vector<std::vector<CPoint>>& runs) {
  CRect rect = rectIn;
  rect.NormalizeRect();
  std::vector<CPoint> pts;
  std::vector<int> starts;
  p.FlattenAll(pts, &starts, 1.0);
  if (pts.empty()) return false;
  if (starts.empty() || starts.front() != 0) starts.insert(starts.begin(), 0);
  starts.push_back(static_cast<int>(pts.size()));
  bool touched = false;
  std::vector<std::vector<CPoint>> out;
  for (std::size_t c = 0; c + 1 < starts.size(); ++c) {
    const int s = starts[c], e = starts[c + 1];
    if (s >= e) continue;
    std::vector<CPoint> run;
    auto inside = [&](const CPoint& q) {
      return q.x >= rect.left && q.x <= rect.right && q.y >= rect.top && q.y <= rect.bottom;
    };
    if (!inside(pts[static_cast<std::size_t>(s)])) run.push_back(pts[static_cast<std::size_t>(s)]);
    else touched = true;
    auto flush = [&] {
      if (run.size() >= 2) out.push_back(run);
      run.clear();
    };
    for (int i = s + 1; i < e; ++i) {
      const CPoint a = pts[static_cast<std::size_t>(i - 1)], b = pts[static_cast<std::size_t>(i)];
      double t0, t1;
      if (!ClipSegment(a, b, rect, t0, t1)) {
        if (run.empty()) run.push_back(a);
        run.push_back(b);
        continue;
      }
      touched = true;
      if (t0 > 0.0) {
        if (run.empty()) run.push_back(a);
        run.push_back(At(a, b, t0));
      }
      flush();
      if (t1 < 1.0) {
        run.push_back(At(a, b, t1));
        run.push_back(b);
      }
    }
    flush();
  }
  if (touched) runs.insert(runs.end(), out.begin(), out.end());
  return touched;
}

}  // namespace docnodes
