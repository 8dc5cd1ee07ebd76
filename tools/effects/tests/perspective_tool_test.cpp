// The perspective extrusion tool: engagement on the selection, the
// vanishing and depth points and their handles, the faces against Clipper,
// Enter in one undo step and Escape.
#include <gtest/gtest.h>

#include <functional>

#include <polyclipping/clipper.hpp>

#include <cmath>

#include "document/doc.h"
#include "elements/display_settings.h"
#include "offset/booleans.h"
#include "path/path.h"
#include "path/path_contours.h"
#include "raster/picture.h"
#include "tools/effects/tool_perspective.h"
#include "view/tests/view_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace perspective_tool_test {

namespace {

namespace CL = ClipperLib;

struct FakePage : PerspectivePageLink {
  double x = -1, y = -1, depth = -1;
  void SetOffset(double a, double b) override {
    x = a;
    y = b;
  }
  void SetDepth(double f) override { depth = f; }
  COLORREF Colour() const override { return RGB(0, 120, 0); }
  // What the user typed and the page still holds back: sent when asked.
  std::function<bool()> typed;
  int asked = 0;
  bool TakeTypedValues() override {
    ++asked;
    return typed ? typed() : true;
  }
};

double Area(const CL::Paths& paths) {
  double a = 0;
  for (const auto& p : paths) a += CL::Area(p);
  return std::fabs(a);
}

// The union of the polygons, each taken whatever its direction.
CL::Paths Union(CL::Paths paths) {
  for (auto& p : paths)
    if (!CL::Orientation(p)) CL::ReversePath(p);
  CL::Clipper c;
  c.AddPaths(paths, CL::ptSubject, true);
  CL::Paths out;
  c.Execute(CL::ctUnion, out, CL::pftNonZero, CL::pftNonZero);
  return out;
}

class PerspectiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallOffsetEngine();
    view = std::make_unique<SView>(&doc, &host);
    SetMapping(*view, 100.0, -20000, -20000, 1000, 600);
    tool().pageProvider = [this]() -> PerspectivePageLink* { return &page; };
    g_displayUnit = 1;  // inches
  }
  void TearDown() override {
    SetCurrentTool(view.get(), nullptr, kToolSel, TRUE);
    tool().Disengage(view.get());
    tool().pageProvider = nullptr;
    g_displayUnit = 0;
  }
  static SToolPerspective& tool() { return PerspectiveTool(); }
  EPath* Add(EPath* p) {
    p->SetBrushColor(RGB(200, 0, 0), 0);
    p->Select(TRUE);
    doc.AddElement(p, false);
    doc.RecomputeSelectionKinds(doc.m_elements);
    return p;
  }
  void Engage() {
    before = doc.StoreToBytes();
    SetCurrentTool(view.get(), nullptr, kToolPerspective, TRUE);
    tool().Engage(view.get(), nullptr);
  }
  CPoint Dev(int x, int y) const { return view->DocToDev(x, y); }

  SDoc doc;
  RecordingHost host;
  std::unique_ptr<SView> view;
  FakePage page;
  std::vector<std::uint8_t> before;
};

TEST_F(PerspectiveTest, EngagingPlacesTheVanishingAndDepthPoints) {
  Add(MakePolyline({CPoint(0, 0), CPoint(20000, 0), CPoint(20000, 10000), CPoint(0, 10000), CPoint(0, 0)}, true));
  Engage();
  ASSERT_TRUE(tool().Engaged());
  EXPECT_EQ(tool().Centre(), CPoint(10000, 5000));
  EXPECT_EQ(tool().m_vanish, CPoint(30000, 10000));
  EXPECT_EQ(tool().m_depthPoint, CPoint(20000, 7500));
  EXPECT_EQ(tool().m_color, RGB(0, 120, 0));  // the page's colour
  EXPECT_NEAR(page.x, 2.0, 1e-9);
  EXPECT_NEAR(page.y, 0.5, 1e-9);

  tool().SetVanishingOffset(1.0, 1.0);
  EXPECT_EQ(tool().m_vanish, CPoint(20000, 15000));
  tool().SetDepth(0.25);
  EXPECT_EQ(tool().m_depthPoint, CPoint(12500, 7500));
  EXPECT_EQ(doc.StoreToBytes(), before);
}

// Enter first takes what the page still holds back, so the extrusion made
// is the one the page shows; a page that refuses what was typed stops it
// and the tool stays engaged.
TEST_F(PerspectiveTest, EnterTakesThePagesTypedValuesFirst) {
  Add(MakePolyline({CPoint(0, 0), CPoint(20000, 0), CPoint(20000, 10000), CPoint(0, 10000), CPoint(0, 0)}, true));
  Engage();
  ASSERT_TRUE(tool().Engaged());
  const int steps = doc.m_undoStep;
  page.typed = [] { return false; };
  view->OnKeyDown(VK_RETURN, 1, 0);
  EXPECT_EQ(page.asked, 1);
  EXPECT_TRUE(tool().Engaged());
  EXPECT_EQ(doc.m_undoStep, steps);
  EXPECT_EQ(doc.StoreToBytes(), before);

  page.typed = [] {
    // Two inches left of the centre, a depth of 0.3, typed a moment ago.
    tool().SetVanishingOffset(-2.0, 0.0);
    tool().SetDepth(0.3);
    return true;
  };
  view->OnKeyDown(VK_RETURN, 1, 0);
  EXPECT_EQ(page.asked, 2);
  EXPECT_FALSE(tool().Engaged());
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  ASSERT_EQ(doc.m_elements.size(), 2u);
  CRect b;
  doc.m_elements.front()->GetBounds(&b, FALSE);
  b.NormalizeRect();
  // The back lies 0.3 of the way to (-10000, 5000): its left edge at
  // x = -3000.
  EXPECT_NEAR(b.left, -3000, 2);
  EXPECT_NEAR(b.right, 20000, 2);
  EXPECT_NEAR(b.top, 0, 2);
  EXPECT_NEAR(b.bottom, 10000, 2);
}

TEST_F(PerspectiveTest, TheDepthPointStaysBetweenTheCentreAndTheVanishingPoint) {
  Add(MakeSquare(0, 0, 10000));  // C = (5000, 5000)
  Engage();
  struct Case {
    CPoint v, dragged, expected;
    double factor;
  };
  const Case cases[] = {
      {{25000, 5000}, {40000, 9000}, {25000, 5000}, 1.0},    // past V: on V
      {{25000, 5000}, {-3000, 1000}, {5000, 5000}, 0.0},     // behind C: on C
      {{25000, 5000}, {10000, 7000}, {10000, 5000}, 0.25},   // horizontal: y held
      {{5000, 25000}, {9000, 15000}, {5000, 15000}, 0.5},    // vertical: x held
      {{5000, 25000}, {0, 40000}, {5000, 25000}, 1.0},
      {{25000, 25000}, {15000, 15000}, {15000, 15000}, 0.5},  // on the diagonal
      // Slopes where working the held end back through the slope falls one
      // unit short: past V it is V itself, behind C it is C.
      {{20000, 12977}, {35000, 21000}, {20000, 12977}, 1.0},
      {{20000, 21950}, {35000, 39000}, {20000, 21950}, 1.0},
      {{20000, 7992}, {-10000, 2000}, {5000, 5000}, 0.0},
  };
  for (const Case& c : cases) {
    tool().m_vanish = c.v;
    tool().SetDepth(0.5);
    const CPoint h = Dev(tool().m_depthPoint.x, tool().m_depthPoint.y);
    view->OnLButtonDown(MK_LBUTTON, h.x, h.y);
    ASSERT_EQ(tool().m_drag, 2);
    const CPoint to = Dev(c.dragged.x, c.dragged.y);
    view->OnMouseMove(MK_LBUTTON, to.x, to.y);
    view->OnLButtonUp(0, to.x, to.y);
    EXPECT_EQ(tool().m_depthPoint, c.expected) << c.dragged.x << "," << c.dragged.y;
    EXPECT_NEAR(tool().m_depth, c.factor, 1e-3);
    EXPECT_NEAR(page.depth, c.factor, 1e-3);
  }
  // The vanishing point on the centre: a depth drag keeps the factor.
  tool().m_vanish = CPoint(5000, 5000);
  tool().SetDepth(0.4);
  const CPoint h = Dev(5000, 5000);
  view->OnLButtonDown(MK_LBUTTON, h.x, h.y);
  EXPECT_EQ(tool().m_drag, 2);  // both squares hold it: the depth handle wins
  view->OnMouseMove(MK_LBUTTON, h.x + 50, h.y);
  view->OnLButtonUp(0, h.x + 50, h.y);
  EXPECT_EQ(tool().m_depthPoint, CPoint(5000, 5000));
  EXPECT_DOUBLE_EQ(tool().m_depth, 0.4);
}

TEST_F(PerspectiveTest, DraggingTheVanishingHandleMovesItAndReportsTheOffset) {
  Add(MakeSquare(0, 0, 10000));
  Engage();
  const CPoint h = Dev(tool().m_vanish.x, tool().m_vanish.y);
  view->OnLButtonDown(MK_LBUTTON, h.x, h.y);
  ASSERT_EQ(tool().m_drag, 1);
  EXPECT_EQ(tool().m_facesShown, 0);
  const CPoint to = Dev(35000, 5000);
  view->OnMouseMove(MK_LBUTTON, to.x, to.y);
  view->OnLButtonUp(0, to.x, to.y);
  EXPECT_EQ(tool().m_vanish, CPoint(35000, 5000));
  EXPECT_EQ(tool().m_depthPoint, CPoint(20000, 5000));
  EXPECT_EQ(tool().m_facesShown, 1);
  EXPECT_NEAR(page.x, 3.0, 1e-9);
  EXPECT_NEAR(page.y, 0.0, 1e-9);
}

// The silhouette of an L and a square: the union of the front, the back and
// every side quad, as Clipper unites them.
TEST_F(PerspectiveTest, EnterAddsTheSilhouetteBehindTheSelectionInOneStep) {
  EPath* behind = MakeSquare(-30000, -30000, 1000);
  doc.AddElement(behind, false);
  const std::vector<CPoint> l = {CPoint(0, 0),         CPoint(12000, 0),     CPoint(12000, 4000),
                                 CPoint(4000, 4000),   CPoint(4000, 10000),  CPoint(0, 10000), CPoint(0, 0)};
  EPath* shape = Add(MakePolyline(l, true));
  Engage();
  const CPoint v = tool().m_vanish;
  const double c = tool().m_depth;
  CL::Paths pieces;
  CL::Path front, back;
  for (size_t i = 0; i + 1 < l.size(); ++i) {
    auto far = [&](CPoint p) {
      return CL::IntPoint(static_cast<CL::cInt>(std::llround(p.x + (v.x - p.x) * c)),
                          static_cast<CL::cInt>(std::llround(p.y + (v.y - p.y) * c)));
    };
    front.push_back({l[i].x, l[i].y});
    back.push_back(far(l[i]));
    pieces.push_back({{l[i].x, l[i].y}, {l[i + 1].x, l[i + 1].y}, far(l[i + 1]), far(l[i])});
  }
  pieces.push_back(front);
  pieces.push_back(back);
  const double expected = Area(Union(pieces));

  const int steps = doc.m_undoStep;
  view->OnKeyDown(VK_RETURN, 1, 0);
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  EXPECT_FALSE(tool().Engaged());
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  CL::Paths made;
  std::vector<SElem*> added;
  for (SElem* e : doc.m_elements)
    if (e != shape && e != behind) added.push_back(e);
  ASSERT_FALSE(added.empty());
  for (SElem* e : added) {
    ASSERT_TRUE(e->IsPath());
    EXPECT_TRUE(e->IsSelected());
    EXPECT_EQ(e->GetBrushColor(), RGB(0, 120, 0));
    for (const auto& contour : pathops::FlattenContours(*static_cast<EPath*>(e), 1.0)) {
      CL::Path p;
      for (const CPoint& q : contour) p.push_back({q.x, q.y});
      made.push_back(p);
    }
  }
  EXPECT_NEAR(Area(Union(made)), expected, expected * 0.005);
  // Just behind the first selected element, in front of what was behind.
  EXPECT_EQ(doc.m_elements.front(), behind);
  EXPECT_EQ(doc.m_elements.back(), shape);
  EXPECT_FALSE(shape->IsSelected());
  const auto after = doc.StoreToBytes();
  doc.Undo(view.get());
  EXPECT_EQ(doc.StoreToBytes(), before);
  EXPECT_TRUE(doc.m_elements.back()->IsSelected());  // the source selected again
  doc.Redo(view.get());
  EXPECT_EQ(doc.StoreToBytes(), after);
}

TEST_F(PerspectiveTest, BlockModeMovesTheBackAlmostParallel) {
  Add(MakeSquare(0, 0, 10000));  // C = (5000, 5000), V = (20000, 10000)
  Engage();
  tool().SetBlockMode(1);
  EXPECT_EQ(tool().EffectiveVanishingPoint(), CPoint(20 * 15000 + 5000, 20 * 5000 + 5000));
  EXPECT_DOUBLE_EQ(tool().EffectiveDepth(), 0.025);
  // The corner (0, 0) moves by half of (15000, 5000) and 1/40 towards C.
  const CPoint ve = tool().EffectiveVanishingPoint();
  EXPECT_NEAR(0 + (ve.x - 0) * 0.025, 7500 + 5000 * 0.025, 1e-6);
  EXPECT_NEAR(0 + (ve.y - 0) * 0.025, 2500 + 5000 * 0.025, 1e-6);
  EXPECT_FALSE(tool().Faces().empty());
}

TEST_F(PerspectiveTest, EscapeAndAnEmptySelectionChangeNothing) {
  Add(MakeSquare(0, 0, 10000));
  Engage();
  view->OnKeyDown(VK_ESCAPE, 1, 0);
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  EXPECT_FALSE(tool().Engaged());
  EXPECT_EQ(doc.StoreToBytes(), before);
  doc.ClearSelection();
  doc.RecomputeSelectionKinds(doc.m_elements);
  Engage();
  EXPECT_FALSE(tool().Engaged());
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
}

TEST_F(PerspectiveTest, ARingWithAVisibleOpeningGivesOneGroup) {
  // A ring: the far opening of its hole shows through.
  EPath* ring = MakeSquare(0, 0, 20000);
  const std::vector<CPoint> hole = {CPoint(5000, 5000), CPoint(5000, 15000), CPoint(15000, 15000),
                                    CPoint(15000, 5000), CPoint(5000, 5000)};
  for (size_t i = 0; i < hole.size(); ++i) {
    ring->m_points.push_back(hole[i]);
    ring->m_kinds.push_back(i == 0 ? kNodeMove : kNodeLine);
  }
  ring->RecalcBounds(1);
  Add(ring);
  Engage();
  tool().SetDepth(0.2);
  int openings = 0;
  for (const DoubleChemin& f : tool().Faces()) openings += f.extrusionFlag == 0;
  EXPECT_EQ(openings, 1);
  const int steps = doc.m_undoStep;
  view->OnKeyDown(VK_RETURN, 1, 0);
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  ASSERT_EQ(doc.m_elements.size(), 2u);
  SElem* group = doc.m_elements.front();
  ASSERT_TRUE(group->IsPicture());
  EXPECT_TRUE(static_cast<EPicture*>(group)->IsCompound());
  EXPECT_TRUE(group->IsSelected());
}

}  // namespace

}  // namespace perspective_tool_test
