// Shape measures: moments, elongation, the convex hull against a brute-force
// hull, the fill ratio and the area-to-perimeter ratio.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <set>

#include "path/path.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace measures_test {

namespace {

using Points = std::vector<CPoint>;

void SetPoints(EPath& p, const Points& pts, bool closed) {
    p.m_points = pts;
    p.m_kinds.assign(pts.size(), kNodeLine);
    if (!pts.empty())
        p.m_kinds[0] = kNodeMove;
    p.m_closed = closed ? 1 : 0;
    p.RecalcBounds(1);
}

long long Cross(CPoint o, CPoint a, CPoint b) {
    return static_cast<long long>(a.x - o.x) * (b.y - o.y) - static_cast<long long>(a.y - o.y) * (b.x - o.x);
}

// The hull's corners by brute force: the ends of every pair with all points
// on its left or on it, no point on its line lying beyond its ends.
std::set<std::pair<int, int>> BruteHull(const Points& in) {
    std::set<std::pair<int, int>> distinct;
    for (const CPoint& p : in)
        distinct.insert({p.x, p.y});
    Points pts;
    for (auto [x, y] : distinct)
        pts.push_back(CPoint(x, y));
    if (pts.size() <= 1)
        return distinct;
    std::set<std::pair<int, int>> corners;
    for (std::size_t i = 0; i < pts.size(); ++i)
        for (std::size_t j = 0; j < pts.size(); ++j) {
            if (i == j)
                continue;
            bool edge = true;
            for (std::size_t k = 0; k < pts.size() && edge; ++k) {
                const long long c = Cross(pts[i], pts[j], pts[k]);
                if (c < 0) {
                    edge = false;
                } else if (c == 0) {
                    // On the line: must lie between the ends.
                    const long long d1 = static_cast<long long>(pts[k].x - pts[i].x) * (pts[j].x - pts[i].x) +
                                         static_cast<long long>(pts[k].y - pts[i].y) * (pts[j].y - pts[i].y);
                    const long long d2 = static_cast<long long>(pts[j].x - pts[i].x) * (pts[j].x - pts[i].x) +
                                         static_cast<long long>(pts[j].y - pts[i].y) * (pts[j].y - pts[i].y);
                    if (d1 < 0 || d1 > d2)
                        edge = false;
                }
            }
            if (edge) {
                corners.insert({pts[i].x, pts[i].y});
                corners.insert({pts[j].x, pts[j].y});
            }
        }
    return corners;
}

double PolygonArea(const Points& p) {
    double a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const CPoint q = p[i], r = p[(i + 1) % p.size()];
        a += static_cast<double>(q.x) * r.y - static_cast<double>(r.x) * q.y;
    }
    return std::abs(a) / 2;
}

}  // namespace

TEST(ConvexHull, SameCornersAndAreaAsBruteForce) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 1000; ++round) {
        const int n = 1 + static_cast<int>(rng() % 200);
        Points pts;
        std::uniform_int_distribution<int> coord(-300, 300);
        while (static_cast<int>(pts.size()) < n) {
            const int kind = static_cast<int>(rng() % 10);
            if (kind == 0 && !pts.empty()) {
                pts.push_back(pts[rng() % pts.size()]);  // a duplicate
            } else if (kind == 1) {
                // A collinear run.
                const CPoint a(coord(rng), coord(rng));
                const int dx = static_cast<int>(rng() % 7) - 3, dy = static_cast<int>(rng() % 7) - 3;
                for (int k = 0; k < 6 && static_cast<int>(pts.size()) < n; ++k)
                    pts.push_back(CPoint(a.x + k * dx * 20, a.y + k * dy * 20));
            } else {
                pts.push_back(CPoint(coord(rng), coord(rng)));
            }
        }
        EPath p;
        SetPoints(p, pts, false);
        double area = -1;
        Points hull;
        ASSERT_EQ(p.ConvexHull(nullptr, &area, false, &hull), 1);
        const auto want = BruteHull(p.m_points);
        std::set<std::pair<int, int>> got;
        for (const CPoint& c : hull)
            got.insert({c.x, c.y});
        EXPECT_EQ(got, want) << "round " << round;
        EXPECT_EQ(got.size(), hull.size()) << "round " << round;  // no corner twice
        EXPECT_NEAR(area, PolygonArea(hull), 1e-6);
        // The hull's own order gives the same area as the corners sorted round their centre.
        Points sorted;
        double cx = 0, cy = 0;
        for (auto [x, y] : want) {
            sorted.push_back(CPoint(x, y));
            cx += x;
            cy += y;
        }
        cx /= sorted.size();
        cy /= sorted.size();
        std::sort(sorted.begin(), sorted.end(), [&](CPoint a, CPoint b) {
            return std::atan2(a.y - cy, a.x - cx) < std::atan2(b.y - cy, b.x - cx);
        });
        EXPECT_NEAR(area, PolygonArea(sorted), 1e-6) << "round " << round;
    }
}

TEST(ConvexHull, FiveThousandPointsFitAndOneMoreIsRefused) {
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> coord(-100000, 100000);
    Points pts;
    std::set<std::pair<int, int>> seen;
    while (pts.size() < 5000) {
        const CPoint c(coord(rng), coord(rng));
        if (seen.insert({c.x, c.y}).second)
            pts.push_back(c);
    }
    EPath p;
    SetPoints(p, pts, false);
    Points hull;
    double area = 0;
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        ASSERT_EQ(p.ConvexHull(nullptr, &area, false, &hull), 1);
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    EXPECT_LT(best, 5.0) << "ms for the hull of 5,000 points";
    // Convex, turning one way, and holding every point.
    ASSERT_GE(hull.size(), 3u);
    for (std::size_t i = 0; i < hull.size(); ++i) {
        const CPoint a = hull[i], b = hull[(i + 1) % hull.size()];
        for (const CPoint& q : pts)
            ASSERT_GE(Cross(a, b, q) * Cross(hull[0], hull[1], hull[2]), 0);
    }
    pts.push_back(CPoint(200001, 0));
    EPath over;
    SetPoints(over, pts, false);
    double untouched = 123;
    EXPECT_EQ(over.ConvexHull(nullptr, &untouched, false), -1);
    EXPECT_EQ(untouched, 123);
    EXPECT_EQ(over.GetFillRatio(), -1);
    EPath empty;
    EXPECT_EQ(empty.ConvexHull(nullptr, &untouched, false), 0);
}

TEST(ShapeMeasures, ElongationFillAndAreaPerimeter) {
    struct Case {
        const char* name;
        Points pts;
        double elongation, fill, areaPerimeter;
    };
    const Case cases[] = {
        // The repeated corner counts twice in the moments.
        {"square with its first corner repeated", {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}, 0.714, 1.0,
         250.0},
        {"square", {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, 1.0, 1.0, 250.0},
        {"thin rectangle", {{0, 0}, {10000, 0}, {10000, 10}, {0, 10}}, 0.0, 1.0, 100000.0 / 20020.0},
        {"L shape", {{0, 0}, {2000, 0}, {2000, 1000}, {1000, 1000}, {1000, 2000}, {0, 2000}, {0, 0}}, -1, 0.857,
         3e6 / 8000.0},
    };
    for (const Case& c : cases) {
        EPath p;
        SetPoints(p, c.pts, true);
        const Points before = p.m_points;
        if (c.elongation >= 0) {
            EXPECT_NEAR(p.GetElongation(), c.elongation, 0.002) << c.name;
        }
        EXPECT_NEAR(p.GetFillRatio(), c.fill, 0.001) << c.name;
        EXPECT_NEAR(p.GetAreaPerimeterRatio(), c.areaPerimeter, 0.01) << c.name;
        EXPECT_EQ(p.m_points, before) << c.name << ": a measure changes nothing";
    }
    // Nearly closed: the fill ratio measures as if closed, the path keeps its ends.
    EPath gap;
    SetPoints(gap, {{5, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}, false);
    EXPECT_NEAR(gap.GetFillRatio(), 1.0, 0.01);
    EXPECT_EQ(gap.m_points.front(), CPoint(5, 0));
    EPath point;
    SetPoints(point, {{5, 5}, {5, 5}}, false);
    EXPECT_EQ(point.GetAreaPerimeterRatio(), -1);
}

}  // namespace measures_test
