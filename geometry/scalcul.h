// SCalcul: the program-wide toolbox of static number and geometry helpers.
//
// Coordinates are document units (1/10000 inch, y up); angles are radians,
// counter-clockwise from +x, normally in [0, 2pi). Integer forms convert their
// arguments to double and call the double form; where an integer result is
// produced each helper either rounds (SCalcul::Round) or truncates toward zero.
#pragma once

#include <array>
#include <vector>

#include "platform/types.h"

// Forward declarations are enough because this header names CString and CArchive only in function
// declarations. A source that calls a helper taking or returning a CString by value needs the full
// class definition first.
class CString;
class CArchive;

using CPointArray = std::vector<CPoint>;

// Record of a failed floating-point library call, as handed to MathErrorHandler.
struct MathException {
  // The values match the error codes that the C runtime passes to its matherr hook, so they must
  // not be renumbered.
  enum Type { Domain = 1, Singularity = 2, Overflow = 3, Underflow = 4, TotalLoss = 5, PartialLoss = 6 };
  // A plain int rather than Type; the initial 0 equals none of the enumerators, so an unfilled
  // record is recognisable.
  int type = 0;
  // Borrowed pointer: the record has no destructor and never frees the text.
  const char* name = nullptr;
  double arg1 = 0.0;
  double arg2 = 0.0;
  // In the matherr convention this is the value the failed call hands to its caller once the
  // handler has returned nonzero.
  double retval = 0.0;
};

// Overflow and total loss of significance yield 0 silently (returns 1);
// every other error is left to the default handling (returns 0).
int MathErrorHandler(MathException* e);

// Apart from the constructor and destructor the members are static and the class has no data, so
// helpers are called as SCalcul::Name without an object. Many helpers have a second name that is
// an inline forwarder; a change to the function behind it reaches the callers of both names.
// Results often come back through pointers, so check at each call which arguments are inputs,
// which are outputs and which are both.
class SCalcul {
 public:
  SCalcul() = default;
  virtual ~SCalcul() = default;

  // ---- numbers, rounding and display units ----
  static int Round(double x);
  // Works in place: x supplies the value and, as nothing is returned, also receives the result.
  static void RoundDecimals(double* x, int n);
  static void FormatDecimals(CString& out, double x, int n);
  static void FormatFixed6(CString& out, double x);
  static int DigitCount(int v);
  // When the comparison is false the result is b. This settles equal values, and also NaN:
  // MinD(NaN, 3) gives 3, but MinD(3, NaN) gives NaN.
  static double MinD(double a, double b) { return a < b ? a : b; }
  // Follows the same pattern as MinD, so a NaN in a is dropped and a NaN in b is returned.
  static double MaxD(double a, double b) { return a > b ? a : b; }
  static int ModuloInt(int a, int b);
  static double ModuloD(double a, double b);
  // The raw draw has 32768 possible values, so a wider range cannot be covered completely: between
  // 0 and 99999 at most 32768 different results can occur.
  static int RandomBetween(int lo, int hi);
  // The same draw as RandomBetween with the raw value r (0..32767) supplied.
  static int RandomBetweenFrom(int r, int lo, int hi);

  static CString GetUnitName(int unit);
  // Test for the 0 before dividing by the result; a double division by it gives infinity or NaN
  // rather than an error.
  static double UnitsPerInch(int unit);  // 0 for an unknown unit
  // The value and perInch are both doubles, so swapping them compiles. The order is the same in
  // UnitToDevice.
  static double DeviceToUnit(double length, double perInch, int unit);
  static double UnitToDevice(double value, double perInch, int unit);
  // Has two separate outputs, the converted figure in number and its text form in text.
  static void ConvertLength(double a, double b, double value, int unit, double* number, CString* text);
  // One inch is exactly 2.54 cm, so 5.08 gives 2.
  static double CmToInch(double x) { return x / 2.54; }
  static double InchToCm(double x) { return x * 2.54; }
  static double CmToMm(double x) { return x * 10; }
  // Divides by 10 instead of multiplying by 0.1, which has no exact binary form and would add a
  // rounding error of its own.
  static double MmToCm(double x) { return x / 10; }
  // Goes through centimetres: 2 inches become 5.08 and then 50.8.
  static double InchToMm(double x) { return x * 2.54 * 10; }
  // The steps of InchToMm in reverse: 25.4 becomes 2.54 and then 1. Each step rounds, so a round
  // trip may differ in the last digit; do not compare it with ==.
  static double MmToInch(double x) { return x / 10 / 2.54; }
  // Needed where the two angle conventions meet: the helpers here and Matrice3d use radians, while
  // Matrice::SetRotation takes degrees. A quarter turn is pi / 2 here and 90 there.
  static double RadToDeg(double x);
  static double DegToRad(double x);

  static void OemCharToAnsi(char* out, int code);
  // The 6 in the parameter is not enforced, because an array parameter is just a pointer; the
  // caller must supply six readable bytes.
  static double DecodeReal48(const BYTE bytes[6]);
  // Reads six bytes (a 6-byte real); a short stream throws the archive's end-of-file error.
  static double ReadReal48(CArchive& ar);

  // ---- points, lines, angles ----
  static double Distance(int x1, int y1, int x2, int y2);
  static double DistanceD(double x1, double y1, double x2, double y2);
  static double PointDistance(double x1, double y1, double x2, double y2) { return DistanceD(x1, y1, x2, y2); }
  static int DistanceTrunc(int x1, int y1, int x2, int y2);
  static int DistanceTrunc2(int x1, int y1, int x2, int y2) { return DistanceTrunc(x1, y1, x2, y2); }
  static int PointsNear(int x1, int y1, int x2, int y2, int tol);
  static int PointsNearD(double x1, double y1, double x2, double y2, double tol);
  // Fixes the tolerance at 4 document units, which is 0.0004 inch or about 0.01 mm.
  static int PointsWithin4(int x1, int y1, int x2, int y2) { return PointsNear(x1, y1, x2, y2, 4); }
  // Measures to the endless line, where DistancePointToSegmentD stops at the ends. For the line
  // from (0, 0) to (4, 0) the point (7, 4) is 4 away, but from the segment it is 5 away, measured
  // to the end (4, 0).
  static double DistancePointToLine(double px, double py, double ax, double ay, double bx, double by);
  static double DistancePointToSegmentD(double px, double py, double ax, double ay, double bx, double by);
  static int PointOnSegmentD(double px, double py, double ax, double ay, double bx, double by);
  // Second name for PointOnSegmentD with the same argument order, so both give the same verdict
  // for the same point.
  static int LiesOnSegmentD(double px, double py, double ax, double ay, double bx, double by) {
    return PointOnSegmentD(px, py, ax, ay, bx, by);
  }
  static double DistanceSegments(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                 double y4);
  static int FindCollinearMiddle(int x1, int y1, int x2, int y2, int x3, int y3);

  static int TurnDirection(int x1, int y1, int x2, int y2, int x3, int y3);
  static int TurnDirectionD(double x1, double y1, double x2, double y2, double x3, double y3);
  static int IsLeftTurn(int x1, int y1, int x2, int y2, int x3, int y3);
  static int CrossInt(int x1, int y1, int x2, int y2, int x3, int y3);
  static bool IsLeftOf(int x1, int y1, int x2, int y2, int x3, int y3);
  static bool IsLeftOfOrOn(int x1, int y1, int x2, int y2, int x3, int y3);
  static bool AreCollinear(int x1, int y1, int x2, int y2, int x3, int y3);
  static int XorFlags(int a, int b);
  static int IsBetween(int a, int b, int c);

  static double GetAngle(double x1, double y1, double x2, double y2);
  static double GetAngleInt(int x1, int y1, int x2, int y2);
  // The factor ky comes before kx, the reverse of the usual x, y order, and the compiler cannot
  // notice a swap of two doubles.
  static double GetAngleScaled(double x1, double y1, double x2, double y2, double ky, double kx);
  static double GetVectorAngle(double x1, double y1, double x2, double y2);
  static int IsClockwiseTurn(double x1, double y1, double x2, double y2, double x3, double y3);
  static int IsClockwiseTurnInt(int x1, int y1, int x2, int y2, int x3, int y3);
  static double GetTurnAngle(int x1, int y1, int x2, int y2, int x3, int y3);
  static int IsSharpCorner(int x1, int y1, int x2, int y2, int x3, int y3);
  // Same as IsSharpCorner; the angle argument plays no part.
  static int IsVerySharpAngle(int x1, int y1, int x2, int y2, int x3, int y3, double /*angle*/) {
    // Only the six coordinates are passed on. The last parameter has no name, which keeps the
    // compiler from warning about an unused argument.
    return IsSharpCorner(x1, y1, x2, y2, x3, y3);
  }
  static double GetCornerAngle(int x1, int y1, int x2, int y2, int x3, int y3);
  static double GetCornerAngleD(double x1, double y1, double x2, double y2, double x3, double y3);
  static double AngleDifferenceDeg(double a, double b);
  // Maps 1 to 0 and any other value to 1. Applying it twice restores 0 and 1 only: 5 becomes 1 and
  // then 0.
  static int OppositeDirection(int d) { return d != 1 ? 1 : 0; }

  // Line form: kind 0 none, 1 oblique (y = slope*x + intercept), 2 vertical
  // (x = intercept), 3 horizontal (y = intercept).
  static int LineFromPoints(double x1, double y1, double x2, double y2, double* slope, double* intercept);
  // The returned kind belongs with slope and intercept and says how to read them. Through (0, 1)
  // and (2, 5) runs an oblique line with slope 2 and intercept 1; through (3, 0) and (3, 9) runs a
  // vertical one, whose intercept is the x value 3 and whose slope means nothing.
  static int LineFromPointsInt(int x1, int y1, int x2, int y2, double* slope, double* intercept);
  static int LineFromSlopeAndPoint(double m, double x, double y, double* slope, double* intercept);
  // 1 point written, 3 parallel, 0 unknown kind.
  static int IntersectLines(double s1, double i1, int k1, double s2, double i2, int k2, double* x, double* y);
  // Each line goes in as slope, intercept and kind, so keep the kind that came with the line. The
  // crossing is delivered in whole units; use IntersectLines when the fraction matters.
  static int IntersectLinesInt(double s1, double i1, int k1, double s2, double i2, int k2, CPoint* out);
  static int IntersectLinesThroughPoints(double x1, double y1, double x2, double y2, double x3, double y3,
                                         double x4, double y4, double* x, double* y);
  static int IntersectLinesThroughPointsInt(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                                            CPoint* out);
  static int ParallelThrough(double x1, double y1, double x2, double y2, double px, double py, double* slope,
                             double* intercept);
  static int ParallelThroughInt(int x1, int y1, int x2, int y2, int px, int py, double* slope, double* intercept);
  static int PerpendicularThrough(double x1, double y1, double x2, double y2, double px, double py, double* slope,
                                  double* intercept);
  static int PerpendicularThroughInt(int x1, int y1, int x2, int y2, int px, int py, double* slope,
                                     double* intercept);
  static int BisectorLine(double x1, double y1, double x2, double y2, double x3, double y3, double* slope,
                          double* intercept);
  static int BisectorLineInt(int x1, int y1, int x2, int y2, int x3, int y3, double* slope, double* intercept);
  // Describes the line by two points instead of slope, intercept and kind, so a vertical result
  // needs no special case in the caller.
  static void PerpendicularBisector(double x1, double y1, double x2, double y2, double* ax, double* ay, double* bx,
                                    double* by);
  static CPoint FarPointOnBisector(CPoint* out, int x1, int y1, int x2, int y2);

  // 0 none, 1 one point (written), 2 collinear.
  static int IntersectSegments(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                               double y4, double* x, double* y);
  // Compare the result with 1 before reading out. A plain nonzero test would also accept 2, the
  // collinear case, which has no single crossing point.
  static int IntersectSegmentsInt(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, CPoint* out);

  // ---- arcs and circles (direction 1 = clockwise) ----
  static int GetCircleCenterD(double x1, double y1, double x2, double y2, double x3, double y3, double* cx,
                              double* cy);
  // Three points on one line have no common circle, so look at the result before using the centre.
  static int GetCircleCenterInt(int x1, int y1, int x2, int y2, int x3, int y3, CPoint* out);
  // The return value is taken up by the point, so the status travels through flag instead.
  static CPoint GetCircleCenter(CPoint* out, int x1, int y1, int x2, int y2, int x3, int y3, int* flag);
  static int NudgeArcMidPoint(int ax, int ay, CPoint* p, int bx, int by);
  // p is passed by pointer and can be moved, while the two outer points are passed by value and
  // stay as they are.
  static int NudgeForCircle(int ax, int ay, CPoint* p, int bx, int by) { return NudgeArcMidPoint(ax, ay, p, bx, by); }

  // The tested angle v is the third argument here but the first in AngleInArcRange. All three are
  // doubles, so changing one call into the other without reordering compiles and tests the wrong
  // angle.
  static int AngleInArc(double a0, double a1, double v, int direction);
  static int AngleInArcRange(double v, double a0, double a1, int direction);
  static int IsNegligibleArc(int cx, int cy, int sx, int sy, int ex, int ey);
  // No direction is passed, so the test cannot tell a short arc from the long way round between
  // the same two ends.
  static int IsArcFlat(int cx, int cy, int sx, int sy, int ex, int ey) { return IsNegligibleArc(cx, cy, sx, sy, ex, ey); }
  // The (sx, sy) pair comes before (cx, cy) here and in PointAlongArc, whereas GetArcAngles and
  // FlattenArc take (cx, cy) first.
  static double ArcLength(int sx, int sy, int cx, int cy, int ex, int ey, int direction);
  static void GetArcAngles(double cx, double cy, double sx, double sy, double ex, double ey, int direction,
                           double* radius, double* a0, double* a1);
  // Takes no direction, because an arc given by three points has its sense fixed by the middle
  // one.
  static void GetArcAnglesThrough(double x1, double y1, double x2, double y2, double x3, double y3, double cx,
                                  double cy, double* a0, double* a1);
  static void GetArcThrough(double x1, double y1, double x2, double y2, double x3, double y3, double* cx, double* cy,
                            double* r, double* a0, double* a1);
  static int GetArcMidPoint(int cx, int cy, int sx, int sy, int ex, int ey, int direction, double* x, double* y);
  // The outputs x and y stand in the middle, ahead of (ex, ey), unlike in GetArcMidPoint, where
  // they come last.
  static void GetArcMidPointD(double cx, double cy, double sx, double sy, double* x, double* y, double ex, double ey,
                              int direction);
  static int GetArcMidPointThrough(int x1, int y1, int x2, int y2, int x3, int y3, CPoint* out);
  static int GetArcInnerEndPoints(int cx, int cy, int sx, int sy, int ex, int ey, int direction, double resolution,
                                  CPoint* first, CPoint* last);
  // e is the only pointer, so the resulting point is delivered through it; keep a copy if the old
  // value is still needed.
  static int PointAlongArc(int sx, int sy, int cx, int cy, CPoint* e, int direction, double length);
  static int ShortenArcByFraction(int sx, int sy, int cx, int cy, CPoint* e, int direction, int d);

  static int FlattenArc(int cx, int cy, int sx, int sy, int ex, int ey, int direction, double resolution,
                        CPointArray& points);
  // The caller sets the subdivision through n here, while FlattenArc derives it from resolution.
  static void FlattenArcByCount(int cx, int cy, int sx, int sy, int ex, int ey, int direction, CPointArray& points,
                                int n);
  static void FlattenArcThroughByCount(int x1, int y1, int x2, int y2, int x3, int y3, CPointArray& points, int n);
  static int FlattenArcThrough(int x1, int y1, int x2, int y2, int x3, int y3, double resolution,
                               CPointArray& points);
  // out is a bare pointer without a capacity, so the caller must provide an array large enough for
  // the points asked for.
  static int GetCirclePoints(int cx, int cy, int px, int py, CPoint* out, int n);
  static void BuildStarPoints(int cx, int cy, int px, int py, CPoint* out, int total);
  static void FlattenCircleStrokes(int cx, int cy, int px, int py, CPoint* out, int total) {
    BuildStarPoints(cx, cy, px, py, out, total);
  }

  // The direction decides the box. From (10, 0) to (0, 10) about the origin the counter-clockwise
  // arc stays within 0 to 10 on both axes, while the clockwise one covers the other three quarters
  // and reaches -10 on both.
  static void GetArcBounds(CRect* out, int cx, int cy, int sx, int sy, int ex, int ey, int direction);
  static void GetArcBoundsThrough(CRect* out, int x1, int y1, int x2, int y2, int x3, int y3);

  static CPoint IntersectLineCircle(CPoint* out, double ax, double ay, double bx, double by, double cx, double cy,
                                    double r);
  // Two different circles meet in at most two points, hence the two output pairs; the int result
  // must be looked at before either is read.
  static int IntersectCircles(double c1x, double c1y, double r1, double c2x, double c2y, double r2, double* x1,
                              double* y1, double* x2, double* y2);
  static int IntersectCircleArc(double c1x, double c1y, double r1, double c2x, double c2y, double sx, double sy,
                                double ex, double ey, int direction, double* x1, double* y1, double* x2, double* y2);
  static int IntersectArcs(double c1x, double c1y, double s1x, double s1y, double e1x, double e1y, int dir1,
                           double c2x, double c2y, double s2x, double s2y, double e2x, double e2y, int dir2,
                           double* x1, double* y1, double* x2, double* y2);
  // The crossings are collected as whole-unit points in a list, whereas IntersectArcSegment
  // delivers up to two of them as doubles.
  static void IntersectCircleSegment(double cx, double cy, double r, double px, double py, double qx, double qy,
                                     CPointArray& points);
  static int IntersectArcSegment(int sx, int sy, int cx, int cy, int direction, int ex, int ey, int ax, int ay,
                                 int bx, int by, double* x1, double* y1, double* x2, double* y2);
  // The segment is passed only through the four pointers, so they are inputs as well as outputs
  // and must be set before the call.
  static double RotateSegmentVertical(double* x1, double* y1, double* x2, double* y2, double cx, double cy);

  // ---- rectangles, point lists, colours, files ----
  static void OrderCorners(int* x1, int* y1, int* x2, int* y2);
  static void OrderCornersD(double* x1, double* y1, double* x2, double* y2);
  static int PointInRect(int x, int y, int x1, int y1, int x2, int y2);
  // Despite its name this is the inside test of PointInRect (corners ordered,
  // edges included); it is kept under the name its callers know.
  static int PointOutsideRect(int x1, int y1, int x2, int y2, int x, int y) { return PointInRect(x, y, x1, y1, x2, y2); }
  // Not interchangeable with PointOutsideRect: the point comes first here and last there, and that
  // other function answers the inside question.
  static int IsPointOutsideRect(int x, int y, int x1, int y1, int x2, int y2);
  static int RectContainsPoint(int x1, int y1, int x2, int y2, int x, int y);
  // The rectangle is in whole units but the point keeps its fraction, so x = 10.4 is not cut to 10
  // and taken for a point on an edge at 10.
  static int RectContainsPointD(int x1, int y1, int x2, int y2, double x, double y);
  static int PointOutsideRectRaw(int x, int y, int x1, int y1, int x2, int y2);
  static int PointInRectRaw(int x, int y, int x1, int y1, int x2, int y2);
  static int RectsOverlap(CRect a, CRect b);
  static int RectsOverlapRaw(int ax1, int ay1, int ax2, int ay2, int bx1, int by1, int bx2, int by2);
  static int RectInsideRect(int ax1, int ay1, int ax2, int ay2, int bx1, int by1, int bx2, int by2);
  // Makes no distinction from RectInsideRect despite the suffix; it simply forwards. RectsOverlap
  // and RectsOverlapRaw, in contrast, are two separate functions.
  static int RectInsideRectRaw(int ax1, int ay1, int ax2, int ay2, int bx1, int by1, int bx2, int by2) {
    return RectInsideRect(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2);
  }
  static CRect MakeRect(CRect* out, int x1, int y1, int x2, int y2);
  static void UnionRects(CRect* out, int ax1, int ay1, int ax2, int ay2, int bx1, int by1, int bx2, int by2);
  // target is both input and result. The source is passed by value, so handing in the same
  // rectangle for both works on a copy taken beforehand.
  static void UnionRectInto(RECT* target, CRect source);
  // r must hold a valid rectangle beforehand, since it is the starting value as well as the
  // result.
  static void ExtendRectToPoint(RECT* r, int x, int y);
  static CRect BoundsOf3Points(CRect* out, int x1, int y1, int x2, int y2, int x3, int y3);
  // A straight segment crosses the outline of a rectangle in at most two points unless it runs
  // along an edge, hence p1 and p2.
  static int IntersectSegmentWithRect(int ax, int ay, int bx, int by, int x1, int y1, int x2, int y2, CPoint* p1,
                                      CPoint* p2);
  static void AddRectPoints(int x1, int y1, int x2, int y2, CPointArray& points);

  // A COLORREF holds red in its lowest byte, then green, then blue, so red 255, green 128, blue 0
  // is 0x0080FF and not 0xFF8000.
  static COLORREF MakeColorRef(int r, int g, int b);
  static void SplitColorRef(COLORREF c, BYTE* r, BYTE* g, BYTE* b);
  static COLORREF InvertedColorRef(int r, int g, int b);
  static void SplitInvertedColorRef(COLORREF c, BYTE* c1, BYTE* c2, BYTE* c3);
  static void RgbToCmyk(COLORREF c, BYTE* cyan, BYTE* magenta, BYTE* yellow, BYTE* black);
  // Four bytes go in and three colour channels come out, so different inputs must share a colour
  // and RgbToCmyk cannot restore every original set.
  static COLORREF CmykToColorRef(BYTE cyan, BYTE magenta, BYTE yellow, BYTE black);
  static double HueToChannel(double m1, double m2, double hue);
  // Lightness comes before saturation throughout this group, although the names end in Hsl or
  // begin with it. Both are doubles, so a swap compiles unnoticed.
  static void HslToRgbD(double* r, double* g, double* b, double hue, double lightness, double saturation);
  static COLORREF HslToRgbColor(double hue, double lightness, double saturation);
  static void HslToRgbBytes(BYTE* r, BYTE* g, BYTE* b, double hue, double lightness, double saturation);
  static void RgbToHslD(double r, double g, double b, double* hue, double* lightness, double* saturation);
  static void RgbChannelsToHsl(BYTE r, BYTE g, BYTE b, double* hue, double* lightness, double* saturation);
  static void RgbToHsl(COLORREF c, double* hue, double* lightness, double* saturation);

  // The source comes first, the opposite of memcpy and strcpy. Both are CString, so a swap
  // compiles and copies the wrong way.
  static int CopyFileContents(CString source, CString destination);
  static int RemoveFile(CString path);
  static int FileExists(CString pattern);
  static int CountMatchingFiles(CString path);
  static int FilesEqual(CString a, CString b);
  // The suffix is the first argument and the text to be searched the second.
  static int EndsWithNoCase(CString suffix, CString text);

  // ---- Bezier curves (control points as arrays of CPoint) ----
  static int EvalBezierPoints(const CPoint* ctrl, int count, CPoint* out, int n);
  static void GetBezierBounds(CRect* out, int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3);
  static void SplitBezierAt(double t, int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3,
                            CPointArray& points, CPoint joint);
  static void SplitBezier(double t, int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3,
                          CPointArray& points, CPoint joint) {
    SplitBezierAt(t, x0, y0, x1, y1, x2, y2, x3, y3, points, joint);
  }
  // The parameter found is delivered only through t; there is no status to check.
  static void NearestBezierParam(const CPoint* ctrl, int n, int x, int y, double* t);
  static void NearestBezierParameter(const CPoint* ctrl, int n, int x, int y, double* t) {
    NearestBezierParam(ctrl, n, x, y, t);
  }
  static int SplitBezierAtSegment(const CPoint* ctrl, int ax, int ay, int bx, int by, CPointArray& points);
  static int IntersectCircleBezier(double cx, double cy, double r, double x0, double y0, double x1, double y1,
                                   double x2, double y2, double x3, double y3, CPointArray& points);
  // The third argument (document scale / 1000 at the callers) plays no part.
  static int GetBezierStepCount(const CPoint* ctrl, int count, int unused, int quality, double resolution);
  static int GetBezierStepCountByTurn(const CPoint* ctrl, int count, int quality);
  // The number returned is that of GetBezierStepCountByTurn, so treat it as a step count and not
  // as an angle.
  static int GetBezierAngleError(const CPoint* ctrl, int count, int quality) {
    return GetBezierStepCountByTurn(ctrl, count, quality);
  }
  // Three ends and three levels come back through pointers. FlattenBezierAdaptive takes the same
  // six in the same order, and as all are int pointers a mix-up compiles.
  static int PlanBezierSteps(const CPoint* ctrl, int count, int* end1, int* end2, int* end3, int* level1,
                             int* level2, int* level3, double minLength);
  static int FindBezierSplit(const CPoint* ctrl, int count, int* end1, int* end2, int* end3, int* level1,
                             int* level2, int* level3, double minLength) {
    return PlanBezierSteps(ctrl, count, end1, end2, end3, level1, level2, level3, minLength);
  }
  // out is a caller-supplied array and no capacity is passed, so its size has to be settled before
  // the call.
  static void FlattenBezierAdaptive(const CPoint* ctrl, int count, CPoint* out, int* n, int* end1, int* end2,
                                    int* end3, int* level1, int* level2, int* level3);
  static int BezierToArcs(const CPoint* ctrl, double tolerance, CPointArray& points);
  static int FitArcsToBezier(const CPoint* ctrl, double tolerance, CPointArray& points) {
    return BezierToArcs(ctrl, tolerance, points);
  }

  // ---- point transformations ----
  static double RotateX(double cx, double cy, double x, double y, double angle);
  // RotateX and RotateY each return one coordinate and both need the original x and y. Turning (1,
  // 0) a quarter turn about the origin gives (0, 1); if x is overwritten with the new 0 before
  // this call, y comes out as 0 instead of 1.
  static double RotateY(double cx, double cy, double x, double y, double angle);
  static CPoint RotatePoint(CPoint* out, int cx, int cy, int x, int y, double angle);
  // Delivers both coordinates in one call. The inputs are passed by value, so ox and oy may point
  // at the caller's own x and y.
  static void RotatePointD(double cx, double cy, double x, double y, double angle, double* ox, double* oy);
  static double ShearX(double y0, double x, double y, double angle);
  static CPoint SkewPoint(CPoint* out, int y0, int x, int y, double angle);
  // The points are changed in place; copy the array first if the unrotated shape is still needed.
  static int ShearRotatePoints(int cx, int cy, CPoint* points, int n, double shear, double rotation);

  // x and y are read and overwritten. The points (ax, ay) and (bx, by) must differ, since a single
  // point fixes no mirror line.
  static void MirrorPointAcrossLine(double* x, double* y, double ax, double ay, double bx, double by);
  static CPoint MirrorPoint(CPoint* out, int x, int y, int ax, int ay, int bx, int by);
  static void MirrorPointD(double x, double y, double ax, double ay, double bx, double by, double* ox, double* oy);
  static CPoint ReflectThroughPoint(CPoint* out, int x, int y, int cx, int cy);
  static void ReflectThroughPointD(double x, double y, double cx, double cy, double* ox, double* oy);

  // Only pt can move; the point (x0, y0) is passed by value and serves as the fixed end.
  static int ExtendSegment(int x0, int y0, CPoint* pt, double delta);
  static int ExtendSegmentD(double x0, double y0, double* x, double* y, double delta);
  static void SetLengthFrom(int x0, int y0, CPoint* pt, double length);
  static void SetLengthFromD(double x0, double y0, double* x, double* y, double length);
  static bool StepPointsAlongSegment(int step, int x0, int y0, int x1, int y1, CPointArray& points);
  static CPoint SnapToGrid(CPoint* out, int x, int y, int step);

  // Returns nothing, so a failed construction does not show in the result. Use
  // TryOffsetCornerPoint where the caller must react to failure or must not open a message box.
  static void OffsetCornerPoint(int x1, int y1, int x2, int y2, int x3, int y3, CPoint* corner, CPoint* opposite,
                                double g, double h);
  // The same corner without the error box: 0 (corner and opposite untouched)
  // when the shifted line and the bisector do not meet, or when all three
  // points coincide; 1 when written.
  static int TryOffsetCornerPoint(int x1, int y1, int x2, int y2, int x3, int y3, CPoint* corner,
                                  CPoint* opposite, double g, double h);
  static void OffsetCornerPointD(double x1, double y1, double x2, double y2, double x3, double y3, double* cx,
                                 double* cy, double* ox, double* oy, double g, double h);
  // The same corner in doubles without the error box: 0 (outputs untouched)
  // when the shifted line and the bisector do not meet or the three points
  // coincide; 1 when written.
  static int TryOffsetCornerPointD(double x1, double y1, double x2, double y2, double x3, double y3, double* cx,
                                   double* cy, double* ox, double* oy, double g, double h);
  // The point before P1 that callers pass plays no part.
  static int PerpendicularPointAt(int x0, int y0, int x1, int y1, int side, int x2, int y2, CPoint* out);

  static double DotProduct3d(double a, double b, double c, double d, double e, double f);
  // The order of the two vectors matters: exchanging them reverses the sign of all three
  // components, so a normal built this way points to the other side.
  static void CrossProduct3d(double a, double b, double c, double d, double e, double f, double* x, double* y,
                             double* z);
  static std::array<double, 3> CrossProduct3dVec(double a, double b, double c, double d, double e, double f);
  // Working in double matters for the squares: a difference of 50000 units is only 5 inches, but
  // its square, 2500000000, exceeds the largest 32-bit int, 2147483647.
  static double Distance3d(int x1, int y1, int z1, int x2, int y2, int z2);
  static double Distance3dD(double x1, double y1, double z1, double x2, double y2, double z2);
  // The three points must not lie on one line, as that leaves the plane undetermined. Each pointer
  // must refer to three doubles.
  static int PlaneFromPoints(double* a, double* b, double* c, double* d, const double p1[3], const double p2[3],
                             const double p3[3]);
  // d1 and d2 only shift a plane along its normal and so do not affect the angle; they let callers
  // pass the four coefficients of PlaneFromPoints as a group.
  static double AngleBetweenPlanes(double a1, double b1, double c1, double d1, double a2, double b2, double c2,
                                   double d2);
  // The nine values may be listed by rows or by columns, because a matrix and its transpose have
  // the same determinant.
  static double Determinant3(double a, double b, double c, double d, double e, double f, double g, double h,
                             double i);
};
