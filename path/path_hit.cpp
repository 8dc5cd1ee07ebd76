// EPath: the element hit tests, the node and segment hit tests of the node
// tools, the node selection and the trimming of ends at selected nodes.
// Every test runs in device pixels of the view the caller passes.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "elements/display_settings.h"
#include "elements/services.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"
#include "geometry/helpers.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "path/path_settings.h"


namespace {

CPoint Dev(ElemView* view, CPoint p)
{
    return view->DocToDev(p.x, p.y);
}

// Device rectangle of the path's bounds without the pen, normalised.
CRect DeviceBounds(EPath* path, ElemView* view)
{
    CRect b;
    path->GetBounds(&b, 0);
    CRect d = view->DocToDevRect(ElemLeft(b), ElemBottom(b), ElemRight(b), ElemTop(b));
    // Mapping to the device can swap edges, and the callers' width checks, InflateRect and
    // IntersectRect need them in order.
    d.NormalizeRect();
    return d;
}

// Nonzero-winding test of a closed polygon (the last point joins the first).
bool InsideWinding(const std::vector<CPoint>& poly, int x, int y)
{
    const size_t n = poly.size();
    if (n < 3)
        return false;
    long winding = 0;
    const double px = x + 0.5, py = y + 0.5;  // pixel centre, as a raster region sees it
    for (size_t i = 0; i < n; ++i) {
        const CPoint a = poly[i];
        const CPoint b = poly[(i + 1) % n];
        // The sign of cross tells on which side of the edge the point lies, so only edges to its
        // right are counted. For the square (0,0), (0,10), (10,10), (10,0) and pixel (5,5), the
        // edge at x = 0 is ignored and the one at x = 10 gives -1, hence inside.
        const double cross = (b.x - a.x) * (py - a.y) - (px - a.x) * (b.y - a.y);
        if (a.y <= py) {
            if (b.y > py && cross > 0)
                ++winding;
        } else {
            if (b.y <= py && cross < 0)
                --winding;
        }
    }
    // Loops turning the same way add up and stay inside, while opposite turns cancel to 0 and
    // leave a hole.
    return winding != 0;
}

// Node end points and first points: calls fn(node, firstPoint, endPoint) in
// node order; stops when fn returns true.
template <typename F>
void WalkNodes(const std::vector<int>& kinds, int pointCount, F&& fn)
{
    // Nodes own consecutive runs of points. For a move, a Bezier and a line, the runs are 0 to 0,
    // 1 to 3 and 4 to 4.
    int first = 0;
    for (int node = 0; node < static_cast<int>(kinds.size()); ++node) {
        const int used = NodePointCount(kinds[node]);
        const int span = used == 0 ? 1 : used;  // a node of unknown kind ends at its one point
        const int end = first + span - 1;
        // Stopping at the first node whose points would run past the array keeps the indices given
        // to fn valid.
        if (end >= pointCount)
            return;
        if (fn(node, first, end))
            return;
        first = end + 1;
    }
}

// The last node whose end point, on the device, passes test: its index and
// first point, or false when none does.
template <typename Test>
bool LastNodeWhere(ElemView* view, const std::vector<int>& kinds,
                   const std::vector<CPoint>& points, Test&& test, int* node, int* firstPoint)
{
    // WalkNodes only goes forward, so the spans are collected first and then searched from the
    // back.
    std::vector<std::pair<int, int>> spans;  // first, end per node
    spans.reserve(kinds.size());
    WalkNodes(kinds, static_cast<int>(points.size()), [&](int, int f, int e) {
        spans.emplace_back(f, e);
        return false;
    });
    // Where several end points pass, the highest node wins, such as the closing point of a contour
    // over its start. The outputs are written only on a match.
    for (int n = static_cast<int>(spans.size()) - 1; n >= 0; --n) {
        if (test(Dev(view, points[spans[n].second]))) {
            *node = n;
            *firstPoint = spans[n].first;
            return true;
        }
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Element hit tests

BOOL EPath::HitTest(ElemView* view, int x, int y, int ignored)
{
    if (!SElem::HitTest(view, x, y, ignored))
        return 0;
    // A fill makes the interior clickable except in wireframe. When this test fails, the outline
    // below still gets its chance.
    if (IsFilled() && !WireframeMode && ContainsPoint(view, x, y))
        return 1;
    std::vector<CPoint> poly;
    // idx and poly carry over between calls: each node reads its points from where the previous
    // one stopped and adds its outline to the same polygon.
    int idx = 0;
    const CRect noClip(0, 0, 0, 0);
    for (int kind : m_kinds)
        FlattenNodeForScreen(view, kind, idx, poly, noClip);
    if (poly.empty())
        return 0;
    // The outline uses a fixed distance of 3, not the pen-dependent tolerance of the segment
    // tests.
    return IsPointNearPolyline(x, y, poly.data(), static_cast<int>(poly.size()), 3) ? 1 : 0;
}

BOOL EPath::ContainsPoint(ElemView* view, int x, int y)
{
    if (!SElem::HitTest(view, x, y, 0))
        return 0;
    const CRect d = DeviceBounds(this, view);
    // At this size on the device the interior is not tested at all, so HitTest can then only
    // succeed on the outline.
    if (d.Width() >= 32000 || d.Height() >= 32000)
        return 0;
    std::vector<CPoint> poly;
    int idx = 0;
    const CRect noClip(0, 0, 0, 0);
    for (int kind : m_kinds)
        FlattenNodeForScreen(view, kind, idx, poly, noClip);
    return InsideWinding(poly, x, y) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Node and segment hit tests

int EPath::GetSegmentHitTolerance(ElemView* view)
{
    // The result is the user tolerance plus the pen width in pixels. With a tolerance of 4, a pen
    // of 300 and 100 units per pixel it is 4 + 3 = 7; in wireframe it stays 4.
    const int t = ToleranceMovePoint;
    if (WireframeMode)
        return t;
    double unitsPerPixel;
    if (auto* m = dynamic_cast<PathViewMetrics*>(view))
        unitsPerPixel = m->DocUnitsPerPixelX();
    else
        unitsPerPixel = view->DocUnitsPerPixel();
    // A zero or broken scale gives no pen allowance rather than a division by zero.
    int w = 1;
    if (unitsPerPixel > 0.0 && std::isfinite(unitsPerPixel)) {
        const double v = GetPenWidth() / unitsPerPixel;
        // Converting a double beyond the int range is undefined, so a huge quotient falls back to
        // 1.
        w = std::fabs(v) < 2147483647.0 ? static_cast<int>(v) : 1;
    }
    // Thin pens count as one pixel, so outside wireframe the result is at least t + 1.
    if (w <= 1)
        w = 1;
    return t + w;
}

BOOL EPath::FindNodeInRect(ElemView* view, CRect rect)
{
    rect.NormalizeRect();
    CRect area = DeviceBounds(this, view);
    // A horizontal or vertical line has bounds without area, which IntersectRect treats as empty;
    // the margin keeps such a path from being rejected.
    area.InflateRect(10, 10);
    CRect meet;
    if (!meet.IntersectRect(area, rect))
        return 0;
    const auto inside = [&](CPoint p) { return rect.PtInRect(p) != 0; };
    // On success m_curNode is the node and m_curPoint its first point, which for a Bezier is a
    // control point and not the end that was matched. Without a match both keep their old values.
    return LastNodeWhere(view, m_kinds, m_points, inside, &m_curNode, &m_curPoint) ? 1 : 0;
}

BOOL EPath::HitNode(ElemView* view, int x, int y, BYTE /*flag*/)
{
    if (!SElem::HitTest(view, x, y, 0))
        return 0;
    const int t = ToleranceMovePoint;
    // Half the tolerance, but at least 5: a setting of 16 gives 8, and 10 or less gives 5.
    const int tol = t > 10 ? t / 2 : 5;
    const auto hit = [&](CPoint p) { return SCalcul::PointsNear(x, y, p.x, p.y, tol) != 0; };
    return LastNodeWhere(view, m_kinds, m_points, hit, &m_curNode, &m_curPoint) ? 1 : 0;
}

// Finds the segment under the cursor and stores its node and first point in m_curNode and
// m_curPoint. Unlike the node tests, which prefer the last match, this returns the first one.
BOOL EPath::NodeOperation(ElemView* view, int x, int y, CRect clip)
{
    if (!SElem::HitTest(view, x, y, 0))
        return 0;
    clip.NormalizeRect();
    // A clip of zero width means no clipping. Only the Bezier case looks at the clip.
    const bool noClip = clip.left == clip.right;
    const int count = static_cast<int>(m_points.size());
    // The walk begins at node 1 and point 1 because each segment starts at the point before its
    // own, p - 1.
    int p = 1;
    for (int node = 1; node < static_cast<int>(m_kinds.size()); ++node) {
        const int kind = m_kinds[node];
        const int used = NodePointCount(kind);
        if (used == 0)
            continue;
        if (p + used > count)
            break;
        bool hit = false;
        switch (kind) {
        case kNodeLine: {
            const CPoint a = Dev(view, m_points[p - 1]);
            const CPoint b = Dev(view, m_points[p]);
            hit = IsPointNearSegment(x, y, a.x, a.y, b.x, b.y, GetSegmentHitTolerance(view)) != 0;
            break;
        }
        case kNodeBezier: {
            CPoint d[4];
            for (int i = 0; i < 4; ++i)
                d[i] = Dev(view, m_points[p - 1 + i]);
            // A Bezier curve stays within the hull of its four points, so when their box misses
            // the clip the curve test can be skipped.
            CRect a(d[0].x, d[0].y, d[1].x, d[1].y);
            a.NormalizeRect();
            CRect b(d[2].x, d[2].y, d[3].x, d[3].y);
            b.NormalizeRect();
            CRect box(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                      std::max(a.bottom, b.bottom));
            CRect meet;
            if (noClip || meet.IntersectRect(box, clip))
                hit = IsPointNearBezier(x, y, d, GetSegmentHitTolerance(view)) != 0;
            break;
        }
        case kNodeArc: {
            // An arc stores its centre, a point whose x holds the direction, and its end; the
            // start is the previous node's end.
            const CPoint s = m_points[p - 1], c = m_points[p], e = m_points[p + 2];
            std::vector<CPoint> arc;
            SCalcul::FlattenArc(c.x, c.y, s.x, s.y, e.x, e.y, m_points[p + 1].x, 50.0, arc);
            // The arc is flattened in document units, so its points must be mapped before being
            // compared with the device position.
            for (CPoint& q : arc)
                q = Dev(view, q);
            hit = IsPointNearPointArray(arc, x, y, GetSegmentHitTolerance(view)) != 0;
            break;
        }
        // Other kinds are never hit but still reach the step of p below, so later nodes read their
        // own points.
        default:
            break;
        }
        if (hit) {
            m_curNode = node;
            m_curPoint = p;
            return 1;
        }
        p += used;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Node selection

void EPath::SelectNodesInRect(ElemView* view, CRect rect, BOOL add)
{
    rect.NormalizeRect();
    if (!add) {
        m_selPoints.clear();
        m_selNodes.clear();
    }
    WalkNodes(m_kinds, static_cast<int>(m_points.size()), [&](int node, int f, int e) {
        // These are set for every node visited, inside the rectangle or not, and m_curPoint is
        // here the end point rather than the first.
        m_curNode = node;
        m_curPoint = e;
        (void)f;
        if (rect.PtInRect(Dev(view, m_points[e]))) {
            // When adding, a point already selected is skipped so that it is not listed twice.
            if (add && std::find(m_selPoints.begin(), m_selPoints.end(), e) != m_selPoints.end())
                return false;
            // The two lists grow together: entry s of one belongs to entry s of the other, which
            // TrimSelectedEnds relies on.
            m_selPoints.push_back(e);
            m_selNodes.push_back(node);
        }
        return false;
    });
}

namespace {

// A rectangle outline in device pixels; beyond the view's coordinate limit the
// sides are drawn as lines clamped to the limit.
void DrawRectSafe(CDC* dc, ElemView* view, int left, int top, int right, int bottom)
{
    double limit = view->DeviceCoordinateLimit();
    if (auto* m = dynamic_cast<PathViewMetrics*>(view))
        limit = m->CoordinateLimit();
    auto inside = [&](int v) { return std::fabs(static_cast<double>(v)) <= limit; };
    if (inside(left) && inside(top) && inside(right) && inside(bottom)) {
        dc->Rectangle(left, top, right, bottom);
        return;
    }
    // Capping the limit first keeps the conversion to int in range.
    const int lim = static_cast<int>(std::min(limit, 2147483647.0));
    auto clamp = [&](int v) { return std::clamp(v, -lim, lim); };
    const int l = clamp(left), t = clamp(top), r = clamp(right), b = clamp(bottom);
    dc->MoveTo(l, t);
    dc->LineTo(r, t);
    dc->LineTo(r, b);
    dc->LineTo(l, b);
    dc->LineTo(l, t);
}

}  // namespace

void EPath::DrawSelectedNodes(ElemView* view, CDC* dc)
{
    if (IsLocked())
        return;
    // A selection taken before nodes were removed no longer fits the arrays.
    if (m_selPoints.size() > m_points.size() || m_selNodes.size() > m_kinds.size()) {
        m_selPoints.clear();
        m_selNodes.clear();
        return;
    }
    if (dc == nullptr || view == nullptr)
        return;
    const int t = ToleranceMovePoint;
    // The square reaches three pixels further on each side than the area HitNodeHandle accepts: a
    // tolerance of 8 gives 7 here and 4 there.
    const int half = (t <= 3 ? 2 : t / 2) + 3;
    const int saved = dc->SaveDC();
    // With this mode, drawing the same squares a second time restores the pixels beneath, so a
    // repeated call erases the markers.
    dc->SetROP2(R2_NOTXORPEN);
    dc->SelectStockObject(HOLLOW_BRUSH);
    CPen pen(PS_SOLID, 2, RGB(128, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    const int last = static_cast<int>(m_points.size()) - 1;
    int ends = 0;
    for (int e : m_selPoints) {
        if (e < 0 || e > last)
            continue;
        // On a closed path the start and the closing point share one square:
        // of the two entries only the first draws, so XOR does not cancel it.
        if (m_closed && (e == 0 || e == last)) {
            ++ends;
            if (ends == 2) {
                ends = 0;
                continue;
            }
        }
        const CPoint d = Dev(view, m_points[static_cast<size_t>(e)]);
        DrawRectSafe(dc, view, d.x - half, d.y - half, d.x + half, d.y + half);
    }
    // The local pen must be out of the DC before it is destroyed at the end of the function.
    // RestoreDC then brings back the drawing mode and brush.
    dc->SelectObject(oldPen);
    dc->RestoreDC(saved);
}

BOOL EPath::HitNodeHandle(ElemView* view, int x, int y, int /*a*/)
{
    if (IsLocked())
        return 0;
    const int t = ToleranceMovePoint;
    const int h = t <= 3 ? 2 : t / 2;
    // The square is centred on the cursor and the nodes are tested against it. PtInRect leaves out
    // the right and bottom edges, so h = 2 covers x - 2 to x + 1.
    const CRect square(x - h, y - h, x + h, y + h);
    for (int e : m_selPoints) {
        // The selection may be older than the points, so indices that no longer exist are passed
        // over.
        if (e < 0 || e >= static_cast<int>(m_points.size()))
            continue;
        if (square.PtInRect(Dev(view, m_points[e])))
            return 1;
    }
    return 0;
}

void EPath::ClearNodeSelection()
{
    m_selPoints.clear();
    m_selNodes.clear();
}

BOOL EPath::HasSelectedNodes()
{
    // A locked path reports no selection even while its lists still hold entries.
    return !IsLocked() && !m_selPoints.empty() ? 1 : 0;
}

// Only the very first and last points of the whole path are moved, and only where the selected
// node is a move or a line. Other selected nodes keep their position but still cause a bounds
// update and repaint.
void EPath::TrimSelectedEnds(ElemView* view, double distanceInches)
{
    const int count = static_cast<int>(m_points.size());
    for (size_t s = 0; s < m_selPoints.size() && s < m_selNodes.size(); ++s) {
        CRect b0;
        GetBounds(&b0, 0);
        const int node = m_selNodes[s];
        const int e = m_selPoints[s];
        if (node >= 0 && node < static_cast<int>(m_kinds.size()) && count >= 2 &&
            (m_kinds[node] == kNodeMove || m_kinds[node] == kNodeLine)) {
            // The sign is turned because ExtendSegment is given a length to add: a distance of 0.5
            // becomes -5000.
            const double delta = -distanceInches * 10000.0;
            if (e == count - 1) {
                const CPoint from = m_points[count - 2];
                SCalcul::ExtendSegment(from.x, from.y, &m_points[count - 1], delta);
            } else if (e == 0) {
                const CPoint from = m_points[1];
                SCalcul::ExtendSegment(from.x, from.y, &m_points[0], delta);
            }
        }
        // The bounds must be renewed before b1 is read, or the repaint would miss the moved end.
        RecalcBounds(1);
        CRect b1;
        GetBounds(&b1, 1);
        if (view) {
            CRect u;
            // The repainted area joins the bounds before and after the change, so the old outline
            // is cleared as well as the new one drawn.
            u.left = std::min(ElemLeft(b0), ElemLeft(b1));
            u.right = std::max(ElemRight(b0), ElemRight(b1));
            const int bottom = std::min(ElemBottom(b0), ElemBottom(b1));
            const int top = std::max(ElemTop(b0), ElemTop(b1));
            CRect d = view->DocToDevRect(u.left, bottom, u.right, top);
            d.NormalizeRect();
            d.InflateRect(7, 7);
            view->InvalidateArea(&d, TRUE);
        }
    }
}
