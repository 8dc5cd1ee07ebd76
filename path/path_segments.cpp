// EPath: segment hit test, segment bounds, node and segment drags with their
// XOR previews, and the end-point tests of the snapping services.
// A segment is named by its node index and the index of the node's first
// point; interactive tests run in device pixels of the view passed in.

#include <algorithm>
#include <cmath>
#include <memory>

#include "elements/display_settings.h"
#include "elements/services.h"
#include "geometry/helpers.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "path/path_contours.h"
#include "path/path_draw.h"
#include "path/path_last_segment.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"

namespace {

CPoint Dev(ElemView* view, CPoint p) { return view->DocToDev(p.x, p.y); }

// The cubic control points of a quadratic from p0 over q to p2.
void QuadraticAsCubic(CPoint p0, CPoint q, CPoint p2, CPoint& c1, CPoint& c2)
{
    // The offsets are cut towards zero, not the sums. From (0, 0) over (30, 60) to (90, 0) the
    // controls become (20, 40) and (50, 40).
    c1 = CPoint(p0.x + static_cast<int>(2.0 * (q.x - p0.x) / 3.0), p0.y + static_cast<int>(2.0 * (q.y - p0.y) / 3.0));
    c2 = CPoint(p2.x + static_cast<int>(2.0 * (q.x - p2.x) / 3.0), p2.y + static_cast<int>(2.0 * (q.y - p2.y) / 3.0));
}

// The node's four curve points (start, two controls, end) for a cubic or a
// quadratic whose first point is f.
void CurvePoints(const std::vector<CPoint>& pts, int kind, int f, CPoint out[4])
{
    // A segment does not store its own start: that is the last point of the node before it, so f
    // must be at least 1.
    out[0] = pts[f - 1];
    if (kind == kNodeBezier) {
        out[1] = pts[f];
        out[2] = pts[f + 1];
        out[3] = pts[f + 2];
    } else {
        QuadraticAsCubic(pts[f - 1], pts[f], pts[f + 1], out[1], out[2]);
        out[3] = pts[f + 1];
    }
}

// The node's points lie within the array and the node starts after point 0.
bool SegmentInRange(const EPath& path, int node, int point)
{
    // Node 0 is refused because no point precedes it, and a kind without points because its extent
    // is unknown. An arc at point 5 uses 5 to 7 and so needs at least eight points.
    if (node < 1 || node >= static_cast<int>(path.m_kinds.size()))
        return false;
    const int used = NodePointCount(path.m_kinds[node]);
    return used > 0 && point > 0 && point + used - 1 < static_cast<int>(path.m_points.size());
}

// Takes plain minima and maxima, so both rectangles must have ordered edges. One without height,
// such as the bounds of a horizontal line, still widens the result.
CRect Union(const CRect& a, const CRect& b)
{
    return CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom));
}

// Measured after mapping to the view, so a limit compared with it means pixels at whatever zoom.
double DevDistance(ElemView* view, CPoint a, CPoint b)
{
    const CPoint da = Dev(view, a), db = Dev(view, b);
    return std::hypot(static_cast<double>(da.x - db.x), static_cast<double>(da.y - db.y));
}

}  // namespace

// ---------------------------------------------------------------------------
// Segment hit test and segment bounds

BOOL EPath::HitNodeOrSegment(ElemView* view, CDC* dc, int x, int y)
{
    if (!view || !HitTest(view, x, y, 0))
        return 0;
    const int nodes = static_cast<int>(m_kinds.size());
    const int count = static_cast<int>(m_points.size());
    int p = 1;
    // Throughout the loop p is the index of node i's first point and p - 1 the start of its
    // segment. Both begin at 1 because node 0 and its single point are the opening move.
    for (int i = 1; i < nodes; ++i) {
        const int kind = m_kinds[i];
        const int used = NodePointCount(kind);
        if (used == 0 || p + used - 1 >= count)
            return 0;  // unknown kind or too few points: nothing after it can be read
        bool hit = false;
        switch (kind) {
        case kNodeLine: {
            const CPoint a = Dev(view, m_points[p - 1]), b = Dev(view, m_points[p]);
            hit = IsPointNearSegment(x, y, a.x, a.y, b.x, b.y, 3) != 0;
            break;
        }
        case kNodeBezier:
        case kNodeQuadratic: {
            CPoint doc[4], dev[4];
            CurvePoints(m_points, kind, p, doc);
            for (int k = 0; k < 4; ++k)
                dev[k] = Dev(view, doc[k]);
            hit = IsPointNearBezier(x, y, dev, GetSegmentHitTolerance(view)) != 0;
            break;
        }
        // An arc owns three points: the centre at p, a slot whose x holds the turn direction, and
        // the end at p + 2. It is flattened in document units and only then mapped, and fewer than
        // two points make no segment to test.
        case kNodeArc: {
            const CPoint s = m_points[p - 1], c = m_points[p], e = m_points[p + 2];
            CPointArray flat;
            SCalcul::FlattenArc(c.x, c.y, s.x, s.y, e.x, e.y, m_points[p + 1].x, 50.0, flat);
            for (CPoint& q : flat)
                q = Dev(view, q);
            hit = flat.size() >= 2 && IsPointNearPointArray(flat, x, y, 3) != 0;
            break;
        }
        default:
            break;
        }
        if (hit) {
            // Set before drawing, so the current segment is known even when no DC is passed. With
            // R2_NOTXORPEN, drawing the same segment a second time takes the highlight away again.
            m_curNode = i;
            m_curPoint = p;
            if (dc)
                DrawNodeSegment(view, dc, i, p, R2_NOTXORPEN, 1);
            return 1;
        }
        p += used;
    }
    return 0;
}

// A segment that cannot be read yields the small rectangle (0, 0, 1, 1) instead of an error, so
// callers that need to know must check the range themselves.
CRect EPath::GetNodeSegmentBounds(int node, int point, int withPen) const
{
    CRect r(0, 0, 1, 1);
    if (m_kinds.size() > 1 && SegmentInRange(*this, node, point)) {
        const int kind = m_kinds[node];
        const std::vector<CPoint>& pts = m_points;
        switch (kind) {
        case kNodeLine:
            SCalcul::MakeRect(&r, pts[point - 1].x, pts[point - 1].y, pts[point].x, pts[point].y);
            break;
        case kNodeBezier:
        case kNodeQuadratic: {
            CPoint c[4];
            CurvePoints(pts, kind, point, c);
            SCalcul::GetBezierBounds(&r, c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y);
            break;
        }
        case kNodeArc:
            SCalcul::GetArcBounds(&r, pts[point].x, pts[point].y, pts[point - 1].x, pts[point - 1].y,
                                  pts[point + 2].x, pts[point + 2].y, pts[point + 1].x);
            break;
        default:
            break;
        }
    }
    if (withPen) {
        // The full pen width is added on each side, although a centred stroke reaches out only
        // half of it.
        const int w = const_cast<EPath*>(this)->GetPenWidth();
        r.InflateRect(w, w);
    }
    return r;
}

// ---------------------------------------------------------------------------
// Neighbouring nodes

int EPath::GetNodePointRange(int& node, int& point) const
{
    const int last = static_cast<int>(m_kinds.size()) - 1;
    if (node >= last) {
        node = 1;
        point = 1;
        return m_closed ? 1 : 0;
    }
    // A kind without points still advances by one.
    if (node >= 0)
        point += std::max(1, NodePointCount(m_kinds[node]));
    node += 1;
    return 1;
}

// The reverse step: from (3, 5) in a path of move, line, cubic, line it reaches the cubic at (2,
// 2). Before the first segment it wraps to the last node. On an open path it then returns 0, with
// point at the path's last point and not at that node's first.
int EPath::GetPreviousNode(int& node, int& point) const
{
    --node;
    --point;  // the previous node's end point
    if (node <= 0) {
        node = static_cast<int>(m_kinds.size()) - 1;
        point = static_cast<int>(m_points.size()) - 1;
        if (!m_closed)
            return 0;
    }
    // So far point is the node's end; going back by one less than its point count reaches its
    // first. For a cubic ending at 4 that is 2.
    if (node >= 0 && node < static_cast<int>(m_kinds.size()))
        point -= std::max(0, NodePointCount(m_kinds[node]) - 1);
    return 1;
}

// ---------------------------------------------------------------------------
// Node moves

void EPath::MoveCurrentNode(ElemView* view, int x, int y)
{
    const int i = m_curNode, f = m_curPoint;
    const int nodes = static_cast<int>(m_kinds.size());
    const int count = static_cast<int>(m_points.size());
    if (i < 0 || i >= nodes || f < 0 || f >= count)
        return;
    const int kind = m_kinds[i];
    const int used = NodePointCount(kind);
    if (used == 0 || f + used - 1 >= count)
        return;
    // Every kind but a move relates to the point before its own, which does not exist at index 0.
    if (kind != kNodeMove && f < 1)
        return;
    const CPoint target = view->DevToDocPoint(x, y);
    // The end as it was before the move; an arc that follows needs it to work out its new centre.
    CPoint old;
    switch (kind) {
    case kNodeMove:
    case kNodeLine:
        old = m_points[f];
        m_points[f] = target;
        break;
    // Only the end moves; the two control points stay where they are.
    case kNodeBezier:
        old = m_points[f + 2];
        m_points[f + 2] = target;
        break;
    case kNodeQuadratic:
        old = m_points[f + 1];
        m_points[f + 1] = target;
        break;
    case kNodeArc: {
        old = m_points[f + 2];
        CPoint centre = m_points[f], slot = m_points[f + 1];
        // Centre and slot are worked out while the old end is still stored. The end itself follows
        // only while it is more than two pixels from the arc's start, so the two do not fall
        // together.
        RecomputeArcCenter(m_points[f - 1], centre, slot, old, target);
        m_points[f] = centre;
        m_points[f + 1] = slot;
        if (DevDistance(view, m_points[f - 1], target) > 2.0)
            m_points[f + 2] = target;
        break;
    }
    default:
        return;
    }
    // Read back instead of taken from target, since an arc may have kept its old end.
    const CPoint moved = m_points[f + used - 1];
    if (!m_closed && i == nodes - 1)
        return;
    int n = i, q = f;
    // The next segment starts at q - 1. Usually that is the point just moved, but after the last
    // node of a closed path it is point 0. Only an arc needs new geometry; lines and curves simply
    // start from the new place.
    if (GetNodePointRange(n, q) && SegmentInRange(*this, n, q)) {
        if (m_kinds[n] == kNodeArc) {
            CPoint centre = m_points[q], slot = m_points[q + 1];
            RecomputeArcCenterAt(moved, old, centre, slot, m_points[q + 2]);
            m_points[q] = centre;
            m_points[q + 1] = slot;
        }
        m_points[q - 1] = moved;
    }
    // A closed path holds its start twice, as first and last point, and the two must stay equal.
    if (i == nodes - 1 && m_closed && !m_points.empty())
        m_points[0] = m_points.back();
}

// Applies the move, draws it in XOR and puts the path back, so a second call with the same
// position erases the first drawing.
void EPath::DragNodePreview(ElemView* view, CDC* dc, int x, int y)
{
    const std::vector<int> kinds = m_kinds;
    const std::vector<CPoint> points = m_points;
    MoveCurrentNode(view, x, y);
    DrawCurrentNodeSegments(view, dc, R2_NOTXORPEN);
    m_kinds = kinds;
    m_points = points;
}

void EPath::DragNode(ElemView* view, int x, int y)
{
    if (m_kinds.size() <= 1)
        return;
    // The neighbour is found before the move and used again after it, which holds because a move
    // changes coordinates but no kinds or counts. On an open path's last node it is the first
    // segment, which only enlarges the repainted area.
    int n = m_curNode, q = m_curPoint;
    GetNodePointRange(n, q);
    const CRect r1 = GetNodeSegmentBounds(m_curNode, m_curPoint, 1);
    const CRect r2 = GetNodeSegmentBounds(n, q, 1);
    // The bounds are taken on both sides of this call, so the repaint covers the place the
    // segments left as well as the one they reach.
    MoveCurrentNode(view, x, y);
    RecalcBounds(1);
    const CRect r3 = GetNodeSegmentBounds(m_curNode, m_curPoint, 1);
    const CRect r4 = GetNodeSegmentBounds(n, q, 1);
    const CRect area = Union(Union(r1, r2), Union(r3, r4));
    CRect dev = view->DocToDevRect(area.left, area.top, area.right, area.bottom);
    dev.NormalizeRect();
    dev.InflateRect(10, 10);
    view->InvalidateArea(&dev, 1);
}

// ---------------------------------------------------------------------------
// Segment drags

void EPath::DragCurrentSegment(ElemView* view, int x1, int y1, int x2, int y2)
{
    const int i = m_curNode, f = m_curPoint;
    if (!SegmentInRange(*this, i, f))
        return;
    const CPoint from = view->DevToDocPoint(x1, y1);
    const CPoint to = view->DevToDocPoint(x2, y2);
    const CPoint d(to.x - from.x, to.y - from.y);
    const int nodes = static_cast<int>(m_kinds.size());
    switch (m_kinds[i]) {
    case kNodeLine: {
        // Adjacent arcs are handled before the line moves, because their old shared end is read
        // from m_points. Shifting the line first would add the offset twice.
        int p = i, pq = f;
        const int hasPrev = GetPreviousNode(p, pq);
        if (hasPrev && SegmentInRange(*this, p, pq) && m_kinds[p] == kNodeArc && (m_closed || i > 1)) {
            CPoint centre = m_points[pq], slot = m_points[pq + 1];
            const CPoint end = m_points[pq + 2];
            RecomputeArcCenter(m_points[pq - 1], centre, slot, end, CPoint(end.x + d.x, end.y + d.y));
            m_points[pq] = centre;
            m_points[pq + 1] = slot;
        }
        int n = i, nq = f;
        const int hasNext = GetNodePointRange(n, nq);
        if (hasNext && SegmentInRange(*this, n, nq) && m_kinds[n] == kNodeArc && (m_closed || i != nodes - 1)) {
            CPoint centre = m_points[nq], slot = m_points[nq + 1];
            // This is the line's own end, or on a wrap point 0, which equals it in a closed path.
            const CPoint start = m_points[nq - 1];
            RecomputeArcCenterAt(CPoint(start.x + d.x, start.y + d.y), start, centre, slot, m_points[nq + 2]);
            m_points[nq] = centre;
            m_points[nq + 1] = slot;
        }
        m_points[f - 1].Offset(d.x, d.y);
        m_points[f].Offset(d.x, d.y);
        // Keeps first and last point equal. In a closed square from (0, 0) over (10, 0), dragging
        // the first side by (0, -5) moves points 0 and 1, and the last point then takes (0, -5)
        // too.
        if (m_closed) {
            if (i == 1)
                m_points.back() = m_points[0];
            if (i == nodes - 1)
                m_points[0] = m_points.back();
        }
        break;
    }
    case kNodeBezier: {
        // The control point nearer to where the drag began is moved; at equal distance it is the
        // first.
        const double d1 = SCalcul::DistanceD(from.x, from.y, m_points[f].x, m_points[f].y);
        const double d2 = SCalcul::DistanceD(from.x, from.y, m_points[f + 1].x, m_points[f + 1].y);
        m_points[d2 < d1 ? f + 1 : f].Offset(d.x, d.y);
        break;
    }
    case kNodeQuadratic:
        m_points[f].Offset(d.x, d.y);  // its one control point
        break;
    case kNodeArc: {
        CPoint centre = m_points[f], slot = m_points[f + 1];
        // Uses the pointer's position itself, not the distance dragged. If no arc fits, the old
        // one stays, and only the slot's x is taken over.
        if (FitArcThroughPoint(centre, slot, m_points[f - 1], to, m_points[f + 2])) {
            m_points[f] = centre;
            m_points[f + 1].x = slot.x;
        }
        break;
    }
    default:
        break;
    }
}

void EPath::DrawNodeDrag(ElemView* view, CDC* dc, int x1, int y1, int x2, int y2)
{
    // A preview on the real path: these copies put it back at the end, so a repeated call with the
    // same coordinates erases the drawing.
    const std::vector<int> kinds = m_kinds;
    const std::vector<CPoint> points = m_points;
    const int i = m_curNode, f = m_curPoint;
    DragCurrentSegment(view, x1, y1, x2, y2);
    const int last = static_cast<int>(m_kinds.size()) - 1;
    int p = i, pq = f;
    GetPreviousNode(p, pq);
    int n = i, nq = f;
    GetNodePointRange(n, nq);
    // Only a dragged line moves ends shared with its neighbours, so only then are they drawn. On
    // an open path p equal to last, or n equal to 1, means the search wrapped and there is no
    // neighbour on that side.
    const bool line = i >= 0 && i <= last && m_kinds[i] == kNodeLine;
    // Each neighbour from the end it shares with the dragged segment, which
    // follows the pointer: a dashed pen's pattern starts there.
    if (line && (p < last || m_closed) && SegmentInRange(*this, p, pq))
        DrawNodeSegment(view, dc, p, pq, R2_NOTXORPEN, 1, true);
    DrawNodeSegment(view, dc, i, f, R2_NOTXORPEN, 0);
    if (line && (n > 1 || m_closed) && SegmentInRange(*this, n, nq))
        DrawNodeSegment(view, dc, n, nq, R2_NOTXORPEN, 1);
    m_kinds = kinds;
    m_points = points;
}

void EPath::DrawCurrentNodeSegments(ElemView* view, CDC* dc, int rop)
{
    // The segment ending at the node from that end, as the one starting
    // there: a dashed pen's pattern starts at the dragged node.
    DrawNodeSegment(view, dc, m_curNode, m_curPoint, rop, 1, true);
    const int last = static_cast<int>(m_kinds.size()) - 1;
    // The last node of an open path has no segment leaving it; on a closed one the step wraps to
    // the first segment.
    if (m_closed || m_curNode != last) {
        int n = m_curNode, q = m_curPoint;
        if (GetNodePointRange(n, q) || m_closed)
            DrawNodeSegment(view, dc, n, q, rop, 0);
    }
}

void DrawLastSegment(EPath& path, ElemView* view, CDC* dc, int rop)
{
    if (path.m_kinds.empty())
        return;
    const int node = static_cast<int>(path.m_kinds.size()) - 1;
    // The last node's own points end the point array; a quadratic owns two.
    const int point = static_cast<int>(path.m_points.size()) - NodePointCount(path.m_kinds[node]);
    // Negative when the array holds fewer points than the last node needs.
    if (point < 0)
        return;
    // From the pointer's end: a dashed pen's band reaches the pointer.
    path.DrawNodeSegment(view, dc, node, point, rop, 1, true);
}

void EPath::DrawNodeSegment(ElemView* view, CDC* dc, int node, int point, int rop, int marker, bool fromEnd)
{
    if (!view || !dc || node < 0 || node >= static_cast<int>(m_kinds.size()))
        return;
    const int used = NodePointCount(m_kinds[node]);
    if (used == 0 || point < 0 || point + used - 1 >= static_cast<int>(m_points.size()))
        return;
    // WireframeMode and the pen members are changed for this one drawing and restored at the end.
    // The checks that return early stand above this point; a return added below it would leave the
    // changed values behind.
    const bool savedWireframe = WireframeMode;
    const int savedStyle = static_cast<int>(m_pen.lopnStyle);
    const int savedWidth = m_pen.lopnWidth.x;
    // Style 5 is PS_NULL, which draws no line of its own, so wireframe mode is on meanwhile.
    // Styles from 7 up are drawn as 1, PS_DASH.
    if (savedStyle == 5)
        WireframeMode = true;
    else if (savedStyle >= 7)
        m_pen.lopnStyle = 1;
    // Drawn in XOR it is feedback: one pixel wide as the other rubber bands,
    // however far the view is zoomed in and whatever the pen's width.
    if (rop != R2_COPYPEN)
        m_pen.lopnWidth.x = 0;
    const int savedRop = dc->GetROP2();
    SelectPenBrush(view, dc, 1);
    dc->SetROP2(rop);
    // A view that also implements PathViewMetrics supplies its own limit, which replaces the
    // general one.
    double limit = view->DeviceCoordinateLimit();
    if (auto* metrics = dynamic_cast<PathViewMetrics*>(view))
        limit = metrics->CoordinateLimit();
    std::vector<CPoint> pts;
    bool safe = false;
    // The list opens with the segment's start, which a move at point 0 does not have. A start at
    // or beyond the limit already selects the careful route below.
    if (point > 0) {
        const CPoint s = Dev(view, m_points[point - 1]);
        pts.push_back(s);
        if (std::abs(s.x) >= limit || std::abs(s.y) >= limit)
            safe = true;
    }
    if (marker)
        DrawNodeMarker(*this, view, dc, node, point);
    int idx = point;
    const CRect noClip(0, 0, 0, 0);
    // The empty rectangle stands for no clipping. A false result also leads to the careful route,
    // even when the start was within the limit.
    if (!FlattenNodeForScreen(view, m_kinds[node], idx, pts, noClip))
        safe = true;
    // Done after flattening, so the shape is the same and only the direction of drawing changes.
    if (fromEnd)
        std::reverse(pts.begin(), pts.end());
    // The careful route hands over the visible area along with the points, where the other passes
    // them all to GDI in one Polyline, which needs at least two.
    if (safe) {
        const CRect vis = view->VisibleDeviceArea();
        DrawPointArray(pts, dc, vis.left, vis.top, vis.right, vis.bottom);
    } else if (pts.size() >= 2) {
        dc->BeginPath();
        dc->Polyline(pts.data(), static_cast<int>(pts.size()));
        dc->EndPath();
        dc->StrokePath();
    }
    ReleasePenBrush(dc);
    dc->SetROP2(savedRop);
    m_pen.lopnStyle = savedStyle;
    m_pen.lopnWidth.x = savedWidth;
    WireframeMode = savedWireframe;
}

// ---------------------------------------------------------------------------
// Segment drop and end points

void EPath::DropNode(ElemView* view, int x1, int y1, int x2, int y2)
{
    const int n = m_curNode, p = m_curPoint;
    int prevN = n, prevP = p, nextN = n, nextP = p;
    const bool hasPrev = GetPreviousNode(prevN, prevP) != 0;
    const bool hasNext = GetNodePointRange(nextN, nextP) != 0;
    const bool line = n >= 0 && n < static_cast<int>(m_kinds.size()) && m_kinds[n] == kNodeLine;
    CRect area = GetNodeSegmentBounds(n, p, 1);
    // Curves and arcs keep their ends when dragged, so only a line can alter its neighbours. It
    // runs once before and once after the drag, to take in both of their shapes.
    auto neighbours = [&](CRect& a) {
        if (!line)
            return;
        if (hasPrev)
            a = Union(a, GetNodeSegmentBounds(prevN, prevP, 1));
        if (hasNext)
            a = Union(a, GetNodeSegmentBounds(nextN, nextP, 1));
    };
    neighbours(area);
    DragCurrentSegment(view, x1, y1, x2, y2);
    RecalcBounds(1);
    area = Union(area, GetNodeSegmentBounds(n, p, 1));
    neighbours(area);
    CRect dev = view->DocToDevRect(area.left, area.top, area.right, area.bottom);
    dev.NormalizeRect();
    dev.InflateRect(10, 10);
    view->InvalidateArea(&dev, 1);
}

// Here x and y are document coordinates, unlike in HitNodeOrSegment; both points are mapped, so
// the tolerance of 10 is in pixels.
BOOL EPath::IsNearStartPoint(ElemView* view, int x, int y)
{
    if (m_points.empty() || !view)
        return 0;
    const CPoint a = Dev(view, m_points.front()), b = view->DocToDev(x, y);
    return SCalcul::PointsNear(a.x, a.y, b.x, b.y, 10) ? 1 : 0;
}

BOOL EPath::IsNearEndPoint(ElemView* view, int x, int y)
{
    if (m_points.empty() || !view)
        return 0;
    const CPoint a = Dev(view, m_points.back()), b = view->DocToDev(x, y);
    return SCalcul::PointsNear(a.x, a.y, b.x, b.y, 10) ? 1 : 0;
}

BOOL EPath::StartPointInRect(ElemView* view, CRect rect)
{
    if (m_points.empty() || !view)
        return 0;
    // The rectangle is in device coordinates and may have been drawn in any direction. PtInRect
    // finds nothing in one with swapped edges, and it leaves out the right and bottom edges.
    rect.NormalizeRect();
    return rect.PtInRect(Dev(view, m_points.front())) ? 1 : 0;
}

// The same test on the last point, which in a closed path coincides with the first.
BOOL EPath::EndPointInRect(ElemView* view, CRect rect)
{
    if (m_points.empty() || !view)
        return 0;
    rect.NormalizeRect();
    return rect.PtInRect(Dev(view, m_points.back())) ? 1 : 0;
}
