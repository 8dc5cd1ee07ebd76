// Where the cut of a closed path starts, and a path cut as two halves.
#include <climits>
#include <cmath>

#include "geometry/scalcul.h"
#include "path/path.h"

namespace {

// Direction from a to b in degrees, [0, 360).
double Heading(CPoint a, CPoint b) { return SCalcul::RadToDeg(SCalcul::GetAngle(a.x, a.y, b.x, b.y)); }

}  // namespace

// Moves the start of a closed path to the segment whose heading comes nearest to angleDegrees and
// returns that node. -1 means several contours or ends that do not meet; 0 leaves the start in
// place. The loop only scores the nodes, and the points are changed after it.
int EPath::SetStartByAngle(double angleDegrees, bool mayReverse)
{
    for (std::size_t i = 1; i < m_kinds.size(); ++i)
        if (m_kinds[i] == kNodeMove)
            return -1;  // several contours: no single start
    if (!EndsMeet())
        return -1;
    m_closed = 1;
    const double wanted = angleDegrees;
    // The fraction is dropped before the half turn: 270.5 gives (270 + 180) % 360 = 90.
    const double opposite = (static_cast<int>(angleDegrees) + 180) % 360;
    double best = 9999, bestOpposite = 99999;
    int bestNode = 0;
    std::size_t bestEnd = 0;
    bool bestIsLine = false;
    CPoint current = m_points.front();
    std::size_t j = 0;
    const std::size_t count = m_points.size();
    // A line takes part only when longer than 50 units; comparisons are
    // strict, so the first of equals wins.
    auto test = [&](double a, bool qualifies, int node, bool isLine, std::size_t end) {
        if (!qualifies)
            return;
        const double d = SCalcul::AngleDifferenceDeg(a, wanted);
        if (d < best) {
            best = d;
            bestNode = node;
            bestIsLine = isLine;
            bestEnd = end;
        }
        const double o = SCalcul::AngleDifferenceDeg(a, opposite);
        if (o < bestOpposite)
            bestOpposite = o;
    };
    for (std::size_t i = 0; i < m_kinds.size(); ++i) {
        const int node = static_cast<int>(i);
        const int used = NodePointCount(m_kinds[i]);
        if (used == 0 || j + used > count)
            return 0;
        switch (m_kinds[i]) {
        case kNodeMove:
            current = m_points.front();
            break;
        case kNodeLine: {
            const CPoint end = m_points[j];
            test(Heading(current, end), SCalcul::Distance(current.x, current.y, end.x, end.y) > 50, node, true, j);
            current = end;
            break;
        }
        case kNodeBezier:
            // The heading towards the second control point stands for the curve.
            test(Heading(current, m_points[j + 1]), true, node, false, 0);
            current = m_points[j + 2];
            break;
        case kNodeArc: {
            // Direction of travel at the arc's start: a quarter turn from the
            // radius, against the angle for a clockwise arc.
            const CPoint centre = m_points[j];
            if (centre != current) {
                // The added 360 keeps the sum from going negative: a radius heading of 30 on a
                // clockwise arc gives 30 - 90 + 360 = 300.
                const double turn = m_points[j + 1].x == 1 ? -90.0 : 90.0;
                test(std::fmod(Heading(centre, current) + turn + 360.0, 360.0), true, node, false, 0);
            }
            current = m_points[j + 2];
            break;
        }
        // Quadratics are not scored, so one is never chosen, but current must still advance or the
        // next heading would be measured from the wrong point.
        case kNodeQuadratic:
            current = m_points[j + 1];
            break;
        default:
            break;
        }
        j += used;
    }
    // A tie also reverses. The second call passes false, so it cannot recurse again, and its node
    // number counts along the reversed path. With no candidate, 9999 against 99999 keeps this
    // branch from running.
    if (mayReverse && bestOpposite <= best) {
        Reverse();
        return SetStartByAngle(angleDegrees, false);
    }
    if (bestNode <= 0)
        return bestNode;
    // On a line the start goes inside the segment, not on its corner: 200 units before the end of
    // a long line, otherwise at its middle. A length of 1000 starts 800 along it, a length of 120
    // starts 60 along it.
    if (bestIsLine && bestEnd >= 1) {
        const CPoint from = m_points[bestEnd - 1], to = m_points[bestEnd];
        const double length = SCalcul::Distance(from.x, from.y, to.x, to.y);
        const double back = length > 200 ? 200 : length / 2;
        if (back > 0) {
            CPoint q = to;
            SCalcul::ExtendSegment(from.x, from.y, &q, -back);
            // After both inserts node bestNode ends at q and node bestNode + 1 runs from q to the
            // old end, so that remainder becomes the first segment.
            m_points.insert(m_points.begin() + static_cast<std::ptrdiff_t>(bestEnd), q);
            m_kinds.insert(m_kinds.begin() + bestNode, kNodeLine);
            MoveStartToNode(bestNode + 1);
            return bestNode;
        }
    }
    MoveStartToNode(bestNode);
    return bestNode;
}

// Both halves run from the first point with the greatest x to the first with the smallest, one by
// falling and one by rising index, and both hold the two extreme points. With six points, m = 1
// and l = 4, forward takes 1, 2, 3, 4 and backward takes 1, 0, 5, 4.
void EPath::SplitInHalves(EPath& backward, EPath& forward)
{
    std::unique_ptr<EPath> flat(CloneTransformed(0, 100));
    SetDirection(0);
    const std::vector<CPoint>& p = flat->m_points;
    backward.m_points.clear();
    forward.m_points.clear();
    if (!p.empty()) {
        int most = -999999, least = INT_MAX;
        std::size_t m = 0, l = 0;
        for (std::size_t i = 0; i < p.size(); ++i) {
            if (p[i].x > most) {
                most = p[i].x;
                m = i;
            }
            if (p[i].x < least) {
                least = p[i].x;
                l = i;
            }
        }
        const std::size_t last = p.size() - 1;
        auto run = [&](std::vector<CPoint>& out, std::size_t from, int step, std::size_t to, bool wrap) {
            // From `from` towards `to` by step, passing the end of the array
            // (wrap) when the target lies on the other side.
            std::size_t i = from;
            for (;;) {
                out.push_back(p[i]);
                if (i == to && !wrap)
                    break;
                if (step > 0) {
                    if (i == last) {
                        i = 0;
                        wrap = false;
                        continue;
                    }
                    ++i;
                } else {
                    // The index is unsigned, so 0 has to be caught before the decrement.
                    if (i == 0) {
                        i = last;
                        wrap = false;
                        continue;
                    }
                    --i;
                }
            }
        };
        if (m < l) {
            run(forward.m_points, m, +1, l, false);
            run(backward.m_points, m, -1, l, true);
        } else {
            run(backward.m_points, m, -1, l, false);
            // When m equals l, wrap must be false, or the run would go round the whole array; each
            // half then holds that single point.
            run(forward.m_points, m, +1, l, m != l);
        }
    }
    for (EPath* h : {&backward, &forward}) {
        // The kinds are rebuilt from the point count, so an empty flattened path leaves two empty,
        // open halves.
        h->m_kinds.assign(h->m_points.size(), kNodeLine);
        if (!h->m_kinds.empty())
            h->m_kinds[0] = kNodeMove;
        h->m_closed = 0;
        h->RecalcBounds(1);
    }
}
