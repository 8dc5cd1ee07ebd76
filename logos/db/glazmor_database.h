#pragma once
// The Glazmor window-tint pattern database: an SQLite file "LogoGlazmor.db"
// in the pattern folder (the logo library folder + "/Glazmor/"), table
// LogoDef(Year, Make, Model, Fichier, Pos, Type, DateLogo, Remarque), one row
// per pattern group file. Filters and sort orders are structured values that
// are turned into statements with bound values only.

#include <filesystem>
#include <vector>

#include "platform/cstring.h"

namespace logos {

inline constexpr const char* kGlazmorDatabaseFile = "LogoGlazmor.db";
inline constexpr const char* kNewGlazmorDatabaseFile = "newLogoGlazmor.db";

// The pattern folder of a logo library folder: library + "/Glazmor".
std::filesystem::path GlazmorPatternFolder(const std::filesystem::path& logoLibraryFolder);

// Kind code of a collection name: 2003 "Glazmor", 2005 "User", -1 otherwise.
int GlazmorTypeCode(const CString& collection);

struct GlazmorRow {
  CString year, make, model;
  CString fichier;   // the pattern's group file
  int pos = 0;
  int type = 2003;
  CString dateLogo;  // "YYYY-MM-DD HH:MM:SS"
  CString remarque;
  long long rowId = 0;
};

// One condition of the list's filter.
struct GlazmorClause {
  enum Kind { YearIs, MakeLike, ModelLike, FichierIs, Duplicates };
  Kind kind = YearIs;
  CString value;  // unused for Duplicates
};

enum class GlazmorSort { None, Year, Make, Model };

class GlazmorDataBase {
 public:
  // The database of that pattern folder.
  explicit GlazmorDataBase(const std::filesystem::path& patternFolder);
  ~GlazmorDataBase();
  GlazmorDataBase(const GlazmorDataBase&) = delete;
  GlazmorDataBase& operator=(const GlazmorDataBase&) = delete;

  const std::filesystem::path& PatternFolder() const { return m_folder; }
  std::filesystem::path DatabasePath() const;

  // Opens (creating the table when missing) and runs the query with the
  // current filter and sort. False on a database error (see LastError).
  bool Open();
  bool IsOpen() const;
  bool Requery();
  void Close();

  // The rows of the last query, and a cursor over them.
  const std::vector<GlazmorRow>& Rows() const { return m_rows; }
  void MoveFirst() { m_cursor = 0; }
  void MoveNext() { if (m_cursor < m_rows.size()) ++m_cursor; }
  bool IsEOF() const { return m_cursor >= m_rows.size(); }
  bool IsBOF() const { return m_rows.empty(); }
  const GlazmorRow& Current() const { return m_rows[m_cursor]; }
  // Deletes the current row from the table (the cursor stays on it).
  bool Delete();

  // Filter: the clauses are joined with AND. FilterText renders them as
  // the list shows them ("Year='2005' AND Make LIKE 'Ford'", apostrophes
  // doubled); it is never executed.
  std::vector<GlazmorClause> m_filter;
  GlazmorSort m_sort = GlazmorSort::None;
  CString FilterText() const;

  bool GetYears(std::vector<CString>* list);
  bool GetMakes(std::vector<CString>* list);
  bool GetAllModels(std::vector<CString>* list);

  // First row of (year, make, model): 1 with its values copied, else 0.
  int FindPattern(const CString& year, const CString& make, const CString& model,
                  CString* file, int* position, CString* date, CString* remark, int* type);

  // Takes "newLogoGlazmor.db" of the pattern folder in place of the database
  // when it is there, else empties the table; then adds one row per file
  // (the lists are read at the same index). 1 on success; 0 after showing
  // "The data file could not be opened because of this error: " + reason.
  int ReplaceWithNewDatabase(const std::vector<CString>& years, const std::vector<CString>& makes,
                             const std::vector<CString>& models, const std::vector<CString>& files,
                             const std::vector<int>& positions, const std::vector<int>& kinds,
                             const std::vector<CString>& dates, const std::vector<CString>& remarks);
  // Appends one row (used by the add command and the tests).
  bool AddRow(const GlazmorRow& row);

  CString LastError() const { return m_lastError; }

 private:
  bool OpenConnection();
  bool Distinct(const char* column, std::vector<CString>* list);
  std::filesystem::path m_folder;
  void* m_db = nullptr;  // sqlite3*
  bool m_open = false;
  std::vector<GlazmorRow> m_rows;
  std::size_t m_cursor = 0;
  CString m_lastError;
};

}  // namespace logos
