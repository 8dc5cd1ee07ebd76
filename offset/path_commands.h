// Document commands over the selected paths: drill points along them and
// the clean-up of the loops where a path crosses itself.
#pragma once

#include "document/doc.h"

// String ids of these commands.
enum : UINT {
  IDS_DRILL_ON_GROUP = 2515,
  IDS_NOTHING_TO_DRILL = 2448,
};

// Replaces every selected path, circle and ellipse by drill points every
// spacing (document units) along it, each with the passes and depth, as one
// undo step labelled "Effacer". A selected group or text is refused with a
// message (once) and left as it is; nothing to drill gives a message. Returns
// the number of drill points added.
int MakeDrillPoints(SDoc& doc, DocView* view, double spacing, int passes, double depth);

// Cuts out the loops of every selected path that crosses itself, as one undo
// step labelled "Effacer"; paths that do not cross themselves are not
// recorded. Returns the number of paths changed.
int EraseSelfIntersections(SDoc& doc, DocView* view);
