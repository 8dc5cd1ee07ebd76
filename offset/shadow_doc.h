// Shadows of the drawing: the shadow of the selection asked through the
// shadow dialog, and the passes of the shadow tool that clip a drop shadow
// by the objects or weld it with them.
#pragma once

#include <functional>

#include "document/doc.h"
#include "path/path_booleans.h"

class CDC;

// String ids of the shadows.
enum : UINT { IDS_UNDO_SHADOW = 2628, IDS_PROGRESS_WORKING = 2026, IDS_PROGRESS_BLOCK_SHADOW = 95001 };

// What the shadow of the selection asks of the user: the offset vector in
// document units, the pen colour of the pieces and the inside form. False
// when the user cancels.
class ShadowPrompt {
 public:
  virtual ~ShadowPrompt() = default;
  virtual bool Ask(CPoint& offset, COLORREF& colour, int& inside) = 0;
};

// The shadow pieces of a closed path moved by (dx, dy), appended to the
// list: the moved copy outside the path, or with inside the path outside its
// moved copy. 0 for an open path.
int BuildShadowPieces(EPath& path, int dx, int dy, EPathList& output, int inside);

// The shadow of the selected shapes, texts and group contents: asks the
// prompt (not when nothing can cast a shadow), builds the pieces, joins
// their ends and adds them on top of the drawing, selected, in the prompt's
// colour, as one undo step labelled "Ombrage". Cancel anywhere changes
// nothing. Returns the number of pieces added.
int ShadowSelection(SDoc& doc, DocView* view, CDC* dc, ShadowPrompt& prompt, OperationProgress* progress);

// The shadow tool's "DROP" pass over its lists: source outlines a, source
// holes b, shadow outlines c, shadow holes d. On 1 c holds the shadow minus
// the objects and d what shows through the holes; 0 on cancel.
int ClipShadowPieces(DocView* view, EPathList& a, EPathList& b, EPathList& c, EPathList& d,
                     OperationProgress* progress);
// The "DROP + FOND" pass: c receives the weld of the shadow outlines with the
// source outlines, d the welded holes; a and b stay. 0 when the weld fails.
int WeldShadowPieces(DocView* view, EPathList& a, EPathList& b, EPathList& c, EPathList& d,
                     OperationProgress* progress);

// The size of an image element in pixels (width, height); zero when unknown.
using ImagePixelSize = std::function<CSize(SElem&)>;

// The outline of an image's bounds as the block shadow welds it: a closed
// rectangle with a point at every pixel step along each side, the steps
// being at least one unit (the whole side when the pixel size is unknown).
EPath* ImageBoundsOutline(const CRect& bounds, CSize pixels);

// The block shadow: every source welded into the shadow outlines. When the
// sources are all paths, their weld is added to the shadows and that is all;
// otherwise each source gives its closed outlines (texts their letters,
// ellipses and circles their outline with their style, images their bounds
// through ImageBoundsOutline), the shadows are welded together and then
// each with every outline. The sources are not changed. 1 when the shadows
// hold the block shadow, 0 on failure or cancel (the shadows as they were).
int BuildBlockShadow(DocView* view, CDC* dc, SElemList& sources, EPathList& shadows, OperationProgress* progress,
                     const ImagePixelSize& imagePixels = {});
