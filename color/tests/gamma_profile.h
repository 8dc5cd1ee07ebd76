// Test display profiles: sRGB primaries, D65 white and one power response
// for the three channels, written as ICC files by LittleCMS.
#pragma once

#include <lcms2.h>

#include <filesystem>
#include <string>

namespace pavrino::testing {

// Writes the profile to `file` (its folder must exist) and returns the path.
inline std::string WriteGammaProfile(const std::filesystem::path& file, double gamma) {
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 6504);
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsSaveProfileToFile(p, file.string().c_str());
  cmsCloseProfile(p);
  cmsFreeToneCurve(curve);
  return file.string();
}

}  // namespace pavrino::testing
