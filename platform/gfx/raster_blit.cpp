// Painting a raster image onto a context: only the pixels that can show are
// converted. On a pixel surface the destination is sampled straight from the
// image rows (the same nearest-pixel mapping as every other transfer), so a
// large picture shown small or shown in part costs what the screen shows,
// not what the picture holds.

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gfx/gfx_internal.h"
#include "platform/gfx/raster_image.h"

namespace gfx_detail {

namespace {

// Colours of a palette image as toolkit pixels.
std::vector<QRgb> paletteTable(const RasterImage& image) {
  std::vector<QRgb> table(256, 0xFF000000u);
  const auto& pal = image.Palette();
  for (std::size_t i = 0; i < pal.size() && i < 256; ++i)
    table[i] = qRgb(pal[i].rgbRed, pal[i].rgbGreen, pal[i].rgbBlue);
  return table;
}

QRgb samplePixel(const RasterImage& image, const BYTE* row, int x, const std::vector<QRgb>& table) {
  const int bpp = image.BitsPerPixel();
  switch (bpp) {
    case 1: return table[(row[x >> 3] >> (7 - (x & 7))) & 1];
    case 4: return table[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
    case 8: return table[row[x]];
    default: {
      const BYTE* p = row + static_cast<std::ptrdiff_t>(x) * (bpp / 8);
      return image.Order() == ColorOrder::BGR ? qRgb(p[2], p[1], p[0]) : qRgb(p[0], p[1], p[2]);
    }
  }
}

// The part of the image inside the rectangle as a toolkit image.
QImage convertPart(const RasterImage& image, const QRect& part) {
  QImage out(part.size(), QImage::Format_RGB32);
  const std::vector<QRgb> table = image.BitsPerPixel() <= 8 ? paletteTable(image) : std::vector<QRgb>();
  for (int y = 0; y < part.height(); ++y) {
    const BYTE* row = image.ScanLine(part.top() + y);
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < part.width(); ++x) line[x] = samplePixel(image, row, part.left() + x, table);
  }
  return out;
}

}  // namespace

bool blitRaster(DCImpl& d, const RasterImage& image, QRect srcRect, QRect dst, DWORD rop) {
  if (!image.IsAllocated()) return false;
  if (dst.width() == 0 || dst.height() == 0) return true;
  const QRect whole(0, 0, image.Width(), image.Height());
  // Normalised rectangles with mirror flags, as the other transfers take them.
  bool mirrorX = false, mirrorY = false;
  if (dst.width() < 0) { mirrorX = !mirrorX; dst = QRect(dst.x() + dst.width(), dst.y(), -dst.width(), dst.height()); }
  if (dst.height() < 0) { mirrorY = !mirrorY; dst = QRect(dst.x(), dst.y() + dst.height(), dst.width(), -dst.height()); }
  if (srcRect.width() < 0) { mirrorX = !mirrorX; srcRect = QRect(srcRect.x() + srcRect.width(), srcRect.y(), -srcRect.width(), srcRect.height()); }
  if (srcRect.height() < 0) { mirrorY = !mirrorY; srcRect = QRect(srcRect.x(), srcRect.y() + srcRect.height(), srcRect.width(), -srcRect.height()); }
  if (srcRect.isEmpty()) return false;
  const QRect inside = srcRect.intersected(whole);
  if (inside.isEmpty()) return true;

  if (d.hasPainter() || d.st.stretchMode == HALFTONE || !d.hasPixels()) {
    // Printers and smoothed stretching: the source part only, then the
    // general transfer (pixels outside the picture still map outside).
    const QImage part = convertPart(image, inside);
    QRect s = srcRect.translated(-inside.topLeft());
    if (mirrorX) s = QRect(s.x() + s.width(), s.y(), -s.width(), s.height());
    if (mirrorY) s = QRect(s.x(), s.y() + s.height(), s.width(), -s.height());
    return blitImage(d, part, false, s, dst, rop, 0, 0);
  }

  // Pixel surface: the visible part of the destination, sampled directly.
  QRect vis = dst.intersected(d.deviceRect());
  if (d.st.clip) {
    const RECT cb = d.st.clip->bounds();
    vis = vis.intersected(QRect(QPoint(cb.left, cb.top), QPoint(cb.right - 1, cb.bottom - 1)));
  }
  if (vis.isEmpty()) return true;
  const double fx = static_cast<double>(srcRect.width()) / dst.width();
  const double fy = static_cast<double>(srcRect.height()) / dst.height();
  auto srcCol = [&](int x) {
    int ox = static_cast<int>((x - dst.left() + 0.5) * fx);
    ox = std::clamp(ox, 0, srcRect.width() - 1);
    if (mirrorX) ox = srcRect.width() - 1 - ox;
    return srcRect.left() + ox;
  };
  auto srcRow = [&](int y) {
    int oy = static_cast<int>((y - dst.top() + 0.5) * fy);
    oy = std::clamp(oy, 0, srcRect.height() - 1);
    if (mirrorY) oy = srcRect.height() - 1 - oy;
    return srcRect.top() + oy;
  };
  // Columns and rows whose source lies in the picture (a contiguous run,
  // the mapping being monotonic); the others are left as they are.
  std::vector<int> cols;
  int x0 = -1, x1 = -1;
  for (int x = vis.left(); x <= vis.right(); ++x) {
    const int sx = srcCol(x);
    if (sx < 0 || sx >= image.Width()) continue;
    if (x0 < 0) x0 = x;
    x1 = x;
  }
  int y0 = -1, y1 = -1;
  for (int y = vis.top(); y <= vis.bottom(); ++y) {
    const int sy = srcRow(y);
    if (sy < 0 || sy >= image.Height()) continue;
    if (y0 < 0) y0 = y;
    y1 = y;
  }
  if (x0 < 0 || y0 < 0) return true;
  const QRect area(QPoint(x0, y0), QPoint(x1, y1));
  cols.resize(static_cast<std::size_t>(area.width()));
  for (int x = area.left(); x <= area.right(); ++x) cols[static_cast<std::size_t>(x - area.left())] = srcCol(x);
  const std::vector<QRgb> table = image.BitsPerPixel() <= 8 ? paletteTable(image) : std::vector<QRgb>();
  QImage part(area.size(), QImage::Format_RGB32);
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const BYTE* row = image.ScanLine(srcRow(y));
    auto* line = reinterpret_cast<QRgb*>(part.scanLine(y - area.top()));
    for (int i = 0; i < area.width(); ++i) line[i] = samplePixel(image, row, cols[static_cast<std::size_t>(i)], table);
  }
  return blitImage(d, part, false, QRect(QPoint(0, 0), area.size()), area, rop, 0, 0);
}

}  // namespace gfx_detail
