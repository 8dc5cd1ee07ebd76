// Image operations on RasterImage beyond the container's own: turning by
// any angle, slanting, resizing, inverting, colour planes, grey tests and
// conversions, filling a connected area, and painting through a 1-bit mask.
// Every operation leaves its image unchanged when it answers false.
#pragma once

#include <array>

#include "platform/gfx/raster_image.h"

namespace imaging {

// Largest side and pixel count that a resize or turn may produce.
inline constexpr int kMaxSide = 60000;
inline constexpr long long kMaxResultPixels = 200'000'000LL;

// Turns the picture by hundredths of a degree, clockwise as seen (rows run
// downward). With grow the image becomes the bounding box of the turned
// picture, else it keeps its size and the corners are cut. Uncovered pixels
// take the fill colour (the nearest palette entry for palette images).
// Quarter turns move pixels exactly and exchange the horizontal and
// vertical resolutions with the sides.
bool Rotate(RasterImage& image, int hundredths, bool grow, COLORREF fill);

// Slants the picture horizontally by hundredths of a degree, -4500 to 4500:
// the top row moves by height x tan(angle) to the right (left for negative
// angles) and the bottom row stays. With grow the width takes the whole
// slanted picture; uncovered pixels take the fill colour.
bool Shear(RasterImage& image, int hundredths, bool grow, COLORREF fill);

// Resamples to width x height pixels: smooth averages the covered source
// area (colour images; palette images keep nearest samples), plain takes the
// nearest pixel. Refuses sizes under 1 pixel or past kMaxSide/kMaxResultPixels.
bool Resize(RasterImage& image, int width, int height, bool smooth);

// Greyscale test: 0 when some colour is not grey; otherwise 8 when the image
// is an 8-bit image whose palette is the ramp index i = grey i (its bytes are
// the grey levels), and 1 for any other grey image.
int GreyscaleKind(const RasterImage& image);

// Makes an 8-bit image whose palette is the grey ramp and whose bytes are
// the luminance of each pixel.
bool ToGrey8(const RasterImage& image, RasterImage& out);
// The same luminance for row y of the image alone (top row 0), into out
// (width bytes); colours is the room the row's colours are read into.
void GreyRow(const RasterImage& image, int y, std::vector<COLORREF>& colours, BYTE* out);

// Inverts every colour (palette images invert their palette).
bool Invert(RasterImage& image);

// Colour spaces of SeparatePlanes.
enum class PlaneSpace { RGB = 0, CMYK = 1, HSV = 2, HLS = 3, CMY = 4 };
// Splits the picture into 8-bit grey planes (grey-ramp palette), top-left,
// with the image's resolution: RGB gives blue, green, red; CMYK the cyan,
// magenta, yellow and black ink amounts (255 = full ink); CMY cyan, magenta
// and yellow; HSV hue (0..255 for 0..360 degrees), saturation, value; HLS
// hue, lightness, saturation. Answers the number of planes, 0 on failure.
int SeparatePlanes(const RasterImage& image, PlaneSpace space, std::array<RasterImage, 4>& planes);

// Fills the 4-connected area of the surface colour around (x, y) with the
// fill colour. False when (x, y) is outside or not of the surface colour.
bool FloodFillSurface(RasterImage& image, int x, int y, COLORREF surface, COLORREF fill);

// Softens the picture with a box filter of size x size pixels.
bool Soften(RasterImage& image, int size);

// Paints image stretched onto the device rectangle dst of dc, only where the
// 1-bit mask (of the image's size, index 1 = paint) is set.
bool PaintThroughMask(CDC& dc, const CRect& dst, const RasterImage& image, const RasterImage& mask);

// The storage row i of the image (row i of memory order: the top row of a
// top-left image, the bottom row of a bottom-left one).
BYTE* StorageRow(RasterImage& image, int i);
const BYTE* StorageRow(const RasterImage& image, int i);

}  // namespace imaging
