// The outline of the program's own dash styles (pen style 7 or 8) of a path
// over its device points: dashes of a fixed length in document units with a
// geometric pen that keeps the element's caps, joins and miter limit.
#pragma once

#include <vector>

#include "platform/types.h"

class CDC;
class ElemView;
class EPath;

void DrawMiterOutline(EPath& path, CDC* dc, ElemView* view, int penStyle, const std::vector<CPoint>& devicePoints);
