// The working outline: construction, copies, counters and the small
// operations on its vertex list.
#include <algorithm>
#include <climits>

#include "offset/double_chemin.h"
#include "offset/edge_index.h"

// Holds the vertex list of one outline with the basic operations on it: copying, closing, bounds,
// moving the start and pairing crossings by position. A closed outline repeats its first vertex as
// its last, and two vertices coincide only when their coordinates are exactly equal. Vertices
// added here take their ids from the running nextId. ProbeScope lends an outline a segment index
// for as long as the scope lives.
DoubleChemin::DoubleChemin() = default;

// scratch, segments and probeIndex are not in the list, so a copy starts with their defaults;
// CopySegmentInfo brings the segments over when they are wanted.
DoubleChemin::DoubleChemin(const DoubleChemin& o)
    : distance(o.distance),
      loadEndId(o.loadEndId),
      extrusionFlag(o.extrusionFlag),
      bounds(o.bounds),
      resultFlag(o.resultFlag),
      orientation(o.orientation),
      firstId(o.firstId),
      nextId(o.nextId),
      nextArcId(o.nextArcId),
      nextBezierId(o.nextBezierId),
      sourceKinds(o.sourceKinds),
      crossings(o.crossings),
      vertices(o.vertices),
      nodeRecords(o.nodeRecords) {}

DoubleChemin& DoubleChemin::operator=(const DoubleChemin& o) {
  if (this == &o) return *this;
  // Building the copy first leaves this outline as it was if an allocation throws.
  DoubleChemin copy(o);
  *this = std::move(copy);
  return *this;
}

DoubleChemin::DoubleChemin(DoubleChemin&&) noexcept = default;
DoubleChemin& DoubleChemin::operator=(DoubleChemin&&) noexcept = default;

DoubleChemin::~DoubleChemin() = default;

DoubleChemin* DoubleChemin::Clone() const {
  auto* c = new DoubleChemin(*this);
  c->orientation = 0;
  c->extrusionFlag = 0;
  return c;
}

void DoubleChemin::Clear() {
  vertices.clear();
  scratch.clear();
  segments.clear();
}

void DoubleChemin::ComputeBounds() {
  // An empty list leaves this inverted rectangle as the bounds. The casts below cut towards zero,
  // so 10.9 counts as 10 and -3.7 as -3.
  int l = INT_MAX, t = INT_MAX, r = INT_MIN, b = INT_MIN;
  for (const CSuperAray& v : vertices) {
    l = std::min(l, static_cast<int>(v.x));
    r = std::max(r, static_cast<int>(v.x));
    t = std::min(t, static_cast<int>(v.y));
    b = std::max(b, static_cast<int>(v.y));
  }
  bounds.left = l;
  bounds.top = t;
  bounds.right = r;
  bounds.bottom = b;
}

bool DoubleChemin::IsClosedLoop() const {
  return vertices.size() >= 2 && vertices.back().x == vertices.front().x && vertices.back().y == vertices.front().y;
}

bool DoubleChemin::CloseLoop() {
  if (vertices.size() < 2 || IsClosedLoop()) return false;
  CSuperAray v = vertices.front();
  v.id = nextId++;
  v.idKind = kIdPlain;
  vertices.push_back(v);
  return true;
}

void DoubleChemin::CopySegmentInfo(const DoubleChemin& other) {
  if (&other == this) return;
  segments = other.segments;
  orientation = other.orientation;
}

// 0 is returned for no match and for a k out of range, as well as for a match at index 0.
int DoubleChemin::FindSamePoint(int k) const {
  if (k < 0 || k >= Count()) return 0;
  const CSuperAray& p = vertices[k];
  for (int i = 0; i < Count(); ++i)
    if (i != k && vertices[i].x == p.x && vertices[i].y == p.y) return i;
  return 0;
}

int DoubleChemin::FindFirstCrossing() const {
  for (int i = 0; i < Count(); ++i)
    if (vertices[i].isCrossing) return i;
  return -1;
}

int DoubleChemin::FindCrossingTwin(int k) const {
  if (k < 0 || k >= Count()) return k;
  const CSuperAray& p = vertices[k];
  // The last entry is left out because in a closed list it is only the repeat of the first.
  // Matches after k win over earlier ones.
  for (int i = k + 1; i < Count() - 1; ++i)
    if (vertices[i].x == p.x && vertices[i].y == p.y) return i;
  for (int i = 0; i < k; ++i)
    if (vertices[i].x == p.x && vertices[i].y == p.y) return i;
  return k;
}

int DoubleChemin::CountCrossingsBetween(int a, int b) const {
  const int lo = std::min(a, b), hi = std::max(a, b);
  if (hi - 1 > Count() - 1) return 0;
  int n = 0;
  for (int i = std::max(lo + 1, 0); i < hi; ++i)
    if (vertices[i].isCrossing) ++n;
  return n;
}

int DoubleChemin::CountReversalsBetween(int a, int b) const {
  if (a > b) std::swap(a, b);
  const int n = Count();
  if (a + 1 >= 0 && a + 1 < n && vertices[a + 1].isReversal) return 2;
  if (b - 1 >= 0 && b - 1 < n && vertices[b - 1].isReversal) return 2;
  int count = 0;
  for (int i = a + 1; i < b - 1 && i >= 0 && i < n;) {
    if (vertices[i].isCrossing) {
      // A crossing whose twin lies ahead encloses a loop, and the count goes on behind it: a
      // crossing at 5 with its twin at 9 continues at 10. An earlier twin ends the count with 2.
      const int j = FindSamePoint(i);
      if (j < i) return 2;
      i = j + 1;
      continue;
    }
    if (vertices[i].isReversal) ++count;
    ++i;
  }
  return count;
}

bool DoubleChemin::NextCrossingLink(int& pos, int& limit) const {
  for (int i = pos + 1; i < limit && i < Count(); ++i) {
    if (vertices[i].isCrossing) {
      // Narrowing the limit to the twin makes the next call look inside the loop just found. With
      // no twin, or one before pos, the next call returns false.
      limit = FindCrossingTwin(i);
      pos = i;
      return true;
    }
  }
  return false;
}

int DoubleChemin::FindTopVertex() const {
  int best = 0;
  double top = -2147483648.0, tie = 2147483647.0;
  for (int i = 0; i < Count(); ++i) {
    const CSuperAray& v = vertices[i];
    if (v.y > top) {
      best = i;
      top = v.y;
    } else if (v.y == top && v.x < tie) {
      best = i;
      tie = v.x;
    }
  }
  return best;
}

void DoubleChemin::RotateStartTo(int k) {
  scratch.clear();
  const int n = Count();
  if (k <= 0 || k > n - 1) return;
  // The closed list v0 .. v(n-1) (v(n-1) repeating v0) becomes
  // vk .. v(n-1), v1 .. vk, in place. The used flags stay with the positions.
  std::vector<signed char> used;
  for (int i = 0; i < n; ++i)
    if (vertices[i].isUsed) {
      used.resize(n);
      for (int j = 0; j < n; ++j) used[j] = vertices[j].isUsed;
      break;
    }
  const auto b = vertices.begin();
  // With n = 5 and k = 2, v0 v1 v2 v3 v4 ends as v2 v3 v4 v1 v2: v4 stands in for the v0 it
  // repeats, and the new start is repeated at the end.
  std::rotate(b, b + k, b + n);             // vk .. v(n-1), v0, v1 .. v(k-1)
  std::rotate(b + (n - k), b + (n - k) + 1, b + n);  // vk .. v(n-1), v1 .. v(k-1), v0
  vertices[n - 1] = vertices[0];            // ... v(k-1), vk
  // With no flag set the moved records carry none (the copy at the end
  // starts unused).
  if (!used.empty())
    for (int i = 0; i < n; ++i) vertices[i].isUsed = used[i];
}

void CopyVertexArray(std::vector<CSuperAray>& to, const std::vector<CSuperAray>& from) {
  if (&to == &from) return;
  const std::size_t keep = std::min(to.size(), from.size());
  to.resize(from.size());
  for (std::size_t i = 0; i < from.size(); ++i) {
    if (i < keep) {
      to[i] = from[i];
    } else {
      to[i] = from[i];
      to[i].isUsed = 0;
    }
  }
}

ProbeScope::ProbeScope(const DoubleChemin& outline) : outline_(outline), previous_(outline.probeIndex) {
  const int n = outline.Count();
  std::vector<double> x0, y0, x1, y1;
  x0.reserve(n);
  y0.reserve(n);
  x1.reserve(n);
  y1.reserve(n);
  for (int k = 0; k + 1 < n; ++k) {
    x0.push_back(outline.vertices[k].x);
    y0.push_back(outline.vertices[k].y);
    x1.push_back(outline.vertices[k + 1].x);
    y1.push_back(outline.vertices[k + 1].y);
  }
  // The index is built from the coordinates as they are now, entry k being the segment from vertex
  // k to k + 1, so it does not follow vertices moved while the scope is alive.
  index_ = std::make_unique<offsetcore::SegmentBands>();
  index_->Build(x0, y0, x1, y1);
  outline_.probeIndex = index_.get();
}

// Restoring the earlier pointer lets scopes nest, provided they end in reverse order; the outline
// must outlive the scope.
ProbeScope::~ProbeScope() { outline_.probeIndex = previous_; }
