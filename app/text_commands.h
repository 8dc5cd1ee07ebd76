// The text commands of a drawing window: the fast text edition, writing a
// text on a circle, the text-on-path panel and copies of a text. A document
// window takes them as a command target; the Text menu and the text bar of
// the main window offer them.
#pragma once

#include <functional>
#include <vector>

#include "app/command_router.h"

class QWidget;
class SView;

namespace pavrino::app {

class CChildFrame;
class CMainFrame;
class DEcritureEnCercle;

namespace cmd {
inline constexpr CommandId kTextTool = 33077;
inline constexpr CommandId kCopyText = 33079;
inline constexpr CommandId kWriteOnCircle = 33083;
inline constexpr CommandId kFastText = 33200;
inline constexpr CommandId kWriteOnCircleMenu = 33201;
inline constexpr CommandId kWriteOnPath = 33210;
}  // namespace cmd

// "You need to select text and circle."
inline constexpr unsigned int kStrSelectTextAndCircle = 2502;

// The text commands a drawing window takes (declared at start-up, so that
// their menu entries and buttons exist before a drawing is open).
const std::vector<CommandId>& TextCommands();

// The fast text edition: edits the first selected text, or makes new text
// at the top of the page when none is selected.
void OnFastText(SView& view, QWidget* parent);
// Puts the selected text on the selected circle in the placement the user
// picks; with an ellipse or a path instead of a circle, opens the
// text-on-path panel; otherwise says what to select.
void OnWriteTextOnCircle(SView& view, CMainFrame* frame);
// Copies of the selected elements, one below the other, as many and as far
// apart (inches) as the user says.
void OnCopyText(SView& view, QWidget* parent);

// The text-on-path panel of the main window (opened once, kept until it
// asks to close).
DEcritureEnCercle* OpenTextOnPathPanel(CMainFrame* frame);
DEcritureEnCercle* TextOnPathPanel(CMainFrame* frame);

// What the panel drives: fitting the selected text to the selected path
// with the panel's values, separating it again, and filling the panel from
// a selected text fitted to a path. Set by the compound-path code; while a
// receiver is missing the panel says that a path and a text must be
// selected (fit) or does nothing (separate, fill).
struct TextOnPathReceivers {
  std::function<bool(SView& view, const DEcritureEnCercle& panel)> fit;
  std::function<void(SView& view)> separate;
  std::function<bool(SView& view, DEcritureEnCercle& panel)> fill;
};
TextOnPathReceivers& TextOnPathHandlers();

// "%1 caractères remplacés": characters of a pasted text that Windows-1252
// does not hold.
inline constexpr unsigned int kStrCharactersReplaced = 25080;

// Whether the system clipboard offers plain text.
bool ClipboardHasText();
// The plain text of the clipboard pasted: into the text the text tool is
// typing (at its caret, or over its highlight), otherwise as a new text at
// the origin of the page in the current text settings (one undo step). The
// status bar (of the given frame, or the program's) says how many characters
// were replaced. False when the
// clipboard holds no text, or only blanks.
bool PasteClipboardText(SView& view, CMainFrame* frame);

// Registers the commands and their update handlers on a drawing window.
void InstallTextCommands(CChildFrame* child);

// The text element in the program: its class registered for reading, the
// start-up font, and the questions about missing vector fonts asked once a
// paint is over.
void InstallTextServices();

}  // namespace pavrino::app
