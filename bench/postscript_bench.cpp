// Importing a 5 MB Illustrator EPS of 20,000 filled and outlined paths, and
// writing such a drawing back as EPS (each path's body through the writer's
// primitives).  The peak resident memory of the process is reported with
// each run (peak_MB).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "document/doc.h"
#include "formats/postscript/prn.h"
#include "path/path.h"
#include "platform/message.h"

namespace {

// Generates an Illustrator file, times CPrn importing it, and times CPrn exporting the drawing
// that came out of such an import. SampleEps writes the input on its first call, which both
// benchmarks make before their timed loops. For the export, the imported elements are copied into
// BodyPath objects, which supply their own WriteEPS. Both runs end in ReportPeak, whose memory
// figure covers the life of the process, so a later run can show a peak that an earlier one
// reached.
constexpr int kPaths = 20000;

std::filesystem::path Scratch(const char* name)
{
    return std::filesystem::temp_directory_path() / (std::string("pavrino_ps_bench_") + name);
}

// 20,000 closed paths of lines and curves, a quarter of them outlined too.
const std::filesystem::path& SampleEps()
{
    // The lambda runs once per process, and its stream is closed on return, so the file is
    // complete before a reader opens it.
    static const std::filesystem::path file = [] {
        const std::filesystem::path path = Scratch("in.eps");
        std::ofstream out(path, std::ios::binary);
        out << "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Adobe Illustrator(TM) 5.0\n%%BoundingBox: 0 0 1000 1000\n"
               "%%EndComments\n%%BeginProlog\n%%EndProlog\n%%BeginSetup\n%%EndSetup\n";
        char line[160];
        for (int i = 0; i < kPaths; ++i) {
            // Lays the paths on a grid of 200 to a row, 5 units apart: i = 201 starts at (5.123,
            // 5.456). A path is 3.6 units wide, so neighbours stay apart, and the last column ends
            // at 998.723, inside the bounding box of 1000.
            const double x = (i % 200) * 5.0 + 0.123, y = (i / 200) * 5.0 + 0.456;
            std::snprintf(line, sizeof line, "0 %.3f %.3f 0.2 0 k\n%.4f %.4f m\n", (i % 7) / 7.0, (i % 5) / 5.0, x, y);
            out << line;
            for (int n = 1; n <= 6; ++n) {
                const double px = x + n * 0.6, py = y + (n % 2) * 2.5;
                if (n % 2) {
                    std::snprintf(line, sizeof line, "%.4f %.4f %.4f %.4f %.4f %.4f c\n", px - 0.4, py + 0.9,
                                  px - 0.2, py - 0.7, px, py);
                } else {
                    std::snprintf(line, sizeof line, "%.4f %.4f l\n", px, py);
                }
                out << line;
            }
            // No segment leads back to the start; the b and f operators close the path themselves.
            out << (i % 4 == 0 ? "0 0 0 1 K 0.5 w\nb\n" : "f\n");
        }
        out << "%%PageTrailer\n%%EOF\n";
        return path;
    }();
    return file;
}

// A path whose EPS body goes through the writer's primitives as the path
// element's body does: the outline, "cp", the fill in a saved state, the pen.
class BodyPath : public EPath {
public:
    void WriteEPS(ElemTextOutput* out, int) override
    {
        std::size_t i = 0;
        for (int kind : m_kinds) {
            if (kind == kNodeMove) {
                out->WriteString("0.000000 w\n");
                out->WriteMoveLineTo(m_points[i].x, m_points[i].y, TRUE);
            } else if (kind == kNodeLine) {
                out->WriteMoveLineTo(m_points[i].x, m_points[i].y, FALSE);
            } else if (kind == kNodeBezier) {
                out->WriteCurveTo(m_points[i].x, m_points[i].y, m_points[i + 1].x, m_points[i + 1].y,
                                  m_points[i + 2].x, m_points[i + 2].y);
            }
            // A kind can own several points, so i runs apart from the kinds. It also moves on for
            // a kind that no branch draws, which keeps later nodes on their own points.
            i += static_cast<std::size_t>(NodePointCount(kind));
        }
        // A PostScript fill uses up the current path; filling in a saved state leaves the outline
        // there for the pen.
        out->WriteString("cp\n1 slc\n1 slj\ngs\n");
        out->WriteRgbColor(GetBrushColor(), TRUE);
        out->WriteString("f\ngr\n");
        if (GetPenStyle() != 5) {
            out->WriteRgbColor(GetPenColor(), TRUE);
            out->WriteString("s\n");
        }
        out->WriteString("n\n");
    }
};

void ReportPeak(benchmark::State& state, double bytes)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes, hence one division by 1024.
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["file_MB"] = bytes / (1024.0 * 1024.0);
}

void BM_ImportEps(benchmark::State& state)
{
    const auto& file = SampleEps();
    ScopedMessageRecorder quiet;
    std::size_t elements = 0;
    for (auto _ : state) {
        // Declared inside the loop, so tearing the document down is timed along with the import.
        SDoc doc;
        CPrn reader(file, 1);
        reader.Import(&doc, nullptr);
        elements = doc.m_elements.size();
        benchmark::DoNotOptimize(elements);
    }
    state.counters["elements"] = static_cast<double>(elements);
    ReportPeak(state, static_cast<double>(std::filesystem::file_size(file)));
}
BENCHMARK(BM_ImportEps)->Unit(benchmark::kMillisecond);

void BM_ExportEps(benchmark::State& state)
{
    ScopedMessageRecorder quiet;
    SDoc imported, doc;
    {
        CPrn reader(SampleEps(), 1);
        reader.Import(&imported, nullptr);
    }
    for (SElem* e : imported.m_elements) {
        // The copies go into a second document while the imported one lives on, so the export's
        // peak includes both.
        auto* p = new BodyPath;
        p->CopyFrom(e);
        doc.AppendElement(p);
    }
    const std::filesystem::path out = Scratch("out.eps");
    for (auto _ : state) {
        CPrn writer(out, 0);
        benchmark::DoNotOptimize(writer.ExportEps(nullptr, &doc, 0));
    }
    state.counters["elements"] = static_cast<double>(doc.m_elements.size());
    ReportPeak(state, static_cast<double>(std::filesystem::file_size(out)));
}
BENCHMARK(BM_ExportEps)->Unit(benchmark::kMillisecond);

}  // namespace
