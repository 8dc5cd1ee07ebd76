// The shadow tool: the live shadow of the selection, its moves (keys, drag,
// page setters), the three kinds of insertion measured against Clipper, and
// the one undo step of Enter.
#include <gtest/gtest.h>

#include <functional>

#include <polyclipping/clipper.hpp>

#include <cmath>

#include "document/doc.h"
#include "elements/display_settings.h"
#include "offset/booleans.h"
#include "path/path.h"
#include "path/path_contours.h"
#include "tools/effects/tool_shadow.h"
#include "view/tests/view_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace shadow_tool_test {

namespace {

namespace CL = ClipperLib;

// Records what the tool writes into its page.
struct FakePage : ShadowPageLink {
  COLORREF colour = 1;
  int kind = -1, angle = -1, orientation = -1, writes = 0;
  double x = -1, y = -1, distance = -1;
  void SetShadowColor(COLORREF c) override { colour = c; }
  void SetKindIndex(int i) override { kind = i; }
  void SetOffsetX(double v) override { x = v; }
  void SetOffsetY(double v) override { y = v; }
  void SetDistance(double v) override { distance = v; }
  void SetDialAngle(int d) override { angle = d; }
  void SetOrientation(int f) override { orientation = f; }
  void WriteControls() override { ++writes; }
  // What the user typed and the page still holds back: sent when asked.
  std::function<bool()> typed;
  int asked = 0;
  bool TakeTypedValues() override {
    ++asked;
    return typed ? typed() : true;
  }
};

CL::Paths Polygons(const std::vector<EPath*>& paths) {
  CL::Paths out;
  for (EPath* p : paths)
    for (const auto& contour : pathops::FlattenContours(*p, 1.0)) {
      CL::Path poly;
      for (const CPoint& q : contour) poly.push_back({q.x, q.y});
      out.push_back(poly);
    }
  return out;
}

double Area(const CL::Paths& paths) {
  double a = 0;
  for (const auto& p : paths) a += CL::Area(p);
  return std::fabs(a);
}

CL::Paths Combine(const CL::Paths& subject, const CL::Paths& clip, CL::ClipType type,
                  CL::PolyFillType fill = CL::pftNonZero) {
  CL::Clipper c;
  c.AddPaths(subject, CL::ptSubject, true);
  if (!clip.empty()) c.AddPaths(clip, CL::ptClip, true);
  CL::Paths out;
  c.Execute(type, out, fill, fill);
  return out;
}

CL::Paths Square(int x, int y, int side) {
  return {{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}};
}

class ShadowToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallOffsetEngine();
    view = std::make_unique<SView>(&doc, &host);
    SetMapping(*view, 100.0, -10000, -10000, 1000, 500);
    tool().m_dx = tool().m_dy = 5000;
    tool().m_color = RGB(90, 90, 90);
    tool().m_orientation = 0;
    tool().m_kind = SToolShadow::kDrop;
    tool().pageProvider = [this]() -> ShadowPageLink* { return &page; };
    g_displayUnit = 1;  // inches
    g_shiftDown = false;
  }
  void TearDown() override {
    SetCurrentTool(view.get(), nullptr, kToolSel, TRUE);
    tool().Clear();
    tool().pageProvider = nullptr;
    g_displayUnit = 0;
    g_shiftDown = false;
  }
  static SToolShadow& tool() { return ShadowTool(); }
  EPath* AddSelected(EPath* p, int orientation = 1) {
    p->m_orientation = orientation;
    p->SetBrushColor(RGB(200, 0, 0), 0);
    p->Select(TRUE);
    doc.AddElement(p, false);
    doc.RecomputeSelectionKinds(doc.m_elements);
    return p;
  }
  void Start() {
    before = doc.StoreToBytes();
    SetCurrentTool(view.get(), nullptr, kToolShadow, TRUE);
    tool().BuildShadow(view.get(), nullptr, 1);
  }
  std::vector<EPath*> Shadow() const {
    return std::vector<EPath*>(tool().m_shadow.begin(), tool().m_shadow.end());
  }
  void Key(UINT key) { view->OnKeyDown(key, 1, 0); }
  // The live paths the apply added (everything but the sources).
  std::vector<EPath*> Added(bool whiteFilled) const {
    std::vector<EPath*> out;
    for (SElem* e : doc.m_elements)
      if (!e->m_erased && e->IsPath() && e->IsSelected() &&
          (e->GetBrushColor() == RGB(255, 255, 255)) == whiteFilled)
        out.push_back(static_cast<EPath*>(e));
    return out;
  }

  SDoc doc;
  RecordingHost host;
  std::unique_ptr<SView> view;
  FakePage page;
  std::vector<std::uint8_t> before;
};

// Enter first takes what the page still holds back, so the shadow inserted
// is the one the page shows; a page that refuses what was typed (no number)
// stops the insertion and the shadow stays to be mended.
TEST_F(ShadowToolTest, EnterTakesThePagesTypedValuesFirst) {
  AddSelected(MakeSquare(0, 0, 10000));
  tool().m_kind = SToolShadow::kPlain;
  Start();
  ASSERT_EQ(tool().m_shadow.size(), 1u);
  const int steps = doc.m_undoStep;
  page.typed = [] { return false; };
  Key(VK_RETURN);
  EXPECT_EQ(page.asked, 1);
  EXPECT_EQ(doc.m_undoStep, steps);
  EXPECT_EQ(doc.StoreToBytes(), before);
  EXPECT_EQ(GetCurrentToolId(), kToolShadow);
  ASSERT_EQ(tool().m_shadow.size(), 1u);
  EXPECT_EQ(tool().m_area, CRect(5000, 5000, 15000, 15000));

  page.typed = [] {
    tool().SetOffset(1.0, 0.0);  // one inch right, typed a moment ago
    return true;
  };
  Key(VK_RETURN);
  EXPECT_EQ(page.asked, 2);
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  ASSERT_EQ(doc.m_elements.size(), 2u);
  CRect b;
  doc.m_elements.front()->GetBounds(&b, FALSE);
  b.NormalizeRect();
  EXPECT_EQ(b, CRect(10000, 0, 20000, 10000));
}

TEST_F(ShadowToolTest, ASquareGivesItsShadowBehindItAndEnterInsertsItInOneStep) {
  EPath* square = AddSelected(MakeSquare(0, 0, 10000));
  tool().m_kind = SToolShadow::kPlain;
  Start();
  ASSERT_EQ(tool().m_shadow.size(), 1u);
  EXPECT_EQ(tool().m_view, view.get());
  EXPECT_EQ(tool().m_insertAt, square);
  EXPECT_EQ(tool().m_area, CRect(5000, 5000, 15000, 15000));
  EXPECT_EQ(tool().m_sourceArea, CRect(0, 0, 10000, 10000));
  EXPECT_EQ(Shadow()[0]->GetBrushColor(), RGB(90, 90, 90));
  // The page shows 0.5 in, 0.5 in, a distance of 0.707 in at 45 degrees.
  EXPECT_NEAR(page.x, 0.5, 1e-9);
  EXPECT_NEAR(page.distance, std::sqrt(0.5), 1e-4);
  EXPECT_EQ(page.angle, 45);
  EXPECT_EQ(doc.StoreToBytes(), before);  // only a preview so far

  const int steps = doc.m_undoStep;
  Key(VK_RETURN);
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  EXPECT_TRUE(tool().m_shadow.empty());
  ASSERT_EQ(doc.m_elements.size(), 2u);
  SElem* shadow = doc.m_elements.front();  // behind the square
  EXPECT_EQ(doc.m_elements.back(), square);
  CRect b;
  shadow->GetBounds(&b, FALSE);
  b.NormalizeRect();
  EXPECT_EQ(b, CRect(5000, 5000, 15000, 15000));
  EXPECT_TRUE(shadow->IsSelected());
  EXPECT_FALSE(square->IsSelected());
  EXPECT_EQ(shadow->GetBrushColor(), RGB(90, 90, 90));
  const auto after = doc.StoreToBytes();

  doc.Undo(view.get());
  EXPECT_EQ(doc.StoreToBytes(), before);
  EXPECT_TRUE(doc.m_elements.back()->IsSelected());  // the source selected again
  doc.Redo(view.get());
  EXPECT_EQ(doc.StoreToBytes(), after);
}

TEST_F(ShadowToolTest, EscapeAndAToolSwitchLeaveTheDrawingAsItWas) {
  AddSelected(MakeSquare(0, 0, 10000));
  for (int way = 0; way < 2; ++way) {
    Start();
    const int steps = doc.m_undoStep;
    if (way == 0) Key(VK_ESCAPE);
    else SetCurrentTool(view.get(), nullptr, kToolSel, TRUE);
    EXPECT_EQ(GetCurrentToolId(), kToolSel) << way;
    EXPECT_EQ(tool().m_view, nullptr) << way;
    EXPECT_TRUE(tool().m_shadow.empty()) << way;
    EXPECT_EQ(doc.m_undoStep, steps) << way;
    EXPECT_EQ(doc.StoreToBytes(), before) << way;
  }
}

// Square and ring ("O") shadows of each kind: the area the inserted pieces
// cover against Clipper's own figure.
TEST_F(ShadowToolTest, InsertedAreasMatchClipperForEachKind) {
  struct Case {
    bool ring;
    int kind;
  };
  const Case cases[] = {{false, 0}, {false, 1}, {false, 2}, {true, 0}, {true, 1}, {true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ring " << c.ring << " kind " << c.kind);
    TearDown();
    for (SElem* e : doc.m_elements) delete e;
    doc.m_elements.clear();
    SetUp();
    AddSelected(MakeSquare(0, 0, 20000), 1);
    CL::Paths source = Square(0, 0, 20000);
    if (c.ring) {
      tool().m_orientation = 1;  // the inner path, opposite, is a hole
      AddSelected(MakeSquare(5000, 5000, 10000), 0);
      source = Combine(source, Square(5000, 5000, 10000), CL::ctDifference);
    }
    tool().m_kind = c.kind;
    Start();
    ASSERT_FALSE(tool().m_shadow.empty());
    if (c.ring) {
      EXPECT_EQ(tool().m_shadowHoles.size(), 1u);
    }
    Key(VK_RETURN);
    CL::Paths moved;
    for (auto poly : source) {
      for (auto& q : poly) {
        q.X += 5000;
        q.Y += 5000;
      }
      moved.push_back(poly);
    }
    double expected = 0;
    if (c.kind == 0) expected = Area(moved);
    else if (c.kind == 1) expected = Area(Combine(moved, source, CL::ctDifference));
    else expected = Area(Combine(moved, source, CL::ctUnion));
    // What shows: the shadow-coloured pieces less the white holes drawn
    // over them (type 1 fills its holes in the shadow colour).
    const CL::Paths filled = Combine(Polygons(Added(false)), {}, CL::ctUnion, CL::pftEvenOdd);
    const CL::Paths shown = Combine(filled, Polygons(Added(true)), CL::ctDifference);
    if (c.kind == 1) {
      EXPECT_TRUE(Added(true).empty());
    }
    EXPECT_NEAR(Area(shown), expected, expected * 0.005);
  }
}

TEST_F(ShadowToolTest, ArrowKeysNudgeByAThousandOrFiveWithShift) {
  AddSelected(MakeSquare(0, 0, 10000));
  Start();
  Key(VK_RIGHT);
  EXPECT_EQ(tool().m_area, CRect(6000, 5000, 16000, 15000));
  EXPECT_EQ(tool().m_dx, 6000);
  EXPECT_NEAR(page.x, 0.6, 1e-9);
  g_shiftDown = true;  // the view sets it from the key event itself
  Key(VK_DOWN);
  EXPECT_EQ(tool().m_area, CRect(6000, 0, 16000, 10000));
  EXPECT_EQ(tool().m_dy, 0);
  EXPECT_EQ(page.angle, 0);
  EXPECT_NEAR(page.distance, 0.6, 1e-9);
}

TEST_F(ShadowToolTest, PageSettersPlaceTheShadow) {
  AddSelected(MakeSquare(0, 0, 10000));
  Start();
  tool().SetOffset(1.0, -0.25);
  EXPECT_EQ(tool().m_area, CRect(10000, -2500, 20000, 7500));
  // Straight up at the same distance.
  const double r = std::hypot(10000.0, 2500.0);
  tool().SetAngle(90);
  EXPECT_EQ(tool().m_dx, 0);
  EXPECT_EQ(tool().m_dy, static_cast<int>(std::trunc(r)));
  tool().SetDistance(2.0);
  EXPECT_EQ(tool().m_dx, 0);
  EXPECT_EQ(tool().m_dy, 20000);
  EXPECT_EQ(tool().m_area, CRect(0, 20000, 10000, 30000));
  tool().SetDistance(0.00001);  // under one unit: on the sources
  EXPECT_EQ(tool().m_dx, 0);
  EXPECT_EQ(tool().m_dy, 0);
  EXPECT_EQ(tool().m_area, CRect(0, 0, 10000, 10000));
  tool().SetShadowColor(RGB(0, 0, 255));
  EXPECT_EQ(Shadow()[0]->GetBrushColor(), RGB(0, 0, 255));
  EXPECT_EQ(Shadow()[0]->GetPenColor(), RGB(0, 0, 255));
  const int kinds[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}};
  for (const auto& k : kinds) {
    tool().SetShadowKind(k[0]);
    EXPECT_EQ(tool().m_kind, k[1]) << k[0];
  }
}

TEST_F(ShadowToolTest, TheOrientationOptionMakesTheInnerPathAHole) {
  AddSelected(MakeSquare(0, 0, 20000), 1);
  AddSelected(MakeSquare(5000, 5000, 10000), 0);
  Start();
  EXPECT_EQ(tool().m_shadowHoles.size(), 0u);  // two filled shadows
  tool().SetOrientationOption(1);
  EXPECT_EQ(tool().m_shadowHoles.size(), 1u);
  EXPECT_EQ(page.orientation, 1);
}

TEST_F(ShadowToolTest, DragMovesTheShadowAndShiftKeepsOneAxis) {
  AddSelected(MakeSquare(0, 0, 10000));
  Start();
  // The shadow's centre (10000, 10000) is at pixel (200, 300) at this scale.
  const CPoint c = view->DocToDev(10000, 10000);
  view->OnLButtonDown(MK_LBUTTON, c.x, c.y);
  EXPECT_EQ(tool().m_dragging, 1);
  view->OnMouseMove(MK_LBUTTON | MK_SHIFT, c.x + 30, c.y + 10);  // mostly right: y held
  view->OnLButtonUp(MK_SHIFT, c.x + 30, c.y + 10);
  EXPECT_EQ(tool().m_area, CRect(8000, 5000, 18000, 15000));
  EXPECT_EQ(tool().m_dx, 8000);
  EXPECT_EQ(tool().m_dy, 5000);
  view->OnLButtonDown(MK_LBUTTON, c.x + 30, c.y);
  view->OnMouseMove(MK_LBUTTON | MK_SHIFT, c.x + 25, c.y - 20);  // mostly up: x held
  view->OnLButtonUp(MK_SHIFT, c.x + 25, c.y - 20);
  EXPECT_EQ(tool().m_area, CRect(8000, 7000, 18000, 17000));
  // A press off the shadow does not drag.
  view->OnLButtonDown(MK_LBUTTON, 900, 20);
  EXPECT_EQ(tool().m_dragging, 0);
  view->OnLButtonUp(0, 900, 20);
}

TEST_F(ShadowToolTest, NothingToShadowLeavesTheToolIdle) {
  EPath* open = MakePolyline({CPoint(0, 0), CPoint(10000, 0)});
  open->Select(TRUE);
  doc.AddElement(open, false);
  doc.RecomputeSelectionKinds(doc.m_elements);
  Start();
  EXPECT_EQ(tool().m_view, nullptr);
  const int steps = doc.m_undoStep;
  Key(VK_RETURN);
  Key(VK_RIGHT);
  EXPECT_EQ(doc.m_undoStep, steps);
  EXPECT_EQ(doc.StoreToBytes(), before);
}

// A selection of zero height (a horizontal closed sliver) builds and applies
// without trouble.
TEST_F(ShadowToolTest, AZeroHeightSelectionIsHarmless) {
  AddSelected(MakePolyline({CPoint(0, 0), CPoint(10000, 0), CPoint(0, 0)}, true));
  Start();
  tool().SetDistance(1.0);
  tool().SetAngle(30);
  Key(VK_RETURN);
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
}

}  // namespace

}  // namespace shadow_tool_test
