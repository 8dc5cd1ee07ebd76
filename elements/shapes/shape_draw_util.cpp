/*
 * Draws shape geometry on a device. An ellipse is either mapped to pixels first or handed over in
 * document units with its matrix, and in both cases the shape does the painting through its own
 * DrawGdiPlus. Points mapped through a Matrice take a separate route that shares no state with the
 * drawing.
 */
#include "elements/shapes/shape_draw_util.h"

#include <cmath>

#include "elements/services.h"
#include "path/path.h"
#include "geometry/matrice.h"
#include "geometry/scalcul.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/graphics.h"

namespace shapes {

// Expects a normalised rectangle: width 0 becomes 2 and width 1 becomes 3, but a negative width
// can stay below 2.
void WidenToTwoPixels(CRect& r)
{
    if (r.Width() < 2) r.InflateRect(1, 0);
    if (r.Height() < 2) r.InflateRect(0, 1);
}

void DrawEllipseGdiPlus(EShape* shape, ElemView* view, CDC* dc, const CRect& b)
{
    double m[6];
    view->DocToDevAffine(m);
    gdiplus::Graphics g(dc);
    gdiplus::GraphicsPath gp;
    // Rotation, shear or unequal scales rule out the direct route, because only one scale, the
    // size of m[0], is handed to the shape. Signs may differ, so 0.5 and -0.5 qualify.
    const bool uniform = m[1] == 0.0 && m[2] == 0.0 && m[0] != 0.0 &&
                         std::fabs(std::fabs(m[0]) - std::fabs(m[3])) <= 1e-9 * std::fabs(m[0]);
    const double l = ElemLeft(b), bo = ElemBottom(b), w = ElemRight(b) - l, h = ElemTop(b) - bo;
    if (uniform) {
        // Mapped to pixels first and stroked at device size: the same outline
        // at a fraction of the cost.
        double x0 = m[0] * l + m[4], x1 = m[0] * (l + w) + m[4];
        double y0 = m[3] * bo + m[5], y1 = m[3] * (bo + h) + m[5];
        // A negative scale reverses the corners: bottom 20 and height 40 with scale -0.5 and
        // offset 100 give y0 = 90 and y1 = 70, swapped to keep the height positive.
        if (x1 < x0) std::swap(x0, x1);
        if (y1 < y0) std::swap(y0, y1);
        gp.AddEllipse(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0),
                      static_cast<float>(y1 - y0));
        const gdiplus::Matrix identity;
        shape->DrawGdiPlus(view, dc, 1, &g, &gp, nullptr, &identity, std::fabs(m[0]));
        return;
    }
    gp.AddEllipse(static_cast<float>(l), static_cast<float>(bo), static_cast<float>(w), static_cast<float>(h));
    const gdiplus::Matrix matrix(static_cast<float>(m[0]), static_cast<float>(m[1]), static_cast<float>(m[2]),
                                 static_cast<float>(m[3]), static_cast<float>(m[4]), static_cast<float>(m[5]));
    shape->DrawGdiPlus(view, dc, 1, &g, &gp, nullptr, &matrix);
}

void DrawDirectionMark(ElemView* view, CDC* dc, CPoint from, CPoint to)
{
    // The same arrow as the paths' own.
    EPath::DrawDirectionMark(view, dc, from.x, from.y, to.x, to.y);
}

CPoint MapThrough(const Matrice& m, CPoint p)
{
    double x = p.x, y = p.y;
    MapThroughD(m, x, y);
    return CPoint(static_cast<int>(x), static_cast<int>(y));
}

void MapThroughD(const Matrice& m, double& x, double& y)
{
    // Both results are computed before either is stored, since each row needs the old x and y.
    const double nx = m.m00 * x + m.m01 * y + m.m02;
    const double ny = m.m10 * x + m.m11 * y + m.m12;
    x = nx;
    y = ny;
}

}  // namespace shapes
