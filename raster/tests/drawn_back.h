#pragma once
// Traced outlines filled back into pixels, to compare with the picture they
// were traced from: one rasteriser for the tests and the benchmarks, which
// paints at pixel centres, even-odd within one outline (its holes), nonzero
// on request, outlines painted in order with their own fill.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "path/path.h"

namespace drawn_back {

using Ring = std::vector<std::pair<double, double>>;

// Calls span(y, first, last) for the pixel runs of rows 0..h-1 whose centres
// lie inside the rings (pixel units, y down): even-odd, or nonzero.
template <class Span>
void FillRings(const std::vector<Ring>& rings, bool nonzero, int w, int h, Span span)
{
    double top = 1e300, bottom = -1e300;
    for (const Ring& r : rings)
        for (auto [x, y] : r) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    if (top > bottom) return;
    const int y0 = std::max(0, static_cast<int>(std::floor(top))), y1 = std::min(h - 1, static_cast<int>(bottom));
    std::vector<std::pair<double, int>> xs;
    for (int y = y0; y <= y1; ++y) {
        const double cy = y + 0.5;
        xs.clear();
        for (const Ring& r : rings)
            for (std::size_t i = 0; i < r.size(); ++i) {
                const auto [ax, ay] = r[i];
                const auto [bx, by] = r[(i + 1) % r.size()];
                if ((ay <= cy) == (by <= cy)) continue;
                xs.emplace_back(ax + (cy - ay) * (bx - ax) / (by - ay), by > ay ? 1 : -1);
            }
        std::sort(xs.begin(), xs.end());
        int winding = 0;
        for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
            winding = nonzero ? winding + xs[i].second : winding ^ 1;
            if (winding == 0) continue;
            const int a = std::max(0, static_cast<int>(std::ceil(xs[i].first - 0.5)));
            const int b = std::min(w - 1, static_cast<int>(std::ceil(xs[i + 1].first - 0.5)) - 1);
            if (a <= b) span(y, a, b);
        }
    }
}

// Where a picture of w x h pixels lies in document units: the x of its
// left edge, the y of its upper edge, and the units of a pixel (y grows
// upward in the document, downward in the picture).
struct Grid {
    int w = 0, h = 0;
    double left = 0, top = 0, unitsPerPixel = 1;
};

// The paths filled back into a picture of the grid (one byte a pixel, 1 for
// ink): outlines filled black paint ink, any other fill paper.
inline std::vector<std::uint8_t> DrawnBack(const std::vector<EPath*>& paths, const Grid& grid)
{
    std::vector<std::uint8_t> drawn(static_cast<std::size_t>(grid.w) * grid.h, 0);
    for (EPath* path : paths) {
        if (path->m_erased) continue;
        std::vector<CPoint> flat;
        std::vector<int> starts;
        path->FlattenAll(flat, &starts, 1.0);
        starts.push_back(static_cast<int>(flat.size()));
        std::vector<Ring> rings;
        for (std::size_t s = 0; s + 1 < starts.size(); ++s) {
            Ring ring;
            for (int i = starts[s]; i < starts[s + 1]; ++i)
                ring.emplace_back((flat[i].x - grid.left) / grid.unitsPerPixel,
                                  (grid.top - flat[i].y) / grid.unitsPerPixel);
            rings.push_back(std::move(ring));
        }
        const std::uint8_t value = (path->GetBrushColor() & 0xFFFFFF) == 0 ? 1 : 0;
        FillRings(rings, false, grid.w, grid.h, [&](int y, int a, int b) {
            std::fill(drawn.begin() + static_cast<std::ptrdiff_t>(y) * grid.w + a,
                      drawn.begin() + static_cast<std::ptrdiff_t>(y) * grid.w + b + 1, value);
        });
    }
    return drawn;
}

// The number of pixels where two pictures of the same size differ.
inline std::int64_t Differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    std::int64_t n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
}

}  // namespace drawn_back
