// The spell checker's entry point for the program.
#pragma once

#include "platform/cstring.h"

// Runs the modal correction dialog over a copy of `*text` with the
// dictionary of the program's language and the user's word list kept in
// `folder` (empty: the user's data folder). When the dialog ends with a non-zero result (the user finished
// with OK) the corrected text is written back into `*text`. Returns the
// dialog's result, or kOrthographeNoDictionary when the dictionary is
// missing or damaged (the user is told, the text is left as it was).
inline constexpr int kOrthographeNoDictionary = -1;
int Orthographe(CString folder, CString* text);
