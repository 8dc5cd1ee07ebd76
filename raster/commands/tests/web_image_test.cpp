// The selection drawn for the web: drawn at twice the size and halved, with
// the borders, on the page colour; the document left as it was; and the
// picture's file kept inside the "Images" folder.
#include "raster/commands/web_image.h"

#include "raster/tools/tests/raster_tool_fixture.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace web_image_test {

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);

class WebImage : public RasterToolFixture {
 protected:
};

TEST_F(WebImage, DrawnTwiceAsLargeThenHalvedWithBordersAddedOnce) {
  struct Case {
    int dpi, borderX, borderY;
    int drawnW, drawnH;  // before halving
    int width, height;   // the picture delivered
  };
  const Case cases[] = {
      {96, 0, 0, 192, 96, 96, 48},
      {96, 5, 3, 202, 102, 101, 51},
      {72, 1, 0, 146, 72, 73, 36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dpi << " dpi, borders " << c.borderX << "," << c.borderY);
    doc.m_elements.clear();
    AddSelectedBlackBox(30000, 20000, 10000, 5000);  // 1 inch by half an inch
    const auto before = doc.StoreToBytes();
    WebImageOptions o;
    o.dpi = c.dpi;
    o.borderX = c.borderX;
    o.borderY = c.borderY;
    int w = 0, h = 0;
    WebImageRenderSize(10000, 5000, o, &w, &h);
    EXPECT_EQ(w, c.drawnW);
    EXPECT_EQ(h, c.drawnH);
    RasterImage picture;
    CRect sel;
    ASSERT_TRUE(RenderWebImage(doc, o, picture, &sel));
    EXPECT_EQ(picture.Width(), c.width);
    EXPECT_EQ(picture.Height(), c.height);
    EXPECT_EQ(picture.BitsPerPixel(), 24);
    EXPECT_EQ(picture.XResolution(), c.dpi);
    EXPECT_EQ(picture.YResolution(), c.dpi);
    EXPECT_EQ(std::min(sel.left, sel.right), 30000);
    EXPECT_EQ(std::min(sel.top, sel.bottom), 20000);
    // The drawing itself is not scaled, not even by one unit.
    EXPECT_EQ(doc.StoreToBytes(), before);
    EXPECT_EQ(doc.m_elements.size(), 1u);
  }
}

TEST_F(WebImage, TheSquareIsInkAndTheBordersArePageColour) {
  doc.m_pageColor = kWhite;
  AddSelectedBlackBox(0, 0, 10000, 10000);  // one inch
  WebImageOptions o;
  o.dpi = 40;
  o.borderX = 4;
  o.borderY = 6;
  RasterImage picture;
  ASSERT_TRUE(RenderWebImage(doc, o, picture, nullptr));
  // Halving halves the borders too: 40 + 2 x 2 by 40 + 2 x 3.
  ASSERT_EQ(picture.Width(), 44);
  ASSERT_EQ(picture.Height(), 46);
  // The square covers pixels 2..41 across and 3..42 down.
  for (const CPoint& p : {CPoint(22, 23), CPoint(2, 3), CPoint(41, 42), CPoint(2, 42), CPoint(41, 3)})
    EXPECT_EQ(picture.GetPixelColor(p.x, p.y), kBlack) << p.x << "," << p.y;
  // Past the outline's one-pixel edge (drawn at twice the size, half grey
  // once halved) the page colour is untouched.
  for (const CPoint& p : {CPoint(0, 23), CPoint(43, 23), CPoint(22, 1), CPoint(22, 44), CPoint(0, 0)})
    EXPECT_EQ(picture.GetPixelColor(p.x, p.y), kWhite) << p.x << "," << p.y;
  // Another page colour fills the borders.
  doc.m_pageColor = RGB(0, 0, 255);
  ASSERT_TRUE(RenderWebImage(doc, o, picture, nullptr));
  EXPECT_EQ(picture.GetPixelColor(1, 1), RGB(0, 0, 255));
  EXPECT_EQ(picture.GetPixelColor(22, 23), kBlack);
}

TEST_F(WebImage, NothingSelectedGivesNoPictureAndLeavesTheImageAlone) {
  EPath* box = AddSelectedBlackBox(0, 0, 10000, 10000);
  box->Select(FALSE);
  doc.RecomputeSelectionKinds(doc.m_elements);
  RasterImage picture;
  picture.Create(3, 2, 24);
  EXPECT_FALSE(RenderWebImage(doc, WebImageOptions{}, picture, nullptr));
  EXPECT_EQ(picture.Width(), 3);
  EXPECT_EQ(picture.Height(), 2);
  // A screen resolution of 0 draws nothing either.
  box->Select(TRUE);
  doc.RecomputeSelectionKinds(doc.m_elements);
  WebImageOptions none;
  none.dpi = 0;
  EXPECT_FALSE(RenderWebImage(doc, none, picture, nullptr));
}

TEST(WebImageFile, OnlyFilesInsideTheImagesFolderAreAccepted) {
  const std::filesystem::path site = "/tmp/site";
  struct Case {
    const char* image;
    const char* file;  // "" when refused
  };
  const Case cases[] = {
      {"Images/Web.jpg", "/tmp/site/Images/Web.jpg"},
      {"Images/./Logo.jpg", "/tmp/site/Images/Logo.jpg"},
      {"Images/old/Logo.jpg", "/tmp/site/Images/old/Logo.jpg"},
      {"Images/../Web.jpg", ""},
      {"Images/../../etc/passwd", ""},
      {"../Images/Web.jpg", ""},
      {"/etc/Images/Web.jpg", ""},
      {"Other/Web.jpg", ""},
      {"Web.jpg", ""},
      {"Images/", ""},
      {"Images", ""},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WebImageFile(site, c.image), std::filesystem::path(c.file)) << c.image;
}

}  // namespace

}  // namespace web_image_test
