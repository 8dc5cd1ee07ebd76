// Plane arithmetic used by the cut engine: rounding, angles, Bezier sampling,
// arc and ellipse flattening and segment crossing, on integer document points.
#pragma once

#include <vector>

#include "platform/types.h"

namespace cutting::geo {

constexpr double kPi = 3.14159265358979323846;

int Round(double x);  // floor(x + 0.5)
double RadToDeg(double radians);
// Direction from the first point to the second in [0, 2 pi); 0 for equal points.
double GetAngle(double x1, double y1, double x2, double y2);
double GetVectorAngle(double x1, double y1, double x2, double y2);
double Distance(int x1, int y1, int x2, int y2);
// Perpendicular distance of p from the line through a and b (distance to a
// when a and b coincide).
double DistancePointToLine(double px, double py, double ax, double ay, double bx, double by);

// Samples a Bezier curve of controlCount control points (2..100) at n evenly
// spaced parameters, nested binomial form run from the nearer end, each point
// truncated toward zero. Returns n + 1.
int SampleBezier(const POINT* controlPoints, int controlCount, POINT* out, int n);
// Like SampleBezier but the first and last points are the end control points
// exactly.
int EvalBezierPoints(const POINT* controlPoints, int controlCount, POINT* out, int n);
// Adaptive flattening with a zone plan; see the cut job's curve planning.
// out must hold at least *count points; *count becomes the number written.
void FlattenBezierAdaptive(const POINT* controlPoints, int controlCount, POINT* out, int* count,
                           int zoneEnd1, int zoneEnd2, int zoneEnd3, int zoneValue1,
                           int zoneValue2, int zoneValue3);

// Length of the circular arc from start to end about the centre; direction 1
// runs with decreasing angle. Equal start and end directions give a whole turn.
double ArcLength(int startX, int startY, int centreX, int centreY, int endX, int endY,
                 int direction);
// Appends the polyline of the arc (start and end included), one point per
// 1 / pointsPerRadian radians. Degenerate input appends only the start and
// returns 2. Returns the number of points appended otherwise.
int FlattenArc(int centreX, int centreY, int startX, int startY, int endX, int endY,
               int direction, double pointsPerRadian, std::vector<CPoint>* out);
// Appends count points of the elliptical arc in the box from the direction of
// (x1, y1) to that of (x2, y2) (whole turn when equal); direction 0 counter-
// clockwise (increasing angle). A box under 5 units either way gives its
// closed rectangle of 5 points.
void FlattenEllipseArcByCount(int left, int top, int right, int bottom, int x1, int y1, int x2,
                              int y2, int direction, std::vector<CPoint>* out, int count);

// Moves *pt along the segment from (x0, y0) so that its length becomes
// length + delta (rounded). Returns 0 and leaves *pt for a zero-length segment.
int ExtendSegment(int x0, int y0, CPoint* pt, double delta);
// 1: the segments cross (point truncated into out); 0: they do not; 2: they are
// collinear and overlap.
int IntersectSegmentsInt(int ax1, int ay1, int ax2, int ay2, int bx1, int by1, int bx2, int by2,
                         POINT* out);
// Turns (x, y) about (cx, cy) by angle radians, truncating toward zero.
CPoint* RotatePoint(CPoint* out, int cx, int cy, int x, int y, double angle);

}  // namespace cutting::geo
