#include <gtest/gtest.h>

#include "raster/dialogs/histogram.h"

using namespace histogram;

namespace {

// A 4 x 2 picture whose counts can be read off by hand:
// row 0: (10,20,30) (10,20,30) (200,20,0) (255,0,30)
// row 1: (10,20,30) (0,0,0)    (200,20,0) (10,20,30)
RasterImage Fixture() {
  RasterImage img;
  img.Create(4, 2, 24);
  const COLORREF a = RGB(10, 20, 30), b = RGB(200, 20, 0), c = RGB(255, 0, 30), k = RGB(0, 0, 0);
  const COLORREF px[2][4] = {{a, a, b, c}, {a, k, b, a}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) img.SetPixelColor(x, y, px[y][x]);
  return img;
}

Counts Only(std::initializer_list<std::pair<int, int>> bins) {
  Counts c{};
  for (auto [i, n] : bins) c[static_cast<size_t>(i)] = static_cast<std::uint32_t>(n);
  return c;
}

}  // namespace

TEST(Histogram, CountsEveryChannelAndAllTogether) {
  const auto h = Compute(Fixture());
  EXPECT_EQ(h[kRed], Only({{10, 4}, {200, 2}, {255, 1}, {0, 1}}));
  EXPECT_EQ(h[kGreen], Only({{20, 6}, {0, 2}}));
  EXPECT_EQ(h[kBlue], Only({{30, 5}, {0, 3}}));
  EXPECT_EQ(h[kAll], Only({{0, 6}, {10, 4}, {20, 6}, {30, 5}, {200, 2}, {255, 1}}));
  // A palette picture counts the colours its indices stand for.
  RasterImage pal;
  pal.Create(3, 1, 8);
  std::vector<RGBQUAD> entries(256);
  entries[1] = {7, 8, 9, 0};  // blue 7, green 8, red 9
  pal.SetPalette(entries);
  pal.ScanLine(0)[0] = 1;
  pal.ScanLine(0)[1] = 1;
  const auto p = Compute(pal);
  EXPECT_EQ(p[kRed], Only({{9, 2}, {0, 1}}));
  EXPECT_EQ(p[kBlue], Only({{7, 2}, {0, 1}}));
  EXPECT_EQ(Compute(RasterImage())[kAll], Counts{});
}

TEST(Histogram, StatisticsOfHandCountedHistograms) {
  struct Case {
    const char* what;
    Counts counts;
    Statistics want;
  };
  const Case cases[] = {
      // one grey value on six pixels: everything is that value
      {"single value", Only({{77, 6}}), {77, 77, 77, 77}},
      // the red channel of the fixture: total 8, half 4; bins 0 (1) and 10 (4) reach 5
      {"fixture red", Compute(Fixture())[kRed], {0, 255, 10, 10}},
      // a tie between 40 and 90 shows the lower
      {"tie", Only({{5, 1}, {40, 3}, {90, 3}, {200, 1}}), {5, 200, 40, 40}},
      // half of 10 is 5: 1 + 2 = 3 < 5, + 4 = 7 stops at bin 30
      {"walk", Only({{10, 1}, {20, 2}, {30, 4}, {40, 3}}), {10, 40, 30, 30}},
      // nothing counted
      {"empty", Counts{}, {-1, -1, 0, 0}},
      // one pixel: the walk would take no step; its value is the median
      {"one pixel", Only({{128, 1}}), {128, 128, 128, 128}},
      // two pixels: half is 1, reached at the lower
      {"two pixels", Only({{30, 1}, {220, 1}}), {30, 220, 30, 30}},
  };
  for (const Case& c : cases) {
    const Statistics s = Compute(c.counts);
    EXPECT_EQ(s.lowest, c.want.lowest) << c.what;
    EXPECT_EQ(s.highest, c.want.highest) << c.what;
    EXPECT_EQ(s.median, c.want.median) << c.what;
    EXPECT_EQ(s.peak, c.want.peak) << c.what;
  }
  EXPECT_EQ(PeakCount(Only({{3, 2}, {9, 7}})), 7u);
}

TEST(Histogram, TintKeepsOnlyThePlanesOwnColour) {
  for (Channel ch : {kRed, kGreen, kBlue}) {
    RasterImage plane;
    plane.Create(2, 1, 24);
    plane.SetPixelColor(0, 0, RGB(90, 90, 90));
    plane.SetPixelColor(1, 0, RGB(255, 255, 255));
    ASSERT_TRUE(TintPlane(plane, ch));
    const COLORREF want0 = ch == kRed ? RGB(90, 0, 0) : ch == kGreen ? RGB(0, 90, 0) : RGB(0, 0, 90);
    EXPECT_EQ(plane.GetPixelColor(0, 0), want0) << ch;
    EXPECT_EQ(plane.BitsPerPixel(), 24);
  }
  // An 8-bit grey plane becomes 24 bits first.
  RasterImage grey;
  grey.Create(1, 1, 8);
  std::vector<RGBQUAD> ramp(256);
  for (int i = 0; i < 256; ++i) ramp[static_cast<size_t>(i)] = {BYTE(i), BYTE(i), BYTE(i), 0};
  grey.SetPalette(ramp);
  grey.ScanLine(0)[0] = 60;
  ASSERT_TRUE(TintPlane(grey, kGreen));
  EXPECT_EQ(grey.BitsPerPixel(), 24);
  EXPECT_EQ(grey.GetPixelColor(0, 0), RGB(0, 60, 0));
}

// The remap of the calibration on a histogram with three intensities of
// counts 2, 1, 1 (total 4, the lowest's count 2): the even spread sends 50
// to 0, 100 to 255 x 1 / 2 = 128 (rounded) and 150 to 255.
TEST(Histogram, CalibrationMapMovesTowardTheEvenSpread) {
  const Counts c = Only({{50, 2}, {100, 1}, {150, 1}});
  struct Case {
    int strength, v, want;
  };
  const Case cases[] = {
      {1000, 50, 0},  {1000, 100, 128}, {1000, 150, 255},  // full strength: the even spread
      {500, 50, 25},  {500, 100, 114},  {500, 150, 203},   // half way (203 = 150 + 52.5 rounded)
      {0, 100, 100},  {-500, 50, 75},   {-1000, 150, 45},  // negative: away from it
      {-3000, 150, 45}, {2000, 100, 128},                  // clamped to -1000 .. 1000
  };
  for (const Case& k : cases) EXPECT_EQ(CalibrationMap(c, k.strength)[static_cast<size_t>(k.v)], k.want)
      << k.strength << " " << k.v;
  // A picture of a single intensity is left as it is.
  EXPECT_EQ(CalibrationMap(Only({{90, 5}}), 1000)[90], 90);
}

TEST(Histogram, CalibrateRemapsThePictureOrItsPalette) {
  RasterImage img;
  img.Create(2, 2, 24);
  // all-channels counts: 50 x 6, 100 x 3, 150 x 3 -> same spread as above
  img.SetPixelColor(0, 0, RGB(50, 50, 50));
  img.SetPixelColor(1, 0, RGB(50, 100, 150));
  img.SetPixelColor(0, 1, RGB(150, 100, 50));
  img.SetPixelColor(1, 1, RGB(150, 100, 50));
  ASSERT_TRUE(Calibrate(img, 1000));
  EXPECT_EQ(img.GetPixelColor(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(img.GetPixelColor(1, 0), RGB(0, 128, 255));
  EXPECT_EQ(img.GetPixelColor(0, 1), RGB(255, 128, 0));

  RasterImage pal;
  pal.Create(2, 1, 8);
  std::vector<RGBQUAD> entries(256);
  entries[1] = {255, 255, 255, 0};
  pal.SetPalette(entries);
  pal.ScanLine(0)[1] = 1;  // one black, one white pixel: already spread
  pal.ScanLine(0)[0] = 0;
  ASSERT_TRUE(Calibrate(pal, -1000));  // away from the spread: both end where they started
  EXPECT_EQ(pal.GetPixelColor(1, 0), RGB(255, 255, 255));
  RasterImage none;
  EXPECT_FALSE(Calibrate(none, 500));
}

TEST(Histogram, StrengthFromTypedPercent) {
  const std::pair<double, int> cases[] = {{50, 500}, {150, 1000}, {-250, -1000}, {12.34, 123}, {-12.34, -123}, {0, 0}};
  for (auto [typed, want] : cases) EXPECT_EQ(StrengthFromPercent(typed), want) << typed;
}
