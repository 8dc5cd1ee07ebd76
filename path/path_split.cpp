// EPath: inserting nodes into a segment, and replacing the stretch between
// two nodes by a straight segment or an arc (two closed pieces on a closed
// path, between which the user picks with Undo).

#include <algorithm>
#include <cmath>
#include <memory>

#include "elements/services.h"
#include "geometry/helpers.h"
#include "geometry/scalcul.h"
#include "path/arc_start.h"
#include "path/path.h"
#include "path/path_contours.h"

namespace {

int Span(int kind)
{
    const int used = NodePointCount(kind);
    return used == 0 ? 1 : used;
}

bool CurrentSegmentValid(const EPath& path)
{
    const int i = path.m_curNode, f = path.m_curPoint;
    if (i < 1 || i >= static_cast<int>(path.m_kinds.size()) || f < 1)
        return false;
    const int used = NodePointCount(path.m_kinds[i]);
    return used > 0 && path.m_kinds[i] != kNodeMove && f + used - 1 < static_cast<int>(path.m_points.size());
}

// The point brought onto the line through a and b.
CPoint OntoLine(CPoint a, CPoint b, CPoint q)
{
    double slope = 0.0, intercept = 0.0;
    const int form = SCalcul::LineFromPointsInt(a.x, a.y, b.x, b.y, &slope, &intercept);
    switch (form) {
    case 2:
        q.x = static_cast<int>(intercept);
        break;
    case 3:
        q.y = static_cast<int>(intercept);
        break;
    case 1:
        if (std::abs(b.y - a.y) > std::abs(a.x - b.x))
            q.x = static_cast<int>((q.y - intercept) / slope);
        else
            q.y = static_cast<int>(q.x * slope + intercept);
        break;
    default:
        break;  // a segment of zero length: the point stays where it was given
    }
    return q;
}

CPoint Lerp(CPoint a, CPoint b, double t)
{
    return CPoint(static_cast<int>(a.x + t * (b.x - a.x)), static_cast<int>(a.y + t * (b.y - a.y)));
}

// Parameter of q along the cubic, from its flattened length.
double CubicParameter(const CPoint c[4], CPoint q)
{
    EPath curve;
    curve.SetGeometry({kNodeMove, kNodeBezier}, {c[0], c[1], c[2], c[3]});
    std::vector<CPoint> flat;
    curve.FlattenAll(flat, nullptr, 1.0);
    double best = 100000000.0, s = 0.0, run = 0.0;
    for (size_t k = 1; k < flat.size(); ++k) {
        const CPoint a = flat[k - 1], b = flat[k];
        const double d = DistancePointToSegment(q.x, q.y, a.x, a.y, b.x, b.y);
        if (d < best) {
            best = d;
            s = run + SCalcul::DistanceD(a.x, a.y, q.x, q.y);
        }
        run += SCalcul::DistanceD(a.x, a.y, b.x, b.y);
    }
    double t = (s > 0.0 && run > 0.0) ? s / run : 0.0;
    if (t == 0.0) {
        const int dx = std::abs(c[3].x - c[0].x), dy = std::abs(c[3].y - c[0].y);
        if (dx >= dy && dx > 0)
            t = std::abs(q.x - c[0].x) / static_cast<double>(dx);
        else if (dy > 0)
            t = std::abs(q.y - c[0].y) / static_cast<double>(dy);
        else
            t = 0.5;
    }
    return std::clamp(t, 0.0, 1.0);
}

// The greatest distance of the piece's flattened points from the chord a-b,
// or from the arc a-t-b when withArc is set.
double Bulge(const EPath& piece, CPoint a, CPoint b, bool withArc, CPoint t, double stopAt)
{
    EPath flat;
    flat.SetGeometry(piece.m_kinds, piece.m_points);
    flat.ConvertToPolyline(1.0);
    double most = 0.0;
    for (const CPoint& p : flat.m_points) {
        const double d = withArc ? DistancePointToArcThrough(p.x, p.y, a.x, a.y, t.x, t.y, b.x, b.y)
                                 : DistancePointToSegment(p.x, p.y, a.x, a.y, b.x, b.y);
        most = std::max(most, d);
        if (most >= stopAt)
            break;
    }
    return most;
}

// End point index of every node.
std::vector<int> NodeEnds(const std::vector<int>& kinds)
{
    std::vector<int> ends;
    int p = 0;
    for (int k : kinds) {
        p += Span(k);
        ends.push_back(p - 1);
    }
    return ends;
}

// Closes a piece from its last point L back to its first point F, by the
// arc L-T-F when the three points give a circle, else by a line.
void CloseWith(EPath& piece, bool byArc, CPoint t)
{
    if (piece.m_points.empty())
        return;
    CPoint l = piece.m_points.back();
    const CPoint f = piece.m_points.front();
    CPoint centre;
    if (byArc && ArcCentreKeptOnReading(l, t, f, centre)) {
        piece.m_points.back() = l;
        piece.m_kinds.push_back(kNodeArc);
        piece.m_points.push_back(centre);
        piece.m_points.push_back(CPoint(SCalcul::IsClockwiseTurnInt(l.x, l.y, t.x, t.y, f.x, f.y), 0));
        piece.m_points.push_back(f);
    } else {
        piece.m_kinds.push_back(kNodeLine);
        piece.m_points.push_back(f);
    }
    piece.m_closed = 1;
    piece.RecalcBounds(1);
}

}  // namespace

// ---------------------------------------------------------------------------
// Inserting a node

void EPath::SplitAtPoint(ElemView* view, CDC* dc, int x, int y)
{
    if (!CurrentSegmentValid(*this))
        return;
    const int i = m_curNode, f = m_curPoint;
    CPoint q(x, y);
    switch (m_kinds[i]) {
    case kNodeLine: {
        q = OntoLine(m_points[f - 1], m_points[f], q);
        m_kinds.insert(m_kinds.begin() + i, kNodeLine);
        m_points.insert(m_points.begin() + f, q);
        if (dc)
            DrawSquareHandle(view, dc, q.x, q.y, 10, 0);
        break;
    }
    case kNodeBezier:
    case kNodeQuadratic: {
        CPoint c[4];
        c[0] = m_points[f - 1];
        if (m_kinds[i] == kNodeBezier) {
            c[1] = m_points[f];
            c[2] = m_points[f + 1];
            c[3] = m_points[f + 2];
        } else {
            // A quadratic is split as the cubic it draws.
            const CPoint ctl = m_points[f];
            c[3] = m_points[f + 1];
            c[1] = Lerp(c[0], ctl, 2.0 / 3.0);
            c[2] = Lerp(c[3], ctl, 2.0 / 3.0);
        }
        const double t = CubicParameter(c, q);
        const CPoint q01 = Lerp(c[0], c[1], t), q12 = Lerp(c[1], c[2], t), q23 = Lerp(c[2], c[3], t);
        const CPoint q012 = Lerp(q01, q12, t), q123 = Lerp(q12, q23, t);
        const int used = NodePointCount(m_kinds[i]);
        m_points.erase(m_points.begin() + f, m_points.begin() + f + used);
        m_points.insert(m_points.begin() + f, {q01, q012, q, q123, q23, c[3]});
        m_kinds[i] = kNodeBezier;
        m_kinds.insert(m_kinds.begin() + i + 1, kNodeBezier);
        break;
    }
    case kNodeArc: {
        const CPoint c = m_points[f];
        if (view) {
            const CPoint cd = view->DocToDev(c.x, c.y), qd = view->DocToDev(q.x, q.y);
            const CPoint sd = view->DocToDev(m_points[f - 1].x, m_points[f - 1].y);
            const double vx = qd.x - cd.x, vy = qd.y - cd.y;
            const double v = std::hypot(vx, vy);
            const double r = std::hypot(static_cast<double>(sd.x - cd.x), static_cast<double>(sd.y - cd.y));
            if (v > 0.0 && r > 0.0)
                q = view->DevToDocPoint(cd.x + SCalcul::Round(r * vx / v), cd.y + SCalcul::Round(r * vy / v));
        } else {
            const double vx = q.x - c.x, vy = q.y - c.y;
            const double v = std::hypot(vx, vy);
            const CPoint s = m_points[f - 1];
            const double r = std::hypot(static_cast<double>(s.x - c.x), static_cast<double>(s.y - c.y));
            if (v > 0.0 && r > 0.0)
                q = CPoint(c.x + SCalcul::Round(r * vx / v), c.y + SCalcul::Round(r * vy / v));
        }
        const CPoint slot = m_points[f + 1];
        m_kinds.insert(m_kinds.begin() + i, kNodeArc);
        m_points.insert(m_points.begin() + f, {c, slot, q});
        if (dc)
            DrawSquareHandle(view, dc, q.x, q.y, 10, 0);
        break;
    }
    default:
        break;
    }
}

void EPath::InsertMidNode(ElemView* view, CDC* dc, int x, int y)
{
    if (!CurrentSegmentValid(*this))
        return;
    const int i = m_curNode, f = m_curPoint;
    switch (m_kinds[i]) {
    case kNodeLine: {
        const CPoint a = m_points[f - 1], b = m_points[f];
        const CPoint mid((a.x + b.x) / 2, (a.y + b.y) / 2);
        m_kinds.insert(m_kinds.begin() + i, kNodeLine);
        m_points.insert(m_points.begin() + f, mid);
        if (dc)
            DrawSquareHandle(view, dc, mid.x, mid.y, 10, 0);
        break;
    }
    case kNodeArc: {
        // The arc is split at the middle of its sweep: two arcs of the same
        // circle and direction.
        const CPoint s = m_points[f - 1], c = m_points[f], slot = m_points[f + 1], e = m_points[f + 2];
        double mx = 0.0, my = 0.0;
        SCalcul::GetArcMidPoint(c.x, c.y, s.x, s.y, e.x, e.y, slot.x, &mx, &my);
        const CPoint mid(static_cast<int>(mx), static_cast<int>(my));
        m_kinds.insert(m_kinds.begin() + i, kNodeArc);
        m_points.insert(m_points.begin() + f, {c, slot, mid});
        if (dc)
            DrawSquareHandle(view, dc, mid.x, mid.y, 10, 0);
        break;
    }
    default:
        SplitAtPoint(view, dc, x, y);
        break;
    }
}

// ---------------------------------------------------------------------------
// Two pieces of a closed path

namespace {

EPath* SplitClosed(EPath& path, int n, int a, bool byArc, CPoint t, EPath* other)
{
    if (!path.m_closed || !other || !pathops::IsWellFormed(path.m_kinds, path.m_points))
        return nullptr;
    if (a < n)
        std::swap(n, a);
    const int nodes = static_cast<int>(path.m_kinds.size());
    if (n < 0 || a >= nodes || n == a)
        return nullptr;
    const std::vector<int> ends = NodeEnds(path.m_kinds);
    const CPoint pn = path.m_points[ends[n]], pa = path.m_points[ends[a]];

    std::unique_ptr<EPath> pieceA(static_cast<EPath*>(path.Clone()));
    pieceA->TruncateToNode(a);
    pieceA->DropLeadingNodes(n);
    std::unique_ptr<EPath> pieceB(static_cast<EPath*>(path.Clone()));
    pieceB->MoveStartToNode(n + 1);
    pieceB->DropLeadingNodes(a - n);
    pieceA->m_closed = 0;
    pieceB->m_closed = 0;

    const double ma = Bulge(*pieceA, pn, pa, byArc, t, 1e300);
    const double mb = Bulge(*pieceB, pn, pa, byArc, t, ma);
    if (mb >= ma) {
        other->CopyFrom(pieceA.get());
        other->m_closed = 0;
        return pieceB.release();
    }
    other->CopyFrom(pieceB.get());
    other->m_closed = 0;
    return pieceA.release();
}

}  // namespace

EPath* EPath::SplitClosedAtNodes(int n, int a, EPath* other)
{
    return SplitClosed(*this, n, a, false, CPoint(), other);
}

EPath* EPath::SplitClosedAtNodesByArc(int n, int a, int tx, int ty, EPath* other)
{
    return SplitClosed(*this, n, a, true, CPoint(tx, ty), other);
}

// ---------------------------------------------------------------------------
// Replacing a stretch

namespace {

// The nodes under two device points, ordered; false when one is missed or
// both name the same node.
bool TwoNodes(EPath& path, ElemView* view, int x1, int y1, int x2, int y2, int* n, int* a)
{
    if (!path.HitNode(view, x1, y1, 0))
        return false;
    const int first = path.m_curNode;
    if (!path.HitNode(view, x2, y2, 0))
        return false;
    const int second = path.m_curNode;
    if (first == second)
        return false;
    *n = std::min(first, second);
    *a = std::max(first, second);
    return true;
}

// The centre of the arc that replaces nodes n+1..a, from the end of node n
// through t to the end of node a, that reading the file back leaves alone.
// The start stays when an arc or a curve ends there (the node before would
// change); then, when no centre keeps it, the end gives way by a unit or two
// if no arc starts there. Only when neither can does the start give way, as
// reading would move it. False when the three points give no circle.
bool ArcCentreBetweenNodes(const std::vector<int>& kinds, int n, int a, CPoint& start, CPoint t, CPoint& end,
                           CPoint& centre)
{
    CPoint s = start;
    if (!ArcCentreKeepingStart(s, t, end, centre))
        return false;
    const bool startMayMove = kinds[n] == kNodeLine || kinds[n] == kNodeMove;
    const bool endMayMove = a + 1 >= static_cast<int>(kinds.size()) || kinds[a + 1] != kNodeArc;
    if (s != start && !startMayMove && endMayMove) {
        for (int reach = 1; reach <= 2; ++reach)
            for (int dx = -reach; dx <= reach; ++dx)
                for (int dy = -reach; dy <= reach; ++dy) {
                    if (std::max(std::abs(dx), std::abs(dy)) != reach)
                        continue;
                    CPoint kept = start, c;
                    const CPoint e(end.x + dx, end.y + dy);
                    if (ArcCentreKeepingStart(kept, t, e, c) && kept == start) {
                        end = e;
                        centre = c;
                        return true;
                    }
                }
    }
    start = s;
    return true;
}

EPath* Replace(EPath& path, int n, int a, bool byArc, CPoint t, EPath* other)
{
    if (!pathops::IsWellFormed(path.m_kinds, path.m_points))
        return nullptr;
    if (path.m_closed) {
        EPath* piece = SplitClosed(path, n, a, byArc, t, other);
        if (piece) {
            CloseWith(*piece, byArc, t);
            CloseWith(*other, byArc, t);
        }
        return piece;
    }
    other->CopyFrom(&path);
    const std::vector<int> first = pathops::NodeFirstPoints(path.m_kinds);
    const std::vector<int> ends = NodeEnds(path.m_kinds);
    CPoint pn = path.m_points[ends[n]];
    CPoint e = path.m_points[ends[a]];
    auto* out = static_cast<EPath*>(path.Clone());
    out->m_kinds.erase(out->m_kinds.begin() + n + 1, out->m_kinds.begin() + a + 1);
    out->m_points.erase(out->m_points.begin() + first[n + 1], out->m_points.begin() + first[a + 1]);
    CPoint centre;
    if (byArc && ArcCentreBetweenNodes(path.m_kinds, n, a, pn, t, e, centre)) {
        out->m_points[ends[n]] = pn;
        out->m_kinds.insert(out->m_kinds.begin() + n + 1, kNodeArc);
        const CPoint slot(SCalcul::IsClockwiseTurnInt(pn.x, pn.y, t.x, t.y, e.x, e.y), 0);
        out->m_points.insert(out->m_points.begin() + first[n + 1], {centre, slot, e});
    } else {
        out->m_kinds.insert(out->m_kinds.begin() + n + 1, kNodeLine);
        out->m_points.insert(out->m_points.begin() + first[n + 1], e);
    }
    out->RecalcBounds(1);
    return out;
}

}  // namespace

EPath* EPath::ReplaceByLine(ElemView* view, int x1, int y1, int x2, int y2, EPath* other)
{
    if (m_points.size() <= 2 || !other)
        return nullptr;
    int n = 0, a = 0;
    if (!TwoNodes(*this, view, x1, y1, x2, y2, &n, &a))
        return nullptr;
    return Replace(*this, n, a, false, CPoint(), other);
}

EPath* EPath::ReplaceByArc(ElemView* view, int x1, int y1, int x2, int y2, int x3, int y3, EPath* other)
{
    if (m_kinds.size() < 2 || !other)
        return nullptr;
    int n = 0, a = 0;
    if (!TwoNodes(*this, view, x1, y1, x3, y3, &n, &a))
        return nullptr;
    return Replace(*this, n, a, true, view->DevToDocPoint(x2, y2), other);
}
