// The region followers of the image element: a walk along a region's border
// that tries a fixed fan of turns at each step and takes the first one whose
// neighbourhood passes a score test.  Two walk on a half-pixel lattice over
// the picture (a colour region within a tolerance, a region of one exact
// colour); the third walks whole pixels of a black shape and whitens what it
// leaves, so that a scan of the picture meets each shape once.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "raster/bitmap.h"
#include "platform/gfx/gdi.h"

namespace {

constexpr int kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kStepY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

COLORREF ReadPixel(const RasterImage& image, int x, int y)
{
    // Outside the picture every bit is set: never one 24-bit colour, and
    // white to a distance test.
    if (x < 0 || y < 0 || x >= image.Width() || y >= image.Height()) return CLR_INVALID;
    return image.GetPixelColor(x, y);
}

// The nine samples around a lattice position and the direction's own test;
// matches(colour) decides membership of the region.
template <class Match>
int NextLatticeDirection(const RasterImage& image, int previous, double x, double y, Match matches)
{
    for (int k = 0; k < 6; ++k) {
        const int d = (previous + 6 + k) % 8;
        const double X = x + 0.5 * kStepX[d];
        const double Y = y + 0.5 * kStepY[d];
        const int cols[3] = {static_cast<int>(X - 0.5), static_cast<int>(X), static_cast<int>(X + 0.5)};
        const int rows[3] = {static_cast<int>(Y - 0.5), static_cast<int>(Y), static_cast<int>(Y + 0.5)};
        bool m[3][3];  // [row][column]
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) m[r][c] = matches(ReadPixel(image, cols[c], rows[r]));
        int score = m[1][1] ? 8 : 0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                if ((r != 1 || c != 1) && m[r][c]) --score;
        if (score < 0 || score > 6) continue;
        const bool north = m[0][1], south = m[2][1], west = m[1][0], east = m[1][2];
        bool passes = false;
        switch (d) {
        case 0: case 4: passes = east || west; break;
        case 1: passes = west || south; break;
        case 2: case 6: passes = north || south; break;
        case 3: passes = west || north; break;
        case 5: passes = north || east; break;
        case 7: passes = east || south; break;
        }
        if (passes) return d;
    }
    return -1;
}

}  // namespace

int EBitmap::NextToleranceOutlineDirection(const RasterImage* source, int previous, double x, double y,
                                           COLORREF reference, unsigned tolerance) const
{
    const RasterImage& image = source ? *source : m_pImage->m_bitmap;
    const double t = static_cast<double>(tolerance);
    return NextLatticeDirection(image, previous, x, y,
                                [&](COLORREF c) { return ColorWithinTolerance(c, reference, t); });
}

int EBitmap::NextColorOutlineDirection(const RasterImage* source, int previous, double x, double y,
                                       COLORREF color) const
{
    const RasterImage& image = source ? *source : m_pImage->m_bitmap;
    return NextLatticeDirection(image, previous, x, y, [&](COLORREF c) { return c == color; });
}

bool EBitmap::TraceToleranceOutline(const RasterImage* source, int x0, int y0, COLORREF reference,
                                    unsigned tolerance)
{
    const RasterImage& image = source ? *source : m_pImage->m_bitmap;
    const double limit = static_cast<double>(image.Width()) * image.Height() / 5.0;
    m_contour.push_back(CPoint(x0, y0));
    const double startX = x0 + 0.5, startY = y0;
    double x = startX, y = startY;
    int previous = 4;
    for (;;) {
        const int d = NextToleranceOutlineDirection(&image, previous, x, y, reference, tolerance);
        if (d < 0) break;
        x += 0.5 * kStepX[d];
        y += 0.5 * kStepY[d];
        m_contour.push_back(CPoint(static_cast<int>(x), static_cast<int>(y)));
        previous = d;
        if (x == startX && y == startY) break;
        if (static_cast<double>(m_contour.size()) > limit) break;
    }
    if (!m_contour.empty()) m_contour.push_back(m_contour.front());
    return m_contour.size() > 32;
}

bool EBitmap::TraceColorOutline(const RasterImage* source, int x0, int y0, COLORREF color)
{
    const RasterImage& image = source ? *source : m_pImage->m_bitmap;
    const double limit = static_cast<double>(image.Width()) * image.Height() / 5.0;
    m_contour.clear();
    m_contour.reserve(1000);
    m_contour.push_back(CPoint(x0, y0));
    CPoint last(-2, -2);
    const double startX = x0 + 0.5, startY = y0;
    double x = startX, y = startY;
    int previous = 4;
    for (;;) {
        const int d = NextColorOutlineDirection(&image, previous, x, y, color);
        if (d < 0) break;
        x += 0.5 * kStepX[d];
        y += 0.5 * kStepY[d];
        previous = d;
        const CPoint p(static_cast<int>(x), static_cast<int>(y));
        if (p != last) {
            m_contour.push_back(p);
            last = p;
        }
        if (x == startX && y == startY) break;
        if (static_cast<double>(m_contour.size()) > limit) break;
    }
    if (m_contour.back() != m_contour.front()) m_contour.push_back(m_contour.front());
    if (m_contour.size() < 21) return false;
    m_contour.shrink_to_fit();
    return true;
}

namespace {

// The edge follower over any picture: in(x, y) tells the region's pixels
// (false outside the picture).  It starts on a border edge of pixel
// (x0, y0): its upper edge heading east (the pixel above is outside the
// region), or its right edge heading south (the pixel on its right is
// outside).
template <class In>
bool TraceEdges(std::vector<CPoint>& m_contour, int x0, int y0, In in, bool downRightEdge = false)
{
    m_contour.clear();
    if (!in(x0, y0) || (downRightEdge ? in(x0 + 1, y0) : in(x0, y0 - 1))) return false;
    // Headings east, south, west, north; the region is on the right.  The
    // pixels ahead of corner (x, y), on the right and on the left of the
    // heading, are (x + dx, y + dy) of these tables.
    constexpr int kDx[4] = {1, 0, -1, 0}, kDy[4] = {0, 1, 0, -1};
    constexpr int kRightX[4] = {0, -1, -1, 0}, kRightY[4] = {0, 0, -1, -1};
    constexpr int kLeftX[4] = {0, 0, -1, -1}, kLeftY[4] = {-1, 0, 0, -1};
    // The corners where the border turns, each with the heading it leaves on.
    struct Turn {
        CPoint at;
        int heading;
    };
    const int startX = downRightEdge ? x0 + 1 : x0, startHeading = downRightEdge ? 1 : 0;
    std::vector<Turn> turns{{CPoint(startX, y0), startHeading}};
    int x = startX, y = y0, d = startHeading;
    std::size_t edges = 0;
    for (;;) {
        x += kDx[d];
        y += kDy[d];
        ++edges;
        int next = d;
        if (!in(x + kRightX[d], y + kRightY[d]))
            next = (d + 1) & 3;  // the region ends ahead: turn right
        else if (in(x + kLeftX[d], y + kLeftY[d]))
            next = (d + 3) & 3;  // the region goes on on the left too: turn left
        if (x == startX && y == y0 && next == startHeading) break;
        if (next != d) turns.push_back({CPoint(x, y), next});
        d = next;
    }
    // A start halfway along a straight side is no corner.
    if (d == startHeading) turns.erase(turns.begin());
    // A side one pixel long between a right and a left turn is a step of a
    // slanting border: its middle stands for it, so that a slope comes out
    // straight rather than as a staircase; other corners stay.
    const std::size_t n = turns.size();
    const auto turnAt = [&](std::size_t k) { return (turns[k].heading - turns[(k + n - 1) % n].heading) & 3; };
    std::vector<char> step(n);
    for (std::size_t k = 0; k < n; ++k) {
        const CPoint a = turns[k].at, b = turns[(k + 1) % n].at;
        step[k] = std::abs(b.x - a.x) + std::abs(b.y - a.y) == 1 && turnAt(k) != turnAt((k + 1) % n);
    }
    std::vector<CPoint> kept;
    kept.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        const CPoint a = turns[k].at, b = turns[(k + 1) % n].at;
        if (!step[k] && !step[(k + n - 1) % n]) kept.push_back(CPoint(2 * a.x, 2 * a.y));
        if (step[k]) kept.push_back(CPoint(a.x + b.x, a.y + b.y));
    }
    // A point on every pixel corner of a straight side, as the fitting that
    // follows expects points about a pixel apart.
    m_contour.reserve(edges + 1);
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const CPoint a = kept[k], b = kept[(k + 1) % kept.size()];
        m_contour.push_back(a);
        if (a.x != b.x && a.y != b.y) continue;
        const int length = std::abs(b.x - a.x) + std::abs(b.y - a.y);
        const int sx = (b.x > a.x) - (b.x < a.x), sy = (b.y > a.y) - (b.y < a.y);
        // From the first whole pixel corner past a to the last before b.
        const int from = (sx != 0 ? a.x : a.y) & 1;
        for (int t = 2 - from; t < length; t += 2) m_contour.push_back(CPoint(a.x + sx * t, a.y + sy * t));
    }
    // The outline begins where the walk did, when that corner is one of its
    // points.
    const auto begin = std::find(m_contour.begin(), m_contour.end(), CPoint(2 * startX, 2 * y0));
    if (begin != m_contour.end()) std::rotate(m_contour.begin(), begin, m_contour.end());
    m_contour.push_back(m_contour.front());
    return edges >= 24;
}

}  // namespace

bool EBitmap::TraceRegionEdges(const RasterImage& image, int x0, int y0, COLORREF color)
{
    const int w = image.Width(), h = image.Height();
    color &= 0xFFFFFF;
    return TraceEdges(m_contour, x0, y0, [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && (image.GetPixelColor(x, y) & 0xFFFFFF) == color;
    });
}

bool EBitmap::TraceRegionEdges(const std::uint8_t* cells, int w, int h, int x0, int y0)
{
    if (x0 < 0 || y0 < 0 || x0 >= w || y0 >= h) return false;
    const std::uint8_t value = cells[static_cast<std::size_t>(y0) * w + x0];
    return TraceEdges(m_contour, x0, y0, [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && cells[static_cast<std::size_t>(y) * w + x] == value;
    });
}

bool EBitmap::TraceRegionEdges(const std::uint8_t* cells, int w, const std::vector<int>& columns,
                               const std::vector<int>& rows, int x0, int y0)
{
    const int across = static_cast<int>(columns.size()), down = static_cast<int>(rows.size());
    if (x0 < 0 || y0 < 0 || x0 >= across || y0 >= down) {
        m_contour.clear();
        return false;
    }
    const auto cell = [&](int x, int y) {
        const std::size_t row = static_cast<std::size_t>(rows[static_cast<std::size_t>(y)]);
        return cells[row * w + columns[static_cast<std::size_t>(x)]];
    };
    const std::uint8_t value = cell(x0, y0);
    return TraceEdges(m_contour, x0, y0, [&](int x, int y) {
        return x >= 0 && y >= 0 && x < across && y < down && cell(x, y) == value;
    });
}

bool EBitmap::TraceRegionEdges(const std::uint32_t* cells, int w, int h, int x0, int y0)
{
    if (x0 < 0 || y0 < 0 || x0 >= w || y0 >= h) return false;
    const std::uint32_t value = cells[static_cast<std::size_t>(y0) * w + x0];
    return TraceEdges(m_contour, x0, y0, [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && cells[static_cast<std::size_t>(y) * w + x] == value;
    });
}

bool EBitmap::TraceColorEdges(const RasterImage* source, int x0, int y0, COLORREF color)
{
    const RasterImage& image = source ? *source : m_pImage->m_bitmap;
    const int w = image.Width(), h = image.Height();
    color &= 0xFFFFFF;
    return TraceEdges(
        m_contour, x0, y0,
        [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && (image.GetPixelColor(x, y) & 0xFFFFFF) == color; },
        true);
}

bool EBitmap::TraceToleranceEdges(const RasterImage* source, int x0, int y0, COLORREF reference, unsigned tolerance)
{
    const RasterImage& image = source ? *source : m_pImage->m_bitmap;
    const int w = image.Width(), h = image.Height();
    const double t = static_cast<double>(tolerance);
    return TraceEdges(
        m_contour, x0, y0,
        [&](int x, int y) {
            return x >= 0 && y >= 0 && x < w && y < h && ColorWithinTolerance(image.GetPixelColor(x, y), reference, t);
        },
        true);
}

int EBitmap::NextBlackOutlineDirection(RasterImage& bitmap, int previous, int x, int y, int value)
{
    const auto isValue = [&](int px, int py) {
        // Beyond the border nothing is black.
        if (px < 0 || py < 0 || px >= bitmap.Width() || py >= bitmap.Height()) return false;
        return static_cast<int>(bitmap.GetPixelColor(px, py) & 0xFF) == value;
    };
    for (int k = 0; k < 6; ++k) {
        if (s_escapePressed && s_escapePressed()) return -1;
        const int d = (previous + 6 + k) % 8;
        const int cx = x + kStepX[d], cy = y + kStepY[d];
        int score = isValue(cx, cy) ? 8 : 0;
        for (int j = 0; j < 8; ++j)
            if (isValue(cx + kStepX[j], cy + kStepY[j])) --score;
        if (score >= 0 && score <= 7) {
            bitmap.SetPixelColor(x, y, RGB(255, 255, 255));
            return d;
        }
    }
    return -1;
}

bool EBitmap::TraceBlackOutline(RasterImage& bitmap, int width, int height, int x0, int y0)
{
    const std::size_t limit = static_cast<std::size_t>(height / 5) * static_cast<std::size_t>(width);
    m_contour.push_back(CPoint(x0 + 1, y0));
    int blackNeighbours = 0;
    for (int j = 0; j < 8; ++j) {
        const int px = x0 + kStepX[j], py = y0 + kStepY[j];
        if (px >= 0 && py >= 0 && px < bitmap.Width() && py < bitmap.Height() && (bitmap.GetPixelColor(px, py) & 0xFF) == 0)
            ++blackNeighbours;
    }
    int counter = 1;
    // One walk from the start pixel; false when it must stop the trace.
    const auto walk = [&]() {
        int x = x0, y = y0, previous = 4;
        for (;;) {
            if (m_contour.size() > limit) return false;
            if (counter % 100 != 0 && s_escapePressed && s_escapePressed()) return false;
            ++counter;
            const int d = NextBlackOutlineDirection(bitmap, previous, x, y, 0);
            if (d < 0) return true;
            const int px = x, py = y;  // the top-left corner of the pixel left
            switch (d) {
            case 0: m_contour.push_back({px, py}); m_contour.push_back({px, py - 1}); break;
            case 1: m_contour.push_back({px + 1, py}); m_contour.push_back({px + 1, py - 1}); break;
            case 2: m_contour.push_back({px + 1, py}); m_contour.push_back({px + 2, py}); break;
            case 3: m_contour.push_back({px + 1, py + 1}); m_contour.push_back({px + 2, py + 1}); break;
            case 4: m_contour.push_back({px + 1, py + 1}); m_contour.push_back({px + 1, py + 2}); break;
            case 5: m_contour.push_back({px, py + 1}); m_contour.push_back({px, py + 2}); break;
            case 6: m_contour.push_back({px, py + 1}); m_contour.push_back({px - 1, py + 1}); break;
            case 7: m_contour.push_back({px, py}); m_contour.push_back({px - 1, py}); break;
            }
            x += kStepX[d];
            y += kStepY[d];
            previous = d;
        }
    };
    if (!walk()) return false;
    if (blackNeighbours >= 2) {
        bitmap.SetPixelColor(x0, y0, RGB(0, 0, 0));
        std::reverse(m_contour.begin(), m_contour.end());
        if (!walk()) return false;
    }
    return m_contour.size() > 4;
}
