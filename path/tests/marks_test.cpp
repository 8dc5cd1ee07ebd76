// Direction marks (start circle and arrow), the open ends' circles, and the
// node tool's drag of the selected nodes with its XOR feedback, all drawn
// into real images.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "elements/display_settings.h"
#include "path/path.h"
#include "path/tests/test_view.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/raster_image.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace marks_test {

namespace {

using Kinds = std::vector<int>;
using Points = std::vector<CPoint>;

constexpr int kW = 300, kH = 200;

// Device = (document + 1000) / 10 across, (1000 - document) / 10 down.
TestView View()
{
    TestView v(10.0, -1000, 1000);
    v.client = CSize(kW, kH);
    return v;
}

std::unique_ptr<EPath> Make(const Kinds& k, const Points& p, BOOL closed = 0)
{
    auto path = std::unique_ptr<EPath>(MakePath(k, p, closed));
    path->RecalcBounds(0);
    path->m_closed = closed;
    return path;
}

struct Directions {
    bool saved = ShowDirections;
    explicit Directions(bool on) { ShowDirections = on; }
    ~Directions() { ShowDirections = saved; }
};

// Draws with a black one-pixel pen and no brush on a white image.
RasterImage Drawn(const std::function<void(CDC*)>& draw)
{
    RasterImage img;
    img.Create(kW, kH, 24);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) img.SetPixelColor(x, y, RGB(255, 255, 255));
    {
        CImageDC dc(img);
        CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
        CPen* oldPen = dc.SelectObject(&pen);
        dc.SelectStockObject(NULL_BRUSH);
        draw(&dc);
        dc.SelectObject(oldPen);
        dc.Release();
    }
    return img;
}

int InkCount(const RasterImage& img)
{
    int n = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) n += img.GetPixelColor(x, y) != RGB(255, 255, 255);
    return n;
}

// Ink within r pixels of the device point.
bool InkNear(const RasterImage& img, CPoint p, int r = 1)
{
    for (int y = p.y - r; y <= p.y + r; ++y)
        for (int x = p.x - r; x <= p.x + r; ++x)
            if (x >= 0 && y >= 0 && x < kW && y < kH && img.GetPixelColor(x, y) != RGB(255, 255, 255)) return true;
    return false;
}

CPoint Dev(const TestView& v, int x, int y) { return v.DocToDev(x, y); }

TEST(PathDirectionMarks, ArrowPointsAlongTheFirstSegmentOfEachKind)
{
    Directions on(true);
    TestView view = View();
    // The arrow's tip at the middle of the first segment, its two strokes
    // starting 5 pixels (50 units) behind it, 5 pixels either side.
    struct Case {
        const char* name;
        Kinds kinds;
        Points points;
        CPoint tip, behind;  // document points: the tip and where the strokes start
    } cases[] = {
        {"line", {0, 1, 1}, {{0, 0}, {1000, 0}, {1000, 500}}, {500, 0}, {450, 0}},
        {"line running left", {0, 1}, {{1000, 0}, {0, 0}}, {500, 0}, {550, 0}},
        {"line running up", {0, 1}, {{0, -500}, {0, 500}}, {0, 0}, {0, -50}},
        {"short line: strokes behind its start", {0, 1}, {{0, 0}, {40, 0}}, {20, 0}, {-30, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = Make(c.kinds, c.points);
        const RasterImage img = Drawn([&](CDC* dc) { p->DrawDirectionMarks(&view, dc); });
        const CPoint start = Dev(view, c.points[0].x, c.points[0].y);
        EXPECT_TRUE(InkNear(img, start + CPoint(2, 0), 1)) << "start circle";
        EXPECT_TRUE(InkNear(img, Dev(view, c.tip.x, c.tip.y), 1)) << "tip";
        // The strokes' far ends: behind the tip, one on each side.
        const double dx = c.tip.x - c.behind.x, dy = c.tip.y - c.behind.y;
        const double len = std::hypot(dx, dy);
        const int nx = static_cast<int>(std::lround(-dy / len * 50)), ny = static_cast<int>(std::lround(dx / len * 50));
        EXPECT_TRUE(InkNear(img, Dev(view, c.behind.x + nx, c.behind.y + ny), 1)) << "left stroke";
        EXPECT_TRUE(InkNear(img, Dev(view, c.behind.x - nx, c.behind.y - ny), 1)) << "right stroke";
        // Not an arrow the other way round.
        const int ax = c.tip.x + (c.tip.x - c.behind.x), ay = c.tip.y + (c.tip.y - c.behind.y);
        EXPECT_FALSE(InkNear(img, Dev(view, ax + nx, ay + ny), 1)) << "reversed arrow";
    }

    // Curves: the arrow sits on the curve, past the start circle.
    struct Curve {
        const char* name;
        Kinds kinds;
        Points points;
        CPoint onCurve;  // a document point near the arrow's tip
    } curves[] = {
        // The cubic's point at t = 5/9 .. 6/9 lies near (560, 440).
        {"cubic", {0, 2}, {{0, 0}, {0, 600}, {1000, 600}, {1000, 0}}, {611, 429}},
        // Half circle over the top about (500, 0) clockwise: middle at (500, 500).
        {"arc", {0, 3}, {{0, 0}, {500, 0}, {1, 0}, {1000, 0}}, {540, 498}},
        {"quadratic as its cubic", {0, 4}, {{0, 0}, {500, 900}, {1000, 0}}, {611, 429}},
    };
    for (const auto& c : curves) {
        SCOPED_TRACE(c.name);
        auto p = Make(c.kinds, c.points);
        const RasterImage img = Drawn([&](CDC* dc) { p->DrawDirectionMarks(&view, dc); });
        EXPECT_TRUE(InkNear(img, Dev(view, 0, 0) + CPoint(2, 0), 1)) << "start circle";
        EXPECT_TRUE(InkNear(img, Dev(view, c.onCurve.x, c.onCurve.y), 6)) << "arrow on the curve";
        EXPECT_GT(InkCount(img), 12);
    }
}

TEST(PathDirectionMarks, ReversingMovesTheCircleAndFlipsTheArrow)
{
    Directions on(true);
    TestView view = View();
    auto p = Make({0, 1}, {{0, 0}, {1000, 0}});
    const RasterImage before = Drawn([&](CDC* dc) { p->DrawDirectionMarks(&view, dc); });
    p->Reverse();
    const RasterImage after = Drawn([&](CDC* dc) { p->DrawDirectionMarks(&view, dc); });
    EXPECT_TRUE(InkNear(before, Dev(view, 0, 0) + CPoint(-2, 0), 0));
    EXPECT_FALSE(InkNear(after, Dev(view, 0, 0) + CPoint(-2, 0), 0));
    EXPECT_TRUE(InkNear(after, Dev(view, 1000, 0) + CPoint(2, 0), 1));
    EXPECT_TRUE(InkNear(before, Dev(view, 450, 50), 1));
    EXPECT_FALSE(InkNear(before, Dev(view, 550, 50), 1));
    EXPECT_TRUE(InkNear(after, Dev(view, 550, 50), 1));
    EXPECT_FALSE(InkNear(after, Dev(view, 450, 50), 1));
}

TEST(PathDirectionMarks, NothingWhenOffOrOffScreen)
{
    TestView view = View();
    struct Case {
        const char* name;
        bool shown;
        Kinds kinds;
        Points points;
    } cases[] = {
        {"display off", false, {0, 1}, {{0, 0}, {1000, 0}}},
        // The start lies left of the view; the segment crosses it.
        {"start off screen", true, {0, 1}, {{-5000, 0}, {1000, 0}}},
        {"start just off the bottom", true, {0, 1}, {{0, -1030}, {0, 500}}},
        {"single point", true, {0}, {{0, 0}}},
        {"malformed: arc without its points", true, {0, 3}, {{0, 0}, {500, 0}}},
        {"malformed: cubic without its points", true, {0, 2}, {{0, 0}, {500, 0}, {600, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Directions on(c.shown);
        auto p = std::unique_ptr<EPath>(MakePath(c.kinds, c.points, 0));
        const RasterImage img = Drawn([&](CDC* dc) { p->DrawDirectionMarks(&view, dc); });
        if (std::string(c.name).rfind("malformed", 0) == 0) {
            EXPECT_LE(InkCount(img), 20) << "at most the start circle";
        } else {
            EXPECT_EQ(InkCount(img), 0);
        }
    }
}

TEST(PathOpenEnds, FiveAndThreePixelCircles)
{
    TestView view = View();
    struct Case {
        const char* name;
        Points points;
        bool endCircle;
        int result;
    } cases[] = {
        {"open", {{0, 0}, {1000, 0}, {1000, 500}}, true, 1},
        {"last point on the first", {{0, 0}, {1000, 0}, {1000, 500}, {0, 0}}, false, 1},
        {"only the end visible", {{-8000, 0}, {1000, 0}}, true, 1},
        {"both ends off the view", {{-8000, 0}, {8000, 0}}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Kinds kinds(c.points.size(), kNodeLine);
        kinds[0] = kNodeMove;
        auto p = Make(kinds, c.points);
        int result = -1;
        const RasterImage img = Drawn([&](CDC* dc) { result = p->DrawOpenEnds(&view, dc); });
        EXPECT_EQ(result != 0, c.result != 0);
        const CPoint f = Dev(view, c.points.front().x, c.points.front().y);
        const CPoint l = Dev(view, c.points.back().x, c.points.back().y);
        if (c.result) {
            const bool visible = f.x >= 0;
            EXPECT_EQ(InkNear(img, f + CPoint(0, -5), 1), visible) << "5 px circle at the start";
            EXPECT_FALSE(InkNear(img, f + CPoint(0, -3), 0)) << "no smaller circle inside it";
        } else {
            EXPECT_EQ(InkCount(img), 0);
        }
        if (c.endCircle) {
            EXPECT_TRUE(InkNear(img, l + CPoint(0, -3), 1)) << "3 px circle at the end";
            EXPECT_FALSE(InkNear(img, l + CPoint(0, -6), 0));
        }
    }
}

// ---------------------------------------------------------------------------
// Dragging the selected nodes

RasterImage Noise()
{
    RasterImage img;
    img.Create(kW, kH, 24);
    std::mt19937 rng(11);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) img.SetPixelColor(x, y, RGB(rng() & 255, rng() & 255, rng() & 255));
    return img;
}

std::vector<COLORREF> Pixels(const RasterImage& img)
{
    std::vector<COLORREF> out;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) out.push_back(img.GetPixelColor(x, y));
    return out;
}

void Select(EPath& p, const std::vector<std::pair<int, int>>& nodePoints)
{
    p.m_selNodes.clear();
    p.m_selPoints.clear();
    for (auto [n, pt] : nodePoints) {
        p.m_selNodes.push_back(n);
        p.m_selPoints.push_back(pt);
    }
}

// Open: line (0,0)-(1000,0), cubic to (2000,0), arc about (2500,0) to
// (3000,0), line up to (3000,800).  Node/end point: 1/1, 2/4, 3/7, 4/8.
const Kinds kKinds{0, 1, 2, 3, 1};
const Points kPoints{{0, 0}, {1000, 0}, {1300, 600}, {1700, 600}, {2000, 0}, {2500, 0}, {1, 0}, {3000, 0}, {3000, 800}};

TEST(PathNodeEdit, MovesTheSelectedNodesAndTheirCurves)
{
    TestView view = View();
    // 20 pixels right and 10 down: (200, -100) in document units.
    const CPoint d(200, -100);
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> selection;
        BOOL closed;
        std::vector<int> moved;  // point indexes that travel by the offset
    } cases[] = {
        {"line end", {{1, 1}}, 0, {1}},
        {"cubic end only: controls stay", {{2, 4}}, 0, {4}},
        {"both ends of the cubic: it travels whole", {{1, 1}, {2, 4}}, 0, {1, 2, 3, 4}},
        {"both ends of the arc: its centre travels", {{2, 4}, {3, 7}}, 0, {4, 5, 7}},
        {"first point", {{0, 0}}, 0, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = Make(kKinds, kPoints, c.closed);
        Select(*p, c.selection);
        const Points before = p->m_points;
        p->DrawNodeEdit(&view, 20, 10, nullptr, FALSE);
        for (int i = 0; i < static_cast<int>(before.size()); ++i) {
            const bool moves = std::find(c.moved.begin(), c.moved.end(), i) != c.moved.end();
            if (moves) {
                EXPECT_EQ(p->m_points[i], before[i] + d) << "point " << i;
            } else if (i != 5) {  // an arc's centre may be refitted
                EXPECT_EQ(p->m_points[i], before[i]) << "point " << i;
            }
        }
    }

    // An arc with one moved end is refitted: its new end lies on its circle.
    for (auto sel : {std::pair<int, int>{3, 7}, std::pair<int, int>{2, 4}}) {
        SCOPED_TRACE(sel.first == 3 ? "arc end moved" : "arc start moved");
        auto p = Make(kKinds, kPoints);
        Select(*p, {sel});
        p->DrawNodeEdit(&view, 20, 10, nullptr, FALSE);
        const CPoint c = p->m_points[5], s = p->m_points[4], e = p->m_points[7];
        EXPECT_NE(c, CPoint(2500, 0)) << "refitted";
        EXPECT_NEAR(std::hypot(s.x - c.x, s.y - c.y), std::hypot(e.x - c.x, e.y - c.y), 3.0);
    }

    // A closed outline: its last node's end carries the first point along.
    auto square = Make({0, 1, 1, 1, 1}, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}, 1);
    Select(*square, {{4, 4}});
    square->DrawNodeEdit(&view, 20, 10, nullptr, FALSE);
    EXPECT_EQ(square->m_points[4], CPoint(200, -100));
    EXPECT_EQ(square->m_points[0], CPoint(200, -100));
    // Start and last node both selected (a rectangle round the corner picks
    // both): the corner moves once; the start alone takes the last point along.
    for (auto sel : {std::vector<std::pair<int, int>>{{0, 0}, {4, 4}}, std::vector<std::pair<int, int>>{{4, 4}, {0, 0}},
                     std::vector<std::pair<int, int>>{{0, 0}}}) {
        SCOPED_TRACE(sel.size());
        auto sq = Make({0, 1, 1, 1, 1}, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}, 1);
        Select(*sq, sel);
        sq->DrawNodeEdit(&view, 20, 10, nullptr, FALSE);
        EXPECT_EQ(sq->m_points[0], CPoint(200, -100));
        EXPECT_EQ(sq->m_points[4], CPoint(200, -100));
        EXPECT_EQ(sq->m_points[1], CPoint(1000, 0));
    }
    // The erase-only call moves nothing; no selection, nothing.
    const Points kept = square->m_points;
    square->DrawNodeEdit(&view, 20, 10, nullptr, TRUE);
    EXPECT_EQ(square->m_points, kept);
    Select(*square, {});
    square->DrawNodeEdit(&view, 20, 10, nullptr, FALSE);
    EXPECT_EQ(square->m_points, kept);
}

TEST(PathNodeEdit, FeedbackDrawnBeforeAndAfterRestoresEveryPixel)
{
    const std::vector<COLORREF> original = Pixels(Noise());
    const std::vector<std::vector<std::pair<int, int>>> selections = {
        {{1, 1}}, {{1, 1}, {2, 4}}, {{2, 4}, {3, 7}}, {{0, 0}}, {{4, 8}}, {{3, 7}, {1, 1}},
    };
    for (const auto& sel : selections) {
        SCOPED_TRACE(testing::Message() << sel.size() << " entries from node " << sel.front().first);
        TestView view(20.0, -1000, 1000);  // the whole path on the image
        auto p = Make(kKinds, kPoints);
        p->SetPenWidth(30, 0);
        Select(*p, sel);
        RasterImage img = Noise();
        {
            CImageDC dc(img);
            p->DrawNodeEdit(&view, 0, 0, &dc, TRUE);  // the feedback appears
            dc.Release();
        }
        EXPECT_NE(Pixels(img), original) << "the feedback drew nothing";
        {
            CImageDC dc(img);
            p->DrawNodeEdit(&view, 12, -7, &dc, FALSE);  // moves: erased and redrawn
            dc.Release();
        }
        EXPECT_NE(Pixels(img), original) << "the moved feedback shows";
        {
            CImageDC dc(img);
            p->DrawNodeEdit(&view, 0, 0, &dc, TRUE);  // gone
            dc.Release();
        }
        EXPECT_EQ(Pixels(img), original);
        EXPECT_NE(p->m_points, kPoints) << "the nodes moved";
    }
}

TEST(PathNodeEdit, SelectionHelpers)
{
    auto p = Make(kKinds, kPoints);
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> selection;
        BOOL closed;
        int k;
        int before, after;
    } cases[] = {
        {"line then cubic", {{1, 1}, {2, 4}}, 0, 0, 0, 1},
        {"line then cubic, second entry", {{1, 1}, {2, 4}}, 0, 1, 1, 0},
        {"cubic then arc", {{2, 4}, {3, 7}}, 0, 0, 0, 1},
        {"start then line", {{0, 0}, {1, 1}}, 0, 0, 0, 1},
        {"not neighbours", {{1, 1}, {3, 7}}, 0, 0, 0, 0},
        {"order reversed", {{2, 4}, {1, 1}}, 0, 0, 1, 0},
        {"out of range", {{1, 1}}, 0, 3, 0, 0},
        {"last before first on a closed path", {{4, 8}, {0, 0}}, 1, 1, 1, 0},
        {"the same on an open path", {{4, 8}, {0, 0}}, 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        p->m_closed = c.closed;
        Select(*p, c.selection);
        EXPECT_EQ(p->IsSelectedSegmentBefore(c.k), c.before);
        EXPECT_EQ(p->IsSelectedSegmentAfter(c.k), c.after);
    }
    // A quadratic's end lies two points on.
    auto q = Make({0, 4, 1}, {{0, 0}, {500, 900}, {1000, 0}, {1000, 500}});
    Select(*q, {{0, 0}, {1, 2}, {2, 3}});
    EXPECT_EQ(q->IsSelectedSegmentAfter(0), 1);
    EXPECT_EQ(q->IsSelectedSegmentAfter(1), 1);
}

TEST(PathNodeEdit, NodeBoundsAndTheConversionsNoToolCalls)
{
    auto p = Make(kKinds, kPoints);
    CRect r;
    p->GetNodeBounds(&r, 1, 1);
    EXPECT_EQ(r, CRect(0, 0, 1000, 0));
    p->GetNodeBounds(&r, 3, 5);
    EXPECT_EQ(r.left, 2000);
    EXPECT_EQ(r.right, 3000);
    EXPECT_NEAR(std::max(r.top, r.bottom), 500, 10);  // the arc's top, not its centre
    p->GetNodeBounds(&r, 2, 2);
    EXPECT_NEAR(std::max(r.top, r.bottom), 450, 10);  // the curve, not its controls
    EXPECT_LE(r.top, r.bottom);

    TestView view(1.0, 0, 1000);
    struct Case {
        const char* name;
        int (EPath::*op)(ElemView*, int, int);
        CPoint at;      // document point of the click
        int result;
        Kinds kinds;    // the kinds afterwards
    } cases[] = {
        {"line to cubic", &EPath::LineToBezierAt, {500, 0}, 1, {0, 2, 2, 3, 1}},
        {"line to cubic refuses a cubic", &EPath::LineToBezierAt, {1500, 450}, 0, kKinds},
        {"cubic to line", &EPath::BezierToLineAt, {1500, 450}, 1, {0, 1, 1, 3, 1}},
        {"cubic to line refuses an arc", &EPath::BezierToLineAt, {2500, 500}, 0, kKinds},
        {"arc to cubic", &EPath::ArcToBezierAt, {2500, 500}, 1, {0, 1, 2, 2, 1}},
        {"arc to cubic refuses a line", &EPath::ArcToBezierAt, {500, 0}, 0, kKinds},
        {"miss", &EPath::ArcToBezierAt, {500, 700}, 0, kKinds},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = Make(kKinds, kPoints);
        e->SetBrushStyle(1, 0);
        const CPoint d = view.DocToDev(c.at.x, c.at.y);
        EXPECT_EQ((e.get()->*c.op)(&view, d.x, d.y), c.result);
        EXPECT_EQ(e->m_kinds, c.kinds);
        EXPECT_EQ(e->m_points.back(), kPoints.back()) << "the end stays";
    }
}

}  // namespace

}  // namespace marks_test
