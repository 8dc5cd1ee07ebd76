#include <gtest/gtest.h>

#include "elements/display_settings.h"
#include "tools/tool_zoom.h"
#include "view/tests/view_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace zoom_measure_test {

namespace {

class ZoomMeasure : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureToolsRegistered();
    view = std::make_unique<SView>(&doc, &host);
    SetMapping(*view, 20.0, 0, 0, 1000, 500);
  }
  void TearDown() override {
    g_displayUnit = 0;
    GetViewSettings().precision = 3;
    MagicRulerScale = 0.0;
    MagicRulerUnit = 0;
    SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
  }
  void Use(int id) { SetCurrentTool(view.get(), nullptr, id, TRUE); }
  void Drag(CPoint a, CPoint b, UINT mods = 0) {
    view->OnLButtonDown(MK_LBUTTON | mods, a.x, a.y);
    view->OnMouseMove(MK_LBUTTON | mods, (a.x + b.x) / 2, (a.y + b.y) / 2);
    view->OnMouseMove(MK_LBUTTON | mods, b.x, b.y);
    view->OnLButtonUp(mods, b.x, b.y);
  }
  SDoc doc;
  RecordingHost host;
  std::unique_ptr<SView> view;
};

// The active ruler scale and its unit (0 inch, 1 foot, 2 cm, 3 metre).
struct RulerScale {
  double scale = 0.0;
  int unit = 0;
};

struct MeasureCase {
  int displayUnit;
  int precision;
  RulerScale scalora;
  CPoint to;  // from (100, 250); 500 pixels are one inch
  UINT mods;
  const char* text;
};

class Measuring : public ZoomMeasure, public ::testing::WithParamInterface<MeasureCase> {};

TEST_P(Measuring, StatusBarShowsTheDistanceWhileDragging) {
  const MeasureCase c = GetParam();
  g_displayUnit = c.displayUnit;
  GetViewSettings().precision = c.precision;
  MagicRulerScale = c.scalora.scale;
  MagicRulerUnit = c.scalora.unit;
  Use(kToolMea);
  view->OnLButtonDown(MK_LBUTTON, 100, 250);
  view->OnMouseMove(MK_LBUTTON | c.mods, c.to.x, c.to.y);
  EXPECT_EQ(host.coordinates.ToUtf8(), std::string(c.text));
  view->OnLButtonUp(c.mods, c.to.x, c.to.y);
  EXPECT_EQ(doc.m_undoStep, 0);  // measuring changes nothing
}

INSTANTIATE_TEST_SUITE_P(
    Table, Measuring,
    ::testing::Values(MeasureCase{0, 2, {}, CPoint(600, 250), 0, "Dist. -> 2.54  cm"},
                      MeasureCase{5, 1, {}, CPoint(600, 250), 0, "Dist. -> 25.4  mm"},
                      // Shift keeps only the horizontal part.
                      MeasureCase{0, 2, {}, CPoint(600, 320), MK_SHIFT, "Dist. -> 2.54  cm"},
                      MeasureCase{0, 2, {}, CPoint(110, 50), MK_SHIFT, "Dist. -> 1.02  cm"},
                      // A calibrated picture's scale: two inches per inch, in centimetres.
                      MeasureCase{1, 2, {2.0, 2}, CPoint(600, 250), 0, "Dist. -> 5.08  cm"},
                      MeasureCase{1, 3, {6.0, 1}, CPoint(600, 250), 0, "Dist. -> 0.500  '"},
                      MeasureCase{0, -4, {}, CPoint(600, 250), 0, "Dist. -> 3  cm"}));

TEST_F(ZoomMeasure, ZoomRectangleFillsTheWindowWhicheverWayItIsDragged) {
  const CRect wanted(view->DevToDoc(200, 100).x, 0, view->DevToDoc(400, 300).x, 0);
  Use(kToolZoo);
  for (bool reverse : {false, true}) {
    SetMapping(*view, 20.0, 0, 0, 1000, 500);
    if (reverse)
      Drag(CPoint(400, 300), CPoint(200, 100));
    else
      Drag(CPoint(200, 100), CPoint(400, 300));
    // The dragged area is now in view and magnified.
    EXPECT_LT(view->m_sx, 20.0) << reverse;
    const CPoint l = view->DocToDev(wanted.left, view->DevToDocY(250));
    const CPoint r = view->DocToDev(wanted.right, view->DevToDocY(250));
    EXPECT_GE(l.x, -1) << reverse;
    EXPECT_LE(r.x, 1001) << reverse;
    EXPECT_GT(r.x - l.x, 400) << reverse;
  }
}

struct ClickCase {
  CPoint to;  // from (500, 250)
  UINT mods;
  bool zoomIn;
};

class ZoomClick : public ZoomMeasure, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ZoomClick, ClicksStepInAndControlClicksStepOut) {
  const ClickCase c = GetParam();
  Use(kToolZoo);
  Drag(CPoint(500, 250), c.to, c.mods);
  if (c.zoomIn)
    EXPECT_LT(view->m_sx, 20.0);
  else
    EXPECT_GT(view->m_sx, 20.0);
}

INSTANTIATE_TEST_SUITE_P(Table, ZoomClick,
                         ::testing::Values(ClickCase{CPoint(500, 250), 0, true},
                                           ClickCase{CPoint(504, 246), 0, true},  // four pixels: a click
                                           ClickCase{CPoint(500, 250), MK_CONTROL, false},
                                           ClickCase{CPoint(496, 254), MK_CONTROL, false}));

}  // namespace

}  // namespace zoom_measure_test
