// The tone curves: tables computed from known curves, the editing gestures
// and their limits, and the tables applied to pictures of every depth.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/imaging/raster_ops.h"
#include "raster/tools/tone_curves.h"

namespace {

// A 255 x 255 curve area at the origin (top 0, bottom 255): a point's
// height above the bottom edge is its output in 0..255.
const CRect kSquare(0, 0, 255, 255);

// The output of the straight line from (x0, out0) to (x1, out1) at x.
double Line(double x, double x0, double out0, double x1, double out1) {
  return out0 + (out1 - out0) * (x - x0) / (x1 - x0);
}

struct CurveCase {
  const char* name;
  std::vector<CPoint> points;            // in the 255 x 255 area, y downward
  std::function<double(int i)> expected;  // entry i before truncation
};

TEST(ToneTable, KnownCurvesGiveTheirTables) {
  const std::vector<CurveCase> cases = {
      {"identity", {CPoint(0, 255), CPoint(255, 0)}, [](int i) { return i; }},
      {"inversion", {CPoint(0, 0), CPoint(255, 255)}, [](int i) { return 255 - i; }},
      // A raised midpoint: input 128 gives output 191. The second segment
      // is sampled again from x = 128, so entries 129 to 255 hold the
      // inputs 128 to 254, and the curve's value at 255 is never stored.
      {"raised midpoint",
       {CPoint(0, 255), CPoint(128, 64), CPoint(255, 0)},
       [](int i) { return i <= 128 ? Line(i, 0, 0, 128, 191) : Line(i - 1, 128, 191, 255, 255); }},
      // A flat curve through the middle: every input gives the same output.
      {"flat", {CPoint(0, 100), CPoint(255, 100)}, [](int) { return 155; }},
  };
  for (const CurveCase& c : cases) {
    ToneCurves curves;
    curves.SetArea(kSquare);
    curves.Points(kToneMagenta) = c.points;
    curves.ComputeTable(kToneMagenta);
    const ToneTable& t = curves.Table(kToneMagenta);
    for (int i = 0; i < 256; ++i) {
      // Truncation of a value that falls just below a whole number may give
      // one more after the inversion.
      EXPECT_NEAR(t[i], c.expected(i), 1.0) << c.name << " entry " << i;
      EXPECT_GE(t[i], 0);
      EXPECT_LE(t[i], 255);
    }
    // The other channels keep the identity.
    for (int ch : {kToneCyan, kToneYellow, kToneBlack})
      for (int i = 0; i < 256; ++i) ASSERT_EQ(curves.Table(ch)[i], i) << c.name;
  }
}

TEST(ToneTable, EndsOfTheIdentityAndTheRepeatedSampleAreExact) {
  ToneCurves curves;
  curves.SetArea(kSquare);
  // A steep last segment: its value at input 254, 100 x 54 / 55 below the
  // top, is the last one stored.
  curves.Points(kToneCyan) = {CPoint(0, 255), CPoint(200, 100), CPoint(255, 0)};
  curves.ComputeTable(kToneCyan);
  const ToneTable& t = curves.Table(kToneCyan);
  EXPECT_EQ(t[0], 0);
  // The interior point is sampled twice: at the end of the first segment
  // and at the start of the second.
  EXPECT_EQ(t[200], t[201]);
  EXPECT_EQ(t[200], 155);
  EXPECT_EQ(t[255], 255 - static_cast<int>(100.0 - 100.0 * 54 / 55));
  // Output never falls as input rises.
  for (int i = 1; i < 256; ++i) EXPECT_GE(t[i], t[i - 1]) << i;

  ToneCurves straight;
  straight.SetArea(kSquare);
  straight.ComputeTable(kToneBlack);
  EXPECT_EQ(straight.Table(kToneBlack)[0], 0);
  EXPECT_EQ(straight.Table(kToneBlack)[255], 255);
}

TEST(ToneTable, InversionAndAreasOfOtherSizes) {
  ToneTable t;
  for (int i = 0; i < 256; ++i) t[i] = i % 2 ? 300 : i;
  ToneCurves::InvertTable(t);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(t[i], i % 2 ? 0 : 255 - i) << i;

  // A curve area 100 pixels wide and 50 high: 256 samples still cover the
  // whole width, the last entries included.
  ToneCurves curves;
  curves.SetArea(CRect(20, 30, 120, 80));
  curves.ComputeTable(kToneYellow);
  const ToneTable& y = curves.Table(kToneYellow);
  EXPECT_EQ(y[0], 0);
  EXPECT_NEAR(y[255], 255, 1);
  for (int i = 1; i < 256; ++i) EXPECT_GE(y[i], y[i - 1]) << i;

  // A vertical step at input 100: below it no ink, from it on full ink.
  ToneCurves step;
  step.SetArea(kSquare);
  step.Points(kToneBlack) = {CPoint(0, 255), CPoint(100, 255), CPoint(100, 0), CPoint(255, 0)};
  step.ComputeTable(kToneBlack);
  const ToneTable& s = step.Table(kToneBlack);
  EXPECT_EQ(s[50], 0);
  EXPECT_EQ(s[100], 0);
  EXPECT_EQ(s[102], 255);
  EXPECT_EQ(s[255], 255);

  // A curve of fewer than two points leaves its table alone.
  ToneCurves empty;
  empty.SetArea(kSquare);
  empty.Points(kToneCyan).clear();
  empty.ComputeTable(kToneCyan);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(empty.Table(kToneCyan)[i], i);
}

// ---------------------------------------------------------------------------
// Editing

class ToneEditing : public ::testing::Test {
 protected:
  void SetUp() override {
    curves.SetArea(area);
    curves.SetChannel(kToneCyan);
  }
  std::vector<CPoint>& Cyan() { return curves.Points(kToneCyan); }
  // The area of the editor: 255 wide, 221 high, at (11, 11).
  const CRect area{11, 11, 266, 232};
  ToneCurves curves;
};

TEST_F(ToneEditing, APressInsertsAPointThatADragMovesBetweenItsNeighbours) {
  curves.Press(CPoint(100, 150));
  ASSERT_EQ(Cyan().size(), 3u);
  EXPECT_EQ(curves.Selected(), 1);
  EXPECT_TRUE(curves.Dragging());
  EXPECT_EQ(Cyan()[1], CPoint(100, 150));
  EXPECT_EQ(curves.InputPercent(), static_cast<int>((100 - 11) / 255.0 * 100));
  EXPECT_EQ(curves.OutputPercent(), 100 - static_cast<int>((150 - 11) / 221.0 * 100));

  // Dragged past the top-right corner: held inside the area and below the
  // last point; past the left edge: held right of the first point.
  EXPECT_TRUE(curves.Move(CPoint(400, -50)));
  EXPECT_EQ(Cyan()[1], CPoint(266, 11));
  EXPECT_TRUE(curves.Move(CPoint(-30, 120)));
  EXPECT_EQ(Cyan()[1], CPoint(11, 120));
  EXPECT_TRUE(curves.Move(CPoint(150, 80)));
  const ToneTable before = curves.Table(kToneCyan);
  EXPECT_TRUE(curves.Release());
  EXPECT_FALSE(curves.Dragging());
  EXPECT_EQ(curves.Selected(), -1);
  EXPECT_NE(curves.Table(kToneCyan), before);
  // Input 139 (x = 150) now gives the point's height.
  EXPECT_NEAR(curves.Table(kToneCyan)[139], (232 - 80) / 221.0 * 255, 1.0);

  // A second point left of the first interior one can rise no higher than it.
  curves.Press(CPoint(60, 20));
  ASSERT_EQ(Cyan().size(), 4u);
  EXPECT_EQ(Cyan()[1], CPoint(60, 80));
  curves.Release();
}

TEST_F(ToneEditing, EndPointsAreSelectedWithoutMovingAndSlideAlongTheirEdge) {
  curves.Press(CPoint(150, 150));  // an interior point to bound the ends
  curves.Move(CPoint(150, 100));
  curves.Release();

  // A press on the first point selects it and moves nothing.
  curves.Press(CPoint(13, 230));
  EXPECT_EQ(curves.Selected(), 0);
  EXPECT_EQ(Cyan()[0], CPoint(11, 232));
  // Dragged: it stays on the left edge and never rises above its neighbour.
  curves.Move(CPoint(80, 60));
  EXPECT_EQ(Cyan()[0], CPoint(11, 100));
  EXPECT_EQ(curves.InputPercent(), 0);
  curves.Release();

  curves.Press(CPoint(265, 12));
  EXPECT_EQ(curves.Selected(), 2);
  curves.Move(CPoint(200, 200));
  EXPECT_EQ(Cyan()[2], CPoint(266, 100));
  EXPECT_EQ(curves.InputPercent(), 100);
  curves.Release();
}

TEST_F(ToneEditing, PressesThatInsertNothing) {
  // Right of the last point: nothing inserted, no drag.
  curves.Press(CPoint(300, 100));
  EXPECT_EQ(Cyan().size(), 2u);
  EXPECT_FALSE(curves.Dragging());
  EXPECT_FALSE(curves.Release());
  // Left of the first point: inserted at index 1, moved onto the left edge.
  curves.Press(CPoint(2, 150));
  ASSERT_EQ(Cyan().size(), 3u);
  EXPECT_EQ(Cyan()[1], CPoint(11, 150));
  curves.Release();
  // Channel "all": presses, drags and right clicks change nothing.
  const auto points = Cyan();
  const ToneTable table = curves.Table(kToneCyan);
  curves.SetChannel(kToneAll);
  curves.Press(CPoint(150, 50));
  EXPECT_FALSE(curves.Move(CPoint(150, 40)));
  EXPECT_FALSE(curves.Release());
  EXPECT_FALSE(curves.RightRelease(CPoint(11, 150)));
  EXPECT_EQ(Cyan(), points);
  EXPECT_EQ(curves.Table(kToneCyan), table);
}

TEST_F(ToneEditing, RightClicksRemoveInteriorPointsOnly) {
  curves.Press(CPoint(120, 90));
  curves.Release();
  ASSERT_EQ(Cyan().size(), 3u);
  // On an end point: nothing removed, the table recomputed, no selection.
  EXPECT_FALSE(curves.RightRelease(CPoint(11, 232)));
  EXPECT_EQ(Cyan().size(), 3u);
  EXPECT_EQ(curves.Selected(), -1);
  // On the interior point: removed, the table follows the straight curve.
  EXPECT_TRUE(curves.RightRelease(CPoint(122, 92)));
  EXPECT_EQ(Cyan().size(), 2u);
  for (int i = 0; i < 256; ++i) EXPECT_NEAR(curves.Table(kToneCyan)[i], i, 1) << i;
  // The next press in empty space inserts a point again.
  curves.Press(CPoint(200, 100));
  EXPECT_EQ(Cyan().size(), 3u);
  curves.Release();
}

TEST_F(ToneEditing, ResetGivesTheExactIdentity) {
  for (int ch : {kToneCyan, kToneMagenta, kToneYellow, kToneBlack}) {
    curves.SetChannel(ch);
    curves.Press(CPoint(100, 60));
    curves.Release();
  }
  curves.SetChannel(kToneMagenta);
  curves.Reset();
  EXPECT_EQ(curves.Points(kToneMagenta), (std::vector<CPoint>{CPoint(11, 232), CPoint(266, 11)}));
  for (int i = 0; i < 256; ++i) ASSERT_EQ(curves.Table(kToneMagenta)[i], i);
  EXPECT_EQ(curves.Points(kToneCyan).size(), 3u);
  curves.SetChannel(kToneAll);
  curves.Reset();
  for (int ch : {kToneCyan, kToneYellow, kToneBlack}) {
    EXPECT_EQ(curves.Points(ch).size(), 2u);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(curves.Table(ch)[i], i);
  }
}

// ---------------------------------------------------------------------------
// Application

// What the tables make of a picture, worked out plane by plane: the image's
// cyan, magenta, yellow and black planes, each through its table, merged
// back (ink adds, light is what the ink leaves).
RasterImage ThroughPlanes(const RasterImage& source, const ToneCurves& curves) {
  std::array<RasterImage, 4> planes;
  EXPECT_EQ(imaging::SeparatePlanes(source, imaging::PlaneSpace::CMYK, planes), 4);
  const int channels[4] = {kToneCyan, kToneMagenta, kToneYellow, kToneBlack};
  RasterImage out;
  out.Create(source.Width(), source.Height(), 24);
  for (int y = 0; y < source.Height(); ++y)
    for (int x = 0; x < source.Width(); ++x) {
      int ink[4];
      for (int p = 0; p < 4; ++p) ink[p] = curves.Table(channels[p])[planes[p].ScanLine(y)[x]];
      out.SetPixelColor(x, y, RGB(255 - std::min(255, ink[0] + ink[3]), 255 - std::min(255, ink[1] + ink[3]),
                                  255 - std::min(255, ink[2] + ink[3])));
    }
  return out;
}

ToneCurves EditedCurves() {
  ToneCurves curves;
  curves.SetArea(kSquare);
  curves.Points(kToneBlack) = {CPoint(0, 255), CPoint(100, 60), CPoint(255, 0)};
  curves.Points(kToneCyan) = {CPoint(0, 200), CPoint(255, 0)};
  curves.Points(kToneYellow) = {CPoint(0, 255), CPoint(200, 255), CPoint(255, 100)};
  for (int ch : {kToneBlack, kToneCyan, kToneYellow}) curves.ComputeTable(ch);
  return curves;
}

TEST(ToneApplication, EveryPixelBecomesWhatItsInkPlanesSay) {
  const ToneCurves curves = EditedCurves();
  const RasterImage sample = MakeToneSamplePicture();
  ASSERT_EQ(sample.Width(), 320);
  ASSERT_EQ(sample.Height(), 240);
  struct Depth {
    int bpp;
    int view;
  };
  for (const Depth d : {Depth{24, VIEW_TOP_LEFT}, Depth{24, VIEW_BOTTOM_LEFT}, Depth{32, VIEW_TOP_LEFT}}) {
    RasterImage picture;
    picture.Create(sample.Width(), sample.Height(), d.bpp, ColorOrder::BGR, d.view);
    for (int y = 0; y < sample.Height(); ++y)
      for (int x = 0; x < sample.Width(); ++x) picture.SetPixelColor(x, y, sample.GetPixelColor(x, y));
    const RasterImage expected = ThroughPlanes(picture, curves);
    ASSERT_TRUE(curves.ApplyTables(picture));
    EXPECT_EQ(picture.BitsPerPixel(), d.bpp);
    EXPECT_EQ(picture.ViewPerspective(), d.view);
    int wrong = 0;
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x)
        if (picture.GetPixelColor(x, y) != expected.GetPixelColor(x, y)) ++wrong;
    EXPECT_EQ(wrong, 0) << d.bpp << " bits, rows " << d.view;
  }
  // Identity tables change nothing.
  RasterImage same = sample;
  ASSERT_TRUE(ToneCurves().ApplyTables(same));
  EXPECT_TRUE(same == sample);
  // Nothing to change.
  RasterImage none;
  EXPECT_FALSE(curves.ApplyTables(none));
}

TEST(ToneApplication, PaletteImagesKeepTheirDepthAndRemapTheirPalette) {
  const ToneCurves curves = EditedCurves();
  RasterImage grey;
  ASSERT_TRUE(grey.Create(16, 4, 8));
  for (int x = 0; x < 16; ++x)
    for (int y = 0; y < 4; ++y) grey.ScanLine(y)[x] = static_cast<BYTE>(x * 17);
  std::vector<COLORREF> before;
  for (int x = 0; x < 16; ++x) before.push_back(grey.GetPixelColor(x, 0));
  ASSERT_TRUE(curves.ApplyTables(grey));
  EXPECT_EQ(grey.BitsPerPixel(), 8);
  for (int x = 0; x < 16; ++x) {
    EXPECT_EQ(grey.ScanLine(0)[x], x * 17);
    EXPECT_EQ(grey.GetPixelColor(x, 2), curves.MapColor(before[x])) << x;
  }
  // The raised black curve darkens a mid grey.
  EXPECT_LT(GetRValue(curves.MapColor(RGB(128, 128, 128))), 128);
}

TEST(ToneApplication, TheCopyForThePreviewIsStoredTopDown) {
  RasterImage bottomUp;
  ASSERT_TRUE(bottomUp.Create(3, 2, 24, ColorOrder::BGR, VIEW_BOTTOM_LEFT));
  bottomUp.SetPixelColor(0, 0, RGB(10, 20, 30));
  const RasterImage copy = DuplicateTopDown(bottomUp);
  EXPECT_EQ(copy.ViewPerspective(), VIEW_TOP_LEFT);
  EXPECT_EQ(copy.GetPixelColor(0, 0), RGB(10, 20, 30));
  EXPECT_EQ(bottomUp.ViewPerspective(), VIEW_BOTTOM_LEFT);
}

}  // namespace
