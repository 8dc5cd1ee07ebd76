// Bitmap > Distortion > Perspective and Bitmap > Color > Séparation de
// couleur: the dialogs run on the selected images.
#pragma once

namespace pavrino::app {

class CChildFrame;

void DeclareBitmapWarpCommands();
void InstallBitmapWarpCommands(CChildFrame* child);

}  // namespace pavrino::app
