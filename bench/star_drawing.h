// The drawing the screen benchmarks use: filled paths round small stars of
// 50 nodes each (39 lines and 10 cubic curves), spread over a 110,000 x
// 85,000 page with random colours.
#pragma once

#include <cmath>
#include <random>
#include <vector>

#include "path/path.h"
#include "platform/gfx/gdi.h"

// Builds one closed, filled star at a random centre, with corners alternating between radius 1000
// and 600 and some sides curved. The same generator state gives the same star, and the caller
// receives a path made with new.
inline EPath* MakeBenchStar(std::mt19937& rng)
{
    static constexpr int pageW = 110000, pageH = 85000;
    std::uniform_int_distribution<int> px(2000, pageW - 2000), py(2000, pageH - 2000);
    std::uniform_int_distribution<int> colour(0, 0xFFFFFF);
    const int cx = px(rng), cy = py(rng);
    std::vector<int> kinds;
    std::vector<CPoint> pts;
    const int n = 49;
    for (int k = 0; k <= n; ++k) {
        const double a = 2 * 3.14159265358979 * k / n;
        const double r = (k % 2 ? 600.0 : 1000.0);
        const CPoint p(cx + static_cast<int>(r * std::cos(a)), cy + static_cast<int>(r * std::sin(a)));
        if (k == 0) {
            kinds.push_back(kNodeMove);
            pts.push_back(p);
        } else if (k % 5 == 0) {
            const CPoint prev = pts.back();
            kinds.push_back(kNodeBezier);
            // The control points lie at the thirds of the chord, one 100 up and one 100 down,
            // which makes an S: from (0, 0) to (300, 0) they are (100, 100) and (200, -100).
            pts.push_back(CPoint((2 * prev.x + p.x) / 3, (2 * prev.y + p.y) / 3 + 100));
            pts.push_back(CPoint((prev.x + 2 * p.x) / 3, (prev.y + 2 * p.y) / 3 - 100));
            pts.push_back(p);
        } else {
            kinds.push_back(kNodeLine);
            pts.push_back(p);
        }
    }
    // The last k is 49, which is odd, so that point fell at radius 600; the first point, at radius
    // 1000, replaces it to close the outline.
    pts.back() = pts.front();
    auto* path = new EPath;
    path->SetGeometry(kinds, pts);
    path->m_closed = 1;
    path->m_pen.lopnStyle = 0;
    path->m_pen.lopnWidth.x = 100;
    path->m_pen.lopnColor = 0;
    path->m_brush.lbStyle = BS_SOLID;
    path->m_brush.lbColor = static_cast<COLORREF>(colour(rng));
    path->m_fillMode = 0;
    path->RecalcBounds(0);
    return path;
}
