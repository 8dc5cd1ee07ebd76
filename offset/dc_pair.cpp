// Two outlines, or an outline and a straight cut: crossing vertices put into
// both, joins at crossings, the union of two outlines by their outside
// stretches, chaining of open pieces, clipping to a rectangle and an
// even-odd point test.
#include <algorithm>
#include <cmath>

#include "geometry/scalcul.h"
#include "offset/crossings.h"
#include "offset/double_chemin.h"
#include "offset/exact.h"

namespace {

// Adds the two axis gaps and tests strictly: points 1 apart in x and 1 apart in y give 2 and fail
// a tol of 2.
bool Near(const CSuperAray& a, const CSuperAray& b, double tol) {
  return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) < tol;
}

}  // namespace

// Puts a vertex into each edge that the segment crosses and returns how many. The new list is
// built aside, so the loop reads unchanged edges; each crossing copies the fields of the edge's
// start but takes a fresh plain id.
int DoubleChemin::InsertSegmentCrossings(int x1, int y1, int x2, int y2) {
  int inserted = 0;
  std::vector<CSuperAray> out;
  out.reserve(vertices.size() + 8);
  const double lx = std::min(x1, x2), hx = std::max(x1, x2), ly = std::min(y1, y2), hy = std::max(y1, y2);
  for (int i = 0; i < Count(); ++i) {
    out.push_back(vertices[i]);
    if (i + 1 >= Count()) break;
    const CSuperAray& a = vertices[i];
    const CSuperAray& b = vertices[i + 1];
    if ((lx > std::max(a.x, b.x)) || (hx < std::min(a.x, b.x)) || (ly > std::max(a.y, b.y)) ||
        (hy < std::min(a.y, b.y)))
      continue;
    double x, y;
    if (SCalcul::IntersectSegments(a.x, a.y, b.x, b.y, x1, y1, x2, y2, &x, &y) != 1) continue;
    CSuperAray c = a;
    c.x = x;
    c.y = y;
    c.isCrossing = 1;
    c.id = nextId++;
    c.idKind = kIdPlain;
    out.push_back(c);
    ++inserted;
  }
  vertices.swap(out);
  return inserted;
}

// Links both outlines into one run and returns to the own start. Closed runs A0 A1 A0 and B0 B1 B0
// give A0 A1 A0 B0 B1 B0 A0. Either outline may be left rotated.
void DoubleChemin::JoinAtFirstCrossings(DoubleChemin& out, DoubleChemin& other) {
  const int a = FindFirstCrossing();
  if (a > 0) RotateStartTo(a);
  const int b = other.FindFirstCrossing();
  if (b > 0) other.RotateStartTo(b);
  // Built apart from out, so out may be one of the two outlines.
  DoubleChemin joined;
  joined.vertices = vertices;
  if (!other.vertices.empty()) {
    CSuperAray first = other.vertices[0];
    first.id = nextId++;
    first.idKind = kIdPlain;
    joined.vertices.push_back(first);
    joined.vertices.insert(joined.vertices.end(), other.vertices.begin() + 1, other.vertices.end());
  }
  if (!vertices.empty()) {
    CSuperAray back = vertices[0];
    back.id = nextId++;
    back.idKind = kIdPlain;
    joined.vertices.push_back(back);
  }
  out = joined;
}

// Returns 1 when crossings were put into both outlines, else 0 with both unchanged. The rectangle
// limits only this outline's edges, so it must cover the other outline if no crossing is to be
// missed.
int DoubleChemin::InsertMutualCrossings(DoubleChemin& other, int left, int top, int right, int bottom) {
  const int n1 = Count(), n2 = other.Count();
  if (n1 < 2 || n2 < 2) return 0;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  double maxAbs = 0;
  for (const auto* d : {this, &other})
    for (const CSuperAray& v : d->vertices) maxAbs = std::max({maxAbs, std::fabs(v.x), std::fabs(v.y)});
  const offsetcore::FixedFrame frame(maxAbs);
  std::vector<offsetcore::FPoint> a, b;
  // The lists a, b, index and owner run in step. index is needed because skipped edges make list
  // positions and edge numbers differ; owner is 0 for this outline and 1 for the other.
  std::vector<int> index, owner;
  for (int i = 0; i + 1 < n1; ++i) {
    const CSuperAray& p = vertices[i];
    const CSuperAray& q = vertices[i + 1];
    if ((p.x < left && q.x < left) || (p.x > right && q.x > right) || (p.y < top && q.y < top) ||
        (p.y > bottom && q.y > bottom))
      continue;
    a.push_back(frame.Map(p.x, p.y));
    b.push_back(frame.Map(q.x, q.y));
    index.push_back(i);
    owner.push_back(0);
  }
  for (int j = 0; j + 1 < n2; ++j) {
    a.push_back(frame.Map(other.vertices[j].x, other.vertices[j].y));
    b.push_back(frame.Map(other.vertices[j + 1].x, other.vertices[j + 1].y));
    index.push_back(j);
    owner.push_back(1);
  }
  // Pairs from one outline are ruled out, as the code below takes one edge from each.
  const auto found = offsetcore::FindCrossings(a, b, [&](int i, int j) { return owner[i] == owner[j]; });
  if (found.crossings.empty()) return 0;
  struct At {
    offsetcore::CrossParam t;
    double x, y;
  };
  std::vector<std::vector<At>> on1(n1), on2(n2);
  for (const auto& c : found.crossings) {
    const int i = owner[c.first] == 0 ? c.first : c.second;
    const int j = owner[c.first] == 0 ? c.second : c.first;
    const auto ti = offsetcore::CrossingParameter(a[i], b[i], a[j], b[j]);
    const auto tj = offsetcore::CrossingParameter(a[j], b[j], a[i], b[i]);
    const CSuperAray& p = vertices[index[i]];
    const CSuperAray& q = vertices[index[i] + 1];
    const long double t = static_cast<long double>(ti.num) / static_cast<long double>(ti.den);
    // The point is worked out once, in the original coordinates of this outline's edge, and given
    // to both outlines, so the two new vertices match exactly. From x 100 to 200 with t 3/4 it
    // lies at 175.
    const double x = static_cast<double>(p.x + t * (static_cast<long double>(q.x) - p.x));
    const double y = static_cast<double>(p.y + t * (static_cast<long double>(q.y) - p.y));
    on1[index[i]].push_back({ti, x, y});
    on2[index[j]].push_back({tj, x, y});
  }
  // An edge may be crossed several times, so its crossings are sorted along it before they are
  // merged in. Each takes its other fields from the vertex that ends the edge.
  auto rebuild = [](std::vector<CSuperAray>& v, std::vector<std::vector<At>>& on) {
    std::vector<CSuperAray> out;
    out.reserve(v.size() + on.size());
    for (std::size_t k = 0; k < v.size(); ++k) {
      out.push_back(v[k]);
      auto& list = on[k];
      if (list.empty() || k + 1 >= v.size()) continue;
      std::stable_sort(list.begin(), list.end(),
                       [](const At& p, const At& q) { return offsetcore::CompareParams(p.t, q.t) < 0; });
      for (const At& at : list) {
        CSuperAray c = v[k + 1];
        c.x = at.x;
        c.y = at.y;
        c.isCrossing = 1;
        c.mark = 1;
        out.push_back(c);
      }
    }
    v.swap(out);
  };
  rebuild(vertices, on1);
  rebuild(other.vertices, on2);
  return 1;
}

// Collects the stretches of each outline outside the other and chains them into loops. For squares
// 0..10 and 5..15 the first, begun at (0,0), gives (0,0) (10,0) (10,5) and (5,10) (0,10) (0,0).
// Both outlines keep the inserted crossings, and out is added to, not cleared.
int DoubleChemin::UniteWith(DoubleChemin& other, std::vector<DoubleChemin>& out, int keepInner) {
  other.ComputeBounds();
  const CRect ob = other.bounds;
  if (InsertMutualCrossings(other, ob.left, ob.top, ob.right, ob.bottom)) {
    std::vector<DoubleChemin> pieces;
    auto walk = [&](const DoubleChemin& self, const DoubleChemin& against) {
      if (self.vertices.empty()) return;
      // One point test settles the state of the first vertex; after that each flagged vertex flips
      // it, so isCrossing must mark nothing but crossings with the other outline.
      bool inside = against.ContainsPointD(self.vertices[0].x, self.vertices[0].y) != 0;
      DoubleChemin run;
      for (const CSuperAray& v : self.vertices) {
        if (inside) {
          if (v.isCrossing) {
            // The crossing that ends the inside part also starts the next piece, so pieces of the
            // two outlines meet at shared points.
            run.vertices.assign(1, v);
            inside = false;
          }
          continue;
        }
        run.vertices.push_back(v);
        if (v.isCrossing) {
          inside = true;
          if (run.vertices.size() > 1) pieces.push_back(run);
          run.vertices.clear();
        }
      }
      if (run.vertices.size() > 1) pieces.push_back(run);
    };
    walk(*this, other);
    walk(other, *this);
    if (pieces.size() >= 2) {
      std::vector<DoubleChemin> loops;
      while (pieces.size() >= 2) {
        DoubleChemin loop;
        if (ChainPieces(pieces, loop)) loops.push_back(loop);
        // ChainPieces gathers its loop in pieces[0], so that entry goes whether or not the loop
        // closed, and the count falls each round.
        if (!pieces.empty()) pieces.erase(pieces.begin());
      }
      out.insert(out.end(), loops.begin(), loops.end());
    } else {
      out.insert(out.end(), pieces.begin(), pieces.end());
    }
    return 1;
  }
  // Without crossings, one vertex tells whether a whole outline lies in the other. The outer one
  // is added, the inner one just with keepInner; outlines that lie apart add nothing.
  if (!vertices.empty() && other.ContainsPointD(vertices[0].x, vertices[0].y)) {
    out.push_back(other);
    if (keepInner) out.push_back(*this);
  } else if (!other.vertices.empty() && ContainsPointD(other.vertices[0].x, other.vertices[0].y)) {
    out.push_back(*this);
    if (keepInner) out.push_back(other);
  }
  return 1;
}

// Grows pieces[0] with pieces that have an end near one of its own until it is closed, then copies
// it to out. On false, pieces[0] still holds what was joined so far.
bool DoubleChemin::ChainPieces(std::vector<DoubleChemin>& pieces, DoubleChemin& out) {
  // Each join removes a piece, so the search ends.
  while (!pieces.empty()) {
    // This reference survives the erase below, because found is at least 1 and elements before the
    // erased one stay in place.
    DoubleChemin& P = pieces[0];
    if (P.IsClosedLoop()) {
      out = P;
      return true;
    }
    if (P.vertices.empty()) return false;
    std::size_t found = 0;
    for (std::size_t k = 1; k < pieces.size() && !found; ++k) {
      const DoubleChemin& Q = pieces[k];
      if (Q.vertices.empty()) continue;
      for (const CSuperAray* q : {&Q.vertices.front(), &Q.vertices.back()})
        if (Near(*q, P.vertices.front(), 2) || Near(*q, P.vertices.back(), 2)) {
          found = k;
          break;
        }
    }
    if (!found) return false;
    if (!JoinOpenPieces(P, pieces[found])) return false;
    pieces.erase(pieces.begin() + static_cast<long>(found));
  }
  return false;
}

// Turns or swaps the pieces so that their shared point falls between them, and leaves the result
// in first. With first 1 2 3 and second 1 8 9 the starts meet, so first becomes 3 2 1 8 9. second
// may be changed on the way.
bool DoubleChemin::JoinOpenPieces(DoubleChemin& first, DoubleChemin& second) {
  if (first.vertices.empty() || second.vertices.empty()) return false;
  const CSuperAray A = first.vertices.front(), B = first.vertices.back();
  const CSuperAray C = second.vertices.front(), D = second.vertices.back();
  // The first vertex of the added part is the shared point, which the other part already ends
  // with.
  auto appendTail = [](std::vector<CSuperAray>& to, const std::vector<CSuperAray>& from) {
    to.insert(to.end(), from.begin() + 1, from.end());
  };
  if (Near(A, C, 3)) {
    first.ReverseVertices();
    appendTail(first.vertices, second.vertices);
  } else if (Near(A, D, 3)) {
    appendTail(second.vertices, first.vertices);
    first.vertices = second.vertices;
  } else if (Near(B, C, 3)) {
    appendTail(first.vertices, second.vertices);
  } else if (Near(B, D, 3)) {
    second.ReverseVertices();
    appendTail(first.vertices, second.vertices);
  } else {
    return false;
  }
  return true;
}

void DoubleChemin::ReverseVertices() { std::reverse(vertices.begin(), vertices.end()); }

// Adds the parts within the rectangle to out as open pieces, or the whole outline when its bounds
// fit inside. bounds must be current on entry; the result is 1 even when nothing was added.
int DoubleChemin::ClipToRect(int left, int top, int right, int bottom, std::vector<DoubleChemin>& out, int closed) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  CRect b = bounds;
  if (b.left > b.right) std::swap(b.left, b.right);
  if (b.top > b.bottom) std::swap(b.top, b.bottom);
  PerturbVertices();
  if (right < b.left || left > b.right || bottom < b.top || top > b.bottom) return 1;
  if (left <= b.left && right >= b.right && top <= b.top && bottom >= b.bottom) {
    DoubleChemin whole;
    whole.vertices = vertices;
    whole.nextId = nextId;
    if (closed) whole.CloseLoop();
    out.push_back(whole);
    return 1;
  }
  auto inRect = [&](const CSuperAray& v) { return v.x >= left && v.x <= right && v.y >= top && v.y <= bottom; };
  const double sides[4][4] = {{static_cast<double>(left), static_cast<double>(top), static_cast<double>(left),
                               static_cast<double>(bottom)},
                              {static_cast<double>(left), static_cast<double>(bottom), static_cast<double>(right),
                               static_cast<double>(bottom)},
                              {static_cast<double>(right), static_cast<double>(bottom), static_cast<double>(right),
                               static_cast<double>(top)},
                              {static_cast<double>(right), static_cast<double>(top), static_cast<double>(left),
                               static_cast<double>(top)}};
  std::vector<DoubleChemin> pieces;
  DoubleChemin run;
  bool inside = !vertices.empty() && inRect(vertices[0]);
  if (inside) run.vertices.push_back(vertices[0]);
  for (int d = 0; d + 1 < Count(); ++d) {
    const CSuperAray& p = vertices[d];
    const CSuperAray& q = vertices[d + 1];
    // An edge may cross two sides: from (-5,5) to (15,5) with a rectangle 0..10, the left side
    // starts a run at (0,5), the right side ends it at (10,5), and the two points form a piece.
    for (const auto& s : sides) {
      double x, y;
      if (SCalcul::IntersectSegments(p.x, p.y, q.x, q.y, s[0], s[1], s[2], s[3], &x, &y) != 1) continue;
      CSuperAray c = q;
      c.x = x;
      c.y = y;
      // On leaving the rectangle this is the last point of the piece; on entering, the run it
      // joins is discarded by the assign below.
      run.vertices.push_back(c);
      if (inside) pieces.push_back(run);
      run.vertices.assign(1, c);
      inside = !inside;
    }
    if (inside) run.vertices.push_back(q);
  }
  if (inside && run.vertices.size() >= 2) pieces.push_back(run);
  for (DoubleChemin& piece : pieces) {
    int serial = 0;
    for (std::size_t k = 0; k < piece.vertices.size(); ++k) {
      CSuperAray& v = piece.vertices[k];
      // Numbering starts anew in each piece: firstId for its first vertex, then 0, 1, 2 for later
      // plain ones, while other kinds keep their ids.
      if (k == 0) {
        v.id = firstId;
        v.idKind = kIdPlain;
      } else if (v.IsPlainVertex()) {
        v.id = serial++;
      }
    }
    out.push_back(piece);
  }
  return 1;
}

int DoubleChemin::ContainsPointByRay(double x, double y) const {
  CRect b = bounds;
  if (b.left > b.right) std::swap(b.left, b.right);
  if (b.top > b.bottom) std::swap(b.top, b.bottom);
  const int px = static_cast<int>(x), py = static_cast<int>(y);
  if (!SCalcul::PointInRect(px, py, b.left, b.top, b.right, b.bottom)) return 0;
  // A point within the bounds has no vertex farther to its right than the box width, so the ray
  // ends beyond the outline.
  const double rayEnd = static_cast<double>(b.right - b.left) + 1000.0;
  int count = 0;
  for (int k = 0; k + 1 < Count(); ++k) {
    const double sx = vertices[k].x - x, sy = vertices[k].y - y;
    const double ex = vertices[k + 1].x - x, ey = vertices[k + 1].y - y;
    if (sx < 0 && ex < 0) continue;
    // An end exactly on the ray counts as not negative, so where the outline passes through it at
    // a vertex, one of the two edges is counted, not both.
    if ((sy < 0) == (ey < 0)) continue;
    double ix, iy;
    if (SCalcul::IntersectSegments(sx, sy, ex, ey, 0.0, 0.0, rayEnd, 0.0, &ix, &iy) == 1) ++count;
  }
  return count & 1;
}
