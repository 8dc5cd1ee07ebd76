/*
 * Keeps a SQLite table that links a year, make and model to a file, and serves it as a list of
 * rows with a cursor, narrowed by m_filter and ordered by m_sort. OpenConnection opens the
 * database on first use and creates it if need be; Requery then reads the matching rows into
 * m_rows. That list is a snapshot: AddRow and Delete change only the table, so a Requery has to
 * follow before the list shows it. ReplaceWithNewDatabase swaps in a delivered database or empties
 * the table, then adds the rows it is given.
 */
#include "logos/db/glazmor_database.h"

#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "logos/db/sqlite_support.h"
#include "platform/file.h"
#include "platform/message.h"

namespace logos {
namespace {

namespace fs = std::filesystem;
using sqlite_support::Db;
using sqlite_support::ErrorText;
using sqlite_support::Exec;
using sqlite_support::Statement;

const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS LogoDef(Year TEXT, Make TEXT, Model TEXT, Fichier TEXT,"
    " Pos INTEGER DEFAULT 0, Type INTEGER DEFAULT 2003, DateLogo TEXT, Remarque TEXT);";

// ReadRow picks these columns by number, so both must change together. rowid has to be named
// because it is an implicit column, and Delete needs it to find the row again.
const char* const kColumns = "Year, Make, Model, Fichier, Pos, Type, DateLogo, Remarque, rowid";

// The three conditions of the duplicates view, each tested on its own: a
// row's year, make and model each belong to some group of more than one file.
const char* const kDuplicates =
    "LogoDef.Year IN (SELECT LogoDef.Year FROM LogoDef GROUP BY LogoDef.Year, LogoDef.Make,"
    " LogoDef.Model HAVING Count(LogoDef.Fichier) > 1) AND LogoDef.Make IN (SELECT LogoDef.Make"
    " FROM LogoDef GROUP BY LogoDef.Year, LogoDef.Make, LogoDef.Model HAVING Count(LogoDef.Fichier)"
    " > 1) AND LogoDef.Model IN (SELECT LogoDef.Model FROM LogoDef GROUP BY LogoDef.Year,"
    " LogoDef.Make, LogoDef.Model HAVING Count(LogoDef.Fichier) > 1)";

// Text as the list shows the filter (the Access wording).
const char* const kDuplicatesText =
    "LogoDef.Year in  (SELECT LogoDef.Year FROM LogoDef GROUP BY LogoDef.Year, LogoDef.Make, "
    "LogoDef.Model HAVING Count(LogoDef.Fichier)  > 1) AND  LogoDef.Make in (SELECT LogoDef.Make "
    "FROM LogoDef GROUP BY LogoDef.Year, LogoDef.Make, LogoDef.Model HAVING Count(LogoDef.Fichier)"
    "  > 1) AND  LogoDef.Model in (SELECT LogoDef.Model FROM LogoDef GROUP BY LogoDef.Year, "
    "LogoDef.Make, LogoDef.Model HAVING Count(LogoDef.Fichier)  > 1)";

GlazmorRow ReadRow(const Statement& s) {
  GlazmorRow r;
  r.year = s.Text(0);
  r.make = s.Text(1);
  r.model = s.Text(2);
  r.fichier = s.Text(3);
  r.pos = static_cast<int>(s.Int(4));
  r.type = static_cast<int>(s.Int(5));
  r.dateLogo = s.Text(6);
  r.remarque = s.Text(7);
  r.rowId = s.Int(8);
  return r;
}

// Doubles quotes as SQL does: L'Aigle becomes 'L''Aigle'. Serves FilterText only; Requery binds
// its values instead.
CString Quoted(const CString& text) {
  CString t = text;
  t.Replace("'", "''");
  return "'" + t + "'";
}

}  // namespace

fs::path GlazmorPatternFolder(const fs::path& logoLibraryFolder) {
  std::string f = logoLibraryFolder.generic_string();
  while (!f.empty() && (f.back() == '/' || f.back() == '\\')) f.pop_back();
  return fs::path(f) / "Glazmor";
}

int GlazmorTypeCode(const CString& collection) {
  if (collection == "Glazmor") return 2003;
  if (collection == "User") return 2005;
  return -1;
}

GlazmorDataBase::GlazmorDataBase(const fs::path& patternFolder) : m_folder(patternFolder) {}

GlazmorDataBase::~GlazmorDataBase() {
  Close();
}

fs::path GlazmorDataBase::DatabasePath() const { return m_folder / kGlazmorDatabaseFile; }

bool GlazmorDataBase::OpenConnection() {
  if (m_db) return true;
  m_db = sqlite_support::OpenWithSchema(DatabasePath(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                        kSchema, &m_lastError);
  return m_db != nullptr;
}

bool GlazmorDataBase::Open() {
  if (!OpenConnection()) return false;
  m_open = true;
  return Requery();
}

bool GlazmorDataBase::IsOpen() const { return m_open; }

void GlazmorDataBase::Close() {
  // sqlite3_close accepts null, so closing twice does no harm. m_filter and m_sort are kept and
  // apply again after the next Open.
  sqlite3_close(Db(m_db));
  m_db = nullptr;
  m_open = false;
  m_rows.clear();
  m_cursor = 0;
}

bool GlazmorDataBase::Requery() {
  if (!OpenConnection()) return false;
  std::string sql = std::string("SELECT ") + kColumns + " FROM LogoDef";
  std::vector<CString> params;
  std::string where;
  for (const GlazmorClause& c : m_filter) {
    if (!where.empty()) where += " AND ";
    // Numbered from params, not from the clause, because Duplicates binds nothing: with YearIs,
    // Duplicates and MakeLike, the year is ?1 and the make ?2.
    const std::string p = "?" + std::to_string(params.size() + 1);
    switch (c.kind) {
      case GlazmorClause::YearIs: where += "Year=" + p; params.push_back(c.value); break;
      // Without case, accented capitals too ("CITROËN" finds "Citroën").
      case GlazmorClause::MakeLike: where += "KEYFOLD(Make) LIKE KEYFOLD(" + p + ")"; params.push_back(c.value); break;
      case GlazmorClause::ModelLike: where += "KEYFOLD(Model) LIKE KEYFOLD(" + p + ")"; params.push_back(c.value); break;
      case GlazmorClause::FichierIs: where += "Fichier=" + p; params.push_back(c.value); break;
      // A single 2001/B/Y row passes if 2001/A/X and 2002/B/Y have two files each, as each of its
      // three values is then in some such group.
      case GlazmorClause::Duplicates: where += std::string("(") + kDuplicates + ")"; break;
    }
  }
  if (!where.empty()) sql += " WHERE " + where;
  switch (m_sort) {
    case GlazmorSort::Year: sql += " ORDER BY Year, rowid"; break;
    case GlazmorSort::Make: sql += " ORDER BY Make, rowid"; break;
    case GlazmorSort::Model: sql += " ORDER BY Model, rowid"; break;
    case GlazmorSort::None: sql += " ORDER BY rowid"; break;
  }
  Statement s(Db(m_db), sql);
  if (!s.ok()) {
    m_lastError = ErrorText(Db(m_db));
    return false;
  }
  for (std::size_t i = 0; i < params.size(); ++i) s.Bind(static_cast<int>(i) + 1, params[i]);
  // Filled aside and moved into m_rows only after SQLITE_DONE, so a failed query leaves the old
  // rows and cursor in place.
  std::vector<GlazmorRow> rows;
  int rc;
  while ((rc = s.Step()) == SQLITE_ROW) rows.push_back(ReadRow(s));
  if (rc != SQLITE_DONE) {
    m_lastError = ErrorText(Db(m_db));
    return false;
  }
  m_rows = std::move(rows);
  m_cursor = 0;
  m_open = true;
  return true;
}

// Removes the cursor's row from the table by its rowid; m_rows and the cursor do not change.
// SQLite reports success for a DELETE that matches nothing, so a second call before Requery also
// returns true.
bool GlazmorDataBase::Delete() {
  if (!m_db || IsEOF()) return false;
  Statement s(Db(m_db), "DELETE FROM LogoDef WHERE rowid=?1");
  if (!s.ok()) return false;
  s.Bind(1, m_rows[m_cursor].rowId);
  if (s.Step() != SQLITE_DONE) {
    m_lastError = ErrorText(Db(m_db));
    return false;
  }
  return true;
}

// Follows m_filter in the same order as Requery, but without KEYFOLD and with the values written
// in: Year='2001' AND Make LIKE 'Ford'. No clauses give an empty text.
CString GlazmorDataBase::FilterText() const {
  CString text;
  for (const GlazmorClause& c : m_filter) {
    if (!text.IsEmpty()) text += " AND ";
    switch (c.kind) {
      case GlazmorClause::YearIs: text += "Year=" + Quoted(c.value); break;
      case GlazmorClause::MakeLike: text += "Make LIKE " + Quoted(c.value); break;
      case GlazmorClause::ModelLike: text += "Model LIKE " + Quoted(c.value); break;
      case GlazmorClause::FichierIs: text += "Fichier=" + Quoted(c.value); break;
      case GlazmorClause::Duplicates: text += kDuplicatesText; break;
    }
  }
  return text;
}

// The column goes straight into the SQL, since a name cannot be a bound parameter; the callers
// below pass fixed names. A null list is allowed. When a step fails partway, the list keeps the
// values read so far and the result is false.
bool GlazmorDataBase::Distinct(const char* column, std::vector<CString>* list) {
  if (list) list->clear();
  if (!OpenConnection()) return false;
  Statement s(Db(m_db), std::string("SELECT DISTINCT ") + column + " FROM LogoDef");
  if (!s.ok()) return false;
  int rc;
  while ((rc = s.Step()) == SQLITE_ROW)
    if (list) list->push_back(s.Text(0));
  return rc == SQLITE_DONE;
}

bool GlazmorDataBase::GetYears(std::vector<CString>* list) { return Distinct("Year", list); }
bool GlazmorDataBase::GetMakes(std::vector<CString>* list) { return Distinct("Make", list); }
bool GlazmorDataBase::GetAllModels(std::vector<CString>* list) { return Distinct("Model", list); }

// Where several rows match, the one with the lowest rowid wins. The comparison is exact, case
// included, unlike the MakeLike and ModelLike filters. Each output may be null, and none is
// written when the result is 0, which stands for no match and for an error alike.
int GlazmorDataBase::FindPattern(const CString& year, const CString& make, const CString& model,
                                 CString* file, int* position, CString* date, CString* remark,
                                 int* type) {
  if (!OpenConnection()) return 0;
  Statement s(Db(m_db), std::string("SELECT ") + kColumns +
                            " FROM LogoDef WHERE Year=?1 AND Make=?2 AND Model=?3 ORDER BY rowid LIMIT 1");
  if (!s.ok()) return 0;
  s.Bind(1, year);
  s.Bind(2, make);
  s.Bind(3, model);
  if (s.Step() != SQLITE_ROW) return 0;
  const GlazmorRow r = ReadRow(s);
  if (file) *file = r.fichier;
  if (position) *position = r.pos;
  if (date) *date = r.dateLogo;
  if (remark) *remark = r.remarque;
  if (type) *type = r.type;
  return 1;
}

// Ignores row.rowId, as SQLite assigns a new one. Within ReplaceWithNewDatabase this runs on the
// same connection and so inside its transaction.
bool GlazmorDataBase::AddRow(const GlazmorRow& row) {
  if (!OpenConnection()) return false;
  Statement s(Db(m_db),
              "INSERT INTO LogoDef(Year, Make, Model, Fichier, Pos, Type, DateLogo, Remarque)"
              " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  if (!s.ok()) return false;
  s.Bind(1, row.year);
  s.Bind(2, row.make);
  s.Bind(3, row.model);
  s.Bind(4, row.fichier);
  s.Bind(5, row.pos);
  s.Bind(6, row.type);
  s.Bind(7, row.dateLogo);
  s.Bind(8, row.remarque);
  if (s.Step() != SQLITE_DONE) {
    m_lastError = ErrorText(Db(m_db));
    return false;
  }
  return true;
}

// The size of files sets the number of rows; the other lists may be shorter, and missing entries
// become empty text, position 0 or type 2003. Returns 1, or 0 after showing m_lastError.
int GlazmorDataBase::ReplaceWithNewDatabase(
    const std::vector<CString>& years, const std::vector<CString>& makes,
    const std::vector<CString>& models, const std::vector<CString>& files,
    const std::vector<int>& positions, const std::vector<int>& kinds,
    const std::vector<CString>& dates, const std::vector<CString>& remarks) {
  auto fail = [this]() {
    AfxMessageBox(CString("The data file could not be opened because of this error: ") + m_lastError,
                  MB_OK | MB_ICONEXCLAMATION);
    return 0;
  };
  // A newly delivered database replaces ours; it is copied, never moved, so
  // that the delivery stays for another machine's update.
  bool takenNew = false;
  std::error_code ec;
  const fs::path delivered = m_folder / kNewGlazmorDatabaseFile;
  if (fs::is_regular_file(delivered, ec)) {
    const bool wasOpen = m_open;
    // The connection must not hold the old file while it is replaced. Close also clears m_open,
    // hence wasOpen, which lets the final Requery reload a list that was open.
    Close();
    const fs::path target = DatabasePath();
    fs::path temp = target;
    temp += ".new";
    // Copied under a second name in the same folder first, so a copy that breaks off does not
    // touch the current database; the rename then puts it in place.
    fs::copy_file(delivered, temp, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(temp, target, ec);
    if (ec) {
      fs::remove(temp, ec);
      m_lastError = CString("cannot copy ") + CStringFromPath(delivered);
      return fail();
    }
    takenNew = true;
    m_open = wasOpen;
  }
  if (!OpenConnection()) return fail();
  // Takes the write lock at once, so another writer makes this fail before the old rows are
  // deleted.
  if (!Exec(Db(m_db), "BEGIN IMMEDIATE", &m_lastError)) return fail();
  bool ok = takenNew || Exec(Db(m_db), "DELETE FROM LogoDef", &m_lastError);
  auto textAt = [](const std::vector<CString>& v, std::size_t i) { return i < v.size() ? v[i] : CString(); };
  auto intAt = [](const std::vector<int>& v, std::size_t i, int d) { return i < v.size() ? v[i] : d; };
  for (std::size_t i = 0; ok && i < files.size(); ++i) {
    GlazmorRow r;
    r.year = textAt(years, i);
    r.make = textAt(makes, i);
    r.model = textAt(models, i);
    r.fichier = files[i];
    r.pos = intAt(positions, i, 0);
    r.type = intAt(kinds, i, 2003);
    r.dateLogo = textAt(dates, i);
    r.remarque = textAt(remarks, i);
    ok = AddRow(r);
  }
  if (!ok) {
    // Brings back the rows deleted above, and passes no error text so that fail shows the first
    // error. A delivered database already in place stays.
    Exec(Db(m_db), "ROLLBACK", nullptr);
    return fail();
  }
  if (!Exec(Db(m_db), "COMMIT", &m_lastError)) return fail();
  // The rows are committed by now, so a failed reload does not change the result.
  if (m_open) Requery();
  return 1;
}

}  // namespace logos
