/*
 * Builds four modal dialogs in code and turns their typed text, ticks and choices into plain
 * values that a caller reads afterwards. The two circle dialogs check their edits in accept() and
 * store nothing until those checks have passed. The pie chart works the other way round: its
 * buttons change a PieChartModel at once, Refresh() rebuilds the list from that model, and
 * ShowSelection() fills the edits from the selected row. List rows and model entries share one
 * index, so a change to the entries has to be followed by Refresh(). The puzzle keeps its piece
 * count in step with its combo box.
 */
#include "app/shell/prompt_parts.h"
#include "app/draw/shape_dialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

#include "app/path/bez_config_dialog.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "elements/display_settings.h"
#include "geometry/scalcul.h"
#include "platform/message.h"
#include "platform/qt_text.h"

namespace pavrino::app {

namespace {

// "L'épaisseur ne peut pas être 0." of the concentric circles.
constexpr unsigned int kStrNoThickness = 91407;
// The most rings the concentric circles make at once.
constexpr int kMostConcentricCircles = 1000;

// Takes a whole number from an edit; complains and selects the edit when
// its text is none.
std::optional<int> TakeInteger(QLineEdit* edit) {
  const auto v = TypedInteger(edit->text());
  if (!v) RefuseField(edit, AppText(kStrEnterInteger));
  // An empty result means the complaint has already been made, so callers just return and leave
  // the dialog open.
  return v;
}

// Takes a number typed with the decimal comma or point from an edit;
// complains and selects the edit when its text is none.
std::optional<double> TakeDouble(QLineEdit* edit) {
  const auto v = TypedNumber(edit->text());
  if (!v) RefuseField(edit, AppText(kStrEnterNumber));
  return v;
}

QPushButton* Button(unsigned int text, QWidget* parent, bool isDefault = false) {
  auto* b = new QPushButton(QText(text), parent);
  b->setDefault(isDefault);
  // Qt makes push buttons in a dialog auto-default, and Enter in an edit could then press one such
  // as the pie chart's add button. Switching it off for all but the default button keeps Enter on
  // OK.
  b->setAutoDefault(isDefault);
  return b;
}

}  // namespace

// ---------------------------------------------------------------------------
// Concentric circles

SCirConcDlg::SCirConcDlg(QWidget* parent) : FramedDialog(parent) {
  setWindowTitle(QText(kStrConcCaption));
  setModal(true);
  auto* grid = new QGridLayout;
  thickness_ = new QLineEdit(this);
  thickness_->setObjectName("thickness");
  count_ = new QLineEdit(this);
  count_->setObjectName("count");
  grid->addWidget(new QLabel(QText(91401), this), 0, 0);
  grid->addWidget(thickness_, 0, 1);
  grid->addWidget(new QLabel(QText(91402), this), 1, 0);
  grid->addWidget(count_, 1, 1);
  outside_ = new QCheckBox(QText(91403), this);
  inside_ = new QCheckBox(QText(91404), this);
  grid->addWidget(outside_, 2, 0);
  grid->addWidget(inside_, 2, 1);
  ok_ = Button(91405, this, true);
  auto* cancel = Button(91406, this);
  connect(ok_, &QPushButton::clicked, this, &SCirConcDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &SCirConcDlg::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(14, 10, 14, 14);
  col->addLayout(grid);
  col->addLayout(buttons);
  // Fills the edits from the default values. Their thickness and count are both 0, which accept()
  // refuses, so OK works only after SetValues() or typing has supplied others.
  Show();
}

void SCirConcDlg::SetValues(double thickness, int count, bool outside, bool inside) {
  // The braces fill ConcentricValues by position, so this order has to follow the order of its
  // members; accept() relies on the same. Nothing is checked here, as the limits apply only on OK.
  values_ = {thickness, count, outside, inside};
  Show();
}

void SCirConcDlg::GetValues(double& thickness, int& count, bool& outside, bool& inside) const {
  // Gives the last stored values, not the text now in the edits: after a refused OK or a Cancel
  // these are still the ones from SetValues() or from an earlier OK.
  thickness = values_.thickness;
  count = values_.count;
  outside = values_.outside;
  inside = values_.inside;
}

void SCirConcDlg::Show() {
  thickness_->setText(FormatGeneral(values_.thickness));
  count_->setText(QString::number(values_.count));
  outside_->setChecked(values_.outside);
  inside_->setChecked(values_.inside);
}

void SCirConcDlg::accept() {
  // The fields are checked from top to bottom and the first bad one ends the attempt, so the user
  // gets one complaint at a time.
  const auto thickness = TakeDouble(thickness_);
  if (!thickness) return;
  // Rings at no distance would lie on the circle itself, each cut again.
  if (*thickness == 0) return RefuseField(thickness_, AppText(kStrNoThickness));
  const auto count = TakeInteger(count_);
  if (!count) return;
  // Both limits are allowed: 1 and 1000 pass, 0 and 1001 are refused.
  if (*count < 1 || *count > kMostConcentricCircles)
    return RefuseField(count_, EnterNumberBetween("1", std::to_string(kMostConcentricCircles)));
  // Stored in one go after the last check, so a refused entry cannot leave a new thickness beside
  // an old count.
  values_ = {*thickness, *count, outside_->isChecked(), inside_->isChecked()};
  QDialog::accept();
}

// ---------------------------------------------------------------------------
// Breaking circles

void BreakValues::Finish(int displayUnit) {
  // Negatives are cut off before the conversion: a number of -3 becomes 0, and so does a spacing
  // of -0.5.
  if (spacing < 0) spacing = 0;
  if (number < 0) number = 0;
  // The result replaces the typed spacing in the same field, so Finish() may run only once on a
  // set of values; a second call would convert the converted figure again.
  spacing = SCalcul::UnitToDevice(spacing, 10000.0, displayUnit);
}

CDlgBreakCercle::CDlgBreakCercle(QWidget* parent) : FramedDialog(parent) {
  setWindowTitle(QText(kStrBreakCaption));
  setModal(true);
  auto* group = new QGroupBox(QText(91414), this);
  auto* grid = new QGridLayout(group);
  // The edits start from the defaults of BreakValues, and the check box starts unticked, which
  // agrees with closed being false.
  number_ = new QLineEdit(QString::number(values_.number), group);
  number_->setObjectName("number");
  spacing_ = new QLineEdit(FormatGeneral(values_.spacing), group);
  spacing_->setObjectName("spacing");
  closed_ = new QCheckBox(QText(91412), group);
  grid->addWidget(new QLabel(QText(91411), group), 0, 0);
  grid->addWidget(number_, 0, 1);
  grid->addWidget(closed_, 1, 1);
  grid->addWidget(new QLabel(QText(91413), group), 2, 0);
  grid->addWidget(spacing_, 2, 1);
  ok_ = Button(91415, this, true);
  auto* cancel = Button(91406, this);
  connect(ok_, &QPushButton::clicked, this, &CDlgBreakCercle::accept);
  connect(cancel, &QPushButton::clicked, this, &CDlgBreakCercle::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(14, 10, 14, 14);
  col->addWidget(group);
  col->addLayout(buttons);
}

void CDlgBreakCercle::accept() {
  // Both edits are read before either is stored, so a bad spacing does not leave a new number
  // behind. The values go in as typed, negatives included and still in the display unit; Finish()
  // does the rest, on a copy, since Values() gives them out read-only.
  const auto number = TakeInteger(number_);
  if (!number) return;
  const auto spacing = TakeDouble(spacing_);
  if (!spacing) return;
  values_.number = *number;
  values_.spacing = *spacing;
  values_.closed = closed_->isChecked();
  QDialog::accept();
}

// ---------------------------------------------------------------------------
// Pie chart

namespace {

// A value's list line: its decimals in the program's language's mark
// ("2,500" in French), read back by Values().
std::string PieLine(double value, int decimals) {
  // The line is the only place where an entry keeps its value, so digits beyond the given decimals
  // are lost to Values() as well.
  CString text;
  SCalcul::FormatDecimals(text, value, decimals);
  return LanguageDecimals(ToQString(text)).toStdString();
}

}  // namespace

bool PieChartModel::Add(double value, int decimals) {
  // Written as a negated test so that a NaN is refused along with 0 and the negatives.
  if (!(value > 0)) return false;
  Entry e;
  e.text = PieLine(value, decimals);
  char legend[64];
  // legendFormat serves as a printf format and must hold exactly one conversion for an int. The
  // number is the entry count plus one: with two entries present the third gets "Legend 3" from
  // the default format. A legend longer than 63 characters is cut to fit the buffer.
  std::snprintf(legend, sizeof legend, legendFormat.c_str(), static_cast<int>(entries_.size() + 1));
  e.legend = legend;
  entries_.push_back(e);
  return true;
}

bool PieChartModel::Modify(int index, double value, int decimals) {
  // A list without a selection reports row -1, which ends here as a refusal. Colour and legend of
  // the entry stay as they were when its value changes.
  if (index < 0 || index >= static_cast<int>(entries_.size())) return false;
  entries_[static_cast<std::size_t>(index)].text = PieLine(value, decimals);
  return true;
}

bool PieChartModel::Remove(int index) {
  if (index < 0 || index >= static_cast<int>(entries_.size())) return false;
  entries_.erase(entries_.begin() + index);
  // Without entries there is nothing to explain in a legend, so the flag goes off with the last
  // one. OnDelete() brings the check box into line.
  if (entries_.empty()) includeLegend = false;
  return true;
}

void PieChartModel::SetLegend(int index, const std::string& legend) {
  // The legend edit passes the current row on unchecked, so -1 for no selection has to be ignored
  // here.
  if (index >= 0 && index < static_cast<int>(entries_.size())) entries_[static_cast<std::size_t>(index)].legend = legend;
}

void PieChartModel::SetColour(int index, COLORREF colour) {
  if (index >= 0 && index < static_cast<int>(entries_.size())) entries_[static_cast<std::size_t>(index)].colour = colour;
}

void PieChartModel::TogglePercent() {
  // With percent on and numeric off, the first line turns percent off and the second turns it on
  // again, so the click changes nothing. With both on, percent simply goes off. ToggleNumeric() is
  // the mirror image.
  percentOn = !percentOn;
  if (!numericOn) percentOn = true;
}

void PieChartModel::ToggleNumeric() {
  numericOn = !numericOn;
  if (!percentOn) numericOn = true;
}

std::vector<double> PieChartModel::Values() const {
  std::vector<double> values;
  for (const Entry& e : entries_) {
    bool ok = false;
    const double v = TypedNumber(QString::fromStdString(e.text), &ok);
    // Gives one number for each entry, in list order, so that positions match the rows even if a
    // line does not parse. In that case atof takes the leading digits, or 0 when there are none.
    values.push_back(ok ? v : std::atof(e.text.c_str()));
  }
  return values;
}

namespace {

// The colour swatch: a click opens the colour chooser of the selection.
class ColourSwatch : public QLabel {
 public:
  ColourSwatch(QWidget* parent, std::function<void()> clicked) : QLabel(parent), clicked_(std::move(clicked)) {}

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    down_ = rect().contains(e->position().toPoint());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // Only a press and a release both on the swatch open the chooser.
    if (down_ && rect().contains(e->position().toPoint()) && clicked_) clicked_();
    down_ = false;
  }

 private:
  std::function<void()> clicked_;
  bool down_ = false;
};

}  // namespace

CDlgMakeTarte::CDlgMakeTarte(QWidget* parent) : FramedDialog(parent) {
  setWindowTitle(QText(kStrPieCaption));
  setModal(true);
  // Has to be set before the first Add(), which writes the legend into the entry for good; a later
  // change of format would not touch entries already made.
  model_.legendFormat = AppText(91433);
  auto* data = new QGroupBox(QText(91432), this);
  auto* dataGrid = new QGridLayout(data);
  value_ = new QLineEdit(QString::number(0.0), data);
  value_->setObjectName("value");
  list_ = new QListWidget(data);
  add_ = Button(91421, data);
  modify_ = Button(91422, data);
  delete_ = Button(91423, data);
  swatch_ = new ColourSwatch(data, [this] { OnSwatchClicked(); });
  swatch_->setMinimumSize(40, 20);
  swatch_->setToolTip(QText(91434));
  dataGrid->addWidget(value_, 0, 0);
  dataGrid->addWidget(add_, 0, 1);
  dataGrid->addWidget(list_, 0, 2, 4, 1);
  dataGrid->addWidget(modify_, 1, 1);
  dataGrid->addWidget(delete_, 2, 1);
  dataGrid->addWidget(swatch_, 3, 1);

  auto* legendBox = new QGroupBox(QText(91429), this);
  auto* legendGrid = new QVBoxLayout(legendBox);
  includeLegend_ = new QCheckBox(QText(91425), legendBox);
  legend_ = new QLineEdit(legendBox);
  legend_->setObjectName("legend");
  legendGrid->addWidget(includeLegend_);
  legendGrid->addWidget(legend_);

  auto* options = new QGroupBox(QText(91431), this);
  auto* optionsGrid = new QVBoxLayout(options);
  includeValues_ = new QCheckBox(QText(91424), options);
  // Ticked before the handler is connected, which is fine because the model's includeValues starts
  // as true too.
  includeValues_->setChecked(true);
  numeric_ = new QRadioButton(QText(91426), options);
  percent_ = new QRadioButton(QText(91427), options);
  // Each button is a group of its own: both may be on.
  numeric_->setAutoExclusive(false);
  percent_->setAutoExclusive(false);
  frame_ = new QCheckBox(QText(91428), options);
  optionsGrid->addWidget(includeValues_);
  optionsGrid->addWidget(numeric_);
  optionsGrid->addWidget(percent_);
  optionsGrid->addWidget(frame_);

  auto* titleBox = new QGroupBox(QText(91430), this);
  auto* titleLayout = new QVBoxLayout(titleBox);
  title_ = new QLineEdit(titleBox);
  title_->setObjectName("title");
  titleLayout->addWidget(title_);

  ok_ = Button(91415, this, true);
  auto* cancel = Button(91406, this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(14, 10, 14, 14);
  col->addWidget(data);
  col->addWidget(legendBox);
  col->addWidget(options);
  col->addWidget(titleBox);
  col->addLayout(buttons);

  connect(add_, &QPushButton::clicked, this, &CDlgMakeTarte::OnAdd);
  connect(modify_, &QPushButton::clicked, this, &CDlgMakeTarte::OnModify);
  connect(delete_, &QPushButton::clicked, this, &CDlgMakeTarte::OnDelete);
  connect(ok_, &QPushButton::clicked, this, &CDlgMakeTarte::accept);
  connect(cancel, &QPushButton::clicked, this, &CDlgMakeTarte::reject);
  connect(list_, &QListWidget::currentRowChanged, this, [this](int) { ShowSelection(); });
  // textEdited fires only for the user's typing. With textChanged, the setText() in
  // ShowSelection() would be written back into the model as if it had been typed.
  connect(legend_, &QLineEdit::textEdited, this, [this](const QString& t) {
    model_.SetLegend(list_->currentRow(), t.toStdString());
  });
  connect(includeLegend_, &QCheckBox::toggled, this, [this](bool on) {
    model_.includeLegend = on;
    legend_->setEnabled(on);
  });
  connect(includeValues_, &QCheckBox::toggled, this, [this](bool on) {
    model_.includeValues = on;
    numeric_->setEnabled(on);
    percent_->setEnabled(on);
  });
  // The button has already flipped itself when clicked arrives. The model then decides, and
  // Refresh() sets both buttons from it, which puts back a tick that may not go. setChecked()
  // sends no clicked, so this does not loop.
  connect(numeric_, &QRadioButton::clicked, this, [this] {
    model_.ToggleNumeric();
    Refresh();
  });
  connect(percent_, &QRadioButton::clicked, this, [this] {
    model_.TogglePercent();
    Refresh();
  });
  // Cancelling the colour dialog gives an invalid colour, passed on as an empty result so that the
  // entry keeps its old one.
  chooser_ = [this](COLORREF c) -> std::optional<COLORREF> {
    const QColor q = QColorDialog::getColor(QColor(GetRValue(c), GetGValue(c), GetBValue(c)), this);
    if (!q.isValid()) return std::nullopt;
    return RGB(q.red(), q.green(), q.blue());
  };
  Refresh();
}

void CDlgMakeTarte::Refresh() {
  // The row has to be read before clear(), which drops the selection. Signals stay blocked during
  // the rebuild so that ShowSelection() does not run on a half-filled list; it is called once at
  // the end instead.
  const int row = list_->currentRow();
  list_->blockSignals(true);
  list_->clear();
  for (const auto& e : model_.Entries()) list_->addItem(QString::fromStdString(e.text));
  if (row >= 0 && row < list_->count()) list_->setCurrentRow(row);
  list_->blockSignals(false);
  const bool any = !model_.Entries().empty();
  modify_->setEnabled(any);
  delete_->setEnabled(any);
  includeLegend_->setEnabled(any);
  legend_->setEnabled(any && model_.includeLegend);
  numeric_->setChecked(model_.numericOn);
  percent_->setChecked(model_.percentOn);
  ShowSelection();
}

void CDlgMakeTarte::ShowSelection() {
  const int row = list_->currentRow();
  // With no row selected only the swatch is reset; the value and legend edits keep their text.
  // OnDelete() therefore clears the legend itself after the last entry.
  if (row < 0 || row >= static_cast<int>(model_.Entries().size())) {
    swatch_->setStyleSheet(QString());
    return;
  }
  const auto& e = model_.Entries()[static_cast<std::size_t>(row)];
  value_->setText(FormatGeneral(model_.Values()[static_cast<std::size_t>(row)]));
  legend_->setText(QString::fromStdString(e.legend));
  swatch_->setStyleSheet(QString("background-color: rgb(%1,%2,%3)")
                             .arg(GetRValue(e.colour))
                             .arg(GetGValue(e.colour))
                             .arg(GetBValue(e.colour)));
}

void CDlgMakeTarte::OnAdd() {
  const auto v = TakeDouble(value_);
  if (!v) return;
  // A value of 0 or less is turned down without a message, and the typed text stays in the edit.
  if (!model_.Add(*v, DisplayDecimals)) return;
  Refresh();
  // Refresh() restores the old selection, so the new entry is selected afterwards; the row change
  // then shows its legend and colour.
  list_->setCurrentRow(list_->count() - 1);
  value_->setFocus();
}

void CDlgMakeTarte::OnModify() {
  const auto v = TakeDouble(value_);
  if (!v) return;
  const int row = list_->currentRow();
  if (model_.Modify(row, *v, DisplayDecimals)) Refresh();
}

void CDlgMakeTarte::OnDelete() {
  if (!model_.Remove(list_->currentRow())) return;
  if (model_.Entries().empty()) {
    // Refresh() enables or disables this box but does not set its tick, so it is cleared here to
    // follow the flag that Remove() has dropped.
    includeLegend_->setChecked(false);
    legend_->clear();
  }
  Refresh();
  // After deleting the first of three entries, Refresh() has already put the selection on row 0
  // and shown the new first entry, so this call changes nothing. After deleting the last of three
  // it moves the selection to the top.
  if (!model_.Entries().empty()) list_->setCurrentRow(0);
}

void CDlgMakeTarte::OnSwatchClicked() {
  const int row = list_->currentRow();
  if (row < 0 || row >= static_cast<int>(model_.Entries().size()) || !chooser_) return;
  if (auto c = chooser_(model_.Entries()[static_cast<std::size_t>(row)].colour)) {
    model_.SetColour(row, *c);
    ShowSelection();
  }
}

void CDlgMakeTarte::accept() {
  // Title and frame have no handler of their own and reach the model only here, so before OK the
  // model still holds their earlier values.
  model_.title = title_->text().toStdString();
  model_.frame = frame_->isChecked();
  model_.includeLegend = includeLegend_->isChecked();
  model_.includeValues = includeValues_->isChecked();
  QDialog::accept();
}

void CDlgMakeTarte::reject() {
  // The buttons have been changing the model all along, so Cancel has to empty it, or a caller
  // would still find the entries in Model().
  model_ = PieChartModel{};
  QDialog::reject();
}

// ---------------------------------------------------------------------------
// Template puzzle

int PuzzlePiecesForIndex(int index) { return index > 0 ? 2 * index + 2 : 2; }

Puzzle::Puzzle(QWidget* parent) : FramedDialog(parent) {
  setWindowTitle(QText(kStrPuzzleCaption));
  setModal(true);
  combo_ = new QComboBox(this);
  // The entries must stay in step with PuzzlePiecesForIndex(), which works from the position and
  // not the text: "8x8" stands at index 3, and 2 * 3 + 2 gives 8.
  for (const char* entry : {"2x2", "4x4", "6x6", "8x8", "10x10", "12x12", "14x14", "16x16"}) combo_->addItem(entry);
  combo_->setCurrentIndex(0);
  // The count follows the combo box at once, before OK, so after a Cancel PiecesPerSide() still
  // gives the last choice; a caller has to look at the dialog's result first.
  connect(combo_, &QComboBox::currentIndexChanged, this,
          [this](int index) { pieces_ = PuzzlePiecesForIndex(index); });
  ok_ = Button(91442, this, true);
  cancel_ = Button(91406, this);
  connect(ok_, &QPushButton::clicked, this, &Puzzle::accept);
  connect(cancel_, &QPushButton::clicked, this, &Puzzle::reject);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QText(91441), this));
  row->addWidget(combo_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(14, 10, 14, 14);
  col->addLayout(row);
  col->addLayout(buttons);
}

}  // namespace pavrino::app
