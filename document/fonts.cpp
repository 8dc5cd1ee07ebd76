/*
 * Stores the fonts a drawing uses in its archive and installs them again when the drawing is
 * loaded. Vector fonts travel as a font file, its index file and a display name, TrueType fonts as
 * a name and one block of data. Each load method reads exactly the fields its save method wrote,
 * in the same order, and reads a record to its end before deciding whether to install it, so that
 * the next record is found in its place. Vector font files are looked up without regard to case in
 * one folder, which also holds the list of display names. That folder and the font system are
 * shared settings that can be replaced.
 */
#include "document/fonts.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <system_error>

#include "document/archive_util.h"
#include "platform/archive.h"
#include "platform/atomic_write.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/message.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

// Not owned: whoever sets it must keep it alive until it is replaced. Null selects the default
// font system.
IFontSystem* g_fontSystem = nullptr;
std::optional<fs::path> g_vectorFontFolder;

const char kFontListName[] = "WinFile.NAM";
const UINT kIdsFontExists = 2683;

bool EqualNoCase(const CString& a, const CString& b) { return a.CompareNoCase(b.GetString()) == 0; }

// The file of the folder whose name equals the name (Windows-1252, as the
// drawing stores it) without regard to case.
std::optional<fs::path> FindNoCase(const fs::path& folder, const CString& name) {
  // The error code overloads make a missing folder answer "not found" instead of throwing. The
  // folder is listed only when the exact name fails.
  std::error_code ec;
  const fs::path exact = folder / PathFromCString(name);
  if (fs::is_regular_file(exact, ec)) return exact;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    if (EqualNoCase(CStringFromPath(it->path().filename()), name)) return it->path();
  }
  return std::nullopt;
}

// When the file cannot be opened, data keeps its former content, so a caller that reuses the
// vector must clear it on failure. An empty file counts as read.
bool ReadWholeFile(const fs::path& file, std::vector<std::uint8_t>& data) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Whole or not at all: a font replaced keeps its old bytes when the new ones
// cannot all be written.
bool WriteWholeFile(const fs::path& file, const std::vector<std::uint8_t>& data) {
  try {
    WriteBytesAtomically(file, data.data(), data.size());
    return true;
  } catch (const CException&) {
    return false;
  }
}

void WriteBlob(CArchive& ar, const std::vector<std::uint8_t>& data) {
  ar << static_cast<std::int32_t>(data.size());
  if (!data.empty()) ar.Write(data.data(), static_cast<UINT>(data.size()));
}

std::vector<std::uint8_t> ReadBlob(CArchive& ar) {
  std::int32_t size = 0;
  ar >> size;
  // Tested while still signed: cast to an unsigned type, -1 would become an enormous size.
  if (size < 0) AfxThrowArchiveException(CArchiveException::badIndex);
  docarchive::CheckCount(ar, static_cast<std::uint64_t>(size), 1);
  std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
  // A short read throws, so a block that was cut off is never handed on as a whole font.
  if (size > 0 && ar.Read(data.data(), static_cast<UINT>(size)) != static_cast<UINT>(size))
    AfxThrowArchiveException(CArchiveException::endOfFile);
  return data;
}

// The font list file: a profile-style text file; only section "FILE" is used.
std::vector<std::string> ReadLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // The file is read in binary, so the CR is still there. SetDisplayName adds CR LF to each
    // line, and a CR left in place would pile up with every save.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string Trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

bool IsSection(const std::string& line, std::string* name) {
  const std::string t = Trimmed(line);
  // The size test also keeps front and back from being called on an empty string.
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  if (name) *name = t.substr(1, t.size() - 2);
  return true;
}

// Control characters would break the line structure of the list file.
CString WithoutControls(const CString& text) {
  CString out;
  for (int i = 0; i < text.GetLength(); ++i) {
    // Unsigned, because accented Windows-1252 letters lie above 127; as negative chars they would
    // fail the test against 32 and be dropped.
    const auto c = static_cast<unsigned char>(text.GetAt(i));
    if (c >= 32 && c != 127) out.AppendChar(static_cast<char>(c));
  }
  return out;
}

}  // namespace

fs::path CDocFonts::VectorFontFolder() {
  if (g_vectorFontFolder) return *g_vectorFontFolder;
  return fs::path(UserDataDir()) / "VLM";
}

// An empty path returns to the default folder under the user's data.
void CDocFonts::SetVectorFontFolder(const fs::path& folder) {
  if (folder.empty())
    g_vectorFontFolder.reset();
  else
    g_vectorFontFolder = folder;
}

IFontSystem& CDocFonts::FontSystem() { return g_fontSystem ? *g_fontSystem : DefaultFontSystem(); }

void CDocFonts::SetFontSystem(IFontSystem* system) { g_fontSystem = system; }

namespace {

// Font files copied from disks that ignore case keep whatever case they had:
// the exact name first, then the same name in another case in its folder.
fs::path AnyCase(const fs::path& file) {
  std::error_code ec;
  if (file.empty() || fs::exists(file, ec)) return file;
  // A bare file name is searched for in the current folder and comes back bare too. When nothing
  // matches, the path is returned as it was asked for.
  const auto found = FindNoCase(file.has_parent_path() ? file.parent_path() : fs::path("."), CStringFromPath(file.filename()));
  if (!found) return file;
  return file.has_parent_path() ? *found : found->filename();
}

}  // namespace

fs::path CDocFonts::VectorFontFile(const CString& name) {
  // A bare name belongs to the font folder; one with a separator is used as the path it spells.
  if (!name.IsEmpty() && name.Find('/') < 0 && name.Find('\\') < 0) return AnyCase(VectorFontFolder() / PathFromCString(name));
  return AnyCase(PathFromCString(name));
}

CString CDocFonts::VectorFontName(const fs::path& file) {
  // When the whole path cannot be held in a CString, the file name alone is kept, and
  // VectorFontFile looks for that in the font folder.
  return CStringFromPath(PathFitsCString(file) ? file : file.filename());
}

CString CDocFonts::FileNamePart(const CString& name) {
  const int back = name.ReverseFind('\\');
  const int slash = name.ReverseFind('/');
  // Stored names may use either separator, so the last of both counts. "C:\FONTS\ROMAN.VLM" has it
  // at 8 and gives "ROMAN.VLM"; without any, both are -1 and the name stays whole.
  const int cut = std::max(back, slash);
  return cut < 0 ? name : name.Mid(cut + 1);
}

// Reduces a name read from a drawing to a plain file name, or answers an empty string to refuse
// it. A colon is refused because it can name a drive, and ".vlm" alone because nothing precedes
// the ending. IndexFileName relies on that four-character ending.
CString CDocFonts::SafeFontFileName(const CString& stored) {
  const CString name = FileNamePart(stored);
  if (name.IsEmpty() || name == "." || name == "..") return CString();
  for (int i = 0; i < name.GetLength(); ++i) {
    const auto c = static_cast<unsigned char>(name.GetAt(i));
    if (c < 32 || c == 127 || c == ':') return CString();
  }
  // A vector font file is "<name>.vlm"; anything else is not ours to write.
  if (name.GetLength() <= 4 || name.Right(4).CompareNoCase(".vlm") != 0) return CString();
  return name;
}

CString CDocFonts::IndexFileName(const CString& fontFile) {
  // "ROMAN.VLM" has 9 characters, so 5 are kept and the index is "ROMANind.vlm". The max keeps the
  // count from going negative for names under four characters.
  return fontFile.Left(std::max(0, fontFile.GetLength() - 4)) + "ind.vlm";
}

CString CDocFonts::DisplayName(const CString& fileName) {
  const fs::path list = VectorFontFolder() / kFontListName;
  std::string section;
  for (const std::string& line : ReadLines(list)) {
    std::string name;
    if (IsSection(line, &name)) {
      section = name;
      continue;
    }
    if (!EqualNoCase(CString(section), "FILE")) continue;
    // The first "=" divides the line, so a display name may contain others.
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (EqualNoCase(CString(Trimmed(line.substr(0, eq))), fileName)) {
      CString value(Trimmed(line.substr(eq + 1)));
      return value.Left(256);
    }
  }
  return fileName.Left(256);
}

void CDocFonts::SetDisplayName(const CString& fileName, const CString& displayName) {
  const fs::path list = VectorFontFolder() / kFontListName;
  std::vector<std::string> lines = ReadLines(list);
  // Only the display name is filtered. The file name is written as it comes, so it must hold no
  // line breaks, which SafeFontFileName ensures for names from a drawing.
  const std::string entry = fileName.str() + "=" + WithoutControls(displayName).str();
  std::string section;
  bool inFile = false;
  bool done = false;
  // Where a new entry would go; npos means that no FILE section has been seen.
  std::size_t insertAt = std::string::npos;
  for (std::size_t i = 0; i < lines.size() && !done; ++i) {
    std::string name;
    if (IsSection(lines[i], &name)) {
      if (inFile) {
        insertAt = i;
        break;
      }
      inFile = EqualNoCase(CString(name), "FILE");
      if (inFile) insertAt = i + 1;
      continue;
    }
    if (!inFile) continue;
    // Keeps a new entry above blank lines at the end of the file: after "[FILE]", "a.vlm=A" and an
    // empty line, insertAt is 2. If another section follows, the entry goes right before its
    // header instead.
    if (!Trimmed(lines[i]).empty()) insertAt = i + 1;
    const auto eq = lines[i].find('=');
    if (eq != std::string::npos && EqualNoCase(CString(Trimmed(lines[i].substr(0, eq))), fileName)) {
      lines[i] = entry;
      done = true;
    }
  }
  if (!done) {
    if (insertAt == std::string::npos) {
      lines.push_back("[FILE]");
      lines.push_back(entry);
    } else {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
    }
  }
  std::error_code ec;
  fs::create_directories(list.parent_path(), ec);
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  try {
    WriteBytesAtomically(list, text.data(), text.size());
  } catch (const CException&) {
    // The list stays as it was.
  }
}

void CDocFonts::SaveVectorFonts(const std::vector<FontUse>& uses, CArchive& ar) {
  std::vector<CString> names;
  for (const FontUse& use : uses) {
    if (use.trueType) continue;
    const CString name = FileNamePart(use.name);
    if (name.IsEmpty()) continue;
    // Compared without folder or case, so "C:\A\ROMAN.VLM" and "roman.vlm" are stored once.
    const bool listed = std::any_of(names.begin(), names.end(),
                                    [&](const CString& n) { return EqualNoCase(n, name); });
    if (!listed) names.push_back(name);
  }
  ar << static_cast<std::int32_t>(names.size());
  const fs::path folder = VectorFontFolder();
  for (const CString& name : names) {
    const auto font = FindNoCase(folder, name);
    const auto index = FindNoCase(folder, IndexFileName(name));
    const bool present = font && index;
    // The count already written includes fonts that were not found, so each of those still needs
    // its 0 here.
    ar << std::int32_t(present ? 1 : 0);
    if (!present) continue;
    ar << name << DisplayName(name);
    std::vector<std::uint8_t> data;
    if (!ReadWholeFile(*font, data)) data.clear();
    WriteBlob(ar, data);
    // The vector still holds the font's bytes; without the clear, an index that cannot be opened
    // would be stored as a second copy of the font.
    if (!ReadWholeFile(*index, data)) data.clear();
    WriteBlob(ar, data);
  }
}

void CDocFonts::SaveTrueTypeFonts(const std::vector<FontUse>& uses, CArchive& ar) {
  std::vector<const FontUse*> fonts;
  for (const FontUse& use : uses) {
    if (!use.trueType) continue;
    const CString name = FileNamePart(use.name);
    const bool listed = std::any_of(fonts.begin(), fonts.end(), [&](const FontUse* f) {
      return EqualNoCase(FileNamePart(f->name), name);
    });
    if (!listed) fonts.push_back(&use);
  }
  IFontSystem& system = FontSystem();
  // Must come before the count is written: these records have no presence flag, so the count has
  // to match them exactly.
  std::erase_if(fonts, [&](const FontUse* f) { return !system.MayEmbed(f->logFont); });
  ar << static_cast<std::int32_t>(fonts.size());
  for (const FontUse* f : fonts) {
    ar << FileNamePart(f->name);
    std::vector<std::uint8_t> data;
    // A font whose data cannot be had is stored empty: the record stays
    // readable and a reader installs nothing for it.
    if (!system.GetFontData(f->logFont, data)) data.clear();
    WriteBlob(ar, data);
  }
}

void CDocFonts::LoadVectorFonts(CArchive& ar) {
  std::int32_t count = 0;
  ar >> count;
  if (count <= 0) return;
  // 4 bytes is the shortest record, the flag of a font that was not present.
  docarchive::CheckCount(ar, static_cast<std::uint64_t>(count), 4);
  const fs::path folder = VectorFontFolder();
  std::error_code ec;
  fs::create_directories(folder, ec);
  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t present = 0;
    ar >> present;
    if (present != 1) continue;
    CString storedName, displayName;
    ar >> storedName >> displayName;
    const std::vector<std::uint8_t> fontData = ReadBlob(ar);
    const std::vector<std::uint8_t> indexData = ReadBlob(ar);

    const CString name = SafeFontFileName(storedName);
    if (name.IsEmpty()) continue;  // a name that does not stay in the font folder
    const CString indexName = IndexFileName(name);
    const auto font = FindNoCase(folder, name);
    const auto index = FindNoCase(folder, indexName);
    bool install = true;
    // Only sizes are compared. With 5000 and 800 bytes on disk, a drawing bringing 5000 and 900
    // makes the user choose; if both sizes agree or both differ, the installed pair stays. If
    // either file is missing, the font is installed without asking.
    if (font && index) {
      const bool sameFont = fs::file_size(*font, ec) == fontData.size() && !ec;
      const bool sameIndex = fs::file_size(*index, ec) == indexData.size() && !ec;
      if (sameFont != sameIndex)
        install = AfxMessageBox(kIdsFontExists, MB_YESNO) == IDYES;
      else
        install = false;
    }
    // The saver leaves a block empty when it could not read the file; such a record must not
    // replace anything.
    if (!install || fontData.empty() || indexData.empty()) continue;
    SetDisplayName(name, displayName);
    // Writing to the path that was found keeps the case used on disk, so no second file differing
    // only in case appears.
    WriteWholeFile(font ? *font : folder / PathFromCString(name), fontData);
    WriteWholeFile(index ? *index : folder / PathFromCString(indexName), indexData);
  }
}

void CDocFonts::LoadTrueTypeFonts(CArchive& ar) {
  std::int32_t count = 0;
  ar >> count;
  if (count <= 0) return;
  docarchive::CheckCount(ar, static_cast<std::uint64_t>(count), 5);
  const fs::path folder = VectorFontFolder();
  std::error_code ec;
  fs::create_directories(folder, ec);
  IFontSystem& system = FontSystem();
  for (std::int32_t i = 0; i < count; ++i) {
    CString name;
    ar >> name;
    const std::vector<std::uint8_t> data = ReadBlob(ar);
    if (data.empty() || system.IsInstalled(FileNamePart(name))) continue;
    fs::path file;
    // The file takes the first free number, wvlm3.ttf if 1 and 2 exist, and the stored name plays
    // no part in the path. If every number is taken, file stays empty and the font is skipped.
    for (int n = 1; n < 100000; ++n) {
      fs::path candidate = folder / ("wvlm" + std::to_string(n) + ".ttf");
      if (!fs::exists(candidate, ec)) {
        file = candidate;
        break;
      }
    }
    if (file.empty() || !WriteWholeFile(file, data)) continue;
    system.AddApplicationFont(file);
  }
}
