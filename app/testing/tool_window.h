// A drawing window driven tool by tool: the mouse as the view receives it
// and each tool taken from where a user finds it.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QToolBar>

#include "app/testing/road_window.h"

namespace pavrino::app::testing {

struct ToolWindow : RoadWindow {
  using RoadWindow::RoadWindow;
  // The mouse as the window receives it, the events it posted handled.
  void Send(QEvent::Type type, QPoint p, Qt::MouseButtons held) {
    const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent ev(type, QPointF(p), QPointF(view->mapToGlobal(p)), b, held, Qt::NoModifier);
    QApplication::sendEvent(view, &ev);
    QApplication::processEvents();
  }
  // The tool taken as the user does: its button on the Tools palette, or
  // for the tools that are not on it their menu entry or the button of
  // their own bar.
  void Take(CommandId id) {
    frame->Commands().UpdateAll();
    QAction* button = BarButton(Bar::kToolsPalette, id);
    if (!button) button = FindMenuAction(frame->menuBar(), id);
    for (QToolBar* bar : frame->findChildren<QToolBar*>())
      for (QAction* a : bar->actions())
        if (!button && a->data().toUInt() == id) button = a;
    ASSERT_NE(button, nullptr) << id << " is on no bar and in no menu";
    ASSERT_TRUE(button->isEnabled()) << id;
    button->trigger();
    QApplication::processEvents();
  }
  QImage Buffer() { return view->BackBuffer().copy(); }
  // What the screen shows of the view.
  QImage Screen() { return view->grab().toImage(); }
};

}  // namespace pavrino::app::testing
