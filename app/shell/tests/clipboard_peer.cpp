// Two running copies of the program sharing the system clipboard: the test
// runs this under a virtual X display (xvfb-run). "pair" starts one copy that
// opens a drawing and copies it through its Edit menu, waits until it is
// ready, then starts a second copy that pastes into another drawing and
// writes what it got; the first copy keeps the clipboard until then.
//
//   clipboard_peer pair <folder>       (source.ovn and target.ovn in it)
//   clipboard_peer copy <folder>
//   clipboard_peer paste <folder>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/shell/application.h"
#include "app/shell/child_frame.h"
#include "app/shell/main_frame.h"
#include "app/shell/sdoc_document.h"
#include "document/doc.h"
#include "path/path.h"
#include "platform/message.h"

using namespace pavrino::app;
namespace fs = std::filesystem;

namespace {

// Runs a command from the menu bar as a user would.
bool Choose(CMainFrame* frame, CommandId id) {
  frame->Commands().UpdateAll();
  for (QAction* top : frame->menuBar()->actions()) {
    if (!top->menu()) continue;
    emit top->menu()->aboutToShow();
    for (QAction* a : top->menu()->actions())
      if (a->data().toUInt() == id && a->isEnabled()) {
        a->trigger();
        return true;
      }
  }
  return false;
}

SDoc* ActiveDrawing(COstravineApp& app) {
  CChildFrame* child = app.MainFrame() ? app.MainFrame()->ActiveChild() : nullptr;
  auto* doc = child ? dynamic_cast<SDocDocument*>(&child->Document()) : nullptr;
  return doc ? &doc->Doc() : nullptr;
}

int RunCopy(int argc, char** argv, const fs::path& dir) {
  QApplication qapp(argc, argv);
  ScopedMessageRecorder messages;  // nothing may wait for an answer
  COstravineApp app;
  StartOptions o;
  o.showTips = false;
  o.maximize = false;
  o.files = {(dir / "source.ovn").string()};
  if (!app.InitInstance(o)) return 2;
  SDoc* doc = ActiveDrawing(app);
  if (!doc) return 3;
  doc->SelectAll();
  if (!Choose(app.MainFrame(), cmd::kEditCopy)) return 4;
  std::ofstream(dir / "ready") << "copied\n";
  // Keep the clipboard until the other copy has pasted (at most 60 s).
  int waited = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (fs::exists(dir / "done") || ++waited > 600) QApplication::quit();
  });
  poll.start(100);
  QApplication::exec();
  app.MainFrame()->close();
  app.ExitInstance();
  return 0;
}

int RunPaste(int argc, char** argv, const fs::path& dir) {
  QApplication qapp(argc, argv);
  ScopedMessageRecorder messages;
  COstravineApp app;
  StartOptions o;
  o.showTips = false;
  o.maximize = false;
  o.files = {(dir / "target.ovn").string()};
  if (!app.InitInstance(o)) return 2;
  SDoc* doc = ActiveDrawing(app);
  if (!doc) return 3;
  QApplication::processEvents();
  if (!Choose(app.MainFrame(), cmd::kEditPaste)) return 4;
  // What arrived: one line per live element, its points.
  std::ofstream out(dir / "pasted.txt");
  for (SElem* e : doc->m_elements) {
    if (e->m_erased) continue;
    auto* path = dynamic_cast<EPath*>(e);
    out << (path ? "path" : "other");
    if (path)
      for (const CPoint& p : path->m_points) out << ' ' << p.x << ',' << p.y;
    out << (e->IsSelected() ? " selected" : "") << '\n';
  }
  out.close();
  if (CChildFrame* child = app.MainFrame()->ActiveChild()) child->Document().SetModified(false);
  app.MainFrame()->close();
  app.ExitInstance();
  return 0;
}

int RunPair(int argc, char** argv, const fs::path& dir) {
  QCoreApplication core(argc, argv);
  const QString self = QCoreApplication::applicationFilePath();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "xcb");
  QProcess copier;
  copier.setProcessEnvironment(env);
  copier.setProcessChannelMode(QProcess::ForwardedChannels);
  copier.start(self, {"copy", QString::fromStdString(dir.string())});
  if (!copier.waitForStarted(10000)) return 10;
  for (int i = 0; i < 300 && !fs::exists(dir / "ready"); ++i) {
    if (copier.waitForFinished(100)) {
      std::fprintf(stderr, "copy ended early: %d\n", copier.exitCode());
      return 11;
    }
  }
  if (!fs::exists(dir / "ready")) return 12;
  QProcess paster;
  paster.setProcessEnvironment(env);
  paster.setProcessChannelMode(QProcess::ForwardedChannels);
  paster.start(self, {"paste", QString::fromStdString(dir.string())});
  const bool pasted = paster.waitForFinished(60000) && paster.exitStatus() == QProcess::NormalExit;
  std::ofstream(dir / "done") << "done\n";
  copier.waitForFinished(20000);
  if (!pasted) return 13;
  if (paster.exitCode() != 0) {
    std::fprintf(stderr, "paste failed: %d\n", paster.exitCode());
    return 14;
  }
  return copier.exitCode() == 0 ? 0 : 15;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s pair|copy|paste <folder>\n", argv[0]);
    return 1;
  }
  const std::string mode = argv[1];
  const fs::path dir = argv[2];
  if (mode == "pair") return RunPair(argc, argv, dir);
  if (mode == "copy") return RunCopy(argc, argv, dir);
  if (mode == "paste") return RunPaste(argc, argv, dir);
  return 1;
}
