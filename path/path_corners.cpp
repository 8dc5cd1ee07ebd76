// EPath: the corner workers of the segment working list.  The two cut
// workers clear the neighbourhood of a corner (records inside a circle are
// dropped and a straight line leads from the corner to where the path leaves
// the circle); the fillet worker cuts sharp corners back and joins the cuts
// by a tangent arc.  A record flagged as the start of a contour never forms a
// corner with the record before it.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "geometry/scalcul.h"
#include "path/path.h"

namespace {

using Elem = EPath::PathElem;
using List = EPath::PathElemList;
using Pos = EPath::PathElemPos;

CPoint Trunc(const EPath::PathPoint3& p) { return CPoint(static_cast<int>(p.x), static_cast<int>(p.y)); }
CPoint Rounded(const EPath::PathPoint3& p) { return CPoint(SCalcul::Round(p.x), SCalcul::Round(p.y)); }
EPath::PathPoint3 P3(CPoint p) { return {static_cast<double>(p.x), static_cast<double>(p.y), 0.0}; }

EPath::PathPoint3& StartOf(Elem& e) { return e.m_coords.front(); }
EPath::PathPoint3& EndOf(Elem& e) { return e.m_coords.back(); }
const EPath::PathPoint3& StartOf(const Elem& e) { return e.m_coords.front(); }
const EPath::PathPoint3& EndOf(const Elem& e) { return e.m_coords.back(); }

std::unique_ptr<Elem> NewLine(CPoint a, CPoint b)
{
    auto e = std::make_unique<Elem>();
    e->m_kind = 1;
    e->m_coords = {P3(a), P3(b)};
    e->m_pointCount = 2;
    e->m_length = SCalcul::DistanceD(a.x, a.y, b.x, b.y);
    return e;
}

std::unique_ptr<Elem> NewArc(CPoint a, CPoint centre, int direction, CPoint b)
{
    auto e = std::make_unique<Elem>();
    e->m_kind = 3;
    e->m_coords = {P3(a), P3(centre), {static_cast<double>(direction), 0.0, 0.0}, P3(b)};
    e->m_pointCount = 4;
    e->m_length = SCalcul::ArcLength(a.x, a.y, centre.x, centre.y, b.x, b.y, direction);
    return e;
}

bool WellFormed(const Elem& e)
{
    return (e.m_kind == 1 && e.m_coords.size() >= 2) || ((e.m_kind == 2 || e.m_kind == 3) && e.m_coords.size() >= 4);
}

// Control points of a curve record, truncated.
void Controls(const Elem& e, CPoint c[4])
{
    for (int i = 0; i < 4; ++i)
        c[i] = Trunc(e.m_coords[i]);
}

// Crossings of the circle with a curve record, in curve order.
CPointArray CircleCurveCrossings(const Elem& e, CPoint centre, double r)
{
    CPointArray out;
    SCalcul::IntersectCircleBezier(centre.x, centre.y, r, e.m_coords[0].x, e.m_coords[0].y, e.m_coords[1].x,
                                   e.m_coords[1].y, e.m_coords[2].x, e.m_coords[2].y, e.m_coords[3].x,
                                   e.m_coords[3].y, out);
    return out;
}

// Splits the curve record at the point nearest x; keeps the part before
// (keepAfter false) or after.  False when the split did not give two curves.
bool SplitCurve(Elem& e, CPoint x, bool keepAfter)
{
    CPoint c[4];
    Controls(e, c);
    double t = 0.0;
    SCalcul::NearestBezierParameter(c, 20, x.x, x.y, &t);
    CPointArray pts;
    SCalcul::SplitBezier(t, c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y, pts, x);
    if (pts.size() != 7)
        return false;
    const int from = keepAfter ? 3 : 0;
    for (int i = 0; i < 4; ++i)
        e.m_coords[i] = P3(pts[from + i]);
    return true;
}

// First crossing of the circle with an arc record.
bool CircleArcCrossing(const Elem& e, CPoint centre, double r, CPoint* x)
{
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    const int n = SCalcul::IntersectCircleArc(centre.x, centre.y, r, e.m_coords[1].x, e.m_coords[1].y,
                                              e.m_coords[0].x, e.m_coords[0].y, e.m_coords[3].x, e.m_coords[3].y,
                                              static_cast<int>(e.m_coords[2].x), &x1, &y1, &x2, &y2);
    if (n <= 0)
        return false;
    *x = CPoint(static_cast<int>(x1), static_cast<int>(y1));
    return true;
}

Pos NextLive(List& list, Pos p)
{
    if (p == list.end())
        return p;
    ++p;
    while (p != list.end() && (*p)->m_dropped)
        ++p;
    return p;
}

// The live record before p; list.end() when none.
Pos PrevLive(List& list, Pos p)
{
    while (p != list.begin()) {
        --p;
        if (!(*p)->m_dropped)
            return p;
    }
    return list.end();
}

}  // namespace

// ---------------------------------------------------------------------------
// Clearing round a corner

void EPath::CutAfterCorner(PathElemList& list, double d, PathElemPos at, PathElemPos* out)
{
    if (out)
        *out = at;
    if (at == list.end() || !WellFormed(**at))
        return;
    const CPoint c = Trunc(StartOf(**at));
    bool dropped = false;
    Pos cur = at;
    while (cur != list.end() && WellFormed(**cur)) {
        Elem& e = **cur;
        switch (e.m_kind) {
        case 1: {
            const CPoint end = Trunc(EndOf(e));
            const double reach = SCalcul::DistanceD(c.x, c.y, end.x, end.y) + 10.0;
            if (d < reach) {
                if (dropped) {
                    CPoint x;
                    const CPoint s = Trunc(StartOf(e));
                    SCalcul::IntersectLineCircle(&x, s.x, s.y, end.x, end.y, c.x, c.y, d);
                    if (x != end) {
                        StartOf(e) = P3(x);
                        const Pos line = list.insert(cur, NewLine(c, x));
                        if (out)
                            *out = line;
                    }
                }
                return;
            }
            e.m_dropped = 1;
            dropped = true;
            const Pos next = NextLive(list, cur);
            if (next == list.end()) {
                e.m_dropped = 0;
                if (out)
                    *out = list.end();
                return;
            }
            cur = next;
            break;
        }
        case 2: {
            const CPointArray xs = CircleCurveCrossings(e, c, d);
            if (xs.empty()) {
                e.m_dropped = 1;
                dropped = true;
                const Pos next = NextLive(list, cur);
                if (next == list.end())
                    return;
                cur = next;
                break;
            }
            if (dropped) {
                CPoint x = xs.front();
                if (!SplitCurve(e, x, true))
                    x = Trunc(StartOf(e));
                list.insert(cur, NewLine(c, x));
                e.m_dropped = 0;
            }
            return;
        }
        case 3: {
            CPoint x;
            if (CircleArcCrossing(e, c, d, &x)) {
                if (dropped && x != c) {
                    list.insert(cur, NewLine(c, x));
                    StartOf(e) = P3(x);
                    e.m_dropped = 0;
                }
                return;
            }
            e.m_dropped = 1;
            dropped = true;
            const Pos next = NextLive(list, cur);
            if (next == list.end()) {
                list.insert(std::prev(list.end()), NewLine(c, Trunc(StartOf(e))));
                if (out)
                    *out = list.end();
                return;
            }
            cur = next;
            break;
        }
        default:
            return;
        }
    }
}

void EPath::CutBeforeCorner(PathElemList& list, double d, PathElemPos at, PathElemPos* out)
{
    if (at == list.end()) {
        if (out)
            *out = at;
        return;
    }
    Pos begin = at;
    if ((*begin)->m_dropped)
        begin = PrevLive(list, begin);
    if (out)
        *out = begin;
    if (begin == list.end() || !WellFormed(**begin))
        return;
    const CPoint c = Trunc(EndOf(**begin));
    bool dropped = false;
    Pos cur = begin;
    while (WellFormed(**cur)) {
        Elem& e = **cur;
        const bool first = cur == list.begin();
        switch (e.m_kind) {
        case 1: {
            const CPoint s = Trunc(StartOf(e));
            const double reach = SCalcul::DistanceD(c.x, c.y, s.x, s.y) + 10.0;
            if (d < reach) {
                if (dropped) {
                    CPoint x;
                    const CPoint end = Trunc(EndOf(e));
                    SCalcul::IntersectLineCircle(&x, end.x, end.y, s.x, s.y, c.x, c.y, d);
                    if (x != s) {
                        EndOf(e) = P3(x);
                        const Pos line = list.insert(begin, NewLine(x, c));
                        if (out)
                            *out = line;
                    }
                }
                return;
            }
            if (first)
                return;  // the list's first line stays
            e.m_dropped = 1;
            dropped = true;
            break;
        }
        case 2: {
            const CPointArray xs = CircleCurveCrossings(e, c, d);
            if (xs.empty()) {
                e.m_dropped = 1;
                dropped = true;
                if (first)
                    return;
                break;
            }
            if (dropped) {
                CPoint x = xs.back();
                if (!SplitCurve(e, x, false))
                    x = Trunc(EndOf(e));
                const Pos line = list.insert(begin, NewLine(x, c));
                if (out)
                    *out = line;
                e.m_dropped = 0;
            }
            return;
        }
        case 3: {
            CPoint x;
            if (CircleArcCrossing(e, c, d, &x)) {
                if (dropped && x != c) {
                    EndOf(e) = P3(x);
                    const Pos line = list.insert(begin, NewLine(x, c));
                    if (out)
                        *out = line;
                    e.m_dropped = 0;
                }
                return;
            }
            e.m_dropped = 1;
            dropped = true;
            if (first)
                return;
            break;
        }
        default:
            return;
        }
        const Pos prev = PrevLive(list, cur);
        if (prev == list.end())
            return;
        cur = prev;
    }
}

// ---------------------------------------------------------------------------
// Fillets

namespace {

// The point where the arc's tangent at end (or start) meets the line from its
// centre through its middle; for a half circle, where they are parallel, the
// point one radius along the tangent.
CPoint ArcReference(const Elem& e, bool atEnd)
{
    const CPoint s = Trunc(e.m_coords[0]), c = Trunc(e.m_coords[1]), en = Trunc(e.m_coords[3]);
    const int dir = static_cast<int>(e.m_coords[2].x);
    const CPoint t = atEnd ? en : s;
    double mx = 0, my = 0;
    SCalcul::GetArcMidPoint(c.x, c.y, s.x, s.y, en.x, en.y, dir, &mx, &my);
    double s1 = 0, i1 = 0, s2 = 0, i2 = 0;
    const int k1 = SCalcul::PerpendicularThrough(c.x, c.y, t.x, t.y, t.x, t.y, &s1, &i1);
    const int k2 = SCalcul::LineFromPoints(c.x, c.y, mx, my, &s2, &i2);
    CPoint out;
    if (k1 != 0 && k2 != 0 && SCalcul::IntersectLinesInt(s1, i1, k1, s2, i2, k2, &out) == 1)
        return out;
    // Direction of travel at t: the radius turned a quarter, counter-clockwise
    // for direction 0.
    const double rx = t.x - c.x, ry = t.y - c.y;
    double tx = dir ? ry : -ry, ty = dir ? -rx : rx;
    if (atEnd) {
        tx = -tx;
        ty = -ty;
    }
    return CPoint(SCalcul::Round(t.x + tx), SCalcul::Round(t.y + ty));
}

// The list runs as one contour whose last record ends where the first starts.
bool ListCloses(List& list)
{
    Pos first = list.end(), last = list.end();
    for (Pos p = list.begin(); p != list.end(); ++p) {
        if ((*p)->m_dropped || !WellFormed(**p))
            continue;
        if (first == list.end())
            first = p;
        else if ((*p)->m_newContour)
            return false;
        last = p;
    }
    return first != list.end() && first != last && Rounded(EndOf(**last)) == Rounded(StartOf(**first));
}

bool IsLineOrArc(const Elem& e) { return e.m_kind == 1 || e.m_kind == 3; }

// The least cut a fillet shortened by its sides is made with.
constexpr double kLeastShortenedCut = 10.0;

// The points the corner between A and B is measured on: before it, at it,
// after it.
void CornerPoints(const Elem& A, const Elem& B, CPoint* p, CPoint* j, CPoint* q)
{
    *j = Rounded(EndOf(A));
    switch (A.m_kind) {
    case 1: *p = Rounded(StartOf(A)); break;
    case 2: *p = Rounded(A.m_coords[2]); break;
    default: *p = ArcReference(A, true); break;
    }
    switch (B.m_kind) {
    case 1: *q = Rounded(EndOf(B)); break;
    case 2: *q = Rounded(B.m_coords[1]); break;
    default: *q = ArcReference(B, false); break;
    }
}

// The corner between A and B turns by more than the angle.
bool TurnsSharply(const Elem& A, const Elem& B, double angle)
{
    if (!WellFormed(A) || !WellFormed(B))
        return false;
    CPoint p, j, q;
    CornerPoints(A, B, &p, &j, &q);
    return p != j && j != q && std::abs(SCalcul::GetCornerAngle(p.x, p.y, j.x, j.y, q.x, q.y)) > angle;
}

// Which sides of a corner another corner still to be rounded shares: A's
// start, B's end.  Such a side gives this corner only its half.
struct Shares {
    bool before = false;
    bool after = false;
};

// Treats the corner between a and b; true when a record was inserted.  With
// shares, the cut d is shortened to what the corner's straight sides hold,
// so that the fillet's ends stay on them and two fillets never overlap on a
// side; without, a side shorter than d keeps the corner sharp.
bool Fillet(List& list, Pos a, Pos b, double d, double angle, const Shares* shares)
{
    Elem& A = **a;
    Elem& B = **b;
    CPoint p, j, q;
    CornerPoints(A, B, &p, &j, &q);
    const double lengthA = A.m_kind == 1 ? SCalcul::DistanceD(p.x, p.y, j.x, j.y) : d;
    const double lengthB = B.m_kind == 1 ? SCalcul::DistanceD(q.x, q.y, j.x, j.y) : d;
    const double holdA = shares && shares->before ? lengthA / 2.0 : lengthA;
    const double holdB = shares && shares->after ? lengthB / 2.0 : lengthB;
    const bool shortened = shares && std::min(holdA, holdB) < d;
    if (shortened) {
        d = std::min(holdA, holdB);
        // Sides of a few units hold no fillet: the corner stays.
        if (d < kLeastShortenedCut)
            return false;
    }
    bool tooShort = false;
    CPoint scratch;
    if (A.m_kind == 1 && SCalcul::DistanceD(p.x, p.y, j.x, j.y) < d)
        tooShort = true;
    if (B.m_kind == 1 && SCalcul::DistanceD(q.x, q.y, j.x, j.y) < d)
        tooShort = true;
    if (A.m_kind == 3 && !CircleArcCrossing(A, j, d, &scratch))
        tooShort = true;
    if (B.m_kind == 3 && !CircleArcCrossing(B, j, d, &scratch))
        tooShort = true;
    if (IsLineOrArc(A) && IsLineOrArc(B) && Rounded(StartOf(A)) == Rounded(EndOf(B)))
        tooShort = true;
    if (tooShort || p == j || j == q || std::abs(SCalcul::GetCornerAngle(p.x, p.y, j.x, j.y, q.x, q.y)) <= angle)
        return false;

    // Cut A back to K1 and B forward to K2.
    CPoint k1 = p, k2 = q;
    switch (A.m_kind) {
    case 1:
        k1 = j;
        if (shortened && d >= lengthA - 0.5)
            k1 = p;  // the whole side goes into the fillet
        else
            SCalcul::ExtendSegment(p.x, p.y, &k1, -d);
        EndOf(A) = P3(k1);
        break;
    case 2: {
        const CPointArray xs = CircleCurveCrossings(A, j, d);
        if (xs.empty() || !SplitCurve(A, xs.front(), false)) {
            A.m_dropped = 1;
            k1 = p;
            tooShort = true;
        } else {
            k1 = Rounded(EndOf(A));
        }
        break;
    }
    default:
        CircleArcCrossing(A, j, d, &k1);
        EndOf(A) = P3(k1);
        break;
    }
    switch (B.m_kind) {
    case 1:
        k2 = j;
        if (shortened && d >= lengthB - 0.5)
            k2 = q;
        else
            SCalcul::ExtendSegment(q.x, q.y, &k2, -d);
        StartOf(B) = P3(k2);
        break;
    case 2: {
        const CPointArray xs = CircleCurveCrossings(B, j, d);
        if (xs.empty() || !SplitCurve(B, xs.front(), true)) {
            B.m_dropped = 1;
            k2 = q;
            tooShort = true;
        } else {
            k2 = Rounded(StartOf(B));
        }
        break;
    }
    default:
        CircleArcCrossing(B, j, d, &k2);
        StartOf(B) = P3(k2);
        break;
    }
    double s1 = 0, i1 = 0, s2 = 0, i2 = 0;
    const int n1 = SCalcul::PerpendicularThroughInt(j.x, j.y, k1.x, k1.y, k1.x, k1.y, &s1, &i1);
    const int n2 = SCalcul::PerpendicularThroughInt(j.x, j.y, k2.x, k2.y, k2.x, k2.y, &s2, &i2);
    CPoint z;
    const bool meet = n1 != 0 && n2 != 0 && SCalcul::IntersectLinesInt(s1, i1, n1, s2, i2, n2, &z) == 1;
    std::unique_ptr<Elem> w;
    if (!meet || tooShort) {
        w = NewLine(p, q);
    } else if (std::abs(k1.x - k2.x) + std::abs(k1.y - k2.y) >= 5) {
        w = NewArc(k1, z, SCalcul::IsLeftTurn(k1.x, k1.y, z.x, z.y, k2.x, k2.y) ? 1 : 0, k2);
    } else if (shortened) {
        // Cuts held by short sides are not lengthened past them.
        w = NewLine(k1, k2);
    } else {
        // The cuts nearly meet: a straight chamfer of at least 16 units.
        w = NewLine(k1, k2);
        CPoint m1 = k1, m2 = k2;
        while (std::abs(m1.x - m2.x) + std::abs(m1.y - m2.y) < 100) {
            if (!SCalcul::ExtendSegment(p.x, p.y, &m1, -10.0) || !SCalcul::ExtendSegment(q.x, q.y, &m2, -10.0))
                break;
            if (std::abs(m1.x - m2.x) + std::abs(m1.y - m2.y) > 15) {
                EndOf(A) = P3(m1);
                StartOf(B) = P3(m2);
                w = NewLine(m1, m2);
                break;
            }
        }
    }
    list.insert(std::next(a), std::move(w));
    return true;
}

}  // namespace

int EPath::FilletCorners(PathElemList& list, double d, PathElemPos at, double angle, int /*threshold*/,
                         bool heldBySides)
{
    if (list.size() < 2 || at == list.begin())
        return 0;
    const bool single = at != list.end();
    Pos a, b;
    if (single) {
        if ((*at)->m_dropped || (*at)->m_newContour)
            return 1;
        a = PrevLive(list, at);
        b = at;
        if (a == list.end())
            return 0;
    } else {
        a = list.begin();
        if ((*a)->m_dropped)
            a = NextLive(list, a);
        b = NextLive(list, a);
    }
    const bool closes = !single && ListCloses(list);
    Pos firstLive = list.begin();
    if ((*firstLive)->m_dropped)
        firstLive = NextLive(list, firstLive);
    bool wrapped = false;
    // Bounded: each record is visited at most twice (list order, then once
    // more after the wrap).
    while (a != list.end() && b != list.end()) {
        bool rounded = false;
        // The wrap from the last record to the first is the closing corner.
        const bool contourStart = (*b)->m_newContour && !(wrapped && b == firstLive);
        if (WellFormed(**a) && WellFormed(**b) && !contourStart) {
            // With every corner treated, a side whose other corner is still
            // to come keeps half of itself for it: the first record for the
            // closing corner, and b for the corner at its end.
            Shares shares;
            if (!single && !wrapped) {
                if (closes && a == firstLive)
                    shares.before = TurnsSharply(**PrevLive(list, list.end()), **a, angle);
                Pos after = NextLive(list, b);
                if (after == list.end() && closes)
                    after = firstLive;
                else if (after != list.end() && (*after)->m_newContour)
                    after = list.end();
                shares.after = after != list.end() && after != b && TurnsSharply(**b, **after, angle);
            }
            rounded = Fillet(list, a, b, d, angle, heldBySides ? &shares : nullptr);
        }
        if (single)
            return 1;
        if (rounded && wrapped)
            return 1;
        a = b;
        b = NextLive(list, b);
        if (b == list.end()) {
            if (wrapped || !closes)
                return 0;
            wrapped = true;
            b = firstLive;
            if (b == a)
                return 0;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Smoothing small angles: the corner-cutting pass and its driver

namespace {

// The point that gives a record's direction at its end (atEnd) or start.
CPoint DirectionPoint(const Elem& e, bool atEnd)
{
    switch (e.m_kind) {
    case 1:
        return Rounded(atEnd ? StartOf(e) : EndOf(e));
    case 2:
        return Rounded(atEnd ? e.m_coords[2] : e.m_coords[1]);
    default:
        return ArcReference(e, atEnd);
    }
}

int Manhattan(CPoint a, CPoint b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

// The point 30-unit removal measures from: a line's start, a cubic's second
// control point, an arc's start (E before the joint); a line's or a cubic's
// second point, an arc's end (N after it).
CPoint NearPointBefore(const Elem& e) { return Rounded(e.m_kind == 2 ? e.m_coords[2] : StartOf(e)); }
CPoint NearPointAfter(const Elem& e) { return Rounded(e.m_kind == 3 ? EndOf(e) : e.m_coords[1]); }

}  // namespace

bool EPath::FindSegmentAt(PathElemList& list, PathElemPos* out, int x, int y)
{
    for (Pos p = list.begin(); p != list.end(); ++p) {
        if ((*p)->m_dropped || (*p)->m_coords.empty())
            continue;
        if (Rounded(StartOf(**p)) == CPoint(x, y)) {
            if (out)
                *out = p;
            return true;
        }
    }
    return false;
}

int EPath::CutSharpJoints(PathElemList& list, double d, double angle, PathElemPos at)
{
    if (list.size() < 2)
        return 0;
    const bool single = at != list.end();
    Pos e, n;
    if (single) {
        n = at;
        e = PrevLive(list, at);
        if (e == list.end() || (*n)->m_newContour)
            return 1;
    } else {
        e = list.begin();
        if ((*e)->m_dropped)
            e = NextLive(list, e);
        n = NextLive(list, e);
    }
    // Each step either moves on by one record or cuts a joint, which leaves
    // the walk past that joint: the bound only guards malformed records.
    long guard = 4L * static_cast<long>(list.size()) + 16;
    while (e != list.end() && n != list.end() && --guard > 0) {
        if ((*n)->m_newContour || !WellFormed(**e) || !WellFormed(**n)) {
            e = n;
            n = NextLive(list, n);
            continue;
        }
        const CPoint a = DirectionPoint(**e, true);
        const CPoint b = Rounded(EndOf(**e));
        const CPoint c = DirectionPoint(**n, false);
        const bool sharp =
            a != b && b != c && std::abs(SCalcul::GetCornerAngle(a.x, a.y, b.x, b.y, c.x, c.y)) > angle;
        if (single || sharp) {
            Pos next = list.end();
            CutAfterCorner(list, d, n, &next);
            Pos before = list.end();
            CutBeforeCorner(list, d, e, &before);
            if (single || next == list.end())
                return 1;
            // Go on past the joint: the line from it to where the path left
            // the circle, or the record that already left it.
            e = next;
            if ((*e)->m_dropped)
                e = NextLive(list, e);
            n = NextLive(list, e);
            continue;
        }
        if (Manhattan(NearPointBefore(**e), b) < 30)
            (*e)->m_dropped = 1;
        if (Manhattan(b, NearPointAfter(**n)) < 30)
            (*n)->m_dropped = 1;
        e = n;
        if ((*e)->m_dropped)
            e = NextLive(list, e);
        n = NextLive(list, e);
    }
    return 1;
}

namespace {

// How far round a sharp corner the records are cleared: a little more than
// the radius, but never over half the contour's extent, the narrower one for
// a closed contour; a wider circle would reach across the contour and clear
// its sides as if they were details of the corner.  An open contour is taken
// by its longer extent: the clearing stops at its ends, and a line with a
// few jags in it is narrow across without being small.
double ClearingRadius(List& list, double r)
{
    bool any = false;
    double left = 0, right = 0, top = 0, bottom = 0;
    for (const auto& e : list) {
        if (e->m_dropped || !WellFormed(*e))
            continue;
        for (const EPath::PathPoint3* pt : {&StartOf(*e), &EndOf(*e)}) {
            if (!any) {
                left = right = pt->x;
                top = bottom = pt->y;
                any = true;
            }
            left = std::min(left, pt->x);
            right = std::max(right, pt->x);
            top = std::min(top, pt->y);
            bottom = std::max(bottom, pt->y);
        }
    }
    const double clearing = r + 100.0;
    if (!any)
        return clearing;
    const double w = right - left, h = bottom - top;
    return std::min(clearing, (ListCloses(list) ? std::min(w, h) : std::max(w, h)) / 2.0);
}

// One contour: cut, drop, fillet and rebuild.  at: the selected point, or
// null for every corner.  False when the selected point starts no record.
bool SmoothContour(EPath& path, double r, double angle, int flag, const CPoint* at)
{
    List list;
    path.BuildSegmentList(list);
    if (list.size() < 2)
        return false;
    Pos single = list.end();
    if (at && !EPath::FindSegmentAt(list, &single, at->x, at->y))
        return false;
    // A radius that reaches across the contour: its fillets are shortened to
    // what the sides hold, instead of leaving corners sharp or overlapping.
    const double clearing = ClearingRadius(list, r);
    const bool tooLong = clearing < r + 100.0;
    EPath::CutSharpJoints(list, clearing, angle, single);
    path.RemoveDroppedSegments(list);
    if (at) {
        single = list.end();
        if (!EPath::FindSegmentAt(list, &single, at->x, at->y))
            single = list.end();
        if (single == list.end()) {
            path.RebuildFromSegmentList(list);
            return true;
        }
    }
    EPath::FilletCorners(list, r / 2.0, single, angle, flag, tooLong);
    path.RemoveDroppedSegments(list);
    path.RebuildFromSegmentList(list);
    return true;
}

}  // namespace

void EPath::SmoothSmallAngles(double radius, double angleDegrees, int flag)
{
    const double r = std::max(radius, 200.0);
    const double a = angleDegrees * 3.141592653589793 * 2.0 / 360.0;
    const int count = static_cast<int>(m_points.size());
    CPoint selected;
    const CPoint* at = nullptr;
    if (!m_selPoints.empty()) {
        const int i = m_selPoints.front();
        if (i < 0 || i >= count)
            return;
        selected = m_points[i];
        at = &selected;
    }
    // Contour by contour, so that no cut reaches into another contour.
    std::vector<std::pair<int, int>> nodeRanges, pointRanges;
    int pt = 0;
    for (int n = 0; n < static_cast<int>(m_kinds.size()); ++n) {
        const int used = NodePointCount(m_kinds[n]);
        if (used == 0 || pt + used > count)
            return;  // a malformed path is left alone
        if (m_kinds[n] == kNodeMove || nodeRanges.empty()) {
            nodeRanges.push_back({n, n});
            pointRanges.push_back({pt, pt});
        }
        nodeRanges.back().second = n + 1;
        pointRanges.back().second = pt + used;
        pt += used;
    }
    if (nodeRanges.size() <= 1) {
        SmoothContour(*this, r, a, flag, at);
        return;
    }
    std::vector<int> kinds;
    std::vector<CPoint> points;
    bool changed = false;
    bool selectedDone = false;
    for (std::size_t c = 0; c < nodeRanges.size(); ++c) {
        EPath piece;
        piece.m_kinds.assign(m_kinds.begin() + nodeRanges[c].first, m_kinds.begin() + nodeRanges[c].second);
        piece.m_kinds.front() = kNodeMove;
        piece.m_points.assign(m_points.begin() + pointRanges[c].first, m_points.begin() + pointRanges[c].second);
        piece.m_closed = piece.m_points.front() == piece.m_points.back() ? 1 : 0;
        // With a selected node only the contour holding it changes.
        if (!selectedDone && SmoothContour(piece, r, a, flag, at)) {
            changed = true;
            selectedDone = at != nullptr;
        }
        kinds.insert(kinds.end(), piece.m_kinds.begin(), piece.m_kinds.end());
        points.insert(points.end(), piece.m_points.begin(), piece.m_points.end());
    }
    if (!changed)
        return;
    m_kinds.swap(kinds);
    m_points.swap(points);
    RecalcBounds(1);
}
