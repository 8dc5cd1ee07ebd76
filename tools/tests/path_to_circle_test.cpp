// The path-to-circle tool through the view's mouse messages: a path turned
// into the circle of its mean radius in one undo step, three clicks giving
// the circle through them.

#include <gtest/gtest.h>

#include <cmath>

#include "color/pen_defaults.h"
#include "elements/shapes/circle.h"
#include "platform/message.h"
#include "tools/tool_circle.h"
#include "view/tests/view_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace path_to_circle_test {

namespace {

class PathToCircle : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureToolsRegistered();
    view = std::make_unique<SView>(&doc, &host);
    SetMapping(*view, 10.0, 0, 0, 1000, 500);
    SetCurrentTool(view.get(), nullptr, kToolPathToCircle, FALSE);
    savedPen = CurrentPen;
    savedBrush = CurrentBrush;
  }
  void TearDown() override {
    SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
    CurrentPen = savedPen;
    CurrentBrush = savedBrush;
  }
  SToolPathToCircle& Tool() { return *static_cast<SToolPathToCircle*>(FindTool(kToolPathToCircle)); }
  void Click(CPoint doc) {
    const CPoint d = view->DocToDev(doc.x, doc.y);
    view->OnLButtonDown(MK_LBUTTON, d.x, d.y);
    view->OnLButtonUp(0, d.x, d.y);
  }
  static CRect Box(SElem* e) {
    CRect b;
    e->GetBounds(&b, FALSE);
    b.NormalizeRect();
    return b;
  }
  SDoc doc;
  RecordingHost host;
  std::unique_ptr<SView> view;
  LOGPEN savedPen{};
  LOGBRUSH savedBrush{};
};

TEST_F(PathToCircle, RectangleBecomesTheCircleThroughItsCornersInOneStep) {
  EPath* front = MakeSquare(6000, 1000, 500);
  EPath* rect = MakePolyline({CPoint(1000, 1000), CPoint(3000, 1000), CPoint(3000, 2000), CPoint(1000, 2000),
                              CPoint(1000, 1000)},
                             true);
  rect->SetPenColor(RGB(200, 0, 0), 0);
  doc.AddElement(rect, false);
  doc.AddElement(front, false);
  Tool().SetMode(SToolPathToCircle::kConvert);
  const int steps = doc.m_undoStep;
  const CRect rectBox = Box(rect);
  Click(CPoint(2000, 1000));  // on the lower side
  const auto live = LiveElements(doc);
  ASSERT_EQ(live.size(), 2u);
  auto* circle = dynamic_cast<ECircle*>(live[0]);
  ASSERT_NE(circle, nullptr) << "the circle takes the rectangle's place in the drawing order";
  EXPECT_EQ(live[1], front);
  EXPECT_TRUE(rect->m_erased);
  // Every point is a corner: the radius is the half-diagonal, 1118.03.
  EXPECT_EQ(Box(circle), CRect(882, 382, 3118, 2618));
  EXPECT_EQ(circle->GetPenColor(), RGB(200, 0, 0));
  EXPECT_TRUE(circle->IsSelected());
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_EQ(doc.GetUndoMenuText().ToUtf8(), "&Undo   Convert path to circle\tCtrl+Z");
  EXPECT_TRUE(doc.IsModified());
  // One Undo brings the rectangle back and takes the circle away.
  doc.Undo(view.get());
  const auto back = LiveElements(doc);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_TRUE(back[0]->IsPath());
  EXPECT_EQ(Box(back[0]), rectBox);
  EXPECT_EQ(back[1], front);
}

TEST_F(PathToCircle, ClickOnNothingConvertsNothing) {
  EPath* rect = MakeSquare(1000, 1000, 1000);
  doc.AddElement(rect, false);
  Tool().SetMode(SToolPathToCircle::kConvert);
  const int steps = doc.m_undoStep;
  Click(CPoint(20000, 20000));
  EXPECT_EQ(doc.m_undoStep, steps);
  EXPECT_FALSE(rect->m_erased);
  EXPECT_EQ(LiveCount(doc), 1);
}

TEST_F(PathToCircle, ThreeClicksGiveTheCircleThroughThemTheLastOneDragged) {
  CurrentPen.lopnColor = RGB(0, 0, 255);
  CurrentPen.lopnStyle = 0;
  CurrentPen.lopnWidth.x = 0;
  CurrentBrush.lbStyle = 1;
  Tool().SetMode(SToolPathToCircle::kThreePoints);
  const int steps = doc.m_undoStep;
  Click(CPoint(1000, 1000));
  Click(CPoint(3000, 1000));
  EXPECT_EQ(LiveCount(doc), 0);  // the first two releases do nothing
  EXPECT_EQ(Tool().Points().size(), 2u);
  const CPoint start = view->DocToDev(2000, 2500), end = view->DocToDev(2000, 2000);
  view->OnLButtonDown(MK_LBUTTON, start.x, start.y);
  view->OnMouseMove(MK_LBUTTON, (start.x + end.x) / 2, (start.y + end.y) / 2);
  view->OnMouseMove(MK_LBUTTON, end.x, end.y);
  view->OnLButtonUp(0, end.x, end.y);
  ASSERT_EQ(LiveCount(doc), 1);
  auto* circle = dynamic_cast<ECircle*>(LiveElements(doc)[0]);
  ASSERT_NE(circle, nullptr);
  const CRect b = Box(circle);  // centre (2000, 1000), radius 1000
  EXPECT_NEAR(b.left, 1000, 20);
  EXPECT_NEAR(b.right, 3000, 20);
  EXPECT_NEAR(b.top, 0, 20);
  EXPECT_NEAR(b.bottom, 2000, 20);
  EXPECT_EQ(circle->GetPenColor(), RGB(0, 0, 255));
  EXPECT_EQ(circle->GetBrushStyle(), 1);
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_TRUE(Tool().Points().empty());
  doc.Undo(view.get());
  EXPECT_EQ(LiveCount(doc), 0);

  // Three points on one line have no circle: nothing is added.
  Click(CPoint(1000, 1000));
  Click(CPoint(2000, 1000));
  Click(CPoint(3000, 1000));
  EXPECT_EQ(LiveCount(doc), 0);
  EXPECT_TRUE(Tool().Points().empty());
}

}  // namespace

}  // namespace path_to_circle_test
