// The SQLite pieces both logo databases use: a prepared statement that
// finalises itself, running plain SQL with its error text, and opening a
// database file with its tables made when missing.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "platform/cstring.h"

namespace logos::sqlite_support {

// A prepared statement that finalises itself.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) {
    if (db) sqlite3_prepare_v2(db, sql.c_str(), -1, &m_stmt, nullptr);
  }
  ~Statement() { sqlite3_finalize(m_stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return m_stmt != nullptr; }
  void Bind(int i, const CString& s) {
    sqlite3_bind_text(m_stmt, i, s.GetString(), s.GetLength(), SQLITE_TRANSIENT);
  }
  void Bind(int i, long long v) { sqlite3_bind_int64(m_stmt, i, v); }
  int Step() { return sqlite3_step(m_stmt); }
  void Reset() { sqlite3_reset(m_stmt); sqlite3_clear_bindings(m_stmt); }
  long long Int(int c) const { return sqlite3_column_int64(m_stmt, c); }
  CString Text(int c) const {
    const unsigned char* t = sqlite3_column_text(m_stmt, c);
    return t ? CString(reinterpret_cast<const char*>(t), sqlite3_column_bytes(m_stmt, c)) : CString();
  }
  sqlite3_stmt* get() const { return m_stmt; }

 private:
  sqlite3_stmt* m_stmt = nullptr;
};

// The connection behind the untyped handle the database classes keep.
inline sqlite3* Db(void* handle) { return static_cast<sqlite3*>(handle); }

// The last error of a connection ("out of memory" when there is none).
CString ErrorText(sqlite3* db);

// Runs SQL without results; on failure puts its error text in *error (when
// given) and returns false.
bool Exec(sqlite3* db, const char* sql, CString* error);

// Opens a database file with the given flags, waits up to two seconds for a
// busy file and runs the schema. The connection knows KEYFOLD(text): the
// text in capitals, letters beyond A to Z too. Returns null (and the error text) on failure.
sqlite3* OpenWithSchema(const std::filesystem::path& path, int flags, const char* schema, CString* error);

}  // namespace logos::sqlite_support
