#pragma once
// The media file of a logo group (same name as the group file, extension
// ".msc"): per logo a display time, a sound and a background, plus the
// group's own sound. Stored through the archive, version 3.

#include <filesystem>
#include <vector>

#include "platform/cstring.h"

namespace logos {

struct Def_BackGround {
  int v[15];
  static Def_BackGround Default();
  bool operator==(const Def_BackGround& o) const;
};

struct GroupMedia {
  std::vector<int> displayTimes;  // milliseconds
  std::vector<CString> sounds;
  std::vector<Def_BackGround> backgrounds;
  CString groupSound;
  int oneSoundForGroup = 0;
};

constexpr int kDefaultDisplayTime = 4000;
constexpr int kGroupMediaVersion = 3;

// The group path with its extension replaced by ".msc" (or the file of that
// name in other letter cases, when one exists).
std::filesystem::path MediaPathFor(const std::filesystem::path& groupPath);
// Reads the media of a group; the lists always come back with logoCount
// entries (missing ones get 4000 ms, no sound and the default background).
// False when the file is missing or damaged (the lists hold the defaults then).
bool LoadGroupMedia(const std::filesystem::path& groupPath, int logoCount, GroupMedia* out);
// Writes the media file through a temporary file; false on failure (the old
// file is kept).
bool SaveGroupMedia(const std::filesystem::path& groupPath, const GroupMedia& media);

}  // namespace logos
