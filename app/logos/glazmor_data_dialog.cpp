/*
 * Lets the user describe a vehicle pattern, or choose one that already exists, and leaves the
 * answer in public fields for the caller. The caller sets the m_ fields after construction; exec
 * fills the boxes from the database and then shows those fields. Both OK and the insert button
 * copy the boxes back through UpdateData and close the dialog as accepted, and m_insertExisting
 * tells the caller which of them was used. Cancel copies nothing back.
 */
#include "app/logos/glazmor_data_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/logos/glazmor_list_dialog.h"
#include "app/logos/logo_edit_helpers.h"
#include "logos/db/glazmor_database.h"
#include "platform/message.h"
#include "platform/qt_text.h"
#include "platform/strings.h"

namespace pavrino::app {

namespace {

// Each id is both the key for Control and the object name of its widget; OK and Cancel use 1 and
// 2.
constexpr int kYear = 4706, kMake = 4717, kModel = 4705, kCollection = 4709, kRemark = 4718,
              kInsertExisting = 4098, kPatternList = 4753;
constexpr UINT kStrNothingSelected = 2442;
constexpr UINT kStrCaption = 94612, kStrYear = 94601, kStrMake = 94602, kStrModel = 94603,
               kStrCollection = 94613, kStrRemark = 94614, kStrInsertExisting = 94615,
               kStrPatternList = 94616, kStrChooseVehicle = 93309;

QString Text(UINT id) { return StringIdText(id); }
using logo_edit::COf;
using logo_edit::QOf;
// A box's text without the spaces around it.
CString Trimmed(const QString& s) { return COf(s.trimmed()); }

}  // namespace

int GlazmorData::TypeCode(const CString& collection) { return logos::GlazmorTypeCode(collection); }

GlazmorData::GlazmorData(QWidget* parent, const std::filesystem::path& patternFolder)
    : FramedDialog(parent), folder_(patternFolder) {
  setWindowTitle(Text(kStrCaption));
  auto reg = [this](int id, QWidget* w) {
    w->setObjectName(QString::number(id));
    controls_[id] = w;
  };
  year_ = new QComboBox(this);
  make_ = new QComboBox(this);
  model_ = new QComboBox(this);
  collection_ = new QComboBox(this);
  for (QComboBox* c : {year_, make_, model_, collection_}) {
    c->setEditable(true);
    // Without this, pressing Enter in a box would add the typed text to its list.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumContentsLength(16);
  }
  remark_ = new QLineEdit(this);
  reg(kYear, year_);
  reg(kMake, make_);
  reg(kModel, model_);
  reg(kCollection, collection_);
  reg(kRemark, remark_);
  auto* existing = new QPushButton(Text(kStrInsertExisting), this);
  auto* list = new QPushButton(Text(kStrPatternList), this);
  // Push buttons in a dialog are auto-default, so Enter could otherwise press one of these instead
  // of OK.
  existing->setAutoDefault(false);
  list->setAutoDefault(false);
  reg(kInsertExisting, existing);
  reg(kPatternList, list);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  box->button(QDialogButtonBox::Ok)->setObjectName("1");
  box->button(QDialogButtonBox::Cancel)->setObjectName("2");
  controls_[1] = box->button(QDialogButtonBox::Ok);
  controls_[2] = box->button(QDialogButtonBox::Cancel);

  auto* grid = new QGridLayout;
  const std::pair<UINT, QWidget*> rows[] = {{kStrYear, year_}, {kStrMake, make_}, {kStrModel, model_},
                                            {kStrCollection, collection_}, {kStrRemark, remark_}};
  int r = 0;
  for (const auto& [label, w] : rows) {
    grid->addWidget(new QLabel(Text(label), this), r, 0);
    grid->addWidget(w, r++, 1);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  auto* more = new QHBoxLayout;
  more->addWidget(existing);
  more->addWidget(list);
  layout->addLayout(more);
  layout->addWidget(box);
  // Goes to this class's accept, which checks the selection first.
  connect(box, &QDialogButtonBox::accepted, this, &GlazmorData::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(existing, &QPushButton::clicked, this, [this] { OnInsertExisting(); });
  connect(list, &QPushButton::clicked, this, [this] { OnPatternList(); });
}

QWidget* GlazmorData::Control(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

int GlazmorData::exec() {
  // The boxes offer what the database knows; any new value can be typed.
  logos::GlazmorDataBase db(folder_);
  std::vector<CString> years, makes, models;
  db.GetYears(&years);
  db.GetMakes(&makes);
  db.GetAllModels(&models);
  db.Close();
  for (auto [box, values] : {std::pair{year_, &years}, std::pair{make_, &makes}, std::pair{model_, &models}}) {
    box->clear();
    for (const CString& v : *values)
      if (!v.IsEmpty()) box->addItem(QOf(v));
    // The first item added to an empty combo box becomes current, so the box is reset; otherwise
    // it would show a vehicle nobody chose.
    box->setCurrentIndex(-1);
    box->setEditText(QString());
  }
  collection_->clear();
  collection_->addItems({"Glazmor", "User"});
  // Must follow the filling, since clearing a box also wipes its edit text. This shows the values
  // the caller set beforehand, such as the collection.
  UpdateData(false);
  return FramedDialog::exec();
}

// With save true the boxes go into the fields, with false the fields go into the boxes. Reading
// trims, so " 2004 " becomes "2004" and a box of spaces counts as empty.
void GlazmorData::UpdateData(bool save) {
  if (save) {
    m_year = Trimmed(year_->currentText());
    m_make = Trimmed(make_->currentText());
    m_model = Trimmed(model_->currentText());
    m_collection = Trimmed(collection_->currentText());
    m_remark = Trimmed(remark_->text());
    return;
  }
  year_->setEditText(QOf(m_year));
  make_->setEditText(QOf(m_make));
  model_->setEditText(QOf(m_model));
  collection_->setEditText(QOf(m_collection));
  remark_->setText(QOf(m_remark));
}

// OK means storing the selection as a new pattern, so it needs one. Missing vehicle fields are not
// checked here; the caller reports them.
void GlazmorData::accept() {
  if (m_nothingSelected) {
    AfxMessageBox(kStrNothingSelected);
    return;  // the dialog stays open
  }
  UpdateData(true);
  m_insertExisting = false;
  FramedDialog::accept();
}

// The vehicle must be complete because the caller looks the pattern up by year, make and model.
void GlazmorData::OnInsertExisting() {
  UpdateData(true);
  if (m_year.IsEmpty() || m_make.IsEmpty() || m_model.IsEmpty()) {
    AfxMessageBox(kStrChooseVehicle);
    return;
  }
  m_insertExisting = true;
  // Calls the base class directly: this class's accept would refuse without a selection and reset
  // m_insertExisting.
  FramedDialog::accept();
}

// The list's result is not used, so the boxes stay as they were.
void GlazmorData::OnPatternList() {
  CDlgListLogo list(this, folder_);
  list.exec();
}

}  // namespace pavrino::app
