// ECircle: conversion into paths, the knife, envelope distortion and the
// node tool's radius dragging.

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "elements/shapes/circle.h"
#include "elements/shapes/path_form.h"
#include "elements/shapes/shape_io.h"
#include "geometry/helpers.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/gfx/gdi.h"
#include "platform/exceptions.h"

using namespace shapes;

// Turns the circle into paths, cuts it with a straight line, warps it in an envelope and changes
// its radius from the mouse. Paths come as a flattened outline, as four curves or as arcs closed
// by a chord. A distortion begins by filling three lists, then warps points from one list into
// another, and ends with the result placed in the document or the snapshot restored; both endings
// clear the lists. Radius dragging previews and commits through one routine, and only the preview
// puts the old state back.
EPath* ECircle::CloneTransformed(int, int resolution)
{
    CRect b;
    SElem::GetBounds(&b, 0);
    std::vector<CPoint> points;
    Flatten(CRect(ElemLeft(b), ElemBottom(b), ElemRight(b), ElemTop(b)), m_startPoint, m_endPoint,
            static_cast<double>(resolution), points, true);
    return FlattenedOutlinePath(std::move(points));
}

EPath* BuildBezierCircle(EShape* shape)
{
    const double R = 10000.0 / 2;
    // The usual handle length for a quarter circle, about 0.5523 of the radius: kR becomes 2761
    // for r = 5000. The thirteen points are one start and three for each of the four curves, about
    // the origin.
    const double k = (std::sqrt(2.0) - 1.0) * 4.0 / 3.0;
    const int r = static_cast<int>(R), kR = static_cast<int>(k * R);
    auto* p = new EPath();
    p->m_kinds = {kNodeMove, kNodeBezier, kNodeBezier, kNodeBezier, kNodeBezier};
    p->m_points = {CPoint(0, r),          CPoint(kR, r),   CPoint(r, kR),   CPoint(r, 0),
                   CPoint(r, -kR),        CPoint(kR, -r),  CPoint(0, -r),   CPoint(-kR, -r),
                   CPoint(-r, -kR),       CPoint(-r, 0),   CPoint(-r, kR),  CPoint(-kR, r),
                   CPoint(0, r)};
    p->m_closed = 1;
    p->RecalcBounds(1);
    CRect b;
    shape->SElem::GetBounds(&b, 0);
    // The half width is a whole number before the division: a box 3001 wide gives 1500 / 5000.0 =
    // 0.3, used for both axes.
    const double f = ((ElemRight(b) - ElemLeft(b)) / 2) / 5000.0;
    p->SetScaledBounds(ElemLeft(b), ElemBottom(b), ElemRight(b), ElemTop(b), f, f, 0);
    // The box of the curves as drawn, the one the path has again when it is
    // read back from a file: the circle's own box can be a unit wider.
    p->RecalcBounds(0);
    return p;
}

EPath* ECircle::CloneOutline(int) { return BuildBezierCircle(this); }

void ECircle::WriteAI(ElemTextOutput* out, void* window)
{
    std::unique_ptr<EPath> p(PathFormInStyle(this, PathForm::flattened));
    p->WriteAI(out, window);
}

void ECircle::WriteEPS(ElemTextOutput* out, int flag)
{
    std::unique_ptr<EPath> p(PathFormInStyle(this, PathForm::curves));
    p->WriteEPS(out, flag);
}

int ECircle::SplitAlongSegment(int x1, int y1, int x2, int y2, std::vector<EPath*>* pathsOut,
                               std::vector<CPoint>*)
{
    CRect seg(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    // A level or upright segment has a box without height or width; two units on each side give it
    // an area that can meet the circle's box.
    seg.InflateRect(2, 2);
    CRect b;
    SElem::GetBounds(&b, 0);
    if (!RectsMeet(seg, b)) return 0;
    const int cx = CenterX(b), cy = CenterY(b);
    const double R = (ElemRight(b) - ElemLeft(b)) / 2;
    const CPoint P(static_cast<int>(cx - R), cy);
    double ax = 0, ay = 0, bx = 0, by = 0;
    // The arc starts and ends at the leftmost point P, so it is the full circle. A segment that
    // stops inside crosses it only once and cuts nothing.
    if (SCalcul::IntersectArcSegment(P.x, P.y, cx, cy, 1, P.x, P.y, x1, y1, x2, y2, &ax, &ay, &bx, &by) != 2)
        return 0;
    const CPoint A(static_cast<int>(ax), static_cast<int>(ay)), B(static_cast<int>(bx), static_cast<int>(by));
    auto piece = [&](CPoint from, CPoint to) {
        EPath* p = MakePath({kNodeMove, kNodeArc, kNodeLine},
                            {from, CPoint(cx, cy), CPoint(1, 0), to, from}, 1);
        p->CopyStyleFrom(this);
        return p;
    };
    if (pathsOut) {
        // Both arcs run the same way round, from A to B and from B to A, so together they make up
        // the outline; each piece closes along the chord. The new paths pass to the caller.
        pathsOut->push_back(piece(A, B));
        pathsOut->push_back(piece(B, A));
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Envelope distortion

void ECircle::BeginDistortion(int bezier, int, int)
{
    // ResetDistortion restores the circle from this copy, taken before ClearBounds empties the
    // box.
    m_distortionResults.push_back(Clone());
    std::unique_ptr<EPath> p(PathFormInStyle(this, PathForm::flattened));
    if (bezier) p->ConvertToBeziers(1);
    p->Select(1);
    CRect b;
    SElem::GetBounds(&b, 0);
    p->SetBounds(b);
    p->RecalcBounds(1);
    // Two equal copies, because ApplyDistortion pairs their points by index: it reads the work
    // list and overwrites the source list.
    m_distortionSources.push_back(p->Clone());
    m_distortionWork.push_back(p->Clone());
    ClearBounds();
}

void ECircle::ApplyDistortion(ElemDistortionGrid* grid, int)
{
    if (!grid) return;
    // The lists are walked in step, so with a shorter source list the walk would run past its end.
    if (m_distortionSources.size() < m_distortionWork.size())
        throw CInvalidArgException();
    auto target = m_distortionSources.begin();
    for (SElem* w : m_distortionWork) {
        auto* source = dynamic_cast<EPath*>(w);
        auto* dest = dynamic_cast<EPath*>(*target);
        ++target;
        if (!source || !dest) continue;
        for (std::size_t i = 0; i < source->m_points.size(); ++i) {
            // The work list stays unwarped, so each pass starts from the original shape and passes
            // do not add up.
            const CPoint p = source->m_points[i];
            CPoint warped;
            grid->WarpPoint(grid->FindBox(p.x, p.y), p.x, p.y, &warped);
            if (i < dest->m_points.size()) dest->m_points[i] = warped;
        }
        dest->RecalcBounds(1);
    }
}

void ECircle::RestoreDistortionSource(int)
{
    if (m_distortionSources.empty()) throw CInvalidArgException();
    ElemDocument* doc = GetActiveElemDocument();
    SElem* clone = m_distortionSources.front()->Clone();
    if (doc && clone)
        doc->AddElementToDocument(clone, false);
    else
        delete clone;
    m_erased = 1;
    ClearDistortionLists(1);
}

void ECircle::ResetDistortion()
{
    SElem* last = nullptr;
    for (SElem* e : m_distortionResults) {
        CopyFrom(e);
        last = e;
    }
    if (last) {
        CRect b;
        last->GetBounds(&b, 0);
        m_bounds = b;
    }
    ClearDistortionLists(1);
}

// ---------------------------------------------------------------------------
// Radius dragging

BOOL ECircle::NodeOperation(ElemView* view, int x, int y, CRect)
{
    if (!view) return 0;
    const CRect d = view->DocToDevRect(ElemLeft(m_bounds), ElemBottom(m_bounds), ElemRight(m_bounds),
                                       ElemTop(m_bounds));
    return IsNearEllipseOutline(x, y, d.left, d.top, d.right, d.bottom);
}

void ECircle::SetRadiusThroughPoint(ElemView* view, int x, int y)
{
    if (!view) return;
    CRect b;
    SElem::GetBounds(&b, 0);
    // About the exact middle: a middle cut down to a whole unit, and a
    // radius and points cut towards nought, would move the circle and its
    // start up to a unit off, the other way where the page's coordinates
    // are negative. The diameter goes to the nearest unit; the box keeps the
    // middle, or comes half a unit above it when it cannot.
    const double mx = (ElemLeft(b) + static_cast<double>(ElemRight(b))) / 2;
    const double my = (ElemBottom(b) + static_cast<double>(ElemTop(b))) / 2;
    const CPoint q = view->DevToDocPoint(x, y);
    const double R = std::hypot(q.x - mx, q.y - my);
    const int d = static_cast<int>(std::lround(2 * R));
    // Rounding with floor sends halves upwards on both sides of nought, where lround would send
    // -10.5 to -11. With a middle of 50.5, d = 79 gives a left edge of 11 and keeps the middle; d
    // = 80 gives 11 too, and a middle of 51.
    const int left = static_cast<int>(std::floor(mx - d / 2.0 + 0.5));
    const int bottom = static_cast<int>(std::floor(my - d / 2.0 + 0.5));
    SetBounds(ElemRect(left, bottom, left + d, bottom + d));
    // The start and the end keep their angles, on the new outline to the
    // nearest unit.
    const double nmx = left + d / 2.0, nmy = bottom + d / 2.0, r = d / 2.0;
    // The angle is taken about the old middle and the point set about the new one. In a box from 0
    // to 100, a start at (100, 50) goes to (80, 50) when d becomes 60.
    auto place = [&](CPoint p) {
        const double a = SCalcul::GetAngle(mx, my, p.x, p.y);
        return CPoint(static_cast<int>(std::lround(nmx + std::cos(a) * r)),
                      static_cast<int>(std::lround(nmy + std::sin(a) * r)));
    };
    m_startPoint = place(m_startPoint);
    m_endPoint = place(m_endPoint);
}

// Takes the new radius just long enough to draw it, then puts back the box and both points. With
// R2_NOTXORPEN a second drawing at the same place erases the first.
void ECircle::DrawNodeDrag(ElemView* view, CDC* dc, int, int, int x, int y)
{
    const CRect saved = m_bounds;
    const CPoint s = m_startPoint, e = m_endPoint;
    SetRadiusThroughPoint(view, x, y);
    if (view && dc) {
        const CRect vis = view->VisibleDeviceArea();
        Draw(view, dc, vis.left, vis.top, vis.right, vis.bottom, R2_NOTXORPEN);
    }
    m_bounds = saved;
    m_startPoint = s;
    m_endPoint = e;
}

void ECircle::DropNode(ElemView* view, int x, int y, int, int)
{
    CRect before;
    SElem::GetBounds(&before, 0);
    SetRadiusThroughPoint(view, x, y);
    CRect after;
    GetBounds(&after, 1);
    if (!view) return;
    CRect d = DeviceRect(view, UnionRects(before, after));
    d.InflateRect(10, 10);
    view->InvalidateArea(&d, 1);
}
