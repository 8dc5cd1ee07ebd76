// EPath: running direction, joining, the polyline family and the start of a
// closed contour.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "geometry/helpers.h"
#include "path/arc_start.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "path/path_contours.h"
#include "path/path_view_split.h"

using pathops::IsWellFormed;
using pathops::NodeFirstPoints;

namespace {


// Union of two element rectangles (bottom in .top, top in .bottom), normalised.
CRect UnionBounds(const CRect& a, const CRect& b)
{
    // Taking the minimum and maximum over both edges of both rectangles makes the result right
    // even when an input has its edges swapped. With x edges 50, 10 and 20, 80 the union runs from
    // 10 to 80.
    const int left = std::min({a.left, a.right, b.left, b.right});
    const int right = std::max({a.left, a.right, b.left, b.right});
    const int bottom = std::min({a.top, a.bottom, b.top, b.bottom});
    const int top = std::max({a.top, a.bottom, b.top, b.bottom});
    return ElemRect(left, bottom, right, top);
}

}  // namespace

// ---------------------------------------------------------------------------
// Reversal

void EPath::Reverse()
{
    if (m_points.empty())
        return;
    // A node list that does not match its points cannot be walked backwards.
    if (!IsWellFormed(m_kinds, m_points))
        return;
    // Any nonzero orientation becomes 0, and 0 becomes 1, so the stored value follows the turned
    // outline.
    m_orientation = m_orientation == 0 ? 1 : 0;
    const int n = static_cast<int>(m_kinds.size());
    const int m = static_cast<int>(m_points.size());
    std::vector<int> kinds;
    std::vector<CPoint> points;
    kinds.reserve(m_kinds.size());
    points.reserve(m_points.size());
    kinds.push_back(kNodeMove);
    points.push_back(m_points[m - 1]);
    // Here j is the index of the end point of node i. Each case writes that node's inner points
    // and then the end point of the node before it, which is where the reversed segment finishes.
    // Kinds keep pace with the points, so M A, L B, M C, L D becomes M D, L C, M B, L A and the
    // contours stay apart.
    int j = m - 1;
    for (int i = n - 1; i >= 1; --i) {
        const int k = m_kinds[i];
        switch (k) {
        case kNodeMove:
        case kNodeLine:
            points.push_back(m_points[j - 1]);
            j -= 1;
            break;
        case kNodeBezier:
            points.push_back(m_points[j - 1]);
            points.push_back(m_points[j - 2]);
            points.push_back(m_points[j - 3]);
            j -= 3;
            break;
        case kNodeArc:
            // An arc holds centre, direction slot and end. The centre stays, the slot's x flips
            // between 0 and 1 because the arc is now run the other way, and the old start becomes
            // the end.
            points.push_back(m_points[j - 2]);
            points.push_back(CPoint(m_points[j - 1].x == 0 ? 1 : 0, 0));
            points.push_back(m_points[j - 3]);
            j -= 3;
            break;
        case kNodeQuadratic:
            points.push_back(m_points[j - 1]);
            points.push_back(m_points[j - 2]);
            j -= 2;
            break;
        default:
            break;
        }
        kinds.push_back(k);
    }
    m_kinds.swap(kinds);
    m_points.swap(points);
}

// ---------------------------------------------------------------------------
// Joining

void EPath::AppendPath(EPath* other)
{
    if (other == nullptr || other == this || other->m_kinds.empty())
        return;
    // The other path's opening move becomes a line, so its start is linked to this path's last
    // point by a straight segment. Both kinds own one point, so nodes and points still match. The
    // other path is emptied but not deleted, and neither the bounds nor the closed flag is touched
    // here.
    other->m_kinds[0] = kNodeLine;
    m_kinds.insert(m_kinds.end(), other->m_kinds.begin(), other->m_kinds.end());
    m_points.insert(m_points.end(), other->m_points.begin(), other->m_points.end());
    other->m_kinds.clear();
    other->m_points.clear();
}

// Joining a path to itself closes it. Otherwise the other path's first point is attached to this
// path's last point, so callers must turn both paths first, as JoinAtEnds does. The answer is 1 on
// success and 0 when nothing was joined.
int EPath::Join(EPath* other)
{
    if (other == nullptr)
        return 0;
    if (other == this) {
        const int m = static_cast<int>(m_points.size());
        if (m == 0)
            return 0;
        if (!m_kinds.empty() && m_kinds.back() == kNodeArc && m >= 4) {
            // The last arc's start, centre, slot and end are the final four points. It is refitted
            // while the old end is still stored, because the overwrite below would lose the point
            // the old arc was built on.
            RecomputeArcCenter(m_points[m - 4], m_points[m - 3], m_points[m - 2], m_points[m - 1], m_points[0]);
            const bool afterLine = m_kinds.size() >= 3 && m_kinds[m_kinds.size() - 2] == kNodeLine;
            // The closing point may give way when the first node after it
            // is no arc (and is not this one).
            const bool endMayMove = m_kinds.size() >= 3 && m_kinds[1] != kNodeArc;
            CPoint end = m_points[0];
            KeepRefittedArcWithLooseEnd(m_points[m - 4], afterLine, m_points[m - 3], m_points[m - 2].x, end,
                                        endMayMove);
            // The refit works on a copy of the first point and may shift it. It is stored before
            // the last point is copied from it, so both ends finish on the same place.
            m_points[0] = end;
        }
        // No closing segment is added: the last point itself is moved. An outline (0,0), (100,0),
        // (100,100), (3,2) ends at (0,0) afterwards and still has four points.
        m_points[m - 1] = m_points[0];
        m_closed = 1;
        return 1;
    }
    if (other->m_kinds.size() < 2 || other->m_points.empty())
        return 0;
    if (!IsWellFormed(other->m_kinds, other->m_points))
        return 0;
    CRect mine, theirs;
    // Both boxes are read before any point moves or is erased. The qualified calls run the base
    // class version directly, without virtual dispatch.
    SElem::GetBounds(&mine, 0);
    other->SElem::GetBounds(&theirs, 0);
    if (m_points.empty()) {
        // Nothing to join to: this path takes the other's outline whole.
        m_kinds = other->m_kinds;
        m_points = other->m_points;
    } else {
        auto& op = other->m_points;
        if (other->m_kinds[1] == kNodeArc && op.size() >= 4) {
            // Points op[0] to op[3] are the arc's old start, centre, slot and end. The refit must
            // come before op[0] is erased below, since it needs the old start as well as the new
            // one.
            RecomputeArcCenterAt(m_points.back(), op[0], op[1], op[2], op[3]);
            // The joined arc's end may give way when no arc starts there.
            const bool endMayMove = other->m_kinds.size() < 3 || other->m_kinds[2] != kNodeArc;
            KeepRefittedArcWithLooseEnd(m_points.back(), m_kinds.back() == kNodeLine, op[1], op[2].x, op[3],
                                        endMayMove);
        }
        // Dropping the other's move and first point makes its first segment start at this path's
        // last point, which swallows any gap. If this path ends at (10,0) and the other runs
        // (12,0) to (50,0), the joined segment runs (10,0) to (50,0). The other path is left
        // without its opening move.
        other->m_kinds.erase(other->m_kinds.begin());
        op.erase(op.begin());
        m_kinds.insert(m_kinds.end(), other->m_kinds.begin(), other->m_kinds.end());
        m_points.insert(m_points.end(), op.begin(), op.end());
    }
    // Only exact equality closes the path; ends one unit apart leave the flag as it was.
    if (m_points.back() == m_points.front())
        m_closed = 1;
    SetBounds(UnionBounds(mine, theirs));
    return 1;
}

// End 1 is a path's first point and end 2 its last. Join needs this path at end 2 and the other at
// end 1, so whichever path is the wrong way round is reversed first; the pair 2, 1 needs no
// turning. The reversals stay in the paths. For a self-join the end numbers are ignored.
int EPath::JoinAtEnds(EPath* other, int thisEnd, int otherEnd)
{
    if (other == this)
        return Join(other);
    if (other == nullptr || thisEnd <= 0 || otherEnd <= 0)
        return 0;
    if (thisEnd == 1 && otherEnd == 1) {
        Reverse();
    } else if (thisEnd == 1 && otherEnd == 2) {
        Reverse();
        other->Reverse();
    } else if (thisEnd == 2 && otherEnd == 2) {
        other->Reverse();
    }
    return Join(other);
}

// The ends are 1 for first and 2 for last, as JoinAtEnds expects, and both stay 0 when nothing
// meets. Coordinates must match exactly. When several pairs coincide the first test wins, so two
// outlines sharing their first points report 1, 1 even if their last points meet too.
void EPath::FindMeetingEnds(EPath* other, int* thisEnd, int* otherEnd)
{
    *thisEnd = 0;
    *otherEnd = 0;
    if (other == nullptr || m_kinds.empty() || m_points.empty() || other->m_kinds.empty() ||
        other->m_points.empty())
        return;
    const CPoint a0 = m_points.front(), a1 = m_points.back();
    const CPoint b0 = other->m_points.front(), b1 = other->m_points.back();
    if (b0 == a0) {
        *thisEnd = 1;
        *otherEnd = 1;
    } else if (b1 == a0) {
        *thisEnd = 1;
        *otherEnd = 2;
    } else if (b0 == a1) {
        *thisEnd = 2;
        *otherEnd = 1;
    } else if (b1 == a1) {
        *thisEnd = 2;
        *otherEnd = 2;
    }
}

int EPath::JoinIfEndsMeet(EPath* other)
{
    int a = 0, b = 0;
    FindMeetingEnds(other, &a, &b);
    if (a == 0 || b == 0)
        return 0;
    return JoinAtEnds(other, a, b);
}

int EPath::HasArc() const
{
    return std::find(m_kinds.begin(), m_kinds.end(), kNodeArc) != m_kinds.end() ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Polylines

void EPath::RemoveShortSteps(int minStep)
{
    if (!IsPolyline() || m_points.empty() || m_points.size() != m_kinds.size())
        return;
    // Contours are thinned one at a time, so a short distance between the end of one and the start
    // of the next is not taken for a short step.
    auto contours = pathops::SplitPolyline(*this);
    for (auto& c : contours)
        RemoveNearPoints(c, minStep);
    // A contour reduced to its start draws and cuts nothing: only a move of
    // the pen to it would be left. It goes, unless nothing else is left.
    std::vector<std::vector<CPoint>> kept;
    for (auto& c : contours)
        if (c.size() > 1)
            kept.push_back(std::move(c));
    // An empty kept list means no contour was moved out above, so contours[0] still holds its
    // start. That point gets a partner 100 units away on both axes, for example (40,60) and
    // (140,160), which keeps the path at two points, and m_erased records the collapse.
    if (kept.empty() && !contours.empty() && !contours[0].empty()) {
        const CPoint p = contours[0][0];
        kept.push_back({p, CPoint(p.x + 100, p.y + 100)});
        m_erased = 1;
    }
    pathops::StorePolyline(*this, kept);
}

namespace {

// Cuts every segment of one contour longer than maxLength.  With skipEqual a
// cut point equal to the last one is not inserted and the segment keeps its
// remainder.
std::vector<CPoint> SplitContour(const std::vector<CPoint>& in, double maxLength, bool skipEqual)
{
    std::vector<CPoint> out;
    out.reserve(in.size());
    if (in.empty())
        return out;
    out.push_back(in[0]);
    // Below one unit the pieces would be rounded onto their own start.
    const bool cut = maxLength >= 1.0;
    bool haveInserted = false;
    CPoint lastInserted;
    for (size_t b = 1; b < in.size(); ++b) {
        const CPoint end = in[b];
        if (cut) {
            CPoint from = in[b - 1];
            for (;;) {
                const double d = SCalcul::Distance(from.x, from.y, end.x, end.y);
                // Written as a negated test so that a distance that is not a number also ends the
                // loop.
                if (!(d - maxLength > 0.0))
                    break;
                CPoint q = end;
                // The negative length pulls q back from the end until it lies maxLength from the
                // start. For (0,0) to (250,0) and a maximum of 100, the first pass shortens by 150
                // to (100,0), the second by 50 to (200,0), and the last 50 units stay whole.
                if (!SCalcul::ExtendSegment(from.x, from.y, &q, -(d - maxLength)))
                    break;
                // The last cut is remembered across segments, so doubling back can trigger this.
                // With a maximum of 100, (0,0) to (200,0) is cut at (100,0); the way back to (0,0)
                // would be cut there again, so that segment stays whole.
                if (skipEqual && haveInserted && q == lastInserted)
                    break;
                haveInserted = true;
                lastInserted = q;
                out.push_back(q);
                from = q;
            }
        }
        // The original vertex is kept whether or not the segment was cut, so splitting adds points
        // and removes none.
        out.push_back(end);
    }
    return out;
}

void SplitLong(EPath& path, double maxLength, bool skipEqual)
{
    // Curves are flattened first and the result is stored as a polyline, so a path with curves or
    // arcs loses them even if no segment is long enough to cut.
    auto contours = pathops::FlattenContours(path, 1.0);
    for (auto& c : contours)
        c = SplitContour(c, maxLength, skipEqual);
    pathops::StorePolyline(path, contours);
}

}  // namespace

void EPath::SplitLongSegments(double maxLength)
{
    SplitLong(*this, maxLength, false);
}

void EPath::SplitLongSegmentsByUnit()
{
    // The limit is about 133.33 units. Cuts land on whole coordinates and each is measured from
    // the one before, so a segment from x 0 to x 300 is cut at 133 and 266.
    SplitLong(*this, 10000.0 / 75.0, true);
}

void SplitLongSegmentsInView(EPath& path, ElemView* view, double maxLength)
{
    if (!view || !pathops::IsWellFormed(path.m_kinds, path.m_points))
        return;
    std::vector<std::vector<CPoint>> contours;
    int idx = 0;
    for (int kind : path.m_kinds) {
        if (kind == kNodeMove || contours.empty())
            contours.emplace_back();
        // This loop does not change idx itself; it relies on the call to move it past the points
        // of the node just flattened.
        FlattenNodeForView(path, view, kind, idx, contours.back());
    }
    // Below one unit every cut point would round onto its own start.
    const bool cut = maxLength >= 1.0;
    for (auto& contour : contours) {
        if (!cut || contour.size() < 2)
            continue;
        std::vector<CPoint> out;
        out.reserve(contour.size());
        out.push_back(contour[0]);
        bool haveInserted = false;
        CPoint lastInserted;
        for (size_t b = 1; b < contour.size(); ++b) {
            const CPoint end = contour[b];
            CPoint from = contour[b - 1];
            for (;;) {
                const double d = SCalcul::Distance(from.x, from.y, end.x, end.y);
                if (!(d - maxLength > 0.0))
                    break;
                double qx = end.x, qy = end.y;
                // The cut is worked out in doubles and rounded to the nearest unit just below, so
                // the loop measures its next step from the rounded point.
                if (!SCalcul::ExtendSegmentD(from.x, from.y, &qx, &qy, -(d - maxLength)))
                    break;
                const CPoint q(static_cast<int>(std::lround(qx)), static_cast<int>(std::lround(qy)));
                if (q == from)
                    break;  // no progress: the rest stays one segment
                const bool repeated = haveInserted && q == lastInserted;
                haveInserted = true;
                lastInserted = q;
                // The repeat test compares with the cut before this one, so its result is taken
                // before lastInserted is overwritten. A repeated cut leaves the rest of the
                // segment whole.
                if (repeated)
                    break;
                out.push_back(q);
                from = q;
            }
            out.push_back(end);
        }
        contour.swap(out);
    }
    pathops::StorePolyline(path, contours);
}

void EPath::SmoothPolyline()
{
    auto contours = pathops::FlattenContours(*this, 1.0);
    if (m_kinds.size() > 1) {
        for (auto& c : contours) {
            const int count = static_cast<int>(c.size());
            if (count < 2)
                continue;
            for (int j = 0; j <= count - 2; ++j) {
                const CPoint prev = j == 0 ? c[std::max(count - 2, 0)] : c[j - 1];
                const CPoint next = j == count - 2 ? c[1] : c[j + 1];
                // Half the weight stays on the point and a quarter goes to each neighbour, with
                // fractions cut toward zero. A point (100,0) between (0,0) and (0,40) moves to
                // (50,10). Points are replaced in place, so from the second one on the previous
                // neighbour is already smoothed.
                c[j] = CPoint(static_cast<int>(0.5 * c[j].x + 0.25 * prev.x + 0.25 * next.x),
                              static_cast<int>(0.5 * c[j].y + 0.25 * prev.y + 0.25 * next.y));
            }
        }
    }
    pathops::StorePolyline(*this, contours);
    RecalcBounds(0);
}

// ---------------------------------------------------------------------------
// Direction

int EPath::FindMaxYPoint() const
{
    // Ties on y go to the smaller x, so the choice does not hang on where the outline starts
    // unless points coincide. The result is a point index, which equals a node index only in a
    // polyline. An empty path also gives 0.
    int best = 0;
    for (int i = 1; i < static_cast<int>(m_points.size()); ++i) {
        const CPoint p = m_points[i], b = m_points[best];
        if (p.y > b.y || (p.y == b.y && p.x < b.x))
            best = i;
    }
    return best;
}

void EPath::SetDirection(int direction)
{
    // Measuring is done on a flattened copy without tiny steps, so a small kink at the top does
    // not decide the turn. The real path keeps its curves and is at most reversed.
    EPath copy;
    copy.m_kinds = m_kinds;
    copy.m_points = m_points;
    copy.m_closed = m_closed;
    copy.ConvertToPolyline(1.0);
    copy.RemoveShortSteps(35);
    const auto contours =
        pathops::PolylineContours(copy.m_kinds, static_cast<int>(copy.m_points.size()));

    bool measured = false;
    int turn = 0;
    if (m_closed && !copy.m_points.empty()) {
        const int i = copy.FindMaxYPoint();
        // The turn is taken inside the contour of the topmost point; its last
        // point repeats its first, so the point before the first is the
        // second-to-last.
        for (const auto& r : contours) {
            if (i < r.begin || i >= r.end)
                continue;
            // Four points are the least a closed triangle needs, as its first point is repeated at
            // the end. With fewer, nothing is measured and the path is not turned.
            if (r.size() >= 4) {
                const auto& P = copy.m_points;
                CPoint a, b, c;
                if (i > r.begin && i < r.end - 1) {
                    a = P[i - 1];
                    b = P[i];
                    c = P[i + 1];
                } else {
                    a = P[r.end - 2];
                    b = P[r.begin];
                    c = P[r.begin + 1];
                }
                turn = SCalcul::TurnDirection(a.x, a.y, b.x, b.y, c.x, c.y);
                measured = true;
            }
            break;
        }
    }
    if (measured) {
        // At an extreme point of an outline that does not cross itself, the corner bulges outward,
        // so its turn gives the direction of the whole contour. Direction 1 reverses a positive
        // turn and direction 0 a negative one.
        if ((direction == 1 && turn > 0) || (direction == 0 && turn < 0))
            Reverse();
        // Set after Reverse, which flips m_orientation itself.
        m_orientation = direction;
    } else if (!m_closed && !m_points.empty()) {
        const int firstX = m_points.front().x;
        const int lastX = m_points.back().x;
        // An open path is judged by its end points alone: direction 1 wants it to run toward
        // larger x, so one going from x 50 to x 10 is reversed.
        if (direction == 1 ? firstX > lastX : firstX <= lastX)
            Reverse();
        m_orientation = direction;
    }
    // Recorded even when no direction could be measured. TrimSharpCorners hands this value to the
    // engine.
    m_wantedOrientation = direction;
}

// ---------------------------------------------------------------------------
// Start of a closed contour

void EPath::MoveStartToNode(int node)
{
    if (!m_closed)
        return;
    const int n = static_cast<int>(m_kinds.size());
    if (node < 1 || node > n - 1 || !IsWellFormed(m_kinds, m_points))
        return;
    // The contour holding the node: [a, b) in nodes.
    int a = node;
    while (a > 0 && m_kinds[a] != kNodeMove)
        --a;
    if (a == node)
        return;  // already the start of its contour
    int b = node + 1;
    while (b < n && m_kinds[b] != kNodeMove)
        ++b;
    // The lookup gives each node's first point and needs one entry past the last node, because b
    // may equal n below.
    const std::vector<int> first = NodeFirstPoints(m_kinds);
    std::vector<int> kinds(m_kinds.begin(), m_kinds.begin() + a);
    std::vector<CPoint> points(m_points.begin(), m_points.begin() + first[a]);
    kinds.push_back(kNodeMove);
    // The point before the node's own points is where its segment begins, and that becomes the new
    // start. For M A, L B, L C, L A and node 2 the start is B, and the result is M B, L C, L A, L
    // B.
    points.push_back(m_points[first[node] - 1]);
    kinds.insert(kinds.end(), m_kinds.begin() + node, m_kinds.begin() + b);
    points.insert(points.end(), m_points.begin() + first[node], m_points.begin() + first[b]);
    // The nodes before the chosen one follow on, without the old move. That leaves no gap because
    // a closed contour's last point repeats its first. Contours before and after this one are
    // copied unchanged.
    kinds.insert(kinds.end(), m_kinds.begin() + a + 1, m_kinds.begin() + node);
    points.insert(points.end(), m_points.begin() + first[a + 1], m_points.begin() + first[node]);
    kinds.insert(kinds.end(), m_kinds.begin() + b, m_kinds.end());
    points.insert(points.end(), m_points.begin() + first[b], m_points.end());
    m_kinds.swap(kinds);
    m_points.swap(points);
}
