// Corner workers of the segment working list: clearing round a corner and
// fillets, checked through the path rebuilt from the list.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "path/path.h"
#include "path/tests/test_view.h"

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
