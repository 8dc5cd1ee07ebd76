/*
 * Maps nine Bitmap-menu commands onto two image tools and supplies the dialogs those tools open. A
 * command makes its tool current and then sets the tool's mode; the tool later calls one of the
 * hooks installed here with the image, and the hook returns the user's settings, or false when the
 * dialog was cancelled. DeclareRasterEffectCommands sets up tools, hooks and ids once, and
 * InstallRasterEffectCommands adds the handlers to each child window.
 */
#include "app/bitmap/raster_effect_commands.h"

#include <QApplication>

#include "app/shell/child_frame.h"
#include "app/shell/command_router.h"
#include "app/bitmap/raster_effect_dialogs.h"
#include "raster/tools/tool_effects_bmp.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

constexpr CommandId kNoise = 33138;
constexpr CommandId kSpecialEffects = 33139;
constexpr CommandId kPaintEffect = 33220;
constexpr CommandId kColourAdjustment = 33133;
constexpr CommandId kNegative = 33131;
constexpr CommandId kColourResolution = 33120;
constexpr CommandId kPosterise = 33129;
constexpr CommandId kTint = 33130;
constexpr CommandId kIntensityDetect = 33132;

// One menu command. The pair of tool and mode is what tells the commands apart, as several rows
// share a tool, and it also decides which command is shown checked.
struct ToolMode {
  CommandId id;
  int tool;
  int mode;
  bool alwaysEnabled;
};
// The declaration and the installation both walk this table, so a new command needs only a row
// here, provided its tool is one that ModeOf knows.
constexpr ToolMode kCommands[] = {
    {kNoise, kToolTransBmp, SToolTransBmp::kModeNoise, false},
    {kSpecialEffects, kToolTransBmp, SToolTransBmp::kModeSpecialEffects, false},
    {kPaintEffect, kToolModifColorBmp, SToolModifColorBmp::kModePaintEffect, true},
    {kColourAdjustment, kToolModifColorBmp, SToolModifColorBmp::kModeColourAdjustment, false},
    {kNegative, kToolModifColorBmp, SToolModifColorBmp::kModeNegative, false},
    {kColourResolution, kToolTransBmp, SToolTransBmp::kModeColourResolution, false},
    {kPosterise, kToolTransBmp, SToolTransBmp::kModePosterise, false},
    {kTint, kToolModifColorBmp, SToolModifColorBmp::kModeTint, false},
    {kIntensityDetect, kToolModifColorBmp, SToolModifColorBmp::kModeIntensityDetect, false},
};

// Gives the mode of the tool by reference, to be read or set. An id other than kToolTransBmp is
// taken for the colour tool, so a third tool in the table would need its own case here.
int& ModeOf(int tool) {
  return tool == kToolTransBmp ? TransBmpTool().m_mode : ModifColorBmpTool().m_mode;
}

// Runs a preview dialog on the picture handed by the tool.
template <typename Dialog, typename Settings>
bool RunPreviewDialog(const RasterImage& image, const effects::Outlines& outlines, Settings* out) {
  // Dialog has to offer the interface of EffectPreviewDialog and a Settings() that can be assigned
  // to *out. The active window becomes the parent.
  Dialog dlg(QApplication::activeWindow());
  if (outlines.empty())
    dlg.SetSource(image);
  else
    dlg.SetSourceWithOutlines(image, outlines);
  // A cancelled dialog leaves *out untouched.
  if (dlg.exec() != QDialog::Accepted) return false;
  *out = dlg.Settings();
  dlg.ReleaseImages();
  return true;
}

// Fills the four hooks through which the tools ask for settings. They share one contract: true
// means the output arguments were set, false means the user cancelled and they were not. The view
// argument is not used, as the dialogs take the active window for parent.
void InstallDialogs() {
  auto& hooks = rastertool::EffectDialogs();
  hooks.specialEffects = [](SView*, const RasterImage& image, const effects::Outlines& outlines,
                            effects::SpecialEffects* fx) {
    return RunPreviewDialog<CEffectsSpeciaux>(image, outlines, fx);
  };
  hooks.colourAdjustment = [](SView*, const RasterImage& image, const effects::Outlines& outlines,
                              effects::ColourAdjustment* adj) {
    return RunPreviewDialog<CFiltreBitmap>(image, outlines, adj);
  };
  hooks.paintEffect = [](SView*, const RasterImage& image, const effects::Outlines& outlines, int* zone) {
    CDlgOilyField dlg(QApplication::activeWindow());
    // No outlines are passed as a null pointer, which SetImage accepts.
    dlg.SetImage(image, outlines.empty() ? nullptr : &outlines);
    if (dlg.exec() != QDialog::Accepted) return false;
    *zone = dlg.ChosenZone();
    return true;
  };
  hooks.noise = [](SView*, int* amount, int* channel) {
    CNoise dlg(QApplication::activeWindow());
    if (dlg.exec() != QDialog::Accepted) return false;
    *amount = dlg.GetAmount();
    *channel = dlg.GetChannel();
    return true;
  };
}

}  // namespace

// Makes sure the tools are registered, gives them their dialogs and declares the ids. This comes
// before any command runs, since a tool picked from the menu relies on the hooks.
void DeclareRasterEffectCommands() {
  EnsureEffectToolsRegistered();
  InstallDialogs();
  for (const ToolMode& c : kCommands) Router().Declare(c.id);
}

void InstallRasterEffectCommands(CChildFrame* child) {
  for (const ToolMode& c : kCommands) {
    // The row is captured by value, so the handler does not depend on the loop variable, which is
    // gone by the time the command runs.
    child->OnCommand(c.id, [child, c] {
      SViewWidget* w = child->DrawingView();
      if (!w) return;
      // The outgoing tool is let go before the mode changes.
      SetCurrentTool(&w->View(), nullptr, c.tool, TRUE);
      // Two rows with the same tool differ only here: going from the negative to the tint command
      // keeps the tool id and changes nothing but the mode.
      ModeOf(c.tool) = c.mode;
    });
    child->OnUpdate(c.id, [c](CmdUI& ui) {
      // Only the row marked alwaysEnabled sets the enabled state; for the others this handler
      // leaves that state alone.
      if (c.alwaysEnabled) ui.Enable(true);
      // Tool and mode must both match, otherwise all commands sharing the current tool would be
      // checked together. The paint effect is never shown checked.
      ui.SetCheck(c.id != kPaintEffect && GetCurrentToolId() == c.tool && ModeOf(c.tool) == c.mode);
    });
  }
}

}  // namespace pavrino::app
