// Drill points along paths, the clean-up of self-crossing loops and the
// containment test of one path in another.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "elements/shapes/drill_point.h"
#include "geometry/settings.h"
#include "offset/path_commands.h"
#include "offset/path_jitter.h"
#include "offset/tests/trap_support.h"
#include "platform/message.h"
#include "platform/strings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace path_commands_test {

using namespace peer;
using namespace trapping_test;

namespace {

std::unique_ptr<EPath> OpenPolyline(const Poly& pts) {
  auto p = std::make_unique<EPath>();
  p->m_kinds.assign(1, kNodeMove);
  p->m_kinds.resize(pts.size(), kNodeLine);
  p->m_points = pts;
  p->m_closed = 0;
  p->RecalcBounds(1);
  return p;
}

std::vector<CPointDrille*> Drills(const SElemList& list) {
  std::vector<CPointDrille*> out;
  for (SElem* e : list) out.push_back(dynamic_cast<CPointDrille*>(e));
  return out;
}

double Length(CPoint a, CPoint b) { return std::hypot(double(b.x - a.x), double(b.y - a.y)); }

// A polygon whose edges are cut into steps of the given length.
Poly Densified(const Poly& corners, int stepLength) {
  Poly out;
  for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
    const CPoint a = corners[i], b = corners[i + 1];
    const int n = std::max(1, static_cast<int>(Length(a, b) / stepLength));
    for (int k = 0; k < n; ++k)
      out.emplace_back(a.x + static_cast<int>((b.x - a.x) * double(k) / n),
                       a.y + static_cast<int>((b.y - a.y) * double(k) / n));
  }
  out.push_back(corners.back());
  return out;
}

std::vector<SElem*> Live(SDoc& doc) {
  std::vector<SElem*> out;
  for (SElem* e : doc.m_elements)
    if (!e->m_erased) out.push_back(e);
  return out;
}

}  // namespace

// Points fall every spacing along the path once the run passes the spacing,
// plus one at the start with one pass and no depth; the path stays as it was.
TEST(DrillPoints, FallEverySpacingAlongThePath) {
  struct Case {
    const char* name;
    std::unique_ptr<EPath> path;
    double spacing;
    std::size_t expected;  // the start point included
  };
  Case cases[] = {
      {"line three spacings long", OpenPolyline({CPoint(0, 0), CPoint(3000, 0)}), 1000.0, 3},
      {"line with a bend", OpenPolyline({CPoint(0, 0), CPoint(2500, 0), CPoint(2500, 2500)}), 1000.0, 5},
      {"closed square", PolygonPath(Rect(0, 0, 10000, 10000)), 1000.0, 40},
      {"closed square, spacing 700", PolygonPath(Rect(0, 0, 10000, 10000)), 700.0, 58},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<CPoint> before = c.path->m_points;
    SElemList list;
    c.path->MakeDrillPoints(nullptr, c.spacing, 3, 0.25, list);
    const auto drills = Drills(list);
    ASSERT_EQ(drills.size(), c.expected);
    EXPECT_EQ(c.path->m_points, before);
    // The last one is the start point, with one pass and no depth.
    const CPointDrille* start = drills.back();
    EXPECT_EQ(CPoint(start->m_drillX, start->m_drillY), before.front());
    EXPECT_EQ(start->m_engravePasses, 1);
    EXPECT_EQ(start->m_engraveDepth, 0.0);
    // The others: the passes and depth asked, one spacing apart along the path.
    double along = 0.0;
    std::size_t seg = 0;
    const auto& pts = before;
    double walked = 0.0;
    for (std::size_t i = 0; i + 1 < drills.size(); ++i) {
      EXPECT_EQ(drills[i]->m_engravePasses, 3);
      EXPECT_EQ(drills[i]->m_engraveDepth, 0.25);
      along += c.spacing;
      while (seg + 1 < pts.size() && walked + Length(pts[seg], pts[seg + 1]) < along) {
        walked += Length(pts[seg], pts[seg + 1]);
        ++seg;
      }
      ASSERT_LT(seg + 1, pts.size());
      const double t = (along - walked) / Length(pts[seg], pts[seg + 1]);
      const double x = pts[seg].x + t * (pts[seg + 1].x - pts[seg].x);
      const double y = pts[seg].y + t * (pts[seg + 1].y - pts[seg].y);
      EXPECT_NEAR(drills[i]->m_drillX, x, 2.0) << "point " << i;
      EXPECT_NEAR(drills[i]->m_drillY, y, 2.0) << "point " << i;
    }
    SDoc::DeleteListObjects(list);
  }
}

// The command replaces the selected paths by their drill points in one undo
// step; with nothing to drill it says so and records nothing.
TEST(DrillPointsCommand, ReplacesSelectedPathsAsOneStep) {
  SetStringLanguage("fr");
  SDoc doc;
  NullView view;
  auto line = OpenPolyline({CPoint(0, 0), CPoint(3000, 0)});
  auto square = PolygonPath(Rect(20000, 0, 10000, 10000));
  auto spare = PolygonPath(Rect(50000, 0, 1000, 1000));
  line->Select(1);
  square->Select(1);
  EPath* l = line.release();
  EPath* s = square.release();
  EPath* u = spare.release();
  doc.AddElement(l, false);
  doc.AddElement(s, false);
  doc.AddElement(u, false);
  doc.RecomputeSelectionKinds(doc.m_elements);
  const int steps = doc.m_undoStep;
  {
    ScopedMessageRecorder messages;
    EXPECT_EQ(MakeDrillPoints(doc, &view, 1000.0, 2, 0.0), 3 + 40);
    EXPECT_EQ(messages.Count(), 0u);
  }
  auto live = Live(doc);
  ASSERT_EQ(live.size(), 1u + 43u);
  EXPECT_EQ(live[0], u);
  EXPECT_TRUE(l->m_erased && s->m_erased);
  for (std::size_t i = 1; i < live.size(); ++i) EXPECT_TRUE(live[i]->IsPointDrille());
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_EQ(doc.GetUndoMenuText(), CString("&Annule   Effacement\tCtrl+Z"));
  doc.Undo(&view);
  live = Live(doc);
  ASSERT_EQ(live.size(), 3u);
  EXPECT_FALSE(l->m_erased || s->m_erased);

  // A group among the selection: refused once, the path still drilled.
  {
    struct Group : SElem {
      BOOL IsPicture() override { return 1; }
    };
    auto* group = new Group;
    group->Select(1);
    doc.AddElement(group, false);
    doc.DeselectAll(&view);
    group->Select(1);
    l->Select(1);
    doc.RecomputeSelectionKinds(doc.m_elements);
    ScopedMessageRecorder messages;
    EXPECT_EQ(MakeDrillPoints(doc, &view, 1000.0, 2, 0.0), 3);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_NE(messages.Last().text.ToUtf8().find("groupe"), std::string::npos);
    EXPECT_FALSE(group->m_erased);
    EXPECT_TRUE(l->m_erased);
    doc.Undo(&view);
    EXPECT_FALSE(l->m_erased);
  }

  // Nothing selected: the message, no step.
  doc.DeselectAll(&view);
  doc.RecomputeSelectionKinds(doc.m_elements);
  const int before = doc.m_undoStep;
  ScopedMessageRecorder messages;
  EXPECT_EQ(MakeDrillPoints(doc, &view, 1000.0, 2, 0.0), 0);
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_EQ(messages.Last().text.ToUtf8(), "Aucune sélection!");
  EXPECT_EQ(doc.m_undoStep, before);
  SetStringLanguage(CString());
}

// A figure eight loses the loop between its two passes through the crossing;
// a path that does not cross itself is left exactly as it was.
TEST(EraseSelfCrossings, CutsOutTheLoopBetweenTheTwoPasses) {
  // From (0, 0) up to (10000, 10000), down, then back up across the first
  // segment at (5000, 5000): the right-hand triangle is the loop.
  auto bowtie = PolygonPath({CPoint(0, 0), CPoint(10000, 10000), CPoint(10000, 0), CPoint(0, 10000), CPoint(0, 0)});
  ASSERT_TRUE(bowtie->EraseIntersectingSections());
  double perimeter = 0;
  const ClipperLib::Paths kept = ToClipper(*bowtie);
  EXPECT_NEAR(std::fabs(Area(kept)), 25e6, 0.005 * 25e6);
  for (const CPoint& p : bowtie->m_points) EXPECT_LE(p.x, 5001);
  (void)perimeter;

  // Two loops, one after the other along the path: both go.
  auto twice = PolygonPath({CPoint(0, 0), CPoint(10000, 10000), CPoint(10000, 0), CPoint(0, 10000),
                            CPoint(0, 20000), CPoint(10000, 30000), CPoint(10000, 20000), CPoint(0, 30000),
                            CPoint(-5000, 15000), CPoint(0, 0)});
  ASSERT_TRUE(twice->EraseIntersectingSections());
  for (const CPoint& p : twice->m_points) EXPECT_LE(p.x, 5001);

  for (const Poly& plain : {Rect(0, 0, 5000, 3000), Star(0, 0, 5000, 5, 40.0), Circle(0, 0, 4000, 90)}) {
    auto p = PolygonPath(plain);
    const auto kinds = p->m_kinds;
    const auto points = p->m_points;
    EXPECT_FALSE(p->EraseIntersectingSections());
    EXPECT_EQ(p->m_kinds, kinds);
    EXPECT_EQ(p->m_points, points);
  }
}

// The command changes only the selected paths that cross themselves, as one
// undo step.
TEST(EraseSelfCrossingsCommand, OneStepForTheChangedPaths) {
  SetStringLanguage("fr");
  SDoc doc;
  NullView view;
  auto bowtie = PolygonPath({CPoint(0, 0), CPoint(10000, 10000), CPoint(10000, 0), CPoint(0, 10000), CPoint(0, 0)});
  auto plain = PolygonPath(Rect(20000, 0, 5000, 5000));
  bowtie->Select(1);
  plain->Select(1);
  EPath* b = bowtie.release();
  EPath* p = plain.release();
  doc.AddElement(b, false);
  doc.AddElement(p, false);
  doc.RecomputeSelectionKinds(doc.m_elements);
  const auto original = b->m_points;
  const int steps = doc.m_undoStep;
  EXPECT_EQ(EraseSelfIntersections(doc, &view), 1);
  EXPECT_NE(b->m_points, original);
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_EQ(doc.GetUndoMenuText(), CString("&Annule   Effacement\tCtrl+Z"));
  doc.Undo(&view);
  auto live = Live(doc);
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(static_cast<EPath*>(live[0])->m_points, original);
  // Nothing left to clean: no step.
  for (SElem* e : live) e->Select(0);
  live[1]->Select(1);
  doc.RecomputeSelectionKinds(doc.m_elements);
  const int before = doc.m_undoStep;
  EXPECT_EQ(EraseSelfIntersections(doc, &view), 0);
  EXPECT_EQ(doc.m_undoStep, before);
  SetStringLanguage(CString());
}

// Inside when the outlines do not cross and the first point lies inside.
TEST(IsInsidePath, OutlinesApartAndFirstPointInside) {
  struct Case {
    const char* name;
    Poly mine, other;
    bool inside;
  };
  const Case cases[] = {
      {"small circle in a large one", Circle(0, 0, 1000, 60), Circle(0, 0, 5000, 120), true},
      {"large circle around a small one", Circle(0, 0, 5000, 120), Circle(0, 0, 1000, 60), false},
      {"overlapping circles", Circle(0, 0, 3000, 90), Circle(2000, 0, 3000, 90), false},
      {"far apart", Rect(0, 0, 1000, 1000), Rect(50000, 0, 1000, 1000), false},
      {"star in a square", Star(5000, 5000, 4000, 5, 40.0), Rect(0, 0, 10000, 10000), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = PolygonPath(c.mine);
    auto b = PolygonPath(c.other);
    EXPECT_EQ(a->IsInsidePath(b.get()), c.inside);
  }
}

// Thousands of vertices two units inside another outline stay inside: the
// vertices move apart by far less than a unit, whatever their number.
TEST(IsInsidePath, ManyVerticesCloseToTheOtherOutline) {
  auto inner = PolygonPath(Densified(Rect(0, 0, 100000, 100000), 5));
  ASSERT_GT(inner->m_points.size(), 50000u);
  auto outer = PolygonPath(Rect(-2, -2, 100004, 100004));
  EXPECT_TRUE(inner->IsInsidePath(outer.get()));
  EXPECT_FALSE(outer->IsInsidePath(inner.get()));
}

// Circles along a closed path keep 2 r + gap from the last one and from the
// first; a path shorter than that gets only the first.
TEST(ScatterCircles, KeepTheirDistanceAlongThePath) {
  for (double gap : {0.0, 400.0}) {
    SCOPED_TRACE(gap);
    auto ring = PolygonPath(Circle(0, 0, 10000, 360));
    SElemList circles;
    ring->ScatterCircles(500, gap, true, circles);
    ASSERT_GT(circles.size(), 20u);
    std::vector<CPoint> centres;
    for (SElem* e : circles) {
      ASSERT_TRUE(e->IsCircle());
      CRect b;
      e->GetBounds(&b, FALSE);
      EXPECT_NEAR(std::abs(b.right - b.left), 1000, 2);
      centres.emplace_back((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    }
    for (std::size_t i = 0; i < centres.size(); ++i)
      for (std::size_t k = i + 1; k < centres.size(); ++k)
        EXPECT_GT(Length(centres[i], centres[k]), 1000 + gap) << i << " " << k;
    // Around the whole ring: the last circle comes close to the first.
    EXPECT_LT(Length(centres.back(), centres.front()), 2 * (1000 + gap) + 200);
    SDoc::DeleteListObjects(circles);
  }
  auto shortLine = OpenPolyline({CPoint(0, 0), CPoint(800, 0)});
  SElemList one;
  shortLine->ScatterCircles(500, 0, false, one);
  EXPECT_EQ(one.size(), 1u);
  SDoc::DeleteListObjects(one);
}

// The special pen: edges replace the path, circles join it; one Undo each.
TEST(SpecialPenCommand, EdgesReplaceCirclesJoin) {
  SetStringLanguage("fr");
  SDoc doc;
  NullView view;
  EPath* square = PolygonPath(Rect(0, 0, 20000, 20000)).release();
  square->Select(1);
  doc.AddElement(square, false);
  doc.RecomputeSelectionKinds(doc.m_elements);

  SpecialPen edges;
  edges.size = 4000;
  edges.digits = "44";
  edges.sides = "11";
  edges.shapes = "22";
  EXPECT_EQ(ApplySpecialPen(doc, &view, edges), 1);
  auto live = Live(doc);
  ASSERT_EQ(live.size(), 1u);
  EXPECT_TRUE(square->m_erased);
  EXPECT_TRUE(live[0]->IsPath());
  EXPECT_TRUE(static_cast<EPath*>(live[0])->m_closed);
  doc.Undo(&view);
  live = Live(doc);
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(live[0], square);

  square->Select(1);
  doc.RecomputeSelectionKinds(doc.m_elements);
  SpecialPen circles;
  circles.size = 500;
  circles.gap = 100;
  const int added = ApplySpecialPen(doc, &view, circles);
  EXPECT_GT(added, 10);
  live = Live(doc);
  ASSERT_EQ(live.size(), 1u + added);
  EXPECT_EQ(live[0], square);
  doc.Undo(&view);
  EXPECT_EQ(Live(doc).size(), 1u);

  // Patterns of other lengths change nothing.
  edges.sides = "1";
  const std::size_t all = doc.m_elements.size();
  EXPECT_EQ(ApplySpecialPen(doc, &view, edges), 0);
  EXPECT_EQ(doc.m_elements.size(), all);
  SetStringLanguage(CString());
}

// The scribbled copy of a path: added as one undo step, starting and ending
// on the source's first point, every point pushed up and right by at most
// half a 10-piece stride, smoothed into curves; the source keeps its nodes;
// one seed gives one scribble.
TEST(JitterPath, ScribbledCopyNearThePathInOneStep) {
  SetStringLanguage("fr");
  SDoc doc;
  NullView view;
  // A square of 20000.
  auto source = PolygonPath(Rect(0, 0, 20000, 20000));
  EPath* src = source.release();
  doc.AddElement(src, false);
  const auto kinds = src->m_kinds;
  const auto points = src->m_points;
  const int steps = doc.m_undoStep;
  std::srand(11);
  EPath* added = JitterPath(*src, doc);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(src->m_kinds, kinds);
  EXPECT_EQ(src->m_points, points);
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_EQ(Live(doc).size(), 2u);
  EXPECT_EQ(added->m_points.front(), points.front());
  EXPECT_EQ(added->m_points.back(), points.front());
  EXPECT_NE(std::count(added->m_kinds.begin(), added->m_kinds.end(), kNodeBezier), 0);
  // Pieces of 1000 units, up to ten of them a stride: a shift of at most
  // 5000 up and to the right, plus the fitter's 445.
  std::vector<CPoint> flat;
  added->FlattenAll(flat, nullptr, 1.0);
  ASSERT_GT(flat.size(), 10u);
  for (const CPoint& p : flat) {
    EXPECT_GE(p.x, -450);
    EXPECT_GE(p.y, -450);
    EXPECT_LE(p.x, 20000 + 5000 + 450);
    EXPECT_LE(p.y, 20000 + 5000 + 450);
  }
  // Walking round the square: the scribble reaches every side.
  CRect b;
  added->GetBounds(&b, 0);
  EXPECT_LT(std::min(b.left, b.right), 2000);
  EXPECT_GT(std::max(b.left, b.right), 18000);
  EXPECT_LT(std::min(b.top, b.bottom), 2000);
  EXPECT_GT(std::max(b.top, b.bottom), 18000);
  // The same seed, the same scribble.
  std::srand(11);
  std::unique_ptr<EPath> copy(static_cast<EPath*>(src->Clone()));
  SDoc other;
  EPath* again = JitterPath(*copy, other);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->m_kinds, added->m_kinds);
  EXPECT_EQ(again->m_points, added->m_points);
  doc.Undo(&view);
  ASSERT_EQ(Live(doc).size(), 1u);
  EXPECT_EQ(Live(doc)[0], src);

  // One point: the move and the same point again, unshifted.
  auto dot = std::make_unique<EPath>();
  dot->m_kinds = {kNodeMove};
  dot->m_points = {CPoint(300, 400)};
  dot->RecalcBounds(1);
  EPath* lone = JitterPath(*dot, doc);
  ASSERT_NE(lone, nullptr);
  EXPECT_EQ(lone->m_kinds, (std::vector<int>{kNodeMove, kNodeLine}));
  EXPECT_EQ(lone->m_points, (std::vector<CPoint>{CPoint(300, 400), CPoint(300, 400)}));
  // No point: nothing added.
  EPath empty;
  const std::size_t count = doc.m_elements.size();
  EXPECT_EQ(JitterPath(empty, doc), nullptr);
  EXPECT_EQ(doc.m_elements.size(), count);
  SetStringLanguage(CString());
}

// Refitting keeps short paths and turns a long trace into curves that end
// where it ended.
TEST(JitterPath, RefitKeepsShortPathsAndEndsLongOnesOnTheirLastPoint) {
  auto shortOne = OpenPolyline({{0, 0}, {100, 50}, {200, 0}, {300, 50}, {400, 0}, {500, 50}});
  const auto before = shortOne->m_points;
  RefitAsCurves(*shortOne);
  EXPECT_EQ(shortOne->m_points, before);
  Poly wave;
  for (int i = 0; i <= 60; ++i) wave.push_back(CPoint(i * 200, static_cast<int>(3000 * std::sin(i * 0.2))));
  auto longOne = OpenPolyline(wave);
  const double tolerance = BezierFitTolerance;
  RefitAsCurves(*longOne);
  EXPECT_EQ(BezierFitTolerance, tolerance);
  EXPECT_EQ(longOne->m_kinds.front(), kNodeMove);
  EXPECT_EQ(longOne->m_points.front(), wave.front());
  EXPECT_EQ(longOne->m_points.back(), wave.back());
  EXPECT_LT(longOne->m_kinds.size(), wave.size() / 2);
  EXPECT_NE(std::count(longOne->m_kinds.begin(), longOne->m_kinds.end(), kNodeBezier), 0);
}

// Path orientation: each selected closed path starts on a run heading left
// (a tie with the run heading right reverses the path), all in one undo step; open and unselected paths are left alone and
// nothing to change records nothing.
TEST(PathOrientationCommand, ClosedPathsStartHeadingLeftInOneStep) {
  SetStringLanguage("fr");
  SDoc doc;
  NullView view;
  auto a = OpenPolyline({{0, 0}, {1000, 0}, {1000, 500}, {0, 500}, {0, 0}});
  a->m_closed = 1;
  auto b = OpenPolyline({{5000, 0}, {6000, 0}, {6000, 500}, {5000, 500}, {5000, 0}});
  b->m_closed = 1;
  auto open = OpenPolyline({{0, 2000}, {1000, 2000}, {1000, 2500}});
  auto other = OpenPolyline({{0, 4000}, {1000, 4000}, {1000, 4500}, {0, 4500}, {0, 4000}});
  other->m_closed = 1;
  a->Select(1);
  b->Select(1);
  open->Select(1);
  EPath* pa = a.release();
  EPath* pb = b.release();
  EPath* po = open.release();
  EPath* pu = other.release();
  for (EPath* p : {pa, pb, po, pu}) doc.AddElement(p, false);
  doc.RecomputeSelectionKinds(doc.m_elements);
  const auto before = std::vector<std::vector<CPoint>>{pa->m_points, pb->m_points, po->m_points, pu->m_points};
  const int steps = doc.m_undoStep;
  EXPECT_EQ(OrientPathsForCutting(doc, &view), 2);
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_EQ(doc.GetUndoMenuText(), CString("Annuler l'orientation des chemins"));
  EXPECT_EQ(pa->m_points, (Poly{{200, 0}, {0, 0}, {0, 500}, {1000, 500}, {1000, 0}, {200, 0}}));
  EXPECT_EQ(pb->m_points, (Poly{{5200, 0}, {5000, 0}, {5000, 500}, {6000, 500}, {6000, 0}, {5200, 0}}));
  EXPECT_EQ(po->m_points, before[2]);
  EXPECT_EQ(pu->m_points, before[3]);
  doc.Undo(&view);
  auto live = Live(doc);
  ASSERT_EQ(live.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(static_cast<EPath*>(live[i])->m_points, before[i]) << i;
  // Only the open path selected: nothing to do, no step.
  for (SElem* e : live) e->Select(0);
  live[2]->Select(1);
  doc.RecomputeSelectionKinds(doc.m_elements);
  const int now = doc.m_undoStep;
  EXPECT_EQ(OrientPathsForCutting(doc, &view), 0);
  EXPECT_EQ(doc.m_undoStep, now);
  SetStringLanguage(CString());
}

}  // namespace path_commands_test
