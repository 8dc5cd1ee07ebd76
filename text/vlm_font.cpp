/*
 * Loads a vector font and its index file into one shared font record, from which the glyph queries
 * answer. Open looks in the font folder, then tries the source folder, a known substitute and
 * finally the user, and fills the width, kerning and offset tables. GlyphOffset, GlyphSize,
 * ReadData and MapCode refer to whichever font was opened last, so a caller opens its font first.
 * Inside a NoDialogScope questions are noted instead of shown, and AskPendingMissingFonts puts
 * them later. Replacements and refusals are remembered until ResetMissingFontState.
 */
#include "text/vlm_font.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <system_error>

#include "document/fonts.h"
#include "platform/atomic_write.h"
#include "platform/file.h"
#include "platform/message.h"
#include "platform/paths.h"
#include "text/text_settings.h"

namespace fs = std::filesystem;

namespace vlm {
namespace {

std::optional<fs::path> g_sourceFolder;
// A depth and not a flag, so that leaving an inner NoDialogScope does not allow dialogs while an
// outer one still lives.
int g_noDialogDepth = 0;
std::vector<CString> g_pending;         // fonts to ask for after the paint
std::vector<CString> g_pendingIndex;    // index files to report after the paint
std::set<CString> g_refused;            // fonts the user gave no replacement for

// The size limit is checked before memory is reserved. An empty file counts as read and gives an
// empty vector, which Open turns down for its missing header.
bool ReadFileBytes(const fs::path& file, std::vector<std::uint8_t>& out) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return false;
  const auto size = fs::file_size(file, ec);
  if (ec || size > kMaxFontBytes) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  out.resize(static_cast<std::size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size))) return false;
  return true;
}

// Reads a signed 16-bit value, low byte first: 0x2C 0x01 gives 300. Past the end it gives 0, so a
// short file yields zero widths and kerning.
std::int16_t Word(const std::vector<std::uint8_t>& data, std::size_t byte) {
  if (byte + 2 > data.size()) return 0;
  return static_cast<std::int16_t>(data[byte] | (data[byte + 1] << 8));
}

// The reader's header rules: absolute value, then the accepted ranges.
int HeaderCode(std::int16_t word, unsigned low, unsigned high, int fallback) {
  // Widening to int before abs keeps -32768 from overflowing. With the range 33 to 255, -40 is
  // accepted as 40 and 20 gives the fallback.
  const unsigned v = static_cast<unsigned>(std::abs(static_cast<int>(word)));
  return (v < low || v > high) ? fallback : static_cast<int>(v);
}

CString FileNamePart(const CString& path) { return CDocFonts::FileNamePart(path); }

void ShowMissingIndex(const CString& indexPath) {
  AfxMessageBox(CString("The file   << ") + indexPath + "  >>   is missing please reinstall the font", MB_OK);
}

// The missing-file road of the open: the source folder, the substitutions,
// then the user (or, while painting, a note to ask later).
void FindReplacement(CString& path) {
  // After a successful copy the path stays as it is, because Open then reads the same name again
  // from the font folder.
  if (CopyFromSource(FileNamePart(path))) return;
  auto it = Substitutes().find(path);
  if (it != Substitutes().end()) {
    path = it->second;
    return;
  }
  // A refused font is not asked for again; the path stays unchanged and Open fails.
  if (g_refused.count(path)) return;
  if (!DialogsAllowed()) {
    // Noted once however many letters ask for it during the paint.
    if (std::find(g_pending.begin(), g_pending.end(), path) == g_pending.end()) g_pending.push_back(path);
    return;
  }
  CString replacement;
  if (FontServices().AskMissingVectorFont(FileNamePart(path), path, CDocFonts::VectorFontFolder(), &replacement) &&
      !replacement.IsEmpty()) {
    // The entry must be stored before path is overwritten, since path is the key of the missing
    // font.
    Substitutes()[path] = replacement;
    path = replacement;
  } else {
    g_refused.insert(path);
  }
}

}  // namespace

OpenFont& Font() {
  static OpenFont font;
  return font;
}

// Drops the file bytes only. The tables stay until ReleaseTables, though Open no longer takes its
// short way once fileOpen is false.
void Close() {
  OpenFont& f = Font();
  f.fileOpen = false;
  f.data.clear();
  f.data.shrink_to_fit();
}

void ReleaseTables() {
  OpenFont& f = Font();
  f.tablesLoaded = false;
  f.widths.clear();
  f.kerning.clear();
  f.offsets.clear();
}

// The path goes both ways: when a substitute is used, the caller gets its name back. The result is
// 1 with all tables loaded, or 0.
int Open(CString& path, bool withKerning, short* glyphCount) {
  OpenFont& f = Font();
  // A name without a folder is the font folder's: the same name in another
  // folder is another font. The name asked again with the folder unchanged
  // is the font read (each letter of a text asks for it: the file is not
  // looked for on the disk again).
  if (f.fileOpen && f.tablesLoaded && f.path == path && f.folder == CDocFonts::VectorFontFolder()) {
    if (glyphCount) *glyphCount = static_cast<short>(f.lastCode - f.firstCode + 1);
    return 1;
  }
  // Clears fileOpen first, so that a failure below cannot leave the previous font passing for an
  // open one.
  Close();
  std::vector<std::uint8_t> data;
  if (!ReadFileBytes(CDocFonts::VectorFontFile(path), data)) {
    FindReplacement(path);
    if (!ReadFileBytes(CDocFonts::VectorFontFile(path), data)) return 0;
  }
  if (data.size() < 4) return 0;  // a header word is missing
  f.data = std::move(data);
  f.fileOpen = true;
  f.path = path;
  f.file = CDocFonts::VectorFontFile(path);
  f.folder = CDocFonts::VectorFontFolder();
  ++f.openCount;
  f.firstCode = HeaderCode(Word(f.data, 0), 33, 255, 33);
  f.lastCode = HeaderCode(Word(f.data, 2), 151, 255, 154);
  // Codes 33 to 154 give 122 glyphs. The two header ranges overlap, so a first code of 200 with a
  // last of 155 gives -44, which the test below rejects.
  const short count = static_cast<short>(f.lastCode - f.firstCode + 1);
  if (glyphCount) *glyphCount = count;
  if (count < 10) {
    ReleaseTables();
    return 0;
  }
  ReleaseTables();
  f.widths.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) f.widths[static_cast<std::size_t>(i)] = Word(f.data, 4 + 2 * static_cast<std::size_t>(i));
  // The table has its full length even when kerning is not requested, and then holds zeros.
  f.kerning.assign(kKerningEntries, 0);
  if (withKerning) {
    // The kerning words follow the 4 header bytes and the widths: with 122 glyphs they start at
    // byte 248.
    const std::size_t base = 4 + 2 * static_cast<std::size_t>(count);
    for (int i = 0; i < kKerningEntries; ++i) f.kerning[static_cast<std::size_t>(i)] = Word(f.data, base + 2 * static_cast<std::size_t>(i));
  }
  // Built from the path as it stands now, so a substitute font gets its own index.
  const CString indexPath = IndexPath(path);
  std::vector<std::uint8_t> index;
  if (!ReadFileBytes(CDocFonts::VectorFontFile(indexPath), index)) {
    if (DialogsAllowed()) {
      ShowMissingIndex(indexPath);
    } else if (std::find(g_pendingIndex.begin(), g_pendingIndex.end(), indexPath) == g_pendingIndex.end()) {
      g_pendingIndex.push_back(indexPath);
    }
    // A font without its index is unusable, so file, tables and name all go, and the next Open
    // starts from the disk again.
    Close();
    ReleaseTables();
    f.path.Empty();
    return 0;
  }
  // Entries the index file does not hold count as codes without a glyph.
  f.offsets.assign(static_cast<std::size_t>(count), -1);
  for (int i = 0; i < count; ++i) {
    const std::size_t at = 4 * static_cast<std::size_t>(i);
    if (at + 4 > index.size()) break;
    std::int32_t v;
    // Copied bytewise because the index is a plain byte buffer; the values are taken in the
    // machine's byte order.
    std::memcpy(&v, &index[at], 4);
    f.offsets[static_cast<std::size_t>(i)] = v;
  }
  f.tablesLoaded = true;
  return 1;
}

CString IndexPath(const CString& fontPath) {
  // A dot before the last separator belongs to a folder, not to an extension: "fonts.old\ROMAN"
  // gives "fonts.old\indOMAN".
  const int sep = std::max(fontPath.ReverseFind('\\'), fontPath.ReverseFind('/'));
  const int dot = fontPath.ReverseFind('.');
  const CString tail = fontPath.Right(4);
  if (dot < 0 || dot < sep) {
    // No extension: the name followed by "ind" and its last four characters.
    return (sep >= 0 ? fontPath.Left(sep + 1) : CString()) + "ind" + tail;
  }
  return fontPath.Left(dot) + "ind" + tail;
}

// The offset counts 16-bit words from the start of the file. A code outside the font gives 0,
// while a code marked as having no glyph gets the first glyph's offset.
int GlyphOffset(int code) {
  const OpenFont& f = Font();
  if (f.offsets.empty()) return 0;
  const int i = code - f.firstCode;
  if (i < 0 || i >= static_cast<int>(f.offsets.size())) return 0;
  const int v = f.offsets[static_cast<std::size_t>(i)];
  return v < 0 ? f.offsets[0] : v;
}

// The size is also in words and is the distance to the next entry: offsets 500 and 620 give 120.
// The last glyph has no next entry and runs to the end of the file.
int GlyphSize(int code) {
  const OpenFont& f = Font();
  if (code == 32 || f.offsets.empty()) return 0;
  const int i = code - f.firstCode;
  const int count = static_cast<int>(f.offsets.size());
  if (i < 0 || i >= count) return 0;
  const long long fileWords = static_cast<long long>(f.data.size() / 2);
  const long long entry = f.offsets[static_cast<std::size_t>(i)];
  long long size;
  if (code == f.lastCode || i == count - 1) {
    size = (entry >= 0 && entry < fileWords) ? fileWords - entry : 0;
  } else {
    size = static_cast<long long>(f.offsets[static_cast<std::size_t>(i) + 1]) - entry;
  }
  // A damaged index gives no glyph rather than a run outside the file.
  const long long start = GlyphOffset(code);
  if (size <= 0 || start < 0 || start >= fileWords) return 0;
  // Cuts a glyph that would run past the end of the file down to the words that are left.
  return static_cast<int>(std::min(size, fileWords - start));
}

// Position and count are in bytes, so word offset 500 is byte 1000. The buffer is zeroed first:
// asking for 10 bytes with 4 left copies 4 and leaves 6 zeros.
void ReadData(void* buffer, int byteCount, long long bytePosition) {
  if (!buffer || byteCount <= 0) return;
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::memset(out, 0, static_cast<std::size_t>(byteCount));
  const OpenFont& f = Font();
  if (bytePosition < 0 || static_cast<std::uint64_t>(bytePosition) >= f.data.size()) return;
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(byteCount),
                                              f.data.size() - static_cast<std::size_t>(bytePosition));
  std::memcpy(out, f.data.data() + bytePosition, n);
}

unsigned MapCode(unsigned code) {
  const OpenFont& f = Font();
  // A font whose last code is above 155 takes codes unchanged. For one ending at 154, 233 becomes
  // 130 through the table and 240, which is not in it, becomes a space.
  if (f.lastCode > 155) return code;
  static const unsigned short kTable[][2] = {
      {95, 167},  {186, 167}, {131, 159}, {132, 159}, {162, 152}, {255, 152}, {164, 142}, {196, 142},
      {170, 166}, {191, 168}, {192, 153}, {214, 153}, {197, 143}, {198, 146}, {202, 146}, {199, 128},
      {200, 145}, {230, 145}, {201, 144}, {207, 139}, {239, 139}, {209, 165}, {210, 149}, {242, 149},
      {243, 149}, {212, 147}, {244, 147}, {215, 158}, {216, 157}, {220, 154}, {224, 133}, {225, 160},
      {226, 131}, {228, 132}, {229, 134}, {250, 134}, {231, 135}, {232, 138}, {233, 130}, {234, 136},
      {235, 137}, {236, 141}, {238, 140}, {241, 164}, {246, 148}, {248, 155}, {249, 151}, {251, 150},
      {252, 129}};
  // A code of the table becomes the font's code as it stands (the glyph
  // readers test the range again); any other code outside the font is a space.
  for (const auto& e : kTable)
    if (e[0] == code) return e[1];
  if (code > static_cast<unsigned>(f.lastCode) || code < static_cast<unsigned>(f.firstCode)) return 32;
  return code;
}

// Expects codes as signed chars, so 233 arrives as -23 and becomes 101, a plain e. Positive codes
// pass unchanged.
int FoldAccented(int code) {
  switch (code) {
    case -60: case -59: return 65;
    case -57: return 67;
    case -55: return 69;
    case -47: return 78;
    case -36: return 85;
    case -32: case -30: case -28: case -27: return 97;
    case -24: case -23: case -22: case -21: return 101;
    case -20: case -19: case -18: case -17: return 105;
    case -15: return 110;
    case -14: case -13: case -12: case -10: return 111;
    case -7: case -5: case -4: return 117;
    default: return code;
  }
}

fs::path SourceFolder() {
  if (g_sourceFolder) return *g_sourceFolder;
  return ProgramDataDir() / "VLM";
}

// An empty folder brings back the default under the program data folder.
void SetSourceFolder(const fs::path& folder) {
  if (folder.empty())
    g_sourceFolder.reset();
  else
    g_sourceFolder = folder;
}

bool CopyFromSource(const CString& fileName) {
  const CString name = CDocFonts::SafeFontFileName(fileName);
  // A name that SafeFontFileName reduces to nothing is refused before any folder is searched.
  if (name.IsEmpty()) return false;
  const fs::path folder = SourceFolder();
  std::error_code ec;
  // The source folder is searched without regard to case.
  auto find = [&](const CString& wanted) -> std::optional<fs::path> {
    // The error-code forms keep a missing or unreadable folder from throwing; the search then just
    // finds nothing.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (CStringFromPath(it->path().filename()).CompareNoCase(wanted) == 0) return it->path();
    }
    return std::nullopt;
  };
  const auto font = find(name);
  if (!font) return false;
  const fs::path target = CDocFonts::VectorFontFolder();
  // If both folders are the same, copying would put the file onto itself, so the font counts as
  // not found.
  if (fs::equivalent(folder, target, ec)) return false;
  fs::create_directories(target, ec);
  // A font that cannot be copied in is still missing: the caller goes on to
  // the substitutes and the user.
  if (!CopyFileAtomically(*font, target / PathFromCString(name))) return false;
  // The index under the name the reader asks for ("HELVE.VLM" -> "HELVEind.VLM").
  const CString indexName = IndexPath(name);
  // A missing index does not undo the copy of the font; Open reports it when it looks for the
  // index.
  if (const auto index = find(indexName)) CopyFileAtomically(*index, target / PathFromCString(indexName));
  return true;
}

std::map<CString, CString>& Substitutes() {
  static std::map<CString, CString> map;
  return map;
}

NoDialogScope::NoDialogScope() { ++g_noDialogDepth; }
NoDialogScope::~NoDialogScope() { --g_noDialogDepth; }
bool DialogsAllowed() { return g_noDialogDepth == 0; }
const std::vector<CString>& PendingMissingFonts() { return g_pending; }

bool AskPendingMissingFonts() {
  // Returns at once inside a NoDialogScope and leaves both lists for a later call.
  if (!DialogsAllowed()) return false;
  bool changed = false;
  // The list is taken over and emptied before the first dialog, so a font noted while one is
  // showing goes into the fresh list and not into the one being walked.
  const std::vector<CString> pending = std::move(g_pending);
  g_pending.clear();
  for (const CString& path : pending) {
    // A font may have been replaced or refused since it was noted, and is then not asked about
    // twice.
    if (Substitutes().count(path) || g_refused.count(path)) continue;
    CString replacement;
    if (FontServices().AskMissingVectorFont(FileNamePart(path), path, CDocFonts::VectorFontFolder(), &replacement) &&
        !replacement.IsEmpty()) {
      Substitutes()[path] = replacement;
      changed = true;
    } else {
      g_refused.insert(path);
    }
  }
  const std::vector<CString> indexes = std::move(g_pendingIndex);
  g_pendingIndex.clear();
  for (const CString& index : indexes) ShowMissingIndex(index);
  // True only if a replacement was chosen; refusals and index messages do not count.
  return changed;
}

// Refuses without asking what was noted since before was taken: with A before and A, B now, B is
// refused and returned while A stays pending. The argument must be a copy, because the reference
// from PendingMissingFonts would contain the new names too.
std::vector<CString> RefuseNewPendingFonts(const std::vector<CString>& before) {
  std::vector<CString> refused;
  for (auto it = g_pending.begin(); it != g_pending.end();) {
    if (std::find(before.begin(), before.end(), *it) != before.end()) {
      ++it;
      continue;
    }
    g_refused.insert(*it);
    refused.push_back(*it);
    it = g_pending.erase(it);
  }
  return refused;
}

// Refused fonts can be asked for again after this. The open font and the source folder are not
// touched.
void ResetMissingFontState() {
  g_pending.clear();
  g_pendingIndex.clear();
  g_refused.clear();
  Substitutes().clear();
}

}  // namespace vlm
