/*
 * Turns the fonts fontconfig reports into fixed-size font records and answers look-ups over them.
 * FontconfigSource::Load reads the fonts into styles_, on the caller's thread or on loader_, and
 * Enumerate joins that thread before it reads them. InstalledFonts asks its source for faces first
 * and then for the styles of a face, and the callbacks filter what arrives into list_ or the
 * per-face cache. The match functions walk list_, so EnumInstalledFonts has to run before they can
 * find a style. After a font is added, the source needs Reload and InstalledFonts needs
 * ForgetStyles or EnumInstalledFonts, or the old lists go on being served.
 */
#include "fonts/installed_fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cstddef>

#include <algorithm>
#include <cstring>

#include "platform/gfx/gdi.h"

namespace fonts {

namespace {

// Clears the whole field and copies at most size - 1 bytes, so a NUL follows the text: in a
// 32-byte field a 40-character name keeps its first 31. The cut comes after the conversion, so it
// cannot split a UTF-8 sequence.
void PutName(char* out, std::size_t size, const std::string& utf8) {
  std::memset(out, 0, size);
  const CString name = CString::FromUtf8(utf8);
  std::memcpy(out, name.GetString(), std::min<std::size_t>(static_cast<std::size_t>(name.GetLength()), size - 1));
}

// A fixed-size name field as a string (the field need not hold a NUL).
std::string Field(const char* data, std::size_t size) {
  return std::string(data, strnlen(data, size));
}

// Upper-cased, so that faces whose names differ only in case share one map entry in Enumerate.
std::string FaceKey(const CString& face) {
  CString up = face;
  up.MakeUpper();
  return up.str();
}

bool EqualNoCase(const std::string& a, const std::string& b) { return CString(a.c_str()).CompareNoCase(b.c_str()) == 0; }

// The last value of a fontconfig string list: a font with several family or
// style names lists the typographic one first and its own last, and its own
// is the one a font menu shows ("DejaVu Sans Condensed" stays a face).
bool LastString(FcPattern* p, const char* object, std::string& out) {
  FcChar8* value = nullptr;
  int n = 0;
  while (FcPatternGetString(p, object, n, &value) == FcResultMatch) ++n;
  // The loop leaves n at the number of strings, and its last call failed, so the wanted string is
  // fetched again by index: with two names n is 2 and index 1 gives the second. With none, out
  // stays as it was.
  if (n == 0 || FcPatternGetString(p, object, n - 1, &value) != FcResultMatch) return false;
  // The string belongs to the pattern, which Load destroys with its font set, so it is copied
  // here.
  out = reinterpret_cast<const char*>(value);
  return true;
}

// The pitch and family byte the font's own OS/2 table gives (its PANOSE
// classification), as the system reports it for TrueType fonts: variable
// or fixed pitch, and Roman, Swiss, Modern, Script or Decorative.
BYTE PitchAndFamilyOf(FT_Library lib, const char* file, int index, bool mono) {
  // Stays 0 when the file cannot be opened or has no OS/2 table; the pitch then rests on the
  // caller's mono alone.
  BYTE family = 0;
  bool fixed = mono;
  FT_Face face = nullptr;
  if (lib && FT_New_Face(lib, file, index, &face) == 0) {
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
      const FT_Byte* p = os2->panose;
      // The first PANOSE digit names the kind of font, and the meaning of the later digits depends
      // on it, so they are read for kind 2 (Latin text) alone.
      if (p[0] == 2) {
        if (p[3] == 9) {
          fixed = true;
          family = 0x30;  // modern
        } else {
          family = p[1] >= 11 && p[1] <= 13 ? 0x20 : 0x10;  // swiss : roman
        }
      } else if (p[0] == 3) {
        family = 0x40;  // script
      } else if (p[0] == 4) {
        family = 0x50;  // decorative
      }
    }
    // The OS/2 table is owned by the face, so the face is released after the last PANOSE byte is
    // read.
    FT_Done_Face(face);
  }
  // A fixed-pitch font without a family becomes 0x30 | 1 = 0x31, and a variable one 0 | 2 = 0x02.
  // A family found above is kept: a roman font that fontconfig calls mono gives 0x10 | 1 = 0x11.
  if (fixed && family == 0) family = kFamilyModern;
  return static_cast<BYTE>(family | (fixed ? kFixedPitch : kVariablePitch));
}

}  // namespace

// ---------------------------------------------------------------- records

ENUMLOGFONTEXA MakeFontRecord(const std::string& face, const std::string& style, const std::string& fullName,
                              bool bold, bool italic, BYTE pitchAndFamily) {
  // Zeroing matters for the fields not set below: MatchInstalledFont compares escapement and
  // orientation as raw bytes, and they are 0 in these records.
  ENUMLOGFONTEXA r{};
  r.elfLogFont.lfWeight = bold ? 700 : 400;
  r.elfLogFont.lfItalic = italic ? 1 : 0;
  r.elfLogFont.lfCharSet = ANSI_CHARSET;
  r.elfLogFont.lfOutPrecision = 3;
  r.elfLogFont.lfClipPrecision = 2;
  r.elfLogFont.lfQuality = 1;
  r.elfLogFont.lfPitchAndFamily = pitchAndFamily;
  PutName(r.elfLogFont.lfFaceName, sizeof r.elfLogFont.lfFaceName, face);
  PutName(r.elfFullName, sizeof r.elfFullName, fullName);
  PutName(r.elfStyle, sizeof r.elfStyle, style);
  PutName(r.elfScript, sizeof r.elfScript, "Western");
  return r;
}

CString FaceOf(const ENUMLOGFONTEXA& record) {
  return CString(Field(record.elfLogFont.lfFaceName, sizeof record.elfLogFont.lfFaceName).c_str());
}

int CompareFontFullNames(const ENUMLOGFONTEXA& a, const ENUMLOGFONTEXA& b) {
  return std::strncmp(a.elfFullName, b.elfFullName, sizeof a.elfFullName);
}

int CompareFontStyleNames(const ENUMLOGFONTEXA& a, const ENUMLOGFONTEXA& b) {
  return std::strncmp(a.elfStyle, b.elfStyle, sizeof a.elfStyle);
}

// ---------------------------------------------------------------- callbacks

int AddFontProc(const ENUMLOGFONTEXA& font, int fontType, std::vector<ENUMLOGFONTEXA>& list) {
  // The kinds are tested as bits with TrueType first, so a type of 6 (TrueType and device) goes
  // through the duplicate check.
  if (fontType & kTrueTypeFontType) {
    const std::string full = Field(font.elfFullName, sizeof font.elfFullName);
    // The first record of a full name stays and later ones are dropped. Names are compared as cut
    // to the field, case included.
    for (ENUMLOGFONTEXA& e : list) {
      if (Field(e.elfFullName, sizeof e.elfFullName) != full) continue;
      // Only the entry of equal full name learns the ANSI character set.
      if (font.elfLogFont.lfCharSet == ANSI_CHARSET) e.elfLogFont.lfCharSet = ANSI_CHARSET;
      return 1;
    }
    list.push_back(font);
  } else if (fontType & kRasterFontType) {
    // raster fonts are not offered
  } else if (fontType & kDeviceFontType) {
    list.push_back(font);
  }
  return 1;
}

int EnumFaceProc(const ENUMLOGFONTEXA& font, int fontType, FontSource& source, std::vector<ENUMLOGFONTEXA>& list) {
  // Device is tested by equality, not as a bit: a type of 3 (raster and device) is not enumerated
  // again.
  if ((fontType & kTrueTypeFontType) || fontType == kDeviceFontType) {
    LOGFONTA query{};
    query.lfCharSet = ANSI_CHARSET;
    query.lfPitchAndFamily = kVariablePitch;
    // Copies 31 of the 32 bytes; the zeroed query supplies the closing NUL.
    std::memcpy(query.lfFaceName, font.elfLogFont.lfFaceName, 31);
    for (const ReportedFont& f : source.Enumerate(query)) AddFontProc(f.record, f.fontType, list);
  }
  return 1;
}

// ---------------------------------------------------------------- fontconfig

FontconfigSource::~FontconfigSource() { WaitForLoading(); }

void FontconfigSource::StartLoading() {
  // A thread that ended but was not joined is still joinable, and assigning over it would
  // terminate the program.
  if (loaded_ || loader_.joinable()) return;
  // Set before the thread starts, so that Enumerate, once it has joined, does not run Load a
  // second time.
  loaded_ = true;
  loader_ = std::thread([this] { Load(); });
}

// Returns at once when no thread was started. Joining also makes everything Load wrote visible to
// the caller, which is why styles_ has no lock. The destructor comes through here because
// destroying a joinable std::thread terminates the program.
void FontconfigSource::WaitForLoading() {
  if (loader_.joinable()) loader_.join();
}

// Waits first, since a running Load would still be filling styles_. Nothing is read here; the
// cleared flag leaves that to the next Enumerate or StartLoading.
void FontconfigSource::Reload() {
  WaitForLoading();
  loaded_ = false;
  styles_.clear();
}

void FontconfigSource::Load() {
  loaded_ = true;
  styles_.clear();
  FcInit();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Quadratic outlines only: the glyph readers of the signatures decode
  // TrueType curves, not the cubic ones of CFF and Type 1 fonts.
  FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
  // The listed patterns carry just the properties named here, so one that the loop below reads
  // must be in this set.
  FcObjectSet* objects =
      FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FULLNAME, FC_WEIGHT, FC_SLANT, FC_SPACING, FC_FILE, FC_INDEX, nullptr);
  FT_Library lib = nullptr;
  // Without FreeType the listing still goes on: PitchAndFamilyOf accepts a null lib and falls back
  // on the spacing.
  if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  for (int i = 0; set && i < set->nfont; ++i) {
    FcPattern* p = set->fonts[i];
    std::string family, style, full;
    // A font without a family name is left out, as the face name is what Enumerate searches and
    // groups by.
    if (!LastString(p, FC_FAMILY, family) || family.empty()) continue;
    LastString(p, FC_STYLE, style);
    FcChar8* value = nullptr;
    if (FcPatternGetString(p, FC_FULLNAME, 0, &value) == FcResultMatch)
      full = reinterpret_cast<const char*>(value);
    else
      full = style.empty() ? family : family + " " + style;
    // These defaults stand when fontconfig gives no such value, so the font then counts as
    // regular, upright and proportional.
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, spacing = FC_PROPORTIONAL;
    double w = FC_WEIGHT_REGULAR;
    if (FcPatternGetDouble(p, FC_WEIGHT, 0, &w) == FcResultMatch) weight = static_cast<int>(w);
    FcPatternGetInteger(p, FC_SLANT, 0, &slant);
    FcPatternGetInteger(p, FC_SPACING, 0, &spacing);
    FcChar8* file = nullptr;
    int faceIndex = 0;
    FcPatternGetInteger(p, FC_INDEX, 0, &faceIndex);
    // FC_MONO is 100 and FC_CHARCELL 110, so both count as fixed pitch, while FC_DUAL (90) does
    // not.
    const BYTE pitch = FcPatternGetString(p, FC_FILE, 0, &file) == FcResultMatch
                           ? PitchAndFamilyOf(lib, reinterpret_cast<const char*>(file), faceIndex, spacing >= FC_MONO)
                           : (spacing >= FC_MONO ? BYTE(kFixedPitch | kFamilyModern) : kVariablePitch);
    ReportedFont f;
    // Weights are reduced to two: demi-bold and heavier become 700, medium and lighter 400. An
    // oblique slant counts as italic.
    f.record = MakeFontRecord(family, style, full, weight >= FC_WEIGHT_DEMIBOLD, slant != FC_SLANT_ROMAN, pitch);
    styles_.push_back(f);
  }
  if (lib) FT_Done_FreeType(lib);
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
}

// Only the face name of the query selects; its character set and pitch are not looked at. If
// neither StartLoading nor an earlier call has read the fonts, they are read here on the caller's
// thread.
std::vector<ReportedFont> FontconfigSource::Enumerate(const LOGFONTA& query) {
  WaitForLoading();
  if (!loaded_) Load();
  const std::string face = Field(query.lfFaceName, sizeof query.lfFaceName);
  std::vector<ReportedFont> out;
  if (!face.empty()) {
    for (const ReportedFont& f : styles_)
      if (EqualNoCase(Field(f.record.elfLogFont.lfFaceName, 32), face)) out.push_back(f);
    return out;
  }
  // One record per face: its regular style, else its first.
  std::map<std::string, std::size_t> faceAt;
  for (const ReportedFont& f : styles_) {
    const std::string key = FaceKey(FaceOf(f.record));
    const auto it = faceAt.find(key);
    if (it == faceAt.end()) {
      // Keeps the position in out, so a regular style found later can take the same slot and the
      // faces stay in order of first appearance.
      faceAt.emplace(key, out.size());
      out.push_back(f);
      continue;
    }
    ReportedFont& kept = out[it->second];
    const bool keptRegular = kept.record.elfLogFont.lfWeight == 400 && !kept.record.elfLogFont.lfItalic;
    const bool regular = f.record.elfLogFont.lfWeight == 400 && !f.record.elfLogFont.lfItalic;
    // For Bold, Regular, Italic the slot first holds Bold, then Regular, which stays; a second
    // regular style does not displace the first.
    if (regular && !keptRegular) kept = f;
  }
  return out;
}

FontconfigSource& SystemFontSource() {
  static FontconfigSource source;
  return source;
}

// ---------------------------------------------------------------- the lists

FontSource& InstalledFonts::Source() { return source_ ? *source_ : SystemFontSource(); }

int InstalledFonts::EnumInstalledFonts(int flag) {
  list_.clear();
  // The cached styles go too, so that later look-ups ask the source again.
  styles_.clear();
  LOGFONTA query{};
  query.lfCharSet = 1;  // default character set
  for (const ReportedFont& f : Source().Enumerate(query)) {
    // A family with regular, bold, italic and bold italic gives one entry with flag 0, its regular
    // style, and four with a nonzero flag, since EnumFaceProc asks for the styles of the face.
    if (flag)
      EnumFaceProc(f.record, f.fontType, Source(), list_);
    else
      AddFontProc(f.record, f.fontType, list_);
  }
  if (list_.size() > 1)
    std::stable_sort(list_.begin(), list_.end(),
                     [](const ENUMLOGFONTEXA& a, const ENUMLOGFONTEXA& b) { return CompareFontFullNames(a, b) < 0; });
  return Count();
}

// The reference points into the map, whose elements stay in place when others are added; it holds
// until styles_ is cleared. Empty results are cached as well. The key keeps its case, so "Arial"
// and "arial" are cached apart with the same styles.
const std::vector<ENUMLOGFONTEXA>& InstalledFonts::StylesOf(const CString& face) {
  const std::string key = face.str();
  const auto it = styles_.find(key);
  if (it != styles_.end()) return it->second;
  std::vector<ENUMLOGFONTEXA> styles;
  LOGFONTA query{};
  query.lfCharSet = 1;
  if (face.IsEmpty()) {
    for (const ReportedFont& f : Source().Enumerate(query)) EnumFaceProc(f.record, f.fontType, Source(), styles);
  } else {
    std::memcpy(query.lfFaceName, face.GetString(), std::min(face.GetLength(), 31));
    for (const ReportedFont& f : Source().Enumerate(query)) AddFontProc(f.record, f.fontType, styles);
  }
  if (styles.size() > 1) {
    if (face.IsEmpty())
      std::stable_sort(styles.begin(), styles.end(), [](const ENUMLOGFONTEXA& a, const ENUMLOGFONTEXA& b) {
        return CompareFontFullNames(a, b) < 0;
      });
    else
      std::stable_sort(styles.begin(), styles.end(), [](const ENUMLOGFONTEXA& a, const ENUMLOGFONTEXA& b) {
        return CompareFontStyleNames(a, b) < 0;
      });
  }
  return styles_.emplace(key, std::move(styles)).first->second;
}

int InstalledFonts::EnumFontFaces(const CString& face, std::vector<ENUMLOGFONTEXA>& out) {
  // Cut before the look-up so that the cache key equals the name as the records hold it.
  out = StylesOf(face.Left(31));
  return static_cast<int>(out.size());
}

int InstalledFonts::GetInstalledFont(int index, ENUMLOGFONTEXA* out) const {
  if (index < 0 || index >= Count()) return 0;
  if (out) *out = list_[static_cast<std::size_t>(index)];
  return 1;
}

namespace {

// The first 28 bytes (height to pitch and family) and the wanted face
// name's own length of the face name.
bool SameDescription(const LOGFONTA& wanted, const LOGFONTA& candidate) {
  // Five 4-byte numbers and eight single bytes fill the head without padding, so memcmp compares
  // nothing but field values.
  constexpr std::size_t kHead = offsetof(LOGFONTA, lfFaceName);
  static_assert(kHead == 28);
  // Comparing this many bytes is a prefix test, which is why the full-name attempt in
  // MatchInstalledFont checks the lengths itself.
  const std::size_t n = strnlen(wanted.lfFaceName, sizeof wanted.lfFaceName);
  return std::memcmp(&wanted, &candidate, kHead) == 0 &&
         std::memcmp(wanted.lfFaceName, candidate.lfFaceName, n) == 0;
}

}  // namespace

int InstalledFonts::MatchInstalledFont(LOGFONTA wanted, ENUMLOGFONTEXA* out) {
  if (suspended_) return 1;
  const std::vector<ENUMLOGFONTEXA> entries = list_;  // the look-ups may refill the cache
  for (const ENUMLOGFONTEXA& entry : entries) {
    const std::vector<ENUMLOGFONTEXA> styles = StylesOf(FaceOf(entry));
    for (const ENUMLOGFONTEXA& style : styles) {
      LOGFONTA copy = style.elfLogFont;
      // Fields taken from the wanted font cannot decide the match. Escapement, orientation,
      // weight, italic, pitch and family, and the face name remain: a weight of 600 fits neither
      // 400 nor 700 here.
      copy.lfHeight = wanted.lfHeight;
      copy.lfWidth = wanted.lfWidth;
      copy.lfUnderline = wanted.lfUnderline;
      copy.lfStrikeOut = wanted.lfStrikeOut;
      copy.lfCharSet = wanted.lfCharSet;
      copy.lfOutPrecision = wanted.lfOutPrecision;
      copy.lfClipPrecision = wanted.lfClipPrecision;
      copy.lfQuality = wanted.lfQuality;
      // Any nonzero value means italic, so 255 in a document has to equal the 1 in the records.
      if (wanted.lfItalic && copy.lfItalic) copy.lfItalic = wanted.lfItalic;
      if (SameDescription(wanted, copy)) {
        // The stored style is handed back, not the adjusted copy, so its height and width are the
        // record's and not the wanted ones.
        if (out) *out = style;
        return 1;
      }
      // A document that stored a full name such as "Arial Bold" as its face.
      // The whole full name must be the wanted face: a prefix would give
      // "Arial Bold" to a document asking for plain "Arial".
      const std::string full = Field(style.elfFullName, sizeof style.elfFullName);
      const std::string face = Field(style.elfLogFont.lfFaceName, sizeof style.elfLogFont.lfFaceName);
      const std::size_t wantedLength = strnlen(wanted.lfFaceName, sizeof wanted.lfFaceName);
      if (full.size() <= 31 && full != face && full.size() == wantedLength) {
        std::memset(copy.lfFaceName, 0, sizeof copy.lfFaceName);
        std::memcpy(copy.lfFaceName, full.data(), full.size());
        // The full name already says the weight, so "Arial Bold" stored with weight 400 still
        // finds the 700 style. Italic and the pitch and family byte must still agree.
        copy.lfWeight = wanted.lfWeight;
        if (SameDescription(wanted, copy)) {
          if (out) *out = style;
          return 1;
        }
      }
    }
  }
  if (!list_.empty() && out) *out = list_.front();
  return 0;
}

// Full names in the records are cut to their field, so a longer name finds no style.
int InstalledFonts::FindInstalledStyle(const CString& fullName, ENUMLOGFONTEXA* out) {
  const std::vector<ENUMLOGFONTEXA> entries = list_;
  for (const ENUMLOGFONTEXA& entry : entries)
    for (const ENUMLOGFONTEXA& style : StylesOf(FaceOf(entry)))
      if (fullName.CompareNoCase(Field(style.elfFullName, sizeof style.elfFullName).c_str()) == 0) {
        if (out) *out = style;
        return 1;
      }
  if (!list_.empty() && out) *out = list_.front();
  return 0;
}

// The answer runs opposite to the match functions: 0 means found. A first call without a record
// stores a zeroed one, which later calls for that name then receive.
int InstalledFonts::FindFontSubstitute(const CString& name, ENUMLOGFONTEXA* record) {
  for (const auto& [missing, replacement] : substitutes_)
    if (missing.CompareNoCase(name.GetString()) == 0) {
      if (record) *record = replacement;
      return 0;
    }
  substitutes_.emplace_back(name, record ? *record : ENUMLOGFONTEXA{});
  return 1;
}

// The suspension flag is left as it is.
void InstalledFonts::Clear() {
  list_.clear();
  substitutes_.clear();
  styles_.clear();
}

// Built on first use without a source, so its look-ups go to SystemFontSource.
InstalledFonts& AppFonts() {
  static InstalledFonts fonts;
  return fonts;
}

// ---------------------------------------------------------------- text services

void InstalledFontServices::EnumFontFaces(const CString& face, std::vector<ENUMLOGFONTEXA>& out) {
  fonts_.EnumFontFaces(face, out);
}

// While the check is suspended this answers 1 without writing out, so a caller cannot take 1 as
// proof that the record was filled.
int InstalledFontServices::FindInstalledFont(const LOGFONTA& font, ENUMLOGFONTEXA* out) {
  return fonts_.MatchInstalledFont(font, out);
}

int InstalledFontServices::FindFontSubstitute(const CString& name, ENUMLOGFONTEXA* record) {
  return fonts_.FindFontSubstitute(name, record);
}

}  // namespace fonts
