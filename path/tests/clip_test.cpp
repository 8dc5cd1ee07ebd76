// Clipping polylines to a rectangle.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "path/path.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace clip_test {

namespace {

using Points = std::vector<CPoint>;

// Contours of a polyline: a move at the start of each.
std::unique_ptr<EPath> Polyline(const std::vector<Points>& contours)
{
    std::vector<int> kinds;
    Points pts;
    for (const Points& c : contours)
        for (size_t i = 0; i < c.size(); ++i) {
            kinds.push_back(i == 0 ? kNodeMove : kNodeLine);
            pts.push_back(c[i]);
        }
    auto p = std::make_unique<EPath>();
    p->SetGeometry(kinds, pts);
    p->m_closed = 0;
    return p;
}

std::vector<Points> Clip(EPath& p, CRect r)
{
    SElemList pieces;
    p.ClipPolylineToRect(r, pieces);
    std::vector<Points> out;
    for (SElem* e : pieces) {
        auto* q = static_cast<EPath*>(e);
        EXPECT_EQ(q->m_kinds.front(), kNodeMove);
        for (size_t i = 1; i < q->m_kinds.size(); ++i)
            EXPECT_EQ(q->m_kinds[i], kNodeLine);
        EXPECT_EQ(q->m_closed, 0);
        out.push_back(q->m_points);
        delete e;
    }
    return out;
}

TEST(PathClip, PiecesInsideTheRectangle)
{
    const CRect box(0, 0, 100, 100);
    struct Case {
        const char* name;
        std::vector<Points> path;
        std::vector<Points> pieces;
    };
    const Case cases[] = {
        {"inside", {{{10, 10}, {90, 10}, {90, 90}}}, {{{10, 10}, {90, 10}, {90, 90}}}},
        {"outside", {{{200, 200}, {300, 200}, {300, 300}}}, {}},
        {"enters and leaves", {{{-100, 50}, {50, 50}, {60, 60}, {200, 60}}}, {{{0, 50}, {50, 50}, {60, 60}, {100, 60}}}},
        {"across, edge order", {{{-50, 20}, {150, 80}}}, {{{100, 65}, {0, 35}}}},
        // A segment parallel to an axis crossing the whole rectangle.
        {"horizontal across", {{{-100, 50}, {200, 50}}}, {{{100, 50}, {0, 50}}}},
        {"vertical across", {{{30, -10}, {30, 300}}}, {{{30, 100}, {30, 0}}}},
        {"leaves and re-enters",
         {{{10, 10}, {10, 150}, {50, 150}, {50, 10}}},
         {{{10, 10}, {10, 100}}, {{50, 100}, {50, 10}}}},
        {"border counts as inside", {{{0, 0}, {100, 0}}}, {{{0, 0}, {100, 0}}}},
        // Two contours: no piece runs from the end of one to the start of
        // the next.
        {"two contours", {{{10, 10}, {20, 10}}, {{80, 80}, {90, 80}}}, {{{10, 10}, {20, 10}}, {{80, 80}, {90, 80}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pOwner = Polyline(c.path);
        EPath& p = *pOwner;
        const Points before = p.m_points;
        EXPECT_EQ(Clip(p, box), c.pieces);
        EXPECT_EQ(p.m_points, before);
    }
    // The rectangle may come in any corner order.
    auto pOwner = Polyline({{{-100, 50}, {50, 50}, {60, 60}, {200, 60}}});
    EPath& p = *pOwner;
    EXPECT_EQ(Clip(p, CRect(100, 100, 0, 0)), (std::vector<Points>{{{0, 50}, {50, 50}, {60, 60}, {100, 60}}}));
}

TEST(PathClip, CurvesAndMalformedPathsGiveNothing)
{
    EPath curve;
    curve.SetGeometry({0, 2}, {{10, 10}, {20, 80}, {60, 80}, {90, 10}});
    EXPECT_TRUE(Clip(curve, CRect(0, 0, 100, 100)).empty());
    EPath bad;
    bad.m_kinds = {0, 1, 1};
    bad.m_points = {{10, 10}, {20, 20}};
    EXPECT_TRUE(Clip(bad, CRect(0, 0, 100, 100)).empty());
}

}  // namespace

}  // namespace clip_test
