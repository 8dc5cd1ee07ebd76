// A command's entry as the user finds it: brought up to date first, as
// opening its menu does. The idle update may have greyed an entry before the
// test selected what it works on (or left it enabled after), and a greyed
// entry ignores trigger().
#pragma once

#include <QAction>

#include "app/shell/main_frame.h"
#include "app/testing/gui_support.h"

namespace pavrino::app::testing {

inline QAction* CommandEntry(CMainFrame* frame, CommandId id) {
  frame->Commands().UpdateAll();
  return frame->Commands().Action(id);
}

// The entry of a command in the menu bar (menus nest), brought up to date.
inline QAction* MenuEntry(CMainFrame* frame, CommandId id) {
  frame->Commands().UpdateAll();
  return FindMenuAction(frame->menuBar(), id);
}

}  // namespace pavrino::app::testing
