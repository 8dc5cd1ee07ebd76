/*
 * Lets the user edit the guide lines of a drawing window in two lists, one for each direction,
 * with a colour for each guide and one magnetic switch. The records hold positions in the display
 * unit, rounded to the display decimals, and row i of a list stands for record i. Adding,
 * removing, resetting or clicking a row hands the whole set to the frame at once. The installed
 * callback fills the records, runs the dialog and reads them back if it was accepted.
 */
#include "app/settings/guide_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <cmath>

#include "app/shell/app_settings.h"
#include "app/shell/child_frame.h"
#include "app/shell/profile_port.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "geometry/scalcul.h"
#include "view/view.h"
#include "view/view_widget.h"
#include "platform/qt_text.h"

namespace pavrino::app {

namespace {

namespace label {
constexpr unsigned kCaption = 92900, kAlongX = 92901, kAlongY = 92902, kAdd = 92903, kRemove = 92904,
                   kMove = 92905, kMagnetic = 92906, kColour = 92907, kReset = 92908, kAccept = 92909,
                   kCancel = 92910;
}  // namespace label

int Decimals() { return std::clamp(Prefs().precision, 0, 6); }

// Records are compared with ==, so a position has to pass through here before it is stored or
// looked up; otherwise equal-looking guides would differ.
double Rounded(double v) {
  SCalcul::RoundDecimals(&v, Decimals());
  return v;
}

// A position as the lists show it: the display decimals and a blank.
QString Text(double v) {
  CString s;
  SCalcul::FormatDecimals(s, v, Decimals());
  return LanguageDecimals(QString::fromStdString(s.ToUtf8()));
}

// The dialog works in the display unit, the frame in document units at 10000 to the inch; these
// two functions are the border between them.
double FromDisplay(double v) { return SCalcul::UnitToDevice(v, 10000.0, Prefs().displayUnit); }
double ToDisplay(double v) { return SCalcul::DeviceToUnit(v, 10000.0, Prefs().displayUnit); }

QPushButton* Button(QWidget* parent, unsigned text, const char* name) {
  auto* b = new QPushButton(QText(text), parent);
  b->setObjectName(name);
  // In a Qt dialog, Enter in a line edit presses an auto-default button, so typing a position and
  // pressing Enter would set one off.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

CDlgBaseLine::CDlgBaseLine(CChildFrame* frame, QWidget* parent) : FramedDialog(parent, 8, 3), frame_(frame) {
  setObjectName("CDlgBaseLine");
  setWindowTitle(QText(label::kCaption));
  auto* grid = new QGridLayout(this);
  // Builds one group for either direction. The click handlers copy x because they run long after
  // this lambda has returned.
  auto column = [&](bool x) {
    auto* group = new QGroupBox(QText(x ? label::kAlongX : label::kAlongY), this);
    group->setObjectName(x ? "group4541" : "group4545");
    auto* g = new QGridLayout(group);
    auto* value = new QLineEdit("0", group);
    value->setObjectName(x ? "edit4028" : "edit4029");
    auto* list = new QListWidget(group);
    list->setObjectName(x ? "list4543" : "list4551");
    g->addWidget(value, 0, 0, 1, 3);
    g->addWidget(list, 1, 0, 1, 3);
    auto* add = Button(group, label::kAdd, x ? "button4020" : "button4547");
    auto* remove = Button(group, label::kRemove, x ? "button4019" : "button4549");
    auto* move = Button(group, label::kMove, x ? "button4031" : "button4030");
    g->addWidget(add, 2, 0);
    g->addWidget(remove, 2, 1);
    g->addWidget(move, 2, 2);
    connect(add, &QPushButton::clicked, this, [this, x] { Add(x); });
    connect(remove, &QPushButton::clicked, this, [this, x] { Remove(x); });
    connect(move, &QPushButton::clicked, this, [this, x] { Move(x); });
    // itemClicked comes from the user's mouse only. Filling, clearing or reselecting rows in code
    // therefore does not run Selected and push guides.
    connect(list, &QListWidget::itemClicked, this, [this, x] { Selected(x); });
    (x ? xValue_ : yValue_) = value;
    (x ? xList_ : yList_) = list;
    grid->addWidget(group, 0, x ? 0 : 1);
  };
  column(true);
  column(false);
  magnetic_ = new QCheckBox(QText(label::kMagnetic), this);
  magnetic_->setObjectName("check3799");
  grid->addWidget(magnetic_, 1, 0);
  auto* colour = Button(this, label::kColour, "button4026");
  auto* reset = Button(this, label::kReset, "button3207");
  auto* ok = Button(this, label::kAccept, "ok");
  auto* cancel = Button(this, label::kCancel, "cancel");
  grid->addWidget(colour, 1, 1);
  grid->addWidget(reset, 2, 0);
  grid->addWidget(ok, 3, 0);
  grid->addWidget(cancel, 3, 1);
  connect(colour, &QPushButton::clicked, this, [this] { Colour(); });
  connect(reset, &QPushButton::clicked, this, [this] { Reset(); });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Takes a position in the display unit and leaves the list widget alone; Load must follow to show
// it.
void CDlgBaseLine::AddGuide(bool xList, double position, COLORREF colour) { Records(xList).push_back({colour, position}); }

// Returns false past the last record and leaves the outputs untouched, which is what ends the
// reading loops of the callback.
bool CDlgBaseLine::GetGuide(bool xList, int index, double& position, COLORREF& colour) const {
  const auto& r = xList ? x_ : y_;
  if (index < 0 || index >= static_cast<int>(r.size())) return false;
  position = r[index].position;
  colour = r[index].colour;
  return true;
}

void CDlgBaseLine::ClearGuides() {
  x_.clear();
  y_.clear();
}

// Call it after the records and m_magnetic are set. It rounds the stored positions themselves, not
// just their text, so that Add and Colour can match them.
void CDlgBaseLine::Load() {
  for (bool x : {true, false}) {
    QListWidget* list = List(x);
    list->clear();
    for (Record& r : Records(x)) {
      r.position = Rounded(r.position);
      list->addItem(Text(r.position));
    }
    if (list->count() > 0) list->setCurrentRow(0);
  }
  magnetic_->setChecked(m_magnetic);
}

void CDlgBaseLine::Add(bool xList) {
  const auto v = TypedNumber(ValueEdit(xList)->text());
  if (!v) return;
  const double value = Rounded(*v);
  for (const Record& r : Records(xList))
    if (r.position == value) return;
  // COLORREF holds blue in its high byte, so 0x800000 is dark blue; guides of the x list start
  // black.
  Records(xList).push_back({xList ? COLORREF(0) : COLORREF(0x800000), value});
  List(xList)->addItem(Text(value));
  Push();
}

void CDlgBaseLine::Remove(bool xList) {
  QListWidget* list = List(xList);
  const int i = list->currentRow();
  // A row can be current without being selected, and such a row is not removed.
  if (i < 0 || !list->currentItem() || !list->currentItem()->isSelected()) return;
  if (i < static_cast<int>(Records(xList).size())) Records(xList).erase(Records(xList).begin() + i);
  // takeItem gives up ownership of the item, so it must be deleted here. Record and row go
  // together to keep the indexes in step.
  delete list->takeItem(i);
  Push();
}

// Replaces the row in place, so its index still matches the record, and the guide keeps its
// colour.
void CDlgBaseLine::Move(bool xList) {
  QListWidget* list = List(xList);
  const int i = list->currentRow();
  const auto v = TypedNumber(ValueEdit(xList)->text());
  if (i < 0 || !v) return;
  const double value = Rounded(*v);
  delete list->takeItem(i);
  list->insertItem(std::min(i, list->count()), Text(value));
  list->setCurrentRow(std::min(i, list->count() - 1));
  if (i < static_cast<int>(Records(xList).size())) Records(xList)[i].position = value;
}

void CDlgBaseLine::Selected(bool xList) {
  QListWidgetItem* item = List(xList)->currentItem();
  if (!item) return;
  if (const auto v = TypedNumber(item->text())) ValueEdit(xList)->setText(FormatGeneral(*v));
  Push();
}

// One choice colours the selected guide of each list. The record is found by reading the row's
// text back as a number, which works because both were rounded to the same decimals.
void CDlgBaseLine::Colour() {
  const QColor chosen = QColorDialog::getColor(Qt::white, this);
  if (!chosen.isValid()) return;
  const COLORREF c = RGB(chosen.red(), chosen.green(), chosen.blue());
  for (bool x : {true, false}) {
    QListWidgetItem* item = List(x)->currentItem();
    if (!item || !item->isSelected()) continue;
    const auto v = TypedNumber(item->text());
    if (!v) continue;
    for (Record& r : Records(x))
      if (r.position == *v) {
        r.colour = c;
        break;
      }
  }
}

void CDlgBaseLine::Reset() {
  xList_->clear();
  yList_->clear();
  ClearGuides();
  Push();
}

// Rebuilds the full set from the records each time, so an empty dialog clears the frame's guides.
// Without a frame it does nothing.
void CDlgBaseLine::Push() {
  if (!frame_) return;
  GuideLines g;
  for (const Record& r : x_) g.Add(true, r.colour, FromDisplay(r.position));
  for (const Record& r : y_) g.Add(false, r.colour, FromDisplay(r.position));
  frame_->ReplaceGuides(g);
}

// Empties the widgets but keeps the records, since the callback reads them after exec returns. The
// magnetic setting reaches the profile only on this path.
void CDlgBaseLine::accept() {
  xList_->clear();
  yList_->clear();
  m_magnetic = magnetic_->isChecked();
  FramedDialog::accept();
  ProgramProfile().WriteInt("Preference", "LineMag", m_magnetic ? 1 : 0);
}

void CDlgBaseLine::reject() {
  xList_->clear();
  yList_->clear();
  ClearGuides();
  FramedDialog::reject();
}

void InstallGuideDialog() {
  CChildFrame::SetGuideDialog([](CChildFrame& frame, GuideLines& guides, bool& magnetic) {
    CDlgBaseLine dlg(&frame, frame.window());
    for (const BaseLine& b : guides.Vertical()) dlg.AddGuide(true, ToDisplay(b.position), b.colour);
    for (const BaseLine& b : guides.Horizontal()) dlg.AddGuide(false, ToDisplay(b.position), b.colour);
    dlg.m_magnetic = magnetic;
    dlg.Load();
    if (dlg.exec() != QDialog::Accepted) return false;
    // Accepting writes back rounded positions even for guides nobody touched: in centimetres with
    // 2 decimals, 1000 units show as 0.25 and return as about 984.
    guides.Clear();
    double position = 0;
    COLORREF colour = 0;
    for (int i = 0; dlg.GetGuide(true, i, position, colour); ++i) guides.Add(true, colour, FromDisplay(position));
    for (int i = 0; dlg.GetGuide(false, i, position, colour); ++i) guides.Add(false, colour, FromDisplay(position));
    magnetic = dlg.m_magnetic;
    return true;
  });
}

}  // namespace pavrino::app
