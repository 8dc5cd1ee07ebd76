// The distortion tool on a drawing of 50,000 nodes (12,500 selected paths of
// four corners) at 1920 x 1080: one drag step of an envelope corner (the
// outline rubbed out and drawn again) and the release (every node warped
// again and the view repainted). The text tool in the drawing window at
// 1920 x 1080: one character typed at the end of a text of 2,000, from the
// key to the damaged area painted again.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cstring>
#include <memory>
#include <random>

#include "bench/running_text.h"
#include "color/pen_defaults.h"
#include "document/doc.h"
#include "path/path.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/qt_surface.h"
#include "text/text_line.h"
#include "text/text_settings.h"
#include "tools/effects/tool_distortion.h"
#include "tools/effects/tool_tex.h"
#include "view/view.h"
#include "view/view_widget.h"

namespace {

class BufferHost : public ViewHost {
 public:
  BufferHost(int w, int h) : image(w, h, QImage::Format_RGB32) {
    image.fill(Qt::white);
    SetSurfaceImage(surface, &image);
  }
  ~BufferHost() override { SetSurfaceImage(surface, nullptr); }
  std::unique_ptr<CDC> CreateClientDC() override { return std::make_unique<CClientDC>(&surface); }
  // Invalidated areas are gathered, as the window does, and painted by
  // PaintDirty.
  void Invalidate(const CRect* rect, BOOL /*erase*/) override {
    CRect r = rect ? *rect : CRect(0, 0, image.width(), image.height());
    r.NormalizeRect();
    if (dirty.IsRectEmpty())
      dirty = r;
    else
      dirty.UnionRect(dirty, r);
  }
  // Paints the gathered area as the window's repaint does: cleared, clipped,
  // drawn by the view.
  void PaintDirty(SView* view) {
    CRect r;
    if (!r.IntersectRect(dirty, CRect(0, 0, image.width(), image.height()))) return;
    dirty = CRect();
    CClientDC dc(&surface);
    dc.IntersectClipRect(r.left, r.top, r.right, r.bottom);
    dc.FillSolidRect(&r, RGB(255, 255, 255));
    view->OnDraw(&dc);
  }
  QImage image;
  CSurface surface;
  CRect dirty;
};

struct Scene {
  SDoc doc;
  BufferHost host{1920, 1080};
  std::unique_ptr<SView> view;
  Scene() {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> pos(0, 400000), size(1000, 8000);
    for (int i = 0; i < 12500; ++i) {  // 12,500 open quads: 50,000 nodes
      auto* p = new EPath();
      const int x = pos(rng), y = pos(rng), w = size(rng), h = size(rng);
      p->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine};
      p->m_points = {CPoint(x, y), CPoint(x + w, y), CPoint(x + w, y + h), CPoint(x, y + h)};
      p->SetPenColor(RGB(0, 0, 0), 0);
      p->RecalcBounds(1);
      p->Select(TRUE);
      doc.AddElement(p, false);
      doc.AddSelectionKind(p);
    }
    view = std::make_unique<SView>(&doc, &host);
    view->SetClientSize(1920, 1080);
    view->m_initialLayout = 0;
    view->OnZoomAll();
    SetCurrentTool(view.get(), nullptr, kToolDistortion, FALSE);
    DistortionTool().m_linesToCurves = 0;
    DistortionTool().StartFromSelection(view.get());
  }
  ~Scene() { DistortionTool().EndEdit(view.get()); }
};

void BM_DistortionDragStep(benchmark::State& state) {
  Scene scene;
  SToolDistortion& tool = DistortionTool();
  const CPoint corner = tool.m_boxes[0].G(3, 3);
  const CPoint at = scene.view->DocToDev(corner.x, corner.y);
  CClientDC dc(&scene.host.surface);
  dc.SetROP2(R2_NOTXORPEN);
  tool.OnLButtonDown(scene.view.get(), &dc, MK_LBUTTON, at.x, at.y);
  int k = 0;
  for (auto _ : state) {
    ++k;
    tool.OnMouseMove(scene.view.get(), &dc, MK_LBUTTON, at.x + (k % 40), at.y - (k % 30));
  }
  tool.m_dragging = 0;
  tool.OnLButtonUp(scene.view.get(), &dc, 0, at.x, at.y);
}
BENCHMARK(BM_DistortionDragStep)->Unit(benchmark::kMillisecond);

void BM_DistortionRelease(benchmark::State& state) {
  Scene scene;
  SToolDistortion& tool = DistortionTool();
  int k = 0;
  for (auto _ : state) {
    ++k;
    const CPoint corner = tool.m_boxes[0].G(3, 3);
    tool.m_boxes[0].G(3, 3) = CPoint(corner.x + (k % 2 ? 500 : -500), corner.y);
    tool.RecomputeInterior();
    tool.ApplyToSelection(scene.view.get());
    CClientDC dc(&scene.host.surface);
    scene.view->OnDraw(&dc);
  }
  state.counters["nodes"] = 50000;
  state.counters["threads"] = DrawingThreads();
}
BENCHMARK(BM_DistortionRelease)->Unit(benchmark::kMillisecond);

// The same on the given number of drawing threads (the caller's included).
void BM_DistortionReleaseOnThreads(benchmark::State& state) {
  const int before = DrawingThreads();
  SetDrawingThreads(static_cast<int>(state.range(0)));
  BM_DistortionRelease(state);
  SetDrawingThreads(before);
}
BENCHMARK(BM_DistortionReleaseOnThreads)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

// Presses on the corner, moves it `out` pixels on odd releases and `back`
// on even ones, and times the release and the repaint of what it
// invalidated.
void ReleaseByMouse(benchmark::State& state, int out, int back) {
  Scene scene;
  SToolDistortion& tool = DistortionTool();
  SView* view = scene.view.get();
  CClientDC dc(&scene.host.surface);
  scene.host.dirty = CRect(0, 0, 1920, 1080);
  scene.host.PaintDirty(view);
  long long painted = 0;
  int k = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++k;
    const CPoint corner = tool.m_boxes[0].G(3, 3);
    const CPoint at = view->DocToDev(corner.x, corner.y);
    const int dx = k % 2 ? out : back;
    tool.OnLButtonDown(view, &dc, MK_LBUTTON, at.x, at.y);
    tool.OnMouseMove(view, &dc, MK_LBUTTON, at.x + dx, at.y);
    state.ResumeTiming();
    tool.OnLButtonUp(view, &dc, 0, at.x + dx, at.y);
    painted += static_cast<long long>(scene.host.dirty.Width()) * scene.host.dirty.Height();
    scene.host.PaintDirty(view);
  }
  state.counters["nodes"] = 50000;
  state.counters["repainted_share"] = k ? static_cast<double>(painted) / k / (1920.0 * 1080.0) : 0.0;
  state.counters["threads"] = DrawingThreads();
}

// The release as the window sees it: the corner dragged by two pixels
// (press and move, not timed), then the button coming up (the warp of every
// node) and the repaint of what the release invalidated, cleared and
// clipped as the window paints it. BM_DistortionRelease above repaints the
// whole view instead.
void BM_DistortionReleaseByMouse(benchmark::State& state) { ReleaseByMouse(state, 2, -2); }
BENCHMARK(BM_DistortionReleaseByMouse)->Unit(benchmark::kMillisecond);

// The same release, as a real drag gives it: the corner moved by 3 and back
// by 2 pixels in turn, so that it never comes back to a place it was
// released at and no coverage of a former release is found again.
void BM_DistortionReleaseByMouseAtNewPlaces(benchmark::State& state) { ReleaseByMouse(state, 3, -2); }
BENCHMARK(BM_DistortionReleaseByMouseAtNewPlaces)->Unit(benchmark::kMillisecond);

// The release's warp alone, without the repaint.
void BM_DistortionRewarp(benchmark::State& state) {
  Scene scene;
  SToolDistortion& tool = DistortionTool();
  int k = 0;
  for (auto _ : state) {
    ++k;
    const CPoint corner = tool.m_boxes[0].G(3, 3);
    tool.m_boxes[0].G(3, 3) = CPoint(corner.x + (k % 2 ? 500 : -500), corner.y);
    tool.RecomputeInterior();
    tool.ApplyToSelection(scene.view.get());
  }
}
BENCHMARK(BM_DistortionRewarp)->Unit(benchmark::kMillisecond);

// ---- typing with the text tool

QApplication& App() {
  static int argc = 1;
  static char name[] = "tools_effects_bench";
  static char* argv[] = {name, nullptr};
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// The drawing window with a text of 2,000 characters in DejaVu Sans, a
// quarter of an inch high, filling the window; the text tool's caret at its
// end.
struct TypingWindow {
  SDoc doc;
  std::unique_ptr<SViewWidget> widget;
  ETextLine* text = nullptr;

  TypingWindow() {
    App();
    InstallTextElement();
    TextToolObject();
    SView::s_drawTextCaret = [](SView* v, CDC* dc) { DrawTextCursor(v, dc); };
    ResetTextSettings();
    CurrentTextSettings& s = TextSettings();
    LOGFONTA lf{};
    std::strncpy(lf.lfFaceName, "DejaVu Sans", 31);
    lf.lfWeight = 400;
    s.fontKind = 1;
    s.trueTypeFont = lf;
    s.fontName = "DejaVu Sans";
    s.height = 0.25;
    CurrentPen = LOGPEN{};
    CurrentPen.lopnStyle = PS_NULL;
    CurrentBrush = LOGBRUSH{};
    CurrentBrush.lbColor = RGB(0, 0, 0);
    InsertModeOn = true;
    text = new ETextLine;
    text->InitText(BenchRunningText(2000), 0.25, 10000, 300000, ScreenMeasureDC(), nullptr, "DejaVu Sans", 1, &lf, false);
    for (CCaractere& c : text->Chars()) {
      c.brushStyle = BS_SOLID;
      c.fillColor = RGB(0, 0, 0);
    }
    text->RecalcBounds(1);
    doc.AddElement(text, false);
    widget = std::make_unique<SViewWidget>(&doc, nullptr, false);
    widget->resize(1920, 1080);
    widget->show();
    QApplication::processEvents();
    SView& v = widget->View();
    v.m_showPage = 0;
    v.OnZoomAll();
    widget->RedrawAll();
    // A press on the last letter, then Ctrl+End: the caret after it.
    SetCurrentTool(&v, nullptr, kToolTex, TRUE);
    CRect box(text->Char(text->GetCount() - 2).box);
    box.NormalizeRect();
    const CPoint at = v.DocToDev((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    v.OnLButtonDown(MK_LBUTTON, at.x, at.y);
    v.OnLButtonUp(0, at.x, at.y);
    g_ctrlDown = true;
    v.OnKeyDown(VK_END, 1, 0);
    g_ctrlDown = false;
    widget->FlushRepaints();
    QApplication::processEvents();
  }
  ~TypingWindow() {
    SetCurrentTool(&widget->View(), nullptr, kToolSel, TRUE);
    TextToolObject().ForgetAll();
    DiscardTextCursor();
  }
};

// One iteration: a letter typed at the end (the character handed to the
// tool, the text laid out, its damage painted into the back buffer and the
// window). The letter is taken away again outside the timing.
void BM_TypeOneCharacterAtTheEndOf2000(benchmark::State& state) {
  TypingWindow w;
  SView& v = w.widget->View();
  if (TextToolObject().EditedText() != w.text || w.text->m_caret != w.text->GetCount() - 1) {
    state.SkipWithError("the caret is not at the end of the text");
    return;
  }
  const int count = w.text->GetCount();
  for (auto _ : state) {
    v.OnChar('e', 1, 0);
    w.widget->FlushRepaints();
    QApplication::processEvents();
    state.PauseTiming();
    if (w.text->GetCount() != count + 1) state.SkipWithError("the letter was not typed");
    v.OnChar(8, 1, 0);
    w.widget->FlushRepaints();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["characters"] = count - 1;
}
BENCHMARK(BM_TypeOneCharacterAtTheEndOf2000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
