// The start of an arc node as the file reads it back, and arc centres chosen
// so that a saved arc reopens exactly as it was drawn.
#pragma once

#include "platform/types.h"

// Reading an arc whose start does not lie on the circle of its end (the two
// radii differ by more than 0.01 units) pushes the start along its ray from
// the centre onto that circle. True when the start was moved.
bool PushArcStartOntoCircle(CPoint centre, CPoint end, CPoint& start);

// The whole-unit centre of the arc from start through `through` to end that
// reading back leaves alone. Among the centres within two units of the true
// centre of the three points, the nearest whose start the reading keeps;
// when there is none (an arc of odd chord across an axis), the rounded centre,
// and the start is pushed now as reading it would. False when the three
// points give no circle (nothing is changed then).
bool ArcCentreKeptOnReading(CPoint& start, CPoint through, CPoint end, CPoint& centre);

// As ArcCentreKeptOnReading, for arcs whose start is a node the user placed:
// when no centre close by keeps the start, the search goes on along the
// perpendicular bisector of the chord (centres whose circle still passes
// within a unit of `through`, five on large arcs). `start` is moved only when that fails too.
bool ArcCentreKeepingStart(CPoint& start, CPoint through, CPoint end, CPoint& centre);

// An arc whose centre was refitted to whole units (an end moved): when
// reading the file back would move its start, the centre goes to a nearby
// whole-unit centre of the arc through the old middle that reading leaves
// alone (as ArcCentreKeepingStart). The end and the direction are kept.
// When there is no such centre and `startMayMove` (the start ends a line),
// the start is moved now as reading would move it; otherwise nothing
// changes.
void KeepRefittedArcOnReading(CPoint& start, bool startMayMove, CPoint& centre, int direction, CPoint end);

// As KeepRefittedArcOnReading, for an arc whose end may give way (no arc
// starts there) when `endMayMove`: when no centre keeps the start and the
// start may not move, the end moves by a unit or two, nearest first, to a
// place where a whole-unit centre of the arc through the old middle keeps
// both. Otherwise as KeepRefittedArcOnReading.
void KeepRefittedArcWithLooseEnd(CPoint& start, bool startMayMove, CPoint& centre, int direction, CPoint& end,
                                 bool endMayMove);
