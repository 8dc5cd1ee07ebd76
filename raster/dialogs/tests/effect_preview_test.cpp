#include <gtest/gtest.h>

#include "raster/dialogs/effect_preview.h"

using namespace effects;

// The copy handed to a preview: reduced so that its larger side is the limit,
// the picture itself when neither side exceeds it.
TEST(EffectPreview, ReducedSizesFollowTheLargerSide) {
  struct Case {
    int w, h, limit;
    bool reduced;
    int rw, rh;
  };
  const Case cases[] = {
      {400, 300, 500, false, 0, 0}, {500, 500, 500, false, 0, 0}, {1200, 600, 500, true, 500, 250},
      {1200, 600, 75, true, 75, 37},  {300, 1000, 500, true, 150, 500}, {501, 3, 500, true, 500, 2},
  };
  for (const Case& c : cases) {
    CSize size(-1, -1);
    EXPECT_EQ(ReducedSize(c.w, c.h, c.limit, &size), c.reduced) << c.w << "x" << c.h;
    if (c.reduced) {
      EXPECT_EQ(size, CSize(c.rw, c.rh)) << c.w << "x" << c.h;
    }
  }
  RasterImage big;
  ASSERT_TRUE(big.Create(1200, 600, 8));
  big.SetResolution(300, 200);
  RasterImage copy;
  ASSERT_TRUE(MakeReducedCopy(big, kPreviewSide, copy));
  EXPECT_EQ(copy.Width(), 500);
  EXPECT_EQ(copy.Height(), 250);
  EXPECT_EQ(copy.BitsPerPixel(), 8);
  EXPECT_EQ(copy.XResolution(), 300);
  RasterImage small;
  ASSERT_TRUE(small.Create(400, 300, 24));
  EXPECT_FALSE(MakeReducedCopy(small, kPreviewSide, copy));
  EXPECT_FALSE(copy.IsAllocated());
}

// The private copy is stored bottom-up and shows the same picture.
TEST(EffectPreview, PrivateCopyIsBottomUpAndTheSamePicture) {
  RasterImage img;
  ASSERT_TRUE(img.Create(2, 3, 24));
  img.SetPixelColor(1, 0, RGB(255, 0, 0));
  RasterImage copy;
  CopyBottomUp(img, copy);
  EXPECT_EQ(copy.ViewPerspective(), VIEW_BOTTOM_LEFT);
  EXPECT_EQ(copy.GetPixelColor(1, 0), RGB(255, 0, 0));
  EXPECT_EQ(copy.GetPixelColor(1, 2), RGB(0, 0, 0));
  RasterImage none;
  CopyBottomUp(RasterImage(), none);
  EXPECT_FALSE(none.IsAllocated());
}

TEST(EffectPreview, PicturesFitTheirFrameCentred) {
  struct Case {
    CRect frame;
    int w, h;
    CRect fitted;
  };
  const Case cases[] = {
      // wide: height 200 x 250 / 500 = 100, top 10 + (200 - 100) / 2
      {CRect(10, 10, 210, 210), 500, 250, CRect(10, 60, 210, 160)},
      // tall: width 200 x 100 / 300 = 66, left 10 + (200 - 66) / 2 = 77
      {CRect(10, 10, 210, 210), 100, 300, CRect(77, 10, 143, 210)},
      // square goes the tall way and fills the frame height
      {CRect(0, 0, 100, 50), 40, 40, CRect(25, 0, 75, 50)},
      // odd remainder: (7 - 2) / 2 = 2.5 truncated
      {CRect(0, 0, 10, 7), 5, 1, CRect(0, 2, 10, 4)},
      // a strip of 1000 x 3 in a 54-pixel frame: 54 x 3 / 1000 rounds to
      // nothing, the strip keeps one row in the middle
      {CRect(0, 0, 54, 50), 1000, 3, CRect(0, 24, 54, 25)},
      // and a column of 3 x 1000 one column
      {CRect(0, 0, 50, 54), 3, 1000, CRect(24, 0, 25, 54)},
  };
  for (const Case& c : cases) EXPECT_EQ(FitImageInFrame(c.frame, c.w, c.h), c.fitted);
  EXPECT_TRUE(FitImageInFrame(CRect(0, 0, 10, 10), 0, 5).IsRectEmpty());
}

// Three left presses give levels 1, 2, 2 and only the first picks the
// centre; rows of the centre count from the bottom; right presses go back.
TEST(EffectPreview, ZoomByPresses) {
  const CRect preview(0, 0, 500, 250);  // a 500 x 250 picture shown 1:1
  PreviewZoom z;
  EXPECT_FALSE(z.RightPress(CPoint(10, 10), preview));
  EXPECT_EQ(z.level, 0);
  EXPECT_TRUE(z.LeftPress(CPoint(100, 0), preview, 500, 250));
  EXPECT_EQ(z.level, 1);
  EXPECT_EQ(z.cx, 100);
  EXPECT_EQ(z.cy, 249);  // the top edge is the last row from the bottom
  EXPECT_EQ(z.SourceRect(500, 250), CRect(100 - 125, 249 - 62, 100 + 125, 249 + 62));
  EXPECT_TRUE(z.LeftPress(CPoint(400, 249), preview, 500, 250));
  EXPECT_EQ(z.level, 2);
  EXPECT_EQ(z.cx, 100);
  EXPECT_FALSE(z.LeftPress(CPoint(400, 249), preview, 500, 250));
  EXPECT_EQ(z.level, 2);
  EXPECT_FALSE(z.LeftPress(CPoint(600, 10), preview, 500, 250));  // outside
  EXPECT_TRUE(z.RightPress(CPoint(10, 10), preview));
  EXPECT_EQ(z.level, 1);

  PreviewZoom bottom;
  bottom.LeftPress(CPoint(0, 249), preview, 500, 250);
  EXPECT_EQ(bottom.cy, 0);
}

// Outlines reach the preview with row 0 at its lower edge; two points in all
// give no clipping.
TEST(EffectPreview, OutlinesMapOntoThePreview) {
  const CRect preview(10, 20, 110, 70);  // 100 x 50 for a 200 x 100 picture
  const Outlines two = {{{0, 0}, {200, 0}, {200, 100}, {0, 100}}, {{50, 25}, {150, 25}, {150, 75}, {50, 75}}};
  PreviewZoom z;
  const PreviewClip clip = MapOutlines(two, preview, 200, 100, z);
  ASSERT_EQ(clip.counts, (std::vector<int>{4, 4}));
  EXPECT_EQ(clip.points[0], CPoint(10, 70));
  EXPECT_EQ(clip.points[2], CPoint(110, 20));
  EXPECT_EQ(clip.points[4], CPoint(35, 57));
  EXPECT_TRUE(MapOutlines({{{0, 0}, {5, 5}}}, preview, 200, 100, z).empty());

  // Zoomed twofold about (100, 50): the source is (50, 25)-(150, 75).
  z.level = 1;
  z.cx = 100;
  z.cy = 50;
  const PreviewClip zoomed = MapOutlines(two, preview, 200, 100, z);
  EXPECT_EQ(zoomed.points[4], CPoint(10, 70));
  EXPECT_EQ(zoomed.points[6], CPoint(110, 20));
}

// Zoomed on a picture only a few pixels wide or high, the part shown keeps
// at least the centre pixel, and outlines map onto the preview through it
// (corner to corner) instead of through a division by nothing.
TEST(EffectPreview, ZoomOnATinyPictureShowsAtLeastTheCentrePixel) {
  struct Case {
    int w, h, level, cx, cy;
  };
  const Case cases[] = {
      {3, 3, 1, 1, 1}, {3, 40, 1, 2, 20}, {40, 2, 1, 20, 0}, {7, 7, 2, 3, 3}, {1, 1, 2, 0, 0},
  };
  const CRect preview(10, 20, 110, 70);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " level " << c.level);
    PreviewZoom z;
    z.level = c.level;
    z.cx = c.cx;
    z.cy = c.cy;
    const CRect s = z.SourceRect(c.w, c.h);
    EXPECT_GE(s.Width(), 1);
    EXPECT_GE(s.Height(), 1);
    EXPECT_TRUE(s.PtInRect(CPoint(c.cx, c.cy)));
    const Outlines corners = {{{s.left, s.top}, {s.right, s.top}, {s.right, s.bottom}, {s.left, s.bottom}}};
    const PreviewClip clip = MapOutlines(corners, preview, c.w, c.h, z);
    ASSERT_EQ(clip.points.size(), 4u);
    EXPECT_EQ(clip.points[0], CPoint(preview.left, preview.bottom));
    EXPECT_EQ(clip.points[2], CPoint(preview.right, preview.top));
  }
}
