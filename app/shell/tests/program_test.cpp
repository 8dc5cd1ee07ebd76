#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/shell/application.h"
#include "app/shell/child_frame.h"
#include "app/shell/main_frame.h"
#include "document/doc.h"
#include "app/testing/gui_support.h"
#include "path/path.h"
#include "view/view_widget.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace program_test {

namespace fs = std::filesystem;

namespace {

struct ProgramRun {
  int exitCode = -1;
  bool finished = false;
  std::string profile;
  std::string output;  // what it wrote on its standard output
};

ProgramRun StartProgram(const std::string& name, const char* mode, const QStringList& args = {}) {
  pavrino::app::testing::App();
  const fs::path home = fs::path(PAVRINO_TEST_OUTPUT) / "app_program" / name;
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
  r.finished = p.waitForFinished(30000);
  if (!r.finished) p.kill();
  r.exitCode = p.exitCode();
  r.output = p.readAllStandardOutput().toStdString();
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

namespace {

// A drawing of 200 paths of 30 nodes, saved as a file of the program.
void WriteDrawing(const fs::path& file) {
  SDoc doc;
  for (int i = 0; i < 200; ++i) {
    std::vector<int> kinds{0};
    std::vector<CPoint> points{CPoint((i % 20) * 5000, (i / 20) * 5000)};
    for (int n = 1; n < 30; ++n) {
      kinds.push_back(1);
      points.emplace_back((i % 20) * 5000 + n * 150, (i / 20) * 5000 + (n % 2) * 2000);
    }
    auto* p = new EPath();
    p->SetGeometry(kinds, points);
    p->RecalcBounds(1);
    doc.AppendElement(p);
  }
  ASSERT_TRUE(doc.OnSaveDocument(CString(file.string())));
}

}  // namespace

// Started on a drawing, the program shows its window with the drawing painted
// before it closes ("shown"); started on none, the same with its empty window.
TEST(Program, StartedOnADrawingShowsItPaintedThenCloses) {
  const fs::path file = fs::path(PAVRINO_TEST_OUTPUT) / "app_program" / "drawing.ovn";
  fs::create_directories(file.parent_path());
  WriteDrawing(file);
  const ProgramRun opened = StartProgram("on_drawing", "PAVRINO_CLOSE_AFTER_START", {QString::fromStdString(file.string())});
  ASSERT_TRUE(opened.finished);
  EXPECT_EQ(opened.exitCode, 0);
  EXPECT_EQ(opened.output, "shown\n");
  // It was opened: the recent files list it.
  EXPECT_NE(opened.profile.find("drawing.ovn"), std::string::npos) << opened.profile;
  const ProgramRun bare = StartProgram("no_drawing", "PAVRINO_CLOSE_AFTER_START");
  ASSERT_TRUE(bare.finished);
  EXPECT_EQ(bare.output, "shown\n");
}

// A drawing opened into the window is laid out and drawn once, at the size
// its window is shown at, not once for each size the window takes on the
// way (three times the whole drawing before).
TEST(Program, OpenedDrawingIsDrawnOnceAtItsShownSize) {
  using namespace pavrino::app;
  pavrino::app::testing::Sandbox box("drawn_once");
  const fs::path file = box.dir / "drawing.ovn";
  WriteDrawing(file);
  COstravineApp app;
  StartOptions o = pavrino::app::testing::Quiet();
  o.maximize = true;
  ASSERT_TRUE(app.InitInstance(o));
  QApplication::processEvents();
  CChildFrame* child = app.OpenDocumentFile(file);
  ASSERT_NE(child, nullptr);
  SViewWidget* view = child->DrawingView();
  ASSERT_NE(view, nullptr);
  const QSize drawnAt = view->size();
  EXPECT_EQ(view->RepaintCount(), 1);
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(view->size(), drawnAt) << "drawn at one size, shown at another";
  EXPECT_EQ(view->RepaintCount(), 1);
  child->Document().SetModified(false);
  app.MainFrame()->close();
  app.ExitInstance();
}

}  // namespace program_test
