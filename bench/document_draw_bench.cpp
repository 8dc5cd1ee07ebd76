// Frame time of the screen pass: a document of 20,000 paths with 1,000,000
// nodes in all, drawn into a 1920 x 1080 back buffer at the zoom that shows
// the whole page, and at four times that zoom (most paths off the buffer):
// the four pens (smoothed 1.3 pixels, under a pixel, none, plain 1.3
// pixels) on the default threads and on two. The first frame on two
// threads in a fresh process ("first_ms", outlines built too) beside the
// cold frames' mean.

#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <chrono>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <time.h>

#include "document/doc.h"
#include "document/draw_pass.h"
#include "bench/fresh_process.h"
#include "bench/star_drawing.h"
#include "elements/display_settings.h"
#include "path/path.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/qt_surface.h"

namespace {

class BenchView : public DocView {
public:
    double scale = 1.0;
    int ox = 0, oy = 0;  // document point at the bottom left corner
    int width = 1920, height = 1080;
    CPoint DocToDev(int x, int y) const override
    {
        return CPoint(static_cast<int>(std::floor((x - ox) / scale)),
                      height - static_cast<int>(std::floor((y - oy) / scale)));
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
        return CPoint(ox + static_cast<int>(std::floor(x * scale)),
                      oy + static_cast<int>(std::floor((height - y) * scale)));
    }
    CRect DevToDocRect(const CRect& d) const override
    {
        const CPoint a = DevToDoc(d.left, d.bottom), c = DevToDoc(d.right, d.top);
        return ElemRect(a.x, a.y, c.x, c.y);
    }
    CRect GetVisibleArea() const override { return CRect(0, 0, width, height); }
    double DocUnitsPerPixel() const override { return scale; }
    CRect VisibleDeviceArea() const override { return GetVisibleArea(); }
    void DocToDevAffine(double m[6]) const override
    {
        m[0] = 1.0 / scale;
        m[1] = m[2] = 0.0;
        m[3] = -1.0 / scale;
        m[4] = -ox / scale;
        m[5] = height + oy / scale;
    }
    CSize ClientSize() const override { return CSize(width, height); }
};

struct Scene {
    SDoc doc;
    BenchView view;
    QImage image{1920, 1080, QImage::Format_RGB32};
    CSurface surface;
    static constexpr int pageW = 110000, pageH = 85000;
    double pageScale = 1.0;

    // zoom 1 shows the whole page; zoom 4 a sixteenth of it round its centre.
    void SetZoom(int zoom)
    {
        view.scale = pageScale / zoom;
        view.ox = pageW / 2 - static_cast<int>(view.width * view.scale / 2);
        view.oy = pageH / 2 - static_cast<int>(view.height * view.scale / 2);
        if (zoom == 1) view.ox = view.oy = 0;
    }

    Scene()
    {
        pageScale = std::max(double(pageW) / view.width, double(pageH) / view.height);
        view.scale = pageScale;
        std::mt19937 rng(42);
        for (int i = 0; i < 20000; ++i) doc.m_elements.push_back(MakeBenchStar(rng));
        SetSurfaceImage(surface, &image);
    }
    ~Scene() { SetSurfaceImage(surface, nullptr); }
};

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The pens of every path and the smoothing setting.
void SetPens(Scene& scene, int width, int smoothing)
{
    for (SElem* e : scene.doc.m_elements) {
        auto* p = static_cast<EPath*>(e);
        p->m_pen.lopnStyle = width > 0 ? 0 : 5;
        p->m_pen.lopnWidth.x = width;
    }
    SmoothingSetting = smoothing;
}

void DrawFrame(Scene& scene)
{
    scene.image.fill(qRgb(255, 255, 255));
    CClientDC dc(&scene.surface);
    DrawElementRange(scene.doc, nullptr, nullptr, &scene.view, &dc, CRect(0, 0, 1920, 1080), scene.doc.m_elements,
                     R2_COPYPEN);
}

// The first frame on two threads in a fresh process, the device outlines
// built as well (as after opening the drawing), for each cold variant on
// two threads below.
std::string FirstFrameCase(int width, int smoothing, int zoom)
{
    return "first_frame/pen:" + std::to_string(width) + "/smooth:" + std::to_string(smoothing) +
           "/zoom:" + std::to_string(zoom);
}

std::unique_ptr<Scene> firstFrameScene;

const bool firstFramesRegistered = [] {
    for (const auto& [width, smoothing, zoom] :
         std::vector<std::tuple<int, int, int>>{{100, 1, 1}, {50, 1, 1}, {0, 1, 1}, {100, 0, 1}, {100, 1, 4}})
        first_call::Register(FirstFrameCase(width, smoothing, zoom),
                             {[width, smoothing, zoom] {
                                  firstFrameScene = std::make_unique<Scene>();
                                  SetDrawingThreads(2);
                                  firstFrameScene->SetZoom(zoom);
                                  SetPens(*firstFrameScene, width, smoothing);
                              },
                              [] { DrawFrame(*firstFrameScene); }});
    return true;
}();

// Arguments: pen width in document units (100 is 1.3 pixels at page zoom,
// 50 under one pixel, 0 no pen at all), the smoothing setting, the number
// of drawing threads (0: the default), the zoom (1: the page, 4: four
// times closer) and 1 for the first frame after a change (nothing kept).
void BM_ScreenPass20000Paths(benchmark::State& state)
{
    static Scene scene;
    const int width = static_cast<int>(state.range(0));
    const int savedThreads = DrawingThreads();
    if (state.range(2) > 0) SetDrawingThreads(static_cast<int>(state.range(2)));
    scene.SetZoom(static_cast<int>(state.range(3)));
    const int savedSmoothing = SmoothingSetting;
    SetPens(scene, width, static_cast<int>(state.range(1)));
    const bool cold = state.range(4) != 0;
    auto frame = [&] {
        if (cold) SetDrawingCacheBudget(std::size_t(256) << 20);  // forgets what was kept
        DrawFrame(scene);
    };
    // A repaint at the same zoom: the first frame after a change of zoom
    // traces every path, the next ones only paint ("cold" traces each time).
    frame();
    // CPU time of every thread of the process, per frame (the usual CPU
    // column counts the calling thread only).
    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state) frame();
    state.counters["cpu_all_ms"] = benchmark::Counter(
        1000.0 * (ProcessCpuSeconds() - cpuBefore) / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations())));
    // A digest of the last frame's pixels: two builds that draw the same
    // bytes show the same number.
    std::uint32_t digest = 2166136261u;
    for (int y = 0; y < scene.image.height(); ++y) {
        const uchar* line = scene.image.constScanLine(y);
        for (qsizetype i = 0; i < scene.image.bytesPerLine(); ++i) digest = (digest ^ line[i]) * 16777619u;
    }
    state.counters["frame_digest"] = static_cast<double>(digest);
    SmoothingSetting = savedSmoothing;
    state.counters["threads"] = DrawingThreads();
    state.counters["cache_MB"] = static_cast<double>(DrawingCacheBytes()) / (1 << 20);
    SetDrawingThreads(savedThreads);
    scene.SetZoom(1);
    if (cold && state.range(2) == 2) {
        // The first frame in a fresh process, the median of five.
        state.counters["first_ms"] = first_call::MedianMilliseconds(
            FirstFrameCase(width, static_cast<int>(state.range(1)), static_cast<int>(state.range(3))), 5);
    }
    state.counters["paths"] = 20000;
    state.counters["nodes"] = 1000000;
}
BENCHMARK(BM_ScreenPass20000Paths)
    ->ArgNames({"pen", "smooth", "threads", "zoom", "cold"})
    ->Args({100, 1, 0, 1, 0})
    ->Args({50, 1, 0, 1, 0})
    ->Args({0, 1, 0, 1, 0})
    ->Args({100, 0, 0, 1, 0})
    ->Args({50, 0, 0, 1, 0})
    ->Args({100, 1, 0, 4, 0})
    ->Args({50, 1, 0, 4, 0})
    ->Args({0, 1, 0, 4, 0})
    ->Args({100, 0, 0, 4, 0})
    ->Args({100, 1, 1, 1, 0})
    ->Args({0, 1, 1, 1, 0})
    ->Args({100, 1, 2, 1, 0})
    ->Args({50, 1, 2, 1, 0})
    ->Args({0, 1, 2, 1, 0})
    ->Args({100, 0, 2, 1, 0})
    ->Args({100, 1, 0, 1, 1})
    ->Args({50, 1, 0, 1, 1})
    ->Args({0, 1, 0, 1, 1})
    ->Args({100, 0, 0, 1, 1})
    ->Args({100, 1, 0, 4, 1})
    ->Args({100, 1, 2, 1, 1})
    ->Args({50, 1, 2, 1, 1})
    ->Args({0, 1, 2, 1, 1})
    ->Args({100, 0, 2, 1, 1})
    ->Args({100, 1, 2, 4, 1})
    ->Args({100, 1, 1, 1, 1})
    ->Args({50, 1, 1, 1, 1})
    ->Args({0, 1, 1, 1, 1})
    ->Args({100, 0, 1, 1, 1})
    ->Args({100, 1, 1, 4, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);


// Not timed: compares one frame of each variant with the toolkit's
// painting and reports the share of pixels differing by more than 12 (the
// frames are written to /tmp when PAVRINO_BENCH_FRAMES is set).
void BM_CompareWithToolkit(benchmark::State& state)
{
    static Scene scene;
    const int width = static_cast<int>(state.range(0));
    for (SElem* e : scene.doc.m_elements) {
        auto* p = static_cast<EPath*>(e);
        p->m_pen.lopnStyle = width > 0 ? 0 : 5;
        p->m_pen.lopnWidth.x = width;
    }
    const int savedSmoothing = SmoothingSetting;
    SmoothingSetting = static_cast<int>(state.range(1));
    scene.SetZoom(static_cast<int>(state.range(2)));
    QImage frames[2];
    for (int k = 0; k < 2; ++k) {
        SetToolkitPathPainting(k == 1);
        scene.image.fill(qRgb(255, 255, 255));
        {
            CClientDC dc(&scene.surface);
            DrawElementRange(scene.doc, nullptr, nullptr, &scene.view, &dc, CRect(0, 0, 1920, 1080),
                             scene.doc.m_elements, R2_COPYPEN);
        }
        frames[k] = scene.image.copy();
    }
    SetToolkitPathPainting(false);
    long off = 0, maxd = 0;
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x) {
            const QRgb a = frames[0].pixel(x, y), b = frames[1].pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            if (d > 12) ++off;
            maxd = std::max<long>(maxd, d);
        }
    if (std::getenv("PAVRINO_BENCH_FRAMES")) {
        frames[0].save(QString("/tmp/frame_own_%1_%2_%3.png").arg(width).arg(state.range(1)).arg(state.range(2)));
        frames[1].save(QString("/tmp/frame_qt_%1_%2_%3.png").arg(width).arg(state.range(1)).arg(state.range(2)));
    }
    SmoothingSetting = savedSmoothing;
    scene.SetZoom(1);
    for (auto _ : state) {
    }
    state.counters["differing_permille"] = 1000.0 * off / (1920.0 * 1080.0);
    state.counters["max_diff"] = static_cast<double>(maxd);
}
BENCHMARK(BM_CompareWithToolkit)
    ->ArgNames({"pen", "smooth", "zoom"})
    ->Args({100, 1, 1})
    ->Args({50, 1, 1})
    ->Args({0, 1, 1})
    ->Args({100, 0, 1})
    ->Args({50, 0, 1})
    ->Args({0, 0, 1})
    ->Args({100, 1, 4})
    ->Iterations(1);

// Not timed: compares one frame of a variant with the frame of the same
// variant kept in a file whose name starts with PAVRINO_BENCH_REFERENCE
// and ends with the variant's arguments (written there
// when the file does not exist yet, as by the build before a change), and
// reports the largest difference of a channel and the pixels differing by
// more than 8.
void BM_CompareWithKeptFrame(benchmark::State& state)
{
    static Scene scene;
    const char* path = std::getenv("PAVRINO_BENCH_REFERENCE");
    if (!path) {
        state.SkipWithError("PAVRINO_BENCH_REFERENCE names no file");
        return;
    }
    const int savedSmoothing = SmoothingSetting;
    SetPens(scene, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    scene.SetZoom(static_cast<int>(state.range(2)));
    DrawFrame(scene);
    SmoothingSetting = savedSmoothing;
    scene.SetZoom(1);
    const QString file = QString::fromLocal8Bit(path) +
                         QString("_%1_%2_%3.png").arg(state.range(0)).arg(state.range(1)).arg(state.range(2));
    QImage kept;
    if (!kept.load(file)) {
        scene.image.save(file);
        kept = scene.image.copy();
        state.counters["written"] = 1;
    }
    kept = kept.convertToFormat(QImage::Format_RGB32);
    long over8 = 0, differing = 0, maxd = 0;
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x) {
            const QRgb a = scene.image.pixel(x, y), b = kept.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            differing += d > 0;
            over8 += d > 8;
            maxd = std::max<long>(maxd, d);
        }
    for (auto _ : state) {
    }
    state.counters["differing_pixels"] = static_cast<double>(differing);
    state.counters["over_8"] = static_cast<double>(over8);
    state.counters["max_diff"] = static_cast<double>(maxd);
}
BENCHMARK(BM_CompareWithKeptFrame)
    ->ArgNames({"pen", "smooth", "zoom"})
    ->Args({100, 1, 1})
    ->Args({100, 1, 4})
    ->Iterations(1);

}  // namespace

FIRST_CALL_MAIN()
