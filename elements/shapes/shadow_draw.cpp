// CShadow: the transparent darkening.  The background under the shadow is
// captured, the shadow shape is rendered in the complement of the shadow
// colour on black, subtracted from the capture channel by channel and the
// result painted back; the source is then drawn on top.  On white the
// shadow shows exactly its colour, on darker ground it is darker still.

#include <algorithm>
#include <cmath>
#include <memory>

#include "elements/display_settings.h"
#include "elements/shapes/shadow.h"
#include "elements/shapes/raster_ops.h"
#include "elements/shapes/shape_draw_util.h"
#include "elements/shapes/shape_io.h"
#include "geometry/matrice.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/raster_image.h"

using namespace shapes;

namespace {

constexpr int kMargin = 10;

// Owns the temporary copy of a shape element (not the source itself).
struct ShapeElement {
    SElem* element = nullptr;
    bool owned = false;
    ~ShapeElement()
    {
        if (owned) delete element;
    }
};

// Page image pixels per printer pixel: the page image may be made at a
// lower resolution than the printer's, and is then drawn scaled up.
double PageImageScale(CDC* dc)
{
    const int printer = dc->GetDeviceCaps(LOGPIXELSX);
    const int image = PrintPageImage ? PrintPageImage->XResolution() : 0;
    return printer > 0 && image > 0 ? static_cast<double>(image) / printer : 1.0;
}

// The shadow's area (document units, normalised) taken from the page image,
// where it was rendered as on the screen, and painted on the printer page at
// the printer pixels the image's pixels stand for. The page image holds the
// printable area with an inch of its own pixels all round, k of its pixels to
// a printer pixel; the page's printer pixels are the device's, from the
// printable area's corner. The area is grown by the soft edge the image has
// round the shadow, and kept to the clip; s is the document units of a
// printer pixel. False when nothing could be painted.
bool PaintFromPageImage(CDC* dc, const CRect& area, double s, const CRect& clip)
{
    const RasterImage& image = *PrintPageImage;
    const double k = PageImageScale(dc);
    const double is = s / k;  // document units per image pixel
    const double idpi = image.XResolution() > 0 ? image.XResolution() : dc->GetDeviceCaps(LOGPIXELSX) * k;
    const double ox = PrintPageRect[0], oy = PrintPageRect[1];
    const int W = image.Width(), H = image.Height();
    const bool topDown = image.ViewPerspective() == VIEW_TOP_LEFT;
    CRect b = area;
    CRect c = clip;
    c.NormalizeRect();
    if (!b.IntersectRect(b, c)) return false;
    // Document place -> image pixel.
    auto imageX = [&](double x) { return (x - ox) / is + idpi; };
    auto imageY = [&](double y) { return topDown ? H - idpi - (y - oy) / is : (y - oy) / is + idpi; };
    // Image pixel -> printer pixel.
    auto pageX = [&](int X) { return static_cast<int>(std::lround((X - idpi) / k)); };
    auto pageY = [&](int Y) { return static_cast<int>(std::lround(((topDown ? Y : H - Y) - idpi) / k)); };
    // The whole image pixels over the area, its soft edge round it.
    CRect Q(static_cast<int>(std::floor(std::min(imageX(b.left), imageX(b.right)))),
            static_cast<int>(std::floor(std::min(imageY(b.top), imageY(b.bottom)))),
            static_cast<int>(std::ceil(std::max(imageX(b.left), imageX(b.right)))),
            static_cast<int>(std::ceil(std::max(imageY(b.top), imageY(b.bottom)))));
    Q.InflateRect(kMargin, kMargin);
    // Nothing beyond the printable area (the image's inch of margin).
    const int m = static_cast<int>(std::lround(idpi));
    if (!Q.IntersectRect(Q, CRect(m, m, W - m, H - m))) return false;
    RasterImage local;
    if (!image.CopyRect(local, Q) || !local.IsAllocated()) return false;
    CRect P(pageX(Q.left), pageY(Q.top), pageX(Q.right), pageY(Q.bottom));
    // Image rows that run up the page are turned over.
    if (P.top > P.bottom && !local.Flip()) return false;
    P.NormalizeRect();
    if (P.IsRectEmpty()) return false;
    const int saved = dc->SaveDC();
    dc->SetMapMode(MM_TEXT);
    dc->SetWindowOrg(0, 0);
    dc->SetViewportOrg(0, 0);
    const bool painted = local.Paint(*dc, P, nullptr, &P, SRCCOPY);
    dc->RestoreDC(saved);
    return painted;
}

}  // namespace

SElem* CShadow::MakeShapeElement(bool recalc, bool* owned)
{
    *owned = false;
    if (!m_source) return nullptr;
    if (m_source->IsBitmap()) return m_source;
    SElem* copy = m_source->Clone();
    if (!copy) return nullptr;
    const CRect b = BoundsOf(copy, 0);
    copy->Move(ElemLeft(b), ElemBottom(b), ElemLeft(m_shadowRect), ElemBottom(m_shadowRect));
    if (recalc) copy->RecalcBounds(1);
    *owned = true;
    return copy;
}

BOOL CShadow::RenderToBitmap(RasterImage* bitmap, COLORREF color, int left, int top, int right, int bottom,
                             int bmpLeft, int bmpTop, int bmpRight, int bmpBottom, int mx, int my, BOOL filter,
                             ElemView* view)
{
    if (!m_source) return 0;
    return m_source->RenderToBitmap(bitmap, color, left, top, right, bottom, bmpLeft, bmpTop, bmpRight, bmpBottom,
                                    mx, my, filter, view);
}

void CShadow::Draw(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int rop)
{
    if (Inert() || !view || !dc) return;
    ShapeElement shape;
    shape.element = MakeShapeElement(true, &shape.owned);
    CRect D = DeviceRect(view, m_shadowRect);
    D.InflateRect(kMargin, kMargin);
    D.NormalizeRect();
    CRect clip(left, top, right, bottom);
    clip.NormalizeRect();
    CRect R;
    R.IntersectRect(D, clip);
    const int w = R.Width(), h = R.Height();
    m_captureImage.Free();
    BOOL ok = 0;
    if (!WireframeMode && !CutPanelOpen && shape.element && w > 0 && h > 0 &&
        m_captureImage.Create(w, h, 24)) {
        {
            auto capture = m_captureImage.CreateDC();
            ok = capture->StretchBlt(0, 0, w, h, dc, R.left, R.top, w, h, SRCCOPY);
            capture->Release();
        }
        m_renderScaleX = view->DocUnitsPerPixel();
        m_renderScaleY = m_renderScaleX;
        m_shadowImage.Free();
        if (ok)
            ok = shape.element->RenderToBitmap(&m_shadowImage, ComplementColor(), D.left, D.top, D.right, D.bottom,
                                               R.left, R.top, R.right, R.bottom, kMargin, kMargin, 1, view);
    }
    if (ok) {
        SubtractImage(m_captureImage, 0, 0, w, h, m_shadowImage, 0, 0);
        m_captureImage.Paint(*dc, R, nullptr, &R, SRCCOPY);
    }
    m_captureImage.Free();
    m_source->Draw(view, dc, left, top, right, bottom, rop);
    EShape::Draw(view, dc, left, top, right, bottom, rop);
}

void CShadow::DrawPrintable(CDC* dc, double s, CRect clip)
{
    if (Inert() || !dc) return;
    if (s == 0.0) s = 1.0;
    const bool pageImage = PrintPageImage && PrintPageImage->IsAllocated();
    if (!PrintPreviewInProgress) {
        // A printer has no pixels to darken: the shadow's area comes from the
        // page image, where it was rendered as on the screen, and the source
        // prints over it through its own print drawing, as every element
        // does. Without a page image the source alone prints.
        if (pageImage) {
            // The shadow and its source with their pens.
            CRect area = BoundsOf(m_source, 1);
            area.NormalizeRect();
            CRect cast = area;
            cast.OffsetRect(m_offsetX, m_offsetY);
            area.UnionRect(area, cast);
            CRect own = BoundsOf(this, 1);
            own.NormalizeRect();
            area.UnionRect(area, own);
            PaintFromPageImage(dc, area, s, clip);
        }
        m_source->DrawPrintable(dc, s, clip);
        SElem::DrawPrintable(dc, s, clip);
        return;
    }
    // The preview: the shadow shape subtracted from what the page shows under it.
    ShapeElement shape;
    if (!m_source->IsBitmap()) shape.element = MakeShapeElement(false, &shape.owned);
    CRect P = m_shadowRect;
    P.NormalizeRect();
    const CSize we = dc->GetWindowExt(), ve = dc->GetViewportExt();
    const double fx = we.cx != 0 ? static_cast<double>(ve.cx) / we.cx : 1.0;
    const double fy = we.cy != 0 ? static_cast<double>(ve.cy) / we.cy : 1.0;
    P = CRect(static_cast<int>(P.left / s * fx), static_cast<int>(P.top / s * fy),
              static_cast<int>(P.right / s * fx), static_cast<int>(P.bottom / s * fy));
    P.NormalizeRect();
    P.InflateRect(kMargin, kMargin);
    P.NormalizeRect();
    const int saved = dc->SaveDC();
    dc->SetMapMode(MM_TEXT);
    const int w = P.Width(), h = P.Height();
    RasterImage local;
    m_captureImage.Free();
    const BOOL created = m_captureImage.Create(w, h, 24) && m_captureImage.Fill(RGB(0, 0, 0));
    if (created) {
        auto capture = m_captureImage.CreateDC();
        capture->StretchBlt(0, 0, w, h, dc, P.left, P.top, w, h, SRCCOPY);
        capture->Release();
    }
    const BOOL ready = created && shape.element &&
                       shape.element->RenderToBitmap(&local, ComplementColor(), P.left, P.top, P.right, P.bottom,
                                                     P.left, P.top, P.right, P.bottom, kMargin, kMargin, 1, nullptr);
    if (ready) {
        SubtractImage(m_captureImage, 0, 0, m_captureImage.Width(), m_captureImage.Height(), local, 0, 0);
        m_captureImage.Paint(*dc, P, nullptr, &P, SRCCOPY);
    }
    m_captureImage.Free();
    dc->RestoreDC(saved);
    m_source->DrawPrintable(dc, s, clip);
    SElem::DrawPrintable(dc, s, clip);
}

void CShadow::DrawForExport(ElemView*, CDC* dc, int, int, int, int, int)
{
    if (Inert() || !dc || !PrintPageImage || !PrintPageImage->IsAllocated()) return;
    const RasterImage& image = *PrintPageImage;
    // The page image holds the drawing from an inch of its own pixels inside
    // its corner (the page origin); the export's units are thousandths of an
    // inch, a tenth of a document unit.
    const int dpi = image.XResolution() > 0 ? image.XResolution() : std::max(1, dc->GetDeviceCaps(LOGPIXELSX));
    const double is = 10000.0 / dpi;  // document units per image pixel
    const double ox = PrintPageRect[0], oy = PrintPageRect[1];
    const int W = image.Width(), H = image.Height();
    const bool topDown = image.ViewPerspective() == VIEW_TOP_LEFT;
    CRect b = BoundsOf(this, 0);
    b.NormalizeRect();
    // Document place -> image pixel, and an image pixel's edge -> document place.
    auto imageX = [&](double x) { return (x - ox) / is + dpi; };
    auto imageY = [&](double y) { return topDown ? H - dpi - (y - oy) / is : (y - oy) / is + dpi; };
    auto docX = [&](int X) { return (X - dpi) * is + ox; };
    auto docY = [&](int Y) { return topDown ? (H - dpi - Y) * is + oy : (Y - dpi) * is + oy; };
    // The whole image pixels over the shadow's bounds, painted on the place
    // they stand for: a bound within a pixel neither drops nor stretches it.
    CRect S(static_cast<int>(std::floor(std::min(imageX(b.left), imageX(b.right)) + 1e-6)),
            static_cast<int>(std::floor(std::min(imageY(b.top), imageY(b.bottom)) + 1e-6)),
            static_cast<int>(std::ceil(std::max(imageX(b.left), imageX(b.right)) - 1e-6)),
            static_cast<int>(std::ceil(std::max(imageY(b.top), imageY(b.bottom)) - 1e-6)));
    if (!S.IntersectRect(S, CRect(0, 0, W, H))) return;
    RasterImage local;
    if (!image.CopyRect(local, S) || !local.IsAllocated()) return;
    // Rows that run up the page are turned over: the first row painted is
    // the highest.
    if (!topDown && !local.Flip()) return;
    auto unit = [](double v) { return static_cast<int>(std::lround(v / 10.0)); };
    CRect E(unit(docX(S.left)), unit(docY(S.top)), unit(docX(S.right)), unit(docY(S.bottom)));
    E.NormalizeRect();
    if (E.IsRectEmpty()) return;
    dc->SetStretchBltMode(COLORONCOLOR);
    dc->SetBrushOrg(0, 0);
    local.Paint(*dc, E, nullptr, nullptr, SRCCOPY);
}

BOOL CShadow::DrawInBitmapDC(SRenderRecord rec)
{
    RasterImage* target = rec.bitmap;
    if (Inert() || !target || !target->IsAllocated()) return 0;
    const CRect b = BoundsOf(this, 0);
    if (!RectsMeet(b, CRect(rec.left, rec.top, rec.right, rec.bottom))) return 0;
    double sx = 10000.0 / std::max(1, target->XResolution());
    double sy = 10000.0 / std::max(1, target->YResolution());
    if (rec.fit) {
        sx = static_cast<double>(rec.right - rec.left) / target->Width();
        sy = static_cast<double>(rec.bottom - rec.top) / target->Height();
    }
    if (sx == 0.0 || sy == 0.0) return 0;
    ShapeElement shape;
    shape.element = MakeShapeElement(true, &shape.owned);
    if (!shape.element) return 0;
    const bool topDown = target->ViewPerspective() == VIEW_TOP_LEFT;
    // Whole pixels, truncated; a place on a pixel's edge that the division
    // leaves a hair short of it still starts that pixel.
    auto whole = [](double v) { return static_cast<int>(v + (v < 0 ? -1e-6 : 1e-6)); };
    auto px = [&](int x) { return whole((x - rec.left) / sx + rec.offsetX); };
    auto py = [&](int y) {
        return topDown ? whole((target->Height() - 2.0 * rec.offsetY) - (y - rec.top) / sy + rec.offsetY)
                       : whole((y - rec.top) / sy + rec.offsetY);
    };
    CRect T(px(ElemLeft(m_shadowRect)), py(ElemBottom(m_shadowRect)), px(ElemRight(m_shadowRect)),
            py(ElemTop(m_shadowRect)));
    T.NormalizeRect();
    CRect U = T;
    U.InflateRect(kMargin, kMargin);
    U.NormalizeRect();
    // Only the part inside the image is darkened: a shadow running off its
    // edge keeps its place (the shadow rendered for the whole of U is read
    // from the same offset as the background).
    CRect V;
    if (!V.IntersectRect(U, CRect(0, 0, target->Width(), target->Height()))) return 0;
    RasterImage background;
    if (!target->CopyRect(background, V) || !background.IsAllocated()) return 0;
    T.InflateRect(kMargin, kMargin);
    T.NormalizeRect();
    RasterImage rendered;
    if (!shape.element->RenderToBitmap(&rendered, ComplementColor(), T.left, T.top, T.right, T.bottom, U.left,
                                       U.top, U.right, U.bottom, kMargin, kMargin, 1, nullptr))
        return 0;
    if (rendered.BitsPerPixel() != 24) rendered.ChangeColorResolution(24);
    rendered.ChangeColorOrder(background.Order());
    SubtractImage(background, 0, 0, background.Width(), background.Height(), rendered, V.left - U.left,
                  V.top - U.top);
    BOOL painted = 0;
    if (rec.dc) {
        painted = background.Paint(*rec.dc, CRect(V.left, V.top, V.left + background.Width(),
                                                  V.top + background.Height()));
    } else {
        for (int y = 0; y < background.Height(); ++y)
            for (int x = 0; x < background.Width(); ++x)
                target->SetPixelColor(V.left + x, V.top + y, background.GetPixelColor(x, y));
        painted = 1;
    }
    if (!painted) return 0;
    m_source->DrawInBitmapDC(rec);
    return 1;
}

void CShadow::DrawXor(ElemView* view, CDC* dc, int)
{
    if (m_source) m_source->DrawXor(view, dc, R2_NOTXORPEN);
}

void CShadow::PrepareTransformPreview(ElemView* view, BOOL*, CDC* dc)
{
    if (m_source) m_source->PrepareTransformPreview(view, nullptr, dc);
}

void CShadow::DrawTransformPreview(CDC* dc, const Matrice* matrix, int a, int b, int c, int d)
{
    if (!m_source || !dc || !matrix) return;
    ElemView* view = ActiveElemView;
    const int saved = dc->SaveDC();
    if (m_source->IsBitmap() || m_source->IsPath()) {
        dc->SelectStockObject(DKGRAY_BRUSH);
        std::unique_ptr<SElem> copy(m_source->Clone());
        if (copy) {
            const CRect sb = BoundsOf(copy.get(), 0);
            copy->Move(CenterX(sb), CenterY(sb), CenterX(sb) + m_offsetX, CenterY(sb) + m_offsetY);
            copy->PrepareTransformPreview(view, nullptr, dc);
            copy->DrawTransformPreview(dc, matrix, a, b, c, d);
        }
    } else if (view) {
        dc->SelectStockObject(DKGRAY_BRUSH);
        const CPoint p1 = MapThrough(*matrix, CPoint(ElemLeft(m_shadowRect), ElemBottom(m_shadowRect)));
        const CPoint p2 = MapThrough(*matrix, CPoint(ElemRight(m_shadowRect), ElemTop(m_shadowRect)));
        CRect r(p1.x, p1.y, p2.x, p2.y);
        r.NormalizeRect();
        CRect dr = view->DocToDevRect(r.left, r.top, r.right, r.bottom);
        dr.NormalizeRect();
        dc->Rectangle(dr.left, dr.top, dr.right, dr.bottom);
    }
    if (m_source->IsSelected()) {
        dc->SelectStockObject(GRAY_BRUSH);
        m_source->DrawTransformPreview(dc, matrix, a, b, c, d);
    }
    dc->RestoreDC(saved);
}

void CShadow::ConvertToBitmap(std::list<SElem*>* out)
{
    ElemPictureService* pictures = GetElemPictureService();
    if (!m_source || !out || !pictures) return;
    CRect K(0, 0, static_cast<int>(m_shadowRect.Width() / 10000.0 * 150),
            static_cast<int>(m_shadowRect.Height() / 10000.0 * 150));
    K.NormalizeRect();
    K.InflateRect(kMargin, kMargin);
    K.NormalizeRect();
    RasterImage image;
    if (!m_source->RenderToBitmap(&image, ComplementColor(), K.left, K.top, K.right, K.bottom, K.left, K.top,
                                  K.right, K.bottom, kMargin, kMargin, 1, nullptr))
        return;
    image.ChangeViewPerspective(VIEW_TOP_LEFT);
    image.SetResolution(150, 150);
    SElem* bitmap = pictures->MakeBitmap(image, ActiveElemView);
    if (!bitmap) return;
    bitmap->Move(666, 666, ElemLeft(m_shadowRect), ElemBottom(m_shadowRect));
    out->push_back(bitmap);
    if (SElem* copy = m_source->Clone()) out->push_back(copy);
}
