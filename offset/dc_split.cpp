// Splitting a closed outline at its self-crossings: a copy in which every
// crossing is a pair of vertices with exactly equal coordinates (twins), one
// on each crossing segment, in contour order; and the simple-loop walks that
// read such a copy.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "geometry/scalcul.h"
#include "offset/crossings.h"
#include "offset/double_chemin.h"
#include "offset/exact.h"
#include "path/path.h"
#include "platform/large_pages.h"

namespace {

using offsetcore::CrossParam;
using offsetcore::FixedFrame;
using offsetcore::FPoint;

// Largest perturbation a vertex may receive, whatever the outline's size.
constexpr double kMaxShift = 0.05;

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

}  // namespace

int DoubleChemin::SplitAtSelfIntersections(DoubleChemin& out, bool consume) {
  const int n = Count();
  if (n < 1) return 0;
  orientation = out.orientation;
  ++nextId;

  // Vertex i moves by (n + 4 - i) steps in x and y. The step shrinks with
  // the vertex count so that no vertex moves by more than kMaxShift units.
  // The moved points are only mapped to the fixed grid while a step is
  // tried; the vertices themselves move once the step is settled, so no copy
  // of the unmoved outline is kept for another try.
  double step = std::min(0.001, kMaxShift / (n + 4));
  const auto moved = [&](int i, double s) {
    const int j = i + 1 < n ? i : 0;  // the closing vertex repeats the first
    const CSuperAray& v = vertices[j];
    return std::pair<double, double>(v.x + (n + 4 - j) * s, v.y + (n + 4 - j) * s);
  };
  // The moved outline on the fixed grid: segment i runs from a[i] to
  // a[i + 1], the last one back to a[0] (the closing vertex repeats the
  // first).
  std::vector<FPoint> a;
  const auto b = [&a](int i) -> const FPoint& { return static_cast<std::size_t>(i) + 1 < a.size() ? a[i + 1] : a[0]; };
  offsetcore::CrossingSearch found;
  FixedFrame frame;
  // Arc runs: segments inside one flattened arc are not tested against
  // each other (runEnd: the last vertex of the run that starts at i). The
  // perturbation leaves the runs as they are.
  std::vector<int> runEnd;
  if (n >= 2) {
    platform::ReserveLarge(runEnd, n);
    runEnd.assign(n, -1);
    for (int i = n - 1; i >= 0; --i) {
      if (!vertices[i].IsArcVertex()) continue;
      runEnd[i] = (i + 1 < n && vertices[i + 1].SameSource(vertices[i])) ? runEnd[i + 1] : i;
    }
  }
  double usedStep = step;
  for (int attempt = 0; attempt < 4; ++attempt) {
    usedStep = step;
    if (n < 2) break;
    double maxAbs = 0;
    for (int i = 0; i < n; ++i) {
      const auto [x, y] = moved(i, step);
      maxAbs = std::max({maxAbs, std::fabs(x), std::fabs(y)});
    }
    frame = FixedFrame(maxAbs);
    platform::ReserveLarge(a, n - 1);
    a.resize(n - 1);
    for (int i = 0; i + 1 < n; ++i) {
      const auto [x, y] = moved(i, step);
      a[i] = frame.Map(x, y);
    }
    const int segs = n - 1;
    found = offsetcore::FindCrossings(a, [&](int i, int k) {
      if (k == i + 1) return true;
      if (i == 0 && k == segs - 1) return true;
      if (runEnd[i] >= i + 2 && k >= i + 2 && k <= runEnd[i] - 1) return true;
      return false;
    });
    if (!found.degenerate) break;
    // Touching segments: move the vertices by another pattern and look again.
    step *= 0.618034;
  }
  std::vector<int>().swap(runEnd);
  for (int i = 0; i < n; ++i) {
    vertices[i].x += (n + 4 - i) * usedStep;
    vertices[i].y += (n + 4 - i) * usedStep;
  }
  vertices[n - 1].x = vertices[0].x;
  vertices[n - 1].y = vertices[0].y;

  out.vertices.clear();
  if (n < 2) {
    out.vertices = vertices;
    return 0;
  }
  const std::vector<offsetcore::CrossingPair>& pairs = found.crossings;
  struct OnSeg {
    CrossParam t;
    int pair;
    int side;
  };
  // Crossings grouped by segment (counting sort, in pair order), then
  // ordered along it.
  std::vector<int> segStart;
  platform::ReserveLarge(segStart, n + 1);
  segStart.assign(n + 1, 0);
  for (const offsetcore::CrossingPair& c : pairs) {
    ++segStart[c.first + 1];
    ++segStart[c.second + 1];
  }
  for (int k = 0; k < n; ++k) segStart[k + 1] += segStart[k];
  std::vector<OnSeg> onSeg(2 * pairs.size());
  std::vector<int> fill;
  platform::ReserveLarge(fill, n);
  fill.assign(segStart.begin(), segStart.end() - 1);
  std::vector<std::pair<double, double>> point(pairs.size());
  for (std::size_t q = 0; q < pairs.size(); ++q) {
    const int i = pairs[q].first, k = pairs[q].second;
    const CrossParam ti = offsetcore::CrossingParameter(a[i], b(i), a[k], b(k));
    const CrossParam tk = offsetcore::CrossingParameter(a[k], b(k), a[i], b(i));
    onSeg[fill[i]++] = {ti, static_cast<int>(q), 0};
    onSeg[fill[k]++] = {tk, static_cast<int>(q), 1};
    const long double t = static_cast<long double>(ti.num) / static_cast<long double>(ti.den);
    const CSuperAray& p0 = vertices[i];
    const CSuperAray& p1 = vertices[i + 1];
    point[q] = {static_cast<double>(p0.x + t * (static_cast<long double>(p1.x) - p0.x)),
                static_cast<double>(p0.y + t * (static_cast<long double>(p1.y) - p0.y))};
  }
  for (int k = 0; k < n; ++k)
    if (segStart[k + 1] - segStart[k] > 1)
      std::stable_sort(onSeg.begin() + segStart[k], onSeg.begin() + segStart[k + 1],
                       [](const OnSeg& p, const OnSeg& q) { return offsetcore::CompareParams(p.t, q.t) < 0; });

  // The split copy is the outline with, on every segment, its crossings
  // and a plain point between two crossings of one segment. It is built in
  // place from the back, each vertex moving up by what is inserted before
  // it, so that a consumed outline never exists twice.
  std::vector<int>().swap(fill);
  std::size_t total = n;
  for (int e = 0; e < n; ++e) {
    const int on = segStart[e + 1] - segStart[e];
    if (on > 0) total += 2 * on - 1;
  }
  std::vector<CSuperAray>& w = out.vertices;
  if (consume) {
    w = std::move(vertices);
    vertices.clear();
  } else {
    w.clear();
    platform::ReserveLarge(w, total);
    w.assign(vertices.begin(), vertices.end());
  }
  const CSuperAray lastVertex = w[n - 1];
  w.resize(total);
  const int firstCrossingId = nextId;
  nextId += segStart[n];
  std::size_t to = total;
  for (int e = n - 1; e >= 0; --e) {
    const CSuperAray here = w[e];
    const int first = segStart[e], last = segStart[e + 1];
    for (int r = last - 1; r >= first; --r) {
      const OnSeg& o = onSeg[r];
      const int i = pairs[o.pair].first, k = pairs[o.pair].second;
      const int other = o.side == 0 ? k : i;
      CSuperAray c = here;
      c.x = point[o.pair].first;
      c.y = point[o.pair].second;
      c.isCrossing = 1;
      c.isUsed = 0;
      c.id = firstCrossingId + r;
      c.idKind = kIdPlain;
      c.origin = 1;
      c.crossTurn = static_cast<signed char>(offsetcore::Sign(offsetcore::CrossDir(a[other], b(other), a[e], b(e))));
      w[--to] = std::move(c);
      if (r > first) {
        // A plain point between this crossing and the one before it.
        const OnSeg& before = onSeg[r - 1];
        CSuperAray m = lastVertex;
        m.x = (point[before.pair].first + point[o.pair].first) / 2;
        m.y = (point[before.pair].second + point[o.pair].second) / 2;
        m.isCrossing = 0;
        m.isUsed = 0;
        m.id = firstCrossingId + r - 1;
        m.idKind = kIdPlain;
        m.origin = 2;
        m.crossTurn = 0;
        w[--to] = std::move(m);
      }
    }
    CSuperAray v = here;
    v.isCrossing = 0;
    v.isUsed = 0;
    v.origin = 0;
    v.crossTurn = 0;
    w[--to] = std::move(v);
  }
  return static_cast<int>(pairs.size());
}

int DoubleChemin::PrevIndex(int i) const { return i <= 0 ? Count() - 1 : i - 1; }
int DoubleChemin::NextIndex(int i) const { return i + 1 == Count() ? 0 : i + 1; }

bool DoubleChemin::HasNoRepeatedVertex() const {
  double px = 0, py = 0;
  for (const CSuperAray& v : vertices) {
    if (v.x == px && v.y == py) return false;
    px = v.x;
    py = v.y;
  }
  return true;
}

namespace {

// The simple-loop walk over a split outline, with the twin of each crossing
// found through a table of points instead of a scan.
void WalkSimpleLoop(const DoubleChemin& split, DoubleChemin& loop, bool bounded) {
  const int n = split.Count();
  loop.vertices.clear();
  if (n == 0) return;
  std::unordered_map<PointKey, std::vector<int>, PointHash> at;
  for (int i = 0; i < n; ++i)
    if (split.vertices[i].isCrossing) at[{split.vertices[i].x, split.vertices[i].y}].push_back(i);
  auto twin = [&](int q) {
    const auto it = at.find({split.vertices[q].x, split.vertices[q].y});
    if (it == at.end()) return q;
    for (int j : it->second)
      if (j != q) return j;
    return q;
  };
  std::vector<char> used(n, 0);
  auto usedAt = [&](int j) { return j >= 0 && j < n && used[j]; };
  loop.vertices.push_back(split.vertices[0]);
  int q = 1, s = 1, m = 1;
  bool turned = false;
  long taken = 1;
  const long bound = static_cast<long>(n) + 1;  // every walk ends
  for (;;) {
    if (q < 0 || q >= n) break;
    const CSuperAray& v = split.vertices[q];
    loop.vertices.push_back(v);
    used[q] = 1;
    ++taken;
    if (v.isCrossing) {
      const int D = twin(q);
      const bool before = usedAt(D - 1), after = usedAt(D + 1);
      if (!(before && after)) {
        if (!before && !after) {
          // Turn rule: compare the other branch with the one being walked.
          const double px = v.x, py = v.y;
          const int ai = (D - 1 >= 0 && split.vertices[D - 1].isCrossing && D - 2 >= 0) ? D - 2 : std::max(D - 1, 0);
          const int bi = (D + 1 < n && split.vertices[D + 1].isCrossing && D + 2 < n - 1) ? D + 2 : std::min(D + 1, n - 1);
          const CSuperAray& A = split.vertices[ai];
          const CSuperAray& B = split.vertices[bi];
          const double dA = std::fabs(A.x - px) + std::fabs(A.y - py), dB = std::fabs(B.x - px) + std::fabs(B.y - py);
          double back, fwd;
          if (dB < dA) {
            back = SCalcul::GetVectorAngle(px, py, A.x, A.y);
            fwd = back + M_PI;
          } else {
            fwd = SCalcul::GetVectorAngle(px, py, B.x, B.y);
            back = fwd + M_PI;
          }
          if (back >= 2 * M_PI) back -= 2 * M_PI;
          if (fwd >= 2 * M_PI) fwd -= 2 * M_PI;
          const CSuperAray& u0 = split.vertices[std::max(q - 1, 0)];
          const CSuperAray& u1 = split.vertices[std::min(q + 1, n - 1)];
          const double cur = SCalcul::GetVectorAngle(u0.x, u0.y, u1.x, u1.y);
          back -= cur;
          fwd -= cur;
          if (back < 0) back += 2 * M_PI;
          if (fwd < 0) fwd += 2 * M_PI;
          if (back > fwd) {
            s = m;
            turned = true;
          } else if (turned) {
            s = -m;
          } else {
            m = -1;
            s = 1;
          }
        } else if (before) {
          s = 1;
          turned = true;
        } else if (turned) {
          s = -m;
        } else {
          m = -1;
          s = 1;
        }
        q = D;
      }
    }
    q += s;
    if (q == n - 1 || q < 0 || (bounded && taken > bound) || taken > bound) break;
  }
  if (q >= 1 && q <= n - 1) loop.vertices.push_back(split.vertices[q]);
}

}  // namespace

void DoubleChemin::TraceSimpleLoop(EPathArray& results) {
  DoubleChemin loop;
  WalkSimpleLoop(*this, loop, true);
  loop.CopySegmentInfo(*this);
  loop.resultFlag = resultFlag;
  loop.AppendResultPath(results, 0);
}

void DoubleChemin::TraceSimpleLoopOutline(std::vector<DoubleChemin>& results) {
  DoubleChemin loop;
  WalkSimpleLoop(*this, loop, true);
  DoubleChemin copy;
  copy.vertices = loop.vertices;
  results.push_back(std::move(copy));
}

int DoubleChemin::MakeSimplePath(EPathArray& results) {
  nextId = loadEndId;
  DoubleChemin split;
  if (SplitAtSelfIntersections(split) == 0) return 0;
  split.CopySegmentInfo(*this);
  split.TraceSimpleLoop(results);
  return 1;
}

int DoubleChemin::MakeSimpleOutline(std::vector<DoubleChemin>& results) {
  nextId = loadEndId;
  DoubleChemin split;
  if (SplitAtSelfIntersections(split) == 0) return 0;
  split.TraceSimpleLoopOutline(results);
  return 1;
}
