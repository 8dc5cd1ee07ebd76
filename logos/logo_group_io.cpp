// Reading and writing group files.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "logos/logo_group.h"
#include "logos/logo_library.h"
#include "elements/format_level.h"
#include "path/path_settings.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "raster/picture.h"

namespace {

// Reads and writes group files through CArchive, with the header, thumbnail block and keyword
// index each handled by a helper that consumes its fields in file order. ReadFrom chains these
// helpers and then reads the logos, while ReadGroupHeader, ReadGroupKind and ReadThumbnail stop as
// soon as they have what they need. Archive errors travel as exceptions up to the methods that
// open the file, which turn them into a failure result. WriteGroup writes in the same field order,
// and whole files are replaced through WriteFileAtomically.
constexpr int kMaxThumbnailSide = 1024;
constexpr UINT kDamagedKeywordsMessage = 2555;

// Sets the loading flag of the element readers for one group read.
class ReadingLogos {
 public:
  ReadingLogos() : m_old(g_readingLogoGroup) { g_readingLogoGroup = true; }
  // Puts back the earlier value and not false, also when an exception leaves the read, so a nested
  // read does not clear the flag.
  ~ReadingLogos() { g_readingLogoGroup = m_old; }

 private:
  bool m_old;
};

bool OpenForReading(const std::filesystem::path& path, CFile& file) {
  try {
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary)) return false;
    return file.GetLength() > 0;
  } catch (const CException&) {
    return false;
  }
}

// The header fields up to the thumbnail flag.
struct Header {
  int word = 0;
  int kind = 0;
  int count = 0;
  double price = 0.0;
  CString text1, text2;
};

// Reads the header; false for a refused or unknown header word or an
// impossible count. Archive errors pass on.
bool ReadHeader(CArchive& ar, Header* h) {
  if (!CLogo::IsReadableHeader(&h->word, ar)) return false;
  // Words other than 2 and 3 are turned down as well, since the layout of the fields that follow
  // depends on the word.
  if (h->word != CLogo::kCurrentHeaderWord && h->word != CLogo::kTextHeaderWord) return false;
  ar >> h->kind >> h->count;
  if (h->count < 0) return false;
  if (h->word == CLogo::kCurrentHeaderWord) {
    ar >> h->price;
  } else {
    ar >> h->text1 >> h->text2 >> h->price;
  }
  return true;
}

// Reads the thumbnail block; a picture that is not 24 bits is skipped (out
// stays empty). False for an impossible block.
bool ReadThumbnailBlock(CArchive& ar, RasterImage* out) {
  int flag = 0;
  ar >> flag;
  if (flag != 1) return true;
  int width = 0, height = 0, bits = 0, extra1 = 0, extra2 = 0;
  ar >> width >> height >> bits >> extra1 >> extra2;
  if (width <= 0 || height <= 0 || width > kMaxThumbnailSide || height > kMaxThumbnailSide) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  // Row length in whole bytes, worked out from width and bits and not from the stored value: 48
  // pixels take 144 bytes at 24 bits and 6 at 1 bit.
  const std::size_t row = (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 7) / 8;
  ar.CheckCount(static_cast<ULONGLONG>(height), row);
  std::vector<BYTE> bytes(row);
  // Rows are read even when they are not kept, because the keyword index starts right after them.
  const bool keep = bits == 24 && out;
  if (keep) out->Create(width, height, 24);
  for (int y = 0; y < height; ++y) {
    ar.EnsureRead(bytes.data(), row);
    if (keep) std::copy(bytes.begin(), bytes.end(), out->ScanLine(y));
  }
  return true;
}

void WriteThumbnailBlock(CArchive& ar, const RasterImage& image) {
  if (!image.IsAllocated() || image.BitsPerPixel() != 24) {
    ar << 0;
    return;
  }
  const int width = image.Width(), height = image.Height();
  const int row = (width * 24 + 7) / 8;
  ar << 1 << width << height << 24 << row << 0;
  for (int y = 0; y < height; ++y) ar.Write(image.ScanLine(y), static_cast<std::size_t>(row));
}

bool ReadKeywordIndex(CArchive& ar, std::vector<int>* counts, std::vector<CString>* words) {
  ULONGLONG n = ar.ReadCount();
  ar.CheckCount(n, sizeof(int));
  counts->resize(static_cast<std::size_t>(n));
  for (int& c : *counts) ar >> c;
  n = ar.ReadCount();
  ar.CheckCount(n, 1);
  words->clear();
  words->reserve(static_cast<std::size_t>(n));
  for (ULONGLONG i = 0; i < n; ++i) words->push_back(ar.ReadString8());
  return true;
}

// The counts do not describe the strings: a negative count, or a total that
// is not the number of strings.
bool KeywordIndexDamaged(const std::vector<int>& counts, std::size_t words) {
  // A 64-bit sum does not wrap where an int could. Counts 2 and 3 match five strings; with four
  // strings the index is damaged.
  long long total = 0;
  for (int c : counts) {
    if (c < 0) return true;
    total += c;
  }
  return total != static_cast<long long>(words);
}

// Makes the counts describe the strings: negative counts become 0, the
// last counts shrink to the strings there are, and strings left over go to
// the last logo.
void RepairKeywordIndex(std::vector<int>* counts, std::vector<CString>* words, int logoCount) {
  // For three logos and four strings, counts 2, -1, 5 become 2, 0, 2. For three logos, five
  // strings and counts 1, 1 the vector first grows to 1, 1, 0, and the three strings left over
  // make it 1, 1, 3.
  counts->resize(static_cast<std::size_t>(std::max(0, logoCount)), 0);
  long long left = static_cast<long long>(words->size());
  for (int& c : *counts) {
    c = static_cast<int>(std::clamp<long long>(c, 0, left));
    left -= c;
  }
  if (left > 0) {
    if (counts->empty())
      words->clear();
    else
      counts->back() += static_cast<int>(left);
  }
}

}  // namespace

int CLogo::IsReadableHeader(int* headerWord, CArchive& ar) {
  int word = 0;
  ar >> word;
  if (headerWord) *headerWord = word;
  return IsRefusedHeaderWord(word) ? 0 : 1;
}

// Fills the members as it goes, so false or an exception can leave them half set; CLogoLoad then
// clears the lists and ReadGroupIndex drops its temporary group.
bool CLogo::ReadFrom(CArchive& ar, int limit, bool withLogos) {
  Header h;
  if (!ReadHeader(ar, &h)) return false;
  // Every logo takes at least an object tag and a few bytes.
  ar.CheckCount(static_cast<ULONGLONG>(h.count), 6);
  m_headerWord = h.word;
  m_kind = h.kind;
  // The number in the file, which exceeds the logos loaded when limit is smaller; CLogoLoad needs
  // it to tell whether the group is whole.
  m_storedCount = h.count;
  m_groupPrice = h.price;
  m_groupText1 = h.text1;
  m_groupText2 = h.text2;
  if (!ReadThumbnailBlock(ar, &m_thumbnail)) return false;
  if (!ReadKeywordIndex(ar, &m_keywordCounts, &m_keywords)) return false;
  if (!withLogos) return true;
  const int wanted = limit < 0 ? h.count : std::min(limit, h.count);
  ReadingLogos flag;
  for (int i = 0; i < wanted; ++i) {
    // The pointer is owned locally until the cast has shown an EPicture, so an object of another
    // class is deleted on return.
    std::unique_ptr<CObject> object(ar.ReadOwnedObject(RUNTIME_CLASS(EPicture)));
    auto* logo = dynamic_cast<EPicture*>(object.get());
    if (!logo) return false;
    object.release();
    m_logos.push_back(logo);
  }
  return true;
}

void CLogo::CLogoLoad(const std::filesystem::path& path, int* ok, int* pages, int limit) {
  int dummyOk = 0, dummyPages = 0;
  if (!ok) ok = &dummyOk;
  if (!pages) pages = &dummyPages;
  *ok = 0;
  *pages = 0;
  // Drops the old content first, so a failed load leaves no logos; m_path still names the file
  // that was tried.
  Clear();
  m_path = path;
  CFile file;
  if (!OpenForReading(path, file)) return;
  m_fileSize = static_cast<long long>(file.GetLength());
  bool read = false;
  try {
    CArchive ar(&file, CArchive::load);
    ar.m_strFileName = CStringFromPath(path);
    read = ReadFrom(ar, limit, true);
  } catch (const CException&) {
    read = false;
  } catch (const std::exception&) {
    read = false;
  }
  if (!read) {
    Clear();
    return;
  }
  // Answering No still loads the group: the keyword lookups clamp to the strings there are.
  if (KeywordIndexDamaged(m_keywordCounts, m_keywords.size()) &&
      AfxMessageBox(kDamagedKeywordsMessage, MB_YESNO | MB_ICONQUESTION) == IDYES) {
    RepairKeywordIndex(&m_keywordCounts, &m_keywords, m_storedCount);
    // Only a whole group can be written back.
    if (limit < 0 || limit >= m_storedCount) SaveGroupFile(path, false);
  }
  CollectPrices();
  *pages = (GetLogoCount() + logos::LOGOS_PER_PAGE - 1) / logos::LOGOS_PER_PAGE;
  *ok = 1;
}

CLogo* CLogo::CLogoLoadAll(const std::filesystem::path& path) {
  auto group = std::make_unique<CLogo>();
  int ok = 0, pages = 0;
  group->CLogoLoad(path, &ok, &pages, -1);
  return ok ? group.release() : nullptr;
}

// Members are set after the whole header has been read, so a refused header leaves the object as
// it was. A result of 0 also stands for a valid group without logos.
int CLogo::ReadGroupHeader(const std::filesystem::path& path) {
  CFile file;
  if (!OpenForReading(path, file)) return 0;
  try {
    CArchive ar(&file, CArchive::load);
    Header h;
    if (!ReadHeader(ar, &h)) return 0;
    m_path = path;
    m_fileSize = static_cast<long long>(file.GetLength());
    m_headerWord = h.word;
    m_kind = h.kind;
    m_groupPrice = h.price;
    m_groupText1 = h.text1;
    m_groupText2 = h.text2;
    return h.count;
  } catch (const CException&) {
    return 0;
  }
}

int CLogo::ReadGroupKind(const std::filesystem::path& path) {
  CFile file;
  if (!OpenForReading(path, file)) return 0;
  try {
    CArchive ar(&file, CArchive::load);
    int word = 0;
    // Just the older words count as refused here; for other words the kind is returned as stored,
    // without the stricter test in ReadHeader.
    if (!IsReadableHeader(&word, ar)) return 1;
    int kind = 0;
    ar >> kind;
    return kind;
  } catch (const CException&) {
    return 0;
  }
}

bool CLogo::ReadGroupIndex(const std::filesystem::path& path, std::vector<int>* counts, std::vector<CString>* keywords) {
  std::vector<int> c;
  std::vector<CString> k;
  CFile file;
  bool ok = false;
  if (OpenForReading(path, file)) {
    try {
      CArchive ar(&file, CArchive::load);
      CLogo group;
      ok = group.ReadFrom(ar, 0, false);
      if (ok) {
        c = group.m_keywordCounts;
        k = group.m_keywords;
      }
    } catch (const CException&) {
      ok = false;
    }
  }
  if (counts) *counts = ok ? std::move(c) : std::vector<int>();
  if (keywords) *keywords = ok ? std::move(k) : std::vector<CString>();
  return ok;
}

bool CLogo::ReadThumbnail(const std::filesystem::path& path, RasterImage* out) {
  if (!out) return false;
  out->Free();
  CFile file;
  if (!OpenForReading(path, file)) return false;
  try {
    CArchive ar(&file, CArchive::load);
    Header h;
    if (!ReadHeader(ar, &h)) return false;
    RasterImage image;
    if (!ReadThumbnailBlock(ar, &image) || !image.IsAllocated()) return false;
    *out = std::move(image);
    return true;
  } catch (const CException&) {
    out->Free();
    return false;
  }
}

bool CLogo::WriteGroup(CArchive& ar, bool refresh) {
  if (refresh || !m_thumbnail.IsAllocated()) RefreshThumbnail();
  // Texts or a price need header word 3, so a file read with word 2 and a price of 9.50 goes back
  // as word 3 with two empty texts. Word 2 is thus written with price 0 alone.
  const bool texts = !m_groupText1.IsEmpty() || !m_groupText2.IsEmpty() || m_groupPrice != 0.0;
  m_headerWord = texts ? kTextHeaderWord : kCurrentHeaderWord;
  ar << m_headerWord << m_kind << GetLogoCount();
  if (texts)
    ar << m_groupText1 << m_groupText2 << m_groupPrice;
  else
    ar << m_groupPrice;
  WriteThumbnailBlock(ar, m_thumbnail);
  ar.WriteCount(m_keywordCounts.size());
  for (int c : m_keywordCounts) ar << c;
  ar.WriteCount(m_keywords.size());
  for (const CString& k : m_keywords) ar << k;
  // The MFC flag marks a class whose reader accepts several schema numbers; each logo gets the
  // current format level before it is written.
  const UINT schema = static_cast<UINT>(g_formatLevel) | VERSIONABLE_SCHEMA;
  for (EPicture* logo : m_logos) {
    logo->SetRuntimeSchema(schema);
    ar.WriteObject(logo);
  }
  return true;
}

bool CLogo::SaveGroupFile(const std::filesystem::path& path, bool refresh) {
  try {
    WriteFileAtomically(path, [&](CFile& file) {
      CArchive ar(&file, CArchive::store);
      ar.m_strFileName = CStringFromPath(path);
      WriteGroup(ar, refresh);
      // Closing inside the callback flushes the archive buffer while the file is still open, so a
      // write error surfaces here as an exception and the save fails.
      ar.Close();
    });
  } catch (const CException&) {
    return false;
  }
  // Path and size change after a successful write and not before, so they keep describing the
  // earlier file when the save fails.
  m_path = path;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec) m_fileSize = static_cast<long long>(size);
  return true;
}

int CLogo::CreateEmptyGroupFile(const std::filesystem::path& path, int format, bool refresh) {
  bool ok = true;
  try {
    WriteFileAtomically(path, [&](CFile& file) {
      CArchive ar(&file, CArchive::store);
      CLogo empty;
      // Formats outside 2003 to 2005 are not written as given: WriteGroup picks the word, which is
      // 2 for a group without texts or price.
      if (IsRefusedHeaderWord(format)) {
        // An older group file: header word, kind, no logo, price, no
        // picture, no keyword.
        ar << format << 0 << 0 << 0.0 << 0;
        ar.WriteCount(0);
        ar.WriteCount(0);
      } else {
        empty.RefreshThumbnail();
        empty.WriteGroup(ar, refresh);
      }
      ar.Close();
    });
  } catch (const CException&) {
    ok = false;
  }
  if (!ok) {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing; the result is 0 either way.
    std::filesystem::remove(path, ec);
    return 0;
  }
  return 1;
}

int CLogo::WriteGroupKind(const std::filesystem::path& path, int kind, bool locked) {
  const int value = locked ? kLockedKind : kind;
  try {
    CFile file;
    if (!file.Open(path, CFile::modeReadWrite | CFile::typeBinary)) return 0;
    // The header word and the kind word take 4 bytes each, so a file under 8 bytes has no kind to
    // replace. The 4 bytes are changed in place and the rest of the group is not rewritten.
    if (file.GetLength() < 8) return 0;
    file.Seek(4, CFile::begin);
    file.Write(&value, sizeof value);
    file.Close();
    return 1;
  } catch (const CException&) {
    return 0;
  }
}
