/*
 * Drives the correction dialog as a user would, finding its buttons, suggestion list and
 * replacement field by object name, and checks the word shown and the resulting text. The fixture
 * opens a French speller on an emptied folder, so a word added by one test cannot change another.
 * Most tests build the dialog on that speller and never show it. The last two go through
 * Orthographe, which runs the dialog modally, so a timer started beforehand has to press its
 * buttons.
 */
#include "lexiform/widgets/correction_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "lexiform/orthographe.h"
#include "platform/strings.h"

namespace lexiform {
namespace {

namespace fs = std::filesystem;

class CorrectionDialogTest : public ::testing::Test {
 protected:
  // QApplication keeps references to argc and argv for its whole life, so they are static. An
  // instance that already exists is reused, since Qt allows only one per process.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "lexiform_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
    SetStringLanguage("fr");
  }
  void SetUp() override {
    // A skip or a failed ASSERT in SetUp keeps the test body from running, so the tests can count
    // on an open speller.
    if (FindDictionary("fr").empty())
      GTEST_SKIP() << "no French Hunspell dictionary (scripts/setup.sh installs hunspell-fr)";
    folder = fs::path(PAVRINO_TEST_OUTPUT) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder);
    fs::create_directories(folder);
    ASSERT_TRUE(speller.Open("fr", folder));
  }
  // click() does nothing on a disabled button, hence the isEnabled check: without it a test could
  // go on as if the press had counted.
  static void Click(QDialog& d, const char* button) {
    auto* b = d.findChild<QPushButton*>(button);
    ASSERT_NE(b, nullptr) << button;
    ASSERT_TRUE(b->isEnabled()) << button;
    b->click();
  }
  static void Pick(QDialog& d, const char* utf8) {
    auto* list = d.findChild<QListWidget*>("suggestions");
    const auto items = list->findItems(QString::fromUtf8(utf8), Qt::MatchExactly);
    ASSERT_FALSE(items.isEmpty()) << utf8;
    list->setCurrentItem(items.front());
  }
  static std::string U(const CString& s) { return s.ToUtf8(); }
  fs::path folder;
  Speller speller;
};

TEST_F(CorrectionDialogTest, WalksUnknownWordsAndReplacesThem) {
  CorrectionDialog d(speller, CString::FromUtf8("L\xe2\x80\x99ortografe du chein, 3e étage A4, ÉTÉ"));
  EXPECT_EQ(U(d.CurrentWord()), "ortografe");  // the elided article is no fault
  Pick(d, "orthographe");
  Click(d, "replace");
  EXPECT_EQ(U(d.CurrentWord()), "chein");
  Pick(d, "chien");
  Click(d, "replace");
  EXPECT_TRUE(d.CurrentWord().IsEmpty());  // digits passed over, capitals accepted
  EXPECT_FALSE(d.findChild<QPushButton*>("replace")->isEnabled());
  EXPECT_EQ(U(d.Text()), "L\xe2\x80\x99orthographe du chien, 3e étage A4, ÉTÉ");
}

// Both faults are spelled alike, so seeing "chein" after the button does not prove the dialog
// moved on. The single "ignore" that follows does: if the first "chein" were still waiting, a
// second one would remain after it.
TEST_F(CorrectionDialogTest, ReplaceAllIgnoreAndIgnoreAll) {
  struct Case {
    const char* button;
    bool askedAgain;  // the second "chein" is shown after the button
    const char* expected;
  };
  const Case cases[] = {
      {"replaceAll", false, "un chien et un chien"},
      {"ignoreAll", false, "un chein et un chein"},
      {"ignore", true, "un chein et un chein"},
      {"replace", true, "un chien et un chein"},
  };
  for (const Case& c : cases) {
    CorrectionDialog d(speller, "un chein et un chein");
    Pick(d, "chien");
    Click(d, c.button);
    EXPECT_EQ(U(d.CurrentWord()), c.askedAgain ? "chein" : "") << c.button;
    if (c.askedAgain) Click(d, "ignore");
    EXPECT_TRUE(d.CurrentWord().IsEmpty()) << c.button;
    EXPECT_EQ(U(d.Text()), c.expected) << c.button;
  }
}

// The word shown after an elided article is the word itself, so "Replace
// all" and "Ignore all" must reach its later uses, with or without an
// article before them.
TEST_F(CorrectionDialogTest, ReplaceAllAndIgnoreAllReachElidedUses) {
  struct Case {
    const char* text;
    const char* button;
    const char* expected;
  };
  // These literals are Windows-1252, not UTF-8: \x92 is the typographic apostrophe. The expected
  // text therefore goes through CString and U as well before it is compared.
  const Case cases[] = {
      {"l'ortografe et l'ortografe", "replaceAll", "l'orthographe et l'orthographe"},
      {"l'ortografe et l'ortografe", "ignoreAll", "l'ortografe et l'ortografe"},
      {"l'ortografe puis ortografe", "replaceAll", "l'orthographe puis orthographe"},
      {"ortografe puis d'ortografe", "replaceAll", "orthographe puis d'orthographe"},
      {"ortografe puis d\x92ortografe", "ignoreAll", "ortografe puis d\x92ortografe"},
  };
  for (const Case& c : cases) {
    CorrectionDialog d(speller, c.text);
    ASSERT_EQ(U(d.CurrentWord()), "ortografe") << c.text;
    Pick(d, "orthographe");
    Click(d, c.button);
    EXPECT_EQ(U(d.CurrentWord()), "") << c.text << " / " << c.button;
    EXPECT_EQ(U(d.Text()), U(CString(c.expected))) << c.text << " / " << c.button;
  }
}

TEST_F(CorrectionDialogTest, AddedWordIsAcceptedAndKept) {
  CorrectionDialog d(speller, "Zorbiflux et Zorbiflux");
  EXPECT_EQ(U(d.CurrentWord()), "Zorbiflux");
  Click(d, "add");
  EXPECT_TRUE(d.CurrentWord().IsEmpty());
  EXPECT_EQ(U(d.Text()), "Zorbiflux et Zorbiflux");
  // The first speller would accept the word for its session even if nothing had been written; a
  // second one opened on the same folder shows that it reached the list.
  Speller next;
  ASSERT_TRUE(next.Open("fr", folder));
  EXPECT_TRUE(next.Check("Zorbiflux"));
}

TEST_F(CorrectionDialogTest, ReplacementOutsideTheCodePageIsRefused) {
  CorrectionDialog d(speller, "le chein");
  // Typed in directly because Suggest offers only words Windows-1252 can hold, and ń has no byte
  // there.
  d.findChild<QLineEdit*>("replacement")->setText(QString::fromUtf8("chień"));
  Click(d, "replace");
  EXPECT_EQ(U(d.CurrentWord()), "chein");
  EXPECT_EQ(U(d.Text()), "le chein");
}

TEST_F(CorrectionDialogTest, OrthographeWritesBackOnOkOnly) {
  for (const bool ok : {true, false}) {
    CString text("le chein");
    // Set before the call because Orthographe returns only once the dialog closes; the timer fires
    // inside the dialog's own event loop.
    QTimer::singleShot(50, [ok] {
      auto* d = qobject_cast<CorrectionDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      Pick(*d, "chien");
      Click(*d, "replace");
      // The replacement is made in both passes, so after "cancel" the caller's text must still
      // read "le chein".
      Click(*d, ok ? "ok" : "cancel");
    });
    const int result = Orthographe(CString::FromUtf8(folder.string()), &text);
    EXPECT_EQ(result != 0, ok);
    EXPECT_EQ(U(text), ok ? "le chien" : "le chein");
  }
}


// The spell check of one text after another reads the dictionary once for
// the session, not once a text.
TEST_F(CorrectionDialogTest, OrthographeReadsTheDictionaryOnceForTheSession) {
  for (int i = 0; i < 3; ++i) {
    CString text("le chein");
    QTimer::singleShot(50, [] {
      auto* d = qobject_cast<CorrectionDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      Click(*d, "ok");
    });
    const int before = Speller::DictionaryReads();
    EXPECT_NE(Orthographe(CString::FromUtf8(folder.string()), &text), 0);
    // The first pass may or may not read the dictionary, depending on whether an earlier test in
    // this process already called Orthographe, so only later passes are held to no new read.
    if (i > 0) {
      EXPECT_EQ(Speller::DictionaryReads(), before) << "text " << i;
    }
  }
}

}  // namespace
}  // namespace lexiform
