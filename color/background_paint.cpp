/*
 * Paints a background by one of three routes. PaintBackground fills solid for pattern 0 and
 * unknown codes, lays a hatch brush over a solid fill for 1 to 6, and otherwise builds a raster
 * pixel by pixel. The raster takes its pixels from BackgroundColorAt, which asks Along for a
 * position between the two colours, rounds it to a band and blends.
 */
#include "color/background_paint.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/dc.h"
#include "platform/gfx/raster_image.h"

namespace {

// Position along the style's direction: 0 at the base colour, 1 at the second.
double Along(int pattern, double u, double v)
{
    // u, v: 0..1 across and down; du, dv: -1..1 from the centre.
    const double du = 2 * u - 1, dv = 2 * v - 1;
    // The square patterns take the larger distance from the centre: at u = 0.5, v = 1 the
    // distances are 0 and 1, so 1009 gives 1 and 1010 gives 0.
    switch (pattern) {
        case 1000: return u;
        case 1001: return 1 - u;
        case 1002: return v;
        case 1003: return 1 - v;
        case 1009: return std::max(std::abs(du), std::abs(dv));
        case 1010: return 1 - std::max(std::abs(du), std::abs(dv));
        case 1014: return 1 - std::abs(u + v - 1);
        case 1015: return std::abs(u - v);
        case 2001: return std::abs(u + v - 1);
        case 2002: return 1 - std::abs(u + v - 1);
        case 2003: return ((1 - u) + v) / 2;
        case 2004: return (u + (1 - v)) / 2;
        case 4000: return 1 - std::min(1.0, std::sqrt(du * du + dv * dv));
        case 4001: return std::min(1.0, std::sqrt(du * du + dv * dv));
        default: return 0;
    }
}

int Hatch(int pattern) { return pattern - 1; }  // 1..6 -> HS_HORIZONTAL..HS_DIAGCROSS

// Also true for unknown codes from 1000 up, so callers test IsKnownBackgroundPattern first.
bool IsGradient(int pattern) { return pattern >= 1000; }

}  // namespace

bool IsKnownBackgroundPattern(int pattern)
{
    if (pattern >= 0 && pattern <= 6) return true;
    switch (pattern) {
        case 1000: case 1001: case 1002: case 1003: case 1009: case 1010: case 1014: case 1015:
        case 2001: case 2002: case 2003: case 2004: case 4000: case 4001: return true;
        default: return false;
    }
}

COLORREF BackgroundColorAt(const BackgroundParams& p, int width, int height, int x, int y)
{
    if (!IsKnownBackgroundPattern(p.pattern) || !IsGradient(p.pattern) || width <= 0 || height <= 0)
        return p.baseColor;
    // Dividing by width - 1 lets the last column reach 1; a single column would divide by zero and
    // takes 0.
    const double u = width > 1 ? static_cast<double>(x) / (width - 1) : 0.0;
    const double v = height > 1 ? static_cast<double>(y) / (height - 1) : 0.0;
    const int steps = std::clamp(p.steps, 1, 256);
    const double t = std::clamp(Along(p.pattern, u, v), 0.0, 1.0);
    // At t = 1 the product equals steps, one past the last band, hence the min. With 4 steps, t =
    // 0.5 gives band 2 and f = 2/3, so a channel going from 255 to 0 becomes 85.
    const int band = std::min(steps - 1, static_cast<int>(t * steps));
    const double f = steps > 1 ? static_cast<double>(band) / (steps - 1) : 0.0;
    auto mix = [f](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * f)); };
    return RGB(mix(GetRValue(p.baseColor), GetRValue(p.secondColor)),
               mix(GetGValue(p.baseColor), GetGValue(p.secondColor)),
               mix(GetBValue(p.baseColor), GetBValue(p.secondColor)));
}

void PaintBackground(CDC* dc, const CRect& rect, const BackgroundParams& p)
{
    if (!dc || rect.IsRectEmpty()) return;
    if (!IsKnownBackgroundPattern(p.pattern) || p.pattern == 0) {
        dc->FillSolidRect(&rect, p.baseColor);
        return;
    }
    if (!IsGradient(p.pattern)) {
        dc->FillSolidRect(&rect, p.baseColor);
        CBrush hatch(Hatch(p.pattern), p.secondColor);
        // Transparent mode keeps the base colour visible between the hatch lines; the caller's
        // mode is put back afterwards.
        const int oldMode = dc->SetBkMode(TRANSPARENT);
        dc->FillRect(&rect, &hatch);
        dc->SetBkMode(oldMode);
        return;
    }
    RasterImage img;
    if (!img.Create(rect.Width(), rect.Height(), 24)) return;
    for (int y = 0; y < img.Height(); ++y) {
        BYTE* row = img.ScanLine(y);
        for (int x = 0; x < img.Width(); ++x, row += 3) {
            const COLORREF c = BackgroundColorAt(p, img.Width(), img.Height(), x, y);
            // A 24-bit row stores blue first, the reverse of COLORREF's byte order.
            row[0] = GetBValue(c);
            row[1] = GetGValue(c);
            row[2] = GetRValue(c);
        }
    }
    img.Paint(*dc, rect, nullptr, nullptr, p.rop);
}
