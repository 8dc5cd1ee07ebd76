#include "logos/db/sqlite_support.h"

#include <string>

#include "platform/cstring.h"
#include "platform/file.h"

namespace logos::sqlite_support {

namespace {

// KEYFOLD(text): the text in capitals as the program's lists show it. The
// text is Windows-1252 and SQLite's NOCASE and LIKE fold only A to Z: words
// are compared through this, so that "café", "Café" and "CAFÉ" (or "Citroën"
// and "CITROËN") are one word.
void KeyFold(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const unsigned char* text = sqlite3_value_text(argv[0]);
  if (!text) {
    sqlite3_result_null(ctx);
    return;
  }
  std::string folded(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
  for (char& c : folded) c = static_cast<char>(cp1252::ToUpper(static_cast<unsigned char>(c)));
  sqlite3_result_text(ctx, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

}  // namespace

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
  sqlite3_create_function(db, "KEYFOLD", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &KeyFold, nullptr, nullptr);
  if (!Exec(db, schema, error)) {
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

}  // namespace logos::sqlite_support
