// Finding and clearing the holes of a filing punch on a scanned page: round
// or blobby dark spots of a given size lined up near one edge of the page.
#pragma once

#include <vector>

#include "platform/gfx/raster_image.h"

namespace imaging {

// Bit 0 of the flags: the sizes are tenths of an inch at the picture's
// resolution (a picture without one counts 96 dots per inch); clear, they
// are pixels.
inline constexpr int kPunchSizesInTenthsOfInch = 1;
// Bits 1 and 2: the holes are only looked for; the picture stays as it is.
inline constexpr int kPunchFindOnly = 2 | 4;

// The side of the page the holes are looked for along.
enum PunchSide : int { kPunchLeft = 1, kPunchRight = 2, kPunchTop = 3, kPunchBottom = 4 };

struct PunchSettings {
  int flags = kPunchSizesInTenthsOfInch;
  int minCount = 2, maxCount = 4;
  int minWidth = 1, minHeight = 1;
  int maxWidth = 2, maxHeight = 2;
  int side = kPunchLeft;
};

struct PunchResult {
  std::vector<CRect> holes;  // the holes found, in pixels (right and bottom excluded)
  bool removed = false;      // true when they were painted over
};

// Looks for holes in the band along the chosen side: one inch wide or four
// times the largest hole, whichever is wider, and at most half the page. A
// hole is a patch of dark pixels (luminance below 128) lying wholly in the
// band, whose width and height lie within the sizes (give or take one
// pixel), no more than twice as long as wide and covering at least 65 % of
// its bounding box (discs cover 78 %, letters far less). The holes of a
// punch stand in one line along the side: of the patches found, the largest
// set whose middles lie as far from the edge (within half the largest
// hole) is kept. When their count lies within minCount..maxCount, each hole
// and a one-pixel fringe round it take the colour of the light pixels round
// it (the middle value of each channel), unless the flags ask for finding
// only; otherwise the picture stays as it is (the holes found are still
// reported). Unusable settings find nothing.
PunchResult RemovePunchHoles(RasterImage& image, const PunchSettings& settings);

}  // namespace imaging
