// Transforms, styles, spacing, alignment, circles, selection, previews,
// PostScript output and distortion of text.
#include <array>
#include <cmath>

#include "color/gradient.h"
#include "document/doc.h"
#include "elements/display_settings.h"
#include "path/path.h"
#include "platform/gfx/raster_image.h"
#include "platform/gfx/recording_dc.h"
#include "text/text_color_cut.h"
#include "text/tests/test_support.h"

using namespace texttest;

namespace {

// Everything written ends up in one string in call order, so the tests can check what follows what
// by prefix, suffix or search position.
struct Capture : ElemTextOutput {
  void WriteString(const CString& text) override { out += text.str(); }
  std::string out;
};

// Stands in for the text tool's selection. Both ends are inclusive, and -1 in both means that
// nothing is selected; a test sets them directly to select characters.
struct Tool : TextToolState {
  int first = -1, last = -1;
  int FirstSelected() const override { return first; }
  int LastSelected() const override { return last; }
  void RedrawSelection(ElemView*, CDC*) override {}
};

// The casts cut toward zero, so 302.7 gives 302 and -202.7 gives -202. A shift by whole units
// therefore compares exactly as long as the coordinate doesn't change sign on the way.
CPoint Origin(const CCaractere& c) { return CPoint(static_cast<int>(c.transform.m02), static_cast<int>(c.transform.m12)); }

}  // namespace

class TextOps : public TextTest {
 protected:
  CDC* dc = ScreenMeasureDC();
};

// ---------------------------------------------------------------- transforms

TEST_F(TextOps, ScalingMirrorsWithANegativeFactorAndScalesThePenOnlyWithTheColourIndex) {
  // Scaling about (0, 0) by -2 takes the origin from 1000 to -2000 and m00 from 1 to -2, while the
  // pen takes the size of the factor without its sign: 10 becomes 20.
  auto t = TrueTypeText("A", 1.0, 1000, 0);
  t->SetPenWidth(10, 0);
  t->Scale(0, 0, -2.0, TRUE);
  EXPECT_DOUBLE_EQ(t->Char(0).transform.m00, -2.0);
  EXPECT_DOUBLE_EQ(t->Char(0).transform.m02, -2000.0);
  EXPECT_EQ(t->GetPenWidth(), 20);
  // With m_penRescale at 0 the pen stays at 20, although the call again passes TRUE and the factor
  // is 2.
  t->m_penRescale = 0;
  t->Scale(0, 0, 2.0, TRUE);
  EXPECT_EQ(t->GetPenWidth(), 20);
}

TEST_F(TextOps, ScaledBoundsTakeTheUniformBranchWithinOneHundredth) {
  struct Case {
    double sx, sy;
    bool uniform;
  };
  // The factors 1.0 and 1.005 differ by 0.005, so both diagonal terms become 1.005, the vertical
  // factor. 1.0 and 1.02 differ by 0.02, so each axis keeps its own factor.
  for (const Case k : {Case{1.0, 1.005, true}, Case{1.0, 1.02, false}}) {
    auto t = TrueTypeText("AB", 1.0, 0, 0);
    t->SetScaledBounds(0, 0, 10000, 10000, k.sx, k.sy, FALSE);
    const Matrice& m = t->Char(1).transform;
    if (k.uniform)
      EXPECT_DOUBLE_EQ(m.m00, m.m11) << k.sy;
    else
      EXPECT_NE(m.m00, m.m11) << k.sy;
    EXPECT_DOUBLE_EQ(m.m11, k.sy);
  }
  // Shrinking to a 4 by 4 box at 0.001 marks the text as erased through m_erased. A 4 by 5 box at
  // 0.5 leaves it in place.
  auto tiny = TrueTypeText("A");
  tiny->SetScaledBounds(0, 0, 4, 4, 0.001, 0.001, FALSE);
  EXPECT_EQ(tiny->m_erased, 1);
  auto narrow = TrueTypeText("A");
  narrow->SetScaledBounds(0, 0, 4, 5, 0.5, 0.5, FALSE);
  EXPECT_EQ(narrow->m_erased, 0);
}

TEST_F(TextOps, MovesMirrorsRotationsAndSkews) {
  auto t = TrueTypeText("AB", 1.0, 0, 0);
  const CPoint b0 = Origin(t->Char(1));
  // The shift is the second point minus the first, here (300, -200). It has to reach the insertion
  // point as well as the characters, or the two would drift apart.
  t->Move(0, 0, 300, -200);
  EXPECT_EQ(Origin(t->Char(1)), b0 + CPoint(300, -200));
  EXPECT_EQ(t->m_insertion, CPoint(300, -200));
  // The character matrices hold fractions but m_insertion holds whole units: 300 + 2.7 stays 302.7
  // in the matrix and becomes 302 in the point, and -200 - 2.7 becomes -202.
  t->TranslateChars(2.7, -2.7);
  EXPECT_DOUBLE_EQ(t->Char(0).transform.m02, 302.7);
  EXPECT_EQ(t->m_insertion, CPoint(302, -202));
  // A slanted mirror line leaves the characters but mirrors the gradient.
  t->SetGradient(new SGradient);
  t->m_fillMode = 1;
  const Matrice before = t->Char(0).transform;
  t->Mirror(0, 0, 100, 100, 1, 0);
  EXPECT_EQ(t->Char(0).transform.m00, before.m00);
  // The line from (0, 0) to (0, 100) is vertical, so this time the letters themselves are mirrored
  // and m00 goes from 1 to -1.
  t->Mirror(0, 0, 0, 100, 0, 0);
  EXPECT_DOUBLE_EQ(t->Char(0).transform.m00, -1.0);
  // Rotate takes radians, while m_circleRotation adds up in degrees: a quarter turn is recorded as
  // 90.
  t->Rotate(0, 0, M_PI / 2);
  EXPECT_NEAR(t->m_circleRotation, 90.0, 1e-9);
  auto s = TrueTypeText("A");
  // On an upright letter of unit size the skew factor lands unchanged in m01, so 0.5 can be read
  // back directly.
  s->SkewCharRange(0, 0, 0.5, -1, -1, FALSE);
  EXPECT_DOUBLE_EQ(s->Char(0).transform.m01, 0.5);
}

TEST_F(TextOps, MirrorCharsUsesTheCentreTruncatedTowardZero) {
  auto t = VectorText("I");
  t->Char(0).box = CRect(-3, 0, 0, 10);
  // Make the bounds from -3 to 0 by placing a narrow glyph there.
  t->Char(0).transform.SetScale(0.0003, 1);
  t->Char(0).transform.m02 = -3;
  t->RecalcBounds(1);
  CRect b;
  t->GetBounds(&b, FALSE);
  // Integer division drops the fraction toward zero: bounds of -3 to 0 give a centre of -1, not
  // -2, and an origin at -3 is then mirrored to 2 * -1 + 3 = 1. The bounds are read back instead
  // of assumed, so the expected place follows whatever the recalculation gave.
  const int cx = (ElemLeft(b) + ElemRight(b)) / 2;
  const double x = t->Char(0).transform.m02;
  t->MirrorChars();
  EXPECT_NEAR(t->Char(0).transform.m02, 2.0 * cx - x, 1e-9);
}

TEST_F(TextOps, SuperscriptAndSubscriptToggleBack) {
  auto t = TrueTypeText("x2", 1.0, 0, 0);
  const Matrice before = t->Char(1).transform;
  // At a height of 1.0, which is 10000 units, a superscript is halved in size and raised by 0.6 of
  // the height, 6000 units. A subscript goes down by 0.2, 2000 units.
  t->ToggleSuperscript(1);
  EXPECT_EQ(t->Char(1).scriptState, 1);
  EXPECT_DOUBLE_EQ(t->Char(1).transform.m00, 0.5);
  EXPECT_NEAR(t->Char(1).transform.m12, 6000, 1e-9);
  t->ToggleSubscript(1);  // refused on a superscript character
  EXPECT_EQ(t->Char(1).scriptState, 1);
  // The second toggle has to undo both the halving and the rise. The subscript check at the end
  // starts from this restored baseline, so it reaches -2000 only if nothing was left over.
  t->ToggleSuperscript(1);
  EXPECT_EQ(t->Char(1).scriptState, 0);
  EXPECT_NEAR(t->Char(1).transform.m00, before.m00, 1e-9);
  EXPECT_NEAR(t->Char(1).transform.m12, before.m12, 1e-9);
  t->ToggleSubscript(1);
  EXPECT_NEAR(t->Char(1).transform.m12, -2000, 1e-9);
}

TEST_F(TextOps, HitTestingAndCuttingByRectangle) {
  auto t = TrueTypeText("A", 1.0, 0, 0);
  t->RecalcBounds(1);
  View view(100.0);
  const CPoint inside = view.DocToDev(3000, 3000);
  EXPECT_EQ(t->HitTestChars(&view, inside.x, inside.y), 1);
  const CPoint outside = view.DocToDev(60000, 3000);
  EXPECT_EQ(t->HitTestChars(&view, outside.x, outside.y), 0);
  // The same point that hit the letter before must now miss, since a locked text can't be picked.
  t->SetLocked(1);
  EXPECT_EQ(t->HitTestChars(&view, inside.x, inside.y), 0);
  // Cutting a locked text changes nothing and tells the user so, but only if the rectangle reaches
  // the text. The second rectangle lies far away, so the message count stays at 1.
  EXPECT_EQ(t->CutByRect(0, 0, 1000, 1000, 0), 0);
  EXPECT_EQ(messages.Count(), 1u);
  EXPECT_EQ(t->CutByRect(900000, 0, 900100, 100, 0), 0);
  EXPECT_EQ(messages.Count(), 1u);
}

TEST_F(TextOps, LeadingSpacesAreTrimmedUpToThePlaceholder) {
  auto t = TrueTypeText("  A");
  t->TrimLeadingSpaces();
  EXPECT_EQ(t->GetString(), "A");
  EXPECT_EQ(t->m_caret, 0);
  // With nothing but spaces, trimming must stop at the placeholder: the one character left is the
  // placeholder itself, which the other methods expect at the end of a text.
  auto spaces = TrueTypeText("  ");
  spaces->TrimLeadingSpaces();
  EXPECT_EQ(spaces->GetCount(), 1);
}

// ---------------------------------------------------------------- styles

TEST_F(TextOps, PenAndBrushSettersActOnEveryCharacterOrOnTheToolsSelection) {
  auto t = TrueTypeText("ABC");
  EXPECT_EQ(t->HasNoPen(), 1);
  // Setting a pen colour also switches the pen on, with style 0 (PS_SOLID), and the text then no
  // longer counts as having no pen.
  t->SetCharsPenColor(RGB(1, 2, 3), 1, 1);
  EXPECT_EQ(t->Char(1).penStyle, 0);
  EXPECT_EQ(t->Char(1).penColor, RGB(1, 2, 3));
  EXPECT_EQ(t->HasNoPen(), 0);
  // A text without characters has nothing to colour, so the call must also leave the element's own
  // m_pen alone.
  ETextLine empty;
  const LOGPEN pen = empty.m_pen;
  empty.SetPenColor(RGB(9, 9, 9), 0);
  EXPECT_EQ(empty.m_pen.lopnColor, pen.lopnColor);
  // While the text tool edits the text: the selection, and the current
  // attributes of the next typed characters.
  Tool tool;
  SetTextTool(&tool);
  // The tool pointer and the current tool id are global. Both are put back below, before the local
  // tool goes out of scope, or later tests would run with a dangling tool. The checks in between
  // are EXPECTs, which don't leave the test, so the restoring lines are reached even after a
  // failed check.
  const int savedTool = g_currentToolId;
  g_currentToolId = kTextToolId;
  t->m_editing = 1;
  // Nothing is selected yet, so the colour goes only to m_curFillColor, for the characters typed
  // next, and the existing letters keep theirs.
  t->SetBrushColor(RGB(0, 0, 200), 0);
  EXPECT_EQ(t->m_curFillColor, RGB(0, 0, 200));
  EXPECT_EQ(t->m_fillMode, 0);
  for (int i = 0; i < 3; ++i) EXPECT_NE(t->Char(i).fillColor, RGB(0, 0, 200));
  // The selection 0 to 1 covers 'A' and 'B' with both ends included, so 'C' must keep its colour.
  tool.first = 0;
  tool.last = 1;
  t->SetBrushColor(RGB(0, 200, 0), 0);
  EXPECT_EQ(t->Char(0).fillColor, RGB(0, 200, 0));
  EXPECT_EQ(t->Char(1).fillColor, RGB(0, 200, 0));
  EXPECT_NE(t->Char(2).fillColor, RGB(0, 200, 0));
  // Unlike the fill colour, a pen width set during editing goes to m_curPenWidth, and the first
  // letter doesn't take it although it is still selected.
  t->SetPenWidth(50, 0);
  EXPECT_EQ(t->m_curPenWidth, 50);
  EXPECT_NE(t->Char(0).penWidth, 50);
  g_currentToolId = savedTool;
  SetTextTool(nullptr);
  t->m_editing = 0;
  // A pen style of 7 is refused with a message. A count of exactly 1 also shows that none of the
  // setters above reported anything.
  t->SetPenStyle(7, 0);
  EXPECT_EQ(messages.Count(), 1u);
  EXPECT_NE(t->Char(0).penStyle, 7);
}

TEST_F(TextOps, ColoursOfATextAndExtractionByColour) {
  auto t = TrueTypeText("AB");
  t->Char(0).penStyle = 5;
  t->Char(0).fillColor = RGB(255, 0, 0);
  t->Char(1).penStyle = 0;
  t->Char(1).penColor = RGB(0, 0, 255);
  t->Char(2).penStyle = 0;
  t->Char(2).penColor = RGB(0, 0, 255);
  std::vector<COLORREF> colours;
  // Each character adds one colour, its pen's, or its fill's if it has no pen (style 5, PS_NULL).
  // Repeats are kept and the placeholder counts too, which is why blue appears twice.
  t->CollectColors(colours);
  EXPECT_EQ(colours, (std::vector<COLORREF>{RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 0, 255)}));
  SElemList list;
  t->ExtractPathsOfColor(list, RGB(0, 255, 0));
  EXPECT_TRUE(list.empty());
  t->Char(0).penStyle = 0;
  t->Char(0).penColor = RGB(0, 255, 0);
  // The text puts newly made elements into the list and keeps its own letters. The list holds
  // plain pointers, so the test deletes them itself.
  t->ExtractPathsOfColor(list, RGB(0, 255, 0));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(list.front()->IsTextLine());
  for (SElem* e : list) delete e;
  EXPECT_EQ(t->GetString(), "AB");  // the text itself is unchanged
}

// Colour-by-colour cutting takes each glyph outline and each kept contour
// once, in the colour it cuts in; the text is left alone.
TEST_F(TextOps, PathsOfOneColourTraceEveryContourOnce) {
  constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0);
  auto t = TrueTypeText("OI", 2.0);
  t->Char(0).penStyle = PS_NULL;  // no pen: cut along the fill's colour
  t->Char(0).fillColor = kRed;
  t->Char(1).penStyle = PS_SOLID;
  t->Char(1).penColor = kBlue;
  // A green ring kept by the O (glyph space, as the contour command keeps it).
  std::vector<EPath*> glyph;
  // The 'O' gives two contours, the outer and the inner one. The first is handed to the character
  // by AddOwned and must not be deleted here; the second stays with the test, which deletes it.
  t->CharToPaths(dc, glyph, FALSE, t->Char(0), 1, TRUE);
  ASSERT_EQ(glyph.size(), 2u);
  glyph[0]->SetPenColor(kGreen, 0);
  glyph[0]->SetPenStyle(PS_SOLID, 0);
  t->Char(0).outlinePaths.AddOwned(glyph[0]);
  delete glyph[1];
  t->RecalcBounds(1);
  const std::string before = t->GetString().str();
  struct Case {
    COLORREF colour;
    bool all;
    std::size_t paths;
  };
  // Red finds the two contours of the 'O', blue the single contour of the 'I', green the kept
  // ring, and a colour nobody uses finds nothing. With all set, the colour is ignored and the
  // count is 2 + 1 + 1 = 4.
  for (const Case k : {Case{kRed, false, 2}, Case{kBlue, false, 1}, Case{kGreen, false, 1}, Case{RGB(1, 2, 3), false, 0},
                       Case{0, true, 4}}) {
    SCOPED_TRACE(k.paths);
    SElemList list;
    EXPECT_EQ(CollectTextPathsOfColor(*t, dc, list, k.colour, k.all), static_cast<int>(k.paths));
    ASSERT_EQ(list.size(), k.paths);
    std::vector<CRect> boxes;
    for (SElem* e : list) {
      ASSERT_TRUE(e->IsPath());
      auto* p = static_cast<EPath*>(e);
      if (!k.all) { EXPECT_EQ(p->GetPenColor(), k.colour); }
      // Even the contours of the 'O', which has no pen, come out with one, drawn in the fill's
      // colour, as a path without a pen would have no colour to cut in.
      EXPECT_FALSE(p->HasNoPen());
      EXPECT_EQ(p->m_stepNumber, 0);
      CRect r;
      p->GetBounds(&r, 0);
      r.NormalizeRect();
      boxes.push_back(r);
    }
    // No contour twice (the green ring lies on the O's outline: in the list
    // of all colours it is a path of its own colour, not a repeat).
    for (std::size_t a = 0; a < list.size(); ++a)
      for (std::size_t b = a + 1; b < list.size(); ++b)
        if (boxes[a] == boxes[b]) {
          EXPECT_NE(static_cast<EPath*>(*std::next(list.begin(), a))->GetPenColor(),
                    static_cast<EPath*>(*std::next(list.begin(), b))->GetPenColor());
        }
    for (SElem* e : list) delete e;
  }
  EXPECT_EQ(t->GetString().str(), before);
  // The kept ring is still with the 'O' after five collections and after the lists were deleted,
  // so the lists received copies of it.
  EXPECT_EQ(t->Char(0).outlinePaths.GetSize(), 1);
  // The document's colour collector takes the text through the same rule.
  InstallTextElement();
  SDoc doc;
  // release() gives the text up to the document's list, and t points to nothing from here on.
  doc.m_elements.push_back(t.release());
  SElemList red;
  // Taking all colours would give 4 paths as above. Getting 2 shows that the red filter still
  // holds here, whatever the last argument is set to.
  doc.CollectPathsOfColor(doc.m_elements, red, kRed, true);
  EXPECT_EQ(red.size(), 2u);
  for (SElem* e : red) {
    EXPECT_TRUE(e->IsPath());
    delete e;
  }
}

// ---------------------------------------------------------------- spacing and alignment

TEST_F(TextOps, LongestLinesSpansAndLineSpacingSums) {
  auto t = TrueTypeText("ABC\rDEFGH", 1.0, 0, 0);
  EXPECT_EQ(t->GetLongestLine(), 2);
  // Both lines have the same number of letters, and on a tie the first one is reported.
  auto even = TrueTypeText("ABCDE\rFGHIJ");
  EXPECT_EQ(even->GetLongestLine(), 1);
  // The second line holds nothing but its line break, which must give 0 and not an undefined
  // maximum.
  auto blank = TrueTypeText("A\r\r");
  EXPECT_DOUBLE_EQ(blank->GetMaxLineSpacing(2, 0), 0.0);
  // With negative spacings only, the maximum must itself be negative. A search that started from 0
  // would hide them.
  auto negative = TrueTypeText("AB");
  for (CCaractere& c : negative->Chars()) c.letterSpacing = -0.1;
  EXPECT_LT(negative->GetMaxLineSpacing(-1, 0), 0.0);
}

// A letter spacing set on the lines moves each letter by the change of the
// gaps before it: a negative spacing draws the letters together as far as a
// positive one of the same size spreads them.
TEST_F(TextOps, LineLetterSpacingMovesLettersByTheSignedChangeOfEachGap) {
  for (const double spacing : {0.42, 0.12, 0.0, -0.2, -0.5}) {
    SCOPED_TRACE(spacing);
    auto t = TrueTypeText("ABCD", 1.0, 0, 0);
    std::vector<double> before;
    for (int i = 0; i < t->GetCount(); ++i) before.push_back(t->Char(i).transform.m02);
    const double old = t->Char(1).letterSpacing;
    // The length of the matrix's first column is the letter's scale, however the letter is turned.
    const double scale = std::hypot(t->Char(1).transform.m00, t->Char(1).transform.m10);
    t->SetLineLetterSpacing(spacing, -1);
    for (int i = 0; i < 4; ++i) {
      // Letter i has i gaps before it, so the first letter stays put. With an old spacing of 0.12
      // and a scale of 1, a new spacing of 0.42 moves 'D' by 3 * 0.30 * 10000 = 9000 units to the
      // right, and -0.5 moves 'C' by 2 * 0.62 * 10000 = 12400 to the left.
      EXPECT_NEAR(t->Char(i).transform.m02, before[static_cast<std::size_t>(i)] + i * (spacing - old) * 10000 * scale, 1e-6)
          << i;
      EXPECT_DOUBLE_EQ(t->Char(i).letterSpacing, spacing);
    }
  }
}

TEST_F(TextOps, DraggedSpacingHandlesBecomeLetterSpacing) {
  auto t = TrueTypeText("ABC", 1.0, 0, 0);
  // There is one handle per character, the placeholder included. Anchor and handle start at the
  // same place, which stands for an undragged character.
  std::vector<CSpacing> handles(static_cast<std::size_t>(t->GetCount()));
  for (int i = 0; i < t->GetCount(); ++i) {
    handles[static_cast<std::size_t>(i)].anchorX = handles[static_cast<std::size_t>(i)].handleX = t->Char(i).transform.m02;
    handles[static_cast<std::size_t>(i)].anchorY = handles[static_cast<std::size_t>(i)].handleY = t->Char(i).transform.m12;
  }
  const double b = t->Char(1).transform.m02, c = t->Char(2).transform.m02;
  // Handles carry total shifts, not gap changes: 'B' moves by 100 and 'C' by 200, so the gap
  // before 'C' grows by 200 - 100 = 100.
  handles[1].handleX += 100;
  handles[2].handleX += 200;
  t->ApplySpacingHandles(nullptr, dc, handles, 0);
  // Both gaps grew by 100 units of spacing distance.
  EXPECT_DOUBLE_EQ(t->Char(1).transform.m02, b + 100);
  EXPECT_DOUBLE_EQ(t->Char(2).transform.m02, c + 200);
  // A spacing of 0.12 is 1200 units wide at this size, so 1300 units make 0.13.
  EXPECT_NEAR(t->Char(1).letterSpacing, (1200 + 100) * 0.12 / 1200, 1e-9);
  EXPECT_NEAR(t->Char(2).letterSpacing, (1200 + 100) * 0.12 / 1200, 1e-9);
}

TEST_F(TextOps, LinesAlignJustifyAndSpace) {
  auto t = TrueTypeText("AB\rA", 1.0, 0, 0);
  t->RecalcBounds(1);
  const CRect r1 = t->GetLineRect(1), r2 = t->GetLineRect(2);
  // Each line is moved on its own until its middle is at 50000, and the widths must not change.
  // The tolerance of 1 covers the halving in whole units.
  t->AlignCentre(50000, false);
  EXPECT_NEAR((t->GetLineRect(1).left + t->GetLineRect(1).right) / 2, 50000, 1);
  EXPECT_NEAR((t->GetLineRect(2).left + t->GetLineRect(2).right) / 2, 50000, 1);
  EXPECT_EQ(t->GetLineRect(1).Width(), r1.Width());
  EXPECT_EQ(t->GetLineRect(2).Width(), r2.Width());
  t->AlignLeft(0, false);
  EXPECT_EQ(t->GetLineRect(2).left, 0);
  // Line spacing: a positive value brings lines closer.
  auto s = TrueTypeText("A\rB\rC", 1.0, 0, 0);
  const double y2 = s->Char(2).transform.m12, y3 = s->Char(4).transform.m12;
  // The y axis points up, so adding raises a line. The shift builds up from line to line: the
  // second rises by 1000, the third by 2000. The spacing factor drops by 1000 / 10000, from 1.2 to
  // 1.1.
  s->SetLineSpacing(1000, false);
  EXPECT_NEAR(s->Char(2).transform.m12, y2 + 1000, 1e-9);
  EXPECT_NEAR(s->Char(4).transform.m12, y3 + 2000, 1e-9);
  EXPECT_NEAR(s->m_lineSpacing, 1.1, 1e-12);
  // Justification spreads the spaces of the shorter line.
  auto j = TrueTypeText("A B C\rWWWWWWWW", 1.0, 0, 0);
  j->RecalcBounds(1);
  const double cBefore = j->Char(4).transform.m02;
  // The spaces of "A B C" are widened toward the width of the longer line, and 'C' has both of
  // them before it. A text of a single line has no other line to match and stays as it is.
  j->JustifyLines();
  EXPECT_GT(j->Char(4).transform.m02, cBefore + 1000);
  auto single = TrueTypeText("A B");
  const double x = single->Char(2).transform.m02;
  single->JustifyLines();
  EXPECT_EQ(single->Char(2).transform.m02, x);
  // Align top moves the whole text, lines together.
  auto top = TrueTypeText("AB\rC", 1.0, 0, 0);
  top->RecalcBounds(1);
  const double gap = top->Char(0).transform.m12 - top->Char(3).transform.m12;
  // The move is purely vertical: the ink's top reaches 50000, while the line step and the x
  // positions stay.
  top->AlignLinesTop(50000);
  CRect b;
  top->GetBounds(&b, FALSE);
  EXPECT_EQ(ElemTop(b), 50000);
  EXPECT_DOUBLE_EQ(top->Char(0).transform.m12 - top->Char(3).transform.m12, gap);
  EXPECT_EQ(top->Char(0).transform.m02, 0);
  // Widening spaces by 0 changes nothing.
  auto w = TrueTypeText("A B");
  const double bx = w->Char(2).transform.m02;
  w->WidenSpaces(0, dc);
  EXPECT_EQ(w->Char(2).transform.m02, bx);
}

// ---------------------------------------------------------------- circles

TEST_F(TextOps, TextDistributedOnACircleIsCentredOnTopAndComesBackStraight) {
  auto t = TrueTypeText("ABCDE", 0.3, 0, 0);
  t->RecalcBounds(1);
  std::vector<double> xs;
  for (const CCaractere& c : t->Chars()) xs.push_back(c.transform.m02);
  // The radius must be set before the call, which works from it. The centre is read only
  // afterwards.
  t->m_circleRadius = 20000;
  t->DistributeOnArc(nullptr, dc, 0);
  // The middle character stands upright over the centre.
  const CCaractere& middle = t->Char(2);
  // m10 holds the sine of the turn at this scale, so a value near 0 means upright. The small
  // tolerance allows for letters of unequal width, which put the middle letter slightly off the
  // top.
  EXPECT_NEAR(middle.transform.m10, 0.0, 0.02);
  EXPECT_GT(middle.transform.m12, t->m_circleY + 19000);
  // Each origin lies sqrt(R^2 + (w/2)^2) from the centre.
  for (int i = 0; i < 5; ++i) {
    // Each letter touches the circle at the middle of its width, and its origin lies half a width
    // away along the tangent. A width of 3000 gives sqrt(20000^2 + 1500^2), about 20056.
    const double w = t->GetRangeWidth(i, i, dc);
    const double d = std::hypot(t->Char(i).transform.m02 - t->m_circleX, t->Char(i).transform.m12 - t->m_circleY);
    EXPECT_NEAR(d, std::sqrt(20000.0 * 20000.0 + w * w / 4), 1.0) << i;
  }
  const double radius = t->m_circleRadius, cx = t->m_circleX, cy = t->m_circleY;
  // Unwrapping must bring back a common baseline, remove the turn and keep the reading order.
  t->UnwrapFromCircle(radius, cx, cy);
  for (int i = 1; i < 5; ++i) {
    EXPECT_NEAR(t->Char(i).transform.m12, t->Char(0).transform.m12, 1.0) << i;
    EXPECT_NEAR(t->Char(i).transform.m10, 0.0, 1e-9) << i;
    EXPECT_GT(t->Char(i).transform.m02, t->Char(i - 1).transform.m02) << i;
  }
}

TEST_F(TextOps, ATextRunningPastHalfTheCircleUnwrapsInItsOrder) {
  // Characters on three quarters of a circle: straightened, every one
  // stands right of the one before it.
  auto t = TrueTypeText("ABCDEFGHIJKLMN", 1.0, 0, 0);
  t->RecalcBounds(1);
  t->m_circleRadius = 18000;
  t->DistributeOnArc(nullptr, dc, 0);
  const double radius = t->m_circleRadius, cx = t->m_circleX, cy = t->m_circleY;
  t->UnwrapFromCircle(radius, cx, cy);
  // The bound i + 1 leaves the placeholder out. The margin of 100 units asks for a real step
  // forward, not just a rounding difference.
  for (int i = 1; i + 1 < t->GetCount(); ++i)
    EXPECT_GT(t->Char(i).transform.m02, t->Char(i - 1).transform.m02 + 100) << i;
}

TEST_F(TextOps, AngleHelpersAndRotationsAboutACorner) {
  // A radius of 0 gives an angle of 0 instead of a division by zero. Otherwise the angle is length
  // over radius in degrees: pi * 1000 along a radius of 1000 is half a turn, 180.
  EXPECT_EQ(ETextLine::ArcAngle(100, 0), 0.0);
  EXPECT_NEAR(ETextLine::ArcAngle(M_PI * 1000, 1000), 180.0, 1e-9);
  // The first point falls on the middle one, the corner of the angle, so that arm has no direction
  // and the result is 90.
  EXPECT_EQ(ETextLine::AngleBetween(0, 0, 0, 0, 5, 5), 90.0);
  EXPECT_NEAR(ETextLine::AngleBetween(1, 0, 0, 0, -1, 0), 180.0, 1e-9);
  auto t = TrueTypeText("AB", 1.0, 0, 0);
  t->RecalcBounds(1);
  const Matrice m = t->Char(1).transform;
  // The angle is in degrees here, unlike in Rotate. Turning by 30 and back must leave neither a
  // recorded rotation nor a turn in the matrices.
  t->RotateAboutCorner(30);
  t->RotateAboutCorner(-30);
  EXPECT_NEAR(t->m_circleRotation, 0.0, 1e-12);
  EXPECT_NEAR(t->Char(1).transform.m00, m.m00, 1e-12);
  EXPECT_NEAR(t->Char(1).transform.m10, m.m10, 1e-12);
}

// ---------------------------------------------------------------- selection and strings

TEST_F(TextOps, StringsSelectionListsAndBlankTexts) {
  auto t = TrueTypeText("A\rB");
  EXPECT_EQ(t->GetText(), "A\rB");
  EXPECT_EQ(t->GetTextCrLf(), "A\r\nB");
  EXPECT_EQ(t->IsBlank(), 0);
  EXPECT_EQ(TrueTypeText(" \t\r")->IsBlank(), 1);
  std::vector<CTexteSelection> list;
  t->RecalcBounds(1);
  t->BuildSelectionList(list);
  // The list has an entry for 'A', the line break, 'B' and the placeholder. Lines count from 1,
  // and a line break belongs to the line it ends, so it shares the line height of 'A'.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].line, 1);
  EXPECT_EQ(list[2].line, 2);
  EXPECT_EQ(list[0].lineHeight, list[1].lineHeight);
  // Index 7 is past the end of this text and gives an empty name instead of reading out of range.
  EXPECT_EQ(t->GetFontFileName(7), "");
  EXPECT_EQ(t->IsTrueTypeChar(-1), 1);
}

TEST_F(TextOps, ItalicIsAppliedOnceAndReachesThePlaceholder) {
  auto t = VectorText("AB");
  t->SetItalicRange(nullptr, 0, 1, 1);
  EXPECT_EQ(t->Char(2).lf.lfItalic, 1);
  const double k = t->Char(0).transform.m01;
  // The slant is 12 degrees taken in radians, about 0.2094, and not the tangent of 12 degrees,
  // about 0.2126.
  EXPECT_NEAR(k, std::tan(0) + 12 * M_PI / 180, 1e-12);
  // Applying italic again must not add a second slant, which would give about 0.4189. Removing it
  // once must then bring the letter back upright.
  t->SetItalicRange(nullptr, 0, 1, 1);
  EXPECT_DOUBLE_EQ(t->Char(0).transform.m01, k);
  t->SetItalicRange(nullptr, 0, 1, 0);
  EXPECT_NEAR(t->Char(0).transform.m01, 0.0, 1e-12);
}

// ---------------------------------------------------------------- previews and images

TEST_F(TextOps, TheTimedPreviewKeepsAnOutlineOrNothingWhenCleared) {
  auto t = TrueTypeText("AB", 1.0, 0, 0);
  t->DrawTransformPreviewTimed(nullptr, 0, dc);
  EXPECT_FALSE(t->m_previewPoints.empty());
  EXPECT_EQ(t->m_previewKinds.front(), 6);
  // The preview of a quadratic piece is a Bezier with controls at 2/3.
  View view;
  // This global points at the local view, so it is cleared before the test ends and the view goes
  // away.
  ActiveElemView = &view;
  CRecordingDC rdc;
  Matrice identity;
  identity.SetIdentity();
  t->DrawTransformPreview(&rdc, &identity, 0, 0, 0, 0);
  EXPECT_GT(rdc.Count("PolyBezierTo"), 0u);
  EXPECT_EQ(rdc.Count("Rectangle"), 0u);
  // Passing 1 drops the stored outline, and the next preview falls back to drawing a rectangle.
  t->DrawTransformPreviewTimed(nullptr, 1, dc);
  EXPECT_TRUE(t->m_previewPoints.empty());
  CRecordingDC rect;
  t->DrawTransformPreview(&rect, &identity, 0, 0, 0, 0);
  EXPECT_EQ(rect.Count("Rectangle"), 1u);
  ActiveElemView = nullptr;
}

TEST_F(TextOps, DrawingIntoImagesRefusesWhatItCannotPlace) {
  auto t = TrueTypeText("A", 1.0, 0, 0);
  t->RecalcBounds(1);
  RasterImage img;
  // At 100 dots per inch, 100 pixels are one inch, or 10000 units, so the record below covers
  // exactly this image at 100 units per pixel.
  img.Create(100, 100, 24);
  img.Fill(RGB(255, 255, 255));
  img.SetResolution(100, 100);
  SRenderRecord rec;
  rec.bitmap = &img;
  rec.left = 0;
  rec.top = 0;  // bottom
  rec.right = 10000;
  rec.bottom = 10000;  // top
  EXPECT_EQ(t->DrawInBitmapDC(rec), 1);
  int inked = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      if (img.GetPixelColor(x, y) != RGB(255, 255, 255)) ++inked;
  EXPECT_GT(inked, 100);
  // The area now lies far to the right of the text, so there is nothing to draw and the result is
  // 0.
  rec.left = 500000;
  rec.right = 510000;
  EXPECT_EQ(t->DrawInBitmapDC(rec), 0);
  RasterImage none;
  rec.bitmap = &none;
  rec.left = 0;
  rec.right = 10000;
  EXPECT_EQ(t->DrawInBitmapDC(rec), 0);
  // Without a resolution there is no scale from document units to pixels, so drawing is refused
  // even though the image has pixels.
  img.SetResolution(0, 0);
  rec.bitmap = &img;
  EXPECT_EQ(t->DrawInBitmapDC(rec), 0);
  // A mask without a view of a text of zero width is refused.
  ETextLine empty;
  RasterImage mask;
  EXPECT_EQ(empty.RenderToBitmap(&mask, RGB(255, 255, 255), 0, 0, 10, 10, 0, 0, 10, 10, 0, 0, FALSE, nullptr), 0);
  RasterImage silhouette;
  EXPECT_NE(t->RenderToBitmap(&silhouette, RGB(255, 255, 255), 0, 0, 60, 60, 0, 0, 60, 60, 2, 2, FALSE, nullptr), 0);
}

// ---------------------------------------------------------------- PostScript and information

TEST_F(TextOps, EpsOutputWritesEachLetterWithItsFillAndStroke) {
  auto t = TrueTypeText("AB");
  t->m_pen.lopnStyle = 0;
  t->m_brush.lbStyle = 0;
  t->m_fillMode = 0;
  // 10000 units are one inch, and PostScript counts 72 points to the inch, hence the width of
  // 72.000000 in the expected head.
  t->SetPenWidth(10000, 0);
  Capture out;
  t->WriteEPS(&out, 0);
  const std::string expectedHead = "n\n72.000000 w\n";
  EXPECT_EQ(out.out.compare(0, expectedHead.size(), expectedHead), 0);
  // Per letter: n, the width, path operators, cp, 1 slc, 1 slj, g, the fill
  // colour, f, gr, the pen colour, s.
  std::size_t letters = 0, pos = 0;
  while ((pos = out.out.find("cp\n1 slc\n1 slj\ng\n", pos)) != std::string::npos) {
    ++letters;
    // The search goes on just past the start of the match, so no letter is counted twice. The
    // placeholder writes no letter of its own, which leaves 2.
    pos += 5;
  }
  EXPECT_EQ(letters, 2u);
  EXPECT_NE(out.out.find(" c\n"), std::string::npos);
  EXPECT_NE(out.out.find("setrgbcolor\nf\ngr\n"), std::string::npos);
  EXPECT_NE(out.out.find("setrgbcolor\ns\n"), std::string::npos);
}

TEST_F(TextOps, AGradientFilledLetterIsClippedAndFilledOverTheTextsBounds) {
  // Records the rectangle and gradient of each fill, and also leaves a mark in the text output, so
  // that the fill's place after the clip can be checked in the same string.
  struct GradientCapture : Capture {
    void WriteFillByKind(int l, int b, int r, int t, const SGradient* g) override {
      fills.push_back({l, b, r, t});
      gradient = g;
      out += "<fill>\n";
    }
    std::vector<std::array<int, 4>> fills;
    const SGradient* gradient = nullptr;
  };
  auto t = TrueTypeText("AB");
  t->m_pen.lopnStyle = PS_NULL;
  t->SetGradient(new SGradient());
  t->m_fillMode = 1;
  t->RecalcBounds(1);
  CRect b;
  t->GetBounds(&b, FALSE);
  GradientCapture out;
  t->WriteEPS(&out, 0);
  ASSERT_EQ(out.fills.size(), 2u);  // once per letter
  EXPECT_EQ(out.gradient, t->m_gradient);
  // Both letters are filled over the bounds of the whole text, so the gradient runs through the
  // text instead of starting again at every letter.
  EXPECT_EQ(out.fills[0], (std::array<int, 4>{ElemLeft(b), ElemBottom(b), ElemRight(b), ElemTop(b)}));
  EXPECT_NE(out.out.find("g\nclip\n<fill>\ngr\n"), std::string::npos);
  EXPECT_EQ(out.out.find("setrgbcolor\ns\n"), std::string::npos);  // no pen
}

TEST_F(TextOps, TheAiGroupHoldsACompoundPathPerLetter) {
  auto t = TrueTypeText("A ");
  Capture out;
  t->WriteAI(&out, nullptr);
  // rfind with a position of 0 can only match at the very start, so this is a prefix check. The
  // space adds no compound path, and a text of nothing but a space leaves just the empty group.
  EXPECT_EQ(out.out.rfind("u\n1 XR\n*u\n", 0), 0u);
  EXPECT_EQ(out.out.substr(out.out.size() - 5), "*U\nU\n");
  auto blank = TrueTypeText(" ");
  Capture none;
  blank->WriteAI(&none, nullptr);
  EXPECT_EQ(none.out, "u\n1 XR\nU\n");
}

TEST_F(TextOps, DescriptionShowsTheFirstFifteenCharactersOfTheFirstLine) {
  // The expected lines are English, so the language, which is shared state, is chosen first and
  // set again at the end.
  SetStringLanguage("en");
  auto t = TrueTypeText("abcdefghijklmnopqrst");
  std::vector<CString> lines;
  View view;
  t->Describe(&view, &lines);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], " -- Text: abcdefghijklmno... --");
  EXPECT_EQ(lines[1], "TrueType font");
  EXPECT_EQ(lines[2], "Font name : DejaVu Sans");
  auto two = VectorText("ab\rcd");
  lines.clear();
  two->Describe(&view, &lines);
  // Only the first line is shown, and the dots follow although it is shorter than fifteen
  // characters.
  EXPECT_EQ(lines[0], " -- Text: ab... --");
  EXPECT_EQ(lines[1], "Cutting font");
  SetStringLanguage("");
}

// ---------------------------------------------------------------- distortion

TEST_F(TextOps, ADistortionTurnsTheTextIntoPiecesAndCancellingBringsItBack) {
  auto t = VectorText("IO ", 1.0, 0, 0);
  t->RecalcBounds(1);
  CRect before;
  t->GetBounds(&before, FALSE);
  // The letters leave the text and live on as pieces until the distortion is cancelled or
  // confirmed. The space has no outline and so makes no piece, yet cancelling must bring it back
  // too.
  t->BeginDistortion(0, 0, 0);
  EXPECT_EQ(t->GetCount(), 0);
  ASSERT_EQ(t->m_distortionSources.size(), 2u);  // 'I' one contour, 'O' a group of two
  EXPECT_TRUE(t->m_distortionSources.front()->IsPath());
  t->ResetDistortion();
  EXPECT_EQ(t->GetString(), "IO ");
  CRect after;
  t->GetBounds(&after, FALSE);
  EXPECT_EQ(after, before);
  EXPECT_TRUE(t->m_distortionSources.empty());
  // Confirming puts the pieces in the document and erases the text.
  SDoc doc;
  t->BeginDistortion(0, 0, 0);
  // The pieces pass to the document and the text is marked erased. The second call finds no pieces
  // left to hand over, so the document doesn't get them twice.
  t->RestoreDistortionInto(&doc);
  EXPECT_EQ(t->m_erased, 1);
  EXPECT_EQ(doc.m_elements.size(), 2u);
  t->RestoreDistortionInto(&doc);  // twice: nothing more
  EXPECT_EQ(doc.m_elements.size(), 2u);
}
