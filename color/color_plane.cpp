/*
 * Projects RGB colours onto a 256 x 256 plane, builds the plane and shade bar images, and turns a
 * clicked position back into a colour. BuildColorPlane repeats the arithmetic of ColorPlanePoint
 * from tables, so the two have to change together or a marker placed with one misses the pixels
 * painted by the other. The picks read colours from the finished images and never invert the
 * projection.
 */
#include "color/color_plane.h"

#include <cmath>

#include "geometry/scalcul.h"

void ColorPlanePoint(int r, int g, int b, int* column, int* row)
{
    // Halving and adding 126 puts greys near the middle. Pure red (255, 0, 0) gives u = 0 and w =
    // 255, so column 126 and row 127 + 126 = 253. Cyan (0, 255, 255) comes out at row -1, so
    // callers must expect positions outside the plane.
    static const double kCos = std::cos(3.14159265358979323846 / 6);
    static const double kSin = std::sin(3.14159265358979323846 / 6);
    const double u = kCos * (b - g);
    const double w = r - kSin * g - kSin * b;
    *column = static_cast<int>(std::trunc(u)) / 2 + 126;
    *row = static_cast<int>(std::trunc(w)) / 2 + 126;
}

RasterImage BuildColorPlane(bool onWhite)
{
    RasterImage plane;
    plane.Create(256, 256, 24, ColorOrder::BGR, VIEW_BOTTOM_LEFT);
    plane.Fill(onWhite ? RGB(255, 255, 255) : RGB(0, 0, 0));
    // One component is held at 255 for the light faces, or at 0 for the dark ones, while the other
    // two run through their range.
    const int f = onWhite ? 0 : 255;
    // Rows count from the bottom: row 0 is the last row shown.
    BYTE* rows[256];
    for (int row = 0; row < 256; ++row) rows[row] = plane.ScanLine(255 - row);
    const double kCos = std::cos(3.14159265358979323846 / 6);
    const double kSin = std::sin(3.14159265358979323846 / 6);
    // ColorPlanePoint's products taken once: the sine times each component,
    // and the column of each difference of blue and green.
    double sinTimes[256];
    for (int v = 0; v < 256; ++v) sinTimes[v] = kSin * v;
    int columnOf[511];
    for (int d = -255; d <= 255; ++d) columnOf[d + 255] = static_cast<int>(kCos * d) / 2 + 126;
    int lastColumn = -1000, lastRow = -1000;
    auto put = [&](int r, int g, int b) {
        // ColorPlanePoint's arithmetic, written out for the 196,608 points
        // (the conversion to int truncates as std::trunc does: |values| < 512;
        // r - kSin * g - kSin * b in the same order, from the same products).
        const int column = columnOf[b - g + 255];
        const int row = static_cast<int>(r - sinTimes[g] - sinTimes[b]) / 2 + 126;
        // Neighbouring points often share a pixel; the first colour of such a run stays.
        if (column == lastColumn && row == lastRow) return;
        lastColumn = column;
        lastRow = row;
        // Without this test a row of -1, as for cyan, would index before the start of rows.
        if (column < 0 || column > 255 || row < 0 || row > 255) return;
        BYTE* p = rows[row] + column * 3;
        p[0] = static_cast<BYTE>(b);
        p[1] = static_cast<BYTE>(g);
        p[2] = static_cast<BYTE>(r);
    };
    // Where faces share a pixel, the face painted later wins.
    for (int g = 0; g < 256; ++g)
        for (int b = 0; b < 256; ++b) put(f, g, b);
    for (int r = 0; r < 256; ++r)
        for (int b = 0; b < 256; ++b) put(r, f, b);
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g) put(r, g, f);
    return plane;
}

COLORREF PickColorPlane(const RasterImage& plane, const CRect& shown, int x, int y)
{
    const int w = shown.Width(), h = shown.Height();
    if (w <= 0 || h <= 0) return 0;
    // Multiplying before dividing keeps the precision: at width 512, offset 511 gives 511 * 256 /
    // 512 = 255.
    const int column = (x - shown.left) * 256 / w;
    const int row = (y - shown.top) * 256 / h;
    const COLORREF c = plane.GetPixelColor(column, row);
    return c == CLR_INVALID ? 0 : c;
}

double ColorLightness(COLORREF c)
{
    double hue = 0, lightness = 0, saturation = 0;
    SCalcul::RgbToHsl(c, &hue, &lightness, &saturation);
    return lightness;
}

RasterImage BuildShadeBar(COLORREF color, int width, int height)
{
    RasterImage bar;
    if (width <= 0 || height <= 0) return bar;
    bar.Create(width, height, 24);
    double hue = 0, lightness = 0, saturation = 0;
    SCalcul::RgbToHsl(color, &hue, &lightness, &saturation);
    for (int y = 0; y < height; ++y) {
        // Lightness stays below 1: with height 100 the last row has 0.99.
        const COLORREF c = SCalcul::HslToRgbColor(hue, static_cast<double>(y) / height, saturation);
        BYTE* p = bar.ScanLine(y);
        for (int x = 0; x < width; ++x, p += 3) {
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    }
    return bar;
}

COLORREF PickShadeBar(const RasterImage& bar, const CRect& shown, int y)
{
    // The offset is used unscaled, so the bar must be shown at its own height.
    const COLORREF c = bar.GetPixelColor(0, y - shown.top);
    return c == CLR_INVALID ? 0 : c;
}
