/*
 * Lets the user edit the four numbers that control Bezier fitting, which live in global variables.
 * EditBezierResolution copies the globals into the dialog, runs it and writes them back only after
 * OK. Inside the dialog, values_ holds the numbers with all their digits and shown_ the texts last
 * written from them. On OK the texts are parsed together, and a field whose text has not changed
 * takes its number from values_ instead of from the text.
 */
#include "app/path/bez_config_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "geometry/settings.h"
#include "platform/message.h"
#include "platform/qt_text.h"

namespace pavrino::app {

namespace {

// The width an edit needs to show a number of the dialog whole at the 15
// digits the dialog writes it with ("-0.314159265358979"): its text, and
// what the edit's frame and margins take beyond the 17 'x' its size hint
// holds. A narrower edit shows such a number scrolled, its first digits cut
// off.
int EditWidthForANumber(const QLineEdit* edit) {
  const QFontMetrics metrics = edit->fontMetrics();
  return edit->sizeHint().width() - metrics.horizontalAdvance(QString(17, QLatin1Char('x'))) +
         metrics.horizontalAdvance(QStringLiteral("-0.314159265358979")) + 2;
}

}  // namespace

// Applies the same TypedNumber reading as ParseBezierTexts, so both accept the same texts.
std::optional<double> ParseDoubleText(const std::string& text) { return TypedNumber(QString::fromStdString(text)); }

std::optional<int> ParseIntText(const std::string& text) { return TypedInteger(QString::fromStdString(text)); }

// The values are listed in member order: angle, resolution, segment length, rounds. Three of them
// are doubles, so a changed order would swap them without any compile error.
BezierResolution BezierResolution::FromGlobals() {
  return {BezierMaxAngle, BezierFitTolerance, BezierSegmentLength, BezierFitIterations};
}

// The angle is pi / 10, or 18 degrees. The resolution is worked out from BezierFitScale at each
// call, so it follows the scale in force at that moment.
BezierResolution BezierResolution::Defaults() {
  return {3.141592653589793 / 10.0, BezierFitScale / 60.0, 100.0, 5};
}

void BezierResolution::ApplyToGlobals() const {
  BezierMaxAngle = maxAngle;
  BezierFitTolerance = resolution;
  BezierSegmentLength = segmentLength;
  BezierFitIterations = iterations;
}

// All or nothing: the first text that cannot be read is named in badField and values stays empty.
// If both the angle and the rounds are unreadable, the angle is reported, although the rounds come
// first in the parameters and on screen.
BezParse ParseBezierTexts(const std::string& iterations, const std::string& resolution,
                          const std::string& segmentLength, const std::string& maxAngle) {
  BezParse r;
  BezierResolution v;
  // Checked in the order the values are exchanged: angle, resolution,
  // segment length, rounds.
  const auto angle = TypedNumber(QString::fromStdString(maxAngle));
  // The comma expression first notes the field in r and then returns r, which still has no values.
  if (!angle) return r.badField = BezField::kMaxAngle, r;
  const auto res = TypedNumber(QString::fromStdString(resolution));
  if (!res) return r.badField = BezField::kResolution, r;
  const auto seg = TypedNumber(QString::fromStdString(segmentLength));
  if (!seg) return r.badField = BezField::kSegmentLength, r;
  const auto it = TypedInteger(QString::fromStdString(iterations));
  if (!it) return r.badField = BezField::kIterations, r;
  v.maxAngle = *angle;
  v.resolution = *res;
  v.segmentLength = *seg;
  v.iterations = *it;
  r.values = v;
  return r;
}

// The parameters begin with the angle, in the member order of BezierResolution, while the rows on
// screen begin with the rounds.
CBezConfig::CBezConfig(QWidget* parent, double maxAngle, double resolution, double segmentLength,
                       int iterations)
    : FramedDialog(parent), values_{maxAngle, resolution, segmentLength, iterations} {
  setWindowTitle(QText(kStrBezCaption));
  setModal(true);
  auto* grid = new QGridLayout;
  // Labels, names, edits_ and shown_ share this row order, and accept uses a BezField as index
  // into shown_. A new or moved row has to keep them all in step with the enum.
  const unsigned int labels[] = {kStrBezIterations, kStrBezResolution, kStrBezSegmentLength,
                                 kStrBezMaxAngle};
  const char* names[] = {"iterations", "resolution", "segmentLength", "maxAngle"};
  for (int i = 0; i < 4; ++i) {
    auto* label = new QLabel(QText(labels[i]), this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(names[i]);
    edit->setMinimumWidth(EditWidthForANumber(edit));
    label->setBuddy(edit);
    grid->addWidget(label, i, 0);
    grid->addWidget(edit, i, 1);
    edits_[static_cast<std::size_t>(i)] = edit;
  }
  ok_ = new QPushButton(QText(kStrBezOk), this);
  ok_->setDefault(true);
  reset_ = new QPushButton(QText(kStrBezReset), this);
  // Otherwise Reset would become the default button whenever it has the focus, and Enter would
  // press it instead of OK.
  reset_->setAutoDefault(false);
  cancel_ = new QPushButton(QText(90205), this);
  cancel_->setAutoDefault(false);
  connect(ok_, &QPushButton::clicked, this, &CBezConfig::accept);
  connect(reset_, &QPushButton::clicked, this, &CBezConfig::OnReset);
  connect(cancel_, &QPushButton::clicked, this, &CBezConfig::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok_);
  buttons->addStretch();
  buttons->addWidget(reset_);
  buttons->addStretch();
  buttons->addWidget(cancel_);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(14, 10, 14, 14);
  col->addLayout(grid);
  col->addLayout(buttons);

  // Each call places its second widget right after its first, so the chain has to be built from
  // front to back. Tab reaches Reset before OK, unlike their order on screen.
  setTabOrder(edits_[0], edits_[1]);
  setTabOrder(edits_[1], edits_[2]);
  setTabOrder(edits_[2], edits_[3]);
  setTabOrder(edits_[3], reset_);
  setTabOrder(reset_, ok_);
  setTabOrder(ok_, cancel_);
  ShowValues();
  edits_[0]->setFocus();
}

void CBezConfig::ShowValues() {
  Edit(BezField::kIterations)->setText(QString::number(values_.iterations));
  Edit(BezField::kResolution)->setText(FormatGeneral(values_.resolution));
  Edit(BezField::kSegmentLength)->setText(FormatGeneral(values_.segmentLength));
  Edit(BezField::kMaxAngle)->setText(FormatGeneral(values_.maxAngle));
  // Read back from the edits after all four are filled, so the comparison in accept is between
  // texts the edits really held.
  for (std::size_t i = 0; i < edits_.size(); ++i) shown_[i] = edits_[i]->text();
}

// Changes only the dialog. The globals keep their old values until OK, so Cancel after Reset still
// leaves them alone.
void CBezConfig::OnReset() {
  values_ = BezierResolution::Defaults();
  ShowValues();
}

// The base class is called only at the very end, so an unreadable text keeps the dialog open with
// that field focused and selected for retyping.
void CBezConfig::accept() {
  const auto text = [this](BezField f) { return Edit(f)->text().toStdString(); };
  const BezParse parsed = ParseBezierTexts(text(BezField::kIterations), text(BezField::kResolution),
                                           text(BezField::kSegmentLength), text(BezField::kMaxAngle));
  if (!parsed.values) {
    // The rounds are the only whole number among the four, so only that field asks for an integer.
    const unsigned int msg =
        parsed.badField == BezField::kIterations ? kStrEnterInteger : kStrEnterNumber;
    AfxMessageBox(CString::FromUtf8(AppText(msg)), MB_OK | MB_ICONEXCLAMATION);
    QLineEdit* bad = Edit(parsed.badField);
    bad->setFocus();
    bad->selectAll();
    return;
  }
  // A value whose text was left as shown keeps all its digits: confirming
  // the dialog untouched changes nothing.
  BezierResolution taken = *parsed.values;
  const auto unchanged = [this](BezField f) {
    return Edit(f)->text() == shown_[static_cast<std::size_t>(f)];
  };
  // The default angle 0.3141592653589793 is shown with 15 digits as 0.314159265358979, and parsing
  // that text would give a slightly different number. The rounds need no such care, as an integer
  // is shown whole.
  if (unchanged(BezField::kResolution)) taken.resolution = values_.resolution;
  if (unchanged(BezField::kSegmentLength)) taken.segmentLength = values_.segmentLength;
  if (unchanged(BezField::kMaxAngle)) taken.maxAngle = values_.maxAngle;
  values_ = taken;
  QDialog::accept();
}

// Meaningful after OK only: after Reset and then Cancel, values_ holds the defaults the user did
// not confirm.
void CBezConfig::GetValues(double& maxAngle, double& resolution, double& segmentLength,
                           int& iterations) const {
  maxAngle = values_.maxAngle;
  resolution = values_.resolution;
  segmentLength = values_.segmentLength;
  iterations = values_.iterations;
}

// True means that the user confirmed and the globals were written, even if no number changed. On
// any other way out they are left as they were.
bool EditBezierResolution(QWidget* parent) {
  const BezierResolution now = BezierResolution::FromGlobals();
  CBezConfig dlg(parent, now.maxAngle, now.resolution, now.segmentLength, now.iterations);
  if (dlg.exec() != QDialog::Accepted) return false;
  BezierResolution v;
  dlg.GetValues(v.maxAngle, v.resolution, v.segmentLength, v.iterations);
  v.ApplyToGlobals();
  return true;
}

}  // namespace pavrino::app
