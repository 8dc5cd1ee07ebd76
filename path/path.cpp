// EPath: construction, the construction operations of the drawing tools,
// moves, scaling, transforms, clone and copy.

#include "path/path.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "color/gradient.h"
#include "geometry/helpers.h"
#include "geometry/scalcul.h"
#include "path/arc_start.h"

// Holds an outline as two lists, node kinds and points, and builds, maps, flattens and copies
// them. A move or a line uses one point; an arc uses three (centre, a slot whose x is the
// direction, end) and starts at the last point of the node before it, so both lists must change
// together. The drawing operations append nodes or rewrite the last one, the transforms walk both
// lists through ForEachNodePoint, and the two scalings then refit arc centres to whole units.
// Clone and CopyFrom share CopyStateTo. The closed flag is stored apart from the points, so code
// that joins the ends must set it too.
IMPLEMENT_SERIAL(EPath, EShape, VERSIONABLE_SCHEMA | 107)

namespace {

// Sum of the two axis distances, not the straight line: (0, 0) to (3, 4) gives 7, not 5.
// SnapStartToEnd measures its gap with it.
int ManhattanDistance(CPoint a, CPoint b)
{
    return std::abs(a.x - b.x) + std::abs(a.y - b.y);
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

EPath::EPath()
{
    Init();
    ClearBounds();
    m_orientation = 0;
}

// Two points at the origin stand for "nothing" and give an empty path; two equal points elsewhere
// give a lone move node. Otherwise the line runs from the lower left to the upper right corner of
// the box round both points, whichever was passed first: (10, 0) and (0, 5) are stored as (0, 0)
// to (10, 5). Clone uses this with the corners of its bounds.
EPath::EPath(CPoint a, CPoint b)
{
    Init();
    if (a.x == 0 && a.y == 0 && b.x == 0 && b.y == 0) {
        ClearBounds();
        return;
    }
    const int left = std::min(a.x, b.x);
    const int right = std::max(a.x, b.x);
    const int bottom = std::min(a.y, b.y);
    const int top = std::max(a.y, b.y);
    SetBounds(ElemRect(left, bottom, right, top));
    m_kinds.push_back(kNodeMove);
    if (a == b) {
        m_points.push_back(a);
        return;
    }
    m_kinds.push_back(kNodeLine);
    m_points.push_back(CPoint(left, bottom));
    m_points.push_back(CPoint(right, top));
}

// A closed rectangle takes five points, the first repeated at the end, to match one move and four
// lines. The corners keep the order of the rectangle given, so swapped sides turn the outline the
// other way; the bounds are sorted separately.
EPath::EPath(CRect r)
{
    Init();
    const int x1 = r.left, y1 = r.top, x2 = r.right, y2 = r.bottom;
    if (x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0) {
        ClearBounds();
        return;
    }
    SetBounds(ElemRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)));
    m_kinds.push_back(kNodeMove);
    if (x1 == x2 && y1 == y2) {
        m_points.push_back(CPoint(x1, y1));
        return;
    }
    for (int i = 0; i < 4; ++i)
        m_kinds.push_back(kNodeLine);
    m_points = {CPoint(x1, y1), CPoint(x2, y1), CPoint(x2, y2), CPoint(x1, y2), CPoint(x1, y1)};
    m_closed = 1;
}

// Builds a closed four-sided band with the line from a to b as one side and the opposite side
// `width` away. The kind of line found by LineFromPointsInt decides how the two far corners are
// reached.
EPath::EPath(CPoint a, CPoint b, double width)
{
    Init();
    double slope = 0.0, intercept = 0.0;
    const int kind = SCalcul::LineFromPointsInt(a.x, a.y, b.x, b.y, &slope, &intercept);
    const int w = static_cast<int>(width);
    CPoint farCorner, nearCorner;
    bool built = true;
    switch (kind) {
    // Slanted line: b is turned about a until the line lies along the x axis, the width is added
    // to y there, and the corner is turned back and shifted by a. The corner next to a is the
    // point (0, w) turned by the same angle.
    case 1: {
        const double theta = SCalcul::GetAngleInt(a.x, a.y, b.x, b.y);
        CPoint local;
        SCalcul::RotatePoint(&local, 0, 0, b.x - a.x, b.y - a.y, -theta);
        const int farY = static_cast<int>(local.y + width);
        CPoint back;
        SCalcul::RotatePoint(&back, 0, 0, local.x, farY, theta);
        farCorner = CPoint(back.x + a.x, back.y + a.y);
        CPoint n;
        SCalcul::RotatePoint(&n, 0, 0, 0, w, theta);
        nearCorner = CPoint(n.x + a.x, n.y + a.y);
        break;
    }
    // Here the width goes straight onto x, without rotation: from (0, 0) to (0, 100) with width 10
    // the far corners are (10, 100) and (10, 0). The next case does the same on y.
    case 2:
        farCorner = CPoint(b.x + w, b.y);
        nearCorner = CPoint(a.x + w, a.y);
        break;
    case 3:
        farCorner = CPoint(b.x, b.y + w);
        nearCorner = CPoint(a.x, a.y + w);
        break;
    default:
        built = false;  // coincident points: no band
        break;
    }
    if (built) {
        m_points = {a, b, farCorner, nearCorner, a};
        m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
        m_closed = 1;
    }
    RecalcBounds(1);
}

EPath::~EPath()
{
    m_kinds.clear();
    m_points.clear();
}

// Resets the fields but neither the bounds nor the node lists, so each constructor has to set the
// bounds itself after calling it.
void EPath::Init()
{
    m_topPrev = m_top = m_topNext = CPoint(0, 0);
    m_contourCount = 0;
    m_curPoint = 0;
    m_curNode = 0;
    m_mark = 0;
    m_orientation = 0;
    m_wantedOrientation = 0;
    m_closed = 0;
    m_version = 7;
    m_matrix.SetIdentity();
    m_auxMatrix.SetIdentity();
    m_engraveDepth = 0.0;
    m_classWord = 0;
    m_reserved[0] = 0;
    m_reserved[1] = 0;
}

// Replaces both lists as they are. The caller must pass as many points as the kinds use up, and
// must see to the bounds and the closed flag, which stay as before.
void EPath::SetGeometry(const std::vector<int>& kinds, const std::vector<CPoint>& points)
{
    m_kinds = kinds;
    m_points = points;
}

void EPath::SetEngraveDepth(SEngraveDepth depth)
{
    m_engraveDepth = depth.depth;
    m_engravePasses = depth.passes;
}

SEngraveDepth EPath::GetEngraveDepth()
{
    SEngraveDepth d;
    d.depth = m_engraveDepth;
    d.passes = m_engravePasses;
    return d;
}

CPoint EPath::GetStartPoint()
{
    if (!m_points.empty())
        return m_points.front();
    return SElem::GetStartPoint();
}

BOOL EPath::IsSameClassAs(SElem* other)
{
    return other != nullptr && other->IsPath();
}

BOOL EPath::IsSelected()
{
    return m_selected;
}

SElem* EPath::GetIfSelected()
{
    return m_selected ? this : nullptr;
}

// Goes by the closed flag, not by the points: a path whose ends coincide still counts as open
// until something sets the flag.
BOOL EPath::IsOpenPath()
{
    return m_closed ? 0 : 1;
}

EPath* EPath::GetSelectedPath()
{
    return IsSelected() ? this : nullptr;
}

CRect* EPath::GetBounds(CRect* out, BOOL withPen)
{
    return EShape::GetBounds(out, withPen);
}

// ---------------------------------------------------------------------------
// Interactive construction

bool EPath::IsSingleLine() const
{
    // The closing operations refuse such a path, since a lone line closed on itself would only run
    // back over its own track and enclose nothing.
    return m_kinds.size() == 2 && m_kinds[1] == kNodeLine;
}

// A point equal to the last one is dropped, so a repeated click adds no line of zero length.
void EPath::AppendLinePoint(int x, int y)
{
    const CPoint p(x, y);
    if (!m_points.empty() && m_points.back() == p)
        return;
    m_kinds.push_back(kNodeLine);
    m_points.push_back(p);
}

// The arc starts at the last point of the path. Nothing is added when the path is empty or when
// the three points give no circle, as when they lie on one line.
void EPath::AppendArc(int midX, int midY, int endX, int endY)
{
    if (m_kinds.empty() || m_points.empty())
        return;
    CPoint s = m_points.back();
    CPoint centre;
    if (!ArcCentreKeepingStart(s, CPoint(midX, midY), CPoint(endX, endY), centre))
        return;
    // The start may give way by the unit the file would move it, unless it
    // ends an arc (whose own centre would then be off).
    if (m_kinds.back() != kNodeArc)
        m_points.back() = s;
    // Read again because the shift may just have been refused; the direction must be worked out
    // from the start that is really stored.
    s = m_points.back();
    const int direction = SCalcul::IsClockwiseTurnInt(s.x, s.y, midX, midY, endX, endY) ? 1 : 0;
    m_kinds.push_back(kNodeArc);
    m_points.push_back(centre);
    m_points.push_back(CPoint(direction, 0));
    m_points.push_back(CPoint(endX, endY));
}

// Rewrites the three points of the last arc in place, so repeated calls while the pointer moves
// add no nodes. When the last node is not an arc, the first call appends one.
void EPath::ContinueArc(int midX, int midY, int endX, int endY)
{
    if (m_kinds.empty())
        return;
    if (m_kinds.back() != kNodeArc || m_points.size() < 4) {
        AppendArc(midX, midY, endX, endY);
        return;
    }
    // Counted from the back: n - 4 is the arc's start, which belongs to the node before, n - 3 the
    // centre, n - 2 the direction slot and n - 1 the end.
    const size_t n = m_points.size();
    // The start stays where it is: the arc is redrawn at every move of the
    // pointer and must not creep. When no centre keeps it on reading, the
    // end (the pointer) gives way instead, onto the start's circle.
    CPoint s = m_points[n - 4];
    CPoint centre;
    if (!ArcCentreKeepingStart(s, CPoint(midX, midY), CPoint(endX, endY), centre))
        return;
    if (s != m_points[n - 4]) {
        // The roles of start and end are swapped in the first push, so it is the end that moves:
        // with centre (0, 0), start (100, 0) and end (0, 103), the end goes to (0, 100). As the
        // pushed end is in whole units too, the second push checks that the start would now stay;
        // if not, the pointer's own end is used.
        s = m_points[n - 4];
        CPoint end(endX, endY), read = s;
        PushArcStartOntoCircle(centre, s, end);
        if (!PushArcStartOntoCircle(centre, end, read)) {
            endX = end.x;
            endY = end.y;
        }
    }
    const int direction = SCalcul::IsClockwiseTurnInt(s.x, s.y, midX, midY, endX, endY) ? 1 : 0;
    m_points[n - 3] = centre;
    m_points[n - 2] = CPoint(direction, 0);
    m_points[n - 1] = CPoint(endX, endY);
}

// Adds one node with its points, so the number of points must suit the kind. A line starting on
// the current last point is dropped as a whole, not just its first point.
void EPath::AppendPoints(int kind, const std::vector<CPoint>& points)
{
    if (kind == kNodeLine && !m_points.empty() && !points.empty() && points.front() == m_points.back())
        return;
    m_kinds.push_back(kind);
    m_points.insert(m_points.end(), points.begin(), points.end());
}

void EPath::MoveLastPoint(int x, int y, BOOL constrain)
{
    if (m_points.size() < 2)
        return;
    // Constraining holds the last point level with or straight above or below the point before it:
    // from (100, 100), a pointer at (103, 400) judged near vertical gives (100, 400). It is meant
    // for a last node that is a line, because the entry before an arc's end is the direction slot.
    if (constrain) {
        const CPoint p = m_points[m_points.size() - 2];
        if (IsAngleNearVertical(p.x, p.y, x, y))
            x = p.x;
        else
            y = p.y;
    }
    m_points.back() = CPoint(x, y);
}

// Adds a closing line only when the ends differ, so a path already back at its start gets no line
// of zero length. Paths already closed or of fewer than two nodes are left alone.
void EPath::CloseNodes()
{
    if (m_closed || m_kinds.size() < 2 || IsSingleLine() || m_points.empty())
        return;
    if (m_points.back() != m_points.front()) {
        m_kinds.push_back(kNodeLine);
        m_points.push_back(m_points.front());
    }
    m_closed = 1;
}

// The point given is one the arc passes through, not its end; the end is the first point, copied
// before AppendArc changes the list.
void EPath::CloseWithArc(int x, int y)
{
    if (m_kinds.empty() || m_points.empty())
        return;
    const CPoint first = m_points.front();
    AppendArc(x, y, first.x, first.y);
    m_closed = 1;
}

void EPath::SnapStartToEnd()
{
    if (m_kinds.size() < 2 || IsSingleLine() || m_points.empty())
        return;
    // The gap is the sum of both axes: 12 and 7 make 19 and snap, 10 and 10 make 20 and do not.
    // The first point moves onto the last, not the other way round, so an arc that ends the path
    // keeps its end on its circle.
    if (ManhattanDistance(m_points.front(), m_points.back()) < 20) {
        m_points.front() = m_points.back();
        m_closed = 1;
    }
}

// Not a pure test: ends less than 20 apart are first joined and the path marked closed, so asking
// can change the path.
int EPath::EndsMeet()
{
    if (m_kinds.size() < 2 || IsSingleLine() || m_points.empty())
        return 0;
    SnapStartToEnd();
    return m_points.back() == m_points.front() ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Moves and transforms.  Every point of a node goes through the same point
// function except the direction slot of an arc.

namespace {

// Walks the kinds and hands out the points that belong to each. Arcs go to a function of their
// own, which gets centre, slot and end, because a direction treated as a coordinate would be
// shifted or scaled into nonsense.
template <typename F, typename A>
void ForEachNodePoint(const std::vector<int>& kinds, std::vector<CPoint>& points, F&& pointFn, A&& arcFn)
{
    int k = 0;
    const int count = static_cast<int>(points.size());
    for (int kind : kinds) {
        const int used = NodePointCount(kind);
        if (used == 0)
            continue;
        // When the points run out before the kinds, the walk stops at the incomplete node and
        // leaves the rest untouched instead of reading past the end.
        if (k + used > count)
            break;
        if (kind == kNodeArc) {
            arcFn(points[k], points[k + 1], points[k + 2]);
        } else {
            for (int j = 0; j < used; ++j)
                pointFn(points[k + j]);
        }
        k += used;
    }
}

}  // namespace

// A shift by whole units moves centre and ends alike, so radii and direction stay exact and,
// unlike after scaling, no arc needs a new centre.
void EPath::Move(int fromX, int fromY, int toX, int toY)
{
    const int dx = toX - fromX;
    const int dy = toY - fromY;
    m_matrix.SetTranslation(dx, dy);
    SElem::Move(fromX, fromY, toX, toY);
    auto shift = [&](CPoint& p) { p.Offset(dx, dy); };
    ForEachNodePoint(m_kinds, m_points, shift, [&](CPoint& c, CPoint&, CPoint& e) {
        shift(c);
        shift(e);
    });
}

// Reflects each point in the line through (x1, y1) and (x2, y2), then shifts it by (dx, dy). A
// reflection reverses the sense of turning, hence the swapped arc direction.
void EPath::Mirror(int x1, int y1, int x2, int y2, int dx, int dy)
{
    auto mirror = [&](CPoint& p) {
        CPoint m;
        SCalcul::MirrorPoint(&m, p.x, p.y, x1, y1, x2, y2);
        p = CPoint(m.x + dx, m.y + dy);
    };
    ForEachNodePoint(m_kinds, m_points, mirror, [&](CPoint& c, CPoint& slot, CPoint& e) {
        mirror(c);
        slot.x = slot.x == 1 ? 0 : 1;
        mirror(e);
    });
    if (m_gradient)
        m_gradient->Mirror(dx, dy);
    RecalcBounds(1);
}

// The angle is in radians; the gradient takes degrees of the opposite sign, so a quarter turn of
// +pi/2 reaches it as -90. Arc directions are untouched, as a rotation keeps the sense of turning.
void EPath::Rotate(int cx, int cy, double angle)
{
    if (m_gradient)
        m_gradient->Rotate(SCalcul::RadToDeg(-angle));
    auto rotate = [&](CPoint& p) {
        CPoint r;
        SCalcul::RotatePoint(&r, cx, cy, p.x, p.y, angle);
        p = r;
    };
    ForEachNodePoint(m_kinds, m_points, rotate, [&](CPoint& c, CPoint&, CPoint& e) {
        rotate(c);
        rotate(e);
    });
    RecalcBounds(1);
}

// Only the reference height and the slant angle have an effect; the unnamed parameters are
// ignored.
void EPath::Transform(int referenceY, int /*a*/, double slantAngle, int /*b*/, int /*c*/)
{
    auto skew = [&](CPoint& p) {
        CPoint s;
        SCalcul::SkewPoint(&s, referenceY, p.x, p.y, slantAngle);
        p = s;
    };
    ForEachNodePoint(m_kinds, m_points, skew, [&](CPoint& c, CPoint&, CPoint& e) {
        skew(c);
        skew(e);
    });
    RecalcBounds(1);
}

// Divides first, cuts toward zero, then adds the offset, which is therefore in units of the
// result: x = -7 with divisor 2 and dx 10 gives -3 + 10 = 7.
void EPath::ScaleNodes(int dx, int dy, double divisor)
{
    // A zero (or not finite) divisor has no meaning: the path stays as it is.
    if (divisor == 0.0 || !std::isfinite(divisor))
        return;
    auto scale = [&](CPoint& p) {
        p = CPoint(static_cast<int>(p.x / divisor) + dx, static_cast<int>(p.y / divisor) + dy);
    };
    ForEachNodePoint(m_kinds, m_points, scale, [&](CPoint& c, CPoint&, CPoint& e) {
        scale(c);
        scale(e);
    });
    RecalcBounds(1);
}

// ---------------------------------------------------------------------------
// Scaling

// The arcs of a path (by node) whose start reading the drawing back keeps
// where it is.
static std::vector<bool> ArcsKeptOnReading(const EPath& path)
{
    // Has to run before the points are mapped. Arcs whose start reading would have moved anyway
    // stay false, as do other nodes and arcs with missing points, and KeepArcsOnReading then
    // leaves them alone.
    std::vector<bool> kept(path.m_kinds.size(), false);
    for (std::size_t k = 0, at = 0; k < path.m_kinds.size() && at < path.m_points.size(); ++k) {
        if (path.m_kinds[k] == kNodeArc && at > 0 && at + 2 < path.m_points.size()) {
            // A copy, so the test does not move the path's own point.
            CPoint start = path.m_points[at - 1];
            kept[k] = !PushArcStartOntoCircle(path.m_points[at], path.m_points[at + 2], start);
        }
        at += static_cast<std::size_t>(NodePointCount(path.m_kinds[k]));
    }
    return kept;
}

// After the points of a path were mapped and rounded one by one: each arc
// that reading kept before gets a whole-unit centre that reading leaves its
// start on again. When there is none, an end that only a line shares gives
// way by a unit or two now rather than when the drawing is read back.
static void KeepArcsOnReading(EPath& path, const std::vector<bool>& keptBefore)
{
    std::vector<int>& kindsOf = path.m_kinds;
    std::vector<CPoint>& points = path.m_points;
    // Where the last arc ends on the first point, that end gives way only
    // when the first point may follow it: when a line, not an arc, leaves
    // from there.
    const bool endsMeet = points.size() > 1 && points.front() == points.back();
    // Node 0 is the move, so node 1 is the one that leaves the first point.
    const bool firstFollows = endsMeet && kindsOf.size() > 1 && kindsOf[1] == kNodeLine;
    const std::size_t kinds = std::min(kindsOf.size(), keptBefore.size());
    for (std::size_t k = 0, at = 0; k < kinds && at < points.size(); ++k) {
        const int used = NodePointCount(kindsOf[k]);
        if (keptBefore[k] && kindsOf[k] == kNodeArc && k > 0 && at > 0 && at + 2 < points.size()) {
            // An end shared with another arc must not move, or that arc would leave its own
            // circle. A start after a move node stays as well.
            const bool startMayMove = kindsOf[k - 1] == kNodeLine;
            const bool last = k + 1 == kindsOf.size();
            // Inside the path the end may move only if a line follows. For the last node it
            // depends on the closure: where the ends meet, the first point must be free to follow;
            // where they do not, the path must not be marked closed.
            const bool endMayMove = !last ? kindsOf[k + 1] == kNodeLine : endsMeet ? firstFollows : !path.m_closed;
            CPoint start = points[at - 1], end = points[at + 2];
            // The centre is refitted directly in the list, while start and end are worked on as
            // copies and written back below.
            KeepRefittedArcWithLooseEnd(start, startMayMove, points[at], points[at + 1].x, end, endMayMove);
            points[at - 1] = start;
            points[at + 2] = end;
        }
        at += static_cast<std::size_t>(used);
    }
    // Carries a moved last end over to the first point, so a contour that met before still meets.
    if (firstFollows)
        points.front() = points.back();
}

void EPath::Scale(int x0, int y0, double factor, BOOL scalePen)
{
    if (m_tracedPoints.size() > 1)
        m_tracedPoints.clear();
    // The last argument keeps the pen out of the base call; the width is handled at the end of
    // this method.
    SElem::Scale(x0, y0, factor, 0);
    // Both this and the test of the ends describe the path before mapping, so they must stay ahead
    // of ForEachNodePoint.
    const std::vector<bool> kept = ArcsKeptOnReading(*this);
    const bool endsMeet = m_points.size() > 1 && m_points.front() == m_points.back();
    auto map = [&](const CPoint& p, double& x, double& y) {
        x = x0 + factor * (p.x - x0);
        y = y0 + factor * (p.y - y0);
    };
    auto truncated = [&](CPoint& p) {
        double x, y;
        map(p, x, y);
        p = CPoint(static_cast<int>(x), static_cast<int>(y));
    };
    auto rounded = [&](CPoint& p) {
        double x, y;
        map(p, x, y);
        p = CPoint(SCalcul::Round(x), SCalcul::Round(y));
    };
    // Moves and lines are cut toward zero, arc centres and ends are rounded: with factor 1.1 about
    // 0, a coordinate of 7 becomes 7.7, stored as 7 on a line and 8 on an arc.
    ForEachNodePoint(m_kinds, m_points, truncated, [&](CPoint& c, CPoint&, CPoint& e) {
        rounded(c);
        rounded(e);
    });
    // An arc's end is rounded where the first point is cut short: ends that
    // met still meet, at the arc's end.
    if (endsMeet)
        m_points.front() = m_points.back();
    // Comes after the ends are joined again, since it compares first and last point to decide
    // whether the last arc's end may give way.
    KeepArcsOnReading(*this, kept);
    // The sign of the factor does not matter to the pen: width 30 with factor -1.5 becomes 45.
    if (GetPenRescale() != 0 && scalePen == 1)
        SetPenWidth(static_cast<int>(std::fabs(factor) * GetPenWidth()), 0);
}

void EPath::SetScaledBounds(int left, int bottom, int right, int top, double sx, double sy, BOOL scalePen)
{
    if (m_tracedPoints.size() > 1)
        m_tracedPoints.clear();
    // The old corner has to be read before the base call sets the new bounds, because the points
    // are measured from it.
    CRect old;
    GetBounds(&old, 0);
    const int ox = ElemLeft(old);
    const int oy = ElemTop(old);
    SElem::SetScaledBounds(left, bottom, right, top, sx, sy, 0);
    const std::vector<bool> kept = ArcsKeptOnReading(*this);
    // Takes the distance from the old left and top edges, scales it and lays it off from the new
    // ones: with old left 100, new left 50 and sx 2, x = 130 becomes 50 + 2 * 30 = 110.
    auto map = [&](CPoint& p) {
        const double x = left + sx * (p.x - ox);
        const double y = top + sy * (p.y - oy);
        p = CPoint(static_cast<int>(x), static_cast<int>(y));
    };
    // A mirror on one axis turns every arc the other way.  Factors of the same
    // sign keep the direction (a stretch cannot keep an arc circular anyway;
    // the radius follows the mapped centre and end point).
    const bool flip = (sx < 0) != (sy < 0);
    ForEachNodePoint(m_kinds, m_points, map, [&](CPoint& c, CPoint& slot, CPoint& e) {
        map(c);
        if (flip)
            slot.x = slot.x == 0 ? 1 : 0;
        map(e);
    });
    KeepArcsOnReading(*this, kept);
    // A pen has one width, so it takes the mean of both factors without their signs: width 20 with
    // sx 2 and sy -1 gives 20 * 3 / 2 = 30.
    if (GetPenRescale() != 0 && scalePen == 1)
        SetPenWidth(static_cast<int>(GetPenWidth() * (std::fabs(sx) + std::fabs(sy)) / 2), 0);
}

// ---------------------------------------------------------------------------
// Polyline conversions

void EPath::FlattenAll(std::vector<CPoint>& out, std::vector<int>* contourStarts, double divisor) const
{
    int idx = 0;
    for (int kind : m_kinds) {
        // Noted before the node is flattened, so the number is the index in `out` of the contour's
        // first point, counting any points `out` already held.
        if (kind == kNodeMove && contourStarts)
            contourStarts->push_back(static_cast<int>(out.size()));
        FlattenNode(kind, idx, out, divisor);
    }
}

// Returns a new path, owned by the caller, with curves turned into lines. Only closed flag, bounds
// and orientation come along; pen, brush and gradient keep the defaults of a new path. The bounds
// are copied, not worked out from the flattened points.
EPath* EPath::CloneTransformed(int /*a*/, int /*resolution*/)
{
    auto* poly = new EPath();
    std::vector<int> starts;
    FlattenAll(poly->m_points, &starts, 1.0);
    poly->m_kinds.assign(poly->m_points.size(), kNodeLine);
    // Each contour of the source starts a contour of its own, so that no
    // connecting segment appears between contours.
    for (int s : starts)
        if (s < static_cast<int>(poly->m_kinds.size()))
            poly->m_kinds[s] = kNodeMove;
    if (!poly->m_kinds.empty())
        poly->m_kinds[0] = kNodeMove;
    poly->m_closed = m_closed;
    CRect b;
    const_cast<EPath*>(this)->SElem::GetBounds(&b, 0);
    poly->SetBounds(b);
    poly->m_orientation = m_orientation;
    return poly;
}

// An empty path counts as a polyline.
BOOL EPath::IsPolyline() const
{
    for (int kind : m_kinds)
        if (kind != kNodeMove && kind != kNodeLine)
            return 0;
    return 1;
}

void EPath::ConvertToPolyline(double divisor)
{
    // A polyline stays as it is, so callers may call this freely.
    if (IsPolyline() && m_points.size() == m_kinds.size() && (m_kinds.empty() || m_kinds[0] == kNodeMove))
        return;
    // Flattened into local lists and swapped in at the end, because FlattenAll reads the members
    // meanwhile. Afterwards there is one kind per point, as RemoveDuplicatePoints requires.
    std::vector<CPoint> points;
    std::vector<int> starts;
    FlattenAll(points, &starts, divisor);
    std::vector<int> kinds(points.size(), kNodeLine);
    for (int s : starts)
        if (s < static_cast<int>(kinds.size()))
            kinds[s] = kNodeMove;
    if (!kinds.empty())
        kinds[0] = kNodeMove;
    m_kinds.swap(kinds);
    m_points.swap(points);
}

void EPath::RemoveDuplicatePoints()
{
    if (!IsPolyline() || m_points.size() != m_kinds.size())
        return;
    std::vector<int> kinds;
    std::vector<CPoint> points;
    kinds.reserve(m_kinds.size());
    points.reserve(m_points.size());
    for (size_t i = 0; i < m_points.size(); ++i) {
        // Compares with the last point kept, so a run of equal points shrinks to one. Move nodes
        // stay even on a repeated point, or two contours would merge, and a closing point equal to
        // the first survives because only neighbours are compared.
        if (m_kinds[i] == kNodeLine && !points.empty() && points.back() == m_points[i])
            continue;
        kinds.push_back(m_kinds[i]);
        points.push_back(m_points[i]);
    }
    m_kinds.swap(kinds);
    m_points.swap(points);
}

// ---------------------------------------------------------------------------
// Clone and copy

void EPath::CopyStateTo(EPath* t, bool asClone) const
{
    // The accessors used below are not const, hence the cast. With asClone the target also takes
    // the group key, the traced points and the matrix; without it, it keeps its own.
    EPath* self = const_cast<EPath*>(this);
    t->m_auxMatrix = m_auxMatrix;
    t->m_orientation = m_orientation;
    // Cap, join and miter limit go through the accessors, which repair
    // out-of-range values.
    t->SetLineCap(self->GetLineCap());
    t->SetLineJoin(self->GetLineJoin());
    t->SetMiterLimit(self->GetMiterLimit());
    // Calls the base version by name, past the override in this class, and copies the stored
    // bounds instead of recalculating them.
    CRect b;
    self->SElem::GetBounds(&b, 0);
    t->SetBounds(b);
    t->m_classIndices[0] = m_classIndices[0];  // tag
    if (asClone)
        t->m_classIndices[1] = m_classIndices[1];  // group key
    t->m_version = m_version;
    t->m_pen = m_pen;
    t->m_brush = m_brush;
    t->m_erased = m_erased;
    t->m_closed = m_closed;
    t->m_curNode = m_curNode;
    t->m_curPoint = m_curPoint;

    t->m_kinds = m_kinds;
    t->m_points = m_points;

    t->m_fillMode = m_fillMode;
    t->m_mask = m_mask;
    t->m_gradientRect = m_gradientRect;
    t->m_ownGradientRect = m_ownGradientRect;
    t->m_reserved[0] = m_reserved[0];
    t->m_reserved[1] = m_reserved[1];
    t->m_mark = m_mark;
    if (asClone) {
        t->m_tracedPoints = m_tracedPoints;
        t->m_matrix = m_matrix;
    }
    t->m_topPrev = m_topPrev;
    t->m_top = m_top;
    t->m_topNext = m_topNext;
    // The gradient is cloned so that the two paths do not share one object; a path without a
    // gradient clears the target's.
    t->SetGradient(m_gradient ? m_gradient->Clone() : nullptr);
    t->SetPenRescale(self->GetPenRescale());
    t->m_locked = m_locked;
    t->m_engraveDepth = m_engraveDepth;
    t->m_engravePasses = m_engravePasses;
    t->m_effectParams.second[3] = m_effectParams.second[3];
    t->m_pathMark = m_pathMark;
    t->m_pathOperation = m_pathOperation;
    t->m_classWord = m_classWord;
    // Step number and label are not inherited: they restart at 0, in CopyFrom also on a target
    // that had its own.
    t->m_stepNumber = 0;
    t->m_labelId = 0;
}

SElem* EPath::Clone()
{
    CRect b;
    SElem::GetBounds(&b, 0);
    // The line built from the bounds is just a placeholder; CopyStateTo replaces its kinds and
    // points. The clone starts unselected and out of editing whatever the state of the source, and
    // belongs to the caller.
    auto* c = new EPath(CPoint(ElemLeft(b), ElemBottom(b)), CPoint(ElemRight(b), ElemTop(b)));
    c->Select(0);
    c->m_editing = 0;
    CopyStateTo(c, true);
    return c;
}

void EPath::CopyFrom(SElem* other)
{
    // Null, the path itself and elements that are not paths are ignored without notice; the IsPath
    // test is what makes the cast below valid.
    if (other == nullptr || other == this || !other->IsPath())
        return;
    auto* src = static_cast<EPath*>(other);
    src->CopyStateTo(this, false);
}
