// The colour windows' paints: the palette window's first paint (colour plane
// and shade bars built, every swatch, bevel and marker drawn), the colour
// plane alone, and the gradient editor's preview repainted at banding level 0
// (one line, outline or ring per ramp colour), for each kind.
// Goals on the development machine: first paint under 20 ms, a preview
// repaint under 16 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QSlider>

#include "color/color_plane.h"
#include "color/color_profile.h"
#include "color/widgets/gradient_editor.h"
#include "app/colour/palette_window.h"
#include "color/widgets/color_services.h"
#include "fresh_process.h"
#include "platform/strings.h"

namespace {

// Settings in memory: the window's own reads and writes stay out of the timing.
class BenchProfile : public ColorProfile {
 public:
  int GetInt(const char*, const char*, int def) override { return def; }
  CString GetString(const char*, const char*, const char* def) override { return CString(def); }
  void WriteInt(const char*, const char*, int) override {}
  void WriteString(const char*, const char*, const CString&) override {}
};

QApplication& App() {
  static int argc = 1;
  static char name[] = "color_widgets_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    SetStringLanguage("fr");
    static BenchProfile profile;
    SetColorProfile(&profile);
    return new QApplication(argc, argv);
  }();
  return *app;
}

void PaintNewPaletteWindow() {
  CDlgColorSetting window;
  QImage shown = window.Render();
  benchmark::DoNotOptimize(shown.bits());
}

// What the program has read before the user opens the palette: the string
// tables and the fonts of its windows' texts.
void ProgramStarted() {
  App();
  benchmark::DoNotOptimize(ColorText(92251));
  QLineEdit text(QStringLiteral("Pavrino 0123"));
  benchmark::DoNotOptimize(text.grab().cacheKey());
}

const bool kFirstPaintCases =
    first_call::Register("palette_first_paint", {ProgramStarted, PaintNewPaletteWindow}) &&
    first_call::Register("palette_first_paint_cold", {[] { App(); }, PaintNewPaletteWindow});

// first_ms: the first window of a fresh process where the program has
// started; first_cold_ms: in a process that has only its application object
// (medians of five processes each).
void BM_PaletteWindowFirstPaint(benchmark::State& state) {
  App();
  for (auto _ : state) PaintNewPaletteWindow();
  state.counters["first_ms"] = first_call::MedianMilliseconds("palette_first_paint", 5);
  state.counters["first_cold_ms"] = first_call::MedianMilliseconds("palette_first_paint_cold", 5);
}
BENCHMARK(BM_PaletteWindowFirstPaint)->Unit(benchmark::kMillisecond);

void BM_PaletteWindowRepaint(benchmark::State& state) {
  App();
  CDlgColorSetting window;
  (void)window.Render();
  for (auto _ : state) {
    QImage shown = window.Render();
    benchmark::DoNotOptimize(shown.bits());
  }
}
BENCHMARK(BM_PaletteWindowRepaint)->Unit(benchmark::kMillisecond);

void BM_ColorPlaneBuilt(benchmark::State& state) {
  for (auto _ : state) {
    RasterImage plane = BuildColorPlane(state.range(0) != 0);
    benchmark::DoNotOptimize(plane.Bits().data());
  }
}
BENCHMARK(BM_ColorPlaneBuilt)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Kind list index: 0 linear, 1 rectangular, 2 circular.
void BM_EditorPreviewLevelZero(benchmark::State& state) {
  App();
  CColor editor;
  editor.Stops().m_stops = {{0, RGB(0, 0, 0), 0}, {35, RGB(255, 160, 0), 0}, {70, RGB(0, 90, 200), 0},
                            {100, RGB(255, 255, 255), 0}};
  editor.Stops().m_angle = state.range(0) == 0 ? 30 : 0;
  editor.LevelSlider()->setValue(0);
  editor.SetKindIndex(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    QImage preview = editor.RenderPreview();
    benchmark::DoNotOptimize(preview.bits());
  }
}
BENCHMARK(BM_EditorPreviewLevelZero)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

FIRST_CALL_MAIN()
