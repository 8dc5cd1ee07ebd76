// The keyword association dialog of the logo window: the keywords already in
// the folder's logo database, to tick, and a field for new words. The logo
// window asks it which keywords a logo being added or inserted carries.
#pragma once

#include <filesystem>
#include <vector>

#include "app/shell/dialogs_kit_qt.h"
#include "platform/cstring.h"

class QLineEdit;
class QListWidget;

namespace pavrino::app {

class CDlgKeywordPick : public FramedDialog {
 public:
  // Lists the keywords of the database of `folder`; the words of `preset`
  // are ticked (and listed when the database lacks them).
  CDlgKeywordPick(QWidget* parent, const std::filesystem::path& folder, const std::vector<CString>& preset);

  QListWidget* List() const { return list_; }
  QLineEdit* NewWords() const { return newWords_; }
  // After OK: the ticked keywords in list order, then the new words typed
  // (separated by commas or semicolons), each once without regard to case.
  const std::vector<CString>& Chosen() const { return chosen_; }
  void accept() override;

 private:
  QListWidget* list_;
  QLineEdit* newWords_;
  std::vector<CString> chosen_;
};

// The words typed in the new-words field: split at commas and semicolons,
// trimmed, empty ones dropped.
std::vector<CString> SplitNewKeywords(const CString& text);

// Runs the dialog on the database of `folder`. On OK *keywords receives the
// chosen words and their number is returned; on Cancel, or with none
// chosen, *keywords is emptied and 0 returned.
int AskLogoKeywords(QWidget* parent, const std::filesystem::path& folder, std::vector<CString>* keywords);

}  // namespace pavrino::app
