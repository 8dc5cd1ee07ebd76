// Helpers shared by the drawing-surface tests.
#pragma once

#include <QImage>

#include <random>

#include "platform/gfx/dc.h"
#include "platform/gfx/qt_surface.h"

inline QImage makeImage(int w, int h, COLORREF fill) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(qRgb(GetRValue(fill), GetGValue(fill), GetBValue(fill)));
  return img;
}

// A deterministic colourful background, so that raster operations show.
inline QImage noiseImage(int w, int h, unsigned seed = 7) {
  QImage img(w, h, QImage::Format_RGB32);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, 0xFF000000u | (rng() & 0xFFFFFFu));
  return img;
}

// What draw lays on a w x h noise background (seed) through one batch of
// queued drawing, painted when the batch ends.
template <class Draw>
QImage drawnInABatch(int w, int h, unsigned seed, Draw&& draw) {
  QImage img = noiseImage(w, h, seed);
  CSurface surface;
  SetSurfaceImage(surface, &img);
  {
    CClientDC dc(&surface);
    CDrawBatch batch(&dc);
    draw(&dc);
  }
  SetSurfaceImage(surface, nullptr);
  return img;
}

inline COLORREF px(const QImage& img, int x, int y) {
  const QRgb c = img.pixel(x, y);
  return RGB(qRed(c), qGreen(c), qBlue(c));
}

inline int countDiff(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += (a.pixel(x, y) != b.pixel(x, y));
  return n;
}
