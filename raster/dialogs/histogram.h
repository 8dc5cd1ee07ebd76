// Histograms of a picture and what is read from them: the counts per colour
// channel, the four statistics the histogram dialog shows, the tinted colour
// planes it pictures, and the histogram calibration that pulls a picture's
// intensities toward an even spread.
#pragma once

#include <array>
#include <cstdint>

#include "platform/gfx/raster_image.h"

namespace histogram {

// Channels in the order of the dialog's buttons.
enum Channel { kRed = 0, kGreen = 1, kBlue = 2, kAll = 3 };

using Counts = std::array<std::uint32_t, 256>;

// The four histograms of a picture: red, green, blue, and all channels
// together (every pixel counted once per channel, so its total is three
// times the pixel count). An unallocated picture gives zeros.
std::array<Counts, 4> Compute(const RasterImage& image);

struct Statistics {
  int lowest = 0;   // lowest intensity present, -1 when every bin is empty
  int highest = 0;  // highest intensity present, -1 when every bin is empty
  int median = 0;   // the walk to half of the total (see Median)
  int peak = 0;     // intensity of the largest bin, the lowest on a tie
};

// The median: walking the bins from 0 while the running sum is below half
// the total (integer halving), the last bin added; for a single pixel its
// own intensity, and 0 for an empty histogram.
int Median(const Counts& c);
// The largest count (0 for an empty histogram).
std::uint32_t PeakCount(const Counts& c);
Statistics Compute(const Counts& c);

// Keeps only one colour of a plane: the plane becomes 24 bits per pixel and
// every pixel keeps its red (kRed), green (kGreen) or blue (kBlue) byte, the
// other two set to 0.
bool TintPlane(RasterImage& plane, Channel colour);

// The calibration's remap of each intensity for a strength in tenths of a
// percent (-1000 .. 1000, clamped): e(v) is the even-spread (equalised)
// value of v from the all-channels histogram, and the result is
// v + (e(v) - v) x strength / 1000 rounded and kept within 0 .. 255.
// Positive strengths move toward the even spread, negative ones away from it.
std::array<std::uint8_t, 256> CalibrationMap(const Counts& all, int strength);

// Runs the calibration on the picture in place (palette pictures remap
// their palette). False for an unallocated picture.
bool Calibrate(RasterImage& image, int strength);

// The strength handed to the calibration for a typed percentage: limited to
// -100 .. 100, times 10, truncated toward zero.
int StrengthFromPercent(double percent);

}  // namespace histogram
