// The formatting helpers of the EPS and Illustrator text sink.

#include <charconv>
#include <cmath>
#include <string>

#include "elements/services.h"
#include "platform/cstring.h"
#include "platform/gfx/raster_image.h"

namespace {

constexpr double kPointsPerUnit = 0.0072;  // 72 / 10000

// Numbers as "%f" writes them in the C locale: a full stop whatever the
// user's locale says.
std::string Fixed(double value, int decimals)
{
    // std::to_chars spells infinities and NaN as words, which PostScript would not read as
    // numbers, so zero is written for them.
    if (!std::isfinite(value))
        value = 0.0;
    // The largest finite double has 309 digits before the point. With a sign, the point and the 6
    // decimals used here at most, that is 317 characters, so the "0" fallback is not reached by
    // the present callers.
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string("0");
}

// Document units, 10000 to the inch, become points: 10000 gives "72.000000" and 1 gives
// "0.007200", so six decimals still tell neighbouring units apart.
std::string Pt(double units) { return Fixed(units * kPointsPerUnit, 6); }

// Writes one row as a line of hex, high half of each byte first: the bytes 10 and 255 become
// "0AFF". The caller must supply n readable bytes.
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
    WriteString(CString(Pt(x) + " " + Pt(y) + (first ? " m\n" : " l\n")));
}

void ElemTextOutput::WriteCurveTo(int x1, int y1, int x2, int y2, int x3, int y3)
{
    WriteString(CString(Pt(x1) + " " + Pt(y1) + " " + Pt(x2) + " " + Pt(y2) + " " + Pt(x3) + " " + Pt(y3) + " c\n"));
}

// The radius is measured to the end point; the start point gives only its angle. With the centre
// at 0,0 and the end at 0,10000 the radius is 72 points and the end angle 90 degrees.
void ElemTextOutput::WriteArc(int startX, int startY, int centreX, int centreY, int direction, int, int endX,
                              int endY)
{
    constexpr double kPi = 3.141592653589793;
    // Converting to double before subtracting keeps distant coordinates from overflowing int.
    const double radius = std::hypot(static_cast<double>(endX) - centreX, static_cast<double>(endY) - centreY);
    auto degrees = [&](int x, int y) {
        double a = std::atan2(static_cast<double>(y) - centreY, static_cast<double>(x) - centreX);
        // atan2 answers between -pi and pi; a point straight below the centre comes out as -90
        // degrees and is written as 270.
        if (a < 0)
            a += 2 * kPi;
        const double d = a * 180.0 / kPi;
        // A tiny negative angle plus a full turn can round to exactly 360, which is folded back to
        // 0.
        return d >= 360.0 ? d - 360.0 : d;
    };
    // In PostScript arcn runs clockwise and arc counterclockwise, so a nonzero direction means
    // clockwise.
    WriteString(CString(Pt(centreX) + " " + Pt(centreY) + " " + Pt(radius) + " " +
                        Fixed(degrees(startX, startY), 6) + " " + Fixed(degrees(endX, endY), 6) +
                        (direction != 0 ? " arcn\n" : " arc\n")));
}

// Each channel is scaled from 0..255 to 0..1: 128 becomes 0.502 and 255 becomes 1.000. The BOOL
// has no effect here.
void ElemTextOutput::WriteRgbColor(COLORREF color, BOOL)
{
    WriteString(CString(Fixed(GetRValue(color) / 255.0, 3) + " " + Fixed(GetGValue(color) / 255.0, 3) + " " +
                        Fixed(GetBValue(color) / 255.0, 3) + " setrgbcolor\n"));
}

void ElemTextOutput::WriteFillByKind(int, int, int, int, const SGradient*) {}

// Only the first point starts a subpath. closepath draws the last edge, so the list need not
// repeat its first point.
void ElemTextOutput::WriteClosedPolygon(const std::vector<CPoint>& points, BOOL clip)
{
    for (std::size_t i = 0; i < points.size(); ++i) WriteMoveLineTo(points[i].x, points[i].y, i == 0);
    WriteString(CString("closepath\n"));
    if (clip) WriteString(CString("clip\n"));
}

void ElemTextOutput::WriteImageHex1(const RasterImage& image)
{
    if (!image.IsAllocated() || image.BitsPerPixel() != 1) return;
    // Rows are rounded up to whole bytes: 10 pixels take 2 bytes, hence 4 hex digits, the last 6
    // bits being padding.
    const std::size_t n = (static_cast<std::size_t>(image.Width()) + 7) / 8;
    for (int y = 0; y < image.Height() && WantsMore(); ++y) HexRow(this, image.ScanLine(y), n);
}

void ElemTextOutput::WriteImageHex8(const RasterImage& image)
{
    if (!image.IsAllocated() || image.BitsPerPixel() != 8) return;
    WriteRowsHex8(image.Width(), image.Height(), [&image](int y) { return image.ScanLine(y); });
}

// Asks for the rows one at a time from 0 upwards. Each pointer must give width readable bytes
// until its line is written, and width must not be negative, since it is cast to an unsigned size.
// WantsMore is asked before each row, so output stops between whole lines.
void ElemTextOutput::WriteRowsHex8(int width, int height, const std::function<const BYTE*(int)>& row)
{
    for (int y = 0; y < height && WantsMore(); ++y) HexRow(this, row(y), static_cast<std::size_t>(width));
}

void ElemTextOutput::WriteImageHex24(const RasterImage& image)
{
    if (!image.IsAllocated()) return;
    const int w = image.Width();
    std::vector<BYTE> rgb(static_cast<std::size_t>(w) * 3);
    // From 24 bits up the channels are read straight from the scan line; lower depths go pixel by
    // pixel through GetPixelColor. Either way the buffer, reused for each row, holds red, green,
    // blue.
    const bool direct = image.BitsPerPixel() >= 24;
    // 3 bytes per pixel at 24 bits, 4 at 32, where the fourth byte is skipped. Only the direct
    // branch uses it.
    const int step = image.BitsPerPixel() / 8;
    const bool bgr = image.Order() == ColorOrder::BGR;
    for (int y = 0; y < image.Height() && WantsMore(); ++y) {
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
