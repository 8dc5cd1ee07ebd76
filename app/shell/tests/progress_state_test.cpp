#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/shell/progress_state.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace progress_state_test {

using namespace pavrino::app;

TEST(ProgressState, PercentTextFollowsTheRange) {
  struct Case {
    int pos, lower, upper;
    const char* text;
  };
  const Case cases[] = {
      {100, 0, 100, "100%"}, {42, 0, 100, "42%"}, {0, 0, 100, "0%"},
      {200, 0, 200, "100%"}, {150, 0, 200, "75%"}, {150, 0, 100, "50%"},
      {-10, 0, 100, "-10%"}, {300, 0, 100, "0%"},  {15, 10, 20, "50%"},
      {5, 5, 5, "0%"},  // empty range: no division
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProgressState::PercentText(c.pos, c.lower, c.upper), c.text) << c.pos << "/" << c.upper;
}

TEST(ProgressState, TenStepsOfTenShowTensThenHundred) {
  ProgressState s;
  s.SetRange(0, 10);
  s.SetStep(1);
  std::vector<std::string> seen;
  for (int i = 0; i < 10; ++i) {
    const int prev = s.StepIt();
    EXPECT_EQ(prev, i);
    seen.push_back(ProgressState::PercentText(prev + s.step(), s.lower(), s.upper()));
  }
  EXPECT_EQ(seen.front(), "10%");
  EXPECT_EQ(seen[8], "90%");
  EXPECT_EQ(seen.back(), "100%");
}

TEST(ProgressState, PositionsReturnThePreviousOne) {
  ProgressState s;
  EXPECT_EQ(s.SetPos(30), 0);
  EXPECT_EQ(s.OffsetPos(5), 30);
  EXPECT_EQ(s.pos(), 35);
  EXPECT_EQ(s.SetPos(1), 35);
}

TEST(ProgressState, EachCancelIsSeenByOnePoll) {
  ProgressState s;
  EXPECT_FALSE(s.PollCancel());
  s.RequestCancel();
  s.RequestCancel();  // pressed twice before a poll
  EXPECT_TRUE(s.PollCancel());
  EXPECT_FALSE(s.PollCancel());
}

// A clock the test moves by hand, counting its reads.
std::int64_t g_now = 0;
int g_reads = 0;
std::int64_t FakeClock() {
  ++g_reads;
  return g_now;
}

// Reports a phase after another, each phase a number of reports a given
// time apart: the events are taken in at most every 20 ms, at the first
// report 20 ms after the last take, and the clock is not read at every
// report when they come by the thousand.
TEST(EventRation, TheEventsAreTakenEveryTwentyMillisecondsWhateverTheReports) {
  constexpr std::int64_t kMs = 1'000'000;
  struct Phase {
    int reports;
    std::int64_t apart;  // ns
  };
  struct Case {
    const char* what;
    std::vector<Phase> phases;
    int takes;              // expected, give or take one
    std::int64_t longest;   // the longest time without a take, at most
    int mostReads;          // clock reads, at most (the takes read it too)
  };
  const Case cases[] = {
      {"a pixel every 50 ns for a second", {{20'000'000, 50}}, 50, 21 * kMs, 20'000'000 / 8},
      {"an element every 5 ms", {{200, 5 * kMs}}, 50, 20 * kMs, 200 + 50},
      {"an element every 100 ms", {{10, 100 * kMs}}, 10, 100 * kMs, 10 + 10},
      // The rows are read as pixels until the clock is looked at: after at
      // most 16 of them.
      {"pixels, then slow rows", {{1'000'000, 50}, {20, 10 * kMs}}, 2 + 1 + 2, (20 + 16 * 10) * kMs,
       1'000'000 / 8 + 20},
      {"slow rows, then pixels", {{10, 10 * kMs}, {1'000'000, 50}}, 5 + 2, 21 * kMs, 10 + 1'000'000 / 8},
  };
  for (const Case& c : cases) {
    g_now = 0;
    g_reads = 0;
    EventRation ration(FakeClock);
    ration.Taken();  // the window came
    g_reads = 0;
    int takes = 0;
    std::int64_t lastTake = 0, longest = 0;
    for (const Phase& p : c.phases)
      for (int i = 0; i < p.reports; ++i) {
        g_now += p.apart;
        if (ration.Due()) {
          ++takes;
          EXPECT_GE(g_now - lastTake, EventRation::kBetweenTakes) << c.what;
          longest = std::max(longest, g_now - lastTake);
          lastTake = g_now;
          ration.Taken();
        }
      }
    EXPECT_NEAR(takes, c.takes, 1) << c.what;
    EXPECT_LE(longest, c.longest) << c.what;
    EXPECT_LE(g_reads, c.mostReads) << c.what;
  }
}

}  // namespace progress_state_test
