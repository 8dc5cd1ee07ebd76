// Bitmap > Région (rectangle, oval, circle, custom, erase) and the picture
// resampling commands (Interpolation > Standard, Moyenne; Réduction).
#pragma once

namespace pavrino::app {

class CChildFrame;

void DeclareRegionCommands();
void InstallRegionCommands(CChildFrame* child);

}  // namespace pavrino::app
