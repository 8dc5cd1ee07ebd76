// String tables. Every file <area>.<lang>.tsv in the program's data folder
// strings/ is loaded; each line is "id<TAB>text" in UTF-8 with the escapes
// backslash-n, backslash-t and a doubled backslash; blank lines and lines
// starting with '#' are skipped. The language ("fr" or "en") comes from
// SetStringLanguage, else $PAVRINO_LANG, else the profile setting
// Settings/Language, else the system locale (LC_ALL, LC_MESSAGES, LANG: a
// locale starting with "fr" gives French, any other English). A text missing
// in the chosen language is taken from the English table.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/cstring.h"
#include "platform/types.h"

// The text of the id in Windows-1252, or an empty string when no table has it.
CString LoadStringId(UINT id);
bool HasStringId(UINT id);
// The text of the id in one language's table only ("fr", "en"), without the
// English fallback; empty when that table lacks it.
CString LoadStringIdIn(UINT id, const char* lang);

// Forces a language ("fr", "en"); an empty name goes back to the setting.
void SetStringLanguage(const CString& lang);
CString GetStringLanguage();
// "fr" for a locale name starting with "fr" (any case: "fr_CA.UTF-8",
// "French"), "en" for every other name, empty or null included.
CString LanguageOfLocale(const char* locale);
// The language of the system locale from the environment, as above.
CString SystemLanguage();
// Reads the tables from another folder (tests); an empty path restores the default.
void SetStringTableFolder(const std::filesystem::path& folder);
// Drops the loaded tables so the next lookup reads the files again.
void ReloadStringTables();

// Parses one table file's text; exposed for tests. Malformed lines are skipped
// and counted in *badLines when given.
struct StringTableEntry {
  UINT id;
  CString text;
};
std::vector<StringTableEntry> ParseStringTable(std::string_view utf8, int* badLines = nullptr);
