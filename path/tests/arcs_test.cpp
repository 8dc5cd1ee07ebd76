// Arc fitting and merging of short segments.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "geometry/scalcul.h"
#include "path/arc_start.h"
#include "path/path.h"
#include "platform/profile.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace arcs_test {

namespace {

using Points = std::vector<CPoint>;

std::unique_ptr<EPath> Polyline(const Points& pts, int closed = 0)
{
    auto p = std::make_unique<EPath>();
    std::vector<int> kinds(pts.size(), kNodeLine);
    if (!kinds.empty())
        kinds[0] = kNodeMove;
    p->SetGeometry(kinds, pts);
    p->m_closed = closed;
    return p;
}

// count points evenly along an arc of the circle (cx, cy, r) from a0 to a1
// (radians); rounded to units.
Points ArcPoints(int cx, int cy, double r, double a0, double a1, int count)
{
    Points out;
    for (int i = 0; i < count; ++i) {
        const double a = a0 + (a1 - a0) * i / (count - 1);
        out.push_back(CPoint(static_cast<int>(std::lround(cx + r * std::cos(a))),
                             static_cast<int>(std::lround(cy + r * std::sin(a)))));
    }
    return out;
}

// Nodes as text, for failure messages.
std::string Dump(const EPath& p)
{
    std::string out;
    size_t j = 0;
    for (int k : p.m_kinds) {
        out += std::to_string(k) + ":";
        for (int q = 0; q < NodePointCount(k) && j < p.m_points.size(); ++q, ++j)
            out += "(" + std::to_string(p.m_points[j].x) + "," + std::to_string(p.m_points[j].y) + ")";
        out += " ";
    }
    return out;
}

// The number of nodes of each kind.
std::vector<int> KindCounts(const EPath& p)
{
    std::vector<int> n(5, 0);
    for (int k : p.m_kinds)
        ++n[k];
    return n;
}

// Largest distance from the input points to the fitted outline.
double Deviation(const EPath& fitted, const Points& input)
{
    std::unique_ptr<SElem> copy(const_cast<EPath&>(fitted).Clone());
    auto* flat = static_cast<EPath*>(copy.get());
    flat->ConvertToPolyline(1.0);
    double worst = 0;
    for (const CPoint& q : input)
        worst = std::max(worst, flat->DistanceToPolyline(q.x, q.y, 0.0));
    return worst;
}

// Kinds after each move, and the arcs' direction flags and centres.
struct Fit {
    int moves = 0, lines = 0, arcs = 0;
    std::vector<int> directions;
    std::vector<CPoint> centres;
};
Fit Read(const EPath& p)
{
    Fit f;
    size_t j = 0;
    for (int k : p.m_kinds) {
        if (k == kNodeMove) ++f.moves;
        if (k == kNodeLine) ++f.lines;
        if (k == kNodeArc) {
            ++f.arcs;
            f.centres.push_back(p.m_points[j]);
            f.directions.push_back(p.m_points[j + 1].x);
        }
        j += NodePointCount(k);
    }
    return f;
}

TEST(PathArcs, CirclesBecomeArcsStraightAndShortRunsStayLines)
{
    struct Case {
        const char* name;
        Points points;
        bool arcsOnly;  // every node after the move is an arc
        bool noArc;
    };
    Points straight;
    for (int i = 0; i < 12; ++i)
        straight.push_back(CPoint(i * 100, i * 50));
    const Case cases[] = {
        // Clockwise quarter (y up): from the top of the circle to its right.
        {"quarter of radius 1000", ArcPoints(0, 0, 1000, M_PI / 2, 0, 17), true, false},
        {"quarter of radius 3000", ArcPoints(0, 0, 3000, M_PI / 2, 0, 25), true, false},
        {"quarter of radius 2000 every 100", ArcPoints(0, 0, 2000, M_PI / 2, 0, 32), false, false},
        {"straight", straight, false, true},
        // About 240 units of |dx| + |dy|: below the 400 an arc needs.
        {"short run on a circle", ArcPoints(0, 0, 150, M_PI / 2, 0, 9), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pOwner = Polyline(c.points);
        EPath& p = *pOwner;
        p.ConvertToArcs(32);
        SCOPED_TRACE(Dump(p));
        const Fit f = Read(p);
        EXPECT_EQ(f.moves, 1);
        EXPECT_EQ(p.m_kinds.front(), kNodeMove);
        if (c.arcsOnly) {
            EXPECT_EQ(f.lines, 0);
            EXPECT_GE(f.arcs, 1);
        }
        if (c.noArc) {
            EXPECT_EQ(f.arcs, 0);
        }
        EXPECT_EQ(p.m_points.front(), c.points.front());
        EXPECT_EQ(p.m_points.back(), c.points.back());
        // The fitted outline follows the points: a line may cut a run shorter
        // than 400 units by its sagitta, an arc stays within the tolerance.
        EXPECT_LT(Deviation(p, c.points), c.noArc ? 45.0 : 32.0);
    }
    // The straight run is kept exactly.
    auto lineOwner = Polyline(straight);
    lineOwner->ConvertToArcs(32);
    EXPECT_EQ(lineOwner->m_points, straight);
}

TEST(PathArcs, TheArcRunsClockwiseOrCounterclockwiseAroundTheRightCentre)
{
    const struct {
        double a0, a1;
        int direction;
    } cases[] = {{M_PI / 2, 0, 1}, {0, M_PI / 2, 0}, {M_PI, M_PI * 1.5, 0}, {M_PI * 1.5, M_PI, 1}};
    for (const auto& c : cases) {
        const Points pts = ArcPoints(5000, 3000, 1000, c.a0, c.a1, 17);
        auto pOwner = Polyline(pts);
        EPath& p = *pOwner;
        p.ConvertToArcs(32);
        SCOPED_TRACE(Dump(p));
        const Fit f = Read(p);
        EXPECT_EQ(f.lines, 0);
        ASSERT_GE(f.arcs, 1);
        for (size_t i = 0; i < f.directions.size(); ++i) {
            EXPECT_EQ(f.directions[i], c.direction);
            EXPECT_NEAR(f.centres[i].x, 5000, 50);
            EXPECT_NEAR(f.centres[i].y, 3000, 50);
        }
        EXPECT_LT(Deviation(p, pts), 32.0);
    }
}

TEST(PathArcs, ClosedCircleTwoContoursAndSmallPaths)
{
    // A whole circle: the last run comes back to its start; the outline
    // stays one closed contour of arcs.
    Points circle = ArcPoints(0, 0, 1000, 0, 2 * M_PI, 41);
    circle.back() = circle.front();
    auto ringOwner = Polyline(circle, 1);
    EPath& ring = *ringOwner;
    ring.ConvertToArcs(32);
    SCOPED_TRACE(Dump(ring));
    EXPECT_GE(Read(ring).arcs, 1);
    EXPECT_EQ(Read(ring).moves, 1);
    EXPECT_LT(Deviation(ring, circle), 32.0);

    // Two contours keep their own moves: no line jumps from one to the other.
    const Points a = ArcPoints(0, 0, 1000, M_PI / 2, 0, 17);
    const Points b = ArcPoints(10000, 0, 1000, 0, M_PI / 2, 17);
    EPath two;
    std::vector<int> kinds;
    Points pts;
    for (const Points* c : {&a, &b})
        for (size_t i = 0; i < c->size(); ++i) {
            kinds.push_back(i == 0 ? kNodeMove : kNodeLine);
            pts.push_back((*c)[i]);
        }
    two.SetGeometry(kinds, pts);
    two.ConvertToArcs(32);
    SCOPED_TRACE(Dump(two));
    const Fit f = Read(two);
    EXPECT_EQ(f.moves, 2);
    EXPECT_EQ(f.lines, 0);
    size_t j = 0, secondMove = 0;
    for (size_t n = 0; n < two.m_kinds.size(); ++n) {
        if (n > 0 && two.m_kinds[n] == kNodeMove) {
            secondMove = j;
            break;
        }
        j += NodePointCount(two.m_kinds[n]);
    }
    ASSERT_GT(secondMove, 0u);
    EXPECT_EQ(two.m_points[secondMove - 1], a.back());
    EXPECT_EQ(two.m_points[secondMove], b.front());
    EXPECT_LT(Deviation(two, a), 32.0);
    EXPECT_LT(Deviation(two, b), 32.0);

    // Two nodes: unchanged.
    auto lineOwner = Polyline({{0, 0}, {1000, 1000}});
    EPath& line = *lineOwner;
    line.ConvertToArcs(32);
    EXPECT_EQ(line.m_points, (Points{{0, 0}, {1000, 1000}}));

    // Malformed node arrays are left alone.
    EPath bad;
    bad.m_kinds = {0, 1, 3, 1};
    bad.m_points = {{0, 0}, {10, 10}, {20, 20}};
    bad.ConvertToArcs(32);
    EXPECT_EQ(bad.m_points.size(), 3u);
}

TEST(PathMerge, CollinearRunsBecomeOneSegment)
{
    Points ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(CPoint(i * 10, 0));
    auto openOwner = Polyline(ten);
    EPath& open = *openOwner;
    int tol = 30;
    open.MergeShortSegments(&tol, 0, 1);
    EXPECT_EQ(open.m_points, (Points{{0, 0}, {70, 0}, {80, 0}, {90, 0}}));
    EXPECT_EQ(open.m_kinds, (std::vector<int>{0, 1, 1, 1}));

    // A corner stops the run: both legs keep their end points.
    Points corner;
    for (int i = 0; i <= 20; ++i)
        corner.push_back(CPoint(i * 50, 0));
    for (int i = 1; i <= 20; ++i)
        corner.push_back(CPoint(1000, i * 50));
    auto bentOwner = Polyline(corner);
    EPath& bent = *bentOwner;
    bent.MergeShortSegments(&tol, 0, 1);
    EXPECT_LT(bent.m_points.size(), corner.size() / 3);
    EXPECT_NE(std::find(bent.m_points.begin(), bent.m_points.end(), CPoint(1000, 0)), bent.m_points.end());
    for (const CPoint& q : bent.m_points)
        EXPECT_TRUE(q.y == 0 || q.x == 1000) << q.x << "," << q.y;
}

TEST(PathMerge, ClosedContoursDropTheirHelperPointsAndKeepTheirMoves)
{
    // A square of many short steps, closed, twice (two contours).
    auto square = [](int x0) {
        Points s;
        for (int i = 0; i < 20; ++i) s.push_back(CPoint(x0 + i * 50, 0));
        for (int i = 0; i < 20; ++i) s.push_back(CPoint(x0 + 1000, i * 50));
        for (int i = 0; i < 20; ++i) s.push_back(CPoint(x0 + 1000 - i * 50, 1000));
        for (int i = 0; i < 20; ++i) s.push_back(CPoint(x0, 1000 - i * 50));
        s.push_back(CPoint(x0, 0));
        return s;
    };
    const Points a = square(0), b = square(5000);
    EPath p;
    std::vector<int> kinds;
    Points pts;
    for (const Points* c : {&a, &b})
        for (size_t i = 0; i < c->size(); ++i) {
            kinds.push_back(i == 0 ? kNodeMove : kNodeLine);
            pts.push_back((*c)[i]);
        }
    p.SetGeometry(kinds, pts);
    p.m_closed = 1;
    int tol = 30;
    p.MergeShortSegments(&tol, 0, 1);
    int moves = 0;
    for (size_t i = 0; i < p.m_kinds.size(); ++i) {
        if (p.m_kinds[i] != kNodeMove)
            continue;
        ++moves;
        EXPECT_TRUE(p.m_points[i] == CPoint(0, 0) || p.m_points[i] == CPoint(5000, 0));
    }
    EXPECT_EQ(moves, 2);
    // Every point kept is a point of the outline (the helper points inserted
    // on the closing step, at its half and three quarters, never remain).
    for (const CPoint& q : p.m_points) {
        const bool onA = std::find(a.begin(), a.end(), q) != a.end();
        const bool onB = std::find(b.begin(), b.end(), q) != b.end();
        EXPECT_TRUE(onA || onB) << q.x << "," << q.y;
    }
    EXPECT_LT(p.m_points.size(), pts.size() / 4);
}

TEST(PathMerge, AutomaticToleranceFollowsTheFirstStep)
{
    WriteProfileInt("Preference", "TolSeg", 30);
    const struct {
        int firstStep, expected;
    } cases[] = {{1000, 130}, {50, 10}, {5000, 200}, {300, 39}};
    for (const auto& c : cases) {
        auto pOwner = Polyline({{0, 0}, {c.firstStep, 0}, {c.firstStep, 100}, {c.firstStep, 200}});
        EPath& p = *pOwner;
        int tol = 0;
        p.MergeShortSegments(&tol, 1, 1);
        EXPECT_EQ(tol, c.expected) << c.firstStep;
    }
    // Too short to merge: nothing changes, the tolerance stays.
    auto oneOwner = Polyline({{0, 0}});
    EPath& one = *oneOwner;
    int tol = 7;
    one.MergeShortSegments(&tol, 1, 1);
    EXPECT_EQ(tol, 7);
    EXPECT_EQ(one.m_points.size(), 1u);
}

TEST(PathMerge, RunDeviationStopsAtTheLimitAndSamplesLongRuns)
{
    // 100 points on the x axis: the last 44 (indices 56 to 99) are all read,
    // further back every second point from index 54 down.
    Points run;
    for (int i = 0; i < 100; ++i)
        run.push_back(CPoint(i * 10, 0));
    const struct {
        int offIndex, offBy, limit;
        double expected;
    } cases[] = {{50, 40, 1000, 40.0}, {51, 40, 1000, 0.0}, {57, 40, 1000, 40.0}, {0, 0, 1000, 0.0}};
    for (const auto& c : cases) {
        Points r = run;
        r[c.offIndex].y = c.offBy;
        EXPECT_DOUBLE_EQ(EPath::RunDeviation(r, 500, 0, c.limit), c.expected) << c.offIndex;
    }
    // The walk stops at the first value above the limit.
    Points two = run;
    two[90].y = 40;
    two[60].y = 80;
    EXPECT_DOUBLE_EQ(EPath::RunDeviation(two, 500, 0, 10), 40.0);
    EXPECT_DOUBLE_EQ(EPath::RunDeviation(two, 500, 0, 1000), 80.0);
    EXPECT_DOUBLE_EQ(EPath::RunDeviation({}, 0, 0, 10), 0.0);
}

TEST(PathCleanUp, TolerancesFollowTheOutlineSize)
{
    const struct {
        int width, height, tolSeg, tolArc;
        bool keep;
        int segment, arc;
    } cases[] = {
        {5000, 10000, 30, 32, false, 13, 28},    // half an inch by one inch
        {20000, 20000, 30, 32, false, 30, 29},   // large: the settings, 32 x 32 / 35
        {1000, 1000, 30, 32, false, 3, 14},      // tiny: at least 3; 3 + 12 = 16 x 32 / 35
        {5000, 10000, 30, 32, true, 30, 28},     // the segment tolerance kept
        {20000, 4000, 30, 7, false, 10, 1},      // arc setting 7: no size rule
        {10000, 10000, 30, 32, false, 30, 29},   // one inch is not small
    };
    for (const auto& c : cases) {
        int t = 0, a = 0;
        EPath::CleanUpTolerances(c.width, c.height, c.tolSeg, c.tolArc, c.keep, &t, &a);
        EXPECT_EQ(t, c.segment) << c.width << "x" << c.height;
        EXPECT_EQ(a, c.arc) << c.width << "x" << c.height;
    }
}

TEST(PathCleanUp, TracedOutlinesBecomeLinesAndArcsAndTinyOnesGo)
{
    WriteProfileInt("Preference", "TolSeg", 30);
    WriteProfileInt("Preference", "TolArc", 32);
    // A traced rounded rectangle: straight sides of short steps and quarter
    // circles of radius 2000 at the corners.
    Points outline;
    auto side = [&](CPoint a, CPoint b) {
        for (int i = 0; i < 40; ++i)
            outline.push_back(CPoint(a.x + (b.x - a.x) * i / 40, a.y + (b.y - a.y) * i / 40));
    };
    auto corner = [&](int cx, int cy, double a0) {
        const Points q = ArcPoints(cx, cy, 2000, a0, a0 - M_PI / 2, 25);
        outline.insert(outline.end(), q.begin(), q.end() - 1);
    };
    side({2000, 20000}, {18000, 20000});
    corner(18000, 18000, M_PI / 2);
    side({20000, 18000}, {20000, 2000});
    corner(18000, 2000, 0);
    side({18000, 0}, {2000, 0});
    corner(2000, 2000, -M_PI / 2);
    side({0, 2000}, {0, 18000});
    corner(2000, 18000, M_PI);
    outline.push_back(outline.front());
    auto pOwner = Polyline(outline, 1);
    EPath& p = *pOwner;
    p.RecalcBounds(1);
    p.MergeSegmentsAndFitArcs(0, false, true, 1);
    const auto n = KindCounts(p);
    EXPECT_EQ(n[kNodeMove], 1);
    EXPECT_GE(n[kNodeArc], 4);
    EXPECT_LT(p.m_kinds.size(), outline.size() / 8);
    EXPECT_EQ(p.m_points.front(), outline.front());
    EXPECT_EQ(p.m_points.back(), outline.back());
    EXPECT_EQ(p.m_erased, 0);

    const Points tiny[] = {{{0, 0}, {5000, 0}}, {{0, 0}}};
    for (const Points& t : tiny) {
        auto qOwner = Polyline(t);
        EPath& q = *qOwner;
        q.MergeSegmentsAndFitArcs(0, false, true, 1);
        EXPECT_EQ(q.m_erased, 1);
        EXPECT_EQ(q.m_bounds, CRect(0, 0, 3, 3));
    }
}

}  // namespace

namespace {

// A digest of everything the fitting leaves in the path: node kinds, points,
// closed flag, orientation, erased flag and bounds.
uint64_t Digest(EPath& p)
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](int64_t v) {
        for (int b = 0; b < 8; ++b) {
            h ^= static_cast<uint64_t>(v >> (8 * b)) & 0xffu;
            h *= 1099511628211ull;
        }
    };
    mix(static_cast<int64_t>(p.m_kinds.size()));
    for (int k : p.m_kinds)
        mix(k);
    mix(static_cast<int64_t>(p.m_points.size()));
    for (const CPoint& q : p.m_points) {
        mix(q.x);
        mix(q.y);
    }
    mix(p.m_closed);
    mix(p.m_orientation);
    mix(p.m_erased);
    CRect b;
    p.SElem::GetBounds(&b, 0);
    mix(b.left);
    mix(b.top);
    mix(b.right);
    mix(b.bottom);
    return h;
}

// Whole units from the generator's raw output, the same on every library.
int Uniform(std::mt19937& rng, int lo, int hi)
{
    return lo + static_cast<int>(rng() % static_cast<uint32_t>(hi - lo + 1));
}

// A traced-looking closed outline: a wavy ring sampled densely, with the
// one-unit jitter of a bitmap tracer.
void Traced(EPath& p, int count, int cx, int cy, int radius, int waves, std::mt19937& rng, bool append)
{
    std::vector<int> kinds = append ? p.m_kinds : std::vector<int>();
    Points pts = append ? p.m_points : Points();
    const size_t first = pts.size();
    for (int i = 0; i < count; ++i) {
        const double a = 2 * M_PI * i / count;
        const double r = radius + radius / 7.0 * std::sin(waves * a);
        pts.push_back(CPoint(cx + static_cast<int>(r * std::cos(a)) + Uniform(rng, -1, 1),
                             cy + static_cast<int>(r * std::sin(a)) + Uniform(rng, 0, 1)));
        kinds.push_back(i == 0 ? kNodeMove : kNodeLine);
    }
    pts.push_back(pts[first]);
    kinds.push_back(kNodeLine);
    p.SetGeometry(kinds, pts);
    p.m_closed = 1;
}

}  // namespace

// Speeding up the fitting must not change what it makes: these outlines,
// fitted once with the straightforward code, are held to the same nodes,
// orientation and bounds.
TEST(PathArcs, FittingKeepsItsNodesOnLargeOutlines)
{
    struct Fixture {
        const char* name;
        int tolerance;
        bool arcs;  // whether the fitting finds arcs in it
        uint64_t digest;
        size_t nodes;
    };
    std::vector<std::unique_ptr<EPath>> paths;
    std::mt19937 rng(1234);
    // The benchmark's outline at a fiftieth of its size: steps too short
    // for any arc, so every point goes through the first tests.
    paths.push_back(std::make_unique<EPath>());
    Traced(*paths.back(), 20000, 0, 0, 400000, 7, rng, false);
    // Two contours, a counter inside an outline, sampled coarsely enough
    // for arcs.
    paths.push_back(std::make_unique<EPath>());
    Traced(*paths.back(), 1500, 0, 0, 60000, 3, rng, false);
    Traced(*paths.back(), 300, 5000, -2000, 8000, 5, rng, true);
    // Many small rounded outlines side by side, as a traced text would be.
    paths.push_back(std::make_unique<EPath>());
    for (int k = 0; k < 40; ++k)
        Traced(*paths.back(), Uniform(rng, 60, 400), 30000 * (k % 8), 30000 * (k / 8), Uniform(rng, 4000, 12000),
               Uniform(rng, 1, 6), rng, k > 0);
    // A random walk: short steps, sharp turns and straight stretches.
    {
        Points walk{{0, 0}};
        for (int i = 0; i < 6000; ++i) {
            const CPoint last = walk.back();
            const int straight = Uniform(rng, 0, 9);
            if (straight < 3)
                walk.push_back(CPoint(last.x + 40, last.y));
            else
                walk.push_back(CPoint(last.x + Uniform(rng, -60, 60), last.y + Uniform(rng, -60, 60)));
        }
        paths.push_back(Polyline(walk, 0));
    }
    // Curves and arcs mixed with lines: the outline is flattened first.
    {
        auto p = std::make_unique<EPath>();
        p->SetGeometry({kNodeMove, kNodeBezier, kNodeLine, kNodeArc, kNodeQuadratic, kNodeLine},
                       {{0, 0}, {20000, 30000}, {40000, -30000}, {60000, 0}, {60000, 20000}, {50000, 30000},
                        {1, 0}, {40000, 20000}, {20000, 40000}, {0, 20000}, {0, 0}});
        p->m_closed = 1;
        paths.push_back(std::move(p));
    }
    const Fixture fixtures[] = {
        {"dense traced ring", 32, false, 0x0804ee012e41dd67ull, 20001},
        {"ring with a counter", 32, true, 0x0b19038ce37e9d3aull, 1566},
        // The two digests below were taken again when the fitted arcs got
        // whole-unit centres that reading the file leaves alone: the node
        // count is the same; centres moved by a few units, and where no such
        // centre exists the end of the line before the arc by one.
        {"forty small outlines", 32, true, 0x51c312c3bef49606ull, 3406},
        // The random walk's runs too short for an arc are drawn through
        // their points since they no longer become the chord from their
        // first point to their last (see ARunTooShortForAnArcKeepsItsPoints).
        {"random walk", 20, false, 0xe4c169b83adb97b3ull, 5992},
        {"curves, arcs and lines", 32, true, 0x5bcc38145ebbb655ull, 203},
    };
    ASSERT_EQ(paths.size(), std::size(fixtures));
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(fixtures[i].name);
        EPath& p = *paths[i];
        p.ConvertToArcs(fixtures[i].tolerance);
        const Fit f = Read(p);
        EXPECT_EQ(f.arcs > 0, fixtures[i].arcs) << f.arcs << " arcs";
        EXPECT_EQ(Digest(p), fixtures[i].digest);
        EXPECT_EQ(p.m_kinds.size(), fixtures[i].nodes);
    }
}


namespace {

// The centre an arc through three points gets, and its start: the reading
// of the file must leave both alone.
TEST(ArcCentre, ChosenSoThatReadingKeepsTheStart)
{
    struct Case {
        const char* name;
        CPoint start, through, end;
        bool circle;        // the three points give a circle
        double startMoves;  // at most this far
    } cases[] = {
        {"quarter", {10000, 0}, {7071, 7072}, {1, 10001}, true, 0.0},
        {"small bend", {1000, 1000}, {20000, 1700}, {40411, 1003}, true, 0.0},
        {"odd chord, tight", {3, 7}, {5, 10}, {8, 6}, true, 0.0},
        {"large and uneven", {-123457, 98765}, {4321, 150001}, {99999, -77777}, true, 0.0},
        // A half circle whose odd chord lies along an axis: every whole-unit
        // centre is half a unit nearer one end, so the start is moved now,
        // as reading the file would move it.
        {"half circle across an axis", {0, 0}, {1000, 1000}, {2001, 0}, true, 1.5},
        {"in a line", {0, 0}, {100, 100}, {200, 200}, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPoint start = c.start, centre(-1, -1);
        const bool ok = ArcCentreKeptOnReading(start, c.through, c.end, centre);
        ASSERT_EQ(ok, c.circle);
        if (!ok) {
            EXPECT_EQ(start, c.start);
            continue;
        }
        EXPECT_LE(std::hypot(start.x - c.start.x, start.y - c.start.y), c.startMoves);
        CPoint read = start;
        EXPECT_FALSE(PushArcStartOntoCircle(centre, c.end, read)) << "reading moved the start";
        EXPECT_EQ(read, start);
        // Near the true centre of the three points.
        double cx = 0, cy = 0;
        ASSERT_TRUE(SCalcul::GetCircleCenterD(c.start.x, c.start.y, c.through.x, c.through.y, c.end.x, c.end.y, &cx,
                                              &cy));
        EXPECT_LE(std::hypot(centre.x - cx, centre.y - cy), 2.0);
    }
    // What reading does to a start off the circle.
    CPoint off(6000, 7999);
    EXPECT_TRUE(PushArcStartOntoCircle(CPoint(0, 0), CPoint(-10000, 0), off));
    EXPECT_EQ(off, CPoint(6000, 8000));
    CPoint on(6000, 8000);
    EXPECT_FALSE(PushArcStartOntoCircle(CPoint(0, 0), CPoint(-10000, 0), on));
}

}  // namespace

// A run of points that keeps to a circle but is too short to become an arc
// is drawn through its points, not along the chord from its first point to
// its last: every point stays within the tolerance of the fitted outline.
TEST(PathArcs, ARunTooShortForAnArcKeepsItsPoints)
{
    struct Case {
        const char* name;
        double radius, sweepDegrees;
        int count;
    } cases[] = {
        {"quarter of a small circle", 120, 90, 12},
        {"half of a small circle", 60, 180, 10},
        {"gentle bend", 300, 60, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Points pts;
        for (int i = 0; i < c.count; ++i) {
            const double a = c.sweepDegrees * M_PI / 180 * i / (c.count - 1);
            pts.push_back(CPoint(static_cast<int>(std::lround(c.radius * std::cos(a))),
                                 static_cast<int>(std::lround(c.radius * std::sin(a)))));
        }
        auto p = Polyline(pts);
        const int tolerance = 8;
        p->ConvertToArcs(tolerance);
        std::vector<CPoint> flat;
        p->FlattenAll(flat, nullptr, 1.0);
        ASSERT_GE(flat.size(), 2u);
        for (const CPoint& q : pts) {
            double nearest = 1e300;
            for (size_t i = 0; i + 1 < flat.size(); ++i) {
                const double dx = flat[i + 1].x - flat[i].x, dy = flat[i + 1].y - flat[i].y;
                const double len2 = dx * dx + dy * dy;
                const double t = len2 > 0 ? std::clamp(((q.x - flat[i].x) * dx + (q.y - flat[i].y) * dy) / len2, 0.0, 1.0) : 0;
                nearest = std::min(nearest, std::hypot(q.x - flat[i].x - t * dx, q.y - flat[i].y - t * dy));
            }
            EXPECT_LE(nearest, tolerance) << q.x << ", " << q.y;
        }
    }
}

}  // namespace arcs_test
