/*
 * Checks TipOfTheDay against small tip files on disk and a profile held in memory. Constructing
 * the object already selects a tip, which Text returns, and NextTip moves on. The file position
 * and time stamp in the profile's "Tip" section carry the state from one object to the next, so a
 * test that shares a profile between objects imitates successive showings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/shell/texts.h"
#include "app/help/tips.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace tips_test {

using namespace pavrino::app;
namespace fs = std::filesystem;

namespace {

fs::path TipsFolder(const std::string& name, const std::string& content) {
  fs::path dir = fs::path(PAVRINO_TEST_OUTPUT) / "app_tips" / name;
  fs::create_directories(dir);
  // Binary mode keeps each newline a single byte on every platform; the file positions checked
  // below depend on it.
  std::ofstream(dir / "tips.txt", std::ios::binary) << content;
  return dir;
}

std::string Shown(const TipOfTheDay& t) { return t.Text(); }

}  // namespace

TEST(TipOfTheDay, CyclesThroughTheTipsAndSkipsCommentsAndIndentedLines) {
  const fs::path dir = TipsFolder("cycle", "; comment\n\n  indented\n\tTabbed\nFirst tip\n;x\nSecond tip\nThird tip\n");
  MemoryProfile profile;
  TipOfTheDay tip(dir, profile);
  ASSERT_TRUE(tip.HasFile());
  // The constructor supplies the first tip and the loop four more: five readings of three tips, so
  // the last two show the wrap to the start.
  std::vector<std::string> seen{Shown(tip)};
  for (int i = 0; i < 4; ++i) {
    tip.NextTip();
    seen.push_back(Shown(tip));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"First tip\n", "Second tip\n", "Third tip\n",
                                            "First tip\n", "Second tip\n"}));
}

TEST(TipOfTheDay, EachShowingContinuesWhereTheLastStopped) {
  const fs::path dir = TipsFolder("resume", "A\nB\nC\n");
  MemoryProfile profile;
  { TipOfTheDay tip(dir, profile); EXPECT_EQ(Shown(tip), "A\n"); }
  // "A\n" fills bytes 0 and 1, so the next showing starts at byte 2, where B is.
  EXPECT_EQ(profile.GetInt("Tip", "FilePos", -1), 2);
  { TipOfTheDay tip(dir, profile); EXPECT_EQ(Shown(tip), "B\n"); }
  { TipOfTheDay tip(dir, profile); EXPECT_EQ(Shown(tip), "C\n"); }
  { TipOfTheDay tip(dir, profile); EXPECT_EQ(Shown(tip), "A\n"); }
}

TEST(TipOfTheDay, OffsetBeyondTheEndShowsTheFirstTip) {
  const fs::path dir = TipsFolder("beyond", "Only\nSecond\n");
  MemoryProfile profile;
  // The stamp matches the file, so only the position, far past its 12 bytes, can cause the
  // restart.
  profile.WriteString("Tip", "TimeStamp", TipOfTheDay::FileTimeStamp(dir / "tips.txt"));
  profile.WriteInt("Tip", "FilePos", 5000);
  TipOfTheDay tip(dir, profile);
  EXPECT_EQ(Shown(tip), "Only\n");
}

TEST(TipOfTheDay, NewTimeStampRestartsAtTheFirstTip) {
  const fs::path dir = TipsFolder("stamp", "One\nTwo\n");
  MemoryProfile profile;
  profile.WriteString("Tip", "TimeStamp", "Mon Jan  1 00:00:00 1990");
  profile.WriteInt("Tip", "FilePos", 4);  // would be "Two"
  TipOfTheDay tip(dir, profile);
  EXPECT_EQ(Shown(tip), "One\n");
  EXPECT_EQ(profile.GetString("Tip", "TimeStamp", ""), TipOfTheDay::FileTimeStamp(dir / "tips.txt"));
  // Two empty stamps would also compare equal above.
  EXPECT_FALSE(profile.GetString("Tip", "TimeStamp", "").empty());
}

TEST(TipOfTheDay, FileWithoutTipLinesEndsWithAMessage) {
  const fs::path dir = TipsFolder("none", "; only comments\n   \n\n\tindented\n");
  MemoryProfile profile;
  TipOfTheDay tip(dir, profile);
  EXPECT_EQ(Shown(tip), AppText(kStrNoTipInFile));
  EXPECT_FALSE(Shown(tip).empty());
  // With no tip to find, the search must still end after wrapping round, and give the same
  // message.
  tip.NextTip();
  EXPECT_EQ(Shown(tip), AppText(kStrNoTipInFile));
  const fs::path empty = TipsFolder("empty", "");
  TipOfTheDay tip2(empty, profile);
  EXPECT_EQ(Shown(tip2), AppText(kStrNoTipInFile));
}

TEST(TipOfTheDay, MissingFileShowsTheMessageAndStoresNoPosition) {
  const fs::path dir = fs::path(PAVRINO_TEST_OUTPUT) / "app_tips" / "missing";
  fs::create_directories(dir);
  // An earlier run may have left a file here.
  fs::remove(dir / "tips.txt");
  MemoryProfile profile;
  {
    TipOfTheDay tip(dir, profile);
    EXPECT_FALSE(tip.HasFile());
    EXPECT_EQ(Shown(tip), AppText(2022));
    EXPECT_FALSE(Shown(tip).empty());
  }
  // Checked after the object is gone, so a position written by its destructor would be noticed
  // too.
  EXPECT_FALSE(profile.Has("Tip", "FilePos"));
}

TEST(TipOfTheDay, LongLinesAreCutAt999Characters) {
  const std::string longLine(1500, 'x');
  const fs::path dir = TipsFolder("long", longLine + "\nShort\n");
  MemoryProfile profile;
  TipOfTheDay tip(dir, profile);
  // The 1500 characters come as 999 and then 501; only the last piece carries the newline, and the
  // rest of the line counts as the next tip.
  EXPECT_EQ(Shown(tip), std::string(999, 'x'));
  tip.NextTip();
  EXPECT_EQ(Shown(tip), std::string(501, 'x') + "\n");
  tip.NextTip();
  EXPECT_EQ(Shown(tip), "Short\n");
}

TEST(TipOfTheDay, StartUpChoiceIsStoredInvertedOnClose) {
  const fs::path dir = TipsFolder("startup", "T\n");
  struct Case {
    int stored;
    bool shows;
    bool checkTo;
    int written;
  };
  // Stored 0 means show, and any other value means do not. The 7 shows that closing writes a plain
  // 1 and does not keep the old number.
  for (const Case& c : {Case{0, true, false, 1}, Case{1, false, true, 0}, Case{7, false, false, 1}}) {
    MemoryProfile profile;
    profile.WriteInt("Tip", "StartUp", c.stored);
    TipOfTheDay tip(dir, profile);
    EXPECT_EQ(tip.ShowAtStartup(), c.shows);
    tip.SetShowAtStartup(c.checkTo);
    tip.CloseAccepted();
    EXPECT_EQ(profile.GetInt("Tip", "StartUp", -1), c.written);
  }
}

TEST(TipOfTheDay, TipsAreReadAsWindows1252) {
  // Byte E9 must come out as the UTF-8 pair C3 A9. The e after it is written as \x65 because a
  // plain e would be read as one more hex digit of the escape; the split literal below serves the
  // same end.
  const fs::path dir = TipsFolder("cp1252", "Cr\xE9\x65z un texte\n");
  MemoryProfile profile;
  TipOfTheDay tip(dir, profile);
  EXPECT_EQ(Shown(tip), "Cr\xC3\xA9" "ez un texte\n");
}

}  // namespace tips_test
