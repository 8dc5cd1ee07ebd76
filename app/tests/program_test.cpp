/*
 * Runs the built program as a child process with no display and checks how it ends. StartProgram
 * gives each run its own emptied home folder, sets one environment variable that selects how the
 * run ends, waits, and returns the exit code with the text of the settings file left behind. The
 * test then searches that text.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "gui_support.h"

namespace fs = std::filesystem;

namespace {

struct ProgramRun {
  int exitCode = -1;
  bool finished = false;
  // Whole text of profile.ini after the run; empty if the file could not be read, so the searches
  // for its sections then fail.
  std::string profile;
};

ProgramRun StartProgram(const std::string& name, const char* mode, const QStringList& args = {}) {
  pavrino::app::testing::App();
  const fs::path home = fs::path(PAVRINO_TEST_OUTPUT) / "app_program" / name;
  // Wiping the folder keeps settings from an earlier run from satisfying the checks.
  fs::remove_all(home);
  fs::create_directories(home);
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_DATA_HOME", QString::fromStdString((home / "data").string()));
  env.insert("XDG_CONFIG_HOME", QString::fromStdString((home / "config").string()));
  env.remove("PAVRINO_PROFILE_DIR");  // the program finds its settings the user's way
  env.insert(mode, "1");
  p.setProcessEnvironment(env);
  p.start(PAVRINO_APP_BINARY, args);
  ProgramRun r;
  // False after 30 seconds or if the program never started; exitCode means something only when
  // this is true.
  r.finished = p.waitForFinished(30000);
  if (!r.finished) p.kill();
  r.exitCode = p.exitCode();
  std::ifstream in(home / "config" / "pavrino" / "profile.ini");
  std::stringstream ss;
  ss << in.rdbuf();
  r.profile = ss.str();
  return r;
}

}  // namespace

TEST(Program, StartsShowsItsWindowAndQuitsCleanly) {
  for (const char* mode : {"PAVRINO_QUIT_AFTER_START", "PAVRINO_CLOSE_AFTER_START"}) {
    const ProgramRun r = StartProgram(mode, mode);
    ASSERT_TRUE(r.finished) << mode;
    EXPECT_EQ(r.exitCode, 0) << mode;
    // A normal end writes the preferences back and clears the first-run marker.
    EXPECT_NE(r.profile.find("FirstTime=dword:00000000"), std::string::npos) << mode << r.profile;
    EXPECT_NE(r.profile.find("[Preference]"), std::string::npos) << mode;
  }
  const ProgramRun closed = StartProgram("layout", "PAVRINO_CLOSE_AFTER_START");
  EXPECT_NE(closed.profile.find("[PavrinoCraft]"), std::string::npos);  // bar layout kept at close
}
