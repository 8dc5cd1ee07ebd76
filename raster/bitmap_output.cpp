// The image element leaving the drawing other than on screen: its EPS body,
// its painting into another image, the silhouette that shadows take from it
// and the PNG export.

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "elements/format_level.h"
#include "elements/services.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "path/path_booleans.h"
#include "platform/file.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"
#include "platform/imaging/raster_ops.h"
#include "raster/bitmap.h"
#include "raster/picture.h"
#include "raster/png/png_writer.h"
#include "platform/strings.h"
#include "raster/raster_strings.h"

namespace {

// Turns the element's picture and its clip shapes into output of four kinds: PostScript text,
// pixels in a target image, a one-colour shape and a PNG file. WriteEPS, DrawInBitmapDC and
// RenderToBitmap all take the outline from m_corners or from the paths in m_pClipMask, and map it
// from document units to those of their target. Clips are set before the picture is drawn, and
// contexts created here are released before the function ends. ExportPng uses no outline: it
// repacks rows for a PngWriter and reports failure by throwing message strings, while the others
// return 0 or write nothing.
constexpr double kPoints = 0.0072;

// The weights add up to 100 and the sum is not divided, so white gives 25500. That is enough for
// comparing two colours.
int Luminance(const RGBQUAD& q) { return q.rgbRed * 30 + q.rgbGreen * 59 + q.rgbBlue * 11; }

// The progress of a PNG write passed on to the caller, which answers
// whether to go on.
class PassedOnProgress : public OperationProgress {
public:
    // Only a reference is kept, so the function passed in must outlive this object.
    explicit PassedOnProgress(const std::function<bool(int)>& goOn) : m_goOn(goOn) {}
    bool Open(unsigned, int, int) override { return true; }
    void SetPos(int pos) override { m_percent = pos; }
    void Step() override {}
    // The sense turns round here: the caller answers whether to go on, the writer asks whether to
    // stop. The last position set is handed over unchanged, and it is 0 until the first SetPos.
    bool PollCancel() override { return !m_goOn(m_percent); }
    void Close() override {}

private:
    const std::function<bool(int)>& m_goOn;
    int m_percent = 0;
};

}  // namespace

// ---------------------------------------------------------------------------
// EPS

void EBitmap::WriteEPS(ElemTextOutput* out, int)
{
    if (!out) return;
    const RasterImage& img = m_pImage->m_bitmap;
    // The opening g is matched by gr at the end, and no return lies between them, so clip and
    // scaling stay within this element even when there is no picture to write.
    out->WriteString(CString("g\n"));
    const bool masked = m_hasClipMask && m_pClipMask;
    if (m_clipToCorners || masked) out->WriteString(CString("n\n"));
    if (m_clipToCorners) {
        std::vector<CPoint> quad;
        // The corners are not stored in the order of the outline: 3 comes before 2, or two sides
        // would cross. Corner 0 is repeated to close the shape.
        for (int i : {0, 1, 3, 2, 0}) quad.push_back(m_corners[i]);
        out->WriteClosedPolygon(quad, TRUE);
    }
    if (masked) {
        // A clip keeps its path: the mask starts a new one, or PostScript
        // would take the quadrilateral again as part of the mask.
        if (m_clipToCorners) out->WriteString(CString("n\n"));
        // Children that are not paths are skipped, so the paths are gathered first. Only then is
        // it known which one is last and must carry the flag that ends the common clip.
        std::vector<EPath*> paths;
        for (int i = 0; i < m_pClipMask->GetCount(); ++i) {
            SElem* child = m_pClipMask->GetAt(i);
            if (child && child->IsPath()) paths.push_back(static_cast<EPath*>(child));
        }
        for (std::size_t i = 0; i < paths.size(); ++i) out->WriteClosedPolygon(paths[i]->m_points, i + 1 == paths.size());
    }
    CRect b;
    GetBounds(&b, 0);
    CString s;
    // PostScript paints an image into the unit square, so the origin moves to the lower left
    // corner and one unit is stretched to the box. A box 10000 units wide gives a scale of 72. The
    // clips come earlier because their points are not in this unit square.
    s.Format("%f %f translate\n", ElemLeft(b) * kPoints, ElemBottom(b) * kPoints);
    out->WriteString(s);
    s.Format("%f %f scale\n", (ElemRight(b) - ElemLeft(b)) * kPoints, (ElemTop(b) - ElemBottom(b)) * kPoints);
    out->WriteString(s);
    if (img.IsAllocated()) {
        const int w = img.Width(), h = img.Height();
        const int grey = imaging::GreyscaleKind(img);
        const auto& pal = img.Palette();
        // A 1-bit image whose colours are black and white (either way round)
        // is written as a mask of ones; one with other colours as colour.
        const bool bilevel = img.BitsPerPixel() == 1 && pal.size() == 2 && grey > 0;
        if (bilevel) {
            RasterImage copy;
            const RasterImage* rows = &img;
            // Rows are inverted in a copy, so the element keeps its pixels. Whole bytes are
            // flipped, including unused bits at the end of a row, which PostScript ignores.
            if (Luminance(pal[0]) > Luminance(pal[1])) {  // index 0 is the light one: PostScript wants 1 = white
                copy = img;
                for (int y = 0; y < h; ++y) {
                    BYTE* r = copy.ScanLine(y);
                    for (int i = 0; i < (w + 7) / 8; ++i) r[i] = static_cast<BYTE>(~r[i]);
                }
                rows = &copy;
            }
            // The string holds exactly one row, so each call of the reading procedure delivers
            // one: 10 pixels need 2 bytes.
            s.Format("/picstr %d string def ", (w + 7) / 8);
            out->WriteString(s);
            s.Format("%d %d 1 ", w, h);
            out->WriteString(s);
            // The matrix turns the picture the right way up for rows sent from the top: height 1
            // in the unit square maps to -h + h = 0, the first row, and height 0 maps to row h.
            s.Format("[%d 0 0 %d neg 0 %d] ", w, h, h);
            out->WriteString(s);
            out->WriteString(CString("{ currentfile picstr readhexstring pop } "));
            out->WriteString(CString("image\n"));
            out->WriteImageHex1(*rows);
        } else if (grey > 0) {
            // Grey images are written as 8-bit grey levels, made row by row
            // as the rows are written when the image holds its levels
            // another way.
            s.Format("/picstr %d string def ", w);
            out->WriteString(s);
            s.Format("%d %d 8 ", w, h);
            out->WriteString(s);
            s.Format("[%d 0 0 %d neg 0 %d] ", w, h, h);
            out->WriteString(s);
            out->WriteString(CString("{ currentfile picstr readhexstring pop } "));
            out->WriteString(CString("image\n"));
            if (grey == 8) {
                out->WriteImageHex8(img);
            } else {
                std::vector<COLORREF> colours;
                std::vector<BYTE> levels(static_cast<std::size_t>(w));
                // One buffer serves all rows, so the pointer returned is good only until the next
                // row is asked for.
                out->WriteRowsHex8(w, h, [&](int y) {
                    imaging::GreyRow(img, y, colours, levels.data());
                    return levels.data();
                });
            }
        } else {
            s.Format("/picstr %d string def ", 3 * w);
            out->WriteString(s);
            s.Format("%d %d 8 ", w, h);
            out->WriteString(s);
            s.Format("[%d 0 0 %d neg 0 %d] ", w, h, h);
            out->WriteString(s);
            out->WriteString(CString("{ currentfile picstr readhexstring pop } "));
            // These operands announce a single data source with three components per pixel, which
            // is why the string above holds 3 * w bytes.
            out->WriteString(CString("false 3 "));
            out->WriteString(CString("colorimage\n"));
            // The element's own image is read, never converted in place.
            out->WriteImageHex24(img);
        }
    }
    out->WriteString(CString("gr\n"));
}

// ---------------------------------------------------------------------------
// Painting into another image

BOOL EBitmap::DrawInBitmapDC(SRenderRecord rec)
{
    // The record's top field carries the lower edge and its bottom field the upper one, as
    // document heights grow upwards.
    const int L = rec.left, B = rec.top, R = rec.right, T = rec.bottom;  // element slots
    CRect area = ElemRect(L, B, R, T);
    area.NormalizeRect();
    CRect bounds;
    GetBounds(&bounds, 0);
    CRect meet;
    // IntersectRect reports nothing for a flat box or for boxes that merely touch, so the second
    // test lets these through: a box with left = right = 50 still counts inside an area from 0 to
    // 100.
    if (!meet.IntersectRect(bounds, area) && !(bounds.left <= area.right && area.left <= bounds.right &&
                                                bounds.top <= area.bottom && area.top <= bounds.bottom))
        return 0;
    RasterImage* target = rec.bitmap;
    const RasterImage& img = m_pImage->m_bitmap;
    if (!target || !target->IsAllocated() || !img.IsAllocated()) return 0;
    std::unique_ptr<CImageDC> own;
    CDC* dc = rec.dc;
    if (!dc) {
        own = target->CreateDC();
        if (!own) return 0;
        dc = own.get();
    }
    // Document units per target pixel: 100 dots give 100 units, 200 give 50. The lower limit of 1
    // keeps an unset resolution from dividing by zero.
    double sx = 10000.0 / std::max(1, target->XResolution());
    double sy = 10000.0 / std::max(1, target->YResolution());
    // Fitting ignores the resolution and spreads the area over the whole target: 3000 units on 300
    // pixels make 10 units per pixel. An area without extent gives 0, which is replaced by 1 below
    // because mapD divides by it.
    if (rec.fit) {
        sx = static_cast<double>(R - L) / target->Width();
        sy = static_cast<double>(T - B) / target->Height();
    }
    if (sx == 0.0) sx = 1.0;
    if (sy == 0.0) sy = 1.0;
    const int H = target->Height();
    // Rows of our image contexts count from the top of the picture.
    auto mapD = [&](double x, double y) {
        // The height is turned over: with H = 100, B = 0, sy = 10 and no offset, y = 0 lands on
        // row 100 and y = 1000 on row 0.
        return std::pair<double, double>((x - L) / sx + rec.offsetX, H - rec.offsetY - (y - B) / sy);
    };
    // Mask points are cut toward zero while corners and the destination box are rounded, so 10.7
    // becomes 10 for the mask and 11 for the others.
    auto mapTrunc = [&](const CPoint& p) {
        const auto [x, y] = mapD(p.x, p.y);
        return CPoint(static_cast<int>(std::trunc(x)), static_cast<int>(std::trunc(y)));
    };
    auto mapRound = [&](const CPoint& p) {
        const auto [x, y] = mapD(p.x, p.y);
        return CPoint(SCalcul::Round(x), SCalcul::Round(y));
    };
    // The clip regions set below replace whatever clip a caller's context had; the saved state
    // brings it back.
    const int saved = dc->SaveDC();
    std::vector<CPoint> maskPts;
    std::vector<int> maskCounts;
    const bool hasMask = m_hasClipMask && m_pClipMask;
    if (hasMask) {
        for (int i = 0; i < m_pClipMask->GetCount(); ++i) {
            SElem* child = m_pClipMask->GetAt(i);
            if (!child || !child->IsPath()) continue;
            auto* path = static_cast<EPath*>(child);
            // This closes the mask's own path, not a copy, so the change outlasts the drawing.
            if (!path->m_closed) path->CloseNodes();
            for (const CPoint& p : path->m_points) maskPts.push_back(mapTrunc(p));
            maskCounts.push_back(static_cast<int>(path->m_points.size()));
        }
        // Fewer than three points enclose nothing. Such a mask is passed over and the picture is
        // clipped by its corners alone.
        if (maskPts.size() >= 3) {
            dc->BeginPath();
            if (maskCounts.size() == 1)
                dc->Polygon(maskPts.data(), static_cast<int>(maskPts.size()));
            else
                dc->PolyPolygon(maskPts.data(), maskCounts.data(), static_cast<int>(maskCounts.size()));
            dc->CloseFigure();
            dc->EndPath();
            dc->SelectClipPath(RGN_COPY);
        }
    }
    {
        std::vector<CPoint> quad;
        for (int i : {0, 1, 3, 2}) quad.push_back(mapRound(m_corners[i]));
        dc->BeginPath();
        dc->Polygon(quad.data(), 4);
        dc->CloseFigure();
        dc->EndPath();
        // The quadrilateral narrows the mask's clip if one was set and otherwise becomes the clip
        // itself. The condition must match the one above, or a mask would be lost or an unrelated
        // clip kept.
        dc->SelectClipPath(hasMask && maskPts.size() >= 3 ? RGN_AND : RGN_COPY);
    }
    const CPoint d1 = mapRound(CPoint(ElemLeft(bounds), ElemBottom(bounds)));
    const CPoint d2 = mapRound(CPoint(ElemRight(bounds), ElemTop(bounds)));
    CRect dest(d1.x, d1.y, d2.x, d2.y);
    // Turning the height over swaps top and bottom, so the box has to be put in order before
    // painting.
    dest.NormalizeRect();
    img.Paint(*dc, dest);
    // The clip must go before the soft band is painted, since the band lies on both sides of the
    // outline and the clip would cut off its outer half.
    dc->RestoreDC(saved);

    if (rec.smooth && hasMask) {
        // A soft band of 5 pixels along the mask's outline.
        RasterImage soft, band;
        // The band is worked out at the picture's own pixel size, so its width of 5 counts picture
        // pixels and grows or shrinks with dest on the target.
        const int qw = img.Width(), qh = img.Height();
        if (soft.Create(qw, qh, 24) && band.Create(qw, qh, 1)) {
            soft.SetResolution(img.XResolution(), img.YResolution());
            {
                auto qdc = soft.CreateDC();
                // Reads back what has just been painted, surroundings included, so that softening
                // blends the picture's edge with what lies beside it.
                qdc->StretchBlt(0, 0, qw, qh, dc, dest.left, dest.top, dest.Width(), dest.Height(), SRCCOPY);
                qdc->Release();
            }
            // Uses the resolution copied from the picture. At 100 dots, a point 5000 units from
            // the left edge falls on column 50; heights are turned over by subtracting from qh.
            const double qx = 10000.0 / std::max(1, soft.XResolution());
            const double qy = 10000.0 / std::max(1, soft.YResolution());
            std::vector<CPoint> pts;
            std::vector<DWORD> counts;
            for (int i = 0; i < m_pClipMask->GetCount(); ++i) {
                SElem* child = m_pClipMask->GetAt(i);
                if (!child || !child->IsPath()) continue;
                const auto* path = static_cast<EPath*>(child);
                for (const CPoint& p : path->m_points)
                    pts.emplace_back(SCalcul::Round((p.x - ElemLeft(bounds)) / qx),
                                     SCalcul::Round(qh - (p.y - ElemBottom(bounds)) / qy));
                counts.push_back(static_cast<DWORD>(path->m_points.size()));
            }
            {
                auto mdc = band.CreateDC();
                CPen pen(PS_SOLID, 5, RGB(255, 255, 255));
                CPen* old = mdc->SelectObject(&pen);
                mdc->SelectStockObject(NULL_BRUSH);
                mdc->BeginPath();
                if (counts.size() == 1)
                    mdc->Polyline(pts.data(), static_cast<int>(pts.size()));
                else
                    mdc->PolyPolyline(pts.data(), counts.data(), static_cast<int>(counts.size()));
                mdc->CloseFigure();
                mdc->EndPath();
                mdc->StrokePath();
                // A pen must not be destroyed while it is still selected, so the old one goes back
                // before this block ends.
                mdc->SelectObject(old);
                mdc->Release();
            }
            imaging::Soften(soft, 5);
            imaging::PaintThroughMask(*dc, dest, soft, band);
        }
    }
    // Only a context created here is released; one that came with the record stays with the
    // caller.
    if (own) own->Release();
    return 1;
}

// ---------------------------------------------------------------------------
// Silhouette

BOOL EBitmap::RenderToBitmap(RasterImage* bitmap, COLORREF color, int left, int top, int right, int bottom,
                             int bmpLeft, int bmpTop, int bmpRight, int bmpBottom, int mx, int my, BOOL soften,
                             ElemView* view)
{
    // The base class goes first, and if it fails nothing is drawn here.
    if (!SElem::RenderToBitmap(bitmap, color, left, top, right, bottom, bmpLeft, bmpTop, bmpRight, bmpBottom, mx,
                               my, soften, view))
        return 0;
    const CRect A(left + mx, top + my, right - mx, bottom - my);
    const CRect Bw(bmpLeft + mx, bmpTop + my, bmpRight - mx, bmpBottom - my);
    const int W = bitmap->Width(), H = bitmap->Height();
    CRect b;
    GetBounds(&b, 0);
    std::function<CPoint(const CPoint&)> map;
    if (view) {
        CRect dev = view->DocToDevRect(ElemLeft(b), ElemBottom(b), ElemRight(b), ElemTop(b));
        dev.NormalizeRect();
        // The margins in A and Bw cancel out, so the box's left edge lands at left - bmpLeft + mx.
        // With left = 20, bmpLeft = 10, mx = 5 and dev.left = 200, dx is -185 and 200 maps to 15.
        const int dx = A.left - Bw.left + mx - dev.left, dy = A.top - Bw.top + my - dev.top;
        map = [view, dx, dy](const CPoint& p) {
            const CPoint d = view->DocToDev(p.x, p.y);
            return CPoint(d.x + dx, d.y + dy);
        };
    } else {
        // Without a view the box is stretched over the bitmap less its margins: with W = 110 and
        // mx = 5, a point halfway across gets 50 + 5, plus the offset. A flat box counts as 1
        // unit, to avoid dividing by zero.
        const double bw = std::max(1, ElemRight(b) - ElemLeft(b)), bh = std::max(1, ElemTop(b) - ElemBottom(b));
        const bool topLeft = bitmap->ViewPerspective() == VIEW_TOP_LEFT;
        map = [=](const CPoint& p) {
            const int x = static_cast<int>(std::trunc((p.x - ElemLeft(b)) / bw * (W - 2 * mx))) + (A.left - Bw.left) + mx;
            int y = static_cast<int>(std::trunc((p.y - ElemBottom(b)) / bh * (H - 2 * my))) + (A.top - Bw.top) + my;
            // Heights were counted from the bottom so far; a bitmap whose rows start at the top
            // needs them turned over.
            if (topLeft) y = H - y;
            return CPoint(x, y);
        };
    }
    std::unique_ptr<CImageDC> dc = bitmap->CreateDC();
    if (!dc) return 0;
    CBrush brush(color);
    // A null pen leaves the fill alone, so no border widens the silhouette.
    CPen pen(PS_NULL, 1, color);
    CBrush* oldBrush = dc->SelectObject(&brush);
    CPen* oldPen = dc->SelectObject(&pen);
    BOOL result = 0;
    std::vector<CPoint> pts;
    std::vector<int> counts;
    // The first outline that applies is used alone: mask, then corners, then box. A mask with
    // fewer than three points draws nothing and leaves result at 0; it does not fall back to the
    // others.
    if (m_hasClipMask && m_pClipMask) {
        for (int i = 0; i < m_pClipMask->GetCount(); ++i) {
            SElem* child = m_pClipMask->GetAt(i);
            if (!child || !child->IsPath()) continue;
            auto* path = static_cast<EPath*>(child);
            if (!path->m_closed) path->CloseNodes();
            for (const CPoint& p : path->m_points) pts.push_back(map(p));
            counts.push_back(static_cast<int>(path->m_points.size()));
        }
        if (pts.size() > 2)
            result = counts.size() == 1 ? dc->Polygon(pts.data(), static_cast<int>(pts.size()))
                                        : dc->PolyPolygon(pts.data(), counts.data(), static_cast<int>(counts.size()));
    } else if (m_clipToCorners) {
        for (int i : {0, 1, 3, 2}) pts.push_back(map(m_corners[i]));
        result = dc->Polygon(pts.data(), 4);
    } else {
        const CPoint a = map(CPoint(ElemLeft(b), ElemBottom(b))), c = map(CPoint(ElemRight(b), ElemTop(b)));
        CRect r(a.x, a.y, c.x, c.y);
        r.NormalizeRect();
        // With a null pen, GDI fills one pixel less in each direction. The added 1 makes up for
        // it, so a box from 0 to 10 fills pixels 0 to 9.
        result = dc->Rectangle(r.left, r.top, r.right + 1, r.bottom + 1);
    }
    // Brush and pen are locals and must be out of the context before they are destroyed.
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    dc->Release();
    // Softening works on the bitmap's pixels directly, so it waits until the context is released.
    if (soften) imaging::Soften(*bitmap, 5);
    return result;
}

// ---------------------------------------------------------------------------
// PNG export

int EBitmap::ExportPng(const CString& path, const RasterImage* image, int bitsPerPixel, int alpha,
                       const RasterImage* alphaImage, const CString texts[4])
{
    return ExportPng(PathFromCString(path), image, bitsPerPixel, alpha, alphaImage, texts);
}

// Each failure, a cancel included, leaves by a thrown message, so a return means the file was
// written. The source must have 24 bits per pixel; bitsPerPixel is a separate value handed to the
// writer. A null image stands for the element's own picture.
int EBitmap::ExportPng(const std::filesystem::path& path, const RasterImage* image, int bitsPerPixel, int alpha,
                       const RasterImage* alphaImage, const CString texts[4],
                       const std::function<bool(int percent)>& goOn)
{
    const RasterImage& img = image ? *image : m_pImage->m_bitmap;
    if (img.BitsPerPixel() != 24) throw LoadStringId(IDS_PNG_NOT_24_BITS);
    if (alpha && (!alphaImage || alphaImage->BitsPerPixel() != 8)) throw LoadStringId(IDS_PNG_ALPHA_NOT_8_BITS);
    const int w = img.Width(), h = img.Height();
    std::vector<BYTE> rows;
    try {
        // The cast comes first so that the product is not formed in int: 40000 x 40000 x 3 would
        // overflow it.
        rows.resize(static_cast<std::size_t>(w) * h * 3);
    } catch (const std::bad_alloc&) {
        throw LoadStringId(IDS_PNG_NO_MEMORY_IMAGE);
    }
    const bool bgr = img.Order() == ColorOrder::BGR;
    for (int y = 0; y < h; ++y) {
        const BYTE* s = img.ScanLine(y);
        BYTE* d = rows.data() + static_cast<std::size_t>(y) * w * 3;
        for (int x = 0; x < w; ++x) {
            // Swaps the outer bytes of a BGR picture, so 10, 20, 30 becomes 30, 20, 10; an RGB one
            // is copied as it is. Rows are packed without padding: 3 pixels take 9 bytes.
            d[3 * x] = s[3 * x + (bgr ? 2 : 0)];
            d[3 * x + 1] = s[3 * x + 1];
            d[3 * x + 2] = s[3 * x + (bgr ? 0 : 2)];
        }
    }
    PngWriter writer;
    // The wrapper refers to goOn itself, which is sound because the writer is local and ends
    // before the parameter does.
    if (goOn) writer.UseProgress(std::make_unique<PassedOnProgress>(goOn));
    if (texts) {
        writer.m_title = texts[0];
        writer.m_author = texts[1];
        writer.m_description = texts[2];
        writer.m_copyright = texts[3];
    }
    // The level is kept in tenths, so 45 is written as 4.50.
    writer.m_software.Format("Ostravine PRO ver: %.2f", g_formatLevel / 10.0);
    // A cancel is heard between the long steps that make ready the pixels.
    auto goOnOrStop = [&goOn] {
        // The path is first used by Write, so a stop at one of these points leaves no file behind.
        if (goOn && !goOn(0)) throw LoadStringId(IDS_PNG_CANCELLED);
    };
    goOnOrStop();
    writer.SetImage(rows.data(), w, h, bitsPerPixel);
    // Frees the packed rows before the alpha plane is allocated; clear alone would keep the
    // memory. SetImage must therefore hold no pointer into rows.
    rows.clear();
    rows.shrink_to_fit();
    goOnOrStop();
    if (alpha) {
        const int aw = alphaImage->Width(), ah = alphaImage->Height();
        std::vector<BYTE> plane;
        try {
            plane.resize(static_cast<std::size_t>(aw) * ah);
        } catch (const std::bad_alloc&) {
            throw LoadStringId(IDS_PNG_NO_MEMORY_ALPHA_IMAGE);
        }
        // The plane is packed like the colour rows, aw bytes each. Its size is passed on
        // separately, and it is not compared with w and h here.
        for (int y = 0; y < ah; ++y) std::copy_n(alphaImage->ScanLine(y), aw, plane.data() + static_cast<std::size_t>(y) * aw);
        goOnOrStop();
        writer.MergeAlpha(plane.data(), aw, ah, alphaImage->BitsPerPixel());
        goOnOrStop();
    }
    // Unlike the other messages, this one is a format into which the path is set.
    if (!writer.Write(path)) {
        CString msg;
        msg.Format(LoadStringId(IDS_PNG_WRITE_FAILED).GetString(), CStringFromPath(path).GetString());
        throw msg;
    }
    return 1;
}
