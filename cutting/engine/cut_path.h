// The view of a path that the cut engine works on: node kinds, points, the
// closed flag, the pen style and the router depth, with the few path
// operations the cutting needs. The path element hands its arrays over in this
// form (see CutPath::FromArrays).
//
// Node kinds: 0 move (1 point), 1 line (1 point), 2 cubic Bezier (3 points:
// two controls and the end), 3 arc (3 slots: centre, a slot whose X is the
// direction flag - 1 clockwise -, end), 4 quadratic Bezier (control, end).
// A node's start is the previous point.
#pragma once

#include <vector>

#include "platform/types.h"

namespace cutting {

class CutPath {
 public:
  enum Kind { kMove = 0, kLine = 1, kCubic = 2, kArc = 3, kQuad = 4 };

  CutPath() = default;
  // Closed rectangle of five points: left-top, right-top, right-bottom,
  // left-bottom, left-top.
  explicit CutPath(const RECT& r);
  static CutPath FromArrays(std::vector<int> kinds, std::vector<CPoint> points, bool closed);

  std::vector<int> kinds;
  std::vector<CPoint> points;
  bool closed = false;
  int penStyle = 0;          // 7 and above: perforated cut, 8 long dashes
  double routerDepth = 0.0;  // display unit, 0 when none

  // Stored bounds (document units); RecalcBounds recomputes them from the
  // geometry (control points included, arc direction slots excluded).
  const RECT& GetBounds() const { return m_bounds; }
  void SetBounds(const RECT& r);
  void RecalcBounds();

  // Number of points a node consumes; 0 for unknown kinds.
  static int PointsOf(int kind);
  // True when the node list asks for no more points than the path holds.
  bool IsConsistent() const;

  void Move(int dx, int dy);
  void Rotate(int cx, int cy, double angle);
  // Closes a path whose last point lies within 19 units of its first.
  void SnapStartToEnd();
  // Reverses the order of contours, nodes and points.
  void Reverse();
  // Flattens curves and arcs and cuts every segment longer than limit into
  // pieces of limit from its start.
  void SplitLongSegments(double limit, bool skipEqual = false);
  // Single polyline only: removes points closer than minStep (|dx| + |dy|) to
  // the point kept before them.
  void RemoveShortSteps(int minStep);
  // Extends a closed path past its start by distance along its first
  // segments. *length receives the length added.
  void AddOvercut(double distance, BYTE* flag, double* length);
  // The start of the cut (cut_path_start.cpp). EndsMeet: false for one node
  // or a single line; otherwise snaps the first point onto the last when they
  // lie within 19 units (|dx| + |dy|) and tells whether they are equal.
  bool EndsMeet();
  // Closed single-contour path, 0 < node < node count: rotates the nodes so
  // that the start point of node (the end of the node before) becomes the
  // path's first point. False and unchanged otherwise.
  bool MoveStartToNode(int node);
  // Closed single-contour path: moves the start to the node whose direction
  // of travel is nearest angleDegrees (counter-clockwise from +x): a line
  // longer than 50 units by its own direction, a cubic by the direction from
  // its start to its second control point, an arc by its direction at its
  // start; quadratic curves do not take part. With reverse set, the path is
  // first reversed when the opposite direction ((int) angle + 180, modulo
  // 360) fits at least as well. On a line the path then starts 200 units
  // (half the line when it is 200 units or shorter) before the line's end,
  // at a point inserted there. Returns the chosen node's index (before the
  // insertion), 0 when no node qualifies, -1 when the ends do not meet or the
  // path has several contours; sets the closed flag when the ends meet.
  int SetStartByAngle(double angleDegrees, int reverse);

 private:
  RECT m_bounds{};
};

}  // namespace cutting
