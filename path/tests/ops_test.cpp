// Path operations: reversal, joining, the polyline family, running
// direction and the start of a closed contour.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "path/path.h"
#include "path/path_view_split.h"
#include "path/tests/path_samples.h"
#include "path/tests/test_view.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace ops_test {

namespace {

using Kinds = std::vector<int>;
using Points = std::vector<CPoint>;
using samples::Shoelace;

// ---------------------------------------------------------------------------
// Reverse

struct ReverseCase {
    // Goes into SCOPED_TRACE, so a failure inside the loop names its row.
    const char* name;
    // One entry per node. In these tables a node of kind 0 or 1 takes one point, kind 4 takes two,
    // and kinds 2 and 3 take three each.
    Kinds kinds;
    // The points of the nodes one after another, without separators, so a node's points are found
    // only by counting through the kinds before it. {0, 3, 3} needs 1 + 3 + 3 = 7 points.
    Points points;
    Kinds wantKinds;
    Points wantPoints;
};

// Reverses each example twice. The first pass is compared with the table, the second must give
// back the input exactly, so a loss that the table does not show still fails.
TEST(PathReverse, ExamplesAndRoundTrip)
{
    // In the arc row the middle point of each arc is a flag in x, not a position. Going in, the
    // arcs are (centre 50, flag 1, end 100) and (centre 150, flag 0, end 200). Coming out, the
    // second arc is first, as (centre 150, flag 1, end 100), then (centre 50, flag 0, end 0): the
    // centres stay with their arcs, both flags flip, and each arc ends where it used to start.
    const ReverseCase cases[] = {
        {"closed square",
         {0, 1, 1, 1, 1},
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
         {0, 1, 1, 1, 1},
         {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}},
        {"cubic swaps its controls",
         {0, 2},
         {{0, 0}, {1, 5}, {7, 5}, {9, 0}},
         {0, 2},
         {{9, 0}, {7, 5}, {1, 5}, {0, 0}}},
        {"arc keeps its centre and turns the other way",
         {0, 3, 3},
         {{0, 0}, {50, 0}, {1, 0}, {100, 0}, {150, 0}, {0, 0}, {200, 0}},
         {0, 3, 3},
         {{200, 0}, {150, 0}, {1, 0}, {100, 0}, {50, 0}, {0, 0}, {0, 0}}},
        {"quadratic keeps its control",
         {0, 4, 1},
         {{0, 0}, {5, 9}, {10, 0}, {20, 0}},
         {0, 1, 4},
         {{20, 0}, {10, 0}, {5, 9}, {0, 0}}},
        {"two contours come out in reverse order",
         {0, 1, 0, 1},
         {{1, 1}, {2, 2}, {3, 3}, {4, 4}},
         {0, 1, 0, 1},
         {{4, 4}, {3, 3}, {2, 2}, {1, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EPath p;
        p.SetGeometry(c.kinds, c.points);
        // The orientation gets a known value after the geometry, so the two reversals must show 1
        // and then 0.
        p.m_orientation = 0;
        p.Reverse();
        EXPECT_EQ(p.m_kinds, c.wantKinds);
        EXPECT_EQ(p.m_points, c.wantPoints);
        EXPECT_EQ(p.m_orientation, 1);
        p.Reverse();
        EXPECT_EQ(p.m_kinds, c.kinds);
        EXPECT_EQ(p.m_points, c.points);
        EXPECT_EQ(p.m_orientation, 0);
    }
}

TEST(PathReverse, OrientationAnyNonZeroBecomesZeroAndMalformedStays)
{
    EPath p;
    p.SetGeometry({0, 1}, {{0, 0}, {5, 5}});
    // 7 tells a logical not from other ways of flipping: it must give 0, where an exclusive-or
    // with 1 would give 6.
    p.m_orientation = 7;
    p.Reverse();
    EXPECT_EQ(p.m_orientation, 0);

    // A node list asking for more points than there are is left alone.
    EPath bad;
    // These kinds ask for 1 + 3 + 1 = 5 points and only 3 are there.
    bad.SetGeometry({0, 2, 1}, {{0, 0}, {1, 1}, {2, 2}});
    bad.Reverse();
    EXPECT_EQ(bad.m_points, (Points{{0, 0}, {1, 1}, {2, 2}}));
    // The refusal has to come before the orientation is flipped as well: a reversal that ran to
    // its end would turn 0 into 1.
    EXPECT_EQ(bad.m_orientation, 0);

    EPath empty;
    empty.Reverse();
    EXPECT_TRUE(empty.m_points.empty());
}

// ---------------------------------------------------------------------------
// Joining

TEST(PathJoin, JoinAtEndsReversesAsTheTableSays)
{
    // This path runs A(0,0) -> B(100,0); the other C -> D.  Each row places
    // the meeting ends so that the join is exact and checks the result.
    struct Row {
        // End 1 is a path's first point and end 2 its last, for both paths. No other number names
        // an end.
        int thisEnd, otherEnd;
        Points other;  // C, D
        Points want;
    };
    // The result runs through this path and then the other, so the meeting ends must be this
    // path's last point and the other's first. End 1 here turns this path round, end 2 there turns
    // the other. Row {1, 2} needs both: A-B becomes (100,0), (0,0) and C-D becomes (0,0), (0,50).
    // The shared point is kept once, which leaves three points.
    const Row rows[] = {
        {1, 1, {{0, 0}, {0, 50}}, {{100, 0}, {0, 0}, {0, 50}}},
        {1, 2, {{0, 50}, {0, 0}}, {{100, 0}, {0, 0}, {0, 50}}},
        {2, 2, {{100, 50}, {100, 0}}, {{0, 0}, {100, 0}, {100, 50}}},
        {2, 1, {{100, 0}, {100, 50}}, {{0, 0}, {100, 0}, {100, 50}}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.thisEnd << "," << r.otherEnd);
        EPath a, b;
        a.SetGeometry({0, 1}, {{0, 0}, {100, 0}});
        b.SetGeometry({0, 1}, r.other);
        EXPECT_EQ(a.JoinAtEnds(&b, r.thisEnd, r.otherEnd), 1);
        EXPECT_EQ(a.m_points, r.want);
        EXPECT_EQ(a.m_kinds, (Kinds{0, 1, 1}));
        EXPECT_EQ(a.m_closed, 0);
        // -1 names no end, so a result that was never written cannot pass for a right one.
        int e1 = -1, e2 = -1;
        // A fresh pair, because the join above has already changed the first path. FindMeetingEnds
        // must pick the same ends for it that the row handed to JoinAtEnds.
        EPath c, d;
        c.SetGeometry({0, 1}, {{0, 0}, {100, 0}});
        d.SetGeometry({0, 1}, r.other);
        c.FindMeetingEnds(&d, &e1, &e2);
        EXPECT_EQ(e1, r.thisEnd);
        EXPECT_EQ(e2, r.otherEnd);
    }
    EPath a, b;
    a.SetGeometry({0, 1}, {{0, 0}, {100, 0}});
    b.SetGeometry({0, 1}, {{100, 0}, {100, 50}});
    // The two paths do meet at (100,0), so only the end numbers 0 and -1 can be the reason for the
    // refusal. A refused join must leave both paths as they were.
    EXPECT_EQ(a.JoinAtEnds(&b, 0, 1), 0);
    EXPECT_EQ(a.JoinAtEnds(&b, 2, -1), 0);
    EXPECT_EQ(a.m_points.size(), 2u);
    EXPECT_EQ(b.m_points.size(), 2u);
}

TEST(PathJoin, JoinRefitsAFirstArcAndClosesOnlyWhenEndsMeet)
{
    // The other path starts with an arc from (1000,0) over (0,1000) to
    // (-1000,0) about the origin; its start is moved to (1000,100).
    EPath a, b;
    // The ends are 100 units apart, so Join does not ask for an exact meeting. This path's last
    // point stays and takes the place of the other's start.
    a.SetGeometry({0, 1}, {{1000, 1000}, {1000, 100}});
    b.SetGeometry({0, 3}, {{1000, 0}, {0, 0}, {0, 0}, {-1000, 0}});
    ASSERT_EQ(a.Join(&b), 1);
    ASSERT_EQ(a.m_kinds, (Kinds{0, 1, 3}));
    // After the two points of the move and the line come the arc's centre, its flag and its end,
    // so the centre is at index 2.
    const CPoint centre = a.m_points[2];
    const double r1 = std::hypot(1000 - centre.x, 100 - centre.y);
    const double r2 = std::hypot(-1000 - centre.x, 0 - centre.y);
    // Both radii are taken from a centre stored in whole units, so they may differ slightly.
    // Without the refit the centre would still be (0,0), and the radii about 1005 and 1000.
    EXPECT_NEAR(r1, r2, 2.0);  // the arc's circle passes through its new start
    EXPECT_EQ(a.m_points.back(), CPoint(-1000, 0));
    EXPECT_EQ(a.m_closed, 0);
    // The other path lost its first node and point.
    EXPECT_EQ(b.m_kinds, (Kinds{3}));
    // What remains is the arc's centre, flag and end. With no move in front of them they no longer
    // form a path that could be drawn by itself.
    EXPECT_EQ(b.m_points.size(), 3u);

    EPath c, d;
    c.SetGeometry({0, 1}, {{0, 0}, {100, 0}});
    // The last point here is the first point of the path it is joined to, so the result closes.
    // The arc case above ends at (-1000,0), away from its start at (1000,1000), and stays open.
    d.SetGeometry({0, 1, 1}, {{100, 0}, {100, 100}, {0, 0}});
    ASSERT_EQ(c.Join(&d), 1);
    EXPECT_EQ(c.m_closed, 1);

    EPath e, tooShort;
    e.SetGeometry({0, 1}, {{0, 0}, {100, 0}});
    // A path with only a move has nothing to add once its first node is dropped, so Join refuses
    // and the first path keeps its two points.
    tooShort.SetGeometry({0}, {{5, 5}});
    EXPECT_EQ(e.Join(&tooShort), 0);
    EXPECT_EQ(e.m_points.size(), 2u);
}

TEST(PathJoin, JoinOnItselfClosesAndRefitsAFinalArc)
{
    EPath p;
    // A line then a half circle about (0,0) ending at (-1000, 30), 30 units
    // off the path's first point (-1000, 0).
    p.SetGeometry({0, 1, 3}, {{-1000, 0}, {1000, 0}, {0, 0}, {0, 0}, {-1000, 30}});
    // Cleared first, so that the 1 checked below can only come from Join.
    p.m_closed = 0;
    // Passing the path itself closes it. The last point moves from (-1000,30) onto the first, and
    // since an arc ends there, its centre must be computed again or the arc would miss its new
    // end.
    ASSERT_EQ(p.Join(&p), 1);
    EXPECT_EQ(p.m_closed, 1);
    EXPECT_EQ(p.m_points.back(), p.m_points.front());
    const CPoint c = p.m_points[2];
    EXPECT_NEAR(std::hypot(1000 - c.x, 0 - c.y), std::hypot(-1000 - c.x, 0 - c.y), 2.0);
}

TEST(PathJoin, AppendPathLinksContoursAndEmptiesTheOther)
{
    EPath a, b;
    a.SetGeometry({0, 1}, {{0, 0}, {10, 0}});
    b.SetGeometry({0, 1, 0, 1}, {{20, 0}, {30, 0}, {40, 0}, {50, 0}});
    // Unlike Join, this keeps the other path's first point and turns only its first move into a
    // line. Kinds {0,1} and {0,1,0,1} give {0,1,1,1,0,1}: a new segment runs from (10,0) to
    // (20,0), while the move to (40,0) still starts a contour.
    a.AppendPath(&b);
    EXPECT_EQ(a.m_kinds, (Kinds{0, 1, 1, 1, 0, 1}));
    EXPECT_EQ(a.m_points.size(), 6u);
    EXPECT_TRUE(b.m_kinds.empty());
    EXPECT_TRUE(b.m_points.empty());
}

// ---------------------------------------------------------------------------
// Polylines

TEST(PathPolyline, IsPolylineAndConvertKeepContours)
{
    EPath empty;
    // No nodes at all, or a lone move, count as a polyline because nothing in them is curved.
    EXPECT_EQ(empty.IsPolyline(), 1);
    EPath move;
    move.SetGeometry({0}, {{1, 1}});
    EXPECT_EQ(move.IsPolyline(), 1);
    // One move per contour: a second move does not stop a polyline.
    EPath two;
    two.SetGeometry({0, 1, 0, 1}, {{0, 0}, {10, 0}, {20, 0}, {30, 0}});
    EXPECT_EQ(two.IsPolyline(), 1);
    two.ConvertToPolyline(1.0);
    EXPECT_EQ(two.m_kinds, (Kinds{0, 1, 0, 1}));

    // Two contours of curves stay two contours, with no joining segment.
    EPath curves;
    // A cubic from (0,0) to (100,0), then a half circle about (2000,0) from (1000,0) to (3000,0).
    // The two contours do not touch, so a segment joining them would show.
    curves.SetGeometry({0, 2, 0, 3}, {{0, 0}, {0, 100}, {100, 100}, {100, 0}, {1000, 0}, {2000, 0}, {0, 0},
                                      {3000, 0}});
    curves.ConvertToPolyline(1.0);
    EXPECT_EQ(curves.IsPolyline(), 1);
    int moves = 0;
    for (size_t i = 0; i < curves.m_kinds.size(); ++i)
        if (curves.m_kinds[i] == 0) {
            ++moves;
            // A node index serves as a point index here only because a polyline has exactly one
            // point per node. The point before the second move must be the cubic's end, and the
            // move itself the arc's start.
            if (i > 0) {
                EXPECT_EQ(curves.m_points[i - 1], CPoint(100, 0));
                EXPECT_EQ(curves.m_points[i], CPoint(1000, 0));
            }
        }
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(curves.m_points.back(), CPoint(3000, 0));
}

TEST(PathPolyline, RemoveShortSteps)
{
    struct Row {
        const char* name;
        Kinds kinds;
        Points points;
        // Compared with the sum of the x and y distances, not the straight distance. A step of
        // (5,5) counts as 10 and stays at a limit of 10, although its length is about 7.07; a step
        // of (3,3) counts as 6 and goes.
        int minStep;
        Points want;
        // Set when the whole path has shrunk to one point. The path then still gets a second
        // point, 100 units further in x and y, so that it has a segment.
        BOOL erased;
    };
    // Steps add up while points are dropped. With points at x 0, 4, 8 and 12 and a limit of 10,
    // those at 4 and 8 go, but 12 is measured from 0 and stays. A contour's start is not measured
    // against the contour before it, so (102,0) survives only 2 units from (100,0).
    const Row rows[] = {
        {"near point dropped", {0, 1, 1}, {{0, 0}, {3, 3}, {20, 0}}, 10, {{0, 0}, {20, 0}}, 0},
        {"single point left", {0, 1}, {{0, 0}, {2, 2}}, 10, {{0, 0}, {100, 100}}, 1},
        {"step equal to the limit stays", {0, 1}, {{0, 0}, {5, 5}}, 10, {{0, 0}, {5, 5}}, 0},
        {"measured from the last kept point", {0, 1, 1, 1}, {{0, 0}, {4, 0}, {8, 0}, {12, 0}}, 10,
         {{0, 0}, {12, 0}}, 0},
        {"each contour keeps its start",
         {0, 1, 0, 1},
         {{0, 0}, {100, 0}, {102, 0}, {200, 0}},
         10,
         {{0, 0}, {100, 0}, {102, 0}, {200, 0}},
         0},
        // A contour left with its start alone would only move the pen.
        {"speck contour after another goes",
         {0, 1, 1, 0, 1, 1},
         {{0, 0}, {100, 0}, {100, 100}, {500, 500}, {503, 502}, {505, 500}},
         10,
         {{0, 0}, {100, 0}, {100, 100}},
         0},
        {"speck contour between two goes",
         {0, 1, 0, 1, 0, 1},
         {{0, 0}, {100, 0}, {500, 500}, {502, 501}, {0, 300}, {100, 300}},
         10,
         {{0, 0}, {100, 0}, {0, 300}, {100, 300}},
         0},
        {"a lone move goes", {0, 0, 1}, {{7, 7}, {0, 0}, {50, 0}}, 10, {{0, 0}, {50, 0}}, 0},
        {"specks only: the first start stands for the path",
         {0, 1, 0, 1},
         {{0, 0}, {2, 2}, {300, 300}, {301, 301}},
         10,
         {{0, 0}, {100, 100}},
         1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EPath p;
        p.SetGeometry(r.kinds, r.points);
        p.RemoveShortSteps(r.minStep);
        EXPECT_EQ(p.m_points, r.want);
        // An assertion that ends the test, since points and kinds that no longer match make the
        // remaining checks meaningless.
        ASSERT_EQ(p.m_kinds.size(), p.m_points.size());
        EXPECT_EQ(p.m_erased, r.erased);
    }
    EPath two;
    // The table compares only points and counts, so these two paths check the kinds: the second
    // move must survive, and a dropped contour must take its move with it.
    two.SetGeometry({0, 1, 0, 1}, {{0, 0}, {100, 0}, {102, 0}, {200, 0}});
    two.RemoveShortSteps(10);
    EXPECT_EQ(two.m_kinds, (Kinds{0, 1, 0, 1}));
    EPath speck;
    speck.SetGeometry({0, 1, 1, 0, 1}, {{0, 0}, {100, 0}, {100, 100}, {500, 500}, {503, 502}});
    speck.RemoveShortSteps(10);
    EXPECT_EQ(speck.m_kinds, (Kinds{0, 1, 1}));
    // Not a polyline: nothing happens.
    EPath curve;
    curve.SetGeometry({0, 2}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    curve.RemoveShortSteps(10);
    EXPECT_EQ(curve.m_points.size(), 4u);
}

TEST(PathPolyline, SplitLongSegments)
{
    struct Row {
        const char* name;
        Kinds kinds;
        Points points;
        double length;
        Points want;
    };
    // In the diagonal row the segment is 500 long, so the first cut is 200/500 of the way, at
    // (120,160). From there 300 remain and 200/300 of that leads to (240,320). The last 100 are
    // within the limit and end the segment.
    const Row rows[] = {
        {"cut into pieces and remainder", {0, 1}, {{0, 0}, {250, 0}}, 100, {{0, 0}, {100, 0}, {200, 0}, {250, 0}}},
        {"exact length stays", {0, 1}, {{0, 0}, {100, 0}}, 100, {{0, 0}, {100, 0}}},
        {"the step between contours is not cut",
         {0, 1, 0, 1},
         {{0, 0}, {50, 0}, {1000, 0}, {1050, 0}},
         100,
         {{0, 0}, {50, 0}, {1000, 0}, {1050, 0}}},
        // Below one unit the cut points would round onto their start: the
        // path is flattened but nothing is cut (this used to loop forever).
        {"below one unit cuts nothing", {0, 1}, {{0, 0}, {250, 0}}, 0.4, {{0, 0}, {250, 0}}},
        {"zero cuts nothing", {0, 1}, {{0, 0}, {250, 0}}, 0.0, {{0, 0}, {250, 0}}},
        {"diagonal rounds its cut points", {0, 1}, {{0, 0}, {300, 400}}, 200, {{0, 0}, {120, 160}, {240, 320},
                                                                               {300, 400}}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EPath p;
        p.SetGeometry(r.kinds, r.points);
        p.SplitLongSegments(r.length);
        EXPECT_EQ(p.m_points, r.want);
        ASSERT_EQ(p.m_kinds.size(), p.m_points.size());
        for (size_t i = 1; i < p.m_points.size(); ++i) {
            // The distance to a move is the gap between two contours, not a segment, and may be
            // longer than the limit.
            if (p.m_kinds[i] == 0)
                continue;
            // Rows with a length below one unit are left uncut, so their segments may exceed it.
            // For the others one unit is allowed for the rounding of the cut points.
            if (r.length >= 1) {
                EXPECT_LE(std::hypot(p.m_points[i].x - p.m_points[i - 1].x, p.m_points[i].y - p.m_points[i - 1].y),
                          r.length + 1.0);
            }
        }
    }
    EPath two;
    two.SetGeometry({0, 1, 0, 1}, {{0, 0}, {50, 0}, {1000, 0}, {1050, 0}});
    two.SplitLongSegments(100);
    EXPECT_EQ(two.m_kinds, (Kinds{0, 1, 0, 1}));
}

TEST(PathPolyline, SplitLongSegmentsByUnitUsesOneSeventyFifthInch)
{
    EPath p;
    p.SetGeometry({0, 1}, {{0, 0}, {300, 0}});
    // After the cut at 266 only 34 units remain, less than the limit, so the segment's own end
    // follows as it is.
    p.SplitLongSegmentsByUnit();
    // 10000 / 75 = 133.33 from each rounded cut point: 133, then 266.
    EXPECT_EQ(p.m_points, (Points{{0, 0}, {133, 0}, {266, 0}, {300, 0}}));
}

// Cutting at a view's scale: lines as by SplitLongSegments, with any length
// (not only 1/75 inch), contour by contour.
TEST(PathPolyline, SplitLongSegmentsInViewCutsLinesContourByContour)
{
    struct Row {
        const char* name;
        Kinds kinds;
        Points points;
        // Not a whole number in one row. The next cut is measured from the last one after
        // rounding: 133 + 133.33 gives 266, not the 267 that counting from the start would give.
        double length;
        Kinds wantKinds;
        Points want;
    };
    const Row rows[] = {
        {"pieces and remainder", {0, 1}, {{0, 0}, {250, 0}}, 100, {0, 1, 1, 1}, {{0, 0}, {100, 0}, {200, 0}, {250, 0}}},
        {"a fractional length from each rounded cut", {0, 1}, {{0, 0}, {300, 0}}, 10000.0 / 75.0, {0, 1, 1, 1},
         {{0, 0}, {133, 0}, {266, 0}, {300, 0}}},
        {"diagonal", {0, 1}, {{0, 0}, {300, 400}}, 200, {0, 1, 1, 1}, {{0, 0}, {120, 160}, {240, 320}, {300, 400}}},
        {"exact length stays", {0, 1, 1}, {{0, 0}, {100, 0}, {100, 100}}, 100, {0, 1, 1},
         {{0, 0}, {100, 0}, {100, 100}}},
        {"no cut across the jump between contours", {0, 1, 0, 1}, {{0, 0}, {150, 0}, {5000, 0}, {5000, 150}}, 100,
         {0, 1, 1, 0, 1, 1}, {{0, 0}, {100, 0}, {150, 0}, {5000, 0}, {5000, 100}, {5000, 150}}},
        {"below one unit cuts nothing", {0, 1}, {{0, 0}, {250, 0}}, 0.5, {0, 1}, {{0, 0}, {250, 0}}},
        {"zero cuts nothing", {0, 1}, {{0, 0}, {250, 0}}, 0.0, {0, 1}, {{0, 0}, {250, 0}}},
        {"negative cuts nothing", {0, 1}, {{0, 0}, {250, 0}}, -10.0, {0, 1}, {{0, 0}, {250, 0}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The view's scale and origin must not leak into the document points.
        TestView view(7.0, -3000, 2000);
        EPath p;
        p.SetGeometry(r.kinds, r.points);
        // In the jump row each contour is 150 long and gets one cut at 100. The 4850 units between
        // the contours stay whole, and the second move keeps its place in the kinds.
        SplitLongSegmentsInView(p, &view, r.length);
        EXPECT_EQ(p.m_kinds, r.wantKinds);
        EXPECT_EQ(p.m_points, r.want);
    }

    // Without a view, or with a malformed node array, nothing changes.
    EPath alone;
    alone.SetGeometry({0, 1}, {{0, 0}, {250, 0}});
    // The line is longer than the limit and would be cut if there were a view.
    SplitLongSegmentsInView(alone, nullptr, 100);
    EXPECT_EQ(alone.m_points, (Points{{0, 0}, {250, 0}}));
    TestView view;
    EPath bad;
    // Written straight into the fields. The kinds ask for 5 points and there are 3, so the path
    // must come back untouched rather than partly cut.
    bad.m_kinds = {0, 2, 1};
    bad.m_points = {{0, 0}, {10, 10}, {500, 0}};
    SplitLongSegmentsInView(bad, &view, 100);
    EXPECT_EQ(bad.m_kinds, (Kinds{0, 2, 1}));
    EXPECT_EQ(bad.m_points.size(), 3u);
}

// Curves are flattened in document units with the steps the view's scale
// asks for: a curve seen large gets more points than the same curve seen
// small, every point lies on the curve, and no piece is longer than asked.
TEST(PathPolyline, SplitLongSegmentsInViewFlattensCurvesAtTheViewScale)
{
    const Kinds kinds{kNodeMove, kNodeBezier, kNodeQuadratic, kNodeArc, kNodeLine};
    const Points points{{0, 0},      {0, 30000},     {30000, 30000}, {30000, 0},     // cubic
                        {45000, -15000}, {60000, 0},                                 // quadratic
                        {70000, 0},  {1, 0},         {80000, 0},                     // arc about (70000, 0)
                        {80000, -20000}};
    // Each call has its own view and path, so the results do not affect one another.
    auto flattenedAt = [&](double unitsPerPixel, double length) {
        TestView view(unitsPerPixel);
        EPath p;
        p.SetGeometry(kinds, points);
        SplitLongSegmentsInView(p, &view, length);
        return std::make_pair(p.m_kinds, p.m_points);
    };
    // A limit of 1e9 is longer than anything here, so no piece is cut and the number of points
    // depends on the flattening alone.
    const auto nearView = flattenedAt(10.0, 1e9);
    const auto farView = flattenedAt(400.0, 1e9);
    EXPECT_GT(nearView.second.size(), 2 * farView.second.size());
    for (const auto* f : {&nearView, &farView}) {
        const Kinds& k = f->first;
        const Points& pts = f->second;
        ASSERT_EQ(k.size(), pts.size());
        EXPECT_EQ(k.front(), kNodeMove);
        // The five nodes form one contour, so flattening a curve must not bring in moves of its
        // own.
        EXPECT_EQ(std::count(k.begin(), k.end(), kNodeMove), 1);
        // The node ends are kept exactly.
        for (const CPoint end : {CPoint(30000, 0), CPoint(60000, 0), CPoint(80000, 0), CPoint(80000, -20000)})
            EXPECT_NE(std::find(pts.begin(), pts.end(), end), pts.end()) << end.x << "," << end.y;
        // The arc's points lie on its circle, in document units.
        for (const CPoint& q : pts) {
            // Picks out the arc by x. The cubic and the quadratic end at or before 60000 and the
            // last line runs down at x = 80000, so only arc points lie strictly between.
            if (q.x > 60000 && q.x < 80000) {
                EXPECT_NEAR(std::hypot(q.x - 70000.0, double(q.y)), 10000.0, 2.0) << q.x << "," << q.y;
            }
        }
    }
    // The cubic's samples stay on it: each lies within a unit or two of
    // the curve evaluated at its nearest parameter.
    auto cubic = [](double t) {
        // The start (0,0) adds nothing and is left out. At t = 0.5 the curve is at (15000, 22500).
        const double u = 1 - t;
        return std::make_pair(3 * u * u * t * 0 + 3 * u * t * t * 30000 + t * t * t * 30000,
                              3 * u * u * t * 30000 + 3 * u * t * t * 30000);
    };
    for (const CPoint& q : nearView.second) {
        // The points come in path order with the cubic first, so its end at (30000,0) is where
        // this check stops.
        if (q.x > 30000 || (q.x == 30000 && q.y == 0))
            break;
        double best = 1e18;
        // Neighbouring samples are at most 90000 / 40000 = 2.25 units apart, so the nearest one is
        // within about 1.13 units of a point on the curve. The limit of 3 covers that and the
        // rounding to whole units; far fewer samples would make good points fail.
        for (int i = 0; i <= 40000; ++i) {
            const auto [x, y] = cubic(i / 40000.0);
            best = std::min(best, std::hypot(x - q.x, y - q.y));
        }
        EXPECT_LT(best, 3.0) << q.x << "," << q.y;
    }
    // Cut at 500 units: no piece longer, apart from the rounding of its ends.
    const Points cut = flattenedAt(400.0, 500.0).second;
    EXPECT_GT(cut.size(), farView.second.size());
    for (size_t i = 1; i < cut.size(); ++i)
        EXPECT_LE(std::hypot(double(cut[i].x - cut[i - 1].x), double(cut[i].y - cut[i - 1].y)), 501.0);
}

TEST(PathFlatten, ForViewKeepsDocumentUnitsAndStepsOverEachNode)
{
    // The origin is not zero, so device coordinates passed on by mistake would not match the
    // document points expected below.
    TestView view(25.0, 1000, 1000);
    EPath p;
    // A quadratic takes two points, a tiny arc adds nothing, lines their end.
    p.SetGeometry({kNodeMove, kNodeQuadratic, kNodeArc, kNodeLine},
                  {{0, 0}, {5000, 5000}, {10000, 0}, {10002, 0}, {1, 0}, {10000, 3}, {20000, 0}});
    std::vector<CPoint> out;
    // Index of the next unread point, carried from call to call. It moves on by the points a node
    // owns, not by the points it adds to the output, so the nodes must be passed in path order.
    int idx = 0;
    FlattenNodeForView(p, &view, kNodeMove, idx, out);
    EXPECT_EQ(idx, 1);
    EXPECT_EQ(out, (Points{{0, 0}}));
    FlattenNodeForView(p, &view, kNodeQuadratic, idx, out);
    EXPECT_EQ(idx, 3);
    ASSERT_GT(out.size(), 3u);
    EXPECT_EQ(out.back(), CPoint(10000, 0));
    const size_t afterCurve = out.size();
    // The centre is 2 units from the arc's start. Even the arc's end (10000,3) is not added, yet
    // its three points must be stepped over or the line after it would read the wrong one.
    FlattenNodeForView(p, &view, kNodeArc, idx, out);
    EXPECT_EQ(idx, 6);
    EXPECT_EQ(out.size(), afterCurve) << "an arc of radius 4 or less adds nothing";
    FlattenNodeForView(p, &view, kNodeLine, idx, out);
    EXPECT_EQ(idx, 7);
    EXPECT_EQ(out.back(), CPoint(20000, 0));
    // A node whose points are missing adds nothing and ends the walk.
    EPath shortOfPoints;
    shortOfPoints.m_kinds = {kNodeMove, kNodeBezier};
    shortOfPoints.m_points = {{0, 0}, {10, 10}};
    out.clear();
    // The cubic needs the points at 1, 2 and 3, and only the first exists. The index is set to the
    // number of points, so nodes after it find nothing to read either.
    idx = 1;
    FlattenNodeForView(shortOfPoints, &view, kNodeBezier, idx, out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(idx, 2);
}

TEST(PathPolyline, SmoothPolylineAveragesNeighbours)
{
    EPath p;
    p.SetGeometry({0, 1, 1, 1, 1}, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
    // Works in place from the first point on, so P1 already uses the smoothed P0; with the old P0
    // it would be (75,25). The last point repeats the first, so the neighbour before P0 is the one
    // before that, (0,100).
    p.SmoothPolyline();
    ASSERT_EQ(p.m_points.size(), 5u);
    // P0 = 0.5 (0,0) + 0.25 (0,100) + 0.25 (100,0) = (25, 25).
    EXPECT_EQ(p.m_points[0], CPoint(25, 25));
    // P1 = 0.5 (100,0) + 0.25 P0' + 0.25 (100,100) = (81, 31).
    EXPECT_EQ(p.m_points[1], CPoint(81, 31));
    EXPECT_EQ(p.m_points[4], CPoint(0, 0));  // the last point stays
    EXPECT_EQ(p.HasArc(), 0);
    EPath arc;
    arc.SetGeometry({0, 3}, {{0, 0}, {50, 0}, {1, 0}, {100, 0}});
    EXPECT_EQ(arc.HasArc(), 1);
}

// ---------------------------------------------------------------------------
// Direction

TEST(PathDirection, ClosedOutlinesTurnAsAsked)
{
    // Counter-clockwise square, y up.
    auto square = std::unique_ptr<EPath>(
        MakePath({0, 1, 1, 1, 1}, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}, 1));
    // A positive area means counter-clockwise, so the checks below prove a real turn. Direction 1
    // asks for clockwise and 0 for counter-clockwise.
    ASSERT_GT(Shoelace(square->m_points), 0);
    square->SetDirection(1);
    EXPECT_LT(Shoelace(square->m_points), 0);
    EXPECT_EQ(square->m_orientation, 1);
    EXPECT_EQ(square->m_wantedOrientation, 1);
    const Points once = square->m_points;
    // Asking again for the direction the outline already has must not reverse it.
    square->SetDirection(1);
    EXPECT_EQ(square->m_points, once);
    square->SetDirection(0);
    EXPECT_GT(Shoelace(square->m_points), 0);
    EXPECT_EQ(square->m_orientation, 0);

    // The top is a horizontal edge: the order along it decides.  This one
    // runs left along its top edge (counter-clockwise).
    auto flatTop = std::unique_ptr<EPath>(
        MakePath({0, 1, 1, 1, 1}, {{1000, 1000}, {0, 1000}, {0, 0}, {1000, 0}, {1000, 1000}}, 1));
    flatTop->SetDirection(1);
    EXPECT_LT(Shoelace(flatTop->m_points), 0);
}

TEST(PathDirection, SmallAndOpenPaths)
{
    // A triangle: three corners and the closing point are measured.
    auto tri = std::unique_ptr<EPath>(MakePath({0, 1, 1, 1}, {{0, 0}, {1000, 0}, {0, 1000}, {0, 0}}, 1));
    tri->SetDirection(1);
    EXPECT_LT(Shoelace(tri->m_points), 0);

    // All points within 35 units: nothing measured, orientation kept.
    auto tiny = std::unique_ptr<EPath>(MakePath({0, 1, 1, 1, 1}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 1));
    tiny->m_orientation = 0;
    const Points before = tiny->m_points;
    tiny->SetDirection(1);
    EXPECT_EQ(tiny->m_points, before);
    EXPECT_EQ(tiny->m_orientation, 0);
    // The request is stored even when nothing could be measured, so the wanted and the actual
    // orientation may differ.
    EXPECT_EQ(tiny->m_wantedOrientation, 1);

    // An open path is judged by its two ends: 1 makes it run from left to right, so this one is
    // reversed.
    auto open = std::unique_ptr<EPath>(MakePath({0, 1}, {{100, 0}, {0, 0}}, 0));
    open->SetDirection(1);
    EXPECT_EQ(open->m_points, (Points{{0, 0}, {100, 0}}));
    EXPECT_EQ(open->m_orientation, 1);

    // Both ends have the same x, so left and right cannot decide. Here 1 leaves the path alone
    // while both calls with 0 reverse it, so repeating a call does not keep the result as it does
    // for closed outlines.
    auto vertical = std::unique_ptr<EPath>(MakePath({0, 1}, {{0, 0}, {0, 100}}, 0));
    vertical->SetDirection(1);
    EXPECT_EQ(vertical->m_points.front(), CPoint(0, 0));
    vertical->SetDirection(0);
    EXPECT_EQ(vertical->m_points.front(), CPoint(0, 100));
    vertical->SetDirection(0);
    EXPECT_EQ(vertical->m_points.front(), CPoint(0, 0));
}

TEST(PathDirection, TwoContoursAreTurnedByTheTopContour)
{
    // Outer counter-clockwise square with a hole: asking for clockwise
    // reverses the path (both contours), judged at the outer contour's top.
    auto p = std::unique_ptr<EPath>(MakePath(
        {0, 1, 1, 1, 1, 0, 1, 1, 1, 1},
        {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}, {300, 300}, {300, 600}, {600, 600}, {600, 300},
         {300, 300}},
        1));
    p->SetDirection(1);
    ASSERT_EQ(p->m_kinds, (Kinds{0, 1, 1, 1, 1, 0, 1, 1, 1, 1}));
    // Reversal also swaps the contours, so the outer square now takes the last five points.
    const Points outer(p->m_points.begin() + 5, p->m_points.end());
    EXPECT_LT(Shoelace(outer), 0);
    EXPECT_EQ(p->m_orientation, 1);
}

TEST(PathDirection, RandomPolygonsAgreeWithShoelaceSign)
{
    // A fixed seed gives the same polygons in each run, so a failing round can be repeated.
    std::mt19937 rng(1234);
    for (int round = 0; round < 300; ++round) {
        // 3 to 32 corners, each number ten times in 300 rounds.
        const Points poly = samples::RandomStarPolygon(rng, 3 + round % 30);
        Kinds kinds(poly.size(), 1);
        kinds[0] = 0;
        // Each direction starts from a new path, so the second does not depend on what the first
        // left behind.
        for (int want : {1, 0}) {
            auto p = std::unique_ptr<EPath>(MakePath(kinds, poly, 1));
            p->SetDirection(want);
            const double area = Shoelace(p->m_points);
            if (want == 1)
                EXPECT_LT(area, 0) << "round " << round;
            else
                EXPECT_GT(area, 0) << "round " << round;
        }
    }
}

// ---------------------------------------------------------------------------
// Top point and contour start

TEST(PathStart, FindMaxYPoint)
{
    EPath a;
    // Three points share the top y of 9, and the one with the smallest x wins: index 2, at x = 1.
    a.SetGeometry({0, 1, 1, 1}, {{0, 5}, {3, 9}, {1, 9}, {2, 9}});
    EXPECT_EQ(a.FindMaxYPoint(), 2);
    EPath b;
    b.SetGeometry({0, 1}, {{1, 9}, {5, 9}});
    EXPECT_EQ(b.FindMaxYPoint(), 0);
    EPath c;
    // When x is equal too, the first of the points is taken.
    c.SetGeometry({0, 1, 1}, {{1, 9}, {0, 0}, {1, 9}});
    EXPECT_EQ(c.FindMaxYPoint(), 0);
    EPath empty;
    // An empty path also gives 0, so the result is no proof that there is a point to read.
    EXPECT_EQ(empty.FindMaxYPoint(), 0);
}

TEST(PathStart, MoveStartToNode)
{
    struct Row {
        const char* name;
        Kinds kinds;
        Points points;
        BOOL closed;
        // Index of a node, not of a point. The contour's new start is the point where that node's
        // segment begins, which is the end of the node before it.
        int node;
        Kinds wantKinds;
        Points wantPoints;
    };
    const Points square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    // In the first row node 2 begins at (10,0). The old start (0,0), stored twice, is kept once,
    // and (10,0) is repeated at the end to close the contour, so the number of points stays the
    // same. In the last row node 6 belongs to the second contour and the first one is not touched.
    const Row rows[] = {
        {"closed square from node 2", {0, 1, 1, 1, 1}, square, 1, 2, {0, 1, 1, 1, 1},
         {{10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}}},
        {"node 0 changes nothing", {0, 1, 1, 1, 1}, square, 1, 0, {0, 1, 1, 1, 1}, square},
        {"past the end changes nothing", {0, 1, 1, 1, 1}, square, 1, 5, {0, 1, 1, 1, 1}, square},
        {"open path changes nothing", {0, 1, 1, 1, 1}, square, 0, 2, {0, 1, 1, 1, 1}, square},
        {"curves keep their points",
         {0, 2, 1, 1},
         {{0, 0}, {3, 5}, {7, 5}, {10, 0}, {10, -10}, {0, 0}},
         1,
         2,
         {0, 1, 1, 2},
         {{10, 0}, {10, -10}, {0, 0}, {3, 5}, {7, 5}, {10, 0}}},
        {"second contour turns in its place",
         {0, 1, 1, 1, 0, 1, 1, 1},
         {{0, 0}, {9, 0}, {0, 9}, {0, 0}, {50, 50}, {60, 50}, {50, 60}, {50, 50}},
         1,
         6,
         {0, 1, 1, 1, 0, 1, 1, 1},
         {{0, 0}, {9, 0}, {0, 9}, {0, 0}, {60, 50}, {50, 60}, {50, 50}, {60, 50}}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EPath p;
        p.SetGeometry(r.kinds, r.points);
        // The flag decides, not the coordinates: the open row uses the same square with equal
        // first and last points and must stay as it is.
        p.m_closed = r.closed;
        p.MoveStartToNode(r.node);
        EXPECT_EQ(p.m_kinds, r.wantKinds);
        EXPECT_EQ(p.m_points, r.wantPoints);
        EXPECT_EQ(p.m_closed, r.closed);
    }
}

}  // namespace

}  // namespace ops_test
