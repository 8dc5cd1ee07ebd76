// Pixel operations of the image element: colour separation, depth,
// inversion, resampling and the perspective warp.
#include "document/doc.h"
#include "platform/imaging/raster_ops.h"
#include "raster_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace bitmap_ops_test {

namespace {

// Stands in for a progress window in the cancel test of the warp: the range and step calls do
// nothing, and only the polls are counted.
class CountingProgress : public CProgressSink {
public:
    // At -1 a cancel is never reported. The test of this value comes first in PollCancel and cuts
    // the expression short, so polls then stays 0.
    int cancelAfter = -1;
    int polls = 0;
    void SetRange(int, int) override {}
    void StepIt() override {}
    // The count goes up before it is compared, so the first cancelAfter polls pass and the next
    // one cancels: with 7, polls 1 to 7 return false and poll 8 returns true.
    bool PollCancel() override { return cancelAfter >= 0 && ++polls > cancelAfter; }
};

// Collects pointers into the document without copying, in document order. The separation test
// relies on that order to match plane p with suffix p.
std::vector<EBitmap*> Images(SDoc& doc)
{
    std::vector<EBitmap*> out;
    for (SElem* e : doc.m_elements)
        if (e->IsBitmap()) out.push_back(static_cast<EBitmap*>(e));
    return out;
}

}  // namespace

TEST(BitmapOps, SeparationMakesOneElementPerPlane)
{
    RasterImage img;
    // At 100 dots per inch a pixel is 100 units wide, so this 2 by 1 picture covers 200 by 100
    // units. The plane bounds expected below, 200 to 400 across, follow from that.
    img.SetResolution(100, 100);
    img.Create(2, 1, 24);
    img.SetPixelColor(0, 0, RGB(10, 20, 30));
    img.SetPixelColor(1, 0, RGB(200, 100, 50));
    auto b = MakeBitmap(img);
    // The title is a whole path because the plane titles must keep only its last part, logo.bmp,
    // before the suffix.
    b->m_pImage->m_title = "C:\\scans\\logo.bmp";
    struct Case {
        unsigned space;
        int keep;
        std::vector<std::string> suffixes;
        // Colour of pixel 0 of each plane.
        std::vector<COLORREF> first;
    };
    // Worked from pixel 0, RGB(10, 20, 30). In space 1 the largest byte, 30, gives the black
    // plane; cyan is 30 - 10 = 20, stored as 255 - 20 = 235, and magenta is 30 - 20 = 10, stored
    // as 245. In space 2 the saturation is (30 - 10) * 255 / 30 = 170, and the hue of 210 degrees
    // scales to 149.
    const Case cases[] = {
        {0, 0, {" -- Blue", " -- Green", " -- Red"}, {RGB(30, 30, 30), RGB(20, 20, 20), RGB(10, 10, 10)}},
        {0, 1, {" -- Blue", " -- Green", " -- Red"}, {RGB(0, 0, 30), RGB(0, 20, 0), RGB(10, 0, 0)}},
        {4, 1, {" -- Cyan", " -- Magenta", " -- Yellow"}, {RGB(10, 255, 255), RGB(255, 20, 255), RGB(255, 255, 30)}},
        {1, 1, {" -- Cyan", " -- Magenta", " -- Yellow", " -- Black"},
         {RGB(235, 255, 255), RGB(255, 245, 255), RGB(255, 255, 255), RGB(30, 30, 30)}},
        {1, 0, {" -- Cyan", " -- Magenta", " -- Yellow", " -- Black"},
         {RGB(235, 235, 235), RGB(245, 245, 245), RGB(255, 255, 255), RGB(30, 30, 30)}},
        {2, 0, {" H", " S", " V"}, {RGB(149, 149, 149), RGB(170, 170, 170), RGB(30, 30, 30)}},
    };
    SetStringLanguage("en");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "space " << c.space << " keep " << c.keep);
        // A new document for each case, since the planes are added to it and earlier ones would
        // upset the count.
        SDoc doc;
        ASSERT_EQ(b->SeparateColors(c.space, &doc, c.keep), 1);
        const auto planes = Images(doc);
        ASSERT_EQ(planes.size(), c.suffixes.size());
        for (std::size_t p = 0; p < planes.size(); ++p) {
            EXPECT_EQ(planes[p]->m_pImage->m_title, CString("logo.bmp" + c.suffixes[p]));
            CRect r;
            planes[p]->GetBounds(&r, 0);
            EXPECT_EQ(r, ElemRect(200, 0, 400, 100)) << "one element width to the right";
            EXPECT_EQ(planes[p]->m_pImage->m_bitmap.BitsPerPixel(), c.keep ? 24 : 8);
            EXPECT_EQ(planes[p]->m_pImage->m_bitmap.GetPixelColor(0, 0), c.first[p]) << "plane " << p;
        }
    }
    SetStringLanguage(CString());
    SDoc doc;
    // An unknown space number returns 0 and must leave the document empty.
    EXPECT_EQ(b->SeparateColors(9, &doc, 0), 0);
    EXPECT_TRUE(doc.m_elements.empty());
}

TEST(BitmapOps, DepthAndInversion)
{
    auto b = MakeBitmap(MakePicture(24, 4, 4));
    EXPECT_EQ(b->SetColorResolution(8, 0), 1);
    EXPECT_EQ(b->m_pImage->m_bitmap.BitsPerPixel(), 8);
    EXPECT_EQ(b->SetColorResolution(1, 0), 1);
    EXPECT_EQ(b->m_pImage->m_bitmap.BitsPerPixel(), 1);
    // Read after the reduction to 1 bit, so it is a palette colour and not the original one. The
    // XOR flips the three colour bytes and leaves the top byte alone.
    const COLORREF c = b->m_pImage->m_bitmap.GetPixelColor(1, 1);
    EXPECT_EQ(b->InvertColors(), 1);
    EXPECT_EQ(b->m_pImage->m_bitmap.GetPixelColor(1, 1), c ^ 0xFFFFFF);
    EBitmap empty;
    EXPECT_EQ(empty.InvertColors(), 0);
}

// Resampling grows or shrinks the pixel grid and the element together,
// keeping the lower-left corner; sizes under a pixel or past the limit are
// refused and change nothing.
TEST(BitmapOps, ResampleAndReduce)
{
    auto b = MakeBitmap(MakePicture(24, 40, 20));
    b->Move(0, 0, 1000, 2000);
    // A first argument of 1 asks for a new element that the caller owns; 0 changes the element
    // itself and returns null.
    std::unique_ptr<EBitmap> big(b->Resample(1, 2.0));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->m_pImage->m_pixelSize, CSize(80, 40));
    EXPECT_EQ(big->m_pImage->m_bitmap.Width(), 80);
    CRect r;
    big->GetBounds(&r, 0);
    EXPECT_EQ(r, ElemRect(1000, 2000, 1000 + 8000, 2000 + 4000));
    EXPECT_EQ(big->m_pImage->m_title, CString("Rip"));
    b->GetBounds(&r, 0);
    EXPECT_EQ(r, ElemRect(1000, 2000, 5000, 4000)) << "the copy form leaves the source alone";
    // The factor divides here: 40 pixels become 20, and 4000 by 2000 units become 2000 by 1000.
    std::unique_ptr<EBitmap> small(b->ReduceResolution(1, 2.0));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->m_pImage->m_bitmap.Width(), 20);
    small->GetBounds(&r, 0);
    EXPECT_EQ(r, ElemRect(1000, 2000, 3000, 3000));
    // In place: the element itself changes and nothing is returned.
    EXPECT_EQ(b->Resample(0, 0.5), nullptr);
    EXPECT_EQ(b->m_pImage->m_bitmap.Width(), 20);
    for (double f : {0.01, 0.0, -1.0, 1e9}) {
        EXPECT_EQ(b->Resample(1, f), nullptr) << f;
        // Null is also what a successful change in place returns, so only the width check below
        // shows that the factor was refused.
        EXPECT_EQ(b->Resample(0, f), nullptr) << f;
        EXPECT_EQ(b->m_pImage->m_bitmap.Width(), 20) << f;
    }
    // The element is 20 pixels wide by now, and 20 / 100 is less than one pixel.
    EXPECT_EQ(b->ReduceResolution(1, 100.0), nullptr);
}

TEST(BitmapOps, PerspectiveWarp)
{
    const int m = 5, r = 4;
    std::vector<BYTE> src(static_cast<std::size_t>(m * r)), dst;
    // Values 1 to 20 are distinct and never 0, so a 0 in the result marks a pixel that the warp
    // did not write.
    for (int i = 0; i < m * r; ++i) src[static_cast<std::size_t>(i)] = static_cast<BYTE>(i + 1);
    auto run = [&](std::initializer_list<double> k, int bpp = 8, CProgressSink* progress = nullptr) {
        dst.assign(src.size(), 0);
        const std::vector<double> c(k);
        return EBitmap::WarpPerspective(src.data(), bpp, m, r, dst.data(), c.data(), progress);
    };
    EXPECT_EQ(run({0, 0, 0, 1, 1, 1, 1, 0}), 1);
    EXPECT_EQ(dst, src) << "the starting corners copy the rows unchanged";
    // The second number of each corner pair is swapped between 0 and 1, which mirrors the columns:
    // row 1 2 3 4 5 becomes 0 5 4 3 2. Column 0 would need source column 5, which is outside the
    // row.
    EXPECT_EQ(run({0, 1, 0, 0, 1, 0, 1, 1}), 1);
    for (int i = 0; i < r; ++i) {
        EXPECT_EQ(dst[static_cast<std::size_t>(i * m)], 0) << "column 0 keeps what it held";
        for (int j = 1; j < m; ++j) EXPECT_EQ(dst[static_cast<std::size_t>(i * m + j)], src[static_cast<std::size_t>(i * m + m - j)]);
    }
    // Depths other than 8 and 24 bits, and corners that make no quadrilateral.
    EXPECT_EQ(run({0, 0, 0, 1, 1, 1, 1, 0}, 4), 0);
    EXPECT_EQ(run({0, 0, 0, 0, 1, 1, 1, 0}), 0) << "two corners on one spot";
    EXPECT_EQ(run({0, 0, 0.5, 0.5, 1, 1, 0.25, 0.25}), 0) << "corners on one line";
    EXPECT_EQ(run({0, 0, 0, 1, 1, 1, std::nan(""), 0}), 0);
    // A cancel ends the warp with 0.
    CountingProgress cancel;
    cancel.cancelAfter = 7;
    EXPECT_EQ(run({0, 0, 0, 1, 1, 1, 1, 0}, 8, &cancel), 0);
    // Exactly 8 polls also shows that the warp stops asking once it has been told to cancel.
    EXPECT_EQ(cancel.polls, 8);
}

TEST(BitmapOps, ColourToleranceIsTheStraightLineDistanceOverTheThreeBytes)
{
    struct Case {
        COLORREF color, reference;
        double tolerance;
        bool within;
    };
    const Case cases[] = {
        {RGB(10, 20, 30), RGB(10, 20, 30), 0.0, true},     // zero tolerance: the colour itself only
        {RGB(10, 20, 31), RGB(10, 20, 30), 0.0, false},
        {RGB(13, 24, 30), RGB(10, 20, 30), 5.0, true},     // 3-4-5: on the limit counts
        {RGB(13, 24, 30), RGB(10, 20, 30), 4.99, false},
        {RGB(255, 255, 255), RGB(0, 0, 0), 441.0, false},  // corner to corner is 441.67
        {RGB(255, 255, 255), RGB(0, 0, 0), 442.0, true},
        {0xFFFFFFFF, RGB(255, 255, 255), 0.0, true},       // the top byte plays no part
    };
    for (const Case& c : cases)
        EXPECT_EQ(EBitmap::ColorWithinTolerance(c.color, c.reference, c.tolerance), c.within)
            << std::hex << c.color << " " << c.reference << " " << c.tolerance;
}

}  // namespace bitmap_ops_test
