// The one-line question that asks the logo window for a whole number (a logo
// position, a page, a count): the prompt is a string id, the number is read
// back after OK.
#pragma once

#include "app/shell/dialogs_kit_qt.h"

class QLabel;
class QLineEdit;

namespace pavrino::app {

class Question : public FramedDialog {
 public:
  explicit Question(QWidget* parent = nullptr);

  // The prompt shown above the field, taken from the string tables.
  void SetPromptId(int id);
  int PromptId() const { return promptId_; }
  // The number shown when the question opens, and the one typed after OK.
  void SetValue(int v);
  int Value() const { return value_; }
  QLineEdit* Edit() const { return edit_; }
  QLabel* Prompt() const { return prompt_; }
  void accept() override;

 private:
  int promptId_ = 0;
  int value_ = 0;
  QLabel* prompt_;
  QLineEdit* edit_;
};

// Asks with the prompt of the string id; *value gives the number shown first
// and receives the typed one. Returns 1 on OK (the typed text was a whole
// number), 0 when the question is cancelled (*value is left alone).
int AskLogoNumber(QWidget* parent, int promptId, int* value);

}  // namespace pavrino::app
