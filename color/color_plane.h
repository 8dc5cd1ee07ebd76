#pragma once
// The colour plane of the palette window (the RGB cube seen along its grey
// diagonal, 256 x 256 pixels, rows stored from the bottom) and the shade bars
// (one colour's lightness from black at the top to nearly white at the
// bottom), with the picks that read them.

#include "platform/gfx/raster_image.h"
#include "platform/types.h"

// Builds the plane: black background with the three light faces of the cube
// (onWhite: white background with the three dark faces).  Points that fall
// outside the 256 x 256 pixels are skipped.
RasterImage BuildColorPlane(bool onWhite);
// Where a colour of a face lands: column and row (row 0 at the bottom).
void ColorPlanePoint(int r, int g, int b, int* column, int* row);

// The pixel of a plane shown stretched over a rectangle, under a point
// (column (x - left) * 256 / width, row from the top (y - top) * 256 / height).
COLORREF PickColorPlane(const RasterImage& plane, const CRect& shown, int x, int y);

// A shade bar of a colour, width x height: row y (from the top) painted with
// the colour's hue and saturation at lightness y / height.
RasterImage BuildShadeBar(COLORREF color, int width, int height);
// The bar's colour on the row shown at y (column 0).
COLORREF PickShadeBar(const RasterImage& bar, const CRect& shown, int y);
// The HSL lightness of a colour (0 black .. 1 white).
double ColorLightness(COLORREF c);
