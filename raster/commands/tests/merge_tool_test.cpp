// Drawing the selection into an image: which image takes it, which pixels
// change, what stays in the document and how the change is undone.
#include "raster/commands/merge_tool.h"
#include "raster/tools/tests/raster_tool_fixture.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace merge_tool_test {

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

class Merge : public RasterToolFixture {
 protected:
  // A white 10 x 10 picture over one inch: a pixel is 1000 units a side.
  EBitmap* AddWhite(CRect place = CRect(0, 0, 10000, 10000), int bpp = 24) {
    return AddImage(std::vector<std::vector<COLORREF>>(10, std::vector<COLORREF>(10, kWhite)), place, bpp);
  }
  // A selected square filled black, without outline, added on top.
  EPath* AddSquare(int x, int y, int side) {
    EPath* p = MakeSquare(x, y, side);
    p->SetBrushStyle(BS_SOLID, 0);
    p->SetBrushColor(kBlack, 0);
    p->SetPenWidth(0, 0);
    p->SetPenColor(kBlack, 0);
    p->Select(TRUE);
    doc.AddElement(p, false);
    return p;
  }
  static int BlackCount(EBitmap* image) {
    int n = 0;
    for (const auto& row : Pixels(image))
      for (COLORREF c : row) n += c == kBlack;
    return n;
  }
  EBitmap* LiveImage() {
    for (SElem* e : doc.m_elements)
      if (!e->m_erased && e->IsBitmap()) return static_cast<EBitmap*>(e);
    return nullptr;
  }
};

TEST_F(Merge, TheSquareIsDrawnOnItsOwnPixelsAndUndoneInOneStep) {
  EBitmap* image = AddWhite();
  // Columns 2 to 4 from the left, rows 5 to 7 from the top (y grows upward).
  EPath* square = AddSquare(2000, 2000, 3000);
  doc.SetModifiedFlag(FALSE);
  const int steps = doc.m_undoStep;
  ScopedMessageRecorder messages;
  MergeTool().MergeSelection(view.get());
  EXPECT_EQ(messages.Count(), 0u);
  EXPECT_EQ(Pixels(image)[6][3], kBlack);   // the middle of the square
  EXPECT_EQ(Pixels(image)[1][8], kWhite);   // far from it
  EXPECT_EQ(Pixels(image)[6][7], kWhite);   // right of it
  EXPECT_EQ(Pixels(image)[2][3], kWhite);   // above it
  const int black = BlackCount(image);
  EXPECT_GE(black, 4);
  EXPECT_LE(black, 16);  // about 3 x 3 pixels, not the whole picture
  // The path stays, selected; the image is one undo step and modified.
  EXPECT_FALSE(square->m_erased);
  EXPECT_TRUE(square->IsSelected());
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_EQ(doc.m_undoLabels.back(), kStrUndoImageChange);
  doc.Undo(view.get());
  EBitmap* back = LiveImage();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(BlackCount(back), 0);
}

TEST_F(Merge, AStretchedImageTakesTheSquareAtItsPlaceNotAtItsResolution) {
  // 10 pixels over two inches: a pixel is 2000 units.
  EBitmap* image = AddWhite(CRect(0, 0, 20000, 20000));
  image->m_pImage->m_bitmap.SetResolution(300, 300);
  AddSquare(10000, 10000, 4000);  // columns 5 and 6, rows 3 and 4 from the top
  MergeTool().MergeSelection(view.get());
  const auto px = Pixels(image);
  EXPECT_EQ(px[3][5], kBlack);
  EXPECT_EQ(px[4][6], kBlack);
  EXPECT_EQ(px[1][6], kWhite);
  EXPECT_EQ(px[8][1], kWhite);
  EXPECT_EQ(px[3][8], kWhite);
}

TEST_F(Merge, WhichImageTakesTheSelection) {
  struct Case {
    const char* what;
    bool selectImage;     // the image itself is selected too
    bool selectNothing;   // the square is not selected
    bool squareOutside;   // the square lies beside the image
    bool toolForm;        // released over the image with the tool
    size_t messages;      // 2682 shown
    bool drawn;
  };
  const Case cases[] = {
      {"command", false, false, false, false, 0, true},
      {"nothing selected", false, true, false, false, 1, false},
      {"selected image refused by the command", true, false, false, false, 1, false},
      {"selected image taken by the tool", true, false, false, true, 0, true},
      {"square beside the image", false, false, true, true, 0, false},
      {"tool released beside every image", false, false, false, true, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc.m_elements.clear();
    doc.RecomputeSelectionKinds(doc.m_elements);
    EBitmap* image = AddWhite();
    EPath* square = AddSquare(c.squareOutside ? 30000 : 2000, 2000, 3000);
    if (c.selectNothing) square->Select(FALSE);
    if (c.selectImage) image->Select(TRUE);
    doc.RecomputeSelectionKinds(doc.m_elements);
    ScopedMessageRecorder messages;
    const int steps = doc.m_undoStep;
    if (c.toolForm) {
      const bool beside = std::string(c.what).find("beside every") != std::string::npos;
      const CPoint p = beside ? Dev(50000, 5000) : Dev(5000, 5000);
      MergeTool().OnLButtonUp(view.get(), nullptr, 0, p.x, p.y);
    } else {
      MergeTool().MergeSelection(view.get());
    }
    ASSERT_EQ(messages.Count(), c.messages);
    if (c.messages) {
      EXPECT_EQ(messages.Last().text, LoadStringId(kStrMergeClickImage));
    }
    EXPECT_EQ(BlackCount(image) > 0, c.drawn);
    // An image found is always one undo step, drawn on or not.
    EXPECT_EQ(doc.m_undoStep, steps + (c.messages ? 0 : 1));
  }
}

TEST_F(Merge, ALowDepthImageIsOfferedTwentyFourBits) {
  struct Case {
    int answer;
    int bitsAfter;
  };
  for (const Case& c : {Case{IDYES, 24}, Case{IDNO, 8}}) {
    SCOPED_TRACE(c.answer);
    doc.m_elements.clear();
    EBitmap* image = AddWhite(CRect(0, 0, 10000, 10000), 8);
    AddSquare(2000, 2000, 3000);
    doc.RecomputeSelectionKinds(doc.m_elements);
    ScopedMessageRecorder messages{c.answer};
    MergeTool().MergeSelection(view.get());
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text, LoadStringId(kStrMergeWantsColour));
    EXPECT_EQ(image->m_pImage->m_bitmap.BitsPerPixel(), c.bitsAfter);
    EXPECT_EQ(Pixels(image)[6][3], kBlack);
    EXPECT_EQ(Pixels(image)[1][8], kWhite);
  }
}

TEST_F(Merge, AGroupDrawsItsChildrenAndTheToolIsRegistered) {
  EBitmap* image = AddWhite();
  auto* group = new EPicture(0);
  EPath* square = MakeSquare(6000, 6000, 2000);
  square->SetBrushStyle(BS_SOLID, 0);
  square->SetBrushColor(kBlack, 0);
  group->AddElement(square, nullptr);
  delete square;
  group->RecalcBounds(1);
  group->Select(TRUE);
  doc.AddElement(group, false);
  doc.RecomputeSelectionKinds(doc.m_elements);
  SToolMerge* tool = &MergeTool();
  EXPECT_EQ(FindTool(kToolMerge), tool);
  MergeTool().MergeSelection(view.get());
  EXPECT_EQ(Pixels(image)[3][7], kBlack);  // columns 6-7, rows 2-3
  EXPECT_EQ(Pixels(image)[7][2], kWhite);
}

}  // namespace

}  // namespace merge_tool_test
