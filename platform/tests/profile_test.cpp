#include "platform/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/strings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace profile_test {

namespace fs = std::filesystem;

namespace {

fs::path Scratch(const char* name) {
  const fs::path dir = fs::path(PAVRINO_TEST_OUTPUT) / "profile" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

struct ProfileFolder {
  explicit ProfileFolder(const char* name) : dir(Scratch(name)) { SetProfileFolder(dir); }
  ~ProfileFolder() { SetProfileFolder({}); }
  fs::path dir;
};

TEST(Profile, TypedValuesDefaultsAndDeletion) {
  ProfileFolder pf("typed");
  EXPECT_EQ(ProfileFilePath(), pf.dir / "profile.ini");
  EXPECT_EQ(GetProfileInt("Settings", "Units", 5), 5u);
  EXPECT_EQ(GetProfileString("Settings", "Path", "none"), "none");
  EXPECT_EQ(GetProfileString("Settings", "Path"), "");

  ASSERT_TRUE(WriteProfileInt("Settings", "Units", 2));
  ASSERT_TRUE(WriteProfileInt("Settings", "Offset", -15));
  ASSERT_TRUE(WriteProfileString("Settings", "Path", "C:\\VLM\\caf\xE9 \"x\"\nnext"));
  EXPECT_EQ(GetProfileInt("Settings", "Units", 5), 2u);
  EXPECT_EQ(static_cast<int>(GetProfileInt("Settings", "Offset", 0)), -15);
  EXPECT_EQ(GetProfileString("Settings", "Path", "none"), "C:\\VLM\\caf\xE9 \"x\"\nnext");
  EXPECT_TRUE(HasProfileEntry("Settings", "Units"));
  EXPECT_TRUE(HasProfileEntry("settings", "PATH"));
  EXPECT_FALSE(HasProfileEntry("Settings", "Nothing"));
  // Names ignore case, like registry keys.
  EXPECT_EQ(GetProfileInt("SETTINGS", "units", 5), 2u);
  // Reading one kind from an entry of the other gives the default.
  EXPECT_EQ(GetProfileInt("Settings", "Path", 7), 7u);
  EXPECT_EQ(GetProfileString("Settings", "Units", "dflt"), "dflt");
  // Overwrite, delete an entry, delete a section.
  ASSERT_TRUE(WriteProfileInt("Settings", "UNITS", 3));
  EXPECT_EQ(GetProfileInt("Settings", "Units", 5), 3u);
  ASSERT_TRUE(WriteProfileString("Settings", "Path", nullptr));
  EXPECT_EQ(GetProfileString("Settings", "Path", "gone"), "gone");
  EXPECT_FALSE(HasProfileEntry("Settings", "Path"));
  ASSERT_TRUE(WriteProfileString("Other", "A", "1"));
  ASSERT_TRUE(WriteProfileString("Other", nullptr, nullptr));
  EXPECT_EQ(GetProfileString("Other", "A", "gone"), "gone");
  EXPECT_EQ(GetProfileInt("Settings", "Units", 5), 3u);

  const BYTE blob[] = {0x00, 0x7F, 0xFF, 0x10};
  ASSERT_TRUE(WriteProfileBinary("Window", "Placement", blob, sizeof blob));
  std::vector<BYTE> back;
  ASSERT_TRUE(GetProfileBinary("Window", "Placement", back));
  EXPECT_EQ(back, std::vector<BYTE>(blob, blob + sizeof blob));
  EXPECT_FALSE(GetProfileBinary("Window", "Missing", back));

  // The file is text, holds the key it stands for, and no temporary is left behind.
  std::ifstream in(pf.dir / "profile.ini");
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("VELMORA\\PRO\\2007E"), std::string::npos);
  EXPECT_NE(text.find("Units=dword:00000003"), std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(pf.dir), fs::directory_iterator()), 1);
}

TEST(Profile, HandEditedValuesAreRead) {
  ProfileFolder pf("hand");
  std::ofstream(pf.dir / "profile.ini") << "; comment\n[Settings]\n Units = 12 \nName=plain text\nBad=12x\n"
                                           "Neg=-3\nQuoted=\"q\\\\x\"\n[Empty]\n";
  EXPECT_EQ(GetProfileInt("Settings", "Units", 0), 12u);
  EXPECT_EQ(static_cast<int>(GetProfileInt("Settings", "Neg", 0)), -3);
  EXPECT_EQ(GetProfileInt("Settings", "Bad", 99), 99u);
  EXPECT_EQ(GetProfileString("Settings", "Name", ""), "plain text");
  EXPECT_EQ(GetProfileString("Settings", "Quoted", ""), "q\\x");
}

// The line an entry has in the file, as another program reading it sees it.
std::string FileLine(const fs::path& file, const std::string& key) {
  std::ifstream in(file, std::ios::binary);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  return "(none)";
}

TEST(Profile, AccentedTextIsStoredAsReadableUtf8AndComesBackAsGiven) {
  ProfileFolder pf("accents");
  struct Case {
    const char* key;
    const char* given;  // the caller's bytes
    const char* stored;  // the file's text, UTF-8
  };
  const Case cases[] = {
      {"Cp1252", "caf\xE9 cr\xE8me", "\"caf\xC3\xA9 cr\xC3\xA8me\""},
      {"Utf8", "/signs/Boulangerie \xC3\x89mile & Fils.ovn", "utf8:\"/signs/Boulangerie \xC3\x89mile & Fils.ovn\""},
      {"Euro", "12 \xE2\x82\xAC", "utf8:\"12 \xE2\x82\xAC\""},
      {"Plain", "plain \"quoted\"", "\"plain \\\"quoted\\\"\""},
      // Not UTF-8 (a lone lead byte): Windows-1252 text.
      {"Lone", "\xC3 and \xE9", "\"\xC3\x83 and \xC3\xA9\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(WriteProfileString("Texts", c.key, c.given));
    EXPECT_EQ(FileLine(pf.dir / "profile.ini", c.key), c.stored);
    EXPECT_EQ(GetProfileString("Texts", c.key, ""), CString(c.given));
  }
}

TEST(Profile, FilesWrittenBeforeStillReadBackRight) {
  ProfileFolder pf("older");
  // UTF-8 file names stored as if they were Windows-1252 (each byte made a
  // character), and Windows-1252 text stored as UTF-8.
  std::ofstream(pf.dir / "profile.ini", std::ios::binary)
      << "[Recent File List]\nFile1=\"/signs/Boulangerie \xC3\x83\xE2\x80\xB0mile & Fils.ovn\"\n"
         "[Preference]\nFonte Creation=\"Caf\xC3\xA9\"\n";
  const CString shop("/signs/Boulangerie \xC3\x89mile & Fils.ovn");
  EXPECT_EQ(GetProfileString("Recent File List", "File1", ""), shop);
  EXPECT_EQ(GetProfileString("Preference", "Fonte Creation", ""), CString("Caf\xE9"));
  // Written again, the name is stored readable and still reads the same.
  ASSERT_TRUE(WriteProfileString("Recent File List", "File1", shop.GetString()));
  EXPECT_EQ(FileLine(pf.dir / "profile.ini", "File1"), "utf8:\"/signs/Boulangerie \xC3\x89mile & Fils.ovn\"");
  EXPECT_EQ(GetProfileString("Recent File List", "File1", ""), shop);
  EXPECT_EQ(GetProfileString("Preference", "Fonte Creation", ""), CString("Caf\xE9"));
}

TEST(Profile, AValueTheFileAlreadyHoldsIsNotWrittenAgain) {
  ProfileFolder pf("unchanged");
  const fs::path file = pf.dir / "profile.ini";
  // Removing what is not there writes nothing at all.
  EXPECT_TRUE(WriteProfileString("S", "Gone", nullptr));
  EXPECT_TRUE(WriteProfileString("Nothing", nullptr, nullptr));
  EXPECT_FALSE(fs::exists(file));
  ASSERT_TRUE(WriteProfileInt("S", "A", 7));
  ASSERT_TRUE(WriteProfileString("S", "B", "text"));
  // A rewrite replaces the file (a new one is renamed over it): the same
  // values leave the very same file in place.
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  EXPECT_TRUE(WriteProfileInt("S", "A", 7));
  EXPECT_TRUE(WriteProfileString("S", "B", "text"));
  struct stat same {};
  ASSERT_EQ(::stat(file.c_str(), &same), 0);
  EXPECT_EQ(same.st_ino, before.st_ino);
  // A changed value is written.
  EXPECT_TRUE(WriteProfileString("S", "B", "other"));
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(GetProfileString("S", "B", ""), CString("other"));
  EXPECT_EQ(GetProfileInt("S", "A", 0), 7u);
  // An int where a string was, and the other way round, is a change.
  EXPECT_TRUE(WriteProfileString("S", "A", "7"));
  EXPECT_EQ(GetProfileString("S", "A", ""), CString("7"));
}

// Values written together: read back at once, the file replaced once when
// the outermost batch ends; a batch over the folder being changed writes
// what it holds into the file it was written for.
TEST(Profile, ABatchOfWritesReplacesTheFileOnceAtItsEnd) {
  ProfileFolder pf("batch");
  const fs::path file = pf.dir / "profile.ini";
  ASSERT_TRUE(WriteProfileInt("S", "Runs", 1));
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  {
    ProfileWriteBatch outer;
    EXPECT_TRUE(WriteProfileInt("S", "Runs", 2));
    {
      ProfileWriteBatch inner;
      EXPECT_TRUE(WriteProfileString("S", "Name", "caf\xE9"));
    }
    EXPECT_TRUE(WriteProfileInt("T", "Flag", 1));
    // Read back at once, though the file still holds what it held.
    EXPECT_EQ(GetProfileInt("S", "Runs", 0), 2u);
    EXPECT_EQ(GetProfileString("S", "Name", ""), CString("caf\xE9"));
    EXPECT_EQ(GetProfileInt("T", "Flag", 0), 1u);
    struct stat during {};
    ASSERT_EQ(::stat(file.c_str(), &during), 0);
    EXPECT_EQ(during.st_ino, before.st_ino);
    EXPECT_EQ(FileLine(file, "Runs"), "dword:00000001");
    EXPECT_EQ(FileLine(file, "Flag"), "(none)");
  }
  EXPECT_EQ(FileLine(file, "Runs"), "dword:00000002");
  EXPECT_EQ(FileLine(file, "Name"), "\"caf\xC3\xA9\"");
  EXPECT_EQ(FileLine(file, "Flag"), "dword:00000001");
  EXPECT_EQ(GetProfileInt("S", "Runs", 0), 2u);

  // A batch with nothing changed leaves the very file in place.
  struct stat written {};
  ASSERT_EQ(::stat(file.c_str(), &written), 0);
  {
    ProfileWriteBatch batch;
    EXPECT_TRUE(WriteProfileInt("S", "Runs", 2));
  }
  struct stat same {};
  ASSERT_EQ(::stat(file.c_str(), &same), 0);
  EXPECT_EQ(same.st_ino, written.st_ino);

  // The folder changed inside a batch: the values held go to the first
  // file, the reads then follow the second.
  const fs::path other = Scratch("batch_other");
  std::ofstream(other / "profile.ini") << "[S]\nRuns=dword:00000009\n";
  {
    ProfileWriteBatch batch;
    EXPECT_TRUE(WriteProfileInt("S", "Runs", 3));
    SetProfileFolder(other);
    EXPECT_EQ(GetProfileInt("S", "Runs", 0), 9u);
    EXPECT_EQ(FileLine(file, "Runs"), "dword:00000003");
  }
  EXPECT_EQ(FileLine(other / "profile.ini", "Runs"), "dword:00000009");
}

TEST(Profile, FailedWriteReportsFalseAndKeepsTheFile) {
  ProfileFolder pf("fail");
  ASSERT_TRUE(WriteProfileInt("S", "A", 1));
  // A file where the folder should be: nothing can be written there.
  const fs::path blocked = pf.dir / "blocked";
  std::ofstream(blocked) << "x";
  SetProfileFolder(blocked);
  EXPECT_FALSE(WriteProfileInt("S", "A", 2));
  SetProfileFolder(pf.dir);
  EXPECT_EQ(GetProfileInt("S", "A", 0), 1u);
}

// A write that does not reach the file is told (once for a run of failed
// writes, again after one reaches it); the value holds while the program
// runs and goes into the file with the next write that reaches it.
TEST(Profile, WritesThatMissTheFileAreToldAndKeptForTheRun) {
  ProfileFolder pf("told");
  const fs::path folder = pf.dir / "settings";
  std::ofstream(folder) << "x";  // a file where the folder should be
  SetProfileFolder(folder);
  std::vector<fs::path> told;
  std::vector<UINT> readWhileTold;
  SetProfileWriteFailureHandler([&](const fs::path& file) {
    // The profile is free to use while the user is told.
    readWhileTold.push_back(GetProfileInt("S", "A", 0));
    told.push_back(file);
  });
  EXPECT_FALSE(WriteProfileInt("S", "A", 2));
  EXPECT_FALSE(WriteProfileString("S", "Name", "Vinyl"));
  EXPECT_FALSE(WriteProfileInt("S", "B", 7));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], folder / "profile.ini");
  EXPECT_EQ(GetProfileInt("S", "A", 0), 2u);
  EXPECT_EQ(GetProfileString("S", "Name"), CString("Vinyl"));
  EXPECT_FALSE(fs::is_directory(folder));

  // The folder can be made: the next write takes every value there.
  fs::remove(folder);
  fs::create_directories(folder);
  EXPECT_TRUE(WriteProfileInt("S", "C", 1));
  {
    std::ifstream in(folder / "profile.ini");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    for (const char* line : {"A=dword:00000002", "B=dword:00000007", "C=dword:00000001"})
      EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  }
  // Failing again after a success: told again; a batch's failure is the
  // batch's own to tell (End answers false).
  fs::remove_all(folder);
  std::ofstream(folder) << "x";
  EXPECT_FALSE(WriteProfileInt("S", "A", 3));
  EXPECT_EQ(told.size(), 2u);
  EXPECT_EQ(readWhileTold, (std::vector<UINT>{2, 3}));
  {
    ProfileWriteBatch batch;
    EXPECT_TRUE(WriteProfileInt("S", "A", 4));
    EXPECT_FALSE(batch.End());
  }
  EXPECT_EQ(told.size(), 2u);
  SetProfileWriteFailureHandler(nullptr);
  EXPECT_FALSE(WriteProfileInt("S", "A", 5));  // nobody to tell: no harm
  EXPECT_EQ(told.size(), 2u);
}

// A batch says at its end whether what it held reached the file: a failed
// write is no success, whether it came at the end or when the folder
// changed inside the batch; a batch inside another tells what failed so far.
TEST(Profile, ABatchTellsWhetherItsWritesReachedTheFile) {
  ProfileFolder pf("batch_end");
  const fs::path blocked = pf.dir / "blocked";  // a file where the folder should be
  std::ofstream(blocked) << "x";
  struct Case {
    const char* name;
    std::function<void()> inside;  // done inside the batch, the folder at first `folder`
    bool blockedFolder;
    bool written;
  };
  const Case cases[] = {
      {"written", [] { EXPECT_TRUE(WriteProfileInt("S", "A", 2)); }, false, true},
      {"nothing to write", [] { EXPECT_EQ(GetProfileInt("S", "A", 0), 2u); }, false, true},
      {"failed at the end", [] { EXPECT_TRUE(WriteProfileInt("S", "A", 3)); }, true, false},
      {"failed when the folder changed",
       [&] {
         EXPECT_TRUE(WriteProfileInt("S", "A", 4));
         SetProfileFolder(pf.dir);
         EXPECT_EQ(GetProfileInt("S", "A", 0), 2u);  // the held value went nowhere
       },
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetProfileFolder(c.blockedFolder ? blocked : pf.dir);
    ProfileWriteBatch batch;
    c.inside();
    EXPECT_EQ(batch.End(), c.written);
    EXPECT_EQ(batch.End(), c.written);  // asked again
  }
  SetProfileFolder(pf.dir);
  EXPECT_EQ(GetProfileInt("S", "A", 0), 2u);

  // Inside another batch: nothing failed yet when the inner one ends.
  SetProfileFolder(blocked);
  {
    ProfileWriteBatch outer;
    {
      ProfileWriteBatch inner;
      EXPECT_TRUE(WriteProfileInt("S", "A", 5));
      EXPECT_TRUE(inner.End());
    }
    EXPECT_FALSE(outer.End());
  }
  // The next batch starts afresh.
  SetProfileFolder(pf.dir);
  ProfileWriteBatch next;
  EXPECT_TRUE(WriteProfileInt("S", "A", 6));
  EXPECT_TRUE(next.End());
  EXPECT_EQ(GetProfileInt("S", "A", 0), 6u);
}

// Runs only inside the child process started by the test below.
TEST(ProfileChild, ReadsWhatTheParentWroteAndAnswers) {
  if (!std::getenv("PAVRINO_PROFILE_CHILD")) GTEST_SKIP() << "runs as the child of PersistsAcrossProcesses";
  ASSERT_EQ(GetProfileInt("Settings", "Units", 0), 4u);
  ASSERT_EQ(GetProfileString("Settings", "Name", ""), "\xC9t\xE9");
  ASSERT_TRUE(WriteProfileInt("Child", "Seen", 1));
  ASSERT_TRUE(WriteProfileString("Settings", "Name", nullptr));
}

TEST(Profile, PersistsAcrossProcesses) {
  ProfileFolder pf("processes");
  ASSERT_TRUE(WriteProfileInt("Settings", "Units", 4));
  ASSERT_TRUE(WriteProfileString("Settings", "Name", "\xC9t\xE9"));
  EXPECT_EQ(GetProfileInt("Child", "Seen", 0), 0u);

  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // A fresh program: nothing of this process's memory goes along.
    setenv("PAVRINO_PROFILE_CHILD", "1", 1);
    setenv("PAVRINO_PROFILE_DIR", pf.dir.c_str(), 1);
    execl("/proc/self/exe", "platform_tests", "--gtest_filter=ProfileChild.*", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the child process failed";
  EXPECT_EQ(GetProfileInt("Child", "Seen", 0), 1u);
  EXPECT_EQ(GetProfileString("Settings", "Name", "removed"), "removed");
  EXPECT_EQ(GetProfileInt("Settings", "Units", 0), 4u);
}

TEST(PrivateProfile, WindowsIniSemantics) {
  const fs::path dir = Scratch("private");
  const fs::path file = dir / "WinFile.NAM";
  EXPECT_EQ(GetPrivateProfileString("Files", "Last", "dflt", file), "dflt");
  ASSERT_TRUE(WritePrivateProfileString("Files", "Last", "C:\\a\xE9.ovn", file));
  ASSERT_TRUE(WritePrivateProfileString("Files", "Count", "12", file));
  ASSERT_TRUE(WritePrivateProfileString("Other", "Q", "'quoted'", file));
  EXPECT_EQ(GetPrivateProfileString("files", "LAST", "", file), "C:\\a\xE9.ovn");
  EXPECT_EQ(GetPrivateProfileInt("Files", "Count", 0, file), 12u);
  EXPECT_EQ(GetPrivateProfileInt("Files", "Last", 5, file), 0u);  // no digits: 0
  EXPECT_EQ(GetPrivateProfileInt("Files", "None", 5, file), 5u);
  EXPECT_EQ(GetPrivateProfileString("Other", "Q", "", file), "quoted");
  ASSERT_TRUE(WritePrivateProfileString("Files", "Count", nullptr, file));
  EXPECT_EQ(GetPrivateProfileInt("Files", "Count", 5, file), 5u);
  ASSERT_TRUE(WritePrivateProfileString("Files", nullptr, nullptr, file));
  EXPECT_EQ(GetPrivateProfileString("Files", "Last", "gone", file), "gone");
  // A value cannot smuggle in another entry or section.
  ASSERT_TRUE(WritePrivateProfileString("Files", "Name", "x\n[Evil]\nKey=1", file));
  EXPECT_EQ(GetPrivateProfileString("Evil", "Key", "none", file), "none");
  EXPECT_EQ(GetPrivateProfileString("Files", "Name", "", file), "x [Evil] Key=1");
  // The bytes are kept as they are (the program's files are Windows-1252).
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text.find("\xC3\xA9"), std::string::npos);
}

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
 public:
  void Set(const char* name, const char* value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvGuard() {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(StringLanguage, ComesFromTheProfileSetting) {
  ProfileFolder pf("language");
  EnvGuard env;
  env.Set("PAVRINO_LANG", nullptr);
  env.Set("LC_ALL", nullptr);
  env.Set("LC_MESSAGES", nullptr);
  env.Set("LANG", "fr_FR.UTF-8");
  SetStringLanguage("");
  EXPECT_EQ(GetStringLanguage(), "fr");  // from the locale while the profile says nothing
  ASSERT_TRUE(WriteProfileString("Settings", "Language", "EN"));
  EXPECT_EQ(GetStringLanguage(), "en");  // the setting wins over the locale
  env.Set("PAVRINO_LANG", "fr");
  EXPECT_EQ(GetStringLanguage(), "fr");  // the variable wins over the setting
  env.Set("PAVRINO_LANG", nullptr);
  SetStringLanguage("fr");
  EXPECT_EQ(GetStringLanguage(), "fr");  // an explicit choice wins
  SetStringLanguage("");
}

TEST(StringLanguage, SystemLocaleDecidesWithoutSetting) {
  ProfileFolder pf("locale");
  EnvGuard env;
  env.Set("PAVRINO_LANG", nullptr);
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, "fr_FR.UTF-8", "fr"},
      {nullptr, nullptr, "fr_CA", "fr"},
      {nullptr, nullptr, "fr", "fr"},
      {nullptr, nullptr, "FR_be", "fr"},
      {nullptr, nullptr, "en_US.UTF-8", "en"},
      {nullptr, nullptr, "de_DE.UTF-8", "en"},
      {nullptr, nullptr, "C", "en"},
      {nullptr, nullptr, "POSIX", "en"},
      {nullptr, nullptr, "C.UTF-8", "en"},
      {nullptr, nullptr, "f", "en"},
      {nullptr, nullptr, nullptr, "en"},          // nothing set
      {nullptr, "fr_FR", "en_GB", "fr"},          // LC_MESSAGES before LANG
      {"de_CH", "fr_FR", "fr_FR", "en"},          // LC_ALL before everything
      {"fr_CH.UTF-8", "en_US", "en_US", "fr"},
      {"", "fr_FR", "en_US", "fr"},               // an empty variable counts as unset
      {"", "", "fr_BE.UTF-8", "fr"},
  };
  for (const Case& c : cases) {
    env.Set("LC_ALL", c.lcAll);
    env.Set("LC_MESSAGES", c.lcMessages);
    env.Set("LANG", c.lang);
    SetStringLanguage("");
    EXPECT_EQ(GetStringLanguage(), c.expected)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
  EXPECT_EQ(LanguageOfLocale(nullptr), "en");
  EXPECT_EQ(LanguageOfLocale("French_France.1252"), "fr");
}

}  // namespace

namespace {
// The variables and folder that decide where the settings live, changed
// between reads: every read follows them to the file they name.
TEST(Profile, ReadsFollowTheFolderTheEnvironmentNames) {
  EnvGuard env;
  const fs::path a = Scratch("follow_a"), b = Scratch("follow_b"), c = Scratch("follow_c");
  std::ofstream(a / "profile.ini") << "[Settings]\nWhere=A\n";
  std::ofstream(b / "profile.ini") << "[Settings]\nWhere=B\n";
  fs::create_directories(c / "pavrino");
  std::ofstream(c / "pavrino" / "profile.ini") << "[Settings]\nWhere=C\n";
  SetProfileFolder({});
  struct Case {
    const char* profileDir;
    const char* configHome;
    const char* expected;
  };
  const std::string as = a.string(), bs = b.string(), cs = c.string();
  const Case cases[] = {{as.c_str(), nullptr, "A"}, {bs.c_str(), nullptr, "B"}, {as.c_str(), nullptr, "A"},
                        {nullptr, cs.c_str(), "C"}, {"", cs.c_str(), "C"},       {bs.c_str(), cs.c_str(), "B"}};
  for (const Case& k : cases) {
    env.Set("PAVRINO_PROFILE_DIR", k.profileDir);
    env.Set("XDG_CONFIG_HOME", k.configHome);
    // Twice: the second read comes with nothing changed.
    for (int twice = 0; twice < 2; ++twice)
      EXPECT_EQ(GetProfileString("Settings", "Where", "none"), k.expected)
          << (k.profileDir ? k.profileDir : "(unset)") << " " << (k.configHome ? k.configHome : "(unset)");
  }
  // A folder set by the program wins, and letting it go returns to the variable.
  {
    ProfileFolder pf("follow_set");
    EXPECT_EQ(GetProfileString("Settings", "Where", "none"), "none");
  }
  EXPECT_EQ(GetProfileString("Settings", "Where", "none"), "B");
}
}  // namespace

}  // namespace profile_test
