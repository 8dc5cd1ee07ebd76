/*
 * Steps along an arc's tangent from one of its ends, or finds the middle of its sweep, and rounds
 * the result to integer coordinates.
 */
#include "geometry/arc_tangents.h"

#include <cmath>

#include "geometry/scalcul.h"

namespace {

// Unit direction of travel at p on the arc about c.
bool Travel(CPoint c, CPoint p, int direction, double* tx, double* ty)
{
    const double rx = p.x - c.x, ry = p.y - c.y;
    const double r = std::hypot(rx, ry);
    // An end lying on the centre has no tangent; both callers then hand that end back unmoved.
    if (r == 0.0)
        return false;
    // Counter-clockwise: the radius turned a quarter to the left.
    *tx = direction ? ry / r : -ry / r;
    *ty = direction ? -rx / r : rx / r;
    return true;
}

}  // namespace

CPoint ArcTangentPointBeforeEnd(CPoint centre, CPoint end, int direction, double length)
{
    double tx = 0, ty = 0;
    if (!Travel(centre, end, direction, &tx, &ty))
        return end;
    // With centre (0,0), end (100,0), direction 0 and length 1000, travel is (0,1), so the result
    // is (100,-1000).
    return CPoint(SCalcul::Round(end.x - length * tx), SCalcul::Round(end.y - length * ty));
}

CPoint ArcTangentPointAfterStart(CPoint centre, CPoint start, int direction, double length)
{
    double tx = 0, ty = 0;
    if (!Travel(centre, start, direction, &tx, &ty))
        return start;
    return CPoint(SCalcul::Round(start.x + length * tx), SCalcul::Round(start.y + length * ty));
}

bool ArcCrossingOfChordBisector(CPoint start, CPoint centre, CPoint end, int direction, CPoint* out)
{
    // On false, out is left unwritten.
    if (start == centre)
        return false;
    double x = 0, y = 0;
    SCalcul::GetArcMidPoint(centre.x, centre.y, start.x, start.y, end.x, end.y, direction, &x, &y);
    *out = CPoint(SCalcul::Round(x), SCalcul::Round(y));
    return true;
}
