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
