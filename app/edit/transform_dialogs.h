// The two small dialogs behind the move and copy commands: a point typed in
// the display unit, and the count and arrangement of several copies. Neither
// touches the drawing; the command that opens them acts on their values.
#pragma once

#include <string>

#include "app/shell/dialogs_kit_qt.h"

class QButtonGroup;
class QLineEdit;
class QPushButton;

namespace pavrino::app {

namespace transform_text {
inline constexpr unsigned kMoveCaption = 92601;   // "Déplacer au point"
inline constexpr unsigned kX = 3695;              // "X:"
inline constexpr unsigned kY = 3696;              // "Y:"
inline constexpr unsigned kAccept = 92602;        // "Accepter"
inline constexpr unsigned kCancel = 92603;        // "Annuler"
inline constexpr unsigned kCopiesCaption = 92604; // "Copie des éléments"
inline constexpr unsigned kCount = 3612;          // "Nombre de copies :"
inline constexpr unsigned kSpacing = 3663;        // "Espacement"
inline constexpr unsigned kOrientation = 3698;    // "Orientation des copies"
inline constexpr unsigned kAngle = 3659;          // "Angle :"
inline constexpr unsigned kRadius = 3661;         // "Rayon :"
inline constexpr unsigned kOk = 92605;            // "OK"
inline constexpr unsigned kHorizontalGap = 92606; // tooltip of the horizontal gap
inline constexpr unsigned kVerticalGap = 92607;   // tooltip of the vertical gap
}  // namespace transform_text

// A dialog number: three decimals at most, no trailing zeros, a point as the
// decimal sign whatever the locale (12.34567 shows 12.346). The fields show
// it through LanguageDecimals: "12,346" in a French window.
std::string DialogNumber(double v);

// Brings an angle in degrees into [0, 360) (725 -> 5, 360 -> 0, -30 -> 330).
double WrapDegrees(double degrees);

// "Déplacer au point": X and Y in the display unit.
class CMoveAbsolu : public FramedDialog {
 public:
  CMoveAbsolu(QWidget* parent, double x, double y);
  void GetPoint(double& x, double& y) const;
  int exec() override;
  void accept() override;

  QLineEdit* XEdit() const { return x_; }
  QLineEdit* YEdit() const { return y_; }

 private:
  double x_value_, y_value_;
  QLineEdit* x_;
  QLineEdit* y_;
};

// "Copie des éléments": count, two gaps, the arrangement, and for the circle
// the step angle and the radius.
class CMultiplyDlg : public FramedDialog {
 public:
  // Arrangements (the values the copy commands take).
  enum Orientation { kRight = 0, kUp = 1, kColumns = 2, kCircle = 3, kLeft = 4, kDown = -1 };

  CMultiplyDlg(QWidget* parent, unsigned count, double horizontalSpacing, double verticalSpacing);
  int exec() override;
  void accept() override;

  // The values; m_angle is in degrees until OK, in radians after it.
  unsigned m_count;
  double m_horizontalSpacing;
  double m_verticalSpacing;
  int m_orientation = kColumns;
  double m_angle = 10.0;
  double m_radius;

  QLineEdit* CountEdit() const { return count_; }
  QLineEdit* HorizontalEdit() const { return horizontal_; }
  QLineEdit* VerticalEdit() const { return vertical_; }
  QLineEdit* AngleEdit() const { return angle_; }
  QLineEdit* RadiusEdit() const { return radius_; }
  // The arrangement button of an orientation value.
  QPushButton* OrientationButton(int orientation) const;

 private:
  void ChooseOrientation(int orientation);
  void OnAngleEdited();
  void ShowFields();

  QLineEdit* count_;
  QLineEdit* horizontal_;
  QLineEdit* vertical_;
  QLineEdit* angle_;
  QLineEdit* radius_;
  QButtonGroup* orientations_;
};

}  // namespace pavrino::app
