// The dashed outline of pen styles 7 and 8: the device's dash or dot pen
// when dashes would be tiny, else dashes of a fixed document length drawn
// with a geometric pen; the element's own pen width stays as it is.
#include <gtest/gtest.h>

#include <sstream>

#include "elements/display_settings.h"
#include "path/path.h"
#include "path/path_miter.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/recording_dc.h"
#include "test_view.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace miter_test {

namespace {

std::unique_ptr<EPath> Line(int length, int penStyle) {
  auto p = std::make_unique<EPath>();
  p->SetGeometry({kNodeMove, kNodeLine}, {CPoint(0, 0), CPoint(length, 0)});
  p->m_closed = 0;
  p->m_pen.lopnStyle = static_cast<UINT>(penStyle);
  p->m_pen.lopnWidth.x = 200;
  p->m_pen.lopnColor = RGB(0, 0, 255);
  p->SetLineCap(PS_ENDCAP_FLAT);
  p->SetLineJoin(PS_JOIN_MITER);
  p->RecalcBounds(1);
  return p;
}

// The style word of the pen selected for the outline.
unsigned PenStyleDrawn(const CRecordingDC& dc) {
  for (const DCCall& c : dc.CallsNamed("SelectObject")) {
    const auto at = c.text.find("pen style=0x");
    if (at == std::string::npos) continue;
    unsigned style = 0;
    std::istringstream(c.text.substr(at + 12)) >> std::hex >> style;
    if (style & PS_GEOMETRIC) return style;
  }
  return 0;
}

TEST(MiterOutline, TinyDashesUseTheDevicePenAndLongerOnesAreDrawnOneByOne) {
  struct Case {
    int style;
    double unitsPerPixel;
    unsigned dash;   // PS_DASH, PS_DOT or PS_SOLID (drawn dash by dash)
    size_t lines;    // dashes drawn for a 5000-unit line
  };
  const Case cases[] = {
      {7, 250.0, PS_DASH, 0},   // 500 units make 2 pixels
      {7, 500.0, PS_DOT, 0},    // 1 pixel
      {8, 500.0, PS_DASH, 0},   // style 8 steps 1000 units: 2 pixels
      {7, 10.0, PS_SOLID, 4},   // 50 pixels: ten pieces of 500, dash and gap in turn
      {8, 10.0, PS_SOLID, 2},   // five pieces of 1000
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " scale " << c.unitsPerPixel);
    auto path = Line(5000, c.style);
    TestView view(c.unitsPerPixel);
    CRecordingDC dc;
    std::vector<CPoint> device = {view.DocToDev(0, 0), view.DocToDev(5000, 0)};
    DrawMiterOutline(*path, &dc, &view, c.style, device);
    const unsigned style = PenStyleDrawn(dc);
    ASSERT_NE(style, 0u);
    EXPECT_EQ(style & 0xF, c.dash);
    EXPECT_EQ(style & PS_ENDCAP_MASK, static_cast<unsigned>(PS_ENDCAP_FLAT));
    EXPECT_EQ(style & PS_JOIN_MASK, static_cast<unsigned>(PS_JOIN_MITER));
    if (c.dash == PS_SOLID) {
      EXPECT_EQ(dc.Count("LineTo"), c.lines);
      EXPECT_EQ(dc.Count("Polyline"), 0u);
    } else {
      EXPECT_EQ(dc.Count("Polyline"), 1u);
      EXPECT_EQ(dc.Count("SetMiterLimit"), 1u);
    }
    EXPECT_EQ(dc.Count("SaveDC"), dc.Count("RestoreDC"));
  }
}

TEST(MiterOutline, DashesFollowTheLineAndOutlineViewLeavesThePenWidth) {
  auto path = Line(5000, 7);
  TestView view(10.0);
  CRecordingDC dc;
  const bool wire = WireframeMode;
  WireframeMode = true;
  DrawMiterOutline(*path, &dc, &view, 7, {});
  WireframeMode = wire;
  EXPECT_EQ(path->m_pen.lopnWidth.x, 200);  // nothing stored in the element
  // Dashes from 1000 to 1500, 2000 to 2500, ...: device x 100 to 150 and so on.
  const auto lines = dc.CallsNamed("LineTo");
  ASSERT_EQ(lines.size(), 4u);
  for (size_t k = 0; k < lines.size(); ++k) {
    const DCCall& line = lines[k];
    EXPECT_EQ(line.args[0], static_cast<long long>(150 + 100 * k));
    EXPECT_EQ(line.args[1], 0);
  }
  // The pen is 200 units wide: 20 pixels at this scale.
  EXPECT_NE(dc.CallsNamed("SelectObject")[0].text.find("width=20"), std::string::npos);
}

// The path's own drawing adds the dashed outline for these styles.
TEST(MiterOutline, ThePathDrawingCallsIt) {
  size_t lines[2] = {};
  for (int k = 0; k < 2; ++k) {
    auto path = Line(5000, k == 0 ? 0 : 7);
    TestView view(10.0);
    CRecordingDC dc;
    path->Draw(&view, &dc, 0, 0, 1000, 1000, R2_COPYPEN);
    lines[k] = dc.Count("LineTo");
  }
  EXPECT_EQ(lines[1], lines[0] + 4);  // the four dashes over the ordinary drawing
}

}  // namespace

}  // namespace miter_test
