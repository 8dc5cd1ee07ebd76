/*
 * Asks the user for a target point or for the settings of multiple copies, in two modal dialogs
 * built in code. Values come in through the constructor or public members, are shown as text of at
 * most three decimals, and are read back from that text on OK. Each accept checks its fields in
 * turn: a bad one brings a message and keeps the dialog open, and the numbers are stored only once
 * the fields have passed. The copies dialog also corrects its angle during typing, and holds it in
 * degrees while open but in radians after acceptance.
 */
#include "app/edit/transform_dialogs.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>
#include <optional>

#include "app/path/bez_config_dialog.h"
#include "app/shell/dialogs_kit_qt.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "elements/display_settings.h"
#include "geometry/scalcul.h"
#include "platform/message.h"
#include "platform/paths.h"
#include "platform/qt_text.h"

namespace pavrino::app {

namespace {

void Refuse(const std::string& utf8) { AfxMessageBox(CString::FromUtf8(utf8), MB_OK | MB_ICONEXCLAMATION); }

// Reads a number field; a text that is no number is refused with the
// framework's message and the field takes the focus.
std::optional<double> ReadNumber(QLineEdit* edit) {
  const auto v = TypedNumber(edit->text());
  if (!v) {
    Refuse(AppText(kStrEnterNumber));
    edit->setFocus();
    edit->selectAll();
  }
  return v;
}

QIcon CopiesPicture(const char* name) {
  return QIcon(QString::fromStdString((ProgramDataDir() / "icons" / "copies" / (std::string(name) + ".svg")).string()));
}

QPushButton* MakeButtons(QWidget* parent, QGridLayout* grid, unsigned text, int row, int column) {
  auto* b = new QPushButton(QText(text), parent);
  grid->addWidget(b, row, column);
  return b;
}
}  // namespace

std::string DialogNumber(double v) {
  if (std::fabs(v) < 0.0005) v = 0.0;  // no "-0"
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f", v);
  std::string s = buffer;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Brings an angle into the range from 0 up to but not including 360: 370 gives 10, -90 gives 270
// and 360 gives 0. Infinity and NaN give 0.
double WrapDegrees(double degrees) {
  if (!std::isfinite(degrees)) return 0.0;
  double a = std::fmod(degrees, 360.0);
  if (a < 0) a += 360.0;
  // A tiny negative remainder plus 360 can round to exactly 360, which this brings back to 0.
  if (a >= 360.0) a -= 360.0;
  return a;
}

// ------------------------------------------------------------ move to a point

CMoveAbsolu::CMoveAbsolu(QWidget* parent, double x, double y)
    : FramedDialog(parent, 8, 3), x_value_(x), y_value_(y) {
  setObjectName("CMoveAbsolu");
  setWindowTitle(QText(transform_text::kMoveCaption));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QText(transform_text::kX), this), 0, 0);
  x_ = new QLineEdit(this);
  x_->setObjectName("edit3331");
  grid->addWidget(x_, 0, 1);
  grid->addWidget(new QLabel(QText(transform_text::kY), this), 1, 0);
  y_ = new QLineEdit(this);
  y_->setObjectName("edit3334");
  grid->addWidget(y_, 1, 1);
  auto* ok = MakeButtons(this, grid, transform_text::kAccept, 2, 0);
  ok->setObjectName("ok");
  ok->setDefault(true);
  auto* cancel = MakeButtons(this, grid, transform_text::kCancel, 2, 1);
  cancel->setObjectName("cancel");
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The fields show rounded text and accept reads that text, so OK without typing turns 1.23456
  // into 1.235.
  x_->setText(LanguageDecimals(QString::fromStdString(DialogNumber(x_value_))));
  y_->setText(LanguageDecimals(QString::fromStdString(DialogNumber(y_value_))));
}

int CMoveAbsolu::exec() {
  x_->setFocus();
  x_->selectAll();
  return FramedDialog::exec();
}

// Both numbers are read into locals first, so a refused y leaves the old x in place too. Returning
// without the base call keeps the dialog open.
void CMoveAbsolu::accept() {
  const auto x = ReadNumber(x_);
  if (!x) return;
  const auto y = ReadNumber(y_);
  if (!y) return;
  x_value_ = *x;
  y_value_ = *y;
  FramedDialog::accept();
}

void CMoveAbsolu::GetPoint(double& x, double& y) const {
  x = x_value_;
  y = y_value_;
}

// ------------------------------------------------------------ multiple copies

namespace {
struct ArrangementButton {
  int id;           // control number
  int orientation;  // value for the command
  const char* picture;
  int row, column;  // place in the group
};
constexpr ArrangementButton kOrientations[6] = {
    {3337, CMultiplyDlg::kUp, "up", 0, 0},          {3343, CMultiplyDlg::kRight, "right", 0, 1},
    {3339, CMultiplyDlg::kDown, "down", 1, 0},      {4533, CMultiplyDlg::kLeft, "left", 1, 1},
    {3348, CMultiplyDlg::kCircle, "circle", 2, 0},  {3341, CMultiplyDlg::kColumns, "columns", 2, 1},
};
}  // namespace

CMultiplyDlg::CMultiplyDlg(QWidget* parent, unsigned count, double horizontalSpacing, double verticalSpacing)
    : FramedDialog(parent, 8, 3),
      m_count(count),
      m_horizontalSpacing(horizontalSpacing),
      m_verticalSpacing(verticalSpacing),
      m_radius(SCalcul::DeviceToUnit(10.0, 1.0, g_displayUnit)) {
  setObjectName("CMultiplyDlg");
  setWindowTitle(QText(transform_text::kCopiesCaption));
  auto* outer = new QVBoxLayout(this);
  auto* countRow = new QHBoxLayout;
  countRow->addWidget(new QLabel(QText(transform_text::kCount), this));
  count_ = new QLineEdit(this);
  count_->setObjectName("edit3336");
  countRow->addWidget(count_);
  outer->addLayout(countRow);

  auto* spacing = new QGroupBox(QText(transform_text::kSpacing), this);
  auto* spacingGrid = new QGridLayout(spacing);
  auto picture = [spacing](const char* name, unsigned tip) {
    auto* l = new QLabel(spacing);
    l->setPixmap(CopiesPicture(name).pixmap(24, 24));
    l->setToolTip(QText(tip));
    return l;
  };
  spacingGrid->addWidget(picture("gap-horizontal", transform_text::kHorizontalGap), 0, 0);
  horizontal_ = new QLineEdit(spacing);
  horizontal_->setObjectName("edit3345");
  horizontal_->setToolTip(QText(transform_text::kHorizontalGap));
  spacingGrid->addWidget(horizontal_, 0, 1);
  spacingGrid->addWidget(picture("gap-vertical", transform_text::kVerticalGap), 1, 0);
  vertical_ = new QLineEdit(spacing);
  vertical_->setObjectName("edit3225");
  vertical_->setToolTip(QText(transform_text::kVerticalGap));
  spacingGrid->addWidget(vertical_, 1, 1);
  outer->addWidget(spacing);

  auto* arrangement = new QGroupBox(QText(transform_text::kOrientation), this);
  auto* arrangementGrid = new QGridLayout(arrangement);
  orientations_ = new QButtonGroup(this);
  orientations_->setExclusive(true);
  for (const ArrangementButton& o : kOrientations) {
    auto* b = new QPushButton(arrangement);
    b->setObjectName(QString("button%1").arg(o.id));
    b->setCheckable(true);
    b->setFlat(true);
    // A choice, as a radio button is: Return after a click on it still
    // means OK, not a second click on the arrangement.
    b->setAutoDefault(false);
    b->setIcon(CopiesPicture(o.picture));
    b->setIconSize(QSize(32, 32));
    if (o.orientation == kCircle) b->setText("C");
    arrangementGrid->addWidget(b, o.row, o.column);
    // The orientation serves as the button's id, so a click reports the arrangement itself and
    // button() finds it without a search through the table.
    orientations_->addButton(b, o.orientation);
  }
  connect(orientations_, &QButtonGroup::idClicked, this, [this](int id) { ChooseOrientation(id); });
  outer->addWidget(arrangement);

  auto* circle = new QGridLayout;
  circle->addWidget(new QLabel(QText(transform_text::kAngle), this), 0, 0);
  angle_ = new QLineEdit(this);
  angle_->setObjectName("edit4531");
  circle->addWidget(angle_, 0, 1);
  circle->addWidget(new QLabel(QText(transform_text::kRadius), this), 1, 0);
  radius_ = new QLineEdit(this);
  radius_->setObjectName("edit3350");
  circle->addWidget(radius_, 1, 1);
  outer->addLayout(circle);
  // textEdited reports only the user's typing, not setText, so the correction made in
  // OnAngleEdited does not call it again.
  connect(angle_, &QLineEdit::textEdited, this, [this] { OnAngleEdited(); });

  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(QText(transform_text::kOk), this);
  ok->setObjectName("ok");
  ok->setDefault(true);
  auto* cancel = new QPushButton(QText(transform_text::kCancel), this);
  cancel->setObjectName("cancel");
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  outer->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Comes after the angle and radius fields exist, because it enables or disables them.
  ChooseOrientation(kColumns);
  ShowFields();
}

QPushButton* CMultiplyDlg::OrientationButton(int orientation) const {
  return static_cast<QPushButton*>(orientations_->button(orientation));
}

// Copies the members into the fields, replacing whatever was typed. m_angle must be in degrees at
// this point.
void CMultiplyDlg::ShowFields() {
  count_->setText(QString::number(m_count));
  horizontal_->setText(LanguageDecimals(QString::fromStdString(DialogNumber(m_horizontalSpacing))));
  vertical_->setText(LanguageDecimals(QString::fromStdString(DialogNumber(m_verticalSpacing))));
  angle_->setText(LanguageDecimals(QString::fromStdString(DialogNumber(m_angle))));
  radius_->setText(LanguageDecimals(QString::fromStdString(DialogNumber(m_radius))));
}

// Each run starts from the columns arrangement, whatever was chosen before. Since accept leaves
// m_angle in radians, the caller has to set degrees again before another run.
int CMultiplyDlg::exec() {
  // The caller may have set the angle and the radius after construction.
  ChooseOrientation(kColumns);
  ShowFields();
  return FramedDialog::exec();
}

// Serves clicks and direct calls alike. setChecked does not emit idClicked, so the call does not
// come back here.
void CMultiplyDlg::ChooseOrientation(int orientation) {
  m_orientation = orientation;
  if (QAbstractButton* b = orientations_->button(orientation)) b->setChecked(true);
  // The angle and the radius belong to the circle; they keep their values
  // while disabled.
  angle_->setEnabled(orientation == kCircle);
  radius_->setEnabled(orientation == kCircle);
}

// Checks the angle at each edit. Typing 370 brings the range message at its last digit and the
// field becomes 10; 360 passes the check without a message, yet is shown as 0.
void CMultiplyDlg::OnAngleEdited() {
  const auto v = TypedNumber(angle_->text());
  if (!v) return;  // half typed ("", "-", "."): nothing to check yet
  if (*v < 0.0 || *v > 360.0) Refuse(EnterNumberBetween("0", "360"));
  const double wrapped = WrapDegrees(*v);
  m_angle = wrapped;
  // The text is rewritten only when wrapping changed the number, so ordinary typing keeps its
  // cursor position.
  if (wrapped != *v) angle_->setText(LanguageDecimals(QString::fromStdString(DialogNumber(wrapped))));
}

// Fields are checked from top to bottom, and the first bad one ends the attempt before any of the
// values below is stored.
void CMultiplyDlg::accept() {
  const auto count = TypedInteger(count_->text());
  if (!count) {
    Refuse(AppText(kStrEnterInteger));
    count_->setFocus();
    return;
  }
  // 1 and 9999 are both allowed; the limits also keep the later casts to unsigned and int within
  // range.
  if (*count < 1 || *count > 9999) {
    Refuse(EnterNumberBetween("1", "9999"));
    count_->setFocus();
    return;
  }
  const auto h = ReadNumber(horizontal_);
  if (!h) return;
  const auto v = ReadNumber(vertical_);
  if (!v) return;
  const auto angle = ReadNumber(angle_);
  if (!angle) return;
  // The range is tested again because an angle set by the caller reaches the field without passing
  // through OnAngleEdited.
  if (*angle < 0.0 || *angle > 360.0) {
    Refuse(EnterNumberBetween("0", "360"));
    angle_->setFocus();
    return;
  }
  // The angle and the radius must hold numbers even when another arrangement has them disabled.
  const auto radius = ReadNumber(radius_);
  if (!radius) return;
  m_count = static_cast<unsigned>(*count);
  m_horizontalSpacing = *h;
  m_verticalSpacing = *v;
  m_radius = *radius;
  // Turns the typed degrees into radians for the caller, so 180 becomes about 3.14159.
  m_angle = SCalcul::DegToRad(*angle);
  FramedDialog::accept();
}

}  // namespace pavrino::app
