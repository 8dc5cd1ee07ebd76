// Texture images of the gradient editor, read through the image codecs.
#include <cmath>

#include "color/gradient_stops.h"
#include "platform/imaging/image_codec.h"

bool LoadGradientTexture(const std::string& path, RasterImage& image, int* width, int* height)
{
    image.Free();
    imaging::ImageFileInfo info;
    if (imaging::ReadImageInfo(path, info) != imaging::CodecError::None) return false;
    RasterImage loaded;
    if (imaging::LoadImage(path, loaded) != imaging::CodecError::None) return false;
    if (info.xResolution > 0 && info.yResolution > 0) {
        *width = static_cast<int>(std::trunc(static_cast<double>(loaded.Width()) / info.xResolution * 10000.0));
        *height = static_cast<int>(std::trunc(static_cast<double>(loaded.Height()) / info.yResolution * 10000.0));
    } else {
        *width = loaded.Width();
        *height = loaded.Height();
    }
    image = std::move(loaded);
    return true;
}
