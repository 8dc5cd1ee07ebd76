// Automatic vectorisation of a picture: the command that makes the
// vectorising tool trace whole pictures and opens its panel, and the two
// menu commands that open it with Bezier fitting or with corner detection.
#pragma once

#include "app/shell/command_router.h"

namespace pavrino::app {

class CChildFrame;

namespace cmd {
inline constexpr CommandId kAutoVectorize = 33126;
inline constexpr CommandId kVectorizeCorners = 33460;
inline constexpr CommandId kVectorizeBezier = 33461;
}  // namespace cmd

// Makes the commands known before any window is open (menus, bars).
void DeclareVectorizationCommands();

// Registers the commands on the window's drawing (nothing for other documents).
void InstallVectorizationCommands(CChildFrame* child);

}  // namespace pavrino::app
