// The smoothed rasteriser's cell walk on its own: the area each edge leaves
// to its right, summed cell by cell into rows of floats, before the rows are
// swept into coverage. Lets a check compare the walk cell by cell.
#pragma once

#include <vector>

#include "platform/gfx/scan_raster.h"

namespace gfx_raster {

struct CellRows {
  int left = 0, top = 0;  // the device column and row of the first cell
  int width = 0, height = 0;  // columns the clip leaves, rows
  int stride = 0;  // floats from one row to the next
  std::vector<float> cells;
  std::vector<int> rowMin, rowMax;  // the cells each row's walk may have touched (INT32_MAX, INT32_MIN: none)
};

// Walks the edges as the smoothed CoverEdges does, over the same cells.
// Lays the same sums in the same order whether short edges are walked four
// at a time in lanes or one by one.
void WalkCells(const EdgeList& edges, const Clip& clip, CellRows& out);

// Lets the walk take short edges four at a time where the processor can
// (allowed: the default), or makes it take every edge alone; true when the
// walk now takes them four at a time. For checks that both walks agree.
bool AllowWalkLanes(bool allowed);

}  // namespace gfx_raster
