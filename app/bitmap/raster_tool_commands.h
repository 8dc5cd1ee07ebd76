// The Bitmap-menu commands that pick a picture tool: the turns (90, 180 and
// 270 degrees, any angle), the two mirrors, the slant and the black and
// white points, with their enabled states and check marks; and the windows
// the picture tools open (angle prompt, progress with Cancel, wait cursor,
// status-bar prompt).
#pragma once

#include <vector>

#include "app/shell/command_router.h"

namespace pavrino::app {

class CChildFrame;

namespace cmd {
inline constexpr CommandId kRotateImage90 = 33134;
inline constexpr CommandId kRotateImage180 = 33135;
inline constexpr CommandId kRotateImage270 = 33136;
inline constexpr CommandId kRotateImageAngle = 33137;
inline constexpr CommandId kMirrorImageTopBottom = 33121;
inline constexpr CommandId kMirrorImageLeftRight = 33122;
inline constexpr CommandId kSlantImage = 33123;
inline constexpr CommandId kImageBlackWhite = 33233;
}  // namespace cmd

// The commands, in menu order.
const std::vector<CommandId>& RasterToolCommands();

// Declares the commands and connects the picture tools to the program's windows.
void DeclareRasterToolCommands();
// Registers the commands on the window's drawing.
void InstallRasterToolCommands(CChildFrame* child);

}  // namespace pavrino::app
