// Pixel access shared by the picture effects that move or recount pixels:
// the picture made true-colour first, and all its pixels read into one
// row-major array of colours (rows as seen) and written back from one.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/gfx/raster_image.h"

namespace imaging::effect_pixels {

inline constexpr double kPi = 3.14159265358979323846;

// The grey level of a colour: (299 R + 587 G + 114 B) / 1000, halves
// rounded up.
inline int Grey(int r, int g, int b) { return (r * 299 + g * 587 + b * 114 + 500) / 1000; }

// False when there is no picture or it cannot be made 24-bit; palette
// pictures become 24-bit ones, deeper ones stay as they are.
inline bool MakeTrueColour(RasterImage& image) {
  if (!image.IsAllocated()) return false;
  if (image.BitsPerPixel() >= 24) return true;
  return image.ChangeColorResolution(24);
}

inline std::vector<COLORREF> ReadAll(const RasterImage& image) {
  const int w = image.Width(), h = image.Height();
  std::vector<COLORREF> px(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[static_cast<std::size_t>(y) * w + x] = image.GetPixelColor(x, y);
  return px;
}

inline void WriteAll(RasterImage& image, const std::vector<COLORREF>& px) {
  const int w = image.Width(), h = image.Height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.SetPixelColor(x, y, px[static_cast<std::size_t>(y) * w + x]);
}

// Every pixel (x, y) takes the source pixel at the rounded (sx, sy) that
// f(x, y, sx, sy) sets (sx, sy start at x, y), clamped to the picture.
// False when the picture cannot be made true-colour.
template <typename F>
bool Remap(RasterImage& image, F&& f) {
  if (!MakeTrueColour(image)) return false;
  const int w = image.Width(), h = image.Height();
  const std::vector<COLORREF> src = ReadAll(image);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double sx = x, sy = y;
      f(x, y, sx, sy);
      const int ix = std::clamp(static_cast<int>(std::lround(sx)), 0, w - 1);
      const int iy = std::clamp(static_cast<int>(std::lround(sy)), 0, h - 1);
      image.SetPixelColor(x, y, src[static_cast<std::size_t>(iy) * w + ix]);
    }
  return true;
}

}  // namespace imaging::effect_pixels
