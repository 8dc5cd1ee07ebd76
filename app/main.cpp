#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Pavrino");
  QMainWindow window;
  window.setWindowTitle("Pavrino");
  window.setCentralWidget(new QLabel("Pavrino"));
  window.resize(1024, 768);
  window.show();
  if (qEnvironmentVariableIsSet("PAVRINO_QUIT_AFTER_START")) return 0;
  return app.exec();
}
