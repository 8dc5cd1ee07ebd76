// The drawing commands of the offset engine: weld of the selection,
// contours, the path operations window, and the resolution and quality of
// the double-line and cut preparation commands.
#pragma once

#include <QPoint>

namespace pavrino::app {

class CChildFrame;

// Installs the offset engine and declares the commands of drawing windows
// it serves, so that their menu entries exist before a drawing is open.
void DeclareOffsetCommands();
// The commands of one drawing window.
void InstallOffsetCommands(CChildFrame* child);
// Forwarded by the drawing view: a left-button release (client pixels) and
// the focus.
void OffsetViewReleased(CChildFrame& child, QPoint point);
void OffsetViewFocused(CChildFrame& child);

}  // namespace pavrino::app
