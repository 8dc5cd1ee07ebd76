// "Configuration des paramètres pour le Photo Cut": the modal dialog of the
// five photo-cut settings of the profile (line count, the minimum white and
// black distances, the attachment thickness and its side). The distances
// are shown in the display unit; the profile keeps thousandths of an inch.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/shell/dialogs_kit_qt.h"

namespace pavrino::app {

// Texts of the dialog.
namespace photo_cut_text {
inline constexpr unsigned kCaption = 922040;
inline constexpr unsigned kLinesGroup = 922041;
inline constexpr unsigned kDistanceGroup = 922042;
inline constexpr unsigned kBlack = 922043;
inline constexpr unsigned kWhite = 922044;
inline constexpr unsigned kAttachGroup = 922045;
inline constexpr unsigned kThickness = 922046;
inline constexpr unsigned kAccept = 922047;
inline constexpr unsigned kCancel = 922048;
inline constexpr unsigned kAttachLeft = 922049;   // tooltip of the first attachment button
inline constexpr unsigned kAttachRight = 922050;  // tooltip of the second
}  // namespace photo_cut_text

// A profile value in thousandths of an inch from a length in inches:
// truncated toward zero, but a length that is a whole number of thousandths
// up to the rounding of the unit conversion keeps that number.
int ThousandthsOfInch(double inches);

class CDlgPhotoCut : public FramedDialog {
 public:
  // displayUnit: the unit the distances are shown in (0 cm, 1 inch, 2 point,
  // 3 pica, 4 pixel, 5 mm). Reads the profile and fills the fields.
  explicit CDlgPhotoCut(int displayUnit, QWidget* parent = nullptr);

  // Takes the fields (complains about the first one that holds no number
  // and stays open), writes the five keys and closes.
  void accept() override;

  int Unit() const { return m_unit; }
  int Attachment() const { return m_attach; }
  double BlackDistance() const { return m_black; }
  int LineCount() const { return m_lines; }
  double Thickness() const { return m_thickness; }
  double WhiteDistance() const { return m_white; }

  QLineEdit* LinesEdit() const { return m_linesEdit; }
  QLineEdit* BlackEdit() const { return m_blackEdit; }
  QLineEdit* WhiteEdit() const { return m_whiteEdit; }
  QLineEdit* ThicknessEdit() const { return m_thicknessEdit; }
  QRadioButton* AttachButton(int index) const { return index == 0 ? m_attachFirst : m_attachSecond; }
  QPushButton* OkButton() const { return m_ok; }
  QPushButton* CancelButton() const { return m_cancel; }

 private:
  void ShowValues();

  int m_unit;
  int m_attach = -1;
  double m_black = 0.0;
  int m_lines = 0;
  double m_thickness = 0.0;
  double m_white = 0.0;

  QLineEdit* m_linesEdit;
  QLineEdit* m_blackEdit;
  QLineEdit* m_whiteEdit;
  QLineEdit* m_thicknessEdit;
  QRadioButton* m_attachFirst;
  QRadioButton* m_attachSecond;
  QPushButton* m_ok;
  QPushButton* m_cancel;
};

// Runs the dialog modally in the current display unit, without a parent;
// true when it was accepted (the keys are then written).
bool ShowPhotoCutDialog();

}  // namespace pavrino::app
