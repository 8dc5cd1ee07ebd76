// Start-up time of the program to a shown main window (offscreen), and the
// parts that make it up.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <fcntl.h>

#include <cstdlib>
#include <filesystem>

#include "app/shell/application.h"
#include "app/shell/main_frame.h"
#include "app/shell/profile_port.h"
#include "app/shell/rulers.h"
#include "app/shell/units.h"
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

}  // namespace

// ---------------------------------------------------------------------------
// The whole process as a user starts it: the program started offscreen until
// its window has been painted the first time (PAVRINO_CLOSE_AFTER_PAINT),
// and, in the same run, a bare Qt main window of the same size doing the
// same. Each is started `kRuns` times, one after the other; medians in ms.
// PAVRINO_BENCH_BEFORE_PROGRAM names another build of the program measured
// in the same run (a figure before a change).

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kRuns = 15;

// Wall time of one run of the program, in ms (-1 when it failed).
double RunOnce(const std::string& program, const std::filesystem::path& home) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.rfind("HOME=", 0) == 0 || v.rfind("XDG_", 0) == 0 || v.rfind("QT_QPA_PLATFORM=", 0) == 0) continue;
    env.push_back(v);
  }
  env.push_back("HOME=" + home.string());
  env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
  env.push_back("XDG_DATA_HOME=" + (home / "data").string());
  env.push_back("XDG_CACHE_HOME=" + (home / "cache").string());
  env.push_back("XDG_RUNTIME_DIR=" + home.string());
  env.push_back("QT_QPA_PLATFORM=offscreen");
  env.push_back("PAVRINO_CLOSE_AFTER_PAINT=1");
  std::vector<char*> envp;
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string path = program;
  char* argv[] = {path.data(), nullptr};
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, path.c_str(), &quiet, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&quiet);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const auto t1 = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

void BM_ProcessStartToPaintedWindow(benchmark::State& state) {
  const auto home = std::filesystem::temp_directory_path() / "pavrino-bench-start";
  std::filesystem::create_directories(home);
  std::vector<std::pair<std::string, std::string>> programs = {{"ms", PAVRINO_PROGRAM_FILE},
                                                               {"bare_qt_ms", PAVRINO_BARE_PEER_FILE}};
  if (const char* before = std::getenv("PAVRINO_BENCH_BEFORE_PROGRAM")) programs.push_back({"before_ms", before});
  // A first run of each leaves the settings and the data folder made.
  for (const auto& p : programs) RunOnce(p.second, home);
  std::vector<std::vector<double>> times(programs.size());
  for (auto _ : state) {
    for (int i = 0; i < kRuns; ++i)
      for (size_t k = 0; k < programs.size(); ++k) {
        const double ms = RunOnce(programs[k].second, home);
        if (ms < 0) {
          state.SkipWithError(("could not run " + programs[k].second).c_str());
          return;
        }
        times[k].push_back(ms);
      }
  }
  for (size_t k = 0; k < programs.size(); ++k) state.counters[programs[k].first] = Median(times[k]);
  state.counters["ratio_to_bare_qt"] = Median(times[0]) / Median(times[1]);
}
BENCHMARK(BM_ProcessStartToPaintedWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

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

// ---------------------------------------------------------------------------
// Cut, Copy, Paste and Undo of a large drawing through the view's commands:
// 20,000 paths of 50 nodes each (1,000,000 nodes), copied to the system
// clipboard and pasted back into the same drawing.

#include <QClipboard>

#include "app/edit/program_clipboard.h"
#include "app/shell/view_commands.h"
#include "document/doc.h"
#include "path/path.h"
#include "tools/tool.h"
#include "view/view_widget.h"

namespace {

constexpr int kPaths = 20000;
constexpr int kNodesPerPath = 50;

// A closed wavy outline: a move, 24 lines and 25 cubic curves.
EPath* WavyPath(int x, int y) {
  std::vector<int> kinds = {kNodeMove};
  std::vector<CPoint> points = {CPoint(x, y)};
  int cx = x;
  for (int i = 0; i < 24; ++i) {
    cx += 100;
    kinds.push_back(kNodeLine);
    points.push_back(CPoint(cx, y + (i % 2) * 50));
  }
  for (int i = 0; i < 25; ++i) {
    kinds.push_back(kNodeBezier);
    points.push_back(CPoint(cx - 30, y + 400));
    points.push_back(CPoint(cx - 70, y + 400));
    cx -= 96;
    points.push_back(CPoint(cx, i == 24 ? y : y + 300));
  }
  points.back() = CPoint(x, y);
  auto* p = new EPath();
  p->SetGeometry(kinds, points);
  p->RecalcBounds(1);
  return p;
}

struct BigDrawing {
  BigDrawing() {
    App();
    GetViewSettings().undoDepth = 40;
    g_undoLimit = 40;
    for (int i = 0; i < kPaths; ++i) {
      EPath* p = WavyPath((i % 200) * 3000, (i / 200) * 1000);
      p->Select(TRUE);
      doc.AddElement(p, false);
    }
    doc.RebuildSelectionKindMask(doc.m_elements);
    widget = std::make_unique<SViewWidget>(&doc, nullptr, false);
    widget->resize(1000, 700);
    if (std::getenv("PAVRINO_BENCH_SHOW_VIEW")) widget->show();  // with the repaints of the view
    widget->View().OnZoomAll();
    commands = std::make_unique<pavrino::app::ViewCommands>(widget.get());
    SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
  }
  SDoc doc;
  std::unique_ptr<SViewWidget> widget;
  std::unique_ptr<pavrino::app::ViewCommands> commands;
};

BigDrawing& Big() {
  static BigDrawing* big = new BigDrawing;
  return *big;
}

int LiveCount(const SDoc& doc) {
  int n = 0;
  for (SElem* e : doc.m_elements) n += e->m_erased ? 0 : 1;
  return n;
}

void BM_CopyOfTwentyThousandPaths(benchmark::State& state) {
  BigDrawing& big = Big();
  for (auto _ : state) {
    big.commands->Copy();
    benchmark::DoNotOptimize(pavrino::app::ProgramClipboard::Get().OffersRecord());
  }
  const auto record = pavrino::app::ProgramClipboard::Get().Record();
  state.counters["bytes"] = record ? static_cast<double>(record->size()) : 0;
}
BENCHMARK(BM_CopyOfTwentyThousandPaths)->Unit(benchmark::kMillisecond)->Iterations(3);

// A command as the user gives it: the command, then the repaint that
// follows once its event is over (when the view is shown).
template <class Command>
void RunCommand(Command command) {
  command();
  QCoreApplication::processEvents();
}

// Paste, then its Undo and Redo, each measured on its own; the drawing goes
// back to its 20,000 paths after each round.
void BM_PasteOfTwentyThousandPaths(benchmark::State& state) {
  BigDrawing& big = Big();
  big.commands->Copy();
  QCoreApplication::processEvents();
  for (auto _ : state) {
    const int repaints = big.widget->RepaintCount();
    RunCommand([&] { big.commands->Paste(); });
    state.PauseTiming();
    if (LiveCount(big.doc) != 2 * kPaths) {
      state.SkipWithError("paste incomplete");
      break;
    }
    state.counters["repaints"] = big.widget->RepaintCount() - repaints;
    big.doc.RevertLastStep(&big.widget->View());
    big.doc.CleanMemory();
    big.doc.SelectAll();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PasteOfTwentyThousandPaths)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UndoAndRedoOfThatPaste(benchmark::State& state) {
  BigDrawing& big = Big();
  big.commands->Copy();
  big.commands->Paste();
  const bool undo = state.range(0) == 0;
  QCoreApplication::processEvents();
  for (auto _ : state) {
    if (!undo) {
      state.PauseTiming();
      RunCommand([&] { big.commands->Execute(pavrino::app::cmd::kEditUndo); });
      state.ResumeTiming();
    }
    const int repaints = big.widget->RepaintCount();
    RunCommand([&] {
      big.commands->Execute(undo ? pavrino::app::cmd::kEditUndo : pavrino::app::cmd::kEditRedo);
    });
    state.PauseTiming();
    state.counters["repaints"] = big.widget->RepaintCount() - repaints;
    if (LiveCount(big.doc) != (undo ? kPaths : 2 * kPaths)) {
      state.SkipWithError("wrong count");
      break;
    }
    if (undo) RunCommand([&] { big.commands->Execute(pavrino::app::cmd::kEditRedo); });
    state.ResumeTiming();
  }
  state.SetLabel(undo ? "undo" : "redo");
  big.doc.RevertLastStep(&big.widget->View());
  big.doc.CleanMemory();
  big.doc.SelectAll();
}
BENCHMARK(BM_UndoAndRedoOfThatPaste)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

namespace {

// For comparison with the figures above: one repaint of the view showing the
// 20,000 paths (only with PAVRINO_BENCH_SHOW_VIEW, when the view is shown).
void BM_RepaintOfTheTwentyThousandPaths(benchmark::State& state) {
  BigDrawing& big = Big();
  if (!big.widget->isVisible()) {
    state.SkipWithError("set PAVRINO_BENCH_SHOW_VIEW=1");
    return;
  }
  for (auto _ : state) big.widget->RedrawAll();
}
BENCHMARK(BM_RepaintOfTheTwentyThousandPaths)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// ---------------------------------------------------------------------------
// The fonts at start and quit, and the font chooser opened on the installed
// fonts (its lists filled and its preview painted).

#include <QListWidget>

#include "app/text/font_chooser.h"
#include "fonts/installed_fonts.h"

namespace {

void BM_StartAndQuitWithTheFontList(benchmark::State& state) {
  App();
  for (auto _ : state) {
    fonts::SystemFontSource().Reload();  // as a fresh start reads fontconfig
    pavrino::app::COstravineApp app;
    pavrino::app::StartOptions o;
    o.newDocument = false;
    o.showTips = false;
    if (!app.InitInstance(o)) state.SkipWithError("start-up failed");
    QApplication::processEvents();
    app.MainFrame()->close();
    app.ExitInstance();
  }
}
BENCHMARK(BM_StartAndQuitWithTheFontList)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FontChooserOpens(benchmark::State& state) {
  App();
  pavrino::app::COstravineApp app;
  pavrino::app::StartOptions o;
  o.newDocument = false;
  o.showTips = false;
  if (!app.InitInstance(o)) state.SkipWithError("start-up failed");
  for (auto _ : state) {
    pavrino::app::CDlgPolice dlg(app.MainFrame());
    dlg.SetInitialFont(1.0, 1, "Pavrino", "DejaVu Sans", "", pavrino::app::kUnitInch);
    dlg.OnInitDialog();
    dlg.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(dlg.FaceList()->count());
    dlg.hide();
  }
  app.MainFrame()->close();
  app.ExitInstance();
}
BENCHMARK(BM_FontChooserOpens)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

// ---------------------------------------------------------------------------
// Typing: one character typed at the end of a 2,000-character text with the
// text tool in a 1920 x 1080 drawing window, from the key event (converted,
// handed to the tool's OnChar) to the damaged area repainted on the window.

#include <QKeyEvent>
#include <QMouseEvent>

#include "app/text/text_commands.h"
#include "text/text_line.h"

namespace {

struct TypingWindow {
  TypingWindow() {
    App();
    pavrino::app::InstallTextServices();
    widget = std::make_unique<SViewWidget>(&doc, nullptr, false);
    widget->resize(1920, 1080);
    widget->show();
    QApplication::processEvents();
    SetCurrentTool(&widget->View(), nullptr, kToolTex, TRUE);
    const QPoint at(200, 150);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget.get(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget.get(), &release);
    // 25 lines of 80 characters.
    const char* words = "Lettrage vinyle pour vitrines et camions ";
    for (int i = 0; i < 2000; ++i) {
      if (i % 80 == 79)
        Key(Qt::Key_Return, "\r");
      else
        Key(Qt::Key_A, QString(QChar(words[i % 41])));
    }
    QApplication::processEvents();
  }
  void Key(int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget.get(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget.get(), &release);
  }
  int Characters() const {
    for (SElem* e : doc.m_elements)
      if (!e->m_erased && e->GetTextLine()) return e->GetTextLine()->GetCount();
    return 0;
  }
  SDoc doc;
  std::unique_ptr<SViewWidget> widget;
};

void BM_TypeOneCharacterAfter2000(benchmark::State& state) {
  TypingWindow w;
  const int before = w.Characters();
  if (before < 2000) {
    state.SkipWithError("the text was not typed");
    return;
  }
  for (auto _ : state) {
    w.Key(Qt::Key_E, QString(QChar(0xE9)));  // é, through the Windows-1252 conversion
    QApplication::processEvents();
    state.PauseTiming();
    w.Key(Qt::Key_Backspace, QString());
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["characters"] = before;
  SetCurrentTool(&w.widget->View(), nullptr, kToolSel, TRUE);
}
BENCHMARK(BM_TypeOneCharacterAfter2000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
