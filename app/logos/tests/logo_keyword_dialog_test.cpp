// The keyword search dialog over a real logo folder: completion, AND and OR
// searches, removing words, the preview of the results, purchase marks and
// the end of the dialog.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest/QTest>

#include "app/logos/logo_keyword_dialog.h"
#include "app/logos/logo_keyword_upkeep.h"
#include "app/logos/logo_search_options.h"
#include "app/testing/gui_support.h"
#include "logos/db/logo_database.h"
#include "logos/tests/logo_support.h"
#include "platform/message.h"
#include "raster/raster_settings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace logo_keyword_dialog_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

// The casts here and in Button are unchecked, so the id must name a control of that kind.
QString Label(CDlgKeyWord* d, int id) { return static_cast<QLabel*>(d->Control(id))->text(); }
QAbstractButton* Button(CDlgKeyWord* d, int id) { return static_cast<QAbstractButton*>(d->Control(id)); }
// A check box is pressed on its box, at its left (a stretched box is blank at its centre).
void Click(CDlgKeyWord* d, int id) {
  // The default aim is the centre; a check box is hit 6 pixels from its left edge at half height,
  // so a box 20 pixels high is pressed at (6, 10).
  QAbstractButton* b = Button(d, id);
  const QPoint at = qobject_cast<QCheckBox*>(b) ? QPoint(6, b->height() / 2) : b->rect().center();
  QTest::mouseClick(b, Qt::LeftButton, {}, at);
}

// Types a word in the keyword edit and presses Enter (the default button).
void SearchWord(CDlgKeyWord* d, const char* word) {
  auto* edit = static_cast<QLineEdit*>(d->Control(CDlgKeyWord::kKeyword));
  // Text from an earlier search or a completion may still be there, so it is selected and deleted
  // first. Typing a letter then replaces the selected tail of a completion, which leaves exactly
  // the word once its last letter is in. A word that is merely the beginning of a listed keyword
  // could keep the completed tail when Enter comes.
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, word);
  QTest::keyClick(edit, Qt::Key_Return);
  ButtonsUp(d);  // the default button is pressed with a short animation
}

// The click goes to the viewport because that widget takes the mouse events of a list, and
// visualItemRect is given in its coordinates. A missing or doubled entry fails the test, but the
// assertion leaves just this helper: the caller goes on.
void ClickEntry(QListWidget* list, const QString& text) {
  const auto items = list->findItems(text, Qt::MatchExactly);
  ASSERT_EQ(items.size(), 1) << text.toStdString();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items[0]).center());
}

// How many pixels of the preview have the colour (within a small tolerance).
int ColourCount(const QImage& image, COLORREF colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (std::abs(qRed(p) - GetRValue(colour)) < 8 && std::abs(qGreen(p) - GetGValue(colour)) < 8 &&
          std::abs(qBlue(p) - GetBValue(colour)) < 8)
        ++n;
    }
  return n;
}

// Plain UTF-8 strings let gtest compare whole lists and print them on a failure.
std::vector<std::string> Texts(const std::vector<CString>& v) {
  std::vector<std::string> out;
  for (const CString& s : v) out.push_back(s.ToUtf8());
  return out;
}

class KeywordDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallRasterServices();
    // The test name goes into the name of the sandbox, so the tests of this fixture do not ask for
    // the same one.
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    box = std::make_unique<Sandbox>("keyword_" + name);
    folder = box->dir / "PIC";
    // Logo i of a group has colour logotest::LogoColour(i - 1) and price i.
    logotest::WriteKeywordGroup(folder / "Animaux.pic", {{"chat", "noir"}, {"chien", "noir"}, {"chat", "noir", "blanc"}, {"cheval"}});
    // The expected counts below come from these six logos: noir is on four, chat on three, ballon
    // on two, and there are seven different words. Every noir logo has a second word, and cheval
    // shares its logo with none.
    logotest::WriteKeywordGroup(folder / "Sport" / "Balles.pic", {{"ballon", "rouge"}, {"ballon", "chat", "noir"}});
    // The searches read the database and not the group files, so it is built after both groups are
    // written. A failure here keeps the test body from running.
    ASSERT_TRUE(RebuildLogoDatabase(folder).ok);
  }
  // Runs the dialog on the folder; fn works it and must end it.
  int Run(const std::function<void(CDlgKeyWord*)>& fn, CDlgKeyWord* dlg) {
    dlg->m_dbFolder = folder;
    // The callback is set before exec, which does not return until the dialog ends.
    WhenModal<CDlgKeyWord>([fn](CDlgKeyWord* d) {
      fn(d);
      // A dialog that fn or its own logic has already ended keeps its result. Otherwise it is
      // rejected here, also when a failed assertion left fn early, so that exec returns.
      if (d->isVisible()) d->reject();
    });
    return dlg->exec();
  }
  // Made in SetUp, where the name of the running test is known.
  std::unique_ptr<Sandbox> box;
  fs::path folder;
  LevelScope level;
};

}  // namespace

TEST_F(KeywordDialog, OpensWithEveryKeywordTheCategoriesAndNothingToRemove) {
  CDlgKeyWord dlg;
  Run([](CDlgKeyWord* d) {
    QListWidget* all = d->KeywordList();
    // KeywordList gives the list in use: this one before a search, kResultKeywords once a word has
    // been searched.
    EXPECT_EQ(all, d->Control(CDlgKeyWord::kAllKeywords));
    QStringList keys;
    for (int i = 0; i < all->count(); ++i) keys << all->item(i)->text();
    // The words were written in small letters; the list shows them in capitals, sorted, and once
    // each although noir is on four logos.
    EXPECT_EQ(keys, (QStringList{"BALLON", "BLANC", "CHAT", "CHEVAL", "CHIEN", "NOIR", "ROUGE"}));
    EXPECT_EQ(Label(d, CDlgKeyWord::kCount), "7 mots clé");
    auto* categories = static_cast<QListWidget*>(d->Control(CDlgKeyWord::kCategories));
    EXPECT_EQ(categories->count(), 45);
    EXPECT_EQ(categories->currentRow(), 0);
    EXPECT_EQ(categories->item(0)->text(), "Tous les mots");
    // There is no search word yet that could be removed.
    EXPECT_FALSE(Button(d, CDlgKeyWord::kRemoveLastWord)->isEnabled());
    EXPECT_TRUE(static_cast<QCheckBox*>(d->Control(CDlgKeyWord::kShowPreview))->isChecked());
  }, &dlg);
}

TEST_F(KeywordDialog, TypingCompletesTheFirstKeywordOfThePrefixAndBackspaceCompletesNothing) {
  CDlgKeyWord dlg;
  Run([](CDlgKeyWord* d) {
    auto* edit = static_cast<QLineEdit*>(d->Control(CDlgKeyWord::kKeyword));
    struct Step {
      const char* keys;
      const char* text;
      int selectionStart;
      const char* selected;
    };
    // The typed letters keep their case and the completed tail is selected, so the next key
    // replaces it. After "c" the first match in order is CHAT; "h" still fits it; "e" rules it out
    // and leaves CHEVAL, which gives "che" with VAL selected.
    const Step steps[] = {{"c", "cHAT", 1, "HAT"}, {"h", "chAT", 2, "AT"}, {"e", "cheVAL", 3, "VAL"}};
    for (const Step& s : steps) {
      QTest::keyClicks(edit, s.keys);
      EXPECT_EQ(edit->text(), s.text) << s.keys;
      EXPECT_EQ(edit->selectionStart(), s.selectionStart) << s.keys;
      EXPECT_EQ(edit->selectedText(), s.selected) << s.keys;
    }
    // Backspace deletes the selected VAL. Completing again at once would put it back, and the user
    // could never shorten the word.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "che");
    EXPECT_FALSE(edit->hasSelectedText());
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(edit->text(), "chex");  // no keyword begins so
  }, &dlg);
}

TEST_F(KeywordDialog, WordsAreJoinedWithAndOrWithOrAndTheResultsStepWithTheirPictures) {
  CDlgKeyWord dlg;
  Run([](CDlgKeyWord* d) {
    SearchWord(d, "noir");
    QListWidget* list = d->KeywordList();
    EXPECT_EQ(list, d->Control(CDlgKeyWord::kResultKeywords));
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(d->Control(CDlgKeyWord::kAllKeywords)->isVisible());
    EXPECT_TRUE(Label(d, CDlgKeyWord::kCriteria).startsWith("Recherche pour --->noir.   Résultat(s)  ----> 4"))
        << Label(d, CDlgKeyWord::kCriteria).toStdString();
    EXPECT_TRUE(Button(d, CDlgKeyWord::kRemoveLastWord)->isEnabled());
    QStringList others;
    for (int i = 0; i < list->count(); ++i) others << list->item(i)->text();
    others.sort();
    // The list holds the other words of the four noir logos. NOIR is left out as it is already
    // searched, CHEVAL and ROUGE because no noir logo carries them. The sort above frees the check
    // from the order of the list.
    EXPECT_EQ(others, (QStringList{"BALLON", "BLANC", "CHAT", "CHIEN"}));

    // The keyword CHAT with noir: three logos, shown one at a time.
    ClickEntry(list, "CHAT");
    EXPECT_EQ(Texts(d->m_resultFiles), (std::vector<std::string>{"Animaux.pic", "Animaux.pic", "Sport/Balles.pic"}));
    // Files and positions run in parallel, and positions count from 1 within their group: logos 1
    // and 3 of Animaux.pic, then logo 2 of Balles.pic.
    EXPECT_EQ(d->m_resultPositions, (std::vector<unsigned>{1, 3, 2}));
    EXPECT_EQ(Label(d, CDlgKeyWord::kResultNumber), "1 - 3");
    EXPECT_FALSE(Button(d, CDlgKeyWord::kPrevious)->isEnabled());
    EXPECT_TRUE(Button(d, CDlgKeyWord::kNext)->isVisible());
    // Colours count from 0 and positions from 1, so positions 1, 3, 2 have colours 0, 2, 1.
    const COLORREF expected[] = {logotest::LogoColour(0), logotest::LogoColour(2), logotest::LogoColour(1)};
    const char* prices[] = {"$1,00", "$3,00", "$2,00"};  // the French decimal comma
    for (int i = 0; i < 3; ++i) {
      // The first result is already shown after the click on CHAT, so Next is pressed just for the
      // second and third.
      if (i > 0) Click(d, CDlgKeyWord::kNext);
      EXPECT_EQ(Label(d, CDlgKeyWord::kResultNumber), QString("%1 - 3").arg(i + 1));
      EXPECT_GT(ColourCount(d->PreviewImage(), expected[i]), 200) << i;
      for (int j = 0; j < 3; ++j) {
        if (j != i) {
          // A colour of another result would mean that an earlier picture was not cleared or that
          // the wrong logo was drawn.
          EXPECT_EQ(ColourCount(d->PreviewImage(), expected[j]), 0) << i << " " << j;
        }
      }
      EXPECT_EQ(static_cast<QGroupBox*>(d->Control(CDlgKeyWord::kPrice))->title(), prices[i]);
    }
    EXPECT_FALSE(Button(d, CDlgKeyWord::kNext)->isEnabled());
    EXPECT_EQ(Label(d, CDlgKeyWord::kFileName), "Balles.pic");
    EXPECT_TRUE(Label(d, CDlgKeyWord::kLogoKeywords).contains("ballon       chat       noir"));
    Click(d, CDlgKeyWord::kPrevious);
    EXPECT_EQ(Label(d, CDlgKeyWord::kResultNumber), "2 - 3");

    // A second word: AND keeps the logos carrying both, OR those carrying either.
    SearchWord(d, "chien");
    // CHAT is missing here: clicking an entry of the result list shows its logos but does not make
    // it a search word.
    EXPECT_EQ(Texts(d->m_criteria), (std::vector<std::string>{"noir", "chien"}));
    // Logo 2 of Animaux.pic is the one with both words.
    EXPECT_TRUE(Label(d, CDlgKeyWord::kCriteria).endsWith("----> 1"));
    Click(d, CDlgKeyWord::kRemoveLastWord);
    EXPECT_EQ(Texts(d->m_criteria), (std::vector<std::string>{"noir"}));
    Click(d, CDlgKeyWord::kOr);
    SearchWord(d, "ballon");
    // The four noir logos and the ballon and rouge one make 5; the logo with both noir and ballon
    // counts once.
    EXPECT_TRUE(Label(d, CDlgKeyWord::kCriteria).endsWith("----> 5")) << Label(d, CDlgKeyWord::kCriteria).toStdString();
    // The second press switches OR off again, and the whole list of words is then joined with AND.
    // With OR still on, the count would stay at 5 instead of falling to 1.
    Click(d, CDlgKeyWord::kOr);
    SearchWord(d, "noir");  // noir AND ballon AND noir
    EXPECT_TRUE(Label(d, CDlgKeyWord::kCriteria).endsWith("----> 1"));
  }, &dlg);
}

TEST_F(KeywordDialog, NoCommonLogoAsksToSearchAllWordsAndTakesOffTheTypedWord) {
  struct Case {
    std::vector<const char*> words;
    std::vector<int> answers;
    std::size_t questions;
    std::vector<std::string> criteria;
  };
  // Cheval and ballon both exist but share no logo, so the second word raises the question. Cancel
  // takes off ballon and keeps cheval; OK leaves no search word. A single unknown word raises no
  // question.
  const std::vector<Case> cases = {
      {{"cheval", "ballon"}, {IDCANCEL}, 1, {"cheval"}},
      {{"cheval", "ballon"}, {IDOK}, 1, {}},
      {{"licorne"}, {}, 0, {}},
  };
  for (const Case& c : cases) {
    CDlgKeyWord dlg;
    ScopedMessageRecorder messages;
    // The answers are queued before the dialog runs, because the question comes up while
    // SearchWord is still at work.
    for (int a : c.answers) messages.Answer(a);
    Run([&](CDlgKeyWord* d) {
      for (const char* w : c.words) SearchWord(d, w);
      EXPECT_TRUE(Label(d, CDlgKeyWord::kCriteria).startsWith("Il n'y a aucun logo possèdant ce/ces mot clé(s). ----->"));
      EXPECT_EQ(Label(d, CDlgKeyWord::kCount), "0 mots clé");
      EXPECT_EQ(Texts(d->m_criteria), c.criteria);
      EXPECT_EQ(d->KeywordList()->count(), 0);
    }, &dlg);
    EXPECT_EQ(messages.Count(), c.questions) << c.words.size();
    // Last is read only where a message was expected.
    if (c.questions) {
      EXPECT_EQ(messages.Last().text.ToUtf8(),
                "Voulez-vous chercher votre mot clé, dans tous les mots de la base de données?");
    }
  }
}

TEST_F(KeywordDialog, HostileKeywordTextFindsNothingAndHarmsNothing) {
  CDlgKeyWord dlg;
  ScopedMessageRecorder messages;
  Run([](CDlgKeyWord* d) {
    for (const char* w : {"x' OR '1'='1", "'; DROP TABLE KeyWord; --", "%", "noir\" OR 1=1 --"}) {
      SearchWord(d, w);
      EXPECT_EQ(d->m_logoNumbers.size(), 0u) << w;
      // A new search drops the words so far, so the next count depends on its own word alone.
      Click(d, CDlgKeyWord::kNewSearch);
    }
    Click(d, CDlgKeyWord::kSimilar);
    SearchWord(d, "%");  // a similar search for '%' is a literal character, not "anything"
    EXPECT_EQ(d->m_logoNumbers.size(), 0u);
    // Similar is switched off again, so the closing search for chat is an ordinary one and must
    // still find its three logos.
    Click(d, CDlgKeyWord::kSimilar);
    Click(d, CDlgKeyWord::kNewSearch);
    SearchWord(d, "chat");
    EXPECT_TRUE(Label(d, CDlgKeyWord::kCriteria).endsWith("----> 3"));
  }, &dlg);
  std::vector<unsigned> numbers;
  std::vector<CString> list;
  // The database is opened afresh after the dialog: noir still has its four logos, so the quoted
  // SQL was never run as a command.
  logos::CRSKeyWord set(folder);
  EXPECT_EQ(set.SearchKeywords(&list, {"noir"}, &numbers, false, {}), 4);
}

TEST_F(KeywordDialog, ShowResultEndsWithTheFoundLogosAndThePurchaseMarksGoBack) {
  CDlgKeyWord dlg;
  SAchatLogo wholeGroup;
  // An entry for a whole group has logo number 0 and the flag set. Its path is the full one, while
  // the entries the dialog adds carry a path relative to the folder; the check mark has to
  // recognise both.
  wholeGroup.m_logo = 0;
  wholeGroup.m_groupPath = logotest::Str(folder / "Sport" / "Balles.pic");
  wholeGroup.m_wholeGroup = true;
  dlg.m_purchaseList = {wholeGroup};
  ScopedMessageRecorder messages;
  const int result = Run([&](CDlgKeyWord* d) {
    auto* add = static_cast<QCheckBox*>(d->Control(CDlgKeyWord::kAdd));
    Click(d, CDlgKeyWord::kAdd);  // nothing selected yet
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text.ToUtf8(), "Aucun élément en sélection!");
    // The refused press must not leave the box checked.
    EXPECT_FALSE(add->isChecked());
    SearchWord(d, "noir");
    ClickEntry(d->KeywordList(), "CHAT");
    EXPECT_FALSE(add->isChecked());
    Click(d, CDlgKeyWord::kAdd);
    ASSERT_EQ(d->m_purchaseList.size(), 2u);
    // The entry holds the position in the group, counted from 1, and the price of that logo.
    EXPECT_EQ(d->m_purchaseList[1].m_logo, 1);
    EXPECT_STREQ(d->m_purchaseList[1].m_groupPath, "Animaux.pic");
    EXPECT_EQ(d->m_purchaseList[1].m_logoPrice, 1.0);
    Click(d, CDlgKeyWord::kNext);
    EXPECT_FALSE(add->isChecked());
    Click(d, CDlgKeyWord::kNext);
    // The third result lies in Balles.pic, so the entry given at the start marks it without one of
    // its own.
    EXPECT_TRUE(add->isChecked()) << "the whole group is in the list";
    Click(d, CDlgKeyWord::kPrevious);
    Click(d, CDlgKeyWord::kPrevious);
    EXPECT_TRUE(add->isChecked());
    Click(d, CDlgKeyWord::kAdd);  // taken off again
    EXPECT_EQ(d->m_purchaseList.size(), 1u);
    // Put back, so that two entries are expected after the end.
    Click(d, CDlgKeyWord::kAdd);
    Click(d, CDlgKeyWord::kShowResult);
  }, &dlg);
  EXPECT_EQ(result, QDialog::Accepted);
  // Two steps back have brought the dialog to the first result before it ends.
  EXPECT_STREQ(dlg.m_firstFile, "Animaux.pic");
  EXPECT_EQ(dlg.m_firstPosition, 1);
  std::vector<CString> files;
  std::vector<unsigned> positions;
  dlg.GetResults(&files, &positions);
  EXPECT_EQ(Texts(files), (std::vector<std::string>{"Animaux.pic", "Animaux.pic", "Sport/Balles.pic"}));
  EXPECT_EQ(positions, (std::vector<unsigned>{1, 3, 2}));
  EXPECT_EQ(dlg.m_purchaseList.size(), 2u);
  EXPECT_EQ(dlg.m_needsRebuild, 0);
  // The dialog has let go of its keyword set by the time exec returns, while the results can still
  // be fetched.
  EXPECT_EQ(dlg.m_pKeywordSet, nullptr);
}

TEST_F(KeywordDialog, ALogoTheGroupFileNoLongerHoldsEndsTheDialogForARebuild) {
  // Animaux.pic holds four logos, so the database now names a ninth that the file cannot supply.
  // The search finds it, and showing it fails.
  logos::AddLogoToDatabase(folder, "Animaux.pic", 9, {"zebre", "rayure"}, false);
  CDlgKeyWord dlg;
  const int result = Run([](CDlgKeyWord* d) { SearchWord(d, "zebre"); }, &dlg);
  EXPECT_EQ(result, QDialog::Rejected);
  // Run would also reject a dialog left open, so the result alone proves little; this mark shows
  // that the dialog asked for the rebuild.
  EXPECT_EQ(dlg.m_needsRebuild, 1);
  EXPECT_EQ(dlg.m_previewItem.m_logo, -1);
}

TEST_F(KeywordDialog, ThePreviewSettingIsRememberedAndCategoriesSearchTheirWord) {
  logotest::WriteKeywordGroup(folder / "Zoo.pic", {{"Animal", "chat"}});
  // The database from SetUp does not know Zoo.pic yet.
  ASSERT_TRUE(RebuildLogoDatabase(folder).ok);
  CDlgKeyWord dlg;
  Run([](CDlgKeyWord* d) {
    Click(d, CDlgKeyWord::kShowPreview);
    auto* categories = static_cast<QListWidget*>(d->Control(CDlgKeyWord::kCategories));
    ClickEntry(categories, "Animal");
    // The category is searched in its own spelling, as if it had been typed.
    EXPECT_EQ(Texts(d->m_criteria), std::vector<std::string>{"Animal"});
    EXPECT_TRUE(Label(d, CDlgKeyWord::kCriteria).endsWith("----> 1"));
    EXPECT_TRUE(d->PreviewImage().isNull()) << "preview switched off";
    ClickEntry(categories, "Tous les mots");
    // The first category stands for no word: it clears the search and brings back the full keyword
    // list.
    EXPECT_TRUE(d->m_criteria.empty());
    EXPECT_EQ(d->KeywordList(), d->Control(CDlgKeyWord::kAllKeywords));
    EXPECT_FALSE(Button(d, CDlgKeyWord::kRemoveLastWord)->isEnabled());
  }, &dlg);
  // The default is 1, so a setting that was never written would fail here.
  EXPECT_EQ(ProgramProfile().GetInt("Preference", "Recherche Image Preview", 1), 0);
}

TEST_F(KeywordDialog, OptionsLimitTheSearchToTheChosenGroupFolders) {
  CDlgKeyWord dlg;
  Run([this](CDlgKeyWord* d) {
    auto choose = [d](std::vector<QString> lines) {
      // The handler is set before the press on Options, because that press does not return until
      // the options dialog is closed.
      WhenModal<CDlgOptions>([lines](CDlgOptions* o) {
        // Everything is unchecked first, so a second call does not add to the choice of the first.
        QTest::mouseClick(o->Button(CDlgOptions::kSelectNone), Qt::LeftButton);
        QListWidget* list = o->CheckList();
        for (int i = 0; i < list->count(); ++i)
          if (std::find(lines.begin(), lines.end(), list->item(i)->text()) != lines.end())
            list->item(i)->setCheckState(Qt::Checked);
        QTest::mouseClick(o->findChild<QPushButton*>("1"), Qt::LeftButton);
      });
      Click(d, CDlgKeyWord::kOptions);
    };
    choose({"Sport"});
    EXPECT_EQ(d->m_folders, std::vector<fs::path>{folder / "Sport"});
    EXPECT_EQ(d->m_lastCategory, -1);
    SearchWord(d, "chat");
    // Chat is on three logos in the whole folder, but on one under Sport.
    EXPECT_TRUE(Label(d, CDlgKeyWord::kCriteria).endsWith("----> 1")) << Label(d, CDlgKeyWord::kCriteria).toStdString();
    // "Tous les mots" with groups chosen lists the keywords of those groups.
    ClickEntry(static_cast<QListWidget*>(d->Control(CDlgKeyWord::kCategories)), "Tous les mots");
    EXPECT_EQ(Label(d, CDlgKeyWord::kCriteria), "2 Logos");
    QStringList keys;
    for (int i = 0; i < d->KeywordList()->count(); ++i) keys << d->KeywordList()->item(i)->text();
    keys.sort();
    // These are the words of the two logos in Balles.pic; those found only in Animaux.pic are
    // absent.
    EXPECT_EQ(keys, (QStringList{"BALLON", "CHAT", "NOIR", "ROUGE"}));
    // The picture folder itself holds groups no folder names: with it the search goes everywhere.
    choose({"Pic", "Sport"});
    // The words of the earlier search are dropped, so the count of 3 comes from chat alone, over
    // both groups again.
    Click(d, CDlgKeyWord::kNewSearch);
    SearchWord(d, "chat");
    EXPECT_TRUE(Label(d, CDlgKeyWord::kCriteria).endsWith("----> 3"));
  }, &dlg);
}

}  // namespace logo_keyword_dialog_test
