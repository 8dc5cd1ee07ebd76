// Fitting a freehand trace with Bezier curves, with the program-wide fitting
// settings (tolerance and rounds, which the Bezier resolution dialog sets).
#pragma once

#include <vector>

#include "platform/types.h"

class EPath;

// Fits the trace (its first point is the start): node kinds (line or cubic
// Bezier) and their points, the first point not repeated. False when the
// trace is too short to fit.
bool FitTrace(std::vector<CPoint> trace, std::vector<int>& kinds, std::vector<CPoint>& points);

// Replaces the line nodes of the path from node index `node` (their points
// from index `point`) by the fitted nodes of the trace starting at point
// `point` - 1. Only done when more than six nodes and points follow the
// marks and all of them are line nodes; true when the path changed.
bool FitPathFrom(EPath& path, int node, int point);
