/*
 * Asks for one whole number in a small dialog; the field's text becomes the value only when OK
 * finds a number in it.
 */
#include "app/logos/logo_question.h"

#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

#include "app/shell/prompt_parts.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"

namespace pavrino::app {

Question::Question(QWidget* parent) : FramedDialog(parent) {
  setObjectName("question2151");
  prompt_ = new QLabel(this);
  prompt_->setObjectName("prompt");
  prompt_->setWordWrap(true);
  edit_ = new QLineEdit(this);
  edit_->setObjectName("value");
  edit_->setValidator(new QIntValidator(edit_));
  edit_->setText(QString::number(value_));
  PromptColumn(this, {prompt_, edit_, OkCancelRow(this)});
}

void Question::SetPromptId(int id) {
  promptId_ = id;
  prompt_->setText(QText(static_cast<unsigned>(id)));
}

void Question::SetValue(int v) {
  value_ = v;
  edit_->setText(QString::number(v));
  edit_->selectAll();
}

// The validator lets unfinished input such as an empty field or a lone "-" stand, so the text is
// converted again here. On failure the dialog stays open and the old value is kept.
void Question::accept() {
  bool ok = false;
  const int v = edit_->text().trimmed().toInt(&ok);
  if (!ok) {
    RefuseNotANumber(edit_);
    return;
  }
  value_ = v;
  QDialog::accept();
}

// With a null value the question opens on 0 and the typed number is dropped.
int AskLogoNumber(QWidget* parent, int promptId, int* value) {
  Question q(parent);
  q.SetPromptId(promptId);
  if (value) q.SetValue(*value);
  if (q.exec() != QDialog::Accepted) return 0;
  if (value) *value = q.Value();
  return 1;
}

}  // namespace pavrino::app
