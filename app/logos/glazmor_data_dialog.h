// The Glazmor pattern dialog: year, make, model and collection of the
// pattern to add, a remark, the choice of inserting the existing pattern of
// that vehicle instead (button 4098), and the pattern list (button 4753).
#pragma once

#include <filesystem>
#include <map>

#include "app/shell/dialogs_kit_qt.h"
#include "platform/cstring.h"

class QComboBox;
class QLineEdit;

namespace pavrino::app {

class GlazmorData : public FramedDialog {
 public:
  // patternFolder: the Glazmor folder whose database fills the boxes.
  GlazmorData(QWidget* parent, const std::filesystem::path& patternFolder);

  // Inputs, set before the dialog runs.
  CString m_collection = "Glazmor";
  bool m_nothingSelected = false;
  // Outputs, after OK.
  CString m_year, m_make, m_model, m_remark;
  bool m_insertExisting = false;

  static int TypeCode(const CString& collection);

  QWidget* Control(int id) const;
  void UpdateData(bool save);
  int exec() override;
  void accept() override;
  void OnInsertExisting();
  void OnPatternList();

 private:
  std::filesystem::path folder_;
  QComboBox* year_;
  QComboBox* make_;
  QComboBox* model_;
  QComboBox* collection_;
  QLineEdit* remark_;
  std::map<int, QWidget*> controls_;
};

}  // namespace pavrino::app
