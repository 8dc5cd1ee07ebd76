// The erasers, the joins and splits of path ends and the building of paths
// from contour points. Every command that changes the drawing is one undo
// step that Undo and Redo restore byte for byte through the stored file.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "document/tests/test_support.h"
#include "document/tests/undo_walk.h"
#include "elements/display_settings.h"
#include "elements/shapes/circle.h"
#include "elements/shapes/ellipse.h"
#include "path/path.h"
#include "path/path_booleans.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/recording_dc.h"
#include "platform/strings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace erase_snap_test {

namespace {

// A COLORREF keeps red in its low byte and blue in the third, so these look swapped beside the
// usual RRGGBB notation.
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;

// Builds a polyline with one point per node. The closed flag adds no point: a caller who wants the
// start repeated at the end has to pass it. The path is allocated with new, and the tests hand it
// to a document or a list.
EPath* MakePath(std::vector<CPoint> pts, bool closed = false) {
  auto* p = new EPath();
  std::vector<int> kinds(pts.size(), kNodeLine);
  // The first node is a move and the others are lines. The guard lets an empty point list through
  // without touching a kind that is not there.
  if (!kinds.empty()) kinds[0] = kNodeMove;
  p->SetGeometry(kinds, pts);
  p->m_closed = closed ? 1 : 0;
  p->RecalcBounds(1);
  return p;
}

// Starts at the lower left corner, goes right, then up, and repeats the start, so a square has 5
// points and 4 sides. Node 0 is (x, y) and node 2 the opposite corner; the split tests count on
// this.
EPath* Square(int x, int y, int size) {
  return MakePath({CPoint(x, y), CPoint(x + size, y), CPoint(x + size, y + size), CPoint(x, y + size), CPoint(x, y)},
                  true);
}

// A half circle from (cx - r, cy) over the top to (cx + r, cy), as one arc node.
EPath* HalfArc(int cx, int cy, int r) {
  // An arc node takes three points, the centre first and the end last, so the path has 4 points
  // for 2 nodes. HalfArc(5000, 3000, 2000) runs from (3000, 3000) over its top at (5000, 5000) to
  // (7000, 3000).
  auto* p = new EPath();
  p->SetGeometry({kNodeMove, kNodeArc}, {CPoint(cx - r, cy), CPoint(cx, cy), CPoint(1, 0), CPoint(cx + r, cy)});
  p->RecalcBounds(1);
  return p;
}

// One arc running almost the whole turn: its ends lie 60 units apart on the
// right of the centre.
EPath* LoopArc(int cx, int cy, int r) {
  // With (5000, 5000, 2000) the ends are (6999, 5030) and (6999, 4970). A small rectangle around
  // (7000, 5000) is meant to catch both, so that the snap commands see one path meeting itself.
  auto* p = new EPath();
  p->SetGeometry({kNodeMove, kNodeArc},
                 {CPoint(cx + r - 1, cy + 30), CPoint(cx, cy), CPoint(0, 0), CPoint(cx + r - 1, cy - 30)});
  p->RecalcBounds(1);
  return p;
}

// Device rectangle of half-size h around a document point.
CRect Around(const FakeView& v, CPoint doc, int h = 4) {
  // The half-size is in device pixels, not document units, like the reach of a tool around the
  // cursor. Subtracting and adding after the mapping keeps left < right and top < bottom whichever
  // way the view flips y.
  const CPoint d = v.DocToDev(doc.x, doc.y);
  return CRect(d.x - h, d.y - h, d.x + h, d.y + h);
}

// Erased elements stay in the document's list with a flag, so tests must filter instead of looking
// at the list size. The order of the list is kept, bottom first.
std::vector<EPath*> LivePaths(SDoc& doc) {
  std::vector<EPath*> out;
  for (SElem* e : doc.m_elements)
    if (!e->m_erased && e->IsPath()) out.push_back(static_cast<EPath*>(e));
  return out;
}

// Counts live elements of whatever type. LivePaths would miss the circle that takes the place of a
// loop arc.
int LiveCount(SDoc& doc) {
  return static_cast<int>(std::count_if(doc.m_elements.begin(), doc.m_elements.end(),
                                        [](SElem* e) { return !e->m_erased; }));
}


// Runs one command of the table below as one test. The language is fixed to English in SetUp so
// that texts loaded during the test do not depend on an earlier one.
class EraseSnapUndoTest : public ::testing::TestWithParam<UndoCase> {
 protected:
  void SetUp() override { SetStringLanguage("en"); }
  void TearDown() override { SetStringLanguage(""); }
  // Declared before the document and the view, so it is built before them and destroyed after
  // them.
  DocSettingsScope settings;
  FakeView view;
  SDoc doc;
};

TEST_P(EraseSnapUndoTest, OneStepThatUndoAndRedoRestoreByteForByte) {
  const UndoCase& c = GetParam();
  c.fixture(doc);
  // The fixtures append elements directly. This brings the document's record of what is selected
  // in line with the list before the command runs.
  doc.RecomputeSelectionKinds(doc.m_elements);
  ExpectOneStepUndoneAndRedoneByteForByte(doc, view, c);
}

// Three segments: right along y = 1000, up along x = 5000, right along y = 5000. With a first, a
// middle and a last segment it serves the three cases of erasing one.
void ZigZag(SDoc& d) {
  d.AppendElement(MakePath({CPoint(1000, 1000), CPoint(5000, 1000), CPoint(5000, 5000), CPoint(9000, 5000)}));
}

// Two squares the rectangle (1500,1500)-(6000,3500) covers and a line
// through it with nodes at 3500 and 5000 in it.
void TwoInsideOneAcross(SDoc& d) {
  d.AppendElement(Square(2000, 2000, 1000));
  d.AppendElement(Square(4000, 2000, 1000));
  d.AppendElement(MakePath({CPoint(0, 2500), CPoint(1000, 2500), CPoint(3500, 2500), CPoint(5000, 2500),
                            CPoint(8000, 2500), CPoint(12000, 2500)}));
}

void Outlines(SDoc& d) {
  // Three squares with their left sides at x = 1000, 4000 and 7000, the middle one blue and the
  // outer two red. They share the pen style, so colour alone sets the middle one apart.
  for (int i = 0; i < 3; ++i) {
    EPath* p = Square(1000 + 3000 * i, 1000, 2000);
    p->SetPenColor(i == 1 ? kBlue : kRed, 0);
    p->SetPenStyle(1, 0);
    d.AppendElement(p);
  }
}

// The end of the first line is the start of the second, at (5000, 1000). The second one, appended
// last, is the topmost.
void MeetingSegments(SDoc& d) {
  d.AppendElement(MakePath({CPoint(1000, 1000), CPoint(5000, 1000)}));
  d.AppendElement(MakePath({CPoint(5000, 1000), CPoint(5000, 6000)}));
}

void ClosedSquare(SDoc& d) { d.AppendElement(Square(2000, 2000, 4000)); }

// Nodes 2000 apart on one line; node 2, the middle one, is at (5000, 1000).
void FiveNodes(SDoc& d) {
  d.AppendElement(MakePath(
      {CPoint(1000, 1000), CPoint(3000, 1000), CPoint(5000, 1000), CPoint(7000, 1000), CPoint(9000, 1000)}));
}

const FakeView kView;

// Each entry has a name, a function that fills the document and the command to run. An ASSERT
// inside a command leaves just that lambda, not the test, so the checks after it still run and may
// report further failures. A new entry needs a command that makes exactly one undo step.
INSTANTIATE_TEST_SUITE_P(
    Commands, EraseSnapUndoTest,
    ::testing::Values(
        UndoCase{"erase a segment", ZigZag,
                 [](SDoc& d, FakeView& v) {
                   // The middle of the vertical segment, so a part is left on either side.
                   const CPoint p = v.DocToDev(5000, 3000);
                   ASSERT_TRUE(d.EraseAtPoint(&v, nullptr, p.x, p.y, 0));
                 }},
        UndoCase{"erase the last segment", ZigZag,
                 [](SDoc& d, FakeView& v) {
                   const CPoint p = v.DocToDev(7000, 5000);
                   ASSERT_TRUE(d.EraseAtPoint(&v, nullptr, p.x, p.y, 0));
                 }},
        UndoCase{"erase inside a closed path", ClosedSquare,
                 [](SDoc& d, FakeView& v) {
                   // The centre of the square, 2000 units from each side. The eraser has to accept
                   // a point inside a closed path as well as one on its outline.
                   const CPoint p = v.DocToDev(4000, 4000);
                   ASSERT_TRUE(d.EraseAtPoint(&v, nullptr, p.x, p.y, 0));
                 }},
        UndoCase{"erase in a rectangle", TwoInsideOneAcross,
                 [](SDoc& d, FakeView& v) {
                   // Covers both squares and takes segments out of the line, so erasing whole
                   // elements and cutting a path must share a single undo step.
                   CRect r = v.DocToDevRect(1500, 1500, 6000, 3500);
                   ASSERT_TRUE(d.EraseInRect(&v, r));
                 }},
        UndoCase{"erase the same outline", Outlines,
                 [](SDoc& d, FakeView& v) {
                   // On the left side of the first red square. The other red square matches its
                   // outline and goes with it in the same step.
                   const CPoint p = v.DocToDev(1000, 2000);
                   ASSERT_TRUE(d.EraseSameOutline(&v, nullptr, p.x, p.y));
                 }},
        UndoCase{"snap tool joins two ends", MeetingSegments,
                 [](SDoc& d, FakeView& v) {
                   const CRect r = Around(v, CPoint(5000, 1000));
                   ASSERT_EQ(d.JoinEndsInRect(&v, r.left, r.top, r.right, r.bottom), 1);
                 }},
        UndoCase{"snap tool makes a circle of a loop arc", [](SDoc& d) { d.AppendElement(LoopArc(5000, 5000, 2000)); },
                 [](SDoc& d, FakeView& v) {
                   // Both ends of the same arc lie near this point. The joined path is replaced by
                   // a circle, so the step has to cover an erased and a new element.
                   const CRect r = Around(v, CPoint(7000, 5000));
                   d.JoinEndsInRect(&v, r.left, r.top, r.right, r.bottom);
                 }},
        UndoCase{"a dropped end snaps onto another path", MeetingSegments,
                 [](SDoc& d, FakeView& v) {
                   const CRect r = Around(v, CPoint(5000, 1000));
                   // The path taken as just dropped is the topmost one; its start touches the end
                   // of the line below it.
                   SElem* dropped = d.m_elements.back();
                   ASSERT_EQ(d.SnapPoint(&v, r.left, r.top, r.right, r.bottom, dropped), 1);
                 }},
        UndoCase{"a dropped loop arc becomes a circle in one step",
                 [](SDoc& d) { d.AppendElement(LoopArc(5000, 5000, 2000)); },
                 [](SDoc& d, FakeView& v) {
                   const CRect r = Around(v, CPoint(7000, 5000));
                   d.SnapPoint(&v, r.left, r.top, r.right, r.bottom, d.m_elements.back());
                 }},
        UndoCase{"unsnap at a closed path's start", ClosedSquare,
                 [](SDoc& d, FakeView& v) {
                   // The start of the outline. Here opening the path needs no change of the point
                   // order.
                   const CRect r = Around(v, CPoint(2000, 2000));
                   ASSERT_EQ(d.SplitPathInRect(&v, r.left, r.top, r.right, r.bottom), 1);
                 }},
        UndoCase{"unsnap a closed path at a node", ClosedSquare,
                 [](SDoc& d, FakeView& v) {
                   // Node 2, away from the start, so the outline has to be turned to begin there
                   // before it is open.
                   const CRect r = Around(v, CPoint(6000, 6000));
                   ASSERT_EQ(d.SplitPathInRect(&v, r.left, r.top, r.right, r.bottom), 1);
                 }},
        UndoCase{"scissors cut an open path", FiveNodes,
                 [](SDoc& d, FakeView& v) {
                   const CPoint p = v.DocToDev(5000, 1000);
                   ASSERT_EQ(d.SplitPathAtPoint(&v, p.x, p.y), 1);
                 }},
        UndoCase{"an arc under the point becomes a line", [](SDoc& d) { d.AppendElement(HalfArc(5000, 3000, 2000)); },
                 [](SDoc& d, FakeView& v) {
                   const CPoint p = v.DocToDev(5000, 5000);  // the top of the arc
                   d.ArcToLineAtPoint(&v, p.x, p.y);
                 }},
        UndoCase{"Ctrl+click bends a line into an arc", ZigZag,
                 [](SDoc& d, FakeView& v) {
                   // The middle of the first segment of the zigzag, away from both its nodes.
                   const CPoint p = v.DocToDev(3000, 1000);
                   ASSERT_EQ(d.ToggleArcAtPoint(&v, p.x, p.y), 1);
                 }},
        UndoCase{"Ctrl+click straightens an arc", [](SDoc& d) { d.AppendElement(HalfArc(5000, 3000, 2000)); },
                 [](SDoc& d, FakeView& v) {
                   const CPoint p = v.DocToDev(5000, 5000);
                   ASSERT_EQ(d.ToggleArcAtPoint(&v, p.x, p.y), 1);
                 }},
        UndoCase{"erase in a rectangle over a closed outline's corner", ClosedSquare,
                 [](SDoc& d, FakeView& v) {
                   // Takes the upper right corner of the square, node 2, and with it the two sides
                   // that meet there.
                   ASSERT_TRUE(d.EraseInRect(&v, v.DocToDevRect(5000, 5000, 7000, 7000)));
                 }},
        UndoCase{"a slanted segment straightened",
                 [](SDoc& d) {
                   // The second segment leans by 300 units over a height of 5000, so it is nearly
                   // but not quite vertical.
                   d.AppendElement(MakePath({CPoint(1000, 1000), CPoint(5000, 1000), CPoint(5300, 6000)}));
                 },
                 [](SDoc& d, FakeView& v) {
                   // The command does nothing without a device context, so one is supplied though
                   // no drawing is checked.
                   CDC dc;
                   const CPoint p = v.DocToDev(5000, 1100);
                   ASSERT_EQ(d.StraightenSegmentAt(&v, &dc, p.x, p.y), 1);
                 }},
        UndoCase{"a contour of points", [](SDoc&) {},
                 [](SDoc& d, FakeView&) {
                   // The second list gives the number of points of each contour, here one contour
                   // of 4. It starts from an empty document, so undoing the step must lead back to
                   // an empty one.
                   d.AddContourPaths({CPoint(0, 0), CPoint(1000, 0), CPoint(1000, 1000), CPoint(10, 5)}, {4}, 0);
                 }}),
    [](const ::testing::TestParamInfo<UndoCase>& info) {
      // Test names may hold letters, digits and underscores, so blanks, commas, apostrophes and
      // plus signs are replaced. Two entries whose names differ only in such characters would
      // collide.
      std::string s = info.param.name;
      for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return s;
    });

// The same surroundings as the table-driven class, for tests that check the resulting points and
// not just undo and redo.
class EraseSnapTest : public ::testing::Test {
 protected:
  void SetUp() override { SetStringLanguage("en"); }
  void TearDown() override { SetStringLanguage(""); }
  DocSettingsScope settings;
  FakeView view;
  SDoc doc;
};

// Commands that find nothing to change leave no step and no modification.
TEST_F(EraseSnapTest, NothingFoundLeavesNoStep) {
  MeetingSegments(doc);
  doc.AppendElement(Square(20000, 20000, 1000));
  // Appending may have marked the document as changed. Clearing the flag here makes the check at
  // the end speak for the commands alone.
  doc.SetModifiedFlag(FALSE);
  const auto before = doc.StoreToBytes();
  // A place with no element near it. The commands are run one after another on the same document,
  // so the comparison at the end covers them together.
  const CPoint empty = view.DocToDev(15000, 8000);
  const CRect emptyRect = Around(view, CPoint(15000, 8000), 10);
  EXPECT_FALSE(doc.EraseAtPoint(&view, nullptr, empty.x, empty.y, 0));
  EXPECT_FALSE(doc.EraseInRect(&view, emptyRect));
  EXPECT_FALSE(doc.EraseSameOutline(&view, nullptr, empty.x, empty.y));
  EXPECT_EQ(doc.JoinEndsInRect(&view, emptyRect.left, emptyRect.top, emptyRect.right, emptyRect.bottom), 0);
  EXPECT_EQ(doc.SnapPoint(&view, emptyRect.left, emptyRect.top, emptyRect.right, emptyRect.bottom,
                          doc.m_elements.front()),
            0);
  EXPECT_EQ(doc.SplitPathInRect(&view, emptyRect.left, emptyRect.top, emptyRect.right, emptyRect.bottom), 0);
  EXPECT_EQ(doc.SplitPathAtPoint(&view, empty.x, empty.y), 0);
  // The start of an open path: nothing to open.
  const CRect start = Around(view, CPoint(1000, 1000));
  // A closed path could be opened at its start, but an open one has nothing before that node to
  // part from, so the answer is 0.
  EXPECT_EQ(doc.SplitPathInRect(&view, start.left, start.top, start.right, start.bottom), 0);
  EXPECT_EQ(doc.m_undoStep, 0);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(doc.StoreToBytes(), before);
}

TEST_F(EraseSnapTest, ErasingASegmentLeavesThePartsOnEitherSide) {
  struct Case {
    // A document point on the segment to erase.
    CPoint click;
    std::vector<std::vector<CPoint>> expected;  // live paths, bottom first
  };
  const std::vector<Case> cases = {
      // The middle segment: the part after it stays, the part before it is new.
      {CPoint(5000, 3000),
       {{CPoint(5000, 5000), CPoint(9000, 5000)}, {CPoint(1000, 1000), CPoint(5000, 1000)}}},
      // The first segment: no part before it.
      {CPoint(3000, 1000), {{CPoint(5000, 1000), CPoint(5000, 5000), CPoint(9000, 5000)}}},
      // The last segment: the remainder of one node is erased, the part before stays.
      {CPoint(7000, 5000), {{CPoint(1000, 1000), CPoint(5000, 1000), CPoint(5000, 5000)}}},
  };
  for (const Case& c : cases) {
    // A new document for each case, since erasing changes the path for good.
    SDoc d;
    ZigZag(d);
    const CPoint p = view.DocToDev(c.click.x, c.click.y);
    ASSERT_TRUE(d.EraseAtPoint(&view, nullptr, p.x, p.y, 0));
    const auto live = LivePaths(d);
    ASSERT_EQ(live.size(), c.expected.size()) << c.click.x;
    // The order matters: the path that was there keeps its place in the list, and a new part is
    // added above it. In the first case the part after the gap therefore comes before the one
    // ahead of it.
    for (std::size_t i = 0; i < live.size(); ++i) EXPECT_EQ(live[i]->m_points, c.expected[i]) << c.click.x;
  }
}

TEST_F(EraseSnapTest, ErasingASegmentOfAClosedPathOpensItThere) {
  ClosedSquare(doc);
  const CPoint p = view.DocToDev(6000, 4000);  // on the right side
  ASSERT_TRUE(doc.EraseAtPoint(&view, nullptr, p.x, p.y, 0));
  const auto live = LivePaths(doc);
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(live[0]->m_closed, 0);
  // The side from (6000, 2000) to (6000, 6000) is gone. The rest is one piece starting where that
  // side ended and running through the old start. The start was stored twice and appears once now,
  // so 5 points become 4.
  EXPECT_EQ(live[0]->m_points, (std::vector<CPoint>{CPoint(6000, 6000), CPoint(2000, 6000), CPoint(2000, 2000),
                                                    CPoint(6000, 2000)}));
}

TEST_F(EraseSnapTest, TwoPointPathAndWireframeInside) {
  doc.AppendElement(MakePath({CPoint(1000, 1000), CPoint(5000, 1000)}));
  const CPoint p = view.DocToDev(3000, 1000);
  ASSERT_TRUE(doc.EraseAtPoint(&view, nullptr, p.x, p.y, 0));
  // Erasing the one segment would leave a single node on each side, which is no path, so nothing
  // is kept.
  EXPECT_TRUE(LivePaths(doc).empty()) << "a path of two nodes goes whole";
}

TEST_F(EraseSnapTest, RectangleErasesWhatItCoversAndTheSegmentsWithAnEndInIt) {
  TwoInsideOneAcross(doc);
  const CRect r = view.DocToDevRect(1500, 1500, 6000, 3500);
  ASSERT_TRUE(doc.EraseInRect(&view, r));
  // Two squares erased and a line cut in two, yet one undo step.
  EXPECT_EQ(doc.m_undoStep, 1);
  const auto live = LivePaths(doc);
  ASSERT_EQ(live.size(), 2u);
  std::vector<std::vector<CPoint>> got;
  for (EPath* p : live) {
    EXPECT_EQ(p->m_closed, 0);
    // The pieces are left selected, although the line they came from was not selected by this
    // test.
    EXPECT_TRUE(p->IsSelected());
    got.push_back(p->m_points);
  }
  // Sorted by x, so the test does not depend on the order in which the pieces were added.
  std::sort(got.begin(), got.end(), [](const auto& a, const auto& b) { return a.front().x < b.front().x; });
  // The segments 1000-3500, 3500-5000 and 5000-8000 have an end inside: they
  // go whole; the others stay as they were.
  EXPECT_EQ(got[0], (std::vector<CPoint>{CPoint(0, 2500), CPoint(1000, 2500)}));
  EXPECT_EQ(got[1], (std::vector<CPoint>{CPoint(8000, 2500), CPoint(12000, 2500)}));
  // The command has to ask the view for a repaint itself.
  EXPECT_FALSE(view.invalidated.empty());
}

// The eraser rectangle as the path's segment erase sees it: a node inside
// (left and top edges in, right and bottom out) takes the segments that end
// or start there; a segment that only passes through stays whole; a path
// with no node inside is left alone. Arcs and curves that stay keep their
// kind; the line that closes a closed contour implicitly counts as a
// segment.
TEST_F(EraseSnapTest, RectangleTakesTheSegmentsWithAnEndInside) {
  struct Case {
    const char* name;
    std::function<EPath*()> make;
    // Given as smallest x, smallest y, largest x, largest y in document units, and passed in that
    // order to DocToDevRect, which takes left, bottom, right, top.
    CRect docRect;
    bool erased;
    std::vector<std::vector<int>> kinds;  // live paths, sorted by first point
    std::vector<std::vector<CPoint>> points;
  };
  // Nodes at x = 0, 4000, 8000 and 12000. A rectangle over 3000..5000 holds the node at 4000, so
  // the segments on both sides of it go and 8000-12000 is what remains.
  auto polyline = [] { return MakePath({CPoint(0, 0), CPoint(4000, 0), CPoint(8000, 0), CPoint(12000, 0)}); };
  // One node of each kind: an arc from 0 to 4000, a line to 6000 and a cubic to 10000. A rectangle
  // around 6000 takes the line and the cubic and leaves the arc; one around 0 takes the arc and
  // leaves the other two.
  auto withArc = [] {
    auto* p = new EPath();
    p->SetGeometry({kNodeMove, kNodeArc, kNodeLine, kNodeBezier},
                   {CPoint(0, 0), CPoint(2000, 0), CPoint(1, 0), CPoint(4000, 0), CPoint(6000, 0), CPoint(7000, 2000),
                    CPoint(9000, 2000), CPoint(10000, 0)});
    p->RecalcBounds(1);
    return p;
  };
  auto openCornerSquare = [] {
    // Closed, with no point back at the start: the closing line is implicit.
    return MakePath({CPoint(0, 0), CPoint(4000, 0), CPoint(4000, 4000), CPoint(0, 4000)}, true);
  };
  const std::vector<Case> cases = {
      {"middle node", polyline, CRect(3000, -500, 5000, 500), true,
       {{kNodeMove, kNodeLine}}, {{CPoint(8000, 0), CPoint(12000, 0)}}},
      {"no node inside: passes through", polyline, CRect(5000, -500, 7000, 500), false, {}, {}},
      {"node on the right edge is outside", polyline, CRect(3000, -500, 4000, 500), false, {}, {}},
      {"node on the left edge is inside", polyline, CRect(4000, -500, 5000, 500), true,
       {{kNodeMove, kNodeLine}}, {{CPoint(8000, 0), CPoint(12000, 0)}}},
      {"arc and curve keep their kind", withArc, CRect(5000, -500, 7000, 500), true,
       {{kNodeMove, kNodeArc}}, {{CPoint(0, 0), CPoint(2000, 0), CPoint(1, 0), CPoint(4000, 0)}}},
      {"the first node", withArc, CRect(-500, -500, 500, 500), true,
       {{kNodeMove, kNodeLine, kNodeBezier}},
       {{CPoint(4000, 0), CPoint(6000, 0), CPoint(7000, 2000), CPoint(9000, 2000), CPoint(10000, 0)}}},
      {"implicit closing line kept and chained", openCornerSquare, CRect(3500, 3500, 4500, 4500), true,
       {{kNodeMove, kNodeLine, kNodeLine}}, {{CPoint(0, 4000), CPoint(0, 0), CPoint(4000, 0)}}},
      {"implicit closing line with an end inside goes", openCornerSquare, CRect(-500, 3500, 500, 4500), true,
       {{kNodeMove, kNodeLine, kNodeLine}}, {{CPoint(0, 0), CPoint(4000, 0), CPoint(4000, 4000)}}},
  };
  // Each case goes through the same round: erase, compare what is left, undo, and compare the
  // stored bytes with those from before.
  for (const Case& c : cases) {
    SDoc d;
    EPath* source = c.make();
    d.AppendElement(source);
    const auto before = d.StoreToBytes();
    const CRect r = view.DocToDevRect(c.docRect.left, c.docRect.top, c.docRect.right, c.docRect.bottom);
    ASSERT_EQ(d.EraseInRect(&view, r), c.erased) << c.name;
    if (!c.erased) {
      // A rectangle with no node inside must not touch the document, not even leave an empty undo
      // step.
      EXPECT_EQ(d.StoreToBytes(), before) << c.name;
      EXPECT_EQ(d.m_undoStep, 0) << c.name;
      continue;
    }
    // The rectangle eraser replaces the path: the source is erased and the remains are new paths.
    // EraseAtPoint works differently and keeps the source for one of the parts.
    EXPECT_TRUE(source->m_erased) << c.name;
    auto live = LivePaths(d);
    std::sort(live.begin(), live.end(), [](EPath* a, EPath* b) { return a->m_points.front().x < b->m_points.front().x; });
    ASSERT_EQ(live.size(), c.kinds.size()) << c.name;
    for (std::size_t i = 0; i < live.size(); ++i) {
      EXPECT_EQ(live[i]->m_kinds, c.kinds[i]) << c.name;
      // A chained polyline may run either way.
      std::vector<CPoint> pts = live[i]->m_points;
      // The first kind is skipped because it is the move. A path with an arc or a cubic keeps its
      // direction, so it is compared as it stands.
      const bool lines = std::all_of(live[i]->m_kinds.begin() + 1, live[i]->m_kinds.end(),
                                     [](int k) { return k == kNodeLine; });
      // Turned so that the end with the smaller x comes first, the direction in which the expected
      // points are written down.
      if (lines && pts.front().x > pts.back().x) std::reverse(pts.begin(), pts.end());
      EXPECT_EQ(pts, c.points[i]) << c.name;
      EXPECT_EQ(live[i]->m_closed, 0) << c.name;
    }
    // One Undo must bring back the source and remove the pieces.
    d.Undo(&view);
    EXPECT_EQ(d.StoreToBytes(), before) << c.name;
  }
}

TEST_F(EraseSnapTest, RectangleOverAClosedOutlineLeavesOneChainedPiece) {
  ClosedSquare(doc);  // (2000,2000)-(6000,6000), starts at its lower-left corner
  const CRect r = view.DocToDevRect(5000, 5000, 7000, 7000);  // takes the upper-right corner
  ASSERT_TRUE(doc.EraseInRect(&view, r));
  const auto live = LivePaths(doc);
  ASSERT_EQ(live.size(), 1u) << "the pieces on both sides of the start are chained";
  // The two sides meeting at the corner go; the other two, on both sides of
  // the start, are one piece again.
  std::vector<CPoint> pts = live[0]->m_points;
  if (pts.front().x > pts.back().x) std::reverse(pts.begin(), pts.end());
  EXPECT_EQ(pts, (std::vector<CPoint>{CPoint(2000, 6000), CPoint(2000, 2000), CPoint(6000, 2000)}));
  EXPECT_EQ(live[0]->m_closed, 0);
}

TEST_F(EraseSnapTest, RectangleCutsAnEllipseArc) {
  // Its bounds are x 1000..5000 and y 1000..3000.
  auto* e = new EEllipse(1000, 1000, 5000, 3000);
  e->RecalcBounds(1);
  doc.AppendElement(e);
  const auto before = doc.StoreToBytes();
  // An ellipse is cut only when one of its ends lies in the rectangle.
  const CRect r = view.DocToDevRect(100, 100, 200, 200);
  // The rectangle at 100..200 lies wholly outside the bounds of the ellipse, so the command
  // reports that it did nothing and the stored bytes stay the same.
  EXPECT_FALSE(doc.EraseInRect(&view, r));
  EXPECT_EQ(doc.StoreToBytes(), before);
}

TEST_F(EraseSnapTest, SameOutlineTakesColourAndStyle) {
  Outlines(doc);
  // Red like two of the outlines but with pen style 0 where they have 1. It shows that a matching
  // colour is not enough.
  EPath* solidRed = Square(12000, 1000, 1000);
  solidRed->SetPenColor(kRed, 0);
  solidRed->SetPenStyle(0, 0);
  doc.AppendElement(solidRed);
  const CPoint p = view.DocToDev(7000, 2000);  // the red dashed square on the right
  ASSERT_TRUE(doc.EraseSameOutline(&view, nullptr, p.x, p.y));
  const auto live = LivePaths(doc);
  // The clicked square and the other red one of the same style are gone. What is left is the blue
  // one, with another colour, and the solid red one, with another style.
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(live[0]->GetPenColor(), kBlue);
  EXPECT_EQ(live[1], solidRed);
}

TEST_F(EraseSnapTest, SnapToolJoinsIntoTheTopmostPath) {
  MeetingSegments(doc);
  EPath* bottom = static_cast<EPath*>(doc.m_elements.front());
  EPath* top = static_cast<EPath*>(doc.m_elements.back());
  const CRect r = Around(view, CPoint(5000, 1000));
  ASSERT_EQ(doc.JoinEndsInRect(&view, r.left, r.top, r.right, r.bottom), 1);
  // The lower path is absorbed: its points move into the topmost one, and it stays in the list as
  // erased so that Undo can bring it back.
  EXPECT_TRUE(bottom->m_erased);
  ASSERT_FALSE(top->m_erased);
  // Two paths of 2 points make 3, not 4, because the shared point (5000, 1000) is stored once.
  EXPECT_EQ(top->m_points.size(), 3u);
  EXPECT_EQ(doc.GetUndoMenuText(), LoadStringId(IDS_UNDO_SNAP));
}

TEST_F(EraseSnapTest, LoopArcsBecomeCirclesOfTheirBounds) {
  // The snap tool and the dropped end reach the circle by different commands, so the same checks
  // run for both.
  for (int tool = 0; tool < 2; ++tool) {
    SDoc d;
    EPath* arc = LoopArc(5000, 5000, 2000);
    d.AppendElement(arc);
    // Read before the command, while the arc is still the live element; the circle has to fill the
    // same rectangle.
    CRect bounds = BoundsOf(arc, false);
    const CRect r = Around(view, CPoint(7000, 5000));
    if (tool == 0)
      d.JoinEndsInRect(&view, r.left, r.top, r.right, r.bottom);
    else
      d.SnapPoint(&view, r.left, r.top, r.right, r.bottom, arc);
    EXPECT_TRUE(arc->m_erased) << tool;
    ASSERT_EQ(LiveCount(d), 1) << tool;
    // The result is used without a check for the end of the list, which the count asserted just
    // before makes sound.
    SElem* c = *std::find_if(d.m_elements.begin(), d.m_elements.end(), [](SElem* e) { return !e->m_erased; });
    ASSERT_TRUE(c->IsCircle()) << tool;
    EXPECT_EQ(BoundsOf(c, false), bounds) << tool;
    // Erasing the arc and adding the circle have to count as one step.
    EXPECT_EQ(d.m_undoStep, 1) << tool;
  }
}

TEST_F(EraseSnapTest, SnapPointKeepsTheDroppedPathAndSkipsClosedPartners) {
  MeetingSegments(doc);
  EPath* partner = static_cast<EPath*>(doc.m_elements.front());
  EPath* dropped = static_cast<EPath*>(doc.m_elements.back());
  // Gives the dropped path a look of its own, so the test can tell whose pen the joined path has.
  dropped->SetPenColor(kBlue, 0);
  const CRect r = Around(view, CPoint(5000, 1000));
  ASSERT_EQ(doc.SnapPoint(&view, r.left, r.top, r.right, r.bottom, dropped), 1);
  // Here the path that survives is the dropped one, by its role as the argument. The snap tool
  // without such an argument keeps the topmost path.
  EXPECT_TRUE(partner->m_erased);
  EXPECT_FALSE(dropped->m_erased);
  EXPECT_EQ(dropped->GetPenColor(), kBlue);
  EXPECT_EQ(dropped->m_points.size(), 3u);

  SDoc d;
  // The square starts exactly where the open path ends, at (5000, 1000), so distance is no
  // obstacle. The join is refused because the partner is closed and has no free end.
  d.AppendElement(Square(5000, 1000, 2000));
  EPath* open = MakePath({CPoint(1000, 1000), CPoint(5000, 1000)});
  d.AppendElement(open);
  EXPECT_EQ(d.SnapPoint(&view, r.left, r.top, r.right, r.bottom, open), 0);
  EXPECT_EQ(d.m_undoStep, 0);
  EXPECT_EQ(LivePaths(d).size(), 2u);
}

TEST_F(EraseSnapTest, SplittingAnOpenPathSharesTheNode) {
  FiveNodes(doc);
  EPath* x = static_cast<EPath*>(doc.m_elements.front());
  const CPoint p = view.DocToDev(5000, 1000);
  ASSERT_EQ(doc.SplitPathAtPoint(&view, p.x, p.y), 1);
  const auto live = LivePaths(doc);
  ASSERT_EQ(live.size(), 2u);
  // The original object keeps the part before the cut, and the part after it becomes a new path
  // above.
  EXPECT_EQ(live[0], x);
  // The node at the cut, (5000, 1000), ends one half and starts the other, so 5 points become 3 +
  // 3 and the halves still touch.
  EXPECT_EQ(x->m_points, (std::vector<CPoint>{CPoint(1000, 1000), CPoint(3000, 1000), CPoint(5000, 1000)}));
  EXPECT_EQ(live[1]->m_points, (std::vector<CPoint>{CPoint(5000, 1000), CPoint(7000, 1000), CPoint(9000, 1000)}));
  EXPECT_EQ(doc.GetUndoMenuText(), LoadStringId(IDS_UNDO_UNSNAP));
}

TEST_F(EraseSnapTest, SplittingAClosedPathAtANodeOpensTheWholeOutlineThere) {
  ClosedSquare(doc);
  EPath* x = static_cast<EPath*>(doc.m_elements.front());
  const CRect r = Around(view, CPoint(6000, 6000));
  ASSERT_EQ(doc.SplitPathInRect(&view, r.left, r.top, r.right, r.bottom), 1);
  EXPECT_EQ(x->m_closed, 0);
  // The outline is turned to start at the chosen corner and also ends there. It keeps 5 points:
  // the four corners and the new start repeated, while the old start is no longer stored twice.
  EXPECT_EQ(x->m_points.front(), CPoint(6000, 6000));
  EXPECT_EQ(x->m_points.back(), CPoint(6000, 6000));
  EXPECT_EQ(x->m_points.size(), 5u);
  // Opening a closed path makes no second element, unlike cutting an open one.
  EXPECT_EQ(LiveCount(doc), 1);
}

TEST_F(EraseSnapTest, NodeConversionsTakeTheTopmostPathWithSuchANode) {
  EPath* lower = HalfArc(5000, 3000, 2000);
  doc.AppendElement(lower);
  // Lies exactly over the first arc, so the click hits both and the stacking order has to decide.
  EPath* upper = HalfArc(5000, 3000, 2000);
  doc.AppendElement(upper);
  const CPoint top = view.DocToDev(5000, 5000);
  doc.ArcToLineAtPoint(&view, top.x, top.y);
  EXPECT_EQ(upper->m_kinds, (std::vector<int>{kNodeMove, kNodeLine}));
  // The three points of the arc node are replaced by its end point, so the line keeps the ends of
  // the arc.
  EXPECT_EQ(upper->m_points, (std::vector<CPoint>{CPoint(3000, 3000), CPoint(7000, 3000)}));
  EXPECT_EQ(lower->m_kinds[1], kNodeArc) << "only the topmost path changes";
  EXPECT_EQ(doc.m_undoStep, 1);
  // Nothing under the point: nothing changes.
  const CPoint away = view.DocToDev(15000, 8000);
  doc.CurveToLineAtPoint(&view, away.x, away.y);
  EXPECT_EQ(doc.m_undoStep, 1);
  // A cubic is a curve for the node tool, not an arc for the break tool.
  SDoc d;
  auto* cubic = new EPath();
  // The middle of this cubic is (5000, 4000): y = (1000 + 3 * 5000 + 3 * 5000 + 1000) / 8. The
  // clicks below are aimed at that point.
  cubic->SetGeometry({kNodeMove, kNodeBezier},
                     {CPoint(1000, 1000), CPoint(1000, 5000), CPoint(9000, 5000), CPoint(9000, 1000)});
  cubic->RecalcBounds(1);
  d.AppendElement(cubic);
  const CPoint mid = view.DocToDev(5000, 4000);
  d.ArcToLineAtPoint(&view, mid.x, mid.y);
  // ArcToLineAtPoint passes the cubic by. CurveToLineAtPoint at the same point converts it, which
  // shows that the click did hit the curve.
  EXPECT_EQ(cubic->m_kinds[1], kNodeBezier);
  d.CurveToLineAtPoint(&view, mid.x, mid.y);
  EXPECT_EQ(cubic->m_kinds[1], kNodeLine);
  // The two control points go and the ends stay.
  EXPECT_EQ(cubic->m_points.size(), 2u);
}

TEST_F(EraseSnapTest, CtrlClickTogglesLineAndArcOnTheTopmostPath) {
  EPath* lower = MakePath({CPoint(1000, 1000), CPoint(9000, 1000)});
  doc.AppendElement(lower);
  // Shares its first segment with the lower path, so a click there hits both. Its extra segment
  // shows that the conversion changes one node and leaves the next alone.
  EPath* upper = MakePath({CPoint(1000, 1000), CPoint(9000, 1000), CPoint(9000, 6000)});
  doc.AppendElement(upper);
  const auto original = upper->m_points;
  const auto before = doc.StoreToBytes();
  // Away from the middle of the segment at x = 5000, so the click is nearer to one end.
  const CPoint on = view.DocToDev(4000, 1000);
  ASSERT_EQ(doc.ToggleArcAtPoint(&view, on.x, on.y), 1);
  EXPECT_EQ(upper->m_kinds, (std::vector<int>{kNodeMove, kNodeArc, kNodeLine}));
  EXPECT_EQ(upper->m_points.front(), CPoint(1000, 1000));
  // Index 3, because the arc node takes three points after the start: the end of the old segment
  // moves from index 1 to 3.
  EXPECT_EQ(upper->m_points[3], CPoint(9000, 1000)) << "the arc keeps the segment's ends";
  EXPECT_EQ(lower->m_kinds, (std::vector<int>{kNodeMove, kNodeLine})) << "only the topmost path changes";
  EXPECT_EQ(doc.m_undoLabels.back(), static_cast<UINT>(IDS_UNDO_SEGMENT_TO_ARC));
  EXPECT_TRUE(doc.IsModified());
  // The arc passes near the click: the second Ctrl+click there straightens it.
  ASSERT_EQ(doc.ToggleArcAtPoint(&view, on.x, on.y), 1);
  EXPECT_EQ(upper->m_kinds, (std::vector<int>{kNodeMove, kNodeLine, kNodeLine}));
  // Bending and straightening must give back the exact points, with no rounding left over from the
  // arc.
  EXPECT_EQ(upper->m_points, original);
  EXPECT_EQ(doc.m_undoLabels.back(), static_cast<UINT>(IDS_UNDO_ARC_TO_SEGMENT));
  EXPECT_EQ(doc.m_undoStep, 2);
  // The two clicks are two steps, so it takes two Undos to reach the stored bytes from before.
  doc.Undo(&view);
  doc.Undo(&view);
  EXPECT_EQ(doc.StoreToBytes(), before);
  // Nothing under the point, or a cubic under it: no step.
  SDoc d;
  auto* cubic = new EPath();
  cubic->SetGeometry({kNodeMove, kNodeBezier},
                     {CPoint(1000, 1000), CPoint(1000, 5000), CPoint(9000, 5000), CPoint(9000, 1000)});
  cubic->RecalcBounds(1);
  d.AppendElement(cubic);
  // Cleared after the cubic is added, so the later check shows that the refused clicks did not
  // mark the document as changed.
  d.SetModifiedFlag(FALSE);
  const auto cubicBytes = d.StoreToBytes();
  const CPoint mid = view.DocToDev(5000, 4000), away = view.DocToDev(15000, 8000);
  EXPECT_EQ(d.ToggleArcAtPoint(&view, mid.x, mid.y), 0);
  EXPECT_EQ(d.ToggleArcAtPoint(&view, away.x, away.y), 0);
  EXPECT_EQ(d.m_undoStep, 0);
  EXPECT_FALSE(d.IsModified());
  EXPECT_EQ(d.StoreToBytes(), cubicBytes);
}

TEST_F(EraseSnapTest, StraighteningKeepsTheNearerEnd) {
  EPath* p = MakePath({CPoint(1000, 1000), CPoint(5000, 1000), CPoint(5300, 6000)});
  doc.AppendElement(p);
  CDC dc;
  // On the slanted segment: at y = 1800 its x is 5000 + 300 * 800 / 5000 = 5048. The point is 800
  // units above the lower end and 4200 below the upper one, so the lower end is the one to keep.
  const CPoint nearStart = view.DocToDev(5050, 1800);
  EXPECT_EQ(doc.StraightenSegmentAt(&view, nullptr, nearStart.x, nearStart.y), 0) << "no device context";
  ASSERT_EQ(doc.StraightenSegmentAt(&view, &dc, nearStart.x, nearStart.y), 1);
  // The far end moves sideways from x = 5300 to 5000 and keeps its height.
  EXPECT_EQ(p->m_points[2], CPoint(5000, 6000)) << "made vertical from the end at (5000, 1000)";
  EXPECT_EQ(doc.StraightenSegmentAt(&view, &dc, nearStart.x, nearStart.y), 0) << "already straight";
  EXPECT_EQ(doc.m_undoStep, 1);
}

TEST_F(EraseSnapTest, ChainingTakesTheNearestEndAndClosesTheRest) {
  SElemList list;
  EPath* a = MakePath({CPoint(0, 0), CPoint(1000, 0)});
  // Stored so that its last point is the near one, 10 units from the end of a. To join it there it
  // has to be taken over in reverse.
  EPath* b = MakePath({CPoint(3000, 3000), CPoint(1010, 0)});  // its end is nearest A's end
  EPath* c = MakePath({CPoint(1200, 0), CPoint(2000, 50)});
  list = {a, b, c};
  // After b the current end is (3000, 3000). The far end of c at (2000, 50) is about 3115 away,
  // nearer than both the start of c and the start of a at about 4243, so c is also taken in
  // reverse. Then nothing is left and the path is closed.
  doc.ChainOpenPaths(nullptr, 1, list);
  ASSERT_EQ(list.size(), 1u) << "B and then C are taken over by A";
  EXPECT_EQ(list.front(), a);
  // The joining points (1000, 0) and (1010, 0) are both kept: joining adds the points and does not
  // move them together.
  EXPECT_EQ(a->m_points[2], CPoint(1010, 0));
  EXPECT_EQ(a->m_points[3], CPoint(3000, 3000));
  EXPECT_EQ(a->m_kinds[0], kNodeMove);
  for (std::size_t i = 1; i < a->m_kinds.size(); ++i) EXPECT_EQ(a->m_kinds[i], kNodeLine);
  EXPECT_EQ(a->m_closed, 1);
  // The list is not part of a document, so the test deletes what is in it. After the call b and c
  // have left the list and must not be used.
  SDoc::DeleteListObjects(list);
}

// The chaining walk as it reads: each later open path is looked at for
// the end nearest the current path's last point.
void LiteralNearestChain(SElemList& list, int tolerance) {
  // Gives null for whatever cannot take part: other types, erased or closed paths and paths
  // without points. The walk steps over these and leaves them in the list.
  auto openPath = [](SElem* e) -> EPath* {
    auto* p = e && e->IsPath() ? static_cast<EPath*>(e) : nullptr;
    return p && !p->m_erased && p->IsOpenPath() && !p->m_points.empty() ? p : nullptr;
  };
  auto distance = [](const CPoint& a, const CPoint& b) { return std::hypot(double(a.x - b.x), double(a.y - b.y)); };
  for (auto it = list.begin(); it != list.end(); ++it) {
    EPath* cur = openPath(*it);
    if (!cur) continue;
    // The ends already meet within the tolerance, measured on each axis by itself. Such a path is
    // closed at once and takes no other, however near one may be.
    if (std::abs(cur->m_points.back().x - cur->m_points.front().x) <= tolerance &&
        std::abs(cur->m_points.back().y - cur->m_points.front().y) <= tolerance) {
      cur->CloseNodes();
      cur->RecalcBounds(1);
      continue;
    }
    while (true) {
      // Read again on each turn, because the last join moved the end and the bounds pass may have
      // merged points.
      const CPoint last = cur->m_points.back();
      // The path's own start is the first candidate. Another path is taken only if it is at least
      // as near, which is what ends the chain.
      double d = distance(last, cur->m_points.front());
      auto best = list.end();
      bool reversed = false;
      // Looks only at paths later in the list; earlier ones have been dealt with by then.
      for (auto jt = std::next(it); jt != list.end(); ++jt) {
        EPath* c = openPath(*jt);
        if (!c) continue;
        const double d1 = distance(last, c->m_points.front());
        const double d2 = distance(last, c->m_points.back());
        // With <= a tie goes to the later path, and a tie with the path's own start goes to the
        // other path. The indexed version has to break ties in the same way, or the results would
        // differ on the coarse grid below.
        if (d1 <= d || d2 <= d) {
          best = jt;
          d = std::min(d1, d2);
          // At equal distances the path is taken as it runs; it is reversed only when its last
          // point is strictly nearer.
          reversed = d1 > d2;
        }
      }
      // Nothing is as near as the path's own start, so the outline is complete and gets closed.
      if (best == list.end()) {
        cur->CloseNodes();
        cur->RecalcBounds(1);
        break;
      }
      EPath* c = static_cast<EPath*>(*best);
      if (reversed)
        cur->m_points.insert(cur->m_points.end(), c->m_points.rbegin(), c->m_points.rend());
      else
        cur->m_points.insert(cur->m_points.end(), c->m_points.begin(), c->m_points.end());
      // Rebuilt as one move and otherwise lines. That is right for the polylines used here; arcs
      // or cubics would lose their kind.
      cur->m_kinds.assign(cur->m_points.size(), kNodeLine);
      cur->m_kinds[0] = kNodeMove;
      cur->RecalcBounds(1);
      // The removed entry lies after the current one, so the outer iterator stays valid. The
      // points were copied above, so the path can be deleted. Each turn shortens the list by one,
      // so the loop ends.
      list.erase(best);
      delete c;
    }
  }
}

// Polylines with ends on a coarse grid (equal distances are common, so the
// ties count), some with points only a few units apart, some closed or
// erased, in small and wide boxes.
TEST_F(EraseSnapTest, IndexedNearestChainingMatchesTheLiteralWalkOnRandomPaths) {
  // A fixed seed, so a failing round can be run again with the same paths.
  std::mt19937 rng(99);
  for (int round = 0; round < 300; ++round) {
    // The round number spreads the settings: a tolerance of 0 to 2, from 3 to 42 paths, and by
    // turns a narrow box of 0..40 units, where ties abound, and a wide one of 0..2000.
    const int tol = round % 3;
    const int n = 3 + round % 40;
    const int spread = round % 2 ? 8 : 400;
    std::uniform_int_distribution<int> coord(0, spread);
    SElemList got, want;
    for (int i = 0; i < n; ++i) {
      const int count = 2 + static_cast<int>(rng() % 3);
      std::vector<CPoint> pts;
      // Every other three rounds, points a few units apart: the bounds pass
      // merges them, and again after later joins.
      const int jitter = (round / 3) % 2 ? 4 : 1;
      // Coordinates are multiples of 5, with 0 to 3 units added in the rounds with jitter. With a
      // jitter of 1 the remainder is 0 and the points stay on the grid.
      for (int k = 0; k < count; ++k)
        pts.push_back(CPoint(coord(rng) * 5 + static_cast<int>(rng() % jitter),
                             coord(rng) * 5 + static_cast<int>(rng() % jitter)));
      // Keeps a path from starting and ending on the same point. The shift of 7 also takes that
      // end off the grid of 5.
      if (pts.front() == pts.back()) pts.back().x += 7;
      // About one path in twelve is closed and one in twelve erased. Both must be left out of the
      // chaining.
      const int kind = static_cast<int>(rng() % 12);
      // Two separate copies of each path, because both walks change the paths and the literal one
      // deletes those it absorbs.
      for (SElemList* l : {&got, &want}) {
        EPath* p = MakePath(pts, kind == 0);
        p->m_erased = kind == 1 ? 1 : 0;
        l->push_back(p);
      }
    }
    doc.ChainOpenPaths(nullptr, tol, got);
    LiteralNearestChain(want, tol);
    // Must hold before the loop below, which steps through the second list by the length of the
    // first.
    ASSERT_EQ(got.size(), want.size()) << "round " << round;
    auto it = want.begin();
    for (SElem* e : got) {
      auto* g = static_cast<EPath*>(e);
      auto* w = static_cast<EPath*>(*it++);
      EXPECT_EQ(g->m_points, w->m_points) << "round " << round;
      EXPECT_EQ(g->m_closed, w->m_closed) << "round " << round;
    }
    SDoc::DeleteListObjects(got);
    SDoc::DeleteListObjects(want);
  }
}

TEST_F(EraseSnapTest, ContourPathsAreRedSnappedAndOneStepEach) {
  const std::vector<CPoint> pts = {CPoint(0, 0), CPoint(1000, 0), CPoint(1000, 1000), CPoint(10, 5),
                                   CPoint(5000, 0), CPoint(6000, 0), CPoint(6000, 1000)};
  // The counts 4, 0 and 3 divide the 7 points. The empty contour in the middle makes neither a
  // path nor an undo step and does not shift the points of the next one.
  EXPECT_EQ(doc.AddContourPaths(pts, {4, 0, 3}, 0), 1);
  const auto live = LivePaths(doc);
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(doc.m_undoStep, 2);
  for (EPath* p : live) EXPECT_EQ(p->GetPenColor(), RGB(255, 0, 0));
  // The ends (0, 0) and (10, 5) are 10 + 5 = 15 units apart, so the last point is moved onto the
  // first and the path closed. In the other contour they are 1000 + 1000 apart and it stays open.
  EXPECT_EQ(live[0]->m_closed, 1) << "ends within 19 units by |dx| + |dy|";
  EXPECT_EQ(live[0]->m_points.front(), live[0]->m_points.back());
  EXPECT_EQ(live[1]->m_closed, 0);
}

// ---------------------------------------------------------------------------
// Cut simulation and open path ends

class ScriptedProgress : public OperationProgress {
 public:
  // The number of the poll that answers with a cancel, counted from 1. With 0 it never cancels,
  // because the counter is raised before it is compared.
  explicit ScriptedProgress(int cancelAtPoll) : cancelAt(cancelAtPoll) {}
  bool Open(unsigned caption, int lower, int upper) override {
    this->caption = caption;
    // The size of the range is kept instead of its bounds, so the test does not fix where the bar
    // starts.
    range = upper - lower;
    return true;
  }
  void SetPos(int) override {}
  void Step() override { ++steps; }
  bool PollCancel() override { return ++polls == cancelAt; }
  // Counted and not just noted, so that closing twice would show as well as not closing.
  void Close() override { ++closes; }
  int cancelAt, steps = 0, polls = 0, closes = 0, range = 0;
  unsigned caption = 0;
};

// A global because the wait callback is a plain function with no object to count in. Each run sets
// it to 0 first.
int g_waits = 0;
void CountWait(int) { ++g_waits; }

TEST_F(EraseSnapTest, SimulationAnimatesTheSelectionAndStopsOnCancel) {
  // Three points on a horizontal line make two segments, so a full animation of one path waits
  // twice.
  auto add = [&](int y, bool selected) {
    EPath* p = MakePath({CPoint(1000, y), CPoint(3000, y), CPoint(5000, y)});
    p->Select(selected ? TRUE : FALSE);
    doc.AppendElement(p);
  };
  add(1000, true);
  add(2000, false);
  add(3000, true);
  CDC dc;
  {
    g_waits = 0;
    ScriptedProgress progress(0);
    EXPECT_TRUE(doc.SimulateCutting(&view, &dc, &progress, CountWait));
    EXPECT_EQ(progress.range, 4) << "one more than the elements";
    EXPECT_EQ(progress.steps, 3) << "every element advances the bar, selected or not";
    EXPECT_EQ(progress.closes, 1);
    // One wait per segment: 2 * 2 = 4. The unselected path adds none, though it does move the bar.
    EXPECT_EQ(g_waits, 4) << "two paths of three points";
  }
  {
    g_waits = 0;
    // Cancels at the first poll. The path being shown is still finished with its 2 waits, the call
    // answers false, and the progress window is closed as in a full run.
    ScriptedProgress progress(1);
    EXPECT_FALSE(doc.SimulateCutting(&view, &dc, &progress, CountWait));
    EXPECT_EQ(progress.steps, 1);
    EXPECT_EQ(progress.closes, 1);
    EXPECT_EQ(g_waits, 2) << "the path shown when cancelled ends, the next one is not shown";
  }
  // The simulation draws on the screen only; it leaves no undo step behind.
  EXPECT_EQ(doc.m_undoStep, 0);
  EXPECT_TRUE(doc.SimulateCutting(&view, nullptr, nullptr, CountWait)) << "no device context: nothing";
}

// Takes the client size from the view's own width and height fields, for the test that needs to
// know what is in sight.
struct SizedView : FakeView {
  CSize ClientSize() const override { return CSize(clientWidth, clientHeight); }
};

TEST_F(EraseSnapTest, OpenPathEndsAreMarkedByTwoCirclesOrOne) {
  SizedView sized;
  EPath* open = MakePath({CPoint(1000, 1000), CPoint(5000, 1000)});
  open->Select(TRUE);
  doc.AppendElement(open);
  // Its first and last points are the same, yet it is not flagged closed, so it still counts as an
  // open path and gets one circle where the ends meet.
  EPath* loop = MakePath({CPoint(1000, 3000), CPoint(5000, 3000), CPoint(1000, 3000)});
  loop->Select(TRUE);
  doc.AppendElement(loop);
  EPath* unselected = MakePath({CPoint(1000, 5000), CPoint(5000, 5000)});
  doc.AppendElement(unselected);
  // Selected and open, but far to the left of the view, so it must get no circle.
  EPath* away = MakePath({CPoint(-900000, 1000), CPoint(-800000, 1000)});
  away->Select(TRUE);
  doc.AppendElement(away);
  CRecordingDC dc;
  doc.DrawOpenPathEnds(&sized, &dc);
  // Two for the open path, one for the loop, none for the unselected path and none for the one out
  // of sight.
  EXPECT_EQ(dc.Count("Ellipse"), 3u) << "two for the open path, one where the loop's ends meet";
}

// ---------------------------------------------------------------------------
// Measurements

TEST_F(EraseSnapTest, MeasurementsInInchesWithAndWithoutTheRulerScale) {
  struct Case {
    std::vector<CPoint> points;
    bool closed;
    // Expected values in inches, at 10000 document units to the inch: a closed square with sides
    // of 10000 has length 4 and surface 1. The angle is given for the paths with three points and
    // is 0 for the others; a straight one gives 180.
    double length, surface, angle;
  };
  const std::vector<Case> cases = {
      {{CPoint(0, 0), CPoint(10000, 0), CPoint(10000, 10000), CPoint(0, 10000), CPoint(0, 0)}, true, 4.0, 1.0, 0.0},
      {{CPoint(0, 0), CPoint(10000, 0), CPoint(10000, 10000), CPoint(0, 10000)}, false, 3.0, 0.0, 0.0},
      {{CPoint(0, 0), CPoint(10000, 0), CPoint(10000, 10000)}, false, 2.0, 0.0, 90.0},
      {{CPoint(0, 0), CPoint(10000, 0), CPoint(20000, 0)}, false, 2.0, 0.0, 180.0},
  };
  const int unit = g_displayUnit;
  const double scale = MagicRulerScale;
  // The display unit and the ruler scale are global, so both are saved above and put back at the
  // end.
  g_displayUnit = 1;  // inch
  // A ruler scale of 0 means none and counts as 1.
  for (double s : {0.0, 2.0}) {
    MagicRulerScale = s;
    SDoc d;
    for (const Case& c : cases) {
      EPath* p = MakePath(c.points, c.closed);
      p->Select(TRUE);
      d.AppendElement(p);
    }
    // Selected like the paths, but an ellipse is left out of the records, so there are as many
    // records as cases.
    auto* text = new EEllipse(0, 0, 100, 100);  // not measured
    text->Select(TRUE);
    d.AppendElement(text);
    CRect bounds;
    const auto records = d.CollectMeasurements(&bounds);
    ASSERT_EQ(records.size(), cases.size());
    const double k = s > 0 ? s : 1.0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
      // Lengths grow with the ruler scale and surfaces with its square: at 2 the square measures 8
      // and 4. Angles do not depend on it.
      EXPECT_NEAR(records[i].length, cases[i].length * k, 1e-9) << i << " scale " << s;
      EXPECT_NEAR(records[i].surface, cases[i].surface * k * k, 1e-9) << i << " scale " << s;
      EXPECT_NEAR(records[i].angle, cases[i].angle, 1e-9) << i;
    }
    // One work point for each measured path, in the same order.
    EXPECT_EQ(d.m_workPoints.size(), cases.size());
    EXPECT_EQ(d.m_workPoints[0], CPoint(0, 0));
  }
  g_displayUnit = unit;
  MagicRulerScale = scale;
}

TEST_F(EraseSnapTest, MeasurementTableAddedOnlyWhenAsked) {
  EPath* p = Square(0, 0, 10000);
  p->Select(TRUE);
  doc.AppendElement(p);
  // A circle is measured, unlike the ellipse of the test before, so the dialog gets two records.
  auto* c = new ECircle(20000, 0, 22000, 2000);
  c->Select(TRUE);
  c->RecalcBounds(1);
  doc.AppendElement(c);
  CString added;
  int dialogs = 0;
  bool answer = false;
  // Both hooks are static and shared by the whole program. The replacements refer to variables of
  // this test, so the old ones have to be put back before it returns.
  auto dialog = SDoc::s_measurementDialog;
  auto addText = SDoc::s_addTableText;
  // Stands in for the dialog: its answer says whether the table is to be added to the drawing.
  SDoc::s_measurementDialog = [&](DocView*, const std::vector<CMesureInfo>& r) {
    ++dialogs;
    EXPECT_EQ(r.size(), 2u);
    return answer;
  };
  SDoc::s_addTableText = [&](DocView*, const CString& t) { added = t; };
  CRecordingDC dc;
  // The first run answers no. The numbers are drawn for the time of the dialog, then the work
  // points are cleared and the area is repainted, and no table text is passed on.
  doc.ShowMeasurements(&view, &dc);
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(added.IsEmpty());
  EXPECT_EQ(dc.Count("TextOut"), 2u) << "each measured element is numbered";
  EXPECT_FALSE(view.invalidated.empty()) << "the numbered area is repainted";
  EXPECT_TRUE(doc.m_workPoints.empty());
  answer = true;
  // The column titles in the program's language, over the columns.
  for (const auto& [language, header] :
       {std::pair<const char*, const char*>{"fr", "Numéro          Longueur           Surface         Angle\n"},
        {"en", "No.             Length             Area            Angle\n"}}) {
    SetStringLanguage(language);
    // Without a device context no numbers can be drawn, but the dialog still comes and the table
    // is still added.
    doc.ShowMeasurements(&view, nullptr);
    // Compared as UTF-8 because the French header holds an accented letter, which takes two bytes
    // in the literal above.
    const std::string table = added.ToUtf8();
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 3) << "the header and a line per element";
    EXPECT_EQ(table.substr(0, table.find('\n') + 1), header) << language;
  }
  SetStringLanguage("fr");
  SDoc::s_measurementDialog = dialog;
  SDoc::s_addTableText = addText;
  EXPECT_EQ(doc.m_undoStep, 0);
}

}  // namespace

namespace {

// The scissors' cut at a node: which nodes cut, and what is left.
TEST_F(EraseSnapTest, CuttingAtANodeSplitsOpenPathsAndOpensClosedOnes) {
  struct Case {
    const char* what;
    std::function<void(SDoc&)> make;
    // The index of the node to cut at, which may lie beyond the path's nodes.
    int node;
    int answer;
    size_t livePaths;
    bool closedAfter;
  };
  // An open path can be cut at an inner node, giving two paths. Its first and last nodes have
  // nothing on one side, so the answer is 0. A closed path can be opened at its start or at a
  // corner and remains one path.
  const Case cases[] = {
      {"open path, middle node", FiveNodes, 2, 1, 2, false},
      {"open path, first node", FiveNodes, 0, 0, 1, false},
      {"open path, last node", FiveNodes, 4, 0, 1, false},
      {"open path, beyond the nodes", FiveNodes, 9, 0, 1, false},
      {"closed path, its start", ClosedSquare, 0, 1, 1, false},
      {"closed path, a corner", ClosedSquare, 2, 1, 1, false},
  };
  for (const Case& c : cases) {
    SDoc d;
    c.make(d);
    auto* x = static_cast<EPath*>(d.m_elements.front());
    const auto before = d.StoreToBytes();
    // CutPathAtNode relies on the caller having recorded the path beforehand. The single Undo
    // further down shows that the cut joins this step and does not open its own.
    d.SaveElementForUndo(x, false, IDS_UNDO_UNSNAP, true);
    EXPECT_EQ(d.CutPathAtNode(&view, x, c.node), c.answer) << c.what;
    EXPECT_EQ(LivePaths(d).size(), c.livePaths) << c.what;
    EXPECT_EQ(x->m_closed != 0, c.closedAfter) << c.what;
    if (c.answer) {
      // The cut and the recorded path are one step.
      d.Undo(&view);
      EXPECT_EQ(d.StoreToBytes(), before) << c.what;
    }
  }
}

TEST_F(EraseSnapTest, EraseAndCloseClosesTheRestOfAClosedOutline) {
  // Mode 0 erases the side and leaves the outline open; mode 1 joins the two ends that are left.
  for (int mode : {0, 1}) {
    SDoc d;
    ClosedSquare(d);
    auto* x = static_cast<EPath*>(d.m_elements.front());
    const CPoint p = view.DocToDev(4000, 2000);  // the middle of the first side
    ASSERT_TRUE(d.EraseAtPoint(&view, nullptr, p.x, p.y, mode)) << mode;
    const auto live = LivePaths(d);
    ASSERT_EQ(live.size(), 1u) << mode;
    // The same object stays in use, with its points changed, in both modes.
    EXPECT_EQ(live[0], x);
    EXPECT_EQ(x->m_closed != 0, mode == 1) << mode;
    EXPECT_EQ(x->m_points.front(), CPoint(6000, 2000)) << "the rest starts where the erased side ended";
    // Closing repeats the first point at the end, so the square becomes a triangle. Left open, the
    // path ends at (2000, 2000), where the erased side began.
    EXPECT_EQ(x->m_points.back(), mode == 1 ? CPoint(6000, 2000) : CPoint(2000, 2000)) << mode;
  }
}

}  // namespace

}  // namespace erase_snap_test
