// Drawing tools: one arrow-key step of the point editing tool with 10,000
// selected nodes (undo record included), fitting a long freehand trace, and
// a step of the visual transformation tool's rotation drag.
#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "bench/fresh_process.h"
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

// 500 selected stars in a view with the visual tool in rotation mode; the
// pivot on the device.
struct RotationScene {
  SDoc doc;
  BufferHost host{1600, 1000};
  SView view{&doc, &host};
  CPoint pivot;
  RotationScene() {
    EnsureToolsRegistered();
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
    pivot = view.DocToDev(VisualTransTool().Pivot().x, VisualTransTool().Pivot().y);
  }
  ~RotationScene() {
    SetCurrentTool(&view, nullptr, kToolSel, TRUE);
    SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
  }
  void Press() { view.OnLButtonDown(MK_LBUTTON, pivot.x + 300, pivot.y); }
  void MoveTo(double a) {
    view.OnMouseMove(MK_LBUTTON, pivot.x + static_cast<int>(300 * std::cos(a)),
                     pivot.y - static_cast<int>(300 * std::sin(a)));
  }
};

// The press and the first move of the first drag in a fresh process. The
// window has read its string tables long before (its menus): so here.
std::unique_ptr<RotationScene> firstDrag;
const bool firstDragRegistered = first_call::Register("rotation_first_step", {[] {
                                                                                 firstDrag = std::make_unique<RotationScene>();
                                                                                 LoadStringId(kStrAngleText);
                                                                               },
                                                                               [] {
                                                                                 firstDrag->Press();
                                                                                 firstDrag->MoveTo(0.01);
                                                                               }});

}  // namespace

static void BM_VisualRotationDragStepFiveHundredPaths(benchmark::State& state) {
  {
    RotationScene scene;
    scene.Press();
    int step = 0;
    for (auto _ : state) scene.MoveTo(0.01 * (++step % 600));
    scene.view.OnLButtonUp(0, scene.pivot.x, scene.pivot.y - 300);
  }
  // The press and the first move in a fresh process, the median of five.
  state.counters["first_step_ms"] = first_call::MedianMilliseconds("rotation_first_step", 5);
}
BENCHMARK(BM_VisualRotationDragStepFiveHundredPaths)->Unit(benchmark::kMillisecond);

FIRST_CALL_MAIN()
