/*
 * Checks the tracker that moves and scales a selection by pointer drags, and the drawing of the
 * text caret. A drag runs from BeginDrag, with a hit code and a device point, through DragTo, with
 * absolute device points, to EndDrag, which tells whether anything changed. In between, the tests
 * read the rectangle, the transform or the repainted areas. Tests that build a document drag
 * through the view and read the result from the element and the undo list. The mapping is 10
 * document units to a pixel, with y growing upwards in the document and downwards on the device.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "elements/display_settings.h"
#include "view/tests/view_test_support.h"

namespace {

// googletest builds a new fixture object for each test, so the view starts fresh, while the shift
// flag and the view settings are shared and carry over.
class Tracker : public ::testing::Test {
 protected:
  // Clears the two shared switches that change how a drag moves. The grid step and the display
  // unit are not reset here, so a test that changes them has to put them back itself.
  void SetUp() override {
    SetMapping(view, 10.0, 0, 0, 1000, 500);
    g_shiftDown = false;
    GetViewSettings().snapGrid = 0;
  }
  SView view;
};

// Codes 0 to 3 are the corners clockwise from the top left, 4 to 7 the sides clockwise from the
// top, 8 the inside and -1 the outside.
TEST_F(Tracker, HitCodesOfHandlesInsideAndOutside) {
  SSelTracker t(&view, CRect(100, 100, 300, 200), CRect(100, 100, 300, 200));
  t.SetHandleSize(6);
  struct Hit {
    CPoint p;
    int code;
  };
  // Handles win over the inside: (102, 102) lies in the rectangle but also in the size 6 handle
  // around (100, 100), so it gives 0 and not 8.
  for (const Hit& h : {Hit{CPoint(100, 100), 0}, Hit{CPoint(300, 100), 1}, Hit{CPoint(300, 200), 2},
                       Hit{CPoint(100, 200), 3}, Hit{CPoint(200, 100), 4}, Hit{CPoint(300, 150), 5},
                       Hit{CPoint(200, 200), 6}, Hit{CPoint(100, 150), 7}, Hit{CPoint(150, 150), 8},
                       Hit{CPoint(102, 102), 0}, Hit{CPoint(50, 50), -1}, Hit{CPoint(310, 150), -1}}) {
    EXPECT_EQ(t.HitTest(h.p), h.code) << h.p.x << "," << h.p.y;
  }
}

TEST_F(Tracker, FlatSelectionsOfferOnlyTheUsefulHandles) {
  SSelTracker vertical(&view, CRect(100, 100, 100, 200), CRect(100, 100, 100, 200));
  // Bit n of the mask stands for hit code n, so 0x50 leaves handles 4 and 6, top and bottom: a
  // selection without width can only be scaled in height.
  EXPECT_EQ(vertical.GetHandleMask(), 0x50u);
  EXPECT_EQ(vertical.HitTest(CPoint(100, 100)), 4);  // the corner is not a handle: the top one is close
  // Handles 5 and 7 would both sit here; with their bits off the point counts as the inside and
  // starts a move.
  EXPECT_EQ(vertical.HitTest(CPoint(100, 150)), 8);
  SSelTracker horizontal(&view, CRect(100, 100, 300, 100), CRect(100, 100, 300, 100));
  // 0xA0 is bits 5 and 7, the right and left handles.
  EXPECT_EQ(horizontal.GetHandleMask(), 0xA0u);
  EXPECT_EQ(horizontal.HitTest(CPoint(300, 100)), 5);
  SSelTracker full(&view, CRect(0, 0, 10, 10), CRect(0, 0, 10, 10));
  EXPECT_EQ(full.GetHandleMask(), 0xFFu);
}

TEST_F(Tracker, CursorsOfTheHitCodes) {
  EXPECT_EQ(SSelTracker::CursorOfHit(0), ViewCursor::SizeNWSE);
  EXPECT_EQ(SSelTracker::CursorOfHit(2), ViewCursor::SizeNWSE);
  EXPECT_EQ(SSelTracker::CursorOfHit(1), ViewCursor::SizeNESW);
  EXPECT_EQ(SSelTracker::CursorOfHit(4), ViewCursor::SizeNS);
  EXPECT_EQ(SSelTracker::CursorOfHit(7), ViewCursor::SizeWE);
  EXPECT_EQ(SSelTracker::CursorOfHit(8), ViewCursor::SizeAll);
}

TEST_F(Tracker, RotationHandleSitsLeftOfTheBottomLeftCorner) {
  SSelTracker t(&view, CRect(100, 100, 300, 200), CRect(100, 100, 300, 200));
  // The handle ends at x = 100, the corner's own x, and is centred in height on y = 200.
  EXPECT_EQ(t.GetRotationHandleRect(), CRect(97, 197, 100, 203));
}

TEST_F(Tracker, StartingRectangleIsInDocumentUnitsWithTheUpperYSecond) {
  SSelTracker t(&view, CRect(100, 100, 300, 200), CRect(100, 100, 300, 200));
  EXPECT_EQ(t.Starting().left, 1000);
  EXPECT_EQ(t.Starting().right, 3000);
  EXPECT_EQ(t.Starting().top, view.DevToDocY(100));
  EXPECT_EQ(t.Starting().bottom, view.DevToDocY(200));
  EXPECT_GT(t.Starting().top, t.Starting().bottom);
}

struct CornerCase {
  int handle;
  CPoint drag;  // device offset of the pointer
};

class CornerDrag : public Tracker, public ::testing::WithParamInterface<CornerCase> {};

TEST_P(CornerDrag, CornersKeepTheProportions) {
  const CornerCase c = GetParam();
  SSelTracker t(&view, CRect(100, 100, 300, 200), CRect(100, 100, 300, 200));
  const CRect h = t.GetHandleRect(c.handle);
  // Starting from the handle's centre makes the drag offset the pointer's movement relative to the
  // corner itself.
  const CPoint start((h.left + h.right) / 2, (h.top + h.bottom) / 2);
  t.BeginDrag(c.handle, start);
  ASSERT_TRUE(t.DragTo(CPoint(start.x + c.drag.x, start.y + c.drag.y), nullptr));
  const DocRect& s = t.Starting();
  const DocRect& r = t.Current();
  // The start is 2000 by 1000 units, so equal ratios mean the 2:1 shape is kept; the tolerance
  // leaves room for whole-unit rounding.
  const double rx = double(r.right - r.left) / (s.right - s.left);
  const double ry = double(r.top - r.bottom) / (s.top - s.bottom);
  EXPECT_NEAR(rx, ry, 0.01) << c.handle;
  // The transform maps the starting corners onto the current ones.
  double x = s.left, y = s.bottom;
  t.Transform().TransformPoint(x, y);
  EXPECT_NEAR(x, r.left, 2);
  EXPECT_NEAR(y, r.bottom, 2);
  EXPECT_TRUE(t.EndDrag(nullptr));
}

// For handle 2, (100, 10) asks for more width and (10, 100) for more height, so each axis leads
// once; (-50, -20) shrinks the selection.
INSTANTIATE_TEST_SUITE_P(Table, CornerDrag,
                         ::testing::Values(CornerCase{2, CPoint(100, 10)}, CornerCase{2, CPoint(10, 100)},
                                           CornerCase{0, CPoint(-40, -5)}, CornerCase{1, CPoint(60, -60)},
                                           CornerCase{3, CPoint(-30, 80)}, CornerCase{2, CPoint(-50, -20)}));

TEST_F(Tracker, SideHandleScalesOneAxisOnly) {
  SSelTracker t(&view, CRect(100, 100, 300, 200), CRect(100, 100, 300, 200));
  t.BeginDrag(5, CPoint(300, 150));
  // The pointer goes 100 pixels right, so the width grows from 2000 to 3000 units. The 20 pixels
  // down must have no effect with a side handle.
  t.DragTo(CPoint(400, 170), nullptr);
  EXPECT_EQ(t.Current().right - t.Current().left, 3000);
  EXPECT_EQ(t.Current().top, t.Starting().top);
  EXPECT_EQ(t.Current().bottom, t.Starting().bottom);
  // The left edge at 1000 stays fixed and the factor is 1.5, so x = 3000 goes to 1000 + 2000 * 1.5
  // = 4000.
  double x = 3000, y = 2000;
  t.Transform().TransformPoint(x, y);
  EXPECT_NEAR(x, 4000, 1e-6);
  EXPECT_NEAR(y, 2000, 1e-6);
}

TEST_F(Tracker, SideHandleNearlyFlatKeepsThePreviousTransform) {
  SSelTracker t(&view, CRect(100, 100, 300, 200), CRect(100, 100, 300, 200));
  t.BeginDrag(5, CPoint(300, 150));
  t.DragTo(CPoint(200, 150), nullptr);  // half width
  const Matrice half = t.Transform();
  t.DragTo(CPoint(101, 150), nullptr);  // 0.5 % of the width
  // The step to 1 pixel of width leaves the transform of the last usable step in force.
  EXPECT_TRUE(t.Transform().IsEqual(half));
}

TEST_F(Tracker, MoveIsATranslation) {
  SSelTracker t(&view, CRect(100, 100, 300, 200), CRect(100, 100, 300, 200));
  t.BeginDrag(8, CPoint(150, 150));
  t.DragTo(CPoint(170, 140), nullptr);
  double x = 0, y = 0;
  t.Transform().TransformPoint(x, y);
  // 20 pixels right is +200 units; 10 pixels up on the device is +100 in the document, where y
  // runs the other way.
  EXPECT_NEAR(x, 200, 1e-6);
  EXPECT_NEAR(y, 100, 1e-6);
  EXPECT_EQ(t.GetRect(), CRect(120, 90, 320, 190));
}

// The pointer starts at (200, 150), and the longer offset picks the axis: (210, 100) is 10 across
// and 50 up, so the move is vertical.
struct ShiftCase {
  CPoint to;
  bool vertical;
};

class ShiftMove : public Tracker, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(ShiftMove, ShiftKeepsTheMoveOnOneAxis) {
  const ShiftCase c = GetParam();
  // The flag has to be up while DragTo runs, since the test clears it only afterwards.
  g_shiftDown = true;
  SSelTracker t(&view, CRect(100, 100, 300, 200), CRect(100, 100, 300, 200));
  t.BeginDrag(8, CPoint(200, 150));
  t.DragTo(c.to, nullptr);
  g_shiftDown = false;
  if (c.vertical) {
    EXPECT_EQ(t.Current().left, t.Starting().left);
    EXPECT_NE(t.Current().top, t.Starting().top);
  } else {
    EXPECT_EQ(t.Current().top, t.Starting().top);
    EXPECT_NE(t.Current().left, t.Starting().left);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ShiftMove,
                         ::testing::Values(ShiftCase{CPoint(210, 100), true}, ShiftCase{CPoint(260, 140), false},
                                           ShiftCase{CPoint(190, 220), true}, ShiftCase{CPoint(120, 170), false}));

TEST_F(Tracker, GridSnapPutsTheTopLeftCornerOnTheGrid) {
  view.m_showGrid = 1;
  GetViewSettings().snapGrid = 1;
  GetViewSettings().gridStep = 0.5;  // 5000 units
  g_displayUnit = 1;  // an inch grid
  SSelTracker t(&view, CRect(100, 100, 300, 200), CRect(100, 100, 300, 200));
  t.BeginDrag(8, CPoint(150, 150));
  // Without the snap, 23 pixels would put the left edge at 1000 + 230 = 1230, off the 5000-unit
  // grid.
  t.DragTo(CPoint(173, 163), nullptr);
  // The shared settings go back before the checks, so later tests don't inherit the half-inch
  // grid.
  GetViewSettings().snapGrid = 0;
  GetViewSettings().gridStep = 1.0;
  g_displayUnit = 0;
  EXPECT_EQ(t.Current().left % 5000, 0);
  EXPECT_EQ(t.Current().top % 5000, 0);
}

TEST_F(Tracker, ReleaseWithoutMovementIsNoChange) {
  SSelTracker t(&view, CRect(100, 100, 300, 200), CRect(100, 100, 300, 200));
  t.BeginDrag(8, CPoint(150, 150));
  t.DragTo(CPoint(150, 150), nullptr);
  // The false result lets a caller tell a plain click from a drag that has to be applied.
  EXPECT_FALSE(t.EndDrag(nullptr));
}

// The feedback is part of the picture while the drag lasts: each step has
// the area it leaves and the area it takes repainted, and the repaint draws
// the selection's outline and the dragged frame (each in white, then dotted
// black) with the frame's handles; before the first step and after the
// release it draws nothing.
TEST_F(Tracker, FeedbackIsDrawnWithThePictureAndFollowsEachStep) {
  SDoc doc;
  EPath* sq = MakeSquare(1000, 1000, 2000);
  sq->Select(TRUE);
  doc.AddElement(sq, false);
  RecordingHost host;
  SView v(&doc, &host);
  SetMapping(v, 10.0, 0, 0);
  v.RebuildTracker();
  ASSERT_NE(v.GetTracker(), nullptr);
  SSelTracker& t = *v.GetTracker();
  const CRect r = t.GetRect();
  // A new recording for each call counts only that one repaint.
  auto drawn = [&t](const char* what) {
    CRecordingDC dc;
    t.RedrawFeedback(&dc);
    return dc.Count(what);
  };
  // One invalidated rectangle must enclose the whole area; several that cover it only together
  // don't count.
  auto covers = [&host](const CRect& area) {
    return std::any_of(host.invalidated.begin(), host.invalidated.end(), [&](const CRect& i) {
      return i.left <= area.left && i.top <= area.top && i.right >= area.right && i.bottom >= area.bottom;
    });
  };
  t.BeginDrag(8, CPoint(r.left + 5, r.top + 5));
  EXPECT_EQ(drawn("Polyline"), 0u);
  // Cleared before each step, so an earlier repaint can't satisfy the checks that follow.
  host.invalidated.clear();
  t.DragTo(CPoint(r.left + 25, r.top + 5), nullptr);
  CRect first = r;
  first.OffsetRect(20, 0);
  EXPECT_TRUE(covers(first)) << "the area the outline takes";
  // Two shapes in two passes give 4 polylines, and the 8 fills are one for each handle.
  EXPECT_EQ(drawn("Polyline"), 4u);
  EXPECT_EQ(drawn("FillSolidRect"), 8u);
  host.invalidated.clear();
  t.DragTo(CPoint(r.left + 45, r.top + 5), nullptr);
  // The shift is 45 - 5 = 40 pixels from the start of the drag, not 20 from the previous step.
  CRect second = r;
  second.OffsetRect(40, 0);
  EXPECT_TRUE(covers(first)) << "the area the outline leaves";
  EXPECT_TRUE(covers(second)) << "the area the outline takes";
  host.invalidated.clear();
  t.EndDrag(nullptr);
  EXPECT_TRUE(covers(second)) << "the area the outline leaves at the release";
  EXPECT_EQ(drawn("Polyline"), 0u);
}

TEST_F(Tracker, DragThroughTheViewMovesTheSelectionWithOneUndoStep) {
  SDoc doc;
  EPath* sq = MakeSquare(1000, 1000, 2000);
  sq->Select(TRUE);
  doc.AddElement(sq, false);
  doc.AddSelectionKind(sq);
  SView v(&doc);
  SetMapping(v, 10.0, 0, 0);
  v.RebuildTracker();
  const int steps = doc.m_undoStep;
  const CRect r = v.GetTracker()->GetRect();
  // 50 pixels in from the corner of a 200-pixel square is clear of the handles, so this grabs the
  // inside and starts a move.
  ASSERT_TRUE(v.BeginTrackerDrag(r.left + 50, r.top + 50));
  v.GetTracker()->DragTo(CPoint(r.left + 80, r.top + 30), nullptr);
  ASSERT_TRUE(v.EndTrackerDrag(nullptr));
  CRect b;
  sq->GetBounds(&b, FALSE);
  // 80 - 50 = 30 pixels, or 300 units, added to the starting 1000.
  EXPECT_EQ(b.left, 1300);
  EXPECT_EQ(b.top, 1200);  // lower y moved up by 20 pixels
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_EQ(doc.m_undoLabels.back(), 2435u);
}

TEST_F(Tracker, DragAcrossAnAutoScrollMovesByDocumentDistance) {
  SDoc doc;
  EPath* sq = MakeSquare(1000, 1000, 2000);
  sq->Select(TRUE);
  doc.AddElement(sq, false);
  doc.AddSelectionKind(sq);
  SView v(&doc);
  SetMapping(v, 10.0, 0, 0);
  v.RebuildTracker();
  const CRect r = v.GetTracker()->GetRect();
  ASSERT_TRUE(v.BeginTrackerDrag(r.left + 50, r.top + 50));
  v.GetTracker()->DragTo(CPoint(r.left + 80, r.top + 50), nullptr);
  // Scrolling between the last step and the release changes which document point lies under a
  // given pixel; adding it to the drag would end at 1400.
  v.ScrollH(SB_THUMBTRACK, v.m_scrollPos.x + 10);  // the window scrolls 10 pixels under the pointer
  ASSERT_TRUE(v.EndTrackerDrag(nullptr));
  CRect b;
  sq->GetBounds(&b, FALSE);
  EXPECT_EQ(b.left, 1300);  // 30 pixels of drag, not 30 plus the scroll
}

TEST_F(Tracker, DragOfACornerScalesTheSelection) {
  SDoc doc;
  EPath* sq = MakeSquare(1000, 1000, 2000);
  sq->Select(TRUE);
  doc.AddElement(sq, false);
  doc.AddSelectionKind(sq);
  SView v(&doc);
  SetMapping(v, 10.0, 0, 0);
  v.RebuildTracker();
  const CRect r = v.GetTracker()->GetRect();
  ASSERT_TRUE(v.BeginTrackerDrag(r.right, r.bottom));  // bottom-right handle
  EXPECT_EQ(v.GetTracker()->GetDragHandle(), 2);
  // The square is about 200 pixels wide, so 200 more on both axes doubles it from 2000 to 4000
  // units. The tolerance of 20 units is two pixels.
  v.GetTracker()->DragTo(CPoint(r.right + 200, r.bottom + 200), nullptr);
  ASSERT_TRUE(v.EndTrackerDrag(nullptr));
  CRect b;
  sq->GetBounds(&b, FALSE);
  EXPECT_NEAR(b.right - b.left, 4000, 20);
  EXPECT_NEAR(b.bottom - b.top, 4000, 20);
  EXPECT_EQ(doc.m_undoLabels.back(), 2432u);
}

// Uses no fixture, so it sets up its own view and mapping.
TEST(TextCaret, DegenerateCaretDrawsNothingAndTheModeIsRestored) {
  SView view;
  SetMapping(view, 10.0, 0, 0);
  CRecordingDC dc;
  dc.SetROP2(R2_COPYPEN);
  // Both ends are the same point, so there is no line to draw.
  SCursor same(100, 100, 100, 100);
  same.Draw(&view, &dc, FALSE);
  EXPECT_EQ(dc.Count("LineTo"), 0u);
  SCursor caret(100, 100, 100, 2000);
  caret.Draw(&view, &dc, FALSE);
  EXPECT_EQ(dc.Count("LineTo"), 1u);
  EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
  caret.Init(0, 0, 0, 0);
  caret.Draw(&view, &dc, TRUE);
  // The recording keeps counting over all three draws, so a count still at 1 shows that the caret
  // reset to a single point added no line.
  EXPECT_EQ(dc.Count("LineTo"), 1u);
}

}  // namespace
