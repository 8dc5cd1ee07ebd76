// EPath: trimming nodes from the ends, erasing one segment with the eraser,
// deleting the selected nodes and erasing the segments under a rectangle.
// Node spans always come from NodePointCount, so a quadratic node (two
// points) never shifts the nodes after it.

#include <algorithm>

#include "elements/services.h"
#include "geometry/helpers.h"
#include "geometry/scalcul.h"
#include "path/arc_start.h"
#include "path/path.h"
#include "path/path_contours.h"

namespace {

// Cuts pieces out of a path kept as two parallel arrays, node kinds and points, where a segment
// starts at the point just before its own points and ends at the last of them. EraseSegmentAt
// takes the node found by the hit test and lets EraseCurrentSegment trim an end or reopen a closed
// contour; a result of 1 means it must split the path itself. DeleteSelectedNodes rebuilds both
// arrays in one walk. EraseSegmentsInRect leaves the path as it is and hands out the surviving
// segments as new paths.
int Span(int kind)
{
    const int used = NodePointCount(kind);
    // A kind that reports no points counts as one, so an end index computed as first point + Span
    // - 1 never falls before the first point.
    return used == 0 ? 1 : used;
}

// Asks both arrays to give back the capacity left by removed nodes. The request is non-binding and
// may reallocate, so iterators into either array must not be kept across it.
void ReleaseSpare(EPath& path)
{
    path.m_kinds.shrink_to_fit();
    path.m_points.shrink_to_fit();
}

// Removes node 1 and makes its end point the path's first point.
void RemoveFirstSegment(EPath& path)
{
    // The limit of size - 1 leaves at least one point for the move. With a move, a curve of three
    // points and a line, the first three points go and the curve's end point becomes point 0.
    const int used = std::min(Span(path.m_kinds[1]), static_cast<int>(path.m_points.size()) - 1);
    path.m_kinds.erase(path.m_kinds.begin() + 1);
    if (used > 0)
        path.m_points.erase(path.m_points.begin(), path.m_points.begin() + used);
}

// Removes the last node with its points.
void RemoveLastNode(EPath& path)
{
    const int used = std::min(Span(path.m_kinds.back()), static_cast<int>(path.m_points.size()));
    path.m_kinds.pop_back();
    path.m_points.resize(path.m_points.size() - used);
}

}  // namespace

// ---------------------------------------------------------------------------
// Trimming

void EPath::TruncateToNode(int node)
{
    // Node 0 is a valid argument and leaves the first node alone; a negative one changes nothing.
    // The bounds are not recomputed here, unlike in DropLastNode.
    if (node < 0)
        return;
    while (static_cast<int>(m_kinds.size()) > node + 1)
        RemoveLastNode(*this);
    m_closed = 0;
    ReleaseSpare(*this);
}

void EPath::DropLeadingNodes(int count)
{
    // Each turn removes node 1, not node 0, so the leading move survives and slides along the
    // path. A count larger than the number of segments stops at a single node.
    for (int i = 0; i < count && m_kinds.size() >= 2; ++i)
        RemoveFirstSegment(*this);
    ReleaseSpare(*this);
    m_closed = 0;
}

void EPath::DropLastNode()
{
    if (m_kinds.size() > 1) {
        RemoveLastNode(*this);
        // The clean-up asked for with 1 also merges steps shorter than 4 units, so the node count
        // can fall by more than one.
        RecalcBounds(1);
        m_closed = 0;
    }
    ReleaseSpare(*this);
}

void EPath::DropFirstSegment()
{
    if (m_kinds.size() > 1) {
        RemoveFirstSegment(*this);
        RecalcBounds(1);
        m_closed = 0;
    }
    ReleaseSpare(*this);
}

// Rotates a closed contour so that it begins where the erased segment ended and finishes where
// that segment began. With corners P0 P1 P2 P3 P0, erasing node 2 (P1 to P2) gives P2 P3 P0 P1.
// Neither m_closed nor the bounds are updated here.
void EPath::OpenAtSegment(int node)
{
    if (!pathops::IsWellFormed(m_kinds, m_points))
        return;
    const int n = static_cast<int>(m_kinds.size());
    if (node < 1 || node >= n || m_kinds[node] == kNodeMove)
        return;
    // The contour [a, b) holding the node; the others stay where they are.
    int a = node;
    while (a > 0 && m_kinds[a] != kNodeMove)
        --a;
    int b = node + 1;
    while (b < n && m_kinds[b] != kNodeMove)
        ++b;
    // Entry i is the index of node i's first point. The entry one past the last node is used too,
    // when the contour or the segment ends the path.
    const std::vector<int> first = pathops::NodeFirstPoints(m_kinds);
    const int end = first[node + 1] - 1;  // end point of the erased segment
    std::vector<int> kinds(m_kinds.begin(), m_kinds.begin() + a);
    std::vector<CPoint> points(m_points.begin(), m_points.begin() + first[a]);
    kinds.push_back(kNodeMove);
    points.push_back(m_points[end]);
    kinds.insert(kinds.end(), m_kinds.begin() + node + 1, m_kinds.begin() + b);
    points.insert(points.end(), m_points.begin() + first[node + 1], m_points.begin() + first[b]);
    // The old move at a is left out: in a closed contour the nodes copied just before already end
    // at its point, so the nodes from a + 1 continue from there.
    kinds.insert(kinds.end(), m_kinds.begin() + a + 1, m_kinds.begin() + node);
    points.insert(points.end(), m_points.begin() + first[a + 1], m_points.begin() + first[node]);
    kinds.insert(kinds.end(), m_kinds.begin() + b, m_kinds.end());
    points.insert(points.end(), m_points.begin() + first[b], m_points.end());
    m_kinds.swap(kinds);
    m_points.swap(points);
}

// Returns 0 when the segment has been removed, and 1 when it lies inside an open path. In that
// second case nothing has changed and the caller has to split the path in two.
int EPath::EraseCurrentSegment()
{
    const int n = m_curNode;
    const int last = static_cast<int>(m_kinds.size()) - 1;
    if (n == last) {
        DropLastNode();
        return 0;
    }
    if (n == 1) {
        DropFirstSegment();
        return 0;
    }
    if (m_closed) {
        OpenAtSegment(n);
        return 0;
    }
    return 1;
}

CRect EPath::EraseSegmentAt(ElemView* view, int x, int y, CDC* dc, int closeGap, EPath* rest)
{
    CRect bounds;
    // Read before any change, so each exit returns the box the path had before the erasure.
    GetBounds(&bounds, 0);
    if (!pathops::IsWellFormed(m_kinds, m_points) || m_kinds.size() <= 2)
        return bounds;
    if (!HitNodeOrSegment(view, dc, x, y))
        return bounds;
    // Copied now because EraseCurrentSegment may rearrange the arrays, after which these indices
    // would no longer match.
    const int n = m_curNode, p = m_curPoint;
    const int end = p + Span(m_kinds[n]) - 1;  // the erased segment's end point
    // The piece after the segment: from its end point on, a move first.
    auto keepAfter = [&](EPath& path) {
        // The end point stays and becomes point 0, while the erased node itself is turned into the
        // move that owns it. For a move, line, curve, line with n = 2 and p = 2, end is 4 and two
        // points remain.
        path.m_points.erase(path.m_points.begin(), path.m_points.begin() + end);
        path.m_kinds.erase(path.m_kinds.begin(), path.m_kinds.begin() + n);
        path.m_kinds[0] = kNodeMove;
    };
    // The piece before the segment: up to its start point.
    auto keepBefore = [&](EPath& path) {
        path.m_kinds.resize(n);
        path.m_points.resize(p);
    };
    if (!closeGap) {
        if (EraseCurrentSegment() == 1) {
            m_closed = 0;
            if (rest) {
                // The copy must be made while this path is still whole, since keepAfter then
                // discards the leading part. Without a rest path that part is lost.
                rest->CopyFrom(this);
                keepBefore(*rest);
                rest->m_closed = 0;
                rest->RecalcBounds(1);
            }
            keepAfter(*this);
        } else {
            m_closed = 0;
        }
        RecalcBounds(1);
        return bounds;
    }
    // Saved first because DropLastNode and DropFirstSegment clear m_closed.
    const BOOL wasClosed = m_closed;
    if (EraseCurrentSegment() == 1) {
        EPath after;
        // Both halves come from the same whole path, so the copy precedes keepBefore. Join then
        // puts the second half back behind the first.
        after.CopyFrom(this);
        keepBefore(*this);
        RecalcBounds(1);
        keepAfter(after);
        if (m_kinds.size() > 1)
            Join(&after);
        m_closed = (wasClosed && m_kinds.size() >= 3) ? 1 : 0;
        return bounds;
    }
    // An open path that lost an end segment is simply shorter and has no gap to close.
    if (!wasClosed || m_kinds.empty() || m_points.empty())
        return bounds;
    const int nodes = static_cast<int>(m_kinds.size());
    switch (m_kinds.back()) {
    case kNodeLine:
        if (nodes < 4) {
            m_closed = 0;
        } else {
            // The last line is replaced by one to the first point, which merges the two ends of
            // the gap. P2 P3 P0 P1 becomes P2 P3 P0 P2, so a square turns into a triangle. With
            // fewer than four nodes too little would remain to close.
            DropLastNode();
            m_kinds.push_back(kNodeLine);
            m_points.push_back(m_points.front());
            m_closed = 1;
        }
        break;
    case kNodeBezier:
    case kNodeQuadratic:
        if (nodes >= 3) {
            // Only the end point moves; the control points keep their places.
            m_points.back() = m_points.front();
            m_closed = 1;
        } else {
            m_closed = 0;
        }
        break;
    case kNodeArc: {
        if (nodes < 3) {
            m_closed = 0;
            break;
        }
        // An arc owns three points: centre, a slot whose x holds the direction, and end. Its start
        // is therefore at f - 1.
        const int f = static_cast<int>(m_points.size()) - 3;
        CPoint centre = m_points[f], slot = m_points[f + 1];
        RecomputeArcCenter(m_points[f - 1], centre, slot, m_points[f + 2], m_points.front());
        // The start may give way by a unit when it ends a line (f - 1 is
        // then not the first point, which closes the outline).
        const bool afterLine = m_kinds.size() >= 3 && m_kinds[m_kinds.size() - 2] == kNodeLine;
        KeepRefittedArcOnReading(m_points[f - 1], afterLine, centre, slot.x, m_points.front());
        m_points[f] = centre;
        m_points[f + 1] = slot;
        // The end is overwritten last because the old end is an input to the refit above.
        m_points.back() = m_points.front();
        m_closed = 1;
        break;
    }
    default:
        return bounds;
    }
    // m_closed has to be settled by now, as RecalcBounds reads it to find the neighbour of a
    // topmost point at the end of the path.
    RecalcBounds(1);
    return bounds;
}

// ---------------------------------------------------------------------------
// Deleting the selected nodes

void EPath::DeleteSelectedNodes(ElemView* /*view*/)
{
    if (!pathops::IsWellFormed(m_kinds, m_points)) {
        m_selNodes.clear();
        m_selPoints.clear();
        return;
    }
    // One look-up per node, whatever the size of the selection.
    std::vector<char> marked(m_kinds.size(), 0);
    for (int node : m_selNodes)
        if (node >= 0 && node < static_cast<int>(marked.size()))
            marked[node] = 1;
    auto selected = [&](int node) { return marked[node] != 0; };
    std::vector<int> kinds;
    std::vector<CPoint> points;
    bool started = false;
    bool keptPrevious = false;
    // These name the first node of the current deleted run and its first point. That node's shape
    // is used for the segment that bridges the run.
    int runNode = 0, runPoint = 0;
    int k = 0;
    const int nodes = static_cast<int>(m_kinds.size());
    for (int i = 0; i < nodes; ++i) {
        const int kind = m_kinds[i];
        const int used = NodePointCount(kind);
        if (selected(i)) {
            // A deleted move joins the next kept node to what came before by
            // a straight line: the run starts at the move itself.
            if (keptPrevious || kind == kNodeMove) {
                runNode = i;
                runPoint = k;
            }
            keptPrevious = false;
            // Deleted nodes still advance k, which always indexes the input points and not the new
            // ones.
            k += used;
            continue;
        }
        if (kind == kNodeMove) {
            started = true;
            kinds.push_back(kNodeMove);
            points.push_back(m_points[k]);
            runNode = i;
            runPoint = k;
            keptPrevious = true;
            k += 1;
            continue;
        }
        const int e = k + used - 1;
        // The path's first move was deleted, so the first kept node becomes the move at its own
        // end point and loses its curve points. Deleting P0 from P0 P1 P2 leaves P1 P2.
        if (!started) {
            started = true;
            kinds.push_back(kNodeMove);
            points.push_back(m_points[e]);
        } else if (keptPrevious) {
            kinds.push_back(kind);
            points.insert(points.end(), m_points.begin() + k, m_points.begin() + k + used);
        } else {
            // The bridge leaves the last kept point the way the first deleted segment did, but
            // ends at this node's end point. If a curve c1 c2 P1 is deleted before a line to P2,
            // the result is a curve c1 c2 P2.
            const int shape = m_kinds[runNode];
            const int b = runPoint;
            switch (shape) {
            case kNodeBezier:
                kinds.push_back(kNodeBezier);
                points.push_back(m_points[b]);
                points.push_back(m_points[b + 1]);
                points.push_back(m_points[e]);
                break;
            case kNodeQuadratic:
                kinds.push_back(kNodeQuadratic);
                points.push_back(m_points[b]);
                points.push_back(m_points[e]);
                break;
            case kNodeArc: {
                CPoint centre = m_points[b], slot(m_points[b + 1].x, 0);
                RecomputeArcCenter(m_points[b - 1], centre, slot, m_points[b + 2], m_points[e]);
                // The start (the end of what was kept before) may give way
                // by a unit when it ends a line.
                const bool afterLine = !kinds.empty() && kinds.back() == kNodeLine && !points.empty() &&
                                       points.back() == m_points[b - 1];
                CPoint from = m_points[b - 1];
                KeepRefittedArcOnReading(from, afterLine, centre, slot.x, m_points[e]);
                if (afterLine)
                    points.back() = from;
                kinds.push_back(kNodeArc);
                points.push_back(centre);
                points.push_back(CPoint(slot.x, 0));
                points.push_back(m_points[e]);
                break;
            }
            default:
                kinds.push_back(kNodeLine);
                points.push_back(m_points[e]);
                break;
            }
        }
        if (keptPrevious) {
            runNode = i;
            runPoint = k;
        }
        keptPrevious = true;
        k += used;
    }
    if (m_closed) {
        // Only an edge and its way back are left, P0 P1 P0, so the return line is dropped and the
        // path becomes open.
        if (kinds.size() == 3 && kinds[1] == kNodeLine && kinds[2] == kNodeLine && points.back() == points.front()) {
            m_closed = 0;
            kinds.pop_back();
            points.pop_back();
        }
        // Deleting an end of a closed path breaks its closing point. For P0 P1 P2 P3 P0 without
        // nodes 0 and 4, P1 P2 P3 is left and a line back to P1 is added.
        if (m_closed && !points.empty() && points.back() != points.front()) {
            if (points.size() > 2) {
                kinds.push_back(kNodeLine);
                points.push_back(points.front());
            } else if (points.size() == 2) {
                if (kinds[1] == kNodeLine) {
                    m_closed = 0;
                } else {
                    kinds.push_back(kNodeLine);
                    points.push_back(points.front());
                }
            } else {
                m_closed = 0;
            }
        }
    }
    m_kinds.swap(kinds);
    m_points.swap(points);
    // The selection holds indices into the old arrays, so it cannot outlive the swap.
    m_selPoints.clear();
    m_selNodes.clear();
    // If nothing was kept the arrays are empty, and RecalcBounds then sets m_erased.
    RecalcBounds(1);
}

// ---------------------------------------------------------------------------
// Erasing under a rectangle

int EPath::EraseSegmentsInRect(SElemList& list, CRect rect)
{
    list.clear();
    CRect b;
    GetBounds(&b, 0);
    CRect nb = b;
    nb.NormalizeRect();
    CRect r = rect;
    r.NormalizeRect();
    // Inclusive box test: a path of one line along an edge has an empty box.
    if (nb.right < r.left || nb.left > r.right || nb.bottom < r.top || nb.top > r.bottom)
        return 0;
    if (!pathops::IsWellFormed(m_kinds, m_points))
        return 0;
    // Half-open test: the left and top edges count as inside, the right and bottom ones do not.
    auto inside = [&](CPoint p) { return p.x >= rect.left && p.x < rect.right && p.y >= rect.top && p.y < rect.bottom; };
    int found = 0;
    int k = 0;
    for (size_t i = 0; i < m_kinds.size(); ++i) {
        const int kind = m_kinds[i];
        const int used = NodePointCount(kind);
        if (kind == kNodeMove) {
            if (inside(m_points[k]))
                ++found;
            k += 1;
            continue;
        }
        const int e = k + used - 1;
        const CPoint start = m_points[k - 1];
        if (inside(m_points[e])) {
            // A segment goes if either of its ends is inside; one that merely crosses the
            // rectangle stays. With nodes at x = 0, 10, 20, 30 and a rectangle covering 8 to 12,
            // only the piece from 20 to 30 is kept.
            ++found;
        } else if (!inside(start)) {
            auto* piece = new EPath();
            std::vector<int> kinds{kNodeMove, kind};
            std::vector<CPoint> pts{start};
            pts.insert(pts.end(), m_points.begin() + k, m_points.begin() + k + used);
            piece->SetGeometry(kinds, pts);
            piece->CopyStyleFrom(this);
            piece->m_closed = 0;
            piece->RecalcBounds(1);
            list.push_back(piece);
        }
        k += used;
    }
    if (found > 0)
        return 1;
    // No node was hit, so the pieces built along the way are freed here before the list forgets
    // them.
    for (SElem* e : list)
        delete e;
    list.clear();
    return 0;
}
