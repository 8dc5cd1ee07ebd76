#include <gtest/gtest.h>

#include "tools/tool_node.h"
#include "view/tests/view_test_support.h"

namespace {

class MoveStart : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureToolsRegistered();
    view = std::make_unique<SView>(&doc, &host);
    SetMapping(*view, 100.0, 0, 0, 1000, 500);
    square = MakeSquare(10000, 10000, 20000);
    doc.AddElement(square, true);
    SetCurrentTool(view.get(), nullptr, kToolMoveStart, TRUE);
  }
  void TearDown() override { SetCurrentTool(nullptr, nullptr, kToolSel, FALSE); }
  void ClickDoc(CPoint p) {
    const CPoint d = view->DocToDev(p.x, p.y);
    view->OnLButtonDown(MK_LBUTTON, d.x, d.y);
    view->OnLButtonUp(0, d.x, d.y);
  }
  SDoc doc;
  RecordingHost host;
  std::unique_ptr<SView> view;
  EPath* square = nullptr;
};

TEST_F(MoveStart, ClickedSegmentBecomesTheFirstAsOneUndoStep) {
  const auto before = square->m_points;
  const int steps = doc.m_undoStep;
  ClickDoc(CPoint(20000, 30000));  // the top side, third segment
  ASSERT_EQ(LiveCount(doc), 1);
  EPath* p = dynamic_cast<EPath*>(LiveElements(doc).front());
  EXPECT_EQ(p->m_points.front(), CPoint(30000, 30000));  // the top side starts the path
  EXPECT_EQ(p->m_points.front(), p->m_points.back());
  EXPECT_EQ(p->m_points.size(), before.size());
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_EQ(doc.m_undoLabels.back(), 2433u);
  doc.Undo(view.get());
  EXPECT_EQ(dynamic_cast<EPath*>(LiveElements(doc).front())->m_points, before);
}

TEST_F(MoveStart, ClicksOnTheFirstSegmentOrOnPaperRecordNothing) {
  const auto before = square->m_points;
  const int steps = doc.m_undoStep;
  ClickDoc(CPoint(20000, 10000));  // the bottom side: already first
  ClickDoc(CPoint(20000, 20000));  // inside, on no outline
  EXPECT_EQ(square->m_points, before);
  EXPECT_EQ(doc.m_undoStep, steps);
}

}  // namespace
