// EPath: arcs tangent to the path: rounded (or notched) corners of a closed
// polyline, the lead-in and lead-out quarter circles of a router cut, the
// outline's turning sense, and handles of joined curves put on one line.

#include <cmath>
#include <cstdlib>

#include "geometry/scalcul.h"
#include "path/path.h"
#include "path/path_contours.h"

namespace {

// The second point of the line (code, slope, intercept) through (x, y) at
// step d: along x for an oblique or horizontal line, along y for a vertical.
CPoint SecondPoint(int code, double slope, double intercept, CPoint at, int d)
{
    // Code 1 is oblique and 2 vertical; the default takes horizontal lines, and also 0, which
    // callers must rule out first.
    switch (code) {
    case 1:
        return CPoint(at.x + d, static_cast<int>(slope * (at.x + d) + intercept));
    case 2:
        return CPoint(at.x, at.y + d);
    default:
        return CPoint(at.x + d, at.y);
    }
}

// The point at distance r from a toward b.
CPoint Toward(CPoint a, CPoint b, double r)
{
    // The vector is scaled to length r, so b only gives the direction: from (0, 0) toward (30, 40)
    // with r = 10 the result is (6, 8).
    const double L = SCalcul::DistanceD(a.x, a.y, b.x, b.y);
    if (L == 0.0)
        return a;
    return CPoint(SCalcul::Round(a.x + (b.x - a.x) * r / L), SCalcul::Round(a.y + (b.y - a.y) * r / L));
}

CPoint MirrorThrough(CPoint p, CPoint about) { return CPoint(2 * about.x - p.x, 2 * about.y - p.y); }

}  // namespace

// Rebuilds the outline corner by corner: a positive radius rounds, a negative one cuts a notch
// centred on the corner. It expects one closed contour whose last point repeats the first, and
// curves are flattened beforehand.
void EPath::RoundCorners(double minAngle, int radius)
{
    if (m_points.size() < 3)
        return;
    ConvertToPolyline(1.0);
    const int n = static_cast<int>(m_points.size());
    if (n < 3)
        return;
    const std::vector<CPoint> P = m_points;
    std::vector<int> kinds;
    std::vector<CPoint> pts;
    auto line = [&](CPoint p) {
        kinds.push_back(kNodeLine);
        pts.push_back(p);
    };
    // Corner 0 is the closing joint, so its previous point is P[n - 2] and P[n - 1] is left to it
    // alone.
    for (int c = 0; c <= n - 2; ++c) {
        const CPoint prev = c == 0 ? P[n - 2] : P[c - 1];
        const CPoint cur = c == 0 ? P[n - 1] : P[c];
        const CPoint next = P[c + 1];
        if (std::fabs(SCalcul::GetCornerAngle(prev.x, prev.y, cur.x, cur.y, next.x, next.y)) <= minAngle) {
            line(cur);
            continue;
        }
        const double m = std::min(SCalcul::DistanceD(cur.x, cur.y, prev.x, prev.y),
                                  SCalcul::DistanceD(cur.x, cur.y, next.x, next.y));
        // Two fillets share a side: neither may take more than half of it
        // (a radius between half the side and the side would make them cross).
        double r = radius;
        if (std::fabs(r) > m / 2.0)
            r = radius < 0 ? -m / 2.0 : m / 2.0;
        const double ar = std::fabs(r);
        CPoint g = cur, h = cur;
        // g and h lie ar before and after the corner. The perpendiculars to the sides there meet
        // at the fillet's centre, so ar equals the arc's radius only at a right angle. With prev
        // (0, 0), cur (100, 0), next (100, 100) and radius 20: g is (80, 0), h is (100, 20) and
        // the centre (80, 20).
        SCalcul::ExtendSegment(prev.x, prev.y, &g, -ar);
        SCalcul::ExtendSegment(next.x, next.y, &h, -ar);
        double s1 = 0, i1 = 0, s2 = 0, i2 = 0;
        const int k1 = SCalcul::PerpendicularThroughInt(prev.x, prev.y, cur.x, cur.y, g.x, g.y, &s1, &i1);
        const int k2 = SCalcul::PerpendicularThroughInt(next.x, next.y, cur.x, cur.y, h.x, h.y, &s2, &i2);
        CPoint f;
        if (k1 != 0 && k2 != 0 && g != h && SCalcul::IntersectLinesInt(s1, i1, k1, s2, i2, k2, &f) == 1) {
            const int t = SCalcul::IsClockwiseTurn(g.x, g.y, cur.x, cur.y, h.x, h.y);
            line(g);
            kinds.push_back(kNodeArc);
            if (radius > 0) {
                pts.push_back(f);
                pts.push_back(CPoint(t, 0));
            } else {
                // The notch joins the same g and h about the corner itself, bulging the other way,
                // so its direction flag is inverted.
                pts.push_back(cur);
                pts.push_back(CPoint(1 - t, 0));
            }
            pts.push_back(h);
        } else {
            // On a straight run the perpendiculars are parallel and give no centre, so the points
            // are joined by lines.
            line(g);
            line(h);
        }
    }
    if (kinds.empty())
        return;
    // Each branch above begins with line(), so the first node has one point and can become the
    // move without shifting the point list.
    kinds.front() = kNodeMove;
    kinds.push_back(kNodeLine);
    pts.push_back(pts.front());
    m_kinds.swap(kinds);
    m_points.swap(pts);
    m_closed = 1;
    RecalcBounds(1);
}

// Judges the turn at one extreme vertex, where a simple outline is convex, so the local turn gives
// the sense of the whole contour. Open paths and those with too few points count as clockwise.
int EPath::IsClockwise() const
{
    EPath copy;
    copy.m_kinds = m_kinds;
    copy.m_points = m_points;
    copy.m_closed = m_closed;
    copy.ConvertToPolyline(1.0);
    copy.RemoveShortSteps(35);
    if (!m_closed || copy.m_points.size() < 4)
        return 1;
    const int i = copy.FindMaxYPoint();
    for (const auto& r : pathops::PolylineContours(copy.m_kinds, static_cast<int>(copy.m_points.size()))) {
        if (i < r.begin || i >= r.end)
            continue;
        if (r.size() < 4)
            return 1;
        const auto& P = copy.m_points;
        CPoint a, b, c;
        if (i > r.begin && i < r.end - 1) {
            a = P[i - 1];
            b = P[i];
            c = P[i + 1];
        } else {
            // First and last point of a closed contour coincide, so the neighbours are taken
            // across the seam: for begin 0 and end 5 they are P[3] and P[1].
            a = P[r.end - 2];
            b = P[r.begin];
            c = P[r.begin + 1];
        }
        return SCalcul::TurnDirection(a.x, a.y, b.x, b.y, c.x, c.y) < 0 ? 1 : 0;
    }
    return 1;
}

// Turns the closed outline into an open cut: a quarter circle in to G, once round from G back to
// G, and a quarter circle out. Both arcs share the centre L, which lies on the normal at G, so
// they touch the path tangentially.
void EPath::TangentToolCommand(int radius, int firstPoint, int node)
{
    // P refers to m_points itself, so the new path is built in separate vectors and swapped in
    // last.
    const std::vector<CPoint>& P = m_points;
    const int count = static_cast<int>(P.size());
    const int s = firstPoint;
    if (node < 1 || node >= static_cast<int>(m_kinds.size()) || s < 1 || s + 1 >= count)
        return;
    const int kind = m_kinds[node];
    const CPoint A = P[s], B = P[s + 1];
    if (A == B)
        return;
    CPoint G, E;
    double slope = 0, intercept = 0;
    int code = 0;
    switch (kind) {
    case kNodeLine:
        G = A;
        E = B;
        code = SCalcul::PerpendicularThroughInt(A.x, A.y, B.x, B.y, G.x, G.y, &slope, &intercept);
        break;
    case kNodeBezier:
        if (s + 3 >= count)
            return;
        G = P[s + 2];
        E = P[s + 3];
        code = SCalcul::PerpendicularThroughInt(G.x, G.y, E.x, E.y, G.x, G.y, &slope, &intercept);
        break;
    case kNodeArc: {
        if (s + 5 >= count)
            return;
        G = P[s + 2];
        const CPoint N = P[s + 3];
        E = P[s + 5];
        // The normal at the arc's end runs through its centre.
        code = SCalcul::LineFromPointsInt(P[s].x, P[s].y, G.x, G.y, &slope, &intercept);
        (void)N;
        break;
    }
    default:
        return;
    }
    if (code == 0 || G == E)
        return;
    // The far second point keeps integer truncation from noticeably turning the normal before it
    // is scaled down to radius.
    const CPoint normal2 = SecondPoint(code, slope, intercept, G, 10000);
    const CPoint C1 = Toward(G, normal2, radius);
    const CPoint C2 = MirrorThrough(C1, G);
    CPoint L = C1;
    if (kind == kNodeLine) {
        if (SCalcul::TurnDirection(C1.x, C1.y, A.x, A.y, E.x, E.y) < 0)
            L = C2;
    } else if (!SCalcul::IsLeftTurn(C1.x, C1.y, G.x, G.y, E.x, E.y)) {
        L = C2;
    }
    const int clockwise = IsClockwise();
    CPoint Q;
    if (kind == kNodeLine) {
        // Behind L along the segment's direction (ahead for a counter-
        // clockwise outline, whose lead-in then meets it against its travel).
        const CPoint d(E.x - A.x, E.y - A.y);
        // For A (0, 0), E (100, 0), L (0, 10), radius 10 and a clockwise outline, Q is (-10, 10),
        // a quarter turn before G at (0, 0).
        const CPoint target = clockwise ? CPoint(L.x - d.x, L.y - d.y) : CPoint(L.x + d.x, L.y + d.y);
        Q = Toward(L, target, radius);
    } else {
        double ps = 0, pi = 0;
        const int pc = SCalcul::PerpendicularThroughInt(L.x, L.y, G.x, G.y, L.x, L.y, &ps, &pi);
        if (pc == 0)
            return;
        Q = Toward(L, SecondPoint(pc, ps, pi, L, 500), radius);
        const bool left = SCalcul::IsLeftTurn(Q.x, Q.y, L.x, L.y, G.x, G.y) != 0;
        // The turn Q-L-G must be to the right for a clockwise outline and to the left otherwise,
        // matching the line case.
        if (clockwise ? left : !left)
            Q = MirrorThrough(Q, L);
    }
    // The lead arcs turn against the outline: a clockwise one gets flag 0.
    const int flag = 1 - clockwise;

    std::vector<int> kinds{kNodeMove, kNodeArc};
    std::vector<CPoint> pts{Q, L, CPoint(flag, 0), G};
    auto copyNodes = [&](int fromNode, int toNode, int fromPoint) {
        int k = fromPoint;
        for (int n = fromNode; n <= toNode && n < static_cast<int>(m_kinds.size()); ++n) {
            const int kd = m_kinds[n];
            const int used = NodePointCount(kd);
            if (used == 0 || k + used > count)
                return;
            if (kd == kNodeMove || kd == kNodeLine) {
                kinds.push_back(kNodeLine);
                pts.push_back(P[k]);
            } else if (kd == kNodeBezier || kd == kNodeArc) {
                kinds.push_back(kd);
                pts.insert(pts.end(), P.begin() + k, P.begin() + k + 3);
            }
            k += used;
        }
    };
    const int last = static_cast<int>(m_kinds.size()) - 1;
    // Copying starts at node 1 because the closed path's last point already stands on the move
    // point. For a line the second run stops before the node itself, and the closing line to G
    // replaces it; otherwise that run already ends at G.
    if (kind == kNodeLine) {
        copyNodes(node, last, s);
        copyNodes(1, node - 1, 1);
    } else {
        copyNodes(node + 1, last, s + 3);
        copyNodes(1, node, 1);
    }
    kinds.push_back(kNodeLine);
    pts.push_back(G);
    kinds.push_back(kNodeArc);
    pts.push_back(L);
    pts.push_back(CPoint(flag, 0));
    // Mirroring Q through the shared centre makes the exit another quarter circle; in the example
    // above it ends at (10, 10).
    pts.push_back(MirrorThrough(Q, L));
    m_closed = 0;
    m_kinds.swap(kinds);
    m_points.swap(pts);
    RecalcBounds(1);
}

// Puts the outgoing handle of a Bezier join on the line of the incoming one. Only nearly mirrored
// handles are touched, and the node count is returned whether or not anything moved.
int EPath::SmoothBezierJoins()
{
    const int count = static_cast<int>(m_points.size());
    int k = 0;
    int prevKind = -1;
    for (int kind : m_kinds) {
        const int used = NodePointCount(kind);
        if (used == 0 || k + used > count)
            break;
        if (kind == kNodeBezier && prevKind == kNodeBezier && k >= 2) {
            const CPoint J = m_points[k - 1], In = m_points[k - 2], Out = m_points[k];
            const int diff = std::abs((Out.x - J.x) - (J.x - In.x)) + std::abs((Out.y - J.y) - (J.y - In.y));
            if (diff < 1000) {
                CPoint x;
                const CPoint c2 = m_points[k + 1];
                // The new handle is where the line In-J meets the line Out-c2. With In (-100, 0),
                // J (0, 0), Out (100, 10) and c2 (200, 110), diff is 10 and Out becomes (90, 0).
                // Parallel lines leave it alone.
                if (SCalcul::IntersectLinesThroughPointsInt(J.x, J.y, In.x, In.y, Out.x, Out.y, c2.x, c2.y, &x) == 1)
                    m_points[k] = x;
            }
        }
        // A quadratic keeps prevKind, so a Bezier behind it can still be aligned, with the
        // quadratic's control point as In.
        if (kind != kNodeQuadratic)
            prevKind = kind;
        k += used;
    }
    return static_cast<int>(m_kinds.size());
}
