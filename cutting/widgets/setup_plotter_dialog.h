// "Configuration du découpeur": the installed cutter models, each with the
// port it is connected to and, for a serial or parallel port, the device
// of this computer that stands for it. With no model installed, the model
// file is first seeded with one.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "cutting/engine/plotter_library.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace cutting {

// The devices remembered for the port names (profile "Ports"), put into the
// cut engine's port map; only paths under /dev are taken.
void LoadPortDevices();

class CSetupPlotter : public QDialog {
 public:
  explicit CSetupPlotter(const std::string& programFolder, QWidget* parent = nullptr);
  QListWidget* models = nullptr;
  QComboBox* port = nullptr;
  QLineEdit* device = nullptr;
  QPushButton* okButton = nullptr;

 protected:
  void accept() override;

 private:
  void ShowModel(int row);
  void KeepModel(int row);
  std::string folder_;
  std::vector<PInformation> records_;
  std::vector<std::string> devices_;
  int current_ = -1;
};

}  // namespace cutting
