// Finding files by a path whose last part may hold the wildcards * and ?.
#pragma once

#include <filesystem>
#include <vector>

class CString;

// The path of a program string: Windows-1252 to UTF-8, backslashes to slashes.
std::filesystem::path NativePath(const CString& path);
// Files and folders matching the pattern's last part (case-insensitive, * and ?),
// sorted by name; a pattern without wildcards matches its own entry when it exists.
std::vector<std::filesystem::path> MatchFiles(const CString& pattern);
// Case-insensitive wildcard match of one name.
bool WildcardMatchNoCase(const char* pattern, const char* name);
