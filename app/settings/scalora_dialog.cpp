/*
 * Shows the Scalora rulers in a list and gives back a length and a unit, either from the chosen
 * ruler or from typed values. The constructor loads the list file into a vector and fills the list
 * widget in the same order, so a row number serves as index in both. Installing and removing
 * change the vector, the widget and the list file together. What the user picked is settled in
 * accept(), and the getters answer from that, so callers read them after the dialog has been
 * accepted.
 */
#include "app/settings/scalora_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/shell/app_settings.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "platform/message.h"
#include "platform/cstring.h"
#include "raster/tools/tool_scalora.h"

namespace pavrino::app {

namespace {

// kStrInch starts a run of four consecutive unit texts, 98502 to 98505, which the constructor
// walks through.
constexpr unsigned kStrCaption = 2214, kStrListGroup = 98501, kStrInstall = 204983, kStrDelete = 204076,
                   kStrCustom = 203932, kStrInch = 98502, kStrFilter = 98506, kStrApply = 98507,
                   kStrCancel = 98508;

QString NameOf(const SScalora& r) { return QString::fromStdString(r.name.ToUtf8()); }

}  // namespace

CDlgScalora::CDlgScalora(const std::filesystem::path& folder, QWidget* parent)
    : FramedDialog(parent, 8, 3), listFile_(folder / kScaloraListFile) {
  setWindowTitle(QText(kStrCaption));
  auto* group = new QGroupBox(QText(kStrListGroup), this);
  list_ = new QListWidget(group);
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addWidget(list_);
  install_ = new QPushButton(QText(kStrInstall), this);
  delete_ = new QPushButton(QText(kStrDelete), this);
  custom_ = new QCheckBox(QText(kStrCustom), this);
  length_ = new CEditFloat(1.0, this);
  unit_ = new QComboBox(this);
  // The position in the box is the unit code that accept() passes to LengthInInches, so the order
  // of these texts matters.
  for (unsigned id = kStrInch; id < kStrInch + 4; ++id) unit_->addItem(QText(id));
  ok_ = new QPushButton(QText(kStrApply), this);
  ok_->setDefault(true);
  auto* cancel = new QPushButton(QText(kStrCancel), this);

  auto* side = new QVBoxLayout;
  side->addWidget(install_);
  side->addWidget(delete_);
  side->addStretch();
  side->addWidget(ok_);
  side->addWidget(cancel);
  auto* customRow = new QHBoxLayout;
  customRow->addWidget(custom_);
  customRow->addWidget(length_);
  customRow->addWidget(unit_);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(14, 12, 14, 14);
  grid->addWidget(group, 0, 0);
  grid->addLayout(side, 0, 1);
  grid->addLayout(customRow, 1, 0, 1, 2);

  connect(install_, &QPushButton::clicked, this, [this] { OnInstall(); });
  connect(delete_, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(custom_, &QCheckBox::toggled, this, [this] { OnCustom(); });
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  // The list; without one, the two default rulers (written with the next
  // installation or removal).
  rulers_ = LoadRulerList(listFile_);
  if (rulers_.empty()) rulers_ = DefaultRulers();
  for (const SScalora& r : rulers_) list_->addItem(NameOf(r));
  selected_ = rulers_.empty() ? -1 : 0;
  if (selected_ == 0) list_->setCurrentRow(0);
  // The box starts unticked and toggled is not emitted for that state, so OnCustom has not run yet
  // and the fields are disabled by hand.
  length_->setEnabled(false);
  unit_->setEnabled(false);
  unit_->setCurrentIndex(0);
}

double CDlgScalora::GetLength() const {
  return selected_ == -1 ? customLength_ : rulers_[static_cast<std::size_t>(selected_)].length;
}

int CDlgScalora::GetUnit() const {
  return selected_ == -1 ? customUnit_ : rulers_[static_cast<std::size_t>(selected_)].unit;
}

void CDlgScalora::OnCustom() {
  const bool on = custom_->isChecked();
  length_->setEnabled(on);
  unit_->setEnabled(on);
}

void CDlgScalora::OnInstall() {
  const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), QText(kStrFilter) + " (*.DSC *.dsc)");
  if (file.isEmpty()) return;
  InstallRulerFile(std::filesystem::path(file.toStdString()));
}

void CDlgScalora::InstallRulerFile(const std::filesystem::path& file) {
  SScalora r;
  // The tag is looked at after a successful read, which fills r. An unreadable file, a nonzero tag
  // or a ruler already listed ends here without a message.
  if (!ReadRulerFile(file, &r) || r.tag != 0 || !IsNewRuler(rulers_, r)) return;
  // Called before push_back, so the vector passed here does not yet hold r, which goes separately.
  AppendToRulerList(listFile_, rulers_, r);
  rulers_.push_back(r);
  list_->addItem(NameOf(r));
}

void CDlgScalora::OnDelete() {
  const int row = list_->currentRow();
  if (list_->count() == 0 || row < 0) return;
  // takeItem hands the item over to the caller, hence the delete.
  delete list_->takeItem(row);
  rulers_.erase(rulers_.begin() + row);
  // Qt may move the current row to a neighbour after a removal; clearing it keeps a second click
  // from removing that ruler too.
  list_->setCurrentRow(-1);
  list_->clearSelection();
  SaveRulerList(listFile_, rulers_);
}

void CDlgScalora::accept() {
  // Return pressed in the field leaves it not. A length that is no number
  // keeps the window open, the field as typed.
  if (!length_->TakeTypedText() && custom_->isChecked()) {
    AfxMessageBox(CString::FromUtf8(AppText(kStrEnterNumber)), MB_OK | MB_ICONEXCLAMATION);
    length_->setFocus();
    return;
  }
  customLength_ = length_->GetValue();
  if (custom_->isChecked()) {
    customUnit_ = unit_->currentIndex();
    // The unit is set first because the conversion needs it; the length is kept in inches from
    // here on.
    customLength_ = LengthInInches(customLength_, customUnit_);
    selected_ = -1;
  } else {
    const QList<QListWidgetItem*> chosen = list_->selectedItems();
    // The row is read at OK, since removals may have shifted the rows.
    selected_ = chosen.isEmpty() ? -1 : list_->row(chosen.front());
  }
  QDialog::accept();
}

void InstallScaloraChooser() {
  GetScaloraHooks().chooseRuler = [](SView*, double* inches, int* unit) {
    // Built anew at each call, so the list is read from disk again. On Cancel the caller's length
    // and unit stay untouched.
    CDlgScalora dlg(Folders().program, QApplication::activeWindow());
    if (dlg.exec() != QDialog::Accepted) return false;
    *inches = dlg.GetLength();
    *unit = dlg.GetUnit();
    return true;
  };
}

}  // namespace pavrino::app
