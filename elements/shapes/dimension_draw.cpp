// CLignesCotes: drawing on screen, in the image export and in print, the
// transformation outline, the Illustrator export, the parts as paths, the
// cut output and the raster output.

#include <algorithm>
#include <cmath>
#include <memory>

#include "elements/display_settings.h"
#include "elements/shapes/dimension.h"
#include "elements/shapes/raster_ops.h"
#include "elements/shapes/shape_draw_util.h"
#include "elements/shapes/shape_io.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "path/path_settings.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/raster_image.h"

using namespace shapes;

namespace {

// Puts a dimension on its outputs: screen, image export, print, transformation outline,
// Illustrator text, cutter and bitmap. The reference points go through the matrix first, then
// m_kind picks the figure: 3 gives two sides from the vertex plus an arc, other values one open
// line through four points. The GDI methods draw these directly, with an arc point count chosen
// for the output. The cutter and bitmap methods call ToPaths instead, which rebuilds the owned
// m_linePath and m_arcPath and lists them with the label. The label is drawn by its own element,
// through the matching method.
constexpr COLORREF kNavy = RGB(0, 0, 128);
constexpr COLORREF kMaroon = RGB(128, 0, 0);

// Allots one point to two units of arc length, held between 5 and 1000 so that a tiny arc still
// bends and a huge one stays affordable. A length of 300 gives 150 points; 6 gives 3, which is
// raised to 5.
int ArcCount(double len)
{
    int n = len < 1 ? 5 : static_cast<int>(len) / 2;
    return std::clamp(n, 5, 1000);
}

void Polyline(CDC* dc, std::initializer_list<CPoint> pts)
{
    std::vector<CPoint> v(pts);
    dc->Polyline(v.data(), static_cast<int>(v.size()));
}

}  // namespace

// Measures the arc in device pixels, so the number of points follows the zoom of the view.
// FlattenArc then uses that number on document coordinates, and the caller converts its points to
// the device.
int CLignesCotes::ScreenArcCount(ElemView* view) const
{
    auto dev = [&](CPoint p) {
        const CPoint t = Transformed(p);
        return view->DocToDev(t.x, t.y);
    };
    const CPoint s = dev(m_lineStart), v = dev(m_vertex), e = dev(m_lineEnd);
    // The direction flag is inverted because the three points are device points here. The measure
    // in DrawPrintable works in document units and passes m_arcDirection unchanged.
    return ArcCount(SCalcul::ArcLength(s.x, s.y, v.x, v.y, e.x, e.y, 1 - m_arcDirection));
}

void CLignesCotes::Draw(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int rop)
{
    // An erased element is skipped only when there is something to draw on. A call without view or
    // DC goes on, so a pending refresh and the base class call still take place.
    if (m_erased && view && dc) return;
    // Serialize sets this flag after loading. The bounds are recalculated here, before the base
    // class draws, and only once per load.
    if (m_refreshPending == 1) {
        RecalcBounds(1);
        m_refreshPending = 0;
    }
    SElem::Draw(view, dc, left, top, right, bottom, rop);
    if (!view || !dc) return;
    const int oldRop = dc->SetROP2(rop);
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    CPen navy(PS_SOLID, 1, kNavy);
    CPen* oldPen = dc->SelectObject(&navy);
    auto dev = [&](CPoint p) {
        const CPoint t = Transformed(p);
        return view->DocToDev(t.x, t.y);
    };
    const CPoint as = dev(m_anchorStart), ae = dev(m_anchorEnd), ls = dev(m_lineStart), le = dev(m_lineEnd),
                 v = dev(m_vertex);
    CPen maroon(PS_SOLID, 1, kMaroon);
    // Each side runs from the vertex through the anchor to the end of the arc. Anchor and line end
    // are separate points, so both are needed to reach the arc.
    if (m_kind == 3) {
        Polyline(dc, {v, as, ls});
        Polyline(dc, {v, ae, le});
        std::vector<CPoint> arc = FlattenArc(ScreenArcCount(view));
        // FlattenArc has already applied the matrix, so only the document to device step is left.
        // Using dev() here would transform the points twice.
        for (CPoint& p : arc) p = view->DocToDev(p.x, p.y);
        dc->SelectObject(&maroon);
        dc->Polyline(arc.data(), static_cast<int>(arc.size()));
    } else {
        Polyline(dc, {ae, le, ls, as});
    }
    if (m_label) m_label->Draw(view, dc, left, top, right, bottom, rop);
    // The old pen goes back before navy and maroon are destroyed at the end of the scope, since a
    // GDI pen must not be deleted while it is selected in a DC.
    dc->SelectObject(oldPen);
    if (oldBrush) dc->SelectObject(oldBrush);
    dc->SetROP2(oldRop);
}

// Differs from Draw in that it needs a DC but not a view. Without a view the lines and the arc are
// left out, because they need DocToDev, and the label alone is drawn.
void CLignesCotes::DrawForExport(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int rop)
{
    if ((m_erased && view && dc) || !dc) return;
    const int oldRop = dc->SetROP2(rop);
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    CPen navy(PS_SOLID, 1, kNavy);
    CPen* oldPen = dc->SelectObject(&navy);
    if (view) {
        auto dev = [&](CPoint p) {
            const CPoint t = Transformed(p);
            return view->DocToDev(t.x, t.y);
        };
        const CPoint as = dev(m_anchorStart), ae = dev(m_anchorEnd), ls = dev(m_lineStart), le = dev(m_lineEnd),
                     v = dev(m_vertex);
        CPen maroon(PS_SOLID, 1, kMaroon);
        if (m_kind == 3) {
            Polyline(dc, {v, as, ls});
            Polyline(dc, {v, ae, le});
            std::vector<CPoint> arc = FlattenArc(ScreenArcCount(view));
            for (CPoint& p : arc) p = view->DocToDev(p.x, p.y);
            dc->SelectObject(&maroon);
            dc->Polyline(arc.data(), static_cast<int>(arc.size()));
            // Selects navy again so that the label starts with the same pen for both figures.
            dc->SelectObject(&navy);
        } else {
            Polyline(dc, {ae, le, ls, as});
        }
    }
    if (m_label) m_label->DrawForExport(view, dc, left, top, right, bottom, rop);
    dc->SelectObject(oldPen);
    if (oldBrush) dc->SelectObject(oldBrush);
    dc->SetROP2(oldRop);
}

void CLignesCotes::DrawPrintable(CDC* dc, double scale, CRect clip)
{
    if (m_erased && dc) return;
    if (!dc) return;
    // RescalePrintMode is a global, switched off for the base class, the lines and the label, then
    // restored on the last line. A return added in between would leave it changed for later
    // printing.
    const int savedMode = RescalePrintMode;
    RescalePrintMode = 0;
    // A scale of zero would divide by zero in dev(), so it counts as 1. The label and the base
    // class get the corrected value too.
    const double s = scale == 0.0 ? 1.0 : scale;
    SElem::DrawPrintable(dc, s, clip);
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    CPen navy(PS_SOLID, 1, kNavy);
    CPen* oldPen = dc->SelectObject(&navy);
    auto dev = [&](CPoint p) {
        const CPoint t = Transformed(p);
        return CPoint(static_cast<int>(t.x / s), static_cast<int>(t.y / s));
    };
    const CPoint as = dev(m_anchorStart), ae = dev(m_anchorEnd), ls = dev(m_lineStart), le = dev(m_lineEnd),
                 v = dev(m_vertex);
    CPen maroon(PS_SOLID, 1, kMaroon);
    if (m_kind == 3) {
        const CPoint tls = Transformed(m_lineStart), tv = Transformed(m_vertex), tle = Transformed(m_lineEnd);
        // Length and radius are taken in document units, before the division by s, so the print
        // scale does not change the number of points.
        const int len = static_cast<int>(SCalcul::ArcLength(tls.x, tls.y, tv.x, tv.y, tle.x, tle.y, m_arcDirection));
        const int q = CutResolution;
        int n;
        if (q < 1) {
            n = len / 500;
        } else {
            const double r = SCalcul::Distance(tv.x, tv.y, tls.x, tls.y) / 1000;
            // The finer steps go to smaller radii. The division is an integer one and comes before
            // the multiplication: a quarter arc of radius 20000 has length 31415 and r = 20, so
            // with q = 4 it gets 31415 / 2000 = 15, times 4 = 60 points.
            n = r > 10 ? (len / 2000) * q : r > 5 ? (len / 1500) * q : (len / 900) * q;
        }
        if (n > 1000) n = 1000;
        // Short arcs, including those whose integer division gave 0, get 9 points.
        if (n < 8) n = 9;
        Polyline(dc, {v, as, ls});
        Polyline(dc, {v, ae, le});
        std::vector<CPoint> arc = FlattenArc(n);
        for (CPoint& p : arc) p = CPoint(static_cast<int>(p.x / s), static_cast<int>(p.y / s));
        dc->SelectObject(&maroon);
        dc->Polyline(arc.data(), static_cast<int>(arc.size()));
    } else {
        Polyline(dc, {ae, le, ls, as});
    }
    if (m_label) m_label->DrawPrintable(dc, s, clip);
    dc->SelectObject(oldPen);
    if (oldBrush) dc->SelectObject(oldBrush);
    RescalePrintMode = savedMode;
}

// Draws the outline as it would look after the given matrix, leaving the element unchanged. There
// is no view parameter, so the active view does the conversion, and nothing is drawn without one.
void CLignesCotes::DrawTransformPreview(CDC* dc, const Matrice* matrix, int a, int b, int c, int d)
{
    ElemView* view = ActiveElemView;
    if (m_erased || !dc || !view || !matrix) return;
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&black);
    // Applies the element's own matrix first and the previewed one second. The values stay doubles
    // between the two steps and are truncated once at the end, so rounding errors do not add up.
    auto twice = [&](CPoint p) {
        double x = p.x, y = p.y;
        TransformPoint(x, y);
        MapThroughD(*matrix, x, y);
        return CPoint(static_cast<int>(x), static_cast<int>(y));
    };
    auto dev = [&](CPoint p) {
        const CPoint t = twice(p);
        return view->DocToDev(t.x, t.y);
    };
    if (m_kind == 3) {
        const CPoint ls = twice(m_lineStart), le = twice(m_lineEnd), v = twice(m_vertex);
        const CPoint dls = view->DocToDev(ls.x, ls.y), dle = view->DocToDev(le.x, le.y), dv = view->DocToDev(v.x, v.y);
        const int n = ArcCount(SCalcul::ArcLength(dls.x, dls.y, dv.x, dv.y, dle.x, dle.y, 1 - m_arcDirection));
        CPointArray arc;
        // The arc is flattened from the points moved by both matrices. The member FlattenArc knows
        // only the element's own matrix and would give the arc at its old place.
        SCalcul::FlattenArcByCount(v.x, v.y, ls.x, ls.y, le.x, le.y, m_arcDirection, arc, n);
        for (CPoint& p : arc) p = view->DocToDev(p.x, p.y);
        Polyline(dc, {dv, dev(m_anchorStart)});
        Polyline(dc, {dv, dev(m_anchorEnd)});
        dc->Polyline(arc.data(), static_cast<int>(arc.size()));
    } else {
        Polyline(dc, {dev(m_anchorEnd), dev(m_lineEnd), dev(m_lineStart), dev(m_anchorStart)});
    }
    dc->SelectObject(oldPen);
    if (oldBrush) dc->SelectObject(oldBrush);
    if (m_label) m_label->DrawTransformPreview(dc, matrix, a, b, c, d);
}

void CLignesCotes::WriteAI(ElemTextOutput* out, void* window)
{
    if (m_kind == 3) {
        ElemView* view = ActiveElemView;
        // With no active view there is no screen length to measure, so a fixed count of 20 is
        // used.
        const int n = view ? ScreenArcCount(view) : 20;
        // The path is a temporary for this export and is freed at the end of the block; m_linePath
        // and m_arcPath are not touched.
        std::unique_ptr<EPath> p(MakePolylinePath(FlattenArc(n), 0));
        p->SetPenColor(kMaroon, 0);
        p->SetPenStyle(PS_SOLID, 0);
        p->SetBrushStyle(BS_NULL, 0);
        p->WriteAI(out, window);
    } else {
        std::unique_ptr<EPath> p(MakePolylinePath(
            {Transformed(m_anchorEnd), Transformed(m_lineEnd), Transformed(m_lineStart), Transformed(m_anchorStart)},
            0));
        p->SetPenColor(kNavy, 0);
        p->SetPenStyle(PS_SOLID, 0);
        p->SetBrushStyle(BS_NULL, 0);
        p->SetPenWidth(1, 0);
        p->WriteAI(out, window);
    }
    if (m_label) m_label->WriteAI(out, window);
}

void CLignesCotes::WriteEPS(ElemTextOutput*, int) {}

// Deletes the paths of the previous call before building new ones, so pointers handed out earlier
// become invalid. The caller must neither delete the listed elements nor keep them past the next
// call, which DrawInBitmapDC, RenderToBitmap and SendToCutter each make.
void CLignesCotes::ToPaths(std::list<SElem*>* out)
{
    delete m_linePath;
    delete m_arcPath;
    m_linePath = nullptr;
    m_arcPath = nullptr;
    const CPoint as = Transformed(m_anchorStart), ae = Transformed(m_anchorEnd), ls = Transformed(m_lineStart),
                 le = Transformed(m_lineEnd), v = Transformed(m_vertex);
    if (m_kind == 3) {
        // One open polyline covers both sides by passing through the vertex twice: out to the
        // anchor and line start, back to the vertex, then to the line end and its anchor.
        m_linePath = MakePolylinePath({v, as, ls, v, le, ae}, 0);
        m_linePath->SetPenColor(kNavy, 0);
        // The move node takes the first point. The arc node takes the other three: the centre, a
        // pseudo point whose x carries the direction flag, and the end.
        m_arcPath = MakePath({kNodeMove, kNodeArc}, {ls, v, CPoint(m_arcDirection, 0), le}, 0);
        m_arcPath->SetPenColor(kMaroon, 0);
    } else {
        m_linePath = MakePolylinePath({ae, le, ls, as}, 0);
        m_linePath->SetPenColor(kNavy, 0);
    }
    // A null list still rebuilds the owned paths, so a call can serve just to refresh them.
    if (!out) return;
    out->push_back(m_linePath);
    if (m_arcPath) out->push_back(m_arcPath);
    if (m_label) out->push_back(m_label);
}

void CLignesCotes::SendToCutter(CCutInfo* info, int pass, int flags, NDecoupe* job)
{
    std::list<SElem*> parts;
    ToPaths(&parts);
    for (SElem* part : parts) {
        // Only the lines and the arc are known to be EPath, which makes the cast valid. The label
        // goes through its own SendToCutter with pass and flags.
        if (part->IsPath())
            CutOwnedPath(static_cast<EPath*>(part), info, job, false);
        else
            part->SendToCutter(info, pass, flags, job);
    }
}

BOOL CLignesCotes::DrawInBitmapDC(SRenderRecord record)
{
    if (!record.bitmap || !record.bitmap->IsAllocated()) return 0;
    if (!RectsMeet(m_bounds, CRect(record.left, record.top, record.right, record.bottom))) return 0;
    std::unique_ptr<CImageDC> own;
    // The record is a copy, so storing the temporary DC in it does not reach the caller. The DC
    // lives in own until the method returns, after the last part has used it.
    if (!record.dc) {
        own = record.bitmap->CreateDC();
        if (!own) return 0;
        record.dc = own.get();
    }
    std::list<SElem*> parts;
    ToPaths(&parts);
    for (SElem* part : parts) part->DrawInBitmapDC(record);
    return 1;
}

// Renders each part into its own temporary bitmap and combines them in the target. The result is 1
// if at least one part was painted.
BOOL CLignesCotes::RenderToBitmap(RasterImage* bitmap, COLORREF color, int left, int top, int right, int bottom,
                                  int bmpLeft, int bmpTop, int bmpRight, int bmpBottom, int mx, int my, BOOL filter,
                                  ElemView* view)
{
    if (!SElem::RenderToBitmap(bitmap, color, left, top, right, bottom, bmpLeft, bmpTop, bmpRight, bmpBottom, mx, my,
                               filter, view))
        return 0;
    CRect S(left, top, right, bottom), D(bmpLeft, bmpTop, bmpRight, bmpBottom);
    S.DeflateRect(mx, my);
    D.DeflateRect(mx, my);
    std::list<SElem*> parts;
    ToPaths(&parts);
    BOOL painted = 0;
    auto target = bitmap->CreateDC();
    for (SElem* part : parts) {
        RasterImage temp;
        if (view) {
            const CRect E = DeviceRect(view, m_bounds);
            CRect P = DeviceRect(view, BoundsOf(part, 0));
            P.InflateRect(mx, my);
            CRect R;
            // Only the portion of the part inside the requested area is rendered; a part wholly
            // outside is skipped.
            if (!R.IntersectRect(P, D)) continue;
            if (!part->RenderToBitmap(&temp, color, P.left, P.top, P.right, P.bottom, R.left, R.top, R.right,
                                      R.bottom, mx, my, 0, view))
                continue;
            // Turns device coordinates into bitmap coordinates. With E.left = S.left = 100,
            // bmpLeft = 118 and mx = 2, D.left is 120; a part at R.left = 130 goes to 30, then 10,
            // then 12, which is 130 - 118.
            R.OffsetRect(-E.left, -E.top);
            R.OffsetRect(S.left - D.left, S.top - D.top);
            R.OffsetRect(mx, my);
            // SRCPAINT combines the pixels with OR, so a later part does not wipe out an earlier
            // one where their rectangles overlap.
            painted |= temp.Paint(*target, R, nullptr, nullptr, SRCPAINT) ? 1 : 0;
        } else {
            const CRect E = m_bounds, P0 = BoundsOf(part, 0);
            const double ew = ElemRight(E) - ElemLeft(E), eh = ElemTop(E) - ElemBottom(E);
            // A flat element has no proportion to map by and would divide by zero below.
            if (ew == 0 || eh == 0) continue;
            // Places the part in S in proportion to its place in the element's bounds. If E starts
            // at 1000 and is 2000 wide, and S starts at 10 and is 100 wide, x = 1500 maps to 10 +
            // 0.25 * 100 = 35.
            auto mapX = [&](int x) { return static_cast<int>(S.left + (x - ElemLeft(E)) / ew * S.Width()); };
            auto mapY = [&](int y) { return static_cast<int>(S.top + (y - ElemBottom(E)) / eh * S.Height()); };
            CRect P(mapX(ElemLeft(P0)), mapY(ElemBottom(P0)), mapX(ElemRight(P0)), mapY(ElemTop(P0)));
            P.NormalizeRect();
            P.InflateRect(mx, my);
            if (!part->RenderToBitmap(&temp, color, P.left, P.top, P.right, P.bottom, P.left, P.top, P.right,
                                      P.bottom, mx, my, 0, nullptr))
                continue;
            CRect paint = P;
            paint.OffsetRect(mx - S.left, my - S.top);
            // mapY puts the element's bottom at S.top, so for this view type the rectangle is
            // mirrored vertically: in a bitmap 100 high, 20 to 30 becomes 70 to 80.
            if (bitmap->ViewPerspective() == VIEW_TOP_LEFT) {
                const int t = bitmap->Height() - paint.bottom, b = bitmap->Height() - paint.top;
                paint.top = t;
                paint.bottom = b;
            }
            painted |= temp.Paint(*target, paint, nullptr, nullptr, SRCPAINT) ? 1 : 0;
        }
    }
    target->Release();
    // The parts were rendered with the filter off; smoothing runs once over the combined picture,
    // after its DC is released.
    if (filter) SmoothImage(*bitmap, 5);
    return painted;
}
