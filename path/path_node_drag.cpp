// EPath: the node tool's drag of the selected nodes (the segments touching
// them redrawn in XOR while they move), the selection helpers it reads, one
// segment's bounds, and the conversions of one segment that no tool calls.

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "elements/services.h"
#include "geometry/helpers.h"
#include "geometry/scalcul.h"
#include "path/arc_start.h"
#include "path/path.h"
#include "path/path_node_move.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"

// ---------------------------------------------------------------------------
// Conversions of the segment under a device point

int EPath::LineToBezierAt(ElemView* view, int x, int y)
{
    if (!view || !NodeOperation(view, x, y, CRect(0, 0, 0, 0)) || m_kinds[m_curNode] != kNodeLine)
        return 0;
    return CurveToBezierAt(view, x, y);
}

int EPath::BezierToLineAt(ElemView* view, int x, int y)
{
    if (!view || !NodeOperation(view, x, y, CRect(0, 0, 0, 0)) || m_kinds[m_curNode] != kNodeBezier)
        return 0;
    return CurveToLineAt(view, x, y);
}

int EPath::ArcToBezierAt(ElemView* view, int x, int y)
{
    if (!view || !NodeOperation(view, x, y, CRect(0, 0, 0, 0)) || m_kinds[m_curNode] != kNodeArc)
        return 0;
    // The same cubic the node tool's Ctrl+click fits to the arc.
    return CurveToBezierAt(view, x, y);
}

// ---------------------------------------------------------------------------
// Bounds of one segment

void EPath::GetNodeBounds(CRect* out, int node, int p) const
{
    if (!out) return;
    CRect r = GetNodeSegmentBounds(node, p, 0);
    r.NormalizeRect();
    *out = r;
}

// ---------------------------------------------------------------------------
// The node selection

int EPath::IsSelectedSegmentBefore(int k) const
{
    const int s = static_cast<int>(std::min(m_selNodes.size(), m_selPoints.size()));
    if (k < 0 || k > s - 1) return 0;
    const int previous = k == 0 ? s - 1 : k - 1;
    const int last = static_cast<int>(m_kinds.size()) - 1;
    if (m_selNodes[k] == m_selNodes[previous] + 1) return 1;
    return m_closed && m_selNodes[k] == 0 && m_selNodes[previous] == last ? 1 : 0;
}

int EPath::IsSelectedSegmentAfter(int k) const
{
    const int s = static_cast<int>(std::min(m_selNodes.size(), m_selPoints.size()));
    const int nodes = static_cast<int>(m_kinds.size());
    if (k < 0 || k + 1 >= s) return 0;
    const int n1 = m_selNodes[k], n2 = m_selNodes[k + 1];
    if (n1 < 0 || n1 >= nodes || n2 != n1 + 1 || n2 >= nodes) return 0;
    // The next entry ends the segment that starts at this entry's point:
    // its point lies one node further, by what that node consumes.
    const int kind = m_kinds[n2];
    if (kind < kNodeLine || kind > kNodeQuadratic) return 0;
    return m_selPoints[k + 1] - m_selPoints[k] == NodePointCount(kind) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Dragging the selected nodes

namespace {

// Whether the node list and the point array agree; the first point index of
// every node is given back.
bool NodeStarts(const EPath& path, std::vector<int>& first)
{
    first.assign(path.m_kinds.size(), 0);
    int k = 0;
    const int count = static_cast<int>(path.m_points.size());
    for (std::size_t n = 0; n < path.m_kinds.size(); ++n) {
        const int used = NodePointCount(path.m_kinds[n]);
        if (used == 0 || k + used > count) return false;
        if (n == 0 && path.m_kinds[n] != kNodeMove) return false;
        first[n] = k;
        k += used;
    }
    return !path.m_kinds.empty();
}

// The segments the selection touches, each drawn once (two XOR strokes of
// one segment would cancel): node -> with its handles.
std::map<int, bool> TouchedSegments(const EPath& path, const std::vector<int>& first)
{
    std::map<int, bool> draw;
    const int nodes = static_cast<int>(path.m_kinds.size());
    const int s = static_cast<int>(std::min(path.m_selNodes.size(), path.m_selPoints.size()));
    std::set<int> selected;
    for (int k = 0; k < s; ++k) selected.insert(path.m_selNodes[k]);
    for (int k = 0; k < s; ++k) {
        const int n = path.m_selNodes[k];
        if (n < 0 || n >= nodes) continue;
        draw[n] = true;  // node 0: its handles only
        if (n == 0 && path.m_closed && nodes > 1 && !draw.count(nodes - 1))
            draw[nodes - 1] = selected.count(nodes - 1) > 0;  // its end is the start
        int next = n + 1;
        if (next >= nodes) {
            // The outline closes: the first segment starts at the moved end.
            if (!path.m_closed || nodes < 2) continue;
            next = 1;
        }
        if (path.m_kinds[next] == kNodeMove) continue;
        if (!draw.count(next)) draw[next] = selected.count(next) > 0;
    }
    (void)first;
    return draw;
}

// A segment whose end moves and whose start stays is drawn from its end, so
// that a dashed pen's pattern starts at the dragged node, under the pointer,
// as it does on the segment that starts there.
void DrawTouched(EPath& path, ElemView* view, CDC* dc, const std::vector<int>& first)
{
    const std::set<int> moved(path.m_selPoints.begin(), path.m_selPoints.end());
    const int count = static_cast<int>(path.m_points.size());
    // The closing point of a closed outline moves with its start.
    auto movedPoint = [&](int p) {
        return moved.count(p) > 0 || (path.m_closed && count > 1 && p == count - 1 && moved.count(0) > 0);
    };
    for (const auto& [node, handles] : TouchedSegments(path, first)) {
        const int end = first[node] + NodePointCount(path.m_kinds[node]) - 1;
        const bool fromEnd = node > 0 && movedPoint(end) && !movedPoint(first[node] - 1);
        path.DrawNodeSegment(view, dc, node, first[node], R2_NOTXORPEN, handles ? 1 : 0, fromEnd);
    }
}

// An arc that meets a moved point: its centre at `centre` (the direction
// flag after it), and its other end, which stays.
struct JointArc {
    int centre;
    CPoint fixed;
    bool endsThere;  // the moved point is the arc's end (else its start)
};

// Refits the arcs meeting a point moved from `old` to `q`, and gives the
// point's place. Reading a file back pushes an arc's start onto the circle
// of its end, so each refit takes a whole-unit centre that leaves its fixed
// end alone; when there is none for q, the point gives way by a unit to the
// nearest place where every arc keeps (unless it may not).
CPoint KeepJoint(std::vector<CPoint>& P, const std::vector<JointArc>& arcs, CPoint old, CPoint q, bool mayGiveWay)
{
    if (arcs.empty())
        return q;
    std::vector<CPoint> fitted(2 * arcs.size());
    auto fit = [&](CPoint at) {
        bool kept = true;
        for (std::size_t i = 0; i < arcs.size(); ++i) {
            const JointArc& a = arcs[i];
            CPoint centre = P[a.centre], slot = P[a.centre + 1];
            CPoint start = a.endsThere ? a.fixed : at;
            const CPoint end = a.endsThere ? at : a.fixed;
            if (a.endsThere)
                RecomputeArcCenter(start, centre, slot, old, end);
            else
                RecomputeArcCenterAt(start, old, centre, slot, end);
            KeepRefittedArcOnReading(start, false, centre, slot.x, end);
            kept = kept && !PushArcStartOntoCircle(centre, end, start);
            fitted[2 * i] = centre;
            fitted[2 * i + 1] = slot;
        }
        return kept;
    };
    CPoint place = q;
    if (!fit(q) && mayGiveWay) {
        // The places up to two units away, nearest first.
        static const std::vector<CPoint> kAround = [] {
            std::vector<CPoint> around;
            for (int dx = -2; dx <= 2; ++dx)
                for (int dy = -2; dy <= 2; ++dy)
                    if (dx != 0 || dy != 0)
                        around.push_back(CPoint(dx, dy));
            std::stable_sort(around.begin(), around.end(), [](CPoint a, CPoint b) {
                return a.x * a.x + a.y * a.y < b.x * b.x + b.y * b.y;
            });
            return around;
        }();
        for (const CPoint d : kAround)
            if (fit(CPoint(q.x + d.x, q.y + d.y))) {
                place = CPoint(q.x + d.x, q.y + d.y);
                break;
            }
        if (place == q)
            fit(q);
    }
    for (std::size_t i = 0; i < arcs.size(); ++i) {
        P[arcs[i].centre] = fitted[2 * i];
        P[arcs[i].centre + 1] = fitted[2 * i + 1];
    }
    return place;
}

}  // namespace

void EPath::DrawNodeEdit(ElemView* view, int devDx, int devDy, CDC* dc, BOOL eraseOnly)
{
    if (!view || m_selPoints.empty() || m_selNodes.empty()) return;
    std::vector<int> first;
    if (!NodeStarts(*this, first)) return;
    const CPoint o0 = view->DevToDocPoint(0, 0), o1 = view->DevToDocPoint(devDx, devDy);
    const CPoint offset(o1.x - o0.x, o1.y - o0.y);

    if (dc) DrawTouched(*this, view, dc, first);
    if (eraseOnly) return;
    MoveSelectedNodesBy(*this, offset);
    if (dc) DrawTouched(*this, view, dc, first);
}

void MoveSelectedNodesBy(EPath& path, CPoint offset, bool settled)
{
    if (path.m_selPoints.empty() || path.m_selNodes.empty()) return;
    std::vector<int> first;
    if (!NodeStarts(path, first)) return;
    const std::vector<int>& m_selNodes = path.m_selNodes;
    const std::vector<int>& m_selPoints = path.m_selPoints;
    const std::vector<int>& m_kinds = path.m_kinds;
    const bool m_closed = path.m_closed != 0;
    auto IsSelectedSegmentBefore = [&path](int k) { return path.IsSelectedSegmentBefore(k); };
    auto IsSelectedSegmentAfter = [&path](int k) { return path.IsSelectedSegmentAfter(k); };
    const int s = static_cast<int>(std::min(m_selNodes.size(), m_selPoints.size()));
    const int nodes = static_cast<int>(m_kinds.size());
    const int count = static_cast<int>(path.m_points.size());
    std::vector<CPoint>& P = path.m_points;
    auto shift = [&](int i) { P[i].Offset(offset.x, offset.y); };
    for (int k = 0; k < s; ++k) {
        const int n = m_selNodes[k];
        if (n < 0 || n >= nodes) continue;
        const int kind = m_kinds[n];
        const int used = NodePointCount(kind);
        const int f = first[n];
        const int p = f + used - 1;  // the node's end point
        if (m_selPoints[k] != p || p >= count) continue;
        const bool lastSelected =
            std::find(m_selNodes.begin(), m_selNodes.end(), nodes - 1) != m_selNodes.end();
        if (m_closed && p == 0 && lastSelected) continue;  // moved with the last node
        const CPoint old = P[p];
        const CPoint q(old.x + offset.x, old.y + offset.y);
        const bool before = IsSelectedSegmentBefore(k) != 0;
        // The arcs refitted for the moved point: the node's own arc when only
        // its end moves, the closing arc of a closed outline whose start
        // moves, and an arc that starts at the moved point.
        std::vector<JointArc> arcs;
        bool mayGiveWay = settled;
        switch (kind) {
        case kNodeBezier:
        case kNodeQuadratic:
            // Both ends moving: the whole curve travels, controls included.
            if (before)
                for (int i = f; i < p; ++i) shift(i);
            break;
        case kNodeArc:
            if (before) {
                // The arc travels whole: its end may not give way.
                shift(f);
                mayGiveWay = false;
            } else {
                arcs.push_back({f, P[f - 1], true});
            }
            break;
        case kNodeMove:
        case kNodeLine:
            break;
        default:
            continue;
        }
        if (m_closed && p == 0 && count > 1 && nodes > 1) {
            const int fl = first[nodes - 1];
            if (m_kinds[nodes - 1] == kNodeArc && fl >= 1) arcs.push_back({fl, P[fl - 1], true});
        }
        if (!IsSelectedSegmentAfter(k)) {
            int next = n + 1, start = p;
            bool wraps = false;
            if (next >= nodes) {
                wraps = m_closed;
                next = 1, start = 0;
            }
            if ((n + 1 < nodes || wraps) && next < nodes && m_kinds[next] == kNodeArc && first[next] == start + 1)
                arcs.push_back({first[next], P[first[next] + 2], false});
        }
        P[p] = KeepJoint(P, arcs, old, q, mayGiveWay);
        // The closing point of a closed outline moves with the start.
        if (m_closed && n == nodes - 1) P[0] = P[p];
        // The start of a closed outline is also its last node's end.
        if (m_closed && p == 0 && count > 1 && nodes > 1) P[count - 1] = P[0];
    }

    path.RecalcBounds(0);
}
