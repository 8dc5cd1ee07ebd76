// Typed, composed and pasted text as the text element stores it: one
// Windows-1252 byte per character.
#pragma once

#include <QString>
#include <string>

// NFC first; a character Windows-1252 holds becomes its byte; otherwise the
// base letter of its compatibility decomposition when 1252 holds that;
// otherwise one '?' per code point. CR LF, LF and CR each become one line
// break (13). *replaced counts the characters that were not kept as typed.
std::string ToWindows1252(const QString& text, int* replaced = nullptr);

// The byte of one code point in Windows-1252, or -1.
int Windows1252Byte(char32_t code);
