#include <QApplication>
#include <QTimer>

#include "app/application.h"
#include "app/main_frame.h"
#include "platform/large_pages.h"

int main(int argc, char** argv) {
  platform::KeepFreedMemoryForReuse();
  QApplication qapp(argc, argv);
  QApplication::setApplicationName("Pavrino");
  pavrino::app::StartOptions options;
  const QStringList args = QApplication::arguments();
  for (int i = 1; i < args.size(); ++i) options.files.push_back(args[i].toStdString());
  // Unattended runs (checks, benchmarks): no questions at start-up.
  // PAVRINO_QUIT_AFTER_START leaves as soon as the window is up;
  // PAVRINO_CLOSE_AFTER_START closes the window from the event loop, the way a user would.
  const bool quitAfterStart = qEnvironmentVariableIsSet("PAVRINO_QUIT_AFTER_START");
  const bool closeAfterStart = qEnvironmentVariableIsSet("PAVRINO_CLOSE_AFTER_START");
  options.showStartScreen = true;
  if (quitAfterStart || closeAfterStart) {
    options.newDocument = false;
    options.showTips = false;
    options.showStartScreen = false;
  }
  pavrino::app::COstravineApp app;
  if (!app.InitInstance(options)) return 1;
  int rc = 0;
  if (!quitAfterStart) {
    if (closeAfterStart) QTimer::singleShot(0, app.MainFrame(), [&app] { app.MainFrame()->close(); });
    rc = QApplication::exec();
  }
  app.ExitInstance();
  return rc;
}
