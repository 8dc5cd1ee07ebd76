// The picture paint tool: the pen width painted into a picture, each mode on
// a small picture (which pixels change), the polygon closed by a
// double-click, the hollow fill, the mode names, undo and a release off the
// picture.
#include "raster/tools/tests/raster_tool_fixture.h"
#include "raster/tools/tool_fill_bmp.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace paint_tool_test {

namespace {

constexpr COLORREF W = RGB(255, 255, 255);
constexpr COLORREF Ink = RGB(0, 0, 255);
constexpr COLORREF Fill = RGB(255, 0, 0);

class PaintTool_ : public RasterToolFixture {
 protected:
  void SetUp() override {
    RasterToolFixture::SetUp();
    savedPen = CurrentPen;
    CurrentPen = LOGPEN{};
    CurrentPen.lopnStyle = PS_SOLID;
    CurrentPen.lopnColor = Ink;
    CurrentBrush = LOGBRUSH{};
    CurrentBrush.lbStyle = BS_SOLID;
    CurrentBrush.lbColor = Fill;
    SetCurrentTool(view.get(), nullptr, kToolPaintBmp, FALSE);
  }
  void TearDown() override {
    CurrentPen = savedPen;
    PaintTool().SetModeValue(SToolFillBmp::kPolygon);
    RasterToolFixture::TearDown();
  }
  // A white picture of w x h pixels, 1000 units a pixel, top-left at (0, h * 1000).
  EBitmap* White(int w, int h) {
    EBitmap* image = AddPlain(w, h, W, CRect(0, 0, w * 1000, h * 1000));
    image->m_pImage->m_bitmap.SetResolution(100, 100);  // one pixel is 0.01 inch = 100 units
    return image;
  }
  // The client point at the middle of pixel (column, row) of a picture h pixels high.
  CPoint At(int column, int row, int h) const { return Dev(column * 1000 + 500, h * 1000 - row * 1000 - 500); }
  void Drag(CPoint a, CPoint b) {
    view->OnLButtonDown(MK_LBUTTON, a.x, a.y);
    view->OnMouseMove(MK_LBUTTON, b.x, b.y);
    view->OnLButtonUp(0, b.x, b.y);
  }
  // Which pixels differ from white: a row of '#' (pen), 'o' (fill), '.' (white).
  static std::vector<std::string> Map(EBitmap* image) {
    std::vector<std::string> rows;
    for (const auto& row : Pixels(image)) {
      std::string s;
      for (COLORREF c : row) s += c == W ? '.' : c == Ink ? '#' : c == Fill ? 'o' : '?';
      rows.push_back(s);
    }
    return rows;
  }
  LOGPEN savedPen{};
};

TEST_F(PaintTool_, PenWidthPaintedIntoThePicture) {
  struct Case {
    int style;
    int widthUnits;  // 10000 an inch
    int resolution;
    int pixels;
  };
  const Case cases[] = {
      {PS_SOLID, 1500, 100, 15},      // 0.15 inch on 100 pixels an inch
      {PS_SOLID, 150, 100, 2},        // 1.5 pixels gives 2
      {PS_SOLID, 50, 100, 1},         // half a pixel gives 1
      {PS_DASH, 1500, 100, 1},        // any other style than solid or inside-frame: 1
      {PS_INSIDEFRAME, 1500, 100, 15},
      {PS_SOLID, 1500, 300, 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.widthUnits);
    CurrentPen.lopnStyle = c.style;
    CurrentPen.lopnWidth.x = c.widthUnits;
    EXPECT_EQ(SToolFillBmp::ImagePenWidth(c.resolution), c.pixels);
  }
}

TEST_F(PaintTool_, ModeNamesAreTheUpperCasedTextsAndEmptyThePolygon) {
  struct Case {
    const char* name;
    int mode;
  };
  auto upper = [](UINT id) {
    CString s = LoadStringId(id);
    s.MakeUpper();
    return std::string(s.ToUtf8());
  };
  const std::string line = std::string(LoadStringId(kStrPaintLine).ToUtf8());  // not upper-cased: no match
  const std::string names[] = {upper(kStrPaintPolygon), upper(kStrPaintPoint), upper(kStrPaintLine),
                               upper(kStrPaintRectangle), line, ""};
  const Case cases[] = {{names[0].c_str(), 0}, {names[1].c_str(), 1}, {names[2].c_str(), 2},
                        {names[3].c_str(), 3}, {names[4].c_str(), 3}, {names[5].c_str(), 3}};
  White(4, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A polygon under way is forgotten by any name.
    PaintTool().SetModeValue(SToolFillBmp::kPolygon);
    const CPoint p = At(1, 1, 4);
    view->OnLButtonDown(MK_LBUTTON, p.x, p.y);
    view->OnLButtonUp(0, p.x, p.y);
    ASSERT_EQ(PaintTool().PolygonPoints().size(), 1u);
    if (&c >= &cases[3]) PaintTool().SetModeValue(3);  // an unknown name keeps it
    PaintTool().SetMode(c.name);
    EXPECT_EQ(PaintTool().Mode(), c.mode);
    EXPECT_TRUE(PaintTool().PolygonPoints().empty());
  }
}

TEST_F(PaintTool_, PointLineAndRectangleChangeTheRightPixels) {
  struct Case {
    int mode;
    CPoint from, to;  // pixels
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {SToolFillBmp::kPoint, {2, 1}, {2, 1}, {".....", "..o..", ".....", "....."}},
      {SToolFillBmp::kLine, {0, 2}, {4, 2}, {".....", ".....", "####.", "....."}},  // the end pixel is left out
      {SToolFillBmp::kLine, {1, 0}, {1, 3}, {".#...", ".#...", ".#...", "....."}},
      {SToolFillBmp::kRectangle, {0, 0}, {4, 3}, {"####.", "#oo#.", "####.", "....."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    doc.m_elements.clear();
    EBitmap* image = White(5, 4);
    PaintTool().SetModeValue(c.mode);
    doc.SetModifiedFlag(FALSE);
    const int steps = doc.m_undoStep;
    host.invalidated.clear();
    Drag(At(c.from.x, c.from.y, 4), At(c.to.x, c.to.y, 4));
    EXPECT_EQ(Map(image), c.expected);
    EXPECT_EQ(doc.m_undoStep, steps + 1);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(host.invalidated.empty());
    EXPECT_FALSE(PaintTool().RubberBand());
  }
}

TEST_F(PaintTool_, AWidePenPaintsAWideLine) {
  EBitmap* image = White(7, 7);
  CurrentPen.lopnWidth.x = 300;  // 3 pixels on 100 pixels an inch
  CurrentPen.lopnStyle = PS_SOLID;
  PaintTool().SetModeValue(SToolFillBmp::kLine);
  Drag(At(0, 3, 7), At(6, 3, 7));
  const auto map = Map(image);
  EXPECT_EQ(map[0], ".......");
  EXPECT_EQ(map[2].substr(1, 4), "####");
  EXPECT_EQ(map[3].substr(1, 4), "####");
  EXPECT_EQ(map[4].substr(1, 4), "####");
  EXPECT_EQ(map[6], ".......");
}

TEST_F(PaintTool_, DoubleClickClosesAndFillsThePolygon) {
  struct Case {
    int brushStyle;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {BS_SOLID, {".......", ".#####.", ".#ooo#.", ".#ooo#.", ".#ooo#.", ".#####.", "......."}},
      {BS_NULL, {".......", ".#####.", ".#...#.", ".#...#.", ".#...#.", ".#####.", "......."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.brushStyle);
    doc.m_elements.clear();
    EBitmap* image = White(7, 7);
    CurrentBrush.lbStyle = c.brushStyle;
    CString polygon = LoadStringId(kStrPaintPolygon);
    polygon.MakeUpper();
    PaintTool().SetMode(polygon);
    const CPoint corners[] = {At(1, 1, 7), At(5, 1, 7), At(5, 5, 7)};
    for (CPoint p : corners) {
      view->OnLButtonDown(MK_LBUTTON, p.x, p.y);
      view->OnLButtonUp(0, p.x, p.y);
    }
    const CPoint last = At(1, 5, 7);
    view->OnLButtonDown(MK_LBUTTON, last.x, last.y);
    view->OnLButtonUp(0, last.x, last.y);
    EXPECT_EQ(PaintTool().PolygonPoints().size(), 4u);
    EXPECT_EQ(Map(image), (std::vector<std::string>(7, ".......")));  // nothing painted before the double-click
    const int steps = doc.m_undoStep;
    view->OnLButtonDblClk(MK_LBUTTON, last.x, last.y);
    view->OnLButtonUp(0, last.x, last.y);
    EXPECT_TRUE(PaintTool().PolygonPoints().empty());
    EXPECT_EQ(doc.m_undoStep, steps + 1);
    // The path runs through the pixel corners' middles: compare the inside and the outline.
    const auto map = Map(image);
    for (int row : {0, 6}) EXPECT_EQ(map[row], c.expected[row]);
    EXPECT_EQ(map[3][3], c.expected[3][3]);
    EXPECT_EQ(map[3][0], '.');
    EXPECT_EQ(map[3][6], '.');
    EXPECT_EQ(map[1][3], '#');
    EXPECT_EQ(map[3][1], '#');
  }
}

TEST_F(PaintTool_, UndoGivesThePictureBack) {
  White(5, 4);
  PaintTool().SetModeValue(SToolFillBmp::kRectangle);
  Drag(At(0, 0, 4), At(4, 3, 4));
  doc.Undo(view.get());
  EBitmap* back = nullptr;
  for (SElem* e : doc.m_elements)
    if (!e->m_erased && e->IsBitmap()) back = static_cast<EBitmap*>(e);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Map(back), (std::vector<std::string>(4, ".....")));
}

TEST_F(PaintTool_, AReleaseOffThePictureClearsTheRubberBandAndPaintsNothing) {
  EBitmap* image = White(5, 4);
  PaintTool().SetModeValue(SToolFillBmp::kLine);
  const CPoint a = At(1, 1, 4);
  view->OnLButtonDown(MK_LBUTTON, a.x, a.y);
  EXPECT_TRUE(PaintTool().RubberBand());
  const CPoint off = Dev(20000, 20000);
  const int steps = doc.m_undoStep;
  view->OnMouseMove(MK_LBUTTON, off.x, off.y);
  view->OnLButtonUp(0, off.x, off.y);
  EXPECT_FALSE(PaintTool().RubberBand());
  EXPECT_EQ(doc.m_undoStep, steps);
  EXPECT_EQ(Map(image), (std::vector<std::string>(4, ".....")));
}

TEST_F(PaintTool_, AGroupUnderThePointerIsRefused) {
  EBitmap* image = White(5, 4);
  AddGroup(1000, 1000, 2000);
  ScopedMessageRecorder messages;
  PaintTool().SetModeValue(SToolFillBmp::kPoint);
  const CPoint p = At(2, 2, 4);
  view->OnLButtonDown(MK_LBUTTON, p.x, p.y);
  view->OnLButtonUp(0, p.x, p.y);
  EXPECT_GE(messages.Count(), 1u);
  EXPECT_EQ(Map(image), (std::vector<std::string>(4, ".....")));
}

}  // namespace

}  // namespace paint_tool_test
