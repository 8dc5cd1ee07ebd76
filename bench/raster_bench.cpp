// Images at their real sizes: a 6000 x 4000 24-bit photograph drawn into a
// 1920 x 1080 back buffer at the zoom that shows it whole and at 400 %, the
// picture decoded from PNG and JPEG, and a drawing holding it saved and
// opened with its pixels plain and compressed. Each benchmark reports the
// peak memory of the process during its run (peak_MB) and the memory the
// process held before it (base_MB).

#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "document/doc.h"
#include "elements/format_level.h"
#include "platform/gfx/qt_surface.h"
#include "platform/imaging/image_codec.h"
#include "raster/bitmap.h"
#include "raster/raster_settings.h"

namespace {

// Times drawing, decoding, saving and opening of one generated picture and sets memory figures
// beside the times. Photo makes the pixels and PhotoElement wraps them in an element; both are
// built once and kept to the end of the process, so they count in the base memory from then on.
// Draw, Load and SaveAndOpen follow one order: prepare the input, read the resident size, reset
// the peak, run the loop, report. Preparing after the reset would charge that work to the run. The
// registered benchmarks only choose the scale, the format or the compression setting.
constexpr int kWidth = 6000, kHeight = 4000, kDpi = 300;

// A view with no window behind it. The document point (ox, oy) sits at the bottom left, and y
// grows upwards in the document but downwards in pixels. With scale 10, ox 100, oy 0 and height
// 1080, document (150, 200) becomes pixel (5, 1060).
class BenchView : public DocView {
public:
    double scale = 1.0;  // document units per pixel
    int ox = 0, oy = 0;
    int width = 1920, height = 1080;
    CPoint DocToDev(int x, int y) const override
    {
        // floor rounds the same way on both sides of the origin; a plain cast would send both -0.5
        // and 0.5 to pixel 0.
        return CPoint(static_cast<int>(std::floor((x - ox) / scale)), height - static_cast<int>(std::floor((y - oy) / scale)));
    }
    CRect DocToDevRect(int l, int b, int r, int t) const override
    {
        const CPoint a = DocToDev(l, b), c = DocToDev(r, t);
        return CRect(a.x, a.y, c.x, c.y);
    }
    void InvalidateArea(const CRect*, BOOL) override {}
    double ToDisplayUnit(double d) const override { return d; }
    CPoint DevToDoc(int x, int y) const override
    {
        return CPoint(static_cast<int>(std::floor(x * scale)) + ox, static_cast<int>(std::floor((height - y) * scale)) + oy);
    }
    CRect DevToDocRect(const CRect& d) const override
    {
        // The lower pixel edge has the larger y and gives the smaller document y, so the corners
        // go to ElemRect lowest first.
        const CPoint a = DevToDoc(d.left, d.bottom), c = DevToDoc(d.right, d.top);
        return ElemRect(a.x, a.y, c.x, c.y);
    }
    CRect GetVisibleArea() const override { return CRect(0, 0, width, height); }
    double DocUnitsPerPixel() const override { return scale; }
    CRect VisibleDeviceArea() const override { return GetVisibleArea(); }
    void DocToDevAffine(double m[6]) const override
    {
        // The same mapping as DocToDev without the rounding, so the two must change together. For
        // the example above, x is 150 / 10 - 10 = 5 and y is -200 / 10 + 1080 = 1060.
        m[0] = 1.0 / scale;
        m[1] = m[2] = 0.0;
        m[3] = -1.0 / scale;
        m[4] = -ox / scale;
        m[5] = height + oy / scale;
    }
    CSize ClientSize() const override { return CSize(width, height); }
};

// A photograph-like picture: smooth colour fields with fine grain, so that
// compressors meet what real photographs give them.
const RasterImage& Photo()
{
    static const RasterImage photo = [] {
        RasterImage img;
        img.SetResolution(kDpi, kDpi);
        img.Create(kWidth, kHeight, 24);
        img.SetResolution(kDpi, kDpi);
        unsigned seed = 12345;
        for (int y = 0; y < kHeight; ++y) {
            BYTE* row = img.ScanLine(y);
            for (int x = 0; x < kWidth; ++x) {
                seed = seed * 1103515245u + 12345u;
                // Four bits of the generator give a grain of -8 to 7. The fixed seed makes the
                // picture the same in each run.
                const int grain = static_cast<int>((seed >> 16) & 15) - 8;
                const double fx = x / static_cast<double>(kWidth), fy = y / static_cast<double>(kHeight);
                const int r = static_cast<int>(128 + 100 * std::sin(fx * 9.0 + fy * 3.0)) + grain;
                const int g = static_cast<int>(128 + 100 * std::cos(fy * 7.0 - fx * 2.0)) + grain;
                const int b = static_cast<int>(128 + 90 * std::sin((fx + fy) * 5.0)) + grain;
                // Pixels are stored blue, green, red. The colour fields plus grain stay within 20
                // to 235, so the clamp would only act if the amplitudes were raised.
                row[3 * x] = static_cast<BYTE>(std::clamp(b, 0, 255));
                row[3 * x + 1] = static_cast<BYTE>(std::clamp(g, 0, 255));
                row[3 * x + 2] = static_cast<BYTE>(std::clamp(r, 0, 255));
            }
        }
        return img;
    }();
    return photo;
}

EBitmap* PhotoElement()
{
    static EBitmap* element = [] {
        auto* e = new EBitmap;
        e->m_pImage->m_bitmap = Photo();
        // Comes after the pixels are in place, since the size follows from them: 6000 pixels at
        // 300 per inch are 20 inches.
        e->SetupAfterLoad();  // 20 x 13.3 inches
        return e;
    }();
    return element;
}

// Matches the key at the start of a line; stol then skips the blanks and stops before the unit.
// The result is 0 if the file can't be read or has no such line.
long ReadKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
    return 0;
}

// Resets the peak so that the run's own peak is measured.
void ResetPeak()
{
    // The temporary stream is closed at the end of the statement, so the reset has been written
    // before the caller goes on. If the write fails, the peak keeps its earlier value.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// To be called after the timed loop. The peak covers the whole process, so the run's own share is
// peak_MB less base_MB.
void ReportMemory(benchmark::State& state, long baseKb)
{
    state.counters["base_MB"] = baseKb / 1024.0;
    state.counters["peak_MB"] = ReadKb("VmHWM:") / 1024.0;
}

void Draw(benchmark::State& state, double scale, int ox, int oy)
{
    EBitmap* e = PhotoElement();
    BenchView view;
    view.scale = scale;
    view.ox = ox;
    view.oy = oy;
    QImage buffer(view.width, view.height, QImage::Format_RGB32);
    buffer.fill(Qt::white);
    auto dc = CreateImageDC(&buffer);
    const long base = ReadKb("VmRSS:");
    ResetPeak();
    for (auto _ : state) {
        e->Draw(&view, dc.get(), 0, 0, view.width, view.height, R2_COPYPEN);
        benchmark::DoNotOptimize(buffer.constBits());
    }
    ReportMemory(state, base);
}

// The whole 20-inch picture across the 1920-pixel window.
void BM_DrawWholePicture(benchmark::State& state)
{
    // At 10,000 units per inch, 20 inches are 200,000 units, so a pixel covers about 104.2 units
    // and the picture's width fills the window.
    const double scale = 200000.0 / 1920.0;
    Draw(state, scale, 0, 0);
}
BENCHMARK(BM_DrawWholePicture)->Unit(benchmark::kMillisecond);

// 400 % of 96 pixels per inch: 384 pixels per inch, the window in the middle.
void BM_DrawAt400Percent(benchmark::State& state)
{
    // About 26.04 units per pixel. Half the window is then 25,000 by 14,062 units, which is taken
    // from the picture's centre (100000, 66666) to get the bottom left corner, about (75000,
    // 52604).
    const double scale = 10000.0 / 384.0;
    Draw(state, scale, 100000 - static_cast<int>(960 * scale), 66666 - static_cast<int>(540 * scale));
}
BENCHMARK(BM_DrawAt400Percent)->Unit(benchmark::kMillisecond);

const std::vector<std::uint8_t>& Encoded(imaging::ImageFormat format)
{
    static std::vector<std::uint8_t> png, jpeg;
    // An empty vector means not yet encoded, so each format is normally encoded once and later
    // calls return the kept bytes.
    std::vector<std::uint8_t>& out = format == imaging::ImageFormat::Png ? png : jpeg;
    if (out.empty()) imaging::SaveImage(Photo(), format, format == imaging::ImageFormat::Png ? 6 : 90, out);
    return out;
}

void Load(benchmark::State& state, imaging::ImageFormat format)
{
    const std::string file = std::string("/tmp/pavrino_raster_bench") + (format == imaging::ImageFormat::Png ? ".png" : ".jpg");
    {
        const auto& bytes = Encoded(format);
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const long base = ReadKb("VmRSS:");
    ResetPeak();
    for (auto _ : state) {
        RasterImage img;
        // SkipWithError doesn't leave the loop body: the rest of this round still runs, and then
        // the loop ends.
        if (imaging::LoadImage(file, img) != imaging::CodecError::None) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(img.Bits().data());
    }
    ReportMemory(state, base);
    state.counters["file_MB"] = Encoded(format).size() / 1048576.0;
    std::remove(file.c_str());
}

void BM_LoadPng24Mpx(benchmark::State& state) { Load(state, imaging::ImageFormat::Png); }
BENCHMARK(BM_LoadPng24Mpx)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_LoadJpeg24Mpx(benchmark::State& state) { Load(state, imaging::ImageFormat::Jpeg); }
BENCHMARK(BM_LoadJpeg24Mpx)->Unit(benchmark::kMillisecond)->Iterations(3);

// A drawing holding the picture, written to a file and read back.
void SaveAndOpen(benchmark::State& state, int compressed, bool open)
{
    // One document shared by the four save and open benchmarks. It holds a clone, so the element
    // that Draw uses stays out of it.
    static SDoc* doc = [] {
        InstallRasterServices();
        auto* d = new SDoc;
        d->AddElement(PhotoElement()->Clone(), false);
        return d;
    }();
    // A global that keeps the previous benchmark's value, so it is set on each call and before the
    // first save.
    g_rasterUseCompression = compressed;
    const std::string file = "/tmp/pavrino_raster_bench.ovn";
    // The open benchmarks write their file here, outside the timing and with the compression just
    // chosen.
    if (open && !doc->OnSaveDocument(CString(file))) state.SkipWithError("save failed");
    const long base = ReadKb("VmRSS:");
    ResetPeak();
    for (auto _ : state) {
        if (open) {
            SDoc back;
            // The element count is checked too, so that an open which reports success but loses
            // the picture counts as a failure.
            if (!back.OnOpenDocument(CString(file)) || back.m_elements.size() != 1) state.SkipWithError("open failed");
        } else if (!doc->OnSaveDocument(CString(file))) {
            state.SkipWithError("save failed");
        }
    }
    ReportMemory(state, base);
    // Opened at the end, so tellg gives the size of the file last saved.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    state.counters["file_MB"] = static_cast<double>(in.tellg()) / 1048576.0;
}

void BM_SaveDrawingPlain(benchmark::State& state) { SaveAndOpen(state, 0, false); }
BENCHMARK(BM_SaveDrawingPlain)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_OpenDrawingPlain(benchmark::State& state) { SaveAndOpen(state, 0, true); }
BENCHMARK(BM_OpenDrawingPlain)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_SaveDrawingCompressed(benchmark::State& state) { SaveAndOpen(state, 1, false); }
BENCHMARK(BM_SaveDrawingCompressed)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_OpenDrawingCompressed(benchmark::State& state) { SaveAndOpen(state, 1, true); }
BENCHMARK(BM_OpenDrawingCompressed)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
