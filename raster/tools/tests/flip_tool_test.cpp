// The turning tool: quarter and half turns, a typed angle, the two mirrors
// (regions mirrored within their own box) and the slant, on small pictures
// whose pixels and corners are worked out by hand.
#include <algorithm>
#include <cmath>
#include <optional>

#include "geometry/scalcul.h"
#include "raster/tools/tests/raster_tool_fixture.h"
#include "raster/tools/tool_flip_bmp.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace flip_tool_test {

namespace {

using Rows = std::vector<std::vector<COLORREF>>;

constexpr COLORREF C0 = RGB(10, 0, 0), C1 = RGB(20, 0, 0), C2 = RGB(30, 0, 0), C3 = RGB(40, 0, 0),
                   C4 = RGB(50, 0, 0), C5 = RGB(60, 0, 0);
constexpr COLORREF W = RGB(255, 255, 255), K = RGB(0, 0, 0);

class FlipTool_ : public RasterToolFixture {
 protected:
  void SetUp() override {
    RasterToolFixture::SetUp();
    rastertool::GetHooks().askReal = [this](SView*, UINT caption, double initial, double* value) {
      asked.push_back(caption);
      initials.push_back(initial);
      if (!answer) return false;
      *value = *answer;
      return true;
    };
  }
  // Picks the mode and clicks the document point.
  void Click(int mode, CPoint at) {
    SetCurrentTool(view.get(), nullptr, kToolFlipBmp, FALSE);
    FlipTool().m_mode = mode;
    const CPoint p = Dev(at.x, at.y);
    view->OnLButtonDown(MK_LBUTTON, p.x, p.y);
    view->OnLButtonUp(0, p.x, p.y);
  }
  std::vector<UINT> asked;
  std::vector<double> initials;
  std::optional<double> answer;
};

// A picture 2 pixels wide and 3 high on (1000, 1000)-(3000, 4000).
const Rows kTall = {{C0, C1}, {C2, C3}, {C4, C5}};

// The picture turned counter-clockwise as seen by 90, 180 or 270 degrees.
Rows Turned(const Rows& in, int quarter) {
  const int h = static_cast<int>(in.size()), w = static_cast<int>(in[0].size());
  const bool swap = quarter % 2 == 1;
  Rows out(swap ? w : h, std::vector<COLORREF>(swap ? h : w));
  for (int r = 0; r < static_cast<int>(out.size()); ++r)
    for (int c = 0; c < static_cast<int>(out[0].size()); ++c) {
      if (quarter == 1) out[r][c] = in[c][w - 1 - r];
      if (quarter == 2) out[r][c] = in[h - 1 - r][w - 1 - c];
      if (quarter == 3) out[r][c] = in[h - 1 - c][r];
    }
  return out;
}

TEST_F(FlipTool_, QuarterAndHalfTurnsMoveEveryPixelAndTheCorners) {
  struct Case {
    int mode, quarter;
    CRect bounds;  // left, lower, right, upper after the turn about (2000, 2500)
  };
  const Case cases[] = {
      {SToolFlipBmp::kRotate90, 1, CRect(500, 1500, 3500, 3500)},
      {SToolFlipBmp::kRotate180, 2, CRect(1000, 1000, 3000, 4000)},
      {SToolFlipBmp::kRotate270, 3, CRect(500, 1500, 3500, 3500)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    doc.m_elements.clear();
    EBitmap* image = AddImage(kTall, CRect(1000, 1000, 3000, 4000));
    const CPoint upperLeft = image->m_corners[2];
    host.invalidated.clear();
    doc.SetModifiedFlag(FALSE);
    const int steps = doc.m_undoStep;
    Click(c.mode, CPoint(2000, 2500));
    EXPECT_EQ(Pixels(image), Turned(kTall, c.quarter));
    CRect b;
    image->GetBounds(&b, FALSE);
    EXPECT_NEAR(b.left, c.bounds.left, 1);
    EXPECT_NEAR(b.top, c.bounds.top, 1);
    EXPECT_NEAR(b.right, c.bounds.right, 1);
    EXPECT_NEAR(b.bottom, c.bounds.bottom, 1);
    // The upper-left corner (1000, 4000) turns about the centre (2000, 2500).
    const double a = SCalcul::DegToRad(90.0 * c.quarter);
    const double dx = upperLeft.x - 2000.0, dy = upperLeft.y - 2500.0;
    EXPECT_NEAR(image->m_corners[2].x, 2000 + dx * std::cos(a) - dy * std::sin(a), 1.0);
    EXPECT_NEAR(image->m_corners[2].y, 2500 + dx * std::sin(a) + dy * std::cos(a), 1.0);
    EXPECT_EQ(doc.m_undoStep, steps + 1);
    EXPECT_TRUE(doc.IsModified());
    // The area left and the area covered; once for a half turn.
    EXPECT_EQ(host.invalidated.size(), c.quarter == 2 ? 1u : 2u);
    EXPECT_TRUE(asked.empty());
  }
}

TEST_F(FlipTool_, ATypedAngleKeepsHundredths) {
  // A wide picture so that a thousandth of a degree moves a corner by units.
  EBitmap* image = AddPlain(4, 2, C0, CRect(0, 0, 400000, 200000));
  image->m_fitOnRotate = 1;
  answer = 33.333;
  const CPoint corner = image->m_corners[1];  // lower right
  Click(SToolFlipBmp::kRotateAngle, CPoint(100000, 100000));
  ASSERT_EQ(asked, std::vector<UINT>{kStrAngleWanted});
  EXPECT_EQ(initials, std::vector<double>{10.0});
  auto turned = [&](double degrees) {
    const double a = SCalcul::DegToRad(degrees);
    const double dx = corner.x - 200000.0, dy = corner.y - 100000.0;
    return CPoint(static_cast<int>(200000 + dx * std::cos(a) - dy * std::sin(a)),
                  static_cast<int>(100000 + dx * std::sin(a) + dy * std::cos(a)));
  };
  const CPoint exact = turned(33.33), typed = turned(33.333);
  ASSERT_GT(std::abs(exact.x - typed.x) + std::abs(exact.y - typed.y), 8);
  EXPECT_NEAR(image->m_corners[1].x, exact.x, 2);
  EXPECT_NEAR(image->m_corners[1].y, exact.y, 2);
  // The picture grew to hold the turned pixels, white around them.
  EXPECT_GT(image->m_pImage->m_bitmap.Height(), 2);
  EXPECT_EQ(image->m_pImage->m_bitmap.GetPixelColor(0, 0), W);
  EXPECT_EQ(image->m_pImage->m_rotationAngle, 33);
}

TEST_F(FlipTool_, ACancelledPromptChangesNothing) {
  for (int mode : {int(SToolFlipBmp::kRotateAngle), int(SToolFlipBmp::kSlant)}) {
    doc.m_elements.clear();
    EBitmap* image = AddImage(kTall, CRect(1000, 1000, 3000, 4000));
    answer.reset();
    doc.SetModifiedFlag(FALSE);
    const int steps = doc.m_undoStep;
    Click(mode, CPoint(2000, 2500));
    EXPECT_EQ(Pixels(image), kTall);
    EXPECT_EQ(doc.m_undoStep, steps);
    EXPECT_FALSE(doc.IsModified());
  }
  EXPECT_EQ(asked.size(), 2u);
}

TEST_F(FlipTool_, MirrorsReflectPixelsAndCornersAndTheRegionWithinItsOwnBox) {
  struct Case {
    int mode;
    Rows pixels;
  };
  const Case cases[] = {
      {SToolFlipBmp::kMirrorTopBottom, {{C4, C5}, {C2, C3}, {C0, C1}}},
      {SToolFlipBmp::kMirrorLeftRight, {{C1, C0}, {C3, C2}, {C5, C4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    doc.m_elements.clear();
    EBitmap* image = AddImage(kTall, CRect(1000, 1000, 3000, 4000));
    // A triangular region sticking out to the right and above the picture:
    // its box is (1500, 2000)-(4500, 5000), not the picture's.
    auto* region = new EPicture(0);
    EPath* triangle = MakePolyline({CPoint(1500, 2000), CPoint(4500, 2000), CPoint(1500, 5000), CPoint(1500, 2000)}, true);
    region->AddElement(triangle, nullptr);
    delete triangle;
    region->RecalcBounds(1);
    image->m_pClipMask = region;
    image->m_hasClipMask = 1;
    CPoint corners[4];
    std::copy(image->m_corners, image->m_corners + 4, corners);
    Click(c.mode, CPoint(2000, 2500));
    EXPECT_EQ(Pixels(image), c.pixels);
    const bool topBottom = c.mode == SToolFlipBmp::kMirrorTopBottom;
    for (int i = 0; i < 4; ++i) {
      const CPoint expected = topBottom ? CPoint(corners[i].x, 2 * 2500 - corners[i].y)
                                        : CPoint(2 * 2000 - corners[i].x, corners[i].y);
      EXPECT_EQ(image->m_corners[i], expected) << i;
    }
    CRect box;
    image->m_pClipMask->GetBounds(&box, FALSE);
    EXPECT_EQ(box, CRect(1500, 2000, 4500, 5000));
    auto* path = static_cast<EPath*>(image->m_pClipMask->GetAt(0));
    ASSERT_NE(path, nullptr);
    // The right angle at (1500, 2000) goes to the opposite side of the box.
    const CPoint rightAngle = topBottom ? CPoint(1500, 5000) : CPoint(4500, 2000);
    EXPECT_NE(std::find(path->m_points.begin(), path->m_points.end(), rightAngle), path->m_points.end());
  }
}

TEST_F(FlipTool_, TheSlantLeansPixelsAndOutlineAlike) {
  struct Case {
    double typed;
    int accumulated;  // whole degrees, toward zero
  };
  const Case cases[] = {{10.5, 10}, {-10.5, -10}, {30.0, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    doc.m_elements.clear();
    // A black column at the left of a white picture 4 wide and 8 high.
    Rows rows(8, std::vector<COLORREF>{K, W, W, W});
    EBitmap* image = AddImage(rows, CRect(0, 0, 4000, 8000));
    answer = c.typed;
    const int steps = doc.m_undoStep;
    doc.SetModifiedFlag(FALSE);
    Click(SToolFlipBmp::kSlant, CPoint(2000, 4000));
    EXPECT_EQ(image->m_pImage->m_slantAngle, c.accumulated);
    EXPECT_EQ(doc.m_undoStep, steps + 1);
    EXPECT_TRUE(doc.IsModified());
    const RasterImage& img = image->m_pImage->m_bitmap;
    const double shift = 8.0 * std::tan(SCalcul::DegToRad(std::fabs(c.typed)));  // pixels over the height
    EXPECT_NEAR(img.Width(), 4 + shift, 1.0);
    EXPECT_EQ(img.Height(), 8);  // slanted, not turned
    // The black column: leftmost black pixel of the top and bottom rows.
    auto firstBlack = [&](int row) {
      for (int x = 0; x < img.Width(); ++x)
        if (img.GetPixelColor(x, row) == K) return x;
      return -1;
    };
    const int top = firstBlack(0), bottom = firstBlack(img.Height() - 1);
    ASSERT_GE(top, 0);
    ASSERT_GE(bottom, 0);
    // Lower corners move right for a positive angle: so does the bottom row.
    if (c.typed > 0)
      EXPECT_NEAR(bottom - top, shift, 1.5);
    else
      EXPECT_NEAR(top - bottom, shift, 1.5);
    // The outline: upper corners stay, lower ones move by height x tan(angle).
    const double units = 8000.0 * std::tan(SCalcul::DegToRad(c.typed));
    EXPECT_EQ(image->m_corners[2].y, 8000);
    EXPECT_NEAR(image->m_corners[0].x - image->m_corners[2].x, units, 2.0);
    EXPECT_NEAR(image->m_corners[1].x - image->m_corners[3].x, units, 2.0);
    EXPECT_EQ(image->m_corners[0].y, 0);
  }
}

TEST_F(FlipTool_, TheSlantLeavesRegionsAndImpossibleAnglesAlone) {
  EBitmap* image = AddImage(kTall, CRect(1000, 1000, 3000, 4000));
  answer = 10.0;
  auto* region = new EPicture(0);
  EPath* square = MakeSquare(1200, 1200, 500);
  region->AddElement(square, nullptr);
  delete square;
  region->RecalcBounds(1);
  image->m_pClipMask = region;
  image->m_hasClipMask = 1;
  const int steps = doc.m_undoStep;
  Click(SToolFlipBmp::kSlant, CPoint(2000, 2500));
  EXPECT_TRUE(asked.empty());  // no prompt for a picture with a region
  EXPECT_EQ(Pixels(image), kTall);
  EXPECT_EQ(doc.m_undoStep, steps);
  // Without a region, a slant the pixels cannot take: the undo step stays,
  // the drawing is not marked modified and nothing moves.
  image->m_hasClipMask = 0;
  answer = 60.0;
  doc.SetModifiedFlag(FALSE);
  const CPoint corner = image->m_corners[0];
  Click(SToolFlipBmp::kSlant, CPoint(2000, 2500));
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(Pixels(image), kTall);
  EXPECT_EQ(image->m_corners[0], corner);
  EXPECT_EQ(image->m_pImage->m_slantAngle, 0);
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_FALSE(doc.IsModified());
}

TEST_F(FlipTool_, WithImageUndoOffTheChangeStaysButIsMarked) {
  EBitmap* image = AddImage(kTall, CRect(1000, 1000, 3000, 4000));
  g_nbImageUndo = 0;
  doc.SetModifiedFlag(FALSE);
  const int steps = doc.m_undoStep;
  Click(SToolFlipBmp::kMirrorLeftRight, CPoint(2000, 2500));
  EXPECT_EQ(doc.m_undoStep, steps);
  EXPECT_TRUE(doc.IsModified());
  doc.Undo(view.get());
  EXPECT_FALSE(image->m_erased);
  EXPECT_EQ(Pixels(image), (Rows{{C1, C0}, {C3, C2}, {C5, C4}}));
}

}  // namespace

}  // namespace flip_tool_test
