#pragma once
// The logo database of a logo folder: an SQLite file "LogoDBS.db" beside the
// group files, with the tables Categorie, KeyWord(NoLogo, Key, Options) and
// LogoDef(NoLogo, FileName, Pos). It maps keywords to logos (a logo number
// NoLogo) and logo numbers to a group file (relative to the folder) and a
// position in it (from 1). Every statement binds its values; no word, file
// name or folder is ever pasted into SQL text.
//
// Keys compare without case (ASCII letters), as the keyword search expects.

#include <filesystem>
#include <vector>

#include "platform/cstring.h"
#include "platform/types.h"

namespace logos {

// File name of the logo database inside a logo folder.
inline constexpr const char* kLogoDatabaseFile = "LogoDBS.db";

// Full path of the database of a folder ("folder/LogoDBS.db"). Folders are
// file-system paths: their names may hold any letter.
std::filesystem::path LogoDatabasePath(const std::filesystem::path& folder);

// Creates the database and its tables when missing. False (with the reason
// in *error when given) when the file cannot be created or opened.
bool EnsureLogoDatabase(const std::filesystem::path& folder, CString* error = nullptr);

// True when the folder is the Glazmor pattern collection (its last folder
// name is "Glazmor", any case): its logos are never recorded here.
bool IsGlazmorFolder(const std::filesystem::path& folder);

// Records one logo: with shift, first moves the logos of the same group at
// that position and after it one position up; adds a LogoDef row (group file
// name, position) and one KeyWord row per keyword (Options = the keyword's
// rank in the list, from 0). Does nothing for the Glazmor collection.
// Returns 0 on success, -1 on a database error: the first overload shows it
// with the message service, the second only returns its text.
int AddLogoToDatabase(const std::filesystem::path& folder, const CString& groupName, int position,
                      const std::vector<CString>& keywords, bool shift);
int AddLogoToDatabase(const std::filesystem::path& folder, const CString& groupName, int position,
                      const std::vector<CString>& keywords, bool shift, CString* error);

// Deletes the LogoDef row of that group and position and the KeyWord rows of
// its logo number. Later positions are not moved. 0 on success, -1 on error.
int DeleteLogoRecords(const std::filesystem::path& folder, const CString& groupName, int position);
int DeleteLogoRecords(const std::filesystem::path& folder, const CString& groupName, int position,
                      CString* error);

// Deletes every LogoDef row of the group and the KeyWord rows of its logos.
int DeleteGroupRecords(const std::filesystem::path& folder, const CString& groupName);
int DeleteGroupRecords(const std::filesystem::path& folder, const CString& groupName, CString* error);

// One logo as the database records it.
struct LogoRecord {
  CString groupName;  // group file, relative to the folder (a full path inside it is made relative)
  int position = 1;   // from 1
  std::vector<CString> keywords;
};

// Rebuilds the folder's database at once: every row is replaced by the
// records given, in one transaction (a failure leaves the old rows). Meant
// for the rebuild from the group files, where one call per logo would write
// the file once per logo. 0 on success, -1 on error.
int ReplaceLogoRecords(const std::filesystem::path& folder, const std::vector<LogoRecord>& records, CString* error);

// Keyword search over table KeyWord of a folder's database.
class CRSKeyWord {
 public:
  explicit CRSKeyWord(const std::filesystem::path& folder);
  ~CRSKeyWord();
  CRSKeyWord(const CRSKeyWord&) = delete;
  CRSKeyWord& operator=(const CRSKeyWord&) = delete;

  bool Open();
  bool IsOpen() const;
  void Close();

  // Non-zero: the criteria words are joined with OR instead of AND.
  BYTE m_or = 0;

  // Finds the logos carrying the criteria words (each word exactly, or with
  // `similar` anywhere inside a keyword), limited to the folders when any
  // (a folder is a prefix of the group file names, relative to the database
  // folder). Fills *listOut with the upper-cased keywords of the logos found
  // that are not criteria words (each once), and *logoNumbers with the
  // distinct logo numbers in increasing order. Returns their number; 0
  // without criteria word; -1 on a database error (shown, see LastError).
  int SearchKeywords(std::vector<CString>* listOut, const std::vector<CString>& criteria,
                     std::vector<unsigned>* logoNumbers, bool similar,
                     const std::vector<std::filesystem::path>& folders);

  // The same filter, without a keyword list. Without byOptions the numbers
  // are distinct and increasing. With byOptions the keyword rows of the last
  // criteria word (of every criteria word when m_or is set) are taken in the
  // order of their Options column, each row's logo number kept.
  int FindLogoNumbers(const std::vector<CString>& criteria, std::vector<unsigned>* logoNumbers,
                      bool similar, const std::vector<std::filesystem::path>& folders, bool byOptions);

  // Lists the upper-cased keywords of every logo in the folders (each once)
  // and fills the distinct logo numbers. 0 when no folder is given.
  int SearchFolders(std::vector<CString>* listOut, std::vector<unsigned>* logoNumbers,
                    const std::vector<std::filesystem::path>& folders);

  CString LastError() const { return m_lastError; }
  // When false, database errors are only kept in LastError (no message box).
  void SetShowErrors(bool show) { m_showErrors = show; }

 private:
  int Fail(const CString& text);
  std::filesystem::path m_folder;
  void* m_db = nullptr;  // sqlite3*
  CString m_lastError;
  bool m_showErrors = true;
};

// The distinct keywords of a folder's database, read in blocks: a word
// written in several cases ("café", "CAFÉ") comes once.
class CRSDKeyWord {
 public:
  explicit CRSDKeyWord(const std::filesystem::path& folder);
  ~CRSDKeyWord();
  CRSDKeyWord(const CRSDKeyWord&) = delete;
  CRSDKeyWord& operator=(const CRSDKeyWord&) = delete;

  bool IsOpen() const;
  void Close();
  // Appends up to rowsetSize further keys (at most 255 characters each) to
  // *keys and returns how many; call again until fewer than rowsetSize come.
  int Fetch(int rowsetSize, std::vector<CString>* keys);

 private:
  void* m_db = nullptr;    // sqlite3*
  void* m_stmt = nullptr;  // sqlite3_stmt*
  bool m_done = false;
};

// Logo numbers to group files and positions.
class CRSLogoDef {
 public:
  explicit CRSLogoDef(const std::filesystem::path& folder);
  ~CRSLogoDef();
  CRSLogoDef(const CRSLogoDef&) = delete;
  CRSLogoDef& operator=(const CRSLogoDef&) = delete;

  bool IsOpen() const;
  void Close();
  // Fills the position and group file of each row whose logo number is one
  // of the numbers, each row once, in the order the numbers first name them.
  // Returns the number of rows found; 0 when the database is not open.
  int QueryByNumbers(const std::vector<int>& numbers, std::vector<unsigned>* positions,
                     std::vector<CString>* files);

 private:
  void* m_db = nullptr;  // sqlite3*
};

}  // namespace logos
