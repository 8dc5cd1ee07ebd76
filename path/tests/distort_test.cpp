// Envelope distortion steps on the three distortion lists, including lists
// that do not pair up.

#include <gtest/gtest.h>

#include <memory>

#include "elements/services.h"
#include "path/path.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace distort_test {

namespace {

using Kinds = std::vector<int>;
using Points = std::vector<CPoint>;

// Moves every point by a fixed offset; the box is the point's x / 1000.
class ShiftGrid : public ElemDistortionGrid {
public:
    ShiftGrid(int dx, int dy) : m_dx(dx), m_dy(dy) {}
    int FindBox(int x, int) const override { return x / 1000; }
    void WarpPoint(int, int x, int y, CPoint* out) const override { *out = CPoint(x + m_dx, y + m_dy); }

private:
    int m_dx, m_dy;
};

EPath* NewPath(const Kinds& kinds, const Points& points)
{
    auto* p = new EPath();
    p->SetGeometry(kinds, points);
    p->RecalcBounds(0);
    return p;
}

const Kinds kKinds = {0, 1, 3, 1};
const Points kPoints = {{0, 0}, {1000, 0}, {1000, 500}, {0, 0}, {1000, 1000}, {0, 1000}};

// The element with one target/source pair of its own geometry and a saved shape.
std::unique_ptr<EPath> InEdit()
{
    auto p = std::make_unique<EPath>();
    p->SetGeometry(kKinds, kPoints);
    p->RecalcBounds(1);
    p->m_distortionResults.push_back(p->Clone());
    p->m_distortionSources.push_back(NewPath(kKinds, kPoints));
    p->m_distortionWork.push_back(NewPath(kKinds, kPoints));
    return p;
}

TEST(PathDistortion, ApplyWarpsTheSourceIntoTheTargetAndTheElement)
{
    auto p = InEdit();
    ShiftGrid grid(100, -50);
    p->ApplyDistortion(&grid, 0);
    // Every point moves but the arc's direction slot.
    const Points warped = {{100, -50}, {1100, -50}, {1100, 450}, {0, 0}, {1100, 950}, {100, 950}};
    EXPECT_EQ(p->m_points, warped);
    EXPECT_EQ(static_cast<EPath*>(p->m_distortionSources.front())->m_points, warped);
    // The source is unchanged, so a second warp starts again from it.
    EXPECT_EQ(static_cast<EPath*>(p->m_distortionWork.front())->m_points, kPoints);
    ShiftGrid none(0, 0);
    p->ApplyDistortion(&none, 0);
    EXPECT_EQ(p->m_points, kPoints);
}

// Squashes the square (0, 0)-(100, 100) to its corner; moves nothing else.
class SquashCornerGrid : public ElemDistortionGrid {
public:
    int FindBox(int, int) const override { return 0; }
    void WarpPoint(int, int x, int y, CPoint* out) const override
    {
        *out = x >= 0 && x < 100 && y >= 0 && y < 100 ? CPoint(0, 0) : CPoint(x, y);
    }
};

// A warp that squashes a small curve to one point drops it from the element
// only: the next warps still pair up with the source and bring it back.
TEST(PathDistortion, ACurveSquashedToAPointComesBackWithTheNextWarp)
{
    const Kinds kinds = {kNodeMove, kNodeBezier, kNodeLine, kNodeLine};
    const Points points = {{0, 0}, {40, 0}, {40, 40}, {0, 40}, {5000, 3000}, {5000, 0}};
    auto p = std::make_unique<EPath>();
    p->SetGeometry(kinds, points);
    p->RecalcBounds(1);
    p->m_distortionSources.push_back(NewPath(kinds, points));
    p->m_distortionWork.push_back(NewPath(kinds, points));

    SquashCornerGrid squash;
    p->ApplyDistortion(&squash, 0);
    EXPECT_EQ(p->m_kinds, Kinds({kNodeMove, kNodeLine, kNodeLine}));
    EXPECT_EQ(p->m_points, Points({{0, 0}, {5000, 3000}, {5000, 0}}));
    EXPECT_FALSE(p->m_erased);

    ShiftGrid shift(10, 0);
    p->ApplyDistortion(&shift, 0);
    EXPECT_EQ(p->m_kinds, kinds) << "the squashed curve stays lost";
    EXPECT_EQ(p->m_points[1], CPoint(50, 0));
    ShiftGrid none(0, 0);
    p->ApplyDistortion(&none, 0);
    EXPECT_EQ(p->m_kinds, kinds);
    EXPECT_EQ(p->m_points, points);

    // Committed after the squash, the element keeps what it showed.
    p->ApplyDistortion(&squash, 0);
    const Points shown = p->m_points;
    p->RestoreDistortionSource(0);
    EXPECT_EQ(p->m_points, shown);
    EXPECT_EQ(p->m_kinds, Kinds({kNodeMove, kNodeLine, kNodeLine}));
}

TEST(PathDistortion, ListsThatDoNotPairUpLeaveThePathUnchanged)
{
    struct Case {
        const char* name;
        int extraTargets;
        int extraSources;
        bool shortTarget;
        bool foreignEntry;
    } cases[] = {
        {"more sources than targets", 0, 1, false, false},
        {"more targets than sources", 1, 0, false, false},
        {"a target with fewer points", 0, 0, true, false},
        {"an entry that is not a path", 0, 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = InEdit();
        for (int i = 0; i < c.extraTargets; ++i)
            p->m_distortionSources.push_back(NewPath(kKinds, kPoints));
        for (int i = 0; i < c.extraSources; ++i)
            p->m_distortionWork.push_back(NewPath(kKinds, kPoints));
        if (c.shortTarget)
            static_cast<EPath*>(p->m_distortionSources.front())->m_points.resize(2);
        if (c.foreignEntry) {
            delete p->m_distortionWork.front();
            p->m_distortionWork.front() = new EShape(0, 0, 10, 10);
        }
        ShiftGrid grid(100, 100);
        p->ApplyDistortion(&grid, 0);
        EXPECT_EQ(p->m_points, kPoints);
        EXPECT_EQ(p->m_kinds, kKinds);
        p->ClearDistortionLists(1);
    }
    EPath plain;
    plain.SetGeometry(kKinds, kPoints);
    ShiftGrid grid(1, 1);
    plain.ApplyDistortion(&grid, 0);  // no lists at all
    plain.ApplyDistortion(nullptr, 0);
    EXPECT_EQ(plain.m_points, kPoints);
}

TEST(PathDistortion, RestoreKeepsTheWarpedShapeAndEmptiesTheLists)
{
    auto p = InEdit();
    ShiftGrid grid(0, 500);
    p->ApplyDistortion(&grid, 0);
    p->RestoreDistortionSource(0);
    EXPECT_EQ(p->m_points[0], CPoint(0, 500));
    EXPECT_TRUE(p->m_distortionSources.empty());
    EXPECT_TRUE(p->m_distortionWork.empty());
    EXPECT_TRUE(p->m_distortionResults.empty());
    CRect b;
    p->SElem::GetBounds(&b, 0);
    EXPECT_EQ(ElemBottom(b), 500);
    // Nothing to commit: unchanged.
    const Points before = p->m_points;
    p->RestoreDistortionSource(0);
    EXPECT_EQ(p->m_points, before);
}

TEST(PathDistortion, ResetGivesBackTheShapeBeforeTheEdit)
{
    auto p = InEdit();
    ShiftGrid grid(300, 300);
    p->ApplyDistortion(&grid, 0);
    ASSERT_NE(p->m_points, kPoints);
    p->ResetDistortion();
    EXPECT_EQ(p->m_points, kPoints);
    EXPECT_TRUE(p->m_distortionSources.empty());
    EXPECT_TRUE(p->m_distortionResults.empty());
    CRect b;
    p->SElem::GetBounds(&b, 0);
    EXPECT_EQ(p->m_secondRect, b);
}

TEST(PathDistortion, LinesBecomeCubicsThroughTheirThirds)
{
    struct Case {
        Kinds kinds;
        Points points;
        Kinds expectKinds;
        Points expectPoints;
    } cases[] = {
        {{0, 1}, {{0, 0}, {10, -7}}, {0, 2}, {{0, 0}, {3, -2}, {6, -4}, {10, -7}}},
        {{0, 1, 0, 1},
         {{0, 0}, {9, 0}, {100, 100}, {100, 130}},
         {0, 2, 0, 2},
         {{0, 0}, {3, 0}, {6, 0}, {9, 0}, {100, 100}, {100, 110}, {100, 120}, {100, 130}}},
        {{0, 3, 4, 1},
         {{0, 0}, {5, 0}, {1, 0}, {10, 0}, {12, 3}, {15, 0}, {21, 0}},
         {0, 3, 4, 2},
         {{0, 0}, {5, 0}, {1, 0}, {10, 0}, {12, 3}, {15, 0}, {17, 0}, {19, 0}, {21, 0}}},
    };
    for (const auto& c : cases) {
        EPath p;
        p.SetGeometry(c.kinds, c.points);
        EXPECT_EQ(p.ConvertLinesToBeziers(), static_cast<int>(c.kinds.size()));
        EXPECT_EQ(p.m_kinds, c.expectKinds);
        EXPECT_EQ(p.m_points, c.expectPoints);
    }
}

}  // namespace

}  // namespace distort_test
