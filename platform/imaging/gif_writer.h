// GIF files for the web: one picture of at most 256 colours, written by
// giflib.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/raster_image.h"
#include "platform/imaging/image_codec.h"

namespace imaging {

// Encodes the picture as a GIF89a image. Palette pictures keep their
// colours; deeper ones are reduced by median cut to at most 256 colours
// first. The colour map holds the colours used, padded to a power of two. Sides over 65535 pixels give TooLarge; an empty picture
// WriteFailed. `out` is cleared first and left empty on failure.
CodecError SaveGif(const RasterImage& image, std::vector<std::uint8_t>& out);

}  // namespace imaging
