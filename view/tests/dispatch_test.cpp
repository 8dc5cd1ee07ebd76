/*
 * Drives a view through its message handlers and checks what reaches the current tool, the host
 * and the global keyboard state. A ProbeTool registered under a spare id writes down the calls it
 * gets, so the tests can compare names, points and flags in order. On the way to the tool the view
 * may scroll, clamp the point, end a drag, or keep the message for a guide or the page corner. The
 * current tool, the modifier flags, the display unit and the view settings are shared by the whole
 * program, so the tests set them first and put them back where a later test depends on them.
 */
#include <gtest/gtest.h>

#include "view/tests/view_test_support.h"

namespace {

constexpr int kProbeId = 58;  // an id no tool of the program has

// At 10 units per pixel in a 1000 by 500 window, a scroll of 10 pixels moves the origin by 100
// units. The document and host are declared before the view, which holds pointers to both, so the
// view is destroyed before them.
class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureToolsRegistered();
    // The program's tools are registered before the probe is made, so a probe given one of their
    // ids takes the place of the tool already there.
    probe = std::make_unique<ProbeTool>(kProbeId);
    view = std::make_unique<SView>(&doc, &host);
    SetMapping(*view, 10.0, 0, 0, 1000, 500);
    SetCurrentTool(nullptr, nullptr, kProbeId, FALSE);
    g_shiftDown = g_ctrlDown = false;
  }
  void TearDown() override {
    // The probe is destroyed after this, so the current id is moved to a tool of the program
    // first.
    SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
    DeleteRubberPen();
  }
  SDoc doc;
  RecordingHost host;
  std::unique_ptr<SView> view;
  std::unique_ptr<ProbeTool> probe;
};

TEST_F(Dispatch, MouseMessagesReachTheCurrentToolInOrder) {
  view->OnLButtonDown(MK_LBUTTON, 100, 200);
  view->OnMouseMove(MK_LBUTTON, 120, 210);
  view->OnLButtonUp(0, 130, 220);
  view->OnRButtonDown(MK_RBUTTON, 5, 6);
  view->OnRButtonUp(0, 5, 6);
  view->OnLButtonDblClk(MK_LBUTTON, 7, 8);
  EXPECT_EQ(probe->Names(), (std::vector<std::string>{"LButtonDown", "MouseMove", "LButtonUp", "RButtonDown",
                                                      "RButtonUp", "LButtonDblClk"}));
  EXPECT_EQ(probe->calls[1].x, 120);
  EXPECT_EQ(probe->calls[1].y, 210);
  // The base button down recorded the press in both unit systems.
  EXPECT_EQ(Tools().lastDevicePoint, CPoint(100, 200));
  EXPECT_EQ(Tools().downPoint, view->DevToDoc(100, 200));
}

// With no tool under id 44, the handlers have to cope with finding none, and the message must not
// fall through to the probe either.
TEST_F(Dispatch, NoToolForTheCurrentIdMeansNoCall) {
  SetCurrentTool(nullptr, nullptr, 44, FALSE);
  view->OnLButtonDown(MK_LBUTTON, 100, 200);
  view->OnKeyDown('Q', 1, 0);
  EXPECT_TRUE(probe->calls.empty());
}

TEST_F(Dispatch, DraggingPastTheRightEdgeScrollsAndClampsThePoint) {
  const int ox = view->m_ox;
  view->OnMouseMove(MK_LBUTTON, 1005, 200);
  ASSERT_GE(probe->calls.size(), 3u);
  EXPECT_EQ(probe->Names()[0], "BeforeHScroll");
  EXPECT_EQ(probe->Names()[1], "AfterHScroll");
  // AfterHScroll is given the distance in pixels, 10, and not the 100 document units by which the
  // origin moved.
  EXPECT_EQ(probe->calls[1].x, 10);
  EXPECT_EQ(probe->calls.back().name, "MouseMove");
  EXPECT_EQ(probe->calls.back().x, 1000 - 20);
  EXPECT_EQ(view->m_ox, ox + 100);  // 10 pixels at 10 units per pixel
}

// The dox and doy members are the change of the origin in document units; toolX and toolY are the
// point the tool receives after clamping.
struct EdgeCase {
  int x, y;
  int dox, doy;
  int toolX, toolY;
};

class AutoScroll : public Dispatch, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(AutoScroll, EachEdgeScrollsItsOwnWay) {
  const EdgeCase c = GetParam();
  const int ox = view->m_ox, oy = view->m_oy;
  view->OnMouseMove(MK_LBUTTON, c.x, c.y);
  EXPECT_EQ(view->m_ox - ox, c.dox);
  EXPECT_EQ(view->m_oy - oy, c.doy);
  EXPECT_EQ(probe->calls.back().x, c.toolX);
  EXPECT_EQ(probe->calls.back().y, c.toolY);
}

// The margin lies inside the window: y 490 is still above the bottom at 500 but scrolls, and the
// tool gets 480, which is 20 pixels in. Document y grows upward, so the bottom edge lowers the
// origin by 100 and the top edge raises it.
INSTANTIATE_TEST_SUITE_P(Table, AutoScroll,
                         ::testing::Values(EdgeCase{1005, 200, 100, 0, 980, 200},
                                           EdgeCase{-3, 200, -100, 0, 20, 200},
                                           EdgeCase{500, 490, 0, -100, 500, 480},
                                           EdgeCase{500, 2, 0, 100, 500, 20},
                                           EdgeCase{500, 250, 0, 0, 500, 250}));

// A view made where a closed one was (the same address, as the allocator
// often gives it) knows nothing of the pointer over the closed one: its
// first drag move to the place the pointer last was in the closed view is
// a move, and scrolls at the edge.
TEST_F(Dispatch, AViewMadeWhereAClosedOneWasStartsWithoutItsPointer) {
  // Raw aligned storage forces both views onto one address, which the heap would give only by
  // chance. Objects built with construct_at are not destroyed with the array, so destroy_at has to
  // be called for both.
  alignas(SView) unsigned char place[sizeof(SView)];
  SView* closed = std::construct_at(reinterpret_cast<SView*>(place), &doc, &host);
  SetMapping(*closed, 10.0, 0, 0, 1000, 500);
  closed->OnMouseMove(MK_LBUTTON, 1005, 200);
  ASSERT_EQ(closed->m_ox, 100) << "the drag in the first view scrolled";
  std::destroy_at(closed);
  SView* made = std::construct_at(reinterpret_cast<SView*>(place), &doc, &host);
  SetMapping(*made, 10.0, 0, 0, 1000, 500);
  probe->calls.clear();
  // This is the very point the closed view saw last. If the last pointer position were kept per
  // address, the move would count as no movement and would not scroll.
  made->OnMouseMove(MK_LBUTTON, 1005, 200);
  EXPECT_EQ(made->m_ox, 100) << "the first drag move of the new view did not scroll it";
  EXPECT_EQ(probe->Names().front(), "BeforeHScroll");
  std::destroy_at(made);
}

// With the panel open the tool gets no BeforeHScroll or AfterHScroll either; x 1005 still arrives
// as 980.
TEST_F(Dispatch, CutPanelStopsScrollingButStillClamps) {
  view->m_cutPanel = 1;
  const int ox = view->m_ox;
  view->OnMouseMove(MK_LBUTTON, 1005, 200);
  EXPECT_EQ(view->m_ox, ox);
  EXPECT_EQ(probe->Names(), std::vector<std::string>{"MouseMove"});
  EXPECT_EQ(probe->calls.back().x, 980);
}

// Windows can send a mouse move although the pointer stayed where it was. Scrolling on such a move
// would shift the drawing on a plain click near an edge, so the position is compared with that of
// the press or of the last move.
TEST_F(Dispatch, AMoveThatDoesNotMoveAfterAPressDoesNotScroll) {
  const int ox = view->m_ox, oy = view->m_oy;
  view->OnLButtonDown(MK_LBUTTON, 500, 2);
  view->OnMouseMove(MK_LBUTTON, 500, 2);
  EXPECT_EQ(view->m_oy, oy);
  EXPECT_EQ(probe->calls.back().y, 20) << "the tool still sees the point clamped";
  view->OnMouseMove(MK_LBUTTON, 501, 2);  // moved: scrolls
  EXPECT_EQ(view->m_oy - oy, 100);
  view->OnMouseMove(MK_LBUTTON, 501, 2);  // the same place again
  EXPECT_EQ(view->m_oy - oy, 100);
  EXPECT_EQ(view->m_ox, ox);
}

// Without the button the point is passed on unclamped as well, so the tool can see an x beyond the
// window.
TEST_F(Dispatch, MovesWithoutTheButtonNeverScroll) {
  const int ox = view->m_ox;
  view->OnMouseMove(0, 1005, 200);
  EXPECT_EQ(view->m_ox, ox);
  EXPECT_EQ(probe->calls.back().x, 1005);
}

// A key that acts, pressed or let go while the button is held: the tool
// is released first where it last saw the pointer, with the modifiers it
// last had, then takes the key; the moves that follow come without the
// button and the release reaches the tool no more. Escape, Shift and Ctrl
// leave the drag going.
TEST_F(Dispatch, AKeyThatActsInADragReleasesTheToolFirst) {
  struct Case {
    const char* name;
    UINT key;
    bool keyUp;
    bool ends;
  };
  const Case cases[] = {{"Left", VK_LEFT, false, true},      {"Delete let go", VK_DELETE, true, true},
                        {"Z", 'Z', false, true},             {"Tab", VK_TAB, false, true},
                        {"Escape", VK_ESCAPE, false, false}, {"Shift", VK_SHIFT, false, false},
                        {"Ctrl let go", VK_CONTROL, true, false}};
  // The rows share one view, so each has to finish without a drag under way. In the rows that do
  // not end it, the OnLButtonUp below does.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    probe->calls.clear();
    view->OnLButtonDown(MK_LBUTTON, 100, 200);
    // The Shift flag is there to show up again in the release: that must carry MK_SHIFT without
    // MK_LBUTTON, although the key message itself brings no mouse flags.
    view->OnMouseMove(MK_LBUTTON | MK_SHIFT, 120, 210);
    if (c.keyUp)
      view->OnKeyUp(c.key, 1, 0);
    else
      view->OnKeyDown(c.key, 1, 0);
    view->OnMouseMove(MK_LBUTTON, 140, 230);
    view->OnLButtonUp(0, 150, 240);
    const std::string key = c.keyUp ? "KeyUp" : "KeyDown";
    if (c.ends) {
      // The third call is the release at 120, 210, the last point the tool saw before the key. The
      // real OnLButtonUp at 150, 240 adds no sixth entry, or the tool would finish its drag twice.
      ASSERT_EQ(probe->Names(), (std::vector<std::string>{"LButtonDown", "MouseMove", "LButtonUp", key, "MouseMove"}));
      EXPECT_EQ(probe->calls[2].x, 120);
      EXPECT_EQ(probe->calls[2].y, 210);
      EXPECT_EQ(probe->calls[2].flags, static_cast<UINT>(MK_SHIFT));
      EXPECT_EQ(probe->calls[4].flags & MK_LBUTTON, 0u) << "the move after the key still drags";
    } else {
      ASSERT_EQ(probe->Names(), (std::vector<std::string>{"LButtonDown", "MouseMove", key, "MouseMove", "LButtonUp"}));
      EXPECT_EQ(probe->calls[4].x, 150);
      EXPECT_EQ(probe->calls[3].flags & MK_LBUTTON, static_cast<UINT>(MK_LBUTTON));
    }
  }
}

// A command run in a drag ends it once; with no drag, or while the tool is
// handling a mouse message of the drag (the command is then the tool's
// own), it ends nothing.
TEST_F(Dispatch, ADragEndsOnceAndNotFromWithinTheTool) {
  struct EndingInMove : ProbeTool {
    using ProbeTool::ProbeTool;
    void OnMouseMove(SView* v, CDC* dc, UINT f, int x, int y) override {
      ProbeTool::OnMouseMove(v, dc, f, x, y);
      // The || stops calling EndDrag once it has returned true, so a single wrong answer is kept
      // until the check after the move.
      endedInMove = endedInMove || v->EndDrag();
    }
    bool endedInMove = false;
  };
  EXPECT_FALSE(view->EndDrag()) << "no drag was under way";
  // The new tool uses the same id, so the fixture's probe is removed before it is made.
  probe.reset();
  EndingInMove tool(kProbeId);
  view->OnLButtonDown(MK_LBUTTON, 100, 200);
  view->OnMouseMove(MK_LBUTTON, 120, 210);
  EXPECT_FALSE(tool.endedInMove);
  // Called from outside the tool's handler, EndDrag ends the drag and returns true. The list below
  // still holds one LButtonUp, although the real release follows.
  EXPECT_TRUE(view->EndDrag());
  EXPECT_FALSE(view->EndDrag()) << "the drag ended twice";
  view->OnLButtonUp(0, 150, 240);
  EXPECT_EQ(tool.Names(), (std::vector<std::string>{"LButtonDown", "MouseMove", "LButtonUp"}));
  EXPECT_FALSE(view->EndDrag()) << "the release left a drag under way";
}

TEST_F(Dispatch, SpaceBarSwitchesToPointEditingAndBack) {
  // A probe under kToolMan stands in for the program's tool, so the switch is tested without
  // running that tool's own code.
  ProbeTool pointEditing(kToolMan);
  view->OnChar(' ', 1, 0);
  EXPECT_EQ(GetCurrentToolId(), kToolMan);
  EXPECT_EQ(view->m_spaceReturnTool, kProbeId);
  view->OnChar(' ', 1, 0);
  // The second space went to the point editing probe, which is why this list holds a single Char.
  EXPECT_EQ(GetCurrentToolId(), kProbeId);
  // The probe saw the characters and was deactivated once, when left.
  EXPECT_EQ(probe->Names(), (std::vector<std::string>{"Char", "Deactivate"}));
}

// Point editing is chosen directly here, not through the space bar, so no tool was stored to go
// back to and kToolSegFrom is the fallback.
TEST_F(Dispatch, SpaceBarReturnsToSegmentFromWhenNothingWasRecorded) {
  ProbeTool pointEditing(kToolMan);
  SetCurrentTool(nullptr, nullptr, kToolMan, FALSE);
  view->OnChar(' ', 1, 0);
  EXPECT_EQ(GetCurrentToolId(), kToolSegFrom);
}

// In the text tool a space is a character to type, so it must not switch tools.
TEST_F(Dispatch, SpaceGoesOnlyToTheTextTool) {
  ProbeTool pointEditing(kToolMan);
  SetCurrentTool(nullptr, nullptr, kToolTex, FALSE);
  view->OnChar(' ', 1, 0);
  EXPECT_EQ(GetCurrentToolId(), kToolTex);
}

TEST_F(Dispatch, SpaceBarReachesTheProgramsPointEditingTool) {
  view->OnChar(' ', 1, 0);
  EXPECT_EQ(GetCurrentToolId(), kToolMan);
  view->OnChar(' ', 1, 0);
  EXPECT_EQ(GetCurrentToolId(), kProbeId);
}

TEST_F(Dispatch, GuidesTakePrecedenceOverTheSelectionTool) {
  host.verticalGuides = {5000};
  SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
  // The square covers x 4000 to 6000 and y 1000 to 3000, so the click at 5010, 2000 would hit it
  // if the tool received the message.
  doc.AddElement(MakeSquare(4000, 1000, 2000), false);
  const int x = view->DocToDevX(5000) + 1;  // 10 units from the guide: within 2.5 pixels (25 units)
  const int y = view->DocToDevY(2000);
  view->OnLButtonDown(MK_LBUTTON, x, y);
  EXPECT_EQ(view->m_draggedV, 0);
  EXPECT_EQ(host.cursors.back(), ViewCursor::SizeWE);
  view->OnMouseMove(MK_LBUTTON, x + 30, y);
  view->OnLButtonUp(0, x + 30, y);
  // m_draggedV is the index of the held guide, with -1 for none. The guide follows the pointer:
  // pixel 501 + 30 is document x 5310.
  EXPECT_EQ(host.verticalGuides[0], view->DevToDocX(x + 30));
  EXPECT_EQ(view->m_draggedV, -1);
  // The square under the guide was not selected: the tool never saw the click.
  EXPECT_FALSE(doc.m_elements.front()->IsSelected());
}

// The guide lies exactly under the pointer, so the distance cannot be the reason that it is not
// picked up.
TEST_F(Dispatch, GuidesAreIgnoredByOtherTools) {
  host.verticalGuides = {view->DevToDocX(100)};
  view->OnLButtonDown(MK_LBUTTON, 100, 100);
  EXPECT_EQ(view->m_draggedV, -1);
  EXPECT_EQ(probe->Names(), std::vector<std::string>{"LButtonDown"});
}

// A key let go while another window has the focus sends no key up here. The flags of the next
// mouse move correct the globals: MK_SHIFT without MK_CONTROL leaves Shift set and clears Ctrl.
TEST_F(Dispatch, MoveWithoutModifiersClearsTheKeyboardFlags) {
  g_shiftDown = g_ctrlDown = true;
  view->OnMouseMove(MK_SHIFT, 10, 10);
  EXPECT_TRUE(g_shiftDown);
  EXPECT_FALSE(g_ctrlDown);
  view->OnMouseMove(0, 10, 10);
  EXPECT_FALSE(g_shiftDown);
  g_shiftDown = true;
  view->OnKeyUp(VK_SHIFT, 1, 0);
  EXPECT_FALSE(g_shiftDown);
}

TEST_F(Dispatch, ScrollLockFlipsTemplateEditMode) {
  const bool before = g_templateMode;
  view->OnKeyDown(VK_SCROLL, 1, 0);
  EXPECT_NE(g_templateMode, before);
  // The second press also puts the global mode back for the tests that follow.
  view->OnKeyDown(VK_SCROLL, 1, 0);
  EXPECT_EQ(g_templateMode, before);
}

// A line is 50 pixels, or 500 units at this scale, so up is 1500 and down 500. A delta of -1, far
// below the usual notch of 120, still moves a full line.
TEST_F(Dispatch, WheelMovesThreeLinesUpAndOneDown) {
  const int oy = view->m_oy;
  view->OnMouseWheel(0, 240);
  EXPECT_EQ(view->m_oy, oy + static_cast<int>(50 * 10.0 * 3));
  view->OnMouseWheel(0, -1);
  EXPECT_EQ(view->m_oy, oy + static_cast<int>(50 * 10.0 * 3) - 500);
}

// Three lines up need 150 pixels and 100 are left. The step is refused as a whole and not
// shortened to the 100.
TEST_F(Dispatch, WheelStopsAtTheTopOfTheScrollArea) {
  view->m_scrollPos.y = 100;
  const int oy = view->m_oy;
  view->OnMouseWheel(0, 120);
  EXPECT_EQ(view->m_oy, oy);
  EXPECT_EQ(view->m_scrollPos.y, 100);
}

struct ScrollCase {
  int code;
  int position;
  int dox;
  int dpos;
};

class ScrollBar : public Dispatch, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollBar, OriginFollowsTheScrollPosition) {
  const ScrollCase c = GetParam();
  const int ox = view->m_ox, pos = view->m_scrollPos.x;
  view->OnHScroll(c.code, c.position);
  EXPECT_EQ(view->m_ox - ox, c.dox);
  EXPECT_EQ(view->m_scrollPos.x - pos, c.dpos);
}

// Line and page both move 50 pixels. The scroll position starts at 9500, so a thumb at 9507 moves
// it by 7 and the origin by 70 units. SB_THUMBPOSITION and SB_LEFT change nothing.
INSTANTIATE_TEST_SUITE_P(Table, ScrollBar,
                         ::testing::Values(ScrollCase{SB_LINELEFT, 0, -500, -50}, ScrollCase{SB_PAGERIGHT, 0, 500, 50},
                                           ScrollCase{SB_THUMBTRACK, 9500 + 7, 70, 7},
                                           ScrollCase{SB_THUMBPOSITION, 0, 0, 0}, ScrollCase{SB_LEFT, 0, 0, 0}));

TEST_F(Dispatch, CoordinatesReadOutUsesTheDisplayUnit) {
  const int saved = g_displayUnit;
  g_displayUnit = 1;
  GetViewSettings().precision = 2;
  // Pixel x 500 is 5000 units, or 0.50 inch, and 200 pixels above the zero row are 2000 units, or
  // 0.20.
  view->OnMouseMove(0, 1000 / 2, 501 - 2000 / 10);
  EXPECT_EQ(host.coordinates.ToUtf8().find("X: 0.50"), 0u) << host.coordinates.ToUtf8();
  EXPECT_NE(host.coordinates.ToUtf8().find("Y: 0.20"), std::string::npos) << host.coordinates.ToUtf8();
  GetViewSettings().precision = 3;
  g_displayUnit = saved;
}

TEST_F(Dispatch, DoubleClickInThePageCornerOpensThePageSettings) {
  view->m_showPage = 1;
  const CPoint corner = view->DocToDev(doc.m_pageWidth, 0);  // bottom-right of the page
  // Five pixels left of and above the corner is close enough; 25 pixels to the left is not, and
  // that double click goes to the tool.
  view->OnLButtonDblClk(MK_LBUTTON, corner.x - 5, corner.y - 5);
  EXPECT_EQ(host.pageSettings, 1);
  EXPECT_TRUE(probe->calls.empty());
  view->OnLButtonDblClk(MK_LBUTTON, corner.x - 25, corner.y - 5);
  EXPECT_EQ(host.pageSettings, 1);
  EXPECT_EQ(probe->Names(), std::vector<std::string>{"LButtonDblClk"});
}

TEST_F(Dispatch, ShiftF10OpensTheToolsContextMenuAtFiveFive) {
  SetCurrentTool(view.get(), nullptr, kToolSeg, FALSE);
  // The modifier is read from the global flag, so setting it takes the place of a Shift key
  // message.
  g_shiftDown = true;
  view->OnKeyDown(VK_F10, 1, 0);
  g_shiftDown = false;
  view->OnKeyDown(VK_F10, 1, 0);  // F10 alone is not the menu
  ASSERT_EQ(host.menus.size(), 1u);
  EXPECT_EQ(host.menus[0].first, 2178);
  EXPECT_EQ(host.menus[0].second, CPoint(5, 5));
}

TEST_F(Dispatch, SelectionSizeReadOut) {
  const int saved = g_displayUnit;
  g_displayUnit = 1;
  GetViewSettings().precision = 3;
  view->ShowSelectionSize();
  // rfind with position 0 is a test for a prefix. With nothing selected the zeros have one
  // decimal, although the precision is 3.
  EXPECT_EQ(host.sizeText.ToUtf8().rfind("H:0.0   L:0.0", 0), 0u) << host.sizeText.ToUtf8();
  EPath* sq = MakePolyline({CPoint(0, 0), CPoint(20000, 0), CPoint(20000, 10000), CPoint(0, 10000), CPoint(0, 0)}, true);
  sq->Select(TRUE);
  doc.AddElement(sq, false);
  view->ShowSelectionSize();
  const std::string text = host.sizeText.ToUtf8();
  EXPECT_EQ(text.rfind("H:1.000", 0), 0u) << text;
  EXPECT_NE(text.find("   L:2.000"), std::string::npos) << text;
  view->m_showSize = 0;
  // The text is emptied first, so that what an earlier call wrote cannot be taken for output of
  // this one.
  host.sizeText = CString();
  view->ShowSelectionSize();
  EXPECT_TRUE(host.sizeText.IsEmpty());
  g_displayUnit = saved;
}

// The ids are plain numbers here, so a tool that is renumbered needs its row changed too.
TEST_F(Dispatch, ToolCursorsFollowTheTable) {
  struct C {
    int id;
    ViewCursor cursor;
  };
  for (const C& c : {C{4, ViewCursor::Cross}, C{27, ViewCursor::Cross}, C{1, ViewCursor::Select},
                     C{2, ViewCursor::PointEdit}, C{3, ViewCursor::IBeam}, C{12, ViewCursor::Zoom},
                     C{13, ViewCursor::Arrow}}) {
    SetCurrentTool(nullptr, nullptr, c.id, FALSE);
    EXPECT_EQ(view->OnSetCursor(CPoint(10, 10)), c.cursor) << c.id;
  }
}

}  // namespace
