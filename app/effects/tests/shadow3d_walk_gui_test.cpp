// The shadow, perspective and 3-D rotation tabs walked from the main window
// as a sign maker meets them: shapes and lettering shadowed, extruded and
// turned, started from the menu or from a tab chosen by hand, left half-way,
// undone, saved and closed before they are applied.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QtTest/QTest>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include "app/effects/perspective_page.h"
#include "app/effects/property_sheet.h"
#include "app/effects/rotation3d_panel.h"
#include "app/effects/shadow_page.h"
#include "app/testing/effect_window.h"
#include "app/testing/gui_support.h"
#include "app/testing/lettering.h"
#include "elements/shapes/shadow.h"
#include "path/path.h"
#include "tools/effects/tool_perspective.h"
#include "tools/effects/tool_rotation3d.h"
#include "tools/effects/tool_shadow.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace shadow3d_walk_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kShadow = 33099, kPerspective = 33211, kRotation3d = 33343, kTextTool = 33077,
                    kSelectionTool = 33089, kContour = 33098;

void Send(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held,
          Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QMouseEvent ev(type, QPointF(p), QPointF(w->mapToGlobal(p)), b, held, mods);
  QApplication::sendEvent(w, &ev);
}

}  // namespace

// The 3-D rotation tab left with a slider turned (for another tab, or the
// sheet closed): its sliders are back at rest, so that the next rotation
// starts from what they show and a slider moved then turns about its own
// axis only.
TEST(ShadowTurnWalk, LeavingTheTurnTabPutsItsSlidersBackAtRest) {
  struct Case {
    const char* how;
    bool closeSheet;
  };
  const Case cases[] = {{"another tab", false}, {"the sheet closed", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    EffectWindow w("turn_sliders_rest");
    w.AddSquare(20000, 20000, 10000);
    w.Run(kRotation3d);
    CMyPropertySheet* sheet = PropertySheet(w.frame);
    ASSERT_NE(sheet, nullptr);
    CRotation3dPage* page = sheet->Rotation();
    page->Slider(0)->setValue(40);
    page->Slider(3)->setValue(80);
    QApplication::processEvents();
    SToolRotation3d& tool = Rotation3dTool();
    EXPECT_NEAR(tool.m_alpha, 40 * M_PI / 180, 1e-9);
    if (c.closeSheet)
      QTest::keyClick(page, Qt::Key_Escape);
    else
      sheet->Tabs()->setCurrentIndex(CMyPropertySheet::kContourPage);
    QApplication::processEvents();
    EXPECT_FALSE(tool.Previewing());
    EXPECT_EQ(w.Live().size(), 1u);

    w.Run(kRotation3d);
    sheet = PropertySheet(w.frame);
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->Rotation(), page);
    ASSERT_TRUE(tool.Previewing());
    const int rest[4] = {0, 0, 0, 50};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(page->Slider(i)->value(), rest[i]) << i;
    // The Y slider turns about Y alone: no X turn comes back with it.
    page->Slider(1)->setValue(10);
    QApplication::processEvents();
    EXPECT_EQ(tool.m_alpha, 0.0);
    EXPECT_NEAR(tool.m_beta, 10 * M_PI / 180, 1e-9);
    EXPECT_EQ(tool.m_gamma, 0.0);
    EXPECT_EQ(tool.m_distance, -10000.0) << "the eye at the middle: the width of the square";
  }
}

// A drawing holding a transparent shadow: the shadow shape, clicked and
// dragged with the selection tool, falls elsewhere while the square stays;
// Undo puts the shadow back where it fell and leaves the square alone, Redo
// moves it again.
TEST(ShadowTurnWalk, UndoingADraggedShadowPutsTheShadowBackAndLeavesItsShape) {
  EffectWindow w("shadow_element_drag");
  w.SwitchFillOn();
  EPath* square = w.AddSquare(20000, 20000, 10000, 1);
  square->Select(FALSE);
  w.doc->AddElement(new CShadow(square, 3000, -3000, RGB(90, 90, 90)), false);
  square->m_erased = 1;  // the shadow holds its own copy of the square
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  w.SaveAndReopen("transparent_shadow.ovn");
  ASSERT_FALSE(HasFatalFailure());
  auto shadowOf = [&w]() -> CShadow* {
    for (SElem* e : w.Live())
      if (e->IsShadow()) return static_cast<CShadow*>(e);
    return nullptr;
  };
  ASSERT_NE(shadowOf(), nullptr);
  const CRect shape = Bounds(shadowOf()->m_source);
  ASSERT_EQ(shape, CRect(20000, 20000, 30000, 30000));
  const auto before = w.doc->StoreToBytes();
  const int grey = w.PixelsOf(qRgb(90, 90, 90));
  EXPECT_GT(grey, 1000) << "the shadow shows beside the square";

  // A click on the shadow beside the square, then a drag of 40 pixels right.
  w.Run(33089);
  const CPoint p = w.view->View().DocToDev(32000, 18000);
  const QPoint at(p.x, p.y);
  QTest::mouseClick(w.view, Qt::LeftButton, Qt::NoModifier, at);
  ASSERT_TRUE(shadowOf()->IsSelected());
  ASSERT_FALSE(shadowOf()->m_source->IsSelected());
  Send(w.view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  for (int k = 1; k <= 4; ++k) Send(w.view, QEvent::MouseMove, at + QPoint(10 * k, 0), Qt::NoButton, Qt::LeftButton);
  Send(w.view, QEvent::MouseButtonRelease, at + QPoint(40, 0), Qt::LeftButton, Qt::NoButton);
  QApplication::processEvents();
  EXPECT_GT(shadowOf()->m_offsetX, 6000);
  EXPECT_EQ(Bounds(shadowOf()->m_source), shape);
  EXPECT_TRUE(w.doc->IsModified());
  const auto dragged = w.doc->StoreToBytes();
  const int draggedOffset = shadowOf()->m_offsetX;

  w.Run(cmd::kEditUndo);
  EXPECT_EQ(Bounds(shadowOf()->m_source), shape) << "the square stays where it is";
  EXPECT_EQ(shadowOf()->m_offsetX, 3000);
  EXPECT_EQ(shadowOf()->m_offsetY, -3000);
  EXPECT_EQ(w.doc->StoreToBytes(), before);
  w.Run(cmd::kEditRedo);
  EXPECT_EQ(Bounds(shadowOf()->m_source), shape);
  EXPECT_EQ(shadowOf()->m_offsetX, draggedOffset);
  EXPECT_EQ(w.doc->StoreToBytes(), dragged);
}

// Lettering typed, selected and given a shadow or a perspective; before the
// user confirms it, Ctrl+Z takes the typing back. What was shown for the
// lettering goes with it: neither Enter nor the tab's button adds a shadow
// or an extrusion of lettering that is no longer there. Redo, the same.
TEST(ShadowTurnWalk, AStepUndoneOrRedoneWhileTheShadowOrPerspectiveShowsEndsIt) {
  struct Case {
    const char* what;
    CommandId command;
    int tool;
    bool redo;
  };
  const Case cases[] = {{"shadow, undo", kShadow, kToolShadow, false},
                        {"perspective, undo", kPerspective, kToolPerspective, false},
                        {"shadow, redo", kShadow, kToolShadow, true},
                        {"perspective, redo", kPerspective, kToolPerspective, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EffectWindow w("history_during_effect");
    UseDejaVuSansLettering(1.0);
    w.Run(kTextTool);
    QTest::mouseClick(w.view, Qt::LeftButton, Qt::NoModifier, QPoint(150, 250));
    QTest::keyClicks(w.view, "OB");
    w.Run(kSelectionTool);
    if (c.redo) {
      // Typed, deleted, the deletion undone: Redo deletes the lettering again.
      QTest::keyClick(w.view, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(w.view, Qt::Key_Delete);
      ASSERT_TRUE(w.Live().empty());
      w.Run(cmd::kEditUndo);
    }
    QTest::keyClick(w.view, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(w.Live().size(), 1u);
    ASSERT_TRUE(w.Live()[0]->IsSelected());

    w.Run(c.command);
    ASSERT_EQ(GetCurrentToolId(), c.tool);
    EXPECT_TRUE(c.tool == kToolShadow ? !ShadowTool().m_shadow.empty() : PerspectiveTool().Engaged());
    w.view->setFocus();
    if (c.redo)
      QTest::keyClick(w.view, Qt::Key_Y, Qt::ControlModifier);
    else
      QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(w.Live().empty()) << "the lettering is taken back";
    EXPECT_EQ(GetCurrentToolId(), kToolSel);
    EXPECT_TRUE(ShadowTool().m_shadow.empty());

    QTest::keyClick(w.view, Qt::Key_Return);
    CMyPropertySheet* sheet = PropertySheet(w.frame);
    ASSERT_NE(sheet, nullptr);
    QWidget* page = sheet->Tabs()->currentWidget();
    QPushButton* confirm = c.tool == kToolShadow ? sheet->Shadow()->ApplyButton() : page->findChild<QPushButton*>("ok");
    ASSERT_NE(confirm, nullptr);
    WhenModal<QMessageBox>([](QMessageBox* m) { m->accept(); });  // nothing selected, says the perspective
    confirm->click();
    QApplication::processEvents();
    EXPECT_TRUE(w.Live().empty()) << "nothing added for lettering that is gone";
  }
}

// A square turned on the 3-D rotation tab and the drawing saved from the
// menu before OK: the program does not call the drawing empty, and the file
// holds the square as it stands, shown again on the drawing.
TEST(ShadowTurnWalk, SavingWhileATurnIsShownWritesTheSquareWhole) {
  EffectWindow w("turn_then_save");
  w.AddSquare(20000, 20000, 10000);
  w.Run(kRotation3d);
  CMyPropertySheet* sheet = PropertySheet(w.frame);
  ASSERT_NE(sheet, nullptr);
  sheet->Rotation()->Slider(0)->setValue(30);
  QApplication::processEvents();
  ASSERT_TRUE(Rotation3dTool().Previewing());
  ASSERT_TRUE(w.Live().empty()) << "the turned square is hidden while the turn shows";

  const auto file = w.box.dir / "turning.ovn";
  w.app.SetFileNameProvider([file](bool) { return std::optional<std::filesystem::path>(file); });
  std::string asked;
  WhenModal<QMessageBox>([&asked](QMessageBox* m) {
    asked = m->text().toStdString();
    m->reject();
  });
  w.Choose(cmd::kFileSave);
  EXPECT_EQ(asked, "");
  EXPECT_FALSE(Rotation3dTool().Previewing());
  ASSERT_EQ(w.Live().size(), 1u);
  EXPECT_EQ(Bounds(w.Live()[0]), CRect(20000, 20000, 30000, 30000));

  ASSERT_TRUE(std::filesystem::exists(file));
  w.app.CloseDocument(w.child);
  w.child = w.app.OpenDocumentFile(file);
  ASSERT_NE(w.child, nullptr);
  w.view = w.child->DrawingView();
  w.doc = &static_cast<SDocDocument&>(w.child->Document()).Doc();
  ASSERT_EQ(w.Live().size(), 1u);
  EXPECT_EQ(Bounds(w.Live()[0]), CRect(20000, 20000, 30000, 30000));
}

// The effect sheet opened by another command, the shadow or the perspective
// tab chosen by hand and started with its "Activer": the tab shows the
// values of what it started, as when the menu started it, in a session
// where neither command has run yet.
TEST(ShadowTurnWalk, ATabStartedByItsActivateButtonShowsWhatItStarted) {
  struct Case {
    const char* what;
    int page;
    int tool;
    const char* xEdit;
    const char* yEdit;
    const char* thirdEdit;  // the distance, or the depth
    std::string x, y, third;
  };
  const Case cases[] = {
      {"shadow", CMyPropertySheet::kShadowPage, kToolShadow, "edit3888", "edit3889", "edit3770", "0,5", "0,5", "0,707"},
      {"perspective", CMyPropertySheet::kPerspectivePage, kToolPerspective, "edit3868", "edit4108", "edit3864", "1,5",
       "0,5", "0,5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // What the menu commands leave linked in the tools, not there yet.
    ShadowTool().pageProvider = {};
    ShadowTool().startOnActiveView = {};
    ShadowTool().progressFactory = {};
    PerspectiveTool().pageProvider = {};
    PerspectiveTool().progressFactory = {};
    EffectWindow w("activate_on_tab");
    w.AddSquare(20000, 20000, 10000, 1);
    w.Run(kContour);
    CMyPropertySheet* sheet = PropertySheet(w.frame);
    ASSERT_NE(sheet, nullptr);
    sheet->Tabs()->setCurrentIndex(c.page);
    QWidget* page = sheet->Tabs()->currentWidget();
    QPushButton* activate = page->findChild<QPushButton*>("button4822");
    ASSERT_NE(activate, nullptr);
    QTest::mouseClick(activate, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(GetCurrentToolId(), c.tool);
    EXPECT_TRUE(c.tool == kToolShadow ? !ShadowTool().m_shadow.empty() : PerspectiveTool().Engaged());
    EXPECT_EQ(page->findChild<QLineEdit*>(c.xEdit)->text().toStdString(), c.x);
    EXPECT_EQ(page->findChild<QLineEdit*>(c.yEdit)->text().toStdString(), c.y);
    EXPECT_EQ(page->findChild<QLineEdit*>(c.thirdEdit)->text().toStdString(), c.third);
  }
}

// A shadow, a perspective or a 3-D rotation started with its tab's
// "Activer", and the drawing closed before it is applied: the tool lets go
// of the closed drawing, and the next drawing gets its own from the menu.
TEST(ShadowTurnWalk, ADrawingClosedUnderAToolStartedFromItsTabIsLetGo) {
  struct Case {
    const char* what;
    int page;
    CommandId command;
    QString activate;
  };
  const Case cases[] = {{"shadow", CMyPropertySheet::kShadowPage, kShadow, "button4822"},
                        {"perspective", CMyPropertySheet::kPerspectivePage, kPerspective, "button4822"},
                        {"rotation", CMyPropertySheet::kRotationPage, kRotation3d, ""}};
  auto holds = [](int page) {
    if (page == CMyPropertySheet::kShadowPage) return ShadowTool().m_view != nullptr;
    if (page == CMyPropertySheet::kPerspectivePage) return PerspectiveTool().Engaged();
    return Rotation3dTool().Previewing();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EffectWindow w("closed_under_tool");
    w.AddSquare(20000, 20000, 10000, 1);
    w.Run(kContour);
    CMyPropertySheet* sheet = PropertySheet(w.frame);
    ASSERT_NE(sheet, nullptr);
    sheet->Tabs()->setCurrentIndex(c.page);
    QPushButton* activate = c.page == CMyPropertySheet::kRotationPage
                                ? sheet->Rotation()->ActivateButton()
                                : sheet->Tabs()->currentWidget()->findChild<QPushButton*>(c.activate);
    ASSERT_NE(activate, nullptr);
    QTest::mouseClick(activate, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(holds(c.page));

    w.child->Document().SetModified(false);
    w.app.CloseDocument(w.child);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_FALSE(holds(c.page)) << "the closed drawing is let go";

    // A new drawing, its square, the command from the menu.
    WhenModal<CNouvelleJob>([](CNouvelleJob* d) { d->accept(); });
    w.app.OnNewDrawing();
    QApplication::processEvents();
    w.child = w.frame->ActiveChild();
    ASSERT_NE(w.child, nullptr);
    w.doc = &static_cast<SDocDocument&>(w.child->Document()).Doc();
    w.view = w.child->DrawingView();
    w.AddSquare(20000, 20000, 10000, 1);
    w.Run(c.command);
    EXPECT_TRUE(holds(c.page));
    QTest::keyClick(w.view, Qt::Key_Escape);
  }
}

// The effect sheet opened by another command and the 3-D rotation tab chosen
// by hand: the first slider moved starts the rotation of the selection as
// the menu does. The square is shown turning, the eye slider measures on its
// width, and it is not simply hidden.
TEST(ShadowTurnWalk, TheFirstSliderMovedOnATurnTabChosenByHandShowsTheTurn) {
  struct Case {
    const char* what;
    int slider, position;
  };
  const Case cases[] = {{"eye first", 3, 60}, {"X first", 0, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EffectWindow w("turn_tab_by_hand");
    w.SwitchFillOn();
    w.AddSquare(20000, 10000, 20000, 1);  // two inches wide
    const int blue = w.PixelsOf(qRgb(0, 0, 200));
    ASSERT_GT(blue, 1000);
    w.Run(kContour);
    CMyPropertySheet* sheet = PropertySheet(w.frame);
    ASSERT_NE(sheet, nullptr);
    sheet->Tabs()->setCurrentIndex(CMyPropertySheet::kRotationPage);
    CRotation3dPage* page = sheet->Rotation();
    page->Slider(c.slider)->setValue(c.position);
    QApplication::processEvents();
    SToolRotation3d& tool = Rotation3dTool();
    EXPECT_EQ(GetCurrentToolId(), kToolRotation3d);
    ASSERT_TRUE(tool.Previewing());
    // The eye at 60: the width and a tenth of it nearer, -20000 + 2000.
    EXPECT_EQ(tool.m_distance, c.slider == 3 ? -18000.0 : -20000.0);
    page->Slider(1)->setValue(20);
    QApplication::processEvents();
    const int turning = w.PixelsOf(qRgb(0, 0, 200));
    EXPECT_GT(turning, blue / 2) << "the turned square shows";
    EXPECT_NE(turning, blue) << "turned, not the square as it stood";
    QTest::mouseClick(page->OkButton(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(w.Live().size(), 1u);
    EXPECT_TRUE(w.Live()[0]->IsPicture()) << "the turned square in its group";
  }
}

}  // namespace shadow3d_walk_gui_test
