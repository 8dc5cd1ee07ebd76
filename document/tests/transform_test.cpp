/*
 * Checks the document's copy, move, scale, resize, mirror, rotate, skew and delete operations on
 * boxes with round coordinates. A typical test adds boxes through the fixture, runs one operation,
 * compares the bounds and then the undo step and label, often with Undo and Redo after it. Copies
 * in line and tracker resizing run from tables of cases. Expected rectangles are written as left,
 * bottom, right, top in document units, while tracker rectangles are in client pixels at 10 units
 * each.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "document/tests/test_support.h"
#include "geometry/settings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace transform_test {

namespace {

class TransformTest : public ::testing::Test {
 protected:
  // The box is appended without an undo step, so the tests can count steps from 0. It is selected
  // before it enters the document.
  TestBox* Add(int l, int b, int r, int t, bool selected = true) {
    auto* box = new TestBox(l, b, r, t);
    box->Select(selected);
    doc.AppendElement(box);
    return box;
  }
  // Undone copies stay in the element list marked as erased, so counting live elements needs this
  // filter and not the size of the list.
  std::vector<CRect> LiveBounds() const {
    std::vector<CRect> out;
    for (SElem* e : doc.m_elements)
      if (!e->m_erased) out.push_back(BoundsOf(e));
    return out;
  }

  // Declared before the document so that the settings are in force when it is constructed and are
  // put back only after it is destroyed.
  DocSettingsScope settings;
  FakeView view;
  SDoc doc;
};

// An empty list of offsets means that the call must add no copy and record no step.
struct LineCase {
  const char* name;
  int direction;
  int count;
  std::vector<CPoint> offsets;  // lower-left corner of each copy
};

class CopiesInLineTest : public TransformTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(CopiesInLineTest, PlacesCopies) {
  const LineCase c = GetParam();
  doc.m_pageHeight = 10000;
  // Selection 2000 wide and 3000 high at (1000, 1000); gaps 500 (gap1) and 250 (gap2).
  TestBox* original = Add(1000, 1000, 3000, 4000);
  // The vertical pitch is 3000 + 500 = 3500 and the horizontal one 2000 + 250 = 2250, so a row
  // starts its copies at 3250, 5500 and 7750. In FillPage the first copy ends at 7500, but the
  // next would end at 11000, past the page height. ColumnUp does place a copy there, so direction
  // 1 is not bound by the page.
  doc.MultipleCopiesInLine(&view, c.count, 500, 250, c.direction);
  // This must stop the test on a mismatch, since the loop below steps the iterator once per
  // expected copy and would run past the end of the list.
  ASSERT_EQ(doc.m_elements.size(), 1 + c.offsets.size());
  auto it = std::next(doc.m_elements.begin());
  for (const CPoint& p : c.offsets) {
    SElem* copy = *it++;
    EXPECT_EQ(BoundsOf(copy), Box(p.x, p.y, p.x + 2000, p.y + 3000)) << c.name;
    EXPECT_FALSE(copy->IsSelected());
  }
  EXPECT_TRUE(original->IsSelected());
  EXPECT_EQ(BoundsOf(original), Box(1000, 1000, 3000, 4000));
  EXPECT_EQ(doc.m_undoStep, c.offsets.empty() ? 0 : 1);
  if (!c.offsets.empty()) {
    doc.Undo(&view);
    EXPECT_EQ(LiveBounds().size(), 1u) << "one step takes every copy back";
  }
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Directions, CopiesInLineTest,
    ::testing::Values(
        LineCase{"Row", 0, 3, {{3250, 1000}, {5500, 1000}, {7750, 1000}}},
        LineCase{"RowLeft", 4, 2, {{-1250, 1000}, {-3500, 1000}}},
        LineCase{"ColumnUp", 1, 2, {{1000, 4500}, {1000, 8000}}},
        LineCase{"ColumnDown", -1, 1, {{1000, -2500}}},
        // Page height 10000: the second copy would pass it, so it starts the next column.
        LineCase{"FillPage", 2, 3, {{1000, 4500}, {3250, 1000}, {3250, 4500}}},
        LineCase{"None", 0, 0, {}}, LineCase{"UnknownDirection", 7, 3, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The document holds an element, but none is selected; neither kind of copy may then leave an
// empty undo step.
TEST_F(TransformTest, CopiesOfEmptySelectionAddNothing) {
  Add(0, 0, 100, 100, false);
  doc.MultipleCopiesInLine(&view, 3, 0, 0, 0);
  doc.MultipleCopiesOnCircle(&view, 3, 0, 0, 50, 50, 0.5, true);
  EXPECT_EQ(doc.m_elements.size(), 1u);
  EXPECT_EQ(doc.m_undoStep, 0);
}

TEST_F(TransformTest, CopiesOnCircleTurnAboutPoint) {
  Add(1000, -500, 2000, 500);
  // The box is a square centred on (1500, 0), so after quarter turns its bounds show where a copy
  // went, not whether the copy itself was turned.
  doc.MultipleCopiesOnCircle(&view, 2, 0, 0, 1500, 0, HALF_PI, false);
  ASSERT_EQ(doc.m_elements.size(), 3u);
  const auto bounds = LiveBounds();
  // The centre (1500, 0) goes to (0, 1500) and then to (-1500, 0).
  EXPECT_EQ(bounds[1], Box(-500, 1000, 500, 2000));
  EXPECT_EQ(bounds[2], Box(-2000, -500, -1000, 500));
}

TEST_F(TransformTest, MoveSelectionToPutsLowerLeftCorner) {
  TestBox* a = Add(1000, 2000, 3000, 3000);
  TestBox* b = Add(4000, 500, 5000, 1500);
  TestBox* other = Add(0, 0, 100, 100, false);
  // The corner belongs to the selection as a whole: left 1000 comes from the first box and bottom
  // 500 from the second. Both therefore move by (9000, 19500), and their distance from each other
  // stays.
  doc.MoveSelectionTo(&view, 10000, 20000, true);
  EXPECT_EQ(BoundsOf(a), Box(10000, 21500, 12000, 22500));
  EXPECT_EQ(BoundsOf(b), Box(13000, 20000, 14000, 21000));
  EXPECT_EQ(BoundsOf(other), Box(0, 0, 100, 100));
  EXPECT_EQ(doc.m_undoLabels.back(), IDS_UNDO_POSITION);
  doc.Undo(&view);
  EXPECT_EQ(BoundsOf(a), Box(1000, 2000, 3000, 3000));
  const int step = doc.m_undoStep;
  // With the last argument false the move happens without an undo step. Undo has put the corner
  // back at (1000, 500), so this shift is (-1000, -500).
  doc.MoveSelectionTo(&view, 0, 0, false);
  EXPECT_EQ(doc.m_undoStep, step);
  EXPECT_EQ(BoundsOf(b), Box(3000, 0, 4000, 1000));
}

TEST_F(TransformTest, MoveAllIncludesErasedButNotTemplatesUnlessAsked) {
  TestBox* a = Add(0, 0, 100, 100, false);
  TestBox* gone = Add(200, 0, 300, 100, false);
  gone->m_erased = 1;
  doc.MoveAllElements(0, 0, 50, 60, false);
  EXPECT_EQ(BoundsOf(a), Box(50, 60, 150, 160));
  EXPECT_EQ(BoundsOf(gone), Box(250, 60, 350, 160));
  // The fixed point is (50, 60): the erased box's left edge at 250 lies 200 away and goes to 450.
  // Erased elements follow so that they still fit the drawing if they come back.
  doc.ScaleAllElements(2.0, 50, 60, false);
  EXPECT_EQ(BoundsOf(a), Box(50, 60, 250, 260));
  EXPECT_EQ(BoundsOf(gone), Box(450, 60, 650, 260));
}

TEST_F(TransformTest, ScaleSelectionAboutLowerLeftWithPen) {
  TestBox* a = Add(1000, 1000, 2000, 2000);
  TestBox* b = Add(3000, 500, 4000, 1500);
  // The fixed point is the lower-left corner of the whole selection, (1000, 500), not that of each
  // box. The second box's left edge goes from 3000 to 1000 + 2 * 2000 = 5000.
  doc.ScaleSelection(2.0, 1);
  EXPECT_EQ(BoundsOf(a), Box(1000, 1500, 3000, 3500));
  EXPECT_EQ(BoundsOf(b), Box(5000, 500, 7000, 2500));
  EXPECT_EQ(a->GetPenWidth(), 40);
  EXPECT_EQ(doc.m_undoLabels.back(), IDS_UNDO_RESIZE);
  doc.Undo(&view);
  EXPECT_EQ(BoundsOf(b), Box(3000, 500, 4000, 1500));
  EXPECT_EQ(b->GetPenWidth(), 20);
}

TEST_F(TransformTest, ScaleToRectAnchorsTopLeft) {
  TestBox* a = Add(1000, 1000, 2000, 2000);
  // The first and fourth arguments fix the left and top edges; the size comes from the factors. In
  // the second call 1000 by 1000 becomes 2000 by 500, hung from top 9000 down to 8500. The two
  // calls together leave one label.
  doc.ScaleSelectionToRect(1000, 0, 0, 2000, 1.0, 1.0, 1);
  EXPECT_EQ(BoundsOf(a), Box(1000, 1000, 2000, 2000));
  EXPECT_EQ(a->m_arcConversions, 1);
  doc.ScaleSelectionToRect(5000, 0, 0, 9000, 2.0, 0.5, 0);
  EXPECT_EQ(BoundsOf(a), Box(5000, 8500, 7000, 9000));
  EXPECT_EQ(doc.m_undoLabels, std::vector<UINT>{IDS_UNDO_CONDENSE});
}

// A label of 0 marks a drag that must be refused: the bounds stay and no step is recorded.
struct ResizeCase {
  const char* name;
  int handle;
  CRect device;  // the tracker after the drag (client pixels)
  CRect expected;
  int penWidth;
  UINT label;
};

class ResizeTest : public TransformTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(ResizeTest, AppliesTrackerRectangle) {
  const ResizeCase c = GetParam();
  // Selection 1000..3000 x 1000..2000 in document units = pixels 100..300 x 800..900.
  TestBox* a = Add(1000, 1000, 3000, 2000);
  doc.ResizeSelectionToTracker(&view, c.device.left, c.device.top, c.device.right, c.device.bottom,
                               c.handle);
  EXPECT_EQ(BoundsOf(a), c.expected) << c.name;
  EXPECT_EQ(a->GetPenWidth(), c.penWidth) << c.name;
  // A refused drag has no step to undo, so the checks of Undo and Redo are left out.
  if (c.label == 0) {
    EXPECT_EQ(doc.m_undoStep, 0);
    return;
  }
  EXPECT_EQ(doc.m_undoStep, 1) << "one step for every handle";
  EXPECT_EQ(doc.m_undoLabels.back(), c.label);
  doc.Undo(&view);
  EXPECT_EQ(BoundsOf(a), Box(1000, 1000, 3000, 2000)) << c.name;
  doc.Redo(&view);
  EXPECT_EQ(BoundsOf(a), c.expected) << c.name;
}

// In the first case the tracker's height doubles from 100 to 200 pixels while its width triples.
// The height decides, so the box becomes 4000 wide, measured back from the right edge at 7000 to
// 3000. Corner handles double the pen with the box; side handles and moves leave it at 20.
INSTANTIATE_TEST_SUITE_P(
    Handles, ResizeTest,
    ::testing::Values(
        // Corner 2 (bottom right) dragged to double the height: the width doubles too.
        ResizeCase{"CornerKeepsAspectFromHeight", 2, CRect(100, 800, 700, 1000),
                   Box(3000, 0, 7000, 2000), 40, IDS_UNDO_TRANSFORM},
        ResizeCase{"TopLeftCorner", 0, CRect(0, 700, 300, 900), Box(0, 1000, 4000, 3000), 40,
                   IDS_UNDO_TRANSFORM},
        ResizeCase{"RightSideStretchesOnly", 5, CRect(100, 800, 500, 900), Box(1000, 1000, 5000, 2000),
                   20, IDS_UNDO_TRANSFORM},
        ResizeCase{"TopSide", 4, CRect(100, 700, 300, 900), Box(1000, 1000, 3000, 3000), 20,
                   IDS_UNDO_TRANSFORM},
        ResizeCase{"InsideMoves", 8, CRect(150, 600, 350, 700), Box(1500, 3000, 3500, 4000), 20,
                   IDS_UNDO_POSITION},
        ResizeCase{"FlattenedIsRefused", 2, CRect(100, 900, 300, 900), Box(1000, 1000, 3000, 2000), 20, 0},
        ResizeCase{"UnknownHandle", 9, CRect(0, 0, 50, 50), Box(1000, 1000, 3000, 2000), 20, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransformTest, MoveByTheTrackerIsUndoneExactlyOffTheGrid) {
  // Edges off the 10-unit pixel grid come back from the tracker's pixels with
  // the upper and lower edges moved by different amounts.
  TestBox* a = Add(1003, 1007, 3001, 2004);
  TestBox* b = Add(2509, 1301, 2702, 1899);
  doc.ResizeSelectionToTracker(&view, 150, 600, 350, 700, 8);
  ASSERT_EQ(doc.m_undoStep, 1);
  const CRect movedA = BoundsOf(a);
  // Taken straight from the pixels, the left edge would move by 1500 - 1003 = 497 and the right
  // one by 3500 - 3001 = 499, which would stretch the box by 2.
  EXPECT_EQ(movedA.Width(), 1998) << "a move keeps the size";
  EXPECT_EQ(BoundsOf(b).left - 2509, movedA.left - 1003) << "every element moves alike";
  // The top member of an element rectangle holds its lower edge, so the comparison is with the
  // starting bottoms 1301 and 1007.
  EXPECT_EQ(BoundsOf(b).top - 1301, movedA.top - 1007);
  doc.Undo(&view);
  EXPECT_EQ(BoundsOf(a), Box(1003, 1007, 3001, 2004));
  EXPECT_EQ(BoundsOf(b), Box(2509, 1301, 2702, 1899));
  doc.Redo(&view);
  EXPECT_EQ(BoundsOf(a), movedA);
}

TEST_F(TransformTest, ResizeOfEmptySelectionDoesNothing) {
  TestBox* a = Add(1000, 1000, 3000, 2000, false);
  doc.ResizeSelectionToTracker(&view, 0, 0, 500, 500, 2);
  EXPECT_EQ(BoundsOf(a), Box(1000, 1000, 3000, 2000));
  EXPECT_EQ(doc.m_undoStep, 0);
}

TEST_F(TransformTest, MirrorAxes) {
  struct Case {
    int axis;
    bool changes;
  };
  for (const Case c : {Case{2, true}, Case{6, true}, Case{4, true}, Case{8, true}, Case{5, false}}) {
    // A new document for each axis lets every case start with untouched boxes and a step count of
    // 0.
    SDoc d;
    auto* small = new TestBox(0, 0, 1000, 1000);
    auto* wide = new TestBox(2000, 3000, 6000, 4000);
    small->Select(TRUE);
    wide->Select(TRUE);
    d.AppendElement(small);
    d.AppendElement(wide);
    // The selection spans 0..6000 by 0..4000. Axes 2 and 6 send y to 4000 - y, axes 4 and 8 send x
    // to 6000 - x, and axis 5 must change nothing and record no step.
    d.MirrorSelection(c.axis, 1);
    if (!c.changes) {
      EXPECT_EQ(BoundsOf(small), Box(0, 0, 1000, 1000));
      EXPECT_EQ(d.m_undoStep, 0);
      continue;
    }
    EXPECT_EQ(d.m_undoStep, 1);
    EXPECT_EQ(d.m_undoLabels.back(), IDS_UNDO_MIRROR);
    if (c.axis == 2 || c.axis == 6) {  // upside down inside the old box
      EXPECT_EQ(BoundsOf(small), Box(0, 3000, 1000, 4000)) << c.axis;
      EXPECT_EQ(BoundsOf(wide), Box(2000, 0, 6000, 1000)) << c.axis;
    } else {  // left and right exchanged
      EXPECT_EQ(BoundsOf(small), Box(5000, 0, 6000, 1000)) << c.axis;
      EXPECT_EQ(BoundsOf(wide), Box(0, 3000, 4000, 4000)) << c.axis;
    }
  }
}

TEST_F(TransformTest, RotateSelectionAndListAboutPoint) {
  TestBox* a = Add(1000, 0, 2000, 500);
  // A quarter turn about the origin sends (x, y) to (-y, x), so x 1000..2000 becomes y 1000..2000
  // and y 0..500 becomes x -500..0.
  doc.RotateSelection(0, 0, HALF_PI, 1);
  EXPECT_EQ(BoundsOf(a), Box(-500, 1000, 0, 2000));
  EXPECT_EQ(doc.m_undoLabels.back(), IDS_UNDO_ROTATE);
  doc.Undo(&view);
  EXPECT_EQ(BoundsOf(a), Box(1000, 0, 2000, 500));

  // The selection's rotation came before, so the flag is cleared first; otherwise the check below
  // could not tell what RotateList did.
  doc.SetModifiedFlag(FALSE);
  SElemList list;
  list.push_back(new TestBox(1000, 0, 2000, 500));
  doc.RotateList(list, 0, 0, PI, 0);
  EXPECT_EQ(BoundsOf(list.front()), Box(-2000, -500, -1000, 0));
  EXPECT_FALSE(doc.IsModified()) << "a private list is not the drawing";
  // These boxes were never added to the document, so the test has to delete them itself.
  SDoc::DeleteListObjects(list);
}

TEST_F(TransformTest, SkewSlantsAboutHorizontalLineThroughY) {
  TestBox* a = Add(0, 0, 100, 100);
  TestBox* b = Add(0, 0, 100, 100, false);
  // The test box records only the reference y and the slant, so 123 leaves no trace here. The
  // unselected box must keep a slant of 0.
  doc.SkewSelection(123, 456, 0.25, 1);
  EXPECT_EQ(a->m_lastSlantY, 456);
  EXPECT_DOUBLE_EQ(a->m_lastSlant, 0.25);
  EXPECT_EQ(a->m_arcConversions, 1);
  EXPECT_EQ(b->m_lastSlant, 0.0);
  EXPECT_EQ(doc.m_undoLabels.back(), IDS_UNDO_ITALIC);
}

TEST_F(TransformTest, SkewHandsATextToTheTextsOwnSlantAboutTheCorner) {
  TestBox* shape = Add(0, 0, 100, 100);
  // Kind 2 makes the box answer yes to IsTextLine.
  auto* text = new KindBox(200, 0, 300, 100, 2);
  text->Select(TRUE);
  doc.AppendElement(text);
  // The hook is static and thus shared by all documents. The lambda set below refers to a local
  // vector, so the old hook has to be back before the test ends.
  const auto keep = SDoc::s_skewText;
  struct Call {
    SElem* text;
    int x, y;
    double slant;
  };
  std::vector<Call> calls;
  SDoc::s_skewText = [&calls](SElem* e, int x, int y, double slant) { calls.push_back({e, x, y, slant}); };
  doc.SkewSelection(123, 456, 0.25, 1);
  // Put back before the checks, because a failing ASSERT leaves the test at once.
  SDoc::s_skewText = keep;
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, text);
  EXPECT_EQ(calls[0].x, 123);
  EXPECT_EQ(calls[0].y, 456);
  EXPECT_DOUBLE_EQ(calls[0].slant, 0.25);
  EXPECT_EQ(text->m_lastSlant, 0.0) << "a text has no shape slant of its own";
  EXPECT_DOUBLE_EQ(shape->m_lastSlant, 0.25);
  EXPECT_TRUE(doc.IsModified());
}

TEST_F(TransformTest, DeleteMarksErasedAndUndoBringsBack) {
  TestBox* a = Add(0, 0, 100, 100);
  TestBox* b = Add(200, 0, 300, 100, false);
  doc.DeleteSelection(&view);
  // Deleting only marks the element; it stays in the list, where Undo can find it.
  EXPECT_EQ(doc.m_elements.size(), 2u);
  EXPECT_TRUE(a->m_erased);
  EXPECT_FALSE(a->IsSelected());
  EXPECT_FALSE(b->m_erased);
  EXPECT_EQ(doc.m_selectionKinds, 0);
  EXPECT_EQ(doc.m_undoLabels.back(), IDS_UNDO_ERASE);
  // Later operations skip it.
  b->Select(TRUE);
  doc.MoveSelection(0, 0, 1000, 0, true);
  EXPECT_EQ(BoundsOf(a), Box(0, 0, 100, 100));
  // The first Undo takes back the move and the second the deletion, which also restores the
  // selection.
  doc.Undo(&view);
  doc.Undo(&view);
  EXPECT_FALSE(a->m_erased);
  EXPECT_TRUE(a->IsSelected());
  // Nothing selected: nothing happens.
  doc.DeselectAll(&view);
  const int step = doc.m_undoStep;
  doc.DeleteSelection(&view);
  EXPECT_EQ(doc.m_undoStep, step);
}

TEST_F(TransformTest, RealScaleScalesWholeDrawingFromSelectionWidth) {
  TestBox* a = Add(10000, 10000, 30000, 20000);  // 2 inches wide
  TestBox* b = Add(40000, 10000, 50000, 20000, false);
  // FakeView counts 10000 units as one display unit, so the width of 20000 reads as 2 and 8 / 2
  // gives the factor. Scaling is about (10000, 10000): the unselected box's left edge goes to
  // 10000 + 4 * 30000 = 130000, and that box ends up selected too.
  EXPECT_TRUE(doc.ApplyRealScale(&view, 8.0));  // the selection is 2 inches: factor 4
  EXPECT_TRUE(a->IsSelected());
  EXPECT_TRUE(b->IsSelected());
  EXPECT_EQ(BoundsOf(b), Box(130000, 10000, 170000, 50000));
  EXPECT_EQ(doc.m_undoLabels.back(), IDS_UNDO_RESIZE);
  SDoc flat;
  auto* line = new TestBox(0, 0, 0, 100);
  line->Select(TRUE);
  flat.AppendElement(line);
  // A selection of zero width would mean dividing by zero, so the call reports failure, as it does
  // for a negative target width.
  EXPECT_FALSE(flat.ApplyRealScale(&view, 3.0)) << "no width to scale from";
  EXPECT_FALSE(doc.ApplyRealScale(&view, -1.0));
}

}  // namespace

}  // namespace transform_test
