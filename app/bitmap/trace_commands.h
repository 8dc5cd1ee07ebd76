// The tracing commands of a drawing window: Contour Cut (the panel of the
// magic contour with the vectorising tool), and the photo-cut and centre-
// line modes of the vectorising tool.
#pragma once

#include "app/shell/command_router.h"

namespace pavrino::app {

class CChildFrame;
class MagicContour;

namespace cmd {
inline constexpr CommandId kPhotoCut = 33249;
inline constexpr CommandId kCentreLine = 33254;
}  // namespace cmd

// Makes the commands known before any window is open (menus, bars).
void DeclareTraceCommands();

// Registers the commands on the window's drawing (nothing for other documents).
void InstallTraceCommands(CChildFrame* child);

// The Contour Cut panel, null until the first Contour Cut.
MagicContour* ContourCutPanelWindow();

}  // namespace pavrino::app
