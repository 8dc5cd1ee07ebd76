// Rebuilding a logo folder's database from its group files, and correcting
// the keywords of every group file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "app/logos/logo_keyword_upkeep.h"
#include "logos/db/logo_database.h"
#include "logos/tests/logo_support.h"
#include "platform/message.h"
#include "raster/raster_settings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace logo_keyword_upkeep_test {

using namespace pavrino::app;
namespace fs = std::filesystem;

namespace {

// Entry i of files belongs to entry i of positions. The defaulted comparison is sensitive to
// order, so an expected value lists the logos in the order the query returns them.
struct Found {
  std::vector<std::string> files;
  std::vector<unsigned> positions;
  bool operator==(const Found&) const = default;
};

// The logos that carry all the words, as group file and position.
Found Search(const fs::path& folder, const std::vector<std::string>& words) {
  // The search runs in two steps: the keyword set gives logo numbers, then the logo table turns
  // these into files and positions. A result of zero or less gives an empty Found, which compares
  // equal to {}.
  logos::CRSKeyWord set(folder);
  set.SetShowErrors(false);
  std::vector<CString> criteria, list;
  for (const std::string& w : words) criteria.push_back(CString::FromUtf8(w));
  std::vector<unsigned> numbers;
  Found f;
  if (set.SearchKeywords(&list, criteria, &numbers, false, {}) <= 0) return f;
  logos::CRSLogoDef defs(folder);
  std::vector<CString> files;
  defs.QueryByNumbers(std::vector<int>(numbers.begin(), numbers.end()), &f.positions, &files);
  for (const CString& s : files) f.files.push_back(s.GetString());
  return f;
}

std::vector<std::string> AllKeys(const fs::path& folder) {
  logos::CRSDKeyWord keys(folder);
  std::vector<CString> got;
  // A batch shorter than 1000 ends the loop, so the few keys of these tests need one call.
  while (keys.Fetch(1000, &got) == 1000) {
  }
  std::vector<std::string> out;
  for (const CString& k : got) {
    // MakeUpper changes the string in place, hence the copy. Upper case and sorting keep the
    // comparison independent of stored case and order.
    CString u = k;
    u.MakeUpper();
    out.push_back(u.ToUtf8());
  }
  std::sort(out.begin(), out.end());
  return out;
}

class LogoKeywordUpkeep : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallRasterServices();
    // The folder carries the running test's name, so the tests of this fixture do not share files.
    folder = TestDir("logo_keyword_upkeep_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    logotest::WriteKeywordGroup(folder / "Animaux.pic", {{"chat", "noir"}, {}, {"chien"}});
    logotest::WriteKeywordGroup(folder / "Sport" / "Balles.pic", {{"ballon"}, {"ballon", "rouge"}});
    logotest::WriteKeywordGroup(folder / "Glazmor" / "Modeles.pic", {{"chat"}});
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // test reads it.
    std::ofstream(folder / "Abime.pic") << "not a group file";
    // A database that no longer matches: a group that is gone, a logo moved.
    logos::AddLogoToDatabase(folder, "Disparu.pic", 1, {"fantome"}, false);
    // Animaux.pic has three logos, so position 7 is stale; a rebuild has to give position 1 for
    // "chat".
    logos::AddLogoToDatabase(folder, "Animaux.pic", 7, {"chat"}, false);
  }
  fs::path folder;
  LevelScope level;
};

}  // namespace

TEST_F(LogoKeywordUpkeep, RebuildIndexesEveryGroupOfTheFolderAndItsSubFoldersAndNothingElse) {
  ScopedMessageRecorder messages;
  // The stale entry must be found first, or its absence after the rebuild would prove nothing.
  EXPECT_EQ(Search(folder, {"fantome"}).files.size(), 1u);
  std::vector<std::pair<int, int>> steps;
  const RebuildResult r = RebuildLogoDatabase(folder, [&](int done, int total) {
    steps.emplace_back(done, total);
    return true;
  });
  ASSERT_TRUE(r.ok) << r.error.GetString();
  EXPECT_EQ(r.groups, 2);
  EXPECT_EQ(r.unreadable, 1);
  EXPECT_EQ(r.logos, 4);  // the logo without keywords is not recorded
  // The damaged file is a step too: two groups and one unreadable file make 3. Glazmor/Modeles.pic
  // is not among them, and "chat" below finds only Animaux.pic.
  EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
  EXPECT_EQ(messages.Count(), 0u);

  struct Case {
    std::vector<std::string> words;
    Found expected;
  };
  // Positions count from 1 and include logos without keywords: "chien" is at 3 although the logo
  // before it is not recorded. Two words must both be on the logo.
  const std::vector<Case> cases = {
      {{"fantome"}, {}},
      {{"chat"}, {{"Animaux.pic"}, {1}}},
      {{"chien"}, {{"Animaux.pic"}, {3}}},
      {{"ballon"}, {{"Sport/Balles.pic", "Sport/Balles.pic"}, {1, 2}}},
      {{"ballon", "rouge"}, {{"Sport/Balles.pic"}, {2}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Search(folder, c.words), c.expected) << c.words[0];
  EXPECT_EQ(AllKeys(folder), (std::vector<std::string>{"BALLON", "CHAT", "CHIEN", "NOIR", "ROUGE"}));
  EXPECT_FALSE(fs::exists(folder / ".LogoDBS-rebuild"));
}

TEST_F(LogoKeywordUpkeep, AStoppedOrFailedRebuildLeavesTheOldDatabase) {
  // Returning false from the progress callback stops the rebuild.
  const RebuildResult stopped = RebuildLogoDatabase(folder, [](int, int) { return false; });
  EXPECT_FALSE(stopped.ok);
  EXPECT_EQ(Search(folder, {"fantome"}).files, std::vector<std::string>{"Disparu.pic"});
  EXPECT_FALSE(fs::exists(folder / ".LogoDBS-rebuild"));
  const RebuildResult missing = RebuildLogoDatabase(folder / "nowhere");
  EXPECT_FALSE(missing.ok);
  EXPECT_FALSE(missing.error.IsEmpty());
}

TEST_F(LogoKeywordUpkeep, CorrectionsRewriteOnlyTheGroupsThatChangeAndKeepTheirLogos) {
  const auto sportBefore = logotest::FileBytes(folder / "Sport" / "Balles.pic");
  KeywordCorrections c;
  // "CHAT" has to match the stored "chat", and an empty replacement removes the word: {chat, noir}
  // becomes {félin}.
  c.corrections = {{"CHAT", CString::FromUtf8("félin")}, {"noir", ""}};
  const CorrectionResult r = CorrectFolderKeywords(folder, c);
  EXPECT_EQ(r.groupsChanged, 1);
  // Both corrections fall on the same logo, which counts once.
  EXPECT_EQ(r.logosChanged, 1);
  EXPECT_EQ(r.failed, 1);  // the damaged file
  EXPECT_EQ(logotest::FileBytes(folder / "Sport" / "Balles.pic"), sportBefore);
  std::unique_ptr<CLogo> g(CLogo::CLogoLoadAll(folder / "Animaux.pic"));
  ASSERT_TRUE(g);
  ASSERT_EQ(g->GetLogoCount(), 3);
  EXPECT_EQ(g->KeywordCounts(), (std::vector<int>{1, 0, 1}));
  std::vector<CString> words;
  // Keywords are asked for by an index from 0, while GetLogoAt below counts from 1.
  g->GetLogoKeywords(0, &words);
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0].ToUtf8(), "félin");
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(static_cast<EPicture*>(g->GetLogoAt(i))->m_price, static_cast<double>(i)) << i;

  // One keyword added to every logo of every group, then the database follows.
  KeywordCorrections add;
  add.keywordToAdd = "General";
  const CorrectionResult all = CorrectFolderKeywords(folder, add);
  EXPECT_EQ(all.groupsChanged, 2);
  // Three logos and two: the one without keywords receives the word as well.
  EXPECT_EQ(all.logosChanged, 5);
  // Corrections change the group files; the searches read the database, so it is rebuilt in
  // between.
  ASSERT_TRUE(RebuildLogoDatabase(folder).ok);
  EXPECT_EQ(Search(folder, {"general"}).files.size(), 5u);
  EXPECT_EQ(Search(folder, {"félin", "general"}).files, std::vector<std::string>{"Animaux.pic"});
  EXPECT_TRUE(Search(folder, {"noir"}).files.empty());
}

}  // namespace logo_keyword_upkeep_test
