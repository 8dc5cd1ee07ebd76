// The letter-spacing tool on a view of its own: its records, the drag
// steps of its two handles, the hit tests, and one undo step per press that
// changes the text (none for a press that changes nothing).
#include <gtest/gtest.h>

#include "text/tests/test_support.h"
#include "text/text_line.h"
#include "tools/effects/tool_espacement.h"
#include "tools/effects/tool_tex.h"
#include "view/tests/view_test_support.h"

namespace {

class SpacingTool : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTextSettings();
    CurrentTextSettings& s = TextSettings();
    s.fontKind = 1;
    s.trueTypeFont = texttest::Face("DejaVu Sans");
    s.fontName = "DejaVu Sans";
    s.height = 0.5;
    InsertModeOn = true;
    EnsureToolsRegistered();
    view = std::make_unique<SView>(&doc, &host);
    SetMapping(*view, 100.0, 0, 0, 1000, 500);
    TextToolObject().ForgetAll();
    SetCurrentTool(view.get(), nullptr, kToolTex, FALSE);
    // "AB", a line break, "CDEF": the second line is the widest.
    view->OnLButtonDown(MK_LBUTTON, 100, 150);
    view->OnLButtonUp(0, 100, 150);
    for (unsigned char c : std::string("AB\rCDEF")) view->OnChar(c, 1, 0);
    text = TextToolObject().EditedText();
    ASSERT_NE(text, nullptr);
    tool = &::SpacingTool();
    SetCurrentTool(view.get(), nullptr, kToolEspacement, FALSE);
    tool->AttachText(view.get(), nullptr, 1, text);
  }
  void TearDown() override {
    SetCurrentTool(view.get(), nullptr, kToolSel, TRUE);
    TextToolObject().ForgetAll();
    DiscardTextCursor();
  }
  CPoint LetterGrip() {
    const CRect hit = SToolEspacement::LetterHandleHitBox(view.get(), tool->m_letterPoint);
    return CPoint(hit.left + 5, hit.top + 5);
  }
  SDoc doc;
  RecordingHost host;
  std::unique_ptr<SView> view;
  ETextLine* text = nullptr;
  SToolEspacement* tool = nullptr;
};

TEST_F(SpacingTool, RecordsHoldEveryCharacterTheirLinesAndOnlyGlyphsAreDrawable) {
  ASSERT_EQ(tool->m_chars.size(), static_cast<size_t>(text->GetCount()));
  ASSERT_EQ(tool->m_lines.size(), 2u);
  EXPECT_EQ(tool->m_lineCount, 2);
  EXPECT_EQ(tool->m_widestCount, 4);
  const int lines[] = {1, 1, 1, 2, 2, 2, 2, 2};
  const int starts[] = {1, 0, 0, 1, 0, 0, 0, 0};
  const int drawable[] = {1, 1, 0, 1, 1, 1, 1, 0};
  for (size_t i = 0; i < tool->m_chars.size() && i < 8; ++i) {
    EXPECT_EQ(tool->m_chars[i].line, lines[i]) << i;
    EXPECT_EQ(tool->m_chars[i].lineStart, starts[i]) << i;
    EXPECT_EQ(tool->m_chars[i].drawable, drawable[i]) << i;
  }
  // The line records copy their first character's.
  EXPECT_EQ(tool->m_lines[1].anchorX, tool->m_chars[3].anchorX);
}

TEST_F(SpacingTool, LetterDragMovesTheKthCharacterOfEachLineByKSteps) {
  struct Case {
    int delta;
    int step;  // delta ÷ 4, the widest line's character count
  };
  const Case cases[] = {{0, 0}, {3, 0}, {-3, 0}, {4, 1}, {1000, 250}, {1003, 250}, {-1002, -250}};
  for (const Case& c : cases) {
    tool->BuildRecords(text, 1, 0);
    tool->ApplyCharacterDrag(c.delta);
    int k = 0;
    for (const CSpacing& r : tool->m_chars) {
      k = r.lineStart ? 0 : k + 1;
      if (r.lineStart) {
        EXPECT_EQ(r.handleX, std::trunc(r.anchorX)) << "the first of a line stays, delta " << c.delta;
        continue;
      }
      EXPECT_DOUBLE_EQ(r.handleX - r.anchorX, k * c.step) << "delta " << c.delta << " k " << k;
      EXPECT_EQ(r.handleY, r.anchorY);
    }
  }
}

TEST_F(SpacingTool, LineDragMovesLineLByLMinusOneSteps) {
  tool->ApplyLineDrag(-700);
  for (const CSpacing& r : tool->m_chars) {
    if (r.line == 1)
      EXPECT_EQ(r.handleY, std::trunc(r.anchorY)) << "the first line stays";
    else
      EXPECT_DOUBLE_EQ(r.handleY - r.anchorY, -700.0 * (r.line - 1));
  }
  // A single line has no line spacing to drag.
  tool->m_lineCount = 1;
  tool->BuildRecords(text, 1, 0);
  tool->m_lineCount = 1;
  tool->ApplyLineDrag(-700);
  for (const CSpacing& r : tool->m_chars) EXPECT_EQ(r.handleY, std::trunc(r.anchorY));
}

TEST_F(SpacingTool, HitsTakeTheNearestWithinTenPixelsAndTiesKeepTheLowerIndex) {
  tool->m_chars[1].handleX = tool->m_chars[0].handleX;
  tool->m_chars[1].handleY = tool->m_chars[0].handleY;
  const CPoint p = view->DocToDev(static_cast<int>(tool->m_chars[0].handleX), static_cast<int>(tool->m_chars[0].handleY));
  EXPECT_EQ(tool->HitCharacter(view.get(), p.x + 3, p.y + 3), 0);
  EXPECT_EQ(tool->m_chars[0].selected, 1);
  EXPECT_EQ(tool->m_chars[1].selected, 0);
  EXPECT_EQ(tool->HitCharacter(view.get(), p.x + 3, p.y + 3), 0);
  EXPECT_EQ(tool->m_chars[0].selected, 0) << "a second hit toggles it back";
  EXPECT_EQ(tool->HitCharacter(view.get(), p.x + 10, p.y), -1);
  const CPoint l = view->DocToDev(static_cast<int>(tool->m_lines[1].handleX), static_cast<int>(tool->m_lines[1].handleY));
  EXPECT_EQ(tool->HitLine(view.get(), l.x - 10, l.y - 15), 1);
  EXPECT_TRUE(tool->HasSingleLineSelected());
  EXPECT_EQ(tool->LastSelectedLine(), 2);
}

TEST_F(SpacingTool, AHandleDragIsOneStepAndAPressThatChangesNothingLeavesNone) {
  const int steps = doc.m_undoStep;
  // A press on the paper far from the text.
  view->OnLButtonDown(MK_LBUTTON, 900, 450);
  view->OnLButtonUp(0, 900, 450);
  EXPECT_EQ(doc.m_undoStep, steps);
  // A drag of the letter handle by fewer pixels than a step: nothing moves.
  CPoint g = LetterGrip();
  view->OnLButtonDown(MK_LBUTTON, g.x, g.y);
  view->OnMouseMove(MK_LBUTTON, g.x, g.y);
  view->OnLButtonUp(0, g.x, g.y);
  EXPECT_EQ(doc.m_undoStep, steps);
  // A real drag spreads the letters; the first of each line stays.
  const double a0 = text->Char(0).transform.m02, b0 = text->Char(1).transform.m02;
  const double c0 = text->Char(3).transform.m02, f0 = text->Char(6).transform.m02;
  g = LetterGrip();
  view->OnLButtonDown(MK_LBUTTON, g.x, g.y);
  for (int i = 1; i <= 4; ++i) view->OnMouseMove(MK_LBUTTON, g.x + 10 * i, g.y);
  view->OnLButtonUp(0, g.x + 40, g.y);
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_EQ(doc.m_undoLabels.back(), 2638u);
  EXPECT_EQ(text->Char(0).transform.m02, a0);
  EXPECT_EQ(text->Char(3).transform.m02, c0);
  EXPECT_GT(text->Char(1).transform.m02, b0);
  // 40 pixels at 100 units a pixel over 4 characters: F moves by 3 steps.
  EXPECT_NEAR(text->Char(6).transform.m02 - f0, 3 * 1000.0, 1.0);
}

TEST_F(SpacingTool, TheGapMovesOnlyTheLinesBelowTheSelectedOne) {
  // No line selected: nothing moves.
  const double yA = text->Char(0).transform.m12, yC = text->Char(3).transform.m12;
  tool->SetLineSpacing(view.get(), 0.2, 0.5);
  EXPECT_EQ(text->Char(3).transform.m12, yC);
  tool->m_lines[0].selected = 1;
  tool->SetLineSpacing(view.get(), 0.2, 0.5);
  EXPECT_EQ(text->Char(0).transform.m12, yA) << "the selected line stays";
  for (int i = 3; i < text->GetCount(); ++i) EXPECT_NEAR(text->Char(i).transform.m12, yC - 3000, 0.5) << i;
  EXPECT_EQ(tool->m_lines[0].selected, 1) << "the selection is kept";
  EXPECT_EQ(tool->m_lines[1].anchorY, text->Char(3).transform.m12) << "the line records follow";
}

TEST_F(SpacingTool, TheWidthOfTheSelectedLineBecomesTheOneAsked) {
  tool->m_lines[1].selected = 1;
  const double a = text->Char(1).transform.m02;
  CRect ink = text->GetLineBox(3);
  ink.NormalizeRect();
  const double target = (ink.Width() + 5000) / 10000.0;
  tool->SetCharacterSpacing(view.get(), ink.Width() / 10000.0, target);
  CRect after = text->GetLineBox(3);
  after.NormalizeRect();
  EXPECT_NEAR(after.Width(), target * 10000, 100);
  EXPECT_EQ(text->Char(1).transform.m02, a) << "the first line is not selected";
}

}  // namespace
