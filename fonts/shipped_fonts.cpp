#include "fonts/shipped_fonts.h"

#include <fstream>
#include <string>

#include "fonts/font_maker.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/profile.h"

namespace fs = std::filesystem;

namespace fonts {

namespace {

constexpr char kStandardFont[] = "Helve.vlm";
constexpr char kStandardIndex[] = "Helveind.vlm";
constexpr char kFontList[] = "WinFile.NAM";

// Copies the file into the folder under the name, whole before it takes the
// name; an existing file keeps its place.
bool CopyWhole(const fs::path& from, const fs::path& folder, const std::string& name) {
  std::error_code ec;
  const fs::path to = folder / name;
  if (fs::exists(to, ec)) return false;
  std::ifstream in(from, std::ios::binary);
  if (!in) return false;
  try {
    AtomicFileWriter writer(to);
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
      writer.File().Write(buffer, static_cast<UINT>(in.gcount()));
    if (in.bad()) return false;
    // A name taken meanwhile is not replaced.
    if (fs::exists(to, ec)) return false;
    writer.Commit();
  } catch (const CException&) {
    return false;
  }
  return true;
}

}  // namespace

fs::path ShippedFontFolder() {
  std::error_code ec;
  const fs::path data = ProgramDataDir() / "VLM";
  if (fs::is_directory(data, ec)) return data;
  for (const fs::path& folder : TemplateFolders())
    if (fs::is_directory(folder, ec)) return folder;
  return data;
}

std::optional<fs::path> InstallStandardFont(const fs::path& fontFolder) {
  std::error_code ec;
  if (fontFolder.empty()) return std::nullopt;
  const fs::path shipped = ShippedFontFolder();
  std::optional<fs::path> font = FindFileAnyCase(fontFolder, kStandardFont);
  std::optional<fs::path> index = FindFileAnyCase(fontFolder, kStandardIndex);
  if (font && index) return font;
  const auto shippedFont = FindFileAnyCase(shipped, kStandardFont);
  const auto shippedIndex = FindFileAnyCase(shipped, kStandardIndex);
  if (!shippedFont || !shippedIndex || fs::equivalent(shipped, fontFolder, ec)) return std::nullopt;
  fs::create_directories(fontFolder, ec);
  // The index first: a font is never left in the folder without it.
  bool indexCopied = false;
  if (!index) {
    if (!CopyWhole(*shippedIndex, fontFolder, kStandardIndex)) return std::nullopt;
    indexCopied = true;
    index = fontFolder / kStandardIndex;
  }
  if (!font) {
    if (!CopyWhole(*shippedFont, fontFolder, kStandardFont)) {
      if (indexCopied) fs::remove(*index, ec);
      return std::nullopt;
    }
    font = fontFolder / kStandardFont;
  }
  // The name the font lists under, as the program's own list gives it.
  const std::string key = font->filename().string();
  const fs::path list = fontFolder / kFontList;
  if (GetPrivateProfileString("FILE", key.c_str(), "", list).IsEmpty()) {
    CString name("Helve");
    if (const auto shippedList = FindFileAnyCase(shipped, kFontList)) {
      const CString given = GetPrivateProfileString("FILE", kStandardFont, "", *shippedList);
      if (!given.IsEmpty()) name = given;
    }
    WritePrivateProfileString("FILE", key.c_str(), name.GetString(), list);
  }
  return font;
}

}  // namespace fonts
