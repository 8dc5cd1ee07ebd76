// The word effects: Bitmap-menu distortions, 3-D and special effects run on
// the selected image, and the colour count asked before a colour picture is
// traced.
#pragma once

namespace pavrino::app {

class CChildFrame;

void DeclareKitEffectCommands();
void InstallKitEffectCommands(CChildFrame* child);

}  // namespace pavrino::app
