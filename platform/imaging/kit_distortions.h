// More distortions of the word-effect dialogs: polar coordinates, zoom and
// radial waves, a bowed shear and a bend. Same conventions as
// kit_effects.h: rows as seen, nearest source pixel, palette pictures made
// 24-bit first, false (picture untouched) on an unusable argument.
#pragma once

#include "platform/gfx/raster_image.h"

namespace imaging {

// Polar coordinates about the middle (w / 2, h / 2), R half the diagonal.
// direction 0 (to polar): the pixel at angle a (0 to 2 pi, from +x towards
// +y) and distance r takes the one of column a / 2 pi x w and row
// r / R x (h - 1). direction 1 (back): the pixel (x, y) takes the one at
// angle x / w x 2 pi and distance y / (h - 1) x R.
bool Polar(RasterImage& image, int direction);

// Zoom waves about (cx, cy): a pixel at distance r takes the one at
// r x (1 + amplitude / 100 x sin(2 pi r / wavelength)) on the same ray.
bool ZoomWave(RasterImage& image, int amplitude, int wavelength, int cx, int cy);

// Radial waves about (cx, cy): a pixel at distance r turns along its ring
// by an arc of amplitude x sin(2 pi r / wavelength + phase degrees) pixels.
bool RadialWave(RasterImage& image, int amplitude, int wavelength, int phase, int cx, int cy);

// A shear along one arch of a sine: direction 0 moves row y right by
// round(amplitude x sin(pi y / (h - 1))), direction 1 column x down by
// round(amplitude x sin(pi x / (w - 1))); first and last rows (columns)
// stay, pixels moved in from outside repeat the edge.
bool WaveShear(RasterImage& image, int amplitude, int direction);

// Bends the picture about column cx: column x moves up by
// round(strength / 100 x (x - cx)^2 / R), R half the width (strength
// -100 to 100; negative bends down).
bool Bending(RasterImage& image, int strength, int cx);

// A wave of a drawn shape: over each wavelength the offset runs in
// straight lines through 0, first, 0, second and 0 at 0, 1/4, 1/2, 3/4
// and 1 of the wavelength, scaled by scale percent.
// direction 0 moves each column down by the rounded offset at its x,
// direction 1 each row right by the offset at its y; pixels moved in from
// outside repeat the edge.
bool FreeHandWave(RasterImage& image, int first, int second, int scale, int wavelength, int direction);

}  // namespace imaging
