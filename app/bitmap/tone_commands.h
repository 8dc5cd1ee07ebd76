// Bitmap > "Calibration des couleurs": makes the tone-curve tool current.
#pragma once

namespace pavrino::app {

class CChildFrame;

void DeclareToneCommands();
void InstallToneCommands(CChildFrame* child);

}  // namespace pavrino::app
