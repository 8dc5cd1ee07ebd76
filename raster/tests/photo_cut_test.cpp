// Photo-cut hatching of small grey pictures: bands, serpentine order,
// passes moved by lightness, lead-in and lead-out, and the refusals.
#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

#include "document/doc.h"
#include "raster_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace photo_cut_test {

namespace {

// A progress window that records how it was used and cancels at the poll
// asked (never with -1).
class CancelAfter : public OperationProgress {
public:
    explicit CancelAfter(int polls) : m_left(polls) {}
    unsigned caption = 0;
    int range = -1;
    int steps = 0;
    int opened = 0, closed = 0;
    bool Open(unsigned captionId, int, int upper) override
    {
        caption = captionId;
        range = upper;
        ++opened;
        return true;
    }
    void SetPos(int) override {}
    void Step() override { ++steps; }
    bool PollCancel() override { return m_left >= 0 && m_left-- == 0; }
    void Close() override { ++closed; }

private:
    int m_left;
};

// A 24-bit grey picture, 100 pixels an inch, of the lightness each column gives.
RasterImage Grey(int width, int height, const std::function<int(int column)>& level)
{
    RasterImage img;
    img.Create(width, height, 24);
    img.SetResolution(100, 100);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int v = level(x);
            img.SetPixelColor(x, y, RGB(v, v, v));
        }
    return img;
}

// The points the line recorded, back in pixels of the picture: the first is
// the first point recorded, whose pixel the caller knows. With leads (a
// non-zero offset) they lie between the lead-in and the lead-out; without,
// the path's own clean-up has taken the leads, which coincide with the ends.
std::vector<CPoint> RecordedPoints(const EPath& path, bool leads)
{
    const auto& p = path.m_points;
    return leads ? std::vector<CPoint>(p.begin() + 1, p.end() - 2) : std::vector<CPoint>(p.begin(), p.end() - 1);
}

std::vector<CPoint> PixelPoints(const EPath& path, bool leads, CPoint first, double unitsPerPixel)
{
    std::vector<CPoint> out;
    const std::vector<CPoint> recorded = RecordedPoints(path, leads);
    const CPoint origin = recorded[0];
    for (const CPoint& q : recorded) {
        out.emplace_back(first.x + static_cast<int>(std::lround((q.x - origin.x) / unitsPerPixel)),
                         first.y - static_cast<int>(std::lround((q.y - origin.y) / unitsPerPixel)));
    }
    return out;
}

// Number of runs of the line going the same way across (vertical steps
// between passes are not counted), and whether the first run goes right.
int AcrossRuns(const std::vector<CPoint>& pts, bool* firstRight)
{
    int runs = 0, sign = 0;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const int dx = pts[i].x - pts[i - 1].x;
        if (!dx) continue;
        const int s = dx > 0 ? 1 : -1;
        if (!runs && firstRight) *firstRight = s > 0;
        if (s != sign) ++runs, sign = s;
    }
    return runs;
}

}  // namespace

TEST(PhotoCut, HalfDarkHalfLightBandFollowsTheRule)
{
    // 100 x 50 pixels, left half black, right half white; 5 bands of 10
    // pixels, both distances 0.01 inch = 1 pixel, a quarter band is 2.5.
    // Band 0 (centre v = 5): the upper pass starts on the band's top edge at
    // (-1, 0); a black column gives J = 0, row 5 - 1 = 4; a white one
    // J = trunc(2.5) = 2, row 2; column 100, one past the edge, reads as 99.
    // Runs of one row keep their ends only. The lower pass starts at
    // (100, trunc(5 + 1)) and comes back: white 6 + 2 = 8, black 6.
    auto img = MakeBitmap(Grey(100, 50, [](int x) { return x < 50 ? 0 : 255; }));
    EPath path;
    ASSERT_TRUE(img->BuildPhotoCutPath(&path, 5, 0.01, 0.01, -0.5));
    const auto px = PixelPoints(path, true, CPoint(-1, 0), 100.0);
    const std::vector<CPoint> band0 = {{-1, 0}, {0, 4},  {49, 4}, {50, 2}, {100, 2},
                                       {100, 6}, {99, 8}, {50, 8}, {49, 6}, {0, 6}};
    ASSERT_EQ(px.size(), 5 * band0.size());
    for (int band = 0; band < 5; ++band)
        for (std::size_t i = 0; i < band0.size(); ++i) {
            // The next band starts where this one stopped, ten rows lower.
            CPoint want = band0[i];
            want.y += 10 * band;
            if (band > 0 && i == 0) want.x = 0;
            if (band > 0 && i == 1) want.x = 1;
            EXPECT_EQ(px[band * band0.size() + i], want) << "band " << band << " point " << i;
        }
    // The strip between the passes: 2 pixels where dark, 6 where light.
    EXPECT_EQ(band0[8].y - band0[2].y, 2);
    EXPECT_EQ(band0[6].y - band0[4].y, 6);
    EXPECT_TRUE(path.m_closed);
    EXPECT_TRUE(path.m_selected);
    EXPECT_EQ(path.m_points.back(), path.m_points.front());
    EXPECT_EQ(path.m_kinds[0], kNodeMove);
    for (std::size_t i = 1; i < path.m_kinds.size(); ++i) EXPECT_EQ(path.m_kinds[i], kNodeLine);
    EXPECT_TRUE(img->m_contour.empty());
}

TEST(PhotoCut, GreyRampMakesTheRequestedBandsAsASerpentineWithLeadsOnItsSide)
{
    struct Case {
        int lines;
        double offset;
        int bands;  // the band count made: at least 5 pixels each on 50 rows
    };
    const Case cases[] = {{5, 0.0, 5}, {5, -0.5, 5}, {4, 0.25, 4}, {100, -0.3, 10}, {11, 0.5, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lines << " lines, offset " << c.offset);
        auto img = MakeBitmap(Grey(100, 50, [](int x) { return x * 255 / 99; }));
        CRect ib;
        img->GetBounds(&ib, 0);
        CancelAfter progress(-1);
        EPath path;
        ASSERT_TRUE(img->BuildPhotoCutPath(&path, c.lines, 0.01, 0.01, c.offset, &progress));
        EXPECT_EQ(progress.caption, 2526u);
        EXPECT_EQ(progress.range, c.bands + 1);
        EXPECT_EQ(progress.steps, c.bands);
        EXPECT_EQ(progress.opened, 1);
        EXPECT_EQ(progress.closed, 1);
        const bool right = c.offset > 0;
        const bool leads = c.offset != 0.0;
        const std::vector<CPoint> inner = RecordedPoints(path, leads);
        bool firstRight = false;
        EXPECT_EQ(AcrossRuns(inner, &firstRight), 2 * c.bands);
        EXPECT_EQ(firstRight, !right);  // a right-hand start runs leftwards first
        // Lead-in before the first point and lead-out after the last one, on
        // the side the offset gives, then back to the lead-in.
        const int lead = static_cast<int>(std::trunc(c.offset * 10000));
        const auto& p = path.m_points;
        const std::size_t n = p.size();
        EXPECT_EQ(p[n - 1], p[0]);
        if (leads) {
            EXPECT_EQ(p[0], CPoint(p[1].x + lead, p[1].y));
            EXPECT_EQ(p[n - 2], CPoint(p[n - 3].x + lead, p[n - 3].y));
            EXPECT_EQ(p[0].x > p[1].x, right);
        }
        // Placement: the lower-left corner on the image's, moved left by the
        // lead when the line starts on the left.
        CRect pb;
        path.GetBounds(&pb, 0);
        EXPECT_EQ(ElemLeft(pb), ElemLeft(ib) + (right ? 0 : lead));
        EXPECT_EQ(ElemBottom(pb), ElemBottom(ib));
        // The passes go down the picture band after band.
        const std::vector<CPoint> px = PixelPoints(path, leads, CPoint(0, 0), 100.0);
        for (std::size_t i = 1; i < px.size(); ++i) EXPECT_GE(px[i].y, px[0].y);
    }
}

TEST(PhotoCut, PlainPicturesKeepEachPassAtItsLimit)
{
    // 40 x 50 pixels, 2 bands of 25 rows: a quarter band is 6.25 and the
    // distances of 0.2 inch (20 pixels) are cut to 6.25 - 1 = 5.25.
    // Band 0 (v = 12.5): black keeps the passes at 12.5 - 5.25 = 7.25 (row 7)
    // and 12.5 + 5.25 = 17.75 (row 18); white moves them a further
    // trunc(6.25) = 6 rows out: 1.25 (row 1) and 23.75 (row 24).
    struct Case {
        const char* name;
        int level;
        int upper, lower;
    };
    const Case cases[] = {{"black", 0, 7, 18}, {"white", 255, 1, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto img = MakeBitmap(Grey(40, 50, [&](int) { return c.level; }));
        EPath path;
        ASSERT_TRUE(img->BuildPhotoCutPath(&path, 2, 0.2, 0.2, -0.1));
        const auto px = PixelPoints(path, true, CPoint(-1, 0), 100.0);
        // Each pass keeps its edge point and its first and last column.
        ASSERT_EQ(px.size(), 2u * 2u * 3u);
        EXPECT_EQ(px[0], CPoint(-1, 0));
        EXPECT_EQ(px[1], CPoint(0, c.upper));
        EXPECT_EQ(px[2], CPoint(40, c.upper));
        EXPECT_EQ(px[3], CPoint(40, 17));  // lower edge point: trunc(12.5 + 5.25)
        EXPECT_EQ(px[4], CPoint(39, c.lower));
        EXPECT_EQ(px[5], CPoint(0, c.lower));
    }
}

TEST(PhotoCut, RefusalsLeaveThePathEmpty)
{
    struct Case {
        const char* name;
        RasterImage picture;
        int lines;
        int cancelAfter;
        int bitsAfter;  // depth of the image afterwards
    };
    RasterImage colour = Grey(20, 20, [](int) { return 128; });
    colour.SetPixelColor(3, 3, RGB(255, 0, 0));
    RasterImage bw;
    bw.Create(20, 20, 1);
    bw.SetResolution(100, 100);
    bw.Fill(RGB(255, 255, 255));
    const Case cases[] = {
        {"colour picture", colour, 5, -1, 24},
        {"lower than one band", Grey(20, 4, [](int) { return 90; }), 5, -1, 24},
        {"no band asked", Grey(20, 20, [](int) { return 90; }), 0, -1, 24},
        {"negative band count", Grey(20, 20, [](int) { return 90; }), -3, -1, 24},
        {"cancelled", Grey(20, 20, [](int) { return 90; }), 2, 3, 24},
        {"black and white, cancelled: stays 24 bits", bw, 2, 0, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto img = MakeBitmap(c.picture);
        const RasterImage before = img->m_pImage->m_bitmap;
        CancelAfter progress(c.cancelAfter);
        EPath path;
        EXPECT_FALSE(img->BuildPhotoCutPath(&path, c.lines, 0.01, 0.01, 0.0, &progress));
        EXPECT_TRUE(path.m_points.empty());
        EXPECT_TRUE(img->m_contour.empty());
        EXPECT_EQ(img->m_pImage->m_bitmap.BitsPerPixel(), c.bitsAfter);
        EXPECT_EQ(progress.opened, progress.closed);
        if (c.picture.BitsPerPixel() == 24) ExpectSamePicture(img->m_pImage->m_bitmap, before);
    }
    // A black-and-white picture that is traced also stays 24 bits deep.
    auto img = MakeBitmap(bw);
    EPath path;
    EXPECT_TRUE(img->BuildPhotoCutPath(&path, 2, 0.01, 0.01, 0.0));
    EXPECT_EQ(img->m_pImage->m_bitmap.BitsPerPixel(), 24);
}

TEST(PhotoCut, BrightnessSampleAveragesTheColumnAboveOrBelow)
{
    // Rows 0 to 9, the pixel of row y having lightness 25 y.
    RasterImage img;
    img.Create(3, 10, 24);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 3; ++x) img.SetPixelColor(x, y, RGB(25 * y, 0, 200));
    struct Case {
        int row, count;
        double expected;
    };
    const Case cases[] = {
        {5, 0, 0.0},
        {5, 2, (150 + 175) / (2 * 255.0)},   // rows 6 and 7
        {5, -3, (100 + 75 + 50) / (3 * 255.0)},  // rows 4, 3, 2
        {1, -1, 0.0},                         // row 0 is black
        {8, 3, (225 + 255 + 255) / (3 * 255.0)},  // rows past the bottom read white
        {0, -2, 1.0},                         // rows above the top read white
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << c.row << " count " << c.count);
        EXPECT_DOUBLE_EQ(EBitmap::SampleBrightness(img, 1, c.row, c.count), c.expected);
    }
}

// A band count typed far beyond the picture's rows gives the bands of at
// least 5 pixels the picture holds, as quickly as a sensible count does.
TEST(PhotoCut, HugeBandCountsGiveTheBandsThePictureHolds)
{
    auto reference = MakeBitmap(Grey(100, 50, [](int x) { return x * 255 / 99; }));
    EPath expected;
    ASSERT_TRUE(reference->BuildPhotoCutPath(&expected, 10, 0.01, 0.01, -0.2));
    for (int lines : {51, 100000, 2147483647}) {
        SCOPED_TRACE(lines);
        auto img = MakeBitmap(Grey(100, 50, [](int x) { return x * 255 / 99; }));
        CancelAfter progress(-1);
        EPath path;
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(img->BuildPhotoCutPath(&path, lines, 0.01, 0.01, -0.2, &progress));
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, std::chrono::milliseconds(1000));
        EXPECT_EQ(progress.range, 11);
        EXPECT_EQ(path.m_points, expected.m_points);
    }
}

}  // namespace photo_cut_test
