/*
 * Checks the conversions between document units and window pixels, and two repaint helpers that
 * work in those pixels. SetMapping fixes scale, origin and window size; pixel x is then (x - ox) /
 * scale and pixel y is height + 1 - (y - oy) / scale, so y grows upward in the document and
 * downward in the window. The repaint tests read back what a recording host or device context was
 * given.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "view/tests/view_test_support.h"

namespace {

struct XCase {
  double scale;
  int ox;
  int x;
  int expected;
};

class DocToDevXCases : public ::testing::TestWithParam<XCase> {};

// A half goes up, not away from zero: -5 at scale 10 is -0.5 and gives 0, -6 is -0.6 and gives -1,
// while 15 is 1.5 and gives 2.
TEST_P(DocToDevXCases, RoundsHalfUp) {
  const XCase c = GetParam();
  SView view;
  SetMapping(view, c.scale, c.ox, 0);
  EXPECT_EQ(view.DocToDevX(c.x), c.expected);
  EXPECT_EQ(view.DocToDev(c.x, 0).x, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, DocToDevXCases,
                         ::testing::Values(XCase{2.5, 1000, 1005, 2}, XCase{2.5, 1000, 1006, 2},
                                           XCase{2.5, 1000, 1007, 3}, XCase{10.0, 0, -5, 0},
                                           XCase{10.0, 0, -6, -1}, XCase{10.0, 0, 15, 2},
                                           XCase{0.6, -300, 0, 500}, XCase{20.0, 5000, 5000, 0}));

TEST(ViewCoords, OriginSitsAtTheBottomLeftPixel) {
  SView view;
  for (double scale : {0.6, 1.0, 7.5, 40.0}) {
    SetMapping(view, scale, 1234, -5678, 800, 600);
    EXPECT_EQ(view.DocToDevX(1234), 0);
    EXPECT_EQ(view.DevToDocX(0), 1234);
    EXPECT_EQ(view.DocToDevY(-5678), 601);
    EXPECT_EQ(view.DevToDocY(601), -5678);
  }
}

// At scale 0.6 pixel 499 lies 299.4 units from the origin; 299 units map back to pixel 498 and 300
// units to pixel 500, so neither whole unit returns 499.
TEST(ViewCoords, RoundTripComesBackToThePixel) {
  SView view;
  for (double scale : {0.6, 3.0, 25.0}) {
    SetMapping(view, scale, -20000, 40000);
    for (int px : {0, 17, 499, 999}) {
      for (int py : {0, 250, 500}) {
        const CPoint d = view.DevToDoc(px, py);
        const CPoint back = view.DocToDev(d.x, d.y);
        // Below one unit per pixel the integer document grid is coarser
        // than the pixels: one pixel of play; otherwise exact.
        const int play = scale < 1.0 ? 1 : 0;
        EXPECT_LE(std::abs(back.x - px), play) << scale;
        EXPECT_LE(std::abs(back.y - py), play) << scale;
      }
    }
  }
}

TEST(ViewCoords, ExactConversionsAreNotRounded) {
  SView view;
  SetMapping(view, 4.0, 100, 200);
  EXPECT_DOUBLE_EQ(view.DocToDevXExact(103), 0.75);
  EXPECT_DOUBLE_EQ(view.DocToDevYExact(206), 501 - 1.5);
}

// A zero scale would mean a division by zero, so the conversion stores 1.0 in the member and goes
// on with it: 7 units become 7 pixels.
TEST(ViewCoords, ZeroScaleIsRepairedByTheFirstConversion) {
  SView view;
  SetMapping(view, 1.0, 0, 0);
  view.m_sx = 0.0;
  view.m_sy = 0.0;
  EXPECT_EQ(view.DocToDevX(7), 7);
  EXPECT_EQ(view.m_sx, 1.0);
  EXPECT_EQ(view.DocToDevY(7), 501 - 7);
  EXPECT_EQ(view.m_sy, 1.0);
}

TEST(ViewCoords, DeviceRectangleGivesLowerYInSecondMember) {
  SView view;
  SetMapping(view, 10.0, 0, 0);
  const CRect r = view.DevToDocRect(10, 20, 30, 40);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right, 300);
  // Device y grows downward, so the two y values trade places: pixel 40 is document y 4610 and
  // goes into top, pixel 20 is 4810 and goes into bottom.
  EXPECT_EQ(r.top, view.DevToDocY(40));
  EXPECT_EQ(r.bottom, view.DevToDocY(20));
  EXPECT_LT(r.top, r.bottom);
}

TEST(ViewCoords, DocumentRectangleIsConvertedCornerByCorner) {
  SView view;
  SetMapping(view, 100.0, 0, 0);
  const CRect d = view.DocToDevRect(0, 0, 10000, 10000);
  EXPECT_EQ(d.left, 0);
  EXPECT_EQ(d.right, 100);
  // The corners are not put in order: top is 501 and bottom 401, so code that needs a normalised
  // CRect has to swap them first.
  EXPECT_EQ(d.top, 501);
  EXPECT_EQ(d.bottom, 401);
  EXPECT_GT(d.top, d.bottom);
}

struct UnitCase {
  int unit;
  double doc;
  double shown;
};

class DisplayUnits : public ::testing::TestWithParam<UnitCase> {};

TEST_P(DisplayUnits, LengthsFollowTheDisplayUnit) {
  const UnitCase c = GetParam();
  // The unit is a global that other tests read too. EXPECT does not leave the test on a failure,
  // so the restore at the end is still reached.
  const int saved = g_displayUnit;
  g_displayUnit = c.unit;
  SView view;
  EXPECT_NEAR(view.ToDisplayUnit(c.doc), c.shown, 1e-6);
  EXPECT_NEAR(view.FromDisplayUnit(c.shown), c.doc, 1e-6);
  g_displayUnit = saved;
}

INSTANTIATE_TEST_SUITE_P(Table, DisplayUnits,
                         ::testing::Values(UnitCase{1, 10000, 1.0}, UnitCase{0, 10000, 2.54},
                                           UnitCase{5, 10000, 25.4}, UnitCase{2, 10000, 72.0},
                                           UnitCase{3, 10000, 6.0}, UnitCase{1, 25000, 2.5}));

TEST(ViewRepaint, InvalidateAreaClipsOrFallsBackToTheWholeArea) {
  RecordingHost host;
  SView view(nullptr, &host);
  SetMapping(view, 1.0, 0, 0);
  const CRect whole(0, 0, 1000, 500);

  CRect inside(10, 10, 50, 60);
  view.InvalidateArea(&inside, TRUE);
  CRect straddling(900, 400, 1200, 700);
  view.InvalidateArea(&straddling, TRUE);
  CRect outside(2000, 2000, 2100, 2100);
  view.InvalidateArea(&outside, TRUE);
  CRect unnormalised(50, 60, 10, 10);
  view.InvalidateArea(&unnormalised, TRUE);
  CRect empty(10, 10, 10, 50);
  view.InvalidateArea(&empty, TRUE);
  view.InvalidateArea(nullptr, TRUE);

  // Six calls leave four records: of the last four calls two record nothing and two the whole
  // area. The ASSERT stops the test before it indexes a shorter list.
  ASSERT_EQ(host.invalidated.size(), 4u);
  EXPECT_EQ(host.invalidated[0], inside);
  EXPECT_EQ(host.invalidated[1], CRect(900, 400, 1000, 500));
  EXPECT_EQ(host.invalidated[2], whole);
  EXPECT_EQ(host.invalidated[3], whole);
}

TEST(ViewRepaint, DrawRectSafeDrawsAnOrdinaryRectangleInOrder) {
  SView view;
  SetMapping(view, 1.0, 0, 0);
  CRecordingDC dc;
  view.DrawRectSafe(&dc, 100, 50, 10, 5);
  const auto calls = dc.CallsNamed("Rectangle");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args, (std::vector<long long>{10, 5, 100, 50}));
}

// The left edge at -40000 is outside the window and is dropped, while the top and bottom edges are
// cut at x 0. Both MoveTo and LineTo are checked because either end of a line could lie out of
// range.
TEST(ViewRepaint, DrawRectSafeClipsHugeRectanglesToLines) {
  SView view;
  SetMapping(view, 1.0, 0, 0);
  CRecordingDC dc;
  view.DrawRectSafe(&dc, -40000, 10, 100, 50);
  EXPECT_EQ(dc.Count("Rectangle"), 0u);
  const auto lines = dc.CallsNamed("LineTo");
  const auto moves = dc.CallsNamed("MoveTo");
  ASSERT_EQ(lines.size(), 3u);  // top, right and bottom edges; the left one is off screen
  for (const auto& c : lines) {
    EXPECT_GE(c.args[0], 0);
    EXPECT_LE(c.args[0], 1000);
  }
  for (const auto& c : moves) {
    EXPECT_GE(c.args[0], 0);
    EXPECT_LE(c.args[0], 1000);
  }
}

}  // namespace
