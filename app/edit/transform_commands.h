// The move and copy commands of drawing windows: several copies of the
// selection (Edit menu), the selection moved so that its lower-left corner
// or its centre lands on a typed point, the transformation panel and the
// visual transformation tool (rotation, slant, orthogonal rotation).
#pragma once

#include "app/shell/command_router.h"

namespace pavrino::app {

class CChildFrame;

namespace cmd {
inline constexpr CommandId kMultipleCopies = 33041;
inline constexpr CommandId kMoveToPoint = 33042;
inline constexpr CommandId kMoveCentreToPoint = 33043;
inline constexpr CommandId kTransformHeight = 33044;
inline constexpr CommandId kTransformWidth = 33045;
inline constexpr CommandId kTransformPosition = 33103;
inline constexpr CommandId kTransformCondense = 33104;
inline constexpr CommandId kTransformMirror = 33107;
inline constexpr CommandId kRealScale = 33108;
inline constexpr CommandId kVisualRotate = 33105;
inline constexpr CommandId kVisualSkew = 33106;
inline constexpr CommandId kVisualOrthogonal = 33297;
inline constexpr CommandId kPathToCircle = 33171;
inline constexpr CommandId kCircleThreePoints = 33244;
inline constexpr CommandId kRoundCorner = 33181;
}  // namespace cmd

// Known from start-up (menu entries and bar buttons exist before a drawing).
void DeclareTransformCommands();
// The handlers of one drawing window.
void InstallTransformCommands(CChildFrame* child);
// The transformation panel follows the drawing views: a button released in
// one (the selection may have changed) and a view that takes the focus.
void TransformViewReleased(CChildFrame& child);
void TransformViewFocused(CChildFrame& child);
// The display unit changed: the open panel shows the selection's values in
// the new unit.
void TransformDisplayUnitChanged(CChildFrame& child);

}  // namespace pavrino::app
