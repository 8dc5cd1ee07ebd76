// Where the image lies and how it follows the geometric operations: the
// element bounds, the placement rectangle the whole picture is stretched
// onto, and the five corner points of the turned or slanted picture stay in
// step; a clip mask follows every operation.

#include <algorithm>
#include <cmath>
#include <memory>

#include "elements/display_settings.h"
#include "elements/services.h"
#include "geometry/helpers.h"
#include "geometry/matrice.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/file.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"
#include "platform/imaging/raster_ops.h"
#include "raster/bitmap.h"
#include "raster/picture.h"
#include "color/pen_defaults.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The cut goes toward zero, so -2.7 becomes -2. Converting a double outside the range of int is
// undefined behaviour, so the value is clamped first, and infinities end at the limits.
int Trunc(double v)
{
    // NaN is the one value unequal to itself; it has to be caught here because the clamp would let
    // it through to the cast.
    if (!(v == v)) return 0;
    return static_cast<int>(std::clamp(std::trunc(v), -2147483647.0, 2147483647.0));
}

// As Trunc, but a value within a hair of an integer is that integer: scaling
// by a factor and then by its inverse must land on the unit it started from,
// not on the one below it.
int TruncNear(double v)
{
    const double r = std::nearbyint(v);
    // The tolerance is absolute below 1 and relative above it: 2.9999999996 lies 4e-10 from 3 and
    // becomes 3, while 2.9 is cut to 2.
    if (std::fabs(v - r) <= 1e-9 * std::max(1.0, std::fabs(v))) return Trunc(r);
    return Trunc(v);
}

// Moves the placement so that its centre (integer halves) lies on the point.
void CentreOn(CRect& r, CPoint c)
{
    // The halves are cut to integers, so an odd extent keeps its size: edges 0 and 5 have centre
    // 2, and moved onto 10 they become 8 and 13, whose centre again reads as 10.
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    r.OffsetRect(c.x - cx, c.y - cy);
    r.NormalizeRect();
}


// Pixels taller than wide (a scan at 100 by 200 dots per inch) cannot be
// turned or slanted as they are: the picture would lean inside its outline.
bool HasOblongPixels(const RasterImage& img)
{
    // A resolution of zero or less counts as unknown, and the pixels are then taken as square;
    // this also keeps zero divisors out of SquaredCopy.
    const int xres = img.XResolution(), yres = img.YResolution();
    return xres > 0 && yres > 0 && xres != yres;
}

// The picture on square pixels, at the finer of its two resolutions,
// covering the same place; false when it cannot be made.
bool SquaredCopy(const RasterImage& img, RasterImage& square)
{
    // Both resolutions must be above zero, which callers establish with HasOblongPixels. A picture
    // of 100 by 200 pixels at 100 by 200 dots per inch gets r = 200 and becomes 200 by 200 pixels.
    // The work is done on a copy, so a failed resize leaves the source as it was.
    const int xres = img.XResolution(), yres = img.YResolution();
    const int r = std::max(xres, yres);
    square = img;
    const int w = std::max(1, SCalcul::Round(static_cast<double>(img.Width()) * r / xres));
    const int h = std::max(1, SCalcul::Round(static_cast<double>(img.Height()) * r / yres));
    if (!imaging::Resize(square, w, h, false)) return false;
    square.SetResolution(r, r);
    return true;
}

}  // namespace

// The box goes round the first four points; the fifth is the centre and is left out. The smallest
// y becomes the bottom, since document y grows upward.
CRect EBitmap::GetCornersBounds() const
{
    int l = m_corners[0].x, r = l, b = m_corners[0].y, t = b;
    for (int i = 1; i < 4; ++i) {
        l = std::min<int>(l, m_corners[i].x);
        r = std::max<int>(r, m_corners[i].x);
        b = std::min<int>(b, m_corners[i].y);
        t = std::max<int>(t, m_corners[i].y);
    }
    return ElemRect(l, b, r, t);
}

// The side is the diagonal of a square built on the longer edge, so the picture fits at any angle:
// 300 by 400 pixels give 566, more than the picture's own diagonal of 500.
CSize EBitmap::GetRotationExtent() const
{
    if (!m_pImage) return CSize(0, 0);
    const double m = std::max(m_pImage->m_bitmap.Width(), m_pImage->m_bitmap.Height());
    const int side = SCalcul::Round(std::sqrt(2.0 * m * m));
    return CSize(side, side);
}

void EBitmap::UpdateRotationExtent() { m_rotationExtent = GetRotationExtent(); }

// Resizes the placement after the pixels have changed. The caller must already have stored the new
// size in m_pixelSize, while m_placedPixelSize still holds the size the placement was made for;
// their ratio is the growth. Kinds 0 and 2 swap the sides for a quarter turn, 3 grows about the
// centre and 4 widens from the left edge.
void EBitmap::FitPlacementToImage(int kind)
{
    CRect& p = m_placement;
    const int W = p.right - p.left, H = p.bottom - p.top;
    const CSize px = m_pImage->m_pixelSize;
    // A recorded size of zero gives no ratio, so the placement keeps its extent on that axis.
    const double rx = m_placedPixelSize.cx != 0 ? static_cast<double>(px.cx) / m_placedPixelSize.cx : 1.0;
    const double ry = m_placedPixelSize.cy != 0 ? static_cast<double>(px.cy) / m_placedPixelSize.cy : 1.0;
    switch (kind) {
    case 0:
    case 2:
        // W and H were read before either edge changes, so the swap is exact. The left and top
        // slots stay put, and Rotate brings the centre back afterwards.
        p.bottom = p.top + W;
        p.right = p.left + H;
        break;
    case 3: {
        const int R = Trunc(p.left + W * rx);
        const int B = Trunc(p.top + H * ry);
        // Half the growth is taken off both edges. With left 0, W 100 and rx 1.415, R is 141 and
        // gx is 20, so the edges become -20 and 121: still 141 wide, about the old centre.
        const int gx = Trunc((R - p.left) / 2.0 - W / 2.0);
        const int gy = Trunc((B - p.top) / 2.0 - H / 2.0);
        p.left -= gx;
        p.right = R - gx;
        p.top -= gy;
        p.bottom = B - gy;
        break;
    }
    case 4:
        p.right = Trunc(p.left + W * rx);
        break;
    default:
        break;
    }
    p.NormalizeRect();
    // The placement now matches these pixels. Without this record the next refit would apply the
    // same growth a second time.
    m_placedPixelSize = px;
}

// All five points turn, the centre included, and the bounds are then taken from the turned
// corners. The placement is left to the caller, unlike in SkewCorners.
void EBitmap::RotateCorners(int cx, int cy, double angle)
{
    for (CPoint& c : m_corners) {
        CPoint out;
        SCalcul::RotatePoint(&out, cx, cy, c.x, c.y, angle);
        c = out;
    }
    SetBounds(GetCornersBounds());
}

// The slant is measured from the height baseY. The placement is recentred last because it needs
// the slanted centre in m_corners[4].
void EBitmap::SkewCorners(int, int baseY, double angle)
{
    for (CPoint& c : m_corners) {
        CPoint out;
        SCalcul::SkewPoint(&out, baseY, c.x, c.y, angle);
        c = out;
    }
    SetBounds(GetCornersBounds());
    CentreOn(m_placement, m_corners[4]);
}

// Turns pixels first and geometry after, so that a failure in the imaging step returns with
// outline, placement and mask untouched. The angle is in radians.
void EBitmap::Rotate(int cx, int cy, double angle)
{
    double d = SCalcul::RadToDeg(angle);
    // A negative angle is raised by a full turn so that the quarter turns below are recognised:
    // -90 becomes 270 and is refitted as kind 2.
    if (d < 0) {
        d += 360.0;
        angle = SCalcul::DegToRad(d);
    }
    RasterImage& img = m_pImage->m_bitmap;
    if (!img.IsAllocated()) return;
    // The raster call takes hundredths of a degree with the opposite sign to the document's angle:
    // 45 degrees become -4500. The remainder test below works for negative values too, as only
    // zero matters.
    const int hundredths = -SCalcul::Round(d * 100.0);
    if (hundredths % 9000 != 0 && HasOblongPixels(img)) {
        // At any angle but a quarter turn the picture is turned on square
        // pixels.
        RasterImage square;
        if (!SquaredCopy(img, square)) return;
        const CSize squared(square.Width(), square.Height());
        if (!imaging::Rotate(square, hundredths, true, kWhite)) return;
        img = std::move(square);
        // The placement has not moved: it holds the squared picture.
        m_placedPixelSize = squared;
    } else if (!imaging::Rotate(img, hundredths, true, kWhite)) {
        // The picture and its mask turn together or not at all.
        return;
    }
    m_pImage->m_rotationAngle += SCalcul::Round(d);
    // With fitting off the placement keeps its size and m_pixelSize its old value; the placement
    // is still recentred below.
    if (m_fitOnRotate) {
        m_pImage->m_pixelSize = CSize(img.Width(), img.Height());
        // The refit goes by the hundredths the pixels were turned by: 89.996
        // degrees is a quarter turn of the pixels, and of their placement.
        switch (-hundredths) {
        case 9000: FitPlacementToImage(0); break;
        // A half turn leaves width and height as they were, so there is nothing to refit.
        case 18000: break;
        case 27000: FitPlacementToImage(2); break;
        default: FitPlacementToImage(3); break;
        }
    }
    // From here on the outline need not be an upright box, so ScaleGeometry must scale the corners
    // themselves instead of rebuilding them from the bounds.
    m_clipToCorners = 1;
    RotateCorners(cx, cy, angle);
    // This has to follow RotateCorners, which puts the turned centre into m_corners[4]; the refit
    // alone may have left the placement off centre.
    CentreOn(m_placement, m_corners[4]);
    if (m_hasClipMask && m_pClipMask) m_pClipMask->Rotate(cx, cy, angle);
}

// Slants the picture by an angle in radians, at most 45 degrees either way; a steeper one is
// refused before anything changes. The order matters: ShearPixels sets the new pixel size,
// FitPlacementToImage widens by it, and SkewCorners then recentres on the slanted outline.
void EBitmap::Transform(int referenceY, int, double angle, int, int)
{
    const double d = SCalcul::RadToDeg(angle);
    // The hundredths are cut here, where Rotate rounds them: 12.349 degrees shear the pixels by
    // 1234, while the corners below use the full angle.
    const int n = Trunc(d * 100.0);
    if (n > 4500 || n < -4500) return;
    if (!ShearPixels(n)) return;
    m_pImage->m_slantAngle += SCalcul::Round(d);
    FitPlacementToImage(4);
    SkewCorners(0, referenceY, angle);
    m_clipToCorners = 1;
    if (m_hasClipMask && m_pClipMask) m_pClipMask->Transform(referenceY, referenceY, angle, -1, -1);
}

// Slants the pixels and records their new size for the refit in Transform. On false neither the
// recorded sizes nor the placement have been changed.
bool EBitmap::ShearPixels(int hundredths)
{
    RasterImage& img = m_pImage->m_bitmap;
    if (!img.IsAllocated()) return false;
    // A zero slant cannot make the picture lean wrongly, so it skips the resampling to square
    // pixels.
    if (hundredths == 0 || !HasOblongPixels(img)) {
        if (!imaging::Shear(img, hundredths, true, kWhite)) return false;
        m_pImage->m_pixelSize.cx = img.Width();
        return true;
    }
    // Sheared as they are, pixels twice as tall as wide would lean twice as
    // steeply as the outline: the picture is slanted on square pixels.
    RasterImage square;
    if (!SquaredCopy(img, square)) return false;
    const CSize squared(square.Width(), square.Height());
    if (!imaging::Shear(square, hundredths, true, kWhite)) return false;
    img = std::move(square);
    // The placement has not moved: it holds the squared picture.
    m_placedPixelSize = squared;
    // Squaring may have changed the row count as well, so both dimensions are recorded, where the
    // direct path updates the width alone.
    m_pImage->m_pixelSize = CSize(img.Width(), img.Height());
    return true;
}

// SElem::Scale runs before ScaleGeometry because the latter may rebuild the corners from the
// element's bounds.
void EBitmap::Scale(int x0, int y0, double f, BOOL flag)
{
    if (m_hasClipMask && m_pClipMask) m_pClipMask->Scale(x0, y0, f, 0);
    SElem::Scale(x0, y0, f, flag);
    ScaleGeometry(f, x0, y0);
}

void EBitmap::ScaleGeometry(double f, int x0, int y0)
{
    if (m_clipToCorners) {
        // The distance from the fixed point is scaled and cut, then added back: with x0 = 10, f =
        // 1.5 and a corner at 15, the 7.5 becomes 7 and the corner lands on 17.
        for (CPoint& c : m_corners) c = CPoint(x0 + Trunc(f * (c.x - x0)), y0 + Trunc(f * (c.y - y0)));
    } else {
        ResetCornersFromBounds();
    }
    CRect& p = m_placement;
    p.left = Trunc(x0 + f * (p.left - x0));
    p.right = Trunc(x0 + f * (p.right - x0));
    p.top = Trunc(y0 + f * (p.top - y0));
    p.bottom = Trunc(y0 + f * (p.bottom - y0));
    p.NormalizeRect();
    // The edges were cut one by one and may have drifted by a unit; centring on the scaled fifth
    // point brings the placement back over the outline.
    CentreOn(p, m_corners[4]);
}

// Maps the corners from the old bounds into the box L, B, R, T. The factors come from the caller
// and are not derived from the box, so the two must agree.
void EBitmap::SetScaledBounds(int L, int B, int R, int T, double sx, double sy, BOOL)
{
    // The old lower left corner is the origin for the mapping and must be read before SetBounds
    // replaces it. With bl = 100, sx = 2 and L = 300, a corner at 150 goes to 50 * 2 + 300 = 400.
    const int bl = ElemLeft(m_bounds), bb = ElemBottom(m_bounds);
    for (int i = 0; i < 4; ++i)
        m_corners[i] = CPoint(TruncNear((m_corners[i].x - bl) * sx) + L, TruncNear((m_corners[i].y - bb) * sy) + B);
    SetBounds(ElemRect(L, B, R, T));
    m_corners[4] = CPoint((L + R) / 2, (B + T) / 2);
    CRect& p = m_placement;
    const int w = p.right - p.left, h = p.bottom - p.top;
    p.right = SCalcul::Round(p.left + sx * w);
    p.bottom = SCalcul::Round(p.top + sy * h);
    p.NormalizeRect();
    CentreOn(p, m_corners[4]);
    if (m_hasClipMask && m_pClipMask) {
        m_pClipMask->SetScaledBounds(L, B, R, T, sx, sy, 0);
        CRect mb;
        m_pClipMask->GetBounds(&mb, 0);
        m_pClipMask->Move(m_corners[4].x, m_corners[4].y, (ElemLeft(mb) + ElemRight(mb)) / 2,
                          (ElemBottom(mb) + ElemTop(mb)) / 2);
        m_pClipMask->RecalcBounds(1);
    }
    // NormalizeRect has dropped the sign of a negative factor from the placement, so the mirroring
    // it stands for is left to a flip, made once the bounds and the centre are in place.
    if (sy < 0) FlipVerticalAboutCentre(FALSE);
    if (sx < 0) FlipHorizontalAboutCentre(FALSE);
}

// Only the difference between the two points counts; neither has to lie on the picture. Placement,
// all five corners and the mask shift by the same amount, which keeps them in step.
void EBitmap::Move(int fromX, int fromY, int toX, int toY)
{
    if (m_hasClipMask && m_pClipMask) m_pClipMask->Move(fromX, fromY, toX, toY);
    const int dx = toX - fromX, dy = toY - fromY;
    m_placement.OffsetRect(dx, dy);
    m_placement.NormalizeRect();
    for (CPoint& c : m_corners) c.Offset(dx, dy);
    SetBounds(GetCornersBounds());
}

// Mirrors the place about the line through the two points and then shifts it by dx, dy. The pixels
// are mirrored separately, and which way is fixed by the choice between this method and
// MirrorVertical, not by the line.
void EBitmap::MirrorHorizontal(int x1, int y1, int x2, int y2, int dx, int dy, BOOL withMask)
{
    auto mirror = [&](int x, int y) {
        CPoint out;
        SCalcul::MirrorPoint(&out, x, y, x1, y1, x2, y2);
        return CPoint(out.x + dx, out.y + dy);
    };
    const CPoint a = mirror(ElemLeft(m_bounds), ElemBottom(m_bounds));
    const CPoint b = mirror(ElemRight(m_bounds), ElemTop(m_bounds));
    SetBounds(ElemRect(a.x, a.y, b.x, b.y));
    const CPoint pa = mirror(m_placement.left, m_placement.top);
    const CPoint pb = mirror(m_placement.right, m_placement.bottom);
    // Mirroring exchanges the sides: about the vertical line x = 100, edges at 20 and 60 go to 180
    // and 140, and NormalizeRect puts them back in order.
    m_placement = CRect(pa.x, pa.y, pb.x, pb.y);
    m_placement.NormalizeRect();
    // The corners are rebuilt from the mirrored bounds, so SetBounds has to come first.
    ResetCornersFromBounds();
    m_pImage->m_bitmap.Reverse();
    if (m_hasClipMask && m_pClipMask && withMask) m_pClipMask->Mirror(x1, y1, x2, y2, dx, dy);
}

// The geometry goes exactly as in MirrorHorizontal; the difference is the raster call, Flip
// instead of Reverse. A caller that mirrors the mask itself passes withMask as false.
void EBitmap::MirrorVertical(int x1, int y1, int x2, int y2, int dx, int dy, BOOL withMask)
{
    auto mirror = [&](int x, int y) {
        CPoint out;
        SCalcul::MirrorPoint(&out, x, y, x1, y1, x2, y2);
        return CPoint(out.x + dx, out.y + dy);
    };
    const CPoint a = mirror(ElemLeft(m_bounds), ElemBottom(m_bounds));
    const CPoint b = mirror(ElemRight(m_bounds), ElemTop(m_bounds));
    SetBounds(ElemRect(a.x, a.y, b.x, b.y));
    const CPoint pa = mirror(m_placement.left, m_placement.top);
    const CPoint pb = mirror(m_placement.right, m_placement.bottom);
    m_placement = CRect(pa.x, pa.y, pb.x, pb.y);
    m_placement.NormalizeRect();
    ResetCornersFromBounds();
    m_pImage->m_bitmap.Flip();
    if (m_hasClipMask && m_pClipMask && withMask) m_pClipMask->Mirror(x1, y1, x2, y2, dx, dy);
}

// ---------------------------------------------------------------------------
// Document points and pixels

namespace {

// (x - origin) / (extent / pixels) in pixels, guarded and kept within the
// picture's edges [0, pixels].
double EdgeOffset(double offset, double extent, int pixels)
{
    // An empty picture or a placement without extent would divide by zero; each such point maps to
    // edge 0.
    if (pixels <= 0 || extent == 0.0) return 0.0;
    const double v = offset / (extent / pixels);
    if (!(v == v)) return 0.0;
    // The upper limit is the far edge itself, so the result can equal the pixel count, one past
    // the last index.
    return std::clamp(v, 0.0, static_cast<double>(pixels));
}

}  // namespace

// Rows count downward while document y grows upward, hence h - up. With a placement from 0 to 1000
// and 200 rows, y = 250 is 50 rows up and gives row 150. Points outside are pulled to the edge,
// and a result may equal the width or height, so code that indexes pixels must allow for that.
CPoint EBitmap::DocToPixel(CPoint p) const
{
    const RasterImage& img = m_pImage->m_bitmap;
    const int w = img.Width(), h = img.Height();
    const CRect& r = m_placement;  // left, lower (top slot), right, upper (bottom slot)
    // The subtraction is done in double, where two far apart int coordinates cannot overflow.
    const double col = EdgeOffset(p.x - static_cast<double>(r.left), r.right - static_cast<double>(r.left), w);
    const double up = EdgeOffset(p.y - static_cast<double>(r.top), r.bottom - static_cast<double>(r.top), h);
    return CPoint(static_cast<int>(std::trunc(col)), static_cast<int>(std::trunc(h - up)));
}

CPoint EBitmap::DocToPixelInRect(CPoint p, const CRect& rect, int width, int height) const
{
    (void)height;  // the row count is the element's own picture's
    const int h = m_pImage->m_bitmap.Height();
    const double col = EdgeOffset(p.x - static_cast<double>(rect.left), rect.right - static_cast<double>(rect.left), width);
    const double up = EdgeOffset(p.y - static_cast<double>(rect.top), rect.bottom - static_cast<double>(rect.top), h);
    return CPoint(static_cast<int>(std::trunc(col)), static_cast<int>(std::trunc(h - up)));
}

// Gives the middle of the pixel, through the added 0.5, so that DocToPixel leads back to it: in a
// placement 1000 wide with 100 columns, column 3 lies at 35, and 35 gives column 3 again.
CPoint EBitmap::PixelToDoc(CPoint pixel) const
{
    const RasterImage& img = m_pImage->m_bitmap;
    const int w = img.Width(), h = img.Height();
    // A picture one pixel wide or high yields (0, 0), which a caller cannot tell from a real point
    // at the origin.
    if (w <= 1 || h <= 1) return CPoint(0, 0);
    const CRect& r = m_placement;
    return CPoint(r.left + SCalcul::Round((pixel.x + 0.5) * (r.right - static_cast<double>(r.left)) / w),
                  r.bottom - SCalcul::Round((pixel.y + 0.5) * (r.bottom - static_cast<double>(r.top)) / h));
}

// Works from its arguments alone and adds no half pixel, so the point is the pixel's upper left
// corner: 30 for column 3 at ten units a column, where PixelToDoc gives 35.
CPoint EBitmap::PixelToDocInRect(CPoint pixel, const CRect& rect, int width, int height)
{
    if (width <= 1 || height <= 1) return CPoint(0, 0);
    const double sx = (rect.right - static_cast<double>(rect.left)) / width;
    const double sy = (rect.bottom - static_cast<double>(rect.top)) / height;
    return CPoint(rect.left + SCalcul::Round(pixel.x * sx), rect.bottom - SCalcul::Round(pixel.y * sy));
}

// ---------------------------------------------------------------------------
// Hit test and transform feedback

namespace {

// The mask's polygons in device points of the view (children closed first).
void MaskPolygons(EPicture* mask, ElemView* view, std::vector<CPoint>& points, std::vector<int>& counts)
{
    for (int i = 0; i < mask->GetCount(); ++i) {
        SElem* child = mask->GetAt(i);
        if (!child || !child->IsPath()) continue;
        auto* path = static_cast<EPath*>(child);
        // This closes the mask's own path, not a copy, so a hit test can change the mask.
        if (!path->m_closed) path->CloseNodes();
        CPointArray dev;
        dev.reserve(path->m_points.size());
        for (const CPoint& p : path->m_points) dev.push_back(view->DocToDev(p.x, p.y));
        // Neighbouring points can fall on the same device point once converted. The count is taken
        // after they are removed, so the counts add up to the number of points.
        RemoveConsecutiveDuplicates(dev);
        if (dev.empty()) continue;
        points.insert(points.end(), dev.begin(), dev.end());
        counts.push_back(static_cast<int>(dev.size()));
    }
}

}  // namespace

BOOL EBitmap::HitTest(ElemView* view, int x, int y, int)
{
    if (IsLocked() || !view) return 0;
    CPoint q[4];
    // The corners are stored lower left, lower right, upper left, upper right. Taken in stored
    // order they would cross into a bow tie; 0, 1, 3, 2 walks round the outline.
    const int order[4] = {0, 1, 3, 2};
    for (int i = 0; i < 4; ++i) q[i] = view->DocToDev(m_corners[order[i]].x, m_corners[order[i]].y);
    CRgn quad;
    if (!quad.CreatePolygonRgn(q, 4, ALTERNATE)) return 0;
    if (!m_hasClipMask || !m_pClipMask) return quad.PtInRegion(x, y);
    std::vector<CPoint> points;
    std::vector<int> counts;
    MaskPolygons(m_pClipMask, view, points, counts);
    CRgn mask;
    // A mask without a usable shape does not make the picture unreachable: the quadrilateral alone
    // decides. With ALTERNATE, a shape lying inside another is a hole.
    if (counts.empty() || !mask.CreatePolyPolygonRgn(points.data(), counts.data(), static_cast<int>(counts.size()), ALTERNATE))
        return quad.PtInRegion(x, y);
    return quad.PtInRegion(x, y) && mask.PtInRegion(x, y);
}

void EBitmap::DrawTransformPreview(CDC* dc, const Matrice* matrix, int a, int b, int c, int d)
{
    ElemView* view = ActiveElemView;
    if (m_erased || !dc || !view || !matrix) return;
    CGdiObject* oldBrush = dc->SelectStockObject(GRAY_BRUSH);
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    // A picture neither turned, slanted nor masked is still an upright box, which the base class
    // can preview.
    if (!m_clipToCorners && !m_hasClipMask) {
        SElem::DrawTransformPreview(dc, matrix, a, b, c, d);
    } else {
        auto map = [&](const CPoint& p) {
            // The third column of the matrix is the shift. The mapping is done in document units
            // and converted to device points last.
            const double nx = p.x * matrix->m00 + p.y * matrix->m01 + matrix->m02;
            const double ny = p.x * matrix->m10 + p.y * matrix->m11 + matrix->m12;
            return view->DocToDev(Trunc(nx), Trunc(ny));
        };
        bool drawn = false;
        if (m_hasClipMask && m_pClipMask) {
            std::vector<CPoint> pts;
            std::vector<int> counts;
            for (int i = 0; i < m_pClipMask->GetCount(); ++i) {
                SElem* child = m_pClipMask->GetAt(i);
                if (!child || !child->IsPath()) continue;
                auto* path = static_cast<EPath*>(child);
                if (!path->m_closed) path->CloseNodes();
                for (const CPoint& p : path->m_points) pts.push_back(map(p));
                counts.push_back(static_cast<int>(path->m_points.size()));
            }
            // Fewer than three points enclose nothing; then, or when the drawing call fails, drawn
            // stays false and the picture's outline is shown instead.
            if (pts.size() > 2) {
                drawn = counts.size() == 1 ? dc->Polygon(pts.data(), static_cast<int>(pts.size())) != 0
                                           : dc->PolyPolygon(pts.data(), counts.data(), static_cast<int>(counts.size())) != 0;
            }
        }
        if (!drawn) {
            m_outline.clear();
            for (int i : {0, 1, 3, 2, 0}) m_outline.push_back(map(m_corners[i]));
            dc->Polygon(m_outline.data(), static_cast<int>(m_outline.size()));
            m_outline.clear();
        }
    }
    // The pen must leave the device context before it is destroyed at the end of the method, as
    // GDI does not delete a selected object.
    dc->SelectObject(oldPen);
    (void)oldBrush;
    dc->SelectStockObject(NULL_BRUSH);
}

// ---------------------------------------------------------------------------
// Painting on the picture (the bitmap tools)

int EBitmap::FloodFillImage(int x, int y, COLORREF surface, COLORREF fill)
{
    RasterImage& img = m_pImage->m_bitmap;
    if (!img.IsAllocated()) return 0;
    // The position goes to the raster as it comes, with no conversion through DocToPixel, unlike
    // the points of StrokePolygonOnImage.
    return imaging::FloodFillSurface(img, x, y, surface, fill) ? 1 : 0;
}

void EBitmap::StrokePolygonOnImage(std::vector<CPoint>& points)
{
    RasterImage& img = m_pImage->m_bitmap;
    std::unique_ptr<CImageDC> dc = img.CreateDC();
    if (!dc || points.empty()) return;
    // The caller's own points are overwritten with pixel positions, so the same list must not be
    // passed in twice.
    for (CPoint& p : points) p = DocToPixel(p);
    LOGBRUSH lb = CurrentBrush;
    CBrush brush;
    brush.CreateBrushIndirect(&lb);
    const int style = static_cast<int>(CurrentPen.lopnStyle) & 0xF;
    // Pen widths count 10000 to the inch: 100 at 300 dots per inch makes 3 pixels. Below, 1.2
    // pixels become 2 and 3.4 become 3, while dashed and dotted styles stay at one pixel.
    const double px = CurrentPen.lopnWidth.x / 10000.0 * img.XResolution();
    int width = 1;
    if ((style != PS_SOLID && style != PS_INSIDEFRAME) || px <= 1)
        width = 1;
    else if (px < 2)
        width = 2;
    else
        width = static_cast<int>(px);
    LOGBRUSH pb;
    pb.lbStyle = BS_SOLID;
    pb.lbColor = CurrentPen.lopnColor;
    pb.lbHatch = 3;
    CPen pen;
    pen.CreatePen(PS_GEOMETRIC | style | PenPanelCap | PenPanelJoin, width, &pb);
    CBrush* oldBrush = dc->SelectObject(&brush);
    CPen* oldPen = dc->SelectObject(&pen);
    dc->SetMiterLimit(PenPanelMiterLimit);
    dc->BeginPath();
    dc->Polyline(points.data(), static_cast<int>(points.size()));
    // Polyline leaves the figure open; closing it inside the path joins the last point to the
    // first with a proper corner and gives the fill its boundary.
    dc->CloseFigure();
    dc->EndPath();
    if (CurrentBrush.lbStyle == BS_NULL)
        dc->StrokePath();
    else
        dc->StrokeAndFillPath();
    // The pen and brush are destroyed before the device context, which was declared earlier, so
    // both have to be deselected first.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    dc->Release();
}

// ---------------------------------------------------------------------------
// Copies

void EBitmap::CopyFrom(SElem* other)
{
    auto* src = dynamic_cast<EBitmap*>(other);
    // Copying an element onto itself would free the very pixels it is about to copy.
    if (!src || src == this) return;
    if (m_pImage->m_bitmap.IsAllocated()) m_pImage->m_bitmap.Free();
    CBitmapRecord& rec = *m_pImage;
    const CBitmapRecord& s = *src->m_pImage;
    rec.m_bitmap = s.m_bitmap;  // a copy of the pixels, not a share
    rec.m_created = s.m_created;
    rec.m_rulerScale = s.m_rulerScale;
    rec.m_rulerUnit = s.m_rulerUnit;
    // Every element keeps its own comment file.
    if (!rec.m_commentFile.IsEmpty()) {
        std::error_code ec;
        std::filesystem::remove(PathFromCString(rec.m_commentFile), ec);
    }
    rec.m_commentFile = MakeMediaFileName(s.m_commentFile);
    // If the file cannot be copied the name is cleared, so the record does not point to a comment
    // file it does not have.
    if (!rec.m_commentFile.IsEmpty() && !CopyCommentFile(s.m_commentFile, rec.m_commentFile)) rec.m_commentFile.Empty();
    rec.m_pixelSize = s.m_pixelSize;
    m_placedPixelSize = src->m_placedPixelSize;
    rec.m_rotationAngle = s.m_rotationAngle;
    rec.m_slantAngle = s.m_slantAngle;
    m_rotationExtent = src->m_rotationExtent;
    for (int i = 0; i < 5; ++i) m_corners[i] = src->m_corners[i];
    m_fitOnRotate = src->m_fitOnRotate;
    m_placement = src->m_placement;
    CRect b;
    src->GetBounds(&b, 0);
    SetBounds(b);
    m_imageState = src->m_imageState;
    rec.m_title = s.m_title;
    m_clipToCorners = src->m_clipToCorners;
    m_erased = src->m_erased;
    // Selection, step number and label belong to the element in its drawing and are not taken
    // over.
    Select(FALSE);
    m_stepNumber = 0;
    m_labelId = 0;
    SetClipMask(nullptr);
    // The mask is cloned, so moving or scaling one picture leaves the other's mask in place.
    if (src->m_hasClipMask && src->m_pClipMask) SetClipMask(static_cast<EPicture*>(src->m_pClipMask->Clone()));
}

SElem* EBitmap::Clone()
{
    auto* copy = new EBitmap;
    copy->CopyFrom(this);
    copy->m_stepNumber = 0;
    copy->m_labelId = 0;
    return copy;
}

// Adds newly allocated paths to the list, and whoever holds the list has to delete them. The
// picture and its mask are not altered.
void EBitmap::AppendWeldOutlines(CDC*, std::vector<EPath*>& outlines)
{
    // A cut-out shows only what its mask holds: the mask's shapes are its
    // outline, as they are where it is drawn.
    if (m_hasClipMask && m_pClipMask) {
        // The size is remembered to tell whether the mask gave any shape; if all were erased, not
        // paths or too short, the picture's frame is used instead.
        const std::size_t before = outlines.size();
        for (int i = 0; i < m_pClipMask->GetCount(); ++i) {
            SElem* child = m_pClipMask->GetAt(i);
            if (!child || child->m_erased || !child->IsPath()) continue;
            auto* copy = static_cast<EPath*>(child->Clone());
            if (!copy) continue;
            // Two points enclose no area. The copy has not been handed over yet, so it is deleted
            // here.
            if (copy->m_points.size() < 3) {
                delete copy;
                continue;
            }
            copy->m_closed = 1;
            copy->RecalcBounds(1);
            outlines.push_back(copy);
        }
        if (outlines.size() > before) return;
    }
    auto* path = new EPath();
    // Lower left, lower right, upper right, upper left and back: the order
    // the picture's frame is drawn in.
    for (int i : {0, 1, 3, 2, 0}) {
        // The kind is chosen before the point is added: the empty list marks the first point as
        // the move, and the other four are lines, the last returning to the start.
        path->m_kinds.push_back(path->m_points.empty() ? kNodeMove : kNodeLine);
        path->m_points.push_back(m_corners[i]);
    }
    path->m_closed = 1;
    path->RecalcBounds(1);
    outlines.push_back(path);
}
