// The staggered diamond grid: apexes row by row, the staggered rows between
// them, tall diamonds laid out wide and turned, one undo step for the grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "document/doc.h"
#include "fonts/diamond_grid.h"
#include "path/path.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace diamond_grid_test {

using namespace fonts;

namespace {

class DiamondGrid : public ::testing::Test {
 protected:
  void TearDown() override {
    for (SElem* e : doc.m_elements) delete e;
    doc.m_elements.clear();
  }
  std::vector<EPath*> Live() {
    std::vector<EPath*> out;
    for (SElem* e : doc.m_elements)
      if (!e->m_erased) out.push_back(dynamic_cast<EPath*>(e));
    return out;
  }
  SDoc doc;
};

}  // namespace

TEST_F(DiamondGrid, RowsAndStaggeredRowsHangFromTheirApexes) {
  struct Case {
    int columns, rows;
    double w, h;
    int gap;
    std::vector<CPoint> apexes;
  } cases[] = {
      // Three across, two rows: g = 200 * 500 / 1000 = 100 between rows.
      {3, 2, 1000, 500, 200, {{0, 0}, {2200, 0}, {4400, 0}, {1100, 550}, {3300, 550}, {0, 1100}, {2200, 1100}, {4400, 1100}}},
      // One row: no staggered row.
      {3, 1, 1000, 500, 200, {{0, 0}, {2200, 0}, {4400, 0}}},
      // One column: the staggered rows are empty.
      {1, 3, 1000, 500, 200, {{0, 0}, {0, 1100}, {0, 2200}}},
      // Fractional sizes are cut to whole units; an odd gap halves down.
      {2, 2, 1000.7, 500.9, 101, {{0, 0}, {2102, 0}, {1050, 526}, {0, 1052}, {2102, 1052}}},
  };
  for (const Case& c : cases) {
    TearDown();
    ASSERT_EQ(AddDiamondGrid(doc, c.columns, c.rows, c.w, c.h, c.gap), static_cast<int>(c.apexes.size()));
    const auto live = Live();
    ASSERT_EQ(live.size(), c.apexes.size()) << c.columns << "x" << c.rows;
    for (std::size_t i = 0; i < live.size(); ++i) {
      EPath* d = live[i];
      const CPoint a = c.apexes[i];
      const int hw = static_cast<int>(c.w), hh = static_cast<int>(c.h);
      EXPECT_TRUE(d->IsSelected());
      EXPECT_TRUE(d->m_closed);
      EXPECT_EQ(d->m_kinds, (std::vector<int>{kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine}));
      EXPECT_EQ(d->m_points, (std::vector<CPoint>{a, CPoint(a.x + hw, a.y - hh), CPoint(a.x, a.y - 2 * hh),
                                                   CPoint(a.x - hw, a.y - hh), a}))
          << c.columns << "x" << c.rows << " diamond " << i;
    }
  }
}

TEST_F(DiamondGrid, ATallDiamondIsLaidOutWideAndTurnedAboutTheGridCentre) {
  // Two across of 1000 wide and 2000 high: laid out as 2000 x 1000 at
  // apexes (0, 0) and (2000, 0), spanning x -1000..3000, y -1000..0, then
  // turned a quarter about (1000, -500): one above the other on x = 1000.
  ASSERT_EQ(AddDiamondGrid(doc, 2, 1, 500, 1000, 0), 2);
  const auto live = Live();
  ASSERT_EQ(live.size(), 2u);
  for (const EPath* d : live) {
    int left = d->m_points[0].x, right = left, bottom = d->m_points[0].y, top = bottom;
    for (const CPoint& p : d->m_points) {
      left = std::min(left, p.x), right = std::max(right, p.x);
      bottom = std::min(bottom, p.y), top = std::max(top, p.y);
    }
    EXPECT_NEAR(right - left, 1000, 1);
    EXPECT_NEAR(top - bottom, 2000, 1);
    EXPECT_NEAR((left + right) / 2.0, 1000, 1);
  }
  // Stacked one above the other, touching at the centre of the grid.
  const double y0 = (live[0]->m_points[0].y + live[0]->m_points[2].y) / 2.0;
  const double y1 = (live[1]->m_points[0].y + live[1]->m_points[2].y) / 2.0;
  EXPECT_NEAR(std::abs(y0 - y1), 2000, 1);
  EXPECT_NEAR((y0 + y1) / 2, -500, 1);
}

TEST_F(DiamondGrid, TheGridIsOneUndoStepAndNothingIsAddedForEmptyCounts) {
  EPath* kept = new EPath(CRect(0, 0, 100, 100));
  doc.AddElement(kept, true);
  const auto before = doc.StoreToBytes();
  for (auto [columns, rows, w, h] : {std::tuple{0, 2, 1000.0, 500.0}, std::tuple{2, 0, 1000.0, 500.0},
                                     std::tuple{2, 2, 0.0, 500.0}, std::tuple{2, 2, 1000.0, -5.0},
                                     std::tuple{2, 2, 0.4, 500.0}}) {
    EXPECT_EQ(AddDiamondGrid(doc, columns, rows, w, h, 10), 0);
    EXPECT_EQ(doc.StoreToBytes(), before);
  }
  ASSERT_EQ(AddDiamondGrid(doc, 4, 3, 800, 1200, 50), 4 * 3 + 3 * 2);
  EXPECT_EQ(Live().size(), 1u + 18u);
  doc.Undo(nullptr);
  EXPECT_EQ(Live().size(), 1u);
  EXPECT_EQ(doc.StoreToBytes(), before);
}

}  // namespace diamond_grid_test
