/*
 * Checks how freehand strokes become lines and cubic Bezier nodes, first by calling the fitting
 * functions directly and then by sending mouse and key messages to a view. The direct checks
 * sample the fitted curve densely and measure how far each trace point lies from it. The message
 * checks share a fixture with a document, a recording host and a view, and read the resulting
 * path, undo label and tool stage. Tools are looked up by id and outlive a single test, so each
 * fixture test selects its tool at the start and teardown deselects it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/settings.h"
#include "tools/bezier_fit.h"
#include "tools/tool_bez.h"
#include "tools/tool_seg.h"
#include "view/tests/view_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace bez_tools_test {

namespace {

// Points along the fitted nodes (lines and cubics) from the start.
std::vector<CPoint> Sample(CPoint start, const std::vector<int>& kinds, const std::vector<CPoint>& pts) {
  // The start point is passed apart because the fitted kinds hold no move node. A cubic takes
  // three entries of pts and a line takes one, so pts must hold exactly that many for the kinds
  // given.
  std::vector<CPoint> out{start};
  CPoint p0 = start;
  size_t i = 0;
  for (int kind : kinds) {
    const bool cubic = kind == kNodeBezier;
    const CPoint p1 = pts[i], p2 = cubic ? pts[i + 1] : pts[i], p3 = cubic ? pts[i + 2] : pts[i];
    // Counting from 1 avoids repeating p0, which is already in the list as the start or as the end
    // of the node before.
    for (int k = 1; k <= 4000; ++k) {
      const double t = k / 4000.0, m = 1 - t;
      double x, y;
      if (cubic) {
        x = m * m * m * p0.x + 3 * m * m * t * p1.x + 3 * m * t * t * p2.x + t * t * t * p3.x;
        y = m * m * m * p0.y + 3 * m * m * t * p1.y + 3 * m * t * t * p2.y + t * t * t * p3.y;
      } else {
        x = m * p0.x + t * p3.x;
        y = m * p0.y + t * p3.y;
      }
      out.emplace_back(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    }
    // The end of this node is the start of the next, so i and p0 must advance together.
    i += cubic ? 3 : 1;
    p0 = p3;
  }
  return out;
}

// Measures to the sampled points and not to the stretches between them, so the result is slightly
// too large when samples lie apart. An empty curve gives 1e300, which fails any tolerance check.
double Nearest(CPoint p, const std::vector<CPoint>& curve) {
  double best = 1e300;
  for (const CPoint& q : curve) best = std::min(best, std::hypot(double(p.x - q.x), double(p.y - q.y)));
  return best;
}

struct TraceCase {
  const char* what;
  std::vector<CPoint> trace;
};

std::vector<CPoint> Wave() {
  std::vector<CPoint> v;
  // Gives 81 points, 100 units apart in x, over 10 radians, so the curve bends both ways more than
  // once.
  for (int i = 0; i <= 80; ++i) v.emplace_back(i * 100, static_cast<int>(2000 * std::sin(i / 8.0)));
  return v;
}
std::vector<CPoint> Corner() {  // an L: two straight strokes meeting at a right angle
  std::vector<CPoint> v;
  for (int i = 0; i <= 30; ++i) v.emplace_back(i * 100, 0);
  // Starts at 1 because the first stroke already ends on the corner (3000, 0). The trace has 30 +
  // 31 = 61 points with no duplicate.
  for (int i = 1; i <= 30; ++i) v.emplace_back(3000, i * 100);
  return v;
}
std::vector<CPoint> Loop() {
  std::vector<CPoint> v;
  // Stops at 6.0 radians, short of a full turn of about 6.28, so the ends stay apart and the trace
  // is an open arc.
  for (int i = 0; i <= 60; ++i)
    v.emplace_back(static_cast<int>(5000 * std::cos(i * 0.1)), static_cast<int>(5000 * std::sin(i * 0.1)));
  return v;
}

class Fitting : public ::testing::TestWithParam<TraceCase> {};

TEST_P(Fitting, NodesStayWithinTheProgramsToleranceOfEveryTracePoint) {
  const TraceCase& c = GetParam();
  for (double tol : {20.0, 105.0}) {
    // The tolerance is a global that other tests share. It is put back before the first assertion,
    // because a failing ASSERT leaves the function at once and would skip a later restore.
    const double saved = BezierFitTolerance;
    BezierFitTolerance = tol;  // the Bezier resolution setting
    std::vector<int> kinds;
    std::vector<CPoint> pts;
    const bool fitted = FitTrace(c.trace, kinds, pts);
    BezierFitTolerance = saved;
    ASSERT_TRUE(fitted) << c.what;
    // The end must match exactly, without tolerance, so that whatever is joined to the fitted
    // nodes starts where the stroke ended.
    EXPECT_EQ(pts.back(), c.trace.back()) << c.what;
    // Far fewer nodes than the trace had points.
    EXPECT_LT(kinds.size(), c.trace.size() / 3) << c.what;
    const std::vector<CPoint> curve = Sample(c.trace.front(), kinds, pts);
    // The extra 2 units leave room for rounding the samples to whole units and for the gaps
    // between them.
    for (const CPoint& p : c.trace)
      EXPECT_LE(Nearest(p, curve), tol + 2.0) << c.what << " " << tol << " at " << p.x << "," << p.y;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Fitting,
                         ::testing::Values(TraceCase{"wave", Wave()}, TraceCase{"corner", Corner()},
                                           TraceCase{"loop", Loop()}));

TEST(FitPath, ShortTracesAndForeignNodesStayAsTheyAre) {
  EPath path;
  // Kinds and points run in parallel here, one point for each node, so kind index 1 and point
  // index 1 name the same first line.
  path.m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
  path.m_points = {CPoint(0, 0), CPoint(10, 5), CPoint(20, 8), CPoint(30, 9), CPoint(40, 8), CPoint(50, 5),
                   CPoint(60, 0)};
  EXPECT_FALSE(FitPathFrom(path, 1, 1));  // six line nodes follow the mark: too few
  path.m_kinds.push_back(kNodeLine);
  path.m_points.push_back(CPoint(70, -5));
  path.m_kinds[3] = kNodeArc;  // not a freehand trace
  // The arc owns three points where the line had one. Two more are inserted after point 3, so 8
  // kinds go with 10 points and the later nodes still find theirs.
  path.m_points.insert(path.m_points.begin() + 4, {CPoint(1, 1), CPoint(2, 2)});
  EXPECT_FALSE(FitPathFrom(path, 1, 1));
  // Index 0 is the move node, and 99 lies past the 8 kinds. Both must be refused without touching
  // the path.
  EXPECT_FALSE(FitPathFrom(path, 0, 0));
  EXPECT_FALSE(FitPathFrom(path, 99, 1));
}

class BezTools : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureToolsRegistered();
    view = std::make_unique<SView>(&doc, &host);
    // Ten document units to a pixel, so a move of 8 pixels in Stroke covers 80 units.
    SetMapping(*view, 10.0, 0, 0, 1000, 500);
    // With grid snapping at 0, document points can be compared exactly with DevToDoc of the pixels
    // sent.
    GetViewSettings().snapGrid = 0;
  }
  // Runs while view and doc still exist, since members are destroyed after TearDown, so the tool
  // is switched off before its view goes.
  void TearDown() override { SetCurrentTool(nullptr, nullptr, kToolSel, FALSE); }
  void Use(int id) { SetCurrentTool(view.get(), nullptr, id, TRUE); }
  // A freehand stroke: a half wave from a to the right over n moves.
  void Stroke(CPoint a, int n, UINT mods = 0) {
    // The press is the first point and the release repeats the place of the last move, so n moves
    // give n + 1 distinct points. The wave rises 60 pixels and comes back to the starting height.
    view->OnLButtonDown(MK_LBUTTON | mods, a.x, a.y);
    for (int i = 1; i <= n; ++i)
      view->OnMouseMove(MK_LBUTTON | mods, a.x + 8 * i, a.y - static_cast<int>(60 * std::sin(i * M_PI / n)));
    view->OnLButtonUp(mods, a.x + 8 * n, a.y);
  }
  // Gives null when the element is not a path, so callers check LiveCount first and then rely on
  // the type.
  EPath* PathAt(size_t i) { return dynamic_cast<EPath*>(LiveElements(doc).at(i)); }
  // Members are destroyed in reverse order, so the view goes before the document and the host
  // whose addresses it was given.
  SDoc doc;
  RecordingHost host;
  std::unique_ptr<SView> view;
};

TEST_F(BezTools, FreehandDragGivesAClosedFittedPathInOneUndoStep) {
  Use(kToolBez);
  Stroke(CPoint(100, 300), 40);
  ASSERT_EQ(LiveCount(doc), 1);
  const EPath* p = PathAt(0);
  EXPECT_EQ(p->m_closed, 1);
  // A closed path stores its first point again as its last one, besides setting the flag.
  EXPECT_EQ(p->m_points.front(), p->m_points.back());
  EXPECT_EQ(p->m_kinds.front(), kNodeMove);
  EXPECT_EQ(p->m_kinds.back(), kNodeLine);  // the closing line
  int curves = 0;
  for (int k : p->m_kinds) curves += k == kNodeBezier;
  EXPECT_GE(curves, 1);
  EXPECT_LT(p->m_kinds.size(), 20u);  // fitted: far fewer nodes than the 40 moves
  EXPECT_TRUE(PathAt(0)->IsSelected());
  EXPECT_EQ(doc.m_undoLabels.back(), 2438u);
  doc.Undo(view.get());
  EXPECT_EQ(LiveCount(doc), 0);
}

TEST_F(BezTools, ClicksAndTinyDragsAreDiscardedAndShortTracesStayLines) {
  Use(kToolBez);
  view->OnLButtonDown(MK_LBUTTON, 100, 100);
  view->OnLButtonUp(0, 100, 100);
  view->OnLButtonDown(MK_LBUTTON, 100, 100);
  // A drag of 10 pixels, or 100 units, still counts as too small to leave a path.
  view->OnMouseMove(MK_LBUTTON, 110, 100);
  view->OnLButtonUp(0, 110, 100);
  EXPECT_EQ(LiveCount(doc), 0);
  Stroke(CPoint(100, 300), 4);  // five points: too few to fit
  ASSERT_EQ(LiveCount(doc), 1);
  for (size_t k = 1; k < PathAt(0)->m_kinds.size(); ++k) EXPECT_EQ(PathAt(0)->m_kinds[k], kNodeLine);
}

TEST_F(BezTools, SlowMovesOfThreeUnitsOrLessRecordNothing) {
  SetMapping(*view, 1.0, 0, 0, 1000, 500);  // one unit per pixel
  Use(kToolBez);
  auto* tool = static_cast<SToolBez*>(FindTool(kToolBez));
  view->OnLButtonDown(MK_LBUTTON, 100, 100);
  // Each move is 2 units across and 1 up or down from the one before. After ten of them the mouse
  // is 20 units from the press and still nothing is recorded, so the distance is taken from the
  // previous move and not from the last recorded point.
  for (int i = 1; i <= 10; ++i) view->OnMouseMove(MK_LBUTTON, 100 + 2 * i, 100 + (i % 2));
  EXPECT_EQ(tool->Pending()->m_points.size(), 1u);
  // From (120, 100) to (124, 100) is 4 units in one move, just above the limit, so this point is
  // recorded.
  view->OnMouseMove(MK_LBUTTON, 124, 100);
  EXPECT_EQ(tool->Pending()->m_points.size(), 2u);
  view->OnLButtonUp(0, 124, 100);
}

TEST_F(BezTools, ShiftPressesBuildABezierSegmentFromANewPath) {
  Use(kToolBezFrom);
  view->OnLButtonDown(MK_LBUTTON | MK_SHIFT, 100, 300);
  view->OnLButtonUp(MK_SHIFT, 100, 300);
  ASSERT_EQ(LiveCount(doc), 1);
  EXPECT_EQ(PathAt(0)->m_points.size(), 1u);
  // Taken after the first press, so the steps compared below are those of the segments and not of
  // the new path.
  const int steps = doc.m_undoStep;

  view->OnLButtonDown(MK_LBUTTON | MK_SHIFT, 300, 200);
  const CPoint L = view->DevToDoc(100, 300), P = view->DevToDoc(300, 200);
  const EPath* p = PathAt(0);
  ASSERT_EQ(p->m_kinds, (std::vector<int>{kNodeMove, kNodeBezier}));
  // The first control point is halfway between the old end and the press, at pixel (200, 250). The
  // second sits on the press itself, and the end starts 5 units to its right until the drag moves
  // it.
  EXPECT_EQ(p->m_points[1], CPoint((L.x + P.x) / 2, (L.y + P.y) / 2));
  EXPECT_EQ(p->m_points[2], P);
  EXPECT_EQ(p->m_points[3], CPoint(P.x + 5, P.y));
  view->OnMouseMove(MK_LBUTTON | MK_SHIFT, 350, 260);
  view->OnLButtonUp(MK_SHIFT, 350, 260);
  EXPECT_EQ(p->m_points[3], view->DevToDoc(350, 260));
  EXPECT_EQ(p->m_points[2], P);  // the control points stay
  EXPECT_EQ(static_cast<SToolBezFrom*>(FindTool(kToolBezFrom))->Stage(), 0);

  // A further Shift-press continues from the new end as its own undo step.
  view->OnLButtonDown(MK_LBUTTON | MK_SHIFT, 500, 300);
  view->OnLButtonUp(MK_SHIFT, 500, 300);
  EXPECT_EQ(p->m_kinds.size(), 3u);
  EXPECT_GT(doc.m_undoStep, steps);
  EXPECT_EQ(doc.m_undoLabels.back(), 2644u);
  doc.Undo(view.get());
  ASSERT_EQ(LiveCount(doc), 1);
  // The path is fetched again in place of p, so the check holds even if Undo puts another object
  // there. The first curve remains and the second is gone.
  EXPECT_EQ(PathAt(0)->m_kinds.size(), 2u);
}

TEST_F(BezTools, PlainPressOnASelectedPathJoinsItsEndWithALineThenTraces) {
  EPath* base = MakePolyline({CPoint(1000, 1000), CPoint(2000, 1000)});
  base->Select(TRUE);
  doc.AddElement(base, true);
  // Copies, not references, since the stroke changes both lists of this path.
  const auto kindsBefore = base->m_kinds;
  const auto pointsBefore = base->m_points;
  Use(kToolBezFrom);
  Stroke(CPoint(400, 200), 30);
  ASSERT_EQ(LiveCount(doc), 1);
  EPath* p = PathAt(0);
  ASSERT_GT(p->m_kinds.size(), 3u);
  // The base holds a move and a line at 0 and 1, so index 2 is the joining line and the fitted
  // trace follows it.
  EXPECT_EQ(p->m_kinds[2], kNodeLine);
  EXPECT_EQ(p->m_points[2], view->DevToDoc(400, 200));
  EXPECT_EQ(p->m_kinds.back(), kNodeBezier);
  EXPECT_EQ(p->m_closed, 0);
  EXPECT_EQ(doc.m_undoLabels.back(), 2644u);
  doc.Undo(view.get());
  EPath* back = PathAt(0);
  EXPECT_EQ(back->m_kinds, kindsBefore);
  EXPECT_EQ(back->m_points, pointsBefore);
}

TEST_F(BezTools, EscapeDeselectsAndResetsTheStage) {
  EPath* base = MakePolyline({CPoint(1000, 1000), CPoint(2000, 1000)});
  base->Select(TRUE);
  doc.AddElement(base, true);
  Use(kToolBezFrom);
  view->OnLButtonDown(MK_LBUTTON | MK_SHIFT, 300, 200);
  auto* tool = static_cast<SToolBezFrom*>(FindTool(kToolBezFrom));
  // Read while the button is still down, because releasing it would also bring the stage back to
  // 0.
  EXPECT_EQ(tool->Stage(), 2);
  view->OnKeyUp(VK_ESCAPE, 1, 0);
  EXPECT_EQ(tool->Stage(), 0);
  EXPECT_FALSE(base->IsSelected());
  // The release after Escape arrives with the stage already reset and must not add an element, as
  // the count of 2 below shows.
  view->OnLButtonUp(0, 300, 200);
  // With nothing selected a plain stroke starts a new open path.
  Stroke(CPoint(100, 400), 20);
  EXPECT_EQ(LiveCount(doc), 2);
}

}  // namespace

}  // namespace bez_tools_test
