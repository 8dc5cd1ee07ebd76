#pragma once
// Sample outlines and reference measures for the path operation tests.

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "platform/types.h"

namespace samples {

// Twice the signed area of a closed point list (last point repeats the
// first, or is joined to it): positive counter-clockwise with y up.
inline double Shoelace(const std::vector<CPoint>& p)
{
    double s = 0;
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        const CPoint a = p[i], b = p[(i + 1) % n];
        s += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return s;
}

// Winding number of a closed point list about (x, y) (the point must not lie
// on the outline).
inline int Winding(const std::vector<CPoint>& p, double x, double y)
{
    int w = 0;
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        const CPoint a = p[i], b = p[(i + 1) % n];
        const double cross = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
        if (a.y <= y) {
            if (b.y > y && cross > 0)
                ++w;
        } else if (b.y <= y && cross < 0) {
            --w;
        }
    }
    return w;
}

// A simple polygon: corners at random radii around (cx, cy) in order of
// angle, counter-clockwise or clockwise at random; the last point repeats
// the first.  Corners lie at least 100 units apart.
inline std::vector<CPoint> RandomStarPolygon(std::mt19937& rng, int corners, int cx = 50000, int cy = 40000)
{
    std::uniform_real_distribution<double> angle(0.0, 2 * M_PI);
    std::uniform_real_distribution<double> radius(2000.0, 30000.0);
    std::vector<double> a;
    while (static_cast<int>(a.size()) < corners) {
        const double v = angle(rng);
        bool apart = true;
        for (double w : a)
            if (std::fabs(std::remainder(v - w, 2 * M_PI)) < 0.05)
                apart = false;
        if (apart)
            a.push_back(v);
    }
    std::sort(a.begin(), a.end());
    std::vector<CPoint> out;
    for (double v : a) {
        const double r = radius(rng);
        out.push_back(CPoint(cx + static_cast<int>(r * std::cos(v)), cy + static_cast<int>(r * std::sin(v))));
    }
    if (std::uniform_int_distribution<int>(0, 1)(rng) == 1)
        std::reverse(out.begin(), out.end());
    out.push_back(out.front());
    return out;
}

}  // namespace samples
