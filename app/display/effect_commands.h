// Commands of the view that run an effect on the whole drawing: the fill
// order sort ("Visualisation couleur", colour bar and colour tools' menu).
#pragma once

namespace pavrino::app {

class CChildFrame;

void DeclareEffectCommands();
void InstallEffectCommands(CChildFrame* child);

}  // namespace pavrino::app
