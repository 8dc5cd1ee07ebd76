// Shape elements in bulk: saving and opening a native document of 20,000
// shapes of every kind, and drawing 500 transparent shadows into a
// 1920 x 1080 back buffer.
#include <benchmark/benchmark.h>

#include <QImage>

#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "document/doc.h"
#include "elements/shapes/circle.h"
#include "elements/shapes/drill_point.h"
#include "elements/shapes/ellipse.h"
#include "elements/shapes/registre.h"
#include "elements/shapes/shadow.h"
#include "elements/shapes/template.h"
#include "elements/tests/draw_view.h"
#include "platform/gfx/qt_surface.h"

namespace {

// Times three jobs on shape elements: writing a document of them to disk, reading it back, and
// drawing shadows straight into an image. The save and open cases both fill a document through
// FillShapes and use the one path from BenchFile. The open case writes its own file first, so it
// does not need the save case to have run, and removes the file at the end. The shadow case uses
// no document and calls Draw on each shadow itself.
constexpr int kShapes = 20000;

// Eight kinds in turn: ellipse, pie, whole circle, shadow, corner mark,
// drill point, text frame and choice frame, on a grid of 5000 units.  (A
// dimension line holds a text element for its label; it joins when the
// text element is there.)
SElem* MakeShape(int i)
{
    // Fills 200 columns, then moves up a row: i = 4321 is column 121, row 21, so x = 605000 and y
    // = 105000.
    const int x = (i % 200) * 5000, y = (i / 200) * 5000;
    switch (i % 8) {
    case 0:
        return new EEllipse(x, y, x + 4000, y + 2500);
    case 1: {
        auto* c = new ECircle(x, y, x + 4000, y + 4000);
        c->m_endPoint = CPoint(x + 2000, y + 4000);
        return c;
    }
    case 2:
        return new ECircle(x, y, x + 3000, y + 3000);
    case 3: {
        // The source ends with this block while the shadow is returned, so the shadow must not go
        // back to it after construction.
        EEllipse source(x, y, x + 3000, y + 2000);
        return new CShadow(&source, 400, -400, RGB(90, 90, 90));
    }
    case 4: {
        auto* m = new CRegistre(3);
        m->SetShape(3);
        m->Translate(0, 0, x, y);
        return m;
    }
    case 5: {
        auto* d = new CPointDrille;
        d->Set(x + 2000, y + 2000, 0.125);
        return d;
    }
    case 6: {
        // The template takes its box in units of 10,000: i = 6 has x = 30000 and y = 0, which
        // gives 3.0, 0.0 to 3.4, 0.2.
        auto* t = new CTemplate(x / 10000.0, y / 10000.0, x / 10000.0 + 0.4, y / 10000.0 + 0.2);
        t->m_kind = CTemplate::kText;
        t->m_text = "Name";
        t->m_idCode = "N";
        return t;
    }
    default: {
        auto* t = new CTemplate(x / 10000.0, y / 10000.0, x / 10000.0 + 0.3, y / 10000.0 + 0.2);
        t->m_kind = CTemplate::kChoice;
        return t;
    }
    }
}

void FillShapes(SDoc& doc)
{
    for (int i = 0; i < kShapes; ++i) doc.AppendElement(MakeShape(i));
}

std::filesystem::path BenchFile() { return std::filesystem::temp_directory_path() / "pavrino_shapes_bench.ovn"; }

void BM_SaveShapes(benchmark::State& state)
{
    SDoc doc;
    FillShapes(doc);
    const CString path(BenchFile().string());
    for (auto _ : state) {
        if (!doc.OnSaveDocument(path)) state.SkipWithError("save failed");
    }
    state.counters["shapes"] = kShapes;
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(BenchFile())) / 1e6;
}
BENCHMARK(BM_SaveShapes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenShapes(benchmark::State& state)
{
    {
        // This document is gone before the timing starts; only its file is left for the loop.
        SDoc doc;
        FillShapes(doc);
        doc.OnSaveDocument(CString(BenchFile().string()));
    }
    std::size_t elements = 0;
    for (auto _ : state) {
        // A new document for each pass, so nothing piles up; its construction and destruction are
        // part of the measured time.
        SDoc doc;
        if (!doc.OnOpenDocument(CString(BenchFile().string()))) state.SkipWithError("open failed");
        elements = doc.m_elements.size();
    }
    if (elements != static_cast<std::size_t>(kShapes)) state.SkipWithError("shapes lost on the way");
    state.counters["shapes"] = static_cast<double>(elements);
    std::filesystem::remove(BenchFile());
}
BENCHMARK(BM_OpenShapes)->Unit(benchmark::kMillisecond)->Iterations(3);

// 500 shadows of filled ellipses about 80 x 60 pixels, spread over the
// screen at 50 units per pixel.
void BM_Draw500Shadows(benchmark::State& state)
{
    DrawTestView view;
    view.sx = view.sy = 50.0;
    view.width = 1920;
    view.height = 1080;
    std::mt19937 rng(7);
    // The limits keep the whole ellipse in view: the largest x is 96000 - 4000 = 92000, and 92000
    // + 4000 is just the width of 1920 pixels.
    std::uniform_int_distribution<int> px(0, 1920 * 50 - 4000), py(0, 1080 * 50 - 3000);
    std::vector<std::unique_ptr<CShadow>> shadows;
    for (int i = 0; i < 500; ++i) {
        const int x = px(rng), y = py(rng);
        EEllipse source(x, y, x + 4000, y + 3000);
        source.m_pen.lopnStyle = PS_SOLID;
        source.m_pen.lopnWidth.x = 50;
        source.m_brush.lbStyle = BS_SOLID;
        source.m_brush.lbColor = RGB(200, 40, 40);
        shadows.push_back(std::make_unique<CShadow>(&source, 600, -600, RGB(120, 120, 140)));
    }
    QImage image(1920, 1080, QImage::Format_RGB32);
    CSurface surface;
    SetSurfaceImage(surface, &image);
    for (auto _ : state) {
        // Needed in each pass, since transparent shadows drawn over the last pass's result would
        // grow darker.
        image.fill(qRgb(255, 255, 255));
        CClientDC dc(&surface);
        for (auto& s : shadows) s->Draw(&view, &dc, 0, 0, 1920, 1080, R2_COPYPEN);
    }
    SetSurfaceImage(surface, nullptr);
    state.counters["shadows"] = 500;
}
BENCHMARK(BM_Draw500Shadows)->Unit(benchmark::kMillisecond);

}  // namespace
