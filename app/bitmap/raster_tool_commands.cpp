/*
 * Ties the picture tools to the program in two stages. Declaring makes the command ids known to
 * the router and fills the tools' hook table with functions that open Qt windows, so a tool gets
 * its prompt or progress display without building one. Installing binds handlers to one child
 * window. A chosen command makes its tool current and, for the turns, mirrors and slant, stores a
 * mode in the one shared flip tool; the update handlers read the tool id and mode back to place
 * the check mark.
 */
#include "app/bitmap/raster_tool_commands.h"

#include <QApplication>
#include <QStatusBar>
#include <memory>

#include "app/shell/application.h"
#include "app/shell/child_drawing.h"
#include "app/shell/child_frame.h"
#include "app/shell/dialogs_kit_qt.h"
#include "app/shell/main_frame.h"
#include "app/shell/progress_dialog.h"
#include "document/doc.h"
#include "platform/qt_text.h"
#include "platform/strings.h"
#include "raster/bitmap.h"
#include "raster/tools/raster_tool.h"
#include "raster/tools/tool_flip_bmp.h"
#include "raster/tools/tool_noir_blanc.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

QString Text(unsigned id) { return StringIdText(id); }

// The progress window of a long pixel loop. The loop asks for Cancel at
// every pixel; the window takes the events in only now and then. A Cancel
// once seen stays seen: the passes may ask more than once before they stop.
class ProgressWindow : public CProgressSink {
 public:
  ProgressWindow(QWidget* parent, unsigned caption) : m_dialog(caption) {
    m_dialog.Create(parent);
    m_dialog.SetStep(1);
  }
  ~ProgressWindow() override { m_dialog.DestroyWindow(); }
  void SetRange(int lower, int upper) override {
    m_dialog.SetRange(lower, upper);
    m_dialog.SetPos(lower);
  }
  void StepIt() override { m_dialog.StepIt(); }
  bool PollCancel() override {
    if (!m_cancelled) m_cancelled = m_dialog.PollCancel();
    return m_cancelled;
  }

 private:
  CProgressDlg m_dialog;
  bool m_cancelled = false;
};

struct FlipCommand {
  CommandId id;
  int mode;
  bool needsImage;  // enabled only with a picture in the drawing
};

// One row drives both the handler and the check mark of a command. An id added here must also go
// into RasterToolCommands(), or it is bound to the window without being declared to the router.
const FlipCommand kFlipCommands[] = {
    {cmd::kRotateImage90, SToolFlipBmp::kRotate90, false},
    {cmd::kRotateImage180, SToolFlipBmp::kRotate180, false},
    {cmd::kRotateImage270, SToolFlipBmp::kRotate270, false},
    {cmd::kRotateImageAngle, SToolFlipBmp::kRotateAngle, true},
    {cmd::kMirrorImageTopBottom, SToolFlipBmp::kMirrorTopBottom, true},
    {cmd::kMirrorImageLeftRight, SToolFlipBmp::kMirrorLeftRight, true},
    {cmd::kSlantImage, SToolFlipBmp::kSlant, true},
};

// Makes the tool current (the outgoing tool is deactivated first), then sets
// its mode.
void PickFlipMode(CChildFrame* child, int mode) {
  SViewWidget* w = child ? child->DrawingView() : nullptr;
  if (!w) return;
  // When the flip tool is already current in another mode, it is itself the outgoing tool, so
  // m_mode must keep the old mode until this call returns.
  SetCurrentTool(&w->View(), nullptr, kToolFlipBmp, TRUE);
  FlipTool().m_mode = mode;
}

}  // namespace

const std::vector<CommandId>& RasterToolCommands() {
  static const std::vector<CommandId> ids = {cmd::kImageBlackWhite, cmd::kRotateImage90,      cmd::kRotateImage180,
                                             cmd::kRotateImage270,  cmd::kRotateImageAngle,   cmd::kMirrorImageTopBottom,
                                             cmd::kMirrorImageLeftRight, cmd::kSlantImage};
  return ids;
}

void DeclareRasterToolCommands() {
  for (CommandId id : RasterToolCommands()) Router().Declare(id);
  EnsureRasterToolsRegistered();
  rastertool::Hooks& hooks = rastertool::GetHooks();
  // Qt keeps override cursors on a stack, so a call with true needs a matching call with false
  // before the normal cursor returns.
  hooks.waitCursor = [](bool on) {
    if (on)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
  };
  // On Cancel the result is false and *value is left untouched.
  hooks.askReal = [](SView*, UINT caption, double initial, double* value) {
    SDlgGetReal prompt(Text(caption), initial, QApplication::activeWindow());
    if (prompt.exec() != QDialog::Accepted) return false;
    *value = prompt.GetValue();
    return true;
  };
  // The caller owns the sink; destroying it takes the progress window down.
  hooks.progress = [](SView*, UINT caption) -> std::unique_ptr<CProgressSink> {
    return std::make_unique<ProgressWindow>(QApplication::activeWindow(), caption);
  };
  hooks.statusPrompt = [](UINT id) {
    COstravineApp* app = COstravineApp::Instance();
    CMainFrame* frame = app ? app->MainFrame() : nullptr;
    if (frame && frame->statusBar()) frame->statusBar()->showMessage(Text(id));
  };
}

void InstallRasterToolCommands(CChildFrame* child) {
  if (!child || !child->DrawingView()) return;
  for (const FlipCommand& c : kFlipCommands) {
    child->OnCommand(c.id, [child, mode = c.mode] { PickFlipMode(child, mode); });
    child->OnUpdate(c.id, [child, c](CmdUI& ui) {
      // The three fixed turns skip this test, so their enabled state stays as it came in.
      if (c.needsImage) {
        SDoc* doc = DocumentOf(child);
        ui.Enable(doc && doc->HasBitmap());
      }
      // Both tests are needed because the flip tool keeps its last mode: after a slant, picking
      // the black and white tool leaves m_mode at kSlant, yet Slant must lose its check.
      ui.SetCheck(GetCurrentToolId() == kToolFlipBmp && FlipTool().m_mode == c.mode);
    });
  }
  child->OnCommand(cmd::kImageBlackWhite, [child] {
    if (SViewWidget* w = child->DrawingView()) SetCurrentTool(&w->View(), nullptr, kToolBlackWhite, TRUE);
  });
  child->OnUpdate(cmd::kImageBlackWhite, [](CmdUI& ui) {
    ui.Enable(true);
    ui.SetCheck(GetCurrentToolId() == kToolBlackWhite);
  });
}

}  // namespace pavrino::app
