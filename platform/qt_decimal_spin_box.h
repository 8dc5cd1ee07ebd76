// A number field of decimals (for the widget folders) that takes a comma
// and a point alike as the decimal separator, whatever the locale of the
// desktop: "2,5" typed on an English desktop is two and a half, not
// twenty-five with a thousands separator, and "2.5" on a French desktop is
// not twenty-five either.
#pragma once

#include <QDoubleSpinBox>
#include <QLocale>

class DecimalSpinBox : public QDoubleSpinBox {
 public:
  explicit DecimalSpinBox(QWidget* parent = nullptr) : QDoubleSpinBox(parent) {}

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
