#include <gtest/gtest.h>

#include "platform/imaging/kit_distortions.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace kit_distortions_test {

namespace {

RasterImage Filled(int w, int h, COLORREF c) {
  RasterImage img;
  img.Create(w, h, 24);
  img.Fill(c);
  return img;
}

// Every pixel differs: (x, y) -> RGB(x * 10, y * 10, 7).
RasterImage Ramp(int w, int h) {
  RasterImage img;
  img.Create(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.SetPixelColor(x, y, RGB(x * 10, y * 10, 7));
  return img;
}

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kMark = RGB(1, 2, 3);

TEST(KitDistortions, NoStrengthLeavesThePictureAlone) {
  const RasterImage before = Ramp(20, 16);
  struct Case {
    const char* name;
    bool (*run)(RasterImage&);
  } cases[] = {
      {"zoom wave 0", [](RasterImage& i) { return imaging::ZoomWave(i, 0, 8, 10, 8); }},
      {"radial wave 0", [](RasterImage& i) { return imaging::RadialWave(i, 0, 8, 30, 10, 8); }},
      {"wave shear 0", [](RasterImage& i) { return imaging::WaveShear(i, 0, 1); }},
      {"bending 0", [](RasterImage& i) { return imaging::Bending(i, 0, 10); }},
      {"free hand wave flat", [](RasterImage& i) { return imaging::FreeHandWave(i, 0, 0, 100, 8, 0); }},
      {"free hand wave at scale 0", [](RasterImage& i) { return imaging::FreeHandWave(i, 6, -6, 0, 8, 1); }},
  };
  for (const Case& c : cases) {
    RasterImage img = before;
    EXPECT_TRUE(c.run(img)) << c.name;
    EXPECT_TRUE(img == before) << c.name;
  }
}

TEST(KitDistortions, UnusableArgumentsAreRefused) {
  RasterImage empty;
  EXPECT_FALSE(imaging::Polar(empty, 0));
  EXPECT_FALSE(imaging::ZoomWave(empty, 10, 8, 0, 0));
  EXPECT_FALSE(imaging::Bending(empty, 10, 0));
  RasterImage img = Ramp(6, 6);
  const RasterImage before = img;
  EXPECT_FALSE(imaging::Polar(img, 2));
  EXPECT_FALSE(imaging::ZoomWave(img, 10, 0, 3, 3));
  EXPECT_FALSE(imaging::RadialWave(img, 10, -4, 0, 3, 3));
  EXPECT_FALSE(imaging::WaveShear(img, 3, -1));
  EXPECT_FALSE(imaging::Bending(img, 101, 3));
  EXPECT_FALSE(imaging::FreeHandWave(img, 2, 2, 100, 0, 0));
  EXPECT_FALSE(imaging::FreeHandWave(img, 2, 2, 100, 8, 2));
  EXPECT_TRUE(img == before);
}

TEST(KitDistortions, PolarSendsTheCentreToTheTopRowAndBack) {
  // 16 x 9 about (8, 4), R = hypot(8, 4). Back from polar: the top row is
  // distance 0, so every pixel of it shows the centre.
  RasterImage back = Ramp(16, 9);
  const COLORREF centre = back.GetPixelColor(8, 4);
  ASSERT_TRUE(imaging::Polar(back, 1));
  for (int x = 0; x < 16; ++x) EXPECT_EQ(back.GetPixelColor(x, 0), centre) << x;
  // To polar: the pixel 4 right of the centre (angle 0) lands in column 0,
  // row 4 / R x 8 = 3.58 -> 4; the one 4 below (angle pi / 2) in column
  // 16 / 4 = 4, same row.
  RasterImage to = Ramp(16, 9);
  ASSERT_TRUE(imaging::Polar(to, 0));
  EXPECT_EQ(to.GetPixelColor(8, 4), RGB(0, 0, 7));          // the centre shows the top-left corner
  RasterImage fwd = Ramp(16, 9);
  const COLORREF right = fwd.GetPixelColor(12, 4), below = fwd.GetPixelColor(8, 8);
  // Source of (12, 4): column 0, row round(4 / 8.944 x 8) = 4.
  EXPECT_EQ(to.GetPixelColor(12, 4), fwd.GetPixelColor(0, 4));
  // Source of (8, 8): column 4, row 4.
  EXPECT_EQ(to.GetPixelColor(8, 8), fwd.GetPixelColor(4, 4));
  EXPECT_NE(right, to.GetPixelColor(12, 4));
  EXPECT_NE(below, to.GetPixelColor(8, 8));
}

TEST(KitDistortions, ZoomAndRadialWavesMoveAKnownPixel) {
  // Zoom wave 50 %, wavelength 16: at distance 4 the factor is 1.5, so the
  // pixel 6 right of the centre shows 4 right; at distance 8 (sin 0) the
  // pixel stays.
  RasterImage zoom = Filled(21, 21, kWhite);
  zoom.SetPixelColor(16, 10, kMark);
  zoom.SetPixelColor(10, 18, RGB(9, 9, 9));
  ASSERT_TRUE(imaging::ZoomWave(zoom, 50, 16, 10, 10));
  EXPECT_EQ(zoom.GetPixelColor(14, 10), kMark);
  EXPECT_EQ(zoom.GetPixelColor(10, 18), RGB(9, 9, 9));
  // Radial wave 3, wavelength 8, about (8, 8): distance 2 turns by an arc
  // of 3 px, 1.5 rad, so (10, 8) shows the pixel at angle -1.5, (8, 6).
  // Phase 180 turns the other way: (10, 8) shows (8, 10).
  struct Case {
    int phase;
    CPoint from;
  } cases[] = {{0, {8, 6}}, {180, {8, 10}}};
  for (const Case& c : cases) {
    RasterImage ring = Filled(17, 17, kWhite);
    ring.SetPixelColor(c.from.x, c.from.y, kMark);
    ASSERT_TRUE(imaging::RadialWave(ring, 3, 8, c.phase, 8, 8));
    EXPECT_EQ(ring.GetPixelColor(10, 8), kMark) << c.phase;
    EXPECT_EQ(ring.GetPixelColor(8, 8), kWhite) << "the centre stays";
  }
}

TEST(KitDistortions, WaveShearBowsTheMiddleAndKeepsTheEnds) {
  // 9 rows, amplitude 3: row 4 (sin 1) moves 3 right, row 2 (sin pi/4)
  // round(2.12) = 2, rows 0 and 8 stay; direction 1 does it to columns.
  struct Case {
    int direction;
    CPoint from, to;
  } cases[] = {{0, {2, 4}, {5, 4}}, {0, {2, 2}, {4, 2}}, {0, {2, 0}, {2, 0}}, {0, {2, 8}, {2, 8}},
               {1, {4, 1}, {4, 4}}, {1, {8, 1}, {8, 1}}};
  for (const Case& c : cases) {
    RasterImage img = Filled(9, 9, kWhite);
    img.SetPixelColor(c.from.x, c.from.y, kMark);
    ASSERT_TRUE(imaging::WaveShear(img, 3, c.direction));
    EXPECT_EQ(img.GetPixelColor(c.to.x, c.to.y), kMark) << c.direction << " " << c.from.y;
  }
}

TEST(KitDistortions, BendingLiftsTheSidesByTheSquareOfTheDistance) {
  // 16 wide (R = 8) about column 8, strength 100: column 12 moves up by
  // 16 / 8 = 2, column 4 too, column 0 by 8, column 8 stays; -100 moves
  // down.
  struct Case {
    int strength;
    CPoint from, to;
  } cases[] = {{100, {12, 10}, {12, 8}}, {100, {4, 10}, {4, 8}}, {100, {0, 12}, {0, 4}},
               {100, {8, 10}, {8, 10}}, {-100, {12, 5}, {12, 7}}, {50, {0, 12}, {0, 8}}};
  for (const Case& c : cases) {
    RasterImage img = Filled(16, 16, kWhite);
    img.SetPixelColor(c.from.x, c.from.y, kMark);
    ASSERT_TRUE(imaging::Bending(img, c.strength, 8));
    EXPECT_EQ(img.GetPixelColor(c.to.x, c.to.y), kMark) << c.strength << " " << c.from.x;
  }
}

TEST(KitDistortions, FreeHandWaveFollowsItsDrawnPoints) {
  // Wavelength 8, points 4 and -2 at scale 100: column 2 (a quarter) moves
  // down 4, column 1 (halfway up) 2, column 6 (three quarters) up 2, column
  // 4 stays, column 10 repeats column 2; scale 50 halves the offsets;
  // direction 1 moves rows right.
  struct Case {
    int scale, direction;
    CPoint from, to;
  } cases[] = {{100, 0, {2, 5}, {2, 9}},  {100, 0, {1, 5}, {1, 7}}, {100, 0, {6, 5}, {6, 3}},
               {100, 0, {4, 5}, {4, 5}},  {100, 0, {10, 5}, {10, 9}}, {50, 0, {2, 5}, {2, 7}},
               {100, 1, {5, 2}, {9, 2}}};
  for (const Case& c : cases) {
    RasterImage img = Filled(16, 16, kWhite);
    img.SetPixelColor(c.from.x, c.from.y, kMark);
    ASSERT_TRUE(imaging::FreeHandWave(img, 4, -2, c.scale, 8, c.direction));
    EXPECT_EQ(img.GetPixelColor(c.to.x, c.to.y), kMark) << c.scale << " " << c.direction << " " << c.from.x;
  }
}

}  // namespace

}  // namespace kit_distortions_test
