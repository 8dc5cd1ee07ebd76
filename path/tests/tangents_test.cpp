// Arcs tangent to a path (rounded and notched corners, the router's lead-in
// and lead-out), the turning sense, joined handles, and the node tools'
// edits of the segment under a point.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "path/path.h"
#include "path/tests/test_view.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace tangents_test {

namespace {

constexpr double kPi = 3.141592653589793;

std::unique_ptr<EPath> Make(const std::vector<int>& k, const std::vector<CPoint>& p, BOOL closed)
{
    auto path = std::unique_ptr<EPath>(MakePath(k, p, closed));
    path->RecalcBounds(1);
    path->m_closed = closed;
    return path;
}

std::unique_ptr<EPath> CcwSquare()
{
    return Make({0, 1, 1, 1, 1}, {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 0}}, 1);
}

struct Arc {
    CPoint start, centre, end;
    int direction;
};

std::vector<Arc> Arcs(const EPath& p)
{
    std::vector<Arc> out;
    int k = 0;
    for (int kind : p.m_kinds) {
        if (kind == kNodeArc)
            out.push_back({p.m_points[k - 1], p.m_points[k], p.m_points[k + 2], p.m_points[k + 1].x});
        k += NodePointCount(kind);
    }
    return out;
}

double Radius(const Arc& a) { return std::hypot(a.end.x - a.centre.x, a.end.y - a.centre.y); }

}  // namespace

TEST(RoundCorners, FilletsNotchesAndSharpCorners)
{
    struct Row {
        const char* name;
        double minAngle;
        int radius;
        std::size_t arcs;
        double arcRadius;
        std::set<std::pair<int, int>> centres;
    } rows[] = {
        {"fillets", 0.0, 1250, 4, 1250.0, {{1250, 1250}, {8750, 1250}, {8750, 8750}, {1250, 8750}}},
        {"half the side at most", 0.0, 8000, 4, 5000.0, {{5000, 5000}}},
        {"notches", 0.0, -1250, 4, 1250.0, {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}}},
        {"turns not above the minimum", kPi / 2 + 0.01, 1250, 0, 0.0, {}},
    };
    for (const Row& r : rows) {
        auto p = CcwSquare();
        p->RoundCorners(r.minAngle, r.radius);
        const auto arcs = Arcs(*p);
        ASSERT_EQ(arcs.size(), r.arcs) << r.name;
        std::set<std::pair<int, int>> centres;
        for (const Arc& a : arcs) {
            EXPECT_NEAR(Radius(a), r.arcRadius, 2.0) << r.name;
            EXPECT_NEAR(std::hypot(a.start.x - a.centre.x, a.start.y - a.centre.y), r.arcRadius, 2.0) << r.name;
            centres.insert({a.centre.x, a.centre.y});
        }
        EXPECT_EQ(centres, r.centres) << r.name;
        EXPECT_TRUE(p->m_closed) << r.name;
        EXPECT_EQ(p->m_points.front(), p->m_points.back()) << r.name;
        EXPECT_EQ(p->m_kinds.front(), kNodeMove) << r.name;
    }
    // A fillet turns with the corner, a notch against it.
    auto fillet = CcwSquare();
    fillet->RoundCorners(0.0, 1250);
    auto notch = CcwSquare();
    notch->RoundCorners(0.0, -1250);
    EXPECT_EQ(Arcs(*fillet)[0].direction, 1 - Arcs(*notch)[0].direction);
}

TEST(TangentArcs, TurningSenseAndRouterLeadInOut)
{
    auto ccw = CcwSquare();
    EXPECT_EQ(ccw->IsClockwise(), 0);
    ccw->Reverse();
    EXPECT_EQ(ccw->IsClockwise(), 1);
    EXPECT_EQ(Make({0, 1, 1}, {{0, 0}, {1000, 0}, {1000, 1000}}, 0)->IsClockwise(), 1) << "open";

    // Clockwise square; node 1 ends at the top-right corner, going down after.
    auto p = Make({0, 1, 1, 1, 1}, {{0, 10000}, {10000, 10000}, {10000, 0}, {0, 0}, {0, 10000}}, 1);
    ASSERT_EQ(p->IsClockwise(), 1);
    p->TangentToolCommand(1000, 1, 1);
    EXPECT_FALSE(p->m_closed);
    EXPECT_EQ(p->m_points.front(), CPoint(11000, 11000));
    EXPECT_EQ(p->m_points.back(), CPoint(11000, 9000));
    const auto arcs = Arcs(*p);
    ASSERT_EQ(arcs.size(), 2u);
    for (const Arc& a : arcs) {
        EXPECT_EQ(a.centre, CPoint(11000, 10000));
        EXPECT_EQ(a.direction, 0);
    }
    EXPECT_EQ(arcs[0].end, CPoint(10000, 10000));
    EXPECT_EQ(arcs[1].start, CPoint(10000, 10000));
    // Once round the square between them.
    for (const CPoint& corner : {CPoint(10000, 0), CPoint(0, 0), CPoint(0, 10000)})
        EXPECT_NE(std::find(p->m_points.begin(), p->m_points.end(), corner), p->m_points.end());

    // A node whose end is the next point: unchanged.
    auto same = Make({0, 1, 1, 1}, {{0, 0}, {1000, 0}, {1000, 0}, {0, 0}}, 1);
    same->m_kinds = {0, 1, 1, 1};
    same->m_points = {{0, 0}, {1000, 0}, {1000, 0}, {0, 0}};
    const auto before = same->m_points;
    same->TangentToolCommand(1000, 1, 1);
    EXPECT_EQ(same->m_points, before);
}

TEST(TangentArcs, NearlyContinuousHandlesPutOnOneLine)
{
    // Two cubics meeting at (1000, 0): handles (900, 0) and (1100, 30).
    auto p = Make({0, 2, 2}, {{0, 0}, {300, 300}, {900, 0}, {1000, 0}, {1100, 30}, {1700, 300}, {2000, 0}}, 0);
    p->SmoothBezierJoins();
    const CPoint out = p->m_points[4];
    EXPECT_EQ(out.y, 0) << "on the line through the joint and the incoming handle";
    // Handles far from continuing each other stay.
    auto bent = Make({0, 2, 2}, {{0, 0}, {300, 300}, {900, 0}, {1000, 0}, {1000, 2000}, {1700, 300}, {2000, 0}}, 0);
    bent->SmoothBezierJoins();
    EXPECT_EQ(bent->m_points[4], CPoint(1000, 2000));
}

TEST(NodeEdits, ArcsCurvesAndLinesUnderThePoint)
{
    TestView view(10.0, 0, 10000);  // 10 units a pixel
    auto dev = [&](int x, int y) { return view.DocToDev(x, y); };

    // A line into the arc through the point (nudged two pixels right and down).
    auto line = Make({0, 1}, {{0, 0}, {1000, 0}}, 0);
    const CPoint click = dev(500, 30);
    ASSERT_EQ(line->MakeArcAtNode(&view, click.x, click.y), 1);
    ASSERT_EQ(line->m_kinds, (std::vector<int>{0, 3}));
    EXPECT_EQ(line->m_points[1].x, 500) << "the centre lies on the chord's bisector";
    EXPECT_EQ(line->m_points[2], CPoint(1, 0)) << "start, point, end turn clockwise";
    EXPECT_EQ(line->m_points[3], CPoint(1000, 0));
    // The arc is not a line: a second try changes nothing.
    EXPECT_EQ(line->MakeArcAtNode(&view, click.x, click.y), 0);

    struct Row {
        const char* name;
        std::vector<int> kinds;
        std::vector<CPoint> points;
        int (EPath::*edit)(ElemView*, int, int);
        int result;
        std::vector<int> wantKinds;
        std::vector<CPoint> wantPoints;  // empty: not checked
    } rows[] = {
        {"line to curve", {0, 1}, {{0, 0}, {1000, 0}}, &EPath::CurveToBezierAt, 1, {0, 2},
         {{0, 0}, {100, 0}, {900, 0}, {1000, 0}}},
        {"short line to curve", {0, 1}, {{0, 0}, {60, 0}}, &EPath::CurveToBezierAt, 1, {0, 2},
         {{0, 0}, {0, 0}, {60, 0}, {60, 0}}},
        {"curve to line", {0, 2}, {{0, 0}, {300, 0}, {700, 0}, {1000, 0}}, &EPath::CurveToLineAt, 1, {0, 1},
         {{0, 0}, {1000, 0}}},
        {"arc to line", {0, 3}, {{0, 0}, {500, -2000}, {1, 0}, {1000, 0}}, &EPath::ArcToLineAt, 1, {0, 1},
         {{0, 0}, {1000, 0}}},
        {"a curve is not an arc", {0, 2}, {{0, 0}, {300, 0}, {700, 0}, {1000, 0}}, &EPath::ArcToLineAt, 0, {0, 2}, {}},
        {"arc to curve", {0, 3}, {{0, 0}, {500, -2000}, {1, 0}, {1000, 0}}, &EPath::CurveToBezierAt, 1, {0, 2}, {}},
    };
    for (Row& r : rows) {
        auto p = Make(r.kinds, r.points, 0);
        // The point on the segment: its middle (the arc bulges by about 62).
        const CPoint at = r.kinds[1] == kNodeArc ? dev(500, 62) : dev(r.points.back().x / 2, 0);
        EXPECT_EQ(((*p).*r.edit)(&view, at.x, at.y), r.result) << r.name;
        EXPECT_EQ(p->m_kinds, r.wantKinds) << r.name;
        if (!r.wantPoints.empty()) {
            EXPECT_EQ(p->m_points, r.wantPoints) << r.name;
        }
        EXPECT_EQ(p->m_points.front(), r.points.front()) << r.name;
        EXPECT_EQ(p->m_points.back(), r.points.back()) << r.name;
    }
}

}  // namespace tangents_test
