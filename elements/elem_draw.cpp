// Drawing defaults of the element base: clipped polylines and contours in
// device pixels, XOR node handles, the print-refused marker, the rectangle
// preview of a transformation, the Illustrator colour line and the empty
// raster of raster rendering.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "color/print_colors.h"
#include "elements/display_settings.h"
#include "elements/draw_util.h"
#include "elements/elem.h"
#include "elements/services.h"
#include "geometry/matrice.h"
#include "geometry/scalcul.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/raster_image.h"

// ---------------------------------------------------------------------------
// View defaults

double ElemView::DocUnitsPerPixel() const
{
    // The scale is measured over 100000 units rather than one, so that pixel rounding hardly
    // affects it: if the span covers 2500 pixels, the result is 40.0. A span that falls on a
    // single device column gives 0.0, which callers must test for before dividing by it.
    const CPoint a = DocToDev(0, 0);
    const CPoint b = DocToDev(100000, 0);
    const int dx = std::abs(b.x - a.x);
    return dx > 0 ? 100000.0 / dx : 0.0;
}

// Recovers the view transform from three probe points: the origin and one far point on each axis.
// The result reads devX = m[0]*x + m[2]*y + m[4] and devY = m[1]*x + m[3]*y + m[5]. It holds only
// as long as DocToDev is affine.
void ElemView::DocToDevAffine(double m[6]) const
{
    // A long span spreads the pixel rounding of DocToDev over a million units, which keeps the
    // error in each coefficient tiny.
    const double span = 1000000.0;
    const CPoint o = DocToDev(0, 0);
    const CPoint px = DocToDev(static_cast<int>(span), 0);
    const CPoint py = DocToDev(0, static_cast<int>(span));
    m[0] = (px.x - o.x) / span;
    m[1] = (px.y - o.y) / span;
    m[2] = (py.x - o.x) / span;
    m[3] = (py.y - o.y) / span;
    m[4] = o.x;
    m[5] = o.y;
}

// Inverts the coefficients of DocToDevAffine by Cramer's rule, after taking off the translation.
CPoint ElemView::DevToDocPoint(int x, int y) const
{
    double m[6];
    DocToDevAffine(m);
    const double det = m[0] * m[3] - m[1] * m[2];
    // A zero determinant means the mapping has no inverse, and the device point comes back
    // unconverted.
    if (det == 0.0) return CPoint(x, y);
    const double dx = x - m[4], dy = y - m[5];
    const double u = (m[3] * dx - m[2] * dy) / det;
    const double v = (-m[1] * dx + m[0] * dy) / det;
    // Adding 0.5 before floor rounds to the nearest unit on both sides of zero, where a plain cast
    // would pull negative values towards zero.
    return CPoint(static_cast<int>(std::floor(u + 0.5)), static_cast<int>(std::floor(v + 0.5)));
}

// ---------------------------------------------------------------------------
// Segment clipping

int ClipSegmentToRect(int left, int top, int right, int bottom, CPoint* a, CPoint* b)
{
    // The half-plane tests below need ordered edges, so flipped rectangles are put in order first.
    // A return of 0 leaves both end points as they were.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const double x0 = a->x, y0 = a->y;
    // Subtracting in double keeps far-apart int coordinates from overflowing.
    const double dx = static_cast<double>(b->x) - x0;
    const double dy = static_cast<double>(b->y) - y0;
    double t0 = 0.0, t1 = 1.0;
    // Liang-Barsky: four half-planes, each narrowing [t0, t1] once.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge, so it is either wholly outside or not limited by
        // it. A zero-length segment takes this path four times and is kept when it lies inside or
        // on the border.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return 0;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p enters the half-plane and raises t0; a positive one leaves it and lowers
        // t1. For (0,5)-(100,5) against x 20..60, y 0..10, t0 becomes 0.2 and t1 0.6, which gives
        // (20,5)-(60,5).
        if (p[i] < 0.0) {
            if (t > t1) return 0;
            if (t > t0) t0 = t;
        } else {
            if (t < t0) return 0;
            if (t < t1) t1 = t;
        }
    }
    auto at = [&](double t) {
        double x = std::floor(x0 + dx * t + 0.5);
        double y = std::floor(y0 + dy * t + 0.5);
        x = std::clamp(x, static_cast<double>(left), static_cast<double>(right));
        y = std::clamp(y, static_cast<double>(top), static_cast<double>(bottom));
        return CPoint(static_cast<int>(x), static_cast<int>(y));
    };
    const CPoint na = at(t0);
    const CPoint nb = at(t1);
    *a = na;
    *b = nb;
    return 1;
}

// ---------------------------------------------------------------------------
// Clipped polylines

void SElem::DrawPointArray(const std::vector<CPoint>& points, CDC* dc, int clipLeft, int clipTop,
                           int clipRight, int clipBottom)
{
    if (!dc || points.size() < 2) return;
    dc->MoveTo(points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) {
        const CPoint& p0 = points[i - 1];
        const CPoint& p1 = points[i];
        // LineTo relies on the current position being p0, and each pass of the loop keeps that
        // true whenever p0 is in range.
        if (Within16Bit(p0) && Within16Bit(p1)) {
            dc->LineTo(p1.x, p1.y);
            continue;
        }
        // Clipping overwrites its end points, so it works on copies; p1 is still needed for the
        // comparison afterwards.
        CPoint a = p0, b = p1;
        bool endsAtPoint = false;
        if (ClipSegmentToRect(clipLeft, clipTop, clipRight, clipBottom, &a, &b)) {
            dc->MoveTo(a.x, a.y);
            dc->LineTo(b.x, b.y);
            endsAtPoint = b == p1;
        }
        // The next segment starts from point i itself, not from the clipped
        // end; a point beyond the range is never handed to the drawing calls
        // (the next segment then starts with its own move).
        if (Within16Bit(p1) && !endsAtPoint) dc->MoveTo(p1.x, p1.y);
    }
}

namespace {

// One segment against the clip, by the rule of the contour drawing.
void DrawClippedSegment(CDC* dc, const CRect& clip, CPoint p1, CPoint p2)
{
    // Every segment makes its own move, so callers need not keep a current position between
    // segments.
    CPoint i1, i2;
    const int n = SCalcul::IntersectSegmentWithRect(p1.x, p1.y, p2.x, p2.y, clip.left, clip.top, clip.right,
                                                    clip.bottom, &i1, &i2);
    auto inside = [&](const CPoint& p) {
        return SCalcul::PointInRect(p.x, p.y, clip.left, clip.top, clip.right, clip.bottom) != 0;
    };
    // No crossing means the segment is either wholly inside or wholly outside; the end points
    // decide which.
    if (n == 0) {
        if (inside(p1) && inside(p2)) {
            dc->MoveTo(p1.x, p1.y);
            dc->LineTo(p2.x, p2.y);
        }
    } else if (n == 1) {
        // With one crossing, the visible part runs from the crossing to the end point that is
        // inside. When that is p1, the line is drawn against the direction of the segment.
        const CPoint& to = inside(p1) ? p1 : p2;
        dc->MoveTo(i1.x, i1.y);
        dc->LineTo(to.x, to.y);
    } else {
        dc->MoveTo(i1.x, i1.y);
        dc->LineTo(i2.x, i2.y);
    }
}

CRect VisibleClip(ElemView* view)
{
    // Without a view, the clip falls back to the full signed 16-bit range.
    CRect clip = view ? view->VisibleDeviceArea() : CRect(-32768, -32768, 32767, 32767);
    clip.NormalizeRect();
    return clip;
}

}  // namespace

// Each count takes that many points from the shared array, and no closing segment is added. Counts
// {3, 1, 2} over six points draw 0-1, 1-2 and 4-5; point 3 is skipped, but still moves the offset.
void SElem::DrawContours(ElemView* view, CDC* dc, const std::vector<CPoint>& points,
                         const std::vector<int>& counts)
{
    if (!dc || points.size() < 2) return;
    const CRect clip = VisibleClip(view);
    size_t offset = 0;
    for (int c : counts) {
        if (c < 0) break;
        if (c > 1) {
            // A count that runs past the stored points ends the drawing before anything is read
            // out of bounds.
            if (offset + static_cast<size_t>(c) > points.size()) break;
            for (int k = 0; k + 1 < c; ++k)
                DrawClippedSegment(dc, clip, points[offset + k], points[offset + k + 1]);
        }
        offset += static_cast<size_t>(c);
    }
}

// The corners are already device pixels; the view supplies only the clip.
void SElem::DrawRectClipped(ElemView* view, CDC* dc, int x1, int y1, int x2, int y2)
{
    if (!dc) return;
    std::vector<CPoint> pts;
    SCalcul::AddRectPoints(x1, y1, x2, y2, pts);
    const CRect clip = VisibleClip(view);
    for (size_t i = 0; i + 1 < pts.size(); ++i) DrawClippedSegment(dc, clip, pts[i], pts[i + 1]);
}

// ---------------------------------------------------------------------------
// Node handles

namespace {

int HandleHalfSize()
{
    // The half size never goes below 2: a HandleSize of 3 gives 2, and 7 gives 3.
    return HandleSize < 4 ? 2 : HandleSize / 2;
}

}  // namespace

void SElem::DrawSquareHandle(ElemView* view, CDC* dc, int x, int y, int, int)
{
    if (!dc) return;
    const CPoint p = view ? view->DocToDev(x, y) : CPoint(x, y);
    const int h = HandleHalfSize();
    // In this mode a black pen inverts the pixels beneath it, so a second identical call restores
    // them. The erasing call must see the same view mapping and HandleSize as the first.
    const int old = dc->SetROP2(R2_NOTXORPEN);
    dc->SelectStockObject(BLACK_PEN);
    dc->Rectangle(p.x - h, p.y - h, p.x + h, p.y + h);
    dc->SetROP2(old);
}

void SElem::DrawRoundHandle(ElemView* view, CDC* dc, int x, int y)
{
    if (!dc) return;
    const CPoint p = view ? view->DocToDev(x, y) : CPoint(x, y);
    const int h = HandleHalfSize();
    const int old = dc->SetROP2(R2_NOTXORPEN);
    dc->SelectStockObject(BLACK_PEN);
    // Handles beyond the view's device limit are skipped, but the drawing mode is still restored
    // below.
    const double limit = view ? view->DeviceCoordinateLimit() : 32000.0;
    if (std::abs(static_cast<double>(p.x)) <= limit && std::abs(static_cast<double>(p.y)) <= limit)
        dc->Ellipse(p.x - h, p.y - h, p.x + h, p.y + h);
    dc->SetROP2(old);
}

// ---------------------------------------------------------------------------
// Print-refused marker

namespace {

constexpr UINT kPrintRefusedBitmap = 2262;

// The 32 x 32 marker: a red ring with a bar on white.
void EnsureMarkerPicture()
{
    // The picture is built only when no bitmap loads under this id, so later calls normally stop
    // here.
    CBitmap probe;
    if (probe.LoadBitmap(kPrintRefusedBitmap)) return;
    RasterImage img;
    img.Create(32, 32, 24);
    img.Fill(RGB(255, 255, 255));
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Distances are taken from pixel centres to the middle of the image. Pixel (3,16)
            // gives (-12.5, 0.5), a radius of about 12.5, and so belongs to the ring.
            const double dx = x + 0.5 - 16.0, dy = y + 0.5 - 16.0;
            const double r = std::sqrt(dx * dx + dy * dy);
            const bool ring = r >= 11.0 && r <= 15.0;
            // The diagonal bar reaches radius 12 while the ring starts at 11, so the two overlap
            // without a gap.
            const bool bar = std::abs(dx - dy) <= 2.5 && r < 12.0;
            if (ring || bar) img.SetPixelColor(x, y, RGB(220, 0, 0));
        }
    }
    RegisterBitmapResource(kPrintRefusedBitmap, img);
}

}  // namespace

void SElem::DrawPrintRefusedMarker(ElemView* view, CDC* dc)
{
    if (m_printable || !dc || !view) return;
    const int left = ElemLeft(m_bounds), top = ElemTop(m_bounds);
    const int bottom = ElemBottom(m_bounds), right = ElemRight(m_bounds);
    // The marker is a square hung from the top left corner, 6400 document units a side, with y
    // growing upwards. A height below 6400 sets the side; otherwise a smaller width does. An
    // element 3000 wide and 10000 high gets a side of 3000.
    int sqLeft = left, sqRight = left + 6400, sqTop = top, sqBottom = top - 6400;
    if (top - bottom < 6400) {
        sqBottom = bottom;
        sqRight = left + (top - bottom);
    } else if (right - left < 6400) {
        sqRight = right;
        sqBottom = top - (right - left);
    }
    CRect r = view->DocToDevRect(sqLeft, sqBottom, sqRight, sqTop);
    r.NormalizeRect();
    // When zoomed in, the marker stops growing at 64 pixels and stays anchored at the element's
    // corner.
    if (r.Width() > 64) {
        const CPoint p = view->DocToDev(left, top);
        r = CRect(p.x, p.y, p.x + 64, p.y + 64);
    }
    if (r.IsRectEmpty() || (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0)) return;
    EnsureMarkerPicture();
    CBitmap picture;
    if (!picture.LoadBitmap(kPrintRefusedBitmap)) return;
    CDC mem;
    if (!mem.CreateCompatibleDC(dc)) return;
    CBitmap* old = mem.SelectObject(&picture);
    dc->StretchBlt(r.left, r.top, r.Width(), r.Height(), &mem, 0, 0, 32, 32, SRCCOPY);
    // GDI cannot delete a bitmap that is still selected in a DC, so the old one goes back before
    // the clean-up.
    mem.SelectObject(old);
    mem.DeleteDC();
}

// The base draws nothing but the marker. An override that should still show it has to call this
// method or DrawPrintRefusedMarker itself.
void SElem::Draw(ElemView* view, CDC* dc, int, int, int, int, int)
{
    DrawPrintRefusedMarker(view, dc);
}

// ---------------------------------------------------------------------------
// Transformation preview

void SElem::DrawTransformPreview(CDC* dc, const Matrice* matrix, int, int, int, int)
{
    // There is no view parameter, so the preview uses the active view and draws nothing without
    // one.
    ElemView* view = ActiveElemView;
    if (!view || !dc || !matrix) return;
    auto map = [matrix](double x, double y) {
        const double nx = matrix->m00 * x + matrix->m01 * y + matrix->m02;
        const double ny = matrix->m10 * x + matrix->m11 * y + matrix->m12;
        return CPoint(static_cast<int>(std::trunc(nx)), static_cast<int>(std::trunc(ny)));
    };
    // Only two opposite corners are mapped, so even a rotation shows as an upright rectangle
    // spanned by those two points.
    const CPoint a = map(ElemLeft(m_bounds), ElemBottom(m_bounds));
    const CPoint b = map(ElemRight(m_bounds), ElemTop(m_bounds));
    const CRect r = view->DocToDevRect(a.x, a.y, b.x, b.y);
    dc->Rectangle(r.left, r.top, r.right, r.bottom);
}

// ---------------------------------------------------------------------------
// Illustrator colour line

void SElem::WriteAIColor(ElemTextOutput* out, COLORREF color, BYTE fill)
{
    if (!out) return;
    // COLORREF holds red in its low byte. RGB(255, 128, 0) with fill set is written as "1.000
    // 0.502 0.000 Xa"; without fill the operator is XA.
    const int r = color & 255, g = (color >> 8) & 255, b = (color >> 16) & 255;
    CString line;
    line.Format(fill ? "%.3f %.3f %.3f Xa\n" : "%.3f %.3f %.3f XA\n", r / 255.0, g / 255.0, b / 255.0);
    out->WriteString(line);
}

// ---------------------------------------------------------------------------
// Raster rendering: the base makes the black 24-bit raster

BOOL SElem::RenderToBitmap(RasterImage* bitmap, COLORREF, int, int, int, int, int bmpLeft, int bmpTop,
                           int bmpRight, int bmpBottom, int, int, BOOL, ElemView*)
{
    if (!bitmap) return 0;
    const int w = bmpRight - bmpLeft, h = bmpBottom - bmpTop;
    // The size is checked first, so Create never sees an empty or reversed rectangle.
    if (w <= 0 || h <= 0 || !bitmap->Create(w, h, 24, ColorOrder::BGR, VIEW_TOP_LEFT)) return 0;
    if (!bitmap->Fill(RGB(0, 0, 0))) {
        // A failed fill releases the raster, so the caller is not left with a half-prepared image
        // alongside the 0 result.
        if (bitmap->IsAllocated()) bitmap->Free();
        return 0;
    }
    return 1;
}

COLORREF ElemPrintColor(COLORREF color) { return TranslateColor(color); }
