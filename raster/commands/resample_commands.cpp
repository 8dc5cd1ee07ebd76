/*
 * Changes the pixel grid of selected images by a factor, in place or through copies. The factor is
 * held at 1 or more, and exactly 1 means there is nothing to do. The loops run over a snapshot of
 * the element list, and the flag named first makes the opening save or insertion start an undo
 * step that the later ones join. The two copy commands differ just in the flags they give
 * AddCopies.
 */
#include "raster/commands/resample_commands.h"

#include <cmath>
#include <vector>

#include "document/doc.h"
#include "platform/message.h"
#include "raster/bitmap.h"
#include "raster/tools/raster_tool.h"
#include "view/view.h"

namespace resample {

namespace {

bool IsSelectedLiveImage(SElem* e) { return e && !e->m_erased && e->IsBitmap() && e->IsSelected(); }
bool IsSelectedLiveGroup(SElem* e) { return e && !e->m_erased && e->IsPicture() && e->IsSelected(); }

// The elements as they are when the command starts: the copies it adds are
// never visited.
std::vector<SElem*> Snapshot(SDoc* doc) { return std::vector<SElem*>(doc->m_elements.begin(), doc->m_elements.end()); }

// The finite test is needed because NaN is not less than 1. So 0.5, NaN and infinity all give 1.0,
// on which the commands stop.
double AtLeastOne(double factor) { return (factor < 1 || !std::isfinite(factor)) ? 1.0 : factor; }

// The copies of both copy commands: one undo step for them all.
int AddCopies(SDoc* doc, SView* view, double factor, bool reduce, bool hideSources) {
  factor = AtLeastOne(factor);
  if (!doc || doc->m_elements.empty() || factor == 1.0) return 0;
  bool first = true, groupShown = false;
  int added = 0;
  for (SElem* e : Snapshot(doc)) {
    if (IsSelectedLiveImage(e)) {
      auto* image = static_cast<EBitmap*>(e);
      const RasterImage& img = image->m_pImage->m_bitmap;
      if (reduce) {
        // Sides are cut to whole pixels before the test: 5 pixels reduced by 3 leave 1 and the
        // image is skipped, while 5 by 2.5 leave 2 and it is kept.
        if (std::trunc(img.Width() / factor) < 2 || std::trunc(img.Height() / factor) < 2) continue;
      } else if (img.Width() * factor < 2 || img.Height() * factor < 2) {
        continue;
      }
      rastertool::WaitCursor wait;
      // TRUE asks for a new image and leaves the source's pixels alone; InterpolateInPlace passes
      // FALSE to change the image itself.
      EBitmap* copy = reduce ? image->ReduceResolution(TRUE, factor) : image->Resample(TRUE, factor);
      if (hideSources) {
        // Hidden in the command's own step, so that undo shows it again.
        doc->SaveElementForUndo(image, true, kStrUndoInsert, first);
        if (!image->m_erased) image->m_erased = 1;
        // The hiding has opened the step, so AddElement below receives false and joins it.
        first = false;
      }
      if (!copy) continue;
      // Copies that replace their sources take over the selection, so a following reduction works
      // on them.
      copy->Select(hideSources ? TRUE : FALSE);
      doc->AddElement(copy, first);
      first = false;
      ++added;
      rastertool::InvalidateElement(doc, view, copy);
    } else if (!groupShown && IsSelectedLiveGroup(e)) {
      AfxMessageBox(kStrGroupRefused, MB_OK);
      groupShown = true;
    }
  }
  // Selection and erased flags were set directly on elements, so the document's record of selected
  // kinds is brought up to date.
  if (hideSources) doc->RecomputeSelectionKinds(doc->m_elements);
  return added;
}

}  // namespace

bool AskFactor(SView* view, SDoc* doc, double* factor) {
  if (!doc || doc->m_elements.empty() || !factor) return false;
  const auto& ask = rastertool::GetHooks().askReal;
  double value = 2.0;
  // With no prompt installed or on Cancel, the caller's factor is left untouched.
  if (!ask || !ask(view, kStrResampleCaption, 2.0, &value)) return false;
  *factor = AtLeastOne(value);
  return true;
}

int InterpolateInPlace(SDoc* doc, SView* view, double factor) {
  factor = AtLeastOne(factor);
  if (!doc || factor == 1.0) return 0;
  if (view) view->RemoveTracker();
  bool first = true;
  int changed = 0;
  for (SElem* e : Snapshot(doc)) {
    if (!IsSelectedLiveImage(e)) continue;
    auto* image = static_cast<EBitmap*>(e);
    const RasterImage& img = image->m_pImage->m_bitmap;
    if (!img.IsAllocated()) continue;
    // img is a reference, so after Resample it shows the new size, and comparing it with these
    // values reveals a failure. A side of 101 by 1.5 is expected to become 151.
    const double w = std::trunc(img.Width() * factor), h = std::trunc(img.Height() * factor);
    // The copy kept for undo is taken before the pixels change.
    doc->SaveElementForUndo(image, false, kStrUndoResample, first);
    first = false;
    image->Resample(FALSE, factor);
    // A resize that failed leaves the picture and its rectangle as they were.
    if (img.Width() != static_cast<int>(w) || img.Height() != static_cast<int>(h)) continue;
    image->RecalcBounds(1);
    image->m_pImage->m_pixelSize = CSize(img.Width(), img.Height());
    ++changed;
    rastertool::InvalidateElement(doc, view, image);
  }
  // first turns false with the first undo save, so the mark follows the undo step and not the
  // count of successful resizes.
  if (!first) doc->SetModified(TRUE);
  if (view) view->RebuildTracker();
  return changed;
}

int AddEnlargedCopies(SDoc* doc, SView* view, double factor) { return AddCopies(doc, view, factor, false, false); }

int ReduceImageResolution(SDoc* doc, SView* view, double factor, bool hideSources) {
  return AddCopies(doc, view, factor, true, hideSources);
}

}  // namespace resample
