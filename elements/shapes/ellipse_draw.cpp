// EEllipse: drawing on screen, for the image export and the printer, the
// construction handles, the direction mark, the transformation feedback and
// the raster output.

#include <algorithm>
#include <cmath>
#include <memory>

#include "elements/display_settings.h"
#include "elements/shapes/ellipse.h"
#include "elements/shapes/oval_render.h"
#include "elements/shapes/shape_draw_util.h"
#include "elements/shapes/shape_io.h"
#include "geometry/helpers.h"
#include "geometry/matrice.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/graphics.h"

using namespace shapes;

void EEllipse::Draw(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int rop)
{
    if (!view || !dc) return;
    SelectPenBrush(view, dc, 1);
    dc->SetROP2(rop);
    CPoint S = view->DocToDev(m_startPoint.x, m_startPoint.y);
    CPoint E = view->DocToDev(m_endPoint.x, m_endPoint.y);
    const double limit = view->DeviceCoordinateLimit();
    // If either arc point reaches the view's coordinate limit, the shape is drawn as flattened
    // contours and the GDI curve calls are avoided.
    const bool large = std::fabs(static_cast<double>(S.x)) >= limit || std::fabs(static_cast<double>(S.y)) >= limit ||
                       std::fabs(static_cast<double>(E.x)) >= limit || std::fabs(static_cast<double>(E.y)) >= limit;
    CRect R = DeviceRect(view, m_bounds);
    WidenToTwoPixels(R);
    CRect b;
    SElem::GetBounds(&b, 0);

    std::vector<CPoint> pts;
    auto flatten = [&] {
        // The outline is computed on first need and then shared by the branches below, so a pass
        // that draws it twice flattens it once.
        if (pts.empty()) Flatten(R, S, E, 20.0, pts);
    };
    if (large) {
        flatten();
        DrawContours(view, dc, pts, {static_cast<int>(pts.size())});
    } else {
        if (!WireframeMode) BeginGradientClip(dc);
        if (IsFilled() && m_fillMode != 1) {
            CPoint s = S, e = E;
            // GDI's Pie runs counterclockwise from its first point to its second by default.
            // Direction 0 turns the other way, and exchanging the ends yields that sector.
            if (m_direction == 0) std::swap(s, e);
            if (IsWhole()) {
                // Under R2_NOTXORPEN a second identical drawing must erase the first. A single GDI
                // call does so; GDI+ ignores the raster operation, so it is kept for normal
                // drawing.
                if (rop == R2_NOTXORPEN) {
                    dc->Ellipse(R.left, R.top, R.right, R.bottom);
                } else {
                    FillHatchOnPage(dc, [&R](CDC* d) { d->Ellipse(R.left, R.top, R.right, R.bottom); });
                    DrawEllipseGdiPlus(this, view, dc, b);
                }
            } else {
                dc->Pie(R.left, R.top, R.right, R.bottom, s.x, s.y, e.x, e.y);
            }
        } else if (rop == R2_NOTXORPEN || m_fillMode == 1) {
            flatten();
            DrawPointArray(pts, dc, left, top, right, bottom);
        } else if (IsWhole()) {
            DrawEllipseGdiPlus(this, view, dc, b);
        } else {
            flatten();
            DrawPointArray(pts, dc, left, top, right, bottom);
        }
        EndGradientClip(dc, view, 0, 0, 0, 0);
        // In fill mode 1 the outline is drawn once more after the gradient clip has ended, so that
        // the gradient does not cover it.
        if (m_fillMode == 1 && !WireframeMode) {
            flatten();
            DrawPointArray(pts, dc, left, top, right, bottom);
        }
        if (GetPenStyle() >= 7) {
            const double sx = view->DocUnitsPerPixel();
            // The perimeter of the box in pixels, divided by 40, sets how finely the path copy is
            // divided. At 10 units per pixel a box of 10000 x 5000 gives 2 x 15000 / 10 / 40 = 75.
            // The clamp keeps small shapes at 5 or more and large ones at 100 or less.
            double n = sx > 0 ? 2.0 * ((ElemRight(b) - ElemLeft(b)) + (ElemTop(b) - ElemBottom(b))) / sx / 40.0 : 5.0;
            n = std::clamp(n, 5.0, 100.0);
            // Pen styles from 7 up are drawn by a temporary path that carries this element's pen;
            // the unique_ptr deletes it at the end of the block.
            std::unique_ptr<EPath> copy(CloneTransformed(1, static_cast<int>(n)));
            copy->m_pen = m_pen;
            // The outline only: the fill is drawn already.
            copy->m_brush.lbStyle = BS_HOLLOW;
            copy->Draw(view, dc, left, top, right, bottom, rop);
        }
    }
    ReleasePenBrush(dc);
    DrawXor(view, dc, R2_COPYPEN);
    DrawDirectionMarks(view, dc);
    EShape::Draw(view, dc, left, top, right, bottom, rop);
}

void EEllipse::DrawForExport(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int rop)
{
    if (!dc) return;
    const UINT savedStyle = m_brush.lbStyle;
    // The member brush itself is changed for the duration of the call, and the last line puts it
    // back. A return added in between would leave the element hollow.
    if (m_fillMode == 1) m_brush.lbStyle = BS_HOLLOW;
    SelectPenBrush(view, dc, 1);
    const int oldRop = dc->SetROP2(rop);
    // An export unit is ten document units, and integer division drops the rest: 1239 becomes 123.
    CPoint S(m_startPoint.x / 10, m_startPoint.y / 10), E(m_endPoint.x / 10, m_endPoint.y / 10);
    CRect r(ElemLeft(m_bounds) / 10, ElemBottom(m_bounds) / 10, ElemRight(m_bounds) / 10, ElemTop(m_bounds) / 10);
    r.NormalizeRect();
    WidenToTwoPixels(r);
    BeginGradientClip(dc);
    std::vector<CPoint> pts;
    if (!IsFilled() || m_fillMode == 1 || WireframeMode) {
        // Export units have y up, so the last argument asks Flatten for the page-space turn.
        Flatten(r, S, E, 20.0, pts, true);
        DrawPointArray(pts, dc, left, top, right, bottom);
    } else if (IsWhole()) {
        dc->Ellipse(r.left, r.top, r.right, r.bottom);
    } else {
        // The sector as a polygon in export units (y up), as on screen.
        Flatten(r, S, E, 20.0, pts, true);
        dc->Polygon(pts.data(), static_cast<int>(pts.size()));
    }
    EndGradientClipForExport(dc, view);
    if (m_fillMode == 1 && !WireframeMode) {
        // In fill mode 1 the outline is already in pts from the branch above; the test avoids a
        // second flattening.
        if (pts.empty()) Flatten(r, S, E, 20.0, pts, true);
        DrawPointArray(pts, dc, left, top, right, bottom);
    }
    dc->SetROP2(oldRop);
    ReleasePenBrush(dc);
    EShape::Draw(view, dc, left, top, right, bottom, rop);
    if (m_fillMode == 1) m_brush.lbStyle = savedStyle;
}

void EEllipse::DrawPrintable(CDC* dc, double scale, CRect)
{
    if (!dc || scale == 0.0) return;
    // The scale is a divisor, which is why zero is turned away above: at scale 4, 1000 document
    // units become 250 printer units.
    auto sc = [scale](int v) { return SCalcul::Round(v / scale); };
    CRect b;
    SElem::GetBounds(&b, 0);
    CRect r(sc(ElemLeft(b)), sc(ElemBottom(b)), sc(ElemRight(b)), sc(ElemTop(b)));
    const CPoint S(sc(m_startPoint.x), sc(m_startPoint.y)), E(sc(m_endPoint.x), sc(m_endPoint.y));
    CreatePen(dc, 1000 * scale);
    BeginGradientClip(dc);
    std::vector<CPoint> pts;
    // Flatten gets a normalized copy, while r keeps the corner order of the bounds for Ellipse and
    // as the default gradient area.
    CRect fr = r;
    fr.NormalizeRect();
    if (IsFilled() && m_fillMode != 1) {
        if (IsWhole()) {
            dc->Ellipse(r.left, r.top, r.right, r.bottom);
        } else {
            Flatten(fr, S, E, 20.0, pts, true);
            dc->Polygon(pts.data(), static_cast<int>(pts.size()));
        }
    } else {
        Flatten(fr, S, E, 20.0, pts, true);
        dc->Polyline(pts.data(), static_cast<int>(pts.size()));
    }
    // The gradient spans the element's own gradient rectangle if it has one, otherwise the bounds.
    CRect g = r;
    if (m_ownGradientRect)
        g = CRect(sc(ElemLeft(m_gradientRect)), sc(ElemBottom(m_gradientRect)), sc(ElemRight(m_gradientRect)),
                  sc(ElemTop(m_gradientRect)));
    FillGradientInClip(dc, g);
    if (m_fillMode == 1) {
        if (pts.empty()) Flatten(fr, S, E, 20.0, pts, true);
        // Drawn a second time on purpose, since the gradient has just been laid over the first
        // outline.
        dc->Polyline(pts.data(), static_cast<int>(pts.size()));
    }
    ReleasePenBrush(dc);
}

void EEllipse::DrawXor(ElemView* view, CDC* dc, int rop)
{
    if (!view || !dc) return;
    // Handles need ConstructionDisplay switched on, and either a selected element or tool 2 in
    // use.
    if (!((m_selected || g_currentToolId == 2) && ConstructionDisplay)) return;
    const int old = dc->SetROP2(rop);
    CRect b;
    SElem::GetBounds(&b, 0);
    DrawRoundHandle(view, dc, CenterX(b), CenterY(b));
    // On a whole ellipse both points coincide. Drawing both squares with an XOR operation would
    // make them cancel out, so just the end point gets one.
    if (!IsWhole()) DrawSquareHandle(view, dc, m_startPoint.x, m_startPoint.y, 0, 0);
    DrawSquareHandle(view, dc, m_endPoint.x, m_endPoint.y, 0, 0);
    dc->SetROP2(old);
}

void EEllipse::DrawDirectionMarks(ElemView* view, CDC* dc)
{
    if (!ShowDirections || !view || !dc) return;
    CRect b;
    SElem::GetBounds(&b, 0);
    std::vector<CPoint> pts;
    // The outline is taken in document units, hence the page-space turn. Its first two points give
    // the place and heading of the mark.
    Flatten(b, m_startPoint, m_endPoint, 100.0, pts, true);
    if (pts.size() >= 2) DrawDirectionMark(view, dc, pts[0], pts[1]);
}

void EEllipse::DrawTransformPreview(CDC* dc, const Matrice* matrix, int, int, int, int)
{
    ElemView* view = ActiveElemView;
    if (!dc || !matrix || !view) return;
    auto map = [&](CPoint p) {
        const CPoint d = MapThrough(*matrix, p);
        return view->DocToDev(d.x, d.y);
    };
    CRect b;
    SElem::GetBounds(&b, 0);
    // Only two opposite corners go through the matrix, so the preview stays parallel to the axes
    // under a rotation as well. Normalizing puts the sides in order when the matrix flips them.
    const CPoint a = map(CPoint(ElemLeft(b), ElemBottom(b))), c = map(CPoint(ElemRight(b), ElemTop(b)));
    CRect r(a.x, a.y, c.x, c.y);
    r.NormalizeRect();
    WidenToTwoPixels(r);
    CPoint s = map(m_startPoint), e = map(m_endPoint);
    // The same exchange as in Draw, to suit the turn of GDI's Pie.
    if (m_direction == 0) std::swap(s, e);
    if (IsWhole())
        dc->Ellipse(r.left, r.top, r.right, r.bottom);
    else
        dc->Pie(r.left, r.top, r.right, r.bottom, s.x, s.y, e.x, e.y);
}

BOOL EEllipse::RenderToBitmap(RasterImage* bitmap, COLORREF color, int left, int top, int right, int bottom,
                              int bmpLeft, int bmpTop, int bmpRight, int bmpBottom, int mx, int my, BOOL filter,
                              ElemView* view)
{
    auto outline = [this](const CRect& r, CPoint s, CPoint e, std::vector<CPoint>& out, bool device) {
        // The callback says whether it works in device units, while Flatten asks for page space,
        // so the flag is inverted.
        Flatten(r, s, e, 20.0, out, !device);
    };
    return RenderOvalSilhouette(this, m_startPoint, m_endPoint, outline, bitmap, color, left, top, right, bottom,
                                bmpLeft, bmpTop, bmpRight, bmpBottom, mx, my, filter, view);
}

BOOL EEllipse::DrawInBitmapDC(SRenderRecord record)
{
    // The shape is drawn from the points of a temporary path, which p deletes after the call has
    // returned.
    std::unique_ptr<EPath> p(CloneTransformed(0, 100));
    return DrawOvalInBitmap(this, record, p->m_points, true, 5);
}
