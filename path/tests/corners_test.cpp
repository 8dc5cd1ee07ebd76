// Corner workers of the segment working list: clearing round a corner and
// fillets, checked through the path rebuilt from the list.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "path/path.h"
#include "path/tests/test_view.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace corners_test {

namespace {

using Kinds = std::vector<int>;
using Points = std::vector<CPoint>;

std::unique_ptr<EPath> Make(const Kinds& k, const Points& p, BOOL closed)
{
    auto path = std::unique_ptr<EPath>(MakePath(k, p, closed));
    path->RecalcBounds(1);
    path->m_closed = closed;
    return path;
}

// Builds the list, lets work change it, rebuilds the path.
template <typename Work>
void Through(EPath& p, Work&& work)
{
    EPath::PathElemList list;
    p.BuildSegmentList(list);
    work(list);
    p.RemoveDroppedSegments(list);
    p.RebuildFromSegmentList(list);
    p.FreeSegmentList(list);
}

TEST(PathFillet, RightAngleGetsATangentArc)
{
    // Left turn and right turn: the arc turns the same way as the corner.
    struct Case {
        Points pts;
        CPoint k1, centre, k2;
        int direction;
    } cases[] = {
        {{{0, 0}, {1000, 0}, {1000, 1000}}, {900, 0}, {900, 100}, {1000, 100}, 0},
        {{{0, 0}, {1000, 0}, {1000, -1000}}, {900, 0}, {900, -100}, {1000, -100}, 1},
    };
    for (const auto& c : cases) {
        auto p = Make({0, 1, 1}, c.pts, 0);
        int result = -1;
        Through(*p, [&](EPath::PathElemList& l) { result = EPath::FilletCorners(l, 100.0, l.end(), 0.5, 0); });
        EXPECT_EQ(result, 0);
        ASSERT_EQ(p->m_kinds, (Kinds{0, 1, 3, 1}));
        EXPECT_EQ(p->m_points, (Points{c.pts[0], c.k1, c.centre, CPoint(c.direction, 0), c.k2, c.pts[2]}));
    }
}

TEST(PathFillet, ShallowShortAndSelectedCorners)
{
    const Points pts{{0, 0}, {1000, 0}, {1000, 1000}, {2000, 1000}};
    // Turn below the threshold: sharp.
    auto shallow = Make({0, 1, 1, 1}, pts, 0);
    Through(*shallow, [&](EPath::PathElemList& l) { EPath::FilletCorners(l, 100.0, l.end(), 2.0, 0); });
    EXPECT_EQ(shallow->m_points, pts);
    // A line shorter than the fillet distance keeps its corner sharp.
    const Points shortPts{{0, 0}, {1000, 0}, {1000, 50}, {2000, 50}};
    auto shortLine = Make({0, 1, 1, 1}, shortPts, 0);
    Through(*shortLine, [&](EPath::PathElemList& l) { EPath::FilletCorners(l, 100.0, l.end(), 0.5, 0); });
    EXPECT_EQ(shortLine->m_points, shortPts);
    // Only the corner before the given record.
    auto one = Make({0, 1, 1, 1}, pts, 0);
    int result = 0;
    Through(*one, [&](EPath::PathElemList& l) {
        result = EPath::FilletCorners(l, 100.0, std::next(l.begin(), 2), 0.5, 0);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(one->m_kinds, (Kinds{0, 1, 1, 3, 1}));
    EXPECT_EQ(one->m_points[2], CPoint(1000, 900));
    // At the first record: nothing.
    auto none = Make({0, 1, 1, 1}, pts, 0);
    Through(*none, [&](EPath::PathElemList& l) { EXPECT_EQ(EPath::FilletCorners(l, 100.0, l.begin(), 0.5, 0), 0); });
    EXPECT_EQ(none->m_points, pts);
}

TEST(PathFillet, ClosedSquareRoundsEveryCornerOnce)
{
    auto sq = Make({0, 1, 1, 1, 1}, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}, 1);
    Through(*sq, [&](EPath::PathElemList& l) { EPath::FilletCorners(l, 100.0, l.end(), 0.5, 0); });
    int arcs = 0;
    for (int k : sq->m_kinds)
        arcs += k == kNodeArc;
    EXPECT_EQ(arcs, 4);
    EXPECT_TRUE(sq->m_closed);
    EXPECT_EQ(sq->m_points.front(), sq->m_points.back());
    // Two contours: no corner joins one to the other.
    auto two = Make({0, 1, 1, 0, 1, 1}, {{0, 0}, {1000, 0}, {1000, 1000}, {5000, 0}, {6000, 0}, {6000, 1000}}, 0);
    Through(*two, [&](EPath::PathElemList& l) { EPath::FilletCorners(l, 100.0, l.end(), 0.5, 0); });
    EXPECT_EQ(two->m_kinds, (Kinds{0, 1, 3, 1, 0, 1, 3, 1}));
}

TEST(PathCornerCut, ZigZagInsideTheCircleBecomesOneLine)
{
    const Points zig{{0, 0}, {50, 50}, {100, 0}, {150, 50}, {1000, 50}};
    auto p = Make({0, 1, 1, 1, 1}, zig, 0);
    Through(*p, [&](EPath::PathElemList& l) {
        EPath::PathElemPos out;
        EPath::CutAfterCorner(l, 300.0, l.begin(), &out);
        ASSERT_NE(out, l.end());
        EXPECT_EQ((*out)->m_kind, 1);
    });
    ASSERT_EQ(p->m_points.size(), 3u);
    EXPECT_EQ(p->m_points[0], CPoint(0, 0));
    EXPECT_NEAR(std::hypot(p->m_points[1].x, p->m_points[1].y), 300.0, 1.5);
    EXPECT_EQ(p->m_points[1].y, 50);
    EXPECT_EQ(p->m_points[2], CPoint(1000, 50));

    // The first segment already leaves the circle: nothing changes.
    const Points straight{{0, 0}, {1000, 0}, {1000, 1000}};
    auto q = Make({0, 1, 1}, straight, 0);
    Through(*q, [&](EPath::PathElemList& l) {
        EPath::PathElemPos out;
        EPath::CutAfterCorner(l, 300.0, l.begin(), &out);
        EXPECT_EQ(out, l.begin());
    });
    EXPECT_EQ(q->m_points, straight);

    // Backwards: short steps before the corner at (1000,50).
    const Points back{{0, 50}, {850, 50}, {900, 0}, {950, 50}, {1000, 50}};
    auto r = Make({0, 1, 1, 1, 1}, back, 0);
    Through(*r, [&](EPath::PathElemList& l) {
        EPath::PathElemPos out;
        EPath::CutBeforeCorner(l, 300.0, std::prev(l.end()), &out);
    });
    ASSERT_EQ(r->m_points.size(), 3u);
    EXPECT_NEAR(r->m_points[1].x, 700, 1);
    EXPECT_EQ(r->m_points[2], CPoint(1000, 50));
}

TEST(PathCornerCut, ArcsAndCurvesAreCutAtTheCircle)
{
    // Short line into the corner's circle, then an arc leaving it.
    const Points pts{{0, 0}, {40, 0}, {1040, 0}, {0, 0}, {2040, 0}};
    auto p = Make({0, 1, 3}, pts, 0);
    Through(*p, [&](EPath::PathElemList& l) { EPath::CutAfterCorner(l, 300.0, l.begin(), nullptr); });
    ASSERT_EQ(p->m_kinds, (Kinds{0, 1, 3}));
    EXPECT_NEAR(std::hypot(p->m_points[1].x, p->m_points[1].y), 300.0, 2.0);
    EXPECT_EQ(p->m_points[2], CPoint(1040, 0));
    // A curve: the part after the crossing is kept.
    const Points cpts{{0, 0}, {40, 0}, {300, 300}, {600, 600}, {1000, 1000}};
    auto c = Make({0, 1, 2}, cpts, 0);
    Through(*c, [&](EPath::PathElemList& l) { EPath::CutAfterCorner(l, 200.0, l.begin(), nullptr); });
    ASSERT_EQ(c->m_kinds, (Kinds{0, 1, 2}));
    EXPECT_NEAR(std::hypot(c->m_points[1].x, c->m_points[1].y), 200.0, 20.0);
    EXPECT_EQ(c->m_points.back(), CPoint(1000, 1000));
}

}  // namespace

// ---------------------------------------------------------------------------
// Smoothing small angles

namespace {

int CountKind(const EPath& p, int kind) { return static_cast<int>(std::count(p.m_kinds.begin(), p.m_kinds.end(), kind)); }

// Radius of every arc node, in order.
std::vector<double> ArcRadii(const EPath& p)
{
    std::vector<double> out;
    int k = 0;
    for (int kind : p.m_kinds) {
        if (kind == kNodeArc) {
            const CPoint c = p.m_points[k], e = p.m_points[k + 2];
            out.push_back(std::hypot(e.x - c.x, e.y - c.y));
        }
        k += NodePointCount(kind);
    }
    return out;
}

const Points kStairs{{0, 0}, {3000, 0}, {3000, 3000}, {6000, 3000}, {6000, 6000}};

}  // namespace

TEST(SmoothSmallAngles, EveryCornerTurningMoreThanTheAngle)
{
    struct Row {
        double radius, angle;
        int arcs;
        double arcRadius;
    } rows[] = {
        {0.0, 45.0, 3, 100.0},     // raised to 200: cut at 300, rounded with 100
        {150.0, 45.0, 3, 100.0},   // still below 200
        {1000.0, 45.0, 3, 500.0},  // rounded with half the radius
        {1000.0, 100.0, 0, 0.0},   // right angles turn by 90 degrees only
    };
    for (const Row& r : rows) {
        auto p = Make({0, 1, 1, 1, 1}, kStairs, 0);
        p->SmoothSmallAngles(r.radius, r.angle, 0);
        EXPECT_EQ(CountKind(*p, kNodeArc), r.arcs) << r.radius << " " << r.angle;
        for (double rr : ArcRadii(*p))
            EXPECT_NEAR(rr, r.arcRadius, 2.0) << r.radius;
        if (r.arcs == 0) {
            EXPECT_EQ(p->m_points, kStairs);
        }
        EXPECT_EQ(p->m_points.front(), kStairs.front());
        EXPECT_EQ(p->m_points.back(), kStairs.back());
        EXPECT_EQ(CountKind(*p, kNodeMove), 1);
    }
}

TEST(SmoothSmallAngles, SelectedNodeShortSegmentsAndContours)
{
    // Only the corner at the selected node (the point (3000, 3000)), a right
    // turn: the fillet of radius 200 is centred at (3200, 2800).
    auto one = Make({0, 1, 1, 1, 1}, kStairs, 0);
    one->m_selPoints = {2};
    one->m_selNodes = {2};
    one->SmoothSmallAngles(400.0, 45.0, 0);
    ASSERT_EQ(CountKind(*one, kNodeArc), 1);
    int k = 0;
    for (int kind : one->m_kinds) {
        if (kind == kNodeArc) {
            EXPECT_NEAR(std::hypot(one->m_points[k].x - 3200, one->m_points[k].y - 2800), 0.0, 3.0);
        }
        k += NodePointCount(kind);
    }
    EXPECT_NE(std::find(one->m_points.begin(), one->m_points.end(), CPoint(3000, 0)), one->m_points.end());

    // A selected point that starts no segment (the last point) changes nothing.
    auto last = Make({0, 1, 1, 1, 1}, kStairs, 0);
    last->m_selPoints = {4};
    last->SmoothSmallAngles(400.0, 45.0, 0);
    EXPECT_EQ(last->m_points, kStairs);

    // A step under 30 units beside a corner that is not cut disappears.
    auto shortStep = Make({0, 1, 1, 1}, {{0, 0}, {3000, 0}, {3020, 5}, {6000, 10}}, 0);
    shortStep->SmoothSmallAngles(0.0, 45.0, 0);
    EXPECT_EQ(shortStep->m_points, (Points{{0, 0}, {3000, 0}, {6000, 10}}));

    // A square with a square hole: both contours keep their own start and
    // close on it; every corner, the closing ones included, is rounded.
    auto ring = Make({0, 1, 1, 1, 1, 0, 1, 1, 1, 1},
                     {{0, 0}, {0, 10000}, {10000, 10000}, {10000, 0}, {0, 0},
                      {3000, 3000}, {7000, 3000}, {7000, 7000}, {3000, 7000}, {3000, 3000}},
                     1);
    ring->SmoothSmallAngles(400.0, 45.0, 0);
    EXPECT_EQ(CountKind(*ring, kNodeMove), 2);
    EXPECT_EQ(CountKind(*ring, kNodeArc), 8);
    EXPECT_TRUE(ring->m_closed);
    int start = 0, p = 0;
    std::vector<std::pair<CPoint, CPoint>> ends;
    for (std::size_t n = 0; n < ring->m_kinds.size(); ++n) {
        if (ring->m_kinds[n] == kNodeMove && n > 0) {
            ends.push_back({ring->m_points[start], ring->m_points[p - 1]});
            start = p;
        }
        p += NodePointCount(ring->m_kinds[n]);
    }
    ends.push_back({ring->m_points[start], ring->m_points[p - 1]});
    ASSERT_EQ(ends.size(), 2u);
    for (const auto& e : ends)
        EXPECT_EQ(e.first, e.second);
}

}  // namespace corners_test
