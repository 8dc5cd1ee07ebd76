#include <gtest/gtest.h>

#include "app/file/new_page_model.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace new_page_model_test {

using namespace pavrino::app;

TEST(NewPageModel, FirstRunOffersInchPresetsAndLetterSize) {
  MemoryProfile profile;
  NewPageModel m(profile, true);
  m.Init();
  EXPECT_EQ(m.Lines(), (std::vector<std::string>{"11 x 8.5 \"", "14 x 8.5 \""}));
  EXPECT_EQ(m.Unit(), PageUnit::kInch);
  EXPECT_DOUBLE_EQ(m.Width(), 11.0);
  EXPECT_DOUBLE_EQ(m.Height(), 8.5);
}

// The kept sizes and the preset of the display unit, all written in one
// form in that unit (they were listed as each had been kept: "10.0 x
// 20.0mm", "5.0 x 5.0cm", "60cm x 60cm", "8.5 x 11.0 \"").
TEST(NewPageModel, PresetsFollowTheDisplayUnit) {
  struct Case {
    int measure;
    std::vector<std::string> lines;
    PageUnit unit;
  };
  const Case cases[] = {{0, {"1 x 2 cm", "5 x 5 cm", "60 x 60 cm"}, PageUnit::kCm},
                        {1, {"0.394 x 0.787 \"", "1.969 x 1.969 \"", "8.5 x 11 \""}, PageUnit::kInch},
                        {5, {"10 x 20 mm", "50 x 50 mm", "600 x 600 mm"}, PageUnit::kMm},
                        {2, {"10 x 20 mm", "50 x 50 mm"}, PageUnit::kMm}};
  for (const auto& c : cases) {
    MemoryProfile profile;
    profile.WriteInt("Preference", "Measure", c.measure);
    profile.WriteString("Preference", "DefaultPage", "10.0 x 20.0mmFxF5.0 x 5.0cm");  // "x" is too short
    NewPageModel m(profile, false);
    m.Init();
    EXPECT_EQ(m.Lines(), c.lines) << c.measure;
    EXPECT_EQ(m.Unit(), c.unit) << c.measure;
  }
}

// Every form a size was ever kept in reads back: the history's "%.1f x
// %.1f" with the unit stuck to it, the presets' blanks, capitals, a decimal
// comma written on a desktop that used one.
TEST(NewPageModel, EveryKeptFormReadsBack) {
  struct Case {
    const char* kept;
    double width, height;
    PageUnit unit;
  };
  const Case cases[] = {{"200.0 x 100.0mm", 200, 100, PageUnit::kMm},
                        {"14 x 8.5 \"", 14, 8.5, PageUnit::kInch},
                        {"14.0 x 8.5\"", 14, 8.5, PageUnit::kInch},
                        {"60cm x 60cm", 60, 60, PageUnit::kCm},
                        {"600 mm x 600mm", 600, 600, PageUnit::kMm},
                        {"100.0 X 200.0MM", 100, 200, PageUnit::kMm},
                        {"14,0 x 8,5\"", 14, 8.5, PageUnit::kInch},
                        {"12.5 x 3", 12.5, 3, PageUnit::kNone},
                        {"7 cm", 7, 0, PageUnit::kCm}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept);
    const auto size = NewPageModel::ParseSize(c.kept);
    ASSERT_TRUE(size.has_value());
    EXPECT_DOUBLE_EQ(size->width, c.width);
    EXPECT_DOUBLE_EQ(size->height, c.height);
    EXPECT_EQ(size->unit, c.unit);
  }
  for (const char* none : {"", "xx", "mm", "Fold", "-"}) EXPECT_FALSE(NewPageModel::ParseSize(none).has_value()) << none;
}

// The list follows the unit checked, and a size kept twice in two forms
// (the preset and the same size in the history) is listed once. A line
// chosen checks the unit its size was kept in.
TEST(NewPageModel, TheListFollowsTheUnitCheckedAndListsASizeOnce) {
  MemoryProfile profile;
  profile.WriteInt("Preference", "Measure", 1);
  profile.WriteString("Preference", "DefaultPage", "8.5 x 11.0\"F200.0 x 100.0mmF20.0 x 10.0cm");
  NewPageModel m(profile, false);
  m.Init();
  EXPECT_EQ(m.Lines(), (std::vector<std::string>{"8.5 x 11 \"", "7.874 x 3.937 \""}));
  m.ChangeUnit(PageUnit::kMm);
  EXPECT_EQ(m.Lines(), (std::vector<std::string>{"215.9 x 279.4 mm", "200 x 100 mm"}));
  m.ChooseLine(1);
  EXPECT_EQ(m.Unit(), PageUnit::kMm);
  EXPECT_DOUBLE_EQ(m.Width(), 200);
  EXPECT_DOUBLE_EQ(m.Height(), 100);
  m.ChangeUnit(PageUnit::kCm);
  EXPECT_EQ(m.Lines(), (std::vector<std::string>{"21.59 x 27.94 cm", "20 x 10 cm"}));
  m.ChooseLine(0);
  EXPECT_EQ(m.Unit(), PageUnit::kInch);
  EXPECT_DOUBLE_EQ(m.Width(), 8.5);
  EXPECT_DOUBLE_EQ(m.Height(), 11);
  EXPECT_EQ(m.Lines(), (std::vector<std::string>{"8.5 x 11 \"", "7.874 x 3.937 \""}));
  // A size kept without a unit is one in the unit checked.
  MemoryProfile bare;
  bare.WriteInt("Preference", "Measure", 0);
  bare.WriteString("Preference", "DefaultPage", "12.5 x 3");
  NewPageModel n(bare, false);
  n.Init();
  EXPECT_EQ(n.Lines(), (std::vector<std::string>{"12.5 x 3 cm", "60 x 60 cm"}));
  n.ChooseLine(0);
  EXPECT_EQ(n.Unit(), PageUnit::kCm);
  EXPECT_DOUBLE_EQ(n.Width(), 12.5);
  EXPECT_DOUBLE_EQ(n.Height(), 3);
}

TEST(NewPageModel, ChoosingALineSetsUnitWidthAndHeight) {
  struct Case {
    std::string line;
    PageUnit unit;
    double w, h;
  };
  const Case cases[] = {{"60cm x 60cm", PageUnit::kCm, 60, 60},
                        {"600 mm x 600mm", PageUnit::kMm, 600, 600},
                        {"8.5 x 11.0 \"", PageUnit::kInch, 8.5, 11},
                        {"100.0 x 200.0mm", PageUnit::kMm, 100, 200}};
  for (const auto& c : cases) {
    MemoryProfile profile;
    profile.WriteString("Preference", "DefaultPage", c.line);
    profile.WriteInt("Preference", "Measure", 3);
    NewPageModel m(profile, false);
    m.Init();
    m.SetUnit(PageUnit::kNone);
    m.ChooseLine(0);
    EXPECT_EQ(m.Unit(), c.unit) << c.line;
    EXPECT_DOUBLE_EQ(m.Width(), c.w) << c.line;
    EXPECT_DOUBLE_EQ(m.Height(), c.h) << c.line;
  }
}

TEST(NewPageModel, AcceptingANewSizeStoresTenthsUnitAndHistory) {
  MemoryProfile profile;
  profile.WriteInt("Preference", "Measure", 1);
  NewPageModel m(profile, false);
  m.Init();
  m.SetWidth(8.5);
  m.SetHeight(11);
  ASSERT_TRUE(m.Accept());
  EXPECT_EQ(profile.GetInt("Preference", "PageLongueur1", 0), 85);
  EXPECT_EQ(profile.GetInt("Preference", "PageHauteur1", 0), 110);
  EXPECT_EQ(profile.GetInt("Preference", "Measure", -1), 1);
  // The preset has a blank before the inch sign: a different entry.
  EXPECT_EQ(profile.GetString("Preference", "DefaultPage", ""), "8.5 x 11.0\"F");
}

TEST(NewPageModel, AcceptingAnUnchangedSizeAddsNoHistory) {
  MemoryProfile profile;
  profile.WriteInt("Preference", "Measure", 5);
  profile.WriteInt("Preference", "PageHauteur1", 2000);
  profile.WriteInt("Preference", "PageLongueur1", 1000);
  NewPageModel m(profile, false);
  m.Init();
  EXPECT_DOUBLE_EQ(m.Width(), 100.0);  // the last accepted size comes back
  EXPECT_DOUBLE_EQ(m.Height(), 200.0);
  const int before = profile.writes();
  ASSERT_TRUE(m.Accept());
  EXPECT_EQ(profile.writes(), before + 1);  // only the unit
  EXPECT_FALSE(profile.Has("Preference", "DefaultPage"));
}

TEST(NewPageModel, KnownEntryIsNotAddedTwice) {
  MemoryProfile profile;
  profile.WriteInt("Preference", "Measure", 5);
  profile.WriteString("Preference", "DefaultPage", "100.0 X 200.0MMFold");
  NewPageModel m(profile, false);
  m.Init();
  m.SetUnit(PageUnit::kMm);
  m.SetWidth(100);
  m.SetHeight(200);
  ASSERT_TRUE(m.Accept());
  EXPECT_EQ(profile.GetString("Preference", "DefaultPage", ""), "100.0 X 200.0MMFold");
  EXPECT_EQ(profile.GetInt("Preference", "PageHauteur1", 0), 2000);
}

TEST(NewPageModel, OutOfRangeValuesStoreNothing) {
  for (double bad : {-1.0, 10000000.5}) {
    MemoryProfile profile;
    NewPageModel m(profile, true);
    m.Init();
    m.SetWidth(bad);
    const int before = profile.writes();
    EXPECT_FALSE(m.Accept());
    EXPECT_EQ(profile.writes(), before);
  }
}

TEST(NewPageModel, HistoryIsCutAtTheFirstSeparatorFrom200) {
  std::string old;
  for (int i = 0; i < 30; ++i) old += "1" + std::to_string(i) + ".0 x 2.0cmF";  // ~12 chars each
  const std::string h = NewPageModel::PushHistory("9.0 x 9.0cm", old);
  ASSERT_LE(h.size(), 250u);
  EXPECT_EQ(h.rfind("9.0 x 9.0cmF", 0), 0u);
  EXPECT_GE(h.size(), 200u);
  EXPECT_EQ(h.find('F', 200), std::string::npos);
  // Without a separator past 200 it is kept whole.
  const std::string noSep(300, 'a');
  EXPECT_EQ(NewPageModel::PushHistory("x", noSep).size(), 302u);
  // Short histories are untouched.
  EXPECT_EQ(NewPageModel::PushHistory("1.0 x 1.0mm", "2.0 x 2.0mm"), "1.0 x 1.0mmF2.0 x 2.0mm");
}

TEST(NewPageModel, OtherDisplayUnitsAskInMillimetresAndStoreThem) {
  MemoryProfile profile;
  profile.WriteInt("Preference", "Measure", 2);  // points
  NewPageModel m(profile, false);
  m.Init();
  ASSERT_EQ(m.Unit(), PageUnit::kMm);
  m.SetWidth(100);
  m.SetHeight(200);
  ASSERT_TRUE(m.Accept());
  EXPECT_EQ(profile.GetInt("Preference", "Measure", -1), 5);
  EXPECT_EQ(profile.GetString("Preference", "DefaultPage", ""), "100.0 x 200.0mmF");
}

}  // namespace new_page_model_test
