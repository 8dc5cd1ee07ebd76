// Element drawing helpers and shape rendering: clipped polylines and
// contours, handles, the print-refused marker, the transformation preview,
// the Illustrator colour line, the base raster, pens and brushes per
// drawing kind, and the anti-aliased path drawing.

#include <gtest/gtest.h>

#include <QImage>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "elements/display_settings.h"
#include "elements/draw_util.h"
#include "elements/shape.h"
#include "elements/tests/draw_view.h"
#include "geometry/matrice.h"
#include "platform/gfx/graphics.h"
#include "platform/gfx/qt_surface.h"
#include "platform/gfx/raster_image.h"
#include "platform/gfx/recording_dc.h"

namespace {

// Saves the display globals on construction and puts them back on destruction, which also covers
// the early return of a failed ASSERT. Declare it before the first change to a setting, or the
// changed value is what gets restored.
struct DisplayGuard {
    bool wire = WireframeMode;
    unsigned char handle = HandleSize;
    ElemView* active = ActiveElemView;
    ~DisplayGuard()
    {
        WireframeMode = wire;
        HandleSize = handle;
        ActiveElemView = active;
    }
};

// Reduces a recording to its moves and lines, in order and as text, so that tests can compare
// exact sequences without listing pen, brush or mode calls.
std::vector<std::string> DrawCalls(const CRecordingDC& dc)
{
    std::vector<std::string> out;
    for (const DCCall& c : dc.Calls())
        if (c.name == "MoveTo" || c.name == "LineTo") out.push_back(c.str());
    return out;
}

// Appends everything written to one string, so a test sees the joined output however many calls
// produced it.
class TextSink : public ElemTextOutput {
public:
    void WriteString(const CString& text) override { written += text.GetString(); }
    std::string written;
};

}  // namespace

// ---------------------------------------------------------------------------
// Segment clipping

TEST(ClipSegmentToRect, Cases)
{
    // The points ea and eb are compared only when a segment survives; in the rejected rows they
    // just repeat the input. The extreme diagonal runs along y = x, so it leaves the 800 x 600
    // area at (600, 600), where the height runs out first. Its extent does not fit an int, so that
    // row also exercises the width of the arithmetic.
    struct Case {
        CPoint a, b;
        int expect;
        CPoint ea, eb;
    } cases[] = {
        {{10, 10}, {50, 60}, 1, {10, 10}, {50, 60}},                 // inside: unchanged
        {{-100000, 50}, {100000, 50}, 1, {0, 50}, {800, 50}},        // through, horizontal
        {{400, -100000}, {400, 100000}, 1, {400, 0}, {400, 600}},    // through, vertical
        {{-10, -10}, {-5, 700}, 0, {-10, -10}, {-5, 700}},           // left of the rectangle
        {{-1000, 0}, {0, -1000}, 0, {-1000, 0}, {0, -1000}},         // passes below the corner
        {{-400, 300}, {400, 300}, 1, {0, 300}, {400, 300}},          // one end inside
        {{INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}, 1, {600, 600}, {0, 0}},  // extreme diagonal
        {{900, 900}, {900, 900}, 0, {900, 900}, {900, 900}},         // a point outside
        {{800, 600}, {800, 600}, 1, {800, 600}, {800, 600}},         // a point on the corner
    };
    for (const Case& c : cases) {
        // The function moves the end points in place, so it works on copies and c keeps the
        // original values for the failure messages.
        CPoint a = c.a, b = c.b;
        const int r = ClipSegmentToRect(800, 600, 0, 0, &a, &b);  // unnormalised on purpose
        EXPECT_EQ(r, c.expect) << c.a.x << "," << c.a.y;
        if (r) {
            EXPECT_EQ(a, c.ea) << c.a.x << "," << c.a.y;
            EXPECT_EQ(b, c.eb) << c.a.x << "," << c.a.y;
        }
    }
}

// ---------------------------------------------------------------------------
// Clipped polylines

TEST(DrawPointArray, InRangePointsDrawAsMoveAndLines)
{
    SElem e;
    CRecordingDC dc;
    // The last point lies far outside the 800 x 600 area but exactly on the limits of a signed
    // 16-bit coordinate, and it is still expected unchanged. Clipping thus depends on the
    // coordinate range, not on the visible rectangle.
    e.DrawPointArray({{1, 2}, {300, 40}, {-32768, 32767}}, &dc, 0, 0, 800, 600);
    EXPECT_EQ(DrawCalls(dc), (std::vector<std::string>{"MoveTo(1,2)", "LineTo(300,40)", "LineTo(-32768,32767)"}));
}

TEST(DrawPointArray, OutOfRangeSegmentsAreClipped)
{
    SElem e;
    CRecordingDC dc;
    e.DrawPointArray({{-100000, 50}, {100000, 50}}, &dc, 0, 0, 800, 600);
    // The opening move goes to the raw first point, out of range as it is. The clipped segment
    // then brings its own move to (0, 50), so the line itself starts and ends within range.
    EXPECT_EQ(DrawCalls(dc), (std::vector<std::string>{"MoveTo(-100000,50)", "MoveTo(0,50)", "LineTo(800,50)"}));
}

TEST(DrawPointArray, NoCoordinateBeyondRangeReachesALine)
{
    SElem e;
    CRecordingDC dc;
    // In, far out, in again: the segment after the far point starts afresh.
    e.DrawPointArray({{100, 100}, {5000000, 100}, {200, 200}, {300, 200}}, &dc, 0, 0, 800, 600);
    for (const DCCall& c : dc.CallsNamed("LineTo")) {
        EXPECT_TRUE(Within16Bit(CPoint(int(c.args[0]), int(c.args[1])))) << c.str();
    }
    const auto lines = dc.CallsNamed("LineTo");
    // Four points make three segments, and each of them leaves one line. The first is cut at the
    // right edge, x = 800.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].str(), "LineTo(800,100)");
    EXPECT_EQ(lines[2].str(), "LineTo(300,200)");
    // The far segment comes back through the clip edge and ends at (200, 200),
    // where the last segment continues.
    EXPECT_EQ(lines[1].str(), "LineTo(200,200)");
    const auto moves = dc.CallsNamed("MoveTo");
    // On the way back from x = 5000000 the segment drops 100 units over 4999800, so at x = 800 it
    // is at about y = 199.99, rounded to 200. This being the last move shows that the final
    // segment carries on from (200, 200) without a new one.
    EXPECT_EQ(moves.back().str(), "MoveTo(800,200)");
}

TEST(DrawPointArray, ShortArraysDrawNothing)
{
    SElem e;
    CRecordingDC dc;
    e.DrawPointArray({}, &dc, 0, 0, 10, 10);
    e.DrawPointArray({{5, 5}}, &dc, 0, 0, 10, 10);
    // Checks the whole recording rather than DrawCalls, so a stray move or pen selection for a
    // missing segment would fail as well.
    EXPECT_TRUE(dc.Calls().empty());
}

TEST(DrawContours, CountOfOneDrawsNothingAndAdvances)
{
    SElem e;
    DrawTestView view;
    CRecordingDC dc;
    const std::vector<CPoint> pts = {{10, 10}, {20, 10}, {30, 10}, {99, 99}, {40, 40}, {50, 50}};
    // The counts split the points into contours of 3, 1 and 2. The single point (99, 99) must be
    // consumed without drawing; otherwise the last contour would start there instead of at (40,
    // 40). Every segment has its own move, which is why (20, 10) appears both as a line end and as
    // the next start.
    e.DrawContours(&view, &dc, pts, {3, 1, 2});
    EXPECT_EQ(DrawCalls(dc), (std::vector<std::string>{"MoveTo(10,10)", "LineTo(20,10)", "MoveTo(20,10)",
                                                      "LineTo(30,10)", "MoveTo(40,40)", "LineTo(50,50)"}));
}

TEST(DrawContours, SegmentsClipToTheVisibleArea)
{
    SElem e;
    DrawTestView view;  // visible area 0,0 - 800,600
    CRecordingDC dc;
    e.DrawContours(&view, &dc, {{-100, 300}, {400, 300}, {400, 900}, {900, 900}}, {4});
    // The first segment is cut at x = 0 and the third lies wholly below the area, so it leaves no
    // calls. The second is cut at y = 600 and expected from that cut back to (400, 300), so the
    // strings fix the drawing direction as well as the clipping.
    EXPECT_EQ(DrawCalls(dc), (std::vector<std::string>{"MoveTo(0,300)", "LineTo(400,300)", "MoveTo(400,600)",
                                                      "LineTo(400,300)"}));
}

TEST(DrawRectClipped, FourSidesClipped)
{
    SElem e;
    DrawTestView view;
    CRecordingDC dc;
    e.DrawRectClipped(&view, &dc, 100, 100, 200, 200);
    EXPECT_EQ(dc.Count("LineTo"), 4u);
    dc.Clear();
    e.DrawRectClipped(&view, &dc, -50, 100, 200, 200);
    // The left side lies outside; the top and bottom are cut at x = 0.
    EXPECT_EQ(dc.Count("LineTo"), 3u);
    for (const DCCall& c : dc.CallsNamed("MoveTo")) EXPECT_GE(c.args[0], 0);
}

// ---------------------------------------------------------------------------
// Handles

TEST(Handles, HalfSizeFollowsTheSetting)
{
    DisplayGuard guard;
    DrawTestView view;
    SElem e;
    // The expected half size is the setting halved with the fraction dropped, but at least 2: 9
    // gives 4, while 3 and 1 would give 1 and 0 and are raised to 2.
    struct Case {
        unsigned char setting;
        int half;
    } cases[] = {{3, 2}, {1, 2}, {4, 2}, {9, 4}, {12, 6}};
    for (const Case& c : cases) {
        HandleSize = c.setting;
        CRecordingDC dc;
        // At 100 units per pixel x becomes 10000 / 100 = 100. The document's y axis points up, so
        // y becomes 600 - 20000 / 100 = 400.
        e.DrawSquareHandle(&view, &dc, 10000, 20000, 0, 0);  // device (100, 400)
        const auto r = dc.CallsNamed("Rectangle");
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].args, (std::vector<long long>{100 - c.half, 400 - c.half, 100 + c.half, 400 + c.half}))
            << int(c.setting);
        EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);  // restored
        dc.Clear();
        e.DrawRoundHandle(&view, &dc, 10000, 20000);
        EXPECT_EQ(dc.Count("Ellipse"), 1u);
    }
}

TEST(Handles, RoundHandleBeyondTheLimitIsNotDrawn)
{
    DrawTestView view;
    // The handle's y is the same as in the test above, where it is drawn; only its device x of
    // 500000 / 100 = 5000 exceeds this limit.
    view.limit = 1000;
    SElem e;
    CRecordingDC dc;
    e.DrawRoundHandle(&view, &dc, 500000, 20000);  // device x 5000
    EXPECT_EQ(dc.Count("Ellipse"), 0u);
}

TEST(Handles, DrawingTwiceLeavesThePixelsUnchanged)
{
    QImage img(200, 200, QImage::Format_RGB32);
    // A varied background makes the check stricter than a flat fill would: the second drawing has
    // to bring back many different colours, not just one.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) img.setPixel(x, y, qRgb(x, y, (x * y) & 255));
    const QImage before = img.copy();
    CSurface surface;
    SetSurfaceImage(surface, &img);
    CClientDC dc(&surface);
    DrawTestView view;
    // Must match the image height, since y is counted from the bottom. The square handle then
    // lands at device (50, 100) and the round one at (80, 120), both inside the image.
    view.height = 200;
    SElem e;
    e.DrawSquareHandle(&view, &dc, 5000, 10000, 0, 0);
    // Without this check the final comparison would also pass if no handle were drawn at all.
    EXPECT_NE(img, before);
    e.DrawSquareHandle(&view, &dc, 5000, 10000, 0, 0);
    e.DrawRoundHandle(&view, &dc, 8000, 8000);
    e.DrawRoundHandle(&view, &dc, 8000, 8000);
    EXPECT_EQ(img, before);
    SetSurfaceImage(surface, nullptr);
}

// ---------------------------------------------------------------------------
// Print-refused marker

TEST(PrintRefusedMarker, SizeRules)
{
    DrawTestView view;  // 100 units per pixel
    // The marker's side is the smallest of width, height and 6400 units, turned into pixels and
    // capped at 64. Its y is the element's top edge: 600 - 20000 / 100 = 400 for the tall rows and
    // 600 - 3000 / 100 = 570 for the flat one. At 32 units per pixel, 6400 / 32 = 200 is capped to
    // 64, and the top is 600 - 20000 / 32 = -25, above the visible area.
    struct Case {
        int w, h;
        double scale;
        bool printable;
        std::vector<long long> stretch;  // x, y, w, h; empty: nothing drawn
    } cases[] = {
        // 1000 x 20000 units: a 1000-unit square (10 px) at the top-left corner.
        {1000, 20000, 100.0, false, {0, 400, 10, 10}},
        // Tall and wide: the 6400-unit square, 64 px at 100 units per pixel.
        {20000, 20000, 100.0, false, {0, 400, 64, 64}},
        // Flat: the side becomes the height.
        {20000, 3000, 100.0, false, {0, 570, 30, 30}},
        // Zoomed in so that the square would be 200 px: capped at 64 px.
        {20000, 20000, 32.0, false, {0, -25, 64, 64}},
        {20000, 20000, 100.0, true, {}},
    };
    for (const Case& c : cases) {
        view.sx = view.sy = c.scale;
        SElem e(0, 0, c.w, c.h);
        e.m_printable = c.printable;
        CRecordingDC dc;
        e.Draw(&view, &dc, 0, 0, 800, 600, R2_COPYPEN);
        const auto calls = dc.CallsNamed("StretchBlt");
        if (c.stretch.empty()) {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1u) << c.w << "x" << c.h;
        const std::vector<long long> got(calls[0].args.begin(), calls[0].args.begin() + 4);
        EXPECT_EQ(got, c.stretch) << c.w << "x" << c.h << " at " << c.scale;
        // The recorded arguments follow the parameter order of StretchBlt without the source dc,
        // so index 6 is the source width and index 8 the raster operation. The source stays 32
        // pixels wide whatever the size on screen.
        EXPECT_EQ(calls[0].args[6], 32);
        EXPECT_EQ(calls[0].args[8], static_cast<long long>(SRCCOPY));
    }
}

TEST(PrintRefusedMarker, PaintsThePicture)
{
    QImage img(100, 100, QImage::Format_RGB32);
    img.fill(qRgb(0, 0, 255));
    CSurface surface;
    SetSurfaceImage(surface, &img);
    CClientDC dc(&surface);
    DrawTestView view;
    // With 100 units per pixel the element is 100 pixels high, so its top edge falls on row 0 of
    // the image. Both sides exceed 6400 units, which gives the full 64-pixel marker.
    view.height = 100;
    SElem e(0, 0, 20000, 10000);  // top-left corner at device (0, 0)
    e.m_printable = 0;
    e.Draw(&view, &dc, 0, 0, 100, 100, R2_COPYPEN);
    int painted = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) painted += img.pixel(x, y) != qRgb(0, 0, 255);
    // Counts pixels that are no longer the blue background and asks for more than half of the 4096
    // in the square, so the picture may itself contain some of that blue.
    EXPECT_GT(painted, 64 * 64 / 2);
    EXPECT_EQ(img.pixel(70, 70), qRgb(0, 0, 255));  // nothing beyond the 64-pixel square
    SetSurfaceImage(surface, nullptr);
}

// ---------------------------------------------------------------------------
// Transformation preview, colour line, base raster

TEST(TransformPreview, MapsTheTwoCornersOnly)
{
    DisplayGuard guard;
    DrawTestView view;
    SElem e(0, 0, 10000, 20000);
    CRecordingDC dc;
    // Neither this call, which has no matrix, nor the next, which has no active view, may draw.
    // Both use the same dc, so the one count of zero below covers the two of them.
    e.DrawTransformPreview(&dc, nullptr, 0, 0, 0, 0);
    Matrice m;
    ActiveElemView = nullptr;
    e.DrawTransformPreview(&dc, &m, 0, 0, 0, 0);
    EXPECT_EQ(dc.Count("Rectangle"), 0u);  // no active view
    ActiveElemView = &view;
    m.SetTranslation(5000, 1000);
    e.DrawTransformPreview(&dc, &m, 0, 0, 0, 0);
    const auto r = dc.CallsNamed("Rectangle");
    ASSERT_EQ(r.size(), 1u);
    // The corners move to (5000, 1000) and (15000, 21000), which are device (50, 590) and (150,
    // 390). They are expected in that order, so the rectangle keeps its first y greater than its
    // second and is not normalised.
    EXPECT_EQ(r[0].args, (std::vector<long long>{50, 590, 150, 390}));
}

TEST(WriteAIColor, Lines)
{
    // Components are divided by 255 and written with three decimals: 128 gives 0.502 and 51 gives
    // 0.200. The flag selects the operator, Xa for 1 and XA for 0. In the last row 0x100 & 0xFF is
    // 0, so it expects the same operator as the first.
    struct Case {
        COLORREF color;
        BYTE fill;
        const char* line;
    } cases[] = {
        {RGB(255, 0, 128), 0, "1.000 0.000 0.502 XA\n"},
        {RGB(255, 255, 255), 1, "1.000 1.000 1.000 Xa\n"},
        {RGB(0, 51, 102), 0x100 & 0xFF, "0.000 0.200 0.400 XA\n"},
    };
    SElem e;
    for (const Case& c : cases) {
        TextSink sink;
        e.WriteAIColor(&sink, c.color, c.fill);
        EXPECT_EQ(sink.written, c.line);
    }
}

TEST(RenderToBitmapBase, MakesABlackRasterOfTheBitmapRectangle)
{
    SElem e(0, 0, 100, 100);
    RasterImage img;
    // The bitmap rectangle is 10, 20 to 50, 80, hence 40 x 60 pixels. The red passed in must not
    // show: the pixel checked below, the last one of the raster, is black.
    ASSERT_TRUE(e.RenderToBitmap(&img, RGB(255, 0, 0), 0, 0, 5, 5, 10, 20, 50, 80, 0, 0, 0, nullptr));
    EXPECT_EQ(img.Width(), 40);
    EXPECT_EQ(img.Height(), 60);
    EXPECT_EQ(img.BitsPerPixel(), 24);
    EXPECT_EQ(img.GetPixelColor(39, 59), RGB(0, 0, 0));
    RasterImage none;
    // Here left and right are both 10. A rectangle of zero width has to be refused with the image
    // left unallocated.
    EXPECT_FALSE(e.RenderToBitmap(&none, 0, 0, 0, 0, 0, 10, 10, 10, 30, 0, 0, 0, nullptr));
    EXPECT_FALSE(none.IsAllocated());
}

// ---------------------------------------------------------------------------
// Pens and brushes

namespace {

// Builds a shape from its pen and brush description alone. Cap, join and hatch keep the values
// EShape gives them, so tests that compare those set them afterwards.
std::unique_ptr<EShape> MakeShape(int style, int width, COLORREF pen, int brushStyle, COLORREF brush)
{
    auto s = std::make_unique<EShape>(0, 0, 10000, 10000);
    s->m_pen.lopnStyle = style;
    s->m_pen.lopnWidth.x = width;
    s->m_pen.lopnColor = pen;
    s->m_brush.lbStyle = brushStyle;
    s->m_brush.lbColor = brush;
    return s;
}

}  // namespace

TEST(SelectPenBrush, WidthColourAndStyle)
{
    DisplayGuard guard;
    // Pen widths are divided by the scale and cut down, not rounded: 100 / 40 = 2.5 gives 2 and
    // 100 / 60 gives 1. Dashed pens are one pixel wide whatever their width, and a scale of 0 also
    // has to end in one pixel. Wireframe replaces the colour according to choice and empties the
    // brush, but not while printing, where the shape's own pen of 1000 / 10 = 100 returns.
    struct Case {
        int style, width;
        double scale;
        bool wire, printing;
        int choice;
        int expStyle, expWidth;
        COLORREF expColor;
        UINT expBrushStyle;
    } cases[] = {
        {0, 100, 40.0, false, false, 1, PS_SOLID, 2, RGB(10, 20, 30), BS_SOLID},
        {0, 100, 60.0, false, false, 1, PS_SOLID, 1, RGB(10, 20, 30), BS_SOLID},
        {1, 1000, 10.0, false, false, 1, PS_DASH, 1, RGB(10, 20, 30), BS_SOLID},
        {6, 1000, 10.0, false, false, 1, PS_INSIDEFRAME, 100, RGB(10, 20, 30), BS_SOLID},
        {9, 1000, 10.0, false, false, 1, PS_NULL, 1, RGB(10, 20, 30), BS_SOLID},
        {0, 1000, 10.0, true, false, 1, PS_SOLID, 1, RGB(0, 0, 128), BS_HOLLOW},
        {0, 1000, 10.0, true, false, 0, PS_SOLID, 1, RGB(128, 0, 0), BS_HOLLOW},
        {0, 1000, 10.0, true, true, 1, PS_SOLID, 100, RGB(10, 20, 30), BS_SOLID},
        {0, 100, 0.0, false, false, 1, PS_SOLID, 1, RGB(10, 20, 30), BS_SOLID},
    };
    for (const Case& c : cases) {
        WireframeMode = c.wire;
        DrawTestView view;
        view.sx = view.sy = c.scale;
        auto sp = MakeShape(c.style, c.width, RGB(10, 20, 30), BS_SOLID, RGB(1, 2, 3));
        EShape& s = *sp;
        // These are the numeric values of PS_ENDCAP_FLAT and PS_JOIN_BEVEL, which the style check
        // below expects to find merged into the pen style.
        s.m_lineCap = 512;
        s.m_lineJoin = 4096;
        CRecordingDC dc;
        dc.SetPrinting(c.printing);
        s.SelectPenBrush(&view, &dc, c.choice);
        // Read while the pen is still selected, since ReleasePenBrush hands the dc back its
        // earlier objects.
        const PenInfo pen = dc.GetCurrentPen()->GetInfo();
        EXPECT_EQ(pen.style, PS_GEOMETRIC | UINT(c.expStyle) | PS_ENDCAP_FLAT | PS_JOIN_BEVEL)
            << c.style << "/" << c.width;
        EXPECT_EQ(pen.width, c.expWidth) << c.style << "/" << c.width << " at " << c.scale;
        EXPECT_EQ(pen.color, c.expColor) << c.style;
        EXPECT_EQ(dc.GetCurrentBrush()->GetInfo().style, c.expBrushStyle);
        s.ReleasePenBrush(&dc);
        EXPECT_EQ(s.m_createdPen, nullptr);
        EXPECT_EQ(s.m_createdBrush, nullptr);
    }
}

// Shapes drawn one after another, some alike and some differing in one
// property only, each get the pen and brush of their own description, and a
// shape drawn inside another's drawing hands back the outer one's objects.
TEST(SelectPenBrush, AlikeShapesShareNothingButTheirOwnDescription)
{
    DisplayGuard guard;
    WireframeMode = false;
    DrawTestView view;
    view.sx = view.sy = 10.0;
    // The first two rows and the last are identical. Each row between them changes one property of
    // that description: pen colour, width, style, cap, join, brush colour or brush style. A pen or
    // brush wrongly carried over from a similar shape would therefore show up in the one field
    // that differs.
    struct Case {
        int style, width;
        COLORREF pen;
        int brushStyle;
        COLORREF brush;
        int cap, join;
    } cases[] = {
        {0, 100, RGB(10, 20, 30), BS_SOLID, RGB(1, 2, 3), 512, 4096},
        {0, 100, RGB(10, 20, 30), BS_SOLID, RGB(1, 2, 3), 512, 4096},
        {0, 100, RGB(10, 20, 31), BS_SOLID, RGB(1, 2, 3), 512, 4096},
        {0, 200, RGB(10, 20, 30), BS_SOLID, RGB(1, 2, 3), 512, 4096},
        {1, 100, RGB(10, 20, 30), BS_SOLID, RGB(1, 2, 3), 512, 4096},
        {0, 100, RGB(10, 20, 30), BS_SOLID, RGB(1, 2, 3), 0, 4096},
        {0, 100, RGB(10, 20, 30), BS_SOLID, RGB(1, 2, 3), 512, 0},
        {0, 100, RGB(10, 20, 30), BS_SOLID, RGB(1, 2, 4), 512, 4096},
        {0, 100, RGB(10, 20, 30), BS_HOLLOW, RGB(1, 2, 3), 512, 4096},
        {0, 100, RGB(10, 20, 30), BS_HATCHED, RGB(1, 2, 3), 512, 4096},
        {0, 100, RGB(10, 20, 30), BS_SOLID, RGB(1, 2, 3), 512, 4096},
    };
    // Enough distinct pens to pass any number kept, then the first again.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    for (int i = 0; i < 150; ++i) all.push_back({0, 100, RGB(i, 7, 9), BS_SOLID, RGB(9, i, 7), 512, 4096});
    all.push_back(cases[0]);
    for (const Case& c : all) {
        auto sp = MakeShape(c.style, c.width, c.pen, c.brushStyle, c.brush);
        EShape& s = *sp;
        s.m_lineCap = c.cap;
        s.m_lineJoin = c.join;
        // Set on every shape, although the expected brush carries it for BS_HATCHED alone; for the
        // other styles a hatch of 0 is expected.
        s.m_brush.lbHatch = 3;
        // One device pixel is 10 units: solid pens are a tenth of their
        // width, dashed ones a pixel.
        PenInfo want;
        want.style = PS_GEOMETRIC | UINT(c.style) | UINT(c.cap) | UINT(c.join);
        want.width = c.style == 0 ? c.width / 10 : 1;
        want.color = c.pen;
        BrushInfo wantBrush;
        wantBrush.style = UINT(c.brushStyle);
        wantBrush.color = c.brush;
        wantBrush.hatch = c.brushStyle == BS_HATCHED ? 3 : 0;

        // Drawn after an unlike shape and around a like and an unlike one.
        CRecordingDC dc;
        // Taken from the fresh dc, before any shape has touched it, as the state that the last
        // release has to bring back.
        const PenInfo before = dc.GetCurrentPen()->GetInfo();
        const BrushInfo beforeBrush = dc.GetCurrentBrush()->GetInfo();
        auto other = MakeShape(0, 300, RGB(200, 100, 50), BS_SOLID, RGB(5, 5, 5));
        other->SelectPenBrush(&view, &dc, 1);
        other->ReleasePenBrush(&dc);
        s.SelectPenBrush(&view, &dc, 1);
        auto twin = MakeShape(c.style, c.width, c.pen, c.brushStyle, c.brush);
        twin->m_lineCap = c.cap;
        twin->m_lineJoin = c.join;
        twin->m_brush.lbHatch = 3;
        // The shape s stays selected while each inner one is selected and released. After that the
        // dc must again hold the pen and brush of s, even for the twin, whose description is the
        // same and whose release must not take away what s is using.
        for (EShape* inner : {twin.get(), other.get()}) {
            inner->SelectPenBrush(&view, &dc, 1);
            inner->ReleasePenBrush(&dc);
            const PenInfo pen = dc.GetCurrentPen()->GetInfo();
            EXPECT_EQ(pen.style, want.style) << c.pen;
            EXPECT_EQ(pen.width, want.width) << c.pen;
            EXPECT_EQ(pen.color, want.color) << c.pen;
            EXPECT_EQ(dc.GetCurrentBrush()->GetInfo().style, wantBrush.style) << c.brush;
            EXPECT_EQ(dc.GetCurrentBrush()->GetInfo().color, wantBrush.color) << c.brush;
            EXPECT_EQ(dc.GetCurrentBrush()->GetInfo().hatch, wantBrush.hatch) << c.brush;
        }
        s.ReleasePenBrush(&dc);
        const PenInfo after = dc.GetCurrentPen()->GetInfo();
        EXPECT_EQ(after.style, before.style);
        EXPECT_EQ(after.width, before.width);
        EXPECT_EQ(after.color, before.color);
        EXPECT_EQ(dc.GetCurrentBrush()->GetInfo().style, beforeBrush.style);
        EXPECT_EQ(dc.GetCurrentBrush()->GetInfo().color, beforeBrush.color);
        EXPECT_EQ(s.m_createdPen, nullptr);
        EXPECT_EQ(s.m_createdBrush, nullptr);
    }
}

TEST(SelectPenBrush, MaskShapeTurnsWhiteWithoutOutline)
{
    DrawTestView view;
    auto sp = MakeShape(0, 500, RGB(255, 0, 0), BS_HATCHED, RGB(0, 255, 0));
        EShape& s = *sp;
    // A mask shape gets no outline and a solid white fill whatever its own settings.
    // SelectPenBrush writes this into m_pen and m_brush themselves, which is why the checks after
    // the release still find the solid brush and pen style 5, the value of PS_NULL.
    s.m_mask = 1;
    CRecordingDC dc;
    s.SelectPenBrush(&view, &dc, 1);
    EXPECT_EQ(dc.GetCurrentPen()->GetInfo().dash(), UINT(PS_NULL));
    const BrushInfo b = dc.GetCurrentBrush()->GetInfo();
    EXPECT_EQ(b.style, UINT(BS_SOLID));
    EXPECT_EQ(b.color, RGB(255, 255, 255));
    s.ReleasePenBrush(&dc);
    EXPECT_EQ(s.m_brush.lbStyle, UINT(BS_SOLID));  // the rewrite stays
    EXPECT_EQ(s.m_pen.lopnStyle, 5u);
}

TEST(CreatePen, PrintingRules)
{
    DisplayGuard guard;
    // A scale of 10000 means 10 document units per device unit. Widths are rounded here, unlike in
    // SelectPenBrush: 15 / 10 gives 2, and 5 / 10 gives 1. The dashed pen is expected thin and
    // black when printing. Wireframe gives a thin pen in the shape's own colour, and the brush
    // becomes hollow only when not printing.
    struct Case {
        int style, width;
        double scale;  // document units per device unit x 1000
        bool wire, printing;
        int expWidth;
        COLORREF expColor;
        UINT expBrushStyle;
    } cases[] = {
        {0, 100, 10000.0, false, true, 10, RGB(200, 10, 10), BS_SOLID},
        {0, 15, 10000.0, false, true, 2, RGB(200, 10, 10), BS_SOLID},
        {0, 5, 10000.0, false, true, 1, RGB(200, 10, 10), BS_SOLID},
        {2, 500, 10000.0, false, true, 1, RGB(0, 0, 0), BS_SOLID},
        {0, 500, 10000.0, true, true, 1, RGB(200, 10, 10), BS_SOLID},
        {0, 500, 10000.0, true, false, 1, RGB(200, 10, 10), BS_HOLLOW},
    };
    for (const Case& c : cases) {
        WireframeMode = c.wire;
        auto sp = MakeShape(c.style, c.width, RGB(200, 10, 10), BS_SOLID, RGB(5, 5, 5));
        EShape& s = *sp;
        CRecordingDC dc;
        dc.SetPrinting(c.printing);
        s.CreatePen(&dc, c.scale);
        const PenInfo pen = dc.GetCurrentPen()->GetInfo();
        EXPECT_EQ(pen.width, c.expWidth) << c.style << "/" << c.width;
        EXPECT_EQ(pen.color, c.expColor) << c.style << "/" << c.width;
        EXPECT_EQ(dc.GetCurrentBrush()->GetInfo().style, c.expBrushStyle);
        s.ReleasePenBrush(&dc);
    }
}

TEST(CreatePen, MiterLimitSetBeforeThePen)
{
    auto sp = MakeShape(0, 100, 0, BS_SOLID, 0);
        EShape& s = *sp;
    s.m_miterLimit = 4.5f;
    CRecordingDC dc;
    s.CreatePen(&dc, 1000.0);
    const auto lines = dc.Lines();
    ASSERT_FALSE(lines.empty());
    // The limit of 4.5 is recorded as the integer 4500. Looking at the very first line checks the
    // order too: any pen call ahead of it would take its place.
    EXPECT_EQ(lines[0], "SetMiterLimit(4500)");
    s.ReleasePenBrush(&dc);
}

// ---------------------------------------------------------------------------
// Anti-aliased drawing

TEST(DrawGdiPlus, CapsJoinsAndFill)
{
    DisplayGuard guard;
    WireframeMode = false;
    // The empty cap and join texts belong to the row without a stroke, where the comparisons
    // inside the DrawPath branch are not reached. The last row has a solid brush but an open
    // shape, so a fill there would be an error.
    struct Case {
        int cap, join, style, brushStyle;
        BOOL closed;
        const char* capText;
        const char* joinText;
        bool fill, stroke;
    } cases[] = {
        {512, 8192, 0, BS_SOLID, 1, "cap=0/0", "join=256", true, true},    // flat, miter
        {256, 4096, 0, BS_SOLID, 1, "cap=16/16", "join=64", true, true},   // square, bevel
        {0, 0, 3, BS_HOLLOW, 1, "cap=32/32", "join=128", false, true},     // round, round, dashed
        {0, 0, 6, BS_SOLID, 1, "", "", true, false},                       // inside frame: fill only
        {0, 0, 0, BS_SOLID, 0, "cap=32/32", "join=128", false, true},      // open: never filled
    };
    for (const Case& c : cases) {
        auto sp = MakeShape(c.style, 300, RGB(255, 0, 0), c.brushStyle, RGB(0, 255, 0));
        EShape& s = *sp;
        s.m_lineCap = c.cap;
        s.m_lineJoin = c.join;
        s.m_closed = c.closed;
        CRecordingDC dc;
        gdiplus::Graphics g(&dc);
        gdiplus::GraphicsPath path;
        path.AddLine(0, 0, 1000, 0);
        path.AddLine(1000, 0, 1000, 1000);
        // Scales by a tenth, yet the stroke below is expected with width 300, the shape's own pen
        // width. The width is thus recorded before the matrix is applied.
        const gdiplus::Matrix m(0.1f, 0, 0, 0.1f, 0, 0);
        s.DrawGdiPlus(nullptr, &dc, 1, &g, &path, nullptr, &m);
        bool sawFill = false, sawStroke = false;
        for (const DCCall& call : dc.CallsNamed("Gdiplus")) {
            // Searching backwards from position 0 can match only at the start of the text, so this
            // tests for a prefix.
            if (call.text.rfind("FillPath", 0) == 0) sawFill = true;
            if (call.text.rfind("DrawPath", 0) == 0) {
                sawStroke = true;
                EXPECT_NE(call.text.find(c.capText), std::string::npos) << call.text;
                EXPECT_NE(call.text.find(c.joinText), std::string::npos) << call.text;
                EXPECT_NE(call.text.find("width=300"), std::string::npos) << call.text;
                EXPECT_NE(call.text.find("aa=1"), std::string::npos) << call.text;
            }
        }
        EXPECT_EQ(sawFill, c.fill) << c.style;
        EXPECT_EQ(sawStroke, c.stroke) << c.style;
    }
}

TEST(DrawGdiPlus, WireframeDrawsThinOutlinesOnly)
{
    DisplayGuard guard;
    WireframeMode = true;
    auto sp = MakeShape(0, 3000, RGB(255, 0, 0), BS_SOLID, RGB(0, 255, 0));
        EShape& s = *sp;
    CRecordingDC dc;
    gdiplus::Graphics g(&dc);
    gdiplus::GraphicsPath path;
    path.AddRectangle(gdiplus::RectF{0, 0, 100, 100});
    s.DrawGdiPlus(nullptr, &dc, 0, &g, &path, nullptr, nullptr);
    const auto calls = dc.CallsNamed("Gdiplus");
    // A single call means that the solid brush produced no fill. The colour ff800000 is opaque
    // RGB(128, 0, 0), the wireframe colour that SelectPenBrush also uses for choice 0, and width 1
    // replaces the shape's 3000.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].text.find("DrawPath color=#ff800000 width=1"), std::string::npos) << calls[0].text;
}
