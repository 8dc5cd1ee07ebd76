// The whole import command (reader, path joining, one group, placement at
// the origin) over a DXF drawing of 100,000 entities and an HPGL plot of
// 1,000,000 commands; the DXF and HPGL writers over the drawings read; and
// the joining of path ends over a million strokes, all on one point or each
// on its own.  The peak resident memory of the process is reported with each
// run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "document/doc.h"
#include "formats/dxf.h"
#include "formats/join_paths.h"
#include "formats/plt.h"
#include "path/path.h"
#include "platform/message.h"
#include "raster/raster_settings.h"
#include "view/file_commands.h"

namespace {

std::filesystem::path Scratch(const char* name)
{
    return std::filesystem::temp_directory_path() / (std::string("pavrino_formats_bench_") + name);
}

// 100,000 entities: chains of 80 lines (each piece starting where the one
// before ended, every other one drawn backwards), then arcs and circles.
const std::filesystem::path& SampleDxf()
{
    static const std::filesystem::path file = [] {
        const std::filesystem::path path = Scratch("in.dxf");
        std::ofstream out(path, std::ios::binary);
        out << "0\nSECTION\n2\nENTITIES\n";
        char buf[256];
        int entities = 0;
        for (int chain = 0; entities < 90000; ++chain) {
            const double y = chain * 0.05;
            for (int i = 0; i < 80; ++i, ++entities) {
                const double x0 = i * 0.1, x1 = (i + 1) * 0.1;
                const double ya = y + (i % 2) * 0.02, yb = y + ((i + 1) % 2) * 0.02;
                if (i % 2)
                    std::snprintf(buf, sizeof buf, "0\nLINE\n8\n0\n10\n%.4f\n20\n%.4f\n11\n%.4f\n21\n%.4f\n", x1, yb, x0, ya);
                else
                    std::snprintf(buf, sizeof buf, "0\nLINE\n8\n0\n10\n%.4f\n20\n%.4f\n11\n%.4f\n21\n%.4f\n", x0, ya, x1, yb);
                out << buf;
            }
        }
        for (; entities < 100000; ++entities) {
            const double x = (entities % 100) * 0.3, y = 200 + (entities / 100) * 0.3;
            if (entities % 2)
                std::snprintf(buf, sizeof buf, "0\nCIRCLE\n62\n3\n10\n%.4f\n20\n%.4f\n40\n0.1\n", x, y);
            else
                std::snprintf(buf, sizeof buf, "0\nARC\n10\n%.4f\n20\n%.4f\n40\n0.12\n50\n10\n51\n200\n", x, y);
            out << buf;
        }
        out << "0\nENDSEC\n0\nEOF\n";
        return path;
    }();
    return file;
}

// 1,000,000 commands: 10,000 strokes of a PU and 99 PDs.
const std::filesystem::path& SamplePlt()
{
    static const std::filesystem::path file = [] {
        const std::filesystem::path path = Scratch("in.plt");
        std::ofstream out(path, std::ios::binary);
        out << "IN;SP1;";
        char buf[64];
        for (int s = 0; s < 10000; ++s) {
            const int x0 = (s % 100) * 120, y0 = (s / 100) * 120;
            std::snprintf(buf, sizeof buf, "PU%d,%d;", x0, y0);
            out << buf;
            for (int i = 1; i < 100; ++i) {
                std::snprintf(buf, sizeof buf, "PD%d,%d;", x0 + i, y0 + (i * 7) % 100);
                out << buf;
            }
            if (s % 1000 == 999)
                out << "SP" << (s / 1000) % 8 + 1 << ";";
        }
        return path;
    }();
    return file;
}

// The dialogs answered at once.
class QuietUi : public filecmd::FileCommandUi {
public:
    bool ChooseImportFiles(const filecmd::ImportDialogRequest&, std::vector<std::string>&, int&) override { return false; }
    bool AskVectors() override { return true; }
    bool AskHpglOptions(int&, int& resolution) override
    {
        resolution = 1016;
        return true;
    }
    bool ChooseExportFile(const filecmd::ExportDialogRequest&, std::string&, int&) override { return false; }
    bool AskImageOptions(filecmd::ImageOptions&) override { return false; }
    bool AskTransparentColours(const RasterImage&, COLORREF, std::vector<COLORREF>&) override { return false; }
};

double PeakMegabytes()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return use.ru_maxrss / 1024.0;
}

void Clear(SDoc& doc)
{
    for (SElem* e : doc.m_elements)
        delete e;
    doc.m_elements.clear();
}

void ImportCommand(benchmark::State& state, const std::filesystem::path& file)
{
    InstallRasterServices();
    ScopedMessageRecorder quiet;
    QuietUi ui;
    std::size_t leaves = 0;
    for (auto _ : state) {
        SDoc doc;
        int vectorise = 1, ask = 0;
        filecmd::ImportFile(nullptr, doc, ui, file.string(), "", vectorise, ask);
        state.PauseTiming();
        leaves = doc.m_elements.size();
        Clear(doc);
        state.ResumeTiming();
    }
    state.counters["elements"] = static_cast<double>(leaves);
    state.counters["peak_MB"] = PeakMegabytes();
}

void BM_ImportDxf100000Entities(benchmark::State& state) { ImportCommand(state, SampleDxf()); }
void BM_ImportPlt1000000Commands(benchmark::State& state) { ImportCommand(state, SamplePlt()); }

template <class Writer>
void Write(benchmark::State& state, const std::filesystem::path& in, const char* out)
{
    InstallRasterServices();
    ScopedMessageRecorder quiet;
    QuietUi ui;
    SDoc doc;
    int vectorise = 1, ask = 0;
    filecmd::ImportFile(nullptr, doc, ui, in.string(), "", vectorise, ask);
    for (auto _ : state) {
        Writer writer(CString(Scratch(out).string()), 0);
        writer.Export(nullptr, &doc, 0);
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(Scratch(out)));
    Clear(doc);
}

void BM_WriteDxfOfThatDrawing(benchmark::State& state) { Write<CDxf>(state, SampleDxf(), "out.dxf"); }
void BM_WritePltOfThatPlot(benchmark::State& state) { Write<CPlt>(state, SamplePlt(), "out.plt"); }

// The joining of path ends that follows the plotter and PostScript readers,
// over strokes of two points: all from one point to another (a plot that
// draws the same line again and again: every end meets every other), or
// each on its own (nothing joins).
void JoinStrokes(benchmark::State& state, bool onePoint)
{
    const int strokes = static_cast<int>(state.range(0));
    std::size_t left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SDoc doc;
        for (int i = 0; i < strokes; ++i) {
            auto* p = new EPath();
            const int x = onePoint ? 0 : (i % 1000) * 30, y = onePoint ? 0 : (i / 1000) * 30;
            p->m_kinds = {kNodeMove, kNodeLine};
            p->m_points = {CPoint(x, y), CPoint(x, y + (onePoint ? 1000 : 10))};
            doc.m_elements.push_back(p);
        }
        state.ResumeTiming();
        JoinPathEnds(doc);
        state.PauseTiming();
        left = doc.m_elements.size();
        Clear(doc);
        state.ResumeTiming();
    }
    state.counters["paths_left"] = static_cast<double>(left);
}

void BM_JoinStrokesOnOnePoint(benchmark::State& state) { JoinStrokes(state, true); }
void BM_JoinDistinctStrokes(benchmark::State& state) { JoinStrokes(state, false); }

}  // namespace

BENCHMARK(BM_ImportDxf100000Entities)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportPlt1000000Commands)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteDxfOfThatDrawing)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WritePltOfThatPlot)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JoinStrokesOnOnePoint)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_JoinDistinctStrokes)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
