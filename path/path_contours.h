#pragma once
// Helpers of the path operations (not part of the element's interface):
// node spans, contour ranges of polylines and the rebuilding of polyline
// kinds.  Every operation works contour by contour: a move node starts a
// contour and no segment joins the end of one contour to the next.

#include <memory>
#include <vector>

#include "geometry/scalcul.h"
#include "path/path.h"

namespace pathops {

// Points the node list asks for; -1 when a kind is unknown.
inline long NeededPoints(const std::vector<int>& kinds)
{
    long total = 0;
    for (int k : kinds) {
        const int used = NodePointCount(k);
        if (used == 0)
            return -1;
        total += used;
    }
    return total;
}

// The node list and the point array agree and the first node owns one point.
inline bool IsWellFormed(const std::vector<int>& kinds, const std::vector<CPoint>& points)
{
    if (kinds.empty())
        return points.empty();
    if (NodePointCount(kinds[0]) != 1)
        return false;
    return NeededPoints(kinds) == static_cast<long>(points.size());
}

// First point index of every node (size kinds.size() + 1: the last entry is
// the point count).  Only for well-formed paths.
inline std::vector<int> NodeFirstPoints(const std::vector<int>& kinds)
{
    std::vector<int> first(kinds.size() + 1, 0);
    int p = 0;
    for (size_t i = 0; i < kinds.size(); ++i) {
        first[i] = p;
        p += NodePointCount(kinds[i]);
    }
    first[kinds.size()] = p;
    return first;
}

// One contour of a polyline: points [begin, end).
struct Range {
    int begin;
    int end;
    int size() const { return end - begin; }
};

// Contours of a polyline (one point per node): each starts at index 0 or at a
// move node.
inline std::vector<Range> PolylineContours(const std::vector<int>& kinds, int pointCount)
{
    std::vector<Range> out;
    const int n = std::min(static_cast<int>(kinds.size()), pointCount);
    int start = 0;
    for (int i = 1; i < n; ++i) {
        if (kinds[i] == kNodeMove) {
            out.push_back({start, i});
            start = i;
        }
    }
    if (n > 0)
        out.push_back({start, n});
    return out;
}

// Polyline kinds for the given contour sizes: a move at each contour start,
// lines after it.
inline std::vector<int> PolylineKinds(const std::vector<int>& contourSizes)
{
    std::vector<int> kinds;
    for (int size : contourSizes) {
        for (int i = 0; i < size; ++i)
            kinds.push_back(i == 0 ? kNodeMove : kNodeLine);
    }
    return kinds;
}

// The path's points split into contours (a polyline is assumed: one point
// per node).
inline std::vector<std::vector<CPoint>> SplitPolyline(const EPath& path)
{
    std::vector<std::vector<CPoint>> out;
    for (const Range& r : PolylineContours(path.m_kinds, static_cast<int>(path.m_points.size())))
        out.emplace_back(path.m_points.begin() + r.begin, path.m_points.begin() + r.end);
    return out;
}

// Stores contours back as a polyline.
inline void StorePolyline(EPath& path, const std::vector<std::vector<CPoint>>& contours)
{
    std::vector<int> sizes;
    std::vector<CPoint> points;
    for (const auto& c : contours) {
        sizes.push_back(static_cast<int>(c.size()));
        points.insert(points.end(), c.begin(), c.end());
    }
    path.m_kinds = PolylineKinds(sizes);
    path.m_points.swap(points);
}

// The outline flattened at the given divisor, split into contours.
inline std::vector<std::vector<CPoint>> FlattenContours(const EPath& path, double divisor)
{
    std::vector<CPoint> points;
    std::vector<int> starts;
    path.FlattenAll(points, &starts, divisor);
    std::vector<std::vector<CPoint>> out;
    if (points.empty())
        return out;
    if (starts.empty() || starts[0] != 0)
        starts.insert(starts.begin(), 0);
    for (size_t i = 0; i < starts.size(); ++i) {
        const int a = starts[i];
        const int b = i + 1 < starts.size() ? starts[i + 1] : static_cast<int>(points.size());
        if (b > a)
            out.emplace_back(points.begin() + a, points.begin() + b);
    }
    return out;
}

// Twice the signed area of a ring of points, closed back to its start:
// its sign tells which way the ring turns (0 for fewer than three points).
inline double TwiceSignedArea(const std::vector<CPoint>& ring)
{
    const size_t n = ring.size();
    if (n < 3)
        return 0.0;
    double twice = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const CPoint a = ring[i], b = ring[(i + 1) % n];
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return twice;
}

// The same for the path's first contour, flattened.
inline double FirstContourTwiceArea(const EPath& path)
{
    const auto contours = FlattenContours(path, 1.0);
    return contours.empty() ? 0.0 : TwiceSignedArea(contours.front());
}

// Walks the nodes as polylines and stops at the first node the points cannot
// hold: move(p) starts a contour, line(a, b) is a straight piece, chords(q)
// the points of a curve or arc flattened, q[0] being the piece's start
// (a curve by 20 points, a quadratic as its cubic, an arc by 10-unit chords).
template <class Move, class Line, class Chords>
void WalkFlattened(const std::vector<int>& kinds, const std::vector<CPoint>& P, Move&& move, Line&& line,
                   Chords&& chords)
{
    const int count = static_cast<int>(P.size());
    int k = 0;
    for (const int kind : kinds) {
        const int used = NodePointCount(kind);
        if (used == 0 || k + used > count || (kind != kNodeMove && k == 0)) break;
        switch (kind) {
        case kNodeMove:
            move(P[k]);
            break;
        case kNodeLine:
            line(P[k - 1], P[k]);
            break;
        case kNodeBezier:
        case kNodeQuadratic: {
            CPoint c[4];
            if (kind == kNodeBezier) {
                c[0] = P[k - 1], c[1] = P[k], c[2] = P[k + 1], c[3] = P[k + 2];
            } else {
                const CPoint a = P[k - 1], m = P[k], e = P[k + 1];
                c[0] = a;
                c[1] = CPoint(a.x + 2 * (m.x - a.x) / 3, a.y + 2 * (m.y - a.y) / 3);
                c[2] = CPoint(e.x + 2 * (m.x - e.x) / 3, e.y + 2 * (m.y - e.y) / 3);
                c[3] = e;
            }
            std::vector<CPoint> q(20);
            SCalcul::EvalBezierPoints(c, 4, q.data(), 20);
            chords(q);
            break;
        }
        case kNodeArc: {
            std::vector<CPoint> q;
            SCalcul::FlattenArc(P[k].x, P[k].y, P[k - 1].x, P[k - 1].y, P[k + 2].x, P[k + 2].y, P[k + 1].x, 10.0, q);
            chords(q);
            break;
        }
        default:
            break;
        }
        k += used;
    }
}

// An outline copied and scaled about its bounds' (left, bottom) to 80000
// units wide: the offset engine works on that size whatever the outline's.
// Back() brings a result to the outline's own size.
struct WideWorkingCopy {
    EPath path;
    double k = 1.0;
    int ox = 0, oy = 0;
    // False (and nothing scaled) when the outline has no width.
    bool Take(const EPath& source);
    void Back(EPath* p) const;
};

// Puts a new element into the active drawing, selected, and repaints where
// it stands; without a drawing the element is dropped.
void AddToActiveDocument(std::unique_ptr<EPath> element, ElemView* view);

}  // namespace pathops
