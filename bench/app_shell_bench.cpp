// Start-up time of the program to a shown main window (offscreen), and the
// parts that make it up.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>

#include "app/application.h"
#include "app/main_frame.h"
#include "app/profile_port.h"
#include "app/rulers.h"
#include "app/units.h"
#include "platform/paths.h"
#include "platform/profile.h"

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "app_shell_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto dir = std::filesystem::temp_directory_path() / "pavrino-bench";
    std::filesystem::create_directories(dir / "data");
    std::filesystem::create_directories(dir / "cfg");
    SetUserDataDir(dir / "data");
    SetProfileFolder(dir / "cfg");
    return new QApplication(argc, argv);
  }();
  return *app;
}

void BM_StartupToShownMainWindow(benchmark::State& state) {
  App();
  for (auto _ : state) {
    pavrino::app::COstravineApp app;
    pavrino::app::StartOptions o;
    o.newDocument = false;
    o.showTips = false;
    if (!app.InitInstance(o)) state.SkipWithError("start-up failed");
    QApplication::processEvents();
    benchmark::DoNotOptimize(app.MainFrame()->isVisible());
    state.PauseTiming();
    app.MainFrame()->close();
    app.ExitInstance();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartupToShownMainWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_MainFrameCreate(benchmark::State& state) {
  App();
  pavrino::app::MemoryProfile profile;
  pavrino::app::SetProgramProfile(&profile);
  for (auto _ : state) {
    pavrino::app::CMainFrame frame;
    benchmark::DoNotOptimize(frame.Create());
  }
  pavrino::app::SetProgramProfile(nullptr);
}
BENCHMARK(BM_MainFrameCreate)->Unit(benchmark::kMillisecond);

void BM_RulerLayout(benchmark::State& state) {
  pavrino::app::ViewMapping m;
  m.scaleX = m.scaleY = 7.3;
  m.clientWidth = 1920;
  m.clientHeight = 1080;
  for (auto _ : state) {
    auto h = pavrino::app::LayoutHorizontalRuler(m, pavrino::app::kUnitMm, pavrino::app::kUnitsPerInch);
    auto v = pavrino::app::LayoutVerticalRuler(m, pavrino::app::kUnitMm, pavrino::app::kUnitsPerInch);
    benchmark::DoNotOptimize(h.ticks.size() + v.ticks.size());
  }
}
BENCHMARK(BM_RulerLayout);

}  // namespace
