// The logo window's small prompts: the whole-number question and the keyword
// association dialog over a folder's logo database.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest/QTest>
#include <filesystem>

#include "app/logos/logo_keyword_pick.h"
#include "app/logos/logo_question.h"
#include "app/testing/gui_support.h"
#include "logos/db/logo_database.h"
#include "platform/file.h"
#include "platform/message.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace logo_prompts_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

// Selecting the whole text first makes the typed keys replace what the field holds. They go in as
// key events, so the field treats them as it would a user's typing.
void Type(QLineEdit* edit, const QString& text) {
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

// The dialog must own a button box holding that standard button, because neither lookup is checked
// for null.
void Press(QDialog* d, QDialogButtonBox::StandardButton which) {
  d->findChild<QDialogButtonBox*>()->button(which)->click();
}

std::vector<std::string> Utf8(const std::vector<CString>& words) {
  std::vector<std::string> out;
  for (const CString& w : words) out.push_back(w.ToUtf8());
  return out;
}

}  // namespace

// The handler is set up before AskLogoNumber, which returns only once the question is closed. What
// the handler sees is therefore kept in locals and checked afterwards.
TEST(LogoQuestion, AnswersTheTypedNumberOnlyOnOk) {
  Sandbox box("logo_question");
  ScopedMessageRecorder messages;
  struct Case {
    const char* typed;
    bool ok;
    // The variable starts at 5, so the cancelled case expects 5 back although 12 was typed. The
    // result tells a typed 0 (1, value 0) from Cancel (0, value untouched).
    int result, value;
  } cases[] = {{"7", true, 1, 7}, {"0", true, 1, 0}, {"-3", true, 1, -3}, {"12", false, 0, 5}};
  for (const Case& c : cases) {
    int value = 5;
    QString prompt;
    WhenModal<Question>([&](Question* q) {
      prompt = q->Prompt()->text();
      Type(q->Edit(), c.typed);
      Press(q, c.ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(AskLogoNumber(nullptr, 2525, &value), c.result) << c.typed;
    EXPECT_EQ(value, c.value) << c.typed;
    EXPECT_EQ(prompt, "Entrez la position.");
  }
  EXPECT_EQ(messages.Count(), 0u);
}

TEST(LogoQuestion, AnEmptyAnswerIsRefusedAndTheQuestionStays) {
  Sandbox box("logo_question_empty");
  ScopedMessageRecorder messages;
  int value = 3;
  bool stillOpen = false;
  WhenModal<Question>([&](Question* q) {
    q->Edit()->clear();
    Press(q, QDialogButtonBox::Ok);
    // This has to be read between the two presses: the first OK meets an empty field and must
    // leave the window up, while the second closes it with 9.
    stillOpen = q->isVisible();
    Type(q->Edit(), "9");
    Press(q, QDialogButtonBox::Ok);
  });
  EXPECT_EQ(AskLogoNumber(nullptr, 2525, &value), 1);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(value, 9);
  // The single message comes from the empty answer; the valid 9 adds none.
  EXPECT_EQ(messages.Count(), 1u);
}

TEST(LogoKeywordPick, ListsTheDatabaseKeywordsAndTakesTickedAndNewWords) {
  Sandbox box("logo_keywords");
  const fs::path folder = box.dir / "logos";
  fs::create_directories(box.dir / "logos");
  ASSERT_EQ(logos::AddLogoToDatabase(folder, CString("SPic1.pic"), 1, {CString("ROSE"), CString("FLEUR")}, false), 0);
  // "rose" differs from logo 1's "ROSE" only in case, so the two logos carry four keywords but
  // give three lines in the dialog.
  ASSERT_EQ(logos::AddLogoToDatabase(folder, CString("SPic1.pic"), 2, {CString("AUTO"), CString("rose")}, false), 0);

  // The vector goes both ways: its words come up ticked in the dialog, and on return it holds the
  // answer instead.
  std::vector<CString> words{CString("Sport")};
  QStringList listed;
  std::vector<bool> ticked;
  WhenModal<CDlgKeywordPick>([&](CDlgKeywordPick* d) {
    // The state is recorded before anything is changed, so `ticked` shows what the dialog itself
    // had set.
    for (int i = 0; i < d->List()->count(); ++i) {
      listed << d->List()->item(i)->text();
      ticked.push_back(d->List()->item(i)->checkState() == Qt::Checked);
    }
    // Tick FLEUR, untick the preset, and type new words (one already ticked).
    for (int i = 0; i < d->List()->count(); ++i) {
      QListWidgetItem* item = d->List()->item(i);
      if (item->text() == "FLEUR") item->setCheckState(Qt::Checked);
      if (item->text() == "Sport") item->setCheckState(Qt::Unchecked);
    }
    // Both ';' and ',' separate words, outer blanks are trimmed and the gap in ",," gives no word.
    // "fleur" repeats the ticked FLEUR, so only "enseigne" and "vitrine" are new.
    Type(d->NewWords(), " enseigne ; fleur,, vitrine ");
    Press(d, QDialogButtonBox::Ok);
  });
  // The return value is the number of words: FLEUR plus two new ones, with the unticked Sport
  // gone.
  EXPECT_EQ(AskLogoKeywords(nullptr, folder, &words), 3);
  // Each key once (without regard to case), sorted; the preset word is listed and ticked.
  ASSERT_EQ(listed.size(), 4);
  EXPECT_EQ(listed[0], "AUTO");
  EXPECT_EQ(listed[1], "FLEUR");
  // Which of the two spellings stands for the shared key is left open here.
  EXPECT_TRUE(listed[2] == "ROSE" || listed[2] == "rose");
  EXPECT_EQ(listed[3], "Sport");
  EXPECT_EQ(ticked, (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(Utf8(words), (std::vector<std::string>{"FLEUR", "enseigne", "vitrine"}));

  // Cancelled: no word, the list emptied.
  WhenModal<CDlgKeywordPick>([&](CDlgKeywordPick* d) { Press(d, QDialogButtonBox::Cancel); });
  // The vector still holds three words on entry. Unlike AskLogoNumber, which keeps the caller's
  // value on Cancel, this call clears them.
  EXPECT_EQ(AskLogoKeywords(nullptr, folder, &words), 0);
  EXPECT_TRUE(words.empty());
}

TEST(LogoKeywordPick, AFolderWithoutDatabaseStillTakesNewWords) {
  Sandbox box("logo_keywords_nodb");
  const fs::path folder = box.dir / "empty";
  std::vector<CString> words;
  // Starting from -1 makes the later check for 0 fail if the handler never ran.
  int listed = -1;
  WhenModal<CDlgKeywordPick>([&](CDlgKeywordPick* d) {
    listed = d->List()->count();
    Type(d->NewWords(), "lettrage");
    Press(d, QDialogButtonBox::Ok);
  });
  EXPECT_EQ(AskLogoKeywords(nullptr, folder, &words), 1);
  EXPECT_EQ(listed, 0);
  EXPECT_EQ(Utf8(words), (std::vector<std::string>{"lettrage"}));
}

}  // namespace logo_prompts_test
