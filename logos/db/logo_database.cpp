#include "logos/db/logo_database.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <unordered_set>

#include "logos/db/sqlite_support.h"
#include "platform/file.h"
#include "platform/message.h"
#include "platform/strings.h"

namespace logos {
namespace {

namespace fs = std::filesystem;
using sqlite_support::Db;
using sqlite_support::ErrorText;
using sqlite_support::Exec;
using sqlite_support::Statement;

const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS Categorie(NoCategorie INTEGER PRIMARY KEY AUTOINCREMENT,"
    " Categorie TEXT COLLATE NOCASE);"
    "CREATE TABLE IF NOT EXISTS LogoDef(NoLogo INTEGER PRIMARY KEY AUTOINCREMENT,"
    " FileName TEXT COLLATE NOCASE NOT NULL, Pos INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS KeyWord(NoLogo INTEGER NOT NULL, Key TEXT COLLATE NOCASE NOT NULL,"
    " Options INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX IF NOT EXISTS KeyWordKey ON KeyWord(Key);"
    "CREATE INDEX IF NOT EXISTS KeyWordLogo ON KeyWord(NoLogo);"
    "CREATE INDEX IF NOT EXISTS LogoDefFile ON LogoDef(FileName, Pos);";

// Opens the database of a folder, creating it and its tables when missing.
sqlite3* OpenFolderDatabase(const fs::path& folder, CString* error, bool create) {
  const fs::path path = LogoDatabasePath(folder);
  std::error_code ec;
  if (!create && !fs::exists(path, ec)) {
    if (error) *error = CString("Database not found: ") + CStringFromPath(path);
    return nullptr;
  }
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
  return sqlite_support::OpenWithSchema(path, flags, kSchema, error);
}

// A connection for one operation, closed at the end of the scope.
struct Connection {
  sqlite3* db = nullptr;
  ~Connection() { sqlite3_close(db); }
};

// Runs one change of a folder's database in a transaction: commits when the
// work succeeds, otherwise rolls back and gives the work's error text (or the
// connection's). Returns 0 or -1.
template <class Work>
int InTransaction(const fs::path& folder, CString* error, Work work) {
  Connection c;
  c.db = OpenFolderDatabase(folder, error, true);
  if (!c.db) return -1;
  if (!Exec(c.db, "BEGIN IMMEDIATE", error)) return -1;
  CString workError;
  if (!work(c.db, &workError)) {
    if (error) *error = workError.IsEmpty() ? ErrorText(c.db) : workError;
    Exec(c.db, "ROLLBACK", nullptr);
    return -1;
  }
  return Exec(c.db, "COMMIT", error) ? 0 : -1;
}

// Takes the connection's error text for a failed step of a change and
// returns false. It must be taken at once: finalising any statement
// afterwards clears it.
bool Failed(sqlite3* db, CString* error) {
  if (error) *error = ErrorText(db);
  return false;
}

// Records the keywords of one logo in their order, leaving out blank ones.
bool InsertKeywords(sqlite3* db, Statement& key, long long number, const std::vector<CString>& keywords,
                    CString* error) {
  long long rank = 0;
  for (const CString& word : keywords) {
    CString w = word;
    w.Trim();
    if (w.IsEmpty()) continue;
    key.Bind(1, number);
    key.Bind(2, w);
    key.Bind(3, rank++);
    if (key.Step() != SQLITE_DONE) return Failed(db, error);
    key.Reset();
  }
  return true;
}

// Deletes the logo rows of one group file (and, when given, one position)
// together with their keywords.
bool DeleteLogoRows(sqlite3* db, const CString& file, const int* position, CString* error) {
  const std::string where = position ? "FileName=?1 AND Pos=?2" : "FileName=?1";
  Statement keys(db, "DELETE FROM KeyWord WHERE NoLogo IN (SELECT NoLogo FROM LogoDef WHERE " + where + ")");
  Statement rows(db, "DELETE FROM LogoDef WHERE " + where);
  if (!keys.ok() || !rows.ok()) return Failed(db, error);
  for (Statement* s : {&keys, &rows}) {
    s->Bind(1, file);
    if (position) s->Bind(2, *position);
  }
  if (keys.Step() != SQLITE_DONE || rows.Step() != SQLITE_DONE) return Failed(db, error);
  return true;
}

// "La base de données des logos est introuvable ou illisible : utilisez
// « Mise à jour »." (the rebuild makes it anew from the group files).
constexpr UINT kStrDatabaseUnusable = 97343;

// A database error as the user reads it: what to do, then the database's own
// words.
void ShowDatabaseError(const CString& error) {
  const CString intro = LoadStringId(kStrDatabaseUnusable);
  AfxMessageBox(intro.IsEmpty() ? error : intro + "\n" + error, MB_OK | MB_ICONEXCLAMATION);
}

int Report(int result, const CString& error) {
  if (result != 0 && !error.IsEmpty()) ShowDatabaseError(error);
  return result;
}

// The folder as text with a trailing '/', to take off the front of a full
// group name.
CString FolderPrefix(const fs::path& folder) {
  CString prefix = CStringFromPath(folder);
  prefix.Replace('\\', '/');
  while (!prefix.IsEmpty() && prefix.Right(1) == "/") prefix = prefix.Left(prefix.GetLength() - 1);
  return prefix + "/";
}

// The group file name as recorded: relative to the folder, '/' separated.
CString RecordedName(const fs::path& folder, const CString& groupName) {
  CString name = groupName;
  name.Replace('\\', '/');
  const CString prefix = FolderPrefix(folder);
  if (name.GetLength() > prefix.GetLength() && name.Left(prefix.GetLength()).CompareNoCase(prefix) == 0)
    name = name.Mid(prefix.GetLength());
  return name;
}

// A folder of the restriction as the group names record it: relative to the
// database folder, '/' separated; a folder outside it is taken as it is.
CString RecordedFolder(const fs::path& dbFolder, const fs::path& folder) {
  const fs::path relative = folder.lexically_relative(dbFolder);
  if (!relative.empty() && relative != "." && *relative.begin() != "..")
    return CStringFromPath(relative.generic_string());
  return RecordedName(dbFolder, CStringFromPath(folder.generic_string()));
}

// The folder restriction: group file names that begin with one of the
// folders (relative to the database folder) followed by a separator.
std::string FolderCondition(const char* column, std::size_t count, int firstParam) {
  if (count == 0) return std::string();
  std::string s = "(";
  for (std::size_t i = 0; i < count; ++i) {
    const std::string p = "?" + std::to_string(firstParam + static_cast<int>(i));
    if (i) s += " OR ";
    s += "lower(substr(replace(" + std::string(column) + ",'\\','/'),1,length(" + p + ")))=lower(" + p + ")";
  }
  return s + ")";
}

std::vector<CString> FolderPrefixes(const fs::path& dbFolder, const std::vector<fs::path>& folders) {
  std::vector<CString> out;
  for (const fs::path& f : folders) {
    CString p = RecordedFolder(dbFolder, f);
    while (!p.IsEmpty() && p.Right(1) == "/") p = p.Left(p.GetLength() - 1);
    if (p.IsEmpty()) continue;
    out.push_back(p + "/");
  }
  return out;
}

// A '%word%' pattern in which the word's own '%', '_' and backslash stand for
// themselves (with a backslash as the LIKE escape).
CString ContainsPattern(const CString& word) {
  CString escaped = word;
  escaped.Replace("\\", "\\\\");
  escaped.Replace("%", "\\%");
  escaped.Replace("_", "\\_");
  return "%" + escaped + "%";
}

CString Upper(CString s) {
  s.MakeUpper();
  return s;
}

}  // namespace

fs::path LogoDatabasePath(const fs::path& folder) {
  std::string f = folder.generic_string();
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  return fs::path(f) / kLogoDatabaseFile;
}

bool EnsureLogoDatabase(const fs::path& folder, CString* error) {
  sqlite3* db = OpenFolderDatabase(folder, error, true);
  sqlite3_close(db);
  return db != nullptr;
}

bool IsGlazmorFolder(const fs::path& folder) {
  std::string f = folder.generic_string();
  std::replace(f.begin(), f.end(), '\\', '/');
  while (!f.empty() && f.back() == '/') f.pop_back();
  return CStringFromPath(fs::path(f).filename()).CompareNoCase("Glazmor") == 0;
}

int AddLogoToDatabase(const fs::path& folder, const CString& groupName, int position,
                      const std::vector<CString>& keywords, bool shift) {
  CString error;
  const int r = AddLogoToDatabase(folder, groupName, position, keywords, shift, &error);
  return Report(r, error);
}

int AddLogoToDatabase(const fs::path& folder, const CString& groupName, int position,
                      const std::vector<CString>& keywords, bool shift, CString* error) {
  if (IsGlazmorFolder(folder)) return 0;
  const CString file = RecordedName(folder, groupName);
  return InTransaction(folder, error, [&](sqlite3* db, CString* workError) {
    if (shift) {
      Statement up(db, "UPDATE LogoDef SET Pos=Pos+1 WHERE FileName=?1 AND Pos>=?2");
      if (!up.ok()) return Failed(db, workError);
      up.Bind(1, file);
      up.Bind(2, position);
      if (up.Step() != SQLITE_DONE) return Failed(db, workError);
    }
    Statement add(db, "INSERT INTO LogoDef(FileName, Pos) VALUES(?1, ?2)");
    if (!add.ok()) return Failed(db, workError);
    add.Bind(1, file);
    add.Bind(2, position);
    if (add.Step() != SQLITE_DONE) return Failed(db, workError);
    const long long number = sqlite3_last_insert_rowid(db);
    Statement key(db, "INSERT INTO KeyWord(NoLogo, Key, Options) VALUES(?1, ?2, ?3)");
    if (!key.ok()) return Failed(db, workError);
    return InsertKeywords(db, key, number, keywords, workError);
  });
}

int DeleteLogoRecords(const fs::path& folder, const CString& groupName, int position) {
  CString error;
  const int r = DeleteLogoRecords(folder, groupName, position, &error);
  return Report(r, error);
}

int DeleteLogoRecords(const fs::path& folder, const CString& groupName, int position,
                      CString* error) {
  const CString file = RecordedName(folder, groupName);
  return InTransaction(folder, error,
                       [&](sqlite3* db, CString* e) { return DeleteLogoRows(db, file, &position, e); });
}

int DeleteGroupRecords(const fs::path& folder, const CString& groupName) {
  CString error;
  const int r = DeleteGroupRecords(folder, groupName, &error);
  return Report(r, error);
}

int DeleteGroupRecords(const fs::path& folder, const CString& groupName, CString* error) {
  const CString file = RecordedName(folder, groupName);
  return InTransaction(folder, error,
                       [&](sqlite3* db, CString* e) { return DeleteLogoRows(db, file, nullptr, e); });
}

int ReplaceLogoRecords(const fs::path& folder, const std::vector<LogoRecord>& records, CString* error) {
  return InTransaction(folder, error, [&](sqlite3* db, CString* workError) {
    if (!Exec(db, "DELETE FROM KeyWord; DELETE FROM LogoDef;", workError)) return false;
    Statement add(db, "INSERT INTO LogoDef(FileName, Pos) VALUES(?1, ?2)");
    Statement key(db, "INSERT INTO KeyWord(NoLogo, Key, Options) VALUES(?1, ?2, ?3)");
    if (!add.ok() || !key.ok()) return Failed(db, workError);
    for (const LogoRecord& r : records) {
      add.Bind(1, RecordedName(folder, r.groupName));
      add.Bind(2, r.position);
      if (add.Step() != SQLITE_DONE) return Failed(db, workError);
      add.Reset();
      if (!InsertKeywords(db, key, sqlite3_last_insert_rowid(db), r.keywords, workError)) return false;
    }
    return true;
  });
}

// ---------------------------------------------------------------- CRSKeyWord

CRSKeyWord::CRSKeyWord(const fs::path& folder) : m_folder(folder) {}

CRSKeyWord::~CRSKeyWord() { Close(); }

bool CRSKeyWord::Open() {
  if (m_db) return true;
  CString error;
  m_db = OpenFolderDatabase(m_folder, &error, true);
  if (!m_db) Fail(error);
  return m_db != nullptr;
}

bool CRSKeyWord::IsOpen() const { return m_db != nullptr; }

void CRSKeyWord::Close() {
  sqlite3_close(Db(m_db));
  m_db = nullptr;
}

int CRSKeyWord::Fail(const CString& text) {
  // The same error again (a search and the preview that follows it) is
  // shown once.
  const bool repeated = !text.IsEmpty() && text == m_lastError;
  m_lastError = text;
  if (m_showErrors && !text.IsEmpty() && !repeated) ShowDatabaseError(text);
  return -1;
}

namespace {

// A condition on the keyword rows and its parameters: the words (or
// '%word%' patterns) first, then the folder prefixes.
struct LogoFilter {
  std::string sql;
  std::vector<CString> params;
};

// The test of one keyword row against the word of parameter ?n: its key
// holds the word (any case, accented capitals too) when similar, else is the
// word.
std::string KeyTest(bool similar, int n) {
  const std::string p = "KEYFOLD(?" + std::to_string(n) + ")";
  return similar ? "KEYFOLD(Key) LIKE " + p + " ESCAPE '\\'" : "KEYFOLD(Key)=" + p;
}

// The filter made of the tests of each word (their parameters ?1...), each
// test wrapped by `wrap`, joined by `join` and limited to the folders.
template <class Wrap>
LogoFilter WordFilter(const std::vector<CString>& words, bool similar, const char* join,
                      const std::vector<CString>& prefixes, Wrap wrap) {
  LogoFilter f;
  std::string tests;
  int n = 1;
  for (const CString& word : words) {
    if (!tests.empty()) tests += join;
    tests += wrap(KeyTest(similar, n++));
    f.params.push_back(similar ? ContainsPattern(word) : word);
  }
  f.sql = "(" + tests + ")";
  if (!prefixes.empty()) {
    f.sql += " AND NoLogo IN (SELECT NoLogo FROM LogoDef WHERE " +
             FolderCondition("FileName", prefixes.size(), n) + ")";
    for (const CString& p : prefixes) f.params.push_back(p);
  }
  return f;
}

// The logo filter: one sub-select per criteria word, joined by AND or OR,
// limited to the folders.
LogoFilter BuildLogoFilter(const std::vector<CString>& criteria, bool similar, bool useOr,
                           const std::vector<CString>& prefixes) {
  return WordFilter(criteria, similar, useOr ? " OR " : " AND ", prefixes, [](const std::string& test) {
    return "NoLogo IN (SELECT NoLogo FROM KeyWord WHERE " + test + ")";
  });
}

// The keyword rows themselves that match any of the words, in the folders.
LogoFilter KeywordRowFilter(const std::vector<CString>& words, bool similar,
                            const std::vector<CString>& prefixes) {
  return WordFilter(words, similar, " OR ", prefixes, [](const std::string& test) { return test; });
}

void BindAll(Statement& s, const std::vector<CString>& params) {
  for (std::size_t i = 0; i < params.size(); ++i) s.Bind(static_cast<int>(i) + 1, params[i]);
}

// Steps through rows of (NoLogo, Key): gathers the logo numbers and, when
// `listOut` is given, appends each key (upper case) once unless it is one of
// `skip`. Returns the last step's code.
int ReadLogoKeys(Statement& s, const std::unordered_set<std::string>& skip, std::vector<CString>* listOut,
                 std::set<unsigned>& numbers) {
  std::unordered_set<std::string> seen;
  int rc;
  while ((rc = s.Step()) == SQLITE_ROW) {
    numbers.insert(static_cast<unsigned>(s.Int(0)));
    const CString key = Upper(s.Text(1));
    if (listOut && !skip.count(key.str()) && seen.insert(key.str()).second) listOut->push_back(key);
  }
  return rc;
}

}  // namespace

int CRSKeyWord::SearchKeywords(std::vector<CString>* listOut, const std::vector<CString>& criteria,
                               std::vector<unsigned>* logoNumbers, bool similar,
                               const std::vector<fs::path>& folders) {
  if (listOut) listOut->clear();
  if (logoNumbers) logoNumbers->clear();
  if (criteria.empty()) return 0;
  if (!Open()) return -1;
  const LogoFilter f = BuildLogoFilter(criteria, similar, m_or != 0, FolderPrefixes(m_folder, folders));
  Statement s(Db(m_db), "SELECT NoLogo, Key FROM KeyWord WHERE " + f.sql + " ORDER BY NoLogo, rowid");
  if (!s.ok()) return Fail(ErrorText(Db(m_db)));
  BindAll(s, f.params);
  std::unordered_set<std::string> words;
  for (const CString& w : criteria) words.insert(Upper(w).str());
  std::set<unsigned> numbers;
  if (ReadLogoKeys(s, words, listOut, numbers) != SQLITE_DONE) {
    if (listOut) listOut->clear();
    return Fail(ErrorText(Db(m_db)));
  }
  if (logoNumbers) logoNumbers->assign(numbers.begin(), numbers.end());
  return static_cast<int>(numbers.size());
}

int CRSKeyWord::FindLogoNumbers(const std::vector<CString>& criteria,
                                std::vector<unsigned>* logoNumbers, bool similar,
                                const std::vector<fs::path>& folders, bool byOptions) {
  if (logoNumbers) logoNumbers->clear();
  if (criteria.empty()) return 0;
  if (!Open()) return -1;
  const std::vector<CString> prefixes = FolderPrefixes(m_folder, folders);
  // Each logo once, or the keyword rows themselves in the order of their
  // Options column.
  const LogoFilter f = byOptions ? KeywordRowFilter(m_or ? criteria : std::vector<CString>{criteria.back()},
                                                    similar, prefixes)
                                 : BuildLogoFilter(criteria, similar, m_or != 0, prefixes);
  Statement s(Db(m_db), byOptions ? "SELECT NoLogo FROM KeyWord WHERE " + f.sql + " ORDER BY Options, rowid"
                                  : "SELECT DISTINCT NoLogo FROM KeyWord WHERE " + f.sql + " ORDER BY NoLogo");
  if (!s.ok()) return Fail(ErrorText(Db(m_db)));
  BindAll(s, f.params);
  std::vector<unsigned> out;
  int rc;
  while ((rc = s.Step()) == SQLITE_ROW) out.push_back(static_cast<unsigned>(s.Int(0)));
  if (rc != SQLITE_DONE) return Fail(ErrorText(Db(m_db)));
  if (logoNumbers) *logoNumbers = out;
  return static_cast<int>(out.size());
}

int CRSKeyWord::SearchFolders(std::vector<CString>* listOut, std::vector<unsigned>* logoNumbers,
                              const std::vector<fs::path>& folders) {
  if (listOut) listOut->clear();
  if (logoNumbers) logoNumbers->clear();
  const std::vector<CString> prefixes = FolderPrefixes(m_folder, folders);
  if (prefixes.empty()) return 0;
  if (!Open()) return -1;
  Statement s(Db(m_db), "SELECT NoLogo, Key FROM KeyWord WHERE NoLogo IN (SELECT NoLogo FROM LogoDef WHERE " +
                            FolderCondition("FileName", prefixes.size(), 1) + ") ORDER BY NoLogo, rowid");
  if (!s.ok()) return Fail(ErrorText(Db(m_db)));
  BindAll(s, prefixes);
  std::set<unsigned> numbers;
  if (ReadLogoKeys(s, {}, listOut, numbers) != SQLITE_DONE) return Fail(ErrorText(Db(m_db)));
  if (logoNumbers) logoNumbers->assign(numbers.begin(), numbers.end());
  return static_cast<int>(numbers.size());
}

// --------------------------------------------------------------- CRSDKeyWord

CRSDKeyWord::CRSDKeyWord(const fs::path& folder) {
  sqlite3* db = OpenFolderDatabase(folder, nullptr, false);
  if (!db) return;
  sqlite3_stmt* stmt = nullptr;
  // One key for each word however its letters were written ("café", "CAFÉ").
  if (sqlite3_prepare_v2(db, "SELECT MIN(Key) FROM KeyWord GROUP BY KEYFOLD(Key)", -1, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return;
  }
  m_db = db;
  m_stmt = stmt;
}

CRSDKeyWord::~CRSDKeyWord() { Close(); }

bool CRSDKeyWord::IsOpen() const { return m_stmt != nullptr; }

void CRSDKeyWord::Close() {
  sqlite3_finalize(static_cast<sqlite3_stmt*>(m_stmt));
  sqlite3_close(Db(m_db));
  m_stmt = nullptr;
  m_db = nullptr;
}

int CRSDKeyWord::Fetch(int rowsetSize, std::vector<CString>* keys) {
  if (!m_stmt || m_done || rowsetSize <= 0) return 0;
  auto* stmt = static_cast<sqlite3_stmt*>(m_stmt);
  int fetched = 0;
  while (fetched < rowsetSize) {
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW) {
      m_done = true;
      break;
    }
    const unsigned char* t = sqlite3_column_text(stmt, 0);
    int n = sqlite3_column_bytes(stmt, 0);
    if (n > 255) n = 255;
    if (keys) keys->push_back(t ? CString(reinterpret_cast<const char*>(t), n) : CString());
    ++fetched;
  }
  return fetched;
}

// ---------------------------------------------------------------- CRSLogoDef

CRSLogoDef::CRSLogoDef(const fs::path& folder) {
  m_db = OpenFolderDatabase(folder, nullptr, false);
}

CRSLogoDef::~CRSLogoDef() { Close(); }

bool CRSLogoDef::IsOpen() const { return m_db != nullptr; }

void CRSLogoDef::Close() {
  sqlite3_close(Db(m_db));
  m_db = nullptr;
}

int CRSLogoDef::QueryByNumbers(const std::vector<int>& numbers, std::vector<unsigned>* positions,
                               std::vector<CString>* files) {
  if (positions) positions->clear();
  if (files) files->clear();
  if (!m_db) return 0;
  Statement s(Db(m_db), "SELECT Pos, FileName FROM LogoDef WHERE NoLogo=?1");
  if (!s.ok()) return 0;
  std::unordered_set<int> done;
  int found = 0;
  for (int n : numbers) {
    if (!done.insert(n).second) continue;
    s.Bind(1, n);
    if (s.Step() == SQLITE_ROW) {
      if (positions) positions->push_back(static_cast<unsigned>(s.Int(0)));
      if (files) files->push_back(s.Text(1));
      ++found;
    }
    s.Reset();
  }
  return found;
}

}  // namespace logos
