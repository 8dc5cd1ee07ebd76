// Measures that describe a shape independently of its place: central
// moments and elongation, the convex hull and the fill ratio, and the
// area-to-perimeter ratio.
#include <algorithm>
#include <cmath>
#include <memory>

#include "elements/services.h"
#include "path/path.h"

namespace {

struct DPoint {
    double x, y;
};

// The sign of a coordinate difference truncated to a whole unit.
int CompareCoordinate(double a, double b)
{
    const long long d = static_cast<long long>(a - b);
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

}  // namespace

double EPath::CentralMoment(int p, int q) const
{
    const std::size_t n = m_points.size();
    if (n == 0)
        return 0.0;
    double mx = 0, my = 0;
    for (const CPoint& c : m_points) {
        mx += c.x;
        my += c.y;
    }
    mx /= static_cast<double>(n);
    my /= static_cast<double>(n);
    auto power = [](double v, int e) {
        double r = 1.0;
        for (int k = 0; k < std::abs(e); ++k)
            r *= v;
        return e < 0 ? 1.0 / r : r;
    };
    double sum = 0;
    for (const CPoint& c : m_points)
        sum += power(c.x - mx, p) * power(c.y - my, q);
    return sum;
}

double EPath::GetElongation() const
{
    const double m20 = CentralMoment(2, 0), m02 = CentralMoment(0, 2), m11 = CentralMoment(1, 1);
    const double d = std::sqrt(4.0 * m11 * m11 + (m20 - m02) * (m20 - m02));
    const double whole = m20 + m02 + d;
    return whole != 0 ? (m20 + m02 - d) / whole : 0.0;
}

int EPath::ConvexHull(ElemDocument* document, double* area, bool addToDocument, std::vector<CPoint>* hull)
{
    // A polyline is its own flattened copy, every point of it kept.
    std::vector<CPoint> flat;
    if (IsPolyline())
        flat = m_points;
    else
        FlattenAll(flat, nullptr, 1.0);
    const int n = static_cast<int>(flat.size());
    if (n > kHullCapacity)
        return -1;
    if (n == 0)
        return 0;
    // Monotone chains over the points sorted by x, then y: the lower chain
    // left to right, the upper one back; a point making no left turn goes.
    std::vector<DPoint> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[i] = {static_cast<double>(flat[i].x), static_cast<double>(flat[i].y)};
    std::sort(v.begin(), v.end(), [](const DPoint& a, const DPoint& b) {
        const int c = CompareCoordinate(a.x, b.x);
        return c != 0 ? c < 0 : CompareCoordinate(a.y, b.y) < 0;
    });
    v.erase(std::unique(v.begin(), v.end(), [](const DPoint& a, const DPoint& b) { return a.x == b.x && a.y == b.y; }),
            v.end());
    auto turn = [](const DPoint& o, const DPoint& a, const DPoint& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    // Room for every point and the first one again.
    std::vector<DPoint> chain;
    chain.reserve(v.size() + 1);
    for (const DPoint& p : v) {
        while (chain.size() >= 2 && turn(chain[chain.size() - 2], chain.back(), p) <= 0)
            chain.pop_back();
        chain.push_back(p);
    }
    const std::size_t lower = chain.size() + 1;
    for (std::size_t i = v.size() - 1; i-- > 0;) {
        while (chain.size() >= lower && turn(chain[chain.size() - 2], chain.back(), v[i]) <= 0)
            chain.pop_back();
        chain.push_back(v[i]);
    }
    if (v.size() == 1)
        chain.push_back(v[0]);
    auto result = std::make_unique<EPath>();
    for (const DPoint& d : chain)
        result->m_points.push_back(CPoint(static_cast<int>(d.x), static_cast<int>(d.y)));
    result->m_kinds.assign(result->m_points.size(), kNodeLine);
    result->m_kinds[0] = kNodeMove;
    result->m_closed = m_closed;
    result->CopyStyleFrom(this);
    result->RecalcBounds(1);
    // The corners and the area as found: the path's bounds recomputation
    // may tidy its points.
    double twice = 0;
    for (std::size_t i = 0; i + 1 < chain.size(); ++i)
        twice += chain[i].x * chain[i + 1].y - chain[i + 1].x * chain[i].y;
    if (hull) {
        hull->clear();
        for (std::size_t i = 0; i + 1 < chain.size(); ++i)
            hull->push_back(CPoint(static_cast<int>(chain[i].x), static_cast<int>(chain[i].y)));
    }
    if (area)
        *area = std::abs(twice) / 2.0;
    if (addToDocument && document)
        document->AddElementToDocument(result->Clone(), false);
    return 1;
}

void EPath::MeasureArea(double& area, double& perimeter) const
{
    std::vector<CPoint> flat;
    std::vector<int> starts;
    FlattenAll(flat, &starts, 1.0);
    starts.push_back(static_cast<int>(flat.size()));
    double signedArea = 0;
    perimeter = 0;
    // Each contour is taken closed.
    for (std::size_t c = 0; c + 1 < starts.size(); ++c) {
        const int a = starts[c], b = starts[c + 1];
        for (int i = a; i < b; ++i) {
            const CPoint p = flat[i], q = flat[i + 1 < b ? i + 1 : a];
            signedArea += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
            perimeter += std::hypot(static_cast<double>(q.x - p.x), static_cast<double>(q.y - p.y));
        }
    }
    area = std::abs(signedArea) / 2.0;
}

double EPath::GetFillRatio() const
{
    // Measured on a copy: a measure leaves the drawing as it is.
    EPath copy;
    copy.m_kinds = m_kinds;
    copy.m_points = m_points;
    copy.m_closed = m_closed;
    copy.SnapStartToEnd();
    double hullArea = 0;
    copy.ConvexHull(nullptr, &hullArea, false, nullptr);
    if (hullArea == 0)
        return -1;
    double area = 0, perimeter = 0;
    copy.MeasureArea(area, perimeter);
    return area / hullArea;
}

double EPath::GetAreaPerimeterRatio() const
{
    double area = 0, perimeter = 0;
    MeasureArea(area, perimeter);
    return perimeter > 0 ? area / perimeter : -1;
}
