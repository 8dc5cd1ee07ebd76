// The logo library commands of a drawing window: File > "Logo Velmora"
// (Ctrl+L) and the logo search, which open the logo window on the view and
// insert the logo chosen; and the logo choice of a template frame.
#pragma once

class ElemView;
class SElem;

namespace pavrino::app {

class CChildFrame;

inline constexpr unsigned kCmdImportLogo = 33028;
inline constexpr unsigned kCmdLogoSearch = 33364;
inline constexpr unsigned kCmdSelectionTool = 33089;

// Sets the program's logo folder (its "PIC" folder) at start-up.
void InitLogoCommands();
void DeclareLogoCommands();
void InstallLogoCommands(CChildFrame* child);

// The logo window opened for a template frame: a clone of the logo chosen
// (owned by the caller), or null when none was chosen.
SElem* ChooseLogoFromLibrary(ElemView* view);

}  // namespace pavrino::app
