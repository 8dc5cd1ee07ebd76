// "Sélection du Scalora": the rulers of the program folder's list, with
// their installation from ".DSC" files and their removal, or a custom ruler
// of a typed length and unit. The Scalora tool asks it which ruler the user
// clicked the ends of.
#pragma once

#include <filesystem>
#include <vector>

#include "app/shell/dialogs_kit_qt.h"
#include "raster/tools/scalora_rulers.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;

namespace pavrino::app {

class CDlgScalora : public FramedDialog {
 public:
  // The list file lives in `folder`; it is read now.
  explicit CDlgScalora(const std::filesystem::path& folder, QWidget* parent = nullptr);

  // The chosen ruler: the custom one when no line is chosen.
  double GetLength() const;  // inches
  int GetUnit() const;

  // "Installation" with the file already chosen; "Supprimer".
  void InstallRulerFile(const std::filesystem::path& file);
  void OnDelete();
  void accept() override;

  QListWidget* List() const { return list_; }
  QCheckBox* Custom() const { return custom_; }
  CEditFloat* CustomLength() const { return length_; }
  QComboBox* CustomUnit() const { return unit_; }
  QPushButton* InstallButton() const { return install_; }
  QPushButton* DeleteButton() const { return delete_; }
  QPushButton* OkButton() const { return ok_; }
  const std::vector<SScalora>& Rulers() const { return rulers_; }

 private:
  void OnInstall();
  void OnCustom();

  std::filesystem::path listFile_;
  std::vector<SScalora> rulers_;
  int selected_ = -1;  // -1: the custom ruler
  double customLength_ = 1.0;
  int customUnit_ = 0;
  QListWidget* list_;
  QCheckBox* custom_;
  CEditFloat* length_;
  QComboBox* unit_;
  QPushButton *install_, *delete_, *ok_;
};

// The Scalora tool's ruler chooser: this dialog over the program folder.
void InstallScaloraChooser();

}  // namespace pavrino::app
