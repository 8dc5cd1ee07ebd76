// The group options of the keyword search, the keyword corrections dialog and
// the keyword correction rule.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest/QTest>

#include "app/logos/logo_keyword_upkeep.h"
#include "app/logos/logo_search_options.h"
#include "app/testing/gui_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace logo_search_options_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

// A picture folder with the group folders given (and a hidden working folder
// and a plain file that are not groups).
fs::path PictureFolder(Sandbox& box, const std::vector<std::string>& groups) {
  const fs::path pic = box.dir / "PIC";
  for (const std::string& g : groups) fs::create_directories(pic / g);
  // Neither this folder nor the plain file below may show up as a line, which the exact line
  // counts in the tests would reveal.
  fs::create_directories(pic / ".LogoDBS-rebuild");
  std::ofstream(pic / "group.pic") << "x";
  return pic;
}

// Comparing text is stricter than comparing paths: fs::path treats "PIC//A" and "PIC/A" as equal,
// but as strings they differ.
std::vector<std::string> Texts(const std::vector<fs::path>& v) {
  std::vector<std::string> out;
  for (const fs::path& p : v) out.push_back(p.string());
  return out;
}

// Checks the lines given by their labels, then presses OK.
std::vector<std::string> RunOptions(const fs::path& folder, const std::vector<fs::path>& chosen,
                                    const std::function<void(CDlgOptions*)>& act) {
  // m_chosenGroups serves as input and output: it presets the checked lines before exec() and
  // holds the answer after OK. Both members must be set before the dialog runs, and each call uses
  // a new dialog so no choice carries over.
  CDlgOptions dlg;
  dlg.m_pictureFolder = folder;
  dlg.m_chosenGroups = chosen;
  WhenModal<CDlgOptions>([&](CDlgOptions* d) {
    act(d);
    // The button is looked up by its object name; "1" accepts the dialog and "2", used further
    // down, cancels it.
    QTest::mouseClick(d->findChild<QPushButton*>("1"), Qt::LeftButton);
  });
  EXPECT_EQ(dlg.exec(), QDialog::Accepted);
  return Texts(dlg.m_chosenGroups);
}

// Types a text key by key (accented letters included).
void Type(QWidget* w, const QString& text) {
  // The text goes in at the cursor without replacing anything, so callers clear the field first.
  for (QChar ch : text) {
    // A line edit inserts the text carried by the event, so "é" works without a key code of its
    // own. sendEvent delivers at once, which lets the event live on the stack.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(w, &release);
  }
}

// A label that matches no line changes nothing and reports nothing, so a misspelt label would only
// show in the final result.
void SetCheck(CDlgOptions* d, const QString& label, bool on) {
  QListWidget* list = d->CheckList();
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text() == label) list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

}  // namespace

TEST(LogoSearchOptions, ListsTheGroupFoldersAndThePictureFolderItself) {
  Sandbox box("options_list");
  const fs::path pic = PictureFolder(box, {"Sport", "Animaux", "Guildmark A"});
  // The picture folder is given with and without a trailing slash; both must yield the same paths,
  // with no doubled separator.
  for (const std::string& folder : {pic.string(), pic.string() + "/"}) {
    CDlgOptions dlg;
    dlg.m_pictureFolder = folder;
    // Called directly, this fills the list without running the dialog.
    dlg.OnInitDialog();
    QListWidget* list = dlg.CheckList();
    ASSERT_EQ(list->count(), 4) << folder;
    EXPECT_EQ(list->item(0)->text(), "Animaux");
    EXPECT_EQ(list->item(1)->text(), "Guildmark A");
    EXPECT_EQ(list->item(2)->text(), "Sport");
    EXPECT_EQ(list->item(3)->text(), "Pic");
    // The paths stand in the same order as the lines, so index 3 is both the "Pic" line and the
    // picture folder itself.
    EXPECT_EQ(Texts(dlg.m_groupPaths),
              (std::vector<std::string>{pic.string() + "/Animaux", pic.string() + "/Guildmark A",
                                        pic.string() + "/Sport", pic.string()}));
    // With no earlier choice, the lines all start checked.
    for (int i = 0; i < list->count(); ++i) EXPECT_EQ(list->item(i)->checkState(), Qt::Checked);
  }
  // Without a picture folder there is not even a line for the folder itself.
  CDlgOptions none;
  none.OnInitDialog();
  EXPECT_EQ(none.CheckList()->count(), 0);
}

// An empty result covers two states, all lines checked and none checked, so a caller cannot tell
// them apart. Otherwise the paths come back from the bottom line up.
TEST(LogoSearchOptions, OkGivesTheCheckedGroupsLowerLineFirstAndNothingForAllOrNone) {
  Sandbox box("options_ok");
  const fs::path pic = PictureFolder(box, {"A", "B", "C", "D"});
  const fs::path& folder = pic;
  const std::string p = pic.string();
  struct Case {
    const char* name;
    std::vector<fs::path> chosen;
    std::function<void(CDlgOptions*)> act;
    std::vector<std::string> expected;
  };
  // The lines are A, B, C, D and Pic. Checking B and D returns D before B. An earlier choice of
  // "/c" and the picture folder checks C and Pic despite the case, and returns Pic first, then C
  // in the spelling found on disk.
  const std::vector<Case> cases = {
      {"everything checked", {}, [](CDlgOptions*) {}, {}},
      {"deselect all", {}, [](CDlgOptions* d) { QTest::mouseClick(d->Button(4564), Qt::LeftButton); }, {}},
      {"two of five",
       {},
       [](CDlgOptions* d) {
         // The lines start out checked, so they are cleared first to leave just B and D.
         QTest::mouseClick(d->Button(4564), Qt::LeftButton);
         SetCheck(d, "B", true);
         SetCheck(d, "D", true);
       },
       {p + "/D", p + "/B"}},
      {"chosen before, other case",
       {p + "/c", p},
       [](CDlgOptions*) {},
       {p, p + "/C"}},
      {"select all after a choice",
       {p + "/A"},
       [](CDlgOptions* d) { QTest::mouseClick(d->Button(4562), Qt::LeftButton); },
       {}},
  };
  for (const Case& c : cases) EXPECT_EQ(RunOptions(folder, c.chosen, c.act), c.expected) << c.name;
}

TEST(LogoSearchOptions, CorrectionDialogHandsBackWhatWasTypedOnlyOnOk) {
  Sandbox box("traduction");
  for (bool ok : {true, false}) {
    CTraduction dlg;
    // This preset appears in field 4316, which the handler never types into, so it must come back
    // unchanged as the third word.
    dlg.m_word3 = "ancien";
    WhenModal<CTraduction>([ok](CTraduction* d) {
      EXPECT_EQ(d->Edit(4316)->text(), "ancien");
      // Fields 4488 and 4489 make up the first word and its replacement, 4398 and 4491 the second,
      // and 4595 is the keyword to add. The empty 4491 checks that a word without a replacement is
      // still handed back.
      const std::pair<int, const char*> typed[] = {{4488, "CHAT"}, {4489, "Félin"}, {4398, "chien"},
                                                  {4491, ""},     {4595, "Général"}};
      for (const auto& [id, text] : typed) {
        d->Edit(id)->clear();
        Type(d->Edit(id), QString::fromUtf8(text));
      }
      QTest::mouseClick(d->findChild<QPushButton*>(ok ? "1" : "2"), Qt::LeftButton);
    });
    dlg.exec();
    if (ok) {
      const auto c = dlg.Corrections();
      // Four pairs come back although only three words were given, so the size does not tell how
      // many corrections were filled in.
      ASSERT_EQ(c.size(), 4u);
      EXPECT_STREQ(c[0].first, "CHAT");
      EXPECT_EQ(c[0].second.ToUtf8(), "Félin");
      EXPECT_STREQ(c[1].first, "chien");
      EXPECT_STREQ(c[1].second, "");
      EXPECT_STREQ(c[2].first, "ancien");
      EXPECT_EQ(dlg.m_keywordToAdd.ToUtf8(), "Général");
    } else {
      // After Cancel the typed text has not reached the members, and the preset is still in place.
      EXPECT_TRUE(dlg.m_word1.IsEmpty());
      EXPECT_TRUE(dlg.m_keywordToAdd.IsEmpty());
      EXPECT_STREQ(dlg.m_word3, "ancien");
    }
  }
}

TEST(LogoKeywordCorrection, ReplacesRemovesAddsAndKeepsEachWordOnce) {
  using Words = std::vector<std::string>;
  struct Case {
    const char* name;
    Words words;
    std::vector<std::pair<std::string, std::string>> corrections;
    std::string add;
    Words expected;
  };
  // A word takes one correction at most: "A" becomes "B" through the first pair, and the second
  // pair does not turn that into "C". When "Chat" becomes "FÉLIN" beside an existing "Félin", one
  // word remains, in the replacement's spelling. The added keyword is trimmed, and "GÉNÉRAL"
  // counts as already present beside "général", so case is ignored for accented letters too.
  const std::vector<Case> cases = {
      {"replace without case", {"Chat", "Chien"}, {{"CHAT", "Félin"}}, "", {"Félin", "Chien"}},
      {"empty replacement removes", {"Chat", "Chien"}, {{"chien", ""}}, "", {"Chat"}},
      {"empty word ignored", {"Chat"}, {{"", "X"}}, "", {"Chat"}},
      {"only the first matching correction", {"A"}, {{"a", "B"}, {"b", "C"}}, "", {"B"}},
      {"replacement already there", {"Chat", "Félin"}, {{"chat", "FÉLIN"}}, "", {"FÉLIN"}},
      {"add to every logo", {"Chat"}, {}, " Général ", {"Chat", "Général"}},
      {"add once, accents without case", {"général"}, {}, "GÉNÉRAL", {"général"}},
      {"add to a logo without words", {}, {}, "Général", {"Général"}},
  };
  // The tables are written in UTF-8, so words are converted to CString on the way in and back with
  // ToUtf8 for the comparison.
  auto bytes = [](const Words& w) {
    std::vector<CString> out;
    for (const std::string& s : w) out.push_back(CString::FromUtf8(s));
    return out;
  };
  for (const Case& c : cases) {
    KeywordCorrections k;
    for (const auto& [from, to] : c.corrections) k.corrections.emplace_back(CString::FromUtf8(from), CString::FromUtf8(to));
    k.keywordToAdd = CString::FromUtf8(c.add);
    Words got;
    for (const CString& w : CorrectLogoKeywords(bytes(c.words), k)) got.push_back(w.ToUtf8());
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

}  // namespace logo_search_options_test
