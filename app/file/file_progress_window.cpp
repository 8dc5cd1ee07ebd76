#include "app/file/file_progress_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <memory>

#include "app/path/offset_dialogs.h"
#include "app/shell/application.h"
#include "app/shell/main_frame.h"
#include "formats/fichier_imp.h"
#include "platform/qt_text.h"

namespace pavrino::app {

namespace {

constexpr unsigned kWorkingText = 2136001;  // "En travail  ...  ..."

// Dialog units of the window's font to pixels.
QSize DialogUnits(const QWidget& w, int x, int y) {
  const QFontMetrics m(w.font());
  return QSize((x * m.averageCharWidth() + 2) / 4, (y * m.height() + 4) / 8);
}

class FileWorkingWindow : public FileProgressWindow {
 public:
  explicit FileWorkingWindow(QWidget* owner) {
    window_ = new QWidget(owner, Qt::Tool | Qt::FramelessWindowHint);
    window_->setObjectName(QStringLiteral("2136"));
    window_->setAttribute(Qt::WA_DeleteOnClose);
    window_->setAutoFillBackground(true);
    auto* text = new QLabel(StringIdText(kWorkingText), window_);
    text->setObjectName(QStringLiteral("static3513"));
    text->setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout(window_);
    layout->addWidget(text);
    // 127 by 31 dialog units, never narrower than its text.
    QSize size = DialogUnits(*window_, 127, 31);
    size = size.expandedTo(layout->sizeHint());
    window_->setFixedSize(size);
    // Centred on the working area of the owner's screen.
    QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen) {
      const QRect area = screen->availableGeometry();
      window_->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    window_->show();
    window_->raise();
    if (owner) owner->window()->activateWindow();
    // The reader takes no event in until it is done: let the window system
    // put the window on the screen now, then paint it at once.
    QElapsedTimer waited;
    waited.start();
    do {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    } while (window_ && window_->windowHandle() && !window_->windowHandle()->isExposed() && waited.elapsed() < 200);
    if (window_) window_->repaint();
  }
  ~FileWorkingWindow() override {
    if (window_) window_->close();
  }

 private:
  QPointer<QWidget> window_;
};

}  // namespace

void InstallFileProgressWindow() {
  SetFileProgressFactory([](void* parent) -> std::unique_ptr<FileProgressWindow> {
    QWidget* owner = static_cast<QWidget*>(parent);
    if (!owner) {
      COstravineApp* app = COstravineApp::Instance();
      owner = app ? app->MainFrame() : nullptr;
    }
    return std::make_unique<FileWorkingWindow>(owner);
  });
  // A long write shows its progress with Cancel over the main window.
  SetFileStepsFactory([]() -> std::unique_ptr<OperationProgress> {
    COstravineApp* app = COstravineApp::Instance();
    return std::make_unique<QtOperationProgress>(app ? app->MainFrame() : nullptr);
  });
}

}  // namespace pavrino::app
