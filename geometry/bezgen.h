// SBezGen: least-squares fitting of cubic Bezier curves to a polyline.
//
// The fitted pieces are appended in order; each piece adds one kind (0 a
// straight segment to its end point, 1 a cubic with two inner control points
// and its end point) and one or three output points. The first input point is
// not output: each piece starts where the previous one ends.
#pragma once

#include <vector>

#include "platform/types.h"

class SBezGen {
 public:
  struct SPointStruct {
    double x = 0;
    double y = 0;
  };
  using PointList = std::vector<SPointStruct>;
  using ControlPoints = SPointStruct[4];

  SBezGen() = default;
  virtual ~SBezGen() = default;

  double pi = 3.141592653589793;

  // Removes consecutive duplicates from the polyline itself, then fits it
  // with BezierFitTolerance and BezierFitIterations. Result is replaced; kinds
  // is appended to.
  void FitCurves(std::vector<CPoint>& polyline, std::vector<CPoint>& result, std::vector<int>& kinds,
                 int alwaysCurves);
  // The same, fitting any number of points, with the end tangents optionally
  // given (start tangent into the curve, end tangent from the end back into it).
  void FitCurvesWithTangents(std::vector<CPoint>& polyline, std::vector<CPoint>& result, std::vector<int>& kinds,
                             int alwaysCurves, int useTangents, double t1x, double t1y, double t2x, double t2y);
  // One cubic through all the points (at least two); its inner control points.
  void FitSingleBezier(const std::vector<CPoint>& points, CPoint* c1, CPoint* c2);

  void FitPoints(PointList& pts, PointList& out, std::vector<int>& kinds, double tolerance, int iterations,
                 int alwaysCurves, int useTangents, double t1x, double t1y, double t2x, double t2y);
  void FitRange(PointList& pts, int first, int last, SPointStruct t1, SPointStruct t2, PointList& out,
                std::vector<int>& kinds, double tolerance, int iterations, int alwaysCurves);
  void GenerateBezier(const PointList& pts, int first, int last, const std::vector<double>& u, SPointStruct t1,
                      SPointStruct t2, ControlPoints ctrl);
  void ChordLengthParameters(const PointList& pts, std::vector<double>& u, int first, int last);
  double MaxDeviation(const PointList& pts, int first, int last, const ControlPoints ctrl,
                      const std::vector<double>& u, int* split);
  void Reparameterize(const PointList& pts, std::vector<double>& newU, int first, int last,
                      const std::vector<double>& u, const ControlPoints ctrl);
  double NewtonStep(const ControlPoints q, SPointStruct p, double u);
  SPointStruct EvaluateBezier(int degree, const SPointStruct* ctrl, double t);
  SPointStruct LeftTangent(const PointList& pts, int i);
  SPointStruct RightTangent(const PointList& pts, int i);
  SPointStruct CenterTangent(const PointList& pts, int i);
  void AppendSegment(PointList& out, std::vector<int>& kinds, const ControlPoints ctrl, int alwaysCurves);
  int IsStraight(const ControlPoints ctrl);
  void RemoveNearDuplicates(PointList& pts);
  double Distance(double x1, double y1, double x2, double y2);
  void ToDoublePoints(const std::vector<CPoint>& src, PointList& dst);
  void ToIntPoints(const PointList& src, std::vector<CPoint>& dst);
  void ScalePoints(PointList& pts, double factor);
  double Normalize(PointList& pts, double width, double height);
  void Denormalize(PointList& pts, double width, double height);
  int CrossingCount(const SPointStruct* ctrl, int degree);
  double XIntercept(const SPointStruct* ctrl, int degree);
};
