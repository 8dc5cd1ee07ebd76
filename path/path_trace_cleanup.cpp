// EPath: corner sharpening and staircase smoothing of outlines traced from
// bitmaps, the two smoothing operations of the same family, and the Bezier
// refits of a colour-pick tracing and of a freehand stroke.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "elements/services.h"
#include "geometry/bezgen.h"
#include "geometry/scalcul.h"
#include "geometry/settings.h"
#include "path/path.h"
#include "path/path_contours.h"
#include "platform/gfx/gdi.h"

namespace {

// Height and width of the points' own extent (the bounds of a freshly traced
// outline may not be computed yet).
void Extent(const std::vector<CPoint>& p, int* width, int* height)
{
    if (p.empty()) {
        *width = *height = 0;
        return;
    }
    int l = p[0].x, r = p[0].x, b = p[0].y, t = p[0].y;
    for (const CPoint& q : p) {
        l = std::min(l, q.x);
        r = std::max(r, q.x);
        b = std::min(b, q.y);
        t = std::max(t, q.y);
    }
    *width = r - l;
    *height = t - b;
}

// Makes each point a node of its own: the first a move, the others lines. Curve nodes don't
// survive this, so it suits only paths whose points are plain outline points.
void PolylineKinds(EPath& path)
{
    path.m_kinds.assign(path.m_points.size(), kNodeLine);
    if (!path.m_kinds.empty())
        path.m_kinds[0] = kNodeMove;
}

// Both ends of the range are clamped to the vector, so callers may ask for more points than are
// left or pass a negative count; then fewer or none go.
void Erase(std::vector<CPoint>& w, int from, int count)
{
    from = std::clamp(from, 0, static_cast<int>(w.size()));
    count = std::clamp(count, 0, static_cast<int>(w.size()) - from);
    w.erase(w.begin() + from, w.begin() + from + count);
}

// The smoothed point r of p: the mean of its 3 neighbours on either side
// weighed with the point itself.  With integerY the sum of the y means is
// divided by 4 in whole units first (the staircase smoothing's rule).
CPoint Smoothed(const EPath& path, int r, bool integerY)
{
    // The point counts half and each side's mean a quarter, with fractions cut off towards zero.
    // With side means 10 and 20 and the point at 21, the result is 30 / 4.0 + 10.5 = 18; integerY
    // takes 30 / 4 as 7 and ends at 17.
    int bx, by, ax, ay;
    path.SumNeighbours(r, 3, &bx, &by, &ax, &ay);
    const int mbx = bx / 3, mby = by / 3, max = ax / 3, may = ay / 3;
    const CPoint q = path.m_points[r];
    const int x = static_cast<int>((mbx + max) / 4.0 + q.x / 2.0);
    const int y = integerY ? static_cast<int>((mby + may) / 4 + q.y / 2.0)
                           : static_cast<int>((mby + may) / 4.0 + q.y / 2.0);
    return CPoint(x, y);
}

}  // namespace

// Sums the n points before and the n points after point i, padding or wrapping near the ends so
// that callers can divide by n. The sums run in long long and are narrowed to int when handed out.
void EPath::SumNeighbours(int i, int n, int* beforeX, int* beforeY, int* afterX, int* afterY) const
{
    long long bx = 0, by = 0, ax = 0, ay = 0;
    const std::vector<CPoint>& P = m_points;
    const int L = static_cast<int>(P.size()) - 1;
    auto done = [&] {
        *beforeX = static_cast<int>(bx);
        *beforeY = static_cast<int>(by);
        *afterX = static_cast<int>(ax);
        *afterY = static_cast<int>(ay);
    };
    // An index outside the path, an empty path or n below 1 gives four zero sums rather than an
    // error.
    if (L < 0 || i < 0 || i > L || n <= 0) {
        done();
        return;
    }
    auto addB = [&](int k) { bx += P[k].x, by += P[k].y; };
    auto addA = [&](int k) { ax += P[k].x, ay += P[k].y; };
    if ((!m_closed && i < n) || L - i < n) {
        if (i < n) {
            if (L - n < 1 || i + n >= L) {
                bx = ax = static_cast<long long>(n) * P[i].x;
                by = ay = static_cast<long long>(n) * P[i].y;
            } else {
                for (int k = 0; k < n; ++k) addA(i + k);
                int count = 0;
                for (int k = i; k > 0 && count < n; --k, ++count) addB(k);
                for (int k = L; count < n && k >= 0; --k, ++count) addB(k);
            }
        }
        // Near the end the after side starts with the point itself and goes on from the first
        // point. With L = 20, n = 3 and i = 19 it takes points 19, 20 and 0, and the before side
        // 16, 17 and 18.
        if (L - i < n) {
            int count = 0;
            for (int k = i; k <= L && count < n; ++k, ++count) addA(k);
            for (int k = 0; count < n && k <= L; ++k, ++count) addA(k);
            if (i >= n)
                for (int k = i - n; k < i; ++k) addB(k);
        }
        done();
        return;
    }
    const int Lp = L < 2 * n ? L / 2 : L;
    if (n < i && i < Lp - n) {
        for (int k = 1; k <= n; ++k) {
            addB(i - k);
            addA(i + k);
        }
        done();
        return;
    }
    // What the plain window can't serve is padded. A closed outline goes on round the seam without
    // using the doubled start point: with L = 20 and n = 3, point 2 gets 1, 19 and 18 before it,
    // and point 17 gets 18, 19 and 1 after it. An open one repeats a point near its end.
    int count = 0;
    for (int k = i == 0 ? L : i - 1; k > 0 && count < n; --k, ++count) addB(k);
    for (int f = 1; count < n; ++f, ++count) addB(m_closed ? std::max(0, Lp - f) : 0);
    count = 0;
    for (int k = i + 1; k < Lp && count < n; ++k, ++count) addA(k);
    for (int f = 1; count < n; ++f, ++count) addA(m_closed ? std::min(L, f) : std::max(0, Lp - 1));
    done();
}

// Removes the count points just before index end, so count 3 and end 10 take out 7, 8 and 9. It
// returns 0 only when count is negative or above the last index; an open path whose range reaches
// the start is left as it is, still with 1.
int EPath::RemovePointRange(int count, int end)
{
    const int L = static_cast<int>(m_points.size()) - 1;
    if (count > L || count < 0)
        return 0;
    end = std::clamp(end, 0, L + 1);
    if (end - count > 0) {
        Erase(m_points, end - count, count);
    } else if (m_closed) {
        // The range wraps over the start: the first points, and the rest
        // just before the closing point, which then repeats the new first.
        Erase(m_points, 0, end);
        if (!m_points.empty())
            m_points.pop_back();
        // With 21 points, count 8 and end 3, points 0 to 2 and the closing point have gone by now,
        // and 5 more leave the tail. Adding the new closing point gives 13, which is 21 less 8.
        const int rest = count - end;
        Erase(m_points, static_cast<int>(m_points.size()) - rest, rest);
        if (!m_points.empty())
            m_points.push_back(m_points.front());
    }
    if (m_kinds.size() != m_points.size())
        PolylineKinds(*this);
    return 1;
}

namespace {

// How many points from i on share the coordinate (x or y, by the member) of
// the point before them; the point before the first is the one before the
// closing point.
int CountEqualRun(const std::vector<CPoint>& points, int i, LONG CPoint::*axis)
{
    const int L = static_cast<int>(points.size()) - 1;
    if (L + 1 < 4 || i < 0)
        return 0;
    int run = 0;
    // The scan stops before the closing point, which would otherwise count the start a second
    // time.
    for (int j = i; j <= L - 1; ++j) {
        const CPoint before = j == 0 ? points[L - 1] : points[j - 1];
        if (points[j].*axis != before.*axis)
            break;
        ++run;
    }
    return run;
}

}  // namespace

int EPath::CountEqualXRun(int i) const { return CountEqualRun(m_points, i, &CPoint::x); }

int EPath::CountEqualYRun(int i) const { return CountEqualRun(m_points, i, &CPoint::y); }

void EPath::SmoothPointRange(int from, int to)
{
    const int L = static_cast<int>(m_points.size()) - 1;
    if (L + 1 <= 5)
        return;
    from = std::max(from, 0);
    to = std::min(to, L);
    if (from > to)
        return;
    // The results are collected first and copied back afterwards, because each point's neighbours
    // must still have their old values when it is smoothed.
    std::vector<CPoint> smoothed;
    smoothed.reserve(static_cast<size_t>(to - from + 1));
    for (int r = from; r <= to; ++r)
        smoothed.push_back(Smoothed(*this, r, true));
    std::copy(smoothed.begin(), smoothed.end(), m_points.begin() + from);
    // A closed outline stays closed: its last point repeats the first.
    if (m_closed)
        m_points[L] = m_points[0];
}

// Smooths the stretches between long horizontal or vertical runs and leaves the inside of those
// runs straight. b is the start of the stretch not yet dealt with, i the point being looked at.
void EPath::SmoothStaircaseRuns()
{
    const int L = static_cast<int>(m_points.size()) - 1;
    int i = 1, b = 1;
    while (i < L) {
        const int rx = CountEqualXRun(i), ry = CountEqualYRun(i);
        // Six or more points in line with their predecessor make a straight edge. With b = 1, i =
        // 10 and a run of 8, points 1 to 10 are smoothed and the walk resumes at 17, the last
        // point of the run. Stretches spanning fewer than 5 steps stay untouched.
        if (rx > 5 || ry > 5) {
            if (i - b > 4)
                SmoothPointRange(b, i);
            i += (rx > ry ? rx : ry) - 1;
            b = i;
        } else {
            ++i;
        }
    }
    if (i - b > 4)
        SmoothPointRange(b, std::min(i, L));
}

// Finds the sharp corners of a traced outline and, with remove set, cuts away the points around
// them so that straight lines lead into each corner. An outline under 2500 units in either
// direction is only smoothed when remove is set, and gets no corner list.
void EPath::RemoveSuperfluousPoints(int passes, bool remove)
{
    m_tracedCorners.clear();
    int width = 0, height = 0;
    Extent(m_points, &width, &height);
    if (remove && (height < 2500 || width < 2500)) {
        SmoothStaircaseRuns();
        return;
    }
    const int L = static_cast<int>(m_points.size()) - 1;
    if (L <= 22)
        return;
    // Only whether p is zero matters below: it decides if the closing point is set to the first.
    // It does not count repetitions.
    int p = 8;
    if (height > 30000 && width > 30000)
        p = passes;
    if (L < 2000)
        p = passes + 1;
    if (p != 0 && m_closed)
        m_points[L] = m_points[0];

    // Corner candidates: the turn at each point between the means of the 5
    // points before and after it; a run of neighbouring candidates keeps its
    // sharpest point (the earliest of equal ones).
    constexpr int kWindow = 5;
    std::vector<TracedCorner> corners;
    double runBest = -1;
    int lastCandidate = -2;
    // The closing point of a closed outline repeats the first: no corner of
    // its own.
    const int scanned = m_closed && m_points[L] == m_points[0] ? L - 1 : L;
    for (int i = 0; i <= scanned; ++i) {
        int bx, by, ax, ay;
        SumNeighbours(i, kWindow, &bx, &by, &ax, &ay);
        const CPoint mb(bx / kWindow, by / kWindow), ma(ax / kWindow, ay / kWindow), c = m_points[i];
        const double angle =
            std::fabs(SCalcul::GetCornerAngle(mb.x, mb.y, c.x, c.y, ma.x, ma.y)) * 180.0 / 3.141592653589793;
        if (angle <= 50.0)
            continue;
        // A candidate right after the previous one belongs to the same bend. Turns of 60, 75 and
        // 70 degrees at points 40, 41 and 42 leave one corner, at 41. The comparison uses the full
        // angle, not the whole degrees that are stored.
        if (i != lastCandidate + 1 || corners.empty()) {
            corners.push_back({i, static_cast<int>(angle), c});
            runBest = angle;
        } else if (angle > runBest) {
            corners.back() = {i, static_cast<int>(angle), c};
            runBest = angle;
        }
        lastCandidate = i;
    }
    // The list is stored before close corners are thinned out, and its indices refer to the
    // outline as it was before any points are removed.
    m_tracedCorners = corners;
    if (!remove || corners.empty())
        return;

    const int K = height < 2500 ? 2 : 8;
    // Corners closer than K - 1 points: the blunter one goes (the later on a tie).
    for (size_t m = 0; m + 1 < corners.size(); ++m) {
        if (corners[m + 1].index - corners[m].index < K - 1) {
            if (corners[m + 1].degrees <= corners[m].degrees)
                corners.erase(corners.begin() + static_cast<long>(m + 1));
            else
                corners.erase(corners.begin() + static_cast<long>(m));
        }
    }

    EPath work;
    work.m_points = m_points;
    work.m_closed = m_closed;
    std::vector<CPoint>& W = work.m_points;
    // R counts the points already taken out ahead of the walk, so an original index less R is the
    // position in W. Each removal inside the walk must be added to it.
    int R = 0;
    size_t firstWalked = 0;
    bool shortFirstGap = false;
    int s = 0;
    const int c0 = corners[0].index;
    // A first corner this near the start has its preceding points across the seam. On a closed
    // outline, removing K points up to it makes the corner the new first point, so the walk can
    // begin with the second corner.
    if (c0 <= K) {
        if (corners.back().index - c0 > 2 * K) {
            if (m_closed) {
                work.RemovePointRange(K, c0);
                R = c0;
            }
            firstWalked = 1;
        }
        const int g0 = (corners.size() > 1 ? corners[1].index : L) - c0;
        if (g0 > 2 * K) {
            Erase(W, 1, K);
            R += K;
        } else {
            shortFirstGap = true;
        }
    }
    for (size_t m = firstWalked; m < corners.size(); ++m) {
        const int cm = corners[m].index;
        int q = cm - R;
        const int gapPrev = m == 0 ? q : cm - corners[m - 1].index;
        const int gapNext = m + 1 < corners.size() ? corners[m + 1].index - cm : L - cm;
        // A corner with too few points left on either side in W is passed over, and nothing is cut
        // around it.
        if (!(q > K && q + K < static_cast<int>(W.size()) - 1))
            continue;
        W[q] = corners[m].point;
        int removed;
        // Gaps are measured in the original outline. A gap of 20 with K = 8 loses 8 points at each
        // end and keeps 3. A shorter gap is shared and loses all its inner points: of the 10
        // inside a gap of 11, the earlier corner takes 4 and this one 6.
        if (gapPrev > 2 * K) {
            removed = K;
        } else {
            int h = gapPrev / 2;
            if (m == 0 && q == K + 1)
                h = K;
            if (gapPrev % 2)
                h += 1;
            // The walk skipped the first corner, so its share of the short gap is noted here: for
            // a gap of 11, h is 6 and s is 4. The points go after the walk, since erasing them now
            // would shift the positions that R describes.
            if (shortFirstGap && m == 1)
                s = gapPrev % 2 ? h - 2 : h - 1;
            removed = h;
        }
        removed = std::min(removed, q);
        Erase(W, q - removed, removed);
        q -= removed;
        R += removed;
        int after = 0;
        if (gapNext > 2 * K)
            after = K;
        else if (gapNext / 2 > 1)
            after = gapNext / 2 - 1;
        // Limited here although Erase clamps too, because R has to grow by the number of points
        // that really go.
        after = std::min(after, static_cast<int>(W.size()) - 1 - q);
        Erase(W, q + 1, after);
        R += after;
    }
    if (shortFirstGap && s > 0)
        Erase(W, 1, s);
    // A closed outline ends on its first point (once).
    if (m_closed && !W.empty() && W.back() != W.front())
        W.push_back(W.front());
    m_points = std::move(W);
    PolylineKinds(*this);
}

// Adds a smoothed duplicate to the active document and leaves this path alone. Reading from this
// path while writing to the copy keeps already smoothed points out of later means.
void EPath::AddSmoothedCopy(ElemView* view)
{
    if (m_points.empty())
        return;
    std::unique_ptr<EPath> copy(static_cast<EPath*>(Clone()));
    for (int r = 0; r < static_cast<int>(m_points.size()); ++r)
        copy->m_points[r] = Smoothed(*this, r, false);
    copy->RecalcBounds(1);
    pathops::AddToActiveDocument(std::move(copy), view);
}

// Needs exactly two selected points, in either order. With 10 and 20 selected, points 13 to 19
// move; the selected ones and the two after the lower one stay.
void EPath::SmoothBetweenSelectedNodes()
{
    if (m_selPoints.size() != 2)
        return;
    const int a = std::min(m_selPoints[0], m_selPoints[1]), b = std::max(m_selPoints[0], m_selPoints[1]);
    const int count = static_cast<int>(m_points.size());
    const int from = std::max(a + 3, 0), to = std::min(b - 1, count - 1);
    std::vector<CPoint> smoothed;
    for (int r = from; r <= to; ++r)
        smoothed.push_back(Smoothed(*this, r, false));
    for (int r = from, k = 0; k < static_cast<int>(smoothed.size()); ++r, ++k)
        m_points[r] = smoothed[k];
}

void EPath::TraceColourPick()
{
    ConvertToBeziers(0);
}

// Replaces the stroke from the current node to the end by fitted curves and lines. It does nothing
// unless more than six nodes and six points follow the current ones.
void EPath::DrawBezierRubberBand(ElemView* view, CDC* dc)
{
    const int c = m_curNode, p = m_curPoint;
    const int nodes = static_cast<int>(m_kinds.size()), count = static_cast<int>(m_points.size());
    if (c < 0 || p < 0 || !(c < nodes - 6) || !(p < count - 6))
        return;
    // The stroke from the current node on, flattened.
    std::vector<CPoint> stroke;
    int idx = p;
    for (int k = c; k < nodes; ++k)
        FlattenNode(m_kinds[k], idx, stroke, 1.0);
    // Flattening has to come first, as it reads the nodes that this call cuts off.
    TruncateToNode(c);
    std::vector<CPoint> fitted;
    std::vector<int> kinds;
    // The tolerance is shared beyond this function, so its value is put back once the fit is done.
    const double tolerance = BezierFitTolerance;
    BezierFitTolerance = 445.0;
    SBezGen fitter;
    fitter.FitCurves(stroke, fitted, kinds, 0);
    BezierFitTolerance = tolerance;
    size_t k = 0;
    for (int piece : kinds) {
        // A curve piece uses three fitted points, any other piece one. k must advance even when a
        // line is dropped for ending where the path already ends, or later pieces would read the
        // wrong points.
        if (piece == 1) {
            if (k + 3 > fitted.size())
                break;
            m_kinds.push_back(kNodeBezier);
            m_points.insert(m_points.end(), fitted.begin() + static_cast<long>(k),
                            fitted.begin() + static_cast<long>(k + 3));
            k += 3;
        } else {
            if (k + 1 > fitted.size())
                break;
            if (m_points.empty() || fitted[k] != m_points.back()) {
                m_kinds.push_back(kNodeLine);
                m_points.push_back(fitted[k]);
            }
            k += 1;
        }
    }
    RecalcBounds(0);
    if (view && dc) {
        DrawXor(view, dc, R2_NOTXORPEN);
        SnapStartToEnd();
    }
}

namespace pathops {

void AddToActiveDocument(std::unique_ptr<EPath> element, ElemView* view)
{
    ElemDocument* doc = GetActiveElemDocument();
    if (!doc || !element)
        return;
    // Ownership is given up before the call, and the pointer is still used for the bounds
    // afterwards. Without an active document the element is destroyed on return instead.
    EPath* added = element.release();
    doc->AddElementToDocument(added, true);
    if (view) {
        CRect r;
        added->GetBounds(&r, 1);
        r.NormalizeRect();
        doc->InvalidateDocumentRect(view, r);
    }
}

}  // namespace pathops
