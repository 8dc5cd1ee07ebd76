#include "path/arc_start.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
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
    candidates.reserve(static_cast<size_t>((2 * kReach + 3) * (2 * kReach + 3)));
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

namespace {

// Every centre on the perpendicular bisector of the chord gives a circle
// through both ends; walking out along it from the true centre (cx, cy), the
// first whole-unit centre next to it that reading leaves alone and whose
// circle passes close to `through`.
bool CentreAlongBisector(CPoint start, CPoint through, CPoint end, double cx, double cy, CPoint& centre)
{
    const double dx = double(end.x) - start.x, dy = double(end.y) - start.y;
    const double length = std::hypot(dx, dy);
    if (length == 0)
        return false;
    const double ux = -dy / length, uy = dx / length;
    // How far the circle may pass from `through`: a unit on small arcs, up
    // to half a step of a cutter (five units) on large ones.
    const double radius = std::hypot(cx - start.x, cy - start.y);
    const double kThrough = std::clamp(radius / 2000.0, 1.0, 5.0);
    constexpr int kSteps = 800;  // half units each way
    for (int k = 0; k <= kSteps; ++k) {
        const double t = (k % 2 ? 0.5 : -0.5) * ((k + 1) / 2);
        const double px = cx + t * ux, py = cy + t * uy;
        const int fx = static_cast<int>(std::floor(px)), fy = static_cast<int>(std::floor(py));
        double best = kThrough;
        bool found = false;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                const CPoint c(fx + i, fy + j);
                CPoint s = start;
                if (c == start || c == end || PushArcStartOntoCircle(c, end, s))
                    continue;
                const double off = std::fabs(std::hypot(double(c.x) - through.x, double(c.y) - through.y) -
                                             std::hypot(double(c.x) - end.x, double(c.y) - end.y));
                if (off < best) {
                    best = off;
                    centre = c;
                    found = true;
                }
            }
        if (found)
            return true;
    }
    return false;
}

}  // namespace

bool ArcCentreKeepingStart(CPoint& start, CPoint through, CPoint end, CPoint& centre)
{
    CPoint s = start;
    if (!ArcCentreKeptOnReading(s, through, end, centre))
        return false;
    if (s == start)
        return true;
    // Most arcs find a centre close by; for the others the search goes on
    // along the bisector of the chord before the start is given up.
    double cx = centre.x, cy = centre.y;
    SCalcul::GetCircleCenterD(start.x, start.y, through.x, through.y, end.x, end.y, &cx, &cy);
    CPoint along;
    if (CentreAlongBisector(start, through, end, cx, cy, along)) {
        centre = along;
        return true;
    }
    start = s;
    return true;
}

void KeepRefittedArcOnReading(CPoint& start, bool startMayMove, CPoint& centre, int direction, CPoint end)
{
    CPoint s = start;
    if (start == end || !PushArcStartOntoCircle(centre, end, s))
        return;
    double mx = 0, my = 0;
    SCalcul::GetArcMidPointD(centre.x, centre.y, start.x, start.y, &mx, &my, end.x, end.y, direction);
    const CPoint middle(static_cast<int>(std::lround(mx)), static_cast<int>(std::lround(my)));
    s = start;
    CPoint kept;
    if ((SCalcul::IsClockwiseTurnInt(start.x, start.y, middle.x, middle.y, end.x, end.y) ? 1 : 0) == direction &&
        ArcCentreKeepingStart(s, middle, end, kept) && s == start && !PushArcStartOntoCircle(kept, end, s)) {
        centre = kept;
        return;
    }
    if (startMayMove)
        for (int i = 0; i < 4 && PushArcStartOntoCircle(centre, end, start); ++i) {
        }
}

void KeepRefittedArcWithLooseEnd(CPoint& start, bool startMayMove, CPoint& centre, int direction, CPoint& end,
                                 bool endMayMove)
{
    CPoint s = start, kept = centre;
    KeepRefittedArcOnReading(s, false, kept, direction, end);
    if (startMayMove || !endMayMove || start == end || !PushArcStartOntoCircle(kept, end, s)) {
        KeepRefittedArcOnReading(start, startMayMove, centre, direction, end);
        return;
    }
    for (int reach = 1; reach <= 2; ++reach)
        for (int dx = -reach; dx <= reach; ++dx)
            for (int dy = -reach; dy <= reach; ++dy) {
                if (std::max(std::abs(dx), std::abs(dy)) != reach)
                    continue;
                const CPoint e(end.x + dx, end.y + dy);
                CPoint c = centre, from = start;
                if (e == start)
                    continue;
                KeepRefittedArcOnReading(from, false, c, direction, e);
                if (!PushArcStartOntoCircle(c, e, from)) {
                    centre = c;
                    end = e;
                    return;
                }
            }
    KeepRefittedArcOnReading(start, false, centre, direction, end);
}
