// Line drawing shared by the screen and image routes of the path: a whole
// list in one call, or a move and single lines where that call fails.
#pragma once

#include <vector>

#include "platform/types.h"

class CDC;

namespace path_internal {

void PolylineWithFallback(CDC* dc, const std::vector<CPoint>& pts);
// As above, then the figure is closed.
void PolygonWithFallback(CDC* dc, const std::vector<CPoint>& pts);

}  // namespace path_internal
