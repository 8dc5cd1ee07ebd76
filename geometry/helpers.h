// Free geometry helpers: hit tests against segments, polylines, curves, arcs
// and ellipses; distances; elliptical arc flattening; arc re-fitting; point
// list clean-up; swaps; small string, folder and message helpers.
#pragma once

#include <vector>

#include "platform/types.h"

class CString;
using CPointArray = std::vector<CPoint>;

// Hit tests.
int IsPointNearSegment(int px, int py, int ax, int ay, int bx, int by, int t);
int IsPointNearPolyline(int px, int py, const CPoint* points, int count, int t);
int IsPointNearPointArray(const CPointArray& points, int px, int py, int t);
int IsPointNearBezier(int px, int py, const CPoint* ctrl, int t);
int IsPointNearArc(int px, int py, int cx, int cy, int sx, int sy, int ex, int ey, int direction, int t);
int IsNearEllipseOutline(int px, int py, int x0, int y0, int x1, int y1);
int IsPointInCircle(int cx, int cy, int radius, int x, int y);
int IsPointWithinSegmentBox(int px, int py, int ax, int ay, int bx, int by, int t);

// Distances.
double DistancePointToSegment(int px, int py, int ax, int ay, int bx, int by);
double DistancePointToArc(int px, int py, int x1, int y1, int x2, int y2, int x3, int y3);
inline double DistancePointToArcThrough(int px, int py, int x1, int y1, int x2, int y2, int x3, int y3) {
  return DistancePointToArc(px, py, x1, y1, x2, y2, x3, y3);
}

// Angle tests.
bool IsAngleNearVertical(int ax, int ay, int bx, int by);
bool IsReversalAngle(int ax, int ay, int bx, int by, int cx, int cy, int dx, int dy);
bool IsSharpAngle(int ax, int ay, int cx, int cy, int ex, int ey, double* difference);
bool IsSharpAngleD(double ax, double ay, double cx, double cy, double ex, double ey, double* difference);

// Ellipses and arcs. A clockwise flag of 1 runs clockwise.
int FlattenEllipseArc(int x0, int y0, int x1, int y1, int sx, int sy, int ex, int ey, int clockwise,
                      double resolution, CPointArray& points);
void FlattenEllipseArcByCount(int x0, int y0, int x1, int y1, int sx, int sy, int ex, int ey, int clockwise,
                              CPointArray& points, int n);
double EllipsePerimeter(int x0, int y0, int x1, int y1);
CPoint EllipsePointAtLength(CPoint* out, double length, int x0, int y0, int x1, int y1, double startAngle,
                            double period);
CPoint EllipsePointAtAngle(CPoint* out, int x0, int y0, int x1, int y1, double angle);
// The arc from a about centre to b had its end moved to c; direction.x holds
// the direction flag.
void RecomputeArcCenter(CPoint a, CPoint& centre, CPoint& direction, CPoint b, CPoint c);
// The arc from b to c had its start moved to a.
void RecomputeArcCenterAt(CPoint a, CPoint b, CPoint& centre, CPoint& direction, CPoint c);
int ArcCenterThroughPoints(CPoint& centre, CPoint& direction, CPoint a, CPoint b, CPoint c);
inline int FitArcThroughPoint(CPoint& centre, CPoint& direction, CPoint a, CPoint b, CPoint c) {
  return ArcCenterThroughPoints(centre, direction, a, b, c);
}

// Point lists.
void RemoveConsecutiveDuplicates(CPointArray& points);
void RemoveNearPoints(CPointArray& points, int t);
// Brings both ends into the 16-bit coordinate range -32768..32767.
void ClampSegmentTo16Bit(CPoint& p, CPoint& q, int xmin, int ymin, int xmax, int ymax);

// Swaps.
void SwapIntValues(int& a, int& b);
void SwapInt(int& a, int& b);
void SwapDouble(double& a, double& b);
void SwapPoints(CPoint& a, CPoint& b);
void SwapRects(int* a, int* b);  // four ints each

// Strings, folders and messages.
CString GetFileNamePart(CString path);
int EnsureDirectory(CString path);
// Attribute bits as the program stores them: 1 read-only (the only one that
// has an effect here), 2 hidden, 4 system, 0x20 archive.
int SetFilesAttribute(CString folder, CString name, CString extension, BYTE attribute);
void ListSubdirectories(CString folder, std::vector<CString>& names);
CString GroupThousands(CString text);
int MessageBoxInt(int value, CString caption, UINT type, void* window = nullptr);
int MessageBoxDouble(double value, CString caption, UINT type, void* window = nullptr);
