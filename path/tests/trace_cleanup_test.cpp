// Corner sharpening and staircase smoothing of traced outlines, the range
// removal and neighbour sums they rest on, the smoothing between two
// selected nodes, and the Bezier refits of a colour pick and of a freehand
// stroke.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "geometry/settings.h"
#include "path/path.h"
#include "path/tests/test_view.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace trace_cleanup_test {

namespace {

using Points = std::vector<CPoint>;

std::unique_ptr<EPath> Polyline(const Points& pts, bool closed)
{
    std::vector<int> kinds(pts.size(), kNodeLine);
    if (!kinds.empty()) kinds[0] = kNodeMove;
    auto p = std::make_unique<EPath>();
    p->m_kinds = kinds;
    p->m_points = pts;
    p->m_closed = closed ? 1 : 0;
    return p;
}

// A rectangle traced every `step` units from its lower left corner (or from
// `shift` points further on), closed on its first point.
Points TracedRectangle(int w, int h, int step, int shift = 0)
{
    Points ring;
    for (int x = 0; x < w; x += step) ring.emplace_back(x, 0);
    for (int y = 0; y < h; y += step) ring.emplace_back(w, y);
    for (int x = w; x > 0; x -= step) ring.emplace_back(x, h);
    for (int y = h; y > 0; y -= step) ring.emplace_back(0, y);
    std::rotate(ring.begin(), ring.begin() + shift, ring.end());
    ring.push_back(ring.front());
    return ring;
}

double DistanceToNearestCorner(CPoint p, int w, int h)
{
    double best = 1e18;
    for (CPoint c : {CPoint(0, 0), CPoint(w, 0), CPoint(w, h), CPoint(0, h)})
        best = std::min(best, std::hypot(p.x - c.x, p.y - c.y));
    return best;
}

// ---------------------------------------------------------------------------
// Corner sharpening

struct SharpenCase {
    const char* what;
    int w, h, step, shift;
};

class CornerSharpening : public ::testing::TestWithParam<SharpenCase> {};

// The K = 8 points on each side of every corner go, the corners and the
// middle of long sides stay, wherever the outline starts; sides shorter than
// 2K points lose every point between their corners.
TEST_P(CornerSharpening, PointsBluntingTheCornersGoTheRestStays)
{
    const SharpenCase c = GetParam();
    const Points traced = TracedRectangle(c.w, c.h, c.step, c.shift);
    auto p = Polyline(traced, true);
    p->RemoveSuperfluousPoints(6, true);

    // The four corners were found, each at its own point.
    ASSERT_EQ(p->m_tracedCorners.size(), 4u) << c.what;
    std::set<std::pair<int, int>> corners;
    for (const auto& k : p->m_tracedCorners) {
        corners.insert({k.point.x, k.point.y});
        EXPECT_EQ(k.point, traced[k.index]) << c.what;
        EXPECT_GE(k.degrees, 80) << c.what;
    }
    EXPECT_EQ(corners, (std::set<std::pair<int, int>>{{0, 0}, {c.w, 0}, {c.w, c.h}, {0, c.h}})) << c.what;

    const Points& out = p->m_points;
    ASSERT_GE(out.size(), 5u);
    EXPECT_EQ(out.front(), out.back()) << c.what << ": closed on its first point";
    EXPECT_EQ(p->m_kinds.size(), out.size());
    EXPECT_EQ(p->m_kinds[0], kNodeMove);
    std::set<std::pair<int, int>> kept;
    for (CPoint q : out) kept.insert({q.x, q.y});
    for (CPoint k : {CPoint(0, 0), CPoint(c.w, 0), CPoint(c.w, c.h), CPoint(0, c.h)})
        EXPECT_TRUE(kept.count({k.x, k.y})) << c.what << ": corner " << k.x << "," << k.y;
    const int K = 8;
    for (CPoint q : traced) {
        const double d = DistanceToNearestCorner(q, c.w, c.h);
        const bool shortSide = (q.x == 0 || q.x == c.w) && c.h / c.step < 2 * K;
        const bool nearCorner = d > 0 && d <= K * c.step;
        if (nearCorner || (shortSide && d > 0)) {
            EXPECT_FALSE(kept.count({q.x, q.y})) << c.what << ": " << q.x << "," << q.y << " should go";
        } else if (d > (K + 1) * c.step + 1) {
            EXPECT_TRUE(kept.count({q.x, q.y})) << c.what << ": " << q.x << "," << q.y << " should stay";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CornerSharpening,
    ::testing::Values(SharpenCase{"square from a corner", 40000, 40000, 400, 0},
                      SharpenCase{"square from the middle of a side", 40000, 40000, 400, 50},
                      // Short sides of 10 points: one straight segment each.
                      SharpenCase{"flat rectangle", 40000, 4000, 400, 50}));

TEST(CornerSharpening, AnalysisOnlyAndShortOutlinesLeaveThePointsAlone)
{
    // Analysis: the corners are listed, no point moves.
    const Points traced = TracedRectangle(40000, 40000, 400, 50);
    auto analysed = Polyline(traced, true);
    analysed->RemoveSuperfluousPoints(0, false);
    EXPECT_EQ(analysed->m_points, traced);
    EXPECT_EQ(analysed->m_tracedCorners.size(), 4u);

    // 22 segments are left as they are; 23 are analysed.
    for (int segments : {22, 23}) {
        Points pts;
        for (int i = 0; i <= segments; ++i) pts.emplace_back(i * 1000, (i % 2) * 3000);
        auto open = Polyline(pts, false);
        open->RemoveSuperfluousPoints(6, false);
        EXPECT_EQ(open->m_points, pts) << segments;
        EXPECT_EQ(open->m_tracedCorners.empty(), segments == 22) << segments;
    }
}

// ---------------------------------------------------------------------------
// Staircase smoothing of small outlines

TEST(StaircaseSmoothing, LongRunsStayTheStretchesBetweenThemAreSmoothed)
{
    // 0.2 inch high: a flat bottom and top (runs of many equal-y steps)
    // joined by zigzag sides of pixel steps.
    Points pts;
    for (int x = 0; x <= 20000; x += 100) pts.emplace_back(x, 0);
    for (int k = 1; k <= 19; ++k) pts.emplace_back(20000 + (k % 2) * 100, k * 100);
    for (int x = 20000; x >= 0; x -= 100) pts.emplace_back(x, 2000);
    for (int k = 19; k >= 1; --k) pts.emplace_back((k % 2) * -100, k * 100);
    pts.push_back(pts.front());
    auto p = Polyline(pts, true);
    const Points before = p->m_points;
    p->RemoveSuperfluousPoints(6, true);
    ASSERT_EQ(p->m_points.size(), before.size()) << "no point is removed";
    EXPECT_EQ(p->m_points.front(), p->m_points.back());
    int runKept = 0, zigzagFlattened = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        const CPoint a = before[i], b = p->m_points[i];
        const bool inRun = (a.y == 0 || a.y == 2000) && a.x >= 500 && a.x <= 19500;
        if (inRun) {
            EXPECT_EQ(b, a) << i;
            ++runKept;
        }
        const bool zigzag = a.y >= 300 && a.y <= 1700;
        if (zigzag && std::abs(b.x - (a.x >= 10000 ? 20050 : -50)) < std::abs(a.x - (a.x >= 10000 ? 20050 : -50)))
            ++zigzagFlattened;
    }
    EXPECT_GT(runKept, 300);
    EXPECT_GT(zigzagFlattened, 20) << "the zigzag moves toward its middle line";
}

TEST(StaircaseSmoothing, RunCountsAndRangeRemoval)
{
    auto p = Polyline({{0, 0}, {0, 10}, {0, 20}, {5, 20}, {10, 20}, {10, 0}, {0, 0}}, true);
    EXPECT_EQ(p->CountEqualXRun(1), 2);  // (0,10), (0,20)
    EXPECT_EQ(p->CountEqualYRun(3), 2);  // (5,20), (10,20)
    EXPECT_EQ(p->CountEqualXRun(0), 0);  // the point before 0 is (10, 0)
    EXPECT_EQ(Polyline({{0, 0}, {0, 1}, {0, 2}}, false)->CountEqualXRun(1), 0) << "under 4 points";

    struct Row {
        const char* what;
        bool closed;
        int count, end, result;
        Points want;
    };
    const Points seven = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {0, 0}};
    const std::vector<Row> rows = {
        {"inside", false, 2, 4, 1, {{0, 0}, {1, 0}, {4, 0}, {5, 0}, {0, 0}}},
        {"over the start of a closed path", true, 3, 1, 1, {{1, 0}, {2, 0}, {3, 0}, {1, 0}}},
        {"over the start of an open path", false, 3, 1, 1, seven},
        {"more than there is", true, 7, 3, 0, seven},
    };
    for (const Row& r : rows) {
        auto q = Polyline(seven, r.closed);
        EXPECT_EQ(q->RemovePointRange(r.count, r.end), r.result) << r.what;
        EXPECT_EQ(q->m_points, r.want) << r.what;
        EXPECT_EQ(q->m_kinds.size(), q->m_points.size()) << r.what;
    }
}

TEST(StaircaseSmoothing, NeighbourSumsInTheMiddleAndAtTheEnds)
{
    Points pts;
    for (int i = 0; i <= 20; ++i) pts.emplace_back(i * 10, i);
    auto p = Polyline(pts, false);
    int bx, by, ax, ay;
    p->SumNeighbours(10, 3, &bx, &by, &ax, &ay);
    EXPECT_EQ(bx, 90 + 80 + 70);
    EXPECT_EQ(ax, 110 + 120 + 130);
    EXPECT_EQ(by + ay, 60);
    // Near the start of an open path: the point itself and the ones after.
    p->SumNeighbours(1, 3, &bx, &by, &ax, &ay);
    EXPECT_EQ(ax, 10 + 20 + 30);
    // Every point of a short path gets sums of n points: means stay on it.
    auto shortPath = Polyline({{0, 0}, {10, 0}, {20, 0}, {30, 0}}, false);
    for (int i = 0; i < 4; ++i) {
        shortPath->SumNeighbours(i, 5, &bx, &by, &ax, &ay);
        EXPECT_GE(bx / 5, 0) << i;
        EXPECT_LE(ax / 5, 30 * 2) << i;
    }
}

TEST(StaircaseSmoothing, BetweenTwoSelectedNodesOnlyThePointsBetweenMove)
{
    Points pts;
    for (int i = 0; i < 30; ++i) pts.emplace_back(i * 100, (i % 2) * 200);
    auto p = Polyline(pts, false);
    p->m_selPoints = {20, 5};
    p->m_selNodes = {20, 5};
    p->SmoothBetweenSelectedNodes();
    for (int i = 0; i < 30; ++i) {
        if (i >= 8 && i <= 19)
            EXPECT_LT(std::abs(p->m_points[i].y - 100), 100) << i;  // toward the middle line
        else
            EXPECT_EQ(p->m_points[i], pts[i]) << i;
    }
    // One selected point: nothing.
    auto q = Polyline(pts, false);
    q->m_selPoints = {5};
    q->m_selNodes = {5};
    q->SmoothBetweenSelectedNodes();
    EXPECT_EQ(q->m_points, pts);
}

// The runs of points sharing the x (the y) of the point before them, worked
// out by hand on a closed staircase.
TEST(StaircaseSmoothing, RunsOfEqualCoordinatesCountThePointsThatShareThem)
{
    // 0:(0,0) 1:(5,0) 2:(5,3) 3:(5,7) 4:(9,7) 5:(0,0), the last closing.
    auto p = Polyline({{0, 0}, {5, 0}, {5, 3}, {5, 7}, {9, 7}, {0, 0}}, true);
    struct Row {
        int from, xRun, yRun;
    } rows[] = {
        {0, 0, 0},  // the point before the first is (9,7)
        {1, 0, 1},  // (5,0) after (0,0): same y, then (5,3) breaks it
        {2, 2, 0},  // (5,3) and (5,7) share x 5
        {3, 1, 0},
        {4, 0, 1},  // (9,7) after (5,7)
        {5, 0, 0},  // the closing point is not counted
    };
    for (const Row& r : rows) {
        EXPECT_EQ(p->CountEqualXRun(r.from), r.xRun) << r.from;
        EXPECT_EQ(p->CountEqualYRun(r.from), r.yRun) << r.from;
    }
    // Fewer than four points: no run.
    auto tiny = Polyline({{5, 0}, {5, 1}, {5, 2}}, false);
    EXPECT_EQ(tiny->CountEqualXRun(1), 0);
}

// Tiny, empty and inconsistent inputs are read within their arrays (the
// sanitized build runs this too).
TEST(StaircaseSmoothing, TinyAndMalformedInputsStayWithinTheirArrays)
{
    for (int count : {0, 1, 2, 3, 4, 6, 24}) {
        for (bool closed : {false, true}) {
            Points pts;
            for (int i = 0; i < count; ++i) pts.emplace_back(i * 997 % 3000, i * 1789 % 3000);
            auto p = Polyline(pts, closed);
            p->m_kinds.resize(static_cast<size_t>(count / 2));  // fewer kinds than points
            p->RemoveSuperfluousPoints(6, true);
            p->RemoveSuperfluousPoints(6, false);
            int a, b, c, d;
            for (int i = -1; i <= count; ++i)
                for (int n : {0, 1, 3, 5, 50}) p->SumNeighbours(i, n, &a, &b, &c, &d);
            p->RemovePointRange(3, count + 5);
            p->RemovePointRange(-1, 0);
            p->SmoothPointRange(-5, count + 5);
            // Past the end and before the start there is no run.
            EXPECT_EQ(p->CountEqualXRun(count + 3), 0);
            EXPECT_EQ(p->CountEqualYRun(-2), 0);
            p->SmoothStaircaseRuns();
            p->m_selPoints = {count + 10, -4};
            p->SmoothBetweenSelectedNodes();
            p->m_curNode = count + 2;
            p->m_curPoint = -1;
            p->DrawBezierRubberBand(nullptr, nullptr);
            p->TraceColourPick();
        }
    }
}

// ---------------------------------------------------------------------------
// Bezier refits

TEST(BezierRefits, ColourPickTracingFitsWithoutThePolylineStep)
{
    Points pts;
    for (int i = 0; i <= 60; ++i)
        pts.emplace_back(i * 100, static_cast<int>(2000 * std::sin(i * 0.1)));
    auto picked = Polyline(pts, false);
    auto converted = Polyline(pts, false);
    picked->TraceColourPick();
    converted->ConvertToBeziers(1);
    EXPECT_EQ(picked->m_kinds, converted->m_kinds);
    EXPECT_EQ(picked->m_points, converted->m_points);
    EXPECT_NE(std::count(picked->m_kinds.begin(), picked->m_kinds.end(), kNodeBezier), 0);
    EXPECT_EQ(picked->m_points.back(), pts.back());
}

TEST(BezierRefits, AFreehandStrokeAfterTheCurrentNodeBecomesCurves)
{
    // A straight start (node 1), then the stroke: 40 short lines along a wave.
    Points pts = {{0, 0}, {1000, 0}};
    for (int i = 1; i <= 40; ++i)
        pts.emplace_back(1000 + i * 150, static_cast<int>(1500 * std::sin(i * 0.15)));
    auto p = Polyline(pts, false);
    p->m_curNode = 1;
    p->m_curPoint = 1;
    const double tolerance = BezierFitTolerance;
    p->DrawBezierRubberBand(nullptr, nullptr);
    EXPECT_EQ(BezierFitTolerance, tolerance) << "the fitter's tolerance is given back";
    ASSERT_GE(p->m_kinds.size(), 3u);
    EXPECT_EQ(p->m_kinds[0], kNodeMove);
    EXPECT_EQ(p->m_kinds[1], kNodeLine);
    EXPECT_EQ(p->m_points[1], CPoint(1000, 0)) << "kept up to the current node";
    EXPECT_LT(p->m_kinds.size(), pts.size()) << "fewer nodes than the stroke had";
    EXPECT_NE(std::count(p->m_kinds.begin(), p->m_kinds.end(), kNodeBezier), 0);
    EXPECT_EQ(p->m_points.back(), pts.back());
    // Every point of the stroke lies near the refitted outline.
    std::vector<CPoint> flat;
    p->FlattenAll(flat, nullptr, 1.0);
    ASSERT_GE(flat.size(), 2u);
    for (size_t i = 2; i < pts.size(); ++i) {
        double best = 1e18;
        for (size_t k = 0; k + 1 < flat.size(); ++k) {
            const double ax = flat[k].x, ay = flat[k].y, bx = flat[k + 1].x, by = flat[k + 1].y;
            const double len2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
            double t = len2 > 0 ? ((pts[i].x - ax) * (bx - ax) + (pts[i].y - ay) * (by - ay)) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            best = std::min(best, std::hypot(pts[i].x - (ax + t * (bx - ax)), pts[i].y - (ay + t * (by - ay))));
        }
        EXPECT_LT(best, 600.0) << i;
    }

    // Five nodes after the current one: too short to refit.
    Points shortStroke(pts.begin(), pts.begin() + 7);
    auto q = Polyline(shortStroke, false);
    q->m_curNode = 1;
    q->m_curPoint = 1;
    q->DrawBezierRubberBand(nullptr, nullptr);
    EXPECT_EQ(q->m_points, shortStroke);
}

}  // namespace

}  // namespace trace_cleanup_test
