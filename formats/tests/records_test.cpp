// The subpath record, the path list and the stack of saved graphics states.

#include <gtest/gtest.h>

#include <cmath>

#include "formats/postscript/ps_records.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace records_test {

TEST(PsRecords, ClosePathAddsALineOnlyWhenTheEndsDiffer)
{
    struct Case {
        double lastX, lastY;
        int nodesAfter;
    } cases[] = {
        {0.0, 0.0, 4},          // already back at the start
        {0.000004, 0.000004, 4},  // within 0.00001 as the sum of both differences
        {0.001, 0.0, 5},        // 0.001 away: a line back
        {0.000006, 0.000006, 5},  // the sum passes the tolerance
    };
    for (const Case& c : cases) {
        PostscriptChemin p;
        p.MoveTo(0, 0);
        p.LineTo(10, 0);
        p.LineTo(10, 10);
        p.LineTo(c.lastX, c.lastY);
        p.ClosePath();
        EXPECT_EQ(p.NodeCount(), c.nodesAfter) << c.lastX;
        EXPECT_EQ(p.m_isClosed, 1);
        double x, y;
        ASSERT_TRUE(p.CurrentPoint(x, y));
        if (c.nodesAfter == 5) {
            EXPECT_EQ(x, 0.0);
            EXPECT_EQ(y, 0.0);
        }
    }
}

TEST(PsRecords, ArcStoresCentreDirectionAndEndPoint)
{
    PostscriptChemin p;
    p.MoveTo(20, 10);
    p.Arc(10, 10, 10, 0, 360, 1);  // 360 counts as 0
    ASSERT_EQ(p.m_kinds.back(), kPsArc);
    ASSERT_EQ(p.m_values.size(), 7u);
    EXPECT_EQ(p.m_values[2], 10.0);
    EXPECT_EQ(p.m_values[3], 10.0);
    EXPECT_EQ(p.m_values[4], 1.0);
    EXPECT_DOUBLE_EQ(p.m_values[5], 20.0);
    EXPECT_DOUBLE_EQ(p.m_values[6], 10.0);

    PostscriptChemin q;
    q.MoveTo(0, 0);
    q.Arc(0, 0, 5, 360, 90, 0);  // the first angle takes no part
    EXPECT_NEAR(q.m_values[5], 0.0, 1e-12);
    EXPECT_NEAR(q.m_values[6], 5.0, 1e-12);
}

TEST(PsRecords, BoundsWalkNodeByNodeAcrossArcs)
{
    PostscriptChemin empty;
    double a, b, c, d;
    empty.GetBounds(a, b, c, d);
    EXPECT_EQ(a, 999999);
    EXPECT_EQ(b, 999999);
    EXPECT_EQ(c, -999999);
    EXPECT_EQ(d, -999999);

    // A half circle above the axis from (10, 0) to (-10, 0), then a line:
    // pairing the values from position 0 would read the direction and the
    // centre as points.
    PostscriptChemin p;
    p.MoveTo(10, 0);
    p.Arc(0, 0, 10, 0, 180, 0);
    p.LineTo(-10, -3);
    p.GetBounds(a, b, c, d);
    EXPECT_NEAR(a, -10, 1e-9);
    EXPECT_NEAR(b, -3, 1e-9);
    EXPECT_NEAR(c, 10, 1e-9);
    EXPECT_NEAR(d, 10, 1e-9);  // the top of the half circle

    // The same arc clockwise runs below the axis.
    PostscriptChemin q;
    q.MoveTo(10, 0);
    q.Arc(0, 0, 10, 0, 180, 1);
    q.GetBounds(a, b, c, d);
    EXPECT_NEAR(b, -10, 1e-9);
    EXPECT_NEAR(d, 0, 1e-9);

    // Control points of a curve count.
    PostscriptChemin r;
    r.MoveTo(0, 0);
    r.CurveTo(5, 20, 15, -20, 20, 0);
    r.GetBounds(a, b, c, d);
    EXPECT_EQ(b, -20);
    EXPECT_EQ(d, 20);
}

TEST(PsRecords, ClearAndMoveToKeepWhatTheySay)
{
    PostscriptChemin p;
    p.m_fillColor = 0x123456;
    p.m_strokeColor = 0x654321;
    p.m_lineWidth = 3;
    p.m_penStyle = 0;
    p.m_brushStyle = 1;
    p.m_isClip = 1;
    p.m_isClosed = 1;
    p.MoveTo(1, 2);
    p.LineTo(3, 4);
    EXPECT_EQ(p.m_isClip, 1);  // MoveTo leaves the flags
    EXPECT_EQ(p.m_isClosed, 1);
    EXPECT_EQ(p.Clear(), TRUE);
    EXPECT_EQ(p.NodeCount(), 0);
    EXPECT_EQ(p.m_isClip, 0);
    EXPECT_EQ(p.m_isClosed, 0);
    EXPECT_EQ(p.m_fillColor, 0x123456u);
    EXPECT_EQ(p.m_strokeColor, 0x654321u);
    EXPECT_EQ(p.m_lineWidth, 3);
    EXPECT_EQ(p.m_penStyle, 0);
    EXPECT_EQ(p.m_brushStyle, 1);
}

TEST(PsRecords, SavedStatesPushAndPopByValue)
{
    ListeGraphicState stack;
    GraphicState target;
    target.m_lineWidth = 7;
    stack.Pop(target);  // empty: nothing changes
    EXPECT_EQ(target.m_lineWidth, 7);

    GraphicState s;
    PostscriptChemin p;
    p.MoveTo(1, 1);
    p.LineTo(2, 2);
    s.m_path.m_paths.push_back(p);
    s.m_matrix = PsMatrix{2, 0, 0, 2, 5, 6};
    s.m_color = 1;
    s.m_fillColor = 2;
    s.m_strokeColor = 3;
    s.m_lineWidth = 4;
    stack.Push(s);
    s.m_path.m_paths.clear();  // the stack holds its own copy
    EXPECT_EQ(stack.StoredValues(), 4u);
    GraphicState out;
    stack.Pop(out);
    EXPECT_EQ(stack.Count(), 0);
    EXPECT_EQ(stack.StoredValues(), 0u);
    ASSERT_EQ(out.m_path.m_paths.size(), 1u);
    EXPECT_EQ(out.m_path.m_paths[0].m_values, p.m_values);
    EXPECT_EQ(out.m_matrix, (PsMatrix{2, 0, 0, 2, 5, 6}));
    EXPECT_EQ(out.m_color, 1u);
    EXPECT_EQ(out.m_fillColor, 2u);
    EXPECT_EQ(out.m_strokeColor, 3u);
    EXPECT_EQ(out.m_lineWidth, 4);
}

}  // namespace records_test
