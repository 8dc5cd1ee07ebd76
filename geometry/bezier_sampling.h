// Bezier sampling and the arcs-and-lines fit of a cubic, on integer document
// points, as the cutter output needs them: the output depends on these exact
// points, so each function says how it differs from its SCalcul namesake.
#pragma once

#include <vector>

#include "platform/types.h"

namespace curvefit {

// Samples a Bezier curve of controlCount control points (2..100) at n evenly
// spaced parameters, nested binomial form run from the nearer end, each point
// truncated toward zero. Returns n + 1. The parameters are k * (1 / (n - 1)),
// not SCalcul's k / (n - 1): the two differ in the last bit for some n, and a
// few truncated points with them.
int SampleBezier(const POINT* controlPoints, int controlCount, POINT* out, int n);
// Like SampleBezier but the first and last points are the end control points
// exactly.
int EvalBezierPoints(const POINT* controlPoints, int controlCount, POINT* out, int n);
// Adaptive flattening of a curve of 3 or 4 control points with a zone plan
// (see the cut job's curve planning) into *out; returns the number of points.
// Samples sit at t = i / (count - 1), exact at both ends, so the last one is
// the end control point itself. A chord between two samples that passes
// further than kMaxChordError from the curve at its middle parameter gets
// points in between (halving, at most 8 levels deep). Unlike
// SCalcul::FlattenBezierAdaptive, thinning drops the middle one of the last
// three points kept while its distance from the segment joining the other
// two, added to the distances already dropped, stays under the zone's
// tolerance. The first point is the curve's start, the last its end.
inline constexpr double kMaxChordError = 20.0;  // document units, 0.05 mm
int FlattenBezierAdaptive(const POINT* controlPoints, int controlCount, int count, int zoneEnd1,
                          int zoneEnd2, int zoneEnd3, int zoneValue1, int zoneValue2,
                          int zoneValue3, std::vector<POINT>* out);

// Replaces the cubic ctrl[0..3] by circular arcs and lines for the cutters
// that send arcs whole, and appends them as nodes: kind 3 with three points
// (centre, a slot whose x is the direction, 1 clockwise, end) or kind 1 with
// its end. The pieces come from SCalcul::FitArcsToBezier with the tolerance;
// where the curve strays more than maxError from them (its 20 samples can
// miss a sharp turn) or they from the curve (an arc fitted across a hairpin
// can run nearly the whole way round its circle), the curve is split in
// halves and each half fitted again, up
// to maxDepth times, after which a half that still strays is flattened into
// lines (FlattenBezierAdaptive). The pieces run from ctrl[0] to ctrl[3].
void FitCubicWithArcs(const CPoint ctrl[4], double tolerance, double maxError, int maxDepth,
                      std::vector<int>* kinds, std::vector<CPoint>* points);

}  // namespace curvefit
