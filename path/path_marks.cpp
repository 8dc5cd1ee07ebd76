// Direction and end marks: where a path starts, which way it runs, and where
// an open outline ends.  They draw with the device context's current pen and
// brush; nothing is stored.

#include <cmath>
#include <vector>

#include "elements/display_settings.h"
#include "elements/services.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "path/path_open_ends.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"

namespace {

// 1 when the device square meets the client area; a view that does not tell
// its size shows everything.
bool MeetsClient(ElemView* view, const CRect& square)
{
    const CSize client = view->ClientSize();
    if (client.cx <= 0 || client.cy <= 0) return true;
    return square.right > 0 && square.bottom > 0 && square.left < client.cx && square.top < client.cy;
}

// The view's client area holds p (any point when its size is unknown).
bool InsideClient(CSize client, CPoint p)
{
    if (client.cx <= 0 || client.cy <= 0) return true;
    return p.x >= 0 && p.y >= 0 && p.x < client.cx && p.y < client.cy;
}

// Moves p by e along the unit direction (ux, uy), rounded to whole units.
CPoint Along(CPoint p, double ux, double uy, double e)
{
    return CPoint(static_cast<int>(std::lround(p.x + ux * e)), static_cast<int>(std::lround(p.y + uy * e)));
}

}  // namespace

void EPath::DrawDirectionMark(ElemView* view, CDC* dc, int x1, int y1, int x2, int y2)
{
    if (!view || !dc) return;
    // The tip at the middle of the segment, the base 5 pixels behind it.
    const CPoint tip((x1 + x2) / 2, (y1 + y2) / 2);
    const CPoint d0 = view->DevToDocPoint(0, 0), d5 = view->DevToDocPoint(5, 0);
    const double e = std::fabs(static_cast<double>(d0.x - d5.x));
    if (e <= 0.0) return;
    CPoint from(x1, y1);
    CPoint base = tip;
    if (!SCalcul::ExtendSegment(from.x, from.y, &base, -e)) {
        // Half the segment is shorter than the arrow: its start is first moved
        // back so that the base can lie behind it.
        if (!SCalcul::ExtendSegment(tip.x, tip.y, &from, e + 100.0)) return;
        base = tip;
        if (!SCalcul::ExtendSegment(from.x, from.y, &base, -e)) return;
    }
    // The two strokes leave the base e either side of the segment.
    const double dx = static_cast<double>(tip.x - base.x), dy = static_cast<double>(tip.y - base.y);
    const double len = std::hypot(dx, dy);
    if (len == 0.0) return;
    const double nx = -dy / len, ny = dx / len;
    const CPoint left = Along(base, nx, ny, e), right = Along(base, nx, ny, -e);
    const CPoint t = view->DocToDev(tip.x, tip.y);
    const CPoint l = view->DocToDev(left.x, left.y), r = view->DocToDev(right.x, right.y);
    dc->MoveTo(l.x, l.y);
    dc->LineTo(t.x, t.y);
    dc->MoveTo(r.x, r.y);
    dc->LineTo(t.x, t.y);
}

void EPath::DrawDirectionMarks(ElemView* view, CDC* dc)
{
    if (!ShowDirections || !view || !dc) return;
    const int points = static_cast<int>(m_points.size());
    if (points < 2 || m_kinds.size() < 2) return;
    const CPoint s = view->DocToDev(m_points[0].x, m_points[0].y);
    CRect square(s.x - 2, s.y - 2, s.x + 2, s.y + 2);
    square.NormalizeRect();
    if (!MeetsClient(view, square)) return;
    dc->Ellipse(square.left, square.top, square.right, square.bottom);

    const std::vector<CPoint>& P = m_points;
    switch (m_kinds[1]) {
    case kNodeLine:
        DrawDirectionMark(view, dc, P[0].x, P[0].y, P[1].x, P[1].y);
        break;
    case kNodeBezier:
    case kNodeQuadratic: {
        CPoint ctrl[4];
        if (m_kinds[1] == kNodeBezier) {
            if (points < 4) return;
            ctrl[0] = P[0], ctrl[1] = P[1], ctrl[2] = P[2], ctrl[3] = P[3];
        } else {
            // A quadratic is drawn as its cubic.
            if (points < 3) return;
            ctrl[0] = P[0];
            ctrl[1] = CPoint(P[0].x + (2 * (P[1].x - P[0].x)) / 3, P[0].y + (2 * (P[1].y - P[0].y)) / 3);
            ctrl[2] = CPoint(P[2].x + (2 * (P[1].x - P[2].x)) / 3, P[2].y + (2 * (P[1].y - P[2].y)) / 3);
            ctrl[3] = P[2];
        }
        CPoint samples[10];
        SCalcul::EvalBezierPoints(ctrl, 4, samples, 10);
        DrawDirectionMark(view, dc, samples[5].x, samples[5].y, samples[6].x, samples[6].y);
        break;
    }
    case kNodeArc: {
        if (points < 4) return;
        std::vector<CPoint> flat;
        SCalcul::FlattenArc(P[1].x, P[1].y, P[0].x, P[0].y, P[3].x, P[3].y, P[2].x, 5.0, flat);
        const int m = static_cast<int>(flat.size());
        const int o = m / 2;
        if (o + 1 < m)
            DrawDirectionMark(view, dc, flat[o].x, flat[o].y, flat[o + 1].x, flat[o + 1].y);
        else if (m > 1)
            DrawDirectionMark(view, dc, flat[m - 2].x, flat[m - 2].y, flat[m - 1].x, flat[m - 1].y);
        break;
    }
    default:
        break;
    }
}

int OpenEndRings(const EPath& path, ElemView* view, RECT rings[2])
{
    if (!view || path.m_points.empty()) return 0;
    const CPoint first = path.m_points.front(), last = path.m_points.back();
    const CPoint f = view->DocToDev(first.x, first.y), l = view->DocToDev(last.x, last.y);
    const CSize client = view->ClientSize();
    if (!InsideClient(client, f) && !InsideClient(client, l)) return 0;
    rings[0] = RECT{f.x - 5, f.y - 5, f.x + 5, f.y + 5};
    if (last == first) return 1;
    rings[1] = RECT{l.x - 3, l.y - 3, l.x + 3, l.y + 3};
    return 2;
}

int EPath::DrawOpenEnds(ElemView* view, CDC* dc)
{
    if (!view || !dc) return 0;
    RECT rings[2];
    const int count = OpenEndRings(*this, view, rings);
    int result = 0;
    for (int i = 0; i < count; ++i) result = dc->Ellipse(&rings[i]);
    return result;
}
