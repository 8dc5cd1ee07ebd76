// The router-bit tangents of the Path menu: every selected path opens at its
// first segment's end with a quarter-circle lead-in and lead-out.
#pragma once

class DocView;
class SDoc;

// The tangent lead-in and lead-out of "Preference" "RouterBitSize" (1000
// units when unset) on every selected live path, in list order; one undo
// step (2765) for the paths that change, none when none does. 1 when a path
// changed.
int ApplyTangentToSelectedPaths(SDoc& doc, DocView* view);
