// The document's alignment of a single selected text: its lines line up
// inside it; among other elements, or for the spacing, the text's own rules.
#include <gtest/gtest.h>

#include "document/doc.h"
#include "text/tests/test_support.h"

using namespace texttest;

namespace {

class TextAlignment : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    InstallTextElement();
  }
  // Recalculates the bounds and selects the text before the document gets it, so every text added
  // here takes part in the next alignment. The document takes over the released pointer; the raw
  // one returned is for looking only and must not be deleted.
  ETextLine* Add(std::unique_ptr<ETextLine> t) {
    t->RecalcBounds(1);
    t->Select(TRUE);
    ETextLine* raw = t.release();
    doc.AppendElement(raw);
    return raw;
  }
  // Normalised, so that left, right and Width() can be compared whichever way round the element
  // keeps its sides.
  static CRect Bounds(SElem* e) {
    CRect b;
    e->GetBounds(&b, FALSE);
    b.NormalizeRect();
    return b;
  }
  SDoc doc;
};

TEST_F(TextAlignment, ASingleTextOfThreeLinesAlignsItsLinesOnItsOwnSides) {
  ETextLine* t = Add(TrueTypeText("AB\rA\rABCD", 1.0, 0, 0));
  const CRect box = Bounds(t);
  const int widest = t->GetLineRect(3).right;
  ASSERT_LT(t->GetLineRect(2).right, widest - 1000);
  doc.AlignSelectionRight(nullptr, nullptr, false);
  for (int n = 1; n <= 3; ++n) EXPECT_NEAR(t->GetLineRect(n).right, box.right, 2) << "line " << n;
  EXPECT_NEAR(Bounds(t).right, box.right, 2) << "the text itself stays";
  doc.AlignSelectionLeft(nullptr, nullptr, false);
  const int left = Bounds(t).left;
  for (int n = 1; n <= 3; ++n) EXPECT_NEAR(t->GetLineRect(n).left, left, 2) << "line " << n;
  // Each alignment is one undo step, so a single Undo takes back the left alignment and leaves the
  // lines on the right side.
  EXPECT_EQ(doc.m_undoStep, 2);
  doc.Undo(nullptr);
  for (int n = 1; n <= 3; ++n) EXPECT_NEAR(t->GetLineRect(n).right, box.right, 2) << "undone, line " << n;
}

TEST_F(TextAlignment, ATextBesideAnotherElementMovesWhole) {
  ETextLine* t = Add(TrueTypeText("AB\rA", 1.0, 0, 0));
  ETextLine* other = Add(TrueTypeText("ABCDEFG", 1.0, 30000, 50000));
  const CRect a = Bounds(t), b = Bounds(other);
  // The distance between the two lines' right ends; it survives a move of the whole text, but
  // would shrink to 0 if the lines were aligned one by one.
  const int line2 = t->GetLineRect(2).right - t->GetLineRect(1).right;
  doc.AlignSelectionRight(nullptr, nullptr, false);
  EXPECT_NEAR(Bounds(t).right, b.right, 2);
  EXPECT_NEAR(Bounds(t).Width(), a.Width(), 2);
  EXPECT_NEAR(t->GetLineRect(2).right - t->GetLineRect(1).right, line2, 2) << "its lines keep their places";
}

TEST_F(TextAlignment, JustifyingTheSpacingWidensTheShortLinesSpacesOnly) {
  ETextLine* two = Add(TrueTypeText("A B C\rWWWWWWWWWW", 1.0, 0, 0));
  ETextLine* one = Add(TrueTypeText("A B", 1.0, 0, 40000));
  // Character 4 is the C of "A B C", behind both spaces, so its x position (m02) grows by what the
  // two spaces gain together.
  const double spaceBefore = two->Char(4).transform.m02;
  const double singleBefore = one->Char(2).transform.m02;
  doc.JustifyTextSpacing(nullptr);
  EXPECT_GT(two->Char(4).transform.m02, spaceBefore + 1000);
  EXPECT_NEAR(two->GetLineRect(1).right, two->GetLineRect(2).right, 50) << "both lines as wide as the text";
  EXPECT_NEAR(one->Char(2).transform.m02, singleBefore, 2) << "a single line only aligns on its left";
  EXPECT_EQ(doc.m_undoStep, 1);
}

}  // namespace
