// The text commands of a drawing window: the fast text edition, writing a
// text on a circle, the text-on-path panel and copies of a text. A document
// window takes them as a command target; the Text menu and the text bar of
// the main window offer them.
#pragma once

#include <functional>
#include <vector>

#include "app/shell/command_router.h"
#include "tools/effects/tool_tex.h"

class QWidget;
class QString;
class QTextCharFormat;
class SView;
class SDoc;
class CDC;
class ETextLine;
class SElem;

namespace pavrino::app {

class CChildFrame;
class CMainFrame;
class DEcritureEnCercle;

namespace cmd {
inline constexpr CommandId kTextTool = 33077;
inline constexpr CommandId kMoveText = 33078;
inline constexpr CommandId kCopyText = 33079;
inline constexpr CommandId kMirrorText = 33080;
inline constexpr CommandId kResetTextTransformations = 33081;
inline constexpr CommandId kWriteOnCircle = 33083;
inline constexpr CommandId kFastText = 33200;
inline constexpr CommandId kWriteOnCircleMenu = 33201;
inline constexpr CommandId kWriteOnPath = 33210;
inline constexpr CommandId kTextContour = 33202;
inline constexpr CommandId kItalic = 33302;
inline constexpr CommandId kUnderline = 33303;
inline constexpr CommandId kSubscript = 33290;
inline constexpr CommandId kSuperscript = 33184;
inline constexpr CommandId kTextToPaths = 2898;
inline constexpr CommandId kTextOutlinePaths = 33351;
inline constexpr CommandId kSpellCheck = 33362;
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
// The texts a text command works on: the one the text tool is typing, or
// the selected texts under the selection tool.
// Texts laid along a path are left out: their letters follow the path.
std::vector<ETextLine*> TargetTexts(SView& view);
// A text a command changes, wherever it lives. `found` is the text as the
// drawing shows it (the caret and the edit flag are its); `text` is the one
// the command changes: the text itself, or the text a compound path carries,
// whose letters are then laid along the path again (`LayAgain`). `owner` is
// the element of the drawing the step records and the repaint covers.
struct TextTarget {
  ETextLine* found = nullptr;
  ETextLine* text = nullptr;
  SElem* owner = nullptr;
};
// The target texts as `TargetTexts` finds them, the texts laid along a path
// included (the one being typed, or those whose letters are selected).
std::vector<TextTarget> TargetTextsAlongPaths(SView& view);
// After `target.text` changed: along a path the letters are laid again from
// it; then the bounds of the owner are brought up to date.
void LayAgain(SView& view, const TextTarget& target);
// Moves the target texts to the position or by the offset the user gives
// ("Déplacer le texte"): one undo step, the drawing modified.
void MoveTexts(SView& view, QWidget* parent);
// Mirrors each target text about its own box, or lays its characters out
// again from the first (every transformation undone): one undo step for all.
// Returns how many texts changed.
int MirrorTexts(SView& view);
int ResetTextTransformations(SView& view);
// Underline or italic on every character of each selected text: one undo
// step per text (labelled with the command's string). Returns how many.
int UnderlineSelectedTexts(SView& view, bool on);
int ItalicizeSelectedTexts(SView& view, bool on);
// The italic (33302) and underline (33303) buttons: with the text tool, the
// highlighted characters or what is typed next; with the selection tool,
// the selected texts; nothing with another tool.
void OnTextStyle(SView& view, bool italic);
// Subscript (mode 2) or superscript (mode 1) for the text being typed: the
// highlighted letters, or the caret's character and what is typed from
// there. A change of letters is one undo step.
void OnScriptMode(SView& view, int mode);
// Checks the spelling of each selected text (those laid along a path too),
// one correction dialog per text in the drawing's order, bottom first; the
// texts the user corrected take their new characters (laid along their path
// again) in one undo step, and the drawing is marked modified. Without a
// dictionary (missing or damaged: the user is told once) no text is
// checked. Returns how many texts changed.
int SpellCheckSelection(SView& view);
// Copies of the selected elements, one below the other, as many and as far
// apart (inches) as the user says.
void OnCopyText(SView& view, QWidget* parent);

// Replaces every selected text by the outline paths of its characters,
// selected, in the text's place among the elements (or, with outline, keeps
// the texts and adds the contour paths their characters keep, selected at
// the bottom of the drawing); one undo step per text. Returns the number of
// texts converted.
int ConvertTextToPaths(SView& view, bool outline);
// One text's paths, selected, in the current undo step: its letters in the
// text's place (each outline before its counters), or with outline the
// contour paths its characters keep (which they give up) at the bottom of
// the drawing.
void AddTextOutlinePaths(SDoc& doc, SView& view, ETextLine* text, CDC* dc, bool outline);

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

// The style of a character of rich text: its font record (height in twips,
// weight 700 or 400, slant, underline, strike-out, face), its colour (the
// palette's text colour when it has none) and its height in inches; the
// font name is left to the caller.
StyledChar RichCharStyle(const QTextCharFormat& format, double defaultPoints);
// Rich text (HTML) as styled Windows-1252 characters, lines broken by 13
// and long lines broken after a blank. False when the plain paste should do
// it instead: a first line of two characters or fewer, or a first character
// without a face name. *replaced counts characters 1252 does not hold.
bool ReadRichText(const QString& html, std::vector<StyledChar>& out, int* replaced);
// The rich text (text/html) of the clipboard pasted into the text being
// typed, or as a new selected text at the origin (one undo step). False when
// the clipboard offers no rich text the paste takes.
bool PasteClipboardRichText(SView& view, CMainFrame* frame);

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
