// The view's pending attributes applied to the selection with undo, and the
// colour-gradient and erase-by-colour tools.

#include <gtest/gtest.h>

#include "color/gradient.h"
#include "color/pen_defaults.h"
#include "raster/picture.h"
#include "tools/tool_color.h"
#include "view/selection_attributes.h"
#include "view/tests/view_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace color_tools_test {

namespace {

// Holds two closed squares and one open path in a document with nothing selected, so each test
// chooses its own selection. The current pen and brush are globals that tests overwrite, and
// teardown puts them back.
class ColorTools : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureToolsRegistered();
    view = std::make_unique<SView>(&doc, &host);
    // Ten document units to a pixel, which turns the shapes' coordinates into the pixels used by
    // the mouse messages.
    SetMapping(*view, 10.0, 0, 0, 1000, 500);
    SetCurrentTool(view.get(), nullptr, kToolSel, FALSE);
    a = MakeSquare(1000, 1000, 1000);   // pixels 100-200
    b = MakeSquare(3000, 1000, 1000);   // pixels 300-400
    open = MakePolyline({CPoint(6000, 1000), CPoint(7000, 2000)});
    for (SElem* e : {static_cast<SElem*>(a), static_cast<SElem*>(b), static_cast<SElem*>(open)})
      doc.AddElement(e, false);
    doc.ClearSelection();
    savedPen = CurrentPen;
    savedBrush = CurrentBrush;
  }
  void TearDown() override {
    SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
    CurrentPen = savedPen;
    CurrentBrush = savedBrush;
    // An editor set by a test captures that test's locals by reference and must not be called
    // after they are gone.
    SetGradientEditor(nullptr);
  }
  CPoint Dev(int x, int y) { return view->DocToDev(x, y); }
  SDoc doc;
  RecordingHost host;
  std::unique_ptr<SView> view;
  EPath *a = nullptr, *b = nullptr, *open = nullptr;
  LOGPEN savedPen{};
  LOGBRUSH savedBrush{};
};

TEST_F(ColorTools, PendingFillColourIsOneUndoStep) {
  // The two shapes start with different colours so that Undo can be seen to give each its own
  // back, and not one shared value.
  a->SetBrushColor(RGB(1, 1, 1), 0);
  b->SetBrushColor(RGB(2, 2, 2), 0);
  a->Select(TRUE);
  b->Select(TRUE);
  CurrentBrush.lbColor = RGB(255, 0, 0);
  const int steps = doc.m_undoStep;
  // The flag tells the view that the fill colour in CurrentBrush is waiting.
  // ApplyPendingAttributes puts it on the selected shapes and clears the flag, so a second call
  // does not repeat the change.
  view->m_pendingBrushColor = 1;
  view->ApplyPendingAttributes();
  EXPECT_EQ(a->GetBrushColor(), RGB(255, 0, 0));
  EXPECT_EQ(b->GetBrushColor(), RGB(255, 0, 0));
  EXPECT_EQ(view->m_pendingBrushColor, 0);
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_FALSE(host.invalidated.empty());
  doc.Undo(view.get());
  EXPECT_EQ(a->GetBrushColor(), RGB(1, 1, 1));
  EXPECT_EQ(b->GetBrushColor(), RGB(2, 2, 2));
}

// A swatch clicked for the fill sets the colour and the solid style at once:
// whatever of the two the shape lacked, the user made one change and one
// Undo takes it back whole.
TEST_F(ColorTools, PendingFillColourAndStyleAreOneUndoStep) {
  struct Case {
    const char* what;
    COLORREF colour;
    int style;
  };
  // The cases differ in what the click really changes: both colour and style, the style alone,
  // then the colour alone. Style 1 is no fill and style 0 is solid.
  for (const Case& c : {Case{"no fill, another colour", RGB(1, 1, 1), 1}, Case{"no fill, the same colour", RGB(255, 0, 0), 1},
                        Case{"filled, another colour", RGB(1, 1, 1), 0}}) {
    SCOPED_TRACE(c.what);
    a->SetBrushColor(c.colour, 0);
    a->SetBrushStyle(c.style, 0);
    a->Select(TRUE);
    CurrentBrush.lbColor = RGB(255, 0, 0);
    CurrentBrush.lbStyle = 0;
    const int steps = doc.m_undoStep;
    // Both flags must be up before the one call. Raising and applying them one after the other
    // would be two calls and would not show that they share a step.
    view->m_pendingBrushColor = view->m_pendingBrushStyle = 1;
    view->ApplyPendingAttributes();
    EXPECT_EQ(a->GetBrushColor(), RGB(255, 0, 0));
    EXPECT_EQ(a->GetBrushStyle(), 0);
    EXPECT_EQ(doc.m_undoStep, steps + 1);
    EXPECT_EQ(doc.m_undoLabels.back(), static_cast<UINT>(IDS_UNDO_COLOR));
    doc.Undo(view.get());
    EXPECT_EQ(a->GetBrushColor(), c.colour);
    EXPECT_EQ(a->GetBrushStyle(), c.style);
    // Undo lowers the step count again, so each case starts from the same count and from the
    // shape's own colour and style.
    EXPECT_EQ(doc.m_undoStep, steps);
  }
}

TEST_F(ColorTools, PendingAttributesInOrderAndNothingUnderTheCuttingPanel) {
  a->Select(TRUE);
  CurrentPen.lopnColor = RGB(0, 0, 255);
  CurrentPen.lopnStyle = 7;
  CurrentBrush.lbStyle = 1;
  // While the cutting panel is on, the call returns with the shape and the flags untouched.
  // Clearing them here would lose the change the user asked for.
  view->m_cutPanel = 1;
  view->m_pendingPenColor = view->m_pendingPenStyle = view->m_pendingBrushStyle = 1;
  view->ApplyPendingAttributes();
  EXPECT_NE(a->GetPenColor(), RGB(0, 0, 255));
  EXPECT_EQ(view->m_pendingPenColor, 1) << "the flags wait for the panel to let go";
  view->m_cutPanel = 0;
  const int steps = doc.m_undoStep;
  view->ApplyPendingAttributes();
  EXPECT_EQ(a->GetPenColor(), RGB(0, 0, 255));
  EXPECT_EQ(a->GetPenStyle(), 7);
  EXPECT_EQ(a->GetBrushStyle(), 1);
  // Unlike fill colour with fill style, these three are recorded apart, so the user needs three
  // Undos to take them back.
  EXPECT_EQ(doc.m_undoStep, steps + 3) << "pen colour, pen style and brush style: a step each";
  EXPECT_EQ(b->GetPenStyle(), 0) << "unselected elements keep theirs";
}

TEST_F(ColorTools, AttributesAlreadyHeldRecordNoStep) {
  a->Select(TRUE);
  a->SetBrushColor(RGB(5, 5, 5), 0);
  CurrentBrush.lbColor = RGB(5, 5, 5);
  CurrentBrush.lbStyle = 0;
  // LOGPEN keeps the width in the x of a POINT. Setting it to the width the shape already has
  // makes ApplyPenWidth a change to the same value.
  CurrentPen.lopnWidth.x = a->GetPenWidth();
  const int steps = doc.m_undoStep;
  view->m_pendingBrushColor = view->m_pendingBrushStyle = 1;
  view->ApplyPendingAttributes();
  view->ApplyPenWidth();
  EXPECT_EQ(doc.m_undoStep, steps);
  CurrentBrush.lbColor = RGB(6, 6, 6);
  // The flags were cleared by the call above and must be raised again. The style is still the one
  // held, so the new colour accounts for the single step.
  view->m_pendingBrushColor = view->m_pendingBrushStyle = 1;
  view->ApplyPendingAttributes();
  EXPECT_EQ(doc.m_undoStep, steps + 1) << "only the colour changed";
}

TEST_F(ColorTools, NothingSelectedRecordsNothing) {
  CurrentPen.lopnWidth.x = 200;
  const int steps = doc.m_undoStep;
  // The width and style calls act without a pending flag, so the empty selection is what stops
  // them from recording a step.
  view->ApplyPenWidth();
  view->ApplyPenStyle();
  view->m_pendingBrushColor = 1;
  view->ApplyPendingAttributes();
  EXPECT_EQ(doc.m_undoStep, steps);
}

TEST_F(ColorTools, SelectionColoursAndPenRescale) {
  a->SetBrushColor(RGB(9, 0, 0), 0);
  a->SetPenColor(RGB(0, 9, 0), 0);
  b->SetBrushColor(RGB(9, 0, 0), 0);
  b->SetBrushStyle(1, 0);  // no fill
  b->SetPenColor(RGB(0, 0, 9), 0);
  a->Select(TRUE);
  b->Select(TRUE);
  SelectionAttributes& ops = GetSelectionAttributes();
  // Each element gives its fill and then its pen, in document order, and a colour already listed
  // is left out. The fill (9, 0, 0) therefore appears once, although both squares hold it.
  EXPECT_EQ(ops.CollectSelectionColors(*view, true, true),
            (std::vector<COLORREF>{RGB(9, 0, 0), RGB(0, 9, 0), RGB(0, 0, 9)}));
  // The first flag asks for fill colours and the second for pen colours, so with the second off
  // the two pens drop out.
  EXPECT_EQ(ops.CollectSelectionColors(*view, true, false), (std::vector<COLORREF>{RGB(9, 0, 0)}));
  a->SetPenRescale(1);
  b->SetPenRescale(0);
  // Starts at -1 so that a count which is not written shows up, above all in the case where 0 is
  // expected.
  int count = -1;
  // The selected shapes hold 1 and 0, and such a mixture is reported as 0. Once both are set to 1
  // the answer becomes 1.
  EXPECT_EQ(ops.GetPenRescale(*view, &count), 0);
  EXPECT_EQ(count, 2);
  ops.SetPenRescale(*view, 1);
  EXPECT_EQ(ops.GetPenRescale(*view, &count), 1);
  doc.ClearSelection();
  const int saved = PenRescaleSetting;
  // With no shape to ask, the answer is compared with this setting and the count is 0. The setting
  // is a global and is put back below. EXPECT does not leave the function on failure, so that line
  // is reached.
  PenRescaleSetting = 0;
  EXPECT_EQ(ops.GetPenRescale(*view, &count), 0);
  EXPECT_EQ(count, 0);
  PenRescaleSetting = saved;
}

// ---------------------------------------------------------------- gradient tool

SGradient Blue(int angle) {
  SGradient g;
  // Two stops, blue at the start and white at the end. The angle is left to the caller because the
  // tests use 360, 30 and 0.
  g.m_colors = {{0, RGB(0, 0, 255), 0}, {100, RGB(255, 255, 255), 0}};
  g.m_angle = angle;
  return g;
}

TEST_F(ColorTools, GradientGoesOnClosedSelectedShapesWithAngle360AsZero) {
  auto* tool = static_cast<SToolColGradient*>(FindTool(kToolColGradient));
  ASSERT_NE(tool, nullptr);
  int asked = 0;
  // Stands in for the dialog: it counts the calls, hands over a new gradient through out and
  // returns 1 for accepted.
  SetGradientEditor([&](SView*, const SGradient*, std::unique_ptr<SGradient>& out, CString&) {
    ++asked;
    out = std::make_unique<SGradient>(Blue(360));
    return 1;
  });
  // The tool object is shared between tests and may still hold a gradient from an earlier one.
  // Without this the editor would not be asked.
  tool->SetGradient(nullptr);
  a->Select(TRUE);
  open->Select(TRUE);
  const int steps = doc.m_undoStep;
  tool->ApplyGradient(view.get());
  EXPECT_EQ(asked, 1) << "no gradient yet: the editor is asked first";
  ASSERT_NE(a->m_gradient, nullptr);
  EXPECT_EQ(a->m_fillMode, 1);
  EXPECT_EQ(a->m_gradient->m_angle, 0);
  CRect bounds;
  a->GetBounds(&bounds, FALSE);
  // The rectangle the gradient runs over is stored on the shape and starts out equal to the
  // shape's own bounds.
  EXPECT_EQ(a->m_gradientRect, bounds);
  EXPECT_EQ(open->m_gradient, nullptr) << "an open path cannot be filled";
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  doc.Undo(view.get());
  EXPECT_EQ(a->m_fillMode, 0);
}

TEST_F(ColorTools, RectangleGivesEachShapeItsOwnCopyInOneStep) {
  auto* tool = static_cast<SToolColGradient*>(FindTool(kToolColGradient));
  tool->SetGradient(std::make_unique<SGradient>(Blue(30)));
  SetCurrentTool(view.get(), nullptr, kToolColGradient, FALSE);
  EPath* c = MakeSquare(1200, 2500, 300);
  doc.AddElement(c, false);
  const int steps = doc.m_undoStep;
  // The drag covers x from 500 to 4500 and y from 500 to 4000. This encloses a, b and c, while the
  // open path, which begins at x 6000, stays outside.
  const CPoint from = Dev(500, 4000), to = Dev(4500, 500);
  view->OnLButtonDown(MK_LBUTTON, from.x, from.y);
  view->OnMouseMove(MK_LBUTTON, to.x, to.y);
  view->OnLButtonUp(0, to.x, to.y);
  for (EPath* p : {a, b, c}) {
    ASSERT_NE(p->m_gradient, nullptr);
    CRect bounds;
    p->GetBounds(&bounds, FALSE);
    EXPECT_EQ(p->m_gradientRect, bounds);
  }
  // The gradients are separate objects, so editing or removing one shape's gradient leaves the
  // others as they are.
  EXPECT_NE(a->m_gradient, b->m_gradient);
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  doc.Undo(view.get());
  EXPECT_EQ(a->m_gradient, nullptr);
  EXPECT_EQ(c->m_gradient, nullptr);
}

TEST_F(ColorTools, ClickOnAnOpenPathChangesNothingAndOnAGroupSpansIt) {
  auto* tool = static_cast<SToolColGradient*>(FindTool(kToolColGradient));
  tool->SetGradient(std::make_unique<SGradient>(Blue(0)));
  SetCurrentTool(view.get(), nullptr, kToolColGradient, FALSE);
  const int steps = doc.m_undoStep;
  // The middle of the line from (6000, 1000) to (7000, 2000), so the click does hit the path and
  // it is the open shape that is refused.
  const CPoint onOpen = Dev(6500, 1500);
  view->OnLButtonDown(MK_LBUTTON, onOpen.x, onOpen.y);
  view->OnLButtonUp(0, onOpen.x, onOpen.y);
  EXPECT_EQ(doc.m_undoStep, steps);
  EXPECT_EQ(open->m_gradient, nullptr);

  auto* group = new EPicture(0);
  group->AddElement(MakeSquare(10000, 1000, 1000), nullptr);
  group->AddElement(MakeSquare(12000, 1000, 1000), nullptr);
  // Called once both children are in, so the group's box runs from x 10000 to 13000 before the
  // click and the comparison use it.
  group->ComputeBounds();
  doc.AddElement(group, false);
  const CPoint onGroup = Dev(11000, 1000);
  view->OnLButtonDown(MK_LBUTTON, onGroup.x, onGroup.y);
  view->OnLButtonUp(0, onGroup.x, onGroup.y);
  CRect groupBounds;
  group->GetBounds(&groupBounds, FALSE);
  for (int i = 0; i < 2; ++i) {
    auto* child = static_cast<EShape*>(group->GetAt(i));
    ASSERT_NE(child->m_gradient, nullptr);
    EXPECT_EQ(child->m_gradientRect, groupBounds) << "one gradient spans the whole group";
  }
  // Counted from before the click on the open path, so the one step is the group's, covering both
  // children.
  EXPECT_EQ(doc.m_undoStep, steps + 1);
}

// ---------------------------------------------------------------- erase by colour

TEST_F(ColorTools, ClickErasesEverythingWithTheSameOutline) {
  a->SetPenColor(RGB(255, 0, 0), 0);
  b->SetPenColor(RGB(255, 0, 0), 0);
  b->SetBrushColor(RGB(0, 255, 0), 0);  // the fill plays no part
  open->SetPenColor(RGB(255, 0, 0), 0);
  // The outline is matched by pen style as well as pen colour, so the right colour alone is not
  // enough.
  open->SetPenStyle(1, 0);  // red but dashed: stays
  SetCurrentTool(view.get(), nullptr, kToolEraseColor, FALSE);
  const int steps = doc.m_undoStep;
  const CPoint p = Dev(2000, 1500);  // on a's right edge
  view->OnLButtonDown(MK_LBUTTON, p.x, p.y);
  view->OnLButtonUp(0, p.x, p.y);
  // Erasing sets a flag and leaves the object in place, which is why the pointers can still be
  // read here and after Undo.
  EXPECT_TRUE(a->m_erased);
  EXPECT_TRUE(b->m_erased);
  EXPECT_FALSE(open->m_erased);
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  doc.Undo(view.get());
  EXPECT_FALSE(a->m_erased);
  EXPECT_FALSE(b->m_erased);
}

TEST_F(ColorTools, ClickOnEmptySpaceErasesNothing) {
  SetCurrentTool(view.get(), nullptr, kToolEraseColor, FALSE);
  int rects = 0;
  SetRectEraser([&](SView*, CDC*, const CRect&) { ++rects; });
  const int steps = doc.m_undoStep;
  // Pixel 4000 both ways, far from the three shapes, so the click finds no outline to take a
  // colour from.
  const CPoint p = Dev(40000, 40000);
  view->OnLButtonDown(MK_LBUTTON, p.x, p.y);
  view->OnLButtonUp(0, p.x, p.y);
  EXPECT_EQ(LiveCount(doc), 3);
  EXPECT_EQ(doc.m_undoStep, steps);
  EXPECT_EQ(rects, 1) << "then the rectangle of the click goes to the eraser";
  // The eraser captures the local count by reference, and teardown does not remove it, so it must
  // be cleared before the test returns.
  SetRectEraser(nullptr);
}

}  // namespace

}  // namespace color_tools_test
