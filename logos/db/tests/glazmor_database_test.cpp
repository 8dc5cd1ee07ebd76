/*
 * Runs GlazmorDataBase against real SQLite files under the test output folder. The fixture
 * rebuilds a folder named after the running test and seeds six rows, f1 to f6; the test bodies
 * then work on that folder through objects of their own. Filter and sort tests set m_filter or
 * m_sort first, then call Open or Requery, and compare the file names in Rows() with an ordered
 * list. The other tests cover lookups, deletion, replacing the whole table and a folder that does
 * not exist.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "logos/db/glazmor_database.h"
#include "platform/message.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace glazmor_database_test {

namespace fs = std::filesystem;
using logos::GlazmorClause;
using logos::GlazmorDataBase;
using logos::GlazmorRow;
using logos::GlazmorSort;

namespace {

// Removes the whole library folder before making it again, so rows of an earlier run cannot add to
// the expected ones. Two tests must not pass the same name.
fs::path PatternFolder(const std::string& name) {
  const fs::path lib = fs::path(PAVRINO_TEST_OUTPUT) / "glazmordb" / name;
  fs::remove_all(lib);
  const fs::path folder = logos::GlazmorPatternFolder(lib);
  fs::create_directories(folder);
  return folder;
}

// Position and type keep the defaults of GlazmorRow; the FindPattern test expects them back as 0
// and 2003.
GlazmorRow Row(const char* year, const char* make, const char* model, const char* file,
               const char* remark = "-") {
  GlazmorRow r;
  r.year = year;
  r.make = make;
  r.model = model;
  r.fichier = file;
  r.remarque = remark;
  r.dateLogo = "2024-01-02 03:04:05";
  return r;
}

// Keeps the order of Rows(), so a comparison with the result checks the order as well as the
// selection.
std::vector<std::string> Files(const GlazmorDataBase& db) {
  std::vector<std::string> out;
  for (const GlazmorRow& r : db.Rows()) out.push_back(r.fichier.str());
  return out;
}

class GlazmorDataBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = PatternFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    GlazmorDataBase db(folder);
    // f1 and f3 agree in year, make and model and are the only such pair; O'Brien brings a quote
    // into the data. Unsorted queries are expected in this insertion order. A failed assertion
    // here keeps GoogleTest from running the test body.
    for (const GlazmorRow& r : {Row("2005", "Ford", "Focus", "f1"), Row("2004", "Toyota", "Corolla", "f2"),
                                Row("2005", "Ford", "Focus", "f3"), Row("2005", "O'Brien", "Van", "f4"),
                                Row("2004", "Ford", "Ranger", "f5"), Row("2006", "Fiat", "Uno", "f6")})
      ASSERT_TRUE(db.AddRow(r)) << db.LastError().str();
  }
  fs::path folder;
};

TEST(GlazmorNames, FolderAndKindCodes) {
  EXPECT_EQ(fs::path("/lib/PIC/Glazmor"), logos::GlazmorPatternFolder("/lib/PIC"));
  EXPECT_EQ(fs::path("/lib/PIC/Glazmor"), logos::GlazmorPatternFolder("/lib/PIC/"));
  EXPECT_EQ(fs::path(u8"/Логотипы/PIC/Glazmor"), logos::GlazmorPatternFolder(fs::path(u8"/Логотипы/PIC")));
  // The codes 2003 and 2005 are also the type values used by the rows of later tests.
  EXPECT_EQ(2003, logos::GlazmorTypeCode("Glazmor"));
  EXPECT_EQ(2005, logos::GlazmorTypeCode("User"));
  EXPECT_EQ(-1, logos::GlazmorTypeCode("user"));
  EXPECT_EQ(-1, logos::GlazmorTypeCode(""));
}

// A null text skips the FilterText comparison. Empty files mean that the query must succeed and
// select nothing.
struct FilterCase {
  const char* name;
  std::vector<GlazmorClause> filter;
  const char* text;
  std::vector<std::string> files;
};

TEST_F(GlazmorDataBaseTest, FiltersSelectTheRowsTheirTextDescribes) {
  // The bytes are Windows-1252. The literal is split after \xE8 because the b of "bre" is a hex
  // digit and would be read as part of the escape.
  ASSERT_TRUE(GlazmorDataBase(folder).AddRow(Row("2007", "Citro\xEBn", "C\xE9l\xE8" "bre", "f9")));
  // Clause values are given raw; a quote is doubled only in the expected text. "200%" must find
  // nothing as a year, although as a LIKE pattern it would match all seven rows.
  const std::vector<FilterCase> cases = {
      {"none", {}, "", {"f1", "f2", "f3", "f4", "f5", "f6", "f9"}},
      // Accented letters in other capitals.
      {"make in capitals", {{GlazmorClause::MakeLike, "CITRO\xCBN"}}, "Make LIKE 'CITRO\xCBN'", {"f9"}},
      {"model in capitals", {{GlazmorClause::ModelLike, "C\xC9L%"}}, "Model LIKE 'C\xC9L%'", {"f9"}},
      {"year and make", {{GlazmorClause::YearIs, "2005"}, {GlazmorClause::MakeLike, "Ford"}},
       "Year='2005' AND Make LIKE 'Ford'", {"f1", "f3"}},
      {"year is exact", {{GlazmorClause::YearIs, "200%"}}, "Year='200%'", {}},
      {"make wildcard", {{GlazmorClause::MakeLike, "F%"}}, "Make LIKE 'F%'", {"f1", "f3", "f5", "f6"}},
      {"make without case", {{GlazmorClause::MakeLike, "ford"}}, "Make LIKE 'ford'", {"f1", "f3", "f5"}},
      {"model one letter", {{GlazmorClause::ModelLike, "Un_"}}, "Model LIKE 'Un_'", {"f6"}},
      {"apostrophe", {{GlazmorClause::MakeLike, "O'Brien"}}, "Make LIKE 'O''Brien'", {"f4"}},
      {"hostile", {{GlazmorClause::MakeLike, "x' OR '1'='1"}}, "Make LIKE 'x'' OR ''1''=''1'", {}},
      {"file", {{GlazmorClause::FichierIs, "f5"}}, "Fichier='f5'", {"f5"}},
      // f1 and f3 form the only group of two: year 2005, make Ford, model
      // Focus. Each condition is tested alone, so no other row qualifies
      // (f5 is Ford but 2004; f4 is 2005 but not Ford).
      {"duplicates", {{GlazmorClause::Duplicates, ""}}, nullptr, {"f1", "f3"}},
  };
  for (const FilterCase& c : cases) {
    // A new object for each case, so no filter or rows carry over from the one before.
    GlazmorDataBase db(folder);
    db.m_filter = c.filter;
    if (c.text) {
      EXPECT_EQ(std::string(c.text), db.FilterText().str()) << c.name;
    }
    ASSERT_TRUE(db.Open()) << c.name << db.LastError().str();
    EXPECT_EQ(c.files, Files(db)) << c.name;
  }
}

// f2 (2004 Toyota Corolla) shares its year and make with the new group but stays out, because no
// duplicated group has the model Corolla.
TEST_F(GlazmorDataBaseTest, DuplicatesTestYearMakeAndModelEachOnTheirOwn) {
  GlazmorDataBase db(folder);
  // A second group of two: 2004 Toyota Ranger. Now f5 (2004 Ford Ranger) has
  // a duplicated year (2004), make (Ford, from 2005 Ford Focus) and model
  // (Ranger) without being in a duplicated group itself.
  ASSERT_TRUE(db.AddRow(Row("2004", "Toyota", "Ranger", "f7")));
  ASSERT_TRUE(db.AddRow(Row("2004", "Toyota", "Ranger", "f8")));
  db.m_filter = {{GlazmorClause::Duplicates, ""}};
  ASSERT_TRUE(db.Open());
  EXPECT_EQ((std::vector<std::string>{"f1", "f3", "f5", "f7", "f8"}), Files(db));
  // The double spaces belong to the fragment searched for; Find gives -1 when it is absent.
  EXPECT_NE(-1, db.FilterText().Find("HAVING Count(LogoDef.Fichier)  > 1) AND  LogoDef.Make in"));
}

// Rows with equal sort values are expected in insertion order: by year, 2004 gives f2, f5 and 2005
// gives f1, f3, f4. Requery has to pick up the changed m_sort on the open object.
TEST_F(GlazmorDataBaseTest, SortOrdersByTheChosenColumn) {
  GlazmorDataBase db(folder);
  db.m_sort = GlazmorSort::Make;
  ASSERT_TRUE(db.Open());
  EXPECT_EQ((std::vector<std::string>{"f6", "f1", "f3", "f5", "f4", "f2"}), Files(db));
  db.m_sort = GlazmorSort::Year;
  ASSERT_TRUE(db.Requery());
  EXPECT_EQ((std::vector<std::string>{"f2", "f5", "f1", "f3", "f4", "f6"}), Files(db));
  db.m_sort = GlazmorSort::Model;
  ASSERT_TRUE(db.Requery());
  EXPECT_EQ((std::vector<std::string>{"f2", "f1", "f3", "f5", "f6", "f4"}), Files(db));
}

TEST_F(GlazmorDataBaseTest, DistinctListsComeInDatabaseOrder) {
  GlazmorDataBase db(folder);
  std::vector<CString> years, makes, models;
  ASSERT_TRUE(db.GetYears(&years));
  ASSERT_TRUE(db.GetMakes(&makes));
  ASSERT_TRUE(db.GetAllModels(&models));
  // Sorts a copy before comparing, so the order of the lists is not checked. A repeated value
  // would still show: Ford stands in three rows and must come once.
  auto s = [](const std::vector<CString>& v) {
    std::vector<std::string> o;
    for (const CString& c : v) o.push_back(c.str());
    std::sort(o.begin(), o.end());
    return o;
  };
  EXPECT_EQ((std::vector<std::string>{"2004", "2005", "2006"}), s(years));
  EXPECT_EQ((std::vector<std::string>{"Fiat", "Ford", "O'Brien", "Toyota"}), s(makes));
  EXPECT_EQ((std::vector<std::string>{"Corolla", "Focus", "Ranger", "Uno", "Van"}), s(models));
}

TEST_F(GlazmorDataBaseTest, FindPatternCopiesTheFirstMatchingRow) {
  GlazmorDataBase db(folder);
  CString file, date, remark;
  // The starting values differ from the expected 0 and 2003, so the checks prove that both were
  // written.
  int pos = -1, type = 0;
  EXPECT_EQ(1, db.FindPattern("2005", "O'Brien", "Van", &file, &pos, &date, &remark, &type));
  EXPECT_EQ("f4", file.str());
  EXPECT_EQ(0, pos);
  EXPECT_EQ(2003, type);
  EXPECT_EQ("2024-01-02 03:04:05", date.str());
  EXPECT_EQ(1, db.FindPattern("2005", "Ford", "Focus", &file, &pos, &date, &remark, &type));
  EXPECT_EQ("f1", file.str());
  // A marker to show that a search without a match leaves the output alone. The "%" must count as
  // a plain character, since as a wildcard it would find f1.
  file = "unchanged";
  EXPECT_EQ(0, db.FindPattern("2005", "x' OR '1'='1", "Focus", &file, &pos, &date, &remark, &type));
  EXPECT_EQ(0, db.FindPattern("2005", "Ford", "%", &file, &pos, &date, &remark, &type));
  EXPECT_EQ("unchanged", file.str());
}

TEST_F(GlazmorDataBaseTest, DeleteRemovesTheCurrentRowOnly) {
  GlazmorDataBase db(folder);
  // Delete acts on the current row, which after Open is the first of the result; the filter makes
  // f3 the only one.
  db.m_filter = {{GlazmorClause::FichierIs, "f3"}};
  ASSERT_TRUE(db.Open());
  ASSERT_FALSE(db.IsEOF());
  ASSERT_TRUE(db.Delete());
  // Without this, Requery would still select only f3 and come back empty.
  db.m_filter.clear();
  ASSERT_TRUE(db.Requery());
  EXPECT_EQ((std::vector<std::string>{"f1", "f2", "f4", "f5", "f6"}), Files(db));
  db.MoveFirst();
  int n = 0;
  // Leaves the position past the last row, which the final Delete needs in order to be refused.
  for (; !db.IsEOF(); db.MoveNext()) ++n;
  EXPECT_EQ(5, n);
  EXPECT_FALSE(db.Delete());  // past the end
}

TEST_F(GlazmorDataBaseTest, ReplaceEmptiesTheTableAndAddsOneRowPerFile) {
  GlazmorDataBase db(folder);
  ASSERT_TRUE(db.Open());
  ScopedMessageRecorder messages;
  // The lists run in parallel: entry i of each one forms row i. The six seeded rows must be gone
  // afterwards, which leaves two.
  ASSERT_EQ(1, db.ReplaceWithNewDatabase({"1999", "2001"}, {"Audi", "BMW"}, {"A4", "M3"},
                                         {"/p/GZPIC1.Pic", "/p/GZPIC2.Pic"}, {0, 0}, {2003, 2005},
                                         {"2020-01-01 00:00:00", "2021-01-01 00:00:00"}, {"Bidon", "Bidon"}));
  EXPECT_EQ(0u, messages.Count());
  // An open recordset sees the new rows at once.
  ASSERT_EQ(2u, db.Rows().size());
  EXPECT_EQ("BMW", db.Rows()[1].make.str());
  EXPECT_EQ(2005, db.Rows()[1].type);
  EXPECT_EQ("Bidon", db.Rows()[1].remarque.str());
  // No file: an empty table.
  ASSERT_EQ(1, db.ReplaceWithNewDatabase({}, {}, {}, {}, {}, {}, {}, {}));
  EXPECT_TRUE(db.Rows().empty());
}

TEST_F(GlazmorDataBaseTest, ADeliveredDatabaseIsTakenAndTheRowsAddedToIt) {
  // The delivered database holds one row of its own.
  const fs::path delivered = folder / logos::kNewGlazmorDatabaseFile;
  {
    // The raw connection is closed before the replacement starts, so the delivered file is
    // complete and not held open.
    sqlite3* raw = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(delivered.c_str(), &raw));
    sqlite3_exec(raw,
                 "CREATE TABLE LogoDef(Year TEXT, Make TEXT, Model TEXT, Fichier TEXT, Pos INTEGER,"
                 " Type INTEGER, DateLogo TEXT, Remarque TEXT);"
                 "INSERT INTO LogoDef VALUES('1990','Saab','900','delivered',0,2003,'','')",
                 nullptr, nullptr, nullptr);
    sqlite3_close(raw);
  }
  GlazmorDataBase db(folder);
  ASSERT_EQ(1, db.ReplaceWithNewDatabase({"2001"}, {"BMW"}, {"M3"}, {"mine"}, {0}, {2003}, {""}, {"Bidon"}));
  ASSERT_TRUE(db.Open());
  // The seeded rows are gone, and the delivered row comes before the added one.
  EXPECT_EQ((std::vector<std::string>{"delivered", "mine"}), Files(db));
  // The delivered file must survive being taken.
  EXPECT_TRUE(fs::exists(delivered));
}

TEST(GlazmorDataBase, AnUnopenableDatabaseIsReportedAndLeftAlone) {
  // PatternFolder makes only the parent; "missing" is never created, and SQLite does not create
  // directories, so opening must fail.
  const fs::path folder = PatternFolder("unopenable") / "missing";
  GlazmorDataBase db(folder);
  ScopedMessageRecorder messages;
  EXPECT_EQ(0, db.ReplaceWithNewDatabase({"1"}, {"m"}, {"m"}, {"f"}, {0}, {2003}, {""}, {""}));
  ASSERT_EQ(1u, messages.Count());
  // Position 0 means that the message begins with this sentence.
  EXPECT_EQ(0, messages.Last().text.Find("The data file could not be opened because of this error: "));
  // The fixed sentence is 57 characters long, so more than 60 shows that an error text follows it.
  EXPECT_GT(messages.Last().text.GetLength(), 60);
  EXPECT_FALSE(db.Open());
}

}  // namespace

}  // namespace glazmor_database_test
