/*
 * Gives file readers and writers one way to make, measure and change elements whose classes they
 * do not know. The functions look up a shared table of callbacks and call the entry if it is
 * installed; otherwise they fall back to an outline path, the element's bounds, an empty result or
 * no action. Whole ellipses and sectors share one arc builder. ExportParts differs in that it asks
 * a hook on the document class instead of the table.
 */
#include "formats/format_services.h"

#include <algorithm>
#include <cmath>

#include "document/doc.h"
#include "path/path.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Appends the cubic pieces (at most a quarter turn each) of the elliptical
// arc centred on (cx, cy) with radii rx, ry from angle a0 to a1 (radians,
// counter-clockwise when a1 > a0), in pieces of at most 45 degrees (within
// five millionths of the radius); the path already stands at the start.
void AppendEllipseArc(EPath& p, double cx, double cy, double rx, double ry, double a0, double a1)
{
    const double sweep = a1 - a0;
    // A full turn gives 8 pieces; the small subtraction keeps rounding error from making it 9. At
    // least one piece keeps the division below from zero.
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 4) - 1e-9)));
    const double step = sweep / pieces;
    // Length of the control arms on a unit circle, about 0.2652 for a 45 degree piece. A negative
    // step makes k negative too, so the same formulas serve clockwise arcs.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < pieces; ++i) {
        const double t0 = a0 + step * i;
        const double t1 = t0 + step;
        const double x0 = std::cos(t0), y0 = std::sin(t0);
        const double x1 = std::cos(t1), y1 = std::sin(t1);
        auto pt = [&](double ux, double uy) {
            return CPoint(static_cast<int>(std::lround(cx + rx * ux)), static_cast<int>(std::lround(cy + ry * uy)));
        };
        p.m_kinds.push_back(kNodeBezier);
        // Each curve node takes three points: two controls, set along the tangents at the piece's
        // ends, and the end point. The start is the point already last in the path.
        p.m_points.push_back(pt(x0 - k * y0, y0 + k * x0));
        p.m_points.push_back(pt(x1 + k * y1, y1 - k * x1));
        p.m_points.push_back(pt(x1, y1));
    }
}

}  // namespace

FormatElementServices& GetFormatElementServices()
{
    // Built on the first call and shared from then on, so a service installed through the returned
    // reference is seen by later lookups.
    static FormatElementServices services;
    return services;
}

EPath* MakeEllipsePath(int left, int bottom, int right, int top)
{
    if (left > right)
        std::swap(left, right);
    if (bottom > top)
        std::swap(bottom, top);
    auto* p = new EPath();
    // Widened before adding, since the sum of two large ints could overflow.
    const double cx = (static_cast<double>(left) + right) / 2;
    const double cy = (static_cast<double>(bottom) + top) / 2;
    const double rx = (static_cast<double>(right) - left) / 2;
    const double ry = (static_cast<double>(top) - bottom) / 2;
    p->m_kinds.push_back(kNodeMove);
    p->m_points.push_back(CPoint(right, static_cast<int>(std::lround(cy))));
    AppendEllipseArc(*p, cx, cy, rx, ry, 0.0, 2 * kPi);
    // The computed end can round differently from the start. With bottom 0 and top 5 the start's y
    // is 2.5 rounded to 3, while a sine a hair below zero would give 2. Copying the start makes
    // the contour meet exactly.
    p->m_points.back() = p->m_points.front();
    p->m_closed = 1;
    p->RecalcBounds(1);
    return p;
}

SElem* MakeCircleElement(int left, int bottom, int right, int top)
{
    const auto& s = GetFormatElementServices();
    if (s.makeCircle)
        return s.makeCircle(left, bottom, right, top);
    // The path keeps separate radii for width and height, so a rectangle that is not square gives
    // an ellipse here.
    return MakeEllipsePath(left, bottom, right, top);
}

SElem* MakeEllipseElement(int left, int bottom, int right, int top)
{
    const auto& s = GetFormatElementServices();
    if (s.makeEllipse)
        return s.makeEllipse(left, bottom, right, top);
    return MakeEllipsePath(left, bottom, right, top);
}

// May delete the element and put a new path in its place, so the caller must go on with the
// updated pointer and hold no other pointer to the old one.
void SetEllipseArcPoints(SElem*& ellipse, int sx, int sy, int ex, int ey)
{
    if (!ellipse)
        return;
    const auto& s = GetFormatElementServices();
    // An ellipse made as a path before the services were installed still takes the route below.
    if (s.setArcPoints && !ellipse->IsPath()) {
        s.setArcPoints(ellipse, sx, sy, ex, ey);
        return;
    }
    // The outline path stands for the ellipse: replace it by the sector.
    CRect b;
    ellipse->GetBounds(&b, 0);
    const int l = std::min(ElemLeft(b), ElemRight(b)), r = std::max(ElemLeft(b), ElemRight(b));
    const int bo = std::min(ElemBottom(b), ElemTop(b)), t = std::max(ElemBottom(b), ElemTop(b));
    const double cx = (static_cast<double>(l) + r) / 2, cy = (static_cast<double>(bo) + t) / 2;
    const double rx = (static_cast<double>(r) - l) / 2, ry = (static_cast<double>(t) - bo) / 2;
    // A flat ellipse has no usable angles and would divide by zero; it stays whole.
    if (rx <= 0 || ry <= 0)
        return;
    // Angles measured with the axes scaled to a circle.
    const double a0 = std::atan2((sy - cy) / ry, (sx - cx) / rx);
    double a1 = std::atan2((ey - cy) / ry, (ex - cx) / rx);
    // Forces a counter-clockwise sweep: from 90 to 0 degrees the end becomes 360, a sweep of 270
    // in 6 pieces. Equal angles give a full turn.
    while (a1 <= a0)
        a1 += 2 * kPi;
    auto* sector = new EPath();
    sector->m_kinds.push_back(kNodeMove);
    sector->m_points.push_back(CPoint(static_cast<int>(std::lround(cx)), static_cast<int>(std::lround(cy))));
    sector->m_kinds.push_back(kNodeLine);
    // Taken from the angle, not from sx and sy, so a given point off the ellipse only sets the
    // direction.
    sector->m_points.push_back(CPoint(static_cast<int>(std::lround(cx + rx * std::cos(a0))),
                                      static_cast<int>(std::lround(cy + ry * std::sin(a0)))));
    AppendEllipseArc(*sector, cx, cy, rx, ry, a0, a1);
    sector->m_kinds.push_back(kNodeLine);
    sector->m_points.push_back(sector->m_points.front());
    sector->m_closed = 1;
    // Style must be copied before the old element is deleted below.
    if (auto* shape = dynamic_cast<EShape*>(ellipse))
        sector->CopyStyleFrom(shape);
    sector->RecalcBounds(1);
    delete ellipse;
    ellipse = sector;
}

SElem* MakeTextElement(const CString& text, double size, int x, int y, const FormatTextFont& font, bool scaleToSize)
{
    const auto& s = GetFormatElementServices();
    return s.makeText ? s.makeText(text, size, x, y, font, scaleToSize) : nullptr;
}

FormatTextFont CurrentTextFont()
{
    const auto& s = GetFormatElementServices();
    return s.currentFont ? s.currentFont() : FormatTextFont{};
}

bool TextLineMetrics(SElem* text, int x, int y, double& ascent, double& descent, double& advance)
{
    ascent = descent = advance = 0;
    if (!text)
        return false;
    const auto& s = GetFormatElementServices();
    // A false answer from the service is no failure yet; the bounds are tried next.
    if (s.textLine && s.textLine(text, ascent, descent, advance))
        return true;
    CRect b;
    text->GetBounds(&b, 0);
    if (b.IsRectNull())
        return false;
    // With y at 1000, a top of 1700 and a bottom of 800 give ascent 700 and descent 200. Ink
    // wholly on one side of the baseline gives 0 for the other.
    ascent = std::max(0, ElemTop(b) - y);
    descent = std::max(0, y - ElemBottom(b));
    advance = std::max(0, ElemRight(b) - x);
    return true;
}

std::vector<EPath*> TextOutlines(SElem* text)
{
    const auto& s = GetFormatElementServices();
    // An empty result can mean a null text or no installed service.
    return s.textOutlines && text ? s.textOutlines(text) : std::vector<EPath*>{};
}

void MirrorTextChars(SElem* text)
{
    const auto& s = GetFormatElementServices();
    if (s.mirrorChars && text)
        s.mirrorChars(text);
}

void RotateTextChars(SElem* text, int x, int y, double angle)
{
    const auto& s = GetFormatElementServices();
    if (s.rotateChars && text)
        s.rotateChars(text, x, y, angle);
}

bool ExportParts(SElem* element, std::vector<SElem*>& parts)
{
    // False also covers a null element and a rule not yet installed; parts is then untouched.
    return SDoc::s_exportParts && element ? SDoc::s_exportParts(element, parts) : false;
}

bool GroupLeaves(SElem* group, bool copies, std::vector<SElem*>& leaves)
{
    const auto& s = GetFormatElementServices();
    return s.groupLeaves && group ? s.groupLeaves(group, copies, leaves) : false;
}
