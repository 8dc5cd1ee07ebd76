// Drawing from the main window as a sign maker does: a tool from a menu or a
// bar button, then presses, drags and releases on the drawing.
#include <gtest/gtest.h>

#include <QLabel>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRadioButton>
#include <QToolBar>
#include <QtTest/QTest>
#include <QCheckBox>
#include <QFileDialog>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <cstring>
#include <map>

#include "app/shell/application.h"
#include "app/shell/child_frame.h"
#include "app/shell/dialogs_kit_qt.h"
#include "app/shell/bars.h"
#include "app/shell/main_frame.h"
#include "app/shell/sdoc_document.h"
#include "app/shell/shell_dialogs.h"
#include "document/doc.h"
#include "elements/shapes/ellipse.h"
#include "app/cutting/cutting_commands.h"
#include "app/testing/drawing_window.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "elements/display_settings.h"
#include "app/testing/gui_support.h"
#include "app/settings/preference_commands.h"
#include "app/settings/preference_sheet.h"
#include "path/path.h"
#include "tools/tool_bez.h"
#include "tools/tool_man.h"
#include "tools/tool_shape.h"
#include "view/view.h"
#include "view/view_widget.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace drawing_tools_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr CommandId kRectangle = 33058, kStar = 33059, kPolygon = 33060, kEllipse = 33061, kCircle = 33062;
constexpr CommandId kFreehand = 33072, kSegmentFromPath = 33064, kSelection = 33089;

struct Drawing : DrawingWindow {
  using DrawingWindow::DrawingWindow;
  // The entry of a command in the menu bar, in popups at any depth.
  QAction* MenuAction(CommandId id) {
    frame->Commands().UpdateAll();
    return FindMenuAction(frame->menuBar(), id);
  }
  void Choose(CommandId id) {
    QAction* a = MenuAction(id);
    ASSERT_NE(a, nullptr) << id << " is in no menu";
    ASSERT_TRUE(a->isEnabled()) << id;
    a->trigger();
  }
  // A button of the tool box, clicked.
  void Press(CommandId id) {
    frame->Commands().UpdateAll();
    QToolBar* bar = frame->ToolBar(Bar::kToolsPalette);
    ASSERT_NE(bar, nullptr);
    for (QAction* a : bar->actions())
      if (a->data().toUInt() == id) {
        ASSERT_TRUE(a->isVisible()) << id;
        a->trigger();
        return;
      }
    ADD_FAILURE() << id << " has no button in the tool box";
  }
  void Mouse(QEvent::Type type, QPoint p, Qt::MouseButtons held, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent ev(type, QPointF(p), QPointF(view->mapToGlobal(p)), b, held, mods);
    QApplication::sendEvent(view, &ev);
  }
  // Press, a few moves on the way and release.
  void Drag(QPoint a, QPoint b, int steps = 4) {
    Mouse(QEvent::MouseButtonPress, a, Qt::LeftButton);
    for (int i = 1; i <= steps; ++i)
      Mouse(QEvent::MouseMove, a + (b - a) * i / steps, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, b, Qt::NoButton);
  }
  void Freehand(QPoint a, int moves) {
    Mouse(QEvent::MouseButtonPress, a, Qt::LeftButton);
    for (int i = 1; i <= moves; ++i)
      Mouse(QEvent::MouseMove, a + QPoint(3 * i, -static_cast<int>(40 * std::sin(i * 3.14159 / moves))),
            Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, a + QPoint(3 * moves, 0), Qt::NoButton);
  }
  void Key(int key, Qt::KeyboardModifiers mods) {
    QTest::keyClick(view, static_cast<Qt::Key>(key), mods);
    QApplication::processEvents();
  }
};

CRect BoundsOf(SElem* e) {
  CRect b;
  e->GetBounds(&b, FALSE);
  return b;
}

TEST(DrawingTools, ShapesAndPathsDrawnMovedUndoneRedoneSavedAndReopened) {
  Drawing d("draw_scenario");
  ASSERT_GE(d.view->width(), 420);
  ASSERT_GE(d.view->height(), 320);
  std::vector<std::vector<std::uint8_t>> states{d.doc->StoreToBytes()};
  std::vector<int> stepsAt{d.doc->m_undoStep};
  auto step = [&](const char* what, size_t live) {
    EXPECT_EQ(d.Live().size(), live) << what;
    states.push_back(d.doc->StoreToBytes());
    stepsAt.push_back(d.doc->m_undoStep);
    EXPECT_NE(states.back(), states[states.size() - 2]) << what << " changed nothing";
  };

  // A rectangle from the Draw menu.
  d.Choose(kRectangle);
  EXPECT_EQ(GetCurrentToolId(), kToolRec);
  EXPECT_TRUE(d.MenuAction(kRectangle)->isChecked());
  d.Drag(QPoint(60, 60), QPoint(160, 120));
  step("rectangle", 1);
  auto* rect = dynamic_cast<EPath*>(d.Live().back());
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->m_points.size(), 5u);

  // An ellipse from its bar button.
  d.Press(kEllipse);
  EXPECT_EQ(GetCurrentToolId(), kToolEll);
  d.Drag(QPoint(220, 60), QPoint(320, 140));
  step("ellipse", 2);
  EXPECT_NE(dynamic_cast<EEllipse*>(d.Live().back()), nullptr);

  // A closed freehand path from the tool box.
  d.Press(kFreehand);
  EXPECT_EQ(GetCurrentToolId(), kToolBez);
  d.Freehand(QPoint(60, 220), 40);
  step("freehand", 3);
  auto* curve = dynamic_cast<EPath*>(d.Live().back());
  ASSERT_NE(curve, nullptr);
  EXPECT_NE(std::find(curve->m_kinds.begin(), curve->m_kinds.end(), kNodeBezier), curve->m_kinds.end());
  EXPECT_EQ(curve->m_closed, 1);

  // A polyline: the selection tool clears the selection with a click on
  // paper, then three segments continue one another.
  d.Choose(kSelection);
  d.Drag(QPoint(400, 300), QPoint(400, 300), 1);
  EXPECT_FALSE(d.doc->HasSelection());
  states.back() = d.doc->StoreToBytes();
  d.Press(kSegmentFromPath);
  d.Drag(QPoint(260, 220), QPoint(300, 260));
  d.Drag(QPoint(300, 260), QPoint(340, 220));
  d.Drag(QPoint(340, 220), QPoint(380, 260));
  step("polyline", 4);
  auto* polyline = dynamic_cast<EPath*>(d.Live().back());
  ASSERT_NE(polyline, nullptr);
  EXPECT_EQ(polyline->m_kinds, (std::vector<int>{kNodeMove, kNodeLine, kNodeLine, kNodeLine}));
  EXPECT_EQ(stepsAt.back() - stepsAt[stepsAt.size() - 2], 3) << "a step per segment";

  // Select the rectangle with a band around it and move it by its tracker.
  d.Choose(kSelection);
  d.Drag(QPoint(50, 50), QPoint(170, 130));
  ASSERT_TRUE(rect->IsSelected());
  EXPECT_FALSE(curve->IsSelected());
  const CRect before = BoundsOf(rect);
  d.Drag(QPoint(110, 90), QPoint(150, 110));
  const CRect after = BoundsOf(rect);
  const CPoint p0 = d.view->View().DevToDoc(110, 90), p1 = d.view->View().DevToDoc(150, 110);
  EXPECT_EQ(after.left - before.left, p1.x - p0.x);
  EXPECT_EQ(after.top - before.top, p1.y - p0.y);
  step("move", 4);

  // A node of the rectangle dragged with the point editing tool (F9).
  d.Key(Qt::Key_F9, Qt::NoModifier);
  EXPECT_EQ(GetCurrentToolId(), kToolMan);
  const CPoint corner = rect->m_points[2];
  const CPoint at = d.view->View().DocToDev(corner.x, corner.y);
  d.Drag(QPoint(at.x, at.y), QPoint(at.x + 20, at.y - 15));
  EXPECT_EQ(rect->m_points[2], d.view->View().DevToDoc(at.x + 20, at.y - 15));
  step("node", 4);

  // Copied and pasted: one more rectangle, one step.
  ASSERT_TRUE(rect->IsSelected());
  d.Key(Qt::Key_C, Qt::ControlModifier);
  d.Key(Qt::Key_V, Qt::ControlModifier);
  step("paste", 5);
  auto* pasted = dynamic_cast<EPath*>(d.Live().back());
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->m_kinds, rect->m_kinds);

  // Undo every step with Ctrl+Z: each state recorded comes back byte for
  // byte when the undo history is back at its step (the polyline took three).
  std::map<int, std::vector<std::uint8_t>> byStep;
  for (size_t i = 0; i < states.size(); ++i) byStep[stepsAt[i]] = states[i];
  const int top = d.doc->m_undoStep;
  ASSERT_EQ(top, stepsAt.back());
  int compared = 0;
  while (d.doc->m_undoStep > 0) {
    const int was = d.doc->m_undoStep;
    d.Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(d.doc->m_undoStep, was - 1);
    if (byStep.count(d.doc->m_undoStep)) {
      EXPECT_EQ(d.doc->StoreToBytes(), byStep[d.doc->m_undoStep]) << "undo to step " << d.doc->m_undoStep;
      ++compared;
    }
  }
  EXPECT_EQ(compared, static_cast<int>(states.size()) - 1);
  EXPECT_TRUE(d.Live().empty());
  // Redo every step with Ctrl+Y.
  while (d.doc->m_undoStep < top) {
    d.Key(Qt::Key_Y, Qt::ControlModifier);
    if (byStep.count(d.doc->m_undoStep)) {
      EXPECT_EQ(d.doc->StoreToBytes(), byStep[d.doc->m_undoStep]) << "redo to step " << d.doc->m_undoStep;
    }
  }
  EXPECT_EQ(d.doc->StoreToBytes(), states.back());
  // Undo-Redo-Undo on the last step.
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), states[states.size() - 2]);
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), states.back());
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), states[states.size() - 2]);
  d.Key(Qt::Key_Y, Qt::ControlModifier);

  // Saved and reopened, the drawing is the same bytes.
  const fs::path file = d.box.dir / "drawn.ovn";
  ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  EXPECT_EQ(reopened.StoreToBytes(), d.doc->StoreToBytes());
}

// The program starts with the fill off: a rectangle drawn at once is an
// outline that what lies under it shows through. Once the user picks a fill colour in the
// palette, the next rectangle is filled with it.
TEST(DrawingTools, ANewRectangleIsHollowUntilTheUserPicksAFillColour) {
  Drawing d("draw_fill_at_start");
  // What the view shows a quarter of the way into the shape (away from the
  // selection's centre mark), or as far again outside its left side.
  auto shown = [&](SElem* e, bool in) {
    CRect b;
    e->GetBounds(&b, FALSE);
    const int w = (b.right - b.left) / 4;
    const CPoint c = d.view->View().DocToDev(in ? b.left + w : b.left - w, b.top + (b.bottom - b.top) / 4);
    d.view->repaint();
    QApplication::processEvents();
    return d.view->BackBuffer().pixel(c.x, c.y) & 0xFFFFFF;
  };
  d.Choose(kRectangle);
  d.Drag(QPoint(60, 60), QPoint(160, 120));
  ASSERT_EQ(d.Live().size(), 1u);
  SElem* first = d.Live().back();
  EXPECT_EQ(first->GetBrushStyle(), BS_NULL);
  EXPECT_EQ(shown(first, true), shown(first, false)) << "what is around it shows through";

  d.doc->DeselectAll(&d.view->View());
  CDlgColorSetting* palette = ShowPaletteWindow(d.frame);
  ASSERT_NE(palette, nullptr);
  EXPECT_TRUE(palette->FillOff());
  ASSERT_EQ(palette->Entries()[1].color, RGB(255, 0, 0));
  const QPoint red = palette->SwatchSlot(1).center();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent ev(type, QPointF(red), QPointF(palette->mapToGlobal(red)), Qt::LeftButton,
                   type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(palette, &ev);
  }
  EXPECT_TRUE(QTest::qWaitFor([palette] { return !palette->ApplyTimerRunning(); }));
  EXPECT_FALSE(palette->FillOff());

  d.Choose(kRectangle);
  d.Drag(QPoint(200, 60), QPoint(300, 120));
  ASSERT_EQ(d.Live().size(), 2u);
  SElem* second = d.Live().back();
  EXPECT_EQ(second->GetBrushStyle(), BS_SOLID);
  EXPECT_EQ(second->GetBrushColor(), RGB(255, 0, 0));
  EXPECT_EQ(shown(second, true), 0xFF0000u);
  EXPECT_NE(shown(second, false), 0xFF0000u);
  // The first one, not selected when the colour was picked, stays hollow.
  EXPECT_EQ(first->GetBrushStyle(), BS_NULL);
}

// In English the windows asking the star's and the polygon's count read
// as English is written: a question for a title, no blank before the
// colon of "Value:" (the polygon's said "Number :" over "Value :").
TEST(DrawingTools, StarAndPolygonAskTheirCountInEnglishTheEnglishWay) {
  FrenchAfter restore;
  App();  // the application first: it starts in French
  SetStringLanguage("en");
  Drawing d("draw_prompts_english");
  struct Case {
    CommandId id;
    const char* title;
  };
  for (const Case& c : {Case{kStar, "How many points?"}, Case{kPolygon, "How many sides?"}}) {
    QString title, label;
    WhenModal<SDlgGetReal>([&](SDlgGetReal* dlg) {
      title = dlg->windowTitle();
      for (QLabel* l : dlg->findChildren<QLabel*>())
        if (l->isVisibleTo(dlg)) label += l->text();
      dlg->reject();
    });
    d.Choose(c.id);
    EXPECT_EQ(title.toStdString(), c.title);
    EXPECT_EQ(label.toStdString(), "Value:");
  }
}

TEST(DrawingTools, StarAndPolygonAskTheirCountFromTheDrawMenu) {
  Drawing d("draw_prompts");
  auto* star = static_cast<SToolSta*>(FindTool(kToolSta));
  auto* polygon = static_cast<SToolPol*>(FindTool(kToolPol));
  star->m_vertices = 10;
  polygon->m_sides = 3;
  struct Case {
    CommandId id;
    const char* typed;  // nullptr: Cancel
    int stars, sides;
  };
  const Case cases[] = {
      {kStar, "3", 8, 3},     // fewer than four points: four
      {kStar, "5.9", 10, 3},  // truncated
      {kStar, nullptr, 10, 3},  // Cancel keeps the count
      {kPolygon, "2", 10, 3},
      {kPolygon, "7", 10, 7},
      {kPolygon, nullptr, 10, 7},
  };
  for (const Case& c : cases) {
    QString caption;
    WhenModal<SDlgGetReal>([&](SDlgGetReal* dlg) {
      caption = dlg->windowTitle();
      if (c.typed) {
        dlg->Edit()->setText(c.typed);
        dlg->accept();
      } else {
        dlg->reject();
      }
    });
    d.Choose(c.id);
    EXPECT_EQ(star->m_vertices, c.stars) << c.typed;
    EXPECT_EQ(polygon->m_sides, c.sides) << c.typed;
    EXPECT_EQ(caption.toStdString(), LoadStringId(c.id == kStar ? 2673 : 2512).ToUtf8());
    EXPECT_EQ(GetCurrentToolId(), c.id == kStar ? kToolSta : kToolPol);
  }
  // The heptagon drawn with the count chosen.
  d.Drag(QPoint(200, 150), QPoint(260, 150));
  ASSERT_EQ(d.Live().size(), 1u);
  EXPECT_EQ(static_cast<EPath*>(d.Live().back())->m_points.size(), 8u);

  // The settings entries of the star and polygon context menus ask the same
  // and leave the current tool as it is.
  struct Setting {
    unsigned menu;
    CommandId id;
    const char* typed;
    int stars, sides;
  };
  for (const Setting& c : {Setting{2180, 33199, "6", 12, 7}, Setting{2176, 33194, "9", 12, 9}}) {
    d.frame->Commands().UpdateAll();
    std::unique_ptr<QMenu> menu(d.frame->BuildContextMenu(c.menu));
    ASSERT_NE(menu, nullptr);
    QAction* entry = nullptr;
    for (QAction* a : menu->actions())
      if (a->data().toUInt() == c.id) entry = a;
    ASSERT_NE(entry, nullptr) << c.id;
    const int tool = GetCurrentToolId();
    WhenModal<SDlgGetReal>([&](SDlgGetReal* dlg) {
      dlg->Edit()->setText(c.typed);
      dlg->accept();
    });
    entry->trigger();
    EXPECT_EQ(star->m_vertices, c.stars) << c.id;
    EXPECT_EQ(polygon->m_sides, c.sides) << c.id;
    EXPECT_EQ(GetCurrentToolId(), tool);
  }
  star->m_vertices = 10;
  polygon->m_sides = 3;
}

// The Dessiner menu's shapes drawn with the mouse, in centimetres, then cut
// from the cutting panel to a file: each outline reaches the stream once,
// with the pen down along it.
TEST(DrawingTools, TheDrawMenusShapesReachTheCuttersStream) {
  Drawing d("draw_shapes_cut");
  g_displayUnit = 0;
  InstallHpglCutter();
  auto* star = static_cast<SToolSta*>(FindTool(kToolSta));
  auto* polygon = static_cast<SToolPol*>(FindTool(kToolPol));
  const int vertices = star->m_vertices, sides = polygon->m_sides;
  struct Shape {
    CommandId id;
    const char* count;  // typed in the count prompt, or null
    QPoint from, to;
  };
  const Shape shapes[] = {
      {kRectangle, nullptr, {120, 120}, {170, 160}}, {kStar, "5", {260, 140}, {300, 140}},
      {kPolygon, "6", {380, 140}, {420, 140}},      {kEllipse, nullptr, {120, 260}, {180, 300}},
      {kCircle, nullptr, {300, 280}, {340, 280}},
  };
  for (const Shape& s : shapes) {
    if (s.count)
      WhenModal<SDlgGetReal>([&](SDlgGetReal* dlg) {
        dlg->Edit()->setText(s.count);
        dlg->accept();
      });
    d.Choose(s.id);
    d.Drag(s.from, s.to);
  }
  ASSERT_EQ(d.Live().size(), 5u);
  const COLORREF pen = d.Live().front()->GetPenColor();
  for (SElem* e : d.Live()) EXPECT_EQ(e->GetPenColor(), pen);
  CommandEntry(d.frame, cmd::kCutPanel)->trigger();
  QApplication::processEvents();
  auto* panel = dynamic_cast<cutting::CColorCutDialog*>(d.frame->Panel(kMsgCuttingPanel));
  ASSERT_NE(panel, nullptr);
  const std::vector<COLORREF> layers = panel->Panel().LayerColors();
  const auto layer = std::find(layers.begin(), layers.end(), pen);
  ASSERT_NE(layer, layers.end());
  const RECT r = panel->Panel().SwatchRect(static_cast<int>(layer - layers.begin()) - panel->Panel().SwatchFirst());
  QTest::mouseClick(panel->swatches, Qt::LeftButton, Qt::NoModifier,
                    QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  QTest::mouseClick(panel->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, panel->toFile->height() / 2));
  ASSERT_TRUE(panel->toFile->isChecked());
  const auto path = d.box.dir / "shapes.cut";
  WhenModal<QFileDialog>(
      [path](QFileDialog* dlg) {
        auto* edit = dlg->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromStdString(path.string()));
        QTest::keyClick(edit, Qt::Key_Return);
      });
  QTest::mouseClick(panel->cutButton, Qt::LeftButton);
  EXPECT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent);
  std::ifstream in(path, std::ios::binary);
  const std::string sent((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::regex penDown(R"(PU-?\d+,-?\d+;PD)");
  const auto runs = std::distance(std::sregex_iterator(sent.cbegin(), sent.cend(), penDown), std::sregex_iterator());
  EXPECT_EQ(runs, 5) << sent;
  QTest::mouseClick(panel->backButton, Qt::LeftButton);
  QApplication::processEvents();
  star->m_vertices = vertices;
  polygon->m_sides = sides;
}

// While a shape is dragged out with a button of its bar, the size pane
// of the status bar shows the size of the shape being drawn, in the unit of
// the display (mm, then inches from Configuration > Unité), move after move:
// at the last move it already shows what the shape has once let go. It
// showed the size of the selection from before the press.
TEST(DrawingTools, TheSizePaneFollowsTheShapeBeingDrawnInTheDisplayUnit) {
  struct Case {
    const char* unit;  // the radio button of the unit page
    const char* suffix;
  };
  const Case units[] = {{"radio3785", " mm"}, {"radio3836", " \""}};
  const std::pair<Bar, CommandId> tools[] = {{Bar::kPolygon, kRectangle}, {Bar::kCircle, kEllipse},
                                              {Bar::kCircle, kCircle},     {Bar::kPolygon, kPolygon},
                                              {Bar::kPolygon, kStar}};
  Drawing d("draw_size_pane");
  const auto pane = [&d] { return d.frame->PaneText(kPaneSize).simplified().toStdString(); };
  int row = 0;
  for (const Case& u : units) {
    WhenModal<CPreferenceSheet>([&u](CPreferenceSheet* sheet) {
      sheet->Page(kPrefUnitPage)->findChild<QRadioButton*>(u.unit)->click();
      sheet->OkButton()->click();
    });
    d.Choose(cmd::kConfigUnit);
    for (const auto& [bar, tool] : tools) {
      SCOPED_TRACE(::testing::Message() << u.suffix << " " << tool);
      d.frame->Commands().UpdateAll();
      QAction* button = nullptr;
      for (QAction* a : d.frame->ToolBar(bar)->actions())
        if (a->data().toUInt() == tool) button = a;
      ASSERT_NE(button, nullptr);
      ModalWatch count = WhenModal<SDlgGetReal>([](SDlgGetReal* dlg) { dlg->accept(); });
      button->trigger();
      count.Stop();
      const QPoint from(90 + 60 * (row % 4), 80 + 50 * (row / 4)), to = from + QPoint(70 + 9 * row, 40 + 5 * row);
      ++row;
      d.Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
      std::vector<std::string> shown;
      for (int i = 1; i <= 3; ++i) {
        d.Mouse(QEvent::MouseMove, from + (to - from) * i / 3, Qt::LeftButton);
        shown.push_back(pane());
      }
      d.Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
      QApplication::processEvents();
      const std::string drawn = pane();
      ASSERT_TRUE(d.Live().back()->IsSelected());
      EXPECT_TRUE(drawn.size() > std::strlen(u.suffix) &&
                  drawn.compare(drawn.size() - std::strlen(u.suffix), std::string::npos, u.suffix) == 0)
          << drawn;
      EXPECT_EQ(shown.back(), drawn) << "the last move shows the size let go";
      EXPECT_NE(shown.front(), shown.back()) << "the pane follows the pointer";
    }
  }
}

// The tool that continues the selected path draws a Bezier curve from the
// path's end with Shift held: the press puts the curve's end under the
// pointer, the drag moves it. Escape before the release gives the curve up,
// on a path of the drawing as on a new one: the path is as it was before the
// press and no step is left for it. The curve stayed in the path.
TEST(DrawingTools, EscapeGivesUpTheBezierCurveDraggedFromThePathsEnd) {
  constexpr CommandId kFreehandFromPath = 33073, kOneSegment = 33063;
  for (const bool fromALine : {true, false}) {
    SCOPED_TRACE(fromALine ? "from a line" : "from a new start");
    Drawing d(fromALine ? "draw_curve_escape_line" : "draw_curve_escape_new");
    const auto choose = [&d](unsigned menu, CommandId id) {
      d.frame->Commands().UpdateAll();
      std::unique_ptr<QMenu> m(d.frame->BuildContextMenu(menu));
      ASSERT_NE(m, nullptr);
      for (QAction* a : m->actions())
        if (a->data().toUInt() == id) return a->trigger();
      ADD_FAILURE() << id << " is not in context menu " << menu;
    };
    if (fromALine) {
      choose(2178, kOneSegment);
      d.Drag(QPoint(200, 300), QPoint(400, 300));
      ASSERT_EQ(d.Live().size(), 1u);
      ASSERT_TRUE(d.Live()[0]->IsSelected());
    }
    choose(2170, kFreehandFromPath);
    if (!fromALine) {
      // Shift and a click: the curve's start, a path of one node.
      d.Mouse(QEvent::MouseButtonPress, QPoint(200, 300), Qt::LeftButton, Qt::ShiftModifier);
      d.Mouse(QEvent::MouseButtonRelease, QPoint(200, 300), Qt::NoButton, Qt::ShiftModifier);
      ASSERT_EQ(d.Live().size(), 1u);
    }
    auto* path = dynamic_cast<EPath*>(d.Live()[0]);
    ASSERT_NE(path, nullptr);
    const auto before = d.doc->StoreToBytes();
    const std::vector<int> kinds = path->m_kinds;
    const std::vector<CPoint> points = path->m_points;
    const int steps = d.doc->m_undoStep;
    const QPoint p(500, 150);
    d.Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::ShiftModifier);
    for (int i = 1; i <= 4; ++i) d.Mouse(QEvent::MouseMove, p + QPoint(10 * i, 8 * i), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(path->m_kinds.size(), kinds.size() + 1) << "the curve follows the pointer";
    d.Key(Qt::Key_Escape, Qt::ShiftModifier);
    d.Mouse(QEvent::MouseButtonRelease, p + QPoint(40, 32), Qt::NoButton, Qt::ShiftModifier);
    QApplication::processEvents();
    ASSERT_EQ(d.Live().size(), 1u);
    EXPECT_EQ(path->m_kinds, kinds);
    EXPECT_EQ(path->m_points, points);
    EXPECT_EQ(d.doc->m_undoStep, steps);
    EXPECT_EQ(d.doc->StoreToBytes(), before);
  }
}

// The circle tool's circle reaches the point the mouse is let go at: its
// radius is the distance from the press to it on the nearest whole unit,
// not cut down to the unit below.
TEST(DrawingTools, ADraggedCircleReachesThePointOfRelease) {
  Drawing d("draw_circle_radius");
  struct DragCase {
    QPoint from, to;
  };
  const DragCase drags[] = {
      {{120, 120}, {157, 143}}, {{300, 150}, {331, 189}}, {{150, 300}, {203, 271}},
      {{420, 260}, {389, 301}}, {{250, 220}, {277, 263}}, {{500, 120}, {543, 141}},
  };
  bool halfwayOrMore = false;
  for (const DragCase& g : drags) {
    SCOPED_TRACE(::testing::Message() << g.from.x() << "," << g.from.y());
    d.Choose(kCircle);
    const std::size_t before = d.Live().size();
    d.Drag(g.from, g.to);
    ASSERT_EQ(d.Live().size(), before + 1);
    SElem* circle = d.Live().back();
    ASSERT_TRUE(circle->IsCircle());
    const CPoint centre = d.view->View().DevToDoc(g.from.x(), g.from.y());
    const CPoint released = d.view->View().DevToDoc(g.to.x(), g.to.y());
    const double distance = std::hypot(double(released.x - centre.x), double(released.y - centre.y));
    halfwayOrMore = halfwayOrMore || distance - std::floor(distance) >= 0.5;
    CRect b = BoundsOf(circle);
    b.NormalizeRect();
    EXPECT_EQ((b.left + b.right) / 2, centre.x);
    EXPECT_EQ((b.top + b.bottom) / 2, centre.y);
    EXPECT_EQ(b.Width(), 2 * std::lround(distance)) << distance;
  }
  EXPECT_TRUE(halfwayOrMore) << "a drag whose distance lies halfway or more past a whole unit";
}

}  // namespace

// Ctrl+A selects the whole drawing with the selection tool and its frame;
// Ctrl+D and the menu's "Désactive tout" drop the selection again.
TEST(DrawingTools, SelectAllAndDeselectAllFromTheKeysAndTheMenu) {
  constexpr CommandId kSelectAll = 33090, kDeselectAll = 33091;
  Drawing d("select_all");
  QAction* selectAll = d.MenuAction(kSelectAll);
  ASSERT_NE(selectAll, nullptr);
  EXPECT_FALSE(selectAll->isEnabled()) << "nothing to select in an empty drawing";

  d.Choose(kRectangle);
  d.Drag(QPoint(60, 60), QPoint(160, 120));
  d.Drag(QPoint(220, 80), QPoint(300, 160));
  ASSERT_EQ(d.Live().size(), 2u);
  auto selected = [&] {
    int n = 0;
    for (SElem* e : d.Live()) n += e->IsSelected() ? 1 : 0;
    return n;
  };

  d.Key(Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(selected(), 0);
  EXPECT_FALSE(d.doc->HasSelection());
  EXPECT_EQ(d.view->View().GetTracker(), nullptr);
  EXPECT_FALSE(d.MenuAction(kDeselectAll)->isEnabled());
  EXPECT_TRUE(d.MenuAction(kSelectAll)->isEnabled());
  const QImage before = d.view->grab().toImage();

  // From the rectangle tool: Ctrl+A takes the selection tool first.
  EXPECT_EQ(GetCurrentToolId(), kToolRec);
  d.Key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  EXPECT_EQ(selected(), 2);
  EXPECT_TRUE(d.doc->HasSelection());
  ASSERT_NE(d.view->View().GetTracker(), nullptr);
  QApplication::processEvents();
  const QImage after = d.view->grab().toImage();
  // The frame's handle at the selection's top-left corner shows on screen.
  CRect all = d.doc->GetSelectionBounds(false, 0, false);
  const CPoint corner = d.view->View().DocToDev(all.left, all.top);
  int changed = 0;
  for (int y = corner.y - 6; y <= corner.y + 6; ++y)
    for (int x = corner.x - 6; x <= corner.x + 6; ++x)
      if (before.rect().contains(x, y) && before.pixel(x, y) != after.pixel(x, y)) ++changed;
  EXPECT_GT(changed, 0) << "no tracker handle drawn at the selection's corner";

  d.Choose(kDeselectAll);
  EXPECT_EQ(selected(), 0);
  EXPECT_FALSE(d.doc->HasSelection());
}

}  // namespace drawing_tools_test
