/*
 * Asks the user for one whole number in a modal dialog. AskLogoNumber sets the prompt and the
 * starting value, runs the dialog and reads the number back after OK. Question::accept parses the
 * text and closes the dialog only when it is a valid int.
 */
#include "app/logo_question.h"

#include <QDialogButtonBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/texts.h"
#include "platform/message.h"

namespace pavrino::app {

static QString Q(unsigned id) { return QString::fromStdString(AppText(id)); }

Question::Question(QWidget* parent) : FramedDialog(parent) {
  setObjectName("question2151");
  prompt_ = new QLabel(this);
  prompt_->setObjectName("prompt");
  prompt_->setWordWrap(true);
  edit_ = new QLineEdit(this);
  edit_->setObjectName("value");
  edit_->setValidator(new QIntValidator(edit_));
  edit_->setText(QString::number(value_));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // An empty string-table text leaves the button with Qt's own label.
  if (const QString cancel = Q(90205); !cancel.isEmpty())
    buttons->button(QDialogButtonBox::Cancel)->setText(cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(14, 8, 14, 14);
  col->addWidget(prompt_);
  col->addWidget(edit_);
  col->addWidget(buttons);
}

void Question::SetPromptId(int id) {
  promptId_ = id;
  prompt_->setText(Q(static_cast<unsigned>(id)));
}

void Question::SetValue(int v) {
  value_ = v;
  edit_->setText(QString::number(v));
  edit_->selectAll();
}

// The validator lets unfinished text such as "-" or an empty box stand, so the text is parsed
// again here. On failure value_ is kept and the dialog stays open.
void Question::accept() {
  bool ok = false;
  const int v = edit_->text().trimmed().toInt(&ok);
  if (!ok) {
    AfxMessageBox(CString::FromUtf8(AppText(kStrEnterNumber)), MB_OK | MB_ICONEXCLAMATION);
    edit_->setFocus();
    return;
  }
  value_ = v;
  QDialog::accept();
}

// Returns 1 after OK and 0 otherwise; *value is then untouched. A null value skips both the preset
// and the result.
int AskLogoNumber(QWidget* parent, int promptId, int* value) {
  Question q(parent);
  q.SetPromptId(promptId);
  if (value) q.SetValue(*value);
  if (q.exec() != QDialog::Accepted) return 0;
  if (value) *value = q.Value();
  return 1;
}

}  // namespace pavrino::app
