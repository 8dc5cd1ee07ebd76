#pragma once
// An element's path form in the element's own style: the copy a command
// works on when it turns a circle, an ellipse or another shape into a path.

#include <vector>

#include "platform/types.h"

class EPath;
class SElem;

// Which path form of the element.
enum class PathForm {
    flattened,  // the element as lines (CloneTransformed)
    curves,     // the element's outline with curves (CloneOutline)
};

// The element's path form at the resolution given, with the pen, brush and
// gradient fill of the element when it has a style (an independent copy of
// its gradient).  Owned by the caller; null when the element has no path
// form of that kind.
EPath* PathFormInStyle(SElem* element, PathForm form, int resolution = 100);

// The closed path of the points of a flattened circle or ellipse (one move,
// then lines), its bounds recomputed.  A point nearer than 4 units (|dx| +
// |dy|) to the last one kept is passed over and the last point always ends
// the outline: the bounds' clean-up folds such steps into the point before,
// so a small outline, whose steps at the flattening's angle are shorter than
// that, would otherwise fold into a single point.
EPath* FlattenedOutlinePath(std::vector<CPoint> points);
