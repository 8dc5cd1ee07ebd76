// Two running copies of the program under a virtual X display: one copies
// three paths through its Edit menu, the other pastes them into its drawing.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "document/doc.h"
#include "app/testing/gui_support.h"
#include "path/path.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace two_copies_test {

namespace fs = std::filesystem;

namespace {

void SaveDrawing(const fs::path& file, bool withPaths) {
  SDoc doc;
  if (withPaths) {
    auto* line = new EPath();
    line->SetGeometry({0, 1}, {CPoint(20000, 30000), CPoint(40000, 30000)});
    auto* triangle = new EPath();
    triangle->SetGeometry({0, 1, 1, 1}, {CPoint(50000, 20000), CPoint(60000, 20000), CPoint(55000, 28000),
                                         CPoint(50000, 20000)});
    auto* curve = new EPath();
    curve->SetGeometry({0, 2, 1}, {CPoint(25000, 15000), CPoint(30000, 25000), CPoint(35000, 25000),
                                   CPoint(40000, 15000), CPoint(25000, 15000)});
    for (EPath* p : {line, triangle, curve}) {
      p->RecalcBounds(1);
      doc.AddElement(p, false);
    }
  }
  ASSERT_TRUE(doc.OnSaveDocument(CString(file.string())));
}

TEST(TwoCopies, OneCopiesAndTheOtherPastesUnderAnXDisplay) {
  pavrino::app::testing::App();
  const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
  if (xvfb.isEmpty()) GTEST_SKIP() << "xvfb-run is not installed (scripts/setup.sh installs it)";
  const fs::path dir = fs::path(PAVRINO_TEST_OUTPUT) / "two_copies";
  fs::remove_all(dir);
  fs::create_directories(dir);
  SaveDrawing(dir / "source.ovn", true);
  SaveDrawing(dir / "target.ovn", false);

  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_DATA_HOME", QString::fromStdString((dir / "data").string()));
  env.insert("XDG_CONFIG_HOME", QString::fromStdString((dir / "config").string()));
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString((dir / "run").string()));
  fs::create_directories(dir / "run");
  fs::permissions(dir / "run", fs::perms::owner_all, fs::perm_options::replace);
  env.insert("PAVRINO_LANG", "en");
  run.setProcessEnvironment(env);
  run.setProcessChannelMode(QProcess::MergedChannels);
  run.start(xvfb, {"-a", "-s", "-screen 0 1280x1024x24", PAVRINO_CLIPBOARD_PEER, "pair",
                   QString::fromStdString(dir.string())});
  ASSERT_TRUE(run.waitForStarted(10000));
  const bool finished = run.waitForFinished(120000);
  if (!finished) run.kill();
  const std::string output = run.readAll().toStdString();
  ASSERT_TRUE(finished) << output;
  ASSERT_EQ(run.exitCode(), 0) << output;

  std::ifstream in(dir / "pasted.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The three paths, moved so that their lower-left corner is the origin
  // (x from 20000, y from 15000), and selected.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "path 0,15000 20000,15000 selected",
                       "path 30000,5000 40000,5000 35000,13000 30000,5000 selected",
                       "path 5000,0 10000,10000 15000,10000 20000,0 5000,0 selected",
                   }))
      << output;
}

}  // namespace

}  // namespace two_copies_test
