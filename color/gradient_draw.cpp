// Gradient drawing: bands of solid colour (lines, filled circles or
// rectangle outlines), each wide enough to overlap its neighbour, or the
// texture image repeated or stretched.  The caller has already clipped the
// device context to the outline of the filled element.

#include <algorithm>
#include <cmath>
#include <memory>

#include "color/device_map.h"
#include "color/gradient.h"
#include "geometry/helpers.h"
#include "geometry/scalcul.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/raster_image.h"
#include "platform/message.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Band positions stay in doubles and are cut to whole units only when a point is drawn, so that
// repeated small steps do not pile up rounding errors.
struct DPoint {
    double x = 0.0;
    double y = 0.0;
};

// Both coordinates are computed from the unturned p, and the result keeps its fraction, unlike the
// whole-number points that WorkingRect collects.
DPoint Turn(DPoint p, double cx, double cy, double radians)
{
    return {SCalcul::RotateX(cx, cy, p.x, p.y, radians), SCalcul::RotateY(cx, cy, p.x, p.y, radians)};
}

// Rounds toward zero on both sides of the origin: 2.7 gives 2 and -2.7 gives -2.
int Trunc(double v)
{
    return static_cast<int>(std::trunc(v));
}

// Swaps in place. Methods that pass on the RECT pointer they were given therefore hand the caller
// back an ordered rectangle.
void Normalize(RECT* r)
{
    if (r->left > r->right) std::swap(r->left, r->right);
    if (r->top > r->bottom) std::swap(r->top, r->bottom);
}

// The rectangle, or the bounding box of its corners turned by the angle.
RECT WorkingRect(const RECT& r, int angle)
{
    // Full turns keep the exact rectangle. Otherwise the box is large enough for bands laid in it
    // and turned about its centre to cover r: a 100 x 50 rectangle at the origin turned by 90
    // degrees gives a box about 50 wide and 100 high around (50, 25).
    if (angle % 360 == 0) return r;
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const double a = angle * kPi / 180.0;
    const DPoint corners[4] = {{double(r.left), double(r.top)},
                               {double(r.right), double(r.top)},
                               {double(r.right), double(r.bottom)},
                               {double(r.left), double(r.bottom)}};
    RECT out{};
    for (int i = 0; i < 4; ++i) {
        CPoint p;
        SCalcul::RotatePoint(&p, cx, cy, static_cast<int>(corners[i].x), static_cast<int>(corners[i].y), a);
        // The first corner seeds the box. Starting from the zeroed RECT would pull the origin into
        // it.
        if (i == 0) {
            out = RECT{p.x, p.y, p.x, p.y};
        } else {
            out.left = std::min<LONG>(out.left, p.x);
            out.top = std::min<LONG>(out.top, p.y);
            out.right = std::max<LONG>(out.right, p.x);
            out.bottom = std::max<LONG>(out.bottom, p.y);
        }
    }
    return out;
}

// Colour step and band width of one stop pair.
struct Schedule {
    double step = 1.0;   // ramp index advance per band
    double width = 1.0;  // band width in device units
};

// Level 0 gives the finest drawing, one band per colour; the highest level gives bands spanEnd
// wide that each use up the whole ramp. With 50 colours, a span and spanEnd of 100 and level 25 of
// 50, the step is 1 + 49 x 0.5 = 25.5 and the width is 2 + 0.5 x 98 = 51.
Schedule MakeSchedule(int level, int levelMax, int colours, double span, double spanEnd)
{
    const double v = level;
    // Raised to at least 1, as is the colour count below, because both are divisors.
    const double V = std::max(levelMax, 1);
    const double C = std::max(colours, 1);
    Schedule s;
    s.step = 1.0 + (C - 1.0) * v / V;
    s.width = span / C + v * (spanEnd - span / C) / V;
    return s;
}

// The fraction is dropped and the index held inside the ramp, so 25.5 reads entry 25. The clamp
// matters because the band loops add a whole step per band and can run past the last entry.
COLORREF RampColour(const std::vector<DWORD>& ramp, double index)
{
    if (ramp.empty()) return 0;
    const size_t i = std::min(static_cast<size_t>(std::max(0.0, index)), ramp.size() - 1);
    return ramp[i];
}

// A solid geometric pen selected for one band, released with the band.
class BandPen {
public:
    // Creates the pen and selects it for as long as the object lives. When creation fails m_old
    // stays null, and the band is drawn with the pen the context already has.
    BandPen(CDC* dc, int width, COLORREF colour, bool geometric, bool reportFailure)
        : m_dc(dc)
    {
        BOOL ok;
        if (geometric) {
            LOGBRUSH lb;
            // A solid brush style ignores the hatch member, so only style and colour are filled
            // in.
            lb.lbStyle = BS_SOLID;
            lb.lbColor = colour;
            ok = m_pen.CreatePen(PS_GEOMETRIC | PS_SOLID, width, &lb);
        } else {
            ok = m_pen.CreatePen(PS_SOLID, width, colour);
        }
        if (!ok) {
            if (reportFailure) AfxMessageBox(CString("Error"));
            return;
        }
        m_old = dc->SelectObject(&m_pen);
    }
    ~BandPen()
    {
        // Runs before m_pen is destroyed, so the pen is no longer selected when its handle is
        // deleted.
        if (m_old) m_dc->SelectObject(m_old);
    }
    // A copy would put the old pen back a second time, hence no copying.
    BandPen(const BandPen&) = delete;
    BandPen& operator=(const BandPen&) = delete;

private:
    CDC* m_dc;
    CPen m_pen;
    CPen* m_old = nullptr;
};

// Pairs to draw: the first and the last pair are skipped when their two
// positions are equal.
bool SkipPair(const std::vector<SGradient::ColorDisplay>& stops, size_t i)
{
    // Needs at least two stops, since the subtraction is unsigned; the band methods return early
    // below that. Equal positions in the middle are still drawn: with stops at 0, 0, 50, 50, 100
    // the pair 0-0 is skipped but the pair 50-50 is kept as a hard colour change.
    const size_t last = stops.size() - 2;
    if ((i == 0 || i == last) && stops[i].m_position == stops[i + 1].m_position) return true;
    return false;
}

// Callers reuse one vector for all their pairs, hence FALSE for append. An empty result is given
// the first colour, so the ramp size can serve as a divisor and colour count.
void BuildRamp(const SGradient& g, int length, COLORREF a, COLORREF b, std::vector<DWORD>* ramp)
{
    g.BuildColorRamp(length, GetRValue(a), GetGValue(a), GetBValue(a), GetRValue(b), GetGValue(b), GetBValue(b),
                     ramp, FALSE);
    if (ramp->empty()) ramp->push_back(a);
}

int BandPenWidth(CDC* dc, double w)
{
    // Rounding up and adding one makes neighbouring bands overlap: a width of 2.3 gives a pen of
    // 4. With a printing context and the preview flag set it becomes 9.
    int width = static_cast<int>(std::ceil(w)) + 1;
    if (dc->IsPrinting() && PrintPreviewInProgress) width += 5;
    return width;
}

// Lines of the linear kind, drawn into dc over the working rectangle.
void LinearBands(const SGradient& g, CDC* dc, const RECT& work, bool widen, bool reportFailure, bool geometric)
{
    const auto& stops = g.m_colors;
    // One stop forms no pair, and SkipPair relies on there being two.
    if (stops.size() < 2) return;
    const bool turned = g.m_angle % 360 != 0;
    const double radians = g.m_angle * kPi / 180.0;
    const int cx = (work.left + work.right) / 2, cy = (work.top + work.bottom) / 2;
    const int width = work.right - work.left;
    std::vector<DWORD> ramp;
    for (size_t i = 0; i + 1 < stops.size(); ++i) {
        if (SkipPair(stops, i)) continue;
        // Positions are percentages of the working width: with edges at 10 and 210, position 25
        // falls at 60. The points are placed on the unturned box first and turned afterwards.
        const double x1 = Trunc(work.left + (work.right - work.left) / 100.0 * stops[i].m_position);
        const double x2 = Trunc(work.left + (work.right - work.left) / 100.0 * stops[i + 1].m_position);
        DPoint topStart{x1, double(work.top)}, botStart{x1, double(work.bottom)};
        DPoint topEnd{x2, double(work.top)}, botEnd{x2, double(work.bottom)};
        if (turned) {
            topStart = Turn(topStart, cx, cy, radians);
            botStart = Turn(botStart, cx, cy, radians);
            topEnd = Turn(topEnd, cx, cy, radians);
            botEnd = Turn(botEnd, cx, cy, radians);
        }
        double span;
        // At 0 and 180 degrees the stops differ in x only, so the plain difference is the
        // distance. At other angles it is measured between the turned points.
        if (g.m_angle != 0 && g.m_angle != 180)
            span = std::hypot(topEnd.x - topStart.x, topEnd.y - topStart.y);
        else
            span = std::fabs(x2 - x1);
        // Stops that fall on the same spot get a span of 1, which keeps the divisions below valid.
        // Their bands all land on one line, and the last colour drawn stays visible.
        if (span == 0.0) span = 1.0;
        BuildRamp(g, width, stops[i].m_color, stops[i + 1].m_color, &ramp);
        const Schedule s = MakeSchedule(g.m_level, g.m_levelMax, static_cast<int>(ramp.size()), span, span);
        // The number of bands in the span, not necessarily whole: a span of 100 with a width of 51
        // gives about 1.96. Dividing the way from start to end by it yields the move per band.
        const double n = s.width != 0.0 ? span / s.width : 1.0;
        const DPoint dTop{(topEnd.x - topStart.x) / n, (topEnd.y - topStart.y) / n};
        const DPoint dBot{(botEnd.x - botStart.x) / n, (botEnd.y - botStart.y) / n};
        // The pen is centred on its line, so the first line sits half a band in from the start.
        DPoint top{topStart.x + dTop.x / 2, topStart.y + dTop.y / 2};
        DPoint bot{botStart.x + dBot.x / 2, botStart.y + dBot.y / 2};
        // Without widen the pen still overlaps by one unit; only the extra for the print preview
        // is left out.
        const int penWidth = widen ? BandPenWidth(dc, s.width) : static_cast<int>(std::ceil(s.width)) + 1;
        double index = 0.0;
        // Holds the distance of the next band's centre from the start of the pair.
        double threshold = s.width / 2;
        int guard = 0;
        // A band is drawn while its centre lies before the end of the pair. With a span of 100 and
        // a width of 51 the centres are 25.5 and 76.5, and 127.5 ends the loop after two bands.
        // The guard limits the number of bands whatever the level values are.
        while (span > threshold && guard++ < 100000) {
            // A width of zero or less advances by the whole span instead, so the threshold still
            // moves forward.
            threshold += s.width > 0 ? s.width : span;
            // Lives for one pass of the loop, so the previous pen is back before the next band
            // creates its own.
            BandPen pen(dc, penWidth, RampColour(ramp, index), geometric, reportFailure);
            dc->MoveTo(Trunc(top.x), Trunc(top.y));
            dc->LineTo(Trunc(bot.x), Trunc(bot.y));
            top.x += dTop.x;
            top.y += dTop.y;
            bot.x += dBot.x;
            bot.y += dBot.y;
            index += s.step;
        }
    }
}

// The names give the corner's place before turning; after a turn tl may lie anywhere around the
// centre.
struct Quad {
    DPoint tl, tr, br, bl;
};

// Each side moves in by p / 200 of the size, so position 0 is the outer edge and 100 shrinks to
// the centre. For a 200 x 100 box at the origin, position 50 gives insets of 50 and 25, that is
// (50, 25) to (150, 75). Truncating comes before turning, so opposite edges stay parallel.
Quad QuadAt(const RECT& r, double p, bool turned, int cx, int cy, double radians)
{
    const double w = r.right - r.left, h = r.bottom - r.top;
    const DPoint tl{double(Trunc(r.left + w / 200.0 * p)), double(Trunc(r.top + h / 200.0 * p))};
    const DPoint br{double(Trunc(r.right - w / 200.0 * p)), double(Trunc(r.bottom - h / 200.0 * p))};
    Quad q{tl, {br.x, tl.y}, br, {tl.x, br.y}};
    if (turned) {
        q.tl = Turn(q.tl, cx, cy, radians);
        q.tr = Turn(q.tr, cx, cy, radians);
        q.br = Turn(q.br, cx, cy, radians);
        q.bl = Turn(q.bl, cx, cy, radians);
    }
    return q;
}

void RectangularBands(const SGradient& g, CDC* dc, const RECT& work, bool widen)
{
    const auto& stops = g.m_colors;
    if (stops.size() < 2) return;
    const bool turned = g.m_angle % 360 != 0;
    const double radians = g.m_angle * kPi / 180.0;
    const int cx = (work.left + work.right) / 2, cy = (work.top + work.bottom) / 2;
    std::vector<DWORD> ramp;
    for (size_t i = 0; i + 1 < stops.size(); ++i) {
        if (SkipPair(stops, i)) continue;
        const Quad a = QuadAt(work, stops[i].m_position, turned, cx, cy, radians);
        const Quad b = QuadAt(work, stops[i + 1].m_position, turned, cx, cy, radians);
        // Measured along the path of the top-left corner, a slanted line unless the box has no
        // width or height. It is at least as long as the inset of either side, so a pen made for
        // its band width also bridges the gap between two outlines.
        double span = std::hypot(b.tl.x - a.tl.x, b.tl.y - a.tl.y);
        if (span == 0.0) span = 1.0;
        BuildRamp(g, work.right - work.left, stops[i].m_color, stops[i + 1].m_color, &ramp);
        const double C = static_cast<double>(ramp.size());
        Schedule s;
        // Between equal colours there is nothing to blend, so the finest width is a fixed 5 units
        // instead of one band per ramp entry. The step is scaled to match: a ramp of 20 over a
        // span of 100 starts at width 5 and step 1. At the highest level width and step reach the
        // whole span and the whole ramp, as in MakeSchedule.
        if (stops[i].m_color == stops[i + 1].m_color) {
            const double v = g.m_level, V = std::max(g.m_levelMax, 1);
            const double w0 = 5.0, k0 = C * 5.0 / span;
            s.width = w0 + v * (span - w0) / V;
            s.step = k0 + (C - k0) * v / V;
        } else {
            s = MakeSchedule(g.m_level, g.m_levelMax, static_cast<int>(C), span, span);
        }
        const double n = s.width != 0.0 ? span / s.width : 1.0;
        auto delta = [n](DPoint from, DPoint to) { return DPoint{(to.x - from.x) / n, (to.y - from.y) / n}; };
        const DPoint d[4] = {delta(a.tl, b.tl), delta(a.tr, b.tr), delta(a.br, b.br), delta(a.bl, b.bl)};
        // The four corners move separately, each toward its own inner corner, because a turned
        // outline cannot be described by a RECT.
        DPoint c[4] = {a.tl, a.tr, a.br, a.bl};
        for (int k = 0; k < 4; ++k) {
            c[k].x += d[k].x / 2;
            c[k].y += d[k].y / 2;
        }
        const int penWidth = widen ? BandPenWidth(dc, s.width) : static_cast<int>(std::ceil(s.width)) + 1;
        double index = 0.0;
        double threshold = s.width / 2;
        int guard = 0;
        while (span > threshold && guard++ < 100000) {
            threshold += s.width > 0 ? s.width : span;
            BandPen pen(dc, penWidth, RampColour(ramp, index), false, false);
            // Polyline does not close a figure, so the fifth point repeats the first.
            POINT pts[5];
            for (int k = 0; k < 4; ++k) pts[k] = POINT{Trunc(c[k].x), Trunc(c[k].y)};
            pts[4] = pts[0];
            dc->Polyline(pts, 5);
            for (int k = 0; k < 4; ++k) {
                c[k].x += d[k].x;
                c[k].y += d[k].y;
            }
            index += s.step;
        }
    }
}

// Concentric filled circles; square is the outer square (circle through the
// rectangle's corners); initialFill paints the first stop's colour first.
void CircularBands(const SGradient& g, CDC* dc, const RECT& initial, bool printForm)
{
    const auto& stops = g.m_colors;
    if (stops.size() < 2) return;
    const int length = initial.right - initial.left;
    // The square still to be painted. It is carried from pair to pair, so each pair starts inside
    // the one before it.
    double cur[4] = {double(initial.left), double(initial.top), double(initial.right), double(initial.bottom)};
    std::vector<DWORD> ramp;
    const double sqw = initial.right - initial.left;
    bool outermost = true;
    for (size_t i = 0; i + 1 < stops.size(); ++i) {
        if (SkipPair(stops, i)) continue;
        double span;
        // Both forms measure the span as a radius. For a square of 200 and positions 0 and 50, the
        // print form takes 50 - 0 and the other takes half of 100, also 50.
        if (printForm) {
            const int r1 = Trunc(sqw / 100.0 * stops[i].m_position / 2.0);
            const int r2 = Trunc(sqw / 100.0 * stops[i + 1].m_position / 2.0);
            span = r2 - r1;
            // A pair that starts at radius 0 first fills the whole square with its colour, because
            // the circles never reach the corners of the raster.
            if (r1 == 0) {
                CBrush fill(stops[i].m_color);
                const RECT all{initial.left, initial.top, initial.right, initial.bottom};
                dc->FillRect(&all, &fill);
            }
        } else {
            const int p1 = Trunc(initial.left + sqw / 100.0 * stops[i].m_position);
            const int p2 = Trunc(initial.left + sqw / 100.0 * stops[i + 1].m_position);
            // Both operands are whole numbers, so an odd difference loses its half: 101 gives 50.
            span = (p2 - p1) / 2;
        }
        if (span == 0.0) span = 1.0;
        BuildRamp(g, length, stops[i].m_color, stops[i + 1].m_color, &ramp);
        // The widest band is half the span here, not all of it. With a span of 50 at the highest
        // level the width is 25 and the circles shrink by 0, 25 and 50; the last two indices both
        // clamp to the ramp's last colour.
        const Schedule s = MakeSchedule(g.m_level, g.m_levelMax, static_cast<int>(ramp.size()), span, span / 2);
        // With no width the circles would not shrink, so the pair is left out.
        if (s.width == 0.0) continue;
        double run[4] = {cur[0], cur[1], cur[2], cur[3]};
        double shrunk = 0.0;
        double index = 0.0;
        int guard = 0;
        // The circle at the very end of the pair is included. The small tolerance keeps it when
        // the summed widths end a hair above the span.
        while (span + 1e-9 >= shrunk && guard++ < 100000) {
            RECT e{Trunc(run[0]), Trunc(run[1]), Trunc(run[2]), Trunc(run[3])};
            // Shrinking past the centre makes the edges change places; ordering them keeps the
            // rectangle valid.
            Normalize(&e);
            if (outermost) {
                // The square of the circle through the corners is truncated
                // inward; one more pixel keeps the corner pixels covered.
                e.left -= 1;
                e.top -= 1;
                e.right += 1;
                e.bottom += 1;
                outermost = false;
            }
            // A circle with no height is not drawn, yet the steps below still run so that the loop
            // can end.
            if (e.bottom - e.top > 0) {
                // Without a pen the disc consists of the brush colour alone, and each smaller disc
                // covers the middle of the one before.
                CGdiObject* oldPen = dc->SelectStockObject(NULL_PEN);
                CBrush brush(RampColour(ramp, index));
                CBrush* oldBrush = dc->SelectObject(&brush);
                if (!dc->Ellipse(e.left, e.top, e.right, e.bottom)) {
                    // When Ellipse fails, the same disc is filled as a polygon along its flattened
                    // outline. Fewer than three points enclose no area.
                    std::vector<CPoint> outline;
                    const int midY = (e.top + e.bottom) / 2;
                    FlattenEllipseArc(e.left, e.top, e.right, e.bottom, e.right, midY, e.right, midY, 1, 20.0,
                                      outline);
                    if (outline.size() >= 3) dc->Polygon(outline.data(), static_cast<int>(outline.size()));
                }
                // Both old objects go back before brush leaves its scope and is deleted, since a
                // GDI object must not be deleted while selected.
                dc->SelectObject(oldBrush);
                if (oldPen) dc->SelectObject(oldPen);
            }
            run[0] += s.width;
            run[1] += s.width;
            run[2] -= s.width;
            run[3] -= s.width;
            index += s.step;
            shrunk += s.width;
        }
        // By now run lies one band inside the last circle drawn; the next pair starts from there,
        // cut to whole units.
        RECT next{Trunc(run[0]), Trunc(run[1]), Trunc(run[2]), Trunc(run[3])};
        Normalize(&next);
        cur[0] = next.left;
        cur[1] = next.top;
        cur[2] = next.right;
        cur[3] = next.bottom;
    }
}

// Logical rectangle to device units through the extents (no origins).
RECT ToDeviceUnits(CDC* dc, RECT r)
{
    const CSize vp = dc->GetViewportExt(), win = dc->GetWindowExt();
    // An extent of zero counts as a scale of 1, which avoids the division.
    const double fx = win.cx != 0 ? double(vp.cx) / win.cx : 1.0;
    const double fy = win.cy != 0 ? double(vp.cy) / win.cy : 1.0;
    RECT out{Trunc(r.left * fx), Trunc(r.top * fy), Trunc(r.right * fx), Trunc(r.bottom * fy)};
    // An axis that runs upward has a negative factor and swaps the edges: 100 and 300 at -0.5
    // become -50 and -150, put back in order here.
    Normalize(&out);
    return out;
}

// Paints a raster into a device rectangle in MM_TEXT.
bool PaintRaster(CDC* dc, const RasterImage& img, const RECT& dev)
{
    // In MM_TEXT one logical unit is one device pixel, the unit in which dev is given. The former
    // mode is set again even when painting fails.
    const int oldMode = dc->SetMapMode(MM_TEXT);
    const bool ok = img.Paint(*dc, CRect(dev.left, dev.top, dev.right, dev.bottom));
    dc->SetMapMode(oldMode);
    return ok;
}

// Works on a copy, so the caller's rectangle is untouched. A null image draws nothing, which lets
// callers pass the result of GradientTextureImage unchecked.
void PaintImageRect(CDC* dc, const RasterImage* img, RECT r)
{
    Normalize(&r);
    if (img) PaintRaster(dc, *img, r);
}

// Paints only the visible part of the target t.
void PaintImageVisible(CDC* dc, const RasterImage* img, RECT t)
{
    if (!img || img->Width() < 1 || img->Height() < 1) return;
    Normalize(&t);
    RECT clip{};
    dc->GetClipBox(&clip);
    CRect v;
    // When target and clip box do not meet, the whole target is used and the clipping of the
    // context decides what shows.
    if (!v.IntersectRect(t, clip)) v = CRect(t.left, t.top, t.right, t.bottom);
    // Target units per source pixel. An image 100 wide on a target of 400 has a scale of 4, so a
    // visible part from 40 to 90 takes source columns 10 to 22.
    double hs = double(t.right - t.left) / img->Width();
    double vs = double(t.bottom - t.top) / img->Height();
    if (hs == 0.0) hs = 1.0;
    if (vs == 0.0) vs = 1.0;
    CRect src(Trunc((v.left - t.left) / hs), Trunc((v.top - t.top) / vs), Trunc((v.right - t.left) / hs),
              Trunc((v.bottom - t.top) / vs));
    src.NormalizeRect();
    // A part smaller than one source pixel still takes that pixel.
    if (src.right == src.left) src.right = src.left + 1;
    if (src.bottom == src.top) src.bottom = src.top + 1;
    // Cuts off what the widening above may have pushed past the image; a part that starts at the
    // very edge becomes empty and is dropped below.
    src.right = std::min<LONG>(src.right, img->Width());
    src.bottom = std::min<LONG>(src.bottom, img->Height());
    if (src.IsRectEmpty()) return;
    // Drops surplus rows and columns when shrinking instead of combining their colours.
    dc->SetStretchBltMode(COLORONCOLOR);
    dc->SetBrushOrg(0, 0);
    img->Paint(*dc, v, &src);
}

}  // namespace

// The texture as a raster image (null when it holds no pixels).
std::unique_ptr<RasterImage> GradientTextureImage(const SGradientImage& src)
{
    if (!src.allocated || src.width < 1 || src.height < 1) return nullptr;
    const int bpp = src.bitsPerPixel;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return nullptr;
    std::vector<RGBQUAD> palette;
    if (bpp <= 8 && src.palette.size() >= 4) {
        // Four bytes make one entry, and no more are taken than the depth can address: 1024 bytes
        // hold 256 entries, of which a 4-bit image takes 16. The bytes are already in RGBQUAD
        // order, blue first.
        const size_t n = std::min<size_t>(src.palette.size() / 4, size_t(1) << bpp);
        for (size_t i = 0; i < n; ++i)
            palette.push_back(RGBQUAD{src.palette[i * 4], src.palette[i * 4 + 1], src.palette[i * 4 + 2], 0});
    }
    auto img = std::make_unique<RasterImage>();
    const ColorOrder order = src.colorOrder == 0 ? ColorOrder::RGB : ColorOrder::BGR;
    if (!img->Create(src.width, src.height, bpp, order, VIEW_TOP_LEFT, palette.empty() ? nullptr : &palette))
        return nullptr;
    // The two sides may pad their rows differently; the smaller size keeps the copy inside both.
    const int rowBytes = std::min(img->BytesPerLine(), src.RowBytes());
    for (int y = 0; y < src.height && y < static_cast<int>(src.rows.size()); ++y) {
        const int from = src.viewPerspective == 1 ? y : src.height - 1 - y;
        // There may be fewer stored rows than the height says; lines without a source row are
        // passed over.
        if (from < 0 || from >= static_cast<int>(src.rows.size())) continue;
        const auto& row = src.rows[from];
        std::copy_n(row.begin(), std::min<size_t>(row.size(), static_cast<size_t>(rowBytes)), img->ScanLine(y));
    }
    return img;
}


// ---------------------------------------------------------------------------

void SGradient::Draw(const DeviceMap* view, CDC* dc, RECT* rect, const int* resolution)
{
    if (!dc || !rect) return;
    // The screen and the print preview get the bands directly. Real printing goes through a raster
    // where one can be made. Kinds without a case, such as OldRectangular, draw nothing on either
    // path.
    if (!dc->IsPrinting() || PrintPreviewInProgress) {
        switch (m_kind) {
        case Linear: DrawLinear(dc, rect); break;
        case Circular: DrawCircular(dc, rect); break;
        case Rectangular: DrawRectangular(dc, rect); break;
        case Image:
            if (resolution)
                DrawImageAtResolution(view, dc, rect, resolution);
            else
                DrawImage(view, dc, rect);
            break;
        default: break;
        }
        return;
    }
    switch (m_kind) {
    case Linear:
    case Rectangular: {
        // The raster gets one pixel per logical unit of the rectangle and is scaled when painted.
        // Reversed edges give a negative size; then no raster is made and the bands go straight to
        // the printer.
        const int w = rect->right - rect->left, h = rect->bottom - rect->top;
        RasterImage bitmap;
        // Declared after bitmap so that it is destroyed first, as it draws into that bitmap.
        std::unique_ptr<CImageDC> bdc;
        if (w > 0 && h > 0 && bitmap.Create(w, h, 24, ColorOrder::BGR, VIEW_BOTTOM_LEFT)) bdc = bitmap.CreateDC();
        if (bdc) {
            if (m_kind == Linear)
                PrintLinear(dc, bdc.get(), &bitmap, rect);
            else
                PrintRectangular(dc, bdc.get(), &bitmap, rect);
        } else if (m_kind == Linear) {
            DrawLinear(dc, rect);
        } else {
            DrawRectangular(dc, rect);
        }
        break;
    }
    case Circular:
        // PrintCircular returns 0 when its raster could not be created or painted, and the circles
        // are then drawn directly.
        if (!PrintCircular(dc, rect)) DrawCircular(dc, rect);
        break;
    case Image:
        if (resolution)
            DrawImageAtResolution(view, dc, rect, resolution);
        else
            DrawImage(view, dc, rect);
        break;
    default: break;
    }
}

void SGradient::DrawUpward(const DeviceMap* view, CDC* dc, RECT* rect)
{
    // The bands are laid from the rectangle's top, the screen's top: turned
    // top to bottom, as on the printed page, they start from the paper's.
    const bool turned = m_kind == Linear || m_kind == Rectangular;
    // Mirror changes the gradient itself, so the same call must follow Draw. Leaving between the
    // two would keep the gradient turned for later drawing.
    if (turned) Mirror(FALSE, TRUE);
    Draw(view, dc, rect);
    if (turned) Mirror(FALSE, TRUE);
}

void SGradient::DrawLinear(CDC* dc, RECT* rect)
{
    if (!dc || !rect) return;
    const bool printing = dc->IsPrinting() != 0;
    if (printing) Mirror(FALSE, TRUE);
    // Makes the pen colour replace what is there, whatever mixing mode the caller had set; that
    // mode is restored at the end.
    const int oldRop = dc->SetROP2(R2_COPYPEN);
    // Taken after the mirroring, so that the box and the bands use the same angle.
    const RECT work = WorkingRect(*rect, m_angle);
    LinearBands(*this, dc, work, true, true, true);
    dc->SetROP2(oldRop);
    if (printing) Mirror(FALSE, TRUE);
}

// The bands go into the raster around the origin, the raster is flipped, and the result is scaled
// onto the place rect has on the page. The first and last Mirror calls belong together.
void SGradient::PrintLinear(CDC* printer, CDC* bitmapDC, RasterImage* bitmap, RECT* rect)
{
    if (!printer || !bitmapDC || !bitmap || !rect) return;
    Mirror(FALSE, TRUE);
    const RECT saved = *rect;
    RECT moved{0, 0, rect->right - rect->left, rect->bottom - rect->top};
    const RECT work = WorkingRect(moved, m_angle);
    // The raster is drawn top to bottom mirrored, then flipped back.
    LinearBands(*this, bitmapDC, work, false, false, false);
    // The drawing context lets go of the raster before its pixels are flipped. With another kind
    // of context the cast gives null and the step is skipped.
    if (auto* img = dynamic_cast<CImageDC*>(bitmapDC)) img->Release();
    bitmap->Flip();
    PaintRaster(printer, *bitmap, ToDeviceUnits(printer, saved));
    Mirror(FALSE, TRUE);
}

void SGradient::DrawRectangular(CDC* dc, RECT* rect)
{
    if (!dc || !rect) return;
    const int oldRop = dc->SetROP2(R2_COPYPEN);
    // Orders the caller's own rectangle, which stays ordered after the call.
    Normalize(rect);
    const bool printing = dc->IsPrinting() != 0;
    if (printing) Mirror(FALSE, TRUE);
    const RECT work = WorkingRect(*rect, m_angle);
    RectangularBands(*this, dc, work, true);
    if (printing) Mirror(FALSE, TRUE);
    dc->SetROP2(oldRop);
}

// Follows the course of PrintLinear, but without mirroring the gradient or flipping the raster.
void SGradient::PrintRectangular(CDC* printer, CDC* bitmapDC, RasterImage* bitmap, RECT* rect)
{
    if (!printer || !bitmapDC || !bitmap || !rect) return;
    Normalize(rect);
    // Keeps the place on the page, while moved has the same size with its corner at the raster's
    // origin.
    const RECT saved = *rect;
    RECT moved{0, 0, rect->right - rect->left, rect->bottom - rect->top};
    const RECT work = WorkingRect(moved, m_angle);
    RectangularBands(*this, bitmapDC, work, false);
    if (auto* img = dynamic_cast<CImageDC*>(bitmapDC)) img->Release();
    PaintRaster(printer, *bitmap, ToDeviceUnits(printer, saved));
}

void SGradient::DrawCircular(CDC* dc, RECT* rect)
{
    if (!dc || !rect) return;
    const int oldRop = dc->SetROP2(R2_COPYPEN);
    Normalize(rect);
    // Circles need a square, which can reach beyond rect; the clipping set by the caller keeps the
    // excess out of sight. The angle plays no part in this kind.
    RECT square = GetRampBounds(*rect);
    Normalize(&square);
    CircularBands(*this, dc, square, false);
    dc->SetROP2(oldRop);
}

// Returns 1 only when the raster reached the printer. Each earlier exit returns 0, which Draw
// takes as the sign to use DrawCircular.
int SGradient::PrintCircular(CDC* printer, RECT* rect)
{
    if (!printer || !rect) return 0;
    Normalize(rect);
    RECT square = GetRampBounds(*rect);
    Normalize(&square);
    const int w = square.right - square.left, h = square.bottom - square.top;
    RasterImage bitmap;
    if (w <= 0 || h <= 0 || !bitmap.Create(w, h, 24, ColorOrder::BGR, VIEW_BOTTOM_LEFT)) return 0;
    std::unique_ptr<CImageDC> bdc = bitmap.CreateDC();
    if (!bdc) return 0;
    // The raster has its own origin, so the square is passed as 0, 0, w, h. The print form also
    // fills the corners around the circles.
    CircularBands(*this, bdc.get(), RECT{0, 0, w, h}, true);
    // The context is released before Smooth works on the pixels.
    bdc->Release();
    bitmap.Smooth(3);
    return PaintRaster(printer, bitmap, ToDeviceUnits(printer, square)) ? 1 : 0;
}

void SGradient::DrawImage(const DeviceMap* view, CDC* dc, RECT* rect)
{
    if (!dc || !rect) return;
    const std::unique_ptr<RasterImage> img = GradientTextureImage(m_image);
    Normalize(rect);
    // With a view, rect is used in pixels as it stands; without one it is converted through the
    // extents of the context further down.
    if (view) {
        if (!m_tile) {
            PaintImageVisible(dc, img.get(), *rect);
            return;
        }
        RECT clip{};
        dc->GetClipBox(&clip);
        CRect visible;
        visible.IntersectRect(clip, *rect);
        // The view converts the tile's document size to pixels, so the tiles grow and shrink with
        // the display scale.
        CRect tile = view->DocToDevRect(0, 0, m_imageSize.cx, m_imageSize.cy);
        tile.NormalizeRect();
        const int tw = tile.Width(), th = tile.Height();
        if (tw <= 0 || th <= 0 || visible.IsRectEmpty()) return;
        // The grid is anchored at the rectangle's top-left corner and begins one tile earlier.
        // With a left edge of 100, a right edge of 160 and tiles 30 wide, the columns start at 70,
        // 100, 130 and 160; tiles that do not overlap the visible part are skipped.
        for (int y = rect->top - th; y <= rect->bottom; y += th) {
            for (int x = rect->left - tw; x <= rect->right; x += tw) {
                const CRect t(x, y, x + tw, y + th);
                if (SCalcul::RectsOverlap(t, visible)) PaintImageVisible(dc, img.get(), t);
            }
        }
        return;
    }
    const RECT dev = ToDeviceUnits(dc, *rect);
    if (!m_tile) {
        PaintImageRect(dc, img.get(), dev);
        return;
    }
    const CSize vp = dc->GetViewportExt(), win = dc->GetWindowExt();
    // The tile's size in pixels, whichever way the page's axes run (a
    // printed page runs y upward).
    const double fx = win.cx ? std::abs(double(vp.cx) / win.cx) : 1.0, fy = win.cy ? std::abs(double(vp.cy) / win.cy) : 1.0;
    // The stored size counts ten-thousandths of an inch: 5000 at 600 dots per inch and a factor of
    // 1 gives 300 pixels.
    const int tw = Trunc(m_imageSize.cx / 10000.0 * dc->GetDeviceCaps(LOGPIXELSX) * fx);
    const int th = Trunc(m_imageSize.cy / 10000.0 * dc->GetDeviceCaps(LOGPIXELSY) * fy);
    // A tile cut down to zero pixels would keep the loops from advancing.
    if (tw <= 0 || th <= 0) return;
    for (int y = dev.top; y <= dev.bottom; y += th)
        for (int x = dev.left; x <= dev.right; x += tw) PaintImageRect(dc, img.get(), RECT{x, y, x + tw, y + th});
}

void SGradient::DrawImageAtResolution(const DeviceMap* view, CDC* dc, RECT* rect, const int* resolution)
{
    if (!dc || !rect || !resolution) return;
    const std::unique_ptr<RasterImage> img = GradientTextureImage(m_image);
    Normalize(rect);
    if (view) {
        if (!m_tile) {
            PaintImageVisible(dc, img.get(), *rect);
            return;
        }
        RECT clip{};
        dc->GetClipBox(&clip);
        CRect visible;
        visible.IntersectRect(clip, *rect);
        // The tile size comes from the given resolution, not from the view's scale: 5000 at 300
        // dots per inch gives 150 pixels. In this branch view only selects the path.
        const int tw = static_cast<int>(std::floor(m_imageSize.cx / 10000.0 * resolution[0]));
        const int th = static_cast<int>(std::floor(m_imageSize.cy / 10000.0 * resolution[1]));
        if (tw <= 0 || th <= 0 || visible.IsRectEmpty()) return;
        for (int y = rect->top - th; y <= rect->bottom; y += th) {
            for (int x = rect->left - tw; x <= rect->right; x += tw) {
                const CRect t(x, y, x + tw, y + th);
                if (SCalcul::RectsOverlap(t, visible)) PaintImageVisible(dc, img.get(), t);
            }
        }
        return;
    }
    if (!m_tile) {
        // Unlike DrawImage, the rectangle is not converted here: it is taken as pixels already.
        PaintImageRect(dc, img.get(), *rect);
        return;
    }
    const int dpi = dc->GetDeviceCaps(LOGPIXELSX);
    const int tw = static_cast<int>(std::floor(m_imageSize.cx / 10000.0 * dpi));
    const int th = static_cast<int>(std::floor(m_imageSize.cy / 10000.0 * dpi));
    if (tw <= 0 || th <= 0) return;
    // Rows are stacked from the bottom edge upward, so a partial tile ends up at the top. With
    // edges 0 and 100 and a height of 40 the tiles start at 60, 20 and -20, the last one reaching
    // past the edge.
    for (int y = rect->bottom; y > rect->top; y -= th)
        for (int x = rect->left; x < rect->right; x += tw) PaintImageRect(dc, img.get(), RECT{x, y - th, x + tw, y});
}
