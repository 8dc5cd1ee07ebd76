/*
 * Stores subpaths as two parallel lists, node kinds and their coordinate values, and keeps a stack
 * of saved graphics states. The values of each node end with its end point, which is how
 * CurrentPoint finds it without looking at the kinds. FirstPoint, and through it ClosePath, relies
 * on a subpath beginning with MoveTo. GetBounds walks both lists in step, and the stack keeps a
 * running total of the path values it holds.
 */
#include "formats/postscript/ps_records.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

void Widen(double x, double y, double& minX, double& minY, double& maxX, double& maxY)
{
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
}

// Angle of (x, y) about the centre in [0, 2 pi).
double AngleOf(double cx, double cy, double x, double y)
{
    double a = std::atan2(y - cy, x - cx);
    // atan2 gives negative angles below the centre; a full turn brings them into range, so -pi/2
    // becomes 3 pi/2.
    if (a < 0)
        a += 2 * kPi;
    return a;
}

// Widens the bounds by the points where the arc from start to end about the
// centre crosses the axes (counter-clockwise for direction 0).
void WidenByArc(double sx, double sy, double cx, double cy, double ex, double ey, int direction,
                double& minX, double& minY, double& maxX, double& maxY)
{
    // The node stores no radius, so it is taken from the end point.
    const double r = std::hypot(ex - cx, ey - cy);
    double from = AngleOf(cx, cy, sx, sy);
    double to = AngleOf(cx, cy, ex, ey);
    if (direction != 0)
        std::swap(from, to);  // a clockwise arc covers the counter-clockwise span end -> start
    double span = to - from;
    // Equal start and end angles count as a full circle, not as an empty arc.
    if (span <= 0)
        span += 2 * kPi;
    for (int q = 0; q < 4; ++q) {
        // Measures how far each axis direction lies past the start, counter-clockwise. An arc
        // about the origin from (1, 0) to (0, 1) has a span of pi/2 and meets only the directions
        // 0 and pi/2; run clockwise, its span is 3 pi/2 and it meets all four.
        double a = q * kPi / 2 - from;
        while (a < 0)
            a += 2 * kPi;
        if (a <= span)
            Widen(cx + r * std::cos(q * kPi / 2), cy + r * std::sin(q * kPi / 2), minX, minY, maxX, maxY);
    }
}

}  // namespace

void PostscriptChemin::MoveTo(double x, double y)
{
    m_values.clear();
    m_kinds.clear();
    m_kinds.push_back(kPsMove);
    m_values.push_back(x);
    m_values.push_back(y);
}

void PostscriptChemin::LineTo(double x, double y)
{
    m_kinds.push_back(kPsLine);
    m_values.push_back(x);
    m_values.push_back(y);
}

void PostscriptChemin::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
    m_kinds.push_back(kPsCurve);
    m_values.insert(m_values.end(), {x1, y1, x2, y2, x3, y3});
}

void PostscriptChemin::Arc(double cx, double cy, double r, double angle1, double angle2, int direction)
{
    (void)angle1;  // the arc starts at the current point
    // With 0 the sine is exactly 0, so a full circle ends exactly at the height of its centre; the
    // sine of 2 pi would leave a tiny remainder.
    if (angle2 == 360.0)
        angle2 = 0.0;
    m_kinds.push_back(kPsArc);
    m_values.push_back(cx);
    m_values.push_back(cy);
    m_values.push_back(static_cast<double>(direction));
    // The radius serves only to place the end point: centre (10, 20), radius 5 and angle 90 end at
    // about (10, 25).
    m_values.push_back(cx + r * std::cos(angle2 * kPi / 180.0));
    m_values.push_back(cy + r * std::sin(angle2 * kPi / 180.0));
}

bool PostscriptChemin::CurrentPoint(double& x, double& y) const
{
    if (m_values.size() < 2)
        return false;
    x = m_values[m_values.size() - 2];
    y = m_values[m_values.size() - 1];
    return true;
}

bool PostscriptChemin::FirstPoint(double& x, double& y) const
{
    if (m_values.size() < 2)
        return false;
    x = m_values[0];
    y = m_values[1];
    return true;
}

void PostscriptChemin::ClosePath()
{
    double fx = 0, fy = 0, cx = 0, cy = 0;
    if (FirstPoint(fx, fy) && CurrentPoint(cx, cy)) {
        // From a first point (0, 0) and a current point (3, 4) the sum is 7, so a line is added; a
        // subpath already back at its start gets no extra node.
        if (std::fabs(cx - fx) + std::fabs(cy - fy) > 0.00001)
            LineTo(fx, fy);
    }
    m_isClosed = 1;
}

BOOL PostscriptChemin::Clear()
{
    m_values.clear();
    m_kinds.clear();
    m_isClosed = 0;
    m_isClip = 0;
    return TRUE;
}

void PostscriptChemin::GetBounds(double& minX, double& minY, double& maxX, double& maxY) const
{
    minX = minY = 999999;
    maxX = maxY = -999999;
    std::size_t i = 0;
    double px = 0, py = 0;
    bool havePrev = false;
    for (BYTE kind : m_kinds) {
        const int n = PsNodeValueCount(kind);
        if (n == 0)
            continue;
        // Stops when the values run out before the kinds do, so v never reaches past the end.
        if (i + static_cast<std::size_t>(n) > m_values.size())
            break;
        const double* v = &m_values[i];
        switch (kind) {
        case kPsMove:
        case kPsLine:
            Widen(v[0], v[1], minX, minY, maxX, maxY);
            px = v[0];
            py = v[1];
            break;
        case kPsCurve:
            // A curve lies within the hull of its start, control and end points, so the box
            // contains it but may be larger than needed.
            Widen(v[0], v[1], minX, minY, maxX, maxY);
            Widen(v[2], v[3], minX, minY, maxX, maxY);
            Widen(v[4], v[5], minX, minY, maxX, maxY);
            px = v[4];
            py = v[5];
            break;
        case kPsArc:
            Widen(v[3], v[4], minX, minY, maxX, maxY);
            // An arc needs the previous end point as its start; as the first node it adds only its
            // own end point.
            if (havePrev)
                WidenByArc(px, py, v[0], v[1], v[3], v[4], v[2] != 0.0 ? 1 : 0, minX, minY, maxX, maxY);
            px = v[3];
            py = v[4];
            break;
        default:
            break;
        }
        havePrev = true;
        i += static_cast<std::size_t>(n);
    }
}

std::size_t ListChemin::ValueCount() const
{
    std::size_t n = 0;
    for (const PostscriptChemin& p : m_paths)
        n += p.m_values.size();
    return n;
}

void ListeGraphicState::Push(const GraphicState& state)
{
    m_states.push_back(state);
    m_storedValues += state.m_path.ValueCount() + state.m_path2.ValueCount();
}

void ListeGraphicState::Pop(GraphicState& state)
{
    if (m_states.empty())
        return;
    GraphicState& top = m_states.back();
    const std::size_t held = top.m_path.ValueCount() + top.m_path2.ValueCount();
    // m_states is public and can change without this total, so the subtraction stops at 0 where an
    // unsigned value would wrap around.
    m_storedValues = held > m_storedValues ? 0 : m_storedValues - held;
    // GraphicState declares its copy operations and therefore has no move assignment, so this
    // copies the paths.
    state = std::move(top);
    m_states.pop_back();
}
