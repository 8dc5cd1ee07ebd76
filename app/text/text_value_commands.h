// The text commands that ask for values: rotation of the texts about a
// centre, their spacing and their measures ("Spécification"). Each is one undo step and
// marks the drawing modified.
#pragma once

#include <vector>

#include "app/shell/command_router.h"

class QWidget;
class SView;

namespace pavrino::app {

class CChildFrame;

namespace cmd {
inline constexpr CommandId kRotateText = 33082;
inline constexpr CommandId kTextSpecification = 33084;
inline constexpr CommandId kTextSpacing = 33085;
}  // namespace cmd

const std::vector<CommandId>& TextValueCommands();

// Turns the target texts by the angle the user gives ("Rotation") about
// one centre (proposed: the first text's pivot, the centre of its box
// while it was never turned). Returns the number of texts turned.
int RotateTexts(SView& view, QWidget* parent);

// Opens "Espacement du texte" for each target text in turn and sets the
// spacing of its characters, words and lines (one undo step for the
// command) and the tab width. Cancel ends the command; the texts done keep
// their spacing. Returns the number of texts changed.
int SetTextSpacing(SView& view, QWidget* parent);

// Opens "Spécification sur le texte" with the values of the (last) target
// text and applies each value the user changed to every target text: one
// undo step. Returns the number of texts changed.
int SetTextSpecification(SView& view, QWidget* parent);

void InstallTextValueCommands(CChildFrame* child);

}  // namespace pavrino::app
