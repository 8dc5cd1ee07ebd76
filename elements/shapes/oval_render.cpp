/*
 * Draws the outline of an oval into a raster image, either as a one-colour silhouette or in the
 * shape's own pen, brush and gradient. Both ways first turn the outline's points into pixels of
 * the image, then lay them into a path of the device context, and only then fill or stroke that
 * path. The silhouette has its outline made by a callback once the base class has set up the
 * bitmap; the colour drawing takes finished points and needs a bitmap that is already allocated.
 */
#include "elements/shapes/oval_render.h"
#include "elements/shapes/raster_ops.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "color/gradient.h"
#include "elements/shapes/shape_io.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/raster_image.h"

namespace shapes {

namespace {

// Called between BeginPath and EndPath, so nothing is painted here: the caller's fill or stroke
// decides what shows. Polygon joins the last point to the first, Polyline leaves the ends apart.
// If the call fails, the same points are laid line by line.
void PolyOutline(CDC* dc, const std::vector<CPoint>& pts, bool filled)
{
    if (pts.size() < 2) return;
    const BOOL ok = filled ? dc->Polygon(pts.data(), static_cast<int>(pts.size()))
                           : dc->Polyline(pts.data(), static_cast<int>(pts.size()));
    if (!ok) {
        dc->MoveTo(pts[0].x, pts[0].y);
        for (std::size_t i = 1; i < pts.size(); ++i) dc->LineTo(pts[i].x, pts[i].y);
        dc->CloseFigure();
    }
}

// The closed convex outline moved out by d: each corner d along the bisector
// of its two sides' normals, onto the round edge of a pen 2d wide.
std::vector<CPoint> GrowConvexOutline(const std::vector<CPoint>& outline, double d)
{
    // Repeated points must go first: a side of no length would make normal divide by zero. The
    // closing point goes too, because the indices below wrap round from the last point to the
    // first.
    std::vector<CPoint> pts;
    for (const CPoint& p : outline)
        if (pts.empty() || p != pts.back()) pts.push_back(p);
    while (pts.size() > 1 && pts.front() == pts.back()) pts.pop_back();
    const std::size_t n = pts.size();
    if (n < 3) return outline;
    // Twice the signed area; only its sign is used, to turn the normals outwards whichever way the
    // points run. The square (0,0), (10,0), (10,10), (0,10) gives 200, so side is 1 and the first
    // side's normal is (0,-1), away from the inside.
    double area = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const CPoint& a = pts[i];
        const CPoint& c = pts[(i + 1) % n];
        area += static_cast<double>(a.x) * c.y - static_cast<double>(c.x) * a.y;
    }
    const double side = area > 0 ? 1.0 : -1.0;
    auto normal = [side](CPoint a, CPoint c, double* nx, double* ny) {
        const double ex = c.x - a.x, ey = c.y - a.y, len = std::hypot(ex, ey);
        *nx = side * ey / len;
        *ny = -side * ex / len;
    };
    std::vector<CPoint> out;
    out.reserve(n + 1);
    for (std::size_t i = 0; i < n; ++i) {
        const CPoint prev = pts[(i + n - 1) % n], cur = pts[i], next = pts[(i + 1) % n];
        double ax, ay, bx, by;
        normal(prev, cur, &ax, &ay);
        normal(cur, next, &bx, &by);
        // The sum of two unit normals points along their bisector. At corner (10,0) of that square
        // the normals (0,-1) and (1,0) give about (0.71,-0.71), and with d = 2 the corner moves to
        // (11,-1).
        double mx = ax + bx, my = ay + by;
        const double len = std::hypot(mx, my);
        // Where the outline turns straight back the normals cancel and leave no direction to
        // scale, so the normal of the side before is taken.
        if (len < 1e-9) {
            mx = ax;
            my = ay;
        } else {
            mx /= len;
            my /= len;
        }
        out.emplace_back(static_cast<int>(std::lround(cur.x + mx * d)), static_cast<int>(std::lround(cur.y + my * d)));
    }
    out.push_back(out.front());
    return out;
}

}  // namespace

BOOL RenderOvalSilhouette(EShape* shape, CPoint start, CPoint end, const OutlineMaker& outline,
                          RasterImage* bitmap, COLORREF color, int left, int top, int right, int bottom,
                          int bmpLeft, int bmpTop, int bmpRight, int bmpBottom, int mx, int my, BOOL filter,
                          ElemView* view)
{
    if (!shape->SElem::RenderToBitmap(bitmap, color, left, top, right, bottom, bmpLeft, bmpTop, bmpRight,
                                      bmpBottom, mx, my, filter, view))
        return 0;
    CRect T(left, top, right, bottom), B(bmpLeft, bmpTop, bmpRight, bmpBottom);
    T.DeflateRect(mx, my);
    B.DeflateRect(mx, my);
    std::vector<CPoint> pts;
    CRect b;
    shape->SElem::GetBounds(&b, 0);
    // A shape with neither pen nor brush counts as filled too, so its silhouette is a solid area
    // and not a bare line.
    const bool filled = shape->IsFilled() || (shape->GetPenStyle() == PS_NULL && shape->GetBrushStyle() == BS_HOLLOW);
    // A whole filled oval is convex: with its four-pixel rim it covers its
    // outline moved out by two pixels, which on screen is filled alone,
    // without laying out a stroke.
    const bool grown = view && filled && start == end;
    if (view) {
        const CRect R = DeviceRect(view, b);
        outline(R, view->DocToDev(start.x, start.y), view->DocToDev(end.x, end.y), pts, true);
        // Moves the outline from its place in the view to its place in the bitmap. The margin
        // cancels out in T.left - B.left and is added once: with left 105, bmpLeft 100 and mx 3, a
        // point on R.left lands in column 8.
        for (CPoint& p : pts)
            p = CPoint(p.x - R.left + T.left - B.left + mx, p.y - R.top + T.top - B.top + my);
        if (grown) pts = GrowConvexOutline(pts, 2.0);
    } else {
        outline(b, start, end, pts, false);
        // Without a view each point is placed by its share of the box: a quarter of the way
        // across, in a bitmap 110 wide with mx 5, gives 25 + 5 = 30 when T and B start at the same
        // column. A box of no width or height gives 0 in place of a division by zero.
        const double w = ElemRight(b) - ElemLeft(b), h = ElemTop(b) - ElemBottom(b);
        for (CPoint& p : pts) {
            const int x = (w != 0 ? static_cast<int>((p.x - ElemLeft(b)) / w * (bitmap->Width() - 2 * mx)) : 0) +
                          T.left - B.left + mx;
            int y = (h != 0 ? static_cast<int>((p.y - ElemBottom(b)) / h * (bitmap->Height() - 2 * my)) : 0) +
                    T.top - B.top + my;
            // The height was measured up from the box's bottom, so it is turned over where rows
            // count from the top: 20 becomes 80 in a bitmap 100 high.
            if (bitmap->ViewPerspective() == VIEW_TOP_LEFT) y = bitmap->Height() - y;
            p = CPoint(x, y);
        }
    }
    auto dc = bitmap->CreateDC();
    CBrush brush(color);
    // Four pixels wide.  The outline turns by a few degrees at each point,
    // where a bevelled join and a round one cover the same pixels; the
    // bevel costs far less to lay out.
    LOGBRUSH penBrush{BS_SOLID, color, 0};
    CPen pen;
    pen.CreatePen(PS_GEOMETRIC | PS_SOLID | PS_JOIN_BEVEL, 4, &penBrush);
    CBrush* oldBrush = dc->SelectObject(&brush);
    CPen* oldPen = dc->SelectObject(&pen);
    dc->BeginPath();
    PolyOutline(dc.get(), pts, filled);
    dc->EndPath();
    if (grown)
        dc->FillPath();
    else if (filled)
        dc->StrokeAndFillPath();
    else
        dc->StrokePath();
    // The old objects go back before the brush and pen are destroyed, since GDI must not lose an
    // object still selected.
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    dc->Release();
    if (filter) SmoothImage(*bitmap, 5);
    return 1;
}

// Returns 0 without drawing when there is no allocated bitmap, when the shape misses the record's
// rectangle or when the scale is zero. A context passed in the record is borrowed; otherwise one
// is created here and held by own, which the smoothing at the end also depends on.
BOOL DrawOvalInBitmap(EShape* shape, const SRenderRecord& rec, const std::vector<CPoint>& outline,
                      bool requireSelectedBrush, int maskWiden)
{
    RasterImage* bmp = rec.bitmap;
    CRect b;
    shape->SElem::GetBounds(&b, 0);
    CRect target(rec.left, rec.top, rec.right, rec.bottom);
    if (!bmp || !bmp->IsAllocated() || !RectsMeet(b, target)) return 0;
    std::unique_ptr<CImageDC> own;
    CDC* dc = rec.dc;
    if (!dc) {
        own = bmp->CreateDC();
        dc = own.get();
    }
    // Document units per pixel: a resolution of 4000 gives 2.5, so points 100 units apart fall 40
    // pixels apart. With fit set, the record's rectangle is spread over the whole bitmap instead,
    // and an empty rectangle then gives the zero scale refused below, as map divides by it.
    double sx = 10000.0 / std::max(1, bmp->XResolution());
    double sy = 10000.0 / std::max(1, bmp->YResolution());
    if (rec.fit) {
        sx = static_cast<double>(rec.right - rec.left) / bmp->Width();
        sy = static_cast<double>(rec.bottom - rec.top) / bmp->Height();
    }
    if (sx == 0.0 || sy == 0.0) return 0;
    const bool topDown = bmp->ViewPerspective() == VIEW_TOP_LEFT;
    auto map = [&](CPoint p) {
        const int px = static_cast<int>((p.x - rec.left) / sx + rec.offsetX);
        // Comes to the height less offsetY less the distance from rec.top: with height 100 and
        // offsetY 10, a point on rec.top lands in row 90 and one 50 pixels further up in row 40.
        const int py = topDown ? static_cast<int>((bmp->Height() - 2.0 * rec.offsetY) - (p.y - rec.top) / sy +
                                                  rec.offsetY)
                               : static_cast<int>((p.y - rec.top) / sy + rec.offsetY);
        return CPoint(px, py);
    };
    std::vector<CPoint> pts;
    pts.reserve(outline.size());
    for (const CPoint& p : outline) pts.push_back(map(p));

    double w = shape->GetPenWidth() / sx;
    const int style = shape->GetPenStyle();
    // Styles other than solid, null and inside-frame are drawn one pixel wide. Widths between 1
    // and 2 go up to 2, because the cast to int would cut them to 1; wider ones lose their
    // fraction, 3.7 becoming 3.
    if ((style != 0 && style != 5 && style != 6) || w <= 1)
        w = 1;
    else if (w < 2)
        w = 2;
    CPen pen;
    shape->MakeGeometricPen(dc, &pen, style, static_cast<int>(w), shape->GetPenColor());

    if (shape->m_fillMode != 0 && shape->m_gradient) {
        // The gradient is painted through a clip of the outline. The saved state must be restored
        // before the stroke, or the clip would cut off the half of the pen that lies outside.
        const int saved = dc->SaveDC();
        dc->BeginPath();
        if (pts.size() >= 2) {
            dc->MoveTo(pts[0].x, pts[0].y);
            for (std::size_t i = 1; i < pts.size(); ++i) dc->LineTo(pts[i].x, pts[i].y);
        }
        dc->CloseFigure();
        dc->EndPath();
        dc->SelectClipPath(RGN_COPY);
        CRect g = shape->m_ownGradientRect ? shape->m_gradientRect : b;
        const CPoint a = map(CPoint(ElemLeft(g), ElemBottom(g))), c = map(CPoint(ElemRight(g), ElemTop(g)));
        CRect dev(a.x, a.y, c.x, c.y);
        dev.NormalizeRect();
        const int res[2] = {bmp->XResolution(), bmp->YResolution()};
        shape->m_gradient->Draw(nullptr, dc, &dev, res);
        dc->RestoreDC(saved);
        CPen* old = dc->SelectObject(&pen);
        dc->BeginPath();
        PolyOutline(dc, pts, false);
        if (shape->m_closed) dc->CloseFigure();
        dc->EndPath();
        dc->StrokePath();
        dc->SelectObject(old);
    } else {
        LOGBRUSH lb = shape->m_brush;
        CBrush brush;
        brush.CreateBrushIndirect(&lb);
        CPen nullPen(PS_NULL, 1, shape->GetPenColor());
        CPen* old = dc->SelectObject(style == PS_NULL ? &nullPen : &pen);
        const bool brushSelected = lb.lbStyle != BS_HOLLOW;
        CBrush* oldBrush = nullptr;
        // A hollow brush is not selected, and the path is then only stroked.
        if (brushSelected) oldBrush = dc->SelectObject(&brush);
        const bool filled = shape->m_closed && shape->IsFilled() && (brushSelected || !requireSelectedBrush);
        dc->BeginPath();
        PolyOutline(dc, pts, shape->m_closed && shape->IsFilled());
        dc->EndPath();
        if (filled && brushSelected)
            dc->StrokeAndFillPath();
        else
            dc->StrokePath();
        if (oldBrush) dc->SelectObject(oldBrush);
        dc->SelectObject(old);
    }

    // Runs only on a context created here, which is released before the bitmap is copied.
    if (rec.smooth && own) {
        // Softens the outline's pixels: a smoothed copy of the area under the
        // shape is kept only along the outline (a mask stroked with the pen).
        own->Release();
        const CPoint a = map(CPoint(ElemLeft(b), ElemBottom(b))), c = map(CPoint(ElemRight(b), ElemTop(b)));
        CRect area(a.x, a.y, c.x, c.y);
        area.NormalizeRect();
        // Leaves room for pen pixels just outside the box.
        area.InflateRect(2, 2);
        RasterImage copy;
        if (bmp->CopyRect(copy, area) && copy.IsAllocated()) {
            RasterImage mask;
            if (mask.Create(copy.Width(), copy.Height(), 24)) {
                auto mdc = mask.CreateDC();
                // A pen 50 units wide at resolution 4000 makes 20 pixels, plus maskWiden; at least
                // one pixel is kept so that the mask has a line.
                const int mw = static_cast<int>(shape->GetPenWidth() / 10000.0 * bmp->XResolution() + maskWiden);
                CPen white(PS_SOLID, std::max(1, mw), RGB(255, 255, 255));
                CPen* old = mdc->SelectObject(&white);
                std::vector<CPoint> local = pts;
                // The mask starts at the corner of the copied area, so the points shift by that
                // corner.
                for (CPoint& p : local) p.Offset(-area.left, -area.top);
                if (local.size() >= 2) {
                    mdc->MoveTo(local[0].x, local[0].y);
                    for (std::size_t i = 1; i < local.size(); ++i) mdc->LineTo(local[i].x, local[i].y);
                    if (shape->m_closed) mdc->LineTo(local[0].x, local[0].y);
                }
                mdc->SelectObject(old);
                mdc->Release();
                RasterImage smoothed;
                copy.CopyRect(smoothed, CRect(0, 0, copy.Width(), copy.Height()));
                SmoothImage(smoothed, 5);
                // Only pixels the white pen touched are written back, so the inside and the
                // surroundings stay sharp.
                for (int y = 0; y < copy.Height(); ++y)
                    for (int x = 0; x < copy.Width(); ++x)
                        if (mask.GetPixelColor(x, y) != RGB(0, 0, 0))
                            bmp->SetPixelColor(area.left + x, area.top + y, smoothed.GetPixelColor(x, y));
            }
        }
    }
    return 1;
}

}  // namespace shapes
