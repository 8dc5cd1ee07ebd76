// Wide pens turned into outlines a cutter can follow: every selected path
// whose pen is wider than 40 units gives way to the filled outline of its
// stroke (pen width, line join, line cap and miter limit honoured), and the
// outlines that overlap are welded.
#pragma once

#include "document/doc.h"
#include "offset/double_chemin.h"

class CDC;

// Undo label of the conversion.
enum : UINT { IDS_UNDO_PEN_OUTLINE = 98300 };

// Pens up to this width (document units) stay as they are.
inline constexpr int kWidestThinPen = 40;

// The join code of a line join: 2 round (join 0), 1 bevel (4096), 0 miter
// (8192); any other value is its own code.
int PenJoinCode(int lineJoin);

// The closed contours of the stroke of a path drawn with a pen of twice
// halfWidth: for a closed path its outer contour (running clockwise) and its
// inner contour (counter-clockwise); for an open path the outline of the
// stroke with its joins and its caps (line cap 0 round, 256 square, 512
// flat), running clockwise. miterAllowance is how far beyond halfWidth a
// miter may reach before it is cut. Each result is closed, with fresh
// bounds and the group key 1; results are appended.
void BuildPenStroke(EPath& path, double halfWidth, int joinCode, double miterAllowance, int lineCap,
                    EPathArray& results);

// The command: each selected live path with a pen wider than 40 units is
// erased and replaced by the outline of its stroke, filled with its pen
// colour and drawn with a thin pen; outlines whose bounds meet are welded,
// and a hole left inside an outline becomes one of its contours. The
// results are selected. One undo step; none when no path is converted.
// Returns the number of paths converted.
int ConvertPensToDoubleLines(SDoc& doc, DocView* view, CDC* dc);
