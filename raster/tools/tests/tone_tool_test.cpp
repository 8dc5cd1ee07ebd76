// The tone-curve tool on a drawing without windows: which image a click
// takes, what the editor is given, and the accepted tables applied to the
// whole image in one undoable step.
#include <gtest/gtest.h>

#include <optional>

#include "document/doc.h"
#include "raster/bitmap.h"
#include "raster/picture.h"
#include "raster/tools/tone_tool.h"
#include "view/tests/view_test_support.h"

namespace {

// A picture whose pixels all differ from their neighbours.
RasterImage Gradient(int w, int h) {
  RasterImage img;
  img.Create(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.SetPixelColor(x, y, RGB(x * 255 / w, y * 255 / h, (x + y) % 256));
  return img;
}

// Curves that add black to every colour.
ToneCurves Darker() {
  ToneCurves c;
  c.SetArea(CRect(0, 0, 255, 255));
  c.Points(kToneBlack) = {CPoint(0, 255), CPoint(60, 100), CPoint(255, 0)};
  c.ComputeTable(kToneBlack);
  return c;
}

class ToneTool : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureToolsRegistered();
    ::ToneTool();
    view = std::make_unique<SView>(&doc, &host);
    SetMapping(*view, 50.0, 0, 0, 1000, 500);
    SetCurrentTool(view.get(), nullptr, kToolLut, FALSE);
    SToolLut::SetEditor([this](SView*, const ToneEditRequest& r, ToneCurves& accepted) {
      ++runs;
      picture = r.picture ? std::optional<RasterImage>(*r.picture) : std::nullopt;
      givenPicture = r.picture;
      sample = r.sample;
      outlines = r.outlines;
      if (answer) accepted = *answer;
      return answer.has_value();
    });
  }
  void TearDown() override {
    SToolLut::SetEditor(nullptr);
    SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
  }
  // An image placed on the document rectangle (left, bottom, right, top).
  EBitmap* AddImage(const RasterImage& pixels, int l, int b, int r, int t) {
    auto* e = new EBitmap();
    e->m_pImage->m_bitmap = pixels;
    e->SetupAfterLoad();
    e->SetPlacement(ElemRect(l, b, r, t));
    doc.AddElement(e, false);
    doc.SetModifiedFlag(FALSE);
    return e;
  }
  // A click (press and release) at the device point of a document point.
  void ClickAt(int x, int y) {
    const CPoint d = view->DocToDev(x, y);
    view->OnLButtonDown(MK_LBUTTON, d.x, d.y);
    view->OnLButtonUp(0, d.x, d.y);
  }
  SDoc doc;
  RecordingHost host;
  std::unique_ptr<SView> view;
  std::optional<ToneCurves> answer;  // accepted curves, or the user cancels
  int runs = 0;
  std::optional<RasterImage> picture;
  const RasterImage* givenPicture = nullptr;
  bool sample = false;
  std::vector<std::vector<CPoint>> outlines;
};

TEST_F(ToneTool, IsRegisteredUnderItsId) {
  STool* t = FindTool(kToolLut);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->GetName(), "SToolLut");
  EXPECT_EQ(t, &::ToneTool());
}

TEST_F(ToneTool, TheUpperOfTwoImagesIsTakenAndGroupsAreNoObstacle) {
  const RasterImage lowerPixels = Gradient(40, 30), upperPixels = Gradient(20, 10);
  EBitmap* lower = AddImage(lowerPixels, 1000, 1000, 3000, 3000);
  EBitmap* upper = AddImage(upperPixels, 2000, 2000, 4000, 4000);
  // A group over both.
  auto* group = new EPicture(1);
  const std::unique_ptr<EPath> cover(MakeSquare(0, 0, 5000));
  group->AddElement(cover.get(), nullptr);
  group->RecalcBounds(1);
  doc.AddElement(group, false);
  answer = Darker();
  ClickAt(2500, 2500);
  ASSERT_EQ(runs, 1);
  ASSERT_TRUE(picture.has_value());
  EXPECT_TRUE(*picture == upperPixels);
  EXPECT_TRUE(lower->m_pImage->m_bitmap == lowerPixels);
  EXPECT_FALSE(upper->m_pImage->m_bitmap == upperPixels);
  // Where only the lower one lies, the lower one.
  ClickAt(1500, 1500);
  ASSERT_EQ(runs, 2);
  EXPECT_TRUE(*picture == lowerPixels);
  // An erased image is passed over.
  upper->m_erased = 1;
  ClickAt(3500, 3500);
  EXPECT_EQ(runs, 3);
  EXPECT_FALSE(picture.has_value());
}

TEST_F(ToneTool, AcceptedTablesChangeEveryPixelInOneUndoStep) {
  const RasterImage pixels = Gradient(1000, 400);
  EBitmap* image = AddImage(pixels, 0, 0, 20000, 8000);
  const int steps = doc.m_undoStep;
  answer = Darker();
  ClickAt(10000, 4000);
  ASSERT_EQ(runs, 1);
  // The editor works on a copy of 500 x 200 pixels.
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->Width(), 500);
  EXPECT_EQ(picture->Height(), 200);
  // The tables went over all the 1000 x 400 pixels.
  const RasterImage& now = image->m_pImage->m_bitmap;
  ASSERT_EQ(now.Width(), 1000);
  ASSERT_EQ(now.Height(), 400);
  int wrong = 0;
  for (int y = 0; y < 400; y += 3)
    for (int x = 0; x < 1000; x += 3)
      if (now.GetPixelColor(x, y) != answer->MapColor(pixels.GetPixelColor(x, y))) ++wrong;
  EXPECT_EQ(wrong, 0);
  EXPECT_NE(now.GetPixelColor(999, 399), pixels.GetPixelColor(999, 399));
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_FALSE(host.invalidated.empty());
  doc.Undo(view.get());
  EBitmap* back = nullptr;
  for (SElem* e : doc.m_elements)
    if (!e->m_erased && e->IsBitmap()) back = static_cast<EBitmap*>(e);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->m_pImage->m_bitmap == pixels);
}

TEST_F(ToneTool, ImagesUpTo500PixelsGoToTheEditorAsTheyAre) {
  EBitmap* image = AddImage(Gradient(500, 500), 0, 0, 10000, 10000);
  const int steps = doc.m_undoStep;
  answer.reset();
  ClickAt(5000, 5000);
  ASSERT_EQ(runs, 1);
  EXPECT_EQ(givenPicture, &image->m_pImage->m_bitmap);
  EXPECT_FALSE(sample);
  // Cancelled: nothing recorded, nothing changed.
  EXPECT_EQ(doc.m_undoStep, steps);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_TRUE(image->m_pImage->m_bitmap == Gradient(500, 500));
}

TEST_F(ToneTool, AClickBesideEveryImageOpensTheSamplePictureAndChangesNothing) {
  AddImage(Gradient(10, 10), 0, 0, 1000, 1000);
  const int steps = doc.m_undoStep;
  answer = Darker();
  ClickAt(45000, 20000);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(sample);
  EXPECT_EQ(givenPicture, nullptr);
  EXPECT_EQ(doc.m_undoStep, steps);
  EXPECT_FALSE(doc.IsModified());
}

TEST_F(ToneTool, RegionOutlinesReachTheEditorInThePicturesPixels) {
  // 1000 x 400 pixels on 20000 x 8000 units, reduced to 500 x 200; the
  // region is the left half of the image, and an open triangle.
  EBitmap* image = AddImage(Gradient(1000, 400), 10000, 2000, 30000, 10000);
  auto* region = new EPicture(0);
  const std::unique_ptr<EPath> half(MakeSquare(10000, 2000, 8000));
  const std::unique_ptr<EPath> open(MakePolyline({CPoint(20000, 2000), CPoint(30000, 2000), CPoint(30000, 10000)}));
  region->AddElement(half.get(), nullptr);
  region->AddElement(open.get(), nullptr);
  image->m_pClipMask = region;
  image->m_hasClipMask = 1;
  answer.reset();
  const CPoint inside = view->DocToDev(12000, 4000);
  view->OnLButtonDown(MK_LBUTTON, inside.x, inside.y);
  view->OnLButtonUp(0, inside.x, inside.y);
  ASSERT_EQ(runs, 1);
  ASSERT_EQ(outlines.size(), 2u);
  // Document (x, y) -> ((x - 10000) / 20000 x 500, (y - 2000) / 8000 x 200),
  // y upward from the bottom row.
  const std::vector<CPoint> square = {CPoint(0, 0), CPoint(200, 0), CPoint(200, 200), CPoint(0, 200), CPoint(0, 0)};
  EXPECT_EQ(outlines[0], square);
  ASSERT_GE(outlines[1].size(), 3u);
  EXPECT_EQ(outlines[1][0], CPoint(250, 0));
  EXPECT_EQ(outlines[1][1], CPoint(500, 0));
  EXPECT_EQ(outlines[1][2], CPoint(500, 200));
  // The image keeps its own region.
  EXPECT_EQ(image->m_pClipMask, region);
  EXPECT_EQ(region->GetCount(), 2);
}

}  // namespace

namespace {

TEST_F(ToneTool, WithoutImageUndoTheChangeStaysYetTheDrawingIsModified) {
  const int saved = g_nbImageUndo;
  g_nbImageUndo = 0;
  const RasterImage pixels = Gradient(30, 20);
  EBitmap* image = AddImage(pixels, 0, 0, 3000, 2000);
  const int steps = doc.m_undoStep;
  answer = Darker();
  ClickAt(1500, 1000);
  g_nbImageUndo = saved;
  ASSERT_EQ(runs, 1);
  EXPECT_EQ(doc.m_undoStep, steps);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(image->m_pImage->m_bitmap.GetPixelColor(3, 4), answer->MapColor(pixels.GetPixelColor(3, 4)));
  EXPECT_FALSE(image->m_pImage->m_bitmap == pixels);
}

}  // namespace

namespace {

// An image element without pixels: the editor opens without a picture, and
// accepting still records the step and marks the drawing modified.
TEST_F(ToneTool, AnImageWithoutPixelsOpensTheEditorEmpty) {
  EBitmap* image = AddImage(Gradient(20, 20), 0, 0, 2000, 2000);
  image->m_pImage->m_bitmap.Free();
  const int steps = doc.m_undoStep;
  answer = Darker();
  ClickAt(1000, 1000);
  ASSERT_EQ(runs, 1);
  EXPECT_FALSE(sample);
  EXPECT_EQ(givenPicture, nullptr);
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_FALSE(image->m_pImage->m_bitmap.IsAllocated());
}

}  // namespace
