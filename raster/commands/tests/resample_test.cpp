// Enlarging and reducing the selected pictures: pixel sizes, rectangles,
// regions, undo, and what is skipped.
#include <gtest/gtest.h>

#include "raster/commands/resample_commands.h"
#include "raster/tools/tests/raster_tool_fixture.h"

namespace {

// Pixel size and rectangle are measured separately, by PixelsOf and Bounds, because a resampling
// has to change both by the same factor for the picture to keep its density.
class ResampleTest : public RasterToolFixture {
 protected:
  // A selected picture of w x h pixels on the rectangle.
  EBitmap* Selected(int w, int h, CRect place) {
    EBitmap* image = AddPlain(w, h, RGB(200, 40, 40), place);
    image->Select(TRUE);
    doc.AddSelectionKind(image);
    return image;
  }
  // Copies come after their sources in this list, and erased elements are left out, so hidden
  // sources do not appear.
  std::vector<EBitmap*> Images() {
    std::vector<EBitmap*> out;
    for (SElem* e : doc.m_elements)
      if (!e->m_erased && e->IsBitmap()) out.push_back(static_cast<EBitmap*>(e));
    return out;
  }
  static CRect Bounds(SElem* e) {
    CRect b;
    e->GetBounds(&b, FALSE);
    return b;
  }
  static CSize PixelsOf(EBitmap* e) {
    return CSize(e->m_pImage->m_bitmap.Width(), e->m_pImage->m_bitmap.Height());
  }
};

// 100 x 60 pixels on 1 x 0.6 inch (10000 units an inch), lower-left at
// (5000, 2000).
const CRect kPlace = ElemRect(5000, 2000, 15000, 8000);

// The lower-left corner stays put: 10000 by 6000 units from (5000, 2000) become 20000 by 12000 and
// end at (25000, 14000). The return value is the number of images treated.
TEST_F(ResampleTest, InPlaceEnlargementGrowsPixelsAndRectangleTogether) {
  EBitmap* image = Selected(100, 60, kPlace);
  EXPECT_EQ(resample::InterpolateInPlace(&doc, view.get(), 2.0), 1);
  ASSERT_EQ(Images().size(), 1u);
  EXPECT_EQ(PixelsOf(image), CSize(200, 120));
  EXPECT_EQ(image->m_pImage->m_pixelSize, CSize(200, 120));
  EXPECT_EQ(Bounds(image), ElemRect(5000, 2000, 25000, 14000));
  // This is the last pixel of the enlarged picture, so the colour must reach its far corner.
  EXPECT_EQ(image->m_pImage->m_bitmap.GetPixelColor(199, 119), RGB(200, 40, 40));
  EXPECT_TRUE(doc.IsModified());
  // Unlike a command that changes nothing, it can be undone.
  doc.Undo(view.get());
  ASSERT_EQ(Images().size(), 1u);
  EXPECT_EQ(PixelsOf(Images()[0]), CSize(100, 60));
  EXPECT_EQ(Bounds(Images()[0]), kPlace);
}

// The region is scaled about the same corner as the picture: the hole from 2000 to 5000 doubles to
// 4000 to 10000.
TEST_F(ResampleTest, InPlaceEnlargementCarriesTheRegion) {
  EBitmap* image = Selected(10, 10, ElemRect(0, 0, 10000, 10000));
  auto* mask = new EPicture(0);
  EPath* border = MakeSquare(0, 0, 10000);
  EPath* hole = MakeSquare(2000, 2000, 3000);
  mask->AddElement(border, nullptr);
  mask->AddElement(hole, nullptr);
  // The mask goes on being used after these deletes, so it holds copies of the two squares and the
  // originals belong to the test.
  delete border;
  delete hole;
  mask->RecalcBounds(1);
  image->m_pClipMask = mask;
  image->m_hasClipMask = 1;
  resample::InterpolateInPlace(&doc, view.get(), 2.0);
  ASSERT_EQ(image->m_pClipMask->GetCount(), 2);
  EXPECT_EQ(Bounds(image->m_pClipMask->GetAt(1)), ElemRect(4000, 4000, 10000, 10000));
  // Both points tell the old state from the new. (7000, 7000) lies in the enlarged hole but not in
  // the former one, and (15000, 15000) lies on the enlarged picture but beyond its former edge at
  // 10000.
  const CPoint inHole = Dev(7000, 7000), outside = Dev(15000, 15000);
  EXPECT_FALSE(image->HitTest(view.get(), inHole.x, inHole.y, 0));
  EXPECT_TRUE(image->HitTest(view.get(), outside.x, outside.y, 0));
}

// A factor of 2 doubles or halves pixels and rectangle alike, from the same lower-left corner.
// Halving gives 50 by 30 pixels on 5000 by 3000 units.
TEST_F(ResampleTest, CopiesEnlargedOrReduced) {
  struct Case {
    const char* what;
    bool reduce;
    CSize pixels;
    CRect bounds;
  };
  const Case cases[] = {
      {"enlarged", false, CSize(200, 120), ElemRect(5000, 2000, 25000, 14000)},
      {"reduced", true, CSize(50, 30), ElemRect(5000, 2000, 10000, 5000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing the list only drops the pointers, so the elements of the previous case are deleted
    // first.
    for (SElem* e : doc.m_elements) delete e;
    doc.m_elements.clear();
    EBitmap* source = Selected(100, 60, kPlace);
    const int n = c.reduce ? resample::ReduceImageResolution(&doc, view.get(), 2.0, false)
                           : resample::AddEnlargedCopies(&doc, view.get(), 2.0);
    ASSERT_EQ(n, 1);
    const auto images = Images();
    ASSERT_EQ(images.size(), 2u);
    EBitmap* copy = images[1];
    EXPECT_EQ(PixelsOf(copy), c.pixels);
    EXPECT_EQ(Bounds(copy), c.bounds);
    EXPECT_EQ(copy->m_pImage->m_title, CString("Rip"));
    // With the source kept, it also keeps the selection. When sources are hidden, the copies are
    // selected instead.
    EXPECT_FALSE(copy->IsSelected());
    // The source stays as it was, selected.
    EXPECT_EQ(PixelsOf(source), CSize(100, 60));
    EXPECT_EQ(Bounds(source), kPlace);
    EXPECT_TRUE(source->IsSelected());
  }
}

// A factor of exactly 1 is refused as well, since it would give the same picture again. Refusal
// shows as a count of 0 with no image added or altered.
TEST_F(ResampleTest, FactorsBelowOneChangeNothing) {
  EBitmap* image = Selected(100, 60, kPlace);
  for (double f : {0.5, 1.0, -3.0}) {
    SCOPED_TRACE(f);
    EXPECT_EQ(resample::InterpolateInPlace(&doc, view.get(), f), 0);
    EXPECT_EQ(resample::AddEnlargedCopies(&doc, view.get(), f), 0);
    EXPECT_EQ(resample::ReduceImageResolution(&doc, view.get(), f, false), 0);
    EXPECT_EQ(Images().size(), 1u);
    EXPECT_EQ(PixelsOf(image), CSize(100, 60));
  }
}

// The limit of 2 pixels a side applies to the result and not to the source: a single pixel is
// accepted when doubled but not at 1.5.
TEST_F(ResampleTest, PicturesTooSmallForTheFactorAreSkipped) {
  struct Case {
    int side;
    bool reduce;
    double factor;
    int copies;
  };
  const Case cases[] = {
      {5, true, 3.0, 0},   // 5 / 3 truncates to 1
      {6, true, 3.0, 1},   // exactly 2
      {1, false, 1.5, 0},  // 1.5 is below 2
      {1, false, 2.0, 1},  // exactly 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.side << " / " << c.factor);
    for (SElem* e : doc.m_elements) delete e;
    doc.m_elements.clear();
    Selected(c.side, c.side, ElemRect(0, 0, 1000 * c.side, 1000 * c.side));
    const int n = c.reduce ? resample::ReduceImageResolution(&doc, view.get(), c.factor, false)
                           : resample::AddEnlargedCopies(&doc, view.get(), c.factor);
    EXPECT_EQ(n, c.copies);
  }
}

// The groups lie between the two pictures, so refusing them must not stop the run. Two refusals
// share one message, and a single Undo takes both copies away, from four images back to two.
TEST_F(ResampleTest, TwoImagesAndAGroupGiveOneUndoStepAndOneMessage) {
  for (bool reduce : {false, true}) {
    SCOPED_TRACE(reduce);
    for (SElem* e : doc.m_elements) delete e;
    doc.m_elements.clear();
    Selected(10, 10, ElemRect(0, 0, 10000, 10000));
    AddGroup(20000, 0, 3000)->Select(TRUE);
    AddGroup(30000, 0, 3000)->Select(TRUE);
    Selected(10, 10, ElemRect(40000, 0, 50000, 10000));
    ScopedMessageRecorder messages;
    const int n = reduce ? resample::ReduceImageResolution(&doc, view.get(), 2.0, false)
                         : resample::AddEnlargedCopies(&doc, view.get(), 2.0);
    EXPECT_EQ(n, 2);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text, CString(LoadStringId(resample::kStrGroupRefused)));
    EXPECT_EQ(Images().size(), 4u);
    doc.Undo(view.get());
    EXPECT_EQ(Images().size(), 2u);
  }
}

// Switching image undo off drops only the record: the copy is still made, and Undo leaves it
// there.
TEST_F(ResampleTest, WithoutImageUndoTheCopiesRecordNothing) {
  g_nbImageUndo = 0;
  Selected(10, 10, ElemRect(0, 0, 10000, 10000));
  EXPECT_EQ(resample::AddEnlargedCopies(&doc, view.get(), 2.0), 1);
  EXPECT_EQ(Images().size(), 2u);
  doc.Undo(view.get());  // nothing to take back
  EXPECT_EQ(Images().size(), 2u);
}

// Hiding marks the sources erased without deleting them, which is why their pointers can still be
// read after the command. One Undo brings both back and removes both copies.
TEST_F(ResampleTest, HiddenSourcesComeBackWithUndo) {
  EBitmap* a = Selected(10, 10, ElemRect(0, 0, 10000, 10000));
  EBitmap* b = Selected(20, 20, ElemRect(20000, 0, 40000, 20000));
  EXPECT_EQ(resample::ReduceImageResolution(&doc, view.get(), 2.0, true), 2);
  EXPECT_TRUE(a->m_erased);
  EXPECT_TRUE(b->m_erased);
  auto images = Images();
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(PixelsOf(images[0]), CSize(5, 5));
  EXPECT_EQ(PixelsOf(images[1]), CSize(10, 10));
  EXPECT_TRUE(images[0]->IsSelected());
  EXPECT_TRUE(images[1]->IsSelected());
  doc.Undo(view.get());
  images = Images();
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(PixelsOf(images[0]), CSize(10, 10));
  EXPECT_EQ(PixelsOf(images[1]), CSize(20, 20));
}

TEST_F(ResampleTest, ThePromptGivesTheFactor) {
  Selected(10, 10, ElemRect(0, 0, 10000, 10000));
  struct Case {
    bool accept;
    double typed;
    bool asked;
    double factor;
  };
  // A typed 0.25 is accepted but raised to 1.0, a factor the commands answer by doing nothing.
  // When the prompt is refused the result is false and the factor is not looked at.
  const Case cases[] = {{true, 3.5, true, 3.5}, {true, 0.25, true, 1.0}, {false, 4.0, false, 0}};
  for (const Case& c : cases) {
    UINT caption = 0;
    double initial = 0;
    rastertool::GetHooks().askReal = [&](SView*, UINT cap, double init, double* value) {
      caption = cap;
      initial = init;
      *value = c.typed;
      return c.accept;
    };
    double factor = 0;
    EXPECT_EQ(resample::AskFactor(view.get(), &doc, &factor), c.asked);
    EXPECT_EQ(caption, resample::kStrResampleCaption);
    EXPECT_EQ(initial, 2.0);
    if (c.asked) {
      EXPECT_EQ(factor, c.factor);
    }
  }
  // An empty drawing asks nothing.
  SDoc empty;
  bool asked = false;
  // The hook notes the call and accepts in one expression, so a false result can only mean that
  // the prompt was never reached.
  rastertool::GetHooks().askReal = [&](SView*, UINT, double, double*) { return asked = true; };
  double factor = 0;
  EXPECT_FALSE(resample::AskFactor(view.get(), &empty, &factor));
  EXPECT_FALSE(asked);
}

}  // namespace
