// Saving and opening a large native document: 20,000 paths holding
// 1,000,000 nodes in all (lines and cubic curves).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "document/doc.h"
#include "path/path.h"

namespace {

constexpr int kPaths = 20000;
constexpr int kNodesPerPath = 50;

void FillLargeDocument(SDoc& doc) {
  for (int i = 0; i < kPaths; ++i) {
    auto* p = new EPath();
    std::vector<int> kinds;
    std::vector<CPoint> points;
    const int x0 = (i % 200) * 5000, y0 = (i / 200) * 5000;
    kinds.push_back(0);
    points.emplace_back(x0, y0);
    for (int n = 1; n < kNodesPerPath; ++n) {
      const int x = x0 + n * 80, y = y0 + (n % 2) * 900;
      if (n % 3 == 0) {
        kinds.push_back(2);
        points.emplace_back(x - 50, y + 300);
        points.emplace_back(x - 20, y - 300);
      } else {
        kinds.push_back(1);
      }
      points.emplace_back(x, y);
    }
    p->SetGeometry(kinds, points);
    p->RecalcBounds(1);
    doc.AppendElement(p);
  }
}

std::filesystem::path BenchFile() {
  return std::filesystem::temp_directory_path() / "pavrino_document_bench.ovn";
}

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

void BM_SaveDocument(benchmark::State& state) {
  SDoc doc;
  FillLargeDocument(doc);
  const CString path(BenchFile().string());
  for (auto _ : state) {
    if (!doc.OnSaveDocument(path)) state.SkipWithError("save failed");
  }
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(BenchFile())) / 1e6;
  state.counters["peak_RSS_MB"] = PeakMegabytes();
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenDocument(benchmark::State& state) {
  {
    SDoc doc;
    FillLargeDocument(doc);
    doc.OnSaveDocument(CString(BenchFile().string()));
  }
  std::size_t elements = 0;
  for (auto _ : state) {
    SDoc doc;
    if (!doc.OnOpenDocument(CString(BenchFile().string()))) state.SkipWithError("open failed");
    elements = doc.m_elements.size();
  }
  state.counters["elements"] = static_cast<double>(elements);
  state.counters["peak_RSS_MB"] = PeakMegabytes();
  std::filesystem::remove(BenchFile());
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

// 20,000 paths added one by one as one undo step (an import or a tool
// adding its pieces one after the other).
void BM_AddPathsOneByOne(benchmark::State& state) {
  SDoc source;
  FillLargeDocument(source);
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<SElem*> copies;
    copies.reserve(source.m_elements.size());
    for (SElem* e : source.m_elements) copies.push_back(e->Clone());
    auto doc = std::make_unique<SDoc>();
    state.ResumeTiming();
    bool first = true;
    for (SElem* e : copies) {
      doc->AddElement(e, first);
      first = false;
    }
    benchmark::DoNotOptimize(doc->m_elements.size());
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["paths"] = kPaths;
}
BENCHMARK(BM_AddPathsOneByOne)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Chaining 20,000 open segments laid end to end in shuffled order into one
// path (the "Join points in the path" command with its undo step).
static void BM_JoinPathEnds(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    SDoc doc;
    std::vector<int> order(20000);
    for (int i = 0; i < 20000; ++i) order[static_cast<std::size_t>(i)] = i;
    std::uint32_t seed = 7;
    for (int i = 19999; i > 0; --i) {
      seed = seed * 1664525u + 1013904223u;
      std::swap(order[static_cast<std::size_t>(i)], order[seed % static_cast<std::uint32_t>(i + 1)]);
    }
    for (int i : order) {
      auto* p = new EPath();
      p->SetGeometry({0, 1}, {CPoint(i * 100, (i % 2) * 50), CPoint(i * 100 + 100, ((i + 1) % 2) * 50)});
      p->m_closed = 0;
      p->RecalcBounds(1);
      doc.AppendElement(p);
    }
    state.ResumeTiming();
    doc.JoinPathEnds(nullptr, 1, true);
    benchmark::DoNotOptimize(doc.m_undoStep);
  }
}
BENCHMARK(BM_JoinPathEnds)->Unit(benchmark::kMillisecond)->Iterations(3);

// Pen colour and its Undo and Redo on 20,000 selected paths.
static void BM_PenColourUndoRedo(benchmark::State& state) {
  SDoc doc;
  FillLargeDocument(doc);
  for (SElem* e : doc.m_elements) e->Select(TRUE);
  COLORREF c = 0;
  for (auto _ : state) {
    doc.ApplyPenColor(nullptr, ++c, true);
    doc.Undo(nullptr);
    doc.Redo(nullptr);
  }
}
BENCHMARK(BM_PenColourUndoRedo)->Unit(benchmark::kMillisecond)->Iterations(3);

namespace {

// A view of 100 document units per pixel over the whole large document.
class BenchView : public DocView {
 public:
  CPoint DocToDev(int x, int y) const override { return CPoint(x / 100, 10000 - y / 100); }
  CRect DocToDevRect(int left, int bottom, int right, int top) const override {
    const CPoint a = DocToDev(left, bottom), b = DocToDev(right, top);
    return CRect(a.x, a.y, b.x, b.y);
  }
  void InvalidateArea(const CRect*, BOOL) override {}
  double ToDisplayUnit(double docLength) const override { return docLength / 10000.0; }
  CPoint DevToDoc(int x, int y) const override { return CPoint(x * 100, (10000 - y) * 100); }
  CRect DevToDocRect(const CRect& d) const override {
    return ElemRect(d.left * 100, (10000 - d.bottom) * 100, d.right * 100, (10000 - d.top) * 100);
  }
  CRect GetVisibleArea() const override { return CRect(0, 0, 10000, 10000); }
};

}  // namespace

// A rectangle dragged over two rows of the 20,000 paths (400 erased whole),
// then Undo and Redo.
static void BM_EraseRectUndoRedo(benchmark::State& state) {
  SDoc doc;
  FillLargeDocument(doc);
  BenchView view;
  for (auto _ : state) {
    const bool erased = doc.EraseInRect(&view, CRect(0, 7001, 10000, 7100));
    doc.Undo(&view);
    doc.Redo(&view);
    doc.Undo(&view);
    benchmark::DoNotOptimize(erased);
  }
}
BENCHMARK(BM_EraseRectUndoRedo)->Unit(benchmark::kMillisecond)->Iterations(3);

// The erasure alone.
static void BM_EraseRect(benchmark::State& state) {
  SDoc doc;
  FillLargeDocument(doc);
  BenchView view;
  for (auto _ : state) {
    const bool erased = doc.EraseInRect(&view, CRect(0, 7001, 10000, 7100));
    state.PauseTiming();
    doc.Undo(&view);
    state.ResumeTiming();
    benchmark::DoNotOptimize(erased);
  }
}
BENCHMARK(BM_EraseRect)->Unit(benchmark::kMillisecond)->Iterations(3);

// Chaining to the nearest end: 20,000 open segments laid end to end in
// shuffled order (the list the colour trapping hands over), into one path.
static void BM_ChainOpenPaths(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    SDoc doc;
    std::vector<int> order(20000);
    for (int i = 0; i < 20000; ++i) order[static_cast<std::size_t>(i)] = i;
    std::uint32_t seed = 11;
    for (int i = 19999; i > 0; --i) {
      seed = seed * 1664525u + 1013904223u;
      std::swap(order[static_cast<std::size_t>(i)], order[seed % static_cast<std::uint32_t>(i + 1)]);
    }
    SElemList list;
    for (int i : order) {
      auto* p = new EPath();
      p->SetGeometry({0, 1}, {CPoint(i * 100, (i % 2) * 50), CPoint(i * 100 + 100, ((i + 1) % 2) * 50)});
      p->m_closed = 0;
      p->RecalcBounds(1);
      list.push_back(p);
    }
    state.ResumeTiming();
    doc.ChainOpenPaths(nullptr, 1, list);
    benchmark::DoNotOptimize(list.size());
    state.PauseTiming();
    SDoc::DeleteListObjects(list);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ChainOpenPaths)->Unit(benchmark::kMillisecond)->Iterations(3);

// A rectangle over one node of a closed polyline of 100,000 nodes: the
// rest comes back as one chained piece, then Undo.
static void BM_EraseRectOneNodeOfALongPath(benchmark::State& state) {
  SDoc doc;
  std::vector<int> kinds(100001, 1);
  kinds[0] = 0;
  std::vector<CPoint> pts;
  for (int i = 0; i < 100000; ++i) pts.push_back(CPoint(1000 + i * 9, 500000 + (i % 2) * 40));
  pts.push_back(pts.front());
  auto* p = new EPath();
  p->SetGeometry(kinds, pts);
  p->m_closed = 1;
  p->RecalcBounds(1);
  doc.AppendElement(p);
  BenchView view;
  const CPoint at = view.DocToDev(pts[50000].x, pts[50000].y);
  for (auto _ : state) {
    const bool erased = doc.EraseInRect(&view, CRect(at.x - 1, at.y - 1, at.x + 1, at.y + 1));
    state.PauseTiming();
    doc.Undo(&view);
    state.ResumeTiming();
    benchmark::DoNotOptimize(erased);
  }
}
BENCHMARK(BM_EraseRectOneNodeOfALongPath)->Unit(benchmark::kMillisecond)->Iterations(3);
