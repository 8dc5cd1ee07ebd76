// Crossing splits of a polyline by a closed outline, the extrusion
// silhouette without the offset engine, chaining open pieces, points along a
// polyline and the corner deviation.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "path/path.h"
#include "path/tests/test_view.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace crossings_test {

namespace {

using Kinds = std::vector<int>;
using Points = std::vector<CPoint>;

std::unique_ptr<EPath> Poly(const Points& pts, BOOL closed = 0)
{
    Kinds kinds(pts.size(), kNodeLine);
    if (!kinds.empty()) kinds[0] = kNodeMove;
    auto p = std::unique_ptr<EPath>(MakePath(kinds, pts, closed));
    p->RecalcBounds(0);
    p->m_closed = closed;
    return p;
}

std::unique_ptr<EPath> Square(int x, int y, int size)
{
    return Poly({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}}, 1);
}

// ---------------------------------------------------------------------------
// Crossing splits

TEST(PathCrossings, HatchLinesAgainstAClosedOutline)
{
    // A square with a square hole: outer (0,0)-(1000,1000), hole
    // (300,300)-(700,700) as a second contour.
    auto ring = std::unique_ptr<EPath>(MakePath(
        {0, 1, 1, 1, 1, 0, 1, 1, 1, 1},
        {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}, {300, 300}, {300, 700}, {700, 700}, {700, 300}, {300, 300}},
        1));
    ring->RecalcBounds(0);
    auto square = Square(0, 0, 1000);
    // A needle whose two sides cross y = 0 within one unit of each other.
    auto needle = Poly({{5000, -1000}, {5000, 10}, {5001, -1000}, {5000, -1000}}, 1);
    struct Case {
        const char* name;
        EPath* clip;
        Kinds subjectKinds;
        Points subject;
        int result;
        Kinds kinds;
        Points out;
        std::vector<int> breaks;
    } cases[] = {
        {"across the square", square.get(), {0, 1}, {{-500, 500}, {1500, 500}}, 1, {0, 1, 1, 1},
         {{-500, 500}, {0, 500}, {1000, 500}, {1500, 500}}, {1, 2}},
        {"right to left", square.get(), {0, 1}, {{1500, 500}, {-500, 500}}, 1, {0, 1, 1, 1},
         {{1500, 500}, {1000, 500}, {0, 500}, {-500, 500}}, {1, 2}},
        {"wholly outside", square.get(), {0, 1}, {{-500, 2000}, {1500, 2000}}, 0, {0, 1},
         {{-500, 2000}, {1500, 2000}}, {}},
        {"wholly inside", square.get(), {0, 1}, {{200, 500}, {800, 500}}, 0, {0, 1}, {{200, 500}, {800, 500}}, {}},
        {"end on the outline", square.get(), {0, 1}, {{-500, 500}, {0, 500}}, 1, {0, 1}, {{-500, 500}, {0, 500}}, {1}},
        {"two segments, one crossing each", square.get(), {0, 1, 1}, {{-500, 500}, {500, 500}, {500, 1500}}, 1,
         {0, 1, 1, 1, 1}, {{-500, 500}, {0, 500}, {500, 500}, {500, 1000}, {500, 1500}}, {1, 3}},
        {"through the hole: both contours", ring.get(), {0, 1}, {{-500, 500}, {1500, 500}}, 1, {0, 1, 1, 1, 1, 1},
         {{-500, 500}, {0, 500}, {300, 500}, {700, 500}, {1000, 500}, {1500, 500}}, {1, 2, 3, 4}},
        {"two hatch lines in one path", square.get(), {0, 1, 0, 1},
         {{-500, 200}, {1500, 200}, {1500, 800}, {-500, 800}}, 1, {0, 1, 1, 1, 0, 1, 1, 1},
         {{-500, 200}, {0, 200}, {1000, 200}, {1500, 200}, {1500, 800}, {1000, 800}, {0, 800}, {-500, 800}},
         {1, 2, 5, 6}},
        {"two crossings on one unit point both count", needle.get(), {0, 1}, {{0, 0}, {10000, 0}}, 1,
         {0, 1, 1, 1}, {{0, 0}, {5000, 0}, {5000, 0}, {10000, 0}}, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto subject = std::unique_ptr<EPath>(MakePath(c.subjectKinds, c.subject, 0));
        subject->SetPenColor(RGB(10, 20, 30), 0);
        EPath out;
        std::vector<int> breaks = {99};  // emptied on entry
        EXPECT_EQ(subject->ClipWithPath(c.clip, &out, breaks, 0), c.result);
        EXPECT_EQ(out.m_points, c.out);
        EXPECT_EQ(out.m_kinds, c.kinds);
        EXPECT_EQ(breaks, c.breaks);
        EXPECT_EQ(out.GetPenColor(), RGB(10, 20, 30)) << "the subject's style";
        EXPECT_EQ(subject->m_points, c.subject) << "the subject is unchanged";
    }
}

TEST(PathCrossings, CurvesAndMalformedInputsAreRefused)
{
    auto square = Square(0, 0, 1000);
    auto line = Poly({{-500, 500}, {1500, 500}});
    auto curve = std::unique_ptr<EPath>(MakePath({0, 2}, {{-500, 500}, {0, 900}, {1000, 900}, {1500, 500}}, 0));
    struct Case {
        const char* name;
        EPath* subject;
        EPath* clip;
    } cases[] = {
        {"subject with a curve", curve.get(), square.get()},
        {"clip with a curve", line.get(), curve.get()},
        {"no clip", line.get(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EPath out;
        std::vector<int> breaks = {7};
        EXPECT_EQ(c.subject->ClipWithPath(c.clip, &out, breaks, 0), 0);
        EXPECT_TRUE(out.m_points.empty()) << "output left alone";
        EXPECT_EQ(breaks, std::vector<int>{7}) << "breaks left alone";
    }
    // A single point: no result, breaks emptied.
    auto dot = Poly({{500, 500}});
    EPath out;
    std::vector<int> breaks = {7};
    EXPECT_EQ(dot->ClipWithPath(square.get(), &out, breaks, 0), 0);
    EXPECT_TRUE(breaks.empty());
    EXPECT_TRUE(out.m_points.empty());
}

TEST(PathCrossings, PolygonGivenInDoubles)
{
    const double xs[] = {0.001, 1000.0011, 1000.0012, 0.0013};
    const double ys[] = {0.001, 0.0011, 1000.0012, 1000.0013};
    struct Case {
        const char* name;
        Kinds kinds;
        Points subject;
        Points out;
        std::vector<int> breaks;
    } cases[] = {
        {"across", {0, 1}, {{-500, 500}, {1500, 500}}, {{-500, 500}, {0, 500}, {1000, 500}, {1500, 500}}, {1, 2}},
        {"vertical", {0, 1}, {{500, -500}, {500, 1500}}, {{500, -500}, {500, 0}, {500, 1000}, {500, 1500}}, {1, 2}},
        // The point array read as a polyline whatever the kinds say.
        {"kinds not read", {0, 2}, {{-500, 500}, {500, 500}, {500, 1500}, {500, 2000}},
         {{-500, 500}, {0, 500}, {500, 500}, {500, 1000}, {500, 1500}, {500, 2000}}, {1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto subject = std::unique_ptr<EPath>(MakePath(c.kinds, c.subject, 0));
        EPath out;
        std::vector<int> breaks;
        EXPECT_EQ(subject->ClipWithPolygon(4, xs, ys, &out, breaks, 0), 1);
        EXPECT_EQ(out.m_points, c.out);
        EXPECT_EQ(breaks, c.breaks);
        ASSERT_FALSE(out.m_kinds.empty());
        EXPECT_EQ(out.m_kinds.size(), out.m_points.size());
        EXPECT_EQ(out.m_kinds[0], kNodeMove);
    }
}

// ---------------------------------------------------------------------------
// Extrusion silhouette (no offset engine here: a silhouette is one path per
// contour)

struct Owned {
    SElemList list;
    ~Owned()
    {
        for (SElem* e : list) delete e;
    }
    EPath* at(std::size_t i)
    {
        auto it = list.begin();
        std::advance(it, i);
        return static_cast<EPath*>(*it);
    }
};

TEST(PathExtrusion, FacingWallsShowTheFrontEdge)
{
    const Points square = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}};
    struct Case {
        const char* name;
        int vx, vy;
        double f;
        Points out;
    } cases[] = {
        {"no depth: the outline itself", 100000, 500, 0.0, square},
        {"depth below 0 acts as 0", 100000, 500, -0.5, square},
        {"vanishing point at the centre", 500, 500, 0.5, square},
        // Far right, level with the middle: only the right wall turns away
        // from the eye, so its back edge shows between two receding edges.
        {"far right, half way", 100000, 500, 0.5,
         {{0, 0}, {1000, 0}, {50500, 250}, {50500, 750}, {1000, 1000}, {0, 1000}, {0, 0}}},
        {"depth above 1 acts as 1", 100000, 500, 1.5,
         {{0, 0}, {1000, 0}, {100000, 500}, {1000, 1000}, {0, 1000}, {0, 0}}},
        // Far above: the top wall turns away as well.
        {"far up and right", 100000, 100000, 0.5,
         {{0, 0}, {1000, 0}, {50500, 50000}, {50500, 50500}, {50000, 50500}, {0, 1000}, {0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = Square(0, 0, 1000);
        p->SetPenColor(RGB(1, 2, 3), 0);
        Owned out;
        p->BuildExtrusionOutline(out.list, c.vx, c.vy, 0, c.f, 0);
        ASSERT_EQ(out.list.size(), 1u);
        EXPECT_EQ(out.at(0)->m_points, c.out);
        EXPECT_TRUE(out.at(0)->m_closed);
        EXPECT_EQ(out.at(0)->GetPenColor(), RGB(1, 2, 3));
        EXPECT_EQ(p->m_points, square) << "the source is unchanged";
    }
}

TEST(PathExtrusion, CurvesContoursAndTheFacingTest)
{
    // A line and a cubic back to the start: with no depth the silhouette
    // holds the line, the curve's 18 inner points and the closing point.
    auto dome = std::unique_ptr<EPath>(MakePath({0, 1, 2}, {{0, 0}, {1000, 0}, {1000, 800}, {0, 800}, {0, 0}}, 1));
    dome->RecalcBounds(0);
    Owned a;
    dome->BuildExtrusionOutline(a.list, 50000, 50000, 0, 0.0, 0);
    ASSERT_EQ(a.list.size(), 1u);
    EXPECT_EQ(a.at(0)->m_points.size(), 21u);
    EXPECT_EQ(a.at(0)->m_points.back(), CPoint(0, 0));

    // Two contours give two silhouettes.
    auto ring = std::unique_ptr<EPath>(MakePath(
        {0, 1, 1, 1, 1, 0, 1, 1, 1, 1},
        {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}, {300, 300}, {300, 700}, {700, 700}, {700, 300}, {300, 300}},
        1));
    ring->RecalcBounds(0);
    Owned b;
    ring->BuildExtrusionOutline(b.list, 500, 500, 0, 0.3, 0);
    ASSERT_EQ(b.list.size(), 2u);
    EXPECT_EQ(b.at(1)->m_points.front(), CPoint(300, 300));

    using P3 = EPath::Point3d;
    struct Face {
        const char* name;
        std::vector<P3> q;
        double ex, ey, ez;
        int facing;
    } faces[] = {
        // Wall on the edge (0,0)-(1,0) of height 1: its normal points to +y.
        {"eye on the normal's side", {{0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0, 0, 0}}, 0.5, 5, 3, 1},
        {"eye behind", {{0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0, 0, 0}}, 0.5, -5, 3, 0},
        {"no height", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 0}}, 0.5, -5, 3, 1},
        {"eye on the face's corner", {{0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0, 0, 0}}, 0, 0, 1, 1},
        {"parallel sides: no normal", {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {2, 0, 0}}, 0, -5, 0, 1},
    };
    for (const auto& f : faces) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(EPath::IsFaceTowardEye(f.q, f.ex, f.ey, f.ez), f.facing);
    }
}

// ---------------------------------------------------------------------------
// Chaining open pieces

TEST(PathChain, StrokesJoinIntoContours)
{
    // Three strokes of a triangle whose ends meet within 10 units.
    auto a = Poly({{0, 0}, {1000, 0}});
    auto b = Poly({{1003, 2}, {500, 800}});
    auto c = Poly({{503, 801}, {4, 3}});
    auto lone = Poly({{5000, 5000}, {6000, 5000}});  // two points: dropped
    EPathList first = {a.get(), b.get(), c.get()}, second = {lone.get()}, out;
    EPath::ChainOpenPaths(first, second, out, 10.0);
    ASSERT_EQ(out.size(), 1u);
    EPath* tri = out.front();
    EXPECT_EQ(tri, c.get()) << "the last stroke took the chain in";
    EXPECT_TRUE(tri->m_closed);
    EXPECT_EQ(tri->m_points.front(), CPoint(503, 801));
    EXPECT_EQ(tri->m_points.back(), CPoint(500, 800));
    EXPECT_EQ(tri->m_points.size(), 6u);
    EXPECT_TRUE(a->m_points.empty()) << "moved into the chain";
    EXPECT_EQ(lone->m_points.size(), 2u) << "left in its list";

    // Pieces that join only through the leftovers: one reversed onto the
    // end, one reversed to become the head, an unrelated one passed on.
    auto far = Poly({{9000, 9000}, {9500, 9000}, {9500, 9500}});
    auto p1 = Poly({{0, 0}, {1000, 0}});
    auto p2 = Poly({{2000, 0}, {1000, 0}});  // its end meets the chain's end
    auto p3 = Poly({{0, 0}, {0, 1000}});     // its start meets the chain's start
    auto p4 = Poly({{7000, 0}, {8000, 0}});
    auto dummy = Poly({{-9000, -9000}, {-9500, -9000}});
    EPathList list1 = {far.get(), p1.get(), p2.get(), p3.get(), p4.get()}, list2 = {dummy.get()}, out2;
    EPath::ChainOpenPaths(list1, list2, out2, 10.0);
    // far did not take p4 (p4 was last and did not meet it), so every piece
    // was left over: p1 + reversed p2, then reversed p3 in front.
    ASSERT_EQ(out2.size(), 3u);
    auto has = [&](EPath* p) { return std::find(out2.begin(), out2.end(), p) != out2.end(); };
    EXPECT_TRUE(has(far.get()));
    EXPECT_TRUE(has(p4.get()));
    EXPECT_TRUE(has(p3.get()));
    EXPECT_EQ(p3->m_points.front(), CPoint(0, 1000));
    EXPECT_EQ(p3->m_points.back(), CPoint(2000, 0));
    EXPECT_FALSE(p3->m_closed);
    EXPECT_TRUE(p1->m_points.empty());
    EXPECT_TRUE(p2->m_points.empty());
}

// ---------------------------------------------------------------------------
// Points along a polyline and corner deviation

TEST(PathAlong, PointAndAngleAtADistance)
{
    auto p = Poly({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    auto two = std::unique_ptr<EPath>(MakePath({0, 1, 0, 1}, {{0, 0}, {1000, 0}, {5000, 0}, {6000, 0}}, 0));
    const double pi = std::acos(-1.0);
    struct Case {
        const char* name;
        EPath* path;
        double start, length;
        CPoint point;
        double angle;
    } cases[] = {
        {"start", p.get(), 0, 0, {0, 0}, 0.0},
        {"the vertex reached", p.get(), 0, 500, {1000, 0}, pi / 2},
        {"past the start", p.get(), 1500, 0, {1000, 1000}, pi},
        {"beyond the end", p.get(), 0, 50000, {0, 1000}, 0.0},
        {"the jump to the next contour adds nothing", two.get(), 1000, 1, {6000, 0}, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPoint at(-1, -1);
        double angle = -1.0;
        c.path->PointAtPathDistance(c.start, c.length, &angle, &at);
        EXPECT_EQ(at, c.point);
        EXPECT_NEAR(angle, c.angle, 1e-9);
    }
}

TEST(PathAlong, CornerDeviation)
{
    // 16 points along x, then 15 up from the corner at index 15.
    Points pts;
    for (int k = 0; k <= 15; ++k) pts.emplace_back(k * 100, 0);
    for (int k = 1; k <= 15; ++k) pts.emplace_back(1500, k * 100);
    auto corner = Poly(pts);
    Points straight;
    for (int k = 0; k < 31; ++k) straight.emplace_back(k * 100, k * 50);
    auto line = Poly(straight);
    struct Case {
        const char* name;
        EPath* path;
        int i;
        double deviation;
    } cases[] = {
        {"near the start", corner.get(), 10, 0.0},
        {"near the end", corner.get(), 20, 0.0},
        {"on the corner both chords follow the path", corner.get(), 15, 0.0},
        // Chord (1200,0)-(1500,700): the corner point lies 275.7 off it.
        {"three points before the corner", corner.get(), 12, 210000.0 / std::hypot(300.0, 700.0)},
        {"straight", line.get(), 15, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.path->CornerDeviationAt(c.i), c.deviation, 0.5);
    }
}

}  // namespace

namespace {

// Node lists that do not match their points: every new operation reads them
// without passing the array's end (run under AddressSanitizer too).
TEST(PathCrossings, MalformedNodeArraysAreReadSafely)
{
    struct Case {
        const char* name;
        Kinds kinds;
        Points points;
    } cases[] = {
        {"arc without its points", {0, 1, 3}, {{0, 0}, {1000, 0}, {1500, 0}}},
        {"cubic without its points", {0, 2}, {{0, 0}, {500, 500}}},
        {"quadratic without its end", {0, 1, 4}, {{0, 0}, {1000, 0}, {1200, 300}}},
        {"unknown kind", {0, 9, 1}, {{0, 0}, {1000, 0}, {1000, 1000}}},
        {"no move first", {1, 1, 1}, {{0, 0}, {1000, 0}, {1000, 1000}}},
        {"more kinds than points", {0, 1, 1, 1, 1}, {{0, 0}, {1000, 0}}},
        {"no points", {0, 1}, {}},
    };
    auto square = Square(0, 0, 1000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = std::unique_ptr<EPath>(MakePath(c.kinds, c.points, 1));
        p->m_selNodes = {0, 1, 2, 4};
        p->m_selPoints = {0, 1, 3, 8};
        TestView view(10.0, 0, 3000);
        p->DrawNodeEdit(&view, 5, 5, nullptr, FALSE);
        (void)p->IsSelectedSegmentAfter(1);
        (void)p->IsSelectedSegmentBefore(2);
        CRect r;
        p->GetNodeBounds(&r, 2, 3);
        EPath out;
        std::vector<int> breaks;
        p->ClipWithPath(square.get(), &out, breaks, 0);
        square->ClipWithPath(p.get(), &out, breaks, 1);
        const double xs[] = {0, 1000, 1000, 0}, ys[] = {0, 0, 1000, 1000};
        p->ClipWithPolygon(4, xs, ys, &out, breaks, 0);
        Owned list;
        p->BuildExtrusionOutline(list.list, 5000, 5000, 0, 0.5, 0);
        p->IntersectWithShrunkCopy(list.list, 5000, 5000, 0.5);
        double angle = 0;
        CPoint at;
        p->PointAtPathDistance(100, 100, &angle, &at);
        EXPECT_EQ(p->CornerDeviationAt(1), 0.0);
        EPathList a = {p.get()}, b = {square.get()}, chained;
        EPath::ChainOpenPaths(a, b, chained, 5.0);
    }
}

}  // namespace

}  // namespace crossings_test
