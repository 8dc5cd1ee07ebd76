// The round-corner tool through the view's mouse messages: one corner by a
// click, every corner of the paths inside a dragged rectangle, notches for a
// negative radius, and the refusals.

#include <gtest/gtest.h>

#include "platform/message.h"
#include "platform/strings.h"
#include "tools/tool_round.h"
#include "view/tests/view_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace round_corner_test {

namespace {

class RoundCorner : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureToolsRegistered();
    view = std::make_unique<SView>(&doc, &host);
    SetMapping(*view, 50.0, 0, 0, 1000, 500);
    SetCurrentTool(view.get(), nullptr, kToolRoundCorner, FALSE);
    square = MakeSquare(10000, 10000, 10000);
    doc.AddElement(square, false);
    SToolRoundCorner::SetRadiusPrompt([this](double&) {
      ++prompts;
      return false;
    });
  }
  void TearDown() override {
    Tool().SetRadius(0);
    SToolRoundCorner::SetRadiusPrompt(nullptr);
    SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
  }
  SToolRoundCorner& Tool() { return *static_cast<SToolRoundCorner*>(FindTool(kToolRoundCorner)); }
  void Click(CPoint p) {
    const CPoint d = view->DocToDev(p.x, p.y);
    view->OnLButtonDown(MK_LBUTTON, d.x, d.y);
    view->OnLButtonUp(0, d.x, d.y);
  }
  SDoc doc;
  RecordingHost host;
  std::unique_ptr<SView> view;
  EPath* square = nullptr;
  int prompts = 0;
};

using Points = std::vector<CPoint>;
using Kinds = std::vector<int>;

TEST_F(RoundCorner, ClickedCornerBecomesAQuarterArcTangentToBothSides) {
  Tool().SetRadius(2000);
  const Points before = square->m_points;
  const int steps = doc.m_undoStep;
  Click(CPoint(20000, 10000));
  EXPECT_EQ(square->m_kinds, (Kinds{kNodeMove, kNodeLine, kNodeArc, kNodeLine, kNodeLine, kNodeLine}));
  EXPECT_EQ(square->m_points, (Points{{10000, 10000}, {18000, 10000}, {18000, 12000}, {0, 0}, {20000, 12000},
                                      {20000, 20000}, {10000, 20000}, {10000, 10000}}));
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_EQ(doc.GetUndoMenuText().ToUtf8(), "&Undo   Round corner\tCtrl+Z");
  EXPECT_TRUE(doc.IsModified());
  doc.Undo(view.get());
  EXPECT_EQ(LiveElements(doc).front()->IsPath(), TRUE);
  EXPECT_EQ(static_cast<EPath*>(LiveElements(doc).front())->m_points, before);
}

TEST_F(RoundCorner, NegativeRadiusCutsANotchAboutTheOldCorner) {
  Tool().SetRadius(-2000);
  Click(CPoint(20000, 10000));
  EXPECT_EQ(square->m_points, (Points{{10000, 10000}, {18000, 10000}, {20000, 10000}, {1, 0}, {20000, 12000},
                                      {20000, 20000}, {10000, 20000}, {10000, 10000}}));
}

TEST_F(RoundCorner, FirstCornerOfAClosedPathMovesItsStart) {
  Tool().SetRadius(2000);
  Click(CPoint(10000, 10000));
  EXPECT_EQ(square->m_kinds, (Kinds{kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine, kNodeArc}));
  EXPECT_EQ(square->m_points, (Points{{12000, 10000}, {20000, 10000}, {20000, 20000}, {10000, 20000},
                                      {10000, 12000}, {12000, 12000}, {0, 0}, {12000, 10000}}));
}

TEST_F(RoundCorner, RefusalsLeaveThePathAlone) {
  ScopedMessageRecorder messages;
  const Points before = square->m_points;
  const int steps = doc.m_undoStep;
  // Too large: 10000 is not longer than 9900 + 100; the radius is asked again.
  Tool().SetRadius(9900);
  Click(CPoint(20000, 10000));
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_EQ(messages.Last().text, LoadStringId(2411));
  EXPECT_EQ(prompts, 1);
  // The end of an open path is no corner.
  EPath* open = MakePolyline({CPoint(30000, 10000), CPoint(40000, 10000), CPoint(40000, 15000)});
  doc.AddElement(open, false);
  Tool().SetRadius(1000);
  Click(CPoint(40000, 15000));
  ASSERT_EQ(messages.Count(), 2u);
  EXPECT_EQ(messages.Last().text, LoadStringId(2412));
  // No radius yet and the prompt cancelled: nothing, not arcs of no length.
  Tool().SetRadius(0);
  Click(CPoint(20000, 10000));
  EXPECT_EQ(prompts, 2);
  EXPECT_EQ(square->m_points, before);
  EXPECT_EQ(doc.m_undoStep, steps);
}

TEST_F(RoundCorner, DraggedRectangleRoundsEveryCornerOfThePathsInsideInOneStepEach) {
  Tool().SetRadius(1000);
  const int steps = doc.m_undoStep;
  const CPoint a = view->DocToDev(5000, 5000), b = view->DocToDev(25000, 25000);
  view->OnLButtonDown(MK_LBUTTON, a.x, a.y);
  view->OnMouseMove(MK_LBUTTON, (a.x + b.x) / 2, (a.y + b.y) / 2);
  view->OnMouseMove(MK_LBUTTON, b.x, b.y);
  view->OnLButtonUp(0, b.x, b.y);
  int arcs = 0;
  for (int k : square->m_kinds) arcs += k == kNodeArc;
  EXPECT_EQ(arcs, 4);
  EXPECT_EQ(square->m_points.front(), square->m_points.back());  // still closed on itself
  EXPECT_EQ(square->m_points.front(), CPoint(11000, 10000));
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  CRect box;
  square->GetBounds(&box, FALSE);
  box.NormalizeRect();
  EXPECT_NEAR(box.left, 10000, 1);
  EXPECT_NEAR(box.right, 20000, 2);
}

}  // namespace

}  // namespace round_corner_test
