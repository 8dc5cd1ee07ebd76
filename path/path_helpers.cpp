// Small helpers of the path: a rounded segment crossing, the direction of
// the last segment, quadratic curves as cubics, and an arc ended early by a
// straight run.

#include <cmath>

#include "geometry/scalcul.h"
#include "path/path.h"

namespace {

// Whether d lies within [0, f] (or [f, 0] when f is negative).
bool Outside(double d, double f) { return f > 0 ? (d < 0 || d > f) : (d > 0 || d < f); }

// Rounds num / den to the nearest whole number, halves away from zero.
long long RoundedQuotient(double num, double den) {
  const double offset = ((num >= 0) == (den >= 0)) ? den / 2 : -den / 2;
  return static_cast<long long>((num + offset) / den);
}

// First point index of each node.
std::vector<int> NodeStarts(const std::vector<int>& kinds) {
  std::vector<int> starts(kinds.size() + 1, 0);
  for (std::size_t i = 0; i < kinds.size(); ++i) starts[i + 1] = starts[i] + NodePointCount(kinds[i]);
  return starts;
}

}  // namespace

int EPath::SegmentCrossingPoint(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, CPoint* out) {
  const double ax = static_cast<double>(x2) - x1, bx = static_cast<double>(x3) - x4;
  const double ay = static_cast<double>(y2) - y1, by = static_cast<double>(y3) - y4;
  // Box rejection on each axis.
  auto misses = [](double a, double b, double p1, double p3, double p4) {
    const double lo = a < 0 ? p1 + a : p1;
    const double hi = a < 0 ? p1 : p1 + a;
    if (b > 0) return hi < p4 || p3 < lo;
    return hi < p3 || p4 < lo;
  };
  if (misses(ax, bx, x1, x3, x4) || misses(ay, by, y1, y3, y4)) return 0;
  const double cx = static_cast<double>(x1) - x3, cy = static_cast<double>(y1) - y3;
  const double f = ay * bx - ax * by;
  const double d = by * cx - bx * cy;
  if (Outside(d, f)) return 0;
  const double e = ax * cy - ay * cx;
  if (Outside(e, f)) return 0;
  if (f == 0) return 0;
  if (out) {
    out->x = static_cast<int>(x1 + RoundedQuotient(d * ax, f));
    out->y = static_cast<int>(y1 + RoundedQuotient(d * ay, f));
  }
  return 1;
}

double EPath::GetLastSegmentAngle() const {
  if (m_kinds.empty() || m_kinds.back() != kNodeLine || m_points.size() < 3) return 0.0;
  const CPoint a = m_points[m_points.size() - 2];
  const CPoint b = m_points.back();
  return SCalcul::GetAngleInt(a.x, a.y, b.x, b.y);
}

void EPath::ConvertQuadraticsToCubics() {
  std::vector<int> kinds;
  std::vector<CPoint> points;
  std::size_t idx = 0;
  for (int kind : m_kinds) {
    const std::size_t n = static_cast<std::size_t>(NodePointCount(kind));
    if (n == 0 || idx + n > m_points.size()) break;
    if (kind == kNodeQuadratic && !points.empty()) {
      const CPoint s = points.back();
      const CPoint q = m_points[idx];
      const CPoint e = m_points[idx + 1];
      // Controls two thirds of the way from each end to the quadratic's control.
      auto twoThirds = [](CPoint from, CPoint to) {
        return CPoint(static_cast<int>(std::lround(from.x + (to.x - from.x) * 2.0 / 3.0)),
                      static_cast<int>(std::lround(from.y + (to.y - from.y) * 2.0 / 3.0)));
      };
      kinds.push_back(kNodeBezier);
      points.push_back(twoThirds(s, q));
      points.push_back(twoThirds(e, q));
      points.push_back(e);
    } else if (kind != kNodeQuadratic) {
      kinds.push_back(kind);
      points.insert(points.end(), m_points.begin() + static_cast<long>(idx),
                    m_points.begin() + static_cast<long>(idx + n));
    }
    idx += n;
  }
  m_kinds.swap(kinds);
  m_points.swap(points);
  RecalcBounds(1);
}

int EPath::SplitArcBeforeEnd(int n, int, double length) {
  // The arc is node n or, failing that, node n + 1 (nodes, not points).
  const int count = static_cast<int>(m_kinds.size());
  int node = -1;
  if (n >= 1 && n < count && m_kinds[n] == kNodeArc) node = n;
  else if (n + 1 >= 1 && n + 1 < count && m_kinds[n + 1] == kNodeArc) node = n + 1;
  if (node < 0) return 0;
  const std::vector<int> starts = NodeStarts(m_kinds);
  const int first = starts[node];
  if (first < 1 || first + 2 >= static_cast<int>(m_points.size())) return 0;
  const CPoint s = m_points[first - 1];
  const CPoint c = m_points[first];
  const int direction = m_points[first + 1].x;
  const CPoint e = m_points[first + 2];
  if (SCalcul::ArcLength(s.x, s.y, c.x, c.y, e.x, e.y, direction) <= length) return 0;
  CPoint early = e;
  if (!SCalcul::PointAlongArc(s.x, s.y, c.x, c.y, &early, direction, length)) return 0;
  // The arc now ends early and a line runs on to the old end.
  m_points.insert(m_points.begin() + first + 2, early);
  m_kinds.insert(m_kinds.begin() + node + 1, kNodeLine);
  RecalcBounds(1);
  return 0;
}
