// Building result paths from an outline split at its self-crossings.
//
// The split outline runs through every crossing twice. Which loops are
// results follows from the winding number of the outline around each piece
// between crossings (offset.h's region walk): an offset keeps the region the
// outline winds around in the source's own direction, so loops where the
// offset turned back over itself, or passed closer to the source than the
// distance, drop out without any test of their own.
#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "offset/arrangement.h"
#include "offset/double_chemin.h"
#include "path/path.h"
#include "platform/large_pages.h"

namespace {

using offsetcore::BuildRegion;
using offsetcore::LoopPiece;
using offsetcore::RegionOptions;
using offsetcore::TopoGraph;
using offsetcore::TopoNode;

struct PointKey {
  double x, y;
  bool operator==(const PointKey& o) const { return x == o.x && y == o.y; }
};
struct PointHash {
  std::size_t operator()(const PointKey& k) const {
    const std::hash<double> h;
    return h(k.x) * 1000003u ^ h(k.y);
  }
};

double SignedArea(const std::vector<CSuperAray>& v) {
  long double a = 0;
  for (std::size_t i = 0; i + 1 < v.size(); ++i)
    a += static_cast<long double>(v[i].x) * v[i + 1].y - static_cast<long double>(v[i + 1].x) * v[i].y;
  if (!v.empty() && (v.front().x != v.back().x || v.front().y != v.back().y))
    a += static_cast<long double>(v.back().x) * v.front().y - static_cast<long double>(v.front().x) * v.back().y;
  return static_cast<double>(a / 2);
}

// The graph of a split outline (one contour; the closing vertex left out).
TopoGraph GraphOfSplit(const DoubleChemin& split) {
  TopoGraph g;
  std::vector<CSuperAray> const& v = split.vertices;
  int n = split.Count();
  if (n >= 2 && v[n - 1].x == v[0].x && v[n - 1].y == v[0].y) --n;
  double maxAbs = 0;
  for (int i = 0; i < n; ++i) maxAbs = std::max({maxAbs, std::fabs(v[i].x), std::fabs(v[i].y)});
  g.frame = offsetcore::FixedFrame(maxAbs);
  platform::ReserveLarge(g.nodes, n);
  g.nodes.resize(n);
  std::unordered_map<PointKey, std::vector<int>, PointHash> at;
  for (int i = 0; i < n; ++i) {
    TopoNode& t = g.nodes[i];
    t.x = v[i].x;
    t.y = v[i].y;
    t.contour = 0;
    const bool midpoint = v[i].origin == 2;
    t.SetVertex((v[i].isCrossing || midpoint) ? -1 : i);
    if (v[i].isCrossing) at[{v[i].x, v[i].y}].push_back(i);
  }
  // Directions: along the outline through the node.
  g.directions = offsetcore::NodeDirections::kNeighbours;
  g.contourStart = {0, n};
  g.operand = {0};
  g.sourceContour = {0};
  g.turn.assign(n, 0);
  for (auto& [key, list] : at) {
    if (list.size() != 2) continue;  // a crossing without exactly one twin is passed through
    const int p = list[0], q = list[1];
    g.nodes[p].SetTwin(q);
    g.nodes[q].SetTwin(p);
    for (int k : {p, q}) {
      const int other = k == p ? q : p;
      int turn = v[k].crossTurn;
      if (turn == 0) {
        const auto [ox, oy] = g.Direction(other);
        const auto [kx, ky] = g.Direction(k);
        const double c = ox * ky - oy * kx;
        turn = c > 0 ? 1 : (c < 0 ? -1 : 0);
      }
      g.turn[k] = static_cast<signed char>(turn);
    }
    if (g.turn[p] == 0 || g.turn[q] == 0 || g.turn[p] == g.turn[q]) {
      // Not a usable crossing.
      g.nodes[p].SetTwin(-1);
      g.nodes[q].SetTwin(-1);
    }
  }
  return g;
}

// The vertices of a loop (indices into the split outline), walked in the
// outline's own direction when forward is set (pieces reversed back), else as
// the region walk gives them.
void LoopVertices(const DoubleChemin& split, const TopoGraph& g, const offsetcore::Loop& loop, bool outlineOrder,
                  std::vector<int>& out) {
  auto take = [&](const LoopPiece& piece, bool flip) {
    LoopPiece p = piece;
    if (flip) p.reversed = !p.reversed;
    const std::size_t from = out.size();
    offsetcore::PieceNodes(g, p, out);
    // A piece starts where the one before it ends.
    if (from > 0 && out.size() > from) out.erase(out.begin() + static_cast<std::ptrdiff_t>(from));
  };
  out.clear();
  std::size_t estimate = 0;
  for (const LoopPiece& p : loop) {
    const int m = g.contourStart[p.contour + 1] - g.contourStart[p.contour];
    const int len = m > 0 ? (p.last - p.first + m) % m : 0;
    estimate += static_cast<std::size_t>(len == 0 ? m : len) + 1;  // first == last: the whole contour
  }
  platform::ReserveLarge(out, estimate + 2);
  if (outlineOrder) {
    for (auto it = loop.rbegin(); it != loop.rend(); ++it) take(*it, true);
  } else {
    for (const LoopPiece& p : loop) take(p, false);
  }
  if (!out.empty()) {
    const CSuperAray& front = split.vertices[static_cast<std::size_t>(out.front())];
    const CSuperAray& back = split.vertices[static_cast<std::size_t>(out.back())];
    if (front.x != back.x || front.y != back.y) out.push_back(out.front());
  }
}

double SignedArea(const std::vector<CSuperAray>& v, const std::vector<int>& order) {
  long double a = 0;
  auto at = [&](std::size_t k) -> const CSuperAray& { return v[static_cast<std::size_t>(order[k])]; };
  for (std::size_t i = 0; i + 1 < order.size(); ++i)
    a += static_cast<long double>(at(i).x) * at(i + 1).y - static_cast<long double>(at(i + 1).x) * at(i).y;
  if (!order.empty() && (at(0).x != at(order.size() - 1).x || at(0).y != at(order.size() - 1).y))
    a += static_cast<long double>(at(order.size() - 1).x) * at(0).y -
         static_cast<long double>(at(0).x) * at(order.size() - 1).y;
  return static_cast<double>(a / 2);
}

}  // namespace

namespace {

// The result path stored by store, kept when it is more than a sliver.
template <class StoreFn>
void AppendStoredPath(EPathArray& results, int resultFlag, const StoreFn& store) {
  auto e = std::make_unique<EPath>();
  e->m_classWord = resultFlag;
  store(e.get());
  e->RecalcBounds(1);
  if (e->m_kinds.empty()) return;
  CRect b;
  e->GetBounds(&b, 0);
  e->m_closed = 1;
  if (e->m_points.front() != e->m_points.back()) e->m_points.front() = e->m_points.back();
  if (std::abs(b.right - b.left) > 100 && std::abs(b.bottom - b.top) > 100) results.push_back(std::move(e));
}

}  // namespace

void DoubleChemin::AppendResultPath(EPathArray& results, int /*flag*/) const {
  if (vertices.empty()) return;
  AppendStoredPath(results, resultFlag, [this](EPath* e) { StoreToPath(e, 0); });
}

void DoubleChemin::AppendResultPath(EPathArray& results, const std::vector<int>& order) const {
  if (order.empty()) return;
  AppendStoredPath(results, resultFlag, [this, &order](EPath* e) { StoreToPath(e, 0, order); });
}

void DoubleChemin::CollectCrossingPairs(int from, int to, std::vector<CPoint>& pairs) const {
  std::unordered_map<PointKey, std::vector<int>, PointHash> at;
  for (int i = 0; i < Count(); ++i)
    if (vertices[i].isCrossing) at[{vertices[i].x, vertices[i].y}].push_back(i);
  for (int k = std::max(from + 1, 0); k < to && k < Count(); ++k) {
    if (!vertices[k].isCrossing) continue;
    int t = 0;
    for (int j : at[{vertices[k].x, vertices[k].y}])
      if (j != k) {
        t = j;
        break;
      }
    if (t > k) pairs.push_back(CPoint(k, t));
  }
}

double DoubleChemin::SignedVertexArea() const { return SignedArea(vertices); }

void DoubleChemin::BuildResultPaths(int mode, EPathArray& results, int dist, const DoubleChemin& source,
                                    int outward, int nested) {
  BuildResultPaths(mode, results, dist, SignedArea(source.vertices), outward, nested);
}

void DoubleChemin::BuildResultPaths(int mode, EPathArray& results, int dist, double area, int outward,
                                    int nested) {
  resultFlag = (mode == 0 && outward) ? 1 : 0;
  distance = dist;
  if (Count() < 2) return;
  // The graph lives only while the loops are read off it.
  auto graph = std::make_unique<TopoGraph>(GraphOfSplit(*this));
  const TopoGraph& g = *graph;
  if (g.nodes.size() < 3) return;

  // The offset keeps the region the outline winds around in the source's
  // direction (the source's area decides; its flag serves an empty source).
  int sense = orientation == 1 ? -1 : 1;
  if (area != 0) sense = area > 0 ? 1 : -1;
  RegionOptions opt;
  opt.inside = [sense](const offsetcore::Winding& w) { return sense * w[0] >= 1; };
  const offsetcore::RegionResult region = BuildRegion(g, opt);
  // Reading the loops off takes only the contour bounds: the nodes go before
  // the loops' vertices are copied.
  std::vector<TopoNode>().swap(graph->nodes);

  // The loops are read off as indices of this outline's vertices and stored
  // from there: no loop is copied out vertex by vertex.
  struct Found {
    std::vector<int> v;
    double area = 0;
    int first = 0;
  };
  std::vector<Found> loops;
  for (const offsetcore::Loop& loop : region.loops) {
    Found f;
    LoopVertices(*this, g, loop, sense < 0, f.v);
    if (f.v.size() < 3) continue;
    f.area = std::fabs(SignedArea(vertices, f.v));
    f.first = loop.front().first;
    loops.push_back(std::move(f));
  }
  graph.reset();
  // The loop with the largest area comes first (the main loop); the others
  // follow in the order of the outline.
  std::stable_sort(loops.begin(), loops.end(), [](const Found& a, const Found& b) { return a.first < b.first; });
  auto main = std::max_element(loops.begin(), loops.end(), [](const Found& a, const Found& b) { return a.area < b.area; });
  if (main != loops.end()) std::rotate(loops.begin(), main, main + 1);

  for (std::size_t k = 0; k < loops.size(); ++k) {
    if (k > 0 && !nested) break;
    AppendResultPath(results, loops[k].v);
    std::vector<int>().swap(loops[k].v);
  }
}

void DoubleChemin::BuildNestedResultPaths(EPathArray& results, int i, int j, int dist,
                                          const DoubleChemin& source, int outward) {
  // The loops between the two crossings are results of the whole outline's
  // region walk; tracing them is BuildResultPaths' work.
  const int lo = std::min(i, j) + 1, hi = std::max(i, j) - 1;
  std::vector<CPoint> pairs;
  CollectCrossingPairs(lo, hi, pairs);
  distance = dist;
  for (const CPoint& p : pairs) TraceResultLoop(results, p.x, p.y, dist, source, outward);
}

void DoubleChemin::TraceResultLoop(EPathArray& results, int i, int j, int dist, const DoubleChemin& source,
                                   int outward) {
  // The stretch from crossing i to its twin j as a loop of its own, kept when
  // it stays at the distance from the source.
  const int r0 = std::min(i, j), s = std::max(i, j);
  if (r0 == s || r0 < 0 || s >= Count()) return;
  DoubleChemin q;
  q.orientation = orientation;
  q.distance = distance;
  q.resultFlag = resultFlag;
  q.CopySegmentInfo(*this);
  q.vertices.push_back(vertices[r0]);
  const int T = static_cast<int>(outward ? 0.98 * dist : 0.84 * dist);
  bool valid = true;
  const CRect b = source.bounds;
  ProbeScope scope(source);
  for (int r = r0 + 1; r < s && valid; ++r) {
    const CSuperAray& v = vertices[r];
    if (v.isUsed && !v.isCrossing) valid = false;
    q.vertices.push_back(v);
    vertices[r].isUsed = 1;
    const int x = static_cast<int>(v.x), y = static_cast<int>(v.y);
    if (x < std::min(b.left, b.right) || x > std::max(b.left, b.right) || y < std::min(b.top, b.bottom) ||
        y > std::max(b.top, b.bottom)) {
      valid = false;
      break;
    }
    double d = source.DistanceToContour(x, y, dist);
    if (!outward && r == r0 + 1 && std::fabs(dist - d) < T && !source.ContainsPoint(x, y)) d = 0;
    if (std::fabs(dist - d) > T) valid = false;
  }
  if (s != Count() - 1) q.vertices.push_back(vertices[s]);
  if (valid) q.AppendResultPath(results, 0);
}

int DoubleChemin::ResolveSelfCrossings(EPathArray& results) {
  if (vertices.empty()) return 0;
  DoubleChemin split;
  split.orientation = orientation;
  if (SplitAtSelfIntersections(split) == 0) return 0;
  split.CopySegmentInfo(*this);
  const TopoGraph g = GraphOfSplit(split);
  RegionOptions opt;
  opt.inside = [](const offsetcore::Winding& w) { return (w[0] & 1) != 0; };
  const offsetcore::RegionResult region = BuildRegion(g, opt);
  std::vector<int> order;
  for (const offsetcore::Loop& loop : region.loops) {
    LoopVertices(split, g, loop, false, order);
    split.AppendResultPath(results, order);
  }
  return 1;
}
