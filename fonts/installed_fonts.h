// The TrueType fonts installed on the computer as the program sees them, and
// the replacements chosen for fonts that documents name but the computer
// lacks.
//
// A font is described by a 188-byte record (LOGFONTA, full name, style name,
// script name), kept byte for byte because callers copy its first 60 bytes as
// their own font description. The records come from a font source: the
// program's source lists the scalable fonts with TrueType (quadratic)
// outlines that fontconfig knows; tests give sources of their own.
#pragma once

#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/cstring.h"
#include "platform/types.h"
#include "text/text_settings.h"

namespace fonts {

// Font kinds as a source reports them (bits).
inline constexpr int kRasterFontType = 1;
inline constexpr int kDeviceFontType = 2;
inline constexpr int kTrueTypeFontType = 4;

// Pitch and family bytes.
inline constexpr BYTE kFixedPitch = 1;
inline constexpr BYTE kVariablePitch = 2;
inline constexpr BYTE kFamilyModern = 0x30;

struct ReportedFont {
  ENUMLOGFONTEXA record{};
  int fontType = kTrueTypeFontType;
};

// Where the records come from.
class FontSource {
 public:
  virtual ~FontSource() = default;
  // An empty face name in the query: every face once per character set (the
  // face's regular style stands for it). A face name: every style of the
  // faces whose name equals it, case ignored.
  virtual std::vector<ReportedFont> Enumerate(const LOGFONTA& query) = 0;
};

// The installed fonts fontconfig lists with TrueType outlines (read once;
// Reload reads them again, for instance after a font was added).
class FontconfigSource : public FontSource {
 public:
  ~FontconfigSource() override;
  std::vector<ReportedFont> Enumerate(const LOGFONTA& query) override;
  void Reload();
  // Starts reading the fonts on a thread of its own (fontconfig's start-up
  // is a good part of the program's), while the caller goes on with other
  // work; the first Enumerate waits for it. Nothing else may use fontconfig
  // meanwhile: two starts at once would both do the whole work.
  void StartLoading();

 private:
  void Load();
  void WaitForLoading();
  std::thread loader_;
  bool loaded_ = false;
  std::vector<ReportedFont> styles_;  // every style, in fontconfig's order
};
FontconfigSource& SystemFontSource();

// A record of the names (UTF-8) and style values: names in Windows-1252 cut
// to 31, 63 and 31 characters, weight 700 for bold styles and 400 otherwise,
// italic from the slant, ANSI character set.
ENUMLOGFONTEXA MakeFontRecord(const std::string& face, const std::string& style, const std::string& fullName,
                              bool bold, bool italic, BYTE pitchAndFamily);

// The list callbacks: both always answer 1.
// Adds a record to the list: a TrueType font once per full name (an arrival
// in the ANSI character set gives the entry of equal full name character
// set 0), a device font always, raster and vector fonts never.
int AddFontProc(const ENUMLOGFONTEXA& font, int fontType, std::vector<ENUMLOGFONTEXA>& list);
// One face of a full enumeration: a TrueType or device face is enumerated
// again, as its ANSI styles, into the list.
int EnumFaceProc(const ENUMLOGFONTEXA& font, int fontType, FontSource& source, std::vector<ENUMLOGFONTEXA>& list);
// Byte comparisons (case counts) of the full names and of the style names.
int CompareFontFullNames(const ENUMLOGFONTEXA& a, const ENUMLOGFONTEXA& b);
int CompareFontStyleNames(const ENUMLOGFONTEXA& a, const ENUMLOGFONTEXA& b);

// The installed-font list, the substitution list and the font-check
// suspension flag of the program.
class InstalledFonts {
 public:
  explicit InstalledFonts(FontSource* source = nullptr) : source_(source) {}

  // Refills the list: 0 gives one entry per full name among the faces (the
  // start-up list), nonzero every ANSI TrueType style. Sorted by full name.
  int EnumInstalledFonts(int flag);
  // The styles of one face sorted by style name, or every style of every
  // face sorted by full name for an empty name. Names longer than 31
  // characters are cut first.
  int EnumFontFaces(const CString& face, std::vector<ENUMLOGFONTEXA>& out);
  void CopyInstalledFonts(std::vector<ENUMLOGFONTEXA>& out) const { out = list_; }
  // 1 and the entry; 0 and nothing copied out of range.
  int GetInstalledFont(int index, ENUMLOGFONTEXA* out) const;
  // 1 with the style that fits the description (or at once, record
  // untouched, while the check is suspended); 0 with the first installed
  // font in the record when none fits.
  int MatchInstalledFont(LOGFONTA wanted, ENUMLOGFONTEXA* out);
  // 1 with the style of that full name (case ignored); 0 with the first
  // installed font.
  int FindInstalledStyle(const CString& fullName, ENUMLOGFONTEXA* out);
  // 0 with the remembered replacement when the name (case ignored) was met
  // before; 1 after remembering the record as the name's replacement.
  int FindFontSubstitute(const CString& name, ENUMLOGFONTEXA* record);

  int& FontCheckSuspended() { return suspended_; }
  const std::vector<ENUMLOGFONTEXA>& List() const { return list_; }
  int Count() const { return static_cast<int>(list_.size()); }
  // Shutdown: both lists and the style cache emptied.
  void Clear();
  // Forgets the cached style lists (after fonts were added).
  void ForgetStyles() { styles_.clear(); }

 private:
  FontSource& Source();
  const std::vector<ENUMLOGFONTEXA>& StylesOf(const CString& face);

  FontSource* source_;
  std::vector<ENUMLOGFONTEXA> list_;
  std::vector<std::pair<CString, ENUMLOGFONTEXA>> substitutes_;
  std::map<std::string, std::vector<ENUMLOGFONTEXA>> styles_;  // by face, as asked
  int suspended_ = 0;
};

// The program's lists.
InstalledFonts& AppFonts();

// The text element's font questions answered from the program's lists.
class InstalledFontServices : public TextFontServices {
 public:
  explicit InstalledFontServices(InstalledFonts& fonts) : fonts_(fonts) {}
  void EnumFontFaces(const CString& face, std::vector<ENUMLOGFONTEXA>& out) override;
  int FindInstalledFont(const LOGFONTA& font, ENUMLOGFONTEXA* out) override;
  int FindFontSubstitute(const CString& name, ENUMLOGFONTEXA* record) override;

 private:
  InstalledFonts& fonts_;
};

// The face name of a record's LOGFONT.
CString FaceOf(const ENUMLOGFONTEXA& record);

}  // namespace fonts
