// Selection commands of drawing windows: next and previous element, select
// by colour, inverse and similar selections, duplicate, delete, lock and
// unlock, the reference points of the reference bar, and the clean-up of
// duplicate and smaller paths, and the content of template frames.
#pragma once

#include "app/shell/command_router.h"

namespace pavrino::app {

class CChildFrame;

namespace cmd {
inline constexpr CommandId kSelectNext = 33197;
inline constexpr CommandId kSelectPrevious = 33198;
inline constexpr CommandId kSelectByColour = 33182;
inline constexpr CommandId kSelectByColourMenu = 33408;
inline constexpr CommandId kDuplicate = 33307;
inline constexpr CommandId kDeleteSelection = 33328;
inline constexpr CommandId kLock = 33341;
inline constexpr CommandId kUnlock = 33342;
inline constexpr CommandId kAddMarker = 33212;
inline constexpr CommandId kGoToMarker = 33213;
inline constexpr CommandId kRemoveMarker = 33248;
inline constexpr CommandId kInvertSelection = 33407;
inline constexpr CommandId kSelectSimilar = 33409;
inline constexpr CommandId kEraseDuplicatePaths = 33416;
inline constexpr CommandId kEraseSmallerPaths = 33417;
inline constexpr CommandId kAssociate = 33306;
inline constexpr CommandId kDissociate = 33309;
}  // namespace cmd

// Known from start-up (menu entries and bar buttons exist before a drawing).
void DeclareSelectionCommands();
// The handlers of one drawing window.
void InstallSelectionCommands(CChildFrame* child);

}  // namespace pavrino::app
