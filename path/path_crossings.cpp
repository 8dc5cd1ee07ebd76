// EPath: a polyline split where it crosses a closed outline.  The output
// holds the polyline's points with every crossing inserted, and the breaks
// list where it passes from one side of the outline to the other, so that a
// later step (engraving fill, colour trapping) keeps or drops the stretches
// between them.

#include <algorithm>
#include <memory>
#include <vector>

#include "geometry/clippoly.h"
#include "path/path.h"

namespace {

using Clippers = std::vector<std::unique_ptr<ClipPoly>>;

// One clipper per contour of the clip outline: a clipper answers for the
// first contour a segment reaches, so every contour gets its own.
void AddClipContour(Clippers& clippers, int mode, const std::vector<double>& xs, const std::vector<double>& ys)
{
    std::size_t n = xs.size();
    // The contour closes itself; a repeated closing point (the clipper keeps
    // whole units) would add an edge of no length.
    auto same = [&](std::size_t i) {
        return static_cast<int>(xs[i]) == static_cast<int>(xs[0]) && static_cast<int>(ys[i]) == static_cast<int>(ys[0]);
    };
    while (n > 2 && same(n - 1)) --n;
    if (n < 2) return;
    auto clip = std::make_unique<ClipPoly>(mode);
    clip->AddContour(xs.data(), ys.data(), static_cast<int>(n), 1, 1);
    clippers.push_back(std::move(clip));
}

bool OnClip(Clippers& clippers, CPoint p)
{
    for (auto& c : clippers)
        if (c->IsPointOnContour(c->FindContour(1), p.x, p.y)) return true;
    return false;
}

// The subject's points with the crossings inserted; contour by contour (a
// move of the subject starts a new contour of the output and is no break).
int SplitSubject(const EPath& subject, Clippers& clippers, EPath* output, std::vector<int>& breaks)
{
    std::vector<int> kinds;
    std::vector<CPoint> points;
    const std::vector<CPoint>& P = subject.m_points;
    const int count = static_cast<int>(P.size());
    // The contours show only when there is one kind per point.
    const bool contours = subject.m_kinds.size() == P.size();
    if (count > 0) {
        kinds.push_back(kNodeMove);
        points.push_back(P[0]);
    }
    for (int k = 0; k + 1 < count; ++k) {
        const CPoint a = P[k], b = P[k + 1];
        if (contours && subject.m_kinds[k + 1] == kNodeMove) {
            kinds.push_back(kNodeMove);
            points.push_back(b);
            continue;
        }
        // Every clipper's answer for the segment: its two ends and the
        // crossings, sorted by x, then y.
        std::vector<CPoint> list;
        bool any = false;
        for (auto& c : clippers) {
            c->ClearCrossings();
            c->ClipSegment(a.x, a.y, b.x, b.y);
            // The clipper's answer holds the segment's two ends too.
            for (int i = 0; i < c->crossingCount; ++i) {
                const CPoint q(c->crossings[i].x, c->crossings[i].y);
                any = true;
                if (q != a && q != b) list.push_back(q);
            }
            c->ClearCrossings();
        }
        if (!any) {
            // The clipper's box of the outline (moved by the small shifts)
            // can miss a segment that ends on it: that end is still a break.
            kinds.push_back(kNodeLine);
            points.push_back(b);
            if (OnClip(clippers, b)) breaks.push_back(static_cast<int>(points.size()) - 1);
            continue;
        }
        list.push_back(a);
        list.push_back(b);
        // Two crossings that fall on one whole-unit point both stay: the
        // sides alternate at every crossing, and the stretches between them
        // are told apart by counting.
        std::stable_sort(list.begin(), list.end(),
                         [](CPoint p, CPoint q) { return p.x != q.x ? p.x < q.x : p.y < q.y; });
        const int m = static_cast<int>(list.size());
        // The list runs with the segment or against it.
        if (list.front() != a) std::reverse(list.begin(), list.end());
        for (int i = 1; i < m; ++i) {
            kinds.push_back(kNodeLine);
            points.push_back(list[i]);
            const bool end = i == m - 1;
            if (!end || OnClip(clippers, list[i])) breaks.push_back(static_cast<int>(points.size()) - 1);
        }
    }
    if (points.size() < 2) {
        breaks.clear();
        return 0;
    }
    output->SetGeometry(kinds, points);
    output->CopyStyleFrom(const_cast<EPath*>(&subject));
    output->RecalcBounds(0);
    return breaks.empty() ? 0 : 1;
}

}  // namespace

int EPath::ClipWithPath(EPath* clip, EPath* output, std::vector<int>& breaks, int mode) const
{
    if (!clip || !output || !IsPolyline() || !clip->IsPolyline()) return 0;
    breaks.clear();
    // The clip's points are moved by 0.001 + 0.0001 per index, so that a
    // line through a vertex meets the two edges at the same place.
    Clippers clippers;
    std::vector<double> xs, ys;
    const int n = static_cast<int>(std::min(clip->m_points.size(), clip->m_kinds.size()));
    for (int k = 0; k < n; ++k) {
        if (clip->m_kinds[k] == kNodeMove && !xs.empty()) {
            AddClipContour(clippers, mode, xs, ys);
            xs.clear(), ys.clear();
        }
        const double shift = 0.001 + 0.0001 * k;
        xs.push_back(clip->m_points[k].x + shift);
        ys.push_back(clip->m_points[k].y + shift);
    }
    AddClipContour(clippers, mode, xs, ys);
    return SplitSubject(*this, clippers, output, breaks);
}

int EPath::ClipWithPolygon(int count, const double* xs, const double* ys, EPath* output, std::vector<int>& breaks,
                           int mode) const
{
    if (!output) return 0;
    breaks.clear();
    Clippers clippers;
    if (count > 0 && xs && ys)
        AddClipContour(clippers, mode, std::vector<double>(xs, xs + count), std::vector<double>(ys, ys + count));
    return SplitSubject(*this, clippers, output, breaks);
}
