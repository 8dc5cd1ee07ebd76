#include "platform/imaging/image_effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/imaging/effect_pixels.h"

namespace imaging {

namespace {

// The three channels of a true-colour picture, row 0 on top.
struct Planes {
  int w = 0, h = 0;
  std::array<std::vector<int>, 3> c;  // red, green, blue
  int at(int k, int x, int y) const {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    return c[k][static_cast<size_t>(y) * w + x];
  }
};

int Clip(int v) { return std::clamp(v, 0, 255); }
int ClipArg(int v) { return std::clamp(v, -kEffectRange, kEffectRange); }

bool TrueColour(const RasterImage& image) {
  return image.IsAllocated() && (image.BitsPerPixel() == 24 || image.BitsPerPixel() == 32);
}

// Palette pictures become 24-bit ones for the filters that mix pixels.
using effect_pixels::MakeTrueColour;

Planes Read(const RasterImage& image) {
  Planes p;
  p.w = image.Width();
  p.h = image.Height();
  const size_t n = static_cast<size_t>(p.w) * p.h;
  for (auto& v : p.c) v.resize(n);
  const int step = image.BitsPerPixel() / 8;
  const bool bgr = image.Order() == ColorOrder::BGR;
  for (int y = 0; y < p.h; ++y) {
    const BYTE* row = image.ScanLine(y);
    for (int x = 0; x < p.w; ++x) {
      const BYTE* px = row + x * step;
      const size_t i = static_cast<size_t>(y) * p.w + x;
      p.c[0][i] = bgr ? px[2] : px[0];
      p.c[1][i] = px[1];
      p.c[2][i] = bgr ? px[0] : px[2];
    }
  }
  return p;
}

void Write(const Planes& p, RasterImage& image) {
  const int step = image.BitsPerPixel() / 8;
  const bool bgr = image.Order() == ColorOrder::BGR;
  for (int y = 0; y < p.h; ++y) {
    BYTE* row = image.ScanLine(y);
    for (int x = 0; x < p.w; ++x) {
      BYTE* px = row + x * step;
      const size_t i = static_cast<size_t>(y) * p.w + x;
      px[bgr ? 2 : 0] = static_cast<BYTE>(Clip(p.c[0][i]));
      px[1] = static_cast<BYTE>(Clip(p.c[1][i]));
      px[bgr ? 0 : 2] = static_cast<BYTE>(Clip(p.c[2][i]));
    }
  }
}

// Runs a colour mapping on every pixel (true colour) or palette entry.
bool MapColours(RasterImage& image, const std::function<void(int& r, int& g, int& b)>& f) {
  if (!image.IsAllocated()) return false;
  if (!TrueColour(image)) {
    std::vector<RGBQUAD> pal = image.Palette();
    if (pal.empty()) return false;
    for (RGBQUAD& q : pal) {
      int r = q.rgbRed, g = q.rgbGreen, b = q.rgbBlue;
      f(r, g, b);
      q.rgbRed = static_cast<BYTE>(Clip(r));
      q.rgbGreen = static_cast<BYTE>(Clip(g));
      q.rgbBlue = static_cast<BYTE>(Clip(b));
    }
    return image.SetPalette(pal);
  }
  Planes p = Read(image);
  for (size_t i = 0; i < p.c[0].size(); ++i) f(p.c[0][i], p.c[1][i], p.c[2][i]);
  Write(p, image);
  return true;
}

// A per-value table applied to all three channels.
bool MapLevels(RasterImage& image, const std::array<int, 256>& table) {
  return MapColours(image, [&](int& r, int& g, int& b) {
    r = table[static_cast<size_t>(Clip(r))];
    g = table[static_cast<size_t>(Clip(g))];
    b = table[static_cast<size_t>(Clip(b))];
  });
}

}  // namespace

bool Emboss(RasterImage& image, int direction, int depth) {
  static constexpr int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  static constexpr int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  if (direction < 0 || direction > 7) direction = 0;
  depth = std::clamp(depth, 0, kEffectRange);
  if (!MakeTrueColour(image)) return false;
  const Planes in = Read(image);
  Planes out = in;
  const int dx = kDx[direction], dy = kDy[direction];
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < in.h; ++y)
      for (int x = 0; x < in.w; ++x)
        out.c[k][static_cast<size_t>(y) * in.w + x] =
            128 + (in.at(k, x, y) - in.at(k, x + dx, y + dy)) * depth / 250;
  Write(out, image);
  return true;
}

bool Sharpen(RasterImage& image, int amount) {
  amount = ClipArg(amount);
  if (!image.IsAllocated()) return false;
  if (amount == 0) return true;
  if (!MakeTrueColour(image)) return false;
  const Planes in = Read(image);
  Planes out = in;
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < in.h; ++y)
      for (int x = 0; x < in.w; ++x) {
        int sum = 0;
        for (int j = -1; j <= 1; ++j)
          for (int i = -1; i <= 1; ++i) sum += in.at(k, x + i, y + j);
        const int p = in.at(k, x, y);
        // Rounded to the nearest, so that a flat area stays exactly flat.
        const double m = sum / 9.0;
        out.c[k][static_cast<size_t>(y) * in.w + x] =
            static_cast<int>(std::lround(p + (p - m) * amount / 1000.0));
      }
  Write(out, image);
  return true;
}

bool StretchContrast(RasterImage& image) {
  if (!image.IsAllocated()) return false;
  int lo = 255, hi = 0;
  if (TrueColour(image)) {
    const Planes p = Read(image);
    for (const auto& v : p.c)
      for (int x : v) lo = std::min(lo, x), hi = std::max(hi, x);
  } else {
    // Only the palette entries the pixels use count.
    std::vector<bool> used(image.Palette().size(), false);
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) {
        const int i = image.GetPixelIndex(x, y);
        if (i >= 0 && static_cast<size_t>(i) < used.size()) used[static_cast<size_t>(i)] = true;
      }
    for (size_t i = 0; i < used.size(); ++i) {
      if (!used[i]) continue;
      const RGBQUAD& q = image.Palette()[i];
      for (int v : {q.rgbRed, q.rgbGreen, q.rgbBlue}) lo = std::min(lo, v), hi = std::max(hi, v);
    }
  }
  if (hi <= lo) return true;
  std::array<int, 256> table{};
  for (int v = 0; v < 256; ++v) table[static_cast<size_t>(v)] = ((v - lo) * 255 + (hi - lo) / 2) / (hi - lo);
  return MapLevels(image, table);
}

namespace {

// Calls take(i, weight) for the places lo..hi of a line of n, a place
// beyond an end counting as the end one: the end one then comes with the
// number of places it stands for.
template <typename Take>
void EachPlace(long long lo, long long hi, int n, Take&& take) {
  const long long last = n - 1;
  if (lo < 0) take(0, std::min(hi, -1LL) - lo + 1);
  for (long long i = std::max(lo, 0LL); i <= std::min(hi, last); ++i) take(static_cast<int>(i), 1);
  if (hi > last) take(n - 1, hi - std::max(lo, last + 1) + 1);
}

// The median filter of one plane. Every column keeps the histogram of its
// pixels in the square's rows, moved down a row at a time (one pixel in, one
// out); the square's histogram takes one column in and one out along the
// row. Each histogram has 16 coarse bins of 16 levels beside its 256 fine
// ones: the square keeps its coarse bins up to date and brings the fine
// ones of a coarse bin up to date only when the middle value falls in it,
// so that the time grows neither with the size nor with its square. The
// counts are of the narrowest type that holds size x size (wrapping while
// a count is taken out before it is put in is harmless).
template <typename Count>
void MedianPlane(const std::vector<int>& in, std::vector<int>& out, int w, int h, long long before, long long after) {
  const long long half = (before + after + 1) * (before + after + 1) / 2;
  std::vector<Count> colFine(static_cast<size_t>(w) * 256, 0), colCoarse(static_cast<size_t>(w) * 16, 0);
  auto row = [&](int r, long long weight) {
    const int* line = in.data() + static_cast<size_t>(r) * w;
    for (int x = 0; x < w; ++x) {
      const int v = line[x];
      colFine[static_cast<size_t>(x) * 256 + v] += static_cast<Count>(weight);
      colCoarse[static_cast<size_t>(x) * 16 + (v >> 4)] += static_cast<Count>(weight);
    }
  };
  EachPlace(-before, after, h, row);
  const long long span = std::min(before + after + 1, static_cast<long long>(w));
  auto column = [w](long long x) { return static_cast<size_t>(std::clamp(x, 0LL, w - 1LL)); };
  std::array<Count, 16> coarse{};
  std::array<std::array<Count, 16>, 16> fine{};
  std::array<long long, 16> upTo{};  // the x each coarse bin's fine counts stand for
  for (int y = 0; y < h; ++y) {
    if (y > 0) {
      row(static_cast<int>(std::clamp(y - before - 1, 0LL, h - 1LL)), -1);
      row(static_cast<int>(std::clamp(y + after, 0LL, h - 1LL)), 1);
    }
    coarse.fill(0);
    EachPlace(-before, after, w, [&](int x, long long weight) {
      for (size_t c = 0; c < 16; ++c) coarse[c] += static_cast<Count>(static_cast<Count>(weight) * colCoarse[static_cast<size_t>(x) * 16 + c]);
    });
    upTo.fill(-1);
    for (long long x = 0; x < w; ++x) {
      if (x > 0) {
        const size_t add = column(x + after) * 16, sub = column(x - before - 1) * 16;
        for (size_t c = 0; c < 16; ++c) coarse[c] += static_cast<Count>(colCoarse[add + c] - colCoarse[sub + c]);
      }
      // The middle value: the one at place size x size / 2 in order, the
      // smallest with more than `half` values up to it.
      long long below = 0;
      size_t c = 0;
      while (below + static_cast<long long>(coarse[c]) <= half) below += static_cast<long long>(coarse[c++]);
      std::array<Count, 16>& f = fine[c];
      if (upTo[c] >= 0 && (x - upTo[c]) * 2 <= span) {
        for (long long j = upTo[c] + 1; j <= x; ++j) {
          const size_t add = column(j + after) * 256 + c * 16, sub = column(j - before - 1) * 256 + c * 16;
          for (size_t l = 0; l < 16; ++l) f[l] += static_cast<Count>(colFine[add + l] - colFine[sub + l]);
        }
      } else {
        f.fill(0);
        EachPlace(x - before, x + after, w, [&](int col, long long weight) {
          const size_t at = static_cast<size_t>(col) * 256 + c * 16;
          for (size_t l = 0; l < 16; ++l) f[l] += static_cast<Count>(static_cast<Count>(weight) * colFine[at + l]);
        });
      }
      upTo[c] = x;
      size_t l = 0;
      while (below + static_cast<long long>(f[l]) <= half) below += static_cast<long long>(f[l++]);
      out[static_cast<size_t>(y) * w + static_cast<size_t>(x)] = static_cast<int>(c * 16 + l);
    }
  }
}

}  // namespace

bool ReduceNoise(RasterImage& image, int size) {
  if (!TrueColour(image) || size < 1) return false;
  if (size == 1) return true;
  const Planes in = Read(image);
  Planes out = in;
  // The square reaches `before` pixels back and `after` on; beyond an edge
  // the edge pixel counts again for each place it stands for.
  const long long before = (size - 1) / 2, after = size / 2;
  auto plane = [&](size_t k) {
    if (size <= 255)
      MedianPlane<uint16_t>(in.c[k], out.c[k], in.w, in.h, before, after);
    else if (size <= 65535)
      MedianPlane<uint32_t>(in.c[k], out.c[k], in.w, in.h, before, after);
    else
      MedianPlane<uint64_t>(in.c[k], out.c[k], in.w, in.h, before, after);
  };
  // The three planes are filtered side by side; a plane no thread could be
  // had for is filtered here after the red one.
  std::vector<std::thread> helpers;
  try {
    for (size_t k = 1; k < 3; ++k) helpers.emplace_back(plane, k);
  } catch (const std::system_error&) {
  }
  plane(0);
  for (size_t k = helpers.size() + 1; k < 3; ++k) plane(k);
  for (std::thread& t : helpers) t.join();
  Write(out, image);
  return true;
}

bool AddNoise(RasterImage& image, int amount, int channel, unsigned seed) {
  amount = std::clamp(amount, 0, kEffectRange);
  if (!image.IsAllocated() || channel < 0 || channel > 3) return false;
  const int spread = amount * 255 / 1000;
  if (spread == 0) return true;
  if (!MakeTrueColour(image)) return false;
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> noise(-spread, spread);
  Planes p = Read(image);
  for (size_t i = 0; i < p.c[0].size(); ++i)
    for (int k = 0; k < 3; ++k)
      if (channel == 0 || channel == k + 1) p.c[static_cast<size_t>(k)][i] += noise(random);
  Write(p, image);
  return true;
}

bool ChangeSaturation(RasterImage& image, int amount) {
  amount = ClipArg(amount);
  return MapColours(image, [amount](int& r, int& g, int& b) {
    const int grey = effect_pixels::Grey(r, g, b);
    auto move = [&](int v) { return grey + (v - grey) * (1000 + amount) / 1000; };
    r = move(r), g = move(g), b = move(b);
  });
}

bool GammaCorrect(RasterImage& image, int gammaTimes100) {
  if (gammaTimes100 <= 0 || !image.IsAllocated()) return false;
  std::array<int, 256> table{};
  const double exponent = 100.0 / gammaTimes100;
  for (int v = 0; v < 256; ++v)
    table[static_cast<size_t>(v)] = static_cast<int>(std::lround(255.0 * std::pow(v / 255.0, exponent)));
  return MapLevels(image, table);
}

bool ChangeContrast(RasterImage& image, int amount) {
  amount = ClipArg(amount);
  const double f = amount < 0 ? (1000.0 + amount) / 1000.0 : 1.0 + amount / 100.0;
  std::array<int, 256> table{};
  for (int v = 0; v < 256; ++v)
    table[static_cast<size_t>(v)] = Clip(static_cast<int>(std::lround(128 + (v - 128) * f)));
  return MapLevels(image, table);
}

bool ChangeBrightness(RasterImage& image, int amount) {
  const int k = ClipArg(amount) * 255 / 1000;
  std::array<int, 256> table{};
  for (int v = 0; v < 256; ++v) table[static_cast<size_t>(v)] = Clip(v + k);
  return MapLevels(image, table);
}

bool OilPaint(RasterImage& image, int zone) {
  if (zone < 1 || !MakeTrueColour(image)) return false;
  const Planes in = Read(image);
  Planes out = in;
  constexpr int kLevels = 32;
  const int w = in.w, h = in.h;
  const int before = (zone - 1) / 2, after = zone / 2;
  std::vector<int> level(in.c[0].size());
  for (size_t i = 0; i < level.size(); ++i)
    level[i] = effect_pixels::Grey(in.c[0][i], in.c[1][i], in.c[2][i]) * kLevels / 256;
  // For each level: how many pixels, and their red, green and blue sums.
  // Beyond an edge the edge pixel counts again for each place it stands for.
  struct Tally {
    std::array<long long, kLevels> count{}, red{}, green{}, blue{};
  };
  // One tally per column over the rows of the square, moved down a row at a
  // time (one pixel in, one out); along a row the square's tally takes one
  // column tally in and one out. The time no longer grows with the zone.
  std::vector<Tally> columns(static_cast<size_t>(w));
  auto pixel = [&](int x, int y, int sign) {
    const size_t i = static_cast<size_t>(std::clamp(y, 0, h - 1)) * w + x;
    Tally& t = columns[static_cast<size_t>(x)];
    const size_t l = static_cast<size_t>(level[i]);
    t.count[l] += sign;
    t.red[l] += sign * in.c[0][i];
    t.green[l] += sign * in.c[1][i];
    t.blue[l] += sign * in.c[2][i];
  };
  for (int x = 0; x < w; ++x)
    for (int j = -before; j <= after; ++j) pixel(x, j, 1);
  Tally square;
  auto take = [&](int x, int sign) {
    const Tally& t = columns[static_cast<size_t>(std::clamp(x, 0, w - 1))];
    for (size_t l = 0; l < kLevels; ++l) {
      square.count[l] += sign * t.count[l];
      square.red[l] += sign * t.red[l];
      square.green[l] += sign * t.green[l];
      square.blue[l] += sign * t.blue[l];
    }
  };
  for (int y = 0; y < h; ++y) {
    if (y > 0)
      for (int x = 0; x < w; ++x) {
        pixel(x, y - before - 1, -1);
        pixel(x, y + after, 1);
      }
    square = Tally{};
    for (int i = -before; i <= after; ++i) take(i, 1);
    for (int x = 0; x < w; ++x) {
      if (x > 0) {
        take(x - before - 1, -1);
        take(x + after, 1);
      }
      size_t best = 0;
      for (size_t l = 1; l < kLevels; ++l)
        if (square.count[l] > square.count[best]) best = l;
      const size_t i = static_cast<size_t>(y) * w + x;
      const long long n = square.count[best];
      out.c[0][i] = static_cast<int>(square.red[best] / n);
      out.c[1][i] = static_cast<int>(square.green[best] / n);
      out.c[2][i] = static_cast<int>(square.blue[best] / n);
    }
  }
  Write(out, image);
  return true;
}

}  // namespace imaging
