/*
 * Binds toolkit images to the drawing classes: a surface or a context draws through a pointer to
 * the caller's QImage, so that image must outlive its use. An image that is neither RGB32 nor
 * ARGB32 is converted in place first. Raster conversions are handed on to gfx_detail.
 */
#include "platform/gfx/qt_surface.h"

#include "platform/gfx/gfx_internal.h"

void SetSurfaceImage(CSurface& surface, QImage* image) {
  surface.impl()->sync();
  if (image && image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32)
    *image = image->convertToFormat(QImage::Format_RGB32);
  surface.impl()->image = image;
}

QImage* SurfaceImage(const CSurface& surface) { return surface.impl()->image; }

namespace {
class QImageDC : public CDC {
 public:
  explicit QImageDC(QImage* image) {
    if (image && image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32)
      *image = image->convertToFormat(QImage::Format_RGB32);
    d->img = image;
  }
};
}  // namespace

std::unique_ptr<CDC> CreateImageDC(QImage* image) { return std::make_unique<QImageDC>(image); }

QImage ToQImage(const RasterImage& image) { return gfx_detail::rasterToQImage(image); }

RasterImage FromQImage(const QImage& image) {
  RasterImage out;
  gfx_detail::qimageToRaster(image, out);
  return out;
}
