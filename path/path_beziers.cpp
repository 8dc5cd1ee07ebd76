// EPath: refitting outlines as cubic Bezier curves, and the outline copy
// made of curves and segments.

#include "geometry/bezgen.h"
#include "geometry/scalcul.h"
#include "path/path.h"

namespace {

constexpr double kLongStep = 1700.0;  // steps this long (0.17 inch) stay straight lines

// Appends the fitter's entries: a straight piece as a line node, a curve as
// a cubic node.
void AppendFitted(const std::vector<CPoint>& fitted, const std::vector<int>& fittedKinds, std::vector<int>& kinds,
                  std::vector<CPoint>& points)
{
    size_t k = 0;
    for (int piece : fittedKinds) {
        if (piece == 1) {
            if (k + 3 > fitted.size())
                break;
            kinds.push_back(kNodeBezier);
            points.insert(points.end(), fitted.begin() + static_cast<long>(k), fitted.begin() + static_cast<long>(k + 3));
            k += 3;
        } else {
            if (k + 1 > fitted.size())
                break;
            kinds.push_back(kNodeLine);
            points.push_back(fitted[k]);
            k += 1;
        }
    }
}

void Fit(std::vector<CPoint>& run, std::vector<int>& kinds, std::vector<CPoint>& points)
{
    SBezGen fitter;
    std::vector<CPoint> fitted;
    std::vector<int> fittedKinds;
    fitter.FitCurves(run, fitted, fittedKinds, 0);
    AppendFitted(fitted, fittedKinds, kinds, points);
}

// One contour of points: long steps stay lines, runs of short steps are fitted.
void RefitContour(const std::vector<CPoint>& q, std::vector<int>& kinds, std::vector<CPoint>& points)
{
    const size_t n = q.size();
    if (n == 0)
        return;
    const CPoint first = q[0];
    bool firstNode = true;
    auto appendNode = [&](CPoint p) {
        kinds.push_back(firstNode ? kNodeMove : kNodeLine);
        points.push_back(p);
        firstNode = false;
    };
    size_t i = 0;
    while (i < n) {
        std::vector<CPoint> run;
        while (i + 1 < n && SCalcul::Distance(q[i].x, q[i].y, q[i + 1].x, q[i + 1].y) < kLongStep) {
            run.push_back(q[i]);
            ++i;
        }
        if (run.size() < 2) {
            if (run.size() == 1)
                appendNode(run[0]);
            if (i < n)
                appendNode(q[i]);
            ++i;
            continue;
        }
        if (firstNode) {
            appendNode(first);
        } else {
            kinds.push_back(kNodeLine);
            points.push_back(run[0]);
        }
        run.push_back(q[i]);
        Fit(run, kinds, points);
        // i stays: the next pass starts again at the point that ended the run.
    }
}

}  // namespace

// Each contour is refitted on its own, so contours are never joined.
void EPath::ConvertToBeziers(int convertFirst)
{
    if (convertFirst)
        ConvertToPolyline(1.0);
    if (m_points.empty())
        return;
    std::vector<std::vector<CPoint>> contours;
    int idx = 0;
    const int count = static_cast<int>(m_points.size());
    for (int kind : m_kinds) {
        const int used = NodePointCount(kind);
        if (used == 0)
            continue;
        if (idx + used > count)
            break;
        if (kind == kNodeMove || contours.empty())
            contours.emplace_back();
        // On a polyline every node is one point; other nodes give their end point.
        contours.back().push_back(m_points[static_cast<size_t>(idx + used - 1)]);
        idx += used;
    }
    std::vector<int> kinds;
    std::vector<CPoint> points;
    for (const auto& contour : contours)
        RefitContour(contour, kinds, points);
    m_kinds.swap(kinds);
    m_points.swap(points);
    RecalcBounds(0);
}

void EPath::ConvertArcsToBeziers()
{
    std::vector<int> kinds;
    std::vector<CPoint> points;
    kinds.reserve(m_kinds.size());
    points.reserve(m_points.size());
    const int count = static_cast<int>(m_points.size());
    int j = 0;
    for (int kind : m_kinds) {
        const int used = NodePointCount(kind);
        if (used == 0)
            continue;
        if (j + used > count)
            break;
        if (kind == kNodeArc || kind == kNodeQuadratic) {
            // Curves the fitter cannot keep: flattened, then fitted.
            std::vector<CPoint> list;
            list.push_back(points.empty() ? m_points[static_cast<size_t>(j)] : points.back());
            int run = j;
            FlattenNode(kind, run, list, 1.0);
            if (list.size() >= 3)
                Fit(list, kinds, points);
            else if (list.size() == 2) {
                kinds.push_back(kNodeLine);
                points.push_back(list[1]);
            }
        } else {
            kinds.push_back(kind);
            points.insert(points.end(), m_points.begin() + j, m_points.begin() + j + used);
        }
        j += used;
    }
    m_kinds.swap(kinds);
    m_points.swap(points);
    RecalcBounds(0);
}

EPath* EPath::CloneOutline(int /*resolution*/)
{
    auto* c = static_cast<EPath*>(Clone());
    c->ConvertToBeziers(1);
    return c;
}
