/*
 * Builds pixel regions from rectangles, pixel lists, ellipses and polygons, and queries, clips and
 * combines them. Apart from clipTo, which rebuilds the list itself, bands enter a region through
 * appendBand, called from top to bottom; it drops empty rows and joins equal neighbours. The
 * queries depend on that order and on no band having an empty span list. Curved and sloped shapes
 * are sampled at pixel centres, with pixelFrom turning a real crossing into a column.
 * PolygonShape::contains applies the same centre test straight to the geometry, without building
 * bands.
 */
#include "platform/gfx/region.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace gfx_detail {

namespace {

// Combines two sorted span lists with a boolean operation.
std::vector<int> combineSpans(const std::vector<int>& a, const std::vector<int>& b, Region::Op op) {
  // Membership can change only at an end of a span, so it is enough to test the left end of each
  // interval between neighbouring cuts. With a = {0, 10} and b = {5, 15} the cuts are 0, 5, 10,
  // 15: Or gives {0, 15}, Xor gives {0, 5, 10, 15}.
  std::vector<int> cuts;
  cuts.reserve(a.size() + b.size());
  cuts.insert(cuts.end(), a.begin(), a.end());
  cuts.insert(cuts.end(), b.begin(), b.end());
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  auto inside = [](const std::vector<int>& s, int x) {
    // x lies in [s[2i], s[2i+1])
    auto it = std::upper_bound(s.begin(), s.end(), x);
    // An odd number of ends at or before x means a span has opened and not yet closed. An empty
    // list gives 0, so nothing is inside.
    return ((it - s.begin()) & 1) != 0;
  };
  std::vector<int> out;
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    const int x = cuts[i];
    const bool ia = inside(a, x);
    const bool ib = inside(b, x);
    bool in = false;
    switch (op) {
      case Region::Op::And: in = ia && ib; break;
      case Region::Op::Or: in = ia || ib; break;
      case Region::Op::Xor: in = ia != ib; break;
      case Region::Op::Diff: in = ia && !ib; break;
    }
    if (!in) continue;
    // Touching intervals are joined, so equal pixel sets get equal lists, which appendBand's
    // comparison needs.
    if (!out.empty() && out.back() == x) {
      out.back() = cuts[i + 1];
    } else {
      out.push_back(x);
      out.push_back(cuts[i + 1]);
    }
  }
  return out;
}

// First pixel whose centre is at or right of the coordinate.
int pixelFrom(double x) { return static_cast<int>(std::ceil(x - 0.5)); }

}  // namespace

// Callers must pass rows in ascending order, since only the last band is looked at for merging. xs
// is moved from only when a new band is made.
void Region::appendBand(int y0, int y1, std::vector<int>&& xs) {
  if (y1 <= y0 || xs.empty()) return;
  if (!m_bands.empty() && m_bands.back().y1 == y0 && m_bands.back().xs == xs) {
    m_bands.back().y1 = y1;
    return;
  }
  m_bands.push_back(Band{y0, y1, std::move(xs)});
}

Region Region::FromRect(int l, int t, int r, int b) {
  Region reg;
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  if (l < r && t < b) reg.appendBand(t, b, {l, r});
  return reg;
}

// Sorting by row, then column, lets one pass build each row's spans. Columns 3, 3, 4 give {3, 4},
// then {3, 4} again for the duplicate, then {3, 5}.
Region Region::FromPixels(std::vector<std::pair<int, int>> pixels) {
  std::sort(pixels.begin(), pixels.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second < b.second : a.first < b.first;
  });
  Region reg;
  std::size_t i = 0;
  while (i < pixels.size()) {
    const int y = pixels[i].second;
    std::vector<int> spans;
    for (; i < pixels.size() && pixels[i].second == y; ++i) {
      const int x = pixels[i].first;
      if (!spans.empty() && spans.back() >= x) spans.back() = std::max(spans.back(), x + 1);
      else { spans.push_back(x); spans.push_back(x + 1); }
    }
    reg.appendBand(y, y + 1, std::move(spans));
  }
  return reg;
}

Region Region::FromEllipse(int l, int t, int r, int b, int rowMin, int rowMax) {
  Region reg;
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  if (l >= r || t >= b) return reg;
  const double cx = (l + r) / 2.0;
  const double cy = (t + b) / 2.0;
  const double rx = (r - l) / 2.0;
  const double ry = (b - t) / 2.0;
  // Each row is cut at its centre line. For the box 0, 0, 4, 4, row 0 has dy = -0.75 and half
  // about 1.32, so it covers [1, 3); rows 1 and 2 both cover [0, 4) and become one band.
  for (int y = std::max(t, rowMin); y < std::min(b, rowMax); ++y) {
    const double dy = (y + 0.5 - cy) / ry;
    const double q = 1.0 - dy * dy;
    if (q <= 0) continue;
    const double half = rx * std::sqrt(q);
    const int x0 = pixelFrom(cx - half);
    const int x1 = pixelFrom(cx + half);
    if (x1 > x0) reg.appendBand(y, y + 1, {x0, x1});
  }
  return reg;
}

Region Region::FromPolygons(const std::vector<std::vector<FPoint>>& polys, bool winding, int rowMin,
                            int rowMax) {
  struct Edge {
    double x0, y0, x1, y1;
    int dir;
  };
  std::vector<Edge> edges;
  double ymin = INFINITY, ymax = -INFINITY;
  for (const auto& poly : polys) {
    const std::size_t n = poly.size();
    if (n < 3) continue;
    for (std::size_t i = 0; i < n; ++i) {
      const FPoint& p = poly[i];
      const FPoint& q = poly[(i + 1) % n];
      // A horizontal edge never crosses a row's centre line, and would divide by zero in the slope
      // below.
      if (p.y == q.y) continue;
      // Edges are stored top end first; dir keeps the original direction for the nonzero rule.
      if (p.y < q.y) edges.push_back({p.x, p.y, q.x, q.y, 1});
      else edges.push_back({q.x, q.y, p.x, p.y, -1});
      ymin = std::min(ymin, std::min(p.y, q.y));
      ymax = std::max(ymax, std::max(p.y, q.y));
    }
  }
  Region reg;
  if (edges.empty()) return reg;
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
  const double lim = 1e9;
  // The first row whose centre is at or below ymin. The clamp comes before the cast because
  // converting a double outside int's range is undefined.
  const int rowFirst = std::max(rowMin, static_cast<int>(std::max(-lim, std::ceil(ymin - 0.5))));
  const int rowLast = std::min(rowMax, static_cast<int>(std::min(lim, std::ceil(ymax - 0.5))));  // exclusive
  // Points into edges, which must not grow or be reordered from here on.
  std::vector<const Edge*> active;
  std::size_t next = 0;
  std::vector<std::pair<double, int>> xs;
  for (int y = rowFirst; y < rowLast; ++y) {
    const double yc = y + 0.5;
    while (next < edges.size() && edges[next].y0 <= yc) active.push_back(&edges[next++]);
    // An edge counts for y0 <= yc < y1, so a vertex lying exactly on a centre line, shared by two
    // edges running on downwards, is counted once. Edges that ended above rowFirst also leave
    // here.
    active.erase(std::remove_if(active.begin(), active.end(),
                                [yc](const Edge* e) { return e->y1 <= yc; }),
                 active.end());
    xs.clear();
    for (const Edge* e : active) {
      if (e->y0 > yc) continue;
      const double x = e->x0 + (yc - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0);
      xs.emplace_back(x, e->dir);
    }
    std::sort(xs.begin(), xs.end());
    std::vector<int> spans;
    int wind = 0;
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
      // Two overlapping squares of the same direction, with crossings at 0, 2, 4, 6, wind 1, 2, 1
      // and fill {0, 6}; even-odd toggles 1, 0, 1 and fills {0, 2, 4, 6}.
      wind = winding ? wind + xs[i].second : wind ^ 1;
      if (wind == 0) continue;
      const int x0 = pixelFrom(xs[i].first);
      const int x1 = pixelFrom(xs[i + 1].first);
      if (x1 <= x0) continue;
      if (!spans.empty() && spans.back() >= x0) {
        spans.back() = std::max(spans.back(), x1);
      } else {
        spans.push_back(x0);
        spans.push_back(x1);
      }
    }
    reg.appendBand(y, y + 1, std::move(spans));
  }
  return reg;
}

// Counts the edges crossing the pixel's centre line at or left of its column, then applies the
// fill rule. Every edge is visited on each call, so the cost grows with the number of edges, not
// with the height of the shape.
bool PolygonShape::contains(int x, int y) const {
  const double px = x + 0.5, yc = y + 0.5;
  int wind = 0, crossings = 0;
  for (const auto& poly : polygons) {
    const std::size_t n = poly.size();
    if (n < 3) continue;
    for (std::size_t i = 0; i < n; ++i) {
      const FPoint& p = poly[i];
      const FPoint& q = poly[(i + 1) % n];
      if (p.y == q.y) continue;
      const FPoint& lo = p.y < q.y ? p : q;
      const FPoint& hi = p.y < q.y ? q : p;
      // The same half-open row test as FromPolygons; the two must change together or they disagree
      // at vertices.
      if (!(lo.y <= yc && yc < hi.y)) continue;
      const double xc = lo.x + (yc - lo.y) * (hi.x - lo.x) / (hi.y - lo.y);
      // Crossing at the pixel column's start or left of it counts (spans are half-open).
      if (static_cast<int>(std::ceil(xc - 0.5)) <= x) {
        ++crossings;
        wind += p.y < q.y ? 1 : -1;
      }
    }
  }
  (void)px;
  return winding ? wind != 0 : (crossings & 1) != 0;
}

bool Region::contains(int x, int y) const {
  // Finds the first band ending below y. As bands are sorted and disjoint, no other can hold the
  // row; y may still fall in a gap above it.
  auto it = std::upper_bound(m_bands.begin(), m_bands.end(), y,
                             [](int v, const Band& b) { return v < b.y1; });
  if (it == m_bands.end() || y < it->y0) return false;
  auto s = std::upper_bound(it->xs.begin(), it->xs.end(), x);
  return ((s - it->xs.begin()) & 1) != 0;
}

bool Region::intersectsRect(int l, int t, int r, int b) const {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  for (const Band& band : m_bands) {
    // Both sides are half-open, so a rectangle that only touches a band's edge does not intersect
    // it.
    if (band.y1 <= t || band.y0 >= b) continue;
    for (std::size_t i = 0; i + 1 < band.xs.size(); i += 2)
      if (band.xs[i] < r && band.xs[i + 1] > l) return true;
  }
  return false;
}

RECT Region::bounds() const {
  RECT r{};
  // An empty region yields an all-zero rectangle, and front() and back() below need at least one
  // band.
  if (m_bands.empty()) return r;
  r.top = m_bands.front().y0;
  r.bottom = m_bands.back().y1;
  r.left = INT_MAX;
  r.right = INT_MIN;
  for (const Band& b : m_bands) {
    r.left = std::min(r.left, b.xs.front());
    r.right = std::max(r.right, b.xs.back());
  }
  return r;
}

int Region::kind() const {
  if (m_bands.empty()) return 1;  // NULLREGION
  if (m_bands.size() == 1 && m_bands.front().xs.size() == 2) return 2;  // SIMPLEREGION
  return 3;  // COMPLEXREGION
}

// One shift for all coordinates keeps bands and spans in order, so nothing is sorted or merged
// again.
void Region::offset(int dx, int dy) {
  for (Band& b : m_bands) {
    b.y0 += dy;
    b.y1 += dy;
    for (int& x : b.xs) x += dx;
  }
}

void Region::clipTo(int l, int t, int r, int b) {
  std::vector<Band> out;
  out.reserve(m_bands.size());
  for (Band& band : m_bands) {
    if (band.y1 <= t || band.y0 >= b) continue;
    // The old bands are trimmed in place and moved from, which is fine because the whole list is
    // replaced at the end.
    band.y0 = std::max(band.y0, t);
    band.y1 = std::min(band.y1, b);
    std::vector<int> xs;
    for (std::size_t i = 0; i + 1 < band.xs.size(); i += 2) {
      const int x0 = std::max(band.xs[i], l), x1 = std::min(band.xs[i + 1], r);
      if (x1 > x0) { xs.push_back(x0); xs.push_back(x1); }
    }
    if (xs.empty()) continue;
    band.xs = std::move(xs);
    out.push_back(std::move(band));
  }
  m_bands = std::move(out);
}

std::vector<RECT> Region::rects() const {
  std::vector<RECT> out;
  for (const Band& b : m_bands)
    for (std::size_t i = 0; i + 1 < b.xs.size(); i += 2)
      out.push_back(RECT{b.xs[i], b.y0, b.xs[i + 1], b.y1});
  return out;
}

// Cuts the rows at every band edge of either region, so each strip has one span list per side.
// Rows [0, 4) and [2, 6) give strips 0-2, 2-4 and 4-6; under Or with equal spans appendBand joins
// them back into [0, 6).
Region Region::combine(const Region& a, const Region& b, Op op) {
  std::vector<int> ys;
  for (const Band& band : a.m_bands) { ys.push_back(band.y0); ys.push_back(band.y1); }
  for (const Band& band : b.m_bands) { ys.push_back(band.y0); ys.push_back(band.y1); }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  Region out;
  std::size_t ia = 0, ib = 0;
  // Stands for a side with no band in the strip. Being a named const vector, it lets the choices
  // below bind a reference instead of copying spans.
  static const std::vector<int> none;
  for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
    const int y0 = ys[i], y1 = ys[i + 1];
    while (ia < a.m_bands.size() && a.m_bands[ia].y1 <= y0) ++ia;
    while (ib < b.m_bands.size() && b.m_bands[ib].y1 <= y0) ++ib;
    const std::vector<int>& sa =
        (ia < a.m_bands.size() && a.m_bands[ia].y0 <= y0) ? a.m_bands[ia].xs : none;
    const std::vector<int>& sb =
        (ib < b.m_bands.size() && b.m_bands[ib].y0 <= y0) ? b.m_bands[ib].xs : none;
    out.appendBand(y0, y1, combineSpans(sa, sb, op));
  }
  return out;
}

}  // namespace gfx_detail
