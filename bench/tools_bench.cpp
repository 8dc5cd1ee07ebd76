// Drawing tools: one arrow-key step of the point editing tool with 10,000
// selected nodes (undo record included), fitting a long freehand trace, and
// a step of the visual transformation tool's rotation drag.
#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "bench/first_call.h"
#include "bench/star_drawing.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/qt_surface.h"
#include "platform/strings.h"

#include "tools/bezier_fit.h"
#include "tools/tool_man.h"
#include "tools/tool_visual.h"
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

// One mouse move of the visual transformation tool's rotation drag with 500
// selected stars (50 nodes each) on a 1600 x 1000 back buffer: the outlines
// drawn in XOR are erased, turned and drawn again. Under 16 ms a step keeps
// the drag smooth. Beside it, the first step in a fresh process (the press,
// which gathers the outlines and draws them, and the first move).
namespace {

// The status text the rotation shows ("Angle").
constexpr UINT kStrAngleText = 2690;

class BufferHost : public ViewHost {
 public:
  BufferHost(int w, int h) : image(w, h, QImage::Format_RGB32) {
    image.fill(Qt::white);
    SetSurfaceImage(surface, &image);
  }
  ~BufferHost() override { SetSurfaceImage(surface, nullptr); }
  std::unique_ptr<CDC> CreateClientDC() override { return std::make_unique<CClientDC>(&surface); }
  QImage image;
  CSurface surface;
};

}  // namespace

static void BM_VisualRotationDragStepFiveHundredPaths(benchmark::State& state) {
  EnsureToolsRegistered();
  SDoc doc;
  BufferHost host(1600, 1000);
  SView view(&doc, &host);
  view.SetClientSize(1600, 1000);
  view.m_initialLayout = 0;
  std::mt19937 rng(11);
  for (int i = 0; i < 500; ++i) {
    EPath* p = MakeBenchStar(rng);
    doc.AddElement(p, false);
    p->Select(TRUE);
    doc.AddSelectionKind(p);
  }
  view.OnZoomAll();
  SetCurrentTool(&view, nullptr, kToolVisualTrans, TRUE);
  {
    auto dc = view.CreateClientDC();
    view.OnPrepareDC(dc.get());
    VisualTransTool().Begin(&view, dc.get(), SToolVisualTrans::kRotation);
  }
  const CPoint pivot = view.DocToDev(VisualTransTool().Pivot().x, VisualTransTool().Pivot().y);
  if (InFirstCallRun()) {
    // The press and the first move of the first drag in the process. The
    // window has read its string tables long before (its menus): so here.
    LoadStringId(kStrAngleText);
    const auto t0 = std::chrono::steady_clock::now();
    view.OnLButtonDown(MK_LBUTTON, pivot.x + 300, pivot.y);
    view.OnMouseMove(MK_LBUTTON, pivot.x + static_cast<int>(300 * std::cos(0.01)),
                     pivot.y - static_cast<int>(300 * std::sin(0.01)));
    ReportFirstCall(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  view.OnLButtonDown(MK_LBUTTON, pivot.x + 300, pivot.y);
  int step = 0;
  for (auto _ : state) {
    const double a = 0.01 * (++step % 600);
    view.OnMouseMove(MK_LBUTTON, pivot.x + static_cast<int>(300 * std::cos(a)),
                     pivot.y - static_cast<int>(300 * std::sin(a)));
  }
  view.OnLButtonUp(0, pivot.x, pivot.y - 300);
  SetCurrentTool(&view, nullptr, kToolSel, TRUE);
  SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
  // The press and the first move in a fresh process, the median of five.
  std::vector<double> firsts;
  for (int i = 0; i < 5; ++i) firsts.push_back(FirstCallMs("BM_VisualRotationDragStepFiveHundredPaths"));
  std::sort(firsts.begin(), firsts.end());
  state.counters["first_step_ms"] = firsts[2];
}
BENCHMARK(BM_VisualRotationDragStepFiveHundredPaths)->Unit(benchmark::kMillisecond);
