/*
 * Works directly on the scan lines of 24-bit images and leaves other layouts to the image's own
 * methods. The smoothing sums along the rows first and then sums those rows downwards; each window
 * slides by adding the entering value and taking off the leaving one, so the work per pixel hardly
 * depends on the box size. The subtraction clips its rectangle to both images before it touches a
 * byte.
 */
#include "elements/shapes/raster_ops.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gfx/raster_image.h"

namespace shapes {

bool SmoothImage(RasterImage& image, int dimension)
{
    if (!image.IsAllocated() || image.BitsPerPixel() != 24 || dimension < 2 || dimension > 64)
        return image.Smooth(dimension);
    const int w = image.Width(), h = image.Height();
    // The box reaches r0 pixels back and r1 forward of the pixel: size 5 gives 2 and 2, size 4
    // gives 1 and 2, so an even box leans towards higher x and y.
    const int r0 = (dimension - 1) / 2, r1 = dimension / 2;
    const std::size_t rowValues = static_cast<std::size_t>(w) * 3;
    // Division by the clipped box's area n (1 to 4096) as a multiplication:
    // q = (v * m) >> 32 with m = 2^32 / n + 1 is exact for v below 2^32 / n,
    // and v is at most n * 255 + n / 2.
    std::vector<std::uint64_t> reciprocal(static_cast<std::size_t>(dimension) * dimension + 1, 0);
    for (std::size_t n = 1; n < reciprocal.size(); ++n) reciprocal[n] = (std::uint64_t{1} << 32) / n + 1;
    // Row sums over the clipped horizontal window, slid along the row.
    std::vector<int> rows(rowValues * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        const BYTE* line = image.ScanLine(y);
        int* out = &rows[static_cast<std::size_t>(y) * rowValues];
        for (int k = 0; k < 3; ++k) {
            int s = 0;
            for (int i = 0; i < std::min(w, r1 + 1); ++i) s += line[i * 3 + k];
            for (int x = 0; x < w; ++x) {
                out[x * 3 + k] = s;
                const int enter = x + r1 + 1, leave = x - r0;
                if (enter < w) s += line[enter * 3 + k];
                if (leave >= 0) s -= line[leave * 3 + k];
            }
        }
    }
    // Column sums of the row sums over the clipped vertical window.
    std::vector<int> column(rowValues, 0);
    for (int j = 0; j < std::min(h, r1 + 1); ++j)
        for (std::size_t i = 0; i < rowValues; ++i) column[i] += rows[static_cast<std::size_t>(j) * rowValues + i];
    for (int y = 0; y < h; ++y) {
        const int ya = std::max(0, y - r0), yb = std::min(h, y + r1 + 1);
        // By now the row sums hold all that is needed of the source, so the results can overwrite
        // the image's own lines.
        BYTE* line = image.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            const int xa = std::max(0, x - r0), xb = std::min(w, x + r1 + 1);
            const int n = (xb - xa) * (yb - ya);
            const std::uint64_t m = reciprocal[static_cast<std::size_t>(n)];
            for (int k = 0; k < 3; ++k) {
                // Adding n / 2 rounds the mean half up: a sum of 14 over 4 pixels gives v = 16 and
                // the result 4.
                const std::uint64_t v = static_cast<std::uint64_t>(column[static_cast<std::size_t>(x * 3 + k)] + n / 2);
                line[x * 3 + k] = static_cast<BYTE>((v * m) >> 32);
            }
        }
        const int enter = y + r1 + 1, leave = y - r0;
        if (enter < h)
            for (std::size_t i = 0; i < rowValues; ++i) column[i] += rows[static_cast<std::size_t>(enter) * rowValues + i];
        if (leave >= 0)
            for (std::size_t i = 0; i < rowValues; ++i) column[i] -= rows[static_cast<std::size_t>(leave) * rowValues + i];
    }
    return true;
}

bool SubtractImage(RasterImage& target, int dx, int dy, int w, int h, const RasterImage& source, int sx, int sy)
{
    if (!target.IsAllocated() || !source.IsAllocated() || target.BitsPerPixel() != 24 ||
        source.BitsPerPixel() != 24 || target.Order() != source.Order())
        return target.Combine(dx, dy, w, h, source, sx, sy, CombineMode::SubtractSource);
    if (w <= 0 || h <= 0) return false;
    // A negative start in one image moves the start in the other by the same amount, so the pixels
    // stay paired: sx = -5, dx = 10, w = 20 becomes sx = 0, dx = 15, w = 15.
    if (sx < 0) { dx -= sx; w += sx; sx = 0; }
    if (sy < 0) { dy -= sy; h += sy; sy = 0; }
    if (dx < 0) { sx -= dx; w += dx; dx = 0; }
    if (dy < 0) { sy -= dy; h += dy; dy = 0; }
    w = std::min({w, target.Width() - dx, source.Width() - sx});
    h = std::min({h, target.Height() - dy, source.Height() - sy});
    if (w <= 0 || h <= 0) return false;
    for (int y = 0; y < h; ++y) {
        BYTE* d = target.ScanLine(dy + y) + dx * 3;
        const BYTE* s = source.ScanLine(sy + y) + sx * 3;
        for (int i = 0; i < w * 3; ++i) d[i] = static_cast<BYTE>(std::max(0, d[i] - s[i]));
    }
    return true;
}

}  // namespace shapes
