// The cut order of the selection (innermost outlines first, nested outlines
// in alternate directions) and the cut contours at a router bit's radius.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "elements/shapes/circle.h"
#include "offset/path_commands.h"
#include "offset/tests/trap_support.h"
#include "platform/strings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace cut_order_test {

using trapping_test::NullView;

namespace {

// A closed square path with its lower-left corner at (x, y), clockwise or
// counter-clockwise.
EPath* Square(int x, int y, int side, bool clockwise) {
  auto* p = new EPath;
  p->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
  if (clockwise)
    p->m_points = {{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}, {x, y}};
  else
    p->m_points = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
  p->m_closed = 1;
  p->RecalcBounds(1);
  return p;
}

CRect Bounds(SElem* e) {
  CRect r;
  e->GetBounds(&r, FALSE);
  r.NormalizeRect();
  return r;
}

std::vector<SElem*> Live(SDoc& doc) {
  std::vector<SElem*> out;
  for (SElem* e : doc.m_elements)
    if (!e->m_erased) out.push_back(e);
  return out;
}

class CutOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallCutOrderServices();
    SetStringLanguage("en");
  }
  void TearDown() override { SetStringLanguage(CString()); }
  static void AddTo(SDoc& d, SElem* e, bool selected) {
    e->Select(selected ? TRUE : FALSE);
    d.AddElement(e, false);
  }
  void Add(SElem* e, bool selected) { AddTo(doc, e, selected); }
  SDoc doc;
  NullView view;
};

// Nested outlines come out innermost first, each turning the way its depth
// asks (clockwise at even depth), whatever way they were drawn; an element
// left out of the selection follows them, and one Undo gives everything back.
TEST_F(CutOrder, NestedOutlinesComeInnermostFirstInAlternateDirections) {
  struct Case {
    std::string name;
    std::vector<SElem*> shapes;  // selected, outermost first
    std::vector<int> widths;     // of the ordered paths
  };
  const Case cases[] = {
      {"three nested squares drawn clockwise",
       {Square(0, 0, 30000, true), Square(5000, 5000, 20000, true), Square(10000, 10000, 10000, true)},
       {10000, 20000, 30000}},
      {"three nested squares drawn the other way",
       {Square(0, 0, 30000, false), Square(5000, 5000, 20000, false), Square(10000, 10000, 10000, false)},
       {10000, 20000, 30000}},
      {"an O and its counter as circles",
       {new ECircle(0, 0, 20000, 20000), new ECircle(5000, 5000, 15000, 15000)},
       {10000, 20000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SDoc doc;
    std::vector<CRect> before;
    for (SElem* e : c.shapes) {
      AddTo(doc, e, true);
      before.push_back(Bounds(e));
    }
    EPath* aside = Square(60000, 0, 5000, false);
    AddTo(doc, aside, false);
    doc.RecomputeSelectionKinds(doc.m_elements);
    const int steps = doc.m_undoStep;

    doc.SortForColorCut(&view, 0, 0, 1);

    EXPECT_EQ(doc.m_undoStep, steps + 1);
    EXPECT_EQ(doc.GetUndoMenuText(), CString("&Undo   Erase\tCtrl+Z"));
    const std::vector<SElem*> live = Live(doc);
    ASSERT_EQ(live.size(), c.widths.size() + 1);
    for (std::size_t i = 0; i < c.widths.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_TRUE(live[i]->IsPath());
      EXPECT_TRUE(live[i]->IsSelected());
      EXPECT_EQ(Bounds(live[i]).Width(), c.widths[i]);
      // Depth counts down from the innermost: the outermost (depth 0) and
      // every second one inside it turn clockwise.
      const int depth = static_cast<int>(c.widths.size() - 1 - i);
      auto* p = static_cast<EPath*>(live[i]);
      EXPECT_EQ(p->IsClockwise(), depth % 2 == 0 ? 1 : 0);
      EXPECT_EQ(p->m_orientation, depth % 2 == 0 ? 1 : 0);
    }
    EXPECT_EQ(live.back(), aside);
    EXPECT_FALSE(aside->IsSelected());
    // The first live element in the list is the one the cutter starts on.
    EXPECT_EQ(std::find(doc.m_elements.begin(), doc.m_elements.end(), live.front()), doc.m_elements.begin());

    doc.Undo(&view);
    const std::vector<SElem*> back = Live(doc);
    ASSERT_EQ(back.size(), c.shapes.size() + 1);
    std::vector<CRect> after;
    for (SElem* e : c.shapes) {
      EXPECT_FALSE(e->m_erased);
      after.push_back(Bounds(e));
    }
    EXPECT_EQ(after, before);
    for (SElem* e : c.shapes) {
      if (e->IsPath()) {
        EXPECT_EQ(static_cast<EPath*>(e)->m_orientation, c.name.find("other way") == std::string::npos ? 1 : 0);
      }
    }
  }
}

// Outlines at the same depth are cut from left to right.
TEST_F(CutOrder, OutlinesOfTheSameDepthGoFromLeftToRight) {
  EPath* right = Square(40000, 0, 5000, true);
  EPath* left = Square(0, 0, 5000, false);
  EPath* middle = Square(20000, 3000, 5000, true);
  EPath* hole = Square(41000, 1000, 2000, true);
  for (EPath* p : {right, hole, left, middle}) Add(p, true);
  doc.RecomputeSelectionKinds(doc.m_elements);
  const std::vector<CRect> boxes = {Bounds(hole), Bounds(left), Bounds(middle), Bounds(right)};
  doc.SortForColorCut(&view, 0, 0, 1);
  // The outlines cut come in that order (each the path it was drawn as,
  // turned as its depth asks); the ones drawn stay erased in their places.
  const std::vector<SElem*> live = Live(doc);
  ASSERT_EQ(live.size(), 4u);
  for (std::size_t i = 0; i < live.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(live[i]->IsPath());
    EXPECT_EQ(Bounds(live[i]), boxes[i]);
    EXPECT_EQ(static_cast<EPath*>(live[i])->IsClockwise(), i == 0 ? 0 : 1);
  }
  for (EPath* p : {right, hole, left, middle}) EXPECT_TRUE(p->m_erased);
  // Undo gives the drawing back in the order it was drawn.
  doc.Undo(&view);
  EXPECT_EQ(Live(doc), (std::vector<SElem*>{right, hole, left, middle}));
}

// The cut contours: the outer edge of a ring widens and its hole narrows by
// the distance; the outlines drawn stay in the list erased, and Undo gives
// them back.
TEST_F(CutOrder, ContoursWidenOuterEdgesAndNarrowHoles) {
  EPath* outer = Square(0, 0, 10000, false);
  EPath* hole = Square(2000, 2000, 6000, false);
  EPath* line = new EPath;
  line->m_kinds = {kNodeMove, kNodeLine};
  line->m_points = {{20000, 0}, {25000, 0}};
  line->RecalcBounds(1);
  Add(outer, false);
  Add(hole, false);
  Add(line, false);
  const int steps = doc.m_undoStep;

  doc.SortForColorCut(&view, 1, 500, 0);

  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_TRUE(outer->m_erased);
  EXPECT_TRUE(hole->m_erased);
  EXPECT_FALSE(line->m_erased);
  std::vector<int> widths;
  for (SElem* e : Live(doc)) {
    EXPECT_TRUE(e->IsSelected());
    if (e != line) widths.push_back(Bounds(e).Width());
  }
  std::sort(widths.begin(), widths.end());
  ASSERT_EQ(widths.size(), 2u);
  EXPECT_NEAR(widths[0], 5000, 2);
  EXPECT_NEAR(widths[1], 11000, 2);

  doc.Undo(&view);
  EXPECT_EQ(Live(doc), (std::vector<SElem*>{outer, hole, line}));
  EXPECT_EQ(Bounds(outer).Width(), 10000);
  EXPECT_EQ(Bounds(hole).Width(), 6000);
}

}  // namespace

}  // namespace cut_order_test
