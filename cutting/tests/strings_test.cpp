// Command strings: escapes, template splitting, pressure, router heights.
#include "cutting/tests/test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace cutting::test::strings_test {
namespace {

// One row of the escape table: `in` is the template as written, with its backslash still a
// character, and `out` the characters expected from it. `out` is a std::string, compared by its
// contents rather than by address.
struct EscapeCase {
  const char* in;
  std::string out;
};

class Escapes : public ::testing::TestWithParam<EscapeCase> {};

// Both sides go through Visible, so the comparison is between two rewritten strings and not the
// raw bytes.
TEST_P(Escapes, DecodeAsTheConfigurationWritesThem) {
  EXPECT_EQ(Visible(NDecoupe::DecodeEscapes(GetParam().in)), Visible(GetParam().out));
}

// The rows fix some surprising rules. `\n` becomes CR LF while `\a` becomes a lone LF, so `\r\n`
// gives CR CR LF. The digits after `\x` and `\o` are decimal: 65 gives A and 66 gives B. `\s` and
// `\x` lose the text behind them, but `\z67rest` keeps "7rest" after the C. An unknown escape
// drops its backslash at the start of the string and keeps it further in, and a backslash at the
// very end stays.
INSTANTIATE_TEST_SUITE_P(
    Table, Escapes,
    ::testing::Values(EscapeCase{"IN;\\r\\n", "IN;\r\r\n"}, EscapeCase{"A\\aB", "A\nB"},
                      EscapeCase{"A\\nB", "A\r\nB"}, EscapeCase{"A\\rB", "A\rB"},
                      EscapeCase{"X\\sABC", "X "}, EscapeCase{"X\\x65Y", "XA"},
                      EscapeCase{"\\o66", "B"}, EscapeCase{"\\z67rest", "C7rest"},
                      EscapeCase{"\\qabc", "qabc"}, EscapeCase{"a\\qb", "a\\qb"},
                      EscapeCase{"end\\", "end\\"}, EscapeCase{"", ""},
                      EscapeCase{"PU%x,%y;", "PU%x,%y;"}));

class StringsTest : public CutTest {
 protected:
  // googletest builds a new fixture for each test, so changes to `job` do not carry over. The job
  // already exists when a test body changes CutEnv, so those tests need the setting to be seen at
  // the call.
  NDecoupe job{nullptr, 10000, 1, 1, 0, 0};
};

struct SplitCase {
  const char* tmpl;
  const char* prefix;
  const char* suffix;
};

// The job is built in the test body, since this fixture does not derive from StringsTest.
class TemplateSplit : public CutTest, public ::testing::WithParamInterface<SplitCase> {};

// Move and draw get the same template, so one row checks that both splitters agree, and that a
// good template shows no message.
TEST_P(TemplateSplit, PrefixAndSuffixAroundThePlaceholders) {
  NDecoupe job(nullptr, 10000, 1, 1, 0, 0);
  job.m_moveTemplate = GetParam().tmpl;
  job.m_drawTemplate = GetParam().tmpl;
  ASSERT_TRUE(job.SplitMoveTemplate());
  ASSERT_TRUE(job.SplitDrawTemplate());
  EXPECT_EQ(job.m_movePrefix, GetParam().prefix);
  EXPECT_EQ(job.m_moveSuffix, GetParam().suffix);
  EXPECT_EQ(job.m_drawPrefix, GetParam().prefix);
  EXPECT_EQ(job.m_drawSuffix, GetParam().suffix);
  EXPECT_TRUE(Shown().empty());
}

// Blanks and commas behind the placeholders belong to the suffix, as in "A U%x,%y " with its
// suffix of one blank. A lone percent sign is enough to split: "X%" gives "X" and an empty suffix.
INSTANTIATE_TEST_SUITE_P(Table, TemplateSplit,
                         ::testing::Values(SplitCase{"PU%x,%y;", "PU", ";"},
                                           SplitCase{"D%x,%y", "D", ""},
                                           SplitCase{"A U%x,%y ", "A U", " "},
                                           SplitCase{"E%x,%y,", "E", ","},
                                           SplitCase{"X%", "X", ""}));

TEST_F(StringsTest, TemplateWithoutPlaceholderIsABadPlotterFile) {
  job.m_moveTemplate = "PU;";
  EXPECT_FALSE(job.SplitMoveTemplate());
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0], "Bad plotter file");
}

// `prefix` and `suffix` count only when `ok` is true; `messages` is checked in either case.
struct PressureCase {
  const char* tmpl;
  bool ok;
  std::string prefix, suffix;
  int messages;
};

class PressureSplit : public CutTest, public ::testing::WithParamInterface<PressureCase> {};

TEST_P(PressureSplit, AcceptsOnlyCompleteTemplates) {
  NDecoupe job(nullptr, 10000, 1, 1, 0, 0);
  const PressureCase& c = GetParam();
  EXPECT_EQ(job.SplitPressureTemplate(c.tmpl), c.ok);
  if (c.ok) {
    EXPECT_EQ(job.m_pressurePrefix, c.prefix);
    EXPECT_EQ(Visible(job.m_pressureSuffix), Visible(c.suffix));
  }
  EXPECT_EQ(static_cast<int>(Shown().size()), c.messages);
}

// The refusals differ in what the user sees: "FS%" has a percent sign without its p and shows one
// message, while a template with no percent sign, or an empty one, is refused silently.
INSTANTIATE_TEST_SUITE_P(
    Table, PressureSplit,
    ::testing::Values(PressureCase{"BP%p ", true, "BP", " ", 0},
                      PressureCase{"!FS%p;", true, "!FS", ";", 0},
                      // A backslash in the suffix: ETX appended, then decoded.
                      PressureCase{"L%p\\n", true, "L", "\r\n\x03", 0},
                      PressureCase{"FS%", false, "", "", 1},
                      PressureCase{"none", false, "", "", 0},
                      PressureCase{"", false, "", "", 0}));

// The table above accepts this same template, so the refusal comes from the mode alone.
TEST_F(StringsTest, CutStationModeUsesNoPressureCommand) {
  CutEnv().cutStationMode = true;
  EXPECT_FALSE(job.SplitPressureTemplate("!FS%p;"));
}

// The whole command goes in, prefix, value and suffix: "%p" becomes "!FS80;". Of two placeholders
// the earlier one stays as text. With m_hasPressureTemplate at 0 nothing is replaced, even though
// the split succeeded before.
TEST_F(StringsTest, PressureReplacesTheLastPlaceholder) {
  job.m_pressure = 80;
  ASSERT_TRUE(job.SplitPressureTemplate("!FS%p;"));
  job.m_hasPressureTemplate = 1;
  std::string text = "IN;%pSP0;";
  job.ExpandPressure(text);
  EXPECT_EQ(text, "IN;!FS80;SP0;");
  text = "%pA%pB";
  job.ExpandPressure(text);
  EXPECT_EQ(text, "%pA!FS80;B");
  text = "PU0,0;";
  job.ExpandPressure(text);
  EXPECT_EQ(text, "PU0,0;");
  job.m_hasPressureTemplate = 0;
  text = "IN;%pSP0;";
  job.ExpandPressure(text);
  EXPECT_EQ(text, "IN;%pSP0;");
}

// Here the value and the suffix go in without the prefix: "F%p" becomes "F1234;" and not
// "F!FS1234;". Without a placeholder the source is copied, and `result` is overwritten rather than
// appended to.
TEST_F(StringsTest, PressureWithAGivenValue) {
  ASSERT_TRUE(job.SplitPressureTemplate("!FS%p;"));
  std::string source = "U F%p @ ", result;
  job.ExpandPressureWith(&source, "1234", &result);
  EXPECT_EQ(result, "U F1234; @ ");
  source = "SO0,";
  job.ExpandPressureWith(&source, "9", &result);
  EXPECT_EQ(result, "SO0,");
}

struct ZCase {
  const char* text;
  double depth, lift;
  int pass;
  int zstep;  // 0: not in the profile
  bool brontel;
  const char* out;
};

class ZPlaceholders : public CutTest, public ::testing::WithParamInterface<ZCase> {};

TEST_P(ZPlaceholders, RouterHeightsInZSteps) {
  const ZCase& c = GetParam();
  CutEnv().routerDepth = c.depth;
  CutEnv().routerLift = c.lift;
  CutEnv().currentPass = c.pass;
  if (c.zstep) CutEnv().WriteProfileInt("ROUTER", "ZStep", c.zstep);
  NDecoupe job(nullptr, 10000, 1, 1, 0, 0);
  job.m_isBrontel = c.brontel;
  std::string text = c.text;
  job.ExpandZPlaceholders(text);
  EXPECT_EQ(text, c.out);
}

// Without a ZStep the factor is 100. Depth is multiplied by the pass, 0.5 x 3 x 100 = 150, but
// lift is not: 0.25 at pass 3 gives 25. With the Brontel flag the same lift gives 125. A ZStep of
// 200 doubles both, to 100 and 50. Only the last of two equal placeholders is filled.
INSTANTIATE_TEST_SUITE_P(
    Table, ZPlaceholders,
    ::testing::Values(ZCase{"%ZD", 0.5, 0, 3, 0, false, "150"},
                      ZCase{"Z%ZU;", 0, 0.25, 3, 0, false, "Z25;"},
                      ZCase{"%ZU", 0, 0.25, 1, 0, true, "125"},
                      ZCase{"%ZD,%ZU", 0.5, 0.25, 1, 200, false, "100,50"},
                      ZCase{"%ZD%ZD", 1, 0, 1, 0, false, "%ZD100"},
                      ZCase{"none", 1, 1, 1, 0, false, "none"}));

// The first placeholder is filled here, unlike the %ZD and %p expansions, which take the last. At
// pass 2 lift 0.25 gives 50 and depth 0.5 gives 100. The return value tells whether a placeholder
// was found.
TEST_F(StringsTest, LiftAndDepthFillTheFirstPlaceholder) {
  CutEnv().routerDepth = 0.5;
  CutEnv().routerLift = 0.25;
  CutEnv().currentPass = 2;
  std::string lift = "Z%z;Z%z;", depth = "Z-%z;";
  EXPECT_TRUE(job.ExpandZLift(lift));
  EXPECT_EQ(lift, "Z50;Z%z;");
  EXPECT_TRUE(job.ExpandZDepth(depth));
  EXPECT_EQ(depth, "Z-100;");
  std::string none = "PU;";
  EXPECT_FALSE(job.ExpandZLift(none));
  EXPECT_FALSE(job.ExpandZDepth(none));
}

struct PressureSpeedCase {
  const char* model;
  const char* family;
  bool dgi;
  int pressure, speed;
  const char* prefix;
  const char* suffix;
  const char* out;
};

class PressureAndSpeed : public CutTest, public ::testing::WithParamInterface<PressureSpeedCase> {};

TEST_P(PressureAndSpeed, WritesTheScaledPressure) {
  const PressureSpeedCase& c = GetParam();
  NDecoupe job(nullptr, 10000, 1, 1, 0, 0);
  MemoryDevice* out = AttachMemoryOutput(job);
  job.m_model = c.model;
  job.m_family = c.family;
  job.m_isDgi = c.dgi;
  job.m_pressure = c.pressure;
  job.m_speed = c.speed;
  job.m_pressurePrefix = c.prefix;
  job.m_pressureSuffix = c.suffix;
  EXPECT_TRUE(job.SendPressureAndSpeed());
  EXPECT_EQ(out->bytes, c.out);
}

// The pairs 30/31 and 34/35 pin the edges where the sent pressure steps from 0 to 1 and from 1 to
// 2. A pressure of 100 becomes 15 on the scaled models and stays 100 for ROLAND. The DGI rows also
// send a speed, where 1 goes out as 3 and 9 unchanged. In the last row nothing is written, yet the
// call still returns true.
INSTANTIATE_TEST_SUITE_P(
    Table, PressureAndSpeed,
    ::testing::Values(PressureSpeedCase{"NEWSTAR 720", "", false, 30, 30, "FS", ";", "FS0;"},
                      PressureSpeedCase{"NEWSTAR 720", "", false, 31, 30, "FS", ";", "FS1;"},
                      PressureSpeedCase{"NEWSTAR", "", false, 100, 30, "FS", ";", "FS15;"},
                      PressureSpeedCase{"MY DGI OMEGA 2", "", false, 34, 30, "FS", ";", "FS1;"},
                      PressureSpeedCase{"MY DGI OMEGA 2", "", false, 35, 30, "FS", ";", "FS2;"},
                      PressureSpeedCase{"ROLAND", "ROLAND", false, 100, 30, "!FS", ";", "!FS100;"},
                      PressureSpeedCase{"X", "DGI", true, 100, 1, "FS", ";", "FS15;VS3;"},
                      PressureSpeedCase{"X", "DGI", true, 100, 9, "FS", ";", "FS15;VS9;"},
                      // A bare number is no command.
                      PressureSpeedCase{"X", "", false, 100, 30, "", "", ""}));

struct LastCase {
  const char* text;
  const char* token;
  int at;
};

class FindLast : public ::testing::TestWithParam<LastCase> {};

// The token's length picks the function, so a row's token must have two or three characters.
TEST_P(FindLast, IndexOfTheLastOccurrence) {
  const LastCase& c = GetParam();
  const std::string token = c.token;
  const int got = token.size() == 2 ? NDecoupe::FindLast2(c.text, token)
                                    : NDecoupe::FindLast3(c.text, token);
  EXPECT_EQ(got, c.at);
}

// Indexes count from 0, so "x%ZDy%ZD" gives 5. A text shorter than its token gives -1, like one
// without it.
INSTANTIATE_TEST_SUITE_P(Table, FindLast,
                         ::testing::Values(LastCase{"%p%p", "%p", 2}, LastCase{"abc", "%p", -1},
                                           LastCase{"%", "%p", -1}, LastCase{"%p", "%p", 0},
                                           LastCase{"x%ZDy%ZD", "%ZD", 5},
                                           LastCase{"%Z", "%ZD", -1}));

}  // namespace
}  // namespace cutting::test::strings_test
