/*
 * Counts a picture's intensities and derives statistics and a calibration from the counts.
 * Calibrate chains the steps: Compute fills the histograms, CalibrationMap turns the all-channels
 * one into a 256-entry table, and that table is applied to the palette, the raw rows or single
 * pixels, depending on how the picture is stored. TintPlane works alone and needs no histogram.
 */
#include "raster/dialogs/histogram.h"

#include <algorithm>
#include <cmath>

#include "platform/imaging/raster_ops.h"

namespace histogram {

std::array<Counts, 4> Compute(const RasterImage& image) {
  std::array<Counts, 4> h{};
  if (!image.IsAllocated()) return h;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const COLORREF c = image.GetPixelColor(x, y);
      const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
      ++h[kRed][r];
      ++h[kGreen][g];
      ++h[kBlue][b];
      ++h[kAll][r];
      ++h[kAll][g];
      ++h[kAll][b];
    }
  return h;
}

int Median(const Counts& c) {
  std::uint64_t total = 0;
  for (std::uint32_t n : c) total += n;
  const std::uint64_t half = total / 2;
  // A single pixel: the walk would take no step, yet its one intensity is
  // the middle one.
  if (total == 1)
    for (int i = 0; i < 256; ++i)
      if (c[static_cast<size_t>(i)] != 0) return i;
  std::uint64_t sum = 0;
  int last = 0;
  // With 3 pixels at 10 and 1 at 20 half is 2, and the walk stops after bin 10, its sum being 3.
  for (int i = 0; i < 256 && sum < half; ++i) {
    sum += c[static_cast<size_t>(i)];
    last = i;
  }
  return last;
}

std::uint32_t PeakCount(const Counts& c) { return *std::max_element(c.begin(), c.end()); }

Statistics Compute(const Counts& c) {
  Statistics s;
  s.lowest = s.highest = -1;
  for (int i = 0; i < 256; ++i)
    if (c[static_cast<size_t>(i)] != 0) {
      if (s.lowest < 0) s.lowest = i;
      s.highest = i;
    }
  s.median = Median(c);
  // max_element returns the first of equal maxima, hence the lowest intensity on a tie.
  s.peak = static_cast<int>(std::max_element(c.begin(), c.end()) - c.begin());
  return s;
}

bool TintPlane(RasterImage& plane, Channel colour) {
  if (!plane.IsAllocated() || colour == kAll) return false;
  // Masked colours need not exist in a palette, so the plane goes to 24 bits before pixels are
  // written.
  if (plane.BitsPerPixel() != 24 && !plane.ChangeColorResolution(24)) return false;
  const COLORREF keep = colour == kRed ? 0x0000FFu : colour == kGreen ? 0x00FF00u : 0xFF0000u;
  for (int y = 0; y < plane.Height(); ++y)
    for (int x = 0; x < plane.Width(); ++x) plane.SetPixelColor(x, y, plane.GetPixelColor(x, y) & keep);
  return true;
}

std::array<std::uint8_t, 256> CalibrationMap(const Counts& all, int strength) {
  strength = std::clamp(strength, -1000, 1000);
  std::uint64_t total = 0;
  for (std::uint32_t n : all) total += n;
  std::uint64_t first = 0;  // count of the lowest intensity present
  for (std::uint32_t n : all)
    if (n != 0) {
      first = n;
      break;
    }
  std::array<std::uint8_t, 256> map{};
  std::uint64_t cdf = 0;
  for (int v = 0; v < 256; ++v) {
    cdf += all[static_cast<size_t>(v)];
    double even = v;  // a picture of one intensity keeps it
    // Without this test a picture of one intensity, or an empty histogram, would divide by zero.
    if (total > first) {
      // Below the lowest intensity cdf is still 0, and the unsigned subtraction would wrap.
      const double below = cdf >= first ? static_cast<double>(cdf - first) : 0.0;
      even = std::round(below * 255.0 / static_cast<double>(total - first));
    }
    // With 1 pixel at 100 and 3 at 200, even is 0 and 255; strength 500 goes halfway, to 50 and
    // 228.
    const double out = std::round(v + (even - v) * strength / 1000.0);
    map[static_cast<size_t>(v)] = static_cast<std::uint8_t>(std::clamp(out, 0.0, 255.0));
  }
  return map;
}

bool Calibrate(RasterImage& image, int strength) {
  if (!image.IsAllocated()) return false;
  const auto map = CalibrationMap(Compute(image)[kAll], strength);
  auto m = [&](int v) { return map[static_cast<size_t>(v)]; };
  if (image.BitsPerPixel() <= 8 && !image.Palette().empty()) {
    // Only the colours change; the pixels keep their indices.
    std::vector<RGBQUAD> pal = image.Palette();
    for (RGBQUAD& q : pal) {
      q.rgbRed = m(q.rgbRed);
      q.rgbGreen = m(q.rgbGreen);
      q.rgbBlue = m(q.rgbBlue);
    }
    return image.SetPalette(pal);
  }
  if (image.BitsPerPixel() == 24 || image.BitsPerPixel() == 32) {
    const int step = image.BitsPerPixel() / 8;
    for (int y = 0; y < image.Height(); ++y) {
      BYTE* row = image.ScanLine(y);
      // One map serves all three colours, so their byte order does not matter; a fourth byte is
      // left alone.
      for (int x = 0; x < image.Width(); ++x)
        for (int k = 0; k < 3; ++k) row[x * step + k] = m(row[x * step + k]);
    }
    return true;
  }
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const COLORREF c = image.GetPixelColor(x, y);
      image.SetPixelColor(x, y, RGB(m(GetRValue(c)), m(GetGValue(c)), m(GetBValue(c))));
    }
  return true;
}

int StrengthFromPercent(double percent) {
  // std::clamp lets NaN through, and converting NaN to int is undefined.
  if (!std::isfinite(percent)) return 0;
  return static_cast<int>(std::trunc(std::clamp(percent, -100.0, 100.0) * 10.0));
}

}  // namespace histogram
