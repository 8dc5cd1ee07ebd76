// EPath: lengths along the path and the measures that set text on it: the
// total length, the anchor distance where a probe through the bounds' centre
// crosses the path, the point and direction at a distance, and the copies
// at a distance that text runs along.

#include <algorithm>
#include <cmath>
#include <memory>

#include "geometry/scalcul.h"
#include "path/path.h"
#include "path/path_contours.h"

namespace {

constexpr int kCurveSamples = 140;  // 139 chords per cubic

// One drawn piece of the walk: a straight step (a line or a chord of a
// curve) or an arc.
struct Step {
    bool arc = false;
    CPoint s, e;       // start and end
    CPoint c;          // arc centre
    int direction = 0; // arc direction flag
};

// One node of the walk: calls visit(step) for its line, chords or arc, with
// cur the point it starts from (moved on to its end).  A quadratic is walked
// as its cubic.  False when visit asked to stop.
template <typename Visit>
bool WalkNode(const EPath& p, int kind, int k, CPoint& cur, Visit&& visit)
{
    const std::vector<CPoint>& pts = p.m_points;
    switch (kind) {
    case kNodeMove:
        cur = pts[k];
        return true;
    case kNodeLine: {
        const Step st{false, cur, pts[k], CPoint(), 0};
        cur = pts[k];
        return visit(st);
    }
    case kNodeBezier:
    case kNodeQuadratic: {
        CPoint ctrl[4] = {cur, CPoint(), CPoint(), CPoint()};
        if (kind == kNodeBezier) {
            ctrl[1] = pts[k];
            ctrl[2] = pts[k + 1];
            ctrl[3] = pts[k + 2];
        } else {
            const CPoint q = pts[k], e = pts[k + 1];
            ctrl[1] = CPoint(cur.x + (2 * (q.x - cur.x)) / 3, cur.y + (2 * (q.y - cur.y)) / 3);
            ctrl[2] = CPoint(e.x + (2 * (q.x - e.x)) / 3, e.y + (2 * (q.y - e.y)) / 3);
            ctrl[3] = e;
        }
        CPoint q[kCurveSamples];
        SCalcul::EvalBezierPoints(ctrl, 4, q, kCurveSamples);
        cur = ctrl[3];
        for (int i = 0; i + 1 < kCurveSamples; ++i)
            if (!visit(Step{false, q[i], q[i + 1], CPoint(), 0}))
                return false;
        return true;
    }
    case kNodeArc: {
        const Step st{true, cur, pts[k + 2], pts[k], pts[k + 1].x};
        cur = pts[k + 2];
        return visit(st);
    }
    default:
        return true;
    }
}

// Walks the nodes from firstNode (whose first point is firstPoint) to the
// end; moves only set the current point, so no jump between contours is
// measured.  A malformed tail ends the walk.
template <typename Visit>
void WalkFrom(const EPath& p, int firstNode, int firstPoint, CPoint cur, Visit&& visit)
{
    const int count = static_cast<int>(p.m_points.size());
    int k = firstPoint;
    for (std::size_t n = static_cast<std::size_t>(firstNode); n < p.m_kinds.size(); ++n) {
        const int kind = p.m_kinds[n];
        const int used = NodePointCount(kind);
        if (used == 0 || k + used > count || (kind != kNodeMove && k == 0))
            return;
        if (!WalkNode(p, kind, k, cur, visit))
            return;
        k += used;
    }
}

template <typename Visit>
void Walk(const EPath& p, Visit&& visit)
{
    WalkFrom(p, 0, 0, CPoint(), visit);
}

double StepLength(const Step& st)
{
    if (st.arc)
        return SCalcul::ArcLength(st.s.x, st.s.y, st.c.x, st.c.y, st.e.x, st.e.y, st.direction);
    return SCalcul::DistanceD(st.s.x, st.s.y, st.e.x, st.e.y);
}

// Whether crossing a lies further than b in the position's direction.
bool Further(int position, double ax, double ay, double bx, double by)
{
    switch (position) {
    case 0: return ay > by;
    case 1: return ay < by;
    case 2: return ax < bx;
    default: return ax > bx;
    }
}

// The length walked up to the end of every node, kept for the last path
// measured so that placing many characters along a long path does not walk
// it from its start for each one.  Any change of the nodes is seen through
// their digest.
struct LengthIndex {
    const EPath* path = nullptr;
    std::size_t digest = 0;
    std::vector<double> endLength;  // per node
    std::vector<int> firstPoint;    // per node
};

std::size_t Digest(const EPath& p)
{
    std::size_t h = p.m_kinds.size() * 1000003u + p.m_points.size();
    for (int k : p.m_kinds)
        h = h * 31u + static_cast<std::size_t>(k);
    for (const CPoint& q : p.m_points)
        h = (h * 1000003u) ^ (static_cast<std::size_t>(static_cast<unsigned>(q.x)) * 2654435761u +
                              static_cast<unsigned>(q.y));
    return h;
}

const LengthIndex& IndexOf(const EPath& p)
{
    thread_local LengthIndex index;
    const std::size_t digest = Digest(p);
    if (index.path == &p && index.digest == digest)
        return index;
    index.path = &p;
    index.digest = digest;
    const std::size_t nodes = p.m_kinds.size();
    index.endLength.assign(nodes, 0.0);
    index.firstPoint.assign(nodes, 0);
    const int count = static_cast<int>(p.m_points.size());
    int k = 0;
    double total = 0.0;
    CPoint cur;
    bool broken = false;
    for (std::size_t n = 0; n < nodes; ++n) {
        const int kind = p.m_kinds[n];
        const int used = NodePointCount(kind);
        index.firstPoint[n] = k;
        if (!broken && (used == 0 || k + used > count || (kind != kNodeMove && k == 0)))
            broken = true;  // the walk ends here: later nodes add nothing
        if (!broken) {
            WalkNode(p, kind, k, cur, [&](const Step& st) {
                total += StepLength(st);
                return true;
            });
            k += used;
        }
        index.endLength[n] = total;
    }
    return index;
}

}  // namespace

double EPath::GetLength() const
{
    const LengthIndex& index = IndexOf(*this);
    return index.endLength.empty() ? 0.0 : index.endLength.back();
}

double EPath::GetAnchorDistance(int position) const
{
    CRect b;
    const_cast<EPath*>(this)->GetBounds(&b, 0);
    b.NormalizeRect();
    const int left = b.left, right = b.right, bottom = b.top, top = b.bottom;
    const int cx = (left + right) / 2, cy = (bottom + top) / 2;
    const int w = right - left, h = top - bottom;
    const bool vertical = position == 0 || position == 1;
    double px1, py1, px2, py2;
    if (vertical) {
        px1 = px2 = cx;
        py1 = cy - h - 100.0;
        py2 = cy + h + 100.0;
    } else {
        // Closed and open paths alike take the horizontal probe through the
        // centre (an open path's probe is left to the implementer).
        py1 = py2 = cy;
        px1 = cx - w - 500.0;
        px2 = cx + w + 500.0;
    }
    bool found = false;
    double best = 0.0, bx = 0.0, by = 0.0;
    double a = 0.0;
    auto offer = [&](double x, double y, double distance) {
        if (!found || Further(position, x, y, bx, by)) {
            found = true;
            best = distance;
            bx = x;
            by = y;
        }
    };
    Walk(*this, [&](const Step& st) {
        const double length = StepLength(st);
        if (!st.arc) {
            const bool spans = vertical ? (std::min(st.s.x, st.e.x) <= cx && cx <= std::max(st.s.x, st.e.x))
                                        : (std::min(st.s.y, st.e.y) <= cy && cy <= std::max(st.s.y, st.e.y));
            double x = 0, y = 0;
            if (spans && SCalcul::IntersectSegments(st.s.x, st.s.y, st.e.x, st.e.y, px1, py1, px2, py2, &x, &y) == 1)
                offer(x, y, a + SCalcul::DistanceD(st.s.x, st.s.y, x, y));
        } else {
            double x[2] = {0, 0}, y[2] = {0, 0};
            const int n = SCalcul::IntersectArcSegment(st.s.x, st.s.y, st.c.x, st.c.y, st.direction, st.e.x, st.e.y,
                                                       static_cast<int>(px1), static_cast<int>(py1),
                                                       static_cast<int>(px2), static_cast<int>(py2), &x[0], &y[0],
                                                       &x[1], &y[1]);
            if (n >= 1) {
                int pick = 0;
                if (n >= 2 && Further(position, x[1], y[1], x[0], y[0]))
                    pick = 1;
                const CPoint q(static_cast<int>(x[pick]), static_cast<int>(y[pick]));
                offer(q.x, q.y, a + SCalcul::ArcLength(st.s.x, st.s.y, st.c.x, st.c.y, q.x, q.y, st.direction));
            }
        }
        a += length;
        return true;
    });
    return found ? best : 0.0;
}

bool EPath::PointAtDistance(double distance, double* angle, CPoint* point, double totalLength) const
{
    double d = distance;
    if (d < 0)
        d += totalLength;
    if (d < 0)
        return false;
    const LengthIndex& index = IndexOf(*this);
    const double total = index.endLength.empty() ? 0.0 : index.endLength.back();
    if (!(total > 0.0))
        return false;
    // Beyond the end the walk starts again at the start, lap after lap.
    if (d >= total)
        d = std::fmod(d, total);
    // The first node that reaches past d; the walk starts there.
    const auto it = std::upper_bound(index.endLength.begin(), index.endLength.end(), d);
    int node = static_cast<int>(it - index.endLength.begin());
    if (node >= static_cast<int>(index.endLength.size()))
        node = 0;
    double L = node > 0 ? index.endLength[static_cast<std::size_t>(node) - 1] : 0.0;
    const int first = index.firstPoint[static_cast<std::size_t>(node)];
    bool got = false;
    auto visit = [&](const Step& st) {
        const double length = StepLength(st);
        const double end = L + length;
        if (end > d) {
            const double back = end - d;
            CPoint q = st.e;
            if (!st.arc) {
                if (SCalcul::ExtendSegment(st.s.x, st.s.y, &q, -back) || back == 0.0) {
                    if (point)
                        *point = q;
                    if (angle)
                        *angle = SCalcul::GetAngle(st.s.x, st.s.y, st.e.x, st.e.y);
                    got = true;
                    return false;
                }
            } else {
                int ok = back <= 0.0 ? 1 : SCalcul::PointAlongArc(st.s.x, st.s.y, st.c.x, st.c.y, &q, st.direction, back);
                // At the arc's very start the point is its start.
                if (!ok && back >= length && length > 0.0 && SCalcul::DistanceD(st.c.x, st.c.y, st.s.x, st.s.y) > 0.0) {
                    q = st.s;
                    ok = 1;
                }
                if (ok) {
                    if (point)
                        *point = q;
                    if (angle)
                        *angle = SCalcul::GetAngle(st.c.x, st.c.y, q.x, q.y) +
                                 (st.direction == 0 ? 3.141592653589793 / 2 : 3 * 3.141592653589793 / 2);
                    got = true;
                    return false;
                }
            }
        }
        L = end;
        return true;
    };
    WalkFrom(*this, node, first, first > 0 ? m_points[static_cast<std::size_t>(first) - 1] : CPoint(), visit);
    if (!got) {
        // A step that gave no point (an arc without radius): on from the start.
        d += total;
        Walk(*this, visit);
    }
    return got;
}

void EPath::BuildTextPathOffsets(double distance, std::vector<EPath*>* paths, int side) const
{
    if (!paths || m_points.size() < 2)
        return;
    pathops::WideWorkingCopy wide;
    if (!wide.Take(*this))
        return;
    EPath& w = wide.path;
    const double k = wide.k;
    const double D = distance * k;
    auto back = [&](EPath* p) { wide.Back(p); };
    if (m_closed) {
        PathBooleanEngine* engine = GetPathBooleanEngine();
        if (!engine)
            return;
        const int top = w.FindMaxYPoint();
        if (top > 0 && w.IsPolyline())
            w.MoveStartToNode(top);
        std::vector<EPath*> got;
        if (!engine->OffsetContours(w, k, D, side, got) || got.empty())
            return;
        for (EPath* p : *paths)
            delete p;
        paths->clear();
        for (EPath* p : got) {
            back(p);
            paths->push_back(p);
        }
        return;
    }
    w.ConvertToPolyline(1.0);
    auto r = std::make_unique<EPath>();
    w.BuildOffsetPolyline(D, side == 0 ? 1 : 0, 0, r.get());
    if (r->m_points.size() > 1) {
        back(r.get());
        paths->push_back(r.release());
    }
}

int EPath::StepAlongPolyline(int length, int fromIndex, int* toIndex) const
{
    if (!IsPolyline())
        return 0;
    const int n = static_cast<int>(m_points.size());
    if (n == 0 || fromIndex < 0 || fromIndex >= n)
        return 0;
    const double goal = std::abs(static_cast<double>(length));
    int i = fromIndex;
    double sum = 0.0;
    // Each step moves one point; a path of zero length ends after one lap.
    for (int steps = 0; steps < n && sum < goal; ++steps) {
        const int j = length > 0 ? (i + 1 < n ? i + 1 : 0) : (i > 0 ? i - 1 : n - 1);
        const bool jump = (length > 0 && j == 0) || (length <= 0 && j == n - 1);
        if (!jump)
            sum += SCalcul::DistanceD(m_points[i].x, m_points[i].y, m_points[j].x, m_points[j].y);
        i = j;
    }
    if (toIndex)
        *toIndex = i;
    return 1;
}

void EPath::MoveStartToPosition(int position, int direction, double distance)
{
    if (!IsPolyline() || m_points.size() < 3)
        return;
    CRect b;
    GetBounds(&b, 0);
    b.NormalizeRect();
    const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    SetDirection(direction);
    GetBounds(&b, 0);
    b.NormalizeRect();
    const int w = b.right - b.left, h = b.bottom - b.top;
    const bool vertical = position == 0 || position == 1;
    const double px1 = vertical ? cx : cx - w - 100.0, px2 = vertical ? cx : cx + w + 100.0;
    const double py1 = vertical ? cy - h - 100.0 : cy, py2 = vertical ? cy + h + 100.0 : cy;
    int best = -1;
    CPoint bestAt;
    for (int i = 1; i < static_cast<int>(m_points.size()); ++i) {
        const CPoint s = m_points[i - 1], e = m_points[i];
        const bool spans = vertical ? (std::min(s.x, e.x) <= cx && cx <= std::max(s.x, e.x))
                                    : (std::min(s.y, e.y) <= cy && cy <= std::max(s.y, e.y));
        double x = 0, y = 0;
        if (!spans || SCalcul::IntersectSegments(s.x, s.y, e.x, e.y, px1, py1, px2, py2, &x, &y) != 1)
            continue;
        const CPoint q(static_cast<int>(x), static_cast<int>(y));
        if (best < 0 || Further(position, q.x, q.y, bestAt.x, bestAt.y)) {
            best = i;
            bestAt = q;
        }
    }
    if (best < 0)
        return;
    int to = best;
    if (StepAlongPolyline(-static_cast<int>(distance), best, &to))
        MoveStartToNode(to);
}

namespace pathops {

bool WideWorkingCopy::Take(const EPath& source)
{
    path.CopyFrom(const_cast<EPath*>(&source));
    CRect b;
    path.GetBounds(&b, 0);
    b.NormalizeRect();
    const int width = b.right - b.left;
    if (width <= 0)
        return false;
    k = 80000.0 / width;
    ox = b.left, oy = b.top;  // the bounds' (left, bottom)
    path.Scale(ox, oy, k, 0);
    return true;
}

void WideWorkingCopy::Back(EPath* p) const
{
    p->Scale(ox, oy, 1.0 / k, 0);
    p->RecalcBounds(1);
}

}  // namespace pathops
