/*
 * Prepares a mask picture and blends it into an image one colour channel at a time. BuildMask
 * either paints a gradient through GradientFill, in the enlarged rectangle from GrowMaskRect, or
 * replaces the mask with a converted copy of the custom picture. Combine then reads that mask and
 * hands each pair of channel values to CombineValue under a single flags word. No state is kept
 * between calls, so the mask has to be built before it is combined.
 */
#include "raster/dialogs/mask_effect.h"

#include <algorithm>
#include <cmath>

#include "platform/imaging/raster_ops.h"

namespace mask {

// The operation sits in bits 8 to 11, clear of both invert bits, so OR loses nothing: kAdd with
// both inversions gives 0x311.
int CombineFlags(int operation, bool invertMask, bool invertImage) {
  return operation | (invertMask ? kInvertMask : 0) | (invertImage ? kInvertImage : 0);
}

int CombineValue(int d, int s, int flags) {
  if (flags & kInvertImage) d = 255 - d;
  if (flags & kInvertMask) s = 255 - s;
  // The unassigned codes 0x500 and 0x800 reach the default and return d, inverted if that was
  // asked for.
  switch (flags & 0xF00) {
    case kAnd: return d & s;
    case kOr: return d | s;
    case kXor: return d ^ s;
    case kAdd: return std::min(255, d + s);
    case kSubtract: return std::max(0, d - s);
    case kMultiply: return d * s / 255;
    // A zero mask value gives 255 even where d is 0; otherwise 100 over 200 gives 25500 / 200 =
    // 127.
    case kDivide: return s == 0 ? 255 : std::min(255, d * 255 / s);
    case kAverage: return (d + s) / 2;
    case kMinimum: return std::min(d, s);
    case kMaximum: return std::max(d, s);
    default: return d;
  }
}

bool Combine(RasterImage& image, const RasterImage& maskImage, int flags) {
  if (!image.IsAllocated() || !maskImage.IsAllocated()) return false;
  const int w = std::min(image.Width(), maskImage.Width());
  const int h = std::min(image.Height(), maskImage.Height());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const COLORREF d = image.GetPixelColor(x, y), s = maskImage.GetPixelColor(x, y);
      image.SetPixelColor(x, y,
                          RGB(CombineValue(GetRValue(d), GetRValue(s), flags),
                              CombineValue(GetGValue(d), GetGValue(s), flags),
                              CombineValue(GetBValue(d), GetBValue(s), flags)));
    }
  return true;
}

void GradientFill(RasterImage& image, const CRect& rect, int style, COLORREF start, COLORREF end, int steps) {
  if (!image.IsAllocated() || rect.right <= rect.left || rect.bottom <= rect.top) return;
  // The lower limit of 2 also keeps the divisor steps - 1 in channel from being zero.
  steps = std::clamp(steps, 2, 255);
  const double w = rect.right - rect.left, h = rect.bottom - rect.top;
  const double cx = rect.left + w / 2.0, cy = rect.top + h / 2.0;
  auto channel = [&](int a, int b, int band) {
    return static_cast<int>(std::lround(a + static_cast<double>(b - a) * band / (steps - 1)));
  };
  // Only the loop is clipped to the image; positions are still measured against the whole rect, so
  // a clipped gradient keeps its scale.
  const int x0 = std::max(0, static_cast<int>(rect.left)), x1 = std::min(image.Width(), static_cast<int>(rect.right));
  const int y0 = std::max(0, static_cast<int>(rect.top)), y1 = std::min(image.Height(), static_cast<int>(rect.bottom));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      // Position of the pixel's centre along the gradient, 0 .. 1.
      const double px = x + 0.5, py = y + 0.5;
      double t = 0.0;
      switch (style) {
        case kLinearDown: t = (py - rect.top) / h; break;
        // The hypotenuse is the square root of 2 at a corner, so dividing by it puts t = 1 there
        // and about 0.71 at the middle of an edge.
        case kRound: t = std::hypot((px - cx) / (w / 2.0), (py - cy) / (h / 2.0)) / std::sqrt(2.0); break;
        case kSquare: t = std::max(std::fabs(px - cx) / (w / 2.0), std::fabs(py - cy) / (h / 2.0)); break;
        default: t = (px - rect.left) / w; break;
      }
      const int band = std::clamp(static_cast<int>(t * steps), 0, steps - 1);
      image.SetPixelColor(x, y,
                          RGB(channel(GetRValue(start), GetRValue(end), band),
                              channel(GetGValue(start), GetGValue(end), band),
                              channel(GetBValue(start), GetBValue(end), band)));
    }
}

CRect GrowMaskRect(int w, int h) {
  CRect r(0, 0, w, h);
  const int cx = (0 + w) / 2, cy = (0 + h) / 2;
  // For 100 x 50 the edges become -20, -24, 124 and 78 in turn, and the final shift by (-2, -2)
  // gives (-22, -26, 122, 76).
  r.left -= (r.right - r.left) / 5;
  r.top -= (r.right - r.left) / 5;
  r.right += (r.right - r.left) / 5;
  r.bottom += (r.right - r.left) / 5;
  r.NormalizeRect();
  const int mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
  r.OffsetRect(cx - mx, cy - my);
  return r;
}

int MaskStyle(int type) {
  switch (type) {
    case 0: return kRound;
    case 1: return kLinearDown;
    default: return kLinearAcross;
  }
}

int ThumbnailStyle(int type) {
  switch (type) {
    case 0: return kRound;
    case 1: return kSquare;
    default: return kLinearAcross;
  }
}

bool BuildMask(RasterImage& maskImage, const MaskChoice& choice) {
  if (!maskImage.IsAllocated()) return false;
  if (maskImage.BitsPerPixel() != 24 && !maskImage.ChangeColorResolution(24)) return false;
  const int w = maskImage.Width(), h = maskImage.Height();
  // If the same inversion is later passed to Combine, the black ground turns white there, which
  // leaves the image unchanged under kAnd.
  maskImage.Fill(choice.invertMask ? RGB(0, 0, 0) : RGB(255, 255, 255));
  if (choice.type != kCustom) {
    GradientFill(maskImage, GrowMaskRect(w, h), MaskStyle(choice.type), RGB(255, 255, 255), RGB(0, 0, 0),
                 choice.steps);
    return true;
  }
  if (!choice.custom || !choice.custom->IsAllocated()) return true;  // the plain ground
  RasterImage copy = *choice.custom;
  if (!choice.customColour) {
    RasterImage grey;
    if (imaging::ToGrey8(copy, grey)) copy = std::move(grey);
  }
  // The grey version has 8 bits, so it is brought back up to 24 here. A failure from here on
  // returns with the mask holding just the plain ground.
  if (copy.BitsPerPixel() < 24 && !copy.ChangeColorResolution(24)) return false;
  if ((copy.Width() != w || copy.Height() != h) && !imaging::Resize(copy, w, h, true)) return false;
  copy.ChangeViewPerspective(maskImage.ViewPerspective());
  maskImage = std::move(copy);
  return true;
}

}  // namespace mask
