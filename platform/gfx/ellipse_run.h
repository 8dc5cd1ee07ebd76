// Many ellipses drawn in one call: the small thin rings and handles a view
// draws by the thousand.
#pragma once

#include <cstddef>

#include "platform/gfx/gdi.h"

class CDC;

// Draws the ellipse of each box (logical units, as CDC::Ellipse takes
// them), in order: the pixels are those of calling dc->Ellipse for each
// box. Thin small rings on a view's surface in an open batch join the
// drawing queue without the set-up of a single call.
void DrawEllipses(CDC* dc, const RECT* boxes, std::size_t count);
