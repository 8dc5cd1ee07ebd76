// Affine transform of the points and the small path utilities.

#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "path/path.h"
#include "path/path_point_list.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace utils_test {

namespace {

using Points = std::vector<CPoint>;

TEST(PathUtils, ApplyMatrixTruncatesAndMovesTheDirectionSlotOnlyWhenAsked)
{
    // Move, line, arc (centre, slot, end), quadratic (control, end).
    const std::vector<int> kinds{0, 1, 3, 4};
    const Points points{{10, 10}, {100, 10}, {100, 50}, {1, 0}, {100, 90}, {50, 120}, {10, 90}};
    struct Case {
        const char* name;
        Matrice m;
        BOOL allSlots;
        Points expected;
    };
    Matrice identity;
    identity.SetIdentity();
    Matrice shift;
    shift.SetTranslation(0.7, -0.7);
    Matrice five;
    five.SetTranslation(5, 5);
    Matrice scale;
    scale.SetScale(2, -1);
    const Case cases[] = {
        {"identity", identity, FALSE, points},
        {"shift truncates toward zero", shift, FALSE,
         {{10, 9}, {100, 9}, {100, 49}, {1, 0}, {100, 89}, {50, 119}, {10, 89}}},
        {"slot kept", five, FALSE, {{15, 15}, {105, 15}, {105, 55}, {1, 0}, {105, 95}, {55, 125}, {15, 95}}},
        {"slot moved", five, TRUE, {{15, 15}, {105, 15}, {105, 55}, {6, 5}, {105, 95}, {55, 125}, {15, 95}}},
        {"scale", scale, FALSE, {{20, -10}, {200, -10}, {200, -50}, {1, 0}, {200, -90}, {100, -120}, {20, -90}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EPath p;
        p.SetGeometry(kinds, points);
        p.ApplyMatrix(c.m, c.allSlots);
        EXPECT_EQ(p.m_points, c.expected);
        EXPECT_EQ(p.m_kinds, kinds);
    }
}

TEST(PathUtils, CountSegmentsFillsArcsBeziersAndLines)
{
    EPath p;
    // Two contours: lines, a cubic, an arc, a quadratic.
    p.SetGeometry({0, 1, 2, 3, 0, 1, 4, 1},
                  {{0, 0}, {10, 0}, {20, 10}, {30, 10}, {40, 0}, {40, 20}, {0, 0}, {40, 40}, {100, 100},
                   {110, 100}, {120, 110}, {130, 100}, {140, 100}});
    int c[7] = {1, 1, 1, 1, 1, 1, 1};
    p.CountSegments(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6]);
    EXPECT_EQ(c[0], 2);  // one arc
    EXPECT_EQ(c[1], 2);  // one cubic
    EXPECT_EQ(c[2], 1);
    EXPECT_EQ(c[3], 4);  // three lines
    EXPECT_EQ(c[4], 1);
    EXPECT_EQ(c[5], 1);
    EXPECT_EQ(c[6], 1);
    p.CountSegments(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

TEST(PathUtils, TiltDiamondLeftmostAndLongSegments)
{
    const struct {
        int degrees;
        Points expected;
    } tilts[] = {{60, {{0, 50}, {30, -50}, {7, 0}}}, {90, {{0, 0}, {30, 0}, {7, 0}}}, {0, {{0, 100}, {30, -101}, {7, 1}}}};
    for (const auto& t : tilts) {
        EPath p;
        p.SetGeometry({0, 1, 1}, {{0, 100}, {30, -101}, {7, 1}});
        p.TiltY(t.degrees);
        EXPECT_EQ(p.m_points, t.expected) << t.degrees;
    }

    EPath d;
    d.SetGeometry({0, 1}, {{5, 5}, {6, 6}});
    d.m_closed = 0;
    d.SetDiamond(0, 0, 100, 50);
    EXPECT_EQ(d.m_points, (Points{{0, 0}, {100, -50}, {0, -100}, {-100, -50}, {0, 0}}));
    EXPECT_EQ(d.m_kinds, (std::vector<int>{0, 1, 1, 1, 1}));
    EXPECT_EQ(d.m_closed, 1);

    struct Case {
        const char* name;
        std::vector<int> kinds;
        Points points;
        int leftmost;
        int longAt100;
    };
    const Case cases[] = {
        {"one contour", {0, 1, 1, 1}, {{50, 0}, {20, 0}, {30, 10}, {10, 0}}, 3, -1},
        {"cubic passed over", {0, 2, 1}, {{50, 0}, {0, 50}, {0, 60}, {-100, 0}, {40, 0}}, 2, -1},
        {"last contour wins", {0, 1, 0, 1}, {{50, 0}, {-500, 0}, {1000, 0}, {990, 0}}, 3, 1},
        {"long line", {0, 1, 1}, {{0, 0}, {60, 0}, {60, 101}}, 0, 2},
        {"exactly 100 is not long", {0, 1}, {{0, 0}, {100, 0}}, 0, -1},
        {"malformed", {0, 1, 1}, {{0, 0}, {-10, 0}}, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EPath p;
        p.m_kinds = c.kinds;
        p.m_points = c.points;
        EXPECT_EQ(p.FindLeftmostLineNode(), c.leftmost);
        EXPECT_EQ(p.FindLongSegment(100), c.longAt100);
    }
}

// Objects that refer to a point with double coordinates, as the list holds
// them.
struct Marker {
    double x = 0, y = 0;
    int id = 0;
};

TEST(PathUtils, FindPointInListTakesTheFirstExactMatch)
{
    Marker a{10, 20, 1}, b{10.5, 20, 2}, c{-7, 3, 3}, d{10, 20, 4}, e{0, 0, 5}, last{123456, -654321, 6};
    const std::list<Marker*> list{&a, &b, nullptr, &c, &d, &e, &last};
    struct Case {
        const char* name;
        int x, y;
        BOOL found;
        int id;  // of the entry found
    };
    const Case cases[] = {
        {"the first of two equal points", 10, 20, 1, 1},
        {"past an empty entry", -7, 3, 1, 3},
        {"the origin", 0, 0, 1, 5},
        {"the last entry", 123456, -654321, 1, 6},
        {"a half unit away is no match", 11, 20, 0, 0},
        {"x and y are not swapped", 20, 10, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::list<Marker*>::const_iterator at = list.begin();
        EXPECT_EQ(FindPointInList(list, &at, k.x, k.y), k.found);
        if (k.found) {
            ASSERT_NE(at, list.end());
            EXPECT_EQ((*at)->id, k.id);
            EXPECT_EQ((*at)->x, k.x);
        } else {
            EXPECT_EQ(at, list.end()) << "no position without a match";
        }
    }
    // The place found is the entry itself: the next one follows it.
    std::list<Marker*>::const_iterator at;
    ASSERT_TRUE(FindPointInList(list, &at, -7, 3));
    EXPECT_EQ(*std::next(at), &d);
    // An empty list finds nothing; no position asked for is fine.
    const std::list<Marker*> empty;
    EXPECT_EQ(FindPointInList(empty, &at, 0, 0), 0);
    EXPECT_EQ(at, empty.end());
    EXPECT_EQ(FindPointInList(list, static_cast<std::list<Marker*>::const_iterator*>(nullptr), 0, 0), 1);
}

}  // namespace

}  // namespace utils_test
