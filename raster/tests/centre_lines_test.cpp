// Centre lines of small drawn fixtures: thinning, line following, the
// skeleton step, and the paths the document receives.
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "document/doc.h"
#include "geometry/scalcul.h"
#include "raster/vectorize/centre_lines.h"
#include "platform/profile.h"
#include "raster/raster_settings.h"
#include "raster_test_support.h"
#include "thinning_reference.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace centre_lines_test {

namespace {

// A drawing of '#' (dark) and '.' (light).
using Drawing = std::vector<std::string>;

Drawing Blank(int width, int height) { return Drawing(static_cast<std::size_t>(height), std::string(width, '.')); }

void FillRect(Drawing& d, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) d[y][x] = '#';
}

std::vector<BYTE> Buffer(const Drawing& d)
{
    const int R = static_cast<int>(d.size()), S = static_cast<int>(d[0].size());
    std::vector<BYTE> buf(static_cast<std::size_t>(R * S));
    for (int y = 0; y < R; ++y)
        for (int x = 0; x < S; ++x) buf[static_cast<std::size_t>(y * S + x)] = d[y][x] == '#' ? 0 : 255;
    return buf;
}

// A 24-bit black-on-white picture of the drawing, 100 pixels an inch.
RasterImage Picture(const Drawing& d)
{
    RasterImage img;
    img.Create(static_cast<int>(d[0].size()), static_cast<int>(d.size()), 24);
    img.SetResolution(100, 100);
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            img.SetPixelColor(x, y, d[y][x] == '#' ? RGB(0, 0, 0) : RGB(255, 255, 255));
    return img;
}

std::vector<EPath*> Paths(SDoc& doc)
{
    std::vector<EPath*> out;
    for (SElem* e : doc.m_elements)
        if (!e->m_erased && e->IsPath()) out.push_back(static_cast<EPath*>(e));
    return out;
}

// The dark pixels of the image written back by the tracer.
std::vector<CPoint> DarkPixels(const RasterImage& img)
{
    std::vector<CPoint> out;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            if (GetRValue(img.GetPixelColor(x, y)) < 128) out.emplace_back(x, y);
    return out;
}

// An image element of the drawing inside a document that owns it.
struct Traced {
    SDoc doc;
    EBitmap* image = nullptr;
    CRect bounds;
    explicit Traced(const Drawing& d)
    {
        image = MakeBitmap(Picture(d)).release();
        doc.AppendElement(image);
        image->GetBounds(&bounds, 0);
    }
    double Sx() const { return (ElemRight(bounds) - ElemLeft(bounds)) / double(image->m_pImage->m_bitmap.Width()); }
};

Drawing Cross(int size, int arm)
{
    Drawing d = Blank(size, size);
    const int c = size / 2;
    FillRect(d, 3, c - arm / 2, size - 4, c + arm / 2);
    FillRect(d, c - arm / 2, 3, c + arm / 2, size - 4);
    return d;
}

Drawing Ring(int size, int inner, int outer)
{
    Drawing d = Blank(size, size);
    const int c = size / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int r2 = (x - c) * (x - c) + (y - c) * (y - c);
            if (r2 >= inner * inner && r2 <= outer * outer) d[y][x] = '#';
        }
    return d;
}

}  // namespace

TEST(CenterLines, ThickStraightStrokeGivesOneOpenYellowPathAlongItsMiddle)
{
    // 5 pixels thick, rows 12 to 16: the middle is row 14.
    Drawing d = Blank(60, 30);
    FillRect(d, 10, 12, 49, 16);
    Traced t(d);
    RasterTestView view;
    ASSERT_TRUE(t.image->VectorizeCenterLines(t.doc, 1));
    const auto paths = Paths(t.doc);
    ASSERT_EQ(paths.size(), 1u);
    EPath* p = paths[0];
    EXPECT_TRUE(p->IsOpenPath());
    EXPECT_EQ(p->m_pen.lopnStyle, static_cast<UINT>(PS_SOLID));
    EXPECT_EQ(p->m_pen.lopnColor, RGB(255, 255, 0));
    EXPECT_EQ(p->m_brush.lbStyle, static_cast<UINT>(BS_HOLLOW));
    EXPECT_EQ(p->m_brush.lbColor, RGB(255, 255, 255));
    const double sx = t.Sx();
    const int left = ElemLeft(t.bounds), top = ElemTop(t.bounds);
    const int middleY = top - SCalcul::Round(14 * sx);
    int minX = INT32_MAX, maxX = INT32_MIN;
    for (const CPoint& q : p->m_points) {
        EXPECT_EQ(q.y, middleY);
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
    }
    // Within the stroke, and along most of it.
    EXPECT_GE(minX, left + SCalcul::Round(10 * sx));
    EXPECT_LE(maxX, left + SCalcul::Round(49 * sx));
    EXPECT_GE(maxX - minX, SCalcul::Round(30 * sx));
    // The image is 8 bits deep now and keeps only the line's last pixel dark.
    EXPECT_EQ(t.image->m_pImage->m_bitmap.BitsPerPixel(), 8);
    const auto dark = DarkPixels(t.image->m_pImage->m_bitmap);
    ASSERT_EQ(dark.size(), 1u);
    EXPECT_EQ(dark[0].y, 14);
    // One undo step takes the line away again.
    t.doc.Undo(&view);
    EXPECT_TRUE(Paths(t.doc).empty());
}

TEST(CenterLines, PlaceBesideShiftsTheLinesByOneImageWidth)
{
    Drawing d = Blank(60, 30);
    FillRect(d, 10, 12, 49, 16);
    CRect over, beside;
    int width = 0;
    for (int placeOver : {1, 0}) {
        Traced t(d);
        t.image->VectorizeCenterLines(t.doc, placeOver);
        const auto paths = Paths(t.doc);
        ASSERT_EQ(paths.size(), 1u);
        paths[0]->GetBounds(placeOver ? &over : &beside, 0);
        width = ElemRight(t.bounds) - ElemLeft(t.bounds);
        if (placeOver) {
            // Over the image: inside its bounds.
            EXPECT_GE(ElemLeft(over), ElemLeft(t.bounds));
            EXPECT_LE(ElemRight(over), ElemRight(t.bounds));
        }
    }
    EXPECT_EQ(ElemLeft(beside) - ElemLeft(over), width);
    EXPECT_EQ(ElemRight(beside) - ElemRight(over), width);
    EXPECT_EQ(ElemBottom(beside), ElemBottom(over));
}

TEST(CenterLines, CrossGivesFourArmsThatMeetAtTheJunction)
{
    // Arms 5 pixels thick crossing at (30, 30).
    const Drawing d = Cross(61, 5);
    auto buf = Buffer(d);
    CenterLineGrid grid(buf.data(), 61, 61);
    grid.Thin();
    const auto lines = FollowSkeletonLines(grid);
    ASSERT_EQ(lines.size(), 4u);
    std::vector<CPoint> tips;
    for (const auto& line : lines) {
        ASSERT_GE(line.size(), 4u);
        const CPoint a = line.front(), b = line.back();
        const auto dist = [](CPoint p) { return std::hypot(p.x - 30.0, p.y - 30.0); };
        // One end out at an arm's tip, the other at the junction.
        const CPoint tip = dist(a) > dist(b) ? a : b, inner = dist(a) > dist(b) ? b : a;
        EXPECT_GE(dist(tip), 20.0);
        EXPECT_LE(dist(inner), 2.0);
        tips.push_back(tip);
        // Each arm runs along its middle row or column.
        for (const CPoint& q : line)
            if (dist(q) > 3.0) {
              EXPECT_TRUE(q.x == 30 || q.y == 30) << q.x << "," << q.y;
            }
    }
    // One line per arm: the four tips are in four directions.
    int left = 0, right = 0, up = 0, down = 0;
    for (const CPoint& q : tips) {
        left += q.x < 10;
        right += q.x > 50;
        up += q.y < 10;
        down += q.y > 50;
    }
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 1);
    EXPECT_EQ(up, 1);
    EXPECT_EQ(down, 1);

    // The same picture through the image element: four paths.
    Traced t(d);
    t.image->VectorizeCenterLines(t.doc, 1);
    EXPECT_EQ(Paths(t.doc).size(), 4u);
}

TEST(CenterLines, RingHasNoEndAndStaysAsAClosedSkeletonInTheImage)
{
    const Drawing d = Ring(41, 8, 13);
    Traced t(d);
    ASSERT_TRUE(t.image->VectorizeCenterLines(t.doc, 1));
    EXPECT_TRUE(Paths(t.doc).empty());
    const auto dark = DarkPixels(t.image->m_pImage->m_bitmap);
    ASSERT_GT(dark.size(), 30u);
    const auto isDark = [&](int x, int y) {
        return std::find(dark.begin(), dark.end(), CPoint(x, y)) != dark.end();
    };
    for (const CPoint& q : dark) {
        // Thin, between the two edges of the ring...
        const double r = std::hypot(q.x - 20.0, q.y - 20.0);
        EXPECT_GE(r, 8.0);
        EXPECT_LE(r, 13.0);
        // ...and closed: no pixel is an end.
        int n = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) n += (dx || dy) && isDark(q.x + dx, q.y + dy);
        EXPECT_GE(n, 2) << q.x << "," << q.y;
    }
    // It goes all the way round.
    int quadrants[4] = {};
    for (const CPoint& q : dark) ++quadrants[(q.x >= 20 ? 1 : 0) + (q.y >= 20 ? 2 : 0)];
    for (int k : quadrants) EXPECT_GT(k, 0);
}

TEST(CenterLines, PicturesWithoutALineOfFourPointsAddNothing)
{
    struct Case {
        const char* name;
        Drawing drawing;
        bool allLightAfter;  // nothing of the skeleton is left
    };
    Drawing blob = Blank(30, 30);
    FillRect(blob, 10, 10, 12, 12);
    Drawing stub = Blank(30, 30);
    FillRect(stub, 10, 10, 16, 14);  // thinned to a line of three pixels at most
    Drawing frame = Blank(30, 30);
    for (int i = 0; i < 30; ++i) frame[0][i] = frame[29][i] = frame[i][0] = frame[i][29] = '#';
    const Case cases[] = {
        {"all light", Blank(30, 30), true},
        {"small blob", blob, false},
        {"short stub", stub, false},
        {"dark frame only", frame, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Traced t(c.drawing);
        EXPECT_TRUE(t.image->VectorizeCenterLines(t.doc, 1));
        EXPECT_TRUE(Paths(t.doc).empty());
        const auto dark = DarkPixels(t.image->m_pImage->m_bitmap);
        if (c.allLightAfter) EXPECT_TRUE(dark.empty());
        else EXPECT_LE(dark.size(), 1u);
    }
}

TEST(CenterLines, ThinningLeavesOnePixelLinesAlone)
{
    Drawing d = Blank(20, 20);
    for (int x = 2; x < 12; ++x) d[3][x] = '#';         // horizontal
    for (int y = 5; y < 15; ++y) d[y][3] = '#';         // vertical
    for (int k = 0; k < 8; ++k) d[6 + k][6 + k] = '#';  // diagonal
    for (int x = 15; x < 18; ++x) d[16][x] = '#';       // L-shape
    for (int y = 10; y < 17; ++y) d[y][15] = '#';
    auto buf = Buffer(d);
    CenterLineGrid grid(buf.data(), 20, 20);
    EXPECT_EQ(grid.Thin(), 1);  // the first round marks nothing
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) EXPECT_EQ(grid.Ink(x, y), d[y][x] == '#') << x << "," << y;
}

TEST(CenterLines, ThinningTakesAFilledSquareDownToItsCentre)
{
    Drawing d = Blank(15, 15);
    FillRect(d, 4, 4, 10, 10);
    auto buf = Buffer(d);
    CenterLineGrid grid(buf.data(), 15, 15);
    grid.Thin();
    std::vector<CPoint> left;
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x)
            if (grid.Ink(x, y)) left.emplace_back(x, y);
    ASSERT_FALSE(left.empty());
    for (const CPoint& q : left) {
        EXPECT_LE(std::abs(q.x - 7), 1);
        EXPECT_LE(std::abs(q.y - 7), 1);
    }
    std::vector<BYTE> out(buf.size(), 7);
    grid.WriteBack(out.data());
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x) EXPECT_EQ(out[y * 15 + x], grid.Ink(x, y) ? 0 : 255);
}

TEST(CenterLines, SkeletonStepClassifiesWhatFollows)
{
    // The step starts at (3, 3), which has no ink, and moves to the first
    // neighbour with ink (east first); the class comes from the neighbours
    // there.
    struct Case {
        const char* name;
        std::vector<CPoint> ink;
        int expected;
        CPoint movedTo;
    };
    const Case cases[] = {
        {"east then north-east: goes on", {{4, 3}, {5, 3}, {5, 2}}, 2, {4, 3}},
        {"east then east: stops", {{4, 3}, {5, 3}}, 3, {4, 3}},
        {"three neighbours: junction", {{4, 3}, {5, 3}, {4, 2}, {4, 4}}, 3, {4, 3}},
        {"two apart: stop", {{4, 3}, {5, 3}, {3, 4}}, 4, {4, 3}},
        {"south-east with east is not a pair", {{4, 3}, {5, 3}, {5, 4}}, 4, {4, 3}},
        {"four apart", {{4, 3}, {5, 3}, {4, 2}, {3, 3}, {4, 4}}, 3, {4, 3}},
        {"nothing around: stays", {}, 3, {3, 3}},
        {"west when east is empty", {{2, 3}, {1, 3}, {1, 4}}, 2, {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drawing d = Blank(7, 7);
        for (const CPoint& q : c.ink) d[q.y][q.x] = '#';
        auto buf = Buffer(d);
        CenterLineGrid grid(buf.data(), 7, 7);
        int row = 3, column = 3;
        EXPECT_EQ(EBitmap::StepAlongSkeleton(grid, row, column), c.expected);
        EXPECT_EQ(CPoint(column, row), c.movedTo);
    }
}

TEST(CenterLines, EachLineIsAnInsertionStepOfItsOwn)
{
    SetStringLanguage("en");
    const Drawing d = Cross(61, 5);
    Traced t(d);
    RasterTestView view;
    t.image->VectorizeCenterLines(t.doc, 1);
    ASSERT_EQ(Paths(t.doc).size(), 4u);
    for (std::size_t left = 4; left > 0; --left) {
        EXPECT_EQ(t.doc.GetUndoMenuText(), LoadStringId(2438));
        t.doc.Undo(&view);
        EXPECT_EQ(Paths(t.doc).size(), left - 1);
    }
}

// The traced lines and the hatch line are ordinary paths of the drawing:
// saved and opened again with the image as the tracing left it.
TEST(CenterLines, TracedLinesAndHatchSurviveSaveAndReopen)
{
    InstallRasterServices();
    LevelScope scope;
    Drawing d = Blank(60, 30);
    FillRect(d, 10, 12, 49, 16);
    Traced t(d);
    t.image->VectorizeCenterLines(t.doc, 0);
    ASSERT_EQ(Paths(t.doc).size(), 1u);
    RasterImage grey;
    grey.Create(40, 30, 24);
    grey.SetResolution(100, 100);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) grey.SetPixelColor(x, y, RGB(x * 6, x * 6, x * 6));
    EBitmap* photo = MakeBitmap(grey).release();
    t.doc.AddElement(photo, true);
    auto hatch = std::make_unique<EPath>();
    ASSERT_TRUE(photo->BuildPhotoCutPath(hatch.get(), 3, 0.01, 0.01, -0.2));
    t.doc.AddElement(hatch.release(), true);
    const auto before = Paths(t.doc);
    ASSERT_EQ(before.size(), 2u);

    const auto file = TestDir("centre_lines_save") / "traced.ovn";
    ASSERT_TRUE(t.doc.OnSaveDocument(CString(file.string())));
    SDoc back;
    ASSERT_TRUE(back.OnOpenDocument(CString(file.string())));
    const auto after = Paths(back);
    ASSERT_EQ(after.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(after[i]->m_points, before[i]->m_points);
        EXPECT_EQ(after[i]->m_kinds, before[i]->m_kinds);
        EXPECT_EQ(after[i]->IsOpenPath(), before[i]->IsOpenPath());
        EXPECT_EQ(after[i]->m_pen.lopnColor, before[i]->m_pen.lopnColor);
    }
    EXPECT_TRUE(after[0]->IsOpenPath());
    EXPECT_FALSE(after[1]->IsOpenPath());
    EBitmap* image = nullptr;
    for (SElem* e : back.m_elements)
        if (e->IsBitmap() && !image) image = static_cast<EBitmap*>(e);
    ASSERT_NE(image, nullptr);
    ExpectSamePicture(image->m_pImage->m_bitmap, t.image->m_pImage->m_bitmap);
}

TEST(CenterLines, OneThinningRoundOnACornerFollowsTheMarkingRules)
{
    // Worked by hand, columns left to right, rows top to bottom:
    //   (2,2) one run of free neighbours (S, SE, E): marked.
    //   (2,3) C = 2, B = 3, only NE and E beside it, N marked: its guard
    //         takes the mark of (2,1), which is none: kept.
    //   (3,2) free SW, S, SE in one run: marked.
    //   (3,3) free W and E in two runs, but N, NW, W with ink, E a stub with
    //         nothing in column 5: marked all the same.
    //   (4,3) no free neighbour left: kept.
    Drawing d = Blank(7, 7);
    d[2][2] = d[2][3] = '#';
    d[3][2] = d[3][3] = d[3][4] = '#';
    auto buf = Buffer(d);
    CenterLineGrid grid(buf.data(), 7, 7);
    EXPECT_EQ(grid.ThinOnce(), 3);
    std::vector<CPoint> left;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            if (grid.Ink(x, y)) left.emplace_back(x, y);
    EXPECT_EQ(left, (std::vector<CPoint>{{2, 3}, {4, 3}}));
    EXPECT_EQ(grid.ThinOnce(), 0);

    // With ink in column 5 the stub is no stub: (3,3) keeps its ink.
    d[3][5] = '#';
    buf = Buffer(d);
    CenterLineGrid longer(buf.data(), 7, 7);
    longer.ThinOnce();
    EXPECT_TRUE(longer.Ink(3, 3));
    EXPECT_FALSE(longer.Ink(2, 2));
}

TEST(CenterLines, CleaningRunsBeforeTheTracingOnlyWhenAskedAndCanCancelIt)
{
    // A stroke with a speck of one pixel beside it; the filter installed
    // here takes away isolated pixels and records what it was given.
    Drawing d = Blank(60, 30);
    FillRect(d, 10, 12, 49, 16);
    d[4][30] = '#';
    struct Case {
        const char* name;
        int useClean;
        bool cancel;
        bool traced;       // the result and whether lines were made
        int calls;
    };
    const Case cases[] = {
        {"not asked", 0, false, true, 0},
        {"asked", 1, false, true, 1},
        {"asked and cancelled", 1, true, false, 1},
    };
    SetProfileFolder(TestDir("centre_lines_clean"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteProfileInt("Preference", "Use Clean", c.useClean);
        WriteProfileInt("Preference", "Clean Tol", 4);
        int calls = 0, tolerance = -1;
        const CenterLineCleaner installed = CenterLineCleanerHook();
        CenterLineCleanerHook() = [&](EBitmap&, const BYTE* in, BYTE* out, int rows, int stride, int tol) {
            ++calls;
            tolerance = tol;
            for (int y = 1; y < rows - 1; ++y)
                for (int x = 1; x < stride - 1; ++x) {
                    int dark = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) dark += (dx || dy) && in[(y + dy) * stride + x + dx] == 0;
                    if (in[y * stride + x] == 0 && dark == 0) out[y * stride + x] = 255;
                }
            return !c.cancel;
        };
        Traced t(d);
        EXPECT_EQ(t.image->VectorizeCenterLines(t.doc, 1), c.traced);
        CenterLineCleanerHook() = installed;
        EXPECT_EQ(calls, c.calls);
        if (c.calls) {
            EXPECT_EQ(tolerance, 4);
        }
        EXPECT_EQ(Paths(t.doc).size(), c.traced ? 1u : 0u);
        const RasterImage& img = t.image->m_pImage->m_bitmap;
        EXPECT_EQ(img.BitsPerPixel(), 8);
        const bool speckLeft = GetRValue(img.GetPixelColor(30, 4)) < 128;
        if (!c.traced) {
            // Cancelled: the image is the 8-bit picture, untouched.
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 60; ++x)
                    EXPECT_EQ(GetRValue(img.GetPixelColor(x, y)) < 128, d[y][x] == '#') << x << "," << y;
        } else {
            // The speck has no neighbour: it stays as skeleton unless cleaned.
            EXPECT_EQ(speckLeft, c.useClean == 0);
        }
    }
    // The filter the tracing has from the start is the despeckle vote: the
    // speck goes, the stroke still gives its line.
    {
        WriteProfileInt("Preference", "Use Clean", 1);
        Traced t(d);
        EXPECT_TRUE(t.image->VectorizeCenterLines(t.doc, 1));
        EXPECT_EQ(Paths(t.doc).size(), 1u);
        EXPECT_GE(GetRValue(t.image->m_pImage->m_bitmap.GetPixelColor(30, 4)), 128);
    }
    SetProfileFolder({});
}

// What the tracing leaves in the image reads black on white, whatever the
// picture's depth and palette were: the skeleton left black, every other
// pixel white.
TEST(CenterLines, WrittenBackImageIsBlackOnWhite)
{
    Drawing d = Ring(41, 8, 13);
    FillRect(d, 2, 2, 30, 5);  // a stroke with free ends beside the ring
    const auto black = RGB(0, 0, 0), white = RGB(255, 255, 255);
    // An 8-bit picture with a palette of four entries: index 0 black, 1 white.
    RasterImage shortPalette;
    const std::vector<RGBQUAD> four = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}};
    ASSERT_TRUE(shortPalette.Create(41, 41, 8, ColorOrder::BGR, VIEW_TOP_LEFT, &four));
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x) shortPalette.SetPixelColor(x, y, d[y][x] == '#' ? black : white);
    RasterImage bilevel = Picture(d);
    ASSERT_TRUE(bilevel.ChangeColorResolution(1));
    struct Case {
        const char* name;
        RasterImage picture;
    };
    const Case cases[] = {{"24 bits", Picture(d)}, {"1 bit", bilevel}, {"8 bits, four colours", shortPalette}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDoc doc;
        EBitmap* image = MakeBitmap(c.picture).release();
        doc.AppendElement(image);
        ASSERT_TRUE(image->VectorizeCenterLines(doc, 1));
        EXPECT_EQ(Paths(doc).size(), 1u);
        const RasterImage& img = image->m_pImage->m_bitmap;
        int blacks = 0;
        for (int y = 0; y < img.Height(); ++y)
            for (int x = 0; x < img.Width(); ++x) {
                const COLORREF p = img.GetPixelColor(x, y);
                EXPECT_TRUE(p == black || p == white) << x << "," << y << " " << std::hex << p;
                blacks += p == black;
            }
        // The ring's skeleton and the stroke's last pixel.
        EXPECT_GT(blacks, 30);
        EXPECT_LT(blacks, 120);
    }
}

// Hand-worked pictures: a one-pixel cross is a skeleton already and stays
// as it is; a bar five pixels thick keeps one run of its middle row.
TEST(CenterLines, ThinningKeepsACrossAndTakesABarToItsMiddleRow)
{
    Drawing cross = Blank(21, 21);
    for (int i = 3; i <= 17; ++i) cross[10][i] = cross[i][10] = '#';
    auto buf = Buffer(cross);
    CenterLineGrid g(buf.data(), 21, 21);
    EXPECT_EQ(g.Thin(), 1);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) EXPECT_EQ(g.Ink(x, y), cross[y][x] == '#') << x << "," << y;

    // Columns 4 to 35, rows 6 to 10: the middle row is 8.
    Drawing bar = Blank(40, 17);
    FillRect(bar, 4, 6, 35, 10);
    buf = Buffer(bar);
    CenterLineGrid b(buf.data(), 17, 40);
    b.Thin();
    int first = -1, last = -1, count = 0;
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 40; ++x) {
            if (!b.Ink(x, y)) continue;
            EXPECT_EQ(y, 8) << x;
            if (first < 0) first = x;
            last = x;
            ++count;
        }
    // One unbroken run, shortened by at most the bar's thickness at each end.
    EXPECT_EQ(count, last - first + 1);
    EXPECT_LE(first, 4 + 5);
    EXPECT_GE(last, 35 - 5);
}

// The thinning visits only the cells that may change; on every picture it
// must remove, round by round, exactly the cells that a visit of every
// cell removes.
TEST(CenterLines, ThinningMatchesAVisitOfEveryCell)
{
    std::mt19937 rng(54);
    const auto uni = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    // Strokes of random width between random points, with round ends.
    Drawing strokes = Blank(90, 70);
    for (int k = 0; k < 12; ++k) {
        const int ax = uni(5, 84), ay = uni(5, 64), bx = uni(5, 84), by = uni(5, 64), r = uni(1, 4);
        for (int t = 0; t <= 100; ++t) {
            const int cx = ax + (bx - ax) * t / 100, cy = ay + (by - ay) * t / 100;
            for (int y = cy - r; y <= cy + r; ++y)
                for (int x = cx - r; x <= cx + r; ++x)
                    if (x > 0 && y > 0 && x < 89 && y < 69 && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                        strokes[y][x] = '#';
        }
    }
    // Noise: every pixel dark with even odds.
    Drawing noise = Blank(40, 30);
    for (auto& row : noise)
        for (char& c : row) c = uni(0, 1) ? '#' : '.';
    // Boxes, some overlapping, some touching at a corner.
    Drawing boxes = Blank(60, 50);
    FillRect(boxes, 3, 3, 20, 12);
    FillRect(boxes, 15, 8, 30, 40);
    FillRect(boxes, 31, 41, 50, 46);
    FillRect(boxes, 40, 5, 41, 30);
    Drawing letters = Ring(41, 8, 13);
    FillRect(letters, 2, 2, 30, 5);
    FillRect(letters, 33, 2, 36, 38);
    // Specks over boxes, where a cell marked in the second round decides
    // the cell east of it, which no ink removed in the first round
    // concerned.
    const Drawing specks = {
        "......##.#.........###......", "#......#..#......#.#.##....#", "..###......##.#..######.##..",
        ".#......##......#####.##....", "....#########..#.#######.#..", "...#########.#....#...#.....",
        "#...#.########...#..#..#..#.", ".##.##.####............#..#.", "..######.#.#...............#",
        ".#..#.......#.#......#......",
    };
    struct Case {
        const char* name;
        Drawing drawing;
    };
    const Case cases[] = {
        {"specks over boxes", specks}, {"thick cross", Cross(61, 5)}, {"ring and strokes", letters}, {"filled square", Ring(31, 0, 9)},
        {"random strokes", strokes},   {"noise", noise},              {"boxes", boxes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int rows = static_cast<int>(c.drawing.size()), stride = static_cast<int>(c.drawing[0].size());
        const auto buf = Buffer(c.drawing);
        CenterLineGrid fast(buf.data(), rows, stride);
        thinning_reference::Grid plain(buf.data(), rows, stride);
        int rounds = 0;
        for (;;) {
            ++rounds;
            const int removed = fast.ThinOnce();
            ASSERT_EQ(removed, plain.ThinOnce()) << "round " << rounds;
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < stride; ++x)
                    ASSERT_EQ(fast.Ink(x, y), plain.Ink(x, y)) << "round " << rounds << " at " << x << "," << y;
            if (!removed) break;
        }
        EXPECT_GT(rounds, 1);
        // Whole runs agree too, and so do the lines followed afterwards.
        CenterLineGrid again(buf.data(), rows, stride);
        thinning_reference::Grid plainAgain(buf.data(), rows, stride);
        EXPECT_EQ(again.Thin(), plainAgain.Thin());
        CenterLineGrid copy(buf.data(), rows, stride);
        copy.Thin();
        const auto lines = FollowSkeletonLines(copy);
        // The grid holding the reference's skeleton, followed the same way.
        std::vector<BYTE> skeleton(buf.size());
        for (std::size_t i = 0; i < skeleton.size(); ++i) skeleton[i] = plainAgain.ink[i] ? 0 : 255;
        CenterLineGrid referenceSkeleton(skeleton.data(), rows, stride);
        EXPECT_EQ(FollowSkeletonLines(referenceSkeleton), lines);
    }
}

// Many small random pictures of boxes and specks: the cells a mark reaches
// within a round (the next rows down, the next column) are seldom left out
// of a round by the border-cell bookkeeping alone, so take many tries.
TEST(CenterLines, ThinningMatchesAVisitOfEveryCellOnRandomPictures)
{
    std::mt19937 rng(2054);
    const auto uni = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    for (int picture = 0; picture < 400; ++picture) {
        const int w = uni(8, 28), h = uni(8, 28);
        Drawing d = Blank(w, h);
        for (int k = uni(1, 6); k > 0; --k) {
            const int x0 = uni(1, w - 2), y0 = uni(1, h - 2);
            FillRect(d, x0, y0, std::min(w - 2, x0 + uni(0, 9)), std::min(h - 2, y0 + uni(0, 9)));
        }
        const int specks = uni(0, 3) * w * h / 8;
        for (int k = 0; k < specks; ++k) d[uni(0, h - 1)][uni(0, w - 1)] ^= '#' ^ '.';
        SCOPED_TRACE(picture);
        const auto buf = Buffer(d);
        CenterLineGrid fast(buf.data(), h, w);
        thinning_reference::Grid plain(buf.data(), h, w);
        for (int round = 1;; ++round) {
            const int removed = fast.ThinOnce();
            ASSERT_EQ(removed, plain.ThinOnce()) << "round " << round;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) ASSERT_EQ(fast.Ink(x, y), plain.Ink(x, y)) << "round " << round;
            if (!removed) break;
        }
    }
}

}  // namespace centre_lines_test
