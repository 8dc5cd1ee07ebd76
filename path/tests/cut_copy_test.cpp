// The cut job's rework of a path: the copy of arcs and lines, the corner
// test, the loops round sharp corners and the overcut.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "geometry/scalcul.h"
#include "path/path.h"
#include "path/tests/test_view.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace cut_copy_test {

namespace {

using Kinds = std::vector<int>;
using Points = std::vector<CPoint>;

std::unique_ptr<EPath> Make(const Kinds& k, const Points& p, BOOL closed)
{
    auto path = std::unique_ptr<EPath>(MakePath(k, p, closed));
    path->RecalcBounds(1);
    path->m_closed = closed;
    return path;
}

Kinds Lines(size_t n)
{
    Kinds k(n, kNodeLine);
    k[0] = kNodeMove;
    return k;
}

TEST(PathOvercut, LoopsRoundInnerCornersAndAnExtendedEnd)
{
    // A drag knife's blade trails its holder by the distance: the holder runs
    // on 250 past each corner, swings round it on an arc of 250 about the
    // corner to 250 along the next side, and goes on; the end is extended by
    // 250. (Swings built along the direction of travel stopped 250 short of
    // each corner, and the trailing blade rounded the corner off.)
    auto p = Make(Lines(4), {{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}}, 0);
    unsigned char flag = 1;
    double result = -1.0;
    EXPECT_EQ(p->AddOvercut(250.0, &flag, &result), 0);
    EXPECT_EQ(result, 0.0);
    EXPECT_EQ(p->m_kinds, (Kinds{0, 1, 1, 3, 1, 1, 3, 1}));
    EXPECT_EQ(p->m_points, (Points{{0, 0}, {2000, 0}, {2250, 0}, {2000, 0}, {0, 0}, {2000, 250}, {2000, 2000},
                                   {2000, 2250}, {2000, 2000}, {0, 0}, {1750, 2000}, {-250, 2000}}));
    EXPECT_EQ(p->m_orientation, 0);  // turned round and back
    // A right turn swings the other way.
    auto r = Make(Lines(3), {{0, 0}, {2000, 0}, {2000, -2000}}, 0);
    r->AddOvercut(250.0, &flag, &result);
    ASSERT_EQ(r->m_kinds.size(), 5u);
    EXPECT_EQ(r->m_points[3], CPoint(2000, 0));  // the centre: the corner
    EXPECT_EQ(r->m_points[4], CPoint(1, 0));
    EXPECT_EQ(r->m_points[5], CPoint(2000, -250));
}

TEST(PathOvercut, ShortLinesAndGentleTurns)
{
    // The swing ends on the side after the corner: a side shorter than the
    // distance gets a swing of its length less 10, one of 15 or less none.
    struct Case {
        const char* name;
        Points pts;
        size_t nodes;
        CPoint runOn;  // where the run past the corner (or past the end) ends
    } cases[] = {
        {"200 after a corner: a swing of 190", {{0, 0}, {1000, 0}, {1000, 200}}, 5, {1190, 0}},
        {"14 after a corner: no swing", {{0, 0}, {1000, 0}, {1000, 14}}, 3, {1000, 264}},
        {"30 degree turn: no swing", {{0, 0}, {1000, 0}, {1866, 500}}, 3, {2083, 625}},
        {"60 degree turn: a swing", {{0, 0}, {1000, 0}, {1500, 866}}, 5, {1250, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = Make(Lines(3), c.pts, 0);
        unsigned char flag = 1;
        double result = 0;
        p->AddOvercut(250.0, &flag, &result);
        EXPECT_EQ(p->m_kinds.size(), c.nodes);
        EXPECT_EQ(p->m_points[1], c.pts[1]);
        EXPECT_EQ(p->m_points[2], c.runOn);
    }
}

TEST(PathOvercut, ClosedOutlinesRunPastTheirStart)
{
    // Start in the middle of the bottom side: smooth, with flag 1 the cut
    // starts 220 in and ends 280 past the old start.
    const Points sq{{1000, 0}, {2000, 0}, {2000, 2000}, {0, 2000}, {0, 0}, {1000, 0}};
    auto p = Make(Lines(6), sq, 1);
    unsigned char flag = 1;
    double result = -1;
    p->AddOvercut(250.0, &flag, &result);
    EXPECT_FALSE(p->m_closed);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(result, 0.0);
    EXPECT_EQ(p->m_points.front(), CPoint(780, 0));
    EXPECT_EQ(p->m_points.back(), CPoint(720, 0));
    // With flag 0 the start gets a lead-in behind it instead.
    auto q = Make(Lines(6), sq, 1);
    flag = 0;
    q->AddOvercut(250.0, &flag, &result);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(q->m_kinds[0], kNodeMove);
    EXPECT_EQ(q->m_kinds[1], kNodeLine);
    EXPECT_EQ(q->m_points[1], CPoint(1000, 0));
    EXPECT_EQ(q->m_points.back(), CPoint(750, 0));
    // A sharp start (square from a corner): lead-in, run-on, flag 0.
    auto s = Make(Lines(5), {{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}, {0, 0}}, 1);
    flag = 1;
    s->AddOvercut(250.0, &flag, &result);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(s->m_points[1], CPoint(0, 0));
    // Two-point horizontal line: same length, shifted along itself.
    auto l = Make(Lines(2), {{0, 0}, {1000, 0}}, 0);
    l->AddOvercut(100.0, &flag, &result);
    EXPECT_EQ(l->m_points, (Points{{100, 0}, {1100, 0}}));
}

TEST(PathOvercut, AStartJustBeforeACornerSlidesBackSoTheLoopKeepsItsSize)
{
    // The start 200 before a corner, the distance 250: the start slides back
    // along its straight side so that the loop round that corner is as large
    // as every other; without the slide it shrank to 190 and the trailing
    // blade missed the corner.
    const Points sq{{1800, 0}, {2000, 0}, {2000, 2000}, {0, 2000}, {0, 0}, {1800, 0}};
    for (unsigned char startFlag : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(startFlag));
        auto p = Make(Lines(6), sq, 1);
        unsigned char flag = startFlag;
        double result = 0.0;
        p->AddOvercut(250.0, &flag, &result);
        int loops = 0, at = 0;
        for (int kind : p->m_kinds) {
            if (kind == kNodeArc) {
                ++loops;
                const CPoint centre = p->m_points[at], end = p->m_points[at + 2];
                EXPECT_NEAR(std::hypot(end.x - centre.x, end.y - centre.y), 250.0, 1.0)
                    << "loop round (" << centre.x << ", " << centre.y << ")";
            }
            at += NodePointCount(kind);
        }
        EXPECT_EQ(loops, 4);
        // Every point stays on the square's lines or within a loop of them.
        for (const CPoint& q : p->m_points)
            if (q != CPoint(0, 0) && q != CPoint(1, 0)) {
                EXPECT_GE(q.x, -250);
                EXPECT_LE(q.x, 2250);
                EXPECT_GE(q.y, -250);
                EXPECT_LE(q.y, 2250);
            }
    }
    // A side too short to slide along keeps its start, and its loop shrinks
    // to the short piece as before.
    auto small = Make(Lines(6), {{200, 0}, {400, 0}, {400, 400}, {0, 400}, {0, 0}, {200, 0}}, 1);
    unsigned char flag = 1;
    double result = 0.0;
    small->AddOvercut(250.0, &flag, &result);
    EXPECT_NE(std::find(small->m_points.begin(), small->m_points.end(), CPoint(210, 0)), small->m_points.end());
}

TEST(PathOvercut, OpenPathsEndingOnArcsAndCurvesRunOnAlongTheTangent)
{
    // The end is extended by the distance along the direction in which the
    // path arrives there, so that the trailing blade reaches the end.
    struct Case {
        const char* name;
        Kinds kinds;
        Points pts;
        CPoint runOn;
    } cases[] = {
        {"half circle anticlockwise", {0, 1, 3}, {{0, 0}, {5000, 0}, {5000, 3000}, {0, 0}, {5000, 6000}}, {4750, 6000}},
        {"half circle clockwise", {0, 1, 3}, {{0, 0}, {5000, 0}, {5000, 3000}, {1, 0}, {5000, 6000}}, {5250, 6000}},
        {"quarter circle", {0, 3}, {{0, 0}, {0, 2000}, {0, 0}, {2000, 2000}}, {2000, 2250}},
        {"curve", {0, 2}, {{0, 0}, {1000, 0}, {2000, 1000}, {2000, 2000}}, {2000, 2250}},
        {"curve whose last handle is its end", {0, 2}, {{0, 0}, {1000, 0}, {2000, 2000}, {2000, 2000}},
         {2112, 2224}},
        {"quadratic", {0, 4}, {{0, 0}, {2000, 0}, {2000, 2000}}, {2000, 2250}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = Make(c.kinds, c.pts, 0);
        unsigned char flag = 1;
        double result = 0.0;
        p->AddOvercut(250.0, &flag, &result);
        ASSERT_GE(p->m_points.size(), 2u);
        EXPECT_EQ(p->m_kinds.back(), kNodeLine);
        EXPECT_EQ(p->m_points[p->m_points.size() - 2], c.pts.back());
        EXPECT_EQ(p->m_points.back(), c.runOn);
        EXPECT_EQ(p->m_points.front(), c.pts.front());
    }
}

TEST(PathOvercut, EveryContourRunsPastItsOwnStart)
{
    // A frame: the outline and its counter, both closed, as one path.
    const Points outer{{0, 0}, {4000, 0}, {4000, 4000}, {0, 4000}, {0, 0}};
    const Points inner{{1000, 1000}, {1000, 3000}, {3000, 3000}, {3000, 1000}, {1000, 1000}};
    Points both = outer;
    both.insert(both.end(), inner.begin(), inner.end());
    Kinds kinds = Lines(5);
    const Kinds second = Lines(5);
    kinds.insert(kinds.end(), second.begin(), second.end());
    for (unsigned char startFlag : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(startFlag));
        auto frame = Make(kinds, both, 1);
        unsigned char flag = startFlag;
        double result = 0.0;
        frame->AddOvercut(250.0, &flag, &result);
        // Each contour comes out as it does alone, in its place.
        unsigned char aloneFlag = startFlag;
        auto a = Make(Lines(5), outer, 1);
        a->AddOvercut(250.0, &aloneFlag, &result);
        auto b = Make(Lines(5), inner, 1);
        b->AddOvercut(250.0, &aloneFlag, &result);
        Kinds wantKinds = a->m_kinds;
        wantKinds.insert(wantKinds.end(), b->m_kinds.begin(), b->m_kinds.end());
        Points wantPoints = a->m_points;
        wantPoints.insert(wantPoints.end(), b->m_points.begin(), b->m_points.end());
        EXPECT_EQ(frame->m_kinds, wantKinds);
        EXPECT_EQ(frame->m_points, wantPoints);
        EXPECT_EQ(flag, aloneFlag);
        EXPECT_FALSE(frame->m_closed);
        // No cut leaves one contour for the other: every point of a contour
        // stays within the loop radius of that contour's own outline box.
        const int moves = static_cast<int>(std::count(frame->m_kinds.begin(), frame->m_kinds.end(), kNodeMove));
        EXPECT_EQ(moves, 2);
        int contour = -1, p = 0;
        for (int kind : frame->m_kinds) {
            if (kind == kNodeMove)
                ++contour;
            const CRect box = contour == 0 ? CRect(0, 0, 4000, 4000) : CRect(1000, 1000, 3000, 3000);
            for (int k = 0; k < NodePointCount(kind); ++k, ++p) {
                if (kind == kNodeArc && k == 1)
                    continue;
                const CPoint q = frame->m_points[p];
                EXPECT_TRUE(q.x >= box.left - 251 && q.x <= box.right + 251 && q.y >= box.top - 251 &&
                            q.y <= box.bottom + 251)
                    << "contour " << contour << " point " << p << " (" << q.x << ", " << q.y << ")";
            }
        }
    }
}

TEST(PathCornerTest, ArcsArriveAndLeaveAlongTheirTangents)
{
    // A line into a quarter arc, then on upwards: no corner.
    auto p = Make({0, 1, 3, 1}, {{-1000, 0}, {0, 0}, {0, 1000}, {0, 0}, {1000, 1000}, {1000, 2000}}, 0);
    double angle = 1.0;
    CPoint b, c, a;
    EXPECT_FALSE(p->IsSharpCorner(1, 1, &b, &c, &a, &angle));
    EXPECT_NEAR(angle, 0.0, 0.01);
    EXPECT_FALSE(p->IsSharpCorner(2, 2, &b, &c, &a, &angle));
    EXPECT_NEAR(angle, 0.0, 0.01);
    // Doubling back after an arc is sharp.
    auto q = Make({0, 3, 1}, {{0, 0}, {0, 1000}, {0, 0}, {1000, 1000}, {1200, 0}}, 0);
    EXPECT_TRUE(q->IsSharpCorner(1, 1, &b, &c, &a, &angle));
    // Open paths have no corner at their ends.
    EXPECT_FALSE(q->IsSharpCorner(2, 4, &b, &c, &a, &angle));
    EXPECT_FALSE(q->IsSharpCorner(0, 0, &b, &c, &a, &angle));
}

// Largest distance from the copy's outline to the original's.
double Deviation(const EPath& original, const EPath& copy)
{
    std::unique_ptr<EPath> a(static_cast<EPath*>(const_cast<EPath&>(original).Clone()));
    a->ConvertToPolyline(1.0);
    std::unique_ptr<EPath> b(static_cast<EPath*>(const_cast<EPath&>(copy).Clone()));
    b->ConvertToPolyline(1.0);
    double worst = 0.0;
    for (const CPoint& pt : b->m_points)
        worst = std::max(worst, a->DistanceToPolyline(pt.x, pt.y, 0.0));
    return worst;
}

TEST(PathCutCopy, CurvesBecomeArcsAndLines)
{
    // Lines and arcs: an equal copy.
    auto plain = Make({0, 1, 3, 1}, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 0}, {2000, 1000}, {2000, 3000}}, 0);
    std::unique_ptr<EPath> same(plain->BuildCutCopy());
    EXPECT_EQ(same->m_kinds, plain->m_kinds);
    EXPECT_EQ(same->m_points, plain->m_points);
    // A cubic and a quadratic (letters): no curve left, the nodes after them
    // on their own points, the outline within the fit's tolerance.
    const Points pts{{0, 0}, {0, 3000}, {3000, 3000}, {3000, 0}, {4500, -3000}, {6000, 0}, {8000, 0}};
    auto curved = Make({0, 2, 4, 1}, pts, 0);
    std::unique_ptr<EPath> cut(curved->BuildCutCopy());
    for (int k : cut->m_kinds)
        EXPECT_TRUE(k == kNodeMove || k == kNodeLine || k == kNodeArc) << k;
    EXPECT_EQ(cut->m_points.back(), CPoint(8000, 0));
    EXPECT_EQ(cut->m_points[cut->m_points.size() - 2], CPoint(6000, 0));
    EXPECT_LT(Deviation(*curved, *cut), 30.0);
    EXPECT_LT(Deviation(*cut, *curved), 30.0);
    // A hairpin whose tip falls between the twenty samples of one fit: the
    // plain fit cuts across the tip; the copy is halved and refitted until
    // it follows the curve.
    const Points hairpin{{13164, 22429}, {20490, 24037}, {18846, 23082}, {5655, 21898}};
    auto pin = Make({0, 2}, hairpin, 0);
    CPointArray plainPieces;
    SCalcul::FitArcsToBezier(hairpin.data(), 12.0, plainPieces);
    auto plainFit = Make({0}, {hairpin[0]}, 0);
    for (size_t k = 0; k < plainPieces.size();) {
        if (plainPieces[k].x == 1 && k + 3 < plainPieces.size()) {
            plainFit->m_kinds.push_back(kNodeArc);
            plainFit->m_points.insert(plainFit->m_points.end(), plainPieces.begin() + k + 1, plainPieces.begin() + k + 4);
            k += 4;
        } else if (k + 1 < plainPieces.size()) {
            plainFit->m_kinds.push_back(kNodeLine);
            plainFit->m_points.push_back(plainPieces[k + 1]);
            k += 2;
        } else {
            break;
        }
    }
    if (plainFit->m_points.back() != hairpin.back()) {
        plainFit->m_kinds.push_back(kNodeLine);
        plainFit->m_points.push_back(hairpin.back());
    }
    ASSERT_GT(Deviation(*plainFit, *pin), 50.0) << "the fixture no longer shows the missed tip";
    std::unique_ptr<EPath> pinCopy(pin->BuildCutCopy());
    EXPECT_EQ(pinCopy->m_points.back(), hairpin.back());
    EXPECT_LT(Deviation(*pin, *pinCopy), 30.0);
    EXPECT_LT(Deviation(*pinCopy, *pin), 30.0);
    // Malformed arrays give an empty copy.
    auto bad = Make({0, 2}, {{0, 0}, {1, 1}}, 0);
    std::unique_ptr<EPath> none(bad->BuildCutCopy());
    EXPECT_TRUE(none->m_kinds.empty());
}

}  // namespace

}  // namespace cut_copy_test
