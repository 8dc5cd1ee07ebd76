// A path cut along a straight line: the path's nodes with every crossing of
// the line inserted, the crossings sorted along the line, and the closed
// pieces the cut leaves.
#include <algorithm>
#include <cmath>

#include "elements/shape.h"
#include "geometry/scalcul.h"
#include "offset/double_chemin.h"
#include "path/path.h"

namespace {

// Cuts the first contour of a path along a line and rebuilds closed pieces from it. IntersectWith
// must run first: it spreads the path into vertices and sourceKinds and records the hits in
// crossings, sorted by distance from the line's start. BuildCutPieces then walks the nodes and at
// a hit moves along the line to the partner given by that order. isUsed marks what has been
// walked, which shows where another piece can begin.
CSuperAray VertexAt(double x, double y, int crossing) {
  CSuperAray v;
  v.x = x;
  v.y = y;
  v.id = 0;
  v.isCrossing = static_cast<signed char>(crossing);
  return v;
}

}  // namespace

int DoubleChemin::CompareCrossingDistance(const BigPos& a, const BigPos& b, CPoint origin) {
  const double da = SCalcul::DistanceD(origin.x, origin.y, a.x, a.y);
  const double db = SCalcul::DistanceD(origin.x, origin.y, b.x, b.y);
  if (db < da) return 1;
  if (da < db) return -1;
  return 0;
}

// vertices and sourceKinds are appended to, not cleared, so both should be empty on entry, since
// the walk takes entry 0 as the start. A move or line node owns one vertex, a curve or arc three,
// and a hit splits its node into nodes of the same kind.
int DoubleChemin::IntersectWith(EPath* path, int x1, int y1, int x2, int y2) {
  crossings.clear();
  if (path == nullptr || path->m_points.empty()) return 0;
  const std::vector<CPoint>& pts = path->m_points;
  const std::vector<int>& kinds = path->m_kinds;
  const int count = static_cast<int>(pts.size());
  // The line is moved off the grid of whole units; the line nodes' points
  // get a running shift whose step shrinks with the node count so that no
  // point moves by more than 0.05.
  const double lx1 = x1 + 0.0011, ly1 = y1 + 0.0012, lx2 = x2 + 0.0013, ly2 = y2 + 0.0014;
  double s = 0.0015;
  // At most four shifts are added per node, so s stays under 0.0015 + 0.048 = 0.0495. With 1000
  // nodes the step is 0.048 / 4004, about 0.000012.
  const double step = std::min(0.0001, 0.048 / (4.0 * kinds.size() + 4));
  vertices.push_back(VertexAt(pts[0].x, pts[0].y, 0));
  sourceKinds.push_back(0);
  int p = 1;
  for (std::size_t n = 1; n < kinds.size(); ++n) {
    const int kind = kinds[n];
    // A second contour ends the cut outline: the cut works on one contour.
    if (kind == kNodeMove) break;
    const int need = NodePointCount(kind);
    // A node without all its points ends the outline here, which keeps the reads of pts below in
    // range.
    if (need == 0 || p + need > count) break;
    if (kind == kNodeLine) {
      double c[4] = {static_cast<double>(pts[p - 1].x), static_cast<double>(pts[p - 1].y),
                     static_cast<double>(pts[p].x), static_cast<double>(pts[p].y)};
      for (double& v : c) {
        v += s;
        s += step;
      }
      double x, y;
      if (SCalcul::IntersectSegments(c[0], c[1], c[2], c[3], lx1, ly1, lx2, ly2, &x, &y) == 1) {
        sourceKinds.push_back(1);
        vertices.push_back(VertexAt(x, y, 1));
        crossings.push_back({Count() - 1, static_cast<int>(sourceKinds.size()) - 1, x, y});
      }
      sourceKinds.push_back(1);
      vertices.push_back(VertexAt(c[2], c[3], 0));
      p += 1;
      continue;
    }
    if (kind == kNodeBezier || kind == kNodeQuadratic) {
      CPoint ctrl[4];
      ctrl[0] = pts[p - 1];
      if (kind == kNodeBezier) {
        ctrl[1] = pts[p];
        ctrl[2] = pts[p + 1];
        ctrl[3] = pts[p + 2];
      } else {
        const CPoint q = pts[p], e = pts[p + 1];
        // Raises the quadratic to a cubic, each inner control point lying two thirds of the way
        // from its end to q. Doubling before dividing rounds only once: 0, 10, 20 give 6 and 14.
        ctrl[1] = CPoint(ctrl[0].x + (2 * (q.x - ctrl[0].x)) / 3, ctrl[0].y + (2 * (q.y - ctrl[0].y)) / 3);
        ctrl[2] = CPoint(e.x + (2 * (q.x - e.x)) / 3, e.y + (2 * (q.y - e.y)) / 3);
        ctrl[3] = e;
      }
      std::vector<CPoint> split;
      SCalcul::SplitBezierAtSegment(ctrl, x1, y1, x2, y2, split);
      if (split.size() > 1) {
        // split[0] is the start, already stored. Every third point ends a piece and is a crossing
        // unless it is the last: of 7 points, number 3 is a crossing and number 6 the curve's own
        // end.
        for (std::size_t j = 1; j < split.size(); ++j) {
          const bool pieceEnd = j % 3 == 0;
          const bool crossing = pieceEnd && j + 2 < split.size();
          vertices.push_back(VertexAt(split[j].x, split[j].y, crossing ? 1 : 0));
          if (pieceEnd) {
            sourceKinds.push_back(2);
            if (crossing)
              crossings.push_back({Count() - 1, static_cast<int>(sourceKinds.size()) - 1,
                                   static_cast<double>(split[j].x), static_cast<double>(split[j].y)});
          }
        }
      } else {
        for (int k = 1; k <= 3; ++k) vertices.push_back(VertexAt(ctrl[k].x, ctrl[k].y, 0));
        sourceKinds.push_back(2);
      }
      p += need;
      continue;
    }
    // Arc.
    const CPoint A = pts[p - 1], C = pts[p], E = pts[p + 2];
    const int dir = pts[p + 1].x;
    double cx[2], cy[2];
    const int hits = SCalcul::IntersectArcSegment(A.x, A.y, C.x, C.y, dir, E.x, E.y, x1, y1, x2, y2, &cx[0], &cy[0],
                                                  &cx[1], &cy[1]);
    // Each hit ends an arc of its own around the same C, so two hits turn one arc into three, with
    // three vertices each.
    for (int k = 0; k < hits && k < 2; ++k) {
      vertices.push_back(VertexAt(C.x, C.y, 0));
      vertices.push_back(VertexAt(dir, C.y, 0));
      vertices.push_back(VertexAt(cx[k], cy[k], 1));
      sourceKinds.push_back(3);
      crossings.push_back({Count() - 1, static_cast<int>(sourceKinds.size()) - 1, cx[k], cy[k]});
    }
    vertices.push_back(VertexAt(C.x, C.y, 0));
    vertices.push_back(VertexAt(dir, C.y, 0));
    vertices.push_back(VertexAt(E.x, E.y, 0));
    sourceKinds.push_back(3);
    p += need;
  }
  if (!crossings.empty()) {
    // Along the line from its start; records at the same distance keep their order.
    const CPoint origin(x1, y1);
    std::stable_sort(crossings.begin(), crossings.end(), [origin](const BigPos& a, const BigPos& b) {
      return CompareCrossingDistance(a, b, origin) < 0;
    });
  }
  return static_cast<int>(crossings.size());
}

int DoubleChemin::FindCutPartner(double x, double y) const {
  for (int i = 0; i < static_cast<int>(crossings.size()); ++i) {
    if (crossings[i].x == x && crossings[i].y == y) {
      // Sorted hits pair up as 0 with 1 and 2 with 3; with five hits the last has no partner and
      // gives -1.
      const int j = (i % 2 == 1) ? i - 1 : i + 1;
      return j < static_cast<int>(crossings.size()) ? j : -1;
    }
  }
  return -1;
}

bool DoubleChemin::FindNextCutStart(int* vertex, int* node) const {
  for (const BigPos& r : crossings) {
    // An unused vertex right after a hit means the stretch beginning there has not been walked
    // yet.
    if (r.vertex + 1 < Count() && !vertices[r.vertex + 1].isUsed) {
      *vertex = r.vertex;
      *node = r.node;
      return true;
    }
  }
  return false;
}

// A square (0,0), (10,0), (10,10), (0,10) cut at x = 5 has its hits at vertices 1 and 4. The first
// piece runs from vertex 0 to hit 1, over to hit 4, then through 5 and 6. The second starts at hit
// 1 and takes 2, 3 and 4, where the jump back to its start ends it.
void DoubleChemin::BuildCutPieces(EPathArray& pieces, SElem* source, std::vector<CPoint>& cutPoints) {
  if (crossings.empty() || vertices.empty()) return;
  const int n = static_cast<int>(sourceKinds.size());
  auto trunc = [&](int b) { return CPoint(static_cast<int>(vertices[b].x), static_cast<int>(vertices[b].y)); };
  auto start = [&](int b) {
    auto p = std::make_unique<EPath>();
    p->m_kinds.push_back(kNodeMove);
    p->m_points.push_back(trunc(b));
    p->m_closed = 0;
    return p;
  };
  auto finish = [&](std::unique_ptr<EPath>& p) {
    if (!p || p->m_points.size() < 2) return;
    p->RecalcBounds(1);
    p->m_closed = 1;
    if (p->m_points.back() != p->m_points.front()) {
      p->m_kinds.push_back(kNodeLine);
      p->m_points.push_back(p->m_points.front());
    }
    if (auto* shape = dynamic_cast<EShape*>(source)) p->CopyStyleFrom(shape);
    p->RecalcBounds(1);
    pieces.push_back(std::move(p));
  };
  std::unique_ptr<EPath> P = start(0);
  int b = 1, c = 1;
  const int vcount = Count();
  // Every step takes a vertex or moves on, so the walk ends; the bound is a
  // safeguard against records that do not pair up.
  long guard = 8L * (vcount + n + static_cast<long>(crossings.size())) + 16;
  auto jump = [&](int at) {
    const int partner = FindCutPartner(vertices[at].x, vertices[at].y);
    if (partner < 0) return;
    const BigPos& r = crossings[partner];
    const CPoint q(static_cast<int>(r.x), static_cast<int>(r.y));
    cutPoints.push_back(q);
    P->m_kinds.push_back(kNodeLine);
    P->m_points.push_back(q);
    // Back at the piece's first point, c moves to the last node so that the end of the step looks
    // for another piece. Otherwise b and c move to the partner, and the caller's own advance steps
    // past it. Without a partner the walk simply goes on along the path.
    if (P->m_points.back() == P->m_points.front()) {
      c = n - 1;
    } else {
      b = r.vertex;
      c = r.node;
    }
  };
  while (c < n && --guard > 0) {
    if (b < 0 || b >= vcount) break;
    const int kind = sourceKinds[c];
    if (kind == 1) {
      // A used crossing is still handled, since it belongs to the pieces on both sides of the
      // line.
      if (vertices[b].isUsed && !vertices[b].isCrossing) {
        b += 1;
      } else {
        P->m_kinds.push_back(kNodeLine);
        P->m_points.push_back(trunc(b));
        vertices[b].isUsed = 1;
        if (vertices[b].isCrossing) jump(b);
        b += 1;
      }
    } else if (kind == 2 || kind == 3) {
      if (b + 2 >= vcount) break;
      if (vertices[b].isUsed && (kind == 3 || !vertices[b].isCrossing)) {
        b += 3;
      } else {
        P->m_kinds.push_back(kind == 2 ? kNodeBezier : kNodeArc);
        if (kind == 2) {
          P->m_points.push_back(trunc(b));
          P->m_points.push_back(trunc(b + 1));
        } else {
          P->m_points.push_back(trunc(b));
          // The direction slot keeps the flag in x and 0 in y.
          P->m_points.push_back(CPoint(static_cast<int>(vertices[b + 1].x), 0));
        }
        P->m_points.push_back(trunc(b + 2));
        vertices[b].isUsed = vertices[b + 1].isUsed = vertices[b + 2].isUsed = 1;
        // b must stand on the end vertex here, because jump looks that vertex up and may replace
        // b; the last step then moves past whichever vertex b holds.
        b += 2;
        if (vertices[b].isCrossing) jump(b);
        b += 1;
      }
    }
    int v, d;
    // Looks for another piece only at the last node. The piece begins at hit v, and with c set to
    // the hit's node the ++c below reaches the node that vertex v + 1 belongs to.
    if (c == n - 1 && FindNextCutStart(&v, &d)) {
      finish(P);
      P = start(v);
      vertices[v].isUsed = 1;
      b = v + 1;
      c = d;
    }
    ++c;
  }
  // The last piece has no successor to trigger finish inside the loop.
  if (P && P->m_points.size() > 1) finish(P);
}

void DoubleChemin::FindLineCrossingSegments(int x1, int y1, int x2, int y2) {
  // Which segments the line meets; the callers only need the count to be
  // consistent with IntersectWith, so nothing is kept.
  const double lx = std::min(x1, x2), hx = std::max(x1, x2), ly = std::min(y1, y2), hy = std::max(y1, y2);
  for (int k = 0; k + 1 < Count(); ++k) {
    const CSuperAray& a = vertices[k];
    const CSuperAray& b = vertices[k + 1];
    if ((a.x < lx && b.x < lx) || (a.x > hx && b.x > hx) || (a.y < ly && b.y < ly) || (a.y > hy && b.y > hy)) continue;
    double x, y;
    SCalcul::IntersectSegments(a.x, a.y, b.x, b.y, x1, y1, x2, y2, &x, &y);
  }
}
