// Region building from closed polylines that cross each other and themselves.
//
// Every contour is cut at its crossings into stretches; the winding number of
// each operand on both sides of every stretch follows from one known point of
// each connected group of contours (its leftmost vertex, plus the contours of
// other groups around it) and from the direction in which the stretch crosses
// the others. A fill rule on those numbers decides which stretches bound the
// result; they are turned so that the result lies on their left and chained,
// crossing by crossing, into closed loops. Offsets (positive winding), welds
// (union by winding) and the booleans of two outlines (even-odd per operand)
// all come out of this one walk.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "offset/exact.h"

namespace offsetcore {

// Winding numbers of up to two operands on one side of a stretch.
using Winding = std::array<int, 2>;
using FillRule = std::function<bool(const Winding&)>;

// One point of the cut contours: an input vertex or a crossing.
struct TopoNode {
  double x = 0.0, y = 0.0;
  int contour = 0;
  // The index of the input vertex it stands for (>= 0), or for a crossing
  // -2 - the node of the other strand at the same point (its twin); -1 for
  // neither.
  int link = -1;
  int Vertex() const { return link >= 0 ? link : -1; }
  int Twin() const { return link <= -2 ? -2 - link : -1; }
  void SetVertex(int v) { link = v < 0 ? -1 : v; }
  void SetTwin(int t) { link = t < 0 ? -1 : -2 - t; }
};
static_assert(sizeof(TopoNode) == 24, "a cut graph holds millions of nodes");

// How the direction of travel through a node follows from its neighbours
// (only asked where several boundaries meet at one point).
enum class NodeDirections : signed char {
  // The input segment the node lies on, from the vertex node at or before it
  // to the next vertex node, on the fixed grid.
  kInputSegment,
  // From the node to the next one for a vertex node, from the node before to
  // the next one for any other node, in document units.
  kNeighbours,
};

// Contours cut at their crossings: nodes of contour c are
// nodes[contourStart[c] .. contourStart[c + 1]) in order, cyclic.
struct TopoGraph {
  std::vector<TopoNode> nodes;
  std::vector<int> contourStart{0};
  std::vector<int> operand;        // per contour, 0 or 1
  std::vector<int> sourceContour;  // per contour, its index among the input contours
  // Per node, for a crossing: sign of (other direction x own direction).
  std::vector<signed char> turn;
  FixedFrame frame;
  NodeDirections directions = NodeDirections::kInputSegment;
  int ContourCount() const { return static_cast<int>(operand.size()); }
  // Direction of travel through node i along its contour (see directions).
  std::pair<double, double> Direction(int i) const;
};

// One piece of a result loop: nodes first..last of one contour (cyclic),
// walked backwards when reversed (from last down to first).
struct LoopPiece {
  int contour = 0;
  int first = 0;  // node index (global)
  int last = 0;   // node index (global)
  bool reversed = false;
};
using Loop = std::vector<LoopPiece>;

struct RegionResult {
  std::vector<Loop> loops;
  // The graph was not consistent (touching input that the caller should
  // perturb again); loops may be incomplete.
  bool inconsistent = false;
};

struct RegionOptions {
  FillRule inside;
  // Add the winding numbers of the contours of other groups at each group's
  // reference point (groups nested in others); without it every group starts
  // from the outside.
  bool nestedGroups = false;
};

RegionResult BuildRegion(const TopoGraph& g, const RegionOptions& options);

// Nodes of one piece, in walking order.
void PieceNodes(const TopoGraph& g, const LoopPiece& piece, std::vector<int>& out);

// Input of the geometric cut: closed contours (the last point repeats the
// first) with their operands, one after another in a single array.
struct CutInput {
  std::vector<std::pair<double, double>> points;
  std::vector<int> contourStart{0};  // contour c: points[contourStart[c] .. contourStart[c + 1])
  std::vector<int> operand;
  int ContourCount() const { return static_cast<int>(contourStart.size()) - 1; }
  void AddContour(const std::vector<std::pair<double, double>>& contour, int contourOperand) {
    points.insert(points.end(), contour.begin(), contour.end());
    contourStart.push_back(static_cast<int>(points.size()));
    operand.push_back(contourOperand);
  }
  // Ends the contour of the points appended since the last one ended.
  void EndContour(int contourOperand) {
    contourStart.push_back(static_cast<int>(points.size()));
    operand.push_back(contourOperand);
  }
};
struct CutResult {
  TopoGraph graph;
  bool degenerate = false;  // some segments touch without crossing
  int crossingCount = 0;
};
// Finds every crossing of the contours (themselves and each other) and
// builds the cut graph. Consecutive repeated points are merged.
CutResult CutContours(const CutInput& in);

}  // namespace offsetcore
