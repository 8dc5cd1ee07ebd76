// Files: CFile over an operating-system file, CMemFile in memory, CFileFind
// for wildcard searches, a case-insensitive name lookup and an atomic writer
// that only replaces its target once everything was written.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "platform/cstring.h"
#include "platform/exceptions.h"
#include "platform/types.h"

// Paths held in CStrings are Windows-1252 like every other program text; the
// file system speaks UTF-8. These convert between the two.
std::filesystem::path PathFromCString(const CString& path);
CString CStringFromPath(const std::filesystem::path& path);
// True when program text holds every letter of the path (a folder named
// "Шрифты" has letters no Windows-1252 byte holds).
bool PathFitsCString(const std::filesystem::path& path);

struct CFileStatus {
  ULONGLONG m_size = 0;
  std::time_t m_mtime = 0;
  BYTE m_attribute = 0;  // CFile::Attribute bits
  CString m_szFullName;
};

class CFile {
 public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000,
  };
  enum Attribute : BYTE {
    normal = 0x00,
    readOnly = 0x01,
    hidden = 0x02,
    system = 0x04,
    volume = 0x08,
    directory = 0x10,
    archive = 0x20,
  };
  enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

  CFile() = default;
  // Opens or throws CFileException.
  CFile(const CString& path, UINT flags);
  CFile(const std::filesystem::path& path, UINT flags);
  CFile(const char* path, UINT flags) : CFile(CString(path), flags) {}
  virtual ~CFile();
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // Opens; on failure returns false and fills *error when given.
  virtual BOOL Open(const std::filesystem::path& path, UINT flags, CFileException* error = nullptr);
  BOOL Open(const CString& path, UINT flags, CFileException* error = nullptr) {
    return Open(PathFromCString(path), flags, error);
  }
  BOOL Open(const char* path, UINT flags, CFileException* error = nullptr) {
    return Open(CString(path), flags, error);
  }
  bool IsOpen() const { return m_fd >= 0; }

  // Reads up to count bytes; returns how many were read (0 at the end).
  virtual UINT Read(void* buffer, UINT count);
  // Writes all bytes or throws.
  virtual void Write(const void* buffer, UINT count);
  virtual ULONGLONG Seek(LONGLONG offset, UINT from);
  void SeekToBegin() { Seek(0, begin); }
  ULONGLONG SeekToEnd() { return Seek(0, end); }
  virtual ULONGLONG GetLength() const;
  virtual void SetLength(ULONGLONG length);
  virtual ULONGLONG GetPosition() const;
  virtual void Flush();
  virtual void Close();
  // Closes without throwing.
  virtual void Abort();

  CString GetFilePath() const { return CStringFromPath(m_path); }
  CString GetFileName() const { return CStringFromPath(m_path.filename()); }
  CString GetFileTitle() const { return CStringFromPath(m_path.stem()); }
  const std::filesystem::path& GetPath() const { return m_path; }

  static void Remove(const CString& path);
  static void Rename(const CString& from, const CString& to);
  static BOOL GetStatus(const CString& path, CFileStatus& status);
  // Applies the read-only bit of status.m_attribute (other bits have no meaning here).
  static void SetStatus(const CString& path, const CFileStatus& status);

 protected:
  friend class AtomicFileWriter;
  [[noreturn]] void ThrowErrno(int err) const;
  int m_fd = -1;
  std::filesystem::path m_path;
};

// A file in memory; grows on writing.
class CMemFile : public CFile {
 public:
  CMemFile() = default;
  explicit CMemFile(std::vector<BYTE> data) : m_data(std::move(data)) {}
  CMemFile(const BYTE* data, std::size_t size) : m_data(data, data + size) {}
  ~CMemFile() override = default;

  BOOL Open(const std::filesystem::path&, UINT, CFileException* error = nullptr) override;
  UINT Read(void* buffer, UINT count) override;
  void Write(const void* buffer, UINT count) override;
  ULONGLONG Seek(LONGLONG offset, UINT from) override;
  ULONGLONG GetLength() const override { return m_data.size(); }
  void SetLength(ULONGLONG length) override;
  ULONGLONG GetPosition() const override { return m_pos; }
  void Flush() override {}
  void Close() override {}
  void Abort() override {}

  const std::vector<BYTE>& Data() const { return m_data; }
  // Hands over the contents and empties the file.
  std::vector<BYTE> Detach();

 private:
  std::vector<BYTE> m_data;
  std::size_t m_pos = 0;
};

// A buffered file for text: ReadString reads one line, WriteString writes
// text. Opened with typeText (the default unless typeBinary is given), a CR LF
// pair on disk reads as one line feed and a line feed written becomes CR LF,
// as with the Windows run-time library's text mode.
class CStdioFile : public CFile {
 public:
  CStdioFile() = default;
  CStdioFile(const std::filesystem::path& path, UINT flags);
  CStdioFile(const CString& path, UINT flags) : CStdioFile(PathFromCString(path), flags) {}
  CStdioFile(const char* path, UINT flags) : CStdioFile(CString(path), flags) {}

  BOOL Open(const std::filesystem::path& path, UINT flags, CFileException* error = nullptr) override;
  using CFile::Open;
  UINT Read(void* buffer, UINT count) override;
  void Write(const void* buffer, UINT count) override;
  ULONGLONG Seek(LONGLONG offset, UINT from) override;
  ULONGLONG GetPosition() const override;
  ULONGLONG GetLength() const override;
  void Close() override;
  void Abort() override;

  // The next line without its line feed; false at the end of the file (an
  // empty last line after a final line feed is not a line).
  BOOL ReadString(CString& line);
  // Up to maxChars-1 bytes of the next line, line feed included, terminated;
  // nullptr at the end of the file.
  char* ReadString(char* buffer, UINT maxChars);
  void WriteString(const char* text);
  bool IsText() const { return m_text; }
  // From the next read on: CR LF read as one line feed (true), or every
  // byte as it is on disk (false).
  void SetTextMode(bool text) { m_text = text; }

 private:
  int GetByte();       // next raw byte or -1
  int PeekByte();      // the same without consuming
  void DropBuffer();   // gives read-ahead bytes back to the file position
  bool m_text = true;
  std::vector<BYTE> m_buf;
  std::size_t m_bufPos = 0;
};

// Matches a file name against a pattern with * and ?, ignoring case like the
// Windows file system; "*.*" matches every name, with or without a dot.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// Wildcard search in one folder: FindFile("folder/*.vlm"), then FindNextFile
// until it returns false; each call moves to the next match and the match
// stays readable after the last call (the framework's loop shape). Matches
// come in name order.
class CFileFind {
 public:
  CFileFind() = default;
  BOOL FindFile(const CString& pattern = CString("*.*"));
  BOOL FindFile(const std::filesystem::path& pattern);
  BOOL FindFile(const char* pattern) { return FindFile(CString(pattern)); }
  BOOL FindNextFile();
  void Close();

  CString GetFileName() const;
  CString GetFilePath() const;
  CString GetFileTitle() const;
  const std::filesystem::path& GetPath() const;
  ULONGLONG GetLength() const;
  BOOL IsDirectory() const;
  BOOL IsDots() const;
  BOOL IsReadOnly() const;

 private:
  struct Match {
    std::filesystem::path path;
    bool directory = false;
    ULONGLONG size = 0;
  };
  std::vector<Match> m_matches;
  std::size_t m_next = 0;
  std::optional<std::size_t> m_current;
};

// The existing path that equals 'path' when letter case is ignored in each
// component (the exact path first); nothing when there is none.
std::optional<std::filesystem::path> FindPathNoCase(const std::filesystem::path& path);

// Whether a commit waits until the file and its folder are on the disk
// (fsync of both) before it returns. Without, the file is still replaced
// whole by the rename, but a crash of the system soon after may lose the new
// file: for files that are only a cache, made again when missing, where a
// few hundred of them written at once would each wait for the disk.
enum class SyncToDisk { kYes, kNo };

// Writes a file through a temporary file in the same folder; the target is
// replaced by a rename only after Commit, so a failure leaves it untouched.
// A target that is a symbolic link is followed: the file it points at is
// replaced, in its own folder, and the link stays.
class AtomicFileWriter {
 public:
  // Throws CFileException.
  explicit AtomicFileWriter(const std::filesystem::path& target, SyncToDisk sync = SyncToDisk::kYes);
  ~AtomicFileWriter();  // removes the temporary file unless committed
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  CFile& File() { return m_file; }
  // Flushes to disk (unless SyncToDisk::kNo) and renames over the target;
  // throws CFileException.
  void Commit();
  const std::filesystem::path& TempPath() const { return m_temp; }

 private:
  std::filesystem::path m_target;
  std::filesystem::path m_temp;
  CFile m_file;
  SyncToDisk m_sync;
  bool m_done = false;
};

// Convenience: writes the target through writer(file) atomically. Exceptions
// from the writer leave the target as it was and are passed on.
void WriteFileAtomically(const std::filesystem::path& target, const std::function<void(CFile&)>& writer,
                         SyncToDisk sync = SyncToDisk::kYes);
