// A number field of decimals (for the widget folders). It writes its number
// with the program's language's decimal mark, whatever the locale of the
// desktop: the comma in French ("0,500"), the point in English ("0.500").
// It takes a comma and a point alike as the decimal separator: "2,5" typed
// on an English desktop is two and a half, not twenty-five with a thousands
// separator, and "2.5" in French is not twenty-five either.
#pragma once

#include <QDoubleSpinBox>
#include <QLocale>

#include "platform/strings.h"

// The locale whose numbers a field of the program's language shows: French
// or English, never a thousands separator.
inline QLocale ProgramNumberLocale() {
  QLocale locale = GetStringLanguage() == CString("fr") ? QLocale(QLocale::French, QLocale::France)
                                                        : QLocale(QLocale::English, QLocale::UnitedStates);
  locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
  return locale;
}

class DecimalSpinBox : public QDoubleSpinBox {
 public:
  explicit DecimalSpinBox(QWidget* parent = nullptr) : QDoubleSpinBox(parent) { setLocale(ProgramNumberLocale()); }

  QValidator::State validate(QString& text, int& pos) const override {
    const QString point = locale().decimalPoint();
    const QChar other = point == QStringLiteral(",") ? QChar('.') : QChar(',');
    if (point.size() == 1) text.replace(other, point.front());
    return QDoubleSpinBox::validate(text, pos);
  }
  double valueFromText(const QString& text) const override {
    QString t = text;
    int pos = 0;
    validate(t, pos);
    return QDoubleSpinBox::valueFromText(t);
  }
};
