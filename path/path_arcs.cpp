// Arc fitting and segment merging of polylines, contour by contour.

#include <cmath>
#include <algorithm>
#include <cstdlib>

#include "geometry/scalcul.h"
#include "path/arc_start.h"
#include "path/path.h"
#include "path/path_contours.h"
#include "platform/profile.h"

namespace {

// Distance from p to the line through a and b (to a when they coincide).
double LineDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double len = std::hypot(dx, dy);
    if (len == 0.0)
        return std::hypot(px - ax, py - ay);
    return std::fabs((px - ax) * dy - (py - ay) * dx) / len;
}

double Length(CPoint a, CPoint b) { return std::hypot(double(b.x) - a.x, double(b.y) - a.y); }
long Step(CPoint a, CPoint b) { return std::labs(long(b.x) - a.x) + std::labs(long(b.y) - a.y); }

// Inverse slope of a chord, with the stand-in value for a horizontal one.
double InverseSlope(CPoint a, CPoint b, double horizontal)
{
    return b.y != a.y ? (double(b.x) - a.x) / (double(b.y) - a.y) : horizontal;
}

struct Emitter {
    std::vector<int>& kinds;
    std::vector<CPoint>& points;
    void Move(CPoint p)
    {
        kinds.push_back(kNodeMove);
        points.push_back(p);
    }
    void Line(CPoint p)
    {
        kinds.push_back(kNodeLine);
        points.push_back(p);
    }
    // An arc from s = run[0] through m to e = run[last] when the circle
    // exists and the first chords are not parallel; otherwise the run's
    // points joined by lines, as the run grew only while they kept to the
    // circle and its chord may pass far from them.
    void ArcOrLine(const CPoint* run, int last, CPoint m, CPoint e, double v, double w, long runLength)
    {
        CPoint s = run[0];
        const auto lines = [&] {
            for (int i = 1; i < last; ++i)
                Line(run[i]);
            Line(e);
        };
        if (runLength < 400 || std::fabs(v - w) < 0.01) {
            lines();
            return;
        }
        // A whole-unit centre that reading the file back agrees with; the
        // start gives way (by a unit) only when it ends a line.
        CPoint c;
        CPoint kept = s;
        if (!ArcCentreKeepingStart(kept, m, e, c)) {
            lines();
            return;
        }
        if (kept != s && !points.empty() && points.back() == s && !kinds.empty() && kinds.back() == kNodeLine) {
            points.back() = kept;
            s = kept;
        }
        const double cross = (double(m.x) - s.x) * (double(e.y) - m.y) - (double(m.y) - s.y) * (double(e.x) - m.x);
        kinds.push_back(kNodeArc);
        points.push_back(c);
        points.push_back(CPoint(cross < 0 ? 1 : 0, 0));
        points.push_back(e);
    }
};

// Fits one contour of N points.  A run grows from S while the circle through
// its first, second and newest points stays within the tolerance of the
// chords and the turn at the newest point stays below a right angle.  The
// tests that hold for a whole run (its bend and the circle through its
// first three points) are made once when the run starts; of the others,
// each is made only while the ones before it passed.
void FitArcs(const CPoint* P, int N, int t, Emitter& out)
{
    if (N == 0)
        return;
    if (N == 1) {
        out.Move(P[0]);
        return;
    }
    int s = 0, k = 2;
    bool newRun = true, first = true;
    bool runCanGrow = false;  // the run's own tests passed
    long L = 0;
    double v = 0, w = 0, R = 0;
    CPoint C, M;
    while (s + k < N) {
        const CPoint S = P[s], Ep = P[s + k - 1], E = P[s + k];
        if (newRun) {
            M = P[s + 1];
            const double bend = LineDistance(M.x, M.y, S.x, S.y, E.x, E.y);
            runCanGrow = false;
            if (bend > 3) {
                int failed = 0;
                SCalcul::GetCircleCenter(&C, S.x, S.y, M.x, M.y, E.x, E.y, &failed);
                if (!failed) {
                    R = Length(C, S);
                    const double e1 = std::fabs(LineDistance(C.x, C.y, S.x, S.y, M.x, M.y) - R);
                    runCanGrow = t > e1;
                }
            }
            v = InverseSlope(S, M, 1.0);
            w = InverseSlope(M, E, 0.0);
            L = Step(S, M);
            newRun = false;
        }
        bool grow = false;
        if (runCanGrow && t > std::fabs(LineDistance(C.x, C.y, Ep.x, Ep.y, E.x, E.y) - R) &&
            t > std::fabs(R - Length(C, E)) / 2)
            grow = SCalcul::GetCornerAngle(S.x, S.y, Ep.x, Ep.y, E.x, E.y) < M_PI / 2;
        if (grow) {
            ++k;
            L += Step(Ep, E);
            continue;
        }
        if (first) {
            out.Move(S);
            first = false;
        }
        if (k == 2)
            out.Line(Ep);
        else
            out.ArcOrLine(P + s, k - 1, M, Ep, v, w, L);
        s += k - 1;
        k = 2;
        newRun = true;
    }
    CPoint G = P[N - 1];
    const CPoint S = P[s];
    if (first)
        out.Move(S);
    if (k == 2) {
        out.Line(G);
        return;
    }
    // The last run reached the end; a run that came back to its own start
    // ends at the point before it.
    int last = N - 1 - s;
    if (G == S)
        G = P[s + --last];
    out.ArcOrLine(P + s, last, M, G, v, InverseSlope(M, G, 0.0), L);
}

// Sampling of long runs: every point near the end, sparser further back.
struct Sampling {
    int stride;
    int lowest;
};
Sampling SamplingFor(int count)
{
    if (count <= 200)
        return {2, 0};
    if (count <= 400)
        return {3, 100};
    if (count <= 600)
        return {15, 200};
    return {25, 300};
}

void MergeRun(std::vector<CPoint>& Q, bool closed, int tolerance)
{
    if (Q.size() < 2)
        return;
    CPoint helpers[2];
    if (closed) {
        // Extra points at the half and three quarters of the closing step
        // let the last segment merge like the others.
        const CPoint last = Q.back();
        const CPoint prev = Q[Q.size() - 2];
        const CPoint half((prev.x + last.x) / 2, (prev.y + last.y) / 2);
        const CPoint threeQuarters((half.x + last.x) / 2, (half.y + last.y) / 2);
        Q.insert(Q.end() - 1, half);
        Q.insert(Q.end() - 1, threeQuarters);
        helpers[0] = half;
        helpers[1] = threeQuarters;
    }
    std::vector<CPoint> run;
    long long sumX = 0, sumY = 0;
    int cx = 0, cy = 0;
    CPoint newest(0, 0), older(-1, -1);
    double D = 0;
    int s = 0, k = 1;
    bool newRun = true;
    auto count = [&] { return static_cast<int>(Q.size()); };
    while (s < count() - 3 && s + k < count()) {
        if (newRun) {
            run.assign(Q.begin() + s, Q.begin() + s + 3);
            sumX = (long long)Q[s].x + Q[s + 1].x + Q[s + 2].x;
            sumY = (long long)Q[s].y + Q[s + 1].y + Q[s + 2].y;
            cx = static_cast<int>(sumX / 3);
            cy = static_cast<int>(sumY / 3);
            k = 3;
            newRun = false;
        } else {
            const int c = s + k - 1;
            older = newest;
            newest = CPoint(Q[c].x - run.back().x, Q[c].y - run.back().y);
            run.push_back(Q[c]);
            if (c + 1 < count()) {
                sumX += Q[c].x;
                sumY += Q[c].y;
                cx = static_cast<int>(sumX / static_cast<long long>(run.size()));
                cy = static_cast<int>(sumY / static_cast<long long>(run.size()));
            }
        }
        if (newest != older)
            D = EPath::RunDeviation(run, cx, cy, tolerance);
        if (tolerance > D && s + k < count() - 1) {
            ++k;
            continue;
        }
        run.clear();
        if (k > 3)
            Q.erase(Q.begin() + s + 1, Q.begin() + s + k - 2);
        ++s;
        k = 1;
        newRun = true;
    }
    if (closed) {
        // The helper points go again.  Merging may already have taken one
        // or both into a longer segment: only those still there are removed,
        // so no point of the outline goes with them.
        const int n = count();
        for (int i = n - 2; i >= 1 && i >= n - 3; --i) {
            if (Q[i] == helpers[0] || Q[i] == helpers[1])
                Q.erase(Q.begin() + i);
        }
    }
}

}  // namespace

double EPath::RunDeviation(const std::vector<CPoint>& run, int centroidX, int centroidY, int limit)
{
    const int count = static_cast<int>(run.size());
    if (count == 0)
        return 0.0;
    const CPoint a = run.front();
    const Sampling sampling = SamplingFor(count);
    double worst = 0.0;
    int i = count - 1;
    while (i >= 0) {
        const double d = LineDistance(run[i].x, run[i].y, a.x, a.y, centroidX, centroidY);
        if (d > worst)
            worst = d;
        if (worst > limit)
            break;
        if (i > count - 44) {
            --i;
            continue;
        }
        i -= sampling.stride;
        if (i < sampling.lowest)
            break;
    }
    return worst;
}

void EPath::ConvertToArcs(int tolerance)
{
    if (m_kinds.size() <= 2 || !pathops::IsWellFormed(m_kinds, m_points))
        return;
    std::vector<int> kinds;
    std::vector<CPoint> points;
    Emitter out{kinds, points};
    if (IsPolyline() && m_kinds[0] == kNodeMove) {
        // A polyline is fitted where it lies, contour by contour.
        kinds.reserve(m_kinds.size());
        points.reserve(m_points.size());
        for (const pathops::Range& r : pathops::PolylineContours(m_kinds, static_cast<int>(m_points.size())))
            FitArcs(m_points.data() + r.begin, r.size(), tolerance, out);
    } else {
        for (const auto& contour : pathops::FlattenContours(*this, 1.0))
            FitArcs(contour.data(), static_cast<int>(contour.size()), tolerance, out);
    }
    m_kinds.swap(kinds);
    m_points.swap(points);
    RecalcBounds(1);
}

void EPath::MergeShortSegments(int* tolerance, int autoTolerance, int convertFirst)
{
    if (m_points.size() < 2 || !tolerance || !pathops::IsWellFormed(m_kinds, m_points))
        return;
    // Curves are flattened whatever the flag: merging reads points only.
    (void)convertFirst;
    ConvertToPolyline(1.0);
    auto contours = pathops::SplitPolyline(*this);
    if (contours.empty())
        return;
    if (autoTolerance && contours[0].size() >= 2) {
        const int d = static_cast<int>(Length(contours[0][0], contours[0][1]) * 0.1);
        const int tolSeg = static_cast<int>(GetProfileInt("Preference", "TolSeg", 30));
        int t = static_cast<int>(d + double(tolSeg) * d / 100.0);
        if (t < 10)
            t = 10;
        if (t > 200)
            t = 200;
        *tolerance = t;
    }
    for (auto& c : contours) {
        const bool closed = m_closed && c.size() >= 3 && c.front() == c.back();
        MergeRun(c, closed, *tolerance);
    }
    pathops::StorePolyline(*this, contours);
}

void EPath::CleanUpTolerances(int width, int height, int tolSeg, int tolArc, bool keepTolerance,
                              int* segmentTolerance, int* arcTolerance)
{
    const bool small = width < 10000 || height < 10000;
    const double d = height < width ? height : width;
    int t = tolSeg;
    if (!keepTolerance && small)
        t = static_cast<int>(d / 10000.0 * 26);
    if (t < 3)
        t = 3;
    int a = tolArc;
    if (a > 7 && small && tolArc != 0) {
        a = static_cast<int>(d / 10000.0 * 38 + 400.0 / tolArc);
        if (a < 5)
            a = 5;
    }
    *segmentTolerance = t;
    *arcTolerance = tolArc != 0 ? a * tolArc / 35 : a;
}

void EPath::MergeSegmentsAndFitArcs(int, bool keepTolerance, bool merge, int mergeOption)
{
    auto markErased = [this] {
        m_erased = 1;
        SetBounds(CRect(0, 0, 3, 3));
    };
    if (m_points.size() < 3 || m_kinds.size() < 3 || !pathops::IsWellFormed(m_kinds, m_points)) {
        markErased();
        return;
    }
    // The size rule reads the outline's own extent, so stale bounds cannot
    // pick the wrong tolerances.
    int minX = m_points[0].x, maxX = minX, minY = m_points[0].y, maxY = minY;
    for (const CPoint& q : m_points) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    const int tolSeg = static_cast<int>(GetProfileInt("Preference", "TolSeg", 30));
    const int tolArc = static_cast<int>(GetProfileInt("Preference", "TolArc", 32));
    int t = 0, a = 0;
    CleanUpTolerances(maxX - minX, maxY - minY, tolSeg, tolArc, keepTolerance, &t, &a);
    if (merge)
        MergeShortSegments(&t, 0, mergeOption);
    if (m_points.size() > 4) {
        ConvertToArcs(a);
    } else if (m_points.size() < 3 || m_kinds.size() < 3) {
        markErased();
    } else {
        RecalcBounds(1);
    }
}
