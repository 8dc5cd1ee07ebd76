#pragma once
// Shared state of the logo library: the current logo folder, the folder of a
// collection found on a removable medium, the display switch of the logo
// window, the folder labels kept in NomLogo.ini, and the small pointing rules
// shared by the window and the pickers (four logos a page).

#include <filesystem>

#include "platform/cstring.h"

namespace logos {

// Sets the program's logo folder ("PIC"); the current logo folder starts
// there. Called once at start-up (and by tests).
void InitLogoLibrary(std::filesystem::path pictures);

// The folder the logo window lists; changed by the window while it runs.
// Folders are held as file-system paths from where they are found to where
// their files are opened: their names may use letters no Windows-1252
// character holds ("Logos Łódź", "Логотипы").
std::filesystem::path& CurrentLogoFolder();
// Folder of the Guildmark collection found on a removable medium at start-up;
// empty when none.
std::filesystem::path& GuildmarkMediumFolder();
// The shared display switch toggled by the window's button 4249.
int& LogoDisplaySwitch();
// The program's "PIC" folder, without a trailing '/'.
std::filesystem::path LogoLibraryFolder();

constexpr int LOGOS_PER_PAGE = 4;

// Place of a point in a frame cut in four at the integer midpoints:
// 1 upper left, 2 upper right, 3 lower left, 4 lower right.
int HitQuadrant(int x, int y, int left, int top, int right, int bottom);
// 'A'..'D' give 1..4, every other key -1.
int KeyToLogoPosition(int key);

// The readable label of a group file, kept in the folder's NomLogo.ini
// (section "Description", key = the file name); at most maxChars characters
// (maxChars <= 0: whole); empty when none.
CString ReadGroupLabel(const std::filesystem::path& folder, const CString& file, int maxChars);
// Writes the label (null removes the key); the ini file is replaced
// atomically. False when the file could not be written.
bool WriteGroupLabel(const std::filesystem::path& folder, const CString& file, const char* labelOrNull);

}  // namespace logos
