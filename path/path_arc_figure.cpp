// Arcs of a path element as circle arcs of a GDI+ path.

#include "path/path_arc_figure.h"

#include <cmath>

#include "geometry/scalcul.h"
#include "platform/gfx/graphics.h"

namespace {

constexpr double kRadiansToDegrees = 180.0 / 3.14159265358979323846;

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
    // The circle's pieces in document units, then mapped: an affine map
    // keeps a cubic's shape when its control points are mapped.
    gdiplus::GraphicsPath arc;
    const double startAngle = SCalcul::GetAngleInt(centre.x, centre.y, start.x, start.y) * kRadiansToDegrees;
    arc.AddArc(static_cast<float>(centre.x - r), static_cast<float>(centre.y - r), static_cast<float>(2 * r),
               static_cast<float>(2 * r), static_cast<float>(startAngle),
               static_cast<float>(ArcSweepDegrees(start, centre, end, direction)));
    const auto& pts = arc.Points();
    Mapped from = s;
    for (size_t i = 1; i + 2 < pts.size(); i += 3) {
        const Mapped c1 = Map(affine, pts[i].X, pts[i].Y), c2 = Map(affine, pts[i + 1].X, pts[i + 1].Y);
        Mapped to = Map(affine, pts[i + 2].X, pts[i + 2].Y);
        // The last piece ends on the node's own end point when they meet.
        if (i + 3 >= pts.size() && std::hypot(pts[i + 2].X - end.x, pts[i + 2].Y - end.y) < 1.0) to = e;
        out->AddBezier(from.x, from.y, c1.x, c1.y, c2.x, c2.y, to.x, to.y);
        from = to;
    }
    if (from.x != e.x || from.y != e.y) out->AddLine(from.x, from.y, e.x, e.y);
}
