// Perimeter and area of paths.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "elements/display_settings.h"
#include "path/path.h"
#include "path_samples.h"

namespace {

using Points = std::vector<CPoint>;

void SetContours(EPath& p, const std::vector<Points>& contours)
{
    std::vector<int> kinds;
    Points pts;
    for (const Points& c : contours)
        for (size_t i = 0; i < c.size(); ++i) {
            kinds.push_back(i == 0 ? kNodeMove : kNodeLine);
            pts.push_back(c[i]);
        }
    p.SetGeometry(kinds, pts);
}

struct UnitScope {
    int saved = g_displayUnit;
    explicit UnitScope(int unit) { g_displayUnit = unit; }
    ~UnitScope() { g_displayUnit = saved; }
};

TEST(PathMeasure, AreaAndPerimeterOfSquaresRingsAndUnits)
{
    const Points square{{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 0}};
    const Points openSquare{{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}};
    // The counter runs against the outline: the ring's area is the
    // difference; a second square beside the first adds its own.
    const Points counter{{2500, 2500}, {2500, 7500}, {7500, 7500}, {7500, 2500}, {2500, 2500}};
    const Points beside{{20000, 0}, {30000, 0}, {30000, 10000}, {20000, 10000}, {20000, 0}};
    struct Case {
        const char* name;
        std::vector<Points> contours;
        int unit;
        double area, perimeter;
    };
    const double cm = 2.54 * 2.54;
    const Case cases[] = {
        {"closed square, inch", {square}, 1, 1.0, 40000.0},
        {"open square is closed", {openSquare}, 1, 1.0, 40000.0},
        {"closed square, cm", {square}, 0, cm, 40000.0},
        {"closed square, mm", {square}, 5, 645.16, 40000.0},
        {"ring", {square, counter}, 1, 0.75, 60000.0},
        // No jump between the two squares enters the perimeter.
        {"two squares", {square, beside}, 1, 2.0, 80000.0},
        {"empty", {}, 1, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnitScope unit(c.unit);
        EPath p;
        SetContours(p, c.contours);
        double perimeter = 5.0;  // added to, not reset
        EXPECT_NEAR(p.MeasureArea(&perimeter), c.area, 1e-9 * (1 + c.area));
        EXPECT_NEAR(perimeter, 5.0 + c.perimeter, 1e-6);
    }
}

TEST(PathMeasure, CurvesAreMeasuredAlongTheirOutline)
{
    UnitScope unit(1);
    // A full circle of two half arcs, radius 10000 units (one inch).
    EPath circle;
    circle.SetGeometry({0, 3, 3}, {{10000, 0}, {0, 0}, {0, 0}, {-10000, 0}, {0, 0}, {0, 0}, {10000, 0}});
    double perimeter = 0;
    EXPECT_NEAR(circle.MeasureArea(&perimeter), M_PI, 0.01);
    EXPECT_NEAR(perimeter, 2 * M_PI * 10000, 60);
}

TEST(PathMeasure, RandomPolygonsAgreeWithTheShoelaceArea)
{
    UnitScope unit(1);
    std::mt19937 rng(1507);
    for (int i = 0; i < 200; ++i) {
        const Points poly = samples::RandomStarPolygon(rng, 3 + i % 17);
        EPath p;
        SetContours(p, {poly});
        p.m_closed = 1;
        double perimeter = 0;
        double expectedPerimeter = 0;
        for (size_t k = 1; k < poly.size(); ++k)
            expectedPerimeter += std::hypot(double(poly[k].x) - poly[k - 1].x, double(poly[k].y) - poly[k - 1].y);
        const double expected = std::fabs(samples::Shoelace(poly)) / 2 / 1e8;
        EXPECT_NEAR(p.MeasureArea(&perimeter), expected, 1e-9 * expected);
        EXPECT_NEAR(perimeter, expectedPerimeter, 1e-6 * expectedPerimeter);
        // Reversing changes neither.
        p.Reverse();
        double again = 0;
        EXPECT_NEAR(p.MeasureArea(&again), expected, 1e-9 * expected);
    }
}

TEST(PathMeasure, MalformedNodeArraysMeasureNothing)
{
    EPath p;
    p.m_kinds = {0, 2, 1};
    p.m_points = {{0, 0}, {10, 10}};
    double perimeter = 0;
    EXPECT_EQ(p.MeasureArea(&perimeter), 0.0);
    EXPECT_EQ(perimeter, 0.0);
}

}  // namespace
