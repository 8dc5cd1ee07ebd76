// The 3-D rotation tool: the turn and projection of points, the preview
// that hides the sources, Apply in one undo step and the end of a preview.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <set>

#include "document/doc.h"
#include "path/path.h"
#include "raster/bitmap.h"
#include "raster/picture.h"
#include "raster/raster_settings.h"
#include "text/text_line.h"
#include "text/text_settings.h"
#include "text/tests/dejavu_text.h"
#include "tools/effects/tool_rotation3d.h"
#include "view/tests/view_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace rotation3d_tool_test {

namespace {

constexpr double kPi = std::numbers::pi;

class Rotation3dTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallRasterServices();  // groups
    view = std::make_unique<SView>(&doc, &host);
    SetMapping(*view, 10.0, 0, 0, 6000, 4000);
    // A filled square 20000 units wide, centred on (20000, 20000).
    square = MakeSquare(10000, 10000, 20000);
    square->SetBrushColor(RGB(200, 0, 0), 0);
    square->Select(TRUE);
    doc.AddElement(square, false);
    doc.RecomputeSelectionKinds(doc.m_elements);
    before = doc.StoreToBytes();
    SetCurrentTool(view.get(), nullptr, kToolRotation3d, TRUE);
  }
  void TearDown() override { SetCurrentTool(view.get(), nullptr, kToolSel, TRUE); }
  static SToolRotation3d& tool() { return Rotation3dTool(); }
  std::vector<EPath*> LivePaths() const {
    std::vector<EPath*> out;
    for (SElem* e : doc.m_elements)
      if (!e->m_erased && e->IsPath()) out.push_back(static_cast<EPath*>(e));
    return out;
  }
  std::vector<EPicture*> LiveGroups() const {
    std::vector<EPicture*> out;
    for (SElem* e : doc.m_elements)
      if (!e->m_erased && e->IsPicture()) out.push_back(static_cast<EPicture*>(e));
    return out;
  }

  SDoc doc;
  RecordingHost host;
  std::unique_ptr<SView> view;
  EPath* square = nullptr;
  std::vector<std::uint8_t> before;
};

TEST_F(Rotation3dTest, StartTakesTheSelectionHidesItAndSetsTheEyeDistance) {
  tool().Start(view.get());
  EXPECT_TRUE(tool().Previewing());
  EXPECT_EQ(tool().m_centre, CPoint(20000, 20000));
  EXPECT_DOUBLE_EQ(tool().m_distance, -20000.0);
  EXPECT_TRUE(square->m_erased);
  EXPECT_EQ(doc.m_undoStep, 0);  // no step until Apply
}

TEST_F(Rotation3dTest, TurnsAndProjectionsOfPoints) {
  tool().Start(view.get());
  struct Case {
    double a, b, g;
    double x, y;        // the point
    double ex, ey;      // where it goes
  };
  const Case cases[] = {
      {0, 0, 0, 30000, 25000, 30000, 25000},              // no turn: unchanged
      {0, 0, kPi / 2, 30000, 20000, 20000, 30000},        // a quarter turn in the page
      // About X: flattened onto the centre line; the upper half comes towards
      // the eye (half the distance away) and doubles its width.
      {kPi / 2, 0, 0, 25000, 30000, 30000, 20000},
      {0, kPi, 0, 30000, 20000, 10000, 20000},            // half a turn about Y: mirrored
  };
  for (const Case& c : cases) {
    tool().SetAngles(view.get(), c.a, c.b, c.g);
    const auto t = tool().Turn(c.x, c.y);
    EXPECT_NEAR(t.x, c.ex, 1e-6 * 30000) << c.a << " " << c.b << " " << c.g;
    EXPECT_NEAR(t.y, c.ey, 1e-6 * 30000) << c.a << " " << c.b << " " << c.g;
  }
  // Turned towards the eye, a point grows away from the centre.
  tool().SetAngles(view.get(), 0, -kPi / 6, 0);
  EXPECT_GT(std::abs(tool().Turn(30000, 20000).x - 20000), 10000 * std::cos(kPi / 6));
}

TEST_F(Rotation3dTest, ApplyReplacesTheSourcesInOneStepAndUndoBringsThemBack) {
  tool().Start(view.get());
  tool().SetAngles(view.get(), 0, 0, kPi / 2);
  tool().Apply(view.get());
  EXPECT_FALSE(tool().Previewing());
  // The turned square is a group (kind 1) holding one closed path: a single
  // shape has nothing to be grouped with, so it stays that group.
  EXPECT_TRUE(LivePaths().empty());
  auto groups = LiveGroups();
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0]->m_kind, 1);
  EXPECT_TRUE(groups[0]->IsSelected());
  ASSERT_EQ(groups[0]->GetCount(), 1);
  ASSERT_TRUE(groups[0]->GetAt(0)->IsPath());
  auto* path = static_cast<EPath*>(groups[0]->GetAt(0));
  EXPECT_TRUE(path->m_closed);
  EXPECT_EQ(path->GetBrushColor(), RGB(200, 0, 0));
  // The square's corner (10000, 10000) turned a quarter about the centre.
  bool found = false;
  for (const CPoint& p : path->m_points) found = found || p == CPoint(30000, 10000);
  EXPECT_TRUE(found);
  EXPECT_EQ(doc.m_undoStep, 1);
  const auto applied = doc.StoreToBytes();
  doc.Undo(view.get());
  EXPECT_EQ(doc.StoreToBytes(), before);
  doc.Redo(view.get());
  EXPECT_EQ(doc.StoreToBytes(), applied);
}

TEST_F(Rotation3dTest, EndingThePreviewOrLeavingTheToolShowsTheSourcesWithoutAStep) {
  tool().Start(view.get());
  tool().SetAngles(view.get(), 0.3, 0.2, 0.1);
  tool().EndPreview(view.get());
  EXPECT_FALSE(square->m_erased);
  EXPECT_EQ(doc.StoreToBytes(), before);
  EXPECT_EQ(doc.m_undoStep, 0);
  tool().SetAngles(view.get(), 0.3, 0, 0);  // a slider moved restarts it
  EXPECT_TRUE(tool().Previewing());
  SetCurrentTool(view.get(), nullptr, kToolSel, TRUE);
  EXPECT_FALSE(tool().Previewing());
  EXPECT_FALSE(square->m_erased);
  EXPECT_EQ(doc.StoreToBytes(), before);
}

TEST_F(Rotation3dTest, PreviewIsDrawnTwiceToEraseAndMouseAndKeysDoNothing) {
  tool().Start(view.get());
  CRecordingDC dc;
  tool().DrawOutline(view.get(), &dc);
  // One polygon set per shape (a single outline goes as one polygon).
  EXPECT_EQ(dc.Count("PolyPolygon") + dc.Count("Polygon"), 1u);
  const CPoint p = view->DocToDev(20000, 20000);
  view->OnLButtonDown(MK_LBUTTON, p.x, p.y);
  view->OnMouseMove(MK_LBUTTON, p.x + 50, p.y);
  view->OnLButtonUp(0, p.x + 50, p.y);
  view->OnKeyDown('Z', 1, 0);
  EXPECT_EQ(GetCurrentToolId(), kToolRotation3d);
  EXPECT_TRUE(tool().Previewing());
  EXPECT_EQ(Tools().rubberPen, nullptr);
}

TEST_F(Rotation3dTest, NothingSelectedGivesNoPreviewAndApplyChangesNothing) {
  square->Select(FALSE);
  doc.RecomputeSelectionKinds(doc.m_elements);
  const auto bytes = doc.StoreToBytes();
  tool().Start(view.get());
  EXPECT_FALSE(tool().Previewing());
  tool().Apply(view.get());
  EXPECT_EQ(doc.StoreToBytes(), bytes);
  EXPECT_EQ(doc.m_undoStep, 0);
}

}  // namespace

namespace {

TEST_F(Rotation3dTest, LeavingFromAnotherDrawingsViewStillShowsTheSources) {
  tool().Start(view.get());
  SDoc other;
  RecordingHost otherHost;
  SView otherView(&other, &otherHost);
  tool().EndPreview(&otherView);
  EXPECT_FALSE(square->m_erased);
  EXPECT_EQ(doc.StoreToBytes(), before);
}

TEST_F(Rotation3dTest, AClosingDrawingIsForgottenWithoutTouchingIt) {
  tool().Start(view.get());
  SDoc other;
  tool().ForgetDrawing(&other);  // not its drawing: still previewing
  EXPECT_TRUE(tool().Previewing());
  tool().ForgetDrawing(&doc);
  EXPECT_FALSE(tool().Previewing());
  EXPECT_TRUE(square->m_erased);  // left as it was: the drawing is going
  square->m_erased = 0;
}

}  // namespace

namespace {

TEST_F(Rotation3dTest, UndoDuringAPreviewLeavesTheToolWithTheSourcesBackFirst) {
  // A triangle drawn in a step of its own, alone in the selection.
  square->Select(FALSE);
  EPath* triangle = MakePolyline({{0, 0}, {4000, 0}, {2000, 3000}, {0, 0}}, true);
  triangle->Select(TRUE);
  doc.AddElement(triangle, true);
  doc.RecomputeSelectionKinds(doc.m_elements);
  SetCurrentTool(view.get(), nullptr, kToolRotation3d, TRUE);
  tool().Start(view.get());
  ASSERT_TRUE(triangle->m_erased);  // hidden by the preview
  view->OnEditUndo();
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  EXPECT_FALSE(tool().Previewing());
  // The undone drawing of the triangle takes it away for good: the preview
  // gave it back before the history moved, not after.
  EXPECT_TRUE(triangle->m_erased);
  EXPECT_FALSE(square->m_erased);
}

}  // namespace

namespace {


// The brush colours of the paths inside the group, level by level.
void CollectFills(EPicture* g, std::multiset<COLORREF>& out, int& paths) {
  for (int i = 0; i < g->GetCount(); ++i) {
    SElem* c = g->GetAt(i);
    if (c->IsPicture()) {
      CollectFills(static_cast<EPicture*>(c), out, paths);
    } else if (c->IsPath()) {
      out.insert(c->GetBrushColor());
      ++paths;
    }
  }
}

TEST_F(Rotation3dTest, ATwoColourTextTurnsLetterByLetterIntoOneGroupInOneStep) {
  square->Select(FALSE);
  ETextLine* text = NewDejaVuText("HI", 5000, 5000);
  text->SetCharsBrushColor(RGB(200, 0, 0), 0, 0);
  text->SetCharsBrushColor(RGB(0, 0, 200), 1, 1);
  text->Select(TRUE);
  doc.AddElement(text, true);
  doc.RecomputeSelectionKinds(doc.m_elements);
  const auto start = doc.StoreToBytes();
  const int step = doc.m_undoStep;
  tool().Start(view.get());
  ASSERT_EQ(tool().m_shapes.size(), 2u) << "one shape per letter";
  EXPECT_TRUE(text->m_erased);
  EXPECT_FALSE(square->m_erased);
  tool().SetAngles(view.get(), 0.4, 0.3, 0);
  tool().Apply(view.get());
  EXPECT_EQ(doc.m_undoStep, step + 1) << "the grouping joins the rotation's step";
  EXPECT_EQ(doc.m_undoLabels.back(), 2946u);
  auto groups = LiveGroups();
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0]->m_kind, 0);
  ASSERT_EQ(groups[0]->GetCount(), 2);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(groups[0]->GetAt(i)->IsPicture());
    EXPECT_EQ(static_cast<EPicture*>(groups[0]->GetAt(i))->m_kind, 1);
  }
  std::multiset<COLORREF> fills;
  int paths = 0;
  CollectFills(groups[0], fills, paths);
  EXPECT_EQ(paths, 2);
  EXPECT_EQ(fills, (std::multiset<COLORREF>{RGB(200, 0, 0), RGB(0, 0, 200)}));
  EXPECT_TRUE(text->m_erased);
  EXPECT_FALSE(square->m_erased);
  EXPECT_FALSE(square->IsSelected()) << "left as it was";
  const auto applied = doc.StoreToBytes();
  doc.Undo(view.get());
  EXPECT_EQ(doc.StoreToBytes(), start);
  EXPECT_FALSE(text->m_erased);
  doc.Redo(view.get());
  EXPECT_EQ(doc.StoreToBytes(), applied);
}

// A group that holds a bitmap is not turned: it counts in the bounds and
// stays as it is.
TEST_F(Rotation3dTest, AGroupHoldingABitmapWidensTheCentreButStaysAsItIs) {
  // A group of one small bitmap to the right of the selected square.
  auto* group = new EPicture(0);
  auto* picture = new EBitmap();
  picture->m_pImage->m_bitmap.Create(8, 8, 24);
  picture->SetupAfterLoad();
  picture->SetPlacement(CRect(50000, 10000, 70000, 30000));
  group->AdoptElement(picture);
  group->RecalcBounds(1);
  group->Select(TRUE);
  doc.AddElement(group, false);
  doc.RecomputeSelectionKinds(doc.m_elements);
  const auto start = doc.StoreToBytes();
  tool().Start(view.get());
  ASSERT_EQ(tool().m_shapes.size(), 1u);
  EXPECT_EQ(tool().m_leftAsIs, 1);
  EXPECT_EQ(tool().m_centre, CPoint(40000, 20000)) << "the group counts in the bounds";
  EXPECT_DOUBLE_EQ(tool().m_distance, -60000.0);
  EXPECT_FALSE(group->m_erased);
  tool().EndPreview(view.get());
  EXPECT_EQ(doc.StoreToBytes(), start);
  tool().SetAngles(view.get(), 0, 0, kPi);
  tool().Apply(view.get());
  EXPECT_FALSE(group->m_erased);
  EXPECT_FALSE(group->IsSelected());
  // Half a turn about (40000, 20000) takes the square to (50000..70000).
  auto groups = LiveGroups();
  ASSERT_EQ(groups.size(), 2u);
  CRect b;
  groups[1]->GetBounds(&b, FALSE);
  b.NormalizeRect();
  EXPECT_EQ(b, CRect(50000, 10000, 70000, 30000));
  doc.Undo(view.get());
  EXPECT_EQ(doc.StoreToBytes(), start);
}

}  // namespace

namespace {

// A rotation left without OK keeps the history as it was: an undone step
// can still be re-done, and ending the preview re-does nothing by itself.
TEST_F(Rotation3dTest, ARotationLeftWithoutOkKeepsTheRedoAndRedoesNothing) {
  EPath* triangle = MakePolyline({{0, 0}, {4000, 0}, {2000, 3000}, {0, 0}}, true);
  doc.AddElement(triangle, true);
  doc.Undo(view.get());
  ASSERT_TRUE(triangle->m_erased);
  ASSERT_EQ(doc.m_redoSteps, 1);
  square->Select(TRUE);
  doc.RecomputeSelectionKinds(doc.m_elements);
  const auto undone = doc.StoreToBytes();
  tool().Start(view.get());
  tool().SetAngles(view.get(), 0.5, 0, 0);
  tool().EndPreview(view.get());
  EXPECT_TRUE(triangle->m_erased) << "not re-done by the end of the preview";
  EXPECT_EQ(doc.StoreToBytes(), undone);
  EXPECT_EQ(doc.m_redoSteps, 1);
  doc.Redo(view.get());
  EXPECT_FALSE(triangle->m_erased) << "the user's redo still works";
}

}  // namespace

}  // namespace rotation3d_tool_test
