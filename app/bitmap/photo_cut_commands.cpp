/*
 * Connects the photo-cut settings command and the centre-line tracing to the application's
 * windows. The hooks set at declaration look up the main frame each time they are called, so they
 * can be installed before a main window exists.
 */
#include "app/bitmap/photo_cut_commands.h"

#include <QApplication>
#include <QStatusBar>

#include "app/shell/child_frame.h"
#include "app/shell/main_frame.h"
#include "app/bitmap/photo_cut_dialog.h"
#include "app/path/offset_dialogs.h"
#include "app/shell/texts.h"
#include "raster/vectorize/centre_lines.h"
#include "raster/vectorize/tool_take_col_bmp.h"
#include "app/shell/qtext.h"

namespace pavrino::app {

namespace {

// Prefers the active window, which may be a dialog or nothing at all, and then falls back on the
// first visible main frame. Returns null when there is none, which callers have to allow for.
CMainFrame* FrontMainFrame() {
  if (auto* f = dynamic_cast<CMainFrame*>(QApplication::activeWindow())) return f;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = dynamic_cast<CMainFrame*>(w); f && f->isVisible()) return f;
  return nullptr;
}

}  // namespace

void DeclarePhotoCutCommands() {
  Router().Declare(cmd::kPhotoCutSettings);
  // Each call makes a new progress object that the caller owns.
  SToolTakeColBmp::s_photoCutProgress = []() -> std::unique_ptr<OperationProgress> {
    return std::make_unique<QtOperationProgress>(FrontMainFrame());
  };
  CenterLineFeedback& feedback = CenterLineFeedbackHooks();
  feedback.prompt = [](unsigned id) {
    if (CMainFrame* f = FrontMainFrame()) f->statusBar()->showMessage(QText(id));
  };
  // Qt keeps override cursors on a stack, so each call with true needs one call with false, or the
  // wait cursor stays.
  feedback.wait = [](bool on) {
    if (on)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
  };
}

void InstallPhotoCutCommands(CChildFrame* child) {
  // Without a drawing view the child does not get the command.
  if (!child->DrawingView()) return;
  child->OnCommand(cmd::kPhotoCutSettings, [] { ShowPhotoCutDialog(); });
  child->OnUpdate(cmd::kPhotoCutSettings, [](CmdUI& ui) { ui.Enable(true); });
}

}  // namespace pavrino::app
