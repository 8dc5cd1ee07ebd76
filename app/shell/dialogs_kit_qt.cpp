/*
 * Paints the graded frame of the dialogs and takes typed numbers and texts in the shared fields
 * and prompts. The numeric field keeps its number in an EditFloatLogic, which works with a decimal
 * point, and converts to and from the mark of the program's language at its edges. Keys are
 * filtered as they are typed; the whole text is read when the focus leaves or the owner asks. The
 * prompts change their results only in accept, so a cancelled one still returns what it started
 * with.
 */
#include "app/shell/dialogs_kit_qt.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/shell/profile_port.h"
#include "app/shell/prompt_parts.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "platform/message.h"
#include "platform/qt_text.h"

namespace pavrino::app {

void CDialog3d::PaintFrame(QPainter& painter, const QRect& client, int lines, int style) {
  // A client rectangle's right and bottom are one past the last pixel.
  const int right = client.x() + client.width();
  const int bottom = client.y() + client.height();
  painter.save();
  for (const FrameLine& l : FrameLines(right, bottom, lines, style)) {
    painter.setPen(QPen(QColor(GetRValue(l.colour), GetGValue(l.colour), GetBValue(l.colour)), 1));
    // In a client 200 pixels wide, the first right-hand line lies at x = 200, just outside; the
    // outermost one seen is the second, at x = 199.
    painter.drawLine(l.x1, l.y1, l.x2, l.y2);
  }
  painter.restore();
}

int ButtonWidthForText(const QWidget* in, const QString& text) {
  return in->fontMetrics().horizontalAdvance(QString(text).remove('&')) + 14;
}

void FramedDialog::paintEvent(QPaintEvent* e) {
  QDialog::paintEvent(e);
  QPainter p(this);
  CDialog3d::PaintFrame(p, rect(), lines_, style_);
}

namespace {

// The field's text with the point for its logic, whichever mark it shows,
// read as every typed number is.
std::string WithPoint(const QString& shown) { return TypedNumberText(shown).toStdString(); }

// The logic's text as the field shows it: the decimal comma in French.
QString Shown(const std::string& withPoint) { return LanguageDecimals(QString::fromStdString(withPoint)); }

}  // namespace

CEditFloat::CEditFloat(double value, QWidget* parent) : QLineEdit(parent), logic_(value) {
  setMaxLength(logic_.Limit());
  // Three decimals by default: 2.5 shows as 2.500, or 2,500 in French. SetPrecision alone does not
  // redraw the text; the new format appears when the text is next set.
  setText(Shown(logic_.FormatValue(logic_.Value())));
}

void CEditFloat::SetValue(double v) {
  logic_.SetValue(v);
  setText(Shown(logic_.FormatValue(v)));
}

void CEditFloat::SetLimit(int n) {
  logic_.SetLimit(n);
  setMaxLength(n);
}

CEditFloat& CEditFloat::operator=(const CEditFloat& other) {
  // Only the number is copied. The limit and format of this field stay, and SetValue refreshes its
  // text.
  if (this != &other) SetValue(other.logic_.Value());
  return *this;
}

// When the logic turns the text down, the field goes back to showing the value it already had.
void CEditFloat::SetTextChecked(const QString& text) { setText(Shown(logic_.SetTextChecked(WithPoint(text)))); }

void CEditFloat::keyPressEvent(QKeyEvent* e) {
  const QString t = e->text();
  // A key held with Ctrl is a shortcut (Ctrl+V pastes, Ctrl+A selects all),
  // not a character typed.
  const bool shortcut = (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) != 0;
  // Backspace, Return and the arrows carry a control character or no text, so they reach QLineEdit
  // unfiltered.
  if (!shortcut && t.size() == 1 && t[0].unicode() >= 0x20 && t[0].unicode() < 0x7F) {
    // The typed character replaces the selection, so its start is where a minus would land.
    // Without a selection selectionStart() is -1, hence the cursor position.
    const int sel = hasSelectedText() ? selectionStart() : cursorPosition();
    // Either mark is the decimal mark (a French user types the comma, the
    // keypad gives the point); the field writes its language's.
    const bool mark = t == QStringLiteral(",") || t == QStringLiteral(".");
    if (!EditFloatLogic::AcceptsChar(mark ? '.' : static_cast<char>(t[0].unicode()), WithPoint(text()), sel))
      return;
    const QString shownMark = LanguageDecimals(QStringLiteral("."));
    if (mark && t != shownMark) {
      // QLineEdit inserts the text of the event, so the other mark needs an event of its own: a
      // keypad point in a French field goes in as a comma.
      QKeyEvent typed(e->type(), shownMark == QStringLiteral(",") ? Qt::Key_Comma : Qt::Key_Period, e->modifiers(),
                      shownMark, e->isAutoRepeat(), static_cast<ushort>(e->count()));
      QLineEdit::keyPressEvent(&typed);
      return;
    }
  }
  QLineEdit::keyPressEvent(e);
}

void CEditFloat::focusOutEvent(QFocusEvent* e) {
  // QLineEdit may emit editingFinished here, before the typed text is taken, so a slot connected
  // to it still finds the old number in GetValue.
  QLineEdit::focusOutEvent(e);
  TakeTypedText();
}

bool CEditFloat::TakeTypedText() {
  if (!TypedNumber(text())) return false;
  setText(Shown(logic_.OnKillFocus(WithPoint(text()))));
  return true;
}

void CEditSaAuto::keyPressEvent(QKeyEvent* e) {
  // Stored before the base class acts, so slots run by this key, such as those on textChanged,
  // already see it in LastKey.
  lastKey_ = e->key();
  QLineEdit::keyPressEvent(e);
}

// Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3. Very large or small
// numbers take an exponent, as 1e+15 does.
QString FormatGeneral(double v) { return LanguageDecimals(QString::number(v, 'g', 15)); }

SDlgGetReal::SDlgGetReal(const QString& caption, double value, QWidget* parent)
    : FramedDialog(parent), value_(value) {
  setWindowTitle(caption);
  auto* box = new QGroupBox(this);
  auto* row = new QHBoxLayout(box);
  row->addWidget(new QLabel(QText(90220), box));
  edit_ = new QLineEdit(FormatGeneral(value), box);
  edit_->setObjectName("value");
  row->addWidget(edit_);
  PromptColumn(this, {box, OkCancelRow(this)});
}

void SDlgGetReal::accept() {
  bool ok = false;
  const double v = TypedNumber(edit_->text(), &ok);
  if (!ok) {
    RefuseNotANumber(edit_);
    // Returning without QDialog::accept keeps the dialog open and value_ unchanged, so the number
    // can be corrected.
    return;
  }
  value_ = v;
  QDialog::accept();
}

CDlgGetString::CDlgGetString(const QString& text, QWidget* parent)
    : FramedDialog(parent), text_(text) {
  setWindowTitle(QText(90222));
  edit_ = new QLineEdit(text, this);
  check_ = new QCheckBox(QText(90223), this);
  // The box starts ticked when nothing is stored yet, and afterwards as it was last accepted.
  add_ = ProgramProfile().GetInt("Preference", "AddToColorPalette", 1) != 0;
  check_->setChecked(add_);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QText(90224), QDialogButtonBox::AcceptRole);
  buttons->addButton(QText(90205), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  PromptColumn(this, {edit_, check_, buttons});
}

void CDlgGetString::accept() {
  text_ = edit_->text();
  add_ = check_->isChecked();
  ProgramProfile().WriteInt("Preference", "AddToColorPalette", add_ ? 1 : 0);
  QDialog::accept();
}

}  // namespace pavrino::app
