// Shared dialog pieces as widgets: the graded frame painter, the numeric edit
// field, the edit field that remembers its last key, the arrows beside a
// number field, and the one-number and one-text prompts.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QSpinBox>
#include <QString>

#include "app/shell/dialog_kit.h"

class QCheckBox;
class QPainter;

namespace pavrino::app {

class CDialog3d {
 public:
  virtual ~CDialog3d() = default;
  // Draws the graded grey frame inside a client rectangle (only its right
  // and bottom are used).
  static void PaintFrame(QPainter& painter, const QRect& client, int lines, int style);
};

// The width a push button needs to show a text whole in a widget's font
// (its '&' marks left out): the text and a margin on each side. Windows laid
// out at fixed places widen their buttons to it where the program's font is
// wider than the one they were drawn for.
int ButtonWidthForText(const QWidget* in, const QString& text);

// The up and down arrows beside a number field, which step it: a spin box
// as narrow as its arrows that shows no number of its own (one would be cut
// to a sliver between the arrows and the field that shows the value).
class SpinArrowsOnly : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;

 protected:
  QString textFromValue(int) const override { return QString(); }
};

// Base of the program's dialogs: paints the graded frame (8 lines, bottom edge).
class FramedDialog : public QDialog {
 public:
  explicit FramedDialog(QWidget* parent = nullptr, int lines = 8, int style = 3)
      : QDialog(parent), lines_(lines), style_(style) {}

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  int lines_, style_;
};

class CEditFloat : public QLineEdit {
 public:
  explicit CEditFloat(double value = 0.0, QWidget* parent = nullptr);
  void SetValue(double v);
  double GetValue() const { return logic_.Value(); }
  // Takes what is typed as leaving the field does: a dialog closed by
  // Return, the keyboard still in the field, reads the number typed. A text
  // that is no number (one pasted with two marks, "1,2,3" or "1.2,3", or
  // with letters; an emptied field) is refused: false, the value stays as
  // it was and the text as typed, for the window to say so.
  bool TakeTypedText();
  void SetPrecision(unsigned n) { logic_.SetPrecision(n); }
  void SetLimit(int n);
  CEditFloat& operator=(const CEditFloat& other);
  // Takes a text through the checks of the field (limit, no exponent).
  void SetTextChecked(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  EditFloatLogic logic_;
};

class CEditSaAuto : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
  int LastKey() const { return lastKey_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  int lastKey_ = 0;
};

// Asks for one number.
class SDlgGetReal : public FramedDialog {
 public:
  SDlgGetReal(const QString& caption, double value, QWidget* parent = nullptr);
  double GetValue() const { return value_; }
  QLineEdit* Edit() const { return edit_; }
  void accept() override;

 private:
  double value_;
  QLineEdit* edit_;
};

// Asks for a text (a colour name) and whether to add it to the default palette.
class CDlgGetString : public FramedDialog {
 public:
  CDlgGetString(const QString& text, QWidget* parent = nullptr);
  QString Text() const { return text_; }
  bool AddToPalette() const { return add_; }
  QLineEdit* Edit() const { return edit_; }
  QCheckBox* Check() const { return check_; }
  void accept() override;

 private:
  QString text_;
  bool add_ = false;
  QLineEdit* edit_;
  QCheckBox* check_;
};

// Formats a number the way the framework's data exchange shows a double,
// with the decimal mark of the program's language (LanguageDecimals).
QString FormatGeneral(double v);

}  // namespace pavrino::app
