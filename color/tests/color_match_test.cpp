// Preview colour matching through a monitor profile.

#include <gtest/gtest.h>

#include <lcms2.h>

#include <filesystem>

#include "color/color_match.h"

namespace {

// A display profile with sRGB primaries and a linear (gamma 1) response.
std::string LinearProfile()
{
    const std::string path = (std::filesystem::path(PAVRINO_TEST_OUTPUT) / "linear.icc").string();
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {linear, linear, linear};
    cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsSaveProfileToFile(p, path.c_str());
    cmsCloseProfile(p);
    cmsFreeToneCurve(linear);
    return path;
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
