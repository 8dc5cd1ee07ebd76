// The envelope edit driven as the view drives it: start over the selection,
// mouse drags of the handles, apply, cancel, tool switches and undo.
#include <gtest/gtest.h>

#include <vector>

#include "document/doc.h"
#include "elements/shapes/ellipse.h"
#include "path/path.h"
#include "platform/gfx/recording_dc.h"
#include "tools/effects/tool_distortion.h"
#include "view/tests/view_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace distortion_edit_test {

namespace {

EPath* Rectangle(int l, int b, int r, int t) {
  auto* p = new EPath();
  p->m_points = {{l, b}, {r, b}, {r, t}, {l, t}, {l, b}};
  p->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
  p->m_closed = 1;
  p->RecalcBounds(1);
  return p;
}

struct PanelDouble : DistortionPanelPort {
  SView* view = nullptr;
  int resets = 0;
  void SetView(SView* v) override { view = v; }
  void ResetPanel() override { ++resets; }
};

// A drawing with one selected rectangle (1000, 1000)-(4000, 2500), shown at
// 10 units per pixel, and the tool's frame recorded.
class DistortionEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    view = std::make_unique<SView>(&doc, &host);
    SetMapping(*view, 10.0, 0, 0, 1000, 500);
    path = Rectangle(1000, 1000, 4000, 2500);
    path->Select(1);
    doc.AddElement(path, false);
    doc.RecomputeSelectionKinds(doc.m_elements);
    DistortionFrame frame;
    frame.openPanel = [this](SView*) {
      ++opened;
      return &panel;
    };
    frame.closePanel = [this](bool now) { closes.push_back(now); };
    frame.enableFrame = [this](bool enable) { enables.push_back(enable); };
    SetDistortionFrame(frame);
    before = doc.StoreToBytes();
  }
  void TearDown() override {
    if (!tool().m_suspended) tool().EndEdit(view.get());
    SetDistortionFrame({});
    Tools().currentTool = kToolSel;
  }
  static SToolDistortion& tool() { return DistortionTool(); }
  void Start() {
    SetCurrentTool(view.get(), nullptr, kToolDistortion, TRUE);
    tool().StartFromSelection(view.get());
  }
  CPoint Dev(int x, int y) const { return view->DocToDev(x, y); }
  void Drag(CPoint from, CPoint to, UINT flags = 0) {
    CRecordingDC dc;
    tool().OnLButtonDown(view.get(), &dc, MK_LBUTTON | flags, from.x, from.y);
    tool().OnMouseMove(view.get(), &dc, MK_LBUTTON | flags, (from.x + to.x) / 2, (from.y + to.y) / 2);
    tool().OnMouseMove(view.get(), &dc, MK_LBUTTON | flags, to.x, to.y);
    tool().OnLButtonUp(view.get(), &dc, flags, to.x, to.y);
  }

  SDoc doc;
  RecordingHost host;
  std::unique_ptr<SView> view;
  EPath* path = nullptr;
  PanelDouble panel;
  int opened = 0;
  std::vector<bool> closes;
  std::vector<bool> enables;
  std::vector<std::uint8_t> before;
};

TEST_F(DistortionEdit, StartLaysOneBoxOverTheSelectionAndOpensOneStep) {
  Start();
  EXPECT_EQ(tool().m_suspended, 0);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(panel.view, view.get());
  ASSERT_EQ(tool().m_boxes.size(), 4u);
  const SToolDistortion::DBox& box = tool().m_boxes[0];
  EXPECT_EQ(box.G(0, 0), CPoint(1000, 1000));
  EXPECT_EQ(box.G(0, 1), CPoint(2000, 1000));
  EXPECT_EQ(box.G(3, 3), CPoint(4000, 2500));
  EXPECT_EQ(box.G(2, 0), CPoint(1000, 2000));
  EXPECT_EQ(std::string(doc.GetUndoMenuText().GetString()).find("Distorsion") != std::string::npos ||
                doc.m_undoStep == 1,
            true);
  EXPECT_EQ(doc.m_undoStep, 1);
  // Lines were turned into curves for the warp.
  EXPECT_EQ(path->m_kinds[1], kNodeBezier);
}

TEST_F(DistortionEdit, AnchorDragBendsThePathAndApplyKeepsItInOneStep) {
  Start();
  const CPoint corner = Dev(4000, 2500);
  Drag(corner, CPoint(corner.x + 50, corner.y - 30));
  const CPoint moved = view->DevToDoc(corner.x + 50, corner.y - 30);
  EXPECT_EQ(tool().m_boxes[0].G(3, 3), moved);
  // The path's corner follows the anchor exactly.
  bool found = false;
  for (const CPoint& p : path->m_points) found = found || p == moved;
  EXPECT_TRUE(found);
  CRecordingDC dc;
  tool().Apply(view.get(), &dc);
  EXPECT_EQ(tool().m_suspended, 1);
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  EXPECT_EQ(doc.m_undoStep, 1);
  EXPECT_TRUE(path->m_distortionResults.empty());
  ASSERT_FALSE(closes.empty());
  EXPECT_TRUE(closes.front());  // closed at once
  EXPECT_EQ(enables.back(), true);
  const auto applied = doc.StoreToBytes();
  EXPECT_NE(applied, before);
  doc.Undo(view.get());
  EXPECT_EQ(doc.StoreToBytes(), before);
  doc.Redo(view.get());
  EXPECT_EQ(doc.StoreToBytes(), applied);
}

TEST_F(DistortionEdit, CancelAndToolSwitchGiveTheDrawingBackWithoutAStep) {
  for (int way = 0; way < 2; ++way) {
    Start();
    const CPoint corner = Dev(1000, 1000);
    Drag(corner, CPoint(corner.x - 40, corner.y + 20));
    EXPECT_NE(tool().m_boxes[0].G(0, 0), CPoint(1000, 1000)) << way;
    EXPECT_NE(path->m_points[0], CPoint(1000, 1000)) << way;
    if (way == 0)
      tool().EndEdit(view.get());  // "Annuler"
    else
      SetCurrentTool(view.get(), nullptr, kToolZoo, TRUE);  // another tool picked mid-edit
    EXPECT_EQ(tool().m_suspended, 1) << way;
    EXPECT_EQ(doc.m_undoStep, 0) << way;  // no empty "Distorsion" step left behind
    EXPECT_EQ(doc.StoreToBytes(), before) << way;
    EXPECT_TRUE(path->IsSelected()) << way;  // still selected for the next command
    EXPECT_EQ(GetCurrentToolId(), way == 0 ? kToolSel : kToolZoo);
    EXPECT_FALSE(closes.back()) << way;  // closed after the current event
    Tools().currentTool = kToolSel;
  }
}

TEST_F(DistortionEdit, PressWithoutMoveChangesNothingAndShiftHoldsOneAxis) {
  Start();
  const auto points = path->m_points;
  const CPoint corner = Dev(4000, 1000);
  CRecordingDC dc;
  tool().OnLButtonDown(view.get(), &dc, MK_LBUTTON, corner.x + 3, corner.y - 3);
  tool().OnLButtonUp(view.get(), &dc, 0, corner.x + 3, corner.y - 3);
  EXPECT_EQ(path->m_points, points);
  EXPECT_EQ(tool().m_boxes[0].G(0, 3), CPoint(4000, 1000));

  struct Case {
    int dx, dy;
    bool vertical;
  };
  const Case cases[] = {{30, -10, false}, {10, -30, true}, {20, -20, false}, {-5, 40, true}};
  for (const Case& c : cases) {
    tool().ResetFreeHand(view.get());
    const CPoint at = Dev(4000, 1000);
    Drag(at, CPoint(at.x + c.dx, at.y + c.dy), MK_SHIFT);
    const CPoint g = tool().m_boxes[0].G(0, 3);
    if (c.vertical) {
      EXPECT_EQ(g.x, 4000) << c.dx << "," << c.dy;
      EXPECT_NE(g.y, 1000) << c.dx << "," << c.dy;
    } else {
      EXPECT_EQ(g.y, 1000) << c.dx << "," << c.dy;
      EXPECT_NE(g.x, 4000) << c.dx << "," << c.dy;
    }
  }
}

TEST_F(DistortionEdit, EdgeDragKeepsTheGrabOffsetAndDoubleClickRests) {
  Start();
  // The lower edge's first inner point sits at (2000, 1000); grab the curve
  // 2 pixels off it and pull it down by 20 pixels.
  const CPoint on = Dev(1800, 1000);
  Drag(CPoint(on.x, on.y + 1), CPoint(on.x, on.y + 21));
  const CPoint g = tool().m_boxes[0].G(0, 1);
  // The point follows the pointer from where it was grabbed.
  EXPECT_NEAR(g.x, 1800, 10);
  EXPECT_NEAR(g.y, 1000 - 200, 10);
  // The bottom side of the rectangle now sags below y = 1000.
  CRect b;
  path->GetBounds(&b, 0);
  b.NormalizeRect();
  EXPECT_LT(b.top, 1000);
  CRecordingDC dc;
  tool().OnLButtonDblClk(view.get(), &dc, MK_LBUTTON, 0, 0);
  EXPECT_EQ(panel.resets, 1);
  EXPECT_EQ(tool().m_boxes[0].G(0, 1), CPoint(2000, 1000));
  path->GetBounds(&b, 0);
  b.NormalizeRect();
  EXPECT_NEAR(b.top, 1000, 1);  // the rest envelope is the identity within a unit
}

TEST_F(DistortionEdit, EightPointSideMiddleMovesBothCopies) {
  Start();
  tool().SetEightPoints(1);
  tool().ApplyToSelection(view.get());
  const CPoint middle = Dev(2500, 1000);
  Drag(middle, CPoint(middle.x, middle.y + 30));
  EXPECT_EQ(tool().m_boxes[0].G(0, 3), tool().m_boxes[1].G(0, 0));
  EXPECT_LT(tool().m_boxes[0].G(0, 3).y, 1000);
}

TEST_F(DistortionEdit, EnvelopeDrawsCurvesOrPolygonAndHandlesTwiceRubsOut) {
  Start();
  struct Case {
    int eight, curved;
    size_t beziers, squares;
  };
  const Case cases[] = {{0, 1, 4, 4}, {0, 0, 0, 4}, {1, 1, 8, 8}, {1, 0, 0, 8}};
  for (const Case& c : cases) {
    tool().ResetFreeHand(view.get());
    if (c.eight) tool().SetEightPoints(1);
    tool().m_curvedEdges = c.curved;
    CRecordingDC dc;
    tool().DrawEnvelope(view.get(), &dc, 1);
    EXPECT_EQ(dc.Count("PolyBezier"), c.beziers);
    // Each handle is a move and four lines; the straight outline one move.
    const size_t moves = dc.Count("MoveTo");
    EXPECT_EQ(moves, c.squares + (c.curved ? 0 : 1));
    EXPECT_EQ(dc.Count("LineTo"), 4 * c.squares + (c.curved ? 0 : (c.eight ? 8 : 4)));
  }
}

TEST_F(DistortionEdit, BentEllipseBecomesAPathAndComesBackOnUndo) {
  auto* e = new EEllipse(6000, 1000, 9000, 3000);
  e->Select(1);
  doc.AddElement(e, false);
  path->Select(0);
  doc.RecomputeSelectionKinds(doc.m_elements);
  before = doc.StoreToBytes();
  Start();
  const CPoint corner = Dev(9000, 3000);
  Drag(corner, CPoint(corner.x + 30, corner.y - 30));
  CRecordingDC dc;
  tool().Apply(view.get(), &dc);
  EXPECT_TRUE(e->m_erased);
  int paths = 0;
  for (SElem* x : doc.m_elements)
    if (!x->m_erased && x->IsPath()) ++paths;
  EXPECT_EQ(paths, 2);
  EXPECT_EQ(doc.m_undoStep, 1);
  doc.Undo(view.get());
  EXPECT_FALSE(e->m_erased);
  EXPECT_EQ(doc.StoreToBytes(), before);
}

// A large selection is warped in blocks on the drawing threads: every path,
// the last ones of a partial block too, must end exactly where its own
// source warps to, and the area repainted must cover each where it was and
// where it is.
TEST_F(DistortionEdit, EveryPathOfALargeSelectionIsWarpedFromItsOwnSource) {
  std::vector<EPath*> paths{path};
  for (int i = 0; i < 1100; ++i) {
    const int x = 1000 + (i * 7919) % 38000, y = 1000 + (i * 104729) % 19000;
    EPath* p = nullptr;
    if (i % 3 == 0) {
      p = Rectangle(x, y, x + 300 + i % 700, y + 200 + i % 500);
    } else {
      p = new EPath();  // an open zigzag
      p->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine};
      p->m_points = {{x, y}, {x + 400, y + 250 + i % 90}, {x + 800, y}, {x + 1200 + i % 300, y + 300}};
      p->RecalcBounds(1);
    }
    p->Select(1);
    doc.AddElement(p, false);
    paths.push_back(p);
  }
  doc.RecomputeSelectionKinds(doc.m_elements);
  Start();
  std::vector<CRect> was;
  for (EPath* p : paths) {
    CRect b;
    p->GetBounds(&b, 1);
    was.push_back(view->DocToDevRect(b.left, b.top, b.right, b.bottom));
  }
  const CPoint corner = tool().m_boxes[0].G(3, 3);
  host.invalidated.clear();
  const CPoint at = Dev(corner.x, corner.y);
  Drag(at, CPoint(at.x + 40, at.y - 25));
  ASSERT_NE(tool().m_boxes[0].G(3, 3), corner);
  ASSERT_FALSE(host.invalidated.empty());
  CRect damage = host.invalidated.back();
  damage.NormalizeRect();
  int moved = 0;
  for (size_t k = 0; k < paths.size(); ++k) {
    EPath* p = paths[k];
    ASSERT_EQ(p->m_distortionWork.size(), 1u);
    const auto* source = static_cast<const EPath*>(p->m_distortionWork.front());
    ASSERT_EQ(p->m_points.size(), source->m_points.size()) << "path " << k;
    for (size_t i = 0; i < source->m_points.size(); ++i) {
      const CPoint s = source->m_points[i];
      CPoint expected;
      tool().WarpPoint(tool().FindBox(s.x, s.y), s.x, s.y, &expected);
      ASSERT_EQ(p->m_points[i], expected) << "path " << k << ", point " << i;
      if (expected != s) ++moved;
    }
    CRect b;
    p->GetBounds(&b, 1);
    CRect now = view->DocToDevRect(b.left, b.top, b.right, b.bottom);
    now.NormalizeRect();
    was[k].NormalizeRect();
    CRect both;
    both.UnionRect(was[k], now);
    // Only what lies in the window is repainted.
    const CSize client = view->ClientSize();
    if (!both.IntersectRect(both, CRect(0, 0, client.cx, client.cy))) continue;
    CRect covered;
    covered.UnionRect(damage, both);
    EXPECT_EQ(covered, damage) << "path " << k << " lies partly outside the repainted area";
  }
  EXPECT_GT(moved, 1000) << "the drag bent the drawing";
}

}  // namespace

}  // namespace distortion_edit_test
