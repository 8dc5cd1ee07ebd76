// The GDI+ path of a path element: arcs kept as circle arcs (their sweep,
// the flat ones as lines), quadratics raised to cubics, figures per contour,
// and the mapping of every point.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "path/path.h"
#include "path/path_arc_figure.h"
#include "path/path_draw.h"
#include "platform/gfx/graphics.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace arc_figure_test {

namespace {

constexpr double kPi = 3.14159265358979323846;

CPoint OnCircle(double degrees, double r = 10000)
{
    const double a = degrees * kPi / 180;
    return CPoint(static_cast<int>(std::lround(r * std::cos(a))), static_cast<int>(std::lround(r * std::sin(a))));
}

// A path of one arc from s around c to e.
std::unique_ptr<EPath> Arc(CPoint s, CPoint c, CPoint e, int direction)
{
    auto p = std::make_unique<EPath>();
    p->m_kinds = {kNodeMove, kNodeArc};
    p->m_points = {s, c, CPoint(direction, 0), e};
    return p;
}

gdiplus::PointF Bezier(const std::vector<gdiplus::PointF>& q, size_t i, double t)
{
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {static_cast<float>(a * q[i].X + b * q[i + 1].X + c * q[i + 2].X + d * q[i + 3].X),
            static_cast<float>(a * q[i].Y + b * q[i + 1].Y + c * q[i + 2].Y + d * q[i + 3].Y)};
}

double Degrees(gdiplus::PointF p)
{
    double a = std::atan2(p.Y, p.X) * 180 / kPi;
    return a < 0 ? a + 360 : a;
}

TEST(ArcFigure, SweepFollowsTheDirectionAndWrapsRoundZero)
{
    struct Case {
        double from, to;
        int direction;
        double sweep;
    } cases[] = {
        {350, 10, 0, 20},   {10, 350, 1, -20},  {30, 120, 0, 90},  {30, 120, 1, -270},
        {120, 30, 0, 270},  {120, 30, 1, -90},  {0, 180, 0, 180},  {0, 180, 1, -180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to) + " dir " + std::to_string(c.direction));
        EXPECT_NEAR(ArcSweepDegrees(OnCircle(c.from), CPoint(0, 0), OnCircle(c.to), c.direction), c.sweep, 0.01);
    }
    // Start and end on one ray, not flat: a whole turn either way (a
    // turning-back arc is drawn round, as it is cut, never as nothing).
    EXPECT_DOUBLE_EQ(ArcSweepDegrees(CPoint(10000, 0), CPoint(0, 0), CPoint(20000, 0), 0), 360.0);
    EXPECT_DOUBLE_EQ(ArcSweepDegrees(CPoint(10000, 0), CPoint(0, 0), CPoint(20000, 0), 1), -360.0);
}

// At most 15 degrees a piece: every piece keeps to the circle within a
// twentieth of a unit at a radius of 10,000 units (a quarter-turn cubic
// strays by 2.7 units there).
TEST(ArcFigure, ArcsBecomeCubicPiecesOfTheirCircleOnTheSweptSide)
{
    struct Case {
        double from, to;
        int direction;
        int pieces;
        double low, high;  // the swept angles, increasing, may pass 360
    } cases[] = {
        {0, 90, 0, 6, 0, 90},       {0, 90, 1, 18, 90, 360},   {350, 10, 0, 2, 350, 370},
        {10, 350, 1, 2, 350, 370},  {45, 225, 0, 12, 45, 225}, {200, 100, 0, 18, 200, 460},
        {0, 5, 0, 1, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to) + " dir " + std::to_string(c.direction));
        const auto arc = Arc(OnCircle(c.from), CPoint(0, 0), OnCircle(c.to), c.direction);
        const EPath& p = *arc;
        gdiplus::GraphicsPath g;
        BuildGdiplusPath(p, &g, false);
        const auto& q = g.Points();
        const auto& t = g.Types();
        ASSERT_EQ(q.size(), 1u + 3u * c.pieces);
        EXPECT_EQ(t[0], gdiplus::PathPointTypeStart);
        for (size_t i = 1; i < t.size(); ++i) EXPECT_EQ(t[i], gdiplus::PathPointTypeBezier) << i;
        // Exactly on the node's ends.
        EXPECT_EQ(q.front().X, p.m_points[0].x);
        EXPECT_EQ(q.front().Y, p.m_points[0].y);
        EXPECT_EQ(q.back().X, p.m_points[3].x);
        EXPECT_EQ(q.back().Y, p.m_points[3].y);
        // The circle through the start; the last piece bends to the end
        // point, whose whole units put it up to half a unit off that circle.
        const double r = std::hypot(p.m_points[0].x, p.m_points[0].y);
        for (size_t i = 0; i + 3 < q.size(); i += 3)
            for (double s : {0.25, 0.5, 0.75}) {
                const gdiplus::PointF b = Bezier(q, i, s);
                EXPECT_NEAR(std::hypot(b.X, b.Y), r, i + 4 < q.size() ? 0.05 : 0.6) << "piece " << i / 3 << " at " << s;
                double a = Degrees(b);
                if (a < c.low) a += 360;
                EXPECT_GT(a, c.low) << "piece " << i / 3 << " at " << s;
                EXPECT_LT(a, c.high) << "piece " << i / 3 << " at " << s;
            }
    }
}

TEST(ArcFigure, FlatAndTinyArcsAreLines)
{
    struct Case {
        const char* what;
        CPoint s, c, e;
    } cases[] = {
        {"a whole circle stored as one arc", CPoint(10000, 0), CPoint(0, 0), CPoint(10000, 0)},
        {"ends 5 units apart", CPoint(10000, 0), CPoint(0, 0), CPoint(10005, 5)},
        {"chord under a hundredth of the radius", CPoint(10000, 0), CPoint(0, 0), CPoint(9999, 90)},
        {"radius of 4 units", CPoint(4, 0), CPoint(0, 0), CPoint(-4, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int direction : {0, 1}) {
            gdiplus::GraphicsPath g;
            BuildGdiplusPath(*Arc(c.s, c.c, c.e, direction), &g, false);
            ASSERT_EQ(g.GetPointCount(), 2);
            EXPECT_EQ(g.Types()[1], gdiplus::PathPointTypeLine);
            EXPECT_EQ(g.Points()[0].X, c.s.x);
            EXPECT_EQ(g.Points()[0].Y, c.s.y);
            EXPECT_EQ(g.Points()[1].X, c.e.x);
            EXPECT_EQ(g.Points()[1].Y, c.e.y);
        }
    }
}

TEST(ArcFigure, QuadraticsAreRaisedAndContoursStayOpenUnlessAsked)
{
    EPath p;
    p.m_kinds = {kNodeMove, kNodeQuadratic, kNodeMove, kNodeLine, kNodeArc};
    p.m_points = {{0, 0}, {300, 300}, {600, 0}, {10000, 0}, {20000, 0}, {15000, 0}, {0, 0}, {10000, 0}};
    gdiplus::GraphicsPath open;
    BuildGdiplusPath(p, &open, false);
    const auto& q = open.Points();
    ASSERT_EQ(q.size(), 4u + 2u + 3u * 12u);
    const float cubic[4][2] = {{0, 0}, {200, 200}, {400, 200}, {600, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(q[i].X, cubic[i][0]) << i;
        EXPECT_FLOAT_EQ(q[i].Y, cubic[i][1]) << i;
    }
    int figures = 0, closed = 0;
    for (BYTE t : open.Types()) {
        figures += (t & gdiplus::PathPointTypeMask) == gdiplus::PathPointTypeStart;
        closed += (t & gdiplus::PathPointTypeCloseSubpath) != 0;
    }
    EXPECT_EQ(figures, 2);
    EXPECT_EQ(closed, 0);
    gdiplus::GraphicsPath shut;
    BuildGdiplusPath(p, &shut, true);
    closed = 0;
    for (BYTE t : shut.Types()) closed += (t & gdiplus::PathPointTypeCloseSubpath) != 0;
    EXPECT_EQ(closed, 2);
    // Nothing at all: an empty figure list.
    gdiplus::GraphicsPath none;
    BuildGdiplusPath(EPath(), &none, true);
    EXPECT_EQ(none.GetPointCount(), 0);
}

TEST(ArcFigure, MappedPathIsThePathWithEveryPointMapped)
{
    // A view's mapping (scaled, y turned down) and a sheared one: cubic
    // pieces mapped point by point are the mapped arcs.
    const double maps[2][6] = {{0.02, 0, 0, -0.02, 400, 300}, {0.5, 0.1, 0.3, 0.4, -20, 7}};
    EPath p;
    p.m_kinds = {kNodeMove, kNodeArc, kNodeLine, kNodeBezier, kNodeQuadratic};
    p.m_points = {OnCircle(30), {0, 0}, {1, 0}, OnCircle(300), {0, -20000}, {1000, -21000},
                  {2000, -19000}, {3000, -20000}, {4000, -25000}, {5000, -20000}};
    gdiplus::GraphicsPath plain;
    BuildGdiplusPath(p, &plain, true);
    for (const auto& m : maps) {
        gdiplus::GraphicsPath mapped;
        BuildGdiplusPath(p, &mapped, true, m);
        ASSERT_EQ(mapped.GetPointCount(), plain.GetPointCount());
        EXPECT_EQ(mapped.Types(), plain.Types());
        for (int i = 0; i < plain.GetPointCount(); ++i) {
            const auto a = plain.Points()[i], b = mapped.Points()[i];
            EXPECT_NEAR(b.X, m[0] * a.X + m[2] * a.Y + m[4], 0.01) << i;
            EXPECT_NEAR(b.Y, m[1] * a.X + m[3] * a.Y + m[5], 0.01) << i;
        }
    }
}

}  // namespace

}  // namespace arc_figure_test
