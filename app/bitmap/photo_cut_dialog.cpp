/*
 * Edits the photo-cut settings kept in the profile. The constructor builds the controls, reads the
 * five keys and converts the distances from thousandths of an inch to the display unit; accept()
 * parses the boxes, converts back and writes the keys. The members hold values in the display unit
 * throughout, so a conversion belongs only at the profile boundary. Nothing is written until all
 * four boxes have been read successfully.
 */
#include "app/bitmap/photo_cut_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVBoxLayout>
#include <cmath>

#include "app/path/bez_config_dialog.h"
#include "app/shell/child_frame.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "geometry/scalcul.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/qt_text.h"
#include "raster/vectorize/photo_cut.h"

namespace pavrino::app {

namespace {

// The picture of an attachment button: a cut line running in bands, with
// its attachment (lead-in and lead-out) on the left or on the right.
QIcon AttachmentIcon(bool left) {
  // The right-hand picture mirrors the left one by swapping x0 and x1 and by moving the strip from
  // x 3 to x 37.
  QPixmap pm(40, 28);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(0x26, 0x35, 0x44), accent(0xe8, 0x66, 0x1c);
  // The serpentine over three bands.
  QPainterPath line;
  const int x0 = 12, x1 = 36;
  line.moveTo(left ? x0 : x1, 5);
  for (int band = 0; band < 3; ++band) {
    // The bands start at y 5, 12 and 19 and each turns back 4 lower, so the last one ends at 23.
    // The strip drawn below spans the same 5 to 23 and has to follow any change of the band
    // spacing.
    const int y = 5 + band * 7;
    line.lineTo(left ? x1 : x0, y);
    line.lineTo(left ? x1 : x0, y + 4);
    line.lineTo(left ? x0 : x1, y + 4);
    // The first two bands are joined to the next one; the last has nothing below it to join.
    if (band < 2) line.lineTo(left ? x0 : x1, y + 7);
  }
  p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(line);
  // The attachment: the strip that holds the bands together.
  const int a0 = left ? 3 : 37, a1 = left ? x0 : x1;
  p.setPen(QPen(accent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(a0, 5, a1, 5);
  p.drawLine(a0, 5, a0, 23);
  p.drawLine(a0, 23, a1, 23);
  return QIcon(pm);
}

// Inches from a profile value in thousandths, shown in the display unit.
double FromProfile(const char* key, int def, int unit) {
  // Dividing by 1000.0 keeps the fraction: a stored 250 is 0.25 inch, shown as 6.35 when the unit
  // is millimetres.
  const double inches = static_cast<int>(GetProfileInt(photo_cut::kSection, key, def)) / 1000.0;
  return SCalcul::DeviceToUnit(inches, 1, unit);
}

}  // namespace

int ThousandthsOfInch(double inches) {
  // The conversion from centimetres or points can leave 9.999999999999998
  // where the user sees 10: a whole number so close keeps its value.
  const double v = inches * 1000.0;
  // The tolerance is a millionth of a thousandth. 0.0127 inch gives 12.7, which is 0.3 away from
  // 13 and so is truncated to 12, while 9.999999999999998 becomes 10. Plain truncation would take
  // one off a value each time the dialog is opened and accepted unchanged in such a case.
  const double nearest = std::round(v);
  if (std::fabs(v - nearest) < 1e-6) return static_cast<int>(nearest);
  return static_cast<int>(std::trunc(v));
}

// Builds the three groups and the buttons first, because ShowValues at the end writes into the
// edits and radio buttons. displayUnit is kept in m_unit and used for both conversions, so the
// dialog stays in one unit for as long as it is open.
CDlgPhotoCut::CDlgPhotoCut(int displayUnit, QWidget* parent) : FramedDialog(parent, 6, 3), m_unit(displayUnit) {
  setWindowTitle(QText(photo_cut_text::kCaption));
  setModal(true);

  auto* linesBox = new QGroupBox(QText(photo_cut_text::kLinesGroup), this);
  linesBox->setObjectName("3801");
  m_linesEdit = new QLineEdit(linesBox);
  m_linesEdit->setObjectName("3807");
  (new QVBoxLayout(linesBox))->addWidget(m_linesEdit);

  auto* distanceBox = new QGroupBox(QText(photo_cut_text::kDistanceGroup), this);
  distanceBox->setObjectName("3806");
  auto* blackLabel = new QLabel(QText(photo_cut_text::kBlack), distanceBox);
  blackLabel->setObjectName("3515");
  blackLabel->setAlignment(Qt::AlignCenter);
  m_blackEdit = new QLineEdit(distanceBox);
  m_blackEdit->setObjectName("3234");
  auto* whiteLabel = new QLabel(QText(photo_cut_text::kWhite), distanceBox);
  whiteLabel->setObjectName("3516");
  whiteLabel->setAlignment(Qt::AlignCenter);
  m_whiteEdit = new QLineEdit(distanceBox);
  m_whiteEdit->setObjectName("3809");
  blackLabel->setBuddy(m_blackEdit);
  whiteLabel->setBuddy(m_whiteEdit);
  auto* distances = new QGridLayout(distanceBox);
  distances->addWidget(blackLabel, 0, 0);
  distances->addWidget(m_blackEdit, 0, 1);
  distances->addWidget(whiteLabel, 1, 0);
  distances->addWidget(m_whiteEdit, 1, 1);

  auto* attachBox = new QGroupBox(QText(photo_cut_text::kAttachGroup), this);
  attachBox->setObjectName("3802");
  m_attachFirst = new QRadioButton(attachBox);
  m_attachFirst->setObjectName("3803");
  m_attachFirst->setIcon(AttachmentIcon(true));
  m_attachFirst->setIconSize(QSize(40, 28));
  m_attachFirst->setToolTip(QText(photo_cut_text::kAttachLeft));
  m_attachSecond = new QRadioButton(attachBox);
  m_attachSecond->setObjectName("3804");
  m_attachSecond->setIcon(AttachmentIcon(false));
  m_attachSecond->setIconSize(QSize(40, 28));
  m_attachSecond->setToolTip(QText(photo_cut_text::kAttachRight));
  auto* thicknessLabel = new QLabel(QText(photo_cut_text::kThickness), attachBox);
  thicknessLabel->setObjectName("3805");
  thicknessLabel->setAlignment(Qt::AlignCenter);
  m_thicknessEdit = new QLineEdit(attachBox);
  m_thicknessEdit->setObjectName("3808");
  thicknessLabel->setBuddy(m_thicknessEdit);
  auto* attach = new QGridLayout(attachBox);
  attach->addWidget(m_attachFirst, 0, 0);
  attach->addWidget(m_attachSecond, 0, 1);
  attach->addWidget(thicknessLabel, 1, 0);
  attach->addWidget(m_thicknessEdit, 1, 1);

  m_ok = new QPushButton(QText(photo_cut_text::kAccept), this);
  m_ok->setObjectName("1");
  m_ok->setDefault(true);
  m_cancel = new QPushButton(QText(photo_cut_text::kCancel), this);
  m_cancel->setObjectName("2");
  // A push button in a Qt dialog is an auto-default button otherwise, and would take over the
  // Enter key from m_ok when it has the focus.
  m_cancel->setAutoDefault(false);
  connect(m_ok, &QPushButton::clicked, this, &CDlgPhotoCut::accept);
  connect(m_cancel, &QPushButton::clicked, this, &CDlgPhotoCut::reject);

  auto* boxes = new QHBoxLayout;
  boxes->addWidget(linesBox);
  boxes->addWidget(distanceBox);
  boxes->addWidget(attachBox);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_ok);
  buttons->addWidget(m_cancel);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(12, 10, 14, 14);
  col->addLayout(boxes);
  col->addLayout(buttons);

  // The profile, with its defaults.
  m_lines = static_cast<int>(GetProfileInt(photo_cut::kSection, photo_cut::kLines, photo_cut::kDefaultLines));
  m_white = FromProfile(photo_cut::kMinWhite, photo_cut::kDefaultMinWhite, m_unit);
  m_black = FromProfile(photo_cut::kMinBlack, photo_cut::kDefaultMinBlack, m_unit);
  m_thickness = FromProfile(photo_cut::kOffSide, photo_cut::kDefaultOffSide, m_unit);
  // The profile holds a flag and the dialog an index, and they run opposite ways: a nonzero
  // kSideCut is index 0, the first button, and zero is index 1. accept() turns it round again.
  m_attach = GetProfileInt(photo_cut::kSection, photo_cut::kSideCut, photo_cut::kDefaultSideCut) ? 0 : 1;
  ShowValues();
  m_linesEdit->setFocus();
}

// Copies the members into the controls. The distances are expected in the display unit already.
void CDlgPhotoCut::ShowValues() {
  m_attachFirst->setChecked(m_attach == 0);
  m_attachSecond->setChecked(m_attach == 1);
  m_blackEdit->setText(FormatGeneral(m_black));
  m_linesEdit->setText(QString::number(m_lines));
  m_thicknessEdit->setText(FormatGeneral(m_thickness));
  m_whiteEdit->setText(FormatGeneral(m_white));
}

// Reads the four boxes into a local array before touching the members, so a refused box leaves the
// earlier values and the profile as they were. On success the dialog closes and the keys are
// written in thousandths of an inch.
void CDlgPhotoCut::accept() {
  // The fields in the order they are exchanged; the first one that holds no
  // number is shown again and the dialog stays open.
  struct Field {
    QLineEdit* edit;
    bool integer;
  };
  // The order fixes both which bad box is reported first and the meaning of values[]: 0 black, 1
  // line count, 2 thickness, 3 white. The assignments after the loop rely on it.
  const Field fields[] = {{m_blackEdit, false}, {m_linesEdit, true}, {m_thicknessEdit, false}, {m_whiteEdit, false}};
  double values[4] = {};
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    if (fields[i].integer) {
      const auto v = TypedInteger(fields[i].edit->text());
      ok = v.has_value();
      // The line count travels through a double, which holds an int exactly, so the cast back
      // loses nothing.
      if (ok) values[i] = *v;
    } else {
      const auto v = TypedNumber(fields[i].edit->text());
      ok = v.has_value();
      if (ok) values[i] = *v;
    }
    if (!ok) {
      // The message names the kind of number wanted; the box then gets the focus with its text
      // selected, ready to be typed over.
      AfxMessageBox(CString::FromUtf8(AppText(fields[i].integer ? kStrEnterInteger : kStrEnterNumber)),
                    MB_OK | MB_ICONEXCLAMATION);
      fields[i].edit->setFocus();
      fields[i].edit->selectAll();
      return;
    }
  }
  // With neither button checked the index is -1, which is written to the profile as 0, just like
  // the second button.
  m_attach = m_attachFirst->isChecked() ? 0 : m_attachSecond->isChecked() ? 1 : -1;
  m_black = values[0];
  m_lines = static_cast<int>(values[1]);
  m_thickness = values[2];
  m_white = values[3];
  // This only ends the modal loop; exec() returns after the rest of this method has run, so
  // ShowPhotoCutDialog reports true with the keys already written.
  QDialog::accept();

  // The lengths are converted from the display unit to inches, the unit ThousandthsOfInch takes.
  const double white = SCalcul::UnitToDevice(m_white, 1, m_unit);
  const double black = SCalcul::UnitToDevice(m_black, 1, m_unit);
  const double thickness = SCalcul::UnitToDevice(m_thickness, 1, m_unit);
  WriteProfileInt(photo_cut::kSection, photo_cut::kLines, m_lines);
  WriteProfileInt(photo_cut::kSection, photo_cut::kMinWhite, ThousandthsOfInch(white));
  WriteProfileInt(photo_cut::kSection, photo_cut::kMinBlack, ThousandthsOfInch(black));
  WriteProfileInt(photo_cut::kSection, photo_cut::kOffSide, ThousandthsOfInch(thickness));
  WriteProfileInt(photo_cut::kSection, photo_cut::kSideCut, m_attach == 0 ? 1 : 0);
}

bool ShowPhotoCutDialog() {
  CDlgPhotoCut dlg(CChildFrame::DisplayUnit(), nullptr);
  return dlg.exec() == QDialog::Accepted;
}

}  // namespace pavrino::app
