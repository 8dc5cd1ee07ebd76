#pragma once
// Texts of the element information lines.

#include "platform/cstring.h"
#include "platform/strings.h"

class ElemView;

inline CString ElemString(UINT id) { return LoadStringId(id); }

// A length in document units as the information lines show it: converted to
// the display unit, rounded to the displayed decimals, with a trailing blank.
CString FormatDisplayLength(ElemView* view, double docLength);
