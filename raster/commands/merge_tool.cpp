/*
 * Paints selected elements into the pixels of an image. The click and the command each search the
 * document from the top element down for a target, pass it to MergeInto and then repaint it.
 * MergeInto lists the elements to draw, saves the image for undo and lets them draw through a
 * device context made on the bitmap, with the global PrintingInProgress raised meanwhile.
 */
#include "raster/commands/merge_tool.h"

#include "document/doc.h"
#include "elements/display_settings.h"
#include "elements/shapes/dimension.h"
#include "elements/shapes/superpath.h"
#include "geometry/scalcul.h"
#include "platform/message.h"
#include "raster/bitmap.h"
#include "raster/picture.h"
#include "raster/tools/raster_tool.h"
#include "view/view.h"

namespace {

bool IsLiveImage(SElem* e) { return e && !e->m_erased && e->IsBitmap(); }

// The elements that draw themselves into the image, in document order.
SElemList CollectDrawn(SDoc* doc, EBitmap* image) {
  SElemList drawn;
  for (SElem* e : doc->m_elements) {
    if (!e || e->m_erased || !e->IsSelected()) continue;
    // A compound element is replaced by its text and path parts, whichever of them exist; the
    // pointers are borrowed from it.
    if (e->IsSuperPath()) {
      auto* compound = static_cast<CSuperPath*>(e);
      if (compound->m_fittedText) drawn.push_back(compound->m_fittedText);
      if (compound->m_pathPart) drawn.push_back(compound->m_pathPart);
    } else if (e->IsPicture() && static_cast<EPicture*>(e)->GetKind() == 0) {
      // A picture of kind 0 is split into its children. Other kinds fall through to the last
      // branch and draw as one element.
      static_cast<EPicture*>(e)->CollectChildren(drawn, TRUE);
    } else if (e->IsDimensionLines()) {
      // The paths stay owned by the dimension element.
      static_cast<CLignesCotes*>(e)->ToPaths(&drawn);
    } else if (e != image) {
      // The target may itself be selected; it is left out so that it is not drawn onto itself.
      drawn.push_back(e);
    }
  }
  return drawn;
}

}  // namespace

SToolMerge::SToolMerge() : STool(kToolMerge) {}

SToolMerge& MergeTool() {
  static SToolMerge tool;
  return tool;
}

bool SToolMerge::MergeInto(SDoc* doc, EBitmap* image) {
  if (!doc || !image || !image->m_pImage) return false;
  RasterImage& pixels = image->m_pImage->m_bitmap;
  // Answering No keeps the low depth and the merge goes on with it.
  if (pixels.IsAllocated() && pixels.BitsPerPixel() < 16 &&
      AfxMessageBox(kStrMergeWantsColour, MB_YESNO | MB_ICONQUESTION) == IDYES)
    image->SetColorResolution(24, 4);
  rastertool::OrientationGuard guard(image);
  const SElemList drawn = CollectDrawn(doc, image);

  // The pixels are drawn over below, so the undo copy has to be taken first.
  if (g_nbImageUndo > 0) doc->SaveElementForUndo(image, false, kStrUndoImageChange, true);
  doc->SetModified(TRUE);

  CRect target;
  image->GetBounds(&target, FALSE);
  // The earlier value is put back afterwards instead of false, so a merge started while the flag
  // was already set leaves it set.
  const bool savedFlag = PrintingInProgress;
  PrintingInProgress = true;
  std::unique_ptr<CImageDC> dc = pixels.IsAllocated() ? pixels.CreateDC() : nullptr;
  if (dc) {
    for (SElem* e : drawn) {
      // Children and parts were added without a check of their own, so erased ones are dropped
      // here, and templates with them.
      if (!e || e->m_erased || e->IsTemplate()) continue;
      CRect b;
      e->GetBounds(&b, FALSE);
      if (!SCalcul::RectsOverlapRaw(b.left, b.top, b.right, b.bottom, target.left, target.top, target.right,
                                    target.bottom))
        continue;
      SRenderRecord rec;
      rec.first = 1;
      rec.bitmap = &pixels;
      rec.dc = dc.get();
      rec.left = target.left;
      rec.top = ElemBottom(target);
      rec.right = target.right;
      rec.bottom = ElemTop(target);
      // Document units map onto the image's own pixels, whatever its resolution.
      rec.fit = 1;
      e->DrawInBitmapDC(rec);
    }
    dc->Release();
  }
  PrintingInProgress = savedFlag;
  // Release() leaves the smart pointer filled, so the result tells whether a context could be
  // made, even if no element overlapped the image.
  return dc != nullptr;
}

void SToolMerge::MergeSelection(SView* view) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc) return;
  rastertool::WaitCursor wait;
  CRect selection = doc->GetSelectionBounds(true, 0, false);
  selection.NormalizeRect();
  EBitmap* image = nullptr;
  // Nothing selected: an empty rectangle overlaps nothing.
  for (auto it = doc->m_elements.rbegin(); doc->HasSelection() && it != doc->m_elements.rend() && !image; ++it) {
    SElem* e = *it;
    // Selected images are sources of the merge here, so they cannot be its target. The first match
    // from the top ends the loop through its condition.
    if (!IsLiveImage(e) || e->IsSelected()) continue;
    CRect b;
    e->GetBounds(&b, FALSE);
    b.NormalizeRect();
    if (SCalcul::RectsOverlap(b, selection)) image = static_cast<EBitmap*>(e);
  }
  if (!image) {
    AfxMessageBox(kStrMergeClickImage, MB_OK);
    return;
  }
  MergeInto(doc, image);
  // Shown at once rather than at the next repaint.
  rastertool::RepaintElement(view, image);
}

void SToolMerge::OnLButtonUp(SView* view, CDC*, UINT, int x, int y) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc) return;
  rastertool::WaitCursor wait;
  EBitmap* image = nullptr;
  // Unlike in MergeSelection, a selected image can be hit and become the target; CollectDrawn then
  // keeps it out of the sources.
  for (auto it = doc->m_elements.rbegin(); it != doc->m_elements.rend() && !image; ++it)
    if (IsLiveImage(*it) && (*it)->HitTest(view, x, y, 0)) image = static_cast<EBitmap*>(*it);
  if (!image) {
    AfxMessageBox(kStrMergeClickImage, MB_OK);
    return;
  }
  MergeInto(doc, image);
  // Shown at once rather than at the next repaint.
  rastertool::RepaintElement(view, image);
}
