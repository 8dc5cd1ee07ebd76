// What the image-effect dialogs share about their previews: the reduced
// copy handed to them, fitting a picture into a preview frame, the private
// bottom-up copies, the zoom by mouse clicks, and the region outlines
// mapped onto the preview.
#pragma once

#include <vector>

#include "platform/gfx/raster_image.h"

namespace effects {

// Region outlines in pixels of the picture a dialog works on, rows counted
// from the picture's lower edge (row 0 at the bottom). One polygon each.
using Outlines = std::vector<std::vector<CPoint>>;

// The larger side the previews of the special-effects and colour dialogs
// work on, and the one of the paint-effect previews.
inline constexpr int kPreviewSide = 500;
inline constexpr int kPaintPreviewSide = 75;

// The reduction for a picture of w x h pixels: f = max(w / limit, h / limit);
// false (no reduction) when neither side exceeds the limit. Otherwise the
// copy's size is (w / f, h / f) truncated, and *exactW, *exactH (when given)
// receive w / f and h / f unrounded, which the outline mapping uses.
bool ReducedSize(int w, int h, int limit, CSize* size, double* exactW = nullptr, double* exactH = nullptr);

// A copy of the picture reduced as above (same depth, palette, storage
// order, resolution and byte order, resampled smoothly). False when the
// picture needs no reduction or holds no pixels; out is then left empty.
bool MakeReducedCopy(const RasterImage& image, int limit, RasterImage& out);

// The dialogs' private copy: the same pixels and palette, stored bottom-up.
// An unallocated picture gives an unallocated copy.
void CopyBottomUp(const RasterImage& image, RasterImage& out);

// Fits a picture of w x h pixels into a frame (left, top, right, bottom,
// client pixels, rows down): the wider side spans the frame, the other is
// scaled in integer arithmetic and centred (the halving in double,
// truncated), and is at least one pixel. The result is normalised; an empty
// frame or picture gives an empty rectangle.
CRect FitImageInFrame(const CRect& frame, int w, int h);

// Zoom of a preview by mouse clicks: level 0 whole picture, 1 twofold,
// 2 fourfold, about a centre pixel (rows counted from the bottom).
struct PreviewZoom {
  int level = 0;
  int cx = 0, cy = 0;

  // A left press at a client point: inside the preview at level 0 the
  // pressed pixel becomes the centre; the level goes up to at most 2.
  // True when the preview must be repainted (the level changed).
  bool LeftPress(CPoint p, const CRect& preview, int w, int h);
  // A right press inside the preview: one level down, not below 0.
  bool RightPress(CPoint p, const CRect& preview);
  // The part of the picture shown, in pixels, rows from the bottom; not
  // clamped to the picture, and at least one pixel either way.
  CRect SourceRect(int w, int h) const;
  void Reset() { level = cx = cy = 0; }
};

// The outlines mapped into the preview rectangle for the zoom shown (row 0
// of the picture at the preview's bottom edge), with each polygon's count.
// Empty when 2 points or fewer are met in all (no clipping then).
struct PreviewClip {
  std::vector<CPoint> points;
  std::vector<int> counts;
  bool empty() const { return points.empty(); }
};
PreviewClip MapOutlines(const Outlines& outlines, const CRect& preview, int w, int h, const PreviewZoom& zoom);

}  // namespace effects
