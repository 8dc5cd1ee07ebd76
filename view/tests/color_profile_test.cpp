// How the view prepares its window and colour previews for colour
// management, and the pixels converted through a monitor profile.

#include <gtest/gtest.h>

#include <lcms2.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "document/doc.h"
#include "view/color_profile.h"
#include "view/view.h"
#include "color/tests/gamma_profile.h"

namespace {

namespace fs = std::filesystem;

// A display profile with sRGB primaries and the given response (gamma).
std::string GammaProfile(const std::string& name, double gamma) {
  fs::create_directories(PAVRINO_TEST_OUTPUT);
  return pavrino::testing::WriteGammaProfile(fs::path(PAVRINO_TEST_OUTPUT) / name, gamma);
}

struct SwitchScope {
  bool kept = ColorProfileSwitch();
  ~SwitchScope() { SetColorProfileSwitch(kept); }
};

TEST(ColorProfile, TheWindowAndThePreviewsFollowTheSwitchAndTheDocumentFlags) {
  SwitchScope scope;
  struct Case {
    bool switchOn;
    unsigned flags;
    bool screen;   // the view's window
    bool preview;  // a colour preview
  };
  // Flags exactly 1: nothing is prepared; 1 with more bits reaches the
  // preparation, which switches matching off; 0 or 2 switch it on.
  const Case cases[] = {
      {false, 0, false, true}, {false, 1, false, false}, {false, 2, false, true}, {false, 3, false, false},
      {true, 0, true, true},   {true, 1, false, false},  {true, 2, true, true},   {true, 3, false, false},
  };
  for (const Case& c : cases) {
    SDoc doc;
    SView view(&doc);
    SetColorProfileSwitch(c.switchOn);
    doc.m_colorMatch.flags = c.flags;
    doc.m_colorMatch.monitorProfile = "/screen.icc";
    doc.m_colorMatch.renderIntent = 2;
    const DeviceColorMatch screen = ScreenColorMatch(view);
    const DeviceColorMatch preview = PreviewColorMatchOf(view);
    EXPECT_EQ(screen.on, c.screen) << c.switchOn << " " << c.flags;
    EXPECT_EQ(preview.on, c.preview) << c.switchOn << " " << c.flags;
    if (preview.on) {
      EXPECT_EQ(preview.monitorProfile, "/screen.icc");
      EXPECT_EQ(preview.renderIntent, 2u);
    }
  }
}

TEST(ColorProfile, ThePreparationSwitchesADeviceOffOnlyWhenAskedAndLeavesItAloneWhileTheSwitchIsOff) {
  SwitchScope scope;
  SDoc doc;
  SView view(&doc);
  doc.m_colorMatch.flags = ColorMatchSetup::kDisabled;
  DeviceColorMatch device{true, "/before.icc", 0};
  // Switch off: the view's preparation returns at once.
  SetColorProfileSwitch(false);
  ApplyColorProfile(view, device);
  EXPECT_TRUE(device.on);
  // A preview is prepared whatever the switch: the "disabled" bit turns
  // matching off on it.
  MatchPreviewColors(view, device);
  EXPECT_FALSE(device.on);
  // Switch on, flags 0 with an empty name: on, with nothing to match with.
  SetColorProfileSwitch(true);
  doc.m_colorMatch.flags = 0;
  ApplyColorProfile(view, device);
  EXPECT_TRUE(device.on);
  EXPECT_EQ(device.monitorProfile, "");
  std::uint8_t px[4] = {128, 64, 200, 7};
  EXPECT_FALSE(MatchDevicePixels(device, px, 1, 1, 4));
  EXPECT_EQ(std::vector<int>(px, px + 4), (std::vector<int>{128, 64, 200, 7}));
  // No document: nothing.
  SView lone(nullptr);
  DeviceColorMatch untouched;
  ApplyColorProfile(lone, untouched);
  EXPECT_FALSE(untouched.on);
  EXPECT_FALSE(ScreenColorMatch(lone).on);
}

TEST(ColorProfile, PixelsGoThroughTheMonitorProfileAndAnUnusableOneLeavesThem) {
  const std::string linear = GammaProfile("view_linear.icc", 1.0);
  const std::string garbage = (fs::path(PAVRINO_TEST_OUTPUT) / "view_garbage.icc").string();
  std::ofstream(garbage, std::ios::binary) << "garbage";
  // Two rows of three pixels in a buffer four pixels wide.
  auto sample = [] {
    std::vector<std::uint8_t> px(2 * 16, 99);
    const std::uint8_t row[12] = {128, 128, 128, 1, 255, 255, 255, 2, 0, 0, 0, 3};
    std::copy(row, row + 12, px.begin());
    std::copy(row, row + 12, px.begin() + 16);
    return px;
  };
  struct Case {
    std::string profile;
    bool converted;
  };
  for (const Case& c : {Case{linear, true}, Case{garbage, false}, Case{"/no/such/profile.icc", false}}) {
    std::vector<std::uint8_t> px = sample();
    const DeviceColorMatch device{true, c.profile, 0};
    EXPECT_EQ(MatchDevicePixels(device, px.data(), 3, 2, 16), c.converted) << c.profile;
    for (int row = 0; row < 2; ++row) {
      const std::uint8_t* p = px.data() + row * 16;
      if (c.converted) {
        // Mid grey is shown darker (linear response), white and black stay,
        // the fourth byte is untouched.
        EXPECT_LT(p[0], 80) << row;
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[3], 1);
        EXPECT_GE(p[4], 254);
        EXPECT_LE(p[8], 1);
        EXPECT_EQ(p[11], 3);
      } else {
        const std::vector<std::uint8_t> original = sample();
        EXPECT_EQ(std::vector<std::uint8_t>(p, p + 12), std::vector<std::uint8_t>(original.begin(), original.begin() + 12));
      }
      // The padding past the row's pixels is never written.
      EXPECT_EQ(std::vector<std::uint8_t>(p + 12, p + 16), std::vector<std::uint8_t>(4, 99));
    }
  }
  // Off: nothing.
  std::vector<std::uint8_t> px = sample();
  EXPECT_FALSE(MatchDevicePixels(DeviceColorMatch{false, linear, 0}, px.data(), 3, 2, 16));
  EXPECT_EQ(px, sample());
}

TEST(ColorProfile, AProfileRewrittenInPlaceIsReadAgain) {
  const std::string path = GammaProfile("view_rewritten.icc", 1.0);
  std::uint8_t px[4] = {128, 128, 128, 0};
  ASSERT_TRUE(MatchDevicePixels(DeviceColorMatch{true, path, 0}, px, 1, 1, 4));
  const int first = px[0];
  // Same name, sRGB-like response now: mid grey stays near where it was.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  GammaProfile("view_rewritten.icc", 2.2);
  std::uint8_t again[4] = {128, 128, 128, 0};
  ASSERT_TRUE(MatchDevicePixels(DeviceColorMatch{true, path, 0}, again, 1, 1, 4));
  EXPECT_LT(first, 80);
  EXPECT_GT(again[0], 110);
}

}  // namespace
