// Flattening counts, bounds with their clean-up rules, the erased rule and the
// orientation at the topmost point.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>

#include "elements/display_settings.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "path/path_settings.h"
#include "path/tests/test_view.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace bounds_test {

namespace {

using Kinds = std::vector<int>;
using Points = std::vector<CPoint>;

struct SettingsGuard {
    int resolution = CutResolution;
    bool quality = PrintingInProgress;
    ~SettingsGuard()
    {
        CutResolution = resolution;
        PrintingInProgress = quality;
    }
};

struct BoundsCase {
    const char* name;
    Kinds kinds;
    Points points;
    BOOL closed;
    int clean;
    int left, bottom, right, top;
    BOOL erased;
};

TEST(PathBounds, BoundsAndErasedRule)
{
    const BoundsCase cases[] = {
        {"empty", {}, {}, 0, 1, 0, 0, 3, 3, 1},
        {"starts with a line", {1, 1}, {{0, 0}, {500, 500}}, 0, 1, 0, 0, 3, 3, 1},
        {"horizontal line", {0, 1}, {{0, 0}, {100, 0}}, 0, 1, 0, 0, 100, 1, 0},
        {"vertical line", {0, 1}, {{7, -50}, {7, 50}}, 0, 1, 7, -50, 8, 50, 0},
        {"length 3", {0, 1}, {{0, 0}, {3, 0}}, 0, 0, 0, 0, 3, 1, 1},
        {"4 by 100 kept", {0, 1}, {{0, 0}, {4, 100}}, 0, 0, 0, 0, 4, 100, 0},
        {"single move", {0}, {{10, 10}}, 0, 0, 10, 10, 11, 11, 1},
        // The cubic's bounds come from its samples, not its control points:
        // its highest sample is at t = 9/19, y = 74.79.
        {"cubic arch", {0, 2}, {{0, 0}, {0, 100}, {100, 100}, {100, 0}}, 0, 1, 0, 0, 100, 74, 0},
        {"quadratic arch", {0, 4}, {{0, 0}, {50, 100}, {100, 0}}, 0, 1, 0, 0, 100, 49, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EPath p;
        p.SetGeometry(c.kinds, c.points);
        p.m_closed = c.closed;
        p.RecalcBounds(c.clean);
        CRect r;
        p.SElem::GetBounds(&r, 0);
        EXPECT_EQ(ElemLeft(r), c.left);
        EXPECT_EQ(ElemBottom(r), c.bottom);
        EXPECT_EQ(ElemRight(r), c.right);
        EXPECT_EQ(ElemTop(r), c.top);
        EXPECT_EQ(p.m_erased, c.erased);
    }
}

// Points near the ends of the coordinate range (a damaged file): the
// distances between them are summed without overflow and the bounds still
// hold every end point.
TEST(PathBounds, FarApartPointsAreMeasuredWithoutOverflow)
{
    const int far = 1310000000, farthest = 2000000000;
    struct Case {
        const char* name;
        Kinds kinds;
        Points points;
    } cases[] = {
        {"cubic whose legs add up past the range", {0, 2}, {{0, 0}, {far, 0}, {0, 0}, {far, 0}}},
        {"line across the whole range", {0, 1}, {{-farthest, -farthest}, {farthest, farthest}}},
        {"cubic across the whole range", {0, 2}, {{-farthest, 0}, {farthest, 0}, {-farthest, 0}, {farthest, 5}}},
        {"quadratic across the whole range", {0, 4}, {{0, -farthest}, {0, farthest}, {10, -farthest}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int clean : {0, 1}) {
            EPath p;
            p.SetGeometry(c.kinds, c.points);
            p.RecalcBounds(clean);
            CRect r;
            p.SElem::GetBounds(&r, 0);
            EXPECT_LE(ElemLeft(r), c.points.front().x);
            EXPECT_GE(ElemRight(r), c.points.back().x);
        }
    }
}

TEST(PathBounds, ErasedFlagIsNeverCleared)
{
    EPath p;
    p.SetGeometry({0, 1}, {{0, 0}, {2, 2}});
    p.RecalcBounds(1);
    ASSERT_EQ(p.m_erased, 1);
    p.SetGeometry({0, 1}, {{0, 0}, {2000, 2000}});
    p.RecalcBounds(1);
    EXPECT_EQ(p.m_erased, 1);
}

struct CleanCase {
    const char* name;
    Kinds kinds;
    Points points;
    int clean;
    Kinds expectKinds;
    Points expectPoints;
};

TEST(PathBounds, CleanUpRules)
{
    const CleanCase cases[] = {
        {"step of 3 merged when cleaning",
         {0, 1, 1, 1},
         {{0, 0}, {1000, 0}, {1002, 1}, {1000, 1000}},
         1,
         {0, 1, 1},
         {{0, 0}, {1002, 1}, {1000, 1000}}},
        // Their differences overflow an int: 1 apart once wrapped round.
        {"opposite ends of the range kept",
         {0, 1, 1},
         {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {0, 5000}},
         1,
         {0, 1, 1},
         {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {0, 5000}}},
        {"step of 3 kept without cleaning",
         {0, 1, 1, 1},
         {{0, 0}, {1000, 0}, {1002, 1}, {1000, 1000}},
         0,
         {0, 1, 1, 1},
         {{0, 0}, {1000, 0}, {1002, 1}, {1000, 1000}}},
        {"step of 4 kept",
         {0, 1, 1, 1},
         {{0, 0}, {1000, 0}, {1002, 2}, {1000, 1000}},
         1,
         {0, 1, 1, 1},
         {{0, 0}, {1000, 0}, {1002, 2}, {1000, 1000}}},
        {"contours joined when the next starts near the end",
         {0, 1, 0, 1},
         {{0, 0}, {1000, 0}, {1001, 1}, {1000, 1000}},
         1,
         {0, 1, 1},
         {{0, 0}, {1001, 1}, {1000, 1000}}},
        {"cubic of four equal points removed whatever the flag",
         {0, 1, 2, 1},
         {{0, 0}, {100, 0}, {100, 0}, {100, 0}, {100, 0}, {100, 100}},
         0,
         {0, 1, 1},
         {{0, 0}, {100, 0}, {100, 100}}},
        {"arc whose start is its centre removed; its end ends the node before",
         {0, 1, 3, 1},
         {{0, 0}, {100, 0}, {100, 0}, {1, 0}, {200, 50}, {300, 300}},
         0,
         {0, 1, 1},
         {{0, 0}, {200, 50}, {300, 300}}},
        {"arc whose centre is its end removed",
         {0, 1, 3},
         {{0, 0}, {100, 0}, {300, 300}, {0, 0}, {300, 300}},
         0,
         {0, 1},
         {{0, 0}, {300, 300}}},
        {"degenerate quadratic removed",
         {0, 1, 4, 1},
         {{0, 0}, {500, 0}, {500, 0}, {500, 0}, {500, 500}},
         0,
         {0, 1, 1},
         {{0, 0}, {500, 0}, {500, 500}}},
        {"unknown kinds stay and consume nothing",
         {0, 9, 1},
         {{0, 0}, {500, 500}},
         1,
         {0, 9, 1},
         {{0, 0}, {500, 500}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EPath p;
        p.SetGeometry(c.kinds, c.points);
        p.RecalcBounds(c.clean);
        EXPECT_EQ(p.m_kinds, c.expectKinds);
        EXPECT_EQ(p.m_points, c.expectPoints);
    }
}

struct OrientationCase {
    const char* name;
    Kinds kinds;
    Points points;
    BOOL closed;
    int orientation;
    CPoint top;
};

TEST(PathBounds, OrientationAtTheTop)
{
    const OrientationCase cases[] = {
        {"counter-clockwise square", {0, 1, 1, 1, 1}, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}, 1, 0,
         {0, 100}},
        {"clockwise square", {0, 1, 1, 1, 1}, {{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}}, 1, 1,
         {100, 100}},
        {"counter-clockwise triangle, top in the middle", {0, 1, 1, 1}, {{0, 0}, {100, 0}, {50, 90}, {0, 0}}, 1,
         0, {50, 90}},
        {"clockwise triangle, top in the middle", {0, 1, 1, 1}, {{0, 0}, {50, 90}, {100, 0}, {0, 0}}, 1, 1,
         {50, 90}},
        // Top at the first point: its predecessor is the point before the
        // closing point; the closing point repeats it and becomes the top, so
        // its successor wraps to the second point.
        {"clockwise, top at the start", {0, 1, 1, 1}, {{50, 90}, {100, 0}, {0, 0}, {50, 90}}, 1, 1, {50, 90}},
        {"counter-clockwise, top at the start", {0, 1, 1, 1}, {{50, 90}, {0, 0}, {100, 0}, {50, 90}}, 1, 0,
         {50, 90}},
        // A clockwise circle of two arcs: the top is a sample of the first arc.
        {"clockwise circle of arcs", {0, 3, 3}, {{-100, 0}, {0, 0}, {1, 0}, {100, 0}, {0, 0}, {1, 0}, {-100, 0}},
         1, 1, {0, 0}},
        {"counter-clockwise circle of arcs", {0, 3, 3},
         {{-100, 0}, {0, 0}, {0, 0}, {100, 0}, {0, 0}, {0, 0}, {-100, 0}}, 1, 0, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EPath p;
        p.SetGeometry(c.kinds, c.points);
        p.m_closed = c.closed;
        p.RecalcBounds(1);
        EXPECT_EQ(p.m_orientation, c.orientation);
        if (c.top != CPoint(0, 0)) {
            EXPECT_EQ(p.m_top, c.top);
        }
    }
}

TEST(PathBounds, OrientationOfADoubtfulTopUsesThePolyline)
{
    // The top point is repeated (a zero-length step at the top): the cheap
    // test is doubtful and the polyline decides.
    EPath cw;
    cw.SetGeometry({0, 1, 1, 1, 1}, {{0, 0}, {50, 90}, {50, 90}, {100, 0}, {0, 0}});
    cw.m_closed = 1;
    cw.RecalcBounds(0);
    EXPECT_EQ(cw.m_orientation, 1);
    EPath ccw;
    ccw.SetGeometry({0, 1, 1, 1, 1}, {{0, 0}, {100, 0}, {50, 90}, {50, 90}, {0, 0}});
    ccw.m_closed = 1;
    ccw.RecalcBounds(0);
    EXPECT_EQ(ccw.m_orientation, 0);
}

// The doubtful case answers as the flattened outline without its repeated
// points does: checked against that copy built step by step, on polylines
// whose top is repeated (at the start, the end or inside, with ties) and on
// paths whose cubic ends on its second control point.
TEST(PathBounds, OrientationOfADoubtfulPathMatchesItsPolylineWithoutRepeats)
{
    std::mt19937 rng(77);
    auto pick = [&rng](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<uint32_t>(hi - lo + 1)); };
    int clockwise = 0, total = 0;
    for (int n = 0; n < 600; ++n) {
        const bool withCurve = n % 2 == 1;
        Kinds kinds;
        Points pts;
        const int contours = pick(1, 3);
        for (int c = 0; c < contours; ++c) {
            const int count = pick(2, 9);
            for (int i = 0; i < count; ++i) {
                // A coarse grid: equal heights and repeated points are common.
                CPoint q(pick(0, 6) * 100, pick(0, 6) * 100);
                kinds.push_back(i == 0 ? kNodeMove : kNodeLine);
                pts.push_back(q);
                if (pick(0, 4) == 0) {
                    kinds.push_back(kNodeLine);
                    pts.push_back(q);
                }
            }
        }
        if (!withCurve) {
            // The top, repeated: the cheap test cannot decide.
            const size_t at = static_cast<size_t>(pick(0, static_cast<int>(pts.size()) - 1));
            pts[at].y = 900;
            kinds.insert(kinds.begin() + static_cast<long>(at) + 1, kNodeLine);
            pts.insert(pts.begin() + static_cast<long>(at) + 1, pts[at]);
            if (pick(0, 2) == 0) {  // a closed contour repeats its start
                kinds.push_back(kNodeLine);
                pts.push_back(pts[0]);
            }
        } else {
            // A cubic ending on its second control point makes it doubtful;
            // an arc may follow.
            const CPoint end(pick(0, 6) * 100, pick(0, 9) * 100);
            kinds.push_back(kNodeBezier);
            pts.insert(pts.end(), {CPoint(pick(0, 6) * 100, 1000), end, end});
            if (pick(0, 1) == 0) {
                kinds.push_back(kNodeArc);
                pts.insert(pts.end(), {CPoint(end.x + 300, end.y), CPoint(pick(0, 1), 0),
                                       CPoint(end.x + 600, end.y)});
            }
        }
        EPath p;
        p.SetGeometry(kinds, pts);
        p.m_closed = pick(0, 1);
        p.RecalcBounds(0);
        EPath reference;
        reference.SetGeometry(p.m_kinds, p.m_points);
        reference.m_closed = p.m_closed;
        reference.ConvertToPolyline(1.0);
        reference.RemoveDuplicatePoints();
        SCOPED_TRACE(n);
        EXPECT_EQ(p.m_orientation, reference.GetOrientationOfPolyline());
        clockwise += p.m_orientation;
        ++total;
    }
    // Both answers occur, so neither is given by default.
    EXPECT_GT(clockwise, total / 10);
    EXPECT_LT(clockwise, total - total / 10);
}

TEST(PathBounds, ColourPickOutlineUsesOnCurvePoints)
{
    EPath p;
    p.SetGeometry({0, 2, 2}, {{0, 0}, {-500, 900}, {900, 900}, {100, 100}, {900, -900}, {-900, -900}, {10, 5}});
    p.m_orientation = 1;
    p.MarkColourPickOutline();
    CRect r;
    p.SElem::GetBounds(&r, 0);
    EXPECT_EQ(ElemLeft(r), 0);
    EXPECT_EQ(ElemBottom(r), 0);
    EXPECT_EQ(ElemRight(r), 100);
    EXPECT_EQ(ElemTop(r), 100);
    EXPECT_EQ(p.m_orientation, 0);
    EXPECT_EQ(p.m_erased, 0);
}

// A curve's samples count as if each were a line to it: a path whose curves
// are replaced by lines through their samples has the same bounds, the same
// top and the same points around it. The heights are few, so that samples
// of equal height (the last of them is the top) are common; the start is
// lower than everything else, so that it is never the top (its predecessor
// is taken from the end of the nodes, which differ between the two forms).
TEST(PathBounds, CurveSamplesBoundAndTopAsLinesThroughThemDo)
{
    std::mt19937 rng(2024);
    auto pick = [&rng](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<uint32_t>(hi - lo + 1)); };
    auto height = [&] { return pick(0, 3) == 0 ? pick(0, 900) : pick(0, 3) * 300; };
    int topInsideACurve = 0, topBeforeACurve = 0, topEndingACurve = 0;
    for (int n = 0; n < 800; ++n) {
        Kinds kinds{kNodeMove}, lineKinds{kNodeMove};
        Points pts{CPoint(pick(0, 2000), -100)};
        Points linePts = pts;
        std::vector<CPoint> nodeEnds{pts[0]};
        const int nodes = pick(2, 12);
        for (int k = 0; k < nodes; ++k) {
            const CPoint prev = pts.back();
            if (pick(0, 2) == 0) {
                const CPoint e(pick(0, 2000), height());
                kinds.push_back(kNodeLine);
                pts.push_back(e);
                lineKinds.push_back(kNodeLine);
                linePts.push_back(e);
                nodeEnds.push_back(e);
                continue;
            }
            // A flat curve now and then: all its samples at one height.
            const int flat = pick(0, 3) == 0 ? prev.y : -1;
            const CPoint c1(pick(0, 2000), flat >= 0 ? flat : height());
            const CPoint c2(pick(0, 2000), flat >= 0 ? flat : height());
            const CPoint e(pick(0, 2000), flat >= 0 ? flat : height());
            kinds.push_back(kNodeBezier);
            pts.insert(pts.end(), {c1, c2, e});
            nodeEnds.push_back(e);
            const CPoint ctrl[4] = {prev, c1, c2, e};
            CPoint samples[20];
            SCalcul::EvalBezierPoints(ctrl, 4, samples, 20);
            for (int s = 1; s < 20; ++s) {
                lineKinds.push_back(kNodeLine);
                linePts.push_back(samples[s]);
            }
        }
        EPath curves, lines;
        curves.SetGeometry(kinds, pts);
        lines.SetGeometry(lineKinds, linePts);
        curves.m_closed = lines.m_closed = 1;
        curves.RecalcBounds(0);
        lines.RecalcBounds(0);
        SCOPED_TRACE(n);
        CRect a, b;
        curves.SElem::GetBounds(&a, 0);
        lines.SElem::GetBounds(&b, 0);
        EXPECT_EQ(a, b);
        EXPECT_EQ(curves.m_top, lines.m_top);
        EXPECT_EQ(curves.m_topPrev, lines.m_topPrev);
        EXPECT_EQ(curves.m_topNext, lines.m_topNext);
        const auto isNodeEnd = [&](CPoint p) { return std::find(nodeEnds.begin(), nodeEnds.end(), p) != nodeEnds.end(); };
        topInsideACurve += !isNodeEnd(curves.m_top);
        topBeforeACurve += isNodeEnd(curves.m_top) && !isNodeEnd(curves.m_topNext);
        topEndingACurve += kinds.back() == kNodeBezier && curves.m_top == pts.back();
    }
    // Every place the top can take against the curves occurs.
    EXPECT_GT(topInsideACurve, 50);
    EXPECT_GT(topBeforeACurve, 20);
    EXPECT_GT(topEndingACurve, 10);
    // A curve ending at the top ends the path: the top's successor is the
    // second point, open path or closed.
    for (BOOL closed : {0, 1}) {
        EPath p;
        p.SetGeometry({kNodeMove, kNodeLine, kNodeBezier}, {{0, -100}, {100, 0}, {150, 200}, {250, 400}, {300, 900}});
        p.m_closed = closed;
        p.RecalcBounds(0);
        EXPECT_EQ(p.m_top, CPoint(300, 900));
        EXPECT_EQ(p.m_topNext, CPoint(100, 0));
    }
}

// ---------------------------------------------------------------------------
// Flattening

int ArcAppended(int radius, int resolutionSetting, double divisor, bool highQuality = false)
{
    SettingsGuard guard;
    CutResolution = resolutionSetting;
    PrintingInProgress = highQuality;
    EPath p;
    // A half circle of the radius, clockwise over the top.
    p.SetGeometry({0, 3}, {{-radius, 0}, {0, 0}, {1, 0}, {radius, 0}});
    std::vector<CPoint> out;
    int idx = 0;
    p.FlattenNode(0, idx, out, divisor);
    EXPECT_EQ(idx, 1);
    p.FlattenNode(3, idx, out, divisor);
    EXPECT_EQ(idx, 4);
    if (!out.empty() && out.size() > 1) {
        EXPECT_EQ(out.back(), CPoint(radius, 0));
    }
    return static_cast<int>(out.size()) - 1;
}

TEST(PathFlatten, ArcPointCounts)
{
    // Half circle of radius 10000: length 31415.  r/1000 = 10 is not above 10,
    // so the resolution is (31415 / 1500) * setting = 20 * setting points per
    // radian, over pi radians.
    const int fine = ArcAppended(10000, 5, 1.0);  // 100 per radian
    EXPECT_GE(fine, 314);
    EXPECT_LE(fine, 316);
    const int coarse = ArcAppended(10000, 1, 1.0);  // 20 per radian
    EXPECT_GE(coarse, 62);
    EXPECT_LE(coarse, 64);
    const int halved = ArcAppended(10000, 5, 2.0);  // 50 per radian
    EXPECT_GE(halved, 157);
    EXPECT_LE(halved, 158);
    // Radius 20000: r/1000 > 10 uses L/2000: 62831/2000 = 31, times 5.
    const int large = ArcAppended(20000, 5, 1.0);
    EXPECT_GE(large, 486);
    EXPECT_LE(large, 489);
    // A setting below 1 uses L / 500 = 62.
    const int raw = ArcAppended(10000, 0, 1.0);
    EXPECT_GE(raw, 194);
    EXPECT_LE(raw, 197);
    // Small arcs get at least 9 per radian: radius 100, L = 314, 314/900 = 0.
    const int small = ArcAppended(100, 5, 1.0);
    EXPECT_GE(small, 28);
    EXPECT_LE(small, 30);
}

TEST(PathFlatten, ArcOfRadiusFourAppendsNothing)
{
    EXPECT_EQ(ArcAppended(4, 5, 1.0), 0);
    EXPECT_GT(ArcAppended(5, 5, 1.0), 0);
}

TEST(PathFlatten, CubicSampleCounts)
{
    SettingsGuard guard;
    CutResolution = 5;
    PrintingInProgress = false;
    const Points pts = {{0, 0}, {0, 20000}, {20000, 20000}, {20000, 0}};
    EPath p;
    p.SetGeometry({0, 2}, pts);
    CPoint ctrl[4] = {pts[0], pts[1], pts[2], pts[3]};
    int n = 2 * SCalcul::GetBezierStepCount(ctrl, 4, 10, 5, 1.0);
    if (n < 4)
        n = 5;
    for (double divisor : {1.0, 2.0, 100.0}) {
        int expected = static_cast<int>(n / divisor);
        if (expected < 4)
            expected = 8;
        std::vector<CPoint> out;
        int idx = 0;
        p.FlattenNode(0, idx, out, divisor);
        p.FlattenNode(2, idx, out, divisor);
        EXPECT_EQ(idx, 4);
        EXPECT_EQ(static_cast<int>(out.size()) - 1, expected - 1) << divisor;
        EXPECT_EQ(out.back(), pts[3]);
    }
    PrintingInProgress = true;
    std::vector<CPoint> out;
    int idx = 1;
    p.FlattenNode(2, idx, out, 100.0);
    EXPECT_GE(out.size(), 24u);
}

TEST(PathFlatten, QuadraticIsRaisedToACubic)
{
    SettingsGuard guard;
    EPath p;
    p.SetGeometry({0, 4, 1}, {{0, 0}, {3000, 6000}, {6000, 0}, {9000, 0}});
    std::vector<CPoint> out;
    int idx = 0;
    for (int kind : p.m_kinds)
        p.FlattenNode(kind, idx, out, 1.0);
    EXPECT_EQ(idx, 4);
    EXPECT_EQ(out.back(), CPoint(9000, 0));
    // Every sample lies on the quadratic: x = 6000 t, y = 12000 t (1 - t).
    ASSERT_GT(out.size(), 6u);
    for (size_t i = 1; i + 1 < out.size(); ++i) {
        const double t = out[i].x / 6000.0;
        EXPECT_NEAR(out[i].y, 12000.0 * t * (1.0 - t), 3.0) << i;
    }
    EXPECT_EQ(out[out.size() - 2], CPoint(6000, 0));
}

TEST(PathFlatten, IndexBeyondTheLastPointRestarts)
{
    EPath p;
    p.SetGeometry({0, 1}, {{1, 2}, {3, 4}});
    std::vector<CPoint> out;
    int idx = 7;
    p.FlattenNode(0, idx, out, 1.0);
    EXPECT_EQ(out, Points({{1, 2}}));
    EXPECT_EQ(idx, 1);
    int unknown = 1;
    p.FlattenNode(9, unknown, out, 1.0);
    EXPECT_EQ(unknown, 1);
    EXPECT_EQ(out.size(), 1u);
}

TEST(PathFlatten, ToViewCubicCountsFromTheControlPolygon)
{
    SettingsGuard guard;
    PrintingInProgress = false;
    TestView view(1.0, 0, 1000);
    struct Case {
        int size;
        int appended;
    } cases[] = {
        {400, 299},  // polygon 1200 px: 300 samples (the cap)
        {40, 29},    // 120 px: 30 samples
        {4, 2},      // 12 px: 3 samples
    };
    for (const auto& c : cases) {
        EPath p;
        p.SetGeometry({0, 2}, {{0, 0}, {0, c.size}, {c.size, c.size}, {c.size, 0}});
        std::vector<CPoint> out;
        int idx = 0;
        p.FlattenNodeToView(&view, 0, idx, out);
        p.FlattenNodeToView(&view, 2, idx, out);
        EXPECT_EQ(static_cast<int>(out.size()) - 1, c.appended) << c.size;
        EXPECT_EQ(out.back(), view.DocToDev(c.size, 0));
    }
    // Under two samples the end point replaces the last point.
    EPath tiny;
    tiny.SetGeometry({0, 2}, {{0, 0}, {1, 1}, {1, 1}, {2, 0}});
    std::vector<CPoint> out;
    int idx = 0;
    tiny.FlattenNodeToView(&view, 0, idx, out);
    tiny.FlattenNodeToView(&view, 2, idx, out);
    EXPECT_EQ(out, Points({view.DocToDev(2, 0)}));
}

TEST(PathFlatten, ScreenFlattenerCullsOnlyWithAClip)
{
    TestView view(1.0, 0, 1000);
    EPath p;
    p.SetGeometry({0, 2, 1}, {{0, 0}, {0, 300}, {300, 300}, {300, 0}, {400, 0}});
    std::vector<CPoint> all;
    EXPECT_EQ(p.FlattenForScreen(&view, all, CRect(0, 0, 0, 0)), 1);
    EXPECT_GT(all.size(), 10u);
    std::vector<CPoint> culled;
    EXPECT_EQ(p.FlattenForScreen(&view, culled, CRect(5000, 5000, 6000, 6000)), 1);
    // Move, the curve's end alone, the line.
    EXPECT_EQ(culled, Points({view.DocToDev(0, 0), view.DocToDev(300, 0), view.DocToDev(400, 0)}));
    // Per node, with the same rules.
    std::vector<CPoint> perNode;
    int idx = 0;
    for (int kind : p.m_kinds)
        p.FlattenNodeForScreen(&view, kind, idx, perNode, CRect(5000, 5000, 6000, 6000));
    EXPECT_EQ(perNode, culled);
}

TEST(PathFlatten, ScreenFlattenerReportsPointsBeyondTheLimit)
{
    TestView view(1.0, 0, 0, 1000.0);
    EPath p;
    p.SetGeometry({0, 1}, {{0, 0}, {5000, 0}});
    std::vector<CPoint> out;
    EXPECT_EQ(p.FlattenForScreen(&view, out, CRect(0, 0, 0, 0)), 0);
    std::vector<CPoint> near;
    EPath q;
    q.SetGeometry({0, 1}, {{0, 0}, {500, 0}});
    EXPECT_EQ(q.FlattenForScreen(&view, near, CRect(0, 0, 0, 0)), 1);
}

TEST(PathFlatten, PolylineCloneKeepsContoursApart)
{
    EPath p;
    p.SetGeometry({0, 1, 1, 0, 1, 1}, {{0, 0}, {100, 0}, {100, 100}, {500, 500}, {600, 500}, {600, 600}});
    p.RecalcBounds(1);
    EPath* poly = p.CloneTransformed(0, 100);
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->m_kinds, Kinds({0, 1, 1, 0, 1, 1}));
    EXPECT_EQ(poly->m_points, p.m_points);
    CRect a, b;
    p.SElem::GetBounds(&a, 0);
    poly->SElem::GetBounds(&b, 0);
    EXPECT_EQ(a, b);
    delete poly;
}

TEST(PathFlatten, PolylineCloneTakesBoundsUnmeasured)
{
    EPath p;
    p.SetGeometry({0, 3}, {{-1000, 0}, {0, 0}, {1, 0}, {1000, 0}});
    p.SetBounds(ElemRect(-5, -5, 5, 5));
    p.m_orientation = 1;
    EPath* poly = p.CloneTransformed(0, 100);
    CRect b;
    poly->SElem::GetBounds(&b, 0);
    EXPECT_EQ(b, ElemRect(-5, -5, 5, 5));
    EXPECT_EQ(poly->m_orientation, 1);
    EXPECT_TRUE(poly->IsPolyline());
    EXPECT_GT(poly->m_points.size(), 10u);
    delete poly;
}

}  // namespace

}  // namespace bounds_test
