// Bridge between the toolkit and the drawing surface, for app/ and view/
// only: give a view's back buffer to a surface, make contexts on toolkit
// images, and convert raster images.
#pragma once

#include <QImage>

#include <memory>

#include "platform/gfx/dc.h"
#include "platform/gfx/raster_image.h"

// The image must stay alive while the surface uses it (null detaches).
// It is converted to Format_RGB32 when it has another format.
void SetSurfaceImage(CSurface& surface, QImage* image);
QImage* SurfaceImage(const CSurface& surface);

// A context drawing directly on the image (kept in Format_RGB32 or ARGB32).
std::unique_ptr<CDC> CreateImageDC(QImage* image);

QImage ToQImage(const RasterImage& image);
RasterImage FromQImage(const QImage& image);
