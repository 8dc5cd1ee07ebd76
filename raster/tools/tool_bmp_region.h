// The region tool: cuts rectangular, oval and circular pieces out of a
// picture as new pictures, gives a picture a region made of the selected
// closed outlines (or cuts a new picture along them), and gives a picture's
// region back to the drawing as ordinary outlines.
#pragma once

#include <functional>
#include <vector>

#include "raster/tools/raster_tool.h"
#include "tools/tool.h"

class EBitmap;
class EPath;
class EPicture;
class SDoc;

// Strings of the region tool.
enum : UINT {
  kStrRegionTitle = 2417,         // title of a picture cut out by the tool
  kStrIncludeRegion = 2536,       // Yes: the outlines become holes, No: cut along them
  kStrSelectImage = 2557,         // status prompt of the click modes
  kStrNoRegionCreated = 2558,     // the outlines do not touch the picture
  kStrUndoEraseRegion = 2664,     // undo label of an erased region
  kStrIdlePrompt = 57345,         // the frame's idle prompt
};

class SToolBmpRegion : public STool {
 public:
  enum Mode { kRectangle = 0, kOval = 1, kCircle = 2, kCustom = 3, kErase = 4 };

  // The two settings a cut copies from the clicked picture.
  struct CopySettings {
    bool ruler = false;    // its magic-ruler scale and unit
    bool comment = false;  // its comment sound file
  };

  SToolBmpRegion();
  ~SToolBmpRegion() override;

  const char* GetName() const override { return "SToolBmpRegion"; }
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) override;

  // Discards a region under construction and the target, then sets the mode
  // (0 to 4; anything else gives 0) and shows the mode's prompt.
  void SetMode(int mode);
  int GetMode() const { return m_mode; }

  // Where the tool reads the copy settings (none: nothing is copied).
  void SetCopySettingsSource(std::function<CopySettings()> source) { m_copySettings = std::move(source); }

  // ---- the pieces of the work, usable without the mouse ----

  // The closed outlines of the selected live elements other than pictures,
  // as a new region group (kind 0) of one polygon per contour, or null when
  // the selection holds no closed outline.
  static EPicture* BuildRegionFromSelection(SView* view, SDoc* doc);

  // A new picture holding the pixels of source under the document rectangle
  // (normalised and kept within the picture), placed on that rectangle and
  // titled "Region"; null when the rectangle misses the picture or the copy
  // fails.
  static EBitmap* CutRectangle(EBitmap* source, CRect docRect, const CopySettings& settings);

  // Puts a copy of every outline of region into the picture's region, the
  // picture's border outline first when it had none, so that the outlines
  // make holes.  False (nothing changed) when the outlines miss the picture.
  static bool InsertIntoRegion(EBitmap* image, EPicture* region);

  // Gives the picture's region outlines back to the document (one step with
  // the picture's undo copy, whatever the image-undo setting) and removes the
  // region.  The number of outlines given back.
  static int EraseRegion(SDoc* doc, EBitmap* image);

  // One closed polygon per contour of the outline, in the region's form
  // (one move then lines, ends joined).  Empty for an open outline.
  static std::vector<EPath*> SplitIntoPolygons(SElem* outline);

  // The client point constrained to a square about the down point.
  static CPoint ConstrainToSquare(CPoint down, CPoint p);

 private:
  void DrawRubberBand(SView* view, CDC* dc, CPoint from, CPoint to);
  bool Squares(UINT flags) const;
  void DiscardRegion();
  void Prompt(UINT id) const;

  EBitmap* m_target = nullptr;
  EPicture* m_region = nullptr;  // under construction during one click of mode 3
  int m_mode = kRectangle;
  std::function<CopySettings()> m_copySettings;
};

// The region tool, created (and registered) on first use.
SToolBmpRegion& BmpRegionTool();
