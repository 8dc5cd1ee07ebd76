#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "platform/imaging/kit_effects.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace kit_effects_test {

namespace {

RasterImage Filled(int w, int h, COLORREF c, int bpp = 24) {
  RasterImage img;
  img.Create(w, h, bpp);
  img.Fill(c);
  return img;
}

// A picture whose every pixel differs: (x, y) -> RGB(x * 10, y * 10, 7).
RasterImage Ramp(int w, int h) {
  RasterImage img;
  img.Create(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.SetPixelColor(x, y, RGB(x * 10, y * 10, 7));
  return img;
}

std::set<COLORREF> Colours(const RasterImage& img) {
  std::set<COLORREF> s;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) s.insert(img.GetPixelColor(x, y));
  return s;
}

TEST(KitEffects, NoStrengthLeavesThePictureAlone) {
  const RasterImage before = Ramp(20, 20);
  struct Case {
    const char* name;
    bool (*run)(RasterImage&);
  } cases[] = {
      {"swirl 0", [](RasterImage& i) { return imaging::Swirl(i, 0, 10, 10); }},
      {"wave 0", [](RasterImage& i) { return imaging::Wave(i, 0, 8, 0); }},
      {"mosaic 1", [](RasterImage& i) { return imaging::Mosaic(i, 1); }},
      {"posterise 256", [](RasterImage& i) { return imaging::Posterize(i, 256); }},
      {"pixelate 1 x 1", [](RasterImage& i) { return imaging::Pixelate(i, 1, 1); }},
      {"ripple 0", [](RasterImage& i) { return imaging::Ripple(i, 0, 5, 10, 10); }},
      {"spherize 0", [](RasterImage& i) { return imaging::Spherize(i, 0, 10, 10); }},
      {"cylindrical 0", [](RasterImage& i) { return imaging::Cylindrical(i, 0, 0); }},
      {"impressionist 0", [](RasterImage& i) { return imaging::Impressionist(i, 0, 0); }},
      {"reduce to more colours than present", [](RasterImage& i) { return imaging::ReduceColours(i, 400); }},
  };
  for (const Case& c : cases) {
    RasterImage img = before;
    EXPECT_TRUE(c.run(img)) << c.name;
    EXPECT_TRUE(img == before) << c.name;
  }
}

TEST(KitEffects, UnusableArgumentsAreRefused) {
  RasterImage empty;
  RasterImage img = Ramp(4, 4);
  const RasterImage before = img;
  EXPECT_FALSE(imaging::Swirl(empty, 90, 0, 0));
  EXPECT_FALSE(imaging::Wave(img, 3, 0, 0));
  EXPECT_FALSE(imaging::Mosaic(img, 0));
  EXPECT_FALSE(imaging::Posterize(img, 1));
  EXPECT_FALSE(imaging::ReduceColours(img, 1));
  EXPECT_FALSE(imaging::ChangeBitsPerPixel(img, 7, 0));
  EXPECT_FALSE(imaging::IntensityDetect(img, 0, 255, 0, 0, 4));
  EXPECT_TRUE(img == before);
}

TEST(KitEffects, SwirlTurnsAPixelByTheAngleScaledByItsDistance) {
  // Radius 10 about (10, 10): at distance 5 a 180-degree swirl turns by 90
  // degrees, from +x towards +y.
  RasterImage img = Filled(20, 20, RGB(255, 255, 255));
  img.SetPixelColor(15, 10, RGB(255, 0, 0));
  ASSERT_TRUE(imaging::Swirl(img, 180, 10, 10));
  EXPECT_EQ(img.GetPixelColor(10, 15), RGB(255, 0, 0));
  EXPECT_EQ(img.GetPixelColor(15, 10), RGB(255, 255, 255));
  // The centre and the corners (beyond the radius) keep their pixels.
  RasterImage ramp = Ramp(20, 20);
  const RasterImage before = ramp;
  ASSERT_TRUE(imaging::Swirl(ramp, 180, 10, 10));
  for (CPoint p : {CPoint(10, 10), CPoint(0, 0), CPoint(19, 19), CPoint(0, 19)})
    EXPECT_EQ(ramp.GetPixelColor(p.x, p.y), before.GetPixelColor(p.x, p.y)) << p.x << "," << p.y;
}

TEST(KitEffects, WaveMovesColumnsOrRowsBySine) {
  // Wavelength 8, amplitude 2: column 2 (a quarter wave) moves down by 2,
  // column 0 and column 4 not at all; direction 1 moves rows instead.
  struct Case {
    int direction;
    CPoint from, to;
  } cases[] = {{0, {2, 5}, {2, 7}}, {0, {4, 5}, {4, 5}}, {0, {6, 5}, {6, 3}}, {1, {5, 2}, {7, 2}}, {1, {5, 0}, {5, 0}}};
  for (const Case& c : cases) {
    RasterImage img = Filled(12, 12, RGB(255, 255, 255));
    img.SetPixelColor(c.from.x, c.from.y, RGB(0, 0, 255));
    ASSERT_TRUE(imaging::Wave(img, 2, 8, c.direction));
    EXPECT_EQ(img.GetPixelColor(c.to.x, c.to.y), RGB(0, 0, 255)) << c.direction << " " << c.from.x << "," << c.from.y;
  }
}

TEST(KitEffects, MosaicPaintsEachSquareWithItsMean) {
  RasterImage img = Ramp(5, 4);  // squares of 2: the last column is a 1-wide strip
  ASSERT_TRUE(imaging::Mosaic(img, 2));
  // Square (0..1, 0..1): reds 0, 10, 0, 10 -> 5; greens 0, 0, 10, 10 -> 5.
  for (CPoint p : {CPoint(0, 0), CPoint(1, 0), CPoint(0, 1), CPoint(1, 1)})
    EXPECT_EQ(img.GetPixelColor(p.x, p.y), RGB(5, 5, 7));
  // Strip (4, 2..3): red 40, greens 20 and 30 -> 25.
  EXPECT_EQ(img.GetPixelColor(4, 2), RGB(40, 25, 7));
  EXPECT_EQ(img.GetPixelColor(4, 3), RGB(40, 25, 7));
  EXPECT_EQ(Colours(img).size(), 6u);
}

TEST(KitEffects, PixelateTakesEachCellsMiddlePixel) {
  const RasterImage ramp = Ramp(5, 4);
  RasterImage img = ramp;
  ASSERT_TRUE(imaging::Pixelate(img, 2, 3));
  // Cell (0..1, 0..2) shows pixel (1, 1); the last, narrower column of
  // cells (4, ...) its own column; rows 3.. the middle kept inside: row 3.
  EXPECT_EQ(img.GetPixelColor(0, 0), ramp.GetPixelColor(1, 1));
  EXPECT_EQ(img.GetPixelColor(1, 2), ramp.GetPixelColor(1, 1));
  EXPECT_EQ(img.GetPixelColor(3, 1), ramp.GetPixelColor(3, 1));
  EXPECT_EQ(img.GetPixelColor(4, 0), ramp.GetPixelColor(4, 1));
  EXPECT_EQ(img.GetPixelColor(0, 3), ramp.GetPixelColor(1, 3));
}

TEST(KitEffects, RippleAndSpherizeMoveAPixelAlongItsRay) {
  // Ripple, wavelength 8, amplitude 2: at distance 2 the source lies 2
  // farther out, at distance 4 in place.
  RasterImage img = Filled(17, 17, RGB(255, 255, 255));
  img.SetPixelColor(12, 8, RGB(0, 128, 0));
  ASSERT_TRUE(imaging::Ripple(img, 2, 8, 8, 8));
  EXPECT_EQ(img.GetPixelColor(10, 8), RGB(0, 128, 0));
  EXPECT_EQ(img.GetPixelColor(12, 8), RGB(0, 128, 0));
  // Spherize 100 over radius 8 about (8, 8): distance 4 shows distance
  // 8 x (4 / 8)^2 = 2 (the middle is magnified); the centre stays.
  RasterImage lens = Filled(16, 16, RGB(255, 255, 255));
  lens.SetPixelColor(10, 8, RGB(0, 0, 0));
  lens.SetPixelColor(8, 8, RGB(9, 9, 9));
  ASSERT_TRUE(imaging::Spherize(lens, 100, 8, 8));
  EXPECT_EQ(lens.GetPixelColor(12, 8), RGB(0, 0, 0));
  EXPECT_EQ(lens.GetPixelColor(8, 8), RGB(9, 9, 9));
  EXPECT_FALSE(imaging::Spherize(lens, 101, 8, 8));
  // Cylindrical 100 across 16 columns: column 12 shows column 10 in every
  // row, rows untouched; direction 1 does the same to rows.
  struct Case {
    int direction;
    CPoint from, to;
  } cases[] = {{0, {10, 3}, {12, 3}}, {0, {6, 14}, {4, 14}}, {1, {3, 10}, {3, 12}}};
  for (const Case& c : cases) {
    RasterImage cyl = Filled(16, 16, RGB(255, 255, 255));
    cyl.SetPixelColor(c.from.x, c.from.y, RGB(1, 2, 3));
    ASSERT_TRUE(imaging::Cylindrical(cyl, 100, c.direction));
    EXPECT_EQ(cyl.GetPixelColor(c.to.x, c.to.y), RGB(1, 2, 3)) << c.direction << " " << c.from.x;
  }
}

TEST(KitEffects, ImpressionistPicksFromTheNeighbourhoodOnly) {
  // Columns of distinct colours: after a scatter of 1 column and 0 rows
  // every pixel holds the colour of its own or a next column, and some moved.
  const RasterImage ramp = Ramp(12, 6);
  RasterImage img = ramp;
  ASSERT_TRUE(imaging::Impressionist(img, 1, 0, 7));
  bool moved = false;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 12; ++x) {
      const int column = GetRValue(img.GetPixelColor(x, y)) / 10;
      EXPECT_LE(std::abs(column - x), 1);
      EXPECT_EQ(GetGValue(img.GetPixelColor(x, y)), y * 10);
      moved = moved || column != x;
    }
  EXPECT_TRUE(moved);
  RasterImage again = ramp;
  imaging::Impressionist(again, 1, 0, 7);
  EXPECT_TRUE(again == img);
}

TEST(KitEffects, PosteriseRoundsEachChannelToItsLevels) {
  struct Case {
    int levels, in, out;
  } cases[] = {{2, 127, 0}, {2, 128, 255}, {3, 63, 0}, {3, 64, 127}, {3, 191, 127}, {3, 192, 255}, {256, 77, 77}};
  for (const Case& c : cases) {
    RasterImage img = Filled(2, 2, RGB(c.in, 255 - c.in, 0));
    ASSERT_TRUE(imaging::Posterize(img, c.levels));
    const int other = (((255 - c.in) * (c.levels - 1) + 127) / 255) * 255 / (c.levels - 1);
    EXPECT_EQ(img.GetPixelColor(1, 1), RGB(c.out, other, 0)) << c.levels << " " << c.in;
  }
  // A palette picture is posterised through its palette and keeps its depth.
  RasterImage pal = Filled(3, 3, RGB(200, 200, 200), 8);
  ASSERT_TRUE(imaging::Posterize(pal, 2));
  EXPECT_EQ(pal.BitsPerPixel(), 8);
  EXPECT_EQ(pal.GetPixelColor(0, 0), RGB(255, 255, 255));
}

TEST(KitEffects, ReducingColoursKeepsTheClustersApart) {
  // Three shades of red on the left half, three of blue on the right.
  RasterImage img;
  img.Create(6, 4, 24);
  const COLORREF reds[] = {RGB(250, 0, 0), RGB(230, 10, 0), RGB(210, 20, 0)};
  const COLORREF blues[] = {RGB(0, 0, 250), RGB(0, 10, 230), RGB(0, 20, 210)};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 3; ++x) {
      img.SetPixelColor(x, y, reds[x]);
      img.SetPixelColor(x + 3, y, blues[x]);
    }
  ASSERT_TRUE(imaging::ReduceColours(img, 2));
  EXPECT_EQ(Colours(img).size(), 2u);
  // Every red becomes the mean red, every blue the mean blue.
  EXPECT_EQ(img.GetPixelColor(0, 0), RGB(230, 10, 0));
  EXPECT_EQ(img.GetPixelColor(2, 3), RGB(230, 10, 0));
  EXPECT_EQ(img.GetPixelColor(5, 1), RGB(0, 10, 230));
  EXPECT_EQ(img.BitsPerPixel(), 24);
}

TEST(KitEffects, ChangingTheDepthKeepsTheFewColoursExactly) {
  RasterImage img = Filled(4, 4, RGB(12, 34, 56));
  img.SetPixelColor(1, 1, RGB(200, 100, 50));
  img.SetPixelColor(2, 3, RGB(0, 255, 0));
  for (int bpp : {4, 8}) {
    RasterImage copy = img;
    ASSERT_TRUE(imaging::ChangeBitsPerPixel(copy, bpp, 0));
    EXPECT_EQ(copy.BitsPerPixel(), bpp);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) EXPECT_EQ(copy.GetPixelColor(x, y), img.GetPixelColor(x, y)) << bpp;
  }
  // Two colours wanted at 8 bits: the count wins over the depth.
  RasterImage ramp = Ramp(8, 8);
  ASSERT_TRUE(imaging::ChangeBitsPerPixel(ramp, 8, 2));
  EXPECT_EQ(ramp.BitsPerPixel(), 8);
  EXPECT_EQ(Colours(ramp).size(), 2u);
  // One bit: at most two colours whatever the count.
  RasterImage one = Ramp(8, 8);
  ASSERT_TRUE(imaging::ChangeBitsPerPixel(one, 1, 16));
  EXPECT_EQ(one.BitsPerPixel(), 1);
  EXPECT_LE(Colours(one).size(), 2u);
}

// The median cut as it reads: the colours present, in increasing order with
// their pixel counts; while there are fewer boxes than wanted, the box with
// the widest channel (the first on a tie) is sorted along that channel and
// cut where half its pixels are passed; each colour becomes its box's mean.
std::map<COLORREF, COLORREF> PlainMedianCut(const RasterImage& img, int count) {
  auto channel = [](COLORREF c, int k) { return k == 0 ? GetRValue(c) : k == 1 ? GetGValue(c) : GetBValue(c); };
  std::map<COLORREF, long> hist;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) ++hist[img.GetPixelColor(x, y)];
  std::vector<std::vector<std::pair<COLORREF, long>>> boxes(1);
  boxes[0].assign(hist.begin(), hist.end());
  while (static_cast<int>(boxes.size()) < count) {
    int best = -1, bestChannel = 0, bestRange = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].size() < 2) continue;
      for (int k = 0; k < 3; ++k) {
        int lo = 255, hi = 0;
        for (const auto& e : boxes[i]) lo = std::min<int>(lo, channel(e.first, k)), hi = std::max<int>(hi, channel(e.first, k));
        if (hi - lo > bestRange) bestRange = hi - lo, best = static_cast<int>(i), bestChannel = k;
      }
    }
    if (best < 0) break;
    auto& cs = boxes[static_cast<size_t>(best)];
    std::sort(cs.begin(), cs.end(),
              [&](const auto& a, const auto& b) { return channel(a.first, bestChannel) < channel(b.first, bestChannel); });
    long total = 0, run = 0;
    for (const auto& e : cs) total += e.second;
    size_t cut = 1;
    for (size_t i = 0; i + 1 < cs.size(); ++i) {
      run += cs[i].second;
      cut = i + 1;
      if (run * 2 >= total) break;
    }
    std::vector<std::pair<COLORREF, long>> other(cs.begin() + static_cast<long>(cut), cs.end());
    cs.erase(cs.begin() + static_cast<long>(cut), cs.end());
    boxes.push_back(std::move(other));
  }
  std::map<COLORREF, COLORREF> to;
  for (const auto& b : boxes) {
    double s[3] = {0, 0, 0};
    long n = 0;
    for (const auto& [c, k] : b) {
      for (int i = 0; i < 3; ++i) s[i] += static_cast<double>(channel(c, i)) * k;
      n += k;
    }
    const COLORREF mean = RGB(static_cast<int>(std::lround(s[0] / n)), static_cast<int>(std::lround(s[1] / n)),
                              static_cast<int>(std::lround(s[2] / n)));
    for (const auto& e : b) to[e.first] = mean;
  }
  return to;
}

// Photo-like noise over a few hues, with the number of different colours
// held to about `spread` cubed per hue.
RasterImage Speckled(int w, int h, int spread, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> jitter(0, spread - 1);
  const COLORREF hues[] = {RGB(200, 60, 30), RGB(20, 120, 200), RGB(240, 230, 40), RGB(30, 30, 30)};
  RasterImage img;
  img.Create(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const COLORREF c = hues[(x * 4 / w + y * 2 / h) % 4];
      auto near = [&](int v) { return std::clamp(v + jitter(random) - spread / 2, 0, 255); };
      const int r = near(GetRValue(c)), g = near(GetGValue(c)), b = near(GetBValue(c));
      img.SetPixelColor(x, y, RGB(r, g, b));
    }
  return img;
}

// Colour reduction and the change to a palette depth give the colours of the
// plain median cut, on small pictures and on one of more than a million
// pixels (counted another way), and the palette picture's pixels show the
// same colours.
TEST(KitEffects, ColourReductionIsThePlainMedianCut) {
  struct Case {
    int w, h, spread, count;
  } cases[] = {{9, 7, 40, 2}, {9, 7, 40, 5}, {30, 20, 16, 16}, {30, 20, 16, 256}, {64, 48, 30, 200}, {1100, 1000, 8, 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + ", " + std::to_string(c.count) + " colours");
    const RasterImage img = Speckled(c.w, c.h, c.spread, static_cast<unsigned>(c.w + c.count));
    const std::map<COLORREF, COLORREF> to = PlainMedianCut(img, c.count);
    RasterImage reduced = img;
    ASSERT_TRUE(imaging::ReduceColours(reduced, c.count));
    bool same = true;
    for (int y = 0; y < img.Height() && same; ++y)
      for (int x = 0; x < img.Width() && same; ++x) same = reduced.GetPixelColor(x, y) == to.at(img.GetPixelColor(x, y));
    EXPECT_TRUE(same);
    for (int bpp : {1, 4, 8}) {
      if (c.w > 100 && bpp != 8) continue;
      const std::map<COLORREF, COLORREF> fewer = PlainMedianCut(img, std::min(c.count, 1 << bpp));
      RasterImage palette = img;
      ASSERT_TRUE(imaging::ChangeBitsPerPixel(palette, bpp, c.count));
      ASSERT_EQ(palette.BitsPerPixel(), bpp);
      same = true;
      for (int y = 0; y < img.Height() && same; ++y)
        for (int x = 0; x < img.Width() && same; ++x) same = palette.GetPixelColor(x, y) == fewer.at(img.GetPixelColor(x, y));
      EXPECT_TRUE(same) << bpp << " bits";
    }
  }
}

// Bringing a camera-size picture of many colours down to 256 no longer
// takes a minute: the widest box is not looked for again among all the
// colours at each cut.
TEST(KitEffects, ColourReductionOfALargePictureIsQuick) {
  RasterImage img = Speckled(2000, 1500, 64, 3);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(imaging::ChangeBitsPerPixel(img, 8, 256));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
  EXPECT_LE(Colours(img).size(), 256u);
}

TEST(KitEffects, TintColoursTheGreyLevels) {
  struct Case {
    int hue;
    COLORREF out;
  } cases[] = {{0, RGB(200, 100, 100)}, {120, RGB(100, 200, 100)}, {240, RGB(100, 100, 200)}, {360, RGB(200, 100, 100)}};
  for (const Case& c : cases) {
    RasterImage img = Filled(2, 2, RGB(200, 200, 200));
    ASSERT_TRUE(imaging::Tint(img, c.hue));
    EXPECT_EQ(img.GetPixelColor(0, 1), c.out) << c.hue;
  }
}

TEST(KitEffects, IntensityDetectionSplitsByTheChosenChannel) {
  struct Case {
    COLORREF in;
    int channel;
    bool inside;
  } cases[] = {{RGB(200, 200, 200), 0, true},  {RGB(100, 100, 100), 0, false}, {RGB(255, 0, 0), 1, true},
               {RGB(255, 0, 0), 2, false},     {RGB(0, 0, 128), 3, true},      {RGB(0, 0, 127), 3, false}};
  for (const Case& c : cases) {
    RasterImage img = Filled(2, 2, c.in);
    ASSERT_TRUE(imaging::IntensityDetect(img, 128, 255, RGB(0, 0, 0), RGB(255, 255, 255), c.channel));
    EXPECT_EQ(img.GetPixelColor(1, 0), c.inside ? RGB(255, 255, 255) : RGB(0, 0, 0)) << c.channel;
  }
}

}  // namespace

}  // namespace kit_effects_test
