#include "logos/db/sqlite_support.h"

#include "platform/file.h"

namespace logos::sqlite_support {

CString ErrorText(sqlite3* db) {
  return db ? CString(sqlite3_errmsg(db)) : CString("out of memory");
}

bool Exec(sqlite3* db, const char* sql, CString* error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  if (error) *error = message ? CString(message) : ErrorText(db);
  sqlite3_free(message);
  return false;
}

sqlite3* OpenWithSchema(const std::filesystem::path& path, int flags, const char* schema, CString* error) {
  sqlite3* db = nullptr;
  // SQLite takes the file system's own (UTF-8) name.
  const std::string file = path.string();
  if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    if (error) *error = ErrorText(db);
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 2000);
  if (!Exec(db, schema, error)) {
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

}  // namespace logos::sqlite_support
