// Pixel sets stored as horizontal bands: each band covers rows [y0, y1) and
// holds sorted, disjoint spans [x0, x1). Used by regions and clipping.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace gfx_detail {

struct FPoint {
  double x = 0;
  double y = 0;
};

// Polygons kept as geometry: point tests answer without rasterising, so
// regions in document units (millions of rows) stay cheap as geometry tests.
struct PolygonShape {
  std::vector<std::vector<FPoint>> polygons;
  bool winding = false;
  // Same rule as the rasteriser: the pixel's centre decides.
  bool contains(int x, int y) const;
};

class Region {
 public:
  struct Band {
    int y0 = 0;
    int y1 = 0;
    std::vector<int> xs;  // pairs x0, x1
    bool operator==(const Band& o) const { return y0 == o.y0 && y1 == o.y1 && xs == o.xs; }
  };

  Region() = default;
  static Region FromRect(int l, int t, int r, int b);
  // Single pixels (x, y), in any order, duplicates allowed.
  static Region FromPixels(std::vector<std::pair<int, int>> pixels);
  // Only rows in [rowMin, rowMax) are produced, so that shapes far larger
  // than the surface cost no more than the surface.
  static Region FromEllipse(int l, int t, int r, int b, int rowMin = INT32_MIN, int rowMax = INT32_MAX);
  // Each polygon is closed implicitly; winding = nonzero rule, else even-odd.
  static Region FromPolygons(const std::vector<std::vector<FPoint>>& polys, bool winding,
                             int rowMin = INT32_MIN, int rowMax = INT32_MAX);

  bool empty() const { return m_bands.empty(); }
  bool contains(int x, int y) const;
  bool intersectsRect(int l, int t, int r, int b) const;
  RECT bounds() const;
  // NULLREGION, SIMPLEREGION (one rectangle) or COMPLEXREGION.
  int kind() const;
  void offset(int dx, int dy);
  // Keeps only the part inside the rectangle (cheaper than combine).
  void clipTo(int l, int t, int r, int b);
  std::vector<RECT> rects() const;
  const std::vector<Band>& bands() const { return m_bands; }
  bool operator==(const Region& o) const { return m_bands == o.m_bands; }

  enum class Op { And, Or, Xor, Diff };
  static Region combine(const Region& a, const Region& b, Op op);

 private:
  void appendBand(int y0, int y1, std::vector<int>&& xs);
  std::vector<Band> m_bands;
};

}  // namespace gfx_detail
