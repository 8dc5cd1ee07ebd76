// Tangent points and the middle crossing of circular arcs.

#include <gtest/gtest.h>

#include "geometry/arc_tangents.h"

namespace {

TEST(ArcTangents, PointsAlongTheTravelDirection)
{
    // Quarter arcs of radius 1000 about the origin.
    struct Case {
        CPoint point;
        int direction;
        CPoint before, after;
    } cases[] = {
        // Counter-clockwise at (1000,0): the arc travels up.
        {{1000, 0}, 0, {1000, -1000}, {1000, 1000}},
        // Clockwise at (1000,0): it travels down.
        {{1000, 0}, 1, {1000, 1000}, {1000, -1000}},
        // Counter-clockwise at (0,1000): it travels left.
        {{0, 1000}, 0, {1000, 1000}, {-1000, 1000}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ArcTangentPointBeforeEnd(CPoint(0, 0), c.point, c.direction), c.before);
        EXPECT_EQ(ArcTangentPointAfterStart(CPoint(0, 0), c.point, c.direction), c.after);
    }
    EXPECT_EQ(ArcTangentPointAfterStart(CPoint(5, 5), CPoint(5, 5), 0), CPoint(5, 5));
    EXPECT_EQ(ArcTangentPointBeforeEnd(CPoint(0, 0), CPoint(0, 500), 1, 250.0), CPoint(-250, 500));
}

TEST(ArcTangents, MiddleOfTheSweep)
{
    CPoint m;
    ASSERT_TRUE(ArcCrossingOfChordBisector(CPoint(1000, 0), CPoint(0, 0), CPoint(-1000, 0), 0, &m));
    EXPECT_NEAR(m.x, 0, 1);
    EXPECT_EQ(m.y, 1000);
    ASSERT_TRUE(ArcCrossingOfChordBisector(CPoint(1000, 0), CPoint(0, 0), CPoint(-1000, 0), 1, &m));
    EXPECT_EQ(m.y, -1000);
    EXPECT_FALSE(ArcCrossingOfChordBisector(CPoint(0, 0), CPoint(0, 0), CPoint(5, 0), 0, &m));
}

}  // namespace
