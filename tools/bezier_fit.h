// Fits cubic Bezier curves to a freehand trace (least squares on a
// chord-length parameterisation, refined by Newton steps, split where the
// error is largest).
#pragma once

#include <vector>

#include "platform/types.h"

class EPath;

// The control points of the fitted curves: three per curve (two control
// points and the end point); the trace's first point is the start of the
// first curve. The curves pass within tolerance of every trace point.
std::vector<CPoint> FitCubicBeziers(const std::vector<CPoint>& trace, double tolerance);

// Replaces the line nodes of the path from node index `node` (their points
// from index `point`) by fitted cubic Bezier nodes starting at point
// `point` - 1. Only done when more than six nodes and points follow the
// marks and all of them are line nodes; true when the path changed.
bool FitPathFrom(EPath& path, int node, int point, double tolerance);
