// Helpers shared by the logo window's editing, group, mode and printing
// commands: text conversions, the group lock rules, the database name of a
// group, the list view rebuild and the presentation lists of a group.
#pragma once

#include <QString>
#include <filesystem>
#include <vector>

#include "platform/cstring.h"

class SDoc;
class EPicture;

namespace pavrino::app {

class CDlgNewLogo;

namespace logo_edit {

inline constexpr int kLockedMessage = 2507;       // "the group of logos is locked"
inline constexpr int kGroupNotCreated = 2522;     // "cannot add a new group"
inline constexpr int kAskEraseLogo = 2523;
inline constexpr int kAskErasePage = 2524;
inline constexpr int kAskPosition = 2525;
inline constexpr int kAskEraseGroup = 2677;
inline constexpr int kZoomText = 2488;            // "Zoom"

QString QOf(const CString& s);
CString COf(const QString& s);

// The folder and file parts of a path written with '/' (or '\\').
CString FileNameOf(const CString& path);
bool StartsWithNoCase(const CString& text, const char* prefix);
bool ContainsText(const CString& text, const CString& part);

// The group's name in the logo database: its path relative to the base
// folder when the path lies under it, else the group file name.
CString DatabaseName(const CDlgNewLogo& w, const std::filesystem::path& path);
// Lock rule 1: a collection group read from the removable medium.
bool LockedOnMedium(const CDlgNewLogo& w, const std::filesystem::path& path);
// Lock rule 2: not a "zodo" group and a kind word other than 0.
bool LockedByKind(const std::filesystem::path& path);
void ShowLocked();

// The logo made of the drawing's selection (a clone of a single selected
// picture, else a new picture of copies of every selected live element);
// null when the selection gives nothing.
EPicture* LogoFromSelection(SDoc* doc);
// Recomputes the bounds and lets every direct shape child lay its gradient
// over its own bounds again.
void FinishLogo(EPicture* logo);

// Gives the window's list view one item per group entry, with its picture,
// the window's current group shown chosen.
void RebuildGroupListView(CDlgNewLogo& w);
// Shows chosen in the list view the group the window works on (its group
// file), without running the list's own choice; nothing when it has none.
void ShowCurrentGroupChosen(CDlgNewLogo& w);

// The window's presentation lists read from the group's media file and
// sized to `logos` entries (defaults for missing ones).
void LoadMediaInto(CDlgNewLogo& w, const std::filesystem::path& groupPath, int logos);
// Writes the window's presentation lists into the group's media file. When
// the file cannot be written the user is told, and the lists are read back
// from what the file still holds, sized to `logos` entries, so that the
// window shows what is stored; false then.
bool SaveMediaOrReadBack(CDlgNewLogo& w, const std::filesystem::path& groupPath, int logos);

// The first period of a show: the first logo's display time, or, when its
// sound plays longer, the sound's length in whole milliseconds plus 100.
int FirstShowPeriod(int displayTime, double soundSeconds);

}  // namespace logo_edit
}  // namespace pavrino::app
