// EPath: chaining open pieces into contours, a point at a distance along a
// polyline, the intersection with a copy pulled toward a point, and the
// deviation of a traced corner.

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/helpers.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "path/path_contours.h"

// ---------------------------------------------------------------------------
// Chaining open pieces

namespace {

// The comparison is strict, so a tolerance of 0 joins nothing, not even two identical points.
bool Near(CPoint a, CPoint b, double tolerance) { return SCalcul::Distance(a.x, a.y, b.x, b.y) < tolerance; }

// Null and empty paths both count as having no points; callers check this before reading front()
// or back().
bool HasPoints(const EPath* p) { return p && !p->m_points.empty(); }

}  // namespace

// Works in two passes. Each list is first folded in its own order into one chain, and whatever
// closes on itself goes to output. The open remains of both lists are then joined in whichever
// direction fits. Output receives the caller's own pointers, not copies, and the input lists still
// hold pieces that were absorbed into another.
void EPath::ChainOpenPaths(EPathList& first, EPathList& second, EPathList& output, double tolerance)
{
    std::vector<EPath*> leftovers;
    auto settle = [&](EPath* p) {
        p->RecalcBounds(0);
        if (HasPoints(p) && Near(p->m_points.back(), p->m_points.front(), tolerance)) {
            p->m_closed = 1;
            output.push_back(p);
        } else {
            leftovers.push_back(p);
        }
    };

    for (EPathList* list : {&first, &second}) {
        if (list->empty()) continue;
        EPath* chain = list->front();
        for (auto it = std::next(list->begin()); it != list->end(); ++it) {
            EPath* p = *it;
            if (!HasPoints(p) || !HasPoints(chain)) {
                if (HasPoints(p)) settle(p);
                continue;
            }
            // Pieces before the last may only extend the chain's tail. The last is tested the
            // other way round, its end against the chain's start, and then takes the chain onto
            // itself.
            const bool last = std::next(it) == list->end();
            if (last && Near(p->m_points.back(), chain->m_points.front(), tolerance)) {
                p->AppendPath(chain);
                p->RecalcBounds(0);
                chain = p;
            } else if (!last && Near(p->m_points.front(), chain->m_points.back(), tolerance)) {
                chain->AppendPath(p);
                chain->RecalcBounds(0);
            } else {
                settle(p);
            }
        }
        if (chain && chain->m_points.size() > 2) settle(chain);
    }

    if (leftovers.empty()) return;
    EPath* chain = leftovers.front();
    for (std::size_t i = 1; i < leftovers.size(); ++i) {
        EPath* p = leftovers[i];
        if (!HasPoints(p) || !HasPoints(chain)) {
            if (HasPoints(p)) output.push_back(p);
            continue;
        }
        // The four ends are read before Reverse() can swap them. With a chain from (0,0) to
        // (100,0) and a piece from (200,0) to (100,0), the ends meet: the piece is reversed,
        // appended, and the chain now ends at (200,0).
        const CPoint cs = chain->m_points.front(), ce = chain->m_points.back();
        const CPoint ps = p->m_points.front(), pe = p->m_points.back();
        if (Near(ce, ps, tolerance)) {
            chain->AppendPath(p);
        } else if (Near(ce, pe, tolerance)) {
            p->Reverse();
            chain->AppendPath(p);
        } else if (Near(cs, ps, tolerance)) {
            p->Reverse();
            p->AppendPath(chain);
            chain = p;
        } else if (Near(cs, pe, tolerance)) {
            p->AppendPath(chain);
            chain = p;
        } else {
            // A piece that fits neither end goes out as it is and is not tried again, even if a
            // later join brings the chain to it.
            output.push_back(p);
            continue;
        }
        chain->RecalcBounds(0);
    }
    if (chain->m_points.size() > 2) {
        chain->RecalcBounds(0);
        if (Near(chain->m_points.back(), chain->m_points.front(), tolerance)) chain->m_closed = 1;
        output.push_back(chain);
    }
}

// ---------------------------------------------------------------------------
// A point along a polyline

void EPath::PointAtPathDistance(double start, double length, double* angle, CPoint* point) const
{
    // The polyline's points, one move per contour; a curved path is walked
    // along its flattened outline.  Jumps between contours add no length.
    std::vector<CPoint> pts;
    std::vector<bool> jump;
    // Equal counts mean one point per node, so m_kinds[i] describes m_points[i] and the two can be
    // read in step.
    if (IsPolyline() && m_kinds.size() == m_points.size()) {
        pts = m_points;
        for (int kind : m_kinds) jump.push_back(kind == kNodeMove);
    } else {
        std::vector<int> starts;
        FlattenAll(pts, &starts, 1.0);
        jump.assign(pts.size(), false);
        for (int s : starts)
            if (s >= 0 && s < static_cast<int>(jump.size())) jump[s] = true;
    }
    if (pts.empty()) return;
    const int n = static_cast<int>(pts.size());
    auto step = [&](int i) {
        return jump[i + 1] ? 0.0 : SCalcul::Distance(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y);
    };
    double sum = 0.0;
    // Both loops move from vertex to vertex without interpolating. With vertices at 0, 40, 100 and
    // 160, start 30 and length 50, the first loop stops at 40 and the second, looking for 80,
    // stops at 100.
    int i = 0;
    while (i < n - 1 && sum < start) sum += step(i++);
    while (i < n - 1 && sum < start + length) sum += step(i++);
    if (point) *point = pts[i];
    if (angle)
        *angle = i < n - 1 ? SCalcul::GetAngleInt(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y) : 0.0;
}

// ---------------------------------------------------------------------------
// Intersection with a copy pulled toward a point

void EPath::IntersectWithShrunkCopy(SElemList& output, int vx, int vy, double f)
{
    // At 0 the copy keeps its points and at 1 they all land on (vx, vy). With vx 0 and f 0.25, an
    // x of 100 becomes 75.
    f = std::clamp(f, 0.0, 1.0);
    auto pulled = [&](CPoint p) {
        return CPoint(p.x + static_cast<int>((vx - p.x) * f), p.y + static_cast<int>((vy - p.y) * f));
    };
    std::vector<int> kinds;
    std::vector<CPoint> points;
    auto add = [&](int kind, CPoint p) {
        kinds.push_back(kind);
        points.push_back(pulled(p));
    };
    pathops::WalkFlattened(
        m_kinds, m_points, [&](CPoint p) { add(kNodeMove, p); }, [&](CPoint, CPoint b) { add(kNodeLine, b); },
        [&](const std::vector<CPoint>& q) {
            for (std::size_t j = 1; j < q.size(); ++j) add(kNodeLine, q[j]);
        });
    if (points.size() < 3) return;
    EPath copy;
    copy.SetGeometry(kinds, points);
    copy.CopyStyleFrom(this);
    copy.m_closed = m_closed;
    copy.RecalcBounds(0);
    if (EPath* common = IntersectPath(&copy)) output.push_back(common);
}

// ---------------------------------------------------------------------------
// Corner deviation

double EPath::CornerDeviationAt(int i) const
{
    // The measurement needs ten points on either side: with last = 30, only i from 11 to 19 is
    // measured.
    const int last = static_cast<int>(m_points.size()) - 1;
    if (i <= 10 || i + 10 >= last) return 0.0;
    const std::vector<CPoint>& P = m_points;
    double before = 0.0, after = 0.0;
    for (int k = 0; k < 10; ++k) {
        before = std::max(before, DistancePointToSegment(P[i - k].x, P[i - k].y, P[i].x, P[i].y, P[i - 10].x,
                                                         P[i - 10].y));
        after = std::max(after, DistancePointToSegment(P[i + k].x, P[i + k].y, P[i].x, P[i].y, P[i + 10].x,
                                                       P[i + 10].y));
    }
    // Each side is measured against its own chord, so two straight runs give 0 however sharply
    // they meet; only bending within a side adds to the result.
    return before + after;
}
