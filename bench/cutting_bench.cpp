// Throughput of the cut engine: the command stream of 20,000 paths with
// 1,000,000 nodes in all (lines, cubic Beziers and arcs, flattened) written
// to a cut file.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "cutting/engine/cut_env.h"
#include "cutting/engine/ndecoupe.h"
#include "platform/profile.h"

namespace {

using cutting::CutPath;

// Writes the plotter table afresh on each call. The stream closes as the function returns, so the
// file is complete before a job can read it.
std::filesystem::path PrepareFolder() {
  const auto folder = std::filesystem::temp_directory_path() / "pavrino-cutting-bench";
  std::filesystem::create_directories(folder / "cutting");
  std::ofstream f(folder / "cutting" / "plotters.cfg");
  f << "[HP-GL Plotter]\n1=HP-GL Plotter\n5=YES\n10=40\n11=40\n16=HPGL\n24=2000\n"
       "40=PU%x,%y;\n41=PD%x,%y;\n42=PU;\n43=IN;PA;\n";
  return folder;
}

// One path of 50 nodes: a move, then lines, cubics and arcs in turn.
std::vector<CutPath> MakePaths(int count, int nodesPerPath) {
  std::vector<CutPath> paths;
  paths.reserve(static_cast<size_t>(count));
  for (int p = 0; p < count; ++p) {
    // Lays the paths out 200 to a row, 12000 units apart: p = 201 starts at (12000, 12000). With
    // 50 nodes a path advances 17 * 300 + 16 * 200 + 16 * 150 = 10700 units, so it ends before its
    // right-hand neighbour begins.
    const int ox = (p % 200) * 12000, oy = (p / 200) * 12000;
    std::vector<int> kinds{CutPath::kMove};
    std::vector<CPoint> pts{{ox, oy}};
    int x = ox, y = oy;
    for (int n = 1; n < nodesPerPath; ++n) {
      switch (n % 3) {
        case 0:
          kinds.push_back(CutPath::kLine);
          x += 150;
          // n is a multiple of 3 here, alternately odd and even: n = 3 steps up 90, n = 6 back
          // down, so y never drifts.
          y += (n % 2 ? 90 : -90);
          pts.push_back({x, y});
          break;
        case 1:
          kinds.push_back(CutPath::kCubic);
          pts.push_back({x + 60, y + 400});
          pts.push_back({x + 240, y + 400});
          x += 300;
          pts.push_back({x, y});
          break;
        default: {
          kinds.push_back(CutPath::kArc);
          pts.push_back({x + 100, y});
          // This entry holds 0 or 1, not a position: n = 2 gives 0, n = 5 gives 1.
          pts.push_back({n % 2, 0});
          x += 200;
          pts.push_back({x, y});
          break;
        }
      }
    }
    paths.push_back(CutPath::FromArrays(std::move(kinds), std::move(pts), false));
  }
  return paths;
}

void BM_StreamToFile(benchmark::State& state) {
  const auto folder = PrepareFolder();
  cutting::CutEnvironment& env = cutting::CutEnv();
  env.programFolder = folder.string();
  // The job reads the program profile: keep it away from the user's.
  SetProfileFolder(folder / "profile");
  // Built once, before the loop, so that making the paths is not timed.
  const auto paths = MakePaths(20000, 50);
  const auto out = folder / "bench.cut";
  size_t bytes = 0;
  for (auto _ : state) {
    cutting::CCutInfo settings;
    settings.m_option = -1;
    settings.m_panel = -1;
    cutting::NDecoupe job(&settings, 10000, 1, 1, 0, 0);
    if (!job.BeginFileJob(out.string(), &settings, 10000)) {
      state.SkipWithError("the cut file could not be created");
      return;
    }
    for (const CutPath& source : paths) {
      // The job takes a non-const pointer, so it gets a copy and each pass starts from the same
      // paths; the copying is timed too.
      CutPath p = source;
      job.CutPath(&p);
    }
    job.EndJob(&settings, true);
    bytes = std::filesystem::file_size(out);
  }
  // Counts the last pass's file size for every pass, as all write the same paths.
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  state.counters["stream_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_StreamToFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
