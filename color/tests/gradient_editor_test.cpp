// The gradient editor without its window: stops added, copied, dragged,
// clamped and deleted on the stop bar; the count field; the angle wrap; the
// reset; and the preview painters' ramps, lines, rings and tiles.

#include <gtest/gtest.h>

#include "color/gradient_preview.h"
#include "color/gradient_stops.h"
#include "platform/gfx/raster_image.h"
#include "platform/gfx/recording_dc.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace gradient_editor_test {

namespace {

// A bar 100 pixels wide: x = 100 + position.
GradientStops Editor(std::vector<double> positions)
{
    GradientStops e(RGB(0, 0, 0));
    e.m_stops.clear();
    for (double p : positions) e.m_stops.push_back({p, RGB(static_cast<int>(p * 2), 0, 0), 0});
    e.SetBar(CRect(100, 50, 200, 62));
    return e;
}

std::vector<double> Positions(const GradientStops& e)
{
    std::vector<double> out;
    for (const auto& s : e.m_stops) out.push_back(s.m_position);
    return out;
}

TEST(GradientStops, NewEditorHasBlackCurrentFillWhite)
{
    GradientStops e(RGB(10, 20, 30));
    ASSERT_EQ(e.m_stops.size(), 3u);
    EXPECT_EQ(e.m_stops[1].m_color, RGB(10, 20, 30));
    EXPECT_EQ(e.m_stops[1].m_position, 50.0);
    EXPECT_EQ(e.m_tile, 1);
}

TEST(GradientStops, PressOnTheBarInsertsAStop)
{
    struct Row {
        std::vector<double> positions;
        int x, y;
        int index;
        double position;
    };
    const Row rows[] = {
        {{0, 100}, 150, 60, 1, 50.0},          // only the end stops: index 1
        {{0, 0, 100, 100}, 96, 51, 2, -4.0},   // left margin, repeated first position: after it
        {{0, 0, 100, 100}, 95, 60, 2, -5.0},   // beside the marker in the margin: a negative position
        {{0, 30, 100}, 100, 60, 1, 0.0},       // distinct first positions: index 1
        {{0, 30, 60, 100}, 170, 60, 3, 70.0},  // between the third and fourth stop
    };
    for (const Row& r : rows) {
        GradientStops e = Editor(r.positions);
        ASSERT_TRUE(e.OnLButtonDown(r.x, r.y, false)) << r.x;
        ASSERT_EQ(e.m_stops.size(), r.positions.size() + 1);
        EXPECT_DOUBLE_EQ(e.m_stops[r.index].m_position, r.position) << r.x;
        EXPECT_EQ(e.m_numberOfColors, static_cast<int>(e.m_stops.size()));
    }
    // The new colour is the mean of its neighbours.
    GradientStops e = Editor({0, 100});
    e.m_stops[0].m_color = RGB(0, 100, 255);
    e.m_stops[1].m_color = RGB(255, 0, 0);
    e.OnLButtonDown(150, 60, false);
    EXPECT_EQ(e.m_stops[1].m_color, RGB(127, 50, 127));
    // Outside the grown bar nothing is added.
    GradientStops outside = Editor({0, 100});
    EXPECT_FALSE(outside.OnLButtonDown(150, 20, false));
    EXPECT_EQ(outside.m_stops.size(), 2u);
}

TEST(GradientStops, DragClampsDeletesAndSortsStably)
{
    // Drag the stop at 30 past the right end: clamped to 100.
    GradientStops e = Editor({0, 30, 60, 100});
    e.OnLButtonDown(130, 61, false);
    ASSERT_EQ(e.m_selected, 1);
    e.OnMouseMove(250, 56, true);
    EXPECT_EQ(e.m_stops[1].m_position, 100.0);
    e.OnMouseMove(90, 56, true);
    EXPECT_EQ(e.m_stops[1].m_position, 0.0);
    e.OnMouseMove(165, 56, true);
    EXPECT_DOUBLE_EQ(e.m_stops[1].m_position, 65.0);
    ASSERT_TRUE(e.OnLButtonUp(165, 56));
    EXPECT_EQ(Positions(e), (std::vector<double>{0, 60, 65, 100}));
    EXPECT_EQ(e.m_selected, -1);

    // Dragged above the bar and released between its ends: deleted.
    GradientStops off = Editor({0, 30, 60, 100});
    off.OnLButtonDown(130, 61, false);
    off.OnMouseMove(140, 10, true);
    ASSERT_TRUE(off.OnLButtonUp(140, 10));
    EXPECT_EQ(Positions(off), (std::vector<double>{0, 60, 100}));

    // Released without moving: nothing changes.
    GradientStops still = Editor({0, 30, 100});
    still.OnLButtonDown(130, 61, false);
    EXPECT_FALSE(still.OnLButtonUp(130, 10));
    EXPECT_EQ(Positions(still), (std::vector<double>{0, 30, 100}));

    // Stops under 1 apart keep their order (the sort is stable).
    GradientStops close = Editor({0, 40.5, 40.2, 40.9, 100});
    close.m_stops[1].m_color = 1;
    close.m_stops[2].m_color = 2;
    close.m_stops[3].m_color = 3;
    close.SortInnerStops();
    EXPECT_EQ(Positions(close), (std::vector<double>{0, 40.2, 40.5, 40.9, 100}));
    EXPECT_EQ(close.m_stops[1].m_color, 2u);
}

TEST(GradientStops, ShiftPressLeavesACopyBehind)
{
    GradientStops e = Editor({0, 30, 100});
    ASSERT_TRUE(e.OnLButtonDown(130, 61, true));
    ASSERT_EQ(e.m_stops.size(), 4u);
    EXPECT_EQ(e.m_selected, 2);
    e.OnMouseMove(180, 56, true);
    e.OnLButtonUp(180, 56);
    EXPECT_EQ(Positions(e), (std::vector<double>{0, 30, 80, 100}));
    EXPECT_EQ(e.m_stops[1].m_color, e.m_stops[2].m_color);
}

TEST(GradientStops, DoubleClickFindsInnerStopsOnly)
{
    GradientStops e = Editor({0, 30, 100});
    EXPECT_EQ(e.OnDoubleClick(130, 61), 1);
    EXPECT_EQ(e.OnDoubleClick(100, 61), -1) << "end stops are never hit";
    EXPECT_EQ(e.OnDoubleClick(160, 61), -1);
}

TEST(GradientStops, CountFieldAddsAndRemovesAtIndexOne)
{
    GradientStops e = Editor({0, 40, 100});
    e.m_stops[0].m_color = RGB(0, 0, 0);
    e.m_stops[1].m_color = RGB(255, 101, 3);
    e.m_stops[1].m_reserved = 7;
    e.SetNumberOfColors(4);
    EXPECT_EQ(Positions(e), (std::vector<double>{0, 20, 40, 100}));
    EXPECT_EQ(e.m_stops[1].m_color, RGB(127, 50, 1));
    EXPECT_EQ(e.m_stops[1].m_reserved, 7);
    e.SetNumberOfColors(3);
    EXPECT_EQ(Positions(e), (std::vector<double>{0, 40, 100}));
    e.SetNumberOfColors(2);
    e.SetNumberOfColors(1);
    EXPECT_EQ(e.m_stops.size(), 2u) << "end stops are never removed";
    // A new stop landing on stop 2's position below 90 moves 10 to the right.
    GradientStops same = Editor({0, 0, 0, 100});
    same.SetNumberOfColors(5);
    EXPECT_EQ(Positions(same), (std::vector<double>{0, 10, 0, 0, 100}));
}

TEST(GradientStops, AngleWrapsOnce)
{
    struct Row {
        int in, out;
    };
    for (const Row& r : {Row{360, 360}, Row{361, 1}, Row{-5, 355}, Row{0, 0}, Row{720, 360}})
        EXPECT_EQ(GradientStops::WrapAngle(r.in), r.out) << r.in;
}

TEST(GradientStops, ResetAndGradientRoundTrip)
{
    GradientStops e = Editor({0, 30, 100});
    e.m_kind = 1;
    e.m_angle = 40;
    e.Reset();
    EXPECT_EQ(Positions(e), (std::vector<double>{0, 0, 100, 100}));
    EXPECT_EQ(e.m_stops[1].m_color, RGB(0, 255, 0));
    EXPECT_EQ(e.m_kind, 0);
    EXPECT_EQ(e.m_numberOfColors, 4);

    SGradient g;
    g.m_colors = {{0, 1, 9}, {25, 2, 9}, {100, 3, 9}};
    g.m_angle = 45;
    g.m_kind = 4;
    g.m_level = 12;
    GradientStops loaded(0);
    loaded.LoadFromGradient(g);
    EXPECT_EQ(loaded.m_stops[1].m_reserved, 0) << "the record's integer is not taken";
    EXPECT_EQ(loaded.m_kind, 4);
    SGradient out;
    loaded.StoreToGradient(out);
    EXPECT_EQ(out.m_colors.size(), 3u);
    EXPECT_EQ(out.m_angle, 45);
    EXPECT_EQ(out.m_level, 12);
}

// ---------------------------------------------------------------- preview painters

TEST(GradientPreview, RampsFromColourDistance)
{
    std::vector<COLORREF> ramp;
    BuildPreviewRamp(0, 0, 0, 255, 255, 255, ramp);
    EXPECT_EQ(ramp.size(), 442u);
    EXPECT_EQ(ramp.front(), RGB(0, 0, 0));
    EXPECT_EQ(ramp.back(), RGB(255, 255, 255));
    BuildPreviewRamp(9, 9, 9, 9, 9, 9, ramp);
    EXPECT_EQ(ramp, (std::vector<COLORREF>{RGB(9, 9, 9), RGB(9, 9, 9)}));
}

GradientPreviewInput TwoStops(COLORREF a, COLORREF b, int level)
{
    GradientPreviewInput in;
    in.stops = {{0, a, 0}, {0, a, 0}, {100, b, 0}, {100, b, 0}};
    in.level = level;
    return in;
}

std::vector<DCCall> Pens(const CRecordingDC& dc)
{
    std::vector<DCCall> out;
    // Every band pen is selected, then the pen it replaced goes back.
    const auto all = dc.CallsNamed("SelectObject");
    for (std::size_t i = 0; i < all.size(); i += 2)
        if (all[i].text.rfind("pen style=0x0 ", 0) == 0) out.push_back(all[i]);
    return out;
}

TEST(GradientPreview, LinearLinesPerLevel)
{
    const RECT r = {0, 0, 300, 100};
    // Level Q: one line in the first colour, as wide as the band plus one.
    CRecordingDC top;
    DrawLinearPreview(&top, &r, TwoStops(RGB(255, 0, 0), RGB(0, 0, 255), 50));
    ASSERT_EQ(top.Count("LineTo"), 1u);
    const auto pens = Pens(top);
    ASSERT_EQ(pens.size(), 1u);
    EXPECT_NE(pens[0].text.find("width=301"), std::string::npos) << pens[0].text;
    EXPECT_NE(pens[0].text.find("color=0xff"), std::string::npos) << pens[0].text;
    // Level 0: one line per ramp colour (red to blue: 360 + 1 colours), here
    // wide enough apart that no line covers another.
    const RECT wide = {0, 0, 1500, 100};
    CRecordingDC zero;
    DrawLinearPreview(&zero, &wide, TwoStops(RGB(255, 0, 0), RGB(0, 0, 255), 0));
    EXPECT_EQ(zero.Count("LineTo"), 361u);
    const auto steps = Pens(zero);
    ASSERT_EQ(steps.size(), 361u);
    EXPECT_NE(steps.front().text.find("color=0xff"), std::string::npos);
    EXPECT_NE(steps.back().text.find("color=0xff0000"), std::string::npos) << steps.back().text;
    // Narrower, lines falling on the same pixels are drawn once, the last.
    CRecordingDC narrow;
    DrawLinearPreview(&narrow, &r, TwoStops(RGB(255, 0, 0), RGB(0, 0, 255), 0));
    EXPECT_LE(narrow.Count("LineTo"), 301u);
    // 180 degrees measures the band like 0.
    CRecordingDC turned;
    GradientPreviewInput in = TwoStops(RGB(255, 0, 0), RGB(0, 0, 255), 50);
    in.angle = 180;
    DrawLinearPreview(&turned, &r, in);
    EXPECT_EQ(turned.Count("LineTo"), 1u);
}

TEST(GradientPreview, CircularSkipsStopsOutOfOrder)
{
    const RECT r = {0, 0, 200, 100};
    // Square of the width (200) around the centre, grown by trunc(111.8 - 100).
    EXPECT_EQ(GetCircleBounds(r), CRect(-11, -61, 211, 161));
    GradientPreviewInput in;
    in.stops = {{0, RGB(0, 0, 0), 0}, {60, RGB(255, 0, 0), 0}, {30, RGB(0, 255, 0), 0}};
    in.level = 50;
    CRecordingDC dc;
    DrawCircularPreview(&dc, &r, in);
    const std::size_t rings = dc.Count("Ellipse");
    in.stops.pop_back();
    CRecordingDC first;
    DrawCircularPreview(&first, &r, in);
    EXPECT_EQ(rings, first.Count("Ellipse")) << "the backward band draws nothing";
    EXPECT_GT(rings, 0u);
}

TEST(GradientPreview, RectangularEqualColoursStepFivePixels)
{
    const RECT r = {0, 0, 200, 100};
    GradientPreviewInput in;
    in.stops = {{0, RGB(9, 9, 9), 0}, {100, RGB(9, 9, 9), 0}};
    CRecordingDC dc;
    DrawRectangularPreview(&dc, &r, in);
    // From the outer corner to the centre's: sqrt(100^2 + 50^2) = 111.8 in steps of 5.
    EXPECT_EQ(dc.Count("Polyline"), 22u);
}

TEST(GradientPreview, TiledImagePaintsSixteenCells)
{
    RasterImage img;
    ASSERT_TRUE(img.Create(8, 8, 24));
    GradientPreviewInput in;
    in.image = &img;
    in.tile = 1;
    const RECT r = {0, 0, 200, 100};
    CRecordingDC dc;
    DrawImagePreview(&dc, &r, in);
    const auto cells = dc.CallsNamed("StretchImage");
    ASSERT_EQ(cells.size(), 16u);
    EXPECT_EQ(cells[5].args[0], 50);
    EXPECT_EQ(cells[5].args[2], 50);
    EXPECT_EQ(cells[5].args[3], 25);
    in.tile = 0;
    CRecordingDC once;
    DrawImagePreview(&once, &r, in);
    EXPECT_EQ(once.Count("StretchImage"), 1u);
}

}  // namespace

}  // namespace gradient_editor_test
