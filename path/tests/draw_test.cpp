// Path drawing through the drawing surface: pixels of the screen, wireframe
// and printer passes (pens with caps, joins and miter limits), XOR feedback,
// gradient fills clipped to the outline, rendering into 1-bit and 24-bit
// bitmaps, node markers and the fallbacks of the screen drawing.

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "color/gradient.h"
#include "elements/display_settings.h"
#include "elements/tests/draw_view.h"
#include "path/path.h"
#include "path/path_draw.h"
#include "path/path_settings.h"
#include "platform/gfx/qt_surface.h"
#include "platform/gfx/raster_image.h"
#include "platform/gfx/recording_dc.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace draw_test {

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kPen = RGB(0, 0, 255);
constexpr COLORREF kBrush = RGB(255, 0, 0);

struct StateGuard {
    bool wire = WireframeMode;
    int smooth = SmoothingSetting;
    int tool = g_currentToolId;
    StateGuard() { SmoothingSetting = 0; }
    ~StateGuard()
    {
        WireframeMode = wire;
        SmoothingSetting = smooth;
        g_currentToolId = tool;
    }
};

std::unique_ptr<EPath> Poly(std::vector<CPoint> pts, bool closed, int penStyle = 0, int penWidth = 1000,
                            int brushStyle = BS_SOLID)
{
    auto p = std::make_unique<EPath>();
    std::vector<int> kinds(pts.size(), kNodeLine);
    kinds[0] = kNodeMove;
    if (closed) {
        pts.push_back(pts[0]);
        kinds.push_back(kNodeLine);
    }
    p->SetGeometry(kinds, pts);
    p->m_closed = closed;
    p->m_pen.lopnStyle = penStyle;
    p->m_pen.lopnWidth.x = penWidth;
    p->m_pen.lopnColor = kPen;
    p->m_brush.lbStyle = brushStyle;
    p->m_brush.lbColor = kBrush;
    p->m_lineCap = 0;
    p->m_lineJoin = 0;
    p->m_fillMode = 0;
    p->RecalcBounds(0);
    return p;
}

COLORREF Px(const QImage& img, int x, int y)
{
    const QRgb c = img.pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

bool Near(COLORREF c, COLORREF want, int tol)
{
    return std::abs(GetRValue(c) - GetRValue(want)) <= tol && std::abs(GetGValue(c) - GetGValue(want)) <= tol &&
           std::abs(GetBValue(c) - GetBValue(want)) <= tol;
}

// A 200 x 200 back buffer shown by a view of 100 units per pixel.
class Screen : public ::testing::Test {
protected:
    void SetUp() override
    {
        img = QImage(200, 200, QImage::Format_RGB32);
        img.fill(qRgb(255, 255, 255));
        SetSurfaceImage(surface, &img);
        dc = std::make_unique<CClientDC>(&surface);
        view.width = view.height = 200;
    }
    void TearDown() override
    {
        dc.reset();
        SetSurfaceImage(surface, nullptr);
    }
    void DrawOnScreen(EPath& p, int rop = R2_COPYPEN) { p.Draw(&view, dc.get(), 0, 0, 200, 200, rop); }

    StateGuard guard;
    QImage img;
    CSurface surface;
    std::unique_ptr<CClientDC> dc;
    DrawTestView view;
};

const std::vector<CPoint> kSquare = {{5000, 5000}, {15000, 5000}, {15000, 15000}, {5000, 15000}};

}  // namespace

// ---------------------------------------------------------------------------
// Screen, wireframe and printer passes

TEST_F(Screen, FilledPathWithGeometricPen)
{
    auto p = Poly(kSquare, true);
    DrawOnScreen(*p);
    EXPECT_EQ(Px(img, 100, 100), kBrush);
    EXPECT_EQ(Px(img, 50, 100), kPen);   // on the outline
    EXPECT_EQ(Px(img, 54, 100), kPen);   // within half the 10-pixel pen
    EXPECT_EQ(Px(img, 44, 100), kWhite);  // beyond it
    EXPECT_EQ(Px(img, 20, 20), kWhite);
}

// A path whose device outline was built ahead (as the distortion tool does
// on the drawing threads) draws the bytes of one built at the repaint; and
// once a node or the view's mapping changes after that, the bytes of a path
// drawn afresh: the kept outline is not used for nodes it was not built
// from, whether the path has a few nodes (kept whole) or many (digested).
TEST_F(Screen, AnOutlinePreparedAheadDrawsTheBytesOfOneBuiltAtTheRepaint)
{
    struct Case {
        const char* what;
        int nodes;
        bool closed;
        bool curve;
        int smoothing;
        int movedNode;  // the point moved after the outline was prepared
    } cases[] = {
        {"open quad", 4, false, false, 0, 1},
        {"open quad, smoothed", 4, false, false, 1, 1},
        {"filled square", 4, true, false, 1, 1},
        {"curve", 4, false, true, 1, 1},
        {"forty nodes", 40, false, false, 1, 1},
        {"sixteen nodes, closed", 15, true, false, 0, 1},
        // Digested nodes whose points end in one, two or three words past
        // the last whole run of four: the last point moved.
        {"seventeen nodes, the last moved", 17, false, false, 1, 16},
        {"eighteen nodes, the last moved", 18, false, false, 1, 17},
        {"nineteen nodes, the last moved", 19, false, false, 1, 18},
    };
    for (const Case& c : cases) {
        auto make = [&] {
            std::vector<CPoint> pts;
            for (int i = 0; i < c.nodes; ++i)
                pts.push_back(CPoint(3000 + 350 * i + (i % 3) * 900, 4000 + ((i * 7) % 11) * 1200 + (i % 2) * 3000));
            auto p = Poly(pts, c.closed);
            if (c.curve) {
                p->SetGeometry({kNodeMove, kNodeBezier, kNodeLine},
                               {pts[0], CPoint(9000, 18000), CPoint(14000, 2000), pts[1], pts[2]});
                p->RecalcBounds(0);
            }
            return p;
        };
        SmoothingSetting = c.smoothing;
        auto drawn = [&](EPath& p) {
            img.fill(qRgb(255, 255, 255));
            DrawOnScreen(p);
            return img.copy();
        };
        const auto fresh = make();
        const QImage built = drawn(*fresh);
        QImage white(img.size(), img.format());
        white.fill(qRgb(255, 255, 255));
        ASSERT_TRUE(built != white) << c.what << ": nothing was drawn";
        auto prepared = make();
        PrepareScreenOutline(*prepared, &view);
        EXPECT_TRUE(drawn(*prepared) == built) << c.what << ": prepared";
        // A node moved, the count kept.
        auto moved = [&](EPath& p) {
            CPoint& m = p.m_points[c.movedNode];
            m = CPoint(m.x + 2300, m.y - 1700);
            p.RecalcBounds(0);
        };
        PrepareScreenOutline(*prepared, &view);
        moved(*prepared);
        auto freshMoved = make();
        moved(*freshMoved);
        const QImage movedBuilt = drawn(*freshMoved);
        EXPECT_TRUE(movedBuilt != built) << c.what;
        EXPECT_TRUE(drawn(*prepared) == movedBuilt) << c.what << ": a node moved after";
        // The mapping changed after.
        PrepareScreenOutline(*prepared, &view);
        view.ox = -1300;
        const QImage shifted = drawn(*freshMoved);
        EXPECT_TRUE(drawn(*prepared) == shifted) << c.what << ": the view moved after";
        view.ox = 0;
    }
}

// Outlines prepared for a thousand paths on four threads at once, half of
// the paths then deleted and as many new ones prepared the same way (their
// records reusing what the deleted ones gave back): every path draws the
// bytes of the same nodes drawn afresh. Two paths sharing a record, or a
// record handed out while still in use, would draw another path's outline.
TEST_F(Screen, OutlinesPreparedOnSeveralThreadsAtOnceDrawTheirOwnNodes)
{
    SmoothingSetting = 1;
    auto nodesOf = [](int k) {
        // 3 to 40 nodes (kept whole or digested), spread over the view.
        const int count = 3 + k % 38;
        std::vector<CPoint> pts;
        for (int i = 0; i < count; ++i)
            pts.push_back(CPoint(1000 + (k * 37 % 90) * 100 + 250 * i, 2000 + (k * 53 % 70) * 150 + ((i * 7) % 5) * 900));
        return pts;
    };
    constexpr int kPaths = 1000, kThreads = 4;
    std::vector<std::unique_ptr<EPath>> paths(kPaths);
    std::vector<int> made(kPaths);
    auto prepareAll = [&](int from) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int k = t; k < kPaths; k += kThreads)
                    if (made[k] >= from) PrepareScreenOutline(*paths[k], &view);
            });
        for (std::thread& th : threads) th.join();
    };
    for (int k = 0; k < kPaths; ++k) {
        paths[k] = Poly(nodesOf(k), k % 3 == 0);
        made[k] = 0;
    }
    prepareAll(0);
    for (int k = 0; k < kPaths; k += 2) {
        paths[k].reset();
        paths[k] = Poly(nodesOf(k + kPaths), k % 3 == 0);
        made[k] = 1;
    }
    prepareAll(1);
    auto drawn = [&](EPath& p) {
        img.fill(qRgb(255, 255, 255));
        DrawOnScreen(p);
        return img.copy();
    };
    int differing = 0;
    for (int k = 0; k < kPaths; ++k) {
        auto fresh = Poly(nodesOf(made[k] ? k + kPaths : k), k % 3 == 0);
        const QImage expected = drawn(*fresh);
        if (drawn(*paths[k]) != expected) ++differing;
    }
    EXPECT_EQ(differing, 0);
}

// One path whose node count crosses back and forth between a few nodes
// (kept whole) and many (digested) draws, at every step, the bytes of the
// same nodes drawn afresh: what was kept for the one count never passes
// for the other's outline when the path comes back to it.
TEST_F(Screen, AnOutlineKeptAcrossFewAndManyNodesFollowsTheNodes)
{
    SmoothingSetting = 1;
    auto nodes = [](int count, int lift) {
        std::vector<CPoint> pts;
        for (int i = 0; i < count; ++i)
            pts.push_back(CPoint(2000 + 450 * i, 4000 + ((i * 5) % 9) * 1400 + (i % 2) * lift));
        return pts;
    };
    auto drawn = [&](EPath& p) {
        img.fill(qRgb(255, 255, 255));
        DrawOnScreen(p);
        return img.copy();
    };
    auto fresh = [&](const std::vector<CPoint>& pts) {
        auto p = Poly(pts, false);
        return drawn(*p);
    };
    const std::vector<std::vector<CPoint>> steps = {nodes(6, 2500), nodes(36, 2500), nodes(6, 2500),
                                                    nodes(6, 6000), nodes(36, 6000), nodes(36, 2500)};
    auto kept = Poly(steps[0], false);
    QImage last;
    for (std::size_t s = 0; s < steps.size(); ++s) {
        std::vector<int> kinds(steps[s].size(), kNodeLine);
        kinds[0] = kNodeMove;
        kept->SetGeometry(kinds, steps[s]);
        kept->RecalcBounds(0);
        const QImage now = drawn(*kept);
        const QImage expected = fresh(steps[s]);
        EXPECT_TRUE(now == expected) << "step " << s;
        EXPECT_TRUE(now != last) << "step " << s << " drew what the step before did";
        last = now;
    }
}

TEST_F(Screen, EndCaps)
{
    struct Case {
        int cap;
        bool beyondEnd, corner;
    } cases[] = {{512, false, false}, {256, true, true}, {0, true, false}};
    for (const Case& c : cases) {
        img.fill(qRgb(255, 255, 255));
        auto p = Poly({{5000, 10000}, {15000, 10000}}, false, 0, 2000);  // 20 pixels wide
        p->m_lineCap = c.cap;
        DrawOnScreen(*p);
        EXPECT_EQ(Px(img, 100, 100), kPen) << c.cap;
        EXPECT_EQ(Px(img, 155, 100) == kPen, c.beyondEnd) << c.cap;
        EXPECT_EQ(Px(img, 158, 92) == kPen, c.corner) << c.cap;
    }
}

TEST_F(Screen, JoinsAndMiterLimit)
{
    struct Case {
        int join;
        float limit;
        bool outerCorner;
    } cases[] = {{8192, 10.0f, true}, {8192, 1.0f, false}, {4096, 10.0f, false}, {0, 10.0f, false}};
    for (const Case& c : cases) {
        img.fill(qRgb(255, 255, 255));
        // A right angle at device (50, 50), 20 pixels wide.
        auto p = Poly({{5000, 5000}, {5000, 15000}, {15000, 15000}}, false, 0, 2000);
        p->m_lineJoin = c.join;
        p->m_miterLimit = c.limit;
        DrawOnScreen(*p);
        EXPECT_EQ(Px(img, 42, 42) == kPen, c.outerCorner) << c.join << "/" << c.limit;
        EXPECT_EQ(Px(img, 45, 47), kPen) << c.join;
    }
}

TEST_F(Screen, WireframeShowsThinOutlinesWithoutFill)
{
    WireframeMode = true;
    for (int choice : {1, 0}) {
        img.fill(qRgb(255, 255, 255));
        auto p = Poly(kSquare, true, 0, 1000);
        p->m_orientation = choice;
        DrawOnScreen(*p);
        EXPECT_EQ(Px(img, 100, 100), kWhite);
        EXPECT_EQ(Px(img, 54, 100), kWhite);  // the pen is one pixel
        int outline = 0;
        const COLORREF want = choice == 1 ? RGB(0, 0, 128) : RGB(128, 0, 0);
        for (int x = 48; x <= 52; ++x) outline += Px(img, x, 100) == want;
        EXPECT_GE(outline, 1) << choice;
    }
}

// A mask path covers what lies below it in white and shows no outline,
// whatever pen and brush it was given.
TEST_F(Screen, MaskPathPaintsWhiteWithoutOutline)
{
    for (int brushStyle : {BS_SOLID, BS_HATCHED}) {
        img.fill(qRgb(90, 90, 90));
        auto p = Poly(kSquare, true, 0, 1000, brushStyle);
        p->m_mask = 1;
        DrawOnScreen(*p);
        EXPECT_EQ(Px(img, 100, 100), kWhite) << brushStyle;
        EXPECT_EQ(Px(img, 52, 100), kWhite) << brushStyle;  // inside, where the pen would lie
        EXPECT_EQ(Px(img, 47, 100), RGB(90, 90, 90)) << brushStyle;  // outside: no pen
        EXPECT_EQ(p->m_brush.lbStyle, UINT(BS_SOLID));
        EXPECT_EQ(p->m_pen.lopnStyle, 5u);
    }
}

// Paths stroked and filled through the graphics take their pen and brush
// from the path itself: the context's pen and brush are neither changed nor
// selected on the way, and the context is left with the path's miter limit
// as before.
TEST(PathDrawing, GraphicsDrawingLeavesTheContextsPenAndBrushAlone)
{
    StateGuard guard;
    struct Case {
        bool closed, wire, mask;
        int penStyle;
    } cases[] = {{false, false, false, 0}, {true, false, false, 0}, {true, false, false, 2},
                 {true, true, false, 0},   {true, false, true, 0},  {true, false, false, 9}};
    for (const Case& c : cases) {
        WireframeMode = c.wire;
        auto p = Poly(kSquare, c.closed, c.penStyle, 300);
        p->m_mask = c.mask;
        p->m_lineJoin = 8192;
        p->m_miterLimit = 7.0f;
        DrawTestView view;
        CRecordingDC dc;
        CPen pen(PS_SOLID, 3, RGB(1, 2, 3));
        CBrush brush(RGB(4, 5, 6));
        dc.SelectObject(&pen);
        dc.SelectObject(&brush);
        const std::size_t before = dc.Calls().size();
        p->Draw(&view, &dc, 0, 0, 800, 600, R2_COPYPEN);
        std::size_t selects = 0, miters = 0, painted = 0;
        for (std::size_t i = before; i < dc.Calls().size(); ++i) {
            const std::string& name = dc.Calls()[i].name;
            if (name == "Gdiplus") ++painted;
            if (painted) continue;
            selects += name == "SelectObject" || name == "SelectStockObject";
            miters += name == "SetMiterLimit";
        }
        const std::string what = std::to_string(c.closed) + std::to_string(c.wire) + std::to_string(c.mask) + "/" +
                                  std::to_string(c.penStyle);
        EXPECT_GE(painted, 1u) << what;
        EXPECT_EQ(selects, 0u) << what;
        EXPECT_EQ(miters, 1u) << what;
        EXPECT_FLOAT_EQ(dc.GetMiterLimit(), 7.0f) << what;
        EXPECT_EQ(dc.GetCurrentPen()->GetInfo().color, RGB(1, 2, 3)) << what;
        EXPECT_EQ(dc.GetCurrentBrush()->GetInfo().color, RGB(4, 5, 6)) << what;
        EXPECT_EQ(p->m_createdPen, nullptr);
        EXPECT_EQ(p->m_createdBrush, nullptr);
    }
}

TEST_F(Screen, OpenPathWithoutPenStaysVisible)
{
    auto p = Poly({{5000, 10000}, {15000, 10000}}, false, 5, 2000);
    DrawOnScreen(*p);
    // The GDI+ outline of a null pen draws nothing; the GDI pen of the shape
    // (black, one pixel) is the one a GDI outline would use.
    CRecordingDC rec;
    p->SelectPenBrush(&view, &rec, 1);
    const PenInfo pen = rec.GetCurrentPen()->GetInfo();
    EXPECT_EQ(pen.dash(), UINT(PS_SOLID));
    EXPECT_EQ(pen.width, 1);
    EXPECT_EQ(pen.color, RGB(0, 0, 0));
    p->ReleasePenBrush(&rec);
}

TEST_F(Screen, PrinterPassIntoAnImageContext)
{
    RasterImage page;
    ASSERT_TRUE(page.Create(200, 200, 24));
    page.Fill(kWhite);
    auto p = Poly(kSquare, true);
    {
        auto pdc = page.CreateDC();
        p->DrawPrintable(pdc.get(), 100.0, CRect(0, 0, 200, 200));
        pdc->Release();
    }
    EXPECT_EQ(page.GetPixelColor(100, 100), kBrush);
    EXPECT_EQ(page.GetPixelColor(50, 100), kPen);
    EXPECT_EQ(page.GetPixelColor(54, 100), kPen);
    EXPECT_EQ(page.GetPixelColor(30, 30), kWhite);
}

TEST(PathPrintable, CoordinatesDivideAndRoundHalvesUp)
{
    auto p = Poly({{15, 25}, {-15, 1005}, {996, 994}}, true);
    CRecordingDC dc;
    dc.SetPrinting(true);
    p->DrawPrintable(&dc, 10.0, CRect());
    const auto calls = dc.CallsNamed("Polygon");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, (std::vector<long long>{2, 3, -1, 101, 100, 99, 2, 3}));
    EXPECT_EQ(dc.Count("StrokeAndFillPath"), 1u);
}

TEST(PathDrawing, EmptyPathDrawsNothingAnywhere)
{
    EPath p;
    DrawTestView view;
    CRecordingDC dc;
    p.Draw(&view, &dc, 0, 0, 800, 600, R2_COPYPEN);
    p.DrawForExport(&view, &dc, 0, 0, 800, 600, R2_COPYPEN);
    p.DrawPrintable(&dc, 10.0, CRect());
    RasterImage img;
    img.Create(10, 10, 24);
    SRenderRecord rec;
    rec.bitmap = &img;
    rec.right = 100;
    rec.bottom = 100;
    EXPECT_FALSE(p.DrawInBitmapDC(rec));
    EXPECT_TRUE(dc.Calls().empty());
}

TEST(PathDrawing, MaskContourDrawsOnlyItsDirectionMarks)
{
    StateGuard guard;
    auto p = Poly(kSquare, true);
    p->m_content = 1;
    DrawTestView view;
    CRecordingDC dc;
    p->Draw(&view, &dc, 0, 0, 800, 600, R2_COPYPEN);
    EXPECT_EQ(dc.Count("Gdiplus"), 0u);
    EXPECT_EQ(dc.Count("Polyline") + dc.Count("Polygon") + dc.Count("Rectangle"), 0u);
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
}

TEST(PathDrawing, GradientBeyondTheCoordinateLimitFallsBackToAnOutline)
{
    StateGuard guard;
    auto p = Poly(kSquare, true, 0, 100);
    p->SetGradient(new SGradient);
    p->m_fillMode = 1;
    DrawTestView view;
    view.limit = 100;  // the square reaches device 150
    CRecordingDC dc;
    p->Draw(&view, &dc, 0, 0, 800, 600, R2_COPYPEN);
    EXPECT_EQ(dc.Count("SelectClipPath"), 0u);
    EXPECT_GT(dc.Count("LineTo"), 0u);
    // The clip path begun for the gradient was dropped: the outline drew.
    EXPECT_EQ(dc.Count("AbortPath"), 1u);
    EXPECT_EQ(p->m_savedDcState, 0);
}

// ---------------------------------------------------------------------------
// Feedback

TEST_F(Screen, XorFeedbackTwiceLeavesTheImageUnchanged)
{
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) img.setPixel(x, y, qRgb(x, y, (x + y) & 255));
    const QImage before = img.copy();
    auto p = Poly(kSquare, true);
    p->m_selected = 1;
    p->DrawXor(&view, dc.get(), R2_NOTXORPEN);
    EXPECT_NE(img, before);
    p->DrawXor(&view, dc.get(), R2_NOTXORPEN);
    EXPECT_EQ(img, before);
    DrawRubberBand(*p, &view, dc.get(), CRect(0, 0, 200, 200), R2_NOTXORPEN);
    EXPECT_NE(img, before);
    DrawRubberBand(*p, &view, dc.get(), CRect(0, 0, 200, 200), R2_NOTXORPEN);
    EXPECT_EQ(img, before);
}

TEST(NodeMarkers, ClosedTriangleMarksItsFirstThreeNodes)
{
    StateGuard guard;
    auto p = Poly({{1000, 1000}, {9000, 1000}, {5000, 9000}}, true);
    p->m_selected = 1;
    DrawTestView view;  // nodes at device (10, 590), (90, 590), (50, 510), (10, 590)
    QImage q(800, 600, QImage::Format_RGB32);
    q.fill(0);
    CSurface s;
    SetSurfaceImage(s, &q);
    {
        CClientDC dc(&s);
        p->DrawXor(&view, &dc, R2_NOTXORPEN);
    }
    SetSurfaceImage(s, nullptr);
    // A marker on the closing node would have erased the first one again.
    for (auto [x, y] : {std::pair{10, 590}, {90, 590}, {50, 510}})
        EXPECT_NE(q.pixel(x - 2, y), qRgb(0, 0, 0)) << x << "," << y;

    // Without a surface the clip box is empty and only the first node is
    // considered; it shows when the path is selected or a node tool is on.
    CRecordingDC dc;
    p->DrawXor(&view, &dc, R2_NOTXORPEN);
    EXPECT_EQ(dc.Count("Rectangle"), 1u);
    p->m_selected = 0;
    dc.Clear();
    p->DrawXor(&view, &dc, R2_NOTXORPEN);
    EXPECT_EQ(dc.Count("Rectangle"), 0u);
    for (int tool : {2, 30, 31}) {
        g_currentToolId = tool;
        dc.Clear();
        p->DrawXor(&view, &dc, R2_NOTXORPEN);
        EXPECT_EQ(dc.Count("Rectangle"), 1u) << tool;
    }
    view.markers = false;
    dc.Clear();
    p->DrawXor(&view, &dc, R2_NOTXORPEN);
    EXPECT_EQ(dc.Count("Rectangle"), 0u);
}

TEST(NodeMarkers, OutsideTheClipOnlyTheFirst)
{
    StateGuard guard;
    // Device x of the nodes: -50, 50, -40: the first and last lie outside.
    auto p = Poly({{-5000, 1000}, {5000, 1000}, {-4000, 2000}}, false);
    p->m_selected = 1;
    DrawTestView view;
    int drawn = 0;
    for (int node = 0; node < 3; ++node) {
        CRecordingDC one;
        DrawNodeMarker(*p, &view, &one, node, node);
        drawn += static_cast<int>(one.Count("Rectangle"));
    }
    // A recording context has no surface: an empty clip box lets only the first through.
    EXPECT_EQ(drawn, 1);
    QImage q(800, 600, QImage::Format_RGB32);
    q.fill(0);
    CSurface s;
    SetSurfaceImage(s, &q);
    {
        CClientDC cdc(&s);
        const QImage before = q.copy();
        DrawNodeMarker(*p, &view, &cdc, 2, 2);  // outside: nothing
        EXPECT_EQ(q, before);
        DrawNodeMarker(*p, &view, &cdc, 1, 1);  // inside
        EXPECT_NE(q, before);
    }
    SetSurfaceImage(s, nullptr);
}

// ---------------------------------------------------------------------------
// Gradient fills clipped to the outline

TEST_F(Screen, GradientFillStaysInsideTheOutline)
{
    struct Case {
        int kind;
        std::vector<std::pair<CPoint, COLORREF>> inside;
    } cases[] = {
        {SGradient::Linear, {{{40, 170}, kBrush}, {{160, 170}, RGB(0, 0, 255)}}},
        {SGradient::Circular, {{{100, 100}, RGB(0, 0, 255)}, {{40, 172}, kBrush}}},
        {SGradient::Rectangular, {{{100, 100}, RGB(0, 0, 255)}, {{100, 176}, kBrush}}},
        {SGradient::Image, {{{100, 100}, RGB(0, 200, 0)}, {{60, 170}, RGB(0, 200, 0)}}},
    };
    for (const Case& c : cases) {
        img.fill(qRgb(255, 255, 255));
        // Triangle at device (20,180), (180,180), (100,20); no pen.
        auto p = Poly({{2000, 2000}, {18000, 2000}, {10000, 18000}}, true, 5, 0);
        auto* g = new SGradient;
        g->m_kind = c.kind;
        g->m_colors = {{0.0, kBrush, 0}, {100.0, RGB(0, 0, 255), 0}};
        if (c.kind == SGradient::Image) {
            g->m_image.Create(1, 1, 24, 1, nullptr, 1);
            g->m_image.rows[0] = {0, 200, 0};
            g->m_imageSize = CSize(5000, 5000);
        }
        p->SetGradient(g);
        p->m_fillMode = 1;
        DrawOnScreen(*p);
        for (const auto& [pt, colour] : c.inside)
            EXPECT_TRUE(Near(Px(img, pt.x, pt.y), colour, 80))
                << c.kind << " at " << pt.x << "," << pt.y << " " << std::hex << Px(img, pt.x, pt.y);
        // Inside the bounds but outside the triangle: untouched.
        EXPECT_EQ(Px(img, 30, 40), kWhite) << c.kind;
        EXPECT_EQ(Px(img, 170, 40), kWhite) << c.kind;
        EXPECT_EQ(Px(img, 100, 10), kWhite) << c.kind;
    }
}

TEST_F(Screen, OwnGradientRectangleIsFilledClippedToTheOutline)
{
    auto p = Poly(kSquare, true, 5, 0);
    auto* g = new SGradient;
    g->m_colors = {{0.0, kBrush, 0}, {100.0, RGB(0, 0, 255), 0}};
    p->SetGradient(g);
    p->m_fillMode = 1;
    // The gradient runs over device x 0..400: the square (50..150) shows its
    // first, reddest quarter only.
    p->m_ownGradientRect = 1;
    p->m_gradientRect = ElemRect(0, 0, 40000, 20000);
    DrawOnScreen(*p);
    EXPECT_TRUE(Near(Px(img, 60, 100), RGB(230, 0, 25), 40)) << std::hex << Px(img, 60, 100);
    EXPECT_TRUE(Near(Px(img, 140, 100), RGB(165, 0, 90), 40)) << std::hex << Px(img, 140, 100);
    EXPECT_EQ(Px(img, 20, 100), kWhite);
}

// ---------------------------------------------------------------------------
// Rendering into bitmaps

namespace {

// Bounding box of the pixels that differ from the background.
CRect PaintedBox(const RasterImage& img, COLORREF background)
{
    CRect box(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            if (img.GetPixelColor(x, y) != background) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

}  // namespace

TEST(PathBitmap, DepthsAndResolutions)
{
    StateGuard guard;
    struct Case {
        int bpp, dpi;
    } cases[] = {{24, 100}, {24, 200}, {1, 100}, {1, 50}};
    for (const Case& c : cases) {
        // A one-inch square with its lower left corner at the document origin.
        auto p = Poly({{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}}, true, 5, 0);
        p->m_brush.lbColor = RGB(0, 0, 0);
        RasterImage img;
        const int size = 2 * c.dpi;  // two inches
        ASSERT_TRUE(img.Create(size, size, c.bpp));
        img.SetResolution(c.dpi, c.dpi);
        img.Fill(kWhite);
        SRenderRecord rec;
        rec.first = 1;
        rec.bitmap = &img;
        rec.left = 0;
        rec.top = 0;  // bottom
        rec.right = 20000;
        rec.bottom = 20000;  // top
        ASSERT_TRUE(p->DrawInBitmapDC(rec)) << c.bpp;
        EXPECT_EQ(img.BitsPerPixel(), c.bpp);
        const CRect box = PaintedBox(img, kWhite);
        EXPECT_NEAR(box.left, 0, 1) << c.bpp << "/" << c.dpi;
        EXPECT_NEAR(box.right, c.dpi, 1) << c.bpp << "/" << c.dpi;
        EXPECT_NEAR(box.top, c.dpi, 1) << c.bpp << "/" << c.dpi;
        EXPECT_NEAR(box.bottom, size, 1) << c.bpp << "/" << c.dpi;
        EXPECT_EQ(img.GetPixelColor(c.dpi / 2, size - c.dpi / 2), RGB(0, 0, 0));
    }
}

TEST(PathBitmap, ScaleFromTheRectangle)
{
    StateGuard guard;
    auto p = Poly({{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}}, true, 5, 0);
    RasterImage img;
    img.Create(100, 100, 24);
    img.SetResolution(300, 300);  // ignored with the flag
    img.Fill(kWhite);
    SRenderRecord rec;
    rec.first = 1;
    rec.bitmap = &img;
    rec.right = 20000;
    rec.bottom = 20000;
    rec.fit = 1;  // 200 units per pixel
    ASSERT_TRUE(p->DrawInBitmapDC(rec));
    const CRect box = PaintedBox(img, kWhite);
    EXPECT_NEAR(box.right, 50, 1);
    EXPECT_NEAR(box.top, 50, 1);
}

TEST(PathBitmap, BothRoutesAndBothStorageOrdersPlaceTheImageAlike)
{
    StateGuard guard;
    std::vector<CRect> boxes;
    for (bool gdiRoute : {false, true})
        for (int view : {VIEW_TOP_LEFT, VIEW_BOTTOM_LEFT}) {
            auto p = Poly({{2000, 3000}, {8000, 3000}, {8000, 6000}, {2000, 6000}}, true, 5, 0);
            p->m_transparency = gdiRoute;
            RasterImage img;
            img.Create(120, 90, 24, ColorOrder::BGR, view);
            img.SetResolution(100, 100);
            img.Fill(kWhite);
            SRenderRecord rec;
            rec.first = 1;
            rec.bitmap = &img;
            rec.right = 12000;
            rec.bottom = 9000;
            rec.offsetX = 7;
            rec.offsetY = 11;
            ASSERT_TRUE(p->DrawInBitmapDC(rec));
            boxes.push_back(PaintedBox(img, kWhite));
        }
    // x 20..80 + 7; y from the bottom: 30..60 + 11, so 90 - 71 .. 90 - 41.
    for (const CRect& b : boxes) {
        EXPECT_NEAR(b.left, 27, 1);
        EXPECT_NEAR(b.right, 87, 1);
        EXPECT_NEAR(b.top, 19, 1);
        EXPECT_NEAR(b.bottom, 49, 1);
    }
}

TEST(PathBitmap, MissesAndMissingPixels)
{
    auto p = Poly(kSquare, true);
    RasterImage img;
    img.Create(50, 50, 24);
    img.Fill(kWhite);
    SRenderRecord rec;
    rec.bitmap = &img;
    rec.left = 100000;
    rec.top = 100000;
    rec.right = 120000;
    rec.bottom = 120000;
    EXPECT_FALSE(p->DrawInBitmapDC(rec));
    EXPECT_EQ(PaintedBox(img, kWhite).left, INT_MAX);
    RasterImage none;
    rec.bitmap = &none;
    rec.left = rec.top = 0;
    EXPECT_FALSE(p->DrawInBitmapDC(rec));
}

TEST(PathBitmap, GdiRouteGradientThenStroke)
{
    StateGuard guard;
    auto p = Poly({{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}}, true, 0, 400);  // 4-pixel pen
    auto* g = new SGradient;
    g->m_colors = {{0.0, RGB(0, 255, 0), 0}, {100.0, RGB(0, 255, 0), 0}};
    p->SetGradient(g);
    p->m_fillMode = 1;
    RasterImage img;
    img.Create(200, 200, 24);
    img.SetResolution(100, 100);
    img.Fill(kWhite);
    SRenderRecord rec;
    rec.first = 1;
    rec.bitmap = &img;
    rec.right = 20000;
    rec.bottom = 20000;
    ASSERT_TRUE(p->DrawInBitmapDC(rec));
    EXPECT_EQ(img.GetPixelColor(50, 150), RGB(0, 255, 0));  // gradient inside
    EXPECT_EQ(img.GetPixelColor(100, 150), kPen);           // the stroke on the right edge
    EXPECT_EQ(img.GetPixelColor(150, 50), kWhite);
}

TEST(PathSilhouette, FilledOrOutlined)
{
    struct Case {
        bool closed;
        int penStyle, brushStyle;
        bool filled;
    } cases[] = {
        {true, 0, BS_SOLID, true},   {true, 0, BS_HATCHED, true}, {true, 5, BS_HOLLOW, true},
        {true, 0, BS_HOLLOW, false}, {false, 0, BS_SOLID, false},
    };
    for (const Case& c : cases) {
        auto p = Poly({{0, 0}, {5000, 0}, {5000, 20000}, {0, 20000}}, c.closed, c.penStyle, 100, c.brushStyle);
        RasterImage img;
        ASSERT_TRUE(p->RenderToBitmap(&img, RGB(255, 255, 0), 0, 0, 100, 100, 0, 0, 100, 100, 10, 10, 0, nullptr));
        EXPECT_EQ(img.Width(), 100);
        // Stretched to the square inset area whatever the path's proportions.
        EXPECT_EQ(img.GetPixelColor(50, 50) == RGB(255, 255, 0), c.filled) << c.closed << c.penStyle << c.brushStyle;
        EXPECT_EQ(img.GetPixelColor(89, 50), RGB(255, 255, 0));  // the right edge, inset by the margin
        EXPECT_EQ(img.GetPixelColor(95, 50), RGB(0, 0, 0));
    }
}

// ---------------------------------------------------------------------------
// Call orders

TEST(PathDrawing, GradientScreenOrder)
{
    StateGuard guard;
    auto p = Poly(kSquare, true, 0, 100);
    p->SetGradient(new SGradient);
    p->m_fillMode = 1;
    DrawTestView view;
    CRecordingDC dc;
    p->Draw(&view, &dc, 0, 0, 800, 600, R2_COPYPEN);
    std::vector<std::string> order;
    for (const DCCall& c : dc.Calls())
        if (c.name == "SaveDC" || c.name == "BeginPath" || c.name == "EndPath" || c.name == "SelectClipPath" ||
            c.name == "RestoreDC" || c.name == "StrokePath" || c.name == "CloseFigure" || c.name == "Polyline")
            order.push_back(c.name);
    EXPECT_EQ(order, (std::vector<std::string>{"SaveDC", "BeginPath", "Polyline", "EndPath", "SelectClipPath",
                                               "RestoreDC", "BeginPath", "Polyline", "CloseFigure", "EndPath",
                                               "StrokePath"}));
    // The pen and brush made for the call are gone again.
    EXPECT_EQ(p->m_createdPen, nullptr);
    EXPECT_EQ(p->m_savedDcState, 0);
}

TEST(PathDrawing, ExportDividesByTenAndFillsClosedPaths)
{
    StateGuard guard;
    struct Case {
        bool closed;
        int brush;
        const char* figure;
        const char* finish;
    } cases[] = {
        {true, BS_SOLID, "Polygon", "StrokeAndFillPath"},
        {true, BS_HOLLOW, "Polyline", "StrokePath"},
        {false, BS_SOLID, "Polyline", "StrokePath"},
    };
    for (const Case& c : cases) {
        auto p = Poly({{105, 209}, {1000, 200}, {1000, 1000}}, c.closed, 0, 100, c.brush);
        DrawTestView view;
        CRecordingDC dc;
        p->DrawForExport(&view, &dc, 0, 0, 800, 600, R2_COPYPEN);
        const auto figures = dc.CallsNamed(c.figure);
        ASSERT_EQ(figures.size(), 1u) << c.figure;
        EXPECT_EQ(figures[0].args[0], 10);
        EXPECT_EQ(figures[0].args[1], 20);
        EXPECT_EQ(dc.Count(c.finish), 1u) << c.finish;
    }
}

TEST(PathDrawing, CutAnimationBlinksEachShownPoint)
{
    auto p = Poly({{1000, 1000}, {25000, 1000}}, false);  // 2.4 inches: one split point
    DrawTestView view;
    CRecordingDC dc;
    static std::vector<int> waits;
    waits.clear();
    AnimateCut(*p, &view, &dc, [](int ms) { waits.push_back(ms); });
    // Start, split point and end: each drawn twice (not-XOR erases it).
    EXPECT_EQ(dc.Count("Ellipse"), 6u);
    EXPECT_EQ(waits.front(), 300);
    EXPECT_EQ(std::count(waits.begin(), waits.end(), 10), 4);
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
}

}  // namespace draw_test
