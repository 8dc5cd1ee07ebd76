#include "app/shell/message_service_qt.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace pavrino::app {

namespace {
QMessageBox::StandardButton ButtonOf(int answer) {
  switch (answer) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::NoButton;
  }
}

QMessageBox::Icon IconOf(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}
}  // namespace

int QtMessageService::Show(const CString& text, const CString& caption, UINT type) {
  // A message is read and answered with the ordinary pointer, even when it
  // interrupts work that put up the wait cursor: the cursors set are put
  // aside while the box stands and put back, in their order, afterwards.
  std::vector<QCursor> aside;
  while (const QCursor* cursor = QApplication::overrideCursor()) {
    aside.push_back(*cursor);
    QApplication::restoreOverrideCursor();
  }
  struct PutBack {
    std::vector<QCursor>& cursors;
    ~PutBack() {
      for (auto it = cursors.rbegin(); it != cursors.rend(); ++it) QApplication::setOverrideCursor(*it);
    }
  } putBack{aside};
  QMessageBox box(IconOf(type), QString::fromStdString(caption.ToUtf8()),
                  QString::fromStdString(text.ToUtf8()), QMessageBox::NoButton,
                  QApplication::activeWindow());
  const std::vector<int> answers = MessageButtons(type);
  for (int a : answers) box.addButton(ButtonOf(a));
  const int def = DefaultMessageAnswer(type);
  if (auto* b = qobject_cast<QPushButton*>(box.button(ButtonOf(def)))) box.setDefaultButton(b);
  const int pressed = box.exec();
  for (int a : answers)
    if (ButtonOf(a) == pressed) return a;
  // Closed with the window's close box: Cancel when offered, else the default.
  for (int a : answers)
    if (a == IDCANCEL) return a;
  return def;
}

}  // namespace pavrino::app
