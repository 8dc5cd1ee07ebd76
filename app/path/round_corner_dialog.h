// "Arrondir les coins": the modeless settings window of "Smooth small
// angles". It keeps the radius and the angle limit in the profile and asks
// the active drawing to smooth its selected paths each time "Appliquer" is
// pressed; the window stays open.
#pragma once

#include <QLineEdit>
#include <QPushButton>

#include "app/shell/dialogs_kit_qt.h"

namespace pavrino::app {

class CMainFrame;

// The closing message of the window's slot in the main frame.
inline constexpr unsigned kMsgRoundCornerDialog = 0x41A;
// The message the window sends to the active drawing after writing the keys.
inline constexpr unsigned kMsgSmoothSmallAngles = 0x419;

// Texts of the window.
namespace round_corner_text {
inline constexpr unsigned kCaption = 942350;
inline constexpr unsigned kRadius = 942351;
inline constexpr unsigned kAngle = 942352;
inline constexpr unsigned kApply = 942353;
}  // namespace round_corner_text

class RoudCorner : public FramedDialog {
 public:
  // angle in degrees; radius in display units; unitScale turns the radius
  // into the stored value (10000: ten-thousandths of the display unit).
  RoudCorner(QWidget* parent, int angle, double radius, double unitScale);

  QLineEdit* RadiusEdit() const { return radius_; }
  QLineEdit* AngleEdit() const { return angle_; }
  QPushButton* ApplyButton() const { return apply_; }
  int Angle() const { return angleValue_; }
  double Radius() const { return radiusValue_; }

  // Writes "Preference" "ANGLE" and "RAYON" and asks the active drawing to
  // smooth; false (nothing written, the range said) when the radius lies
  // outside 0 .. 99999.
  bool Apply();
  void reject() override;

 private:
  void ReadFields();

  QLineEdit* radius_;
  QLineEdit* angle_;
  QPushButton* apply_;
  int angleValue_ = 0;
  double radiusValue_ = 0.0;
  double unitScale_ = 10000.0;
};

// Command 4235: shows the window unless it is open, preset from the profile.
void ShowRoundCornerDialog(CMainFrame* frame);

}  // namespace pavrino::app
