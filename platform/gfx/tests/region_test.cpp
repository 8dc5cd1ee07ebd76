/*
 * Pins down which pixels a region holds and what kind of result region operations report. Tests
 * build regions from rectangles, polygons and ellipses, then probe single points on both sides of
 * an edge, because the right and bottom edges are excluded while left and top belong to the
 * region. Further tests cover combining, moving, very large coordinates, and agreement between a
 * polygon tested as geometry and its pixel copy.
 */
#include <gtest/gtest.h>

#include "platform/gfx/gdi.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace region_test {

namespace {

struct PtCase {
  const char* what;
  int x, y;
  bool inside;
};

TEST(RegionTest, RectangleRegionIncludesLeftTopAndExcludesRightBottom) {
  CRgn r;
  ASSERT_TRUE(r.CreateRectRgn(10, 10, 20, 20));
  const PtCase cases[] = {
      {"top-left corner", 10, 10, true},  {"last pixel", 19, 19, true},
      {"right edge", 20, 15, false},      {"bottom edge", 15, 20, false},
      {"left of it", 9, 15, false},       {"above it", 15, 9, false},
      {"bottom-right corner", 20, 20, false}};
  // The result is compared with 0 first, so that any nonzero answer counts as inside.
  for (const auto& c : cases) EXPECT_EQ(r.PtInRegion(c.x, c.y) != 0, c.inside) << c.what;
}

TEST(RegionTest, ReversedCornersAreNormalisedAndEmptyRectangleHoldsNothing) {
  CRgn r;
  r.CreateRectRgn(20, 20, 10, 10);
  EXPECT_TRUE(r.PtInRegion(10, 10));
  EXPECT_FALSE(r.PtInRegion(20, 20));
  CRgn e;
  // Left equals right, so the width is zero and even the corner (5,5) is outside.
  e.CreateRectRgn(5, 5, 5, 10);
  EXPECT_FALSE(e.PtInRegion(5, 5));
  RECT box;
  EXPECT_EQ(e.GetRgnBox(&box), NULLREGION);
}

TEST(RegionTest, PolygonRegionFollowsFillModeForSelfOverlappingStar) {
  // Five-pointed star drawn in one stroke: its centre is covered twice.
  const POINT star[] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
  CRgn alt, wind;
  ASSERT_TRUE(alt.CreatePolygonRgn(star, 5, ALTERNATE));
  ASSERT_TRUE(wind.CreatePolygonRgn(star, 5, WINDING));
  EXPECT_FALSE(alt.PtInRegion(50, 50)) << "centre is outside with the even-odd rule";
  EXPECT_TRUE(wind.PtInRegion(50, 50)) << "centre is inside with the nonzero rule";
  // A tip belongs to both.
  EXPECT_TRUE(alt.PtInRegion(50, 20));
  EXPECT_TRUE(wind.PtInRegion(50, 20));
  EXPECT_FALSE(alt.PtInRegion(5, 80));
  EXPECT_FALSE(wind.PtInRegion(5, 80));
}

TEST(RegionTest, PolygonSquareMatchesRectangleRegion) {
  const POINT sq[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  CRgn p, r;
  p.CreatePolygonRgn(sq, 4, ALTERNATE);
  r.CreateRectRgn(0, 0, 10, 10);
  // Equality here means that the polygon drops its right and bottom edges just as the rectangle
  // does.
  EXPECT_TRUE(p.EqualRgn(&r));
}

TEST(RegionTest, EllipticRegionIsInscribedAndExcludesRightBottom) {
  CRgn e;
  ASSERT_TRUE(e.CreateEllipticRgn(0, 0, 100, 50));
  EXPECT_TRUE(e.PtInRegion(50, 25));
  EXPECT_TRUE(e.PtInRegion(1, 25));
  EXPECT_TRUE(e.PtInRegion(98, 25));
  EXPECT_FALSE(e.PtInRegion(100, 25));
  // The point lies in the bounding box but outside the curve, which tells an ellipse from a plain
  // rectangle.
  EXPECT_FALSE(e.PtInRegion(3, 3)) << "corner of the bounding box";
  RECT box;
  e.GetRgnBox(&box);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.right, 100);
  EXPECT_EQ(box.bottom, 50);
}

// The squares overlap in (5,5)-(10,10). That overlap alone is a simple rectangle; the union, the
// exclusive-or and the L-shape left by the difference each need more than one rectangle, hence
// COMPLEXREGION. For RGN_OR the outside point (12,2) lies in the joint bounding box but in neither
// square.
TEST(RegionTest, CombineModesAndResultKinds) {
  CRgn a, b, out;
  a.CreateRectRgn(0, 0, 10, 10);
  b.CreateRectRgn(5, 5, 15, 15);
  struct Case {
    int mode;
    int kind;
    POINT in, out;
  } cases[] = {
      {RGN_AND, SIMPLEREGION, {7, 7}, {2, 2}},
      {RGN_OR, COMPLEXREGION, {12, 12}, {12, 2}},
      {RGN_XOR, COMPLEXREGION, {2, 2}, {7, 7}},
      {RGN_DIFF, COMPLEXREGION, {2, 7}, {7, 7}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(out.CombineRgn(&a, &b, c.mode), c.kind) << c.mode;
    EXPECT_TRUE(out.PtInRegion(c.in)) << c.mode;
    EXPECT_FALSE(out.PtInRegion(c.out)) << c.mode;
  }
  CRgn far;
  far.CreateRectRgn(100, 100, 110, 110);
  // A valid but empty result is NULLREGION, whereas a source that was never created or an unknown
  // mode gives RGN_ERROR.
  EXPECT_EQ(out.CombineRgn(&a, &far, RGN_AND), NULLREGION);
  EXPECT_EQ(out.CombineRgn(&a, &a, RGN_DIFF), NULLREGION);
  CRgn none;
  EXPECT_EQ(out.CombineRgn(&a, &none, RGN_AND), RGN_ERROR);
  EXPECT_EQ(out.CombineRgn(&a, &b, 99), RGN_ERROR);
}

TEST(RegionTest, OffsetAndRectangleTests) {
  CRgn r;
  r.CreateRectRgn(0, 0, 4, 4);
  r.OffsetRgn(10, -2);
  EXPECT_TRUE(r.PtInRegion(10, -2));
  EXPECT_FALSE(r.PtInRegion(0, 0));
  // The moved region spans x 10 to 14 and y -2 to 2. A rectangle starting at x = 14 meets only the
  // excluded edge, while one starting at (13,1) shares a pixel.
  const RECT touching{14, 0, 20, 5};
  const RECT overlapping{13, 1, 20, 5};
  EXPECT_FALSE(r.RectInRegion(&touching));
  EXPECT_TRUE(r.RectInRegion(&overlapping));
}

TEST(RegionTest, LargeDocumentCoordinatesStayExact) {
  // Geometry tests run in document units that reach millions.
  const POINT tri[] = {{-2000000, -2000000}, {2000000, -2000000}, {0, 2000000}};
  CRgn r;
  ASSERT_TRUE(r.CreatePolygonRgn(tri, 3, WINDING));
  // Edge tests multiply differences of up to 4000000, and such products (1.6e13) do not fit in 32
  // bits.
  EXPECT_TRUE(r.PtInRegion(0, 0));
  // At y = -1999999 the left edge is at x = -1999999.5, so this point is just inside; at y =
  // 1000000 the edge is at -500000, which leaves -1500000 outside.
  EXPECT_TRUE(r.PtInRegion(-1999990, -1999999));
  EXPECT_FALSE(r.PtInRegion(-1500000, 1000000));
  EXPECT_FALSE(r.PtInRegion(0, 2000000));
}

}  // namespace

namespace {

TEST(RegionTest, PointTestOnGeometryAgreesWithRasterisedCopy) {
  const POINT shape[] = {{3, 1}, {40, 7}, {11, 33}, {37, 29}, {2, 18}, {25, 3}, {30, 40}};
  for (int mode : {ALTERNATE, WINDING}) {
    CRgn geometric, raster;
    ASSERT_TRUE(geometric.CreatePolygonRgn(shape, 7, mode));
    ASSERT_NE(raster.CopyRgn(&geometric), RGN_ERROR);  // a copy holds the pixel set
    int inside = 0;
    // The scan goes a few pixels beyond the shape, whose points span 2 to 40 in x and 1 to 40 in
    // y, so outside answers are compared too.
    for (int y = -2; y < 44; ++y)
      for (int x = -2; x < 44; ++x) {
        ASSERT_EQ(geometric.PtInRegion(x, y), raster.PtInRegion(x, y)) << x << "," << y << " mode " << mode;
        inside += geometric.PtInRegion(x, y);
      }
    // Guards against two empty regions agreeing everywhere and passing the loop.
    EXPECT_GT(inside, 300);
  }
}

}  // namespace

}  // namespace region_test
