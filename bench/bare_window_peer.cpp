// The peer of the program's start-up time: a bare Qt main window of the same
// size, shown, closed once it has been painted the first time (as the
// program does with PAVRINO_CLOSE_AFTER_PAINT).
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>

namespace {

class CloseAfterFirstPaint : public QObject {
 public:
  explicit CloseAfterFirstPaint(QWidget* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
    QTimer::singleShot(10000, window, &QWidget::close);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Paint && !closing_) {
      closing_ = true;
      QTimer::singleShot(0, window_, &QWidget::close);
    }
    return false;
  }

 private:
  QWidget* window_;
  bool closing_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.resize(1024, 768);
  new CloseAfterFirstPaint(&window);
  window.show();
  return QApplication::exec();
}
