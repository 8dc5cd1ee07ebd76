#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "app/shell/application.h"
#include "app/shell/child_frame.h"
#include "app/shell/main_frame.h"
#include "document/drawing_room.h"
#include "fonts/installed_fonts.h"
#include "platform/large_pages.h"
#include "platform/strings_ahead.h"
#include "view/view_widget.h"

namespace {

// Waits until the window is on screen with every open drawing painted (what
// a user sees of the start), says "shown" on the standard output and closes
// the main window the way a user would.
class CloseWhenShown : public QObject {
 public:
  explicit CloseWhenShown(pavrino::app::CMainFrame* frame) : frame_(frame) {
    for (pavrino::app::CChildFrame* child : frame->Children())
      if (QWidget* view = child->DrawingView()) Watch(view);
    // Without a drawing the main window itself is what is shown.
    if (waiting_.empty()) Watch(frame);
    // A platform that never paints still ends the run.
    QTimer::singleShot(20000, this, [this] { Close(false); });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Paint && waiting_.erase(watched) != 0) {
      watched->removeEventFilter(this);
      // The paint under way ends first: the close comes from the event loop.
      if (waiting_.empty()) QTimer::singleShot(0, this, [this] { Close(true); });
    }
    return false;
  }

 private:
  void Watch(QObject* o) {
    waiting_.insert(o);
    o->installEventFilter(this);
  }
  void Close(bool shown) {
    if (closed_) return;
    closed_ = true;
    if (shown) {
      std::fputs("shown\n", stdout);
      std::fflush(stdout);
    }
    frame_->close();
  }

  pavrino::app::CMainFrame* frame_;
  std::set<QObject*> waiting_;
  bool closed_ = false;
};

// The drawings named on the command line: their room is made ready on
// another thread while the toolkit and the window start, found ready when
// each is opened.
void ReadyRoomForNamedDrawings(int argc, char** argv) {
  std::uintmax_t bytes = 0;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path file(argv[i]);
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    std::error_code ec;
    if ((ext == ".ovn" || ext == ".rvx") && std::filesystem::is_regular_file(file, ec)) {
      const std::uintmax_t size = std::filesystem::file_size(file, ec);
      if (!ec) bytes += size;
    }
  }
  if (bytes > 0) ReadyRoomForDrawing(bytes);
}

}  // namespace

int main(int argc, char** argv) {
  platform::KeepFreedMemoryForReuse();
  ReadyRoomForNamedDrawings(argc, argv);
  // The installed fonts are read on a thread while the texts of the menus,
  // the toolkit and the settings start; the font list, asked for first among
  // the program's services, waits for them (the toolkit's own fonts come
  // later, from what fontconfig has read by then).
  fonts::SystemFontSource().StartLoading();
  ReadStringTablesAhead();
  QApplication qapp(argc, argv);
  QApplication::setApplicationName("Pavrino");
  pavrino::app::StartOptions options;
  const QStringList args = QApplication::arguments();
  for (int i = 1; i < args.size(); ++i) options.files.push_back(args[i].toStdString());
  // Unattended runs (checks, benchmarks): no questions at start-up.
  // PAVRINO_QUIT_AFTER_START leaves as soon as the window is up;
  // PAVRINO_CLOSE_AFTER_START closes the window from the event loop, the way a
  // user would, once it is shown with the drawings named painted ("shown" on
  // the standard output then).
  // PAVRINO_CLOSE_AFTER_PAINT (start-up timings) is the same.
  const bool quitAfterStart = qEnvironmentVariableIsSet("PAVRINO_QUIT_AFTER_START");
  const bool closeAfterStart = qEnvironmentVariableIsSet("PAVRINO_CLOSE_AFTER_START") ||
                               qEnvironmentVariableIsSet("PAVRINO_CLOSE_AFTER_PAINT");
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
    std::unique_ptr<CloseWhenShown> closer;
    if (closeAfterStart) closer = std::make_unique<CloseWhenShown>(app.MainFrame());
    rc = QApplication::exec();
  }
  app.ExitInstance();
  return rc;
}
