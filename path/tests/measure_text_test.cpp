// Lengths along a path and the measures that place text on it.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "path/path.h"
#include "path/tests/test_view.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace measure_text_test {

namespace {

constexpr double kPi = 3.141592653589793;

std::unique_ptr<EPath> Make(const std::vector<int>& k, const std::vector<CPoint>& p, BOOL closed)
{
    auto path = std::unique_ptr<EPath>(MakePath(k, p, closed));
    path->RecalcBounds(1);
    path->m_closed = closed;
    return path;
}

// Counter-clockwise square from (x, y).
std::unique_ptr<EPath> Square(int x, int y, int side)
{
    return Make({0, 1, 1, 1, 1}, {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}}, 1);
}

}  // namespace

TEST(PathLength, LinesCurvesArcsAndContours)
{
    struct Row {
        const char* name;
        std::unique_ptr<EPath> path;
        double length, tolerance;
    };
    Row rows[] = {
        {"one line", Make({0, 1}, {{0, 0}, {3000, 4000}}, 0), 5000.0, 0.001},
        {"square", Square(0, 0, 10000), 40000.0, 0.001},
        {"two contours, no jump", Make({0, 1, 1, 1, 1, 0, 1, 1, 1, 1},
                                       {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 0},
                                        {50000, 0}, {60000, 0}, {60000, 10000}, {50000, 10000}, {50000, 0}},
                                       1),
         80000.0, 0.001},
        {"quarter arc", Make({0, 3}, {{10000, 0}, {0, 0}, {0, 0}, {0, 10000}}, 0), kPi * 5000.0, 1.0},
        {"straight cubic", Make({0, 2}, {{0, 0}, {3000, 0}, {6000, 0}, {9000, 0}}, 0), 9000.0, 2.0},
        // A quadratic is measured as its curve and the line after it still counts.
        {"quadratic then line", Make({0, 4, 1}, {{0, 0}, {3000, 0}, {6000, 0}, {6000, 4000}}, 0), 10000.0, 2.0},
        {"empty", Make({}, {}, 0), 0.0, 0.0},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(r.path->GetLength(), r.length, r.tolerance) << r.name;
}

TEST(PathLength, PointAndDirectionAtADistance)
{
    auto sq = Square(0, 0, 10000);
    auto two = Make({0, 1, 1, 1, 1, 0, 1, 1, 1, 1},
                    {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 0},
                     {20000, 0}, {30000, 0}, {30000, 10000}, {20000, 10000}, {20000, 0}},
                    1);
    auto arc = Make({0, 3}, {{10000, 0}, {0, 0}, {0, 0}, {0, 10000}}, 0);
    struct Row {
        const char* name;
        EPath* path;
        double distance, total;
        CPoint point;
        double angle;
    } rows[] = {
        {"start", sq.get(), 0.0, 0.0, {0, 0}, 0.0},
        {"second side", sq.get(), 15000.0, 0.0, {10000, 5000}, kPi / 2},
        {"at a node: the next side", sq.get(), 10000.0, 0.0, {10000, 0}, kPi / 2},
        {"negative, wrapped", sq.get(), -5000.0, 40000.0, {0, 5000}, 3 * kPi / 2},
        {"beyond the end: next lap", sq.get(), 45000.0, 0.0, {5000, 0}, 0.0},
        {"second contour", two.get(), 45000.0, 0.0, {25000, 0}, 0.0},
        {"middle of a quarter arc", arc.get(), kPi * 2500.0, 0.0, {7071, 7071}, 3 * kPi / 4},
    };
    for (const Row& r : rows) {
        double angle = -1;
        CPoint p(-1, -1);
        ASSERT_TRUE(r.path->PointAtDistance(r.distance, &angle, &p, r.total)) << r.name;
        EXPECT_NEAR(p.x, r.point.x, 2) << r.name;
        EXPECT_NEAR(p.y, r.point.y, 2) << r.name;
        EXPECT_NEAR(std::fmod(angle + 2 * kPi, 2 * kPi), r.angle, 0.002) << r.name;
    }
    // Still negative after the wrap, or a path without length: nothing written.
    double angle = 7;
    CPoint p(1, 2);
    EXPECT_FALSE(sq->PointAtDistance(-50000.0, &angle, &p, 40000.0));
    auto dot = Make({0, 1}, {{5, 5}, {5, 5}}, 0);
    EXPECT_FALSE(dot->PointAtDistance(0.0, &angle, &p, 0.0));
    EXPECT_EQ(p, CPoint(1, 2));
    EXPECT_EQ(angle, 7);
}

TEST(PathLength, AnchorDistanceOfEachPosition)
{
    auto sq = Square(0, 0, 10000);
    // Counter-clockwise from (0, 0): the bottom is crossed at 5000, the right
    // side at 15000, the top at 25000, the left side at 35000.
    const double want[4] = {25000.0, 5000.0, 35000.0, 15000.0};
    for (int position = 0; position < 4; ++position)
        EXPECT_NEAR(sq->GetAnchorDistance(position), want[position], 0.5) << position;
    // A circle of two arcs: its top lies a quarter turn from (10000, 0).
    auto disc = Make({0, 3, 3}, {{10000, 0}, {0, 0}, {0, 0}, {-10000, 0}, {0, 0}, {0, 0}, {10000, 0}}, 1);
    EXPECT_NEAR(disc->GetAnchorDistance(0), kPi * 5000.0, 3.0);
    EXPECT_NEAR(disc->GetAnchorDistance(1), kPi * 15000.0, 3.0);
    EXPECT_EQ(Make({}, {}, 0)->GetAnchorDistance(0), 0.0);
}

TEST(PathLength, StepsAlongAPolylineAndOffsetsOfAnOpenPath)
{
    auto sq = Square(0, 0, 10000);
    struct Row {
        int length, from, to;
    } rows[] = {{15000, 0, 2}, {-5000, 0, 3}, {0, 3, 3}, {10000, 1, 2}};
    for (const Row& r : rows) {
        int to = -1;
        ASSERT_TRUE(sq->StepAlongPolyline(r.length, r.from, &to));
        EXPECT_EQ(to, r.to) << r.length << " from " << r.from;
    }
    auto curve = Make({0, 2}, {{0, 0}, {3000, 0}, {6000, 0}, {9000, 0}}, 0);
    int to = -1;
    EXPECT_FALSE(curve->StepAlongPolyline(100, 0, &to));
    EXPECT_EQ(to, -1);

    // An open line gets one parallel copy at the distance; the path stays.
    auto line = Make({0, 1, 1}, {{0, 0}, {10000, 0}, {20000, 0}}, 0);
    std::vector<EPath*> out;
    line->BuildTextPathOffsets(1000.0, &out, 0);
    ASSERT_EQ(out.size(), 1u);
    for (const CPoint& q : out[0]->m_points)
        EXPECT_NEAR(std::abs(q.y), 1000, 15);
    EXPECT_EQ(line->m_points, (std::vector<CPoint>{{0, 0}, {10000, 0}, {20000, 0}}));
    for (EPath* p : out)
        delete p;

    // A clockwise square whose top is crossed by the probe on the segment
    // ending at point 3; 2000 back from there is point 2, so the segment of
    // node 2 (from the top-left corner) becomes the first.
    auto start = Make({0, 1, 1, 1, 1, 1},
                      {{0, 0}, {0, 10000}, {4000, 10000}, {10000, 10000}, {10000, 0}, {0, 0}}, 1);
    start->MoveStartToPosition(0, 1, 2000.0);
    EXPECT_EQ(start->m_points.front(), CPoint(0, 10000));
    EXPECT_EQ(start->m_points.front(), start->m_points.back());
    EXPECT_EQ(start->m_points.size(), 6u);
}

// The length of a broken node array is that of the nodes before the first
// one that cannot be read (none without a move first).
TEST(PathLength, MalformedNodeArraysAreReadSafely)
{
    struct Row {
        const char* name;
        std::vector<int> kinds;
        std::vector<CPoint> points;
        double length;
    } rows[] = {
        {"cubic short of points", {0, 1, 2}, {{0, 0}, {1000, 0}, {2000, 0}}, 1000.0},
        {"unknown kind", {0, 1, 9, 1}, {{0, 0}, {1000, 0}, {2000, 0}}, 1000.0},
        {"no move first", {1, 1}, {{0, 0}, {1000, 0}}, 0.0},
        {"arc short of points", {0, 3}, {{0, 0}, {500, 0}}, 0.0},
        {"more kinds than points", {0, 1, 1, 1, 1}, {{0, 0}}, 0.0},
    };
    for (const Row& r : rows) {
        EPath p;
        p.m_kinds = r.kinds;
        p.m_points = r.points;
        p.m_closed = 1;
        const double length = p.GetLength();
        EXPECT_DOUBLE_EQ(length, r.length) << r.name;
        double angle = 0;
        CPoint at;
        p.PointAtDistance(500.0, &angle, &at, length);
        p.GetAnchorDistance(0);
        int to = 0;
        p.StepAlongPolyline(500, 0, &to);
        p.SmoothSmallAngles(300.0, 45.0, 0);
        EPath q;
        q.m_kinds = r.kinds;
        q.m_points = r.points;
        q.RoundCorners(0.0, 100);
        q.SmoothBezierJoins();
        EPath t;
        t.m_kinds = r.kinds;
        t.m_points = r.points;
        t.TangentToolCommand(100, 1, 1);
    }
}

TEST(PathLength, MeasuresFollowAChangedPath)
{
    // The same path object measured, changed, measured again.
    auto p = Make({0, 1}, {{0, 0}, {1000, 0}}, 0);
    EXPECT_NEAR(p->GetLength(), 1000.0, 0.001);
    p->m_points[1] = CPoint(3000, 4000);
    EXPECT_NEAR(p->GetLength(), 5000.0, 0.001);
    double angle = 0;
    CPoint at;
    ASSERT_TRUE(p->PointAtDistance(2500.0, &angle, &at, 0.0));
    EXPECT_EQ(at, CPoint(1500, 2000));
}

}  // namespace measure_text_test
