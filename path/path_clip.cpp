// Clipping a polyline to a rectangle.

#include <algorithm>
#include <memory>

#include "geometry/scalcul.h"
#include "path/path.h"
#include "path/path_contours.h"

namespace {

// Cuts a polyline to a rectangle and appends each stretch inside it to a list as a separate open
// path. The clipper walks each contour point by point, growing the current piece while points lie
// inside and handing it over when the outline leaves or the contour ends. Box answers the inside
// and near tests, and EdgeCrossings supplies the points where a segment meets the border.
struct Box {
    int left, bottom, right, top;  // bottom <= top
    bool Contains(CPoint p) const { return p.x >= left && p.x <= right && p.y >= bottom && p.y <= top; }
    // Whether the segment's bounding box meets the rectangle, borders
    // included: a horizontal or vertical segment has a box too.
    bool MeetsBoxOf(CPoint a, CPoint b) const
    {
        return std::max(a.x, b.x) >= left && std::min(a.x, b.x) <= right && std::max(a.y, b.y) >= bottom &&
               std::min(a.y, b.y) <= top;
    }
};

// The crossings of a-b with the edges in their fixed order (top, right,
// bottom, left); single crossing points only, a point met twice (a corner)
// once.
std::vector<CPoint> EdgeCrossings(const Box& r, CPoint a, CPoint b)
{
    const CPoint edges[4][2] = {{{r.left, r.top}, {r.right, r.top}},
                                {{r.right, r.top}, {r.right, r.bottom}},
                                {{r.right, r.bottom}, {r.left, r.bottom}},
                                {{r.left, r.bottom}, {r.left, r.top}}};
    std::vector<CPoint> out;
    for (const auto& e : edges) {
        CPoint q;
        if (SCalcul::IntersectSegmentsInt(a.x, a.y, b.x, b.y, e[0].x, e[0].y, e[1].x, e[1].y, &q) != 1)
            continue;
        if (std::find(out.begin(), out.end(), q) == out.end())
            out.push_back(q);
    }
    return out;
}

}  // namespace

void EPath::ClipPolylineToRect(CRect rect, SElemList& pieces)
{
    if (!pathops::IsWellFormed(m_kinds, m_points))
        return;
    // Node 0 is already known to own one point; with only moves and lines after it, node and point
    // indexes coincide, which the walk below relies on.
    for (size_t i = 1; i < m_kinds.size(); ++i)
        if (m_kinds[i] != kNodeLine && m_kinds[i] != kNodeMove)
            return;
    const Box r{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
                std::max(rect.top, rect.bottom)};

    std::vector<CPoint> piece;
    auto handOver = [&] {
        // A lone point makes no path and is dropped; the clear below runs either way, so the next
        // piece starts empty.
        if (piece.size() > 1) {
            EPath work;
            std::vector<int> kinds(piece.size(), kNodeLine);
            kinds[0] = kNodeMove;
            work.SetGeometry(kinds, piece);
            work.m_closed = 0;
            work.RecalcBounds(1);
            // The local work path dies with this block, so the list receives a clone.
            pieces.push_back(work.Clone());
        }
        piece.clear();
    };
    auto firstCrossing = [&](CPoint a, CPoint b, CPoint fallback) {
        const std::vector<CPoint> c = EdgeCrossings(r, a, b);
        return c.empty() ? fallback : c.front();
    };

    for (const pathops::Range& contour : pathops::PolylineContours(m_kinds, static_cast<int>(m_points.size()))) {
        for (int i = contour.begin; i < contour.end; ++i) {
            const CPoint p = m_points[i];
            const bool first = i == contour.begin;
            const bool open = !piece.empty();
            if (r.Contains(p)) {
                if (!open && !first) {
                    const CPoint entry = firstCrossing(m_points[i - 1], p, p);
                    piece.push_back(entry);
                    // When p lies on the border the crossing is p itself, and adding it again
                    // would double the point.
                    if (entry != p)
                        piece.push_back(p);
                } else {
                    piece.push_back(p);
                }
            } else if (open) {
                piece.push_back(firstCrossing(m_points[i - 1], p, p));
                handOver();
            } else if (!first && r.MeetsBoxOf(m_points[i - 1], p)) {
                // Both ends outside: the segment may pass through.
                piece = EdgeCrossings(r, m_points[i - 1], p);
                // Crossings come in edge order: in a box from 0 to 100, a segment from (-50, 50)
                // to (150, 50) gives (100, 50), then (0, 50). A touched corner gives one point,
                // which is dropped.
                handOver();
            }
        }
        // Ending the piece here keeps it from running on into the next contour.
        handOver();
    }
}
