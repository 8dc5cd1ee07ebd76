#pragma once
// Tangent points of circular arcs: where a path arrives at an arc's end or
// leaves from its start, as a point at a distance along the tangent.
// Arcs are given by their centre and a direction flag (1 clockwise, 0
// counter-clockwise with y up).

#include "platform/types.h"

// The point length units behind the arc's end along its tangent: the line
// from it to the end runs the way the arc arrives there.
CPoint ArcTangentPointBeforeEnd(CPoint centre, CPoint end, int direction, double length = 1000.0);
// The point length units ahead of the arc's start along its tangent: the
// line from the start to it runs the way the arc leaves.
CPoint ArcTangentPointAfterStart(CPoint centre, CPoint start, int direction, double length = 1000.0);
// The point where the arc crosses the perpendicular bisector of its chord
// (the middle of its sweep); false when the arc has no radius.
bool ArcCrossingOfChordBisector(CPoint start, CPoint centre, CPoint end, int direction, CPoint* out);
