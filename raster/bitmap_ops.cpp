// Operations that change the pixels of an image element: colour separation
// into one new element per plane, depth conversion, inversion, resampling and
// the perspective warp of rows onto a quadrilateral.

#include <array>
#include <cmath>
#include <cstring>

#include "document/doc.h"
#include "geometry/scalcul.h"
#include "platform/imaging/raster_ops.h"
#include "platform/strings.h"
#include "raster/bitmap.h"
#include "raster/raster_strings.h"

// Reworks pixels either in place or on a clone and, where the picture's size changes, brings the
// stored pixel size into line with it. Resample and ReduceResolution check their factor and turn
// it into a size in pixels, then leave the work to ResampleTo, which also scales the element's
// box. SeparateColors uses SetColorResolution to make its planes fit to hold colour and hands the
// finished clones to the document. WarpPerspective and ColorWithinTolerance work on their
// arguments alone and touch no element. Failure is told by a return of 0 or nullptr.
int EBitmap::SeparateColors(unsigned space, SDoc* doc, int keepColor)
{
    if (space > 4) return 0;
    std::array<RasterImage, 4> planes;
    const int n = imaging::SeparatePlanes(m_pImage->m_bitmap, static_cast<imaging::PlaneSpace>(space), planes);
    if (n == 0) return 0;
    CRect b;
    GetBounds(&b, 0);
    static const UINT kRgbNames[3] = {IDS_PLANE_BLUE, IDS_PLANE_GREEN, IDS_PLANE_RED};
    static const UINT kInkNames[4] = {IDS_PLANE_CYAN, IDS_PLANE_MAGENTA, IDS_PLANE_YELLOW, IDS_PLANE_BLACK};
    static const char* const kHsv[3] = {" H", " S", " V"};
    static const char* const kHls[3] = {" H", " L", " S"};
    for (int p = 0; p < n; ++p) {
        auto* e = static_cast<EBitmap*>(Clone());
        e->Move(ElemLeft(b), ElemTop(b), ElemRight(b), ElemTop(b));
        RasterImage& img = e->m_pImage->m_bitmap;
        // The clone's picture is replaced as a whole, which needs Clone to give e an m_pImage of
        // its own; with a shared one this would overwrite the picture being separated.
        img = planes[static_cast<std::size_t>(p)];
        // The colouring below writes free colours into single pixels, which a palette could not
        // hold, so shallower planes go to 24 bits first.
        if (keepColor && img.BitsPerPixel() < 24) e->SetColorResolution(24, 4);
        if (img.ViewPerspective() == VIEW_BOTTOM_LEFT) img.ChangeViewPerspective(VIEW_TOP_LEFT);
        std::string title = e->m_pImage->m_title.str();
        // The plane is named after the picture's file, without its folders
        // (written with either separator).
        const auto cut = title.find_last_of("\\/");
        if (cut != std::string::npos) title = title.substr(cut + 1);
        const bool inks = space == 1 || space == 4;
        // A high ink level means much ink, so without colour the plane is inverted to show heavy
        // ink dark: 200 becomes 55. Plane 3 of space 1 is inverted with keepColor too, and so
        // stays grey.
        const bool invert = (inks && !keepColor) || (space == 1 && p == 3);
        if (invert) {
            imaging::Invert(img);
        } else if (keepColor && (space == 0 || inks)) {
            // Each grey level v becomes its colour: the plane's own byte for
            // RGB, the ink over white for the inks.
            for (int y = 0; y < img.Height(); ++y)
                for (int x = 0; x < img.Width(); ++x) {
                    // The plane is grey, so the red byte alone gives v. For v = 200, plane 0
                    // becomes RGB(0, 0, 200) in space 0 and RGB(55, 255, 255) as an ink.
                    const int v = GetRValue(img.GetPixelColor(x, y));
                    COLORREF c = 0;
                    if (space == 0)
                        c = p == 0 ? RGB(0, 0, v) : p == 1 ? RGB(0, v, 0) : RGB(v, 0, 0);
                    else
                        c = p == 0 ? RGB(255 - v, 255, 255) : p == 1 ? RGB(255, 255 - v, 255) : RGB(255, 255, 255 - v);
                    img.SetPixelColor(x, y, c);
                }
        }
        CString name;
        if (space == 0)
            name = CString(title) + " -- " + LoadStringId(kRgbNames[p]);
        else if (inks)
            name = CString(title) + " -- " + LoadStringId(kInkNames[p]);
        else
            name = CString(title) + (space == 2 ? kHsv[p] : kHls[p]);
        e->m_pImage->m_title = name;
        e->m_pImage->m_pixelSize = CSize(img.Width(), img.Height());
        // An added element is left to the document, so e must not be deleted on that path. Without
        // a document nobody takes it, and it is freed here.
        if (doc) {
            doc->AddElement(e, false);
            CRect eb;
            e->GetBounds(&eb, 0);
            doc->InvalidateDocRect(doc->GetActiveView(), eb.left, eb.top, eb.right, eb.bottom);
        } else {
            delete e;
        }
    }
    return 1;
}

// The second argument has no effect. The picture is converted in place; 0 means there was none or
// the conversion failed.
int EBitmap::SetColorResolution(int bitsPerPixel, int)
{
    RasterImage& img = m_pImage->m_bitmap;
    if (!img.IsAllocated()) return 0;
    return img.ChangeColorResolution(bitsPerPixel) ? 1 : 0;
}

int EBitmap::InvertColors() { return imaging::Invert(m_pImage->m_bitmap) ? 1 : 0; }

// The caller must have checked the size. A returned element is a new clone that the caller owns;
// nullptr comes back on failure and also after a successful change in place.
EBitmap* EBitmap::ResampleTo(int makeCopy, int width, int height, double g, bool reduce)
{
    EBitmap* target = makeCopy ? static_cast<EBitmap*>(Clone()) : this;
    if (!imaging::Resize(target->m_pImage->m_bitmap, width, height, true)) {
        if (target != this) delete target;
        return nullptr;
    }
    target->m_pImage->m_pixelSize = CSize(width, height);
    CRect b;
    GetBounds(&b, 0);
    const int L = ElemLeft(b), B = ElemBottom(b);
    // The left and bottom edges stay put and the other two move towards or away from them: with L
    // = 100, a right edge of 300 and g = 0.5, R is 200.
    const int R = static_cast<int>(std::trunc(L + (ElemRight(b) - L) * g));
    const int T = static_cast<int>(std::trunc(B + (ElemTop(b) - B) * g));
    CRect nb = ElemRect(L, B, R, T);
    nb.NormalizeRect();
    target->SetScaledBounds(ElemLeft(nb), ElemBottom(nb), ElemRight(nb), ElemTop(nb), g, g, 0);
    if (target != this) target->m_clipToCorners = m_clipToCorners;
    target->m_pImage->m_title = "Rip";
    if (reduce) target->RecalcBounds(1);
    return target == this ? nullptr : target;
}

EBitmap* EBitmap::Resample(int makeCopy, double factor)
{
    const RasterImage& img = m_pImage->m_bitmap;
    // Written as !(factor > 0) so that NaN is refused along with zero and negative factors.
    if (!img.IsAllocated() || !(factor > 0) || !std::isfinite(factor)) return nullptr;
    const double w = std::trunc(img.Width() * factor), h = std::trunc(img.Height() * factor);
    // The limits are tested while the sizes are still doubles, since casting a value too large for
    // int is undefined. A width of 3 at factor 0.3 truncates to 0 and is refused.
    if (w < 1 || h < 1 || w > imaging::kMaxSide || h > imaging::kMaxSide) return nullptr;
    return ResampleTo(makeCopy, static_cast<int>(w), static_cast<int>(h), factor, false);
}

EBitmap* EBitmap::ReduceResolution(int makeCopy, double divisor)
{
    const RasterImage& img = m_pImage->m_bitmap;
    if (!img.IsAllocated() || !(divisor > 0) || !std::isfinite(divisor)) return nullptr;
    const double w = std::trunc(img.Width() / divisor), h = std::trunc(img.Height() / divisor);
    if (w < 1 || h < 1 || w > imaging::kMaxSide || h > imaging::kMaxSide) return nullptr;
    // The box shrinks by the same ratio as the pixels: divisor 4 turns 1000 x 600 pixels into 250
    // x 150 and passes g = 0.25.
    return ResampleTo(makeCopy, static_cast<int>(w), static_cast<int>(h), 1.0 / divisor, true);
}

// Goes backwards, from each destination pixel to the source pixel it shows, so no holes appear
// inside the quadrilateral. k holds four corners in order around it, as fractions: the first
// number of a pair runs down the rows, the second along the columns. Thus 0,0, 0,1, 1,1, 1,0
// copies the picture unchanged. The buffers share one layout and must not overlap. Pixels outside
// keep what dest held, and a cancel leaves dest partly written.
int EBitmap::WarpPerspective(const BYTE* source, int bitsPerPixel, int bytesPerRow, int rowCount, BYTE* dest,
                             const double k[8], CProgressSink* progress)
{
    if (bitsPerPixel != 8 && bitsPerPixel != 24) return 0;
    if (!source || !dest || bytesPerRow <= 0 || rowCount <= 0) return 0;
    for (int i = 0; i < 8; ++i)
        if (!std::isfinite(k[i])) return 0;
    const int q = bitsPerPixel / 8;
    const int m = bytesPerRow / q;
    const int r = rowCount;
    if (m <= 0) return 0;
    const double x0 = k[0], y0 = k[1], x1 = k[2], y1 = k[3], x2 = k[4], y2 = k[5], x3 = k[6], y3 = k[7];
    const double Sx = x0 - x1 + x2 - x3, Sy = y0 - y1 + y2 - y3;
    double a, b, c, d, e, f, g, h;
    // The sums are zero for a parallelogram, where the mapping is affine and needs no perspective
    // terms g and h.
    if (Sx == 0 && Sy == 0) {
        a = x1 - x0; b = x2 - x1; c = x0;
        d = y1 - y0; e = y2 - y1; f = y0;
        g = h = 0;
    } else {
        const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
        const double den = dx1 * dy2 - dx2 * dy1;
        if (den == 0) return 0;  // corners on one line: no quadrilateral
        g = (Sx * dy2 - Sy * dx2) / den;
        h = (dx1 * Sy - dy1 * Sx) / den;
        a = x1 - x0 + g * x1; b = x3 - x0 + h * x3; c = x0;
        d = y1 - y0 + g * y1; e = y3 - y0 + h * y3; f = y0;
    }
    // These nine are the adjugate of the matrix a to h with 1 as its last entry. It serves as the
    // inverse without division by det, because that factor cancels when the results are divided by
    // W.
    const double A = e - f * h, B = c * h - b, C = b * f - c * e;
    const double D = f * g - d, E = a - c * g, F = c * d - a * f;
    const double G = d * h - e * g, H = b * g - a * h, I = a * e - b * d;
    const double det = a * A + b * D + c * G;
    if (!(std::fabs(det) > 1e-12)) return 0;  // two corners on one spot
    if (progress) progress->SetRange(0, r);
    for (int i = 0; i < r; ++i) {
        if (progress) {
            progress->StepIt();
            if (progress->PollCancel()) return 0;
        }
        const double P = static_cast<double>(i) / r;
        for (int j = 0; j < m; ++j) {
            if (progress && progress->PollCancel()) return 0;
            const double Q = static_cast<double>(j) / m;
            const double W = G * P + H * Q + I;
            if (W == 0) continue;  // the pixel keeps what it holds
            const double u = (A * P + B * Q + C) / W * m + 0.5;
            const double v = (D * P + E * Q + F) / W * r + 0.5;
            // Truncation toward zero, as the sample positions are rounded.
            if (!(u > -1.0 && u < m) || !(v > -1.0 && v < r)) continue;
            // The 0.5 added above makes the cast round to the nearest pixel: position 6.7 gives
            // 7.2 and so column 7.
            const int X = static_cast<int>(u), Y = static_cast<int>(v);
            std::memcpy(dest + static_cast<std::size_t>(i) * bytesPerRow + static_cast<std::size_t>(j) * q,
                            source + static_cast<std::size_t>(Y) * bytesPerRow + static_cast<std::size_t>(X) * q,
                            static_cast<std::size_t>(q));
        }
    }
    return 1;
}

// Measures the straight-line distance between the two colours in RGB, limit included: (10, 20, 30)
// and (13, 24, 30) lie 5 apart and match at tolerance 5.
bool EBitmap::ColorWithinTolerance(COLORREF color, COLORREF reference, double tolerance)
{
    const double d = SCalcul::Distance3d(GetRValue(color), GetGValue(color), GetBValue(color), GetRValue(reference),
                                         GetGValue(reference), GetBValue(reference));
    return d <= tolerance;
}
