// The node tool's move of the selected nodes of a path by an offset in
// document units (the move EPath::DrawNodeEdit makes for a device offset):
// a cubic or arc whose two ends are selected travels whole, an arc with one
// moved end is refitted through it, the closing point of a closed outline
// follows its start, and the bounds are recomputed.
#pragma once

#include "platform/types.h"

class EPath;

void MoveSelectedNodesBy(EPath& path, CPoint offset);
