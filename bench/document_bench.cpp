// Saving and opening a large native document: 20,000 paths holding
// 1,000,000 nodes in all (lines and cubic curves), 34 MB on disk.
//
// A user meets the first opening in a process: BM_OpenMillionNodeDrawing also
// opens the file in fresh copies of this program and reports their median
// ("first_ms") beside the warm mean. BM_ProgramShowsMillionNodeDrawing starts
// the program itself (offscreen) on the file and times it until its window is
// shown with the drawing painted, beside the same start without a file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/doc.h"
#include "path/path.h"
#include "platform/large_pages.h"

extern char** environ;

namespace {

constexpr int kPaths = 20000;
constexpr int kNodesPerPath = 50;

void FillLargeDocument(SDoc& doc) {
  for (int i = 0; i < kPaths; ++i) {
    auto* p = new EPath();
    std::vector<int> kinds;
    std::vector<CPoint> points;
    const int x0 = (i % 200) * 5000, y0 = (i / 200) * 5000;
    kinds.push_back(0);
    points.emplace_back(x0, y0);
    for (int n = 1; n < kNodesPerPath; ++n) {
      const int x = x0 + n * 80, y = y0 + (n % 2) * 900;
      if (n % 3 == 0) {
        kinds.push_back(2);
        points.emplace_back(x - 50, y + 300);
        points.emplace_back(x - 20, y - 300);
      } else {
        kinds.push_back(1);
      }
      points.emplace_back(x, y);
    }
    p->SetGeometry(kinds, points);
    p->RecalcBounds(1);
    doc.AppendElement(p);
  }
}

std::filesystem::path BenchFile() {
  return std::filesystem::temp_directory_path() / "pavrino_document_bench.ovn";
}

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

void BM_SaveDocument(benchmark::State& state) {
  SDoc doc;
  FillLargeDocument(doc);
  const CString path(BenchFile().string());
  for (auto _ : state) {
    if (!doc.OnSaveDocument(path)) state.SkipWithError("save failed");
  }
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(BenchFile())) / 1e6;
  state.counters["peak_RSS_MB"] = PeakMegabytes();
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenDocument(benchmark::State& state) {
  {
    SDoc doc;
    FillLargeDocument(doc);
    doc.OnSaveDocument(CString(BenchFile().string()));
  }
  std::size_t elements = 0;
  for (auto _ : state) {
    SDoc doc;
    if (!doc.OnOpenDocument(CString(BenchFile().string()))) state.SkipWithError("open failed");
    elements = doc.m_elements.size();
  }
  state.counters["elements"] = static_cast<double>(elements);
  state.counters["peak_RSS_MB"] = PeakMegabytes();
  std::filesystem::remove(BenchFile());
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

// The 1M-node drawing, written once per run.
std::filesystem::path MillionNodeDrawing() {
  static const std::filesystem::path file = [] {
    const auto f = std::filesystem::temp_directory_path() / "pavrino_bench_1m_nodes.ovn";
    SDoc doc;
    FillLargeDocument(doc);
    doc.OnSaveDocument(CString(f.string()));
    return f;
  }();
  return file;
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1.0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

double MsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// One opening in a fresh copy of this program: its time in ms, or -1.
double FirstOpenInFreshProcess(const std::filesystem::path& file) {
  const std::string cmd = "DOCUMENT_BENCH_FIRST_OPEN='" + file.string() + "' /proc/" + std::to_string(getpid()) + "/exe";
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return -1.0;
  double ms = -1.0;
  if (std::fscanf(f, "%lf", &ms) != 1) ms = -1.0;
  pclose(f);
  return ms;
}

void BM_OpenMillionNodeDrawing(benchmark::State& state) {
  const std::filesystem::path file = MillionNodeDrawing();
  std::size_t elements = 0;
  for (auto _ : state) {
    SDoc doc;
    if (!doc.OnOpenDocument(CString(file.string()))) state.SkipWithError("open failed");
    elements = doc.m_elements.size();
    state.PauseTiming();
    // Closing the drawing is not part of opening it.
    doc.DeleteContents();
    state.ResumeTiming();
  }
  std::vector<double> first;
  for (int i = 0; i < 5; ++i) first.push_back(FirstOpenInFreshProcess(file));
  state.counters["first_ms"] = Median(first);
  state.counters["elements"] = static_cast<double>(elements);
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
}
BENCHMARK(BM_OpenMillionNodeDrawing)->Unit(benchmark::kMillisecond)->Iterations(5);

struct ProgramRun {
  double shownMs = -1.0;  // start to the window shown with its drawing painted
  double exitMs = -1.0;   // start to the end of the process
  double cpuMs = -1.0;    // processor time of the whole run, all threads (steadier on a shared machine)
};

// Starts the program offscreen (closing itself once shown) on the files
// named, with settings of its own kept from one run to the next.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& files) {
  ProgramRun run;
  const auto home = std::filesystem::temp_directory_path() / "pavrino_bench_program_home";
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    bool ours = false;
    for (const char* set : {"QT_QPA_PLATFORM=", "XDG_DATA_HOME=", "XDG_CONFIG_HOME=", "PAVRINO_PROFILE_DIR=",
                            "PAVRINO_QUIT_AFTER_START=", "PAVRINO_CLOSE_AFTER_START="})
      ours = ours || v.rfind(set, 0) == 0;
    if (!ours) env.push_back(v);
  }
  env.push_back("QT_QPA_PLATFORM=offscreen");
  env.push_back("XDG_DATA_HOME=" + (home / "data").string());
  env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
  env.push_back("PAVRINO_CLOSE_AFTER_START=1");
  std::vector<char*> envp, argv;
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<std::string> args{program};
  args.insert(args.end(), files.begin(), files.end());
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  if (pipe(out) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const auto t0 = std::chrono::steady_clock::now();
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return run;
  }
  std::string said;
  char buf[256];
  for (;;) {
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    said.append(buf, static_cast<std::size_t>(n));
    if (run.shownMs < 0 && said.find("shown\n") != std::string::npos) run.shownMs = MsSince(t0);
  }
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.exitMs = MsSince(t0);
  run.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
              (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) run.shownMs = run.exitMs = run.cpuMs = -1.0;
  return run;
}

// The program (DOCUMENT_BENCH_PROGRAM, else the one built beside this bench)
// opening the 1M-node drawing, and starting without a file, in turns; with
// DOCUMENT_BENCH_OTHER_PROGRAM set, another build of it in the same turns.
void BM_ProgramShowsMillionNodeDrawing(benchmark::State& state) {
  const std::filesystem::path file = MillionNodeDrawing();
  const char* chosen = std::getenv("DOCUMENT_BENCH_PROGRAM");
  const std::string program = chosen ? chosen : DOCUMENT_BENCH_PROGRAM;
  const char* otherName = std::getenv("DOCUMENT_BENCH_OTHER_PROGRAM");
  const std::string other = otherName ? otherName : "";
  RunProgram(program, {});  // the first start ever writes the settings
  std::vector<double> shown, exited, cpu, bare, otherShown, otherExited, otherCpu, otherBare;
  for (auto _ : state) {
    const ProgramRun r = RunProgram(program, {file.string()});
    if (r.shownMs < 0) {
      state.SkipWithError("the program did not show the drawing");
      break;
    }
    shown.push_back(r.shownMs);
    exited.push_back(r.exitMs);
    cpu.push_back(r.cpuMs);
    state.SetIterationTime(r.shownMs / 1000.0);
    bare.push_back(RunProgram(program, {}).shownMs);
    if (!other.empty()) {
      const ProgramRun o = RunProgram(other, {file.string()});
      otherShown.push_back(o.shownMs);
      otherExited.push_back(o.exitMs);
      otherCpu.push_back(o.cpuMs);
      otherBare.push_back(RunProgram(other, {}).shownMs);
    }
  }
  state.counters["shown_ms"] = Median(shown);
  state.counters["exit_ms"] = Median(exited);
  state.counters["cpu_ms"] = Median(cpu);
  state.counters["no_file_shown_ms"] = Median(bare);
  if (!other.empty()) {
    state.counters["other_shown_ms"] = Median(otherShown);
    state.counters["other_exit_ms"] = Median(otherExited);
    state.counters["other_cpu_ms"] = Median(otherCpu);
    state.counters["other_no_file_shown_ms"] = Median(otherBare);
  }
}
BENCHMARK(BM_ProgramShowsMillionNodeDrawing)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

// 20,000 paths added one by one as one undo step (an import or a tool
// adding its pieces one after the other).
void BM_AddPathsOneByOne(benchmark::State& state) {
  SDoc source;
  FillLargeDocument(source);
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<SElem*> copies;
    copies.reserve(source.m_elements.size());
    for (SElem* e : source.m_elements) copies.push_back(e->Clone());
    auto doc = std::make_unique<SDoc>();
    state.ResumeTiming();
    bool first = true;
    for (SElem* e : copies) {
      doc->AddElement(e, first);
      first = false;
    }
    benchmark::DoNotOptimize(doc->m_elements.size());
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["paths"] = kPaths;
}
BENCHMARK(BM_AddPathsOneByOne)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Chaining 20,000 open segments laid end to end in shuffled order into one
// path (the "Join points in the path" command with its undo step).
static void BM_JoinPathEnds(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    SDoc doc;
    std::vector<int> order(20000);
    for (int i = 0; i < 20000; ++i) order[static_cast<std::size_t>(i)] = i;
    std::uint32_t seed = 7;
    for (int i = 19999; i > 0; --i) {
      seed = seed * 1664525u + 1013904223u;
      std::swap(order[static_cast<std::size_t>(i)], order[seed % static_cast<std::uint32_t>(i + 1)]);
    }
    for (int i : order) {
      auto* p = new EPath();
      p->SetGeometry({0, 1}, {CPoint(i * 100, (i % 2) * 50), CPoint(i * 100 + 100, ((i + 1) % 2) * 50)});
      p->m_closed = 0;
      p->RecalcBounds(1);
      doc.AppendElement(p);
    }
    state.ResumeTiming();
    doc.JoinPathEnds(nullptr, 1, true);
    benchmark::DoNotOptimize(doc.m_undoStep);
  }
}
BENCHMARK(BM_JoinPathEnds)->Unit(benchmark::kMillisecond)->Iterations(3);

// Pen colour and its Undo and Redo on 20,000 selected paths.
static void BM_PenColourUndoRedo(benchmark::State& state) {
  SDoc doc;
  FillLargeDocument(doc);
  for (SElem* e : doc.m_elements) e->Select(TRUE);
  COLORREF c = 0;
  for (auto _ : state) {
    doc.ApplyPenColor(nullptr, ++c, true);
    doc.Undo(nullptr);
    doc.Redo(nullptr);
  }
}
BENCHMARK(BM_PenColourUndoRedo)->Unit(benchmark::kMillisecond)->Iterations(3);

namespace {

// A view of 100 document units per pixel over the whole large document.
class BenchView : public DocView {
 public:
  CPoint DocToDev(int x, int y) const override { return CPoint(x / 100, 10000 - y / 100); }
  CRect DocToDevRect(int left, int bottom, int right, int top) const override {
    const CPoint a = DocToDev(left, bottom), b = DocToDev(right, top);
    return CRect(a.x, a.y, b.x, b.y);
  }
  void InvalidateArea(const CRect*, BOOL) override {}
  double ToDisplayUnit(double docLength) const override { return docLength / 10000.0; }
  CPoint DevToDoc(int x, int y) const override { return CPoint(x * 100, (10000 - y) * 100); }
  CRect DevToDocRect(const CRect& d) const override {
    return ElemRect(d.left * 100, (10000 - d.bottom) * 100, d.right * 100, (10000 - d.top) * 100);
  }
  CRect GetVisibleArea() const override { return CRect(0, 0, 10000, 10000); }
};

}  // namespace

// A rectangle dragged over two rows of the 20,000 paths (400 erased whole),
// then Undo and Redo.
static void BM_EraseRectUndoRedo(benchmark::State& state) {
  SDoc doc;
  FillLargeDocument(doc);
  BenchView view;
  for (auto _ : state) {
    const bool erased = doc.EraseInRect(&view, CRect(0, 7001, 10000, 7100));
    doc.Undo(&view);
    doc.Redo(&view);
    doc.Undo(&view);
    benchmark::DoNotOptimize(erased);
  }
}
BENCHMARK(BM_EraseRectUndoRedo)->Unit(benchmark::kMillisecond)->Iterations(3);

// The erasure alone.
static void BM_EraseRect(benchmark::State& state) {
  SDoc doc;
  FillLargeDocument(doc);
  BenchView view;
  for (auto _ : state) {
    const bool erased = doc.EraseInRect(&view, CRect(0, 7001, 10000, 7100));
    state.PauseTiming();
    doc.Undo(&view);
    state.ResumeTiming();
    benchmark::DoNotOptimize(erased);
  }
}
BENCHMARK(BM_EraseRect)->Unit(benchmark::kMillisecond)->Iterations(3);

// Chaining to the nearest end: 20,000 open segments laid end to end in
// shuffled order (the list the colour trapping hands over), into one path.
static void BM_ChainOpenPaths(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    SDoc doc;
    std::vector<int> order(20000);
    for (int i = 0; i < 20000; ++i) order[static_cast<std::size_t>(i)] = i;
    std::uint32_t seed = 11;
    for (int i = 19999; i > 0; --i) {
      seed = seed * 1664525u + 1013904223u;
      std::swap(order[static_cast<std::size_t>(i)], order[seed % static_cast<std::uint32_t>(i + 1)]);
    }
    SElemList list;
    for (int i : order) {
      auto* p = new EPath();
      p->SetGeometry({0, 1}, {CPoint(i * 100, (i % 2) * 50), CPoint(i * 100 + 100, ((i + 1) % 2) * 50)});
      p->m_closed = 0;
      p->RecalcBounds(1);
      list.push_back(p);
    }
    state.ResumeTiming();
    doc.ChainOpenPaths(nullptr, 1, list);
    benchmark::DoNotOptimize(list.size());
    state.PauseTiming();
    SDoc::DeleteListObjects(list);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ChainOpenPaths)->Unit(benchmark::kMillisecond)->Iterations(3);

// A rectangle over one node of a closed polyline of 100,000 nodes: the
// rest comes back as one chained piece, then Undo.
static void BM_EraseRectOneNodeOfALongPath(benchmark::State& state) {
  SDoc doc;
  std::vector<int> kinds(100001, 1);
  kinds[0] = 0;
  std::vector<CPoint> pts;
  for (int i = 0; i < 100000; ++i) pts.push_back(CPoint(1000 + i * 9, 500000 + (i % 2) * 40));
  pts.push_back(pts.front());
  auto* p = new EPath();
  p->SetGeometry(kinds, pts);
  p->m_closed = 1;
  p->RecalcBounds(1);
  doc.AppendElement(p);
  BenchView view;
  const CPoint at = view.DocToDev(pts[50000].x, pts[50000].y);
  for (auto _ : state) {
    const bool erased = doc.EraseInRect(&view, CRect(at.x - 1, at.y - 1, at.x + 1, at.y + 1));
    state.PauseTiming();
    doc.Undo(&view);
    state.ResumeTiming();
    benchmark::DoNotOptimize(erased);
  }
}
BENCHMARK(BM_EraseRectOneNodeOfALongPath)->Unit(benchmark::kMillisecond)->Iterations(3);

// With DOCUMENT_BENCH_FIRST_OPEN naming a file: opens it once and prints the
// time in ms; otherwise the benches. Both keep freed memory for reuse the way
// the program does.
int main(int argc, char** argv) {
  platform::KeepFreedMemoryForReuse();
  if (const char* file = std::getenv("DOCUMENT_BENCH_FIRST_OPEN")) {
    SDoc doc;
    const auto t0 = std::chrono::steady_clock::now();
    const bool opened = doc.OnOpenDocument(CString(file));
    const double ms = MsSince(t0);
    if (!opened || doc.m_elements.empty()) return 1;
    std::printf("%.3f\n", ms);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
