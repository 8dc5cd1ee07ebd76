#include "logos/logo_library.h"

namespace logos {

namespace {
std::filesystem::path& PicturesFolder() {
  static std::filesystem::path folder;
  return folder;
}
}  // namespace

void InitLogoLibrary(std::filesystem::path pictures) {
  PicturesFolder() = std::move(pictures);
  CurrentLogoFolder() = LogoLibraryFolder();
}

CString& CurrentLogoFolder() {
  static CString folder;
  return folder;
}

CString& GuildmarkMediumFolder() {
  static CString folder;
  return folder;
}

int& LogoDisplaySwitch() {
  static int value = 0;
  return value;
}

CString LogoLibraryFolder() { return CString(); }

int HitQuadrant(int, int, int, int, int, int) { return 0; }
int KeyToLogoPosition(int) { return -1; }
CString ReadGroupLabel(const CString&, const CString&, int) { return CString(); }
bool WriteGroupLabel(const CString&, const CString&, const char*) { return false; }

}  // namespace logos
