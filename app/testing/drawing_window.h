// A main window with a new 200 x 100 mm drawing, active and with the focus on
// its view: the starting point of the window tests that draw and edit.
#pragma once

#include <QApplication>
#include <QDockWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStyle>
#include <QToolBar>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "app/shell/app_settings.h"
#include "app/shell/bars.h"
#include "app/shell/application.h"
#include "app/shell/child_frame.h"
#include "app/colour/color_commands.h"
#include "app/shell/main_frame.h"
#include "app/shell/sdoc_document.h"
#include "app/shell/shell_dialogs.h"
#include "color/widgets/color_services.h"
#include "app/colour/palette_window.h"
#include "document/doc.h"
#include "app/testing/command_entry.h"
#include "app/testing/gui_support.h"
#include "view/view_widget.h"

namespace pavrino::app::testing {

// One HP-GL cutter on the serial port COM1 in the program's settings, so
// that the cutting panel opens on a drawing.
inline void InstallHpglCutter() {
  const auto dir = Folders().program / "cutting";
  std::filesystem::create_directories(dir);
  std::ofstream f(dir / "plotters.cfg", std::ios::binary);
  f << "[HP-GL Plotter]\n1=HP-GL Plotter\n10=40\n11=40\n16=HPGL\n24=10\n25=COM1\n26=9600\n27=8\n"
       "29=1\n30=NONE\n40=PU%x,%y;\n41=PD%x,%y;\n42=PU;\n43=IN;\n";
}

// Saves the drawing of a window (its app, child, view and doc) as the file
// through File Save, closes it and opens the file again in its place.
template <class Window>
void SaveAndReopenAs(Window& w, const std::filesystem::path& file) {
  w.app.SetFileNameProvider([file](bool) { return std::optional<std::filesystem::path>(file); });
  ASSERT_TRUE(w.app.SaveDocument(w.child, false));
  w.app.CloseDocument(w.child);
  w.child = w.app.OpenDocumentFile(file);
  ASSERT_NE(w.child, nullptr);
  w.view = w.child->DrawingView();
  w.doc = &static_cast<SDocDocument&>(w.child->Document()).Doc();
}

// The program starts with the fill off: new shapes are hollow. The user
// switches it on with a click in the colour palette's fill-off box, so that
// the shapes made from then on are filled with the current fill colour
// (black in a fresh profile). The palette is left open or closed as it was.
inline void SwitchFillOn(CMainFrame* frame) {
  const bool wasOpen = OpenPaletteWindow() != nullptr;
  CDlgColorSetting* palette = ShowPaletteWindow(frame);
  ASSERT_NE(palette, nullptr);
  ASSERT_TRUE(palette->FillOff());
  const QPoint p = palette->ControlRect(kCtlFillOff).center();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent ev(type, QPointF(p), QPointF(palette->mapToGlobal(p)), Qt::LeftButton,
                   type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(palette, &ev);
  }
  // The palette hands the change to the selection a moment later.
  EXPECT_TRUE(QTest::qWaitFor([palette] { return !palette->ApplyTimerRunning(); }));
  EXPECT_FALSE(palette->FillOff());
  if (!wasOpen) frame->ClosePanel(kMsgColorPalette);
  QApplication::processEvents();
}

struct DrawingWindow {
  // withClipArtBar: keep the buttons of the clip-art bar. Without it the bar
  // is emptied (its commands still run from menus, keys and the router), so
  // that the drawing area keeps the size the gestures and pictures of the
  // drawing tests were made for; the bar's large buttons would narrow it.
  // beforeStart: what a test puts in the fresh profile and data folder
  // before the program starts on them.
  explicit DrawingWindow(const char* name, bool withClipArtBar = false,
                         const std::function<void(Sandbox&)>& beforeStart = {})
      : box(name) {
    if (beforeStart) beforeStart(box);
    EXPECT_TRUE(app.InitInstance(Quiet()));
    frame = app.MainFrame();
    if (QToolBar* clipArt = frame->ToolBar(Bar::kClipArt); clipArt && !withClipArtBar) clipArt->clear();
    // For the same reason the Tools palette floats beside the window rather
    // than docked at its left.
    if (auto* palette = qobject_cast<QDockWidget*>(frame->BarWidget(Bar::kToolsPalette))) palette->setFloating(true);
    // And the window is wider and higher by the drawing's scroll bars.
    const int scrollBar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    frame->resize(frame->size() + QSize(scrollBar, scrollBar));
    WhenModal<CNouvelleJob>([](CNouvelleJob* d) {
      d->UnitButton(PageUnit::kMm)->click();
      d->WidthEdit()->setText("200");
      d->HeightEdit()->setText("100");
      d->accept();
    });
    app.OnNewDrawing();
    QApplication::processEvents();
    child = frame->ActiveChild();
    doc = &static_cast<SDocDocument&>(child->Document()).Doc();
    view = child->DrawingView();
    frame->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
    view->setFocus();
  }
  QAction* Action(CommandId id) { return CommandEntry(frame, id); }
  // The menu entry of a command (menus nest), triggered as a user would.
  void Choose(unsigned id) {
    QAction* a = MenuEntry(frame, id);
    if (!a) {
      ADD_FAILURE() << id << " is in no menu";
      return;
    }
    EXPECT_TRUE(a->isEnabled()) << id;
    a->trigger();
    QApplication::processEvents();
  }
  // The user switches the fill on in the colour palette (see below).
  void SwitchFillOn() { testing::SwitchFillOn(frame); }
  // A click of the left button on the middle of an element's box, as a tool
  // takes it.
  void ClickOnMiddleOf(SElem* e) {
    CRect b;
    e->GetBounds(&b, 0);
    const CPoint p = view->View().DocToDev((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(p.x, p.y));
    QApplication::processEvents();
  }
  // A click of the left button on the drawing view, sent to it as the
  // window system would (with the view's own tool under the mouse).
  void Click(QPoint at) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent ev(type, QPointF(at), QPointF(view->mapToGlobal(at)), Qt::LeftButton,
                     type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(view, &ev);
    }
    QApplication::processEvents();
  }
  // A drag of the left button on the drawing view, in four moves.
  void Drag(QPoint from, QPoint to) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), QPointF(view->mapToGlobal(from)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    for (int k = 1; k <= 4; ++k) {
      const QPoint p = from + (to - from) * k / 4;
      QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(view->mapToGlobal(p)), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
      QApplication::sendEvent(view, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), QPointF(view->mapToGlobal(to)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &release);
    QApplication::processEvents();
  }
  // Saves the drawing under the name in the test's folder, closes it and
  // opens the file again in its place.
  void SaveAndReopen(const char* name) { SaveAndReopenAs(*this, box.dir / name); }
  // The elements not erased, in drawing order.
  std::vector<SElem*> Live() const {
    std::vector<SElem*> out;
    for (SElem* e : doc->m_elements)
      if (!e->m_erased) out.push_back(e);
    return out;
  }
  // What the drawing view shows, painted now.
  QImage Picture() {
    view->repaint();
    QApplication::processEvents();
    return view->grab().toImage();
  }
  ~DrawingWindow() {
    child->Document().SetModified(false);
    frame->close();
  }

  Sandbox box;
  COstravineApp app;
  CMainFrame* frame = nullptr;
  CChildFrame* child = nullptr;
  SDoc* doc = nullptr;
  SViewWidget* view = nullptr;
};

// A main window of 1000 x 800 with a new drawing of the default page: the
// start of the window tests of the panels.  Open() says whether the drawing
// window came up.
struct PanelWindow {
  COstravineApp app;
  CChildFrame* child = nullptr;
  SDoc* doc = nullptr;
  SViewWidget* view = nullptr;
  bool Open(bool show = false) {
    if (!app.InitInstance(Quiet())) return false;
    WhenModal<CNouvelleJob>([](CNouvelleJob* dlg) { dlg->accept(); });
    app.OnNewDrawing();
    child = app.MainFrame()->ActiveChild();
    if (child == nullptr) return false;
    view = child->DrawingView();
    doc = &static_cast<SDocDocument&>(child->Document()).Doc();
    app.MainFrame()->resize(1000, 800);
    if (show) app.MainFrame()->show();
    QApplication::processEvents();
    return view != nullptr;
  }
  QAction* Action(CommandId id) { return CommandEntry(app.MainFrame(), id); }
  void SaveAndReopen(const std::filesystem::path& file) { SaveAndReopenAs(*this, file); }
};

}  // namespace pavrino::app::testing
