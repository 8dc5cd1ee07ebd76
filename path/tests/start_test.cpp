// The start of the cut on a closed path, and a path cut as two halves.
#include <gtest/gtest.h>

#include "path/path.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace start_test {

namespace {

using Points = std::vector<CPoint>;

void Polyline(EPath& p, const Points& pts) {
    p.m_points = pts;
    p.m_kinds.assign(pts.size(), kNodeLine);
    p.m_kinds[0] = kNodeMove;
    p.m_closed = pts.front() == pts.back() ? 1 : 0;
    p.RecalcBounds(1);
}

}  // namespace

TEST(StartByAngle, StartsOnTheStraightRunNearestTheDirection) {
    struct Case {
        const char* name;
        Points path;
        double angle;
        bool reverse;
        int result;
        Points want;
    };
    const Points rect = {{0, 0}, {1000, 0}, {1000, 500}, {0, 500}, {0, 0}};
    const Points narrow = {{0, 0}, {150, 0}, {150, 500}, {0, 500}, {0, 0}};
    const Case cases[] = {
        {"bottom edge, 200 before its end", rect, 0, false, 1,
         {{800, 0}, {1000, 0}, {1000, 500}, {0, 500}, {0, 0}, {800, 0}}},
        {"tie reverses: top edge runs at 0", rect, 0, true, 2,
         {{800, 500}, {1000, 500}, {1000, 0}, {0, 0}, {0, 500}, {800, 500}}},
        {"half of a short edge", narrow, 0, false, 1,
         {{75, 0}, {150, 0}, {150, 500}, {0, 500}, {0, 0}, {75, 0}}},
        {"180 picks the top edge", rect, 180, false, 3,
         {{200, 500}, {0, 500}, {0, 0}, {1000, 0}, {1000, 500}, {200, 500}}},
        {"200.7 opposes 20: the bottom edge fits that better, so it reverses", rect, 200.7, true, 4,
         {{200, 0}, {0, 0}, {0, 500}, {1000, 500}, {1000, 0}, {200, 0}}},
        {"lines of 50 never qualify", {{0, 0}, {50, 0}, {50, 50}, {0, 50}, {0, 0}}, 0, false, 0,
         {{0, 0}, {50, 0}, {50, 50}, {0, 50}, {0, 0}}},
    };
    for (const Case& c : cases) {
        EPath p;
        Polyline(p, c.path);
        EXPECT_EQ(p.SetStartByAngle(c.angle, c.reverse), c.result) << c.name;
        EXPECT_EQ(p.m_points, c.want) << c.name;
        EXPECT_EQ(p.m_kinds.size(), p.m_points.size()) << c.name;
        EXPECT_TRUE(p.m_closed) << c.name;
    }
    EPath open;
    Polyline(open, {{0, 0}, {1000, 0}, {1000, 500}});
    EXPECT_EQ(open.SetStartByAngle(0, true), -1);
    EXPECT_EQ(open.m_points.size(), 3u);
}

TEST(StartByAngle, CurveAfterTheMoveKeepsTheStart) {
    EPath p;
    // A cubic heading right from (0, 0), then lines back.
    p.m_kinds = {kNodeMove, kNodeBezier, kNodeLine, kNodeLine};
    p.m_points = {{0, 0}, {300, 0}, {700, 0}, {1000, 0}, {1000, 800}, {0, 0}};
    p.m_closed = 1;
    const Points before = p.m_points;
    EXPECT_EQ(p.SetStartByAngle(0, false), 1);
    EXPECT_EQ(p.m_points, before);
}

TEST(CutHalves, BothHalvesRunFromRightmostToLeftmost) {
    struct Case {
        Points path;
        Points backward, forward;
    };
    const Case cases[] = {
        // The rightmost points tie: the first in point order starts.
        {{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}},
         {{1000, 0}, {0, 0}},
         {{1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}},
        // Rightmost before leftmost (the flattened copy does not repeat the
        // closing point, so the wrap passes it once).
        {{{500, 0}, {1000, 500}, {500, 1000}, {0, 500}, {500, 0}},
         {{1000, 500}, {500, 0}, {0, 500}},
         {{1000, 500}, {500, 1000}, {0, 500}}},
    };
    for (const Case& c : cases) {
        EPath p;
        Polyline(p, c.path);
        EPath back, fwd;
        p.SplitInHalves(back, fwd);
        EXPECT_EQ(back.m_points, c.backward);
        EXPECT_EQ(fwd.m_points, c.forward);
        EXPECT_FALSE(back.m_closed || fwd.m_closed);
        EXPECT_EQ(back.m_kinds.front(), kNodeMove);
        EXPECT_EQ(p.m_orientation, 0);
    }
}

}  // namespace start_test
