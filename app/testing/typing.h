// Typing into a field as the keyboard does, for the tests that type paths:
// one key event a character, letters outside ASCII too (QTest::keyClicks
// takes ASCII only, and a test's folder may have an accent in its name).
#pragma once

#include <QString>
#include <QWidget>
#include <QtTest/QTest>

namespace pavrino::app::testing {

inline void TypeInto(QWidget* field, const QString& text) {
  for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

}  // namespace pavrino::app::testing
