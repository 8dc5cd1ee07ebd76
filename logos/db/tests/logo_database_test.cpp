/*
 * Exercises the logo database of a library folder: adding, deleting and rebuilding records,
 * searching them by keyword or folder, and turning logo numbers back into files and positions. The
 * LogoDef table has one row per logo and KeyWord has one row per keyword of a logo, so the tests
 * check both, often by reading the database file through a connection of their own. Most searches
 * go through CRSKeyWord, whose numbers are then handed to CRSLogoDef, while CRSDKeyWord fetches
 * the distinct keywords in batches. The fixture gives its tests the same four logos in a fresh
 * folder, and the expected numbers and counts below depend on that order of insertion.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "logos/db/logo_database.h"
#include "platform/file.h"
#include "platform/message.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace logo_database_test {

namespace fs = std::filesystem;
using logos::CRSDKeyWord;
using logos::CRSKeyWord;
using logos::CRSLogoDef;

namespace {

// Wipes what an earlier run left, so logo numbers start from 1 again; many expected values rely on
// that.
fs::path Folder(const std::string& name) {
  const fs::path p = fs::path(PAVRINO_TEST_OUTPUT) / "logodb" / name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

std::vector<CString> Words(std::initializer_list<const char*> w) {
  return std::vector<CString>(w.begin(), w.end());
}

std::vector<std::string> Strings(const std::vector<CString>& v) {
  std::vector<std::string> out;
  for (const CString& s : v) out.push_back(s.str());
  return out;
}

// The rows of LogoDef read straight from the file, "file:pos" in number order.
std::vector<std::string> LogoDefRows(const fs::path& folder) {
  // The index in the result follows the logo number, hence the order of insertion, and not the
  // position in the group. With a separate connection, only committed changes are seen.
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  sqlite3_open(logos::LogoDatabasePath(folder).c_str(), &db);
  sqlite3_stmt* s = nullptr;
  // If the table does not exist, s stays null, the first step returns an error instead of a row,
  // and the result is an empty list.
  sqlite3_prepare_v2(db, "SELECT FileName, Pos FROM LogoDef ORDER BY NoLogo", -1, &s, nullptr);
  while (sqlite3_step(s) == SQLITE_ROW)
    rows.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) + ":" +
                   std::to_string(sqlite3_column_int(s, 1)));
  // The statement has to go before the connection: sqlite3_close refuses to close while a
  // statement is still open.
  sqlite3_finalize(s);
  sqlite3_close(db);
  return rows;
}

// Counts the rows of all logos together, so a word used by two logos counts twice. The fixture has
// 3 + 2 + 2 + 2 = 9.
int KeywordRowCount(const fs::path& folder) {
  sqlite3* db = nullptr;
  sqlite3_open(logos::LogoDatabasePath(folder).c_str(), &db);
  sqlite3_stmt* s = nullptr;
  // Stays -1 when the query fails, which keeps a missing table apart from an empty one.
  int n = -1;
  if (sqlite3_prepare_v2(db, "SELECT count(*) FROM KeyWord", -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW)
    n = sqlite3_column_int(s, 0);
  sqlite3_finalize(s);
  sqlite3_close(db);
  return n;
}

// Four logos in two groups, one of them in a subfolder:
//   1 a.pic:1 Chat Animal Noir     2 a.pic:2 Chien Animal
//   3 sub/b.pic:1 Chaton Fleur     4 sub/b.pic:2 Animal Fleur
class LogoDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is named after the running test, so no two tests of the fixture share a database.
    folder = Folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    CString error;
    ASSERT_EQ(0, logos::AddLogoToDatabase(folder, "a.pic", 1, Words({"Chat", "Animal", "Noir"}), false, &error)) << error.str();
    ASSERT_EQ(0, logos::AddLogoToDatabase(folder, "a.pic", 2, Words({"Chien", "Animal"}), false, &error));
    ASSERT_EQ(0, logos::AddLogoToDatabase(folder, "sub/b.pic", 1, Words({"Chaton", "Fleur"}), false, &error));
    // Given as a full path on purpose: it must be recorded relative to the library folder, in the
    // same group as the line before.
    ASSERT_EQ(0, logos::AddLogoToDatabase(folder, CStringFromPath(folder / "sub/b.pic"), 2, Words({"Animal", "Fleur"}), false, &error));
  }
  fs::path folder;
};

// One search and its expected outcome. An empty folders means no restriction, and both numbers and
// others are compared in order.
struct SearchCase {
  const char* name;
  std::vector<const char*> criteria;
  bool useOr;
  bool similar;
  std::vector<const char*> folders;
  std::vector<unsigned> numbers;
  std::vector<std::string> others;  // the keyword list: keywords of the logos found, less the criteria
};

TEST_F(LogoDatabaseTest, SearchCombinesWordsFoldersAndSimilarity) {
  // The list gives each keyword once, in capitals, in the order met from logo to logo. For
  // "Animal" the logos are 1, 2 and 4: Chat and Noir come from 1, Chien from 2, Fleur from 4, and
  // Animal itself is left out as a criterion. For the similar search "hat", CHAT and CHATON stay
  // in the list, because the criterion is only a part of them.
  const std::vector<SearchCase> cases = {
      {"one word", {"animal"}, false, false, {}, {1, 2, 4}, {"CHAT", "NOIR", "CHIEN", "FLEUR"}},
      {"and", {"Animal", "Fleur"}, false, false, {}, {4}, {}},
      {"and, nothing in common", {"Chat", "Chien"}, false, false, {}, {}, {}},
      {"or", {"Chat", "Chien"}, true, false, {}, {1, 2}, {"ANIMAL", "NOIR"}},
      {"or with a missing word", {"Zebre", "Fleur"}, true, false, {}, {3, 4}, {"CHATON", "ANIMAL"}},
      {"exact does not take part of a word", {"Chat"}, false, false, {}, {1}, {"ANIMAL", "NOIR"}},
      {"similar takes part of a word", {"hat"}, false, true, {}, {1, 3}, {"CHAT", "ANIMAL", "NOIR", "CHATON", "FLEUR"}},
      {"folder", {"Animal"}, false, false, {"sub"}, {4}, {"FLEUR"}},
      {"folder with separator", {"Animal"}, false, false, {"sub/"}, {4}, {"FLEUR"}},
      {"folder elsewhere", {"Animal"}, false, false, {"other"}, {}, {}},
  };
  for (const SearchCase& c : cases) {
    CRSKeyWord set(folder);
    set.m_or = c.useOr ? 1 : 0;
    std::vector<fs::path> folders;
    for (const char* f : c.folders) folders.push_back(f);
    std::vector<CString> criteria;
    for (const char* w : c.criteria) criteria.push_back(w);
    // The list and the numbers start with leftovers to show that a search replaces their content
    // instead of adding to it, even when it finds nothing.
    std::vector<CString> list{"stale"};
    std::vector<unsigned> numbers{99};
    const int n = set.SearchKeywords(&list, criteria, &numbers, c.similar, folders);
    EXPECT_EQ(static_cast<int>(c.numbers.size()), n) << c.name;
    EXPECT_EQ(c.numbers, numbers) << c.name;
    EXPECT_EQ(c.others, Strings(list)) << c.name;
    // The same filter without a list gives the same numbers.
    std::vector<unsigned> again;
    EXPECT_EQ(n, set.FindLogoNumbers(criteria, &again, c.similar, folders, false)) << c.name;
    EXPECT_EQ(c.numbers, again) << c.name;
  }
}

// Keywords are Windows-1252 text: accented letters are one letter whatever
// their case, in a search for the word, for part of it, and in the list of
// every keyword.
TEST(LogoDatabaseAccents, AccentedWordsMatchWhateverTheirCase) {
  const fs::path folder = Folder("accents");
  CString error;
  // The same word in two cases goes to two logos, so a search that minds the case would find only
  // one of them.
  const CString cafe = CString::FromUtf8("café"), cafeCaps = CString::FromUtf8("CAFÉ");
  ASSERT_EQ(0, logos::AddLogoToDatabase(folder, "a.pic", 1, {cafe, CString::FromUtf8("Pâtisserie")}, false, &error))
      << error.str();
  ASSERT_EQ(0, logos::AddLogoToDatabase(folder, "a.pic", 2, {cafeCaps, CString::FromUtf8("crème")}, false, &error));
  struct Case {
    const char* word;
    bool similar;
    std::vector<unsigned> numbers;
  };
  // Case is folded but accents are not: "Café" finds both logos, while "cafe" finds none. The
  // similar cases start inside a word, and "tISSERIE" also mixes the cases.
  for (const Case& c : {Case{"café", false, {1, 2}}, Case{"CAFÉ", false, {1, 2}}, Case{"Café", false, {1, 2}},
                        Case{"PÂTISSERIE", false, {1}}, Case{"pâtisserie", false, {1}}, Case{"AFÉ", true, {1, 2}},
                        Case{"tISSERIE", true, {1}}, Case{"ÈM", true, {2}}, Case{"cafe", false, {}}}) {
    CRSKeyWord set(folder);
    std::vector<CString> list;
    std::vector<unsigned> numbers;
    set.SearchKeywords(&list, {CString::FromUtf8(c.word)}, &numbers, c.similar, {});
    EXPECT_EQ(c.numbers, numbers) << c.word;
    std::vector<unsigned> again;
    set.FindLogoNumbers({CString::FromUtf8(c.word)}, &again, c.similar, {}, false);
    EXPECT_EQ(c.numbers, again) << c.word;
  }
  CRSDKeyWord all(folder);
  std::vector<CString> keys;
  // A batch of 100 is more than the database holds, so a single fetch brings everything. The two
  // spellings of café must come back as one key.
  all.Fetch(100, &keys);
  std::vector<std::string> upper;
  // Capitals make the comparison independent of which spelling was returned; k is a copy because
  // MakeUpper changes the string in place.
  for (CString k : keys) upper.push_back(k.MakeUpper().ToUtf8());
  std::sort(upper.begin(), upper.end());
  EXPECT_EQ(upper, (std::vector<std::string>{"CAFÉ", "CRÈME", "PÂTISSERIE"}));
}

TEST_F(LogoDatabaseTest, NoCriteriaFindsNothingAndNoFolderListsNothing) {
  CRSKeyWord set(folder);
  std::vector<CString> list;
  std::vector<unsigned> numbers{5};
  EXPECT_EQ(0, set.SearchKeywords(&list, {}, &numbers, false, {}));
  EXPECT_TRUE(numbers.empty());
  // Asking for similar words must not turn an empty list of criteria into a match for everything.
  EXPECT_EQ(0, set.FindLogoNumbers({}, &numbers, true, {}, true));
  // Here no folder means no result, unlike SearchKeywords, where an empty folder list lifts the
  // restriction.
  EXPECT_EQ(0, set.SearchFolders(&list, &numbers, {}));
}

TEST_F(LogoDatabaseTest, SearchFoldersListsEveryKeywordOfTheFolders) {
  CRSKeyWord set(folder);
  std::vector<CString> list;
  std::vector<unsigned> numbers;
  // The return value counts logos, not keywords: two logos with three distinct words. FLEUR
  // belongs to both and is listed once, and "SUB" finds the folder "sub" whatever the case.
  EXPECT_EQ(2, set.SearchFolders(&list, &numbers, {"SUB"}));
  EXPECT_EQ((std::vector<unsigned>{3, 4}), numbers);
  EXPECT_EQ((std::vector<std::string>{"CHATON", "FLEUR", "ANIMAL"}), Strings(list));
}

TEST_F(LogoDatabaseTest, ByOptionsFollowsTheKeywordRankAndKeepsEveryRow) {
  CRSKeyWord set(folder);
  std::vector<unsigned> numbers;
  // "Animal" is the first keyword of logo 4, the second of logos 1 and 2.
  EXPECT_EQ(3, set.FindLogoNumbers(Words({"Animal"}), &numbers, false, {}, true));
  EXPECT_EQ((std::vector<unsigned>{4, 1, 2}), numbers);
  // Without OR only the last word counts; with OR every row of each word is kept.
  EXPECT_EQ(2, set.FindLogoNumbers(Words({"Animal", "Fleur"}), &numbers, false, {}, true));
  EXPECT_EQ((std::vector<unsigned>{3, 4}), numbers);
  set.m_or = 1;
  // Three rows for "Animal" and two for "Fleur" make 5. Logo 4 has both words and appears twice,
  // so a caller of this mode must expect duplicates.
  EXPECT_EQ(5, set.FindLogoNumbers(Words({"Animal", "Fleur"}), &numbers, false, {}, true));
  EXPECT_EQ((std::vector<unsigned>{4, 1, 2, 3, 4}), numbers);
}

TEST_F(LogoDatabaseTest, AddWithShiftMovesTheLaterLogosOfThatGroupOnly) {
  CString error;
  ASSERT_EQ(0, logos::AddLogoToDatabase(folder, "a.pic", 3, Words({"Lune"}), false, &error));
  // Inserting at 2 moves the old a.pic:2 to 3 and the a.pic:3 just added to 4. The new logo gets
  // number 6 and so comes last in the rows, while sub/b.pic:2 keeps its position.
  ASSERT_EQ(0, logos::AddLogoToDatabase(folder, "a.pic", 2, Words({"Soleil"}), true, &error));
  EXPECT_EQ((std::vector<std::string>{"a.pic:1", "a.pic:3", "sub/b.pic:1", "sub/b.pic:2", "a.pic:4", "a.pic:2"}),
            LogoDefRows(folder));
  // Without shift nothing moves.
  ASSERT_EQ(0, logos::AddLogoToDatabase(folder, "sub/b.pic", 1, Words({"Etoile"}), false, &error));
  EXPECT_EQ("sub/b.pic:1", LogoDefRows(folder)[2]);
  EXPECT_EQ("sub/b.pic:1", LogoDefRows(folder)[6]);
  CRSLogoDef def(folder);
  std::vector<unsigned> positions;
  std::vector<CString> files;
  CRSKeyWord set(folder);
  std::vector<unsigned> numbers;
  ASSERT_EQ(1, set.FindLogoNumbers(Words({"Soleil"}), &numbers, false, {}, false));
  // Goes the whole way from a word to its logo number, then to the file and position, to show that
  // the keywords were tied to the inserted logo and not to the one it displaced.
  ASSERT_EQ(1, def.QueryByNumbers({static_cast<int>(numbers[0])}, &positions, &files));
  EXPECT_EQ(2u, positions[0]);
  EXPECT_EQ("a.pic", files[0].str());
}

TEST_F(LogoDatabaseTest, DeletingALogoLeavesTheOtherPositionsAndDeletingAGroupOnlyThatGroup) {
  CString error;
  ASSERT_EQ(0, logos::DeleteLogoRecords(folder, "a.pic", 1, &error));
  // The remaining logo of a.pic stays at position 2; deleting does not close the gap.
  EXPECT_EQ((std::vector<std::string>{"a.pic:2", "sub/b.pic:1", "sub/b.pic:2"}), LogoDefRows(folder));
  // Of the 9 keyword rows, the three of the deleted logo are gone.
  EXPECT_EQ(6, KeywordRowCount(folder));
  CRSKeyWord set(folder);
  std::vector<unsigned> numbers;
  EXPECT_EQ(0, set.FindLogoNumbers(Words({"Noir"}), &numbers, false, {}, false));
  // The same object searches again at the end of the test, so a closed set must open the database
  // anew by itself.
  set.Close();

  ASSERT_EQ(0, logos::DeleteGroupRecords(folder, CStringFromPath(folder / "sub/b.pic"), &error));
  EXPECT_EQ((std::vector<std::string>{"a.pic:2"}), LogoDefRows(folder));
  // The group held two logos with two words each: 6 - 4 leaves Chien and Animal.
  EXPECT_EQ(2, KeywordRowCount(folder));
  EXPECT_EQ(1, set.FindLogoNumbers(Words({"Animal"}), &numbers, false, {}, false));
  // Logo numbers are not reassigned after a deletion: the survivor is still 2.
  EXPECT_EQ((std::vector<unsigned>{2}), numbers);
}

TEST_F(LogoDatabaseTest, HostileWordsAndNamesAreOnlyData) {
  CRSKeyWord set(folder);
  std::vector<CString> list;
  std::vector<unsigned> numbers;
  // The quotes would change the meaning of SQL text they were pasted into, and "%" and "_" would
  // match nearly any keyword if a similar search took them as LIKE wildcards. Finding nothing
  // shows that they are compared as plain characters.
  for (const char* hostile : {"x' OR '1'='1", "') OR 1=1 --", "%", "_", "Animal'; DELETE FROM KeyWord; --"}) {
    EXPECT_EQ(0, set.SearchKeywords(&list, Words({hostile}), &numbers, false, {})) << hostile;
    EXPECT_EQ(0, set.SearchKeywords(&list, Words({hostile}), &numbers, true, {})) << hostile;
    set.m_or = 1;
    EXPECT_EQ(0, set.FindLogoNumbers(Words({hostile}), &numbers, true, {}, true)) << hostile;
    set.m_or = 0;
    EXPECT_EQ(0, set.SearchFolders(&list, &numbers, {hostile})) << hostile;
  }
  CString error;
  const CString name = "o'brien'); DROP TABLE LogoDef; --.pic";
  // The same kind of text must also survive being stored: it is found again by its keyword, read
  // back unchanged as a file name, and used to delete its own group.
  ASSERT_EQ(0, logos::AddLogoToDatabase(folder, name, 1, Words({"x' OR '1'='1"}), false, &error)) << error.str();
  ASSERT_EQ(1, set.SearchKeywords(&list, Words({"x' OR '1'='1"}), &numbers, false, {}));
  CRSLogoDef def(folder);
  std::vector<unsigned> positions;
  std::vector<CString> files;
  ASSERT_EQ(1, def.QueryByNumbers({static_cast<int>(numbers[0])}, &positions, &files));
  EXPECT_EQ(name.str(), files[0].str());
  def.Close();
  set.Close();
  ASSERT_EQ(0, logos::DeleteGroupRecords(folder, name, &error));
  // Back to the fixture's four logos and nine keyword rows, so the deletion took the odd name
  // alone.
  EXPECT_EQ(4u, LogoDefRows(folder).size());
  EXPECT_EQ(9, KeywordRowCount(folder));
}

TEST_F(LogoDatabaseTest, NumbersBecomeFilesAndPositionsInTheOrderAsked) {
  CRSLogoDef def(folder);
  ASSERT_TRUE(def.IsOpen());
  std::vector<unsigned> positions;
  std::vector<CString> files;
  // The unknown 77 is skipped and the second 4 is dropped, leaving 4, 1 and 2. The results can
  // therefore be shorter than the request and must not be matched to it by index; positions and
  // files match each other.
  EXPECT_EQ(3, def.QueryByNumbers({4, 77, 1, 4, 2}, &positions, &files));
  EXPECT_EQ((std::vector<unsigned>{2, 1, 2}), positions);
  EXPECT_EQ((std::vector<std::string>{"sub/b.pic", "a.pic", "a.pic"}), Strings(files));
  def.Close();
  // A closed CRSLogoDef answers 0 and does not reopen, unlike CRSKeyWord.
  EXPECT_EQ(0, def.QueryByNumbers({1}, &positions, &files));
  CRSLogoDef none(Folder("nodatabase"));
  EXPECT_FALSE(none.IsOpen());
  EXPECT_EQ(0, none.QueryByNumbers({1}, &positions, &files));
}

TEST(LogoDatabase, TwoThousandFiveHundredKeywordsComeInThreeFetches) {
  const fs::path folder = Folder("fetch");
  std::vector<CString> words;
  for (int i = 0; i < 2500; ++i) words.push_back(CString("mot") + CString(std::to_string(i)));
  // Each word twice: the distinct keys are fetched once.
  ASSERT_EQ(0, logos::AddLogoToDatabase(folder, "g.pic", 1, words, false));
  ASSERT_EQ(0, logos::AddLogoToDatabase(folder, "g.pic", 2, words, false));
  CRSDKeyWord keys(folder);
  ASSERT_TRUE(keys.IsOpen());
  std::vector<CString> all;
  std::vector<int> fetches;
  for (;;) {
    // Each fetch continues after the previous one and appends to the vector. A batch shorter than
    // asked marks the end; with an exact multiple of 1000 the loop would need one more fetch,
    // returning 0.
    const int n = keys.Fetch(1000, &all);
    fetches.push_back(n);
    if (n < 1000) break;
  }
  EXPECT_EQ((std::vector<int>{1000, 1000, 500}), fetches);
  // Sorting both sides leaves the fetch order open. The words come back as they were stored, not
  // in capitals as in the lists of CRSKeyWord.
  std::vector<std::string> sorted = Strings(all), expected = Strings(words);
  std::sort(sorted.begin(), sorted.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, sorted);
}

TEST_F(LogoDatabaseTest, ARebuildReplacesEveryRowInOneGo) {
  std::vector<logos::LogoRecord> records;
  // Even numbers go to even.pic and odd ones to odd.pic, with positions from 1 to 1500 in each:
  // record 2999 is at 2999 / 2 + 1 = 1500. Every third record has "Carre", which makes 1000. The
  // full path of even.pic must be shortened as in a single insertion.
  for (int i = 0; i < 3000; ++i)
    records.push_back({i % 2 ? CString("odd.pic") : CStringFromPath(folder / "even.pic"), i / 2 + 1,
                       {CString("n") + CString(std::to_string(i)), i % 3 ? "Rond" : "Carre", ""}});
  CString error;
  ASSERT_EQ(0, logos::ReplaceLogoRecords(folder, records, &error)) << error.str();
  const auto rows = LogoDefRows(folder);
  ASSERT_EQ(rows.size(), 3000u);
  EXPECT_EQ(rows[0], "even.pic:1");
  EXPECT_EQ(rows[2999], "odd.pic:1500");
  EXPECT_EQ(KeywordRowCount(folder), 6000);  // the empty word is not recorded
  CRSKeyWord set(folder);
  std::vector<unsigned> numbers;
  EXPECT_EQ(0, set.FindLogoNumbers(Words({"Chat"}), &numbers, false, {}, false));  // the old rows are gone
  EXPECT_EQ(1000, set.FindLogoNumbers(Words({"carre"}), &numbers, false, {}, false));
  ASSERT_EQ(1, set.FindLogoNumbers(Words({"n2999"}), &numbers, false, {}, false));
  CRSLogoDef def(folder);
  std::vector<unsigned> positions;
  std::vector<CString> files;
  ASSERT_EQ(1, def.QueryByNumbers({static_cast<int>(numbers[0])}, &positions, &files));
  EXPECT_EQ(files[0], "odd.pic");
  EXPECT_EQ(positions[0], 1500u);
  // An empty list empties the database.
  ASSERT_EQ(0, logos::ReplaceLogoRecords(folder, {}, &error));
  EXPECT_TRUE(LogoDefRows(folder).empty());
  // The folder is not created on demand; a rebuild in a missing one fails.
  EXPECT_EQ(-1, logos::ReplaceLogoRecords(folder / "no/such/folder", records, &error));
}

// A change that fails half way (here a trigger refuses the keyword "Refus")
// leaves every row as it was and says why.
TEST_F(LogoDatabaseTest, AChangeThatFailsHalfWayLeavesTheDatabaseAsItWas) {
  {
    // The trigger is stored in the database file, so it also acts on the connections that the
    // tested functions open later.
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(logos::LogoDatabasePath(folder).c_str(), &db));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db,
                                      "CREATE TRIGGER NoRefus BEFORE INSERT ON KeyWord WHEN NEW.Key='Refus'"
                                      " BEGIN SELECT RAISE(ABORT, 'word refused'); END;",
                                      nullptr, nullptr, nullptr));
    sqlite3_close(db);
  }
  // Taken after the trigger is in place, as the state that each failed change must return to.
  const std::vector<std::string> before = LogoDefRows(folder);
  const int keywordsBefore = KeywordRowCount(folder);
  struct Case {
    const char* what;
    std::function<int(CString*)> change;
  };
  // In both cases an acceptable word or record stands before "Refus", so a change made without a
  // transaction would leave traces. The first would also leave shifted positions, the second would
  // lose the old rows.
  const Case cases[] = {
      {"an insertion that shifts the later logos",
       [&](CString* e) { return logos::AddLogoToDatabase(folder, "a.pic", 1, Words({"Lune", "Refus"}), true, e); }},
      {"a rebuild from the group files",
       [&](CString* e) {
         return logos::ReplaceLogoRecords(folder, {{"c.pic", 1, Words({"Soleil"})}, {"c.pic", 2, Words({"Refus"})}},
                                          e);
       }},
  };
  for (const Case& c : cases) {
    CString error;
    EXPECT_EQ(-1, c.change(&error)) << c.what;
    // The trigger's own message has to reach the caller, not just the failure code.
    EXPECT_NE(error.str().find("word refused"), std::string::npos) << c.what << ": " << error.str();
    EXPECT_EQ(before, LogoDefRows(folder)) << c.what;
    EXPECT_EQ(keywordsBefore, KeywordRowCount(folder)) << c.what;
  }
  // The database is not left locked: the next change goes through.
  CString error;
  // The trigger is still there but watches insertions only, so a deletion can succeed.
  EXPECT_EQ(0, logos::DeleteLogoRecords(folder, "a.pic", 2, &error)) << error.str();
  EXPECT_EQ((std::vector<std::string>{"a.pic:1", "sub/b.pic:1", "sub/b.pic:2"}), LogoDefRows(folder));
}

TEST(LogoDatabase, LongKeysAreCutTo255Characters) {
  const fs::path folder = Folder("longkey");
  ASSERT_EQ(0, logos::AddLogoToDatabase(folder, "g.pic", 1, {CString('k', 300)}, false));
  CRSDKeyWord keys(folder);
  std::vector<CString> all;
  EXPECT_EQ(1, keys.Fetch(10, &all));
  ASSERT_EQ(1u, all.size());
  EXPECT_EQ(255, all[0].GetLength());
  // Nothing is left after the single key, and a further fetch says so with 0.
  EXPECT_EQ(0, keys.Fetch(10, &all));
}

TEST(LogoDatabase, TheGlazmorCollectionIsNeverRecorded) {
  const fs::path library = Folder("glazlib");
  const fs::path glazmor = library / "glazmor";
  fs::create_directories(glazmor);
  // Joining an empty name adds a trailing separator, which must not hide the folder.
  EXPECT_TRUE(logos::IsGlazmorFolder(glazmor / ""));
  EXPECT_FALSE(logos::IsGlazmorFolder(library));
  // The refusal to record counts as success, so a caller sees no error; the missing database file
  // is the proof that nothing was written.
  EXPECT_EQ(0, logos::AddLogoToDatabase(glazmor, "GZpic1.pic", 1, Words({"2005", "Ford"}), false));
  EXPECT_FALSE(fs::exists(logos::LogoDatabasePath(glazmor)));
}

// A library in a folder whose letters no Windows-1252 character holds: the
// database is made in it, and a folder restriction given as a full path
// under it names its groups.
TEST(LogoDatabase, AFolderWithLettersBeyondWindows1252HoldsItsDatabase) {
  for (const char8_t* name : {u8"Logos Łódź", u8"Логотипы", u8"Λογότυπα"}) {
    // Each pass wipes "beyond" and with it the folder of the previous name. The u8 literal makes
    // fs::path read the name as UTF-8, whatever the system's code page.
    const fs::path folder = Folder("beyond") / fs::path(name);
    SCOPED_TRACE(folder.string());
    fs::create_directories(folder / "Sport");
    CString error;
    ASSERT_EQ(0, logos::AddLogoToDatabase(folder, "a.pic", 1, Words({"Chat"}), false, &error)) << error.str();
    ASSERT_EQ(0, logos::AddLogoToDatabase(folder, "Sport/b.pic", 1, Words({"Chat", "Ballon"}), false, &error));
    EXPECT_TRUE(fs::exists(folder / "LogoDBS.db"));
    EXPECT_EQ(logos::LogoDatabasePath(folder), folder / "LogoDBS.db");
    EXPECT_EQ((std::vector<std::string>{"a.pic:1", "Sport/b.pic:1"}), LogoDefRows(folder));
    CRSKeyWord set(folder);
    std::vector<CString> list;
    std::vector<unsigned> numbers;
    EXPECT_EQ(2, set.SearchKeywords(&list, Words({"Chat"}), &numbers, false, {}));
    // Without a restriction both logos have "Chat"; the full path of Sport leaves only logo 2.
    // This fails if the path is squeezed through Windows-1252 before it is compared with the
    // library folder.
    EXPECT_EQ(1, set.SearchKeywords(&list, Words({"Chat"}), &numbers, false, {folder / "Sport"}));
    EXPECT_EQ((std::vector<unsigned>{2}), numbers);
    // The same folder with a trailing separator must give the same group.
    EXPECT_EQ(1, set.SearchFolders(&list, &numbers, {folder / "Sport" / ""}));
    set.Close();
    CRSLogoDef def(folder);
    std::vector<unsigned> positions;
    std::vector<CString> files;
    EXPECT_EQ(1, def.QueryByNumbers({2}, &positions, &files));
    def.Close();
    ASSERT_EQ(0, logos::DeleteGroupRecords(folder, "Sport/b.pic", &error)) << error.str();
    EXPECT_EQ((std::vector<std::string>{"a.pic:1"}), LogoDefRows(folder));
  }
}

TEST(LogoDatabase, ErrorsAreReturnedOrShown) {
  // The parent folder does not exist either, so SQLite cannot create the file and the opening
  // fails.
  const fs::path missing = Folder("gone") / "not/there";
  CString error;
  // With an error string to fill, the text goes to the caller. The calls below pass none, and each
  // shows a message instead.
  EXPECT_EQ(-1, logos::AddLogoToDatabase(missing, "g.pic", 1, Words({"a"}), false, &error));
  EXPECT_FALSE(error.IsEmpty());
  ScopedMessageRecorder messages;
  EXPECT_EQ(-1, logos::DeleteLogoRecords(missing, "g.pic", 1));
  EXPECT_EQ(-1, logos::DeleteGroupRecords(missing, "g.pic"));
  ASSERT_EQ(2u, messages.Count());
  EXPECT_FALSE(messages.Last().text.IsEmpty());
  CRSKeyWord set(missing);
  std::vector<unsigned> numbers;
  // The search itself takes no error string, so its failure is both shown, as the third message,
  // and kept for LastError. The -1 tells it from a search that finds nothing.
  EXPECT_EQ(-1, set.FindLogoNumbers(Words({"a"}), &numbers, false, {}, false));
  EXPECT_EQ(3u, messages.Count());
  EXPECT_FALSE(set.LastError().IsEmpty());
}

}  // namespace

}  // namespace logo_database_test
