// Stencil bridges: a band of a set width along a short line drawn across
// outlines, so that the islands of a stencil (the middle of an O) stay held
// to the sheet, or so that two outlines become one.
#pragma once

#include "document/doc.h"

class CDC;

// The one message of the operation, with its two trailing blanks.
inline constexpr const char* kBridgeTwoPathsMessage = "The line must cross only two different paths  ";

// The bridge along the line from (x1, y1) to (x2, y2), document units:
//  - texts, ellipses and circles near the line become paths first (they stay
//    converted whatever follows);
//  - the paths whose outline the line crosses exactly once are the
//    candidates; the first and the last in drawing order are used;
//  - one candidate: the band is welded to it;
//  - two, one inside the other: the outer one minus (the inner welded with
//    the band), so the ring between them opens along the line; with `join`
//    the two contours are joined into one along the line instead;
//  - two apart: both welded with the band into one path.
// The band is "Settings" "Bridge" units wide (default 100). Everything the
// operation changes is one undo step (label 2556). With no candidate, or no
// weld, the message is shown.
void MakeStencilBridge(SDoc& doc, DocView* view, CDC* dc, int x1, int y1, int x2, int y2, int join);

// Makes SDoc::MakeBridge do the above.
void InstallStencilBridge();
