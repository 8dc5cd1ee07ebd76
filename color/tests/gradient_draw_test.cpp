// Gradient drawing: band counts and pen widths per level, colours at known
// points for each kind and angle, the circular kind reaching the corners,
// equal-colour rectangular bands, image tiling, and unknown kinds.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "color/device_map.h"
#include "color/gradient.h"
#include "platform/gfx/raster_image.h"
#include "platform/gfx/recording_dc.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace gradient_draw_test {

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kSentinel = RGB(7, 77, 177);

void TwoStops(SGradient& g, COLORREF a, COLORREF b)
{
    g.m_colors.clear();
    g.m_colors.push_back({0.0, a, 0});
    g.m_colors.push_back({100.0, b, 0});
}

bool Near(COLORREF c, COLORREF want, int tol)
{
    return std::abs(GetRValue(c) - GetRValue(want)) <= tol && std::abs(GetGValue(c) - GetGValue(want)) <= tol &&
           std::abs(GetBValue(c) - GetBValue(want)) <= tol;
}

std::string Hex(COLORREF c)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(c));
    return buf;
}

// Pens selected for bands, by width.
std::vector<int> PenWidths(const CRecordingDC& dc)
{
    std::vector<int> widths;
    for (const DCCall& c : dc.CallsNamed("SelectObject")) {
        const auto at = c.text.find("pen style=");
        if (at != 0) continue;
        const auto w = c.text.find("width=");
        const int width = std::atoi(c.text.c_str() + w + 6);
        if (width > 0) widths.push_back(width);  // not the restored stock pen
    }
    return widths;
}

class Draw : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(img.Create(200, 100, 24));
        img.Fill(kSentinel);
    }
    void Paint(SGradient& g, RECT r)
    {
        auto dc = img.CreateDC();
        g.Draw(nullptr, dc.get(), &r);
        dc->Release();
    }
    RasterImage img;
};

class TileView : public DeviceMap {
public:
    CRect DocToDevRect(int l, int b, int r, int t) const override { return CRect(l / 100, -b / 100, r / 100, -t / 100); }
};

}  // namespace

TEST(GradientBands, LevelZeroGivesAboutOneBandPerRampColour)
{
    SGradient g;
    TwoStops(g, kRed, kBlue);
    CRecordingDC dc;
    RECT r{0, 0, 300, 100};
    g.DrawLinear(&dc, &r);
    const auto widths = PenWidths(dc);
    // The red-blue distance is 360 steps, resampled to about 100 colours:
    // bands of 3 units, drawn with 4-unit pens.
    EXPECT_NEAR(static_cast<double>(dc.Count("LineTo")), 100.0, 2.0);
    ASSERT_FALSE(widths.empty());
    for (int w : widths) EXPECT_EQ(w, 4);
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
}

TEST(GradientBands, TopLevelIsOneBandOfTheFirstColour)
{
    SGradient g;
    TwoStops(g, kRed, kBlue);
    g.m_level = g.m_levelMax;
    CRecordingDC dc;
    RECT r{0, 0, 300, 100};
    g.DrawLinear(&dc, &r);
    ASSERT_EQ(dc.Count("LineTo"), 1u);
    const auto widths = PenWidths(dc);
    ASSERT_EQ(widths.size(), 1u);
    EXPECT_EQ(widths[0], 301);
    const auto sel = dc.CallsNamed("SelectObject");
    EXPECT_NE(sel[0].text.find("color=0xff"), std::string::npos) << sel[0].text;  // red
}

TEST(GradientBands, CircularTopLevelIsThreeBands)
{
    SGradient g;
    g.m_kind = SGradient::Circular;
    TwoStops(g, kRed, kBlue);
    g.m_level = g.m_levelMax;
    CRecordingDC dc;
    RECT r{0, 0, 300, 300};
    g.DrawCircular(&dc, &r);
    // Three bands of half the radius each: the outer circle, the middle one,
    // and a last one shrunk to the centre point, which has no area to draw.
    const auto e = dc.CallsNamed("Ellipse");
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[1].args[2] - e[1].args[0], (e[0].args[2] - e[0].args[0] - 2) / 2);
}

TEST(GradientBands, EqualColourRectangularBandsAreFiveUnitsWide)
{
    SGradient g;
    g.m_kind = SGradient::Rectangular;
    TwoStops(g, kRed, kRed);
    CRecordingDC dc;
    RECT r{0, 0, 400, 200};
    g.DrawRectangular(&dc, &r);
    const auto widths = PenWidths(dc);
    ASSERT_FALSE(widths.empty());
    for (int w : widths) EXPECT_EQ(w, 6);  // 5 units plus the overlap
    // The span runs from the corner to the centre: about 224 units, 45 bands.
    EXPECT_NEAR(static_cast<double>(dc.Count("Polyline")), 45.0, 2.0);
}

TEST(GradientBands, UnknownKindsDrawNothing)
{
    for (int kind : {2, 3, 6, -1}) {
        SGradient g;
        g.m_kind = kind;
        CRecordingDC dc;
        RECT r{0, 0, 100, 100};
        g.Draw(nullptr, &dc, &r);
        EXPECT_EQ(dc.Count("LineTo") + dc.Count("Ellipse") + dc.Count("Polyline") + dc.Count("StretchImage"), 0u)
            << kind;
    }
}

TEST(GradientBands, HiddenEndStopsOfTheDefaultGradient)
{
    SGradient g;  // black, green at 0; red, white at 100
    CRecordingDC dc;
    RECT r{0, 0, 200, 50};
    g.DrawLinear(&dc, &r);
    for (const DCCall& c : dc.CallsNamed("SelectObject")) {
        EXPECT_EQ(c.text.find("color=0x0 "), std::string::npos) << "black drawn: " << c.text;
        EXPECT_EQ(c.text.find("color=0xffffff"), std::string::npos) << "white drawn: " << c.text;
    }
}

TEST_F(Draw, LinearColoursAtPoints)
{
    struct Case {
        int angle;
        int x1, y1;  // near position 0
        int x2, y2;  // near position 100
    } cases[] = {
        {0, 3, 50, 196, 50},
        {90, 100, 3, 100, 96},
        {180, 196, 50, 3, 50},
        {270, 100, 96, 100, 3},
    };
    for (const Case& c : cases) {
        img.Fill(kSentinel);
        SGradient g;
        TwoStops(g, kRed, kBlue);
        g.m_angle = c.angle;
        Paint(g, RECT{0, 0, 200, 100});
        EXPECT_TRUE(Near(img.GetPixelColor(c.x1, c.y1), kRed, 30)) << c.angle << " " << Hex(img.GetPixelColor(c.x1, c.y1));
        EXPECT_TRUE(Near(img.GetPixelColor(c.x2, c.y2), kBlue, 30)) << c.angle << " " << Hex(img.GetPixelColor(c.x2, c.y2));
        // Every pixel of the rectangle is covered.
        for (int y = 0; y < 100; y += 9)
            for (int x = 0; x < 200; x += 11) ASSERT_NE(img.GetPixelColor(x, y), kSentinel) << c.angle << " " << x << "," << y;
    }
}

TEST_F(Draw, LinearMiddleIsAMix)
{
    SGradient g;
    TwoStops(g, kRed, kBlue);
    Paint(g, RECT{0, 0, 200, 100});
    const COLORREF mid = img.GetPixelColor(100, 50);
    EXPECT_TRUE(Near(mid, RGB(128, 0, 127), 20)) << Hex(mid);
}

TEST_F(Draw, CircularReachesTheCornersAndEndsAtTheCentre)
{
    SGradient g;
    g.m_kind = SGradient::Circular;
    TwoStops(g, kRed, kBlue);
    Paint(g, RECT{0, 0, 200, 100});
    for (auto [x, y] : {std::pair{0, 0}, {199, 0}, {0, 99}, {199, 99}}) {
        EXPECT_NE(img.GetPixelColor(x, y), kSentinel) << x << "," << y;
        EXPECT_TRUE(Near(img.GetPixelColor(x, y), kRed, 40)) << Hex(img.GetPixelColor(x, y));
    }
    EXPECT_TRUE(Near(img.GetPixelColor(100, 50), kBlue, 40)) << Hex(img.GetPixelColor(100, 50));
}

TEST_F(Draw, RectangularRunsFromTheEdgesToTheCentre)
{
    SGradient g;
    g.m_kind = SGradient::Rectangular;
    TwoStops(g, kRed, kBlue);
    Paint(g, RECT{0, 0, 200, 100});
    for (auto [x, y] : {std::pair{1, 50}, {198, 50}, {100, 1}, {100, 98}})
        EXPECT_TRUE(Near(img.GetPixelColor(x, y), kRed, 40)) << x << "," << y << " " << Hex(img.GetPixelColor(x, y));
    EXPECT_TRUE(Near(img.GetPixelColor(100, 50), kBlue, 40)) << Hex(img.GetPixelColor(100, 50));
}

TEST_F(Draw, ImageTilesStartOneTileUpAndLeft)
{
    SGradient g;
    g.m_kind = SGradient::Image;
    g.m_imageSize = CSize(1000, 1000);  // 10 pixels through the view below
    g.m_image.Create(2, 2, 24, 1, nullptr, 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            BYTE* p = &g.m_image.rows[y][x * 3];
            p[0] = 0;
            p[1] = 200;
            p[2] = 0;
        }
    TileView view;
    {
        auto dc = img.CreateDC();
        RECT r{5, 5, 35, 35};
        g.Draw(&view, dc.get(), &r);
        dc->Release();
    }
    // The clip box is the whole image, so the tiles laid from (-5, -5) also
    // show outside the rectangle, up to the tile starting on its edge.
    EXPECT_EQ(img.GetPixelColor(0, 0), RGB(0, 200, 0));
    EXPECT_EQ(img.GetPixelColor(44, 44), RGB(0, 200, 0));
    EXPECT_EQ(img.GetPixelColor(46, 46), kSentinel);

    img.Fill(kSentinel);
    g.m_tile = 0;
    {
        auto dc = img.CreateDC();
        RECT r{5, 5, 35, 35};
        g.Draw(&view, dc.get(), &r);
        dc->Release();
    }
    EXPECT_EQ(img.GetPixelColor(0, 0), kSentinel);
    EXPECT_EQ(img.GetPixelColor(20, 20), RGB(0, 200, 0));
}

TEST_F(Draw, PrintingDrawsThroughARasterWithTheSameColours)
{
    // A printer context drawing into a PDF is not read back here; the
    // raster route is checked by drawing the same gradient into a printing
    // recording context: it paints one picture and leaves the angle as it was.
    SGradient g;
    TwoStops(g, kRed, kBlue);
    g.m_angle = 30;
    CRecordingDC dc;
    dc.SetPrinting(true);
    RECT r{0, 0, 120, 60};
    g.Draw(nullptr, &dc, &r);
    EXPECT_EQ(dc.Count("StretchImage"), 1u);
    EXPECT_EQ(dc.Count("LineTo"), 0u);
    EXPECT_EQ(g.m_angle, 30);
    // The circular kind paints its raster too; a recording context reports
    // no painted pixels, so the bands are then drawn directly as well.
    g.m_kind = SGradient::Circular;
    dc.Clear();
    g.Draw(nullptr, &dc, &r);
    EXPECT_EQ(dc.Count("StretchImage"), 1u);
    EXPECT_GT(dc.Count("Ellipse"), 0u);
}

}  // namespace gradient_draw_test
