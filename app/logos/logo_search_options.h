// Two small dialogs of the logo library's keyword upkeep:
// - CDlgOptions: the check list of the logo groups (sub-folders of the logo
//   picture folder, plus the picture folder itself as "Pic") in which the
//   keyword search looks;
// - CTraduction: four keyword corrections (a word and its replacement) and one
//   keyword to add to every logo.
#pragma once

#include <filesystem>
#include <vector>

#include <QString>

#include "app/shell/dialogs_kit_qt.h"
#include "platform/cstring.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace pavrino::app {

class CDlgOptions : public FramedDialog {
 public:
  static constexpr int kList = 4560;
  static constexpr int kSelectAll = 4562;
  static constexpr int kSelectNone = 4564;

  explicit CDlgOptions(QWidget* parent = nullptr);

  // Set by the caller before exec(): the folder whose sub-folders are the
  // groups, and the chosen groups (full paths; empty means every group).
  std::filesystem::path m_pictureFolder;
  std::vector<std::filesystem::path> m_chosenGroups;
  // One full folder path per line of the list, in list order.
  std::vector<std::filesystem::path> m_groupPaths;

  QListWidget* CheckList() const { return m_list; }
  QPushButton* Button(int id) const;
  // Fills the list (run by showEvent the first time; tests may call it).
  void OnInitDialog();
  void OnSelectAll();
  void OnSelectNone();
  void accept() override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QListWidget* m_list;
  QPushButton* m_all;
  QPushButton* m_none;
  bool m_initialised = false;
};

class CTraduction : public FramedDialog {
 public:
  explicit CTraduction(QWidget* parent = nullptr);

  // The nine texts, in the dialog's order; all empty at first. The caller
  // sets them before exec() and reads them after OK.
  CString m_word2, m_word1, m_word3, m_word4;
  CString m_replacement1, m_replacement2, m_replacement3, m_replacement4;
  CString m_keywordToAdd;

  // The edit of a control id (4398, 4488, 4316, 4318, 4489, 4491, 4493, 4495, 4595).
  QLineEdit* Edit(int id) const;
  // The four corrections as (word, replacement) pairs in the order 1 to 4.
  std::vector<std::pair<CString, CString>> Corrections() const;
  void accept() override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  struct Field {
    int id;
    CString* text;
    QLineEdit* edit;
  };
  std::vector<Field> m_fields;
};

// Text of the string table as a QString (UTF-8 of the table's bytes).
QString LogoSearchText(unsigned id);

}  // namespace pavrino::app
