// The dimension-marker tool driven through the view: the dimension lines its
// clicks make in each mode, snapping to path nodes, the Shift constraint,
// the double-click, and the two setting commands with the profile.
#include <gtest/gtest.h>

#include <vector>

#include "document/doc.h"
#include "elements/shapes/dimension.h"
#include "platform/profile.h"
#include "tools/effects/tool_marker_dim.h"
#include "view/tests/view_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace marker_dim_tool_test {

namespace {

// A drawing shown at 10 units per pixel in a 6000 x 4000 pixel client
// area, the dimension tool current with the default settings.
class MarkerDimToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* key : {"Precision", "Unit", "Add", "Dynamic", "Dimension", "TTpasSM", "Name"})
      WriteProfileString("LineCote", key, nullptr);
    view = std::make_unique<SView>(&doc, &host);
    SetMapping(*view, 10.0, 0, 0, 6000, 4000);
    SetCurrentTool(view.get(), nullptr, kToolMarkerDim, TRUE);
    tool().LoadSettings();
  }
  void TearDown() override {
    tool().SetSettingsDialog({});
    tool().SetFontDialog({});
    tool().m_mode = 0;
    tool().LoadSettings();
    SetCurrentTool(view.get(), nullptr, kToolSel, TRUE);
  }
  static SToolMarkerDim& tool() { return MarkerDimTool(); }
  CPoint Dev(CPoint p) const { return view->DocToDev(p.x, p.y); }
  void Click(CPoint doc, UINT flags = 0) {
    const CPoint p = Dev(doc);
    view->OnMouseMove(flags, p.x, p.y);
    view->OnLButtonDown(MK_LBUTTON | flags, p.x, p.y);
    view->OnLButtonUp(flags, p.x, p.y);
  }
  std::vector<CLignesCotes*> Dimensions() const {
    std::vector<CLignesCotes*> out;
    for (SElem* e : doc.m_elements)
      if (!e->m_erased && e->IsDimensionLines()) out.push_back(static_cast<CLignesCotes*>(e));
    return out;
  }

  SDoc doc;
  RecordingHost host;
  std::unique_ptr<SView> view;
};

TEST_F(MarkerDimToolTest, LinearClicksMakeTheDimensionOfTheirMode) {
  struct Case {
    const char* name;
    int mode;
    CPoint clicks[3];
    int kind;
    CPoint a, b;
    double measure;
  };
  const Case cases[] = {
      {"horizontal", 0, {{0, 0}, {10000, 5000}, {2000, 20000}}, 0, {0, 20000}, {10000, 20000}, 10000},
      {"vertical", 1, {{0, 0}, {5000, 10000}, {20000, 3000}}, 1, {20000, 0}, {20000, 10000}, 10000},
      {"aligned", 2, {{10000, 10000}, {16000, 18000}, {6000, 13000}}, 2, {6000, 13000}, {12000, 21000}, 10000},
      // Measured points nearly level or plumb give a horizontal or vertical
      // dimension through the place clicked.
      {"aligned, nearly level", 2, {{0, 0}, {10000, 500}, {5000, 10000}}, 0, {0, 9726}, {10000, 9726}, 10000},
      {"aligned, nearly plumb", 2, {{0, 0}, {600, 10000}, {10000, 5000}}, 1, {9665, 0}, {9665, 10000}, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tool().m_mode = c.mode;
    tool().LoadSettings();
    const size_t before = Dimensions().size();
    for (const CPoint& p : c.clicks) Click(p);
    const auto dims = Dimensions();
    ASSERT_EQ(dims.size(), before + 1);
    CLignesCotes* d = dims.back();
    EXPECT_EQ(d->m_kind, c.kind);
    EXPECT_NEAR(d->m_lineStart.x, c.a.x, 1);
    EXPECT_NEAR(d->m_lineStart.y, c.a.y, 1);
    EXPECT_NEAR(d->m_lineEnd.x, c.b.x, 1);
    EXPECT_NEAR(d->m_lineEnd.y, c.b.y, 1);
    EXPECT_EQ(d->m_anchorStart, c.clicks[0]);
    EXPECT_EQ(d->m_anchorEnd, c.clicks[1]);
    EXPECT_NEAR(d->m_measure, c.measure, 0.5);
    EXPECT_EQ(d->LabelText(), "1.000 ");
    EXPECT_TRUE(d->IsSelected());
    EXPECT_EQ(tool().m_step, 0);
    // The tool's own mode stays, whatever the element became.
    EXPECT_EQ(tool().m_mode, c.mode);
  }
  // Only the newest dimension is selected.
  const auto dims = Dimensions();
  for (size_t i = 0; i + 1 < dims.size(); ++i) EXPECT_FALSE(dims[i]->IsSelected());
}

TEST_F(MarkerDimToolTest, AngularClicksMeasureTheAngleWithTheArcThroughTheLastClick) {
  tool().m_mode = SToolMarkerDim::kAngular;
  tool().LoadSettings();
  Click({0, 0});
  Click({10000, 0});
  Click({0, 10000});
  EXPECT_TRUE(Dimensions().empty());
  Click({6000, 8000});
  const auto dims = Dimensions();
  ASSERT_EQ(dims.size(), 1u);
  CLignesCotes* d = dims[0];
  EXPECT_EQ(d->m_kind, 3);
  EXPECT_EQ(d->m_vertex, CPoint(0, 0));
  EXPECT_EQ(d->m_lineStart, CPoint(10000, 0));
  EXPECT_EQ(d->m_lineEnd, CPoint(0, 10000));
  EXPECT_EQ(d->m_arcDirection, 0);
  EXPECT_NEAR(d->m_measure, 90.0, 1e-6);
  EXPECT_EQ(d->LabelText(), "90.000 ");
  EXPECT_EQ(tool().m_step, 0);
  // One undo step takes it away.
  doc.Undo(view.get());
  EXPECT_TRUE(Dimensions().empty());
}

TEST_F(MarkerDimToolTest, ClicksSnapToTheNearestPathNodeWithinATenthOfAnInch) {
  auto* path = MakePolyline({{30000, 30000}, {60000, 30000}});
  doc.AddElement(path, false);
  // A small shape: all of its corners within a tenth of an inch of each
  // other.
  doc.AddElement(MakePolyline({{80000, 30000}, {80500, 30000}, {80500, 30400}}), false);
  struct Case {
    CPoint click;
    CPoint expected;
  };
  const Case cases[] = {
      {{30900, 30000}, {30000, 30000}},   // 900 units away: the node
      {{31000, 30000}, {31000, 30000}},   // 1000 units away: the click
      {{59400, 29400}, {60000, 30000}},   // about 850 units from the far end
      {{45000, 30000}, {45000, 30000}},   // on the segment, far from both nodes
      // Three corners within reach: the nearest one, not the first.
      {{80450, 30050}, {80500, 30000}},
      {{80480, 30350}, {80500, 30400}},
      {{80050, 30100}, {80000, 30000}},
  };
  for (const Case& c : cases) {
    tool().LoadSettings();
    Click(c.click);
    EXPECT_EQ(tool().m_p1, c.expected) << c.click.x << "," << c.click.y;
  }
}

TEST_F(MarkerDimToolTest, ShiftKeepsTheSecondPointPlumbOrLevelWithTheFirst) {
  struct Case {
    CPoint offset;  // pixels from the first point, y down
    bool keepsX;
  };
  const Case cases[] = {{{10, -80}, true}, {{80, 10}, false}};
  for (const Case& c : cases) {
    tool().LoadSettings();
    Click({10000, 10000});
    const CPoint first = Dev({10000, 10000});
    const CPoint p = first + c.offset;
    view->OnLButtonDown(MK_LBUTTON | MK_SHIFT, p.x, p.y);
    view->OnLButtonUp(MK_SHIFT, p.x, p.y);
    const CPoint pointer = view->DevToDoc(p.x, p.y);
    if (c.keepsX)
      EXPECT_EQ(tool().m_p2, CPoint(10000, pointer.y));
    else
      EXPECT_EQ(tool().m_p2, CPoint(pointer.x, 10000));
  }
}

TEST_F(MarkerDimToolTest, DoubleClickForTheSecondPointPlacesTheLineThroughIt) {
  Click({0, 0});
  const CPoint p = Dev({10000, 5000});
  view->OnLButtonDown(MK_LBUTTON, p.x, p.y);
  view->OnLButtonUp(0, p.x, p.y);
  view->OnLButtonDblClk(MK_LBUTTON, p.x, p.y);
  view->OnLButtonUp(0, p.x, p.y);
  auto dims = Dimensions();
  ASSERT_EQ(dims.size(), 1u);
  EXPECT_EQ(dims[0]->m_lineStart, CPoint(0, 5000));
  EXPECT_EQ(dims[0]->m_lineEnd, CPoint(10000, 5000));
  EXPECT_EQ(tool().m_step, 0);
  // Ready for a new dimension.
  Click({0, 0});
  Click({20000, 0});
  Click({0, 3000});
  EXPECT_EQ(Dimensions().size(), 2u);
}

TEST_F(MarkerDimToolTest, SettingsGoToTheSelectedDimensionsAndTheProfile) {
  Click({0, 0});
  Click({10000, 0});
  Click({0, 3000});
  CLignesCotes* d = Dimensions().at(0);
  ASSERT_TRUE(d->IsSelected());
  tool().SetSettingsDialog([](SToolMarkerDim::Settings& s) {
    EXPECT_EQ(s.precision, 3);
    EXPECT_EQ(s.unit, 1);
    s.precision = 2;
    s.unit = 0;
    s.writeUnit = 0;
    s.dynamic = 0;
    return true;
  });
  ASSERT_TRUE(tool().EditSettings(view.get()));
  EXPECT_EQ(d->m_decimals, 2);
  EXPECT_EQ(d->m_unit, 0);
  EXPECT_EQ(d->m_includeUnit, 0);
  EXPECT_EQ(d->m_dynamicMeasure, 0);
  EXPECT_EQ(GetProfileInt("LineCote", "Precision", -1), 2u);
  EXPECT_EQ(GetProfileInt("LineCote", "Unit", -1), 0u);
  EXPECT_EQ(GetProfileInt("LineCote", "Add", -1), 0u);
  EXPECT_EQ(GetProfileInt("LineCote", "Dynamic", -1), 0u);

  tool().SetFontDialog([](SToolMarkerDim::FontChoice& f) {
    EXPECT_DOUBLE_EQ(f.height, 0.3);
    f.height = 0.5;
    f.trueType = 0;
    f.name = "/fonts/here/HELVE.VLM";
    return true;
  });
  ASSERT_TRUE(tool().ChooseFont(view.get()));
  EXPECT_DOUBLE_EQ(d->m_textHeight, 0.5);
  EXPECT_EQ(d->m_isTrueType, 0);
  EXPECT_EQ(GetProfileInt("LineCote", "Dimension", -1), 5000u);
  EXPECT_EQ(GetProfileInt("LineCote", "TTpasSM", -1), 0u);
  EXPECT_EQ(GetProfileString("LineCote", "Name", ""), "HELVE.VLM");

  // A later mode command reads them back.
  tool().m_precision = 7;
  tool().LoadSettings();
  EXPECT_EQ(tool().m_precision, 2);
  EXPECT_EQ(tool().m_unit, 0);
  EXPECT_EQ(tool().m_writeUnit, 0);
  EXPECT_EQ(tool().m_dynamic, 0);
  EXPECT_DOUBLE_EQ(tool().m_labelHeight, 0.5);
  EXPECT_EQ(tool().m_trueType, 0);
  EXPECT_TRUE(tool().m_fontName.Right(10) == "/HELVE.VLM") << tool().m_fontName.GetString();

  // A cancelled dialog changes nothing.
  tool().SetSettingsDialog([](SToolMarkerDim::Settings& s) {
    s.precision = 8;
    return false;
  });
  EXPECT_FALSE(tool().EditSettings(view.get()));
  EXPECT_EQ(d->m_decimals, 2);
  EXPECT_EQ(GetProfileInt("LineCote", "Precision", -1), 2u);
}

}  // namespace

}  // namespace marker_dim_tool_test
