// Contours of the document's paths for engraving and the contour commands:
// one element's outline grown and/or shrunk at a distance, the live paths of
// a list replaced by their contours, and the pocket of an outline cleared
// by successive inner contours, with areas left out by exclusion paths.
#pragma once

#include <memory>
#include <vector>

#include "elements/elem.h"
#include "offset/double_chemin.h"
#include "platform/types.h"

class SDoc;
class SElem;
class EPath;

namespace fonts {

// The mark contour paths carry.
inline constexpr int kContourWorkMark = 1;
// A difference piece the pocket owns, deleted after use.
inline constexpr int kOwnedPiece = -100;

// The contour of one path element: outside, inside or both (outside first)
// for a closed path, both offset polylines for an open one. Every path of
// result, also those that were there before, gets fresh bounds, is
// deselected and carries the work mark 1. Nothing for other elements and
// for paths of fewer than 3 nodes.
void ContourElement(SDoc& doc, int mode, double distance, int outside, int inside, int trimCorners, SElem* element,
                    EPathArray& result);

// The live paths of the list are erased and their contours (outside for an
// outline running clockwise, inside otherwise) added to the document,
// selected. The number of contours added.
int ContourListPaths(SDoc& doc, SElemList& list, double distance);

// What the pocket shows while it runs; Step answers false when the user
// cancelled.
class PocketProgress {
 public:
  virtual ~PocketProgress() = default;
  virtual void Begin(int upper) = 0;
  virtual bool Step() = 0;
  virtual void End() = 0;
};

// The pieces of path that remain after the exclusion paths from index first
// on are taken out of it, appended (copies) to result. Exclusions that met
// the path leave the list.
void SubtractExclusions(EPathArray& exclusions, EPath* path, EPathArray& result, int first);

// Clears the inside of the outlines of work by inner contours step apart,
// each with the exclusions taken out, added to the document as engraving
// paths of the depth and pen colour. Stops when nothing is left or the user
// cancels; the contours added stay. work is consumed.
void EngravePocket(SDoc& doc, PocketProgress* progress, EPathArray& work, EPathArray& exclusions, double step,
                   SEngraveDepth depth, COLORREF colour);

}  // namespace fonts
