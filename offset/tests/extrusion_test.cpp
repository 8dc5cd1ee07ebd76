// The path's extrusion silhouette and its intersection with a pulled copy,
// with the offset engine installed (a silhouette that crosses itself split
// into simple loops, the common region of two outlines).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "offset/booleans.h"
#include "path/path.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace extrusion_test {

namespace {

std::unique_ptr<EPath> Closed(const std::vector<CPoint>& pts)
{
    std::vector<int> kinds(pts.size(), kNodeLine);
    kinds[0] = kNodeMove;
    auto p = std::make_unique<EPath>();
    p->SetGeometry(kinds, pts);
    p->m_closed = 1;
    p->RecalcBounds(0);
    p->m_closed = 1;
    return p;
}

struct Owned {
    SElemList list;
    ~Owned()
    {
        for (SElem* e : list) delete e;
    }
};

double SignedArea(const EPath& p)
{
    std::vector<CPoint> flat;
    p.FlattenAll(flat, nullptr, 1.0);
    double s = 0;
    for (std::size_t i = 0; i + 1 < flat.size(); ++i)
        s += double(flat[i].x) * flat[i + 1].y - double(flat[i + 1].x) * flat[i].y;
    return s / 2;
}

// Whether two segments of the closed point list cross properly.
bool CrossesItself(const std::vector<CPoint>& q)
{
    auto side = [](CPoint a, CPoint b, CPoint c) {
        const double v = double(b.x - a.x) * (c.y - a.y) - double(b.y - a.y) * (c.x - a.x);
        return (v > 0) - (v < 0);
    };
    const std::size_t n = q.size();
    for (std::size_t i = 0; i + 1 < n; ++i)
        for (std::size_t j = i + 2; j + 1 < n; ++j) {
            if (i == 0 && j + 2 == n) continue;  // neighbours through the closing point
            if (side(q[i], q[i + 1], q[j]) * side(q[i], q[i + 1], q[j + 1]) < 0 &&
                side(q[j], q[j + 1], q[i]) * side(q[j], q[j + 1], q[i + 1]) < 0)
                return true;
        }
    return false;
}

// Even-odd inside test of a closed point list.
bool Inside(const std::vector<CPoint>& q, CPoint p)
{
    bool in = false;
    for (std::size_t i = 0, j = q.size() - 1; i < q.size(); j = i++) {
        if ((q[i].y > p.y) != (q[j].y > p.y)) {
            const double x = q[j].x + double(p.y - q[j].y) * (q[i].x - q[j].x) / double(q[i].y - q[j].y);
            if (p.x < x) in = !in;
        }
    }
    return in;
}

class PathExtrusionLoops : public ::testing::Test {
protected:
    void SetUp() override { InstallOffsetEngine(); }
    void TearDown() override { SetPathBooleanEngine(nullptr); }
};

TEST_F(PathExtrusionLoops, ASilhouetteThatCrossesItselfComesAsSimpleLoops)
{
    // A notch in the top of a square and the vanishing point inside the
    // square, left of the notch: the notch's right wall turns away and its
    // back edge, pulled left past the notch's left wall, crosses it.
    auto p = Closed({{0, 0}, {10000, 0}, {10000, 10000}, {6000, 10000}, {6000, 3000}, {4000, 3000}, {4000, 10000},
                     {0, 10000}, {0, 0}});
    const int vx = 2000, vy = 2000;
    const double f = 0.6;
    // The outline before it is split, as the path builds it without the engine.
    SetPathBooleanEngine(nullptr);
    Owned raw;
    p->BuildExtrusionOutline(raw.list, vx, vy, 0, f, 0);
    ASSERT_EQ(raw.list.size(), 1u);
    const auto* whole = static_cast<EPath*>(raw.list.front());
    ASSERT_TRUE(CrossesItself(whole->m_points)) << "the case must cross itself";
    InstallOffsetEngine();
    Owned loops;
    p->BuildExtrusionOutline(loops.list, vx, vy, 0, f, 0);
    ASSERT_GE(loops.list.size(), 1u);
    for (SElem* e : loops.list) {
        auto* loop = static_cast<EPath*>(e);
        EXPECT_TRUE(loop->m_closed);
        EXPECT_FALSE(CrossesItself(loop->m_points)) << "every loop is simple";
        EXPECT_EQ(loop->m_points.front(), loop->m_points.back());
        EXPECT_GT(std::fabs(SignedArea(*loop)), 1000.0);
    }
    // The loops cover what the crossing outline covers (even-odd): sample
    // points off every edge.
    int samples = 0, inside = 0;
    for (int y = 123; y < 10000; y += 250)
        for (int x = 137; x < 10000; x += 250) {
            const CPoint q(x, y);
            bool inLoops = false;
            for (SElem* e : loops.list) inLoops ^= Inside(static_cast<EPath*>(e)->m_points, q);
            EXPECT_EQ(inLoops, Inside(whole->m_points, q)) << x << ", " << y;
            ++samples;
            inside += inLoops;
        }
    EXPECT_GT(inside, samples / 2);
    // A silhouette that does not cross itself is handed on whole.
    Owned plain;
    p->BuildExtrusionOutline(plain.list, 100000, 5000, 0, 0.5, 0);
    ASSERT_EQ(plain.list.size(), 1u);
    EXPECT_FALSE(CrossesItself(static_cast<EPath*>(plain.list.front())->m_points));
}

TEST_F(PathExtrusionLoops, IntersectionWithACopyPulledTowardAPoint)
{
    auto square = Closed({{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 0}});
    struct Case {
        const char* name;
        int vx, vy;
        double f;
        std::size_t results;
        double area;
        CRect bounds;  // left, bottom, right, top of the result
    } cases[] = {
        // The copy x 5000..12500, y 1250..8750 overlaps the square's right part.
        {"a quarter of the way", 20000, 5000, 0.25, 1, 5000.0 * 7500.0, {5000, 1250, 10000, 8750}},
        // The copy shrinks to the point: nothing in common.
        {"all the way", 20000, 5000, 1.0, 0, 0.0, {}},
        {"beyond 1 acts as 1", 20000, 5000, 3.0, 0, 0.0, {}},
        // Toward the centre the copy lies inside the square: it is the result.
        {"toward the centre", 5000, 5000, 0.5, 1, 5000.0 * 5000.0, {2500, 2500, 7500, 7500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Owned out;
        square->IntersectWithShrunkCopy(out.list, c.vx, c.vy, c.f);
        ASSERT_EQ(out.list.size(), c.results);
        if (!c.results) continue;
        auto* r = static_cast<EPath*>(out.list.front());
        EXPECT_NEAR(std::fabs(SignedArea(*r)), c.area, c.area * 0.001);
        CRect b;
        r->GetBounds(&b, 0);
        EXPECT_NEAR(ElemLeft(b), c.bounds.left, 2);
        EXPECT_NEAR(ElemBottom(b), c.bounds.top, 2);
        EXPECT_NEAR(ElemRight(b), c.bounds.right, 2);
        EXPECT_NEAR(ElemTop(b), c.bounds.bottom, 2);
    }
    EXPECT_EQ(square->m_points.size(), 5u) << "the path is unchanged";
}

}  // namespace

}  // namespace extrusion_test
