// A closed path cut along a straight line into closed pieces, through the
// path's own operation with the offset engine installed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "elements/shapes/ellipse.h"
#include "offset/booleans.h"
#include "path/path.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace line_cut_test {

namespace {

// Kinds and points run in parallel but not one to one: kinds 0 and 1 take one point each, kind 3
// takes three (centre, direction, end point), so {0, 3, 3} needs seven points. The caller repeats
// the start as the last point; nothing here adds it.
std::unique_ptr<EPath> MakeClosed(std::vector<int> kinds, std::vector<CPoint> points)
{
    auto p = std::make_unique<EPath>();
    p->m_kinds = std::move(kinds);
    p->m_points = std::move(points);
    p->m_closed = 1;
    p->RecalcBounds(1);
    // Set again so that the path is closed whatever RecalcBounds does to the flag.
    p->m_closed = 1;
    return p;
}

// The second 0 among the kinds starts the inner contour at the sixth point. It is wound against
// the outer one and encloses 4000 x 4000 = 1.6e7.
std::unique_ptr<EPath> SquareWithHole()
{
    return MakeClosed({0, 1, 1, 1, 1, 0, 1, 1, 1, 1}, {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 0},
                                                       {3000, 3000}, {3000, 7000}, {7000, 7000}, {7000, 3000},
                                                       {3000, 3000}});
}

// Shoelace sum over the flattened outline, with the sign dropped so that winding does not matter.
// The path must flatten to at least one point, and be a single contour for the result to be its
// area.
double Area(const EPath& p)
{
    std::vector<CPoint> flat;
    p.FlattenAll(flat, nullptr, 1.0);
    double s = 0;
    for (std::size_t i = 0; i + 1 < flat.size(); ++i)
        s += double(flat[i].x) * flat[i + 1].y - double(flat[i + 1].x) * flat[i].y;
    // The closing edge; it adds zero when the last flattened point repeats the first.
    s += double(flat.back().x) * flat.front().y - double(flat.front().x) * flat.back().y;
    return std::fabs(s) / 2;
}

// Owns the pieces a cut hands back, so they are freed even when an ASSERT leaves the test early.
// Copying one would delete the pieces twice.
struct Cut {
    int result = 0;
    std::vector<EPath*> pieces;
    std::vector<CPoint> points;
    ~Cut()
    {
        for (EPath* p : pieces)
            delete p;
    }
};

}  // namespace

class PathLineCut : public ::testing::Test {
protected:
    void SetUp() override { InstallOffsetEngine(); }
};

TEST_F(PathLineCut, ThePartsExamplesAndTwoContours)
{
    auto square = MakeClosed({0, 1, 1, 1, 1}, {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 0}});
    struct Row {
        const char* name;
        // Borrowed from square or hole, which outlive the rows.
        EPath* path;
        CPoint a, b;
        int result;
        std::size_t pieces;
        std::vector<double> areas;  // sorted
    };
    auto hole = SquareWithHole();
    // Each contour is cut by itself, and a hole is not subtracted. Through both contours, the
    // square gives 5e7 twice and the hole 0.8e7 twice; at y = 1000 the square gives 1e7 and 9e7,
    // and the untouched hole comes back whole as 1.6e7.
    std::vector<Row> rows = {
        {"through the middle", square.get(), {-2000, 5000}, {12000, 5000}, 1, 2, {5e7, 5e7}},
        {"drawn the other way", square.get(), {12000, 5000}, {-2000, 5000}, 1, 2, {5e7, 5e7}},
        {"ends inside", square.get(), {-2000, 5000}, {5000, 5000}, 0, 0, {}},
        {"misses", square.get(), {-2000, 12000}, {12000, 12000}, 0, 0, {}},
        {"box misses by 3", square.get(), {-3000, -3}, {12000, -3}, 0, 0, {}},
        {"through both contours", hole.get(), {-2000, 5000}, {12000, 5000}, 1, 4, {0.8e7, 0.8e7, 5e7, 5e7}},
        {"beside the hole", hole.get(), {-2000, 1000}, {12000, 1000}, 1, 3, {1e7, 1.6e7, 9e7}},
    };
    for (const Row& r : rows) {
        Cut c;
        c.result = r.path->SplitAlongSegment(r.a.x, r.a.y, r.b.x, r.b.y, &c.pieces, &c.points);
        EXPECT_EQ(c.result, r.result) << r.name;
        // Fatal, because the area loop below indexes by the expected count.
        ASSERT_EQ(c.pieces.size(), r.pieces) << r.name;
        if (!r.result) {
            EXPECT_TRUE(c.points.empty()) << r.name;
            continue;
        }
        // Crossings nearest the line's first end first.
        ASSERT_GE(c.points.size(), 2u) << r.name;
        // Distances are taken from the row's own first end, so the line drawn the other way must
        // list its crossings in the opposite order.
        for (std::size_t i = 0; i + 1 < c.points.size(); ++i)
            EXPECT_LE(std::hypot(c.points[i].x - r.a.x, c.points[i].y - r.a.y),
                      std::hypot(c.points[i + 1].x - r.a.x, c.points[i + 1].y - r.a.y))
                << r.name;
        std::vector<double> areas;
        for (EPath* p : c.pieces) {
            EXPECT_TRUE(p->m_closed) << r.name;
            EXPECT_EQ(p->m_points.front(), p->m_points.back()) << r.name;
            EXPECT_EQ(p->GetPenColor(), r.path->GetPenColor()) << r.name;
            areas.push_back(Area(*p));
        }
        // Both lists are sorted, so the order in which pieces arrive is not tested.
        std::sort(areas.begin(), areas.end());
        std::vector<double> want = r.areas;
        std::sort(want.begin(), want.end());
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(areas[i], want[i], want[i] * 0.01) << r.name << " piece " << i;
    }
    // The path itself is unchanged, and the arrays are appended to.
    EXPECT_EQ(square->m_points.size(), 5u);
    Cut twice;
    square->SplitAlongSegment(-2000, 5000, 12000, 5000, &twice.pieces, &twice.points);
    square->SplitAlongSegment(5000, -2000, 5000, 12000, &twice.pieces, &twice.points);
    EXPECT_EQ(twice.pieces.size(), 4u);
    EXPECT_EQ(twice.points.size(), 4u);
}

TEST_F(PathLineCut, ArcsAndEllipsesKeepTheirCurves)
{
    // A disc of two arcs of radius 5000 about (0, 0).
    auto disc = MakeClosed({0, 3, 3}, {{5000, 0}, {0, 0}, {0, 0}, {-5000, 0}, {0, 0}, {0, 0}, {5000, 0}});
    Cut c;
    // The chord lies off centre, meeting the circle at x = ±4899, so the pieces differ in size and
    // only their sum is compared with the disc.
    ASSERT_EQ(disc->SplitAlongSegment(-6000, 1000, 6000, 1000, &c.pieces, &c.points), 1);
    ASSERT_EQ(c.pieces.size(), 2u);
    const double full = 3.14159265 * 5000.0 * 5000.0;
    const double a0 = Area(*c.pieces[0]), a1 = Area(*c.pieces[1]);
    EXPECT_NEAR(a0 + a1, full, full * 0.01);
    for (EPath* p : c.pieces)
        EXPECT_GT(std::count(p->m_kinds.begin(), p->m_kinds.end(), kNodeArc), 0);

    // An ellipse hands the cut to its path outline.
    EEllipse e(0, 0, 20000, 10000);
    Cut ce;
    EXPECT_EQ(e.SplitAlongSegment(10000, -1000, 10000, 11000, &ce.pieces, &ce.points), 1);
    EXPECT_EQ(ce.pieces.size(), 2u);
}

TEST_F(PathLineCut, TextRunsAtADistanceFromAClosedOutline)
{
    // Outward and inward copies of a square 1000 units off, the square left
    // as it was.
    auto square = MakeClosed({0, 1, 1, 1, 1}, {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 0}});
    // A copy, compared at the end to show that neither call moved the source.
    const auto points = square->m_points;
    struct Row {
        int side;
        int lo, hi;
    } rows[] = {{1, -1000, 11000}, {0, 1000, 9000}};
    for (const Row& r : rows) {
        std::vector<EPath*> out;
        square->BuildTextPathOffsets(1000.0, &out, r.side);
        ASSERT_FALSE(out.empty()) << r.side;
        CRect b;
        out.front()->GetBounds(&b, 0);
        // Puts the edges in order, so left and top are the smaller values compared with lo.
        b.NormalizeRect();
        EXPECT_NEAR(b.left, r.lo, 30) << r.side;
        EXPECT_NEAR(b.right, r.hi, 30) << r.side;
        EXPECT_NEAR(b.top, r.lo, 30) << r.side;
        EXPECT_NEAR(b.bottom, r.hi, 30) << r.side;
        // The paths handed back belong to the caller.
        for (EPath* p : out)
            delete p;
    }
    EXPECT_EQ(square->m_points, points);
}

}  // namespace line_cut_test
