#include "cutting/engine/cut_path.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "cutting/engine/cut_geometry.h"
#include "geometry/scalcul.h"
#include "geometry/settings.h"

namespace cutting {

CutPath::CutPath(const RECT& in) {
  RECT r = in;
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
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
  if (kinds.size() == 2 && kinds[1] == kLine) return;
  const CPoint& last = points.back();
  CPoint& first = points.front();
  if (std::abs(last.x - first.x) + std::abs(last.y - first.y) <= 19) {
    first = last;
    closed = true;
  }
}

void CutPath::Reverse() {
  if (!IsConsistent() || kinds.empty()) return;
  // Split into contours; each starts with a move.
  struct Node {
    int kind;
    std::vector<CPoint> pts;
  };
  std::vector<std::vector<Node>> contours;
  size_t k = 0;
  for (int kind : kinds) {
    const int n = PointsOf(kind);
    Node node{kind, {}};
    for (int i = 0; i < n; ++i) node.pts.push_back(points[k++]);
    if (kind == kMove || contours.empty()) contours.emplace_back();
    contours.back().push_back(std::move(node));
  }
  std::vector<int> nk;
  std::vector<CPoint> np;
  for (auto c = contours.rbegin(); c != contours.rend(); ++c) {
    auto& nodes = *c;
    // End point of each node, and the start of each node = end of previous.
    auto endOf = [](const Node& n) { return n.pts.empty() ? CPoint() : n.pts.back(); };
    const CPoint last = endOf(nodes.back());
    nk.push_back(kMove);
    np.push_back(last);
    for (size_t i = nodes.size(); i-- > 0;) {
      const Node& n = nodes[i];
      if (i == 0 && n.kind == kMove) break;
      const CPoint start = i > 0 ? endOf(nodes[i - 1]) : endOf(n);
      switch (n.kind) {
        case kMove:
          // A move inside a contour only happens as the first node.
          break;
        case kLine:
          nk.push_back(kLine);
          np.push_back(start);
          break;
        case kCubic:
          nk.push_back(kCubic);
          np.push_back(n.pts[1]);
          np.push_back(n.pts[0]);
          np.push_back(start);
          break;
        case kQuad:
          nk.push_back(kQuad);
          np.push_back(n.pts[0]);
          np.push_back(start);
          break;
        case kArc: {
          nk.push_back(kArc);
          np.push_back(n.pts[0]);
          CPoint dir = n.pts[1];
          dir.x = dir.x == 1 ? 0 : 1;
          np.push_back(dir);
          np.push_back(start);
          break;
        }
        default:
          break;
      }
    }
  }
  kinds = std::move(nk);
  points = std::move(np);
}

void CutPath::SplitLongSegments(double limit, bool skipEqual) {
  if (!IsConsistent() || limit <= 0) return;
  std::vector<int> nk;
  std::vector<CPoint> np;
  auto appendLine = [&](CPoint to) {
    if (np.empty()) {
      nk.push_back(kMove);
      np.push_back(to);
      return;
    }
    const CPoint from = np.back();
    const double len = SCalcul::Distance(from.x, from.y, to.x, to.y);
    if (len > limit) {
      const int pieces = static_cast<int>(len / limit);
      for (int i = 1; i <= pieces; ++i) {
        const double f = limit * i / len;
        if (f >= 1.0) break;
        CPoint q(SCalcul::Round(from.x + (to.x - from.x) * f), SCalcul::Round(from.y + (to.y - from.y) * f));
        if (skipEqual && q == np.back()) continue;
        nk.push_back(kLine);
        np.push_back(q);
      }
    }
    if (skipEqual && to == np.back()) return;
    nk.push_back(kLine);
    np.push_back(to);
  };
  size_t k = 0;
  CPoint prev;
  for (int kind : kinds) {
    switch (kind) {
      case kMove:
        nk.push_back(kMove);
        np.push_back(points[k]);
        prev = points[k];
        k += 1;
        break;
      case kLine:
        appendLine(points[k]);
        prev = points[k];
        k += 1;
        break;
      case kCubic:
      case kQuad: {
        const int n = PointsOf(kind);
        POINT ctrl[4];
        ctrl[0] = prev;
        for (int i = 0; i < n; ++i) ctrl[i + 1] = points[k + static_cast<size_t>(i)];
        const double poly = [&] {
          double s = 0;
          for (int i = 0; i < n; ++i)
            s += SCalcul::Distance(ctrl[i].x, ctrl[i].y, ctrl[i + 1].x, ctrl[i + 1].y);
          return s;
        }();
        const int samples = std::clamp(static_cast<int>(poly / 20.0) + 2, 2, 2000);
        std::vector<POINT> out(static_cast<size_t>(samples));
        geo::EvalBezierPoints(ctrl, n + 1, out.data(), samples);
        for (int i = 1; i < samples; ++i) appendLine(CPoint(out[static_cast<size_t>(i)].x, out[static_cast<size_t>(i)].y));
        prev = points[k + static_cast<size_t>(n) - 1];
        k += static_cast<size_t>(n);
        break;
      }
      case kArc: {
        std::vector<CPoint> arc;
        const CPoint c = points[k], e = points[k + 2];
        geo::FlattenArc(c.x, c.y, prev.x, prev.y, e.x, e.y, points[k + 1].x, 1.0 / 0.02, &arc);
        for (size_t i = 1; i < arc.size(); ++i) appendLine(arc[i]);
        prev = e;
        k += 3;
        break;
      }
      default:
        break;
    }
  }
  kinds = std::move(nk);
  points = std::move(np);
}

void CutPath::RemoveShortSteps(int minStep) {
  if (kinds.empty() || kinds[0] != kMove || points.size() < kinds.size()) return;
  for (size_t i = 1; i < kinds.size(); ++i)
    if (kinds[i] != kLine) return;
  std::vector<CPoint> kept;
  kept.push_back(points[0]);
  for (size_t i = 1; i < kinds.size(); ++i) {
    const CPoint& q = points[i];
    if (std::abs(q.x - kept.back().x) + std::abs(q.y - kept.back().y) < minStep) continue;
    kept.push_back(q);
  }
  if (kept.size() == 1) kept.push_back(CPoint(kept[0].x + 100, kept[0].y));
  points = kept;
  kinds.assign(points.size(), kLine);
  kinds[0] = kMove;
}

void CutPath::AddOvercut(double distance, BYTE* flag, double* length) {
  if (length) *length = 0;
  if (!closed || distance <= 0 || kinds.size() < 2 || !IsConsistent() || kinds[0] != kMove) return;
  // Walk the end points of the first contour's nodes from the start.
  std::vector<CPoint> ends;
  size_t k = 0;
  for (size_t i = 0; i < kinds.size(); ++i) {
    const int n = PointsOf(kinds[i]);
    if (i > 0 && kinds[i] == kMove) break;
    if (n > 0) ends.push_back(points[k + static_cast<size_t>(n) - 1]);
    k += static_cast<size_t>(n);
  }
  // Overcut goes after the last node of the whole path, which closes the contour.
  double left = distance;
  double added = 0;
  for (size_t i = 1; i < ends.size() && left > 0; ++i) {
    const CPoint a = ends[i - 1], b = ends[i];
    const double len = SCalcul::Distance(a.x, a.y, b.x, b.y);
    if (len <= 0) continue;
    CPoint q = b;
    if (len > left) {
      q = CPoint(SCalcul::Round(a.x + (b.x - a.x) * left / len), SCalcul::Round(a.y + (b.y - a.y) * left / len));
      added += left;
      left = 0;
    } else {
      added += len;
      left -= len;
    }
    kinds.push_back(kLine);
    points.push_back(q);
  }
  if (flag) *flag = 0;
  if (length) *length = added;
  RecalcBounds();
}

}  // namespace cutting
