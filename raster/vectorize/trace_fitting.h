// The fitting of outlines traced from pixels: the straight stretches of a
// traced polyline become single segments within a tolerance, then arcs are
// fitted along its curved stretches, both tolerances being fractions of the
// traced picture's pixel so that an outline keeps the pixels it was traced
// from at any placement of the picture.
#pragma once

#include <vector>

#include "platform/types.h"

class EPath;

namespace tracefit {

// How far, in pixels, a fitted outline may stray from the traced one: the
// line through the middles of the staircase's steps, which runs between
// the centres of the pixels on either side; half a pixel keeps each centre
// on its own side but where the line passes it closely.
constexpr double kLineTolerance = 0.5;
constexpr double kArcTolerance = 0.5;

// Straight runs of a closed polyline (its last point repeats the first)
// become single segments: a run from a point grows while every point it
// passes lies within tolerance of the line from that point to the run's
// newest end and none falls back along it.  The first point stays; the
// result is closed again.  Other polylines are left as they are.
void StraightenRuns(std::vector<CPoint>& points, double tolerance);

// The traced polyline path (document units, unitsPerPixel of them to a
// pixel of the traced picture) straightened, then fitted with arcs where it
// bends; a path left with fewer than three nodes is marked erased as the
// other clean-ups do.
void FitTracedOutline(EPath& path, double unitsPerPixel);

}  // namespace tracefit
