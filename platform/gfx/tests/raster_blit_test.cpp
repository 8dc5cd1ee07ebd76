// Painting a raster image samples only what shows, with the same pixels as
// a transfer from the whole converted picture.
#include <gtest/gtest.h>

#include <random>

#include "platform/gfx/graphics.h"
#include "platform/gfx/qt_surface.h"
#include "platform/gfx/raster_image.h"
#include "test_util.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace raster_blit_test {

namespace {

RasterImage Picture(int bpp, int w, int h, unsigned seed) {
  RasterImage img;
  EXPECT_TRUE(img.Create(w, h, bpp));
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.SetPixelColor(x, y, rng() & 0xFFFFFF);
  return img;
}

}  // namespace

TEST(RasterBlit, SameAsTransferFromTheWholePicture) {
  struct Case {
    int x, y, w, h;           // destination
    int sx, sy, sw, sh;       // source
    bool clip;
    int mode;
  };
  const Case cases[] = {
      {0, 0, 60, 40, 0, 0, 37, 23, false, COLORONCOLOR},      // enlarged
      {5, 3, 20, 11, 0, 0, 37, 23, false, COLORONCOLOR},      // reduced
      {-30, -10, 90, 70, 4, 2, 20, 15, false, COLORONCOLOR},  // partly off the surface
      {50, 5, -40, 30, 0, 0, 37, 23, false, COLORONCOLOR},    // mirrored
      {2, 40, 50, -35, 3, 3, 30, 17, true, COLORONCOLOR},     // flipped, clipped
      {0, 0, 64, 48, -5, -5, 50, 40, false, COLORONCOLOR},    // source beyond the picture
      {1, 1, 30, 30, 0, 0, 37, 23, true, HALFTONE},           // smoothed
  };
  for (int bpp : {24, 8, 1}) {
    const RasterImage pic = Picture(bpp, 37, 23, static_cast<unsigned>(bpp));
    QImage whole = ToQImage(pic).convertToFormat(QImage::Format_RGB32);
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << bpp << " bpp, dst " << c.x << "," << c.y << " " << c.w << "x" << c.h);
      QImage a = noiseImage(64, 48, 3), b = a;
      auto da = CreateImageDC(&a);
      auto db = CreateImageDC(&b);
      auto src = CreateImageDC(&whole);
      for (CDC* dc : {da.get(), db.get()}) {
        dc->SetStretchBltMode(c.mode);
        if (c.clip) dc->IntersectClipRect(10, 8, 41, 30);
      }
      const BOOL ra = da->StretchImage(c.x, c.y, c.w, c.h, pic, c.sx, c.sy, c.sw, c.sh, SRCCOPY);
      const BOOL rb = db->StretchBlt(c.x, c.y, c.w, c.h, src.get(), c.sx, c.sy, c.sw, c.sh, SRCCOPY);
      EXPECT_EQ(ra, rb);
      EXPECT_EQ(countDiff(a, b), 0);
    }
  }
}

// A picture far larger than the surface is drawn by sampling what shows.
TEST(RasterBlit, HugeSourceOnSmallSurface) {
  RasterImage pic;
  ASSERT_TRUE(pic.Create(4000, 3000, 24));
  pic.Fill(RGB(10, 200, 30));
  pic.SetPixelColor(3999, 2999, RGB(255, 0, 0));
  QImage img = makeImage(40, 30, RGB(0, 0, 0));
  auto dc = CreateImageDC(&img);
  ASSERT_TRUE(dc->StretchImage(0, 0, 40, 30, pic, 0, 0, 4000, 3000, SRCCOPY));
  EXPECT_EQ(px(img, 0, 0), RGB(10, 200, 30));
  EXPECT_EQ(px(img, 39, 29), RGB(10, 200, 30));  // the sample of the last cell is not the corner pixel
  ASSERT_TRUE(dc->StretchImage(0, 0, 40, 30, pic, 3990, 2990, 10, 10, SRCCOPY));
  EXPECT_EQ(px(img, 39, 29), RGB(255, 0, 0));
}

// A picture painted while a batch of paths is queued lies over the paths
// queued before it and under those after it, as when each is painted at once.
TEST(RasterBlit, APictureInABatchKeepsItsPlaceAmongThePaths) {
  using namespace gdiplus;
  const RasterImage pic = Picture(24, 37, 23, 5);
  const auto scene = [&](CDC* dc) {
    Graphics g(dc);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    SolidBrush under(MakeARGB(255, 200, 30, 30)), over(MakeARGB(255, 30, 30, 200));
    g.FillRectangle(&under, RectF{4.3f, 6.1f, 40.0f, 30.0f});  // covered by the picture
    dc->StretchImage(10, 8, 37, 23, pic, 0, 0, 37, 23, SRCCOPY);
    g.FillRectangle(&over, RectF{30.6f, 20.2f, 25.0f, 20.0f});  // over the picture
  };
  QImage direct = noiseImage(64, 48, 4);
  {
    auto dc = CreateImageDC(&direct);
    scene(dc.get());
  }
  const QImage batched = drawnInABatch(64, 48, 4, scene);
  EXPECT_EQ(px(direct, 12, 10), pic.GetPixelColor(2, 2)) << "the picture covers the first fill";
  EXPECT_EQ(countDiff(batched, direct), 0);
}

}  // namespace raster_blit_test
