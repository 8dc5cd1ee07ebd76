// Element hit tests, node and segment hit tests, node selection and the
// trimming of ends at selected nodes.

#include <gtest/gtest.h>

#include "elements/display_settings.h"
#include "path/path.h"
#include "path/path_settings.h"
#include "path/tests/test_view.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/recording_dc.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace hit_test {

namespace {

using Kinds = std::vector<int>;
using Points = std::vector<CPoint>;

// Holds the values of the two globals from its construction and writes them back in the
// destructor, so a test may change them freely. The restore also happens when a failing ASSERT
// leaves the test body early; otherwise later tests would run with a changed tolerance or drawing
// mode.
struct ToleranceGuard {
    unsigned char saved = ToleranceMovePoint;
    bool wire = WireframeMode;
    ~ToleranceGuard()
    {
        ToleranceMovePoint = saved;
        WireframeMode = wire;
    }
};

// Square (100,100)-(300,300), closed, counter-clockwise.  With the view below
// its device corners are (100,900), (300,900), (300,700), (100,700).
std::unique_ptr<EPath> Square()
{
    auto p = std::make_unique<EPath>();
    // The fifth point repeats the first, so nodes 0 and 4 fall on the same pixel. Several tests
    // below rest on this to show which of the two is reported.
    p->SetGeometry({0, 1, 1, 1, 1}, {{100, 100}, {300, 100}, {300, 300}, {100, 300}, {100, 100}});
    p->m_closed = 1;
    p->RecalcBounds(1);
    p->SetPenWidth(0, 0);
    p->SetPenStyle(0, 0);
    return p;
}

// One mouse position against a fresh square. The node and point columns are compared only when hit
// is set, so the zeros in the miss rows carry no meaning.
struct NodeHitCase {
    const char* name;
    unsigned char tolerance;
    int x, y;
    BOOL hit;
    int node, point;
};

// The rows fit a reach of T/2 pixels but no less than 5: T = 3 and T = 10 both accept 5 and refuse
// 6, while T = 20 accepts 10. With T = 30 the reach would be 15 and the mouse at x = 88 is only 12
// away, yet it misses because the grown bounds start at x = 90.
TEST(PathNodeHit, HitNodeTolerancesAndClosingNodeWins)
{
    ToleranceGuard guard;
    TestView view(1.0, 0, 1000);
    const NodeHitCase cases[] = {
        {"first corner: the closing node wins", 3, 100, 900, 1, 4, 4},
        {"5 px away in x and y", 3, 105, 895, 1, 4, 4},
        {"6 px away in x", 3, 106, 900, 0, 0, 0},
        {"third corner", 3, 297, 703, 1, 2, 2},
        {"T = 10 still uses 5", 10, 106, 900, 0, 0, 0},
        {"T = 20 uses 10", 20, 110, 890, 1, 4, 4},
        // Within T/2 = 15 of a node but outside the bounds grown by 10 pixels.
        {"outside the screen bounds", 30, 88, 900, 0, 0, 0},
        {"middle of an edge", 3, 200, 900, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = Square();
        ToleranceMovePoint = c.tolerance;
        // Starting from -1 makes a miss visible: the current node must still be -1 afterwards, so
        // HitNode may not write it unless it found something.
        p->m_curNode = p->m_curPoint = -1;
        EXPECT_EQ(p->HitNode(&view, c.x, c.y, 0), c.hit);
        if (c.hit) {
            EXPECT_EQ(p->m_curNode, c.node);
            EXPECT_EQ(p->m_curPoint, c.point);
        } else {
            EXPECT_EQ(p->m_curNode, -1);
        }
    }
}

TEST(PathNodeHit, LockedPathIsNeverHit)
{
    TestView view(1.0, 0, 1000);
    auto p = Square();
    p->SetLocked(1);
    EXPECT_EQ(p->HitNode(&view, 100, 900, 0), 0);
    EXPECT_EQ(p->NodeOperation(&view, 200, 900, CRect(0, 0, 0, 0)), 0);
    EXPECT_EQ(p->HitTest(&view, 200, 900, 0), 0);
    // The selection is written straight into the two parallel arrays, and node 2 lies exactly at
    // the tested pixel (300,700). The misses that follow therefore come from the lock alone. After
    // unlocking, the same entries count again, so a lock hides a selection without clearing it.
    p->m_selPoints = {2};
    p->m_selNodes = {2};
    EXPECT_EQ(p->HitNodeHandle(&view, 300, 700, 0), 0);
    EXPECT_EQ(p->HasSelectedNodes(), 0);
    p->SetLocked(0);
    EXPECT_EQ(p->HasSelectedNodes(), 1);
}

TEST(PathNodeHit, NodeWalkSkipsTheQuadraticsTwoPoints)
{
    TestView view(1.0, 0, 1000);
    EPath p;
    // The kinds take 1, 2, 1 and 3 points, seven in all, so the nodes start at point indices 0, 1,
    // 3 and 4. A walk that counted one point for the quadratic would put both later nodes one
    // index too low.
    p.SetGeometry({0, 4, 1, 2}, {{0, 0}, {50, 100}, {100, 0}, {200, 0}, {250, 50}, {300, 50}, {400, 0}});
    p.RecalcBounds(0);
    struct Case {
        CPoint doc;
        int node, point;
    } cases[] = {{{100, 0}, 1, 1}, {{200, 0}, 2, 3}, {{400, 0}, 3, 4}, {{0, 0}, 0, 0}};
    for (const auto& c : cases) {
        const CPoint d = view.DocToDev(c.doc.x, c.doc.y);
        ASSERT_EQ(p.HitNode(&view, d.x, d.y, 0), 1) << c.doc.x;
        // The mouse is on the node's end point, but m_curPoint gets the index of the node's first
        // point. For the quadratic the end is point 2 and the result 1; for the cubic the end is
        // point 6 and the result 4.
        EXPECT_EQ(p.m_curNode, c.node);
        EXPECT_EQ(p.m_curPoint, c.point);
    }
    // Selection stores the end point of a node, unlike m_curPoint: the quadratic is entered as
    // point 2 with node 1, the line as point 3 with node 2. Code that mixes the two indices would
    // move a control point instead of the node.
    p.SelectNodesInRect(&view, CRect(95, 990, 205, 1010), 0);
    EXPECT_EQ(p.m_selPoints, std::vector<int>({2, 3}));
    EXPECT_EQ(p.m_selNodes, std::vector<int>({1, 2}));
}

struct RectCase {
    const char* name;
    CRect rect;
    BOOL hit;
    int node;
};

// The rectangle may come with its corners in either order, and when several nodes lie inside, the
// last one in path order is reported. A rectangle without width finds nothing, even though x = 300
// passes straight through the third corner.
TEST(PathNodeHit, FindNodeInRect)
{
    TestView view(1.0, 0, 1000);
    const RectCase cases[] = {
        {"third corner", CRect(290, 690, 310, 710), 1, 2},
        {"reversed rectangle", CRect(310, 710, 290, 690), 1, 2},
        {"first corner: last node wins", CRect(90, 890, 110, 910), 1, 4},
        {"whole square: last node", CRect(0, 0, 1000, 1000), 1, 4},
        {"inside the square but no node", CRect(150, 750, 250, 850), 0, 0},
        {"far away", CRect(5000, 5000, 5100, 5100), 0, 0},
        {"zero width never meets", CRect(300, 690, 300, 710), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = Square();
        p->m_curNode = -1;
        EXPECT_EQ(p->FindNodeInRect(&view, c.rect), c.hit);
        if (c.hit) {
            EXPECT_EQ(p->m_curNode, c.node);
        }
        // Nothing is selected.
        EXPECT_TRUE(p->m_selPoints.empty());
    }
}

TEST(PathSegmentHit, ToleranceFollowsThePenAndTheDisplay)
{
    ToleranceGuard guard;
    ToleranceMovePoint = 3;
    WireframeMode = false;
    TestView view(10.0, 0, 0);
    auto p = Square();
    // At ten units a pixel the rows fit the move tolerance of 3 plus the pen's width in pixels,
    // counted as at least 1: pen 20 gives 3 + 2 = 5, pen 100 gives 3 + 10 = 13, pens 0 and 5 give
    // 3 + 1 = 4. Wireframe leaves the pen out, so 3 remains.
    struct Case {
        int pen;
        bool wire;
        int tolerance;
    } cases[] = {{0, false, 4}, {5, false, 4}, {20, false, 5}, {100, false, 13}, {100, true, 3}};
    for (const auto& c : cases) {
        p->SetPenWidth(c.pen, 0);
        WireframeMode = c.wire;
        EXPECT_EQ(p->GetSegmentHitTolerance(&view), c.tolerance) << c.pen << " " << c.wire;
    }
}

// A view that offers only the element view's conversions.
class PlainView : public ElemView {
public:
    // Ten units make one pixel and y is flipped, the same scale as the TestView of the previous
    // test, so the tolerances can be compared directly.
    CPoint DocToDev(int x, int y) const override { return CPoint(x / 10, (10000 - y) / 10); }
    CRect DocToDevRect(int l, int b, int r, int t) const override
    {
        return CRect(DocToDev(l, b).x, DocToDev(l, b).y, DocToDev(r, t).x, DocToDev(r, t).y);
    }
    void InvalidateArea(const CRect*, BOOL) override {}
    double ToDisplayUnit(double v) const override { return v; }
};

TEST(PathSegmentHit, PlainViewsGiveTheScaleThroughTheirConversions)
{
    ToleranceGuard guard;
    ToleranceMovePoint = 3;
    WireframeMode = false;
    PlainView view;
    auto p = Square();
    p->SetPenWidth(100, 0);
    // The same 3 + 10 = 13 as with TestView, now worked out from a view that has nothing but its
    // conversion functions to tell the scale.
    EXPECT_EQ(p->GetSegmentHitTolerance(&view), 13);
    // Far beyond the element view's default coordinate limit.
    EPath far;
    // At this view's scale the line is 10,000,000 pixels long, and FlattenForScreen answers 0 for
    // it.
    far.SetGeometry({0, 1}, {{0, 0}, {100000000, 0}});
    std::vector<CPoint> out;
    EXPECT_EQ(far.FlattenForScreen(&view, out, CRect(0, 0, 0, 0)), 0);
}

// The clip is in device pixels, like the mouse position. As in the node cases, node and point
// count only for a hit.
struct SegmentCase {
    const char* name;
    int x, y;
    CRect clip;
    BOOL hit;
    int node, point;
};

TEST(PathSegmentHit, LinesCurvesAndArcs)
{
    ToleranceGuard guard;
    ToleranceMovePoint = 3;
    WireframeMode = false;
    // Scale 10 units a pixel, document (-2000, 2000) at device (0, 0).
    TestView view(10.0, -2000, 2000);
    // A line, a cubic and an arc: (-1000,0) -> (-1000,1000) line;
    // cubic to (1000,1000); arc about (1000,0) clockwise to (2000,0).
    EPath p;
    // The three slots of the arc are its centre (1000,0), a direction whose x is 1 for clockwise,
    // and its end (2000,0). The nodes start at points 0, 1, 2 and 5, which are the point values
    // expected below.
    p.SetGeometry({0, 1, 2, 3}, {{-1000, 0}, {-1000, 1000}, {-500, 1500}, {500, 1500}, {1000, 1000},
                                 {1000, 0}, {1, 0}, {2000, 0}});
    p.RecalcBounds(0);
    p.SetPenWidth(0, 0);
    const CRect all(0, 0, 0, 0);
    // Device x is (x + 2000) / 10 and y is (2000 - y) / 10. The cubic's middle is document
    // (0,1375), device (200,62.5). The arc has its centre at device (300,200) and a radius of 100
    // pixels: (370,129) is 99.7 from the centre and hits, (330,170) is only about 42 away and
    // misses.
    const SegmentCase cases[] = {
        {"on the line", 100, 150, all, 1, 1, 1},
        {"2 px beside the line", 102, 150, all, 1, 1, 1},
        {"on the curve's middle", 200, 62, all, 1, 2, 2},
        {"curve skipped when its box misses the clip", 200, 62, CRect(600, 600, 700, 700), 0, 0, 0},
        {"clip of zero width does not limit", 200, 62, CRect(5, 600, 5, 700), 1, 2, 2},
        // The arc's highest point is (1000, 1000): device (300, 100), the
        // cubic's end, so test the arc on its right side instead.
        {"on the arc", 370, 129, all, 1, 3, 5},
        {"inside the arc", 330, 170, all, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        p.m_curNode = p.m_curPoint = -1;
        EXPECT_EQ(p.NodeOperation(&view, c.x, c.y, c.clip), c.hit);
        if (c.hit) {
            EXPECT_EQ(p.m_curNode, c.node);
            EXPECT_EQ(p.m_curPoint, c.point);
        }
    }
}

// The square's lower edge is at device y = 900. A filled shape is hit anywhere inside, a hollow
// one only near its outline, and wireframe makes a filled shape behave as hollow. The row at y =
// 911 lies just past the bounds grown by 10 pixels.
TEST(PathElementHit, FilledAndOutlineHits)
{
    ToleranceGuard guard;
    WireframeMode = false;
    TestView view(1.0, 0, 1000);
    struct Case {
        const char* name;
        int brushStyle;
        bool wire;
        int x, y;
        BOOL hit;
    } cases[] = {
        {"filled, middle", 0, false, 200, 800, 1},
        {"filled, wireframe, middle", 0, true, 200, 800, 0},
        {"hollow, middle", 1, false, 200, 800, 0},
        {"hollow, 2 px inside the edge", 1, false, 200, 898, 1},
        {"hollow, 2 px outside", 1, false, 200, 902, 1},
        {"hollow, 8 px outside", 1, false, 200, 908, 0},
        {"outside the grown bounds", 0, false, 200, 911, 0},
        {"hatched counts as filled", 2, false, 200, 800, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = Square();
        p->SetBrushStyle(c.brushStyle, 0);
        WireframeMode = c.wire;
        EXPECT_EQ(p->HitTest(&view, c.x, c.y, 0), c.hit);
    }
}

TEST(PathElementHit, ContainsPointAndTheSizeLimit)
{
    TestView view(1.0, 0, 1000);
    auto p = Square();
    EXPECT_EQ(p->ContainsPoint(&view, 200, 800), 1);
    EXPECT_EQ(p->ContainsPoint(&view, 95, 800), 0);
    // A concave shape: the notch is outside.
    EPath u;
    // A U shape open at the top, with its notch between x = 100 and 200 above y = 100. Device
    // (150,800) is document (150,200), inside the bounding box but in the notch, so a test of the
    // box alone would fail here.
    u.SetGeometry({0, 1, 1, 1, 1, 1, 1, 1, 1}, {{0, 0}, {300, 0}, {300, 300}, {200, 300}, {200, 100}, {100, 100},
                                               {100, 300}, {0, 300}, {0, 0}});
    u.m_closed = 1;
    u.RecalcBounds(1);
    EXPECT_EQ(u.ContainsPoint(&view, 150, 800), 0);
    EXPECT_EQ(u.ContainsPoint(&view, 50, 800), 1);
    // At 1000 pixels a unit the square is 200000 pixels wide: never contains.
    TestView zoomed(0.001, 0, 0);
    // The position comes from the same zoomed view and is the true middle of the square, so the 0
    // is due to the size and not to a missed point.
    const CPoint mid = zoomed.DocToDev(200, 200);
    EXPECT_EQ(p->ContainsPoint(&zoomed, mid.x, mid.y), 0);
}

TEST(PathNodeSelection, SelectAddAndReplace)
{
    TestView view(1.0, 0, 1000);
    auto p = Square();
    const CRect right(290, 690, 310, 910);  // nodes 1 and 2
    p->SelectNodesInRect(&view, right, 0);
    EXPECT_EQ(p->m_selPoints, std::vector<int>({1, 2}));
    EXPECT_EQ(p->m_selNodes, std::vector<int>({1, 2}));
    EXPECT_EQ(p->m_curNode, 4);  // the walk leaves the last node current
    // Adding nodes that are already selected must not enter them twice.
    p->SelectNodesInRect(&view, right, 1);
    EXPECT_EQ(p->m_selPoints, std::vector<int>({1, 2}));
    const CRect bottomLeft(110, 910, 90, 890);  // reversed: nodes 0 and 4
    p->SelectNodesInRect(&view, bottomLeft, 1);
    // New entries go to the end in the order they are found, so the arrays are not sorted. Both
    // arrays must stay in step, entry for entry.
    EXPECT_EQ(p->m_selPoints, std::vector<int>({1, 2, 0, 4}));
    EXPECT_EQ(p->m_selNodes, std::vector<int>({1, 2, 0, 4}));
    p->SelectNodesInRect(&view, bottomLeft, 0);
    EXPECT_EQ(p->m_selPoints, std::vector<int>({0, 4}));
    EXPECT_EQ(p->HasSelectedNodes(), 1);
    p->ClearNodeSelection();
    EXPECT_TRUE(p->m_selPoints.empty());
    EXPECT_TRUE(p->m_selNodes.empty());
    EXPECT_EQ(p->HasSelectedNodes(), 0);
}

// The rows fit a square around the mouse that includes its left and top edges but not its right
// and bottom ones. With T = 3 the half-size is 2: the mouse at 302 covers 300 to 303 and finds the
// node at 300, the mouse at 298 covers 296 to 299 and does not.
TEST(PathNodeSelection, HandleSquare)
{
    ToleranceGuard guard;
    TestView view(1.0, 0, 1000);
    auto p = Square();
    p->m_selPoints = {2};
    p->m_selNodes = {2};
    struct Case {
        unsigned char t;
        int x, y;
        BOOL hit;
    } cases[] = {
        {3, 302, 702, 1},  // node 2 px left of and above the mouse
        {3, 298, 698, 0},  // node 2 px right of and below: outside edge
        {3, 300, 700, 1},
        {3, 303, 700, 0},
        {8, 304, 704, 1},  // half-size 4
        {8, 305, 700, 0},
    };
    for (const auto& c : cases) {
        ToleranceMovePoint = c.t;
        EXPECT_EQ(p->HitNodeHandle(&view, c.x, c.y, 0), c.hit) << int(c.t) << " " << c.x << "," << c.y;
    }
}

TEST(PathNodeSelection, StaleSelectionIsDroppedWhenDrawn)
{
    TestView view(1.0, 0, 1000);
    auto p = Square();
    // The square has points 0 to 4, so entry 5 no longer refers to anything. The whole selection
    // is dropped, including the five entries that would still fit, and this happens even with a
    // null context.
    p->m_selPoints = {0, 1, 2, 3, 4, 5};
    p->m_selNodes = {0, 1, 2, 3, 4, 5};
    p->DrawSelectedNodes(&view, nullptr);
    EXPECT_TRUE(p->m_selPoints.empty());
    EXPECT_TRUE(p->m_selNodes.empty());
}

// Each expected square is the left, top, right and bottom passed to Rectangle. The half-size is 5
// pixels for T = 3 and 7 for T = 8, so node (300,700) gives 295 to 305 or 293 to 307.
struct DrawCase {
    const char* name;
    BOOL closed;
    std::vector<int> selection;
    unsigned char tolerance;
    std::vector<std::vector<long long>> squares;
};

TEST(PathNodeSelection, DrawnSquaresInXor)
{
    ToleranceGuard guard;
    TestView view(1.0, 0, 1000);
    const DrawCase cases[] = {
        // Start and closing point selected together: one square, not two
        // that would cancel in XOR.
        {"closed, both ends and a corner", 1, {0, 4, 2}, 3,
         {{95, 895, 105, 905}, {295, 695, 305, 705}}},
        {"closed, the closing point alone", 1, {4}, 3, {{95, 895, 105, 905}}},
        {"open: every entry draws", 0, {0, 4, 2}, 3,
         {{95, 895, 105, 905}, {95, 895, 105, 905}, {295, 695, 305, 705}}},
        {"larger tolerance, larger squares", 1, {2}, 8, {{293, 693, 307, 707}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ToleranceMovePoint = c.tolerance;
        auto p = Square();
        // Only the flag differs between the closed and open rows; the points are the same. The
        // start and closing squares are therefore merged because the path is closed, not because
        // the two points coincide.
        p->m_closed = c.closed;
        p->m_selPoints = c.selection;
        p->m_selNodes = c.selection;
        CRecordingDC dc;
        const int ropBefore = dc.GetROP2();
        p->DrawSelectedNodes(&view, &dc);
        const auto rects = dc.CallsNamed("Rectangle");
        // The loop below indexes the expected squares by the recorded calls, so a differing count
        // has to end the test here.
        ASSERT_EQ(rects.size(), c.squares.size());
        for (size_t i = 0; i < rects.size(); ++i)
            EXPECT_EQ(rects[i].args, c.squares[i]) << i;
        // This must hold before front() is called on the same list, which would be undefined on an
        // empty one.
        ASSERT_GE(dc.CallsNamed("SetROP2").size(), 1u);
        EXPECT_EQ(dc.CallsNamed("SetROP2").front().args.front(), R2_NOTXORPEN);
        EXPECT_EQ(dc.GetROP2(), ropBefore);  // the context's state is given back
        EXPECT_EQ(dc.Count("SaveDC"), 1u);
        EXPECT_EQ(dc.Count("RestoreDC"), 1u);
    }
    auto locked = Square();
    locked->m_selPoints = {1};
    locked->m_selNodes = {1};
    locked->SetLocked(1);
    CRecordingDC dc;
    locked->DrawSelectedNodes(&view, &dc);
    EXPECT_EQ(dc.Count("Rectangle"), 0u);
}

struct TrimCase {
    const char* name;
    int selPoint, selNode;
    double inches;
    Points expected;
};

// An inch is 10000 document units here, so 0.01 moves an end by 100 along its own segment, and a
// negative length moves it outwards. Half an inch is 5000 units, more than the 1000 of the
// segment, and changes nothing.
TEST(PathNodeSelection, TrimSelectedEnds)
{
    const TrimCase cases[] = {
        {"last end shortened by 100", 2, 2, 0.01, {{0, 0}, {1000, 0}, {1000, 900}}},
        {"last end lengthened by 100", 2, 2, -0.01, {{0, 0}, {1000, 0}, {1000, 1100}}},
        {"first end shortened", 0, 0, 0.01, {{100, 0}, {1000, 0}, {1000, 1000}}},
        {"middle node changes nothing", 1, 1, 0.01, {{0, 0}, {1000, 0}, {1000, 1000}}},
        {"longer than the segment: left alone", 2, 2, 0.5, {{0, 0}, {1000, 0}, {1000, 1000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new view for each row keeps its list of invalidated areas empty at the start, which
        // the count of exactly one relies on.
        TestView view(1.0, 0, 2000);
        EPath p;
        p.SetGeometry({0, 1, 1}, {{0, 0}, {1000, 0}, {1000, 1000}});
        p.RecalcBounds(1);
        p.m_selPoints = {c.selPoint};
        p.m_selNodes = {c.selNode};
        p.TrimSelectedEnds(&view, c.inches);
        EXPECT_EQ(p.m_points, c.expected);
        ASSERT_EQ(view.invalidated.size(), 1u);  // the area is repainted in every case
        EXPECT_EQ(view.erased[0], TRUE);
    }
}

}  // namespace

namespace {

// Geometry whose kinds ask for more points than there are (as a foreign
// attribute block or a careless caller can leave it): every operation stays
// within the arrays.
TEST(PathMalformed, OperationsStayWithinTheArrays)
{
    TestView view(1.0, 0, 1000);
    // Each set meets the same three points. The kinds {0, 2, 3} ask for 1 + 3 + 3 = 7; {2} asks
    // for just three but has no opening move; the last set contains 7, which is none of the kinds
    // used elsewhere in these tests.
    const std::vector<std::vector<int>> kindSets = {{0, 2, 3}, {0, 3}, {0, 4, 4}, {2}, {0, 1, 7, 2}};
    for (const auto& kinds : kindSets) {
        EPath p;
        p.SetGeometry(kinds, {{0, 0}, {100, 100}, {200, 0}});
        // The bounds are set by hand around the three points, so they do not depend on walking the
        // malformed kinds.
        p.SetBounds(ElemRect(0, 0, 200, 100));
        std::vector<CPoint> out;
        int idx = 0;
        for (int k : p.m_kinds) {
            p.FlattenNode(k, idx, out, 1.0);
            p.FlattenNodeToView(&view, k, idx, out);
        }
        p.FlattenForScreen(&view, out, CRect(0, 0, 0, 0));
        // The results of these calls are ignored on purpose: what counts is that they return
        // without reaching past the arrays.
        p.HitNode(&view, 100, 900, 0);
        p.NodeOperation(&view, 100, 900, CRect(0, 0, 0, 0));
        p.SelectNodesInRect(&view, CRect(0, 0, 1000, 1000), 0);
        for (int e : p.m_selPoints)
            EXPECT_LT(e, static_cast<int>(p.m_points.size()));
        p.Scale(0, 0, 2.0, 0);
        p.Mirror(0, 0, 0, 10, 0, 0);
        p.Rotate(0, 0, 0.5);
        // The caller owns the clone, so the unique_ptr frees it at the end of each round.
        std::unique_ptr<EPath> poly(p.CloneTransformed(0, 100));
        // The refit always leaves a well-formed path.
        p.ConvertToBeziers(1);
        p.RecalcBounds(1);
        // After the refit the kinds must account for the points exactly, with none lacking and
        // none left over; a move and two cubics, for example, need 1 + 3 + 3 = 7.
        size_t used = 0;
        for (int k : p.m_kinds)
            used += static_cast<size_t>(NodePointCount(k));
        EXPECT_EQ(used, p.m_points.size());
    }
}

}  // namespace

}  // namespace hit_test
