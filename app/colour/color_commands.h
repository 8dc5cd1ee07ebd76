// The colour windows in the program: the palette window (docked on the main
// window, created on command 33047, by the default-bars command 33264, when
// the main window is restored and when a document window opens), the colour
// read-out (33095), the pen and brush panel (33288 and the view's 33177),
// the gradient and erase-by-colour tools, and the services the colour
// windows ask of the program.
#pragma once

#include "app/shell/command_router.h"

class CDlgColorSetting;

namespace pavrino::app {

class CChildFrame;
class CMainFrame;

namespace cmd {
inline constexpr CommandId kColorReadout = 33095;
inline constexpr CommandId kPenBrushToggle = 33177;
inline constexpr CommandId kGradientTool = 33173;
inline constexpr CommandId kEraseByColor = 33175;
inline constexpr CommandId kApplyGradient = 33100;
inline constexpr CommandId kGradientSetup = 33271;
inline constexpr CommandId kColorMenu = 92240;
}  // namespace cmd

// The current pen and brush of this run, from the preferences.
void LoadCurrentColors();
// Writes them back into the preferences (before they are saved).
void StoreCurrentColors();

// Makes the colour commands known before the main window builds its menus
// and bars (the drawing windows' ones are greyed while none is open).
void DeclareColorCommands();

// The colour services and the main window's colour commands.
void InstallColorCommands(CMainFrame* frame);
// Removes what InstallColorCommands put in program-wide hooks.
void UninstallColorCommands();
// The commands a drawing window takes (33177, 33173, 33175, 33100, 33271).
void InstallDocumentColorCommands(CChildFrame* child);
// A document window opened: it takes the profile palette (a new drawing) or
// gives its own (a drawing read from a file) to the palette window.
void ColorWindowOpened(CChildFrame* child, bool fromFile);

// The open palette window, null when there is none.
CDlgColorSetting* OpenPaletteWindow();
// Opens the palette window (docked) unless it is open; shows it.
CDlgColorSetting* ShowPaletteWindow(CMainFrame* frame);
// The display unit changed from `before`: the palette window and the pen and
// brush panel, when open, show their pen width in the new unit.
void ShowPenWidthsInNewUnit(int before);

}  // namespace pavrino::app
