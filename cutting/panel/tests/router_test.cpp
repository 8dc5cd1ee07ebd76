// Router and engraving settings of the panel: the drawing's depth classes,
// cutting one class, the Z values handed to the engine and the bit size
// applied to the cutting copies.
#include <algorithm>

#include "cutting/panel/color_cut.h"
#include "cutting/tests/test_support.h"
#include "document/doc.h"
#include "path/path.h"

namespace cutting::test {
namespace {

EPath* Square(int x, int y, int s, double depth, int passes) {
  auto* p = new EPath();
  p->m_points = {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}, {x, y}};
  p->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
  p->m_closed = 1;
  p->SetPenColor(0xFF0000, 0);
  p->SetEngraveDepth({depth, passes});
  p->RecalcBounds(1);
  return p;
}

class RouterTest : public CutTest {
 protected:
  void SetUp() override {
    CutTest::SetUp();
    WriteModels({{{1, "Router"}, {10, "40"}, {11, "40"}, {16, "GRAVURE"}, {24, "10"}, {40, "PU%x,%y;"},
                  {41, "PD%x,%y;"}}});
    doc.m_elements.push_back(Square(10000, 10000, 10000, 0.5, 1));
    doc.m_elements.push_back(Square(30000, 10000, 10000, 0.5, 2));
    doc.m_elements.push_back(Square(50000, 10000, 10000, 0.25, 1));
  }
  std::vector<double> Depths() {
    std::vector<double> out;
    for (SElem* e : doc.m_elements)
      if (!e->m_erased) out.push_back(e->GetEngraveDepth().depth);
    return out;
  }
  SDoc doc;
};

TEST_F(RouterTest, DepthClassesAreListedAndChoosingOneCutsEveryElementOfThatDepth) {
  CColorCut panel(&doc);
  ASSERT_TRUE(panel.OnInitDialog());
  EXPECT_EQ(panel.m_isEngraver, 1);
  panel.ShowRouterControls(true);
  EXPECT_DOUBLE_EQ(panel.m_zStep, 1.0);
  panel.OpenPanel();
  panel.OnUseDepthObject(true);
  EXPECT_EQ(panel.DepthLines(), (std::vector<std::string>{"0.50x1", "0.50x2", "0.25x1"}));
  EXPECT_EQ(Depths().size(), 3u);
  // Either 0.5 line keeps both 0.5 squares: the passes do not filter.
  panel.OnDepthSelect(1);
  EXPECT_EQ(Depths(), (std::vector<double>{0.5, 0.5}));
  panel.OnDepthSelect(2);
  EXPECT_EQ(Depths(), (std::vector<double>{0.25}));
  panel.OnDepthSelect(7);  // no such line: nothing changes
  EXPECT_EQ(Depths(), (std::vector<double>{0.25}));
  // Unticked: every element again, and no lines.
  panel.OnUseDepthObject(false);
  EXPECT_TRUE(panel.DepthLines().empty());
  EXPECT_EQ(Depths().size(), 3u);
  EXPECT_TRUE(panel.OnCancel());
  EXPECT_EQ(doc.m_elements.size(), 3u);
}

TEST_F(RouterTest, ZValuesGoToTheEngineAndTheBitSizeWidensTheCopies) {
  CColorCut panel(&doc);
  ASSERT_TRUE(panel.OnInitDialog());
  panel.OpenPanel();
  panel.OnZDownChange(0.125);
  panel.OnZUpChange(0.25);
  EXPECT_DOUBLE_EQ(CutEnv().routerDepth, 0.125);
  EXPECT_DOUBLE_EQ(CutEnv().routerLift, 0.25);

  auto widths = [&] {
    std::vector<int> out;
    for (SElem* e : doc.m_elements) {
      CRect r;
      e->GetBounds(&r, FALSE);
      r.NormalizeRect();
      out.push_back(r.Width());
    }
    return out;
  };
  EXPECT_EQ(widths(), (std::vector<int>{10000, 10000, 10000}));
  // 0.8 inch is more than the bit can be: 0.5, a radius of 2500 units.
  panel.m_bitSize = 0.8;
  EXPECT_TRUE(panel.ApplyBitSize());
  EXPECT_DOUBLE_EQ(panel.m_bitSize, 0.5);
  EXPECT_EQ(panel.BitRadius(), 2500);
  const std::vector<int> wide = widths();
  ASSERT_EQ(wide.size(), 3u);
  for (int w : wide) EXPECT_NEAR(w, 15000, 2);
  // The same value again changes nothing; a smaller one starts from the
  // drawing, not from the widened copies.
  EXPECT_FALSE(panel.ApplyBitSize());
  panel.m_bitSize = 0.1;
  EXPECT_TRUE(panel.ApplyBitSize());
  for (int w : widths()) EXPECT_NEAR(w, 11000, 2);
  panel.m_bitSize = 0;
  EXPECT_TRUE(panel.ApplyBitSize());
  EXPECT_EQ(widths(), (std::vector<int>{10000, 10000, 10000}));
}

}  // namespace
}  // namespace cutting::test
