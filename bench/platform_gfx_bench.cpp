// Drawing-surface throughput: polygon fills into a large back buffer and
// XOR rubber-band rectangles.
#include <benchmark/benchmark.h>

#include <QImage>

#include <cmath>
#include <random>
#include <vector>

#include "platform/gfx/dc.h"
#include "platform/gfx/graphics.h"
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

// A zoomed-in view: 20,000 smoothed, filled and stroked stars spread over an
// area nine times the back buffer, so most of them lie outside it.
void BM_SmoothedStarsMostlyOffScreen(benchmark::State& state) {
  QImage buffer(1920, 1080, QImage::Format_RGB32);
  std::mt19937 rng(42);
  std::uniform_real_distribution<float> cx(-1920, 2 * 1920), cy(-1080, 2 * 1080);
  std::vector<gdiplus::GraphicsPath> paths(20000);
  for (auto& path : paths) {
    const float x = cx(rng), y = cy(rng);
    std::vector<gdiplus::PointF> pts;
    for (int k = 0; k < 50; ++k) {
      const double a = 2 * M_PI * k / 50, r = k % 2 ? 10.0 : 17.0;
      pts.push_back({x + static_cast<float>(r * std::cos(a)), y + static_cast<float>(r * std::sin(a))});
    }
    path.AddPolygon(pts.data(), static_cast<int>(pts.size()));
  }
  auto dc = CreateImageDC(&buffer);
  const gdiplus::SolidBrush brush(gdiplus::MakeARGB(255, 30, 120, 200));
  gdiplus::Pen pen(gdiplus::MakeARGB(255, 0, 0, 0), 1.3f);
  pen.SetLineJoin(gdiplus::LineJoinRound);
  for (auto _ : state) {
    buffer.fill(Qt::white);
    for (const auto& path : paths) {
      gdiplus::Graphics g(dc.get());
      g.SetSmoothingMode(gdiplus::SmoothingModeAntiAlias);
      g.FillPath(&brush, &path);
      g.DrawPath(&pen, &path);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_SmoothedStarsMostlyOffScreen)->Unit(benchmark::kMillisecond);

}  // namespace
