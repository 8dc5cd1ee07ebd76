/*
 * Opens an injected tone-curve editor on the image under a click and writes the accepted curves
 * into the whole bitmap. The release handler finds the image, has a request built with a
 * size-limited preview and the region outlines in preview pixels, and then runs the editor
 * callback. The curves are applied to a full-size copy, which replaces the bitmap only when it
 * differs and only after the undo record is made.
 */
#include "raster/tools/tone_tool.h"

#include <algorithm>
#include <cmath>

#include "document/doc.h"
#include "path/path.h"
#include "platform/imaging/raster_ops.h"
#include "raster/bitmap.h"
#include "raster/picture.h"
#include "raster/tools/raster_tool.h"
#include "view/view.h"

namespace {

// A function-local static is constructed on first use, so SetEditor works even when it is called
// from another file's static initialisation.
ToneEditor& Editor() {
  static ToneEditor editor;
  return editor;
}

}  // namespace

SToolLut& ToneTool() {
  static SToolLut tool;
  return tool;
}

void SToolLut::SetEditor(ToneEditor editor) { Editor() = std::move(editor); }

// The returned request borrows its picture: it points either into image or at reduced, so both
// must outlive it.
ToneEditRequest SToolLut::RequestFor(EBitmap& image, RasterImage& reduced) {
  ToneEditRequest request;
  reduced.Free();
  if (!image.m_pImage || !image.m_pImage->m_bitmap.IsAllocated()) return request;
  const RasterImage& pixels = image.m_pImage->m_bitmap;
  const int w = pixels.Width(), h = pixels.Height();
  // The larger ratio wins so that both sides fit: 2000 by 1000 gives max(4, 2) = 4 and a preview
  // of 500 by 250.
  const double s = std::max(w / static_cast<double>(kToneEditorLargestSide), h / static_cast<double>(kToneEditorLargestSide));
  const bool large = w > kToneEditorLargestSide || h > kToneEditorLargestSide;
  double W = w, H = h;
  if (large) {
    reduced = pixels;
    // The floor of 1 matters for extreme shapes: 4000 by 4 gives s = 8, and 4 / 8 truncates to 0.
    const int rw = std::max(1, static_cast<int>(std::trunc(w / s)));
    const int rh = std::max(1, static_cast<int>(std::trunc(h / s)));
    if (!imaging::Resize(reduced, rw, rh, true)) reduced.Free();
    W = w / s;
    H = h / s;
    request.picture = reduced.IsAllocated() ? &reduced : nullptr;
  } else {
    request.picture = &pixels;
  }
  if (image.m_hasClipMask && image.m_pClipMask) {
    CRect b;
    image.GetBounds(&b, FALSE);
    const double L = ElemLeft(b), B = ElemBottom(b), R = ElemRight(b), T = ElemTop(b);
    SElemList copies;
    image.m_pClipMask->CollectCopies(copies, FALSE);
    for (SElem* copy : copies) {
      auto* path = dynamic_cast<EPath*>(copy);
      // Bounds without width or height would divide by zero below. The copy is still deleted in
      // that case.
      if (path && R != L && T != B) {
        if (!path->m_closed) path->CloseNodes();
        std::vector<CPoint> polygon;
        polygon.reserve(path->m_points.size());
        // The left edge maps to 0 and the right edge to W: with L = 100, R = 300 and W = 500, x =
        // 150 becomes 125.
        for (const CPoint& p : path->m_points)
          polygon.emplace_back(static_cast<int>(std::trunc((p.x - L) / (R - L) * W)),
                               static_cast<int>(std::trunc((p.y - B) / (T - B) * H)));
        request.outlines.push_back(std::move(polygon));
      }
      delete copy;
    }
  }
  return request;
}

void SToolLut::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonUp(view, dc, flags, x, y);
  if (!view || !Editor()) return;
  // The first image from the top; groups lying over it do not stop the tool.
  EBitmap* image = rastertool::FindFirstImageFromTop(view, x, y, false);
  ToneCurves accepted;
  if (!image) {
    // Curves tried on the sample picture change nothing in the drawing.
    ToneEditRequest request;
    request.sample = true;
    Editor()(view, request, accepted);
    return;
  }
  RasterImage reduced;
  const ToneEditRequest request = RequestFor(*image, reduced);
  if (!Editor()(view, request, accepted)) return;
  if (!image->m_pImage) return;
  rastertool::OrientationGuard keepRows(image);
  RasterImage changed = image->m_pImage->m_bitmap;
  if (changed.IsAllocated()) {
    // Curves that change no colour of this picture (the editor closed as it
    // opened, or a curve of an ink the picture holds none of) leave the
    // drawing as it was: no undo step that undoes nothing.
    accepted.ApplyTables(changed);
    if (changed == image->m_pImage->m_bitmap) return;
  }
  // Recorded while the image still holds its old pixels; after the move below, undo would keep the
  // changed ones.
  rastertool::RecordImageChange(view->GetDocument(), image, kStrUndoImageChange);
  if (image->m_pImage && changed.IsAllocated()) image->m_pImage->m_bitmap = std::move(changed);
  keepRows.Restore();
  rastertool::InvalidateElement(view->GetDocument(), view, image);
}
