// The Display menu's switches through the main window: what each changes in
// the view and on screen, the grid step asked when the grid is switched on.
#include <gtest/gtest.h>

#include <cmath>

#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QToolBar>

#include "app/shell/app_settings.h"
#include "app/shell/bars.h"
#include "app/shell/dialogs_kit_qt.h"
#include "app/display/display_toggles.h"
#include "app/testing/drawing_window.h"
#include "elements/display_settings.h"
#include "geometry/scalcul.h"
#include "path/path.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

struct DisplayWindow : DrawingWindow {
  DisplayWindow(const char* name) : DrawingWindow(name) {
    // A black-filled 40 x 20 mm box.
    SwitchFillOn();
    auto* p = new EPath();
    const int l = 10000, b = 10000, r = l + 15748, t = b + 7874;
    p->m_points = {{l, b}, {r, b}, {r, t}, {l, t}, {l, b}};
    p->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
    p->m_closed = 1;
    p->RecalcBounds(1);
    doc->AddElement(p, false);
    box = p;
    view->RedrawAll();
    QApplication::processEvents();
  }
  ~DisplayWindow() { WireframeMode = false; }
  QAction* Entry(CommandId id) {
    frame->Commands().UpdateAll();
    QAction* a = FindMenuAction(frame->menuBar(), id);
    EXPECT_NE(a, nullptr) << id;
    return a;
  }
  void Run(CommandId id) {
    QAction* a = Entry(id);
    ASSERT_TRUE(a && a->isEnabled()) << id;
    a->trigger();
    QApplication::processEvents();
    frame->Commands().UpdateAll();
  }
  QRgb At(int x, int y) {
    const CPoint d = view->View().DocToDev(x, y);
    return view->BackBuffer().pixel(d.x, d.y) & 0xFFFFFF;
  }
  EPath* box = nullptr;
};

int DarkDots(const QImage& image, QRect area) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == 0) ++n;
  return n;
}

}  // namespace

TEST(DisplayToggles, GridIsAskedWhenSwitchedOnAndKeepsTheFractionOfItsStep) {
  DisplayWindow d("display_grid");
  ViewSettings& v = GetViewSettings();
  SView& view = d.view->View();
  ASSERT_EQ(view.m_showGrid, 0);
  // An empty part of the page, away from the box.
  const CPoint a = view.DocToDev(50000, 25000), b = view.DocToDev(70000, 35000);
  const QRect area = QRect(QPoint(a.x, b.y), QPoint(b.x, a.y)).normalized();
  EXPECT_EQ(DarkDots(d.view->BackBuffer(), area), 0);

  // Half an inch in the display unit: a step with a fraction whatever the unit.
  const double step = view.ToDisplayUnit(5000);
  ASSERT_NE(step, std::trunc(step));
  QString shown;
  WhenModal<SDlgGetReal>([&](SDlgGetReal* dlg) {
    shown = dlg->Edit()->text();
    dlg->Edit()->setText(QString::number(step, 'g', 10));
    dlg->accept();
  });
  d.Run(cmd::kShowGrid);
  EXPECT_EQ(view.m_showGrid, 1);
  EXPECT_TRUE(d.Entry(cmd::kShowGrid)->isChecked());
  EXPECT_DOUBLE_EQ(v.gridStep, step);
  EXPECT_NEAR(Prefs().gridSpacing, 0.5, 1e-9);  // the profile's inches
  const int dots = DarkDots(d.view->BackBuffer(), area);
  EXPECT_GT(dots, 4);  // the grid is drawn at the new step

  // Off: no prompt, no dots.
  d.Run(cmd::kShowGrid);
  EXPECT_EQ(view.m_showGrid, 0);
  EXPECT_FALSE(d.Entry(cmd::kShowGrid)->isChecked());
  EXPECT_EQ(DarkDots(d.view->BackBuffer(), area), 0);

  // On again, cancelled: the step keeps its fraction (its whole part alone
  // would be a grid of another size, or none at all).
  WhenModal<SDlgGetReal>([&](SDlgGetReal* dlg) {
    shown = dlg->Edit()->text();
    dlg->reject();
  });
  d.Run(cmd::kShowGrid);
  EXPECT_NEAR(shown.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), step, 1e-3);
  EXPECT_DOUBLE_EQ(v.gridStep, step);
  EXPECT_EQ(DarkDots(d.view->BackBuffer(), area), dots);
  d.Run(cmd::kShowGrid);
}

TEST(DisplayToggles, PanesPageConstructionPointsAndWireframeSwitchAndRepaint) {
  DisplayWindow d("display_switches");
  SView& view = d.view->View();
  struct Flag {
    CommandId id;
    int SView::*flag;
  };
  for (const Flag& f : {Flag{cmd::kShowSize, &SView::m_showSize}, Flag{cmd::kShowCoordinates, &SView::m_showCoords},
                        Flag{cmd::kShowPage, &SView::m_showPage},
                        Flag{cmd::kShowConstruction, &SView::m_showConstruction}}) {
    const int before = view.*f.flag;
    EXPECT_EQ(d.Entry(f.id)->isChecked(), before != 0) << f.id;
    d.Run(f.id);
    EXPECT_EQ(view.*f.flag, !before) << f.id;
    EXPECT_EQ(d.Entry(f.id)->isChecked(), !before) << f.id;
  }
  // The panes of the status bar are greyed while off.
  EXPECT_FALSE(d.frame->PaneEnabled(kPaneSize));
  EXPECT_FALSE(d.frame->PaneEnabled(kPanePosition));
  // Without the page, its white gives way to the background.
  EXPECT_NE(d.At(60000, 30000), 0xFFFFFFu);
  for (CommandId id : {cmd::kShowSize, cmd::kShowCoordinates, cmd::kShowPage, cmd::kShowConstruction}) d.Run(id);
  EXPECT_TRUE(d.frame->PaneEnabled(kPaneSize));
  EXPECT_TRUE(d.frame->PaneEnabled(kPanePosition));
  EXPECT_EQ(d.At(60000, 30000), 0xFFFFFFu);

  // Outlines only: the black inside of the box turns to the page's white.
  const int cx = 10000 + 15748 / 2, cy = 10000 + 7874 / 2;
  EXPECT_EQ(d.At(cx, cy), 0u);
  d.Run(cmd::kShowWireframe);
  EXPECT_TRUE(WireframeMode);
  EXPECT_TRUE(d.Entry(cmd::kShowWireframe)->isChecked());
  EXPECT_EQ(d.At(cx, cy), 0xFFFFFFu);
  d.Run(cmd::kShowWireframe);
  EXPECT_FALSE(WireframeMode);
  EXPECT_EQ(d.At(cx, cy), 0u);
}

// The Manipulation bar's button and the Display menu's entry are one switch.
TEST(DisplayToggles, ConstructionPointsButtonAndMenuEntryShareTheSwitch) {
  DisplayWindow d("display_construction_button");
  SView& view = d.view->View();
  QToolBar* bar = d.frame->ToolBar(Bar::kManipulation);
  ASSERT_NE(bar, nullptr);
  QAction* button = nullptr;
  for (QAction* a : bar->actions())
    if (!a->isSeparator() && a->data().toUInt() == cmd::kShowConstructionButton) button = a;
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->icon().isNull());
  const int before = view.m_showConstruction;
  for (int press = 1; press <= 2; ++press) {
    ASSERT_TRUE(button->isEnabled());
    button->trigger();
    QApplication::processEvents();
    d.frame->Commands().UpdateAll();
    const bool on = (press % 2 == 1) ? !before : before;
    EXPECT_EQ(view.m_showConstruction != 0, on) << press;
    EXPECT_EQ(button->isChecked(), on) << press;
    EXPECT_EQ(d.Entry(cmd::kShowConstruction)->isChecked(), on) << press;
  }
  d.Run(cmd::kShowConstruction);
  EXPECT_EQ(view.m_showConstruction != 0, !before);
  EXPECT_EQ(button->isChecked(), !before);
}

TEST(DisplayToggles, ColourBarFillsOrEmptiesTheSelectionInOneUndoStepEach) {
  DisplayWindow d("display_fill");
  QToolBar* bar = d.frame->ToolBar(Bar::kColour);
  ASSERT_NE(bar, nullptr);
  auto button = [&](CommandId id) -> QAction* {
    d.frame->Commands().UpdateAll();
    for (QAction* a : bar->actions())
      if (a->data().toUInt() == id) return a;
    ADD_FAILURE() << id << " has no button on the Colour bar";
    return nullptr;
  };
  for (const auto& [id, tip] : std::vector<std::pair<CommandId, const char*>>{
           {cmd::kFillSelection, "Remplissage ON"}, {cmd::kUnfillSelection, "Remplissage OFF"}}) {
    QAction* a = button(id);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->toolTip(), tip);
    EXPECT_FALSE(a->icon().isNull());
    EXPECT_FALSE(a->isEnabled()) << "nothing selected yet";
  }
  d.box->Select(TRUE);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  d.doc->SetModified(FALSE);
  const std::vector<std::uint8_t> before = d.doc->StoreToBytes();
  const int cx = 10000 + 15748 / 2, cy = 10000 + 7874 / 2;
  const int steps = d.doc->m_undoStep;

  QAction* unfill = button(cmd::kUnfillSelection);
  ASSERT_TRUE(unfill->isEnabled());
  unfill->trigger();
  QApplication::processEvents();
  EXPECT_EQ(d.box->GetBrushStyle(), 1);
  EXPECT_EQ(d.At(cx, cy), 0xFFFFFFu);  // hollow: the page shows through
  EXPECT_EQ(d.doc->m_undoStep, steps + 1);
  EXPECT_TRUE(d.doc->IsModified());

  button(cmd::kFillSelection)->trigger();
  QApplication::processEvents();
  EXPECT_EQ(d.box->GetBrushStyle(), 0);
  EXPECT_EQ(d.At(cx, cy), 0u);
  EXPECT_EQ(d.doc->m_undoStep, steps + 2);

  d.doc->Undo(&d.view->View());
  d.doc->Undo(&d.view->View());
  EXPECT_EQ(d.doc->StoreToBytes(), before);
}

TEST(DisplayToggles, ElementOrderWritesEachRankAtItsStartAndGoesAwayAgain) {
  DisplayWindow d("display_order");
  SView& view = d.view->View();
  // The draw pass numbers the elements from the first selected one on.
  d.box->Select(TRUE);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  view.InvalidateArea(nullptr, TRUE);
  const CPoint start = view.DocToDev(10000, 10000);  // the box starts at its lower-left corner
  const QRect below(start.x + 1, start.y + 3, 12, 14);
  const int before = DarkDots(d.view->BackBuffer(), below);
  EXPECT_FALSE(d.Entry(cmd::kShowElementOrder)->isChecked());
  d.Run(cmd::kShowElementOrder);
  EXPECT_EQ(view.m_showElementOrder, 1);
  EXPECT_TRUE(d.Entry(cmd::kShowElementOrder)->isChecked());
  EXPECT_GT(DarkDots(d.view->BackBuffer(), below), before + 3);  // the "1"
  d.Run(cmd::kShowElementOrder);
  EXPECT_EQ(view.m_showElementOrder, 0);
  EXPECT_EQ(DarkDots(d.view->BackBuffer(), below), before);
}
