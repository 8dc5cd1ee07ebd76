#include "lexiform/speller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace lexiform {
namespace {

namespace fs = std::filesystem;

fs::path Scratch(const std::string& name) {
  const fs::path p = fs::path(PAVRINO_TEST_OUTPUT) / name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

#define NEED_DICTIONARY(lang)                                                                     \
  if (FindDictionary(lang).empty())                                                              \
    GTEST_SKIP() << "no Hunspell dictionary for " lang " (scripts/setup.sh installs hunspell-fr and hunspell-en-us)"

std::vector<std::string> Words(const CString& text) {
  std::vector<std::string> out;
  for (const WordSpan& w : WordsOf(text)) out.push_back(text.Mid(w.start, w.length).ToUtf8());
  return out;
}

TEST(LexiformWords, SplitsLettersKeepsElisionsAndPassesOverDigits) {
  struct Case {
    const char* utf8;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"l'orthographe est JOLIE", {"l'orthographe", "est", "JOLIE"}},
      {"Été à Noël, 3e étage", {"Été", "à", "Noël", "étage"}},
      {"format A4 ou 21x29,7", {"format", "ou"}},
      {"aujourd\xe2\x80\x99hui 'cité'", {"aujourd\xe2\x80\x99hui", "cité"}},
      {"porte-clés  cœur", {"porte", "clés", "cœur"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Words(CString::FromUtf8(c.utf8)), c.words) << c.utf8;
}

TEST(LexiformWords, TellsWhatWindows1252Holds) {
  EXPECT_TRUE(FitsWindows1252("cœur €"));
  EXPECT_TRUE(FitsWindows1252("?"));
  EXPECT_FALSE(FitsWindows1252("Łódź"));
  EXPECT_FALSE(FitsWindows1252("\xff\xfe"));  // not UTF-8 at all
}

TEST(LexiformSpeller, FrenchDictionaryAcceptsAndRejects) {
  NEED_DICTIONARY("fr");
  Speller s;
  ASSERT_TRUE(s.Open("fr", Scratch("fr-check")));
  struct Case {
    const char* utf8;
    bool ok;
  };
  const Case cases[] = {{"orthographe", true}, {"l'orthographe", true},  {"L'orthographe", true},
                        {"Été", true},         {"ortografe", false},     {"l'ortografe", false},
                        {"chein", false},      {"aujourd\xe2\x80\x99hui", true}};
  for (const Case& c : cases) EXPECT_EQ(s.Check(CString::FromUtf8(c.utf8)), c.ok) << c.utf8;
}

TEST(LexiformSpeller, SuggestionsHoldTheWordAndFitTheText) {
  NEED_DICTIONARY("fr");
  Speller s;
  ASSERT_TRUE(s.Open("fr", Scratch("fr-suggest")));
  const std::vector<CString> list = s.Suggest(CString::FromUtf8("ortografe"));
  ASSERT_FALSE(list.empty());
  bool found = false;
  for (const CString& w : list) {
    found = found || w == CString::FromUtf8("orthographe");
    EXPECT_TRUE(FitsWindows1252(w.ToUtf8())) << w.ToUtf8();
    EXPECT_TRUE(s.Check(w)) << w.ToUtf8();
  }
  EXPECT_TRUE(found);
}

TEST(LexiformSpeller, EnglishDictionaryOpens) {
  NEED_DICTIONARY("en");
  Speller s;
  ASSERT_TRUE(s.Open("en", Scratch("en-check")));
  EXPECT_TRUE(s.Check("spelling"));
  EXPECT_FALSE(s.Check("speling"));
  EXPECT_FALSE(s.Open("en", Scratch("en-missing"), Scratch("no-dictionaries")));
}

// A dictionary keeps its words in the encoding its .aff names (older French
// and English dictionaries use ISO 8859-1 or -15): words with accents must be
// found and suggested whatever the encoding.
TEST(LexiformSpeller, DictionaryInItsOwnEncoding) {
  struct Case {
    const char* encoding;
    bool utf8;  // else the Latin letters are the text's own bytes
  };
  const Case cases[] = {{"UTF-8", true}, {"ISO8859-1", false}, {"ISO8859-15", false}};
  const char* words[] = {"café", "élève", "garçon", "maison"};
  for (const Case& c : cases) {
    const fs::path dictionaries = Scratch(std::string("own-encoding-") + c.encoding);
    {
      std::ofstream aff(dictionaries / "fr_FR.aff", std::ios::binary);
      aff << "SET " << c.encoding << "\nTRY esianrtolcdugmphbyfvkwz\n";
      std::ofstream dic(dictionaries / "fr_FR.dic", std::ios::binary);
      dic << std::size(words) << "\n";
      for (const char* w : words) dic << (c.utf8 ? std::string(w) : std::string(CString::FromUtf8(w).GetString())) << "\n";
    }
    Speller s;
    ASSERT_TRUE(s.Open("fr", Scratch(std::string("own-encoding-user-") + c.encoding), dictionaries)) << c.encoding;
    for (const char* w : words) EXPECT_TRUE(s.Check(CString::FromUtf8(w))) << c.encoding << " " << w;
    EXPECT_FALSE(s.Check(CString::FromUtf8("cafè"))) << c.encoding;
    std::vector<std::string> suggested;
    for (const CString& w : s.Suggest(CString::FromUtf8("élèves"))) suggested.push_back(w.ToUtf8());
    EXPECT_NE(std::find(suggested.begin(), suggested.end(), "élève"), suggested.end()) << c.encoding;
    // A word the user adds is accepted next to the dictionary's.
    ASSERT_TRUE(s.AddUserWord(CString::FromUtf8("zébrure")));
    EXPECT_TRUE(s.Check(CString::FromUtf8("zébrure"))) << c.encoding;
  }
}

TEST(LexiformSpeller, AddedWordIsAcceptedNextTimeAndStoredInTheList) {
  NEED_DICTIONARY("fr");
  const fs::path folder = Scratch("fr-add");
  {
    Speller s;
    ASSERT_TRUE(s.Open("fr", folder));
    ASSERT_FALSE(s.Check("Pavrinoxe"));
    ASSERT_TRUE(s.AddUserWord(CString::FromUtf8("pavrinoxé")));
    EXPECT_TRUE(s.Check(CString::FromUtf8("pavrinoxé")));
  }
  EXPECT_EQ(ReadAll(folder / kUserWordsFile), "pavrinoxé\n");
  Speller again;
  ASSERT_TRUE(again.Open("fr", folder));
  EXPECT_TRUE(again.Check(CString::FromUtf8("pavrinoxé")));
  EXPECT_TRUE(again.Check(CString::FromUtf8("Pavrinoxé")));  // capitalised at the start of a sentence
  EXPECT_FALSE(again.Check(CString::FromUtf8("pavrinox")));
}

TEST(LexiformSpeller, DamagedListIsKeptAsFoundAndNamedInAMessage) {
  NEED_DICTIONARY("fr");
  const fs::path folder = Scratch("fr-damaged");
  const std::string damaged = std::string("zorglubé\n\xff\xfe garbage\nblorpif\n", 29);
  {
    std::ofstream out(folder / kUserWordsFile, std::ios::binary);
    out << damaged;
  }
  std::vector<std::string> messages;
  Speller s;
  s.SetNotice([&](const CString& m) { messages.push_back(m.ToUtf8()); });
  ASSERT_TRUE(s.Open("fr", folder));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find((folder / kUserWordsFile).string()), std::string::npos) << messages[0];
  EXPECT_TRUE(s.Check(CString::FromUtf8("zorglubé")));
  EXPECT_TRUE(s.Check("blorpif"));
  fs::path kept = folder / kUserWordsFile;
  kept += ".damaged";
  EXPECT_EQ(ReadAll(kept), damaged);
  EXPECT_NE(messages[0].find(kept.string()), std::string::npos) << messages[0];
  // Adding a word rewrites the list with what could be read; the copy stays.
  ASSERT_TRUE(s.AddUserWord("nouveaumot"));
  EXPECT_EQ(ReadAll(folder / kUserWordsFile), "blorpif\nnouveaumot\nzorglubé\n");
  EXPECT_EQ(ReadAll(kept), damaged);
}

// A list saved by an editor that starts UTF-8 files with a byte-order mark
// reads as the same words, and is not taken for damaged.
TEST(LexiformSpeller, ListWithAByteOrderMarkIsReadWhole) {
  NEED_DICTIONARY("fr");
  const fs::path folder = Scratch("fr-bom");
  {
    std::ofstream out(folder / kUserWordsFile, std::ios::binary);
    out << "\xEF\xBB\xBFzorglubé\r\nblorpif\r\n";
  }
  std::vector<std::string> messages;
  Speller s;
  s.SetNotice([&](const CString& m) { messages.push_back(m.ToUtf8()); });
  ASSERT_TRUE(s.Open("fr", folder));
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(s.Check(CString::FromUtf8("zorglubé")));
  EXPECT_TRUE(s.Check("blorpif"));
  fs::path kept = folder / kUserWordsFile;
  kept += ".damaged";
  EXPECT_FALSE(fs::exists(kept));
}

// The spell check opens the list once per text: a list damaged the same way
// is kept once, however often it is opened, and a list damaged otherwise
// gets a copy of its own beside the first.
TEST(LexiformSpeller, DamagedListIsKeptOnceForTheSameDamage) {
  NEED_DICTIONARY("fr");
  const fs::path folder = Scratch("fr-damaged-again");
  const fs::path list = folder / kUserWordsFile;
  auto write = [&](const std::string& bytes) {
    std::ofstream out(list, std::ios::binary | std::ios::trunc);
    out << bytes;
  };
  auto copies = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename() != kUserWordsFile) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::string first = "mot\x01un\n", second = "mot\x02" "deux\n";
  // Damaged and marked as UTF-8 by its editor: the copy holds the mark too.
  const std::string marked = "\xEF\xBB\xBFmot\x03trois\n";
  struct Step {
    const std::string* bytes;
    std::vector<std::string> copies;
  };
  const std::string base = kUserWordsFile;
  const Step steps[] = {
      {&first, {base + ".damaged"}},
      {&first, {base + ".damaged"}},
      {&first, {base + ".damaged"}},
      {&second, {base + ".damaged", base + ".damaged-2"}},
      {&second, {base + ".damaged", base + ".damaged-2"}},
      {&first, {base + ".damaged", base + ".damaged-2"}},
      {&marked, {base + ".damaged", base + ".damaged-2", base + ".damaged-3"}},
      {&marked, {base + ".damaged", base + ".damaged-2", base + ".damaged-3"}},
  };
  for (const Step& step : steps) {
    write(*step.bytes);
    std::vector<std::string> messages;
    Speller s;
    s.SetNotice([&](const CString& m) { messages.push_back(m.ToUtf8()); });
    ASSERT_TRUE(s.Open("fr", folder));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(copies(), step.copies);
    // The message names the copy that holds this very content.
    bool named = false;
    for (const std::string& name : step.copies)
      if (ReadAll(folder / name) == *step.bytes) named = messages[0].find((folder / name).string() + ".") != std::string::npos;
    EXPECT_TRUE(named) << messages[0];
  }
}

}  // namespace
}  // namespace lexiform
