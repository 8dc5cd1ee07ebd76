// Gradient fills written as stroked bands, rings and rectangles inside the
// caller's clip, and image pixels written as hexadecimal text.

#include <algorithm>
#include <cmath>

#include "color/gradient.h"
#include "formats/postscript/prn.h"
#include "formats/postscript/ps_numbers.h"
#include "geometry/helpers.h"
#include "platform/gfx/raster_image.h"

namespace {

constexpr double kPi = 3.141592653589793;
// Pixels of the temporary image of a tiled image fill beyond which it is
// not written (the caller's clip and grestore still follow).
constexpr long long kMaxTilePixels = 64LL * 1024 * 1024;

// Drawing units are ten-thousandths of an inch, so 10000 units become 72 points and 250 units
// become 1.8.
std::string Pt(double units) { return PsFormatReal(units * 0.0072); }

// Keeps fractions so that repeated increments along a gradient do not pile up rounding; points are
// cut to whole units only when a line is written.
struct DPoint {
    double x = 0, y = 0;
};

// The point turned by the angle (radians) about the centre, truncated.
DPoint Turn(double x, double y, double cx, double cy, double angle)
{
    const double dx = x - cx, dy = y - cy;
    return DPoint{static_cast<double>(static_cast<long long>(cx + dx * std::cos(angle) - dy * std::sin(angle))),
                  static_cast<double>(static_cast<long long>(cy + dx * std::sin(angle) + dy * std::cos(angle)))};
}

// The rectangle's corners turned and their bounding box.
void TurnedBox(int& l, int& b, int& r, int& t, double angle)
{
    const double cx = (l + r) / 2, cy = (b + t) / 2;  // integer halves
    const DPoint corners[4] = {Turn(l, b, cx, cy, angle), Turn(r, b, cx, cy, angle), Turn(r, t, cx, cy, angle),
                               Turn(l, t, cx, cy, angle)};
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const DPoint& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    l = static_cast<int>(minX);
    r = static_cast<int>(maxX);
    b = static_cast<int>(minY);
    t = static_cast<int>(maxY);
}

// Swaps in place, so that every later width and height is zero or positive and the bands start
// from the lower-left side.
void Normalize(int& l, int& b, int& r, int& t)
{
    if (l > r)
        std::swap(l, r);
    if (b > t)
        std::swap(b, t);
}

// The pairs of stops to draw: the first and the last pair are skipped when
// their two positions are equal.
std::vector<int> PairsToDraw(const SGradient& g)
{
    // Fewer than two stops give an empty list, and the fill then writes nothing. With exactly two
    // stops the single pair is both first and last. An inner pair at one position is kept: it
    // marks a sharp colour change, and the fills give it a length of 1.
    std::vector<int> pairs;
    const int count = static_cast<int>(g.m_colors.size());
    for (int i = 0; i + 1 < count; ++i) {
        const bool edge = i == 0 || i + 1 == count - 1;
        if (edge && g.m_colors[static_cast<std::size_t>(i)].m_position ==
                        g.m_colors[static_cast<std::size_t>(i) + 1].m_position)
            continue;
        pairs.push_back(i);
    }
    return pairs;
}

// Colours from stop i to stop i + 1, so i must have a successor; PairsToDraw returns only such
// indexes.
std::vector<DWORD> Ramp(const SGradient& g, int i)
{
    const COLORREF a = g.m_colors[static_cast<std::size_t>(i)].m_color;
    const COLORREF b = g.m_colors[static_cast<std::size_t>(i) + 1].m_color;
    std::vector<DWORD> ramp;
    g.BuildColorRamp(0, GetRValue(a), GetGValue(a), GetBValue(a), GetRValue(b), GetGValue(b), GetBValue(b), &ramp,
                     FALSE);
    // The ramp must hold at least one colour: the fills divide by its size and RampAt subtracts
    // one from it. An empty result falls back to the first stop's colour.
    if (ramp.empty())
        ramp.push_back(RGB(GetRValue(a), GetGValue(a), GetBValue(a)));
    return ramp;
}

COLORREF RampAt(const std::vector<DWORD>& ramp, double accumulator)
{
    std::size_t i = accumulator > 0 ? static_cast<std::size_t>(accumulator) : 0;
    return ramp[std::min(i, ramp.size() - 1)];
}

// The divisor of m_level, held at 1 or more so that a missing maximum cannot divide by zero.
double LevelScale(const SGradient& g) { return g.m_levelMax < 1 ? 1.0 : static_cast<double>(g.m_levelMax); }

// A whole number of steps, kept within reason for degenerate values.
double StepCount(double length, double step)
{
    if (step == 0.0 || !std::isfinite(step))
        return 1.0;
    // The fraction is kept, so that the travel divided by this count is exactly one step long:
    // length 10 and step 4 give 2.5, and 10 / 2.5 is 4 again.
    const double n = length / step;
    return std::isfinite(n) ? n : 1.0;
}

}  // namespace

// Chooses the writer by the gradient's kind. A null gradient or a kind not listed writes nothing,
// leaving the caller's clip without paint.
void CPrn::WriteFillByKind(int left, int bottom, int right, int top, const SGradient* gradient)
{
    if (!gradient)
        return;
    switch (gradient->m_kind) {
    case SGradient::Linear:
        WriteLinearFill(left, bottom, right, top, *gradient);
        break;
    case SGradient::Circular:
        WriteRadialFill(left, bottom, right, top, *gradient);
        break;
    case SGradient::Rectangular:
        WriteRectangleFill(left, bottom, right, top, *gradient);
        break;
    case SGradient::Image:
        WriteImageFill(left, bottom, right, top, *gradient);
        break;
    default:
        break;
    }
}

// Lays parallel strokes across the box, one series for each pair of stops. For an angled gradient
// the bands are computed upright in an enlarged box and their end points are then turned about its
// centre.
void CPrn::WriteLinearFill(int left, int bottom, int right, int top, const SGradient& g)
{
    Normalize(left, bottom, right, top);
    const int angle = g.m_angle;
    // The turn is the complement to 360 degrees, so a positive angle turns the bands clockwise
    // with y pointing up.
    const double turn = (360 - angle) * kPi / 180.0;
    // The upright box around the turned rectangle is as large for a turn one way as for the other.
    // Turned in its place, it therefore covers the original rectangle and leaves no bare corners.
    // The centre below is taken from this new box.
    if (angle != 0)
        TurnedBox(left, bottom, right, top, turn);
    const double cx = (left + right) / 2, cy = (bottom + top) / 2;
    const double level = g.m_level, scale = LevelScale(g);
    for (int i : PairsToDraw(g)) {
        const std::vector<DWORD> ramp = Ramp(g, i);
        const double n = static_cast<double>(ramp.size());
        // The level trades smoothness for fewer bands. At level 0 each band moves one colour on;
        // at the maximum it moves through the whole ramp. The band width j below grows alike, from
        // c / n to c. With 64 colours over 640 units, level 0 gives 64 bands of 10 units; half the
        // maximum gives bands of 325 units and a colour step of 32.5, so two bands with entries 0
        // and 32.
        const double colorStep = (n - 1) * level / scale + 1;
        const double xi = static_cast<double>(static_cast<long long>(
            left + (right - left) / 100.0 * g.m_colors[static_cast<std::size_t>(i)].m_position));
        const double xj = static_cast<double>(static_cast<long long>(
            left + (right - left) / 100.0 * g.m_colors[static_cast<std::size_t>(i) + 1].m_position));
        DPoint b0{xi, static_cast<double>(bottom)}, b1{xj, static_cast<double>(bottom)};
        DPoint t0{xi, static_cast<double>(top)}, t1{xj, static_cast<double>(top)};
        if (angle != 0) {
            b0 = Turn(b0.x, b0.y, cx, cy, turn);
            b1 = Turn(b1.x, b1.y, cx, cy, turn);
            t0 = Turn(t0.x, t0.y, cx, cy, turn);
            t1 = Turn(t1.x, t1.y, cx, cy, turn);
        }
        // Unturned bands are measured along x alone; otherwise the distance between the turned
        // lower ends counts, as both coordinates change.
        double c = (angle == 0 || angle == 180) ? std::fabs(xj - xi) : std::hypot(b1.x - b0.x, b1.y - b0.y);
        // Two stops at one position have no distance between them; a length of 1 keeps the step
        // above zero, and the strokes then fall on one line.
        if (c == 0)
            c = 1;
        const double j = c / n + (c - c / n) * level / scale;
        const double steps = StepCount(c, j);
        const DPoint incB{(b1.x - b0.x) / steps, (b1.y - b0.y) / steps};
        const DPoint incT{(t1.x - t0.x) / steps, (t1.y - t0.y) / steps};
        // A stroke spreads to both sides of its line, so the first line lies half a step in, at
        // the middle of its band.
        DPoint pb{b0.x + incB.x / 2, b0.y + incB.y / 2}, pt{t0.x + incT.x / 2, t0.y + incT.y / 2};
        double accumulator = 0;
        // The loop below advances by j and would never end with a zero or negative step. The
        // negated comparison also catches a value that is not a number.
        if (!(j > 0))
            continue;
        for (double p = j / 2; p < c; p += j) {
            // The stroke is wider than the step by at least one unit, so neighbours overlap and
            // the truncated coordinates leave no gaps: a step of 10 gives a width of 11 units.
            Write(Pt(std::ceil(j) + 1) + " @w\n");
            WriteRgbColor(RampAt(ramp, accumulator), TRUE);
            WriteMoveLineTo(static_cast<int>(pb.x), static_cast<int>(pb.y), TRUE);
            WriteMoveLineTo(static_cast<int>(pt.x), static_cast<int>(pt.y), FALSE);
            Write("s\n");
            pb.x += incB.x;
            pb.y += incB.y;
            pt.x += incT.x;
            pt.y += incT.y;
            accumulator += colorStep;
        }
    }
}

// Draws ellipses from the outside inwards, each painting over the inner half of the one before.
// Position 0 is the outer edge and 100 the centre; the gradient's angle is not used.
void CPrn::WriteRadialFill(int left, int bottom, int right, int top, const SGradient& g)
{
    Normalize(left, bottom, right, top);
    RECT rect{left, bottom, right, top};
    const RECT square = SGradient::GetRampBounds(rect);
    // Declared outside the loop over the pairs, so the rectangle keeps shrinking from one pair to
    // the next instead of starting again at the edge.
    double rl = square.left, rb = square.top, rr = square.right, rt = square.bottom;  // the ring rectangle
    const double width = rr - rl;
    const double level = g.m_level, scale = LevelScale(g);
    for (int i : PairsToDraw(g)) {
        const std::vector<DWORD> ramp = Ramp(g, i);
        const double n = static_cast<double>(ramp.size());
        const double colorStep = (n - 1) * level / scale + 1;
        const double xi = static_cast<double>(
            static_cast<long long>(square.left + width / 100.0 * g.m_colors[static_cast<std::size_t>(i)].m_position));
        const double xj = static_cast<double>(static_cast<long long>(
            square.left + width / 100.0 * g.m_colors[static_cast<std::size_t>(i) + 1].m_position));
        // Halved because the rectangle shrinks on both sides: a width of 1000 and positions 0 to
        // 100 give an inset of 500, which reaches the centre.
        double f = (xj - xi) / 2;
        if (f == 0)
            f = 1;
        // The inset per ring runs from f / n at level 0 to f / 2 at the maximum, so even the
        // coarsest setting has more than one ring.
        const double m = f / n + (f / 2 - f / n) * level / scale;
        // A zero step would keep the loop from ending, and a pair whose positions fall has no
        // inward travel to draw.
        if (m == 0 || !std::isfinite(m) || f < 0)
            continue;
        double accumulator = 0;
        for (double d = 0; d <= f; d += m) {
            int l = static_cast<int>(rl), b = static_cast<int>(rb), r = static_cast<int>(rr), t = static_cast<int>(rt);
            Normalize(l, b, r, t);
            // A ring shrunk to no height has no outline to stroke, but the rectangle and the
            // colour still advance below.
            if (t - b > 0) {
                // Twice the inset, since half the stroke lies on each side of the ellipse; each
                // ring thus reaches the line of the next. The part outside the outermost ring is
                // left to the caller's clip.
                Write(Pt(2 * m) + " @w\n");
                WriteRgbColor(RampAt(ramp, accumulator), TRUE);
                std::vector<CPoint> points;
                const int cy = (b + t) / 2;
                // Start and end are the same point, the middle of the right side, which asks for
                // the full ellipse.
                FlattenEllipseArc(l, b, r, t, r, cy, r, cy, 1, 20.0, points);
                WriteClosedPolygon(points, FALSE);
                Write("s\n");
            }
            rl += m;
            rb += m;
            rr -= m;
            rt -= m;
            accumulator += colorStep;
        }
    }
}

// Draws nested rectangle outlines, moving each corner on its own straight way from one stop's
// rectangle to the next one's. Angles are handled as in the linear fill, with the enlarged box.
void CPrn::WriteRectangleFill(int left, int bottom, int right, int top, const SGradient& g)
{
    Normalize(left, bottom, right, top);
    const int angle = g.m_angle;
    const double turn = (360 - angle) * kPi / 180.0;
    if (angle != 0)
        TurnedBox(left, bottom, right, top, turn);
    const double cx = (left + right) / 2, cy = (bottom + top) / 2;
    // The inset of each side for one percent of position. A width of 1000 gives 5, so position 40
    // moves both sides in by 200 and position 100 brings them together at the centre.
    const double a = (right - left) / 200.0, bq = (top - bottom) / 200.0;
    const double level = g.m_level, scale = LevelScale(g);
    // The four corners of the rectangle of a position: lower-left,
    // lower-right, upper-right, upper-left.
    auto corners = [&](double p, DPoint out[4]) {
        const double l = static_cast<double>(static_cast<long long>(left + a * p));
        const double b = static_cast<double>(static_cast<long long>(bottom + bq * p));
        const double r = static_cast<double>(static_cast<long long>(right - a * p));
        const double t = static_cast<double>(static_cast<long long>(top - bq * p));
        out[0] = {l, b};
        out[1] = {r, b};
        out[2] = {r, t};
        out[3] = {l, t};
        if (angle != 0)
            for (int k = 0; k < 4; ++k)
                out[k] = Turn(out[k].x, out[k].y, cx, cy, turn);
    };
    for (int i : PairsToDraw(g)) {
        const std::vector<DWORD> ramp = Ramp(g, i);
        const double n = static_cast<double>(ramp.size());
        DPoint from[4], to[4];
        corners(g.m_colors[static_cast<std::size_t>(i)].m_position, from);
        corners(g.m_colors[static_cast<std::size_t>(i) + 1].m_position, to);
        // The travel of the lower-left corner, a diagonal. It is never shorter than the travel of
        // a side, so a stroke as wide as its step also covers the gap between two sides.
        double k = std::hypot(to[0].x - from[0].x, to[0].y - from[0].y);
        if (k == 0)
            k = 1;
        double j = k / n, c = 1;
        // Between equal colours the step does not follow the ramp's size but is fixed at 5 units,
        // and the ramp is spread over those steps: 40 entries over a travel of 100 give 20
        // outlines, each moving 2 entries on.
        if (g.m_colors[static_cast<std::size_t>(i)].m_color == g.m_colors[static_cast<std::size_t>(i) + 1].m_color) {
            j = 5;
            c = n * 5 / k;
        }
        // As in the linear fill, the level brings the colour step towards the whole ramp and the
        // distance towards the whole travel, down to a single outline at the maximum.
        c = c + (n - c) * level / scale;
        j = j + (k - j) * level / scale;
        if (!(j > 0))
            continue;
        const double steps = StepCount(k, j);
        DPoint inc[4], cur[4];
        for (int q = 0; q < 4; ++q) {
            inc[q] = {(to[q].x - from[q].x) / steps, (to[q].y - from[q].y) / steps};
            cur[q] = {from[q].x + inc[q].x / 2, from[q].y + inc[q].y / 2};
        }
        double accumulator = 0;
        for (double p = j / 2; p < k; p += j) {
            Write(Pt(std::ceil(j) + 1) + " @w\n");
            WriteRgbColor(RampAt(ramp, accumulator), TRUE);
            WriteMoveLineTo(static_cast<int>(cur[0].x), static_cast<int>(cur[0].y), TRUE);
            // Goes round the other corners and back to the first, which closes the outline.
            for (int q : {1, 2, 3, 0})
                WriteMoveLineTo(static_cast<int>(cur[q].x), static_cast<int>(cur[q].y), FALSE);
            Write("s\n");
            for (int q = 0; q < 4; ++q) {
                cur[q].x += inc[q].x;
                cur[q].y += inc[q].y;
            }
            accumulator += c;
        }
    }
}

namespace {

// The gradient's texture as a 24-bit image, top row first; the gradient's
// own image is left as it is.
bool TextureToRgb(const SGradientImage& src, RasterImage& out)
{
    if (!src.allocated || src.width < 1 || src.height < 1)
        return false;
    // Other depths are refused before anything is created, as the unpacking below knows only
    // palette indexes of 1, 4 or 8 bits and pixels of 3 or 4 bytes.
    const int bpp = src.bitsPerPixel;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return false;
    if (!out.Create(src.width, src.height, 24))
        return false;
    const int rowBytes = src.RowBytes();
    for (int y = 0; y < src.height; ++y) {
        // A viewPerspective of 1 means the rows are stored top first; otherwise they are stored
        // bottom first and read in reverse.
        const int from = src.viewPerspective == 1 ? y : src.height - 1 - y;
        if (from < 0 || from >= static_cast<int>(src.rows.size()))
            continue;
        const std::vector<BYTE>& row = src.rows[static_cast<std::size_t>(from)];
        // A row that is absent or too short is passed over, so the pixel reads below stay inside
        // the row; the output row keeps what Create gave it.
        if (static_cast<int>(row.size()) < rowBytes)
            continue;
        for (int x = 0; x < src.width; ++x) {
            BYTE r = 0, g = 0, b = 0;
            if (bpp >= 24) {
                // At 32 bits the fourth byte of a pixel is stepped over and not used.
                const BYTE* p = &row[static_cast<std::size_t>(x) * static_cast<std::size_t>(bpp / 8)];
                if (src.colorOrder == 0) {
                    r = p[0];
                    g = p[1];
                    b = p[2];
                } else {
                    b = p[0];
                    g = p[1];
                    r = p[2];
                }
            } else {
                const int bit = x * bpp;
                // The leftmost pixel sits in the highest bits. At 4 bits, pixel 2 starts at bit 8
                // and is shifted by 4, and pixel 3 starts at bit 12 and is shifted by 0, both from
                // byte 1.
                const int shift = 8 - bpp - (bit % 8);
                const int index = (row[static_cast<std::size_t>(bit / 8)] >> shift) & ((1 << bpp) - 1);
                const std::size_t at = static_cast<std::size_t>(index) * 4;
                // Palette entries take four bytes, in the order blue, green, red and one unused
                // here. An index beyond the palette becomes a grey spread over the full range: at
                // 4 bits, index 5 gives 85 and 15 gives 255.
                if (at + 2 < src.palette.size()) {
                    b = src.palette[at];
                    g = src.palette[at + 1];
                    r = src.palette[at + 2];
                } else {
                    r = g = b = static_cast<BYTE>(index * 255 / ((1 << bpp) - 1));
                }
            }
            out.SetPixelColor(x, y, RGB(r, g, b));
        }
    }
    // The resolution decides how large a tile is on the page, so one that is not positive is
    // replaced by 96.
    const int dpiX = src.xResolution > 0 ? src.xResolution : 96;
    const int dpiY = src.yResolution > 0 ? src.yResolution : 96;
    out.SetResolution(dpiX, dpiY);
    return true;
}

}  // namespace

void CPrn::WriteImageHeader(int width, int height)
{
    // Writes the operands of colorimage; the caller writes the operator itself. The string holds
    // one row of three bytes per pixel. The matrix flips y, so the first row lands at the top of
    // the unit square. The data is read from the program text itself, so the hexadecimal rows must
    // follow directly after the operator.
    Write("/picstr " + PsFormatInt(3LL * width) + " string def " + PsFormatInt(width) + " " + PsFormatInt(height) +
          " 8 [" + PsFormatInt(width) + " 0 0 " + PsFormatInt(height) + " neg 0 " + PsFormatInt(height) +
          "] { currentfile picstr readhexstring pop } false 3 ");
}

// Paints the texture either repeated at its own resolution or stretched once over the rectangle.
// Each early return comes before the first Write, so a texture that cannot be used leaves the
// output untouched.
void CPrn::WriteImageFill(int left, int bottom, int right, int top, const SGradient& g)
{
    Normalize(left, bottom, right, top);
    const double w = right - left, h = top - bottom;
    RasterImage texture;
    if (!TextureToRgb(g.m_image, texture))
        return;
    if (g.m_tile) {
        // The rectangle's size in texture pixels: 20000 units are two inches, which at 96 pixels
        // per inch makes 192.
        const double pw = w / 10000.0 * texture.XResolution(), ph = h / 10000.0 * texture.YResolution();
        // Tested as floating point before the conversion to int, so that a huge area can neither
        // overflow nor be allocated. The negated form also refuses values that are not numbers.
        if (!(pw >= 1 && ph >= 1) || pw * ph > static_cast<double>(kMaxTilePixels))
            return;
        const int tw = static_cast<int>(pw), th = static_cast<int>(ph);
        RasterImage tile;
        if (!tile.Create(tw, th, 24))
            return;
        // Copies start at the top left, and the last column and row are cut to what is left: a
        // texture 100 pixels wide in a tile of 192 is copied in widths of 100 and 92.
        for (int y = 0; y < th; y += texture.Height())
            for (int x = 0; x < tw; x += texture.Width())
                tile.Combine(x, y, std::min(texture.Width(), tw - x), std::min(texture.Height(), th - y), texture, 0,
                             0, CombineMode::Copy);
        // The image is drawn in a unit square, so the coordinates are moved and scaled to the
        // rectangle first. This change stays in force until the caller's grestore.
        Write(Pt(left) + " " + Pt(bottom) + " translate\n");
        Write(Pt(w) + " " + Pt(h) + " scale\n");
        WriteImageHeader(tw, th);
        Write("colorimage\n");
        WriteHexRgb(tile);
        return;
    }
    Write(Pt(left) + " " + Pt(bottom) + " translate\n");
    Write(Pt(w) + " " + Pt(h) + " scale\n");
    WriteImageHeader(texture.Width(), texture.Height());
    Write("colorimage\n");
    WriteHexRgb(texture);
}
