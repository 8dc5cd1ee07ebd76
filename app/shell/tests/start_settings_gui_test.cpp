// The start's settings (the start counter, the marker of a run under way)
// reach the settings file whole, synced to the disk, without the window
// waiting for the disk to come up.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <string>

#include "app/shell/application.h"
#include "app/shell/main_frame.h"
#include "app/testing/gui_support.h"
#include "platform/profile.h"
#include "platform/tests/fsync_count.h"

namespace pavrino::app {
namespace {

using testing::Quiet;
using testing::Sandbox;

// A value of the settings file as it lies on the disk.
std::string InFile(const char* section, const char* key) {
  IniFile file(ProfileFilePath());
  if (!file.Load()) return "(unreadable)";
  return file.Get(section, key).value_or("(none)");
}

TEST(StartSettings, WrittenWhileTheWindowComesUpAndInTheFileWhole) {
  Sandbox box("start_settings");
  SetProgramProfile(nullptr);  // the user's settings file itself
  std::filesystem::create_directories(box.dir / "settings");
  struct Run {
    const char* counter;  // the start counter the run leaves in the file
  };
  const Run runs[] = {{"dword:00000001"}, {"dword:00000002"}};
  for (const Run& run : runs) {
    SCOPED_TRACE(run.counter);
    fsync_count::Watch watch(box.dir / "settings");
    {
      COstravineApp app;
      ASSERT_TRUE(app.InitInstance(Quiet()));
      // Up without having waited for the disk on the window's thread.
      EXPECT_EQ(watch.CountOnThisThread(), 0);
      QApplication::processEvents();
      app.MainFrame()->close();
      app.ExitInstance();
    }
    // The start's settings and the end's each written and synced, the file
    // and its folder (a first run writes the window's layout too).
    EXPECT_GE(watch.Count(), 4);
    EXPECT_EQ(InFile("Settings", "ShowNb"), run.counter);
    EXPECT_EQ(InFile("Settings", "FirstTime"), "dword:00000000");  // ended normally
    EXPECT_EQ(InFile("Settings", "DirEXE"), "\"" + (box.dir / "data").string() + "\"");
  }
}

}  // namespace
}  // namespace pavrino::app
