// The copy tool's "Texte" choice: a click on a text gives its font, the
// height of its characters and its spacing to every selected text, in the
// undo step of the other properties; other elements and the settings of new
// text are left as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "document/frameblock.h"
#include "text/tests/test_support.h"
#include "text/text_line.h"
#include "text/text_settings.h"
#include "tools/effects/lettering_copy.h"
#include "tools/tool_copyprop.h"
#include "view/tests/view_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace lettering_copy_test {

namespace {

class LetteringCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTextSettings();
    CurrentTextSettings& s = TextSettings();
    s.fontKind = 1;
    s.trueTypeFont = texttest::Face("DejaVu Sans Mono");
    s.fontName = "DejaVu Sans Mono";
    EnsureToolsRegistered();
    InstallLetteringCopy();
    view = std::make_unique<SView>(&doc, &host);
    SetMapping(*view, 100.0, 0, 0, 1000, 500);
  }
  void TearDown() override {
    SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
    SToolCopyPropri::SetTextCopier(nullptr);
    ResetTextSettings();
  }
  ETextLine* AddText(const char* text, double height, int x, int y, const char* face, bool selected) {
    auto* t = new ETextLine();
    const LOGFONTA lf = texttest::Face(face);
    t->InitText(text, height, x, y, ScreenMeasureDC(), nullptr, face, 1, &lf, false);
    t->RecalcBounds(1);
    doc.AddElement(t, false);
    if (selected) {
      t->Select(TRUE);
      doc.AddSelectionKind(t);
    }
    return t;
  }
  // A click on the middle of the text's first character.
  void ClickOn(ETextLine* t) {
    const CRect b = t->Char(0).box;
    const CPoint d = view->DocToDev((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    view->OnLButtonDown(MK_LBUTTON, d.x, d.y);
    view->OnLButtonUp(0, d.x, d.y);
  }
  static double Height(const ETextLine* t) { return ETextLine::GetCharScale(t->Char(0)) * 10000.0; }
  // Distance from the first line's origin to the second's, document units.
  static double LineStep(const ETextLine* t) {
    for (int i = 1; i < t->GetCount(); ++i)
      if (t->Char(i - 1).code == 13) return t->Char(0).transform.m12 - t->Char(i).transform.m12;
    return 0;
  }
  static CRect Box(SElem* e) {
    CRect b;
    e->GetBounds(&b, FALSE);
    b.NormalizeRect();
    return b;
  }
  SToolCopyPropri& Tool() { return *static_cast<SToolCopyPropri*>(FindTool(kToolCopyPropri)); }

  SDoc doc;
  RecordingHost host;
  std::unique_ptr<SView> view;
};

TEST_F(LetteringCopy, SelectedTextsTakeTheFontHeightAndSpacingOfTheClickedTextInOneStep) {
  ETextLine* source = AddText("Ab\rCd", 1.0, 60000, 20000, "DejaVu Serif", false);
  source->SetLineSpacing(10000.0 * (source->m_lineSpacing - 1.6), false);
  source->m_lineSpacing = 1.6;
  source->SetLineLetterSpacing(0.3, -1);
  source->m_wordSpacing = 1.5;
  source->RecalcBounds(1);
  ETextLine* small = AddText("xy\rzw", 0.5, 5000, 25000, "DejaVu Sans", true);
  ETextLine* large = AddText("Big", 2.0, 5000, 5000, "DejaVu Sans", true);
  EPath* square = MakeSquare(40000, 40000, 3000);
  doc.AddElement(square, false);
  square->Select(TRUE);
  doc.AddSelectionKind(square);
  const auto squareBytes = [&] { return std::make_pair(Box(square), square->GetPenColor()); };
  const auto squareBefore = squareBytes();
  const CRect smallBox = Box(small), largeBox = Box(large);
  const auto before = doc.StoreToBytes();
  const int steps = doc.m_undoStep;

  Tool().SetChoice({0, 0, 0, 1});
  SetCurrentTool(view.get(), nullptr, kToolCopyPropri, TRUE);
  ClickOn(source);

  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  for (ETextLine* t : {small, large}) {
    SCOPED_TRACE(t == small ? "small text" : "large text");
    for (int i = 0; i < t->GetCount(); ++i) {
      EXPECT_EQ(FaceNameOf(t->Char(i).lf), "DejaVu Serif") << i;
      EXPECT_EQ(t->Char(i).trueType, 1) << i;
      EXPECT_DOUBLE_EQ(t->Char(i).letterSpacing, 0.3) << i;
    }
    EXPECT_EQ(t->m_fontKind, 1);
    EXPECT_NEAR(Height(t), Height(source), 1.0);
    EXPECT_DOUBLE_EQ(t->m_lineSpacing, 1.6);
    EXPECT_DOUBLE_EQ(t->m_wordSpacing, 1.5);
  }
  // Grown from its lower-left corner (the new face's own side bearing aside).
  EXPECT_NEAR(Box(small).left, smallBox.left, 150);
  EXPECT_LT(Box(large).Height(), largeBox.Height());
  // The lines of the two-line text stand as far apart as the source's.
  EXPECT_NEAR(LineStep(small), LineStep(source), 2.0);
  EXPECT_NE(Box(small), smallBox);
  // The square is no text: untouched. New text keeps its own font.
  EXPECT_EQ(squareBytes(), squareBefore);
  EXPECT_EQ(TextSettings().fontName, "DejaVu Sans Mono");
  EXPECT_EQ(FaceNameOf(TextSettings().trueTypeFont), "DejaVu Sans Mono");
  EXPECT_EQ(TextSettings().fontKind, 1);

  doc.Undo(view.get());
  EXPECT_EQ(doc.StoreToBytes(), before);
}

TEST_F(LetteringCopy, WithoutTheTextChoiceOrFromANonTextTheTextsKeepTheirLettering) {
  ETextLine* source = AddText("Ab", 1.0, 60000, 20000, "DejaVu Serif", false);
  source->SetPenColor(RGB(200, 0, 0), 0);
  EPath* square = MakeSquare(80000, 20000, 4000);
  doc.AddElement(square, false);
  ETextLine* target = AddText("xy", 0.5, 5000, 25000, "DejaVu Sans", true);
  const double height = Height(target);
  struct Case {
    const char* what;
    SToolCopyPropri::Choice choice;
    SElem* clicked;
  };
  for (const Case& c : {Case{"pen colour only", {1, 0, 0, 0}, source}, Case{"text from a square", {0, 0, 0, 1}, square}}) {
    SCOPED_TRACE(c.what);
    Tool().SetChoice(c.choice);
    SetCurrentTool(view.get(), nullptr, kToolCopyPropri, TRUE);
    if (c.clicked == source) {
      ClickOn(source);
    } else {
      const CPoint d = view->DocToDev(80000, 22000);  // the square's left side
      view->OnLButtonDown(MK_LBUTTON, d.x, d.y);
      view->OnLButtonUp(0, d.x, d.y);
    }
    for (int i = 0; i < target->GetCount(); ++i) EXPECT_EQ(FaceNameOf(target->Char(i).lf), "DejaVu Sans");
    EXPECT_DOUBLE_EQ(Height(target), height);
  }
  EXPECT_EQ(target->GetPenColor(), RGB(200, 0, 0));  // the first case's pen colour
}

TEST_F(LetteringCopy, AnEmptyTextGivesNothingAndTakesNothing) {
  ETextLine* t = AddText("Ab", 1.0, 60000, 20000, "DejaVu Serif", false);
  const auto before = doc.StoreToBytes();
  ETextLine empty;
  CopyLettering(view.get(), nullptr, empty, *t);
  EXPECT_EQ(doc.StoreToBytes(), before);
  CopyLettering(view.get(), nullptr, *t, empty);
  EXPECT_EQ(empty.GetCount(), 0);
  EXPECT_EQ(doc.StoreToBytes(), before);
}

}  // namespace

// A text keeps what it was given across a save: the first store after the
// copy, the file read back and stored again, and a second store give the
// same bytes, with the new font and height kept.
TEST_F(LetteringCopy, ACopiedLetteringIsStoredAsItIsAndReadsBackToTheSameBytes) {
  // A drawing has a palette (one stored without any reads back the built-in
  // colours).
  CChildFrameBlock::FillBuiltInPalette(doc.OwnFrameBlock().m_palette);
  ETextLine* source = AddText("Ab\rCd", 1.0, 60000, 20000, "DejaVu Serif", false);
  source->SetLineLetterSpacing(0.3, -1);
  source->RecalcBounds(1);
  AddText("Vinyl\rSign", 0.5, 5000, 25000, "DejaVu Sans", true);
  AddText("Big", 2.0, 5000, 5000, "DejaVu Sans Mono", true);
  for (bool copied : {false, true}) {
    SCOPED_TRACE(copied ? "after the copy" : "as typed");
    if (copied) {
      Tool().SetChoice({0, 0, 0, 1});
      SetCurrentTool(view.get(), nullptr, kToolCopyPropri, TRUE);
      ClickOn(source);
    }
    const auto first = doc.StoreToBytes();
    EXPECT_EQ(doc.StoreToBytes(), first) << "a store changes nothing";
    SDoc back;
    ASSERT_EQ(back.LoadFromBytes(first), SDoc::ReadResult::ok);
    EXPECT_EQ(back.StoreToBytes(), first);
    int texts = 0;
    for (SElem* e : back.m_elements) {
      ETextLine* t = e->GetTextLine();
      if (!t) continue;
      ++texts;
      if (!copied || t->Char(0).code == 'A') continue;
      EXPECT_EQ(FaceNameOf(t->Char(0).lf), "DejaVu Serif");
      EXPECT_NEAR(Height(t), Height(source), 1.0);
    }
    EXPECT_EQ(texts, 3);
  }
}

}  // namespace lettering_copy_test
