#pragma once
// Segment clipping for the drawing helpers: device coordinates beyond the
// 16-bit range of the drawing calls are cut to a rectangle first.

#include "platform/types.h"

// Clips the segment a-b to the rectangle (normalised first, edges included).
// Answers 1 with a and b replaced by the ends of the part inside, 0 when no
// part lies inside (a and b are then left as they were).  Works in floating
// point on the whole segment, so it ends after a fixed number of steps
// whatever the coordinates.
int ClipSegmentToRect(int left, int top, int right, int bottom, CPoint* a, CPoint* b);

// True when both coordinates lie within -32768..32767.
inline bool Within16Bit(const CPoint& p)
{
    return p.x >= -32768 && p.x <= 32767 && p.y >= -32768 && p.y <= 32767;
}
