// The user's work kept through a bad day: a drawing saved, changed and left
// unsaved, the program killed and started again.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/shell_dialogs.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "app/testing/road_window.h"

namespace pavrino::app::testing {
// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace work_kept_road_test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kChildSwitch = "PAVRINO_WORK_KEPT_CHILD";

fs::path ChildFolder() { return fs::path(PAVRINO_TEST_OUTPUT) / "app_gui" / "WorkKeptBeforeTheKill"; }

// One line per element: kind, fill, outline and box.
std::string Listed(const std::vector<SElem*>& elements) {
  std::ostringstream s;
  for (SElem* e : elements) {
    const CRect b = EditingWindow::Box(e);
    s << (e->IsPath() ? "path " : "other ") << e->GetBrushColor() << ' ' << e->GetPenColor() << ' ' << b.left << ' '
      << b.top << ' ' << b.right << ' ' << b.bottom << '\n';
  }
  return s.str();
}

// Run only inside the process the road below starts and kills: a plate drawn
// and saved, an ellipse added and left unsaved, then waiting for the
// program's recovery copy; "ready" once it is written.
TEST(DISABLED_WorkKeptBeforeTheKill, DrawSaveChangeAndWait) {
  if (!std::getenv(kChildSwitch)) GTEST_SKIP();
  RoadWindow w("WorkKeptBeforeTheKill", [](Sandbox& box) { box.profile.WriteInt("Preference", "AutoSave", 1); });
  const fs::path folder = w.box.dir;
  w.Choose(kRectangleTool);
  w.Drag(QPoint(60, 60), QPoint(400, 300));
  ASSERT_EQ(w.Live().size(), 1u);
  w.app.SetFileNameProvider([folder](bool) { return std::optional<fs::path>(folder / "sign.ovn"); });
  w.Choose(cmd::kFileSave);
  ASSERT_TRUE(fs::exists(folder / "sign.ovn"));
  ASSERT_FALSE(w.child->Document().IsModified());
  w.Choose(kEllipseTool);
  w.Drag(QPoint(150, 120), QPoint(500, 380));
  ASSERT_EQ(w.Live().size(), 2u);
  ASSERT_TRUE(w.child->Document().IsModified());
  std::ofstream(folder / "drawn.txt") << Listed(w.Live());
  for (int i = 0; i < 100 && !fs::exists(folder / "data" / "Document.sav"); ++i) Wait(100);
  std::printf("%s\n", fs::exists(folder / "data" / "Document.sav") ? "ready" : "no copy");
  std::fflush(stdout);
  Wait(60000);  // killed long before
}

TEST(WorkKeptRoad, UnsavedDrawingIsOfferedBackAfterTheProgramIsKilled) {
  App();
  fs::remove_all(ChildFolder());
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kChildSwitch, "1");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  program.setProcessEnvironment(env);
  program.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=DISABLED_WorkKeptBeforeTheKill.*", "--gtest_also_run_disabled_tests"});
  ASSERT_TRUE(program.waitForStarted(10000));
  QByteArray said;
  while (!said.contains("ready") && !said.contains("no copy") && program.state() == QProcess::Running) {
    program.waitForReadyRead(1000);
    said += program.readAllStandardOutput();
  }
  ASSERT_TRUE(said.contains("ready")) << said.toStdString() << program.readAllStandardError().toStdString();
  ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
  ASSERT_TRUE(program.waitForFinished(10000));
  EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);

  const fs::path before = ChildFolder();
  const std::string drawn = ReadAll(before / "drawn.txt");
  ASSERT_FALSE(drawn.empty());

  // Started again on the same data folder: the new drawing's window asks in
  // French whether to take the last work back; Yes gives it as it was.
  ScopedMessageRecorder messages({IDYES});
  RoadWindow w("WorkKeptAfterTheKill", [before](Sandbox& box) {
    fs::copy_file(before / "data" / "Document.sav", box.dir / "data" / "Document.sav");
  });
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_NE(messages.Last().text.str().find("mal termin"), std::string::npos) << messages.Last().text.str();
  EXPECT_EQ(Listed(w.Live()), drawn);
  EXPECT_TRUE(w.child->Document().IsModified()) << "the work taken back is not saved yet";
  EXPECT_FALSE(fs::exists(w.box.dir / "data" / "Document.sav"));

  // The saved file still holds the plate alone, as it was saved.
  CChildFrame* saved = w.app.OpenDocumentFile(before / "sign.ovn");
  ASSERT_NE(saved, nullptr);
  SDoc& savedDoc = static_cast<SDocDocument&>(saved->Document()).Doc();
  std::vector<SElem*> plate;
  for (SElem* e : savedDoc.m_elements)
    if (!e->m_erased) plate.push_back(e);
  EXPECT_EQ(Listed(plate), drawn.substr(0, drawn.find('\n') + 1));
}

// The copy follows the unsaved work: written while a drawing is unsaved,
// gone once it is saved, and gone at a normal end; a copy another run left
// is not taken away.
TEST(WorkKeptRoad, RecoveryCopyFollowsTheUnsavedWork) {
  {
    RoadWindow w("WorkKeptCopy", [](Sandbox& box) { box.profile.WriteInt("Preference", "AutoSave", 0); });
    const fs::path copy = w.box.dir / "data" / "Document.sav";
    w.app.WriteRecoveryCopy();
    EXPECT_FALSE(fs::exists(copy)) << "nothing unsaved yet";
    w.Choose(kRectangleTool);
    w.Drag(QPoint(60, 60), QPoint(400, 300));
    w.app.WriteRecoveryCopy();
    ASSERT_TRUE(fs::exists(copy));
    const std::vector<std::uint8_t> bytes = w.doc->StoreToBytes();
    EXPECT_EQ(ReadAll(copy), std::string(bytes.begin(), bytes.end()));
    w.app.SetFileNameProvider([&w](bool) { return std::optional<fs::path>(w.box.dir / "plate.ovn"); });
    w.Choose(cmd::kFileSave);
    w.app.WriteRecoveryCopy();
    EXPECT_FALSE(fs::exists(copy)) << "saved: nothing to offer back";
    w.Focus();
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(w.Live().empty());
    EXPECT_TRUE(w.child->Document().IsModified()) << "an undo after saving";
    w.app.WriteRecoveryCopy();
    EXPECT_TRUE(fs::exists(copy));
    {
      // This run's own copy is not offered to a window opened later: only
      // the first drawing window of a run takes back a killed run's work.
      ScopedMessageRecorder messages({IDYES});
      WhenModal<CNouvelleJob>([](CNouvelleJob* page) { page->accept(); });
      w.Choose(cmd::kFileNew);
      EXPECT_EQ(messages.Count(), 0u);
      ASSERT_EQ(w.app.MainFrame()->Children().size(), 2u);
      auto* fresh = dynamic_cast<SDocDocument*>(&w.app.MainFrame()->Children().back()->Document());
      ASSERT_NE(fresh, nullptr);
      EXPECT_EQ(fresh->Doc().m_elements.size(), 0u);
      EXPECT_FALSE(fresh->IsModified());
      EXPECT_TRUE(fs::exists(copy));
    }
    w.app.ExitInstance();
    EXPECT_FALSE(fs::exists(copy)) << "a normal end";
  }
  {
    // A copy a killed run left after this run's window had opened (a second
    // instance): this run has nothing unsaved, yet the copy is not its own.
    RoadWindow w("WorkKeptOtherCopy", [](Sandbox& box) { box.profile.WriteInt("Preference", "AutoSave", 0); });
    const fs::path copy = w.box.dir / "data" / "Document.sav";
    std::ofstream(copy) << "left by a killed run";
    w.app.WriteRecoveryCopy();
    w.app.ExitInstance();
    EXPECT_TRUE(fs::exists(copy));
  }
}

// A step undone or redone after saving is unsaved work: closing the program
// asks, and Cancel keeps the window, the drawing and its unsaved state.
TEST(WorkKeptRoad, ClosingAfterAnUndoOrRedoAsksAndCancelKeepsTheDrawing) {
  struct Case {
    const char* name;
    bool undoBeforeSaving;  // the save holds the undone state; Redo follows
    Qt::Key key;
  };
  for (const Case& c : {Case{"undo after saving", false, Qt::Key_Z}, Case{"redo after saving", true, Qt::Key_Y}}) {
    SCOPED_TRACE(c.name);
    RoadWindow w("WorkKeptClose", [](Sandbox& box) { box.profile.WriteInt("Preference", "AutoSave", 0); });
    w.Choose(kRectangleTool);
    w.Drag(QPoint(60, 60), QPoint(400, 300));
    w.Choose(kEllipseTool);
    w.Drag(QPoint(150, 120), QPoint(500, 380));
    w.Focus();
    if (c.undoBeforeSaving) w.Key(Qt::Key_Z, Qt::ControlModifier);
    w.app.SetFileNameProvider([&w](bool) { return std::optional<fs::path>(w.box.dir / "plate.ovn"); });
    w.Choose(cmd::kFileSave);
    ASSERT_FALSE(w.child->Document().IsModified());
    const std::string onDisk = ReadAll(w.box.dir / "plate.ovn");
    w.Focus();
    w.Key(c.key, Qt::ControlModifier);
    const std::string shown = Listed(w.Live());
    EXPECT_TRUE(w.child->Document().IsModified());

    ScopedMessageRecorder messages({IDCANCEL});
    EXPECT_FALSE(w.frame->close());
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_NE(messages.Last().text.str().find("plate"), std::string::npos) << messages.Last().text.str();
    EXPECT_EQ(messages.Last().type & 0xF, static_cast<UINT>(MB_YESNOCANCEL));
    EXPECT_TRUE(w.frame->isVisible());
    ASSERT_EQ(w.frame->ActiveChild(), w.child);
    EXPECT_EQ(Listed(w.Live()), shown);
    EXPECT_TRUE(w.child->Document().IsModified());
    EXPECT_EQ(ReadAll(w.box.dir / "plate.ovn"), onDisk);
  }
}

// Makes `dir` refuse new entries (or lets it take them again): the mode
// alone does not stop the superuser, the immutable mark does.
bool RefuseWrites(const fs::path& dir, bool refuse) {
  if (!refuse && ::geteuid() == 0) QProcess::execute("chattr", {"-i", QString::fromStdString(dir.string())});
  fs::permissions(dir, refuse ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::owner_all);
  if (refuse && ::geteuid() == 0) QProcess::execute("chattr", {"+i", QString::fromStdString(dir.string())});
  const fs::path probe = dir / "probe";
  const bool refused = !std::ofstream(probe).is_open();
  std::error_code ec;
  fs::remove(probe, ec);
  return refused == refuse;
}

// Saving over a file in a folder that refuses writes: one message in French,
// the old file as it was, the drawing still open and unsaved.
TEST(WorkKeptRoad, SavingIntoAFolderThatRefusesWritesKeepsTheOldFileAndTheDrawing) {
  RoadWindow w("WorkKeptLocked", [](Sandbox& box) { box.profile.WriteInt("Preference", "AutoSave", 0); });
  const fs::path folder = w.box.dir / "locked";
  fs::create_directories(folder);
  w.app.SetFileNameProvider([folder](bool) { return std::optional<fs::path>(folder / "sign.ovn"); });
  w.Choose(kRectangleTool);
  w.Drag(QPoint(60, 60), QPoint(400, 300));
  w.Choose(cmd::kFileSave);
  const std::string saved = ReadAll(folder / "sign.ovn");
  ASSERT_FALSE(saved.empty());
  w.Choose(kEllipseTool);
  w.Drag(QPoint(150, 120), QPoint(500, 380));
  const std::string drawn = Listed(w.Live());
  if (!RefuseWrites(folder, true)) {
    RefuseWrites(folder, false);
    GTEST_SKIP() << "this file system lets every write through";
  }
  ScopedMessageRecorder messages;
  w.Choose(cmd::kFileSave);
  RefuseWrites(folder, false);
  ASSERT_EQ(messages.Count(), 1u);
  const std::string said = messages.Last().text.str();
  EXPECT_NE(said.find("sign.ovn"), std::string::npos) << said;
  EXPECT_NE(said.find("n'a pas pu \xEAtre enregistr\xE9"), std::string::npos) << "not in French: " << said;
  EXPECT_EQ(ReadAll(folder / "sign.ovn"), saved);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "a stray file is left";
  ASSERT_EQ(w.frame->ActiveChild(), w.child);
  EXPECT_EQ(Listed(w.Live()), drawn);
  EXPECT_TRUE(w.child->Document().IsModified());
}

// A damaged drawing opened from File > Open: one clear message in French,
// no window for it, and the window already open goes on taking work.
TEST(WorkKeptRoad, ADamagedDrawingGivesAMessageAndLeavesTheWindowUsable) {
  RoadWindow w("WorkKeptDamaged", [](Sandbox& box) { box.profile.WriteInt("Preference", "AutoSave", 0); });
  w.Choose(kRectangleTool);
  w.Drag(QPoint(60, 60), QPoint(400, 300));
  w.ExpectTheSameAfterReopening("whole.ovn");
  const std::string whole = ReadAll(w.box.dir / "whole.ovn");
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"truncated.ovn", whole.substr(0, whole.size() / 2)},
      {"garbage.ovn", std::string("\x89PNG not a drawing at all \x01\x02\xff\xfe", 34) + std::string(500, '\x7f')},
      {"empty.ovn", std::string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = w.box.dir / c.name;
    std::ofstream(file, std::ios::binary) << c.bytes;
    const std::size_t windows = w.frame->Children().size();
    w.app.SetFileNameProvider([file](bool) { return std::optional<fs::path>(file); });
    ScopedMessageRecorder messages;
    w.Choose(cmd::kFileOpen);
    ASSERT_EQ(messages.Count(), 1u);
    const std::string said = messages.Last().text.str();
    // A file cut short is named; one that is no drawing at all gets the
    // short incompatible-file message.
    const bool damaged = said.find("endommag\xE9") != std::string::npos && said.find(c.name) != std::string::npos;
    EXPECT_TRUE(damaged || said == "Fichier non compatible") << "not clear, or not in French: " << said;
    if (c.name != std::string("garbage.ovn")) {
      EXPECT_TRUE(damaged) << said;
    }
    EXPECT_EQ(w.frame->Children().size(), windows);
    // The open window goes on: an ellipse drawn in it.
    w.Focus();
    const std::size_t before = w.Live().size();
    w.Choose(kEllipseTool);
    w.Drag(QPoint(150, 120), QPoint(300, 200));
    EXPECT_EQ(w.Live().size(), before + 1);
  }
}

}  // namespace
}  // namespace work_kept_road_test
}  // namespace pavrino::app::testing
