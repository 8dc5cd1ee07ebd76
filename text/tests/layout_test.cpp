// Setting texts, layout, line breaks, reflow and editing.
#include <cmath>

#include "platform/gfx/recording_dc.h"
#include "text/tests/test_support.h"

using namespace texttest;

class Layout : public TextTest {
 protected:
  CDC* dc = ScreenMeasureDC();
};

TEST_F(Layout, InitTextSkipsLineFeedsAndBreaksAtReturns) {
  auto t = TrueTypeText("AB\r\nC", 1.0, 1000, 5000);
  EXPECT_EQ(t->GetString(), "AB\rC");
  EXPECT_EQ(t->GetLineCount(), 2);
  // The second line starts at the left margin, one line step lower.
  const CCaractere& c = t->Char(3);
  EXPECT_NEAR(c.transform.m02, 1000, 1);
  EXPECT_NEAR(c.transform.m12, 5000 - 1.2 * 10000, 1);
  EXPECT_EQ(t->Chars().back().code, kCodePlaceholder);
  EXPECT_EQ(t->m_insertion, CPoint(1000, 5000));
  // SetString keeps a line feed as an ordinary character.
  t->SetString("AB\r\nC", dc, nullptr, 0);
  EXPECT_EQ(t->GetString(), "AB\r\nC");
}

TEST_F(Layout, SetStringKeepsTheFirstCharactersAttributesAndEndsAtThePlaceholder) {
  auto t = TrueTypeText("xy");
  t->Char(0).fillColor = RGB(255, 0, 0);
  t->Char(0).penColor = RGB(255, 0, 0);
  t->SetString("Hello", dc, nullptr, 0);
  ASSERT_EQ(t->GetCount(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(t->Char(i).fillColor, RGB(255, 0, 0)) << i;
  EXPECT_EQ(t->Chars().back().code, kCodePlaceholder);
  EXPECT_EQ(t->m_caret, 5);
  for (int i = 1; i < 6; ++i) EXPECT_GT(t->Char(i).transform.m02, t->Char(i - 1).transform.m02) << i;
}

TEST_F(Layout, ResetLaysEveryCharacterOutAtUnitSizeFromTheOldTop) {
  auto t = TrueTypeText("AB\rCD\rE", 2.0, 3000, 4000);
  t->RecalcBounds(1);
  CRect before;
  t->GetBounds(&before, FALSE);
  t->ResetLayout(dc, nullptr);
  const Matrice& m = t->Char(0).transform;
  EXPECT_DOUBLE_EQ(m.m00, 1.0);
  EXPECT_DOUBLE_EQ(m.m11, 1.0);
  EXPECT_DOUBLE_EQ(m.m01, 0.0);
  EXPECT_DOUBLE_EQ(m.m10, 0.0);
  // The text's left edge and top stay where they were.
  CRect after;
  t->GetBounds(&after, FALSE);
  EXPECT_EQ(ElemLeft(after), ElemLeft(before));
  EXPECT_EQ(ElemTop(after), ElemTop(before));
  // Capital heights are on: lines 1.4 inches apart.
  EXPECT_NEAR(t->Char(3).transform.m12 - t->Char(6).transform.m12, 14000, 1);
  EXPECT_NEAR(t->Char(0).transform.m12 - t->Char(3).transform.m12, 14000, 1);
  TextSettings().capitalHeight = 0;
  t->ResetLayout(dc, nullptr);
  EXPECT_NEAR(t->Char(0).transform.m12 - t->Char(3).transform.m12, 12000, 1);
}

// A text laid out again, as it is or after its letters were edited back to
// what they were, stays put: the ink's left edge and top are kept, not the
// first letter's origin, so no bearing or ascent gap builds up.
TEST_F(Layout, ResetTwiceGivesTheSamePlaces) {
  struct Row {
    const char* text;
    double height;
    int x, y;
  };
  const Row rows[] = {
      {"AF", 2.0, 3000, 4000},
      {"jolie\rVitrine", 0.7, -25000, -13000},
      {"  x", 1.0, 100, 100},
      {"Ty\r\rpq", 3.5, 70001, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    auto t = TrueTypeText(r.text, r.height, r.x, r.y);
    t->RecalcBounds(1);
    t->ResetLayout(dc, nullptr);
    std::vector<std::pair<double, double>> once;
    for (const CCaractere& c : t->Chars()) once.emplace_back(c.transform.m02, c.transform.m12);
    CRect b1;
    t->GetBounds(&b1, FALSE);
    for (int again = 0; again < 3; ++again) t->ResetLayout(dc, nullptr);
    std::vector<std::pair<double, double>> later;
    for (const CCaractere& c : t->Chars()) later.emplace_back(c.transform.m02, c.transform.m12);
    CRect b2;
    t->GetBounds(&b2, FALSE);
    EXPECT_EQ(later, once);
    EXPECT_EQ(b2, b1);
  }
}

TEST_F(Layout, WrapLinesNeverBreaksBeforeACharacterThatStartsALine) {
  auto t = TrueTypeText("ABC\rDEF", 1.0, 0, 0);
  // A limit left of every line start: without the guard this would never end.
  t->WrapLines(nullptr, -5000, dc);
  EXPECT_LE(t->GetLineCount(), 8);
  for (int i = 1; i < t->GetCount(); ++i)
    EXPECT_FALSE(t->Char(i).code == kCodeReturn && t->Char(i - 1).code == kCodeReturn) << i;
  auto wide = TrueTypeText("ABCDEF", 1.0, 0, 0);
  const double x = wide->Char(3).transform.m02;
  wide->WrapLines(nullptr, static_cast<int>(x) - 1, dc);
  EXPECT_EQ(wide->GetString(), "ABC\rDEF");
}

TEST_F(Layout, LineRectanglesAndTheRightmostLine) {
  auto t = TrueTypeText("A\rWWWW\rII", 1.0, 0, 0);
  t->RecalcBounds(1);
  const CRect r2 = t->GetLineRect(2);
  EXPECT_GT(r2.Width(), t->GetLineRect(1).Width());
  EXPECT_EQ(t->GetRightmostLine(), 2);
  EXPECT_TRUE(t->GetLineRect(7).IsRectEmpty());
  t->RebuildLineBoxes();
  EXPECT_EQ(t->m_lineBoxes.size(), 3u);
  EXPECT_EQ(t->m_lineBoxes[1], r2);
}

TEST_F(Layout, TallestScalesOfLines) {
  auto t = TrueTypeText("AB\rC");
  t->Char(1).transform.SetScale(2, 2);
  int at = -1;
  EXPECT_DOUBLE_EQ(t->LineTallestScale(1, &at), 2.0);
  EXPECT_EQ(at, 1);
  // Two equal scales: the earlier character is reported.
  t->Char(1).transform.SetScale(1, 1);
  t->LineTallestScale(1, &at);
  EXPECT_EQ(at, 0);
  // A line whose only character is ignored gives its line break's scale.
  EXPECT_DOUBLE_EQ(t->LineTallestScale(2, nullptr, 3, TRUE), ETextLine::GetCharScale(t->Char(4)));
  int beyond = 99;
  EXPECT_EQ(t->TallestCharToLineEnd(beyond), 0.0);
  EXPECT_EQ(beyond, 99);
  EXPECT_EQ(ETextLine::MeasureAlongCharY(t->Char(0), -500), 500);
}

TEST_F(Layout, TypingALineBreakOnThePlaceholderMovesNothingElse) {
  auto t = TrueTypeText("AB", 1.0, 0, 0);
  const double ax = t->Char(0).transform.m02, bx = t->Char(1).transform.m02;
  t->m_caret = 2;
  t->TypeChar(1, nullptr, dc, kCodeReturn, 2, 1, 0, 0);
  ASSERT_EQ(t->GetCount(), 4);
  EXPECT_EQ(t->Char(2).code, kCodeReturn);
  EXPECT_EQ(t->Char(3).code, kCodePlaceholder);
  EXPECT_NEAR(t->Char(3).transform.m02, 0, 1);
  EXPECT_NEAR(t->Char(3).transform.m12, -12000, 1);
  EXPECT_EQ(t->Char(0).transform.m02, ax);
  EXPECT_EQ(t->Char(1).transform.m02, bx);
}

TEST_F(Layout, ALineBreakInsideALineMovesTheRestToTheMarginOneStepLower) {
  auto t = TrueTypeText("ABCD\rEF", 1.0, 0, 0);
  const double ey = t->Char(5).transform.m12;
  t->m_caret = 2;
  t->TypeChar(1, nullptr, dc, kCodeReturn, 2, 1, 0, 0);
  EXPECT_EQ(t->GetString(), "AB\rCD\rEF");
  EXPECT_NEAR(t->Char(3).transform.m02, 0, 1);
  EXPECT_NEAR(t->Char(3).transform.m12, -12000, 1);
  EXPECT_NEAR(t->Char(6).transform.m12, ey - 12000, 1);
}

TEST_F(Layout, TypingInsertsOrOverwritesAndNeverOverwritesALineBreak) {
  auto t = TrueTypeText("AIC\rD", 1.0, 0, 0);
  const double cx = t->Char(2).transform.m02;
  // Overwrite the 'I' with a 'W': the rest of the line moves by the
  // difference of the two advances.
  t->m_caret = 1;
  CCaractere i = t->Char(1);
  const double aI = t->GetAdvanceWithTabs('I', dc, i, TRUE, TRUE);
  CCaractere w = i;
  w.code = 'W';
  const double aW = t->GetAdvanceWithTabs('W', dc, w, TRUE, TRUE);
  // The pairs A I and I C give way to A W and W C.
  CCaractere a = t->Char(0), c = t->Char(2);
  const double kerning = t->GetPairKerning(a, i, dc) - t->GetPairKerning(a, w, dc) + t->GetPairKerning(i, c, dc) -
                         t->GetPairKerning(w, c, dc);
  t->TypeChar(1, nullptr, dc, 'W', 1, 0, 0, 0);
  EXPECT_EQ(t->GetString(), "AWC\rD");
  EXPECT_NEAR(t->Char(2).transform.m02, cx + (aW - aI) + kerning, 2);
  // On the line break, typing inserts.
  t->m_caret = 3;
  t->TypeChar(1, nullptr, dc, 'X', 3, 0, 0, 0);
  EXPECT_EQ(t->GetString(), "AWCX\rD");
  // Insert mode inserts and pushes the rest of the line along.
  const double xBefore = t->Char(3).transform.m02;
  t->m_caret = 0;
  t->TypeChar(1, nullptr, dc, 'Z', 0, 1, 0, 0);
  EXPECT_EQ(t->GetString(), "ZAWCX\rD");
  EXPECT_GT(t->Char(4).transform.m02, xBefore);
}

TEST_F(Layout, DeletingCharactersAndLineBreaks) {
  auto t = TrueTypeText("ABC\rDE", 1.0, 0, 0);
  const double bx = t->Char(1).transform.m02;
  t->DeleteChars(nullptr, dc, 0, 0);
  EXPECT_EQ(t->GetString(), "BC\rDE");
  EXPECT_NEAR(t->Char(0).transform.m02, 0, 2);
  EXPECT_LT(t->Char(0).transform.m02, bx);
  // Deleting the line break joins the lines.
  t->DeleteChars(nullptr, dc, 2, 2);
  EXPECT_EQ(t->GetString(), "BCDE");
  EXPECT_NEAR(t->Char(2).transform.m12, 0, 1);
  // Two line breaks in a row: the empty line goes, the line after it comes
  // up one step, and the first line stays.
  auto u = TrueTypeText("A\r\rB", 1.0, 0, 0);
  const double by = u->Char(3).transform.m12;
  const double breakX = u->Char(1).transform.m02;
  u->DeleteChars(nullptr, dc, 1, 1);
  EXPECT_EQ(u->GetString(), "A\rB");
  EXPECT_EQ(u->Char(1).transform.m02, breakX);
  EXPECT_EQ(u->Char(2).transform.m12, by + 12000);
  EXPECT_EQ(u->Char(2).transform.m02, 0);
  // Deleting the placeholder deletes nothing.
  const CString before = u->GetString();
  u->DeleteChars(nullptr, dc, u->GetCount() - 1, u->GetCount() - 1);
  EXPECT_EQ(u->GetString(), before);
}

TEST_F(Layout, EditKeysMoveTheCaret) {
  auto t = TrueTypeText("\rABC\rDE", 1.0, 0, 0);
  View view;
  CRecordingDC rdc;
  struct Case {
    int start;
    int key;
    bool ctrl;
    int caret;
  };
  const Case cases[] = {
      {3, 0x24, false, 1},  // Home after an empty first line: after its line break
      {0, 0x24, false, 0},  // Home on the first line
      {2, 0x23, false, 4},  // End stops before the line break
      {2, 0x23, true, 7},   // Ctrl+End: the placeholder
      {0, 0x25, false, 0},  // Left at 0
      {7, 0x27, false, 7},  // Right at the end
      {2, 0x26, false, 0},  // Up from the second line: the first line's only character
      {6, 0x28, false, 6},  // Down on the last line
      {2, 0x28, false, 6},  // Down from 'B' to the nearest of "DE": 'E'
      {1, 0x28, false, 5},  // and from 'A' to 'D' 
  };
  for (const Case& c : cases) {
    t->m_caret = c.start;
    t->HandleEditKey(&view, &rdc, c.key, c.ctrl);
    EXPECT_EQ(t->m_caret, c.caret) << c.start << " key " << c.key;
  }
}

TEST_F(Layout, AClickPlacesTheCaretAtTheNearestCharacterWithinTolerance) {
  auto t = TrueTypeText("ABC", 1.0, 0, 0);
  View view(100.0);
  CRecordingDC rdc;
  const CCaractere& b = t->Char(1);
  const CPoint dev = view.DocToDev(static_cast<int>(b.transform.m02) + 100, static_cast<int>(b.transform.m12));
  t->ClickAt(dev.x, dev.y, &rdc, &view);
  EXPECT_EQ(t->m_caret, 1);
  EXPECT_EQ(t->m_selFirst, 1);
  // Far from every character: no caret move, no selection.
  const CPoint far = view.DocToDev(200000, 200000);
  t->ClickAt(far.x, far.y, &rdc, &view);
  EXPECT_EQ(t->m_caret, 1);
  EXPECT_EQ(t->m_selFirst, -1);
}

TEST_F(Layout, StartingATextWithAClickMakesThePlaceholderAtThePoint) {
  ETextLine t;
  View view(10.0);
  CRecordingDC rdc;
  t.ClickAt(100, 500, &rdc, &view);
  ASSERT_EQ(t.GetCount(), 1);
  EXPECT_EQ(t.m_unstarted, 0);
  const CPoint p = view.DevToDoc(100, 500);
  EXPECT_EQ(t.Char(0).transform.m02, p.x);
  EXPECT_EQ(t.Char(0).transform.m12, p.y);
  t.TypeAtCaret(&view, &rdc, 'H');
  t.TypeAtCaret(&view, &rdc, 'i');
  EXPECT_EQ(t.GetString(), "Hi");
  EXPECT_EQ(t.m_caret, 2);
  // The caret was drawn through the text cursor only when one exists.
  EXPECT_EQ(ActiveTextCursor(), nullptr);
}

// The size set for new text (the font window's) is the size of the next
// text a click starts; the start transform keeps its turn. A size of 0
// changes nothing.
TEST_F(Layout, AClickStartsATextAtTheSizeSetForNewTextTurnedAsBefore) {
  struct Case {
    double degrees, size, startsAt;
  };
  const Case cases[] = {{0, 0.6, 0.6}, {30, 2.5, 2.5}, {30, 0, 1.0}};
  View view(10.0);
  CRecordingDC rdc;
  for (const Case& c : cases) {
    TextSettings().transform.SetRotation(c.degrees);
    TextSettings().height = 1.0;
    SetNewTextSize(c.size);
    ETextLine t;
    t.ClickAt(100, 500, &rdc, &view);
    ASSERT_EQ(t.GetCount(), 1) << c.size;
    const Matrice& m = t.Char(0).transform;
    EXPECT_NEAR(ETextLine::GetCharScale(t.Char(0)), c.startsAt, 1e-9) << c.size;
    EXPECT_NEAR(std::atan2(m.m10, m.m00) * 180 / M_PI, c.degrees, 1e-9) << c.size;
    EXPECT_NEAR(TextSettings().height, c.startsAt, 1e-9) << c.size;
    t.TypeAtCaret(&view, &rdc, 'H');
    EXPECT_NEAR(ETextLine::GetCharScale(t.Char(0)), c.startsAt, 1e-9) << c.size << ": typed at that size";
  }
}

TEST_F(Layout, ATallerCharacterOnTheSecondLineMovesItAndTheLinesAfter) {
  auto t = TrueTypeText("AB\rCD\rEF", 1.0, 0, 0);
  const double y2 = t->Char(3).transform.m12, y3 = t->Char(6).transform.m12;
  CCaractere tall = t->Char(4);
  tall.transform.SetScale(2, 2);
  t->m_currentTransform = t->Char(4).transform;
  const CRect damage = t->AdjustLinesForTypedChar(nullptr, dc, 4, tall);
  EXPECT_FALSE(damage.IsRectEmpty());
  // Line 2 goes down by the step of the previous line's difference, line 3
  // by that and the next line's difference.
  EXPECT_NEAR(t->Char(3).transform.m12, y2 - 1.0 * 1.2 * 10000, 1);
  EXPECT_NEAR(t->Char(6).transform.m12, y3 - 2.0 * 1.2 * 10000, 1);
  // Not taller: nothing moves.
  CCaractere small = t->Char(0);
  EXPECT_TRUE(t->AdjustLinesForTypedChar(nullptr, dc, 0, small).IsRectEmpty());
}

TEST_F(Layout, VectorTextsLayOutWithTheFontsWidthsAndKerning) {
  auto t = VectorText("AVI I", 1.0, 0, 0);
  // 'A' advances its width (12192 words = 10000 units) plus the letter
  // spacing 0.12 inch; the pair A V is kerned by 999 units closer... further.
  EXPECT_NEAR(t->Char(1).transform.m02, 10000 + 1200 - (-999), 1.5);
  // A space takes the width of 'I' (1219 words = 999.8 units) and the spacing.
  const double space = t->Char(4).transform.m02 - t->Char(3).transform.m02;
  EXPECT_NEAR(space, 1219 / 1.2192 + 1200, 1.5);
}
