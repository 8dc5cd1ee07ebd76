// The Web bar's "pictures for a web page": the selection written as a large
// and a small picture file named after the last export.
#pragma once

#include "app/shell/command_router.h"

namespace pavrino::app {

class CChildFrame;

namespace cmd {
inline constexpr CommandId kWebPictures = 33365;
}  // namespace cmd

void DeclareWebPicturesCommand();
void InstallWebPicturesCommand(CChildFrame* child);

}  // namespace pavrino::app
