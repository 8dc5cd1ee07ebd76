#include <QApplication>
#include <QTimer>

#include "app/application.h"

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  QApplication::setApplicationName("Pavrino");
  pavrino::app::StartOptions options;
  const QStringList args = QApplication::arguments();
  for (int i = 1; i < args.size(); ++i) options.files.push_back(args[i].toStdString());
  // Start-up check without a user: bring the window up and leave at once.
  const bool quitAfterStart = qEnvironmentVariableIsSet("PAVRINO_QUIT_AFTER_START");
  if (quitAfterStart) {
    options.newDocument = false;
    options.showTips = false;
  }
  pavrino::app::COstravineApp app;
  if (!app.InitInstance(options)) return 1;
  int rc = 0;
  if (!quitAfterStart) rc = QApplication::exec();
  app.ExitInstance();
  return rc;
}
