// Corel fountain fills: the stops are split into segments, each segment is
// drawn as a clip group (the object's outline) holding plain filled bands
// whose colour steps from the segment's start colour to its end colour.

#include <algorithm>
#include <cmath>

#include "formats/postscript/pile.h"
#include "formats/postscript/ps_group.h"
#include "formats/postscript/ps_numbers.h"

namespace {

// Wraps a value into one turn, negatives included: -0.25 gives 0.75. A tiny negative value can
// round to exactly 1.0, which HsbToRgb allows for.
double Frac(double v) { return v - std::floor(v); }

// Red, green, blue (0..1) to hue (0..1), saturation and brightness.
void RgbToHsb(double r, double g, double b, double hsb[3])
{
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double delta = mx - mn;
    hsb[2] = mx;
    // Black has no saturation, and the test keeps the division away from a zero maximum.
    hsb[1] = mx > 0 ? delta / mx : 0.0;
    double h = 0.0;
    // Greys have no hue, so they keep hue 0 and the division by delta is skipped.
    if (delta > 0) {
        if (mx == r)
            h = (g - b) / delta;
        else if (mx == g)
            h = 2.0 + (b - r) / delta;
        else
            h = 4.0 + (r - g) / delta;
        // When red is largest and blue exceeds green, h is negative here and has to wrap: (1, 0,
        // 0.5) gives -0.5, then -0.083, then 0.917.
        h = Frac(h / 6.0);
    }
    hsb[0] = h;
}

// The hue may lie outside 0..1, because the band steps add to it without wrapping; saturation and
// brightness are clamped instead.
void HsbToRgb(const double hsb[3], double& r, double& g, double& b)
{
    const double h = Frac(hsb[0]) * 6.0;
    const double s = std::clamp(hsb[1], 0.0, 1.0), v = std::clamp(hsb[2], 0.0, 1.0);
    // The hue can round up to a full 6.0. Sector 5 with f = 1 then gives the same red as sector 0
    // with f = 0.
    const int sector = std::min(static_cast<int>(h), 5);
    const double f = h - sector;
    // p is the lowest channel, q falls and t rises across a sector. Hue 0.25 at full saturation
    // and brightness gives sector 1 and f = 0.5, so the result is (0.5, 1, 0).
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
    }
}

int Channel(double v)
{
    const double x = v * 255.0;
    // Written as a negated test so that a NaN also gives 0 and never reaches the integer cast.
    // Fractions are cut, not rounded: 0.5 gives 127.
    if (!(x > 0.0))
        return 0;
    return x >= 255.0 ? 255 : static_cast<int>(x);
}

}  // namespace

// ---------------------------------------------------------------------------
// Path helpers of the band geometry (user space, through Ctm)

namespace {

// The path helpers push their operands as text and call the path operators, so band outlines go
// through Ctm as it stands at the time of the call.
void PathMove(CPile& p, double x, double y)
{
    p.Push(PsFormatReal(x));
    p.Push(PsFormatReal(y));
    p.OpMoveTo();
}

void PathLine(CPile& p, double x, double y)
{
    p.Push(PsFormatReal(x));
    p.Push(PsFormatReal(y));
    p.OpLineTo();
}

void PathRect(CPile& p, double x0, double y0, double x1, double y1)
{
    PathMove(p, x0, y0);
    PathLine(p, x0, y1);
    PathLine(p, x1, y1);
    PathLine(p, x1, y0);
    p.OpClosePath();
}

// The centre is always the origin, so callers move Ctm to the fountain's centre first. Angles are
// in degrees.
void PathArc(CPile& p, double r, double a1, double a2)
{
    p.Push("0");
    p.Push("0");
    p.Push(PsFormatReal(r));
    p.Push(PsFormatReal(a1));
    p.Push(PsFormatReal(a2));
    p.OpArc();
}

}  // namespace

bool CPile::GetInterval()
{
    // array index count -> array
    if (!Need(3, "Error Pile getinterval\n"))
        return false;
    const int index = TopInt(1), count = TopInt(0);
    // The elements are copied out before the three operands are popped, since the array text is
    // still on the pile.
    std::vector<std::string> elements;
    PushElemArray(Top(2), &elements);
    PopTimes(3);
    std::string text = "[";
    // A range reaching outside the array is cut to what exists and raises no error: index 2, count
    // 5 on four elements gives the last two, and index -1, count 3 gives the first two.
    for (int i = std::max(index, 0); count > 0 && i < index + count && i < static_cast<int>(elements.size()); ++i) {
        text += elements[static_cast<std::size_t>(i)];
        text += ' ';
    }
    text += ']';
    Push(text);
    return true;
}

// Takes the side length from the pile and draws right, up and left from the current point, then
// closes. The caller must have set the lower left corner with a moveto.
bool CPile::AppendSquare()
{
    if (!Need(1, "Error Pile square\n"))
        return false;
    const double s = TopReal();
    Pop();
    Push(PsFormatReal(s));
    Push("0");
    OpRLineTo();
    Push("0");
    Push(PsFormatReal(s));
    OpRLineTo();
    Push(PsFormatReal(-s));
    Push("0");
    OpRLineTo();
    return OpClosePath();
}

// Centred on the origin: type 3 gives a square of side 2r, other types a circle made of two half
// turns. The circle's moveto lies on the start of the first arc, so no stray line joins them.
bool CPile::FountainShape(double r)
{
    if (PsAtoi(GetVar("$fty")) == 3) {
        PathMove(*this, -r, -r);
        Push(PsFormatReal(2 * r));
        return AppendSquare();
    }
    PathMove(*this, r, 0);
    PathArc(*this, r, 0, 180);
    PathArc(*this, r, 180, 360);
    return OpClosePath();
}

// ---------------------------------------------------------------------------
// Colour steps

bool CPile::FountainSegmentSetup()
{
    // Subtracted in 64 bits so that extreme step values can't overflow, and checked against the
    // limit before being narrowed to int.
    const long long bands = static_cast<long long>(PsAtoi(GetVar("$fse"))) - PsAtoi(GetVar("$fss"));
    if (bands > Limits.maxFountainBands)
        throw PsLimitReached{PsLimit::fountain};
    // An end step before the start step counts as no bands.
    m_nff = bands < 0 ? 0 : static_cast<int>(bands);
    SetVar("nff", PsFormatInt(m_nff));
    m_fmp = PsAtof(GetVar("$fmp"));
    int fco = 0;
    // The band around which the blend changes from its first rate to its second, from the midpoint
    // percentage and rounded to nearest: 20 bands at 30 give 6.3, so 6. It is at least 1.
    PsTruncToInt(std::floor((m_nff * m_fmp + m_fmp) / 100.0 + 0.5), fco);
    if (fco <= 0)
        fco = 1;
    m_fco = fco;
    m_fi = 0;
    SetVar("$fco", PsFormatInt(m_fco));
    SetVar("$fi", "0");

    // Yields the tint followed by the four channels. A tint below 1 scales the channels, so cyan
    // 0.8 at tint 0.5 gives 0.4; a tint of 1 or more leaves them as they are.
    auto tinted = [this](const char* t, const char* c, const char* m, const char* y, const char* k, double out[5]) {
        out[0] = PsAtof(GetVar(t));
        const double tint = out[0];
        const char* keys[4] = {c, m, y, k};
        for (int i = 0; i < 4; ++i) {
            const double v = PsAtof(GetVar(keys[i]));
            out[i + 1] = tint < 1.0 ? v * tint : v;
        }
    };
    double from[5], to[5];
    tinted("$frt", "$frc", "$frm", "$fry", "$frk", from);
    tinted("$tot", "$toc", "$tom", "$toy", "$tok", to);
    std::copy(from, from + 5, m_band);

    const int route = PsAtoi(GetVar("$frb"));
    // Routes 1 and 2 blend through hue, and the state then lives in m_hsb; other values blend the
    // channels directly in m_band. m_bandEnd is set only for the direct blend.
    m_rainbow = route == 1 || route == 2;
    if (m_rainbow)
        return FountainRainbowSetup(from, to);
    std::copy(to, to + 5, m_bandEnd);
    return FountainCmykIncrements();
}

bool CPile::FountainCmykIncrements()
{
    // channels in the order tint, cyan, magenta, yellow, black
    static const char* const kInc[5] = {"$dt", "$dc", "$dm", "$dy", "$dk"};
    static const char* const kInc2[5] = {"$dt2", "$dc2", "$dm2", "$dy2", "$dk2"};
    for (int i = 0; i < 5; ++i) {
        const double d = m_bandEnd[i] - m_band[i];
        if (m_fmp == 50.0) {
            // n bands have n - 1 steps between them, so the last band gets the end colour itself:
            // 5 bands from 0 to 1 step by 0.25. A single band still divides by 1, and no bands
            // give a zero step.
            const int n = m_nff > 1 ? m_nff - 1 : m_nff;
            m_inc[i] = n != 0 ? d / n : 0.0;
            SetVar(kInc[i], PsFormatReal(m_inc[i]));
        } else {
            if (m_fco >= m_nff)
                m_fco = m_nff - 1;
            // Away from 50 each side of the midpoint covers half of the change. For 20 bands,
            // m_fco = 6 and a change of 0.6, the steps are 0.3 / 6 = 0.05 and then 0.3 / 14 =
            // 0.021.
            const double h = d / 2.0;
            m_inc[i] = m_fco != 0 ? h / m_fco : 0.0;
            m_inc2[i] = m_nff - m_fco != 0 ? h / (m_nff - m_fco) : 0.0;
            SetVar(kInc[i], PsFormatReal(m_inc[i]));
            SetVar(kInc2[i], PsFormatReal(m_inc2[i]));
        }
    }
    return true;
}

bool CPile::FountainRainbowSetup(const double from[5], const double to[5])
{
    // The tinted start and end colours as hue, saturation and brightness;
    // the hue goes round the colour circle upward on route 2 and downward
    // on route 1, a full turn when both hues are equal.
    auto hsbOf = [](const double c[5], double hsb[3]) {
        const double k = c[4];
        // Black is added to each ink before the inversion, and sums over 1 are cut off: cyan 0.7
        // with black 0.5 gives red 0, not -0.2.
        RgbToHsb(std::max(0.0, 1 - (c[1] + k)), std::max(0.0, 1 - (c[2] + k)), std::max(0.0, 1 - (c[3] + k)), hsb);
    };
    double a[3], b[3];
    hsbOf(from, a);
    hsbOf(to, b);
    const int route = PsAtoi(GetVar("$frb"));
    // From hue 0.9 to 0.1 the plain difference is -0.8. Route 1 keeps it, while route 2 adds a
    // turn and goes up by 0.2 through 1.0, which HsbToRgb wraps. Equal hues go 0.99 of a turn, so
    // the last band stops just short of the starting hue.
    double dh = b[0] - a[0];
    if (dh == 0.0)
        dh = route == 2 ? 0.99 : -0.99;
    else if (route == 2 && dh < 0)
        dh += 1.0;
    else if (route == 1 && dh > 0)
        dh -= 1.0;
    const double d[3] = {dh, b[1] - a[1], b[2] - a[2]};
    std::copy(a, a + 3, m_hsb);
    for (int i = 0; i < 3; ++i) {
        if (m_fmp == 50.0) {
            const int n = m_nff > 1 ? m_nff - 1 : m_nff;
            m_hsbStep[i] = n != 0 ? d[i] / n : 0.0;
        } else {
            if (m_fco >= m_nff)
                m_fco = m_nff - 1;
            m_hsbStep[i] = m_fco != 0 ? d[i] / 2.0 / m_fco : 0.0;
            m_hsbStep2[i] = m_nff - m_fco != 0 ? d[i] / 2.0 / (m_nff - m_fco) : 0.0;
        }
    }
    SetVar("kdh", PsFormatReal(m_hsbStep[0]));
    SetVar("kds", PsFormatReal(m_hsbStep[1]));
    SetVar("kdb", PsFormatReal(m_hsbStep[2]));
    return true;
}

// Sets the colour for the band about to be drawn from the running state, without moving that state
// on; FountainNextBand does that after painting. The flag in $ffpnt tells FountainPaintBand
// whether to fill.
bool CPile::FountainBandColor()
{
    if (m_rainbow) {
        double r, g, b;
        HsbToRgb(m_hsb, r, g, b);
        LastColor = RGB(Channel(r), Channel(g), Channel(b));
        SetVar("$ffpnt", "true");
        return true;
    }
    if (PsAtoi(GetVar("$fsit")) == 0) {
        Push("1");
        for (int i = 1; i < 5; ++i)
            Push(PsFormatReal(m_band[i]));
        Push("_");
        Push("false");
        CorelSetColor();
        if (Depth() >= 1) {
            // CorelSetColor's answer is moved from the pile into $ffpnt, so it doesn't pile up
            // from band to band.
            SetVar("$ffpnt", Top());
            Pop();
        }
        return true;
    }
    // A named colour: the segment's start colour at the band's tint.
    const double tint = m_band[0];
    // Only the tint steps here. The channels are read afresh from the segment's start stop, so the
    // end stop's channels have no effect on a named colour.
    static const char* const kKeys[4] = {"$frc", "$frm", "$fry", "$frk"};
    double c[4];
    for (int i = 0; i < 4; ++i) {
        c[i] = PsAtof(GetVar(kKeys[i]));
        if (tint < 1.0)
            c[i] *= tint;
    }
    CmykToColor(c[0], c[1], c[2], c[3]);
    return true;
}

bool CPile::FountainNextBand()
{
    ++m_fi;
    SetVar("$fi", PsFormatInt(m_fi));
    // m_fi has already been raised, so the second rate starts with the move to band m_fco. At
    // midpoint 50 the second set of steps is not filled in, so the first set must serve
    // throughout.
    const bool first = m_fi < m_fco || m_fmp == 50.0;
    if (m_rainbow) {
        for (int i = 0; i < 3; ++i)
            m_hsb[i] += first ? m_hsbStep[i] : m_hsbStep2[i];
        return true;
    }
    for (int i = 0; i < 5; ++i)
        m_band[i] += first ? m_inc[i] : m_inc2[i];
    return true;
}

bool CPile::FountainPaintBand()
{
    if (GetVar("$ffpnt") == "true") {
        FillColor = LastColor;
        return OpFill(1);
    }
    // A band that isn't to be painted has its outline dropped.
    return OpNewPath();
}

// ---------------------------------------------------------------------------
// Band geometry

namespace {

// Takes left, bottom, right and top, with top uppermost on the pile. With fewer than four values
// it fails and leaves the pile untouched.
bool TakeBounds(CPile& p, double b[4])
{
    if (p.Depth() < 4)
        return false;
    for (int i = 0; i < 4; ++i)
        b[i] = PsAtof(p.Top(3 - i));
    for (int i = 0; i < 4; ++i)
        p.Pop();
    return true;
}

}  // namespace

// The bounds must be measured in the already rotated space, since the bands simply run along x.
// The origin goes to the lower left corner and is then carried along from band to band.
bool CPile::FountainLinear()
{
    double b[4];
    if (!TakeBounds(*this, b)) {
        ReportError("Error Pile fountain\n");
        return false;
    }
    const double w = b[2] - b[0];
    const double pad = PsAtof(GetVar("$pad"));
    const double fst = PsAtof(GetVar("$fst"));
    const double pdw = w * pad;
    // $fst counts the steps of the whole fountain, not of this segment. Width 100, pad 0.1 and 20
    // steps give pads of 10 and bands of 4.
    const double wid = fst != 0.0 ? (w - 2 * pdw) / fst : 0.0;
    const double hei = b[3] - b[1];
    SetVar("$pdw", PsFormatReal(pdw));
    SetVar("$wid", PsFormatReal(wid));
    SetVar("$hei", PsFormatReal(hei));
    Ctm = MultiplyMatrix(MakeTranslation(b[0], b[1]), Ctm);
    FountainSegmentSetup();
    if (m_nff > Limits.maxFountainBands)
        throw PsLimitReached{PsLimit::fountain};
    const int fss = PsAtoi(GetVar("$fss"));
    // Only the first segment has the start pad before it.
    if (fss == 0) {
        FountainBandColor();
        OpNewPath();
        PathRect(*this, 0, 0, pdw, hei);
        FountainPaintBand();
    }
    // A later segment skips the bands of the earlier ones: with $fss = 10, bands of 4 and a pad of
    // 10 it starts at x = 50.
    Ctm = MultiplyMatrix(MakeTranslation(fss * wid + pdw, 0), Ctm);
    for (int i = 0; i < m_nff; ++i) {
        FountainBandColor();
        OpNewPath();
        // The extra unit overlaps the next band, which is painted over it, so no gap shows at the
        // joint.
        PathRect(*this, 0, 0, wid + 1, hei + 1);
        FountainPaintBand();
        Ctm = MultiplyMatrix(MakeTranslation(wid, 0), Ctm);
        FountainNextBand();
    }
    // The end pad, in the end colour.
    if (!m_rainbow) {
        // The loop has stepped the colour once more after its last band, so the pad takes the
        // stored end colour. The pad is drawn after each segment; a following segment starts at
        // the same x and paints over it.
        std::copy(m_bandEnd, m_bandEnd + 5, m_band);
    }
    FountainBandColor();
    OpNewPath();
    PathRect(*this, 0, 0, pdw, hei);
    FountainPaintBand();
    return true;
}

bool CPile::FountainRadial()
{
    double b[4];
    if (!TakeBounds(*this, b)) {
        ReportError("Error Pile fountain\n");
        return false;
    }
    const double w = b[2] - b[0], h = b[3] - b[1];
    const double row = w * PsAtof(GetVar("$rox")), roh = h * PsAtof(GetVar("$roy"));
    const double fst = PsAtof(GetVar("$fst"));
    // Half the diagonal plus the centre's offset reaches the farthest corner wherever the centre
    // lies. An 80 by 60 box with an offset of 8 gives 50 + 8 = 58.
    const double r = std::sqrt((w / 2) * (w / 2) + (h / 2) * (h / 2)) + std::sqrt(row * row + roh * roh);
    double hei = r;
    const double wid = fst != 0.0 ? r / fst : 0.0;
    SetVar("$row", PsFormatReal(row));
    SetVar("$roh", PsFormatReal(roh));
    SetVar("$wid", PsFormatReal(wid));
    // The move comes before the rotation, so the centre's offset is measured along the box's own
    // sides.
    Ctm = MultiplyMatrix(MakeTranslation(b[0] + w / 2 + row, b[1] + h / 2 + roh), Ctm);
    Ctm = MultiplyMatrix(MakeRotation(PsAtof(GetVar("$fan"))), Ctm);
    FountainSegmentSetup();
    if (m_nff > Limits.maxFountainBands)
        throw PsLimitReached{PsLimit::fountain};
    const int fss = PsAtoi(GetVar("$fss"));
    // The first segment lays a backdrop in the start colour at full radius. It is drawn before the
    // scaling below, so it stays visible as the rim that the pad leaves free.
    if (fss == 0) {
        FountainBandColor();
        OpNewPath();
        FountainShape(hei);
        FountainPaintBand();
    }
    const double scale = 1 - 2 * PsAtof(GetVar("$pad"));
    Ctm = MultiplyMatrix(MakeScaling(scale, scale), Ctm);
    hei -= fss * wid;
    // Shapes go from the outside in, each covering the middle of the one before, so the order
    // matters. One more than m_nff is drawn: radius 100, 20 steps and a first segment of 10 bands
    // run from 100 to 50, and the next segment starts again at 50.
    for (int i = 0; i <= m_nff; ++i) {
        SetVar("$hei", PsFormatReal(hei));
        FountainBandColor();
        OpNewPath();
        FountainShape(hei);
        FountainPaintBand();
        hei -= wid;
        FountainNextBand();
    }
    return true;
}

bool CPile::FountainConical()
{
    // Wedges about the centre, the colour turning with the angle from the
    // fountain's angle round the full circle over all its steps.
    double b[4];
    if (!TakeBounds(*this, b)) {
        ReportError("Error Pile fountain\n");
        return false;
    }
    const double w = b[2] - b[0], h = b[3] - b[1];
    const double row = w * PsAtof(GetVar("$rox")), roh = h * PsAtof(GetVar("$roy"));
    const double r = std::sqrt((w / 2) * (w / 2) + (h / 2) * (h / 2)) + std::sqrt(row * row + roh * roh);
    Ctm = MultiplyMatrix(MakeTranslation(b[0] + w / 2 + row, b[1] + h / 2 + roh), Ctm);
    Ctm = MultiplyMatrix(MakeRotation(PsAtof(GetVar("$fan"))), Ctm);
    FountainSegmentSetup();
    if (m_nff > Limits.maxFountainBands)
        throw PsLimitReached{PsLimit::fountain};
    const int fss = PsAtoi(GetVar("$fss"));
    double fst = PsAtof(GetVar("$fst"));
    // Without a usable step total the segment's own bands share the full circle. The negated test
    // also catches a NaN.
    if (!(fst >= 1.0))
        fst = std::max(m_nff, 1);
    const double step = 360.0 / fst;
    SetVar("$wid", PsFormatReal(step));
    if (fss == 0) {
        FountainBandColor();
        OpNewPath();
        FountainShape(r);
        FountainPaintBand();
    }
    for (int i = 0; i < m_nff; ++i) {
        // Angles count from the start of the whole fountain: 40 steps are 9 degrees each, so band
        // 2 of a segment with $fss = 10 starts at 108.
        const double a = (fss + i) * step;
        FountainBandColor();
        OpNewPath();
        PathMove(*this, 0, 0);
        PathLine(*this, r * std::cos(a * Pi / 180.0), r * std::sin(a * Pi / 180.0));
        // The wedge runs on by up to half a degree under its successor to hide the joint. Very
        // narrow wedges overlap by no more than their own width.
        PathArc(*this, r, a, a + step + std::min(step, 0.5));
        OpClosePath();
        FountainPaintBand();
        FountainNextBand();
    }
    return true;
}

// ---------------------------------------------------------------------------
// The fill

bool CPile::ReadFountainStop(int index, double comps[4], std::string& name, double& tint, double& steps)
{
    const int size = PsAtoi(GetVar("$fsit")) == 0 ? 5 : 7;
    const std::size_t first = static_cast<std::size_t>(index) * static_cast<std::size_t>(size);
    if (first + static_cast<std::size_t>(size) > m_fountainStops.size())
        return false;
    for (int i = 0; i < 4; ++i)
        comps[i] = PsAtof(m_fountainStops[first + static_cast<std::size_t>(i)]);
    if (size == 5) {
        name.assign(1, '_');
        tint = 1.0;
        steps = PsAtof(m_fountainStops[first + 4]);
    } else {
        name = m_fountainStops[first + 4];
        tint = PsAtof(m_fountainStops[first + 5]);
        steps = PsAtof(m_fountainStops[first + 6]);
    }
    return true;
}

bool CPile::CorelFountainFill()
{
    // The bands divide by $fst, and the saved value is put back on both return paths.
    SetVar("old$fst", GetVar("$fst"));
    SetVar("$adj", "1");
    SetVar("$fss", "0");
    const double adj = 1.0;
    if (PsAtoi(GetVar("AutoSteps")) > 0) {
        // Automatic steps: (72 / 60)^2 + 1 per segment, at least 2 and at
        // most 256; kept for reference, the stops give the band count.
        const int segments = std::max(PsAtoi(GetVar("$fsc")) - 1, 1);
        const int perSegment = std::clamp(static_cast<int>((72.0 / 60.0) * (72.0 / 60.0) + 1.0), 2, 256);
        SetVar("opt$fst", PsFormatInt(static_cast<long long>(perSegment) * segments));
    }
    m_fountainStops.clear();
    std::vector<std::string> raw;
    PushElemArray(GetVar("$fsa"), &raw);
    // Stops are found by counting entries, so a blank element left in would shift the stops after
    // it.
    for (std::string& e : raw)
        if (e.find_first_not_of(" \t\r\n") != std::string::npos)
            m_fountainStops.push_back(std::move(e));

    // The object's bounding box, as "@E" gave it; without one, the path's.
    double box[4];
    static const char* const kBox[4] = {"Bbllx", "Bblly", "Bburx", "Bbury"};
    bool haveBox = true;
    for (int i = 0; i < 4; ++i) {
        // One missing side is enough to discard the stored box and measure the path instead.
        if (!HasVar(kBox[i]))
            haveBox = false;
        box[i] = PsAtof(GetVar(kBox[i]));
    }
    if (!haveBox) {
        ListChemin all = Subpaths;
        if (CurrentSubpath.HasPoints())
            all.m_paths.push_back(CurrentSubpath);
        // The limits start inside out. With no subpaths they stay that way, and lx > ux below
        // reports it.
        double lx = 999999, ly = 999999, ux = -999999, uy = -999999;
        for (const PostscriptChemin& p : all.m_paths) {
            double a, b, c, d;
            p.GetBounds(a, b, c, d);
            lx = std::min(lx, a);
            ly = std::min(ly, b);
            ux = std::max(ux, c);
            uy = std::max(uy, d);
        }
        PsMatrix page;
        // The path's bounds are brought back through $ctm because each segment draws with Ctm
        // reset to that matrix.
        ReadMatrix(GetVar("$ctm"), page);
        double x0, y0, x1, y1;
        if (lx > ux || InverseTransformPoint(lx, ly, page, x0, y0) != 0 ||
            InverseTransformPoint(ux, uy, page, x1, y1) != 0) {
            ReportError("fountain without bounds\n");
            OpNewPath();
            SetVar("$fst", GetVar("old$fst"));
            return false;
        }
        // A mirroring matrix can swap the corners, so they are put back in order.
        box[0] = std::min(x0, x1);
        box[1] = std::min(y0, y1);
        box[2] = std::max(x0, x1);
        box[3] = std::max(y0, y1);
    }

    const int fsc = PsAtoi(GetVar("$fsc"));
    if (fsc > Limits.maxArray)
        throw PsLimitReached{PsLimit::fountain};
    const bool process = PsAtoi(GetVar("$fsit")) == 0;
    // Each pair of neighbouring stops makes one segment, so n stops give n - 1. A missing stop
    // ends the loop but keeps the segments already drawn.
    for (int i = 1; i < fsc; ++i) {
        double from[4], to[4], fromTint = 1, toTint = 1, fromSteps = 0, toSteps = 0;
        std::string fromName, toName;
        if (!ReadFountainStop(i - 1, from, fromName, fromTint, fromSteps) ||
            !ReadFountainStop(i, to, toName, toTint, toSteps)) {
            ReportError("fountain stop missing\n");
            break;
        }
        static const char* const kFrom[4] = {"$frc", "$frm", "$fry", "$frk"};
        static const char* const kTo[4] = {"$toc", "$tom", "$toy", "$tok"};
        for (int k = 0; k < 4; ++k) {
            // FountainSegmentSetup and FountainBandColor read the stops from these variables, so
            // they must be set before the geometry methods run.
            SetVar(kFrom[k], PsFormatReal(from[k]));
            SetVar(kTo[k], PsFormatReal(to[k]));
        }
        SetVar("$frn", process ? "_" : fromName);
        SetVar("$frt", process ? "1" : PsFormatReal(fromTint));
        SetVar("$ton", process ? "_" : toName);
        SetVar("$tot", process ? "1" : PsFormatReal(toTint));
        const int fss = PsAtoi(GetVar("$fss"));
        int steps = 0;
        // The end stop's step count is the segment's band count. Counts of 0, 10 and 15 give the
        // segments 0 to 10 and 10 to 25.
        if (!PsTruncToInt(toSteps * adj, steps) || steps > Limits.maxFountainBands)
            throw PsLimitReached{PsLimit::fountain};
        const long long fse = static_cast<long long>(fss) + steps;
        if (fse > 0x7FFFFFFF)
            throw PsLimitReached{PsLimit::fountain};
        SetVar("$fse", PsFormatInt(fse));

        PushSepMode();
        const bool composite = Depth() >= 1 && PsAtof(Top()) == 0.0;
        Pop();
        PushInkName();
        const bool ourInk = Depth() >= 1 && Top() == GetVar("$frn");
        Pop();
        // Process colours are drawn regardless of the separation mode. A named colour is drawn
        // when the mode is 0 or when the current ink is the start stop's own.
        if (process || composite || ourInk) {
            // Drawing the bands replaces the path and keeps moving Ctm, so the segment is enclosed
            // in a save and restore and starts from $ctm.
            OpGSave();
            ReadMatrix(GetVar("$ctm"), Ctm);
            CorelClipGroup();
            const int kind = PsAtoi(GetVar("$fty"));
            for (double v : box)
                Push(PsFormatReal(v));
            if (kind == 2) {
                FountainConical();
            } else {
                // The bounding rectangle, for the measures of the bands.
                Pop();
                Pop();
                Pop();
                Pop();
                PathMove(*this, box[2], box[1]);
                PathLine(*this, box[2], box[3]);
                PathLine(*this, box[0], box[3]);
                PathLine(*this, box[0], box[1]);
                OpClosePath();
                if (kind == 1 || kind == 3) {
                    for (double v : box)
                        Push(PsFormatReal(v));
                    FountainRadial();
                } else {
                    // The rectangle above was built before this rotation, so OpPathBBox measures
                    // it along the turned axes: a 100 by 100 box at 45 degrees is 141.4 wide. The
                    // four bounds it leaves on the pile are what FountainLinear takes.
                    Ctm = MultiplyMatrix(MakeRotation(PsAtof(GetVar("$fan"))), Ctm);
                    if (OpPathBBox())
                        FountainLinear();
                }
            }
            OpGRestore();
            // The next segment continues its position or angle from here.
            SetVar("$fss", GetVar("$fse"));
        } else {
            // On another ink's plate the object is set with four zero channels, and
            // CorelSetColor's answer decides whether its outline is painted at all.
            Push("1");
            Push("0");
            Push("0");
            Push("0");
            Push("0");
            Push("_");
            Push(GetVar("$o").empty() ? std::string("0") : GetVar("$o"));
            CorelSetColor();
            const bool paint = Depth() >= 1 && Top() == "true";
            if (Depth() >= 1)
                Pop();
            if (paint)
                CorelPaintPath();
        }
    }
    OpNewPath();
    SetVar("$fst", GetVar("old$fst"));
    return true;
}
