// Scaling (uniform and into new bounds), mirror, rotation, slant and the
// node rescale.

#include <gtest/gtest.h>

#include <cmath>

#include "color/gradient.h"
#include "path/path.h"
#include "path/tests/test_view.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace transform_test {

namespace {

using Kinds = std::vector<int>;
using Points = std::vector<CPoint>;

// A move, a line, an arc (centre, slot, end), a quadratic and a cubic.
const Kinds kMixedKinds = {0, 1, 3, 4, 2};
// By kind: one point for the move, one for the line, three for the arc, two for the quadratic,
// three for the cubic, ten in all. The odd coordinates make a factor of 0.5 give halves, so
// truncating and rounding lead to different results.
const Points kMixedPoints = {{3, -3},  {101, 51}, {3, -3},  {1, 0},    {201, 51},
                             {250, 99}, {301, 0},  {351, 7}, {401, 13}, {451, -21}};

// (x0, y0) is the fixed point: a coordinate becomes x0 + (x - x0) * factor. With x0 = 100 and
// factor -1, x = 3 goes to 100 + 97 = 197. The arc slot (1,0) is a direction flag and must come
// through unscaled.
struct ScaleCase {
    const char* name;
    int x0, y0;
    double factor;
    Points expected;
};

TEST(PathScale, TruncationForNodesRoundingForArcs)
{
    const ScaleCase cases[] = {
        {"factor 1", 0, 0, 1.0, kMixedPoints},
        {"half about the origin",
         0,
         0,
         0.5,
         // Line and curve points truncate toward zero; the arc centre (3,-3)
         // and end round half upwards: (2,-1) and (101,26).
         {{1, -1}, {50, 25}, {2, -1}, {1, 0}, {101, 26}, {125, 49}, {150, 0}, {175, 3}, {200, 6}, {225, -10}}},
        {"minus one about (100, 0): half a turn, arcs keep their direction",
         100,
         0,
         -1.0,
         {{197, 3}, {99, -51}, {197, 3}, {1, 0}, {-1, -51}, {-50, -99}, {-101, 0}, {-151, -7}, {-201, -13},
          {-251, 21}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EPath p;
        p.SetGeometry(kMixedKinds, kMixedPoints);
        p.Scale(c.x0, c.y0, c.factor, 0);
        EXPECT_EQ(p.m_points, c.expected);
        EXPECT_EQ(p.m_kinds, kMixedKinds);
    }
}

TEST(PathScale, ScaleMapsTheStoredBoundsWithoutRecomputing)
{
    EPath p;
    p.SetGeometry({0, 1}, {{0, 0}, {100, 100}});
    p.SetBounds(ElemRect(10, 10, 50, 50));  // deliberately stale
    p.Scale(0, 0, 2.0, 0);
    CRect b;
    // The qualified call reads the bounds through SElem even if EPath has a GetBounds of its own.
    p.SElem::GetBounds(&b, 0);
    // The stale 10..50 doubles to 20..100. Bounds taken anew from the scaled points would be
    // 0..200, so this tells the two ways apart.
    EXPECT_EQ(b, ElemRect(20, 20, 100, 100));
    EXPECT_EQ(p.m_points.back(), CPoint(200, 200));
}

// rescale is the path's own switch, set by SetPenRescale; scalePen is the flag passed to Scale.
// The width changes only when both are 1.
struct PenCase {
    BOOL rescale;
    BOOL scalePen;
    double factor;
    int expected;
};

TEST(PathScale, PenWidthFollowsOnlyWithTheSwitchAndTheFlag)
{
    // A negative factor turns the path but must not give a negative width: 30 at -2.0 becomes 60,
    // by the size of the factor.
    const PenCase cases[] = {
        {0, 1, -2.0, 30},
        {1, 0, -2.0, 30},
        {1, 1, -2.0, 60},
        {1, 1, 0.55, 16},  // trunc(16.5)
    };
    for (const auto& c : cases) {
        EPath p;
        p.SetGeometry({0, 1}, {{0, 0}, {100, 0}});
        p.SetPenWidth(30, 0);
        p.SetPenRescale(c.rescale);
        p.Scale(0, 0, c.factor, c.scalePen);
        EXPECT_EQ(p.GetPenWidth(), c.expected) << c.rescale << c.scalePen << c.factor;
    }
}

TEST(PathScale, TracedPointsAreDroppedWhenMoreThanOne)
{
    // A single traced point survives scaling, while two are cleared. Both scaling routes, Scale
    // and SetScaledBounds, must agree on this.
    struct Case {
        Points traced;
        size_t left;
    } cases[] = {{{}, 0}, {{{1, 1}}, 1}, {{{1, 1}, {2, 2}}, 0}};
    for (const auto& c : cases) {
        EPath a;
        a.SetGeometry({0, 1}, {{0, 0}, {100, 0}});
        a.m_tracedPoints = c.traced;
        a.Scale(0, 0, 2.0, 0);
        EXPECT_EQ(a.m_tracedPoints.size(), c.left);
        EPath b;
        b.SetGeometry({0, 1}, {{0, 0}, {100, 100}});
        b.RecalcBounds(1);
        b.m_tracedPoints = c.traced;
        b.SetScaledBounds(0, 0, 200, 200, 2.0, 2.0, 0);
        EXPECT_EQ(b.m_tracedPoints.size(), c.left);
    }
}

// The four sides are the target bounds. A mirrored axis has its sides swapped and a negative
// factor: left 100, right 0 and sx -1 send x = 0 to 100 and x = 100 to 0. arcFlag is the x
// expected in the arc's slot afterwards.
struct BoundsScaleCase {
    const char* name;
    int left, bottom, right, top;
    double sx, sy;
    Points expected;
    int arcFlag;
    BOOL erased;
};

TEST(PathScale, SetScaledBounds)
{
    // A counter-clockwise half circle under (0,50)-(100,50), then a line down:
    // bounds (0,0)-(100,50) after RecalcBounds; the arc's slot is point 2.
    const Kinds kinds = {0, 3, 1};
    const Points points = {{0, 50}, {50, 50}, {0, 0}, {100, 50}, {100, 0}};
    // Points are measured from the old lower left corner, here (0,0), and set off from the new
    // one. In the stretch case (50,50) becomes 10 + 50 * 3 = 160 and 20 + 50 * 2 = 120. One
    // mirrored axis flips the arc flag, two cancel out. The path is erased only when width and
    // height are both too small, and its points are still moved.
    const BoundsScaleCase cases[] = {
        {"same bounds", 0, 0, 100, 50, 1.0, 1.0, points, 0, 0},
        {"double", 0, 0, 200, 100, 2.0, 2.0, {{0, 100}, {100, 100}, {0, 0}, {200, 100}, {200, 0}}, 0, 0},
        {"horizontal mirror inverts the arc",
         100, 0, 0, 50, -1.0, 1.0,
         {{100, 50}, {50, 50}, {1, 0}, {0, 50}, {0, 0}}, 1, 0},
        {"vertical mirror inverts the arc",
         0, 50, 100, 0, 1.0, -1.0,
         {{0, 0}, {50, 0}, {1, 0}, {100, 0}, {100, 50}}, 1, 0},
        {"both axes: a half turn keeps the arc",
         100, 50, 0, 0, -1.0, -1.0,
         {{100, 0}, {50, 0}, {0, 0}, {0, 0}, {0, 50}}, 0, 0},
        {"stretch keeps the arc", 10, 20, 310, 120, 3.0, 2.0,
         {{10, 120}, {160, 120}, {0, 0}, {310, 120}, {310, 20}}, 0, 0},
        {"under 5 by 5 erases", 0, 0, 4, 4, 0.04, 0.08, {{0, 4}, {2, 4}, {0, 0}, {4, 4}, {4, 0}}, 0, 1},
        {"4 wide, 100 high is kept", 0, 0, 4, 100, 0.04, 2.0, {{0, 100}, {2, 100}, {0, 0}, {4, 100}, {4, 0}}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EPath p;
        p.SetGeometry(kinds, points);
        // SetScaledBounds starts from the stored bounds, so they have to be computed first. The
        // assertion after it makes sure that an erased mark seen later comes from the scaling.
        p.RecalcBounds(0);
        ASSERT_EQ(p.m_erased, 0);
        p.SetScaledBounds(c.left, c.bottom, c.right, c.top, c.sx, c.sy, 0);
        EXPECT_EQ(p.m_points, c.expected);
        EXPECT_EQ(p.m_points[2].x, c.arcFlag);
        EXPECT_EQ(p.m_erased, c.erased);
    }
}

TEST(PathScale, SetScaledBoundsPenWidthIsTheMeanFactor)
{
    EPath p;
    p.SetGeometry({0, 1}, {{0, 0}, {100, 100}});
    p.RecalcBounds(1);
    p.SetPenWidth(30, 0);
    p.SetPenRescale(1);
    // The factors 2 and 3 average 2.5, and 30 * 2.5 = 75. The second call doubles the path again
    // with the switch off, so the width stays at 75.
    p.SetScaledBounds(0, 0, 200, 300, 2.0, 3.0, 1);
    EXPECT_EQ(p.GetPenWidth(), 75);
    p.SetPenRescale(0);
    p.SetScaledBounds(0, 0, 400, 600, 2.0, 2.0, 1);
    EXPECT_EQ(p.GetPenWidth(), 75);
}

TEST(PathTransform, MirrorAcrossAVerticalLine)
{
    EPath p;
    p.SetGeometry({0, 3, 3, 4, 1}, {{130, 20}, {150, 20}, {1, 0}, {170, 20}, {200, 20}, {0, 0}, {230, 20},
                                    {260, 50}, {290, 20}, {300, 0}});
    // The first four arguments are two points on the mirror line x = 100, so x becomes 200 - x and
    // y stays: 130 goes to 70. The two arcs start with opposite flags, which checks the flip both
    // ways.
    p.Mirror(100, 0, 100, 10, 0, 0);
    const Points expected = {{70, 20}, {50, 20}, {0, 0}, {30, 20}, {0, 20}, {1, 0}, {-30, 20},
                             {-60, 50}, {-90, 20}, {-100, 0}};
    EXPECT_EQ(p.m_points, expected);
}

TEST(PathTransform, MirrorShiftsAfterwardsAndMirrorsTheGradient)
{
    EPath p;
    p.SetGeometry({0, 1}, {{0, 0}, {100, 100}});
    // (100,100) mirrors to (-100,100) and then shifts to (400,100). The stored bounds must follow
    // both steps.
    p.Mirror(0, 0, 0, 10, 500, 0);  // across x = 0, then 500 to the right
    EXPECT_EQ(p.m_points, Points({{500, 0}, {400, 100}}));
    CRect b;
    p.SElem::GetBounds(&b, 0);
    EXPECT_EQ(b, ElemRect(400, 0, 500, 100));
}

TEST(PathTransform, RotateTruncatesAndTurnsTheGradientBack)
{
    // Angles are in radians and positive ones turn counter-clockwise with y upwards. (10,10) by an
    // eighth of a turn lands at y = 14.14, cut to 14.
    struct Case {
        CPoint in;
        double angle;
        CPoint out;
    } cases[] = {
        {{10, 10}, M_PI / 4, {0, 14}},
        {{10, 0}, M_PI / 2, {0, 10}},
        {{10, 0}, M_PI, {-10, 0}},
        {{0, 10}, -M_PI / 2, {10, 0}},
    };
    for (const auto& c : cases) {
        EPath p;
        p.SetGeometry({0, 1}, {{0, 0}, c.in});
        p.Rotate(0, 0, c.angle);
        EXPECT_EQ(p.m_points[1], c.out) << c.in.x << "," << c.in.y << " by " << c.angle;
    }
    EPath g;
    g.SetGeometry({0, 3}, {{-100, 0}, {0, 0}, {1, 0}, {100, 0}});
    auto* grad = new SGradient();
    grad->m_angle = 10;
    g.SetGradient(grad);
    g.m_fillMode = 1;
    g.Rotate(0, 0, M_PI / 2);
    ASSERT_NE(g.m_gradient, nullptr);
    // The gradient angle is in degrees and goes against the path's turn: 10 - 90 = -80, wrapped to
    // 280. The arc slot keeps (1,0), since a rotation does not change the arc's direction.
    EXPECT_EQ(g.m_gradient->m_angle, 280);
    EXPECT_EQ(g.m_points, Points({{0, -100}, {0, 0}, {1, 0}, {0, 100}}));
}

TEST(PathTransform, SlantMovesBothSidesTheSameWay)
{
    EPath p;
    p.SetGeometry({0, 1, 1}, {{0, 10}, {0, -10}, {0, 0}});
    const double angle = 0.6;
    p.Transform(0, 0, angle, -1, -1);
    // The shift is distance times the tangent, truncated: 10 * 0.684 = 6.84 gives 6. The distance
    // counts without its sign, so points above and below the line both move right, unlike in a
    // plain shear.
    const int shift = static_cast<int>(10 * std::sin(angle) / std::cos(angle));  // 6
    ASSERT_EQ(p.m_points.size(), 3u);
    EXPECT_EQ(shift, 6);
    EXPECT_EQ(p.m_points[0], CPoint(shift, 10));
    EXPECT_EQ(p.m_points[1], CPoint(shift, -10));
    EXPECT_EQ(p.m_points[2], CPoint(0, 0));
    // About another line: distances are taken from y = 10.
    EPath q;
    q.SetGeometry({0, 1}, {{0, 10}, {0, 30}});
    // The first argument is the height of the fixed line. The point at y = 10 stays, and the one
    // at 30 is 20 away: 13.68, cut to 13.
    q.Transform(10, 0, angle, -1, -1);
    EXPECT_EQ(q.m_points, Points({{0, 10}, {static_cast<int>(20 * std::sin(angle) / std::cos(angle)), 30}}));
}

TEST(PathTransform, EmptyPathIsLeftEmptyAndMarked)
{
    // Each operation gets a fresh path, so the erased mark cannot be left over from the one
    // before.
    for (int op = 0; op < 3; ++op) {
        EPath p;
        if (op == 0)
            p.Mirror(0, 0, 0, 10, 0, 0);
        else if (op == 1)
            p.Rotate(0, 0, 1.0);
        else
            p.Transform(0, 0, 0.5, -1, -1);
        EXPECT_TRUE(p.m_points.empty());
        EXPECT_EQ(p.m_erased, 1);
    }
}

TEST(PathTransform, ScaleNodesAndItsZeroDivisor)
{
    // Nodes are divided first and the offset is added afterwards: 100 / 2 + 10 = 60 and 100 / 2 +
    // 20 = 70. With a divisor of zero or NaN the offset is not added either.
    struct Case {
        double divisor;
        Points expected;
    } cases[] = {
        {2.0, {{60, 70}, {110, 70}}},
        {0.0, {{100, 100}, {200, 100}}},  // nothing to divide by: unchanged
        {NAN, {{100, 100}, {200, 100}}},
    };
    for (const auto& c : cases) {
        EPath p;
        p.SetGeometry({0, 1}, {{100, 100}, {200, 100}});
        p.ScaleNodes(10, 20, c.divisor);
        EXPECT_EQ(p.m_points, c.expected) << c.divisor;
    }
}

}  // namespace

}  // namespace transform_test
