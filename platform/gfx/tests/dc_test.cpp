/*
 * Draws through device contexts onto small pictures in memory and checks the pixels that come out.
 * A typical test fills a picture, wraps it in a context, selects pens and brushes, draws, and then
 * compares chosen pixels with places worked out by hand, or the picture with one drawn by a second
 * route. Noise backgrounds and inverting raster operations make a pixel that is missed, or hit
 * twice, show up. Pens and brushes declared after their context are destroyed before it, often
 * while still selected, so the tests lean on the context bearing that.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "platform/gfx/dc.h"
#include "platform/gfx/qt_surface.h"
#include "test_util.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace dc_test {

namespace {

using Draw = std::function<void(CDC&)>;

// A shape together with the name printed when its check fails. The draw function runs twice on one
// context, so it has to leave the selected pen and brush as it found them, or the second run would
// draw something else.
struct XorCase {
  const char* what;
  Draw draw;
};

// Shapes that reach different drawing routes: thin and wide pens, curves, fills, hatches and
// dashes. Several cross themselves or close on their own start, where one call could easily mix a
// pixel more than once.
std::vector<XorCase> xorShapes() {
  return {
      {"self-overlapping polyline",
       [](CDC& dc) {
         const POINT p[] = {{5, 5}, {60, 5}, {20, 5}, {20, 50}, {5, 30}, {60, 30}};
         dc.Polyline(p, 6);
       }},
      {"rectangle with solid brush", [](CDC& dc) { dc.Rectangle(10, 10, 50, 40); }},
      {"ellipse", [](CDC& dc) { dc.Ellipse(3, 7, 61, 45); }},
      {"pie", [](CDC& dc) { dc.Pie(0, 0, 60, 60, 60, 30, 30, 0); }},
      {"arc", [](CDC& dc) { dc.Arc(0, 0, 60, 60, 0, 30, 30, 60); }},
      {"wide geometric polyline",
       [](CDC& dc) {
         LOGBRUSH lb{BS_SOLID, RGB(200, 30, 90), 0};
         CPen pen(PS_GEOMETRIC | PS_ENDCAP_ROUND | PS_JOIN_MITER, 9, &lb);
         CPen* old = dc.SelectObject(&pen);
         const POINT p[] = {{5, 5}, {55, 10}, {10, 50}, {50, 50}, {5, 5}};
         dc.Polyline(p, 5);
         // The wide pen dies when the lambda returns, while the context lives on for the second
         // drawing. Putting the old pen back first means that the second run starts from the same
         // selection as the first.
         dc.SelectObject(old);
       }},
      {"bezier", [](CDC& dc) {
         const POINT p[] = {{2, 60}, {80, -40}, {-20, -40}, {60, 60}};
         dc.PolyBezier(p, 4);
       }},
      {"hatched polygon", [](CDC& dc) {
         // The background mode is left at its default, opaque, so the gaps between the hatch lines
         // are mixed into the picture too and have to be undone by the second drawing along with
         // the lines.
         CBrush hatch(HS_DIAGCROSS, RGB(0, 90, 255));
         CBrush* old = dc.SelectObject(&hatch);
         const POINT p[] = {{5, 5}, {60, 20}, {30, 60}};
         dc.Polygon(p, 3);
         dc.SelectObject(old);
       }},
      {"dashed line, opaque gaps", [](CDC& dc) {
         CPen pen(PS_DASH, 1, RGB(10, 200, 10));
         CPen* old = dc.SelectObject(&pen);
         // The start is set again on each run because LineTo moves the current position. Without
         // this the second run would begin at (63, 0), draw nothing of the first line and leave it
         // standing.
         dc.MoveTo(0, 62);
         dc.LineTo(63, 0);
         dc.SelectObject(old);
       }},
  };
}

// Two equal drawings cancel because each of these operations undoes itself. With the pen's blue of
// 0x07 over 0x50, XOR gives 0x57 and then 0x50 again; NOTXOR gives 0xA8 and then 0x50; NOT ignores
// the pen. This holds however often one drawing hits a pixel, since two runs make the count even;
// hits per pixel are the business of the polyline test that follows.
TEST(DcRasterOps, DrawingTwiceWithXorOrNotXorRestoresPixelsExactly) {
  for (int rop : {R2_XORPEN, R2_NOTXORPEN, R2_NOT}) {
    for (const auto& c : xorShapes()) {
      QImage img = noiseImage(64, 64);
      const QImage before = img.copy();
      auto dc = CreateImageDC(&img);
      CPen pen(PS_SOLID, 1, RGB(255, 128, 7));
      CBrush brush(RGB(17, 99, 230));
      dc->SelectObject(&pen);
      dc->SelectObject(&brush);
      dc->SetROP2(rop);
      c.draw(*dc);
      // Checked before the second drawing, because a shape that draws nothing would otherwise pass
      // the restore check without effort.
      EXPECT_GT(countDiff(img, before), 0) << c.what << " rop " << rop << ": first drawing changed nothing";
      c.draw(*dc);
      EXPECT_EQ(countDiff(img, before), 0) << c.what << " rop " << rop;
    }
  }
}

// White XORed onto black works as a hit counter: one hit leaves white, two leave black again.
// Columns 10 to 30 of row 5 are walked out and back, and (10, 5) is also the corner where the line
// turns down, so those pixels stay white only if the whole polyline is gathered before it is mixed
// in.
TEST(DcRasterOps, PolylineTouchesEachPixelOnceEvenWhereSegmentsOverlap) {
  QImage img = makeImage(40, 20, RGB(0, 0, 0));
  auto dc = CreateImageDC(&img);
  CPen white(PS_SOLID, 1, RGB(255, 255, 255));
  dc->SelectObject(&white);
  dc->SetROP2(R2_XORPEN);
  // Out and back along the same row, then down.
  const POINT p[] = {{2, 5}, {30, 5}, {10, 5}, {10, 15}};
  dc->Polyline(p, 4);
  for (int x = 2; x <= 30; ++x) EXPECT_EQ(px(img, x, 5), RGB(255, 255, 255)) << x;
  for (int y = 6; y < 15; ++y) EXPECT_EQ(px(img, 10, y), RGB(255, 255, 255)) << y;
  EXPECT_EQ(px(img, 10, 15), RGB(0, 0, 0)) << "last pixel of a polyline is not drawn";
}

TEST(DcRasterOps, BinaryOperationsFollowTheirTruthTables) {
  // The red bytes 0xF0 and 0xCC pair their bits in all four ways (1 with 1, 1 with 0, 0 with 1, 0
  // with 0), so the red channel by itself tells the operations apart: AND gives 0xC0, OR gives
  // 0xFC, XOR gives 0x3C and NOTXOR gives 0xC3.
  const COLORREF dst = RGB(0xF0, 0x0F, 0x55), pen = RGB(0xCC, 0xAA, 0x0F);
  // Inverting a COLORREF also sets its top byte, which RGB leaves at 0. The mask removes it so
  // that the expected value can equal a colour read back from the picture.
  auto bits = [](COLORREF c) { return c & 0xFFFFFF; };
  struct Case {
    int rop;
    COLORREF expect;
  } cases[] = {
      {R2_COPYPEN, pen},
      {R2_BLACK, 0},
      {R2_WHITE, 0xFFFFFF},
      {R2_NOT, bits(~dst)},
      {R2_XORPEN, bits(pen ^ dst)},
      {R2_NOTXORPEN, bits(~(pen ^ dst))},
      {R2_MASKPEN, bits(pen & dst)},
      {R2_MERGEPEN, bits(pen | dst)},
      {R2_NOP, dst},
      {R2_NOTCOPYPEN, bits(~pen)},
  };
  for (const auto& c : cases) {
    QImage img = makeImage(10, 10, dst);
    auto dc = CreateImageDC(&img);
    CPen p(PS_SOLID, 1, pen);
    dc->SelectObject(&p);
    dc->SetROP2(c.rop);
    dc->MoveTo(1, 4);
    dc->LineTo(8, 4);
    EXPECT_EQ(px(img, 4, 4), c.expect) << "rop " << c.rop;
    // The row under the line must keep the background. This catches an operation such as R2_NOT or
    // R2_WHITE spilling past the pen's own pixels.
    EXPECT_EQ(px(img, 4, 5), dst) << "rop " << c.rop;
  }
}

// ---- cosmetic lines

std::set<std::pair<int, int>> setPixels(const QImage& img, COLORREF bg) {
  // Set means different from the background, whatever the colour. A pixel painted in the
  // background colour is therefore not found, so callers pick a background that neither the pen
  // nor the brush uses.
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (px(img, x, y) != bg) out.insert({x, y});
  return out;
}

// The slanted cases climb by thirds of a pixel per step, and the others by whole pixels or not at
// all, so no ideal point falls halfway between two pixels and the expected set doesn't hang on how
// ties are rounded. From (0, 0) to (9, 3) the rows for x = 0 to 8 are 0, 0, 1, 1, 1, 2, 2, 2, 3.
TEST(DcLines, OnePixelLineHitsTheIdealLinesPixelsAndLeavesOutItsEnd) {
  struct Case {
    POINT a, b;
  } cases[] = {
      {{2, 3}, {12, 3}}, {{12, 3}, {2, 3}}, {{4, 1}, {4, 11}},  {{1, 1}, {8, 8}},
      {{0, 0}, {9, 3}},  {{9, 3}, {0, 0}},  {{1, 10}, {4, 1}}, {{10, 2}, {1, 5}},
  };
  for (const auto& c : cases) {
    QImage img = makeImage(16, 16, RGB(255, 255, 255));
    auto dc = CreateImageDC(&img);
    dc->MoveTo(c.a.x, c.a.y);
    dc->LineTo(c.b.x, c.b.y);
    // Expected: one pixel per step along the major axis, nearest to the ideal line.
    std::set<std::pair<int, int>> expect;
    const int dx = c.b.x - c.a.x, dy = c.b.y - c.a.y;
    // The longer axis gives the number of steps. It is at least 1 because the ends of every case
    // differ, which the division by n below needs. Stopping at i < n leaves out the end point.
    const int n = std::max(std::abs(dx), std::abs(dy));
    for (int i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / n;
      expect.insert({static_cast<int>(std::lround(c.a.x + dx * t)), static_cast<int>(std::lround(c.a.y + dy * t))});
    }
    EXPECT_EQ(setPixels(img, RGB(255, 255, 255)), expect) << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y;
    // The position moves to the end point even though its pixel was not drawn; a following LineTo
    // starts there and fills it in, so chained lines don't hit their joints twice.
    EXPECT_EQ(dc->GetCurrentPosition(), CPoint(c.b.x, c.b.y));
  }
}

// Right and bottom are exclusive. Rectangle(2, 2, 8, 6) covers columns 2 to 7 and rows 2 to 5,
// with the one-pixel black outline inside that box and the white brush in columns 3 to 6 of rows 3
// and 4.
TEST(DcLines, RectangleAndEllipseExcludeRightAndBottomEdges) {
  QImage img = makeImage(20, 20, RGB(128, 128, 128));
  auto dc = CreateImageDC(&img);
  CBrush white(RGB(255, 255, 255));
  dc->SelectObject(&white);
  dc->Rectangle(2, 2, 8, 6);
  EXPECT_EQ(px(img, 2, 2), RGB(0, 0, 0));
  EXPECT_EQ(px(img, 7, 5), RGB(0, 0, 0)) << "outline ends at right - 1, bottom - 1";
  EXPECT_EQ(px(img, 8, 3), RGB(128, 128, 128));
  EXPECT_EQ(px(img, 4, 6), RGB(128, 128, 128));
  EXPECT_EQ(px(img, 4, 4), RGB(255, 255, 255));

  // Grey sets the picture apart from both the black outline and the white filling, so the extent
  // measured below takes in whatever the ellipse painted. A box of 0 to 10 has to give pixels 0 to
  // 9 both ways.
  QImage e = makeImage(20, 20, RGB(128, 128, 128));
  auto edc = CreateImageDC(&e);
  edc->Ellipse(0, 0, 10, 10);
  int minX = 99, maxX = -1, minY = 99, maxY = -1;
  for (const auto& [x, y] : setPixels(e, RGB(128, 128, 128))) {
    minX = std::min(minX, x); maxX = std::max(maxX, x);
    minY = std::min(minY, y); maxY = std::max(maxY, y);
  }
  EXPECT_EQ(minX, 0);
  EXPECT_EQ(maxX, 9);
  EXPECT_EQ(minY, 0);
  EXPECT_EQ(maxY, 9);
  EXPECT_EQ(px(e, 5, 5), RGB(255, 255, 255)) << "stock white brush fills";
}

TEST(DcLines, RectangleWithNullPenFillsOnePixelLess) {
  QImage img = makeImage(20, 20, RGB(0, 0, 0));
  auto dc = CreateImageDC(&img);
  dc->SelectStockObject(NULL_PEN);
  dc->Rectangle(2, 2, 8, 6);
  // Without a pen the last column and row, where the outline would have run, stay unpainted:
  // columns 2 to 6 by rows 2 to 4, 15 pixels in place of the 24 that the outlined rectangle
  // covers.
  EXPECT_EQ(setPixels(img, RGB(0, 0, 0)).size(), 5u * 3u);
  EXPECT_EQ(px(img, 6, 4), RGB(255, 255, 255));
  EXPECT_EQ(px(img, 7, 4), RGB(0, 0, 0));
}

// ---- geometric pens

struct PixelExpect {
  int x, y;
  bool set;
};

void expectPixels(const QImage& img, COLORREF bg, const std::vector<PixelExpect>& v, const char* what) {
  // Checks whether something was painted at a place, not which colour, so it serves for presence
  // and absence alike.
  for (const auto& e : v) EXPECT_EQ(px(img, e.x, e.y) != bg, e.set) << what << " at " << e.x << "," << e.y;
}

// A pen 10 wide reaches 5 to either side of the line, rows 15 to 24. Flat caps stop at the ends,
// columns 20 to 59; square caps go 5 further, 15 to 64. Pixel (16, 16) tells square from round: it
// lies 4 left of and 4 above the end, within the square's reach of 5 but 5.66 away from the end,
// beyond the round cap's radius.
TEST(DcGeometricPen, EndCapsFlatSquareRound) {
  struct Case {
    const char* what;
    UINT cap;
    std::vector<PixelExpect> pixels;
  } cases[] = {
      {"flat", PS_ENDCAP_FLAT, {{20, 20, true}, {19, 20, false}, {59, 20, true}, {60, 20, false}, {40, 15, true}, {40, 24, true}, {40, 25, false}, {40, 14, false}}},
      {"square", PS_ENDCAP_SQUARE, {{15, 20, true}, {14, 20, false}, {64, 20, true}, {65, 20, false}, {16, 16, true}}},
      {"round", PS_ENDCAP_ROUND, {{16, 20, true}, {14, 20, false}, {16, 16, false}, {64, 20, true}, {64, 16, false}}},
  };
  for (const auto& c : cases) {
    QImage img = makeImage(80, 40, RGB(255, 255, 255));
    auto dc = CreateImageDC(&img);
    LOGBRUSH lb{BS_SOLID, RGB(0, 0, 0), 0};
    CPen pen(PS_GEOMETRIC | c.cap, 10, &lb);
    dc->SelectObject(&pen);
    dc->MoveTo(20, 20);
    dc->LineTo(60, 20);
    expectPixels(img, RGB(255, 255, 255), c.pixels, c.what);
  }
}

// The pen reaches 6 from the corner at (60, 60), so a full miter ends at (66, 66). A bevel cuts
// along x + y = 126: (62, 62) is inside, while (64, 63) and (65, 65) are outside. A round join has
// radius 6: (64, 63) is 5 away and painted, (65, 65) is 7.07 away and not. At a right angle the
// miter is 1.41 times the width, so a limit of 10 lets it stand and 1.2 turns it into a bevel.
TEST(DcGeometricPen, JoinsMiterBevelRoundAndMiterLimit) {
  struct Case {
    const char* what;
    UINT join;
    float limit;
    std::vector<PixelExpect> pixels;
  } cases[] = {
      {"miter", PS_JOIN_MITER, 10.0f, {{65, 65, true}, {64, 63, true}}},
      {"miter over its limit becomes bevel", PS_JOIN_MITER, 1.2f, {{65, 65, false}, {64, 63, false}, {62, 62, true}}},
      {"bevel", PS_JOIN_BEVEL, 10.0f, {{65, 65, false}, {64, 63, false}, {62, 62, true}}},
      {"round", PS_JOIN_ROUND, 10.0f, {{65, 65, false}, {64, 63, true}}},
  };
  for (const auto& c : cases) {
    QImage img = makeImage(90, 90, RGB(255, 255, 255));
    auto dc = CreateImageDC(&img);
    dc->SetMiterLimit(c.limit);
    LOGBRUSH lb{BS_SOLID, RGB(0, 0, 0), 0};
    CPen pen(PS_GEOMETRIC | PS_ENDCAP_FLAT | c.join, 12, &lb);
    dc->SelectObject(&pen);
    const POINT p[] = {{20, 60}, {60, 60}, {60, 20}};
    dc->Polyline(p, 3);
    expectPixels(img, RGB(255, 255, 255), c.pixels, c.what);
  }
}

TEST(DcGeometricPen, InvalidPenDefinitionsAreRefused) {
  // Three ways to get a definition wrong: a cosmetic pen wider than one pixel, a user style
  // without its table of dashes, and a geometric pen without a brush. A refused pen stays null,
  // and selecting it answers nullptr, just as a failed selection does.
  LOGBRUSH lb{BS_SOLID, 0, 0};
  CPen a, b, c;
  EXPECT_FALSE(a.CreatePen(PS_COSMETIC | PS_SOLID, 3, &lb)) << "cosmetic pens are one pixel";
  EXPECT_FALSE(b.CreatePen(PS_GEOMETRIC | PS_USERSTYLE, 3, &lb, 0, nullptr));
  EXPECT_FALSE(c.CreatePen(PS_GEOMETRIC, 3, nullptr));
  EXPECT_TRUE(a.IsNull());
  QImage img = makeImage(8, 8, 0);
  auto dc = CreateImageDC(&img);
  EXPECT_EQ(dc->SelectObject(&a), nullptr) << "selecting an uncreated pen fails";
}

// ---- fill modes, pies, arcs

TEST(DcFill, AlternateAndWindingFillOfASelfOverlappingPolygon) {
  // The five points are joined by skipping a corner, so the outline goes around the middle twice.
  // (50, 50) has a winding number of 2: ALTERNATE leaves it open and WINDING fills it. (50, 20)
  // lies in the top arm, with a winding number of 1, and is filled in both modes; (5, 80) is
  // outside.
  const POINT star[] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
  for (int mode : {ALTERNATE, WINDING}) {
    QImage img = makeImage(100, 100, RGB(255, 255, 255));
    auto dc = CreateImageDC(&img);
    CBrush red(RGB(255, 0, 0));
    dc->SelectObject(&red);
    // Without a pen the outline can't colour the probed pixels, so they show the filling alone.
    dc->SelectStockObject(NULL_PEN);
    dc->SetPolyFillMode(mode);
    dc->Polygon(star, 5);
    EXPECT_EQ(px(img, 50, 50) == RGB(255, 0, 0), mode == WINDING) << mode;
    EXPECT_EQ(px(img, 50, 20), RGB(255, 0, 0)) << mode;
    EXPECT_EQ(px(img, 5, 80), RGB(255, 255, 255)) << mode;
  }
}

bool anyNear(const QImage& img, int x, int y, COLORREF bg) {
  // Looks at a patch of 5 by 5 pixels because the exact pixels of a curve depend on how it is
  // rounded. Places beyond the picture are skipped, so points on its border may be asked about.
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      if (img.valid(x + dx, y + dy) && px(img, x + dx, y + dy) != bg) return true;
  return false;
}

TEST(DcArcs, ArcRunsCounterClockwiseFromStartToEndRadialByDefault) {
  // Rows grow downward, so north is row 0. The circle has its centre at (50, 50) and a radius of
  // 50, which puts its diagonal points about 35 away from the centre each way, near columns and
  // rows 15 and 85. From east to north counter-clockwise is the north-east quarter; clockwise it
  // is the other three.
  struct Case {
    int direction;
    bool northEast, southWest, southEast;
  } cases[] = {{AD_COUNTERCLOCKWISE, true, false, false}, {AD_CLOCKWISE, false, true, true}};
  for (const auto& c : cases) {
    QImage img = makeImage(101, 101, RGB(255, 255, 255));
    auto dc = CreateImageDC(&img);
    dc->SetArcDirection(c.direction);
    // From the east radial to the north radial.
    dc->Arc(0, 0, 100, 100, 100, 50, 50, 0);
    EXPECT_EQ(anyNear(img, 84, 15, RGB(255, 255, 255)), c.northEast) << c.direction;
    EXPECT_EQ(anyNear(img, 15, 84, RGB(255, 255, 255)), c.southWest) << c.direction;
    EXPECT_EQ(anyNear(img, 84, 84, RGB(255, 255, 255)), c.southEast) << c.direction;
    EXPECT_EQ(dc->GetCurrentPosition(), CPoint(0, 0)) << "Arc leaves the current position";
  }
}

TEST(DcArcs, PieFillsTheWedgeOnItsSide) {
  // Swapping the two radials swaps the wedge: east to north is the quarter holding (70, 30), north
  // to east is the remaining three quarters holding (30, 70). Both wedges have the east radial as
  // a side, which is why the count of outline pixels below is the same for both.
  struct Case {
    POINT start, end;
    bool ne, sw;
  } cases[] = {{{100, 50}, {50, 0}, true, false}, {{50, 0}, {100, 50}, false, true}};
  for (const auto& c : cases) {
    QImage img = makeImage(101, 101, RGB(255, 255, 255));
    auto dc = CreateImageDC(&img);
    CBrush blue(RGB(0, 0, 255));
    dc->SelectObject(&blue);
    dc->Pie(0, 0, 100, 100, c.start.x, c.start.y, c.end.x, c.end.y);
    EXPECT_EQ(px(img, 70, 30) == RGB(0, 0, 255), c.ne);
    EXPECT_EQ(px(img, 30, 70) == RGB(0, 0, 255), c.sw);
    int outlined = 0;
    // Goes down column 75 across the radius and counts black pixels. A count of 1 means that the
    // side is neither missing nor doubled by the closing of the outline.
    for (int y = 48; y <= 51; ++y) outlined += px(img, 75, y) == RGB(0, 0, 0);
    EXPECT_EQ(outlined, 1) << "the radius along the east radial is outlined one pixel wide";
  }
}

TEST(DcArcs, EqualRadialsDrawAFullEllipse) {
  QImage img = makeImage(61, 61, RGB(255, 255, 255));
  auto dc = CreateImageDC(&img);
  // Start and end lie on the same radial, which could mean no arc or a whole turn. It means the
  // whole turn, so something must be drawn near all four extremes of the ellipse.
  dc->Arc(0, 0, 60, 60, 60, 30, 60, 30);
  for (auto [x, y] : {std::pair{30, 0}, {0, 30}, {59, 30}, {30, 59}})
    EXPECT_TRUE(anyNear(img, x, y, RGB(255, 255, 255))) << x << "," << y;
}

// ---- mapping

TEST(DcMapping, LogicalToDeviceConversions) {
  // A place maps as (logical - window origin) * viewport extent / window extent + viewport origin.
  // With the origins of the second case, x = 12 gives 12 - 10 + 100 = 102. In the third, y = 500
  // gives 500 * -100 / 1000 + 100 = 50, the negative extent turning the axis upward.
  struct Case {
    const char* what;
    std::function<void(CDC&)> setup;
    POINT logical, device;
  } cases[] = {
      {"text", [](CDC&) {}, {12, -7}, {12, -7}},
      {"text with origins", [](CDC& dc) { dc.SetViewportOrg(100, 50); dc.SetWindowOrg(10, 10); }, {12, 20}, {102, 60}},
      {"anisotropic y up",
       [](CDC& dc) {
         dc.SetMapMode(MM_ANISOTROPIC);
         dc.SetWindowExt(1000, 1000);
         dc.SetViewportExt(100, -100);
         dc.SetViewportOrg(0, 100);
       },
       {500, 500}, {50, 50}},
      {"anisotropic origin", [](CDC& dc) {
         dc.SetMapMode(MM_ANISOTROPIC);
         dc.SetWindowExt(1000, 1000);
         dc.SetViewportExt(100, -100);
         dc.SetViewportOrg(0, 100);
       }, {0, 0}, {0, 100}},
      {"isotropic keeps equal scales",
       [](CDC& dc) {
         // The extents ask for a scale of 2 across and 1 down. Isotropic mode holds both axes to
         // the smaller one, so 100 logical units land on pixel 100 in x as well, not on 200.
         dc.SetMapMode(MM_ISOTROPIC);
         dc.SetWindowExt(100, 100);
         dc.SetViewportExt(200, 100);
       },
       {100, 100}, {100, 100}},
      {"low metric at 96 dpi", [](CDC& dc) { dc.SetMapMode(MM_LOMETRIC); }, {254, 254}, {96, -96}},
      {"high english at 96 dpi", [](CDC& dc) { dc.SetMapMode(MM_HIENGLISH); }, {1000, -2000}, {96, 192}},
  };
  for (const auto& c : cases) {
    QImage img = makeImage(4, 4, 0);
    auto dc = CreateImageDC(&img);
    c.setup(*dc);
    POINT p = c.logical;
    dc->LPtoDP(&p);
    EXPECT_EQ(p.x, c.device.x) << c.what;
    EXPECT_EQ(p.y, c.device.y) << c.what;
    // The way back is exact because these points were picked to land on whole pixels. In the
    // metric case 254 tenths of a millimetre are one inch, 96 pixels at this resolution; in the
    // English case 1000 thousandths of an inch are the same 96. Both modes have y pointing up,
    // hence the changed signs.
    dc->DPtoLP(&p);
    EXPECT_EQ(p.x, c.logical.x) << c.what << " back";
    EXPECT_EQ(p.y, c.logical.y) << c.what << " back";
  }
}

// Device places round halves away from zero, on both sides of the origin
// and for either sign of the scale, and are held within +-2^30.
TEST(DcMapping, DevicePlacesRoundHalvesAwayFromZero) {
  // The origin is added before rounding, not after. In the case with viewport origin -3, logical 1
  // gives 0.5 - 3 = -2.5 and so -3; rounding 0.5 to 1 first would have given -2. In the last case
  // 2000000 * 1000 passes the limit and is held at 2^30.
  struct Case {
    int windowExt, viewportExt, viewportOrg;
    POINT logical, device;
  } cases[] = {
      {2, 1, 0, {1, 3}, {1, 2}},        // 0.5, 1.5
      {2, 1, 0, {-1, -3}, {-1, -2}},    // -0.5, -1.5
      {4, 1, 0, {-1, 1}, {0, 0}},       // -0.25, 0.25
      {4, 3, 0, {-1, 1}, {-1, 1}},      // -0.75, 0.75
      {2, -1, 0, {1, -5}, {-1, 3}},     // -0.5, 2.5
      {2, 1, -3, {1, 5}, {-3, -1}},     // -2.5, -0.5
      {3, 1, 0, {-2, 4}, {-1, 1}},      // -0.67, 1.33
      {1, 1000, 0, {2000000, -2000000}, {1 << 30, -(1 << 30)}},
  };
  for (const Case& c : cases) {
    QImage img = makeImage(4, 4, 0);
    auto dc = CreateImageDC(&img);
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowExt(c.windowExt, c.windowExt);
    dc->SetViewportExt(c.viewportExt, c.viewportExt);
    dc->SetViewportOrg(c.viewportOrg, c.viewportOrg);
    POINT p = c.logical;
    dc->LPtoDP(&p);
    EXPECT_EQ(p.x, c.device.x) << c.logical.x << " over " << c.windowExt;
    EXPECT_EQ(p.y, c.device.y) << c.logical.y << " over " << c.windowExt;
  }
  // Every place of a sweep over awkward scales agrees with the library's
  // rounding of the same quotient.
  for (int wext : {3, 7, 10, 16, 254}) {
    for (int vext : {1, -2, 5, 96}) {
      QImage img = makeImage(4, 4, 0);
      auto dc = CreateImageDC(&img);
      dc->SetMapMode(MM_ANISOTROPIC);
      dc->SetWindowExt(wext, wext);
      dc->SetViewportExt(vext, vext);
      dc->SetWindowOrg(5, 5);
      dc->SetViewportOrg(11, 11);
      for (int x = -600; x <= 600; ++x) {
        POINT p{x, -x};
        dc->LPtoDP(&p);
        // Doubles are exact enough here: a true half is represented exactly, and with divisors of
        // at most 254 other values stay far enough from a half not to be rounded onto it. For x =
        // -20, extents 10 and 5: -25 * 5 / 10 + 11 = -1.5, and llround gives -2.
        const double dx = static_cast<double>(x - 5) * vext / wext + 11;
        const double dy = static_cast<double>(-x - 5) * vext / wext + 11;
        // Assertions rather than expectations, because one wrong rule would otherwise report
        // thousands of places: 1201 positions for each of 20 pairs of extents.
        ASSERT_EQ(p.x, std::llround(dx)) << x << " " << wext << " " << vext;
        ASSERT_EQ(p.y, std::llround(dy)) << -x << " " << wext << " " << vext;
      }
    }
  }
}

TEST(DcMapping, ExtentsAreIgnoredInFixedModesAndZeroExtentsRefused) {
  QImage img = makeImage(4, 4, 0);
  auto dc = CreateImageDC(&img);
  // In the initial text mode the scale is fixed at 1 to 1, so the extents are not taken. After the
  // switch to anisotropic they are. A zero in either direction refuses the pair as a whole: the 5
  // is not stored next to the old 10.
  dc->SetWindowExt(10, 10);
  EXPECT_EQ(dc->GetWindowExt(), CSize(1, 1));
  dc->SetMapMode(MM_ANISOTROPIC);
  dc->SetWindowExt(10, 20);
  EXPECT_EQ(dc->GetWindowExt(), CSize(10, 20));
  dc->SetWindowExt(0, 5);
  EXPECT_EQ(dc->GetWindowExt(), CSize(10, 20));
}

TEST(DcMapping, DrawingGoesThroughTheMapping) {
  QImage img = makeImage(100, 100, RGB(255, 255, 255));
  auto dc = CreateImageDC(&img);
  dc->SetMapMode(MM_ANISOTROPIC);
  dc->SetWindowExt(10000, 10000);
  dc->SetViewportExt(100, -100);
  dc->SetViewportOrg(0, 100);
  CBrush green(RGB(0, 255, 0));
  dc->SelectObject(&green);
  dc->SelectStockObject(NULL_PEN);
  // One pixel is 100 logical units and y points up, so this covers columns 10 to 50 and rows 100 -
  // 90 = 10 to 100 - 50 = 50. Of the pixels probed, (20, 20) is inside, (20, 60) is below and (60,
  // 20) is to the right.
  dc->Rectangle(1000, 9000, 5000, 5000);  // document y up
  EXPECT_EQ(px(img, 20, 20), RGB(0, 255, 0));
  EXPECT_EQ(px(img, 20, 60), RGB(255, 255, 255));
  EXPECT_EQ(px(img, 60, 20), RGB(255, 255, 255));
}

// ---- blits

TEST(DcBlit, StretchBltWithSrcPaintSrcAndAndMirroring) {
  CBitmap bmp;
  ASSERT_TRUE(bmp.CreateBitmap(2, 2, 1, 32, nullptr));
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  // The bitmap has to be selected before SetPixel can reach it, since a memory context draws into
  // its selected bitmap. It is read directly through bmp afterwards, which gives the expected
  // source colours.
  ASSERT_NE(mem.SelectObject(&bmp), nullptr);
  mem.SetPixel(0, 0, RGB(0x80, 0x00, 0x01));
  mem.SetPixel(1, 0, RGB(0x00, 0x80, 0x02));
  mem.SetPixel(0, 1, RGB(0x01, 0x01, 0x80));
  mem.SetPixel(1, 1, RGB(0xFF, 0xFF, 0xFF));
  const COLORREF base = RGB(0x10, 0x20, 0x40);
  // The operation worked out on whole colours. For source pixel (0, 0), red 0x80 over the base's
  // 0x10: copy gives 0x80, OR 0x90, AND 0x00 and XOR 0x90. Green, 0x00 over 0x20, tells OR from
  // AND, and the white source pixel tells OR from XOR.
  struct Case {
    DWORD rop;
    std::function<COLORREF(COLORREF, COLORREF)> op;
  } cases[] = {
      {SRCCOPY, [](COLORREF s, COLORREF) { return s; }},
      {SRCPAINT, [](COLORREF s, COLORREF d) { return s | d; }},
      {SRCAND, [](COLORREF s, COLORREF d) { return s & d; }},
      {SRCINVERT, [](COLORREF s, COLORREF d) { return s ^ d; }},
  };
  for (const auto& c : cases) {
    QImage img = makeImage(8, 8, base);
    auto dc = CreateImageDC(&img);
    // Doubling the size makes each source pixel a block of 2 by 2, so destination pixel (x, y)
    // comes from source (x / 2, y / 2). Pixel (4, 4), just past the corner, has to keep the base
    // colour.
    ASSERT_TRUE(dc->StretchBlt(0, 0, 4, 4, &mem, 0, 0, 2, 2, c.rop));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(px(img, x, y), c.op(bmp.GetPixel(x / 2, y / 2), base)) << c.rop << " at " << x << "," << y;
    EXPECT_EQ(px(img, 4, 4), base);
  }
  // Negative destination width mirrors.
  QImage img = makeImage(4, 2, base);
  auto dc = CreateImageDC(&img);
  // The destination starts at column 4 and runs left to column 0, so columns 0 and 1 show the
  // right source column and columns 2 and 3 the left one.
  dc->StretchBlt(4, 0, -4, 2, &mem, 0, 0, 2, 2, SRCCOPY);
  EXPECT_EQ(px(img, 0, 0), bmp.GetPixel(1, 0));
  EXPECT_EQ(px(img, 3, 0), bmp.GetPixel(0, 0));
}

TEST(DcBlit, BitBltFromMemoryContextOntoSurfaceAndBlackness) {
  CBitmap bmp;
  ASSERT_TRUE(bmp.CreateBitmap(3, 3, 1, 32, nullptr));
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  mem.SelectObject(&bmp);
  RECT all{0, 0, 3, 3};
  mem.FillSolidRect(&all, RGB(1, 2, 3));
  QImage img = makeImage(10, 10, RGB(255, 255, 255));
  auto dc = CreateImageDC(&img);
  // Three pixels from (5, 5) cover columns and rows 5 to 7, so (8, 8) is the first one outside
  // along the diagonal. PatBlt with BLACKNESS, further down, needs neither a source nor a
  // particular brush.
  ASSERT_TRUE(dc->BitBlt(5, 5, 3, 3, &mem, 0, 0, SRCCOPY));
  EXPECT_EQ(px(img, 5, 5), RGB(1, 2, 3));
  EXPECT_EQ(px(img, 7, 7), RGB(1, 2, 3));
  EXPECT_EQ(px(img, 8, 8), RGB(255, 255, 255));
  dc->PatBlt(0, 0, 2, 2, BLACKNESS);
  EXPECT_EQ(px(img, 1, 1), RGB(0, 0, 0));
  EXPECT_EQ(px(img, 2, 2), RGB(255, 255, 255));
}

TEST(DcBlit, LoadBitmapFindsRegisteredPicturesOnly) {
  CBitmap missing;
  EXPECT_FALSE(missing.LoadBitmap(424242));
}

// ---- clipping, paths, state

TEST(DcClip, ClipRectangleLimitsDrawingAndClipBoxReportsIt) {
  QImage img = makeImage(20, 20, RGB(255, 255, 255));
  auto dc = CreateImageDC(&img);
  RECT box;
  EXPECT_EQ(dc->GetClipBox(&box), SIMPLEREGION);
  EXPECT_EQ(CRect(box), CRect(0, 0, 20, 20));
  dc->IntersectClipRect(5, 5, 10, 10);
  EXPECT_EQ(dc->GetClipBox(&box), SIMPLEREGION);
  EXPECT_EQ(CRect(box), CRect(5, 5, 10, 10));
  RECT all{0, 0, 20, 20};
  dc->FillSolidRect(&all, RGB(0, 0, 0));
  EXPECT_EQ(px(img, 5, 5), RGB(0, 0, 0));
  EXPECT_EQ(px(img, 9, 9), RGB(0, 0, 0));
  EXPECT_EQ(px(img, 10, 9), RGB(255, 255, 255));
  EXPECT_EQ(px(img, 4, 5), RGB(255, 255, 255));
  // Clips add up by intersection, so the area can shrink but not grow this way. The second
  // rectangle doesn't meet the first: nothing is left, and even (6, 6), visible a moment ago, is
  // now hidden.
  dc->IntersectClipRect(15, 15, 18, 18);
  EXPECT_EQ(dc->GetClipBox(&box), NULLREGION);
  EXPECT_FALSE(dc->PtVisible(6, 6));
}

TEST(DcClip, ContextWithoutSurfaceReportsNullRegion) {
  CDC dc;
  // Starts with values in it to show that the call writes an empty rectangle rather than leaving
  // the caller's numbers standing. LineTo likewise still moves the current position when there is
  // nothing to draw on.
  RECT box{1, 2, 3, 4};
  EXPECT_EQ(dc.GetClipBox(&box), NULLREGION);
  EXPECT_TRUE(CRect(box).IsRectNull());
  EXPECT_FALSE(dc.HasSurface());
  EXPECT_TRUE(dc.LineTo(5, 5)) << "drawing without a surface is harmless";
  EXPECT_EQ(dc.GetCurrentPosition(), CPoint(5, 5));
}

TEST(DcPath, PathBracketFillStrokeAndClip) {
  QImage img = makeImage(40, 40, RGB(255, 255, 255));
  auto dc = CreateImageDC(&img);
  CBrush red(RGB(255, 0, 0));
  dc->SelectObject(&red);
  dc->BeginPath();
  dc->MoveTo(5, 5);
  dc->LineTo(35, 5);
  dc->LineTo(20, 35);
  dc->CloseFigure();
  dc->EndPath();
  EXPECT_EQ(countDiff(img, makeImage(40, 40, RGB(255, 255, 255))), 0) << "nothing drawn inside a path bracket";
  ASSERT_TRUE(dc->StrokeAndFillPath());
  EXPECT_EQ(px(img, 20, 15), RGB(255, 0, 0));
  EXPECT_EQ(px(img, 20, 5), RGB(0, 0, 0));
  EXPECT_EQ(px(img, 5, 30), RGB(255, 255, 255));
  // Stroking and filling uses the path up. A caller wanting to fill and stroke in two calls has to
  // build the path twice, as the ellipse comparison further down does.
  EXPECT_FALSE(dc->StrokePath()) << "the path is used up";

  QImage clip = makeImage(40, 40, RGB(255, 255, 255));
  auto cdc = CreateImageDC(&clip);
  cdc->BeginPath();
  cdc->Ellipse(0, 0, 40, 40);
  cdc->EndPath();
  // The path becomes part of the clip, so the rectangle filled afterwards comes out as a disc. (1,
  // 1) is about 27 pixels from the centre (20, 20), beyond the radius of 20.
  ASSERT_TRUE(cdc->SelectClipPath(RGN_AND));
  RECT all{0, 0, 40, 40};
  cdc->FillSolidRect(&all, RGB(0, 0, 255));
  EXPECT_EQ(px(clip, 20, 20), RGB(0, 0, 255));
  EXPECT_EQ(px(clip, 1, 1), RGB(255, 255, 255));
}

TEST(DcState, SelectObjectAnswersPreviousAndSaveRestoreRoundTrips) {
  CDC dc;
  CPen red(PS_SOLID, 1, RGB(255, 0, 0));
  CPen* stock = dc.SelectObject(&red);
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(stock->GetInfo().color, RGB(0, 0, 0)) << "initial pen is the black stock pen";
  CPen blue(PS_DASH, 1, RGB(0, 0, 255));
  EXPECT_EQ(dc.SelectObject(&blue), &red);
  // Everything changed from here on (pen, raster operation, mapping mode) has to come back with
  // RestoreDC. Restoring also drops the saved level, so asking for level 1 again fails.
  const int level = dc.SaveDC();
  dc.SelectObject(&red);
  dc.SetROP2(R2_NOTXORPEN);
  dc.SetMapMode(MM_LOMETRIC);
  dc.IntersectClipRect(0, 0, 5, 5);
  EXPECT_TRUE(dc.RestoreDC(level));
  EXPECT_EQ(dc.GetCurrentPen(), &blue);
  EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
  EXPECT_EQ(dc.GetMapMode(), MM_TEXT);
  EXPECT_FALSE(dc.RestoreDC(1)) << "already restored";
  // SetROP2 answers the earlier mode, or 0 for a value it doesn't know. In that case the mode
  // stays as it was, which the next line confirms.
  EXPECT_EQ(dc.SetROP2(99), 0);
  EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
}

TEST(DcState, DeletingASelectedPenKeepsTheContextWorking) {
  QImage img = makeImage(10, 10, RGB(255, 255, 255));
  auto dc = CreateImageDC(&img);
  CPen* old = nullptr;
  {
    CPen temp(PS_SOLID, 1, RGB(0, 255, 0));
    old = dc->SelectObject(&temp);
  }  // the wrapper is gone while selected
  // The pen's wrapper no longer exists here, yet the line must still be green: the context can't
  // depend on the wrapper's storage for the pen it draws with.
  dc->MoveTo(0, 3);
  dc->LineTo(9, 3);
  EXPECT_EQ(px(img, 4, 3), RGB(0, 255, 0));
  CPen* current = dc->SelectObject(old);
  ASSERT_NE(current, nullptr) << "a stand-in wrapper describes the orphaned pen";
  EXPECT_EQ(current->GetInfo().color, RGB(0, 255, 0));
}

TEST(DcMisc, SetPixelPolyDrawAndDeviceCaps) {
  QImage img = makeImage(30, 30, RGB(255, 255, 255));
  CSurface surface;
  SetSurfaceImage(surface, &img);
  // Declared before the context so that it is destroyed after it. The handler holds a reference to
  // this list, and a report made while the context closes would still find it.
  std::vector<CRect> dirty;
  surface.SetInvalidateHandler([&](const CRect& r) { dirty.push_back(r); });
  CClientDC dc(&surface);
  EXPECT_EQ(dc.SetPixel(3, 4, RGB(9, 8, 7)), RGB(9, 8, 7));
  EXPECT_EQ(dc.GetPixel(3, 4), RGB(9, 8, 7));
  EXPECT_EQ(dc.SetPixel(-1, 4, 0), CLR_INVALID);
  ASSERT_FALSE(dirty.empty());
  // The refused pixel at (-1, 4) added no report after this one. A single pixel is reported as a
  // half-open rectangle, one wider and one higher than its corner.
  EXPECT_EQ(dirty.back(), CRect(3, 4, 4, 5));
  const POINT p[] = {{10, 10}, {20, 10}, {20, 20}, {25, 25}, {28, 28}, {29, 29}};
  // One type for each point. The close flag on the third point adds the side from (20, 20) back to
  // (10, 10), which passes through (15, 15). Curve points come in threes, two controls and an end,
  // so the lone one in the table named bad makes the whole call fail.
  const BYTE k[] = {PT_MOVETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO};
  EXPECT_TRUE(dc.PolyDraw(p, k, 6));
  EXPECT_EQ(px(img, 15, 10), RGB(0, 0, 0));
  EXPECT_EQ(px(img, 15, 15), RGB(0, 0, 0)) << "closing segment back to the start";
  const BYTE bad[] = {PT_MOVETO, PT_BEZIERTO};
  EXPECT_FALSE(dc.PolyDraw(p, bad, 2));
  EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 30);
  EXPECT_EQ(dc.GetDeviceCaps(VERTRES), 30);
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 96);
  EXPECT_EQ(dc.GetDeviceCaps(PLANES) * dc.GetDeviceCaps(BITSPIXEL), 32);
  EXPECT_EQ(dc.GetDeviceCaps(PHYSICALWIDTH), 0) << "displays have no paper";
  EXPECT_FALSE(dc.IsPrinting());
}

TEST(DcText, TextOutHonoursAlignmentColourAndBackgroundMode) {
  QImage img = makeImage(200, 60, RGB(255, 255, 255));
  auto dc = CreateImageDC(&img);
  LOGFONTA lf{};
  // A negative height asks for the height of the characters themselves, a positive one for that of
  // the line cell.
  lf.lfHeight = -24;
  lf.lfWeight = FW_BOLD;
  std::strcpy(lf.lfFaceName, "DejaVu Sans");
  CFont font;
  ASSERT_TRUE(font.CreateFontIndirect(&lf));
  dc->SelectObject(&font);
  const CSize ext = dc->GetTextExtent("WWW");
  EXPECT_GT(ext.cx, 20);
  EXPECT_GT(ext.cy, 20);
  EXPECT_GT(dc->GetTextExtent("WWWWWW").cx, ext.cx);
  dc->SetTextColor(RGB(255, 0, 0));
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextAlign(TA_CENTER | TA_BASELINE);
  dc->TextOut(100, 40, "WWW");
  int minX = 999, maxX = -1, maxY = -1;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x)
      if (px(img, x, y) != RGB(255, 255, 255)) {
        // The exact text colour is asked for, with nothing in between, so glyph edges may not be
        // blended with the background.
        EXPECT_EQ(px(img, x, y), RGB(255, 0, 0));
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
      }
  ASSERT_GE(maxX, 0) << "text drew nothing";
  EXPECT_NEAR((minX + maxX) / 2.0, 100.0, 3.0) << "centred on the reference point";
  EXPECT_LE(maxY, 40) << "W has no descender below the baseline";

  QImage opaque = makeImage(200, 60, RGB(255, 255, 255));
  auto odc = CreateImageDC(&opaque);
  odc->SelectObject(&font);
  odc->SetBkColor(RGB(0, 255, 0));
  odc->TextOut(10, 10, "WWW");
  // A pixel just inside the left edge of the text box may fall on a glyph or beside it, so either
  // text black or background green is right; the white of the picture would mean that the box was
  // not painted.
  EXPECT_EQ(px(opaque, 11, 11 + ext.cy / 2) == RGB(0, 255, 0) || px(opaque, 11, 11 + ext.cy / 2) == RGB(0, 0, 0), true);
  int green = 0;
  for (int y = 10; y < 10 + ext.cy; ++y)
    for (int x = 10; x < 10 + ext.cx; ++x) green += px(opaque, x, y) == RGB(0, 255, 0);
  EXPECT_GT(green, ext.cx * ext.cy / 3) << "opaque mode paints the text box";
}

TEST(DcText, DrawTextMeasuresAndCentres) {
  CDC dc;
  RECT r{0, 0, 0, 0};
  // DT_CALCRECT measures without drawing, so no surface is needed. The height returned covers both
  // lines, and the rectangle grows to the wider one. Further down, the doubled ampersand has to
  // measure the same as a single one taken literally with DT_NOPREFIX.
  const int h = dc.DrawText("one\ntwo lines", -1, &r, DT_CALCRECT);
  TEXTMETRIC tm;
  dc.GetTextMetrics(&tm);
  EXPECT_EQ(h, 2 * tm.tmHeight);
  EXPECT_EQ(r.bottom, h);
  EXPECT_EQ(r.right, dc.GetTextExtent("two lines").cx);
  RECT one{0, 0, 0, 0};
  dc.DrawText("a&&b", -1, &one, DT_CALCRECT | DT_SINGLELINE);
  RECT plain{0, 0, 0, 0};
  dc.DrawText("a&b", -1, &plain, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(one.right, plain.right) << "&& shows one ampersand";
}

TEST(DcPrinter, PdfPrinterContextReportsPaperAndWritesAFile) {
  const std::filesystem::path out = std::filesystem::path(PAVRINO_TEST_OUTPUT) / "gfx_printer.pdf";
  std::filesystem::create_directories(out.parent_path());
  // A file left by an earlier run would satisfy the checks at the end even if nothing were written
  // now.
  std::filesystem::remove(out);
  CPrinterDC dc;
  PrinterSetup setup;
  setup.pdfFile = out.string();
  setup.dpi = 300;
  setup.marginMm = 5;
  ASSERT_TRUE(dc.Create(setup));
  EXPECT_TRUE(dc.IsPrinting());
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 300);
  EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
  // No paper size is set, so the default of 210 x 297 mm applies. At 300 dots per inch 210 mm are
  // 2480 dots, the margin of 5 mm is 59, and the printable width of 200 mm is 2362. The allowance
  // of 2 dots leaves room for rounding.
  EXPECT_NEAR(dc.GetDeviceCaps(PHYSICALWIDTH), 210.0 / 25.4 * 300, 2);
  EXPECT_NEAR(dc.GetDeviceCaps(PHYSICALHEIGHT), 297.0 / 25.4 * 300, 2);
  EXPECT_NEAR(dc.GetDeviceCaps(PHYSICALOFFSETX), 5.0 / 25.4 * 300, 2);
  EXPECT_NEAR(dc.GetDeviceCaps(HORZRES), 200.0 / 25.4 * 300, 2);
  ASSERT_EQ(dc.StartDoc("test"), 1);
  ASSERT_EQ(dc.StartPage(), 1);
  CBrush b(RGB(255, 0, 0));
  dc.SelectObject(&b);
  dc.Rectangle(100, 100, 900, 600);
  dc.Ellipse(100, 700, 900, 1200);
  dc.TextOut(100, 1300, "Pavrino");
  EXPECT_EQ(dc.EndPage(), 1);
  ASSERT_EQ(dc.StartPage(), 1);
  dc.MoveTo(0, 0);
  dc.LineTo(500, 500);
  // The second page is still open here: EndDoc has to finish it by itself and still report
  // success.
  EXPECT_EQ(dc.EndDoc(), 1);
  std::ifstream f(out, std::ios::binary);
  ASSERT_TRUE(f.good());
  std::string head(5, '\0');
  f.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
  EXPECT_GT(std::filesystem::file_size(out), 500u);
}

TEST(DcPrinter, BadSetupIsRefused) {
  CPrinterDC dc;
  PrinterSetup setup;
  setup.dpi = 0;
  EXPECT_FALSE(dc.Create(setup));
  EXPECT_EQ(dc.StartDoc("x"), -1);
}

}  // namespace

namespace {

TEST(DcLimits, HugeCoordinatesDrawOnlyTheVisiblePartQuickly) {
  QImage img = makeImage(50, 50, RGB(255, 255, 255));
  auto dc = CreateImageDC(&img);
  dc->SetROP2(R2_NOTXORPEN);
  dc->MoveTo(-1000000000, 10);
  dc->LineTo(1000000000, 10);
  // The black pen under NOTXOR turns white into black, and a second hit would turn it white again.
  // So this row checks that the line, two billion pixels long, is cut to the surface without gaps
  // or repeated pixels.
  for (int x = 0; x < 50; ++x) ASSERT_EQ(px(img, x, 10), RGB(0, 0, 0)) << x;
  // A steep line far longer than the surface gives the same visible pixels
  // as the walk of the whole line would.
  QImage a = makeImage(50, 50, RGB(255, 255, 255));
  auto adc = CreateImageDC(&a);
  adc->MoveTo(-3000, -7000);
  adc->LineTo(3011, 7017);
  int shown = 0;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x)
      if (px(a, x, y) != RGB(255, 255, 255)) {
        ++shown;
        // Ideal y-major line: x = -3000 + (y + 7000) * 6011 / 14017, rounded.
        const double ideal = -3000 + (y + 7000) * 6011.0 / 14017.0;
        // The rounded column may be off by half a pixel at most; the tiny extra absorbs the error
        // of the division. In row 0 the ideal column is 1.85 and in row 49 it is 22.87, so the
        // line stays on the picture in each of its 50 rows, which is where the count below comes
        // from.
        EXPECT_LE(std::abs(x - ideal), 0.5 + 1e-9) << x << "," << y;
      }
  EXPECT_EQ(shown, 50) << "one pixel per row";
  CBrush b(RGB(0, 0, 255));
  dc->SetROP2(R2_COPYPEN);
  dc->SelectObject(&b);
  // Corners this far apart overflow 32 bits as soon as two differences are multiplied. The yellow
  // ellipse that follows paints over the blue left here, so each of the two shapes has to do its
  // own filling.
  const POINT huge[] = {{-900000000, -900000000}, {900000000, -900000000}, {0, 900000000}};
  dc->Polygon(huge, 3);
  EXPECT_EQ(px(img, 25, 30), RGB(0, 0, 255));
  CBrush yellow(RGB(255, 255, 0));
  dc->SelectObject(&yellow);
  dc->Ellipse(-800000000, -800000000, 800000000, 800000000);
  EXPECT_EQ(px(img, 25, 30), RGB(255, 255, 0));
}

// Filled shapes spanning the whole device range (corners clamped to the
// limits on both sides, a width of 2^31) fill what they cover; their sizes
// are reckoned without overflow.
TEST(DcLimits, FilledShapesAcrossTheWholeDeviceRangeFillTheSurface) {
  struct Case {
    const char* what;
    void (*draw)(CDC& dc);
  } cases[] = {
      {"rectangle", [](CDC& dc) { dc.Rectangle(-2000000000, -2000000000, 2000000000, 2000000000); }},
      {"rectangle, no pen",
       [](CDC& dc) {
         dc.SelectStockObject(NULL_PEN);
         dc.Rectangle(-2000000000, -2000000000, 2000000000, 2000000000);
       }},
      {"ellipse", [](CDC& dc) { dc.Ellipse(-2000000000, -2000000000, 2000000000, 2000000000); }},
      {"rounded rectangle", [](CDC& dc) { dc.RoundRect(-2000000000, -2000000000, 2000000000, 2000000000, 40, 40); }},
  };
  for (const Case& c : cases) {
    QImage img = makeImage(50, 60, RGB(255, 255, 255));
    auto dc = CreateImageDC(&img);
    CBrush brush(RGB(0, 0, 255));
    dc->SelectObject(&brush);
    // Each case gets a context of its own, so the null pen selected by one of them doesn't reach
    // the next.
    c.draw(*dc);
    EXPECT_EQ(px(img, 25, 30), RGB(0, 0, 255)) << c.what;
    EXPECT_EQ(px(img, 0, 0), RGB(0, 0, 255)) << c.what;
  }
}

TEST(DcLimits, DashedPatternContinuesAcrossClippedSegments) {
  // The visible part of a dashed line is the same whether or not the line
  // starts far outside the surface.
  QImage a = makeImage(60, 5, RGB(255, 255, 255));
  CPen dash(PS_DASH, 1, RGB(0, 0, 0));
  auto da = CreateImageDC(&a);
  da->SelectObject(&dash);
  da->SetBkMode(TRANSPARENT);
  da->MoveTo(-240, 2);
  da->LineTo(60, 2);
  QImage wide = makeImage(400, 5, RGB(255, 255, 255));
  auto dw = CreateImageDC(&wide);
  dw->SelectObject(&dash);
  dw->SetBkMode(TRANSPARENT);
  dw->MoveTo(0, 2);
  dw->LineTo(300, 2);
  int dark = 0;
  for (int x = 0; x < 60; ++x) {
    // Column x of the short picture is 240 + x pixels along its line, and the wide picture's line
    // starts at 0, so the same stretch of the pattern sits at x + 240 there. The dark count
    // afterwards rules out an empty line and a solid one, both of which would match trivially.
    EXPECT_EQ(px(a, x, 2), px(wide, x + 240, 2)) << x;
    dark += px(a, x, 2) == RGB(0, 0, 0);
  }
  EXPECT_GT(dark, 30);
  EXPECT_LT(dark, 60);
}

}  // namespace

namespace {

TEST(DcMisc, DisplayContextAndPalettes) {
  CDC screen;
  ASSERT_TRUE(screen.CreateDisplayDC());
  EXPECT_GT(screen.GetDeviceCaps(HORZRES), 0);
  EXPECT_GT(screen.GetDeviceCaps(LOGPIXELSX), 0);
  EXPECT_FALSE(screen.HasSurface());
  EXPECT_GT(screen.GetTextExtent("measure").cx, 0);
  CPalette pal;
  EXPECT_FALSE(pal.CreatePalette({}));
  ASSERT_TRUE(pal.CreatePalette({{0, 0, 0, 0}, {250, 10, 10, 0}, {255, 255, 255, 0}}));
  // Nearest by the distance between colours: (200, 0, 40) is far closer to the red entry than to
  // black. Asking for 5 entries from index 1 gives 2, as the table of three has no more to give.
  EXPECT_EQ(pal.GetNearestPaletteIndex(RGB(200, 0, 40)), 1u);
  EXPECT_EQ(pal.GetNearestPaletteIndex(RGB(230, 230, 230)), 2u);
  PALETTEENTRY out[5];
  EXPECT_EQ(pal.GetPaletteEntries(1, 5, out), 2u);
  EXPECT_EQ(out[0].peRed, 250);
  EXPECT_EQ(screen.SelectPalette(&pal, FALSE), nullptr);
  // Selecting nullptr answers the palette chosen before and takes it out again, so the context
  // doesn't hold it when pal is destroyed first.
  EXPECT_EQ(screen.SelectPalette(nullptr, FALSE), &pal);
}

}  // namespace

namespace {

TEST(DcMisc, MonochromeMemoryBitmapKeepsBlackAndWhite) {
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  CBitmap mono;
  ASSERT_TRUE(mono.CreateBitmap(8, 4, 1, 1, nullptr));
  mem.SelectObject(&mono);
  EXPECT_EQ(mem.GetDeviceCaps(BITSPIXEL), 1);
  const RECT left{0, 0, 4, 4}, right{4, 0, 8, 4};
  // A bitmap of one bit per pixel can't keep these colours. The light one has to read back as
  // white and the dark one as black.
  mem.FillSolidRect(&left, RGB(230, 230, 120));
  mem.FillSolidRect(&right, RGB(90, 20, 200));
  EXPECT_EQ(mem.GetPixel(1, 1), RGB(255, 255, 255));
  EXPECT_EQ(mem.GetPixel(6, 1), RGB(0, 0, 0));
}

TEST(DcText, EscapementTurnsTheText) {
  LOGFONTA lf{};
  lf.lfHeight = -20;
  std::strcpy(lf.lfFaceName, "DejaVu Sans");
  struct Case { LONG escapement; bool tall; } cases[] = {{0, false}, {900, true}};
  for (const auto& c : cases) {
    // Escapement is in tenths of a degree, counter-clockwise, so 900 is a quarter turn. Level text
    // is wider than it is high and turned text the other way round, which the comparison of the
    // two extents picks up without knowing the exact glyphs.
    lf.lfEscapement = c.escapement;
    CFont font;
    font.CreateFontIndirect(&lf);
    QImage img = makeImage(160, 160, RGB(255, 255, 255));
    auto dc = CreateImageDC(&img);
    dc->SelectObject(&font);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextAlign(TA_BASELINE);
    dc->TextOut(80, 80, "HHHHHH");
    int l = 999, r = -1, t = 999, b = -1;
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 160; ++x)
        if (px(img, x, y) != RGB(255, 255, 255)) {
          l = std::min(l, x); r = std::max(r, x); t = std::min(t, y); b = std::max(b, y);
        }
    ASSERT_GE(r, 0);
    EXPECT_EQ(b - t > r - l, c.tall) << c.escapement;
    if (c.tall) {
      EXPECT_LE(b, 81) << "counter-clockwise: the text runs upward from the reference point";
    }
  }
}

}  // namespace

namespace {

TEST(DcBrush, HatchFollowsTheBrushOriginAndBackgroundMode) {
  struct Case { int orgX; int bkMode; } cases[] = {{0, OPAQUE}, {3, OPAQUE}, {0, TRANSPARENT}};
  for (const auto& c : cases) {
    QImage img = makeImage(16, 16, RGB(9, 9, 9));
    auto dc = CreateImageDC(&img);
    CBrush hatch(HS_VERTICAL, RGB(255, 0, 0));
    dc->SelectObject(&hatch);
    dc->SelectStockObject(NULL_PEN);
    dc->SetBrushOrg(c.orgX, 0);
    dc->SetBkMode(c.bkMode);
    dc->SetBkColor(RGB(0, 255, 0));
    const RECT r{0, 0, 16, 16};
    dc->FillRect(&r, &hatch);
    for (int x = 0; x < 16; ++x) {
      // The pattern repeats every 8 pixels from the brush origin: with origin 3 the lines stand in
      // columns 3 and 11, with origin 0 in columns 0 and 8. The gaps take the background colour in
      // opaque mode and keep the picture in transparent mode.
      const bool line = ((x - c.orgX) % 8 + 8) % 8 == 0;
      const COLORREF expect = line ? RGB(255, 0, 0) : (c.bkMode == OPAQUE ? RGB(0, 255, 0) : RGB(9, 9, 9));
      EXPECT_EQ(px(img, x, 5), expect) << "org " << c.orgX << " mode " << c.bkMode << " x " << x;
    }
  }
}

TEST(DcBlit, StretchModeChoosesBetweenPickingAndAveraging) {
  // A 4 x 4 checkerboard of black and white shrunk to 2 x 2.
  CBitmap bmp;
  ASSERT_TRUE(bmp.CreateBitmap(4, 4, 1, 32, nullptr));
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  mem.SelectObject(&bmp);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) mem.SetPixel(x, y, (x + y) % 2 ? RGB(255, 255, 255) : RGB(0, 0, 0));
  for (int mode : {COLORONCOLOR, HALFTONE}) {
    QImage img = makeImage(2, 2, RGB(1, 2, 3));
    auto dc = CreateImageDC(&img);
    dc->SetStretchBltMode(mode);
    ASSERT_TRUE(dc->StretchBlt(0, 0, 2, 2, &mem, 0, 0, 4, 4, SRCCOPY));
    const COLORREF c = px(img, 0, 0);
    // Each destination pixel stands for a block of two black and two white source pixels. Picking
    // one of them gives pure black or pure white; averaging gives a grey near 128, with a wide
    // allowance because the weights of the filter aren't fixed here.
    if (mode == COLORONCOLOR) {
      EXPECT_TRUE(c == RGB(0, 0, 0) || c == RGB(255, 255, 255)) << std::hex << c;
    } else {
      EXPECT_NEAR(GetRValue(c), 128, 30) << "averaged";
    }
  }
}

}  // namespace

namespace {

TEST(DcPath, TextInsideAPathBracketBecomesOutlines) {
  QImage img = makeImage(120, 40, RGB(255, 255, 255));
  auto dc = CreateImageDC(&img);
  LOGFONTA lf{};
  lf.lfHeight = -30;
  lf.lfWeight = FW_BOLD;
  std::strcpy(lf.lfFaceName, "DejaVu Sans");
  CFont font;
  font.CreateFontIndirect(&lf);
  dc->SelectObject(&font);
  dc->BeginPath();
  dc->TextOut(5, 2, "IOI");
  dc->EndPath();
  // Inside the bracket the text adds its outlines to the path and leaves the picture alone. The
  // blue counted further down can come only from FillPath, as there is no pen.
  EXPECT_EQ(countDiff(img, makeImage(120, 40, RGB(255, 255, 255))), 0);
  CBrush blue(RGB(0, 0, 255));
  dc->SelectObject(&blue);
  dc->SelectStockObject(NULL_PEN);
  ASSERT_TRUE(dc->FillPath());
  int filled = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) filled += px(img, x, y) == RGB(0, 0, 255);
  EXPECT_GT(filled, 100);
  EXPECT_EQ(px(img, 5, 38), RGB(255, 255, 255));
}

}  // namespace

namespace {

TEST(DcMisc, FocusRectRegionsAndRoundRect) {
  QImage img = noiseImage(30, 30);
  const QImage before = img.copy();
  auto dc = CreateImageDC(&img);
  const RECT r{3, 4, 20, 15};
  // The frame of this rectangle, 17 by 11, has 52 pixels; with every other one inverted about 26
  // change, well within the limits below. Inverting also makes the second drawing remove the
  // first.
  dc->DrawFocusRect(&r);
  const int changed = countDiff(img, before);
  EXPECT_GT(changed, 15);
  EXPECT_LT(changed, 40) << "every other pixel of the frame";
  EXPECT_EQ(img.pixel(10, 10), before.pixel(10, 10)) << "inside untouched";
  dc->DrawFocusRect(&r);
  EXPECT_EQ(countDiff(img, before), 0) << "a second drawing removes it";

  CRgn rgn;
  const POINT tri[] = {{0, 0}, {29, 0}, {0, 29}};
  rgn.CreatePolygonRgn(tri, 3, ALTERNATE);
  CBrush red(RGB(255, 0, 0));
  ASSERT_TRUE(dc->FillRgn(&rgn, &red));
  EXPECT_EQ(px(img, 3, 3), RGB(255, 0, 0));
  EXPECT_EQ(img.pixel(25, 25), before.pixel(25, 25));
  // Inverting works on what is there: the red laid down just before becomes cyan. (25, 25) lies
  // beyond the triangle's slanted side, where x + y is about 29, and must keep its noise.
  ASSERT_TRUE(dc->InvertRgn(&rgn));
  EXPECT_EQ(px(img, 3, 3), RGB(0, 255, 255));

  QImage rr = makeImage(40, 40, RGB(255, 255, 255));
  auto rdc = CreateImageDC(&rr);
  rdc->RoundRect(0, 0, 40, 40, 20, 20);
  EXPECT_EQ(px(rr, 0, 20), RGB(0, 0, 0)) << "straight side";
  EXPECT_EQ(px(rr, 1, 1), RGB(255, 255, 255)) << "rounded corner left open";
  EXPECT_EQ(px(rr, 0, 0), RGB(255, 255, 255));
}

TEST(DcMapping, ScaleExtents) {
  CDC dc;
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExt(100, 200);
  dc.SetViewportExt(50, 50);
  dc.ScaleViewportExt(3, 1, 1, 2);
  EXPECT_EQ(dc.GetViewportExt(), CSize(150, 25));
  // The viewport above became 50 * 3 / 1 = 150 by 50 * 1 / 2 = 25. Here one zero denominator
  // refuses the call as a whole, so the height isn't touched either.
  dc.ScaleWindowExt(1, 0, 1, 1);
  EXPECT_EQ(dc.GetWindowExt(), CSize(100, 200)) << "zero denominators are refused";
}

// Small ellipses drawn by the thousand (the ends of open paths, markers)
// must come out exactly as the same ellipse traced through a path, wherever
// they stand: one-pixel pens solid and dashed, with and without a brush,
// copied and inverted, at every size up to beyond the ones kept.
TEST(DcEllipse, SmallEllipsesMatchTheirTracedOutlineEverywhere) {
  struct Case {
    const char* what;
    int penStyle;
    bool brush;
    int rop;
    int bkMode;
    // 0: no clip; 1: one rectangle (as a window repaints its damaged
    // area); 2: the rectangle with a hole in it.
    int clip = 0;
  };
  const Case cases[] = {
      {"solid pen, no brush, copy", PS_SOLID, false, R2_COPYPEN, TRANSPARENT},
      {"solid pen, no brush, not-xor", PS_SOLID, false, R2_NOTXORPEN, TRANSPARENT},
      {"dotted pen with gaps, no brush", PS_DOT, false, R2_COPYPEN, OPAQUE},
      {"dashed pen, no brush, xor", PS_DASH, false, R2_XORPEN, TRANSPARENT},
      {"solid pen and a brush, copy", PS_SOLID, true, R2_COPYPEN, TRANSPARENT},
      {"solid pen, no brush, copy, clipped to a rectangle", PS_SOLID, false, R2_COPYPEN, TRANSPARENT, 1},
      {"dotted pen with gaps, clipped to a rectangle", PS_DOT, false, R2_COPYPEN, OPAQUE, 1},
      {"solid pen, no brush, not-xor, clipped to a rectangle", PS_SOLID, false, R2_NOTXORPEN, TRANSPARENT, 1},
      {"solid pen and a brush, clipped to a rectangle", PS_SOLID, true, R2_COPYPEN, TRANSPARENT, 1},
      {"solid pen, no brush, copy, clipped around a hole", PS_SOLID, false, R2_COPYPEN, TRANSPARENT, 2},
  };
  // A fixed seed repeats the same places from run to run with a given standard library, so a
  // failure can be looked at again.
  std::mt19937 rng(29);
  struct Placed {
    int x, y, w, h;
  };
  // On a window-sized picture: every size from 1 to 70 at random places,
  // some of them across the edges; on a long strip: places far to the right.
  std::vector<Placed> window, strip;
  std::uniform_int_distribution<int> wx(-40, 1960), wy(-40, 1120), far(0, 39990), sy(-20, 20);
  for (int w = 1; w <= 70; ++w)
    for (int k = 0; k < 40; ++k) {
      // Every third ellipse is a circle, the rest have a random height from 1 to 70, giving 40
      // shapes for each width.
      const int h = k % 3 == 0 ? w : 1 + static_cast<int>(rng() % 70);
      window.push_back({wx(rng), wy(rng), w, h});
      strip.push_back({far(rng), sy(rng), w, h});
    }
  for (const Case& c : cases) {
    for (const auto& [places, width, height] :
         {std::tuple{&window, 1920, 1080}, std::tuple{&strip, 40000, 24}}) {
      QImage drawn = noiseImage(width, height, 3);
      QImage traced = drawn;
      auto dcA = CreateImageDC(&drawn);
      auto dcB = CreateImageDC(&traced);
      CPen pen(c.penStyle, 1, RGB(200, 0, 0));
      CBrush brush(RGB(0, 90, 200));
      for (CDC* dc : {dcA.get(), dcB.get()}) {
        dc->SelectObject(&pen);
        // The context starts with a white brush, so the cases without one must select the null
        // brush, or Ellipse would fill while the stroked path does not.
        if (c.brush) dc->SelectObject(&brush);
        else dc->SelectStockObject(NULL_BRUSH);
        dc->SetROP2(c.rop);
        dc->SetBkMode(c.bkMode);
        dc->SetBkColor(RGB(255, 255, 0));
        // On the wide picture this leaves columns 384 to 1439, and the hole below takes out 960 to
        // 1233. The limits follow the width so that both pictures have ellipses inside, outside
        // and across the edges.
        if (c.clip >= 1) dc->IntersectClipRect(width / 5, 3, width - width / 4, height - 2);
        if (c.clip == 2) dc->ExcludeClipRect(width / 2, 8, width / 2 + width / 7, height - 9);
      }
      for (const Placed& p : *places) {
        dcA->Ellipse(p.x, p.y, p.x + p.w, p.y + p.h);
        // Filled first and stroked second, as the pen has to lie over the brush where they meet.
        // FillPath uses up the path, so the outline is built again for the pen, this time in its
        // own size.
        if (c.brush) {
          // The brush covers the ellipse one pixel wider and higher than
          // the pen's.
          dcB->BeginPath();
          dcB->Ellipse(p.x, p.y, p.x + p.w + 1, p.y + p.h + 1);
          dcB->EndPath();
          dcB->FillPath();
        }
        dcB->BeginPath();
        dcB->Ellipse(p.x, p.y, p.x + p.w, p.y + p.h);
        dcB->EndPath();
        dcB->StrokePath();
      }
      EXPECT_EQ(countDiff(drawn, traced), 0) << c.what << " on " << width << " x " << height;
      // Relies on noiseImage giving the same picture for the same size and seed, since no copy of
      // the starting picture was kept.
      EXPECT_GT(countDiff(drawn, noiseImage(width, height, 3)), 0) << c.what << ": nothing was drawn";
    }
  }
}

// Several polylines in one call, drawn straight from their corners, against
// the same polylines laid as a path and stroked: the same pixels for every
// raster operation, pen and clip, each pixel once per call where polylines
// cross or meet, and no segment joining one polyline to the next.
TEST(DcPolyPolyline, DrawsThePixelsOfTheSamePolylinesStrokedAsAPath) {
  const std::vector<std::vector<POINT>> lines = {
      {{3, 4}, {70, 40}, {10, 55}},                  // crosses the next ones
      {{60, 2}, {8, 50}},                            // one segment
      {{20, 20}, {20, 20}, {45, 20}, {45, 20}},      // repeated corners
      {{-30, 30}, {40, 31}, {150, -20}, {50, 62}},   // leaves the picture and comes back
      {{66, 60}, {66, 60}},                          // a single point: nothing
      {{30, 58}, {70, 5}, {30, 58}},                 // out and back over itself
  };
  std::vector<POINT> points;
  std::vector<DWORD> counts;
  for (const auto& l : lines) {
    // The call takes the corners of all polylines in one flat table and the length of each in
    // another. The counts have to add up to the number of points, or corners would be read as part
    // of the wrong polyline.
    points.insert(points.end(), l.begin(), l.end());
    counts.push_back(static_cast<DWORD>(l.size()));
  }
  struct Case {
    const char* what;
    int rop;
    int penStyle;
    int width;
    int clip;  // 0 none, 1 a rectangle, 2 a rectangle with a hole
  } cases[] = {
      {"xor", R2_XORPEN, PS_SOLID, 1, 0},
      {"not-xor", R2_NOTXORPEN, PS_SOLID, 1, 0},
      {"copy", R2_COPYPEN, PS_SOLID, 1, 0},
      {"merge, clipped to a rectangle", R2_MERGEPEN, PS_SOLID, 1, 1},
      {"not-xor, clipped with a hole", R2_NOTXORPEN, PS_SOLID, 1, 2},
      {"xor, dashed with opaque gaps", R2_XORPEN, PS_DASHDOT, 1, 0},
      {"xor, dashed, clipped", R2_XORPEN, PS_DOT, 1, 1},
      {"xor, 5 pixels wide", R2_XORPEN, PS_SOLID, 5, 0},
  };
  for (const Case& c : cases) {
    QImage direct = noiseImage(72, 64, 11), stroked = direct.copy();
    const QImage before = direct.copy();
    // Both routes run through the same setup, so any difference in the pictures comes from drawing
    // directly as against building a path and stroking it.
    for (int route = 0; route < 2; ++route) {
      QImage& img = route == 0 ? direct : stroked;
      auto dc = CreateImageDC(&img);
      CPen pen(c.penStyle, c.width, RGB(250, 120, 9));
      dc->SelectObject(&pen);
      dc->SetROP2(c.rop);
      dc->SetBkMode(OPAQUE);
      dc->SetBkColor(RGB(0, 90, 255));
      if (c.clip >= 1) dc->IntersectClipRect(6, 3, 64, 60);
      if (c.clip == 2) dc->ExcludeClipRect(30, 25, 50, 40);
      if (route == 0) {
        ASSERT_TRUE(dc->PolyPolyline(points.data(), counts.data(), static_cast<int>(counts.size()))) << c.what;
      } else {
        dc->BeginPath();
        dc->PolyPolyline(points.data(), counts.data(), static_cast<int>(counts.size()));
        dc->EndPath();
        dc->StrokePath();
      }
    }
    EXPECT_GT(countDiff(direct, before), 100) << c.what << ": nothing was drawn";
    EXPECT_EQ(countDiff(direct, stroked), 0) << c.what;
    // Checked with XOR and no clip, where a stray joining line would be sure to change the noise
    // beneath it.
    if (c.rop == R2_XORPEN && c.clip == 0) {
      // Between the out-and-back polyline's end (30, 58) and the next
      // start there is nothing to join: a pixel away from every polyline
      // keeps its colour.
      EXPECT_EQ(direct.pixel(68, 61), before.pixel(68, 61)) << c.what;
    }
  }
}

// Queued in a batch, the polylines join the queue as their pixels: the same
// pixels as the same polylines stroked as a path in a batch.
TEST(DcPolyPolyline, QueuedInABatchDrawsThePixelsOfThePathStroked) {
  // Split by the counts into polylines of 3, 2 and 3 points. The last one starts left of the
  // picture, leaves it on the right and repeats its end point.
  const std::vector<POINT> points = {{2, 3}, {60, 40}, {5, 45}, {50, 2}, {10, 50}, {-10, 20}, {70, 30}, {70, 30}};
  const std::vector<DWORD> counts = {3, 2, 3};
  for (int rop : {R2_COPYPEN, R2_XORPEN, R2_NOTXORPEN}) {
    auto draw = [&](bool asPath) {
      return drawnInABatch(64, 52, 9, [&](CDC* dc) {
        CPen pen(PS_SOLID, 1, RGB(20, 200, 90));
        dc->SelectObject(&pen);
        dc->SetROP2(rop);
        if (asPath) dc->BeginPath();
        dc->PolyPolyline(points.data(), counts.data(), static_cast<int>(counts.size()));
        if (asPath) {
          dc->EndPath();
          dc->StrokePath();
        }
      });
    };
    const QImage direct = draw(false), stroked = draw(true);
    // The size and seed repeat those handed to drawnInABatch, so that this noise is the picture
    // the batch started from.
    EXPECT_GT(countDiff(direct, noiseImage(64, 52, 9)), 60) << "rop " << rop << ": nothing was drawn";
    EXPECT_EQ(countDiff(direct, stroked), 0) << "rop " << rop;
  }
}

// A feedback outline drawn twice in XOR leaves the picture as it was.
TEST(DcPolyPolyline, XorTwiceRestoresThePicture) {
  QImage img = noiseImage(90, 70, 5);
  const QImage before = img.copy();
  auto dc = CreateImageDC(&img);
  CPen pen(PS_SOLID, 1, RGB(0, 0, 128));
  dc->SelectObject(&pen);
  dc->SetROP2(R2_NOTXORPEN);
  std::vector<POINT> pts;
  std::vector<DWORD> counts;
  std::mt19937 rng(3);
  // Reaches past the picture of 90 by 70 on all sides, so many segments are cut at an edge; both
  // drawings have to cut them alike.
  std::uniform_int_distribution<int> coord(-20, 110);
  for (int k = 0; k < 40; ++k) {
    const int n = 2 + k % 6;
    for (int i = 0; i < n; ++i) pts.push_back({coord(rng), coord(rng)});
    counts.push_back(static_cast<DWORD>(n));
  }
  dc->PolyPolyline(pts.data(), counts.data(), static_cast<int>(counts.size()));
  EXPECT_GT(countDiff(img, before), 500);
  dc->PolyPolyline(pts.data(), counts.data(), static_cast<int>(counts.size()));
  EXPECT_EQ(countDiff(img, before), 0);
}

}  // namespace

namespace {

// An outline drawn again right after itself is mixed from the pixels its
// last walk found (its corners compared with the kept ones, not copied):
// the same pixels as a fresh walk, whatever the clip, the operation or the
// outlines drawn between.
TEST(DcPolyPolyline, AnOutlineDrawnAgainMixesThePixelsOfAFreshWalk) {
  std::mt19937 rng(17);
  std::uniform_int_distribution<int> coord(-25, 120);
  // Makes polylines of 2 to 6 corners from the shared generator, so a and b come out different
  // although they are made the same way.
  auto outline = [&](int lines) {
    std::pair<std::vector<POINT>, std::vector<DWORD>> o;
    for (int k = 0; k < lines; ++k) {
      const int n = 2 + k % 5;
      for (int i = 0; i < n; ++i) o.first.push_back({coord(rng), coord(rng)});
      o.second.push_back(static_cast<DWORD>(n));
    }
    return o;
  };
  const auto a = outline(30), b = outline(12);
  struct Step {
    const std::pair<std::vector<POINT>, std::vector<DWORD>>* lines;
    int rop;
    bool clipped;
  };
  const Step steps[] = {
      {&a, R2_NOTXORPEN, false}, {&a, R2_NOTXORPEN, true},  {&a, R2_XORPEN, false},
      {&b, R2_NOTXORPEN, false}, {&a, R2_NOTXORPEN, false}, {&a, R2_NOTXORPEN, false},
      {&a, R2_XORPEN, true},     {&b, R2_XORPEN, true},     {&b, R2_XORPEN, true},
      // Copied between an outline and its erasing: the erasing still mixes
      // the outline's pixels; then one mixed between two of its kind.
      {&a, R2_NOTXORPEN, false}, {&b, R2_COPYPEN, false},   {&a, R2_NOTXORPEN, false},
      {&b, R2_XORPEN, false},    {&a, R2_XORPEN, false},    {&b, R2_XORPEN, false},
  };
  QImage again = noiseImage(100, 80, 8), fresh = again.copy();
  const QImage before = again.copy();
  QImage scratch(16, 16, QImage::Format_RGB32);
  for (const Step& s : steps) {
    // Each step is drawn on both pictures in turn, and on the second one a small line elsewhere
    // comes first. The last outline drawn before the first picture's turn is therefore the one of
    // the step before, which is what puts repeats right after each other.
    for (QImage* img : {&again, &fresh}) {
      if (img == &fresh) {
        // Another outline on another picture first: nothing kept applies.
        scratch.fill(Qt::white);
        auto other = CreateImageDC(&scratch);
        CPen pen(PS_SOLID, 1, RGB(9, 9, 9));
        other->SelectObject(&pen);
        other->SetROP2(R2_XORPEN);
        const POINT line[2] = {{1, 2}, {14, 9}};
        other->Polyline(line, 2);
      }
      // Contexts are made anew for each drawing, so whatever one drawing leaves for the next has
      // to outlive the context that made it.
      auto dc = CreateImageDC(img);
      CPen pen(PS_SOLID, 1, RGB(0, 0, 128));
      dc->SelectObject(&pen);
      dc->SetROP2(s.rop);
      if (s.clipped) dc->IntersectClipRect(10, 12, 70, 60);
      dc->PolyPolyline(s.lines->first.data(), s.lines->second.data(), static_cast<int>(s.lines->second.size()));
    }
    // Compared after each step and stopped at the first difference: later steps draw over the same
    // pixels and would hide which step went wrong.
    ASSERT_EQ(countDiff(again, fresh), 0);
  }
  EXPECT_GT(countDiff(again, before), 200);
}

}  // namespace

}  // namespace dc_test
