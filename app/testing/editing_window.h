// A drawing window with the gestures of the editing tests: menu, context
// menu and bar commands, mouse drags and clicks, keys, Undo/Redo checks and
// a save and reopen.
#pragma once

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QtTest/QTest>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/shell/bars.h"
#include "app/shell/main_frame.h"
#include "document/doc.h"
#include "app/testing/drawing_window.h"
#include "app/testing/gui_support.h"
#include "path/path.h"
#include "view/view.h"
#include "view/view_widget.h"

namespace pavrino::app::testing {

inline constexpr CommandId kRectangleTool = 33058;

struct EditingWindow : DrawingWindow {
  using DrawingWindow::DrawingWindow;
  QAction* MenuAction(CommandId id) {
    frame->Commands().UpdateAll();
    return FindMenuAction(frame->menuBar(), id);
  }
  void ChooseInContext(unsigned menuId, CommandId id) {
    frame->Commands().UpdateAll();
    std::unique_ptr<QMenu> menu(frame->BuildContextMenu(menuId));
    ASSERT_NE(menu, nullptr) << menuId;
    for (QAction* a : menu->actions())
      if (a->data().toUInt() == id) {
        ASSERT_TRUE(a->isEnabled()) << id;
        a->trigger();
        return;
      }
    ADD_FAILURE() << id << " is not in context menu " << menuId;
  }
  QAction* BarButton(Bar bar, CommandId id) {
    frame->Commands().UpdateAll();
    QToolBar* b = frame->ToolBar(bar);
    if (!b) return nullptr;
    for (QAction* a : b->actions())
      if (a->data().toUInt() == id) return a;
    return nullptr;
  }
  void Mouse(QEvent::Type type, QPoint p, Qt::MouseButtons held) {
    const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent ev(type, QPointF(p), QPointF(view->mapToGlobal(p)), b, held, Qt::NoModifier);
    QApplication::sendEvent(view, &ev);
  }
  void Drag(QPoint a, QPoint b, int steps = 4) {
    Mouse(QEvent::MouseButtonPress, a, Qt::LeftButton);
    for (int i = 1; i <= steps; ++i) Mouse(QEvent::MouseMove, a + (b - a) * i / steps, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, b, Qt::NoButton);
    QApplication::processEvents();
  }
  void Click(QPoint p) {
    Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
    QApplication::processEvents();
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(view, key, mods);
    QApplication::processEvents();
  }
  // Undo, Redo, Undo: the states before and after the step, byte for byte.
  void UndoRedoUndo(const std::vector<std::uint8_t>& before, const char* what) {
    // The keys go to the main window, active again after any dialog.
    frame->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
    view->setFocus();
    const auto after = doc->StoreToBytes();
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(doc->StoreToBytes(), before) << what;
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(doc->StoreToBytes(), after) << what;
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(doc->StoreToBytes(), before) << what;
  }
  // Redone, saved and reopened: the same bytes.
  void RedoSaveAndReopen(const char* name) {
    Key(Qt::Key_Y, Qt::ControlModifier);
    const std::filesystem::path file = box.dir / name;
    ASSERT_TRUE(doc->OnSaveDocument(CString(file.string())));
    SDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
    EXPECT_EQ(reopened.StoreToBytes(), doc->StoreToBytes());
  }
  // Saved as `name` and opened again in `reopened`: the last live path it
  // holds, or null.
  EPath* SaveAndReopenPath(const char* name, SDoc& reopened) {
    const std::filesystem::path file = box.dir / name;
    EXPECT_TRUE(doc->OnSaveDocument(CString(file.string())));
    EXPECT_TRUE(reopened.OnOpenDocument(CString(file.string())));
    EPath* back = nullptr;
    for (SElem* el : reopened.m_elements)
      if (!el->m_erased) back = dynamic_cast<EPath*>(el);
    return back;
  }
  std::vector<EPath*> LivePaths() const {
    std::vector<EPath*> out;
    for (SElem* e : Live())
      if (auto* p = dynamic_cast<EPath*>(e)) out.push_back(p);
    return out;
  }
  // A rectangle drawn with the rectangle tool between two client points.
  EPath* DrawRectangle(QPoint a, QPoint b) {
    Choose(kRectangleTool);
    Drag(a, b);
    auto paths = LivePaths();
    return paths.empty() ? nullptr : paths.back();
  }
  QRgb At(QPoint p) { return view->BackBuffer().pixel(p) & 0xFFFFFF; }
  QPoint Dev(CPoint d) {
    const CPoint p = view->View().DocToDev(d.x, d.y);
    return QPoint(p.x, p.y);
  }
  static CRect Box(SElem* e) {
    CRect b;
    e->GetBounds(&b, FALSE);
    b.NormalizeRect();
    return b;
  }
};

}  // namespace pavrino::app::testing
