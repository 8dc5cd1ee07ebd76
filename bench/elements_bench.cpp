// Element library timings: ordering a document's elements, and writing and
// reading shape records through the archive.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "color/format_level.h"
#include "elements/shape.h"
#include "elements/sort.h"
#include "platform/archive.h"
#include "platform/file.h"

namespace {

// Fills the list with n boxes, 80 units wide, whose left edges step by 100, so neighbours never
// overlap. With nested set, items 2k and 2k+1 share one step: items 2 and 3 span x 100 to 180 and
// 120 to 160, the second wholly inside the first.
std::vector<std::unique_ptr<EShape>> MakeShapes(int n, bool nested)
{
    std::vector<std::unique_ptr<EShape>> shapes;
    shapes.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (nested) {
            // Letters with a counter each: an outline and a hole inside it.
            const int x = (i / 2) * 100;
            if (i % 2 == 0)
                shapes.push_back(std::make_unique<EShape>(x, 0, x + 80, 80));
            else
                shapes.push_back(std::make_unique<EShape>(x + 20, 20, x + 60, 60));
        } else {
            shapes.push_back(std::make_unique<EShape>(i * 100, 0, i * 100 + 80, 80));
        }
    }
    return shapes;
}

void BM_SortSideBySide(benchmark::State& state)
{
    auto shapes = MakeShapes(static_cast<int>(state.range(0)), state.range(1) != 0);
    std::vector<SElem*> list;
    // The list only borrows the pointers, so shapes has to outlive the timed loop.
    for (auto& s : shapes) list.push_back(s.get());
    // The list is built once, so any reordering SortList leaves in it carries into the next
    // iteration.
    for (auto _ : state) {
        SSort sort;
        sort.SortList(list, RGB(255, 255, 255));
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The second argument selects nesting: {5000, 1} sorts 2500 outlines with one hole each.
BENCHMARK(BM_SortSideBySide)->Args({1000, 0})->Args({5000, 0})->Args({5000, 1})->Args({20000, 1})->Args({100000, 0})->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

void BM_ShapeRecords(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    auto shapes = MakeShapes(n, false);
    g_formatLevel = 107;
    for (auto _ : state) {
        CMemFile f;
        {
            // The inner scope ends the storing archive before the bytes of f are read back.
            CArchive ar(&f, CArchive::store);
            for (auto& s : shapes) s->Serialize(ar);
            ar.Close();
        }
        CArchive in(f.Data().data(), f.Data().size());
        // No count is written ahead of the records, so reading relies on the same n.
        for (int i = 0; i < n; ++i) {
            EShape s;
            in.SetObjectSchema(107);
            s.Serialize(in);
            benchmark::DoNotOptimize(s.m_bounds);
        }
    }
    // One item is a shape both written and read.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ShapeRecords)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
