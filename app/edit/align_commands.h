// Alignment of the selection from the justification bar, Tools > Manipulate
// and the selection context menu: the selected elements lined up on a side or
// a centre of their bounds or of the page, and the spacing of selected texts
// justified.
#pragma once

#include "app/shell/command_router.h"

namespace pavrino::app {

class CChildFrame;

namespace cmd {
inline constexpr CommandId kAlignLeft = 33086;
inline constexpr CommandId kAlignRight = 33087;
inline constexpr CommandId kAlignCentre = 33088;
inline constexpr CommandId kCentreVertically = 33168;
inline constexpr CommandId kCentreBothWays = 33169;
inline constexpr CommandId kAlignTop = 33185;
inline constexpr CommandId kAlignBottom = 33186;
inline constexpr CommandId kCentreOnPage = 33187;
inline constexpr CommandId kAlignPageLeft = 33292;
inline constexpr CommandId kAlignPageRight = 33293;
inline constexpr CommandId kAlignPageCentre = 33294;
inline constexpr CommandId kJustifySpacing = 33359;
}  // namespace cmd

// The alignment commands, in the order of the justification bar.
const std::vector<CommandId>& AlignCommands();
// Known from start-up (menu entries and bar buttons exist before a drawing).
void DeclareAlignCommands();
// The handlers of one drawing window.
void InstallAlignCommands(CChildFrame* child);

}  // namespace pavrino::app
