#pragma once
// An element's path form in the element's own style: the copy a command
// works on when it turns a circle, an ellipse or another shape into a path.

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
