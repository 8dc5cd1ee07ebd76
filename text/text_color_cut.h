// The lettering of one colour for colour-by-colour cutting: the outline
// paths of the characters cut in that colour and the contour paths the
// characters keep, each traced once.
#pragma once

#include "elements/elem.h"
#include "platform/types.h"

class CDC;
class ETextLine;

// Appends to out, in document units, a path for every glyph outline of the
// text's drawable characters whose cut colour (the pen's, or the fill's
// when the character has no pen) is the colour, then every contour path a
// character keeps whose own cut colour is the colour; with allColours every
// one of them. The paths have a solid pen in their cut colour, no undo step
// number, and are not selected. The text itself is left as it was.
// Returns how many paths were appended.
int CollectTextPathsOfColor(ETextLine& text, CDC* dc, SElemList& out, COLORREF colour, bool allColours);
