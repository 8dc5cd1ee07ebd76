// The drawing window on a document of 20,000 paths: one full repaint of the
// back buffer, and a 100-step drag of the selection tracker with its XOR
// feedback (the work done for each mouse move of a drag). Then the real
// window on the drawing of 20,000 stars (1,000,000 nodes) at 1920 x 1080:
// a scroll by 50 pixels, a tracker drag with 500 paths selected, and a
// zoom step with every path traced afresh. Beside the drags' warm steps, the
// first step in a fresh process (the press and the first move).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <memory>
#include <random>

#include "document/doc.h"
#include "path/path.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/qt_surface.h"
#include "tools/tool.h"
#include "bench/fresh_process.h"
#include "bench/star_drawing.h"
#include "view/view.h"
#include "view/view_widget.h"

namespace {

class BufferHost : public ViewHost {
 public:
  explicit BufferHost(int w, int h) : image(w, h, QImage::Format_RGB32) {
    image.fill(Qt::white);
    SetSurfaceImage(surface, &image);
  }
  ~BufferHost() override { SetSurfaceImage(surface, nullptr); }
  std::unique_ptr<CDC> CreateClientDC() override { return std::make_unique<CClientDC>(&surface); }
  QImage image;
  CSurface surface;
};

struct Scene {
  SDoc doc;
  BufferHost host{1600, 1000};
  std::unique_ptr<SView> view;

  explicit Scene(int selected) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pos(0, 1000000), size(2000, 30000);
    for (int i = 0; i < 20000; ++i) {
      auto* p = new EPath();
      const int x = pos(rng), y = pos(rng), w = size(rng), h = size(rng);
      p->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
      p->m_points = {CPoint(x, y), CPoint(x + w, y), CPoint(x + w, y + h), CPoint(x, y + h), CPoint(x, y)};
      p->m_closed = 1;
      p->SetPenColor(RGB(0, 0, 0), 0);
      p->RecalcBounds(1);
      if (i < selected) p->Select(TRUE);
      doc.AddElement(p, false);
      if (i < selected) doc.AddSelectionKind(p);
    }
    view = std::make_unique<SView>(&doc, &host);
    view->SetClientSize(1600, 1000);
    view->m_initialLayout = 0;
    view->OnZoomAll();
  }
};

void BM_FullRepaint(benchmark::State& state) {
  Scene scene(0);
  for (auto _ : state) {
    CClientDC dc(&scene.host.surface);
    CRect all(0, 0, 1600, 1000);
    dc.FillSolidRect(&all, RGB(160, 160, 160));
    scene.view->OnDraw(&dc);
  }
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

// The tracker of a view's selection, ready for a drag from its middle.
struct TrackerGrip {
  SSelTracker* tracker = nullptr;
  CPoint start;
  explicit TrackerGrip(SView& view) {
    SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
    view.RebuildTracker();
    tracker = view.GetTracker();
    if (!tracker) return;
    const CRect r = tracker->GetRect();
    start = CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // The press and the first move of a drag.
  void FirstStep(SView& view) {
    if (!tracker) return;
    auto dc = view.CreateClientDC();
    view.OnPrepareDC(dc.get());
    tracker->BeginDrag(kHitMiddle, start);
    tracker->DragTo(CPoint(start.x + 3, start.y + 1), dc.get());
  }
};

std::unique_ptr<Scene> firstScene;
std::unique_ptr<TrackerGrip> firstGrip;
const bool trackerFirstRegistered = first_call::Register("tracker_first_step", {[] {
                                                                                   firstScene = std::make_unique<Scene>(500);
                                                                                   firstGrip = std::make_unique<TrackerGrip>(*firstScene->view);
                                                                                 },
                                                                                 [] { firstGrip->FirstStep(*firstScene->view); }});

// One iteration: press on the tracker, 100 pointer moves, release (the
// feedback is erased; the change itself is not applied).
void BM_TrackerDrag100(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
  scene.view->RebuildTracker();
  SSelTracker* t = scene.view->GetTracker();
  if (!t) {
    state.SkipWithError("no tracker");
    return;
  }
  const CRect r = t->GetRect();
  const CPoint start((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  for (auto _ : state) {
    auto dc = scene.view->CreateClientDC();
    scene.view->OnPrepareDC(dc.get());
    t->BeginDrag(kHitMiddle, start);
    for (int i = 1; i <= 100; ++i) t->DragTo(CPoint(start.x + i * 3, start.y + i), dc.get());
    t->EndDrag(dc.get());
  }
  state.counters["step_time"] =
      benchmark::Counter(100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  // The press and the first move in a fresh process, the median of five.
  if (state.range(0) == 500) state.counters["first_step_ms"] = first_call::MedianMilliseconds("tracker_first_step", 5);
}
BENCHMARK(BM_TrackerDrag100)->Arg(1)->Arg(500)->Unit(benchmark::kMillisecond);

// ---- the window on the star drawing

QApplication& App() {
  static int argc = 1;
  static char name[] = "view_bench";
  static char* argv[] = {name, nullptr};
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

struct StarWindow {
  SDoc doc;
  std::unique_ptr<SViewWidget> widget;

  explicit StarWindow(int selected) {
    App();
    std::mt19937 rng(42);
    for (int i = 0; i < 20000; ++i) {
      EPath* p = MakeBenchStar(rng);
      if (i < selected) p->Select(TRUE);
      doc.AddElement(p, false);
      if (i < selected) doc.AddSelectionKind(p);
    }
    widget = std::make_unique<SViewWidget>(&doc, nullptr, false);
    widget->resize(1920, 1080);
    widget->show();
    QApplication::processEvents();
    widget->View().m_showPage = 0;
    widget->View().OnZoomAll();
    widget->RedrawAll();
  }
};

// One iteration: a scroll by one line (50 pixels) to the right and one
// back, each moving the kept pixels and drawing the strip uncovered.
void BM_WindowScroll50(benchmark::State& state) {
  StarWindow w(0);
  SView& v = w.widget->View();
  for (auto _ : state) {
    v.ScrollH(SB_LINERIGHT, 0);
    v.ScrollH(SB_LINELEFT, 0);
  }
  state.counters["scroll_time"] =
      benchmark::Counter(2.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WindowScroll50)->Unit(benchmark::kMillisecond)->UseRealTime();

// A full repaint of the window (the paths' coverage kept from the first).
void BM_WindowRepaint(benchmark::State& state) {
  StarWindow w(0);
  for (auto _ : state) w.widget->RedrawAll();
}
BENCHMARK(BM_WindowRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// The longest the window keeps input waiting while it repaints the whole
// drawing from the idle loop: one idle step of the repaint (it stops once
// its slice of time is over; the rest is drawn at the next steps, not
// timed here).
void BM_WindowIdleRepaintStep(benchmark::State& state) {
  StarWindow w(0);
  w.widget->SetRepaintSlice(static_cast<int>(state.range(0)));
  w.widget->RedrawAll();
  for (auto _ : state) {
    w.widget->Invalidate(nullptr, TRUE);
    QCoreApplication::sendPostedEvents(w.widget.get(), QEvent::MetaCall);
    state.PauseTiming();
    for (int i = 0; i < 1000 && w.widget->RepaintPending(); ++i) QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WindowIdleRepaintStep)->ArgName("slice_ms")->Arg(-1)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

std::unique_ptr<StarWindow> firstWindow;
std::unique_ptr<TrackerGrip> firstWindowGrip;
const bool windowTrackerFirstRegistered =
    first_call::Register("window_tracker_first_step", {[] {
                                                         firstWindow = std::make_unique<StarWindow>(500);
                                                         firstWindowGrip = std::make_unique<TrackerGrip>(firstWindow->widget->View());
                                                       },
                                                       [] { firstWindowGrip->FirstStep(firstWindow->widget->View()); }});

// One iteration: press on the tracker round 500 selected stars, 100 moves,
// release (the feedback erased, the change not applied).
void BM_WindowTrackerDrag100(benchmark::State& state) {
  StarWindow w(static_cast<int>(state.range(0)));
  SView& v = w.widget->View();
  SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
  v.RebuildTracker();
  SSelTracker* t = v.GetTracker();
  if (!t) {
    state.SkipWithError("no tracker");
    return;
  }
  const CRect r = t->GetRect();
  const CPoint start((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  for (auto _ : state) {
    auto dc = v.CreateClientDC();
    v.OnPrepareDC(dc.get());
    t->BeginDrag(kHitMiddle, start);
    for (int i = 1; i <= 100; ++i) t->DragTo(CPoint(start.x + i * 3, start.y + i), dc.get());
    t->EndDrag(dc.get());
  }
  state.counters["step_time"] =
      benchmark::Counter(100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  // The press and the first move in a fresh process, the median of five.
  state.counters["first_step_ms"] = first_call::MedianMilliseconds("window_tracker_first_step", 5);
}
BENCHMARK(BM_WindowTrackerDrag100)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

// A zoom step in and out again, with nothing kept (every path traced
// afresh at the new zoom), repainted from the idle loop: the time from the
// zoom command to the first picture shown (the old one scaled, with the
// first strips of the new one), the longest idle step, and the time until
// the new picture is complete.
void BM_WindowZoomStep(benchmark::State& state) {
  StarWindow w(0);
  w.widget->SetRepaintSlice(static_cast<int>(state.range(0)));
  SView& v = w.widget->View();
  double first = 0, longest = 0, whole = 0;
  int zooms = 0;
  bool in = true;
  for (auto _ : state) {
    SetDrawingCacheBudget(std::size_t(256) << 20);  // forgets what was kept
    QElapsedTimer all;
    all.start();
    if (in) v.OnZoomInStep();
    else v.ZoomOutStep();
    in = !in;
    QCoreApplication::sendPostedEvents(w.widget.get(), QEvent::MetaCall);
    const double shown = all.nsecsElapsed() / 1e6;
    first += shown;
    longest = std::max(longest, shown);
    for (int i = 0; i < 10000 && w.widget->RepaintPending(); ++i) {
      QElapsedTimer step;
      step.start();
      QApplication::processEvents();
      longest = std::max(longest, step.nsecsElapsed() / 1e6);
    }
    whole += all.nsecsElapsed() / 1e6;
    ++zooms;
  }
  state.counters["first_shown_ms"] = first / std::max(1, zooms);
  state.counters["longest_step_ms"] = longest;
  state.counters["complete_ms"] = whole / std::max(1, zooms);
}
BENCHMARK(BM_WindowZoomStep)->ArgName("slice_ms")->Arg(-1)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

}  // namespace

FIRST_CALL_MAIN()
