#include "offset/arrangement.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "offset/crossings.h"
#include "platform/large_pages.h"

namespace offsetcore {

namespace {

Winding Unit(int operand) {
  Winding w{0, 0};
  w[operand & 1] = 1;
  return w;
}
Winding Add(Winding a, const Winding& b, int factor = 1) {
  a[0] += factor * b[0];
  a[1] += factor * b[1];
  return a;
}

// A piece of a contour between two crossings (its contour is that of its
// nodes).
struct Stretch {
  int first = 0;  // crossing node where it starts (global); for a loop without crossings, the contour's first node
  int last = 0;   // crossing node where it ends (global); == first for a loop without crossings
  Winding left{0, 0};
  bool closed = false;  // the whole contour, without crossings
  bool known = false;
  bool kept = false;
  bool reversed = false;
};

}  // namespace

std::pair<double, double> TopoGraph::Direction(int i) const {
  const int c = nodes[i].contour;
  const int s = contourStart[c], m = contourStart[c + 1] - s;
  auto step = [&](int j, int by) { return s + ((j - s) + by + m) % m; };
  if (directions == NodeDirections::kNeighbours) {
    const int next = step(i, 1), from = nodes[i].Vertex() >= 0 ? i : step(i, -1);
    return {nodes[next].x - nodes[from].x, nodes[next].y - nodes[from].y};
  }
  // The input segment: from the vertex node at or before i to the next one.
  int from = i, to = step(i, 1);
  for (int k = 0; k < m && nodes[from].Vertex() < 0; ++k) from = step(from, -1);
  for (int k = 0; k < m && nodes[to].Vertex() < 0; ++k) to = step(to, 1);
  const FPoint a = frame.Map(nodes[from].x, nodes[from].y), b = frame.Map(nodes[to].x, nodes[to].y);
  return {static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y)};
}

void PieceNodes(const TopoGraph& g, const LoopPiece& piece, std::vector<int>& out) {
  const int s = g.contourStart[piece.contour], e = g.contourStart[piece.contour + 1];
  const int m = e - s;
  if (m <= 0) return;
  int len = (piece.last - piece.first + m) % m;  // steps from first to last
  if (len == 0) len = m;                        // a whole loop
  if (!piece.reversed) {
    for (int k = 0; k <= len; ++k) out.push_back(s + (piece.first - s + k) % m);
  } else {
    for (int k = 0; k <= len; ++k) out.push_back(s + (piece.last - s - k + 2 * m) % m);
  }
}

RegionResult BuildRegion(const TopoGraph& g, const RegionOptions& options) {
  RegionResult result;
  const int contours = g.ContourCount();
  if (contours == 0) return result;

  // ---- stretches ----
  // Those of contour c are stretches[contourFirstStretch[c] ..) in order
  // along it, stretchCount[c] of them; startsAt gives the one that leaves a
  // crossing node, and the one before it along the contour reaches that node.
  std::vector<Stretch> stretches;
  std::vector<int> startsAt(g.nodes.size(), -1);
  std::vector<int> contourFirstStretch(contours, -1), stretchCount(contours, 0);
  // One stretch per crossing node, one for each contour without any.
  std::size_t crossingNodes = 0;
  for (const TopoNode& n : g.nodes) crossingNodes += n.Twin() >= 0 ? 1 : 0;
  platform::ReserveLarge(stretches, crossingNodes + contours);
  for (int c = 0; c < contours; ++c) {
    const int s = g.contourStart[c], e = g.contourStart[c + 1];
    if (e - s < 2) continue;
    const int f = static_cast<int>(stretches.size());
    contourFirstStretch[c] = f;
    for (int i = s; i < e; ++i) {
      if (g.nodes[i].Twin() < 0) continue;
      // The stretch from the previous crossing ends here.
      if (static_cast<int>(stretches.size()) > f) stretches.back().last = i;
      startsAt[i] = static_cast<int>(stretches.size());
      Stretch st;
      st.first = i;
      stretches.push_back(st);
    }
    if (static_cast<int>(stretches.size()) == f) {
      Stretch st;
      st.first = st.last = s;
      st.closed = true;
      stretches.push_back(st);
    } else {
      stretches.back().last = stretches[f].first;  // round to the first crossing
    }
    stretchCount[c] = static_cast<int>(stretches.size()) - f;
  }
  // The stretch that reaches crossing node i (-1 for none).
  auto endsAt = [&](int i) {
    const int k = startsAt[i];
    if (k < 0) return -1;
    const int c = g.nodes[i].contour, f = contourFirstStretch[c];
    return k == f ? f + stretchCount[c] - 1 : k - 1;
  };

  // ---- groups of crossing contours, and the winding on the left of their stretches ----
  // Crossing contours are taken group by group, each contour once, from
  // one stretch whose winding is set, along the contour: past each crossing
  // the own strand has crossed the other one, and the other contour's
  // stretch that reaches the crossing follows from the own one there. A
  // contour reached so for the first time is queued from that stretch; any
  // stretch reached again must get the winding it has. The windings are
  // first relative to the group's first stretch; a group's reference point
  // fixes them below. A group labelled by its least contour.
  std::vector<int> group(contours, -1);
  std::vector<char> groupInconsistent(contours, 0);
  {
    std::vector<std::pair<int, int>> queue;  // (contour, its stretch set first)
    for (int c0 = 0; c0 < contours; ++c0) {
      if (group[c0] >= 0) continue;
      group[c0] = c0;
      if (contourFirstStretch[c0] < 0) continue;
      stretches[contourFirstStretch[c0]].left = Winding{0, 0};
      stretches[contourFirstStretch[c0]].known = true;
      queue.assign(1, {c0, contourFirstStretch[c0]});
      for (std::size_t q = 0; q < queue.size(); ++q) {
        const int d = queue[q].first, k0 = queue[q].second;
        const int f = contourFirstStretch[d], m = stretchCount[d];
        if (stretches[f].closed) continue;
        const Winding eC = Unit(g.operand[d]);
        Winding W = stretches[k0].left;
        int k = k0;
        for (int step = 0; step < m; ++step) {
          // The twins lie anywhere in the graph: what the steps ahead will
          // read of them is asked for now.
          if (step + 8 < m) {
            const int ahead = g.nodes[stretches[f + (k - f + 8) % m].last].Twin();
            __builtin_prefetch(&g.nodes[ahead]);
            __builtin_prefetch(&startsAt[ahead]);
          }
          if (step + 4 < m) {
            const int s4 = startsAt[g.nodes[stretches[f + (k - f + 4) % m].last].Twin()];
            if (s4 > 0) __builtin_prefetch(&stretches[s4 - 1]);
          }
          const int x = stretches[k].last;
          const int kn = k + 1 == f + m ? f : k + 1;
          const int t = g.nodes[x].Twin();
          const int d2 = g.nodes[t].contour;
          const Winding eD = Unit(g.operand[d2]);
          const Winding dIn = g.turn[x] < 0 ? Add(W, eC, -1) : Add(W, eD);
          const int target = endsAt(t);
          if (target >= 0) {
            Stretch& o = stretches[target];
            if (o.known) {
              if (o.left != dIn) groupInconsistent[c0] = 1;
            } else if (group[d2] < 0) {
              group[d2] = c0;
              o.left = dIn;
              o.known = true;
              queue.emplace_back(d2, target);
            }
            // Otherwise the check is made from the other side, once this
            // stretch's contour is walked.
          }
          W = Add(W, eD, g.turn[x]);
          if (kn == k0) {
            if (stretches[kn].left != W) groupInconsistent[c0] = 1;
          } else {
            stretches[kn].left = W;
            stretches[kn].known = true;
          }
          k = kn;
        }
      }
    }
  }

  // The stretch of contour c that holds the segment leaving node i.
  auto stretchAtNode = [&](int c, int i) {
    const int s = g.contourStart[c], e = g.contourStart[c + 1];
    for (int k = 0; k < e - s; ++k) {
      const int j = s + ((i - s) - k + (e - s)) % (e - s);
      if (startsAt[j] >= 0) return startsAt[j];
    }
    return contourFirstStretch[c];
  };

  // Reference point of each group: its leftmost (then lowest) input vertex.
  struct Ref {
    int node = -1;
    FPoint p;
  };
  std::vector<Ref> refs(contours);
  for (int c = 0; c < contours; ++c) {
    if (contourFirstStretch[c] < 0) continue;
    const int root = group[c];
    for (int i = g.contourStart[c]; i < g.contourStart[c + 1]; ++i) {
      if (g.nodes[i].Vertex() < 0) continue;
      const FPoint p = g.frame.Map(g.nodes[i].x, g.nodes[i].y);
      Ref& r = refs[root];
      if (r.node < 0 || p.x < r.p.x || (p.x == r.p.x && p.y < r.p.y)) r = {i, p};
    }
  }

  // Windings that groups around a group add at its reference point.
  std::vector<Winding> outer(contours, Winding{0, 0});
  if (options.nestedGroups) {
    int groups = 0;
    for (int c = 0; c < contours; ++c)
      if (refs[c].node >= 0) ++groups;
    if (groups > 1) {
      // A ray from each group's reference point towards +x counts the input
      // segments of other groups that it crosses. The reference points by
      // their height on the fixed grid; each segment meets those whose
      // height lies in its own half-open span.
      std::vector<int> roots;
      for (int c = 0; c < contours; ++c)
        if (refs[c].node >= 0) roots.push_back(c);
      std::sort(roots.begin(), roots.end(), [&](int p, int q) { return refs[p].p.y < refs[q].p.y; });
      std::vector<std::int64_t> heights(roots.size());
      for (std::size_t k = 0; k < roots.size(); ++k) heights[k] = refs[roots[k]].p.y;
      // Segment a -> b of a contour of `group`, operand op.
      auto visit = [&](const FPoint& a, const FPoint& b, int own, int op) {
        const std::int64_t lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
        if (lo == hi) return;
        const std::int64_t right = std::max(a.x, b.x);
        for (auto it = std::lower_bound(heights.begin(), heights.end(), lo); it != heights.end() && *it < hi; ++it) {
          const int root = roots[it - heights.begin()];
          const FPoint& p = refs[root].p;
          // A segment wholly left of the point is never crossed.
          if (root == own || right < p.x) continue;
          if (a.y <= p.y && b.y > p.y) {
            if (Orient(a, b, p) > 0) outer[root][op] += 1;
          } else if (b.y <= p.y && a.y > p.y) {
            if (Orient(a, b, p) < 0) outer[root][op] -= 1;
          }
        }
      };
      for (int c = 0; c < contours; ++c) {
        const int s = g.contourStart[c], e = g.contourStart[c + 1];
        const int own = group[c], op = g.operand[c] & 1;
        bool any = false;
        FPoint first, prev;
        for (int i = s; i < e; ++i) {
          if (g.nodes[i].Vertex() < 0) continue;
          const FPoint b = g.frame.Map(g.nodes[i].x, g.nodes[i].y);
          if (any) visit(prev, b, own, op);
          if (!any) first = b;
          any = true;
          prev = b;
        }
        if (any) visit(prev, first, own, op);
      }
    }
  }

  // ---- the windings of each group from its reference point ----
  std::vector<Winding> shift(contours, Winding{0, 0});
  std::vector<char> fixed(contours, 0);
  for (int root = 0; root < contours; ++root) {
    const Ref& r = refs[root];
    if (r.node < 0) continue;
    const TopoNode& v = g.nodes[r.node];
    const int c = v.contour;
    const int s = g.contourStart[c], e = g.contourStart[c + 1], m = e - s;
    // Neighbouring input vertices.
    int pi = r.node, ni = r.node;
    for (int k = 1; k < m; ++k) {
      pi = s + ((pi - s) - 1 + m) % m;
      if (g.nodes[pi].Vertex() >= 0) break;
    }
    for (int k = 1; k < m; ++k) {
      ni = s + ((ni - s) + 1) % m;
      if (g.nodes[ni].Vertex() >= 0) break;
    }
    const FPoint prev = g.frame.Map(g.nodes[pi].x, g.nodes[pi].y);
    const FPoint next = g.frame.Map(g.nodes[ni].x, g.nodes[ni].y);
    const int turn = Orient(r.p, next, prev);
    if (turn == 0) result.inconsistent = true;
    Winding w = outer[root];
    if (turn > 0) w = Add(w, Unit(g.operand[c]));
    const int st = stretchAtNode(c, r.node);
    if (st < 0) continue;
    shift[root] = Add(w, stretches[st].left, -1);
    fixed[root] = 1;
    if (groupInconsistent[root]) result.inconsistent = true;
  }
  for (int c = 0; c < contours; ++c) {
    if (contourFirstStretch[c] < 0) continue;
    const int root = group[c];
    for (int k = contourFirstStretch[c]; k < contourFirstStretch[c] + stretchCount[c]; ++k) {
      Stretch& x = stretches[k];
      x.known = x.known && fixed[root];
      if (x.known) x.left = Add(x.left, shift[root]);
    }
  }

  // ---- stretches that bound the result ----
  for (Stretch& st : stretches) {
    if (!st.known) continue;
    const Winding right = Add(st.left, Unit(g.operand[g.nodes[st.first].contour]), -1);
    const bool inL = options.inside(st.left), inR = options.inside(right);
    st.kept = inL != inR;
    st.reversed = !inL;
  }

  // ---- chaining at the crossings ----
  // Directed ends: a stretch leaves its start node and reaches its end node
  // (swapped when reversed). Crossings are keyed by the smaller twin; the
  // only stretches that can meet at crossing k (twin t) start or end at k or
  // at t. At most two boundaries meet at a crossing (four at a point where
  // two touching loops share it); more make the graph inconsistent.
  auto key = [&](int node) { return std::min(node, g.nodes[node].Twin()); };
  auto from = [&](const Stretch& st) { return st.reversed ? st.last : st.first; };
  auto to = [&](const Stretch& st) { return st.reversed ? st.first : st.last; };
  std::vector<int> next(stretches.size(), -1);
  auto dirAt = [&](int st, bool atStart) {
    // Direction of travel of the stretch where it meets its crossing.
    const Stretch& s = stretches[st];
    const int node = atStart ? from(s) : to(s);
    auto [dx, dy] = g.Direction(node);
    if (s.reversed) dx = -dx, dy = -dy;
    return std::pair<double, double>(dx, dy);
  };
  constexpr int kSlots = 2;
  for (int i = 0; i < static_cast<int>(stretches.size()); ++i) {
    const Stretch& arriving = stretches[i];
    if (!arriving.kept || arriving.closed || next[i] >= 0) continue;
    const int k = key(to(arriving)), t = g.nodes[k].Twin();
    // The kept stretches at the crossing, in their order.
    int around[4] = {startsAt[k], endsAt(k), startsAt[t], endsAt(t)};
    std::sort(around, around + 4);
    int ins[kSlots], outs[kSlots], nIn = 0, nOut = 0;
    for (int q = 0; q < 4; ++q) {
      const int st = around[q];
      if (st < 0 || (q > 0 && around[q - 1] == st)) continue;
      const Stretch& x = stretches[st];
      if (!x.kept || x.closed) continue;
      if (key(from(x)) == k) {
        if (nOut < kSlots)
          outs[nOut++] = st;
        else
          result.inconsistent = true;
      }
      if (key(to(x)) == k) {
        if (nIn < kSlots)
          ins[nIn++] = st;
        else
          result.inconsistent = true;
      }
    }
    if (nIn != nOut) {
      result.inconsistent = true;
      continue;
    }
    if (nIn == 1) {
      next[ins[0]] = outs[0];
      continue;
    }
    // Several boundaries meet at one point: leave each arrival by the first
    // departure clockwise from the way back, so that touching loops part.
    for (int a = 0; a < nIn; ++a) {
      const int in = ins[a];
      const auto [ix, iy] = dirAt(in, false);
      const double back = std::atan2(-iy, -ix);
      int best = -1;
      double bestTurn = 0.0;
      for (int b = 0; b < nOut; ++b) {
        const int o = outs[b];
        if (o < 0) continue;
        const auto [ox, oy] = dirAt(o, true);
        double turn = back - std::atan2(oy, ox);  // clockwise angle from the way back
        while (turn <= 1e-12) turn += 2.0 * M_PI;
        while (turn > 2.0 * M_PI) turn -= 2.0 * M_PI;
        if (best < 0 || turn < bestTurn) {
          bestTurn = turn;
          best = o;
        }
      }
      next[in] = best;
      for (int b = 0; b < nOut; ++b)
        if (outs[b] == best) outs[b] = -1;
    }
  }

  // ---- loops ----
  std::vector<char> used(stretches.size(), 0);
  for (int i = 0; i < static_cast<int>(stretches.size()); ++i) {
    const Stretch& st = stretches[i];
    if (!st.kept || used[i]) continue;
    Loop loop;
    if (st.closed) {
      used[i] = 1;
      loop.push_back({g.nodes[st.first].contour, st.first, st.first, st.reversed});
      result.loops.push_back(std::move(loop));
      continue;
    }
    int cur = i;
    bool ok = true;
    for (std::size_t guard = 0; guard <= stretches.size(); ++guard) {
      used[cur] = 1;
      const Stretch& s = stretches[cur];
      loop.push_back({g.nodes[s.first].contour, s.first, s.last, s.reversed});
      cur = next[cur];
      if (cur == i) break;
      if (cur < 0 || used[cur]) {
        ok = false;
        break;
      }
    }
    if (!ok || cur != i) {
      result.inconsistent = true;
      continue;
    }
    result.loops.push_back(std::move(loop));
  }
  return result;
}

CutResult CutContours(const CutInput& in) {
  CutResult out;
  TopoGraph& g = out.graph;
  double maxAbs = 0.0;
  for (const auto& [x, y] : in.points) maxAbs = std::max({maxAbs, std::fabs(x), std::fabs(y)});
  g.frame = FixedFrame(maxAbs);

  // Contours on the fixed grid, without repeated points, closed, one after
  // the other in a single array: the points of kept contour c are
  // a[segFirst[c] .. segFirst[c + 1]), and segment k leaves point a[k] for
  // the next point of its contour, b(k).
  const std::size_t inputPoints = in.points.size();
  std::vector<FPoint> a;
  // The input index of each point within its contour: point k of kept
  // contour c is input point k unless points before it were merged, in which
  // case it is vertexOf[vertexOfStart[c] + k].
  std::vector<int> vertexOf, vertexOfStart;
  std::vector<int> index;  // of the contour at hand
  std::vector<int> segContour, segFirst{0};
  std::vector<int> keptOperand, keptSource;
  platform::ReserveLarge(a, inputPoints);
  platform::ReserveLarge(segContour, inputPoints);
  for (int c = 0; c < in.ContourCount(); ++c) {
    const std::size_t s = a.size();
    const std::pair<double, double>* src = in.points.data() + in.contourStart[c];
    const int count = in.contourStart[c + 1] - in.contourStart[c];
    index.clear();
    for (int k = 0; k < count; ++k) {
      const FPoint f = g.frame.Map(src[k].first, src[k].second);
      if (a.size() > s && a.back() == f) continue;
      a.push_back(f);
      index.push_back(k);
    }
    while (a.size() - s > 1 && a.back() == a[s]) {
      a.pop_back();
      index.pop_back();
    }
    if (a.size() - s < 3) {  // nothing is enclosed
      a.resize(s);
      continue;
    }
    if (index.back() == static_cast<int>(index.size()) - 1) {
      vertexOfStart.push_back(-1);  // increasing from 0: none merged
    } else {
      vertexOfStart.push_back(static_cast<int>(vertexOf.size()));
      vertexOf.insert(vertexOf.end(), index.begin(), index.end());
    }
    segContour.insert(segContour.end(), a.size() - s, static_cast<int>(keptSource.size()));
    keptOperand.push_back(static_cast<std::size_t>(c) < in.operand.size() ? in.operand[c] : 0);
    keptSource.push_back(c);
    segFirst.push_back(static_cast<int>(a.size()));
  }
  const std::size_t kept = keptSource.size();
  auto b = [&](std::size_t k) -> const FPoint& {
    const int c = segContour[k];
    return static_cast<int>(k) + 1 < segFirst[c + 1] ? a[k + 1] : a[segFirst[c]];
  };
  CrossingSearch found = FindCrossings(ClosedContours{&a, &segFirst, &segContour}, nullptr);
  out.degenerate = found.degenerate;
  out.crossingCount = static_cast<int>(found.crossings.size());

  // Crossings grouped by segment (counting sort), then ordered along it:
  // each entry is 2 * pair + side (side 0: the pair's first segment, 1: its
  // second), kept with the crossing's parameter along its own segment, close
  // enough to order crossings that lie apart (worked out where both segments
  // are at hand, rather than segment by segment below). Most segments hold
  // one crossing or none; only those with more compute the exact parameters
  // to order them.
  struct Keyed {
    float value;  // the parameter, within 2^-24 (it lies between 0 and 1)
    int entry;
  };
  const std::size_t nc = found.crossings.size();
  // Counted two places on, so that filling the entries in moves each start
  // to where it belongs: segment k's entries are then
  // onSeg[segStart[k] .. segStart[k + 1]).
  std::vector<int> segStart(a.size() + 2, 0);
  for (const CrossingPair& c : found.crossings) {
    ++segStart[c.first + 2];
    ++segStart[c.second + 2];
  }
  for (std::size_t k = 0; k + 2 < segStart.size(); ++k) segStart[k + 2] += segStart[k + 1];
  std::vector<Keyed> onSeg;
  platform::ReserveLarge(onSeg, 2 * nc);
  onSeg.resize(2 * nc);
  std::vector<std::pair<double, double>> point(nc);
  // How each crossing turns: the sign of (second direction x first
  // direction) for the node on the first segment, the opposite for its twin.
  std::vector<signed char> turn(nc);
  for (std::size_t q = 0; q < nc; ++q) {
    // The second segments lie anywhere: those of the pairs ahead are asked
    // for now.
    if (q + 8 < nc) {
      const int ahead = found.crossings[q + 8].second;
      __builtin_prefetch(&a[ahead]);
      __builtin_prefetch(&segContour[ahead]);
    }
    const int i = found.crossings[q].first, j = found.crossings[q].second;
    const CrossParam ti = CrossingParameter(a[i], b(i), a[j], b(j));
    const CrossParam tj = CrossingParameter(a[j], b(j), a[i], b(i));
    turn[q] = static_cast<signed char>(Sign(CrossDir(a[j], b(j), a[i], b(i))));
    // The point, once, from the first segment, so that both twins get it.
    const long double t = static_cast<long double>(ti.num) / static_cast<long double>(ti.den);
    const long double ax = static_cast<long double>(a[i].x), ay = static_cast<long double>(a[i].y);
    const long double bx = static_cast<long double>(b(i).x), by = static_cast<long double>(b(i).y);
    point[q] = {static_cast<double>((ax + t * (bx - ax)) / g.frame.Scale()),
                static_cast<double>((ay + t * (by - ay)) / g.frame.Scale())};
    onSeg[segStart[i + 1]++] = {static_cast<float>(t), static_cast<int>(2 * q)};
    onSeg[segStart[j + 1]++] = {static_cast<float>(static_cast<long double>(tj.num) / static_cast<long double>(tj.den)),
                                static_cast<int>(2 * q + 1)};
  }
  segStart.pop_back();
  // The exact parameter of an entry's crossing along segment k.
  auto exact = [&](std::size_t k, int entry) {
    const CrossingPair& c = found.crossings[entry >> 1];
    const int other = (entry & 1) ? c.first : c.second;
    return CrossingParameter(a[k], b(k), a[other], b(other));
  };
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (segStart[k + 1] - segStart[k] <= 1) continue;
    // Exact order; the values decide where they lie far enough apart.
    std::sort(onSeg.begin() + segStart[k], onSeg.begin() + segStart[k + 1], [&](const Keyed& p, const Keyed& q) {
      const float d = p.value - q.value;
      if (d > 0x1p-22f) return false;
      if (d < -0x1p-22f) return true;
      return CompareParams(exact(k, p.entry), exact(k, q.entry)) < 0;
    });
  }
  // The segments are not needed for the nodes.
  const std::size_t segments = a.size();
  std::vector<FPoint>().swap(a);
  std::vector<int>().swap(segContour);
  std::vector<CrossingPair>().swap(found.crossings);

  // Nodes.
  std::vector<std::array<int, 2>> pairNode(nc, {-1, -1});
  g.contourStart.assign(1, 0);
  g.operand.clear();
  g.sourceContour.clear();
  g.contourStart.reserve(kept + 1);
  g.operand.reserve(kept);
  g.sourceContour.reserve(kept);
  platform::ReserveLarge(g.nodes, segments + 2 * nc);
  for (std::size_t c = 0; c < kept; ++c) {
    const int contour = static_cast<int>(c);
    const std::pair<double, double>* src = in.points.data() + in.contourStart[keptSource[c]];
    const int* vertexIndex = vertexOfStart[c] < 0 ? nullptr : vertexOf.data() + vertexOfStart[c];
    for (int seg = segFirst[c]; seg < segFirst[c + 1]; ++seg) {
      const int k = seg - segFirst[c], vertex = vertexIndex ? vertexIndex[k] : k;
      TopoNode v;
      v.contour = contour;
      v.SetVertex(vertex);
      v.x = src[vertex].first;
      v.y = src[vertex].second;
      g.nodes.push_back(v);
      for (int r = segStart[seg]; r < segStart[seg + 1]; ++r) {
        if (static_cast<std::size_t>(r) + 8 < onSeg.size()) __builtin_prefetch(&point[onSeg[r + 8].entry >> 1]);
        const int pair = onSeg[r].entry >> 1, side = onSeg[r].entry & 1;
        TopoNode x;
        x.contour = contour;
        x.x = point[pair].first;
        x.y = point[pair].second;
        pairNode[pair][side] = static_cast<int>(g.nodes.size());
        g.nodes.push_back(x);
      }
    }
    g.contourStart.push_back(static_cast<int>(g.nodes.size()));
    g.operand.push_back(keptOperand[c]);
    g.sourceContour.push_back(keptSource[c]);
  }
  g.turn.assign(g.nodes.size(), 0);
  for (std::size_t q = 0; q < nc; ++q) {
    if (q + 8 < nc) {
      __builtin_prefetch(&g.nodes[pairNode[q + 8][0]], 1);
      __builtin_prefetch(&g.nodes[pairNode[q + 8][1]], 1);
    }
    const int n0 = pairNode[q][0], n1 = pairNode[q][1];
    g.nodes[n0].SetTwin(n1);
    g.nodes[n1].SetTwin(n0);
    // turn: sign of (other direction x own direction).
    g.turn[n0] = turn[q];
    g.turn[n1] = static_cast<signed char>(-turn[q]);
  }
  return out;
}

}  // namespace offsetcore
