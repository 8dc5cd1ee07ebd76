/*
 * Drives the shape-drawing tools through the view's mouse messages and checks the elements they
 * leave in the document. The fixture builds an empty document and a view at 10 document units per
 * pixel; a test picks a tool, presses, moves and releases, then reads the bounds, points and undo
 * state of the newest live element. Expected values go through the view's own device-to-document
 * mapping, so they share its axis direction. The grid settings, display unit, pen and the counts
 * on tools fetched with FindTool lie outside the fixture, so a value set in one test can reach the
 * next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "color/pen_defaults.h"
#include "elements/display_settings.h"
#include "elements/shapes/circle.h"
#include "elements/shapes/ellipse.h"
#include "tools/tool_seg.h"
#include "tools/tool_shape.h"
#include "view/tests/view_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace shape_tools_test {

namespace {

class ShapeTools : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureToolsRegistered();
    view = std::make_unique<SView>(&doc, &host);
    SetMapping(*view, 10.0, 0, 0, 1000, 500);
    // The tests compare corners with the mapped pointer positions, some of them exactly, so
    // snapping must be off unless a test turns it on.
    GetViewSettings().snapGrid = 0;
  }
  // The settings and the display unit are global and would carry over into later tests. The view
  // is destroyed with the fixture right after this, so the selection tool is made current with no
  // view.
  void TearDown() override {
    GetViewSettings().snapGrid = 0;
    GetViewSettings().gridStep = 1.0;
    g_displayUnit = 0;
    SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
  }
  void Use(int id) { SetCurrentTool(view.get(), nullptr, id, TRUE); }
  // The extra move halfway makes the tool reshape its pending figure at least twice, so the result
  // must depend on the last position alone. A drag from (300, 200) to (420, 120) passes through
  // (360, 160).
  void Drag(CPoint a, CPoint b, UINT mods = 0) {
    view->OnLButtonDown(MK_LBUTTON | mods, a.x, a.y);
    view->OnMouseMove(MK_LBUTTON | mods, (a.x + b.x) / 2, (a.y + b.y) / 2);
    view->OnMouseMove(MK_LBUTTON | mods, b.x, b.y);
    view->OnLButtonUp(mods, b.x, b.y);
  }
  // Needs at least one live element, since back() on an empty list is undefined; tests that may
  // have drawn nothing check LiveCount first.
  SElem* Last() { return LiveElements(doc).back(); }
  // Null when the newest element is not a path, as with a circle or an ellipse.
  EPath* LastPath() { return dynamic_cast<EPath*>(Last()); }
  CPoint Doc(int x, int y) { return view->DevToDoc(x, y); }
  static double Dist(CPoint a, CPoint b) { return std::hypot(double(a.x - b.x), double(a.y - b.y)); }
  // Bounds as left, bottom, right, top in document units.
  static CRect Box(SElem* e) {
    CRect b;
    e->GetBounds(&b, FALSE);
    // The smaller y goes into the rectangle's top, whichever way round GetBounds delivers it.
    // Expected rectangles are built with the same min and max, so the two compare directly.
    return CRect(std::min(b.left, b.right), std::min(b.top, b.bottom), std::max(b.left, b.right),
                 std::max(b.top, b.bottom));
  }
  SDoc doc;
  RecordingHost host;
  std::unique_ptr<SView> view;
};

struct KindCase {
  int tool;
  const char* what;
};

class EveryShapeTool : public ShapeTools, public ::testing::WithParamInterface<KindCase> {};

TEST_P(EveryShapeTool, DragAddsTheOnlySelectedShapeInOneUndoStepAndAClickAddsNothing) {
  const KindCase c = GetParam();
  // Already selected when the drawing starts, so the test can see that a new shape takes the
  // selection over from it.
  EPath* before = MakeSquare(0, 0, 1000);
  before->Select(TRUE);
  doc.AddElement(before, true);
  const int steps = doc.m_undoStep;
  // A colour unlike the black put back at the end shows that the shape takes its pen from
  // CurrentPen. It is set before the drag that creates the shape.
  CurrentPen.lopnColor = RGB(12, 34, 56);
  Use(c.tool);
  // A click without movement creates nothing.
  view->OnLButtonDown(MK_LBUTTON, 300, 200);
  view->OnLButtonUp(0, 300, 200);
  EXPECT_EQ(LiveCount(doc), 1) << c.what;
  EXPECT_EQ(doc.m_undoStep, steps);

  Drag(CPoint(300, 200), CPoint(420, 120));
  ASSERT_EQ(LiveCount(doc), 2) << c.what;
  SElem* shape = Last();
  // Circles and ellipses have element classes of their own. The other three tools produce a closed
  // path whose last point repeats the first.
  switch (c.tool) {
    case kToolCir: EXPECT_NE(dynamic_cast<ECircle*>(shape), nullptr); break;
    case kToolEll: EXPECT_NE(dynamic_cast<EEllipse*>(shape), nullptr); break;
    default: {
      EPath* p = dynamic_cast<EPath*>(shape);
      ASSERT_NE(p, nullptr) << c.what;
      EXPECT_EQ(p->m_closed, 1);
      EXPECT_EQ(p->m_points.front(), p->m_points.back());
    }
  }
  EXPECT_TRUE(shape->IsSelected());
  EXPECT_FALSE(before->IsSelected());
  EXPECT_EQ(dynamic_cast<EShape*>(shape)->m_pen.lopnColor, RGB(12, 34, 56));
  // The count was taken before the click, so this also proves that the click left no step behind.
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_EQ(doc.m_undoLabels.back(), 2438u);
  doc.Undo(view.get());
  EXPECT_EQ(LiveCount(doc), 1);
  doc.Redo(view.get());
  EXPECT_EQ(LiveCount(doc), 2);
  CurrentPen.lopnColor = RGB(0, 0, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, EveryShapeTool,
                         ::testing::Values(KindCase{kToolCir, "circle"}, KindCase{kToolEll, "ellipse"},
                                           KindCase{kToolRec, "rectangle"}, KindCase{kToolPol, "polygon"},
                                           KindCase{kToolSta, "star"}));

TEST_F(ShapeTools, MovesWithoutTheButtonAreIgnored) {
  Use(kToolRec);
  view->OnLButtonDown(MK_LBUTTON, 100, 100);
  auto* tool = static_cast<SToolRec*>(FindTool(kToolRec));
  // Taken after the press, when a pending path already exists. The move without the button must
  // leave this count alone; the one with it gives five nodes, four corners and the return to the
  // first.
  const size_t nodes = tool->Pending()->m_kinds.size();
  view->OnMouseMove(0, 300, 300);
  EXPECT_EQ(tool->Pending()->m_kinds.size(), nodes);
  view->OnMouseMove(MK_LBUTTON, 300, 300);
  EXPECT_EQ(tool->Pending()->m_kinds.size(), 5u);
  view->OnLButtonUp(0, 300, 300);
}

struct RectCase {
  CPoint to;  // pixels, from the press at (500, 250)
  bool shift;
  CPoint corner;  // the expected far corner in pixels
};

class RectangleDrag : public ShapeTools, public ::testing::WithParamInterface<RectCase> {};

TEST_P(RectangleDrag, ShiftMakesASquareOfTheLargerDistanceInThePointersQuadrant) {
  const RectCase c = GetParam();
  Use(kToolRec);
  Drag(CPoint(500, 250), c.to, c.shift ? static_cast<UINT>(MK_SHIFT) : 0u);
  ASSERT_EQ(LiveCount(doc), 1);
  // At 10 units per pixel the 100-pixel side of the second case becomes 1000 document units.
  const CPoint D = Doc(500, 250), F = Doc(c.corner.x, c.corner.y);
  const CRect want(std::min(D.x, F.x), std::min(D.y, F.y), std::max(D.x, F.x), std::max(D.y, F.y));
  EXPECT_EQ(Box(Last()), want);
  const EPath* p = LastPath();
  ASSERT_EQ(p->m_points.size(), 5u);
  // Comparing sets leaves the starting corner and the direction of travel open. The path's five
  // points reduce to four because the closing one is a duplicate.
  const std::set<std::pair<int, int>> corners(
      {{want.left, want.top}, {want.right, want.top}, {want.right, want.bottom}, {want.left, want.bottom}});
  std::set<std::pair<int, int>> got;
  for (const CPoint& q : p->m_points) got.insert({q.x, q.y});
  EXPECT_EQ(got, corners);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RectangleDrag,
    ::testing::Values(RectCase{CPoint(600, 300), false, CPoint(600, 300)},
                      // dx 100, dy 50 (down): a square of side 100 below.
                      RectCase{CPoint(600, 300), true, CPoint(600, 350)},
                      // dx -30, dy -80 (up, left): side 80, up and left.
                      RectCase{CPoint(470, 170), true, CPoint(420, 170)}));

// With no vertical movement there is no quadrant to choose, so the figure stays flat on the
// press's y instead of growing into a square of side 150 pixels. The pending path is examined
// before the release.
TEST_F(ShapeTools, ShiftDragAlongAnAxisKeepsThePointersOtherCoordinate) {
  Use(kToolRec);
  auto* tool = static_cast<SToolRec*>(FindTool(kToolRec));
  view->OnLButtonDown(MK_LBUTTON | MK_SHIFT, 500, 250);
  view->OnMouseMove(MK_LBUTTON | MK_SHIFT, 650, 250);
  const CPoint D = Doc(500, 250), P = Doc(650, 250);
  for (const CPoint& q : tool->Pending()->m_points) {
    EXPECT_EQ(q.y, D.y);
    EXPECT_TRUE(q.x == D.x || q.x == P.x) << q.x;
  }
  view->OnLButtonUp(MK_SHIFT, 650, 250);
}

struct EllipseCase {
  UINT mods;
  const char* what;
};

class EllipseDrag : public ShapeTools, public ::testing::WithParamInterface<EllipseCase> {};

TEST_P(EllipseDrag, ModifiersChooseTheBox) {
  const EllipseCase c = GetParam();
  Use(kToolEll);
  Drag(CPoint(500, 250), CPoint(560, 210), c.mods);
  ASSERT_EQ(LiveCount(doc), 1);
  const CPoint D = Doc(500, 250), P = Doc(560, 210);
  const int dx = std::abs(P.x - D.x), dy = std::abs(P.y - D.y);
  CRect want;
  // Control is tested first, so the case with both keys expects the ellipse. The drag covers 600
  // by 400 units: Control gives a box of 1200 by 800 around the press, Shift alone a circle of
  // radius 721, the truncated distance.
  if (c.mods & MK_CONTROL) {
    want = CRect(D.x - dx, D.y - dy, D.x + dx, D.y + dy);
  } else if (c.mods & MK_SHIFT) {
    const int r = static_cast<int>(Dist(D, P));
    want = CRect(D.x - r, D.y - r, D.x + r, D.y + r);
  } else {
    want = CRect(std::min(D.x, P.x), std::min(D.y, P.y), std::max(D.x, P.x), std::max(D.y, P.y));
  }
  const CRect got = Box(Last());
  // Ten units are one pixel at this mapping.
  EXPECT_NEAR(got.left, want.left, 10) << c.what;
  EXPECT_NEAR(got.right, want.right, 10) << c.what;
  EXPECT_NEAR(got.top, want.top, 10) << c.what;
  EXPECT_NEAR(got.bottom, want.bottom, 10) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, EllipseDrag,
                         ::testing::Values(EllipseCase{0, "box"}, EllipseCase{MK_SHIFT, "circle on the press"},
                                           EllipseCase{MK_CONTROL, "ellipse on the press"},
                                           EllipseCase{MK_CONTROL | MK_SHIFT, "control wins"}));

TEST_F(ShapeTools, CircleIsCentredOnThePressThroughThePointer) {
  Use(kToolCir);
  Drag(CPoint(500, 250), CPoint(530, 290));
  const CPoint D = Doc(500, 250);
  // The drag of 30 by 40 pixels is 300 by 400 units, so the radius is exactly 500 and truncation
  // loses nothing. That is why the box can be compared without a tolerance.
  const int r = static_cast<int>(Dist(D, Doc(530, 290)));
  EXPECT_EQ(Box(Last()), CRect(D.x - r, D.y - r, D.x + r, D.y + r));
}

TEST_F(ShapeTools, TriangleIsEquilateralWithAVertexAtThePointer) {
  static_cast<SToolPol*>(FindTool(kToolPol))->m_sides = 3;
  Use(kToolPol);
  Drag(CPoint(500, 250), CPoint(500, 150));
  const EPath* p = LastPath();
  ASSERT_EQ(p->m_kinds, (std::vector<int>{kNodeMove, kNodeLine, kNodeLine, kNodeLine}));
  const CPoint C = Doc(500, 250), P = Doc(500, 150);
  const double r = Dist(C, P);
  bool atPointer = false;
  // Stops before the last point, which repeats the first; the pairs i and i + 1 still cover all
  // three sides. With a radius of 1000 each side is about 1732, and the tolerances absorb the
  // rounding of vertices to whole units.
  for (size_t i = 0; i + 1 < p->m_points.size(); ++i) {
    EXPECT_NEAR(Dist(C, p->m_points[i]), r, 2.0);
    EXPECT_NEAR(Dist(p->m_points[i], p->m_points[i + 1]), r * std::sqrt(3.0), 3.0);
    if (Dist(p->m_points[i], P) <= 1.5) atPointer = true;
  }
  EXPECT_TRUE(atPointer);
}

TEST_F(ShapeTools, DefaultStarHasFivePointsOnTheCircleAndFiveInside) {
  EXPECT_EQ(static_cast<SToolSta*>(FindTool(kToolSta))->m_vertices, 10);
  Use(kToolSta);
  Drag(CPoint(500, 250), CPoint(600, 250));
  const EPath* p = LastPath();
  ASSERT_EQ(p->m_points.size(), 11u);
  const CPoint C = Doc(500, 250);
  const double r = Dist(C, Doc(600, 250));
  int tips = 0, inner = 0;
  for (size_t i = 0; i + 1 < p->m_points.size(); ++i) {
    const double d = Dist(C, p->m_points[i]);
    // With a radius of 1000, a tip lies within 2 units of the circle and an inner point closer
    // than 600 to the centre. A point in between counts as neither and makes the totals fall
    // short.
    if (std::abs(d - r) <= 2.0) ++tips;
    else if (d < 0.6 * r) ++inner;
  }
  EXPECT_EQ(tips, 5);
  EXPECT_EQ(inner, 5);
}

TEST_F(ShapeTools, StarCountOfThreeGivesFourPoints) {
  auto* star = static_cast<SToolSta*>(FindTool(kToolSta));
  // The tool's count covers tips and inner points together, and a star has at least four tips: 3
  // becomes 8 vertices, hence 9 path points with the closing one.
  star->m_vertices = StarVerticesFor(3);
  Use(kToolSta);
  Drag(CPoint(500, 250), CPoint(600, 250));
  // Put back before the assertions, because a failed ASSERT leaves the test at once and the
  // default-star test expects 10.
  star->m_vertices = 10;
  const EPath* p = LastPath();
  ASSERT_EQ(p->m_points.size(), 9u);
  const CPoint C = Doc(500, 250);
  const double r = Dist(C, Doc(600, 250));
  int tips = 0;
  for (size_t i = 0; i + 1 < p->m_points.size(); ++i)
    if (std::abs(Dist(C, p->m_points[i]) - r) <= 2.0) ++tips;
  EXPECT_EQ(tips, 4);
}

struct CountCase {
  double entered;
  int starVertices;
  int polygonSides;
};

class PromptCounts : public ::testing::TestWithParam<CountCase> {};

// The fraction is dropped and the number kept within limits: 3 to 1000 sides for a polygon, 4 to
// 1000 tips for a star, whose vertices are twice that. So 5.9 gives 5 sides and 10 vertices, while
// -7 and a NaN give the minimum.
TEST_P(PromptCounts, EnteredNumbersBecomeToolCounts) {
  const CountCase c = GetParam();
  EXPECT_EQ(StarVerticesFor(c.entered), c.starVertices) << c.entered;
  EXPECT_EQ(PolygonSidesFor(c.entered), c.polygonSides) << c.entered;
}

INSTANTIATE_TEST_SUITE_P(Table, PromptCounts,
                         ::testing::Values(CountCase{3, 8, 3}, CountCase{-7, 8, 3}, CountCase{2, 8, 3},
                                           CountCase{5.9, 10, 5}, CountCase{4, 8, 4}, CountCase{12, 24, 12},
                                           CountCase{std::nan(""), 8, 3},
                                           // a typing slip cannot ask for billions of vertices
                                           CountCase{1e12, 2000, 1000}));

struct GridCase {
  int unit;
  double step;
};

class GridSnap : public ShapeTools, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridSnap, CircleCornersLandOnTheGridAsDrawn) {
  const GridCase c = GetParam();
  g_displayUnit = c.unit;
  GetViewSettings().gridStep = c.step;
  GetViewSettings().snapGrid = 1;
  view->m_showGrid = 1;
  const double g = GridStepDocUnits();
  // The tolerances below are fractions of a step, 1/g and 2/g. With a step of only a unit or two
  // they would accept any value.
  ASSERT_GT(g, 1.0);
  // At 40 units per pixel the drag is about 8802 units long, which is 2.2, 3.5 and 4.5 steps in
  // the three cases, so an unsnapped radius would show.
  SetMapping(*view, 40.0, 0, 0, 1000, 500);  // a radius of several steps
  Use(kToolCir);
  Drag(CPoint(403, 247), CPoint(601, 151));
  const CRect b = Box(Last());
  for (int v : {b.left, b.right, b.top, b.bottom}) {
    const double k = v / g;
    // One document unit of slack, because bounds are integers and steps need not be: three steps
    // of 1968.5 make 5905.5, which no integer edge can hold.
    EXPECT_NEAR(k, std::round(k), 1.0 / g) << "unit " << c.unit << " value " << v;
  }
  // The radius follows the grid: a whole number of steps.
  const double side = (b.right - b.left) / g;
  // Two units here, since the left and the right edge can each be one off.
  EXPECT_NEAR(side, std::round(side), 2.0 / g);
}

INSTANTIATE_TEST_SUITE_P(Table, GridSnap,
                         ::testing::Values(GridCase{0, 1.0},    // centimetres: 3937.0 units
                                           GridCase{1, 0.25},   // inches: 2500 units
                                           GridCase{5, 5.0}));  // millimetres: 1968.5 units

}  // namespace

}  // namespace shape_tools_test
