// Where the program finds its files.
#pragma once

#include <filesystem>

// Read-only data shipped with the program (string tables, fonts, palettes…):
// $PAVRINO_DATA_DIR when set, else the folder the program was built with.
std::filesystem::path ProgramDataDir();
// The user's own data folder: $XDG_DATA_HOME/pavrino (fallback
// ~/.local/share/pavrino). SetUserDataDir overrides it (tests); an empty path
// restores the default.
std::filesystem::path UserDataDir();
void SetUserDataDir(const std::filesystem::path& dir);
// The user's configuration folder: $XDG_CONFIG_HOME/pavrino (fallback
// ~/.config/pavrino).
std::filesystem::path UserConfigDir();
// Where the program keeps what it can make again (drawn pictures…):
// $XDG_CACHE_HOME/pavrino (fallback ~/.cache/pavrino).
std::filesystem::path UserCacheDir();
