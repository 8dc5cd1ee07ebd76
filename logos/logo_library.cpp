/*
 * Holds the logo library's shared folders and display switch as function-local statics, built on
 * first use and handed out by reference so that callers change them in place. InitLogoLibrary
 * stores the root folder and starts the current folder from it. Group labels go through an ini
 * file whose path LabelFilePath works out for both reading and writing, so both reach the same
 * file.
 */
#include "logos/logo_library.h"

#include <optional>
#include <string>
#include <system_error>

#include "platform/file.h"
#include "platform/profile.h"

namespace logos {

namespace {

std::filesystem::path& PicturesFolder() {
  static std::filesystem::path folder;
  return folder;
}

constexpr const char* kLabelFile = "NomLogo.ini";
constexpr const char* kLabelSection = "Description";

std::filesystem::path LabelFilePath(const std::filesystem::path& dir) {
  // The file may have been written with another letter case.
  if (auto found = FindPathNoCase(dir / kLabelFile)) return *found;
  return dir / kLabelFile;
}

}  // namespace

void InitLogoLibrary(std::filesystem::path pictures) {
  PicturesFolder() = std::move(pictures);
  // Must follow the assignment above, because LogoLibraryFolder reads the path just stored.
  CurrentLogoFolder() = LogoLibraryFolder();
}

std::filesystem::path& CurrentLogoFolder() {
  static std::filesystem::path folder;
  return folder;
}

std::filesystem::path& GuildmarkMediumFolder() {
  static std::filesystem::path folder;
  return folder;
}

int& LogoDisplaySwitch() {
  static int value = 0;
  return value;
}

std::filesystem::path LogoLibraryFolder() {
  // A lone "/" keeps its slash; "/data/PIC//" becomes "/data/PIC".
  std::string s = PicturesFolder().generic_string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return std::filesystem::path(s);
}

int HitQuadrant(int x, int y, int left, int top, int right, int bottom) {
  // An odd size gives the right and lower halves the extra pixel: 0 to 5 has its middle at 2, and
  // x = 2 counts as right.
  const int midX = left + (right - left) / 2;
  const int midY = top + (bottom - top) / 2;
  const bool rightHalf = x >= midX;
  const bool lowerHalf = y >= midY;
  if (!lowerHalf) return rightHalf ? 2 : 1;
  return rightHalf ? 4 : 3;
}

int KeyToLogoPosition(int key) {
  // 'A' is 65 and gives 1; 'E' gives 5 and 'a' gives 33, both refused.
  const int position = key - 64;
  return position >= 1 && position <= LOGOS_PER_PAGE ? position : -1;
}

CString ReadGroupLabel(const std::filesystem::path& folder, const CString& file, int maxChars) {
  IniFile ini(LabelFilePath(folder));
  if (!ini.Load()) return CString();
  const std::optional<std::string> value = ini.Get(kLabelSection, file.str());
  if (!value) return CString();
  CString label(value->c_str());
  if (maxChars > 0 && label.GetLength() > maxChars) label = label.Left(maxChars);
  return label;
}

bool WriteGroupLabel(const std::filesystem::path& folder, const CString& file, const char* labelOrNull) {
  if (file.IsEmpty()) return false;
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return false;
  IniFile ini(LabelFilePath(folder));
  // Stopping here keeps Save from replacing a file whose contents were not read.
  if (!ini.Load()) return false;
  if (labelOrNull) {
    // A line break would end the value and start a key of its own.
    std::string label(labelOrNull);
    for (char& c : label)
      if (c == '\r' || c == '\n') c = ' ';
    ini.Set(kLabelSection, file.str(), label);
  } else if (!ini.Remove(kLabelSection, file.str())) {
    return true;  // nothing to remove: the file is left as it is
  }
  return ini.Save();
}

}  // namespace logos
