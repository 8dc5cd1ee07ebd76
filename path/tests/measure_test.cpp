// Perimeter and area of paths, and the record of the measuring command.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "elements/display_settings.h"
#include "elements/measure_info.h"
#include "path/path.h"
#include "path/path_measurement.h"
#include "path_samples.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace measure_test {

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

// The measuring command's record: length, surface and inner angle, in the
// display unit.
TEST(PathMeasure, RecordsGiveLengthSurfaceAndAngle)
{
    const Points square{{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 0}};
    const Points openSquare{{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}};
    const Points counter{{2500, 2500}, {2500, 7500}, {7500, 7500}, {7500, 2500}, {2500, 2500}};
    const Points beside{{30000, 0}, {40000, 0}, {40000, 10000}, {30000, 10000}, {30000, 0}};
    struct Case {
        const char* name;
        std::vector<Points> contours;
        bool closed;
        int unit;
        double length, surface, angle;
    };
    const double in = 2.54;
    const Case cases[] = {
        {"closed square", {square}, true, 1, 4.0, 1.0, 0.0},
        {"open square", {openSquare}, false, 1, 3.0, 0.0, 0.0},
        {"right angle", {{{0, 0}, {10000, 0}, {10000, 10000}}}, false, 1, 2.0, 0.0, 90.0},
        {"three on a line", {{{0, 0}, {10000, 0}, {20000, 0}}}, false, 1, 2.0, 0.0, 180.0},
        {"sharp turn", {{{0, 0}, {10000, 0}, {0, 10000}}}, false, 1, 1.0 + std::sqrt(2.0), 0.0, 45.0},
        {"closed square in cm", {square}, true, 0, 4.0 * in, in * in, 0.0},
        {"closed square in mm", {square}, true, 5, 40.0 * in, 100.0 * in * in, 0.0},
        // Contour by contour: no jump from one square to the next enters the
        // length, and a counter is taken out of the surface.
        {"two squares apart", {square, beside}, true, 1, 8.0, 2.0, 0.0},
        {"square with a counter", {square, counter}, true, 1, 6.0, 0.75, 0.0},
        {"two open strokes", {{{0, 0}, {10000, 0}}, {{0, 50000}, {0, 60000}}}, false, 1, 2.0, 0.0, 0.0},
        // A closed contour that does not repeat its start still goes round.
        {"closed without its last point", {openSquare}, true, 1, 4.0, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnitScope unit(c.unit);
        EPath p;
        SetContours(p, c.contours);
        p.m_closed = c.closed;
        std::vector<CMesureInfo> records(1);  // appended to, not replaced
        AddMeasurement(p, records);
        ASSERT_EQ(records.size(), 2u);
        EXPECT_NEAR(records[1].length, c.length, 1e-9 * (1 + c.length));
        EXPECT_NEAR(records[1].surface, c.surface, 1e-9 * (1 + c.surface));
        EXPECT_NEAR(records[1].angle, c.angle, 1e-9);
        EXPECT_EQ(records[0].length, 0.0);
    }
}

TEST(PathMeasure, RecordsFollowCurvesAndAgreeWithTheAreaOnRandomPolygons)
{
    UnitScope unit(1);
    // A full circle of two half arcs, radius one inch.
    EPath circle;
    circle.SetGeometry({0, 3, 3}, {{10000, 0}, {0, 0}, {0, 0}, {-10000, 0}, {0, 0}, {0, 0}, {10000, 0}});
    circle.m_closed = 1;
    std::vector<CMesureInfo> records;
    AddMeasurement(circle, records);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NEAR(records[0].length, 2 * M_PI, 0.01);
    EXPECT_NEAR(records[0].surface, M_PI, 0.01);
    EXPECT_EQ(records[0].angle, 0.0) << "a curve is not three points";

    std::mt19937 rng(3114);
    for (int i = 0; i < 100; ++i) {
        const Points poly = samples::RandomStarPolygon(rng, 3 + i % 13);
        EPath p;
        SetContours(p, {poly});
        p.m_closed = 1;
        double perimeter = 0;
        const double area = p.MeasureArea(&perimeter);
        records.clear();
        AddMeasurement(p, records);
        EXPECT_NEAR(records[0].surface, area, 1e-9 * area);
        EXPECT_NEAR(records[0].length, perimeter / 10000.0, 1e-9 * perimeter);
        EXPECT_NEAR(records[0].surface, std::fabs(samples::Shoelace(poly)) / 2 / 1e8, 1e-9 * area);
    }

    // A malformed node array gives a record of zeros, so that the records
    // still follow the numbered elements.
    EPath bad;
    bad.m_kinds = {0, 2, 1};
    bad.m_points = {{0, 0}, {10, 10}};
    bad.m_closed = 1;
    records.clear();
    AddMeasurement(bad, records);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].length, 0.0);
    EXPECT_EQ(records[0].surface, 0.0);
}

}  // namespace

}  // namespace measure_test
