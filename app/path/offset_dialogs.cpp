/*
 * Asks for the settings of the offset commands and shows the progress of long operations. Each
 * dialog trades values through its public fields: the caller sets them, exec copies them into the
 * controls, and the caller reads them back after acceptance. The resolution and shadow dialogs
 * check the typed text in accept and stay open when it is refused. QtOperationProgress shows one
 * window at a time for an operation that may run in several stages, and returns the activation
 * when a stage closes.
 */
#include "app/path/offset_dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/shell/app_settings.h"
#include "app/shell/dialogs_kit_qt.h"
#include "app/path/bez_config_dialog.h"
#include "app/shell/progress_dialog.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "app/shell/units.h"
#include "geometry/scalcul.h"
#include "platform/message.h"
#include "platform/qt_text.h"

namespace pavrino::app {

namespace {

// Only tells the user; the caller must return without reaching the base accept, which is what
// keeps the dialog open.
void Refuse(const std::string& utf8) { AfxMessageBox(CString::FromUtf8(utf8), MB_OK | MB_ICONEXCLAMATION); }

}  // namespace

// ------------------------------------------------------------ resolution

CResolution::CResolution(QWidget* parent) : FramedDialog(parent, 8, 3) {
  setObjectName("CResolution");
  setWindowTitle(QText(offset_text::kResolutionCaption));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QText(offset_text::kResolutionLabel), this), 0, 0);
  edit_ = new QLineEdit(this);
  edit_->setObjectName("edit3151");
  grid->addWidget(edit_, 0, 1);
  grid->addWidget(new QLabel(QText(offset_text::kResolutionHint), this), 1, 0, 1, 2);
  auto* ok = new QPushButton(QText(offset_text::kOk), this);
  ok->setObjectName("ok");
  ok->setDefault(true);
  auto* cancel = new QPushButton(QText(offset_text::kCancel), this);
  cancel->setObjectName("cancel");
  grid->addWidget(ok, 2, 0);
  grid->addWidget(cancel, 2, 1);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int CResolution::exec() {
  // Filled at each showing, so a value set after construction is the one seen.
  edit_->setText(QString::number(resolution));
  return FramedDialog::exec();
}

void CResolution::accept() {
  // Holds nothing when the text is not a whole number, which has its own message before the range
  // is looked at.
  const auto v = TypedInteger(edit_->text());
  if (!v) {
    Refuse(AppText(kStrEnterInteger));
    edit_->setFocus();
    return;
  }
  // Both ends are allowed: 50 and 600 pass, 49 and 601 are refused. The field `resolution` keeps
  // its old value until a text passes both checks.
  if (*v < 50 || *v > 600) {
    Refuse(EnterNumberBetween("50", "600"));
    edit_->setFocus();
    return;
  }
  resolution = *v;
  FramedDialog::accept();
}

// ------------------------------------------------------------ quality

SetQualite::SetQualite(QWidget* parent) : FramedDialog(parent, 12, 3) {
  setObjectName("SetQualite");
  setWindowTitle(QText(offset_text::kQualityCaption));
  auto* outer = new QVBoxLayout(this);
  auto* group = new QGroupBox(QText(offset_text::kQualityGroup), this);
  auto* row = new QHBoxLayout(group);
  const unsigned labels[3] = {offset_text::kQualityLow, offset_text::kQualityMedium, offset_text::kQualityHigh};
  // The index runs from 0 to 2 but the quality from 1 to 3, hence q + 1. A press on one of these
  // buttons also accepts the dialog, which has no OK button.
  for (int q = 0; q < 3; ++q) {
    buttons_[q] = new QPushButton(QText(labels[q]), group);
    buttons_[q]->setObjectName(QString("button%1").arg(4591 + q));
    row->addWidget(buttons_[q]);
    connect(buttons_[q], &QPushButton::clicked, this, [this, q] { Choose(q + 1); });
  }
  outer->addWidget(group);
  auto* bottom = new QHBoxLayout;
  glue_ = new QCheckBox(QText(offset_text::kQualityGlue), this);
  glue_->setObjectName("check4597");
  bottom->addWidget(glue_);
  auto* cancel = new QPushButton(QText(offset_text::kCancel), this);
  cancel->setObjectName("cancel");
  bottom->addWidget(cancel);
  outer->addLayout(bottom);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The clicked signal comes from the user and not from setChecked, so the tick set in exec does
  // not flip the value.
  connect(glue_, &QCheckBox::clicked, this, [this] { overlapGlue = !overlapGlue; });
}

int SetQualite::exec() {
  glue_->setChecked(overlapGlue != 0);
  return FramedDialog::exec();
}

// Both fields are settled before accept, because the caller reads them once exec returns. The box
// is read afresh, which leaves overlapGlue at exactly 0 or 1.
void SetQualite::Choose(int q) {
  quality = q;
  overlapGlue = glue_->isChecked() ? 1 : 0;
  accept();
}

// Takes the quality from 1 to 3, as Choose does, and gives null outside that range.
QPushButton* SetQualite::QualityButton(int q) const { return q >= 1 && q <= 3 ? buttons_[q - 1] : nullptr; }

// ------------------------------------------------------------ shadow

CPoint ShadowOffset(int direction, bool inside, double x, double y) {
  // Signs of x and y for each direction, with up and right positive, in the order of the radio
  // buttons: 0 is up-left, then clockwise to 7, left.
  static const int table[8][2] = {{-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}};
  double dx = 0, dy = 0;
  // An index outside the table, such as the -1 of a button group with nothing checked, gives no
  // offset at all.
  if (direction >= 0 && direction < 8) {
    // Direction 1 (up) with x 10 and y 20 gives (0, 20): the horizontal distance does not count.
    // Direction 4 (down-right) gives (10, -20).
    dx = table[direction][0] * x;
    dy = table[direction][1] * y;
  }
  // An inside shadow falls the opposite way: (10, -20) becomes (-10, 20).
  if (inside) dx = -dx, dy = -dy;
  return CPoint(SCalcul::Round(dx), SCalcul::Round(dy));
}

CShadowDlg::CShadowDlg(QWidget* parent) : FramedDialog(parent, 10, 3) {
  setObjectName("CShadowDlg");
  setWindowTitle(QText(offset_text::kShadowCaption));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QText(offset_text::kShadowColour), this), 0, 0);
  swatch_ = new QPushButton(this);
  swatch_->setObjectName("button3395");
  swatch_->setMinimumWidth(40);
  grid->addWidget(swatch_, 0, 1);
  grid->addWidget(new QLabel(QText(offset_text::kShadowHorizontal), this), 1, 0);
  dx_ = new QLineEdit(this);
  dx_->setObjectName("edit3397");
  grid->addWidget(dx_, 1, 1);
  grid->addWidget(new QLabel(QText(offset_text::kShadowVertical), this), 2, 0);
  dy_ = new QLineEdit(this);
  dy_->setObjectName("edit3396");
  grid->addWidget(dy_, 2, 1);
  auto* box = new QGroupBox(QText(offset_text::kShadowDirection), this);
  auto* dirs = new QGridLayout(box);
  directions_ = new QButtonGroup(this);
  // The eight directions around the centre: up-left, up, up-right, right,
  // down-right, down, down-left, left.
  static const int place[8][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {1, 0}};
  static const char* arrows[8] = {"\u2196", "\u2191", "\u2197", "\u2192", "\u2198", "\u2193", "\u2199", "\u2190"};
  for (int d = 0; d < 8; ++d) {
    auto* b = new QRadioButton(QString::fromUtf8(arrows[d]), box);
    b->setObjectName(QString("radio%1").arg(3398 + d));
    // The button's id is the direction itself. The order here must stay that of the table in
    // ShadowOffset, or the arrows would no longer match the shadow.
    directions_->addButton(b, d);
    dirs->addWidget(b, place[d][0], place[d][1]);
  }
  grid->addWidget(box, 3, 0, 1, 2);
  inside_ = new QCheckBox(QText(offset_text::kShadowInside), this);
  inside_->setObjectName("check3394");
  grid->addWidget(inside_, 4, 0, 1, 2);
  auto* ok = new QPushButton(QText(offset_text::kOk), this);
  ok->setObjectName("ok");
  ok->setDefault(true);
  auto* cancel = new QPushButton(QText(offset_text::kCancel), this);
  cancel->setObjectName("cancel");
  grid->addWidget(ok, 5, 0);
  grid->addWidget(cancel, 5, 1);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(swatch_, &QPushButton::clicked, this, [this] { ChooseColour(); });
}

int CShadowDlg::exec() {
  // Distances shown in the display unit.
  const int unit = Prefs().displayUnit;
  // The distances go in as inches and come out of accept in the display unit, as typed. Set them
  // again before showing the same object a second time.
  dx_->setText(LanguageDecimals(QString::number(DeviceToUnit(distanceX * kUnitsPerInch, kUnitsPerInch, unit))));
  dy_->setText(LanguageDecimals(QString::number(DeviceToUnit(distanceY * kUnitsPerInch, kUnitsPerInch, unit))));
  // A direction without a button gives null here, and no arrow is then checked by this call.
  if (QAbstractButton* b = directions_->button(direction)) b->setChecked(true);
  inside_->setChecked(inside != 0);
  return FramedDialog::exec();
}

void CShadowDlg::accept() {
  // Both texts are read before either is stored, so a wrong second number leaves the first
  // distance unchanged too.
  const auto x = TypedNumber(dx_->text());
  const auto y = TypedNumber(dy_->text());
  if (!x || !y) {
    Refuse(AppText(kStrEnterNumber));
    return;
  }
  distanceX = *x;
  distanceY = *y;
  // This is -1 when no arrow is checked, which ShadowOffset turns into a zero offset.
  direction = directions_->checkedId();
  inside = inside_->isChecked() ? 1 : 0;
  FramedDialog::accept();
}

// Meant for use after accept, when the distances are in the display unit. The conversion is a
// plain function pointer, so a lambda with captures does not fit.
CPoint CShadowDlg::ComputeOffset(double (*fromDisplayUnit)(double)) const {
  return ShadowOffset(direction, inside != 0, fromDisplayUnit(distanceX), fromDisplayUnit(distanceY));
}

void CShadowDlg::ChooseColour() {
  const QColor chosen =
      QColorDialog::getColor(QColor(GetRValue(color), GetGValue(color), GetBValue(color)), this);
  // A cancelled colour dialog gives an invalid colour, and the old one stays. A chosen colour is
  // stored at once, not in accept, so callers should read it only when the shadow dialog was
  // accepted.
  if (chosen.isValid()) color = RGB(chosen.red(), chosen.green(), chosen.blue());
  update();
}

void CShadowDlg::paintEvent(QPaintEvent* e) {
  FramedDialog::paintEvent(e);
  QPainter p(this);
  const QRect r = swatch_->geometry().adjusted(3, 3, -3, -3);
  p.fillRect(r, QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
  p.drawRect(r);
}

// ------------------------------------------------------------ progress

QtOperationProgress::~QtOperationProgress() { Close(); }

bool QtOperationProgress::Open(unsigned captionId, int lower, int upper) {
  // A new stage replaces the one before, so an operation may open its stages in a row without
  // closing them.
  Close();
  // The activation given back by a stage just closed may not have come in
  // yet: the window active before the first stage is the one to go back to.
  if (!activeBefore_) activeBefore_ = QApplication::activeWindow();
  dialog_ = new CProgressDlg(captionId);
  // When the window cannot be made, the pointer goes back to null. SetPos, Step, PollCancel and
  // Close then do nothing, and the operation can go on without a window.
  if (!dialog_->Create(owner_)) {
    delete dialog_;
    dialog_ = nullptr;
    return false;
  }
  dialog_->SetRange(lower, upper);
  lower_ = lower;
  upper_ = upper;
  // Set to the lower end so that the first Step moves one past it.
  pos_ = lower;
  return true;
}

// Some operations step at each element and ask at each pixel or point of
// their work (the photo cut at each pixel of its bands): the window takes
// the events in only now and then, whatever the number of reports.
void QtOperationProgress::SetPos(int pos) {
  if (!dialog_) return;
  pos_ = pos;
  dialog_->SetPos(pos_);
}

// With a range of 0 to 3 the steps show 1, 2, 3 and then 0 again, so an operation may report more
// steps than it announced.
void QtOperationProgress::Step() {
  if (!dialog_) return;
  // The bar goes back to its start when a step passes its end.
  if (++pos_ > upper_) pos_ = lower_;
  dialog_->SetPos(pos_);
}

// Without an open window the answer is false, so nothing can be cancelled between stages.
bool QtOperationProgress::PollCancel() { return dialog_ && dialog_->PollCancel(); }

void QtOperationProgress::Close() {
  if (!dialog_) return;
  dialog_->DestroyWindow();
  delete dialog_;
  // Makes a second Close harmless, such as the destructor's after an explicit one.
  dialog_ = nullptr;
  // The remembered window is not forgotten here, so a later stage returns to the same one. A
  // hidden or disabled window is not activated.
  if (activeBefore_ && activeBefore_->isVisible() && activeBefore_->isEnabled()) activeBefore_->activateWindow();
}

}  // namespace pavrino::app
