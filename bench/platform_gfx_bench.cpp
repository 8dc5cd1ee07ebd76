// Drawing-surface throughput: polygon fills into a large back buffer and
// XOR rubber-band rectangles.
#include <benchmark/benchmark.h>

#include <QImage>

#include <cmath>
#include <random>
#include <vector>

#include "platform/gfx/dc.h"
#include "platform/gfx/qt_surface.h"

namespace {

std::vector<std::vector<POINT>> makePolygons(int count, int points, int width, int height) {
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> cx(0, width), cy(0, height), radius(20, 150), jitter(0.5, 1.0);
  std::vector<std::vector<POINT>> out(static_cast<std::size_t>(count));
  for (auto& poly : out) {
    const double x = cx(rng), y = cy(rng), r = radius(rng);
    for (int i = 0; i < points; ++i) {
      const double a = 2 * M_PI * i / points;
      const double rr = r * jitter(rng);
      poly.push_back(POINT{static_cast<LONG>(x + rr * std::cos(a)), static_cast<LONG>(y + rr * std::sin(a))});
    }
  }
  return out;
}

void BM_Fill10000PolygonsOf100Points(benchmark::State& state) {
  QImage buffer(4000, 3000, QImage::Format_RGB32);
  buffer.fill(Qt::white);
  const auto polys = makePolygons(10000, 100, 4000, 3000);
  auto dc = CreateImageDC(&buffer);
  CBrush brush(RGB(30, 120, 200));
  dc->SelectObject(&brush);
  dc->SetPolyFillMode(WINDING);
  for (auto _ : state) {
    for (const auto& p : polys) dc->Polygon(p.data(), static_cast<int>(p.size()));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Fill10000PolygonsOf100Points)->Unit(benchmark::kMillisecond);

void BM_Xor1000RubberBandRectangles(benchmark::State& state) {
  QImage buffer(4000, 3000, QImage::Format_RGB32);
  buffer.fill(Qt::white);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> x(0, 3999), y(0, 2999);
  std::vector<RECT> rects;
  for (int i = 0; i < 1000; ++i) {
    const int x1 = x(rng), y1 = y(rng), x2 = x(rng), y2 = y(rng);
    rects.push_back(RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
  }
  auto dc = CreateImageDC(&buffer);
  dc->SetROP2(R2_NOTXORPEN);
  dc->SelectStockObject(NULL_BRUSH);
  for (auto _ : state) {
    for (const RECT& r : rects) dc->Rectangle(&r);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Xor1000RubberBandRectangles)->Unit(benchmark::kMillisecond);

}  // namespace
