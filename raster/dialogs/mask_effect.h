// The mask effect: a mask picture (a stepped gradient of one of three
// shapes, or a picture loaded from a file) combined into an image pixel by
// pixel with one of ten operations, the mask or the image optionally
// inverted first.
#pragma once

#include "platform/gfx/raster_image.h"

namespace mask {

// Operations, in bits 8 to 11 of the combine flags.
inline constexpr int kAnd = 0x000;
inline constexpr int kOr = 0x100;
inline constexpr int kXor = 0x200;
inline constexpr int kAdd = 0x300;
inline constexpr int kSubtract = 0x400;
inline constexpr int kMultiply = 0x600;
inline constexpr int kDivide = 0x700;
inline constexpr int kAverage = 0x900;
inline constexpr int kMinimum = 0xA00;
inline constexpr int kMaximum = 0xB00;
// Flag bits: the mask is inverted, the image is inverted, before combining.
inline constexpr int kInvertMask = 1;
inline constexpr int kInvertImage = 16;

int CombineFlags(int operation, bool invertMask, bool invertImage);

// One channel value of the image (d) combined with the mask's (s) under the
// flags.
int CombineValue(int d, int s, int flags);

// Combines the mask into the image at (0, 0) over the size they share,
// every channel of every pixel. The image keeps its depth.
bool Combine(RasterImage& image, const RasterImage& mask, int flags);

// Gradient shapes.
inline constexpr int kLinearAcross = 1000;  // start at the left edge, end at the right
inline constexpr int kLinearDown = 1008;    // start at the top edge, end at the bottom
inline constexpr int kRound = 4000;         // start at the centre, end at the corners
inline constexpr int kSquare = 4001;        // start at the centre, end at the edges

// Fills the part of rect (pixels, rows down; it may reach past the image)
// that lies on the image with a gradient of the shape from start to end
// colour in steps bands (at least 2, at most 255) of even colour.
void GradientFill(RasterImage& image, const CRect& rect, int style, COLORREF start, COLORREF end, int steps);

// The rectangle a gradient mask of w x h pixels is drawn in: grown by a
// fifth of its width on each side (each edge using the rectangle as the
// previous edge left it), then moved back onto the mask's centre.
CRect GrowMaskRect(int w, int h);

// Mask kinds: three gradients and the custom picture.
inline constexpr int kTypes = 4;
inline constexpr int kCustom = 3;
// The gradient shape a kind builds, and the one its thumbnail shows.
int MaskStyle(int type);
int ThumbnailStyle(int type);

struct MaskChoice {
  int type = 0;
  int steps = 255;
  bool invertMask = false;
  bool customColour = false;        // use the custom picture's colours
  const RasterImage* custom = nullptr;  // the custom picture, when loaded
};

// Fills a mask (its size is kept, made 24 bits per pixel) with the chosen
// mask: a white to black gradient in GrowMaskRect for the gradient kinds
// over a white ground (black when the mask is inverted); for the custom
// kind the custom picture, in grey unless its colours are kept, stretched to
// the mask's size; the custom kind without a picture leaves the ground plain.
bool BuildMask(RasterImage& mask, const MaskChoice& choice);

}  // namespace mask
