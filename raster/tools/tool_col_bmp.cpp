/*
 * Replaces the clicked colour in a picture by the current brush colour. The press finds the
 * picture and raises a low colour depth; ReplaceAt then records the undo copy and either scans
 * every pixel against the tolerance or flood-fills from the clicked pixel. The document is marked
 * modified only when a pixel changed.
 */
#include "raster/tools/tool_col_bmp.h"

#include <memory>

#include "color/pen_defaults.h"
#include "document/doc.h"
#include "platform/strings.h"
#include "raster/bitmap.h"
#include "raster/tools/raster_tool.h"
#include "view/view.h"

namespace {
constexpr UINT kStrWorking = 2026;  // caption of the progress window
}

SToolColBmp::SToolColBmp() : STool(kToolColorReplace) {}

SToolColBmp& ColorReplaceTool() {
  EnsureRasterToolsRegistered();
  return *static_cast<SToolColBmp*>(FindTool(kToolColorReplace));
}

void SToolColBmp::SetMode(const CString& name, double tolerance) {
  m_tolerance = tolerance;
  CString all = LoadStringId(kStrModeAll);
  all.MakeUpper();
  m_mode = name == all ? 0 : 1;
}

void SToolColBmp::OnLButtonDown(SView* view, CDC* /*dc*/, UINT /*flags*/, int x, int y) {
  EBitmap* image = rastertool::FindTopmostImage(view, x, y);
  if (!image || !image->m_pImage->m_bitmap.IsAllocated()) return;
  rastertool::OrientationGuard guard(image);
  // Raised to 24 bits before the replacement, so that the brush colour can be stored as it is and
  // not as a nearby palette entry.
  if (image->m_pImage->m_bitmap.BitsPerPixel() < 16) image->SetColorResolution(24, 4);
  ReplaceAt(view, image, rastertool::ClientToPixel(view, image, x, y));
}

bool SToolColBmp::ReplaceAt(SView* view, EBitmap* image, CPoint pixel) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  RasterImage& img = image->m_pImage->m_bitmap;
  const COLORREF clicked = img.GetPixelColor(pixel.x, pixel.y);
  // The top byte is masked off so that the comparison sees only the red, green and blue parts.
  const COLORREF brush = CurrentBrush.lbColor & 0x00FFFFFF;
  // Checked before the undo record, so a click outside the pixels or on the brush colour adds no
  // empty step.
  if (clicked == CLR_INVALID || clicked == brush) return false;
  rastertool::RecordImageChange(doc, image);
  bool changed = false;
  if (m_mode == 0) {
    std::unique_ptr<CProgressSink> progress;
    if (rastertool::GetHooks().progress) progress = rastertool::GetHooks().progress(view, kStrWorking);
    if (progress) progress->SetRange(0, img.Width());
    bool cancelled = false;
    for (int column = 0; column < img.Width() && !cancelled; ++column) {
      if (progress) {
        progress->StepIt();
        // Cancelling only stops the scan: columns already painted stay, and the result still
        // reports them as a change.
        if (progress->PollCancel()) break;
      }
      for (int row = 0; row < img.Height(); ++row) {
        if (progress && progress->PollCancel()) {
          cancelled = true;
          break;
        }
        const COLORREF c = img.GetPixelColor(column, row);
        // The equality test makes an exact match count whatever the tolerance.
        if (c == clicked || EBitmap::ColorWithinTolerance(c, clicked, m_tolerance)) {
          img.SetPixelColor(column, row, brush);
          changed = true;
        }
      }
    }
  } else {
    changed = image->FloodFillImage(pixel.x, pixel.y, clicked, brush) != 0;
  }
  if (changed && doc) {
    rastertool::InvalidateElement(doc, view, image);
    doc->SetModified(TRUE);
  }
  return changed;
}
