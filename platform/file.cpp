/*
 * Reads, writes, searches and replaces files through POSIX descriptors and std::filesystem,
 * turning errno values into the framework's exceptions. The base file class owns one descriptor,
 * with -1 meaning closed, and loops until a transfer is complete. The text file class puts a
 * read-ahead buffer on top, so its logical position lags behind the descriptor's, and it must give
 * those bytes back before it writes or seeks. The memory file class overrides the same operations
 * on a byte vector. Searches collect and sort their matches up front, then step through them. The
 * atomic writer fills a temporary file, and its commit has to flush, close and rename in that
 * order.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace fs = std::filesystem;

std::filesystem::path PathFromCString(const CString& path) { return fs::path(path.ToUtf8()); }
CString CStringFromPath(const std::filesystem::path& path) { return CString::FromUtf8(path.string()); }
// Converts to program text and back: a letter the code page cannot hold is lost on the way, so the
// result differs from the original path.
bool PathFitsCString(const std::filesystem::path& path) { return PathFromCString(CStringFromPath(path)) == path; }

// ---------------------------------------------------------------- CFile

CFile::CFile(const CString& path, UINT flags) : CFile(PathFromCString(path), flags) {}

// Inside this constructor the virtual call reaches CFile::Open even for a derived object, which is
// why CStdioFile has an opening constructor of its own.
CFile::CFile(const std::filesystem::path& path, UINT flags) {
  CFileException error;
  if (!Open(path, flags, &error)) throw error;
}

// The result of close is dropped because a destructor must not throw; a caller who needs to hear
// of a late write error calls Close first.
CFile::~CFile() {
  if (m_fd >= 0) ::close(m_fd);
}

BOOL CFile::Open(const std::filesystem::path& path, UINT flags, CFileException* error) {
  // An object that is already open gives up its old file first. If the new open then fails, the
  // object stays closed and m_path still holds the earlier path.
  if (m_fd >= 0) Abort();
  int oflags = O_CLOEXEC;
  // The two low bits choose the access, and anything but write or read-write means reading. With
  // modeCreate | modeWrite (0x1001) the file is created or emptied; adding modeNoTruncate (0x3001)
  // keeps what it holds.
  switch (flags & 3) {
    case modeWrite: oflags |= O_WRONLY; break;
    case modeReadWrite: oflags |= O_RDWR; break;
    default: oflags |= O_RDONLY; break;
  }
  if (flags & modeCreate) {
    oflags |= O_CREAT;
    if (!(flags & modeNoTruncate)) oflags |= O_TRUNC;
  }
  const int fd = ::open(path.c_str(), oflags, 0666);
  if (fd < 0) {
    // errno is saved first, since converting the path for the error may allocate and overwrite it.
    const int err = errno;
    if (error) *error = CFileException(CFileException::CauseFromErrno(err), err, CStringFromPath(path));
    return FALSE;
  }
  struct stat st {};
  // POSIX lets a directory be opened for reading, and the failure would show only at the first
  // read. It is refused here instead, before the object takes over the descriptor.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    if (error) *error = CFileException(CFileException::accessDenied, EISDIR, CStringFromPath(path));
    return FALSE;
  }
  m_fd = fd;
  m_path = path;
  return TRUE;
}

// Takes the errno value as an argument, so it is captured before the path conversion can change
// it.
void CFile::ThrowErrno(int err) const {
  throw CFileException(CFileException::CauseFromErrno(err), err, CStringFromPath(m_path));
}

UINT CFile::Read(void* buffer, UINT count) {
  if (m_fd < 0) throw CFileException(CFileException::invalidFile, EBADF, CStringFromPath(m_path));
  auto* p = static_cast<char*>(buffer);
  UINT done = 0;
  // One read may deliver less than was asked for, so this goes on until count is reached or read
  // returns 0. Asked for 100 bytes with 60 left, it returns 60. A signal that interrupts the call
  // (EINTR) only causes another try.
  while (done < count) {
    const ssize_t n = ::read(m_fd, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno);
    }
    if (n == 0) break;
    done += static_cast<UINT>(n);
  }
  return done;
}

void CFile::Write(const void* buffer, UINT count) {
  if (m_fd < 0) throw CFileException(CFileException::invalidFile, EBADF, CStringFromPath(m_path));
  const auto* p = static_cast<const char*>(buffer);
  UINT done = 0;
  while (done < count) {
    const ssize_t n = ::write(m_fd, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno);
    }
    // A write that takes no bytes and reports no error would keep this loop running forever, so it
    // counts as a full disk.
    if (n == 0) throw CFileException(CFileException::diskFull, ENOSPC, CStringFromPath(m_path));
    done += static_cast<UINT>(n);
  }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
  if (m_fd < 0) throw CFileException(CFileException::invalidFile, EBADF, CStringFromPath(m_path));
  // Any value other than current or end counts from the beginning.
  const int whence = from == current ? SEEK_CUR : (from == end ? SEEK_END : SEEK_SET);
  const off_t r = ::lseek(m_fd, static_cast<off_t>(offset), whence);
  if (r < 0) throw CFileException(CFileException::badSeek, errno, CStringFromPath(m_path));
  return static_cast<ULONGLONG>(r);
}

ULONGLONG CFile::GetLength() const {
  if (m_fd < 0) throw CFileException(CFileException::invalidFile, EBADF, CStringFromPath(m_path));
  struct stat st {};
  // Asking fstat, rather than seeking to the end, leaves the file position alone.
  if (::fstat(m_fd, &st) != 0) ThrowErrno(errno);
  return static_cast<ULONGLONG>(st.st_size);
}

void CFile::SetLength(ULONGLONG length) {
  if (m_fd < 0) throw CFileException(CFileException::invalidFile, EBADF, CStringFromPath(m_path));
  // Growing the file adds zero bytes, shrinking cuts it off; the file position stays where it was
  // in both cases.
  if (::ftruncate(m_fd, static_cast<off_t>(length)) != 0) ThrowErrno(errno);
}

ULONGLONG CFile::GetPosition() const {
  if (m_fd < 0) throw CFileException(CFileException::invalidFile, EBADF, CStringFromPath(m_path));
  const off_t r = ::lseek(m_fd, 0, SEEK_CUR);
  if (r < 0) ThrowErrno(errno);
  return static_cast<ULONGLONG>(r);
}

void CFile::Flush() {
  // fsync gives EINVAL or EROFS for things that cannot be synchronized, such as a pipe, so these
  // are not failures. On a closed file this does nothing.
  if (m_fd >= 0 && ::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS) ThrowErrno(errno);
}

void CFile::Close() {
  if (m_fd < 0) return;
  const int fd = m_fd;
  // Marked closed before the call, so that if ThrowErrno runs, the destructor does not close the
  // same number again; by then it could belong to another file.
  m_fd = -1;
  if (::close(fd) != 0 && errno != EINTR) ThrowErrno(errno);
}

void CFile::Abort() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

void CFile::Remove(const CString& path) {
  std::error_code ec;
  const fs::path p = PathFromCString(path);
  // fs::remove returns false without setting an error when nothing had that name; ENOENT is put in
  // so that the caller still gets an exception.
  if (!fs::remove(p, ec)) {
    const int err = ec ? ec.value() : ENOENT;
    throw CFileException(CFileException::CauseFromErrno(err), err, path);
  }
}

void CFile::Rename(const CString& from, const CString& to) {
  std::error_code ec;
  // A file that already exists under the new name is replaced, as POSIX rename does.
  fs::rename(PathFromCString(from), PathFromCString(to), ec);
  if (ec) throw CFileException(CFileException::CauseFromErrno(ec.value()), ec.value(), from);
}

BOOL CFile::GetStatus(const CString& path, CFileStatus& status) {
  struct stat st {};
  const fs::path p = PathFromCString(path);
  // stat follows links, so size, time and permissions are those of the file pointed at. On failure
  // the caller's status is left untouched.
  if (::stat(p.c_str(), &st) != 0) return FALSE;
  status.m_size = static_cast<ULONGLONG>(st.st_size);
  status.m_mtime = st.st_mtime;
  status.m_attribute = 0;
  if (S_ISDIR(st.st_mode)) status.m_attribute |= directory;
  // Read-only means that the owner's write bit is off, the same bit SetStatus changes, so a status
  // read here can be applied there. Hidden follows the Unix custom of a leading dot.
  if (!(st.st_mode & S_IWUSR)) status.m_attribute |= readOnly;
  if (!p.filename().empty() && p.filename().string()[0] == '.') status.m_attribute |= hidden;
  std::error_code ec;
  status.m_szFullName = CStringFromPath(fs::absolute(p, ec));
  return TRUE;
}

void CFile::SetStatus(const CString& path, const CFileStatus& status) {
  std::error_code ec;
  const fs::path p = PathFromCString(path);
  const auto write = fs::perms::owner_write;
  // Adds or removes just the owner's write bit and leaves the other permissions as they are.
  fs::permissions(p, write, (status.m_attribute & readOnly) ? fs::perm_options::remove : fs::perm_options::add, ec);
  if (ec) throw CFileException(CFileException::CauseFromErrno(ec.value()), ec.value(), path);
}

// ---------------------------------------------------------------- CMemFile

BOOL CMemFile::Open(const std::filesystem::path&, UINT, CFileException* error) {
  // There is no path to open in memory; the contents and position stay as they were.
  if (error) *error = CFileException(CFileException::genericException);
  return FALSE;
}

UINT CMemFile::Read(void* buffer, UINT count) {
  // Seek may have put the position past the end. Without this test the subtraction below would
  // wrap around to a huge count.
  if (m_pos >= m_data.size()) return 0;
  const std::size_t n = std::min<std::size_t>(count, m_data.size() - m_pos);
  std::memcpy(buffer, m_data.data() + m_pos, n);
  m_pos += n;
  return static_cast<UINT>(n);
}

void CMemFile::Write(const void* buffer, UINT count) {
  if (count == 0) return;
  if (m_pos == m_data.size()) {  // appending: no zero fill first
    const auto* p = static_cast<const BYTE*>(buffer);
    try {
      // Doubling keeps many small appends from copying the contents each time. With 100 bytes held
      // and no room left, adding 10 reserves 200, while adding 500 reserves 600.
      if (m_data.capacity() - m_data.size() < count) m_data.reserve(std::max<std::size_t>(m_data.size() * 2, m_data.size() + count));
      m_data.insert(m_data.end(), p, p + count);
    } catch (const std::bad_alloc&) {
      throw CMemoryException();
    }
    m_pos += count;
    return;
  }
  // Reached when overwriting or when the position lies past the end; resize zero-fills the gap.
  // With 10 bytes, position 15 and 4 to write, the size becomes 19 and bytes 10 to 14 are zero.
  if (m_pos + count > m_data.size()) {
    try {
      m_data.resize(m_pos + count);
    } catch (const std::bad_alloc&) {
      throw CMemoryException();
    }
  }
  std::memcpy(m_data.data() + m_pos, buffer, count);
  m_pos += count;
}

ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from) {
  LONGLONG base = 0;
  if (from == current) base = static_cast<LONGLONG>(m_pos);
  if (from == end) base = static_cast<LONGLONG>(m_data.size());
  const LONGLONG target = base + offset;
  // Thrown before m_pos changes, so a refused seek leaves the position as it was.
  if (target < 0) throw CFileException(CFileException::badSeek, EINVAL);
  m_pos = static_cast<std::size_t>(target);  // beyond the end is allowed; a write fills the gap
  return m_pos;
}

void CMemFile::SetLength(ULONGLONG length) {
  try {
    // m_pos is not pulled back when the data shrinks: reads then return 0, and a write fills the
    // gap with zeros.
    m_data.resize(static_cast<std::size_t>(length));
  } catch (const std::bad_alloc&) {
    throw CMemoryException();
  }
}

std::vector<BYTE> CMemFile::Detach() {
  std::vector<BYTE> out;
  // Swapping with an empty vector passes the bytes on without copying and leaves m_data surely
  // empty.
  out.swap(m_data);
  m_pos = 0;
  return out;
}

// ---------------------------------------------------------------- CStdioFile

CStdioFile::CStdioFile(const std::filesystem::path& path, UINT flags) {
  CFileException error;
  // Calls this class's Open, so the buffer and text mode are set up before the first read.
  if (!Open(path, flags, &error)) throw error;
}

BOOL CStdioFile::Open(const std::filesystem::path& path, UINT flags, CFileException* error) {
  // Read-ahead from an earlier file is thrown away, not given back, since that file is about to be
  // closed.
  m_buf.clear();
  m_bufPos = 0;
  m_text = !(flags & typeBinary);
  return CFile::Open(path, flags, error);
}

// Refills the buffer once it is used up. The descriptor then stands at the buffer's end, so the
// logical position is m_buf.size() - m_bufPos bytes before it. Bytes come back as 0 to 255, which
// keeps 0xFF apart from the -1 for the end.
int CStdioFile::GetByte() {
  if (m_bufPos >= m_buf.size()) {
    m_buf.resize(64 * 1024);
    // The CFile:: prefix is needed: this class's own Read calls GetByte and would recurse.
    const UINT n = CFile::Read(m_buf.data(), static_cast<UINT>(m_buf.size()));
    m_buf.resize(n);
    m_bufPos = 0;
    if (n == 0) return -1;
  }
  return m_buf[m_bufPos++];
}

int CStdioFile::PeekByte() {
  const int c = GetByte();
  // Stepping back is possible even right after a refill, because a successful GetByte leaves
  // m_bufPos at 1 or more.
  if (c >= 0) --m_bufPos;
  return c;
}

void CStdioFile::DropBuffer() {
  const std::size_t ahead = m_buf.size() - m_bufPos;
  m_buf.clear();
  m_bufPos = 0;
  // With 65536 bytes buffered and 100 consumed, this moves the descriptor back by 65436. When
  // nothing is ahead no seek is made, so input that cannot seek is not disturbed.
  if (ahead && m_fd >= 0) CFile::Seek(-static_cast<LONGLONG>(ahead), current);
}

UINT CStdioFile::Read(void* buffer, UINT count) {
  auto* out = static_cast<BYTE*>(buffer);
  UINT done = 0;
  while (done < count) {
    int c = GetByte();
    if (c < 0) break;
    // A CR is dropped only when an LF follows; a lone CR is kept. PeekByte refills if needed, so a
    // pair split across two buffers is still recognized. The disk bytes "a\r\nb" give "a\nb" and a
    // count of 3, so the file position can advance further than the returned count.
    if (m_text && c == '\r' && PeekByte() == '\n') c = GetByte();
    out[done++] = static_cast<BYTE>(c);
  }
  return done;
}

void CStdioFile::Write(const void* buffer, UINT count) {
  // The descriptor may be far ahead of what the caller has read; without this the bytes would land
  // after the read-ahead.
  DropBuffer();
  if (!m_text) {
    CFile::Write(buffer, count);
    return;
  }
  const auto* in = static_cast<const char*>(buffer);
  std::string out;
  out.reserve(count + count / 16);
  for (UINT i = 0; i < count; ++i) {
    // Every line feed gets a CR, even one that already has it, so callers pass bare line feeds:
    // "a\nb" goes out as 4 bytes.
    if (in[i] == '\n') out.push_back('\r');
    out.push_back(in[i]);
  }
  CFile::Write(out.data(), static_cast<UINT>(out.size()));
}

ULONGLONG CStdioFile::Seek(LONGLONG offset, UINT from) {
  // Must come first, or an offset relative to the current position would count from the end of the
  // read-ahead. Offsets are bytes on disk, in text mode too.
  DropBuffer();
  return CFile::Seek(offset, from);
}

// Takes off what is buffered but not yet consumed: after a 1000-byte file was buffered and 10
// bytes used, 1000 - 990 gives 10.
ULONGLONG CStdioFile::GetPosition() const { return CFile::GetPosition() - (m_buf.size() - m_bufPos); }

ULONGLONG CStdioFile::GetLength() const { return CFile::GetLength(); }

void CStdioFile::Close() {
  m_buf.clear();
  m_bufPos = 0;
  CFile::Close();
}

void CStdioFile::Abort() {
  m_buf.clear();
  m_bufPos = 0;
  CFile::Abort();
}

BOOL CStdioFile::ReadString(CString& line) {
  // Fills the CString's own storage, so the old text is gone even when FALSE is returned.
  std::string& s = line.raw();
  s.clear();
  int c = GetByte();
  if (c < 0) return FALSE;
  // A last line without a line feed still counts: "a\n\nb" gives "a", an empty line and "b", then
  // FALSE.
  while (c >= 0) {
    if (c == '\n') break;
    if (m_text && c == '\r' && PeekByte() == '\n') {
      GetByte();
      break;
    }
    s.push_back(static_cast<char>(c));
    c = GetByte();
  }
  return TRUE;
}

char* CStdioFile::ReadString(char* buffer, UINT maxChars) {
  if (!buffer || maxChars == 0) return nullptr;
  UINT n = 0;
  // One place is kept for the terminator. A longer line continues in the next call: with maxChars
  // 4, "abcdef\n" comes as "abc", "def" and "\n".
  while (n + 1 < maxChars) {
    int c = GetByte();
    if (c < 0) break;
    if (m_text && c == '\r' && PeekByte() == '\n') c = GetByte();
    buffer[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[n] = '\0';
  return n ? buffer : nullptr;
}

void CStdioFile::WriteString(const char* text) {
  if (text) Write(text, static_cast<UINT>(std::strlen(text)));
}

// ---------------------------------------------------------------- search

namespace {
// Changes only A to Z ('A' is 65, 'a' is 97), so the bytes of multi-byte UTF-8 letters pass
// through unaltered.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Fold ASCII and, through the code page, the accented letters of UTF-8 names.
  if (std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldAscii(x) == FoldAscii(y); }))
    return true;
  // The round trips back to UTF-8 make sure both names survived the code page. Otherwise two
  // different names whose letters were lost in conversion could compare as equal.
  return CString::FromUtf8(a).CompareNoCase(CString::FromUtf8(b)) == 0 &&
         CString::FromUtf8(a).ToUtf8() == a && CString::FromUtf8(b).ToUtf8() == b;
}
}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  // Iterative match with backtracking on the last star; letters compare without case.
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // A star first stands for nothing; star and mark remember where to resume. On a later
      // mismatch it takes one more character and matching restarts behind it. For "a*c" and "abcc"
      // the star grows from "" to "b" and then "bc", and the last c matches.
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // "name.*" also matches "name" without an extension, as on Windows.
  if (p + 2 == pattern.size() && pattern[p] == '.' && pattern[p + 1] == '*') return true;
  return p == pattern.size();
}

BOOL CFileFind::FindFile(const CString& pattern) { return FindFile(PathFromCString(pattern)); }

BOOL CFileFind::FindFile(const std::filesystem::path& pattern) {
  Close();
  fs::path folder = pattern.parent_path();
  std::string mask = pattern.filename().string();
  // A pattern ending in a slash names no file, so the whole folder is listed.
  if (mask.empty()) mask = "*.*";
  if (folder.empty()) folder = ".";
  std::error_code ec;
  const bool wild = mask.find_first_of("*?") != std::string::npos;
  // The error-code forms do not throw: a folder that is missing or cannot be read gives no
  // matches, and the search returns FALSE.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Without wildcards the name still compares without case, so several files that differ only in
    // case can all be found.
    if (wild ? !WildcardMatch(mask, name) : !EqualNoCase(mask, name)) continue;
    Match m;
    m.path = it->path();
    std::error_code e2;
    m.directory = it->is_directory(e2);
    if (!m.directory) {
      const auto size = it->file_size(e2);
      // A size that cannot be had, as for a link pointing nowhere, is stored as 0 and the entry is
      // kept.
      m.size = e2 ? 0 : size;
    }
    m_matches.push_back(std::move(m));
  }
  // The directory iterator promises no order, so the matches are sorted by name.
  std::sort(m_matches.begin(), m_matches.end(),
            [](const Match& a, const Match& b) { return a.path.filename() < b.path.filename(); });
  return m_matches.empty() ? FALSE : TRUE;
}

BOOL CFileFind::FindNextFile() {
  if (m_next >= m_matches.size()) return FALSE;
  m_current = m_next++;
  // The result says whether another match follows, not whether this call found one. With two
  // matches the calls return TRUE, then FALSE with the second one current; a single match gives
  // FALSE at once and is still readable.
  return m_next < m_matches.size() ? TRUE : FALSE;
}

void CFileFind::Close() {
  m_matches.clear();
  m_next = 0;
  m_current.reset();
}

const std::filesystem::path& CFileFind::GetPath() const {
  // Static because a reference is returned. A reference to a real match lasts until Close or the
  // next FindFile clears the list.
  static const fs::path none;
  return m_current ? m_matches[*m_current].path : none;
}
CString CFileFind::GetFileName() const { return CStringFromPath(GetPath().filename()); }
CString CFileFind::GetFilePath() const { return CStringFromPath(GetPath()); }
CString CFileFind::GetFileTitle() const { return CStringFromPath(GetPath().stem()); }
ULONGLONG CFileFind::GetLength() const { return m_current ? m_matches[*m_current].size : 0; }
BOOL CFileFind::IsDirectory() const { return m_current && m_matches[*m_current].directory ? TRUE : FALSE; }
// The standard directory iterator leaves out these two entries, so a match found by FindFile gives
// FALSE here.
BOOL CFileFind::IsDots() const {
  const std::string n = GetPath().filename().string();
  return (n == "." || n == "..") ? TRUE : FALSE;
}
BOOL CFileFind::IsReadOnly() const {
  if (!m_current) return FALSE;
  struct stat st {};
  return (::stat(GetPath().c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) ? TRUE : FALSE;
}

std::optional<std::filesystem::path> FindPathNoCase(const std::filesystem::path& path) {
  std::error_code ec;
  if (fs::exists(path, ec)) return path;
  fs::path result;
  for (const auto& part : path) {
    // Root parts have no folder to search in, so they are taken over unchanged.
    if (result.empty() && (part == path.root_path() || part == path.root_name() || part == path.root_directory())) {
      result /= part;
      continue;
    }
    const fs::path candidate = result.empty() ? part : result / part;
    // A component that exists as spelled is kept without listing the folder; otherwise the folder
    // found so far is searched. If "/data/Maps/a.txt" is asked for and the disk has
    // "/data/maps/A.TXT", "maps" is found first and then "A.TXT" inside it.
    if (fs::exists(candidate, ec)) {
      result = candidate;
      continue;
    }
    const fs::path folder = result.empty() ? fs::path(".") : result;
    std::vector<fs::path> hits;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (EqualNoCase(it->path().filename().string(), part.string())) hits.push_back(it->path().filename());
    if (hits.empty()) return std::nullopt;
    std::sort(hits.begin(), hits.end());  // deterministic when several spellings exist
    result = result.empty() ? hits.front() : result / hits.front();
  }
  return result;
}

// ---------------------------------------------------------------- atomic writing

AtomicFileWriter::AtomicFileWriter(const std::filesystem::path& target, SyncToDisk sync)
    : m_target(target), m_sync(sync) {
  // A link is followed: the file it points at is replaced, in its own
  // folder, and the link stays (renamed over, it would become a copy that
  // the file it pointed at never sees).
  std::error_code linkError;
  // The limit ends the loop when links point at each other in a circle.
  for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(m_target, linkError)); ++hops) {
    const fs::path pointsAt = fs::read_symlink(m_target, linkError);
    if (linkError) break;
    // A relative link counts from the folder that holds the link, not from the current directory.
    m_target = pointsAt.is_absolute() ? pointsAt : m_target.parent_path() / pointsAt;
  }
  if (m_target != target) {
    // The weak form also accepts a path whose last part does not exist yet, as when the link
    // points at a file still to be made. If it fails, the joined path is used as it is.
    fs::path real = fs::weakly_canonical(m_target, linkError);
    if (!linkError) m_target = std::move(real);
  }
  // A file that may not be written is not replaced either: renamed over, it
  // would go whatever its own permissions say. Read-only (no write
  // permission for anyone) counts even for a user who could write it.
  struct stat existing {};
  if (::stat(m_target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
      ((existing.st_mode & 0222) == 0 || ::access(m_target.c_str(), W_OK) != 0))
    throw CFileException(CFileException::accessDenied, EACCES, CStringFromPath(target));
  const fs::path folder = m_target.has_parent_path() ? m_target.parent_path() : fs::path(".");
  // In the target's own folder because rename cannot cross file systems. For "map.txt" the name is
  // ".map.txt.tmp" plus six characters that mkostemp writes over the X's, so templ holds the real
  // name afterwards.
  std::string templ = (folder / ("." + m_target.filename().string() + ".tmpXXXXXX")).string();
  const int fd = ::mkostemp(templ.data(), O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    // Nothing missing but the folder itself (gone, or never there).
    const int cause = err == ENOENT ? CFileException::badPath : CFileException::CauseFromErrno(err);
    throw CFileException(cause, err, CStringFromPath(target));
  }
  // Keep the permissions of the file being replaced.
  struct stat st {};
  // mkostemp creates the file for its owner alone, so the permissions must be set. The mask keeps
  // the permission bits and drops the file type.
  if (::stat(m_target.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  else {
    // The umask can be read only by setting it, so it is put back at once. A new file gets the
    // usual rights: with a umask of 022, 0666 becomes 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  m_temp = templ;
  m_file.m_fd = fd;
  // Its errors name the file being written, not the temporary one.
  m_file.m_path = target;
}

AtomicFileWriter::~AtomicFileWriter() {
  if (!m_done) {
    // Also runs after Commit has thrown, since m_done is still false then. Neither Abort nor this
    // form of remove throws.
    m_file.Abort();
    std::error_code ec;
    fs::remove(m_temp, ec);
  }
}

void AtomicFileWriter::Commit() {
  if (m_done) return;
  // The contents must reach the disk before the rename does; otherwise a crash could leave the new
  // name on an incomplete file. Closing before the rename lets a late write error surface while
  // the old target is still in place.
  if (m_sync == SyncToDisk::kYes) m_file.Flush();
  m_file.Close();
  if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
    const int err = errno;
    throw CFileException(CFileException::CauseFromErrno(err), err, CStringFromPath(m_target));
  }
  // Set right after the rename, when the temporary name is gone and the destructor has nothing
  // left to remove.
  m_done = true;
  if (m_sync == SyncToDisk::kNo) return;
  // Make the rename itself durable.
  const fs::path folder = m_target.has_parent_path() ? m_target.parent_path() : fs::path(".");
  const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that cannot be opened is no error here: the target has already been replaced.
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

void WriteFileAtomically(const std::filesystem::path& target, const std::function<void(CFile&)>& writer,
                         SyncToDisk sync) {
  AtomicFileWriter w(target, sync);
  // If the writer throws, Commit is skipped and the destructor of w removes the temporary file.
  writer(w.File());
  w.Commit();
}
