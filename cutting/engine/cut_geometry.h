// The cut engine's own plane arithmetic: arc and ellipse
// flattening, segment extension and crossing, on integer document points.
//
// Rounding, distances, angles and pi come from SCalcul and geometry/settings.h.
// What stays here differs from its SCalcul or geometry/helpers.h namesake in
// the points it produces, and the cutter output depends on those exact points;
// each function says how it differs.
#pragma once

#include <vector>

#include "geometry/bezier_sampling.h"
#include "platform/types.h"

namespace cutting::geo {

// Perpendicular distance of p from the line through a and b (distance to a
// when a and b coincide). SCalcul::DistancePointToLine goes through a mirrored
// point and a line intersection and differs in the last bits, which moves the
// thresholds of the curve planning.
double DistancePointToLine(double px, double py, double ax, double ay, double bx, double by);

// Bezier sampling and the arc fit of cubics live with the other geometry, so
// that the path element's cut copy fits its curves the same way.
using curvefit::EvalBezierPoints;
using curvefit::FitCubicWithArcs;
using curvefit::FlattenBezierAdaptive;
using curvefit::kMaxChordError;
using curvefit::SampleBezier;

// Length of the circular arc from start to end about the centre; direction 1
// runs with decreasing angle. Equal start and end directions give a whole turn.
// The sweep is taken from the raw atan2 difference (SCalcul::ArcLength
// normalises both angles first, which differs in the last bits).
double ArcLength(int startX, int startY, int centreX, int centreY, int endX, int endY,
                 int direction);
// Appends the polyline of the arc (start and end included), one point per
// 1 / pointsPerRadian radians. Degenerate input appends only the start and
// returns 2. Returns the number of points appended otherwise.
// SCalcul::FlattenArc replaces the list, steps by a fixed angle and treats
// short arcs as straight; here the arc is split into equal rounded steps.
int FlattenArc(int centreX, int centreY, int startX, int startY, int endX, int endY,
               int direction, double pointsPerRadian, std::vector<CPoint>* out);
// Appends count points of the elliptical arc in the box from the direction of
// (x1, y1) to that of (x2, y2) (whole turn when equal); direction 0 counter-
// clockwise (increasing angle). A box under 5 units either way gives its
// closed rectangle of 5 points. The helpers.h namesake truncates about an
// integer centre and outlines small boxes differently; here the centre and
// radii are exact halves and points are rounded.
void FlattenEllipseArcByCount(int left, int top, int right, int bottom, int x1, int y1, int x2,
                              int y2, int direction, std::vector<CPoint>* out, int count);

// Moves *pt along the segment from (x0, y0) so that its length becomes
// length + delta (rounded). Returns 0 and leaves *pt for a zero-length segment.
// A shortening past the start carries the point beyond it, where
// SCalcul::ExtendSegment refuses and leaves the point.
int ExtendSegment(int x0, int y0, CPoint* pt, double delta);
// 1: the segments cross (point truncated into out); 0: they do not; 2: they are
// collinear and overlap. The crossing is a + t (b - a) truncated; SCalcul's
// form reaches the same point by another product and truncates to a
// neighbouring unit in about one crossing in two hundred.
int IntersectSegmentsInt(int ax1, int ay1, int ax2, int ay2, int bx1, int by1, int bx2, int by2,
                         POINT* out);
// Turns (x, y) about (cx, cy) by angle radians, truncating toward zero. Unlike
// SCalcul::RotatePoint, quarter and half turns are exact (the 1e-16 residue
// of cos and sin would tip truncations by one unit).
CPoint* RotatePoint(CPoint* out, int cx, int cy, int x, int y, double angle);

}  // namespace cutting::geo
