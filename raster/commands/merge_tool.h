// Drawing the selected elements into the pixels of an image: the merge tool
// (a click on an image gives it the selection) and the command form that
// finds the image under the selection by itself.
#pragma once

#include "raster/tools/raster_tool.h"
#include "tools/tool.h"

class EBitmap;
class SDoc;

// Strings of the merge.
enum : UINT {
  kStrMergeWantsColour = 2681,  // offer to turn a low-depth image into 24 bits
  kStrMergeClickImage = 2682,   // no image takes the selection
};

class SToolMerge : public STool {
 public:
  SToolMerge();
  const char* GetName() const override { return "SToolMerge"; }
  // The image under the release point takes the selection.
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;

  // The topmost unselected live image that overlaps the selection takes it.
  void MergeSelection(SView* view);

  // Draws the selected live elements of the document into the image (one
  // undo step); false when the image could not be drawn on.
  static bool MergeInto(SDoc* doc, EBitmap* image);
};

// The one merge tool, registered under its id on first use.
SToolMerge& MergeTool();
