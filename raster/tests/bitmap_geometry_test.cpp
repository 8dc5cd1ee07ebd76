// Where an image lies through the geometric operations: bounds, placement
// and corners in step, the refit after a turn, slant limits, the mapping
// between document points and pixels, hit tests and copies.
#include <cmath>

#include "color/pen_defaults.h"
#include "geometry/scalcul.h"
#include "raster_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace bitmap_geometry_test {

namespace {

constexpr double kPi = 3.14159265358979323846;

// 300 x 150 pixels at 100 dpi: bounds (0, 0, 30000, 15000).
std::unique_ptr<EBitmap> Wide() { return MakeBitmap(MakePicture(24, 300, 150)); }

void AddMask(EBitmap& b, const std::vector<CPoint>& polygon)
{
    auto mask = std::make_unique<EPicture>(0);
    auto p = MakePolygon(polygon);
    mask->AddElement(p.get(), nullptr);
    mask->RecalcBounds(1);
    b.m_pClipMask = mask.release();
    b.m_hasClipMask = 1;
}

CSize PlacementSize(const EBitmap& b) { return CSize(b.m_placement.Width(), b.m_placement.Height()); }
CPoint PlacementCentre(const EBitmap& b)
{
    return CPoint((b.m_placement.left + b.m_placement.right) / 2, (b.m_placement.top + b.m_placement.bottom) / 2);
}

}  // namespace

// The refit after a turn: quarter turns swap the placement's sides, a half
// turn keeps them, any other angle grows the placement with the picture.
TEST(BitmapGeometry, TurnsRefitThePlacement)
{
    struct Case {
        double degrees;
        int angle;          // accumulated
        CSize pixels;       // after the turn
        CSize placement;
    };
    const Case cases[] = {
        {90, 90, CSize(150, 300), CSize(15000, 30000)},
        {-90, 270, CSize(150, 300), CSize(15000, 30000)},
        {180, 180, CSize(300, 150), CSize(30000, 15000)},
        {45, 45, CSize(318, 318), CSize(31800, 31800)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        auto b = Wide();
        b->Rotate(15000, 7500, c.degrees * kPi / 180.0);
        EXPECT_EQ(b->m_pImage->m_rotationAngle, c.angle);
        EXPECT_EQ(b->m_pImage->m_pixelSize, c.pixels);
        EXPECT_EQ(b->m_pImage->m_bitmap.Width(), c.pixels.cx);
        EXPECT_EQ(PlacementSize(*b), c.placement);
        EXPECT_EQ(b->m_placedPixelSize, c.pixels);
        EXPECT_EQ(b->m_clipToCorners, 1);
        EXPECT_EQ(b->m_corners[4], CPoint(15000, 7500));
        EXPECT_EQ(PlacementCentre(*b), b->m_corners[4]);
        CRect bounds;
        b->GetBounds(&bounds, 0);
        EXPECT_EQ(bounds, b->GetCornersBounds());
        for (int i = 0; i < 4; ++i) {
            CPoint want;
            const CPoint start[4] = {CPoint(0, 0), CPoint(30000, 0), CPoint(0, 15000), CPoint(30000, 15000)};
            const double a = std::fmod(c.degrees + 360.0, 360.0) * kPi / 180.0;
            SCalcul::RotatePoint(&want, 15000, 7500, start[i].x, start[i].y, a);
            EXPECT_EQ(b->m_corners[i], want) << i;
        }
    }
    // A second turn refits from the size the first one fitted.
    auto b = Wide();
    b->Rotate(15000, 7500, kPi / 2);
    b->Rotate(15000, 7500, kPi / 4);
    EXPECT_EQ(b->m_pImage->m_pixelSize, CSize(318, 318));
    EXPECT_EQ(PlacementSize(*b), CSize(31800, 31800));
}

// The picture and its mask turn together or not at all.
TEST(BitmapGeometry, MaskTurnsOnlyWithThePicture)
{
    EBitmap empty;
    empty.SetPlacement(ElemRect(0, 0, 1000, 1000));
    AddMask(empty, {CPoint(0, 0), CPoint(500, 0), CPoint(500, 500)});
    const auto before = static_cast<EPath*>(empty.m_pClipMask->GetAt(0))->m_points;
    empty.Rotate(500, 500, kPi / 3);
    EXPECT_EQ(static_cast<EPath*>(empty.m_pClipMask->GetAt(0))->m_points, before);
    EXPECT_EQ(empty.m_pImage->m_rotationAngle, 0);
    EXPECT_EQ(empty.m_clipToCorners, 0);
    auto b = Wide();
    AddMask(*b, {CPoint(0, 0), CPoint(15000, 0), CPoint(15000, 15000)});
    b->Rotate(15000, 7500, kPi);
    CPoint want;
    SCalcul::RotatePoint(&want, 15000, 7500, 15000, 0, kPi);
    EXPECT_EQ(static_cast<EPath*>(b->m_pClipMask->GetAt(0))->m_points[1], want);
}

TEST(BitmapGeometry, SlantLimitsAndSides)
{
    // 45 degrees exactly is taken, 45.01 is not.
    auto b = Wide();
    b->Transform(0, 0, 45.01 * kPi / 180.0, -1, -1);
    EXPECT_EQ(b->m_pImage->m_slantAngle, 0);
    EXPECT_EQ(b->m_pImage->m_bitmap.Width(), 300);
    b->Transform(0, 0, kPi / 4, -1, -1);
    EXPECT_EQ(b->m_pImage->m_slantAngle, 45);
    EXPECT_EQ(b->m_pImage->m_bitmap.Width(), 450);
    EXPECT_EQ(b->m_pImage->m_pixelSize.cx, 450);
    EXPECT_EQ(PlacementSize(*b), CSize(45000, 15000));
    EXPECT_EQ(b->m_clipToCorners, 1);
    EXPECT_NEAR(b->m_corners[2].x, 15000, 1);
    EXPECT_EQ(b->m_corners[0], CPoint(0, 0));
    // About a base line through the middle, both sides move the same way.
    auto m = Wide();
    m->Transform(7500, 7500, kPi / 4, -1, -1);
    EXPECT_NEAR(m->m_corners[0].x, 7500, 1);
    EXPECT_NEAR(m->m_corners[2].x, 7500, 1);
    EXPECT_EQ(m->m_corners[0].x, m->m_corners[2].x);
}

TEST(BitmapGeometry, ScalingAndRefittingIntoNewBounds)
{
    auto b = Wide();
    b->Scale(1234, 567, 1.0, 0);
    CRect r;
    b->GetBounds(&r, 0);
    EXPECT_EQ(r, ElemRect(0, 0, 30000, 15000));
    EXPECT_EQ(b->m_placement, ElemRect(0, 0, 30000, 15000));
    // A turned image scales its corners instead of resetting them.
    b->Rotate(15000, 7500, kPi / 4);
    CPoint before[5];
    std::copy(b->m_corners, b->m_corners + 5, before);
    b->Scale(0, 0, 2.0, 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(b->m_corners[i], CPoint(2 * before[i].x, 2 * before[i].y)) << i;
    // A negative vertical factor turns the picture over once.
    auto f = Wide();
    const RasterImage original = f->m_pImage->m_bitmap;
    f->SetScaledBounds(0, 0, 30000, 15000, 1.0, -1.0, 0);
    for (int y = 0; y < 150; y += 37)
        for (int x = 0; x < 300; x += 41) ASSERT_EQ(f->m_pImage->m_bitmap.GetPixelColor(x, y), original.GetPixelColor(x, 149 - y));
    // Moving moves everything.
    auto mv = Wide();
    mv->Move(0, 0, 500, -200);
    mv->GetBounds(&r, 0);
    EXPECT_EQ(r, ElemRect(500, -200, 30500, 14800));
    EXPECT_EQ(mv->m_placement, ElemRect(500, -200, 30500, 14800));
    EXPECT_EQ(mv->m_corners[4], CPoint(15500, 7300));
}

TEST(BitmapGeometry, DocumentPointsAndPixels)
{
    auto b = Wide();
    struct Case {
        CPoint doc, pixel;
    };
    const Case cases[] = {
        {CPoint(0, 15000), CPoint(0, 0)},
        {CPoint(0, 0), CPoint(0, 150)},  // the lower edge is row h
        {CPoint(30000, 0), CPoint(300, 150)},
        {CPoint(15050, 7550), CPoint(150, 74)},
        {CPoint(-5000, 90000), CPoint(0, 0)},  // outside: kept to the edges
        {CPoint(2000000000, -2000000000), CPoint(300, 150)},
    };
    for (const Case& c : cases) EXPECT_EQ(b->DocToPixel(c.doc), c.pixel) << c.doc.x << "," << c.doc.y;
    EXPECT_EQ(b->PixelToDoc(CPoint(0, 0)), CPoint(50, 14950));
    EXPECT_EQ(b->PixelToDoc(CPoint(299, 149)), CPoint(29950, 50));
    // Degenerate placements and pictures answer without dividing by zero.
    EBitmap flat;
    flat.m_pImage->m_bitmap = MakePicture(8, 1, 4);
    flat.SetPlacement(ElemRect(100, 100, 100, 900));
    EXPECT_EQ(flat.DocToPixel(CPoint(100, 500)), CPoint(0, 2));
    EXPECT_EQ(flat.PixelToDoc(CPoint(0, 0)), CPoint(0, 0)) << "one pixel wide";
    EBitmap none;
    EXPECT_EQ(none.DocToPixel(CPoint(5, 5)), CPoint(0, 0));
    EXPECT_EQ(EBitmap::PixelToDocInRect(CPoint(10, 20), ElemRect(0, 0, 1000, 2000), 100, 200), CPoint(100, 1800));
}

// The outline a contour goes round: the frame the picture is drawn in, one
// closed path through its four corners; turned with the picture.
TEST(BitmapGeometry, OutlineIsTheFrameOfItsCorners)
{
    for (double degrees : {0.0, 30.0}) {
        SCOPED_TRACE(degrees);
        auto b = Wide();
        if (degrees != 0) b->Rotate(15000, 7500, degrees * kPi / 180.0);
        std::vector<EPath*> outlines;
        b->AppendWeldOutlines(nullptr, outlines);
        ASSERT_EQ(outlines.size(), 1u);
        std::unique_ptr<EPath> outline(outlines[0]);
        EXPECT_TRUE(outline->m_closed);
        EXPECT_EQ(outline->m_kinds, (std::vector<int>{kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine}));
        const std::vector<CPoint> want = {b->m_corners[0], b->m_corners[1], b->m_corners[3], b->m_corners[2],
                                          b->m_corners[0]};
        EXPECT_EQ(outline->m_points, want);
        // Its area is the picture's, 30000 x 15000, turned or not.
        double twice = 0;
        for (std::size_t i = 0; i + 1 < want.size(); ++i)
            twice += static_cast<double>(want[i].x) * want[i + 1].y - static_cast<double>(want[i + 1].x) * want[i].y;
        EXPECT_NEAR(std::abs(twice) / 2, 30000.0 * 15000.0, 30000.0 * 15000.0 * 0.01);
        if (degrees == 0) {
            CRect box;
            outline->GetBounds(&box, FALSE);
            CRect bounds;
            b->GetBounds(&bounds, FALSE);
            EXPECT_EQ(box, bounds);
        }
    }
}

// A cut-out's outline is its mask: the mask's shape, closed, and not the
// frame round it; moved with the picture.
TEST(BitmapGeometry, OutlineOfACutOutIsItsMask)
{
    auto b = Wide();
    const std::vector<CPoint> triangle = {CPoint(1000, 1000), CPoint(20000, 2000), CPoint(9000, 14000)};
    AddMask(*b, triangle);
    b->Move(0, 0, 500, -300);
    std::vector<EPath*> outlines;
    b->AppendWeldOutlines(nullptr, outlines);
    ASSERT_EQ(outlines.size(), 1u);
    std::unique_ptr<EPath> outline(outlines[0]);
    EXPECT_TRUE(outline->m_closed);
    ASSERT_GE(outline->m_points.size(), 3u);
    for (std::size_t i = 0; i < triangle.size(); ++i)
        EXPECT_EQ(outline->m_points[i], triangle[i] + CPoint(500, -300)) << i;
    CRect box;
    outline->GetBounds(&box, FALSE);
    EXPECT_EQ(box, ElemRect(1500, 700, 20500, 13700));
    // The mask itself is left as it was: the outline is a copy.
    EXPECT_NE(static_cast<SElem*>(outline.get()), b->m_pClipMask->GetAt(0));
}

TEST(BitmapGeometry, HitTestUsesTheCornersAndTheMask)
{
    RasterTestView view;  // 100 units per pixel: the image covers x 0..300, y 450..600
    auto b = Wide();
    EXPECT_TRUE(b->HitTest(&view, 100, 500, 0));
    EXPECT_TRUE(b->HitTest(&view, 250, 500, 0));
    EXPECT_FALSE(b->HitTest(&view, 310, 500, 0));
    AddMask(*b, {CPoint(0, 0), CPoint(15000, 0), CPoint(15000, 15000), CPoint(0, 15000)});
    EXPECT_TRUE(b->HitTest(&view, 100, 500, 0));
    EXPECT_FALSE(b->HitTest(&view, 250, 500, 0)) << "inside the picture, outside the mask";
    b->SetLocked(TRUE);
    EXPECT_FALSE(b->HitTest(&view, 100, 500, 0));
}

TEST(BitmapGeometry, MirrorsAndCopies)
{
    auto b = Wide();
    const RasterImage original = b->m_pImage->m_bitmap;
    b->MirrorHorizontal(30000, 0, 30000, 15000, -30000, 0, TRUE);
    CRect r;
    b->GetBounds(&r, 0);
    EXPECT_EQ(r, ElemRect(0, 0, 30000, 15000));
    EXPECT_EQ(b->m_pImage->m_bitmap.GetPixelColor(0, 3), original.GetPixelColor(299, 3));
    b->MirrorVertical(0, 15000, 30000, 15000, 0, -15000, TRUE);
    EXPECT_EQ(b->m_pImage->m_bitmap.GetPixelColor(0, 0), original.GetPixelColor(299, 149));
    // A copy owns its pixels.
    std::unique_ptr<SElem> copy(b->Clone());
    auto* c = static_cast<EBitmap*>(copy.get());
    ExpectSamePicture(c->m_pImage->m_bitmap, b->m_pImage->m_bitmap);
    c->m_pImage->m_bitmap.SetPixelColor(0, 0, RGB(1, 2, 3));
    EXPECT_NE(b->m_pImage->m_bitmap.GetPixelColor(0, 0), RGB(1, 2, 3));
    EXPECT_EQ(c->m_placement, b->m_placement);
    EXPECT_EQ(c->m_stepNumber, 0);
    EXPECT_FALSE(c->IsSelected());
}

// The bitmap tools paint on the picture: a fill of a colour area and a
// polygon in the current pen and brush.
TEST(BitmapGeometry, ToolsPaintOnThePicture)
{
    RasterImage white;
    white.SetResolution(100, 100);
    white.Create(20, 20, 24);
    white.Fill(RGB(255, 255, 255));
    auto b = MakeBitmap(white);  // 2000 x 2000 units
    const LOGBRUSH brush = CurrentBrush;
    const LOGPEN pen = CurrentPen;
    CurrentBrush.lbStyle = BS_SOLID;
    CurrentBrush.lbColor = RGB(255, 0, 0);
    CurrentPen.lopnStyle = PS_SOLID;
    CurrentPen.lopnColor = RGB(255, 0, 0);
    CurrentPen.lopnWidth.x = 0;
    std::vector<CPoint> square = {CPoint(500, 500), CPoint(1500, 500), CPoint(1500, 1500), CPoint(500, 1500)};
    b->StrokePolygonOnImage(square);
    CurrentBrush = brush;
    CurrentPen = pen;
    EXPECT_EQ(square[0], CPoint(5, 15)) << "points converted to pixels";
    EXPECT_EQ(b->m_pImage->m_bitmap.GetPixelColor(10, 10), RGB(255, 0, 0));
    EXPECT_EQ(b->m_pImage->m_bitmap.GetPixelColor(2, 2), RGB(255, 255, 255));
    EXPECT_EQ(b->FloodFillImage(1, 1, RGB(255, 255, 255), RGB(0, 255, 0)), 1);
    EXPECT_EQ(b->m_pImage->m_bitmap.GetPixelColor(19, 19), RGB(0, 255, 0));
    EXPECT_EQ(b->m_pImage->m_bitmap.GetPixelColor(10, 10), RGB(255, 0, 0));
}

}  // namespace bitmap_geometry_test
