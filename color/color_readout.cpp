/*
 * Picks sample points around a position, reads them through the caller's function and averages the
 * channels. ReadColorsAt joins the two other functions; an unknown sample size gives no points, so
 * the reader is not called and the result is false.
 */
#include "color/color_readout.h"

#include <algorithm>

std::vector<CPoint> ReadoutSamplePoints(int sampleSize, int x, int y)
{
    switch (sampleSize) {
        case 0: return {CPoint(x, y)};
        case 1: return {CPoint(x, y - 1), CPoint(x - 1, y), CPoint(x, y), CPoint(x + 1, y), CPoint(x, y + 1)};
        case 2: {
            std::vector<CPoint> out;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) out.emplace_back(x + dx, y + dy);
            return out;
        }
        default: return {};
    }
}

bool ComputeReadout(const std::vector<COLORREF>& samples, bool cmyk, ReadoutValues& out)
{
    if (samples.empty()) return false;
    long long r = 0, g = 0, b = 0;
    for (COLORREF c : samples) {
        // The invalid colour has all three channel bytes at 255: white.
        r += GetRValue(c);
        g += GetGValue(c);
        b += GetBValue(c);
    }
    const long long n = static_cast<long long>(samples.size());
    if (cmyk) {
        // The ink sum is divided, not the colour average inverted, so truncation acts on the ink.
        // One sample (200, 100, 50) gives 55, 155, 205; black takes the smallest, leaving 0, 100,
        // 150 and 55.
        const int c = static_cast<int>((255 * n - r) / n);
        const int m = static_cast<int>((255 * n - g) / n);
        const int y = static_cast<int>((255 * n - b) / n);
        const int k = std::min({c, m, y});
        out = {c - k, m - k, y - k, k};
    } else {
        // The order is blue, red, green; black keeps the value the caller passed in.
        out.first = static_cast<int>(b / n);
        out.second = static_cast<int>(r / n);
        out.third = static_cast<int>(g / n);
    }
    return true;
}

bool ReadColorsAt(const std::function<COLORREF(int, int)>& pixel, int sampleSize, int x, int y, bool cmyk,
                  ReadoutValues& out)
{
    std::vector<COLORREF> samples;
    for (const CPoint& p : ReadoutSamplePoints(sampleSize, x, y)) samples.push_back(pixel(p.x, p.y));
    return ComputeReadout(samples, cmyk, out);
}
