// Distortions, mosaic and colour-count operations on RasterImage. Rows are
// those of the picture as seen (row 0 on top). Geometric effects sample the
// nearest source pixel; palette pictures are first turned into 24-bit ones
// for them. Each answers false and leaves the picture alone when it has
// nothing to work on or an argument is unusable.
#pragma once

#include "platform/gfx/raster_image.h"

namespace imaging {

// Turns the picture about (cx, cy): a pixel at distance r from the centre
// turns by angle x (1 - r / R) degrees, R being half the shorter side;
// pixels at R or farther stay. Positive angles turn from +x towards +y
// (rows downwards).
bool Swirl(RasterImage& image, int angle, int cx, int cy);

// Waves of amplitude pixels and wavelength pixels: direction 0 moves each
// column down by round(amplitude x sin(2 pi x / wavelength)), direction 1
// each row right by round(amplitude x sin(2 pi y / wavelength)); pixels
// moved in from outside repeat the edge.
bool Wave(RasterImage& image, int amplitude, int wavelength, int direction);

// Wind: each pixel becomes the mean of itself and the strength - 1 pixels
// on its windward side in its row (direction 0: wind from the left, 1: from
// the right), the edge pixel repeated. Strength 1 changes nothing.
bool Wind(RasterImage& image, int strength, int direction);

// Squares of size x size pixels from the top-left corner, each painted with
// the mean of its pixels (channel by channel, truncated).
bool Mosaic(RasterImage& image, int size);

// Cells of cellWidth x cellHeight pixels from the top-left corner, each
// painted with the colour of its middle pixel (x0 + width / 2, y0 +
// height / 2, kept inside the picture).
bool Pixelate(RasterImage& image, int cellWidth, int cellHeight);

// Rings about (cx, cy): a pixel at distance r takes the one at distance
// r + amplitude x sin(2 pi r / wavelength) on the same ray.
bool Ripple(RasterImage& image, int amplitude, int wavelength, int cx, int cy);

// A lens about (cx, cy) over half the shorter side R: a pixel at distance
// r < R takes the one at R x (r / R)^(1 + strength / 100) on the same ray;
// strength -100 to 100, positive bulging, negative pinching.
bool Spherize(RasterImage& image, int strength, int cx, int cy);

// The same lens across a cylinder: direction 0 bends the columns about the
// middle column (R half the width), direction 1 the rows about the middle
// row (R half the height); a pixel at d from the middle, |d| < R, takes the
// one at R x (|d| / R)^(1 + strength / 100) on the same side.
bool Cylindrical(RasterImage& image, int strength, int direction);

// Each pixel takes one picked at random up to dx columns and dy rows away
// (the same seed, the same picks).
bool Impressionist(RasterImage& image, int dx, int dy, unsigned seed = 1);

// levels values per channel (2 to 256): v becomes q x 255 / (levels - 1)
// with q = (v x (levels - 1) + 127) / 255.
bool Posterize(RasterImage& image, int levels);

// At most count colours (2 or more), chosen by median cut over the colours
// present, keeping the depth; a picture of count colours or fewer is left
// as it is. Palette pictures become 24-bit ones first.
bool ReduceColours(RasterImage& image, int count);

// Changes the depth to bitsPerPixel (1, 4, 8, 24 or 32). Down to a palette
// depth the palette holds the colours of a median cut of at most
// min(count, 2^bits) colours (count 0: 2^bits); above, count limits the
// colours first when it is not 0.
bool ChangeBitsPerPixel(RasterImage& image, int bitsPerPixel, int count);

// Tints the picture with the hue (degrees, 0 red, 120 green, 240 blue):
// each channel becomes g x (255 + t) / 510, g the pixel's luminance and t
// that channel of the hue at full saturation.
bool Tint(RasterImage& image, int hue);

// Pixels whose intensity lies in low..high become inColour, the others
// outColour. channel 0 measures the luminance, 1 red, 2 green, 3 blue.
bool IntensityDetect(RasterImage& image, int low, int high, COLORREF outColour, COLORREF inColour, int channel);

// 0.299 R + 0.587 G + 0.114 B, rounded.
int Luminance(COLORREF c);

}  // namespace imaging
