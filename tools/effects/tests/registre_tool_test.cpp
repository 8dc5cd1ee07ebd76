// The registration-mark tool driven through the view: a click, a
// double-click with and without a selection, the key S, Tab and the style
// chooser, and the undo steps they make.
#include <gtest/gtest.h>

#include <vector>

#include "document/doc.h"
#include "elements/shapes/registre.h"
#include "platform/profile.h"
#include "tools/effects/tool_registre.h"
#include "view/tests/view_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace registre_tool_test {

namespace {

// A drawing shown at 10 units per pixel, origin at the bottom left of a
// 6000 x 4000 pixel client area, the registration tool current.
class RegistreToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view = std::make_unique<SView>(&doc, &host);
    SetMapping(*view, 10.0, 0, 0, 6000, 4000);
    tool().SetMarkKind(1);
    SetCurrentTool(view.get(), nullptr, kToolRegistre, TRUE);
  }
  void TearDown() override {
    SetCurrentTool(view.get(), nullptr, kToolSel, TRUE);
    tool().SetStyleChooser({});
  }
  static SToolRegistre& tool() { return ::RegistreTool(); }
  CPoint Dev(int x, int y) const { return view->DocToDev(x, y); }
  void Click(CPoint p) {
    view->OnLButtonDown(MK_LBUTTON, p.x, p.y);
    view->OnLButtonUp(0, p.x, p.y);
  }
  void DoubleClick(CPoint p) {
    Click(p);
    view->OnLButtonDblClk(MK_LBUTTON, p.x, p.y);
    view->OnLButtonUp(0, p.x, p.y);
  }
  std::vector<CRegistre*> Marks() const {
    std::vector<CRegistre*> out;
    for (SElem* e : doc.m_elements)
      if (!e->m_erased && e->IsRegistre()) out.push_back(static_cast<CRegistre*>(e));
    return out;
  }
  static CPoint Centre(SElem* e) {
    CRect b;
    e->GetBounds(&b, FALSE);
    return CPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  }
  EPath* SelectedBox(int l, int b, int r, int t) {
    EPath* p = MakePolyline({{l, b}, {r, b}, {r, t}, {l, t}, {l, b}}, true);
    p->Select(TRUE);
    doc.AddElement(p, false);
    doc.RecomputeSelectionKinds(doc.m_elements);
    return p;
  }

  SDoc doc;
  RecordingHost host;
  std::unique_ptr<SView> view;
};

TEST_F(RegistreToolTest, ClickPlacesOneSelectedMarkCentredOnThePointInItsOwnStep) {
  const auto before = doc.StoreToBytes();
  Click(Dev(10000, 20000));
  const auto marks = Marks();
  ASSERT_EQ(marks.size(), 1u);
  CRect b;
  marks[0]->GetBounds(&b, FALSE);
  b.NormalizeRect();
  EXPECT_EQ(b, CRect(7500, 17500, 12500, 22500));
  EXPECT_TRUE(marks[0]->IsSelected());
  EXPECT_TRUE(tool().m_rubber.IsRectEmpty());
  doc.Undo(view.get());
  EXPECT_EQ(doc.StoreToBytes(), before);
  doc.Redo(view.get());
  EXPECT_EQ(Marks().size(), 1u);
}

TEST_F(RegistreToolTest, PressShowsTheRubberSquareThatFollowsThePointer) {
  const CPoint p = Dev(10000, 20000);
  view->OnLButtonDown(MK_LBUTTON, p.x, p.y);
  EXPECT_EQ(tool().m_rubber, CRect(7500, 17500, 12500, 22500));
  const CPoint q = Dev(30000, 10000);
  view->OnMouseMove(MK_LBUTTON, q.x, q.y);
  EXPECT_EQ(tool().m_rubber, CRect(27500, 7500, 32500, 12500));
  view->OnLButtonUp(0, q.x, q.y);
  ASSERT_EQ(Marks().size(), 1u);
  EXPECT_EQ(Centre(Marks()[0]), CPoint(30000, 10000));
}

TEST_F(RegistreToolTest, DoubleClickFramesTheSelectionWithFiveMarksInOneStep) {
  SelectedBox(0, 0, 40000, 20000);
  DoubleClick(Dev(60000, 30000));
  const auto marks = Marks();
  ASSERT_EQ(marks.size(), 6u);
  EXPECT_EQ(Centre(marks[0]), CPoint(60000, 30000));  // the first click
  const std::vector<CPoint> frame = {{0, 0}, {40000, 0}, {40000, 20000}, {0, 20000}, {20000, 10000}};
  for (size_t i = 0; i < frame.size(); ++i) EXPECT_EQ(Centre(marks[i + 1]), frame[i]) << i;
  EXPECT_EQ(tool().m_dblClickGuard, 0);
  // The five go with one Undo; the first click's mark stays.
  doc.Undo(view.get());
  EXPECT_EQ(Marks().size(), 1u);
}

TEST_F(RegistreToolTest, DoubleClickWithNothingSelectedPlacesOneMarkPerClick) {
  DoubleClick(Dev(20000, 20000));
  const auto marks = Marks();
  ASSERT_EQ(marks.size(), 2u);
  for (CRegistre* m : marks) EXPECT_EQ(Centre(m), CPoint(20000, 20000));
}

TEST_F(RegistreToolTest, KeySFramesTheSelectionAndNothingWithoutOne) {
  view->OnKeyDown('S', 1, 0);
  EXPECT_TRUE(Marks().empty());
  SelectedBox(10000, 10000, 30000, 20000);
  view->OnKeyDown('S', 1, 0);
  ASSERT_EQ(Marks().size(), 5u);
  EXPECT_EQ(Centre(Marks()[4]), CPoint(20000, 15000));
}

TEST_F(RegistreToolTest, TabStepsTheStyleAndKeepsItInTheProfile) {
  tool().SetMarkKind(3);
  std::vector<int> seen, stored;
  for (int i = 0; i < 5; ++i) {
    view->OnKeyDown(VK_TAB, 1, 0);
    seen.push_back(tool().MarkKind());
    stored.push_back(static_cast<int>(GetProfileInt("Cut", "Reg", 0)));
  }
  EXPECT_EQ(seen, (std::vector<int>{4, 5, 1, 2, 3}));
  EXPECT_EQ(stored, seen);
}

TEST_F(RegistreToolTest, StylesOutsideOneToFiveBecomeOne) {
  struct Case { int in, out; };
  for (Case c : {Case{0, 1}, Case{-3, 1}, Case{1, 1}, Case{5, 5}, Case{6, 1}, Case{99, 1}}) {
    tool().SetMarkKind(c.in);
    EXPECT_EQ(tool().MarkKind(), c.out) << c.in;
  }
}

TEST_F(RegistreToolTest, RightButtonAsksForAStyleAndCancelKeepsIt) {
  tool().SetMarkKind(2);
  WriteProfileInt("Cut", "Reg", 2);
  int shown = 0;
  tool().SetStyleChooser([&](int current) {
    shown = current;
    return 0;
  });
  view->OnRButtonDown(MK_RBUTTON, 10, 10);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(tool().MarkKind(), 2);
  tool().SetStyleChooser([](int) { return 4; });
  view->OnRButtonDown(MK_RBUTTON, 10, 10);
  EXPECT_EQ(tool().MarkKind(), 4);
  EXPECT_EQ(GetProfileInt("Cut", "Reg", 0), 4u);
  // The style shapes the next mark.
  Click(Dev(20000, 20000));
  auto* expected = tool().MakeMark(CPoint(20000, 20000));
  EXPECT_EQ(Marks()[0]->m_points, expected->m_points);
  delete expected;
}

}  // namespace

}  // namespace registre_tool_test
