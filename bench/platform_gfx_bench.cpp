// Drawing-surface throughput: polygon fills into a large back buffer and
// XOR rubber-band rectangles; smoothed stars traced by our rasteriser, by
// the toolkit's raster engine and by the cairo library, side by side.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/gfx/dc.h"
#include "platform/gfx/graphics.h"
#include "platform/gfx/qt_surface.h"
#include "platform/gfx/scan_raster.h"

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

// One frame of 20,000 smoothed stars of 50 points (17 and 10 pixels), each
// filled and, with a pen, outlined 1.3 pixels wide with round joins, on one
// thread with nothing kept from the frame before: by engine 0 our
// rasteriser, 1 the toolkit's raster engine, 2 cairo's image surface.
void BM_StarsByEngine(benchmark::State& state) {
  const int engine = static_cast<int>(state.range(0));
  const bool withPen = state.range(1) != 0;
  QImage buffer(1920, 1080, QImage::Format_RGB32);
  std::mt19937 rng(42);
  std::uniform_real_distribution<float> cx(0, 1920), cy(0, 1080);
  std::uniform_int_distribution<int> colour(0, 255);
  struct Star {
    std::vector<gdiplus::PointF> pts;
    gdiplus::GraphicsPath path;
    QPainterPath qpath;
    int r, g, b;
  };
  std::vector<Star> stars(20000);
  for (Star& s : stars) {
    const float x = cx(rng), y = cy(rng);
    for (int k = 0; k < 50; ++k) {
      const double a = 2 * M_PI * k / 50, r = k % 2 ? 10.0 : 17.0;
      s.pts.push_back({x + static_cast<float>(r * std::cos(a)), y + static_cast<float>(r * std::sin(a))});
    }
    s.path.AddPolygon(s.pts.data(), static_cast<int>(s.pts.size()));
    s.qpath.moveTo(s.pts[0].X, s.pts[0].Y);
    for (std::size_t k = 1; k < s.pts.size(); ++k) s.qpath.lineTo(s.pts[k].X, s.pts[k].Y);
    s.qpath.closeSubpath();
    s.r = colour(rng);
    s.g = colour(rng);
    s.b = colour(rng);
  }
  const int savedThreads = DrawingThreads();
  SetDrawingThreads(1);
  SetDrawingCacheBudget(0);
  auto dc = CreateImageDC(&buffer);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(buffer.bits(), CAIRO_FORMAT_RGB24, buffer.width(),
                                                                 buffer.height(), static_cast<int>(buffer.bytesPerLine()));
  cairo_t* cr = cairo_create(surface);
  for (auto _ : state) {
    buffer.fill(Qt::white);
    if (engine == 0) {
      gdiplus::Pen pen(gdiplus::MakeARGB(255, 0, 0, 0), 1.3f);
      pen.SetLineJoin(gdiplus::LineJoinRound);
      for (const Star& s : stars) {
        gdiplus::Graphics g(dc.get());
        g.SetSmoothingMode(gdiplus::SmoothingModeAntiAlias);
        const gdiplus::SolidBrush brush(gdiplus::MakeARGB(255, static_cast<BYTE>(s.r), static_cast<BYTE>(s.g),
                                                          static_cast<BYTE>(s.b)));
        g.FillPath(&brush, &s.path);
        if (withPen) g.DrawPath(&pen, &s.path);
      }
    } else if (engine == 1) {
      QPainter p(&buffer);
      p.setRenderHint(QPainter::Antialiasing, true);
      QPen pen(Qt::black, 1.3);
      pen.setJoinStyle(Qt::RoundJoin);
      for (const Star& s : stars) {
        p.fillPath(s.qpath, QColor(s.r, s.g, s.b));
        if (withPen) p.strokePath(s.qpath, pen);
      }
    } else {
      cairo_surface_flush(surface);
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
      cairo_set_line_width(cr, 1.3);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      for (const Star& s : stars) {
        cairo_new_path(cr);
        cairo_move_to(cr, s.pts[0].X, s.pts[0].Y);
        for (std::size_t k = 1; k < s.pts.size(); ++k) cairo_line_to(cr, s.pts[k].X, s.pts[k].Y);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, s.r / 255.0, s.g / 255.0, s.b / 255.0);
        if (withPen) {
          cairo_fill_preserve(cr);
          cairo_set_source_rgb(cr, 0, 0, 0);
          cairo_stroke(cr);
        } else {
          cairo_fill(cr);
        }
      }
      cairo_surface_flush(surface);
    }
    benchmark::ClobberMemory();
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  SetDrawingThreads(savedThreads);
  SetDrawingCacheBudget(std::size_t(256) << 20);
  state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_StarsByEngine)
    ->ArgNames({"engine", "pen"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Unit(benchmark::kMillisecond);

// Coverage of traced outlines alone: the fills and 1.3-pixel round-joined
// pen rings of 5,000 small stars (the size the page shows), traced to edges
// once, then turned into coverage (smoothed or plain) and painted on one
// thread.
void BM_CoverStarEdges(benchmark::State& state) {
  const bool pen = state.range(0) != 0;
  const bool smooth = state.range(1) != 0;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> cx(20, 1900), cy(20, 1060);
  std::vector<gfx_raster::EdgeList> lists(5000);
  gfx_raster::StrokeStyle style;
  style.width = 1.3;
  style.join = gfx_raster::Join::Round;
  style.nearEnough = smooth ? 0.08 : 0.0;
  std::size_t edges = 0;
  for (gfx_raster::EdgeList& list : lists) {
    const double x = cx(rng), y = cy(rng);
    gfx_raster::Outline outline;
    for (int k = 0; k < 50; ++k) {
      const double a = 2 * M_PI * k / 49, r = k % 2 ? 10.5 : 17.5;
      const gfx_raster::Pt p{x + r * std::cos(a), y + r * std::sin(a)};
      if (k == 0) {
        outline.moveTo(p);
      } else if (k % 5 == 0) {
        outline.cubicTo({p.x + 1.5, p.y - 1.5}, {p.x - 1.5, p.y + 1.5}, p, 0.25);
      } else {
        outline.lineTo(p);
      }
    }
    outline.close();
    outline.finish();
    if (pen) {
      gfx_raster::AppendStrokeEdges(outline, style, list);
    } else {
      gfx_raster::AppendFillEdges(outline, list);
    }
    edges += list.edges().size();
  }
  QImage buffer(1920, 1080, QImage::Format_RGB32);
  buffer.fill(Qt::white);
  const gfx_raster::Target target{reinterpret_cast<std::uint32_t*>(buffer.bits()),
                                  static_cast<int>(buffer.bytesPerLine() / 4), 1920, 1080};
  const gfx_raster::Clip clip{0, 0, 1920, 1080};
  gfx_raster::CoverageMask mask;
  gfx_raster::Paint paint;
  paint.antialias = smooth;
  for (auto _ : state) {
    for (const gfx_raster::EdgeList& list : lists) {
      gfx_raster::CoverEdges(list, smooth, false, clip, mask);
      gfx_raster::PaintMask(mask, paint, target, clip);
    }
    benchmark::ClobberMemory();
  }
  state.counters["edges"] = static_cast<double>(edges);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lists.size()));
}
BENCHMARK(BM_CoverStarEdges)
    ->ArgNames({"pen", "smooth"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond);

// One star of the screen benchmark's size round (x, y): 50 nodes on radii
// of 13 and 7.8 pixels, every fifth piece a gentle cubic, closed.
void AddScreenStar(gfx_raster::Outline& outline, double x, double y) {
  gfx_raster::Pt prev{};
  for (int k = 0; k < 50; ++k) {
    const double a = 2 * M_PI * k / 49, r = k % 2 ? 7.8 : 13.0;
    const gfx_raster::Pt p{x + r * std::cos(a), y + r * std::sin(a)};
    if (k == 0) {
      outline.moveTo(p);
    } else if (k % 5 == 0) {
      outline.cubicTo({(2 * prev.x + p.x) / 3, (2 * prev.y + p.y) / 3 + 1.3},
                      {(prev.x + 2 * p.x) / 3, (prev.y + 2 * p.y) / 3 - 1.3}, p, 0.25);
    } else {
      outline.lineTo(p);
    }
    prev = p;
  }
  outline.close();
  outline.finish();
}

// Only the building of stroke outlines: 20,000 stars of the screen
// benchmark's size at page zoom (radii 13 and 7.8 pixels, 39 lines and 10
// small S curves each) turned into edges under a 1.3 pixel round pen, on
// one thread, smoothed (split no finer than 0.08 px) or plain (0.03 px).
// With kept:1 the outlines are built as the screen pass builds a stroke's
// (curves kept unflattened, points a quarter pixel apart at least) and the
// pen is set as it sets a smoothed 1.3 pixel pen (joins of two turns in
// chords 0.152 px in, their corners winning back 0.78). edge_digest sums
// the edges' bits: a change that keeps it keeps every edge.
void BM_BuildStarStrokeEdges(benchmark::State& state) {
  const bool smooth = state.range(0) != 0;
  const bool kept = state.range(1) != 0;
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> cx(20, 1400), cy(20, 1080);
  std::vector<gfx_raster::Outline> outlines(20000);
  for (gfx_raster::Outline& outline : outlines) {
    if (kept) {
      outline.minStep = 0.25;
      outline.curvesKept = true;
    }
    const double x = cx(rng), y = cy(rng);
    AddScreenStar(outline, x, y);
  }
  gfx_raster::StrokeStyle style;
  style.width = 1.3;
  style.join = gfx_raster::Join::Round;
  style.nearEnough = smooth ? 0.08 : 0.03;
  style.joinArcSag = smooth ? (kept ? 0.152 : 0.08) : 0.0;
  if (smooth && kept) style.joinWinBack = 0.78;
  gfx_raster::EdgeList list;
  std::size_t edges = 0;
  for (auto _ : state) {
    edges = 0;
    for (const gfx_raster::Outline& outline : outlines) {
      list.clear();
      gfx_raster::AppendStrokeEdges(outline, style, list);
      benchmark::DoNotOptimize(list.top());
      edges += list.edges().size();
    }
  }
  std::uint64_t digest = 0;
  for (const gfx_raster::Outline& outline : outlines) {
    list.clear();
    gfx_raster::AppendStrokeEdges(outline, style, list);
    for (const gfx_raster::Edge& e : list.edges())
      for (const double v : {e.x0, e.y0, e.x1, e.y1}) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        digest = digest * 1000003u + bits;
      }
  }
  state.counters["edges_per_star"] = static_cast<double>(edges) / static_cast<double>(outlines.size());
  state.counters["edge_digest"] = static_cast<double>(digest % 999983u);
}
BENCHMARK(BM_BuildStarStrokeEdges)
    ->ArgNames({"smooth", "kept"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The coverage of a plain 1.3 pixel round pen along 20,000 stars of the
// screen benchmark's size (their curves kept, as the screen pass strokes
// them), on one thread: route 0 builds the stroke outline and fills it,
// route 1 lays the pen piece by piece (the route the screen takes).
void BM_PlainStarStrokeCoverage(benchmark::State& state) {
  const bool pieces = state.range(0) != 0;
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> cx(20, 1900), cy(20, 1060);
  std::vector<gfx_raster::Outline> outlines(20000);
  for (gfx_raster::Outline& outline : outlines) {
    outline.minStep = 0.25;
    outline.curvesKept = true;
    const double x = cx(rng), y = cy(rng);
    AddScreenStar(outline, x, y);
  }
  gfx_raster::StrokeStyle style;
  style.width = 1.3;
  style.join = gfx_raster::Join::Round;
  style.startCap = style.endCap = gfx_raster::Cap::Round;
  style.nearEnough = 0.03;
  const gfx_raster::Clip clip{0, 0, 1920, 1080};
  gfx_raster::EdgeList list;
  gfx_raster::CoverageMask mask;
  std::size_t runs = 0;
  for (auto _ : state) {
    runs = 0;
    for (const gfx_raster::Outline& outline : outlines) {
      if (pieces) {
        gfx_raster::CoverThinPlainStroke(outline, style, clip, mask);
      } else {
        list.clear();
        gfx_raster::AppendStrokeEdges(outline, style, list);
        gfx_raster::CoverEdges(list, false, false, clip, mask);
      }
      runs += mask.runs.size();
    }
  }
  state.counters["runs_per_star"] = static_cast<double>(runs) / static_cast<double>(outlines.size());
}
BENCHMARK(BM_PlainStarStrokeCoverage)->ArgNames({"pieces"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Only the painting of kept coverage: the fills and 1.3 pixel round-pen
// rings of 1,024 stars of the screen benchmark's size (a batch of the
// drawing queue, its coverage still in the processor's cache), traced once,
// then laid in random colours over a 1920 x 1080 buffer band by band (32
// rows, as the queue paints them), twenty times over, on one thread: as
// many pixels as the screen benchmark's 20,000 stars.
void BM_PaintStarMasks(benchmark::State& state) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> cx(20, 1900), cy(20, 1060);
  std::uniform_int_distribution<std::uint32_t> colour(0, 0xFFFFFF);
  gfx_raster::StrokeStyle style;
  style.width = 1.3;
  style.join = gfx_raster::Join::Round;
  style.nearEnough = 0.08;
  style.joinArcSag = 0.152;
  style.joinWinBack = 0.78;
  const gfx_raster::Clip whole{0, 0, 1920, 1080};
  struct Painted {
    gfx_raster::CoverageMask mask;
    gfx_raster::Paint paint;
  };
  std::vector<Painted> masks;
  constexpr int kStars = 1024, kTimes = 20;
  masks.reserve(2 * kStars);
  gfx_raster::EdgeList list;
  std::size_t pixels = 0;
  for (int i = 0; i < kStars; ++i) {
    const double x = cx(rng), y = cy(rng);
    gfx_raster::Outline outline;
    AddScreenStar(outline, x, y);
    for (int pen = 0; pen < 2; ++pen) {
      list.clear();
      if (pen) gfx_raster::AppendStrokeEdges(outline, style, list);
      else gfx_raster::AppendFillEdges(outline, list);
      Painted& p = masks.emplace_back();
      gfx_raster::CoverEdges(list, true, false, whole, p.mask);
      p.paint.argb = pen ? 0xFF000000u : 0xFF000000u | colour(rng);
      for (const auto& run : p.mask.runs) pixels += static_cast<std::size_t>(run.len) * kTimes;
    }
  }
  QImage buffer(1920, 1080, QImage::Format_RGB32);
  const gfx_raster::Target target{reinterpret_cast<std::uint32_t*>(buffer.bits()),
                                  static_cast<int>(buffer.bytesPerLine() / 4), 1920, 1080};
  for (auto _ : state) {
    state.PauseTiming();
    buffer.fill(Qt::white);
    state.ResumeTiming();
    for (int times = 0; times < kTimes; ++times) {
      for (int top = 0; top < 1080; top += 32) {
        const gfx_raster::Clip band{0, top, 1920, std::min(1080, top + 32)};
        for (const Painted& p : masks) {
          if (p.mask.bottom() <= band.top || p.mask.top >= band.bottom) continue;
          gfx_raster::PaintMask(p.mask, p.paint, target, band);
        }
      }
    }
    benchmark::ClobberMemory();
  }
  // Two builds that paint the same bytes show the same number.
  std::uint32_t digest = 2166136261u;
  for (int y = 0; y < 1080; ++y) {
    const uchar* line = buffer.constScanLine(y);
    for (int i = 0; i < 1920 * 4; ++i) digest = (digest ^ line[i]) * 16777619u;
  }
  state.counters["pixels"] = static_cast<double>(pixels);
  state.counters["digest"] = static_cast<double>(digest);
}
BENCHMARK(BM_PaintStarMasks)->Unit(benchmark::kMillisecond);

}  // namespace
