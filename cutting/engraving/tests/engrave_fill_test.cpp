// The engraving fill: crossing gaps, the hatch of a square inside and
// outside, sweeps and the links they may take, and the fill styles at the
// tool's offset.
#include "cutting/engraving/engrave_fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "document/doc.h"
#include "offset/booleans.h"
#include "path/path.h"

namespace cutting {
namespace {

// The path has five points for four sides, since the last one repeats the first, and m_closed is
// set as well. The points are written straight into the members, so RecalcBounds has to come after
// them. The pointer returned is bare: each caller hands it on at once, to a document or to a
// unique_ptr.
EPath* Square(int x, int y, int s) {
  auto* p = new EPath();
  p->m_points = {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}, {x, y}};
  p->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
  p->m_closed = 1;
  p->SetPenColor(0, 0);
  p->RecalcBounds(1);
  return p;
}

std::vector<int> Xs(const std::vector<CPoint>& p) {
  std::vector<int> out;
  for (const CPoint& q : p) out.push_back(q.x);
  return out;
}

// With a gap of 10, a crossing at 50 becomes 40 and 60. When the next crossing is at 56, the two
// gaps would overlap, so both inner points land on 50 + 3 = 53. At 57 half the distance is 3.5,
// cut to 3 on each side: 50 + 3 = 53 and 57 - 3 = 54, which leaves the two points one unit apart.
TEST(EngraveFill, CrossingGapsStopTheGapShortOrMeetHalfway) {
  struct Row {
    int gap;
    std::vector<int> in, out;
  } rows[] = {
      {10, {0, 50, 200}, {0, 40, 60, 200}},               // far from both neighbours: the gap each side
      {10, {0, 50, 56, 200}, {0, 40, 53, 53, 66, 200}},   // close crossings meet at their midpoint
      {10, {0, 50, 57, 200}, {0, 40, 53, 54, 67, 200}},   // halves truncated
      {10, {0, 200}, {0, 200}},                           // no crossing
      {10, {5}, {5, 5}},                                  // one point is there twice
  };
  for (const Row& r : rows) {
    std::vector<CPoint> pts;
    for (int x : r.in) pts.push_back(CPoint(x, 7));
    InsertCrossingGaps(r.gap, pts);
    EXPECT_EQ(Xs(pts), r.out);
  }
}

// One selected square with sides at 0 and 10000. It is the first element of the list, which Added
// relies on.
struct Drawing : ::testing::Test {
  Drawing() {
    doc.m_elements.push_back(Square(0, 0, 10000));
    doc.m_elements.front()->Select(1);
  }
  // Skips the first element, taken to be the source square, so it suits only fills that append
  // what they make. The hatch of separate lines goes in ahead of the square, so the test of those
  // lines walks the list itself.
  std::vector<EPath*> Added() {
    std::vector<EPath*> out;
    for (auto it = std::next(doc.m_elements.begin()); it != doc.m_elements.end(); ++it)
      out.push_back(static_cast<EPath*>(*it));
    return out;
  }
  SDoc doc;
};

// The value 1000 serves as both row spacing and gap. Rows start half a spacing in, at y 500, and
// end at 9500, which makes ten. Each runs from 0 + 1000 to 10000 - 1000.
TEST_F(Drawing, TheHatchOfASquareInsideStopsTheGapShortOfItsSides) {
  ASSERT_EQ(EngraveFillOriginalPath(doc, 0, 1000, 0), 1);
  // Lines before the square: inserted ahead of it.
  std::vector<EPath*> lines;
  for (SElem* e : doc.m_elements)
    if (e != doc.m_elements.back()) lines.push_back(static_cast<EPath*>(e));
  ASSERT_EQ(lines.size(), 10u);
  int y = 500;
  for (EPath* l : lines) {
    ASSERT_EQ(l->m_points.size(), 2u);
    EXPECT_EQ(l->m_points[0], CPoint(1000, y));
    EXPECT_EQ(l->m_points[1], CPoint(9000, y));
    EXPECT_EQ(l->GetPenColor(), RGB(0, 0, 128));
    EXPECT_TRUE(l->IsSelected());
    y += 1000;
  }
  EXPECT_EQ(doc.m_undoLabels.back(), 2631u);
}

TEST_F(Drawing, OutsideEveryRowKeepsWhatLiesBesideTheSquare) {
  ASSERT_EQ(EngraveFillOriginalPath(doc, 1, 1000, 0), 1);
  int whole = 0, sides = 0;
  for (SElem* e : doc.m_elements) {
    auto* p = static_cast<EPath*>(e);
    // A hatch segment has two points and the source square five, so the count tells them apart
    // wherever they stand in the list.
    if (p->m_points.size() != 2) continue;
    EXPECT_EQ(p->GetPenColor(), RGB(0, 128, 0));
    const int y = p->m_points[0].y;
    if (y < 0 || y > 10000) {
      ++whole;  // a row that meets no side: one segment across
      EXPECT_LT(p->m_points[0].x, -1000);
      EXPECT_GT(p->m_points[1].x, 11000);
    } else {
      ++sides;
      EXPECT_TRUE(p->m_points[1].x == -1000 || p->m_points[0].x == 11000) << p->m_points[0].x;
    }
  }
  // The ten rows at the height of the square are each cut into a left piece ending at -1000 and a
  // right piece starting at 11000, hence 20 side pieces. The five others pass above or below it
  // uncut.
  EXPECT_EQ(whole, 5);
  EXPECT_EQ(sides, 20);
}

// All ten rows join into one path: two points a row give 20, with a single move at the start.
// Direction alternates, so row 500 ends at x 9000 and row 1500 starts there.
TEST_F(Drawing, SweepsGoDownTheHatchFromTheNearerEnd) {
  ASSERT_EQ(EngraveFillOriginalPath(doc, 0, 1000, 1), 1);
  const auto added = Added();
  ASSERT_EQ(added.size(), 1u);
  EPath* sweep = added[0];
  ASSERT_EQ(sweep->m_points.size(), 20u);
  EXPECT_EQ(sweep->m_points[0], CPoint(1000, 500));
  EXPECT_EQ(sweep->m_points[1], CPoint(9000, 500));
  EXPECT_EQ(sweep->m_points[2], CPoint(9000, 1500));  // the next line from its nearer end
  EXPECT_EQ(sweep->m_points[3], CPoint(1000, 1500));
  EXPECT_EQ(sweep->m_kinds[0], kNodeMove);
  EXPECT_EQ(sweep->m_kinds[19], kNodeLine);
  EXPECT_DOUBLE_EQ(sweep->GetEngraveDepth().depth, 0.0);  // sweeps carry no depth
}

// The square's left edge is at x 1000. A link at x 1002 runs only 2 units beside it, so it is
// refused although it never crosses. At x 5000 the nearest edge is 2000 away, twice the spacing,
// and the link passes. The last one goes from 900 to 1500 and cuts through the edge.
TEST(EngraveSweep, AVerticalLinkAlongAnEdgeIsNotClear) {
  std::unique_ptr<EPath> edge(Square(1000, 0, 10000));
  const std::vector<EPath*> boundary{edge.get()};
  CSegment link;
  link.startX = link.endX = 1002;
  link.startY = 2000;
  link.endY = 3000;
  EXPECT_EQ(IsConnectorClear(boundary, link, 1000), 0) << "a link without area must be tested";
  link.startX = link.endX = 5000;
  EXPECT_EQ(IsConnectorClear(boundary, link, 1000), 1);
  link.startX = 900;
  link.endX = 1500;
  link.startY = link.endY = 5000;  // a horizontal link crossing the edge
  EXPECT_EQ(IsConnectorClear(boundary, link, 1000), 0);
}

TEST_F(Drawing, FillStylesAtTheToolOffset) {
  struct Row {
    int style;
    bool lines, rings;
  } rows[] = {{kFillNone, false, false}, {kFillLine, true, false}, {kFillIsland, false, true}};
  for (const Row& r : rows) {
    // Each style gets a document of its own, because a fill adds elements that would be counted
    // again for the next style.
    SDoc d;
    d.m_elements.push_back(Square(0, 0, 10000));
    d.m_elements.front()->Select(1);
    ASSERT_EQ(EngraveFill(d, 0, 500, 0, r.style, 0.5, 3, RGB(255, 0, 0)), 1) << r.style;
    int contours = 0, lines = 0;
    for (auto it = std::next(d.m_elements.begin()); it != d.m_elements.end(); ++it) {
      auto* p = static_cast<EPath*>(*it);
      EXPECT_DOUBLE_EQ(p->GetEngraveDepth().depth, 0.5);
      EXPECT_EQ(p->GetEngraveDepth().passes, 3);
      CRect b;
      p->GetBounds(&b, FALSE);
      b.NormalizeRect();
      if (p->m_points.size() == 2) {
        ++lines;
        EXPECT_GE(b.left, 500);
        EXPECT_LE(b.right, 9500);
      } else {
        ++contours;
        EXPECT_GE(b.left, 490) << "inside the square";
        EXPECT_LE(b.right, 9510);
      }
    }
    EXPECT_EQ(lines > 0, r.lines) << r.style;
    // The contour at the tool offset is there for every style, so only a count above one shows
    // that rings were made.
    EXPECT_EQ(contours > 1, r.rings) << r.style;
    EXPECT_GE(contours, 1);
  }
  // Nothing selected: the plain styles give 1, the hatches 0.
  SDoc empty;
  EXPECT_EQ(EngraveFill(empty, 0, 500, 0, kFillNone, 0.5, 1, 0), 1);
  EXPECT_EQ(EngraveFill(empty, 0, 500, 0, kFillLine, 0.5, 1, 0), 0);
  EXPECT_EQ(EngraveFill(empty, 0, 500, 0, kFillSweep, 0.5, 1, 0), 0);
  EXPECT_EQ(EngraveFillOriginalPath(empty, 0, 500, 1), 0);
}

// The contours come in the order they are made, the fill's first and the clean-up's second. The
// square starts at x 0, so the larger left value expected of the fill means that the clean-up
// contour runs nearer the outline.
TEST_F(Drawing, ACleanUpContourFollowsTheFillFartherIn) {
  ASSERT_EQ(EngraveFill(doc, 0, 500, 1000, kFillNone, 0.25, 1, RGB(0, 0, 255)), 1);
  const auto added = Added();
  ASSERT_EQ(added.size(), 2u);
  CRect fill, clean;
  added[0]->GetBounds(&fill, FALSE);
  added[1]->GetBounds(&clean, FALSE);
  fill.NormalizeRect();
  clean.NormalizeRect();
  EXPECT_GT(fill.left, clean.left) << "the fill keeps farther from the outline";
}

}  // namespace
}  // namespace cutting

namespace cutting {
namespace {

// A square with a square hole, drawn as two paths, both selected.
struct Ring : ::testing::Test {
  void SetUp() override {
    InstallOffsetEngine();
    doc.m_elements.push_back(Square(0, 0, 10000));
    // The hole spans 3000 to 7000, which leaves a band 3000 wide on every side. It is added after
    // the outer square, and the tests below expect the contours at fixed places in the results.
    doc.m_elements.push_back(Square(3000, 3000, 4000));
    for (SElem* e : doc.m_elements) e->Select(1);
  }
  SDoc doc;
};

CRect Box(EPath& p) {
  CRect b;
  p.GetBounds(&b, FALSE);
  b.NormalizeRect();
  return b;
}

// Checks a square box: inset is both its left and its top, and 3 units of difference are accepted.
// Inset 500 with size 9000 means sides at 500 and 9500.
void ExpectBox(EPath& p, int inset, int size) {
  const CRect b = Box(p);
  EXPECT_NEAR(b.left, inset, 3);
  EXPECT_NEAR(b.top, inset, 3);
  EXPECT_NEAR(b.right, inset + size, 3);
  EXPECT_NEAR(b.bottom, inset + size, 3);
}

// A width of 1000 moves each edge by 500. Inside, the outer square goes from 0 to 500 and shrinks
// to 9000, while the hole goes from 3000 back to 2500 and grows to 5000. Outside, both move the
// other way.
TEST_F(Ring, TheHoleOfARingIsOffsetTheOtherWay) {
  struct Row {
    bool outsideSide;
    int outer, outerSize, hole, holeSize;
  } rows[] = {
      {false, 500, 9000, 2500, 5000},   // inside: the shape narrows from both edges
      {true, -500, 11000, 3500, 3000},  // outside: the shape widens into its hole too
  };
  for (const Row& r : rows) {
    std::vector<CutContour> work;
    CRect area(0, 0, 0, 0);
    ASSERT_EQ(ConvertForCutting(doc, 1000, &area, r.outsideSide, !r.outsideSide, nullptr, RGB(0, 0, 255), work), 2);
    ASSERT_FALSE(work[0].hole);
    ASSERT_TRUE(work[1].hole);
    ExpectBox(*work[0].path, r.outer, r.outerSize);
    ExpectBox(*work[1].path, r.hole, r.holeSize);
    EXPECT_EQ(work[0].path->GetPenColor(), RGB(0, 0, 255));
    // The empty start rectangle must add nothing, or the inside case would begin at 0 instead of
    // 500. The hole lies within the outer contour, so that contour's box is the whole area.
    EXPECT_EQ(area, Box(*work[0].path)) << "the area grows by the contours";
  }
  std::vector<CutContour> none;
  // A width of zero adds no contour, even with two shapes selected and a side asked for.
  EXPECT_EQ(ConvertForCutting(doc, 0, nullptr, true, false, nullptr, 0, none), 0);
}

// With a tool of 250 the hole's contour starts at 3000 - 250 = 2750 and is 4500 wide. From the
// shape's contour inwards the insets are 250, 750, 1250, 1750 and 2250. The next would be 2750,
// the hole's contour itself, so five squares and the hole make six.
TEST_F(Ring, IslandRingsStopAtTheHole) {
  ASSERT_EQ(EngraveFill(doc, 0, 250, 0, kFillIsland, 0.5, 2, RGB(255, 0, 0)), 1);
  std::vector<EPath*> added;
  for (auto it = std::next(doc.m_elements.begin(), 2); it != doc.m_elements.end(); ++it)
    added.push_back(static_cast<EPath*>(*it));
  // The hole's contour, the shape's contour, then rings twice the tool apart
  // that keep out of the hole.
  ASSERT_EQ(added.size(), 6u);
  ExpectBox(*added[0], 2750, 4500);
  for (std::size_t k = 1; k < added.size(); ++k) ExpectBox(*added[k], 250 + 500 * static_cast<int>(k - 1),
                                                           9500 - 1000 * static_cast<int>(k - 1));
  for (EPath* p : added) {
    EXPECT_DOUBLE_EQ(p->GetEngraveDepth().depth, 0.5);
    EXPECT_EQ(p->GetEngraveDepth().passes, 2);
    EXPECT_EQ(p->GetPenColor(), RGB(255, 0, 0));
    EXPECT_EQ(p->GetBrushStyle(), 1) << "a tool path is drawn as a line, not filled over the hole";
  }
}

TEST_F(Ring, TheHatchLeavesTheHoleAlone) {
  ASSERT_EQ(EngraveFill(doc, 0, 250, 0, kFillLine, 0.5, 1, RGB(255, 0, 0)), 1);
  int lines = 0;
  for (auto it = std::next(doc.m_elements.begin(), 2); it != doc.m_elements.end(); ++it) {
    auto* p = static_cast<EPath*>(*it);
    if (p->m_points.size() != 2) continue;
    ++lines;
    const CRect b = Box(*p);
    // The hole widened by the tool reaches from 2750 to 7250. A row at that height has to stay on
    // one side of it; rows above or below may run the full width.
    const bool besideHole = b.right <= 2750 || b.left >= 7250;
    const bool pastHole = b.top < 2750 || b.top > 7250;
    EXPECT_TRUE(besideHole || pastHole) << b.left << " " << b.right << " at " << b.top;
  }
  // Without this count, a fill that made no lines at all would pass the loop above.
  EXPECT_GT(lines, 20);
}

// Every fill is one undo step holding all it made: contours, hatch lines,
// sweeps, rings and the clean-up cut. Undo gives back the drawing before the
// fill, Redo the drawing after it.
TEST_F(Ring, EachFillIsOneUndoStepHoldingAllItMade) {
  struct Row {
    const char* fill;
    std::function<int(SDoc&)> run;
  } rows[] = {
      {"contours and clean-up", [](SDoc& d) { return EngraveFill(d, 0, 250, 500, kFillNone, 0.5, 1, 0); }},
      {"lines", [](SDoc& d) { return EngraveFill(d, 0, 250, 0, kFillLine, 0.5, 2, 0); }},
      {"sweeps", [](SDoc& d) { return EngraveFill(d, 0, 250, 0, kFillSweep, 0.5, 2, 0); }},
      {"islands and clean-up", [](SDoc& d) { return EngraveFill(d, 0, 250, 500, kFillIsland, 0.5, 2, 0); }},
      {"own outline, lines", [](SDoc& d) { return EngraveFillOriginalPath(d, 0, 500, 0); }},
      {"own outline, sweeps", [](SDoc& d) { return EngraveFillOriginalPath(d, 0, 500, 1); }},
  };
  // Leaves out elements marked erased, so one that undo keeps in the list under that mark is not
  // counted.
  const auto live = [](const SDoc& d) {
    return std::count_if(d.m_elements.begin(), d.m_elements.end(), [](SElem* e) { return !e->m_erased; });
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.fill);
    SDoc d;
    d.AddElement(Square(0, 0, 10000), true);
    d.AddElement(Square(3000, 3000, 4000), false);
    for (SElem* e : d.m_elements) e->Select(1);
    // Read once both squares are added and selected, so the difference checked below is the fill's
    // alone.
    const int steps = d.m_undoStep;
    const auto before = d.StoreToBytes();
    ASSERT_EQ(r.run(d), 1);
    const auto after = d.StoreToBytes();
    ASSERT_GT(live(d), 2) << "the fill made nothing";
    // However many elements the fill added, the step count rises by one, so the single Undo that
    // follows has to take all of them back.
    EXPECT_EQ(d.m_undoStep, steps + 1);
    d.Undo(nullptr);
    EXPECT_TRUE(d.StoreToBytes() == before) << "undo gives back the drawing before the fill";
    EXPECT_EQ(live(d), 2);
    d.Redo(nullptr);
    EXPECT_TRUE(d.StoreToBytes() == after) << "redo gives back the filled drawing";
  }
}

}  // namespace
}  // namespace cutting
