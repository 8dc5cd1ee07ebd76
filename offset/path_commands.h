// Document commands over the selected paths: drill points along them and
// the clean-up of the loops where a path crosses itself.
#pragma once

#include "document/doc.h"

// String ids of these commands.
enum : UINT {
  IDS_DRILL_ON_GROUP = 2515,
  IDS_NOTHING_TO_DRILL = 2448,
  IDS_UNDO_PATH_ORIENTATION = 3034,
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

// Gives the document what its cut order and cut contours need of the path
// operations: the containment test of two outlines and the contour of one.
void InstallCutOrderServices();

// Starts every selected closed path's cut on the run that best heads left
// (180 degrees), reversing the path when the other way round fits at least
// as well, as one undo step labelled "Annuler l'orientation des chemins";
// paths already starting so are not recorded. Returns the number changed.
int OrientPathsForCutting(SDoc& doc, DocView* view);

// The special pen: with a step pattern, every selected path, circle,
// ellipse, text and group outline is redrawn as a scissor edge (size: 16
// step units) and the source leaves the drawing (circles and ellipses
// stay); without one, circles of radius size at least gap apart are placed
// along them (random fill colours when asked) and the sources stay. One undo
// step labelled "Transformer". Returns the number of elements added.
struct SpecialPen {
  double size = 0.0;  // document units
  double gap = 0.0;   // document units
  bool randomColours = false;
  CString digits, sides, shapes;
};
enum : UINT { IDS_UNDO_SPECIAL_PEN = 2459 };
int ApplySpecialPen(SDoc& doc, DocView* view, const SpecialPen& pen);
