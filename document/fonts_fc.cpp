// The program's font system on fontconfig and FreeType: fonts taken from a
// document are added as application fonts of this process only.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <fstream>
#include <iterator>

#include "document/fonts.h"

namespace {

// MayEmbed and GetFontData first turn the LOGFONTA into a file path through MatchFile, then open
// that file themselves. The fontconfig calls pass a null configuration, which means the current
// one, so a font added by AddApplicationFont can be found by later lookups.
class FontconfigSystem : public IFontSystem {
 public:
  FontconfigSystem() { FcInit(); }

  bool MayEmbed(const LOGFONTA& font) override {
    std::string file;
    if (!MatchFile(font, file)) return false;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return false;
    FT_Face face = nullptr;
    bool ok = false;
    if (FT_New_Face(lib, file.c_str(), 0, &face) == 0) {
      // Only the restricted-licence bit refuses embedding; fonts limited to preview and print, or
      // to editable embedding, pass.
      ok = (FT_Get_FSType_Flags(face) & FT_FSTYPE_RESTRICTED_LICENSE_EMBEDDING) == 0;
      FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return ok;
  }

  bool GetFontData(const LOGFONTA& font, std::vector<std::uint8_t>& data) override {
    std::string file;
    if (!MatchFile(font, file)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An empty file counts as a failure, so true comes with at least one byte.
    return !data.empty();
  }

  bool IsInstalled(const CString& fullName) override {
    FcPattern* pattern = FcPatternCreate();
    // The closing null ends the variable argument list. The pattern stays empty so that it matches
    // all fonts, and the object set limits what is returned to the two names compared below.
    FcObjectSet* objects = FcObjectSetBuild(FC_FULLNAME, FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    bool found = false;
    const std::string wanted = fullName.ToUtf8();
    for (int i = 0; set && i < set->nfont && !found; ++i) {
      for (const char* key : {FC_FULLNAME, FC_FAMILY}) {
        FcChar8* value = nullptr;
        // A font can carry several names, one per language for instance; n walks them until
        // fontconfig reports no further value.
        for (int n = 0; FcPatternGetString(set->fonts[i], key, n, &value) == FcResultMatch; ++n) {
          if (FcStrCmpIgnoreCase(value, reinterpret_cast<const FcChar8*>(wanted.c_str())) == 0) {
            found = true;
            break;
          }
        }
        if (found) break;
      }
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
  }

  bool AddApplicationFont(const std::filesystem::path& file) override {
    return FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.c_str())) == FcTrue;
  }

 private:
  // The file of the installed font whose family is the face name; false when
  // only a substitute would match.
  static bool MatchFile(const LOGFONTA& font, std::string& file) {
    // A face name that fills all 32 bytes has no terminator, so the copy has one byte more,
    // already zero.
    char face[33] = {};
    for (int i = 0; i < 32 && font.lfFaceName[i]; ++i) face[i] = font.lfFaceName[i];
    const std::string family = CString(face).ToUtf8();
    if (family.empty()) return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Weights collapse to two: 400 and 500 ask for regular, 600 and 700 for bold.
    FcPatternAddInteger(pattern, FC_WEIGHT, font.lfWeight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, font.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // FcFontMatch expects both substitutions to have been applied to the pattern first.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    bool ok = false;
    if (match) {
      FcChar8* matchedFamily = nullptr;
      FcChar8* path = nullptr;
      // FcFontMatch gives the nearest font even when the family is absent, so the family is
      // compared again. The strings belong to match and are copied before it is destroyed.
      if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
          FcStrCmpIgnoreCase(matchedFamily, reinterpret_cast<const FcChar8*>(family.c_str())) == 0 &&
          FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        file = reinterpret_cast<const char*>(path);
        ok = true;
      }
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return ok;
  }
};

}  // namespace

IFontSystem& DefaultFontSystem() {
  // Built on the first call, which is also when FcInit runs.
  static FontconfigSystem system;
  return system;
}
