// Refitting outlines as cubic curves and segments.

#include <gtest/gtest.h>

#include <memory>

#include "path/path.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace beziers_test {

namespace {

using Kinds = std::vector<int>;
using Points = std::vector<CPoint>;

// Builds a move and lines through the points.
void MakePolyline(EPath& p, const Points& pts)
{
    Kinds kinds(pts.size(), kNodeLine);
    kinds[0] = kNodeMove;
    p.SetGeometry(kinds, pts);
}

TEST(PathBeziers, LongStepsStayLines)
{
    EPath p;
    MakePolyline(p, {{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}});
    p.ConvertToBeziers(1);
    EXPECT_EQ(p.m_kinds, Kinds({0, 1, 1, 1}));
    EXPECT_EQ(p.m_points, Points({{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}}));
}

TEST(PathBeziers, ShortStepsAreFittedAndEndWhereTheRunEnds)
{
    Points pts;
    for (int i = 0; i < 50; ++i)
        pts.push_back(CPoint(i * 20, (i * i) / 5));
    EPath p;
    MakePolyline(p, pts);
    p.ConvertToBeziers(1);
    ASSERT_GE(p.m_kinds.size(), 3u);
    EXPECT_EQ(p.m_kinds.front(), kNodeMove);
    EXPECT_EQ(p.m_points.front(), pts.front());
    // The fitted curves end at the last point, then a zero-length line to it.
    EXPECT_EQ(p.m_kinds.back(), kNodeLine);
    EXPECT_EQ(p.m_points.back(), pts.back());
    EXPECT_EQ(p.m_points[p.m_points.size() - 2], pts.back());
    bool curve = false;
    for (size_t k = 1; k + 1 < p.m_kinds.size(); ++k)
        curve = curve || p.m_kinds[k] == kNodeBezier;
    EXPECT_TRUE(curve);
    // Far fewer nodes than points.
    EXPECT_LT(p.m_kinds.size(), 20u);
}

TEST(PathBeziers, ALongStepSplitsTheRuns)
{
    Points pts;
    for (int i = 0; i < 10; ++i)
        pts.push_back(CPoint(i * 20, 0));
    for (int i = 0; i < 10; ++i)
        pts.push_back(CPoint(2180 + i * 20, 0));
    EPath p;
    MakePolyline(p, pts);
    p.ConvertToBeziers(1);
    // Q9 and Q10 appear as node ends: the run before the long step ends at Q9
    // and the step itself is a line to Q10.
    bool q9 = false, q10 = false;
    int idx = 0;
    for (size_t k = 0; k < p.m_kinds.size(); ++k) {
        idx += NodePointCount(p.m_kinds[k]);
        const CPoint end = p.m_points[static_cast<size_t>(idx - 1)];
        q9 = q9 || end == pts[9];
        if (end == pts[10]) {
            q10 = true;
            EXPECT_EQ(p.m_kinds[k], kNodeLine);
        }
    }
    EXPECT_TRUE(q9);
    EXPECT_TRUE(q10);
    EXPECT_EQ(p.m_points.back(), pts[19]);
}

TEST(PathBeziers, ContoursStayApart)
{
    EPath p;
    p.SetGeometry({0, 1, 1, 0, 1, 1}, {{0, 0}, {3000, 0}, {3000, 3000}, {10000, 0}, {13000, 0}, {13000, 3000}});
    p.ConvertToBeziers(1);
    EXPECT_EQ(p.m_kinds, Kinds({0, 1, 1, 0, 1, 1}));
    EXPECT_EQ(p.m_points[3], CPoint(10000, 0));
}

TEST(PathBeziers, ArcsBecomeCubicsOtherNodesStay)
{
    EPath p;
    p.SetGeometry({0, 1, 2, 3, 1, 3},
                  {{0, 0}, {1000, 0}, {1500, 500}, {2000, 500}, {2000, 0}, {3000, 0}, {1, 0}, {4000, 0},
                   {5000, 0}, {5002, 0}, {0, 0}, {5003, 0}});
    p.ConvertArcsToBeziers();
    // The half circle of radius 1000 becomes cubics ending at (4000, 0); the
    // arc of radius 3 at the end disappears.
    ASSERT_GE(p.m_kinds.size(), 5u);
    EXPECT_EQ(Kinds(p.m_kinds.begin(), p.m_kinds.begin() + 3), Kinds({0, 1, 2}));
    EXPECT_EQ(Points(p.m_points.begin(), p.m_points.begin() + 5),
              Points({{0, 0}, {1000, 0}, {1500, 500}, {2000, 500}, {2000, 0}}));
    for (int k : p.m_kinds)
        EXPECT_NE(k, kNodeArc);
    EXPECT_EQ(p.m_kinds.back(), kNodeLine);
    EXPECT_EQ(p.m_points.back(), CPoint(5000, 0));
    // The highest point of the refitted half circle is near y = 1000.
    int top = 0;
    for (const CPoint& q : p.m_points)
        top = std::max(top, q.y);
    EXPECT_GT(top, 1000);
}

TEST(PathBeziers, OutlineCopyLeavesTheSourceAlone)
{
    EPath src;
    src.SetGeometry({0, 3}, {{-1000, 0}, {0, 0}, {1, 0}, {1000, 0}});
    src.RecalcBounds(1);
    std::unique_ptr<EPath> c(src.CloneOutline(100));
    EXPECT_EQ(src.m_kinds, Kinds({0, 3}));
    ASSERT_GE(c->m_kinds.size(), 2u);
    for (int k : c->m_kinds)
        EXPECT_TRUE(k == kNodeMove || k == kNodeLine || k == kNodeBezier);
    EXPECT_EQ(c->m_points.back(), CPoint(1000, 0));
}

}  // namespace

}  // namespace beziers_test
