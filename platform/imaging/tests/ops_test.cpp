/*
 * Checks the raster operations on tiny images whose resulting pixels can be worked out by hand.
 * Rotating, shearing, resizing, inverting and flood filling change the image they are given, so
 * the tests read the result from that same image. Grey conversion and plane separation write to
 * separate images, and mask painting goes through a device context of the target. Small and C work
 * as a pair: one paints a pattern, the other gives the colour expected at a source position.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "platform/gfx/dc.h"
#include "platform/imaging/raster_ops.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace ops_test {

using namespace imaging;

namespace {

// 3 x 2, every pixel its own colour.
RasterImage Small(int view = VIEW_TOP_LEFT) {
  RasterImage img;
  // EXPECT and not ASSERT, because a fatal assertion returns without a value and so compiles only
  // in a void function.
  EXPECT_TRUE(img.Create(3, 2, 24, ColorOrder::BGR, view));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) img.SetPixelColor(x, y, RGB(x * 100, y * 100, 7));
  return img;
}

// Must use the same formula as Small. With it a test can name a moved pixel by where it came from,
// for example C(2, 1) is RGB(200, 100, 7).
COLORREF C(int x, int y) { return RGB(x * 100, y * 100, 7); }

// Entry i is the grey of level i, so a pixel's index is also its brightness.
std::vector<RGBQUAD> Ramp() {
  std::vector<RGBQUAD> p(256);
  for (int i = 0; i < 256; ++i) p[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
  return p;
}

}  // namespace

// Quarter turns move every pixel exactly; the turn is clockwise as seen.
// The resolutions (100 across, 200 down before the turn) go with the sides.
TEST(ImagingRotate, QuarterTurnsAreExact) {
  struct Case {
    int hundredths;
    int w, h;
    // Where source pixel (0,0) and (2,1) land.
    int x00, y00, x21, y21;
    int xres, yres;
  };
  // A clockwise quarter turn takes (x, y) to (height - 1 - y, x), so in the 3 x 2 source (0,0)
  // lands on (1,0) and (2,1) on (0,2). Negative angles turn the other way, hence -9000 expects the
  // same as 27000 and -27000 the same as 9000.
  const Case cases[] = {{9000, 2, 3, 1, 0, 0, 2, 200, 100},  {18000, 3, 2, 2, 1, 0, 0, 100, 200},
                        {27000, 2, 3, 0, 2, 1, 0, 200, 100}, {-9000, 2, 3, 0, 2, 1, 0, 200, 100},
                        {36000, 3, 2, 0, 0, 2, 1, 100, 200}, {-27000, 2, 3, 1, 0, 0, 2, 200, 100}};
  for (const Case& c : cases) {
    for (int view : {VIEW_TOP_LEFT, VIEW_BOTTOM_LEFT}) {
      SCOPED_TRACE(std::to_string(c.hundredths) + " view " + std::to_string(view));
      RasterImage img = Small(view);
      img.SetResolution(100, 200);
      ASSERT_TRUE(Rotate(img, c.hundredths, true, RGB(255, 255, 255)));
      EXPECT_EQ(img.Width(), c.w);
      EXPECT_EQ(img.Height(), c.h);
      EXPECT_EQ(img.XResolution(), c.xres);
      EXPECT_EQ(img.YResolution(), c.yres);
      EXPECT_EQ(img.ViewPerspective(), view);
      EXPECT_EQ(img.GetPixelColor(c.x00, c.y00), C(0, 0));
      EXPECT_EQ(img.GetPixelColor(c.x21, c.y21), C(2, 1));
    }
  }
}

TEST(ImagingRotate, AnyAngleGrowsAndFillsWhite) {
  RasterImage img;
  ASSERT_TRUE(img.Create(100, 50, 24));
  img.Fill(RGB(0, 0, 255));
  ASSERT_TRUE(Rotate(img, 4500, true, RGB(255, 255, 255)));
  const double s = std::sqrt(0.5);
  // The box round a turned image is w cos + h sin wide. At 45 degrees both factors are 0.7071, so
  // 100 x 50 gives 106.07, rounded to 106, for either side.
  EXPECT_EQ(img.Width(), static_cast<int>(std::lround(150 * s)));
  EXPECT_EQ(img.Height(), static_cast<int>(std::lround(150 * s)));
  EXPECT_EQ(img.GetPixelColor(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(img.GetPixelColor(img.Width() / 2, img.Height() / 2), RGB(0, 0, 255));
  // A palette image keeps its depth; the fill takes the nearest entry.
  RasterImage pal;
  const std::vector<RGBQUAD> bw = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  ASSERT_TRUE(pal.Create(20, 10, 1, ColorOrder::BGR, VIEW_TOP_LEFT, &bw));
  ASSERT_TRUE(Rotate(pal, 3000, true, RGB(250, 250, 250)));
  EXPECT_EQ(pal.BitsPerPixel(), 1);
  // The corner is outside the turned image, and its fill of 250 grey is nearer to white, entry 1,
  // than to black, entry 0.
  EXPECT_EQ(pal.GetPixelIndex(0, 0), 1);
  EXPECT_EQ(pal.GetPixelIndex(pal.Width() / 2, pal.Height() / 2), 0);
}

// The top row moves by height x tan(angle); the bottom row stays put.
TEST(ImagingShear, TopRowMovesBottomRowStays) {
  for (int hundredths : {4500, -4500, 2000}) {
    SCOPED_TRACE(hundredths);
    RasterImage img;
    ASSERT_TRUE(img.Create(10, 20, 24));
    img.Fill(RGB(0, 0, 0));
    for (int y = 0; y < 20; ++y) img.SetPixelColor(0, y, RGB(255, 0, 0));  // left edge red
    ASSERT_TRUE(Shear(img, hundredths, true, RGB(255, 255, 255)));
    const double t = std::tan(hundredths / 100.0 * 3.14159265358979 / 180.0);
    // The small subtraction keeps a product that lands a hair above a whole number from being
    // rounded up to the next one. At 20 degrees 20 x 0.364 is 7.28, so the width grows by 8 to 18.
    EXPECT_EQ(img.Width(), 10 + static_cast<int>(std::ceil(20 * std::fabs(t) - 1e-9)));
    // Gives the leftmost pure red pixel of a row, or -1 if the row has none.
    auto redAt = [&](int y) {
      for (int x = 0; x < img.Width(); ++x)
        if (img.GetPixelColor(x, y) == RGB(255, 0, 0)) return x;
      return -1;
    };
    // With a negative angle the top row moves left, so the bottom row has to start further right
    // to make room: at -45 degrees it starts at 20 and the top row at 0.
    const int base = t < 0 ? static_cast<int>(std::lround(20 * std::fabs(t))) : 0;
    EXPECT_NEAR(redAt(19), base, 1);
    // Rows 0 and 19 are only 19 steps apart while the formula uses the full height of 20, so the
    // tolerance has to cover that step as well as rounding.
    EXPECT_NEAR(redAt(0) - redAt(19), 20 * t, 1.5);
  }
  RasterImage img;
  ASSERT_TRUE(img.Create(4, 4, 24));
  // One hundredth of a degree past the 45 used above is refused, and the image keeps its width.
  EXPECT_FALSE(Shear(img, 4501, true, 0));
  EXPECT_EQ(img.Width(), 4);
}

TEST(ImagingResize, RefusesBadSizesAndResamples) {
  RasterImage img = Small();
  // The same image goes through all these calls, so each refusal must leave it intact for the
  // next. The last pair would need 900 million pixels.
  for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{kMaxSide + 1, 1}, std::pair{30000, 30000}}) {
    EXPECT_FALSE(Resize(img, w, h, true)) << w << "x" << h;
    EXPECT_EQ(img.Width(), 3);
  }
  RasterImage plain = Small();
  ASSERT_TRUE(Resize(plain, 6, 4, false));
  // Without resampling each source pixel becomes a 2 x 2 block: (5,3) shows source (2,1).
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(plain.GetPixelColor(x, y), C(x / 2, y / 2));
  // Halving averages each 2 x 2 block.
  RasterImage four;
  ASSERT_TRUE(four.Create(2, 2, 24));
  four.SetPixelColor(0, 0, RGB(0, 0, 0));
  four.SetPixelColor(1, 0, RGB(100, 0, 0));
  four.SetPixelColor(0, 1, RGB(0, 200, 0));
  four.SetPixelColor(1, 1, RGB(100, 200, 40));
  ASSERT_TRUE(Resize(four, 1, 1, true));
  EXPECT_EQ(four.GetPixelColor(0, 0), RGB(50, 100, 10));
}

TEST(ImagingGrey, KindsAndConversion) {
  struct Case {
    const char* name;
    RasterImage img;
    // Expected result: 8 when the palette is the identity ramp, 1 for other grey images, 0 as soon
    // as a pixel has colour.
    int kind;
  };
  std::vector<Case> cases;
  {
    RasterImage g;
    const auto ramp = Ramp();
    g.Create(2, 2, 8, ColorOrder::BGR, VIEW_TOP_LEFT, &ramp);
    cases.push_back({"identity ramp", g, 8});
    auto rev = ramp;
    std::reverse(rev.begin(), rev.end());
    RasterImage r;
    r.Create(2, 2, 8, ColorOrder::BGR, VIEW_TOP_LEFT, &rev);
    cases.push_back({"reversed ramp", r, 1});
  }
  {
    RasterImage b;
    b.Create(9, 2, 1);
    cases.push_back({"1 bit", b, 1});
    RasterImage c;
    c.Create(2, 2, 24);
    c.Fill(RGB(30, 30, 30));
    cases.push_back({"grey 24", c, 1});
    // One step of green is enough to stop the image being grey. The entry pushed before must keep
    // its own pixels for its expected 1 to hold.
    c.SetPixelColor(1, 1, RGB(30, 31, 30));
    cases.push_back({"colour 24", c, 0});
  }
  for (const Case& c : cases) EXPECT_EQ(GreyscaleKind(c.img), c.kind) << c.name;
  RasterImage out;
  // Index 3 is the "grey 24" entry, so this depends on the order of the pushes above.
  ASSERT_TRUE(ToGrey8(cases[3].img, out));
  EXPECT_EQ(GreyscaleKind(out), 8);
  EXPECT_EQ(out.ScanLine(1)[1], 30);
}

TEST(ImagingInvert, ColourAndPalette) {
  RasterImage img = Small();
  ASSERT_TRUE(Invert(img));
  EXPECT_EQ(img.GetPixelColor(2, 1), RGB(55, 155, 248));
  RasterImage pal;
  pal.Create(3, 1, 1);
  ASSERT_TRUE(Invert(pal));
  EXPECT_EQ(pal.GetPixelColor(0, 0), RGB(255, 255, 255));
  // The index stays 0 while its colour turns white: the palette is inverted, not the pixel data.
  EXPECT_EQ(pal.GetPixelIndex(0, 0), 0);
}

TEST(ImagingPlanes, EverySpace) {
  RasterImage img;
  ASSERT_TRUE(img.Create(2, 1, 24));
  img.SetPixelColor(0, 0, RGB(10, 20, 30));
  img.SetPixelColor(1, 0, RGB(255, 0, 0));
  struct Case {
    PlaneSpace space;
    int planes;
    std::array<int, 4> first, second;
  };
  // The RGB planes come out blue first. For RGB(10, 20, 30), CMYK takes the smallest of 245, 235
  // and 225 as black and leaves 20, 10 and 0. Hue is scaled to 0..255, so 210 degrees becomes
  // 148.75, about 149.
  const Case cases[] = {
      {PlaneSpace::RGB, 3, {30, 20, 10, 0}, {0, 0, 255, 0}},
      {PlaneSpace::CMY, 3, {245, 235, 225, 0}, {0, 255, 255, 0}},
      {PlaneSpace::CMYK, 4, {20, 10, 0, 225}, {0, 255, 255, 0}},
      {PlaneSpace::HSV, 3, {149, 170, 30, 0}, {0, 255, 255, 0}},
      {PlaneSpace::HLS, 3, {149, 20, 128, 0}, {0, 128, 255, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.space));
    std::array<RasterImage, 4> planes;
    ASSERT_EQ(SeparatePlanes(img, c.space, planes), c.planes);
    for (int p = 0; p < c.planes; ++p) {
      EXPECT_EQ(planes[p].BitsPerPixel(), 8);
      EXPECT_EQ(GreyscaleKind(planes[p]), 8);
      EXPECT_NEAR(planes[p].ScanLine(0)[0], c.first[p], 1) << "plane " << p;
      EXPECT_NEAR(planes[p].ScanLine(0)[1], c.second[p], 1) << "plane " << p;
    }
  }
}

// The fill takes the 4-connected area only: a diagonal neighbour stays.
TEST(ImagingFlood, FourConnectedAndStopsAtOtherColours) {
  RasterImage img;
  ASSERT_TRUE(img.Create(6, 6, 24));
  img.Fill(RGB(255, 255, 255));
  // A black cross on row 2 and column 2 cuts the white image into four separate areas.
  for (int i = 0; i < 6; ++i) {
    img.SetPixelColor(i, 2, 0);
    img.SetPixelColor(2, i, 0);
  }
  img.SetPixelColor(2, 2, RGB(255, 255, 255));  // a gap at the crossing
  ASSERT_TRUE(FloodFillSurface(img, 0, 0, RGB(255, 255, 255), RGB(255, 0, 0)));
  EXPECT_EQ(img.GetPixelColor(1, 1), RGB(255, 0, 0));
  EXPECT_EQ(img.GetPixelColor(3, 3), RGB(255, 255, 255)) << "only diagonally connected";
  EXPECT_EQ(img.GetPixelColor(2, 2), RGB(255, 255, 255)) << "diagonal to the area";
  // The first fill turned (0,0) red, so it no longer matches the white surface.
  EXPECT_FALSE(FloodFillSurface(img, 0, 0, RGB(255, 255, 255), 0)) << "not of the surface colour";
  // Filling with the surface colour itself must still end and succeed, although filled pixels go
  // on matching the surface.
  EXPECT_TRUE(FloodFillSurface(img, 5, 5, RGB(255, 255, 255), RGB(255, 255, 255)));
  EXPECT_FALSE(FloodFillSurface(img, 6, 0, 0, 0));
}

TEST(ImagingMask, PaintsOnlyWhereTheMaskIsSet) {
  RasterImage target;
  ASSERT_TRUE(target.Create(8, 8, 24));
  target.Fill(RGB(0, 0, 0));
  RasterImage src;
  ASSERT_TRUE(src.Create(4, 4, 24));
  src.Fill(RGB(0, 255, 0));
  RasterImage mask;
  ASSERT_TRUE(mask.Create(4, 4, 1));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      if ((x + y) % 2 == 0) mask.SetPixelColor(x, y, RGB(255, 255, 255));
  {
    // The inner block ends the life of dc before the pixels of target are read back.
    auto dc = target.CreateDC();
    ASSERT_TRUE(PaintThroughMask(*dc, CRect(0, 0, 8, 8), src, mask));
  }
  // Source and mask are stretched from 4 x 4 to 8 x 8, so each mask pixel governs a 2 x 2 block:
  // (3,0) falls under mask pixel (1,0), which is not set, and stays black.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(target.GetPixelColor(x, y), ((x / 2 + y / 2) % 2 == 0) ? RGB(0, 255, 0) : RGB(0, 0, 0)) << x << "," << y;
}

}  // namespace ops_test
