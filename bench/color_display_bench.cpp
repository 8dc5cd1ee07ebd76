// The cost of showing a full-screen picture through a monitor profile: one
// 1920 x 1080 frame converted from sRGB, for a drawing-like frame (mostly
// white with a few flat colours) and for a photograph-like one (every pixel
// different).

#include <benchmark/benchmark.h>

#include <lcms2.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "color/color_match.h"
#include "color/tests/gamma_profile.h"

namespace {

std::string Profile() {
  static const std::string path = pavrino::testing::WriteGammaProfile(
      std::filesystem::temp_directory_path() / "pavrino_bench_monitor.icc", 1.8);
  return path;
}

constexpr int kWidth = 1920, kHeight = 1080;

std::vector<std::uint8_t> Frame(bool photo) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(kWidth) * kHeight * 4, 255);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kWidth + x) * 4];
      if (photo) {
        p[0] = static_cast<std::uint8_t>(x * 7 + y);
        p[1] = static_cast<std::uint8_t>(x ^ y);
        p[2] = static_cast<std::uint8_t>(y * 3 - x);
      } else if ((x / 200 + y / 150) % 5 == 0) {
        p[0] = 40;
        p[1] = 90;
        p[2] = 200;
      }
    }
  return px;
}

void ConvertFrame(benchmark::State& state) {
  const MonitorColorMatch* match = PreviewColorMatch(Profile());
  if (!match) {
    state.SkipWithError("profile");
    return;
  }
  const std::vector<std::uint8_t> source = Frame(state.range(0) != 0);
  std::vector<std::uint8_t> px = source;
  for (auto _ : state) {
    state.PauseTiming();
    px = source;
    state.ResumeTiming();
    match->Apply(px.data(), static_cast<std::size_t>(kWidth) * kHeight);
    benchmark::DoNotOptimize(px.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(ConvertFrame)->Arg(0)->Arg(1)->ArgName("photo")->Unit(benchmark::kMillisecond);

}  // namespace
