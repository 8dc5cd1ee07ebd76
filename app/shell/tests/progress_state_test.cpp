#include <gtest/gtest.h>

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

}  // namespace progress_state_test
