// Clipping: "clip", "eoclip", "rectclip" and the "W" and "W*" of page
// contents cut the graphics state's clip down to a path, taken by the
// operator's rule (nonzero winding or even-odd); what is filled afterwards
// is intersected with the clip, the shape by its own fill's rule, and what
// is stroked is cut where it leaves it, its curves kept as curves, so that
// no part the file hides reaches the drawing (and the cutter).  gsave and
// grestore, "q" and "Q" save and restore the clip.

#include <algorithm>
#include <cmath>

#include "formats/postscript/pile.h"
#include "path/path_booleans.h"

namespace {

// Document units back to points, a quarter unit away from zero so that the
// conversion to units (truncated) gives the same unit again.
double ToPoints(LONG u) { return (u + (u >= 0 ? 0.25 : -0.25)) * 72.0 / 10000.0; }

struct Box {
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    void Add(const CPoint& p)
    {
        if (!any) {
            minX = maxX = p.x;
            minY = maxY = p.y;
            any = true;
            return;
        }
        minX = std::min<int>(minX, p.x);
        maxX = std::max<int>(maxX, p.x);
        minY = std::min<int>(minY, p.y);
        maxY = std::max<int>(maxY, p.y);
    }
};

// Document units (fractions kept) back to points, as ToPoints does for
// whole units.
double UnitsToPoints(double u)
{
    const double whole = std::round(u);
    return ToPoints(static_cast<LONG>(whole));
}

// One stretch of a line in document units: a straight segment from p[0] to
// p[3], or a cubic curve through the controls p[1] and p[2].
struct Stretch {
    bool curve = false;
    double p[4][2] = {};

    void At(double t, double& x, double& y) const
    {
        if (!curve) {
            x = p[0][0] + (p[3][0] - p[0][0]) * t;
            y = p[0][1] + (p[3][1] - p[0][1]) * t;
            return;
        }
        const double u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        x = a * p[0][0] + b * p[1][0] + c * p[2][0] + d * p[3][0];
        y = a * p[0][1] + b * p[1][1] + c * p[2][1] + d * p[3][1];
    }

    // The part from t0 to t1, a curve's by de Casteljau's construction.
    Stretch Part(double t0, double t1) const
    {
        Stretch out = *this;
        if (!curve) {
            At(t0, out.p[0][0], out.p[0][1]);
            At(t1, out.p[3][0], out.p[3][1]);
            out.p[1][0] = out.p[0][0];
            out.p[1][1] = out.p[0][1];
            out.p[2][0] = out.p[3][0];
            out.p[2][1] = out.p[3][1];
            return out;
        }
        // Split at t1, keep the first part; split that at t0 / t1, keep the
        // second.
        const auto split = [](double (&q)[4][2], double t, bool keepFirst) {
            double l[4][2], r[4][2];
            for (int k = 0; k < 2; ++k) {
                const double ab = q[0][k] + (q[1][k] - q[0][k]) * t, bc = q[1][k] + (q[2][k] - q[1][k]) * t,
                             cd = q[2][k] + (q[3][k] - q[2][k]) * t;
                const double abc = ab + (bc - ab) * t, bcd = bc + (cd - bc) * t;
                const double m = abc + (bcd - abc) * t;
                l[0][k] = q[0][k], l[1][k] = ab, l[2][k] = abc, l[3][k] = m;
                r[0][k] = m, r[1][k] = bcd, r[2][k] = cd, r[3][k] = q[3][k];
            }
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 2; ++k)
                    q[j][k] = keepFirst ? l[j][k] : r[j][k];
        };
        if (t1 < 1)
            split(out.p, t1, true);
        if (t0 > 0 && t1 > 0)
            split(out.p, t0 / t1, false);
        return out;
    }
};

// Chords of a curve split evenly stray from it by at most an eighth of its
// greatest second difference (times six) over the count squared: the count
// that keeps them within half a unit.
int ChordCount(const Stretch& s)
{
    if (!s.curve)
        return 1;
    double bend = 0;
    for (int j = 0; j < 2; ++j)
        bend = std::max(bend, std::hypot(s.p[j][0] - 2 * s.p[j + 1][0] + s.p[j + 2][0],
                                         s.p[j][1] - 2 * s.p[j + 1][1] + s.p[j + 2][1]));
    constexpr double kStray = 0.5;
    return std::clamp(static_cast<int>(std::ceil(std::sqrt(0.75 * bend / kStray))), 1, 4096);
}

// The stretches of a path, one list per contour (arcs made lines first).
std::vector<std::vector<Stretch>> ContourStretches(const EPath& given)
{
    std::vector<std::vector<Stretch>> out;
    EPath lines;
    const EPath* path = &given;
    if (given.HasArc()) {
        lines.m_kinds = given.m_kinds;
        lines.m_points = given.m_points;
        lines.ConvertToPolyline(1.0);
        path = &lines;
    }
    const std::vector<CPoint>& p = path->m_points;
    std::size_t point = 0;
    double x = 0, y = 0;
    for (std::size_t k = 0; k < path->m_kinds.size(); ++k) {
        const int kind = path->m_kinds[k];
        const std::size_t need = static_cast<std::size_t>(NodePointCount(kind));
        if (need == 0 || point + need > p.size())
            break;
        Stretch s;
        s.p[0][0] = x, s.p[0][1] = y;
        if (kind == kNodeMove) {
            x = p[point].x;
            y = p[point].y;
            out.emplace_back();
        } else if (kind == kNodeQuadratic) {
            // Raised to a cubic of the same shape.
            s.curve = true;
            const double qx = p[point].x, qy = p[point].y;
            s.p[3][0] = p[point + 1].x, s.p[3][1] = p[point + 1].y;
            s.p[1][0] = x + 2.0 / 3.0 * (qx - x), s.p[1][1] = y + 2.0 / 3.0 * (qy - y);
            s.p[2][0] = s.p[3][0] + 2.0 / 3.0 * (qx - s.p[3][0]);
            s.p[2][1] = s.p[3][1] + 2.0 / 3.0 * (qy - s.p[3][1]);
        } else if (kind == kNodeBezier) {
            s.curve = true;
            for (std::size_t j = 0; j < 3; ++j) {
                s.p[j + 1][0] = p[point + j].x;
                s.p[j + 1][1] = p[point + j].y;
            }
        } else {
            s.p[3][0] = p[point].x, s.p[3][1] = p[point].y;
            s.p[1][0] = s.p[0][0], s.p[1][1] = s.p[0][1];
            s.p[2][0] = s.p[3][0], s.p[2][1] = s.p[3][1];
        }
        if (kind != kNodeMove) {
            if (out.empty())
                out.emplace_back();
            x = s.p[3][0];
            y = s.p[3][1];
            out.back().push_back(s);
        }
        point += need;
    }
    return out;
}

// The contours of a path flattened in document units, curves within half a
// unit, each closed back to its start.
std::vector<std::vector<CPoint>> Rings(const EPath& path, Box& box)
{
    std::vector<std::vector<CPoint>> rings;
    const auto at = [](double x, double y) {
        return CPoint(static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y)));
    };
    for (const std::vector<Stretch>& contour : ContourStretches(path)) {
        if (contour.empty())
            continue;
        std::vector<CPoint> ring{at(contour.front().p[0][0], contour.front().p[0][1])};
        for (const Stretch& s : contour) {
            const int n = ChordCount(s);
            for (int k = 1; k <= n; ++k) {
                double x, y;
                s.At(static_cast<double>(k) / n, x, y);
                const CPoint q = at(x, y);
                if (q.x != ring.back().x || q.y != ring.back().y)
                    ring.push_back(q);
            }
        }
        if (ring.size() < 2)
            continue;
        if (ring.front().x != ring.back().x || ring.front().y != ring.back().y)
            ring.push_back(ring.front());
        for (const CPoint& q : ring)
            box.Add(q);
        rings.push_back(std::move(ring));
    }
    return rings;
}

// Whether the point lies within a couple of units of an edge of the rings.
bool OnRings(const std::vector<std::vector<CPoint>>& rings, double x, double y)
{
    constexpr double kNear = 2.0;
    for (const std::vector<CPoint>& ring : rings)
        for (std::size_t i = 1; i < ring.size(); ++i) {
            const double ax = ring[i - 1].x, ay = ring[i - 1].y;
            const double dx = ring[i].x - ax, dy = ring[i].y - ay;
            const double len2 = dx * dx + dy * dy;
            double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            const double ex = ax + t * dx - x, ey = ay + t * dy - y;
            if (ex * ex + ey * ey <= kNear * kNear)
                return true;
        }
    return false;
}

// Inside the rings by the even-odd rule, or by the nonzero winding rule
// (rings that turn alike cover their overlap once).
bool InsideRings(const std::vector<std::vector<CPoint>>& rings, double x, double y, bool nonzero)
{
    int winding = 0;
    for (const std::vector<CPoint>& ring : rings)
        for (std::size_t i = 1; i < ring.size(); ++i) {
            const CPoint& a = ring[i - 1];
            const CPoint& b = ring[i];
            if ((a.y > y) == (b.y > y))
                continue;
            if (x < (b.x - a.x) * (y - a.y) / static_cast<double>(b.y - a.y) + a.x)
                winding += b.y > a.y ? 1 : -1;
        }
    return nonzero ? winding != 0 : (winding & 1) != 0;
}

// Whether the edges of the rings, those of `a` and of `b` together, cross
// one another more than `budget` times (an edge crossing another of its
// own ring counts too; edges that only touch do not). The count stops past
// the budget: the cost of cutting outlines grows with their crossings,
// that of counting them stays bounded.
bool CrossingsBeyond(const std::vector<std::vector<CPoint>>& a, const std::vector<std::vector<CPoint>>& b,
                     long budget)
{
    struct Edge {
        double x0, y0, x1, y1, minX, maxX, minY, maxY;
    };
    std::vector<Edge> edges;
    for (const auto* rings : {&a, &b})
        for (const std::vector<CPoint>& ring : *rings)
            for (std::size_t i = 1; i < ring.size(); ++i) {
                const double x0 = ring[i - 1].x, y0 = ring[i - 1].y, x1 = ring[i].x, y1 = ring[i].y;
                edges.push_back({x0, y0, x1, y1, std::min(x0, x1), std::max(x0, x1), std::min(y0, y1),
                                 std::max(y0, y1)});
            }
    std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.minX < r.minX; });
    const auto side = [](const Edge& e, double x, double y) {
        const double cross = (e.x1 - e.x0) * (y - e.y0) - (e.y1 - e.y0) * (x - e.x0);
        return (cross > 0) - (cross < 0);
    };
    // A sweep from left to right over the edges whose widths overlap.
    std::vector<const Edge*> open;
    long crossings = 0;
    for (const Edge& e : edges) {
        std::erase_if(open, [&](const Edge* o) { return o->maxX < e.minX; });
        for (const Edge* o : open) {
            if (o->maxY < e.minY || o->minY > e.maxY)
                continue;
            if (side(e, o->x0, o->y0) * side(e, o->x1, o->y1) < 0 && side(*o, e.x0, e.y0) * side(*o, e.x1, e.y1) < 0 &&
                ++crossings > budget)
                return true;
        }
        open.push_back(&e);
    }
    return false;
}

// A subpath record holding the nodes [from, to) of a path in document
// units, its style taken from the template.
PostscriptChemin SubpathOf(const EPath& path, std::size_t from, std::size_t to, std::size_t point,
                           const PostscriptChemin& style)
{
    PostscriptChemin out = style;
    out.Clear();
    for (std::size_t k = from; k < to; ++k) {
        const std::vector<CPoint>& p = path.m_points;
        switch (path.m_kinds[k]) {
        case kNodeMove:
            out.MoveTo(ToPoints(p[point].x), ToPoints(p[point].y));
            ++point;
            break;
        case kNodeLine:
            out.LineTo(ToPoints(p[point].x), ToPoints(p[point].y));
            ++point;
            break;
        case kNodeBezier:
            out.CurveTo(ToPoints(p[point].x), ToPoints(p[point].y), ToPoints(p[point + 1].x),
                        ToPoints(p[point + 1].y), ToPoints(p[point + 2].x), ToPoints(p[point + 2].y));
            point += 3;
            break;
        default:
            point += 3;
            break;
        }
    }
    return out;
}

// The contours of a path (lines and curves only) as closed subpath records.
void ContoursOf(EPath& path, const PostscriptChemin& style, std::vector<PostscriptChemin>& out)
{
    if (path.HasArc())
        path.ConvertToPolyline(1.0);
    std::size_t point = 0, startPoint = 0, start = 0;
    auto flush = [&](std::size_t end) {
        if (end > start + 1) {
            PostscriptChemin c = SubpathOf(path, start, end, startPoint, style);
            c.m_isClosed = 1;
            out.push_back(std::move(c));
        }
    };
    for (std::size_t k = 0; k < path.m_kinds.size(); ++k) {
        if (path.m_kinds[k] == kNodeMove && k > 0) {
            flush(k);
            start = k;
            startPoint = point;
        }
        point += path.m_kinds[k] == kNodeMove || path.m_kinds[k] == kNodeLine ? 1 : 3;
        if (point > path.m_points.size())
            return;
    }
    flush(path.m_kinds.size());
}

// The parameters at which a stretch crosses the clip's edges: a curve is
// followed along chords a fraction of a unit from it.
void CrossingsOf(const PsClipRegion& clip, const Stretch& s, std::vector<double>& at)
{
    if (!s.curve) {
        clip.Crossings(s.p[0][0], s.p[0][1], s.p[3][0], s.p[3][1], at);
        return;
    }
    double lo[2], hi[2];
    for (int k = 0; k < 2; ++k) {
        lo[k] = std::min({s.p[0][k], s.p[1][k], s.p[2][k], s.p[3][k]});
        hi[k] = std::max({s.p[0][k], s.p[1][k], s.p[2][k], s.p[3][k]});
    }
    if (hi[0] < clip.minX || lo[0] > clip.maxX || hi[1] < clip.minY || lo[1] > clip.maxY)
        return;
    const int n = ChordCount(s);
    double ax = s.p[0][0], ay = s.p[0][1];
    std::vector<double> local;
    for (int k = 1; k <= n; ++k) {
        const double t0 = static_cast<double>(k - 1) / n, t1 = static_cast<double>(k) / n;
        double bx, by;
        s.At(t1, bx, by);
        local.clear();
        // A crossing where two chords meet belongs to the later one.
        clip.Crossings(ax, ay, bx, by, local, k > 1);
        for (double t : local)
            at.push_back(t0 + (t1 - t0) * t);
        ax = bx;
        ay = by;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// The region

std::shared_ptr<const PsClipRegion> PsClipRegion::FromOutline(std::unique_ptr<EPath> outline, bool nonzero)
{
    auto region = std::make_shared<PsClipRegion>();
    region->nonzero = nonzero;
    Box box;
    region->rings = Rings(*outline, box);
    region->outline = std::shared_ptr<EPath>(outline.release());
    if (region->rings.empty() || !box.any || box.minX == box.maxX || box.minY == box.maxY) {
        region->empty = true;
        return region;
    }
    region->minX = box.minX;
    region->minY = box.minY;
    region->maxX = box.maxX;
    region->maxY = box.maxY;
    if (region->rings.size() == 1) {
        // One contour whose corners all sit on the box and whose edges are
        // upright: the box itself.
        const std::vector<CPoint>& ring = region->rings.front();
        bool upright = ring.size() >= 5;
        for (std::size_t i = 1; i < ring.size() && upright; ++i) {
            const CPoint& a = ring[i - 1];
            const CPoint& b = ring[i];
            upright = (a.x == b.x || a.y == b.y) && (a.x == box.minX || a.x == box.maxX) &&
                      (a.y == box.minY || a.y == box.maxY);
        }
        region->rectangle = upright;
    }
    return region;
}

std::shared_ptr<const PsClipRegion> PsClipRegion::Nothing()
{
    auto region = std::make_shared<PsClipRegion>();
    region->empty = true;
    return region;
}

int PsClipRegion::Where(double x, double y) const
{
    if (empty)
        return -1;
    if (OnRings(rings, x, y))
        return 0;
    return Inside(x, y) ? 1 : -1;
}

bool PsClipRegion::Inside(double x, double y) const
{
    if (empty || x < minX || x > maxX || y < minY || y > maxY)
        return false;
    if (rectangle)
        return true;
    return InsideRings(rings, x, y, nonzero);
}

void PsClipRegion::Crossings(CPoint a, CPoint b, std::vector<double>& at) const
{
    Crossings(a.x, a.y, b.x, b.y, at);
}

void PsClipRegion::Crossings(double ax, double ay, double bx, double by, std::vector<double>& at,
                             bool withStart) const
{
    if (empty)
        return;
    if (std::max(ax, bx) < minX || std::min(ax, bx) > maxX || std::max(ay, by) < minY || std::min(ay, by) > maxY)
        return;
    const double rx = bx - ax, ry = by - ay;
    for (const std::vector<CPoint>& ring : rings)
        for (std::size_t i = 1; i < ring.size(); ++i) {
            const CPoint& c = ring[i - 1];
            const CPoint& d = ring[i];
            const double sx = d.x - c.x, sy = d.y - c.y;
            const double den = rx * sy - ry * sx;
            if (den == 0.0)
                continue;  // parallel: an edge along the segment cuts nothing off
            const double t = ((c.x - ax) * sy - (c.y - ay) * sx) / den;
            const double u = ((c.x - ax) * ry - (c.y - ay) * rx) / den;
            if ((t > 0.0 || (withStart && t == 0.0)) && t < 1.0 && u >= 0.0 && u <= 1.0)
                at.push_back(t);
        }
}

// ---------------------------------------------------------------------------
// The clip operators

void CPile::IntersectClip(std::unique_ptr<EPath> outline, bool nonzero)
{
    std::shared_ptr<const PsClipRegion> added = PsClipRegion::FromOutline(std::move(outline), nonzero);
    if (!Clip || added->empty) {
        Clip = added;
        return;
    }
    if (Clip->empty)
        return;
    const PsClipRegion& old = *Clip;
    if (old.nonzero == added->nonzero && old.outline->m_kinds == added->outline->m_kinds &&
        old.outline->m_points == added->outline->m_points)
        return;  // the same clip again (a writer repeats it for each object)
    const auto within = [](const PsClipRegion& inner, const PsClipRegion& outer) {
        return inner.minX >= outer.minX && inner.maxX <= outer.maxX && inner.minY >= outer.minY &&
               inner.maxY <= outer.maxY;
    };
    if (added->rectangle && within(old, *added))
        return;  // the old clip lies inside the new rectangle
    if (old.rectangle && within(*added, old)) {
        Clip = added;
        return;
    }
    if (old.maxX <= added->minX || added->maxX <= old.minX || old.maxY <= added->minY || added->maxY <= old.minY) {
        Clip = PsClipRegion::Nothing();
        return;
    }
    if (old.rectangle && added->rectangle) {
        auto box = std::make_unique<EPath>();
        const int l = std::max(old.minX, added->minX), r = std::min(old.maxX, added->maxX);
        const int b = std::max(old.minY, added->minY), t = std::min(old.maxY, added->maxY);
        box->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
        box->m_points = {CPoint(l, b), CPoint(r, b), CPoint(r, t), CPoint(l, t), CPoint(l, b)};
        box->m_closed = 1;
        Clip = PsClipRegion::FromOutline(std::move(box));
        return;
    }
    PathBooleanEngine* engine = GetPathBooleanEngine();
    if (!engine) {
        Clip = added;  // no way to intersect: the last clip holds
        return;
    }
    if (CrossingsBeyond(old.rings, added->rings, Limits.maxCrossings))
        throw PsLimitReached{PsLimit::crossings};
    // The intersection's contours no longer overlap: even-odd from here on.
    EPath* both = engine->CombineByRules(*old.outline, old.nonzero, *added->outline, added->nonzero, 2);
    if (!both) {
        Clip = PsClipRegion::Nothing();
        return;
    }
    Clip = PsClipRegion::FromOutline(std::unique_ptr<EPath>(both));
}

bool CPile::OpClip(bool evenOdd)
{
    ListChemin path = Subpaths;
    if (CurrentSubpath.NodeCount() >= 2)
        path.m_paths.push_back(CurrentSubpath);
    auto outline = std::make_unique<EPath>();
    EPath part;
    for (int i = 0; i < static_cast<int>(path.m_paths.size()); ++i) {
        if (!ConvertSubpath(i, part, path))
            continue;
        part.CloseNodes();
        outline->m_kinds.insert(outline->m_kinds.end(), part.m_kinds.begin(), part.m_kinds.end());
        outline->m_points.insert(outline->m_points.end(), part.m_points.begin(), part.m_points.end());
    }
    part.m_kinds.clear();
    part.m_points.clear();
    // A clip path that made no outline here (drawn by operators this import
    // does not run, letters for instance) is not known: nothing is cut by it.
    if (outline->m_kinds.empty())
        return true;
    outline->m_closed = 1;
    IntersectClip(std::move(outline), !evenOdd);
    return true;
}

bool CPile::OpRectClip()
{
    if (!Need(4, "Error Pile rectclip\n"))
        return false;
    const double x = TopReal(3), y = TopReal(2), w = TopReal(1), h = TopReal(0);
    PopTimes(4);
    OpNewPath();
    const double corners[5][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
    auto box = std::make_unique<EPath>();
    for (int i = 0; i < 5; ++i) {
        double dx, dy;
        TransformPoint(corners[i][0], corners[i][1], Ctm, dx, dy);
        CPoint p;
        if (!ToUnits(dx, p.x) || !ToUnits(dy, p.y)) {
            ++m_refusedNumbers;
            return true;
        }
        box->m_kinds.push_back(i == 0 ? kNodeMove : kNodeLine);
        box->m_points.push_back(p);
    }
    box->m_closed = 1;
    IntersectClip(std::move(box));
    return true;
}

// ---------------------------------------------------------------------------
// Painting within the clip

void CPile::ClipSubpathsForFill(bool evenOdd)
{
    const bool nonzero = !evenOdd;
    if (!Clip || Subpaths.m_paths.empty())
        return;
    if (Clip->empty) {
        Subpaths.m_paths.clear();
        return;
    }
    // The shape: every subpath that makes an outline, closed.
    EPath shape, part;
    for (int i = 0; i < static_cast<int>(Subpaths.m_paths.size()); ++i) {
        if (!ConvertSubpath(i, part, Subpaths))
            continue;
        part.CloseNodes();
        shape.m_kinds.insert(shape.m_kinds.end(), part.m_kinds.begin(), part.m_kinds.end());
        shape.m_points.insert(shape.m_points.end(), part.m_points.begin(), part.m_points.end());
    }
    if (shape.m_kinds.empty())
        return;  // nothing that fills; the fill drops it as it is
    shape.m_closed = 1;
    Box box;
    const std::vector<std::vector<CPoint>> rings = Rings(shape, box);
    if (!box.any)
        return;
    const PsClipRegion& clip = *Clip;
    if (box.maxX <= clip.minX || box.minX >= clip.maxX || box.maxY <= clip.minY || box.minY >= clip.maxY) {
        Subpaths.m_paths.clear();
        return;
    }
    if (clip.rectangle && box.minX >= clip.minX && box.maxX <= clip.maxX && box.minY >= clip.minY &&
        box.maxY <= clip.maxY)
        return;
    // Whole inside when no edge of the shape leaves the clip and no corner
    // of the clip lies in the shape; whole outside the same way. Points on
    // the clip's edge decide nothing: a shape that is its own clip is kept.
    bool crossing = false, outside = false;
    std::vector<double> at;
    for (const std::vector<CPoint>& ring : rings) {
        for (std::size_t i = 1; i < ring.size() && !crossing; ++i) {
            at.clear();
            clip.Crossings(ring[i - 1], ring[i], at);
            crossing = !at.empty();
            outside = outside || clip.Where(ring[i].x, ring[i].y) < 0;
        }
        if (crossing)
            break;
    }
    if (!crossing) {
        bool clipInShape = false;
        for (const std::vector<CPoint>& ring : clip.rings)
            for (const CPoint& p : ring)
                clipInShape = clipInShape || (!OnRings(rings, p.x, p.y) && InsideRings(rings, p.x, p.y, nonzero));
        if (!clipInShape) {
            if (outside)
                Subpaths.m_paths.clear();
            return;
        }
    }
    PathBooleanEngine* engine = GetPathBooleanEngine();
    if (!engine)
        return;
    if (CrossingsBeyond(rings, clip.rings, Limits.maxCrossings))
        throw PsLimitReached{PsLimit::crossings};
    std::unique_ptr<EPath> cut(engine->CombineByRules(shape, nonzero, *clip.outline, clip.nonzero, 2));
    const PostscriptChemin style = Subpaths.m_paths.front();
    Subpaths.m_paths.clear();
    if (cut)
        ContoursOf(*cut, style, Subpaths.m_paths);
}

void CPile::ClipSubpathsForStroke()
{
    if (!Clip || Subpaths.m_paths.empty())
        return;
    if (Clip->empty) {
        Subpaths.m_paths.clear();
        return;
    }
    const PsClipRegion& clip = *Clip;
    std::vector<PostscriptChemin> kept;
    EPath line;
    std::vector<double> at;
    for (int i = 0; i < static_cast<int>(Subpaths.m_paths.size()); ++i) {
        const PostscriptChemin& sub = Subpaths.m_paths[static_cast<std::size_t>(i)];
        if (!ConvertSubpath(i, line, Subpaths)) {
            kept.push_back(sub);  // the stroke passes it over as it is
            continue;
        }
        Box box;
        const std::vector<std::vector<CPoint>> flat = Rings(line, box);
        if (!box.any)
            continue;
        if (box.maxX < clip.minX || box.minX > clip.maxX || box.maxY < clip.minY || box.minY > clip.maxY)
            continue;
        if (clip.rectangle && box.minX >= clip.minX && box.maxX <= clip.maxX && box.minY >= clip.minY &&
            box.maxY <= clip.maxY) {
            kept.push_back(sub);
            continue;
        }
        std::vector<Stretch> stretches;
        for (const std::vector<Stretch>& contour : ContourStretches(line))
            stretches.insert(stretches.end(), contour.begin(), contour.end());
        if (stretches.empty())
            continue;
        // The line cut at every crossing with the clip's edges; the pieces
        // inside kept, joined where they follow each other, curves as
        // curves (a stretch cut nowhere inside a piece stays whole).
        struct Piece {
            double x = 0, y = 0;
            std::vector<Stretch> stretches;
            std::size_t last = 0;   // the stretch the last one is a part of
            double lastFrom = 0.0;  // and where that part starts on it
        };
        std::vector<Piece> pieces;
        bool open = false, crossed = false, fromStart = false;
        for (std::size_t k = 0; k < stretches.size(); ++k) {
            const Stretch& s = stretches[k];
            at.clear();
            CrossingsOf(clip, s, at);
            crossed = crossed || !at.empty();
            std::sort(at.begin(), at.end());
            at.insert(at.begin(), 0.0);
            at.push_back(1.0);
            for (std::size_t j = 1; j < at.size(); ++j) {
                const double t0 = at[j - 1], t1 = at[j];
                if (t1 - t0 <= 1e-9)
                    continue;
                double mx, my;
                s.At((t0 + t1) / 2, mx, my);
                // A piece along the clip's edge is kept: half its width shows.
                if (clip.Where(mx, my) < 0) {
                    open = false;
                    continue;
                }
                if (open && pieces.back().last == k) {
                    // Runs on along the same stretch.
                    pieces.back().stretches.back() = s.Part(pieces.back().lastFrom, t1);
                    continue;
                }
                if (!open) {
                    pieces.emplace_back();
                    s.At(t0, pieces.back().x, pieces.back().y);
                    fromStart = fromStart || (k == 0 && t0 == 0.0);
                    open = true;
                }
                pieces.back().stretches.push_back(s.Part(t0, t1));
                pieces.back().last = k;
                pieces.back().lastFrom = t0;
            }
        }
        if (!crossed) {
            // Whole inside (or along the clip's edge): kept as it is.
            bool outside = false;
            for (const std::vector<CPoint>& ring : flat)
                for (const CPoint& p : ring)
                    outside = outside || clip.Where(p.x, p.y) < 0;
            if (!outside)
                kept.push_back(sub);
            continue;
        }
        // A closed line cut open: its last piece runs on into its first.
        const Stretch &first = stretches.front(), &end = stretches.back();
        const bool closed = std::lround(first.p[0][0]) == std::lround(end.p[3][0]) &&
                            std::lround(first.p[0][1]) == std::lround(end.p[3][1]);
        if (closed && pieces.size() >= 2 && open && fromStart) {
            std::vector<Stretch>& last = pieces.back().stretches;
            last.insert(last.end(), pieces.front().stretches.begin(), pieces.front().stretches.end());
            pieces.erase(pieces.begin());
        }
        for (const Piece& piece : pieces) {
            PostscriptChemin c = sub;
            c.Clear();
            c.MoveTo(UnitsToPoints(piece.x), UnitsToPoints(piece.y));
            for (const Stretch& s : piece.stretches) {
                if (s.curve)
                    c.CurveTo(UnitsToPoints(s.p[1][0]), UnitsToPoints(s.p[1][1]), UnitsToPoints(s.p[2][0]),
                              UnitsToPoints(s.p[2][1]), UnitsToPoints(s.p[3][0]), UnitsToPoints(s.p[3][1]));
                else
                    c.LineTo(UnitsToPoints(s.p[3][0]), UnitsToPoints(s.p[3][1]));
            }
            kept.push_back(std::move(c));
        }
    }
    line.m_kinds.clear();
    line.m_points.clear();
    Subpaths.m_paths = std::move(kept);
}
