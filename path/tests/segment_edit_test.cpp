// Segment editing of a path: trimming nodes, erasing a segment with the
// eraser, deleting selected nodes, erasing under a rectangle, inserting
// nodes, replacing a stretch by a line or an arc, and the segment working
// list of the corner operations.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geometry/helpers.h"
#include "path/path.h"
#include "path/tests/test_view.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace segment_edit_test {

namespace {

using Kinds = std::vector<int>;
using Points = std::vector<CPoint>;

std::unique_ptr<EPath> Make(const Kinds& k, const Points& p, BOOL closed)
{
    auto path = std::unique_ptr<EPath>(MakePath(k, p, closed));
    path->SetPenWidth(0, 0);
    path->RecalcBounds(1);
    path->m_closed = closed;
    return path;
}

// A-B-C-D-E along a zigzag, open.
const Points kZig{{0, 0}, {1000, 0}, {2000, 1000}, {3000, 0}, {4000, 1000}};
const Kinds kZigKinds{0, 1, 1, 1, 1};
// Closed square A-B-C-D-A.
const Points kSquare{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}};
const Kinds kSquareKinds{0, 1, 1, 1, 1};

// Every coordinate times 100: the bounds' clean-up drops steps of a few units.
Points X100(Points p)
{
    for (CPoint& q : p)
        q = CPoint(q.x * 100, q.y * 100);
    return p;
}

// The view maps document (x, y) to device (x / 10, (10000 - y) / 10).
CPoint DevOf(const TestView& v, CPoint doc) { return v.DocToDev(doc.x, doc.y); }
CPoint Mid(CPoint a, CPoint b) { return CPoint((a.x + b.x) / 2, (a.y + b.y) / 2); }

// ---------------------------------------------------------------------------

TEST(PathTrim, TruncateAndDropTheEnds)
{
    auto p = Make(kZigKinds, kZig, 0);
    p->TruncateToNode(0);
    EXPECT_EQ(p->m_kinds, Kinds{0});
    EXPECT_EQ(p->m_points, (Points{{0, 0}}));

    auto q = Make({0, 1, 1}, {{0, 0}, {10, 0}, {20, 0}}, 1);
    q->DropLeadingNodes(1);
    EXPECT_EQ(q->m_points, (Points{{10, 0}, {20, 0}}));
    EXPECT_FALSE(q->m_closed);

    // A curve in front: its three points leave together; a quadratic its two.
    auto c = Make({0, 2, 4, 1}, X100({{0, 0}, {1, 5}, {2, 5}, {3, 0}, {4, 5}, {6, 0}, {9, 0}}), 0);
    c->DropLeadingNodes(1);
    EXPECT_EQ(c->m_kinds, (Kinds{0, 4, 1}));
    EXPECT_EQ(c->m_points, X100({{3, 0}, {4, 5}, {6, 0}, {9, 0}}));
    c->DropLastNode();
    EXPECT_EQ(c->m_kinds, (Kinds{0, 4}));
    c->TruncateToNode(0);
    EXPECT_EQ(c->m_points, X100({{3, 0}}));
    c->DropLastNode();  // one node: nothing to drop
    EXPECT_EQ(c->m_kinds, Kinds{0});
}

struct EraseCase {
    const char* name;
    Kinds kinds;
    Points points;
    BOOL closed;
    int segment;  // node whose segment is clicked
    int closeGap;
    Kinds wantKinds;
    Points want;
    BOOL wantClosed;
    Points wantRest;
};

TEST(PathErase, EraserModesOnOpenAndClosedPaths)
{
    const Points zig = kZig;
    const EraseCase cases[] = {
        {"middle of open polyline", kZigKinds, zig, 0, 2, 0, {0, 1, 1}, {zig[2], zig[3], zig[4]}, 0, {zig[0], zig[1]}},
        {"first segment", kZigKinds, zig, 0, 1, 0, {0, 1, 1, 1}, {zig[1], zig[2], zig[3], zig[4]}, 0, {}},
        {"last segment", kZigKinds, zig, 0, 4, 0, {0, 1, 1, 1}, {zig[0], zig[1], zig[2], zig[3]}, 0, {}},
        {"segment 2 of a closed square", kSquareKinds, kSquare, 1, 2, 0, {0, 1, 1, 1},
         {kSquare[2], kSquare[3], kSquare[0], kSquare[1]}, 0, {}},
        {"close mode, square: triangle", kSquareKinds, kSquare, 1, 2, 1, {0, 1, 1, 1},
         {kSquare[2], kSquare[3], kSquare[0], kSquare[2]}, 1, {}},
        {"close mode, inner open segment", kZigKinds, zig, 0, 2, 1, {0, 1, 1, 1}, {zig[0], zig[1], zig[3], zig[4]}, 0,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestView view(10.0, 0, 10000);
        auto p = Make(c.kinds, c.points, c.closed);
        CRect before;
        p->GetBounds(&before, 0);
        EPath rest;
        rest.m_kinds.clear();
        rest.m_points.clear();
        const CPoint at = DevOf(view, Mid(c.points[c.segment - 1], c.points[c.segment]));
        const CRect got = p->EraseSegmentAt(&view, at.x, at.y, nullptr, c.closeGap, &rest);
        EXPECT_EQ(got, before);
        EXPECT_EQ(p->m_kinds, c.wantKinds);
        EXPECT_EQ(p->m_points, c.want);
        EXPECT_EQ(p->m_closed, c.wantClosed);
        EXPECT_EQ(rest.m_points, c.wantRest);
    }
}

TEST(PathErase, TwoNodesAndMissesChangeNothing)
{
    TestView view(10.0, 0, 10000);
    auto one = Make({0, 1}, {{0, 0}, {1000, 0}}, 0);
    EPath rest;
    const CPoint at = DevOf(view, {500, 0});
    one->EraseSegmentAt(&view, at.x, at.y, nullptr, 0, &rest);
    EXPECT_EQ(one->m_points.size(), 2u);
    auto zig = Make(kZigKinds, kZig, 0);
    zig->EraseSegmentAt(&view, 900, 900, nullptr, 0, &rest);  // far from every segment
    EXPECT_EQ(zig->m_points, kZig);
}

TEST(PathErase, CloseModeRefitsAClosingArcAndKeepsACurveClosed)
{
    TestView view(10.0, 0, 10000);
    // Closed: up, across, down, then a half circle below back to the start.
    auto p = Make({0, 1, 1, 1, 3}, {{0, 0}, {0, 1000}, {2000, 1000}, {2000, 0}, {1000, 0}, {1, 0}, {0, 0}}, 1);
    // Erasing the first line leaves the arc last: it is refitted to end on
    // the new first point and the path stays closed.
    const CPoint at = DevOf(view, {0, 500});
    p->EraseSegmentAt(&view, at.x, at.y, nullptr, 1, nullptr);
    ASSERT_EQ(p->m_kinds, (Kinds{0, 1, 1, 3}));
    EXPECT_TRUE(p->m_closed);
    EXPECT_EQ(p->m_points.front(), CPoint(0, 1000));
    EXPECT_EQ(p->m_points.back(), CPoint(0, 1000));
    const CPoint c = p->m_points[3];
    EXPECT_NE(c, CPoint(1000, 0));
    EXPECT_NEAR(std::hypot(c.x - 2000.0, c.y - 0.0), std::hypot(c.x - 0.0, c.y - 1000.0), 3.0);
    // Quadratic nodes keep the nodes after them on their own points.
    auto q = Make({0, 1, 4, 1, 1}, {{0, 0}, {1000, 0}, {1500, 500}, {1000, 1000}, {0, 1000}, {0, 0}}, 1);
    const CPoint at2 = DevOf(view, {500, 1000});
    q->EraseSegmentAt(&view, at2.x, at2.y, nullptr, 0, nullptr);
    EXPECT_EQ(q->m_kinds, (Kinds{0, 1, 1, 4}));
    EXPECT_EQ(q->m_points, (Points{{0, 1000}, {0, 0}, {1000, 0}, {1500, 500}, {1000, 1000}}));
}

// ---------------------------------------------------------------------------

struct DeleteCase {
    const char* name;
    Kinds kinds;
    Points points;
    BOOL closed;
    std::vector<int> selected;
    Kinds wantKinds;
    Points want;
    BOOL wantClosed;
};

TEST(PathDeleteNodes, RunsJoinInTheShapeOfTheirFirstNode)
{
    const DeleteCase cases[] = {
        {"inner line node", {0, 1, 1, 1}, {{0, 0}, {10, 0}, {20, 5}, {30, 0}}, 0, {2}, {0, 1, 1},
         {{0, 0}, {10, 0}, {30, 0}}, 0},
        {"line after a curve", {0, 2, 1, 1}, {{0, 0}, {1, 5}, {2, 5}, {3, 0}, {6, 0}, {9, 0}}, 0, {2}, {0, 2, 1},
         {{0, 0}, {1, 5}, {2, 5}, {3, 0}, {9, 0}}, 0},
        {"curve between lines", {0, 1, 2, 1}, {{0, 0}, {3, 0}, {4, 5}, {5, 5}, {6, 0}, {9, 0}}, 0, {2}, {0, 1, 2},
         {{0, 0}, {3, 0}, {4, 5}, {5, 5}, {9, 0}}, 0},
        {"two in a row take the first one's shape", {0, 1, 2, 1, 1},
         {{0, 0}, {3, 0}, {4, 5}, {5, 5}, {6, 0}, {8, 0}, {9, 0}}, 0, {2, 3}, {0, 1, 2},
         {{0, 0}, {3, 0}, {4, 5}, {5, 5}, {9, 0}}, 0},
        {"first move: start at the next end", {0, 1, 1}, {{0, 0}, {10, 0}, {20, 0}}, 0, {0}, {0, 1},
         {{10, 0}, {20, 0}}, 0},
        {"corner of a closed square", {0, 1, 1, 1, 1}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 1, {2},
         {0, 1, 1, 1}, {{0, 0}, {10, 0}, {0, 10}, {0, 0}}, 1},
        {"closing point gone: a closing line", {0, 1, 1, 1, 1}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 1, {4},
         {0, 1, 1, 1, 1}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 1},
        {"closed down to a line opens", {0, 1, 1, 1}, {{0, 0}, {10, 0}, {10, 10}, {0, 0}}, 1, {2}, {0, 1},
         {{0, 0}, {10, 0}}, 0},
        {"second contour stays", {0, 1, 1, 0, 1}, {{0, 0}, {10, 0}, {20, 0}, {0, 50}, {10, 50}}, 0, {1},
         {0, 1, 0, 1}, {{0, 0}, {20, 0}, {0, 50}, {10, 50}}, 0},
        {"quadratic before a deleted line", {0, 4, 1, 1}, {{0, 0}, {5, 5}, {10, 0}, {15, 0}, {20, 0}}, 0, {2},
         {0, 4, 1}, {{0, 0}, {5, 5}, {10, 0}, {20, 0}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = Make(c.kinds, X100(c.points), c.closed);
        p->m_selNodes = c.selected;
        p->m_selPoints = {1};
        p->DeleteSelectedNodes(nullptr);
        EXPECT_EQ(p->m_kinds, c.wantKinds);
        EXPECT_EQ(p->m_points, X100(c.want));
        EXPECT_EQ(p->m_closed, c.wantClosed);
        EXPECT_TRUE(p->m_selNodes.empty());
        EXPECT_TRUE(p->m_selPoints.empty());
    }
}

TEST(PathDeleteNodes, DeletedArcIsRefittedThroughItsOwnMiddle)
{
    // Quarter arcs of the circle of radius 1000 about the origin, then a line.
    const Points pts{{1000, 0}, {0, 0}, {0, 0}, {0, 1000}, {0, 0}, {0, 0}, {-1000, 0}, {-1000, -1000}};
    auto p = Make({0, 3, 3, 1}, pts, 0);
    p->m_selNodes = {1};
    p->DeleteSelectedNodes(nullptr);
    ASSERT_EQ(p->m_kinds, (Kinds{0, 3, 1}));
    // The new arc runs from (1000,0) to (-1000,0) and still passes the old
    // arc's middle (707,707): its centre stays near the origin.
    const CPoint centre = p->m_points[1];
    EXPECT_NEAR(centre.x, 0, 3);
    EXPECT_NEAR(centre.y, 0, 3);
    EXPECT_EQ(p->m_points[3], CPoint(-1000, 0));
}

TEST(PathRectErase, SegmentsWithBothEndsOutsideSurvive)
{
    // Open polyline of four segments along y = 0.
    const Points line{{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}};
    auto p = Make({0, 1, 1, 1, 1}, line, 0);
    SElemList list;
    // Crossing a segment but holding no node: nothing.
    EXPECT_EQ(p->EraseSegmentsInRect(list, CRect(40, -10, 60, 10)), 0);
    EXPECT_TRUE(list.empty());
    // Over the inner node (200, 0): the two outer segments remain.
    EXPECT_EQ(p->EraseSegmentsInRect(list, CRect(190, -10, 210, 10)), 1);
    ASSERT_EQ(list.size(), 2u);
    auto* first = static_cast<EPath*>(list.front());
    auto* second = static_cast<EPath*>(list.back());
    EXPECT_EQ(first->m_points, (Points{{0, 0}, {100, 0}}));
    EXPECT_EQ(second->m_points, (Points{{300, 0}, {400, 0}}));
    EXPECT_FALSE(first->m_closed);
    for (SElem* e : list)
        delete e;
    list.clear();
    // Over every node: result 1 and nothing left.
    EXPECT_EQ(p->EraseSegmentsInRect(list, CRect(-10, -10, 410, 10)), 1);
    EXPECT_TRUE(list.empty());
    // A right or bottom edge is outside.
    EXPECT_EQ(p->EraseSegmentsInRect(list, CRect(150, -10, 200, 0)), 0);
    // Curves keep their own points; quadratic nodes do not shift the rest.
    auto q = Make({0, 4, 1, 2}, {{0, 0}, {50, 50}, {100, 0}, {200, 0}, {250, 50}, {280, 50}, {300, 0}}, 0);
    EXPECT_EQ(q->EraseSegmentsInRect(list, CRect(190, -10, 210, 10)), 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(static_cast<EPath*>(list.front())->m_kinds, (Kinds{0, 4}));
    EXPECT_EQ(static_cast<EPath*>(list.front())->m_points, (Points{{0, 0}, {50, 50}, {100, 0}}));
    for (SElem* e : list)
        delete e;
}

// ---------------------------------------------------------------------------

TEST(PathSplit, LinesTakeThePointOntoTheLine)
{
    struct Case {
        Points line;
        CPoint click, want;
    } cases[] = {
        {{{0, 0}, {100, 50}}, {40, 35}, {40, 20}},
        {{{0, 0}, {10, 100}}, {3, 50}, {5, 50}},
        {{{100, 0}, {100, 200}}, {97, 40}, {100, 40}},
        {{{0, 70}, {300, 70}}, {120, 66}, {120, 70}},
    };
    for (const auto& c : cases) {
        auto p = Make({0, 1}, c.line, 0);
        p->m_curNode = 1;
        p->m_curPoint = 1;
        p->SplitAtPoint(nullptr, nullptr, c.click.x, c.click.y);
        EXPECT_EQ(p->m_kinds, (Kinds{0, 1, 1}));
        EXPECT_EQ(p->m_points, (Points{c.line[0], c.want, c.line[1]}));
    }
    auto m = Make({0, 1}, {{0, 0}, {5, 3}}, 0);
    m->m_curNode = 1;
    m->m_curPoint = 1;
    m->InsertMidNode(nullptr, nullptr, 0, 0);
    EXPECT_EQ(m->m_points[1], CPoint(2, 1));
    auto n = Make({0, 1}, {{0, 0}, {-5, -3}}, 0);
    n->m_curNode = 1;
    n->m_curPoint = 1;
    n->InsertMidNode(nullptr, nullptr, 0, 0);
    EXPECT_EQ(n->m_points[1], CPoint(-2, -1));
}

TEST(PathSplit, CurvesAndArcsSplitIntoTwoOfTheirKind)
{
    // A cubic: the new node lies exactly at the given point on the curve.
    auto b = Make({0, 2, 1}, {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}, {2000, 0}}, 0);
    b->m_curNode = 1;
    b->m_curPoint = 1;
    b->SplitAtPoint(nullptr, nullptr, 500, 750);
    ASSERT_EQ(b->m_kinds, (Kinds{0, 2, 2, 1}));
    EXPECT_EQ(b->m_points[3], CPoint(500, 750));
    EXPECT_EQ(b->m_points[6], CPoint(1000, 0));
    EXPECT_EQ(b->m_points[7], CPoint(2000, 0));
    // de Casteljau at t = 1/2: Q01 = (0,500), Q012 = (250,750).
    EXPECT_NEAR(b->m_points[1].x, 0, 2);
    EXPECT_NEAR(b->m_points[1].y, 500, 30);
    EXPECT_NEAR(b->m_points[2].x, 250, 30);

    // An arc: two arcs of the same centre and direction, the node on the circle.
    auto a = Make({0, 3}, {{1000, 0}, {0, 0}, {0, 0}, {-1000, 0}}, 0);
    a->m_curNode = 1;
    a->m_curPoint = 1;
    a->SplitAtPoint(nullptr, nullptr, 10, 500);
    ASSERT_EQ(a->m_kinds, (Kinds{0, 3, 3}));
    EXPECT_EQ(a->m_points[1], CPoint(0, 0));
    EXPECT_EQ(a->m_points[4], CPoint(0, 0));
    EXPECT_NEAR(std::hypot(a->m_points[3].x, a->m_points[3].y), 1000.0, 1.0);
    EXPECT_EQ(a->m_points[6], CPoint(-1000, 0));

    // A quadratic is split as its cubic; later nodes keep their points.
    auto q = Make({0, 4, 1}, {{0, 0}, {500, 1000}, {1000, 0}, {2000, 0}}, 0);
    q->m_curNode = 1;
    q->m_curPoint = 1;
    q->SplitAtPoint(nullptr, nullptr, 500, 500);
    ASSERT_EQ(q->m_kinds, (Kinds{0, 2, 2, 1}));
    EXPECT_EQ(q->m_points[6], CPoint(1000, 0));
    EXPECT_EQ(q->m_points[7], CPoint(2000, 0));
}

TEST(PathSplit, ClosedPathGivesTwoPiecesTheBiggerReturned)
{
    // A 12-gon approximating a circle of radius 1000; nodes 1 and 3 are close.
    Points pts;
    Kinds kinds;
    for (int i = 0; i <= 12; ++i) {
        const double a = i * M_PI / 6.0;
        pts.push_back(CPoint(static_cast<int>(1000 * std::cos(a)), static_cast<int>(1000 * std::sin(a))));
        kinds.push_back(i == 0 ? 0 : 1);
    }
    pts.back() = pts.front();
    auto p = Make(kinds, pts, 1);
    TestView view(10.0, 0, 10000);
    EPath other;
    const CPoint d1 = view.DocToDev(pts[1].x, pts[1].y), d3 = view.DocToDev(pts[3].x, pts[3].y);
    std::unique_ptr<EPath> big(p->ReplaceByLine(&view, d3.x, d3.y, d1.x, d1.y, &other));
    ASSERT_TRUE(big);
    EXPECT_TRUE(big->m_closed);
    EXPECT_TRUE(other.m_closed);
    EXPECT_EQ(big->m_points.front(), big->m_points.back());
    EXPECT_EQ(other.m_points, (Points{pts[1], pts[2], pts[3], pts[1]}));
    EXPECT_EQ(big->m_points.size(), 12u);  // points 3 to 12, then 1, then back to 3
    // The same node twice: nothing.
    EPath none;
    EXPECT_EQ(p->ReplaceByLine(&view, d1.x, d1.y, d1.x, d1.y, &none), nullptr);
}

TEST(PathSplit, OpenPathStretchReplaced)
{
    TestView view(10.0, 0, 10000);
    auto p = Make(kZigKinds, kZig, 0);
    EPath other;
    const CPoint b = view.DocToDev(kZig[1].x, kZig[1].y), d = view.DocToDev(kZig[3].x, kZig[3].y);
    std::unique_ptr<EPath> line(p->ReplaceByLine(&view, b.x, b.y, d.x, d.y, &other));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->m_kinds, (Kinds{0, 1, 1, 1}));
    EXPECT_EQ(line->m_points, (Points{kZig[0], kZig[1], kZig[3], kZig[4]}));
    EXPECT_EQ(other.m_points, kZig);
    // The arc tool with a collinear through point gives the same straight line.
    EPath other2;
    const CPoint m = view.DocToDev(2000, 0);
    std::unique_ptr<EPath> flat(p->ReplaceByArc(&view, b.x, b.y, m.x, m.y, d.x, d.y, &other2));
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->m_points, line->m_points);
    // A through point off the chord gives an arc from B to D through it.
    const CPoint t = view.DocToDev(2000, 1000);
    EPath other3;
    std::unique_ptr<EPath> arc(p->ReplaceByArc(&view, b.x, b.y, t.x, t.y, d.x, d.y, &other3));
    ASSERT_TRUE(arc);
    ASSERT_EQ(arc->m_kinds, (Kinds{0, 1, 3, 1}));
    EXPECT_EQ(arc->m_points[4], kZig[3]);
    EXPECT_NEAR(arc->m_points[2].x, 2000, 2);
}

// ---------------------------------------------------------------------------

TEST(PathSegmentList, BuildRebuildRoundTripsAndKeepsContours)
{
    const Points pts{{0, 0}, {100, 0}, {100, 0}, {150, 50}, {180, 50}, {200, 0}, {300, 0}, {1, 0}, {300, 100},
                     // second contour, a quadratic
                     {0, 500}, {50, 600}, {100, 500}};
    auto p = Make({0, 1, 1, 2, 3, 0, 4}, pts, 0);
    EPath::PathElemList list;
    EXPECT_EQ(p->BuildSegmentList(list), 1);
    ASSERT_EQ(list.size(), 4u);  // the zero-length line gives no record
    auto it = list.begin();
    EXPECT_EQ((*it)->m_kind, 1);
    EXPECT_DOUBLE_EQ((*it)->m_length, 100.0);
    EXPECT_TRUE((*it)->m_newContour);
    ++it;
    EXPECT_EQ((*it)->m_kind, 2);
    ++it;
    EXPECT_EQ((*it)->m_kind, 3);
    EXPECT_NEAR((*it)->m_length, M_PI * 100.0 / 2.0, 1.0);
    ++it;
    EXPECT_EQ((*it)->m_kind, 2);  // quadratic raised
    EXPECT_TRUE((*it)->m_newContour);

    p->RebuildFromSegmentList(list);
    EXPECT_EQ(p->m_kinds, (Kinds{0, 1, 2, 3, 0, 2}));
    EXPECT_EQ(p->m_points[0], CPoint(0, 0));
    EXPECT_EQ(p->m_points[8], CPoint(0, 500));
    EXPECT_EQ(p->m_points.back(), CPoint(100, 500));

    // A dropped record is bridged by the next one; dropping a contour's first
    // record keeps the contour start.
    list.front()->m_dropped = 1;
    p->RemoveDroppedSegments(list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list.front()->m_newContour);
    p->FreeSegmentList(list);
    EXPECT_TRUE(list.empty());
}

TEST(PathSegmentList, ClosingRules)
{
    // Open path whose last point comes back to the first: closed.
    auto p = Make({0, 1, 1, 1}, {{0, 0}, {100, 0}, {100, 100}, {0, 0}}, 0);
    EPath::PathElemList list;
    p->BuildSegmentList(list);
    p->RebuildFromSegmentList(list);
    EXPECT_TRUE(p->m_closed);
    // Closed path whose records no longer return: last point moved home.
    auto q = Make(kSquareKinds, kSquare, 1);
    EPath::PathElemList list2;
    q->BuildSegmentList(list2);
    list2.back()->m_coords[1] = {5.0, 7.0, 0.0};
    q->RebuildFromSegmentList(list2);
    EXPECT_EQ(q->m_points.back(), CPoint(0, 0));
    // A line record ending on the last point adds nothing.
    list2.front()->m_coords[1] = list2.front()->m_coords[0];
    q->RebuildFromSegmentList(list2);
    EXPECT_EQ(q->m_kinds.size(), 4u);
    // All dropped or empty: no nodes.
    for (auto& r : list2)
        r->m_dropped = 1;
    q->RebuildFromSegmentList(list2);
    EXPECT_TRUE(q->m_kinds.empty());
    EPath::PathElemList empty;
    q->RebuildFromSegmentList(empty);
    EXPECT_TRUE(q->m_points.empty());
}

TEST(PathSegmentEdit, MalformedArraysAreLeftAlone)
{
    // Kinds asking for more points than stored, and an unknown kind.
    const struct {
        Kinds kinds;
        Points points;
    } bad[] = {
        {{0, 2, 1}, {{0, 0}, {1, 1}}},
        {{0, 9, 1}, {{0, 0}, {1, 1}, {2, 2}}},
        {{1, 1}, {{0, 0}}},
    };
    for (const auto& b : bad) {
        auto p = Make(b.kinds, b.points, 0);
        EPath::PathElemList list;
        p->BuildSegmentList(list);
        EXPECT_TRUE(list.empty());
        p->m_selNodes = {1};
        p->DeleteSelectedNodes(nullptr);
        SElemList pieces;
        p->EraseSegmentsInRect(pieces, CRect(-100, -100, 100, 100));
        EXPECT_TRUE(pieces.empty());
        p->m_curNode = 1;
        p->m_curPoint = 1;
        p->SplitAtPoint(nullptr, nullptr, 1, 1);
        p->OpenAtSegment(1);
    }
}

}  // namespace

}  // namespace segment_edit_test
