// Picture effects on RasterImage: relief, sharpening, contrast stretching,
// noise reduction and added noise, saturation, gamma, contrast, brightness
// and the oil-paint look. Directions and rows are those of the picture as
// seen (row 0 on top), whatever the storage order.
//
// Colour changes of palette images (1, 4 or 8 bits) change the palette;
// filters that mix neighbouring pixels first turn a palette image into a
// 24-bit one, since their results are colours the palette does not hold.
// Every operation answers false and leaves the image as it was when it has
// nothing to work on or its argument is unusable.
#pragma once

#include "platform/gfx/raster_image.h"

namespace imaging {

// Relief lit from one of eight directions: 0 north, 1 north-east, 2 east,
// 3 south-east, 4 south, 5 south-west, 6 west, 7 north-west (any other value
// counts as north). Each channel becomes 128 + (p - q) x depth / 250, where
// q is the neighbour towards the light; depth 0 to 1000. A flat picture
// becomes flat mid-grey.
bool Emboss(RasterImage& image, int direction, int depth);

// Sharpens (amount 1 to 1000) or softens (-1 to -1000) against the 3 x 3
// mean m: p + (p - m) x amount / 1000, clipped. 0 changes nothing.
bool Sharpen(RasterImage& image, int amount);

// Stretches the channels linearly so that the darkest channel value present
// becomes 0 and the lightest 255 (one mapping for all three channels, so the
// hues are kept). A picture of one value is left alone.
bool StretchContrast(RasterImage& image);

// Median of each channel over a size x size square (size at least 1).
// Refused for palette images.
bool ReduceNoise(RasterImage& image, int size);

// Adds random noise of up to amount x 255 / 1000 either way (amount 0 to
// 1000) to all channels (channel 0) or to red (1), green (2) or blue (3)
// only. The same seed gives the same noise.
bool AddNoise(RasterImage& image, int amount, int channel, unsigned seed = 1);

// Saturation by amount -1000 to 1000 (per cent x 10): each channel moves
// away from the pixel's grey level g (or towards it) by
// g + (p - g) x (1000 + amount) / 1000; -1000 gives grey. The grey level is
// the luminance 0.299 R + 0.587 G + 0.114 B.
bool ChangeSaturation(RasterImage& image, int amount);

// Gamma correction by gamma x 100 (100 is identity): p = 255 x (p / 255)^(100 / g).
// Refused for g at or below 0.
bool GammaCorrect(RasterImage& image, int gammaTimes100);

// Contrast by amount -1000 to 1000 (per cent x 10) about mid-grey:
// 128 + (p - 128) x f with f = (1000 + amount) / 1000 below 0 and
// 1 + amount / 100 above.
bool ChangeContrast(RasterImage& image, int amount);

// Brightness by amount -1000 to 1000 (per cent x 10): adds amount x 255 / 1000
// (truncated) to every channel, clipped to 0..255.
bool ChangeBrightness(RasterImage& image, int amount);

// Oil-paint look: each pixel takes the mean colour of the most frequent of
// 32 intensity levels in the zone x zone square around it (zone at least 1).
bool OilPaint(RasterImage& image, int zone);

// Values larger than the operations take are clipped into their ranges.
inline constexpr int kEffectRange = 1000;

}  // namespace imaging
