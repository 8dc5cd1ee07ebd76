// The spelling of the selected lettering checked from the Text menu: the
// correction dialog opens on each selected text, the chosen suggestion
// replaces the misspelt word, Undo gives the old text back, and the
// corrected text is what the saved drawing keeps.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>

#include "app/text/text_commands.h"
#include "app/text/text_dialogs.h"
#include "elements/shapes/superpath.h"
#include "app/testing/editing_window.h"
#include "app/testing/lettering.h"
#include "lexiform/speller.h"
#include "lexiform/widgets/correction_dialog.h"
#include "text/text_line.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

// Puts the text last in m_elements, unselected, and returns the same pointer so a test can select
// it. Every text gets the same y of 20000, so x alone sets them apart: 20000 against 60000 in the
// tests below. The order of calls is the order TextsOf reports.
ETextLine* NewText(SDoc& doc, const char* chars, int x) {
  auto* text = new ETextLine();
  const CurrentTextSettings& s = TextSettings();
  text->InitText(chars, 1.0, 0, 0, ScreenMeasureDC(), nullptr, s.fontName, 1, &s.trueTypeFont, false);
  text->Move(0, 0, x, 20000);
  text->RecalcBounds(1);
  doc.m_elements.push_back(text);
  return text;
}

// Erased elements stay in m_elements, so they are filtered out here; the strings come back in list
// order, which the expectations rely on.
std::vector<std::string> TextsOf(const SDoc& doc) {
  std::vector<std::string> out;
  for (SElem* e : doc.m_elements)
    if (!e->m_erased && e->IsTextLine()) out.push_back(e->GetTextLine()->GetString().GetString());
  return out;
}

// Answers the correction dialog: the suggestion picked for the word shown,
// then OK (or Cancel); records the word each dialog showed first.
struct Answer {
  // Must equal a list entry exactly; otherwise nothing is replaced, yet the dialog is still
  // closed.
  const char* suggestion;
  bool ok;
};
// Has to be called before the command that opens the dialogs. Each call takes the first answer and
// arms a handler for one dialog; the handler passes the rest on to the next call. With two
// answers, the second call leaves an empty list and the third returns without arming anything.
void AnswerDialogs(std::vector<std::string>* shown, std::vector<Answer> answers) {
  if (answers.empty()) return;
  const Answer a = answers.front();
  answers.erase(answers.begin());
  // Captured by value because the handler runs after this call has returned. Only the pointer
  // shown is shared, so the vector behind it must outlive the last dialog.
  WhenModal<lexiform::CorrectionDialog>([=](lexiform::CorrectionDialog* d) {
    const char* suggestion = a.suggestion;
    const bool ok = a.ok;
    // Read before any click, so it is the misspelt word and not what the dialog holds after a
    // replacement.
    shown->push_back(d->CurrentWord().GetString());
    auto* list = d->findChild<QListWidget*>("suggestions");
    const auto items = list->findItems(suggestion, Qt::MatchExactly);
    if (!items.isEmpty()) {
      list->setCurrentItem(items.front());
      d->findChild<QPushButton*>("replace")->click();
    }
    d->findChild<QPushButton*>(ok ? "ok" : "cancel")->click();
    AnswerDialogs(shown, answers);  // the next text's dialog
  });
}

class SpellCheckWindow : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running, so a machine without the dictionary reports
  // no failures.
  void SetUp() override {
    if (lexiform::FindDictionary("fr").empty())
      GTEST_SKIP() << "no French Hunspell dictionary (scripts/setup.sh installs hunspell-fr)";
  }
};

TEST_F(SpellCheckWindow, CorrectsTheSelectedTextUndoesAndSaves) {
  EditingWindow d("spell_check_menu");
  SetStringLanguage("fr");
  UseDejaVuSansLettering(1.0);
  ETextLine* text = NewText(*d.doc, "le chein", 20000);
  NewText(*d.doc, "un chein", 60000);  // not selected: left alone
  text->Select(TRUE);
  // Cleared after the setup, so the later IsModified check can only be met by the correction.
  d.doc->SetModified(FALSE);
  const int steps = d.doc->m_undoStep;
  const auto before = d.doc->StoreToBytes();
  std::vector<std::string> shown;
  AnswerDialogs(&shown, {{"chien", true}});
  d.Choose(cmd::kSpellCheck);
  EXPECT_EQ(shown, std::vector<std::string>{"chein"});
  EXPECT_EQ(TextsOf(*d.doc), (std::vector<std::string>{"le chien", "un chein"}));
  EXPECT_TRUE(d.doc->IsModified());
  // The whole correction counts as one undo step.
  EXPECT_EQ(d.doc->m_undoStep, steps + 1);
  const std::filesystem::path file = d.box.dir / "spelling.ovn";
  ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
  // Reading into a second document shows that the file itself holds the correction.
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  EXPECT_EQ(TextsOf(reopened), (std::vector<std::string>{"le chien", "un chein"}));
  d.UndoRedoUndo(before, "spelling");
  EXPECT_EQ(TextsOf(*d.doc), (std::vector<std::string>{"le chein", "un chein"}));
}

// The text added first is at the bottom, so "chein" is shown before "mayson".
TEST_F(SpellCheckWindow, EachSelectedTextGetsItsDialogBottomFirstAndCancelKeepsIt) {
  EditingWindow d("spell_check_two");
  SetStringLanguage("fr");
  UseDejaVuSansLettering(1.0);
  NewText(*d.doc, "le chein", 20000)->Select(TRUE);
  NewText(*d.doc, "une mayson", 60000)->Select(TRUE);
  d.doc->SetModified(FALSE);
  std::vector<std::string> shown;
  // The first is cancelled after a replacement: that text stays as it was.
  AnswerDialogs(&shown, {{"chien", false}, {"maison", true}});
  d.Choose(cmd::kSpellCheck);
  QApplication::processEvents();
  EXPECT_EQ(shown, (std::vector<std::string>{"chein", "mayson"}));
  EXPECT_EQ(TextsOf(*d.doc), (std::vector<std::string>{"le chein", "une maison"}));
  EXPECT_TRUE(d.doc->IsModified());
}

TEST_F(SpellCheckWindow, ATextAlongAPathIsCorrectedAndLaidAgain) {
  EditingWindow d("spell_check_path");
  SetStringLanguage("fr");
  UseDejaVuSansLettering(1.0);
  ETextLine* text = NewText(*d.doc, "le chein", 20000);
  d.MenuAction(33062)->trigger();  // the circle tool
  d.Drag(QPoint(300, 200), QPoint(420, 320));
  SElem* circle = d.Live().back();
  ASSERT_TRUE(circle->IsCircle());
  text->Select(TRUE);
  circle->Select(TRUE);
  // The selection was set on the elements directly, so the document's record of it is brought up
  // to date before the menu command.
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  d.MenuAction(cmd::kWriteOnPath)->trigger();
  QApplication::processEvents();
  DEcritureEnCercle* panel = TextOnPathPanel(d.frame);
  ASSERT_NE(panel, nullptr);
  panel->PositionButton(0)->click();
  QApplication::processEvents();
  // Text and circle have become one element, which the cast below relies on.
  ASSERT_EQ(d.Live().size(), 1u);
  ASSERT_TRUE(d.Live().front()->IsSuperPath());
  auto* compound = static_cast<CSuperPath*>(d.Live().front());
  compound->Select(TRUE);
  // "le chein" and "le chien" have the same eight characters in another order, so the count must
  // not change.
  const int letters = compound->m_fittedText->GetTextLine()->GetCount();
  std::vector<std::string> shown;
  AnswerDialogs(&shown, {{"chien", true}});
  d.Choose(cmd::kSpellCheck);
  EXPECT_EQ(shown, std::vector<std::string>{"chein"});
  // Fetched again, as the command may have put another element in its place.
  compound = static_cast<CSuperPath*>(d.Live().front());
  EXPECT_EQ(std::string(compound->m_sourceText->GetTextLine()->GetString().GetString()), "le chien");
  EXPECT_EQ(std::string(compound->m_fittedText->GetTextLine()->GetString().GetString()), "le chien");
  EXPECT_EQ(compound->m_fittedText->GetTextLine()->GetCount(), letters);
}

}  // namespace
