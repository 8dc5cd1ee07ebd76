// Tracing a 4000 x 3000 1-bit picture of shapes and stroke letters with the
// batch pass, and its centre lines (the whole command, then the thinning
// alone beside a plain visit of every cell each round, on one run); the
// batch pass against potrace on the same picture: the time of the first
// call in the process, the warm mean, and the pixels that differ from the
// picture when the outlines are filled back by one rasteriser (pixel
// centres, even-odd within one outline, outlines painted in order with
// their own fill colour); and the nodes each gives (potrace's curve and line
// segments, a move per outline).  PAVRINO_TRACE_DIFFERENCES=file.ppm writes
// the traced picture's differences: red for ink lost, blue for ink added.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "document/doc.h"
#include "path/path.h"
#include "raster/bitmap.h"
#include "raster/tests/drawn_back.h"
#include "raster/tests/thinning_reference.h"
#include "raster/vectorize/centre_lines.h"
#include "raster/vectorize/tool_take_col_bmp.h"
#include "view/tests/view_test_support.h"

namespace {

constexpr int kW = 4000, kH = 3000;
constexpr int kUnitsPerPixel = 10;

using drawn_back::FillRings;
using drawn_back::Ring;

void Paint(std::vector<std::uint8_t>& ink, const std::vector<Ring>& rings, bool nonzero, std::uint8_t value)
{
    FillRings(rings, nonzero, kW, kH, [&](int y, int a, int b) {
        std::fill(ink.begin() + static_cast<std::ptrdiff_t>(y) * kW + a,
                  ink.begin() + static_cast<std::ptrdiff_t>(y) * kW + b + 1, value);
    });
}

Ring Circle(double cx, double cy, double r)
{
    Ring ring;
    for (int i = 0; i < 96; ++i)
        ring.emplace_back(cx + r * std::cos(i * 2 * M_PI / 96), cy + r * std::sin(i * 2 * M_PI / 96));
    return ring;
}

// A thick stroke from a to b with round ends.
void Stroke(std::vector<std::uint8_t>& ink, double ax, double ay, double bx, double by, double width)
{
    const double len = std::hypot(bx - ax, by - ay);
    if (len > 0) {
        const double nx = -(by - ay) / len * width / 2, ny = (bx - ax) / len * width / 2;
        Paint(ink, {{{ax + nx, ay + ny}, {bx + nx, by + ny}, {bx - nx, by - ny}, {ax - nx, ay - ny}}}, true, 1);
    }
    Paint(ink, {Circle(ax, ay, width / 2)}, true, 1);
    Paint(ink, {Circle(bx, by, width / 2)}, true, 1);
}

// The picture, one byte a pixel (1 ink, 0 paper): discs, rings, rotated
// boxes, five-pointed stars with crossing edges, and lines of letters made
// of strokes.
const std::vector<std::uint8_t>& Picture()
{
    static const std::vector<std::uint8_t> ink = [] {
        std::vector<std::uint8_t> p(static_cast<std::size_t>(kW) * kH, 0);
        std::mt19937 rng(54);
        const auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
        for (int i = 0; i < 30; ++i) Paint(p, {Circle(uni(200, 3800), uni(200, 1300), uni(20, 160))}, true, 1);
        for (int i = 0; i < 20; ++i) {
            const double x = uni(200, 3800), y = uni(200, 1300), r = uni(60, 180);
            Paint(p, {Circle(x, y, r), Circle(x, y, r * uni(0.4, 0.8))}, false, 1);
        }
        for (int i = 0; i < 25; ++i) {
            const double x = uni(200, 3800), y = uni(200, 1300), a = uni(0, M_PI), hw = uni(20, 150), hh = uni(10, 120);
            Ring box;
            for (auto [u, v] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
                box.emplace_back(x + u * hw * std::cos(a) - v * hh * std::sin(a), y + u * hw * std::sin(a) + v * hh * std::cos(a));
            Paint(p, {box}, true, 1);
        }
        for (int i = 0; i < 15; ++i) {
            const double x = uni(200, 3800), y = uni(200, 1300), r = uni(50, 180), a = uni(0, M_PI);
            Ring star;
            for (int k = 0; k < 5; ++k)
                star.emplace_back(x + r * std::cos(a + k * 4 * M_PI / 5), y + r * std::sin(a + k * 4 * M_PI / 5));
            Paint(p, {star}, false, i % 2);  // even-odd: a pentagon hole; or paper over ink
            Paint(p, {star}, true, 1);
        }
        // Letters: 12 lines of 60, each of two to four strokes in a 50 x 70 cell.
        for (int line = 0; line < 12; ++line)
            for (int k = 0; k < 60; ++k) {
                const double x0 = 100 + k * 63, y0 = 1500 + line * 120, width = uni(5, 11);
                const int strokes = 2 + static_cast<int>(uni(0, 3));
                double ax = x0 + uni(0, 50), ay = y0 + uni(0, 70);
                for (int s = 0; s < strokes; ++s) {
                    const double bx = x0 + uni(0, 50), by = y0 + uni(0, 70);
                    Stroke(p, ax, ay, bx, by, width);
                    ax = bx;
                    ay = by;
                }
            }
        return p;
    }();
    return ink;
}

std::unique_ptr<EBitmap> PictureElement()
{
    auto image = std::make_unique<EBitmap>();
    RasterImage& img = image->m_pImage->m_bitmap;
    std::vector<RGBQUAD> pal{RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    img.Create(kW, kH, 1, ColorOrder::BGR, VIEW_TOP_LEFT, &pal);
    img.SetResolution(300, 300);
    img.Fill(RGB(255, 255, 255));
    const auto& ink = Picture();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (ink[static_cast<std::size_t>(y) * kW + x]) img.SetPixelColor(x, y, RGB(0, 0, 0));
    image->SetPlacement(ElemRect(0, 0, kW * kUnitsPerPixel, kH * kUnitsPerPixel));
    return image;
}

std::int64_t Differing(const std::vector<std::uint8_t>& drawn)
{
    const auto& ink = Picture();
    std::int64_t n = 0;
    for (std::size_t i = 0; i < ink.size(); ++i) n += ink[i] != drawn[i];
    return n;
}

struct Traced {
    double seconds = 0;
    std::int64_t differing = 0;
    std::size_t outlines = 0;
    std::size_t nodes = 0;
    std::size_t arcs = 0;
};

// The paths of a document filled back into a picture the size of the
// traced one (their x less shift).
std::vector<std::uint8_t> DrawnBack(const SDoc& doc, int shift)
{
    std::vector<EPath*> paths;
    for (SElem* e : doc.m_elements)
        if (!e->m_erased && e->IsPath()) paths.push_back(static_cast<EPath*>(e));
    return drawn_back::DrawnBack(paths, {kW, kH, static_cast<double>(shift), static_cast<double>(kH) * kUnitsPerPixel,
                                         static_cast<double>(kUnitsPerPixel)});
}

// The colour tracing tool run on `image` in a view of `doc`, placed on the
// picture: its time in seconds.
double VectorizeInView(EBitmap* image, SDoc& doc)
{
    EnsureToolsRegistered();
    RecordingHost host;
    SView view(&doc, &host);
    SetMapping(view, 100.0, 0, 0, 1000, 500);
    SToolTakeColBmp tool;
    tool.m_placeOnImage = 1;
    const auto t0 = std::chrono::steady_clock::now();
    tool.VectorizeBitmap(false, &view, image);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

Traced TraceOnce(bool measure)
{
    static std::unique_ptr<EBitmap> image = PictureElement();
    SDoc doc;
    Traced r;
    r.seconds = VectorizeInView(image.get(), doc);
    for (SElem* e : doc.m_elements)
        if (!e->m_erased && e->IsPath()) {
            ++r.outlines;
            const auto& kinds = static_cast<EPath*>(e)->m_kinds;
            r.nodes += kinds.size();
            r.arcs += static_cast<std::size_t>(std::count(kinds.begin(), kinds.end(), kNodeArc));
        }
    if (!measure) return r;
    const std::vector<std::uint8_t> drawn = DrawnBack(doc, 0);
    r.differing = Differing(drawn);
    if (const char* dump = std::getenv("PAVRINO_TRACE_DIFFERENCES")) {
        std::ofstream f(dump, std::ios::binary);
        f << "P6\n" << kW << ' ' << kH << "\n255\n";
        const auto& ink = Picture();
        for (std::size_t i = 0; i < ink.size(); ++i) {
            unsigned char c[3] = {255, 255, 255};
            if (ink[i] && drawn[i]) c[0] = c[1] = c[2] = 160;
            else if (ink[i]) { c[0] = 255; c[1] = 0; c[2] = 0; }
            else if (drawn[i]) { c[0] = 0; c[1] = 0; c[2] = 255; }
            f.write(reinterpret_cast<char*>(c), 3);
        }
    }
    return r;
}

void Report(benchmark::State& state, const Traced& r)
{
    state.counters["differing_px"] = static_cast<double>(r.differing);
    state.counters["outlines"] = static_cast<double>(r.outlines);
    state.counters["nodes"] = static_cast<double>(r.nodes);
    state.counters["arcs"] = static_cast<double>(r.arcs);
}

// The first trace in the process: what a user meets.
void BM_Trace4000x3000FirstCall(benchmark::State& state)
{
    Picture();
    Traced r;
    for (auto _ : state) {
        r = TraceOnce(true);
        state.SetIterationTime(r.seconds);
    }
    Report(state, r);
}
BENCHMARK(BM_Trace4000x3000FirstCall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Trace4000x3000Warm(benchmark::State& state)
{
    Traced r;
    for (auto _ : state) {
        r = TraceOnce(false);
        state.SetIterationTime(r.seconds);
    }
    Report(state, TraceOnce(true));
}
BENCHMARK(BM_Trace4000x3000Warm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The whole-image click on the same picture (the default fitting of lines
// and arcs, the outlines put beside the picture): the time of the pass and
// the pixels that differ when its outlines are filled back, and when they
// are filled back after the panel's refit.
void BM_TraceClick4000x3000(benchmark::State& state)
{
    static std::unique_ptr<EBitmap> image = PictureElement();
    EnsureToolsRegistered();
    Traced r;
    for (auto _ : state) {
        SDoc doc;
        RecordingHost host;
        SView view(&doc, &host);
        SetMapping(view, 100.0, 0, 0, 1000, 500);
        doc.AddElement(image->Clone(), false);
        SToolTakeColBmp tool;
        const CPoint at = view.DocToDev(kW * kUnitsPerPixel / 2, kH * kUnitsPerPixel / 2);
        const auto t0 = std::chrono::steady_clock::now();
        tool.VectorizeClickedBitmap(&view, at.x, at.y);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        r = Traced{};
        for (SElem* e : doc.m_elements)
            if (!e->m_erased && e->IsPath()) {
                ++r.outlines;
                const auto& kinds = static_cast<EPath*>(e)->m_kinds;
                r.nodes += kinds.size();
                r.arcs += static_cast<std::size_t>(std::count(kinds.begin(), kinds.end(), kNodeArc));
            }
        const int shift = tool.m_placeOnImage ? 0 : kW * kUnitsPerPixel;
        r.differing = Differing(DrawnBack(doc, shift));
        // The panel's refit of the click's outlines (all selected) with
        // corner detection: lines and arcs again, from the raw contours.
        tool.m_cornerDetection = 1;
        tool.RefitSelectedPaths(&view);
        state.counters["refit_differing_px"] = static_cast<double>(Differing(DrawnBack(doc, shift)));
    }
    Report(state, r);
}
BENCHMARK(BM_TraceClick4000x3000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The same picture in 24 bits a pixel, red ink on white with a pink fringe
// on the ink's border pixels (as a rendered drawing has): the batch pass
// over colours, which the cut conversion runs.
double TraceColourOnce(std::size_t& outlines)
{
    static std::unique_ptr<EBitmap> image = [] {
        auto e = std::make_unique<EBitmap>();
        RasterImage& img = e->m_pImage->m_bitmap;
        img.Create(kW, kH, 24, ColorOrder::BGR, VIEW_TOP_LEFT);
        img.SetResolution(300, 300);
        img.Fill(RGB(255, 255, 255));
        const auto& ink = Picture();
        const auto at = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < kW && y < kH && ink[static_cast<std::size_t>(y) * kW + x];
        };
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (at(x, y))
                    img.SetPixelColor(x, y, at(x - 1, y) && at(x + 1, y) && at(x, y - 1) && at(x, y + 1)
                                                ? RGB(200, 30, 30)
                                                : RGB(230, 140, 140));
        e->SetPlacement(ElemRect(0, 0, kW * kUnitsPerPixel, kH * kUnitsPerPixel));
        return e;
    }();
    SDoc doc;
    const double seconds = VectorizeInView(image.get(), doc);
    outlines = 0;
    for (SElem* e : doc.m_elements)
        if (!e->m_erased && e->IsPath()) ++outlines;
    return seconds;
}

// One of the whole-command cases: `once(count)` runs the command and gives
// its time in seconds and what it made; `first` starts from the generated
// picture alone, as a user's first use does.
template <class Once>
void TimedCommand(benchmark::State& state, Once once, const char* counter, bool first)
{
    if (first)
        Picture();
    std::size_t count = 0;
    for (auto _ : state) state.SetIterationTime(once(count));
    state.counters[counter] = static_cast<double>(count);
}

void BM_TraceColour4000x3000FirstCall(benchmark::State& state) { TimedCommand(state, TraceColourOnce, "outlines", true); }
BENCHMARK(BM_TraceColour4000x3000FirstCall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TraceColour4000x3000Warm(benchmark::State& state) { TimedCommand(state, TraceColourOnce, "outlines", false); }
BENCHMARK(BM_TraceColour4000x3000Warm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The centre lines of the picture, the whole command on a fresh copy of the
// image each time: its first call in the process, then the warm mean.
double CentreLinesOnce(std::size_t& lines)
{
    static std::unique_ptr<EBitmap> image = PictureElement();
    std::unique_ptr<EBitmap> copy(static_cast<EBitmap*>(image->Clone()));
    SDoc doc;
    const auto t0 = std::chrono::steady_clock::now();
    copy->VectorizeCenterLines(doc, 1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    lines = 0;
    for (SElem* e : doc.m_elements)
        if (!e->m_erased && e->IsPath()) ++lines;
    return seconds;
}

void BM_CentreLines4000x3000FirstCall(benchmark::State& state) { TimedCommand(state, CentreLinesOnce, "lines", true); }
BENCHMARK(BM_CentreLines4000x3000FirstCall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CentreLines4000x3000Warm(benchmark::State& state) { TimedCommand(state, CentreLinesOnce, "lines", false); }
BENCHMARK(BM_CentreLines4000x3000Warm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The thinning alone, as the command's grid does it and as a plain visit of
// every cell in every round does it; same_cells is 1 when both leave the
// same skeleton.
const std::vector<BYTE>& ThinningInput()
{
    static const std::vector<BYTE> buffer = [] {
        std::vector<BYTE> b(Picture().size());
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = Picture()[i] ? 0 : 255;
        return b;
    }();
    return buffer;
}

void BM_CentreLineThinning(benchmark::State& state)
{
    std::vector<unsigned char> skeleton;
    int rounds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        CenterLineGrid grid(ThinningInput().data(), kH, kW);
        rounds = grid.Thin();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        state.PauseTiming();
        std::vector<BYTE> out(ThinningInput().size());
        grid.WriteBack(out.data());
        skeleton.assign(out.begin(), out.end());
        state.ResumeTiming();
    }
    thinning_reference::Grid plain(ThinningInput().data(), kH, kW);
    plain.Thin();
    bool same = true;
    for (std::size_t i = 0; i < skeleton.size() && same; ++i) same = (skeleton[i] == 0) == (plain.ink[i] != 0);
    state.counters["rounds"] = rounds;
    state.counters["same_cells"] = same ? 1 : 0;
}
BENCHMARK(BM_CentreLineThinning)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CentreLineThinningEveryCell(benchmark::State& state)
{
    int rounds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        thinning_reference::Grid plain(ThinningInput().data(), kH, kW);
        rounds = plain.Thin();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["rounds"] = rounds;
}
BENCHMARK(BM_CentreLineThinningEveryCell)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// potrace (Debian's), default settings, on the same picture written as a
// PBM; its GeoJSON polygons filled back even-odd all together.  The time is
// the whole process: start, reading, tracing, writing.
void BM_Potrace4000x3000(benchmark::State& state)
{
    const std::string dir = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    const std::string pbm = dir + "/pavrino_trace_bench.pbm", json = dir + "/pavrino_trace_bench.json";
    {
        const auto& ink = Picture();
        std::ofstream f(pbm, std::ios::binary);
        f << "P4\n" << kW << ' ' << kH << '\n';
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; x += 8) {
                unsigned char byte = 0;
                for (int b = 0; b < 8 && x + b < kW; ++b)
                    if (ink[static_cast<std::size_t>(y) * kW + x + b]) byte |= 0x80 >> b;
                f.put(static_cast<char>(byte));
            }
    }
    const std::string command = "potrace -b geojson -o " + json + " " + pbm;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("potrace did not run");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::ifstream in(json);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    std::vector<Ring> rings;
    Ring ring;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '[') continue;
        std::size_t j = i + 1;
        while (j < text.size() && text[j] == ' ') ++j;
        if (j >= text.size() || !(std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '-')) continue;
        char* end = nullptr;
        const double x = std::strtod(text.c_str() + j, &end);
        while (*end == ',' || *end == ' ') ++end;
        const double y = std::strtod(end, &end);
        ring.emplace_back(x, kH - y);
        while (*end == ' ') ++end;
        if (*end == ']') ++end;
        while (*end == ' ' || *end == '\n') ++end;
        if (*end != ',') {  // the ring ends
            rings.push_back(std::move(ring));
            ring.clear();
        }
        i = static_cast<std::size_t>(end - text.c_str()) - 1;
    }
    std::vector<std::uint8_t> drawn(static_cast<std::size_t>(kW) * kH, 0);
    Paint(drawn, rings, false, 1);
    state.counters["differing_px"] = static_cast<double>(Differing(drawn));
    state.counters["outlines"] = static_cast<double>(rings.size());
    // Its nodes: the segments of its own curves (SVG), a move per outline.
    const std::string svg = dir + "/pavrino_trace_bench.svg";
    if (std::system(("potrace -b svg -o " + svg + " " + pbm).c_str()) == 0) {
        std::ifstream sv(svg);
        std::stringstream sd;
        sd << sv.rdbuf();
        const std::string d = sd.str();
        std::size_t nodes = 0, numbers = 0;
        char command = 0;
        const auto flush = [&] {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(command)));
            if (c == 'c') nodes += numbers / 6;
            if (c == 'l') nodes += numbers / 2;
            if (c == 'm') nodes += 1 + (numbers > 2 ? numbers / 2 - 1 : 0);
        };
        for (std::size_t at = d.find(" d=\""); at != std::string::npos; at = d.find(" d=\"", at)) {
            const std::size_t end = d.find('"', at + 4);
            for (std::size_t i = at + 4; i < end; ++i) {
                const char ch = d[i];
                if (std::isalpha(static_cast<unsigned char>(ch))) {
                    flush();
                    command = ch;
                    numbers = 0;
                } else if ((std::isdigit(static_cast<unsigned char>(ch)) || ch == '-') &&
                           !std::isdigit(static_cast<unsigned char>(d[i - 1])) && d[i - 1] != '.' && d[i - 1] != '-') {
                    ++numbers;
                }
            }
            flush();
            command = 0;
            at = end;
        }
        state.counters["nodes"] = static_cast<double>(nodes);
        std::remove(svg.c_str());
    }
    std::remove(pbm.c_str());
    std::remove(json.c_str());
}
BENCHMARK(BM_Potrace4000x3000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
