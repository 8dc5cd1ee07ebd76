#include "cutting/widgets/setup_plotter_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "cutting/engine/cut_env.h"
#include "cutting/engine/cutport.h"
#include "cutting/engine/output_device.h"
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

constexpr unsigned kIdsFilePort = 98912, kIdsQueuePort = 98913;

// The port names of older settings; each may be given a device of its own.
const char* const kOldPorts[] = {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8",
                                 "LPT1", "LPT2", "LPT3", "USB"};

}  // namespace

void LoadPortDevices() {
  CutEnvironment& env = CutEnv();
  for (const char* port : kOldPorts) {
    const std::string device = env.ProfileString("Ports", port, "");
    if (IsDevicePath(device)) env.portDevices[port] = device;
  }
}

std::vector<std::pair<std::string, std::string>> OfferedPorts() {
  std::vector<std::pair<std::string, std::string>> ports;
  for (const std::string& d : SerialDevices()) ports.emplace_back(d, d);
  for (const std::string& d : PrinterPortDevices()) ports.emplace_back(d, d);
  for (const std::string& q : PrintQueueNames()) {
    QString label = Text(kIdsQueuePort);
    label.replace("%1", QString::fromStdString(q));
    ports.emplace_back(label.toStdString(), kQueuePortPrefix + q);
  }
  ports.emplace_back("USB", "USB");
  ports.emplace_back(Text(kIdsFilePort).toStdString(), kFilePort);
  return ports;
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
  // A Brontel cutter plugged in is offered until a model of its family is
  // installed (OK installs it).
  if (std::none_of(records_.begin(), records_.end(), [](const PInformation& r) { return r[16] == "BRONTEL"; }) &&
      BrontelLibrary().DevicePresent())
    records_.push_back(BrontelModelRecord());
  for (const PInformation& r : records_)
    devices_.push_back(CutEnv().ProfileString("Ports", r[25], ""));

  auto* layout = new QVBoxLayout(this);
  models = new QListWidget(this);
  models->setObjectName("models");
  for (const PInformation& r : records_) models->addItem(QString::fromStdString(r[1]));
  layout->addWidget(models);
  auto* form = new QFormLayout();
  // The ports of this computer, its print queues, the cutters' own USB
  // road and a file; any device path (a pseudo-terminal, an adapter not
  // plugged in yet) or older name may be typed.
  port = new QComboBox(this);
  port->setObjectName("port");
  port->setEditable(true);
  port->setInsertPolicy(QComboBox::NoInsert);
  for (const auto& [label, value] : OfferedPorts())
    port->addItem(QString::fromStdString(label), QString::fromStdString(value));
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
  connect(port, &QComboBox::currentTextChanged, this, [this](const QString&) {
    // The device already given for an older port name, and the one it
    // goes to without it; a device, a queue or a file needs none.
    const std::string p = PortValue();
    const bool old = std::find(std::begin(kOldPorts), std::end(kOldPorts), p) != std::end(kOldPorts);
    device->setEnabled(old);
    device->setText(QString::fromStdString(old ? CutEnv().ProfileString("Ports", p, "") : std::string()));
    device->setPlaceholderText(QString::fromStdString(old ? ResolvePortDevice(p) : std::string()));
  });
  if (!records_.empty()) models->setCurrentRow(0);
}

void CSetupPlotter::ShowModel(int row) {
  current_ = row;
  if (row < 0 || row >= static_cast<int>(records_.size())) return;
  const QString p = QString::fromStdString(records_[static_cast<size_t>(row)][25]);
  int at = port->findData(p);
  if (at < 0) at = port->findText(p);
  if (at < 0 && !p.isEmpty()) {
    port->addItem(p, p);
    at = port->count() - 1;
  }
  if (at >= 0) {
    port->setCurrentIndex(at);
  } else {
    port->setCurrentIndex(-1);
    port->setEditText(QString());
  }
  device->setText(QString::fromStdString(devices_[static_cast<size_t>(row)]));
}

std::string CSetupPlotter::PortValue() const {
  const QString text = port->currentText().trimmed();
  const int at = port->currentIndex();
  if (at >= 0 && port->itemText(at) == text) return port->itemData(at).toString().toStdString();
  return text.toStdString();
}

void CSetupPlotter::KeepModel(int row) {
  if (row < 0 || row >= static_cast<int>(records_.size())) return;
  records_[static_cast<size_t>(row)][25] = PortValue();
  devices_[static_cast<size_t>(row)] = device->isEnabled() ? device->text().trimmed().toStdString() : std::string();
}

void CSetupPlotter::accept() {
  KeepModel(current_);
  // A device must be a device path: nothing else is written or opened. A
  // typed port that is a path must be one too.
  for (size_t i = 0; i < records_.size(); ++i) {
    const std::string& typed = records_[i][25];
    const std::string& bad = !devices_[i].empty() && !IsDevicePath(devices_[i]) ? devices_[i]
                             : !typed.empty() && typed[0] == '/' && !IsDevicePath(typed) ? typed
                                                                                         : std::string();
    if (!bad.empty()) {
      // The message box takes the program's 8-bit text; the typed path is UTF-8.
      CutEnv().Message((LoadStringId(kIdsBadDevice) + " " + CString::FromUtf8(bad)).str());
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
