// "Configuration du découpeur": the installed cutter models, each with the
// port it is connected to: a device of this computer, a print queue, the
// cutter's own USB road or a file; an older port name (COM1, LPT1) may be
// given the device that stands for it. With no model installed, the model
// file is first seeded with the installed ones.
#pragma once

#include <QDialog>
#include <string>
#include <utility>
#include <vector>

#include "cutting/engine/plotter_library.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace cutting {

// The devices remembered for the older port names (profile "Ports"), put
// into the cut engine's port map; only device paths are taken.
void LoadPortDevices();

// The ports the set-up offers, each as its label and the port name the
// model record keeps: the serial, USB-serial and printer devices present,
// the print queues, the cutters' own "USB" road and "FILE:".
std::vector<std::pair<std::string, std::string>> OfferedPorts();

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
  // The port name of the choice or of the typed text.
  std::string PortValue() const;
  void ShowModel(int row);
  void KeepModel(int row);
  std::string folder_;
  std::vector<PInformation> records_;
  std::vector<std::string> devices_;
  int current_ = -1;
};

}  // namespace cutting
