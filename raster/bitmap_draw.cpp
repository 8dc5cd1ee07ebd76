// Drawing the image element on screen, on the printer and into an export
// image: the picture stretched onto its placement, clipped to its mask and,
// once turned or slanted, to the quadrilateral of its corners. On screen only
// the visible part of the picture is painted, and two badges show the
// magic-ruler scale and the comment file.

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "color/device_map.h"
#include "elements/display_settings.h"
#include "elements/services.h"
#include "path/path.h"
#include "platform/file.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/graphics.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "raster/bitmap.h"
#include "raster/comment_sound.h"
#include "raster/picture.h"
#include "raster/raster_settings.h"
#include "raster/raster_strings.h"

namespace {

// Matches just the rectangle 0, 0, 0, 0. One of zero width elsewhere does not count, so callers
// test IsRectEmpty as well.
bool AllZero(const CRect& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

// IntersectRect and IsRectEmpty take a rectangle with swapped edges for an empty one, so
// rectangles that come from a y-flipping mapping or from a caller pass through here first.
CRect Normalised(CRect r)
{
    r.NormalizeRect();
    return r;
}

// Document rectangle (element slots) of a device rectangle, through the
// view's affine mapping; it covers the whole device rectangle.
CRect DeviceToDocRect(ElemView* view, const CRect& dev)
{
    // The inverse uses just the scales m[0], m[3] and the shifts m[4], m[5], so it holds for a
    // view that does not turn the drawing. With scale 0.5 and shift 10, device 20..31 becomes
    // document 20..42.
    double m[6];
    view->DocToDevAffine(m);
    // A zero scale has no inverse. The empty rectangle returned instead meets no element, so Draw
    // then skips the picture.
    if (m[0] == 0.0 || m[3] == 0.0) return CRect(0, 0, 0, 0);
    const double x1 = (dev.left - m[4]) / m[0], x2 = (dev.right - m[4]) / m[0];
    const double y1 = (dev.top - m[5]) / m[3], y2 = (dev.bottom - m[5]) / m[3];
    // Converting a double outside the int range is undefined, and a far zoomed-out view can
    // produce one, so values are held just inside the limits.
    auto clampInt = [](double v) { return static_cast<int>(std::clamp(v, -2147483000.0, 2147483000.0)); };
    // A negative scale swaps the order of the two edges, hence min and max. Rounding outwards
    // keeps partly covered document units inside the result.
    return ElemRect(clampInt(std::floor(std::min(x1, x2))), clampInt(std::floor(std::min(y1, y2))),
                    clampInt(std::ceil(std::max(x1, x2))), clampInt(std::ceil(std::max(y1, y2))));
}

// The mask's polygons converted by the given mapping; children are closed first.
template <class Map>
void CollectMask(EPicture* mask, const Map& map, std::vector<CPoint>& points, std::vector<int>& counts)
{
    // Fills two parallel lists: points holds the polygons end to end and counts the length of
    // each, so the counts appended add up to the points appended. A null mask appends nothing,
    // which callers read as no mask.
    if (!mask) return;
    for (int i = 0; i < mask->GetCount(); ++i) {
        SElem* child = mask->GetAt(i);
        if (!child || !child->IsPath()) continue;
        auto* path = static_cast<EPath*>(child);
        // This changes the mask's own path, not a copy: drawing an image with an open mask path
        // closes that path for good.
        if (!path->m_closed) path->CloseNodes();
        for (const CPoint& p : path->m_points) points.push_back(map(p));
        counts.push_back(static_cast<int>(path->m_points.size()));
    }
}

// The point set as a clip path combined with the clip region.
void SelectPolygonsClip(CDC* dc, const std::vector<CPoint>& points, const std::vector<int>& counts, int mode)
{
    // Nothing is painted between BeginPath and EndPath; the shapes are only recorded.
    // SelectClipPath then uses up the path and combines it with the clip by mode. Where polygons
    // overlap, the fill mode currently set in the dc decides what is inside.
    dc->BeginPath();
    if (counts.size() == 1)
        dc->Polygon(points.data(), static_cast<int>(points.size()));
    else
        dc->PolyPolygon(points.data(), counts.data(), static_cast<int>(counts.size()));
    dc->CloseFigure();
    dc->EndPath();
    dc->SelectClipPath(mode);
}

// The clip path a group gives its children (document units) as a device
// clip, intersected with the current one.
void SelectGroupClip(CDC* dc, ElemView* view, const gdiplus::GraphicsPath* clip)
{
    const auto& pts = clip->Points();
    const auto& types = clip->Types();
    // A clip without points leaves the current clip as it is instead of hiding everything.
    if (pts.empty()) return;
    auto dev = [&](const gdiplus::PointF& p) {
        return view->DocToDev(static_cast<int>(std::lround(p.X)), static_cast<int>(std::lround(p.Y)));
    };
    // Must come before SelectClipPath, which reads the fill mode to turn the path into a region.
    // The mode stays set until the caller restores the dc.
    dc->SetPolyFillMode(clip->GetFillMode() == gdiplus::FillModeWinding ? WINDING : ALTERNATE);
    dc->BeginPath();
    for (std::size_t i = 0; i < pts.size();) {
        const BYTE t = types[i];
        switch (t & gdiplus::PathPointTypeMask) {
        case gdiplus::PathPointTypeStart: dc->MoveTo(dev(pts[i])); ++i; break;
        case gdiplus::PathPointTypeBezier: {
            // A curve takes three points, two controls and the end, and starts at the current
            // position. A longer run of curves comes back here for each further three; a last
            // group of fewer than three is consumed but not drawn.
            CPoint b[3];
            int n = 0;
            for (; n < 3 && i < pts.size(); ++n, ++i) b[n] = dev(pts[i]);
            if (n == 3) dc->PolyBezierTo(b, 3);
            // The close flag sits on the curve's end point, which is types[i - 1] once i has moved
            // past it. The continue skips the check below the switch, since t still describes the
            // first control point.
            if ((types[i - 1] & gdiplus::PathPointTypeCloseSubpath) != 0) dc->CloseFigure();
            continue;
        }
        default: dc->LineTo(dev(pts[i])); ++i; break;
        }
        if ((t & gdiplus::PathPointTypeCloseSubpath) != 0) dc->CloseFigure();
    }
    dc->EndPath();
    dc->SelectClipPath(RGN_AND);
}

// Draws a one-pixel frame just inside r. The top and left lines stop one pixel short, so the
// bottom-right colour owns the shared corners: for 10 x 6 the top line has 9 pixels, the left 5,
// the right 6 and the bottom 10.
void Draw3dRect(CDC* dc, const CRect& r, COLORREF topLeft, COLORREF bottomRight)
{
    const int w = r.Width(), h = r.Height();
    if (w <= 0 || h <= 0) return;
    dc->FillSolidRect(r.left, r.top, w - 1, 1, topLeft);
    dc->FillSolidRect(r.left, r.top, 1, h - 1, topLeft);
    dc->FillSolidRect(r.right - 1, r.top, 1, h, bottomRight);
    dc->FillSolidRect(r.left, r.bottom - 1, w, 1, bottomRight);
}

// The two badge pictures, drawn once: a ruler (32 x 32) and a speech
// balloon holding a note (25 x 26).
const RasterImage& RulerPicture()
{
    // The static is filled by the lambda on the first call and lives until the program ends, so
    // the returned reference stays valid and later repaints cost nothing.
    static const RasterImage picture = [] {
        RasterImage img;
        img.Create(32, 32, 24);
        img.Fill(RGB(255, 255, 255));
        for (int y = 10; y < 22; ++y)
            for (int x = 1; x < 31; ++x) img.SetPixelColor(x, y, RGB(240, 200, 40));
        for (int x = 1; x < 31; ++x) {
            img.SetPixelColor(x, 10, RGB(0, 0, 0));
            img.SetPixelColor(x, 21, RGB(0, 0, 0));
        }
        for (int y = 10; y < 22; ++y) {
            img.SetPixelColor(1, y, RGB(0, 0, 0));
            img.SetPixelColor(30, y, RGB(0, 0, 0));
        }
        // Graduation marks stand at x = 4, 7, 10 up to 28. Every third one (4, 13, 22) is 6 pixels
        // long, the others 3.
        for (int x = 4; x < 30; x += 3) {
            const int len = (x - 4) % 9 == 0 ? 6 : 3;
            for (int y = 11; y < 11 + len; ++y) img.SetPixelColor(x, y, RGB(0, 0, 0));
        }
        return img;
    }();
    return picture;
}

const RasterImage& CommentPicture()
{
    static const RasterImage picture = [] {
        RasterImage img;
        img.Create(25, 26, 24);
        img.Fill(RGB(255, 255, 255));
        // The balloon.
        for (int y = 2; y < 17; ++y)
            for (int x = 1; x < 24; ++x) {
                // Inside test of an ellipse centred on (12, 9) with half axes 11.5 and 7.5.
                const double dx = (x - 12.0) / 11.5, dy = (y - 9.0) / 7.5;
                if (dx * dx + dy * dy <= 1.0) img.SetPixelColor(x, y, RGB(120, 190, 255));
            }
        // The balloon's tail: rows 15 to 21, starting at x = 6 and losing a pixel every second
        // row, from four pixels (k = 0) down to one (k = 6).
        for (int k = 0; k < 7; ++k)
            for (int x = 6; x < 10 - k / 2; ++x) img.SetPixelColor(x, 15 + k, RGB(120, 190, 255));
        // A note: head and stem.
        for (int y = 10; y < 14; ++y)
            for (int x = 8; x < 12; ++x) img.SetPixelColor(x, y, RGB(0, 0, 0));
        for (int y = 4; y < 12; ++y) img.SetPixelColor(11, y, RGB(0, 0, 0));
        for (int x = 12; x < 16; ++x) img.SetPixelColor(x, 4 + (x - 12), RGB(0, 0, 0));
        return img;
    }();
    return picture;
}

void DrawBadge(CDC* dc, const CRect& rect, const RasterImage& picture)
{
    if (rect.IsRectEmpty() || AllZero(rect)) return;
    CRect r = rect;
    // The three frames lie outside rect, so a badge covers three pixels more on each side than its
    // rectangle says. After the third deflate r equals rect again.
    r.InflateRect(3, 3);
    for (int i = 0; i < 3; ++i) {
        Draw3dRect(dc, r, RGB(0, 0, 0), RGB(128, 128, 128));
        r.DeflateRect(1, 1);
    }
    Draw3dRect(dc, rect, RGB(0, 0, 0), RGB(128, 128, 128));
    dc->StretchImage(rect.left, rect.top, rect.Width(), rect.Height(), picture, 0, 0, picture.Width(),
                     picture.Height(), SRCCOPY);
}

}  // namespace

// ---------------------------------------------------------------------------
// Screen

void EBitmap::Draw(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int rop)
{
    if (!view || !dc) return;
    CRect bounds;
    GetBounds(&bounds, 0);
    // Both rectangles must have an area. Bounds can differ from the placement, since a turned or
    // slanted picture reaches elsewhere than the rectangle its pixels are stretched onto.
    const bool drawable = !AllZero(bounds) && !bounds.IsRectEmpty() && !AllZero(m_placement) && !m_placement.IsRectEmpty();
    if (!drawable || m_imageState != 1) return;
    const CRect repaint = Normalised(CRect(left, top, right, bottom));
    const CRect docRepaint = DeviceToDocRect(view, repaint);
    CRect visible;
    // The part of the placement inside the repaint. It only decides whether the pixels are painted
    // at all; it does not cut the source.
    if (!visible.IntersectRect(docRepaint, Normalised(m_placement))) visible = CRect(0, 0, 0, 0);
    CRect meet;
    // Only the answer of this test counts, not meet itself. Outside the repaint the picture and
    // badges are skipped, but the base class still gets its turn.
    if (!meet.IntersectRect(Normalised(bounds), docRepaint)) {
        SElem::Draw(view, dc, left, top, right, bottom, rop);
        return;
    }
    const RasterImage& img = m_pImage->m_bitmap;
    if (img.Width() <= 0 || img.Height() <= 0) return;
    // The whole picture onto its whole placement, clipped to the repaint: a
    // part repainted on its own then shows each pixel exactly where a repaint
    // of the whole puts it.  (A source cut at the repaint's edges loses the
    // part pixels there while the destination still covers them, and the
    // picture came out shifted or stretched by a pixel.)  Only the pixels
    // inside the clip are sampled.
    const CRect source(0, 0, img.Width(), img.Height());
    const CRect dest = Normalised(view->DocToDevRect(m_placement.left, m_placement.top, m_placement.right, m_placement.bottom));

    // Each clip below can only shrink the region, so restoring this state is the one way to get
    // the former clip back. The badges are drawn after the restore and are therefore not cut by
    // the mask or the corners.
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(repaint.left, repaint.top, repaint.right, repaint.bottom);
    // A clip mask of the group holding the image.
    if (m_clipRegion) SelectGroupClip(dc, view, static_cast<const gdiplus::GraphicsPath*>(m_clipRegion));
    if (img.IsAllocated()) {
        std::vector<CPoint> maskPts;
        std::vector<int> maskCounts;
        CollectMask(m_hasClipMask ? m_pClipMask : nullptr, [&](const CPoint& p) { return view->DocToDev(p.x, p.y); },
                    maskPts, maskCounts);
        // Fewer than three points enclose no area; such a mask is ignored and the picture shows
        // whole.
        const bool masked = maskPts.size() > 2;
        int inner = 0;
        if (masked) {
            // A second save level lets the mask and corner clips be dropped before the dashed
            // outline is drawn, while the repaint and group clips stay. Without it half of the
            // line's surroundings would be clipped away.
            inner = dc->SaveDC();
            SelectPolygonsClip(dc, maskPts, maskCounts, RGN_AND);
        }
        if (m_clipToCorners) {
            std::vector<CPoint> quad;
            // Corners 3 and 2 are taken in swapped order so that the polygon runs round the
            // picture; in stored order its sides would cross. The fifth point plays no part in the
            // clip.
            for (int i : {0, 1, 3, 2}) quad.push_back(view->DocToDev(m_corners[i].x, m_corners[i].y));
            SelectPolygonsClip(dc, quad, {4}, RGN_AND);
        }
        if (!visible.IsRectEmpty()) img.Paint(*dc, dest, &source, nullptr, SRCCOPY);
        if (masked) {
            dc->RestoreDC(inner);
            if (g_rasterShowMaskOutline) {
                // The mask outline as a one-pixel black dashed line.
                CPen pen(PS_DASH, 1, RGB(0, 0, 0));
                CPen* old = dc->SelectObject(&pen);
                std::size_t at = 0;
                for (int c : maskCounts) {
                    // Cuts one polygon out of the flat list: counts of 4 and 3 give points 0..3,
                    // then 4..6. The first point is repeated because Polyline does not close its
                    // figure.
                    std::vector<CPoint> ring(maskPts.begin() + static_cast<std::ptrdiff_t>(at),
                                             maskPts.begin() + static_cast<std::ptrdiff_t>(at + static_cast<std::size_t>(c)));
                    if (!ring.empty()) ring.push_back(ring.front());
                    dc->Polyline(ring.data(), static_cast<int>(ring.size()));
                    at += static_cast<std::size_t>(c);
                }
                // The pen is a local object and must be out of the dc before it is destroyed.
                dc->SelectObject(old);
            }
        }
    }
    dc->RestoreDC(saved);
    DrawCommentBadge(view, dc);
    DrawRulerBadge(view, dc);
    SElem::Draw(view, dc, left, top, right, bottom, rop);
}

// ---------------------------------------------------------------------------
// Printer

void EBitmap::DrawPrintable(CDC* dc, double, CRect clip)
{
    // The scale argument is unused; DrawToPrinter works out its own from the dc and the print
    // settings.
    if (m_imageState == 1) DrawToPrinter(dc, clip);
}

void EBitmap::DrawToPrinter(CDC* dc, CRect clip)
{
    if (!dc) return;
    const int dpi = dc->GetDeviceCaps(LOGPIXELSX);
    // Document units per device unit: the device's resolution, or while a
    // page prints the page's own (a page fitted to the paper, or the
    // preview's picture of the page, maps the drawing at another).
    const double u = PrintingInProgress && PrinterUnitsPerPixel > 0 ? PrinterUnitsPerPixel : 10000.0 / (dpi != 0 ? dpi : 100);
    CRect visible;
    if (!visible.IntersectRect(Normalised(m_placement), Normalised(clip))) visible = CRect(0, 0, 0, 0);
    visible.NormalizeRect();
    // Two opposite corners are mapped to pixels. Document y grows upwards while rows count down,
    // so the lower edge gives the larger row and the result has to be normalised.
    const CRect source = Normalised(CRect(DocToPixel(CPoint(visible.left, visible.top)).x,
                                          DocToPixel(CPoint(visible.left, visible.top)).y,
                                          DocToPixel(CPoint(visible.right, visible.bottom)).x,
                                          DocToPixel(CPoint(visible.right, visible.bottom)).y));
    // The extents are read before the switch to MM_TEXT below, which resets them. The mapping they
    // describe is then applied by hand in toDev, for the picture, the mask and the corners alike.
    const CSize vp = dc->GetViewportExt(), win = dc->GetWindowExt();
    const double rx = win.cx != 0 ? static_cast<double>(vp.cx) / win.cx : 1.0;
    const double ry = win.cy != 0 ? static_cast<double>(vp.cy) / win.cy : 1.0;
    // At 200 dpi, u is 50 document units a pixel: 5010 gives 100.2, cut to 100, and with a ratio
    // of -1 it gives -100. Using this one function throughout keeps the clips and the picture
    // rounded alike.
    auto toDev = [&](const CPoint& p) {
        return CPoint(static_cast<int>(std::trunc(p.x / u * rx)), static_cast<int>(std::trunc(p.y / u * ry)));
    };
    const CPoint d1 = toDev(CPoint(visible.left, visible.top)), d2 = toDev(CPoint(visible.right, visible.bottom));
    const CRect dest = Normalised(CRect(d1.x, d1.y, d2.x, d2.y));
    const RasterImage& img = m_pImage->m_bitmap;
    if (!img.IsAllocated()) return;
    const int saved = dc->SaveDC();
    dc->SetMapMode(MM_TEXT);
    if (m_hasClipMask && m_pClipMask) {
        std::vector<CPoint> pts;
        std::vector<int> counts;
        CollectMask(m_pClipMask, toDev, pts, counts);
        if (pts.size() > 2) SelectPolygonsClip(dc, pts, counts, RGN_AND);
    }
    if (m_clipToCorners) {
        std::vector<CPoint> quad;
        for (int i : {0, 1, 3, 2}) quad.push_back(toDev(m_corners[i]));
        SelectPolygonsClip(dc, quad, {4}, RGN_AND);
    }
    if (g_rasterFastPrint && !PrintPreviewInProgress) {
        // When the needed part is at most four pixels smaller than the picture both ways, the
        // whole picture is painted and no copy is made: 996 of 1000 columns passes, 995 does not.
        if (img.Height() - source.Height() < 5 && img.Width() - source.Width() < 5) {
            img.Paint(*dc, dest);
        } else if (!source.IsRectEmpty()) {
            // Otherwise only the visible pixels are copied out and sent. If the copy fails,
            // nothing is painted.
            RasterImage part;
            if (img.CopyRect(part, source)) part.Paint(*dc, dest);
        }
    } else {
        if (!visible.IsRectEmpty()) img.Paint(*dc, dest, &source, nullptr, SRCCOPY);
    }
    dc->RestoreDC(saved);
}

// ---------------------------------------------------------------------------
// Export

void EBitmap::DrawForExport(ElemView* view, CDC* dc, int, int, int, int, int e)
{
    if (!view || !dc || m_imageState != 1) return;
    const RasterImage& img = m_pImage->m_bitmap;
    // An export has no repaint area, so the whole placement is drawn and just the mask and the
    // corners clip it.
    const CRect dest = Normalised(view->DocToDevRect(m_placement.left, m_placement.top, m_placement.right, m_placement.bottom));
    const int saved = dc->SaveDC();
    std::vector<CPoint> pts;
    std::vector<int> counts;
    CollectMask(m_hasClipMask ? m_pClipMask : nullptr, [&](const CPoint& p) { return view->DocToDev(p.x, p.y); }, pts, counts);
    const bool masked = pts.size() >= 3;
    if (masked) SelectPolygonsClip(dc, pts, counts, RGN_AND);
    if (m_clipToCorners) {
        std::vector<CPoint> quad;
        for (int i : {0, 1, 3, 2}) quad.push_back(view->DocToDev(m_corners[i].x, m_corners[i].y));
        SelectPolygonsClip(dc, quad, {4}, RGN_AND);
    }
    // Shrinking then drops pixels instead of blending them, so no colours appear that the picture
    // does not hold.
    dc->SetStretchBltMode(COLORONCOLOR);
    dc->SetBrushOrg(0, 0);
    if (img.IsAllocated())
        dc->StretchImage(dest.left, dest.top, dest.Width(), dest.Height(), img, 0, 0, img.Width(), img.Height(), SRCCOPY);
    dc->RestoreDC(saved);
    // The base class receives an empty repaint rectangle, and the last argument stands in as its
    // raster operation.
    SElem::Draw(view, dc, 0, 0, 0, 0, e);
}

// ---------------------------------------------------------------------------
// Badges

CRect EBitmap::RulerBadgeRect(ElemView* view) const
{
    const int left = m_placement.left, low = m_placement.top;
    // The top slot holds the lower edge, so the badge sits in the lower left corner. Its side is
    // 3200 document units, 0.32 inch at 10000 to the inch, and shrinks with the zoom.
    CRect r = Normalised(view->DocToDevRect(left, low, left + 3200, low + 3200));
    // The shift of three pixels leaves room for the frames DrawBadge puts around the rectangle,
    // keeping them within the picture's corner.
    r.OffsetRect(3, -3);
    // Zoomed in, the badge stops growing at 32 pixels, three pixels off the corner: p.x + 3 to p.x
    // + 35.
    if (r.Width() > 32) {
        const CPoint p = view->DocToDev(left, low);
        r = CRect(p.x + 3, p.y - 35, p.x + 35, p.y - 3);
    }
    return r;
}

CRect EBitmap::CommentBadgeRect(ElemView* view) const
{
    // Mirror image of RulerBadgeRect, in the lower right corner. Drawing and hit testing both use
    // it, so the clickable area follows the badge at any zoom.
    const int right = m_placement.right, low = m_placement.top;
    CRect r = Normalised(view->DocToDevRect(right - 3200, low, right, low + 3200));
    r.OffsetRect(-3, -3);
    if (r.Width() > 32) {
        const CPoint p = view->DocToDev(right, low);
        r = CRect(p.x - 35, p.y - 35, p.x - 3, p.y - 3);
    }
    return r;
}

void EBitmap::DrawRulerBadge(ElemView* view, CDC* dc)
{
    // Written as a negated comparison so that a scale that is not a number shows no badge either.
    if (!view || !dc || !(m_pImage->m_rulerScale > 0)) return;
    DrawBadge(dc, RulerBadgeRect(view), RulerPicture());
}

void EBitmap::DrawCommentBadge(ElemView* view, CDC* dc)
{
    if (!view || !dc || m_pImage->m_commentFile.IsEmpty()) return;
    DrawBadge(dc, CommentBadgeRect(view), CommentPicture());
}

BOOL EBitmap::HitCommentBadge(ElemView* view, int x, int y)
{
    if (!view || !m_pImage || m_pImage->m_commentFile.IsEmpty()) return 0;
    // The frames around the badge lie outside this rectangle, so a click on them does not count.
    if (!CommentBadgeRect(view).PtInRect(CPoint(x, y))) return 0;
    // A file that is there is played; a missing one is reported.
    const std::filesystem::path file = PathFromCString(m_pImage->m_commentFile);
    // With an error code the file test does not throw; a path that cannot be examined counts as
    // missing.
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) {
        PlayCommentSound(file);
    } else {
        CString msg;
        msg.Format(LoadStringId(IDS_COMMENT_MISSING).GetString(), m_pImage->m_commentFile.GetString());
        AfxMessageBox(msg, MB_OK);
    }
    // The click is used up even when the file was missing, since the user has had an answer.
    return 1;
}
