// "Gravure remplissage": the set-up of an engraving fill (tool size, depth,
// passes, contour colour, clean-up cut, fill style and overlap, or the
// hatch of the selection's own outlines). The same window serves the
// "Male" and "Female" variants, which show no fill part. Its values are
// remembered in the profile section "Engraving"; until a tool size is kept
// there it offers a tool of a tenth of an inch, and OK refuses a tool too
// small to engrave anything.
#pragma once

#include <QDialog>
#include <vector>

#include "platform/types.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QListWidget;
class QPushButton;
class QSpinBox;
class QWidget;

namespace cutting {

class Engraver : public QDialog {
 public:
  // mode: 0 engraving fill, 1 Male, 2 Female; palette: the colours offered
  // for the contours.
  Engraver(int mode, std::vector<COLORREF> palette, QWidget* parent = nullptr);

  // The values read when the dialog is confirmed (or closed by its box).
  int m_fillStyle = 0;
  COLORREF m_color = 0;
  int m_mode = 0;
  int m_useCleanFlange = 0;
  double m_cleanUpPercent = 0, m_cleanUpValue = 0;
  double m_depth = 0;
  int m_useFillOverlap = 0;
  double m_overlapPercent = 0, m_overlapValue = 0;
  double m_toolSize = 0;
  int m_passes = 1;
  int m_useOriginalPath = 0;

  QDoubleSpinBox* toolSize = nullptr;
  QDoubleSpinBox* depth = nullptr;
  QSpinBox* passes = nullptr;
  QListWidget* colorList = nullptr;
  QCheckBox* useCleanFlange = nullptr;
  QDoubleSpinBox* cleanUpValue = nullptr;
  QSpinBox* cleanUpPercent = nullptr;
  QComboBox* styleCombo = nullptr;
  QCheckBox* useFillOverlap = nullptr;
  QDoubleSpinBox* overlapValue = nullptr;
  QSpinBox* overlapPercent = nullptr;
  QCheckBox* useOriginalPath = nullptr;
  QWidget* fillGroup = nullptr;
  QPushButton* okButton = nullptr;

  // The smallest tool size OK takes, in the display unit.
  double SmallestToolSize() const;

 protected:
  void accept() override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void ReadControls();
  void Save();
  std::vector<COLORREF> palette_;
  bool closing_ = false;
};

}  // namespace cutting
