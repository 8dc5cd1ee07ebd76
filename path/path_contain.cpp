// EPath: whether a point lies inside the outline, whether one path lies
// inside another, and how far a point lies from the outline.  Document units;
// the tests never change the path.  A segment never joins the end of one
// contour to the start of the next.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/scalcul.h"
#include "path/path.h"
#include "path/path_contours.h"
#include "path/path_inside_test.h"

namespace {

int SignOf(double y)
{
    return y < 0 ? -1 : 1;
}

// Ordered bounds without the pen.
void OrderedBounds(EPath& path, int& left, int& bottom, int& right, int& top)
{
    CRect b;
    path.SElem::GetBounds(&b, 0);
    left = std::min(b.left, b.right);
    right = std::max(b.left, b.right);
    bottom = std::min(b.top, b.bottom);
    top = std::max(b.top, b.bottom);
}

}  // namespace

BOOL EPath::IsNearPoint(int x, int y)
{
    int left, bottom, right, top;
    OrderedBounds(*this, left, bottom, right, top);
    if (!SCalcul::PointInRect(x, y, left, bottom, right, top))
        return 0;
    return PathInsideTest(*this).Contains(x, y) ? 1 : 0;
}

PathInsideTest::PathInsideTest(EPath& path)
{
    OrderedBounds(path, left_, bottom_, right_, top_);
    flat_.reset(path.CloneTransformed(0, 100));
    // Which contours close, noted before the short steps go: a closed
    // outline whose last step is short would otherwise lose its closing
    // step and let a ray through the gap.
    for (const auto& r : pathops::PolylineContours(flat_->m_kinds, static_cast<int>(flat_->m_points.size())))
        if (r.end > r.begin)
            starts_.emplace_back(flat_->m_points[r.begin],
                                 r.end - r.begin > 2 && flat_->m_points[r.begin] == flat_->m_points[r.end - 1]);
    flat_->RemoveShortSteps(30);
    for (const auto& r : pathops::PolylineContours(flat_->m_kinds, static_cast<int>(flat_->m_points.size())))
        contours_.emplace_back(r.begin, r.end);
}

PathInsideTest::~PathInsideTest() = default;

bool PathInsideTest::Contains(int x, int y) const
{
    if (!SCalcul::PointInRect(x, y, left_, bottom_, right_, top_))
        return false;
    const double rayEnd = static_cast<double>(right_ - left_) + 1000.0;
    const auto& P = flat_->m_points;
    long count = 0;
    std::size_t source = 0;
    for (const auto& [begin, end] : contours_) {
        int last = 1;
        bool carry = false;
        auto segment = [&](const CPoint& from, const CPoint& to) {
            // Coordinates relative to the test point, in 64 bits.
            const double px = static_cast<double>(from.x) - x, py = static_cast<double>(from.y) - y;
            const double qx = static_cast<double>(to.x) - x, qy = static_cast<double>(to.y) - y;
            if (px < 0 && qx < 0)
                return;
            const int s0 = carry ? last : SignOf(py);
            const int s1 = SignOf(qy);
            carry = qy == 0;
            double ix, iy;
            if (s0 != s1 && SCalcul::IntersectSegments(px, py, qx, qy, 0.0, 0.0, rayEnd, 0.0, &ix, &iy) == 1)
                ++count;
            last = s1;
        };
        for (int i = begin + 1; i < end; ++i)
            segment(P[i - 1], P[i]);
        // Every contour keeps its start: the closed one it came from.
        if (end <= begin)
            continue;
        while (source < starts_.size() && starts_[source].first != P[begin])
            ++source;
        if (source < starts_.size() && starts_[source++].second && P[end - 1] != P[begin])
            segment(P[end - 1], P[begin]);
    }
    return count % 2 == 1;
}

BOOL EPath::ConnectsTo(SElem* other)
{
    if (other == nullptr || m_points.empty())
        return 0;
    const CPoint p = m_points.front();
    return other->IsNearPoint(p.x, p.y) ? 1 : 0;
}

int EPath::IsOuterContour(const std::vector<EPath*>& paths, int self)
{
    int count = 0;
    for (int i = 0; i < static_cast<int>(paths.size()); ++i) {
        if (i == self || paths[i] == nullptr)
            continue;
        if (IsInside(paths[i]))
            ++count;
    }
    return count % 2 == 0 ? 1 : 0;
}

int EPath::IsNotEnclosed(const std::vector<EPath*>& paths, int self)
{
    int count = 0;
    for (int i = 0; i < static_cast<int>(paths.size()); ++i) {
        if (i == self || paths[i] == nullptr || !paths[i]->IsPath())
            continue;
        if (IsInside(paths[i]))
            ++count;
    }
    return count == 0 ? 1 : 0;
}

// Crossings of the upward vertical ray from (x, y) with the flattened
// outline.  A segment crosses when its ends lie on different sides of the
// ray's line, an end lying on the line counting as the right side: a vertex
// on the ray is crossed once when the outline passes through it and not at
// all (or twice) when the outline only touches it; a segment lying along the
// ray does not count.
int EPath::ContainsPointByRay(int x, int y)
{
    std::unique_ptr<EPath> owned;
    const EPath* poly = this;
    if (!(IsPolyline() && m_points.size() == m_kinds.size())) {
        owned.reset(static_cast<EPath*>(Clone()));
        owned->ConvertToPolyline(1.0);
        poly = owned.get();
    }
    const auto& P = poly->m_points;
    long count = 0;
    const double px0 = x, py0 = y;
    for (const auto& r : pathops::PolylineContours(poly->m_kinds, static_cast<int>(P.size()))) {
        for (int i = r.begin + 1; i < r.end; ++i) {
            const CPoint a = P[i - 1], b = P[i];
            const bool aRight = a.x >= x, bRight = b.x >= x;
            if (aRight == bRight)
                continue;
            // Height where the segment meets the ray's line.
            const double t = (px0 - a.x) / (static_cast<double>(b.x) - a.x);
            const double yy = a.y + t * (static_cast<double>(b.y) - a.y);
            if (yy >= py0)
                ++count;
        }
    }
    return count % 2 == 1 ? 1 : 0;
}

int EPath::ContainsPointInOutline(double x, double y, const std::vector<double>& outline)
{
    int left, bottom, right, top;
    OrderedBounds(*this, left, bottom, right, top);
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 2e9 || std::fabs(y) > 2e9)
        return 0;
    if (!SCalcul::PointInRect(static_cast<int>(x), static_cast<int>(y), left, bottom, right, top))
        return 0;
    const double rayEnd = static_cast<double>(right - left) + 1000.0;
    const size_t m = outline.size() / 2;
    int last = 1;
    bool carry = false;
    long count = 0;
    for (size_t k = 0; k + 1 < m; ++k) {
        const double sx = outline[2 * k] - x, sy = outline[2 * k + 1] - y;
        const double ex = outline[2 * k + 2] - x, ey = outline[2 * k + 3] - y;
        if (sx < 0 && ex < 0)
            continue;
        const int s0 = carry ? last : SignOf(sy);
        const int s1 = SignOf(ey);
        carry = sy == 0;
        double ix, iy;
        if (s0 != s1 && SCalcul::IntersectSegments(sx, sy, ex, ey, 0.0, 0.0, rayEnd, 0.0, &ix, &iy) == 1)
            ++count;
        last = s1;
    }
    return count % 2 == 1 ? 1 : 0;
}

double EPath::DistanceToPolyline(int x, int y, double tolerance) const
{
    const double kNone = 2147483647.0;
    const long long margin = static_cast<long long>(std::clamp(tolerance, -2e9, 2e9)) + 600;
    const double near = 0.75 * tolerance;
    const long long X = x, Y = y;
    double best = kNone;
    bool first = true;
    const auto& P = m_points;
    const int n = static_cast<int>(P.size());
    for (int i = 0; i + 1 < n; ++i) {
        // The step into the next contour is no segment.
        if (i + 1 < static_cast<int>(m_kinds.size()) && m_kinds[i + 1] == kNodeMove)
            continue;
        const CPoint a = P[i], b = P[i + 1];
        const bool isFirst = first;
        first = false;
        if ((a.x > X + margin && b.x > X + margin) || (a.y > Y + margin && b.y > Y + margin) ||
            (a.x < X - margin && b.x < X - margin) || (a.y < Y - margin && b.y < Y - margin))
            continue;
        const double d = SCalcul::DistancePointToSegmentD(x, y, a.x, a.y, b.x, b.y);
        if (isFirst) {
            best = d;
        } else if (d < best) {
            best = d;
            if (best < near)
                return best;
        }
    }
    return best;
}
