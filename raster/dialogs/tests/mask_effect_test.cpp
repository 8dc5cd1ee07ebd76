#include <gtest/gtest.h>

#include "raster/dialogs/mask_effect.h"

using namespace mask;

TEST(MaskEffect, CombineFlagsAndEveryOperation) {
  EXPECT_EQ(CombineFlags(kAnd, true, true), 17);
  EXPECT_EQ(CombineFlags(kAdd, false, false), 768);
  EXPECT_EQ(CombineFlags(kMaximum, true, false), 0xB01);
  EXPECT_EQ(CombineFlags(kXor, false, true), 0x210);
  struct Case {
    int flags, d, s, want;
  };
  // image value d = 200 (0b11001000), mask value s = 100 (0b01100100)
  const Case cases[] = {
      {kAnd, 200, 100, 64},       {kOr, 200, 100, 236},      {kXor, 200, 100, 172},
      {kAdd, 200, 100, 255},      {kAdd, 20, 100, 120},      {kSubtract, 200, 100, 100},
      {kSubtract, 50, 100, 0},    {kMultiply, 200, 100, 78}, {kDivide, 50, 100, 127},
      {kDivide, 200, 100, 255},   {kDivide, 10, 0, 255},     {kAverage, 200, 100, 150},
      {kMinimum, 200, 100, 100},  {kMaximum, 200, 100, 200},
      // inverting: the mask becomes 155, the image 55
      {kMinimum | kInvertMask, 200, 100, 155},
      {kMinimum | kInvertImage, 200, 100, 55},
      {kAdd | kInvertMask | kInvertImage, 200, 100, 210},
  };
  for (const Case& c : cases) EXPECT_EQ(CombineValue(c.d, c.s, c.flags), c.want) << std::hex << c.flags;
}

TEST(MaskEffect, GrowsTheRectangleByTheWidthAndCentresIt) {
  EXPECT_EQ(GrowMaskRect(100, 50), CRect(-22, -26, 122, 76));
  const CRect square = GrowMaskRect(50, 50);
  EXPECT_EQ(square, CRect(-11, -13, 61, 63));  // the margins 10, 12, 12, 14, then moved by (-1, -1)
  EXPECT_EQ((square.left + square.right) / 2, 25);
}

// Gradients on a 6 x 1 (or 1 x 6) picture, white to black: with 2 steps the
// first half is white and the second black; with 3 steps the bands are
// white, grey 128 (127.5 rounded), black.
TEST(MaskEffect, GradientBandsAcrossAndDown) {
  auto across = [](int steps) {
    RasterImage img;
    img.Create(6, 1, 24);
    GradientFill(img, CRect(0, 0, 6, 1), kLinearAcross, RGB(255, 255, 255), RGB(0, 0, 0), steps);
    std::vector<int> v;
    for (int x = 0; x < 6; ++x) v.push_back(GetRValue(img.GetPixelColor(x, 0)));
    return v;
  };
  EXPECT_EQ(across(2), (std::vector<int>{255, 255, 255, 0, 0, 0}));
  EXPECT_EQ(across(3), (std::vector<int>{255, 255, 128, 128, 0, 0}));
  EXPECT_EQ(across(1), across(2));  // below 2 counts as 2
  RasterImage down;
  down.Create(1, 6, 24);
  GradientFill(down, CRect(0, 0, 1, 6), kLinearDown, RGB(0, 0, 0), RGB(255, 0, 0), 3);
  EXPECT_EQ(down.GetPixelColor(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(down.GetPixelColor(0, 3), RGB(128, 0, 0));
  EXPECT_EQ(down.GetPixelColor(0, 5), RGB(255, 0, 0));
  // A rectangle reaching past the picture: only its part on the picture.
  RasterImage part;
  part.Create(4, 1, 24);
  GradientFill(part, CRect(-4, 0, 4, 1), kLinearAcross, RGB(255, 255, 255), RGB(0, 0, 0), 2);
  EXPECT_EQ(part.GetPixelColor(0, 0), RGB(0, 0, 0));
}

TEST(MaskEffect, RoundAndSquareStartAtTheCentre) {
  for (int style : {kRound, kSquare}) {
    RasterImage img;
    img.Create(9, 9, 24);
    GradientFill(img, CRect(0, 0, 9, 9), style, RGB(255, 255, 255), RGB(0, 0, 0), 255);
    const int centre = GetRValue(img.GetPixelColor(4, 4));
    const int edge = GetRValue(img.GetPixelColor(8, 4));
    const int corner = GetRValue(img.GetPixelColor(8, 8));
    EXPECT_GT(centre, 220) << style;
    EXPECT_LT(edge, centre) << style;
    EXPECT_LE(corner, edge) << style;
    // symmetric about the centre
    EXPECT_EQ(img.GetPixelColor(0, 4), img.GetPixelColor(8, 4)) << style;
    EXPECT_EQ(img.GetPixelColor(4, 0), img.GetPixelColor(4, 8)) << style;
  }
  // Half way from the centre to the edge midpoint: the square's second band,
  // still the round one's first.
  RasterImage sq, rd;
  sq.Create(10, 10, 24);
  rd.Create(10, 10, 24);
  GradientFill(sq, CRect(0, 0, 10, 10), kSquare, RGB(255, 255, 255), RGB(0, 0, 0), 2);
  GradientFill(rd, CRect(0, 0, 10, 10), kRound, RGB(255, 255, 255), RGB(0, 0, 0), 2);
  EXPECT_EQ(sq.GetPixelColor(7, 5), RGB(0, 0, 0));
  EXPECT_EQ(rd.GetPixelColor(7, 5), RGB(255, 255, 255));
  EXPECT_EQ(rd.GetPixelColor(9, 9), RGB(0, 0, 0));
}

TEST(MaskEffect, EachKindBuildsItsMask) {
  EXPECT_EQ(ThumbnailStyle(1), kSquare);
  EXPECT_EQ(MaskStyle(1), kLinearDown);
  // Gradient kinds: the mask is the gradient drawn in the grown rectangle.
  for (int type = 0; type < 3; ++type) {
    RasterImage m;
    m.Create(10, 6, 8);  // made 24 bits
    MaskChoice choice;
    choice.type = type;
    choice.steps = 255;
    ASSERT_TRUE(BuildMask(m, choice));
    EXPECT_EQ(m.BitsPerPixel(), 24);
    RasterImage want;
    want.Create(10, 6, 24);
    GradientFill(want, GrowMaskRect(10, 6), MaskStyle(type), RGB(255, 255, 255), RGB(0, 0, 0), 255);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 10; ++x) ASSERT_EQ(m.GetPixelColor(x, y), want.GetPixelColor(x, y)) << type;
  }
  // Across: the left is lighter than the right; down: the top lighter than the bottom.
  RasterImage across, down;
  across.Create(10, 10, 24);
  down.Create(10, 10, 24);
  BuildMask(across, {2, 255, false, false, nullptr});
  BuildMask(down, {1, 255, false, false, nullptr});
  EXPECT_GT(GetRValue(across.GetPixelColor(0, 5)), GetRValue(across.GetPixelColor(9, 5)));
  EXPECT_EQ(across.GetPixelColor(5, 0), across.GetPixelColor(5, 9));
  EXPECT_GT(GetRValue(down.GetPixelColor(5, 0)), GetRValue(down.GetPixelColor(5, 9)));

  // Custom kind: a 2 x 1 picture red | blue stretched to 4 x 2, grey unless
  // its colours are kept.
  RasterImage custom;
  custom.Create(2, 1, 24);
  custom.SetPixelColor(0, 0, RGB(255, 0, 0));
  custom.SetPixelColor(1, 0, RGB(0, 0, 255));
  RasterImage colour, grey, none;
  colour.Create(4, 2, 24);
  grey.Create(4, 2, 24);
  none.Create(4, 2, 24);
  ASSERT_TRUE(BuildMask(colour, {kCustom, 255, false, true, &custom}));
  ASSERT_TRUE(BuildMask(grey, {kCustom, 255, false, false, &custom}));
  EXPECT_EQ(colour.Width(), 4);
  EXPECT_EQ(colour.Height(), 2);
  EXPECT_EQ(colour.BitsPerPixel(), 24);
  EXPECT_EQ(colour.GetPixelColor(0, 1), RGB(255, 0, 0));
  EXPECT_EQ(colour.GetPixelColor(3, 0), RGB(0, 0, 255));
  const COLORREF g = grey.GetPixelColor(0, 0);
  EXPECT_EQ(GetRValue(g), GetGValue(g));
  EXPECT_EQ(GetGValue(g), GetBValue(g));
  EXPECT_NE(grey.GetPixelColor(0, 0), grey.GetPixelColor(3, 0));  // red and blue give different greys
  EXPECT_EQ(grey.BitsPerPixel(), 24);
  // Custom kind with no picture: the plain ground, black when inverted.
  ASSERT_TRUE(BuildMask(none, {kCustom, 255, true, false, nullptr}));
  EXPECT_EQ(none.GetPixelColor(2, 1), RGB(0, 0, 0));
}

// Each kind combined into a small picture: the result is the operation
// applied to the picture and the mask the kind builds.
TEST(MaskEffect, CombinesEachKindIntoAPicture) {
  RasterImage custom;
  custom.Create(3, 3, 24);
  custom.Fill(RGB(40, 80, 120));
  for (int type = 0; type < kTypes; ++type)
    for (int flags : {CombineFlags(kMultiply, false, false), CombineFlags(kAnd, true, true)}) {
      RasterImage img;
      img.Create(8, 4, 24);
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) img.SetPixelColor(x, y, RGB(x * 30, y * 60, 200));
      const RasterImage before = img;
      RasterImage m;
      m.Create(8, 4, 24);
      ASSERT_TRUE(BuildMask(m, {type, 16, false, true, &custom}));
      ASSERT_TRUE(Combine(img, m, flags));
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
          const COLORREF d = before.GetPixelColor(x, y), s = m.GetPixelColor(x, y);
          ASSERT_EQ(img.GetPixelColor(x, y), RGB(CombineValue(GetRValue(d), GetRValue(s), flags),
                                                  CombineValue(GetGValue(d), GetGValue(s), flags),
                                                  CombineValue(GetBValue(d), GetBValue(s), flags)))
              << type << " " << flags << " at " << x << "," << y;
        }
      if (type == kCustom && flags == CombineFlags(kMultiply, false, false)) {
        EXPECT_EQ(img.GetPixelColor(7, 0), RGB(210 * 40 / 255, 0, 200 * 120 / 255));
      }
    }
}
