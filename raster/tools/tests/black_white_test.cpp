// The black and white points tool: two clicks sample the white and the black
// point, then every channel is stretched between them; samples average the
// neighbours on the picture only; the undo step is kept whatever the
// image-undo setting; a click beside the picture keeps the tool waiting.
#include "raster/tools/tests/raster_tool_fixture.h"
#include "raster/tools/tool_noir_blanc.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace black_white_test {

namespace {

using Rows = std::vector<std::vector<COLORREF>>;

constexpr COLORREF Light = RGB(200, 180, 160);
constexpr COLORREF Dark = RGB(40, 60, 80);
constexpr COLORREF Mid = RGB(120, 120, 120);

class BlackWhite : public RasterToolFixture {
 protected:
  void SetUp() override {
    RasterToolFixture::SetUp();
    STool_Noir_Blanc& t = BlackWhiteTool();
    t.m_target = nullptr;
    t.m_nextIsWhite = 1;
    t.m_white = t.m_black = 0;
    rastertool::GetHooks().statusPrompt = [this](UINT id) { prompts.push_back(id); };
    SetCurrentTool(view.get(), nullptr, kToolBlackWhite, FALSE);
  }
  void ClickDoc(int x, int y) {
    const CPoint p = Dev(x, y);
    view->OnMouseMove(0, p.x, p.y);
    view->OnLButtonDown(MK_LBUTTON, p.x, p.y);
    view->OnLButtonUp(0, p.x, p.y);
  }
  std::vector<UINT> prompts;
};

TEST_F(BlackWhite, ChannelsStretchBetweenTheTwoSamples) {
  struct Case {
    int v, b, w, out;
  };
  const Case cases[] = {
      {40, 40, 200, 0},     {39, 40, 200, 0},   {200, 40, 200, 255}, {250, 40, 200, 255},
      {120, 40, 200, 127},  // 80 / 160 x 255 = 127.5, truncated
      {41, 40, 200, 1},     // 1.59 truncated
      {100, 100, 100, 0},   {101, 100, 100, 255}, {50, 100, 20, 0}, {150, 100, 20, 255},  // w <= b
  };
  for (const Case& c : cases)
    EXPECT_EQ(STool_Noir_Blanc::StretchValue(c.v, c.b, c.w), c.out) << c.v << " " << c.b << " " << c.w;
}

TEST_F(BlackWhite, TwoClicksAdjustThePictureOnce) {
  // Left column light, right column dark, a middle grey in the centre row.
  EBitmap* image = AddImage({{Light, Light, Dark, Dark},
                             {Light, Mid, Mid, Dark},
                             {Light, Light, Dark, Dark}},
                            CRect(0, 0, 4000, 3000));
  g_nbImageUndo = 0;  // recorded all the same
  doc.SetModifiedFlag(FALSE);
  const int steps = doc.m_undoStep;
  ClickDoc(500, 1500);  // white point
  EXPECT_EQ(BlackWhiteTool().m_white, Light);
  EXPECT_EQ(BlackWhiteTool().m_target, image);
  EXPECT_EQ(BlackWhiteTool().m_nextIsWhite, 0);
  EXPECT_EQ(doc.m_undoStep, steps);
  ClickDoc(3500, 1500);  // black point
  EXPECT_EQ(BlackWhiteTool().m_black, Dark);
  EXPECT_EQ(BlackWhiteTool().m_target, nullptr);
  EXPECT_EQ(BlackWhiteTool().m_nextIsWhite, 1);
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_TRUE(doc.IsModified());
  // Mid: red (120-40)/160, green (120-60)/120, blue (120-80)/80, of 255.
  const COLORREF mid = RGB(127, 127, 127);
  const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0);
  EXPECT_EQ(Pixels(image), (Rows{{white, white, black, black}, {white, mid, mid, black}, {white, white, black, black}}));
  EXPECT_EQ(prompts, (std::vector<UINT>{kStrPickWhite, kStrPickBlack}));
  // Undo gives the picture back although image undo is off.
  g_nbImageUndo = 1;
  doc.Undo(view.get());
  EBitmap* back = nullptr;
  for (SElem* e : doc.m_elements)
    if (!e->m_erased && e->IsBitmap()) back = static_cast<EBitmap*>(e);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->m_pImage->m_bitmap.GetPixelColor(1, 1), Mid);
}

TEST_F(BlackWhite, AClickBesideTheTargetKeepsTheToolWaiting) {
  EBitmap* first = AddPlain(2, 2, Light, CRect(0, 0, 2000, 2000));
  AddPlain(2, 2, Dark, CRect(3000, 0, 5000, 2000));
  ClickDoc(1000, 1000);
  ASSERT_EQ(BlackWhiteTool().m_target, first);
  ClickDoc(4000, 1000);  // on the other picture: not the target
  ClickDoc(8000, 1000);  // on nothing
  EXPECT_EQ(BlackWhiteTool().m_target, first);
  EXPECT_EQ(BlackWhiteTool().m_nextIsWhite, 0);
  EXPECT_EQ(BlackWhiteTool().m_black, COLORREF(0));
  EXPECT_EQ(first->m_pImage->m_bitmap.GetPixelColor(0, 0), Light);
  // Leaving the tool and coming back: the next click is the black point.
  SetCurrentTool(view.get(), nullptr, kToolSel, TRUE);
  SetCurrentTool(view.get(), nullptr, kToolBlackWhite, TRUE);
  ClickDoc(1000, 1000);
  EXPECT_EQ(BlackWhiteTool().m_nextIsWhite, 1);
  EXPECT_EQ(BlackWhiteTool().m_target, nullptr);
}

TEST_F(BlackWhite, ASampleOnTheBorderAveragesOnlyThePixelsOnThePicture) {
  // One picture pixel a client pixel: 4 x 4 pixels over 40 x 40 units.
  const COLORREF X = RGB(90, 30, 0), Y = RGB(10, 70, 200);
  Rows rows(4, std::vector<COLORREF>(4, Y));
  rows[0][0] = X;
  EBitmap* image = AddImage(rows, CRect(1000, 1000, 1040, 1040));
  BlackWhiteTool().m_target = image;
  const CPoint corner = Dev(1000, 1040), inner = Dev(1020, 1020);
  ASSERT_EQ(rastertool::ClientToPixel(view.get(), image, corner.x, corner.y), CPoint(0, 0));
  // (X + 3 Y) / 4 from the corner's four pixels on the picture.
  EXPECT_EQ(BlackWhiteTool().Sample(view.get(), corner.x, corner.y), RGB((90 + 30) / 4, (30 + 210) / 4, (0 + 600) / 4));
  // Inside, nine pixels of Y.
  EXPECT_EQ(BlackWhiteTool().Sample(view.get(), inner.x, inner.y), Y);
}

TEST_F(BlackWhite, AFirstPointOnAPictureSinceErasedIsForgotten) {
  EBitmap* first = AddPlain(2, 2, Light, CRect(0, 0, 2000, 2000));
  ClickDoc(1000, 1000);
  ASSERT_EQ(BlackWhiteTool().m_target, first);
  first->m_erased = 1;  // erased by the user between the two clicks
  EBitmap* second = AddPlain(2, 2, Dark, CRect(0, 0, 2000, 2000));
  ClickDoc(1000, 1000);
  // A fresh white point on the picture now under the pointer; the erased
  // one is left as it was.
  EXPECT_EQ(BlackWhiteTool().m_target, second);
  EXPECT_EQ(BlackWhiteTool().m_white, Dark);
  EXPECT_EQ(BlackWhiteTool().m_nextIsWhite, 0);
  EXPECT_EQ(first->m_pImage->m_bitmap.GetPixelColor(0, 0), Light);
  EXPECT_EQ(second->m_pImage->m_bitmap.GetPixelColor(0, 0), Dark);
}

}  // namespace

}  // namespace black_white_test
