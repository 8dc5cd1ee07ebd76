// The view of a path that the cut engine works on: node kinds, points, the
// closed flag, the pen style and the router depth, with the few path
// operations the cutting needs. The path element hands its arrays over in this
// form (see CutPath::FromArrays) and takes the result back.
//
// Node kinds: 0 move (1 point), 1 line (1 point), 2 cubic Bezier (3 points:
// two controls and the end), 3 arc (3 slots: centre, a slot whose X is the
// direction flag - 1 clockwise -, end), 4 quadratic Bezier (control, end).
// A node's start is the previous point.
#pragma once

#include <vector>

#include "platform/types.h"

class EPath;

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

  // The reworking before the cut (start by direction, corner loops and
  // overcut, reversal, splitting, the copy of arcs and lines) is the path
  // element's own: it runs on an element holding this path's geometry.
  // ToElement fills the element's nodes, points (those the nodes use) and
  // closed flag; TakeGeometry takes them back. Neither touches the bounds.
  void ToElement(EPath* element) const;
  void TakeGeometry(const EPath& element);

 private:
  RECT m_bounds{};
};

}  // namespace cutting
