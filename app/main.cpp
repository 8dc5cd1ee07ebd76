#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include "app/application.h"
#include "app/main_frame.h"
#include "platform/large_pages.h"

namespace {

// Closes the main window once it has been painted the first time (from the
// event loop, after the whole window is drawn).
class CloseAfterFirstPaint : public QObject {
 public:
  explicit CloseAfterFirstPaint(QWidget* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
    // A platform that never shows the window still ends the run.
    QTimer::singleShot(10000, this, [this] { Close(); });
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Paint && !closing_) {
      closing_ = true;
      QTimer::singleShot(0, this, [this] { Close(); });
    }
    return false;
  }

 private:
  void Close() {
    if (window_) window_->close();
  }
  QPointer<QWidget> window_;
  bool closing_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  platform::KeepFreedMemoryForReuse();
  QApplication qapp(argc, argv);
  QApplication::setApplicationName("Pavrino");
  pavrino::app::StartOptions options;
  const QStringList args = QApplication::arguments();
  for (int i = 1; i < args.size(); ++i) options.files.push_back(args[i].toStdString());
  // Unattended runs (checks, benchmarks): no questions at start-up.
  // PAVRINO_QUIT_AFTER_START leaves as soon as the window is up;
  // PAVRINO_CLOSE_AFTER_START closes the window from the event loop, the way a user would;
  // PAVRINO_CLOSE_AFTER_PAINT closes it once it has been drawn (start-up timings).
  const bool quitAfterStart = qEnvironmentVariableIsSet("PAVRINO_QUIT_AFTER_START");
  const bool closeAfterPaint = qEnvironmentVariableIsSet("PAVRINO_CLOSE_AFTER_PAINT");
  const bool closeAfterStart = qEnvironmentVariableIsSet("PAVRINO_CLOSE_AFTER_START") || closeAfterPaint;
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
    if (closeAfterPaint)
      new CloseAfterFirstPaint(app.MainFrame());
    else if (closeAfterStart)
      QTimer::singleShot(0, app.MainFrame(), [&app] { app.MainFrame()->close(); });
    rc = QApplication::exec();
  }
  app.ExitInstance();
  return rc;
}
