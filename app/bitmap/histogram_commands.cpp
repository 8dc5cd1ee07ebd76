/*
 * Runs three commands over the selected images of a drawing: combining them with a mask,
 * calibrating their histograms and showing those histograms. Declaration gives the command numbers
 * to the router; installation binds handlers to one child window and enables them while the
 * drawing has a selected bitmap. A handler looks the drawing up again and walks its elements,
 * working on the live selected images that hold pixels. The two that change pixels ask first
 * through a modal dialog, save undo before the change and repaint afterwards.
 */
#include "app/bitmap/histogram_commands.h"

#include <QApplication>
#include <vector>

#include "app/shell/child_drawing.h"
#include "app/shell/child_frame.h"
#include "app/shell/command_router.h"
#include "app/shell/dialogs_kit_qt.h"
#include "app/bitmap/histogram_dialogs.h"
#include "app/shell/texts.h"
#include "document/doc.h"
#include "platform/message.h"
#include "raster/bitmap.h"
#include "raster/dialogs/effect_preview.h"
#include "raster/dialogs/histogram.h"
#include "raster/dialogs/mask_effect.h"
#include "raster/tools/raster_tool.h"
#include "view/view_widget.h"
#include "app/shell/qtext.h"

namespace pavrino::app {

namespace {

constexpr UINT kStrUndoFilter = 2567;
constexpr UINT kStrSelectImagesOnly = 2579;
constexpr UINT kStrCalibrationCaption = 2580;
constexpr UINT kStrBreakGroupFirst = 2515;
constexpr int kHistogramSide = 75;

// The cast is unchecked, so callers test IsLiveSelectedImage first; an image element can still
// lack pixels.
bool HasPicture(SElem* e) {
  auto* b = static_cast<EBitmap*>(e);
  return b->m_pImage && b->m_pImage->m_bitmap.IsAllocated();
}

bool AnyImageSelected(CChildFrame* child) {
  SDoc* d = DrawingOf(child);
  return d && d->GetSelectedBitmap();
}

void MaskFilter(CChildFrame* child) {
  SDoc* doc = DrawingOf(child);
  SViewWidget* w = child->DrawingView();
  if (!doc || !w) return;
  // The rest of the selection stands aside while the images are filtered.
  std::vector<SElem*> aside;
  // Other elements are only deselected, and remembered in aside, so that the bounds, the undo step
  // and the loop below see images alone.
  for (SElem* e : doc->m_elements)
    if (e->IsSelected() && !e->m_erased && !e->IsBitmap()) {
      e->Select(FALSE);
      aside.push_back(e);
    }
  const CRect bounds = doc->GetSelectionBounds(false, 0, false);
  if (bounds.IsRectEmpty()) {
    AfxMessageBox(kStrSelectImagesOnly, MB_OK);
  } else {
    CDlgMaskEffect dlg(QApplication::activeWindow());
    if (dlg.exec() == QDialog::Accepted) {
      // Saved before the loop, while the pixels are still unchanged; a cancelled dialog does not
      // get here and leaves no undo step.
      doc->SaveSelectionForUndo(false, kStrUndoFilter, true);
      doc->SetModified(TRUE);
      {
        rastertool::WaitCursor wait;
        for (SElem* e : doc->m_elements) {
          if (!IsLiveSelectedImage(e) || !HasPicture(e)) continue;
          auto* image = static_cast<EBitmap*>(e);
          rastertool::OrientationGuard guard(image);
          if (image->m_pImage->m_bitmap.BitsPerPixel() < 24) image->SetColorResolution(24, 4);
          RasterImage& picture = image->m_pImage->m_bitmap;
          RasterImage work;
          if (!work.Create(picture.Width(), picture.Height(), 24)) continue;
          // The mask takes the picture's view perspective so that the two agree on orientation
          // when combined.
          work.ChangeViewPerspective(picture.ViewPerspective());
          // BuildMask also computes the flags, so CombineFlags must be read after it.
          dlg.BuildMask(work);
          mask::Combine(picture, work, dlg.CombineFlags());
        }
        // An accepted dialog keeps its loaded mask for the loop above; it is freed once the last
        // image is done.
        dlg.ReleaseCustomMask();
      }
      CRect r = doc->GetSelectionBounds(false, 0, true);
      CRect dev = w->View().DocToDevRect(r.left, r.top, r.right, r.bottom);
      dev.NormalizeRect();
      w->View().InvalidateArea(&dev, TRUE);
    }
  }
  // Reached after a cancel or an empty selection as well, so the user's selection comes back
  // whole.
  for (SElem* e : aside) e->Select(TRUE);
}

void HistogramCalibration(CChildFrame* child) {
  SDoc* doc = DrawingOf(child);
  SViewWidget* w = child->DrawingView();
  if (!doc || !w) return;
  SDlgGetReal ask(QText(kStrCalibrationCaption), 50, QApplication::activeWindow());
  if (ask.exec() != QDialog::Accepted) return;
  const int strength = histogram::StrengthFromPercent(ask.GetValue());
  doc->SetModified(TRUE);
  CRect repaint(0, 0, 0, 0);
  bool groupTold = false;
  {
    rastertool::WaitCursor wait;
    for (SElem* e : doc->m_elements) {
      if (IsLiveSelectedImage(e)) {
        auto* image = static_cast<EBitmap*>(e);
        CRect b;
        image->GetBounds(&b, 0);
        repaint = repaint.IsRectNull() ? b : (repaint | b);
        if (!HasPicture(e)) continue;
        doc->SaveElementForUndo(image, false, kStrUndoImageChange, true);
        histogram::Calibrate(image->m_pImage->m_bitmap, strength);
      } else if (!e->m_erased && e->IsSelected() && e->IsPicture() && !groupTold) {
        // groupTold limits the message to once per command, however many selected elements of this
        // kind are met.
        AfxMessageBox(kStrBreakGroupFirst, MB_OK);
        groupTold = true;
      }
    }
  }
  if (!repaint.IsRectNull()) doc->InvalidateDocRect(&w->View(), repaint.left, repaint.top, repaint.right, repaint.bottom);
}

void ShowHistogram(CChildFrame* child) {
  SDoc* doc = DrawingOf(child);
  if (!doc) return;
  CDlgHistogramme dlg(QApplication::activeWindow());
  bool groupTold = false;
  for (SElem* e : doc->m_elements) {
    if (IsLiveSelectedImage(e)) {
      if (!HasPicture(e)) continue;
      const RasterImage& picture = static_cast<EBitmap*>(e)->m_pImage->m_bitmap;
      RasterImage reduced;
      // A 75 by 60 picture goes in as it is, a 76 by 60 one through a reduced copy, so its counts
      // are those of the copy; a failed reduction leaves the image out.
      if (picture.Width() <= kHistogramSide && picture.Height() <= kHistogramSide)
        dlg.AddImage(picture);
      else if (effects::MakeReducedCopy(picture, kHistogramSide, reduced))
        dlg.AddImage(reduced);
    } else if (!e->m_erased && e->IsSelected() && e->IsPicture() && !groupTold) {
      AfxMessageBox(kStrBreakGroupFirst, MB_OK);
      groupTold = true;
    }
  }
  // Opens even when no image was added; the dialog then shows zeros.
  dlg.exec();
}

}  // namespace

void DeclareHistogramCommands() {
  for (unsigned id : {kCmdMaskFilter, kCmdHistogramCalibration, kCmdShowHistogram}) Router().Declare(id);
}

void InstallHistogramCommands(CChildFrame* child) {
  // The handlers keep child as a plain pointer, so it must outlive them.
  if (!DrawingOf(child)) return;
  child->OnCommand(kCmdMaskFilter, [child] { MaskFilter(child); });
  child->OnCommand(kCmdHistogramCalibration, [child] { HistogramCalibration(child); });
  child->OnCommand(kCmdShowHistogram, [child] { ShowHistogram(child); });
  for (unsigned id : {kCmdMaskFilter, kCmdHistogramCalibration, kCmdShowHistogram})
    child->OnUpdate(id, [child](CmdUI& ui) { ui.Enable(AnyImageSelected(child)); });
}

}  // namespace pavrino::app
