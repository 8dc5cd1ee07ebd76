// The formatting helpers of the EPS and Illustrator text sink.

#include <cstdio>
#include <string>

#include "elements/services.h"
#include "platform/cstring.h"
#include "platform/gfx/raster_image.h"

namespace {

constexpr double kPointsPerUnit = 0.0072;  // 72 / 10000

void HexRow(ElemTextOutput* out, const BYTE* bytes, std::size_t n)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string line;
    line.reserve(2 * n + 1);
    for (std::size_t i = 0; i < n; ++i) {
        line.push_back(kDigits[bytes[i] >> 4]);
        line.push_back(kDigits[bytes[i] & 15]);
    }
    line.push_back('\n');
    out->WriteString(CString(line));
}

}  // namespace

void ElemTextOutput::WriteMoveLineTo(int x, int y, BOOL first)
{
    CString s;
    s.Format(first ? "%f %f m\n" : "%f %f l\n", x * kPointsPerUnit, y * kPointsPerUnit);
    WriteString(s);
}

void ElemTextOutput::WriteClosedPolygon(const std::vector<CPoint>& points, BOOL clip)
{
    for (std::size_t i = 0; i < points.size(); ++i) WriteMoveLineTo(points[i].x, points[i].y, i == 0);
    WriteString(CString("closepath\n"));
    if (clip) WriteString(CString("clip\n"));
}

void ElemTextOutput::WriteImageHex1(const RasterImage& image)
{
    if (!image.IsAllocated() || image.BitsPerPixel() != 1) return;
    const std::size_t n = (static_cast<std::size_t>(image.Width()) + 7) / 8;
    for (int y = 0; y < image.Height(); ++y) HexRow(this, image.ScanLine(y), n);
}

void ElemTextOutput::WriteImageHex8(const RasterImage& image)
{
    if (!image.IsAllocated() || image.BitsPerPixel() != 8) return;
    for (int y = 0; y < image.Height(); ++y) HexRow(this, image.ScanLine(y), static_cast<std::size_t>(image.Width()));
}

void ElemTextOutput::WriteImageHex24(const RasterImage& image)
{
    if (!image.IsAllocated()) return;
    const int w = image.Width();
    std::vector<BYTE> rgb(static_cast<std::size_t>(w) * 3);
    const bool direct = image.BitsPerPixel() >= 24;
    const int step = image.BitsPerPixel() / 8;
    const bool bgr = image.Order() == ColorOrder::BGR;
    for (int y = 0; y < image.Height(); ++y) {
        const BYTE* row = image.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            if (direct) {
                const BYTE* p = row + static_cast<std::ptrdiff_t>(x) * step;
                rgb[3 * x] = bgr ? p[2] : p[0];
                rgb[3 * x + 1] = p[1];
                rgb[3 * x + 2] = bgr ? p[0] : p[2];
            } else {
                const COLORREF c = image.GetPixelColor(x, y);
                rgb[3 * x] = GetRValue(c);
                rgb[3 * x + 1] = GetGValue(c);
                rgb[3 * x + 2] = GetBValue(c);
            }
        }
        HexRow(this, rgb.data(), rgb.size());
    }
}
