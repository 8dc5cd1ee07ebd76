// "Outils > Distorsion" (Ctrl+K and the tools bar): the envelope edit of the
// selection with its panel.
#pragma once

namespace pavrino::app {

class CChildFrame;

void DeclareDistortionCommands();
void InstallDistortionCommands(CChildFrame* child);

}  // namespace pavrino::app
