// Speed of the offset engine against the Clipper library on the same input:
// the outer contour at 5000 units with round joins of a 40-lobe outline
// (radius 10^7 +/- 10^6), from loading the path to the result paths; and the
// weld of 1,000 and 10,000 circles of 64 points (radius 2 * 10^5, centres
// drawn at random in a square of 10^7).
//
// A user meets the first call in a process, before any memory has been
// reused: every case of the engine and of the library also runs once in a
// fresh copy of this program, and that call is reported beside the warm mean
// ("first_ms", with the pages it faulted in, "first_faults").
#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "offset/booleans.h"
#include "offset/contour.h"
#include "offset/trap_doc.h"
#include "path/path.h"
#include "platform/large_pages.h"

namespace {

std::vector<CPoint> LobeOutline(int n) {
  std::vector<CPoint> p;
  p.reserve(n + 1);
  for (int k = 0; k < n; ++k) {
    const double a = 2 * M_PI * k / n;
    const double r = 1e7 + 1e6 * std::sin(40 * a);
    p.push_back(CPoint(static_cast<int>(std::lround(r * std::cos(a))), static_cast<int>(std::lround(r * std::sin(a)))));
  }
  p.push_back(p.front());
  return p;
}

std::unique_ptr<EPath> PolygonPath(const std::vector<CPoint>& pts) {
  auto p = std::make_unique<EPath>();
  p->m_points = pts;
  p->m_kinds.assign(pts.size(), kNodeLine);
  p->m_kinds[0] = kNodeMove;
  p->m_closed = 1;
  p->RecalcBounds(1);
  return p;
}

ClipperLib::Path ToPeer(const std::vector<CPoint>& pts) {
  ClipperLib::Path q;
  for (const CPoint& p : pts) q.push_back(ClipperLib::IntPoint(p.x, p.y));
  return q;
}

// One run of a case: prepare (untimed), work (timed), finish (untimed, may
// set counters).
struct CaseRun {
  std::function<void()> prepare = [] {};
  std::function<void()> work;
  std::function<void(benchmark::State*)> finish = [](benchmark::State*) {};
};
using Case = std::function<CaseRun(int)>;

std::map<std::string, Case>& Cases() {
  static std::map<std::string, Case> cases;
  return cases;
}

// What one call of a case costs in a fresh copy of this program.
struct FirstCallCost {
  double ms = -1;           // time
  double bytesPerArg = -1;  // growth of the peak resident size per unit of the argument
  double faults = -1;       // pages the call faulted in (what a loaded machine makes slow)
};

// Runs case `name` once in a fresh copy of this program.
FirstCallCost FirstCall(const std::string& name, int arg) {
  const std::string cmd = "OFFSET_BENCH_FIRST='" + name + " " + std::to_string(arg) + "' /proc/" +
                          std::to_string(getpid()) + "/exe";
  FILE* f = popen(cmd.c_str(), "r");
  FirstCallCost cost;
  if (!f) return cost;
  if (std::fscanf(f, "%lf %lf %lf", &cost.ms, &cost.bytesPerArg, &cost.faults) != 3) cost = FirstCallCost{};
  pclose(f);
  return cost;
}

void RunCase(benchmark::State& state, const std::string& name) {
  const int arg = static_cast<int>(state.range(0));
  CaseRun run = Cases().at(name)(arg);
  for (auto _ : state) {
    state.PauseTiming();
    run.prepare();
    state.ResumeTiming();
    run.work();
    state.PauseTiming();
    run.finish(&state);
    state.ResumeTiming();
  }
  const FirstCallCost first = FirstCall(name, arg);
  state.counters["first_ms"] = first.ms;
  state.counters["first_peak_bytes_per_arg"] = first.bytesPerArg;
  state.counters["first_faults"] = first.faults;
}

CaseRun OffsetOurs(int n) {
  auto path = std::make_shared<std::unique_ptr<EPath>>(PolygonPath(LobeOutline(n)));
  auto out = std::make_shared<EPathArray>();
  CaseRun r;
  r.prepare = [out] { out->clear(); };
  r.work = [path, out] {
    ContourOptions opt;
    opt.joinStyle = 2;
    opt.miterAllowance = 0;
    BuildPathContours(**path, 5000, true, false, opt, *out);
  };
  r.finish = [out](benchmark::State* state) {
    if (!state) return;
    if (out->size() != 1) {
      state->SkipWithError("expected one contour");
      return;
    }
    // Area of the result in 10^12 square units, to set beside the library's.
    std::vector<CPoint> flat;
    (*out)[0]->FlattenAll(flat, nullptr, 1.0);
    state->counters["area"] = std::fabs(ClipperLib::Area(ToPeer(flat))) / 1e12;
  };
  return r;
}

CaseRun OffsetPeer(int n) {
  const std::vector<CPoint> pts = LobeOutline(n);
  auto path = std::make_shared<ClipperLib::Path>();
  for (std::size_t k = 0; k + 1 < pts.size(); ++k) path->push_back(ClipperLib::IntPoint(pts[k].x, pts[k].y));
  auto sol = std::make_shared<ClipperLib::Paths>();
  CaseRun r;
  r.work = [path, sol] {
    ClipperLib::ClipperOffset co(2.0, 5000 * (1 - std::cos(M_PI / 28)));
    co.AddPath(*path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    co.Execute(*sol, 5000);
  };
  r.finish = [sol](benchmark::State* state) {
    if (state && !sol->empty()) state->counters["area"] = std::fabs(ClipperLib::Area((*sol)[0])) / 1e12;
  };
  return r;
}

std::vector<std::vector<CPoint>> Circles(int count) {
  std::mt19937 rng(2024);
  std::uniform_int_distribution<int> c(0, 10000000);
  std::vector<std::vector<CPoint>> out;
  for (int i = 0; i < count; ++i) {
    const int cx = c(rng), cy = c(rng);
    std::vector<CPoint> p;
    for (int k = 0; k < 64; ++k) {
      const double a = -2 * M_PI * k / 64;  // clockwise, as outer contours are handed to the weld
      p.push_back(CPoint(cx + static_cast<int>(std::lround(2e5 * std::cos(a))), cy + static_cast<int>(std::lround(2e5 * std::sin(a)))));
    }
    p.push_back(p.front());
    out.push_back(std::move(p));
  }
  return out;
}

struct WeldLists {
  EPathList outer, inner, welded, holes;
  void Clear() {
    for (EPathList* l : {&outer, &inner, &welded, &holes}) {
      for (EPath* p : *l) delete p;
      l->clear();
    }
  }
  ~WeldLists() { Clear(); }
};

CaseRun WeldOurs(int n) {
  InstallOffsetEngine();
  auto circles = std::make_shared<std::vector<std::vector<CPoint>>>(Circles(n));
  auto lists = std::make_shared<WeldLists>();
  CaseRun r;
  r.prepare = [circles, lists] {
    lists->Clear();
    for (const auto& c : *circles) lists->outer.push_back(PolygonPath(c).release());
  };
  r.work = [lists] {
    EPath scratch;
    scratch.WeldElementList(nullptr, lists->outer, lists->inner, lists->welded, lists->holes);
  };
  r.finish = [lists](benchmark::State* state) {
    if (!state) return;
    state->counters["welded"] = static_cast<double>(lists->welded.size());
    state->counters["holes"] = static_cast<double>(lists->holes.size());
    // The area covered (outlines less holes) in 10^12 square units, to set
    // beside the library's.
    double area = 0;
    for (const EPath* p : lists->welded) area += std::fabs(ClipperLib::Area(ToPeer(p->m_points)));
    for (const EPath* p : lists->holes) area -= std::fabs(ClipperLib::Area(ToPeer(p->m_points)));
    state->counters["area"] = area / 1e12;
  };
  return r;
}

CaseRun WeldPeer(int n) {
  const auto circles = Circles(n);
  auto paths = std::make_shared<ClipperLib::Paths>();
  for (const auto& c : circles) {
    ClipperLib::Path q;
    for (std::size_t k = 0; k + 1 < c.size(); ++k) q.push_back(ClipperLib::IntPoint(c[k].x, c[k].y));
    paths->push_back(q);
  }
  auto sol = std::make_shared<ClipperLib::Paths>();
  CaseRun r;
  r.work = [paths, sol] {
    ClipperLib::Clipper clip;
    clip.AddPaths(*paths, ClipperLib::ptSubject, true);
    clip.Execute(ClipperLib::ctUnion, *sol, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  };
  r.finish = [sol](benchmark::State* state) {
    if (!state) return;
    // The library hands outer outlines back with positive area, holes negative.
    int outers = 0;
    for (const ClipperLib::Path& q : *sol) outers += ClipperLib::Orientation(q) ? 1 : 0;
    state->counters["welded"] = outers;
    state->counters["holes"] = static_cast<double>(sol->size()) - outers;
    // Holes come with negative areas: the sum is the area covered.
    double area = 0;
    for (const ClipperLib::Path& q : *sol) area += ClipperLib::Area(q);
    state->counters["area"] = area / 1e12;
  };
  return r;
}

const bool kRegistered = [] {
  Cases()["OffsetOurs"] = OffsetOurs;
  Cases()["OffsetPeer"] = OffsetPeer;
  Cases()["WeldOurs"] = WeldOurs;
  Cases()["WeldPeer"] = WeldPeer;
  auto add = [](const char* name) {
    return benchmark::RegisterBenchmark(name, [name](benchmark::State& s) { RunCase(s, name); })
        ->Unit(benchmark::kMillisecond);
  };
  add("OffsetOurs")->Arg(10000)->Arg(100000)->Arg(1000000);
  // The peer takes minutes at a million vertices; its figure there is left out.
  add("OffsetPeer")->Arg(10000)->Arg(100000);
  add("WeldOurs")->Arg(1000)->Arg(10000);
  add("WeldPeer")->Arg(1000)->Arg(10000);
  return true;
}();

}  // namespace

// Colour trapping of 40 lobed outlines of 300 points in two colours, width
// 300 units (the whole command, from the colour order to the new pieces).
namespace {

class BenchView : public DocView {
 public:
  CPoint DocToDev(int x, int y) const override { return CPoint(x / 10, -y / 10); }
  CRect DocToDevRect(int l, int b, int r, int t) const override { return CRect(l / 10, -t / 10, r / 10, -b / 10); }
  void InvalidateArea(const CRect*, BOOL) override {}
  double ToDisplayUnit(double v) const override { return v / 10000; }
  CPoint DevToDoc(int x, int y) const override { return CPoint(x * 10, -y * 10); }
  CRect DevToDocRect(const CRect& d) const override { return d; }
  CRect GetVisibleArea() const override { return CRect(0, 0, 1000, 1000); }
};

class FixedTrap : public TrapPrompts {
 public:
  bool OrderColours(std::vector<COLORREF>& colours) override {
    colours = {RGB(255, 0, 0), RGB(0, 0, 255)};
    return true;
  }
  bool AskWidth(double& width) override {
    width = 300;
    return true;
  }
};

void TrapFortyOutlines(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    SDoc doc;
    BenchView view;
    for (int i = 0; i < 40; ++i) {
      std::vector<CPoint> pts;
      const int cx = (i % 8) * 9000, cy = (i / 8) * 9000;
      for (int k = 0; k < 300; ++k) {
        const double a = 2 * M_PI * k / 300;
        const double r = 5500 + 700 * std::sin(7 * a);
        pts.push_back(CPoint(cx + static_cast<int>(std::lround(r * std::cos(a))),
                             cy + static_cast<int>(std::lround(r * std::sin(a)))));
      }
      pts.push_back(pts.front());
      EPath* p = PolygonPath(pts).release();
      p->SetPenColor(i % 2 ? RGB(0, 0, 255) : RGB(255, 0, 0), 0);
      p->SetBrushColor(i % 2 ? RGB(0, 0, 255) : RGB(255, 0, 0), 0);
      p->Select(1);
      doc.AddElement(p, false);
    }
    doc.RecomputeSelectionKinds(doc.m_elements);
    FixedTrap prompts;
    state.ResumeTiming();
    benchmark::DoNotOptimize(TrapColors(doc, &view, nullptr, prompts, nullptr));
  }
}

}  // namespace

BENCHMARK(TrapFortyOutlines)->Unit(benchmark::kMillisecond);

// In a fresh copy started by FirstCall: one call of the case named in the
// environment, its time in ms on the standard output; otherwise the benches.
// Both keep freed memory for reuse the way the program does.
int main(int argc, char** argv) {
  // As the program does at start-up.
  platform::KeepFreedMemoryForReuse();
  if (const char* spec = std::getenv("OFFSET_BENCH_FIRST")) {
    char name[64] = {};
    int arg = 0;
    if (std::sscanf(spec, "%63s %d", name, &arg) != 2) return 2;
    const auto it = Cases().find(name);
    if (it == Cases().end()) return 2;
    CaseRun run = it->second(arg);
    run.prepare();
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const auto t0 = std::chrono::steady_clock::now();
    run.work();
    const auto t1 = std::chrono::steady_clock::now();
    getrusage(RUSAGE_SELF, &after);
    // Time, the growth of the peak resident size per unit of the argument,
    // and the page faults of the call.
    std::printf("%.3f %.1f %ld\n", std::chrono::duration<double, std::milli>(t1 - t0).count(),
                (after.ru_maxrss - before.ru_maxrss) * 1024.0 / arg, after.ru_minflt - before.ru_minflt);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
