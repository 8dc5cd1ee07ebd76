// EPath: the node tools' edits of the segment under a device point: snapping
// to a node or splitting there, a line into the arc through the point, and
// the conversions between lines, arcs and cubic curves.  The caller records
// the undo step first.

#include <cmath>

#include "elements/services.h"
#include "geometry/arc_tangents.h"
#include "geometry/bezgen.h"
#include "geometry/scalcul.h"
#include "path/arc_start.h"
#include "path/path.h"

namespace {

CPoint DeviceOf(ElemView* view, CPoint p) { return view->DocToDev(p.x, p.y); }

}  // namespace

int EPath::HitSegmentAndSplit(ElemView* view, int x, int y, CPoint* out, bool topmostHit)
{
    if (!view || m_points.empty())
        return 0;
    CRect b;
    GetBounds(&b, 0);
    CRect d = view->DocToDevRect(ElemLeft(b), ElemBottom(b), ElemRight(b), ElemTop(b));
    d.NormalizeRect();
    d.InflateRect(50, 50);
    if (!d.PtInRect(CPoint(x, y)))
        return 0;
    CPoint nearest = DeviceOf(view, m_points.front());
    double best = 1e300;
    const int count = static_cast<int>(m_points.size());
    int k = 0;
    for (std::size_t n = 0; n < m_kinds.size(); ++n) {
        const int used = NodePointCount(m_kinds[n]);
        if (used == 0 || k + used > count)
            break;
        k += used;
        if (n == 0)
            continue;  // the first point is never a snap target
        const CPoint q = DeviceOf(view, m_points[k - 1]);
        const double dist = std::hypot(static_cast<double>(q.x - x), static_cast<double>(q.y - y));
        if (dist < best) {
            best = dist;
            nearest = q;
        }
    }
    if (out)
        *out = nearest;
    if (best <= 10.0 || !topmostHit)
        return 1;
    const CPoint docPoint = view->DevToDocPoint(x, y);
    if (NodeOperation(view, x, y, CRect(0, 0, 0, 0)))
        SplitAtPoint(view, nullptr, docPoint.x, docPoint.y);
    if (out)
        *out = CPoint(x, y);
    return 1;
}

int EPath::MakeArcAtNode(ElemView* view, int x, int y)
{
    if (!view || !NodeOperation(view, x, y, CRect(0, 0, 0, 0)))
        return 0;
    const int p = m_curPoint;
    if (m_kinds[m_curNode] != kNodeLine || p < 1 || p >= static_cast<int>(m_points.size()))
        return 0;
    const CPoint E = m_points[p];
    CPoint S = m_points[p - 1];
    CPoint M = view->DevToDocPoint(x + 2, y + 2);
    CPoint C;
    if (!ArcCentreKeepingStart(S, M, E, C)) {
        S = m_points[p - 1];
        if (!SCalcul::NudgeForCircle(S.x, S.y, &M, E.x, E.y) || !ArcCentreKeepingStart(S, M, E, C))
            return 0;
    }
    // The start gives way by the unit the file would move it when it ends a
    // line or a curve, or opens an open path; the end of an arc (whose own
    // centre would then be off) and the closing point of a path stay.
    const int before = m_kinds[m_curNode - 1];
    if (before == kNodeArc || (before == kNodeMove && m_closed))
        S = m_points[p - 1];
    m_points[p - 1] = S;
    const int flag = SCalcul::IsClockwiseTurnInt(S.x, S.y, M.x, M.y, E.x, E.y) ? 1 : 0;
    m_kinds[m_curNode] = kNodeArc;
    m_points.insert(m_points.begin() + p, {C, CPoint(flag, 0)});
    RecalcBounds(1);
    return 1;
}

int EPath::CurveToBezierAt(ElemView* view, int x, int y)
{
    if (!view || !NodeOperation(view, x, y, CRect(0, 0, 0, 0)))
        return 0;
    const int p = m_curPoint;
    const int kind = m_kinds[m_curNode];
    if (kind == kNodeArc) {
        const CPoint S = m_points[p - 1], C = m_points[p], E = m_points[p + 2];
        const int flag = m_points[p + 1].x;
        CPoint T;
        if (!ArcCrossingOfChordBisector(S, C, E, flag, &T))
            return 0;
        CPointArray poly;
        SCalcul::FlattenArc(C.x, C.y, S.x, S.y, E.x, E.y, flag, 15.0, poly);
        if (poly.size() < 2)
            return 0;
        std::vector<CPoint> run(poly.begin(), poly.end());
        run.front() = S;
        run.back() = E;
        CPoint c1, c2;
        SBezGen gen;
        gen.FitSingleBezier(run, &c1, &c2);
        m_kinds[m_curNode] = kNodeBezier;
        m_points[p] = c1;
        m_points[p + 1] = c2;
        RecalcBounds(1);
        return 1;
    }
    if (kind == kNodeLine) {
        const CPoint S = m_points[p - 1], E = m_points[p];
        CPoint c1 = S, c2 = E;
        const double L = SCalcul::DistanceD(S.x, S.y, E.x, E.y);
        // On a segment shorter than 100 units the controls stay on the ends.
        if (L >= 100.0) {
            c1 = E;
            SCalcul::ExtendSegment(S.x, S.y, &c1, 100.0 - L);
            c2 = S;
            SCalcul::ExtendSegment(E.x, E.y, &c2, 100.0 - L);
        }
        m_points.insert(m_points.begin() + p, {c1, c2});
        m_kinds[m_curNode] = kNodeBezier;
        RecalcBounds(1);
        return 1;
    }
    return 0;
}

namespace {

int ToLine(EPath& path, ElemView* view, int x, int y, bool arcsOnly)
{
    if (!view || !path.NodeOperation(view, x, y, CRect(0, 0, 0, 0)))
        return 0;
    const int kind = path.m_kinds[path.m_curNode];
    if (kind != kNodeArc && (arcsOnly || kind != kNodeBezier))
        return 0;
    const int p = path.m_curPoint;
    path.m_kinds[path.m_curNode] = kNodeLine;
    path.m_points.erase(path.m_points.begin() + p, path.m_points.begin() + p + 2);
    path.RecalcBounds(1);
    return 1;
}

}  // namespace

int EPath::CurveToLineAt(ElemView* view, int x, int y) { return ToLine(*this, view, x, y, false); }

int EPath::ArcToLineAt(ElemView* view, int x, int y) { return ToLine(*this, view, x, y, true); }
