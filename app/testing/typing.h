// Typing into a field as the keyboard does, for the tests that type paths:
// one key event a character, letters outside ASCII too (QTest::keyClicks
// takes ASCII only, and a test's folder may have an accent in its name).
#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>
#include <QtTest/QTest>

namespace pavrino::app::testing {

inline void TypeInto(QWidget* field, const QString& text) {
  for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Return pressed right after a mouse click on a control of a window, where
// the keyboard sends it: to the control that holds the focus in that window.
// A click gives the focus to a control that takes it on a click; off screen
// the window may not be active yet, the application's focus then being
// elsewhere (in another window, or none): the key goes where a desktop
// would have sent it.
inline void ReturnAfterClickOn(QWidget* clicked) {
  QWidget* window = clicked->window();
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr || focus->window() != window) {
    // The window keeps the control its focus went to (the click's, or
    // wherever the click's handler moved it) while it is not active.
    focus = window->focusWidget();
    if (focus == nullptr && (clicked->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) focus = clicked;
  }
  QTest::keyClick(focus ? focus : window, Qt::Key_Return);
}

}  // namespace pavrino::app::testing
