// Numbers written for the user outside the windows: the texts a command
// puts on the drawing, the messages of the domain code.
#pragma once

#include "platform/cstring.h"

// A number as the user reads it in the program's language: at most `digits`
// significant figures (every figure of its whole part kept, never an
// exponent), at most `maxDecimals` decimals, no trailing zeros, and the
// language's decimal mark: 12.5 is "12,5" in French and "12.5" in English,
// 3 is "3". The same whatever the C locale says. Empty for no finite number.
CString LanguageNumberText(double value, int digits, int maxDecimals = 15);
