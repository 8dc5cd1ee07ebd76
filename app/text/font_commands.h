// The font commands of a drawing window: the font chooser (Ctrl+F) sets the
// font, height and text of the selected text, or makes a new text, and keeps
// the choice as the font of new text. Start-up lists the installed fonts.
#pragma once

#include <string>
#include <vector>

#include "app/shell/command_router.h"

class QWidget;
class SView;

namespace pavrino::app {

class CChildFrame;

namespace cmd {
inline constexpr CommandId kChooseFont = 33008;
// The font maker's bar.
inline constexpr CommandId kStoreFontCharacter = 33325;
inline constexpr CommandId kLetterToXAndStore = 33320;
inline constexpr CommandId kLetterToXY = 33321;
inline constexpr CommandId kLetterToY = 33323;
inline constexpr CommandId kResetFontKerning = 33324;
inline constexpr CommandId kStoreKerningPair = 33319;
// Text > Split text.
inline constexpr CommandId kSplitIntoCharacters = 33345;
inline constexpr CommandId kSplitIntoWords = 33346;
inline constexpr CommandId kSplitIntoLines = 33347;
// The font identification window.
inline constexpr CommandId kFontIdentification = 33358;
}  // namespace cmd

// "Cette ordinateur ne possède pas de police TrueType ."
inline constexpr unsigned int kStrNoTrueTypeAtAll = 2014;
// "The kerning of the font %1 will be cleared ... Clear it?"
inline constexpr unsigned int kStrClearKerningQuestion = 25081;

const std::vector<CommandId>& FontCommands();
// The tooltip of the font button: the font of the text being typed, else
// of new text — "Police TrueType : <face>", or for a cutting font
// "Police de découpe : <name>" as the font folder's WinFile.NAM lists it.
// Empty for a cutting font the list does not name.
std::string FontButtonTip(SView& view);

// Lists the installed fonts and answers the text's font questions from the
// list (before the text's start-up font is chosen).
void InstallFontServices();
// Says so when no font at all is left for new text.
void CheckStartupFont();
// Empties the lists and gives the text its own font answers back (shutdown,
// and when the program object goes away).
void ReleaseFontServices();

// The font maker: the selected paths become a character of a vector font of
// the font folder, after the font maker's question.
void OnStoreFontCharacter(SView& view, QWidget* parent);

// The font chooser on the view's selection; true when the user accepted.
bool OnChooseFont(SView& view, QWidget* parent);

void InstallFontCommands(CChildFrame* child);

}  // namespace pavrino::app
