// Small document services: the contour preview and the discard of the last
// element, the erasure of what the cutting panel put in the drawing, and
// whether a selected outline is an outer shape or a hole.

#include <gtest/gtest.h>

#include <vector>

#include "document/tests/test_support.h"
#include "path/path.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace small_services_test {

namespace {

EPath* Square(int x, int y, int size) {
  auto* p = new EPath();
  p->m_points = {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}};
  p->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
  p->m_closed = 1;
  p->RecalcBounds(1);
  return p;
}

std::vector<int> Erased(const SDoc& doc) {
  std::vector<int> out;
  for (SElem* e : doc.m_elements) out.push_back(e->m_erased ? 1 : 0);
  return out;
}

}  // namespace

TEST(SmallServices, DiscardLastElementErasesAndDeselectsTheTopOnly) {
  SDoc empty;
  empty.DiscardLastElement();  // nothing to discard
  EXPECT_TRUE(empty.m_elements.empty());

  SDoc doc;
  for (int i = 0; i < 3; ++i) {
    EPath* p = Square(i * 20000, 0, 10000);
    p->Select(1);
    doc.m_elements.push_back(p);
  }
  doc.DiscardLastElement();
  EXPECT_EQ(Erased(doc), (std::vector<int>{0, 0, 1}));
  EXPECT_FALSE(doc.m_elements.back()->IsSelected());
  EXPECT_TRUE(doc.m_elements.front()->IsSelected());
  // The top is the last element even when it is already erased.
  doc.DiscardLastElement();
  EXPECT_EQ(Erased(doc), (std::vector<int>{0, 0, 1}));
}

// The panel's mark erases exactly the marked elements and is no part of the
// stored drawing: the same drawing with and without marks stores the same
// bytes.
TEST(SmallServices, CutPanelElementsAreErasedAndTheirMarkIsNotStored) {
  SDoc doc;
  for (int i = 0; i < 4; ++i) doc.m_elements.push_back(Square(i * 20000, 0, 10000));
  EXPECT_EQ(doc.m_elements.front()->m_cutPanelMark, 0);  // none at construction
  const std::vector<std::uint8_t> unmarked = doc.StoreToBytes();
  auto it = doc.m_elements.begin();
  (*it)->m_cutPanelMark = 1;
  (*std::next(it, 2))->m_cutPanelMark = 1;
  EXPECT_EQ(doc.StoreToBytes(), unmarked);
  // A copy is an element of its own: not the panel's until it marks it.
  std::unique_ptr<SElem> copy((*it)->Clone());
  EXPECT_EQ(copy->m_cutPanelMark, 0);

  doc.EraseCutPanelElements();
  EXPECT_EQ(Erased(doc), (std::vector<int>{1, 0, 1, 0}));
}

// Three nested squares and one beside them: an outline inside an odd number
// of the other selected live outlines is a hole. Elements that are not
// selected, or erased, do not count; with the prepare flag every item of the
// list takes part.
TEST(SmallServices, OuterShapeOrHoleByTheParityOfTheSelectedOutlinesAround) {
  SDoc doc;
  FakeView view;
  EPath* outer = Square(0, 0, 90000);
  EPath* middle = Square(10000, 10000, 70000);
  EPath* inner = Square(20000, 20000, 50000);
  EPath* beside = Square(100000, 0, 10000);
  for (EPath* p : {outer, middle, inner, beside}) {
    p->Select(1);
    doc.m_elements.push_back(p);
  }
  struct Case {
    EPath* path;
    BOOL outer;
  };
  for (const Case& c : {Case{outer, TRUE}, Case{middle, FALSE}, Case{inner, TRUE}, Case{beside, TRUE}})
    EXPECT_EQ(doc.IsOuterInSelection(&view, c.path), c.outer) << BoundsOf(c.path).left;

  middle->Select(0);
  EXPECT_FALSE(doc.IsOuterInSelection(&view, inner));  // only the outer square counts
  middle->Select(1);
  outer->m_erased = 1;
  EXPECT_TRUE(doc.IsOuterInSelection(&view, middle));
  EXPECT_FALSE(doc.IsOuterInSelection(&view, inner));

  // A working list prepared first: the erased and unselected take part.
  middle->Select(0);
  EXPECT_TRUE(SDoc::HasEvenConnectionCount(doc.m_elements, inner, true));
  EXPECT_FALSE(outer->m_erased);
  EXPECT_TRUE(middle->IsSelected());
}

// A preview standing in for an outline that arrived in the latest step takes
// that arrival over: one Undo takes the preview away and leaves the outline
// out, Redo brings the preview back alone. A preview of an outline that
// arrived earlier, or of none, is a step of its own.
TEST(SmallServices, APreviewTakesOverTheArrivalOfWhatItReplaces) {
  struct Case {
    const char* name;
    bool drawnBetween;     // another element added after the outline
    bool replacesOutline;  // the preview is handed the outline
    int steps;             // steps in all once the preview is in
  };
  const Case cases[] = {
      {"in the outline's step", false, true, 1},
      {"after another step", true, true, 3},
      {"replacing nothing", false, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SDoc doc;
    const int start = doc.m_undoStep;
    EPath* outline = Square(0, 0, 100);
    doc.AddElement(outline, true);
    EPath* other = nullptr;
    if (c.drawnBetween) {
      other = Square(500, 500, 10);
      doc.AddElement(other, true);
    }
    outline->m_erased = 1;
    EPath* preview = Square(-10, -10, 120);
    doc.AppendElement(preview);
    doc.KeepPreviewInHistory(preview, c.replacesOutline ? outline : nullptr);
    EXPECT_EQ(doc.m_undoStep, start + c.steps);
    doc.Undo(nullptr);
    EXPECT_TRUE(preview->m_erased);
    EXPECT_TRUE(outline->m_erased);
    if (other) {
      EXPECT_FALSE(other->m_erased);
    }
    doc.Redo(nullptr);
    EXPECT_FALSE(preview->m_erased);
    EXPECT_TRUE(outline->m_erased);
  }
}

}  // namespace small_services_test
