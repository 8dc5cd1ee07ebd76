#include "app/path/bez_config_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>

#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "geometry/settings.h"
#include "platform/message.h"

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

// The text without surrounding blanks and without a leading '+', or nullopt
// when nothing is left.
std::optional<std::string> NumberBody(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::nullopt;
  const auto last = text.find_last_not_of(" \t\r\n");
  std::string body = text.substr(first, last - first + 1);
  if (body[0] == '+') body.erase(0, 1);
  if (body.empty() || body[0] == '+' || body[0] == ' ') return std::nullopt;
  return body;
}

}  // namespace

std::optional<double> ParseDoubleText(const std::string& text) {
  auto body = NumberBody(text);
  if (!body) return std::nullopt;
  // A French user writes the decimal comma: "2,5" is two and a half (one
  // comma, and no point beside it; anything else is no number).
  if (const auto comma = body->find(','); comma != std::string::npos && body->find('.') == std::string::npos)
    (*body)[comma] = '.';
  double v = 0.0;
  const char* end = body->data() + body->size();
  const auto [ptr, ec] = std::from_chars(body->data(), end, v);
  if (ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<int> ParseIntText(const std::string& text) {
  const auto body = NumberBody(text);
  if (!body) return std::nullopt;
  int v = 0;
  const char* end = body->data() + body->size();
  const auto [ptr, ec] = std::from_chars(body->data(), end, v);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return v;
}

BezierResolution BezierResolution::FromGlobals() {
  return {BezierMaxAngle, BezierFitTolerance, BezierSegmentLength, BezierFitIterations};
}

BezierResolution BezierResolution::Defaults() {
  return {3.141592653589793 / 10.0, BezierFitScale / 60.0, 100.0, 5};
}

void BezierResolution::ApplyToGlobals() const {
  BezierMaxAngle = maxAngle;
  BezierFitTolerance = resolution;
  BezierSegmentLength = segmentLength;
  BezierFitIterations = iterations;
}

BezParse ParseBezierTexts(const std::string& iterations, const std::string& resolution,
                          const std::string& segmentLength, const std::string& maxAngle) {
  BezParse r;
  BezierResolution v;
  // Checked in the order the values are exchanged: angle, resolution,
  // segment length, rounds.
  const auto angle = ParseDoubleText(maxAngle);
  if (!angle) return r.badField = BezField::kMaxAngle, r;
  const auto res = ParseDoubleText(resolution);
  if (!res) return r.badField = BezField::kResolution, r;
  const auto seg = ParseDoubleText(segmentLength);
  if (!seg) return r.badField = BezField::kSegmentLength, r;
  const auto it = ParseIntText(iterations);
  if (!it) return r.badField = BezField::kIterations, r;
  v.maxAngle = *angle;
  v.resolution = *res;
  v.segmentLength = *seg;
  v.iterations = *it;
  r.values = v;
  return r;
}

CBezConfig::CBezConfig(QWidget* parent, double maxAngle, double resolution, double segmentLength,
                       int iterations)
    : FramedDialog(parent), values_{maxAngle, resolution, segmentLength, iterations} {
  setWindowTitle(QText(kStrBezCaption));
  setModal(true);
  auto* grid = new QGridLayout;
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
  for (std::size_t i = 0; i < edits_.size(); ++i) shown_[i] = edits_[i]->text();
}

void CBezConfig::OnReset() {
  values_ = BezierResolution::Defaults();
  ShowValues();
}

void CBezConfig::accept() {
  const auto text = [this](BezField f) { return Edit(f)->text().toStdString(); };
  const BezParse parsed = ParseBezierTexts(text(BezField::kIterations), text(BezField::kResolution),
                                           text(BezField::kSegmentLength), text(BezField::kMaxAngle));
  if (!parsed.values) {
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
  if (unchanged(BezField::kResolution)) taken.resolution = values_.resolution;
  if (unchanged(BezField::kSegmentLength)) taken.segmentLength = values_.segmentLength;
  if (unchanged(BezField::kMaxAngle)) taken.maxAngle = values_.maxAngle;
  values_ = taken;
  QDialog::accept();
}

void CBezConfig::GetValues(double& maxAngle, double& resolution, double& segmentLength,
                           int& iterations) const {
  maxAngle = values_.maxAngle;
  resolution = values_.resolution;
  segmentLength = values_.segmentLength;
  iterations = values_.iterations;
}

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
