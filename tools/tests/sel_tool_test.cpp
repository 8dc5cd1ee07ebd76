#include <gtest/gtest.h>

#include <string>

#include "tools/tool_sel.h"
#include "view/sel_tracker.h"
#include "view/tests/view_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace sel_tool_test {

namespace {

class SelTool : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureToolsRegistered();
    view = std::make_unique<SView>(&doc, &host);
    SetMapping(*view, 10.0, 0, 0, 1000, 500);
    SetCurrentTool(view.get(), nullptr, kToolSel, FALSE);
    g_shiftDown = g_ctrlDown = g_altDown = false;
    // Two overlapping squares and one apart (document units, 10 per pixel).
    low = MakeSquare(1000, 1000, 1000);   // pixels 100-200
    high = MakeSquare(1500, 1500, 1000);  // pixels 150-250
    apart = MakeSquare(6000, 1000, 500);  // pixels 600-650
    for (EPath* p : {low, high, apart}) doc.AddElement(p, false);
    doc.ClearSelection();
  }
  void TearDown() override { SetCurrentTool(nullptr, nullptr, kToolSel, FALSE); }
  CPoint Dev(int x, int y) { return view->DocToDev(x, y); }
  void Click(CPoint p, UINT mods = 0) {
    view->OnLButtonDown(MK_LBUTTON | mods, p.x, p.y);
    view->OnLButtonUp(mods, p.x, p.y);
  }
  void Band(CPoint a, CPoint b, UINT mods = 0) {
    view->OnLButtonDown(MK_LBUTTON | mods, a.x, a.y);
    view->OnMouseMove(MK_LBUTTON | mods, b.x, b.y);
    view->OnLButtonUp(mods, b.x, b.y);
  }
  SDoc doc;
  RecordingHost host;
  std::unique_ptr<SView> view;
  EPath *low = nullptr, *high = nullptr, *apart = nullptr;
};

TEST_F(SelTool, ClickPicksTheTopmostElementOnItsOutline) {
  Click(Dev(2000, 2000));  // on the right edge of `low`, inside `high`
  EXPECT_TRUE(high->IsSelected() != low->IsSelected());
  Click(Dev(2500, 2000));  // on the right edge of `high`
  EXPECT_TRUE(high->IsSelected());
  EXPECT_FALSE(low->IsSelected());
  EXPECT_NE(view->GetTracker(), nullptr);
}

TEST_F(SelTool, ClickOnEmptySpaceClearsTheSelection) {
  Click(Dev(6000, 1200));
  ASSERT_TRUE(apart->IsSelected());
  Click(Dev(40000, 40000));
  EXPECT_FALSE(apart->IsSelected());
  EXPECT_EQ(view->GetTracker(), nullptr);
}

TEST_F(SelTool, ShiftClickAddsAndNeverRemoves) {
  Click(Dev(6000, 1200));
  Click(Dev(1000, 1200), MK_SHIFT);
  EXPECT_TRUE(apart->IsSelected());
  EXPECT_TRUE(low->IsSelected());
  Click(Dev(1000, 1200), MK_SHIFT);  // already selected: arms a band instead
  EXPECT_TRUE(low->IsSelected());
}

struct BandCase {
  CPoint a, b;  // document points
  bool low, high, apart;
};

class RubberBand : public SelTool, public ::testing::WithParamInterface<BandCase> {};

TEST_P(RubberBand, SelectsOnlyWhatLiesWhollyInside) {
  const BandCase c = GetParam();
  Click(Dev(6000, 1200));  // a previous selection the band replaces
  Band(Dev(c.a.x, c.a.y), Dev(c.b.x, c.b.y));
  EXPECT_EQ(low->IsSelected() != 0, c.low);
  EXPECT_EQ(high->IsSelected() != 0, c.high);
  EXPECT_EQ(apart->IsSelected() != 0, c.apart);
}

INSTANTIATE_TEST_SUITE_P(Table, RubberBand,
                         ::testing::Values(BandCase{CPoint(500, 500), CPoint(2200, 2200), true, false, false},
                                           BandCase{CPoint(2700, 2700), CPoint(500, 500), true, true, false},
                                           BandCase{CPoint(1200, 500), CPoint(7000, 3000), false, true, true},
                                           BandCase{CPoint(30000, 30000), CPoint(31000, 31000), false, false, false}));

TEST_F(SelTool, LockedElementsAreNeverSelectedByABand) {
  apart->SetLocked(TRUE);
  Band(Dev(500, 500), Dev(9000, 3000));
  EXPECT_TRUE(low->IsSelected());
  EXPECT_FALSE(apart->IsSelected());
}

struct NudgeCase {
  UINT key;
  bool ctrl;
  int dx, dy;
};

class Nudge : public SelTool, public ::testing::WithParamInterface<NudgeCase> {};

TEST_P(Nudge, ArrowKeysMoveByScreenPixels) {
  const NudgeCase c = GetParam();
  Click(Dev(6000, 1200));
  CRect before;
  apart->GetBounds(&before, FALSE);
  g_ctrlDown = c.ctrl;
  view->OnKeyDown(c.key, 1, 0);
  g_ctrlDown = false;
  CRect after;
  apart->GetBounds(&after, FALSE);
  EXPECT_EQ(after.left - before.left, c.dx);
  EXPECT_EQ(after.top - before.top, c.dy);
  EXPECT_EQ(doc.m_undoLabels.back(), 2435u);
  EXPECT_NE(view->GetTracker(), nullptr);  // rebuilt after the key
}

INSTANTIATE_TEST_SUITE_P(Table, Nudge,
                         ::testing::Values(NudgeCase{VK_LEFT, false, -10, 0}, NudgeCase{VK_RIGHT, false, 10, 0},
                                           NudgeCase{VK_UP, false, 0, 10}, NudgeCase{VK_DOWN, false, 0, -10},
                                           NudgeCase{VK_RIGHT, true, 150, 0}, NudgeCase{VK_DOWN, true, 0, -150}));

TEST_F(SelTool, ArrowKeysWithNothingSelectedMoveNothing) {
  const int steps = doc.m_undoStep;
  view->OnKeyDown(VK_LEFT, 1, 0);
  EXPECT_EQ(doc.m_undoStep, steps);
}

TEST_F(SelTool, DeleteErasesTheSelectionAndUndoBringsItBack) {
  Click(Dev(6000, 1200));
  view->OnKeyDown(VK_DELETE, 1, 0);
  EXPECT_EQ(LiveCount(doc), 2);
  EXPECT_EQ(doc.m_undoLabels.back(), 2406u);
  EXPECT_EQ(view->GetTracker(), nullptr);
  view->OnEditUndo();
  EXPECT_EQ(LiveCount(doc), 3);
}

TEST_F(SelTool, CtrlDragLeavesACopyBehind) {
  Click(Dev(6000, 1200));
  const CRect r = view->GetTracker()->GetRect();
  const CPoint grab((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  view->OnLButtonDown(MK_LBUTTON | MK_CONTROL, grab.x, grab.y);
  view->OnMouseMove(MK_LBUTTON | MK_CONTROL, grab.x + 50, grab.y);
  view->OnLButtonUp(MK_CONTROL, grab.x + 50, grab.y);
  ASSERT_EQ(LiveCount(doc), 4);
  CRect moved;
  apart->GetBounds(&moved, FALSE);
  EXPECT_EQ(moved.left, 6500);
  int copiesInPlace = 0;
  for (SElem* e : LiveElements(doc)) {
    CRect b;
    e->GetBounds(&b, FALSE);
    if (e != apart && b.left == 6000 && b.top == 1000) ++copiesInPlace;
  }
  EXPECT_EQ(copiesInPlace, 1);
}

TEST_F(SelTool, ClickOnTheTrackerWithoutMovingKeepsTheSelection) {
  Band(Dev(500, 500), Dev(2700, 2700));  // selects low and high
  ASSERT_TRUE(low->IsSelected() && high->IsSelected());
  const int steps = doc.m_undoStep;
  Click(Dev(2400, 2000));  // inside the tracker, on no outline
  EXPECT_TRUE(low->IsSelected());
  EXPECT_TRUE(high->IsSelected());
  EXPECT_EQ(doc.m_undoStep, steps);  // nothing moved
}

TEST_F(SelTool, ClickOnTheTrackerOverAnUnselectedElementPicksIt) {
  Click(Dev(1000, 1200));
  Click(Dev(6000, 1200), MK_SHIFT);  // low and apart: the tracker spans high too
  ASSERT_TRUE(low->IsSelected() && apart->IsSelected());
  ASSERT_EQ(view->TrackerHitTest(Dev(2500, 1800).x, Dev(2500, 1800).y), 8);
  Click(Dev(2500, 1800));  // on the right edge of high
  EXPECT_TRUE(high->IsSelected());
  EXPECT_FALSE(low->IsSelected());
  EXPECT_FALSE(apart->IsSelected());
}

// Elements a command selected, the frame not built for them: the view's
// next repaint frames them, and a press on one before that takes it as a
// press in the frame; neither drops the selection. Without a frame the
// press started a marquee of nothing, which dropped it.
struct UnframedCase {
  const char* what;
  bool repaint;  // the view repaints before the click
};

class UnframedSelection : public SelTool, public ::testing::WithParamInterface<UnframedCase> {};

TEST_P(UnframedSelection, IsFramedAndAClickOnItKeepsIt) {
  SCOPED_TRACE(GetParam().what);
  low->Select(TRUE);
  apart->Select(TRUE);
  ASSERT_EQ(view->GetTracker(), nullptr);
  if (GetParam().repaint) {
    view->FollowSelection();
    ASSERT_NE(view->GetTracker(), nullptr) << "the repaint left the selection unframed";
    const CRect b = doc.GetSelectionBounds(false, 0, false);
    CRect d = view->DocToDevRect(b.left, b.top, b.right, b.bottom);
    d.NormalizeRect();
    CRect framed = view->GetTracker()->GetRect();
    framed.NormalizeRect();
    EXPECT_EQ(framed, d);
  }
  Click(Dev(1000, 1200));  // on the left edge of low
  EXPECT_TRUE(low->IsSelected());
  EXPECT_TRUE(apart->IsSelected());
  EXPECT_FALSE(high->IsSelected());
  EXPECT_NE(view->GetTracker(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(SelTool, UnframedSelection,
                         ::testing::Values(UnframedCase{"framed by a repaint", true},
                                           UnframedCase{"clicked before any repaint", false}),
                         [](const ::testing::TestParamInfo<UnframedCase>& i) {
                           return std::string(i.param.repaint ? "Repainted" : "NotRepainted");
                         });

// While a marquee is drawn the selection it will replace has no frame, even
// through a repaint; the release frames what the marquee took.
TEST_F(SelTool, AMarqueeUnderWayIsNotFramedByARepaint) {
  Click(Dev(6000, 1200));
  ASSERT_NE(view->GetTracker(), nullptr);
  const CPoint a = Dev(500, 500), b = Dev(2700, 2700);
  view->OnLButtonDown(MK_LBUTTON, a.x, a.y);
  view->OnMouseMove(MK_LBUTTON, b.x, b.y);
  view->FollowSelection();
  EXPECT_EQ(view->GetTracker(), nullptr);
  view->OnLButtonUp(0, b.x, b.y);
  EXPECT_TRUE(low->IsSelected() && high->IsSelected());
  EXPECT_FALSE(apart->IsSelected());
  EXPECT_NE(view->GetTracker(), nullptr);
}

TEST_F(SelTool, LetterKeysOpenTheTransformationPanelInTheirMode) {
  std::vector<std::pair<int, bool>> opened;
  g_openTransformPanel = [&](SView*, int mode, bool xFirst) { opened.emplace_back(mode, xFirst); };
  for (UINT k : {'X', 'Y', 'L', 'H', 'C', 'I', 'R', 'M', 'Q'}) view->OnKeyDown(k, 1, 0);
  g_openTransformPanel = nullptr;
  const std::vector<std::pair<int, bool>> expected{{1, true}, {1, false}, {2, true}, {3, true},
                                                   {4, true}, {5, true}, {6, true}, {7, true}};
  EXPECT_EQ(opened, expected);
}

// With Ctrl, Alt or Shift held the letters are no panel's: Ctrl+Y with
// nothing to redo, Alt+X of no menu, Shift+C.
TEST_F(SelTool, LetterKeysWithAModifierOpenNothing) {
  std::vector<std::pair<int, bool>> opened;
  g_openTransformPanel = [&](SView*, int mode, bool xFirst) { opened.emplace_back(mode, xFirst); };
  for (bool* held : {&g_ctrlDown, &g_altDown, &g_shiftDown}) {
    *held = true;
    for (UINT k : {'X', 'Y', 'L', 'H', 'C', 'I', 'R', 'M'}) view->OnKeyDown(k, 1, 0);
    *held = false;
  }
  g_openTransformPanel = nullptr;
  EXPECT_TRUE(opened.empty()) << opened.size() << " letters opened the panel";
}

TEST_F(SelTool, DoubleClickOnASelectedPathBringsPointEditing) {
  Click(Dev(6000, 1200));
  view->OnLButtonDblClk(MK_LBUTTON, Dev(6000, 1200).x, Dev(6000, 1200).y);
  EXPECT_EQ(GetCurrentToolId(), kToolMan);
}

TEST_F(SelTool, ZSwitchesToTheZoomTool) {
  ProbeTool zoom(kToolZoo);
  view->OnKeyDown('Z', 1, 0);
  EXPECT_EQ(GetCurrentToolId(), kToolZoo);
}

TEST_F(SelTool, DeactivationRemovesTheTracker) {
  Click(Dev(6000, 1200));
  ASSERT_NE(view->GetTracker(), nullptr);
  SetCurrentTool(view.get(), nullptr, kToolSeg, TRUE);
  EXPECT_EQ(view->GetTracker(), nullptr);
  EXPECT_EQ(static_cast<SToolSel*>(FindTool(kToolSel))->DragMode(), 0);
}

TEST_F(SelTool, DoubleClickOnAPathGoesToPointEditing) {
  ProbeTool pointEditing(kToolMan);
  Click(Dev(6000, 1200));
  doc.m_selectionKinds = kSelPath;
  view->OnLButtonDblClk(MK_LBUTTON, Dev(6000, 1200).x, Dev(6000, 1200).y);
  EXPECT_EQ(GetCurrentToolId(), kToolMan);
}

}  // namespace

}  // namespace sel_tool_test
