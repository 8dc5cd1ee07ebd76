// Segment hit test, segment bounds, node and segment drags with their XOR
// previews drawn into a real image, the drop's repaint area and the end-point
// tests.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "elements/display_settings.h"
#include "path/path.h"
#include "path/path_last_segment.h"
#include "path/tests/test_view.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/raster_image.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace segment_drag_test {

namespace {

using Kinds = std::vector<int>;
using Points = std::vector<CPoint>;

std::unique_ptr<EPath> Make(const Kinds& k, const Points& p, BOOL closed, int penWidth = 0)
{
    auto path = std::unique_ptr<EPath>(MakePath(k, p, closed));
    path->SetPenWidth(penWidth, 0);
    path->SetPenStyle(0, 0);
    path->SetBrushStyle(1, 0);  // hollow: the hit tests look at the outline only
    path->RecalcBounds(1);
    path->m_closed = closed;
    return path;
}

// Device = document / 10, y turned down from 3000.
TestView View() { return TestView(10.0, 0, 3000); }

// Open: line (0,0)-(1000,0), cubic to (2000,0) bulging up, arc about
// (2500,0) down to (3000,0) (clockwise over the top), line to (3000,2000).
const Kinds kMixedKinds{0, 1, 2, 3, 1};
const Points kMixed{{0, 0}, {1000, 0}, {1300, 800}, {1700, 800}, {2000, 0}, {2500, 0}, {1, 0}, {3000, 0}, {3000, 2000}};

TEST(PathSegmentHit, EachKindIsHitOnItsOwnCurve)
{
    TestView view = View();
    auto p = Make(kMixedKinds, kMixed, 0);
    struct Case {
        const char* name;
        CPoint doc;
        BOOL hit;
        int node, point;
    } cases[] = {
        {"line", {500, 20}, 1, 1, 1},
        {"cubic top", {1500, 600}, 1, 2, 2},
        {"cubic chord is not the curve", {1500, 0}, 0, 0, 0},
        {"arc top", {2500, 500}, 1, 3, 5},
        {"arc chord is not the arc", {2500, 0}, 0, 0, 0},
        {"last line", {3000, 1500}, 1, 4, 8},
        {"far off", {500, 1500}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        p->m_curNode = 0;
        p->m_curPoint = 0;
        const CPoint d = view.DocToDev(c.doc.x, c.doc.y);
        EXPECT_EQ(p->HitNodeOrSegment(&view, nullptr, d.x, d.y), c.hit);
        EXPECT_EQ(p->m_curNode, c.node);
        EXPECT_EQ(p->m_curPoint, c.point);
    }
    // Two segments near the click: the lower node wins.
    auto v = Make({0, 1, 1}, {{0, 0}, {1000, 0}, {1000, 20}}, 0);
    const CPoint d = view.DocToDev(1000, 10);
    ASSERT_TRUE(v->HitNodeOrSegment(&view, nullptr, d.x, d.y));
    EXPECT_EQ(v->m_curNode, 1);
    // A quadratic is hit as its curve and the nodes after it keep their points.
    auto q = Make({0, 4, 1}, {{0, 0}, {500, 1000}, {1000, 0}, {1000, 2000}}, 0);
    const CPoint top = view.DocToDev(500, 500), last = view.DocToDev(1000, 1500);
    ASSERT_TRUE(q->HitNodeOrSegment(&view, nullptr, top.x, top.y));
    EXPECT_EQ(q->m_curNode, 1);
    ASSERT_TRUE(q->HitNodeOrSegment(&view, nullptr, last.x, last.y));
    EXPECT_EQ(q->m_curNode, 2);
    EXPECT_EQ(q->m_curPoint, 3);
}

TEST(PathSegmentHit, SegmentBounds)
{
    auto p = Make(kMixedKinds, kMixed, 0, 7);
    EXPECT_EQ(p->GetNodeSegmentBounds(1, 1, 0), CRect(0, 0, 1000, 0));
    EXPECT_EQ(p->GetNodeSegmentBounds(1, 1, 1), CRect(-7, -7, 1007, 7));
    const CRect curve = p->GetNodeSegmentBounds(2, 2, 0);
    EXPECT_EQ(curve.left, 1000);
    EXPECT_EQ(curve.right, 2000);
    EXPECT_NEAR(curve.bottom, 600, 10);  // the curve, not its control points
    const CRect arc = p->GetNodeSegmentBounds(3, 5, 0);
    EXPECT_NEAR(arc.bottom, 500, 10);
    EXPECT_EQ(p->GetNodeSegmentBounds(0, 0, 0), CRect(0, 0, 1, 1));
    EXPECT_EQ(p->GetNodeSegmentBounds(5, 9, 0), CRect(0, 0, 1, 1));
    EXPECT_EQ(p->GetNodeSegmentBounds(9, 0, 1), CRect(-7, -7, 8, 8));
}

TEST(PathNodeSteps, NextAndPreviousWrapOnClosedPathsOnly)
{
    auto open = Make(kMixedKinds, kMixed, 0);
    int n = 2, q = 2;
    EXPECT_EQ(open->GetNodePointRange(n, q), 1);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(q, 5);
    EXPECT_EQ(open->GetPreviousNode(n, q), 1);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(q, 2);
    n = 4;
    q = 8;
    EXPECT_EQ(open->GetNodePointRange(n, q), 0);
    n = 1;
    q = 1;
    EXPECT_EQ(open->GetPreviousNode(n, q), 0);
    auto closed = Make({0, 1, 3}, {{0, 0}, {1000, 0}, {500, 0}, {0, 0}, {0, 0}}, 1);
    n = 1;
    q = 1;
    EXPECT_EQ(closed->GetPreviousNode(n, q), 1);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(q, 2);
    EXPECT_EQ(closed->GetNodePointRange(n, q), 1);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(q, 1);
}

TEST(PathNodeDrag, MovesAndKeepsContoursClosed)
{
    TestView view = View();
    // Closed square: dragging its last node moves point 0 too.
    auto sq = Make({0, 1, 1, 1, 1}, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}, 1);
    sq->m_curNode = 4;
    sq->m_curPoint = 4;
    const CPoint d = view.DocToDev(-200, -100);
    sq->DragNode(&view, d.x, d.y);
    EXPECT_EQ(sq->m_points.front(), CPoint(-200, -100));
    EXPECT_EQ(sq->m_points.back(), CPoint(-200, -100));
    ASSERT_EQ(view.invalidated.size(), 1u);
    EXPECT_TRUE(view.erased.front());
    // The repaint covers the old and the new place, grown by 10 pixels.
    const CRect r = view.invalidated.front();
    EXPECT_LE(r.left, view.DocToDev(-200, 0).x - 10);
    EXPECT_GE(r.right, view.DocToDev(1000, 0).x + 10);

    // A node followed by an arc: the arc starts at the new place and keeps its end.
    auto p = Make(kMixedKinds, kMixed, 0);
    p->m_curNode = 2;
    p->m_curPoint = 2;
    const CPoint to = view.DocToDev(2000, 100);
    p->MoveCurrentNode(&view, to.x, to.y);
    EXPECT_EQ(p->m_points[4], CPoint(2000, 100));
    EXPECT_EQ(p->m_points[7], CPoint(3000, 0));
    const CPoint c = p->m_points[5];
    EXPECT_NEAR(std::hypot(c.x - 2000.0, c.y - 100.0), std::hypot(c.x - 3000.0, c.y - 0.0), 3.0);

    // The last node of an open path changes nothing after it; one node: nothing.
    auto one = Make({0}, {{5, 5}}, 0);
    one->DragNode(&view, 1, 1);
    EXPECT_EQ(one->m_points.front(), CPoint(5, 5));
}

TEST(PathSegmentDrag, LinesCurvesAndArcs)
{
    TestView view = View();
    // Line node 1 of a closed square moved up by 100: points 0, 1 and the last.
    auto sq = Make({0, 1, 1, 1, 1}, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}, 1);
    sq->m_curNode = 1;
    sq->m_curPoint = 1;
    const CPoint a = view.DocToDev(500, 0), b = view.DocToDev(500, 100);
    sq->DragCurrentSegment(&view, a.x, a.y, b.x, b.y);
    EXPECT_EQ(sq->m_points[0], CPoint(0, 100));
    EXPECT_EQ(sq->m_points[1], CPoint(1000, 100));
    EXPECT_EQ(sq->m_points[4], CPoint(0, 100));

    // A cubic dragged from nearer its second control point moves only that one.
    auto p = Make(kMixedKinds, kMixed, 0);
    p->m_curNode = 2;
    p->m_curPoint = 2;
    const CPoint f = view.DocToDev(1650, 800), t = view.DocToDev(1650, 1000);
    p->DragCurrentSegment(&view, f.x, f.y, t.x, t.y);
    EXPECT_EQ(p->m_points[2], CPoint(1300, 800));
    EXPECT_EQ(p->m_points[3], CPoint(1700, 1000));

    // An arc dragged through a collinear point is unchanged; through the top
    // of a higher circle it is refitted.
    p->m_curNode = 3;
    p->m_curPoint = 5;
    const Points before = p->m_points;
    const CPoint on = view.DocToDev(2500, 0);
    p->DragCurrentSegment(&view, on.x, on.y, on.x, on.y);
    EXPECT_EQ(p->m_points, before);
    const CPoint up = view.DocToDev(2500, 250);
    p->DragCurrentSegment(&view, on.x, on.y, up.x, up.y);
    EXPECT_NEAR(p->m_points[5].x, 2500, 2);
    EXPECT_LT(p->m_points[5].y, -100);

    // The drop repaints the segment; a line adds its neighbours.
    TestView v2 = View();
    auto z = Make({0, 1, 1, 1}, {{0, 0}, {1000, 0}, {1000, 1000}, {2000, 1000}}, 0);
    z->m_curNode = 2;
    z->m_curPoint = 2;
    const CPoint g = v2.DocToDev(1000, 500), h = v2.DocToDev(1100, 500);
    z->DropNode(&v2, g.x, g.y, h.x, h.y);
    EXPECT_EQ(z->m_points[1], CPoint(1100, 0));
    EXPECT_EQ(z->m_points[2], CPoint(1100, 1000));
    ASSERT_EQ(v2.invalidated.size(), 1u);
    CRect area = v2.invalidated.front();
    area.NormalizeRect();
    EXPECT_LE(area.left, v2.DocToDev(0, 0).x - 10);
    EXPECT_GE(area.right, v2.DocToDev(2000, 0).x + 10);
}

TEST(PathEndPoints, NearAndInRect)
{
    TestView view(1.0, 0, 1000);
    auto p = Make({0, 1}, {{100, 100}, {400, 300}}, 0);
    EXPECT_TRUE(p->IsNearEndPoint(&view, 410, 310));
    EXPECT_FALSE(p->IsNearEndPoint(&view, 411, 300));
    EXPECT_FALSE(p->IsNearEndPoint(&view, 400, 311));
    EXPECT_TRUE(p->IsNearStartPoint(&view, 90, 110));
    EXPECT_FALSE(p->IsNearStartPoint(&view, 400, 300));
    // Start (100,100) is device (100,900); end (400,300) device (400,700).
    EXPECT_TRUE(p->StartPointInRect(&view, CRect(150, 950, 50, 850)));  // given right to left
    EXPECT_FALSE(p->StartPointInRect(&view, CRect(50, 850, 100, 950)));  // on the right edge
    EXPECT_TRUE(p->EndPointInRect(&view, CRect(400, 700, 401, 701)));
    EXPECT_FALSE(p->EndPointInRect(&view, CRect(0, 0, 10, 10)));
    EXPECT_EQ(p->GetStartPoint(), CPoint(100, 100));
}

// ---------------------------------------------------------------------------
// XOR previews on a real image

std::vector<COLORREF> Pixels(const RasterImage& img)
{
    std::vector<COLORREF> out;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            out.push_back(img.GetPixelColor(x, y));
    return out;
}

RasterImage Noise()
{
    RasterImage img;
    img.Create(360, 320, 24);
    std::mt19937 rng(7);
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            img.SetPixelColor(x, y, RGB(rng() & 255, rng() & 255, rng() & 255));
    return img;
}

// Draws the preview n times on a noise picture; the pixels afterwards.
template <typename Draw>
std::vector<COLORREF> AfterDrawing(int times, Draw&& draw)
{
    RasterImage img = Noise();
    {
        CImageDC dc(img);
        for (int i = 0; i < times; ++i)
            draw(&dc);
        dc.Release();
    }
    return Pixels(img);
}

TEST(PathPreviews, DrawnTwiceRestoreEveryPixel)
{
    const std::vector<COLORREF> original = Pixels(Noise());
    const bool savedWire = WireframeMode;
    struct Preview {
        const char* name;
        int penStyle;
        std::function<void(EPath&, TestView&, CDC*)> draw;
    } previews[] = {
        {"node drag", 0, [](EPath& p, TestView& v, CDC* dc) {
             p.m_curNode = 2;
             p.m_curPoint = 2;
             const CPoint to = v.DocToDev(2100, 400);
             p.DragNodePreview(&v, dc, to.x, to.y);
         }},
        {"line drag with neighbours", 0, [](EPath& p, TestView& v, CDC* dc) {
             p.m_curNode = 4;
             p.m_curPoint = 8;
             const CPoint a = v.DocToDev(3000, 1000), b = v.DocToDev(2800, 1100);
             p.DrawNodeDrag(&v, dc, a.x, a.y, b.x, b.y);
         }},
        {"arc drag", 0, [](EPath& p, TestView& v, CDC* dc) {
             p.m_curNode = 3;
             p.m_curPoint = 5;
             const CPoint a = v.DocToDev(2500, 500), b = v.DocToDev(2500, 900);
             p.DrawNodeDrag(&v, dc, a.x, a.y, b.x, b.y);
         }},
        {"segment hit highlight", 0, [](EPath& p, TestView& v, CDC* dc) {
             const CPoint at = v.DocToDev(1500, 600);
             p.HitNodeOrSegment(&v, dc, at.x, at.y);
         }},
        {"no pen shows a thin outline", 5, [](EPath& p, TestView& v, CDC* dc) {
             p.m_curNode = 1;
             p.m_curPoint = 1;
             p.DrawCurrentNodeSegments(&v, dc, R2_NOTXORPEN);
         }},
    };
    for (auto& pv : previews) {
        SCOPED_TRACE(pv.name);
        TestView view = View();
        auto p = Make(kMixedKinds, kMixed, 0, 30);
        p->SetPenStyle(pv.penStyle, 0);
        p->Select(1);
        const Points before = p->m_points;
        const auto once = AfterDrawing(1, [&](CDC* dc) { pv.draw(*p, view, dc); });
        EXPECT_NE(once, original) << "the preview drew nothing";
        const auto twice = AfterDrawing(2, [&](CDC* dc) { pv.draw(*p, view, dc); });
        EXPECT_EQ(twice, original);
        if (std::string(pv.name) != "segment hit highlight") {
            EXPECT_EQ(p->m_points, before);
        }
        EXPECT_EQ(p->GetPenStyle(), pv.penStyle);
        EXPECT_EQ(WireframeMode, savedWire);
    }
}

// The path tools' band: the last node's segment with its marker, whatever
// its kind (a quadratic owns two points, a cubic or an arc three), stroked
// from its end (the pointer's place), drawn twice restoring every pixel.
TEST(PathPreviews, LastSegmentOfEachKindIsTheNodeSegmentWithItsMarker)
{
    const std::vector<COLORREF> original = Pixels(Noise());
    struct Case {
        const char* name;
        Kinds kinds;
        Points points;
        int firstPoint;  // of the last node
    } cases[] = {
        {"line", {0, 1, 1}, {{200, 200}, {1200, 200}, {1200, 1500}}, 2},
        {"cubic", {0, 1, 2}, {{200, 200}, {1200, 200}, {1500, 1500}, {2200, 1500}, {2500, 200}}, 2},
        {"arc", {0, 1, 3}, {{200, 200}, {1200, 200}, {1700, 200}, {1, 0}, {2200, 200}}, 2},
        {"quadratic", {0, 1, 4}, {{200, 200}, {1200, 200}, {1800, 1800}, {2400, 200}}, 2},
        {"a lone move", {0}, {{1500, 1500}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestView view = View();
        auto p = Make(c.kinds, c.points, 0, 30);
        p->Select(1);
        const int last = static_cast<int>(c.kinds.size()) - 1;
        const auto once = AfterDrawing(1, [&](CDC* dc) { DrawLastSegment(*p, &view, dc, R2_NOTXORPEN); });
        EXPECT_NE(once, original) << "the band drew nothing";
        const auto segment =
            AfterDrawing(1, [&](CDC* dc) { p->DrawNodeSegment(&view, dc, last, c.firstPoint, R2_NOTXORPEN, 1, true); });
        EXPECT_EQ(once, segment);
        const auto twice = AfterDrawing(2, [&](CDC* dc) { DrawLastSegment(*p, &view, dc, R2_NOTXORPEN); });
        EXPECT_EQ(twice, original);
    }
    // Nothing to draw: no nodes, or fewer points than the last node owns.
    TestView view = View();
    EPath empty;
    EXPECT_EQ(AfterDrawing(1, [&](CDC* dc) { DrawLastSegment(empty, &view, dc, R2_NOTXORPEN); }), original);
    EPath shortOfPoints;
    shortOfPoints.m_kinds = {0, 2};
    shortOfPoints.m_points = {{0, 0}, {10, 10}};
    EXPECT_EQ(AfterDrawing(1, [&](CDC* dc) { DrawLastSegment(shortOfPoints, &view, dc, R2_NOTXORPEN); }), original);
}

TEST(PathPreviews, SegmentBeyondTheCoordinateLimitIsStillDrawn)
{
    // Far origin: the segment's start lies beyond the view's limit.
    TestView view(1.0, 0, 200, 200.0);
    auto p = Make({0, 1}, {{-5000, 100}, {200, 100}}, 0, 0);
    const auto once = AfterDrawing(1, [&](CDC* dc) { p->DrawNodeSegment(&view, dc, 1, 1, R2_NOTXORPEN, 0); });
    EXPECT_NE(once, Pixels(Noise()));
}

}  // namespace

}  // namespace segment_drag_test
