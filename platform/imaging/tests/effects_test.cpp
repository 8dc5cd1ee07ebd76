#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <random>
#include <vector>
#include <string>
#include <utility>

#include "platform/imaging/image_effects.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace effects_test {

using namespace imaging;

namespace {

RasterImage Flat(int w, int h, COLORREF c, int bpp = 24, int view = VIEW_TOP_LEFT,
                 ColorOrder order = ColorOrder::BGR) {
  RasterImage img;
  EXPECT_TRUE(img.Create(w, h, bpp, order, view));
  img.Fill(c);
  return img;
}

bool AllPixels(const RasterImage& img, COLORREF c) {
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x)
      if (img.GetPixelColor(x, y) != c) return false;
  return true;
}

// A vertical edge: the left half dark, the right half light.
RasterImage Edge(int view = VIEW_TOP_LEFT) {
  RasterImage img = Flat(6, 4, RGB(40, 40, 40), 24, view);
  for (int y = 0; y < 4; ++y)
    for (int x = 3; x < 6; ++x) img.SetPixelColor(x, y, RGB(200, 200, 200));
  return img;
}

}  // namespace

// The neighbourhood filters leave a flat picture flat (relief makes it
// mid-grey), whatever the storage order and byte order.
TEST(ImagingEffects, FlatPicturesStayFlat) {
  struct Case {
    const char* name;
    std::function<bool(RasterImage&)> run;
    COLORREF expected;  // CLR_INVALID: the input colour
  };
  const COLORREF in = RGB(90, 150, 30);
  const Case cases[] = {
      {"sharpen", [](RasterImage& i) { return Sharpen(i, 1000); }, CLR_INVALID},
      {"soften through sharpen", [](RasterImage& i) { return Sharpen(i, -1000); }, CLR_INVALID},
      {"noise reduction", [](RasterImage& i) { return ReduceNoise(i, 4); }, CLR_INVALID},
      {"oil paint", [](RasterImage& i) { return OilPaint(i, 5); }, CLR_INVALID},
      {"emboss", [](RasterImage& i) { return Emboss(i, 5, 500); }, RGB(128, 128, 128)},
  };
  for (const Case& c : cases)
    for (int view : {VIEW_TOP_LEFT, VIEW_BOTTOM_LEFT})
      for (ColorOrder order : {ColorOrder::BGR, ColorOrder::RGB}) {
        SCOPED_TRACE(std::string(c.name) + " view " + std::to_string(view));
        RasterImage img = Flat(7, 5, in, 24, view, order);
        ASSERT_TRUE(c.run(img));
        EXPECT_TRUE(AllPixels(img, c.expected == CLR_INVALID ? in : c.expected));
      }
}

// Sharpening raises the step of an edge, negative sharpening lowers it;
// relief lit from the west marks only the edge column.
TEST(ImagingEffects, EdgesAreSharpenedSoftenedAndEmbossed) {
  RasterImage sharp = Edge();
  ASSERT_TRUE(Sharpen(sharp, 1000));
  // Column 2 (dark, next to light): mean of 3 x 3 = (6 x 40 + 3 x 200) / 9 = 93.3;
  // 40 + (40 - 93.3) = -13.3 -> 0. Column 3: 200 + (200 - 146.7) = 253.3 -> 253.
  EXPECT_EQ(sharp.GetPixelColor(2, 1), RGB(0, 0, 0));
  EXPECT_EQ(sharp.GetPixelColor(3, 1), RGB(253, 253, 253));
  EXPECT_EQ(sharp.GetPixelColor(0, 1), RGB(40, 40, 40));

  RasterImage soft = Edge();
  ASSERT_TRUE(Sharpen(soft, -1000));  // the 3 x 3 mean itself
  EXPECT_EQ(soft.GetPixelColor(2, 1), RGB(93, 93, 93));
  EXPECT_EQ(soft.GetPixelColor(3, 1), RGB(147, 147, 147));

  // West light (6): q is the left neighbour. Column 3: 128 + (200 - 40) x 500 / 250.
  for (int view : {VIEW_TOP_LEFT, VIEW_BOTTOM_LEFT}) {
    RasterImage relief = Edge(view);
    ASSERT_TRUE(Emboss(relief, 6, 500));
    EXPECT_EQ(relief.GetPixelColor(3, 2), RGB(255, 255, 255));
    EXPECT_EQ(relief.GetPixelColor(2, 2), RGB(128, 128, 128));
    EXPECT_EQ(relief.GetPixelColor(4, 2), RGB(128, 128, 128));
    // East light (2): the right neighbour; column 2 goes dark.
    RasterImage east = Edge(view);
    ASSERT_TRUE(Emboss(east, 2, 100));
    EXPECT_EQ(east.GetPixelColor(2, 0), RGB(128 - 64, 128 - 64, 128 - 64));
  }
  // North light on a horizontal edge: the row under the edge lights up, in
  // rows as seen, whatever the storage order.
  for (int view : {VIEW_TOP_LEFT, VIEW_BOTTOM_LEFT}) {
    RasterImage img = Flat(3, 4, RGB(0, 0, 0), 24, view);
    for (int x = 0; x < 3; ++x) img.SetPixelColor(x, 2, RGB(100, 100, 100)), img.SetPixelColor(x, 3, RGB(100, 100, 100));
    ASSERT_TRUE(Emboss(img, 0, 250));
    EXPECT_EQ(img.GetPixelColor(1, 2), RGB(228, 228, 228));
    EXPECT_EQ(img.GetPixelColor(1, 1), RGB(128, 128, 128));
  }
}

// The point operations on one colour, against the formulas worked by hand.
TEST(ImagingEffects, ColourAdjustmentsMoveEachChannelByTheirRule) {
  struct Case {
    const char* name;
    std::function<bool(RasterImage&)> run;
    COLORREF in, out;
  };
  const Case cases[] = {
      {"brightness +20%", [](RasterImage& i) { return ChangeBrightness(i, 200); }, RGB(10, 100, 240), RGB(61, 151, 255)},
      {"brightness -100%", [](RasterImage& i) { return ChangeBrightness(i, -1000); }, RGB(10, 100, 240), RGB(0, 0, 0)},
      {"brightness past the range", [](RasterImage& i) { return ChangeBrightness(i, 5000); }, RGB(10, 0, 0), RGB(255, 255, 255)},
      {"gamma 1", [](RasterImage& i) { return GammaCorrect(i, 100); }, RGB(3, 77, 200), RGB(3, 77, 200)},
      // 255 x (64 / 255)^(1/2) = 127.75
      {"gamma 2", [](RasterImage& i) { return GammaCorrect(i, 200); }, RGB(64, 0, 255), RGB(128, 0, 255)},
      {"contrast 0", [](RasterImage& i) { return ChangeContrast(i, 0); }, RGB(3, 77, 200), RGB(3, 77, 200)},
      // factor 2: 128 + (100 - 128) x 2 = 72, 128 + 22 x 2 = 172
      {"contrast +100%", [](RasterImage& i) { return ChangeContrast(i, 100); }, RGB(100, 150, 128), RGB(72, 172, 128)},
      {"contrast -100%", [](RasterImage& i) { return ChangeContrast(i, -1000); }, RGB(0, 255, 77), RGB(128, 128, 128)},
      // luminance of (200, 100, 0) = 59.8 + 58.7 = 118.5 -> 119 (rounded)
      {"saturation -100%", [](RasterImage& i) { return ChangeSaturation(i, -1000); }, RGB(200, 100, 0), RGB(119, 119, 119)},
      // 119 + 81 x 1.5 = 119 + 121 (the move truncated toward zero); 119 - 28; 119 - 178 -> 0
      {"saturation +50%", [](RasterImage& i) { return ChangeSaturation(i, 500); }, RGB(200, 100, 0), RGB(240, 91, 0)},
      {"saturation of grey", [](RasterImage& i) { return ChangeSaturation(i, 1000); }, RGB(90, 90, 90), RGB(90, 90, 90)},
  };
  for (const Case& c : cases)
    for (int bpp : {24, 32}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(bpp));
      RasterImage img = Flat(3, 2, c.in, bpp);
      ASSERT_TRUE(c.run(img));
      EXPECT_TRUE(AllPixels(img, c.out)) << std::hex << img.GetPixelColor(0, 0);
    }
}

// Palette pictures change their palette for colour changes and keep their
// depth; the mixing filters make them 24-bit pictures.
TEST(ImagingEffects, PalettePicturesChangeTheirPaletteOrBecomeTrueColour) {
  RasterImage img;
  ASSERT_TRUE(img.Create(4, 4, 8));  // grey ramp, all index 0
  img.SetPixelColor(1, 1, RGB(100, 100, 100));
  const int index = img.GetPixelIndex(1, 1);
  ASSERT_TRUE(ChangeBrightness(img, 200));
  EXPECT_EQ(img.BitsPerPixel(), 8);
  EXPECT_EQ(img.GetPixelIndex(1, 1), index);
  EXPECT_EQ(img.GetPixelColor(1, 1), RGB(151, 151, 151));
  EXPECT_EQ(img.GetPixelColor(0, 0), RGB(51, 51, 51));

  ASSERT_TRUE(Sharpen(img, 500));
  EXPECT_EQ(img.BitsPerPixel(), 24);
  RasterImage pal;
  ASSERT_TRUE(pal.Create(4, 4, 8));
  EXPECT_FALSE(ReduceNoise(pal, 3));
  EXPECT_EQ(pal.BitsPerPixel(), 8);
}

// The median as its definition reads: every pixel of the size x size square
// sorted (an edge pixel standing for each place beyond the edge), the one
// at place size x size / 2 taken.
RasterImage PlainMedian(const RasterImage& img, int size) {
  RasterImage out = img;
  const int w = img.Width(), h = img.Height(), before = (size - 1) / 2, after = size / 2;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::array<std::vector<int>, 3> v;
      for (int j = -before; j <= after; ++j)
        for (int i = -before; i <= after; ++i) {
          const COLORREF c = img.GetPixelColor(std::clamp(x + i, 0, w - 1), std::clamp(y + j, 0, h - 1));
          v[0].push_back(GetRValue(c)), v[1].push_back(GetGValue(c)), v[2].push_back(GetBValue(c));
        }
      for (auto& c : v) std::nth_element(c.begin(), c.begin() + c.size() / 2, c.end());
      out.SetPixelColor(x, y, RGB(v[0][v[0].size() / 2], v[1][v[1].size() / 2], v[2][v[2].size() / 2]));
    }
  return out;
}

// The same counted another way, for squares too large to list: each pixel
// with the number of places of the square it stands for, in order of level.
RasterImage WeightedMedian(const RasterImage& img, int size) {
  RasterImage out = img;
  const int w = img.Width(), h = img.Height();
  const long long before = (size - 1) / 2, after = size / 2;
  // How many of the places lo..hi fall on place i of a line of n.
  auto places = [](long long lo, long long hi, int n, int i) -> long long {
    const long long from = i == 0 ? lo : i, to = i == n - 1 ? hi : i;
    return std::max(0LL, std::min(to, hi) - std::max(from, lo) + 1);
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::array<std::vector<std::pair<int, long long>>, 3> v;
      for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
          const long long n = places(x - before, x + after, w, i) * places(y - before, y + after, h, j);
          if (n == 0) continue;
          const COLORREF c = img.GetPixelColor(i, j);
          v[0].push_back({GetRValue(c), n}), v[1].push_back({GetGValue(c), n}), v[2].push_back({GetBValue(c), n});
        }
      const long long middle = static_cast<long long>(size) * size / 2;
      std::array<int, 3> m{};
      for (size_t k = 0; k < 3; ++k) {
        std::sort(v[k].begin(), v[k].end());
        long long seen = 0;
        for (const auto& [value, n] : v[k])
          if ((seen += n) > middle) {
            m[k] = value;
            break;
          }
      }
      out.SetPixelColor(x, y, RGB(m[0], m[1], m[2]));
    }
  return out;
}

// Noise reduction gives the median of every square, odd or even, smaller or
// larger than the picture; a square as large as a user may type does not
// hold the program up.
TEST(ImagingEffects, NoiseReductionIsTheMedianOfItsSquare) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> level(0, 255);
  RasterImage img;
  ASSERT_TRUE(img.Create(9, 7, 24));
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) img.SetPixelColor(x, y, RGB(level(random), level(random), level(random)));
  for (int size : {2, 3, 4, 5, 8, 11, 20}) {
    RasterImage got = img;
    ASSERT_TRUE(ReduceNoise(got, size));
    EXPECT_TRUE(got == PlainMedian(img, size)) << "size " << size;
  }
  // Pictures of every shape, with levels spread wide, gathered in a few
  // neighbouring levels (the middle value moving within one group of
  // levels and across groups) and in two far levels.
  struct Picture {
    int w, h;
    int lo, hi;
  };
  const Picture pictures[] = {{1, 1, 0, 255}, {1, 13, 0, 255}, {17, 1, 0, 255}, {41, 23, 0, 255},
                              {37, 29, 120, 135}, {33, 19, 14, 18}, {29, 31, 0, 1}, {64, 5, 240, 255}};
  for (const Picture& p : pictures) {
    RasterImage pic;
    ASSERT_TRUE(pic.Create(p.w, p.h, 24));
    std::uniform_int_distribution<int> near(p.lo, p.hi);
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) {
        const int two = p.hi - p.lo == 1 ? (near(random) ? 255 : 0) : near(random);
        pic.SetPixelColor(x, y, RGB(near(random), two, (x * 7 + y * 3) % 256));
      }
    for (int size : {2, 3, 6, 7, 15, 30, 61, 100}) {
      RasterImage got = pic;
      ASSERT_TRUE(ReduceNoise(got, size));
      EXPECT_TRUE(got == PlainMedian(pic, size)) << p.w << " x " << p.h << " size " << size;
    }
  }
  // Squares far larger than the picture, counted by the number of places
  // each pixel stands for.
  RasterImage pic;
  ASSERT_TRUE(pic.Create(13, 9, 24));
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 13; ++x) pic.SetPixelColor(x, y, RGB(level(random), level(random), level(random)));
  for (int size : {254, 255, 256, 300, 65535, 65536, 70001, 2000000000}) {
    RasterImage got = pic;
    ASSERT_TRUE(ReduceNoise(got, size));
    EXPECT_TRUE(got == WeightedMedian(pic, size)) << "size " << size;
  }
  RasterImage large;
  ASSERT_TRUE(large.Create(300, 200, 24));
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) large.SetPixelColor(x, y, RGB(level(random), x % 256, y));
  const auto start = std::chrono::steady_clock::now();
  for (int size : {400, 2000000000}) ASSERT_TRUE(ReduceNoise(large, size));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// The oil-paint look as its definition reads: the zone x zone square around
// each pixel (an edge pixel standing for each place beyond the edge) counted
// by 32 grey levels, the most frequent level (the darkest on a tie) giving
// the mean of its pixels, truncated.
RasterImage PlainOilPaint(const RasterImage& img, int zone) {
  RasterImage out = img;
  const int w = img.Width(), h = img.Height(), before = (zone - 1) / 2, after = zone / 2;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::array<long, 32> count{};
      std::array<std::array<long, 3>, 32> sum{};
      for (int j = -before; j <= after; ++j)
        for (int i = -before; i <= after; ++i) {
          const COLORREF c = img.GetPixelColor(std::clamp(x + i, 0, w - 1), std::clamp(y + j, 0, h - 1));
          const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
          const size_t l = static_cast<size_t>((r * 299 + g * 587 + b * 114 + 500) / 1000 * 32 / 256);
          ++count[l];
          sum[l][0] += r, sum[l][1] += g, sum[l][2] += b;
        }
      size_t best = 0;
      for (size_t l = 1; l < 32; ++l)
        if (count[l] > count[best]) best = l;
      out.SetPixelColor(x, y, RGB(sum[best][0] / count[best], sum[best][1] / count[best], sum[best][2] / count[best]));
    }
  return out;
}

// The oil-paint look gives the same pixels as its definition for every
// zone, smaller or larger than the picture, in both storage orders; and a
// zone of 30, the largest the paint-effect window takes, costs about what a
// zone of 3 costs instead of ten times as much.
TEST(ImagingEffects, OilPaintIsTheMostFrequentLevelOfItsSquare) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> level(0, 255);
  for (int view : {VIEW_TOP_LEFT, VIEW_BOTTOM_LEFT}) {
    RasterImage img;
    ASSERT_TRUE(img.Create(9, 7, 24, ColorOrder::BGR, view));
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 9; ++x)
        img.SetPixelColor(x, y, x < 4 ? RGB(level(random), level(random), level(random))
                                      : RGB(level(random) / 8 + 100, 90, level(random) / 16 + 40));
    for (int zone : {1, 2, 3, 4, 5, 8, 11, 20, 34}) {
      RasterImage got = img;
      ASSERT_TRUE(OilPaint(got, zone));
      EXPECT_TRUE(got == PlainOilPaint(img, zone)) << "zone " << zone << " view " << view;
    }
  }
  RasterImage large;
  ASSERT_TRUE(large.Create(800, 600, 24));
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) large.SetPixelColor(x, y, RGB(level(random), x % 256, y % 256));
  auto timed = [&](int zone) {
    RasterImage copy = large;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(OilPaint(copy, zone));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  const double small = std::min(timed(3), timed(3)), wide = std::min(timed(30), timed(30));
  EXPECT_LT(wide, 2.5 * small) << wide << " s for 30 against " << small << " s for 3";
}

// Bad arguments and empty pictures are refused and change nothing.
TEST(ImagingEffects, UnusableArgumentsAreRefused) {
  RasterImage empty;
  EXPECT_FALSE(Emboss(empty, 0, 500));
  EXPECT_FALSE(GammaCorrect(empty, 100));
  EXPECT_FALSE(OilPaint(empty, 3));
  RasterImage img = Edge();
  const RasterImage before = img;
  EXPECT_FALSE(GammaCorrect(img, 0));
  EXPECT_FALSE(ReduceNoise(img, 0));
  EXPECT_FALSE(AddNoise(img, 100, 4));
  EXPECT_FALSE(OilPaint(img, 0));
  EXPECT_TRUE(img == before);
}

// Contrast stretching maps the darkest value to 0 and the lightest to 255.
TEST(ImagingEffects, ContrastStretchUsesTheWholeRange) {
  RasterImage img = Flat(2, 1, RGB(50, 100, 150));
  img.SetPixelColor(1, 0, RGB(150, 150, 100));
  ASSERT_TRUE(StretchContrast(img));
  EXPECT_EQ(img.GetPixelColor(0, 0), RGB(0, 128, 255));
  EXPECT_EQ(img.GetPixelColor(1, 0), RGB(255, 255, 128));
  RasterImage flat = Flat(2, 2, RGB(70, 70, 70));
  ASSERT_TRUE(StretchContrast(flat));
  EXPECT_TRUE(AllPixels(flat, RGB(70, 70, 70)));
}

// The median takes out a lone speck; the oil-paint look takes the most
// frequent level's colour, so a speck vanishes there too.
TEST(ImagingEffects, SpecksVanishUnderMedianAndOilPaint) {
  for (auto run : {+[](RasterImage& i) { return ReduceNoise(i, 3); }, +[](RasterImage& i) { return OilPaint(i, 3); }}) {
    RasterImage img = Flat(5, 5, RGB(20, 60, 100));
    img.SetPixelColor(2, 2, RGB(255, 255, 255));
    ASSERT_TRUE(run(img));
    EXPECT_TRUE(AllPixels(img, RGB(20, 60, 100)));
  }
  // Oil paint keeps a wide edge: each side is its own majority.
  RasterImage edge = Edge();
  ASSERT_TRUE(OilPaint(edge, 3));
  EXPECT_EQ(edge.GetPixelColor(1, 1), RGB(40, 40, 40));
  EXPECT_EQ(edge.GetPixelColor(4, 1), RGB(200, 200, 200));
}

// Noise stays within its spread and in its channel; the same seed repeats it.
TEST(ImagingEffects, NoiseKeepsToItsChannelAndSpread) {
  const COLORREF in = RGB(128, 128, 128);
  for (int channel = 0; channel <= 3; ++channel) {
    RasterImage img = Flat(20, 20, in);
    ASSERT_TRUE(AddNoise(img, 200, channel, 7));  // spread 51
    bool changed = false;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        const COLORREF c = img.GetPixelColor(x, y);
        const int v[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
        for (int k = 0; k < 3; ++k) {
          EXPECT_LE(std::abs(v[k] - 128), 51);
          if (channel != 0 && channel != k + 1) {
            EXPECT_EQ(v[k], 128);
          }
          changed = changed || v[k] != 128;
        }
      }
    EXPECT_TRUE(changed) << channel;
    RasterImage again = Flat(20, 20, in);
    AddNoise(again, 200, channel, 7);
    EXPECT_TRUE(again == img);
  }
  RasterImage none = Flat(3, 3, in);
  ASSERT_TRUE(AddNoise(none, 0, 0));
  EXPECT_TRUE(AllPixels(none, in));
}

}  // namespace effects_test
