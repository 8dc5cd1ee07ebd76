#include "platform/strings.h"
#include "platform/strings_ahead.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <map>

#include "platform/paths.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace strings_test {

namespace fs = std::filesystem;

namespace {

struct ParseCase {
  const char* what;
  const char* text;
  std::vector<std::pair<UINT, std::string>> entries;  // text in Windows-1252
  int bad;
};

TEST(StringTables, ParseTable) {
  const ParseCase cases[] = {
      {"plain", "2027\tOLE failed\n", {{2027, "OLE failed"}}, 0},
      {"escapes", "1\ta\\nb\\tc\\\\d\\x\n", {{1, "a\nb\tc\\d\\x"}}, 0},
      {"UTF-8 to 1252", "2\tr\xC3\xA9pertoire \xE2\x82\xAC\n", {{2, "r\xE9pertoire \x80"}}, 0},
      {"CRLF, BOM, comments, blanks", "\xEF\xBB\xBF# c\r\n\r\n3\tx\r\n", {{3, "x"}}, 0},
      {"empty text", "4\t\n", {{4, ""}}, 0},
      {"tabs inside the text", "5\ta\tb\n", {{5, "a\tb"}}, 0},
      {"no final newline", "6\tz", {{6, "z"}}, 0},
      {"bad lines skipped", "x\ty\n7\tok\nnotab\n\tnoid\n99999999999\tbig\n", {{7, "ok"}}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int bad = -1;
    const auto got = ParseStringTable(c.text, &bad);
    ASSERT_EQ(got.size(), c.entries.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].id, c.entries[i].first);
      EXPECT_EQ(got[i].text.str(), c.entries[i].second);
    }
    EXPECT_EQ(bad, c.bad);
  }
}

TEST(StringTables, LanguageChoiceAndEnglishFallback) {
  const fs::path dir = fs::path(PAVRINO_TEST_OUTPUT) / "strings" / "lang";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "a.fr.tsv") << "10\tBonjour\n11\tSeulement fran\xC3\xA7" "ais\n";
  std::ofstream(dir / "a.en.tsv") << "10\tHello\n12\tOnly English\n";
  std::ofstream(dir / "b.en.tsv") << "13\tFrom another area\n";
  std::ofstream(dir / "notes.txt") << "14\tnot a table\n";
  SetStringTableFolder(dir);
  SetStringLanguage("fr");
  EXPECT_EQ(LoadStringId(10), "Bonjour");
  EXPECT_EQ(LoadStringId(11), "Seulement fran\xE7" "ais");
  EXPECT_EQ(LoadStringId(12), "Only English");  // fallback
  EXPECT_EQ(LoadStringId(13), "From another area");
  EXPECT_EQ(LoadStringId(14), "");
  EXPECT_FALSE(HasStringId(14));
  SetStringLanguage("en");
  EXPECT_EQ(LoadStringId(10), "Hello");
  EXPECT_EQ(LoadStringId(11), "");  // no French fallback for English
  CString s("keep");
  EXPECT_FALSE(s.LoadString(11));
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_TRUE(s.LoadString(12));
  EXPECT_EQ(s, "Only English");
  // New files are seen after a reload.
  std::ofstream(dir / "c.en.tsv") << "15\tLate\n";
  EXPECT_FALSE(HasStringId(15));
  ReloadStringTables();
  EXPECT_TRUE(HasStringId(15));
  // Tables read ahead answer as those read at the first lookup.
  ReloadStringTables();
  ReadStringTablesAhead();
  EXPECT_EQ(LoadStringId(15), "Late");
  // A language without tables speaks English; French, read again after the
  // reload, still answers.
  SetStringLanguage("de");
  EXPECT_EQ(LoadStringId(10), "Hello");
  SetStringLanguage("fr");
  EXPECT_EQ(LoadStringId(10), "Bonjour");
  EXPECT_EQ(LoadStringId(15), "Late");
  // One language's own table, whatever the language of the moment, without
  // the English fallback.
  struct Case {
    UINT id;
    const char* language;
    const char* text;
  };
  for (const char* now : {"fr", "en"}) {
    SetStringLanguage(now);
    for (const Case& c : {Case{10, "fr", "Bonjour"}, Case{10, "en", "Hello"}, Case{12, "fr", ""},
                          Case{11, "en", ""}, Case{10, "de", ""}})
      EXPECT_EQ(LoadStringIdIn(c.id, c.language), c.text) << now << " " << c.id << " " << c.language;
  }
  SetStringLanguage("");
  SetStringTableFolder({});
}

TEST(StringTables, ShippedTablesParseAndCarryTheStartupTexts) {
  // Every table the program ships must be well formed.
  const fs::path dir = ProgramDataDir() / "strings";
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() != ".tsv") continue;
    SCOPED_TRACE(e.path().filename().string());
    std::ifstream in(e.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    int bad = -1;
    ParseStringTable(text, &bad);
    EXPECT_EQ(bad, 0);
  }
  SetStringTableFolder({});
  ReloadStringTables();
  SetStringLanguage("fr");
  const CString fr = LoadStringId(2029);
  SetStringLanguage("en");
  const CString en = LoadStringId(2029);
  SetStringLanguage("");
  EXPECT_NE(fr.Find("Pavrino.Document"), -1);
  EXPECT_NE(en.Find("PavrinoA.Document"), -1);
  EXPECT_EQ(fr.Left(1), "\n");
}

TEST(StringTables, NoTwoShippedTablesGiveOneIdDifferentTexts) {
  // The tables of all areas are merged into one per language, and the first
  // file wins: an id used twice would show one dialog's texts in another's.
  const fs::path dir = ProgramDataDir() / "strings";
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".tsv") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  // language -> id -> (file, text)
  std::map<std::string, std::map<UINT, std::pair<std::string, std::string>>> seen;
  int tables = 0;
  for (const fs::path& file : files) {
    const std::string stem = file.stem().string();
    const std::string lang = stem.substr(stem.rfind('.') + 1);
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    ++tables;
    for (const auto& entry : ParseStringTable(text)) {
      const std::string value = entry.text.GetString();
      auto [it, added] = seen[lang].emplace(entry.id, std::make_pair(file.filename().string(), value));
      if (!added) {
        EXPECT_EQ(it->second.second, value)
            << "id " << entry.id << " in " << it->second.first << " and " << file.filename().string();
      }
    }
  }
  EXPECT_GT(tables, 10);
}

TEST(Paths, EnvironmentAndOverrides) {
  const std::string savedData = std::getenv("PAVRINO_DATA_DIR") ? std::getenv("PAVRINO_DATA_DIR") : "";
  setenv("PAVRINO_DATA_DIR", "/tmp/pavrino-data-test", 1);
  EXPECT_EQ(ProgramDataDir(), fs::path("/tmp/pavrino-data-test"));
  if (savedData.empty()) unsetenv("PAVRINO_DATA_DIR");
  else setenv("PAVRINO_DATA_DIR", savedData.c_str(), 1);

  const std::string savedXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
  setenv("XDG_DATA_HOME", "/tmp/xdg-data", 1);
  EXPECT_EQ(UserDataDir(), fs::path("/tmp/xdg-data/pavrino"));
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(UserDataDir().filename(), "pavrino");
  EXPECT_TRUE(UserDataDir().is_absolute());
  SetUserDataDir("/tmp/override");
  EXPECT_EQ(UserDataDir(), fs::path("/tmp/override"));
  SetUserDataDir({});
  if (savedXdg.empty()) unsetenv("XDG_DATA_HOME");
  else setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
}

}  // namespace

}  // namespace strings_test
