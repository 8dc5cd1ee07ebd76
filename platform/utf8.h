// Telling UTF-8 text from the program's Windows-1252 text.
#pragma once

#include <string_view>

// True for text with bytes above ASCII that is well-formed UTF-8 (no
// overlong forms, surrogates or code points past U+10FFFF).
bool IsUtf8BeyondAscii(std::string_view s);
