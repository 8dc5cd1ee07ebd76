// Pieces the small prompts share: the OK and Cancel row, the column that
// holds the prompt's widgets, and the refusal of a text that is no number.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <initializer_list>
#include <string>

#include "app/shell/texts.h"
#include "platform/message.h"
#include "app/shell/qtext.h"

namespace pavrino::app {

// An OK and Cancel row (Cancel in the program's wording) that accepts or
// rejects the dialog.
inline QDialogButtonBox* OkCancelRow(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  if (const QString cancel = QText(90205); !cancel.isEmpty())
    buttons->button(QDialogButtonBox::Cancel)->setText(cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

// Lays the widgets out one under the other inside the dialog's margins.
inline QVBoxLayout* PromptColumn(QDialog* dialog, std::initializer_list<QWidget*> widgets) {
  auto* col = new QVBoxLayout(dialog);
  col->setContentsMargins(14, 8, 14, 14);
  for (QWidget* w : widgets) col->addWidget(w);
  return col;
}

// Says the text and gives the edit field the focus back, its text selected
// for the user to type over.
inline void RefuseField(QLineEdit* edit, const std::string& text) {
  AfxMessageBox(CString::FromUtf8(text), MB_OK | MB_ICONEXCLAMATION);
  edit->setFocus();
  edit->selectAll();
}

// Tells the user to type a number and gives the edit field the focus back.
inline void RefuseNotANumber(QLineEdit* edit) {
  AfxMessageBox(CString::FromUtf8(AppText(kStrEnterNumber)), MB_OK | MB_ICONEXCLAMATION);
  edit->setFocus();
}

}  // namespace pavrino::app
