// Drawing a group on screen, in the print pass and for export, and its hit
// test. A plain group lets every child draw itself, clipped by the mask
// paths before it; a compound group draws each run of consecutive
// non-group children as one outline with one pen and one brush.

#include <algorithm>
#include <cmath>
#include <memory>

#include "color/gradient.h"
#include "elements/display_settings.h"
#include "elements/services.h"
#include "elements/shape.h"
#include "document/services.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "path/path_draw.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/graphics.h"
#include "platform/strings.h"
#include "raster/picture.h"
#include "raster/raster_settings.h"
#include "raster/raster_strings.h"

namespace {

// Undoes the view's mapping from its scales m[0] and m[3] and its offsets m[4] and m[5]; the other
// two entries are not used. A zero scale cannot be inverted and gives (0, 0). Floor rounds the
// same way on both sides of zero: with scale 2 and offset 100, device 99 gives -0.5 and so -1,
// where a cast would give 0.
CPoint DeviceToDoc(ElemView* view, int x, int y)
{
    double m[6];
    view->DocToDevAffine(m);
    if (m[0] == 0.0 || m[3] == 0.0) return CPoint(0, 0);
    return CPoint(static_cast<int>(std::floor((x - m[4]) / m[0])), static_cast<int>(std::floor((y - m[5]) / m[3])));
}

// The pen, brush and outline of one compound run through the device
// context (gradient fills and texts, and the print pass).
void DrawRunGdi(EPicture& g, CDC* dc, SElem* style, const std::vector<CPoint>& pts, const std::vector<int>& counts,
                double scale, bool screen, const DeviceMap* view, CRect gradientRect)
{
    // Colours, pen width and fill come from the style element, while caps, joins, miter limit,
    // hatch and fill rule come from the group. With a gradient no brush is made; the fill is
    // painted later through a clip.
    if (pts.empty() || counts.empty()) return;
    auto* shape = dynamic_cast<EShape*>(style);
    const bool gradient = shape && shape->m_fillMode == 1 && shape->m_gradient;
    const bool wire = screen && WireframeMode && !dc->IsPrinting();
    COLORREF penColor = style->GetPenColor();
    int penStyle = style->GetPenStyle();
    // Wireframe on screen swaps the pen for a solid dark blue one, but a gradient run keeps its
    // own pen colour and style.
    if (wire && !gradient) {
        penStyle = 0;
        penColor = RGB(0, 0, 128);
    }
    // Brings the width from document to device units: 50 at 20 units per pixel is 2.5 and becomes
    // 2.
    int w = scale != 0.0 ? static_cast<int>(style->GetPenWidth() / scale) : 1;
    // Only styles 0 (PS_SOLID) and 6 (PS_INSIDEFRAME) can be wider than one unit.
    if ((penStyle != 0 && penStyle != 6) || w <= 1 || WireframeMode) w = 1;
    dc->SetMiterLimit(g.GetMiterLimit());
    LOGBRUSH pb{BS_SOLID, penColor, 3};
    CPen pen;
    pen.CreatePen(penStyle | PS_GEOMETRIC | g.GetLineCap() | g.GetLineJoin(), w, &pb);
    CBrush brush;
    int brushStyle = BS_NULL;
    if (!gradient) {
        brushStyle = style->GetBrushStyle();
        if (wire) brushStyle = BS_NULL;
        LOGBRUSH lb{static_cast<UINT>(brushStyle), style->GetBrushColor(), static_cast<std::uint32_t>(g.GetBrushHatch())};
        brush.CreateBrushIndirect(&lb);
    }
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = gradient ? nullptr : dc->SelectObject(&brush);
    // Stroking uses up the path held by the context, so it is built again for each later step.
    auto buildPath = [&] {
        dc->BeginPath();
        if (!gradient) {
            // Kind 1 leaves the overlap of two outlines empty; other kinds fill by winding.
            dc->SetPolyFillMode(g.m_kind == 1 ? ALTERNATE : WINDING);
            if (counts.size() == 1)
                dc->Polygon(pts.data(), static_cast<int>(pts.size()));
            else
                dc->PolyPolygon(pts.data(), counts.data(), static_cast<int>(counts.size()));
        } else {
            // PolyPolyline takes its counts as DWORD, unlike PolyPolygon. The line calls add no
            // closing edge, so a contour must repeat its first point to be stroked all round.
            std::vector<DWORD> dw(counts.begin(), counts.end());
            if (counts.size() == 1)
                dc->Polyline(pts.data(), static_cast<int>(pts.size()));
            else
                dc->PolyPolyline(pts.data(), dw.data(), static_cast<int>(dw.size()));
        }
        dc->EndPath();
    };
    buildPath();
    if (brushStyle == BS_NULL || gradient)
        dc->StrokePath();
    else
        dc->StrokeAndFillPath();
    if (gradient) {
        // The path becomes a clip for the gradient. RestoreDC has to lift that clip before the
        // last stroke: the gradient has covered the inner half of the first stroke, and a clipped
        // stroke would lack its outer half.
        const int saved = dc->SaveDC();
        buildPath();
        dc->SelectClipPath(RGN_AND);
        gradientRect.NormalizeRect();
        shape->m_gradient->Draw(view, dc, &gradientRect);
        dc->RestoreDC(saved);
        buildPath();
        dc->StrokePath();
    }
    // The pen and brush are locals, so the old objects must be back in the context before the
    // destructors run.
    dc->SelectObject(oldPen);
    if (oldBrush) dc->SelectObject(oldBrush);
}

// Adds a closed path's outline (document units) to a clip path.
void AddMaskOutline(gdiplus::GraphicsPath& clip, SElem* child)
{
    if (!child->IsPath()) return;
    BuildGdiplusPath(*static_cast<EPath*>(child), &clip, true);
}

}  // namespace

// A plain group draws its children in list order, with mask paths clipping what follows them. A
// compound group goes run by run: nested groups draw themselves, runs led by a gradient shape or a
// text line go through DrawRunGdi, and the others through DrawCompoundGdiPlus.
void EPicture::Draw(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int rop)
{
    if (!view || !dc) return;
    CRect update(left, top, right, bottom);
    update.NormalizeRect();
    const int saved = dc->SaveDC();
    if (m_kind == 0) {
        gdiplus::GraphicsPath accumulated(gdiplus::FillModeAlternate);
        gdiplus::GraphicsPath region(gdiplus::FillModeAlternate);
        bool masking = false, clipped = false;
        const int n = GetCount();
        for (int i = 0; i < n; ++i) {
            SElem* c = m_children[static_cast<std::size_t>(i)];
            const auto* shape = dynamic_cast<EShape*>(c);
            const bool isMask = c->IsPath() && shape && shape->m_mask;
            // Masks add up within the group. For mask, mask, path A, path B, the first mask only
            // joins accumulated; the second finds a plain path next, so both are copied into
            // region, and A and B draw clipped by it.
            if (isMask) {
                masking = true;
                AddMaskOutline(accumulated, c);
                const bool lastChild = i + 1 == n;
                bool nextPlain = false;
                if (!lastChild) {
                    SElem* next = m_children[static_cast<std::size_t>(i + 1)];
                    const auto* ns = dynamic_cast<EShape*>(next);
                    nextPlain = next->IsPath() && !(ns && ns->m_mask);
                }
                if (nextPlain || lastChild) {
                    region = accumulated;
                    clipped = true;
                    c->m_clipRegion = &region;
                }
                continue;  // a mask is never drawn
            }
            // The children share the address of one local region, which a later mask refills, so
            // each child must draw before the loop moves on.
            c->m_clipRegion = masking && clipped ? &region : nullptr;
            c->Draw(view, dc, update.left, update.top, update.right, update.bottom, R2_COPYPEN);
        }
        // The regions live for this call only.
        for (SElem* c : m_children) c->m_clipRegion = nullptr;
    } else {
        for (int i = 0; i < GetCount(); ++i) {
            SElem* c = m_children[static_cast<std::size_t>(i)];
            if (c->IsPicture()) {
                c->Draw(view, dc, update.left, update.top, update.right, update.bottom, R2_COPYPEN);
                continue;
            }
            const int runSaved = dc->SaveDC();
            const auto* shape = dynamic_cast<EShape*>(c);
            const bool gradient = shape && shape->m_fillMode == 1 && shape->m_gradient;
            if (gradient || c->IsTextLine()) {
                int start = i;
                // With scale 1.0 and no view the cache holds document units, converted to device
                // points below. start comes back as the index of the run's last child, so the
                // loop's increment lands just after the run.
                BuildOutlineCache(&start, 1.0, nullptr, nullptr);
                std::vector<CPoint> pts;
                pts.reserve(m_outlinePoints.size());
                for (const CPoint& p : m_outlinePoints) pts.push_back(view->DocToDev(p.x, p.y));
                CRect gr = shape ? shape->m_gradientRect : CRect();
                gr = view->DocToDevRect(ElemLeft(gr), ElemBottom(gr), ElemRight(gr), ElemTop(gr));
                DrawRunGdi(*this, dc, c, pts, m_outlineCounts, view->DocUnitsPerPixel(), true, view, gr);
                i = start;
            } else {
                int start = i;
                DrawCompoundGdiPlus(dc, view, c, &start);
                i = start;
            }
            dc->RestoreDC(runSaved);
        }
    }
    SElem::Draw(view, dc, left, top, right, bottom, rop);
    dc->RestoreDC(saved);
}

void EPicture::DrawPrintable(CDC* dc, double scale, CRect clip)
{
    if (!dc) return;
    const int saved = dc->SaveDC();
    CRect area = clip;
    area.NormalizeRect();
    if (m_kind == 0) {
        for (SElem* c : m_children) {
            CRect b;
            c->GetBounds(&b, 0);
            b.NormalizeRect();
            // Equality counts as meeting, so a child with a flat box, such as a horizontal line
            // with top and bottom both at 50, is still printed in an area from 0 to 100.
            const bool meet = b.left <= area.right && area.left <= b.right && b.top <= area.bottom && area.top <= b.bottom;
            if (meet) c->DrawPrintable(dc, scale, clip);
            if (g_printSizeLabels) DrawSizeLabel(dc);
        }
    } else {
        for (int i = 0; i < GetCount(); ++i) {
            SElem* c = m_children[static_cast<std::size_t>(i)];
            if (c->IsPicture()) {
                c->DrawPrintable(dc, scale, clip);
                continue;
            }
            int start = i;
            BuildOutlineCache(&start, scale, dc, nullptr);
            // For a run over children 2 to 4, start comes back as 4: child 4 gives the style and
            // the loop goes on at 5.
            SElem* style = m_children[static_cast<std::size_t>(std::max(start, i))];
            CRect b;
            SElem::GetBounds(&b, 0);
            // A zero scale is taken as 1 to keep the divisions below valid. An edge at 1000 with
            // scale 4 becomes 250.
            const double s = scale != 0.0 ? scale : 1.0;
            const CRect gr(static_cast<int>(ElemLeft(b) / s), static_cast<int>(ElemBottom(b) / s),
                           static_cast<int>(ElemRight(b) / s), static_cast<int>(ElemTop(b) / s));
            const int runSaved = dc->SaveDC();
            DrawRunGdi(*this, dc, style, m_outlinePoints, m_outlineCounts, scale, false, nullptr, gr);
            dc->RestoreDC(runSaved);
            // The larger index is kept so that the loop can never step back and repeat a run.
            i = std::max(start, i);
        }
    }
    SElem::DrawPrintable(dc, scale, clip);
    dc->RestoreDC(saved);
}

void EPicture::DrawSizeLabel(CDC* dc)
{
    if (!dc) return;
    // The figures describe m_secondRect, while the place of the text comes from m_bounds.
    const CRect& s = m_secondRect;
    const int unit = g_displayUnit;
    auto fmt = [unit](double v) {
        CString out;
        SCalcul::FormatDecimals(out, SCalcul::DeviceToUnit(v, 10000.0, unit), 2);
        return out;
    };
    CString text = CString("( X: ") + fmt(ElemLeft(s)) + ", Y: " + fmt(ElemBottom(s)) + ") " +
                   LoadStringId(IDS_UNIT_NAME_LABEL) + SCalcul::GetUnitName(unit) + " <-- " +
                   LoadStringId(IDS_UNIT_LABEL) + fmt(ElemRight(s) - ElemLeft(s)) + " -->";
    // The 10 is taken off after the division, so the gap to the group does not depend on this
    // factor.
    const double f = PrinterUnitsPerPixel != 0.0 ? PrinterUnitsPerPixel : 1.0;
    dc->TextOut(static_cast<int>(ElemLeft(m_bounds) / f), static_cast<int>(ElemBottom(m_bounds) / f - 10), text);
}

void EPicture::DrawForExport(ElemView* view, CDC* dc, int a, int b, int c, int d, int e)
{
    if (m_kind == 0) {
        for (SElem* child : m_children) child->DrawForExport(view, dc, a, b, c, d, e);
        return;
    }
    // The leaves of a compound group share outlines, so they cannot be exported one by one. The
    // first leaf triggers Draw, with a to d as the rectangle and e as the raster operation, and
    // the flag keeps later leaves from repeating it.
    bool drawnWhole = false;
    for (SElem* child : m_children) {
        if (child->IsPicture()) {
            child->DrawForExport(view, dc, a, b, c, d, e);
        } else if (!drawnWhole) {
            // The group draws itself whole once for its leaves.
            Draw(view, dc, a, b, c, d, e);
            drawnWhole = true;
        }
    }
}

void EPicture::DrawTransformPreview(CDC* dc, const Matrice* matrix, int a, int b, int c, int d)
{
    SElem::DrawTransformPreview(dc, matrix, a, b, c, d);
}

void EPicture::DrawTransformPreviewTimed(int a, int b, int c)
{
    if (m_kind != 0) return;
    for (SElem* child : m_children)
        if (child->IsPicture()) static_cast<EPicture*>(child)->DrawTransformPreviewTimed(a, b, c);
}

// Rejects a point outside the group's bounds in document units first, and only then asks the
// children or builds regions from the compound outlines in device units. A locked group is never
// hit.
BOOL EPicture::HitTest(ElemView* view, int x, int y, int)
{
    if (!view || IsLocked()) return 0;
    CRect b;
    SElem::GetBounds(&b, 0);
    const CPoint p = DeviceToDoc(view, x, y);
    // The left and bottom edges belong to the box, the right and top edges do not.
    if (!(ElemLeft(b) <= p.x && p.x < ElemRight(b) && ElemBottom(b) <= p.y && p.y < ElemTop(b))) return 0;
    if (m_kind == 0) {
        for (SElem* c : m_children)
            if (c->HitTest(view, x, y, 0)) return 1;
        return 0;
    }
    CRect dev = view->DocToDevRect(ElemLeft(b), ElemBottom(b), ElemRight(b), ElemTop(b));
    dev.NormalizeRect();
    for (int i = 0; i < GetCount(); ++i) {
        SElem* c = m_children[static_cast<std::size_t>(i)];
        if (c->IsPicture()) {
            if (c->HitTest(view, x, y, 0)) return 1;
            continue;
        }
        int start = i;
        // Passing the view gives the cache in device units, to match x and y. Drawing fills the
        // same members in other units, so each user must rebuild the cache before reading it.
        BuildOutlineCache(&start, 1.0, nullptr, view);
        i = std::max(i, start);
        // The index has already moved past the run, so this skips the run as a whole. In a group
        // this large on screen, only nested groups can still report a hit.
        if (dev.Width() >= 32000 || dev.Height() >= 32000) continue;
        if (m_outlineCounts.empty()) continue;
        CRgn rgn;
        // The same fill rule as in DrawRunGdi, so a click in a hole misses the group.
        const int mode = m_kind == 1 ? ALTERNATE : WINDING;
        const BOOL made = m_outlineCounts.size() == 1
                              ? rgn.CreatePolygonRgn(m_outlinePoints.data(), static_cast<int>(m_outlinePoints.size()), mode)
                              : rgn.CreatePolyPolygonRgn(m_outlinePoints.data(), m_outlineCounts.data(),
                                                         static_cast<int>(m_outlineCounts.size()), mode);
        if (made) {
            if (rgn.PtInRegion(x, y)) return 1;
        } else if (m_outlineCounts.size() > 1) {
            return 1;  // no region for the outlines: inside the bounds counts
        }
    }
    return 0;
}
