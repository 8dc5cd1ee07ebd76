// A drawing window with two rectangles drawn with the rectangle tool, for
// the tests of what selects them.
#pragma once

#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

#include "app/testing/road_window.h"

namespace pavrino::app::testing {

struct TwoRectanglesWindow : RoadWindow {
  using RoadWindow::RoadWindow;
  // Two rectangles apart, or two overlapping ones.
  void DrawTwo(bool overlapping = false) {
    small = DrawRectangle(QPoint(60, 200), QPoint(120, 240));
    big = overlapping ? DrawRectangle(QPoint(90, 150), QPoint(200, 220))
                      : DrawRectangle(QPoint(260, 60), QPoint(460, 180));
    ASSERT_NE(small, nullptr);
    ASSERT_NE(big, nullptr);
    ASSERT_NE(small, big);
  }
  // A command's action, available, chosen.
  void Trigger(QAction* a, CommandId id) {
    ASSERT_NE(a, nullptr) << id;
    ASSERT_TRUE(a->isEnabled()) << id;
    a->trigger();
    QApplication::processEvents();
  }
  EPath* small = nullptr;
  EPath* big = nullptr;
};

}  // namespace pavrino::app::testing
