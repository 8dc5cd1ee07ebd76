// Contours of a path at a distance: the sequence the document's contour and
// wide-pen conversions run on the engine (load, start at the top vertex,
// offset outside and inside, split at self-crossings, build result paths).
#pragma once

#include "offset/double_chemin.h"

class EPath;

struct ContourOptions {
  int joinStyle = 1;            // 2: round joins where the source turns between nodes
  double miterAllowance = -1;   // below 0: twice the distance
  int bezierRound = 0;          // round joins as cubic curves instead of arcs
  bool trimCorners = true;      // cut sharp corners back before the inner contour
  int mode = 0;                 // handed to the result builder
};

// Appends the contours of a closed path (outer ones first) to results; an
// open path gets its offset polylines on both sides. Every result is a
// closed (or for open paths, open) EPath with fresh bounds, deselected.
void BuildPathContours(EPath& path, double distance, bool outer, bool inner, const ContourOptions& options,
                       EPathArray& results);

// The outer (side 0) or inner (side 1) contour of a loaded outline, split and
// built into result paths. With lastUse the source's vertices go as soon as
// the offset is taken (the caller has no more use for them).
void OffsetLoadedOutline(DoubleChemin& source, int side, int distance, const ContourOptions& options,
                         EPathArray& results, bool lastUse = false);
