/*
 * Takes a radius and an angle from two fields and turns them into stored settings and a posted
 * smoothing command. Typing flows through ReadFields into the cached values; Apply reads once
 * more, checks both texts and the range, writes both keys and then posts, so the keys are in place
 * before the command. ShowRoundCornerDialog fills the fields from those same keys and opens the
 * window in a panel slot of the main frame, which reject asks the frame to close.
 */
#include "app/path/round_corner_dialog.h"

#include <QFormLayout>
#include <QIntValidator>
#include <QVBoxLayout>

#include <cmath>

#include "app/shell/main_frame.h"
#include "app/shell/prompt_parts.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "platform/profile.h"
#include "platform/qt_text.h"

namespace pavrino::app {

namespace {

// The largest radius the window takes, in the display unit.
constexpr double kLargestRadius = 99999.0;

}  // namespace

RoudCorner::RoudCorner(QWidget* parent, int angle, double radius, double unitScale)
    : FramedDialog(parent), angleValue_(angle), radiusValue_(radius), unitScale_(unitScale) {
  setWindowTitle(QText(round_corner_text::kCaption));
  setModal(false);
  radius_ = new QLineEdit(LanguageNumber(radius, 6), this);
  radius_->setObjectName("3159");
  angle_ = new QLineEdit(QString::number(angle), this);
  angle_->setObjectName("3155");
  // The radius field gets no validator, so its range is checked in Apply.
  angle_->setValidator(new QIntValidator(-100000, 100000, angle_));
  apply_ = new QPushButton(QText(round_corner_text::kApply), this);
  apply_->setObjectName("1");
  apply_->setDefault(true);
  auto* form = new QFormLayout;
  form->addRow(QText(round_corner_text::kRadius), radius_);
  form->addRow(QText(round_corner_text::kAngle), angle_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(apply_);
  // Each change reads both fields, so the values follow the typing.
  connect(radius_, &QLineEdit::textChanged, this, [this] { ReadFields(); });
  connect(angle_, &QLineEdit::textChanged, this, [this] { ReadFields(); });
  connect(apply_, &QPushButton::clicked, this, [this] { Apply(); });
}

// A text that does not parse leaves the previous value standing, so Radius() and Angle() can
// differ from what the field shows. Apply therefore tests the texts themselves as well.
void RoudCorner::ReadFields() {
  if (const auto r = TypedNumber(radius_->text())) radiusValue_ = *r;
  if (const auto a = TypedInteger(angle_->text())) angleValue_ = *a;
}

bool RoudCorner::Apply() {
  ReadFields();
  // A field that holds no number is said, not taken for the value before.
  for (QLineEdit* e : {radius_, angle_}) {
    const bool number = e == radius_ ? TypedNumber(e->text()).has_value() : TypedInteger(e->text()).has_value();
    if (!number) {
      RefuseField(e, AppText(kStrEnterNumber));
      return false;
    }
  }
  // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
  if (!(radiusValue_ >= 0.0 && radiusValue_ <= kLargestRadius)) {
    RefuseField(radius_, EnterNumberBetween("0", LanguageNumber(kLargestRadius, 6).toStdString()));
    return false;
  }
  // The keys the document's smoothing reads, in the program's settings file.
  WriteProfileInt("Preference", "ANGLE", angleValue_);
  // With a scale of 10000 a radius of 0.5 is stored as 5000.
  WriteProfileInt("Preference", "RAYON", TypedInWholeParts(radiusValue_, unitScale_));
  auto* frame = dynamic_cast<CMainFrame*>(parentWidget());
  // Without an active drawing the keys are still written and the result is still true.
  if (frame && frame->ActiveChild()) frame->PostCommand(kMsgSmoothSmallAngles);
  return true;
}

void RoudCorner::reject() {
  if (auto* frame = dynamic_cast<CMainFrame*>(parentWidget())) frame->PostClosePanel(kMsgRoundCornerDialog);
  QDialog::reject();
}

void ShowRoundCornerDialog(CMainFrame* frame) {
  if (!frame || frame->Panel(kMsgRoundCornerDialog)) return;
  const int angle = static_cast<int>(GetProfileInt("Preference", "ANGLE", 90));
  // This divisor must match the scale handed to the constructor below, or the radius would change
  // at each reopening.
  const double radius = static_cast<int>(GetProfileInt("Preference", "RAYON", 5000)) / 10000.0;
  frame->OpenPanel(kMsgRoundCornerDialog,
                   [angle, radius](QWidget* parent) { return new RoudCorner(parent, angle, radius, 10000.0); });
  if (QWidget* w = frame->Panel(kMsgRoundCornerDialog)) w->setFocus();
}

}  // namespace pavrino::app
