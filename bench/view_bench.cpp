// The drawing window on a document of 20,000 paths: one full repaint of the
// back buffer, and a 100-step drag of the selection tracker with its XOR
// feedback (the work done for each mouse move of a drag).
#include <benchmark/benchmark.h>

#include <QImage>

#include <memory>
#include <random>

#include "document/doc.h"
#include "path/path.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/qt_surface.h"
#include "tools/tool.h"
#include "view/view.h"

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
}
BENCHMARK(BM_TrackerDrag100)->Arg(1)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
