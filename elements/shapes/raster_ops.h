#pragma once
// The image operations of the shadow and of the silhouettes, with a quick
// path for 24-bit images: the results are those of the image's own Smooth
// and Combine (subtraction), pixel for pixel.

class RasterImage;

namespace shapes {

// Box smoothing of the given size (the box clipped at the borders, the mean
// rounded half up), as RasterImage::Smooth.
bool SmoothImage(RasterImage& image, int dimension);

// d = max(0, d - s) channel by channel over the rectangle, as
// RasterImage::Combine with CombineMode::SubtractSource.
bool SubtractImage(RasterImage& target, int dx, int dy, int w, int h, const RasterImage& source, int sx, int sy);

}  // namespace shapes
