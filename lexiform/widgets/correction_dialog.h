// The modal correction dialog: walks the unknown words of a text, each shown
// in its context with the dictionary's suggestions.
#pragma once

#include <QDialog>

#include <map>
#include <set>
#include <string>

#include "lexiform/speller.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

namespace lexiform {

class CorrectionDialog : public QDialog {
  Q_OBJECT
 public:
  CorrectionDialog(Speller& speller, const CString& text, QWidget* parent = nullptr);
  // The text with the corrections made so far (Windows-1252).
  const CString& Text() const { return m_text; }
  // The unknown word shown, empty once the text is checked through.
  CString CurrentWord() const;

 private:
  void FindNext();
  void ShowCurrent();
  void Replace(bool all);
  void Skip(bool all);
  void Add();
  bool TakeReplacement(CString* out);

  Speller& m_speller;
  CString m_text;
  int m_scan = 0;                       // where the search goes on
  WordSpan m_word{-1, 0};               // the unknown word shown
  std::set<std::string> m_ignored;      // "Ignore all"
  std::map<std::string, CString> m_replaceAll;
  QTextEdit* m_context = nullptr;
  QLabel* m_state = nullptr;
  QLineEdit* m_replacement = nullptr;
  QListWidget* m_suggestions = nullptr;
  QPushButton *m_replaceButton = nullptr, *m_replaceAllButton = nullptr, *m_ignoreButton = nullptr,
              *m_ignoreAllButton = nullptr, *m_addButton = nullptr, *m_okButton = nullptr;
};

}  // namespace lexiform
