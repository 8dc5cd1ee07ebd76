// The Bitmap-menu commands that pick the transformation and colour tools
// ("Effets spéciaux > Bruit (Noise)", "Transformation d'image", "Effet
// peinture"; "Color > Négatif", "Ajustement des couleurs"; the colour
// resolution, posterise, tint and intensity modes) and the dialogs those
// tools open on the image clicked.
#pragma once

namespace pavrino::app {

class CChildFrame;

void DeclareRasterEffectCommands();
void InstallRasterEffectCommands(CChildFrame* child);

}  // namespace pavrino::app
