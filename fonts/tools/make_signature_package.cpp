// Makes the signature package of font identification from the installed
// TrueType faces (or from the faces named on the command line): one
// signature per face, named with the face's full name, gathered in one
// package.
//
//   make_signature_package <package.fff> [face.ttf ...]
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "fonts/outline_matching.h"
#include "fonts/signature_package.h"

namespace fs = std::filesystem;

namespace {

// One face to sign. A font file can be a collection of several faces, so the path alone is not
// enough and index picks the face in it.
struct Face {
  std::string file;
  int index = 0;
};

// Faces whose outlines are TrueType (quadratic) ones: they have a glyf table.
bool HasQuadraticOutlines(FT_Library library, const Face& f, std::string* fullName) {
  FT_Face face = nullptr;
  if (FT_New_Face(library, f.file.c_str(), f.index, &face)) return false;
  FT_ULong length = 0;
  // With a null buffer FreeType only reports the table's length, so the glyf table is detected
  // without being loaded. A face with CFF outlines has no such table; the call then returns an
  // error and the face is turned down.
  const bool quadratic = FT_IS_SCALABLE(face) && FT_Load_Sfnt_Table(face, TTAG_glyf, 0, nullptr, &length) == 0 &&
                         length > 0;
  // Fills the name only when the caller has none, so a full name from fontconfig wins. Family
  // "DejaVu Sans" with style "Bold" gives "DejaVu Sans Bold"; the styles Regular and Book leave
  // the family name alone.
  if (fullName && fullName->empty() && face->family_name) {
    *fullName = face->family_name;
    if (face->style_name && std::string(face->style_name) != "Regular" && std::string(face->style_name) != "Book")
      *fullName += std::string(" ") + face->style_name;
  }
  FT_Done_Face(face);
  return quadratic;
}

// Lists the scalable faces fontconfig knows and keeps the quadratic ones that have a name. The
// map's key makes names unique and puts them in sorted order, which main follows when it writes
// the signatures.
std::map<std::string, Face> InstalledFaces(FT_Library library) {
  std::map<std::string, Face> faces;
  FcInit();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FULLNAME, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  for (int i = 0; set && i < set->nfont; ++i) {
    FcChar8* file = nullptr;
    FcChar8* full = nullptr;
    int index = 0;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
    FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
    std::string name;
    if (FcPatternGetString(set->fonts[i], FC_FULLNAME, 0, &full) == FcResultMatch) name = reinterpret_cast<char*>(full);
    // The strings still belong to the font set; Face copies the path here, before the set is
    // destroyed below.
    Face f{reinterpret_cast<char*>(file), index};
    if (!HasQuadraticOutlines(library, f, &name) || name.empty()) continue;
    faces.emplace(name, f);  // the first face of a name stays
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return faces;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s package.fff [face.ttf ...]\n", argv[0]);
    return 2;
  }
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library)) return 1;
  std::map<std::string, Face> faces;
  if (argc > 2) {
    for (int i = 2; i < argc; ++i) {
      std::string name;
      Face f{argv[i], 0};
      // Faces given on the command line are read at index 0 and named from family and style, since
      // name starts empty. When two files yield the same name, emplace keeps the earlier one.
      if (HasQuadraticOutlines(library, f, &name)) faces.emplace(name, f);
    }
  } else {
    faces = InstalledFaces(library);
  }
  // From here on only paths, indices and names are needed, so the library can be closed before
  // signing starts.
  FT_Done_FreeType(library);
  if (faces.empty()) {
    std::fprintf(stderr, "no TrueType face to sign\n");
    return 1;
  }
  const fs::path package = argv[1];
  std::error_code ec;
  // The signatures go to a folder beside the package, emptied first so that no file of an earlier
  // run remains in it.
  const fs::path work = package.parent_path() / (package.filename().string() + ".signatures");
  fs::remove_all(work, ec);
  fs::create_directories(work, ec);
  std::vector<fs::path> signatures;
  int n = 0;
  for (const auto& [name, face] : faces) {
    fonts::MatchingPolygone matcher;
    // Files are numbered 0.OPT, 1.OPT and so on, so a face name with characters unfit for a file
    // name does no harm.
    const fs::path out = work / (std::to_string(n++) + ".OPT");
    if (!matcher.WriteTrueTypeSignatureFile(face.file, face.index, CString::FromUtf8(name), out)) {
      std::fprintf(stderr, "cannot write the signature of %s\n", name.c_str());
      return 1;
    }
    signatures.push_back(out);
  }
  // The package is built under a temporary name in the same folder. Until the rename, a package
  // already there stays as it was, even when the count check below ends the program.
  const fs::path temp = package.string() + ".part";
  fs::remove(temp, ec);
  {
    // The inner block destroys this object before the file it opened is renamed.
    fonts::CListeFontFile file;
    file.Open(temp);
    file.AddSignatures(signatures);
    if (file.GetCount() != static_cast<int>(signatures.size())) {
      std::fprintf(stderr, "the package holds %d of %zu signatures\n", file.GetCount(), signatures.size());
      return 1;
    }
  }
  fs::rename(temp, package, ec);
  fs::remove_all(work, ec);
  if (ec) return 1;
  std::printf("%zu faces signed\n", signatures.size());
  return 0;
}
