// EPath: the geometry the cut job reworks before sending a path: a copy of
// arcs and lines only, the loops round sharp corners and the overcut past
// the start of a closed outline.

#include <algorithm>
#include <cmath>
#include <memory>

#include "geometry/arc_tangents.h"
#include "geometry/bezier_sampling.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "path/path_contours.h"

namespace {

// The arcs-and-lines fit of a curve in the cut copy (document units).
constexpr double kCutFitTolerance = 12.0;
constexpr double kCutFitMaxError = 25.0;
constexpr int kCutFitHalvings = 4;

CPoint Lerp23(CPoint from, CPoint towards)
{
    return CPoint(from.x + static_cast<int>(2.0 * (towards.x - from.x) / 3.0),
                  from.y + static_cast<int>(2.0 * (towards.y - from.y) / 3.0));
}

// The point that gives the direction in which node (first point p) arrives
// at its end.
CPoint Arriving(const EPath& path, int kind, int p)
{
    const std::vector<CPoint>& pts = path.m_points;
    switch (kind) {
    case kNodeBezier:
        return pts[p + 1];
    case kNodeQuadratic:
        return pts[p];
    case kNodeArc:
        return ArcTangentPointBeforeEnd(pts[p], pts[p + 2], pts[p + 1].x);
    default:
        return pts[p - 1];
    }
}

// The point that gives the direction in which node (first point q) leaves
// its start.
CPoint Leaving(const EPath& path, int kind, int q)
{
    const std::vector<CPoint>& pts = path.m_points;
    if (kind == kNodeArc)
        return ArcTangentPointAfterStart(pts[q], pts[q - 1], pts[q + 1].x);
    return pts[q];
}

// A closed outline whose start sits on a straight run a short way before a
// sharp corner (the start chosen by direction lies 200 units before one)
// leaves a first piece shorter than the loop round that corner needs: the
// loop would shrink to fit and the blade would miss the corner. The start
// is slid back along the straight run so that the first piece is the
// distance plus 10 units long, as far as the run allows while keeping the
// distance behind the new start. The outline itself is unchanged.
void SlideStartClearOfFirstCorner(EPath& path, double distance)
{
    std::vector<int>& kinds = path.m_kinds;
    std::vector<CPoint>& pts = path.m_points;
    if (kinds.size() < 3 || kinds[1] != kNodeLine || kinds.back() != kNodeLine || pts.size() < 3)
        return;
    const CPoint start = pts[0], corner = pts[1], from = pts[pts.size() - 2];
    const double first = SCalcul::DistanceD(start.x, start.y, corner.x, corner.y);
    const double last = SCalcul::DistanceD(from.x, from.y, start.x, start.y);
    if (first >= distance || first <= 0.0 || last <= 0.0 || !path.IsSharpCorner(1, 1, nullptr, nullptr, nullptr, nullptr))
        return;
    // Only a start inside one straight run: the last piece arrives in line
    // with the first.
    const double ux = (start.x - from.x) / last, uy = (start.y - from.y) / last;
    const double vx = (corner.x - start.x) / first, vy = (corner.y - start.y) / first;
    if (ux * vx + uy * vy < 0.9999)
        return;
    const double shift = std::min(distance + 10.0 - first, last - distance);
    if (shift <= 0.0)
        return;
    CPoint moved = start;
    if (!SCalcul::ExtendSegment(from.x, from.y, &moved, -shift))
        return;
    pts.front() = moved;
    pts.back() = moved;
}

// The point that gives the direction in which an open path arrives at its
// end, when its last node is a curve or an arc; the end itself when there
// is no direction.
CPoint ArrivingAtEnd(const EPath& path)
{
    const std::vector<CPoint>& pts = path.m_points;
    const int kind = path.m_kinds.back();
    const int p = static_cast<int>(pts.size()) - NodePointCount(kind);
    const CPoint end = pts.back();
    if (kind == kNodeArc)
        return ArcTangentPointBeforeEnd(pts[p], end, pts[p + 1].x);
    // A curve arrives from its last control point that is not the end.
    for (int k = static_cast<int>(pts.size()) - 2; k >= std::max(0, p - 1); --k)
        if (pts[k] != end)
            return pts[k];
    return end;
}

}  // namespace

// ---------------------------------------------------------------------------
// Copy of arcs and lines

EPath* EPath::BuildCutCopy() const
{
    auto* copy = new EPath();
    copy->m_kinds.clear();
    copy->m_points.clear();
    if (!pathops::IsWellFormed(m_kinds, m_points)) {
        copy->RecalcBounds(1);
        return copy;
    }
    int p = 0;
    for (int kind : m_kinds) {
        switch (kind) {
        case kNodeMove:
        case kNodeLine:
            copy->m_kinds.push_back(kind);
            copy->m_points.push_back(m_points[p]);
            break;
        case kNodeBezier:
        case kNodeQuadratic: {
            // A quadratic is cut as the cubic it draws.
            CPoint ctrl[4];
            ctrl[0] = m_points[p - 1];
            if (kind == kNodeBezier) {
                ctrl[1] = m_points[p];
                ctrl[2] = m_points[p + 1];
                ctrl[3] = m_points[p + 2];
            } else {
                ctrl[1] = Lerp23(ctrl[0], m_points[p]);
                ctrl[3] = m_points[p + 1];
                ctrl[2] = Lerp23(ctrl[3], m_points[p]);
            }
            // Arcs and lines within 12 units; where the fit's twenty samples
            // miss a sharp turn and the pieces stray more than 25 units from
            // the curve, the curve is halved and each half fitted again.
            curvefit::FitCubicWithArcs(ctrl, kCutFitTolerance, kCutFitMaxError, kCutFitHalvings, &copy->m_kinds,
                                       &copy->m_points);
            break;
        }
        case kNodeArc:
            copy->m_kinds.push_back(kNodeArc);
            copy->m_points.insert(copy->m_points.end(), m_points.begin() + p, m_points.begin() + p + 3);
            break;
        default:
            break;
        }
        p += NodePointCount(kind);
    }
    copy->RecalcBounds(1);
    return copy;
}

// ---------------------------------------------------------------------------
// Corner test

bool EPath::IsSharpCorner(int node, int point, CPoint* before, CPoint* corner, CPoint* after, double* angle) const
{
    const int nodes = static_cast<int>(m_kinds.size());
    if (nodes < 2 || node < 0 || node >= nodes || !pathops::IsWellFormed(m_kinds, m_points))
        return false;
    const int used = NodePointCount(m_kinds[node]);
    const int last = nodes - 1;
    bool wrap = false;
    CPoint b, c, a;
    if (node == 0 || m_kinds[node] == kNodeMove) {
        // The start of a closed outline: the closing node arrives there.
        if (node != 0 || !m_closed)
            return false;
        const int lastFirst = static_cast<int>(m_points.size()) - NodePointCount(m_kinds[last]);
        b = Arriving(*this, m_kinds[last], lastFirst);
        c = m_points[0];
        if (m_kinds[1] == kNodeMove)
            return false;
        a = Leaving(*this, m_kinds[1], 1);
        wrap = true;
    } else {
        if (point < 1 || point + used - 1 >= static_cast<int>(m_points.size()))
            return false;
        b = Arriving(*this, m_kinds[node], point);
        c = m_points[point + used - 1];
        if (node == last) {
            if (!m_closed || m_kinds[1] == kNodeMove)
                return false;
            a = Leaving(*this, m_kinds[1], 1);
            wrap = true;
        } else {
            if (m_kinds[node + 1] == kNodeMove)
                return false;
            a = Leaving(*this, m_kinds[node + 1], point + used);
        }
    }
    const double turn = SCalcul::GetCornerAngle(b.x, b.y, c.x, c.y, a.x, a.y);
    if (before)
        *before = b;
    if (corner)
        *corner = c;
    if (after)
        *after = a;
    if (angle)
        *angle = turn;
    return std::abs(turn) > (wrap ? M_PI / 3.0 : M_PI / 4.0);
}

// ---------------------------------------------------------------------------
// Corner loops and overcut

int EPath::AddOvercut(double distance, unsigned char* flag, double* result)
{
    if (result)
        *result = 0.0;
    unsigned char localFlag = flag ? *flag : 0;
    if (!pathops::IsWellFormed(m_kinds, m_points) || m_kinds.size() < 2) {
        RecalcBounds(1);
        return 0;
    }
    if (std::find(m_kinds.begin() + 1, m_kinds.end(), kNodeMove) != m_kinds.end()) {
        // Several contours (a letter and its counters): each contour gets its
        // loops and runs past its own start, or has its own end extended when
        // it is open. Treated as one, the run-on would leave the last
        // contour's end towards the first contour's start, a cut across the
        // drawing.
        const std::vector<int> first = pathops::NodeFirstPoints(m_kinds);
        const int nodes = static_cast<int>(m_kinds.size());
        std::vector<int> kinds;
        std::vector<CPoint> points;
        double largest = 0.0;
        for (int a = 0; a < nodes;) {
            int b = a + 1;
            while (b < nodes && m_kinds[b] != kNodeMove)
                ++b;
            EPath contour;
            contour.m_kinds.assign(m_kinds.begin() + a, m_kinds.begin() + b);
            contour.m_kinds[0] = kNodeMove;
            contour.m_points.assign(m_points.begin() + first[a], m_points.begin() + first[b]);
            contour.m_closed = 0;  // decided by its own ends
            double added = 0.0;
            contour.AddOvercut(distance, &localFlag, &added);
            largest = std::max(largest, added);
            kinds.insert(kinds.end(), contour.m_kinds.begin(), contour.m_kinds.end());
            points.insert(points.end(), contour.m_points.begin(), contour.m_points.end());
            a = b;
        }
        m_kinds.swap(kinds);
        m_points.swap(points);
        m_closed = 0;
        if (flag)
            *flag = localFlag;
        if (result)
            *result = largest;
        RecalcBounds(1);
        return 0;
    }
    if (EndsMeet())
        m_closed = 1;
    const bool wasOpen = !m_closed;
    const double d0 = distance;
    if (m_closed)
        SlideStartClearOfFirstCorner(*this, d0);

    // The swings are built against the direction of travel and the path is
    // turned round afterwards, so that the knife's holder runs on past each
    // corner by the distance and swings round it: the blade, trailing the
    // holder by that distance, then pivots on the corner itself. A closed
    // outline is cut turned round (below); an open path is turned back.
    // (Built along the direction of travel, the holder would stop short of
    // each corner and the blade would round it off.)
    if (wasOpen)
        Reverse();
    int p = 1;
    for (int i = 1; i + 1 < static_cast<int>(m_kinds.size()); ++i) {
        const int kind = m_kinds[i];
        const int step = NodePointCount(kind);
        CPoint a, b, c;
        double turn = 0.0;
        if (!IsSharpCorner(i, p, &a, &b, &c, &turn)) {
            p += step;
            continue;
        }
        const int endIndex = p + step - 1;
        double d = d0;
        bool loop = true;
        switch (kind) {
        case kNodeLine:
        case kNodeBezier: {
            const double l = SCalcul::DistanceD(a.x, a.y, b.x, b.y);
            if (l < d0) {
                if (l - 10.0 <= 5.0)
                    loop = false;
                else
                    d = l - 10.0;
            }
            if (loop) {
                CPoint e = b;
                SCalcul::ExtendSegment(a.x, a.y, &e, -d);
                m_points[endIndex] = e;
            }
            break;
        }
        case kNodeArc: {
            CPoint e = m_points[p + 2];
            if (SCalcul::PointAlongArc(m_points[p - 1].x, m_points[p - 1].y, m_points[p].x, m_points[p].y, &e,
                                       m_points[p + 1].x, d0))
                m_points[p + 2] = e;
            else
                loop = false;  // the arc is shorter than the loop's radius
            break;
        }
        case kNodeQuadratic: {
            CPoint e = b;
            SCalcul::ExtendSegment(m_points[p].x, m_points[p].y, &e, -d0);
            m_points[endIndex] = e;
            break;
        }
        default:
            loop = false;
            break;
        }
        if (!loop) {
            p += step;
            continue;
        }
        CPoint f = b;
        SCalcul::ExtendSegment(c.x, c.y, &f, d);
        const int direction = SCalcul::TurnDirection(a.x, a.y, b.x, b.y, c.x, c.y) < 0 ? 1 : 0;
        m_kinds.insert(m_kinds.begin() + i + 1, {kNodeArc, kNodeLine});
        m_points.insert(m_points.begin() + p + step, {b, CPoint(direction, 0), f, b});
        p += step + 4;
        i += 2;
    }
    if (wasOpen)
        Reverse();

    if (m_closed) {
        Reverse();
        CPoint a, b, c;
        double turn = 0.0;
        const bool sharp = IsSharpCorner(0, 0, &a, &b, &c, &turn);
        if (sharp || localFlag == 0) {
            CPoint e = b;
            SCalcul::ExtendSegment(a.x, a.y, &e, d0);
            m_kinds.push_back(kNodeLine);
            m_points.push_back(e);
            CPoint f = b;
            SCalcul::ExtendSegment(c.x, c.y, &f, d0 / 1.5);
            m_kinds[0] = kNodeLine;
            m_kinds.insert(m_kinds.begin(), kNodeMove);
            m_points.insert(m_points.begin(), f);
            localFlag = sharp ? 0 : 1;
        } else {
            CPoint e = b;
            SCalcul::ExtendSegment(a.x, a.y, &e, d0 + 30.0);
            m_kinds.push_back(kNodeLine);
            m_points.push_back(e);
            if (m_kinds[1] == kNodeLine) {
                CPoint first = m_points[0];
                const CPoint second = m_points[1];
                // Towards the second point: shorten the segment second-first
                // from the second point's side.
                if (SCalcul::ExtendSegment(second.x, second.y, &first, -(d0 - 30.0)))
                    m_points[0] = first;
                else
                    m_points[0] = second;
            } else if (result) {
                *result = d0;
            }
            localFlag = 1;
        }
        m_closed = 0;
    }

    if (wasOpen && m_kinds.back() != kNodeLine && m_kinds.back() != kNodeMove && m_points.size() >= 2) {
        // An open path ending on an arc or a curve runs on along the tangent
        // at its end, so that the trailing blade reaches the end.
        const CPoint towards = ArrivingAtEnd(*this);
        CPoint end = m_points.back();
        if (towards != end && SCalcul::ExtendSegment(towards.x, towards.y, &end, d0)) {
            m_kinds.push_back(kNodeLine);
            m_points.push_back(end);
        }
    } else if (wasOpen && m_kinds.back() == kNodeLine && m_points.size() >= 2) {
        const CPoint prev = m_points[m_points.size() - 2];
        CPoint end = m_points.back();
        SCalcul::ExtendSegment(prev.x, prev.y, &end, d0);
        m_points.back() = end;
        if (m_points.size() == 2 && std::abs(m_points[0].y - m_points[1].y) < 20) {
            CPoint first = m_points[0];
            SCalcul::ExtendSegment(m_points[1].x, m_points[1].y, &first, -d0);
            m_points[0] = first;
        }
    }
    if (flag)
        *flag = localFlag;
    RecalcBounds(1);
    return 0;
}
