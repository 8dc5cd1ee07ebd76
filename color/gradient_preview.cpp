/*
 * Paints a gradient from a plain input record of stops, angle, level and image, without needing an
 * SGradient object. DrawGradientPreview picks the drawing function by kind number. The three band
 * kinds take each pair of neighbouring stops, build a colour ramp for it, turn the level into a
 * band width and a ramp step, and paint from the first stop toward the second. Linear and
 * rectangular bands pass through a pending record that drops a band exactly covered by the next,
 * so that record must be flushed after each pair. Nothing is kept between calls.
 */
#include "color/gradient_preview.h"

#include <algorithm>
#include <cmath>

#include "geometry/scalcul.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/raster_image.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct DPoint {
    double x = 0, y = 0;
};

// Returns whole pixels, so turned end points are already rounded before the band steps are worked
// out from them.
CPoint Rotate(int cx, int cy, int x, int y, double a)
{
    CPoint out;
    SCalcul::RotatePoint(&out, cx, cy, x, y, a);
    return out;
}

// The rectangle itself, or the bounding box of its corners turned about its centre.
CRect TurnedArea(const CRect& p, int angle)
{
    if (angle == 0) return p;
    const double a = angle * kPi / 180.0;
    const int cx = (p.left + p.right) / 2, cy = (p.top + p.bottom) / 2;
    const CPoint c[4] = {Rotate(cx, cy, p.left, p.top, a), Rotate(cx, cy, p.right, p.top, a),
                         Rotate(cx, cy, p.right, p.bottom, a), Rotate(cx, cy, p.left, p.bottom, a)};
    // Seeded with the first corner, so the box holds the four turned corners and nothing else.
    CRect r(c[0].x, c[0].y, c[0].x, c[0].y);
    for (const CPoint& q : c) {
        r.left = std::min<LONG>(r.left, q.x);
        r.right = std::max<LONG>(r.right, q.x);
        r.top = std::min<LONG>(r.top, q.y);
        r.bottom = std::max<LONG>(r.bottom, q.y);
    }
    return r;
}

// Whether the pair (i, i + 1) is drawn: a first or last pair of equal
// positions is not.
bool DrawsPair(const std::vector<SGradient::ColorDisplay>& s, std::size_t i)
{
    // Reads the stop after i, so i + 1 must be a valid index; the loops of the callers see to
    // that.
    const bool same = s[i].m_position == s[i + 1].m_position;
    if (i == 0 && same) return false;
    // Written as a sum because subtracting from an unsigned size could wrap around.
    if (i + 2 == s.size() && same) return false;
    return true;
}

std::vector<COLORREF> RampOf(const SGradient::ColorDisplay& a, const SGradient::ColorDisplay& b)
{
    std::vector<COLORREF> ramp;
    BuildPreviewRamp(GetRValue(a.m_color), GetGValue(a.m_color), GetBValue(a.m_color), GetRValue(b.m_color),
                     GetGValue(b.m_color), GetBValue(b.m_color), ramp);
    return ramp;
}

// Cuts the fraction and clamps to the ramp: with 10 entries, 12.4 reads entry 9. Wide steps rely
// on this at the end of a pair.
COLORREF RampAt(const std::vector<COLORREF>& ramp, double accumulator)
{
    if (ramp.empty()) return 0;
    const long long i = static_cast<long long>(std::trunc(accumulator));
    return ramp[static_cast<std::size_t>(std::clamp<long long>(i, 0, static_cast<long long>(ramp.size()) - 1))];
}

// A solid pen selected for one drawing call and deleted after it.
class ScopedPen {
public:
    ScopedPen(CDC* dc, int width, COLORREF c) : m_dc(dc), m_pen(PS_SOLID, width, c) { m_old = dc->SelectObject(&m_pen); }
    // The old pen returns before the member m_pen is destroyed, so no selected pen is deleted.
    ~ScopedPen() { m_dc->SelectObject(m_old); }

private:
    CDC* m_dc;
    CPen m_pen;
    CPen* m_old;
};

// One line held back until the next is known: drawn unless the next one has
// the same ends and width, which paints exactly the same pixels over it.
struct PendingLine {
    bool held = false;
    int width = 0;
    COLORREF color = 0;
    CPoint a, b;
    // The colour is not compared: in a run of lines with equal ends and width only the last one is
    // painted, which is the colour that would have stayed on top anyway.
    void Next(CDC* dc, int w, COLORREF c, CPoint from, CPoint to)
    {
        if (held && !(w == width && from == a && to == b)) Flush(dc);
        held = true;
        width = w;
        color = c;
        a = from;
        b = to;
    }
    void Flush(CDC* dc)
    {
        // Does nothing when no line is held, so it can be called after a loop that never ran.
        if (!held) return;
        ScopedPen pen(dc, width, color);
        dc->MoveTo(a.x, a.y);
        dc->LineTo(b.x, b.y);
        held = false;
    }
};

// The same for the closed outlines of the rectangular kind.
struct PendingOutline {
    bool held = false;
    int width = 0;
    COLORREF color = 0;
    POINT pts[5] = {};
    void Next(CDC* dc, int w, COLORREF c, const POINT (&p)[5])
    {
        bool same = held && w == width;
        // Compares point by point and stops at the first difference. Without a held outline, same
        // is already false and nothing is compared.
        for (int j = 0; same && j < 5; ++j) same = p[j].x == pts[j].x && p[j].y == pts[j].y;
        if (held && !same) Flush(dc);
        held = true;
        width = w;
        color = c;
        std::copy(p, p + 5, pts);
    }
    void Flush(CDC* dc)
    {
        if (!held) return;
        ScopedPen pen(dc, width, color);
        dc->Polyline(pts, 5);
        held = false;
    }
};

// The level as a fraction: 0 is the finest drawing and 1 the coarsest. A maximum of zero counts as
// the finest instead of dividing by it.
double Level(const GradientPreviewInput& in) { return in.levelMax != 0 ? static_cast<double>(in.level) / in.levelMax : 0.0; }

}  // namespace

void BuildPreviewRamp(int r1, int g1, int b1, int r2, int g2, int b2, std::vector<COLORREF>& ramp)
{
    ramp.clear();
    // The distance between the two colours, with red, green and blue as axes, sets the number of
    // steps. From black to (30, 40, 0) it is 50, giving 51 entries with both end colours included;
    // entry 25 is (15, 20, 0).
    int n = static_cast<int>(SCalcul::Distance3d(r1, g1, b1, r2, g2, b2));
    // Equal colours have distance 0; one step avoids the division by zero and yields two identical
    // entries.
    if (n < 1) n = 1;
    for (int i = 0; i <= n; ++i) {
        const int r = std::min(255, r1 + i * (r2 - r1) / n);
        const int g = std::min(255, g1 + i * (g2 - g1) / n);
        const int b = std::min(255, b1 + i * (b2 - b1) / n);
        ramp.push_back(RGB(r, g, b));
    }
}

void DrawLinearPreview(CDC* dc, const RECT* rect, const GradientPreviewInput& in)
{
    if (!dc || !rect || in.stops.size() < 2) return;
    const CRect area = TurnedArea(CRect(*rect), in.angle);
    const double a = in.angle * kPi / 180.0;
    const int cx = (area.left + area.right) / 2, cy = (area.top + area.bottom) / 2;
    const double ql = Level(in);
    for (std::size_t i = 0; i + 1 < in.stops.size(); ++i) {
        if (!DrawsPair(in.stops, i)) continue;
        const std::vector<COLORREF> ramp = RampOf(in.stops[i], in.stops[i + 1]);
        const double m = ramp.empty() ? 1.0 : static_cast<double>(ramp.size());
        // The position is a percentage of the working width, cut to a whole pixel before any
        // turning.
        const int xs = static_cast<int>(std::trunc(area.left + (area.right - area.left) / 100.0 * in.stops[i].m_position));
        const int xe =
            static_cast<int>(std::trunc(area.left + (area.right - area.left) / 100.0 * in.stops[i + 1].m_position));
        CPoint ts(xs, area.top), te(xe, area.top), bs(xs, area.bottom), be(xe, area.bottom);
        if (in.angle != 0) {
            ts = Rotate(cx, cy, ts.x, ts.y, a);
            te = Rotate(cx, cy, te.x, te.y, a);
            bs = Rotate(cx, cy, bs.x, bs.y, a);
            be = Rotate(cx, cy, be.x, be.y, a);
        }
        // At 0 and 180 degrees the stops differ in x only; otherwise the distance between the
        // turned points counts. A distance of zero is raised to 1 below, as it is a divisor.
        double e = (in.angle != 0 && in.angle != 180) ? SCalcul::Distance(ts.x, ts.y, te.x, te.y) : std::abs(xe - xs);
        if (e == 0) e = 1;
        // Step and width grow together with the level. For 51 colours over 102 pixels, level 0
        // gives step 1 and width 2, half level gives 26 and 52, and full level gives 51 and 102, a
        // single band.
        const double s = (m - 1) * ql + 1;
        double w = e / m;
        w = w + ql * (e - w);
        const double k = w != 0 ? e / w : 1.0;
        // The first line lies half a band in, because a pen spreads to both sides of its line.
        DPoint top{ts.x + (te.x - ts.x) / k / 2, ts.y + (te.y - ts.y) / k / 2};
        DPoint bottom{bs.x + (be.x - bs.x) / k / 2, bs.y + (be.y - bs.y) / k / 2};
        double accumulator = 0, covered = w / 2;
        const int width = static_cast<int>(std::trunc(std::ceil(w) + 1));
        // A line whose pixels the next one covers exactly (same ends, same
        // width) is not drawn: at low levels many lines fall on one pixel.
        PendingLine pending;
        // The value covered is the centre of the next band. With 102 pixels and a width of 52 the
        // centres are 26 and 78, read from ramp entries 0 and 26; 130 ends the loop.
        while (e > covered) {
            covered += w;
            // These points hide the angle a of the outer scope, which is no longer needed here.
            const CPoint a(static_cast<int>(std::trunc(top.x)), static_cast<int>(std::trunc(top.y)));
            const CPoint b(static_cast<int>(std::trunc(bottom.x)), static_cast<int>(std::trunc(bottom.y)));
            pending.Next(dc, width, RampAt(ramp, accumulator), a, b);
            top.x += (te.x - ts.x) / k;
            top.y += (te.y - ts.y) / k;
            bottom.x += (be.x - bs.x) / k;
            bottom.y += (be.y - bs.y) / k;
            accumulator += s;
        }
        // Draws the line still held back; without it the last band of each pair would be missing.
        pending.Flush(dc);
    }
}

void DrawRectangularPreview(CDC* dc, const RECT* rect, const GradientPreviewInput& in)
{
    if (!dc || !rect || in.stops.size() < 2) return;
    CRect p(*rect);
    p.NormalizeRect();
    const CRect area = TurnedArea(p, in.angle);
    const double a = in.angle * kPi / 180.0;
    const int cx = (area.left + area.right) / 2, cy = (area.top + area.bottom) / 2;
    const double ql = Level(in);
    // Gives the corners at a stop position, clockwise from the top left before turning. Dividing
    // by 200 moves each side in by half the percentage, so position 100 meets at the centre.
    auto corners = [&](double pos, CPoint out[4]) {
        const int dx = static_cast<int>(std::trunc((area.right - area.left) / 200.0 * pos));
        const int dy = static_cast<int>(std::trunc((area.bottom - area.top) / 200.0 * pos));
        out[0] = CPoint(area.left + dx, area.top + dy);
        out[1] = CPoint(area.right - dx, area.top + dy);
        out[2] = CPoint(area.right - dx, area.bottom - dy);
        out[3] = CPoint(area.left + dx, area.bottom - dy);
        if (in.angle != 0)
            for (int c = 0; c < 4; ++c) out[c] = Rotate(cx, cy, out[c].x, out[c].y, a);
    };
    for (std::size_t i = 0; i + 1 < in.stops.size(); ++i) {
        if (!DrawsPair(in.stops, i)) continue;
        const std::vector<COLORREF> ramp = RampOf(in.stops[i], in.stops[i + 1]);
        const double m = ramp.empty() ? 1.0 : static_cast<double>(ramp.size());
        CPoint outer[4], inner[4];
        corners(in.stops[i].m_position, outer);
        corners(in.stops[i + 1].m_position, inner);
        double n = SCalcul::Distance(outer[0].x, outer[0].y, inner[0].x, inner[0].y);
        if (n == 0) n = 1;
        double s = 1, w = n / m;
        // Equal colours use a fixed 5-pixel band. Their ramp has two identical entries, so over a
        // distance of 100 the step is 2 x 5 / 100 = 0.1 and 20 outlines use it up at level 0.
        if (in.stops[i].m_color == in.stops[i + 1].m_color) {
            w = 5;
            s = static_cast<double>(ramp.size()) * 5 / n;
        }
        s = s + (m - s) * ql;
        w = w + ql * (n - w);
        const double k = w != 0 ? n / w : 1.0;
        DPoint c[4];
        DPoint step[4];
        for (int j = 0; j < 4; ++j) {
            step[j] = {(inner[j].x - outer[j].x) / k, (inner[j].y - outer[j].y) / k};
            c[j] = {outer[j].x + step[j].x / 2, outer[j].y + step[j].y / 2};
        }
        double accumulator = 0, covered = w / 2;
        const int width = static_cast<int>(std::trunc(std::ceil(w) + 1));
        PendingOutline pending;
        while (n > covered) {
            covered += w;
            {
                POINT pts[5];
                // The index wraps at 4, so the fifth point repeats the first and closes the
                // outline.
                for (int j = 0; j < 5; ++j)
                    pts[j] = {static_cast<LONG>(std::trunc(c[j % 4].x)), static_cast<LONG>(std::trunc(c[j % 4].y))};
                pending.Next(dc, width, RampAt(ramp, accumulator), pts);
            }
            for (int j = 0; j < 4; ++j) {
                c[j].x += step[j].x;
                c[j].y += step[j].y;
            }
            accumulator += s;
        }
        pending.Flush(dc);
    }
}

// Makes a square on the width and enlarges it until its circle passes through the corners. For 80
// x 60 at the origin, grow is 10 and gives a square of 80; the half diagonal is 50, so 10 more on
// each side gives (-10, -20) to (90, 80). For a tall rectangle grow is negative and first takes
// height away.
CRect GetCircleBounds(const RECT& rect)
{
    CRect p(rect);
    p.NormalizeRect();
    const int width = p.Width(), height = p.Height();
    CRect s = p;
    const int grow = (width - height) / 2;
    s.top -= grow;
    s.bottom += grow;
    const double halfDiagonal = std::sqrt((width / 2.0) * (width / 2.0) + (height / 2.0) * (height / 2.0));
    const int more = static_cast<int>(std::trunc(halfDiagonal - width / 2));
    s.InflateRect(more, more);
    return s;
}

void DrawCircularPreview(CDC* dc, const RECT* rect, const GradientPreviewInput& in)
{
    if (!dc || !rect || in.stops.size() < 2) return;
    const CRect bounds = GetCircleBounds(*rect);
    // Kept outside the loop, so each pair goes on from the square the previous one left.
    double sl = bounds.left, st = bounds.top, sr = bounds.right, sb = bounds.bottom;
    const double ql = Level(in);
    for (std::size_t i = 0; i + 1 < in.stops.size(); ++i) {
        if (!DrawsPair(in.stops, i)) continue;
        const std::vector<COLORREF> ramp = RampOf(in.stops[i], in.stops[i + 1]);
        const double m = ramp.empty() ? 1.0 : static_cast<double>(ramp.size());
        const int w = static_cast<int>(std::trunc(sl + (sr - sl) / 100.0 * in.stops[i].m_position));
        const int v = static_cast<int>(std::trunc(sl + (sr - sl) / 100.0 * in.stops[i + 1].m_position));
        double b = (v - w) / 2.0;
        if (b == 0) b = 1;
        // At level 0 each disc is one pixel smaller all round and moves on by g ramp entries: 100
        // colours over a radius of 50 make g 2 and h 1. At full level g is the whole ramp and h
        // half the radius, here 25.
        double g = m / b;
        g = g + (m - g) * ql;
        const double h = ql * (b / 2 - 1) + 1;
        if (h == 0) continue;
        double accumulator = 0, t = 0;
        // Includes the end of the pair: a radius of 50 takes 51 discs at level 0 and three at full
        // level, shrunk by 0, 25 and 50.
        while (b >= t) {
            const COLORREF c = RampAt(ramp, accumulator);
            CRect r(static_cast<int>(std::trunc(sl)), static_cast<int>(std::trunc(st)), static_cast<int>(std::trunc(sr)),
                    static_cast<int>(std::trunc(sb)));
            r.NormalizeRect();
            if (r.Height() > 0) {
                // The outline has the colour of the fill and is a little wider than one step, so
                // the disc also covers its own rim.
                ScopedPen pen(dc, h < 1 ? 1 : static_cast<int>(std::trunc(h + 1)), c);
                CBrush brush(c);
                CBrush* old = dc->SelectObject(&brush);
                dc->Ellipse(r.left, r.top, r.right, r.bottom);
                // Deselected before brush goes out of scope; the pen is put back by its own
                // destructor.
                dc->SelectObject(old);
            }
            sl += h;
            st += h;
            sr -= h;
            sb -= h;
            accumulator += g;
            t += h;
        }
    }
}

void DrawImagePreview(CDC* dc, const RECT* rect, const GradientPreviewInput& in)
{
    if (!dc || !rect || !in.image || !in.image->IsAllocated()) return;
    const CRect r(*rect);
    // Saves the caller's clip region; the RestoreDC at the end undoes the narrowing made here.
    dc->SaveDC();
    dc->IntersectClipRect(r.left, r.top, r.right, r.bottom);
    if (in.tile == 0) {
        in.image->Paint(*dc, r);
    } else {
        // Tiling shows four by four copies whatever the size of the image. Cell edges are cut from
        // running doubles, so neighbours share an edge: a width of 101 gives edges 0, 25, 50, 75
        // and 101. The size tests keep an empty or reversed rectangle from looping.
        const double cw = r.Width() / 4.0, ch = r.Height() / 4.0;
        for (double y = r.top; y < r.bottom && ch > 0; y += ch)
            for (double x = r.left; x < r.right && cw > 0; x += cw)
                in.image->Paint(*dc, CRect(static_cast<int>(std::trunc(x)), static_cast<int>(std::trunc(y)),
                                           static_cast<int>(std::trunc(x + cw)), static_cast<int>(std::trunc(y + ch))));
    }
    dc->RestoreDC(-1);
}

// The numbers are those of SGradient::Kind; 2, the old rectangular kind, and unknown values draw
// nothing.
void DrawGradientPreview(CDC* dc, const RECT* rect, int kind, const GradientPreviewInput& in)
{
    switch (kind) {
        case 0: DrawLinearPreview(dc, rect, in); break;
        case 4: DrawRectangularPreview(dc, rect, in); break;
        case 1: DrawCircularPreview(dc, rect, in); break;
        case 5: DrawImagePreview(dc, rect, in); break;
        default: break;
    }
}
