// EPath: the outline written as PostScript for the Illustrator and EPS
// exports.  Document units become points (x 0.0072); numbers are written
// with six decimals and a full stop whatever the locale.

#include <charconv>
#include <cmath>
#include <memory>
#include <string>

#include "elements/services.h"
#include "path/path.h"
#include "path/path_contours.h"
#include "platform/cstring.h"

namespace {

// At this scale 10000 units are 72 points, which is one inch.
constexpr double kPointsPerUnit = 0.0072;

std::string Fixed(double value)
{
    // An infinity or a NaN would be printed as a word, which PostScript cannot read as a number.
    if (!std::isfinite(value))
        value = 0.0;
    // The largest double has 309 digits before the point; with sign, point and six decimals it
    // needs 317 characters, so 400 hold any finite value.
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string("0.000000");
}

std::string Pt(double units) { return Fixed(units * kPointsPerUnit); }

void Line(ElemTextOutput* out, const std::string& text) { out->WriteString(CString(text)); }

// A quadratic's cubic control points.
void RaiseQuadratic(CPoint p0, CPoint q, CPoint p2, CPoint& c1, CPoint& c2)
{
    // Each control point lies two thirds of the way from its end to the quadratic's control point,
    // with the step cut to whole units. For (0,0), (30,60), (90,0) they are (20,40) and (50,40).
    c1 = CPoint(p0.x + static_cast<int>(2.0 * (q.x - p0.x) / 3.0), p0.y + static_cast<int>(2.0 * (q.y - p0.y) / 3.0));
    c2 = CPoint(p2.x + static_cast<int>(2.0 * (q.x - p2.x) / 3.0), p2.y + static_cast<int>(2.0 * (q.y - p2.y) / 3.0));
}

// The outline node by node: a pen width line before every move, then the
// move; lines, curves (quadratics as their cubics) and arcs.  With
// primitives the writer's own operators are used, else the text directly.
void WriteOutline(const EPath& path, ElemTextOutput* out, int penWidth, bool primitives)
{
    if (!pathops::IsWellFormed(path.m_kinds, path.m_points))
        return;
    const std::vector<CPoint>& pts = path.m_points;
    // Here p is the index of the current node's first point, so p - 1 is the point the pen stands
    // on. Curves and arcs take their start from there.
    int p = 0;
    for (int kind : path.m_kinds) {
        switch (kind) {
        case kNodeMove:
            Line(out, Pt(penWidth) + " w\n");
            if (primitives)
                out->WriteMoveLineTo(pts[p].x, pts[p].y, 1);
            else
                Line(out, Pt(pts[p].x) + " " + Pt(pts[p].y) + " m\n");
            break;
        case kNodeLine:
            if (primitives)
                out->WriteMoveLineTo(pts[p].x, pts[p].y, 0);
            else
                Line(out, Pt(pts[p].x) + " " + Pt(pts[p].y) + " l\n");
            break;
        case kNodeBezier:
        case kNodeQuadratic: {
            CPoint c1, c2, e;
            if (kind == kNodeBezier) {
                c1 = pts[p];
                c2 = pts[p + 1];
                e = pts[p + 2];
            } else {
                e = pts[p + 1];
                RaiseQuadratic(pts[p - 1], pts[p], e, c1, c2);
            }
            if (primitives)
                out->WriteCurveTo(c1.x, c1.y, c2.x, c2.y, e.x, e.y);
            else
                Line(out, Pt(c1.x) + " " + Pt(c1.y) + " " + Pt(c2.x) + " " + Pt(c2.y) + " " + Pt(e.x) + " " +
                              Pt(e.y) + " c\n");
            break;
        }
        case kNodeArc: {
            const CPoint s = pts[p - 1], c = pts[p], slot = pts[p + 1], e = pts[p + 2];
            if (primitives) {
                out->WriteArc(s.x, s.y, c.x, c.y, slot.x, slot.y, e.x, e.y);
            } else {
                // The radius is measured to the arc's end point; the start contributes only its
                // angle.
                const double r = std::hypot(static_cast<double>(e.x - c.x), static_cast<double>(e.y - c.y));
                auto degrees = [&](CPoint q) {
                    if (q == c)
                        return 0.0;
                    double a = std::atan2(static_cast<double>(q.y - c.y), static_cast<double>(q.x - c.x)) * 180.0 /
                               M_PI;
                    // The arctangent gives -180 to 180 degrees, and negative angles are lifted by
                    // a full turn. A point straight below the centre gives -90, written as 270.
                    while (a < 0.0)
                        a += 360.0;
                    return a;
                };
                // A nonzero slot x means clockwise, which PostScript draws with arcn; arc runs
                // counterclockwise.
                Line(out, Pt(c.x) + " " + Pt(c.y) + " " + Pt(r) + " " + Fixed(degrees(s)) + " " + Fixed(degrees(e)) +
                              (slot.x != 0 ? " arcn\n" : " arc\n"));
            }
            break;
        }
        default:
            break;
        }
        // Unknown kinds pass through here too, so the index stays in step with the node list.
        p += NodePointCount(kind);
    }
}

}  // namespace

void EPath::WriteAI(ElemTextOutput* out, void* /*window*/)
{
    if (!out)
        return;
    // Arcs are turned into curves on a clone, so the document's own path keeps them. The clone is
    // released when the function ends.
    std::unique_ptr<EPath> copy(static_cast<EPath*>(Clone()));
    copy->ConvertArcsToBeziers();
    WriteOutline(*copy, out, GetPenWidth(), false);
    const bool solid = GetBrushStyle() == 0;
    const bool pen = GetPenStyle() != 5;
    if (solid && pen) {
        WriteAIColor(out, GetBrushColor(), 1);
        WriteAIColor(out, GetPenColor(), 0);
        // In Illustrator's operators the lower-case letter closes the path before painting and the
        // upper-case one leaves it open. That is why m_closed picks the case and no separate
        // closing operator is written.
        Line(out, m_closed ? "b\n" : "B\n");
    } else if (!solid) {
        WriteAIColor(out, GetPenColor(), 0);
        Line(out, m_closed ? "s\n" : "S\n");
    } else {
        WriteAIColor(out, GetBrushColor(), 1);
        Line(out, m_closed ? "f\n" : "F\n");
    }
}

// Unlike WriteAI, this works on the path itself and writes arcs as arcs through the writer's
// operators. Short names such as cp, gs and slj are not built into PostScript, so the export has
// to define them before this text is read.
void EPath::WriteEPS(ElemTextOutput* out, int mode)
{
    if (!out)
        return;
    WriteOutline(*this, out, GetPenWidth(), true);
    if (m_closed)
        Line(out, "cp\n");
    // With mode 0 or less only the outline is written, with no painting after it.
    if (mode <= 0)
        return;
    Line(out, "1 slc\n");
    Line(out, "1 slj\n");
    // A plain fill needs a closed path, brush style 0 and a fill mode other than 1. Painting uses
    // up the current path, so it is bracketed by gs and gr to keep the outline for the stroke.
    if (m_closed && GetBrushStyle() == 0 && m_fillMode != 1) {
        Line(out, "gs\n");
        out->WriteRgbColor(GetBrushColor(), 1);
        Line(out, mode == 1 ? "f\n" : "eofill\n");
        Line(out, "gr\n");
    } else if (m_fillMode == 1) {
        Line(out, "gs\n");
        // The gradient covers a rectangle, so the outline is made the clip first and only the part
        // inside shows. The closing gr lifts the clip again before the stroke.
        Line(out, "clip\n");
        CRect r;
        // A path with its own gradient rectangle spreads the gradient over that, others over their
        // bounds.
        if (m_ownGradientRect)
            r = m_gradientRect;
        else
            GetBounds(&r, 0);
        out->WriteFillByKind(ElemLeft(r), ElemBottom(r), ElemRight(r), ElemTop(r), m_gradient);
        Line(out, "gr\n");
    }
    if (GetPenStyle() != 5) {
        out->WriteRgbColor(GetPenColor(), 1);
        Line(out, m_closed ? "s\n" : "S\n");
    }
    Line(out, "n\n");
}
