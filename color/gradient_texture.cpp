// Texture images of the gradient editor, read through the image codecs.
#include <cmath>

#include "color/gradient_stops.h"
#include "platform/imaging/image_codec.h"

imaging::CodecError LoadGradientTexture(const std::string& path, RasterImage& image, int* width, int* height)
{
    imaging::ImageFileInfo info;
    if (const imaging::CodecError e = imaging::ReadImageInfo(path, info); e != imaging::CodecError::None) return e;
    // The pixels go into a local image first; the outputs are written only once both reads have
    // succeeded.
    RasterImage loaded;
    if (const imaging::CodecError e = imaging::LoadImage(path, loaded); e != imaging::CodecError::None) return e;
    // Both axes need a resolution, or both fall back to pixels. 300 pixels at 150 give 300 / 150 *
    // 10000 = 20000.
    if (info.xResolution > 0 && info.yResolution > 0) {
        *width = static_cast<int>(std::trunc(static_cast<double>(loaded.Width()) / info.xResolution * 10000.0));
        *height = static_cast<int>(std::trunc(static_cast<double>(loaded.Height()) / info.yResolution * 10000.0));
    } else {
        *width = loaded.Width();
        *height = loaded.Height();
    }
    image = std::move(loaded);
    return imaging::CodecError::None;
}
