// Speed of the offset engine against the Clipper library on the same input:
// the outer contour at 5000 units with round joins of a 40-lobe outline
// (radius 10^7 +/- 10^6), from loading the path to the result paths; and the
// weld of 1,000 and 10,000 circles of 64 points (radius 2 * 10^5, centres
// drawn at random in a square of 10^7).
#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "offset/booleans.h"
#include "offset/contour.h"
#include "offset/trap_doc.h"
#include "path/path.h"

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

void OffsetOurs(benchmark::State& state) {
  const auto path = PolygonPath(LobeOutline(static_cast<int>(state.range(0))));
  ContourOptions opt;
  opt.joinStyle = 2;
  opt.miterAllowance = 0;
  for (auto _ : state) {
    EPathArray out;
    BuildPathContours(*path, 5000, true, false, opt, out);
    benchmark::DoNotOptimize(out.data());
    if (out.size() != 1) {
      state.SkipWithError("expected one contour");
      break;
    }
    // Area of the result in 10^12 square units, to set beside the library's.
    state.PauseTiming();
    std::vector<CPoint> flat;
    out[0]->FlattenAll(flat, nullptr, 1.0);
    state.counters["area"] = std::fabs(ClipperLib::Area(ToPeer(flat))) / 1e12;
    state.ResumeTiming();
  }
}
BENCHMARK(OffsetOurs)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void OffsetPeer(benchmark::State& state) {
  const std::vector<CPoint> pts = LobeOutline(static_cast<int>(state.range(0)));
  ClipperLib::Path path;
  for (std::size_t k = 0; k + 1 < pts.size(); ++k) path.push_back(ClipperLib::IntPoint(pts[k].x, pts[k].y));
  for (auto _ : state) {
    ClipperLib::ClipperOffset co(2.0, 5000 * (1 - std::cos(M_PI / 28)));
    co.AddPath(path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths sol;
    co.Execute(sol, 5000);
    benchmark::DoNotOptimize(sol.data());
    if (!sol.empty()) state.counters["area"] = std::fabs(ClipperLib::Area(sol[0])) / 1e12;
  }
}
// The peer takes minutes at a million vertices; its figure there is left out.
BENCHMARK(OffsetPeer)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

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

void WeldOurs(benchmark::State& state) {
  InstallOffsetEngine();
  const auto circles = Circles(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    EPathList outer, inner, welded, holes;
    for (const auto& c : circles) outer.push_back(PolygonPath(c).release());
    state.ResumeTiming();
    EPath scratch;
    scratch.WeldElementList(nullptr, outer, inner, welded, holes);
    state.PauseTiming();
    state.counters["welded"] = static_cast<double>(welded.size());
    state.counters["holes"] = static_cast<double>(holes.size());
    for (EPath* p : welded) delete p;
    for (EPath* p : holes) delete p;
    for (EPath* p : outer) delete p;
    state.ResumeTiming();
  }
}
BENCHMARK(WeldOurs)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void WeldPeer(benchmark::State& state) {
  const auto circles = Circles(static_cast<int>(state.range(0)));
  ClipperLib::Paths paths;
  for (const auto& c : circles) {
    ClipperLib::Path q;
    for (std::size_t k = 0; k + 1 < c.size(); ++k) q.push_back(ClipperLib::IntPoint(c[k].x, c[k].y));
    paths.push_back(q);
  }
  for (auto _ : state) {
    ClipperLib::Clipper clip;
    clip.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths sol;
    clip.Execute(ClipperLib::ctUnion, sol, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    benchmark::DoNotOptimize(sol.data());
    // The library hands outer outlines back with positive area, holes negative.
    int outers = 0;
    for (const ClipperLib::Path& q : sol) outers += ClipperLib::Orientation(q) ? 1 : 0;
    state.counters["welded"] = outers;
    state.counters["holes"] = static_cast<double>(sol.size()) - outers;
  }
}
BENCHMARK(WeldPeer)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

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
