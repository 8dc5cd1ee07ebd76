#include "raster/tools/tool_flip_bmp.h"

#include <cmath>

#include "document/doc.h"
#include "geometry/scalcul.h"
#include "raster/bitmap.h"
#include "raster/tools/raster_tool.h"
#include "view/view.h"

namespace {

constexpr double kInitialAngle = 10.0;

// The centre of the element's bounds, halved in integers.
CPoint BoundsCentre(EBitmap* image) {
  CRect b;
  image->GetBounds(&b, FALSE);
  return CPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2);
}

}  // namespace

SToolFlipBmp::SToolFlipBmp() : STool(kToolFlipBmp) {}

SToolFlipBmp& FlipTool() {
  EnsureRasterToolsRegistered();
  return *static_cast<SToolFlipBmp*>(FindTool(kToolFlipBmp));
}

void SToolFlipBmp::OnLButtonDown(SView* view, CDC* /*dc*/, UINT /*flags*/, int x, int y) {
  EBitmap* image = rastertool::FindTopmostImage(view, x, y);
  if (!image || !image->m_pImage->m_bitmap.IsAllocated()) return;
  double degrees = 0.0;
  if (m_mode == kRotateAngle || m_mode == kSlant) {
    // A picture with a region is not slanted: no prompt either.
    if (m_mode == kSlant && image->m_hasClipMask) return;
    const auto& ask = rastertool::GetHooks().askReal;
    if (!ask || !ask(view, kStrAngleWanted, kInitialAngle, &degrees)) return;
  }
  Apply(view, image, degrees);
}

bool SToolFlipBmp::Apply(SView* view, EBitmap* image, double degrees) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  rastertool::OrientationGuard guard(image);
  switch (m_mode) {
    case kRotate90:
    case kRotate180:
    case kRotate270:
    case kRotateAngle: {
      double angle = m_mode == kRotate90 ? 90.0 : m_mode == kRotate180 ? 180.0 : m_mode == kRotate270 ? 270.0 : 0.0;
      // Hundredths of a degree are kept of a typed angle.
      if (m_mode == kRotateAngle) angle = std::trunc(degrees * 100.0) / 100.0;
      rastertool::RecordImageChange(doc, image);
      // A half turn covers the same area: one repaint after it is enough.
      if (m_mode != kRotate180) rastertool::RepaintElement(view, image);
      const CPoint c = BoundsCentre(image);
      {
        rastertool::WaitCursor wait;
        image->Rotate(c.x, c.y, SCalcul::DegToRad(angle));
      }
      rastertool::RepaintElement(view, image);
      return true;
    }
    case kMirrorTopBottom:
    case kMirrorLeftRight: {
      rastertool::RecordImageChange(doc, image);
      {
        rastertool::WaitCursor wait;
        if (m_mode == kMirrorTopBottom)
          image->FlipVerticalAboutCentre(TRUE);
        else
          image->FlipHorizontalAboutCentre(TRUE);
      }
      rastertool::RepaintElement(view, image);
      return true;
    }
    case kSlant: {
      if (image->m_hasClipMask) return false;
      const int hundredths = static_cast<int>(std::trunc(degrees * 100.0));
      // Recorded now, kept even when the slant cannot be made.
      rastertool::RecordImageChange(doc, image, kStrUndoImageChange, false, false);
      rastertool::RepaintElement(view, image);
      CRect b;
      image->GetBounds(&b, FALSE);
      const int upperEdge = b.bottom;
      bool done;
      {
        rastertool::WaitCursor wait;
        // The pixels lean with the outline: the lower corners move by
        // height x tan(angle) to the right, so the top row goes left.
        done = image->ShearPixels(-hundredths);
      }
      if (!done) return false;
      if (doc) doc->SetModified(TRUE);
      image->m_pImage->m_slantAngle += hundredths / 100;
      image->FitPlacementToImage(4);
      image->SkewCorners(0, upperEdge, SCalcul::DegToRad(hundredths / 100.0));
      image->m_clipToCorners = 1;
      rastertool::RepaintElement(view, image);
      return true;
    }
    default:
      return false;
  }
}
