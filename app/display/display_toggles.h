// The Display menu's switches of a drawing window: the size and coordinate
// panes of the status bar, the working page, the construction points, the
// grid (with its step asked when it is switched on) and the outline-only
// display; the selection shown filled or hollow (Colour bar).
#pragma once

#include "app/shell/command_router.h"

namespace pavrino::app {

class CChildFrame;

namespace cmd {
inline constexpr CommandId kShowSize = 33049;
inline constexpr CommandId kShowCoordinates = 33051;
inline constexpr CommandId kShowPage = 33052;
inline constexpr CommandId kShowConstruction = 33053;
// The Manipulation bar's button for the same switch.
inline constexpr CommandId kShowConstructionButton = 33340;
inline constexpr CommandId kShowGrid = 33054;
inline constexpr CommandId kShowWireframe = 33057;
inline constexpr CommandId kShowElementOrder = 33215;
inline constexpr CommandId kFillSelection = 33013;
inline constexpr CommandId kUnfillSelection = 33014;
}  // namespace cmd

// Known from start-up (menu entries exist before a drawing is open).
void DeclareDisplayToggles();
// The handlers of one drawing window.
void InstallDisplayToggles(CChildFrame* child);

}  // namespace pavrino::app
