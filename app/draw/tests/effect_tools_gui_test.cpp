// The arrow and registration-mark tools reached from the main window: their
// bar buttons and menu entries, drawing with the view's own mouse and key
// events, the shape dialog, undo, and the drawing file.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRadioButton>
#include <QToolBar>
#include <QtTest/QTest>
#include <optional>

#include "app/draw/effect_tool_commands.h"
#include "app/effects/property_sheet.h"
#include "app/effects/rotation3d_panel.h"
#include "app/shell/texts.h"
#include "app/testing/drawing_window.h"
#include "elements/shapes/registre.h"
#include "path/path.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "raster/picture.h"
#include "tools/effects/tool_arrow.h"
#include "tools/effects/tool_registre.h"
#include "tools/effects/tool_rotation3d.h"
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <numbers>

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace effect_tools_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kArrow = 33245;
constexpr CommandId kRegistrationMark = 33299;
constexpr CommandId kRotation3d = 33343;

struct EffectWindow : DrawingWindow {
  explicit EffectWindow(const char* name) : DrawingWindow(name) {
    frame->resize(1000, 800);
    frame->show();
    QApplication::processEvents();
  }
  ~EffectWindow() {
    // Leaving the tool must not add anything after the test.
    ArrowTool().m_pending = 0;
    SetCurrentTool(&view->View(), nullptr, kToolSel, TRUE);
  }
  // Runs a command as the menu would: brought up to date, then triggered.
  void Run(CommandId id) {
    frame->Commands().UpdateAll();
    QAction* a = Action(id);
    ASSERT_NE(a, nullptr) << id;
    ASSERT_TRUE(a->isEnabled()) << id;
    a->trigger();
    QApplication::processEvents();
  }
  QPoint Pixel(int x, int y) {
    const CPoint p = view->View().DocToDev(x, y);
    return QPoint(p.x, p.y);
  }
  CPoint Doc(QPoint p) { return view->View().DevToDoc(p.x(), p.y()); }
  void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), view->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(view, &e);
  }
  void Drag(QPoint from, QPoint to) {
    Send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int k = 1; k <= 3; ++k) Send(QEvent::MouseMove, from + (to - from) * k / 3, Qt::NoButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
  }
  void Click(QPoint at) {
    Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  }
  void DoubleClick(QPoint at) {
    Click(at);
    Send(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
  }
  template <class T, class Pred>
  std::vector<T*> Live(Pred pred) {
    std::vector<T*> out;
    for (SElem* e : doc->m_elements)
      if (!e->m_erased && pred(e)) out.push_back(static_cast<T*>(e));
    return out;
  }
  std::vector<EPath*> Paths() { return Live<EPath>([](SElem* e) { return e->IsPath(); }); }
  std::vector<CRegistre*> Marks() { return Live<CRegistre>([](SElem* e) { return e->IsRegistre(); }); }
  // Pixels of the arrow's navy outline on the view's picture.
  int NavyPixels() {
    view->RedrawAll();
    const QImage image = view->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.blue() > 100 && c.red() < 40 && c.green() < 40) ++n;
      }
    return n;
  }
  // Saves the drawing and opens it again in place of the window, with the
  // selection tool current so that no effect tool outlives its view.
  void SaveAndReopen(const char* name) {
    SetCurrentTool(&view->View(), nullptr, kToolSel, TRUE);
    DrawingWindow::SaveAndReopen(name);
  }
};

CPoint Centre(SElem* e) {
  CRect b;
  e->GetBounds(&b, FALSE);
  return CPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2);
}

}  // namespace

TEST(EffectToolsWindow, ButtonsHavePicturesTooltipsInBothLanguagesAndMenuEntries) {
  EffectWindow w("effect_tool_buttons");
  struct Case {
    CommandId id;
    const char* fr;
    const char* en;
  };
  const Case cases[] = {
      {kArrow, "Outils pour cr\xC3\xA9" "er une fl\xC3\xA8" "che, la touche RETOUR pour l'accepter.\nFl\xC3\xA8" "che",
       "Draws a block arrow; press ENTER to accept it.\nArrow"},
      {kRegistrationMark, "Ajoute un point de registre.\nPoint de registre", "Adds a registration mark.\nRegistration mark"},
      {kRotation3d, "Rotation 3D des objets en s\xC3\xA9lection\nRotation 3D", "Turns the selection in 3-D\n3-D rotation"},
  };
  for (const Case& c : cases) {
    QAction* action = w.Action(c.id);
    ASSERT_NE(action, nullptr) << c.id;
    EXPECT_FALSE(action->icon().isNull()) << c.id;
    bool onBar = false;
    for (QToolBar* bar : w.frame->findChildren<QToolBar*>()) onBar = onBar || bar->actions().contains(action);
    EXPECT_TRUE(onBar) << c.id;
    EXPECT_NE(FindMenuAction(w.frame->menuBar(), c.id), nullptr) << c.id;
    SetStringLanguage("en");
    EXPECT_EQ(AppText(c.id), c.en);
    SetStringLanguage("fr");
    EXPECT_EQ(AppText(c.id), c.fr);
  }
}

TEST(EffectToolsWindow, ArrowDrawnByMouseShownAddedByEnterUndoneAndSaved) {
  EffectWindow w("effect_arrow");
  const int quiet = w.NavyPixels();
  FindMenuAction(w.frame->menuBar(), kArrow)->trigger();
  ASSERT_EQ(GetCurrentToolId(), kToolArrow);
  w.frame->Commands().UpdateAll();
  EXPECT_TRUE(w.Action(kArrow)->isChecked());
  EXPECT_EQ(w.NavyPixels(), quiet);  // nothing shown before the first drag

  const QPoint from = w.Pixel(20000, 40000), to = from + QPoint(300, 0);
  w.Drag(from, to);
  const CPoint tail = w.Doc(from), tip = w.Doc(to);
  SToolArrow& arrow = ArrowTool();
  EXPECT_EQ(arrow.GetVertex(1), tail);
  EXPECT_NEAR(arrow.GetVertex(5).x, tip.x, 1);
  EXPECT_EQ(arrow.GetVertex(5).y, tip.y);
  // The default proportions: the shaft a third of the length wide, the head
  // as wide as the arrow is long.
  const int length = tip.x - tail.x;
  EXPECT_NEAR(arrow.GetVertex(2).y - tail.y, length / 6, 1);
  EXPECT_NEAR(arrow.GetVertex(4).y - tail.y, length / 2, 1);
  EXPECT_GT(w.NavyPixels(), quiet + 200);  // outline and handles on the screen

  const auto before = w.doc->StoreToBytes();
  QTest::keyClick(w.view, Qt::Key_Return);
  auto paths = w.Paths();
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0]->m_points.size(), 9u);
  EXPECT_EQ(paths[0]->m_points[4], arrow.GetVertex(5));
  const CPoint drawnTip = arrow.GetVertex(5);
  const auto added = w.doc->StoreToBytes();
  w.Run(cmd::kEditUndo);
  EXPECT_EQ(w.doc->StoreToBytes(), before);
  w.Run(cmd::kEditRedo);
  EXPECT_EQ(w.doc->StoreToBytes(), added);

  w.SaveAndReopen("arrow.ovn");
  paths = w.Paths();
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_TRUE(paths[0]->m_closed);
  EXPECT_EQ(paths[0]->m_points[4], drawnTip);
}

TEST(EffectToolsWindow, ArrowLeftForAnotherToolIsAddedOnce) {
  EffectWindow w("effect_arrow_switch");
  w.Run(kArrow);
  w.Drag(w.Pixel(20000, 40000), w.Pixel(20000, 40000) + QPoint(0, -200));
  w.Run(kRegistrationMark);
  EXPECT_EQ(GetCurrentToolId(), kToolRegistre);
  EXPECT_EQ(w.Paths().size(), 1u);
  w.Run(kArrow);
  w.Run(kRegistrationMark);
  EXPECT_EQ(w.Paths().size(), 1u);
}

TEST(EffectToolsWindow, RegistrationMarksByClickDoubleClickAndTheShapeDialog) {
  EffectWindow w("effect_marks");
  w.Run(kRegistrationMark);
  ASSERT_EQ(GetCurrentToolId(), kToolRegistre);

  // A click: one mark half an inch wide centred on the pointer, one step.
  const auto empty = w.doc->StoreToBytes();
  const QPoint at = w.Pixel(10000, 20000);
  w.Click(at);
  auto marks = w.Marks();
  ASSERT_EQ(marks.size(), 1u);
  const CPoint c = w.Doc(at);
  CRect b;
  marks[0]->GetBounds(&b, FALSE);
  b.NormalizeRect();
  EXPECT_EQ(b, CRect(c.x - 2500, c.y - 2500, c.x + 2500, c.y + 2500));
  w.Run(cmd::kEditUndo);
  EXPECT_EQ(w.doc->StoreToBytes(), empty);
  EXPECT_TRUE(w.Marks().empty());

  // A selected square framed by a double-click beside it.
  auto* square = new EPath();
  square->m_points = {{30000, 30000}, {70000, 30000}, {70000, 50000}, {30000, 50000}, {30000, 30000}};
  square->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
  square->m_closed = 1;
  square->RecalcBounds(1);
  square->Select(TRUE);
  w.doc->AddElement(square, false);
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  const CRect frame = w.doc->GetSelectionBounds(false, 0, false);
  w.DoubleClick(w.Pixel(100000, 60000));
  marks = w.Marks();
  ASSERT_EQ(marks.size(), 6u);
  const std::vector<CPoint> expected = {{frame.left, frame.top},
                                        {frame.right, frame.top},
                                        {frame.right, frame.bottom},
                                        {frame.left, frame.bottom},
                                        {(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2}};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Centre(marks[i + 1]), expected[i]) << i;
  // The five go in one Undo.
  w.Run(cmd::kEditUndo);
  EXPECT_EQ(w.Marks().size(), 1u);
  w.Run(cmd::kEditRedo);
  EXPECT_EQ(w.Marks().size(), 6u);

  // The right button chooses the shape; the choice is kept.
  RegistreTool().SetMarkKind(1);
  WhenModal<CDlgRegistre>([](CDlgRegistre* dlg) {
    EXPECT_TRUE(dlg->Shape(1)->isChecked());
    EXPECT_FALSE(dlg->Shape(1)->icon().isNull());
    dlg->Shape(4)->click();
    dlg->accept();
  });
  w.Send(QEvent::MouseButtonPress, w.Pixel(5000, 5000), Qt::RightButton, Qt::RightButton);
  w.Send(QEvent::MouseButtonRelease, w.Pixel(5000, 5000), Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(RegistreTool().MarkKind(), 4);
  EXPECT_EQ(GetProfileInt("Cut", "Reg", 0), 4u);
  // Tab steps to the next shape.
  QTest::keyClick(w.view, Qt::Key_Tab);
  EXPECT_EQ(RegistreTool().MarkKind(), 5);
  EXPECT_EQ(GetCurrentToolId(), kToolRegistre);

  w.SaveAndReopen("marks.ovn");
  EXPECT_EQ(w.Marks().size(), 6u);
}

TEST(EffectToolsWindow, RotationIn3dFromItsPanelPreviewedAppliedUndoneAndSaved) {
  EffectWindow w("effect_rotation3d");
  w.SwitchFillOn();
  auto* square = new EPath();
  square->m_points = {{30000, 15000}, {50000, 15000}, {50000, 25000}, {30000, 25000}, {30000, 15000}};
  square->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
  square->m_closed = 1;
  square->SetBrushColor(RGB(0, 0, 200), 0);
  square->RecalcBounds(1);
  square->Select(TRUE);
  w.doc->AddElement(square, false);
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  const auto before = w.doc->StoreToBytes();
  const int shown = w.NavyPixels();
  EXPECT_GT(shown, 2000);  // the filled rectangle

  w.Run(kRotation3d);
  ASSERT_EQ(GetCurrentToolId(), kToolRotation3d);
  CMyPropertySheet* sheet = PropertySheet(w.frame);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->ActivePage(), CMyPropertySheet::kRotationPage);
  CRotation3dPage* page = sheet->Rotation();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->isVisible());
  EXPECT_TRUE(square->m_erased);  // hidden under its preview
  EXPECT_DOUBLE_EQ(Rotation3dTool().m_distance, -20000.0);

  // X at 90: pi/2, shown as 90; the preview flattens onto the centre line.
  page->Slider(0)->setValue(90);
  QApplication::processEvents();
  EXPECT_DOUBLE_EQ(Rotation3dTool().m_alpha, std::numbers::pi / 2);
  EXPECT_EQ(page->Degrees(0)->text(), "90");
  EXPECT_LT(w.NavyPixels(), shown / 4);
  // Z at 90 instead: a quarter turn in the page, drawn as much as the square.
  page->Slider(0)->setValue(0);
  page->Slider(2)->setValue(90);
  QApplication::processEvents();
  EXPECT_NEAR(w.NavyPixels(), shown, shown / 5);

  QTest::mouseClick(page->OkButton(), Qt::LeftButton);
  QApplication::processEvents();
  // The turned rectangle is a group (kind 1) of one closed path, in place
  // of the source.
  EXPECT_TRUE(w.Paths().empty());
  auto groups = w.Live<EPicture>([](SElem* e) { return e->IsPicture(); });
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0]->m_kind, 1);
  ASSERT_EQ(groups[0]->GetCount(), 1);
  EXPECT_TRUE(groups[0]->GetAt(0)->m_closed);
  EXPECT_EQ(groups[0]->GetAt(0)->GetBrushColor(), RGB(0, 0, 200));
  CRect b;
  groups[0]->GetBounds(&b, FALSE);
  b.NormalizeRect();
  // 20000 wide and 10000 high, turned: 10000 wide and 20000 high about its centre.
  EXPECT_EQ(b, CRect(35000, 10000, 45000, 30000));
  EXPECT_STREQ(w.doc->GetUndoMenuText().GetString(), "Annule rotation 3d");
  const auto applied = w.doc->StoreToBytes();
  w.Run(cmd::kEditUndo);
  EXPECT_EQ(w.doc->StoreToBytes(), before);
  w.Run(cmd::kEditRedo);
  EXPECT_EQ(w.doc->StoreToBytes(), applied);

  // Closing the panel after a new start shows the sources again, no step.
  QTest::mouseClick(page->ActivateButton(), Qt::LeftButton);
  page->Slider(1)->setValue(45);
  QTest::keyClick(page, Qt::Key_Escape);  // the panel closed
  QApplication::processEvents();
  EXPECT_EQ(PropertySheet(w.frame), nullptr);
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  EXPECT_EQ(w.doc->StoreToBytes(), applied);

  w.SaveAndReopen("turned.ovn");
  groups = w.Live<EPicture>([](SElem* e) { return e->IsPicture(); });
  ASSERT_EQ(groups.size(), 1u);
  groups[0]->GetBounds(&b, FALSE);
  b.NormalizeRect();
  EXPECT_EQ(b, CRect(35000, 10000, 45000, 30000));
}

}  // namespace effect_tools_gui_test
