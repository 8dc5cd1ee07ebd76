// Path containment and distance tests, the outside side of an outline, the
// offset polyline and the points around corners.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "geometry/settings.h"
#include "path/path.h"
#include "path/tests/path_samples.h"
#include "path/tests/test_view.h"
#include "platform/message.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace contain_test {

namespace {

using Kinds = std::vector<int>;
using Points = std::vector<CPoint>;

std::unique_ptr<EPath> Polyline(const Points& points, BOOL closed)
{
    Kinds kinds(points.size(), 1);
    if (!kinds.empty())
        kinds[0] = 0;
    auto p = std::unique_ptr<EPath>(MakePath(kinds, points, closed));
    p->RecalcBounds(0);
    p->m_erased = 0;
    return p;
}

std::vector<double> Doubles(const Points& points)
{
    std::vector<double> out;
    for (const CPoint& p : points) {
        out.push_back(p.x);
        out.push_back(p.y);
    }
    return out;
}

const Points kSquare = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}};

// ---------------------------------------------------------------------------
// Inside tests

TEST(PathContain, SquareAndDiamondExamples)
{
    auto square = Polyline(kSquare, 1);
    struct Row {
        int x, y, inside;
    };
    const Row rows[] = {
        {500, 500, 1}, {1500, 500, 0}, {500, 1000, 1},  // the top edge is inside
        {-1, 500, 0},  {500, -1, 0},   {999, 1, 1},
    };
    const std::vector<double> outline = Doubles(kSquare);
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
        EXPECT_EQ(square->ContainsDocPoint(r.x, r.y), r.inside);
        EXPECT_EQ(square->ContainsPointInOutline(r.x, r.y, outline), r.inside);
    }
    EXPECT_EQ(square->ContainsPointByRay(500, 500), 1);
    EXPECT_EQ(square->ContainsPointByRay(1500, 500), 0);

    // Every ray of the diamond's centre passes through a vertex, which is
    // crossed once.
    const Points diamond = {{0, 1000}, {1000, 0}, {2000, 1000}, {1000, 2000}, {0, 1000}};
    auto d = Polyline(diamond, 1);
    EXPECT_EQ(d->ContainsDocPoint(1000, 1000), 1);
    EXPECT_EQ(d->ContainsPointByRay(1000, 1000), 1);
    EXPECT_EQ(d->ContainsPointInOutline(1000, 1000, Doubles(diamond)), 1);
}

TEST(PathContain, OutsideTheBoundsIsNeverInside)
{
    // An outline that reaches beyond this path's bounds: the bounds decide.
    auto small = Polyline({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}, 1);
    const std::vector<double> big = Doubles({{-50, -50}, {150, -50}, {150, 150}, {-50, 150}, {-50, -50}});
    EXPECT_EQ(small->ContainsPointInOutline(50, 50, big), 1);
    EXPECT_EQ(small->ContainsPointInOutline(120, 50, big), 0);
    EXPECT_EQ(small->ContainsPointInOutline(50, -20, big), 0);
    EXPECT_EQ(small->ContainsDocPoint(120, 50), 0);
}

TEST(PathContain, RingAndTouchingVertex)
{
    // Outer and inner square of a ring, kept as two contours of one path:
    // a point in the hole is outside, a point in the band inside.
    Points ring = kSquare;
    const Points hole = {{300, 300}, {300, 700}, {700, 700}, {700, 300}, {300, 300}};
    ring.insert(ring.end(), hole.begin(), hole.end());
    Kinds kinds(ring.size(), 1);
    kinds[0] = 0;
    kinds[5] = 0;
    auto p = std::unique_ptr<EPath>(MakePath(kinds, ring, 1));
    p->RecalcBounds(0);
    EXPECT_EQ(p->ContainsDocPoint(500, 500), 0);
    EXPECT_EQ(p->ContainsDocPoint(100, 500), 1);
    EXPECT_EQ(p->ContainsPointByRay(500, 500), 0);
    EXPECT_EQ(p->ContainsPointByRay(100, 500), 1);
    EXPECT_EQ(p->ContainsPointByRay(500, 200), 1);

    // A notch cut in from the left whose tip (500, 500) lies on the vertical
    // ray: the outline only touches the ray there, which is no crossing.
    auto notch = Polyline({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 600}, {500, 500}, {0, 400}, {0, 0}},
                          1);
    EXPECT_EQ(notch->ContainsPointByRay(500, 300), 1);
    EXPECT_EQ(notch->ContainsPointByRay(500, 700), 1);
    EXPECT_EQ(notch->ContainsPointByRay(300, 500), 0);
    EXPECT_EQ(notch->ContainsDocPoint(300, 500), 0);
}

TEST(PathContain, OuterContoursAndEnclosure)
{
    auto outer = Polyline(kSquare, 1);
    auto inner = Polyline({{300, 300}, {700, 300}, {700, 700}, {300, 700}, {300, 300}}, 1);
    auto apart = Polyline({{3000, 0}, {4000, 0}, {4000, 1000}, {3000, 0}}, 1);
    const std::vector<EPath*> set = {outer.get(), inner.get(), apart.get()};
    EXPECT_EQ(outer->IsOuterContour(set, 0), 1);
    EXPECT_EQ(inner->IsOuterContour(set, 1), 0);
    EXPECT_EQ(apart->IsOuterContour(set, 2), 1);
    EXPECT_EQ(outer->IsNotEnclosed(set, 0), 1);
    EXPECT_EQ(inner->IsNotEnclosed(set, 1), 0);
    EXPECT_EQ(inner->IsInside(outer.get()), 1);
    EXPECT_EQ(inner->LiesInside(outer.get()), 1);
    EXPECT_EQ(outer->IsInside(inner.get()), 0);
    // A third nested square makes the innermost one an outline again.
    auto core = Polyline({{400, 400}, {600, 400}, {600, 600}, {400, 600}, {400, 400}}, 1);
    const std::vector<EPath*> nested = {outer.get(), inner.get(), core.get()};
    EXPECT_EQ(core->IsOuterContour(nested, 2), 1);
    EXPECT_EQ(core->IsNotEnclosed(nested, 2), 0);
}

// A closed outline whose last step is shorter than the steps the inside
// test drops (an ellipse flattened and simplified ends so): the outline
// still closes, so a ray through the gap that dropping the step would leave
// still crosses it. Two concentric ellipses start level with their centres,
// where the inner one's start looks right along that ray.
TEST(PathContain, AShortClosingStepStillClosesTheOutline)
{
    // The square starts half-way up its right side and comes back to it by
    // a step of 10 units.
    auto square = Polyline({{1000, 500}, {1000, 1000}, {0, 1000}, {0, 0}, {1000, 0}, {1000, 490}, {1000, 500}}, 1);
    auto inner = Polyline({{800, 500}, {500, 800}, {200, 500}, {500, 200}, {800, 500}}, 1);
    struct Row {
        int x, y, inside;
    };
    const Row rows[] = {
        {500, 500, 1},  // level with the start: the ray passes where the short step was
        {800, 500, 1},  {500, 495, 1}, {500, 300, 1}, {1500, 500, 0}, {-10, 500, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.x << ", " << r.y);
        EXPECT_EQ(square->ContainsDocPoint(r.x, r.y), r.inside);
    }
    const std::vector<EPath*> ring = {square.get(), inner.get()};
    EXPECT_EQ(square->IsOuterContour(ring, 0), 1);
    EXPECT_EQ(inner->IsOuterContour(ring, 1), 0);
    // An open run that merely ends near its start stays open.
    auto hook = Polyline({{1000, 500}, {1000, 1000}, {0, 1000}, {0, 0}, {1000, 0}, {1000, 490}}, 0);
    EXPECT_EQ(hook->ContainsDocPoint(500, 500), 0);
}

TEST(PathContain, RandomPolygonsAgreeWithWinding)
{
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> coord(15000, 85000);
    int inside = 0, outside = 0;
    for (int round = 0; round < 200; ++round) {
        const Points poly = samples::RandomStarPolygon(rng, 3 + round % 25);
        auto p = Polyline(poly, 1);
        const std::vector<double> outline = Doubles(poly);
        for (int k = 0; k < 8; ++k) {
            int x = coord(rng), y = coord(rng);
            // Keep off the vertices' lines so that no degenerate touch decides.
            bool clear = true;
            for (const CPoint& v : poly)
                if (std::abs(v.x - x) < 3 || std::abs(v.y - y) < 3)
                    clear = false;
            if (!clear)
                continue;
            const int want = samples::Winding(poly, x + 0.0, y + 0.0) != 0 ? 1 : 0;
            (want ? inside : outside)++;
            EXPECT_EQ(p->ContainsDocPoint(x, y), want) << round;
            EXPECT_EQ(p->ContainsPointByRay(x, y), want) << round;
            EXPECT_EQ(p->ContainsPointInOutline(x, y, outline), want) << round;
        }
    }
    EXPECT_GT(inside, 100);
    EXPECT_GT(outside, 100);
}

// ---------------------------------------------------------------------------
// Distance

TEST(PathDistance, Examples)
{
    auto line = Polyline({{0, 0}, {0, 1000}}, 0);
    EXPECT_DOUBLE_EQ(line->DistanceToPolyline(500, 500, 100), 500.0);
    EXPECT_DOUBLE_EQ(line->DistanceToPolyline(1000, 500, 100), 2147483647.0);
    auto one = Polyline({{0, 0}}, 0);
    EXPECT_DOUBLE_EQ(one->DistanceToPolyline(0, 0, 100), 2147483647.0);

    // Early answer: the fourth segment comes within 75 units (51) and is
    // returned although the fifth is nearer (10).
    auto zigzag = Polyline({{0, 300}, {0, 200}, {100, 60}, {200, 60}, {200, 10}, {300, 10}}, 0);
    EXPECT_NEAR(zigzag->DistanceToPolyline(250, 0, 100), std::hypot(50.0, 10.0), 1e-9);
    EXPECT_NEAR(zigzag->DistanceToOutline(250, 0, 10), 10.0, 1e-9);
}

TEST(PathDistance, NoSegmentJoinsTwoContours)
{
    // Two contours side by side; the point lies on the step between them.
    auto p = std::unique_ptr<EPath>(MakePath({0, 1, 0, 1}, {{0, 0}, {0, 1000}, {2000, 1000}, {2000, 0}}, 0));
    EXPECT_NEAR(p->DistanceToPolyline(1000, 1000, 3000), 1000.0, 1e-9);
}

// ---------------------------------------------------------------------------
// Outside side and offset polyline

TEST(PathOffset, OutsideAngleOfBothDirections)
{
    auto ccw = Polyline(kSquare, 1);
    EXPECT_DOUBLE_EQ(ccw->GetOutsideAngle(), HALF_PI + PI);
    ccw->Reverse();
    EXPECT_DOUBLE_EQ(ccw->GetOutsideAngle(), HALF_PI);
    // Curves are flattened first; the path itself does not change.
    auto circle = std::unique_ptr<EPath>(
        MakePath({0, 3, 3}, {{1000, 0}, {0, 0}, {0, 0}, {-1000, 0}, {0, 0}, {0, 0}, {1000, 0}}, 1));
    circle->RecalcBounds(0);
    const Points before = circle->m_points;
    EXPECT_DOUBLE_EQ(circle->GetOutsideAngle(), HALF_PI + PI);  // counter-clockwise
    EXPECT_EQ(circle->m_points, before);
}

TEST(PathOffset, OffsetPolylineExamples)
{
    auto p = Polyline({{0, 0}, {1000, 0}, {1000, 1000}}, 0);
    EPath out;
    p->BuildOffsetPolyline(10, 1, 0, &out);
    ASSERT_EQ(out.m_points.size(), 3u);
    EXPECT_EQ(out.m_kinds, (Kinds{0, 1, 1}));
    EXPECT_NEAR(out.m_points[0].x, 0, 1);
    EXPECT_NEAR(out.m_points[0].y, -10, 1);
    EXPECT_NEAR(out.m_points[1].x, 1010, 1);
    EXPECT_NEAR(out.m_points[1].y, -10, 1);
    EXPECT_NEAR(out.m_points[2].x, 1010, 1);
    EXPECT_NEAR(out.m_points[2].y, 1000, 1);

    EPath in;
    p->BuildOffsetPolyline(10, 0, 0, &in);
    ASSERT_EQ(in.m_points.size(), 3u);
    EXPECT_NEAR(in.m_points[0].y, 10, 1);
    EXPECT_NEAR(in.m_points[0].x, 0, 1);

    auto two = Polyline({{0, 0}, {1000, 0}}, 0);
    EPath none;
    two->BuildOffsetPolyline(10, 1, 0, &none);
    EXPECT_TRUE(none.m_points.empty());
}

TEST(PathOffset, StraightRunsAndFoldsNeedNoErrorBox)
{
    // Three points on a line and a fold back: the shifted lines do not meet
    // at the fold; the shifted end of the incoming segment stands in, and no
    // message is shown.
    ScopedMessageRecorder messages;
    auto p = Polyline({{0, 0}, {500, 0}, {1000, 0}, {1000, 1000}, {1000, 0}, {2000, 0}}, 0);
    EPath out;
    p->BuildOffsetPolyline(20, 1, 0, &out);
    EXPECT_EQ(messages.Count(), 0u);
    ASSERT_EQ(out.m_points.size(), 6u);
    // The straight run keeps its offset: (500, 0) shifted by 20.
    EXPECT_NEAR(std::fabs(out.m_points[1].y), 20, 1);
    EXPECT_NEAR(out.m_points[1].x, 500, 1);
}

TEST(PathOffset, DropReversalsLosesTheFoldedCornerOnly)
{
    // A narrow inlet: offsetting the outside by more than half its width
    // folds the offset back at the inlet's bottom.
    const Points inlet = {{0, 0},     {2000, 0},    {2000, 2000}, {1050, 2000}, {1050, 500},
                          {950, 500}, {950, 2000},  {0, 2000},    {0, 0}};
    auto p = Polyline(inlet, 1);
    EPath keep, drop;
    p->BuildOffsetPolyline(200, 1, 0, &keep);
    p->BuildOffsetPolyline(200, 1, 1, &drop);
    ASSERT_EQ(keep.m_points.size(), inlet.size());
    EXPECT_EQ(drop.m_points.size() + 1, keep.m_points.size());
    // The ends are kept.
    EXPECT_EQ(drop.m_points.front(), keep.m_points.front());
    EXPECT_EQ(drop.m_points.back(), keep.m_points.back());
}

TEST(PathOffset, SnapEndToStart)
{
    struct Row {
        CPoint last;
        BOOL closed;
    };
    const Row rows[] = {{{3, 1}, 1}, {{3, 2}, 0}, {{-2, -2}, 1}, {{0, 5}, 0}};
    for (const auto& r : rows) {
        auto p = std::unique_ptr<EPath>(MakePath({0, 1, 1}, {{0, 0}, {500, 500}, r.last}, 0));
        p->SnapEndToStart();
        EXPECT_EQ(p->m_closed, r.closed);
        EXPECT_EQ(p->m_points.back(), r.closed ? CPoint(0, 0) : r.last);
    }
}

TEST(PathOffset, InsertCornerPointsAroundASquare)
{
    auto p = Polyline({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}, 1);
    p->InsertCornerPoints(200);
    EXPECT_EQ(p->m_points, (Points{{0, 0},
                                   {10, 0},
                                   {90, 0},
                                   {100, 0},
                                   {100, 10},
                                   {100, 90},
                                   {100, 100},
                                   {90, 100},
                                   {10, 100},
                                   {0, 100},
                                   {0, 90},
                                   {0, 10},
                                   {0, 0}}));
    EXPECT_EQ(p->m_kinds.size(), p->m_points.size());

    // A segment shorter than the step gets no point on its side.
    auto q = Polyline({{0, 0}, {100, 0}, {105, 5}}, 0);
    q->InsertCornerPoints(200);
    EXPECT_EQ(q->m_points, (Points{{0, 0}, {90, 0}, {100, 0}, {105, 5}}));
}

TEST(PathOffset, InsideOffsetStart)
{
    // Too small for two clean corners: the point count (after the splitting)
    // less two, which the offset engine takes as failure.
    auto tiny = Polyline({{0, 0}, {300, 0}, {300, 300}, {0, 300}, {0, 0}}, 1);
    const int r = tiny->FindInsideOffsetStart(400, HALF_PI);
    EXPECT_EQ(r, static_cast<int>(tiny->m_points.size()) - 2);

    // A large clockwise square (inside on the right: side 3 pi / 2) has clean
    // corners: the start lies inside the range the engine accepts.
    auto big = Polyline({{0, 0}, {0, 10000}, {10000, 10000}, {10000, 0}, {0, 0}}, 1);
    const int s = big->FindInsideOffsetStart(500, HALF_PI + PI);
    const int count = static_cast<int>(big->m_points.size());
    EXPECT_GT(count, 5);  // long sides were split
    EXPECT_GE(s, 1);
    EXPECT_LE(s, count - 3);
}

}  // namespace

}  // namespace contain_test
