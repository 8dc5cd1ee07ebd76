// Arcs of a path element as circle arcs of a GDI+ path.

#include "path/path_arc_figure.h"

#include <algorithm>
#include <cmath>

#include "geometry/scalcul.h"
#include "platform/gfx/graphics.h"

namespace {

constexpr double kRadiansToDegrees = 180.0 / 3.14159265358979323846;
constexpr double kMaxPieceDegrees = 15.0;

struct Mapped {
    float x, y;
};

Mapped Map(const double* affine, double x, double y)
{
    if (!affine) return {static_cast<float>(x), static_cast<float>(y)};
    return {static_cast<float>(affine[0] * x + affine[2] * y + affine[4]),
            static_cast<float>(affine[1] * x + affine[3] * y + affine[5])};
}

}  // namespace

double ArcSweepDegrees(CPoint start, CPoint centre, CPoint end, int direction)
{
    const double m = SCalcul::GetAngleInt(centre.x, centre.y, start.x, start.y) * kRadiansToDegrees;
    const double p = SCalcul::GetAngleInt(centre.x, centre.y, end.x, end.y) * kRadiansToDegrees;
    if (direction != 1) return m < p ? p - m : 360.0 - (m - p);
    // Equal directions turn all the way round, as the flattening does.
    return m < p ? -(360.0 - p + m) : (m == p ? -360.0 : -(m - p));
}

void AddArcFigure(gdiplus::GraphicsPath* out, CPoint start, CPoint centre, CPoint end, int direction,
                  const double* affine)
{
    if (!out) return;
    const Mapped s = Map(affine, start.x, start.y), e = Map(affine, end.x, end.y);
    const double r = SCalcul::Distance(centre.x, centre.y, start.x, start.y);
    if (SCalcul::IsArcFlat(centre.x, centre.y, start.x, start.y, end.x, end.y) || r <= 4.0) {
        out->AddLine(s.x, s.y, e.x, e.y);
        return;
    }
    // Cubic pieces of the circle of at most 15 degrees each (the radial
    // error stays under 1e-8 of the radius, where a quarter-turn piece is
    // off by 3e-4 of it: 27 units at a radius of 10 inches), computed in
    // document units and mapped: an affine map keeps a cubic's shape when
    // its control points are mapped.
    const double sweep = ArcSweepDegrees(start, centre, end, direction) / kRadiansToDegrees;
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kMaxPieceDegrees / kRadiansToDegrees) - 1e-9)));
    const double step = sweep / pieces;
    const double k = 4.0 / 3.0 * std::tan(step / 4.0);
    const double a0 = std::atan2(static_cast<double>(start.y) - centre.y, static_cast<double>(start.x) - centre.x);
    Mapped from = s;
    for (int i = 0; i < pieces; ++i) {
        const double u0 = a0 + i * step, u1 = u0 + step;
        const double x0 = centre.x + r * std::cos(u0), y0 = centre.y + r * std::sin(u0);
        const double x3 = centre.x + r * std::cos(u1), y3 = centre.y + r * std::sin(u1);
        const Mapped c1 = Map(affine, x0 - k * r * std::sin(u0), y0 + k * r * std::cos(u0));
        const Mapped c2 = Map(affine, x3 + k * r * std::sin(u1), y3 - k * r * std::cos(u1));
        Mapped to = Map(affine, x3, y3);
        // The last piece ends on the node's own end point when they meet.
        if (i == pieces - 1 && std::hypot(x3 - end.x, y3 - end.y) < 1.0) to = e;
        out->AddBezier(from.x, from.y, c1.x, c1.y, c2.x, c2.y, to.x, to.y);
        from = to;
    }
    if (from.x != e.x || from.y != e.y) out->AddLine(from.x, from.y, e.x, e.y);
}
