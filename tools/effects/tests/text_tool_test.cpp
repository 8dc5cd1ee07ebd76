// The text tool on a view of its own: presses start or resume texts, typing
// records one insertion step for a new text, drags highlight characters and
// the edit operations act on the highlighted run whichever way it was drawn.
#include <gtest/gtest.h>

#include "text/tests/test_support.h"
#include "tools/effects/tool_tex.h"
#include "view/tests/view_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace text_tool_test {

namespace {

// Drives the text tool through the view's mouse and key handlers and checks the result in the
// document, the edited text and the tool's highlight. Each test gets a fresh document, host and
// view, but the tool object, the text settings and the insert mode outlive it. SetUp therefore
// resets them before selecting the tool, and TearDown switches to another tool and discards the
// caret. Tests that aim at single characters call RebuildCharacterRecords first, then turn the
// cells from CellOf into client pixels for Drag.
class TextTool : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTextSettings();
    CurrentTextSettings& s = TextSettings();
    s.fontKind = 1;
    s.trueTypeFont = texttest::Face("DejaVu Sans");
    s.fontName = "DejaVu Sans";
    CurrentPen = LOGPEN{};
    CurrentPen.lopnStyle = 5;
    CurrentPen.lopnWidth.x = 1;
    CurrentBrush = LOGBRUSH{};
    CurrentBrush.lbColor = RGB(0, 0, 0);
    InsertModeOn = true;
    EnsureToolsRegistered();
    // The hook is static, so it belongs to all documents and not just this one. A null element or
    // one without a text line counts as not blank.
    SDoc::s_isBlankText = [](SElem* e) {
      ETextLine* t = e ? e->GetTextLine() : nullptr;
      return t && t->IsBlank();
    };
    view = std::make_unique<SView>(&doc, &host);
    // One client pixel stands for 100 document units, so positions passed to Press and Drag are
    // pixels while element bounds are document units.
    SetMapping(*view, 100.0, 0, 0, 1000, 500);
    tool = &TextToolObject();
    tool->ForgetAll();
    TextSettings().height = 0.5;
    SetCurrentTool(view.get(), nullptr, kToolTex, FALSE);
  }
  void TearDown() override {
    SetCurrentTool(view.get(), nullptr, kToolSel, TRUE);
    tool->ForgetAll();
    DiscardTextCursor();
  }
  void Press(int x, int y) {
    auto dc = view->CreateClientDC();
    view->OnLButtonDown(MK_LBUTTON, x, y);
    view->OnLButtonUp(0, x, y);
  }
  void Type(const std::string& s) {
    for (unsigned char c : s) view->OnChar(c, 1, 0);
  }
  // Sends four moves at the quarter points before the release. Multiplying before dividing makes
  // the fourth land exactly on (x1, y1), so the highlight is already final when the button goes
  // up.
  void Drag(int x0, int y0, int x1, int y1) {
    view->OnLButtonDown(MK_LBUTTON, x0, y0);
    for (int i = 1; i <= 4; ++i) view->OnMouseMove(MK_LBUTTON, x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4);
    view->OnLButtonUp(0, x1, y1);
  }
  // An undone element stays in m_elements with m_erased set, so the size of the list alone would
  // not show that an undo worked.
  int Live() const {
    int n = 0;
    for (SElem* e : doc.m_elements) n += e->m_erased ? 0 : 1;
    return n;
  }
  // The client pixel at the middle of character i's cell.
  CPoint CellMiddle(int i) {
    const CRect c = tool->CellOf(view.get(), i);
    return CPoint((c.left + c.right) / 2, (c.top + c.bottom) / 2);
  }
  SDoc doc;
  RecordingHost host;
  std::unique_ptr<SView> view;
  SToolTex* tool = nullptr;
};

// The second press lands away from the first, and the element count staying at 1 shows that one
// empty text was exchanged for another. Neither press may raise the undo step.
TEST_F(TextTool, APressWithoutTypingLeavesAnEmptyTextTheNextPressRemoves) {
  Press(100, 300);
  ASSERT_EQ(doc.m_elements.size(), 1u);
  ETextLine* first = tool->EditedText();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->m_editing);
  EXPECT_EQ(doc.m_undoStep, 0) << "an empty text is no undo step";
  Press(500, 100);
  ASSERT_EQ(doc.m_elements.size(), 1u) << "the first empty text went";
  EXPECT_NE(tool->EditedText(), nullptr);
  EXPECT_EQ(tool->PressedText(), tool->EditedText());
  EXPECT_EQ(doc.m_undoStep, 0);
}

TEST_F(TextTool, TheFirstCharacterRecordsOneInsertionStepUndoTakesTheWholeText) {
  Press(100, 300);
  Type("Ab\rcd");
  ETextLine* text = tool->EditedText();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text->GetString().GetString()), "Ab\rcd");
  EXPECT_EQ(text->GetLineCount(), 2);
  // Five characters, the line break among them, share the single step.
  EXPECT_EQ(doc.m_undoStep, 1);
  ASSERT_FALSE(doc.m_undoLabels.empty());
  EXPECT_EQ(doc.m_undoLabels.back(), 2438u);
  EXPECT_TRUE(doc.IsModified());
  doc.Undo(view.get());
  EXPECT_EQ(Live(), 0) << "undo removes the text with every character typed after the first";
  Type("x");  // the tool forgets the text that went
  EXPECT_EQ(tool->EditedText(), nullptr);
  EXPECT_EQ(Live(), 0);
  doc.Redo(view.get());
  ASSERT_EQ(Live(), 1);
}

TEST_F(TextTool, TypingIntoAnExistingTextAndDeletingRecordNoStep) {
  Press(100, 300);
  Type("Hello");
  const int steps = doc.m_undoStep;
  ETextLine* text = tool->EditedText();
  CRect b;
  text->GetBounds(&b, TRUE);
  // GetBounds answers in document units and Press wants pixels. The middle of the box puts the
  // caret inside the word, which the Delete below depends on.
  const CRect d = view->DocToDevRect(b.left, b.top, b.right, b.bottom);
  Press((d.left + d.right) / 2, (d.top + d.bottom) / 2);
  EXPECT_EQ(tool->EditedText(), text) << "a press on the text resumes it";
  EXPECT_FALSE(tool->IsNewText());
  Type("!");
  view->OnKeyDown(VK_DELETE, 1, 0);
  EXPECT_EQ(doc.m_undoStep, steps);
  EXPECT_EQ(doc.m_elements.size(), 1u);
  // Five letters, plus the typed one, less the one Delete takes after the caret, give 5 again.
  EXPECT_EQ(text->GetString().GetLength(), 5);
}

// One drag over "abcdefgh" with the highlight it must leave. The expected indices run from low to
// high even when from is greater than to, and afterDelete is what remains once Delete has taken
// that run.
struct DragCase {
  const char* name;
  int from, to;        // characters whose cell middles the drag joins
  int dxTo;            // pixels added to the end point
  int first, last;     // expected ordered highlight
  const char* afterDelete;
};

// The end cell joins the highlight only when more than half of it is covered. From 1 to the exact
// middle of 4 gives 1 to 3, so "bcd" goes and "aefgh" is left; two pixels further gives 1 to 4 and
// "afgh". A leftward drag from 5 starts one pixel inside that cell, too little to include it.
TEST_F(TextTool, DragsHighlightCellsMoreThanHalfCoveredAndDeleteTakesThemEitherWay) {
  const DragCase cases[] = {
      {"right to the middle of 4", 1, 4, 0, 1, 3, "aefgh"},
      {"right past the middle of 4", 1, 4, 2, 1, 4, "afgh"},
      {"left from 5 to the middle of 2", 5, 2, -2, 2, 4, "abfgh"},
      {"left to the start of 0", 5, 0, -100, 0, 4, "fgh"},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.name);
    doc.m_elements.clear();
    // The tool must not keep its reference to the previous case's text, which is deleted at the
    // end of the loop, when the next press comes.
    tool->ForgetAll();
    Press(100, 300);
    Type("abcdefgh");
    ETextLine* text = tool->EditedText();
    tool->RebuildCharacterRecords(text);
    const CPoint a = CellMiddle(c.from), b = CellMiddle(c.to);
    // The press lands just left of the cell middle so the caret takes the character.
    const CRect fromCell = tool->CellOf(view.get(), c.from);
    Drag(fromCell.left + 1, a.y, b.x + c.dxTo, b.y);
    EXPECT_EQ(tool->FirstSelected(), c.first);
    EXPECT_EQ(tool->LastSelected(), c.last);
    ETextLine* copy = tool->CopySelectedCharacters();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetCount(), c.last - c.first + 1);
    // The copy belongs to the caller and is not in the document, so the clean-up loop below would
    // not reach it.
    delete copy;
    view->OnKeyDown(VK_DELETE, 1, 0);
    EXPECT_EQ(std::string(text->GetString().GetString()), c.afterDelete);
    for (SElem* e : doc.m_elements) delete e;
    doc.m_elements.clear();
  }
}

// The final index, GetCount() - 1, has an empty cell. A drag ending far to the right of the text
// therefore stops at GetCount() - 2.
TEST_F(TextTool, TheLastCharacterHasNoCellAndIsNeverHighlighted) {
  Press(100, 300);
  Type("abc");
  ETextLine* text = tool->EditedText();
  tool->RebuildCharacterRecords(text);
  EXPECT_TRUE(tool->CellOf(view.get(), text->GetCount() - 1).IsRectEmpty());
  const CRect c0 = tool->CellOf(view.get(), 0);
  Drag(c0.left + 1, (c0.top + c0.bottom) / 2, 990, (c0.top + c0.bottom) / 2);
  EXPECT_EQ(tool->LastSelected(), text->GetCount() - 2);
}

TEST_F(TextTool, CutAfterALeftwardDragDeletesWhatWasCopied) {
  Press(100, 300);
  Type("abcdef");
  ETextLine* text = tool->EditedText();
  tool->RebuildCharacterRecords(text);
  const CRect from = tool->CellOf(view.get(), 4);
  // Ending one pixel inside cell 1 covers nearly all of it from the right, while cell 4 gives up
  // only one pixel. The run is thus 1 to 3, "bcd".
  Drag(from.left + 1, (from.top + from.bottom) / 2, tool->CellOf(view.get(), 1).left + 1,
       (from.top + from.bottom) / 2);
  std::unique_ptr<ETextLine> copy(tool->CopySelectedCharacters());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::string(copy->GetString().GetString()), "bcd");
  tool->DeleteSelection(view.get(), nullptr);
  EXPECT_EQ(std::string(text->GetString().GetString()), "aef");
  // Either no selection or a negative first index will do as proof that the highlight is gone.
  EXPECT_FALSE(tool->HasTextSelection() && tool->FirstSelected() >= 0);
}

// Three pastes in a row build on each other: "XY" at caret 1 turns "abc" into "aXYbc", "!" at an
// excessive caret goes to the end, and the last one replaces the highlighted "XY" by a single
// character.
TEST_F(TextTool, PasteGoesAtTheCaretOrReplacesTheHighlightAndClampsAtTheEnd) {
  Press(100, 300);
  Type("abc");
  ETextLine* text = tool->EditedText();
  auto dc = view->CreateClientDC();
  view->OnKeyDown(0x24, 1, 0);  // Home
  view->OnKeyDown(VK_RIGHT, 1, 0);
  ASSERT_EQ(text->m_caret, 1);
  tool->PasteText(view.get(), dc.get(), "XY");
  EXPECT_EQ(std::string(text->GetString().GetString()), "aXYbc");
  tool->RebuildCharacterRecords(text);
  // The bound i + 2 leaves the final record out of the comparison.
  for (int i = 0; i + 2 < text->GetCount(); ++i)
    EXPECT_LT(tool->Records()[i].originX, tool->Records()[i + 1].originX) << "laid out in order at " << i;
  EXPECT_EQ(text->m_caret, 1) << "the caret stands before the pasted characters";
  text->m_caret = 99;  // past the end: the last position
  tool->PasteText(view.get(), dc.get(), "!");
  EXPECT_EQ(std::string(text->GetString().GetString()), "aXYbc!");
  tool->RebuildCharacterRecords(text);
  const CRect c1 = tool->CellOf(view.get(), 1);
  const CRect c2 = tool->CellOf(view.get(), 2);
  Drag(c1.left + 1, (c1.top + c1.bottom) / 2, c2.right - 1, (c1.top + c1.bottom) / 2);
  ASSERT_EQ(tool->FirstSelected(), 1);
  ASSERT_EQ(tool->LastSelected(), 2);
  tool->PasteText(view.get(), dc.get(), "\xE9");
  // The literal is split because b and c are hex digits and would otherwise be read as part of the
  // \xE9 escape.
  EXPECT_EQ(std::string(text->GetString().GetString()), "a\xE9" "bc!");
}

TEST_F(TextTool, ItalicAndUnderlineActOnTheHighlightedRun) {
  Press(100, 300);
  Type("abcd");
  ETextLine* text = tool->EditedText();
  EXPECT_FALSE(tool->IsSelectionItalic());
  tool->RebuildCharacterRecords(text);
  const CRect c2 = tool->CellOf(view.get(), 2), c0 = tool->CellOf(view.get(), 0);
  // From one pixel inside cell 2 to one pixel inside cell 0 highlights 0 and 1 only, so character
  // 3 must keep its plain font below.
  Drag(c2.left + 1, (c2.top + c2.bottom) / 2, c0.left + 1, (c2.top + c2.bottom) / 2);  // leftward
  tool->SetUnderline(view.get(), nullptr, true);
  EXPECT_TRUE(tool->IsSelectionUnderlined());
  EXPECT_EQ(text->Char(0).lf.lfUnderline, 1);
  EXPECT_EQ(text->Char(1).lf.lfUnderline, 1);
  EXPECT_EQ(text->Char(3).lf.lfUnderline, 0);
  EXPECT_EQ(TextSettings().trueTypeFont.lfUnderline, 1) << "set, not flipped";
  // Asking for underline again must leave it on; a toggle would bring the setting back to 0.
  tool->SetUnderline(view.get(), nullptr, true);
  EXPECT_EQ(TextSettings().trueTypeFont.lfUnderline, 1);
  tool->ForgetAll();
  EXPECT_TRUE(tool->IsSelectionItalic()) << "with no text edited the check shows set";
}

TEST_F(TextTool, TheCaretShowsOnceAndGoesWithTheTool) {
  Press(100, 300);
  Type("ab");
  EXPECT_NE(ActiveTextCursor(), nullptr);
  const int before[4] = {ActiveTextCursor()->Line()[0], ActiveTextCursor()->Line()[1],
                         ActiveTextCursor()->Line()[2], ActiveTextCursor()->Line()[3]};
  ShowTextCursor(doc, view.get(), nullptr, true, false);  // a second show changes nothing
  EXPECT_EQ(ActiveTextCursor()->Line()[0], before[0]);
  EXPECT_EQ(ActiveTextCursor()->Line()[3], before[3]);
  MoveTextCursor(view.get(), nullptr, 1, 2, 3, 4);  // without a context nothing moves
  EXPECT_EQ(ActiveTextCursor()->Line()[0], before[0]);
  // Leaving the tool removes the caret and the tool's reference, but "ab" is not blank, so its
  // element stays in the document.
  SetCurrentTool(view.get(), nullptr, kToolSel, TRUE);
  EXPECT_EQ(ActiveTextCursor(), nullptr);
  EXPECT_EQ(tool->EditedText(), nullptr);
  DeleteTextCursor(view.get(), nullptr);  // none left: nothing to do
  EXPECT_EQ(doc.m_elements.size(), 1u);
  EXPECT_TRUE(doc.m_elements.front()->m_editing) << "the text stays findable for the Text tool command";
}

// With the caret at the start, overwriting puts X and Y in place of a and b and leaves the caret
// at 2. Back in insert mode, Z goes in there and pushes "cd" along.
TEST_F(TextTool, InsertTogglesBetweenInsertingAndOverwriting) {
  Press(100, 300);
  Type("abcd");
  view->OnKeyDown(VK_HOME, 1, 0);
  view->OnKeyDown(VK_INSERT, 1, 0);
  EXPECT_FALSE(InsertModeOn);
  Type("XY");
  EXPECT_EQ(std::string(tool->EditedText()->GetString().GetString()), "XYcd");
  view->OnKeyDown(VK_INSERT, 1, 0);
  EXPECT_TRUE(InsertModeOn);
  Type("Z");
  EXPECT_EQ(std::string(tool->EditedText()->GetString().GetString()), "XYZcd");
}

}  // namespace

}  // namespace text_tool_test
