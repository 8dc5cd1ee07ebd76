// Path construction: the constructors, the append and close operations of the
// drawing tools, moves.

#include <gtest/gtest.h>

#include <memory>

#include "path/path.h"
#include "path/tests/test_view.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace construct_test {

namespace {

using Kinds = std::vector<int>;
using Points = std::vector<CPoint>;

// The call names the base class, so it bypasses an override in EPath and gives the box the element
// holds. That box can lag behind the nodes, which SetGeometryKeepsOldBounds relies on.
CRect BoundsOf(EPath& p)
{
    CRect r;
    p.SElem::GetBounds(&r, 0);
    return r;
}

// The sides are passed as left, bottom, right, top, not in CRect's own order of left, top, right,
// bottom. EXPECT rather than ASSERT lets one failure report all four sides.
void ExpectBounds(EPath& p, int left, int bottom, int right, int top)
{
    const CRect r = BoundsOf(p);
    EXPECT_EQ(ElemLeft(r), left);
    EXPECT_EQ(ElemBottom(r), bottom);
    EXPECT_EQ(ElemRight(r), right);
    EXPECT_EQ(ElemTop(r), top);
}

TEST(PathConstruct, DefaultIsEmptyVersion7Open)
{
    EPath p;
    EXPECT_TRUE(p.m_kinds.empty());
    EXPECT_TRUE(p.m_points.empty());
    EXPECT_EQ(p.m_closed, 0);
    EXPECT_EQ(p.m_version, 7);
    EXPECT_EQ(p.m_orientation, 0);
    EXPECT_TRUE(p.IsPath());
    // IsRectNull holds only when all four coordinates are 0, so an empty path is expected to have
    // an all-zero box.
    EXPECT_TRUE(BoundsOf(p).IsRectNull());
}

struct TwoPointCase {
    CPoint a, b;
    Kinds kinds;
    Points points;
    int left, bottom, right, top;
};

TEST(PathConstruct, TwoPointConstructor)
{
    // Two points at the origin give no node, and coincident points elsewhere give a single start
    // node. Otherwise the path runs from the smallest x and y to the largest, not from a to b:
    // (30,-4) and (-6,20) become (-6,-4) and (30,20).
    const TwoPointCase cases[] = {
        {{0, 0}, {0, 0}, {}, {}, 0, 0, 0, 0},
        {{5, 5}, {5, 5}, {0}, {{5, 5}}, 5, 5, 5, 5},
        {{0, 10}, {10, 0}, {0, 1}, {{0, 0}, {10, 10}}, 0, 0, 10, 10},
        {{30, -4}, {-6, 20}, {0, 1}, {{-6, -4}, {30, 20}}, -6, -4, 30, 20},
    };
    for (const auto& c : cases) {
        EPath p(c.a, c.b);
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y);
        EXPECT_EQ(p.m_kinds, c.kinds);
        EXPECT_EQ(p.m_points, c.points);
        ExpectBounds(p, c.left, c.bottom, c.right, c.top);
        EXPECT_EQ(p.m_closed, 0);
    }
}

TEST(PathConstruct, RectangleConstructor)
{
    {
        EPath p(CRect(0, 0, 0, 0));
        EXPECT_TRUE(p.m_kinds.empty());
        EXPECT_TRUE(BoundsOf(p).IsRectNull());
    }
    {
        // Opposite corners coincide away from the origin, so the rectangle shrinks to one start
        // node and stays open.
        EPath p(CRect(10, 20, 10, 20));
        EXPECT_EQ(p.m_kinds, Kinds({0}));
        EXPECT_EQ(p.m_points, Points({{10, 20}}));
        EXPECT_EQ(p.m_closed, 0);
    }
    {
        EPath p(CRect(0, 0, 10, 0));  // flat rectangle: still five points, closed
        EXPECT_EQ(p.m_kinds, Kinds({0, 1, 1, 1, 1}));
        EXPECT_EQ(p.m_points, Points({{0, 0}, {10, 0}, {10, 0}, {0, 0}, {0, 0}}));
        EXPECT_EQ(p.m_closed, 1);
    }
    {
        // The points follow the rectangle's own corner order; only the bounds
        // are normalised.
        EPath p(CRect(50, 40, 10, 0));
        // With left 50, top 40, right 10 and bottom 0, the order is left-top, right-top,
        // right-bottom, left-bottom and left-top again.
        EXPECT_EQ(p.m_points, Points({{50, 40}, {10, 40}, {10, 0}, {50, 0}, {50, 40}}));
        ExpectBounds(p, 10, 0, 50, 40);
        EXPECT_EQ(p.m_closed, 1);
    }
}

struct BandCase {
    CPoint a, b;
    double width;
    Points points;
};

TEST(PathConstruct, BandAlongSegment)
{
    // Each outline goes a, b, b shifted by the width, a shifted by the width, a. In the oblique
    // row (92,106) matches turning (141,10) by 45 degrees and dropping the fractions; the
    // unrounded length 141.42 would give a y of 107.
    const BandCase cases[] = {
        {{0, 0}, {0, 100}, 10, {{0, 0}, {0, 100}, {10, 100}, {10, 0}, {0, 0}}},
        {{0, 0}, {100, 0}, 10, {{0, 0}, {100, 0}, {100, 10}, {0, 10}, {0, 0}}},
        // Vertical and horizontal bands lie on the +x / +y side whatever the direction.
        {{0, 100}, {0, 0}, 10, {{0, 100}, {0, 0}, {10, 0}, {10, 100}, {0, 100}}},
        // Oblique: on the left of a->b; (0,0)->(100,100) of width 10 has the
        // near corner at (0,10) turned by 45 degrees: (-7, 7).
        {{0, 0}, {100, 100}, 10, {{0, 0}, {100, 100}, {92, 106}, {-7, 7}, {0, 0}}},
    };
    for (const auto& c : cases) {
        EPath p(c.a, c.b, c.width);
        SCOPED_TRACE(testing::Message() << c.b.x << "," << c.b.y);
        EXPECT_EQ(p.m_kinds, Kinds({0, 1, 1, 1, 1}));
        EXPECT_EQ(p.m_points, c.points);
        EXPECT_EQ(p.m_closed, 1);
        EXPECT_EQ(p.m_erased, 0);
    }
}

TEST(PathConstruct, BandOfCoincidentPointsIsErasedAndEmpty)
{
    // Coincident points give the band no direction. Unlike the constructor without a width, which
    // makes one node from such a pair, this one leaves no nodes and sets m_erased.
    EPath p(CPoint(7, 7), CPoint(7, 7), 10.0);
    EXPECT_TRUE(p.m_kinds.empty());
    EXPECT_EQ(p.m_erased, 1);
}

TEST(PathConstruct, SetGeometryKeepsOldBounds)
{
    EPath p(CPoint(0, 0), CPoint(10, 10));
    // SetGeometry replaces kinds and points but leaves the stored box alone, so a caller that
    // needs the new bounds must call RecalcBounds afterwards.
    p.SetGeometry({0, 1}, {{100, 100}, {500, 700}});
    ExpectBounds(p, 0, 0, 10, 10);
    EXPECT_EQ(p.m_points, Points({{100, 100}, {500, 700}}));
    p.RecalcBounds(1);
    ExpectBounds(p, 100, 100, 500, 700);
}

TEST(PathConstruct, AppendLinePointSkipsRepeatedPoint)
{
    EPath p(CPoint(5, 5), CPoint(5, 5));
    p.AppendLinePoint(5, 5);
    EXPECT_EQ(p.m_kinds.size(), 1u);
    p.AppendLinePoint(50, 5);
    p.AppendLinePoint(50, 5);
    EXPECT_EQ(p.m_kinds, Kinds({0, 1}));
    EXPECT_EQ(p.m_points, Points({{5, 5}, {50, 5}}));
}

TEST(PathConstruct, AppendArcThroughThreePoints)
{
    // Both points at the origin construct an empty path; SetGeometry then supplies the start of
    // the arc.
    EPath p(CPoint(0, 0), CPoint(0, 0));
    p.SetGeometry({0}, {{-100, 0}});
    // Through the top of the circle of radius 100 about the origin: clockwise.
    p.AppendArc(0, 100, 100, 0);
    EXPECT_EQ(p.m_kinds, Kinds({0, 3}));
    // An arc node takes three points: the centre, a direction whose x is 1 for clockwise and 0 for
    // counter-clockwise, and the end. Its start is the last point of the node before.
    EXPECT_EQ(p.m_points, Points({{-100, 0}, {0, 0}, {1, 0}, {100, 0}}));
    // Collinear middle point: nothing appended.
    p.AppendArc(150, 0, 200, 0);
    EXPECT_EQ(p.m_kinds.size(), 2u);
    // Through the bottom: counter-clockwise.
    p.AppendArc(200, -100, 300, 0);
    EXPECT_EQ(p.m_kinds, Kinds({0, 3, 3}));
    // Index 0 is the start and 1 to 3 are the first arc, so 4 is the second arc's centre and 5 its
    // direction. That arc starts at (100,0), because the collinear call added nothing.
    EXPECT_EQ(p.m_points[5], CPoint(0, 0));
    EXPECT_EQ(p.m_points[4], CPoint(200, 0));
}

TEST(PathConstruct, ContinueArcAppendsAfterLineRewritesAfterArc)
{
    EPath p;
    p.SetGeometry({0, 1}, {{-200, 0}, {-100, 0}});
    p.ContinueArc(0, 100, 100, 0);
    ASSERT_EQ(p.m_kinds, Kinds({0, 1, 3}));
    EXPECT_EQ(p.m_points[2], CPoint(0, 0));
    // Bending the same arc: node count unchanged, start (-100, 0) kept.
    p.ContinueArc(0, -100, 100, 0);
    EXPECT_EQ(p.m_kinds, Kinds({0, 1, 3}));
    // The centre stays at (0,0) since the new middle point lies on the same circle; only the
    // direction changes, from (1,0) to (0,0).
    EXPECT_EQ(p.m_points, Points({{-200, 0}, {-100, 0}, {0, 0}, {0, 0}, {100, 0}}));
    // No circle: the arc is left as it is.
    p.ContinueArc(0, 0, 100, 0);
    EXPECT_EQ(p.m_points, Points({{-200, 0}, {-100, 0}, {0, 0}, {0, 0}, {100, 0}}));
}

struct ConstrainCase {
    int x, y;
    BOOL constrain;
    CPoint expected;
};

TEST(PathConstruct, MoveLastPointConstrained)
{
    const ConstrainCase cases[] = {
        {866, 500, 1, {866, 0}},     // 30 degrees: horizontal
        {500, 866, 1, {0, 866}},     // 60 degrees: vertical
        {-500, -866, 1, {0, -866}},  // 240 degrees: vertical
        {-866, 500, 1, {-866, 0}},   // 150 degrees: horizontal
        {866, 500, 0, {866, 500}},   // unconstrained
    };
    for (const auto& c : cases) {
        EPath p;
        // The previous point is the origin, so the constrained result keeps the larger of the two
        // offsets from it and sets the other to 0.
        p.SetGeometry({0, 1}, {{0, 0}, {1, 1}});
        p.MoveLastPoint(c.x, c.y, c.constrain);
        EXPECT_EQ(p.m_points.back(), c.expected) << c.x << "," << c.y;
    }
    // A path of a single point is not moved, even without the constraint.
    EPath single;
    single.SetGeometry({0}, {{3, 3}});
    single.MoveLastPoint(9, 9, 0);
    EXPECT_EQ(single.m_points.back(), CPoint(3, 3));
}

TEST(PathConstruct, CloseNodes)
{
    {
        // Two nodes enclose no area, so closing leaves the line open and adds nothing.
        EPath line(CPoint(0, 0), CPoint(100, 100));
        line.CloseNodes();
        EXPECT_EQ(line.m_closed, 0);
        EXPECT_EQ(line.m_kinds.size(), 2u);
    }
    {
        EPath tri;
        tri.SetGeometry({0, 1, 1}, {{0, 0}, {100, 0}, {50, 80}});
        tri.CloseNodes();
        EXPECT_EQ(tri.m_closed, 1);
        EXPECT_EQ(tri.m_kinds, Kinds({0, 1, 1, 1}));
        EXPECT_EQ(tri.m_points.back(), CPoint(0, 0));
    }
    {
        EPath tri;
        // The last point already equals the first, so only the flag is set and no second closing
        // line is added.
        tri.SetGeometry({0, 1, 1, 1}, {{0, 0}, {100, 0}, {50, 80}, {0, 0}});
        tri.CloseNodes();
        EXPECT_EQ(tri.m_closed, 1);
        EXPECT_EQ(tri.m_kinds.size(), 4u);
    }
}

TEST(PathConstruct, CloseWithArcEndsAtFirstPoint)
{
    EPath p;
    p.SetGeometry({0, 1}, {{-100, 0}, {0, -100}});
    // The arc runs from the last point (0,-100) through (71,71) to the first point. The rounded
    // middle point lies slightly off the radius of 100, so only the end is checked exactly.
    p.CloseWithArc(71, 71);
    EXPECT_EQ(p.m_closed, 1);
    ASSERT_EQ(p.m_kinds, Kinds({0, 1, 3}));
    EXPECT_EQ(p.m_points.back(), CPoint(-100, 0));
}

struct SnapCase {
    CPoint last;
    bool snaps;
};

TEST(PathConstruct, SnapStartToEndAndEndsMeet)
{
    // The distance is the sum of the x and y differences and must stay below 20: (10,10) counts as
    // 20, although its straight distance is about 14.
    const SnapCase cases[] = {
        {{10, 9}, true},   // 19 apart
        {{10, 10}, false}, // 20 apart
        {{0, 0}, true},
        {{-19, 0}, true},
    };
    for (const auto& c : cases) {
        EPath p;
        p.SetGeometry({0, 1, 1, 1}, {{0, 0}, {1000, 0}, {500, 800}, c.last});
        // EndsMeet is no plain query: when the ends are close enough it moves the first point onto
        // the last and closes the path.
        const int met = p.EndsMeet();
        EXPECT_EQ(met, c.snaps ? 1 : 0) << c.last.x << "," << c.last.y;
        EXPECT_EQ(p.m_closed, c.snaps ? 1 : 0);
        EXPECT_EQ(p.m_points.front(), c.snaps ? c.last : CPoint(0, 0));
    }
    // The ends are only 10 apart by the same measure, but a path of two nodes is not closed.
    EPath line;
    line.SetGeometry({0, 1}, {{0, 0}, {5, 5}});
    EXPECT_EQ(line.EndsMeet(), 0);
    EXPECT_EQ(line.m_closed, 0);
}

TEST(PathConstruct, AppendPoints)
{
    EPath p;
    p.AppendPoints(1, {{5, 5}});  // no points yet: appended without comparing
    EXPECT_EQ(p.m_kinds, Kinds({1}));
    p.AppendPoints(1, {{5, 5}});  // same as the last point: skipped
    EXPECT_EQ(p.m_kinds.size(), 1u);
    // A node of kind 2 brings three points, so the total becomes 1 + 3 = 4.
    p.AppendPoints(2, {{10, 10}, {20, 10}, {30, 0}});
    EXPECT_EQ(p.m_kinds, Kinds({1, 2}));
    EXPECT_EQ(p.m_points.size(), 4u);
}

TEST(PathConstruct, MoveShiftsEveryPointButTheArcDirection)
{
    EPath p;
    // The kinds 0, 2, 3, 4 and 1 take 1, 3, 3, 2 and 1 points, ten in all. The sixth, (1,0), is
    // the arc's direction and must survive the move unshifted.
    p.SetGeometry({0, 2, 3, 4, 1}, {{0, 0}, {10, 10}, {20, 10}, {30, 0}, {40, 0}, {1, 0}, {50, 0},
                                    {60, 10}, {70, 0}, {80, 0}});
    // SetGeometry does not update the box, so it is computed here before the comparison with the
    // moved one.
    p.RecalcBounds(0);
    CRect before;
    p.SElem::GetBounds(&before, 0);
    // The arguments are a from point and a to point, giving a shift of (100,-50).
    p.Move(5, 5, 105, -45);
    const Points expected = {{100, -50}, {110, -40}, {120, -40}, {130, -50}, {140, -50}, {1, 0},
                             {150, -50}, {160, -40}, {170, -50}, {180, -50}};
    EXPECT_EQ(p.m_points, expected);
    CRect after;
    p.SElem::GetBounds(&after, 0);
    EXPECT_EQ(after.left, before.left + 100);
    EXPECT_EQ(after.right, before.right + 100);
    EXPECT_EQ(ElemTop(after), ElemTop(before) - 50);
}

TEST(PathConstruct, GetStartPointAndOpenPath)
{
    EPath p;
    p.SetGeometry({0, 1}, {{7, 8}, {70, 80}});
    EXPECT_EQ(p.GetStartPoint(), CPoint(7, 8));
    EXPECT_TRUE(p.IsOpenPath());
    // Only the flag changes here and the end points stay apart, so IsOpenPath goes by m_closed
    // rather than by comparing coordinates.
    p.m_closed = 1;
    EXPECT_FALSE(p.IsOpenPath());
    p.Select(1);
    EXPECT_EQ(p.GetSelectedPath(), &p);
    p.Deselect();
    EXPECT_EQ(p.GetSelectedPath(), nullptr);
}

}  // namespace

}  // namespace construct_test
