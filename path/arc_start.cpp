#include "path/arc_start.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/scalcul.h"

bool PushArcStartOntoCircle(CPoint centre, CPoint end, CPoint& start)
{
    const double rs = SCalcul::Distance(centre.x, centre.y, start.x, start.y);
    const double re = SCalcul::Distance(centre.x, centre.y, end.x, end.y);
    if (!(std::fabs(rs - re) > 0.01))
        return false;
    CPoint pushed = start;
    if (!SCalcul::ExtendSegment(centre.x, centre.y, &pushed, re - rs) || pushed == start)
        return false;
    start = pushed;
    return true;
}

bool ArcCentreKeptOnReading(CPoint& start, CPoint through, CPoint end, CPoint& centre)
{
    int failed = 1;
    CPoint rounded;
    SCalcul::GetCircleCenter(&rounded, start.x, start.y, through.x, through.y, end.x, end.y, &failed);
    if (failed)
        return false;
    double cx = rounded.x, cy = rounded.y;
    SCalcul::GetCircleCenterD(start.x, start.y, through.x, through.y, end.x, end.y, &cx, &cy);

    // Whole-unit centres seldom put both ends at the same distance; reading
    // the file would then move the start. Nearby centres are tried first.
    struct Candidate {
        CPoint c;
        double off;
    };
    std::vector<Candidate> candidates;
    constexpr int kReach = 2;
    for (int dx = -kReach - 1; dx <= kReach + 1; ++dx)
        for (int dy = -kReach - 1; dy <= kReach + 1; ++dy) {
            const CPoint c(rounded.x + dx, rounded.y + dy);
            const double off = std::hypot(c.x - cx, c.y - cy);
            if (off <= kReach && c != start && c != end)
                candidates.push_back({c, off});
        }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.off < b.off; });
    for (const Candidate& k : candidates) {
        CPoint s = start;
        if (!PushArcStartOntoCircle(k.c, end, s)) {
            centre = k.c;
            return true;
        }
    }
    centre = rounded;
    for (int i = 0; i < 4 && PushArcStartOntoCircle(centre, end, start); ++i) {
    }
    return true;
}
