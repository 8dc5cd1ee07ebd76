// The photo-cut settings command of the Bitmap menu (Vectorisation >
// Congiguration PhotoCut) and what the centre-line tracing shows while it
// works (its status-bar prompt and the wait cursor).
#pragma once

#include "app/shell/command_router.h"

namespace pavrino::app {

class CChildFrame;

namespace cmd {
inline constexpr CommandId kPhotoCutSettings = 33250;
}  // namespace cmd

// At start-up: declares the command and connects the centre-line tracing
// to the main window's status bar and cursor.
void DeclarePhotoCutCommands();
// On a drawing window: the command opens the settings dialog, whatever the
// current tool, and leaves the tool as it is.
void InstallPhotoCutCommands(CChildFrame* child);

}  // namespace pavrino::app
