// A drawing window whose drawing is cut from the cutting panel: the panel
// opened from its menu entry as a user opens it, and the window closed at
// the end without asking to save.
#pragma once

#include <QAction>
#include <QApplication>

#include "app/cutting/cutting_commands.h"
#include "app/shell/main_frame.h"
#include "cutting/tests/pen_square.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "app/testing/drawing_window.h"

namespace pavrino::app::testing {

using ::cutting::test::PenSquare;

// The events waiting handled, the deferred deletions among them.
inline void Flush() {
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
}

struct CutPanelWindow : PanelWindow {
  // The cutting panel when it is open, else null.
  cutting::CColorCutDialog* Panel() {
    return dynamic_cast<cutting::CColorCutDialog*>(app.MainFrame()->Panel(kMsgCuttingPanel));
  }
  // "Fichier > Découpe": the cutting panel (null when it did not open).
  cutting::CColorCutDialog* OpenPanel() {
    CommandEntry(app.MainFrame(), cmd::kCutPanel)->trigger();
    Flush();
    return Panel();
  }
  ~CutPanelWindow() {
    if (child) child->Document().SetModified(false);
    if (app.MainFrame()) app.MainFrame()->close();
  }
};

}  // namespace pavrino::app::testing
