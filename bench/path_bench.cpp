// Building, flattening and bounding a long path of mixed lines, cubic
// curves and arcs.  Each step must grow linearly with the node count.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "path/path.h"
#include "path/tests/test_view.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/raster_image.h"

namespace {

// A zig-zag band of nodes: line, cubic, arc, line, ... moving right.
void BuildPath(EPath& p, int nodes)
{
    p.m_kinds.clear();
    p.m_points.clear();
    p.m_kinds.reserve(static_cast<size_t>(nodes));
    p.m_points.reserve(static_cast<size_t>(nodes) * 3);
    int x = 0;
    p.m_kinds.push_back(kNodeMove);
    p.m_points.push_back(CPoint(0, 0));
    for (int i = 1; i < nodes; ++i) {
        switch (i % 3) {
        case 0:
            x += 500;
            p.AppendLinePoint(x, (i % 2) * 300);
            break;
        case 1: {
            const int y = p.m_points.back().y;
            p.AppendPoints(kNodeBezier, {CPoint(x + 100, y + 400), CPoint(x + 400, y + 400), CPoint(x + 500, y)});
            x += 500;
            break;
        }
        default: {
            // Half circle of radius 250 over the top to the next point.
            const int y = p.m_points.back().y;
            p.AppendArc(x + 250, y + 250, x + 500, y);
            x += 500;
            break;
        }
        }
    }
}

void BM_BuildPath(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        EPath p;
        BuildPath(p, n);
        benchmark::DoNotOptimize(p.m_points.data());
    }
    state.SetComplexityN(n);
}

void BM_FlattenPath(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    EPath p;
    BuildPath(p, n);
    std::vector<CPoint> out;
    for (auto _ : state) {
        out.clear();
        int idx = 0;
        for (int kind : p.m_kinds)
            p.FlattenNode(kind, idx, out, 1.0);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["points"] = static_cast<double>(out.size());
    state.SetComplexityN(n);
}

void BM_RecalcBounds(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    EPath p;
    BuildPath(p, n);
    for (auto _ : state) {
        p.RecalcBounds(1);
        benchmark::DoNotOptimize(p.m_bounds);
    }
    state.SetComplexityN(n);
}

void BM_BuildFlattenBound(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<CPoint> out;
    for (auto _ : state) {
        EPath p;
        BuildPath(p, n);
        out.clear();
        int idx = 0;
        for (int kind : p.m_kinds)
            p.FlattenNode(kind, idx, out, 1.0);
        p.RecalcBounds(1);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetComplexityN(n);
}


// A traced outline: a large rounded star of count short steps with a pixel
// jitter, closed.
void BuildTracedOutline(EPath& p, int count)
{
    std::vector<CPoint> pts;
    pts.reserve(static_cast<size_t>(count) + 1);
    for (int i = 0; i < count; ++i) {
        const double a = 2 * M_PI * i / count;
        const double r = 400000 + 60000 * std::sin(7 * a);
        pts.push_back(CPoint(static_cast<int>(r * std::cos(a)) + (i % 3) - 1,
                             static_cast<int>(r * std::sin(a)) + (i % 2)));
    }
    pts.push_back(pts.front());
    std::vector<int> kinds(pts.size(), kNodeLine);
    kinds[0] = kNodeMove;
    p.SetGeometry(kinds, pts);
    p.m_closed = 1;
}

void BM_CleanUpTracedOutline(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        EPath p;
        BuildTracedOutline(p, static_cast<int>(state.range(0)));
        state.ResumeTiming();
        // The tracing's clean-up: the corners sharpened, then segments merged
        // and arcs fitted.
        p.RemoveSuperfluousPoints(6, true);
        p.MergeSegmentsAndFitArcs(0, false, true, 1);
        benchmark::DoNotOptimize(p.m_points.data());
    }
}

void BM_ConvertToArcs(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        EPath p;
        BuildTracedOutline(p, static_cast<int>(state.range(0)));
        state.ResumeTiming();
        p.ConvertToArcs(32);
        benchmark::DoNotOptimize(p.m_points.data());
    }
}

void BM_SetDirection(benchmark::State& state)
{
    EPath p;
    BuildTracedOutline(p, static_cast<int>(state.range(0)));
    int d = 0;
    for (auto _ : state) {
        p.SetDirection(d);
        d = 1 - d;
        benchmark::DoNotOptimize(p.m_points.data());
    }
}

void BM_MeasureArea(benchmark::State& state)
{
    EPath p;
    BuildTracedOutline(p, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        double perimeter = 0;
        benchmark::DoNotOptimize(p.MeasureArea(&perimeter));
    }
}

// One node drag preview (the path kept aside, the node moved, its segments
// drawn in XOR, the path restored) on a long path: a mouse move's work.
void BM_DragNodePreview(benchmark::State& state)
{
    EPath p;
    BuildPath(p, static_cast<int>(state.range(0)));
    p.m_closed = 0;
    TestView view(100.0, 0, 40000);
    RasterImage img;
    img.Create(800, 600, 24);
    CImageDC dc(img);
    p.m_curNode = static_cast<int>(p.m_kinds.size()) / 2;
    int first = 0;
    for (int i = 0; i < p.m_curNode; ++i)
        first += NodePointCount(p.m_kinds[i]);
    p.m_curPoint = first;
    int x = 0;
    for (auto _ : state) {
        p.DragNodePreview(&view, &dc, 300 + (x++ % 50), 300);
    }
    dc.Release();
}

// Deleting every tenth node of a long path.
void BM_DeleteSelectedNodes(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        EPath p;
        BuildPath(p, static_cast<int>(state.range(0)));
        for (int i = 5; i < static_cast<int>(p.m_kinds.size()); i += 10)
            p.m_selNodes.push_back(i);
        std::sort(p.m_selNodes.begin(), p.m_selNodes.end());
        state.ResumeTiming();
        p.DeleteSelectedNodes(nullptr);
    }
}

// Setting 200 characters along a path of lines, curves and arcs: the
// point and direction of each from its distance along the path.
void BM_TextAlongPath(benchmark::State& state)
{
    EPath p;
    BuildPath(p, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A path just changed: its lengths are measured afresh.
        p.m_points[0].y ^= 1;
        const double total = p.GetLength();
        double angle = 0;
        CPoint at;
        for (int c = 0; c < 200; ++c)
            benchmark::DoNotOptimize(p.PointAtDistance(total * (c + 0.5) / 200.0, &angle, &at, total));
        benchmark::DoNotOptimize(at);
    }
}

}  // namespace

BENCHMARK(BM_TextAlongPath)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragNodePreview)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteSelectedNodes)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildPath)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Complexity(benchmark::oN);
BENCHMARK(BM_FlattenPath)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Complexity(benchmark::oN);
BENCHMARK(BM_RecalcBounds)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Complexity(benchmark::oN);
BENCHMARK(BM_BuildFlattenBound)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Complexity(benchmark::oN);
BENCHMARK(BM_CleanUpTracedOutline)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertToArcs)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetDirection)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasureArea)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The convex hull of 5,000 scattered points (the most the hull takes).
void BM_ConvexHull5000(benchmark::State& state)
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> coord(-100000, 100000);
    EPath path;
    path.m_kinds.assign(5000, kNodeLine);
    path.m_kinds[0] = kNodeMove;
    for (int i = 0; i < 5000; ++i) path.m_points.emplace_back(coord(rng), coord(rng));
    path.RecalcBounds(1);
    for (auto _ : state) {
        double area = 0;
        benchmark::DoNotOptimize(path.ConvexHull(nullptr, &area, false));
        benchmark::DoNotOptimize(area);
    }
}
BENCHMARK(BM_ConvexHull5000)->Unit(benchmark::kMillisecond);
