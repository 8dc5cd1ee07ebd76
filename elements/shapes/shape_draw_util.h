#pragma once
// Drawing helpers shared by the shape elements.

#include "elements/shape.h"

class Matrice;

namespace shapes {

// A device rectangle under 2 pixels wide (high) grows by 1 on each side.
void WidenToTwoPixels(CRect& r);

// The ellipse of element bounds through the anti-aliased drawing, with the
// shape's pen and brush, mapped to the view's pixels.
void DrawEllipseGdiPlus(EShape* shape, ElemView* view, CDC* dc, const CRect& bounds);

// The direction mark of an outline at its first segment (document points).
void DrawDirectionMark(ElemView* view, CDC* dc, CPoint from, CPoint to);

// A document point through a matrix, truncated toward zero.
CPoint MapThrough(const Matrice& m, CPoint p);
void MapThroughD(const Matrice& m, double& x, double& y);

}  // namespace shapes
