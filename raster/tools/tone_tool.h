// The tone-curve tool: a click on an image opens the curve editor on a copy
// of it (at most 500 pixels a side, the image's region outlines given as
// pixel polygons); when the user accepts, the curves' tables are applied to
// the whole image in one undoable step. A click beside every image opens the
// editor on a sample picture, where curves can be tried and kept in files
// without touching the drawing.
#pragma once

#include <functional>
#include <vector>

#include "raster/tools/tone_curves.h"
#include "tools/tool.h"

class EBitmap;

enum : int { kToolLut = 39 };

// Largest side of the picture the editor gets.
inline constexpr int kToneEditorLargestSide = 500;

// What the editor is opened on.
struct ToneEditRequest {
  // No image under the pointer: the editor shows its sample picture.
  bool sample = false;
  // The picture to preview (the image itself or its reduced copy); null for
  // an image that holds no picture.
  const RasterImage* picture = nullptr;
  // The image's region outlines as closed polygons in the picture's pixels,
  // y counted upward from its bottom edge; empty without a region.
  std::vector<std::vector<CPoint>> outlines;
};

// Runs the editor; true when the user accepted, with the accepted curves
// and tables in `accepted`.
using ToneEditor = std::function<bool(SView* view, const ToneEditRequest& request, ToneCurves& accepted)>;

class SToolLut : public STool {
 public:
  SToolLut() : STool(kToolLut) {}
  const char* GetName() const override { return "SToolLut"; }
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;

  // The program sets its editor window here.
  static void SetEditor(ToneEditor editor);

  // The request the editor gets for an image: the picture reduced when a
  // side exceeds 500 pixels (kept in `reduced`), the region outlines in its
  // pixels.
  static ToneEditRequest RequestFor(EBitmap& image, RasterImage& reduced);
};

// The one tone-curve tool, registered under its id on first use.
SToolLut& ToneTool();
