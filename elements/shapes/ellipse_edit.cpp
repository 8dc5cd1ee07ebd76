// EEllipse: conversion into paths (exports, the knife, the eraser, envelope
// distortion) and the node tool's editing (arc handles, resizing).

#include <algorithm>
#include <cmath>
#include <memory>

#include "elements/display_settings.h"
#include "elements/shapes/ellipse.h"
#include "elements/shapes/path_form.h"
#include "elements/shapes/shape_io.h"
#include "geometry/helpers.h"
#include "geometry/scalcul.h"
#include "geometry/settings.h"
#include "path/path.h"
#include "platform/gfx/gdi.h"

using namespace shapes;

// ---------------------------------------------------------------------------
// Conversion into paths

EPath* EEllipse::CloneTransformed(int, int resolution)
{
    CRect b;
    SElem::GetBounds(&b, 0);
    std::vector<CPoint> points;
    Flatten(CRect(ElemLeft(b), ElemBottom(b), ElemRight(b), ElemTop(b)), m_startPoint, m_endPoint,
            static_cast<double>(resolution), points, true);
    return FlattenedOutlinePath(std::move(points));
}

EPath* EEllipse::CloneOutline(int resolution)
{
    // The curves are fitted within BezierFitTolerance of the outline, a
    // length of the drawing: an ellipse whose radius is not a few times that
    // (under a millimetre or so) would come out as one curve. Such an
    // ellipse is fitted enlarged (about its box's lower left corner) until
    // the tolerance is a tenth of its smaller radius, and its curves are
    // brought back to its size.
    constexpr double kSmallRadii = 2.0, kRadiiPerTolerance = 10.0;
    CRect b;
    SElem::GetBounds(&b, 0);
    const int left = ElemLeft(b), bottom = ElemBottom(b);
    const double radius = std::min(ElemRight(b) - left, ElemTop(b) - bottom) / 2.0;
    const double tolerance = BezierFitTolerance;
    const double magnify = radius >= 1 && tolerance > 0 && radius < kSmallRadii * tolerance
                               ? std::ceil(kRadiiPerTolerance * tolerance / radius)
                               : 1.0;
    if (magnify > 1 && magnify <= 10000) {
        auto up = [&](CPoint q) {
            return CPoint(static_cast<int>(std::lround((q.x - static_cast<double>(left)) * magnify)),
                          static_cast<int>(std::lround((q.y - static_cast<double>(bottom)) * magnify)));
        };
        const CPoint corner = up(CPoint(ElemRight(b), ElemTop(b)));
        std::vector<CPoint> points;
        Flatten(CRect(0, 0, corner.x, corner.y), up(m_startPoint), up(m_endPoint), static_cast<double>(resolution),
                points, true);
        EPath* p = FlattenedOutlinePath(std::move(points));
        p->ConvertToBeziers(1);
        for (CPoint& q : p->m_points)
            q = CPoint(left + static_cast<int>(std::lround(q.x / magnify)), bottom + static_cast<int>(std::lround(q.y / magnify)));
        p->RecalcBounds(1);
        return p;
    }
    EPath* p = CloneTransformed(0, resolution);
    p->ConvertToBeziers(1);
    // The refit ends the closed outline on a line of no length; the clean-up
    // takes it away here as reading a saved path would, so that a group
    // holding this outline reopens to the same nodes.
    p->RecalcBounds(1);
    return p;
}

void EEllipse::WriteAI(ElemTextOutput* out, void* window)
{
    std::unique_ptr<EPath> p(PathFormInStyle(this, PathForm::flattened));
    p->WriteAI(out, window);
}

void EEllipse::WriteEPS(ElemTextOutput* out, int flag)
{
    std::unique_ptr<EPath> p(PathFormInStyle(this, PathForm::curves));
    p->WriteEPS(out, flag);
}

int EEllipse::SplitAlongSegment(int x1, int y1, int x2, int y2, std::vector<EPath*>* pathsOut,
                                std::vector<CPoint>* pointsOut)
{
    CRect seg(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    seg.InflateRect(2, 2);
    CRect b;
    SElem::GetBounds(&b, 0);
    if (!RectsMeet(seg, b)) return 0;
    std::unique_ptr<EPath> p(CloneTransformed(0, 100));
    p->ConvertToBeziers(1);
    p->CopyStyleFrom(this);
    return p->SplitAlongSegment(x1, y1, x2, y2, pathsOut, pointsOut);
}

int EEllipse::CutByRect(std::list<SElem*>* out, int left, int bottom, int right, int top)
{
    if (out) out->clear();
    CRect r = ElemRect(left, bottom, right, top);
    r.NormalizeRect();
    CRect b;
    SElem::GetBounds(&b, 0);
    if (!RectsMeet(r, b)) return 0;
    // Left and bottom inside, right and top outside.
    auto inside = [&](CPoint p) { return r.PtInRect(p); };
    const bool s = inside(m_startPoint), e = inside(m_endPoint);
    if (s && e) return 1;
    if (!s && !e) return 0;
    auto* c = static_cast<EEllipse*>(Clone());
    if (s)
        c->m_startPoint = m_endPoint;
    else
        c->m_endPoint = m_startPoint;
    if (out)
        out->push_back(c);
    else
        delete c;
    return 1;
}

// ---------------------------------------------------------------------------
// Envelope distortion

void EEllipse::BeginDistortion(int bezier, int, int)
{
    m_distortionResults.push_back(Clone());
    std::unique_ptr<EPath> p(PathFormInStyle(this, PathForm::flattened));
    if (bezier) p->ConvertToBeziers(1);
    p->Select(1);
    CRect b;
    SElem::GetBounds(&b, 0);
    p->SetBounds(b);
    p->RecalcBounds(1);
    m_distortionSources.push_back(p->Clone());
    m_distortionWork.push_back(p->Clone());
    ClearBounds();
}

void EEllipse::ApplyDistortion(ElemDistortionGrid* grid, int)
{
    if (!grid) return;
    auto work = m_distortionWork.begin();
    for (auto it = m_distortionSources.begin(); it != m_distortionSources.end() && work != m_distortionWork.end();
         ++it, ++work) {
        auto* target = dynamic_cast<EPath*>(*it);
        auto* source = dynamic_cast<EPath*>(*work);
        if (!target || !source) continue;
        for (std::size_t i = 0; i < source->m_points.size(); ++i) {
            const CPoint p = source->m_points[i];
            const int box = grid->FindBox(p.x, p.y);
            CPoint w;
            grid->WarpPoint(box, p.x, p.y, &w);
            if (i < target->m_points.size()) target->m_points[i] = w;
        }
        target->RecalcBounds(1);
    }
}

void EEllipse::RestoreDistortionSource(int)
{
    if (m_distortionSources.empty()) return;
    ElemDocument* doc = GetActiveElemDocument();
    SElem* clone = m_distortionSources.front()->Clone();
    if (doc && clone) {
        doc->AddElementToDocument(clone, false);
        m_erased = 1;
    } else {
        delete clone;
    }
    ClearDistortionLists(1);
}

void EEllipse::ResetDistortion()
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
// Arc handles

int EEllipse::HitArcHandle(ElemView* view, int x, int y)
{
    if (!view) return 0;
    const int d = HandleSize < 4 ? 2 : HandleSize / 2;
    auto hit = [&](CPoint doc) {
        const CPoint s = view->DocToDev(doc.x, doc.y);
        return CRect(s.x - d, s.y - d, s.x + d, s.y + d).PtInRect(CPoint(x, y));
    };
    if (hit(m_startPoint)) return 1;
    if (hit(m_endPoint)) return 2;
    return 0;
}

namespace {

// The point of the outline of the ellipse in a rectangle (element units,
// normalised) at the scaled angle phi, each coordinate to the nearest unit,
// about the exact middle: a middle cut down to a whole unit, or units cut
// towards nought, would set the point up to a unit off the outline, towards
// nought, so on the other side of it where the page's coordinates are
// negative.
CPoint OutlinePointAt(double left, double bottom, double right, double top, double phi)
{
    const double mx = (left + right) / 2, my = (bottom + top) / 2;
    const double a = (right - left) / 2, h = (top - bottom) / 2;
    return CPoint(static_cast<int>(std::lround(mx + std::cos(phi) * a)),
                  static_cast<int>(std::lround(my + std::sin(phi) * h)));
}

// The scaled angle of a point about the exact middle of a rectangle.
double OutlineAngleOf(const CRect& b, CPoint q)
{
    const double mx = (ElemLeft(b) + static_cast<double>(ElemRight(b))) / 2;
    const double my = (ElemBottom(b) + static_cast<double>(ElemTop(b))) / 2;
    const double a = (ElemRight(b) - static_cast<double>(ElemLeft(b))) / 2;
    const double h = (ElemTop(b) - static_cast<double>(ElemBottom(b))) / 2;
    return SCalcul::GetAngleScaled(mx, my, q.x, q.y, a, h);
}

}  // namespace

void EEllipse::SetHandlePoint(ElemView* view, CPoint p, int which)
{
    const CPoint q = view ? view->DevToDocPoint(p.x, p.y) : p;
    CRect b;
    SElem::GetBounds(&b, 0);
    const CPoint np = OutlinePointAt(ElemLeft(b), ElemBottom(b), ElemRight(b), ElemTop(b), OutlineAngleOf(b, q));
    if (which == 1)
        m_startPoint = np;
    else if (which == 2)
        m_endPoint = np;
}

namespace {

// The ellipse as the feedback of a drag, in XOR: its outline only, solid
// and one pixel wide, as the tools' rubber bands, whatever its pen and its
// fill. Filled, a pie would cover the drawing and its outline, drawn over
// its own fill, would vanish; zoomed in, the pen would be a wide ring.
void DrawOutlineBand(EEllipse& e, ElemView* view, CDC* dc, const CRect& clip)
{
    const LOGPEN pen = e.m_pen;
    const LOGBRUSH brush = e.m_brush;
    const int fillMode = e.m_fillMode;
    e.m_pen.lopnStyle = PS_SOLID;
    e.m_pen.lopnWidth.x = 0;
    e.m_brush.lbStyle = BS_HOLLOW;
    e.m_fillMode = 0;
    e.Draw(view, dc, clip.left, clip.top, clip.right, clip.bottom, R2_NOTXORPEN);
    e.m_pen = pen;
    e.m_brush = brush;
    e.m_fillMode = fillMode;
}

}  // namespace

void EEllipse::BeginDragHandle(ElemView* view, CDC* dc, CPoint p, int which)
{
    // No band is on screen yet: rubbing out one of the ellipse as it was
    // would leave its outline drawn in XOR under the pie's, and where the
    // two meet, about the start, the pie's band would be rubbed out.
    SetHandlePoint(view, p, which);
    CRect b;
    GetBounds(&b, 1);
    DrawOutlineBand(*this, view, dc, b);
}

void EEllipse::DragHandle(ElemView* view, CDC* dc, CPoint p, int which)
{
    CRect b;
    GetBounds(&b, 1);
    DrawOutlineBand(*this, view, dc, b);
    SetHandlePoint(view, p, which);
    GetBounds(&b, 1);
    DrawOutlineBand(*this, view, dc, b);
}

void EEllipse::EndDrag(ElemView* view, CPoint p, int which)
{
    SetHandlePoint(view, p, which);
    if (SCalcul::Distance(m_startPoint.x, m_startPoint.y, m_endPoint.x, m_endPoint.y) < 100.0)
        m_startPoint = m_endPoint;
    if (!view) return;
    CRect b;
    GetBounds(&b, 1);
    CRect d = DeviceRect(view, b);
    view->InvalidateArea(&d, 1);
}

void EEllipse::CancelDragHandle(ElemView* view, CDC* dc, CPoint start, CPoint end)
{
    CRect b;
    GetBounds(&b, 1);
    DrawOutlineBand(*this, view, dc, b);
    m_startPoint = start;
    m_endPoint = end;
    if (!view) return;
    GetBounds(&b, 1);
    CRect d = DeviceRect(view, b);
    view->InvalidateArea(&d, 1);
}

// ---------------------------------------------------------------------------
// Resizing by dragging the outline

void EEllipse::ResizeToPoint(ElemView* view, int x, int y)
{
    const CPoint q = view ? view->DevToDocPoint(x, y) : CPoint(x, y);
    CRect b;
    SElem::GetBounds(&b, 0);
    const double mx = (ElemLeft(b) + static_cast<double>(ElemRight(b))) / 2;
    const double my = (ElemBottom(b) + static_cast<double>(ElemTop(b))) / 2;
    const double d0 = std::hypot(m_dragAnchor.x - mx, m_dragAnchor.y - my);
    const double d1 = std::hypot(q.x - mx, q.y - my);
    // A drag that starts on the centre gives no ratio: nothing changes.
    if (d0 == 0.0) return;
    const double m = d1 / d0;
    if (m == 1.0) return;
    // About the same middle, each side to the nearest unit; the start and
    // the end keep their angles on the outline.
    const double A = (ElemRight(b) - ElemLeft(b)) * m / 2, H = (ElemTop(b) - ElemBottom(b)) * m / 2;
    const double start = OutlineAngleOf(b, m_startPoint), end = OutlineAngleOf(b, m_endPoint);
    const bool whole = IsWhole();
    const double left = std::lround(mx - A), bottom = std::lround(my - H);
    const double right = std::lround(mx + A), top = std::lround(my + H);
    SetBounds(ElemRect(static_cast<int>(left), static_cast<int>(bottom), static_cast<int>(right),
                       static_cast<int>(top)));
    m_startPoint = OutlinePointAt(left, bottom, right, top, start);
    m_endPoint = whole ? m_startPoint : OutlinePointAt(left, bottom, right, top, end);
}

void EEllipse::DrawNodeDrag(ElemView* view, CDC* dc, int, int, int x, int y)
{
    const CRect savedBounds = m_bounds;
    const CPoint s = m_startPoint, e = m_endPoint;
    if (m_dragAnchor == CPoint(0, 0)) {
        m_dragAnchor = view ? view->DevToDocPoint(x, y) : CPoint(x, y);
    }
    ResizeToPoint(view, x, y);
    if (view && dc) {
        DrawOutlineBand(*this, view, dc, view->VisibleDeviceArea());
    }
    m_bounds = savedBounds;
    m_startPoint = s;
    m_endPoint = e;
}

void EEllipse::DropNode(ElemView* view, int x, int y, int, int)
{
    CRect r1;
    GetBounds(&r1, 1);
    ResizeToPoint(view, x, y);
    CRect r2;
    GetBounds(&r2, 1);
    if (view) {
        CRect d = DeviceRect(view, UnionRects(r1, r2));
        d.InflateRect(10, 10);
        view->InvalidateArea(&d, 1);
    }
    m_dragAnchor = CPoint(0, 0);
}
