// The Glazmor pattern collection's commands of a drawing window (the Logo
// database bar): rebuild the pattern database from the group files, merge
// pattern files from another folder, add the selection as a pattern (or
// insert an existing one), and send new patterns to the maker's server.
#pragma once

#include <filesystem>
#include <vector>

#include "app/shell/command_router.h"
#include "platform/cstring.h"

class QWidget;

namespace pavrino::app {

class CChildFrame;

namespace cmd {
inline constexpr CommandId kGlazmorAddLogo = 33390;
inline constexpr CommandId kGlazmorUpdateDatabase = 33393;
inline constexpr CommandId kGlazmorSendLogos = 33394;
inline constexpr CommandId kGlazmorImportMerge = 33397;
}  // namespace cmd

void DeclareGlazmorCommands();
void InstallGlazmorCommands(CChildFrame* child);

// The pattern folder: the program's logo folder + "/Glazmor".
std::filesystem::path GlazmorFolder();

// Rebuilds the pattern database from the group files of the pattern folder,
// with a progress window over parent (Cancel keeps what was read so far).
void ImportGlazmorLogos(QWidget* parent);
// Asks for a pattern file, copies the "GZpic*.pic" files of its folder into
// the pattern folder under new numbers, rebuilds; returns the copies made.
int ImportMergeGlazmorLogos(QWidget* parent);
// Adds the selection as a new pattern of that collection, or inserts the
// existing pattern of the vehicle chosen.
void AddLogoToGlazmorDatabase(CChildFrame* child, const CString& collection);
// Sends the new pattern files to the server of the profile setting
// "Glazmor"/"Server"; a clear message when none is set.
void SendNewGlazmorLogos(QWidget* parent);

}  // namespace pavrino::app
