// The selection helpers: a single selected picture, empty paths dropped in
// order, a circle made an ellipse, everything hidden, the first selected
// path copied, the selected texts' bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "document/doc.h"
#include "elements/shapes/circle.h"
#include "elements/shapes/ellipse.h"
#include "fonts/selection_helpers.h"
#include "path/path.h"
#include "text/text_line.h"
#include "text/text_settings.h"

using namespace fonts;

namespace {

struct Picture : EPath {
  BOOL IsPicture() override { return 1; }
  BOOL IsPath() override { return 0; }
};

class SelectionHelpers : public ::testing::Test {
 protected:
  void TearDown() override {
    for (SElem* e : doc.m_elements) delete e;
    doc.m_elements.clear();
  }
  template <typename T>
  T* Add(T* e, bool selected) {
    e->Select(selected ? TRUE : FALSE);
    doc.AddElement(e, true);
    return e;
  }
  SDoc doc;
};

}  // namespace

TEST_F(SelectionHelpers, OnlyOneSelectedPictureAndNothingElseIsASinglePicture) {
  struct Case {
    bool pathSelected;
    int pictures;
    bool single;
  } cases[] = {{true, 1, false}, {false, 1, true}, {false, 2, false}, {false, 0, false}};
  for (const Case& c : cases) {
    TearDown();
    Add(new EPath(CRect(0, 0, 100, 100)), c.pathSelected);
    for (int i = 0; i < c.pictures; ++i) Add(new Picture, true);
    EXPECT_EQ(IsSinglePictureSelected(doc), c.single) << c.pathSelected << c.pictures;
  }
  // An erased picture does not count.
  TearDown();
  Add(new Picture, true)->m_erased = 1;
  Add(new Picture, true);
  EXPECT_TRUE(IsSinglePictureSelected(doc));
}

TEST_F(SelectionHelpers, EmptyPathsLeaveAndTheOthersKeepTheirOrder) {
  EPathArray paths;
  for (int nodes : {0, 3, 0, 5}) {
    auto p = std::make_unique<EPath>();
    for (int k = 0; k < nodes; ++k) {
      p->m_kinds.push_back(k ? kNodeLine : kNodeMove);
      p->m_points.push_back(CPoint(k * 100, nodes));
    }
    paths.push_back(std::move(p));
  }
  RemoveEmptyPaths(paths);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0]->m_kinds.size(), 3u);
  EXPECT_EQ(paths[1]->m_kinds.size(), 5u);
}

TEST_F(SelectionHelpers, ACircleBecomesAnEllipseOfItsBoundsAndStyle) {
  auto* circle = Add(new ECircle(1000, 2000, 5000, 6000), true);
  circle->SetPenColor(RGB(200, 10, 10), 0);
  circle->RecalcBounds(TRUE);
  CRect before;
  circle->GetBounds(&before, FALSE);
  SElem* e = ConvertCircleToEllipse(doc, circle);
  ASSERT_NE(e, circle);
  EXPECT_TRUE(e->IsEllipse());
  EXPECT_TRUE(circle->m_erased);
  EXPECT_EQ(doc.m_elements.back(), e);
  CRect after;
  e->GetBounds(&after, FALSE);
  EXPECT_EQ(after, before);
  EXPECT_EQ(e->GetPenColor(), RGB(200, 10, 10));
  // Anything else comes back unchanged.
  auto* path = Add(new EPath(CRect(0, 0, 10, 10)), true);
  EXPECT_EQ(ConvertCircleToEllipse(doc, path), path);
  EXPECT_FALSE(path->m_erased);
}

TEST_F(SelectionHelpers, HidingMarksEveryElementAndTheFirstSelectedPathIsCopied) {
  Add(new EPath(CRect(0, 0, 10, 10)), false);
  Add(new EEllipse(0, 0, 50, 50), true);
  Add(new EPath(CRect(0, 0, 700, 300)), true);
  Add(new EPath(CRect(0, 0, 900, 900)), true);
  EPath copy;
  ASSERT_TRUE(CopyFirstSelectedPath(doc, &copy));
  CRect r;
  copy.GetBounds(&r, FALSE);
  r.NormalizeRect();
  EXPECT_EQ(r.Width(), 700);
  doc.m_elements.front()->m_locked = 1;
  (*std::next(doc.m_elements.begin()))->m_erased = 1;
  HideAllElements(doc);
  for (SElem* e : doc.m_elements) EXPECT_TRUE(e->m_erased);
  EPath none;
  EXPECT_FALSE(CopyFirstSelectedPath(doc, &none));
}

TEST_F(SelectionHelpers, TheSelectedTextsBoundsAreTheirCharactersBoxes) {
  CRect r;
  EXPECT_TRUE(GetSelectedTextBounds(doc, r).IsRectEmpty());
  ResetTextSettings();
  LOGFONTA lf{};
  std::strncpy(lf.lfFaceName, "DejaVu Sans", 31);
  lf.lfWeight = 400;
  auto* a = new ETextLine();
  a->InitText("AB", 1.0, 0, 0, ScreenMeasureDC(), nullptr, "DejaVu Sans", 1, &lf, false);
  Add(a, true);
  auto* b = new ETextLine();
  b->InitText("C", 1.0, 50000, 30000, ScreenMeasureDC(), nullptr, "DejaVu Sans", 1, &lf, false);
  Add(b, false);
  GetSelectedTextBounds(doc, r);
  EXPECT_GT(r.Width(), 10000);
  EXPECT_LT(r.right, 50000);
  b->Select(TRUE);
  GetSelectedTextBounds(doc, r);
  EXPECT_GT(r.right, 50000);
  EXPECT_FALSE(HasMarkedTextOutline(doc));
  EPathArray outlines;
  CollectTextOutlines(doc, outlines);
  EXPECT_TRUE(outlines.empty());  // plain letters carry no outline paths
}
