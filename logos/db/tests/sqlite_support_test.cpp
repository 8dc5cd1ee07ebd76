// The SQLite pieces the logo databases share: opening with a schema, plain
// SQL with its error text, and statements.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "logos/db/sqlite_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace sqlite_support_test {

namespace fs = std::filesystem;
using namespace logos::sqlite_support;

namespace {

// Removes the file but leaves the folder, and does not create the file: whether it appears is up
// to the flags of the test.
fs::path Scratch(const std::string& name) {
  const fs::path dir = fs::path(PAVRINO_TEST_OUTPUT) / "sqlitesupport";
  fs::create_directories(dir);
  fs::remove(dir / name);
  return dir / name;
}

constexpr int kCreate = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;

TEST(SqliteSupport, OpeningMakesTheTablesAndStatementsReadBackWhatWasBound) {
  const fs::path file = Scratch("made.db");
  CString error;
  sqlite3* db = OpenWithSchema(file, kCreate,
                               "CREATE TABLE IF NOT EXISTS T(Name TEXT, N INTEGER);", &error);
  ASSERT_NE(db, nullptr) << error;
  {
    // The block ends the life of both statements before the connection is closed, which SQLite
    // requires.
    Statement add(db, "INSERT INTO T(Name, N) VALUES(?1, ?2)");
    ASSERT_TRUE(add.ok());
    for (long long n : {7LL, -3LL}) {
      // Parameters are counted from 1, while the columns read below are counted from 0, as in
      // SQLite itself.
      add.Bind(1, CString(("row" + std::to_string(n)).c_str()));
      add.Bind(2, n);
      EXPECT_EQ(add.Step(), SQLITE_DONE);
      // SQLite refuses to bind new values to a statement that has been stepped until it is reset.
      add.Reset();
    }
    Statement read(db, "SELECT Name, N FROM T ORDER BY N");
    ASSERT_TRUE(read.ok());
    // Sorting by N brings -3 first although it was inserted second, which also shows that the sign
    // survives.
    ASSERT_EQ(read.Step(), SQLITE_ROW);
    EXPECT_EQ(read.Text(0), CString("row-3"));
    EXPECT_EQ(read.Int(1), -3);
    ASSERT_EQ(read.Step(), SQLITE_ROW);
    EXPECT_EQ(read.Text(0), CString("row7"));
    EXPECT_EQ(read.Step(), SQLITE_DONE);
    EXPECT_FALSE(Statement(db, "SELECT Nothing FROM Nowhere").ok());
    // A null connection gives a statement that is not ok, so a failed opening can be noticed here
    // too.
    EXPECT_FALSE(Statement(nullptr, "SELECT 1").ok());
  }
  sqlite3_close(db);
  EXPECT_TRUE(fs::exists(file));
}

TEST(SqliteSupport, FailuresGiveNoConnectionAndSayWhy) {
  struct Case {
    const char* what;
    fs::path file;
    int flags;
    const char* schema;
    const char* errorPart;
  };
  // The second case has a valid schema; the opening must fail earlier, because the flags lack
  // SQLITE_OPEN_CREATE.
  const Case cases[] = {
      {"a schema that does not parse", Scratch("bad.db"), kCreate, "CREATE TABLE (", "syntax error"},
      {"a missing file without leave to create", Scratch("missing.db"), SQLITE_OPEN_READWRITE,
       "CREATE TABLE IF NOT EXISTS T(N);", "unable to open"},
  };
  for (const Case& c : cases) {
    CString error;
    EXPECT_EQ(OpenWithSchema(c.file, c.flags, c.schema, &error), nullptr) << c.what;
    EXPECT_NE(error.str().find(c.errorPart), std::string::npos) << c.what << ": " << error.str();
    // The error text is optional: a null pointer must not change the outcome.
    EXPECT_EQ(OpenWithSchema(c.file, c.flags, c.schema, nullptr), nullptr) << c.what;
  }
}

TEST(SqliteSupport, ExecReportsTheFailingStatementsMessage) {
  // A database in memory lives only as long as its connection, so it leaves no file.
  sqlite3* db = OpenWithSchema(":memory:", kCreate, "CREATE TABLE T(N INTEGER UNIQUE);", nullptr);
  ASSERT_NE(db, nullptr);
  CString error;
  EXPECT_TRUE(Exec(db, "INSERT INTO T VALUES(1)", &error));
  EXPECT_TRUE(error.IsEmpty());
  // The value 1 is already in the UNIQUE column, so the same statement now fails.
  EXPECT_FALSE(Exec(db, "INSERT INTO T VALUES(1)", &error));
  EXPECT_NE(error.str().find("UNIQUE"), std::string::npos) << error.str();
  EXPECT_FALSE(Exec(db, "INSERT INTO T VALUES(1)", nullptr));
  sqlite3_close(db);
  // The text SQLite itself gives for a null handle.
  EXPECT_EQ(ErrorText(nullptr), CString("out of memory"));
}

}  // namespace

}  // namespace sqlite_support_test
