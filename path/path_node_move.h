// The node tool's move of the selected nodes of a path by an offset in
// document units (the move EPath::DrawNodeEdit makes for a device offset):
// a cubic or arc whose two ends are selected travels whole, an arc with one
// moved end is refitted through it, the closing point of a closed outline
// follows its start, and the bounds are recomputed.
#pragma once

#include "platform/types.h"

class EPath;

// A moved point that arcs meet gives way by a unit when no whole-unit
// centre would let the file reopen them as drawn, unless `settled` is false:
// a drag moves its nodes unsettled while the pointer moves (so that they do
// not wander from it) and settles them once with a zero offset at the end.
void MoveSelectedNodesBy(EPath& path, CPoint offset, bool settled = true);
