// The installed-font list: a start-up listing from a fresh fontconfig read,
// the styles of every face, and matching a stored description.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "fonts/installed_fonts.h"

namespace {

void BM_ListInstalledFontsFromFontconfig(benchmark::State& state) {
  for (auto _ : state) {
    fonts::SystemFontSource().Reload();
    fonts::InstalledFonts list;
    benchmark::DoNotOptimize(list.EnumInstalledFonts(0));
  }
}
BENCHMARK(BM_ListInstalledFontsFromFontconfig)->Unit(benchmark::kMillisecond);

void BM_StylesOfEveryFace(benchmark::State& state) {
  fonts::InstalledFonts list;
  list.EnumInstalledFonts(0);
  std::vector<ENUMLOGFONTEXA> styles;
  for (auto _ : state) {
    list.ForgetStyles();
    for (const ENUMLOGFONTEXA& e : list.List()) list.EnumFontFaces(fonts::FaceOf(e), styles);
    benchmark::DoNotOptimize(styles.data());
  }
}
BENCHMARK(BM_StylesOfEveryFace)->Unit(benchmark::kMillisecond);

void BM_MatchAMissingFont(benchmark::State& state) {
  fonts::InstalledFonts list;
  list.EnumInstalledFonts(0);
  LOGFONTA wanted{};
  wanted.lfWeight = 400;
  wanted.lfPitchAndFamily = 2;
  std::snprintf(wanted.lfFaceName, sizeof wanted.lfFaceName, "No Such Face");
  ENUMLOGFONTEXA out{};
  for (auto _ : state) benchmark::DoNotOptimize(list.MatchInstalledFont(wanted, &out));
}
BENCHMARK(BM_MatchAMissingFont)->Unit(benchmark::kMicrosecond);

}  // namespace
