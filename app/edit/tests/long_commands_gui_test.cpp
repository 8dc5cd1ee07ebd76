// The heavy commands a sign maker runs on a large drawing, from the main
// window: while each works, the window keeps taking its events (a 10 ms
// beat measures the longest time it stood still), and the command still
// gives its result.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/edit/transform_commands.h"
#include "app/edit/transform_dialogs.h"
#include "app/effects/property_sheet.h"
#include "app/path/contour_panel.h"
#include "app/path/offset_dialogs.h"
#include "app/shell/progress_dialog.h"
#include "app/testing/event_beat.h"
#include "app/testing/road_window.h"
#include "app/testing/square_path.h"
#include "path/path.h"

namespace long_commands_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kSelectAll = 33090;
constexpr double kPi = 3.14159265358979323846;

// The longest time the window took no event while a command ran, and
// whether a progress window or the wait cursor showed meanwhile.
struct Beat : EventBeat {
  bool progressShown = false;
  bool waitCursor = false;
  void Measure(const std::function<void()>& command) {
    EventBeat::Measure(command, [&](qint64, int) {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && dynamic_cast<CProgressDlg*>(top)) progressShown = true;
      if (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor)
        waitCursor = true;
    });
  }
};

// A closed polygon of n nodes round (cx, cy), its radius waving by `wave`
// `waves` times a turn.
EPath* Round(int cx, int cy, int radius, int n, int wave = 0, int waves = 0) {
  std::vector<CPoint> pts;
  pts.reserve(n + 1);
  for (int i = 0; i < n; ++i) {
    const double a = 2 * kPi * i / n;
    const double r = radius + wave * std::sin(waves * a);
    pts.push_back(CPoint(cx + static_cast<int>(std::lround(r * std::cos(a))),
                         cy + static_cast<int>(std::lround(r * std::sin(a)))));
  }
  pts.push_back(pts.front());
  EPath* p = LinePath(std::move(pts));
  p->SetPenColor(RGB(0, 0, 0), 0);
  return p;
}

struct LongWindow : RoadWindow {
  explicit LongWindow(const char* name) : RoadWindow(name) {}
  void Add(EPath* p) {
    p->RecalcBounds(1);
    doc->m_elements.push_back(p);
  }
  void Ready() {
    doc->RecomputeSelectionKinds(doc->m_elements);
    view->RedrawAll();
    QApplication::processEvents();
  }
  std::size_t Nodes() const {
    std::size_t n = 0;
    for (SElem* e : Live())
      if (e->IsPath()) n += static_cast<EPath*>(e)->m_points.size();
    return n;
  }
};

// 2,000 circles, each overlapping its neighbours, in a grid of 50 x 40.
void Circles(LongWindow& w) {
  for (int i = 0; i < 2000; ++i) w.Add(Round(5000 + (i % 50) * 3000, 5000 + (i / 50) * 3000, 2000, 24));
  w.Ready();
}

// One outline of 200,000 nodes, waving 40 times round.
void WavyOutline(LongWindow& w) {
  w.Add(Round(60000, 40000, 30000, 200000, 1500, 40));
  w.Ready();
}

// 300 rings of 1,000 nodes: 300,000 nodes.
void ManyNodes(LongWindow& w) {
  for (int i = 0; i < 300; ++i) w.Add(Round(5000 + (i % 20) * 6000, 5000 + (i / 20) * 6000, 2500, 1000));
  w.Ready();
}

// 20,000 small squares.
void ManySquares(LongWindow& w) {
  for (int i = 0; i < 20000; ++i) {
    const int x = 1000 + (i % 200) * 600, y = 1000 + (i / 200) * 600;
    w.Add(LinePath({CPoint(x, y), CPoint(x + 400, y), CPoint(x + 400, y + 400), CPoint(x, y + 400), CPoint(x, y)}));
  }
  w.Ready();
}

struct Case {
  const char* name;
  std::function<void(LongWindow&)> build;
  // The command as the user gives it, measured.
  std::function<void(LongWindow&, Beat&)> run;
  std::function<void(LongWindow&)> check;
};

}  // namespace

TEST(LongCommands, TheWindowKeepsTakingEventsWhileAHeavyCommandWorks) {
  const std::vector<Case> cases = {
      {"Chemin > Souder, 2,000 overlapping circles", Circles,
       [](LongWindow& w, Beat& b) {
         w.Choose(kSelectAll);
         const auto before = w.Bytes();
         const int steps = w.doc->m_undoStep;
         b.Measure([&] { w.Choose(cmd::kWeld); });
         EXPECT_TRUE(b.progressShown);
         w.OneStep(before, steps, "weld");
       },
       [](LongWindow& w) {
         // One outline with the gaps between the circles cut in it.
         ASSERT_EQ(w.Live().size(), 1u);
         ASSERT_TRUE(w.Live()[0]->IsPath());
         EXPECT_EQ(static_cast<EPath*>(w.Live()[0])->m_contourCount, 1 + 49 * 39);
       }},
      {"Contour of a 200,000-node outline", WavyOutline,
       [](LongWindow& w, Beat& b) {
         w.Choose(kSelectAll);
         w.Choose(cmd::kContour);
         CMyPropertySheet* sheet = PropertySheet(w.frame);
         ASSERT_NE(sheet, nullptr);
         CContourPanel* panel = sheet->Contour();
         ASSERT_NE(panel, nullptr);
         // Typed, the contour shows at once; Apply keeps it.
         b.Measure([&] {
           panel->ThicknessEdit()->setText("0,1");
           QTest::qWait(400);
           QTest::mouseClick(panel->ApplyButton(), Qt::LeftButton);
           QApplication::processEvents();
         });
       },
       [](LongWindow& w) {
         ASSERT_EQ(w.Live().size(), 2u) << "a contour was added";
         EXPECT_GT(static_cast<EPath*>(w.Live()[1])->m_points.size(), 1000u);
       }},
      {"Fichier > Ouvrir, 300,000 nodes", ManyNodes,
       [](LongWindow& w, Beat& b) {
         const std::filesystem::path file = w.box.dir / "large.ovn";
         w.app.SetFileNameProvider([file](bool) { return std::optional<std::filesystem::path>(file); });
         ASSERT_TRUE(w.app.SaveDocument(w.child, false));
         w.app.CloseDocument(w.child);
         QApplication::processEvents();
         b.Measure([&] { w.Choose(cmd::kFileOpen); });
         w.child = w.frame->ActiveChild();
         ASSERT_NE(w.child, nullptr);
         w.view = w.child->DrawingView();
         w.doc = &static_cast<SDocDocument&>(w.child->Document()).Doc();
       },
       [](LongWindow& w) { EXPECT_EQ(w.Nodes(), 300u * 1001u); }},
      {"Fichier > Exporter to EPS, 300,000 nodes", ManyNodes,
       [](LongWindow& w, Beat& b) { b.Measure([&] { w.ExportAs(w.box.dir / "large.eps", {}); }); },
       [](LongWindow& w) {
         const std::string eps = ReadAll(w.box.dir / "large.eps");
         EXPECT_GT(std::count(eps.begin(), eps.end(), '\n'), 300000) << "every node written";
       }},
      {"Fichier > Exporter to DXF, 300,000 nodes", ManyNodes,
       [](LongWindow& w, Beat& b) { b.Measure([&] { w.ExportAs(w.box.dir / "large.dxf", {}); }); },
       [](LongWindow& w) {
         const std::string dxf = ReadAll(w.box.dir / "large.dxf");
         EXPECT_GT(std::count(dxf.begin(), dxf.end(), '\n'), 600000) << "every node written";
       }},
      {"Tout sélectionner and Déplacer, 20,000 paths", ManySquares,
       [](LongWindow& w, Beat& b) {
         b.Measure([&] { w.Choose(kSelectAll); });
         Beat move;
         WhenModal<CMoveAbsolu>([](CMoveAbsolu* dlg) {
           dlg->XEdit()->setText("2");
           dlg->YEdit()->setText("3");
           QTest::mouseClick(dlg->findChild<QPushButton*>("ok"), Qt::LeftButton);
         });
         move.Measure([&] { ASSERT_TRUE(Router().Execute(cmd::kMoveToPoint)); });
         b.longestGap = std::max(b.longestGap, move.longestGap);
       },
       [](LongWindow& w) {
         const CRect box = w.Extent();
         // 2 mm from the left, 3 mm from the bottom (the drawing's unit).
         constexpr double kPerMm = 10000.0 / 25.4;
         EXPECT_NEAR(box.left, 2 * kPerMm, 1);
         EXPECT_NEAR(box.top, 3 * kPerMm, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LongWindow w("long_commands");
    c.build(w);
    Beat beat;
    c.run(w, beat);
    if (::testing::Test::HasFatalFailure()) return;
    std::printf("%s: longest gap %lld ms of %lld ms, progress %d, wait cursor %d\n", c.name,
                static_cast<long long>(beat.longestGap), static_cast<long long>(beat.took), beat.progressShown,
                beat.waitCursor);
    EXPECT_LT(beat.longestGap, 500) << "the window stood still";
    c.check(w);
  }
}

}  // namespace long_commands_gui_test
