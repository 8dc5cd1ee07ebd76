#include "offset/booleans.h"
#include "offset/contour.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "geometry/scalcul.h"
#include "offset/arrangement.h"
#include "offset/crossings.h"
#include "path/path.h"
#include "path/path_contours.h"
#include "platform/large_pages.h"

namespace {

using offsetcore::BuildRegion;
using offsetcore::CutContours;
using offsetcore::CutInput;
using offsetcore::CutResult;
using offsetcore::FillRule;
using offsetcore::Loop;
using offsetcore::LoopPiece;
using offsetcore::RegionOptions;
using offsetcore::TopoGraph;
using offsetcore::Winding;

// No vertex moves by more than this while the operands are nudged apart.
constexpr double kMaxShift = 0.05;
constexpr int kAttempts = 4;

// The nudges of a region walk: kAttempts tries with smaller and smaller
// steps, every coordinate moved by the running offset; then as many with y
// moved by half of it, for outlines that touch along a line the first tries
// all move the same way (at 45 degrees).
double NudgeStep(double step, int attempt) {
  for (int k = 0; k < attempt % kAttempts; ++k) step *= 0.618034;
  return step;
}
double NudgeShareOfY(int attempt) { return attempt % (2 * kAttempts) < kAttempts ? 1.0 : 0.5; }

// Outlines that run along each other the opposite way (shapes that butt
// against each other) are parted by those nudges when the later one lies
// beyond the earlier: the walk then sees a gap of no width between them.
// The region is walked again with attempts from kGrownAttempt on, which
// also move every outline out of the region it bounds (or into it, for an
// operand that shrinks) by kGrowth, so that such edges overlap instead;
// the running offsets of those attempts span at most kGrownSpread, less
// than the growth, and together they stay within kMaxShift.
constexpr int kGrownAttempt = 2 * kAttempts;
constexpr double kGrowth = 0.015;
constexpr double kGrownSpread = 0.004;
bool Grown(int attempt) { return attempt >= kGrownAttempt; }
// The running step of an attempt over `coordinates` coordinates, whose
// plain attempts take `plain`.
double RunningStep(double plain, std::size_t coordinates, int attempt) {
  if (Grown(attempt)) plain = std::min(plain, kGrownSpread / static_cast<double>(coordinates + 2));
  return NudgeStep(plain, attempt);
}

// How far each point of a closed outline (the last point repeating the
// first) moves when the outline grows by `amount` to the right of its
// direction of travel (out of a counter-clockwise outline); a negative
// amount moves it to the left. Both edges at a corner move by the amount
// (a sharp corner by less, its point by at most twice the amount); a
// repeated point moves with the point it repeats.
template <typename PointAt>
void GrowthOfOutline(int n, PointAt at, double amount, std::vector<std::pair<double, double>>& out) {
  out.assign(static_cast<std::size_t>(std::max(n, 0)), {0.0, 0.0});
  const int m = n - 1;  // distinct positions along the outline
  if (m < 2) return;
  auto normal = [&](int from, int to, double& nx, double& ny) {
    const auto [x0, y0] = at(from);
    const auto [x1, y1] = at(to);
    const double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
    if (!(len > 0)) return false;
    nx = dy / len;
    ny = -dx / len;
    return true;
  };
  for (int i = 0; i < m; ++i) {
    // The nearest points before and after it that lie elsewhere.
    double px = 0, py = 0, qx = 0, qy = 0;
    bool before = false, after = false;
    for (int k = 1; k < m && !before; ++k) before = normal((i - k + m) % m, i, px, py);
    for (int k = 1; k < m && !after; ++k) after = normal(i, (i + k) % m, qx, qy);
    if (!before || !after) continue;
    const double c = px * qx + py * qy;
    const double scale = amount / std::max(1.0 + c, 0.5);
    out[static_cast<std::size_t>(i)] = {(px + qx) * scale, (py + qy) * scale};
  }
  out[static_cast<std::size_t>(m)] = out[0];
}

long long RecordKey(int id, signed char kind) {
  return (static_cast<long long>(kind) << 40) ^ static_cast<long long>(static_cast<unsigned>(id));
}

void CloseExactly(DoubleChemin& d) {
  if (d.vertices.size() >= 2) {
    d.vertices.front().x = d.vertices.back().x;
    d.vertices.front().y = d.vertices.back().y;
  }
}

double SignedArea(const std::vector<CSuperAray>& v) {
  long double a = 0;
  for (std::size_t i = 0; i + 1 < v.size(); ++i)
    a += static_cast<long double>(v[i].x) * v[i + 1].y - static_cast<long double>(v[i + 1].x) * v[i].y;
  return static_cast<double>(a / 2);
}

// The growth of a closed vertex list out of the region it bounds (into it
// when it shrinks), by kGrowth.
void GrowthOfVertices(const std::vector<CSuperAray>& from, bool grows, std::vector<std::pair<double, double>>& out) {
  const double turn = SignedArea(from) < 0 ? -1.0 : 1.0;  // right of a clockwise outline is its inside
  GrowthOfOutline(static_cast<int>(from.size()), [&](int k) { return std::make_pair(from[k].x, from[k].y); },
                  (grows ? kGrowth : -kGrowth) * turn, out);
}

// The vertices moved from where they were loaded by the running offset e
// (x by e, y by its share of the next e, e going on by step after each),
// and by their growth on a grown attempt.
void NudgeVertices(std::vector<CSuperAray>& v, const std::vector<CSuperAray>& from,
                   const std::vector<std::pair<double, double>>& growth, bool grownAttempt, double step,
                   double shareOfY, double& e) {
  const bool grown = grownAttempt && growth.size() == v.size();
  for (std::size_t i = 0; i < v.size(); ++i) {
    v[i].x = from[i].x + e;
    e += step;
    v[i].y = from[i].y + e * shareOfY;
    e += step;
    if (grown) {
      v[i].x += growth[i].first;
      v[i].y += growth[i].second;
    }
  }
}

// A vertex walked against its outline's direction: its curve is described
// the other way round and gets an id of its own, so that the store step never
// takes it for the source curve run forward.
void FlipCurve(CSuperAray& v, std::unordered_map<long long, int>& fresh, int& counter) {
  v.previousId = -2;
  if (v.IsPlainVertex()) return;
  std::swap(v.curvePoints[0], v.curvePoints[3]);
  if (v.IsArcVertex()) {
    v.curvePoints[2].x = v.curvePoints[2].x ? 0 : 1;
  } else {
    std::swap(v.curvePoints[1], v.curvePoints[2]);
    if (v.mark == 0)
      v.mark = 2;
    else if (v.mark == 2)
      v.mark = 0;
  }
  auto [it, added] = fresh.emplace(RecordKey(v.id, v.idKind), counter);
  if (added) ++counter;
  v.id = it->second;
}

// The vertices of one outline handed to the region walk, wherever they are
// kept (the outline's own list, or a block shared by many outlines).
struct OutlineRef {
  CSuperAray* v = nullptr;
  int n = 0;
  const CSuperAray& operator[](int k) const { return v[k]; }
  const CSuperAray& back() const { return v[n - 1]; }
  bool empty() const { return n == 0; }
};

OutlineRef RefOf(DoubleChemin& d) { return {d.vertices.data(), d.Count()}; }

// The vertex that follows a crossing node in its own outline (the closing
// vertex for a crossing on the last segment).
CSuperAray FollowingVertex(const TopoGraph& g, const OutlineRef& outline, int node, int s, int e) {
  int j = node;
  for (int step = 0; step < e - s; ++step) {
    const int next = s + ((j - s) + 1) % (e - s);
    if (next <= j && !outline.empty()) return outline.back();  // wrapped round
    j = next;
    if (g.nodes[j].Vertex() >= 0) break;
  }
  return outline[std::max(0, g.nodes[j].Vertex())];
}

// The vertex nodes on either side of a node of contour [s, e): the input
// segment a crossing lies on.
std::pair<int, int> SegmentAround(const TopoGraph& g, int node, int s, int e) {
  const int m = e - s;
  int a = node, b = node;
  for (int step = 0; step < m; ++step) {
    a = s + ((a - s) + m - 1) % m;
    if (g.nodes[a].Vertex() >= 0) break;
  }
  for (int step = 0; step < m; ++step) {
    b = s + ((b - s) + 1) % m;
    if (g.nodes[b].Vertex() >= 0) break;
  }
  return {a, b};
}

// What one strand through a crossing stands for: the circle of the arc its
// segment was flattened from, or the straight line of the segment itself.
struct Strand {
  bool arc = false;
  double cx = 0, cy = 0, r = 0;  // the arc's circle
  double px = 0, py = 0, qx = 0, qy = 0;  // the segment
  double Length() const { return std::hypot(qx - px, qy - py); }
};

Strand StrandAt(const TopoGraph& g, int node, const CSuperAray& following) {
  const int c = g.nodes[node].contour;
  const auto [a, b] = SegmentAround(g, node, g.contourStart[c], g.contourStart[c + 1]);
  Strand st;
  st.px = g.nodes[a].x;
  st.py = g.nodes[a].y;
  st.qx = g.nodes[b].x;
  st.qy = g.nodes[b].y;
  if (following.IsArcVertex()) {
    const CPoint* cp = following.curvePoints;
    st.arc = true;
    st.cx = cp[1].x;
    st.cy = cp[1].y;
    st.r = (std::hypot(double(cp[0].x) - cp[1].x, double(cp[0].y) - cp[1].y) +
            std::hypot(double(cp[3].x) - cp[1].x, double(cp[3].y) - cp[1].y)) /
           2;
  }
  return st;
}

// Where two strands that cross at (x, y) meet on the curves they stand for
// (the arcs' circles rather than the chords they were flattened into),
// rounded to whole units; false when neither is an arc, or when their
// curves meet nowhere near the crossing: farther than half a segment of
// either strand (strands that graze each other).
bool CrossingOnCurves(const Strand& u, const Strand& w, double& x, double& y) {
  if (!u.arc && !w.arc) return false;
  double found[2][2];
  int count = 0;
  if (u.arc && w.arc) {
    const double dx = w.cx - u.cx, dy = w.cy - u.cy, d = std::hypot(dx, dy);
    if (d == 0 || d > u.r + w.r || d < std::fabs(u.r - w.r)) return false;
    const double a = (u.r * u.r - w.r * w.r + d * d) / (2 * d);
    const double h = std::sqrt(std::max(0.0, u.r * u.r - a * a));
    const double mx = u.cx + a * dx / d, my = u.cy + a * dy / d;
    found[0][0] = mx - h * dy / d;
    found[0][1] = my + h * dx / d;
    found[1][0] = mx + h * dy / d;
    found[1][1] = my - h * dx / d;
    count = 2;
  } else {
    const Strand& circle = u.arc ? u : w;
    const Strand& line = u.arc ? w : u;
    const double dx = line.qx - line.px, dy = line.qy - line.py;
    const double fx = line.px - circle.cx, fy = line.py - circle.cy;
    const double a = dx * dx + dy * dy, b = 2 * (fx * dx + fy * dy), c = fx * fx + fy * fy - circle.r * circle.r;
    const double disc = b * b - 4 * a * c;
    if (a == 0 || disc < 0) return false;
    const double root = std::sqrt(disc);
    for (const double t : {(-b - root) / (2 * a), (-b + root) / (2 * a)}) {
      found[count][0] = line.px + t * dx;
      found[count][1] = line.py + t * dy;
      ++count;
    }
  }
  int best = 0;
  double bestDistance = std::hypot(found[0][0] - x, found[0][1] - y);
  for (int k = 1; k < count; ++k) {
    const double dk = std::hypot(found[k][0] - x, found[k][1] - y);
    if (dk < bestDistance) {
      best = k;
      bestDistance = dk;
    }
  }
  if (!(bestDistance <= std::max(2.0, 0.5 * std::min(u.Length(), w.Length())))) return false;
  x = std::round(found[best][0]);
  y = std::round(found[best][1]);
  return true;
}

struct LoopRecord {
  std::vector<CSuperAray> v;
  int source = 0;  // the outline the loop's first input vertex comes from
  double area = 0;
};

struct RegionRun {
  std::vector<LoopRecord> loops;
  bool crossed = false;  // some outline crosses another one
  // The walk was consistent: no loop of the region is missing.
  bool usable = false;
  // The user cancelled the walk (it is then not usable).
  bool cancelled = false;
};

// Where the region walk finds its outlines: the cut's input for each try
// (the outlines nudged a little further apart on each), and the vertex
// records of outline c as they were handed to the last try.
struct OutlineSource {
  std::function<const CutInput&(int attempt)> cutInput;
  std::function<const OutlineRef&(int c)> outline;
  // Told when no further loop runs along outline c (may be left empty).
  std::function<void(int c)> done;
  // Some outline has vertices of arcs: crossings on them are moved from the
  // chords onto the arcs.
  bool arcs = false;
};

// Outlines kept in lists of their own, nudged by perturb(attempt).
class OutlineLists {
 public:
  OutlineLists(std::vector<OutlineRef> refs, std::vector<int> operands, std::function<void(int)> perturb)
      : refs_(std::move(refs)), operands_(std::move(operands)), perturb_(std::move(perturb)) {}
  OutlineSource Source() {
    return {[this](int attempt) -> const CutInput& {
              if (perturb_) perturb_(attempt);
              std::size_t total = 0;
              for (const OutlineRef& o : refs_) total += static_cast<std::size_t>(o.n);
              in_ = CutInput{};
              platform::ReserveLarge(in_.points, total);
              in_.contourStart.reserve(refs_.size() + 1);
              in_.operand.reserve(refs_.size());
              for (std::size_t c = 0; c < refs_.size(); ++c) {
                for (int k = 0; k < refs_[c].n; ++k) in_.points.emplace_back(refs_[c][k].x, refs_[c][k].y);
                in_.EndContour(operands_[c]);
              }
              return in_;
            },
            [this](int c) -> const OutlineRef& { return refs_[c]; },
            nullptr, HasArcs()};
  }

 private:
  bool HasArcs() const {
    for (const OutlineRef& o : refs_)
      for (int k = 0; k < o.n; ++k)
        if (o[k].IsArcVertex()) return true;
    return false;
  }

  std::vector<OutlineRef> refs_;
  std::vector<int> operands_;
  std::function<void(int)> perturb_;
  CutInput in_;
};

// A coordinate as the store step keeps it: a nudged whole unit is that unit
// again.
double Settled(double c) {
  const double r = std::round(c);
  return std::fabs(c - r) <= kMaxShift ? r : c;
}

// A coordinate made ready for the store step, which truncates toward zero:
// a nudged whole unit is that unit again, and any other point (a crossing)
// is kept on the unit at or below it, on either side of zero, so that
// shapes welded left of or below the origin cross where they cross
// anywhere else, moved by the same whole units.
double ForStore(double c) {
  const double r = std::round(c);
  return std::fabs(c - r) <= kMaxShift ? r : std::floor(c);
}

// The area of a closed vertex list with its points settled back on the
// whole units they were nudged off.
double SettledArea(std::vector<CSuperAray> v) {
  for (CSuperAray& p : v) {
    p.x = Settled(p.x);
    p.y = Settled(p.y);
  }
  return SignedArea(v);
}

double Perimeter(const std::vector<CSuperAray>& v) {
  double perimeter = 0;
  for (std::size_t k = 0; k + 1 < v.size(); ++k) perimeter += std::hypot(v[k + 1].x - v[k].x, v[k + 1].y - v[k].y);
  return perimeter;
}

// A loop that comes back to a point it passed (outlines grown over each
// other where they only shared a corner meet there again once the nudges
// are undone) is split there into the loops between its visits; pieces of
// no area go.
void SplitAtPinches(LoopRecord&& rec, std::vector<LoopRecord>& out) {
  std::vector<CSuperAray>& v = rec.v;
  // Outlines meet at a point where they cross twice close by: a loop comes
  // back to a point only through two crossings there.
  std::vector<std::pair<double, double>> crossings;
  for (std::size_t k = 0; k + 1 < v.size(); ++k)
    if (v[k].isCrossing) crossings.emplace_back(Settled(v[k].x), Settled(v[k].y));
  std::sort(crossings.begin(), crossings.end());
  if (std::adjacent_find(crossings.begin(), crossings.end()) == crossings.end()) {
    out.push_back(std::move(rec));
    return;
  }
  struct Key {
    double x, y;
    bool operator==(const Key& o) const { return x == o.x && y == o.y; }
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<double>()(k.x) * 31 + std::hash<double>()(k.y);
    }
  };
  auto keyOf = [](const CSuperAray& x) { return Key{Settled(x.x), Settled(x.y)}; };
  // The vertices where the loop goes on elsewhere (repeats of the point
  // before them dropped, the closing vertex too).
  std::vector<CSuperAray> distinct;
  distinct.reserve(v.size());
  for (std::size_t k = 0; k + 1 < v.size(); ++k)
    if (distinct.empty() || !(keyOf(distinct.back()) == keyOf(v[k]))) distinct.push_back(v[k]);
  while (distinct.size() > 1 && keyOf(distinct.back()) == keyOf(distinct.front())) distinct.pop_back();
  std::unordered_map<Key, std::size_t, KeyHash> at;  // point -> its place on the stack
  bool pinched = false;
  for (std::size_t k = 0; k < distinct.size() && !pinched; ++k) pinched = !at.emplace(keyOf(distinct[k]), k).second;
  if (!pinched || distinct.size() < 3) {
    out.push_back(std::move(rec));
    return;
  }
  at.clear();
  std::vector<CSuperAray> stack;
  std::vector<std::vector<CSuperAray>> pieces;
  for (const CSuperAray& x : distinct) {
    const Key key = keyOf(x);
    const auto found = at.find(key);
    if (found == at.end()) {
      at.emplace(key, stack.size());
      stack.push_back(x);
      continue;
    }
    // The stretch since the earlier visit closes on this vertex.
    const std::size_t from = found->second;
    std::vector<CSuperAray> piece(stack.begin() + static_cast<long>(from), stack.end());
    piece.push_back(x);
    for (std::size_t j = from + 1; j < stack.size(); ++j) at.erase(keyOf(stack[j]));
    stack.resize(from + 1);
    pieces.push_back(std::move(piece));
  }
  // What is left closes where the loop does.
  stack.push_back(v.back());
  pieces.push_back(std::move(stack));
  for (std::vector<CSuperAray>& piece : pieces) {
    if (piece.size() < 4) continue;
    LoopRecord part;
    part.v = std::move(piece);
    part.source = rec.source;
    part.area = SignedArea(part.v);
    if (std::fabs(part.area) < 0.5 * Perimeter(part.v)) continue;
    out.push_back(std::move(part));
  }
}

// A vertex at a whole unit once its nudge is undone, false for any other.
bool WholeAt(const CSuperAray& p, long long& x, long long& y) {
  if (!(std::fabs(p.x) < 2147483647.0 && std::fabs(p.y) < 2147483647.0)) return false;
  // The nearest whole numbers (a conversion, no call to the library).
  x = static_cast<long long>(p.x + (p.x < 0 ? -0.5 : 0.5));
  y = static_cast<long long>(p.y + (p.y < 0 ? -0.5 : 0.5));
  return std::fabs(p.x - static_cast<double>(x)) <= kMaxShift && std::fabs(p.y - static_cast<double>(y)) <= kMaxShift;
}

// A hash of the line through two whole points, from its slope and where it
// crosses the y axis (ratios of whole numbers, rounded alike for every pair
// of points of one line); never 0.
std::uint32_t LineKey(long long x0, long long y0, long long x1, long long y1) {
  const long long dx = x1 - x0, dy = y1 - y0;
  double slope, at;
  if (dx == 0) {
    slope = HUGE_VAL;
    at = static_cast<double>(x0);
  } else {
    slope = static_cast<double>(dy) / static_cast<double>(dx);
    at = static_cast<double>(y0 * dx - x0 * dy) / static_cast<double>(dx);
  }
  slope += 0.0;  // no negative zero
  at += 0.0;
  std::uint64_t u, w;
  std::memcpy(&u, &slope, sizeof u);
  std::memcpy(&w, &at, sizeof w);
  const std::uint64_t h = (u ^ (w * 0x9E3779B97F4A7C15ULL)) * 0xBF58476D1CE4E5B9ULL;
  return static_cast<std::uint32_t>(h >> 32) | 1u;
}

// Calls edge(x0, y0, x1, y1) for each edge of the closed vertex list that
// runs between whole units.
template <typename Edge>
void ForEachWholeEdge(const std::vector<CSuperAray>& v, Edge&& edge) {
  long long x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool had = false;
  for (const CSuperAray& p : v) {
    const bool has = WholeAt(p, x1, y1);
    if (had && has && (x0 != x1 || y0 != y1)) edge(x0, y0, x1, y1);
    had = has;
    x0 = x1;
    y0 = y1;
  }
}

// The lines that the edges of a walk's loops lie on, taken while the loops
// are built (their vertices at hand): only lines that carry two edges are
// looked at closely afterwards, and most welds have none.
class LineCensus {
 public:
  void Reset(std::size_t edges) {
    std::size_t size = 16;
    while (size < 2 * edges) size *= 2;
    table_.assign(size, 0);
    used_ = 0;
    shared_.clear();
  }
  // The loop's perimeter (as Perimeter gives it), its edges counted on the
  // way.
  double PerimeterCounting(const std::vector<CSuperAray>& v) {
    double perimeter = 0;
    long long x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool had = false;
    for (std::size_t k = 0; k < v.size(); ++k) {
      if (k > 0) perimeter += std::hypot(v[k].x - v[k - 1].x, v[k].y - v[k - 1].y);
      const bool has = WholeAt(v[k], x1, y1);
      if (had && has && (x0 != x1 || y0 != y1)) Add(LineKey(x0, y0, x1, y1));
      had = has;
      x0 = x1;
      y0 = y1;
    }
    return perimeter;
  }
  bool AnyShared() const { return !shared_.empty(); }
  bool Shared(std::uint32_t key) const { return std::binary_search(shared_.begin(), shared_.end(), key); }
  void Close() {
    std::sort(shared_.begin(), shared_.end());
    shared_.erase(std::unique(shared_.begin(), shared_.end()), shared_.end());
  }

 private:
  void Add(std::uint32_t key) {
    if (2 * (used_ + 1) > table_.size()) Grow();
    const std::size_t mask = table_.size() - 1;
    for (std::size_t slot = key & mask;; slot = (slot + 1) & mask) {
      if (table_[slot] == 0) {
        table_[slot] = key;
        ++used_;
        return;
      }
      if (table_[slot] == key) {
        shared_.push_back(key);
        return;
      }
    }
  }
  void Grow() {
    std::vector<std::uint32_t> old;
    old.swap(table_);
    table_.assign(std::max<std::size_t>(16, old.size() * 2), 0);
    used_ = 0;
    for (std::uint32_t key : old)
      if (key) Add(key);
  }

  std::vector<std::uint32_t> table_;
  std::vector<std::uint32_t> shared_;  // keys met twice
  std::size_t used_ = 0;
};

// How many edges of the loops, once the nudges are undone, run along a
// stretch of another edge (or one of their own loop) the opposite way: the
// gaps of no width between shapes that were parted where they butt against
// each other, or spikes of no width. Only edges between whole units count,
// and of those only edges on lines that the census found twice.
std::size_t OppositeRuns(const std::vector<LoopRecord>& loops, const LineCensus& census) {
  if (!census.AnyShared()) return 0;
  struct Run {
    long long dx, dy, offset;  // the line: its reduced direction, dx > 0 or dx == 0 < dy
    long long from, to;        // the stretch along it (projections on the direction)
    bool forward;
  };
  std::vector<Run> runs;
  for (const LoopRecord& loop : loops)
    ForEachWholeEdge(loop.v, [&](long long x0, long long y0, long long x1, long long y1) {
      if (!census.Shared(LineKey(x0, y0, x1, y1))) return;
      long long dx = x1 - x0, dy = y1 - y0;
      const long long g = std::gcd(std::llabs(dx), std::llabs(dy));
      dx /= g;
      dy /= g;
      const bool forward = dx > 0 || (dx == 0 && dy > 0);
      if (!forward) {
        dx = -dx;
        dy = -dy;
      }
      const long long a = x0 * dx + y0 * dy, b = x1 * dx + y1 * dy;
      runs.push_back({dx, dy, dx * y0 - dy * x0, std::min(a, b), std::max(a, b), forward});
    });
  std::sort(runs.begin(), runs.end(), [](const Run& p, const Run& q) {
    if (p.dx != q.dx) return p.dx < q.dx;
    if (p.dy != q.dy) return p.dy < q.dy;
    if (p.offset != q.offset) return p.offset < q.offset;
    return p.from < q.from;
  });
  std::size_t found = 0;
  long long reach[2] = {0, 0};  // the farthest end of the runs met so far on the line, each way
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const Run& r = runs[k];
    if (k == 0 || r.dx != runs[k - 1].dx || r.dy != runs[k - 1].dy || r.offset != runs[k - 1].offset)
      reach[0] = reach[1] = LLONG_MIN;
    if (reach[r.forward ? 0 : 1] > r.from) ++found;
    reach[r.forward ? 1 : 0] = std::max(reach[r.forward ? 1 : 0], r.to);
  }
  return found;
}

// The same for the loops of a walk as its graph gives them.
std::size_t OppositeRuns(const offsetcore::RegionResult& region, const TopoGraph& g) {
  std::vector<LoopRecord> loops;
  LineCensus census;
  census.Reset(g.nodes.size());
  std::vector<int> nodes;
  for (const Loop& loop : region.loops) {
    LoopRecord rec;
    for (const LoopPiece& piece : loop) {
      nodes.clear();
      offsetcore::PieceNodes(g, piece, nodes);
      for (std::size_t k = 0; k < nodes.size(); ++k) {
        if (k == 0 && !rec.v.empty()) continue;
        CSuperAray v;
        v.x = g.nodes[nodes[k]].x;
        v.y = g.nodes[nodes[k]].y;
        rec.v.push_back(v);
      }
    }
    if (rec.v.size() < 3) continue;
    if (rec.v.front().x != rec.v.back().x || rec.v.front().y != rec.v.back().y) rec.v.push_back(rec.v.front());
    census.PerimeterCounting(rec.v);
    loops.push_back(std::move(rec));
  }
  census.Close();
  return OppositeRuns(loops, census);
}

// The region of a set of closed outlines under a fill rule, walked with the
// plain nudges (firstAttempt 0) or the grown ones (kGrownAttempt); loops
// that pass a point twice are split there when splitPinches is set, and
// always after grown nudges. The census, if any, takes the loops' lines.
// With a progress window, Cancel is heard between the stages of the walk
// and every few loops of it: the run then comes back cancelled.
RegionRun RunRegion(const OutlineSource& source, const FillRule& rule, bool nested, bool reverseLoops,
                    int firstAttempt = 0, bool splitPinches = false, LineCensus* census = nullptr,
                    OperationProgress* progress = nullptr) {
  splitPinches = splitPinches || Grown(firstAttempt);
  RegionRun run;
  const auto cancelled = [&] {
    if (!progress || !progress->PollCancel()) return false;
    run.cancelled = true;
    run.loops.clear();
    return true;
  };
  CutResult cut;
  RegionOptions opt;
  opt.inside = rule;
  opt.nestedGroups = nested;
  offsetcore::RegionResult region;
  // Outlines nudged further apart while they touch; the last try of each
  // kind is walked even so, and a walk that comes out inconsistent (loops
  // of the region lost) tries the next kind of nudges.
  for (int attempt = firstAttempt; attempt < firstAttempt + 2 * kAttempts; ++attempt) {
    cut = CutContours(source.cutInput(attempt));
    if (cancelled()) return run;
    if (cut.degenerate && attempt % kAttempts != kAttempts - 1) continue;
    region = BuildRegion(cut.graph, opt);
    if (cancelled()) return run;
    if (!region.inconsistent) break;
  }
  const TopoGraph& g = cut.graph;
  for (const offsetcore::TopoNode& n : g.nodes)
    if (n.Twin() >= 0 && g.nodes[n.Twin()].contour != n.contour) {
      run.crossed = true;
      break;
    }
  run.usable = !region.inconsistent;
  if (!run.usable) return run;

  // How many pieces of the loops run along each outline.
  std::vector<int> pieces;
  if (source.done) {
    int outlines = 0;
    for (const int c : g.sourceContour) outlines = std::max(outlines, c + 1);
    pieces.assign(outlines, 0);
    for (const Loop& loop : region.loops)
      for (const LoopPiece& p : loop) ++pieces[g.sourceContour[p.contour]];
  }

  if (census) census->Reset(g.nodes.size());
  std::unordered_map<long long, int> fresh;
  int counter = 900000000;
  int plainIds = 700000000;
  std::vector<int> nodes;
  // Crossings already placed on the arcs, both nodes of each (the loop that
  // closes on a crossing meets it again from its twin).
  std::unordered_map<int, std::pair<double, double>> onCurves;
  std::size_t walked = 0;
  for (const Loop& loop : region.loops) {
    // A few hundred loops take about a millisecond.
    if (++walked % 256 == 0 && cancelled()) {
      if (census) census->Close();
      return run;
    }
    LoopRecord rec;
    rec.source = -1;
    auto take = [&](LoopPiece piece, bool flip) {
      if (flip) piece.reversed = !piece.reversed;
      nodes.clear();
      offsetcore::PieceNodes(g, piece, nodes);
      const int c = piece.contour;
      const OutlineRef& outline = source.outline(g.sourceContour[c]);
      const int s = g.contourStart[c], e = g.contourStart[c + 1];
      for (std::size_t k = 0; k < nodes.size(); ++k) {
        if (k == 0 && !rec.v.empty()) continue;
        const offsetcore::TopoNode& n = g.nodes[nodes[k]];
        CSuperAray v;
        if (n.Vertex() >= 0) {
          v = outline[n.Vertex()];
          if (rec.source < 0) rec.source = g.sourceContour[c];
        } else {
          // A crossing: a copy of the vertex that follows it in its outline.
          v = FollowingVertex(g, outline, nodes[k], s, e);
          v.x = n.x;
          v.y = n.y;
          if (source.arcs && n.Twin() >= 0) {
            auto at = onCurves.find(nodes[k]);
            if (at == onCurves.end()) {
              const int t = n.Twin(), c2 = g.nodes[t].contour;
              const OutlineRef& other = source.outline(g.sourceContour[c2]);
              const CSuperAray w = FollowingVertex(g, other, t, g.contourStart[c2], g.contourStart[c2 + 1]);
              std::pair<double, double> p(n.x, n.y);
              CrossingOnCurves(StrandAt(g, nodes[k], v), StrandAt(g, t, w), p.first, p.second);
              at = onCurves.emplace(nodes[k], p).first;
              onCurves.emplace(t, p);
            }
            v.x = at->second.first;
            v.y = at->second.second;
          }
          v.isCrossing = 1;
          v.mark = 1;
          // On a straight segment the crossing is a corner of its own: with
          // the id of the vertex after it, the two would make one run and
          // the store step would keep only the later of them.
          if (v.IsPlainVertex()) v.id = plainIds++;
        }
        v.isUsed = 0;
        if (piece.reversed) FlipCurve(v, fresh, counter);
        rec.v.push_back(v);
      }
      if (source.done && --pieces[g.sourceContour[c]] == 0) source.done(g.sourceContour[c]);
    };
    std::size_t estimate = 1;
    for (const LoopPiece& p : loop) {
      const int m = g.contourStart[p.contour + 1] - g.contourStart[p.contour];
      const int len = m > 0 ? (p.last - p.first + m) % m : 0;
      estimate += static_cast<std::size_t>(len == 0 ? m : len) + 1;
    }
    platform::ReserveLarge(rec.v, estimate);
    if (reverseLoops) {
      for (auto it = loop.rbegin(); it != loop.rend(); ++it) take(*it, true);
    } else {
      for (const LoopPiece& p : loop) take(p, false);
    }
    if (rec.v.size() < 3) continue;
    if (rec.v.front().x != rec.v.back().x || rec.v.front().y != rec.v.back().y) rec.v.push_back(rec.v.front());
    if (rec.source < 0) rec.source = g.sourceContour[loop.front().contour];
    rec.area = SignedArea(rec.v);
    // A sliver thinner than a unit on average (two outlines that run along
    // each other, nudged apart) is no shape to cut.
    if (std::fabs(rec.area) < 0.5 * (census ? census->PerimeterCounting(rec.v) : Perimeter(rec.v))) continue;
    if (splitPinches)
      SplitAtPinches(std::move(rec), run.loops);
    else
      run.loops.push_back(std::move(rec));
  }
  if (census) census->Close();
  return run;
}

// Records of the source curves that the vertices name.
void GatherRecords(const std::vector<CSuperAray>& v, const std::unordered_map<long long, const DoubleChemin::SInfoStruct*>& all,
                   std::vector<DoubleChemin::SInfoStruct>& out) {
  std::unordered_set<long long> seen;
  for (const CSuperAray& x : v) {
    const long long k = RecordKey(x.id, x.idKind);
    if (!seen.insert(k).second) continue;
    auto it = all.find(k);
    if (it != all.end()) out.push_back(*it->second);
  }
}

// Takes the loop's vertices.
std::unique_ptr<EPath> StoreLoop(LoopRecord& loop, int storeMode,
                                 const std::unordered_map<long long, const DoubleChemin::SInfoStruct*>& records) {
  DoubleChemin q;
  q.vertices = std::move(loop.v);
  loop.v.clear();
  // The nudges that kept the operands apart are undone before the points
  // are truncated: a vertex at -8000 nudged to -7999.999 is stored at -8000,
  // not one unit in; a crossing at -500.6 at -501, as one at 499.4 at 499.
  for (CSuperAray& v : q.vertices) {
    v.x = ForStore(v.x);
    v.y = ForStore(v.y);
  }
  if (storeMode == 0) GatherRecords(q.vertices, records, q.segments);
  auto p = std::make_unique<EPath>();
  q.StoreToPath(p.get(), storeMode);
  p->m_closed = 0;
  if (p->EndsMeet())
    p->m_closed = 1;
  else
    p->CloseNodes();
  p->RecalcBounds(1);
  return p;
}

std::unordered_map<long long, const DoubleChemin::SInfoStruct*> RecordIndex(const std::vector<DoubleChemin*>& outlines) {
  std::unordered_map<long long, const DoubleChemin::SInfoStruct*> all;
  for (const DoubleChemin* d : outlines)
    for (const auto& s : d->segments) all.emplace(RecordKey(s.id, s.idKind), &s);
  return all;
}

bool BoundsMeet(EPath& a, EPath& b) {
  CRect ra, rb;
  a.GetBounds(&ra, 0);
  b.GetBounds(&rb, 0);
  return SCalcul::RectsOverlap(ra, rb) != 0;
}

std::vector<double> FlatCoordinates(const DoubleChemin& d) {
  std::vector<double> out;
  out.reserve(d.vertices.size() * 2);
  for (const CSuperAray& v : d.vertices) {
    out.push_back(v.x);
    out.push_back(v.y);
  }
  return out;
}

enum class Op { kUnion, kIntersection, kDifference };

EPath* CopyOf(EPath& p) {
  auto* c = static_cast<EPath*>(p.Clone());
  c->CopyStyleFrom(&p);
  c->m_contourCount = 1;
  return c;
}

EPath* Boolean(EPath& A, EPath& B, Op op) {
  auto result = std::make_unique<EPath>();
  result->m_contourCount = 1;
  result->CopyFrom(&A);
  if (op == Op::kDifference && B.m_pathMark == -999) result->m_pathMark = 0;
  if (!BoundsMeet(A, B)) {
    if (op != Op::kDifference) return nullptr;
    if (B.m_pathMark == -999) result->m_pathMark = 12345;
    return result.release();
  }

  DoubleChemin la, lb;
  la.LoadPath(&A, 1.0, 1, 0, 0);
  // The second operand's ids continue the first's, so that a loop mixing
  // both still names each source curve once.
  lb.nextId = la.nextId;
  lb.nextArcId = la.nextArcId;
  lb.nextBezierId = la.nextBezierId;
  lb.LoadPath(&B, 1.0, 1, 1, 0);
  // A continued load gives its first vertex the id its second one takes too;
  // the first vertex gets an id of its own so that the two are not merged.
  if (!lb.vertices.empty()) lb.vertices[0].id = -2;
  if (op != Op::kUnion && (la.vertices.empty() || lb.vertices.empty())) return nullptr;

  // Nudge every coordinate by a running offset; its step shrinks with the
  // vertex count so that no vertex moves by more than kMaxShift.
  const std::vector<CSuperAray> a0 = la.vertices, b0 = lb.vertices;
  const double baseStep = op == Op::kIntersection ? 0.001 : 0.0001;
  const std::size_t coords = 2 * (a0.size() + b0.size()) + 2;
  // The grown attempts' moves: the union grows both operands, the
  // intersection shrinks both, the difference shrinks A and grows B, so
  // that where the operands' edges run along each other the result keeps
  // nothing of no width.
  std::vector<std::pair<double, double>> growA, growB;
  auto perturb = [&](int attempt) {
    const double step = RunningStep(std::min(baseStep, (kMaxShift - 0.002) / coords), coords, attempt);
    const double shareOfY = NudgeShareOfY(attempt);
    if (Grown(attempt) && growA.empty()) {
      GrowthOfVertices(a0, op == Op::kUnion, growA);
      GrowthOfVertices(b0, op != Op::kIntersection, growB);
    }
    double e = 0.001;
    NudgeVertices(la.vertices, a0, growA, Grown(attempt), step, shareOfY, e);
    NudgeVertices(lb.vertices, b0, growB, Grown(attempt), step, shareOfY, e);
    CloseExactly(la);
    CloseExactly(lb);
  };
  perturb(0);

  auto containment = [&]() -> EPath* {
    if (la.vertices.empty() || lb.vertices.empty()) {
      if (op == Op::kUnion && lb.vertices.empty() && !la.vertices.empty()) return result.release();
      return nullptr;
    }
    if (B.ContainsPointInOutline(la.vertices[0].x, la.vertices[0].y, FlatCoordinates(lb))) {
      switch (op) {
        case Op::kUnion: return CopyOf(B);
        case Op::kIntersection: return result.release();
        default: return nullptr;
      }
    }
    if (A.ContainsPointInOutline(lb.vertices[0].x, lb.vertices[0].y, FlatCoordinates(la))) {
      switch (op) {
        case Op::kUnion: {
          result->m_kinds.insert(result->m_kinds.end(), B.m_kinds.begin(), B.m_kinds.end());
          result->m_points.insert(result->m_points.end(), B.m_points.begin(), B.m_points.end());
          result->m_contourCount = 2;
          result->RecalcBounds(1);
          return result.release();
        }
        case Op::kIntersection: return CopyOf(B);
        default: return nullptr;
      }
    }
    return nullptr;
  };
  if (la.vertices.size() < 2 || lb.vertices.size() < 2) return containment();

  std::vector<DoubleChemin*> outlines{&la, &lb};
  FillRule rule;
  switch (op) {
    case Op::kUnion: rule = [](const Winding& w) { return (w[0] & 1) || (w[1] & 1); }; break;
    case Op::kIntersection: rule = [](const Winding& w) { return (w[0] & 1) && (w[1] & 1); }; break;
    default: rule = [](const Winding& w) { return (w[0] & 1) && !(w[1] & 1); }; break;
  }
  // Results turn the way the first operand turns.
  const bool reverse = SignedArea(la.vertices) < 0;
  OutlineLists lists({RefOf(la), RefOf(lb)}, {0, 1}, perturb);
  const OutlineSource source = lists.Source();
  LineCensus census;
  RegionRun run = RunRegion(source, rule, false, reverse, 0, false, &census);
  // A region that could not be walked whole is no result: nothing changes.
  if (!run.usable) return nullptr;
  // Outlines that only touch (squares meeting at a corner) were nudged over
  // each other by a sliver, which the stored points do not keep: they have
  // no region in common, and their union is the two of them as they are,
  // walked as outlines that do not cross. Either result made of the sliver
  // (one outline through the corner twice, an intersection of no area that
  // took both shapes away) is none.
  double settled = 0;
  for (const LoopRecord& loop : run.loops) settled += std::fabs(SettledArea(loop.v));
  const bool onlyTouch = run.crossed && op != Op::kDifference &&
                         (op == Op::kIntersection
                              ? settled <= 1.0
                              : std::fabs(settled - std::fabs(SignedArea(a0)) - std::fabs(SignedArea(b0))) <= 1.0);
  if (onlyTouch && op == Op::kIntersection) return nullptr;
  if ((!run.crossed || onlyTouch) && op == Op::kUnion) {
    // A first vertex nudged into the other outline says nothing of
    // containment when the outlines touch.
    if (!onlyTouch)
      if (EPath* held = containment()) return held;
    // Apart, or parted where they butt against each other: grown over each
    // other, they are one outline when they shared more than a corner.
    RegionRun grown = RunRegion(source, rule, false, reverse, kGrownAttempt, true, &census);
    int outer = 0;
    for (const LoopRecord& loop : grown.loops) outer += (loop.area < 0) == reverse ? 1 : 0;
    if (!grown.usable || !grown.crossed || outer != 1 || OppositeRuns(grown.loops, census) != 0) return nullptr;
    run = std::move(grown);
  } else if (const std::size_t opposite = run.crossed ? OppositeRuns(run.loops, census) : 0) {
    RegionRun grown = RunRegion(source, rule, false, reverse, kGrownAttempt, true, &census);
    if (grown.usable && grown.crossed && OppositeRuns(grown.loops, census) < opposite) run = std::move(grown);
  }
  if (!run.crossed) return containment();
  // A neighbour that only touches A takes nothing away (the nudges let it
  // overlap by a sliver): A stays as it is rather than stored anew.
  if (op == Op::kDifference && run.loops.size() == 1 &&
      std::fabs(std::fabs(SettledArea(run.loops[0].v)) - std::fabs(SignedArea(a0))) <= 1.0)
    return nullptr;

  const int storeMode = op == Op::kUnion ? 1 : 0;
  const auto records = RecordIndex(outlines);
  result->m_kinds.clear();
  result->m_points.clear();
  result->m_contourCount = 0;
  // The largest loop first.
  std::stable_sort(run.loops.begin(), run.loops.end(),
                   [](const LoopRecord& p, const LoopRecord& q) { return std::fabs(p.area) > std::fabs(q.area); });
  for (LoopRecord& loop : run.loops) {
    std::unique_ptr<EPath> c = StoreLoop(loop, storeMode, records);
    if (c->m_points.size() < 2) continue;
    if (op == Op::kDifference && c->m_kinds.size() < 3) continue;
    result->m_kinds.insert(result->m_kinds.end(), c->m_kinds.begin(), c->m_kinds.end());
    result->m_points.insert(result->m_points.end(), c->m_points.begin(), c->m_points.end());
    ++result->m_contourCount;
  }
  result->m_closed = result->EndsMeet() ? 1 : 0;
  if (result->m_contourCount > 1) result->m_closed = 1;
  result->RecalcBounds(1);
  return result.release();
}

void DeleteAll(EPathList& list) {
  for (EPath* p : list) delete p;
  list.clear();
}

// One closed contour per path of the list (multi-contour paths split).
void SingleContours(EPathList& list) {
  for (auto it = list.begin(); it != list.end();) {
    EPath* p = *it;
    int moves = 0;
    for (int k : p->m_kinds)
      if (k == kNodeMove) ++moves;
    if (moves <= 1) {
      ++it;
      continue;
    }
    EPathList parts;
    p->SplitContours(parts);
    delete p;
    it = list.erase(it);
    list.splice(it, parts);
  }
}

// The outlines of a weld. Only their points are kept for the cut (one flat
// array, nudged in place); the vertex records of an outline are loaded again
// when a result loop first runs along it, under the ids and with the points
// the first load and the cut gave them, and go once the last loop along it
// has them, so that outlines that bound nothing never hold records at all.
class WeldOutlines {
 public:
  WeldOutlines() {
    // The welded loops are stored with every curve refitted: no node record
    // is ever looked up.
    d_.nodeRecords = DoubleChemin::NodeRecords::kNone;
    d_.nextId = 0;
    d_.nextArcId = 10000;
    d_.nextBezierId = 20000;
  }

  void Reserve(std::size_t points, std::size_t outlines) {
    platform::ReserveLarge(cut_.points, points);
    cut_.contourStart.reserve(outlines + 1);
    cut_.operand.reserve(outlines);
    entries_.reserve(outlines);
    sources_.reserve(outlines);
  }

  void Load(EPath* p, bool hole) {
    Entry entry{p, hole, {d_.nextId, d_.nextArcId, d_.nextBezierId}, static_cast<int>(cut_.points.size())};
    if (!LoadInto(entry, static_cast<int>(sources_.size()))) return;
    for (const CSuperAray& x : d_.vertices) {
      cut_.points.emplace_back(x.x, x.y);
      arcs_ = arcs_ || x.IsArcVertex();
    }
    cut_.EndContour(0);
    entries_.push_back(entry);
    sources_.push_back(p);
  }

  const std::vector<EPath*>& Sources() const { return sources_; }

  OutlineSource Source() {
    // The unmoved coordinates: loaded outlines lie on whole units, which
    // the nudges (never half a unit) leave to be found again by rounding;
    // anything else is kept aside.
    whole_ = std::all_of(cut_.points.begin(), cut_.points.end(), [](const std::pair<double, double>& p) {
      return p.first == std::round(p.first) && p.second == std::round(p.second) && std::fabs(p.first) < 1e15 &&
             std::fabs(p.second) < 1e15;
    });
    if (!whole_) original_ = cut_.points;
    records_.resize(entries_.size());
    refs_.resize(entries_.size());
    return {[this](int attempt) -> const CutInput& {
              Nudge(attempt);
              return cut_;
            },
            [this](int c) -> const OutlineRef& { return Records(c); },
            [this](int c) {
              // Its records go as soon as the last loop along it has them.
              std::vector<CSuperAray>().swap(records_[c]);
              refs_[c] = OutlineRef{};
            },
            arcs_};
  }

  void Release() {
    std::vector<std::vector<CSuperAray>>().swap(records_);
    CutInput().points.swap(cut_.points);
  }

 private:
  struct Entry {
    EPath* path = nullptr;
    bool hole = false;
    int ids[3] = {0, 10000, 20000};  // the next plain, arc and curve ids before its load
    int start = 0;                   // its first point in the cut's input
  };

  // Loads the entry's path into d_ as the weld takes it; false when it
  // encloses nothing.
  bool LoadInto(const Entry& entry, int index) {
    d_.nextId = entry.ids[0];
    d_.nextArcId = entry.ids[1];
    d_.nextBezierId = entry.ids[2];
    d_.LoadPath(entry.path, 1.0, 1, 1, 0);
    std::vector<CSuperAray>& v = d_.vertices;
    if (!v.empty()) v[0].id = -2 - index;
    if (v.size() < 3) return false;
    if (v.front().x != v.back().x || v.front().y != v.back().y) v.push_back(v.front());
    // Outer contours wind counter-clockwise, holes the other way.
    const bool ccw = SignedArea(v) > 0;
    if (ccw == entry.hole) {
      // Walked the other way: curves are described backwards with ids of
      // their own (the weld re-fits curves and keeps arcs by their centres).
      std::reverse(v.begin(), v.end());
      std::unordered_map<long long, int> fresh;
      int counter = 800000000 + index * 1000;
      for (CSuperAray& x : v) FlipCurve(x, fresh, counter);
      if (std::any_of(v.begin(), v.end(), [](const CSuperAray& x) { return x.IsArcVertex(); })) ShiftSources(v);
    }
    return true;
  }

  // A vertex names the source of the segment that ends at it. Reversed, the
  // segment that ends at a vertex is the one that ended at the vertex before
  // it: each vertex takes the source of the one before it (the first the
  // last one's), so that an arc's run ends at the arc's own end and a
  // crossing just past it is not taken for the next arc's.
  static void ShiftSources(std::vector<CSuperAray>& v) {
    auto take = [](CSuperAray& to, const CSuperAray& from) {
      to.id = from.id;
      to.idKind = from.idKind;
      to.mark = from.mark;
      to.previousId = from.previousId;
      to.previousKind = from.previousKind;
      for (int k = 0; k < 4; ++k) to.curvePoints[k] = from.curvePoints[k];
    };
    CSuperAray last = v.back();
    for (std::size_t i = v.size() - 1; i > 0; --i) take(v[i], v[i - 1]);
    take(v[0], last);
  }

  // Every coordinate moved by a running offset whose step shrinks with the
  // point count, so that no point moves by more than kMaxShift; each
  // outline closed exactly.
  void Nudge(int attempt) {
    const std::size_t total = cut_.points.size();
    const double step = RunningStep(std::min(0.0001, (kMaxShift - 0.002) / (2.0 * total + 2)), 2 * total, attempt);
    const double shareOfY = NudgeShareOfY(attempt);
    const bool grown = Grown(attempt);
    if (grown && growth_.size() != total) Grow();
    if (attempt == kGrownAttempt) {
      // Records loaded at the points of an earlier walk are loaded again.
      for (std::size_t c = 0; c < records_.size(); ++c) {
        std::vector<CSuperAray>().swap(records_[c]);
        refs_[c] = OutlineRef{};
      }
    }
    double e = 0.001;
    for (int c = 0; c < cut_.ContourCount(); ++c) {
      const int s = cut_.contourStart[c], t = cut_.contourStart[c + 1];
      for (int i = s; i < t; ++i) {
        std::pair<double, double>& p = cut_.points[i];
        p.first = (whole_ ? std::round(p.first) : original_[i].first) + e;
        e += step;
        p.second = (whole_ ? std::round(p.second) : original_[i].second) + e * shareOfY;
        e += step;
        if (grown) {
          p.first += growth_[i].first;
          p.second += growth_[i].second;
        }
      }
      cut_.points[s] = cut_.points[t - 1];
    }
  }

  // How far each point moves for the outlines to grow out of the region
  // they bound: outer contours (counter-clockwise) and holes (clockwise)
  // alike to the right of their direction.
  void Grow() {
    growth_.assign(cut_.points.size(), {0.0, 0.0});
    std::vector<std::pair<double, double>> one;
    for (int c = 0; c < cut_.ContourCount(); ++c) {
      const int s = cut_.contourStart[c], t = cut_.contourStart[c + 1];
      auto at = [&](int k) {
        const std::pair<double, double>& p = whole_ ? cut_.points[s + k] : original_[s + k];
        return whole_ ? std::make_pair(std::round(p.first), std::round(p.second)) : p;
      };
      GrowthOfOutline(t - s, at, kGrowth, one);
      std::copy(one.begin(), one.end(), growth_.begin() + s);
    }
  }

  const OutlineRef& Records(int c) {
    std::vector<CSuperAray>& v = records_[c];
    if (v.empty()) {
      const Entry& entry = entries_[c];
      LoadInto(entry, c);
      v.swap(d_.vertices);
      const std::pair<double, double>* p = cut_.points.data() + entry.start;
      for (std::size_t k = 0; k < v.size(); ++k) {
        v[k].x = p[k].first;
        v[k].y = p[k].second;
      }
      refs_[c] = {v.data(), static_cast<int>(v.size())};
    }
    return refs_[c];
  }

  DoubleChemin d_;  // loads one outline at a time
  std::vector<Entry> entries_;
  std::vector<EPath*> sources_;
  CutInput cut_;
  bool whole_ = true;
  bool arcs_ = false;  // some outline has vertices of arcs
  std::vector<std::pair<double, double>> original_;
  std::vector<std::pair<double, double>> growth_;  // the grown attempts' moves, once asked for
  std::vector<std::vector<CSuperAray>> records_;
  std::vector<OutlineRef> refs_;
};

// Union of outer contours and holes by winding: a point is in the result
// when more outer contours than holes wind around it.
int WeldByWinding(OperationProgress* progress, EPathList& outer, EPathList& inner, EPathList& welded,
                  EPathList& holes) {
  SingleContours(outer);
  SingleContours(inner);
  WeldOutlines outlines;
  std::size_t estimate = 0;
  for (const EPathList* list : {&outer, &inner})
    for (const EPath* p : *list) estimate += p->m_points.size() + 1;
  outlines.Reserve(estimate, outer.size() + inner.size());
  for (EPath* p : outer) outlines.Load(p, false);
  for (EPath* p : inner) outlines.Load(p, true);
  if (progress) progress->Step();
  if (progress && progress->PollCancel()) return 0;
  const std::vector<EPath*>& sources = outlines.Sources();
  const OutlineSource source = outlines.Source();
  const FillRule covered = [](const Winding& w) { return w[0] >= 1; };
  // Each loop is an outline of its own: one that meets itself at a point
  // (outlines that share a corner) is two.
  LineCensus census;
  RegionRun run = RunRegion(source, covered, true, false, 0, true, &census, progress);
  // Outlines parted where they butt against each other: walked again, grown
  // over each other there.
  if (const std::size_t opposite = run.usable ? OppositeRuns(run.loops, census) : 0) {
    RegionRun grown = RunRegion(source, covered, true, false, kGrownAttempt, true, &census, progress);
    if (grown.cancelled) return 0;
    if (grown.usable && OppositeRuns(grown.loops, census) < opposite) run = std::move(grown);
  }
  outlines.Release();
  if (run.cancelled) return 0;
  // A region that could not be walked whole would lose outlines: the weld
  // fails and the outlines stay as they are.
  if (!run.usable) return 0;
  if (progress) progress->Step();
  if (progress && progress->PollCancel()) return 0;

  const std::unordered_map<long long, const DoubleChemin::SInfoStruct*> none;
  EPathList newWelded, newHoles;
  for (LoopRecord& loop : run.loops) {
    std::unique_ptr<EPath> c = StoreLoop(loop, 1, none);
    if (c->m_points.size() < 2) continue;
    EPath* style = sources[std::clamp(loop.source, 0, static_cast<int>(sources.size()) - 1)];
    c->CopyStyleFrom(style);
    c->m_contourCount = 1;
    c->m_closed = 1;
    if (loop.area > 0) {
      // Outer results turn clockwise, as the outer contours handed in.
      c->Reverse();
      c->RecalcBounds(1);
      c->m_orientation = 1;
      newWelded.push_back(c.release());
    } else {
      // Holes turn the other way (counter-clockwise) and show white.
      c->Reverse();
      c->RecalcBounds(1);
      c->m_orientation = 0;
      c->SetBrushColor(RGB(255, 255, 255), 0);
      newHoles.push_back(c.release());
    }
  }
  if (progress) progress->Step();
  if (progress && progress->PollCancel()) {
    DeleteAll(newWelded);
    DeleteAll(newHoles);
    return 0;
  }
  DeleteAll(outer);
  DeleteAll(inner);
  welded.splice(welded.end(), newWelded);
  holes.splice(holes.end(), newHoles);
  if (progress) progress->Step();
  return 1;
}

}  // namespace

EPath* OffsetBooleanEngine::WeldPath(EPath& a, EPath& b) { return Boolean(a, b, Op::kUnion); }
EPath* OffsetBooleanEngine::IntersectPath(EPath& a, EPath& b) { return Boolean(a, b, Op::kIntersection); }
EPath* OffsetBooleanEngine::SubtractPath(EPath& a, EPath& b) { return Boolean(a, b, Op::kDifference); }
EPath* OffsetBooleanEngine::CombineEvenOdd(EPath& a, EPath& b, int operation) {
  return ::CombineEvenOdd(a, b, operation);
}
EPath* OffsetBooleanEngine::CombineByRules(EPath& a, bool aNonzero, EPath& b, bool bNonzero, int operation) {
  return ::CombineByRules(a, aNonzero, b, bNonzero, operation);
}

int OffsetBooleanEngine::WeldElementList(OperationProgress* progress, EPathList& outer, EPathList& inner,
                                         EPathList& welded, EPathList& holes) {
  if (outer.empty() && inner.empty()) return 0;
  if (outer.size() == 1) {
    welded.splice(welded.end(), outer);
    holes.splice(holes.end(), inner);
    return 1;
  }
  const bool shown = progress && progress->Open(IDS_PROGRESS_PROCESSING, 0, 4);
  OperationProgress* p = shown ? progress : nullptr;
  const int done = WeldByWinding(p, outer, inner, welded, holes);
  if (shown) progress->Close();
  return done;
}

int UniteByWinding(EPathList& outlines, EPathList& welded, EPathList& holes) {
  if (outlines.empty()) return 0;
  EPathList none;
  return WeldByWinding(nullptr, outlines, none, welded, holes);
}

int OffsetBooleanEngine::WeldForPerspective(OperationProgress* progress, EPathList& input, EPathList& output) {
  if (input.empty()) return 0;
  if (input.size() == 1) {
    output.splice(output.end(), input);
    return 1;
  }
  EPathList none, holes;
  const bool shown = progress && progress->Open(IDS_PROGRESS_PROCESSING, 0, 4);
  const int done = WeldByWinding(shown ? progress : nullptr, input, none, output, holes);
  if (shown) progress->Close();
  // Outlines that enclose holes of the union keep them as further contours.
  output.splice(output.end(), holes);
  return done;
}

namespace {

// The open pieces of A and B on the sides the mode keeps, not chained; or,
// where the operands butt against each other or run along each other, the
// closed loops of the kept region walked again grown over each other.
int CutPieces(EPath& A, EPath& B, int mode, EPathList& out, bool& crossed) {
  DoubleChemin la, lb;
  la.LoadPath(&A, 1.0, 1, 0, 0);
  lb.nextId = la.nextId;
  lb.nextArcId = la.nextArcId;
  lb.nextBezierId = la.nextBezierId;
  lb.LoadPath(&B, 1.0, 1, 1, 0);
  if (!lb.vertices.empty()) lb.vertices[0].id = -2;
  crossed = false;
  if (la.vertices.size() < 3 || lb.vertices.size() < 3) return 0;
  const std::vector<CSuperAray> a0 = la.vertices, b0 = lb.vertices;
  const std::size_t coords = 2 * (a0.size() + b0.size()) + 2;
  const double plainStep = std::min(0.001, kMaxShift / coords);
  const std::vector<std::pair<double, double>> none;
  auto perturb = [&](int attempt) {
    const double step = NudgeStep(plainStep, attempt);  // attempt < kAttempts
    double e = 0.0;
    NudgeVertices(la.vertices, a0, none, false, step, 1.0, e);
    NudgeVertices(lb.vertices, b0, none, false, step, 1.0, e);
  };
  CutResult cut;
  std::vector<DoubleChemin*> outlines{&la, &lb};
  int walked = 0;  // the attempt the pieces are taken from
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    perturb(walked = attempt);
    CutInput in;
    for (int c = 0; c < 2; ++c) {
      const std::size_t s = in.points.size();
      for (const CSuperAray& v : outlines[c]->vertices) in.points.emplace_back(v.x, v.y);
      if (in.points[s] != in.points.back()) in.points.push_back(in.points[s]);
      in.EndContour(c);
    }
    cut = CutContours(in);
    if (!cut.degenerate) break;
  }
  const TopoGraph& g = cut.graph;
  for (const auto& n : g.nodes)
    if (n.Twin() >= 0 && g.nodes[n.Twin()].contour != n.contour) crossed = true;
  // Mode 0: A inside B and B outside A (B minus A); mode 1: A minus B.
  FillRule rule = mode == 0 ? FillRule([](const Winding& w) { return (w[1] & 1) && !(w[0] & 1); })
                            : FillRule([](const Winding& w) { return (w[0] & 1) && !(w[1] & 1); });
  const auto records = RecordIndex(outlines);
  // Where the outlines butt against each other or run along each other, the
  // nudges part them or let one stand a little beyond the other: a strip of
  // no width on the kept side (the loops run along themselves the opposite
  // way), or an outline lying against the other one's edge from inside
  // that crosses nothing. The region is then walked again with the kept
  // operand shrunk and the other grown over it, and its loops are the
  // pieces, whole and back on the units they were nudged off.
  const bool keepA = mode != 0;
  LineCensus census;
  auto grownWalk = [&]() {
    std::vector<std::pair<double, double>> growA, growB;
    GrowthOfVertices(a0, !keepA, growA);
    GrowthOfVertices(b0, keepA, growB);
    auto grownPerturb = [&](int attempt) {
      const double step = RunningStep(plainStep, coords, attempt);
      double e = 0.0;
      NudgeVertices(la.vertices, a0, growA, Grown(attempt), step, NudgeShareOfY(attempt), e);
      NudgeVertices(lb.vertices, b0, growB, Grown(attempt), step, NudgeShareOfY(attempt), e);
      CloseExactly(la);
      CloseExactly(lb);
    };
    OutlineLists lists({RefOf(la), RefOf(lb)}, {0, 1}, grownPerturb);
    RegionRun run = RunRegion(lists.Source(), rule, false, false, kGrownAttempt, true, &census);
    perturb(walked);  // the plain walk's vertices back for its pieces
    return run;
  };
  auto takeLoops = [&](RegionRun& run) {
    for (LoopRecord& loop : run.loops) {
      std::unique_ptr<EPath> path = StoreLoop(loop, 0, records);
      if (path->m_points.size() >= 3) out.push_back(path.release());
    }
    return 1;
  };
  if (!crossed) {
    // Apart, or one lying inside the other against its edge: only a walk
    // that takes something away from the kept operand is a cut.
    if (!BoundsMeet(A, B)) return 0;
    RegionRun grown = grownWalk();
    if (!grown.usable || !grown.crossed) return 0;
    double area = 0;
    for (const LoopRecord& loop : grown.loops) area += SettledArea(loop.v);
    if (std::fabs(std::fabs(area) - std::fabs(SignedArea(keepA ? a0 : b0))) <= 1.0) return 0;
    crossed = true;
    return takeLoops(grown);
  }
  RegionOptions opt;
  opt.inside = rule;
  const offsetcore::RegionResult region = BuildRegion(g, opt);
  if (const std::size_t opposite = OppositeRuns(region, g)) {
    RegionRun grown = grownWalk();
    // Grown over it, the kept operand lies inside the other: nothing is
    // left of it.
    if (grown.usable && !grown.crossed) return 1;
    if (grown.usable && OppositeRuns(grown.loops, census) < opposite) return takeLoops(grown);
  }
  std::vector<std::unique_ptr<EPath>> pieces;
  std::vector<int> nodes;
  std::unordered_map<long long, int> fresh;
  int counter = 900000000;
  int plainIds = 700000000;
  // Pieces of A in A's order, then B's.
  std::vector<std::pair<int, LoopPiece>> all;
  for (const Loop& loop : region.loops)
    for (const LoopPiece& p : loop) all.push_back({g.sourceContour[p.contour] * 100000000 + p.first, p});
  std::sort(all.begin(), all.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (const auto& [key, piece] : all) {
    nodes.clear();
    offsetcore::PieceNodes(g, piece, nodes);
    const int c = piece.contour;
    const OutlineRef outline = RefOf(*outlines[g.sourceContour[c]]);
    const int s = g.contourStart[c], e = g.contourStart[c + 1];
    DoubleChemin q;
    for (int node : nodes) {
      const offsetcore::TopoNode& n = g.nodes[node];
      CSuperAray v;
      if (n.Vertex() >= 0) {
        v = outline[n.Vertex()];
      } else {
        v = FollowingVertex(g, outline, node, s, e);
        v.x = n.x;
        v.y = n.y;
        v.isCrossing = 1;
        v.mark = 1;
        if (v.IsPlainVertex()) v.id = plainIds++;
      }
      if (piece.reversed) FlipCurve(v, fresh, counter);
      q.vertices.push_back(v);
    }
    if (q.vertices.size() < 2) continue;
    // A point nudged off a whole unit goes back to it, and a crossing below
    // zero is kept on the unit below it as one above zero is, where the
    // store step would truncate them a unit towards zero.
    for (CSuperAray& v : q.vertices) {
      v.x = ForStore(v.x);
      v.y = ForStore(v.y);
    }
    GatherRecords(q.vertices, records, q.segments);
    auto path = std::make_unique<EPath>();
    q.StoreToPath(path.get(), 0);
    path->m_closed = 0;
    path->RecalcBounds(1);
    if (path->m_points.size() >= 2) out.push_back(path.release());
  }
  return 1;
}

// Twice the signed area of a path's flattened outline.
double FlatArea(EPath& p) {
  std::vector<CPoint> f;
  p.FlattenAll(f, nullptr, 1.0);
  return pathops::TwiceSignedArea(f);
}

// The nodes from..to (end points of nodes, by index) of a path as a closed
// path of its own, starting at the end of node `from`.
std::unique_ptr<EPath> LoopOfNodes(EPath& p, const std::vector<std::size_t>& ends, std::size_t from, std::size_t to) {
  std::unique_ptr<EPath> loop(static_cast<EPath*>(p.Clone()));
  loop->m_kinds = {kNodeMove};
  loop->m_points = {p.m_points[ends[from]]};
  for (std::size_t n = from + 1; n <= to; ++n) {
    const int kind = p.m_kinds[n];
    loop->m_kinds.push_back(kind);
    for (std::size_t j = ends[n - 1] + 1; j <= ends[n]; ++j) loop->m_points.push_back(p.m_points[j]);
  }
  loop->m_closed = 1;
  loop->RecalcBounds(1);
  return loop;
}

// A closed chain that passes twice through a point where two loops turning
// the same way touch (the pieces of two blocks meeting at a corner) is split
// there into those loops, the second put after the first in the list; true
// when it was. A loop turning the other way is a hole touching the outline
// and stays with it.
bool SplitAtTouchingCorner(EPathList& list, EPathList::iterator it) {
  EPath* p = *it;
  if (!p->m_closed || p->m_kinds.size() < 5 || p->m_kinds[0] != kNodeMove) return false;
  // The end point of each node; a path of one contour only.
  std::vector<std::size_t> ends;
  std::size_t at = 0;
  for (std::size_t n = 0; n < p->m_kinds.size(); ++n) {
    const std::size_t used = static_cast<std::size_t>(NodePointCount(p->m_kinds[n]));
    if (used == 0 || at + used > p->m_points.size() || (n == 0) != (p->m_kinds[n] == kNodeMove)) return false;
    at += used;
    ends.push_back(at - 1);
  }
  if (at != p->m_points.size()) return false;
  const std::size_t last = ends.size() - 1;
  for (std::size_t i = 0; i < last; ++i)
    for (std::size_t j = i + 2; j < last; ++j) {
      if (p->m_points[ends[i]] != p->m_points[ends[j]] || i + last - j < 2) continue;
      std::unique_ptr<EPath> inner = LoopOfNodes(*p, ends, i, j);
      // The rest: from the start to the touching point, and on from it.
      std::unique_ptr<EPath> outer(static_cast<EPath*>(p->Clone()));
      outer->m_kinds.assign(p->m_kinds.begin(), p->m_kinds.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      outer->m_points.assign(p->m_points.begin(), p->m_points.begin() + static_cast<std::ptrdiff_t>(ends[i]) + 1);
      outer->m_kinds.insert(outer->m_kinds.end(), p->m_kinds.begin() + static_cast<std::ptrdiff_t>(j) + 1,
                            p->m_kinds.end());
      outer->m_points.insert(outer->m_points.end(), p->m_points.begin() + static_cast<std::ptrdiff_t>(ends[j]) + 1,
                             p->m_points.end());
      outer->RecalcBounds(1);
      if (!(FlatArea(*inner) * FlatArea(*outer) > 0)) continue;
      delete p;
      *it = outer.release();
      list.insert(std::next(it), inner.release());
      return true;
    }
  return false;
}

// Joins open paths whose ends lie within the tolerance in x and in y, as the
// document's end joining does, on a list of its own.
// Joins open runs end to end within the tolerance and closes the chains
// whose ends meet. Each run takes the nearest end there is, its own other
// end included: the runs meet exactly where they were cut, and two cuts a
// few units apart must not let a long run close on itself (or take the
// wrong neighbour) and leave the short run between the cuts alone, open.
// The runs are cut where the outlines cross, not where two pieces only
// touch at a corner: a closed chain through such a corner twice is split
// there.
void JoinEnds(EPathList& list, int tolerance) {
  auto gap = [](CPoint a, CPoint b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); };
  auto isOpen = [](EPath* p) { return !p->m_closed && p->m_points.size() >= 2; };
  auto close = [](EPath* p) {
    p->m_points.back() = p->m_points.front();
    p->m_closed = 1;
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (auto it = list.begin(); it != list.end() && !changed; ++it) {
      EPath* p = *it;
      if (!isOpen(p)) continue;
      // 0: p closes on itself; else how q's ends meet p's: 1 back-front,
      // 2 back-back, 3 front-front, 4 front-back.
      int best = tolerance + 1, how = -1;
      auto bestAt = list.end();
      if (p->m_points.size() > 2 && gap(p->m_points.back(), p->m_points.front()) < best) {
        best = gap(p->m_points.back(), p->m_points.front());
        how = 0;
      }
      for (auto jt = list.begin(); jt != list.end() && best > 0; ++jt) {
        EPath* q = *jt;
        if (jt == it || !isOpen(q)) continue;
        const int d[4] = {gap(p->m_points.back(), q->m_points.front()), gap(p->m_points.back(), q->m_points.back()),
                          gap(p->m_points.front(), q->m_points.front()), gap(p->m_points.front(), q->m_points.back())};
        for (int k = 0; k < 4; ++k)
          if (d[k] < best) best = d[k], how = k + 1, bestAt = jt;
      }
      if (how < 0) continue;
      if (how == 0) {
        close(p);
        p->RecalcBounds(1);
        changed = true;
        break;
      }
      EPath* q = *bestAt;
      if (how == 2) q->Reverse();
      if (how == 3) p->Reverse();
      if (how == 4) std::swap(p, q);
      // p's end now meets q's start.
      q->m_points.front() = p->m_points.back();
      p->Join(q);
      if (p->m_points.size() > 2 && gap(p->m_points.front(), p->m_points.back()) == 0) close(p);
      p->RecalcBounds(1);
      delete q;
      if (q == *bestAt) {
        list.erase(bestAt);
      } else {
        *it = p;
        list.erase(bestAt);
      }
      changed = true;
    }
  }
  // Each piece split as often as it touches itself.
  for (auto it = list.begin(); it != list.end();)
    if (!SplitAtTouchingCorner(list, it)) ++it;
}

}  // namespace

int OffsetBooleanEngine::ShadowPieces(EPath& a, int dx, int dy, EPathList& output, int mode) {
  if (!a.m_closed) return 0;
  std::unique_ptr<EPath> b(static_cast<EPath*>(a.Clone()));
  CRect r;
  b->GetBounds(&r, 0);
  b->Move(r.left, r.top, r.left + dx, r.top + dy);
  b->RecalcBounds(1);
  EPathList pieces;
  bool crossed = false;
  CutPieces(a, *b, mode, pieces, crossed);
  if (!crossed) {
    output.push_back(static_cast<EPath*>(b->Clone()));
    return 1;
  }
  output.splice(output.end(), pieces);
  return 1;
}

int OffsetBooleanEngine::AddDifferencePieces(EPath& a, DocView* /*view*/, EPath& other, EPathList& output, int mode) {
  if (!a.m_closed || !other.m_closed || !BoundsMeet(a, other)) return 0;
  EPathList pieces;
  bool crossed = false;
  CutPieces(a, other, mode, pieces, crossed);
  if (!crossed || pieces.empty()) {
    DeleteAll(pieces);
    return 0;
  }
  // The pieces are joined end to end on a scratch list of their own; the
  // document's elements are never touched.
  for (EPath* p : pieces) {
    p->Select(1);
    p->SetPenColor(RGB(128, 0, 0), 0);
  }
  JoinEnds(pieces, 50);
  output.splice(output.end(), pieces);
  return 1;
}

void JoinOpenEnds(EPathList& list, int tolerance) { JoinEnds(list, tolerance); }

int InsertCrossings(DoubleChemin& first, DoubleChemin& second, const CRect& window) {
  const int n1 = first.Count(), n2 = second.Count();
  if (n1 < 2 || n2 < 2) return 0;
  double maxAbs = 0;
  for (const auto* d : {&first, &second})
    for (const CSuperAray& v : d->vertices) maxAbs = std::max({maxAbs, std::fabs(v.x), std::fabs(v.y)});
  const offsetcore::FixedFrame frame(maxAbs);
  const int left = std::min(window.left, window.right), right = std::max(window.left, window.right);
  const int bottom = std::min(window.top, window.bottom), top = std::max(window.top, window.bottom);
  std::vector<offsetcore::FPoint> a, b;
  std::vector<int> owner;  // 0 first list, 1 second
  std::vector<int> index;
  for (int k = 0; k + 1 < n1; ++k) {
    const CSuperAray& p = first.vertices[k];
    const CSuperAray& q = first.vertices[k + 1];
    if (!((p.x >= left || q.x >= left) && (p.x <= right || q.x <= right) && (p.y >= bottom || q.y >= bottom) &&
          (p.y <= top || q.y <= top)))
      continue;
    a.push_back(frame.Map(p.x, p.y));
    b.push_back(frame.Map(q.x, q.y));
    owner.push_back(0);
    index.push_back(k);
  }
  const int firstCount = static_cast<int>(a.size());
  for (int k = 0; k + 1 < n2; ++k) {
    a.push_back(frame.Map(second.vertices[k].x, second.vertices[k].y));
    b.push_back(frame.Map(second.vertices[k + 1].x, second.vertices[k + 1].y));
    owner.push_back(1);
    index.push_back(k);
  }
  const auto found = offsetcore::FindCrossings(a, b, [&](int i, int j) { return owner[i] == owner[j]; });
  if (found.crossings.empty()) return 0;
  struct At {
    offsetcore::CrossParam t;
    double x, y;
  };
  std::vector<std::vector<At>> on1(n1), on2(n2);
  for (const auto& c : found.crossings) {
    const int i = c.first < firstCount ? c.first : c.second;  // the first list's segment
    const int j = c.first < firstCount ? c.second : c.first;
    const auto ti = offsetcore::CrossingParameter(a[i], b[i], a[j], b[j]);
    const auto tj = offsetcore::CrossingParameter(a[j], b[j], a[i], b[i]);
    const CSuperAray& p = first.vertices[index[i]];
    const CSuperAray& q = first.vertices[index[i] + 1];
    const long double t = static_cast<long double>(ti.num) / static_cast<long double>(ti.den);
    const double x = static_cast<double>(p.x + t * (static_cast<long double>(q.x) - p.x));
    const double y = static_cast<double>(p.y + t * (static_cast<long double>(q.y) - p.y));
    on1[index[i]].push_back({ti, x, y});
    on2[index[j]].push_back({tj, x, y});
  }
  auto rebuild = [](DoubleChemin& d, std::vector<std::vector<At>>& on) {
    std::vector<CSuperAray> out;
    out.reserve(d.vertices.size() + on.size());
    for (int k = 0; k < d.Count(); ++k) {
      out.push_back(d.vertices[k]);
      auto& list = on[k];
      if (list.empty()) continue;
      std::stable_sort(list.begin(), list.end(),
                       [](const At& p, const At& q) { return offsetcore::CompareParams(p.t, q.t) < 0; });
      for (const At& at : list) {
        CSuperAray c = d.vertices[k + 1];
        c.x = at.x;
        c.y = at.y;
        c.isCrossing = 1;
        c.mark = 1;
        out.push_back(c);
      }
    }
    d.vertices.swap(out);
  };
  rebuild(first, on1);
  rebuild(second, on2);
  return 1;
}

namespace {

// Whether the point lies inside the closed vertex list (even-odd).
bool EvenOddInside(const std::vector<CSuperAray>& v, double x, double y) {
  bool inside = false;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    if ((v[i].y > y) != (v[j].y > y) && x < (v[j].x - v[i].x) * (y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
      inside = !inside;
  }
  return inside;
}

// How many times the closed vertex list winds around the point, counted
// positive where it turns the way of a positive shoelace area.
int WindingAround(const std::vector<CSuperAray>& v, double x, double y) {
  int winding = 0;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    const CSuperAray& p = v[j];
    const CSuperAray& q = v[i];
    const double side = (q.x - p.x) * (y - p.y) - (x - p.x) * (q.y - p.y);
    if (p.y <= y && q.y > y && side > 0) ++winding;
    else if (q.y <= y && p.y > y && side < 0) --winding;
  }
  return winding;
}

// The winding of the closed vertex list just inside itself: 1 or -1.
int OwnTurn(const std::vector<CSuperAray>& v) {
  double area = 0.0;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) area += v[j].x * v[i].y - v[i].x * v[j].y;
  return area < 0 ? -1 : 1;
}

EPath* Combine(EPath& a, EPath& b, int operation, bool aNonzero, bool bNonzero) {
  // Every contour of both paths, ids running on from one to the next.
  std::vector<std::unique_ptr<DoubleChemin>> loaded;
  std::vector<DoubleChemin*> outlines;
  std::vector<int> operands;
  int ids = 0, arcIds = 10000, bezierIds = 20000;
  for (int side = 0; side < 2; ++side) {
    EPath& path = side == 0 ? a : b;
    EPathList parts;
    path.SplitContours(parts);
    for (EPath* part : parts) {
      auto d = std::make_unique<DoubleChemin>();
      d->nextId = ids;
      d->nextArcId = arcIds;
      d->nextBezierId = bezierIds;
      d->LoadPath(part, 1.0, 1, 1, 0);
      if (!d->vertices.empty()) d->vertices[0].id = -2 - static_cast<int>(outlines.size());
      ids = d->nextId;
      arcIds = d->nextArcId;
      bezierIds = d->nextBezierId;
      delete part;
      if (d->vertices.size() < 3) continue;
      if (d->vertices.front().x != d->vertices.back().x || d->vertices.front().y != d->vertices.back().y)
        d->vertices.push_back(d->vertices.front());
      outlines.push_back(d.get());
      operands.push_back(side);
      loaded.push_back(std::move(d));
    }
  }
  if (outlines.empty()) return nullptr;
  std::vector<std::vector<CSuperAray>> original;
  std::size_t total = 0;
  for (DoubleChemin* d : outlines) {
    original.push_back(d->vertices);
    total += d->vertices.size();
  }
  // The grown attempts' moves, as for two outlines: the union grows both
  // operands, the intersection shrinks both, the difference shrinks A and
  // grows B. An operand grows where its contours move out of the area they
  // enclose, and its holes (contours inside an odd number of its others)
  // into it.
  std::vector<std::vector<std::pair<double, double>>> growth;
  auto grow = [&] {
    growth.resize(outlines.size());
    for (std::size_t c = 0; c < outlines.size(); ++c) {
      const std::vector<CSuperAray>& v = original[c];
      const bool nonzero = operands[c] == 0 ? aNonzero : bNonzero;
      int depth = 0, around = 0;
      for (std::size_t k = 0; k < outlines.size(); ++k) {
        if (k == c || operands[k] != operands[c]) continue;
        if (EvenOddInside(original[k], v[0].x, v[0].y)) ++depth;
        around += WindingAround(original[k], v[0].x, v[0].y);
      }
      // By the nonzero rule a contour bounds a hole where the others wind
      // around it and its own turn brings the count back to nothing.
      const bool hole = nonzero ? around != 0 && around + OwnTurn(v) == 0 : depth % 2 != 0;
      const bool grows = operands[c] == 0 ? operation == 1 : operation != 2;
      // A hole of a growing operand shrinks, and the other way round.
      GrowthOfVertices(v, grows != hole, growth[c]);
    }
  };
  auto perturb = [&](int attempt) {
    const double step =
        RunningStep(std::min(0.0001, (kMaxShift - 0.002) / (2.0 * total + 2)), 2 * total, attempt);
    const double shareOfY = NudgeShareOfY(attempt);
    const bool grown = Grown(attempt) && growth.size() == outlines.size();
    const std::vector<std::pair<double, double>> none;
    double e = 0.001;
    for (std::size_t c = 0; c < outlines.size(); ++c) {
      NudgeVertices(outlines[c]->vertices, original[c], grown ? growth[c] : none, grown, step, shareOfY, e);
      CloseExactly(*outlines[c]);
    }
  };
  // Each operand covers a point by its own rule.
  const auto inA = [aNonzero](const Winding& w) { return aNonzero ? w[0] != 0 : (w[0] & 1) != 0; };
  const auto inB = [bNonzero](const Winding& w) { return bNonzero ? w[1] != 0 : (w[1] & 1) != 0; };
  FillRule rule;
  switch (operation) {
    case 1: rule = [inA, inB](const Winding& w) { return inA(w) || inB(w); }; break;
    case 2: rule = [inA, inB](const Winding& w) { return inA(w) && inB(w); }; break;
    default: rule = [inA, inB](const Winding& w) { return inA(w) && !inB(w); }; break;
  }
  std::vector<OutlineRef> refs;
  for (DoubleChemin* d : outlines) refs.push_back(RefOf(*d));
  OutlineLists lists(refs, operands, perturb);
  const OutlineSource source = lists.Source();
  LineCensus census;
  RegionRun run = RunRegion(source, rule, true, false, 0, false, &census);
  // Contours parted where they butt against each other: walked again, grown
  // over each other there (or shrunk apart).
  if (const std::size_t opposite = run.usable ? OppositeRuns(run.loops, census) : 0) {
    grow();
    RegionRun grown = RunRegion(source, rule, true, false, kGrownAttempt, true, &census);
    if (grown.usable && OppositeRuns(grown.loops, census) < opposite) run = std::move(grown);
  }
  if (!run.usable || run.loops.empty()) return nullptr;
  const int storeMode = operation == 1 ? 1 : 0;
  const auto records = RecordIndex(outlines);
  auto result = std::make_unique<EPath>();
  result->CopyFrom(&a);
  result->m_kinds.clear();
  result->m_points.clear();
  result->m_contourCount = 0;
  std::stable_sort(run.loops.begin(), run.loops.end(),
                   [](const LoopRecord& p, const LoopRecord& q) { return std::fabs(p.area) > std::fabs(q.area); });
  for (LoopRecord& loop : run.loops) {
    std::unique_ptr<EPath> c = StoreLoop(loop, storeMode, records);
    if (c->m_points.size() < 2 || c->m_kinds.size() < 3) continue;
    result->m_kinds.insert(result->m_kinds.end(), c->m_kinds.begin(), c->m_kinds.end());
    result->m_points.insert(result->m_points.end(), c->m_points.begin(), c->m_points.end());
    ++result->m_contourCount;
  }
  if (result->m_contourCount == 0) return nullptr;
  result->m_closed = 1;
  result->RecalcBounds(1);
  return result.release();
}

}  // namespace

EPath* CombineEvenOdd(EPath& a, EPath& b, int operation) { return Combine(a, b, operation, false, false); }

EPath* CombineByRules(EPath& a, bool aNonzero, EPath& b, bool bNonzero, int operation) {
  return Combine(a, b, operation, aNonzero, bNonzero);
}

int OffsetBooleanEngine::SplitAlongLine(EPath& contour, int x1, int y1, int x2, int y2, std::vector<EPath*>& pieces,
                                        std::vector<CPoint>& crossings) {
  DoubleChemin cut;
  const int n = cut.IntersectWith(&contour, x1, y1, x2, y2);
  // No crossing, or an odd number (a line ending inside): nothing is cut.
  if (n <= 0 || n % 2 != 0) return 0;
  EPathArray got;
  std::vector<CPoint> walked;
  cut.SplitAlongCrossings(got, &contour, walked);
  if (got.empty()) return 0;
  for (auto& p : got) pieces.push_back(p.release());
  // The crossings in the engine's order: along the line from its first end.
  for (const DoubleChemin::BigPos& r : cut.crossings)
    crossings.push_back(CPoint(static_cast<int>(r.x), static_cast<int>(r.y)));
  return 1;
}

int OffsetBooleanEngine::OffsetContours(EPath& outline, double, double distance, int side, std::vector<EPath*>& out) {
  // The contour command's sequence: start at the top vertex, offset, split
  // at self-crossings, result paths with fresh bounds.
  EPathArray results;
  BuildPathContours(outline, distance, side != 0, side == 0, ContourOptions{}, results);
  if (results.empty()) return 0;
  for (auto& p : results) out.push_back(p.release());
  return 1;
}

int OffsetBooleanEngine::SplitSelfCrossingLoops(EPath& outline, std::vector<EPath*>& loops) {
  DoubleChemin chain;
  chain.LoadPath(&outline, 1.0, 0, 0, 0);
  if (chain.Count() < 3) return 0;
  chain.RotateStartTo(chain.FindTopVertex());
  EPathArray results;
  if (!chain.ResolveSelfCrossings(results) || results.empty()) return 0;
  for (auto& p : results)
    if (p && !p->m_kinds.empty()) loops.push_back(p.release());
  return 1;
}

int OffsetBooleanEngine::TrimSharpCorners(EPath& outline, int orient) {
  DoubleChemin chain;
  const bool polyline = outline.IsPolyline();
  chain.LoadPath(&outline, 1.0, polyline ? 0 : 1, 0, 0);
  if (chain.Count() < 3) return 0;
  chain.TrimSharpCorners(25.0, orient);
  const bool closed = outline.m_closed;
  if (polyline) {
    // A polyline takes the vertices back as they are: every corner the
    // engine kept stays a corner.
    outline.m_kinds.clear();
    outline.m_points.clear();
    for (const auto& v : chain.vertices) {
      const CPoint p(static_cast<int>(v.x), static_cast<int>(v.y));
      if (!outline.m_points.empty() && outline.m_points.back() == p) continue;
      outline.m_kinds.push_back(outline.m_points.empty() ? kNodeMove : kNodeLine);
      outline.m_points.push_back(p);
    }
  } else {
    chain.StoreToPath(&outline, 0);
  }
  outline.m_closed = closed;
  outline.RecalcBounds(0);
  return 1;
}

int OffsetBooleanEngine::OffsetPolylineContours(EPath& polyline, double distance, std::vector<EPath*>& out) {
  DoubleChemin contour;
  if (!contour.OffsetPolyline(&polyline, distance, 1, 1) || contour.Count() <= 2) return 0;
  auto signedArea = [](const std::vector<CPoint>& p) {
    double a = 0;
    for (std::size_t i = 0; i + 1 < p.size(); ++i)
      a += static_cast<double>(p[i].x) * p[i + 1].y - static_cast<double>(p[i + 1].x) * p[i].y;
    return a / 2;
  };
  const double sourceArea = signedArea(polyline.m_points);
  if (sourceArea == 0) return 0;  // no inside to stand off from
  // The contour as a closed polyline, started at its top.
  EPath raw;
  for (const auto& v : contour.vertices) {
    const CPoint p(static_cast<int>(v.x), static_cast<int>(v.y));
    if (!raw.m_points.empty() && raw.m_points.back() == p) continue;
    raw.m_kinds.push_back(raw.m_points.empty() ? kNodeMove : kNodeLine);
    raw.m_points.push_back(p);
  }
  if (raw.m_points.size() < 3) return 0;
  if (raw.m_points.back() != raw.m_points.front()) {
    raw.m_kinds.push_back(kNodeLine);
    raw.m_points.push_back(raw.m_points.front());
  }
  raw.m_closed = 1;
  const int top = raw.FindMaxYPoint();
  if (top > 0) raw.MoveStartToNode(top);
  // Split where it crosses itself; the loops that run the other way round
  // (the little knots an outward offset makes at inward corners) go.
  std::vector<EPath*> loops;
  if (!SplitSelfCrossingLoops(raw, loops)) loops.push_back(static_cast<EPath*>(raw.Clone()));
  int added = 0;
  for (EPath* p : loops) {
    const double a = signedArea(p->m_points);
    if (p->m_points.size() > 3 && a != 0 && (a > 0) == (sourceArea > 0)) {
      p->m_closed = 1;
      p->RecalcBounds(1);
      out.push_back(p);
      ++added;
    } else {
      delete p;
    }
  }
  return added ? 1 : 0;
}

namespace {
OffsetBooleanEngine& Engine() {
  static OffsetBooleanEngine engine;
  return engine;
}
}  // namespace

void InstallOffsetEngine() { SetPathBooleanEngine(&Engine()); }
