/*
 * Tests the tool registry, the switch of the current tool, what the base tool does with the rubber
 * pen and the Z key, and the helpers that draw rubber shapes. The registry, the current tool's id
 * and the rubber pen outlive a single test, so tests that change the current id select kToolSel
 * again at their end. Constructing a ProbeTool registers it, after which FindTool can return it
 * and its call log shows what reached it. Drawing goes to a recording device context, whose calls
 * and arguments are then compared.
 */
#include <gtest/gtest.h>

#include "view/tests/view_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace framework_test {

namespace {

TEST(ToolRegistry, EachToolAnswersItsClassNameUnderItsId) {
  struct Entry {
    int id;
    const char* name;
  };
  for (const Entry& e : {Entry{1, "SToolSel"}, Entry{4, "SToolSeg"}, Entry{5, "SToolArc"}, Entry{27, "SToolSegFrom"},
                         Entry{28, "SToolArcFrom"}, Entry{34, "SToolPathToCircle"}, Entry{40, "SToolRoundCorner"},
                         Entry{50, "SToolVisualTrans"}, Entry{20, "SToolCol"}, Entry{43, "SToolCopyRotate"},
                         Entry{46, "SToolJust"}, Entry{48, "SToolCopyPropri"}, Entry{57, "SToolNULL"}}) {
    STool* t = FindTool(e.id);
    ASSERT_NE(t, nullptr) << e.id;
    EXPECT_STREQ(t->GetName(), e.name);
    EXPECT_EQ(t->GetId(), e.id);
  }
  EXPECT_EQ(FindTool(999), nullptr);
  EXPECT_EQ(FindTool(-1), nullptr);
  // One object per id.
  std::vector<int> ids;
  for (STool* t : ToolRegistry()) ids.push_back(t->GetId());
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

TEST(ToolRegistry, FindToolReturnsTheFirstRegisteredMatch) {
  // Both probes register under 998, and the earlier one must win. The id stays clear of 999, which
  // the test above expects to be free.
  ProbeTool first(998), second(998);
  EXPECT_EQ(FindTool(998), &first);
}

struct MenuCase {
  int id;
  int menu;
};

class ContextMenus : public ::testing::TestWithParam<MenuCase> {};

TEST_P(ContextMenus, SwitchSetsTheMenuOfTheNewTool) {
  const MenuCase c = GetParam();
  SView view;
  // A value that no row of the table expects, so that a menu left alone can be told from one that
  // was set: {4, 2178} must give 2178, {50, 0} must leave 1234.
  view.m_contextMenu = 1234;
  SetCurrentTool(&view, nullptr, c.id, FALSE);
  EXPECT_EQ(view.m_contextMenu, c.menu ? c.menu : 1234);
  SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
}

INSTANTIATE_TEST_SUITE_P(Table, ContextMenus,
                         ::testing::Values(MenuCase{1, 2179}, MenuCase{2, 2175}, MenuCase{3, 2181}, MenuCase{4, 2178},
                                           MenuCase{27, 2178}, MenuCase{5, 2169}, MenuCase{28, 2169},
                                           MenuCase{6, 2170}, MenuCase{12, 2182}, MenuCase{14, 2174},
                                           MenuCase{41, 2172}, MenuCase{47, 2175}, MenuCase{0, 0}, MenuCase{50, 0},
                                           MenuCase{57, 0}, MenuCase{99, 0}));

class Switch : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureToolsRegistered();
    // FindTool returns the first match, so 58 and 59 must have no earlier registrant; otherwise
    // the probes would receive nothing and their logs would stay empty.
    a = std::make_unique<ProbeTool>(58);
    b = std::make_unique<ProbeTool>(59);
    SetCurrentTool(nullptr, nullptr, 58, FALSE);
  }
  void TearDown() override { SetCurrentTool(nullptr, nullptr, kToolSel, FALSE); }
  // Pointers, because plain members would be constructed before SetUp and so ahead of
  // EnsureToolsRegistered.
  std::unique_ptr<ProbeTool> a, b;
  RecordingHost host;
};

TEST_F(Switch, OnlyTheOutgoingToolIsDeactivated) {
  SView view(nullptr, &host);
  SetCurrentTool(&view, nullptr, 59, TRUE);
  EXPECT_EQ(a->Names(), std::vector<std::string>{"Deactivate"});
  EXPECT_TRUE(b->calls.empty());
  EXPECT_EQ(GetCurrentToolId(), 59);
  EXPECT_EQ(host.dcCount, 1);  // a client context was made for the deactivation
}

TEST_F(Switch, SwitchingToTheCurrentToolDeactivatesIt) {
  SView view(nullptr, &host);
  // The id stays the same, yet the switch is not skipped.
  SetCurrentTool(&view, nullptr, 58, TRUE);
  EXPECT_EQ(a->Names(), std::vector<std::string>{"Deactivate"});
  EXPECT_EQ(GetCurrentToolId(), 58);
}

TEST_F(Switch, WithoutAViewOnlyTheIdChanges) {
  SetCurrentTool(nullptr, nullptr, 59, TRUE);
  EXPECT_TRUE(a->calls.empty());
  EXPECT_EQ(GetCurrentToolId(), 59);
}

TEST_F(Switch, WithoutNotifyNothingIsDeactivated) {
  SView view(nullptr, &host);
  SetCurrentTool(&view, nullptr, 59, FALSE);
  EXPECT_TRUE(a->calls.empty());
  EXPECT_EQ(host.dcCount, 0);
}

TEST_F(Switch, UnknownIdsBecomeCurrentAndReceiveNothing) {
  SView view(nullptr, &host);
  SetCurrentTool(&view, nullptr, 77, TRUE);
  EXPECT_EQ(GetCurrentToolId(), 77);
  // No tool has id 77, so the button press finds no receiver; the log of tool 58 keeps just the
  // Deactivate from the switch.
  view.OnLButtonDown(MK_LBUTTON, 10, 10);
  EXPECT_EQ(a->Names(), std::vector<std::string>{"Deactivate"});
}

TEST(BaseTool, TheRubberPenLivesFromButtonDownToButtonUp) {
  SView view;
  ProbeTool t(58);
  // A pen left by an earlier test would let the check after the button press pass without the tool
  // having made one.
  DeleteRubberPen();
  t.OnLButtonDown(&view, nullptr, MK_LBUTTON, 5, 5);
  EXPECT_NE(Tools().rubberPen, nullptr);
  t.OnLButtonUp(&view, nullptr, 0, 5, 5);
  EXPECT_EQ(Tools().rubberPen, nullptr);
}

TEST(BaseTool, KeyUpReleasesOnlyForTheTextAndColourPickTools) {
  SView view;
  STool base(56);
  for (int id : {3, 22, 1, 4}) {
    // Made again in each round, since the rounds for 3 and 22 delete it and the check for 1 and 4
    // needs a pen that could have been deleted.
    EnsureRubberPen();
    SetCurrentTool(nullptr, nullptr, id, FALSE);
    // The current tool's id decides, not the id of the object called: base is 56 in every round.
    base.STool::OnKeyUp(&view, nullptr, 'A', 1, 0);
    EXPECT_EQ(Tools().rubberPen == nullptr, id == 3 || id == 22) << id;
  }
  SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
  DeleteRubberPen();
}

TEST(BaseTool, ZKeySwitchesToZoomExceptInText) {
  SView view;
  ProbeTool base0(56);
  ASSERT_NE(FindTool(kToolZoo), nullptr);  // the zoom window tool
  STool& base = base0;
  SetCurrentTool(nullptr, nullptr, kToolTex, FALSE);
  base.STool::OnKeyDown(&view, nullptr, 'Z', 1, 0);
  EXPECT_EQ(GetCurrentToolId(), kToolTex);
  SetCurrentTool(nullptr, nullptr, 56, FALSE);
  base.STool::OnKeyDown(&view, nullptr, 'Z', 1, 0);
  EXPECT_EQ(GetCurrentToolId(), kToolZoo);
  SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
  DeleteRubberPen();
}

TEST(XorHelpers, ArcWithCollinearPointsIsALine) {
  CRecordingDC dc;
  // The three points lie on y = x, so no circle passes through them and a straight line stands in
  // for the arc.
  DrawXorArc(nullptr, &dc, 0, 0, 50, 50, 100, 100);
  EXPECT_EQ(dc.Count("Arc"), 0u);
  // From the pointer's end, the last point, to the first.
  ASSERT_EQ(dc.Count("MoveTo"), 1u);
  EXPECT_EQ(dc.CallsNamed("MoveTo")[0].args, (std::vector<long long>{100, 100}));
  ASSERT_EQ(dc.Count("LineTo"), 1u);
  EXPECT_EQ(dc.CallsNamed("LineTo")[0].args, (std::vector<long long>{0, 0}));
}

// The rubber line runs from the pointer's end, (x2, y2), so that its dotted
// pattern starts under the pointer.
TEST(XorHelpers, LineStartsAtThePointersEnd) {
  CRecordingDC dc;
  DrawXorLine(&dc, 10, 20, 300, 140);
  ASSERT_EQ(dc.Count("MoveTo"), 1u);
  EXPECT_EQ(dc.CallsNamed("MoveTo")[0].args, (std::vector<long long>{300, 140}));
  ASSERT_EQ(dc.Count("LineTo"), 1u);
  EXPECT_EQ(dc.CallsNamed("LineTo")[0].args, (std::vector<long long>{10, 20}));
  DeleteRubberPen();
}

TEST(XorHelpers, TinyArcsDrawNothing) {
  CRecordingDC dc;
  // These points are not collinear: they lie on a circle of radius 1 about (1, 0). The arc is
  // dropped for its size, and no line replaces it.
  DrawXorArc(nullptr, &dc, 0, 0, 1, 1, 2, 0);
  EXPECT_EQ(dc.Count("Arc"), 0u);
  EXPECT_EQ(dc.Count("LineTo"), 0u);
}

TEST(XorHelpers, ArcDirectionFollowsTheTurn) {
  CRecordingDC cw, ccw;
  // Both calls use the circle of radius 100 about (100, 100) and pass through its top, (100, 0);
  // only the order of the end points differs.
  DrawXorArc(nullptr, &cw, 0, 100, 100, 0, 200, 100);
  DrawXorArc(nullptr, &ccw, 200, 100, 100, 0, 0, 100);
  ASSERT_EQ(cw.Count("Arc"), 1u);
  ASSERT_EQ(ccw.Count("Arc"), 1u);
  // The first four arguments of Arc are the bounding box, then come the start point and the end
  // point.
  const auto a = cw.CallsNamed("Arc")[0].args, b = ccw.CallsNamed("Arc")[0].args;
  // Same box; each arc starts at its pointer's end, the last point: the
  // first runs anticlockwise on the screen from the right, the second
  // clockwise from the left, so both draw the same upper half.
  EXPECT_EQ(std::vector<long long>(a.begin(), a.begin() + 4), std::vector<long long>(b.begin(), b.begin() + 4));
  EXPECT_EQ(std::vector<long long>(a.begin() + 4, a.end()), (std::vector<long long>{200, 100, 0, 100}));
  EXPECT_EQ(std::vector<long long>(b.begin() + 4, b.end()), (std::vector<long long>{0, 100, 200, 100}));
  ASSERT_FALSE(cw.CallsNamed("SetArcDirection").empty());
  ASSERT_FALSE(ccw.CallsNamed("SetArcDirection").empty());
  EXPECT_EQ(cw.CallsNamed("SetArcDirection")[0].args, (std::vector<long long>{AD_COUNTERCLOCKWISE}));
  EXPECT_EQ(ccw.CallsNamed("SetArcDirection")[0].args, (std::vector<long long>{AD_CLOCKWISE}));
  // The direction the device context had is given back.
  EXPECT_EQ(ccw.GetArcDirection(), AD_COUNTERCLOCKWISE);
}

TEST(XorHelpers, RectangleIsAClosedOutlineInNotXor) {
  CRecordingDC dc;
  CPen own(PS_SOLID, 3, RGB(1, 2, 3));
  dc.SelectObject(&own);
  DrawXorRect(&dc, 10, 20, 30, 40);
  // The mode is still set after the call, unlike the pen. With R2_NOTXORPEN a second drawing of
  // the same outline restores the pixels.
  EXPECT_EQ(dc.GetROP2(), R2_NOTXORPEN);
  const auto poly = dc.CallsNamed("Polyline");
  ASSERT_EQ(poly.size(), 1u);
  EXPECT_EQ(dc.GetCurrentPen(), &own);  // the caller's pen is back
  DeleteRubberPen();
}

}  // namespace

}  // namespace framework_test
