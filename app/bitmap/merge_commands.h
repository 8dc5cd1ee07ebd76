// Bitmap > "Joindre la sélection" and Alt+S (the selection drawn into an
// image), Bitmap > "Convertir en image", the Scalora tool and the ruler-scale
// commands, and the
// sound-comment commands of a drawing window.
#pragma once

#include "app/shell/command_router.h"

namespace pavrino::app {

class CChildFrame;

namespace cmd {
inline constexpr CommandId kConvertToImage = 33118;
inline constexpr CommandId kJoinSelectionTool = 33119;
inline constexpr CommandId kJoinSelectionNow = 33235;
inline constexpr CommandId kMagicRulerTool = 33255;
inline constexpr CommandId kRemoveMagicRuler = 33257;
inline constexpr CommandId kDimensionLineMode = 33259;
inline constexpr CommandId kRemoveComments = 33258;
inline constexpr CommandId kAttachComment = 33260;
}  // namespace cmd

void DeclareMergeCommands();
void InstallMergeCommands(CChildFrame* child);

}  // namespace pavrino::app
