// The colour replacement tool: everywhere within a tolerance, or the touching
// area of exactly the clicked colour; the click on the fill colour itself;
// Cancel part-way and Undo; the mode names.
#include "raster/tools/tests/raster_tool_fixture.h"
#include "raster/tools/tool_col_bmp.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace color_replace_test {

namespace {

constexpr COLORREF A = RGB(100, 100, 100);
constexpr COLORREF A5 = RGB(103, 104, 100);   // 5 from A
constexpr COLORREF A10 = RGB(110, 100, 100);  // 10 from A
constexpr COLORREF B = RGB(0, 0, 255);
constexpr COLORREF Fill = RGB(255, 0, 0);

// Cancels at the n-th poll.
class CancelAt : public CProgressSink {
 public:
  explicit CancelAt(int n, int* steps) : m_n(n), m_steps(steps) {}
  void SetRange(int, int) override {}
  void StepIt() override { ++*m_steps; }
  bool PollCancel() override { return ++m_polls >= m_n; }

 private:
  int m_n, m_polls = 0;
  int* m_steps;
};

// The name of replacing everywhere, as the panel's upper-case list gives it.
CString AllName() {
  CString all = LoadStringId(kStrModeAll);
  all.MakeUpper();
  return all;
}

class ColorReplace : public RasterToolFixture {
 protected:
  void SetUp() override {
    RasterToolFixture::SetUp();
    CurrentBrush.lbColor = Fill;
    SetCurrentTool(view.get(), nullptr, kToolColorReplace, FALSE);
  }
  // Clicks the pixel (column, row) of a picture of 1000 units a pixel whose
  // top-left corner is at (0, upper).
  void ClickPixel(int column, int row, int upper) {
    const CPoint p = Dev(column * 1000 + 500, upper - row * 1000 - 500);
    view->OnLButtonDown(MK_LBUTTON, p.x, p.y);
    view->OnLButtonUp(0, p.x, p.y);
  }
};

TEST_F(ColorReplace, EverywhereWithinTheTolerance) {
  struct Case {
    double tolerance;
    std::vector<std::vector<COLORREF>> expected;
  };
  const Case cases[] = {
      {0.0, {{Fill, A5, B}, {B, Fill, A10}}},    // exactly A, connected or not
      {6.0, {{Fill, Fill, B}, {B, Fill, A10}}},  // A5 lies within 6
      {10.0, {{Fill, Fill, B}, {B, Fill, Fill}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tolerance);
    doc.m_elements.clear();
    EBitmap* image = AddImage({{A, A5, B}, {B, A, A10}}, CRect(0, 0, 3000, 2000));
    ColorReplaceTool().SetMode(AllName(), c.tolerance);
    ASSERT_EQ(ColorReplaceTool().Mode(), 0);
    doc.SetModifiedFlag(FALSE);
    const int steps = doc.m_undoStep;
    ClickPixel(0, 0, 2000);
    EXPECT_EQ(Pixels(image), c.expected);
    EXPECT_EQ(doc.m_undoStep, steps + 1);
    EXPECT_TRUE(doc.IsModified());
  }
}

TEST_F(ColorReplace, TheTouchingAreaOfExactlyTheClickedColour) {
  EBitmap* image = AddImage({{A, A, B}, {B, A5, A}}, CRect(0, 0, 3000, 2000));
  ColorReplaceTool().SetMode("Region", 500.0);  // the tolerance plays no part
  ASSERT_EQ(ColorReplaceTool().Mode(), 1);
  host.invalidated.clear();
  ClickPixel(0, 0, 2000);
  // A at (2, 1) does not touch the clicked area; A5 is another shade.
  EXPECT_EQ(Pixels(image), (std::vector<std::vector<COLORREF>>{{Fill, Fill, B}, {B, A5, A}}));
  EXPECT_FALSE(host.invalidated.empty());
}

TEST_F(ColorReplace, AClickOnTheFillColourOnlyDeepensAPalettePicture) {
  EBitmap* image = AddImage({{Fill, B}, {B, A}}, CRect(0, 0, 2000, 2000), 8);
  ColorReplaceTool().SetMode(AllName(), 30.0);
  doc.SetModifiedFlag(FALSE);
  const int steps = doc.m_undoStep;
  const auto before = Pixels(image);
  ClickPixel(0, 0, 2000);
  EXPECT_EQ(image->m_pImage->m_bitmap.BitsPerPixel(), 24);
  EXPECT_EQ(Pixels(image), before);
  EXPECT_EQ(doc.m_undoStep, steps);
  EXPECT_FALSE(doc.IsModified());
  // A click elsewhere does replace, on the 24-bit pixels.
  ClickPixel(1, 1, 2000);
  EXPECT_EQ(image->m_pImage->m_bitmap.GetPixelColor(1, 1), Fill);
}

TEST_F(ColorReplace, CancelKeepsWhatWasDoneAndUndoTakesItAllBack) {
  // Four columns of A over two rows; the run is stopped at the sixth poll:
  // column 0 (polls 1-3), column 1 row 0 (polls 4-5), then Cancel.
  EBitmap* image = AddPlain(4, 2, A, CRect(0, 0, 4000, 2000));
  int steps = 0;
  rastertool::GetHooks().progress = [&](SView*, UINT caption) -> std::unique_ptr<CProgressSink> {
    EXPECT_EQ(caption, 2026u);
    return std::make_unique<CancelAt>(6, &steps);
  };
  ColorReplaceTool().SetMode(AllName(), 0.0);
  host.invalidated.clear();
  ClickPixel(0, 0, 2000);
  EXPECT_EQ(Pixels(image), (std::vector<std::vector<COLORREF>>{{Fill, Fill, A, A}, {Fill, A, A, A}}));
  EXPECT_EQ(steps, 2);
  EXPECT_FALSE(host.invalidated.empty());  // repainted like a finished run
  doc.Undo(view.get());
  EBitmap* back = nullptr;
  for (SElem* e : doc.m_elements)
    if (!e->m_erased && e->IsBitmap()) back = static_cast<EBitmap*>(e);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Pixels(back), std::vector<std::vector<COLORREF>>(2, std::vector<COLORREF>(4, A)));
}

TEST_F(ColorReplace, ModeNamesCompareWithTheUpperCasedAllText) {
  struct Case {
    const char* name;
    int mode;
  };
  CString upper = LoadStringId(kStrModeAll);
  const CString mixed = upper;
  upper.MakeUpper();
  ASSERT_NE(mixed, upper);
  const Case cases[] = {{upper.GetString(), 0}, {mixed.GetString(), 1}, {"REGION", 1}, {"", 1}};
  for (const Case& c : cases) {
    ColorReplaceTool().SetMode(c.name, 42.5);
    EXPECT_EQ(ColorReplaceTool().Mode(), c.mode) << c.name;
    EXPECT_EQ(ColorReplaceTool().Tolerance(), 42.5);
  }
  EXPECT_STREQ(ColorReplaceTool().GetName(), "SToolColBmp");
}

TEST_F(ColorReplace, TheUpperPictureChangesAndAGroupStopsTheClick) {
  EBitmap* lower = AddPlain(2, 2, A, CRect(0, 0, 2000, 2000));
  EBitmap* upper = AddPlain(2, 2, A, CRect(0, 0, 2000, 2000));
  ColorReplaceTool().SetMode(AllName(), 0.0);
  ClickPixel(0, 0, 2000);
  EXPECT_EQ(upper->m_pImage->m_bitmap.GetPixelColor(1, 1), Fill);
  EXPECT_EQ(lower->m_pImage->m_bitmap.GetPixelColor(1, 1), A);
  AddGroup(200, 200, 600);
  ScopedMessageRecorder messages;
  const int steps = doc.m_undoStep;
  const CPoint p = Dev(500, 500);
  upper->m_pImage->m_bitmap.Fill(A);
  view->OnLButtonDown(MK_LBUTTON, p.x, p.y);
  view->OnLButtonUp(0, p.x, p.y);
  EXPECT_EQ(messages.Count(), 1u);
  EXPECT_EQ(upper->m_pImage->m_bitmap.GetPixelColor(0, 1), A);
  EXPECT_EQ(doc.m_undoStep, steps);
}

}  // namespace

}  // namespace color_replace_test
