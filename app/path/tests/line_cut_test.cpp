// The line-cutting tool and the eraser's rectangle in the main window: the
// straight cut through closed shapes, the weed lines between shapes with
// their frame, and what a dragged rectangle erases; each undone through the
// Edit menu and kept in the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest/QTest>

#include "app/path/bridge_dialog.h"
#include "app/settings/preference_commands.h"
#include "app/settings/preference_sheet.h"
#include "app/shell/app_settings.h"
#include "app/shell/progress_dialog.h"
#include "app/shell/view_commands.h"
#include "geometry/scalcul.h"
#include "platform/profile.h"
#include "document/doc.h"
#include "elements/display_settings.h"
#include "elements/shapes/circle.h"
#include "app/testing/drawing_window.h"
#include "app/testing/gui_support.h"
#include "path/path.h"
#include "platform/strings.h"
#include "tools/tool.h"
#include "view/view.h"
#include "view/view_widget.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace line_cut_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

struct CutDrawing : DrawingWindow {
  using DrawingWindow::DrawingWindow;
  EPath* Square(int x, int y, int size) {
    auto* p = new EPath();
    p->SetGeometry({kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine},
                   {CPoint(x, y), CPoint(x + size, y), CPoint(x + size, y + size), CPoint(x, y + size), CPoint(x, y)});
    p->m_closed = 1;
    p->SetPenColor(RGB(200, 0, 0), 0);
    p->SetPenWidth(200, 0);
    p->RecalcBounds(1);
    doc->AddElement(p, true);
    return p;
  }
  SElem* Circle(int x, int y, int size) {
    auto* c = new ECircle(x, y, x + size, y + size);
    c->SetPenColor(RGB(0, 0, 200), 0);
    c->SetPenWidth(200, 0);
    c->RecalcBounds(1);
    doc->AddElement(c, true);
    return c;
  }
  QPoint Dev(int x, int y) {
    const CPoint p = view->View().DocToDev(x, y);
    return QPoint(p.x, p.y);
  }
  void Mouse(QEvent::Type type, QPoint p, Qt::MouseButtons held) {
    const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent ev(type, QPointF(p), QPointF(view->mapToGlobal(p)), b, held, Qt::NoModifier);
    QApplication::sendEvent(view, &ev);
  }
  void Drag(QPoint a, QPoint b) {
    Mouse(QEvent::MouseButtonPress, a, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i) Mouse(QEvent::MouseMove, a + (b - a) * i / 4, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, b, Qt::NoButton);
    QApplication::processEvents();
  }
};

TEST(LineCut, StraightCutSplitsTheCircleUndoneAndKeptInTheFile) {
  CutDrawing d("line_cut_straight");
  SElem* square = d.Circle(20000, 10000, 20000);
  d.doc->DeselectAll(nullptr);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  const auto before = d.doc->StoreToBytes();
  const QImage whole = d.Picture();

  d.Choose(33252);
  EXPECT_EQ(GetCurrentToolId(), kToolCiseauFerme);
  d.Drag(d.Dev(15000, 20000), d.Dev(45000, 20000));
  EXPECT_TRUE(square->m_erased);
  const auto live = d.Live();
  ASSERT_EQ(live.size(), 2u);
  for (SElem* piece : live) {
    EXPECT_TRUE(piece->IsPath());
    EXPECT_EQ(piece->m_closed, 1) << "each half is a closed outline";
  }
  EXPECT_NE(d.Picture(), whole) << "the cut shows";
  const auto cut = d.doc->StoreToBytes();
  SDoc reread;
  ASSERT_EQ(reread.LoadFromBytes(cut), SDoc::ReadResult::ok);

  d.Choose(cmd::kEditUndo);
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  d.Choose(cmd::kEditRedo);
  EXPECT_EQ(d.doc->StoreToBytes(), cut);
  d.Choose(cmd::kEditUndo);
  EXPECT_EQ(d.doc->StoreToBytes(), before);
}

TEST(LineCut, StraightCutSplitsPathsContourByContour) {
  // A square outline with a square counter and a square beside it: the line
  // crosses both contours of the first and the whole second square.
  CutDrawing d("line_cut_paths");
  auto* ring = new EPath();
  ring->SetGeometry({kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine, kNodeMove, kNodeLine, kNodeLine,
                     kNodeLine, kNodeLine},
                    {CPoint(10000, 10000), CPoint(30000, 10000), CPoint(30000, 30000), CPoint(10000, 30000),
                     CPoint(10000, 10000), CPoint(15000, 15000), CPoint(15000, 25000), CPoint(25000, 25000),
                     CPoint(25000, 15000), CPoint(15000, 15000)});
  ring->m_closed = 1;
  ring->SetPenColor(RGB(0, 150, 0), 0);
  ring->RecalcBounds(1);
  d.doc->AddElement(ring, true);
  EPath* square = d.Square(40000, 10000, 20000);
  d.doc->DeselectAll(nullptr);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  const auto before = d.doc->StoreToBytes();
  const QImage whole = d.Picture();
  bool bridged = false;
  auto savedBridge = SDoc::s_bridgeCut;
  SDoc::s_bridgeCut = [&](SDoc&, DocView*, CDC*, int, int, int, int, int) { bridged = true; };

  d.Choose(33252);
  d.Drag(d.Dev(5000, 20000), d.Dev(65000, 20000));
  SDoc::s_bridgeCut = savedBridge;
  EXPECT_FALSE(bridged) << "paths are cut by the tool itself";
  EXPECT_TRUE(ring->m_erased);
  EXPECT_TRUE(square->m_erased);
  const auto live = d.Live();
  ASSERT_EQ(live.size(), 6u) << "two halves of each contour and of the square";
  int green = 0;
  for (SElem* piece : live) {
    ASSERT_TRUE(piece->IsPath());
    auto* p = static_cast<EPath*>(piece);
    EXPECT_EQ(p->m_closed, 1);
    EXPECT_EQ(p->m_points.front(), p->m_points.back());
    CRect b;
    p->GetBounds(&b, 0);
    b.NormalizeRect();
    // The line lies at y = 20000 within a pixel of the view.
    EXPECT_TRUE(b.top >= 19500 || b.bottom <= 20500) << "each piece lies on one side of the line";
    EXPECT_GE(b.Height(), 4000) << "no sliver";
    if (p->GetPenColor() == RGB(0, 150, 0)) ++green;
  }
  EXPECT_EQ(green, 4) << "the pieces keep their outline's pen";
  EXPECT_NE(d.Picture(), whole) << "the cut shows";
  const auto cut = d.doc->StoreToBytes();
  SDoc reread;
  ASSERT_EQ(reread.LoadFromBytes(cut), SDoc::ReadResult::ok);
  int reread_live = 0;
  for (SElem* e : reread.m_elements)
    if (!e->m_erased) ++reread_live;
  EXPECT_EQ(reread_live, 6);

  d.Choose(cmd::kEditUndo);
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  d.Choose(cmd::kEditRedo);
  EXPECT_EQ(d.doc->StoreToBytes(), cut);
}

TEST(LineCut, SuperWeedAddsLinesBetweenTheShapesAndOneFrame) {
  CutDrawing d("line_cut_weed");
  for (int i = 0; i < 3; ++i) d.Circle(10000 + 15000 * i, 10000, 10000);
  d.doc->DeselectAll(nullptr);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  const auto before = d.doc->StoreToBytes();

  d.Choose(33300);
  EXPECT_EQ(GetCurrentToolId(), kToolCiseauFerme);
  d.Drag(d.Dev(5000, 15000), d.Dev(60000, 15000));
  auto live = d.Live();
  ASSERT_EQ(live.size(), 4u);
  SElem* first = live.back();
  ASSERT_TRUE(first->IsPicture());
  ASSERT_TRUE(SDoc::s_groupOps.count);
  EXPECT_EQ(SDoc::s_groupOps.count(first), 5) << "four weed lines and the frame";
  EXPECT_EQ(d.doc->m_undoLabels.back(), 2438u);

  // A second line over the same shapes: its lines, no second frame.
  d.Drag(d.Dev(5000, 17000), d.Dev(60000, 17000));
  live = d.Live();
  ASSERT_EQ(live.size(), 5u);
  EXPECT_EQ(SDoc::s_groupOps.count(live.back()), 4);

  d.Choose(cmd::kEditUndo);
  d.Choose(cmd::kEditUndo);
  EXPECT_EQ(d.doc->StoreToBytes(), before);

  // A slanted line is no weed line (the tool keeps it straight; the document
  // refuses one that is not).
  const int steps = d.doc->m_undoStep;
  SView& v = d.view->View();
  EXPECT_EQ(d.doc->AddWeedLines(&v, nullptr, 5000, 15000, 60000, 16000), 0);
  EXPECT_EQ(d.doc->m_undoStep, steps);
}

TEST(LineCut, TheEraserRectangleErasesWhatItCoversAndTheSidesWithACornerInIt) {
  CutDrawing d("line_cut_erase_rect");
  EPath* inside = d.Square(10000, 10000, 5000);
  EPath* crossed = d.Square(30000, 10000, 10000);
  d.doc->DeselectAll(nullptr);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  const auto before = d.doc->StoreToBytes();

  d.Choose(33175);  // erase by colour: a dragged rectangle erases
  d.Drag(d.Dev(8000, 8000), d.Dev(35000, 25000));
  EXPECT_TRUE(inside->m_erased);
  EXPECT_TRUE(crossed->m_erased);
  const auto live = d.Live();
  ASSERT_EQ(live.size(), 1u) << "what is left of the crossed square";
  EXPECT_EQ(live[0]->m_closed, 0);
  // Two corners of the crossed square lie in the rectangle: the three sides
  // that meet them go, the far side stays whole.
  ASSERT_TRUE(live[0]->IsPath());
  const auto& pts = static_cast<EPath*>(live[0])->m_points;
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_EQ(pts.front().x, 40000);
  EXPECT_EQ(pts.back().x, 40000);
  EXPECT_EQ(std::abs(pts.front().y - pts.back().y), 10000);
  EXPECT_EQ(d.doc->m_undoLabels.back(), IDS_UNDO_ERASE);
  d.Choose(cmd::kEditUndo);
  EXPECT_EQ(d.doc->StoreToBytes(), before);
}

int g_simulationWaits = 0;
QString g_simulationTitle;
// The user presses Cancel while the first path is being shown (and reads
// the progress window's title).
void CancelWhileShown(int) {
  ++g_simulationWaits;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* progress = dynamic_cast<CProgressDlg*>(w); progress && progress->isVisible()) {
      g_simulationTitle = progress->windowTitle();
      progress->CancelButton()->click();
    }
}

TEST(LineCut, CancellingTheSimulationStopsAfterThePathShown) {
  CutDrawing d("line_cut_simulation");
  for (int y : {10000, 20000}) {
    auto* p = new EPath();
    p->SetGeometry({kNodeMove, kNodeLine, kNodeLine}, {CPoint(10000, y), CPoint(20000, y), CPoint(30000, y)});
    p->RecalcBounds(1);
    p->Select(TRUE);
    d.doc->AddElement(p, true);
  }
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  const auto before = d.doc->StoreToBytes();
  auto* old = ViewCommands::s_simulationWait;
  ViewCommands::s_simulationWait = CancelWhileShown;
  g_simulationWaits = 0;
  d.Choose(33316);
  ViewCommands::s_simulationWait = old;
  EXPECT_GT(g_simulationWaits, 0);
  // A full run pauses ten times (a blink at each path's start, two at each
  // further point): the second path was not shown.
  EXPECT_LT(g_simulationWaits, 10);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* progress = dynamic_cast<CProgressDlg*>(w)) { EXPECT_FALSE(progress->isVisible()) << "the window closed"; }
  EXPECT_EQ(d.doc->StoreToBytes(), before) << "the drawing is not touched";
  // Its progress window is titled with the command's name alone, on one
  // line (it showed the whole prompt, "what it does\nits name").
  EXPECT_EQ(g_simulationTitle.toStdString(), "Simulation");
}

TEST(LineCut, OpenPathEndsShowUntilTurnedOff) {
  CutDrawing d("line_cut_open_ends");
  auto* p = new EPath();
  p->SetGeometry({kNodeMove, kNodeLine, kNodeLine}, {CPoint(10000, 10000), CPoint(30000, 10000), CPoint(30000, 25000)});
  p->RecalcBounds(1);
  p->Select(TRUE);
  d.doc->AddElement(p, true);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  d.Choose(33089);  // the selection tool
  ASSERT_EQ(d.view->View().m_showOpenPaths, 1);
  const QImage marked = d.Picture();
  const QPoint start = d.Dev(10000, 10000);
  d.Choose(33150);
  EXPECT_EQ(d.view->View().m_showOpenPaths, 0);
  const QImage plain = d.Picture();
  // The circle of radius 5 round the start shows only with the marks.
  const QPoint onCircle = start + QPoint(0, -5);
  EXPECT_NE(marked.pixel(onCircle), plain.pixel(onCircle));
  d.Choose(33150);
  EXPECT_NE(d.Picture().pixel(onCircle), plain.pixel(onCircle)) << "the marks are back";
}

TEST(LineCut, PathDirectionsShowTheStartAndTheWayEachPathRuns) {
  CutDrawing d("line_cut_directions");
  auto* p = new EPath();
  p->SetGeometry({kNodeMove, kNodeLine, kNodeLine}, {CPoint(10000, 10000), CPoint(30000, 10000), CPoint(30000, 25000)});
  p->SetPenColor(RGB(0, 0, 0), 0);
  p->RecalcBounds(1);
  d.doc->AddElement(p, true);
  d.Choose(33089);  // the selection tool; nothing selected
  if (d.view->View().m_showOpenPaths) d.Choose(33150);  // only the direction marks in red
  ASSERT_EQ(d.view->View().m_showDirections, 0);
  const QImage plain = d.Picture();
  d.Choose(33151);
  EXPECT_EQ(d.view->View().m_showDirections, 1);
  const QImage marked = d.Picture();
  const QPoint start = d.Dev(10000, 10000), end = d.Dev(30000, 25000);
  const QPoint tip = d.Dev(20000, 10000);
  // Marks are red: the start circle (2 pixels round the first point) and the
  // arrow's strokes, 5 pixels behind the first segment's middle and 5 pixels
  // either side of it.
  auto red = [](const QImage& img, QPoint at, int r) {
    for (int y = at.y() - r; y <= at.y() + r; ++y)
      for (int x = at.x() - r; x <= at.x() + r; ++x) {
        const QColor c = img.pixelColor(x, y);
        if (c.red() > 200 && c.green() < 80 && c.blue() < 80) return true;
      }
    return false;
  };
  EXPECT_TRUE(red(marked, start + QPoint(0, -2), 1)) << "start circle";
  EXPECT_TRUE(red(marked, tip + QPoint(-5, -5), 1)) << "upper stroke";
  EXPECT_TRUE(red(marked, tip + QPoint(-5, 5), 1)) << "lower stroke";
  EXPECT_FALSE(red(marked, tip + QPoint(5, -5), 1)) << "the arrow points along the path";
  EXPECT_FALSE(red(marked, end + QPoint(0, -2), 1)) << "no mark at the end";
  EXPECT_FALSE(red(plain, start + QPoint(0, -2), 1));
  // Reversed through the path's own operation, the arrow turns round.
  p->Reverse();
  p->RecalcBounds(1);
  d.view->View().InvalidateArea(nullptr, TRUE);
  const QImage reversed = d.Picture();
  EXPECT_TRUE(red(reversed, end + QPoint(0, -2), 1)) << "the start moved to the other end";
  EXPECT_FALSE(red(reversed, start + QPoint(0, -2), 1));
  const QPoint tip2 = d.Dev(30000, 17500);  // the middle of the first segment now
  EXPECT_TRUE(red(reversed, tip2 + QPoint(-5, -5), 1) && red(reversed, tip2 + QPoint(5, -5), 1))
      << "strokes above the tip: the arrow points down the segment";
  EXPECT_FALSE(red(reversed, tip2 + QPoint(-5, 5), 1));
  d.Choose(33151);
  EXPECT_EQ(d.view->View().m_showDirections, 0);
  EXPECT_FALSE(red(d.Picture(), end + QPoint(0, -2), 1)) << "marks gone";
}

TEST(LineCut, MeasurementsListTheSelectedSquare) {
  CutDrawing d("line_cut_measure");
  EPath* square = d.Square(10000, 10000, 10000);  // one inch a side
  square->Select(TRUE);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  const auto before = d.doc->StoreToBytes();
  int rows = -1;
  QString length;
  WhenModal<QDialog>([&](QDialog* dlg) {
    if (auto* table = dlg->findChild<QTableWidget*>()) {
      rows = table->rowCount();
      if (rows > 0) length = table->item(0, 1)->text();
    }
    dlg->accept();
  });
  d.Choose(2919);
  EXPECT_EQ(rows, 1);
  EXPECT_FALSE(length.isEmpty());
  EXPECT_NE(length.toDouble(), 0.0);
  EXPECT_EQ(d.doc->StoreToBytes(), before) << "closing the list adds nothing";
  EXPECT_TRUE(d.doc->m_workPoints.empty());
}

// The measurement list in each language: its title, its column headers and
// its add button come from the string tables.
TEST(LineCut, MeasurementsListSpeaksTheProgramsLanguage) {
  FrenchAfter restore;
  struct Case {
    const char* language;
    const char* title;
    QStringList headers;
    const char* add;
  };
  const Case cases[] = {
      {"fr", "Mesure des objets en s\xC3\xA9lection", {"Num\xC3\xA9ro", "Longueur", "Surface", "Angle"}, "Ajouter"},
      {"en", "Measurement of the selected objects", {"No.", "Length", "Area", "Angle"}, "Add"},
  };
  for (const Case& c : cases) {
    SetStringLanguage(c.language);
    CutDrawing d((std::string("line_cut_measure_") + c.language).c_str());
    d.Square(10000, 10000, 10000)->Select(TRUE);
    d.doc->RecomputeSelectionKinds(d.doc->m_elements);
    QString title, add;
    QStringList headers;
    WhenModal<QDialog>([&](QDialog* dlg) {
      title = dlg->windowTitle();
      if (auto* table = dlg->findChild<QTableWidget*>())
        for (int k = 0; k < table->columnCount(); ++k)
          headers << table->model()->headerData(k, Qt::Horizontal).toString();
      if (auto* b = dlg->findChild<QPushButton*>("add")) add = b->text();
      dlg->accept();
    });
    d.Choose(2919);
    EXPECT_EQ(title.toStdString(), c.title) << c.language;
    EXPECT_EQ(headers.join(" | ").toStdString(), c.headers.join(" | ").toStdString()) << c.language;
    EXPECT_EQ(add.toStdString(), c.add) << c.language;
  }
}

// The measurements read each outline contour by contour: two squares of one
// inch side in one path measure 8 inches around and 2 square inches, with
// nothing for the way from one square to the other; "Ajouter" puts the same
// figures into the drawing.
TEST(LineCut, MeasurementsOfAPathOfTwoContoursLeaveOutTheWayBetweenThem) {
  CutDrawing d("line_cut_measure_two");
  const int unit = g_displayUnit;
  g_displayUnit = 1;  // inch
  auto* p = new EPath();
  p->SetGeometry({kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine, kNodeMove, kNodeLine, kNodeLine, kNodeLine,
                  kNodeLine},
                 {CPoint(10000, 10000), CPoint(20000, 10000), CPoint(20000, 20000), CPoint(10000, 20000),
                  CPoint(10000, 10000), CPoint(50000, 10000), CPoint(60000, 10000), CPoint(60000, 20000),
                  CPoint(50000, 20000), CPoint(50000, 10000)});
  p->m_closed = 1;
  p->SetPenColor(RGB(200, 0, 0), 0);
  p->RecalcBounds(1);
  d.doc->AddElement(p, true);
  p->Select(TRUE);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  QStringList row;
  WhenModal<QDialog>([&](QDialog* dlg) {
    if (auto* table = dlg->findChild<QTableWidget*>())
      for (int c = 0; c < table->columnCount() && table->rowCount() == 1; ++c) row << table->item(0, c)->text();
    dlg->accept();
  });
  d.Choose(2919);
  EXPECT_EQ(row, (QStringList{"1", "8.000", "2.000", "0.000"}));

  // The same figures go into the drawing as a table of text.
  const std::size_t before = d.Live().size();
  WhenModal<QDialog>([](QDialog* dlg) {
    if (auto* add = dlg->findChild<QPushButton*>("add")) add->click();
  });
  d.Choose(2919);
  EXPECT_EQ(d.Live().size(), before + 1) << "the table is added";
  g_displayUnit = unit;
}

// "Outils > Stencils bridge": the width window comes up with the profile's
// width, takes a typed width, and a line dragged from the counter of a ring
// out past its outline opens the ring along the line as one outline; one
// undo step, kept in the file.
TEST(LineCut, StencilBridgeThroughTheMenuOpensARingAlongTheLine) {
  CutDrawing d("line_cut_bridge");
  auto ring = [&](int l, int b, int r, int t) {
    auto* p = new EPath();
    p->SetGeometry({kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine},
                   {CPoint(l, b), CPoint(r, b), CPoint(r, t), CPoint(l, t), CPoint(l, b)});
    p->m_closed = 1;
    p->SetPenColor(RGB(0, 0, 0), 0);
    p->SetPenWidth(100, 0);
    p->RecalcBounds(1);
    d.doc->AddElement(p, true);
    return p;
  };
  EPath* outer = ring(10000, 5000, 40000, 35000);
  EPath* inner = ring(18000, 13000, 32000, 27000);
  d.doc->DeselectAll(nullptr);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  const auto before = d.doc->StoreToBytes();
  const QImage whole = d.Picture();

  d.Choose(33311);
  EXPECT_EQ(GetCurrentToolId(), kToolCiseauFerme);
  d.frame->Commands().UpdateAll();
  QAction* entry = FindMenuAction(d.frame->menuBar(), 33311);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->isChecked());
  QDialog* window = d.frame->findChild<QDialog*>("bridge");
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  auto* width = window->findChild<QLineEdit*>("5032");
  ASSERT_NE(width, nullptr);
  // 1500 units without a profile entry, shown in the display unit.
  EXPECT_NEAR(QString(width->text()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(),
              SCalcul::DeviceToUnit(1500, 10000.0, g_displayUnit), 1e-6);
  if (g_displayUnit == 0) {
    EXPECT_EQ(width->text(), "0,381");
  }
  width->selectAll();
  QTest::keyClicks(width, "0.5");
  const int units = static_cast<int>(SCalcul::UnitToDevice(0.5, 10000.0, g_displayUnit));
  EXPECT_EQ(static_cast<int>(GetProfileInt("Settings", "Bridge", -1)), units);
  if (g_displayUnit == 0) {
    EXPECT_EQ(units, 1968);
  }

  d.Drag(d.Dev(25000, 20000), d.Dev(45000, 20000));
  EXPECT_TRUE(outer->m_erased);
  EXPECT_TRUE(inner->m_erased);
  const auto live = d.Live();
  ASSERT_EQ(live.size(), 1u);
  ASSERT_TRUE(live[0]->IsPath());
  auto* opened = static_cast<EPath*>(live[0]);
  int contours = 0;
  for (int k : opened->m_kinds) contours += k == kNodeMove;
  EXPECT_EQ(contours, 1) << "the ring is one outline now";
  EXPECT_TRUE(opened->ContainsPointByRay(36000, 10000));
  EXPECT_FALSE(opened->ContainsPointByRay(25000, 20000)) << "the counter stays open";
  const int half = units / 2;
  EXPECT_NE(opened->ContainsPointByRay(36000, 20000 + half), opened->ContainsPointByRay(36000, 20000 - half))
      << "the band takes the ring on one side of the line only";
  const QImage shown = d.Picture();
  EXPECT_NE(shown, whole) << "the bridge shows";

  const auto bridged = d.doc->StoreToBytes();
  SDoc reread;
  ASSERT_EQ(reread.LoadFromBytes(bridged), SDoc::ReadResult::ok);
  int reread_live = 0;
  for (SElem* e : reread.m_elements)
    if (!e->m_erased) ++reread_live;
  EXPECT_EQ(reread_live, 1);
  d.Choose(cmd::kEditUndo);
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  EXPECT_NE(d.Picture(), shown) << "the ring shows again";
  d.Choose(cmd::kEditRedo);
  EXPECT_EQ(d.doc->StoreToBytes(), bridged);
  d.Choose(cmd::kEditUndo);
  EXPECT_EQ(d.doc->StoreToBytes(), before);

  // The plain cut takes the tool out of the bridge mode and the window away.
  d.Choose(33252);
  d.frame->Commands().UpdateAll();
  EXPECT_FALSE(entry->isChecked());
  EXPECT_FALSE(window->isVisible());
}

// The bridge window in each language: the width's label and the hint come
// from the string tables.
TEST(LineCut, StencilBridgeWindowSpeaksTheProgramsLanguage) {
  FrenchAfter restore;
  struct Case {
    const char* language;
    QStringList texts;
  };
  const Case cases[] = {
      {"fr", {"Bridge largeur", "Attention tracer un segment entre deux chemins"}},
      {"en", {"Bridge width", "Caution: draw a segment between two paths"}},
  };
  for (const Case& c : cases) {
    SetStringLanguage(c.language);
    CutDrawing d((std::string("line_cut_bridge_") + c.language).c_str());
    d.Choose(33311);
    QDialog* window = d.frame->findChild<QDialog*>("bridge");
    ASSERT_NE(window, nullptr) << c.language;
    EXPECT_TRUE(window->isVisible()) << c.language;
    QStringList shown;
    for (QLabel* l : window->findChildren<QLabel*>()) shown << l->text();
    shown.sort();
    QStringList expected = c.texts;
    expected.sort();
    EXPECT_EQ(shown.join(" | ").toStdString(), expected.join(" | ").toStdString()) << c.language;
  }
}

// A plain cut line that cuts nothing joins the ring's two outlines into one
// along the line.
TEST(LineCut, PlainCutThatCutsNothingJoinsTheRingAlongTheLine) {
  CutDrawing d("line_cut_join");
  auto square = [&](int l, int b, int r, int t) {
    auto* p = new EPath();
    p->SetGeometry({kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine},
                   {CPoint(l, b), CPoint(r, b), CPoint(r, t), CPoint(l, t), CPoint(l, b)});
    p->m_closed = 1;
    p->RecalcBounds(1);
    d.doc->AddElement(p, true);
    return p;
  };
  square(10000, 5000, 40000, 35000);
  square(18000, 13000, 32000, 27000);
  d.doc->DeselectAll(nullptr);
  const auto before = d.doc->StoreToBytes();
  d.Choose(33252);
  d.Drag(d.Dev(25000, 20000), d.Dev(45000, 20000));
  const auto live = d.Live();
  ASSERT_EQ(live.size(), 1u);
  auto* joined = static_cast<EPath*>(live[0]);
  int contours = 0;
  for (int k : joined->m_kinds) contours += k == kNodeMove;
  EXPECT_EQ(contours, 1);
  EXPECT_TRUE(joined->ContainsPointByRay(36000, 10000));
  EXPECT_FALSE(joined->ContainsPointByRay(25000, 22000));
  d.Choose(cmd::kEditUndo);
  EXPECT_EQ(d.doc->StoreToBytes(), before);
}

}  // namespace

// The bridge window open while the display unit goes from mm to inches
// (Configuration > Unité): it shows the band's width in inches (with the old
// number, the next key typed in it stored a width 25.4 times as wide). In
// French and in English.
TEST(LineCut, StencilBridgeWidthFollowsTheNewDisplayUnit) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LanguageForScope lang(language);
    CutDrawing d(language[0] == 'f' ? "line_cut_bridge_unit_fr" : "line_cut_bridge_unit_en");
    ASSERT_EQ(Prefs().displayUnit, 5);  // mm
    d.Choose(33311);
    Bridge* window = BridgeWindow();
    ASSERT_NE(window, nullptr);
    const int units = static_cast<int>(GetProfileInt("Settings", "Bridge", 1500));
    // The width is written with the decimal mark of the window's language.
    const QChar mark = language[0] == 'f' ? QLatin1Char(',') : QLatin1Char('.');
    const QChar other = language[0] == 'f' ? QLatin1Char('.') : QLatin1Char(',');
    auto shown = [&] {
      const QString t = window->WidthEdit()->text();
      EXPECT_TRUE(t.contains(mark) && !t.contains(other)) << t.toStdString();
      return QString(t).replace(mark, QLatin1Char('.')).toDouble();
    };
    EXPECT_NEAR(shown(), units / 10000.0 * 25.4, 1e-4);

    WhenModal<CPreferenceSheet>([](CPreferenceSheet* s) {
      s->Page(kPrefUnitPage)->findChild<QRadioButton*>("radio3836")->click();  // pouces
      s->OkButton()->click();
    });
    d.Choose(cmd::kConfigUnit);
    EXPECT_NEAR(shown(), units / 10000.0, 1e-6);
    EXPECT_EQ(GetProfileInt("Settings", "Bridge", 1500), units);

    WhenModal<CPreferenceSheet>([](CPreferenceSheet* s) {
      s->Page(kPrefUnitPage)->findChild<QRadioButton*>("radio3785")->click();  // mm
      s->OkButton()->click();
    });
    d.Choose(cmd::kConfigUnit);
    EXPECT_NEAR(shown(), units / 10000.0 * 25.4, 1e-4);

    // A width typed with the language's mark is the one kept.
    window->WidthEdit()->selectAll();
    QTest::keyClicks(window->WidthEdit(), language[0] == 'f' ? "2,54" : "2.54");
    EXPECT_NEAR(static_cast<int>(GetProfileInt("Settings", "Bridge", 1500)), 1000, 1);
    HideBridgeWindow();
  }
}

}  // namespace line_cut_test
