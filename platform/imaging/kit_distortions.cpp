/*
 * Distorts pictures by inverse mapping: for each target pixel a callback works out which source
 * position to show there, and Remap carries it out. The position goes into sx and sy, which have
 * to hold x and y on entry, since some callbacks set only one of them or return early. Arguments
 * are checked before Remap is called, so a refused call leaves the picture untouched.
 */
#include "platform/imaging/kit_distortions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/imaging/effect_pixels.h"

namespace imaging {

namespace {

using effect_pixels::kPi;

using effect_pixels::Remap;

}  // namespace

bool Polar(RasterImage& image, int direction) {
  if (direction < 0 || direction > 1 || !image.IsAllocated()) return false;
  const int w = image.Width(), h = image.Height();
  const double cx = w / 2, cy = h / 2, radius = std::hypot(cx, cy);
  if (radius <= 0) return true;
  // At least 1, so that a picture of one row does not divide by zero below.
  const double rows = std::max(h - 1, 1);
  if (direction == 0)
    return Remap(image, [&](int x, int y, double& sx, double& sy) {
      const double dx = x - cx, dy = y - cy;
      double a = std::atan2(dy, dx);
      // atan2 gives -pi to pi; the negative half is folded up so that columns count from 0: -pi /
      // 2 becomes 3 pi / 2, column 3/4 w.
      if (a < 0) a += 2 * kPi;
      sx = a / (2 * kPi) * w;
      sy = std::hypot(dx, dy) / radius * rows;
    });
  return Remap(image, [&](int x, int y, double& sx, double& sy) {
    const double a = 2 * kPi * x / w, r = y / rows * radius;
    sx = cx + r * std::cos(a);
    sy = cy + r * std::sin(a);
  });
}

bool ZoomWave(RasterImage& image, int amplitude, int wavelength, int cx, int cy) {
  if (wavelength <= 0) return false;
  if (amplitude == 0) return image.IsAllocated();
  return Remap(image, [&](int x, int y, double& sx, double& sy) {
    const double dx = x - cx, dy = y - cy, r = std::hypot(dx, dy);
    const double k = 1 + amplitude / 100.0 * std::sin(2 * kPi * r / wavelength);
    sx = cx + dx * k;
    sy = cy + dy * k;
  });
}

bool RadialWave(RasterImage& image, int amplitude, int wavelength, int phase, int cx, int cy) {
  if (wavelength <= 0) return false;
  if (amplitude == 0) return image.IsAllocated();
  return Remap(image, [&](int x, int y, double& sx, double& sy) {
    const double dx = x - cx, dy = y - cy, r = std::hypot(dx, dy);
    // The middle has no ring to turn along, and arc / r would divide by zero.
    if (r == 0) return;
    const double arc = amplitude * std::sin(2 * kPi * r / wavelength + phase * kPi / 180);
    // Arc length over distance is the angle: 5 pixels at distance 10 turn by 0.5 radian.
    const double a = std::atan2(dy, dx) - arc / r;
    sx = cx + r * std::cos(a);
    sy = cy + r * std::sin(a);
  });
}

bool WaveShear(RasterImage& image, int amplitude, int direction) {
  if (direction < 0 || direction > 1) return false;
  if (amplitude == 0) return image.IsAllocated();
  const double rows = std::max(image.Height() - 1, 1), columns = std::max(image.Width() - 1, 1);
  return Remap(image, [&](int x, int y, double& sx, double& sy) {
    if (direction == 0)
      sx = x - std::lround(amplitude * std::sin(kPi * y / rows));
    else
      sy = y - std::lround(amplitude * std::sin(kPi * x / columns));
  });
}

bool Bending(RasterImage& image, int strength, int cx) {
  if (strength < -100 || strength > 100) return false;
  if (strength == 0) return image.IsAllocated();
  const double radius = std::max(image.Width() / 2.0, 1.0);
  return Remap(image, [&](int x, int y, double& sx, double& sy) {
    sx = x;
    // Reading from further down moves the column up: strength 100, R 100 and x - cx = 50 give 2500
    // / 100 = 25 rows.
    sy = y + std::lround(strength / 100.0 * (x - cx) * (x - cx) / radius);
  });
}

bool FreeHandWave(RasterImage& image, int first, int second, int scale, int wavelength, int direction) {
  if (wavelength <= 0 || direction < 0 || direction > 1) return false;
  if (scale == 0 || (first == 0 && second == 0)) return image.IsAllocated();
  const double points[] = {0, first * scale / 100.0, 0, second * scale / 100.0, 0};
  auto offset = [&](int along) {
    const double t = (along % wavelength) * 4.0 / wavelength;  // 0 to 4
    // Picks the quarter: wavelength 40 at 15 gives t = 1.5 and k = 1, halfway from first back to
    // 0. The cap keeps k + 1 inside points.
    const int k = std::min(static_cast<int>(t), 3);
    return static_cast<double>(std::lround(points[k] + (points[k + 1] - points[k]) * (t - k)));
  };
  return Remap(image, [&](int x, int y, double& sx, double& sy) {
    if (direction == 0)
      sy = y - offset(x);
    else
      sx = x - offset(y);
  });
}

}  // namespace imaging
