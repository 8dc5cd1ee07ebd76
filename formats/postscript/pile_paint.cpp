// The current path, the painting operators, the stroke output, gsave and
// grestore, and the group operations that hand elements to the document.

#include <algorithm>
#include <cmath>

#include "document/doc.h"
#include "elements/services.h"
#include "formats/postscript/pile.h"
#include "formats/postscript/ps_group.h"
#include "formats/postscript/ps_numbers.h"
#include "platform/gfx/raster_image.h"

namespace {

// Document units per point.
constexpr double kUnitsPerPoint = 10000.0 / 72.0;
// The largest coordinate, in document units, an imported point may have.
constexpr double kMaxUnits = 1e9;

}  // namespace

// ---------------------------------------------------------------------------
// Helpers

bool CPile::ToUnits(double value, int& out)
{
    // There are 10000 units to the inch: 72 points give 10000 and 1 point gives 138. NaN, infinite
    // and over-large values are refused before the cast, since casting a double that does not fit
    // an int is undefined. On false, out is left unchanged.
    const double v = value * 10000.0 / 72.0;
    if (!std::isfinite(v) || std::fabs(v) > kMaxUnits)
        return false;
    out = static_cast<int>(v);  // truncated toward zero
    return true;
}

// A matrix with a = 0, b = 2, c = -2 and d = 0 has determinant 4 and so scale 2: a width of 1
// point becomes 277 units. Negative or non-finite widths give 0, larger ones are cut to kMaxUnits.
int CPile::PenWidthUnits(double width, bool withMatrix)
{
    // The matrix's scale is the root of its determinant, so that a turned
    // page keeps its line widths.
    const double scale = withMatrix ? std::sqrt(std::fabs(Ctm.a * Ctm.d - Ctm.b * Ctm.c)) : 1.0;
    const double v = width * scale * kUnitsPerPoint;
    int out = 0;
    if (!std::isfinite(v) || v < 0 || !PsTruncToInt(std::min(v, kMaxUnits), out))
        return 0;
    return out;
}

// The path operators report the coordinates they add here. m_pathValues covers the path under
// construction; OpNewPath sets it to 0 and OpGRestore recounts it.
void CPile::AddPathValues(std::size_t n)
{
    m_pathValues += n;
    if (m_pathValues > Limits.maxPathValues)
        throw PsLimitReached{PsLimit::path};
}

bool CPile::AppendCurrentSubpath(int minNodes, bool clearAfter)
{
    if (CurrentSubpath.NodeCount() < minNodes || (minNodes <= 1 && !CurrentSubpath.HasPoints()))
        return false;
    Subpaths.m_paths.push_back(CurrentSubpath);
    if (clearAfter)
        CurrentSubpath.Clear();
    return true;
}

// Takes ownership of the element: it goes to the document, or is deleted when there is none.
// m_lastEmitted only borrows it, so that a later stroke can restyle it.
void CPile::EmitToDocument(SElem* element)
{
    if (!element)
        return;
    if (!Document) {
        delete element;
        return;
    }
    if (OffsetX != 0)
        element->Move(0, 0, OffsetX, 0);
    // No undo step and no undo copy per element: the import command records
    // what the import added as one step (a file of 20,000 paths would
    // otherwise cost 20,000 copies and a walk of the drawing for each).
    element->m_erased = 0;
    Document->AppendElement(element);
    m_lastEmitted = element;
    // Counted after the append, so when this throws, the document already has the element and the
    // caller must not delete it.
    if (++m_elementsAdded >= Limits.maxElements)
        throw PsLimitReached{PsLimit::elements};
}

void CPile::EmitGroup(std::unique_ptr<PsGroup> group)
{
    if (!group)
        return;
    std::vector<SElem*> out;
    group->Build(out);
    group.reset();
    // This may point to an element of the group that has just been destroyed. EmitToDocument sets
    // it again for the elements handed over below.
    m_lastEmitted = nullptr;
    for (std::size_t i = 0; i < out.size(); ++i) {
        try {
            EmitToDocument(out[i]);
        } catch (...) {
            // The element at i already belongs to the document when the limit is thrown, so only
            // those after it are deleted.
            for (std::size_t j = i + 1; j < out.size(); ++j)
                delete out[j];
            throw;
        }
    }
}

// To be called before a child is added: a group already at the limit gets no further level. A null
// group passes.
void CPile::CheckNesting(const PsGroup* group)
{
    if (group && group->Depth() >= Limits.maxNesting)
        throw PsLimitReached{PsLimit::nesting};
}

// The caller gets a borrowed pointer and sets CurrentGroup itself. The assignment destroys an
// earlier owned group, so that one has to be handed over first.
PsGroup* CPile::NewOwnedGroup(int kind)
{
    OwnedGroup = std::make_unique<PsGroup>(kind);
    return OwnedGroup.get();
}

// Hands the open group to the document: a clip group as it is; inside an
// Illustrator group the whole outermost group, so nothing is left behind.
void CPile::HandOverCurrentGroup()
{
    if (!CurrentGroup)
        return;
    if (OwnedGroup && CurrentGroup == OwnedGroup.get()) {
        // Cleared first, because EmitGroup destroys the group this points to.
        CurrentGroup = nullptr;
        EmitGroup(std::move(OwnedGroup));
        return;
    }
    if (GroupRoot) {
        EndGroup();
        return;
    }
    CurrentGroup = nullptr;
}

// Hands over the groups still open. OpGRestore deals with the current one; the checks after it
// catch a tree or an owned group that was open without being current.
void CPile::FinishRun()
{
    OpGRestore();
    if (GroupRoot)
        EndGroup();
    if (OwnedGroup) {
        if (CurrentGroup == OwnedGroup.get())
            CurrentGroup = nullptr;
        EmitGroup(std::move(OwnedGroup));
    }
}

// ---------------------------------------------------------------------------
// Path operators

bool CPile::OpMoveTo()
{
    // A moveto starts a new subpath, so the one being built goes to the path first, even if the
    // operands then turn out to be missing.
    if (CurrentSubpath.HasPoints()) {
        Subpaths.m_paths.push_back(CurrentSubpath);
        CurrentSubpath.Clear();
    }
    if (Depth() < 2)
        return true;
    const double x = TopReal(1), y = TopReal(0);
    PopTimes(2);
    // The current point stays in user space, for the relative operators, while the subpath stores
    // transformed points. A later change of the matrix therefore does not move what is already in
    // the path.
    CurrentX = x;
    CurrentY = y;
    double dx, dy;
    TransformPoint(x, y, Ctm, dx, dy);
    CurrentSubpath.MoveTo(dx, dy);
    AddPathValues(2);
    return true;
}

bool CPile::OpLineTo()
{
    if (Depth() < 2) {
        ReportError("Error Pile Lineto\n");
        return true;
    }
    const double x = TopReal(1), y = TopReal(0);
    PopTimes(2);
    CurrentX = x;
    CurrentY = y;
    double dx, dy;
    TransformPoint(x, y, Ctm, dx, dy);
    CurrentSubpath.LineTo(dx, dy);
    AddPathValues(2);
    return true;
}

// The offset is added in user space and the sum is then transformed: from 10 20, the operands 5 -5
// lead to 15 15 before the matrix is applied.
bool CPile::OpRLineTo()
{
    if (!Need(2, "ERROR rlineto\n"))
        return false;
    CurrentX += TopReal(1);
    CurrentY += TopReal(0);
    PopTimes(2);
    double dx, dy;
    TransformPoint(CurrentX, CurrentY, Ctm, dx, dy);
    CurrentSubpath.LineTo(dx, dy);
    AddPathValues(2);
    return true;
}

bool CPile::OpCurveTo()
{
    if (!Need(6, "ERROR Pile curveto\n"))
        return false;
    double v[6];
    // Reading from the deepest operand up puts the values in written order: v[0] and v[1] are the
    // first control point, v[4] and v[5] the end.
    for (int i = 0; i < 6; ++i)
        v[i] = TopReal(5 - i);
    PopTimes(6);
    CurrentX = v[4];
    CurrentY = v[5];
    double p[6];
    for (int i = 0; i < 6; i += 2)
        TransformPoint(v[i], v[i + 1], Ctm, p[i], p[i + 1]);
    CurrentSubpath.CurveTo(p[0], p[1], p[2], p[3], p[4], p[5]);
    AddPathValues(6);
    return true;
}

bool CPile::OpRCurveTo()
{
    if (!Need(6, "ERROR Pile curveto\n"))
        return false;
    double v[6];
    for (int i = 0; i < 6; ++i)
        v[i] = TopReal(5 - i);
    PopTimes(6);
    // The three points are offsets from the same starting point and do not build on each other, so
    // that point is copied before it changes. From 10 10, the operands 1 2 3 4 5 6 give 11 12, 13
    // 14 and 15 16.
    const double cx = CurrentX, cy = CurrentY;
    double p[6];
    for (int i = 0; i < 6; i += 2)
        TransformPoint(cx + v[i], cy + v[i + 1], Ctm, p[i], p[i + 1]);
    CurrentX = cx + v[4];
    CurrentY = cy + v[5];
    CurrentSubpath.CurveTo(p[0], p[1], p[2], p[3], p[4], p[5]);
    AddPathValues(6);
    return true;
}

// The second control point coincides with the end point. The subpath gets a full curve, so six
// values are counted although only four operands are taken.
bool CPile::OpCurveToY()
{
    if (!Need(4, "ERROR Pile curvetoy\n"))
        return false;
    const double x1 = TopReal(3), y1 = TopReal(2), x3 = TopReal(1), y3 = TopReal(0);
    PopTimes(4);
    CurrentX = x3;
    CurrentY = y3;
    double a, b, c, d;
    TransformPoint(x1, y1, Ctm, a, b);
    TransformPoint(x3, y3, Ctm, c, d);
    CurrentSubpath.CurveTo(a, b, c, d, c, d);
    AddPathValues(6);
    return true;
}

bool CPile::OpCurveToV()
{
    if (!Need(4, "ERROR Pile curvetov\n"))
        return false;
    const double x2 = TopReal(3), y2 = TopReal(2), x3 = TopReal(1), y3 = TopReal(0);
    PopTimes(4);
    double p[6];
    // The first control point is the current point, so it must be transformed before the new end
    // point replaces it.
    TransformPoint(CurrentX, CurrentY, Ctm, p[0], p[1]);
    TransformPoint(x2, y2, Ctm, p[2], p[3]);
    TransformPoint(x3, y3, Ctm, p[4], p[5]);
    CurrentX = x3;
    CurrentY = y3;
    CurrentSubpath.CurveTo(p[0], p[1], p[2], p[3], p[4], p[5]);
    AddPathValues(6);
    return true;
}

bool CPile::OpClosePath()
{
    if (CurrentSubpath.NodeCount() >= 2) {
        CurrentSubpath.ClosePath();
        AddPathValues(2);
    }
    return true;
}

// The fill and stroke operators end with this call once they have painted, as painting uses up the
// path. The scratch element WorkPath is emptied too, and the count behind the path limit starts at
// 0 again.
bool CPile::OpNewPath()
{
    CurrentSubpath.Clear();
    Subpaths.m_paths.clear();
    WorkPath.m_kinds.clear();
    WorkPath.m_points.clear();
    m_pathValues = 0;
    return true;
}

// ---------------------------------------------------------------------------
// Subpath conversion

bool CPile::ConvertSubpath(int index, EPath& target, const ListChemin& list)
{
    // False means that there is nothing to draw. The target may then be partly filled, so the
    // callers empty the scratch element after each attempt, whatever the result.
    target.m_kinds.clear();
    target.m_points.clear();
    target.m_erased = 0;
    if (index < 0 || index >= static_cast<int>(list.m_paths.size()))
        return false;
    const PostscriptChemin& sub = list.m_paths[static_cast<std::size_t>(index)];
    std::size_t i = 0;
    auto point = [&](double x, double y, CPoint& p) { return ToUnits(x, p.x) && ToUnits(y, p.y); };
    for (BYTE kind : sub.m_kinds) {
        // m_values is one flat run of numbers: the kind says how many belong to the node and i
        // marks where they start. If fewer are left than the node needs, the conversion goes on
        // with the nodes read so far.
        const int n = PsNodeValueCount(kind);
        if (n == 0)
            continue;
        if (i + static_cast<std::size_t>(n) > sub.m_values.size())
            break;
        const double* v = &sub.m_values[i];
        i += static_cast<std::size_t>(n);
        CPoint p1, p2, p3;
        switch (kind) {
        case kPsMove:
        case kPsLine:
            if (!point(v[0], v[1], p1)) {
                ReportError("coordinate out of range\n");
                return false;
            }
            target.m_kinds.push_back(kind == kPsMove ? kNodeMove : kNodeLine);
            target.m_points.push_back(p1);
            break;
        case kPsCurve:
            if (!point(v[0], v[1], p1) || !point(v[2], v[3], p2) || !point(v[4], v[5], p3)) {
                ReportError("coordinate out of range\n");
                return false;
            }
            target.m_kinds.push_back(kNodeBezier);
            target.m_points.push_back(p1);
            target.m_points.push_back(p2);
            target.m_points.push_back(p3);
            break;
        case kPsArc:
            if (!point(v[0], v[1], p1) || !point(v[3], v[4], p3)) {
                ReportError("coordinate out of range\n");
                return false;
            }
            target.m_kinds.push_back(kNodeArc);
            target.m_points.push_back(p1);
            // An arc takes three points like a curve, but the middle one carries the flag v[2] as
            // 1 or 0 in x. It is no coordinate and is not converted to units.
            target.m_points.push_back(CPoint(v[2] != 0.0 ? 1 : 0, 0));
            target.m_points.push_back(p3);
            break;
        default:
            break;
        }
    }
    target.m_content = sub.m_isClip;
    target.m_closed = sub.m_isClosed;
    target.SetPenStyle(sub.m_penStyle, 0);
    target.SetBrushStyle(sub.m_brushStyle, 0);
    target.SetLineCap(LineCap);
    target.SetLineJoin(LineJoin);
    target.SetMiterLimit(static_cast<float>(MiterLimit));
    // Pen style 5 draws no line and brush style 1 no fill, so the first gets width 0 and neither
    // gets a colour.
    target.SetPenWidth(sub.m_penStyle == 5 ? 0 : PenWidthUnits(sub.m_lineWidth, true), 0);
    if (sub.m_brushStyle != 1)
        target.SetBrushColor(sub.m_fillColor, 0);
    if (sub.m_penStyle != 5)
        target.SetPenColor(sub.m_strokeColor, 0);
    if (target.m_kinds.empty() || target.m_kinds[0] != kNodeMove) {
        if (!target.m_kinds.empty())
            ReportError("Pas de begin dans le Chemin\n");
        return false;
    }
    if (target.m_kinds.size() == 1)
        return false;
    target.RecalcBounds(1);
    target.m_erased = 0;
    CRect r;
    target.GetBounds(&r, FALSE);
    // Both sides must be small for the outline to be dropped: a horizontal line of height 0 stays
    // if it is 10 units or longer.
    if (ElemRight(r) - ElemLeft(r) < 10 && ElemTop(r) - ElemBottom(r) < 10)
        return false;  // smaller than 0.001 inch both ways
    // The geometry decides whether the outline counts as closed, not the subpath's flag.
    // CloseNodes runs where the two disagree, in either direction.
    const int meet = target.EndsMeet();
    target.m_closed = meet;
    if (sub.m_isClosed != meet)
        target.CloseNodes();
    return true;
}

// Unlike ConvertSubpath, this reads only Subpaths, takes line widths without the matrix's scale,
// leaves cap, join and miter limit alone and reports no errors. It also lets a single move and
// very small outlines through, so the callers must check for two nodes before they use the result.
bool CPile::ConvertOwnSubpath(int index, EPath& target)
{
    target.m_kinds.clear();
    target.m_points.clear();
    target.m_erased = 0;
    if (index < 0 || index >= static_cast<int>(Subpaths.m_paths.size()))
        return false;
    const PostscriptChemin& sub = Subpaths.m_paths[static_cast<std::size_t>(index)];
    std::size_t i = 0;
    auto point = [&](double x, double y, CPoint& p) { return ToUnits(x, p.x) && ToUnits(y, p.y); };
    for (BYTE kind : sub.m_kinds) {
        const int n = PsNodeValueCount(kind);
        if (n == 0)
            continue;
        if (i + static_cast<std::size_t>(n) > sub.m_values.size())
            break;
        const double* v = &sub.m_values[i];
        i += static_cast<std::size_t>(n);
        CPoint p1, p2, p3;
        switch (kind) {
        case kPsMove:
        case kPsLine:
            if (!point(v[0], v[1], p1))
                return false;
            target.m_kinds.push_back(kind == kPsMove ? kNodeMove : kNodeLine);
            target.m_points.push_back(p1);
            break;
        case kPsCurve:
            if (!point(v[0], v[1], p1) || !point(v[2], v[3], p2) || !point(v[4], v[5], p3))
                return false;
            target.m_kinds.push_back(kNodeBezier);
            target.m_points.insert(target.m_points.end(), {p1, p2, p3});
            break;
        case kPsArc:
            if (!point(v[0], v[1], p1) || !point(v[3], v[4], p3))
                return false;
            target.m_kinds.push_back(kNodeArc);
            target.m_points.insert(target.m_points.end(), {p1, CPoint(v[2] != 0.0 ? 1 : 0, 0), p3});
            break;
        default:
            break;
        }
    }
    target.m_closed = sub.m_isClosed;
    target.SetPenStyle(sub.m_penStyle, 0);
    target.SetBrushStyle(sub.m_brushStyle, 0);
    target.SetPenWidth(sub.m_penStyle == 5 ? 0 : PenWidthUnits(sub.m_lineWidth, false), 0);
    if (sub.m_brushStyle != 1)
        target.SetBrushColor(sub.m_fillColor, 0);
    if (sub.m_penStyle != 5)
        target.SetPenColor(sub.m_strokeColor, 0);
    if (target.m_kinds.empty() || target.m_kinds[0] != kNodeMove)
        return false;
    target.RecalcBounds(1);
    target.m_erased = 0;
    const int meet = target.EndsMeet();
    target.m_closed = meet;
    if (sub.m_isClosed != meet)
        target.CloseNodes();
    return true;
}

// Gives the element a fill in the current colour. Pen style and pen colour stay as they are, so a
// caller that wants an outline sets them itself. With LineWidth 0 the width from the conversion
// stays.
void CPile::ApplyPaintStyle(EPath& element)
{
    element.CloseNodes();
    element.RecalcBounds(1);
    element.m_erased = 0;
    element.SetLineCap(LineCap);
    element.SetLineJoin(LineJoin);
    element.SetMiterLimit(static_cast<float>(MiterLimit));
    if (LineWidth > 0)
        element.SetPenWidth(PenWidthUnits(LineWidth, true), 0);
    element.SetBrushStyle(0, 0);
    element.SetBrushColor(FillColor, 0);
}

// ---------------------------------------------------------------------------
// Painting

namespace {

void EmptyNodes(EPath& path)
{
    path.m_kinds.clear();
    path.m_points.clear();
}

}  // namespace

// Several subpaths, or even one in compound mode, become members of a group: the open
// CurrentGroup, or a temporary one of the given kind that goes to the document at once. Otherwise
// a single subpath is handed over alone. With own set, the subpaths are converted without the
// matrix's scale on line widths and are not clipped; evenOdd matters only for the clipping.
bool CPile::FillCommon(int kind, bool own, bool evenOdd)
{
    if (CurrentSubpath.NodeCount() >= 2)
        Subpaths.m_paths.push_back(CurrentSubpath);
    if (!own && Clip && !Subpaths.m_paths.empty()) {
        ClipSubpathsForFill(evenOdd);
        if (Subpaths.m_paths.empty())
            m_lastEmitted = nullptr;  // a stroke that follows outlines nothing
    }
    const int n = static_cast<int>(Subpaths.m_paths.size());
    auto style = [&](EPath& p) {
        if (!own) {
            ApplyPaintStyle(p);
            return;
        }
        p.CloseNodes();
        p.RecalcBounds(1);
        p.m_erased = 0;
        p.SetPenStyle(5, 0);
        if (LineWidth > 0)
            p.SetPenWidth(PenWidthUnits(LineWidth, false), 0);
        p.SetBrushStyle(0, 0);
        p.SetBrushColor(FillColor, 0);
    };
    auto convert = [&](int i) { return own ? ConvertOwnSubpath(i, WorkPath) : ConvertSubpath(i, WorkPath, Subpaths); };

    if (n >= 2 || (!own && CompoundPathMode)) {
        std::unique_ptr<PsGroup> temp;
        PsGroup* target = CurrentGroup;
        if (!target) {
            temp = std::make_unique<PsGroup>(kind);
            target = temp.get();
        }
        for (int i = 0; i < n; ++i) {
            if (convert(i)) {
                style(WorkPath);
                if (GradientPending)
                    SetGradient(&WorkPath);
                if (WorkPath.m_kinds.size() >= 2)
                    m_lastEmitted = target->AddElement(&WorkPath);
            }
            EmptyNodes(WorkPath);
        }
        if (CurrentGroup) {
            // A compound group is styled as a whole, including members added by earlier fills. In
            // other groups the elements keep the style they were added with.
            if (CurrentGroup->IsCompound()) {
                CurrentGroup->SetPenStyle(5);
                CurrentGroup->SetBrushStyle(0);
                CurrentGroup->SetBrushColor(FillColor);
                if (GradientPending)
                    ApplyGradientToGroup(CurrentGroup);
            }
        } else {
            EmitGroup(std::move(temp));
        }
    } else if (n == 1) {
        if (convert(0)) {
            style(WorkPath);
            WorkPath.Select(TRUE);
            if (GradientPending)
                SetGradient(&WorkPath);
            WorkPath.RecalcBounds(1);
            WorkPath.m_erased = 0;
            if (WorkPath.m_kinds.size() >= 2) {
                if (CurrentGroup) {
                    m_lastEmitted = CurrentGroup->AddElement(&WorkPath);
                    if (CurrentGroup->IsCompound()) {
                        if (GradientPending) {
                            ApplyGradientToGroup(CurrentGroup);
                        } else {
                            CurrentGroup->SetPenStyle(5);
                            CurrentGroup->SetBrushStyle(0);
                            CurrentGroup->SetBrushColor(FillColor);
                        }
                    }
                } else {
                    // WorkPath is the reused scratch element, so the document gets a clone that it
                    // can own.
                    SElem* copy = WorkPath.Clone();
                    copy->Select(TRUE);
                    EmitToDocument(copy);
                }
            }
        }
        EmptyNodes(WorkPath);
    }
    OpNewPath();
    return true;
}

bool CPile::OpFill(int kind) { return FillCommon(kind, false); }

bool CPile::OpEoFill() { return FillCommon(1, false, true); }

bool CPile::OwnFill(int kind) { return FillCommon(kind, true); }

// Fills and strokes in one go or, with own set, makes outlines with neither line nor fill. When
// there is no subpath to paint it returns false and does not end the path, whereas FillCommon
// returns true and ends it.
bool CPile::FillStrokeCommon(bool own, bool evenOdd)
{
    if (own) {
        CurrentSubpath.m_brushStyle = 1;
        CurrentSubpath.m_penStyle = 5;
        CurrentSubpath.m_lineWidth = LineWidth;
        if (CurrentSubpath.NodeCount() >= 2)
            Subpaths.m_paths.push_back(CurrentSubpath);
    } else {
        // These styles land only on the subpath still being built; the earlier ones get theirs
        // from the style function below.
        CurrentSubpath.m_brushStyle = 0;
        CurrentSubpath.m_penStyle = 0;
        CurrentSubpath.m_lineWidth = LineWidth;
        CurrentSubpath.m_strokeColor = StrokeColor;
        CurrentSubpath.m_fillColor = FillColor;
        AppendCurrentSubpath(2, true);
    }
    if (!own && Clip && !Subpaths.m_paths.empty()) {
        ClipSubpathsForFill(evenOdd);
        if (Subpaths.m_paths.empty()) {
            // All of it lies outside the clip: painted, nothing shows.
            m_lastEmitted = nullptr;
            OpNewPath();
            return true;
        }
    }
    const int n = static_cast<int>(Subpaths.m_paths.size());
    if (n == 0)
        return false;
    const int width = PenWidthUnits(LineWidth, !own);
    auto style = [&](EPath& p) {
        p.SnapStartToEnd();
        if (own) {
            p.SetPenStyle(5, 0);
            if (LineWidth > 0)
                p.SetPenWidth(width, 0);
            p.SetBrushStyle(1, 0);
            return;
        }
        p.SetLineCap(LineCap);
        p.SetLineJoin(LineJoin);
        p.SetMiterLimit(static_cast<float>(MiterLimit));
        p.SetPenStyle(0, 0);
        if (LineWidth > 0)
            p.SetPenWidth(width, 0);
        p.SetBrushStyle(0, 0);
        p.SetPenColor(StrokeColor, 0);
        p.SetBrushColor(FillColor, 0);
        // ApplyPaintStyle leaves pen style and pen colour alone, so the outline set above survives
        // it.
        ApplyPaintStyle(p);
        p.SetLineCap(LineCap);
        p.SetLineJoin(LineJoin);
        p.SetMiterLimit(static_cast<float>(MiterLimit));
    };
    auto groupStyle = [&](PsGroup* g) {
        if (own) {
            g->SetPenStyle(5);
            if (LineWidth > 0)
                g->SetPenWidth(width);
            g->SetBrushStyle(1);
            return;
        }
        g->SetPenStyle(0);
        if (LineWidth > 0)
            g->SetPenWidth(width);
        g->SetBrushStyle(0);
        g->SetBrushColor(FillColor);
        g->SetPenColor(StrokeColor);
    };
    auto convert = [&](int i) { return own ? ConvertOwnSubpath(i, WorkPath) : ConvertSubpath(i, WorkPath, Subpaths); };

    if (n >= 2) {
        std::unique_ptr<PsGroup> temp;
        PsGroup* target = CurrentGroup;
        if (!target) {
            temp = std::make_unique<PsGroup>(GroupKind);
            target = temp.get();
        }
        for (int i = 0; i < n; ++i) {
            if (convert(i)) {
                style(WorkPath);
                if (GradientPending)
                    SetGradient(&WorkPath);
                if (WorkPath.m_kinds.size() >= 2)
                    m_lastEmitted = target->AddElement(&WorkPath);
            }
            EmptyNodes(WorkPath);
        }
        if (CurrentGroup) {
            if (CurrentGroup->IsCompound()) {
                if (GradientPending)
                    ApplyGradientToGroup(CurrentGroup);
                else
                    groupStyle(CurrentGroup);
            }
        } else {
            // The style is set while the group is still whole, since EmitGroup breaks it up into
            // elements.
            groupStyle(temp.get());
            EmitGroup(std::move(temp));
        }
    } else {
        EmptyNodes(WorkPath);
        if (convert(0)) {
            style(WorkPath);
            WorkPath.RecalcBounds(1);
            WorkPath.m_erased = 0;
            WorkPath.Select(TRUE);
            if (GradientPending)
                SetGradient(&WorkPath);
            if (WorkPath.m_kinds.size() >= 2) {
                if (CurrentGroup) {
                    m_lastEmitted = CurrentGroup->AddElement(&WorkPath);
                } else {
                    SElem* copy = WorkPath.Clone();
                    copy->Select(TRUE);
                    EmitToDocument(copy);
                }
            }
        }
        EmptyNodes(WorkPath);
    }
    OpNewPath();
    return true;
}

bool CPile::OpFillStroke() { return FillStrokeCommon(false); }

bool CPile::OpEoFillStroke() { return FillStrokeCommon(false, true); }

bool CPile::OwnUnpainted() { return FillStrokeCommon(true); }

// Makes each subpath an unfilled element of its own, without grouping several of them as a fill
// does. With no path at all it restyles the last element instead: a fill ends the path, so a
// stroke directly after it finds none and outlines the fill's result.
bool CPile::EmitStroke()
{
    if (CurrentSubpath.HasPoints())
        Subpaths.m_paths.push_back(CurrentSubpath);
    // Taken before the clipping. A path that the clip removes completely must draw nothing; tested
    // afterwards, it would look like a missing path and the stroke would restyle the previous
    // element.
    const bool anyPath = !Subpaths.m_paths.empty();
    if (anyPath)
        ClipSubpathsForStroke();
    const int n = static_cast<int>(Subpaths.m_paths.size());
    if (!anyPath) {
        // A stroke right after a fill outlines the element just made.  Only
        // an element of this import is restyled, never one of the drawing.
        if (m_lastEmitted && LineWidth > 0) {
            m_lastEmitted->SetPenStyle(0, 0);
            m_lastEmitted->SetPenWidth(PenWidthUnits(LineWidth, true), 0);
            m_lastEmitted->SetLineCap(LineCap);
            m_lastEmitted->SetPenColor(StrokeColor, 0);
            m_lastEmitted->SetLineJoin(LineJoin);
            m_lastEmitted->SetMiterLimit(static_cast<float>(MiterLimit));
        }
    } else {
        for (int i = 0; i < n; ++i) {
            if (ConvertSubpath(i, WorkPath, Subpaths) && WorkPath.m_kinds.size() >= 2) {
                WorkPath.SetPenStyle(0, 0);
                if (LineWidth > 0)
                    WorkPath.SetPenWidth(PenWidthUnits(LineWidth, true), 0);
                WorkPath.SetLineCap(LineCap);
                WorkPath.SetLineJoin(LineJoin);
                WorkPath.SetMiterLimit(static_cast<float>(MiterLimit));
                WorkPath.SetBrushStyle(1, 0);
                WorkPath.SetPenColor(StrokeColor, 0);
                WorkPath.RecalcBounds(1);
                WorkPath.m_erased = 0;
                if (CurrentGroup)
                    m_lastEmitted = CurrentGroup->AddElement(&WorkPath);
                else
                    EmitToDocument(WorkPath.Clone());
            }
            EmptyNodes(WorkPath);
        }
    }
    OpNewPath();
    return true;
}

bool CPile::StrokeClosed()
{
    if (OpClosePath())
        return EmitStroke();
    return false;
}

// ---------------------------------------------------------------------------
// Graphics state

bool CPile::OpGSave()
{
    // The saved state takes Subpaths but not the subpath being built, so that one is moved into
    // the path first.
    if (CurrentSubpath.NodeCount() >= 2) {
        Subpaths.m_paths.push_back(CurrentSubpath);
        CurrentSubpath.Clear();
    }
    if (GStateStack.Count() >= Limits.maxGSave)
        throw PsLimitReached{PsLimit::gsave};
    GState.m_matrix = Ctm;
    GState.m_fillColor = FillColor;
    GState.m_strokeColor = StrokeColor;
    GState.m_color = LastColor;
    GState.m_lineWidth = LineWidth;
    GState.m_path = Subpaths;
    GState.m_path2.m_paths.clear();
    GStateStack.Push(GState);
    // ClipSaves runs parallel to GStateStack, with one entry for each saved state; OpGRestore pops
    // both together.
    ClipSaves.push_back(Clip);
    // Each saved state has its own copy of the path, so nested saves of a long path add up: 100
    // levels of 10,000 values make 1,000,000. This limit is on the total, besides the one on the
    // number of levels.
    if (GStateStack.StoredValues() > Limits.maxSavedValues)
        throw PsLimitReached{PsLimit::path};
    return true;
}

bool CPile::OpGRestore()
{
    HandOverCurrentGroup();
    CompoundPathMode = false;
    // GState is reused by saves and restores and may still hold an earlier path. It is emptied so
    // that this path cannot return if the pop brings none.
    GState.m_path.m_paths.clear();
    // Tested before Pop changes the count, so a restore without a save keeps the current clip.
    if (GStateStack.Count() > 0 && !ClipSaves.empty()) {
        Clip = ClipSaves.back();
        ClipSaves.pop_back();
    }
    GStateStack.Pop(GState);
    Subpaths = GState.m_path;
    // CurrentSubpath is not restored and keeps its points, so its values are counted with the
    // restored path.
    m_pathValues = Subpaths.ValueCount() + CurrentSubpath.m_values.size();
    FillColor = GState.m_fillColor;
    StrokeColor = GState.m_strokeColor;
    LastColor = GState.m_color;
    LineWidth = GState.m_lineWidth;
    Ctm = GState.m_matrix;
    return true;
}

// ---------------------------------------------------------------------------
// Illustrator groups

void CPile::BeginGroup(bool registerGroup, int kind)
{
    // With a tree open, the new group becomes a child of the current group. The owned group is
    // separate from that tree and is handed over on its own, so the root takes its place as
    // parent.
    if (GroupRoot) {
        PsGroup* parent = CurrentGroup ? CurrentGroup : GroupRoot.get();
        if (OwnedGroup && parent == OwnedGroup.get())
            parent = GroupRoot.get();
        CheckNesting(parent);
        CurrentGroup = parent->AddGroup(kind);
    } else if (kind <= 0) {
        GroupRoot = std::make_unique<PsGroup>(kind);
        CurrentGroup = GroupRoot.get();
    } else {
        GroupRoot = std::make_unique<PsGroup>(0);
        // CloseGroup looks for a level below GroupLevel, which it keeps at 0 or more. A level of
        // -1 therefore makes this root an entry that the search can always fall back on while it
        // is on the stack.
        GroupRoot->m_level = -1;
        GroupStack.push_back(GroupRoot.get());
        CurrentGroup = GroupRoot->AddGroup(kind);
    }
    if (registerGroup) {
        CurrentGroup->m_level = GroupLevel;
        GroupStack.push_back(CurrentGroup);
    }
}

// Hands over the outlines with the colours recorded in their subpaths and without clipping. True
// says only that there was a path, even if none of its outlines passed the conversion.
bool CPile::FlushOutlines(PsGroup* picture)
{
    if (CurrentSubpath.HasPoints())
        Subpaths.m_paths.push_back(CurrentSubpath);
    if (Subpaths.m_paths.empty())
        return false;
    const int n = static_cast<int>(Subpaths.m_paths.size());
    for (int i = 0; i < n; ++i) {
        if (ConvertSubpath(i, WorkPath, Subpaths) && WorkPath.m_kinds.size() > 1) {
            if (picture)
                m_lastEmitted = picture->AddElement(&WorkPath);
            else
                EmitToDocument(WorkPath.Clone());
        }
        EmptyNodes(WorkPath);
    }
    Subpaths.m_paths.clear();
    CurrentSubpath.Clear();
    m_pathValues = 0;
    return true;
}

void CPile::EndGroup()
{
    if (!GroupRoot)
        return;
    // GroupStack and CurrentGroup point into the tree that EmitGroup destroys, so both are cleared
    // first.
    GroupStack.clear();
    CurrentGroup = nullptr;
    EmitGroup(std::move(GroupRoot));
}

// Goes one level up and makes the nearest stack entry below the new level current. With levels 0
// and 1 on the stack and GroupLevel 2, the level falls to 1, the entry of level 0 is taken and the
// stack is cut back to it. No group is switched while CompoundDepth is not 0. At level 0 the whole
// tree goes to the document.
void CPile::CloseGroup(bool compound)
{
    GroupLevel = std::max(0, GroupLevel - 1);
    if (compound)
        --CompoundDepth;
    if (CompoundDepth == 0 && CurrentGroup && !GroupStack.empty() && GroupRoot) {
        PsGroup* closing = CurrentGroup;
        int found = -1;
        for (int i = static_cast<int>(GroupStack.size()) - 1; i >= 0; --i) {
            if (GroupStack[static_cast<std::size_t>(i)]->m_level < GroupLevel) {
                found = i;
                break;
            }
        }
        if (found >= 0) {
            CurrentGroup = GroupStack[static_cast<std::size_t>(found)];
            GroupStack.resize(static_cast<std::size_t>(found) + 1);
            // MergeChildren stands last because it changes the groups: it may run only when the
            // closing group can be removed afterwards, which takes a parent.
            if (compound && closing != CurrentGroup && closing->Count() > 0 && CurrentGroup->Count() > 0 &&
                closing->Parent() && CurrentGroup->MergeChildren(*closing)) {
                // The closing group's outlines now live in the current one.
                auto inside = [closing](const PsGroup* g) {
                    for (; g; g = g->Parent())
                        if (g == closing)
                            return true;
                    return false;
                };
                // Nothing may point into the closing group once it is removed. Stack entries and
                // CurrentGroup are moved out of it first, and m_lastEmitted, which may name one of
                // its elements, is cleared as well.
                GroupStack.erase(std::remove_if(GroupStack.begin(), GroupStack.end(), inside), GroupStack.end());
                if (inside(CurrentGroup))
                    CurrentGroup = closing->Parent();
                closing->Parent()->RemoveChildGroup(closing);
                m_lastEmitted = nullptr;
            }
        } else {
            CurrentGroup = GroupStack.back();
            GroupStack.pop_back();
        }
    }
    if (GroupLevel == 0)
        EndGroup();
}

// ---------------------------------------------------------------------------
// The program's own EPS: saved states and pictures

bool CPile::OwnStateToken(const std::string& token)
{
    // True means that the token is dealt with. For n and clip only a note is made and the result
    // is false, so the caller still has to handle them. Of the graphics state, these saves keep
    // only the matrix.
    if (token == "g" || token == "gs") {
        if (static_cast<int>(OwnSaves.size()) >= Limits.maxGSave)
            throw PsLimitReached{PsLimit::gsave};
        OwnSaves.push_back({Ctm, token == "g"});
        return true;
    }
    // A picture element clips after a new path; a lettering's fill clips to
    // the letters' outline at once: what it holds is a fill, not a picture.
    if (token == "n" && !OwnSaves.empty()) {
        OwnSaves.back().newPath = true;
        return false;
    }
    // So g n clip leaves the picture flag as it is, while g clip without the n clears it.
    if (token == "clip" && !OwnSaves.empty() && !OwnSaves.back().newPath) {
        OwnSaves.back().picture = false;
        return false;
    }
    if (token == "gr") {
        if (!OwnSaves.empty()) {
            Ctm = OwnSaves.back().matrix;
            OwnSaves.pop_back();
        }
        return true;
    }
    if (token == "translate") {
        OpTranslate();
        return true;
    }
    return false;
}

// The image fills the unit square, as images do in PostScript, and the matrix says where that
// lies. A turned or sheared square is reduced to the upright box around its corners. A box out of
// range, or without width or height in whole units, is refused and counted.
bool CPile::EmitOwnPicture(RasterImage& image)
{
    ElemPictureService* pictures = GetElemPictureService();
    if (!pictures || !image.IsAllocated())
        return false;
    // The unit square's corners under the matrix, in document units.
    double x[4], y[4];
    TransformPoint(0, 0, Ctm, x[0], y[0]);
    TransformPoint(1, 0, Ctm, x[1], y[1]);
    TransformPoint(0, 1, Ctm, x[2], y[2]);
    TransformPoint(1, 1, Ctm, x[3], y[3]);
    // With coordinates held to 1e9 either way, r - l is at most 2e9, which still fits an int. The
    // resolution below divides by it: 300 pixels over 5000 units, half an inch, give 600.
    int l, b, r, t;
    if (!ToUnits(*std::min_element(x, x + 4), l) || !ToUnits(*std::max_element(x, x + 4), r) ||
        !ToUnits(*std::min_element(y, y + 4), b) || !ToUnits(*std::max_element(y, y + 4), t) || l == r || b == t) {
        ++m_refusedNumbers;
        return false;
    }
    // Its resolution is the one that gives it the size it had.
    image.SetResolution(std::max(1, static_cast<int>(std::lround(image.Width() * 10000.0 / (r - l)))),
                        std::max(1, static_cast<int>(std::lround(image.Height() * 10000.0 / (t - b)))));
    SElem* picture = pictures->MakeBitmap(image, View);
    if (!picture)
        return false;
    pictures->SetPlacement(picture, CRect(l, b, r, t));
    EmitToDocument(picture);
    return true;
}

// ---------------------------------------------------------------------------
// Page content of Ghostscript's PostScript and EPS writers

bool CPile::PageContentToken(const std::string& token)
{
    // q and Q have a stack of their own, PageSaves, apart from the gsave stack. It holds matrix,
    // colours, line width and clip but not the path, and unlike OpGRestore a Q leaves open groups
    // alone. A Q without a q changes nothing.
    if (token == "q") {
        if (static_cast<int>(PageSaves.size()) >= Limits.maxGSave)
            throw PsLimitReached{PsLimit::gsave};
        PageSaves.push_back({Ctm, FillColor, StrokeColor, LastColor, LineWidth, Clip});
        return true;
    }
    if (token == "Q") {
        if (!PageSaves.empty()) {
            const PageSave& s = PageSaves.back();
            Ctm = s.matrix;
            FillColor = s.fill;
            StrokeColor = s.stroke;
            LastColor = s.last;
            LineWidth = s.lineWidth;
            Clip = s.clip;
            PageSaves.pop_back();
        }
        return true;
    }
    if (token == "cm") {
        if (Depth() < 6 || !IsNumber(Top(0)) || !IsNumber(Top(5))) {
            ReportError("Error Pile cm\n");
            return true;
        }
        PsMatrix m;
        m.a = TopReal(5);
        m.b = TopReal(4);
        m.c = TopReal(3);
        m.d = TopReal(2);
        m.tx = TopReal(1);
        m.ty = TopReal(0);
        PopTimes(6);
        // The order of the arguments matters, as cm asks for the new matrix to act before the old
        // one: after a scale by 2, a move by 10 has to shift the drawing by 20.
        Ctm = MultiplyMatrix(m, Ctm);
        return true;
    }
    if (token == "re") {
        if (Depth() < 4) {
            ReportError("Error Pile re\n");
            return true;
        }
        const double x = TopReal(3), y = TopReal(2), w = TopReal(1), h = TopReal(0);
        PopTimes(4);
        // 10 20 30 40 re gives the corners 10 20, 40 20, 40 60 and 10 60. They go through the
        // stack to the ordinary path operators, which apply the matrix, count the values and store
        // an earlier subpath.
        const double corners[4][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        for (int i = 0; i < 4; ++i) {
            PushReal(corners[i][0]);
            PushReal(corners[i][1]);
            if (!(i == 0 ? OpMoveTo() : OpLineTo()))
                return true;
        }
        OpClosePath();
        return true;
    }
    if (token == "rg") {
        // With OneColour set, a fill colour also becomes the stroke colour, including the one that
        // the subpath being built carries itself.
        if (OpSetFillRgb() && OneColour)
            StrokeColor = CurrentSubpath.m_strokeColor = FillColor;
        return true;
    }
    if (token == "RG") {
        OpSetStrokeRgb();
        return true;
    }
    return false;
}
