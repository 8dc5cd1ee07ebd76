/*
 * Applies geometric, averaging and colour effects to a RasterImage. The geometric ones give Remap
 * a callback that writes the source position of each target pixel into sx and sy; a callback that
 * returns early leaves the pixel where it is. Wind, Mosaic and ReduceColours make the picture true
 * colour first, then read it into a vector row by row, compute there and write it back. Plain
 * colour changes go through MapColours, which spares palette pictures the conversion.
 * ChangeBitsPerPixel builds on ReduceColours: the reduced colours become the palette of a new
 * picture.
 */
#include "platform/imaging/kit_effects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <random>
#include <vector>

#include "platform/imaging/effect_pixels.h"

namespace imaging {

namespace {

using effect_pixels::kPi;
using effect_pixels::MakeTrueColour;
using effect_pixels::ReadAll;
using effect_pixels::Remap;
using effect_pixels::WriteAll;

// Applies f to every colour: to the palette of palette pictures, to each
// pixel otherwise.
template <typename F>
void MapColours(RasterImage& image, F&& f) {
  // Only the palette entries change here; the pixels keep their indexes, so the depth stays and
  // the cost does not depend on the picture's size.
  if (image.BitsPerPixel() <= 8) {
    std::vector<RGBQUAD> pal = image.Palette();
    for (RGBQUAD& q : pal) {
      const COLORREF c = f(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
      q.rgbRed = GetRValue(c);
      q.rgbGreen = GetGValue(c);
      q.rgbBlue = GetBValue(c);
    }
    image.SetPalette(pal);
    return;
  }
  std::vector<COLORREF> px = ReadAll(image);
  for (COLORREF& c : px) c = f(c);
  WriteAll(image, px);
}

int Channel(COLORREF c, int k) { return k == 0 ? GetRValue(c) : k == 1 ? GetGValue(c) : GetBValue(c); }

// The colours of a picture in increasing order with their pixel counts, and
// a value kept for each of them. From a million pixels on, a table of every
// 24-bit colour is cheaper than sorting the pixels and searching them.
class ColourCounts {
 public:
  // Both ways leave m_colours in increasing order with one entry per colour. Whether m_table is
  // empty afterwards tells Slot which of the two stores is in use.
  explicit ColourCounts(const std::vector<COLORREF>& px) {
    if (px.size() >= kTableFrom) {
      m_table.assign(kAllColours, 0);
      // The mask drops the top byte of the COLORREF, so that the index stays below kAllColours.
      for (COLORREF c : px) ++m_table[c & 0xFFFFFF];
      for (size_t c = 0; c < kAllColours; ++c)
        if (m_table[c] != 0) m_colours.emplace_back(static_cast<COLORREF>(c), static_cast<long>(m_table[c]));
      return;
    }
    m_sorted = px;
    std::sort(m_sorted.begin(), m_sorted.end());
    for (size_t i = 0; i < m_sorted.size();) {
      size_t j = i;
      while (j < m_sorted.size() && m_sorted[j] == m_sorted[i]) ++j;
      m_colours.emplace_back(m_sorted[i], static_cast<long>(j - i));
      i = j;
    }
    // From here on m_sorted holds each colour once, so that a position found in it is also the
    // index into m_values.
    m_sorted.clear();
    for (const auto& e : m_colours) m_sorted.push_back(e.first);
    m_values.assign(m_sorted.size(), 0);
  }
  const std::vector<std::pair<COLORREF, long>>& Colours() const { return m_colours; }
  // Only for colours of the picture.
  void Set(COLORREF c, COLORREF value) { Slot(c) = value; }
  COLORREF Get(COLORREF c) { return Slot(c); }

 private:
  static constexpr size_t kTableFrom = size_t{1} << 20;
  static constexpr size_t kAllColours = size_t{1} << 24;
  // The search does not check for a hit, so c has to be a colour of the picture. In the table a
  // value replaces the count, which is no longer needed because m_colours has its own copy; a
  // colour that was never Set would give back its count.
  std::uint32_t& Slot(COLORREF c) {
    if (!m_table.empty()) return m_table[c & 0xFFFFFF];
    const auto at = std::lower_bound(m_sorted.begin(), m_sorted.end(), c);
    return m_values[static_cast<size_t>(at - m_sorted.begin())];
  }
  std::vector<std::pair<COLORREF, long>> m_colours;
  std::vector<std::uint32_t> m_table;   // counts, then values (large pictures)
  std::vector<COLORREF> m_sorted;       // the colours alone (smaller pictures)
  std::vector<std::uint32_t> m_values;  // their values (smaller pictures)
};

// A box of colours with the extent of each channel among them.
struct Box {
  std::vector<std::pair<COLORREF, long>> colours;
  int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
  void Measure() {
    // Starts afresh each time, because MedianCut measures a box again after taking colours out of
    // it, and old extents would stay too wide.
    for (int k = 0; k < 3; ++k) lo[k] = 255, hi[k] = 0;
    for (const auto& e : colours)
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], Channel(e.first, k));
        hi[k] = std::max(hi[k], Channel(e.first, k));
      }
  }
};

// Median cut: the colours (with their pixel counts) split into at most
// count boxes; each colour maps to its box's weighted mean, which is
// written over the picture. The box to split is the one with the widest
// channel (the first box and channel on a tie); its extents are measured
// once, when it is made, so that the cost does not grow with the number of
// boxes times the number of colours.
void MedianCut(std::vector<COLORREF>& px, int count) {
  ColourCounts counts(px);
  std::vector<Box> boxes(1);
  boxes[0].colours = counts.Colours();
  boxes[0].Measure();
  while (static_cast<int>(boxes.size()) < count) {
    int best = -1, bestChannel = 0, bestRange = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      // A box of one colour cannot be split into two non-empty ones.
      if (boxes[i].colours.size() < 2) continue;
      for (int k = 0; k < 3; ++k)
        if (boxes[i].hi[k] - boxes[i].lo[k] > bestRange) {
          bestRange = boxes[i].hi[k] - boxes[i].lo[k];
          best = static_cast<int>(i);
          bestChannel = k;
        }
    }
    // No box is left to split, so the picture has fewer colours than count; each then sits in its
    // own box and keeps its value.
    if (best < 0) break;
    auto& cs = boxes[static_cast<size_t>(best)].colours;
    std::sort(cs.begin(), cs.end(),
              [&](const auto& a, const auto& b) { return Channel(a.first, bestChannel) < Channel(b.first, bestChannel); });
    long total = 0;
    for (const auto& e : cs) total += e.second;
    long run = 0;
    // Cuts where the running pixel count reaches half the total: counts 5, 1, 1 give 10 >= 7 at
    // once and cut 1. The loop stops before the last colour, so counts 1, 1, 6 give cut 2 and
    // neither side is ever empty.
    size_t cut = 1;
    for (size_t i = 0; i + 1 < cs.size(); ++i) {
      run += cs[i].second;
      cut = i + 1;
      if (run * 2 >= total) break;
    }
    Box other;
    other.colours.assign(cs.begin() + static_cast<long>(cut), cs.end());
    cs.erase(cs.begin() + static_cast<long>(cut), cs.end());
    boxes[static_cast<size_t>(best)].Measure();
    other.Measure();
    // This may move the boxes in memory and leave cs dangling, so cs must not be used after it.
    boxes.push_back(std::move(other));
  }
  for (const Box& b : boxes) {
    double s[3] = {0, 0, 0};
    long n = 0;
    for (const auto& [c, k] : b.colours) {
      // Weighted by pixels: three of value 10 and one of 30 give 60 / 4 = 15, not 20.
      for (int i = 0; i < 3; ++i) s[i] += static_cast<double>(Channel(c, i)) * k;
      n += k;
    }
    const COLORREF mean = RGB(static_cast<int>(std::lround(s[0] / n)), static_cast<int>(std::lround(s[1] / n)),
                              static_cast<int>(std::lround(s[2] / n)));
    // The boxes share out all the colours without overlap, so each colour has been Set by the time
    // the pixels are looked up below.
    for (const auto& e : b.colours) counts.Set(e.first, mean);
  }
  for (COLORREF& c : px) c = counts.Get(c);
}

}  // namespace

int Luminance(COLORREF c) {
  // The weights add up to 1, so a grey keeps its value and the result stays within 0 to 255; pure
  // red gives 76.
  return static_cast<int>(std::lround(0.299 * GetRValue(c) + 0.587 * GetGValue(c) + 0.114 * GetBValue(c)));
}

bool Swirl(RasterImage& image, int angle, int cx, int cy) {
  // Comes before the test for angle 0, so a turn of nothing still leaves a true-colour picture.
  if (!MakeTrueColour(image)) return false;
  const int w = image.Width(), h = image.Height();
  const double radius = std::min(w, h) / 2.0;
  if (angle == 0 || radius <= 0) return true;
  return Remap(image, [&](int x, int y, double& sx, double& sy) {
    const double dx = x - cx, dy = y - cy, r = std::hypot(dx, dy);
    if (r >= radius) return;
    // The turn is full in the middle and fades to nothing at the radius: angle 90, radius 100 and
    // r 50 give 45 degrees. The swirl therefore joins the untouched surroundings without a seam.
    const double turn = angle * (1 - r / radius) * kPi / 180;
    const double phi = std::atan2(dy, dx) - turn;
    sx = cx + r * std::cos(phi);
    sy = cy + r * std::sin(phi);
  });
}

bool Wave(RasterImage& image, int amplitude, int wavelength, int direction) {
  if (wavelength <= 0) return false;
  return Remap(image, [&](int x, int y, double& sx, double& sy) {
    const int along = direction == 0 ? x : y;
    // Subtracted from the source position, so a positive shift moves the picture down or right:
    // amplitude 10, wavelength 40 at 10 gives 10, and row 30 shows row 20.
    const int shift = static_cast<int>(std::lround(amplitude * std::sin(2 * kPi * along / wavelength)));
    (direction == 0 ? sy : sx) -= shift;
  });
}

bool Wind(RasterImage& image, int strength, int direction) {
  if (strength < 1 || !MakeTrueColour(image)) return false;
  const int w = image.Width(), h = image.Height();
  const std::vector<COLORREF> src = ReadAll(image);
  // A separate target, since each mean has to come from unchanged neighbours; writing into src
  // would smear colours already averaged.
  std::vector<COLORREF> out(src.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      long s[3] = {0, 0, 0};
      for (int k = 0; k < strength; ++k) {
        // Direction 0 averages the pixel with those to its left, which trails colours to the
        // right. Past the edge the border pixel is repeated, so there are always strength samples
        // to divide by.
        const int sx = std::clamp(direction == 0 ? x - k : x + k, 0, w - 1);
        const COLORREF c = src[static_cast<size_t>(y) * w + sx];
        s[0] += GetRValue(c);
        s[1] += GetGValue(c);
        s[2] += GetBValue(c);
      }
      out[static_cast<size_t>(y) * w + x] = RGB(s[0] / strength, s[1] / strength, s[2] / strength);
    }
  WriteAll(image, out);
  return true;
}

bool Mosaic(RasterImage& image, int size) {
  if (size < 1 || !MakeTrueColour(image)) return false;
  const int w = image.Width(), h = image.Height();
  std::vector<COLORREF> px = ReadAll(image);
  for (int by = 0; by < h; by += size)
    for (int bx = 0; bx < w; bx += size) {
      // Blocks at the right and bottom edges may be cut short, so n counts the pixels really
      // summed. Working in place is possible because blocks do not overlap and each is summed
      // before it is overwritten.
      const int ex = std::min(w, bx + size), ey = std::min(h, by + size);
      long s[3] = {0, 0, 0}, n = 0;
      for (int y = by; y < ey; ++y)
        for (int x = bx; x < ex; ++x) {
          const COLORREF c = px[static_cast<size_t>(y) * w + x];
          s[0] += GetRValue(c);
          s[1] += GetGValue(c);
          s[2] += GetBValue(c);
          ++n;
        }
      const COLORREF mean = RGB(s[0] / n, s[1] / n, s[2] / n);
      for (int y = by; y < ey; ++y)
        for (int x = bx; x < ex; ++x) px[static_cast<size_t>(y) * w + x] = mean;
    }
  WriteAll(image, px);
  return true;
}

bool Pixelate(RasterImage& image, int cellWidth, int cellHeight) {
  if (cellWidth < 1 || cellHeight < 1) return false;
  return Remap(image, [&](int x, int y, double& sx, double& sy) {
    // Integer division finds the cell, whose middle pixel then stands for all of it: width 8 and x
    // 13 give 8 + 4 = 12.
    sx = x / cellWidth * cellWidth + cellWidth / 2;
    sy = y / cellHeight * cellHeight + cellHeight / 2;
  });
}

namespace {

// Moves every pixel along its ray from (cx, cy): the pixel at distance r
// takes the one at distance source(r), or stays when source gives r < 0.
template <typename F>
bool Radial(RasterImage& image, int cx, int cy, F&& source) {
  return Remap(image, [&](int x, int y, double& sx, double& sy) {
    const double dx = x - cx, dy = y - cy, r = std::hypot(dx, dy);
    // The middle has no ray, and dx / r would divide by zero.
    if (r == 0) return;
    const double rs = source(r);
    if (rs < 0) return;
    sx = cx + dx / r * rs;
    sy = cy + dy / r * rs;
  });
}

}  // namespace

bool Ripple(RasterImage& image, int amplitude, int wavelength, int cx, int cy) {
  if (wavelength <= 0) return false;
  // Where the wave outweighs r the result is negative and Radial leaves the pixel alone: amplitude
  // -20, wavelength 40 at r 10 gives -10.
  return Radial(image, cx, cy, [&](double r) { return r + amplitude * std::sin(2 * kPi * r / wavelength); });
}

bool Spherize(RasterImage& image, int strength, int cx, int cy) {
  if (strength < -100 || strength > 100) return false;
  const double radius = std::min(image.Width(), image.Height()) / 2.0;
  return Radial(image, cx, cy, [&](double r) {
    if (r >= radius) return -1.0;
    // The exponent runs from 0 to 2, and the rim stays in place for each strength. With radius
    // 100, strength 100 takes r 50 from 25 and so enlarges the middle; -100 takes every pixel
    // inside from the rim.
    return radius * std::pow(r / radius, 1 + strength / 100.0);
  });
}

bool Cylindrical(RasterImage& image, int strength, int direction) {
  if (strength < -100 || strength > 100 || direction < 0 || direction > 1) return false;
  const int length = direction == 0 ? image.Width() : image.Height(), middle = length / 2;
  const double radius = length / 2.0;
  return Remap(image, [&](int x, int y, double& sx, double& sy) {
    const int d = (direction == 0 ? x : y) - middle;
    int s = d;
    if (std::abs(d) < radius) {
      // The curve of Spherize along one axis. The power is taken of the distance alone and the
      // sign put back after: length 200, strength 100 and d = -50 give 25, so s = -25 and the
      // source is 75.
      const double m = radius * std::pow(std::abs(d) / radius, 1 + strength / 100.0);
      s = static_cast<int>(std::lround(d < 0 ? -m : m));
    }
    (direction == 0 ? sx : sy) = middle + s;
  });
}

bool Impressionist(RasterImage& image, int dx, int dy, unsigned seed) {
  // A negative reach would give the distributions a lower bound above the upper one, which they do
  // not allow.
  if (dx < 0 || dy < 0) return false;
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> ox(-dx, dx), oy(-dy, dy);
  return Remap(image, [&](int x, int y, double& sx, double& sy) {
    // Both draws come from one generator, so swapping these two lines changes the picture for a
    // given seed.
    sx = x + ox(random);
    sy = y + oy(random);
  });
}

bool Posterize(RasterImage& image, int levels) {
  if (!image.IsAllocated() || levels < 2 || levels > 256) return false;
  // Adding 127 rounds to the nearest level before scaling back: with 4 levels, 100 gives 427 / 255
  // = 1 and then 85. 256 levels change nothing; fewer than 2 would divide by zero.
  const auto q = [levels](int v) { return (v * (levels - 1) + 127) / 255 * 255 / (levels - 1); };
  MapColours(image, [&](COLORREF c) { return RGB(q(GetRValue(c)), q(GetGValue(c)), q(GetBValue(c))); });
  return true;
}

bool ReduceColours(RasterImage& image, int count) {
  if (count < 2 || !MakeTrueColour(image)) return false;
  std::vector<COLORREF> px = ReadAll(image);
  MedianCut(px, count);
  WriteAll(image, px);
  return true;
}

bool ChangeBitsPerPixel(RasterImage& image, int bitsPerPixel, int count) {
  if (!image.IsAllocated() || count < 0) return false;
  if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32)
    return false;
  if (bitsPerPixel > 8) {
    if (count >= 2 && !ReduceColours(image, count)) return false;
    // The depth is looked at after the reduction, which may itself have changed it.
    return image.BitsPerPixel() == bitsPerPixel || image.ChangeColorResolution(bitsPerPixel);
  }
  const int most = 1 << bitsPerPixel;
  // A count of 0 or 1 means as many colours as the depth holds; larger ones are capped, so 200 at
  // 4 bits becomes 16.
  const int n = count >= 2 ? std::min(count, most) : most;
  // The reduction runs on a copy, so a failure on the way to a palette depth leaves image as it
  // was.
  RasterImage work = image;
  if (!ReduceColours(work, n)) return false;
  std::vector<COLORREF> px = ReadAll(work);
  // The palette in the order the colours first appear; each pixel gets the
  // entry of its own colour (no search: every colour is in the palette).
  std::vector<RGBQUAD> palette;
  std::vector<BYTE> index(px.size());
  std::unordered_map<COLORREF, BYTE> seen;
  for (size_t i = 0; i < px.size(); ++i) {
    const COLORREF c = px[i];
    // The next free index is stored only if the colour is new. The reduction left at most 256
    // colours, so each stored index fits a BYTE.
    const auto [at, added] = seen.emplace(c, static_cast<BYTE>(palette.size()));
    if (added) {
      RGBQUAD q;
      q.rgbRed = GetRValue(c);
      q.rgbGreen = GetGValue(c);
      q.rgbBlue = GetBValue(c);
      palette.push_back(q);
    }
    index[i] = at->second;
  }
  while (static_cast<int>(palette.size()) < most) palette.push_back(palette.empty() ? RGBQUAD{} : palette.back());
  // The palette is now filled up to the full size of the depth by repeating its last colour.
  RasterImage out;
  if (!out.Create(work.Width(), work.Height(), bitsPerPixel, work.Order(), image.ViewPerspective(), &palette))
    return false;
  out.SetResolution(image.XResolution(), image.YResolution());
  const int w = out.Width();
  for (int y = 0; y < out.Height(); ++y) {
    BYTE* row = out.ScanLine(y);
    const BYTE* in = index.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      const int i = in[x];
      if (bitsPerPixel == 8) {
        row[x] = static_cast<BYTE>(i);
      } else if (bitsPerPixel == 4) {
        BYTE& b = row[x >> 1];
        // Two pixels share a byte, the even one in the high half; the other half is kept. x = 5
        // goes to the low half of byte 2.
        b = (x & 1) ? static_cast<BYTE>((b & 0xF0) | i) : static_cast<BYTE>((b & 0x0F) | (i << 4));
      } else {
        // The leftmost pixel is the highest bit: x = 10 is mask 0x20 in byte 1.
        const BYTE m = static_cast<BYTE>(0x80 >> (x & 7));
        row[x >> 3] = static_cast<BYTE>(i ? row[x >> 3] | m : row[x >> 3] & ~m);
      }
    }
  }
  image = std::move(out);
  return true;
}

bool Tint(RasterImage& image, int hue) {
  if (!image.IsAllocated()) return false;
  // The double fmod brings any hue into 0 to 360, negative ones too: -30 becomes 330 and hh 5.5,
  // so the sector is 5 and f is 0.5.
  const double hh = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0) / 60.0;
  const double f = hh - std::floor(hh);
  double t[3];
  switch (static_cast<int>(hh)) {
    case 0: t[0] = 1, t[1] = f, t[2] = 0; break;
    case 1: t[0] = 1 - f, t[1] = 1, t[2] = 0; break;
    case 2: t[0] = 0, t[1] = 1, t[2] = f; break;
    case 3: t[0] = 0, t[1] = 1 - f, t[2] = 1; break;
    case 4: t[0] = f, t[1] = 0, t[2] = 1; break;
    default: t[0] = 1, t[1] = 0, t[2] = 1 - f; break;
  }
  int tc[3];
  for (int k = 0; k < 3; ++k) tc[k] = static_cast<int>(std::lround(t[k] * 255));
  MapColours(image, [&](COLORREF c) {
    const int g = Luminance(c);
    // Halfway between the grey g and g in the pure hue, 510 being 2 x 255: hue 0 and g 200 give
    // red 200, green and blue 100.
    return RGB(g * (255 + tc[0]) / 510, g * (255 + tc[1]) / 510, g * (255 + tc[2]) / 510);
  });
  return true;
}

bool IntensityDetect(RasterImage& image, int low, int high, COLORREF outColour, COLORREF inColour, int channel) {
  if (!image.IsAllocated() || channel < 0 || channel > 3) return false;
  MapColours(image, [&](COLORREF c) {
    const int v = channel == 0 ? Luminance(c) : channel == 1 ? GetRValue(c) : channel == 2 ? GetGValue(c) : GetBValue(c);
    // Both bounds count as inside; with low above high every colour becomes outColour.
    return v >= low && v <= high ? inColour : outColour;
  });
  return true;
}

}  // namespace imaging
