// Clipping: "clip", "eoclip", "rectclip" and the "W" and "W*" of page
// contents cut the graphics state's clip down to a path; what is filled
// afterwards is intersected with the clip and what is stroked is cut where
// it leaves it, so that no part the file hides reaches the drawing (and the
// cutter).  gsave and grestore, "q" and "Q" save and restore the clip.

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

// The contours of a path flattened in document units, each closed back to
// its start.
std::vector<std::vector<CPoint>> Rings(const EPath& path, Box& box)
{
    std::vector<CPoint> flat;
    std::vector<int> starts;
    path.FlattenAll(flat, &starts, 1.0);
    std::vector<std::vector<CPoint>> rings;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t from = static_cast<std::size_t>(starts[i]);
        const std::size_t to = i + 1 < starts.size() ? static_cast<std::size_t>(starts[i + 1]) : flat.size();
        if (to <= from + 1)
            continue;
        std::vector<CPoint> ring(flat.begin() + static_cast<std::ptrdiff_t>(from),
                                 flat.begin() + static_cast<std::ptrdiff_t>(to));
        if (ring.front().x != ring.back().x || ring.front().y != ring.back().y)
            ring.push_back(ring.front());
        for (const CPoint& p : ring)
            box.Add(p);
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

bool InsideRings(const std::vector<std::vector<CPoint>>& rings, double x, double y)
{
    bool inside = false;
    for (const std::vector<CPoint>& ring : rings)
        for (std::size_t i = 1; i < ring.size(); ++i) {
            const CPoint& a = ring[i - 1];
            const CPoint& b = ring[i];
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / static_cast<double>(b.y - a.y) + a.x)
                inside = !inside;
        }
    return inside;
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

}  // namespace

// ---------------------------------------------------------------------------
// The region

std::shared_ptr<const PsClipRegion> PsClipRegion::FromOutline(std::unique_ptr<EPath> outline)
{
    auto region = std::make_shared<PsClipRegion>();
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
    return InsideRings(rings, x, y);
}

void PsClipRegion::Crossings(CPoint a, CPoint b, std::vector<double>& at) const
{
    if (empty)
        return;
    if (std::max<int>(a.x, b.x) < minX || std::min<int>(a.x, b.x) > maxX || std::max<int>(a.y, b.y) < minY ||
        std::min<int>(a.y, b.y) > maxY)
        return;
    const double rx = b.x - a.x, ry = b.y - a.y;
    for (const std::vector<CPoint>& ring : rings)
        for (std::size_t i = 1; i < ring.size(); ++i) {
            const CPoint& c = ring[i - 1];
            const CPoint& d = ring[i];
            const double sx = d.x - c.x, sy = d.y - c.y;
            const double den = rx * sy - ry * sx;
            if (den == 0.0)
                continue;  // parallel: an edge along the segment cuts nothing off
            const double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / den;
            const double u = ((c.x - a.x) * ry - (c.y - a.y) * rx) / den;
            if (t > 0.0 && t < 1.0 && u >= 0.0 && u <= 1.0)
                at.push_back(t);
        }
}

// ---------------------------------------------------------------------------
// The clip operators

void CPile::IntersectClip(std::unique_ptr<EPath> outline)
{
    std::shared_ptr<const PsClipRegion> added = PsClipRegion::FromOutline(std::move(outline));
    if (!Clip || added->empty) {
        Clip = added;
        return;
    }
    if (Clip->empty)
        return;
    const PsClipRegion& old = *Clip;
    if (old.outline->m_kinds == added->outline->m_kinds && old.outline->m_points == added->outline->m_points)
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
    EPath* both = engine->CombineEvenOdd(*old.outline, *added->outline, 2);
    if (!both) {
        Clip = PsClipRegion::Nothing();
        return;
    }
    Clip = PsClipRegion::FromOutline(std::unique_ptr<EPath>(both));
}

bool CPile::OpClip()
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
    IntersectClip(std::move(outline));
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

void CPile::ClipSubpathsForFill()
{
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
                clipInShape = clipInShape || (!OnRings(rings, p.x, p.y) && InsideRings(rings, p.x, p.y));
        if (!clipInShape) {
            if (outside)
                Subpaths.m_paths.clear();
            return;
        }
    }
    PathBooleanEngine* engine = GetPathBooleanEngine();
    if (!engine)
        return;
    std::unique_ptr<EPath> cut(engine->CombineEvenOdd(shape, *clip.outline, 2));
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
    for (int i = 0; i < static_cast<int>(Subpaths.m_paths.size()); ++i) {
        const PostscriptChemin& sub = Subpaths.m_paths[static_cast<std::size_t>(i)];
        if (!ConvertSubpath(i, line, Subpaths)) {
            kept.push_back(sub);  // the stroke passes it over as it is
            continue;
        }
        std::vector<CPoint> flat;
        line.FlattenAll(flat, nullptr, 1.0);
        if (flat.empty())
            continue;
        Box box;
        for (const CPoint& p : flat)
            box.Add(p);
        if (box.maxX < clip.minX || box.minX > clip.maxX || box.maxY < clip.minY || box.minY > clip.maxY)
            continue;
        if (clip.rectangle && box.minX >= clip.minX && box.maxX <= clip.maxX && box.minY >= clip.minY &&
            box.maxY <= clip.maxY) {
            kept.push_back(sub);
            continue;
        }
        // The line cut at every crossing; the pieces inside kept, joined
        // where they follow each other.
        std::vector<std::vector<CPoint>> pieces;
        bool open = false, crossed = false;
        std::vector<double> at;
        for (std::size_t k = 1; k < flat.size(); ++k) {
            const CPoint a = flat[k - 1], b = flat[k];
            at.clear();
            clip.Crossings(a, b, at);
            crossed = crossed || !at.empty();
            std::sort(at.begin(), at.end());
            at.insert(at.begin(), 0.0);
            at.push_back(1.0);
            for (std::size_t j = 1; j < at.size(); ++j) {
                const double t0 = at[j - 1], t1 = at[j];
                if (t1 - t0 <= 0.0)
                    continue;
                const double tm = (t0 + t1) / 2;
                // A piece along the clip's edge is kept: half its width shows.
                const bool in = clip.Where(a.x + (b.x - a.x) * tm, a.y + (b.y - a.y) * tm) >= 0;
                const auto pointAt = [&](double t) {
                    return CPoint(static_cast<LONG>(std::lround(a.x + (b.x - a.x) * t)),
                                  static_cast<LONG>(std::lround(a.y + (b.y - a.y) * t)));
                };
                if (!in) {
                    open = false;
                    continue;
                }
                if (!open) {
                    pieces.emplace_back();
                    pieces.back().push_back(pointAt(t0));
                    open = true;
                }
                const CPoint end = pointAt(t1);
                if (end.x != pieces.back().back().x || end.y != pieces.back().back().y)
                    pieces.back().push_back(end);
            }
        }
        if (!crossed) {
            // Whole inside (or along the clip's edge): kept with its curves.
            bool outside = false;
            for (const CPoint& p : flat)
                outside = outside || clip.Where(p.x, p.y) < 0;
            if (!outside)
                kept.push_back(sub);
            continue;
        }
        // A closed line cut open: its last piece runs on into its first.
        const bool closed = flat.front().x == flat.back().x && flat.front().y == flat.back().y;
        if (closed && pieces.size() >= 2 && open && clip.Where(flat.front().x, flat.front().y) >= 0) {
            std::vector<CPoint>& last = pieces.back();
            last.insert(last.end(), pieces.front().begin() + 1, pieces.front().end());
            pieces.erase(pieces.begin());
        }
        for (const std::vector<CPoint>& piece : pieces) {
            if (piece.size() < 2)
                continue;
            PostscriptChemin c = sub;
            c.Clear();
            c.MoveTo(ToPoints(piece.front().x), ToPoints(piece.front().y));
            for (std::size_t k = 1; k < piece.size(); ++k)
                c.LineTo(ToPoints(piece[k].x), ToPoints(piece[k].y));
            kept.push_back(std::move(c));
        }
    }
    line.m_kinds.clear();
    line.m_points.clear();
    Subpaths.m_paths = std::move(kept);
}
