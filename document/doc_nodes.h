// Node-range helpers of the document's path commands: slices of a path's
// nodes (a node and the points it consumes stay together) and the segment under
// a device point.
#pragma once

#include <vector>

#include "path/path.h"

class ElemView;

namespace docnodes {

// Point offset of each node of the path, and the offset past the last one;
// false when the points run out before the nodes (a damaged path).
bool PointOffsets(const EPath& p, std::vector<int>& offsets);

// The end point of node i (the point the next node starts from).
CPoint NodeEnd(const EPath& p, const std::vector<int>& offsets, int i);

// Nodes first..last of the path as a path geometry: node first becomes a
// move to its end point, the nodes after it follow as they are.
void Slice(const EPath& p, const std::vector<int>& offsets, int first, int last, std::vector<int>& kinds,
           std::vector<CPoint>& points);

// The drawable node (not a move) whose outline passes within the path's hit
// tolerance of the device point, the nearest (the later one among equals);
// with `takes`, only a node of a kind it takes. -1 when none.
int SegmentAt(EPath& p, ElemView* view, int x, int y, bool (*takes)(int kind) = nullptr);

}  // namespace docnodes
