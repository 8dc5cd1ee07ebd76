// Affine transform of the points and small path utilities.

#include <cmath>

#include "path/path.h"
#include "path/path_contours.h"

namespace {

// Both results come from the original x and y. The casts cut towards zero, so 2.7 becomes 2 and
// -2.7 becomes -2.
CPoint Transformed(const Matrice& m, CPoint p)
{
    const double x = m.m00 * p.x + m.m01 * p.y + m.m02;
    const double y = m.m10 * p.x + m.m11 * p.y + m.m12;
    return CPoint(static_cast<int>(x), static_cast<int>(y));
}

}  // namespace

void EPath::ApplyMatrix(const Matrice& m, BOOL allSlots)
{
    if (allSlots || !pathops::IsWellFormed(m_kinds, m_points)) {
        // A malformed path has no node structure to follow: every point
        // moves, which is what a transform of all slots does anyway.
        for (CPoint& p : m_points)
            p = Transformed(m, p);
    } else {
        size_t j = 0;
        for (int kind : m_kinds) {
            const int used = NodePointCount(kind);
            for (int q = 0; q < used; ++q, ++j) {
                // This slot holds a 0 or 1 flag in x, not a position. Halving it with the other
                // points would turn 1 into 0 and reverse the arc's sweep.
                if (kind == kNodeArc && q == 1)
                    continue;  // the direction slot
                m_points[j] = Transformed(m, m_points[j]);
            }
        }
    }
    RecalcBounds(1);
}

// Adds to the caller's counters without clearing them first, so they must be set beforehand and
// can add up several paths. A null counter is skipped, and the unnamed ones are not touched.
void EPath::CountSegments(int* arcs, int* beziers, int*, int* lines, int*, int*, int*)
{
    for (int kind : m_kinds) {
        if (kind == kNodeArc && arcs)
            ++*arcs;
        else if (kind == kNodeBezier && beziers)
            ++*beziers;
        else if (kind == kNodeLine && lines)
            ++*lines;
    }
}

// Shortens the heights about y = 0 by the cosine: at 60 degrees, 1000 becomes 500. Bounds are not
// recalculated here.
void EPath::TiltY(int degrees)
{
    const double c = std::cos(degrees * M_PI / 180.0);
    for (CPoint& p : m_points) {
        // cos(90 degrees) is not exactly 0 in doubles.
        const double y = p.y * c;
        p.y = std::fabs(y) < 1e-6 ? 0 : static_cast<int>(y);
    }
}

// The given point is the corner with the largest y, not the centre. For (100, 100) with halves 20
// and 30 the others are (120, 70), (100, 40) and (80, 70), and the last point repeats the first to
// close the outline.
void EPath::SetDiamond(int x, int y, int halfWidth, int halfHeight)
{
    m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
    m_points = {CPoint(x, y), CPoint(x + halfWidth, y - halfHeight), CPoint(x, y - 2 * halfHeight),
                CPoint(x - halfWidth, y - halfHeight), CPoint(x, y)};
    m_closed = 1;
}

int EPath::FindLeftmostNode() const
{
    if (!pathops::IsWellFormed(m_kinds, m_points))
        return 0;
    int result = 0;
    int reference = m_points.front().x;
    size_t j = 0;
    for (size_t n = 0; n < m_kinds.size(); ++n) {
        j += NodePointCount(m_kinds[n]);
        // j is already past this node, so j - 1 is its end point. Control points and arc centres
        // don't count, and of equally far left nodes the first wins.
        const int x = m_points[j - 1].x;
        if (x < reference) {
            result = static_cast<int>(n);
            reference = x;
        }
    }
    return result;
}

// Only line nodes compete, and they are measured against the start of their own contour, since
// each move resets the reference. The result is 0 if no line ends to the left of it.
int EPath::FindLeftmostLineNode() const
{
    if (!pathops::IsWellFormed(m_kinds, m_points))
        return 0;
    int result = 0;
    int reference = 0;
    size_t j = 0;
    for (size_t n = 0; n < m_kinds.size(); ++n) {
        const int kind = m_kinds[n];
        if (kind == kNodeMove) {
            reference = m_points[j].x;
        } else if (kind == kNodeLine && m_points[j].x < reference) {
            result = static_cast<int>(n);
            reference = m_points[j].x;
        }
        j += NodePointCount(kind);
    }
    return result;
}

int EPath::FindLongSegment(int length) const
{
    if (!pathops::IsWellFormed(m_kinds, m_points))
        return -1;
    CPoint current(0, 0);
    size_t j = 0;
    for (size_t n = 0; n < m_kinds.size(); ++n) {
        const int kind = m_kinds[n];
        if (kind == kNodeMove) {
            current = m_points[j];
        } else if (kind == kNodeLine) {
            const CPoint end = m_points[j];
            // The segment must be strictly longer: from (0, 0) to (3, 4) is exactly 5 and does not
            // pass a length of 5. Converting to double first keeps large coordinates from
            // overflowing in the subtraction.
            if (std::hypot(double(end.x) - current.x, double(end.y) - current.y) > length)
                return static_cast<int>(n);
            current = end;
        }
        j += NodePointCount(kind);
    }
    return -1;
}
