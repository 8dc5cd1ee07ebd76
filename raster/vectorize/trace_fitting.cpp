#include "raster/vectorize/trace_fitting.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "path/path.h"

namespace tracefit {

void StraightenRuns(std::vector<CPoint>& points, double tolerance)
{
    const std::size_t n = points.size();
    if (n < 4 || points.front() != points.back()) return;
    // The directions from a run's first point that keep each point passed
    // within tolerance of the line make a wedge (centre and half width),
    // narrowed point by point; the run stops at the first point whose
    // direction leaves it, or that falls back nearer the start by more than
    // the tolerance.
    std::vector<CPoint> kept;
    kept.reserve(n / 4 + 2);
    kept.push_back(points[0]);
    std::size_t i = 0;
    while (i + 1 < n) {
        const double ax = points[i].x, ay = points[i].y;
        double centre = 0, half = M_PI, reach = 0;
        std::size_t end = i + 1;
        for (std::size_t k = i + 1; k < n; ++k) {
            const double dx = points[k].x - ax, dy = points[k].y - ay;
            const double d = std::hypot(dx, dy);
            double off = std::atan2(dy, dx) - centre;
            off -= 2 * M_PI * std::round(off / (2 * M_PI));
            if (k > i + 1 && (std::abs(off) > half || d + tolerance < reach)) break;
            // A point a little back along the run is passed, but the run
            // ends only on its furthest point.
            if (d >= reach) {
                end = k;
                reach = d;
            }
            if (d <= tolerance) continue;  // any direction keeps it
            // The wedge of this point, [off - spread, off + spread] around
            // the old centre, met with the old one (the first one met is
            // the point's own).
            const double spread = std::asin(tolerance / d);
            if (half >= M_PI) {
                centre += off;
                half = spread;
                continue;
            }
            const double low = std::max(-half, off - spread), high = std::min(half, off + spread);
            centre += (low + high) / 2;
            half = (high - low) / 2;
        }
        kept.push_back(points[end]);
        i = end;
    }
    points = std::move(kept);
}

void FitTracedOutline(EPath& path, double unitsPerPixel)
{
    StraightenRuns(path.m_points, kLineTolerance * unitsPerPixel);
    path.m_kinds.assign(path.m_points.size(), kNodeLine);
    if (!path.m_kinds.empty()) path.m_kinds[0] = kNodeMove;
    if (path.m_points.size() < 3) {
        path.m_erased = 1;
        path.SetBounds(CRect(0, 0, 3, 3));
        return;
    }
    if (path.m_points.size() > 4)
        path.ConvertToArcs(std::max(1, static_cast<int>(std::lround(kArcTolerance * unitsPerPixel))));
    else
        path.RecalcBounds(1);
}

}  // namespace tracefit
