// ECircle: breaking a circle into arcs with gaps, and the pie chart built
// on a circle.

#include <cmath>
#include <memory>

#include "color/pen_defaults.h"
#include "elements/shapes/circle.h"
#include "elements/shapes/shape_io.h"
#include "elements/text_style.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/gfx/gdi.h"
#include "platform/language_number.h"

using namespace shapes;

namespace {

// Cuts a circle into equal arcs or pie wedges with gaps between them, and builds a pie chart from
// a list of values, both as new paths for a document. Both commands start at the middle of the
// right side of the circle's box and turn that point step by step about the centre, joining two
// positions with an arc. The chart keeps a growing box of what it has placed; the title, the frame
// and the legend take their places from it, so their order matters.
constexpr double kPi = 3.141592653589793;

CPoint Rotated(CPoint p, int cx, int cy, double angle)
{
    CPoint out;
    SCalcul::RotatePoint(&out, cx, cy, p.x, p.y, angle);
    return out;
}

bool InList(ElemDocument* doc, SElem* e)
{
    for (SElem* x : doc->ElementList())
        if (x == e) return true;
    return false;
}

// An arc slice from a to b about the centre, counter-clockwise; closed: a
// pie slice through the centre.
EPath* Slice(CPoint centre, CPoint a, CPoint b, BOOL closed)
{
    // The arc node takes three points: its centre, a point whose x gives the sense of travel, here
    // 0, and its end. The wedge sets out from the centre and comes back to it.
    if (closed)
        return MakePath({kNodeMove, kNodeLine, kNodeArc, kNodeLine},
                        {centre, a, centre, CPoint(0, 0), b, centre}, 1);
    return MakePath({kNodeMove, kNodeArc}, {a, centre, CPoint(0, 0), b}, 0);
}

}  // namespace

int ECircle::BreakCircle(ElemDocument* doc, ElemView* view, int n, double s, BOOL closed)
{
    if (n <= 0) return 0;
    CRect b;
    SElem::GetBounds(&b, 0);
    const double C = 2.0 * kPi * ((ElemRight(b) - ElemLeft(b)) / 2.0);
    // Room for n + 1 gaps keeps the angle a below above zero: g is then at most 360 / (n + 1)
    // degrees, less than the 360 / n that a piece and its gap share.
    if ((n + 1) * s > C) return 0;
    const bool inDoc = doc && InList(doc, this);
    // s is a length along the outline, turned into an angle by its share of the circumference.
    // With n = 4 and s = C / 36 the gap is 10 degrees and a piece (360 - 40) / 4 = 80, so four of
    // both close the circle.
    const double g = SCalcul::DegToRad(360.0 * s / C);
    const double a = SCalcul::DegToRad((360.0 - n * SCalcul::RadToDeg(g)) / n);
    const int cx = CenterX(b), cy = CenterY(b);
    CPoint P(ElemRight(b), ElemBottom(b) + (ElemTop(b) - ElemBottom(b)) / 2);
    CRect repaint;
    for (int i = 0; i < n; ++i) {
        const CPoint next = Rotated(P, cx, cy, a);
        EPath* piece = Slice(CPoint(cx, cy), P, next, closed);
        piece->CopyStyleFrom(this);
        piece->RecalcBounds(1);
        piece->Select(1);
        // Without a document the pieces are built and thrown away, and the result is still 1: it
        // then tells only that the count and the gap fit.
        if (doc) {
            if (inDoc)
                doc->InsertElementAfterElement(this, piece, false);
            else
                doc->AddElementToDocument(piece, false);
            repaint = UnionRects(repaint, BoundsOf(piece, 1));
        } else {
            delete piece;
        }
        P = Rotated(next, cx, cy, g);
    }
    if (doc && view && !repaint.IsRectEmpty()) doc->InvalidateDocumentRect(view, repaint);
    return 1;
}

namespace {

// A text element of the chart, or null without the text service.
SElem* MakeText(ElemView* view, const CString& text, double height, CPoint at)
{
    ElemTextService* svc = GetElemTextService();
    if (!svc) return nullptr;
    SElem* t = svc->CreateTextLine();
    if (!t) return nullptr;
    ElemTextInit init;
    init.text = text;
    init.heightInches = height;
    const CPoint d = view ? view->DocToDev(at.x, at.y) : at;
    init.deviceX = d.x;
    init.deviceY = d.y;
    init.view = view;
    init.fontName = CurrentTextStyle.faceName;
    init.trueType = CurrentTextStyle.trueType;
    init.logFont = &CurrentTextStyle.logFont;
    init.fitHeight = 1;
    svc->InitText(t, init);
    t->RecalcBounds(1);
    return t;
}

void StyleText(SElem* t, COLORREF pen, COLORREF fill)
{
    t->SetPenColor(pen, 0);
    t->SetPenStyle(PS_NULL, 0);
    t->SetBrushColor(fill, 0);
    t->SetBrushStyle(BS_SOLID, 0);
}

// The box comes by value and grows by 1000 units on each side, so the caller's own box stays
// tight.
EPath* FramePath(CRect u)
{
    u.InflateRect(1000, 1000);
    const int l = ElemLeft(u), bo = ElemBottom(u), r = ElemRight(u), t = ElemTop(u);
    EPath* f = MakePolylinePath({CPoint(l, bo), CPoint(r, bo), CPoint(r, t), CPoint(l, t), CPoint(l, bo)}, 1);
    f->SetPenColor(0, 0);
    f->SetPenStyle(PS_SOLID, 0);
    f->SetBrushColor(RGB(255, 255, 255), 0);
    f->SetBrushStyle(BS_HOLLOW, 0);
    f->Select(1);
    return f;
}

}  // namespace

int ECircle::MakePieChart(ElemDocument* doc, ElemView* view, const PieChartData& data)
{
    if (!doc) return 0;
    double total = 0.0;
    for (double v : data.values) total += v;
    // Stops before anything is placed; an empty list ends here too. The shares below divide by
    // total.
    if (total == 0.0) return 0;
    CRect b;
    SElem::GetBounds(&b, 0);
    const int cx = CenterX(b), cy = CenterY(b);
    const CPoint centre(cx, cy);
    const int midY = ElemBottom(b) + (ElemTop(b) - ElemBottom(b)) / 2;
    CPoint S(ElemRight(b), midY), L1 = S, L2(ElemRight(b) + 5000, midY);
    const bool inDoc = InList(doc, this);
    const bool labels = data.includeValues || data.percent;
    CRect U;
    bool first = true;
    // Grows U by the bounds the element has at this moment, so move it and recalculate them before
    // the call.
    auto add = [&](SElem* e) {
        e->Select(1);
        doc->AddElementToDocument(e, false);
        U = UnionRects(U, BoundsOf(e, 0));
    };
    for (std::size_t i = 0; i < data.values.size(); ++i) {
        const double v = data.values[i];
        const double w = 2 * kPi * v / total, half = w / 2;
        const CPoint from = S;
        S = Rotated(S, cx, cy, w);
        if (labels) {
            // Half the slice's angle before drawing and half after puts the leader on the middle
            // of the slice. With values 1 and 3 the slices cover 90 and 270 degrees, and the
            // leaders stand at 45 and 225.
            L1 = Rotated(L1, cx, cy, half);
            L2 = Rotated(L2, cx, cy, half);
        }
        EPath* slice = Slice(centre, from, S, data.closed);
        slice->SetPenColor(0, 0);
        slice->SetPenStyle(PS_SOLID, 0);
        slice->SetBrushColor(i < data.colours.size() ? data.colours[i] : RGB(128, 128, 128), 0);
        slice->SetBrushStyle(BS_SOLID, 0);
        slice->RecalcBounds(1);
        slice->Select(1);
        if (inDoc)
            doc->InsertElementAfterElement(this, slice, first);
        else
            doc->AddElementToDocument(slice, first);
        first = false;
        U = UnionRects(U, BoundsOf(slice, 0));
        const COLORREF colour = i < data.colours.size() ? data.colours[i] : RGB(128, 128, 128);
        if (labels) {
            EPath* leader = MakePolylinePath({L1, L2}, 0);
            leader->SetPenColor(0, 0);
            leader->SetPenStyle(PS_SOLID, 0);
            add(leader);
            const bool right = L2.x >= cx;
            SElem* valueText = nullptr;
            if (data.includeValues) {
                valueText = MakeText(view, LanguageNumberText(v, 6), 0.17, L2);
                if (valueText) {
                    const CRect tb = BoundsOf(valueText, 0);
                    const int ax = right ? ElemLeft(tb) : ElemRight(tb);
                    // With a percentage to follow, the value stands on the leader's end and leaves
                    // the room below; alone it is centred there.
                    const int ay = data.percent ? ElemBottom(tb) : CenterY(tb);
                    valueText->Move(ax, ay, L2.x, L2.y);
                    valueText->RecalcBounds(1);
                    StyleText(valueText, 0, colour);
                    add(valueText);
                }
            }
            if (data.percent) {
                const CString s = LanguageNumberText(100.0 * v / total, 6, 2) + " %";
                const bool withValue = data.includeValues != 0;
                SElem* pct = MakeText(view, s, withValue ? 0.08 : 0.17, L2);
                if (pct) {
                    const CRect tb = BoundsOf(pct, 0);
                    const int ax = right ? ElemLeft(tb) : ElemRight(tb);
                    const int h = ElemTop(tb) - ElemBottom(tb);
                    // Under a value, the box ends up with its bottom 1.5 heights and its top half
                    // a height below the leader's end: with h = 800 it spans 1200 to 400 units
                    // under L2.y.
                    const int ay = withValue ? ElemBottom(tb) + static_cast<int>(1.5 * h) : CenterY(tb);
                    pct->Move(ax, ay, L2.x, L2.y);
                    pct->RecalcBounds(1);
                    StyleText(pct, 0, colour);
                    add(pct);
                }
            }
            L1 = Rotated(L1, cx, cy, half);
            L2 = Rotated(L2, cx, cy, half);
        }
    }
    if (!data.title.IsEmpty()) {
        if (SElem* title = MakeText(view, data.title, 0.17, CPoint(0, 0))) {
            const CRect tb = BoundsOf(title, 0);
            const int w = ElemRight(tb) - ElemLeft(tb), h = ElemTop(tb) - ElemBottom(tb);
            const int x = (ElemLeft(U) + ElemRight(U)) / 2 - static_cast<int>(w / 2.0);
            const int y = ElemTop(U) + 2 * h;
            title->Move(0, 0, x, y);
            title->RecalcBounds(1);
            StyleText(title, CurrentPen.lopnColor, CurrentBrush.lbColor);
            add(title);
        }
    }
    // Goes through add, so the legend starts 10000 units right of the frame, not of the drawing
    // inside it.
    if (data.frame) add(FramePath(U));
    if (data.includeLegend) {
        const CPoint start(ElemRight(U) + 10000, ElemTop(U));
        CRect legendBox;
        for (std::size_t i = 0; i < data.legends.size(); ++i) {
            SElem* t = MakeText(view, data.legends[i], 0.17, CPoint(0, 0));
            if (!t) continue;
            // Rows go down by index, so a text that could not be made leaves its row empty: entry
            // 2 lies 5000 units below start.
            t->Move(0, 0, start.x, start.y - 2500 * static_cast<int>(i));
            t->RecalcBounds(1);
            const COLORREF colour = i < data.colours.size() ? data.colours[i] : RGB(128, 128, 128);
            StyleText(t, colour, colour);
            t->Select(1);
            doc->AddElementToDocument(t, false);
            legendBox = UnionRects(legendBox, BoundsOf(t, 0));
        }
        // The legend gets a frame whatever data.frame says, and through that frame its texts join
        // the repainted area.
        if (!legendBox.IsRectEmpty()) {
            EPath* f = FramePath(legendBox);
            doc->AddElementToDocument(f, false);
            U = UnionRects(U, BoundsOf(f, 0));
        }
    }
    if (view && !U.IsRectEmpty()) doc->InvalidateDocumentRect(view, U);
    return 1;
}
