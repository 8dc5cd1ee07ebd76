// Rendering a path into a raster image: with its own style into an existing
// image that stands for a document rectangle, or as a one-colour silhouette
// on black into a new image.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "color/gradient.h"
#include "elements/display_settings.h"
#include "elements/services.h"
#include "path/path.h"
#include "path/path_draw.h"
#include "path/path_draw_fallback.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/graphics.h"
#include "platform/gfx/raster_image.h"

namespace {

using path_internal::PolygonWithFallback;
using path_internal::PolylineWithFallback;

// Where a document point lands in the image.  Our image contexts address
// rows from the top of the picture whatever the storage order, so one
// placement serves both routes and both storage orders: the document's
// bottom edge lies offsetY pixels above the picture's bottom row.
struct PixelMap {
    // Document units per pixel. The mapping divides by them, so neither may be zero;
    // DrawInBitmapDC puts 1 in place of a zero before it maps a point.
    double sx = 1.0, sy = 1.0;
    int left = 0, bottom = 0;
    int offsetX = 0, offsetY = 0;
    int height = 0;
    // Both results are cut towards zero. With sx and sy 10, left and bottom 0, no offsets and
    // height 100, the point (255, 255) gives 25.5 and 74.5 and lands on (25, 74).
    CPoint operator()(const CPoint& p) const
    {
        const double px = (p.x - left) / sx + offsetX;
        const double py = height - offsetY - (p.y - bottom) / sy;
        return CPoint(static_cast<int>(std::trunc(px)), static_cast<int>(std::trunc(py)));
    }
    // The same mapping as operator(), multiplied out for GDI+ and without the cut to whole pixels.
    // A change to one must be made in the other, or the two drawing routes place the same path
    // differently.
    gdiplus::Matrix Matrix() const
    {
        return gdiplus::Matrix(static_cast<float>(1.0 / sx), 0.0f, 0.0f, static_cast<float>(-1.0 / sy),
                               static_cast<float>(offsetX - left / sx),
                               static_cast<float>(bottom / sy + height - offsetY));
    }
};

}  // namespace

// Returns 0 when there is nothing to draw or nowhere to draw it, 1 once a route has run. GDI+
// takes a path that has neither fill mode 1 nor transparency; GDI takes the others from flattened
// points.
BOOL EPath::DrawInBitmapDC(SRenderRecord rec)
{
    // The rectangle keeps bottom in .top and top in .bottom, as element bounds do.
    const int left = rec.left, bottom = rec.top, right = rec.right, top = rec.bottom;
    if (m_kinds.empty()) return 0;
    CRect b;
    GetBounds(&b, 0);
    CRect area(left, bottom, right, top);
    area.NormalizeRect();
    CRect nb = b;
    nb.NormalizeRect();
    // Both rectangles are normalized first, as the comparisons need ordered edges. They are
    // strict, so a path that only touches the area is still drawn.
    if (nb.right < area.left || nb.left > area.right || nb.bottom < area.top || nb.top > area.bottom) return 0;
    RasterImage* bitmap = rec.bitmap;
    if (!bitmap || !bitmap->IsAllocated()) return 0;

    // Holds a context only when the record brings none. Release is called on this one alone; a
    // context from the caller is left for the caller.
    std::unique_ptr<CImageDC> own;
    CDC* dc = rec.dc;
    if (!dc) {
        own = bitmap->CreateDC();
        if (!own) return 0;
        dc = own.get();
    }

    PixelMap map;
    // A resolution of 4000 gives 2.5 document units per pixel. The lower bound of 1 keeps a
    // missing resolution from dividing by zero.
    map.sx = 10000.0 / std::max(1, bitmap->XResolution());
    map.sy = 10000.0 / std::max(1, bitmap->YResolution());
    // Fitting ignores the resolution and spreads the rectangle over the whole image: 2000 units
    // across 400 pixels give a scale of 5.
    if (rec.fit) {
        map.sx = static_cast<double>(right - left) / bitmap->Width();
        map.sy = static_cast<double>(top - bottom) / bitmap->Height();
    }
    // A fitted rectangle without width or height would give a zero scale here and a division by
    // zero in the map.
    if (map.sx == 0.0) map.sx = 1.0;
    if (map.sy == 0.0) map.sy = 1.0;
    map.left = left;
    map.bottom = bottom;
    map.offsetX = rec.offsetX;
    map.offsetY = rec.offsetY;
    map.height = bitmap->Height();

    std::vector<CPoint> pts;
    int idx = 0;
    const double resolution = rec.first > 0 ? rec.first : 1.0;
    for (int kind : m_kinds) FlattenNode(kind, idx, pts, resolution);

    // The GDI+ path stays in document units and the matrix places it, so this route must come
    // before the points are turned into pixels.
    if (m_fillMode != 1 && !m_transparency) {
        gdiplus::GraphicsPath gp;
        BuildGdiplusPath(*this, &gp, m_closed != 0);
        gdiplus::Graphics g(dc);
        const gdiplus::Matrix m = map.Matrix();
        DrawGdiPlus(nullptr, dc, m_orientation, &g, &gp, nullptr, &m);
        if (own) own->Release();
        return 1;
    }

    // From here on the points are image pixels, and the GDI calls below need no mapping of their
    // own.
    for (CPoint& p : pts) p = map(p);

    // The pen of the GDI route, in pixels.
    const int style = GetPenStyle();
    // Width in pixels: 30 units at a scale of 10 give 3. Styles other than 0, 5 and 6 are held at
    // one pixel, and a width between 1 and 2 goes up to 2, since the later cast to int would cut
    // 1.5 down to 1.
    double w = GetPenWidth() / map.sx;
    if (style != 0 && style != 5 && style != 6)
        w = 1;
    else if (w <= 1)
        w = 1;
    else if (w < 2)
        w = 2;
    auto makePen = [&](CPen* pen) { MakeGeometricPen(dc, pen, style, static_cast<int>(w), GetPenColor()); };

    if (m_fillMode == 1 && m_closed && m_gradient) {
        // The outline serves as a clip for the gradient. SelectClipPath uses up the DC's path,
        // which is why the stroke further down has to build it again.
        dc->BeginPath();
        PolylineWithFallback(dc, pts);
        dc->CloseFigure();
        dc->EndPath();
        // Saved before the clip is set, so that RestoreDC removes it; otherwise the stroke would
        // lose the half of its width outside the outline.
        const int saved = dc->SaveDC();
        dc->SelectClipPath(RGN_COPY);
        const CRect g = m_ownGradientRect ? m_gradientRect : b;
        const CPoint c1 = map(CPoint(ElemLeft(g), ElemBottom(g)));
        const CPoint c2 = map(CPoint(ElemRight(g), ElemTop(g)));
        // The y axis flips in the map, so the two mapped corners can come out in the wrong order
        // until the rectangle is normalized.
        CRect pr(c1.x, c1.y, c2.x, c2.y);
        pr.NormalizeRect();
        const int res[2] = {bitmap->XResolution(), bitmap->YResolution()};
        m_gradient->Draw(nullptr, dc, &pr, res);
        dc->RestoreDC(saved);
        if (style != 5) {
            CPen pen;
            makePen(&pen);
            CPen* old = dc->SelectObject(&pen);
            dc->BeginPath();
            PolylineWithFallback(dc, pts);
            dc->CloseFigure();
            dc->EndPath();
            dc->StrokePath();
            dc->SelectObject(old);
        }
    } else {
        LOGBRUSH lb = m_brush;
        CBrush brush;
        brush.CreateBrushIndirect(&lb);
        CPen pen;
        // Style 5 is PS_NULL: the fill is drawn without an outline.
        if (style == 5)
            pen.CreatePen(PS_NULL, 1, GetPenColor());
        else
            makePen(&pen);
        CPen* oldPen = dc->SelectObject(&pen);
        CBrush* oldBrush = nullptr;
        // A hollow brush is not selected, so oldBrush stays null and the restore below skips it.
        const bool hollow = m_brush.lbStyle == BS_HOLLOW;
        if (!hollow) oldBrush = dc->SelectObject(&brush);
        // With transparency set the shape is drawn at once by the polygon or polyline call;
        // otherwise it is collected as a path and painted in one step.
        if (!m_transparency) dc->BeginPath();
        const bool filled = m_closed && IsFilled();
        if (filled)
            PolygonWithFallback(dc, pts);
        else
            PolylineWithFallback(dc, pts);
        if (!m_transparency) {
            dc->EndPath();
            if (filled && !hollow)
                dc->StrokeAndFillPath();
            else
                dc->StrokePath();
        }
        // Pen and brush are locals, and GDI must not delete an object that is still selected, so
        // the old ones go back before the block ends.
        dc->SelectObject(oldPen);
        if (oldBrush) dc->SelectObject(oldBrush);
    }
    if (own) own->Release();
    return 1;
}

BOOL EPath::RenderToBitmap(RasterImage* bitmap, COLORREF color, int left, int top, int right, int bottom,
                           int bmpLeft, int bmpTop, int bmpRight, int bmpBottom, int marginX, int marginY,
                           BOOL soften, ElemView* view)
{
    if (!SElem::RenderToBitmap(bitmap, color, left, top, right, bottom, bmpLeft, bmpTop, bmpRight, bmpBottom,
                               marginX, marginY, soften, view))
        return 0;
    // The margins cancel in place minus area: with left 120, bmpLeft 100 and a margin of 5 the
    // difference is 20, and the margin added later puts the path at pixel 25.
    CRect place(left + marginX, top + marginY, right - marginX, bottom - marginY);
    CRect area(bmpLeft + marginX, bmpTop + marginY, bmpRight - marginX, bmpBottom - marginY);
    const int bw = bitmap->Width(), bh = bitmap->Height();

    std::vector<CPoint> pts;
    int idx = 0;
    if (view) {
        CRect clip = area;
        clip.NormalizeRect();
        for (int kind : m_kinds) FlattenNodeForScreen(view, kind, idx, pts, clip);
        CRect b;
        GetBounds(&b, 0);
        CRect dev = view->DocToDevRect(ElemLeft(b), ElemBottom(b), ElemRight(b), ElemTop(b));
        dev.NormalizeRect();
        // Moves device coordinates into the image. If the bounds start at device x 300 and belong
        // at pixel 25, dx is -275.
        const int dx = place.left - area.left + marginX - dev.left;
        const int dy = place.top - area.top + marginY - dev.top;
        for (CPoint& p : pts) {
            p.x += dx;
            p.y += dy;
        }
    } else {
        for (int kind : m_kinds) FlattenNode(kind, idx, pts, 1.0);
        CRect b;
        GetBounds(&b, 0);
        // At least 1, so that a purely vertical or horizontal path does not divide by zero.
        const double bwid = std::max(1, ElemRight(b) - ElemLeft(b));
        const double bhei = std::max(1, ElemTop(b) - ElemBottom(b));
        for (CPoint& p : pts) {
            // The position within the bounds is scaled to the image less its margins. Halfway
            // across an image of 200 pixels with margins of 10 gives 90, plus 10 for the margin,
            // when place and area start together.
            const int px = static_cast<int>(std::trunc((p.x - ElemLeft(b)) / bwid * (bw - 2 * marginX))) +
                           place.left - area.left + marginX;
            int py = static_cast<int>(std::trunc((p.y - ElemBottom(b)) / bhei * (bh - 2 * marginY))) +
                     place.top - area.top + marginY;
            // Document y grows upwards, so rows are mirrored for an image counted from the top: in
            // 100 rows, 10 becomes 90.
            if (bitmap->ViewPerspective() == VIEW_TOP_LEFT) py = bh - py;
            p = CPoint(px, py);
        }
    }

    {
        // The inner block ends the drawing context's life before Smooth works on the image.
        std::unique_ptr<CImageDC> dc = bitmap->CreateDC();
        if (!dc) return 0;
        CBrush brush(color);
        CPen pen(PS_SOLID, 4, color);
        CBrush* oldBrush = dc->SelectObject(&brush);
        dc->BeginPath();
        CPen* oldPen = dc->SelectObject(&pen);
        // A closed path with a null pen and a hollow brush, which would show nothing, still gets a
        // full silhouette.
        const bool solid = m_closed && (IsFilled() || (GetPenStyle() == 5 && GetBrushStyle() == 1));
        if (solid)
            PolygonWithFallback(dc.get(), pts);
        else
            PolylineWithFallback(dc.get(), pts);
        dc->EndPath();
        if (solid)
            dc->StrokeAndFillPath();
        else
            dc->StrokePath();
        dc->SelectObject(oldBrush);
        dc->SelectObject(oldPen);
        dc->Release();
    }
    if (soften) bitmap->Smooth(5);
    return 1;
}
