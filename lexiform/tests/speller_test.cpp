#include "lexiform/speller.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/strings.h"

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


void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string Message(UINT id, const fs::path& path) {
  CString text = LoadStringId(id);
  text.Replace("%1", CString::FromUtf8(path.string()).GetString());
  return text.ToUtf8();
}

// A folder nobody can write in, root included: its parent is a plain file.
fs::path UnwritableFolder(const std::string& name) {
  const fs::path blocker = Scratch(name) / "file";
  WriteFile(blocker, "x");
  return blocker / "program";
}

// The words of the program folder's list and of the user's own list are
// both accepted; a word added goes to the program folder's list while it can
// be written, else to the user's own list.
TEST(LexiformSpeller, AddedWordsGoToTheUsersListWhenTheProgramFolderCannotBeWritten) {
  NEED_DICTIONARY("fr");
  const fs::path user = Scratch("fr-private-user");
  WriteFile(user / kUserWordsFile, "zorglubé\n");
  {
    // Writable program folder with its list: both lists read, the word added
    // goes to the program folder's.
    const fs::path folder = Scratch("fr-private-program");
    WriteFile(folder / kUserWordsFile, "blorpif\n");
    Speller s;
    ASSERT_TRUE(s.Open("fr", folder, {}, user));
    EXPECT_TRUE(s.Check("blorpif"));
    EXPECT_TRUE(s.Check(CString::FromUtf8("zorglubé")));
    ASSERT_TRUE(s.AddUserWord("nouveaumot"));
    EXPECT_EQ(ReadAll(folder / kUserWordsFile), "blorpif\nnouveaumot\n");
    EXPECT_EQ(ReadAll(user / kUserWordsFile), "zorglubé\n");
  }
  {
    // A program folder that cannot be written: the word goes to the user's
    // list, without a message, and is read from there next time.
    const fs::path folder = UnwritableFolder("fr-private-readonly");
    std::vector<std::string> messages;
    Speller s;
    s.SetNotice([&](const CString& m) { messages.push_back(m.ToUtf8()); });
    ASSERT_TRUE(s.Open("fr", folder, {}, user));
    EXPECT_EQ(s.PrivateWordsPath(), user / kUserWordsFile);
    ASSERT_TRUE(s.AddUserWord(CString::FromUtf8("pavrinoxé")));
    EXPECT_TRUE(messages.empty()) << messages[0];
    EXPECT_EQ(ReadAll(user / kUserWordsFile), "pavrinoxé\nzorglubé\n");
    Speller again;
    ASSERT_TRUE(again.Open("fr", folder, {}, user));
    EXPECT_TRUE(again.Check(CString::FromUtf8("pavrinoxé")));
    // Without a user's folder the word cannot be kept: the user is told.
    Speller alone;
    alone.SetNotice([&](const CString& m) { messages.push_back(m.ToUtf8()); });
    ASSERT_TRUE(alone.Open("fr", folder));
    EXPECT_FALSE(alone.AddUserWord("autremot"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], Message(27901, folder / kUserWordsFile));
  }
}

// An installed program folder made read-only, holding its list: its words
// are still read, and a word added goes to the user's own list.
TEST(LexiformSpeller, AddedWordsGoToTheUsersListBesideAReadOnlyProgramList) {
  NEED_DICTIONARY("fr");
  if (::geteuid() == 0) GTEST_SKIP() << "root writes in a read-only folder: this needs another user";
  const fs::path user = Scratch("fr-installed-user");
  WriteFile(user / kUserWordsFile, "zorglubé\n");
  {
    const fs::path folder = Scratch("fr-private-installed");
    WriteFile(folder / kUserWordsFile, "blorpif\n");
    fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    Speller s;
    ASSERT_TRUE(s.Open("fr", folder, {}, user));
    EXPECT_TRUE(s.Check("blorpif"));
    const bool added = s.AddUserWord("troisiememot");
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
    ASSERT_TRUE(added);
    EXPECT_EQ(ReadAll(folder / kUserWordsFile), "blorpif\n");
    EXPECT_EQ(ReadAll(user / kUserWordsFile), "troisiememot\nzorglubé\n");
  }
}

// A list that is there but cannot be read is never written over by "Add":
// the words it holds would be lost. The user is told on opening and on
// adding; the word is still accepted for the session.
TEST(LexiformSpeller, AListThatCannotBeReadIsNotWrittenOver) {
  NEED_DICTIONARY("fr");
  const fs::path folder = Scratch("fr-unreadable");
  const fs::path list = folder / kUserWordsFile;
  const bool root = ::geteuid() == 0;
  if (root) {
    fs::create_directories(list / "inside");  // root reads any file: a folder stands in its place
  } else {
    WriteFile(list, "blorpif\nzorglubé\n");
    fs::permissions(list, fs::perms::none);
  }
  std::vector<std::string> messages;
  Speller s;
  s.SetNotice([&](const CString& m) { messages.push_back(m.ToUtf8()); });
  ASSERT_TRUE(s.Open("fr", folder, {}, Scratch("fr-unreadable-user")));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], Message(27916, list));
  EXPECT_FALSE(s.AddUserWord("nouveaumot"));
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1], Message(27917, list));
  EXPECT_TRUE(s.Check("nouveaumot"));
  if (root) {
    EXPECT_TRUE(fs::is_directory(list / "inside"));
  } else {
    fs::permissions(list, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadAll(list), "blorpif\nzorglubé\n");
  }
  EXPECT_FALSE(fs::exists(Scratch("fr-unreadable-user") / kUserWordsFile));
}

// Opening again keeps the dictionary read while its files and the language
// stay the same; the lists are read again each time.
TEST(LexiformSpeller, OpeningAgainKeepsTheDictionaryWhileItsFilesAreTheSame) {
  const fs::path dictionaries = Scratch("reuse-dictionaries");
  auto write = [&](const char* name, std::vector<std::string> words) {
    WriteFile(dictionaries / (std::string(name) + ".aff"), "SET UTF-8\nTRY esianrtolcdugmphbyfvkwz\n");
    std::string dic = std::to_string(words.size()) + "\n";
    for (const auto& w : words) dic += w + "\n";
    WriteFile(dictionaries / (std::string(name) + ".dic"), dic);
  };
  write("fr_FR", {"maison", "café"});
  write("en_US", {"house"});
  const fs::path folder = Scratch("reuse-user");
  Speller s;
  struct Step {
    const char* what;
    std::function<void()> before;
    const char* language;
    int reads;  // dictionary reads of this opening
    const char* known;
  };
  const Step steps[] = {
      {"first", [] {}, "fr", 1, "maison"},
      {"again", [] {}, "fr", 0, "maison"},
      {"list changed", [&] { WriteFile(folder / kUserWordsFile, "blorpif\n"); }, "fr", 0, "blorpif"},
      {"again with the list", [] {}, "fr", 0, "blorpif"},
      {"dictionary changed", [&] { write("fr_FR", {"maison", "café", "jardin"}); }, "fr", 1, "jardin"},
      {"other language", [] {}, "en", 1, "house"},
      {"back", [] {}, "fr", 1, "café"},
  };
  for (const Step& step : steps) {
    step.before();
    const int before = Speller::DictionaryReads();
    ASSERT_TRUE(s.Open(step.language, folder, dictionaries)) << step.what;
    EXPECT_EQ(Speller::DictionaryReads() - before, step.reads) << step.what;
    EXPECT_TRUE(s.Check(CString::FromUtf8(step.known))) << step.what;
  }
  // A word taken out of the list by hand is no longer accepted.
  EXPECT_TRUE(s.Check("blorpif"));
  WriteFile(folder / kUserWordsFile, "");
  ASSERT_TRUE(s.Open("fr", folder, dictionaries));
  EXPECT_FALSE(s.Check("blorpif"));
  EXPECT_TRUE(s.Check("maison"));
}

}  // namespace
}  // namespace lexiform
