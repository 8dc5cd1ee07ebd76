// Drawing tools: one arrow-key step of the point editing tool with 10,000
// selected nodes (undo record included), and fitting a long freehand trace.
#include <benchmark/benchmark.h>

#include <cmath>

#include "tools/bezier_fit.h"
#include "tools/tool_man.h"
#include "view/tests/view_test_support.h"

static void BM_NudgeTenThousandSelectedNodes(benchmark::State& state) {
  EnsureToolsRegistered();
  SDoc doc;
  RecordingHost host;
  SView view(&doc, &host);
  SetMapping(view, 10.0, 0, 0, 1000, 500);
  std::vector<CPoint> pts;
  for (int i = 0; i < 10000; ++i)
    pts.emplace_back(i * 50, static_cast<int>(20000 * std::sin(i * 0.01)));
  EPath* path = MakePolyline(pts);
  doc.AddElement(path, true);
  for (int i = 0; i < 10000; ++i) {
    path->m_selPoints.push_back(i);
    path->m_selNodes.push_back(i);
  }
  SetCurrentTool(&view, nullptr, kToolMan, FALSE);
  UINT key = VK_RIGHT;
  for (auto _ : state) {
    view.OnKeyDown(key, 1, 0);
    key = key == VK_RIGHT ? VK_LEFT : VK_RIGHT;
  }
  SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
}
BENCHMARK(BM_NudgeTenThousandSelectedNodes)->Unit(benchmark::kMillisecond);

static void BM_FitFreehandTrace(benchmark::State& state) {
  std::vector<CPoint> trace;
  for (int i = 0; i < 2000; ++i)
    trace.emplace_back(i * 40, static_cast<int>(8000 * std::sin(i * 0.02) + 300 * std::sin(i * 0.3)));
  std::vector<int> kinds;
  std::vector<CPoint> pts;
  for (auto _ : state) benchmark::DoNotOptimize(FitTrace(trace, kinds, pts));
}
BENCHMARK(BM_FitFreehandTrace)->Unit(benchmark::kMillisecond);
