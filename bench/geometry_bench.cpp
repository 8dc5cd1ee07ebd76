// Curve flattening and fitting at the sizes of real documents.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "geometry/bezgen.h"
#include "geometry/scalcul.h"

namespace {

// Times two ways of turning a chain of cubics into points, and the fitting of curves to a noisy
// polyline. Both flattening benches walk the same chain, in which each segment adds three points
// and shares its start with the end of the one before, so segment s begins at index 3s. The input
// is computed from the index alone, before the timed loop, so runs can be compared.
std::vector<CPoint> MakeCurveControls(int segments) {
  std::vector<CPoint> ctrl;
  ctrl.reserve(static_cast<size_t>(segments) * 3 + 1);
  ctrl.push_back(CPoint(0, 0));
  for (int i = 0; i < segments; ++i) {
    const int x = i * 3000;
    // The signs below repeat every six segments, mixing control points on opposite sides with
    // pairs on one side. For i = 1, a is 2037 and the points are (4000, 2037), (5000, -2037) and
    // (6000, -1869).
    const int a = 2000 + (i * 37) % 5000;
    ctrl.push_back(CPoint(x + 1000, (i % 2 ? a : -a)));
    ctrl.push_back(CPoint(x + 2000, (i % 3 ? -a : a)));
    ctrl.push_back(CPoint(x + 3000, (i * 131) % 4000 - 2000));
  }
  return ctrl;
}

// Plans and flattens every cubic of a chain, as the cutting road does.
void BM_FlattenBezierSegments(benchmark::State& state) {
  const int segments = static_cast<int>(state.range(0));
  const std::vector<CPoint> ctrl = MakeCurveControls(segments);
  std::vector<CPoint> out(302);
  for (auto _ : state) {
    long long points = 0;
    for (int s = 0; s < segments; ++s) {
      const CPoint* c = &ctrl[static_cast<size_t>(s) * 3];
      int e1, e2, e3, l1, l2, l3;
      int n = SCalcul::PlanBezierSteps(c, 4, &e1, &e2, &e3, &l1, &l2, &l3, 1.0);
      // The flattener takes n by address, so the total is added up after the call, from whatever
      // it leaves there.
      if (n < 2) n = 2;
      SCalcul::FlattenBezierAdaptive(c, 4, out.data(), &n, &e1, &e2, &e3, &l1, &l2, &l3);
      points += n;
    }
    benchmark::DoNotOptimize(points);
    state.counters["points"] = static_cast<double>(points);
  }
  state.SetItemsProcessed(state.iterations() * segments);
}
BENCHMARK(BM_FlattenBezierSegments)->Arg(100000)->Unit(benchmark::kMillisecond);

// Fixed step counts and plain evaluation, as the screen road does.
void BM_EvalBezierSegments(benchmark::State& state) {
  const int segments = static_cast<int>(state.range(0));
  const std::vector<CPoint> ctrl = MakeCurveControls(segments);
  std::vector<CPoint> out(301);
  for (auto _ : state) {
    long long points = 0;
    for (int s = 0; s < segments; ++s) {
      const CPoint* c = &ctrl[static_cast<size_t>(s) * 3];
      const int n = SCalcul::GetBezierStepCount(c, 4, 0, 5, 10.0);
      SCalcul::EvalBezierPoints(c, 4, out.data(), n);
      points += n;
    }
    benchmark::DoNotOptimize(points);
  }
  state.SetItemsProcessed(state.iterations() * segments);
}
BENCHMARK(BM_EvalBezierSegments)->Arg(100000)->Unit(benchmark::kMillisecond);

std::vector<CPoint> MakeTrace(int n) {
  std::vector<CPoint> pts;
  pts.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double t = i * 0.004;
    // Ranges from -6 to 6; i = 1 gives 2 - 6 = -4. The product fits an int up to i = 271181.
    const int jitter = ((i * 7919) % 13) - 6;  // digitiser noise of a few units
    pts.push_back(CPoint(i * 25, static_cast<int>(20000 * std::sin(t) + 6000 * std::sin(3.7 * t)) + jitter));
  }
  return pts;
}

void BM_FitPolyline(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<CPoint> trace = MakeTrace(n);
  size_t pieces = 0;
  for (auto _ : state) {
    // A fresh copy gives each pass the same trace; its cost is part of the time.
    std::vector<CPoint> poly = trace, result;
    std::vector<int> kinds;
    SBezGen().FitCurves(poly, result, kinds, 0);
    pieces = kinds.size();
    benchmark::DoNotOptimize(result.data());
  }
  state.counters["pieces"] = static_cast<double>(pieces);
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
}
// Two sizes are needed to fit the times to a linear growth.
BENCHMARK(BM_FitPolyline)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
