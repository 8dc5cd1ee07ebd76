/*
 * Checks the error log's byte format and its append rule by encoding entries, writing them to
 * scratch files and decoding them again. A line is stored as a 32-bit count, one 32-bit code per
 * byte of text and a closing 0x0A. The tests pass one fixed time, so an entry built in memory can
 * be compared byte for byte with the one in the file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/shell/error_log.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace error_log_test {

using namespace pavrino::app;
namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads a little-endian integer, so EA FF FF FF gives -22. The top byte is made unsigned before
// its shift, as a set high bit would not fit an int. The caller must ensure that four bytes follow
// off.
std::int32_t Int32At(const std::vector<std::uint8_t>& d, std::size_t off) {
  return static_cast<std::int32_t>(d[off] | d[off + 1] << 8 | d[off + 2] << 16 |
                                   static_cast<std::uint32_t>(d[off + 3]) << 24);
}

// An old file is removed because AppendErrorLog would add to it.
fs::path Scratch(const char* name) {
  fs::path dir = fs::path(PAVRINO_TEST_OUTPUT) / "app_error_log";
  fs::create_directories(dir);
  fs::path p = dir / name;
  fs::remove(p);
  return p;
}

// DecodeLogLine moves off past each line it accepts; a refusal ends the loop early and leaves off
// short of the size.
std::vector<std::string> DecodeAll(const std::vector<std::uint8_t>& d) {
  std::vector<std::string> lines;
  std::size_t off = 0;
  std::string s;
  while (off < d.size() && DecodeLogLine(d, off, s)) lines.push_back(s);
  EXPECT_EQ(off, d.size()) << "trailing bytes that are not a line";
  return lines;
}

const LogTime kTime{7, 4, 2026, 9, 5, 3};

}  // namespace

TEST(ErrorLog, EncodesEachCharacterAsLengthPlusByteMinusIndex) {
  struct Case {
    std::string text;
    std::vector<std::int32_t> codes;
  };
  // The byte 0xE9 counts as a signed -23; read as unsigned it would give 234.
  const Case cases[] = {
      {"abc", {100, 100, 100}},              // 3 + 97 - 0, 3 + 98 - 1, 3 + 99 - 2
      {"\xE9", {-22}},                        // 1 + (-23) - 0
      {"", {}},
      {"A\n", {67, 11}},                      // 2 + 65, 2 + 10 - 1
  };
  for (const auto& c : cases) {
    const auto enc = EncodeLogLine(c.text);
    // For "abc" this is 4 + 12 + 1 = 17 bytes; asserted first, so that the reads below stay in
    // range.
    ASSERT_EQ(enc.size(), 4 + 4 * c.codes.size() + 1) << c.text;
    EXPECT_EQ(Int32At(enc, 0), static_cast<std::int32_t>(c.text.size()));
    for (std::size_t i = 0; i < c.codes.size(); ++i) EXPECT_EQ(Int32At(enc, 4 + 4 * i), c.codes[i]);
    EXPECT_EQ(enc.back(), 0x0A);
  }
}

TEST(ErrorLog, HeaderLinesAreFormattedWithoutLeadingZeros) {
  EXPECT_EQ(FormatDateLine(kTime), "--- Date du message : 7/4/2026 --- Heure : 9:5:3 ---");
  EXPECT_EQ(FormatDateLine(LogTime{}), "--- Date du message : 0/0/0 --- Heure : -1:-1:-1 ---");
  EXPECT_EQ(FormatVersionLine(107), "--- Version du logiciel Ostravine: 107");
  EXPECT_EQ(SeparatorLine().size(), 57u);
  EXPECT_EQ(SeparatorLine().find_first_not_of('-'), std::string::npos);
}

TEST(ErrorLog, FirstEntryCreatesTheFileWithFourLines) {
  const fs::path p = Scratch("first.dat");
  // The line break inside the message does not split it, since the count marks a line's end.
  ASSERT_TRUE(AppendErrorLog(p, "Fichier illisible\r\nligne 2", 107, kTime));
  const auto lines = DecodeAll(ReadAll(p));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], FormatDateLine(kTime));
  EXPECT_EQ(lines[1], "--- Version du logiciel Ostravine: 107");
  EXPECT_EQ(lines[2], "Fichier illisible\r\nligne 2");
  EXPECT_EQ(lines[3], SeparatorLine());
  ASSERT_TRUE(AppendErrorLog(p, "", 107, kTime));
  EXPECT_EQ(DecodeAll(ReadAll(p)).size(), 8u);
}

TEST(ErrorLog, LogBeyondOneMebibyteIsEmptiedFirst) {
  struct Case {
    std::uintmax_t size;
    bool emptied;
  };
  const auto entry = EncodeLogEntry(kTime, 107, "x");
  // The limit is strict and applies to the size before appending: 1048576 bytes are kept, one more
  // is emptied.
  for (const Case& c : {Case{1048576, false}, Case{1048577, true}, Case{1000, false}}) {
    const fs::path p = Scratch("limit.dat");
    {
      std::ofstream out(p, std::ios::binary);
      std::vector<char> filler(c.size, 'Z');
      out.write(filler.data(), static_cast<std::streamsize>(filler.size()));
    }
    ASSERT_TRUE(AppendErrorLog(p, "x", 107, kTime));
    const auto data = ReadAll(p);
    if (c.emptied) {
      EXPECT_EQ(data, entry) << c.size;
    } else {
      ASSERT_EQ(data.size(), c.size + entry.size()) << c.size;
      EXPECT_EQ(data[c.size - 1], 'Z');
      EXPECT_TRUE(std::equal(entry.begin(), entry.end(), data.begin() + static_cast<long>(c.size)));
    }
  }
}

TEST(ErrorLog, UnwritableLocationLosesTheEntryQuietly) {
  EXPECT_FALSE(AppendErrorLog("/nonexistent-folder/for/sure/Sysop.dat", "msg", 107, kTime));
}

TEST(ErrorLog, DecoderRejectsCountsBeyondTheData) {
  // The count reads as 2147483647 with three bytes behind it; refusal must leave off unmoved.
  std::vector<std::uint8_t> bad = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3};
  std::size_t off = 0;
  std::string s;
  EXPECT_FALSE(DecodeLogLine(bad, off, s));
  EXPECT_EQ(off, 0u);
}

}  // namespace error_log_test
