// Affine transform of the points and the small path utilities.

#include <gtest/gtest.h>

#include <vector>

#include "path/path.h"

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

}  // namespace
