#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "logos/db/glazmor_export.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace glazmor_export_test {

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Pad(const std::string& s, std::size_t n) { return s.size() >= n ? s : s + std::string(n - s.size(), ' '); }

logos::GlazmorRow Row(const char* y, const char* make, const char* model, const char* notice) {
  logos::GlazmorRow r;
  r.year = y;
  r.make = make;
  r.model = model;
  r.remarque = notice;
  r.fichier = "never written";
  return r;
}

TEST(GlazmorExport, FixedColumnsHeaderRulerAndCrLf) {
  const std::string longMake(40, 'M');
  const std::vector<logos::GlazmorRow> rows = {Row("2005", "Ford", "Focus", "front doors"),
                                               Row("1999", longMake.c_str(), "Van", "")};
  const std::string expected = Pad("Year", 7) + Pad("Make", 35) + Pad("Model", 30) + Pad("Notice", 50) + "\r\n" +
                               std::string(53, '-') + "\r\n" + Pad("2005", 7) + Pad("Ford", 35) + Pad("Focus", 30) +
                               Pad("front doors", 50) + "\r\n" +
                               // a longer value is written whole and pushes the next columns
                               Pad("1999", 7) + longMake + Pad("Van", 30) + Pad("", 50) + "\r\n";
  EXPECT_EQ(expected, logos::GlazmorExportText(rows).str());
  EXPECT_EQ(124u, logos::GlazmorExportLine("a", "b", "c", "d").str().size());

  const fs::path file = fs::path(PAVRINO_TEST_OUTPUT) / "export.txt";
  fs::remove(file);
  ASSERT_TRUE(logos::WriteGlazmorExport(file, rows));
  EXPECT_EQ(expected, ReadAll(file));
  // The file name column is not written.
  EXPECT_EQ(std::string::npos, ReadAll(file).find("never written"));
}

TEST(GlazmorExport, AnEmptyListCreatesNoFileAndAFailedWriteKeepsTheOldOne) {
  const fs::path file = fs::path(PAVRINO_TEST_OUTPUT) / "empty_export.txt";
  fs::remove(file);
  EXPECT_FALSE(logos::WriteGlazmorExport(file, {}));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(logos::WriteGlazmorExport(fs::path(PAVRINO_TEST_OUTPUT) / "no" / "such" / "x.txt",
                                         {Row("1", "2", "3", "4")}));
  {
    std::ofstream(file, std::ios::binary) << "old";
  }
  fs::permissions(fs::path(PAVRINO_TEST_OUTPUT), fs::perms::owner_write, fs::perm_options::remove);
  const bool written = logos::WriteGlazmorExport(file, {Row("1", "2", "3", "4")});
  fs::permissions(fs::path(PAVRINO_TEST_OUTPUT), fs::perms::owner_write, fs::perm_options::add);
  if (!written) {  // (root may write anyway)
    EXPECT_EQ("old", ReadAll(file));
  }
  fs::remove(file);
}

}  // namespace

}  // namespace glazmor_export_test
