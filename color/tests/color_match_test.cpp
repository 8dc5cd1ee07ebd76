// Preview colour matching through a monitor profile.

#include <gtest/gtest.h>

#include <lcms2.h>

#include <filesystem>
#include <vector>

#include "color/color_match.h"
#include "color/tests/gamma_profile.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace color_match_test {

namespace {

// A display profile with sRGB primaries and a linear (gamma 1) response.
std::string LinearProfile()
{
    return pavrino::testing::WriteGammaProfile(std::filesystem::path(PAVRINO_TEST_OUTPUT) / "linear.icc", 1.0);
}

TEST(ColorMatch, MonitorProfileChangesTheShownColours)
{
    MonitorColorMatch match;
    ASSERT_TRUE(match.Load(LinearProfile()));
    std::uint8_t px[8] = {128, 128, 128, 255, 0, 0, 255, 7};
    match.Apply(px, 2);
    // sRGB 128 is 21.6 % light: a linear display needs about 55.
    EXPECT_NEAR(px[0], 55, 2);
    EXPECT_NEAR(px[2], 55, 2);
    EXPECT_EQ(px[3], 255);
    EXPECT_EQ(px[6], 255) << "pure red stays red";
    EXPECT_EQ(px[7], 7) << "alpha untouched";
}

TEST(ColorMatch, RunsOfOneColourComeOutAsEachPixelDoesAlone)
{
    MonitorColorMatch match;
    ASSERT_TRUE(match.Load(LinearProfile()));
    // Long runs, runs broken by the fourth byte only, single pixels, and a
    // buffer longer than one conversion chunk.
    std::vector<std::uint8_t> px;
    for (int i = 0; i < 40000; ++i) {
        const int run = i / 97;
        const bool single = run % 5 == 4;
        px.push_back(static_cast<std::uint8_t>(single ? i * 31 : run * 13));
        px.push_back(static_cast<std::uint8_t>(single ? i * 7 : 200 - run));
        px.push_back(static_cast<std::uint8_t>(single ? i : run * 3));
        px.push_back(static_cast<std::uint8_t>(i % 3));
    }
    std::vector<std::uint8_t> alone = px;
    for (std::size_t i = 0; i < alone.size(); i += 4) match.Apply(&alone[i], 1);
    std::vector<std::uint8_t> together = px;
    match.Apply(together.data(), together.size() / 4);
    EXPECT_EQ(together, alone);
    for (std::size_t i = 3; i < px.size(); i += 4) ASSERT_EQ(together[i], px[i]) << i;
    EXPECT_NE(together, px);
}

TEST(ColorMatch, WithoutAProfileNothingChanges)
{
    EXPECT_EQ(PreviewColorMatch(""), nullptr);
    EXPECT_EQ(PreviewColorMatch("/no/such/profile.icc"), nullptr);
    MonitorColorMatch none;
    EXPECT_FALSE(none.Load("/no/such/profile.icc"));
    std::uint8_t px[4] = {1, 2, 3, 4};
    none.Apply(px, 1);
    EXPECT_EQ(px[0], 1);
    EXPECT_NE(PreviewColorMatch(LinearProfile()), nullptr);
}

}  // namespace

}  // namespace color_match_test
