/*
 * Checks the text log that a recording device context keeps of the drawing calls made on it, along
 * with the state it answers from. A test draws on a fresh context, then compares the logged lines,
 * in call order, with expected strings. State queries such as position, pen or raster mode are
 * checked beside the log, since the context must both record a call and carry it out. Requests
 * made through a gdiplus::Graphics bound to the context land in the same log.
 */
#include <gtest/gtest.h>

#include "platform/gfx/graphics.h"
#include "platform/gfx/recording_dc.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace recording_dc_test {

namespace {

TEST(RecordingDC, LogsCallsWithArgumentsInOrder) {
  CRecordingDC dc;
  const int old = dc.SetROP2(R2_NOTXORPEN);
  EXPECT_EQ(old, R2_COPYPEN);
  dc.MoveTo(1, 2);
  dc.LineTo(30, 40);
  const POINT p[] = {{0, 0}, {5, 0}, {5, 5}};
  dc.Polygon(p, 3);
  dc.Rectangle(10, 20, 30, 40);
  dc.TextOut(3, 4, "abc");
  // Modes are logged as numbers: R2_NOTXORPEN is 10. The position expected below is still LineTo's
  // end, so Polygon, Rectangle and TextOut must leave it alone.
  const std::vector<std::string> expect = {
      "SetROP2(10)", "MoveTo(1,2)", "LineTo(30,40)", "Polygon(0,0,5,0,5,5)",
      "Rectangle(10,20,30,40)", "TextOut(3,4,\"abc\")"};
  EXPECT_EQ(dc.Lines(), expect);
  EXPECT_EQ(dc.Count("ExtTextOut"), 0u) << "calls made inside another call are not logged twice";
  EXPECT_EQ(dc.GetCurrentPosition(), CPoint(30, 40));
  EXPECT_EQ(dc.GetROP2(), R2_NOTXORPEN);
}

TEST(RecordingDC, KeepsObjectStateAndDescribesSelections) {
  CRecordingDC dc;
  LOGBRUSH lb{BS_SOLID, RGB(1, 2, 3), 0};
  CPen pen(PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_BEVEL | PS_DASH, 25, &lb);
  CPen* old = dc.SelectObject(&pen);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(dc.GetCurrentPen(), &pen);
  const auto sel = dc.CallsNamed("SelectObject");
  // This must stop the test on failure, because sel[0] is read next.
  ASSERT_EQ(sel.size(), 1u);
  // The style is the OR of the pen flags in hex: 0x10000 geometric, 0x1000 bevel join, 0x200 flat
  // cap and 1 for dash give 0x11201.
  EXPECT_NE(sel[0].text.find("style=0x11201"), std::string::npos) << sel[0].text;
  EXPECT_NE(sel[0].text.find("width=25"), std::string::npos);
  dc.SelectObject(old);
  EXPECT_EQ(dc.GetCurrentPen()->GetInfo().color, RGB(0, 0, 0));
  dc.SelectStockObject(NULL_BRUSH);
  EXPECT_EQ(dc.GetCurrentBrush()->GetInfo().style, static_cast<UINT>(BS_NULL));
  EXPECT_EQ(dc.Calls().back().str(), "SelectStockObject(5)");
}

TEST(RecordingDC, PathBracketsAndClipCallsAreLogged) {
  CRecordingDC dc;
  dc.SaveDC();
  dc.BeginPath();
  dc.MoveTo(0, 0);
  const POINT bez[] = {{1, 1}, {2, 2}, {3, 0}};
  dc.PolyBezierTo(bez, 3);
  dc.CloseFigure();
  dc.EndPath();
  dc.SelectClipPath(RGN_AND);
  // PolyBezierTo moves the position to its last point, (3,0), even inside a path bracket;
  // RestoreDC then has to bring back (0,0).
  EXPECT_EQ(dc.GetCurrentPosition(), CPoint(3, 0));
  dc.RestoreDC(-1);
  const std::vector<std::string> expect = {
      "SaveDC()", "BeginPath()", "MoveTo(0,0)", "PolyBezierTo(1,1,2,2,3,0)", "CloseFigure()",
      "EndPath()", "SelectClipPath(1)", "RestoreDC(-1)"};
  EXPECT_EQ(dc.Lines(), expect);
  EXPECT_EQ(dc.GetCurrentPosition(), CPoint(0, 0)) << "the saved state includes the position";
}

TEST(RecordingDC, GraphicsRequestsAreLoggedWithTheirStyle) {
  CRecordingDC dc;
  gdiplus::Graphics g(&dc);
  gdiplus::Matrix m(0.1f, 0, 0, -0.1f, 5, 100);
  g.SetWorldTransform(&m);
  g.SetSmoothingMode(gdiplus::SmoothingModeAntiAlias);
  gdiplus::GraphicsPath path;
  path.AddEllipse(0, 0, 100, 50);
  gdiplus::Pen pen(gdiplus::FromCOLORREF(RGB(255, 0, 0)), 30);
  pen.SetLineJoin(gdiplus::LineJoinBevel);
  pen.SetDashStyle(gdiplus::DashStyleDot);
  g.DrawPath(&pen, &path);
  // Setting the transform and the smoothing mode adds no entry under this name; both show up
  // inside the single DrawPath entry.
  ASSERT_EQ(dc.Count("Gdiplus"), 1u);
  const std::string t = dc.Calls().back().text;
  EXPECT_NE(t.find("DrawPath"), std::string::npos) << t;
  EXPECT_NE(t.find("width=30"), std::string::npos) << t;
  EXPECT_NE(t.find("dash=2"), std::string::npos) << t;
  EXPECT_NE(t.find("aa=1"), std::string::npos) << t;
  // The six matrix elements are logged in constructor order, with the offsets 5 and 100 last.
  EXPECT_NE(t.find("world=0.1,0,0,-0.1,5,100"), std::string::npos) << t;
}

TEST(RecordingDC, DeviceCapsCanBeChosenAndPrintingPretended) {
  CRecordingDC dc;
  EXPECT_FALSE(dc.IsPrinting());
  dc.SetPrinting(true);
  dc.SetDeviceCaps(LOGPIXELSX, 600);
  EXPECT_TRUE(dc.IsPrinting());
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 600);
  // TECHNOLOGY and PLANES were not set above, so these values come from the context itself once
  // printing is on.
  EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(dc.GetDeviceCaps(PLANES), 1);
}

}  // namespace

}  // namespace recording_dc_test
