// The distortion tool on a drawing of 50,000 nodes (12,500 selected paths of
// four corners) at 1920 x 1080: one drag step of an envelope corner (the
// outline rubbed out and drawn again) and the release (every node warped
// again and the view repainted).
#include <benchmark/benchmark.h>

#include <QImage>
#include <memory>
#include <random>

#include "document/doc.h"
#include "path/path.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/qt_surface.h"
#include "tools/effects/tool_distortion.h"
#include "view/view.h"

namespace {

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

struct Scene {
  SDoc doc;
  BufferHost host{1920, 1080};
  std::unique_ptr<SView> view;
  Scene() {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> pos(0, 400000), size(1000, 8000);
    for (int i = 0; i < 12500; ++i) {  // 12,500 open quads: 50,000 nodes
      auto* p = new EPath();
      const int x = pos(rng), y = pos(rng), w = size(rng), h = size(rng);
      p->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine};
      p->m_points = {CPoint(x, y), CPoint(x + w, y), CPoint(x + w, y + h), CPoint(x, y + h)};
      p->SetPenColor(RGB(0, 0, 0), 0);
      p->RecalcBounds(1);
      p->Select(TRUE);
      doc.AddElement(p, false);
      doc.AddSelectionKind(p);
    }
    view = std::make_unique<SView>(&doc, &host);
    view->SetClientSize(1920, 1080);
    view->m_initialLayout = 0;
    view->OnZoomAll();
    SetCurrentTool(view.get(), nullptr, kToolDistortion, FALSE);
    DistortionTool().m_linesToCurves = 0;
    DistortionTool().StartFromSelection(view.get());
  }
  ~Scene() { DistortionTool().EndEdit(view.get()); }
};

void BM_DistortionDragStep(benchmark::State& state) {
  Scene scene;
  SToolDistortion& tool = DistortionTool();
  const CPoint corner = tool.m_boxes[0].G(3, 3);
  const CPoint at = scene.view->DocToDev(corner.x, corner.y);
  CClientDC dc(&scene.host.surface);
  dc.SetROP2(R2_NOTXORPEN);
  tool.OnLButtonDown(scene.view.get(), &dc, MK_LBUTTON, at.x, at.y);
  int k = 0;
  for (auto _ : state) {
    ++k;
    tool.OnMouseMove(scene.view.get(), &dc, MK_LBUTTON, at.x + (k % 40), at.y - (k % 30));
  }
  tool.m_dragging = 0;
  tool.OnLButtonUp(scene.view.get(), &dc, 0, at.x, at.y);
}
BENCHMARK(BM_DistortionDragStep)->Unit(benchmark::kMillisecond);

void BM_DistortionRelease(benchmark::State& state) {
  Scene scene;
  SToolDistortion& tool = DistortionTool();
  int k = 0;
  for (auto _ : state) {
    ++k;
    const CPoint corner = tool.m_boxes[0].G(3, 3);
    tool.m_boxes[0].G(3, 3) = CPoint(corner.x + (k % 2 ? 500 : -500), corner.y);
    tool.RecomputeInterior();
    tool.ApplyToSelection(scene.view.get());
    CClientDC dc(&scene.host.surface);
    scene.view->OnDraw(&dc);
  }
  state.counters["nodes"] = 50000;
}
BENCHMARK(BM_DistortionRelease)->Unit(benchmark::kMillisecond);

// The release's warp alone, without the repaint.
void BM_DistortionRewarp(benchmark::State& state) {
  Scene scene;
  SToolDistortion& tool = DistortionTool();
  int k = 0;
  for (auto _ : state) {
    ++k;
    const CPoint corner = tool.m_boxes[0].G(3, 3);
    tool.m_boxes[0].G(3, 3) = CPoint(corner.x + (k % 2 ? 500 : -500), corner.y);
    tool.RecomputeInterior();
    tool.ApplyToSelection(scene.view.get());
  }
}
BENCHMARK(BM_DistortionRewarp)->Unit(benchmark::kMillisecond);

}  // namespace
