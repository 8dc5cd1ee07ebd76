// Contours of single elements (closed, open, nearly closed, not paths) and
// engraving pockets: nested inner contours step apart, exclusion paths
// taken out once, a pocket cut in two going on as two.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "document/doc.h"
#include "elements/shapes/ellipse.h"
#include "fonts/element_contour.h"
#include "offset/booleans.h"
#include "path/path.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace element_contour_test {

using namespace fonts;

namespace {

class ElementContour : public ::testing::Test {
 protected:
  void SetUp() override { InstallOffsetEngine(); }
  void TearDown() override {
    for (SElem* e : doc.m_elements) delete e;
    doc.m_elements.clear();
  }
  static CRect Bounds(EPath& p) {
    CRect r;
    p.GetBounds(&r, FALSE);
    r.NormalizeRect();
    return r;
  }
  std::vector<EPath*> Added() const {
    std::vector<EPath*> out;
    for (SElem* e : doc.m_elements)
      if (!e->m_erased && e->IsPath()) out.push_back(static_cast<EPath*>(e));
    return out;
  }
  SDoc doc;
};

std::unique_ptr<EPath> Polyline(const std::vector<CPoint>& pts) {
  auto p = std::make_unique<EPath>();
  for (std::size_t k = 0; k < pts.size(); ++k) {
    p->m_kinds.push_back(k == 0 ? kNodeMove : kNodeLine);
    p->m_points.push_back(pts[k]);
  }
  p->RecalcBounds(1);
  return p;
}

struct Progress : PocketProgress {
  int upper = -1, steps = 0, cancelAt = -1;
  void Begin(int u) override { upper = u; }
  bool Step() override { return ++steps != cancelAt; }
  void End() override {}
};

}  // namespace

TEST_F(ElementContour, AClosedRectangleGetsItsOuterThenItsInnerContour) {
  EPath rect(CRect(0, 0, 10000, 4000));
  rect.Select(TRUE);
  EPathArray result;
  ContourElement(doc, 0, 100, 1, 1, 1, &rect, result);
  ASSERT_EQ(result.size(), 2u);
  const CRect outer = Bounds(*result[0]), inner = Bounds(*result[1]);
  EXPECT_NEAR(outer.left, -100, 2);
  EXPECT_NEAR(outer.right, 10100, 2);
  EXPECT_NEAR(outer.Height(), 4200, 4);
  EXPECT_NEAR(inner.left, 100, 2);
  EXPECT_NEAR(inner.Width(), 9800, 4);
  EXPECT_NEAR(inner.Height(), 3800, 4);
  for (auto& p : result) {
    EXPECT_FALSE(p->IsSelected());
    EXPECT_EQ(p->m_pathOperation, kContourWorkMark);
  }
}

TEST_F(ElementContour, OpenPathsGetBothSidesAndOtherElementsNothing) {
  struct Case {
    std::vector<CPoint> points;
    std::size_t contours;
  } cases[] = {
      {{{0, 0}, {5000, 0}, {5000, 3000}}, 2},            // open: both sides, whatever was asked
      {{{0, 0}, {5000, 0}, {5000, 3000}, {3, 0}}, 2},   // 3 units apart: closed, outer and inner
      {{{0, 0}, {5000, 0}}, 0},                          // two nodes
  };
  for (const Case& c : cases) {
    auto p = Polyline(c.points);
    EPathArray result;
    ContourElement(doc, 0, 200, 1, c.points.size() == 4 ? 1 : 0, 1, p.get(), result);
    EXPECT_EQ(result.size(), c.contours) << c.points.size();
    if (c.points.size() == 3) {
      for (auto& r : result) EXPECT_FALSE(r->EndsMeet());
    }
  }
  EEllipse ellipse(0, 0, 4000, 3000);
  EPathArray result;
  ContourElement(doc, 0, 200, 1, 1, 1, &ellipse, result);
  EXPECT_TRUE(result.empty());
}

TEST_F(ElementContour, APocketIsClearedByNestedContoursStepApart) {
  EPathArray work;
  work.push_back(std::make_unique<EPath>(CRect(0, 0, 10000, 4000)));
  EPathArray exclusions;
  Progress progress;
  EngravePocket(doc, &progress, work, exclusions, 500, SEngraveDepth{0.2, 3}, RGB(0, 0, 255));
  EXPECT_EQ(progress.upper, 10);  // 4000 / 1000 raised to 10
  const auto added = Added();
  ASSERT_EQ(added.size(), 3u);
  for (std::size_t k = 0; k < added.size(); ++k) {
    const CRect r = Bounds(*added[k]);
    const int inset = 500 * static_cast<int>(k + 1);
    EXPECT_NEAR(r.left, inset, 3);
    EXPECT_NEAR(r.top, inset, 3);
    EXPECT_NEAR(r.right, 10000 - inset, 3);
    EXPECT_NEAR(r.bottom, 4000 - inset, 3);
    EXPECT_DOUBLE_EQ(added[k]->GetEngraveDepth().depth, 0.2);
    EXPECT_EQ(added[k]->GetEngraveDepth().passes, 3);
    EXPECT_EQ(added[k]->GetPenColor(), RGB(0, 0, 255));
  }
  // Step 0 does nothing; a cancel stops at once.
  work.push_back(std::make_unique<EPath>(CRect(0, 0, 10000, 4000)));
  EngravePocket(doc, &progress, work, exclusions, 0, SEngraveDepth{}, 0);
  EXPECT_EQ(Added().size(), 3u);
  Progress cancel;
  cancel.cancelAt = 1;
  EngravePocket(doc, &cancel, work, exclusions, 500, SEngraveDepth{}, 0);
  EXPECT_EQ(Added().size(), 3u);
}

TEST_F(ElementContour, ExclusionsAreTakenOutOnceAndCutPocketsGoOnApart) {
  // A bar across the middle cuts the pocket in two; a far square never meets it.
  EPathArray work;
  work.push_back(std::make_unique<EPath>(CRect(0, 0, 10000, 4000)));
  EPathArray exclusions;
  exclusions.push_back(std::make_unique<EPath>(CRect(4500, -1000, 5500, 5000)));
  exclusions.push_back(std::make_unique<EPath>(CRect(50000, 0, 51000, 1000)));
  EPath* far = exclusions[1].get();
  EngravePocket(doc, nullptr, work, exclusions, 500, SEngraveDepth{}, 0);
  ASSERT_EQ(exclusions.size(), 1u);
  EXPECT_EQ(exclusions[0].get(), far);
  const auto added = Added();
  // The first contour (500 in) is cut into a left and a right piece, each
  // then shrinking on its own: pieces on both sides of the bar.
  int left = 0, right = 0;
  for (EPath* p : added) {
    const CRect r = Bounds(*p);
    EXPECT_TRUE(r.right <= 4500 + 3 || r.left >= 5500 - 3) << r.left << " " << r.right;
    (r.right <= 4503 ? left : right)++;
  }
  EXPECT_GE(left, 2);
  EXPECT_EQ(left, right);
}

TEST_F(ElementContour, SubtractingKeepsAPathThatNoExclusionMeets) {
  EPath p(CRect(0, 0, 1000, 1000));
  EPathArray exclusions;
  exclusions.push_back(std::make_unique<EPath>(CRect(5000, 5000, 6000, 6000)));
  exclusions.push_back(std::make_unique<EPath>(CRect(8000, 5000, 9000, 6000)));
  EPathArray result;
  SubtractExclusions(exclusions, &p, result, 0);
  // One copy, not one per exclusion; the exclusions stay.
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(Bounds(*result[0]), CRect(0, 0, 1000, 1000));
  EXPECT_EQ(exclusions.size(), 2u);
}

}  // namespace element_contour_test
