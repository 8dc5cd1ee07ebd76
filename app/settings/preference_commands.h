// The Configuration menu's entries that open the preference sheet (on the
// page that concerns them) and apply what it returns to the drawing: its
// page size, colour and format, the unit of its rulers, the grid, the undo
// levels and the snap settings.
#pragma once

#include <functional>

#include "app/shell/command_router.h"

namespace pavrino::app {

class CChildFrame;

namespace cmd {
inline constexpr CommandId kPreferences = 33226;
inline constexpr CommandId kConfigSnap = 33007;
inline constexpr CommandId kConfigGrid = 33009;
inline constexpr CommandId kConfigPage = 33010;
inline constexpr CommandId kConfigUnit = 33011;
}  // namespace cmd

// The default printer's paper: its size in dots and its resolution.
struct PrinterPaper {
  int physicalWidth = 0, physicalHeight = 0, logPixelsX = 0;
};
// Asks the default printer for its paper; false without one. Tests put
// their own printer here.
std::function<bool(PrinterPaper&)>& DefaultPrinterPaperQuery();

void DeclarePreferenceCommands();
void InstallPreferenceCommands(CChildFrame* child);

// Brings every open drawing window up to the settings of this run: grid,
// snap, units, precision, undo levels, smoothing; rulers and views redrawn.
void ApplySettingsToWindows();

}  // namespace pavrino::app
