// The program's own vector fonts (VLM): a font file of glyph words with a
// companion index file, and the one font that is open for the whole process.
//
// Font file (little-endian words): first code, last code, one width per code,
// a 58 x 58 kerning table of the letters 'A'..'z', then the glyph data. Index
// file: one 32-bit word offset per code, from the start of the font file.
//
// Every read is bounded by the bytes the files hold: a damaged font gives no
// glyph (or a shorter one), never a read outside the data.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>

#include "platform/cstring.h"

namespace vlm {

inline constexpr int kKerningEntries = 58 * 58;  // 3364
inline constexpr int kKerningBytes = kKerningEntries * 2;
// The largest font file the reader takes into memory.
inline constexpr std::uint64_t kMaxFontBytes = 64ull << 20;

// The process-wide open font.
struct OpenFont {
  CString path;                        // identifies the open font; empty when none
  std::filesystem::path file;          // the file it was read from
  std::filesystem::path folder;        // the font folder then
  bool fileOpen = false;
  std::vector<std::uint8_t> data;      // the font file's bytes
  int firstCode = 33;
  int lastCode = 155;
  bool tablesLoaded = false;           // width, kerning and offset tables
  std::vector<std::int16_t> widths;    // count entries
  std::vector<std::int16_t> kerning;   // 3364 entries
  std::vector<std::int32_t> offsets;   // count entries (missing ones -1)
  int openCount = 0;                   // files read since start (tests)
};
OpenFont& Font();

// Opens the font file as the open font (see ETextLine::OpenVlmFont for the
// missing-file road); 1 when open with its tables.
int Open(CString& path, bool withKerning, short* glyphCount);
void Close();
void ReleaseTables();

CString IndexPath(const CString& fontPath);
int GlyphSize(int code);
int GlyphOffset(int code);
// Reads from the byte position; what lies outside the file is zero.
void ReadData(void* buffer, int byteCount, long long bytePosition);
unsigned MapCode(unsigned code);
int FoldAccented(int code);
// Copies a missing font (and its index file) from the font source folder into
// the font folder; true when the font file was found there and copied.
bool CopyFromSource(const CString& fileName);

// Where missing fonts are looked for before anyone is asked: the fonts that
// come with the program. An empty path restores the default.
std::filesystem::path SourceFolder();
void SetSourceFolder(const std::filesystem::path& folder);

// The replacements the user chose for missing fonts (path -> replacement),
// kept while the program runs.
std::map<CString, CString>& Substitutes();

// The missing-font dialog is never shown while a drawing is painted: a
// missing font met inside a NoDialogScope is remembered and asked for once
// the paint is over (AskPendingMissingFonts).
class NoDialogScope {
 public:
  NoDialogScope();
  ~NoDialogScope();
  NoDialogScope(const NoDialogScope&) = delete;
  NoDialogScope& operator=(const NoDialogScope&) = delete;
};
bool DialogsAllowed();
const std::vector<CString>& PendingMissingFonts();
// Asks for each pending font once; true when some replacement was chosen
// (the caller repaints).
bool AskPendingMissingFonts();
// Takes the pending fonts that were not pending in `before` out of the
// pending list and refuses them: they stay replaced by the standard font
// and nobody asks for them (a paste asks nothing). Returns them.
std::vector<CString> RefuseNewPendingFonts(const std::vector<CString>& before);
// Forgets pending and refused fonts and the substitutions (tests).
void ResetMissingFontState();

}  // namespace vlm
