#pragma once
// Raster output shared by the ellipse and the circle: the one-colour
// silhouette of the shadow and the catalogue, and the colour drawing into an
// image of the image export and the thumbnails.

#include <functional>
#include <vector>

#include "elements/shape.h"

class RasterImage;

namespace shapes {

// The outline of a shape in device pixels of a view (rectangle and points
// given), or in document units (no view).
using OutlineMaker = std::function<void(const CRect& deviceRect, CPoint s, CPoint e, std::vector<CPoint>& out,
                                        bool device)>;

// One-colour silhouette: the base creates the black 24-bit raster of the
// bitmap rectangle, the outline is filled (or stroked) in the colour with a
// 4-pixel pen.
BOOL RenderOvalSilhouette(EShape* shape, CPoint start, CPoint end, const OutlineMaker& outline,
                          RasterImage* bitmap, COLORREF color, int left, int top, int right, int bottom,
                          int bmpLeft, int bmpTop, int bmpRight, int bmpBottom, int mx, int my, BOOL filter,
                          ElemView* view);

// Colour drawing into an image.  outline: the outline in document units at
// resolution 100.  requireSelectedBrush: the polygon is filled only when the
// brush was selected (the ellipse); maskWiden: pixels added to the pen of
// the smoothing mask.
BOOL DrawOvalInBitmap(EShape* shape, const SRenderRecord& record, const std::vector<CPoint>& outline,
                      bool requireSelectedBrush, int maskWiden);

}  // namespace shapes
