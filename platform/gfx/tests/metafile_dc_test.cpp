#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gfx/gdi.h"
#include "platform/gfx/metafile_dc.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace metafile_dc_test {

namespace {

// The width and height, in inches, of the box a placeable metafile's header
// gives for what it draws.
struct Size {
  double width = 0, height = 0;
};

Size BoxOf(const CMetaFileDC& dc) {
  const std::vector<BYTE> bytes = dc.Bytes();
  if (bytes.size() < 22) return {};
  auto u16 = [&](std::size_t at) { return static_cast<int>(bytes[at] | (bytes[at + 1] << 8)); };
  const int units = u16(14);
  if (units == 0) return {};
  return {static_cast<double>(u16(10) - u16(6)) / units, static_cast<double>(u16(12) - u16(8)) / units};
}

}  // namespace

// A metafile keeps no clip of its own: what is drawn under a clip made from a
// path (a fill, and the stroke of a wide pen) is recorded cut to the path;
// once RestoreDC lets go of the clip, shapes are recorded whole again.
TEST(MetafileDC, ShapesUnderAPathClipAreRecordedCutToIt) {
  CMetaFileDC dc;
  dc.SetMapMode(MM_HIENGLISH);  // a thousandth of an inch
  dc.BeginPath();
  dc.Rectangle(0, 0, 1000, 2000);
  dc.EndPath();
  const int saved = dc.SaveDC();
  ASSERT_TRUE(dc.SelectClipPath(RGN_AND));
  CPen none(PS_NULL, 0, RGB(0, 0, 0));
  CBrush red(RGB(255, 0, 0));
  CPen* oldPen = dc.SelectObject(&none);
  CBrush* oldBrush = dc.SelectObject(&red);
  dc.Rectangle(-3000, -3000, 4000, 500);
  CPen wide(PS_SOLID, 400, RGB(0, 0, 255));
  dc.SelectObject(&wide);
  dc.MoveTo(-5000, 1500);
  dc.LineTo(6000, 1500);
  Size box = BoxOf(dc);
  EXPECT_NEAR(box.width, 1.0, 0.002);
  EXPECT_NEAR(box.height, 1.7, 0.002);  // the fill to 0.5 inch, the pen to 1.7
  ASSERT_TRUE(dc.RestoreDC(saved));
  dc.SelectObject(&none);
  dc.Rectangle(2000, 0, 3000, 1000);
  box = BoxOf(dc);
  EXPECT_NEAR(box.width, 3.0, 0.002);
  // Without a path there is no clip to make: what follows is kept whole.
  EXPECT_FALSE(dc.SelectClipPath(RGN_AND));
  dc.Rectangle(4000, 0, 5000, 1000);
  box = BoxOf(dc);
  EXPECT_NEAR(box.width, 5.0, 0.002);
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);
}

}  // namespace metafile_dc_test
