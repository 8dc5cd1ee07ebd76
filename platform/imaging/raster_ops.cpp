/*
 * Turns, shears, resizes, inverts, splits, fills and masks raster pictures at palette and
 * true-colour depths. The geometric operations share one path: makeLike builds an empty picture of
 * the same kind, each target pixel is fetched from the source or filled, and finish swaps the
 * result in and restores the view. The source is therefore intact until the result is complete,
 * and a failed allocation leaves it alone. Grey conversion and plane separation go through rows of
 * colours instead, which hides depth and byte order from them.
 */
#include "platform/imaging/raster_ops.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/gfx/gdi.h"
#include "platform/gfx/region.h"
#include "platform/imaging/effect_pixels.h"

namespace imaging {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The leftmost pixel sits in the highest bits: at 1 bit, x = 10 is bit 5 of byte 1; at 4 bits, an
// even x is the high half of its byte.
int paletteIndexAt(const BYTE* row, int bpp, int x) {
  switch (bpp) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    default: return row[x];
  }
}

// Changes the pixel's own bits and keeps its neighbours in the same byte. At 1 bit a non-zero
// index sets the bit; at 4 bits the low four bits of i are kept.
void putPaletteIndex(BYTE* row, int bpp, int x, int i) {
  switch (bpp) {
    case 1: {
      const BYTE m = static_cast<BYTE>(0x80 >> (x & 7));
      row[x >> 3] = static_cast<BYTE>(i ? row[x >> 3] | m : row[x >> 3] & ~m);
      break;
    }
    case 4: {
      BYTE& b = row[x >> 1];
      b = (x & 1) ? static_cast<BYTE>((b & 0xF0) | (i & 0xF)) : static_cast<BYTE>((b & 0x0F) | ((i & 0xF) << 4));
      break;
    }
    default: row[x] = static_cast<BYTE>(i);
  }
}

// Weighted squared distance, green counting most and blue least; the first entry wins a tie, and
// an empty palette gives 0.
int nearestPaletteIndex(const std::vector<RGBQUAD>& pal, COLORREF c) {
  int best = 0;
  long long bestD = -1;
  for (std::size_t i = 0; i < pal.size(); ++i) {
    const long long dr = static_cast<int>(GetRValue(c)) - pal[i].rgbRed;
    const long long dg = static_cast<int>(GetGValue(c)) - pal[i].rgbGreen;
    const long long db = static_cast<int>(GetBValue(c)) - pal[i].rgbBlue;
    const long long dd = dr * dr * 3 + dg * dg * 4 + db * db * 2;
    if (bestD < 0 || dd < bestD) {
      bestD = dd;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// Copies one pixel between two images of the same depth and byte order.
struct PixelCopier {
  int bpp;
  int bytes;
  // Palette indices are copied as they stand, so both images need the same palette; makeLike hands
  // it over.
  void copy(const BYTE* srow, int sx, BYTE* drow, int dx) const {
    if (bpp >= 8)
      std::memcpy(drow + static_cast<std::ptrdiff_t>(dx) * bytes, srow + static_cast<std::ptrdiff_t>(sx) * bytes,
                  static_cast<std::size_t>(bytes));
    else
      putPaletteIndex(drow, bpp, dx, paletteIndexAt(srow, bpp, sx));
  }
};

// Writes the fill colour (or its palette index) at x of a row.
struct PixelFiller {
  int bpp;
  int index = 0;
  BYTE px[4] = {0, 0, 0, 0};
  PixelFiller(const RasterImage& img, COLORREF c) : bpp(img.BitsPerPixel()) {
    // The colour is resolved once here, so that put, run pixel by pixel, does no palette search. A
    // palette image gets the nearest entry, which need not be the exact colour.
    if (bpp <= 8) {
      index = nearestPaletteIndex(img.Palette(), c);
    } else if (img.Order() == ColorOrder::BGR) {
      px[0] = GetBValue(c); px[1] = GetGValue(c); px[2] = GetRValue(c);
    } else {
      px[0] = GetRValue(c); px[1] = GetGValue(c); px[2] = GetBValue(c);
    }
  }
  void put(BYTE* row, int x) const {
    if (bpp <= 8)
      putPaletteIndex(row, bpp, x, index);
    else
      std::memcpy(row + static_cast<std::ptrdiff_t>(x) * (bpp / 8), px, static_cast<std::size_t>(bpp / 8));
  }
};

// A new image of the same kind (depth, order, view, palette, resolution).
bool makeLike(const RasterImage& like, int w, int h, RasterImage& out) {
  // Sides first, then the product in 64 bits, so an oversized request is refused before memory is
  // asked for. out changes on success alone.
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return false;
  if (static_cast<long long>(w) * h > kMaxResultPixels) return false;
  RasterImage img;
  img.SetResolution(like.XResolution(), like.YResolution());
  if (!img.Create(w, h, like.BitsPerPixel(), like.Order(), VIEW_TOP_LEFT,
                  like.BitsPerPixel() <= 8 ? &like.Palette() : nullptr))
    return false;
  out = std::move(img);
  return true;
}

// Keeps the view perspective of the source: the new image was built top-left.
void finish(RasterImage& image, RasterImage&& built) {
  const int view = image.ViewPerspective();
  image = std::move(built);
  if (view != VIEW_TOP_LEFT) image.ChangeViewPerspective(view);
}

// Colours of one row (COLORREF per pixel).
void readRowColors(const RasterImage& img, int y, std::vector<COLORREF>& out) {
  const int w = img.Width();
  out.resize(static_cast<std::size_t>(w));
  const BYTE* row = img.ScanLine(y);
  const int bpp = img.BitsPerPixel();
  if (bpp <= 8) {
    const auto& pal = img.Palette();
    for (int x = 0; x < w; ++x) {
      const int i = paletteIndexAt(row, bpp, x);
      // An index past the end of a short palette reads as black instead of running off the table.
      if (i < static_cast<int>(pal.size())) {
        const RGBQUAD& q = pal[static_cast<std::size_t>(i)];
        out[static_cast<std::size_t>(x)] = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
      } else {
        out[static_cast<std::size_t>(x)] = 0;
      }
    }
    return;
  }
  const int step = bpp / 8;
  const bool bgr = img.Order() == ColorOrder::BGR;
  for (int x = 0; x < w; ++x) {
    const BYTE* p = row + static_cast<std::ptrdiff_t>(x) * step;
    out[static_cast<std::size_t>(x)] = bgr ? RGB(p[2], p[1], p[0]) : RGB(p[0], p[1], p[2]);
  }
}

std::vector<RGBQUAD> greyRamp256() {
  std::vector<RGBQUAD> p(256);
  for (int i = 0; i < 256; ++i) p[static_cast<std::size_t>(i)] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
  return p;
}

// Turns clockwise by quarters x 90 degrees, for quarters 1 to 3. In a 3 x 2 picture turned once,
// target (0, 0) takes source (0, 1): the bottom-left pixel moves to the top-left.
bool quarterTurn(RasterImage& image, int quarters) {
  const int w = image.Width(), h = image.Height();
  const int nw = quarters % 2 ? h : w, nh = quarters % 2 ? w : h;
  RasterImage out;
  if (!makeLike(image, nw, nh, out)) return false;
  // The dots per inch go with the sides they measure: a picture scanned at
  // 100 across and 200 down is, turned a quarter, 200 across and 100 down.
  if (quarters % 2) out.SetResolution(image.YResolution(), image.XResolution());
  const PixelCopier cp{image.BitsPerPixel(), std::max(1, image.BitsPerPixel() / 8)};
  for (int y = 0; y < nh; ++y) {
    BYTE* drow = out.ScanLine(y);
    for (int x = 0; x < nw; ++x) {
      int sx = x, sy = y;
      switch (quarters) {
        case 1: sx = y; sy = h - 1 - x; break;
        case 2: sx = w - 1 - x; sy = h - 1 - y; break;
        case 3: sx = w - 1 - y; sy = x; break;
        default: break;
      }
      cp.copy(image.ScanLine(sy), sx, drow, x);
    }
  }
  finish(image, std::move(out));
  return true;
}

}  // namespace

// In a view other than top-left the rows are counted from the other end: with 10 rows, i = 0 gives
// ScanLine(9).
BYTE* StorageRow(RasterImage& image, int i) {
  return image.ScanLine(image.ViewPerspective() == VIEW_TOP_LEFT ? i : image.Height() - 1 - i);
}

const BYTE* StorageRow(const RasterImage& image, int i) {
  return image.ScanLine(image.ViewPerspective() == VIEW_TOP_LEFT ? i : image.Height() - 1 - i);
}

// Works backwards: for each target pixel the source point is computed and the pixel under it
// copied, so the turn leaves no gaps. Points outside the source take the fill colour.
bool Rotate(RasterImage& image, int hundredths, bool grow, COLORREF fill) {
  if (!image.IsAllocated()) return false;
  int a = hundredths % 36000;
  // The remainder keeps the sign of the angle: -9000 becomes 27000, three quarters clockwise.
  if (a < 0) a += 36000;
  if (a == 0) return true;
  const int w = image.Width(), h = image.Height();
  // Exact turns go by plain index swaps. A quarter turn of an oblong picture that must keep its
  // size does not qualify, since its sides would change places; it takes the general way below.
  if (a % 9000 == 0 && (grow || a == 18000 || w == h)) return quarterTurn(image, a / 9000);
  const double t = a / 100.0 * kPi / 180.0;
  const double c = std::cos(t), s = std::sin(t);
  int nw = w, nh = h;
  if (grow) {
    // The bounding box of the turned picture: 100 x 50 at 45 degrees needs 150 x 0.7071, so 106
    // pixels each way.
    nw = static_cast<int>(std::lround(w * std::fabs(c) + h * std::fabs(s)));
    nh = static_cast<int>(std::lround(w * std::fabs(s) + h * std::fabs(c)));
    nw = std::max(nw, 1);
    nh = std::max(nh, 1);
  }
  RasterImage out;
  if (!makeLike(image, nw, nh, out)) return false;
  const PixelCopier cp{image.BitsPerPixel(), std::max(1, image.BitsPerPixel() / 8)};
  const PixelFiller pf(image, fill);
  const double scx = w / 2.0, scy = h / 2.0, dcx = nw / 2.0, dcy = nh / 2.0;
  for (int y = 0; y < nh; ++y) {
    BYTE* drow = out.ScanLine(y);
    const double dy = y + 0.5 - dcy;
    for (int x = 0; x < nw; ++x) {
      const double dx = x + 0.5 - dcx;
      // Back through the turn: the source point of this pixel's centre.
      const double sxf = dx * c + dy * s + scx;
      const double syf = -dx * s + dy * c + scy;
      // floor, not a plain cast: -0.3 has to become -1 and be filled, while a cast gives 0 and
      // would smear the edge pixel outwards.
      const int sx = static_cast<int>(std::floor(sxf)), sy = static_cast<int>(std::floor(syf));
      if (sx >= 0 && sx < w && sy >= 0 && sy < h)
        cp.copy(image.ScanLine(sy), sx, drow, x);
      else
        pf.put(drow, x);
    }
  }
  finish(image, std::move(out));
  return true;
}

bool Shear(RasterImage& image, int hundredths, bool grow, COLORREF fill) {
  if (!image.IsAllocated() || hundredths < -4500 || hundredths > 4500) return false;
  if (hundredths == 0) return true;
  const int w = image.Width(), h = image.Height();
  const double t = std::tan(hundredths / 100.0 * kPi / 180.0);
  const double spread = h * std::fabs(t);
  // The small subtraction keeps rounding noise in the tangent from adding a column: 100 rows at 45
  // degrees widen the picture by 100, not 101.
  const int nw = grow ? w + static_cast<int>(std::ceil(spread - 1e-9)) : w;
  RasterImage out;
  if (!makeLike(image, nw, h, out)) return false;
  const PixelCopier cp{image.BitsPerPixel(), std::max(1, image.BitsPerPixel() / 8)};
  const PixelFiller pf(image, fill);
  // A negative angle pushes rows to the left; starting from the full spread keeps the shifts
  // positive, so the upper rows do not leave the grown picture.
  const double base = (grow && t < 0) ? spread : 0.0;
  for (int y = 0; y < h; ++y) {
    BYTE* drow = out.ScanLine(y);
    const BYTE* srow = image.ScanLine(y);
    // Measured at the row's middle: at 45 degrees and 100 rows the top row moves 99.5 pixels and
    // the bottom one 0.5.
    const double shift = base + (h - y - 0.5) * t;
    for (int x = 0; x < nw; ++x) {
      const int sx = static_cast<int>(std::floor(x + 0.5 - shift));
      if (sx >= 0 && sx < w)
        cp.copy(srow, sx, drow, x);
      else
        pf.put(drow, x);
    }
  }
  finish(image, std::move(out));
  return true;
}

bool Resize(RasterImage& image, int width, int height, bool smooth) {
  if (!image.IsAllocated()) return false;
  RasterImage out;
  if (!makeLike(image, width, height, out)) return false;
  const int w = image.Width(), h = image.Height();
  const int bpp = image.BitsPerPixel();
  // Averaged palette indices would stand for unrelated colours, so palette pictures take the
  // nearest pixel even when smooth is asked for.
  if (!smooth || bpp <= 8) {
    const PixelCopier cp{bpp, std::max(1, bpp / 8)};
    std::vector<int> xs(static_cast<std::size_t>(width));
    // Sampled at the centres of the target pixels: 4 to 2 takes pixels 1 and 3, 2 to 4 takes 0, 0,
    // 1, 1.
    for (int x = 0; x < width; ++x)
      xs[static_cast<std::size_t>(x)] = std::min(w - 1, static_cast<int>((x + 0.5) * w / width));
    for (int y = 0; y < height; ++y) {
      const int sy = std::min(h - 1, static_cast<int>((y + 0.5) * h / height));
      const BYTE* srow = image.ScanLine(sy);
      BYTE* drow = out.ScanLine(y);
      for (int x = 0; x < width; ++x) cp.copy(srow, xs[static_cast<std::size_t>(x)], drow, x);
    }
    finish(image, std::move(out));
    return true;
  }
  // Area averaging, one axis after the other, every byte channel alike.
  const int ch = bpp / 8;
  struct Tap {
    int first = 0;
    std::vector<float> weights;
  };
  // For each target position, the source pixels under its footprint and their shares, which add up
  // to 1. From 5 to 2, the first position covers 0 to 2.5: weights 1, 1, 0.5, divided by 2.5,
  // become 0.4, 0.4, 0.2.
  auto taps = [](int from, int to) {
    std::vector<Tap> t(static_cast<std::size_t>(to));
    const double scale = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
      double a = i * scale, b = (i + 1) * scale;
      if (scale < 1.0) {  // enlarging: a one-pixel footprint centred on the sample
        // From 2 to 4, position 1 has its centre at 0.75 and covers 0.25 to 1.25, so pixel 0
        // weighs 0.75 and pixel 1 weighs 0.25.
        const double c = (i + 0.5) * scale;
        a = c - 0.5;
        b = c + 0.5;
      }
      a = std::max(0.0, a);
      b = std::min(static_cast<double>(from), b);
      const int first = static_cast<int>(std::floor(a));
      const int last = std::max(first, static_cast<int>(std::ceil(b)) - 1);
      Tap& tp = t[static_cast<std::size_t>(i)];
      tp.first = first;
      double sum = 0;
      for (int k = first; k <= last && k < from; ++k) {
        const double wgt = std::min(b, k + 1.0) - std::max(a, static_cast<double>(k));
        tp.weights.push_back(static_cast<float>(std::max(0.0, wgt)));
        sum += std::max(0.0, wgt);
      }
      if (sum <= 0) {
        tp.weights.assign(1, 1.0f);
      } else {
        // A footprint cut off at the edge weighs less than a full one; dividing by the sum keeps
        // the borders from darkening.
        for (float& f : tp.weights) f = static_cast<float>(f / sum);
      }
    }
    return t;
  };
  const std::vector<Tap> tx = taps(w, width), ty = taps(h, height);
  // Rows already at the target width but still at the source height, kept as floats so that
  // rounding happens once, at the end.
  std::vector<float> mid(static_cast<std::size_t>(width) * h * ch);
  for (int y = 0; y < h; ++y) {
    const BYTE* srow = image.ScanLine(y);
    float* m = &mid[static_cast<std::size_t>(y) * width * ch];
    for (int x = 0; x < width; ++x) {
      const Tap& tp = tx[static_cast<std::size_t>(x)];
      for (int c = 0; c < ch; ++c) {
        float acc = 0;
        for (std::size_t k = 0; k < tp.weights.size(); ++k)
          acc += tp.weights[k] * srow[(static_cast<std::size_t>(tp.first) + k) * ch + c];
        m[static_cast<std::size_t>(x) * ch + c] = acc;
      }
    }
  }
  for (int y = 0; y < height; ++y) {
    const Tap& tp = ty[static_cast<std::size_t>(y)];
    BYTE* drow = out.ScanLine(y);
    for (int i = 0; i < width * ch; ++i) {
      float acc = 0;
      for (std::size_t k = 0; k < tp.weights.size(); ++k)
        acc += tp.weights[k] * mid[(static_cast<std::size_t>(tp.first) + k) * width * ch + i];
      drow[i] = static_cast<BYTE>(std::clamp(static_cast<int>(std::lround(acc)), 0, 255));
    }
  }
  finish(image, std::move(out));
  return true;
}

// Answers 0 for colour, 8 for an 8-bit picture whose palette entry i is grey i, 1 for grey in
// another form. A palette is judged by its entries: one coloured entry gives 0 even if no pixel
// uses it.
int GreyscaleKind(const RasterImage& image) {
  if (!image.IsAllocated()) return 0;
  const int bpp = image.BitsPerPixel();
  if (bpp <= 8) {
    const auto& pal = image.Palette();
    bool identity = bpp == 8;
    for (std::size_t i = 0; i < pal.size(); ++i) {
      const RGBQUAD& q = pal[i];
      if (q.rgbRed != q.rgbGreen || q.rgbGreen != q.rgbBlue) return 0;
      if (q.rgbRed != i) identity = false;
    }
    return identity ? 8 : 1;
  }
  const int step = bpp / 8;
  for (int y = 0; y < image.Height(); ++y) {
    const BYTE* row = image.ScanLine(y);
    for (int x = 0; x < image.Width(); ++x) {
      const BYTE* p = row + static_cast<std::ptrdiff_t>(x) * step;
      if (p[0] != p[1] || p[1] != p[2]) return 0;
    }
  }
  return 1;
}

// Built in a local image and moved out last, so out may be the source itself and is untouched on
// failure.
bool ToGrey8(const RasterImage& image, RasterImage& out) {
  if (!image.IsAllocated()) return false;
  RasterImage img;
  img.SetResolution(image.XResolution(), image.YResolution());
  const std::vector<RGBQUAD> ramp = greyRamp256();
  if (!img.Create(image.Width(), image.Height(), 8, ColorOrder::BGR, VIEW_TOP_LEFT, &ramp)) return false;
  std::vector<COLORREF> colors;
  for (int y = 0; y < image.Height(); ++y) GreyRow(image, y, colors, img.ScanLine(y));
  out = std::move(img);
  return true;
}

// colours is a scratch row that a caller can keep between calls to save allocations; out needs
// room for Width() bytes.
void GreyRow(const RasterImage& image, int y, std::vector<COLORREF>& colours, BYTE* out) {
  readRowColors(image, y, colours);
  for (int x = 0; x < image.Width(); ++x) {
    const COLORREF c = colours[static_cast<std::size_t>(x)];
    out[x] = static_cast<BYTE>(effect_pixels::Grey(GetRValue(c), GetGValue(c), GetBValue(c)));
  }
}

bool Invert(RasterImage& image) {
  if (!image.IsAllocated()) return false;
  const int bpp = image.BitsPerPixel();
  if (bpp <= 8) {
    // With a palette the entries change and the pixels keep their indices, so the cost does not
    // depend on the picture's size.
    std::vector<RGBQUAD> pal = image.Palette();
    for (RGBQUAD& q : pal) {
      q.rgbRed = static_cast<BYTE>(255 - q.rgbRed);
      q.rgbGreen = static_cast<BYTE>(255 - q.rgbGreen);
      q.rgbBlue = static_cast<BYTE>(255 - q.rgbBlue);
    }
    return image.SetPalette(pal);
  }
  const int step = bpp / 8;
  for (int y = 0; y < image.Height(); ++y) {
    BYTE* row = image.ScanLine(y);
    // Three bytes a pixel, so the fourth one at 32 bits keeps its value; byte order does not
    // matter because the three are treated alike.
    for (int x = 0; x < image.Width(); ++x)
      for (int k = 0; k < 3; ++k) row[x * step + k] = static_cast<BYTE>(255 - row[x * step + k]);
  }
  return true;
}

// Gives one 8-bit grey picture per component. The planes are built aside and handed over at the
// end, so a failure returns 0 with the caller's planes unchanged; with three components the fourth
// place becomes an empty image.
int SeparatePlanes(const RasterImage& image, PlaneSpace space, std::array<RasterImage, 4>& planes) {
  if (!image.IsAllocated()) return 0;
  const int n = space == PlaneSpace::CMYK ? 4 : 3;
  const std::vector<RGBQUAD> ramp = greyRamp256();
  std::array<RasterImage, 4> out;
  for (int p = 0; p < n; ++p) {
    out[static_cast<std::size_t>(p)].SetResolution(image.XResolution(), image.YResolution());
    if (!out[static_cast<std::size_t>(p)].Create(image.Width(), image.Height(), 8, ColorOrder::BGR, VIEW_TOP_LEFT, &ramp))
      return 0;
  }
  std::vector<COLORREF> colors;
  for (int y = 0; y < image.Height(); ++y) {
    readRowColors(image, y, colors);
    BYTE* rows[4] = {};
    for (int p = 0; p < n; ++p) rows[p] = out[static_cast<std::size_t>(p)].ScanLine(y);
    for (int x = 0; x < image.Width(); ++x) {
      const COLORREF col = colors[static_cast<std::size_t>(x)];
      const int r = GetRValue(col), g = GetGValue(col), b = GetBValue(col);
      int v[4] = {0, 0, 0, 0};
      switch (space) {
        // Blue comes first in this space: plane 0 is blue and plane 2 red.
        case PlaneSpace::RGB: v[0] = b; v[1] = g; v[2] = r; break;
        case PlaneSpace::CMY: v[0] = 255 - r; v[1] = 255 - g; v[2] = 255 - b; break;
        case PlaneSpace::CMYK: {
          const int c = 255 - r, m = 255 - g, ye = 255 - b;
          // RGB(200, 100, 50) gives 55, 155, 205; the smallest, 55, moves to the fourth plane,
          // leaving 0, 100, 150, 55.
          const int k = std::min({c, m, ye});
          v[0] = c - k; v[1] = m - k; v[2] = ye - k; v[3] = k;
          break;
        }
        case PlaneSpace::HSV:
        case PlaneSpace::HLS: {
          const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
          const int d = mx - mn;
          double hue = 0;
          if (d > 0) {
            // Adding 6 before the remainder keeps reds that lean to blue positive: (200, 50, 100)
            // gives 6 - 1/3, so 340 degrees and not -20.
            if (mx == r) hue = 60.0 * std::fmod((g - b) / static_cast<double>(d) + 6.0, 6.0);
            else if (mx == g) hue = 60.0 * ((b - r) / static_cast<double>(d) + 2.0);
            else hue = 60.0 * ((r - g) / static_cast<double>(d) + 4.0);
          }
          const int hb = static_cast<int>(std::lround(hue * 255.0 / 360.0)) % 256;
          if (space == PlaneSpace::HSV) {
            v[0] = hb;
            v[1] = mx == 0 ? 0 : static_cast<int>(std::lround(d * 255.0 / mx));
            v[2] = mx;
          } else {
            const int l2 = mx + mn;  // twice the lightness, 0..510
            v[0] = hb;
            v[1] = (l2 + 1) / 2;
            double sat = 0;
            // d > 0 keeps both divisors above zero, since black and white have no spread. For
            // (200, 100, 50), l2 is 250 and the saturation 150 / 250 = 0.6, stored as 153.
            if (d > 0) sat = l2 <= 255 ? d / static_cast<double>(l2) : d / static_cast<double>(510 - l2);
            v[2] = static_cast<int>(std::lround(sat * 255.0));
          }
          break;
        }
      }
      for (int p = 0; p < n; ++p) rows[p][x] = static_cast<BYTE>(std::clamp(v[p], 0, 255));
    }
  }
  planes = std::move(out);
  return n;
}

bool FloodFillSurface(RasterImage& image, int x, int y, COLORREF surface, COLORREF fill) {
  if (!image.IsAllocated() || x < 0 || y < 0 || x >= image.Width() || y >= image.Height()) return false;
  surface &= 0xFFFFFF;
  if (image.GetPixelColor(x, y) != surface) return false;
  const int w = image.Width(), h = image.Height();
  // One bit a pixel for the pixels taken, and the spans taken: a small area
  // of a large image costs little more than its own pixels.
  std::vector<std::uint64_t> done((static_cast<std::size_t>(w) * h + 63) / 64, 0);
  const auto isDone = [&](int px, int py) {
    // Pixel (5, 2) of a picture 100 wide is number 205: bit 13 of word 3.
    const std::size_t k = static_cast<std::size_t>(py) * w + px;
    return (done[k >> 6] >> (k & 63)) & 1u;
  };
  const auto open = [&](int px, int py) { return !isDone(px, py) && image.GetPixelColor(px, py) == surface; };
  struct Span {
    int y, left, right;
  };
  std::vector<Span> spans;
  // The area first (4-connected spans), then the new colour, so that a fill
  // colour equal to the surface colour still ends.
  std::vector<std::pair<int, int>> stack{{x, y}};
  while (!stack.empty()) {
    auto [sx, sy] = stack.back();
    stack.pop_back();
    // Checked again on leaving the stack, because a span taken in the meantime may have covered
    // this seed.
    if (!open(sx, sy)) continue;
    int l = sx, r = sx;
    while (l > 0 && open(l - 1, sy)) --l;
    while (r + 1 < w && open(r + 1, sy)) ++r;
    for (int i = l; i <= r; ++i) {
      const std::size_t k = static_cast<std::size_t>(sy) * w + i;
      done[k >> 6] |= std::uint64_t{1} << (k & 63);
    }
    spans.push_back({sy, l, r});
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= h) continue;
      bool inRun = false;
      for (int i = l; i <= r; ++i) {
        // One seed for each run of open pixels is enough, as the run is widened to its full span
        // when it is taken up.
        const bool o = open(i, ny);
        if (o && !inRun) stack.emplace_back(i, ny);
        inRun = o;
      }
    }
  }
  const PixelFiller pf(image, fill);
  for (const Span& sp : spans) {
    BYTE* row = image.ScanLine(sp.y);
    for (int i = sp.left; i <= sp.right; ++i) pf.put(row, i);
  }
  return true;
}

bool Soften(RasterImage& image, int size) { return image.Smooth(size); }

// Turns the set mask pixels into a clipping region in target coordinates and paints the whole
// image through it. The mask must be 1-bit and of the image's size; it is stretched to the target
// by nearest pixel.
bool PaintThroughMask(CDC& dc, const CRect& dstIn, const RasterImage& image, const RasterImage& mask) {
  if (!image.IsAllocated() || !mask.IsAllocated() || mask.BitsPerPixel() != 1) return false;
  if (mask.Width() != image.Width() || mask.Height() != image.Height()) return false;
  CRect dst = dstIn;
  dst.NormalizeRect();
  if (dst.IsRectEmpty()) return false;
  std::vector<std::pair<int, int>> pixels;
  const int dw = dst.Width(), dh = dst.Height();
  const CRect area = dc.GetSurfaceRect();
  for (int y = 0; y < dh; ++y) {
    const int py = dst.top + y;
    // Rows off the surface are not collected, which keeps the region small; an empty surface
    // rectangle switches this test off.
    if (!area.IsRectEmpty() && (py < area.top || py >= area.bottom)) continue;
    const int my = std::min(mask.Height() - 1, static_cast<int>((y + 0.5) * mask.Height() / dh));
    for (int x = 0; x < dw; ++x) {
      const int mx = std::min(mask.Width() - 1, static_cast<int>((x + 0.5) * mask.Width() / dw));
      if (mask.GetPixelIndex(mx, my) == 1) pixels.emplace_back(dst.left + x, py);
    }
  }
  // A mask with no pixel set paints nothing and counts as success.
  if (pixels.empty()) return true;
  CRgn rgn;
  rgn.setRegion(gfx_detail::Region::FromPixels(std::move(pixels)));
  const int saved = dc.SaveDC();
  // Intersected with the clipping already in force, which RestoreDC brings back whether or not
  // Paint succeeded.
  dc.SelectClipRgn(&rgn, RGN_AND);
  const bool ok = image.Paint(dc, dst);
  dc.RestoreDC(saved);
  return ok;
}

}  // namespace imaging
