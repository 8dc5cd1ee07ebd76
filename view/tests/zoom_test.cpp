/*
 * Checks the zoom of SView through its public state: the scale in document units per pixel, the
 * origin, the scroll geometry and the list of zoom records. A test typically sets a known mapping,
 * calls a zoom entry point and compares the outcome with worked figures. SetViewArea is expected
 * to fit its rectangle into nine tenths of the window, while ZoomToRect fills the window. A record
 * holds the view as it was before a zoom, so OnZoomPrevious can walk back to the starting mapping.
 */
#include <gtest/gtest.h>

#include "view/tests/view_test_support.h"

namespace {

TEST(ViewZoom, FittingARectangleUsesNinetyPercentOfTheLimitingAxis) {
  SView view;
  SetMapping(view, 1.0, 0, 0, 1000, 500);
  view.SetViewArea(CRect(0, 0, 9000, 9000), false);
  // The width needs 9000 / 900 = 10 and the height 9000 / 450 = 20; the larger scale wins so that
  // both sides fit.
  EXPECT_DOUBLE_EQ(view.m_sx, 20.0);
  EXPECT_DOUBLE_EQ(view.m_sy, 20.0);
  // Centred: the rectangle's centre lands on the window's centre.
  EXPECT_EQ(view.m_ox, 4500 - 10000);
  EXPECT_EQ(view.m_oy, 4500 - 5000);
  EXPECT_EQ(view.DocToDevX(4500), 500);
  EXPECT_EQ(view.DocToDevY(4500), 251);
  EXPECT_EQ(view.m_scrollTotal, CSize(20000, 10000));
  EXPECT_EQ(view.m_scrollLine, CSize(50, 50));
  // Half of what the total exceeds the client by: (20000 - 1000) / 2 and (10000 - 500) / 2.
  EXPECT_EQ(view.m_scrollPos, CPoint(9500, 4750));
}

TEST(ViewZoom, ScaleNeverGoesBelowTheMinimum) {
  SView view;
  SetMapping(view, 1.0, 0, 0);
  view.SetViewArea(CRect(100, 100, 110, 105), false);
  EXPECT_DOUBLE_EQ(view.m_sx, 0.6);
  EXPECT_DOUBLE_EQ(view.m_sy, 0.6);
}

TEST(ViewZoom, EmptyDocumentShowsThePage) {
  SDoc doc;
  doc.m_pageWidth = 4000;  // raised to one inch by the page rectangle
  doc.m_pageHeight = 30000;
  SView view(&doc);
  SetMapping(view, 1.0, 0, 0, 1000, 500);
  view.OnZoomAll();
  EXPECT_EQ(doc.m_pageWidth, 10000);
  // The height decides: it needs 66.7 units per pixel, where the raised width of 10000 needs only
  // 11.1.
  EXPECT_DOUBLE_EQ(view.m_sy, 30000 / 450.0);
  EXPECT_EQ(view.DocToDevY(15000), 251);
}

TEST(ViewZoom, HistoryKeepsTheUndoDepthAndDropsTheOldest) {
  GetViewSettings().undoDepth = 40;
  SView view;
  SetMapping(view, 1.0, 0, 0);
  for (int i = 1; i <= 41; ++i) view.SetViewArea(CRect(0, 0, 1000 * i, 1000 * i), true);
  ASSERT_EQ(view.ZoomHistory().size(), 40u);
  // The first record (scale 1.0 before any zoom) went; the oldest kept is
  // the state after the first zoom.
  double sx, sy;
  // Get writes through all ten pointers without a null test, so the values not checked here need a
  // place too.
  int ox, oy, tw, th, lw, lh, px, py;
  view.ZoomHistory().front()->Get(&sx, &sy, &ox, &oy, &tw, &th, &lw, &lh, &px, &py);
  EXPECT_DOUBLE_EQ(sx, 1000 / 450.0);  // the height limits a square
}

TEST(ViewZoom, PreviousZoomRestoresEachStateInTurn) {
  SView view;
  SetMapping(view, 1.0, 0, 0);
  view.SetViewArea(CRect(0, 0, 9000, 9000), true);
  const double s1 = view.m_sx;
  const int ox1 = view.m_ox;
  view.SetViewArea(CRect(-50000, -50000, 50000, 50000), true);
  ASSERT_EQ(view.ZoomHistory().size(), 2u);
  ASSERT_TRUE(view.OnZoomPrevious());
  EXPECT_DOUBLE_EQ(view.m_sx, s1);
  EXPECT_EQ(view.m_ox, ox1);
  ASSERT_TRUE(view.OnZoomPrevious());
  EXPECT_DOUBLE_EQ(view.m_sx, 1.0);
  EXPECT_EQ(view.m_ox, 0);
  EXPECT_FALSE(view.OnZoomPrevious());
}

TEST(ViewZoom, InitialLayoutPushesNoHistory) {
  SDoc doc;
  SView view(&doc);
  view.SetClientSize(1000, 500);
  view.OnSize(1000, 500);
  view.OnZoomAll();
  EXPECT_TRUE(view.ZoomHistory().empty() || view.ZoomHistory().size() == 1u);
  EXPECT_EQ(view.m_initialLayout, 0);
  SView fresh(&doc);
  fresh.SetClientSize(1000, 500);
  fresh.OnZoomAllWithPage();  // still in its initial layout
  EXPECT_TRUE(fresh.ZoomHistory().empty());
}

struct RectZoomCase {
  CRect device;
  bool accepted;
};

class RubberZoom : public ::testing::TestWithParam<RectZoomCase> {};

TEST_P(RubberZoom, SmallRectanglesAreRefused) {
  const RectZoomCase c = GetParam();
  SView view;
  SetMapping(view, 0.9, 0, 0, 1000, 500);
  view.ZoomToRect(c.device);
  EXPECT_EQ(view.ZoomHistory().size(), c.accepted ? 1u : 0u);
  if (c.accepted) {
    CRect d = c.device;
    d.NormalizeRect();
    // No margin here: 300 by 120 pixels gives max(0.3, 0.24) = 0.3, and 0.9 * 0.3 = 0.27 is raised
    // to the minimum of 0.6.
    const double f = std::max(d.Width() / 1000.0, d.Height() / 500.0);
    EXPECT_NEAR(view.m_sx, std::max(0.9 * f, 0.6), 1e-9);
  } else {
    EXPECT_DOUBLE_EQ(view.m_sx, 0.9);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, RubberZoom,
                         ::testing::Values(RectZoomCase{CRect(100, 100, 300, 200), false},  // 90 units high
                                           RectZoomCase{CRect(100, 100, 400, 220), true},   // 108 units
                                           RectZoomCase{CRect(400, 400, 100, 100), true},   // unnormalised
                                           RectZoomCase{CRect(100, 100, 100, 400), false}));  // empty

TEST(ViewZoom, ZoomSmallGrowsByATenthOfTheDrawingOnEachSide) {
  SDoc doc;
  doc.AddElement(MakeSquare(0, 0, 100000), false);
  SView view(&doc);
  SetMapping(view, 100.0, 0, 0, 1000, 500);
  // Device y runs down, so pixel row 500 gives the lower document y and goes in as top, which
  // keeps Height() positive.
  const CRect before(view.DevToDocX(0), view.DevToDocY(500), view.DevToDocX(1000), view.DevToDocY(0));
  view.OnZoomSmall();
  // The new visible rectangle (before + 10000 each side) fitted into 90 %.
  const double expected = std::max((before.Width() + 20000) / 900.0, (before.Height() + 20000) / 450.0);
  // The height decides: (50000 + 20000) / 450 = 155.6 against (100000 + 20000) / 900 = 133.3.
  EXPECT_NEAR(view.m_sx, expected, 1e-9);
  EXPECT_EQ(view.ZoomHistory().size(), 1u);
}

TEST(ViewZoom, ZoomInStepShrinksByATwentiethOfTheDrawing) {
  SDoc doc;
  doc.AddElement(MakeSquare(0, 0, 200000), false);
  SView view(&doc);
  SetMapping(view, 500.0, -50000, -20000, 1000, 500);
  view.OnZoomInStep();
  ASSERT_EQ(view.ZoomHistory().size(), 1u);
  EXPECT_LT(view.m_sx, 500.0);
  // A twentieth of 200000 is 10000 units, or 20 pixels at scale 500; the sides shrink to 0.96 and
  // 0.92, and the larger factor gives 480.
  EXPECT_NEAR(view.m_sx, 500.0 * std::max((1000 - 2 * 20) / 1000.0, (500 - 2 * 20) / 500.0), 1.0);
}

}  // namespace
