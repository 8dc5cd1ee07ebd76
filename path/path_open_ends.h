// The rings that mark where a selected open path starts and ends.
#pragma once

#include "platform/types.h"

class EPath;
class ElemView;

// The device boxes of the path's end rings, in drawing order (the larger
// ring at its first point, then the smaller at its last when the two
// differ); none when neither end lies in the view. Returns how many.
int OpenEndRings(const EPath& path, ElemView* view, RECT rings[2]);
