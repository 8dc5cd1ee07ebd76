// The retouch tool: choosing the source, the clone dab (soft brush: full
// source in the middle, the picture kept at the rim and outside the square),
// the source following the brush or staying fixed, the square clamped to the
// source picture, the soften brush inside its circle, the keys, undo.
#include "raster/tools/tests/raster_tool_fixture.h"
#include "raster/tools/tool_correct_visual.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace retouch_tool_test {

namespace {

constexpr COLORREF Black = RGB(0, 0, 0);
constexpr COLORREF White = RGB(255, 255, 255);
constexpr COLORREF Src = RGB(200, 40, 0);

class Retouch : public RasterToolFixture {
 protected:
  void SetUp() override {
    RasterToolFixture::SetUp();
    SToolCorrectVisual::s_makePanel = nullptr;
    SetCurrentTool(view.get(), nullptr, kToolRetouch, FALSE);
  }
  void TearDown() override {
    RetouchTool().Close();
    RasterToolFixture::TearDown();
  }
  // Pictures of 100 units (ten client pixels) a pixel whose top-left corner is at (x0, upper).
  CPoint At(int x0, int upper, int column, int row) const {
    return Dev(x0 + column * 100 + 50, upper - row * 100 - 50);
  }
  void Click(CPoint p, UINT flags = 0) {
    view->OnLButtonDown(MK_LBUTTON | flags, p.x, p.y);
    view->OnLButtonUp(flags, p.x, p.y);
  }
};

TEST_F(Retouch, TheFirstPressChoosesTheSourceAndTheNextOnePaintsASoftDab) {
  EBitmap* source = AddPlain(20, 20, Src, CRect(0, 0, 2000, 2000));
  EBitmap* target = AddPlain(20, 20, Black, CRect(3000, 0, 5000, 2000));
  RetouchTool().Start(view.get(), SToolCorrectVisual::kClone);
  ASSERT_EQ(RetouchTool().Radius(), 5);
  Click(At(0, 2000, 10, 10));
  ASSERT_TRUE(RetouchTool().SourceChosen());
  EXPECT_EQ(RetouchTool().Source(), source);
  EXPECT_EQ(RetouchTool().SourceCentre(), CPoint(10, 10));
  EXPECT_EQ(Pixels(target), Pixels(AddPlain(20, 20, Black, CRect(6000, 0, 8000, 2000))));  // nothing painted yet
  doc.SetModifiedFlag(FALSE);
  const int steps = doc.m_undoStep;
  Click(At(3000, 2000, 10, 10));
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_TRUE(doc.IsModified());
  const RasterImage& img = target->m_pImage->m_bitmap;
  // The dab covers pixels 5..14; its middle takes the source almost fully,
  // its corners (weight 0) and everything outside keep black.
  const COLORREF middle = img.GetPixelColor(10, 10);
  EXPECT_GE(GetRValue(middle), 150);  // the brush's middle lies between four pixels
  EXPECT_EQ(GetBValue(middle), 0);
  for (CPoint p : {CPoint(5, 5), CPoint(14, 5), CPoint(5, 14), CPoint(14, 14), CPoint(4, 10), CPoint(15, 10),
                   CPoint(10, 4), CPoint(10, 15)})
    EXPECT_EQ(img.GetPixelColor(p.x, p.y), Black) << p.x << "," << p.y;
  // Each pixel is the source weighted by the brush: red = 200 w, green = 40 w.
  for (int y = 5; y < 15; ++y)
    for (int x = 5; x < 15; ++x) {
      const double w = RetouchTool().MaskWeight(x - 5, y - 5);
      const COLORREF c = img.GetPixelColor(x, y);
      EXPECT_EQ(GetRValue(c), static_cast<int>(200 * w)) << x << "," << y;
      EXPECT_EQ(GetGValue(c), static_cast<int>(40 * w)) << x << "," << y;
    }
  // The weights fall from the middle to the rim.
  EXPECT_GT(RetouchTool().MaskWeight(5, 5), RetouchTool().MaskWeight(7, 5));
  EXPECT_GT(RetouchTool().MaskWeight(7, 5), RetouchTool().MaskWeight(9, 5));
  // The source stays where it was after the stroke; Undo gives the black back.
  EXPECT_EQ(RetouchTool().SourceCentre(), CPoint(10, 10));
  doc.Undo(view.get());
  EBitmap* back = static_cast<EBitmap*>(*std::next(doc.m_elements.begin(), 1));
  EXPECT_EQ(back->m_pImage->m_bitmap.GetPixelColor(10, 10), Black);
}

TEST_F(Retouch, TheSourceFollowsTheBrushUnlessFixedAndJumpsBackAtRelease) {
  // The source picture: a red left half and a white right half.
  std::vector<std::vector<COLORREF>> rows(20, std::vector<COLORREF>(20, White));
  for (auto& r : rows)
    for (int x = 0; x < 10; ++x) r[x] = Src;
  AddImage(rows, CRect(0, 0, 2000, 2000));
  struct Case {
    bool fixed;
    COLORREF expectedAtEnd;  // the middle of the last dab
  };
  for (const Case& c : {Case{false, White}, Case{true, Src}}) {
    SCOPED_TRACE(c.fixed);
    while (doc.m_elements.size() > 1) doc.m_elements.pop_back();
    EBitmap* target = AddPlain(30, 20, Black, CRect(3000, 0, 6000, 2000));
    RetouchTool().Start(view.get(), SToolCorrectVisual::kClone);
    Click(At(0, 2000, 5, 10));  // the source: the middle of the red half
    if (c.fixed) view->OnKeyDown(VK_INSERT, 1, 0);
    EXPECT_EQ(RetouchTool().FixedSource(), c.fixed);
    const CPoint a = At(3000, 2000, 6, 10), b = At(3000, 2000, 16, 10);
    view->OnLButtonDown(MK_LBUTTON, a.x, a.y);
    view->OnMouseMove(MK_LBUTTON, b.x, b.y);
    if (!c.fixed) {
      EXPECT_EQ(RetouchTool().SourceCentre(), CPoint(15, 10));  // moved by ten pixels with the brush
    }
    view->OnLButtonUp(0, b.x, b.y);
    EXPECT_EQ(RetouchTool().SourceCentre(), CPoint(5, 10));
    const COLORREF end = target->m_pImage->m_bitmap.GetPixelColor(16, 10);
    if (c.expectedAtEnd == White)
      EXPECT_EQ(GetBValue(end), GetRValue(end));  // grey: white over black
    else
      EXPECT_EQ(GetBValue(end), 0);  // red over black
    EXPECT_GT(GetRValue(end), 150);
  }
}

TEST_F(Retouch, TheSourceSquareIsKeptInsideTheSourcePicture) {
  struct Case {
    CPoint pixel;
    CRect square;
    CPoint centre;
  };
  const Case cases[] = {
      {{1, 1}, {0, 0, 10, 10}, {5, 5}},
      {{19, 18}, {10, 10, 20, 20}, {15, 15}},
      {{10, 10}, {5, 5, 15, 15}, {10, 10}},
  };
  AddPlain(20, 20, Src, CRect(0, 0, 2000, 2000));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixel.x);
    RetouchTool().Start(view.get(), SToolCorrectVisual::kClone);
    Click(At(0, 2000, c.pixel.x, c.pixel.y));
    EXPECT_EQ(RetouchTool().SourceSquare(), c.square);
    EXPECT_EQ(RetouchTool().SourceCentre(), c.centre);
  }
  // A square larger than the picture lies on its right and bottom edges.
  doc.m_elements.clear();
  AddPlain(6, 4, Src, CRect(0, 0, 600, 400));
  RetouchTool().Start(view.get(), SToolCorrectVisual::kClone);
  Click(At(0, 400, 1, 1));
  EXPECT_EQ(RetouchTool().SourceSquare().right, 6);
  EXPECT_EQ(RetouchTool().SourceSquare().bottom, 4);
}

TEST_F(Retouch, SofteningSmoothsInsideTheCircleOnly) {
  // Left five columns black, right five white; strength 3 averages three columns.
  std::vector<std::vector<COLORREF>> rows(12, std::vector<COLORREF>(10, White));
  for (auto& r : rows)
    for (int x = 0; x < 5; ++x) r[x] = Black;
  EBitmap* image = AddImage(rows, CRect(0, 0, 1000, 1200));
  RetouchTool().Start(view.get(), SToolCorrectVisual::kSoften);
  ASSERT_EQ(RetouchTool().Dimension(), 9);
  ASSERT_EQ(RetouchTool().Strength(), 3);
  const int steps = doc.m_undoStep;
  Click(At(0, 1200, 5, 6));  // square: columns 1..8, rows 2..9
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  const RasterImage& img = image->m_pImage->m_bitmap;
  EXPECT_EQ(img.GetPixelColor(4, 6), RGB(85, 85, 85));     // one white column of three
  EXPECT_EQ(img.GetPixelColor(5, 6), RGB(170, 170, 170));  // two white columns of three
  EXPECT_EQ(img.GetPixelColor(1, 2), Black);               // a corner of the square, outside the circle
  EXPECT_EQ(img.GetPixelColor(8, 2), White);
  EXPECT_EQ(img.GetPixelColor(4, 0), Black);               // outside the square
  EXPECT_EQ(img.GetPixelColor(5, 11), White);
  doc.Undo(view.get());
  EBitmap* back = static_cast<EBitmap*>(doc.m_elements.front());
  EXPECT_EQ(Pixels(back), rows);
}

TEST_F(Retouch, PlusAndMinusKeepTheStrengthAndSizeInTheirRanges) {
  AddPlain(4, 4, Src, CRect(0, 0, 400, 400));
  RetouchTool().Start(view.get(), SToolCorrectVisual::kSoften);
  for (int i = 0; i < 10; ++i) view->OnChar('+', 1, 0);
  EXPECT_EQ(RetouchTool().Strength(), 9);
  for (int i = 0; i < 10; ++i) view->OnChar('-', 1, 0);
  EXPECT_EQ(RetouchTool().Strength(), 3);
  RetouchTool().OnChar(view.get(), nullptr, '+', 1, 4);
  EXPECT_EQ(RetouchTool().Dimension(), 10);
  for (int i = 0; i < 20; ++i) RetouchTool().OnChar(view.get(), nullptr, '-', 1, 4);
  EXPECT_EQ(RetouchTool().Dimension(), 3);
  // The clone mode ignores them.
  RetouchTool().Start(view.get(), SToolCorrectVisual::kClone);
  const int strength = RetouchTool().Strength();
  view->OnChar('+', 1, 0);
  EXPECT_EQ(RetouchTool().Strength(), strength);
}

TEST_F(Retouch, AnErasedSourceIsNeverReadAndTheNextPressChoosesAnew) {
  EBitmap* first = AddPlain(20, 20, Src, CRect(0, 0, 2000, 2000));
  EBitmap* second = AddPlain(20, 20, Black, CRect(3000, 0, 5000, 2000));
  RetouchTool().Start(view.get(), SToolCorrectVisual::kClone);
  Click(At(0, 2000, 10, 10));
  ASSERT_EQ(RetouchTool().Source(), first);
  first->m_erased = 1;  // deleted by the user
  const int steps = doc.m_undoStep;
  Click(At(3000, 2000, 12, 12));
  EXPECT_TRUE(RetouchTool().SourceChosen());
  EXPECT_EQ(RetouchTool().Source(), second);
  EXPECT_EQ(RetouchTool().SourceCentre(), CPoint(12, 12));
  EXPECT_EQ(doc.m_undoStep, steps);  // chose, did not paint
  EXPECT_EQ(second->m_pImage->m_bitmap.GetPixelColor(12, 12), Black);
}

TEST_F(Retouch, LeavingTheToolForgetsTheSource) {
  AddPlain(20, 20, Src, CRect(0, 0, 2000, 2000));
  RetouchTool().Start(view.get(), SToolCorrectVisual::kClone);
  Click(At(0, 2000, 10, 10));
  ASSERT_TRUE(RetouchTool().SourceChosen());
  view->OnKeyDown(VK_INSERT, 1, 0);
  SetCurrentTool(view.get(), nullptr, kToolSel, TRUE);
  EXPECT_FALSE(RetouchTool().SourceChosen());
  EXPECT_FALSE(RetouchTool().FixedSource());
  EXPECT_EQ(RetouchTool().OutlineView(), nullptr);
}

}  // namespace

}  // namespace retouch_tool_test
