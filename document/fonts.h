// Fonts carried inside a document file: the program's vector fonts (a font
// file and its index file each) and TrueType fonts as whole font files.
//
// Reading never lets a name from the file choose a path: names are reduced to
// a plain file name inside the vector-font folder, and TrueType fonts are made
// available to this program only (an application font), never installed for
// the whole system.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cstring.h"
#include "platform/types.h"

class CArchive;

// One font that a character of a text uses.
struct FontUse {
  CString name;        // vector fonts: the .vlm path or name; TrueType: the face name
  bool trueType = false;
  LOGFONTA logFont{};  // TrueType only
};

// What the document needs of the system's font machinery.
class IFontSystem {
 public:
  virtual ~IFontSystem() = default;
  // False when the font's licence forbids embedding it in a document.
  virtual bool MayEmbed(const LOGFONTA& font) = 0;
  // The complete font file of the font; false when the system cannot give it.
  virtual bool GetFontData(const LOGFONTA& font, std::vector<std::uint8_t>& data) = 0;
  // True when a font whose full name equals the name (case ignored) is available.
  virtual bool IsInstalled(const CString& fullName) = 0;
  // Makes a font file available to this program; false on failure.
  virtual bool AddApplicationFont(const std::filesystem::path& file) = 0;
  // Called once the fonts of a document have been read.
  virtual void RefreshFontList() {}
};

// The fontconfig-backed font system of the program.
IFontSystem& DefaultFontSystem();

class CDocFonts {
 public:
  // The folder of the vector fonts and of the fonts taken from documents.
  static std::filesystem::path VectorFontFolder();
  // An empty path goes back to the user's data folder.
  static void SetVectorFontFolder(const std::filesystem::path& folder);
  static IFontSystem& FontSystem();
  static void SetFontSystem(IFontSystem* system);  // null: the default

  // A vector font named in program text: a path as it stands, a plain file
  // name in the vector-font folder.
  static std::filesystem::path VectorFontFile(const CString& name);
  // The program text naming a vector font file: its path when Windows-1252
  // holds every letter of it, else its file name alone, found again in the
  // vector-font folder (a folder named "Шрифты" has letters no Windows-1252
  // byte holds).
  static CString VectorFontName(const std::filesystem::path& file);

  // The part of a name after its last folder separator ('\\' or '/').
  static CString FileNamePart(const CString& name);
  // A stored font file name reduced to a safe plain name, or empty when the
  // name cannot name a file inside the font folder.
  static CString SafeFontFileName(const CString& stored);
  // Helve.vlm -> Helveind.vlm
  static CString IndexFileName(const CString& fontFile);

  // The display name of a vector font in the font list file (section "FILE"),
  // the file name when the list has none.
  static CString DisplayName(const CString& fileName);
  static void SetDisplayName(const CString& fileName, const CString& displayName);

  static void SaveVectorFonts(const std::vector<FontUse>& uses, CArchive& ar);
  static void SaveTrueTypeFonts(const std::vector<FontUse>& uses, CArchive& ar);
  static void LoadVectorFonts(CArchive& ar);
  static void LoadTrueTypeFonts(CArchive& ar);
};
