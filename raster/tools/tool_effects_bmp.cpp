/*
 * Runs a picture effect on the topmost image under a mouse press, chosen by the tool's mode. Most
 * modes first ask a dialog hook for settings, showing it a reduced preview where one is used, and
 * then apply them to the full picture. A press that finds no picture, a hook that is not installed
 * or a dialog that is cancelled ends the press before an undo step is recorded. Accepted changes
 * go through one of two helpers, which differ in whether the operation may still refuse.
 */
#include "raster/tools/tool_effects_bmp.h"

#include <cmath>

#include "document/doc.h"
#include "path/path.h"
#include "platform/imaging/image_effects.h"
#include "platform/message.h"
#include "raster/bitmap.h"
#include "raster/picture.h"
#include "view/view.h"

namespace rastertool {

// The one set of hooks is created on first use and returned by reference, so assigning to its
// members installs the dialogs for both tools.
EffectDialogHooks& EffectDialogs() {
  static EffectDialogHooks hooks;
  return hooks;
}

// The result refers either to *reduced or to the image's own pixels, so it must be used before
// either changes. Callers finish the dialog before they start the change.
const RasterImage& PreviewPicture(EBitmap* image, int limit, RasterImage* reduced, effects::Outlines* outlines) {
  const RasterImage& full = image->m_pImage->m_bitmap;
  double w = full.Width(), h = full.Height();
  const bool smaller = effects::MakeReducedCopy(full, limit, *reduced);
  // The size stays in doubles, so outline points are scaled by the exact size and not by whole
  // pixels.
  if (smaller) effects::ReducedSize(full.Width(), full.Height(), limit, nullptr, &w, &h);
  outlines->clear();
  if (image->m_hasClipMask && image->m_pClipMask) {
    CRect b;
    image->GetBounds(&b, 0);
    const double left = ElemLeft(b), lower = ElemBottom(b), right = ElemRight(b), upper = ElemTop(b);
    // Bounds without width or height would divide by zero below; the outline list then stays
    // empty.
    if (right > left && upper > lower) {
      for (int i = 0; i < image->m_pClipMask->GetCount(); ++i) {
        SElem* child = image->m_pClipMask->GetAt(i);
        if (!child || !child->IsPath()) continue;
        std::vector<CPoint> poly;
        // With left 100, right 300 and w 50, a point at x 150 gives 50 / 200 x 50 = 12.5, stored
        // as 12.
        for (const CPoint& p : static_cast<EPath*>(child)->m_points)
          poly.emplace_back(static_cast<int>((p.x - left) / (right - left) * w),
                            static_cast<int>((p.y - lower) / (upper - lower) * h));
        if (!poly.empty()) outlines->push_back(std::move(poly));
      }
    }
  }
  return smaller ? *reduced : full;
}

}  // namespace rastertool

namespace {

// Accepts null, so the result of the image search can be passed straight in.
bool HasPicture(EBitmap* image) { return image && image->m_pImage && image->m_pImage->m_bitmap.IsAllocated(); }

// One accepted change: the undo step, the pixel work under the wait cursor
// with the rows kept in order, and the repaint.
template <typename Work>
void ChangePicture(SView* view, EBitmap* image, Work&& work) {
  rastertool::OrientationGuard guard(image);
  // Recorded before the work, while the picture still has its old pixels.
  rastertool::RecordImageChange(view->GetDocument(), image);
  {
    rastertool::WaitCursor wait;
    work(image->m_pImage->m_bitmap);
  }
  guard.Restore();
  rastertool::RepaintElement(view, image);
}

// An accepted change whose operation may refuse the values of its dialog
// (a colour resolution of 16 bits): worked on a copy, so that a refusal
// leaves the picture as it was, no undo step and the drawing unchanged.
template <typename Work>
void ChangePictureIfDone(SView* view, EBitmap* image, Work&& work) {
  rastertool::OrientationGuard guard(image);
  RasterImage changed;
  {
    rastertool::WaitCursor wait;
    changed = image->m_pImage->m_bitmap;
    // Leaves before the undo record and the assignment below, so only the copy has been touched.
    if (!work(changed)) return;
  }
  rastertool::RecordImageChange(view->GetDocument(), image);
  image->m_pImage->m_bitmap = std::move(changed);
  guard.Restore();
  rastertool::RepaintElement(view, image);
}

// A word dialog, then its operation on the whole picture as one undo step.
void RunWordEffect(SView* view, EBitmap* image, kit::Effect effect) {
  const auto& hooks = rastertool::EffectDialogs();
  RasterImage& picture = image->m_pImage->m_bitmap;
  // The record is opened from the picture itself, edited in place by the dialog and then read by
  // the operation.
  kit::Record record = kit::Open(effect, picture);
  if (!hooks.words || !hooks.words(view, effect, &record)) return;
  ChangePictureIfDone(view, image, [&](RasterImage& img) { return kit::Apply(effect, record, img); });
}

}  // namespace

void SToolTransBmp::OnLButtonDown(SView* view, CDC*, UINT, int x, int y) {
  EBitmap* image = rastertool::FindTopmostImage(view, x, y);
  if (!HasPicture(image)) return;
  const auto& hooks = rastertool::EffectDialogs();
  if (m_mode == kModeNoise) {
    int amount = 0, channel = 0;
    if (!hooks.noise || !hooks.noise(view, &amount, &channel)) return;
    // Shared by all presses and advanced only when noise is applied: the first use takes 1, the
    // next 2, and a cancelled dialog uses up no number.
    static unsigned seed = 1;  // new noise on every use
    ChangePicture(view, image, [&](RasterImage& img) { imaging::AddNoise(img, amount, channel, seed++); });
  } else if (m_mode == kModeSpecialEffects) {
    RasterImage reduced;
    effects::Outlines outlines;
    const RasterImage& shown = rastertool::PreviewPicture(image, effects::kPreviewSide, &reduced, &outlines);
    effects::SpecialEffects fx;
    if (!hooks.specialEffects || !hooks.specialEffects(view, shown, outlines, &fx)) return;
    ChangePicture(view, image, [&](RasterImage& img) { fx.Apply(img); });
  } else if (m_mode == kModeColourResolution) {
    RunWordEffect(view, image, kit::Effect::ColourResolution);
  } else if (m_mode == kModePosterise) {
    RunWordEffect(view, image, kit::Effect::Posterize);
  }
}

void SToolModifColorBmp::OnLButtonDown(SView* view, CDC*, UINT, int x, int y) {
  EBitmap* image = rastertool::FindTopmostImage(view, x, y);
  if (!HasPicture(image)) return;
  const auto& hooks = rastertool::EffectDialogs();
  if (m_mode == kModeColourAdjustment) {
    RasterImage reduced;
    effects::Outlines outlines;
    const RasterImage& shown = rastertool::PreviewPicture(image, effects::kPreviewSide, &reduced, &outlines);
    effects::ColourAdjustment adj;
    if (!hooks.colourAdjustment || !hooks.colourAdjustment(view, shown, outlines, &adj)) return;
    ChangePicture(view, image, [&](RasterImage& img) { adj.Apply(img); });
  } else if (m_mode == kModeTint) {
    RunWordEffect(view, image, kit::Effect::Tint);
  } else if (m_mode == kModeIntensityDetect) {
    // Detection paints chosen colours: the picture becomes a 24-bit one
    // first, whatever the answer to the dialog.
    if (image->m_pImage->m_bitmap.BitsPerPixel() < 24) image->SetColorResolution(24, 4);
    RunWordEffect(view, image, kit::Effect::IntensityDetect);
  } else if (m_mode == kModeNegative) {
    rastertool::OrientationGuard guard(image);
    rastertool::RecordImageChange(view->GetDocument(), image);
    int done = 0;
    {
      rastertool::WaitCursor wait;
      // This works on the image element and reports a result, unlike the pixel operations given to
      // the helpers; the repaint depends on that result.
      done = image->InvertColors();
    }
    guard.Restore();
    if (done) rastertool::RepaintElement(view, image);
  } else if (m_mode == kModePaintEffect) {
    // Tested before the preview is built, so an 8-bit picture gets the message without a dialog,
    // while 16 bits passes.
    if (image->m_pImage->m_bitmap.BitsPerPixel() < 16) {
      AfxMessageBox(kStrNeedsSixteenBits, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    RasterImage reduced;
    effects::Outlines outlines;
    const RasterImage& shown = rastertool::PreviewPicture(image, effects::kPaintPreviewSide, &reduced, &outlines);
    int zone = effects::kMinZone;
    if (!hooks.paintEffect || !hooks.paintEffect(view, shown, outlines, &zone)) return;
    ChangePicture(view, image, [&](RasterImage& img) { effects::ApplyPaintEffect(img, zone); });
  }
}

// Registration comes first so that the lookup can find the tool; the unchecked cast relies on this
// id belonging to this class.
SToolTransBmp& TransBmpTool() {
  EnsureEffectToolsRegistered();
  return *static_cast<SToolTransBmp*>(FindTool(kToolTransBmp));
}

SToolModifColorBmp& ModifColorBmpTool() {
  EnsureEffectToolsRegistered();
  return *static_cast<SToolModifColorBmp*>(FindTool(kToolModifColorBmp));
}

void EnsureEffectToolsRegistered() {
  static bool done = false;
  if (done) return;
  // Set before the call below, so a nested call to this function returns at once.
  done = true;
  EnsureRasterToolsRegistered();
  // Constructing the tools registers them under the ids their constructors pass on; being static,
  // they outlive this call.
  static SToolTransBmp transform;
  static SToolModifColorBmp colour;
}
