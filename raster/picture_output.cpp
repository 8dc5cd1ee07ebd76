// Group output driven by other parts of the program: the outline cache of
// compound groups and their one-path drawing, the silhouette and colour
// rendering into images, the Illustrator and EPS bodies, and the envelope
// distortion edit.

#include <algorithm>
#include <cmath>
#include <memory>

#include "color/gradient.h"
#include "elements/services.h"
#include "elements/shape.h"
#include "path/path.h"
#include "path/path_draw.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/graphics.h"
#include "platform/imaging/raster_ops.h"
#include "raster/picture.h"
#include "raster/raster_settings.h"

namespace {

// Appends one flattened path as a closed polygon of the cache.
void AppendPolygon(EPicture& g, const EPath& flat, bool isPath, double scale, ElemView* view)
{
    // The start index lets the count cover just this polygon, since the arrays already hold
    // earlier ones. The counts must add up to the number of points, because PolyPolygon walks the
    // point array by them.
    const std::size_t start = g.m_outlinePoints.size();
    bool first = true;
    CPoint previous;
    for (const CPoint& p : flat.m_points) {
        CPoint q;
        if (view) {
            q = view->DocToDev(p.x, p.y);
        } else if (scale != 1.0) {
            // Truncation goes toward zero, not down: at scale 10 a coordinate of 15 becomes 1 and
            // -15 becomes -1.
            q = CPoint(static_cast<int>(std::trunc(p.x / scale)), static_cast<int>(std::trunc(p.y / scale)));
        } else {
            q = p;
        }
        // Nearby document points can fall on the same device pixel, so consecutive repeats are
        // dropped. This holds for path children drawn through a view; polygons from text keep
        // their repeats, as do document-unit points.
        if (view && isPath && !first && q == previous) continue;
        g.m_outlinePoints.push_back(q);
        previous = q;
        first = false;
    }
    int count = static_cast<int>(g.m_outlinePoints.size() - start);
    // An empty path must add no count, or the count array would hold a polygon of zero points.
    if (count == 0) return;
    // An open path gets its first point again at the end and the count includes it: three points
    // are stored as four. A closed one is stored as it is.
    if (!flat.m_closed) {
        g.m_outlinePoints.push_back(g.m_outlinePoints[start]);
        ++count;
    }
    g.m_outlineCounts.push_back(count);
}

}  // namespace

// Adds to the cache without clearing it, so several elements can be gathered one after another.
// The view is used unchecked and must not be null when there are points to convert.
void EPicture::AppendOutline(SElem* element, ElemView* view)
{
    std::vector<std::unique_ptr<EPath>> flats;
    if (element->IsTextLine()) {
        PictureTextServices& text = GetPictureTextServices();
        if (text.convertToPaths) {
            std::vector<EPath*> paths;
            text.convertToPaths(element, paths);
            for (EPath* p : paths) {
                // The converted paths belong to the caller. Each is flattened into a copy and then
                // deleted, so only the copies live on in flats.
                flats.emplace_back(p->CloneTransformed(0, 100));
                delete p;
            }
        }
        for (const auto& f : flats) {
            if (!f) continue;
            const std::size_t start = m_outlinePoints.size();
            for (const CPoint& p : f->m_points) {
                const CPoint q = view->DocToDev(p.x, p.y);
                // The size test keeps the first point from being compared with the last point of
                // the polygon before it, which would wrongly drop it when two polygons touch.
                if (m_outlinePoints.size() > start && m_outlinePoints.back() == q) continue;
                m_outlinePoints.push_back(q);
            }
            if (m_outlinePoints.size() == start) continue;
            m_outlinePoints.push_back(m_outlinePoints[start]);
            m_outlineCounts.push_back(static_cast<int>(m_outlinePoints.size() - start));
        }
        return;
    }
    std::unique_ptr<EPath> flat(element->CloneTransformed(0, 100));
    if (!flat) return;  // images and groups have no outline here
    const std::size_t start = m_outlinePoints.size();
    for (const CPoint& p : flat->m_points) {
        const CPoint q = view->DocToDev(p.x, p.y);
        // Any point equal to the first one is left out, so a path that already returns to its
        // start is not closed twice: A B C A is gathered as A B C, then closed below, giving a
        // count of 4.
        if (m_outlinePoints.size() > start && q == m_outlinePoints[start]) continue;
        m_outlinePoints.push_back(q);
    }
    if (m_outlinePoints.size() == start) return;
    m_outlinePoints.push_back(m_outlinePoints[start]);
    m_outlineCounts.push_back(static_cast<int>(m_outlinePoints.size() - start));
}

// Rebuilds the cache for one run of children, from *start up to the next nested group or the end.
// On return *start is the last index of the run, so a caller's loop goes on correctly with its own
// increment. Without a view and with scale 1.0 the points stay in document units.
void EPicture::BuildOutlineCache(int* start, double scale, CDC*, ElemView* view)
{
    // For kind 0 the old cache contents and *start are left untouched, so a caller must not read
    // the cache as fresh in that case.
    if (m_kind == 0 || !start) return;
    m_outlineCounts.clear();
    m_outlinePoints.clear();
    PictureTextServices& text = GetPictureTextServices();
    for (int i = *start; i < GetCount(); ++i) {
        *start = i;
        SElem* c = m_children[static_cast<std::size_t>(i)];
        // Stopping one short makes the caller's next increment land on the group itself. With
        // path, path, group from 0, *start comes back as 1 and the caller continues at 2.
        if (c->IsPicture()) {
            *start = i - 1;
            return;
        }
        if (c->IsTextLine()) {
            if (!text.convertToPaths) continue;
            std::vector<EPath*> paths;
            text.convertToPaths(c, paths);
            // One text line can yield several paths, and each becomes a polygon of its own. The
            // service hands over ownership, so every path is deleted once flattened.
            for (EPath* p : paths) {
                std::unique_ptr<EPath> flat(p->CloneTransformed(0, 100));
                delete p;
                if (flat) AppendPolygon(*this, *flat, false, scale, view);
            }
        } else if (c->IsPath()) {
            std::unique_ptr<EPath> flat(c->CloneTransformed(0, 100));
            if (flat) AppendPolygon(*this, *flat, true, scale, view);
        }
    }
}

namespace {

gdiplus::Matrix ViewMatrix(ElemView* view)
{
    // A null view gives the identity matrix, leaving coordinates as they are.
    if (!view) return gdiplus::Matrix();
    double m[6];
    view->DocToDevAffine(m);
    return gdiplus::Matrix(static_cast<float>(m[0]), static_cast<float>(m[1]), static_cast<float>(m[2]),
                           static_cast<float>(m[3]), static_cast<float>(m[4]), static_cast<float>(m[5]));
}

}  // namespace

// One run of consecutive path children as one path in the style of the
// style child; a child with the mask flag clips what follows.
static void DrawRunGdiPlus(EPicture& g, CDC* dc, ElemView* view, SElem* stylePath, int* start,
                           const gdiplus::Matrix& matrix, bool alwaysClip, int choiceOverride)
{
    // Kind 1 fills by the alternate rule, so overlapping outlines cut holes; other kinds use
    // winding, where the direction of the outlines decides.
    gdiplus::GraphicsPath gp(g.m_kind == 1 ? gdiplus::FillModeAlternate : gdiplus::FillModeWinding);
    gdiplus::GraphicsPath clip(gdiplus::FillModeAlternate);
    bool masked = false;
    // Follows the same *start convention as BuildOutlineCache, stopping one short of a nested
    // group. Text lines are stepped over here, whereas the cache takes them in as polygons.
    for (int i = *start; i < g.GetCount(); ++i) {
        *start = i;
        SElem* c = g.m_children[static_cast<std::size_t>(i)];
        if (c->IsPicture()) {
            *start = i - 1;
            break;
        }
        if (!c->IsPath()) continue;
        auto* p = static_cast<EPath*>(c);
        BuildGdiplusPath(*p, &gp, p->m_closed != 0);
        if (p->m_mask) {
            // The clip takes the whole path gathered so far, not just the mask child. A later mask
            // child in the same run replaces it with a larger one that includes the earlier
            // outlines.
            clip = gp;
            masked = true;
        }
    }
    auto* shape = dynamic_cast<EShape*>(stylePath);
    // By now *start has already moved past the run, so the caller's loop advances even when the
    // style child cannot draw.
    if (!shape) return;
    gdiplus::Graphics graphics(dc);
    // A negative override means the choice comes from the style child: its m_orientation if it is
    // a path, otherwise 1.
    const int choice = choiceOverride >= 0 ? choiceOverride : (stylePath->IsPath() ? static_cast<EPath*>(stylePath)->m_orientation : 1);
    shape->DrawGdiPlus(view, dc, choice, &graphics, &gp, (masked || alwaysClip) && masked ? &clip : nullptr, &matrix);
}

void EPicture::DrawCompoundGdiPlus(CDC* dc, ElemView* view, SElem* stylePath, int* start)
{
    if (!dc || !start) return;
    DrawRunGdiPlus(*this, dc, view, stylePath, start, ViewMatrix(view), false, -1);
}

// With no view, the given matrix has to carry the whole mapping from document units to image
// pixels.
void EPicture::DrawCompoundInBitmap(CDC* dc, SElem* stylePath, int* start, const gdiplus::Matrix& matrix)
{
    if (!dc || !start) return;
    DrawRunGdiPlus(*this, dc, nullptr, stylePath, start, matrix, true, 1);
}

// ---------------------------------------------------------------------------
// Silhouette

BOOL EPicture::RenderToBitmap(RasterImage* bitmap, COLORREF color, int left, int top, int right, int bottom,
                              int bmpLeft, int bmpTop, int bmpRight, int bmpBottom, int mx, int my, BOOL post,
                              ElemView* view)
{
    if (!SElem::RenderToBitmap(bitmap, color, left, top, right, bottom, bmpLeft, bmpTop, bmpRight, bmpBottom, mx, my,
                               post, view))
        return 0;
    // The margins cancel in E minus W, leaving left - bmpLeft: the shift from the window's corner
    // to the element's. With left 100, bmpLeft 130 and mx 2, the element's left edge falls at -30
    // + 2 = -28, so the part outside the window is cut off.
    const CRect E(left + mx, top + my, right - mx, bottom - my);
    const CRect W(bmpLeft + mx, bmpTop + my, bmpRight - mx, bmpBottom - my);
    CRect b;
    SElem::GetBounds(&b, 0);
    const int BW = bitmap->Width(), BH = bitmap->Height();
    BOOL result = 0;
    if (m_kind == 1) {
        // The cache may hold device points of a view: built afresh in
        // document units.
        int start = 0;
        BuildOutlineCache(&start, 1.0, nullptr, nullptr);
        std::vector<CPoint> pts;
        pts.reserve(m_outlinePoints.size());
        CRect dev;
        if (view) {
            dev = view->DocToDevRect(ElemLeft(b), ElemBottom(b), ElemRight(b), ElemTop(b));
            dev.NormalizeRect();
        }
        // At least 1, so that a group with no width or height does not cause a division by zero.
        const double bw = std::max(1, ElemRight(b) - ElemLeft(b)), bh = std::max(1, ElemTop(b) - ElemBottom(b));
        for (const CPoint& p : m_outlinePoints) {
            if (view) {
                const CPoint d = view->DocToDev(p.x, p.y);
                pts.emplace_back(d.x - dev.left + E.left - W.left + mx, d.y - dev.top + E.top - W.top + my);
            } else {
                // The position inside the bounds is spread over the image less its margins. With
                // BW 100, mx 2 and equal E and W, a point halfway across lands at 48 + 2 = 50.
                const int x = static_cast<int>(std::trunc((p.x - ElemLeft(b)) / bw * (BW - 2 * mx))) + E.left - W.left + mx;
                int y = static_cast<int>(std::trunc((p.y - ElemBottom(b)) / bh * (BH - 2 * my))) + E.top - W.top + my;
                // Document y grows upward, so an image whose origin is at the top left needs the
                // row mirrored.
                if (bitmap->ViewPerspective() == VIEW_TOP_LEFT) y = BH - y;
                pts.emplace_back(x, y);
            }
        }
        auto dc = bitmap->CreateDC();
        if (!dc) return 0;
        CBrush brush(color);
        CPen pen(PS_SOLID, 1, color);
        CBrush* ob = dc->SelectObject(&brush);
        CPen* op = dc->SelectObject(&pen);
        dc->SetPolyFillMode(ALTERNATE);
        if (!pts.empty()) {
            dc->BeginPath();
            if (m_outlineCounts.size() == 1)
                dc->Polygon(pts.data(), static_cast<int>(pts.size()));
            else
                dc->PolyPolygon(pts.data(), m_outlineCounts.data(), static_cast<int>(m_outlineCounts.size()));
            dc->EndPath();
            SElem* first = m_children.empty() ? nullptr : m_children.front();
            // The first child decides for the whole compound. A closed child with neither pen nor
            // brush is filled too, so that an element invisible in the drawing still leaves a
            // solid silhouette.
            const bool fill = first && first->m_closed &&
                              (first->IsFilled() || (first->GetPenStyle() == PS_NULL && first->GetBrushStyle() == BS_NULL));
            if (fill)
                dc->StrokeAndFillPath();
            else
                dc->StrokePath();
        }
        // The old objects go back before brush and pen are destroyed, because GDI cannot delete an
        // object that is still selected into a DC.
        dc->SelectObject(ob);
        dc->SelectObject(op);
        dc->Release();
        result = 1;
    } else {
        SElemList leaves;
        // Other kinds are composed leaf by leaf: each leaf renders its own silhouette into a
        // temporary image, which is then merged into the target.
        CollectChildren(leaves, TRUE);
        CRect G;
        if (view) {
            G = view->DocToDevRect(ElemLeft(b), ElemBottom(b), ElemRight(b), ElemTop(b));
            G.NormalizeRect();
            G.InflateRect(mx, my);
        }
        const double bw = std::max(1, ElemRight(b) - ElemLeft(b)), bh = std::max(1, ElemTop(b) - ElemBottom(b));
        auto target = bitmap->CreateDC();
        if (!target) return 0;
        for (SElem* c : leaves) {
            CRect cb;
            c->GetBounds(&cb, 0);
            CRect R, V;
            if (view) {
                CRect D = view->DocToDevRect(ElemLeft(cb), ElemBottom(cb), ElemRight(cb), ElemTop(cb));
                D.NormalizeRect();
                D.InflateRect(mx, my);
                // D and the window are both in device coordinates. V is the visible part of the
                // leaf, and a leaf wholly outside the window costs no rendering.
                if (!V.IntersectRect(D, CRect(bmpLeft, bmpTop, bmpRight, bmpBottom))) continue;
                R = D;
                RasterImage part;
                // Leaves are rendered with post set to 0, so softening happens once on the
                // finished image and not again for each leaf.
                if (!c->RenderToBitmap(&part, color, R.left, R.top, R.right, R.bottom, V.left, V.top, V.right, V.bottom,
                                       mx, my, 0, view))
                    continue;
                // Two shifts take V from device to image coordinates: first relative to the
                // group's inflated corner, then by the group's offset in the window. When left
                // equals G.left, the sum is simply V.left - bmpLeft.
                V.OffsetRect(-G.left, -G.top);
                V.OffsetRect(E.left - W.left, E.top - W.top);
                // SRCPAINT combines pixels with OR, so an overlapping leaf adds to the silhouette
                // instead of wiping out what earlier leaves left there.
                if (part.Paint(*target, V, nullptr, nullptr, SRCPAINT)) result = 1;
            } else {
                const int x1 = static_cast<int>((ElemLeft(cb) - ElemLeft(b)) / bw * (E.Width() - 2 * mx)) + E.left + mx;
                const int x2 = static_cast<int>((ElemRight(cb) - ElemLeft(b)) / bw * (E.Width() - 2 * mx)) + E.left + mx;
                const int y1 = static_cast<int>((ElemBottom(cb) - ElemBottom(b)) / bh * (E.Height() - 2 * my)) + E.top + my;
                const int y2 = static_cast<int>((ElemTop(cb) - ElemBottom(b)) / bh * (E.Height() - 2 * my)) + E.top + my;
                R = CRect(x1, y1, x2, y2);
                R.NormalizeRect();
                R.InflateRect(mx, my);
                RasterImage part;
                if (!c->RenderToBitmap(&part, color, R.left, R.top, R.right, R.bottom, R.left, R.top, R.right, R.bottom,
                                       mx, my, 0, nullptr))
                    continue;
                V = R;
                V.OffsetRect(-E.left, -E.top);
                if (bitmap->ViewPerspective() == VIEW_TOP_LEFT) {
                    // Both edges are computed before either is stored, since each comes from the
                    // other. With BH 100, rows 10 to 30 become 70 to 90.
                    const int t = BH - V.bottom, bo = BH - V.top;
                    V.top = t;
                    V.bottom = bo;
                }
                if (part.Paint(*target, V, nullptr, nullptr, SRCPAINT)) result = 1;
            }
        }
        target->Release();
    }
    if (post) imaging::Soften(*bitmap, 5);
    return result;
}

// ---------------------------------------------------------------------------
// Colour rendering into an image

BOOL EPicture::DrawInBitmapDC(SRenderRecord rec)
{
    // rec.top carries the lower document edge and rec.bottom the upper one, as document y grows
    // upward.
    const int L = rec.left, B = rec.top, R = rec.right, T = rec.bottom;
    CRect area = ElemRect(L, B, R, T);
    area.NormalizeRect();
    CRect bounds;
    SElem::GetBounds(&bounds, 0);
    // The comparison includes the edges, so a group that only touches the area, or has no width,
    // is still drawn.
    if (!(bounds.left <= area.right && area.left <= bounds.right && bounds.top <= area.bottom && area.top <= bounds.bottom))
        return 0;
    RasterImage* bitmap = rec.bitmap;
    if (!bitmap || !bitmap->IsAllocated()) return 0;
    std::unique_ptr<CImageDC> own;
    CDC* dc = rec.dc;
    if (!dc) {
        own = bitmap->CreateDC();
        if (!own) return 0;
        dc = own.get();
        // The record is this call's own copy. Storing the DC in it makes nested groups share that
        // DC, while only the call that created it releases it.
        rec.dc = dc;
    }
    // Empty groups are only passed over; drawing changes nothing of the group.
    double f = 10000.0 / std::max(1, bitmap->XResolution()), gsc = 10000.0 / std::max(1, bitmap->YResolution());
    // Both factors are document units per pixel. When fitting, the area is stretched over the
    // whole image: 5000 units across 100 pixels gives 50.
    if (rec.fit) {
        f = static_cast<double>(R - L) / bitmap->Width();
        gsc = static_cast<double>(T - B) / bitmap->Height();
    }
    // An area without extent gives a factor of 0, which would be divided by below.
    if (f == 0.0) f = 1.0;
    if (gsc == 0.0) gsc = 1.0;
    const int H = bitmap->Height();
    // Shifts to the area's corner, scales, and turns y over. With L and B 0, no offsets, factors
    // of 50 and H 100, the point (1000, 1000) maps to (20, 80).
    auto map = [&](const CPoint& p) {
        return CPoint(static_cast<int>(std::trunc((p.x - L) / f + rec.offsetX)),
                      static_cast<int>(std::trunc(H - rec.offsetY - (p.y - B) / gsc)));
    };
    // Mask clips set below stay in force for all later children, and each further mask run narrows
    // them. The matching RestoreDC lifts them, so a nested group's masks do not reach its
    // siblings.
    const int saved = dc->SaveDC();
    BOOL drawn = 0;
    if (m_kind == 0) {
        bool inMaskRun = false;
        for (SElem* c : m_children) {
            // Skipped before the mask test, so an empty group between two masks does not split
            // their run.
            if (c->IsPicture() && static_cast<EPicture*>(c)->CountLeaves() == 0) continue;
            const auto* shape = dynamic_cast<EShape*>(c);
            const bool mask = shape && !c->IsPicture() && !c->IsBitmap() && shape->m_mask;
            if (mask) {
                // Consecutive masks share one path bracket, which becomes a single clip when the
                // first ordinary child arrives.
                if (!inMaskRun) dc->BeginPath();
                inMaskRun = true;
                // The mask's outline goes into the path bracket.
                std::unique_ptr<EPath> flat(c->CloneTransformed(0, 100));
                if (flat && !flat->m_points.empty()) {
                    std::vector<CPoint> pts;
                    for (const CPoint& p : flat->m_points) pts.push_back(map(p));
                    // Inside an open path bracket, Polygon records the outline and paints nothing.
                    dc->Polygon(pts.data(), static_cast<int>(pts.size()));
                }
                continue;
            }
            if (inMaskRun) {
                dc->EndPath();
                dc->SelectClipPath(RGN_AND);
                inMaskRun = false;
            }
            if (c->DrawInBitmapDC(rec)) drawn = 1;
        }
        // A mask run with no child after it has nothing to clip, so the open bracket is discarded.
        if (inMaskRun) dc->AbortPath();
    } else {
        for (int i = 0; i < GetCount(); ++i) {
            SElem* c = m_children[static_cast<std::size_t>(i)];
            if (c->IsPicture()) {
                if (static_cast<EPicture*>(c)->CountLeaves() == 0) continue;
                if (c->DrawInBitmapDC(rec)) drawn = 1;
                continue;
            }
            const auto* shape = dynamic_cast<EShape*>(c);
            if (!shape) continue;
            if (shape->m_fillMode != 1 || !shape->m_gradient) {
                // This is the same mapping as map, written as a matrix and without its truncation:
                // with gsc 50, B 0, H 100 and no offset, y 1000 gives -20 + 100 = 80.
                const gdiplus::Matrix m(static_cast<float>(1.0 / f), 0.0f, 0.0f, static_cast<float>(-1.0 / gsc),
                                        static_cast<float>(rec.offsetX - L / f),
                                        static_cast<float>(B / gsc + H - rec.offsetY));
                int start = i;
                DrawCompoundInBitmap(dc, c, &start, m);
                drawn = 1;
                // The child at i is no group, so start cannot fall below i and the loop moves
                // forward past the run just drawn.
                i = start;
                continue;
            }
            int start = i;
            // The gradient case needs GDI polygons, so the run is cached in document units and
            // then mapped to pixels.
            BuildOutlineCache(&start, 1.0, nullptr, nullptr);
            std::vector<CPoint> pts;
            for (const CPoint& p : m_outlinePoints) pts.push_back(map(p));
            if (!pts.empty()) {
                dc->SetPolyFillMode(m_kind == 1 ? ALTERNATE : WINDING);
                LOGBRUSH lb{BS_SOLID, c->GetPenColor(), 3};
                int style = c->GetPenStyle();
                int w = std::max(1, static_cast<int>(c->GetPenWidth() / f));
                // Dashed and dotted styles are held to one pixel, whatever width the scale gives.
                if (style != PS_SOLID && style != PS_NULL && style != PS_INSIDEFRAME) w = 1;
                CPen pen;
                pen.CreatePen(PS_GEOMETRIC | style | c->GetLineCap() | c->GetLineJoin(), w, &lb);
                dc->SetMiterLimit(GetMiterLimit());
                CPen* old = dc->SelectObject(&pen);
                // Stroking a path or turning it into a clip uses it up, so the path is built anew
                // before each of these steps.
                auto buildPath = [&] {
                    dc->BeginPath();
                    if (m_outlineCounts.size() == 1)
                        dc->Polygon(pts.data(), static_cast<int>(pts.size()));
                    else
                        dc->PolyPolygon(pts.data(), m_outlineCounts.data(), static_cast<int>(m_outlineCounts.size()));
                    dc->EndPath();
                };
                buildPath();
                dc->StrokePath();
                // The clip to the outline is needed only while the gradient is painted. Restoring
                // this level removes it, so the second stroke is not cut in half along the edge.
                const int inner = dc->SaveDC();
                buildPath();
                dc->SelectClipPath(RGN_AND);
                const CRect gr = shape->m_gradientRect;
                const CPoint a = map(CPoint(ElemLeft(gr), ElemBottom(gr))), z = map(CPoint(ElemRight(gr), ElemTop(gr)));
                // Mapping turns y over, so the lower document corner may end up with the larger
                // pixel y; the minimum and maximum put the edges back in order.
                RECT rr{std::min(a.x, z.x), std::min(a.y, z.y), std::max(a.x, z.x), std::max(a.y, z.y)};
                const int res[2] = {bitmap->XResolution(), bitmap->YResolution()};
                shape->m_gradient->Draw(nullptr, dc, &rr, res);
                dc->RestoreDC(inner);
                if (!m_outlineCounts.empty()) {
                    buildPath();
                    // The gradient has covered the inner half of the first stroke, so the outline
                    // is drawn again on top.
                    dc->StrokePath();
                }
                dc->SelectObject(old);
                drawn = 1;
            }
            i = start;
        }
    }
    dc->RestoreDC(saved);
    if (own) own->Release();
    return drawn;
}

// ---------------------------------------------------------------------------
// Illustrator and EPS bodies

void EPicture::WriteAI(ElemTextOutput* out, void* arg)
{
    if (!out) return;
    const char* before = nullptr;
    const char* after = nullptr;
    // Every opening marker has its closing partner, so nested groups stay balanced. Kinds 1 and 2
    // differ only in the XR value, matching their alternate and winding fill elsewhere; an
    // unlisted kind writes its children without brackets.
    switch (m_kind) {
    case 0: before = "u\n"; after = "U\n"; break;
    case 1: before = "1 XR\n*u\n"; after = "*U\n"; break;
    case 2: before = "0 XR\n*u\n"; after = "*U\n"; break;
    default: break;
    }
    if (before) out->WriteString(CString(before));
    for (SElem* c : m_children) c->WriteAI(out, arg);
    if (after) out->WriteString(CString(after));
}

// In a compound only the last direct path gets a nonzero mode, so the children form one painted
// unit: three paths of kind 1 receive 0, 0 and 2, and for another nonzero kind 0, 0 and 1. Nested
// groups get 1 wherever they stand.
void EPicture::WriteEPS(ElemTextOutput* out, int)
{
    if (!out) return;
    if (m_kind == 0) {
        for (SElem* c : m_children) c->WriteEPS(out, 1);
        return;
    }
    const int n = GetCount();
    if (n > 0 && !m_children.front()->IsPicture()) out->WriteString(CString("n\n"));
    for (int i = 0; i < n; ++i) {
        SElem* c = m_children[static_cast<std::size_t>(i)];
        if (c->IsPicture()) {
            c->WriteEPS(out, 1);
        } else if (i == n - 1) {
            c->WriteEPS(out, m_kind == 1 ? 2 : 1);
        } else {
            c->WriteEPS(out, 0);
        }
    }
}

// ---------------------------------------------------------------------------
// Envelope distortion

void EPicture::BeginDistortion(int a, int, int)
{
    // The snapshot is taken before any text is split. CancelDistortion and ResetDistortion copy
    // the group back from it.
    m_distortionResults.push_back(Clone());
    Select(1);
    PictureTextServices& text = GetPictureTextServices();
    for (int i = 0; i < GetCount();) {
        SElem* c = m_children[static_cast<std::size_t>(i)];
        if (c->IsTextLine() && text.beginDistortion && text.characterCount && text.characterCount(c) > 1) {
            const int before = GetCount();
            text.beginDistortion(c, a, i, this);
            RecalcBounds(1);
            // A changed child count means the text was replaced, so the same index is examined
            // again and may hold another text line. The count is tested first, so c is asked only
            // when the count is unchanged. Text that stays as it was falls through to the
            // increment, which keeps the loop from running forever.
            if (GetCount() != before || text.characterCount(c) <= 1) continue;
        }
        ++i;
    }
    // A second loop is needed because the first one can change m_children while it runs.
    for (SElem* c : m_children) {
        c->BeginDistortion(a, 0, 0);
        c->m_erased = 1;
    }
}

void EPicture::ApplyDistortion(ElemDistortionGrid* grid, int b)
{
    for (SElem* c : m_children) {
        c->ApplyDistortion(grid, b);
        RecalcBounds(1);
    }
    // The gradient rectangle follows the distorted bounds, so it is set only after every child has
    // moved.
    CRect r;
    SElem::GetBounds(&r, 0);
    SetGradientRect(r);
}

void EPicture::RestoreDistortionSource(int a)
{
    for (SElem* c : m_children) c->RestoreDistortionSource(a);
    RecalcBounds(1);
    // The lists own their elements. Clearing each list right after deleting leaves no stale
    // pointers for the ClearDistortionLists call that follows.
    for (SElemList* l : {&m_distortionSources, &m_distortionWork, &m_distortionResults}) {
        for (SElem* e : *l) delete e;
        l->clear();
    }
    ClearDistortionLists(1);
}

void EPicture::ClearDistortionLists(BOOL alsoResults)
{
    SElem::ClearDistortionLists(alsoResults);
    for (SElem* c : m_children) c->ClearDistortionLists(alsoResults);
}

void EPicture::CancelDistortion(ElemView* view, int mode)
{
    // Passing 0 asks for the results to be kept, because the next loop copies the group back from
    // them.
    ClearDistortionLists(0);
    for (SElem* item : m_distortionResults) CopyFrom(item);
    Select(1);
    for (SElem* c : m_children) {
        if (!m_distortionResults.empty()) {
            CRect b;
            m_distortionResults.back()->GetBounds(&b, 0);
            SetBounds(b);
        }
        if (mode) {
            // Each child gets a copy of its restored state as its own snapshot before its cancel
            // runs; a nested group copies itself back from that list. A null clone is not stored.
            if (SElem* copy = c->Clone()) c->m_distortionResults.push_back(copy);
            c->CancelDistortion(view, mode);
        }
    }
    RecalcBounds(1);
}

void EPicture::ResetDistortion()
{
    // Copying has to come before the lists are emptied, since they own the snapshots.
    for (SElem* item : m_distortionResults) CopyFrom(item);
    CRect b;
    GetBounds(&b, 0);
    SetBounds(b);
    for (SElemList* l : {&m_distortionSources, &m_distortionWork, &m_distortionResults}) {
        for (SElem* e : *l) delete e;
        l->clear();
    }
    ClearDistortionLists(1);
}

void EPicture::DrawDistortionPreview(CDC* dc, CRect rect, ElemView* view)
{
    if (!dc) return;
    for (SElem* c : m_children) {
        if (c->IsPicture()) {
            c->Draw(view, dc, rect.left, rect.top, rect.right, rect.bottom, 13);
            continue;
        }
        RECT box{};
        dc->GetClipBox(&box);
        CRect r(box.left, box.top, box.right, box.bottom);
        r.NormalizeRect();
        r.OffsetRect(25, 25);
        // A child that is no group is shown through its saved sources, not its current shape, so
        // one without sources draws nothing. Its rectangle is the clip box moved by 25, while
        // nested groups receive the caller's rectangle.
        for (SElem* e : c->m_distortionSources) e->Draw(view, dc, r.left, r.top, r.right, r.bottom, 13);
    }
}
