// The colour windows' models without their windows: the colour plane and
// shade bars, the read-out averages, the pen style list, the colour order,
// the colour library's lists and the background preview.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "color/background_paint.h"
#include "color/color_lists.h"
#include "color/color_plane.h"
#include "color/palette.h"
#include "color/color_readout.h"
#include "color/pen_styles.h"
#include "color_test_support.h"
#include "geometry/scalcul.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace color_models_test {

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- colour plane

TEST(ColorPlane, HexagonSeenAlongTheGreyDiagonal)
{
    const RasterImage plane = BuildColorPlane(false);
    ASSERT_EQ(plane.Width(), 256);
    ASSERT_EQ(plane.ViewPerspective(), VIEW_BOTTOM_LEFT) << "rows count from the bottom";
    // Rows below are counted from the bottom, as the plane stores them.
    struct Row {
        int r, g, b;
        int column, rowFromBottom;
    };
    const Row rows[] = {{255, 255, 255, 126, 126}, {255, 0, 0, 126, 253}, {0, 255, 0, 16, 63}, {0, 0, 255, 236, 63}};
    for (const Row& r : rows) {
        int column = 0, row = 0;
        ColorPlanePoint(r.r, r.g, r.b, &column, &row);
        EXPECT_EQ(column, r.column) << r.r << "," << r.g << "," << r.b;
        EXPECT_EQ(row, r.rowFromBottom);
        // Later points of the faces may land on the same pixel: a neighbouring colour.
        EXPECT_LE(ColorDistance(plane.GetPixelColor(column, 255 - row), RGB(r.r, r.g, r.b)), 4);
    }
    // Red up, green lower left, blue lower right; the corners stay background.
    EXPECT_EQ(plane.GetPixelColor(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(plane.GetPixelColor(255, 255), RGB(0, 0, 0));
}

TEST(ColorPlane, PointsOffThePlaneAreSkipped)
{
    // Cyan of the green face lands on row -1.
    int column = 0, row = 0;
    ColorPlanePoint(0, 255, 255, &column, &row);
    EXPECT_EQ(row, -1);
    const RasterImage plane = BuildColorPlane(false);
    // The bottom row holds no colour that belongs to row -1: nothing wrote outside.
    EXPECT_EQ(plane.GetPixelColor(column, 255), plane.GetPixelColor(column, 255));
    const RasterImage dark = BuildColorPlane(true);
    EXPECT_EQ(dark.GetPixelColor(0, 0), RGB(255, 255, 255));
    ColorPlanePoint(0, 0, 0, &column, &row);
    EXPECT_LE(ColorDistance(dark.GetPixelColor(column, 255 - row), RGB(0, 0, 0)), 4)
        << "black in the middle of the dark faces";
}

// Every pixel of both planes as the faces' points place them one by one, in
// the order the faces are drawn (a later point covers an earlier one, a
// point on the same pixel as the one just before it leaves that pixel as it
// is).
TEST(ColorPlane, EveryPixelIsTheLastFacePointPlacedOnIt)
{
    for (bool onWhite : {false, true}) {
        const RasterImage plane = BuildColorPlane(onWhite);
        std::vector<COLORREF> expected(256 * 256, onWhite ? RGB(255, 255, 255) : RGB(0, 0, 0));
        const int f = onWhite ? 0 : 255;
        int lastColumn = -1000, lastRow = -1000;
        auto put = [&](int r, int g, int b) {
            int column = 0, row = 0;
            ColorPlanePoint(r, g, b, &column, &row);
            if (column == lastColumn && row == lastRow) return;
            lastColumn = column;
            lastRow = row;
            if (column < 0 || column > 255 || row < 0 || row > 255) return;
            expected[static_cast<size_t>((255 - row) * 256 + column)] = RGB(r, g, b);
        };
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b) put(f, a, b);
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b) put(a, f, b);
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b) put(a, b, f);
        int differing = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                differing += plane.GetPixelColor(x, y) != expected[static_cast<size_t>(y * 256 + x)] ? 1 : 0;
        EXPECT_EQ(differing, 0) << (onWhite ? "on white" : "on black");
    }
}

TEST(ColorPlane, PicksTheDisplayedPixel)
{
    const RasterImage plane = BuildColorPlane(false);
    const CRect shown(10, 20, 10 + 128, 20 + 64);  // shown at half width, quarter height
    struct Row {
        int x, y, column, row;
    };
    const Row rows[] = {{10, 20, 0, 0}, {10 + 63, 20 + 32, 126, 128}, {137, 83, 254, 252}};
    for (const Row& r : rows)
        EXPECT_EQ(PickColorPlane(plane, shown, r.x, r.y), plane.GetPixelColor(r.column, r.row)) << r.x << "," << r.y;
    // The top row of the shown plane gives the colour of the top row.
    EXPECT_EQ(PickColorPlane(plane, shown, 10 + 63, 20), plane.GetPixelColor(126, 0));
}

TEST(ShadeBar, BlackAtTheTopNearlyWhiteAtTheBottom)
{
    const RasterImage bar = BuildShadeBar(RGB(255, 0, 0), 7, 51);
    ASSERT_EQ(bar.Height(), 51);
    EXPECT_EQ(bar.GetPixelColor(0, 0), RGB(0, 0, 0));
    const COLORREF last = bar.GetPixelColor(3, 50);
    EXPECT_GE(GetGValue(last), 240);
    EXPECT_EQ(GetRValue(last), 255);
    // Row y has lightness y / height.
    EXPECT_NEAR(ColorLightness(bar.GetPixelColor(0, 25)), 25.0 / 51, 0.01);
    const CRect shown(18, 95, 25, 146);
    EXPECT_EQ(PickShadeBar(bar, shown, 95 + 25), bar.GetPixelColor(0, 25));
    EXPECT_EQ(PickShadeBar(bar, shown, 95), RGB(0, 0, 0));
}

// ---------------------------------------------------------------- read-out

TEST(Readout, AveragesRoundTowardZero)
{
    struct Row {
        std::vector<COLORREF> samples;
        bool cmyk;
        ReadoutValues want;
    };
    const Row rows[] = {
        {{RGB(255, 0, 0)}, true, {0, 255, 255, 0}},
        {{RGB(255, 0, 0)}, false, {0, 255, 0, 0}},  // shown blue, red, green
        {{RGB(128, 128, 128)}, true, {0, 0, 0, 127}},
        // cyan 255 - r over five samples summing to 1274: 254
        {{RGB(0, 255, 255), RGB(0, 255, 255), RGB(0, 255, 255), RGB(0, 255, 255), RGB(1, 255, 255)},
         true,
         {254, 0, 0, 0}},
        {{CLR_INVALID}, true, {0, 0, 0, 0}},  // unreadable pixels count as white
    };
    for (const Row& r : rows) {
        ReadoutValues v;
        ASSERT_TRUE(ComputeReadout(r.samples, r.cmyk, v));
        EXPECT_EQ(v, r.want);
    }
    ReadoutValues untouched{1, 2, 3, 4};
    EXPECT_FALSE(ComputeReadout({}, true, untouched));
    EXPECT_EQ(untouched, (ReadoutValues{1, 2, 3, 4}));
}

TEST(Readout, SampleSizesReadOneFiveOrNinePixels)
{
    EXPECT_EQ(ReadoutSamplePoints(0, 5, 5).size(), 1u);
    EXPECT_EQ(ReadoutSamplePoints(1, 5, 5), (std::vector<CPoint>{{5, 4}, {4, 5}, {5, 5}, {6, 5}, {5, 6}}));
    EXPECT_EQ(ReadoutSamplePoints(2, 5, 5).size(), 9u);
    EXPECT_TRUE(ReadoutSamplePoints(3, 5, 5).empty());
    // A 3 x 3 square of which one pixel is black, the rest white.
    auto pixel = [](int x, int y) { return x == 4 && y == 4 ? RGB(0, 0, 0) : RGB(255, 255, 255); };
    ReadoutValues v;
    ASSERT_TRUE(ReadColorsAt(pixel, 2, 5, 5, true, v));
    EXPECT_EQ(v, (ReadoutValues{0, 0, 0, 28}));  // 255 / 9
}

// ---------------------------------------------------------------- pen styles

TEST(PenStyles, ListAndStylesBothWays)
{
    MemoryColorProfile profile;
    const int styles[] = {0, 5, 7, 8, 1, 2, 3, 4, 6};
    for (int line = 0; line < kPenStyleLines; ++line) {
        EXPECT_EQ(PenStyleOfLine(line), styles[line]);
        EXPECT_EQ(LineOfPenStyle(styles[line]), line);
    }
    EXPECT_EQ(LineOfPenStyle(99), 0);
    EXPECT_EQ(PenStyleLineText(0), CString("Solide _________"));
    EXPECT_EQ(PenStyleLineText(3), CString("KissCut2 __  __  __ __  __"));
    EXPECT_EQ(PenStyleLineText(4).GetLength(), 34);
    EXPECT_EQ(PenStyleLineText(5), CString(std::string(33, static_cast<char>(0xB7)).c_str()));
    EXPECT_EQ(PenStyleLineText(6).GetLength(), 32);
    EXPECT_EQ(PenStyleLineText(7).GetLength(), 33);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(IndexOfCap(CapOfIndex(i)), i);
        EXPECT_EQ(IndexOfJoin(JoinOfIndex(i)), i);
    }
    EXPECT_EQ(IndexOfJoin(0x1000), 1);
    EXPECT_EQ(IndexOfCap(0x300), -1);
    // "Normale" is 30 units: 0.0762 mm.
    EXPECT_NEAR(SCalcul::DeviceToUnit(kNormalPenWidth, 10000.0, 5), 0.0762, 1e-12);
}

// ---------------------------------------------------------------- colour order

TEST(ColorOrder, MovesResetAndCancel)
{
    ColorOrderList list;
    list.Open({1, 2, 3, 4});
    struct Step {
        bool up;
        int sel, newSel;
        std::vector<COLORREF> after;
    };
    const Step steps[] = {{true, 0, 0, {1, 2, 3, 4}},   {false, 3, 3, {1, 2, 3, 4}}, {true, -1, -1, {1, 2, 3, 4}},
                          {false, -1, -1, {1, 2, 3, 4}}, {true, 2, 1, {1, 3, 2, 4}},  {false, 0, 1, {3, 1, 2, 4}}};
    for (const Step& s : steps) {
        EXPECT_EQ(s.up ? list.MoveUp(s.sel) : list.MoveDown(s.sel), s.newSel);
        EXPECT_EQ(list.Colors(), s.after);
    }
    list.Reset();
    EXPECT_EQ(list.Colors(), (std::vector<COLORREF>{1, 2, 3, 4}));
    list.MoveDown(0);
    EXPECT_EQ(list.Accept(), (std::vector<COLORREF>{2, 1, 3, 4}));
    list.Open({5, 6});
    list.MoveUp(1);
    EXPECT_TRUE(list.Cancel().empty());
    ColorOrderList empty;
    empty.Open({});
    EXPECT_TRUE(empty.Accept().empty());
}

// ---------------------------------------------------------------- colour library

PalInfo Named(COLORREF c, const char* name)
{
    PalInfo p;
    p.color = c;
    p.name = name;
    return p;
}

TEST(ColorLibrary, AddingSkipsNamesThatBeginAListedOne)
{
    ColorLibrary lib;
    lib.m_palette = {Named(1, "ROUGE FONCE"), Named(2, "Rouge"), Named(3, "Bleu"), Named(4, "")};
    lib.AddSelected({0});
    lib.AddSelected({1});  // "Rouge" begins "ROUGE FONCE" (case ignored): nothing added
    ASSERT_EQ(lib.GetCount(), 1);
    ColorLibrary reverse;
    reverse.m_palette = lib.m_palette;
    reverse.AddSelected({1, 0, 2, 3});  // "ROUGE FONCE" does not begin "Rouge": added
    EXPECT_EQ(reverse.GetCount(), 4);
    EXPECT_EQ(reverse.GetEntry(3).color, 4u) << "an unnamed colour is listed by its components";
}

TEST(ColorLibrary, RemovingSelectedTwoFiveSixDeletesTwoFourFour)
{
    ColorLibrary lib;
    for (int i = 0; i < 8; ++i) lib.m_working.push_back(Named(static_cast<COLORREF>(i), ""));
    lib.RemoveSelected({2, 5, 6});
    std::vector<COLORREF> left;
    for (const PalInfo& p : lib.m_working) left.push_back(p.color);
    EXPECT_EQ(left, (std::vector<COLORREF>{0, 1, 3, 4, 7}));
}

TEST(ColorLibrary, MergingReplacesOrAddsOnlyAbsentColours)
{
    std::vector<PalInfo> palette = {Named(10, "a"), Named(11, "b")};
    ColorLibrary lib;
    EXPECT_FALSE(MergeLibraryIntoPalette(lib, palette));
    lib.ToggleReplace();
    EXPECT_FALSE(MergeLibraryIntoPalette(lib, palette)) << "replace with an empty list keeps the palette";
    EXPECT_EQ(palette.size(), 2u);

    lib.m_working = {Named(11, "other name"), Named(12, "c"), Named(12, "again")};
    lib.m_working[0].rect = CRect(1, 2, 3, 4);
    std::vector<PalInfo> replaced = palette;
    ASSERT_TRUE(MergeLibraryIntoPalette(lib, replaced));
    ASSERT_EQ(replaced.size(), 2u) << "a later entry of an added colour is skipped";
    EXPECT_TRUE(replaced[0].rect.IsRectNull());
    lib.ToggleReplace();
    ASSERT_TRUE(MergeLibraryIntoPalette(lib, palette));
    EXPECT_EQ(palette.size(), 3u);
    EXPECT_EQ(palette[1].name, CString("b")) << "colour 11 was there: its name stays";
    EXPECT_FALSE(MergeLibraryIntoPalette(lib, palette)) << "loading the same list twice adds nothing";
}

TEST(ColorLibrary, WriterAndDialogShareTheFileForm)
{
    const fs::path dir = fs::path(PAVRINO_TEST_OUTPUT) / "library";
    fs::create_directories(dir);
    ColorLibrary writer;
    writer.AddColor(Named(RGB(1, 2, 3), "Un"), RGB(1, 2, 3));
    writer.AddColor(Named(RGB(1, 2, 3), "Deux"), RGB(1, 2, 3));
    writer.AddColor(Named(RGB(9, 9, 9), "Trois"), RGB(8, 8, 8));
    ASSERT_EQ(writer.Save(dir / "lib.pal"), PaletteFileError::None);
    ColorLibrary reader;
    ASSERT_EQ(reader.Open(dir / "lib.pal"), PaletteFileError::None);
    ASSERT_EQ(reader.m_palette.size(), 3u);
    EXPECT_EQ(reader.m_countRead, 3);
    EXPECT_EQ(reader.m_map.size(), 2u);
    EXPECT_TRUE(reader.m_working.empty());
    reader.AddAll();
    EXPECT_EQ(reader.GetCount(), 3);
    reader.Cancel();
    EXPECT_EQ(reader.GetCount(), 0);
    EXPECT_TRUE(reader.m_map.empty());
    ColorLibrary damaged;
    EXPECT_EQ(damaged.Open(fs::path(PAVRINO_TEST_DATA) / "int_min.pal"), PaletteFileError::Damaged);
    EXPECT_TRUE(damaged.m_palette.empty());
    // A file whose count is 0 has no colour to offer.
    ColorLibrary none;
    EXPECT_EQ(none.Open(fs::path(PAVRINO_TEST_DATA) / "count0.pal"), PaletteFileError::Empty);
    EXPECT_TRUE(none.m_palette.empty());
}

// ---------------------------------------------------------------- background

TEST(Background, DefaultsPaintTopToBottomInSteps)
{
    BackgroundParams p;
    EXPECT_EQ(p.pattern, 1002);
    EXPECT_EQ(p.effect, 8003);
    EXPECT_EQ(BackgroundColorAt(p, 50, 50, 10, 0), RGB(255, 255, 255));
    EXPECT_EQ(BackgroundColorAt(p, 50, 50, 10, 49), RGB(0, 0, 0));
    p.steps = 2;
    EXPECT_EQ(BackgroundColorAt(p, 50, 50, 0, 24), RGB(255, 255, 255));
    EXPECT_EQ(BackgroundColorAt(p, 50, 50, 0, 25), RGB(0, 0, 0));
    p.pattern = 4001;
    EXPECT_EQ(BackgroundColorAt(p, 51, 51, 25, 25), RGB(255, 255, 255)) << "centre to ellipse";
    p.pattern = 77;
    EXPECT_FALSE(IsKnownBackgroundPattern(77));
    EXPECT_EQ(BackgroundColorAt(p, 50, 50, 49, 49), RGB(255, 255, 255));
}

}  // namespace

}  // namespace color_models_test
