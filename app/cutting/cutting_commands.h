// The cutting command of drawing windows (F10): opens the cutting panel on
// the drawing. The panel gives the drawing back whenever it closes; the
// commands that save, close or replace drawings close it first.
#pragma once

#include "app/shell/command_router.h"

namespace pavrino::app {

class CChildFrame;
class CMainFrame;

namespace cmd {
inline constexpr CommandId kCutPanel = 33031;
}
inline constexpr unsigned kMsgCuttingPanel = 0x441;

void DeclareCuttingCommands();
void InstallCuttingCommands(CChildFrame* child);
// Closes the cutting panel when one is open: the drawing comes back first.
void CloseCuttingPanel(CMainFrame* frame);
// Start-up: the program is a cutting station when the panel's "Station de
// découpe" was left ticked ("Cut" "Station").
void ReadCuttingStationSetting();
// The start-up's new page was taken: a cutting station opens the cutting
// panel on that first drawing.
void OpenCuttingStation(CMainFrame* frame);

}  // namespace pavrino::app
