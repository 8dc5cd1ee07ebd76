// Random input for the readers of untrusted text and bytes. Each must either
// parse or fail with its own error; the sanitiser build checks the memory use.
#include <gtest/gtest.h>

#include <random>

#include "platform/archive.h"
#include "platform/collections.h"
#include "platform/profile.h"
#include "platform/strings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace parsers_fuzz_test {

namespace {

std::string RandomText(std::mt19937& rng, std::size_t maxLen, std::string_view alphabet) {
  std::string s(rng() % maxLen, '\0');
  for (char& c : s) c = alphabet.empty() ? static_cast<char>(rng()) : alphabet[rng() % alphabet.size()];
  return s;
}

TEST(ParserFuzz, StringTablesIniFilesAndUtf8) {
  std::mt19937 rng(99);
  const std::string_view tsvAlphabet("0123456789\t\n\r\\nt#\xC3\xA9\xE2\x82\xAC ab");
  const std::string_view iniAlphabet("[]=;#\n\r \"\\abcSK1\xFF");
  for (int round = 0; round < 2000; ++round) {
    int bad = 0;
    const auto entries = ParseStringTable(RandomText(rng, 200, tsvAlphabet), &bad);
    for (const auto& e : entries) EXPECT_GE(e.text.GetLength(), 0);
    EXPECT_GE(bad, 0);

    IniFile ini;
    ini.Parse(RandomText(rng, 200, iniAlphabet));
    for (const auto& s : ini.Sections())
      for (const auto& k : ini.Keys(s)) EXPECT_TRUE(ini.Get(s, k).has_value());
    IniFile again;
    again.Parse(ini.Text());
    EXPECT_EQ(again.Text(), ini.Text());  // what we write reads back the same

    const std::string raw = RandomText(rng, 64, "");
    const CString text = CString::FromUtf8(raw);
    EXPECT_LE(text.GetLength(), static_cast<int>(raw.size()));
    EXPECT_EQ(CString::FromUtf8(text.ToUtf8()), text);
  }
}

TEST(ParserFuzz, ArchiveStringsCountsAndArrays) {
  std::mt19937 rng(7);
  int failures = 0;
  for (int round = 0; round < 5000; ++round) {
    std::vector<BYTE> bytes(rng() % 24);
    for (BYTE& b : bytes) b = static_cast<BYTE>(rng() % 4 == 0 ? 0xFF : rng());
    CArchive ar(bytes.data(), bytes.size());
    try {
      switch (round % 4) {
        case 0: ar.ReadString8(); break;
        case 1: ar.CheckCount(ar.ReadCount(), 8); break;
        case 2: {
          CArray<double, double> a;
          a.Serialize(ar);
          break;
        }
        default: {
          CStringArray a;
          a.Serialize(ar);
        }
      }
    } catch (const CArchiveException& e) {
      EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
      ++failures;
    }
  }
  EXPECT_GT(failures, 0);
}

}  // namespace

}  // namespace parsers_fuzz_test
