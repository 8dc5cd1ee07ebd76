/*
 * Keeps an in-memory index of a package's records and carries out changes by rebuilding the file
 * from whole records. An index position says where an entry stands in the list, while its id says
 * where the record stands in the offset table; sorting moves positions and leaves ids alone. A
 * change collects the ids in index order, loads the records, alters both lists, writes the package
 * with Replace and then calls RebuildIndex, which reads the new table and names. All reads share
 * one stream, so each reader clears its state and seeks before it reads. A damaged package counts
 * as empty, which keeps the maintenance operations from rewriting it.
 */
#include "fonts/signature_package.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <sstream>
#include <system_error>

#include "fonts/outline_matching.h"
#include "platform/atomic_write.h"
#include "platform/exceptions.h"
#include "platform/message.h"
#include "platform/strings.h"

namespace fonts {

namespace fs = std::filesystem;

namespace {

// Keeps the low 16 bits, low byte first: 300 (0x012C) is written as 2C 01.
void Put16(std::string& out, int v) {
  const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
  out.push_back(static_cast<char>(u & 0xFF));
  out.push_back(static_cast<char>(u >> 8));
}

// Larger values wrap, so a caller must refuse them before the bytes reach a file, as Replace does.
void Put32(std::string& out, std::int64_t v) {
  const auto u = static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

bool Get16(std::istream& in, std::int16_t& v) {
  unsigned char b[2];
  if (!in.read(reinterpret_cast<char*>(b), 2)) return false;
  v = static_cast<std::int16_t>(b[0] | (b[1] << 8));
  return true;
}

// The bytes are widened to unsigned before shifting, since the top one could otherwise run into
// the sign bit of an int. On a short read v keeps its old value.
bool Get32(std::istream& in, std::int32_t& v) {
  unsigned char b[4];
  if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
  v = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                                (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
  return true;
}

std::string ReadWholeFile(const fs::path& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  if (!ok) return {};
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ok = !in.bad();
  return bytes;
}

CString PathText(const fs::path& p) { return CString::FromUtf8(p.string()); }

// The message of the id with its "%1" replaced by the name.
CString NamedText(unsigned id, const CString& name) {
  CString text = LoadStringId(id);
  text.Replace("%1", name);
  return text;
}

void CannotAdd(const fs::path& path) { AfxMessageBox(NamedText(kStrFileNotAdded, PathText(path)), MB_OK); }

}  // namespace

CListeFontFile::~CListeFontFile() { Close(); }

// The state flags are cleared as well, so an earlier failed read is not carried over to the next
// file opened.
void CListeFontFile::Close() {
  if (m_file.is_open()) m_file.close();
  m_file.clear();
}

// Each length is checked against its limits before it sizes a string, so minLength and minText
// must not be negative. On failure the head may be partly filled and only ok tells. On success the
// stream stands just behind the text, where ReadRecordHeader goes on reading.
CListeFontFile::SignatureHead CListeFontFile::ReadSignatureHead(std::istream& in, int minLength, int maxLength,
                                                                int minText, int maxText) {
  SignatureHead head;
  if (!Get16(in, head.length) || head.length < minLength || head.length > maxLength) return head;
  head.characters.resize(static_cast<std::size_t>(head.length));
  if (head.length > 0 && !in.read(head.characters.data(), head.length)) return head;
  std::int16_t t = 0;
  if (!Get16(in, t) || t < minText || t > maxText) return head;
  head.text.resize(static_cast<std::size_t>(t));
  if (t > 0 && !in.read(head.text.data(), t)) return head;
  head.ok = true;
  return head;
}

// Sets m_length and m_kind along the way, even when the table is then refused. The five bytes
// required are the kind and the count; a stream that is not open reports length -1 and fails the
// same test.
bool CListeFontFile::ReadTable(std::vector<std::int32_t>& offsets) {
  offsets.clear();
  m_file.clear();
  m_file.seekg(0, std::ios::end);
  const std::streamoff length = m_file.tellg();
  if (length < 5 || length > INT_MAX) return false;
  m_length = static_cast<int>(length);
  m_file.seekg(0);
  char kind = 0;
  std::int32_t count = 0;
  if (!m_file.get(kind) || !Get32(m_file, count)) return false;
  m_kind = static_cast<std::uint8_t>(kind);
  // A damaged package: a table that does not fit the file, or offsets
  // outside the records' area or going backwards.
  if (count < 0 || 5 + 4LL * count > length) return false;
  offsets.resize(static_cast<std::size_t>(count));
  // The first record may not start before the end of the table. With two records in a file of 43
  // bytes that end is 5 + 4 x 2 = 13: offsets 13 and 23 pass, 23 and 13 do not. Equal offsets pass
  // and mean an empty record.
  std::int64_t previous = 5 + 4LL * count;
  for (auto& v : offsets) {
    if (!Get32(m_file, v) || v < previous || v > length) {
      offsets.clear();
      return false;
    }
    previous = v;
  }
  return true;
}

bool CListeFontFile::Open(const fs::path& path) {
  Close();
  m_entries.clear();
  m_count = 0;
  m_empty = 1;
  m_damaged = false;
  m_length = 0;
  std::error_code ec;
  // The path is made absolute because Replace opens it again later, when the current folder may be
  // another one.
  m_path = fs::absolute(path, ec);
  if (ec) m_path = path;
  m_file.open(m_path, std::ios::binary);
  if (!m_file) {
    // A new, empty package.
    m_file.clear();
    std::string bytes;
    bytes.push_back('1');
    Put32(bytes, 0);
    {
      // The inner block closes the writer, so its five bytes are flushed before the file is opened
      // for reading.
      std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    m_kind = '1';
    m_length = 5;
    m_file.open(m_path, std::ios::binary);
    return true;
  }
  std::vector<std::int32_t> offsets;
  if (!ReadTable(offsets)) {
    // The index stays empty and m_empty stays 1, so the record operations turn back early; the
    // caller has to ask IsDamaged to tell this from an empty package.
    m_damaged = true;
    return true;
  }
  m_count = static_cast<int>(offsets.size());
  m_empty = m_count == 0;
  // The first index follows the table, with position equal to id until SortBySize changes it.
  std::vector<int> ids(static_cast<std::size_t>(m_count));
  for (int i = 0; i < m_count; ++i) ids[static_cast<std::size_t>(i)] = i;
  if (!m_empty) RebuildIndex(ids);
  return true;
}

bool CListeFontFile::Reopen(const fs::path& path) { return Open(path); }

int CListeFontFile::GetRecordOffset(int position) const {
  if (position < 0 || position >= static_cast<int>(m_entries.size())) return -1;
  return m_entries[static_cast<std::size_t>(position)].offset;
}

int CListeFontFile::GetRecordSize(int position) const {
  if (position < 0 || position >= static_cast<int>(m_entries.size())) return -1;
  return m_entries[static_cast<std::size_t>(position)].size;
}

// Gives a position in the index, not an id, and the first one when names repeat. Positions go
// stale after a sort or a rebuild.
int CListeFontFile::FindByName(const CString& name) const {
  if (m_empty) return -1;
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].name == name) return static_cast<int>(i);
  return -1;
}

bool CListeFontFile::ListNames(std::vector<CString>& names) const {
  names.clear();
  if (m_empty) return false;
  // One name per entry of the index, so that positions in the list are
  // positions in the index.
  for (const Entry& e : m_entries) names.push_back(e.name);
  return true;
}

// The values behind the text, one per character, are appended to offsets without clearing it, so
// the caller passes an empty vector. When they are cut short the result is false although length,
// characters and text are already set.
bool CListeFontFile::ReadRecordHeader(int position, std::int16_t& length, CString& characters, CString& text,
                                      std::vector<std::uint32_t>& offsets) {
  if (!m_file.is_open() || m_empty || position < 0 || position >= static_cast<int>(m_entries.size())) return false;
  m_file.clear();
  m_file.seekg(m_entries[static_cast<std::size_t>(position)].offset);
  const SignatureHead head = ReadSignatureHead(m_file, 0, SHRT_MAX, 0, SHRT_MAX);
  if (!head.ok) return false;
  length = head.length;
  characters = CString(head.characters);
  text = CString(head.text);
  for (int i = 0; i < head.length; ++i) {
    std::int32_t v = 0;
    if (!Get32(m_file, v)) return false;
    offsets.push_back(static_cast<std::uint32_t>(v));
  }
  return true;
}

// The stream is cleared for each entry because a failed read of one record would block the seek to
// the next. An entry with an unreadable head or no "Police=" keeps the name it had, which is empty
// after RebuildIndex, and stays in the index.
void CListeFontFile::LoadNames() {
  for (Entry& e : m_entries) {
    m_file.clear();
    m_file.seekg(e.offset);
    const SignatureHead head = ReadSignatureHead(m_file, 0, SHRT_MAX, 0, SHRT_MAX);
    if (!head.ok) continue;
    if (head.text.find("Police=") != std::string::npos) e.name = MatchingPolygone::FontNameOfText(head.text);
  }
}

// The ids are places in the table now on disk, given in the wanted index order. Ids outside the
// table are skipped, and a record whose id is not given gets no entry though it remains in the
// file.
void CListeFontFile::RebuildIndex(const std::vector<int>& ids) {
  m_entries.clear();
  std::vector<std::int32_t> offsets;
  if (!ReadTable(offsets)) {
    m_damaged = true;
    m_count = 0;
    m_empty = 1;
    return;
  }
  m_count = static_cast<int>(offsets.size());
  m_empty = m_count == 0;
  if (m_empty) return;
  for (int id : ids) {
    if (id < 0 || id >= m_count) continue;
    Entry e;
    e.id = id;
    e.offset = offsets[static_cast<std::size_t>(id)];
    // A record ends where the next in the table begins, the last one at the end of the file:
    // offsets 13 and 23 in 43 bytes give sizes 10 and 20.
    e.size = (id + 1 < m_count ? offsets[static_cast<std::size_t>(id) + 1] : m_length) - e.offset;
    m_entries.push_back(e);
  }
  LoadNames();
}

std::string CListeFontFile::RecordBytes(int id) {
  std::vector<std::int32_t> offsets;
  if (!ReadTable(offsets) || id < 0 || id >= static_cast<int>(offsets.size())) return {};
  const std::int32_t start = offsets[static_cast<std::size_t>(id)];
  const std::int32_t end = id + 1 < static_cast<int>(offsets.size()) ? offsets[static_cast<std::size_t>(id) + 1] : m_length;
  std::string bytes(static_cast<std::size_t>(end - start), '\0');
  m_file.clear();
  m_file.seekg(start);
  if (!bytes.empty()) m_file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// The element number is the record's id whatever the order of the index, so callers look records
// up by Entry::id and never by position.
std::vector<std::string> CListeFontFile::ReadRecords() {
  std::vector<std::string> records;
  if (m_empty) return records;
  for (int id = 0; id < m_count; ++id) records.push_back(RecordBytes(id));
  return records;
}

// Index and count are not touched here: after true the caller must call RebuildIndex, after false
// the old index still fits the unchanged file.
bool CListeFontFile::Replace(const std::vector<std::string>& records) {
  std::string bytes;
  bytes.push_back(static_cast<char>(m_kind));
  Put32(bytes, static_cast<std::int64_t>(records.size()));
  // Records of 10 and 20 bytes get the offsets 13 and 23, and the running offset ends at 43, the
  // length of the whole file.
  std::int64_t offset = 5 + 4 * static_cast<std::int64_t>(records.size());
  for (const std::string& r : records) {
    Put32(bytes, offset);
    offset += static_cast<std::int64_t>(r.size());
  }
  // Checked before anything is written, since offsets beyond this limit have already wrapped in
  // the table built above.
  if (offset > INT_MAX) return false;
  for (const std::string& r : records) bytes += r;
  // The package is never left half written: false when it is left as it
  // was, its table still the one read.
  Close();
  bool written = true;
  try {
    WriteBytesAtomically(m_path, bytes.data(), bytes.size());
  } catch (const CException&) {
    written = false;
  }
  // Opened again whether or not the write succeeded, because the later reads all go through this
  // stream.
  m_file.open(m_path, std::ios::binary);
  return written;
}

// Returns false when the file cannot be read, its head is refused or the package is not rewritten.
// True does not mean that it was added: it is also the answer when the font has no name or the
// user declines the replacement.
bool CListeFontFile::AddSignature(const fs::path& path) {
  if (m_damaged) return false;
  bool ok = false;
  const std::string file = ReadWholeFile(path, ok);
  if (!ok) {
    CannotAdd(path);
    return false;
  }
  std::istringstream in(file);
  const SignatureHead head = ReadSignatureHead(in, 1, 64, 0, 255);
  if (!head.ok) {
    CannotAdd(path);
    return false;
  }
  CString name = head.text.find("Police=") != std::string::npos ? MatchingPolygone::FontNameOfText(head.text)
                                                                 : CString("erreur");
  if (name == "erreur") {
    CannotAdd(path);
    return true;
  }
  if (Contains(name)) {
    if (AfxMessageBox(NamedText(kStrReplaceSignature, name), MB_YESNO) != IDYES) return true;
    // RemoveRecord returns true even when its rewrite failed, so the name is looked up again.
    // Without that test the call below would find the same name and put the question again.
    RemoveRecord(FindByName(name));
    if (Contains(name)) return false;
    return AddSignature(path);
  }
  std::vector<int> ids;
  for (const Entry& e : m_entries) ids.push_back(e.id);
  std::vector<std::string> records = ReadRecords();
  // The new record goes to the end of the table, so its id is the count before it is pushed: with
  // three records it gets 3.
  ids.push_back(static_cast<int>(records.size()));
  records.push_back(file);
  if (!Replace(records)) return false;
  RebuildIndex(ids);
  return true;
}

// Collects all acceptable files first, so the package is rewritten once for the whole list. A
// refused file gets its message and the others go on; the result is true in every case.
bool CListeFontFile::AddSignatures(const std::vector<fs::path>& paths) {
  if (m_damaged) return true;
  std::vector<std::string> files;
  std::vector<CString> names;
  for (const fs::path& path : paths) {
    bool ok = false;
    const std::string file = ReadWholeFile(path, ok);
    std::istringstream in(file);
    const SignatureHead head = ok ? ReadSignatureHead(in, 1, 65, 1, 255) : SignatureHead{};
    if (!head.ok || head.text.find("Police=") == std::string::npos) {
      AfxMessageBox(NamedText(kStrSignatureNotAdded, PathText(path)), MB_OK);
      continue;
    }
    const CString name = MatchingPolygone::FontNameOfText(head.text);
    // A font the package holds, or one already taken from the list, is left.
    if (Contains(name) || std::find(names.begin(), names.end(), name) != names.end()) continue;
    names.push_back(name);
    files.push_back(file);
  }
  if (files.empty()) return true;
  std::vector<int> ids;
  for (const Entry& e : m_entries) ids.push_back(e.id);
  std::vector<std::string> records = ReadRecords();
  for (std::string& f : files) {
    ids.push_back(static_cast<int>(records.size()));
    records.push_back(std::move(f));
  }
  if (Replace(records)) RebuildIndex(ids);
  return true;
}

// A position outside the index changes nothing and still returns true.
bool CListeFontFile::RemoveRecord(int position) {
  if (m_empty || position < 0 || position >= static_cast<int>(m_entries.size())) return true;
  const int r = m_entries[static_cast<std::size_t>(position)].id;
  std::vector<std::string> records = ReadRecords();
  if (r >= static_cast<int>(records.size())) return true;
  records.erase(records.begin() + r);
  // Records behind the removed one move up by one in the table, so their ids drop by one while the
  // index order stays. With ids 2, 0, 1, removing position 1 (id 0) leaves 1, 0.
  std::vector<int> ids;
  for (const Entry& e : m_entries)
    if (e.id != r) ids.push_back(e.id > r ? e.id - 1 : e.id);
  if (Replace(records)) RebuildIndex(ids);
  return true;
}

bool CListeFontFile::EditRecordText(int position, const CString& name, const CString& seller, const CString& web,
                                    const CString& price) {
  if (m_empty || position < 0 || position >= static_cast<int>(m_entries.size())) return true;
  // Finding the name at the edited position itself is allowed, so the other fields can change
  // while the name stays.
  const int other = FindByName(name);
  if (other != -1 && other != position) {
    // Two records of one name could no longer be told apart: the edit stops.
    AfxMessageBox(kStrFontNameTaken, MB_OK);
    return false;
  }
  // The old text is replaced as a whole, and an empty field is left out with its key. Name "Helve"
  // and price "10" alone give "Police=Helve,Prix=$10".
  std::string text;
  if (!name.IsEmpty()) text += "Police=" + std::string(name.GetString()) + ",";
  if (!seller.IsEmpty()) text += "Revendeur=" + std::string(seller.GetString()) + ",";
  if (!web.IsEmpty()) text += "Web=" + std::string(web.GetString()) + ",";
  if (!price.IsEmpty()) text += "Prix=$" + std::string(price.GetString());
  // The text length is stored in a signed 16-bit field, and a longer text would be read back with
  // a wrong length.
  if (text.size() > SHRT_MAX) return false;
  const int r = m_entries[static_cast<std::size_t>(position)].id;
  std::vector<std::string> records = ReadRecords();
  if (r >= static_cast<int>(records.size())) return true;
  std::istringstream in(records[static_cast<std::size_t>(r)]);
  const SignatureHead head = ReadSignatureHead(in, 0, SHRT_MAX, 0, SHRT_MAX);
  if (!head.ok) return false;
  // The head takes two lengths of 2 bytes plus both strings: 3 characters and a text of 20 bytes
  // make 27, and the bytes from there on are carried over as they are.
  const std::size_t rest = 4 + head.characters.size() + head.text.size();
  std::string record;
  Put16(record, head.length);
  record += head.characters;
  Put16(record, static_cast<int>(text.size()));
  record += text;
  record += records[static_cast<std::size_t>(r)].substr(rest);
  records[static_cast<std::size_t>(r)] = std::move(record);
  std::vector<int> ids;
  for (const Entry& e : m_entries) ids.push_back(e.id);
  if (Replace(records)) RebuildIndex(ids);
  return true;
}

// Only the index in memory is sorted; the ids still point to the same records in the file. Records
// of equal size keep their order.
void CListeFontFile::SortBySize() {
  std::stable_sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) { return a.size < b.size; });
}

// Sizes 30, 10, 20 under ids 0, 1, 2 sort to ids 1, 2, 0; the records are written in that order
// and numbered 0, 1, 2 again. A record that no entry points to is not written, so the index must
// cover the whole table before this call.
void CListeFontFile::RewriteInEntryOrder() {
  if (m_empty) return;
  SortBySize();
  std::vector<std::string> records = ReadRecords();
  std::vector<std::string> ordered;
  for (const Entry& e : m_entries)
    if (e.id >= 0 && e.id < static_cast<int>(records.size())) ordered.push_back(records[static_cast<std::size_t>(e.id)]);
  std::vector<int> ids(ordered.size());
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<int>(i);
  if (Replace(ordered)) RebuildIndex(ids);
}

}  // namespace fonts
