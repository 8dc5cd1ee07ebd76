// The cutting command on a large drawing: 20,000 closed paths in three
// colours held aside, their cutting copies made, the colour layers read and
// the panel window shown and painted, then the drawing given back.
// Goal on the development machine: under 200 ms for the opening.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <filesystem>
#include <fstream>

#include "cutting/engine/cut_env.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "document/doc.h"
#include "fresh_process.h"
#include "path/path.h"
#include "platform/large_pages.h"
#include "platform/profile.h"
#include "platform/strings.h"

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "cutting_widgets_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    SetStringLanguage("fr");
    return new QApplication(argc, argv);
  }();
  return *app;
}

void ProgramFolder() {
  const auto dir = std::filesystem::temp_directory_path() / "pavrino_cutting_bench";
  std::filesystem::create_directories(dir / "cutting");
  std::ofstream(dir / "cutting" / "plotters.cfg")
      << "[HP-GL Plotter]\n1=HP-GL Plotter\n10=40\n16=HPGL\n40=PU%x,%y;\n41=PD%x,%y;\n";
  SetProfileFolder(dir / "profile");
  cutting::CutEnv().programFolder = dir.string();
}

void Drawing(SDoc& doc, int count) {
  const COLORREF colours[3] = {0x0000FF, 0x00FF00, 0xFF0000};
  for (int i = 0; i < count; ++i) {
    const int x = (i % 200) * 600, y = (i / 200) * 600, s = 400 + i % 7;
    auto* p = new EPath();
    p->m_points = {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}, {x, y}};
    p->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
    p->m_closed = 1;
    p->SetPenColor(colours[i % 3], 0);
    p->RecalcBounds(1);
    doc.m_elements.push_back(p);
  }
}

// The panel opened on the drawing, shown and painted; the number of colour
// layers it found.
size_t OpenPanelOn(SDoc& doc, bool close) {
  cutting::CColorCutDialog panel(&doc, nullptr);
  panel.show();
  panel.repaint();
  QApplication::processEvents();
  const size_t layers = panel.Panel().LayerColors().size();
  if (close) panel.ClosePanel();
  return layers;
}

SDoc* g_firstDoc = nullptr;

// What the program has done before the user opens the panel: its string
// tables read and its windows' fonts loaded, the drawing made.
void ProgramStartedWithDrawing() {
  platform::KeepFreedMemoryForReuse();  // as the program's main() does
  App();
  ProgramFolder();
  benchmark::DoNotOptimize(LoadStringId(2527).GetLength());
  QLineEdit text(QStringLiteral("Pavrino 0123"));
  benchmark::DoNotOptimize(text.grab().cacheKey());
  g_firstDoc = new SDoc;
  Drawing(*g_firstDoc, 20000);
}

const bool kFirstOpeningCases =
    first_call::Register("cut_panel_first", {ProgramStartedWithDrawing, [] { OpenPanelOn(*g_firstDoc, false); }}) &&
    first_call::Register("cut_panel_first_cold", {[] {
                                                    App();
                                                    ProgramFolder();
                                                    g_firstDoc = new SDoc;
                                                    Drawing(*g_firstDoc, 20000);
                                                  },
                                                  [] { OpenPanelOn(*g_firstDoc, false); }});

// first_ms: the first opening in a fresh process where the program has
// started; first_cold_ms: in a process that has only its application object
// and the drawing (medians of five processes each; 20,000 paths).
void BM_CutPanelOpens(benchmark::State& state) {
  App();
  ProgramFolder();
  SDoc doc;
  Drawing(doc, static_cast<int>(state.range(0)));
  size_t layers = 0;
  for (auto _ : state) {
    cutting::CColorCutDialog panel(&doc, nullptr);
    panel.show();
    panel.repaint();
    QApplication::processEvents();
    layers = panel.Panel().LayerColors().size();
    state.PauseTiming();
    panel.ClosePanel();
    state.ResumeTiming();
  }
  if (layers != 3) state.SkipWithError("the three colours were not found");
  state.counters["layers"] = static_cast<double>(layers);
  if (state.range(0) == 20000) {
    state.counters["first_ms"] = first_call::MedianMilliseconds("cut_panel_first", 5);
    state.counters["first_cold_ms"] = first_call::MedianMilliseconds("cut_panel_first_cold", 5);
  }
}
BENCHMARK(BM_CutPanelOpens)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

FIRST_CALL_MAIN()
