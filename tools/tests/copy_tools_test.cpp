// The circular copy, the alignment on a guide line, the copy of properties,
// the colouring click and the one-use break tool, through the view's mouse
// and key messages.

#include <gtest/gtest.h>

#include <cmath>

#include "color/gradient.h"
#include "color/pen_defaults.h"
#include "geometry/scalcul.h"
#include "tools/tool_color.h"
#include "tools/tool_copyprop.h"
#include "tools/tool_copyrot.h"
#include "tools/tool_just.h"
#include "tools/tool_node.h"
#include "view/tests/view_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace copy_tools_test {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Drives the tools with positions given in document units, which the helpers turn into pixels. A
// hundred units make one pixel, so positions at multiples of 100 survive the conversion without
// rounding.
class CopyTools : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureToolsRegistered();
    view = std::make_unique<SView>(&doc, &host);
    SetMapping(*view, 100.0, 0, 0, 1000, 500);
    savedBrush = CurrentBrush;
  }
  void TearDown() override {
    SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
    CurrentBrush = savedBrush;
    // The prompt and the chooser are static and would carry over into later tests. They may also
    // hold references to the locals of the test that set them.
    SToolCopyRotate::SetValuePrompt(nullptr);
    SToolCopyPropri::SetChooser(nullptr);
  }
  CPoint Dev(CPoint p) { return view->DocToDev(p.x, p.y); }
  void Click(CPoint docPoint) {
    const CPoint d = Dev(docPoint);
    view->OnLButtonDown(MK_LBUTTON, d.x, d.y);
    view->OnLButtonUp(0, d.x, d.y);
  }
  void Drag(CPoint from, CPoint to) {
    const CPoint a = Dev(from), b = Dev(to);
    view->OnLButtonDown(MK_LBUTTON, a.x, a.y);
    // Multiplying before dividing keeps the steps in whole pixels without adding up errors, and
    // the fourth move lands exactly on the end, where the button is released.
    for (int i = 1; i <= 4; ++i) view->OnMouseMove(MK_LBUTTON, a.x + (b.x - a.x) * i / 4, a.y + (b.y - a.y) * i / 4);
    view->OnLButtonUp(0, b.x, b.y);
  }
  static CRect Box(SElem* e) {
    CRect b;
    e->GetBounds(&b, FALSE);
    // Orders the sides so that top is the smaller y. As y grows upwards in the document, top is
    // the lower side of the shape.
    b.NormalizeRect();
    return b;
  }
  EPath* AddSquare(int x, int y, int side, bool selected) {
    EPath* p = MakeSquare(x, y, side);
    doc.AddElement(p, false);
    if (selected) {
      // Selecting takes two calls, one for the flag on the element and one to tell the document
      // what kind of element is selected.
      p->Select(TRUE);
      doc.AddSelectionKind(p);
    }
    return p;
  }
  // The cast is unchecked and relies on this id being registered with this tool type. The object
  // is shared, so its angle and centre stay until Start or a setter changes them.
  SToolCopyRotate& Rotate() { return *static_cast<SToolCopyRotate*>(FindTool(kToolCopyRotate)); }

  SDoc doc;
  RecordingHost host;
  std::unique_ptr<SView> view;
  LOGBRUSH savedBrush{};
};

// ---------------------------------------------------------------- circular copy

TEST_F(CopyTools, EnterHeldDownMakesOneCopyPerRepeatEachAStepFurtherAllUndoneTogether) {
  EPath* square = AddSquare(10000, 5000, 2000, true);
  SetCurrentTool(view.get(), nullptr, kToolCopyRotate, TRUE);
  Rotate().Start(view.get(), CPoint(10000, 5000));
  // Start puts the centre 40000 units left of the reference point at the same height: 10000 -
  // 40000 = -30000. The angle begins at an eighth of a turn.
  EXPECT_EQ(Rotate().Centre(), CPoint(-30000, 5000));
  EXPECT_DOUBLE_EQ(Rotate().Radius(), 40000.0);
  EXPECT_NEAR(Rotate().Angle(), kPi / 4, 1e-12);
  EXPECT_TRUE(Rotate().HandlesShown());
  const auto before = doc.StoreToBytes();
  const int steps = doc.m_undoStep;

  // The second argument is the repeat count of the key message. A count of 3 stands for a key held
  // down and must give three copies in one step.
  view->OnKeyDown(VK_RETURN, 3, 0);

  const auto live = LiveElements(doc);
  ASSERT_EQ(live.size(), 4u);
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  // Index 0 is the original square, so the copies are at 1 to 3 in the order they were made.
  for (int k = 1; k <= 3; ++k) {
    auto* copy = dynamic_cast<EPath*>(live[k]);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->IsSelected()) << k;
    CPoint expected;
    // Each copy is the original turned about the centre by k times 45 degrees, not the previous
    // copy turned once more, so rounding does not build up. The comparison allows one unit.
    SCalcul::RotatePoint(&expected, -30000, 5000, square->m_points[0].x, square->m_points[0].y, k * kPi / 4);
    EXPECT_NEAR(copy->m_points[0].x, expected.x, 1) << k;
    EXPECT_NEAR(copy->m_points[0].y, expected.y, 1) << k;
  }
  EXPECT_TRUE(square->IsSelected());
  // The copies were made at 45, 90 and 135 degrees. The angle grows by the step after each one and
  // so stands at 180.
  EXPECT_NEAR(Rotate().Angle(), kPi, 1e-12);  // the next copy turns 180 degrees
  doc.Undo(view.get());
  EXPECT_EQ(LiveCount(doc), 1);
  EXPECT_EQ(doc.StoreToBytes(), before);
}

TEST_F(CopyTools, AngleStaysBelowAFullTurnAndAnEmptySelectionCopiesNothingButTurns) {
  struct Case {
    double degrees;
    bool selected;
    double after;  // degrees: the sum, brought back while above a full turn
    int copies;
  };
  // A typed angle may exceed a full turn; exactly one full turn stays.
  for (const Case c : {Case{300, true, 240, 1}, Case{45, false, 90, 0}, Case{180, true, 360, 1},
                       Case{725, true, 10, 1}}) {
    // A new document for each case keeps the copies of one from being counted in the next. It
    // lives for one pass of the loop, so the view must be given doc back before the pass ends.
    SDoc fresh;
    view->SetDocument(&fresh);
    EPath* s = MakeSquare(10000, 5000, 2000);
    fresh.AddElement(s, false);
    if (c.selected) {
      s->Select(TRUE);
      fresh.AddSelectionKind(s);
    }
    SetCurrentTool(view.get(), nullptr, kToolCopyRotate, TRUE);
    Rotate().Start(view.get(), CPoint(10000, 5000));
    Rotate().SetAngleDegrees(c.degrees);
    const int steps = fresh.m_undoStep;
    view->OnKeyDown(VK_RETURN, 1, 0);
    // After the copy the typed angle is added once more and full turns are taken off while the sum
    // is above 360. So 300 gives 600 and then 240, 725 gives 1450 and then 10, and 180 gives
    // exactly 360, which stays.
    EXPECT_NEAR(SCalcul::RadToDeg(Rotate().Angle()), c.after, 1e-6) << c.degrees;
    EXPECT_EQ(LiveCount(fresh), 1 + c.copies) << c.degrees;
    // Without a selection the angle still moves on, but no undo step is recorded, since the
    // document did not change.
    EXPECT_EQ(fresh.m_undoStep, steps + (c.copies ? 1 : 0)) << c.degrees;
    // The tool is left while its view still shows the document it worked on.
    SetCurrentTool(view.get(), nullptr, kToolSel, TRUE);
    view->SetDocument(&doc);
  }
}

TEST_F(CopyTools, TheCentreSlidesOnlyLeftOfTheReferenceAndTheAngleHandleSetsTheStep) {
  // Everything inside the view (an inch is 100 pixels here), so that no
  // drag scrolls it.
  AddSquare(60000, 20000, 2000, true);
  SetCurrentTool(view.get(), nullptr, kToolCopyRotate, TRUE);
  Rotate().Start(view.get(), CPoint(60000, 20000));
  ASSERT_EQ(Rotate().Centre(), CPoint(20000, 20000));
  // The centre dragged 1 inch to the right (up and down is not followed):
  // radius 3 inches.
  Drag(CPoint(20000, 20000), CPoint(30000, 25000));
  // The drag also went 5000 units up, but the centre keeps the height of the reference point. The
  // radius is what remains between them: 60000 - 30000 = 30000.
  EXPECT_EQ(Rotate().Centre(), CPoint(30000, 20000));
  EXPECT_DOUBLE_EQ(Rotate().Radius(), 30000.0);
  // A move past the reference point is refused: the centre stays.
  const CPoint a = Dev(CPoint(30000, 20000)), b = Dev(CPoint(90000, 20000));
  view->OnLButtonDown(MK_LBUTTON, a.x, a.y);
  view->OnMouseMove(MK_LBUTTON, b.x, b.y);
  // The mouse went to x 90000, beyond the reference at 60000, which would make the radius
  // negative.
  view->OnLButtonUp(0, b.x, b.y);
  EXPECT_EQ(Rotate().Centre(), CPoint(30000, 20000));
  EXPECT_EQ(Rotate().Reference(), CPoint(60000, 20000));
  // The angle handle dragged straight above the centre: 90 degrees, and the
  // step follows.
  const CPoint c = Rotate().Centre();
  // The handle's place is asked for after the centre has moved, since it depends on centre and
  // radius. The target lies one radius above the centre, a quarter turn from the reference point.
  const CPoint h = Dev(Rotate().AngleHandle()), top = Dev(CPoint(c.x, c.y + static_cast<int>(Rotate().Radius())));
  view->OnLButtonDown(MK_LBUTTON, h.x, h.y);
  view->OnMouseMove(MK_LBUTTON, top.x, top.y);
  view->OnLButtonUp(0, top.x, top.y);
  // The mouse moves in whole pixels, and one pixel of 100 units at a radius of 30000 is about 0.2
  // degrees, hence the allowance of half a degree.
  EXPECT_NEAR(SCalcul::RadToDeg(Rotate().Angle()), 90.0, 0.5);
  EXPECT_DOUBLE_EQ(Rotate().Angle(), Rotate().AngleStep());
}

TEST_F(CopyTools, TypedRadiusMovesTheCentreNeverTheReferenceAndCancelChangesNothing) {
  AddSquare(10000, 5000, 2000, true);
  SetCurrentTool(view.get(), nullptr, kToolCopyRotate, TRUE);
  Rotate().Start(view.get(), CPoint(10000, 5000));
  std::vector<UINT> captions;
  double answer = 0;
  bool accept = true;
  // Stands in for the input box. It notes the caption to show which value was asked for, writes
  // the answer when accepting, and returns false as Cancel does.
  SToolCopyRotate::SetValuePrompt([&](UINT caption, double& value) {
    captions.push_back(caption);
    if (accept) value = answer;
    return accept;
  });
  const CPoint centre = Dev(Rotate().Centre());
  // The prompt works in display units, so the radius of 25000 is converted first. The centre then
  // lies at 10000 - 25000 = -15000.
  answer = view->ToDisplayUnit(25000);
  view->OnLButtonDblClk(MK_LBUTTON, centre.x, centre.y);
  view->OnLButtonUp(0, centre.x, centre.y);
  EXPECT_EQ(Rotate().Centre(), CPoint(-15000, 5000));
  EXPECT_EQ(Rotate().Reference(), CPoint(10000, 5000));
  // The angle typed on the angle handle.
  const CPoint handle = Dev(Rotate().AngleHandle());
  answer = 30;
  view->OnLButtonDblClk(MK_LBUTTON, handle.x, handle.y);
  view->OnLButtonUp(0, handle.x, handle.y);
  // The typed angle becomes both the angle of the next copy and the step added after each one,
  // just as when the handle is dragged.
  EXPECT_NEAR(SCalcul::RadToDeg(Rotate().Angle()), 30.0, 1e-9);
  EXPECT_NEAR(SCalcul::RadToDeg(Rotate().AngleStep()), 30.0, 1e-9);
  // Cancelled, or a negative radius: nothing moves.
  accept = false;
  // The centre has moved since the first double click, so its pixel position must be worked out
  // again or the click would miss it.
  const CPoint centre2 = Dev(Rotate().Centre());
  view->OnLButtonDblClk(MK_LBUTTON, centre2.x, centre2.y);
  view->OnLButtonUp(0, centre2.x, centre2.y);
  accept = true;
  // This answer is accepted by the prompt and then refused by the tool because the radius is
  // negative.
  answer = -1;
  view->OnLButtonDblClk(MK_LBUTTON, centre2.x, centre2.y);
  view->OnLButtonUp(0, centre2.x, centre2.y);
  EXPECT_EQ(Rotate().Centre(), CPoint(-15000, 5000));
  // One caption belongs to the centre and the other to the angle handle. Four entries show that
  // the prompt did come up in the two cases where nothing moved.
  EXPECT_EQ(captions, (std::vector<UINT>{2686, 2685, 2686, 2686}));
  // Another tool: the handles go.
  SetCurrentTool(view.get(), nullptr, kToolSel, TRUE);
  // Start shows the handles, and choosing another tool has to take them away.
  EXPECT_FALSE(Rotate().HandlesShown());
}

// ---------------------------------------------------------------- justification

TEST_F(CopyTools, AClickOnTwoGuidesPutsEachSelectedRightAndLowerSideOnThemInOneStep) {
  EPath* a = AddSquare(10000, 10000, 3000, true);
  EPath* b = AddSquare(20000, 4000, 1000, true);
  EPath* other = AddSquare(1000, 1000, 1000, false);
  // Kept to show that an unselected shape is left where it was.
  const CRect otherBox = Box(other);
  host.verticalGuides = {50000, 30000};
  host.horizontalGuides = {20000};
  SetCurrentTool(view.get(), nullptr, kToolJust, TRUE);
  // The tool gets the view's scales before the first click, as it has to decide whether a pixel
  // position is on a guide.
  static_cast<SToolJust*>(FindTool(kToolJust))->SetScales(view->m_sx, view->m_sy);
  const auto before = doc.StoreToBytes();
  const int steps = doc.m_undoStep;
  // Off the guides: nothing, the tool stays.
  Click(CPoint(40000, 15000));
  EXPECT_EQ(doc.m_undoStep, steps);
  // A click that finds no guide does not use the tool up, so the user can try again.
  EXPECT_EQ(GetCurrentToolId(), kToolJust);
  // On the crossing of the second vertical guide and the horizontal one.
  Click(CPoint(30000, 20000));
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  for (EPath* p : {a, b}) {
    // Square a moves right by 17000, from 13000 to 30000, and b by 9000, from 21000. Each shape is
    // aligned by itself, so their distance from each other is not kept.
    EXPECT_EQ(Box(p).right, 30000);
    EXPECT_EQ(Box(p).top, 20000);  // the lower side
  }
  // The shape is moved and not stretched: its left side follows the right one.
  EXPECT_EQ(Box(a).Width(), 3000);
  EXPECT_EQ(Box(other), otherBox);
  // A click that did align the shapes ends the tool and gives the selection tool back.
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  doc.Undo(view.get());
  EXPECT_EQ(doc.StoreToBytes(), before);
}

TEST_F(CopyTools, AVerticalGuideAloneMovesTheSelectionSidewaysOnly) {
  EPath* a = AddSquare(10000, 10000, 3000, true);
  host.verticalGuides = {50000};
  SetCurrentTool(view.get(), nullptr, kToolJust, TRUE);
  static_cast<SToolJust*>(FindTool(kToolJust))->SetScales(view->m_sx, view->m_sy);
  Click(CPoint(50000, 40000));
  // The right side goes from 13000 to 50000 and the left from 10000 to 47000. With no horizontal
  // guide the y range stays 10000 to 13000, although the click was at y 40000.
  EXPECT_EQ(Box(a), CRect(47000, 10000, 50000, 13000));
}

// ---------------------------------------------------------------- copy properties

struct Choice {
  // Each is 1 when that group is to be copied. The pen's colour is chosen apart from pen, which
  // covers its width and style together, and fill covers brush colour and style.
  int penColor, pen, fill;
};

TEST_F(CopyTools, CopiedPropertiesFollowTheChoiceAndOneUndoTakesBackEveryTarget) {
  // Each group is tried alone and then all three together, so a group copied without being chosen
  // shows up in one of the first three cases.
  for (const Choice c : {Choice{1, 0, 0}, Choice{0, 1, 0}, Choice{0, 0, 1}, Choice{1, 1, 1}}) {
    SDoc fresh;
    view->SetDocument(&fresh);
    EPath* source = MakeSquare(40000, 1000, 3000);
    source->SetPenColor(RGB(200, 0, 0), 0);
    source->SetPenWidth(300, 0);
    source->SetPenStyle(2, 0);
    source->SetBrushColor(RGB(0, 0, 200), 0);
    source->SetBrushStyle(0, 0);
    fresh.AddElement(source, false);
    std::vector<EPath*> targets;
    for (int k = 0; k < 3; ++k) {
      EPath* t = MakeSquare(1000 + 5000 * k, 1000, 2000);
      // The targets start without a fill, so copying the source's solid style is a visible change.
      t->SetBrushStyle(1, 0);
      fresh.AddElement(t, false);
      t->Select(TRUE);
      fresh.AddSelectionKind(t);
      targets.push_back(t);
    }
    auto& tool = *static_cast<SToolCopyPropri*>(FindTool(kToolCopyPropri));
    tool.SetChoice({c.penColor, c.pen, c.fill, 0});
    // Chosen anew for each case, because the click that copies gives the selection tool back.
    SetCurrentTool(view.get(), nullptr, kToolCopyPropri, TRUE);
    const auto before = fresh.StoreToBytes();
    const int steps = fresh.m_undoStep;
    Click(CPoint(40000, 2500));  // on the source's left side
    EXPECT_EQ(fresh.m_undoStep, steps + 1);
    for (EPath* t : targets) {
      // Compares the outcome with the choice, so the same line demands the source's colour when it
      // was chosen and its absence when it was not.
      EXPECT_EQ(t->GetPenColor() == RGB(200, 0, 0), c.penColor == 1);
      EXPECT_EQ(t->GetPenWidth() == 300 && t->GetPenStyle() == 2, c.pen == 1);
      EXPECT_EQ(t->GetBrushColor() == RGB(0, 0, 200) && t->GetBrushStyle() == 0, c.fill == 1);
    }
    EXPECT_EQ(GetCurrentToolId(), kToolSel);
    // One step holds the changes of the three targets, and the stored bytes show that they come
    // back exactly.
    fresh.Undo(view.get());
    EXPECT_EQ(fresh.StoreToBytes(), before);
    view->SetDocument(&doc);
  }
}

TEST_F(CopyTools, FillCopiesAPlainFillOverAGradientAndAGradientOverAPlainFill) {
  auto gradientOf = [](COLORREF from, COLORREF to) {
    auto* g = new SGradient();
    g->m_colors = {{0.0, from, 0}, {1.0, to, 0}};
    return g;
  };
  EPath* plainSource = AddSquare(40000, 1000, 3000, false);
  plainSource->SetBrushColor(RGB(0, 150, 0), 0);
  EPath* gradientTarget = AddSquare(1000, 1000, 2000, true);
  gradientTarget->SetGradient(gradientOf(RGB(1, 2, 3), RGB(4, 5, 6)));
  // The fill mode says whether the gradient or the plain brush is in use, so it is set together
  // with the gradient.
  gradientTarget->m_fillMode = 1;
  auto& tool = *static_cast<SToolCopyPropri*>(FindTool(kToolCopyPropri));
  tool.SetChoice({0, 0, 1, 0});
  SetCurrentTool(view.get(), nullptr, kToolCopyPropri, TRUE);
  Click(CPoint(40000, 2500));
  EXPECT_EQ(gradientTarget->m_fillMode, 0);
  // A plain fill also drops the old gradient and does not merely switch the mode, so no unused
  // gradient stays on the shape.
  EXPECT_EQ(gradientTarget->m_gradient, nullptr);
  EXPECT_EQ(gradientTarget->GetBrushColor(), RGB(0, 150, 0));

  EPath* gradientSource = AddSquare(60000, 1000, 3000, false);
  gradientSource->SetGradient(gradientOf(RGB(10, 20, 30), RGB(40, 50, 60)));
  gradientSource->m_fillMode = 1;
  gradientSource->m_gradientRect = CRect(60000, 1000, 63000, 4000);
  // The first copy ended the tool, so it must be chosen again. The target is still selected and
  // receives the second fill too.
  SetCurrentTool(view.get(), nullptr, kToolCopyPropri, TRUE);
  Click(CPoint(60000, 2500));
  EXPECT_EQ(gradientTarget->m_fillMode, 1);
  ASSERT_NE(gradientTarget->m_gradient, nullptr);
  EXPECT_NE(gradientTarget->m_gradient, gradientSource->m_gradient);  // a copy of its own
  EXPECT_EQ(gradientTarget->m_gradient->m_colors.at(0).m_color, RGB(10, 20, 30));
  // The rectangle is taken over as it is, at x 60000 to 63000, and is not moved to the target,
  // which lies at x 1000 to 3000.
  EXPECT_EQ(gradientTarget->m_gradientRect, gradientSource->m_gradientRect);
}

TEST_F(CopyTools, AClickOnNothingOrWithoutSelectionCopiesNothingAndGivesTheSelectionToolBack) {
  EPath* source = AddSquare(40000, 1000, 3000, false);
  source->SetPenColor(RGB(200, 0, 0), 0);
  EPath* target = AddSquare(1000, 1000, 2000, true);
  auto& tool = *static_cast<SToolCopyPropri*>(FindTool(kToolCopyPropri));
  tool.SetChoice({1, 1, 1, 0});
  const int steps = doc.m_undoStep;
  SetCurrentTool(view.get(), nullptr, kToolCopyPropri, TRUE);
  Click(CPoint(80000, 30000));  // empty paper
  // Unlike the guide tool, this one ends even when the click hits nothing.
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  doc.DeselectAll(view.get());
  SetCurrentTool(view.get(), nullptr, kToolCopyPropri, TRUE);
  Click(CPoint(40000, 2500));  // the source, nothing selected
  // Checked after both clicks, so neither the one on empty paper nor the one without a selection
  // recorded a step.
  EXPECT_EQ(doc.m_undoStep, steps);
  EXPECT_NE(target->GetPenColor(), RGB(200, 0, 0));
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  // The choice dialog refused: false, the tool keeps its choice.
  SToolCopyPropri::SetChooser([](SToolCopyPropri::Choice&) { return false; });
  EXPECT_FALSE(tool.ChooseProperties());
  // The chooser changes the choice in place and returns true to confirm it. The earlier one
  // returned false and ChooseProperties passed that on.
  SToolCopyPropri::SetChooser([](SToolCopyPropri::Choice& c) {
    c = {1, 0, 0, 0};
    return true;
  });
  EXPECT_TRUE(tool.ChooseProperties());
  EXPECT_EQ(tool.Chosen().penColor, 1);
  EXPECT_EQ(tool.Chosen().fill, 0);
}

// ---------------------------------------------------------------- colouring

TEST_F(CopyTools, TheInnermostShapeUnderTheClickTakesTheBrushAndAnOpenPathCloses) {
  EPath* outer = AddSquare(1000, 1000, 20000, true);
  outer->SetBrushStyle(0, 0);
  // Four corners without the closing side make an open path lying inside the big square, so the
  // click at (7000, 7000) is within both shapes.
  EPath* inner = MakePolyline({CPoint(5000, 5000), CPoint(9000, 5000), CPoint(9000, 9000), CPoint(5000, 9000)});
  inner->SetBrushStyle(0, 0);
  doc.AddElement(inner, false);
  AddSquare(50000, 1000, 2000, false);
  CurrentBrush.lbColor = RGB(0, 128, 255);
  CurrentBrush.lbStyle = 0;
  SetCurrentTool(view.get(), nullptr, kToolCol, TRUE);
  const auto before = doc.StoreToBytes();
  const int steps = doc.m_undoStep;
  Click(CPoint(7000, 7000));
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_EQ(inner->GetBrushColor(), RGB(0, 128, 255));
  EXPECT_NE(outer->GetBrushColor(), RGB(0, 128, 255));
  EXPECT_TRUE(inner->IsSelected());
  // The selection passes from the outer square to the shape that was coloured.
  EXPECT_FALSE(outer->IsSelected());
  EXPECT_FALSE(inner->IsOpenPath());
  EXPECT_TRUE(doc.IsModified());
  doc.Undo(view.get());
  // Colour and closing are a single step, so one Undo brings both back together with the former
  // stored state.
  EXPECT_EQ(doc.StoreToBytes(), before);
  // Empty paper: nothing.
  Click(CPoint(80000, 40000));
  EXPECT_EQ(doc.m_undoStep, steps);
}

// ---------------------------------------------------------------- break once

TEST_F(CopyTools, TheBreakToolChosenForOneUseGivesPointEditingBack) {
  EPath* square = AddSquare(10000, 10000, 4000, false);
  auto* brise = static_cast<SToolBrise*>(FindTool(kToolBrise));
  brise->m_mode = 0;
  for (bool once : {false, true}) {
    SetCurrentTool(view.get(), nullptr, kToolBrise, TRUE);
    // Marked after the tool is chosen. The mark is used up by one break, so it has to be set again
    // for each use.
    brise->SetOneShot(once);
    // Read in each round, because the first break has already added nodes to the same square.
    const size_t nodes = square->m_points.size();
    // The lower side, then the upper side.
    const int y = once ? 14000 : 10000;
    Drag(CPoint(12000, y), CPoint(12000, y + 1000));
    // The drag starts on a side of the square, from y 10000 to 14000, and breaking that side adds
    // at least one node.
    EXPECT_GT(square->m_points.size(), nodes) << once;
    // For one use the tool hands over to point editing after the break. Otherwise it stays chosen
    // for the next one.
    EXPECT_EQ(GetCurrentToolId(), once ? kToolMan : kToolBrise) << once;
    EXPECT_FALSE(brise->OneShot());
  }
}

}  // namespace

namespace {

// ---------------------------------------------------------------- erase by outline

TEST_F(CopyTools, EraseByColourTakesEveryOutlineOfTheColourClickedExceptLockedOnesInOneStep) {
  EPath* clicked = AddSquare(1000, 1000, 2000, false);
  EPath* same = AddSquare(10000, 1000, 2000, false);
  EPath* locked = AddSquare(20000, 1000, 2000, false);
  EPath* dashed = AddSquare(30000, 1000, 2000, false);
  EPath* other = AddSquare(40000, 1000, 2000, false);
  for (EPath* p : {clicked, same, locked, dashed}) p->SetPenColor(RGB(200, 0, 0), 0);
  // Same colour but another pen style, so its outline does not count as the one clicked.
  dashed->SetPenStyle(2, 0);
  // Colour and style both match here, so the lock is the one thing that keeps this square.
  locked->m_locked = TRUE;
  SetCurrentTool(view.get(), nullptr, kToolEraseColor, TRUE);
  const auto before = doc.StoreToBytes();
  const int steps = doc.m_undoStep;
  // On the left side of the first square, which supplies the outline to look for. The fifth square
  // keeps its own pen and must stay.
  Click(CPoint(1000, 2000));
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_TRUE(clicked->m_erased);
  EXPECT_TRUE(same->m_erased);
  EXPECT_FALSE(locked->m_erased);
  EXPECT_FALSE(dashed->m_erased);
  EXPECT_FALSE(other->m_erased);
  // The two erased squares come back in one Undo, with the document stored exactly as before.
  doc.Undo(view.get());
  EXPECT_EQ(doc.StoreToBytes(), before);
}

}  // namespace

}  // namespace copy_tools_test
