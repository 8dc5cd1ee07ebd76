// The logo library window opened from the main window: the group list, the
// pages and the zoom, the mouse and the keys, the insertion into the drawing
// and what the command puts back after the window.
#include <gtest/gtest.h>

#include "logo_window_fixture.h"

namespace pavrino::app::testing {
namespace {

TEST(LogoWindow, FileMenuOpensTheGroupsSortedByLabelWithoutCase) {
  LogoWindowFixture w("logo_sorted");
  w.MakeThreeGroups();
  std::vector<std::string> labels;
  w.OpenLogoWindow([&](CDlgNewLogo& d) { labels = LogoWindowFixture::Labels(d); });
  EXPECT_EQ(labels, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
}

}  // namespace
}  // namespace pavrino::app::testing
