// EPath: the outside side of an outline, the offset polyline, the closing of
// a nearly closed result, the clean start of an inside offset and the points
// around corners.  Apart from GetOutsideAngle these treat the path as a
// polyline (one point per node), contour by contour.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "geometry/helpers.h"
#include "geometry/scalcul.h"
#include "geometry/settings.h"
#include "path/path.h"
#include "path/path_contours.h"

namespace {

// Even-odd test of a point against closed contours (each contour closed
// implicitly from its last point to its first).
bool InsideEvenOdd(const std::vector<std::vector<CPoint>>& contours, double x, double y)
{
    bool inside = false;
    for (const auto& c : contours) {
        const size_t n = c.size();
        if (n < 3)
            continue;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const double xi = c[i].x, yi = c[i].y, xj = c[j].x, yj = c[j].y;
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
                inside = !inside;
        }
    }
    return inside;
}

// The point at distance d beside b, on the side `angle` of the direction
// a -> b (the shifted end of the segment a-b).
CPoint ShiftedEnd(CPoint a, CPoint b, double d, double angle)
{
    CPoint q = a;
    SCalcul::SetLengthFrom(b.x, b.y, &q, d);
    CPoint out;
    SCalcul::RotatePoint(&out, b.x, b.y, q.x, q.y, angle + PI);
    return out;
}

// The corner of the two segments a-b and b-c shifted by d to the side angle.
// Where the shifted lines do not meet (a fold back, a repeated point) the
// shifted end of the incoming segment stands in for it.
CPoint CornerPoint(CPoint a, CPoint b, CPoint c, double d, double angle, CPoint fallback)
{
    CPoint corner, opposite;
    if (SCalcul::TryOffsetCornerPoint(a.x, a.y, b.x, b.y, c.x, c.y, &corner, &opposite, angle, d))
        return corner;
    if (a != b)
        return ShiftedEnd(a, b, d, angle);
    return fallback;
}

std::vector<CPoint> OffsetContour(const std::vector<CPoint>& P, double d, double theta, bool dropReversals)
{
    std::vector<CPoint> out;
    const int n = static_cast<int>(P.size());
    if (n <= 2)
        return out;
    CPoint q = P[1];
    SCalcul::SetLengthFrom(P[0].x, P[0].y, &q, d);
    CPoint first;
    SCalcul::RotatePoint(&first, P[0].x, P[0].y, q.x, q.y, theta);
    out.push_back(first);
    CPoint previous = first;
    bool droppedLast = false;
    for (int i = 1; i <= n - 2; ++i) {
        const CPoint c = CornerPoint(P[i - 1], P[i], P[i + 1], d, theta, previous);
        if (!dropReversals) {
            out.push_back(c);
        } else if (droppedLast) {
            out.push_back(c);
            droppedLast = false;
        } else if (IsReversalAngle(previous.x, previous.y, c.x, c.y, P[i - 1].x, P[i - 1].y, P[i].x, P[i].y)) {
            droppedLast = true;  // the offset folds back on itself here
        } else {
            out.push_back(c);
        }
        previous = c;
    }
    q = P[n - 2];
    SCalcul::SetLengthFrom(P[n - 1].x, P[n - 1].y, &q, d);
    CPoint last;
    SCalcul::RotatePoint(&last, P[n - 1].x, P[n - 1].y, q.x, q.y, theta + PI);
    out.push_back(last);
    return out;
}

// One contour with points beside its sharp corners.  With wrap (a closed
// contour whose last point repeats its first) the closing corner takes
// point 1 as its next point.
void InsertCornerPointsInto(std::vector<CPoint>& P, double d, bool wrap)
{
    const double step = -d / 20.0;
    for (int b = 1; b < static_cast<int>(P.size());) {
        const int last = static_cast<int>(P.size()) - 1;
        int e = b + 1;
        if (e > last) {
            if (!wrap || last < 2)
                break;
            e = 1;
        }
        if (!IsSharpAngle(P[b - 1].x, P[b - 1].y, P[b].x, P[b].y, P[e].x, P[e].y, nullptr)) {
            ++b;
            continue;
        }
        CPoint L = P[b], R = P[b];
        const bool haveL = SCalcul::ExtendSegment(P[b - 1].x, P[b - 1].y, &L, step) != 0;
        const bool haveR = SCalcul::ExtendSegment(P[e].x, P[e].y, &R, step) != 0;
        int inserted = 0;
        if (e == 1) {
            if (haveL) {
                P.insert(P.begin() + b, L);
                ++inserted;
            }
            if (haveR) {
                P.insert(P.begin() + 1, R);
                ++inserted;
            }
        } else {
            if (haveR) {
                P.insert(P.begin() + e, R);
                ++inserted;
            }
            if (haveL) {
                P.insert(P.begin() + b, L);
                ++inserted;
            }
        }
        b += inserted + 1;
    }
}

}  // namespace

double EPath::GetOutsideAngle()
{
    std::unique_ptr<EPath> copy(static_cast<EPath*>(Clone()));
    CRect b;
    SElem::GetBounds(&b, 0);
    const int width = std::abs(ElemRight(b) - ElemLeft(b));
    if (width > 0)
        copy->Scale(ElemLeft(b), std::min(ElemBottom(b), ElemTop(b)), 500.0 / width, 0);
    copy->ConvertToPolyline(1.0);
    copy->RemoveDuplicatePoints();
    const auto contours = pathops::SplitPolyline(*copy);
    if (contours.empty() || contours[0].size() < 3)
        return HALF_PI;
    const auto& P = contours[0];
    const CPoint M((P[1].x + P[2].x) / 2, (P[1].y + P[2].y) / 2);
    CPoint T = P[2];
    SCalcul::SetLengthFrom(M.x, M.y, &T, 3.0);
    CPoint probe;
    SCalcul::RotatePoint(&probe, M.x, M.y, T.x, T.y, HALF_PI);
    if (InsideEvenOdd(contours, probe.x, probe.y))
        return HALF_PI + PI;
    return HALF_PI;
}

void EPath::BuildOffsetPolyline(double distance, int outside, int dropReversals, EPath* out)
{
    if (out == nullptr || out == this || m_points.size() <= 2)
        return;
    double theta = GetOutsideAngle();
    if (outside == 0)
        theta += PI;
    std::vector<std::vector<CPoint>> result;
    for (const auto& contour : pathops::SplitPolyline(*this)) {
        auto shifted = OffsetContour(contour, distance, theta, dropReversals != 0);
        if (!shifted.empty())
            result.push_back(std::move(shifted));
    }
    if (result.empty())
        return;
    pathops::StorePolyline(*out, result);
    out->RecalcBounds(1);
}

void EPath::SnapEndToStart()
{
    if (m_points.empty())
        return;
    CPoint& last = m_points.back();
    if (std::abs(last.x - m_points.front().x) + std::abs(last.y - m_points.front().y) <= 4) {
        last = m_points.front();
        m_closed = 1;
    }
}

int EPath::FindInsideOffsetStart(double distance, double sideAngle)
{
    const double d = distance;
    CRect b;
    SElem::GetBounds(&b, 0);
    const int w = std::abs(ElemRight(b) - ElemLeft(b));
    const int h = std::abs(ElemTop(b) - ElemBottom(b));
    const int half = std::min(w, h) / 2;
    double q = std::trunc(half - d);
    if (q > d)
        q = std::trunc(d - 5);
    SplitLongSegments(q > 100 ? q : d);

    // The start is looked for on the first contour.
    const auto contours = pathops::PolylineContours(m_kinds, static_cast<int>(m_points.size()));
    const int n = contours.empty() ? 0 : contours[0].size();
    if (n < 3)
        return n - 2;
    const auto& P = m_points;
    CPoint C = CornerPoint(P[n - 2], P[0], P[1], d, sideAngle, P[0]);
    auto clean = [&](CPoint p) {
        return ContainsPointByRay(p.x, p.y) && std::fabs(DistanceToPolyline(p.x, p.y, d) - d) < 5.0;
    };
    bool cleanBefore = clean(C);
    bool foundOnce = false;
    for (int i = 0; i <= n - 3; ++i) {
        C = CornerPoint(P[i], P[i + 1], P[i + 2], d, sideAngle, C);
        const bool cleanNow = clean(C);
        if (cleanNow && cleanBefore) {
            if (foundOnce)
                return i + 1;
            foundOnce = true;
        }
        cleanBefore = cleanNow;
    }
    return n - 2;
}

void EPath::InsertCornerPoints(double distance)
{
    if (!IsPolyline() || m_points.size() != m_kinds.size() || m_points.size() < 3)
        return;
    auto contours = pathops::SplitPolyline(*this);
    for (auto& c : contours)
        InsertCornerPointsInto(c, distance, c.size() > 2 && c.front() == c.back());
    pathops::StorePolyline(*this, contours);
}
