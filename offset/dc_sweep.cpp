// One edge of a closed outline swept along a vector and spliced back into it.
#include <algorithm>
#include <cmath>

#include "geometry/scalcul.h"
#include "offset/double_chemin.h"

// Moves the outline edge from vertex a to a + 1 by (dx, dy) and works the result into vertices,
// whose last entry must repeat the first. The three new sides form a chain; each is intersected
// with the outline, and an accepted crossing goes into both lists. The number of crossings then
// decides whether swept points enter the outline. Insertions shift positions, so a, h and next are
// moved in step.
void DoubleChemin::SweepEdge(int a, int dx, int dy, int& next) {
  next = a;
  const int n0 = Count();
  // The edge needs a vertex a + 1, so the last usable a is n0 - 2; otherwise next stays equal to a
  // and nothing changes.
  if (a < 0 || a > n0 - 2) return;
  const double a0x = vertices[a].x, a0y = vertices[a].y;
  // Vertex n0 - 1 repeats vertex 0, so the edge before a = 0 starts at n0 - 2: for a square stored
  // as five vertices, h is 3.
  int h = a == 0 ? n0 - 2 : a - 1;

  // Chain point 0, and the predecessor test.
  std::vector<CSuperAray> chain;
  chain.push_back(vertices[a]);
  const double sx = a0x + dx, sy = a0y + dy;
  bool f = std::fabs(vertices[h].x - sx) + std::fabs(vertices[h].y - sy) < 0.01;
  if (!f) {
    f = SCalcul::LiesOnSegmentD(sx, sy, a0x, a0y, vertices[h].x, vertices[h].y) != 0;
    if (f) {
      CSuperAray moved = vertices[a];
      moved.x = sx;
      moved.y = sy;
      vertices.insert(vertices.begin() + h + 1, moved);
      // With a = 0 the new vertex lands just before the closing one, so a stays put.
      if (h + 1 <= a) ++a, ++next;
      ++h;
    }
  }
  // The swept edge keeps the positions it had when the call started.
  const CSuperAray edgeStart = vertices[a];
  const CSuperAray edgeEnd = vertices[a + 1];
  const double b0x = edgeEnd.x, b0y = edgeEnd.y;
  auto chainPoint = [&](const CSuperAray& from, double x, double y) {
    CSuperAray c = from;
    c.x = x;
    c.y = y;
    c.isCrossing = 0;
    // Three ids are drawn on each sweep, even if no chain point reaches the outline.
    c.id = nextId++;
    c.idKind = kIdPlain;
    return c;
  };
  chain.push_back(chainPoint(edgeStart, a0x + dx + 0.0001, a0y + dy + 0.0001));
  chain.push_back(chainPoint(edgeEnd, b0x + dx + 0.0003, b0y + dy + 0.0003));
  chain.push_back(chainPoint(edgeEnd, b0x + 0.0001, b0y + 0.0001));

  // Crossings of each chain segment with the outline.
  int crossingsFound = 0;
  for (std::size_t L = 0; L + 1 < chain.size();) {
    const CSuperAray p = chain[L];
    const CSuperAray q = chain[L + 1];
    std::vector<std::pair<double, double>> points;
    for (int j = 0; j + 1 < Count(); ++j) {
      if (j == a) continue;
      // These two edges meet at the swept start, where the chain's first side runs along the
      // outline.
      if (f && (j == h - 1 || j == h)) continue;
      const CSuperAray& u = vertices[j];
      const CSuperAray& w = vertices[j + 1];
      if (std::max(u.x, w.x) < std::min(p.x, q.x) || std::min(u.x, w.x) > std::max(p.x, q.x) ||
          std::max(u.y, w.y) < std::min(p.y, q.y) || std::min(u.y, w.y) > std::max(p.y, q.y))
        continue;
      double x, y;
      if (SCalcul::IntersectSegments(p.x, p.y, q.x, q.y, u.x, u.y, w.x, w.y, &x, &y) != 1) continue;
      // Hits at the original edge's ends are mere contact, as the chain starts and finishes there.
      if (std::fabs(x - a0x) + std::fabs(y - a0y) <= 0.01 || std::fabs(x - b0x) + std::fabs(y - b0y) <= 0.01)
        continue;
      CSuperAray c = vertices[j + 1];
      c.x = x;
      c.y = y;
      c.isCrossing = 1;
      vertices.insert(vertices.begin() + j + 1, c);
      if (j + 1 <= a) ++a, ++next;
      if (j + 1 <= h) ++h;
      ++j;  // past the inserted vertex
      points.push_back({x, y});
      ++crossingsFound;
    }
    // Into the chain after point L, nearest first.
    std::size_t at = L + 1;
    for (const auto& [x, y] : points) {
      const double dist = std::hypot(x - p.x, y - p.y);
      // The search stops at the segment's far end at the latest, so chain[k] exists and lends its
      // other fields to the crossing.
      std::size_t k = L + 1;
      while (k < at && std::hypot(chain[k].x - p.x, chain[k].y - p.y) < dist) ++k;
      CSuperAray c = chain[k];
      c.x = x;
      c.y = y;
      c.isCrossing = 1;
      chain.insert(chain.begin() + k, c);
      ++at;
    }
    // Two hits on the first segment give at = 3, the old point 1, so its split parts are not
    // tested again.
    L = at;  // past the inserted points
  }

  const CSuperAray& c1 = chain[1];
  if (crossingsFound == 0) {
    const CSuperAray c2 = chain[2];
    if (ContainsPointD(c2.x, c2.y)) {
      next += 1;
    } else if (!f) {
      CSuperAray p1 = chain[1];
      p1.id = nextId++;
      vertices.insert(vertices.begin() + a + 1, p1);
      vertices.insert(vertices.begin() + a + 2, c2);
      // The old edge end moves from a + 1 to a + 3, and next follows it.
      next += 3;
    } else if (a > 0) {
      vertices[a] = c2;
      next += 1;
    } else {
      // Vertex 0 is also the closing vertex, so both copies are replaced to keep the list closed.
      vertices.erase(vertices.begin() + h + 1);
      vertices[0] = c2;
      vertices.push_back(c2);
      next += 1;
    }
  } else if (crossingsFound == 1) {
    if (f) {
      const int t = SCalcul::TurnDirectionD(vertices[a].x, vertices[a].y, c1.x, c1.y, chain[2].x, chain[2].y) < 0 ? 1 : 0;
      if (t == orientation) {
        vertices[a + 1] = c1;
        next += 2;
      } else {
        next += 1;
      }
    } else if (ContainsPointD(c1.x, c1.y) && chain.size() > 4) {
      const int t = SCalcul::TurnDirectionD(c1.x, c1.y, chain[3].x, chain[3].y, chain[4].x, chain[4].y) < 0 ? 1 : 0;
      std::size_t firstCrossing = 1;
      while (firstCrossing < chain.size() && !chain[firstCrossing].isCrossing) ++firstCrossing;
      if (t == orientation && (vertices[a].x != a0x || vertices[a].y != a0y) && firstCrossing + 1 < chain.size()) {
        vertices[a + 1] = chain[firstCrossing + 1];
        next = a + 2;
      } else {
        next += 1;
      }
    } else {
      next += 1;
    }
  } else {
    // With several crossings the outline gains only the crossing vertices, plus the swept start if
    // it was inserted above.
    next += 1;
  }
}
