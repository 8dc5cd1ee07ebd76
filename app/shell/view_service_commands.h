// Small commands of a drawing window without a menu entry of their own:
// closing the editor open over a frame (33005), the performance mode that
// makes printing move the drawing page by page (33012), showing and hiding
// the colour palette window (33176), the desktop's calculator (33178); and
// "Fichier > Classification de plusieurs logos en PIC" (33400), always
// greyed.
#pragma once

#include <QStringList>

#include "app/shell/command_router.h"

namespace pavrino::app {

class CChildFrame;

namespace cmd {
inline constexpr CommandId kCloseInPlaceEditor = 33005;
inline constexpr CommandId kPerformanceMode = 33012;
inline constexpr CommandId kPaletteShowHide = 33176;
inline constexpr CommandId kCalculator = 33178;
inline constexpr CommandId kClassifyLogos = 33400;
}  // namespace cmd

// The calculators tried in turn: the one of "Settings" "Calculator" when it
// is set, else the desktops' usual ones.
QStringList CalculatorPrograms();
// Starts the first calculator that starts, without waiting for it; says so
// when none can be started. True when one started.
bool StartCalculator();

void DeclareViewServiceCommands();
void InstallViewServiceCommands(CChildFrame* child);

}  // namespace pavrino::app
