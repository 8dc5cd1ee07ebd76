/*
 * Cuts a segment against a linked list of contours, each a closed ring of edges, and records where
 * they meet as sorted points. AddContour builds the rings; ClipSegment walks the list, settles on
 * one contour by its bounding box and hands it to CrossContour, which IsPointInside also uses with
 * a ray and an array of its own. A segment that reaches no contour leaves the former crossings in
 * place, so ClearCrossings has to come before each cut to tell the two apart.
 */
#include "geometry/clippoly.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {
template <typename T>
T* Allocate(std::size_t n) {
  void* p = std::calloc(n, sizeof(T));
  if (!p) throw std::bad_alloc();
  return static_cast<T*>(p);
}

// The first edge is freed last, because the loop recognises the end of the ring by its address.
void FreeEdges(ClipPoly::Edge* first) {
  if (!first) return;
  ClipPoly::Edge* e = first->next;
  while (e && e != first) {
    ClipPoly::Edge* n = e->next;
    std::free(e);
    e = n;
  }
  std::free(first);
}

void Append(ClipPoly::Crossing** array, int* count, int* capacity, int x, int y, int kind) {
  if (*count >= *capacity) {
    const int newCapacity = *capacity < 2 ? 2 : *capacity * 2;
    // The result goes to p first, so on failure the caller still owns the old block.
    void* p = std::realloc(*array, static_cast<std::size_t>(newCapacity) * sizeof(ClipPoly::Crossing));
    if (!p) throw std::bad_alloc();
    *array = static_cast<ClipPoly::Crossing*>(p);
    *capacity = newCapacity;
  }
  (*array)[*count] = ClipPoly::Crossing{x, y, static_cast<std::int16_t>(kind)};
  ++*count;
}
}  // namespace

ClipPoly::ClipPoly() = default;

ClipPoly::ClipPoly(int m) : mode(m) {}

ClipPoly::~ClipPoly() {
  std::free(crossings);
  crossings = nullptr;
  crossingCount = 0;
  while (contours) {
    Contour* next = contours->next;
    FreeEdges(contours->edges);
    std::free(contours);
    contours = next;
  }
}

void ClipPoly::ClearCrossings() {
  std::free(crossings);
  crossings = nullptr;
  crossingCount = 0;
}

// The new contour goes to the end of the list, whose order decides which contour a segment is cut
// against. Vertices are truncated toward zero, while the bounding box keeps the untruncated
// values. Fewer than two points add nothing and give null.
ClipPoly::Edge* ClipPoly::AddContour(const double* xs, const double* ys, int n, std::int16_t key, int kind) {
  if (n < 2) return nullptr;
  Contour* c = Allocate<Contour>(1);
  c->key = key;
  c->flags = static_cast<std::int16_t>(1 | (kind != 1 ? 2 : 0));
  if (!contours) {
    contours = c;
  } else {
    Contour* last = contours;
    while (last->next) last = last->next;
    last->next = c;
  }
  Edge* first = Allocate<Edge>(1);
  first->x1 = static_cast<int>(xs[0]);
  first->y1 = static_cast<int>(ys[0]);
  first->x2 = static_cast<int>(xs[1]);
  first->y2 = static_cast<int>(ys[1]);
  first->prev = first->next = first;
  c->edges = first;
  Edge* cur = first;
  for (int i = 1; i < n; ++i) {
    const int j = (i == n - 1) ? 0 : i + 1;
    const double lhs = (static_cast<double>(cur->y2) - cur->y1) * (xs[j] - cur->x2);
    const double rhs = (static_cast<double>(cur->x2) - cur->x1) * (ys[j] - cur->y2);
    // Equal products mean the next point lies on the current edge's line, so that edge is moved on
    // to it: (0,0), (5,0), (10,0) give 0 == 0 and a single edge ending at (10,0).
    if (lhs == rhs) {
      cur->x2 = static_cast<int>(xs[j]);
      cur->y2 = static_cast<int>(ys[j]);
    } else {
      Edge* e = Allocate<Edge>(1);
      e->x1 = cur->x2;
      e->y1 = cur->y2;
      e->x2 = static_cast<int>(xs[j]);
      e->y2 = static_cast<int>(ys[j]);
      e->prev = cur;
      cur->next = e;
      cur = e;
    }
  }
  cur->next = first;
  first->prev = cur;
  c->minX = c->maxX = xs[0];
  c->minY = c->maxY = ys[0];
  for (int i = 1; i < n; ++i) {
    c->minX = std::min(c->minX, xs[i]);
    c->maxX = std::max(c->maxX, xs[i]);
    c->minY = std::min(c->minY, ys[i]);
    c->maxY = std::max(c->maxY, ys[i]);
  }
  return first;
}

ClipPoly::Contour* ClipPoly::FindContour(std::int16_t key) const {
  for (Contour* c = contours; c; c = c->next)
    if (c->key == key) return c;
  return nullptr;
}

// Keys may repeat: link stays put after a removal, so every contour with the key goes, even
// neighbours.
void ClipPoly::RemoveContour(std::int16_t key) {
  Contour** link = &contours;
  while (*link) {
    Contour* c = *link;
    if (c->key == key) {
      *link = c->next;
      FreeEdges(c->edges);
      std::free(c);
    } else {
      link = &c->next;
    }
  }
}

// Returns -1 when a and b lie on opposite sides of the segment's line, 1 when on the same side,
// and 0 when either is on the line.
int ClipPoly::SideTest(int ax, int ay, int bx, int by, const Segment& s) {
  const double dx = static_cast<double>(s.X2) - s.X1, dy = static_cast<double>(s.Y2) - s.Y1;
  const double a = dx * (static_cast<double>(ay) - s.Y1) - dy * (static_cast<double>(ax) - s.X1);
  const double b = dx * (static_cast<double>(by) - s.Y2) - dy * (static_cast<double>(bx) - s.X2);
  if (a == 0 || b == 0) return 0;
  if ((a < 0) != (b < 0)) return -1;
  return 1;
}

// Solves each edge against the segment by cross products: l / d is the position along the edge, m
// / d the one along the segment. For the edge (10,0)-(10,10) and the segment (0,5)-(20,5), d is
// 200 and l and m are 100, so they meet halfway along both, at (10,5).
void ClipPoly::CrossContour(const Contour* contour, const Segment& s, Crossing** array, int* count, int* capacity) {
  const Edge* first = contour->edges;
  if (!first) return;
  const bool vertical = s.X1 == s.X2;
  const bool horizontal = s.Y1 == s.Y2;
  const double SX = static_cast<double>(s.X2) - s.X1, SY = static_cast<double>(s.Y2) - s.Y1;
  const Edge* e = first;
  do {
    const double ex = static_cast<double>(e->x2) - e->x1, ey = static_cast<double>(e->y2) - e->y1;
    const double ox = static_cast<double>(e->x1) - s.X1, oy = static_cast<double>(e->y1) - s.Y1;
    const double d = ey * SX - ex * SY;
    const double l = ox * SY - oy * SX;
    const double m = ox * ey - oy * ex;
    if (d == 0) {
      if (l == 0) {
        // The edge lies along the segment's line.
        const int r = SideTest(e->prev->x1, e->prev->y1, e->next->x2, e->next->y2, s);
        const int es = vertical ? e->y1 : e->x1;
        const int ee = vertical ? e->y2 : e->x2;
        const int emin = std::min(es, ee), emax = std::max(es, ee);
        const int smin = vertical ? std::min(s.Y1, s.Y2) : std::min(s.X1, s.X2);
        const int smax = vertical ? std::max(s.Y1, s.Y2) : std::max(s.X1, s.X2);
        const int minX = es == emin ? e->x1 : e->x2, minY = es == emin ? e->y1 : e->y2;
        const int maxX = es == emax ? e->x1 : e->x2, maxY = es == emax ? e->y1 : e->y2;
        if (r <= 0) {
          if (emin <= smax && smin <= emax) {
            if (smin < emin) Append(array, count, capacity, minX, minY, 1);
            if (emax < smax) Append(array, count, capacity, maxX, maxY, 1);
          }
        } else if (mode != 0) {
          // Both neighbours lie on the same side, so the contour only touches the line here. Edge
          // ends within the segment count as ordinary crossings; a segment strictly inside the
          // edge gets none.
          if (smin <= emin && emax <= smax) {
            Append(array, count, capacity, e->x1, e->y1, 0);
            Append(array, count, capacity, e->x2, e->y2, 0);
          } else if (smin <= emin && emin <= smax && smax <= emax) {
            Append(array, count, capacity, minX, minY, 0);
          } else if (emin <= smin && smin <= emax && emax <= smax) {
            Append(array, count, capacity, maxX, maxY, 0);
          }
        }
      }
    } else {
      const bool meet = d > 0 ? (0 <= l && l <= d && 0 <= m && m <= d) : (d <= l && l <= 0 && d <= m && m <= 0);
      // An edge owns its start but not its end, so a vertex shared by two edges is considered
      // once. Meetings at the segment's own ends are dropped, since ClipAgainstContours has
      // already stored those points.
      if (meet && l != d && m != d && m != 0) {
        bool record = true;
        // At a vertex the contour crosses only if its two edges go to opposite sides; a mere
        // touch, like the tip of a spike, is left out.
        if (l == 0) record = SideTest(e->prev->x1, e->prev->y1, e->x2, e->y2, s) == -1;
        if (record) {
          const double u = l / d;
          const int x = vertical ? s.X1 : static_cast<int>(e->x1 + ex * u);
          const int y = horizontal ? s.Y1 : static_cast<int>(e->y1 + ey * u);
          Append(array, count, capacity, x, y, 0);
        }
      }
    }
    e = e->next;
  } while (e != first);
  // The segment's own ends are sorted along with the rest: cutting from (20,5) to (0,5) leaves
  // (0,5) at index 0.
  if (*count > 1)
    std::stable_sort(*array, *array + *count, [](const Crossing& a, const Crossing& b) {
      return CompareCrossingsXY(&a, &b) < 0;
    });
}

int ClipPoly::IsDisjoint(const Contour* c, const Segment& s) {
  return (std::max(s.X1, s.X2) < c->minX || std::min(s.X1, s.X2) > c->maxX || std::max(s.Y1, s.Y2) < c->minY ||
          std::min(s.Y1, s.Y2) > c->maxY)
             ? 1
             : 0;
}

void ClipPoly::ClipAgainstContours(Contour* c, const Segment& s) {
  for (; c; c = c->next) {
    if (!(c->flags & 1)) continue;
    if (IsDisjoint(c, s)) {
      if (c->flags & 2) return;
      continue;
    }
    int capacity = 2;
    // A caller that did not clear the last result gets it replaced, not leaked.
    Crossing* fresh = Allocate<Crossing>(2);
    // Freed only after the new array exists, so a failed allocation leaves the old result intact.
    std::free(crossings);
    crossings = fresh;
    crossings[0] = Crossing{s.X1, s.Y1, 0};
    crossings[1] = Crossing{s.X2, s.Y2, 0};
    crossingCount = 2;
    CrossContour(c, s, &crossings, &crossingCount, &capacity);
    return;
  }
}

void ClipPoly::ClipSegment(int x1, int y1, int x2, int y2) {
  if (x1 == x2 && y1 == y2) return;
  ClipAgainstContours(contours, Segment{x1, y1, x2, y2});
}

int ClipPoly::IsPointInside(const Contour* contour, int x, int y) {
  if (!contour) return 0;
  const int m = static_cast<int>(contour->minX);
  // Truncation moves a negative minX right by less than one unit, so two units further left is
  // outside the contour: -3.7 becomes -3, then -5.
  const Segment r{m - 2, y, x, y};
  int capacity = 2, count = 0;
  Crossing* array = Allocate<Crossing>(2);
  CrossContour(contour, r, &array, &count, &capacity);
  std::free(array);
  return (count % 2 == 1 && !IsPointOnContour(contour, x, y)) ? 1 : 0;
}

int ClipPoly::IsPointOnContour(const Contour* contour, int x, int y) const {
  if (!contour || !contour->edges) return 0;
  const Edge* first = contour->edges;
  const Edge* e = first;
  do {
    if (x >= std::min(e->x1, e->x2) && x <= std::max(e->x1, e->x2) && y >= std::min(e->y1, e->y2) &&
        y <= std::max(e->y1, e->y2)) {
      // Each factor can need 32 bits plus a sign, so the product can overflow a long long. For the
      // edge (0,0)-(10,20), the point (5,10) gives 50 and 50 and is on it; (5,11) gives 55 and 45
      // and is not.
      const __int128 lhs = static_cast<__int128>(static_cast<long long>(y) - e->y1) * (static_cast<long long>(e->x2) - x);
      const __int128 rhs = static_cast<__int128>(static_cast<long long>(e->y2) - y) * (static_cast<long long>(x) - e->x1);
      if (lhs == rhs) return 1;
    }
    e = e->next;
  } while (e != first);
  return 0;
}

int CompareCrossingsXY(const void* a, const void* b) {
  const auto* p = static_cast<const ClipPoly::Crossing*>(a);
  const auto* q = static_cast<const ClipPoly::Crossing*>(b);
  if (p->x != q->x) return p->x < q->x ? -1 : 1;
  if (p->y != q->y) return p->y < q->y ? -1 : 1;
  return 0;
}

// Elements must begin with two ints, x then y. Comparing rather than subtracting avoids overflow.
int ComparePointsXY(const void* a, const void* b) {
  const int* p = static_cast<const int*>(a);
  const int* q = static_cast<const int*>(b);
  if (p[0] != q[0]) return p[0] < q[0] ? -1 : 1;
  if (p[1] != q[1]) return p[1] < q[1] ? -1 : 1;
  return 0;
}
