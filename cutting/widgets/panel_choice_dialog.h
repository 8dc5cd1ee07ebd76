// The choice of the panel to cut when the job is larger than the material:
// the panels the job needs for the material height shown, and the height
// itself, which goes to the cutting panel's material field as it is typed.
#pragma once

#include <QDialog>

#include "platform/types.h"

class QDoubleSpinBox;
class QListWidget;
class QPushButton;

namespace cutting {

class CColorCutDialog;

enum : unsigned {
  kIdsPanelChoiceCaption = 4876,
  kIdcPanelChoiceHeight = 4872,
  kIdcPanelChoiceList = 4873,
  kIdsPanelChoiceText = 98200,
  kIdsPanelChoiceHeightGroup = 98201,
  kIdsPanelChoiceListGroup = 98202,
  kIdsNoPanelChosen = 2710,
};

class GetPannel : public QDialog {
 public:
  explicit GetPannel(QWidget* parent = nullptr);

  // Set by whoever shows the dialog.
  RECT m_jobRect{};               // the job's bounds, document units
  double m_mediaLength = 0;       // the cutter's usable length, inches
  double m_unitsPerInch = 10000;  // document units in an inch
  CColorCutDialog* m_owner = nullptr;
  int m_unitMode = 1;             // 0 cm, 1 inch, 2 point, 3 pica, 4 pixel, 5 mm
  float m_materialHeight = 0;     // display units
  // The row chosen with OK; -1 when none (or before OK).
  int m_selectedPanel = -1;

  // Fills the list with the panel codes (row x 100 + column + 101) the job
  // needs on a material of m_materialHeight (at least 2 display units) and
  // of the media length, and chooses the first. The last row and column
  // indexes (from 0) come back in rows and columns; their product is returned.
  int FillPanelList(int* rows, int* columns);
  // The height edit changed: the cutting panel's material field follows and
  // the list is filled again.
  void OnChangeMaterialHeight();

  QListWidget* m_list = nullptr;
  QDoubleSpinBox* heightEdit = nullptr;
  QPushButton* okButton = nullptr;
  QPushButton* cancelButton = nullptr;

  void accept() override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  bool initialised_ = false;
};

}  // namespace cutting
