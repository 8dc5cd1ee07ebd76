// EPath: the silhouette of an outline extruded toward a vanishing point.
// Every edge is the foot of a side wall between the front face (the outline)
// and the back face (the outline pulled toward the point); where the wall
// turns toward the eye the front edge shows, otherwise the back edge.

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/scalcul.h"
#include "path/path.h"
#include "path/path_booleans.h"
#include "path/path_contours.h"

int EPath::IsFaceTowardEye(const std::vector<Point3d>& q, double ex, double ey, double ez)
{
    if (q.size() < 2) return 1;
    const Point3d& o = q[0];
    double u[3] = {q[1].x - o.x, q[1].y - o.y, q[1].z - o.z};
    double v[3] = {q.back().x - o.x, q.back().y - o.y, q.back().z - o.z};
    const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    const double lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (lu == 0.0 || lv == 0.0) return 1;
    for (int i = 0; i < 3; ++i) u[i] /= lu, v[i] /= lv;
    double n[3];
    SCalcul::CrossProduct3d(u[0], u[1], u[2], v[0], v[1], v[2], &n[0], &n[1], &n[2]);
    double w[3] = {ex - o.x, ey - o.y, ez - o.z};
    const double lw = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    if (lw == 0.0) return 1;
    for (double& c : w) c /= lw;
    const double ln = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (ln == 0.0) return 1;
    const double c = SCalcul::DotProduct3d(w[0], w[1], w[2], n[0], n[1], n[2]) / ln;
    return (c < 0.0 || c > 1.0) ? 0 : 1;
}

namespace {

struct Extruder {
    int vx, vy;
    double f, h, ex, ey, ez;
    std::vector<CPoint> out;

    CPoint Back(CPoint p) const
    {
        return CPoint(p.x + static_cast<int>((vx - p.x) * f), p.y + static_cast<int>((vy - p.y) * f));
    }
    bool Facing(CPoint p, CPoint q) const
    {
        const std::vector<EPath::Point3d> face = {{p.x / 10000.0, p.y / 10000.0, h},
                                                  {q.x / 10000.0, q.y / 10000.0, h},
                                                  {q.x / 10000.0, q.y / 10000.0, 0.0},
                                                  {p.x / 10000.0, p.y / 10000.0, 0.0}};
        return EPath::IsFaceTowardEye(face, ex, ey, ez) != 0;
    }
    void Add(CPoint p)
    {
        if (out.empty() || out.back() != p) out.push_back(p);
    }
    void Edge(CPoint p, CPoint q)
    {
        if (Facing(p, q)) {
            Add(p);
            Add(q);
        } else {
            Add(Back(p));
            Add(Back(q));
        }
    }
    // The chords of a flattened curve: a facing chord gives its start (the
    // next chord or segment gives its end), a turned-away one both back ends.
    void Chords(const std::vector<CPoint>& q)
    {
        for (std::size_t j = 0; j + 1 < q.size(); ++j) {
            if (Facing(q[j], q[j + 1])) {
                Add(q[j]);
            } else {
                Add(Back(q[j]));
                Add(Back(q[j + 1]));
            }
        }
    }
};

}  // namespace

void EPath::BuildExtrusionOutline(SElemList& list, int vx, int vy, int, double f, int)
{
    f = std::clamp(f, 0.0, 1.0);
    if (m_kinds.empty() || m_points.empty()) return;
    CRect b;
    GetBounds(&b, 0);
    const int cx = (ElemLeft(b) + ElemRight(b)) / 2, cy = (ElemBottom(b) + ElemTop(b)) / 2;
    double l = SCalcul::Distance(vx, vy, cx, cy) / 10000.0;
    Extruder x{vx, vy, f, l * f, vx / 10000.0, vy / 10000.0, l == 0.0 ? 10.0 : l, {}};

    // One silhouette per contour: a move starts the next one.
    std::vector<std::vector<CPoint>> outlines;
    pathops::WalkFlattened(
        m_kinds, m_points,
        [&](CPoint) {
            if (!x.out.empty()) outlines.push_back(std::move(x.out));
            x.out.clear();
        },
        [&](CPoint a, CPoint b) { x.Edge(a, b); }, [&](const std::vector<CPoint>& q) { x.Chords(q); });
    if (!x.out.empty()) outlines.push_back(std::move(x.out));

    PathBooleanEngine* engine = GetPathBooleanEngine();
    for (std::vector<CPoint>& o : outlines) {
        if (o.size() < 2) continue;
        if (o.back() != o.front()) o.push_back(o.front());
        std::vector<int> kinds(o.size(), kNodeLine);
        kinds[0] = kNodeMove;
        auto* outline = new EPath();
        outline->SetGeometry(kinds, o);
        outline->CopyStyleFrom(this);
        outline->m_closed = 1;
        outline->RecalcBounds(0);
        std::vector<EPath*> loops;
        if (engine && engine->SplitSelfCrossingLoops(*outline, loops) && !loops.empty()) {
            // A silhouette that crosses itself: one closed path per loop.
            delete outline;
            for (EPath* loop : loops) {
                loop->CopyStyleFrom(this);
                loop->m_closed = 1;
                loop->RecalcBounds(0);
                list.push_back(loop);
            }
        } else {
            list.push_back(outline);
        }
    }
}
