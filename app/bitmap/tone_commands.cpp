/*
 * Ties one command to the tone tool: declaring it also installs the curve dialog as the tool's
 * editor, and each window's handler then makes the tool current on its own drawing view.
 */
#include "app/bitmap/tone_commands.h"

#include "app/shell/child_frame.h"
#include "app/shell/command_router.h"
#include "app/bitmap/tone_curve_dialog.h"
#include "raster/tools/tone_tool.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

constexpr CommandId kColorCalibration = 33124;

}  // namespace

void DeclareToneCommands() {
  ToneTool();
  InstallToneCurveEditor();
  Router().Declare(kColorCalibration);
}

void InstallToneCommands(CChildFrame* child) {
  child->OnCommand(kColorCalibration, [child] {
    SViewWidget* w = child->DrawingView();
    if (!w) return;
    SetCurrentTool(&w->View(), nullptr, kToolLut, TRUE);
  });
  child->OnUpdate(kColorCalibration, [](CmdUI& ui) {
    ui.Enable(true);
    // The check follows the one current tool, whichever window it was chosen in.
    ui.SetCheck(GetCurrentToolId() == kToolLut);
  });
}

}  // namespace pavrino::app
