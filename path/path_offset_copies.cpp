// EPath: offset copies of a simplified outline, sharp corners cut back by the
// offset engine, and a cubic's parallel copy.  The engine sits above the
// path library and is reached through PathBooleanEngine.

#include <memory>
#include <vector>

#include "elements/services.h"
#include "geometry/scalcul.h"
#include "geometry/settings.h"
#include "path/path.h"
#include "path/path_booleans.h"
#include "path/path_contours.h"

void EPath::BuildSimplifiedOffsets(double distance, std::vector<EPath*>* paths) const
{
    if (!paths || !m_closed || m_points.size() < 3)
        return;
    PathBooleanEngine* engine = GetPathBooleanEngine();
    if (!engine)
        return;
    // The offset is worked out on a copy 80000 units wide, whatever the
    // outline's size, and brought back afterwards.
    pathops::WideWorkingCopy wide;
    if (!wide.Take(*this))
        return;
    EPath& w = wide.path;
    const double D = distance * wide.k;
    w.ConvertToPolyline(1.0);
    w.RemoveShortSteps(55);
    w.InsertCornerPoints(D);
    const int top = w.FindMaxYPoint();
    if (top > 0 && w.IsPolyline())
        w.MoveStartToNode(top);
    std::vector<EPath*> got;
    if (!engine->OffsetPolylineContours(w, D, got) || got.empty()) {
        for (EPath* p : got)
            delete p;
        return;
    }
    for (EPath* p : *paths)
        delete p;
    paths->clear();
    for (EPath* p : got) {
        wide.Back(p);
        paths->push_back(p);
    }
}

void EPath::TrimSharpCorners()
{
    PathBooleanEngine* engine = GetPathBooleanEngine();
    if (!engine || m_points.size() < 3 || !pathops::IsWellFormed(m_kinds, m_points))
        return;
    // Contour by contour: the engine holds one outline, and no corner is
    // made where one contour ends and the next begins.
    const std::vector<int> first = pathops::NodeFirstPoints(m_kinds);
    std::vector<int> kinds;
    std::vector<CPoint> points;
    std::size_t node = 0;
    bool changed = false;
    while (node < m_kinds.size()) {
        std::size_t end = node + 1;
        while (end < m_kinds.size() && m_kinds[end] != kNodeMove)
            ++end;
        EPath contour;
        contour.m_kinds.assign(m_kinds.begin() + node, m_kinds.begin() + end);
        contour.m_kinds[0] = kNodeMove;
        contour.m_points.assign(m_points.begin() + first[node], m_points.begin() + first[end]);
        contour.m_closed = m_closed;
        if (contour.m_points.size() >= 3 && engine->TrimSharpCorners(contour, m_wantedOrientation))
            changed = true;
        kinds.insert(kinds.end(), contour.m_kinds.begin(), contour.m_kinds.end());
        points.insert(points.end(), contour.m_points.begin(), contour.m_points.end());
        node = end;
    }
    if (!changed)
        return;
    m_kinds = std::move(kinds);
    m_points = std::move(points);
    RecalcBounds(0);
}

void EPath::AddParallelBezier(ElemView* view)
{
    if (m_kinds.size() < 2 || m_points.size() < 4 || m_kinds[0] != kNodeMove || m_kinds[1] != kNodeBezier)
        return;
    const CPoint p0 = m_points[0], p1 = m_points[1], p2 = m_points[2], p3 = m_points[3];
    if (p0 == p3 && p0 == p1 && p0 == p2)
        return;
    constexpr double kGap = 500.0;
    const double side = GetOutsideAngle();
    // A point kGap away from `at`, square to the leg from `at` toward `to`,
    // turned by the side angle (the leg's own direction when it has none).
    auto square = [&](CPoint at, CPoint to, double turn) {
        CPoint q = to, out = at;
        if (q == at)
            return at;
        SCalcul::SetLengthFrom(at.x, at.y, &q, kGap);
        SCalcul::RotatePoint(&out, at.x, at.y, q.x, q.y, turn);
        return out;
    };
    // The first leg with a length from each end (a control point may sit on
    // its end).
    const CPoint afterStart = p1 != p0 ? p1 : (p2 != p0 ? p2 : p3);
    const CPoint beforeEnd = p2 != p3 ? p2 : (p1 != p3 ? p1 : p0);
    const CPoint start = square(p0, afterStart, side);
    const CPoint end = square(p3, beforeEnd, side + PI);
    // Each inner control point: the corner of the shifted control polygon.
    auto corner = [&](CPoint a, CPoint c, CPoint n, CPoint fallback) {
        CPoint at = fallback, opposite;
        if (!SCalcul::TryOffsetCornerPoint(a.x, a.y, c.x, c.y, n.x, n.y, &at, &opposite, side, kGap))
            return fallback;
        return at;
    };
    // Where the corner cannot be built (a leg of no length, legs along one
    // line), the control point moves with the nearer shifted end.
    const CPoint c1 = corner(p0, p1, p2, CPoint(p1.x + start.x - p0.x, p1.y + start.y - p0.y));
    const CPoint c2 = corner(p1, p2, p3, CPoint(p2.x + end.x - p3.x, p2.y + end.y - p3.y));

    auto copy = std::make_unique<EPath>();
    copy->CopyStyleFrom(this);
    copy->SetGeometry({kNodeMove, kNodeBezier}, {start, c1, c2, end});
    copy->m_closed = false;
    copy->RecalcBounds(1);
    pathops::AddToActiveDocument(std::move(copy), view);
}
