// The path's offset copies of a simplified outline, its sharp corners cut
// back, and a cubic's parallel copy, with the offset engine installed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/doc.h"
#include "elements/services.h"
#include "offset/booleans.h"
#include "path/path.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace path_offset_copies_test {

namespace {

std::unique_ptr<EPath> Closed(const std::vector<std::vector<CPoint>>& contours)
{
    std::vector<int> kinds;
    std::vector<CPoint> pts;
    for (const auto& c : contours)
        for (std::size_t i = 0; i < c.size(); ++i) {
            kinds.push_back(i == 0 ? kNodeMove : kNodeLine);
            pts.push_back(c[i]);
        }
    auto p = std::make_unique<EPath>();
    p->SetGeometry(kinds, pts);
    p->m_closed = 1;
    p->RecalcBounds(0);
    p->m_closed = 1;
    return p;
}

bool Has(const EPath& p, CPoint q, int tolerance = 0)
{
    return std::any_of(p.m_points.begin(), p.m_points.end(), [&](CPoint a) {
        return std::abs(a.x - q.x) <= tolerance && std::abs(a.y - q.y) <= tolerance;
    });
}

CRect Box(const EPath& p)
{
    CRect b(p.m_points.front().x, p.m_points.front().y, p.m_points.front().x, p.m_points.front().y);
    for (CPoint q : p.m_points) {
        b.left = std::min<int>(b.left, q.x);
        b.right = std::max<int>(b.right, q.x);
        b.top = std::min<int>(b.top, q.y);
        b.bottom = std::max<int>(b.bottom, q.y);
    }
    return b;
}

struct Deleting {
    std::vector<EPath*> paths;
    ~Deleting()
    {
        for (EPath* p : paths) delete p;
    }
};

class PathOffsetCopies : public ::testing::Test {
protected:
    void SetUp() override { InstallOffsetEngine(); }
};

// ---- the offsets of the simplified outline ----

struct SimplifiedCase {
    const char* what;
    int side;      // of the square, its lower left corner at (0, 0)
    int steps;     // per side
    int jitter;    // every other point wanders inward this much
    double distance;
};

class SimplifiedOffsets : public PathOffsetCopies, public ::testing::WithParamInterface<SimplifiedCase> {};

// Whatever the outline's size and its small steps, the copy stands the
// distance outside it all round, and the array's old paths are replaced.
TEST_P(SimplifiedOffsets, TheCopyStandsTheDistanceOutsideTheOutline)
{
    const SimplifiedCase c = GetParam();
    std::vector<CPoint> pts;
    const int steps = c.steps;
    const CPoint corners[] = {{0, 0}, {0, c.side}, {c.side, c.side}, {c.side, 0}, {0, 0}};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < steps; ++i) {
            const CPoint a = corners[k], b = corners[k + 1];
            const int wobble = (i % 2) ? c.jitter : 0;  // away from the side, inward
            const int x = a.x + (b.x - a.x) * i / steps, y = a.y + (b.y - a.y) * i / steps;
            const bool vertical = a.x == b.x;
            pts.push_back(i == 0 ? a : CPoint(vertical ? x + (a.x == 0 ? wobble : -wobble) : x,
                                              vertical ? y : y + (a.y == 0 ? wobble : -wobble)));
        }
    pts.push_back(pts.front());
    auto square = Closed({pts});
    const auto before = square->m_points;

    Deleting out;
    out.paths.push_back(new EPath());  // an old entry, replaced
    square->BuildSimplifiedOffsets(c.distance, &out.paths);
    EXPECT_EQ(square->m_points, before) << c.what << ": the outline itself is left alone";
    ASSERT_EQ(out.paths.size(), 1u) << c.what;
    const EPath& r = *out.paths[0];
    ASSERT_GT(r.m_points.size(), 3u) << c.what;
    const CRect b = Box(r);
    const int d = static_cast<int>(c.distance);
    const int tolerance = std::max(3, c.side / 200);
    EXPECT_NEAR(b.left, -d, tolerance) << c.what;
    EXPECT_NEAR(b.top, -d, tolerance) << c.what;
    EXPECT_NEAR(b.right, c.side + d, tolerance) << c.what;
    EXPECT_NEAR(b.bottom, c.side + d, tolerance) << c.what;
    // Every point of the copy is the distance from the square or further
    // out (corners may be cut), never inside it.
    for (CPoint q : r.m_points) {
        const bool outside = q.x < -d / 2 || q.y < -d / 2 || q.x > c.side + d / 2 || q.y > c.side + d / 2;
        EXPECT_TRUE(outside) << c.what << ": " << q.x << "," << q.y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SimplifiedOffsets,
    ::testing::Values(SimplifiedCase{"a plain square", 10000, 4, 0, 500.0},
                      // Steps of 5 units wandering by 1: under 55 units on the
                      // copy 8 times as large, so they are dropped.
                      SimplifiedCase{"a square of small wandering steps", 10000, 2000, 1, 500.0},
                      // Worked on a copy 80000 units wide, brought back.
                      SimplifiedCase{"a small square", 1000, 200, 0, 50.0},
                      SimplifiedCase{"a large square", 100000, 50, 0, 5000.0}));

TEST_F(PathOffsetCopies, AnOpenPathOrAnOutlineWithoutWidthGivesNothing)
{
    auto open = Closed({{CPoint(0, 0), CPoint(0, 10000), CPoint(10000, 10000), CPoint(10000, 0)}});
    open->m_closed = 0;
    auto flat = Closed({{CPoint(0, 0), CPoint(0, 10000), CPoint(0, 20000), CPoint(0, 0)}});
    for (EPath* p : {open.get(), flat.get()}) {
        Deleting out;
        auto* kept = new EPath();
        out.paths.push_back(kept);
        p->BuildSimplifiedOffsets(500.0, &out.paths);
        ASSERT_EQ(out.paths.size(), 1u);
        EXPECT_EQ(out.paths[0], kept) << "the array is left as it was";
    }
}

// ---- sharp corners cut back ----

struct TrimCase {
    const char* what;
    std::vector<std::vector<CPoint>> contours;
    std::vector<CPoint> gone;  // corners removed
    std::vector<CPoint> kept;  // corners that stay
    std::vector<CPoint> added; // points 30 units back from removed corners
};

class TrimSharpCorners : public PathOffsetCopies, public ::testing::WithParamInterface<TrimCase> {};

// The inward corners of a clockwise outline are cut back 30 units along
// their two sides; the outward corners stay.
TEST_P(TrimSharpCorners, InwardCornersAreCutBackOutwardCornersStay)
{
    const TrimCase c = GetParam();
    auto p = Closed(c.contours);
    p->SetDirection(1);
    p->TrimSharpCorners();
    for (CPoint q : c.gone) EXPECT_FALSE(Has(*p, q)) << c.what << ": " << q.x << "," << q.y;
    for (CPoint q : c.kept) EXPECT_TRUE(Has(*p, q)) << c.what << ": " << q.x << "," << q.y;
    for (CPoint q : c.added) EXPECT_TRUE(Has(*p, q, 1)) << c.what << ": " << q.x << "," << q.y;
    // Each contour keeps its own start and closes on it: as many moves as
    // contours, none joining one contour to the next.
    EXPECT_EQ(std::count(p->m_kinds.begin(), p->m_kinds.end(), kNodeMove),
              static_cast<long>(c.contours.size()))
        << c.what;
    EXPECT_TRUE(p->m_closed) << c.what;
}

const std::vector<CPoint> kEll = {{0, 0},         {0, 20000},     {10000, 20000}, {10000, 10000},
                                  {20000, 10000}, {20000, 0},     {0, 0}};
const std::vector<CPoint> kEllFromInnerCorner = {{10000, 10000}, {20000, 10000}, {20000, 0},    {0, 0},
                                                 {0, 20000},     {10000, 20000}, {10000, 10000}};
// The L walked the other way round: made clockwise first.
const std::vector<CPoint> kEllBackwards(kEll.rbegin(), kEll.rend());
std::vector<CPoint> Shifted(std::vector<CPoint> pts, int dx)
{
    for (CPoint& p : pts) p.x += dx;
    return pts;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TrimSharpCorners,
    ::testing::Values(
        TrimCase{"an L, its inner corner inside the walk",
                 {kEll},
                 {CPoint(10000, 10000)},
                 {CPoint(0, 20000), CPoint(10000, 20000), CPoint(20000, 10000), CPoint(20000, 0)},
                 {CPoint(10000, 10030), CPoint(10030, 10000)}},
        TrimCase{"the same L starting at its inner corner",
                 {kEllFromInnerCorner},
                 {CPoint(10000, 10000)},
                 {CPoint(0, 20000), CPoint(10000, 20000), CPoint(20000, 10000), CPoint(20000, 0)},
                 {CPoint(10000, 10030), CPoint(10030, 10000)}},
        TrimCase{"the L walked the other way",
                 {kEllBackwards},
                 {CPoint(10000, 10000)},
                 {CPoint(0, 20000), CPoint(10000, 20000), CPoint(20000, 10000), CPoint(20000, 0)},
                 {CPoint(10000, 10030), CPoint(10030, 10000)}},
        TrimCase{"two contours, each on its own",
                 {kEll, Shifted(kEllFromInnerCorner, 40000)},
                 {CPoint(10000, 10000), CPoint(50000, 10000)},
                 {CPoint(0, 20000), CPoint(20000, 0), CPoint(40000, 20000), CPoint(60000, 0)},
                 {CPoint(10000, 10030), CPoint(10030, 10000), CPoint(50000, 10030), CPoint(50030, 10000)}}));

// ---- the parallel copy of a cubic ----

class ParallelBezier : public PathOffsetCopies {
protected:
    void SetUp() override
    {
        PathOffsetCopies::SetUp();
        SetActiveElemDocument(&doc);
    }
    void TearDown() override { SetActiveElemDocument(nullptr); }
    EPath* Added()
    {
        EPath* last = nullptr;
        for (SElem* e : doc.m_elements)
            if (!e->m_erased) last = dynamic_cast<EPath*>(e);
        return last;
    }
    SDoc doc;
};

TEST_F(ParallelBezier, AnArchGetsItsCopy500UnitsOutsideAsOneUndoStep)
{
    struct Row {
        const char* what;
        std::vector<CPoint> cubic;
        std::vector<CPoint> want;
    };
    const std::vector<Row> rows = {
        {"an arch", {{0, 0}, {0, 10000}, {10000, 10000}, {10000, 0}},
         {{-500, 0}, {-500, 10500}, {10500, 10500}, {10500, 0}}},
        {"the arch the other way", {{10000, 0}, {10000, 10000}, {0, 10000}, {0, 0}},
         {{10500, 0}, {10500, 10500}, {-500, 10500}, {-500, 0}}},
        {"a dip", {{0, 0}, {0, -10000}, {10000, -10000}, {10000, 0}},
         {{-500, 0}, {-500, -10500}, {10500, -10500}, {10500, 0}}},
    };
    for (const Row& r : rows) {
        auto* source = new EPath();
        source->SetGeometry({kNodeMove, kNodeBezier}, r.cubic);
        source->RecalcBounds(0);
        doc.AddElement(source, true);
        const int steps = doc.m_undoStep;
        source->AddParallelBezier(nullptr);
        EPath* copy = Added();
        ASSERT_NE(copy, source) << r.what;
        EXPECT_EQ(copy->m_kinds, (std::vector<int>{kNodeMove, kNodeBezier})) << r.what;
        ASSERT_EQ(copy->m_points.size(), 4u) << r.what;
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(copy->m_points[i].x, r.want[i].x, 2) << r.what << ", point " << i;
            EXPECT_NEAR(copy->m_points[i].y, r.want[i].y, 2) << r.what << ", point " << i;
        }
        EXPECT_EQ(source->m_points, r.cubic) << r.what;
        EXPECT_EQ(doc.m_undoStep, steps + 1) << r.what;
        doc.Undo(nullptr);
        EXPECT_EQ(Added(), source) << r.what << ": undone, the copy is gone";
    }
}

TEST_F(ParallelBezier, APathThatDoesNotStartWithACubicGetsNone)
{
    auto* line = new EPath();
    line->SetGeometry({kNodeMove, kNodeLine, kNodeBezier},
                      {CPoint(0, 0), CPoint(1000, 0), CPoint(1000, 1000), CPoint(2000, 1000), CPoint(2000, 0)});
    line->RecalcBounds(0);
    doc.AddElement(line, true);
    const int steps = doc.m_undoStep;
    line->AddParallelBezier(nullptr);
    EXPECT_EQ(Added(), line);
    EXPECT_EQ(doc.m_undoStep, steps);
}

// The smoothed copy of the same family: a zigzag added again, calmer, as
// one undo step; the path itself stays.
TEST_F(ParallelBezier, ASmoothedCopyJoinsTheDrawingAsOneUndoStep)
{
    std::vector<CPoint> zigzag;
    for (int i = 0; i < 30; ++i) zigzag.emplace_back(i * 100, (i % 2) * 400);
    std::vector<int> kinds(zigzag.size(), kNodeLine);
    kinds[0] = kNodeMove;
    auto* source = new EPath();
    source->SetGeometry(kinds, zigzag);
    source->RecalcBounds(0);
    doc.AddElement(source, true);
    const int steps = doc.m_undoStep;
    source->AddSmoothedCopy(nullptr);
    EPath* copy = Added();
    ASSERT_NE(copy, source);
    EXPECT_EQ(source->m_points, zigzag);
    ASSERT_EQ(copy->m_points.size(), zigzag.size());
    for (int i = 5; i < 25; ++i) EXPECT_LT(std::abs(copy->m_points[i].y - 200), 200) << i;
    EXPECT_EQ(doc.m_undoStep, steps + 1);
    doc.Undo(nullptr);
    EXPECT_EQ(Added(), source);
}

}  // namespace

}  // namespace path_offset_copies_test
