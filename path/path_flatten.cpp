// EPath: the flatteners, the bounds with their clean-up of tiny steps and
// degenerate curves, and the orientation at the topmost point.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "elements/display_settings.h"
#include "elements/services.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "path/path_settings.h"
#include "path/path_view_split.h"

namespace {

constexpr double kDocScale = 10000.0;

// In 64 bits: points far apart (a damaged file) do not overflow the sum.
long long Manhattan(CPoint a, CPoint b)
{
    return std::llabs(static_cast<long long>(a.x) - b.x) + std::llabs(static_cast<long long>(a.y) - b.y);
}

// A coordinate kept far enough inside the int range for a box around it to
// be inflated.
int Coordinate(long long v)
{
    constexpr long long kLimit = INT_MAX - 1024;
    return static_cast<int>(std::clamp(v, -kLimit, kLimit));
}

// Raises a quadratic (start, control, end) to the two control points of the
// equivalent cubic: each at two thirds of the way from its end to the control.
void RaiseQuadratic(CPoint p0, CPoint q, CPoint p2, CPoint& c1, CPoint& c2)
{
    c1 = q;
    SCalcul::ExtendSegment(p0.x, p0.y, &c1, -SCalcul::Distance(p0.x, p0.y, q.x, q.y) / 3.0);
    c2 = q;
    SCalcul::ExtendSegment(p2.x, p2.y, &c2, -SCalcul::Distance(p2.x, p2.y, q.x, q.y) / 3.0);
}

// Samples after the first are appended; the last appended sample is replaced
// by the exact end point.
void AppendBezierSamples(const CPoint ctrl[4], int n, std::vector<CPoint>& out)
{
    if (n < 2) {
        out.push_back(ctrl[3]);
        return;
    }
    std::vector<CPoint> samples(n);
    SCalcul::EvalBezierPoints(ctrl, 4, samples.data(), n);
    out.insert(out.end(), samples.begin() + 1, samples.end());
    out.back() = ctrl[3];
}

// Resolution (points per radian) of an arc in document-unit flattening.
int ArcResolution(CPoint start, CPoint centre, CPoint end, int direction, double r)
{
    const int length = static_cast<int>(
        SCalcul::ArcLength(start.x, start.y, centre.x, centre.y, end.x, end.y, direction));
    int res;
    if (CutResolution < 1)
        res = length / 500;
    else if (r / 1000 > 10)
        res = (length / 2000) * CutResolution;
    else if (r / 1000 > 5)
        res = (length / 1500) * CutResolution;
    else
        res = (length / 900) * CutResolution;
    return std::min(res, 1000);
}

void AppendArcPoints(CPoint start, CPoint centre, CPoint end, int direction, double resolution,
                     std::vector<CPoint>& out)
{
    std::vector<CPoint> arc;
    SCalcul::FlattenArc(centre.x, centre.y, start.x, start.y, end.x, end.y, direction, resolution, arc);
    if (arc.size() > 1)
        out.insert(out.end(), arc.begin() + 1, arc.end());
}

double ViewLimit(ElemView* view)
{
    if (auto* m = dynamic_cast<PathViewMetrics*>(view))
        return m->CoordinateLimit();
    return view->DeviceCoordinateLimit();
}

bool BeyondLimit(CPoint p, double limit)
{
    return std::abs(static_cast<double>(p.x)) > limit || std::abs(static_cast<double>(p.y)) > limit;
}

CPoint Dev(ElemView* view, CPoint p)
{
    return view->DocToDev(p.x, p.y);
}

int DevX(ElemView* view, int x)
{
    return view->DocToDev(x, 0).x;
}

CRect BoxOf(CPoint a, CPoint b)
{
    CRect r(a.x, a.y, b.x, b.y);
    r.NormalizeRect();
    return r;
}

bool IsAllZero(const CRect& r)
{
    return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
}

bool Meets(const CRect& a, const CRect& b)
{
    CRect i;
    return i.IntersectRect(a, b) != 0;
}

// Fine resolution of an arc on screen: its length in device pixels, clamped.
double ScreenArcResolution(ElemView* view, CPoint start, CPoint centre, CPoint end, int direction, int lo,
                           int hi)
{
    const int length = static_cast<int>(
        SCalcul::ArcLength(start.x, start.y, centre.x, centre.y, end.x, end.y, direction));
    int res = std::abs(DevX(view, 0) - DevX(view, length));
    res = std::clamp(res, lo, hi);
    return res;
}

// An arc at its fine resolution, divided by divisor when that is positive;
// arcs of radius 4 or less add nothing.
void AppendFlatArc(CPoint start, CPoint centre, CPoint end, int direction, double divisor,
                   std::vector<CPoint>& out)
{
    const double r = SCalcul::Distance(centre.x, centre.y, start.x, start.y);
    int res = ArcResolution(start, centre, end, direction, r);
    if (divisor > 0.0)
        res = static_cast<int>(res / divisor);
    if (res < 8)
        res = 9;
    if (r > 4.0)
        AppendArcPoints(start, centre, end, direction, res, out);
}

// The four control points of the curve node of the given kind whose own
// points start at idx, in document units: a quadratic is raised to a cubic.
void CurveControls(const std::vector<CPoint>& pts, int kind, int idx, CPoint ctrl[4])
{
    const CPoint start = idx > 0 ? pts[idx - 1] : pts[idx];
    ctrl[0] = start;
    if (kind == kNodeBezier) {
        ctrl[1] = pts[idx];
        ctrl[2] = pts[idx + 1];
        ctrl[3] = pts[idx + 2];
    } else {
        RaiseQuadratic(start, pts[idx], pts[idx + 1], ctrl[1], ctrl[2]);
        ctrl[3] = pts[idx + 1];
    }
}

// Device box round a curve's control polygon, with room for the stroke.
CRect ControlBox(const CPoint ctrl[4])
{
    CRect a = BoxOf(ctrl[0], ctrl[1]);
    a.InflateRect(2, 2);
    CRect b = BoxOf(ctrl[2], ctrl[3]);
    b.InflateRect(2, 2);
    CRect box(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom));
    box.InflateRect(20, 20);
    return box;
}

// Screen resolution of an arc (document points) with at least lo steps where
// it meets the clip, 5 where it lies outside; 0 when it is too small to draw.
double ClippedArcResolution(ElemView* view, CPoint start, CPoint centre, CPoint end, int direction,
                            bool noClip, const CRect& clip, int lo)
{
    const long long m = Manhattan(start, centre);
    if (noClip)
        return m <= 2 ? 0.0 : ScreenArcResolution(view, start, centre, end, direction, lo, 60);
    CRect docBox = BoxOf(CPoint(Coordinate(centre.x - m), Coordinate(centre.y - m)),
                         CPoint(Coordinate(centre.x + m), Coordinate(centre.y + m)));
    docBox.InflateRect(2, 20);
    CRect devBox = BoxOf(Dev(view, CPoint(docBox.left, docBox.top)),
                         Dev(view, CPoint(docBox.right, docBox.bottom)));
    if (Meets(devBox, clip))
        return ScreenArcResolution(view, start, centre, end, direction, lo, 60);
    return m > 2 ? 5.0 : 0.0;
}

// The turn at the topmost point of a polyline once every line point equal to
// the point kept before it is left out (the last of equal tops counts, the
// neighbours wrap round a closed outline): 1 clockwise, else 0.  The same
// answer as removing the repeats from a copy and asking that copy, without
// the copy.
int OrientationWithoutRepeats(const std::vector<CPoint>& pts, const std::vector<int>& kinds, bool closed)
{
    int count = 0;          // points kept so far
    CPoint first, second;   // kept[0], kept[1]
    CPoint last, beforeLast;  // the two points kept last
    int topIndex = -1;
    int maxY = INT_MIN;
    CPoint top, topPrev, topNext;
    bool wantNext = false;
    for (size_t i = 0; i < pts.size(); ++i) {
        const CPoint p = pts[i];
        if (kinds[i] == kNodeLine && count > 0 && p == last)
            continue;
        if (wantNext) {
            topNext = p;
            wantNext = false;
        }
        if (p.y >= maxY) {
            maxY = p.y;
            topIndex = count;
            top = p;
            topPrev = last;  // meaningful when count > 0
            wantNext = true;
        }
        if (count == 0)
            first = p;
        else if (count == 1)
            second = p;
        beforeLast = last;
        last = p;
        ++count;
    }
    if (topIndex < 0)
        return 0;
    if (topIndex == 0)
        topPrev = count >= 2 ? beforeLast : first;
    if (topIndex == count - 1)
        topNext = closed ? (count > 1 ? second : first) : first;
    return SCalcul::TurnDirection(topPrev.x, topPrev.y, top.x, top.y, topNext.x, topNext.y) < 0 ? 1 : 0;
}

// The number of points the node at idx takes, or 0 when there is nothing
// to flatten; a node short of its points moves idx to the end.
int NodeSpan(int count, int kind, int& idx)
{
    if (idx > count - 1)
        idx = 0;
    const int used = NodePointCount(kind);
    if (used != 0 && idx + used > count) {  // malformed: not enough points left
        idx = count;
        return 0;
    }
    return used;
}

// Samples of a curve on a view: one per four pixels of its control polygon
// (device points), at most 300, at least 25 while printing.
int ViewCurveSteps(const CPoint* dev)
{
    double polygon = 0.0;
    for (int i = 0; i < 3; ++i)
        polygon += SCalcul::Distance(dev[i].x, dev[i].y, dev[i + 1].x, dev[i + 1].y);
    int n = std::min(static_cast<int>(polygon) / 4, 300);
    if (PrintingInProgress && n < 25)
        n = 25;
    return n;
}

}  // namespace

// ---------------------------------------------------------------------------
// Document-unit flattener

void EPath::FlattenNode(int kind, int& idx, std::vector<CPoint>& out, double divisor) const
{
    const int count = static_cast<int>(m_points.size());
    const int used = NodeSpan(count, kind, idx);
    if (used == 0)
        return;
    switch (kind) {
    case kNodeMove:
    case kNodeLine:
        out.push_back(m_points[idx]);
        idx += 1;
        return;
    case kNodeBezier:
    case kNodeQuadratic: {
        CPoint ctrl[4];
        CurveControls(m_points, kind, idx, ctrl);
        int n;
        if (PrintingInProgress)
            n = SCalcul::GetBezierAngleError(ctrl, 4, CutResolution);
        else
            n = SCalcul::GetBezierStepCount(ctrl, 4, static_cast<int>(kDocScale / 1000), CutResolution, 1.0);
        n = 2 * n;
        if (n < 4)
            n = 5;
        if (divisor > 0.0)
            n = static_cast<int>(n / divisor);
        if (n < 4)
            n = 8;
        if (PrintingInProgress && n < 25)
            n = 25;
        AppendBezierSamples(ctrl, n, out);
        idx += used;
        return;
    }
    case kNodeArc: {
        const CPoint start = idx > 0 ? m_points[idx - 1] : m_points[idx];
        const CPoint centre = m_points[idx];
        const int direction = m_points[idx + 1].x;
        const CPoint end = m_points[idx + 2];
        AppendFlatArc(start, centre, end, direction, divisor, out);
        idx += 3;
        return;
    }
    default:
        return;
    }
}

// ---------------------------------------------------------------------------
// Device-unit flattener

void EPath::FlattenNodeToView(ElemView* view, int kind, int& idx, std::vector<CPoint>& out) const
{
    const int count = static_cast<int>(m_points.size());
    const int used = NodeSpan(count, kind, idx);
    if (used == 0)
        return;
    switch (kind) {
    case kNodeMove:
    case kNodeLine:
        out.push_back(Dev(view, m_points[idx]));
        idx += 1;
        return;
    case kNodeBezier:
    case kNodeQuadratic: {
        CPoint doc[4];
        CurveControls(m_points, kind, idx, doc);
        CPoint ctrl[4];
        for (int i = 0; i < 4; ++i)
            ctrl[i] = Dev(view, doc[i]);
        const int n = ViewCurveSteps(ctrl);
        if (n < 2) {
            if (!out.empty())
                out.back() = ctrl[3];
            else
                out.push_back(ctrl[3]);
        } else {
            AppendBezierSamples(ctrl, n, out);
        }
        idx += used;
        return;
    }
    case kNodeArc: {
        const CPoint start = Dev(view, idx > 0 ? m_points[idx - 1] : m_points[idx]);
        const CPoint centre = Dev(view, m_points[idx]);
        const int direction = m_points[idx + 1].x == 1 ? 0 : 1;  // device y grows downwards
        const CPoint end = Dev(view, m_points[idx + 2]);
        AppendFlatArc(start, centre, end, direction, 0.0, out);
        idx += 3;
        return;
    }
    default:
        return;
    }
}

// ---------------------------------------------------------------------------
// Document-unit flattener with the view's step counts

void FlattenNodeForView(const EPath& path, ElemView* view, int kind, int& idx, std::vector<CPoint>& out)
{
    const std::vector<CPoint>& m_points = path.m_points;
    const int count = static_cast<int>(m_points.size());
    const int used = NodeSpan(count, kind, idx);
    if (used == 0)
        return;
    switch (kind) {
    case kNodeMove:
    case kNodeLine:
        out.push_back(m_points[idx]);
        idx += 1;
        return;
    case kNodeBezier:
    case kNodeQuadratic: {
        CPoint ctrl[4];
        CurveControls(m_points, kind, idx, ctrl);
        CPoint dev[4];
        for (int i = 0; i < 4; ++i)
            dev[i] = Dev(view, ctrl[i]);
        const int n = ViewCurveSteps(dev);
        // A curve of a few pixels ends at its end point; its start stays,
        // being the end of the node before.
        AppendBezierSamples(ctrl, n, out);
        idx += used;
        return;
    }
    case kNodeArc: {
        const CPoint start = idx > 0 ? m_points[idx - 1] : m_points[idx];
        const CPoint centre = m_points[idx];
        const int direction = m_points[idx + 1].x;
        const CPoint end = m_points[idx + 2];
        const CPoint devStart = Dev(view, start), devCentre = Dev(view, centre), devEnd = Dev(view, end);
        const double devRadius = SCalcul::Distance(devCentre.x, devCentre.y, devStart.x, devStart.y);
        int res = ArcResolution(devStart, devCentre, devEnd, direction == 1 ? 0 : 1, devRadius);
        if (res < 8)
            res = 9;
        if (SCalcul::Distance(centre.x, centre.y, start.x, start.y) > 4.0)
            AppendArcPoints(start, centre, end, direction, res, out);
        idx += 3;
        return;
    }
    default:
        return;
    }
}

// ---------------------------------------------------------------------------
// Screen flatteners with culling

int EPath::FlattenNodeForScreen(ElemView* view, int kind, int& idx, std::vector<CPoint>& out,
                                const CRect& clipIn) const
{
    const int count = static_cast<int>(m_points.size());
    const int used = NodeSpan(count, kind, idx);
    if (used == 0)
        return 1;
    const double limit = ViewLimit(view);
    const bool noClip = IsAllZero(clipIn);
    CRect clip = clipIn;
    clip.NormalizeRect();
    int result = 1;
    auto append = [&](CPoint p) {
        out.push_back(p);
        if (BeyondLimit(p, limit))
            result = 0;
    };
    switch (kind) {
    case kNodeMove:
    case kNodeLine:
        append(Dev(view, m_points[idx]));
        idx += 1;
        return result;
    case kNodeBezier:
    case kNodeQuadratic: {
        CPoint doc[4];
        CurveControls(m_points, kind, idx, doc);
        CPoint ctrl[4];
        for (int i = 0; i < 4; ++i)
            ctrl[i] = Dev(view, doc[i]);
        const CRect box = ControlBox(ctrl);
        idx += used;
        if (!noClip && !Meets(box, clip)) {
            out.push_back(ctrl[3]);
            return result;
        }
        double sum = 0.0;
        for (int i = 0; i < 3; ++i)
            sum += std::abs(ctrl[i + 1].x - ctrl[i].x) + std::abs(ctrl[i + 1].y - ctrl[i].y);
        const int n = std::clamp(static_cast<int>(sum / 5.0), 5, 60);
        const size_t first = out.size();
        AppendBezierSamples(ctrl, n, out);
        for (size_t i = first; i < out.size(); ++i)
            if (BeyondLimit(out[i], limit))
                result = 0;
        return result;
    }
    case kNodeArc: {
        const CPoint start = idx > 0 ? m_points[idx - 1] : m_points[idx];
        const CPoint centre = m_points[idx];
        const int direction = m_points[idx + 1].x;
        const CPoint end = m_points[idx + 2];
        idx += 3;
        const double resolution =
            ClippedArcResolution(view, start, centre, end, direction, noClip, clip, 5);
        if (resolution == 0.0)
            return result;
        std::vector<CPoint> arc;
        AppendArcPoints(start, centre, end, direction, resolution, arc);
        for (const CPoint& p : arc)
            append(Dev(view, p));
        return result;
    }
    default:
        return result;
    }
}

int EPath::FlattenForScreen(ElemView* view, std::vector<CPoint>& out, const CRect& clipIn) const
{
    const int count = static_cast<int>(m_points.size());
    const double limit = ViewLimit(view);
    const bool noClip = IsAllZero(clipIn);
    CRect clip = clipIn;
    clip.NormalizeRect();
    int result = 1;
    auto append = [&](CPoint p) {
        out.push_back(p);
        if (BeyondLimit(p, limit))
            result = 0;
    };
    int idx = 0;
    for (int kind : m_kinds) {
        const int used = NodePointCount(kind);
        if (used == 0)
            continue;
        if (idx + used > count)
            break;
        switch (kind) {
        case kNodeMove:
        case kNodeLine:
            append(Dev(view, m_points[idx]));
            break;
        case kNodeBezier:
        case kNodeQuadratic: {
            CPoint doc[4];
            CurveControls(m_points, kind, idx, doc);
            CPoint ctrl[4];
            for (int i = 0; i < 4; ++i)
                ctrl[i] = Dev(view, doc[i]);
            if (BeyondLimit(ctrl[0], limit))
                result = 0;
            const CRect box = ControlBox(ctrl);
            if (!noClip && !Meets(box, clip)) {
                out.push_back(ctrl[3]);
                break;
            }
            double sum = 0.0;
            for (int i = 0; i < 3; ++i)
                sum += std::abs(ctrl[i + 1].x - ctrl[i].x) + std::abs(ctrl[i + 1].y - ctrl[i].y);
            if (sum < 2.0) {
                append(ctrl[3]);
                break;
            }
            int n = static_cast<int>(sum / 6.0);
            if (n < 12)
                n = 6;
            if (n > 60)
                n = 60;
            // Samples are computed on the document curve, then converted.
            std::vector<CPoint> samples(n);
            SCalcul::EvalBezierPoints(doc, 4, samples.data(), n);
            samples.back() = doc[3];
            for (int i = 1; i < n; ++i)
                append(Dev(view, samples[i]));
            break;
        }
        case kNodeArc: {
            const CPoint start = idx > 0 ? m_points[idx - 1] : m_points[idx];
            const CPoint centre = m_points[idx];
            const int direction = m_points[idx + 1].x;
            const CPoint end = m_points[idx + 2];
            const double resolution =
                ClippedArcResolution(view, start, centre, end, direction, noClip, clip, 9);
            if (resolution == 0.0)
                break;
            std::vector<CPoint> arc;
            AppendArcPoints(start, centre, end, direction, resolution, arc);
            for (const CPoint& p : arc)
                append(Dev(view, p));
            break;
        }
        default:
            break;
        }
        idx += used;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Bounds, top point and orientation

void EPath::RecalcBounds(int clean)
{
    m_orientation = 0;
    const bool measure = m_kinds.size() > 2;
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;

    if (m_kinds.empty() || m_points.empty() || m_kinds[0] != kNodeMove) {
        m_erased = 1;
        SetBounds(ElemRect(0, 0, 3, 3));
        return;
    }

    // The walk copies the nodes it keeps into new arrays; a node that the
    // clean-up removes takes the point before it (or its degenerate curve
    // points) with it, and its own end point ends the node before.
    // The input is swapped into arrays the thread keeps, so that the element
    // gets their storage back: no allocation when the sizes are met again.
    // Nothing below calls back here before the input is last read.
    thread_local std::vector<int> spareKinds;
    thread_local std::vector<CPoint> sparePoints;
    spareKinds.clear();
    sparePoints.clear();
    m_kinds.swap(spareKinds);
    m_points.swap(sparePoints);
    const std::vector<int>& inKinds = spareKinds;
    const std::vector<CPoint>& inPoints = sparePoints;
    std::vector<int>& kinds = m_kinds;
    std::vector<CPoint>& points = m_points;
    kinds.reserve(inKinds.size());
    points.reserve(inPoints.size());
    const int count = static_cast<int>(inPoints.size());

    bool doubtful = false;
    bool pendingNext = false;     // the next outline point visited is the top's successor
    bool wrapPending = true;      // the next outline point visited replaces wrapNext
    CPoint wrapNext = count > 1 ? inPoints[1] : inPoints[0];

    auto extend = [&](CPoint p) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    };
    // Visits one outline point.  prev is the outline point before it.
    bool firstVisit = true;
    auto visit = [&](CPoint p, CPoint prev) -> bool {
        if (pendingNext) {
            m_topNext = p;
            pendingNext = false;
        }
        if (!firstVisit && wrapPending) {
            wrapNext = p;
            wrapPending = false;
        }
        firstVisit = false;
        const bool isTop = p.y >= maxY;
        extend(p);
        if (isTop) {
            m_top = p;
            if (measure) {
                m_topPrev = prev;
                pendingNext = true;
            }
        }
        return isTop;
    };

    // The samples of one curve at a time, all 20 written before any is read:
    // made once here rather than cleared for every curve.
    CPoint samples[20];
    int i = 0;  // input point index
    for (size_t k = 0; k < inKinds.size(); ++k) {
        const int kind = inKinds[k];
        const int used = NodePointCount(kind);
        if (used == 0) {
            kinds.push_back(kind);  // unknown kinds consume nothing and stay
            continue;
        }
        if (i + used > count)
            break;  // malformed tail: the missing points end the walk
        const bool hasPrev = !points.empty();
        const CPoint prev = hasPrev ? points.back() : inPoints[i];
        switch (kind) {
        case kNodeMove:
        case kNodeLine: {
            const CPoint p = inPoints[i];
            if (clean && hasPrev && Manhattan(p, prev) < 4) {
                points.back() = p;  // the previous point goes, this one ends the node before
                extend(p);
                doubtful = true;
                break;
            }
            kinds.push_back(kind);
            points.push_back(p);
            const CPoint before = i == 0 ? inPoints[std::max(count - 2, 0)] : prev;
            if (visit(p, before) && measure && i == count - 1) {
                m_topNext = m_closed ? wrapNext : inPoints[0];
                pendingNext = false;
            }
            break;
        }
        case kNodeBezier: {
            const CPoint c1 = inPoints[i], c2 = inPoints[i + 1], e = inPoints[i + 2];
            if (Manhattan(prev, c1) + Manhattan(c1, c2) + Manhattan(c2, e) == 0) {
                if (hasPrev)
                    points.back() = e;
                else
                    points.push_back(e);
                break;
            }
            if (Manhattan(prev, c1) < 4 || prev == c1 || c2 == e)
                doubtful = true;
            kinds.push_back(kind);
            points.push_back(c1);
            points.push_back(c2);
            points.push_back(e);
            const CPoint ctrl[4] = {prev, c1, c2, e};
            SCalcul::EvalBezierPoints(ctrl, 4, samples, 20);
            extend(samples[0]);
            // Among the path's first two points visited (the second is where
            // the top's successor wraps to), the samples go one by one.
            if (firstVisit || wrapPending) {
                for (int s = 1; s < 20; ++s) {
                    if (visit(samples[s], samples[s - 1]) && measure && s == 19 && i + 3 == count) {
                        m_topNext = wrapNext;
                        pendingNext = false;
                    }
                }
                break;
            }
            // Then all together, with what a visit of each in turn leaves: a
            // top found just before takes the first sample as its successor;
            // the highest sample becomes the top if it is as high as
            // everything before it (the last of equal ones, as it would have
            // replaced the others).
            if (pendingNext) {
                m_topNext = samples[1];
                pendingNext = false;
            }
            int loX = samples[1].x, hiX = samples[1].x, loY = samples[1].y, hiY = samples[1].y, at = 1;
            for (int s = 2; s < 20; ++s) {
                loX = std::min(loX, samples[s].x);
                hiX = std::max(hiX, samples[s].x);
                loY = std::min(loY, samples[s].y);
                if (samples[s].y >= hiY) {
                    hiY = samples[s].y;
                    at = s;
                }
            }
            const bool top = hiY >= maxY;
            minX = std::min(minX, loX);
            maxX = std::max(maxX, hiX);
            minY = std::min(minY, loY);
            maxY = std::max(maxY, hiY);
            if (top) {
                m_top = samples[at];
                if (measure) {
                    m_topPrev = samples[at - 1];
                    if (at < 19)
                        m_topNext = samples[at + 1];
                    else if (i + 3 == count)
                        m_topNext = wrapNext;
                    else
                        pendingNext = true;
                }
            }
            break;
        }
        case kNodeArc: {
            const CPoint c = inPoints[i], slot = inPoints[i + 1], e = inPoints[i + 2];
            if (prev == c || c == e) {
                if (hasPrev)
                    points.back() = e;
                else
                    points.push_back(e);
                break;
            }
            kinds.push_back(kind);
            points.push_back(c);
            points.push_back(slot);
            points.push_back(e);
            std::vector<CPoint> arc;
            SCalcul::FlattenArc(c.x, c.y, prev.x, prev.y, e.x, e.y, slot.x, 10.0, arc);
            if (!arc.empty())
                extend(arc[0]);
            for (size_t s = 1; s < arc.size(); ++s) {
                if (visit(arc[s], arc[s - 1]) && measure && s + 1 == arc.size() && i + 3 == count) {
                    m_topNext = wrapNext;
                    pendingNext = false;
                }
            }
            break;
        }
        case kNodeQuadratic: {
            const CPoint q = inPoints[i], e = inPoints[i + 1];
            if (Manhattan(prev, q) + Manhattan(q, e) == 0) {
                if (hasPrev)
                    points.back() = e;
                else
                    points.push_back(e);
                break;
            }
            if (Manhattan(prev, q) < 4)
                doubtful = true;
            kinds.push_back(kind);
            points.push_back(q);
            points.push_back(e);
            for (int s = 0; s < 20; ++s) {
                const double t = s / 19.0, u = 1.0 - t;
                samples[s] = CPoint(static_cast<int>(u * u * prev.x + 2 * u * t * q.x + t * t * e.x),
                                    static_cast<int>(u * u * prev.y + 2 * u * t * q.y + t * t * e.y));
            }
            extend(samples[0]);
            for (int s = 1; s < 20; ++s) {
                if (visit(samples[s], samples[s - 1]) && measure && s == 19 && i + 2 == count) {
                    m_topNext = wrapNext;
                    pendingNext = false;
                }
            }
            break;
        }
        default:
            break;
        }
        i += used;
    }
    // Points left over after the last node (a malformed path) are kept so the
    // point array is not silently shortened.
    for (int j = i; j < count; ++j)
        points.push_back(inPoints[j]);
    if (pendingNext && measure) {
        m_topNext = m_closed ? wrapNext : inPoints[0];
        pendingNext = false;
    }

    if (minX == INT_MAX) {  // nothing visited
        minX = maxX = points.empty() ? 0 : points[0].x;
        minY = maxY = points.empty() ? 0 : points[0].y;
    }
    if (minX == maxX) {
        if (maxX < INT_MAX)
            ++maxX;
        else
            --minX;
    }
    if (minY == maxY) {
        if (maxY < INT_MAX)
            ++maxY;
        else
            --minY;
    }

    if (measure) {
        if (m_topPrev == m_top || m_top == m_topNext || m_top.y < m_topPrev.y || m_top.y < m_topNext.y)
            doubtful = true;
        if (!doubtful) {
            m_orientation = SCalcul::TurnDirection(m_topPrev.x, m_topPrev.y, m_top.x, m_top.y, m_topNext.x,
                                                   m_topNext.y) < 0
                                ? 1
                                : 0;
        } else if (IsPolyline() && m_points.size() == m_kinds.size() && m_kinds[0] == kNodeMove) {
            m_orientation = OrientationWithoutRepeats(m_points, m_kinds, m_closed);
        } else {
            std::vector<CPoint> flat;
            std::vector<int> starts;
            FlattenAll(flat, &starts, 1.0);
            std::vector<int> kinds(flat.size(), kNodeLine);
            for (int s : starts)
                if (s < static_cast<int>(kinds.size()))
                    kinds[s] = kNodeMove;
            if (!kinds.empty())
                kinds[0] = kNodeMove;
            m_orientation = OrientationWithoutRepeats(flat, kinds, m_closed);
        }
    }

    if ((static_cast<long long>(maxX) - minX < 5 && static_cast<long long>(maxY) - minY < 5) || m_kinds.size() < 2)
        m_erased = 1;
    SetBounds(ElemRect(minX, minY, maxX, maxY));
}

int EPath::GetOrientationOfPolyline()
{
    if (!IsPolyline() || m_points.empty() || m_points.size() != m_kinds.size())
        return 0;
    const int count = static_cast<int>(m_points.size());
    int maxY = INT_MIN;
    int topIndex = -1;
    for (int i = 0; i < count; ++i) {
        if (m_points[i].y >= maxY) {
            maxY = m_points[i].y;
            topIndex = i;
        }
    }
    if (topIndex < 0)
        return 0;
    m_top = m_points[topIndex];
    m_topPrev = topIndex == 0 ? m_points[std::max(count - 2, 0)] : m_points[topIndex - 1];
    if (topIndex == count - 1)
        m_topNext = m_closed ? m_points[std::min(1, count - 1)] : m_points[0];
    else
        m_topNext = m_points[topIndex + 1];
    return SCalcul::TurnDirection(m_topPrev.x, m_topPrev.y, m_top.x, m_top.y, m_topNext.x, m_topNext.y) < 0 ? 1
                                                                                                        : 0;
}

void EPath::MarkColourPickOutline()
{
    m_orientation = 0;
    if (m_points.empty())
        return;
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    for (size_t i = 0; i < m_points.size(); i += 3) {
        minX = std::min(minX, m_points[i].x);
        maxX = std::max(maxX, m_points[i].x);
        minY = std::min(minY, m_points[i].y);
        maxY = std::max(maxY, m_points[i].y);
    }
    if (minX == maxX)
        maxX = minX + 1;
    if (minY == maxY)
        maxY = minY + 1;
    SetBounds(ElemRect(minX, minY, maxX, maxY));
}
