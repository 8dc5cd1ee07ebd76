#include "cutting/widgets/setup_plotter_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "cutting/engine/cut_env.h"
#include "platform/qt_text.h"
#include "platform/strings.h"

namespace cutting {

namespace {

QString Text(unsigned id) { return StringIdText(id); }

enum : unsigned {
  kIdsCaption = 3090,
  kIdsPort = 3091,
  kIdsDevice = 3092,
  kIdsBadDevice = 3093,
  kIdcOk = 209001,
  kIdcCancel = 209002,
};

const char* const kPorts[] = {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8",
                              "LPT1", "LPT2", "LPT3", "USB"};

// A device is a path under /dev, without a way out of it.
bool IsDevicePath(const std::string& s) { return s.rfind("/dev/", 0) == 0 && s.find("..") == std::string::npos; }

}  // namespace

void LoadPortDevices() {
  CutEnvironment& env = CutEnv();
  for (const char* port : kPorts) {
    const std::string device = env.ProfileString("Ports", port, "");
    if (IsDevicePath(device)) env.portDevices[port] = device;
  }
}

CSetupPlotter::CSetupPlotter(const std::string& programFolder, QWidget* parent)
    : QDialog(parent), folder_(programFolder) {
  setObjectName("setupPlotter");
  setWindowTitle(Text(kIdsCaption));
  // No model yet: the model file gets its first one.
  if (GetNbPlotter(folder_) == 0) SetupPlotter(folder_);
  const int n = GetNbPlotter(folder_);
  for (int i = 0; i < n; ++i) {
    PInformation r;
    if (GetPlotterInfo(folder_, i, &r)) records_.push_back(r);
  }
  for (const PInformation& r : records_)
    devices_.push_back(CutEnv().ProfileString("Ports", r[25], ""));

  auto* layout = new QVBoxLayout(this);
  models = new QListWidget(this);
  models->setObjectName("models");
  for (const PInformation& r : records_) models->addItem(QString::fromStdString(r[1]));
  layout->addWidget(models);
  auto* form = new QFormLayout();
  port = new QComboBox(this);
  port->setObjectName("port");
  for (const char* p : kPorts) port->addItem(p);
  device = new QLineEdit(this);
  device->setObjectName("device");
  device->setPlaceholderText("/dev/ttyUSB0");
  form->addRow(Text(kIdsPort), port);
  form->addRow(Text(kIdsDevice), device);
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout();
  okButton = new QPushButton(Text(kIdcOk), this);
  auto* cancel = new QPushButton(Text(kIdcCancel), this);
  buttons->addWidget(okButton);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(models, &QListWidget::currentRowChanged, this, [this](int row) {
    KeepModel(current_);
    ShowModel(row);
  });
  connect(port, &QComboBox::currentTextChanged, this, [this](const QString& p) {
    // The device already given for that port.
    device->setText(QString::fromStdString(CutEnv().ProfileString("Ports", p.toStdString(), "")));
  });
  if (!records_.empty()) models->setCurrentRow(0);
}

void CSetupPlotter::ShowModel(int row) {
  current_ = row;
  if (row < 0 || row >= static_cast<int>(records_.size())) return;
  const std::string& p = records_[static_cast<size_t>(row)][25];
  if (port->findText(QString::fromStdString(p)) < 0) port->addItem(QString::fromStdString(p));
  port->setCurrentText(QString::fromStdString(p));
  device->setText(QString::fromStdString(devices_[static_cast<size_t>(row)]));
}

void CSetupPlotter::KeepModel(int row) {
  if (row < 0 || row >= static_cast<int>(records_.size())) return;
  records_[static_cast<size_t>(row)][25] = port->currentText().toStdString();
  devices_[static_cast<size_t>(row)] = device->text().trimmed().toStdString();
}

void CSetupPlotter::accept() {
  KeepModel(current_);
  // A device must be a device path: nothing else is written or opened.
  for (size_t i = 0; i < records_.size(); ++i) {
    if (!devices_[i].empty() && !IsDevicePath(devices_[i])) {
      // The message box takes the program's 8-bit text; the typed path is UTF-8.
      CutEnv().Message((LoadStringId(kIdsBadDevice) + " " + CString::FromUtf8(devices_[i])).str());
      models->setCurrentRow(static_cast<int>(i));
      return;
    }
  }
  const std::string path = PlotterFilePath(folder_);
  for (size_t i = 0; i < records_.size(); ++i) {
    WritePlotter(path, &records_[i]);
    if (!devices_[i].empty()) CutEnv().WriteProfileString("Ports", records_[i][25], devices_[i]);
  }
  LoadPortDevices();
  QDialog::accept();
}

}  // namespace cutting
