#pragma once
// The arcs of a path element kept as arcs when the path is handed to the
// anti-aliased drawing: each becomes cubic pieces of its circle instead of
// a run of short lines, so it stays round at every zoom.

#include "platform/types.h"

namespace gdiplus {
class GraphicsPath;
}

// Sweep in degrees of the arc from start around centre to end. Direction 0
// turns with the angle (positive sweep), direction 1 against it (negative),
// as the path's own flattening does. Start and end in the same direction
// from the centre make a whole turn either way.
double ArcSweepDegrees(CPoint start, CPoint centre, CPoint end, int direction);

// Appends the arc from start around centre to end: a flat arc (ends within
// 5 units of each other, or a chord under a hundredth of the radius) or one
// of 4 units of radius or less is a straight line, any other is added as
// the circle's arc, at most 15 degrees per cubic. The points are mapped
// by affine when given (x' = a[0] x + a[2] y + a[4],
// y' = a[1] x + a[3] y + a[5]). The path ends on end.
void AddArcFigure(gdiplus::GraphicsPath* out, CPoint start, CPoint centre, CPoint end, int direction,
                  const double* affine = nullptr);
